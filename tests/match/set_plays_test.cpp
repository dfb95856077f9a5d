// The set plays on small fixtures: what each handler posts, state by state.
#include "two_teams.h"

#include "match/ball.h"
#include "match/game_maths.h"
#include "match/game_tick.h"
#include "match/ground.h"
#include "match/kick_out_positions.h"
#include "match/kick_outs.h"
#include "match/man_behaviours.h"
#include "match/match_flow.h"
#include "match/match_setup.h"
#include "match/proposals.h"
#include "match/set_kicks.h"
#include "match/set_play_director.h"
#include "match/stoppages.h"
#include "platform/controllers.h"
#include "players/actions.h"
#include "players/behaviour_handlers.h"
#include "players/movement.h"
#include "players/occupancy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class SetPlays : public ::testing::Test {
protected:
    void SetUp() override
    {
        set_up_two_teams(22);
        list_active_men(18);
        std::memset(controllers, 0, sizeof controllers);
        match_globals.random_state_a = match_globals.random_state_b = 0x2468ace;
        match_globals.difficulty = 50;
        for (int t = 0; t < 2; ++t) {
            TeamRecord& team = team_records[t];
            for (int k = 0; k < 4; ++k) team.key_men[k] = static_cast<uint8_t>(k);
            for (int i = 0; i < TEAM_SLOTS; ++i) {
                PlayerSlot& m = team.slots[i];
                const FormationSpot& s = default_formation_spots[t].spot[i];
                m.x = clamp16(s.x);
                m.y = clamp16(s.y);
                m.arrive_radius = 128;
            }
        }
        reset_action_quotas();
    }
    PlayerSlot* man(int t, int n) { return &team_records[t].slots[n]; }
    static const ActionProposal* first_of(const PlayerSlot* m, uint16_t action)
    {
        for (int i = 0; i < m->proposal_count; ++i)
            if (m->proposals[i].action == action)
                return &m->proposals[i];
        return nullptr;
    }
    void clear_posts()
    {
        for (TeamRecord& t : team_records)
            for (PlayerSlot& m : t.slots) m.proposal_count = 0;
    }
};

TEST_F(SetPlays, CentreBounceSendsTheRuckBackTheCentreMenToMatchUpsAndTheRestHome)
{
    match_globals.match_state = CENTRE_BOUNCE_SETUP;
    man(1, 1)->spot = man(0, 1); // the second team's centre man is matched
    man(0, 9)->busy_flag = 1;
    place_men_for_centre_bounce();
    // Rucks wait 2048 back toward their own goal.
    const ActionProposal* r0 = first_of(man(0, 0), ACT_MOVE_TO_POINT);
    const ActionProposal* r1 = first_of(man(1, 0), ACT_MOVE_TO_POINT);
    ASSERT_TRUE(r0 && r1);
    EXPECT_EQ(r0->x, 2048);
    EXPECT_EQ(r1->x, -2048);
    EXPECT_EQ(r0->priority, 255);
    // The first team's centre men take the default set-up (mirrored for side 1).
    const ActionProposal* c = first_of(man(0, 2), ACT_RUN_TO_SPOT);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->x, -setup_tables[3].spot[2].x);
    // The second team's matched man follows at his marking offset.
    const ActionProposal* f = first_of(man(1, 1), 52);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->target_man, man(0, 1));
    EXPECT_EQ(f->priority, 10000);
    EXPECT_EQ(f->x, man(0, 1)->x + marking_offsets[1][1][0]);
    // Everyone else runs home at priority 1; a man off the ground gets nothing.
    const ActionProposal* home = first_of(man(0, 7), ACT_RUN_TO_SPOT);
    ASSERT_TRUE(home);
    EXPECT_EQ(home->priority, 1);
    EXPECT_EQ(man(0, 9)->proposal_count, 0);
}

TEST_F(SetPlays, ThrowInChoiceByDistanceAndTheRingOneGate)
{
    struct Case {
        int16_t mark_x;
        int8_t choice;
    } cases[] = {{0, 0}, {8191, 0}, {8192, 1}, {-16384, 2}, {24575, 2}, {24576, 3}};
    for (const Case& c : cases) {
        match_globals.mark_x = c.mark_x;
        team_records[0].setup_chosen = 0;
        choose_setup_by_distance(&team_records[0]);
        EXPECT_EQ(team_records[0].setup_choice, c.choice) << c.mark_x;
    }
    // States 37/38: ring 1 stops at the first listed man 2560 or more away.
    match_globals.mark_x = 0;
    match_globals.mark_y = 16000;
    for (int i = 0; i < 18; ++i) {
        man(0, i)->x = static_cast<int16_t>(i * 100);
        man(0, i)->y = 16000;
    }
    man(0, 4)->x = 5000; // the second ring-1 man is far
    clear_posts();
    place_men_for_throw_in();
    PlayerSlot* const* list = match_globals.stoppage_men[0];
    for (int e = 0; e < 3; ++e) EXPECT_NE(first_of(list[e], ACT_RUN_TO_SPOT), nullptr) << e;
    EXPECT_NE(first_of(list[3], ACT_RUN_TO_SPOT), nullptr);
    const int far = list[4] == man(0, 4) ? 4 : -1;
    if (far == 4) {
        EXPECT_EQ(first_of(list[4], ACT_RUN_TO_SPOT), nullptr);
    }
}

TEST_F(SetPlays, OptionMenTakeTheOrderWithTheShortestLongestRunAndSkipExcludedPoints)
{
    TeamRecord& t = team_records[0];
    t.option_choice = 0; // (-3840, -6400), (3840, 6400)
    for (int i = 4; i < 18; ++i) man(0, i)->busy_flag = 1;
    man(0, 4)->busy_flag = 0;
    man(0, 5)->busy_flag = 0;
    man(0, 4)->x = 3000; // nearest to both points in list order, but
    man(0, 4)->y = 6000; // far better on the second
    man(0, 5)->x = 0;
    man(0, 5)->y = 0;
    PlayerSlot* out[3];
    assign_option_men(&t, out);
    ASSERT_NE(out[0], nullptr);
    ASSERT_NE(out[1], nullptr);
    EXPECT_EQ(man(0, 4)->target_x, 3840);
    EXPECT_EQ(man(0, 4)->target_y, 6400);
    // Runs once a bounce.
    man(0, 4)->target_x = 0;
    assign_option_men(&t, out);
    EXPECT_EQ(man(0, 4)->target_x, 0);
    // With every man excluded a point records nobody.
    match_globals.option_men_done[1] = 0;
    for (int i = 0; i < 18; ++i) man(1, i)->busy_flag = 1;
    team_records[1].option_choice = 5;
    assign_option_men(&team_records[1], out);
    EXPECT_EQ(out[0], nullptr);
}

TEST_F(SetPlays, AComputerTeamCopiesTheHumanOptionOnlyOnceChosen)
{
    match_globals.match_state = BOUNCE_SIREN;
    team_records[1].human_count = 1;
    team_records[1].option_choice = 6;
    place_men_for_bounce_options();
    EXPECT_EQ(team_records[0].option_chosen, 0);
    team_records[1].option_chosen = 1;
    place_men_for_bounce_options();
    EXPECT_EQ(team_records[0].option_chosen, 1);
    EXPECT_EQ(team_records[0].option_choice, 6);
}

TEST_F(SetPlays, FiftyMetrePenaltyStopsAtTheGoalSquareOrOnlyFlagsThePeriodEnd)
{
    MatchGlobals& g = match_globals;
    g.awarded_side = 2;
    g.period_clock = 1000;
    g.mark_x = 12000;
    g.mark_y = 0;
    check_period_end();
    EXPECT_EQ(g.mark_x, 24434);
    EXPECT_EQ(g.mark_y, 0);
    g.mark_x = -5000;
    check_period_end();
    EXPECT_EQ(g.mark_x, 7800);
    g.period_clock = 0;
    g.stopped_time = 0;
    g.mark_x = 0;
    check_period_end();
    EXPECT_EQ(g.period_end_pending, 1);
    EXPECT_EQ(g.mark_x, 0);
}

// Out of reach of goal and with the nearest opponent clear, the computer's
// marker goes back for his kick; only 248 ticks (4 s) after the mark does
// he look for a lead to play on to.
TEST_F(SetPlays, AComputerMarkerLooksForALeadOnlyFourSecondsAfterTheMark)
{
    MatchGlobals& g = match_globals;
    for (int i = 0; i < GROUND_MEN; ++i) {
        man(0, i)->x = static_cast<int16_t>(-15000 + 400 * i);
        man(0, i)->y = -12000;
    }
    for (int i = 0; i < g.active_men_count; ++i) g.active_distance[i] = 9000;
    PlayerSlot* kicker = man(1, 8);
    kicker->x = 0;
    kicker->y = 9000;
    kicker->facing = 64;
    man(1, 9)->x = 6000;
    man(1, 9)->y = 9000;
    g.ball_holder = kicker;
    g.controlled_man_a = kicker;
    g.controlled_man_b = man(0, 4);
    g.mark_x = 0;
    g.mark_y = 9000;
    g.awarded_side = 2;
    g.offending_side = 1;
    g.period_clock = 5000;
    set_match_state(MARK);
    for (const int32_t clock : {5000, 5000 - 248, 5000 - 249}) {
        g.period_clock = clock;
        clear_posts();
        collect_pass_candidates();
        hold_mark_award();
        const ActionProposal* kick = first_of(kicker, 49);
        EXPECT_EQ(kick != nullptr, clock < 5000 - 248) << clock;
        if (kick) {
            EXPECT_EQ(kick->target_man, man(1, 9));
        }
    }
}

TEST_F(SetPlays, LeadsSkipPointsOutsideTheGroundAndAQuotaOfNoneAndStandersLeadFromTheirSpot)
{
    MatchGlobals& g = match_globals;
    PlayerSlot* k = man(1, 0); // side 2
    k->x = 0;
    k->y = 0;
    g.cycle_counter = 0;
    // The first relative lead of set 0 is 6400 straight ahead.
    PlayerSlot* near = man(1, 6);
    near->x = 6400 + 100;
    near->y = 0;
    near->speed = 0;
    g.active_men[0] = k; // the man nearest the ball is never taken
    clear_posts();
    place_leads_for_set_kick(k, 0, 0, 2);
    const ActionProposal* lead = first_of(near, ACT_LEAD);
    ASSERT_NE(lead, nullptr);
    EXPECT_EQ(lead->x, near->x);
    EXPECT_EQ(lead->priority, 1400);
    // Quota 0: no lead at all.
    team_records[1].action_quotas[QUOTA_LEADS] = 0;
    clear_posts();
    place_leads_for_set_kick(k, 0, 0, 2);
    for (int i = 0; i < 18; ++i) EXPECT_EQ(first_of(man(1, i), ACT_LEAD), nullptr);
    // A kicker hard on the boundary: leads off the ground are not offered.
    team_records[1].action_quotas[QUOTA_LEADS] = 4;
    k->x = 0;
    k->y = 16000;
    clear_posts();
    place_leads_for_set_kick(k, 0, 16000, 2);
    for (int i = 0; i < 18; ++i)
        if (const ActionProposal* p = first_of(man(1, i), ACT_LEAD)) {
            EXPECT_TRUE(in_field(p->x, p->y));
        }
}

// Once play is on, the leads run to the points the set kick last offered;
// a kicker who offered none sends nobody.
TEST_F(SetPlays, PlayOnLeadsRunToTheSetKicksLastPoints)
{
    MatchGlobals& g = match_globals;
    PlayerSlot* k = man(1, 0); // side 2
    k->x = 0;
    k->y = 0;
    k->lead_point_count = 0;
    g.cycle_counter = 0;
    g.active_men[0] = k;
    clear_posts();
    place_leads_to_targets(k);
    for (int i = 0; i < 18; ++i) EXPECT_EQ(first_of(man(1, i), ACT_LEAD), nullptr);
    place_leads_for_set_kick(k, 0, 0, 2);
    ASSERT_GT(k->lead_point_count, 0);
    const int16_t px = k->lead_points[0][0], py = k->lead_points[0][1];
    EXPECT_EQ(px, 6400) << "the first relative lead of set 0";
    EXPECT_EQ(py, 0);
    // Another set of leads is due, but play on keeps the kept points.
    g.cycle_counter = 1;
    clear_posts();
    for (PlayerSlot*& u : g.used_set_kick) u = nullptr;
    place_leads_to_targets(k);
    bool found = false;
    for (int i = 1; i < 18; ++i)
        if (const ActionProposal* p = first_of(man(1, i), ACT_LEAD)) {
            found = found || (p->x == px && p->y == py);
            EXPECT_EQ(p->priority, 1400);
        }
    EXPECT_TRUE(found);
}

// The older form of the lead pass turns the relative leads toward the goal
// the kicker attacks whichever his side, where the set kick's own pass takes
// the near-goal leads within 14322 of goal and moves a side-1 kicker's leads
// without turning them.
TEST_F(SetPlays, TheTwinLeadPassTurnsTheRelativeLeadsTowardGoalForEitherSide)
{
    MatchGlobals& g = match_globals;
    struct Case {
        const char* what;
        int team;
        int32_t kx, ky;
        int32_t own_x, own_y; // the set kick's own lead 0 of set 0
    } cases[] = {
        {"side 2 near goal", 1, 15000, 0, 17920, 0},
        {"side 1 off the centre line", 0, 0, 6000, -6400, 6000},
    };
    for (const Case& c : cases) {
        SetUp();
        g.cycle_counter = 0;
        PlayerSlot* k = man(c.team, 0);
        k->x = static_cast<int16_t>(c.kx);
        k->y = static_cast<int16_t>(c.ky);
        g.active_men[0] = k;
        team_records[c.team].action_quotas[QUOTA_LEADS] = 1;
        clear_posts();
        place_leads_for_set_kick(k, c.kx, c.ky, 2);
        ASSERT_EQ(k->lead_point_count, 1) << c.what;
        EXPECT_EQ(k->lead_points[0][0], c.own_x) << c.what;
        EXPECT_EQ(k->lead_points[0][1], c.own_y) << c.what;
        clear_posts();
        for (PlayerSlot*& u : g.used_set_kick) u = nullptr;
        place_leads_twin(k, c.kx, c.ky);
        ASSERT_EQ(k->lead_point_count, 1) << c.what;
        const int32_t px = k->lead_points[0][0], py = k->lead_points[0][1];
        // 6400 from him, on his line to the middle of the goal he attacks.
        const int32_t goal_x = team_records[c.team].side == 2 ? 24576 : -24576;
        EXPECT_NEAR(vector_length(px - c.kx, py - c.ky), 6400, 16) << c.what;
        EXPECT_LE(std::abs(angle_diff(vector_angle(px - c.kx, py - c.ky), vector_angle(goal_x - c.kx, -c.ky))), 1)
            << c.what;
        // Posted as the set kick's leads are: action 55 at 1400, the used list.
        const ActionProposal* lead = nullptr;
        for (int i = 1; i < 18 && !lead; ++i) lead = first_of(man(c.team, i), ACT_LEAD);
        ASSERT_NE(lead, nullptr) << c.what;
        EXPECT_EQ(lead->x, px) << c.what;
        EXPECT_EQ(lead->priority, 1400) << c.what;
        EXPECT_NE(g.used_set_kick[0], nullptr) << c.what;
    }
    // A quota of none offers nothing.
    PlayerSlot* k = man(1, 0);
    team_records[1].action_quotas[QUOTA_LEADS] = 0;
    clear_posts();
    place_leads_twin(k, k->x, k->y);
    for (int i = 0; i < 18; ++i) EXPECT_EQ(first_of(man(1, i), ACT_LEAD), nullptr);
}

TEST_F(SetPlays, TheSpotPullTowardTheBallAndTheZoneLine)
{
    PlayerSlot* m = man(1, 3);
    ball_state.x = 0;
    ball_state.y = 0;
    int32_t x = -8000, y = 0;
    adjust_spot_toward_ball(m, &x, &y);
    EXPECT_EQ(x, -6016); // a quarter of the way, down to a multiple of 128
    m->line_byte = 4; // side 2: x at least zone line 1
    team_records[1].zone_lines[1] = -4000;
    match_globals.match_state = PLAY_ON;
    x = -8000;
    y = 0;
    adjust_spot_toward_ball(m, &x, &y);
    EXPECT_EQ(x, -4000);
}

// The bearing kept from his last spot only spares working it out: whatever
// it holds, the spot comes out the same and the bearing kept is the new one.
TEST_F(SetPlays, TheSpotPullIsTheSameWhateverBearingWasKept)
{
    PlayerSlot* m = man(1, 3);
    ball_state.x = 3000 << 16;
    ball_state.y = -5000 << 16;
    const struct {
        int32_t x, y;
    } spots[] = {{-8000, 0}, {3000, 9000}, {2999, -5000}, {3000, -5000}, {-20000, 12000}};
    for (const auto& spot : spots) {
        const auto bearing = static_cast<uint8_t>(vector_angle(3000 - spot.x, -5000 - spot.y));
        int32_t first_x = 0, first_y = 0;
        for (int kept = 0; kept < 256; ++kept) {
            m->spot_bearing = static_cast<uint8_t>(kept);
            int32_t x = spot.x, y = spot.y;
            adjust_spot_toward_ball(m, &x, &y);
            if (kept == 0) {
                first_x = x;
                first_y = y;
            }
            ASSERT_EQ(x, first_x) << spot.x << "," << spot.y << " kept " << kept;
            ASSERT_EQ(y, first_y) << spot.x << "," << spot.y << " kept " << kept;
            ASSERT_EQ(m->spot_bearing, bearing) << spot.x << "," << spot.y << " kept " << kept;
        }
    }
}

TEST_F(SetPlays, TheOffenderTurnsToTheUmpireBeforeHisAnimationOnce)
{
    PlayerSlot* m = man(0, 5);
    m->x = 0;
    m->y = 0;
    m->facing = 0;
    official_slots[0].x = 1000;
    official_slots[0].y = 0;
    offender_face_umpire(m);
    ASSERT_NE(first_of(m, ACT_STAND), nullptr);
    EXPECT_EQ(first_of(m, ACT_STAND)->priority, 5000);
    EXPECT_EQ(m->man_flags & MAN_BUSY, 0) << "no animation while he turns";
    m->facing = static_cast<uint8_t>(m->wanted_facing);
    m->turning = 0;
    offender_face_umpire(m);
    offender_face_umpire(m);
    EXPECT_EQ(m->job_step, 2);
    EXPECT_NE(m->man_flags & MAN_BUSY, 0);
    m->man_flags = 0;
    offender_face_umpire(m);
    EXPECT_EQ(m->man_flags & MAN_BUSY, 0) << "once per award";
}

// An offender who turns to the umpire while still running argues where he
// stops: busy, a man is carried by his last step, and one carried on through
// the whole argument crossed half the ground.
TEST_F(SetPlays, TheOffenderArguesWhereHeStands)
{
    PlayerSlot* m = man(0, 5);
    m->x = 0;
    m->y = 0;
    official_slots[0].x = 1000;
    official_slots[0].y = 0;
    m->speed = 30;
    set_man_step_fixed(m, 25 * 65536, 0);
    offender_face_umpire(m);
    m->facing = static_cast<uint8_t>(m->wanted_facing); // turned, still running
    m->turning = 0;
    for (int call = 0; call < 3 && m->job_step < 2; ++call)
        offender_face_umpire(m);
    ASSERT_NE(m->man_flags & MAN_BUSY, 0);
    for (int tick = 0; tick < 60; ++tick)
        update_man_speed(m);
    EXPECT_EQ(m->x, 0);
    EXPECT_EQ(m->y, 0);
}

// The ball-up set-up clears the contest mark and places the man: a man with
// the mark alone is not busy (a person's team has its key men put back into
// groups, marked, every tick, and they are often its ball-up men); a man
// busy in his own right is left alone.
TEST_F(SetPlays, ABallUpManWithOnlyTheContestMarkIsStillSentToHisPlace)
{
    MatchGlobals& g = match_globals;
    g.match_state = BALL_UP_SETUP;
    g.mark_x = 1000;
    g.mark_y = 0;
    for (int t = 0; t < 2; ++t) team_records[t].formation_spots = &default_formation_spots[t];
    PlayerSlot* listed = man(0, 5);
    g.stoppage_men[0][1] = listed;
    struct Case {
        uint16_t flags;
        bool placed;
    } const cases[] = {{MAN_IN_CONTEST, true}, {0, true}, {MAN_IN_CONTEST | MAN_BUSY, false}};
    for (const Case& c : cases) {
        clear_posts();
        listed->man_flags = c.flags;
        place_men_for_ball_up();
        EXPECT_EQ(listed->proposal_count > 0, c.placed) << "flags " << c.flags;
        if (c.placed) {
            EXPECT_EQ(listed->man_flags & MAN_IN_CONTEST, 0);
        }
    }
    listed->man_flags = 0;
    g.stoppage_men[0][1] = nullptr;
}

// Kick-outs: side 1 defends +x and kicks out from there.
class KickOuts : public SetPlays {
protected:
    void SetUp() override
    {
        SetPlays::SetUp();
        MatchGlobals& g = match_globals;
        g.awarded_side = 1;
        g.controlled_man_a = man(0, 0);
        g.match_state = KICK_OUT_SETUP;
        g.ball_returned = 1;
    }
    void kicker_ready()
    {
        PlayerSlot* k = man(0, 0);
        k->x = 23794;
        k->y = 0;
        k->arrived = 1;
        match_globals.ball_holder = k;
    }
    // The men in a line off the landing point along +x in the order given,
    // the first `first` from it and each next `step` farther: the landing
    // list as the upkeep sorts it.
    void line_up_off_the_landing(const std::vector<PlayerSlot*>& order, int32_t first, int32_t step)
    {
        MatchGlobals& g = match_globals;
        int n = 0;
        for (PlayerSlot* m : order) {
            const int32_t d = first + step * n;
            m->x = static_cast<int16_t>(ball_state.landing_x + d);
            m->y = ball_state.landing_y;
            g.landing_men[n] = m;
            g.landing_distance[n] = d;
            ++n;
        }
        g.active_men_count = n;
    }
};

TEST_F(KickOuts, AComputerTeamDrawsOnlyOnceItsKickerStandsReady)
{
    TeamRecord& kicking = team_records[0];
    place_men_for_kick_out();
    EXPECT_EQ(kicking.setup_chosen, 0);
    kicker_ready();
    for (int n = 0; n < 40; ++n) {
        kicker_ready();
        kicking.setup_chosen = 0;
        place_men_for_kick_out();
        ASSERT_EQ(kicking.setup_chosen, 1);
        EXPECT_GE(kicking.setup_choice, 0);
        EXPECT_LE(kicking.setup_choice, 6) << "a drawn 7 becomes plan 0";
    }
    // The defenders wait on the kicking team's choice, then draw theirs.
    EXPECT_EQ(team_records[1].setup_chosen, 1);
}

// The teams' draws go first team first, each defending team's once the
// kicking plan is taken, and the kick-out moves on in the rules' step of the
// same tick: defending the second team's kick-out, the first team has not
// drawn, and stands in the first plan.
TEST_F(KickOuts, AFirstTeamDefendingTheSecondsKickOutStandsInTheFirstPlan)
{
    MatchGlobals& g = match_globals;
    TeamRecord& first = team_records[0];
    TeamRecord& second = team_records[1];
    ASSERT_EQ(second.side, 2);
    g.awarded_side = 2;
    PlayerSlot* k = man(1, 0);
    g.controlled_man_a = k;
    k->x = -23794;
    k->y = 0;
    k->arrived = 1;
    g.ball_holder = k;
    place_men_for_kick_out();
    ASSERT_EQ(second.setup_chosen, 1) << "the kicking team drew";
    EXPECT_EQ(first.setup_chosen, 0) << "the first team's turn had passed";
    update_match_flow();
    ASSERT_NE(g.match_state, KICK_OUT_SETUP) << "the kick-out formed";
    EXPECT_EQ(first.setup_chosen, 0);
    EXPECT_EQ(first.setup_choice, 0);
}

TEST_F(KickOuts, TheManOnTheMarkRunsBackFromOutsideHisRadius)
{
    PlayerSlot* mark = man(1, 4);
    match_globals.controlled_man_b = mark;
    match_globals.mark_x = 20000;
    match_globals.mark_y = 0;
    mark->x = 18000;
    mark->arrived = 1;
    place_men_for_kick_out();
    const ActionProposal* p = first_of(mark, ACT_MOVE_TO_POINT);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->priority, 5000);
    EXPECT_EQ(mark->arrived, 0u);
}

// A taker who carried the ball over the line himself is still busy with it
// as his walk to the goal square is posted: the walk is not taken and he
// counts as arrived where he stands. Only in the square does his walk end:
// stopped outside it, he would stand there with no end, and no plan is drawn there.
TEST_F(KickOuts, TheTakersWalkEndsInTheGoalSquareNotWhereHeIsCountedArrived)
{
    PlayerSlot* k = man(0, 0); // side 1: his goal square is at positive x
    match_globals.ball_holder = k;
    k->job_step = 1;
    k->x = 18000;
    k->y = 3000;
    k->arrived = 1;
    k->man_flags |= MAN_BUSY;
    place_men_for_kick_out();
    EXPECT_EQ(k->job_step, 1) << "outside the square";
    const ActionProposal* walk = first_of(k, ACT_MOVE_TO_POINT);
    ASSERT_NE(walk, nullptr);
    EXPECT_GT(walk->x, GOAL_SQUARE_FRONT_X);
    EXPECT_LT(walk->x, GOAL_LINE_X);
    EXPECT_EQ(kick_out_kicker_ready(), 0);
    kicker_ready();
    k->man_flags = 0;
    k->proposal_count = 0;
    place_men_for_kick_out();
    EXPECT_EQ(k->job_step, 2) << "in the square";
    EXPECT_EQ(kick_out_kicker_ready(), 1);
}

// A person's keys reach his team only through a man with the contest mark,
// which the set-up clears from every man each tick: his man on the mark keeps
// it while the team owes its plan against the kick-out (a computer's does not).
TEST_F(KickOuts, APersonsManOnTheMarkKeepsTheContestMarkWhileHisPlanIsOwed)
{
    PlayerSlot* mark = man(1, 4);
    match_globals.controlled_man_b = mark;
    controllers[0].present = 1;
    controllers[0].men[0] = mark;
    mark->contest_group = &controllers[0];
    struct Case {
        uint8_t human_count;
        int32_t chosen;
        bool keeps;
    } const cases[] = {{1, 0, true}, {1, 1, false}, {0, 0, false}};
    for (const Case& c : cases) {
        team_records[1].human_count = c.human_count;
        team_records[1].setup_chosen = c.chosen;
        mark->man_flags |= MAN_IN_CONTEST;
        place_men_for_kick_out();
        EXPECT_EQ((mark->man_flags & MAN_IN_CONTEST) != 0, c.keeps) << "human " << int{c.human_count} << " chosen " << c.chosen;
    }
}

TEST_F(KickOuts, EachPlanFormsAndItsKickedStateLeadsTheReceivers)
{
    MatchGlobals& g = match_globals;
    kicker_ready();
    struct Case {
        int plan;
        uint8_t forming, kicked;
        uint16_t lead_action;
    } cases[] = {{0, 71, 72, 0}, {1, 59, 60, 87}, {2, 61, 62, 0}, {3, 63, 64, 0},
                 {4, 65, 66, 87}, {5, 67, 68, 87}, {6, 69, 70, 87}};
    for (const Case& c : cases) {
        TeamRecord& kicking = team_records[0];
        kicking.setup_choice = static_cast<int8_t>(c.plan);
        kicking.option_chosen = 0;
        choose_kickout_positions(&kicking, c.plan);
        int32_t n = 0;
        const FormationSpot* spots = kickout_spot_list(1, c.plan, &n);
        install_kickout_spots(&kicking, spots, n);
        ASSERT_EQ(kick_out_plan_of_state(c.forming), c.plan);
        // Forming: the option is drawn once the draw mark has passed.
        g.match_state = c.forming;
        g.kick_out_human = 0;
        g.period_clock = 100;
        g.kick_out_kick_time = 200;
        clear_posts();
        kick_out_handlers[c.forming - 59]();
        EXPECT_EQ(kicking.option_chosen, 1) << c.plan;
        // Every man of the plan runs to the spot he claimed, at his own end:
        // the list is written for side 2, and his team is on side 1.
        for (int i = 1; i < GROUND_MEN; ++i) {
            const PlayerSlot* m = man(0, i);
            if (!m->stoppage_man)
                continue;
            const ActionProposal* p = first_of(m, ACT_RUN_TO_SPOT);
            ASSERT_NE(p, nullptr) << c.plan << " man " << i;
            EXPECT_EQ(p->x, clamp16(-spots[m->spot_index].x)) << c.plan << " man " << i;
            EXPECT_EQ(p->y, clamp16(-spots[m->spot_index].y)) << c.plan << " man " << i;
        }
        // Kicked: past the lead time the receivers lead to their spots.
        g.match_state = c.kicked;
        g.period_clock = 100;
        g.kick_out_kick_time = 300;
        g.kick_out_kick_mark = 90; // the kick to a lead waits for it
        clear_posts();
        kick_out_handlers[c.kicked - 59]();
        if (c.lead_action) {
            PlayerSlot* receiver = kick_out_role_man(&kicking, c.plan, c.plan == 4 ? 1 : 0);
            ASSERT_NE(receiver, nullptr) << c.plan;
            EXPECT_NE(first_of(receiver, c.lead_action), nullptr) << c.plan;
        }
        // The computer kicker, standing with the ball (his run-up word never
        // set), takes his kick: at once to a target, to a lead once the clock
        // has passed the kick mark.
        PlayerSlot* kicker = man(0, 0);
        ASSERT_EQ(kicker->run_up_action, 0);
        const uint16_t kick = c.lead_action ? 42 : 43;
        if (c.lead_action)
            EXPECT_EQ(first_of(kicker, kick), nullptr) << c.plan << ": before the kick mark";
        else
            EXPECT_NE(first_of(kicker, kick), nullptr) << c.plan;
        g.kick_out_kick_mark = 101;
        kicker->action = ACT_STAND;
        clear_posts();
        kick_out_handlers[c.kicked - 59]();
        const ActionProposal* p = first_of(kicker, kick);
        ASSERT_NE(p, nullptr) << c.plan;
        EXPECT_EQ(p->priority, 10000);
    }
}

// A kick to a lead goes from the kicker's mark spot (his restart target);
// left as it was, the kick went wherever he had last stood still.
TEST_F(KickOuts, TheKickToALeadGoesToTheRestartTarget)
{
    MatchGlobals& g = match_globals;
    kicker_ready();
    PlayerSlot* k = man(0, 0);
    g.kick_out_spot_x = -15360; // plan 6's option, written for side 2
    g.kick_out_spot_y = 8960;
    for (uint8_t state : {60, 68, 70}) {
        g.match_state = state;
        k->mark_spot_x = k->mark_spot_y = 0;
        set_restart_target(k);
        EXPECT_EQ(k->mark_spot_x, 15360) << int(state);
        EXPECT_EQ(k->mark_spot_y, -8960) << int(state);
        EXPECT_EQ(k->action_arg, KICK_TO_HANDS);
    }
    g.match_state = KICK_OUT_KICKED_PLAN_4;
    set_restart_target(k);
    EXPECT_EQ(k->mark_spot_x, 14322);
    EXPECT_EQ(k->mark_spot_y, 0);
    // The executor's kick takes its point from the mark spot.
    g.match_state = KICK_OUT_KICKED_PLAN_6;
    set_restart_target(k);
    k->action = ACT_KICK_FROM_MARK;
    player_act(k);
    EXPECT_EQ(g.disposal.target_x, 15360);
    EXPECT_EQ(g.disposal.target_y, -8960);
}

// The readiness of a kick-out waits for the plan's receivers and extra men
// only; the rest of the team takes its places as the kick goes.
TEST_F(KickOuts, APlanIsFormedWhenItsKeyMenStand)
{
    MatchGlobals& g = match_globals;
    kicker_ready();
    TeamRecord& kicking = team_records[0];
    struct Case {
        int plan;
        uint8_t state;
        int roles; // receivers and extra men
    } cases[] = {{1, 59, 6}, {2, 61, 1}, {4, 65, 8}, {5, 67, 4}, {6, 69, 1}};
    for (const Case& c : cases) {
        choose_kickout_positions(&kicking, c.plan);
        g.match_state = c.state;
        for (int i = 0; i < GROUND_MEN; ++i) man(0, i)->arrived = 0;
        EXPECT_FALSE(kick_out_men_in_place()) << c.plan;
        for (int r = 0; r < c.roles; ++r) {
            PlayerSlot* m = kick_out_role_man(&kicking, c.plan, r);
            ASSERT_NE(m, nullptr) << c.plan << " role " << r;
            m->arrived = 1;
        }
        EXPECT_TRUE(kick_out_men_in_place()) << c.plan << ": the others still on their way";
        PlayerSlot* last = kick_out_role_man(&kicking, c.plan, c.roles - 1);
        last->arrived = 0;
        EXPECT_FALSE(kick_out_men_in_place()) << c.plan;
        // Stopped short of his spot by a man standing on it and sent on to
        // it again, he is as near as he can come: in place, as every restart
        // counts its men.
        last->held_short = 1;
        last->held_short_x = last->target_x;
        last->held_short_y = last->target_y;
        EXPECT_TRUE(kick_out_men_in_place()) << c.plan << ": held short of his spot";
        last->held_short = 0;
    }
}

// Each spot of a plan goes to the man whose home is nearest it on the
// ground, for a team at either end: a team at the positive end (side 1)
// had its kick-out places taken by the men of the far end.
TEST_F(KickOuts, TheNearestMenByTheirHomeAtEitherEndClaimThePlan)
{
    for (int t = 0; t < 2; ++t) {
        TeamRecord& team = team_records[t];
        formation_tables[t] = default_formation_spots[0];
        if (team.side == 1)
            for (FormationSpot& s : formation_tables[t].spot) s = {-s.x, -s.y};
        choose_kickout_positions(&team, 0);
        int32_t n = 0;
        const FormationSpot* spots = kickout_spot_list(1, 0, &n);
        const int32_t sign = team.side == 1 ? -1 : 1;
        // Spot 0 is claimed first, by the nearest of all.
        int best = -1;
        int32_t best_d = 0;
        for (int i = 0; i < GROUND_MEN; ++i) {
            if (&team.slots[i] == match_globals.controlled_man_a)
                continue;
            const FormationSpot& h = formation_tables[t].spot[i];
            const int32_t d = vector_length(h.x - sign * spots[0].x, h.y - sign * spots[0].y);
            if (best < 0 || d < best_d)
                best = i, best_d = d;
        }
        EXPECT_EQ(kick_out_role_man(&team, 0, 0), nullptr) << "plan 0 has no receivers";
        EXPECT_EQ(team.slots[best].spot_index, 0) << "side " << int(team.side);
        EXPECT_EQ(team.slots[best].stoppage_man, 1);
        EXPECT_LT(best_d, 6000) << "side " << int(team.side) << ": a man of the near end";
    }
}

// A kick-out coming down in the ground: each side sends its first men by
// distance to the landing point (one each in plan 6's kick to a lead, its
// contact quota in plan 4's) with action 5, priority 254 less his landing
// time, the kicking side's receiver on his lead among them.
TEST_F(KickOuts, EachSideSendsItsFirstMenToTheLandingTheLeadingReceiverToo)
{
    MatchGlobals& g = match_globals;
    BallState& b = ball_state;
    b.flight_flags = FLIGHT_KICKED_AND_MOVING;
    b.vx = -20 * 65536; // out of the goal square at +x, toward -x
    b.vy = -8 * 65536;
    b.landing_x = 15000;
    b.landing_y = -8000;
    g.ball_holder = nullptr;
    PlayerSlot* receiver = man(0, 9);
    const struct {
        uint8_t state;
        int sent; // per side
    } cases[] = {{KICK_OUT_KICKED_PLAN_6, 1}, {KICK_OUT_KICKED_PLAN_4, team_records[0].action_quotas[QUOTA_CONTACT]}};
    ASSERT_EQ(cases[1].sent, 2) << "a computer team's contact quota at difficulty 50";
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.state));
        g.match_state = c.state;
        // The men in order of distance to the landing point, the receiver
        // first, 600 from it, each team's men by turns after him.
        std::vector<PlayerSlot*> order;
        for (int k = 0; k < GROUND_MEN; ++k)
            for (int t = 0; t < 2; ++t) {
                PlayerSlot* m = man(t == 0 ? 0 : 1, t == 0 ? (k + 9) % GROUND_MEN : k);
                if (m != g.controlled_man_a)
                    order.push_back(m);
            }
        line_up_off_the_landing(order, 600, 400);
        const int n = g.active_men_count;
        receiver->action = ACT_MEET_BALL;
        for (TeamRecord& t : team_records) t.loose_ball_words[0] = t.loose_ball_words[1] = 0;
        clear_posts();
        contest_ball_landing();
        int sent[2] = {0, 0};
        for (int i = 0; i < n; ++i) {
            const PlayerSlot* m = g.landing_men[i];
            const ActionProposal* p = first_of(m, ACT_GO_TO_LANDING);
            const int t = m->team == &team_records[0] ? 0 : 1;
            if (!p)
                continue;
            EXPECT_EQ(p->priority, 254 - g.landing_distance[i] / 256) << "man " << i;
            EXPECT_EQ(i / 2, sent[t]) << "the first of his side in turn";
            ++sent[t];
        }
        EXPECT_EQ(sent[0], c.sent);
        EXPECT_EQ(sent[1], c.sent);
        EXPECT_NE(first_of(receiver, ACT_GO_TO_LANDING), nullptr) << "the leading receiver is sent";
    }
}

// The places short of the landing and beyond it go afresh each tick to a
// team with a person, and to every team at a difficulty of 30 and more; a
// computer team below that keeps them taken once it has sent men there: its
// first man then goes to his marking place off the landing, not 256 short of
// it, tick after tick.
TEST_F(KickOuts, ThePlacesAtTheLandingGoAfreshButForAComputerTeamBelowThirty)
{
    MatchGlobals& g = match_globals;
    BallState& b = ball_state;
    const struct {
        int32_t difficulty;
        bool person; // on team 1
        bool afresh[2];
    } cases[] = {
        {20, false, {false, false}},
        {29, true, {false, true}},
        {30, false, {true, true}},
        {80, false, {true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.difficulty);
        g.difficulty = c.difficulty;
        team_records[0].human_count = 0;
        team_records[1].human_count = c.person ? 1 : 0;
        team_records[1].ruck_contest_count = 1; // a person's team sends as many as he chose
        g.match_state = KICK_OUT_KICKED_PLAN_4;
        g.ball_holder = nullptr;
        b.flight_flags = FLIGHT_KICKED_AND_MOVING;
        b.vx = -20 * 65536; // toward -x
        b.vy = 0;
        b.landing_x = 15000;
        b.landing_y = -8000;
        for (TeamRecord& t : team_records) t.loose_ball_words[0] = t.loose_ball_words[1] = 1;
        for (int tick = 0; tick < 2; ++tick) {
            SCOPED_TRACE(tick);
            // Every man 1100 and more from the landing, by turns of the two teams.
            int n = 0;
            for (int k = 1; k < GROUND_MEN; ++k)
                for (int t = 0; t < 2; ++t) {
                    PlayerSlot* m = man(t, k);
                    m->x = static_cast<int16_t>(b.landing_x + 1100 + 100 * n);
                    m->y = b.landing_y;
                    g.active_men[n++] = m;
                }
            g.active_men_count = n;
            team_tick_upkeep();
            for (int t = 0; t < 2; ++t) {
                EXPECT_EQ(team_records[t].loose_ball_words[0] == 0, c.afresh[t]) << "team " << t;
                EXPECT_EQ(team_records[t].loose_ball_words[1] == 0, c.afresh[t]) << "team " << t;
            }
            clear_posts();
            reset_action_quotas();
            setup_play_situation();
            for (int t = 0; t < 2; ++t) {
                const ActionProposal* p = first_of(man(t, 1), ACT_GO_TO_LANDING);
                ASSERT_NE(p, nullptr) << "team " << t;
                if (c.afresh[t])
                    EXPECT_EQ(p->x, b.landing_x + 256) << "team " << t << ": short of the landing, back toward the ball";
                else
                    EXPECT_NE(p->x, b.landing_x + 256) << "team " << t << ": the place is still taken";
            }
        }
    }
}

TEST_F(KickOuts, StateSeventyThreeDrawsNoOption)
{
    MatchGlobals& g = match_globals;
    kicker_ready();
    g.match_state = KICK_OUT_FORMING_PLAN_7;
    g.period_clock = 100;
    g.kick_out_kick_time = 200;
    team_records[0].option_chosen = 0;
    team_records[0].formation_spots = &default_formation_spots[0];
    kick_out_handlers[73 - 59]();
    EXPECT_EQ(team_records[0].option_chosen, 0);
}

// A person's receivers lead a second after his kick-out's countdown opens,
// however near the quarter's time-up it opened: time on turns the period
// clock at 0 to count up, and the ticks since the countdown opened count on
// across the turn. The computer's receivers lead at its kick's time, which
// the turn cuts short as the rules' arithmetic has it (its time, 248 ticks
// before the clock, is passed at once when the clock counts up from 0).
// The clock and the time owed as the countdown opened: seed 4113119's
// kick-out (--vary --person-plays --person-side away, 10-minute quarters),
// one opened a tick before time-up, one early in a quarter, one in time on.
TEST_F(KickOuts, APersonsReceiversLeadASecondAfterHisCountdownOpensAcrossTimeUp)
{
    MatchGlobals& g = match_globals;
    kicker_ready();
    const struct {
        const char* what;
        bool person;
        int32_t clock, stopped_time;
        bool in_time_on;
        int32_t leads_after; // ticks after the countdown opened
    } cases[] = {
        {"seed 4113119's kick-out, 43 ticks before time-up", true, 43, 3779, false, 63},
        {"a countdown opened a tick before time-up", true, 1, 900, false, 63},
        {"a countdown opened early in the quarter", true, 13659, 92, false, 63},
        {"a countdown opened in time on", true, 200, 5000, true, 63},
        {"the computer's kick-out, 43 ticks before time-up: at the turn", false, 43, 3779, false, 43},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g.game_type = GAME_EXHIBITION;
        g.match_state = KICK_OUT_KICKED_PLAN_1;
        g.flow_flags = static_cast<uint16_t>(QUARTER_1 | CLOCK_RUNNING | (c.in_time_on ? TIME_ON : 0));
        g.clock_enabled = 1;
        g.time_off = 1;
        g.period_clock = c.clock;
        g.stopped_time = c.stopped_time;
        ball_state.flight_flags = 0;
        // As the forming state opens the countdown (a person's) or sets the
        // kick's time (the computer's).
        g.kick_out_human = c.person;
        g.kick_clock_start = g.period_clock;
        g.kick_out_kick_time = c.in_time_on ? g.period_clock + 248 : g.period_clock - 248;
        int32_t ticks = 0;
        while (!kick_out_receivers_lead() && ticks < 1000) {
            step_match_clock();
            check_period_clock();
            ++ticks;
        }
        EXPECT_EQ(ticks, c.leads_after);
        EXPECT_EQ((g.flow_flags & TIME_ON) != 0, c.in_time_on || c.clock <= ticks) << "time on";
    }
}

// The ball carrier's lists and geometry.
TEST_F(SetPlays, KickListFrom4096AndGoalRangeAngleOnlyWideOfTheGoal)
{
    MatchGlobals& g = match_globals;
    PlayerSlot* h = man(1, 0);
    h->x = 0;
    h->y = 0;
    g.ball_holder = h;
    for (int i = 1; i < 18; ++i) man(1, i)->x = -30000; // out of every list
    man(1, 1)->x = 4095;
    man(1, 1)->y = 0;
    man(1, 2)->x = 0;
    man(1, 2)->y = 4096;
    collect_pass_candidates();
    bool has1 = false, has2 = false;
    for (const auto& e : g.kick_list) {
        has1 |= e.man == man(1, 1);
        has2 |= e.man == man(1, 2);
    }
    EXPECT_FALSE(has1);
    EXPECT_TRUE(has2);
    // Goal range: near the goal line, straight in front or at a wide angle.
    EXPECT_TRUE(in_goal_range(h, 4000, 22000, 1792));
    EXPECT_FALSE(in_goal_range(h, 3000, 24000, 2000)); // wide and flat: angle too far off 64
    EXPECT_FALSE(in_goal_range(h, 1000, 22000, 0));    // out of range
}

TEST_F(SetPlays, ShotAndPassErrorsStayInTheirBounds)
{
    PlayerSlot* h = man(1, 0);
    for (int n = 0; n < 200; ++n) {
        h->x = static_cast<int16_t>(10000 + n * 50);
        h->y = static_cast<int16_t>((n % 7) * 1000);
        EXPECT_LE(std::abs(attribute_random_check(h, 64, 0, 1) - 64), 7);
        EXPECT_LE(std::abs(attribute_random_check(h, 64, 0, 0) - 64), 33);
    }
    // Right in front of goal the shot error is nil.
    h->x = 24500;
    h->y = 0;
    h->person = nullptr;
    team_records[1].human_count = 1;
    match_globals.difficulty = 0;
    EXPECT_EQ(attribute_random_check(h, 64, 0, 1), 64);
}

} // namespace

namespace {

TEST_F(SetPlays, WideMenSpreadByTheirIndexWhichEveryTickResets)
{
    MatchGlobals& g = match_globals;
    TeamRecord& t = team_records[1]; // side 2
    t.ruck_contest_count = 3;
    g.ball_holder = man(0, 0);
    man(0, 0)->x = 0;
    man(0, 0)->y = 0;
    PlayerSlot* a = man(1, 10);
    PlayerSlot* b = man(1, 11);
    spread_wide_man(a);
    spread_wide_man(b);
    ASSERT_EQ(a->proposal_count, 1);
    EXPECT_EQ(a->proposals[0].x, -12800);
    EXPECT_EQ(a->proposals[0].y, 0);
    EXPECT_EQ(b->proposals[0].y, 2048); // 6144 / 3 further across
    EXPECT_EQ(a->proposals[0].priority, 50);
    reset_action_quotas();
    EXPECT_EQ(t.wide_man_index, 0);
}

} // namespace
