/*
 * Checks how men on the ground choose what to do next. Proposals with priorities are posted to a
 * man's own short list, and a later pass over the men turns one entry of each list into his
 * action, subject to team quotas and blocks. Other tests call the functions that post proposals
 * and check the priorities and targets they work out, or check the sorted lists of men rebuilt
 * each tick. Everything works on shared globals for the match, ball and teams, so the fixture sets
 * these up again before each test.
 */
#include "league/league_data.h"
#include "match/match_flow.h"
#include "match/ball.h"
#include "match/game_maths.h"
#include "match/ground.h"
#include "match/match_hooks.h"
#include "match/proposals.h"
#include "match/formation.h"
#include "match/kick_outs.h"
#include "match/match_records.h"
#include "players/behaviour_handlers.h"
#include "players/contest_groups.h"
#include "players/occupancy.h"
#include "two_teams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

class Proposals : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: the teams are built first, then the list of active men, and the
        // quotas are dealt once the match state is in place. The lists are emptied last so that no
        // entry from an earlier test can win.
        set_up_two_teams(22);
        list_active_men(18);
        clear_match_hooks();
        match_globals.match_state = IDLE_5; // no director posts, no open-play default
        match_globals.difficulty = 0;
        place_ball(0, 0);
        ball_state.flags = BALL_FREE;
        reset_action_quotas();
        for (TeamRecord& t : team_records)
            for (PlayerSlot& m : t.slots)
                m.proposal_count = 0;
    }
    static PlayerSlot& man(int team, int n) { return team_records[team].slots[n]; }
};

TEST_F(Proposals, ListHoldsTwelveAndDropsTheRest)
{
    PlayerSlot& m = man(0, 1);
    // Priorities rise with each post, so the last entry kept is the best one. Post i = 11 is
    // action 31 at priority 12; had the thirteenth been kept, action 32 would have won.
    for (int i = 0; i < 13; ++i)
        post_man_message(&m, static_cast<ManAction>(20 + i), nullptr, 0, static_cast<int16_t>(i), 0,
                         static_cast<uint16_t>(i + 1));
    EXPECT_EQ(m.proposal_count, 12);
    EXPECT_EQ(m.proposals[11].action, 31);
    take_best_proposals();
    EXPECT_EQ(m.action, 31); // the 13th (priority 13) was dropped
}

TEST_F(Proposals, BestPriorityWinsAndTheFirstPostedWinsTies)
{
    struct Case {
        const char* name;
        std::vector<std::pair<ManAction, uint16_t>> posts; // action, priority
        ManAction taken;
    };
    // Priorities are posted as unsigned 16-bit values but compared as signed ones: 0x8000 counts
    // as -32768 and 40000 as -25536, so they lose even to 3 and 1.
    const Case cases[] = {
        {"highest", {{ACT_MOVE_TO_POINT, 5}, {ACT_RUN_TO_POINT, 900}, {ACT_RUN_TO_SPOT, 255}}, ACT_RUN_TO_POINT},
        {"tie keeps the first", {{ACT_MOVE_TO_POINT, 255}, {ACT_RUN_TO_POINT, 255}}, ACT_MOVE_TO_POINT},
        {"negative never wins", {{ACT_MOVE_TO_POINT, 0x8000}, {ACT_RUN_TO_POINT, 3}}, ACT_RUN_TO_POINT},
        {"a larger unsigned value is negative", {{ACT_MOVE_TO_POINT, 40000}, {ACT_RUN_TO_SPOT, 1}}, ACT_RUN_TO_SPOT},
    };
    for (const Case& c : cases) {
        PlayerSlot& m = man(0, 2);
        m.proposal_count = 0;
        for (auto [a, p] : c.posts)
            post_man_message(&m, a, nullptr, 0, 0, 0, p);
        take_best_proposals();
        EXPECT_EQ(m.action, c.taken) << c.name;
        // The choice leaves the lists standing and gives a default entry to men with none, so
        // every man's list is emptied, not just this one's, before the next case.
        for (TeamRecord& t : team_records)
            for (PlayerSlot& x : t.slots)
                x.proposal_count = 0;
    }
}

TEST_F(Proposals, OnlyWorthlessProposalsTakeEntryZeroAfterTheDefault)
{
    PlayerSlot& m = man(0, 3);
    // Neither priority can win: one is 0 and the other, 0xFFFF, reads as -1. The default is then
    // added as a third entry, yet the man takes entry 0 and not that default.
    post_man_message(&m, ACT_FOLLOW_KICKER, nullptr, 0, 0, 0, 0);
    post_man_message(&m, ACT_MOVE_TO_POINT, nullptr, 0, 0, 0, 0xFFFF);
    ball_state.flags |= 0x0004; // a wide mark: the default is to stand
    take_best_proposals();
    EXPECT_EQ(m.proposal_count, 3);
    EXPECT_EQ(m.proposals[2].action, ACT_STAND);
    EXPECT_EQ(m.action, ACT_FOLLOW_KICKER);
    // An empty list takes the default itself.
    PlayerSlot& e = man(1, 3);
    EXPECT_EQ(e.proposal_count, 1);
    EXPECT_EQ(e.action, ACT_STAND);
    EXPECT_EQ(e.action_priority, 1);
}

TEST_F(Proposals, QuotaGoesToTheManNearerTheBall)
{
    // The second team is human: one man may go for the ball.
    team_records[1].human_count = 1;
    // SetUp dealt the quotas before this team had a human, so they are dealt again for the new
    // count.
    reset_action_quotas();
    PlayerSlot& near = man(1, 0);
    PlayerSlot& far = man(1, 1);
    // No distances are set here. Nearness is only the place in the active list, which the choice
    // walks from the front, so the first man spends the quota before the second asks.
    match_globals.active_men[0] = &near;
    match_globals.active_men[1] = &far;
    match_globals.active_men_count = 2;
    for (PlayerSlot* m : {&near, &far}) {
        post_man_message(m, ACT_GO_FOR_BALL, nullptr, 0, 0, 0, 500);
        // A lesser proposal for each man to fall back on: the second man's 500 is blocked, so his
        // 300 is taken.
        post_man_message(m, ACT_MOVE_TO_POINT, nullptr, 0, 7, 7, 300);
    }
    take_best_proposals();
    EXPECT_EQ(near.action, ACT_GO_FOR_BALL);
    EXPECT_EQ(far.action, ACT_MOVE_TO_POINT);
    EXPECT_EQ(team_records[1].action_quotas[2], 0);
}

TEST_F(Proposals, LeadsAndBumpsAreBlockedWithoutAShepherd)
{
    PlayerSlot& m = man(0, 4);
    // No shepherd is set, so the proposal at 900 is passed over for one at 2. The block, not the
    // priority, decides.
    post_man_message(&m, ACT_FOLLOW_KICKER, &man(1, 4), 0, 0, 0, 900);
    post_man_message(&m, ACT_RUN_TO_SPOT, nullptr, 0, 0, 0, 2);
    take_best_proposals();
    EXPECT_EQ(m.action, ACT_RUN_TO_SPOT);
}

// Every action value: with the team's quotas spent, an action the quota test
// blocks gives way to a lesser proposal and any other is taken; with quotas
// left each is taken, and only a limited one spends a quota.
TEST_F(Proposals, TheChoiceAsksTheQuotasOfEveryActionTheyLimit)
{
    PlayerSlot& m = man(0, 9);
    match_globals.active_men[0] = &m;
    match_globals.active_men_count = 1;
    // With a shepherd set, the block tested above does not interfere, and only the quotas can stop
    // an action.
    match_globals.shepherd_man = &man(1, 9);
    uint8_t* quotas = team_records[0].action_quotas;
    const auto post_two = [&m](ManAction action) {
        // The action taken in the last round may be one that keeps a man busy, and a busy man
        // would take nothing, so he is put back to standing first.
        m.action = ACT_STAND;
        m.proposal_count = 0;
        post_man_message(&m, action, nullptr, 0, 0, 0, 900);
        post_man_message(&m, ACT_RUN_TO_SPOT, nullptr, 0, 0, 0, 2);
    };
    int limited = 0;
    // Covers each value a 16-bit action can hold, including those with no name, so an action newly
    // limited by mistake shows up in the count.
    for (int a = 0; a < 65536; ++a) {
        const auto action = static_cast<ManAction>(a);
        std::fill(quotas, quotas + 8, 0);
        post_two(action);
        // Asked before the choice runs, while the quotas are all zero, so the answer tells whether
        // this action is limited at all.
        const bool blocked = action_proposal_blocked(&m, 0, 0) != 0;
        limited += blocked;
        take_best_proposals();
        ASSERT_EQ(m.action, blocked ? ACT_RUN_TO_SPOT : action) << "spent, action " << a;
        std::fill(quotas, quotas + 8, 1);
        post_two(action);
        take_best_proposals();
        ASSERT_EQ(m.action, action) << "left, action " << a;
        int left = 0;
        for (int k = 0; k < 8; ++k)
            left += quotas[k];
        // Eight quotas of one add up to 8. A limited action spends exactly one, leaving 7, and an
        // unlimited one leaves all 8.
        ASSERT_EQ(left, blocked ? 7 : 8) << "action " << a;
    }
    EXPECT_EQ(limited, 17); // 4, 19, 46, 47, 55, 56, 57-62 and 67-71
}

// Emptying a list zeroes the action and priority of each entry below its
// count and leaves the rest as they were (an empty list's first entry is
// what a man with nothing posted takes).
TEST_F(Proposals, EmptyingZeroesTheEntriesBelowTheCount)
{
    PlayerSlot& m = man(0, 10);
    match_globals.active_men[0] = &m;
    match_globals.active_men_count = 1;
    // The counts include both edges: -1 and 0 must change nothing, while 13, one more than the
    // list holds, must zero all twelve entries.
    for (int count : {-1, 0, 1, 2, 3, 4, 7, 12, 13}) {
        // Each entry gets known nonzero values on every pass, so both a missed entry and one
        // wrongly cleared can be told apart.
        for (ActionProposal& p : m.proposals)
            p = ActionProposal{77, &m, 5, 6, 7, 8};
        m.proposal_count = static_cast<int8_t>(count);
        clear_all_proposals();
        EXPECT_EQ(m.proposal_count, 0);
        for (int i = 0; i < MAX_PROPOSALS; ++i) {
            const bool emptied = i < count;
            EXPECT_EQ(m.proposals[i].action, emptied ? 0 : 77) << count << " " << i;
            EXPECT_EQ(m.proposals[i].priority, emptied ? 0 : 8) << count << " " << i;
            EXPECT_EQ(m.proposals[i].target_man, &m);
            EXPECT_EQ(m.proposals[i].x, 6);
        }
    }
}

TEST_F(Proposals, BusyMenTakeNothing)
{
    PlayerSlot& m = man(0, 5);
    // This action counts as busy, so even a proposal at 900 does not replace it.
    m.action = ACT_RECEIVE_HANDBALL;
    post_man_message(&m, ACT_MOVE_TO_POINT, nullptr, 0, 0, 0, 900);
    take_best_proposals();
    EXPECT_EQ(m.action, ACT_RECEIVE_HANDBALL);
}

TEST_F(Proposals, LooseBallGoesToTheNearestOfEachSideFirst)
{
    // Shared by all the calls below, one for each side. They start at zero and record that a
    // side's first man has been served, which is why the order of the cases matters.
    int32_t first1 = 0, first2 = 0;
    const struct {
        int team;
        uint16_t distance;
        // The first man of each side gets 1001. Later ones get 254 less a sixty-fourth of the
        // distance: 640 gives 244 and 6400 gives 154. At 64000 the result would be negative and
        // nothing is posted, which 0xFFFF marks here.
        uint16_t priority;
    } cases[] = {{0, 100, 1001}, {1, 200, 1001}, {0, 640, 254 - 10}, {1, 6400, 254 - 100}, {1, 64000, 0xFFFF}};
    int n = 0;
    for (const auto& c : cases) {
        PlayerSlot& m = man(c.team, 10 + n++);
        m.ball_distance = c.distance;
        propose_go_for_ball(&m, &first1, &first2);
        if (c.priority == 0xFFFF) {
            EXPECT_EQ(m.proposal_count, 0);
            continue;
        }
        ASSERT_EQ(m.proposal_count, 1);
        EXPECT_EQ(m.proposals[0].priority, c.priority);
    }
    // Nothing while a kicked ball has not bounced.
    ball_state.flight_flags = FLIGHT_KICKED | FLIGHT_MOVING;
    PlayerSlot& late = man(0, 16);
    propose_go_for_ball(&late, &first1, &first2);
    EXPECT_EQ(late.proposal_count, 0);
}

TEST_F(Proposals, ChaseLeadSurvivesAZeroSpeedWord)
{
    PlayerSlot& chaser = man(0, 6);
    PlayerSlot& runner = man(1, 6);
    take_club(team_records[0], 2);
    // With no speed to work from, the chaser must still get a usable lead: a point beyond the
    // runner's 2000, since the runner is moving toward +x.
    set_player_i16(chaser.person, PLAYER_SPEED, 0);
    chaser.x = 0;
    runner.x = 2000;
    runner.velocity_x = 10;
    const int32_t d = propose_chase_man(&chaser, &runner);
    ASSERT_EQ(chaser.proposal_count, 1);
    EXPECT_EQ(chaser.proposals[0].action, ACT_CHASE_MAN);
    EXPECT_EQ(chaser.proposals[0].target_man, &runner);
    EXPECT_GT(chaser.proposals[0].x, 2000);
    // The chaser stands at x = 0, so the distance returned equals the x of the point he is sent
    // to.
    EXPECT_EQ(d, chaser.proposals[0].x);
    // The speed is kept in the person's record, not in the slot, so it is given a nonzero value
    // again for later users of that record.
    set_player_i16(chaser.person, PLAYER_SPEED, 32);
}

TEST_F(Proposals, TackleNeedsTheManFacingACloseHolder)
{
    PlayerSlot& holder = man(1, 7);
    PlayerSlot& tackler = man(0, 7);
    holder.x = 300;
    tackler.x = 0;
    match_globals.ball_holder = &holder;
    struct Case {
        uint8_t facing;
        uint16_t distance;
        int posted;
    };
    // Facing 64 points along +x, straight at the holder. Being 40 off still allows the tackle and
    // 41 does not. The last case fails on ball_distance alone, as the holder has not moved.
    for (const Case c : {Case{64, 300, 1}, Case{64 + 40, 300, 1}, Case{64 + 41, 300, 0}, Case{64, 385, 0}}) {
        tackler.proposal_count = 0;
        tackler.facing = c.facing;
        tackler.ball_distance = c.distance;
        propose_tackle_carrier(&tackler);
        ASSERT_EQ(tackler.proposal_count, c.posted) << int(c.facing) << " " << c.distance;
        if (c.posted) {
            // The priority falls evenly to nothing at 385. At 300, 300 * 254 / 385 is 197 in whole
            // numbers, which leaves 57.
            EXPECT_EQ(tackler.proposals[0].priority, 254 - 300 * 254 / 385);
        }
    }
}

TEST_F(Proposals, UpkeepSortsTheMenNearestFirst)
{
    // The 36 men stand 1000 apart, from x = 30000 down to -5000, already in order of nearness to
    // the ball but in reverse order for x and for the landing point.
    for (int i = 0; i < match_globals.active_men_count; ++i) {
        PlayerSlot* m = match_globals.active_men[i];
        m->x = static_cast<int16_t>(30000 - 1000 * i);
        m->y = 0;
    }
    // The ball's position carries 16 fraction bits, while the men's places and the landing point
    // are whole units.
    ball_state.x = 30000 << 16;
    ball_state.flight_flags = FLIGHT_MOVING;
    ball_state.landing_x = -6000;
    ball_state.landing_y = 0;
    team_tick_upkeep();
    const MatchGlobals& g = match_globals;
    EXPECT_EQ(g.active_men[0]->x, 30000);
    EXPECT_EQ(g.landing_men[0]->x, -5000); // the farthest from the ball
    for (int i = 1; i < g.active_men_count; ++i) {
        EXPECT_LE(g.active_distance[i - 1], g.active_distance[i]);
        EXPECT_LE(g.men_x_key[i - 1], g.men_x_key[i]);
        EXPECT_LE(g.landing_distance[i - 1], g.landing_distance[i]);
    }
    // Distances past 32767 still sort last.
    EXPECT_GT(g.active_distance[g.active_men_count - 1], 32767);
}

// The landing, x and y orders come out as a stable sort of the list in last
// tick's order of nearness would leave them, ties in that order, however the
// men move, bunch on one line, come and go from the list or leave a gap in it.
TEST_F(Proposals, UpkeepOrdersAreStableSortsOfTheNearnessOrder)
{
    MatchGlobals& g = match_globals;
    ball_state.flight_flags = FLIGHT_MOVING;
    // A small generator with a fixed seed, separate from the match's own random numbers, makes
    // each run repeat the same moves. It uses the high bits, as the low bits of such a sequence
    // repeat quickly.
    uint32_t r = 12345;
    const auto next = [&r](int n) {
        r = r * 1103515245u + 12345u;
        return static_cast<int>((r >> 16) % static_cast<uint32_t>(n));
    };
    for (int tick = 0; tick < 300; ++tick) {
        if (tick == 100)
            list_active_men(16); // an interchange: other men in the list
        if (tick == 200)
            list_active_men(18);
        for (int i = 0; i < g.active_men_count; ++i) {
            PlayerSlot* m = g.active_men[i];
            // Coarse places: many men share an x, a y or a distance.
            if (tick % 50 == 0 || next(4) == 0) {
                // Five values of x and three of y give only fifteen places for 32 or more men, so
                // ties are certain and the order among equals is really tested.
                m->x = static_cast<int16_t>(500 * next(5) - 1000);
                m->y = static_cast<int16_t>(500 * next(3));
            }
        }
        ball_state.x = (500 * next(3)) << 16;
        ball_state.landing_x = static_cast<int16_t>(500 * next(3));
        PlayerSlot* const gap_man = g.active_men[5];
        if (tick % 70 == 69)
            g.active_men[5] = nullptr;
        // Copied before the upkeep, which reorders the active list itself. This earlier order is
        // the one that must settle ties.
        const std::vector<PlayerSlot*> before(g.active_men, g.active_men + g.active_men_count);
        team_tick_upkeep();
        const auto expect_order = [&](PlayerSlot* const* got, auto key, const char* what) {
            std::vector<PlayerSlot*> want = before;
            // The keys are read after the upkeep has run, because it works out the landing
            // distances. A gap in the list gets the largest key and so belongs at the end.
            std::stable_sort(want.begin(), want.end(),
                             [&](const PlayerSlot* a, const PlayerSlot* b) { return key(a) < key(b); });
            for (size_t i = 0; i < want.size(); ++i)
                ASSERT_EQ(got[i], want[i]) << what << " tick " << tick << " place " << i;
        };
        expect_order(g.men_by_x, [](const PlayerSlot* m) { return m ? m->x : 32767; }, "x");
        expect_order(g.men_by_y, [](const PlayerSlot* m) { return m ? m->y : 32767; }, "y");
        expect_order(g.landing_men, [](const PlayerSlot* m) { return m ? int32_t{m->landing_distance} : 0x7fffffff; },
                     "landing");
        if (tick % 70 == 69) {
            // The upkeep may have moved the gap, so it is looked for rather than assumed to be at
            // place 5. Filling it gives later ticks a full list again.
            for (int i = 0; i < g.active_men_count; ++i)
                if (!g.active_men[i])
                    g.active_men[i] = gap_man;
        }
    }
}

TEST_F(Proposals, ThinkingTicksRunTheWholeChoice)
{
    match_globals.match_state = FULL_TIME; // full time: everyone walks to the gathering point
    match_globals.gather_x = 1234;
    match_globals.gather_y = -20000;
    // A count left over from an earlier tick, which must not affect what this man chooses.
    man(0, 0).proposal_count = 5;
    men_think_prep();
    for (int i = 0; i < match_globals.active_men_count; ++i) {
        const PlayerSlot* m = match_globals.active_men[i];
        EXPECT_EQ(m->action, ACT_MOVE_TO_POINT);
        EXPECT_EQ(m->target_x, 1234);
        EXPECT_EQ(m->effort, 35);
    }
}

TEST_F(Proposals, OpenPlayDefaultByRole)
{
    match_globals.match_state = PLAY_ON;
    PlayerSlot& wide = man(0, 8);
    // This role goes for the ball when nobody holds it. Once an opponent holds it, he waits 1024
    // beyond him: 5000 becomes 6024.
    wide.position_role = 12;
    propose_open_play_default(&wide);
    EXPECT_EQ(wide.proposals[0].action, ACT_GO_FOR_BALL);
    EXPECT_EQ(wide.proposals[0].priority, 255);
    PlayerSlot& holder = man(1, 8);
    holder.x = 5000;
    holder.y = 700;
    match_globals.ball_holder = &holder;
    wide.proposal_count = 0;
    propose_open_play_default(&wide); // side 1 waits on the holder's goal side
    EXPECT_EQ(wide.proposals[0].action, ACT_MOVE_TO_POINT);
    EXPECT_EQ(wide.proposals[0].x, 6024);
    // With the ball at x = 0, a quarter of the way toward it leaves three quarters of the spot's
    // x. Masking rounds down for negative values too, so -75 would become -128.
    PlayerSlot& other = man(0, 9);
    propose_open_play_default(&other);
    EXPECT_EQ(other.proposals[0].action, ACT_RUN_TO_SPOT);
    // His spot pulled a quarter of the way toward the ball, to a multiple of 128.
    EXPECT_EQ(other.proposals[0].x, (default_formation_spots[0].spot[9].x * 3 / 4) & ~127);
    // A man in a contest group gets no default from here. The group is a global, so both links are
    // undone at the end.
    ContestGroup* const group = &controllers[0];
    group->men[0] = &other;
    other.contest_group = group;
    other.proposal_count = 0;
    propose_open_play_default(&other);
    EXPECT_EQ(other.proposal_count, 0);
    other.contest_group = nullptr;
    group->men[0] = nullptr;
}

TEST_F(Proposals, HelpersOfTheFamily)
{
    // Far-out coordinates must still give usable cells: x = -30000 gives cell 0, not a negative
    // one.
    GridPoint p{-30000, 20000, 0, 0};
    set_grid_cell(&p);
    EXPECT_EQ(p.cell_x, 0);
    EXPECT_EQ(p.cell_y, 63);
    PlayerSlot& a = man(1, 0); // side 2
    PlayerSlot& b = man(0, 0);
    a.x = 1000;
    // Side 2 runs toward +x. A lead of 128 (1000 - 872) counts as ahead, and 127 does not.
    b.x = 872;
    EXPECT_TRUE(man_ahead_of(&a, &b));
    b.x = 873;
    EXPECT_FALSE(man_ahead_of(&a, &b));
    // A busy man is never someone to be ahead of, even with a lead of 1000.
    b.man_flags = MAN_BUSY;
    b.x = 0;
    EXPECT_FALSE(man_ahead_of(&a, &b));
    // The men stand at x = 0, 100, 200 and so on, so four lie within 350. The one at 0 is still
    // flagged busy, so this count includes busy men.
    for (int i = 0; i < 22; ++i)
        team_records[0].slots[i].x = static_cast<int16_t>(i * 100);
    EXPECT_EQ(count_opponents_near(&a, 0, 0, 350), 4);
}

} // namespace

namespace {

TEST_F(Proposals, RunIntoSpaceCountsTheOpponentsAhead)
{
    PlayerSlot& holder = man(1, 0); // side 2, running toward +x
    holder.x = 5000;
    holder.y = 0;
    match_globals.ball_holder = &holder;
    match_globals.pickup_x = 5000;
    list_active_men(18);
    update_occupancy_grids();
    const int8_t* straight = run_patterns[1][0];
    propose_run_into_space(&holder, 64, straight, straight);
    ASSERT_EQ(holder.proposal_count, 1);
    EXPECT_EQ(holder.proposals[0].action, ACT_RUN_INTO_SPACE);
    EXPECT_EQ(holder.proposals[0].argument, 64);
    EXPECT_EQ(holder.proposals[0].priority, 246);
    // One opponent a cell ahead (weight 8) costs 32.
    PlayerSlot& blocker = man(0, 0);
    blocker.x = 5000 + 512;
    blocker.y = 0;
    // The run is weighed from the grids, so they must be rebuilt after a man moves or the blocker
    // would not be seen.
    update_occupancy_grids();
    holder.proposal_count = 0;
    propose_run_into_space(&holder, 64, straight, straight);
    EXPECT_EQ(holder.proposals[0].priority, 246 - 8 * 4);
    // Against a human team the computer runs more.
    team_records[0].human_count = 1;
    // At this difficulty the bonus is 60, so the priority becomes 246 - 32 + 60 = 274 with the
    // blocker still in place.
    match_globals.difficulty = 40;
    holder.proposal_count = 0;
    propose_run_into_space(&holder, 64, straight, straight);
    EXPECT_EQ(holder.proposals[0].priority, 246 - 32 + 60);
    // Never off the ground.
    holder.x = 24000;
    holder.proposal_count = 0;
    propose_run_into_space(&holder, 64, straight, straight);
    EXPECT_EQ(holder.proposal_count, 0);
}

TEST_F(Proposals, ShotOnlyInRangeAndHalvedFromAfar)
{
    PlayerSlot& m = man(1, 5); // side 2 shoots at +x
    take_club(team_records[1], 4);
    const int32_t kicking = player_i16(m.person, PLAYER_KICKING);
    // The range grows with the kicking value, from 7680 at 0 to 12800 at 255. The man is first
    // placed 100 inside it and later 100 outside.
    const int32_t range = 7680 + kicking * 5120 / 255;
    m.x = static_cast<int16_t>(GOAL_LINE_X - range + 100);
    m.y = 0;
    carrier_consider_shot(&m);
    ASSERT_EQ(m.proposal_count, 1);
    const ActionProposal& p = m.proposals[0];
    EXPECT_EQ(p.action, ACT_SHOOT);
    EXPECT_EQ(p.argument, 32);
    // For example, strength 100 and kicking 100 give 50 + 2450 = 2500. A random 0 to 15 is added
    // before any halving, hence the bounds rather than one exact value.
    const int32_t base = (player_i16(m.person, PLAYER_STRENGTH) >> 1) + (kicking + 1125) * 2;
    const int32_t halved = std::abs(m.x) < 18930;
    EXPECT_GE(p.priority, halved ? base / 2 : base);
    EXPECT_LE(p.priority, halved ? (base + 15) / 2 : base + 15);
    // At the goal, give or take the kicker's aim error of at most 7.
    EXPECT_LE(p.x, clamp16(m.x + range));
    // With 256 steps to a full turn, 7 steps are just under 10 degrees. The shot then keeps over
    // 97 percent of its range along x and strays less than 18 percent in y.
    EXPECT_GE(p.x, m.x + range * 97 / 100);
    EXPECT_LE(std::abs(p.y), range * 18 / 100);
    m.proposal_count = 0;
    m.x = static_cast<int16_t>(GOAL_LINE_X - range - 100);
    carrier_consider_shot(&m);
    EXPECT_EQ(m.proposal_count, 0);
    // Close enough to shoot, so only the cooldown can be what stops him.
    m.x = 20000;
    match_globals.shot_cooldown = 5;
    carrier_consider_shot(&m);
    EXPECT_EQ(m.proposal_count, 0);
}

} // namespace
