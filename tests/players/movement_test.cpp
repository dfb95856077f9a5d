#include "men_fixture.h"

#include "league/league_data.h"
#include "match/ground.h"
#include "match/match_flow.h"
#include "players/actions.h"
#include "players/locomotion.h"
#include "players/movement.h"

namespace {

using MovementTest = MenTest;

TEST_F(MovementTest, ArrivalIsASquareOfTheRadius)
{
    struct Case {
        int dx, dy, r;
        bool arrives;
    } cases[] = {{16, 17, 16, false}, {16, 16, 16, true}, {-16, -16, 16, true}, {0, 43, 42, false}, {42, -42, 42, true}};
    for (const Case& c : cases) {
        PlayerSlot* m = man(0, 3);
        place(m, 1000, 1000);
        m->action = ACT_RUN_TO_POINT;
        m->target_x = static_cast<int16_t>(1000 + c.dx);
        m->target_y = static_cast<int16_t>(1000 + c.dy);
        run_to_point(m, c.r);
        EXPECT_EQ(m->arrived, c.arrives ? 1u : 0u) << c.dx << "," << c.dy;
        EXPECT_EQ(m->action, c.arrives ? ACT_STAND : ACT_RUN_TO_POINT);
        if (c.arrives) {
            EXPECT_EQ(m->target_x, m->x);
            EXPECT_EQ(m->move_dx, 0);
        }
    }
}

TEST_F(MovementTest, ArrivalFacesTheBallOrTheAttackedEnd)
{
    PlayerSlot* m = man(0, 3);
    place(m, 0, 0, 10);
    m->angle_to_ball = 77;
    m->action = ACT_LEAD;
    run_to_point(m, 42);
    EXPECT_EQ(m->wanted_facing, 77);
    EXPECT_EQ(m->action, ACT_LEAD) << "leads keep their action";

    match_globals.ball_holder = m; // side 1 attacks towards negative x
    run_to_point(m, 42);
    EXPECT_EQ(m->wanted_facing, 192);
    PlayerSlot* h = man(1, 3);
    place(h, 0, 0);
    match_globals.ball_holder = h;
    run_to_point(h, 42);
    EXPECT_EQ(h->wanted_facing, 64);
}

TEST_F(MovementTest, RunningHeadsForTheTarget)
{
    PlayerSlot* m = man(0, 3);
    place(m, 0, 0);
    m->target_x = 1000;
    run_to_point(m, 16);
    EXPECT_EQ(m->wanted_facing, 64);
    EXPECT_EQ(m->move_heading, 64);
    EXPECT_EQ(m->move_dx, 1000);
    // Far targets clamp the offset to 16 bits.
    place(m, -30000, 0);
    m->target_x = 30000;
    run_to_point(m, 16);
    EXPECT_EQ(m->move_dx, 32767);
}

TEST_F(MovementTest, TheEffortCapNearTheTargetAndOnTurns)
{
    struct Case {
        int distance, turn, cap;
    } cases[] = {
        {1536, 0, 30}, {1535, 0, 24}, {219, 0, 6}, {0, 0, 0},   // 20 + 10 x band percent of 30
        {5000, 15, 30}, {5000, 16, 21}, {5000, 128, 3},        // turn bands 0, 1, 8
    };
    match_globals.match_state = QUARTER_START;
    for (const Case& c : cases) {
        PlayerSlot* m = man(0, 3);
        place(m, 0, 0, 0);
        m->action = ACT_RUN_TO_POINT;
        m->effort = 100;
        m->wanted_facing = static_cast<int16_t>(c.turn);
        m->move_dx = static_cast<int16_t>(c.distance);
        m->move_dy = 0;
        update_motion_limits(m);
        EXPECT_EQ(m->path_speed, c.cap) << c.distance << " turn " << c.turn;
    }
    EXPECT_EQ(cap_by_turn_angle(100, 0, 200), 55) << "56 off";
    EXPECT_EQ(cap_by_turn_angle(100, 0, 64), 35);
    EXPECT_EQ(cap_by_turn_angle(100, 250, 5), 100) << "11 off across the wrap";
}

TEST_F(MovementTest, VelocityFollowsTheFacing)
{
    PlayerSlot* m = man(0, 3);
    place(m, 0, 0, 64);
    m->wanted_facing = 64;
    m->effort = 100;
    m->move_dx = 5000;
    match_globals.match_state = QUARTER_START;
    update_motion_limits(m);
    EXPECT_EQ(m->velocity_x, 30);
    EXPECT_EQ(m->velocity_y, 0);
    // A locked speed keeps its cap.
    m->man_flags |= MAN_SPEED_LOCKED;
    m->path_speed = 7;
    update_motion_limits(m);
    EXPECT_EQ(m->path_speed, 7);
    EXPECT_EQ(m->velocity_x, 7);
}

// Accelerates from standing, cruises at the cap and brakes as the target
// comes near; the speed never passes the cap nor distance / 16.
TEST_F(MovementTest, SpeedTraceAcceleratesAndBrakes)
{
    PlayerSlot* m = man(0, 3);
    static league_player person{};
    set_player_i32(&person, 64, 40000); // acceleration
    set_player_i16(&person, 48, 7);     // word 24
    m->person = &person;
    place(m, 0, 0, 64);
    m->target_x = 4000;
    std::vector<int> speeds;
    for (int tick = 0; tick < 200 && m->x < 4000; ++tick) {
        m->move_dx = clamp16(m->target_x - m->x);
        m->path_speed = 30;
        update_man_speed(m);
        const int d = m->target_x - m->x;
        EXPECT_LE(m->speed, std::max(d / 16, 0));
        EXPECT_LE(m->speed, 30);
        speeds.push_back(m->speed);
        m->x = static_cast<int16_t>(m->x + m->path_dx); // the animation's root motion
    }
    ASSERT_GT(speeds.size(), 10u);
    EXPECT_EQ(speeds[0], 7) << "a standing man jumps to a quarter of the cap";
    EXPECT_EQ(*std::max_element(speeds.begin(), speeds.end()), 30);
    EXPECT_LT(speeds.back(), 30) << "brakes near the target";
    // A man 32 from his target may run at most 2 a tick.
    place(m, 0, 0, 64);
    m->target_x = 32;
    m->speed = 20;
    m->path_speed = 30;
    update_man_speed(m);
    EXPECT_EQ(m->path_speed, 2);
    EXPECT_LE(m->speed, 2);
}

// The cap of a sixteenth of the (rounded) distance, at its edges: a unit
// nearer holds the man back, a unit farther leaves him, and a speed with a
// fraction above the cap is held back too. No acceleration, so nothing
// else moves his speeds.
TEST_F(MovementTest, TheCapNearTheTargetAtItsEdges)
{
    constexpr int32_t one = 65536;
    struct Case {
        int dx, dy, path_speed;
        int32_t speed;
        int want_path_speed;
        int32_t want_speed;
    } cases[] = {
        {319, 0, 20, 20 * one, 19, 19 * one},
        {320, 0, 20, 20 * one, 20, 20 * one},
        {320, 0, 20, 20 * one + 1, 20, 20 * one},     // his fraction over the cap
        {335, 0, 20, 21 * one, 20, 20 * one},         // his speed over the cap, the path's under it
        {336, 0, 20, 21 * one, 20, 21 * one},
        {336, 0, 21, 20 * one, 21, 20 * one},
        {226, 226, 20, 20 * one, 20, 20 * one},       // 319.6 rounds to 320
        {-226, 225, 20, 20 * one, 19, 19 * one},      // 318.9 rounds to 319
        {0, -15, 3, one, 0, 0},                       // arrived: no walk
    };
    for (const Case& c : cases) {
        PlayerSlot* m = man(0, 3);
        m->person = nullptr;
        m->fatigue = 0;
        m->arrived = 1;
        place(m, 1000, 1000, 64);
        m->target_x = static_cast<int16_t>(1000 + c.dx);
        m->target_y = static_cast<int16_t>(1000 + c.dy);
        m->path_speed = static_cast<int16_t>(c.path_speed);
        set_man_speed_fixed(m, c.speed);
        update_man_speed(m);
        EXPECT_EQ(m->path_speed, c.want_path_speed) << c.dx << "," << c.dy;
        EXPECT_EQ(man_speed_fixed(m), c.want_speed) << c.dx << "," << c.dy;
    }
}

TEST_F(MovementTest, BrakingNeverStopsAFastManShortOfHisTarget)
{
    // An umpire's top speed is 255: braking by distance alone would leave
    // him under a walk (1 % of it) some 40 units out, standing for ever.
    PlayerSlot* u = &official_slots[0];
    static league_player official{};
    set_player_i32(&official, 64, 65536);
    u->person = &official;
    u->top_speed = 255;
    place(u, 0, 0, 64);
    u->target_x = 47;
    u->arrived = 0;
    set_man_speed_fixed(u, 3 * 65536); // walking
    u->path_speed = 51;
    int ticks = 0;
    for (; ticks < 100 && u->target_x - u->x > 16; ++ticks) {
        update_man_speed(u);
        EXPECT_GE(u->speed * 100, u->top_speed) << "walking, at " << u->x;
        u->x = static_cast<int16_t>(u->x + u->path_dx);
    }
    EXPECT_LT(ticks, 20) << "he walks the last units";
    // Once there he stops.
    u->arrived = 1;
    u->target_x = u->x;
    update_man_speed(u);
    EXPECT_EQ(u->speed, 0);
}

// A busy man moves by his last step; carried to the edge of the 16-bit
// world he stops there rather than wrapping round to its far end.
TEST_F(MovementTest, ACarriedManStopsAtTheEdgeOfTheWorld)
{
    struct Case {
        int16_t x, y;
        int32_t step_x, step_y; // whole units a tick
        int16_t edge_x, edge_y;
    };
    for (const Case c : {Case{32700, 0, 25, 0, 32767, 0}, Case{-32700, 100, -25, 0, -32768, 100},
                         Case{0, 32750, 0, 30, 0, 32767}, Case{500, -32750, 0, -30, 500, -32768}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        PlayerSlot* m = man(0, 3);
        place(m, c.x, c.y, 64);
        m->man_flags = MAN_BUSY;
        set_man_step_fixed(m, c.step_x * 65536, c.step_y * 65536);
        for (int tick = 0; tick < 10; ++tick)
            update_man_speed(m);
        EXPECT_EQ(m->x, c.edge_x);
        EXPECT_EQ(m->y, c.edge_y);
    }
}

// A man who caught the ball on the run or in a leap, carried on by the catch
// and its landing, pulls up at the edge of the ground, a paid mark or not: past it, play
// going on left him holding the ball over the line, a behind nobody kicked.
// A man carried by anything else, or by a leap without the ball, goes on.
TEST_F(MovementTest, ACarriedCatchTakesTheBallNoFurtherThanTheEdgeOfTheGround)
{
    struct Case {
        const char* who;
        uint32_t animation;
        bool holds;
        bool pulls_up;
    } cases[] = {
        {"landing with the ball", ANIM_PART4_RUNNING_JUMPCATCH_TO_CHEST, true, true},
        {"leaping onto a back with it", ANIM_PART3_SPECCY_2B, true, true},
        {"running on with a chest mark", ANIM_RUNNING_CHEST_CATCH, true, true},
        {"running on with a finger-tip mark", ANIM_RUNNING_FINGER_CATCH, true, true},
        {"running on with a low mark", ANIM_RUNNING_LOW_CATCH, true, true},
        {"diving on with a mark", ANIM_DIVE_CATCH, true, true},
        {"landing without it", ANIM_PART4_RUNNING_JUMPCATCH_TO_CHEST, false, false},
        {"kicking it", ANIM_STATIC_KICK, true, false},
    };
    for (const uint8_t state : {MARK, PLAY_ON})
        for (const Case& c : cases) {
            SetUp();
            PlayerSlot* m = man(1, 3);
            place(m, 24149, 2374, 64);
            m->primary_animation = c.animation;
            m->man_flags = MAN_BUSY;
            set_man_step_fixed(m, 11 * 65536, 0);
            set_man_speed_fixed(m, 13 * 65536);
            match_globals.match_state = state;
            match_globals.ball_holder = c.holds ? m : nullptr;
            for (int tick = 0; tick < 20; ++tick)
                update_man_speed(m);
            EXPECT_EQ(in_field(m->x, m->y) != 0, c.pulls_up) << c.who << " at " << m->x;
            if (c.pulls_up) {
                EXPECT_GT(m->x, 24149 + 11 * 10) << c.who << ": up to the edge";
                EXPECT_EQ(man_step_x_fixed(m), 0) << c.who;
                EXPECT_EQ(m->speed, 0) << c.who;
            } else {
                EXPECT_EQ(m->x, 24149 + 11 * 20) << c.who;
            }
        }
}

TEST_F(MovementTest, FatigueGrowsWhenRunningAndFallsWhenSlow)
{
    static league_player person{};
    set_player_i16(&person, 48, 7); // word 24: grows by speed >> 4, falls by 1
    PlayerSlot* m = man(0, 3);
    m->person = &person;
    place(m, 0, 0, 64);
    m->target_x = 20000;
    m->fatigue = 100;
    m->speed = 32;
    m->path_speed = 32;
    update_man_speed(m);
    EXPECT_EQ(m->fatigue, 102);
    m->speed = 0;
    m->path_speed = 0;
    update_man_speed(m);
    EXPECT_EQ(m->fatigue, 101);
    m->fatigue = 8159;
    m->speed = m->path_speed = 32;
    update_man_speed(m);
    EXPECT_EQ(m->fatigue, 8160);
}

TEST_F(MovementTest, EffortByAction)
{
    struct Case {
        uint16_t action;
        uint8_t state;
        bool holder_elsewhere;
        uint16_t effort;
    } cases[] = {
        {ACT_STAND, PLAY_ON, false, 90},
        {NO_SUCH_ACTION, PLAY_ON, false, 90},
        {ACT_GO_TO_LANDING, PLAY_ON, false, 90},
        {ACT_RUN_TO_SPOT, PLAY_ON, false, 80},
        {ACT_RUN_TO_SPOT_B, KICK_OUT_KICKED_PLAN_1, true, 100},
        {ACT_RUN_TO_SPOT_B, KICK_OUT_KICKED_PLAN_1, false, 80},
        {ACT_RUN_TO_SPOT, CENTRE_BOUNCE_SETUP, false, 100},
        {ACT_WALK_OFF, PLAY_ON, false, 25},
        {ACT_TAKE_PLACE, PLAY_ON, false, 70},
        {ACT_RUN_TO_SPOT_C, PLAY_ON, false, 90},
        {ACT_RUCK, PLAY_ON, false, 35},
        {ACT_RUN_TO_POINT, KICK_OUT_FORMING_PLAN_1, false, 400},
    };
    for (const Case& c : cases) {
        PlayerSlot* m = man(0, 3);
        m->action = c.action;
        m->effort = 1;
        match_globals.match_state = c.state;
        match_globals.ball_holder = c.holder_elsewhere ? man(1, 0) : nullptr;
        update_player_effort();
        EXPECT_EQ(m->effort, c.effort) << "action " << c.action << " state " << int(c.state);
    }
    match_globals.ball_holder = nullptr;
    match_globals.match_state = PLAY_ON;
    // Action 87 is left alone.
    man(0, 3)->action = ACT_MEET_BALL;
    man(0, 3)->effort = 123;
    update_player_effort();
    EXPECT_EQ(man(0, 3)->effort, 123);
}

TEST_F(MovementTest, BenchAndHolderEffort)
{
    list_active_men(22);
    match_globals.match_state = BOUNCE_SIREN;
    update_player_effort();
    EXPECT_EQ(man(0, 18)->effort, 200);
    match_globals.match_state = PLAY_ON;
    update_player_effort();
    EXPECT_EQ(man(1, 21)->effort, 100);
    PlayerSlot* h = man(0, 4);
    match_globals.ball_holder = h;
    h->speed_burst = 5;
    h->effort = 117;
    update_player_effort();
    EXPECT_EQ(h->effort, 117) << "a burst keeps its effort";
    h->speed_burst = 0;
    update_player_effort();
    EXPECT_EQ(h->effort, 90);
}

TEST_F(MovementTest, TimedEffortReachesTheTargetAsTheBallComesDown)
{
    PlayerSlot* m = man(0, 3);
    m->action = ACT_RUCK;
    m->top_speed = 20;
    m->target_distance = 3000;
    // The ball comes under 1536 at step 5, so it is last above at step 4:
    // 3000 in 4 ticks is 3750 % of 20.
    predicted_ball_path.position[5][1] = 1000 * 65536;
    update_player_effort();
    EXPECT_EQ(m->effort, 3750) << "uncapped for the timed run";
    m->action = ACT_TAKE_PLACE;
    team_records[0].set_play_mode = 2;
    predicted_ball_path.position[5][1] = 500 * 65536;
    update_player_effort();
    EXPECT_EQ(m->effort, 100) << "capped for the set play";
    // A step at once and a man without speed: no division by zero.
    predicted_ball_path.position[0][1] = 0;
    m->top_speed = 0;
    m->action = ACT_RUCK;
    update_player_effort();
    EXPECT_EQ(m->effort, 65535);
}

TEST_F(MovementTest, EffortIs400WhileACutFastForwards)
{
    match_globals.pending_cut_state = 11;
    update_player_effort();
    EXPECT_EQ(man(1, 7)->effort, 400);
    // Not while the fade runs.
    hook_log.transition_on = true;
    hook_log.transition_end = 1000;
    man(1, 7)->action = ACT_WALK_OFF;
    update_player_effort();
    EXPECT_EQ(man(1, 7)->effort, 25);
}

TEST_F(MovementTest, BurstsBoostTheEffortThenRest)
{
    static league_player person{};
    set_player_i16(&person, 48, 17); // word 24
    set_player_u8(&person, 58, 50);  // stamina byte
    PlayerSlot* m = man(0, 3);
    m->person = &person;
    struct Case {
        uint8_t humans, other_humans;
        int effort;
    } cases[] = {{1, 0, 115}, {1, 1, 110}, {0, 1, 110}, {0, 0, 110}};
    match_globals.difficulty = 50;
    for (const Case& c : cases) {
        team_records[0].human_count = c.humans;
        team_records[1].human_count = c.other_humans;
        m->speed_burst = 3;
        m->rest_ticks = 0;
        update_stamina(m);
        EXPECT_EQ(m->effort, c.effort) << int(c.humans) << int(c.other_humans);
    }
    m->speed_burst = 1;
    m->man_flags |= MAN_IN_CONTEST;
    update_stamina(m);
    EXPECT_EQ(m->speed_burst, 0);
    EXPECT_EQ(m->rest_ticks, 300) << "317 - word 24";
    EXPECT_EQ(m->effort, 90);
    // Resting counts down; outside open play the counters hold.
    update_stamina(m);
    EXPECT_EQ(m->rest_ticks, 299);
    match_globals.match_state = QUARTER_START;
    update_stamina(m);
    EXPECT_EQ(m->rest_ticks, 299);
    // Stamina climbs to the profile's byte while not bursting.
    m->stamina = 49;
    update_stamina(m);
    update_stamina(m);
    EXPECT_EQ(m->stamina, 50);
}

TEST_F(MovementTest, BenchMenRecover)
{
    for (int i = 17; i < 24; ++i) man(1, i)->fatigue = 5;
    man(0, 19)->fatigue = 0;
    tick_bench_counters();
    EXPECT_EQ(man(1, 17)->fatigue, 5) << "a man on the ground";
    EXPECT_EQ(man(1, 18)->fatigue, 4);
    EXPECT_EQ(man(1, 21)->fatigue, 4);
    EXPECT_EQ(man(1, 22)->fatigue, 5) << "beyond the men in use";
    EXPECT_EQ(man(0, 19)->fatigue, 0);
}

TEST_F(MovementTest, SecondMedicKeepsBehindTheLead)
{
    PlayerSlot* lead = &official_slots[1];
    PlayerSlot* second = &official_slots[2];
    match_globals.lead_medic[0] = lead;
    match_globals.lead_medic[1] = second;
    place(lead, 1000, 0);
    place_second_medic(0);
    EXPECT_EQ(second->x, 1000);
    EXPECT_EQ(second->y, 512);
    lead->move_heading = 0; // runs along +y: the second wants to be at angle 128
    follow_lead_medic();
    EXPECT_EQ(match_globals.lead_medic_angle, 254) << "at most 2 a tick";
    EXPECT_EQ(second->arrived, 1u);
    EXPECT_EQ(second->target_x, second->x);
}

TEST_F(MovementTest, WaypointIsTheSecondLeg)
{
    PlayerSlot* m = man(0, 3);
    place(m, 0, 0);
    m->action = ACT_RUN_TO_WAYPOINT;
    m->waypoint_pending = 1;
    m->waypoint_x = 3000;
    m->waypoint_y = 0;
    run_to_waypoint(m, 42);
    EXPECT_EQ(m->target_x, 3000);
    EXPECT_EQ(m->waypoint_pending, 0u);
    EXPECT_EQ(m->wanted_facing, 64);
    place(m, 3000, 0);
    run_to_waypoint(m, 42);
    EXPECT_EQ(m->arrived, 1u);
    EXPECT_EQ(m->action, ACT_STAND);
}

} // namespace

namespace {

// Every man of both teams out of the way, far down the ground and spaced
// apart, so only the men a case places take part.
struct WayTest : MenTest {
    static void park_everyone()
    {
        for (TeamRecord& t : team_records)
            for (PlayerSlot& m : t.slots) place(&m, -20000, 10000 + 300 * m.number * (t.side == 1 ? 1 : -1));
    }
    // The runner at the origin, facing +x, on his way at speed 12 to (tx, 0).
    static void send_runner(PlayerSlot* r, int tx)
    {
        place(r, 0, 0, 64);
        r->target_x = static_cast<int16_t>(tx);
        r->target_y = 0;
        r->move_dx = static_cast<int16_t>(tx);
        r->move_dy = 0;
        r->arrived = 0;
        r->speed = 12;
        r->detour_active = 0;
    }
};

TEST_F(WayTest, ARunnerGoesRoundAManStandingInHisWay)
{
    struct Case {
        int x, y;   // the standing man
        bool round; // the runner takes a detour
        int tx = 2000; // the runner's target along +x
        bool arrives = false; // he stops where he is, arrived
    } cases[] = {
        {1000, 0, true},     // on the line to the target
        {1000, 200, true},   // near enough to it to meet
        {1000, 1500, false}, // well off the line
        {400, 0, true},      // under 512 away, standing: still round him
        {300, 300, false},   // under 512 away but clear of the line
        {400, 0, false, 600}, // under 512 away, standing at the target: no circling him
        {180, 0, true, 436},  // under 512 away, the target a body's width beyond him
        {180, 0, false, 300, true}, // against the man standing on his target: as near as he can come
        {180, 60, false, 250, true},
        {3000, 0, false},    // beyond 2560
    };
    for (const Case& c : cases) {
        park_everyone();
        PlayerSlot* r = man(0, 3);
        place(man(1, 4), c.x, c.y);
        send_runner(r, c.tx);
        avoid_man_in_way(r);
        EXPECT_EQ(r->detour_active, c.round ? 1u : 0u) << c.x << "," << c.y;
        EXPECT_EQ(r->arrived, c.arrives ? 1u : 0u) << c.x << "," << c.y;
        if (c.round) {
            EXPECT_EQ(r->saved_target_x, c.tx);
            EXPECT_GE(std::abs(r->target_y - c.y), 300) << "the waypoint is beside him";
        } else if (c.arrives) {
            EXPECT_EQ(r->target_x, r->x);
            EXPECT_EQ(r->target_y, r->y);
        } else {
            EXPECT_EQ(r->target_x, c.tx);
        }
    }
}

// The carrier a man chases is not in his way: he runs on into him, where his
// tackle outbids the chase, whether the carrier stands on the point he runs
// to or short of it. Stopped short of a carrier standing still (his tackle
// there worth less than the chase) or sent round him, two chasers circled a
// carrier by the boundary for a minute.
TEST_F(WayTest, AChaserRunsOnIntoTheCarrier)
{
    struct Case {
        int x;  // the carrier, standing on the line to the point
        int tx; // the point the chaser runs to
    } cases[] = {{180, 300}, {400, 2000}, {1000, 2000}};
    for (const Case& c : cases) {
        for (const bool chases : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.x << " " << c.tx << (chases ? " chasing" : " to a spot"));
            park_everyone();
            PlayerSlot* r = man(0, 3);
            PlayerSlot* carrier = man(1, 4);
            place(carrier, c.x, 0);
            send_runner(r, c.tx);
            r->action = chases ? ACT_CHASE_MAN : ACT_RUN_TO_SPOT;
            r->target_man = chases ? carrier : nullptr;
            avoid_man_in_way(r);
            const bool kept_off = r->arrived || r->detour_active;
            EXPECT_EQ(kept_off, !chases);
            if (chases) {
                EXPECT_EQ(r->action, ACT_CHASE_MAN);
                EXPECT_EQ(r->target_x, c.tx);
            }
        }
    }
}

// A man stopped short of his place by a man standing on it (or wedged) is
// sent on to it again the next tick: standing, he does not run into the man
// that tick, and he is stopped again the tick after he moves. He stands in
// place all along; reckoned arrived every other tick only, two such men out
// of step kept a throw-in after a fight waiting for every man for ever.
TEST_F(WayTest, AManStoppedShortOfHisPlaceStaysInPlace)
{
    park_everyone();
    PlayerSlot* r = man(0, 3);
    place(r, 0, 0, 64);
    place(man(1, 4), 180, 0);
    const auto sent_on = [r](int16_t tx) {
        r->action = ACT_RUN_TO_SPOT;
        r->target_x = tx;
        r->target_y = 0;
        run_to_point(r, 42);
    };
    sent_on(300);
    r->speed = 12;
    avoid_man_in_way(r);
    ASSERT_EQ(r->arrived, 1u) << "as near as he can come";
    for (int tick = 0; tick < 4; ++tick) {
        SCOPED_TRACE(tick);
        r->speed = tick % 2 ? 12 : 0; // stood, then moving again
        sent_on(300);
        avoid_man_in_way(r);
        EXPECT_TRUE(in_place(r));
    }
    r->speed = 0;
    sent_on(-2000);
    avoid_man_in_way(r);
    EXPECT_FALSE(in_place(r)) << "sent elsewhere";
    r->speed = 12;
    avoid_man_in_way(r);
    sent_on(300);
    EXPECT_FALSE(in_place(r)) << "run on since";
}

// Pressed against a standing man with a second one standing at his shoulder
// and the runner's (a ball-up pair), he can go round neither: he stops where
// he is, arrived, where he would otherwise press into them for ever (and a
// ball-up wait for him). A second man farther off, or on the move, leaves
// him the way round.
TEST_F(WayTest, AManWedgedAgainstAPairStopsWhereHeIs)
{
    struct Case {
        int x, y;      // the second man
        int speed;     // his speed
        bool arrives;  // the runner stops where he is
    } cases[] = {
        {150, 180, 0, true},
        {60, -200, 0, true},
        {150, 400, 0, false}, // beyond a body's width of the runner
        {150, 180, 8, false}, // walking on
    };
    for (const Case& c : cases) {
        park_everyone();
        PlayerSlot* r = man(0, 3);
        PlayerSlot* o = man(1, 4);
        PlayerSlot* second = man(1, 5);
        place(r, 0, 0, 64);
        place(o, 166, 0);
        place(second, c.x, c.y);
        second->speed = static_cast<int16_t>(c.speed);
        r->target_x = 2000;
        r->target_y = 0;
        r->move_dx = 2000;
        r->action = ACT_RUN_TO_SPOT; // run to a spot
        r->arrived = 0;
        r->speed = 12;
        r->detour_active = 0;
        avoid_man_in_way(r);
        EXPECT_EQ(r->arrived, c.arrives ? 1u : 0u) << c.x << "," << c.y << " speed " << c.speed;
        EXPECT_EQ(r->detour_active, c.arrives ? 0u : 1u) << c.x << "," << c.y << " speed " << c.speed;
        if (c.arrives) {
            EXPECT_EQ(r->target_x, r->x);
            EXPECT_EQ(r->action, ACT_STAND);
        }
    }
}

// A man going for the ball, to where it comes down or squaring up to a man
// has no place to be stopped short of, and closer than 512 no man in his
// path turns him aside: standing in it, against the man standing where he
// is going, wedged against a pair or with a man walking into him, he runs on
// at what he was running to, where a man on his way to a place is stopped
// or sent round. Stopped between two of the computer's men standing for good
// in a training match, the one man sent for a loose ball left it lying there
// to the siren.
TEST_F(WayTest, AManGoingForTheBallRunsOnIntoAManInHisPath)
{
    struct Situation {
        const char* name;
        int x, y;        // the man in the path
        int tx;          // the runner's target along +x
        bool second;     // a second man standing at the shoulder
        int facing = -1; // the way the man in the path walks (-1: he stands)
        bool stops;      // a man on his way to a place stops there (else goes round)
    } situations[] = {
        {"standing in his path", 400, 0, 2000, false, -1, false},
        {"wedged against a pair", 166, 0, 2000, true, -1, true},
        {"against the man on his target", 166, 0, 300, false, -1, true},
        {"walking into him", 400, 0, 3000, false, 192, false},
    };
    const uint16_t actions[] = {ACT_RUN_TO_SPOT, ACT_GO_FOR_BALL, ACT_GO_TO_LANDING, ACT_RACK_OFF};
    for (const Situation& sit : situations)
        for (const uint16_t action : actions) {
            SCOPED_TRACE(testing::Message() << sit.name << ", action " << action);
            park_everyone();
            PlayerSlot* r = man(0, 3);
            PlayerSlot* o = man(1, 4);
            if (sit.facing >= 0) {
                place(o, sit.x, sit.y, static_cast<uint8_t>(sit.facing));
                o->wanted_facing = static_cast<int16_t>(sit.facing);
                o->target_x = static_cast<int16_t>(sit.x - 3000);
                o->target_y = 0;
                o->speed = 10;
                o->arrived = 0;
            } else {
                place(o, sit.x, sit.y);
                o->speed = 0;
            }
            if (sit.second) place(man(1, 5), 150, 180);
            send_runner(r, sit.tx);
            r->action = action;
            avoid_man_in_way(r);
            if (action == ACT_RUN_TO_SPOT) {
                EXPECT_EQ(r->arrived, sit.stops ? 1u : 0u);
                EXPECT_EQ(r->held_short, sit.stops ? 1u : 0u);
                EXPECT_EQ(in_place(r), sit.stops);
                EXPECT_EQ(r->detour_active, sit.stops ? 0u : 1u);
                continue;
            }
            EXPECT_EQ(r->action, action);
            EXPECT_EQ(r->arrived, 0u);
            EXPECT_EQ(r->held_short, 0u);
            EXPECT_FALSE(in_place(r));
            EXPECT_EQ(r->detour_active, 0u) << "not sent round him";
            EXPECT_EQ(r->target_x, sit.tx);
            EXPECT_EQ(r->target_y, 0);
            EXPECT_EQ(r->move_dx, sit.tx) << "still running at his target, through the man";
            EXPECT_EQ(r->move_dy, 0);
        }
    // Held short of his place and then sent for the ball there, he is not
    // in place.
    park_everyone();
    PlayerSlot* r = man(0, 3);
    place(man(1, 4), 180, 0);
    man(1, 4)->speed = 0;
    send_runner(r, 300);
    r->action = ACT_RUN_TO_SPOT;
    avoid_man_in_way(r);
    ASSERT_TRUE(in_place(r));
    r->target_x = 300;
    r->target_y = 0;
    r->arrived = 0;
    r->action = ACT_GO_FOR_BALL;
    EXPECT_FALSE(in_place(r));
}

// Two men walking into each other: under 512 apart the meeting test of the
// avoidance does not look, and chest to chest they would push each other
// back for good (a kick-out's man would never reach his place). The one in
// the other's way goes round him; a man walking on ahead is only followed.
TEST_F(WayTest, AManWalkingIntoAnotherGoesRoundHim)
{
    struct Case {
        int x, y;    // the other man
        int facing;  // the way he walks
        bool round;  // the runner takes a detour
        int reach = 3000; // how far the other has yet to go
    } cases[] = {
        {400, 0, 192, true},        // head on
        {300, 60, 180, true},       // nearly head on
        {400, 0, 64, false},        // walking on ahead of him
        {300, 300, 192, false},     // clear of his line
        {400, 0, 192, false, 300},  // settling into his place just short of him
    };
    for (const Case& c : cases) {
        park_everyone();
        PlayerSlot* r = man(0, 3);
        PlayerSlot* o = man(1, 4);
        place(r, 0, 0, 64);
        place(o, c.x, c.y, static_cast<uint8_t>(c.facing));
        o->wanted_facing = static_cast<int16_t>(c.facing);
        o->target_x = static_cast<int16_t>(c.x + fixed_sin(static_cast<uint8_t>(c.facing), c.reach));
        o->target_y = static_cast<int16_t>(c.y + fixed_cos(static_cast<uint8_t>(c.facing), c.reach));
        o->speed = 10;
        o->arrived = 0;
        r->target_x = 3000;
        r->target_y = 0;
        r->move_dx = 3000;
        r->arrived = 0;
        r->speed = 10;
        r->detour_active = 0;
        avoid_man_in_way(r);
        EXPECT_EQ(r->detour_active, c.round ? 1u : 0u) << c.x << "," << c.y << " facing " << c.facing;
        EXPECT_EQ(r->arrived, 0u);
        if (c.round) {
            EXPECT_GE(std::abs(r->target_y - c.y), 300) << "the waypoint is beside him";
        }
    }
}

// A man who had arrived somewhere and is then sent for a ball lying still
// beyond a man standing in his way: left marked as arrived he ran into him
// tick after tick and was pushed back each time (a free kick's taker stood
// so for good).
TEST_F(WayTest, AManSentForTheBallGoesRoundAManInHisWay)
{
    park_everyone();
    PlayerSlot* r = man(0, 3);
    place(r, 0, 0, 64);
    place(man(1, 4), 1000, 0);
    r->arrived = 1;
    r->action = ACT_GO_FOR_BALL;
    r->speed = 12;
    r->detour_active = 0;
    ball_state.flags = 1;        // free
    ball_state.flight_flags = FLIGHT_AT_REST;
    ball_state.x = 2000 * 65536;
    ball_state.y = ball_state.z = 0;
    ball_state.vx = ball_state.vy = ball_state.vz = 0;
    act_go_for_ball(r);
    EXPECT_EQ(r->arrived, 0u) << "on his way again";
    avoid_man_in_way(r);
    EXPECT_EQ(r->detour_active, 1u);
}

} // namespace
