/*
 * Checks how men are formed into contest groups, who leads a group, when it may be regrouped, and
 * how a runner's chaser is found. The setup resets the shared globals (teams, controllers, groups,
 * match state, active list) before each test, so the order of the tests does not matter. Most
 * tests seat one or two men straight into a group, change the match state, flags or distances,
 * then run one operation and read back the group's places and each man's own link. The last two
 * tests need no groups and work on speeds and positions alone.
 */
#include "match/two_teams.h"
#include "match/match_flow.h"

#include "match/ball.h"
#include "players/contest_groups.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class ContestGroupsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        set_up_two_teams(22);
        std::memset(controllers, 0, sizeof controllers);
        reset_contest_groups();
        match_globals.match_state = PLAY_ON;
        // Active list by nearness to the ball: first team 0..5, then second 0..5.
        int n = 0;
        for (int i = 0; i < 6; ++i) {
            for (int t = 0; t < 2; ++t) {
                PlayerSlot* m = man(t, i);
                // The teams alternate, so man i of team t stands at 100 * (2i + t + 1): man(0, 0)
                // at 100, man(1, 0) at 200, man(0, 1) at 300. Within a team a lower slot is thus
                // nearer the ball, which the expected orders below rely on.
                m->ball_distance = static_cast<uint16_t>(100 * (n + 1));
                m->top_speed = 30;
                match_globals.active_men[n++] = m;
            }
        }
        match_globals.active_men_count = static_cast<int8_t>(n);
        team_records[0].selection_extra = 3;
        team_records[1].selection_extra = 3;
    }
    PlayerSlot* man(int team, int n) { return &team_records[team].slots[n]; }
    ContestGroup& group(int g) { return contest_group_record(g); }
    // Seats one or two men directly, without the candidate search, by filling the shared gathering
    // list and ending it with a null.
    void put(int g, PlayerSlot* a, PlayerSlot* b = nullptr)
    {
        gathering[0] = a;
        gathering[1] = b;
        gathering[2] = nullptr;
        assign_gathered(&group(g));
    }
};

TEST_F(ContestGroupsTest, JoinGathersTeamMatesInCandidateOrderFirstCandidateFirst)
{
    put(0, man(0, 0));
    // Man 5 first: then the nearest free mates, himself never.
    contest_join(man(0, 0), man(0, 5), 3, 0);
    EXPECT_EQ(group(0).men[0], man(0, 5));
    EXPECT_EQ(group(0).men[1], man(0, 1));
    EXPECT_EQ(group(0).men[2], man(0, 2));
    EXPECT_EQ(man(0, 3)->contest_group, nullptr);
    EXPECT_EQ(man(0, 0)->contest_group, nullptr);
    EXPECT_EQ(man(0, 0)->man_flags & MAN_IN_CONTEST, 0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(group(0).men[k]->contest_group, &group(0));
        EXPECT_NE(group(0).men[k]->man_flags & MAN_IN_CONTEST, 0);
    }
}

TEST_F(ContestGroupsTest, FewerEligibleMenGiveASmallerGroupWithTheFirstCandidateFirst)
{
    for (int i = 1; i < 6; ++i) man(0, i)->excluded = 1;
    // Only man 4 is free again. Man 5 stays excluded yet still takes the first place below: being
    // named first candidate outweighs the exclusion.
    man(0, 4)->excluded = 0;
    put(0, man(0, 0));
    contest_join(man(0, 0), man(0, 5), 3, 0);
    EXPECT_EQ(group(0).men[0], man(0, 5));
    EXPECT_EQ(group(0).men[1], man(0, 4));
    EXPECT_EQ(group(0).men[2], nullptr);
}

TEST_F(ContestGroupsTest, AFirstCandidateInAnotherGroupChangesNothing)
{
    put(0, man(0, 0), man(0, 1));
    put(1, man(0, 2));
    // Man 2 already belongs to group 1, so the join is refused whole: group 0 is not even partly
    // emptied.
    contest_join(man(0, 0), man(0, 2), 3, 0);
    EXPECT_EQ(group(0).men[0], man(0, 0));
    EXPECT_EQ(group(0).men[1], man(0, 1));
    EXPECT_EQ(group(1).men[0], man(0, 2));
}

TEST_F(ContestGroupsTest, TheRuckKeepsHisGroupInTheBounceStates)
{
    team_records[0].key_men[0] = 0;
    put(0, man(0, 0));
    for (uint8_t state : {10, 11, 12, 13, 53, 54, 57}) {
        match_globals.match_state = state;
        EXPECT_EQ(contest_regroup_allowed(man(0, 0), 1), 0) << int(state);
        // With a second argument of 0 even he may regroup, and with 1 his mate may: both the man
        // and the argument matter.
        EXPECT_EQ(contest_regroup_allowed(man(0, 0), 0), 1);
        EXPECT_EQ(contest_regroup_allowed(man(0, 1), 1), 1);
        resolve_contest(man(0, 0));
        EXPECT_EQ(group(0).men[0], man(0, 0)) << int(state);
    }
    // Set kicks: the kicker keeps his group, the man on the mark may regroup.
    match_globals.match_state = MARK_KICK_PENDING;
    match_globals.controlled_man_a = man(0, 0);
    match_globals.controlled_man_b = man(1, 0);
    EXPECT_EQ(contest_regroup_allowed(man(0, 0), 1), 0);
    EXPECT_EQ(contest_regroup_allowed(man(1, 0), 1), 1);
}

TEST_F(ContestGroupsTest, ResolveRegroupsRoundTheLeaderOnlyOutsideAFight)
{
    // Man 2 is at 500 and man 4 at 900, so man 2 leads.
    put(0, man(0, 2), man(0, 4));
    // Man 4 is not the leader (man 2 is nearer the ball).
    resolve_contest(man(0, 4));
    EXPECT_EQ(group(0).men[0], man(0, 2));
    match_globals.match_state = FIGHT;
    resolve_contest(man(0, 2));
    EXPECT_EQ(group(0).men[1], man(0, 4));
    match_globals.match_state = PLAY_ON;
    resolve_contest(man(0, 2));
    // The leader hands over to the nearest free mates.
    EXPECT_EQ(group(0).men[0], man(0, 0));
    EXPECT_EQ(group(0).men[1], man(0, 1));
    // Man 3, at 700, comes before the old member man 4, at 900.
    EXPECT_EQ(group(0).men[2], man(0, 3));
    EXPECT_EQ(man(0, 2)->contest_group, nullptr);
}

TEST_F(ContestGroupsTest, LeaderByLandingDistanceWhileTheBallMoves)
{
    put(0, man(0, 0), man(0, 1));
    man(0, 0)->landing_distance = 900;
    man(0, 1)->landing_distance = 200;
    // With the ball still, the landing distances are ignored and ball distance decides, 100
    // against 300.
    EXPECT_TRUE(is_group_leader(man(0, 0)));
    ball_state.flight_flags = FLIGHT_MOVING;
    EXPECT_TRUE(is_group_leader(man(0, 1)));
    // Equal distances: the lower slot leads.
    man(0, 0)->landing_distance = 200;
    EXPECT_TRUE(is_group_leader(man(0, 0)));
    EXPECT_FALSE(is_group_leader(man(0, 1)));
}

TEST_F(ContestGroupsTest, RestartKeepsTheMansFlagsAndClearEmptiesTheGroup)
{
    put(0, man(0, 0), man(0, 1));
    // This overwrites the contest flag set on joining, so the exact comparison below also shows
    // that a restart does not set it again.
    man(0, 0)->man_flags = MAN_IN_BOTH_GRIDS;
    contest_restart_with(man(0, 0));
    EXPECT_EQ(group(0).men[0], man(0, 0));
    EXPECT_EQ(group(0).men[1], nullptr);
    EXPECT_EQ(man(0, 0)->man_flags, MAN_IN_BOTH_GRIDS);
    EXPECT_EQ(man(0, 1)->contest_group, nullptr);
    contest_clear(&group(0));
    EXPECT_EQ(group(0).men[0], nullptr);
    EXPECT_EQ(man(0, 0)->contest_group, nullptr);
}

TEST_F(ContestGroupsTest, PursuitTimeCases)
{
    // Equal speeds: the closed form, integer division.
    EXPECT_EQ(pursuit_time(-100, 0, 3, 3), 50);
    // Nothing separates them along the first axis, so at equal speeds there is no meeting, and -1
    // says so.
    EXPECT_EQ(pursuit_time(0, 100, 3, 3), -1);
    // A slower chaser straight behind never catches up.
    EXPECT_LT(pursuit_time(100, 0, 4, 2), 0);
    // A faster chaser: the smaller positive root.
    const double t = pursuit_time(0, 300, 2, 4);
    EXPECT_GT(t, 0);
    // A runner whose speed rounds to 0 still divides safely.
    EXPECT_GE(pursuit_time(10, 10, 0, 4), -1);
}

TEST_F(ContestGroupsTest, ChaserNeedsARunnerWithVelocity)
{
    PlayerSlot* runner = man(0, 0);
    PlayerSlot* chaser = man(1, 0);
    runner->side = 1;
    runner->facing = 192; // toward -x
    chaser->x = -600;
    match_globals.men_by_x[0] = chaser;
    match_globals.men_by_x[1] = runner;
    // The count is cut from 12 to match the two entries filled in by hand.
    match_globals.active_men_count = 2;
    EXPECT_EQ(find_chaser(runner), nullptr);
    runner->speed = 20;
    // The velocity has to agree with the facing: 192 is toward -x, the side the chaser stands on.
    runner->velocity_x = -20;
    chaser->top_speed = 40;
    runner->top_speed = 24;
    EXPECT_EQ(find_chaser(runner), chaser);
    EXPECT_GT(chase_time[0], 0);
    // A marked man is skipped.
    chaser->man_flags2 |= MAN2_AT_SPOT;
    EXPECT_EQ(find_chaser(runner), nullptr);
    // The largest int32_t stands for no chaser, so a failed search also replaces the time left by
    // the successful one.
    EXPECT_EQ(chase_time[0], 2147483647);
}

} // namespace
