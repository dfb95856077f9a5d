#include "match/ball.h"
#include "match/ground.h"
#include "match/match_hooks.h"
#include "match/officials.h"
#include "two_teams.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

std::vector<int32_t> effects;

class Officials : public ::testing::Test {
protected:
    void SetUp() override
    {
        set_up_two_teams(22);
        list_active_men(18);
        clear_match_hooks();
        effects.clear();
        match_hooks.sound.play_effect = [](MatchEffectId id, int32_t, int32_t) { effects.push_back(id); };
        for (int i = 0; i < OFFICIAL_COUNT; ++i) {
            PlayerSlot& u = official_slots[i];
            u.number = static_cast<uint8_t>(64 + i);
            u.x = static_cast<int16_t>(i * 100);
            u.y = 0;
        }
        official_slots[GOAL_UMPIRE_1].x = -25000;
        official_slots[GOAL_UMPIRE_2].x = 25000;
        place_ball(0, 0);
    }
    void TearDown() override { clear_match_hooks(); }
    static PlayerSlot& ump(int slot) { return official_slots[slot]; }
    static void ball_at(int16_t x, int16_t y, int16_t z = 0)
    {
        ball_state.x = x * 65536;
        ball_state.y = y * 65536;
        ball_state.z = z * 65536;
    }
    // The end of a signal animation, as its frame event does it.
    static void signal_ends(PlayerSlot& u)
    {
        u.man_flags &= static_cast<uint16_t>(~MAN_BUSY);
        ++u.job_step;
    }
};

TEST_F(Officials, OpenPlayPlacement)
{
    match_globals.match_state = PLAY_ON;
    ball_at(-6000, 3000);
    ump(GOAL_UMPIRE_1).ball_distance = 19000; // too far to bother
    ump(GOAL_UMPIRE_2).ball_distance = 15360;
    update_officials();
    EXPECT_EQ(ump(FIELD_UMPIRE).action, UMP_RUN);
    EXPECT_EQ(ump(FIELD_UMPIRE).target_x, -6000 + 2048);
    EXPECT_EQ(ump(FIELD_UMPIRE).target_y, 3000 - 2048);
    const int16_t w = boundary_half_width(-6000);
    EXPECT_EQ(ump(BOUNDARY_UMPIRE_1).target_x, -6000);
    EXPECT_EQ(ump(BOUNDARY_UMPIRE_1).target_y, w + 256);
    EXPECT_EQ(ump(BOUNDARY_UMPIRE_2).target_y, -(w + 256));
    EXPECT_EQ(ump(GOAL_UMPIRE_1).action, UMP_IDLE);
    EXPECT_EQ(ump(GOAL_UMPIRE_2).action, UMP_RUN);
    EXPECT_EQ(ump(GOAL_UMPIRE_2).target_x, 24818);
    EXPECT_EQ(ump(GOAL_UMPIRE_2).target_y, 2201);
}

TEST_F(Officials, GoalUmpireStopsUnderAHighBall)
{
    match_globals.match_state = PLAY_ON;
    ball_at(20000, 0, 3000);
    PlayerSlot& g = ump(GOAL_UMPIRE_2);
    g.ball_distance = 5000;
    g.action = UMP_RUN;
    update_officials();
    EXPECT_EQ(g.action, UMP_IDLE);
    EXPECT_EQ(g.target_x, g.x);
    EXPECT_TRUE(g.man_flags & MAN_BUSY); // the ball is on his field side: he backs off
}

TEST_F(Officials, BusyOrEmployedUmpiresAreNotPlaced)
{
    match_globals.match_state = KICK_PENDING;
    ball_at(4000, 0);
    ump(FIELD_UMPIRE).man_flags = MAN_BUSY;
    ump(BOUNDARY_UMPIRE_1).official_job = JOB_SPARE_34;
    ump(BOUNDARY_UMPIRE_1).target_x = 77;
    update_officials();
    EXPECT_EQ(ump(FIELD_UMPIRE).action, UMP_IDLE);
    EXPECT_EQ(ump(BOUNDARY_UMPIRE_1).target_x, 77);
    EXPECT_EQ(ump(BOUNDARY_UMPIRE_2).target_x, 4000);
}

TEST_F(Officials, SetKickPlacement)
{
    match_globals.match_state = SET_KICK_START;
    match_globals.end_side_word = 1;
    match_globals.mark_x = 9000;
    ump(FIELD_UMPIRE).y = 10;
    update_officials();
    EXPECT_EQ(ump(FIELD_UMPIRE).target_x, -20722);
    EXPECT_EQ(ump(FIELD_UMPIRE).target_y, 1280);
    EXPECT_EQ(ump(BOUNDARY_UMPIRE_2).target_x, 9000);
    EXPECT_EQ(ump(BOUNDARY_UMPIRE_2).target_y, -(boundary_half_width(9000) + 256));
    EXPECT_EQ(ump(GOAL_UMPIRE_1).action, UMP_STAND);
    EXPECT_EQ(ump(GOAL_UMPIRE_1).action_arg, 64);
    EXPECT_EQ(ump(GOAL_UMPIRE_2).action_arg, 192);
}

TEST_F(Officials, StandStillStates)
{
    struct Case {
        uint8_t state;
        uint16_t field, boundary, goal;
    };
    for (const Case c : {Case{19, 0, 0, 0}, Case{20, 9, 0, 0}, Case{0, 0, 0, 9}, Case{60, 0, 0, 9}, Case{30, 0, 0, 9}}) {
        for (PlayerSlot& u : official_slots)
            u.action = UMP_WALK_BACKWARDS;
        match_globals.match_state = c.state;
        update_officials();
        EXPECT_EQ(ump(FIELD_UMPIRE).action, c.field) << int(c.state);
        EXPECT_EQ(ump(BOUNDARY_UMPIRE_2).action, c.boundary) << int(c.state);
        EXPECT_EQ(ump(GOAL_UMPIRE_1).action, c.goal) << int(c.state);
    }
}

TEST_F(Officials, WhistleOnceAnEntry)
{
    match_globals.match_state = BREAK;
    update_officials();
    update_officials();
    EXPECT_EQ(effects, std::vector<int32_t>{12});
    match_globals.match_state = PLAY_ON;
    update_officials();
    match_globals.match_state = FULL_TIME;
    update_officials();
    EXPECT_EQ(effects, (std::vector<int32_t>{12, 12}));
}

TEST_F(Officials, PostingAJob)
{
    PlayerSlot& f = ump(FIELD_UMPIRE);
    set_official_job(&f, JOB_SIGNAL_FREE_KICK);
    EXPECT_EQ(f.official_job, JOB_SIGNAL_FREE_KICK);
    EXPECT_EQ(f.action, UMP_STAND); // already facing the mark by his handler
    f.job_step = 5;
    f.man_flags = MAN_BUSY | 0x0040 | MAN_IN_CONTEST;
    set_official_job(&f, JOB_SIGNAL_FREE_KICK);
    EXPECT_EQ(f.job_step, 5); // the same job changes nothing
    f.x = 500; // turned away from the mark: no signal yet
    f.facing = 0;
    set_official_job(&f, JOB_SIGNAL_TIME_ON_OFF);
    EXPECT_EQ(f.job_step, 0);
    EXPECT_EQ(f.man_flags, 0x0040 | MAN_IN_CONTEST);
    // Posting runs every umpire's job: a goal job starts at once.
    PlayerSlot& g = ump(GOAL_UMPIRE_2);
    g.official_job = JOB_SIGNAL_MISSED;
    g.arrived = 0;
    set_official_job(&ump(BOUNDARY_UMPIRE_1), JOB_SIGNAL_OUT_OF_BOUNDS);
    EXPECT_EQ(g.action, UMP_WALK);
    EXPECT_EQ(g.target_x, 24818);
}

TEST_F(Officials, GoalSignalWaitsForTheAllClear)
{
    PlayerSlot& g = ump(GOAL_UMPIRE_2);
    PlayerSlot& f = ump(FIELD_UMPIRE);
    f.official_job = JOB_ALL_CLEAR_GOAL;
    g.official_job = JOB_SIGNAL_GOAL;
    g.x = 25000;
    g.y = 700;
    run_official_jobs();
    EXPECT_EQ(g.action, UMP_WALK); // walking to the centre of his goal line
    EXPECT_EQ(g.target_x, GOAL_LINE_X);
    EXPECT_EQ(g.target_y, 0);
    g.arrived = 1;
    g.facing = 0;
    run_official_jobs();
    EXPECT_EQ(g.action, UMP_STAND);
    EXPECT_EQ(g.action_arg, 192); // the field is at negative x from him
    g.facing = 192;
    run_official_jobs();
    EXPECT_FALSE(g.man_flags & MAN_BUSY); // the field umpire still clears
    f.official_job = 0;
    run_official_jobs();
    EXPECT_TRUE(g.man_flags & MAN_BUSY);
    const uint32_t first = g.primary_animation;
    EXPECT_EQ(first, static_cast<uint32_t>(animation_row("GOALJUDGE_ABOUT_TO_SIGNAL")));
    signal_ends(g);
    run_official_jobs();
    EXPECT_EQ(g.primary_animation, static_cast<uint32_t>(animation_row("GOALJUDGE_SIGNALS_GOAL_SCORED")));
    signal_ends(g);
    run_official_jobs();
    // Back to his post, walking backwards with his eyes on the field.
    EXPECT_EQ(g.official_job, JOB_BACK_TO_POST);
    EXPECT_EQ(g.action, UMP_WALK_BACKWARDS);
    EXPECT_EQ(g.target_x, 26098);
}

TEST_F(Officials, BackToThePost)
{
    PlayerSlot& g = ump(GOAL_UMPIRE_1);
    g.official_job = JOB_BACK_TO_POST;
    g.x = -24000;
    g.facing = 0;
    match_globals.restart_countdown = 50;
    run_official_jobs();
    EXPECT_EQ(g.action, UMP_STAND); // first the turn
    EXPECT_EQ(g.action_arg, 64);
    EXPECT_EQ(match_globals.restart_countdown, 50);
    g.facing = 64;
    run_official_jobs();
    EXPECT_EQ(g.target_x, -26098);
    EXPECT_EQ(g.action, UMP_WALK_BACKWARDS); // the post is behind him: he backs to it
    EXPECT_EQ(match_globals.restart_countdown, 0);
    g.arrived = 1;
    run_official_jobs();
    EXPECT_EQ(g.action, UMP_STAND);
    run_official_jobs();
    EXPECT_EQ(g.job_step, 3);
    // From beyond the post he walks to it forwards.
    g.job_step = 0;
    g.x = -27000;
    run_official_jobs();
    EXPECT_EQ(g.action, UMP_WALK);
}

TEST_F(Officials, WalkBackWithTheBall)
{
    match_globals.match_state = CENTRE_BOUNCE_SETUP;
    ball_at(1000, 2000);
    PlayerSlot& f = ump(FIELD_UMPIRE);
    f.x = 1000;
    f.y = 3000;
    update_officials(); // posts the walk back with the ball and runs it
    ASSERT_EQ(f.official_job, JOB_WALK_BACK_WITH_BALL);
    EXPECT_EQ(f.job_step, 1);
    const bool to_plus = f.job_facing == 128;
    EXPECT_EQ(f.target_y, to_plus ? 2384 : 1616);
    EXPECT_EQ(f.action, UMP_WALK_NEAR); // near: walk
    f.arrived = 1;
    update_officials();
    EXPECT_EQ(f.job_step, 2);
    EXPECT_EQ(f.action_arg, f.job_facing);
    // A half-turn animation ends a few units short and makes that his wanted
    // facing: he is set on the chosen one again, and waits for it.
    f.facing = static_cast<uint8_t>(f.job_facing - 7);
    f.wanted_facing = f.facing;
    f.action_arg = f.facing;
    update_officials();
    EXPECT_EQ(f.action, UMP_STAND);
    EXPECT_EQ(f.wanted_facing, f.job_facing);
    EXPECT_EQ(f.action_arg, f.job_facing);
    f.facing = f.job_facing;
    update_officials();
    EXPECT_EQ(f.action, UMP_FETCH); // fetches the ball
    // The pick-up leaves him holding it on the facing he took it at, idle:
    // he turns back to the chosen facing before he walks back.
    match_globals.umpire_with_ball = &f;
    f.action = UMP_IDLE;
    f.facing = static_cast<uint8_t>(f.job_facing - 20);
    f.wanted_facing = f.facing;
    update_officials();
    EXPECT_EQ(f.job_step, 2);
    EXPECT_EQ(f.action, UMP_STAND);
    EXPECT_EQ(f.wanted_facing, f.job_facing);
    f.facing = f.job_facing;
    update_officials();
    EXPECT_EQ(f.job_step, 3);
    f.y = static_cast<int16_t>(to_plus ? 0 : 0);
    update_officials();
    EXPECT_TRUE(f.primary_animation == 147 || f.primary_animation == 257 || f.primary_animation == 258);
    f.y = static_cast<int16_t>(to_plus ? 640 : -640);
    update_officials();
    EXPECT_EQ(f.job_step, 4);
    EXPECT_EQ(f.action, UMP_STAND);
}

TEST_F(Officials, SmallQueries)
{
    match_globals.mark_x = 0;
    match_globals.mark_y = 0;
    ump(BOUNDARY_UMPIRE_1).x = 0;
    ump(BOUNDARY_UMPIRE_1).y = 1000;
    ump(BOUNDARY_UMPIRE_2).x = 0;
    ump(BOUNDARY_UMPIRE_2).y = -1000;
    EXPECT_EQ(nearer_boundary_umpire(), 1); // a tie
    ump(BOUNDARY_UMPIRE_2).y = -999;
    EXPECT_EQ(nearer_boundary_umpire(), 2);

    PlayerSlot& g = ump(GOAL_UMPIRE_1);
    int16_t x, y;
    struct Case {
        int16_t y;
        OfficialJob job;
        int16_t spot_y;
    };
    for (const Case c : {Case{900, JOB_SIGNAL_BEHIND, 1638}, Case{819, JOB_SIGNAL_BEHIND, 1638},
                         Case{818, JOB_SIGNAL_BEHIND, 0}, Case{-3000, JOB_SIGNAL_TOUCHED, -1638},
                         Case{-3000, JOB_SIGNAL_GOAL, 0}}) {
        g.y = c.y;
        g.official_job = c.job;
        goal_umpire_spot(&g, &x, &y);
        EXPECT_EQ(x, -GOAL_LINE_X);
        EXPECT_EQ(y, c.spot_y) << c.y;
    }
    match_globals.throw_in_angle = 10;
    PlayerSlot& b = ump(BOUNDARY_UMPIRE_1);
    b.facing = 0;
    EXPECT_EQ(face_away_from_throw(&b), 0);
    EXPECT_EQ(b.wanted_facing, 138);
    b.facing = 138;
    EXPECT_EQ(face_away_from_throw(&b), 1);

    reset_officials();
    for (const PlayerSlot& u : official_slots) {
        EXPECT_EQ(u.official_job, 0);
        EXPECT_EQ(u.effort, 100);
    }
}

TEST_F(Officials, BoundaryThrowIn)
{
    PlayerSlot& b = ump(BOUNDARY_UMPIRE_1);
    b.x = 3000;
    b.y = 16000;
    place_ball(3000, 16000);
    match_globals.throw_in_angle = 128; // toward the field
    set_official_job(&b, JOB_THROW_BALL_IN);
    EXPECT_EQ(b.job_step, 1);
    run_official_jobs();
    EXPECT_EQ(ball_state.flight_flags & FLIGHT_THROWN, FLIGHT_THROWN);
    EXPECT_EQ(ball_state.landing_y, 16000 - 2240);
    run_official_jobs();
    EXPECT_TRUE(b.man_flags & MAN_BUSY);
    match_globals.match_state = PLAY_ON;
    run_official_jobs();
    EXPECT_EQ(b.official_job, 0);
}

// Signals' frame events count a job's step on as well as the job does: a
// boundary umpire counted past the pick-up went to the line without the ball.
TEST_F(Officials, TheBallGoesToTheLineInTheUmpiresHand)
{
    PlayerSlot& b = ump(BOUNDARY_UMPIRE_1);
    b.x = 3000;
    b.y = 17000;
    match_globals.mark_x = 3000;
    match_globals.mark_y = 14000;
    ball_at(3200, 16000);
    match_globals.umpire_with_ball = nullptr;
    for (uint8_t counted : {1, 2, 3}) {
        SCOPED_TRACE(int(counted));
        b.official_job = JOB_TAKE_BALL_TO_LINE;
        b.job_step = counted;
        b.arrived = 1;
        run_official_jobs();
        EXPECT_EQ(b.job_step, 0);
        EXPECT_EQ(b.action, UMP_FETCH) << "he goes for the ball";
    }
    give_ball_to(&b);
    run_official_jobs();
    run_official_jobs();
    EXPECT_EQ(b.job_step, 2);
    EXPECT_EQ(b.action, UMP_RUN);
    EXPECT_EQ(b.target_x, 3000);
    EXPECT_EQ(b.target_y, boundary_half_width(3000));
}

// The field umpire's all-clear after a behind counts the goal umpire's step
// on too, and its signal can end after the kick-out's set-up has sent him
// for the ball: counted past the fetch with the ball still lying behind the
// goal, he would carry nothing to the line and wait for it there with no end
// (seed 3,850,000,147 at 20-minute quarters under --vary).
TEST_F(Officials, TheGoalUmpireCountedPastTheFetchGoesBackForTheBall)
{
    PlayerSlot& g = ump(GOAL_UMPIRE_1);
    g.x = -24583;
    g.y = -1598;
    match_globals.match_state = KICK_OUT_SETUP;
    match_globals.awarded_side = 2; // the kick-out from the goal at negative x
    match_globals.mark_x = -18930;
    match_globals.mark_y = 0;
    place_ball(-25381, 3708);
    for (uint8_t counted : {2, 3}) {
        SCOPED_TRACE(int(counted));
        g.official_job = JOB_RETURN_BALL;
        g.job_step = counted;
        g.arrived = 1;
        run_official_jobs();
        EXPECT_EQ(g.job_step, 1);
        EXPECT_EQ(g.action, UMP_FETCH) << "he goes for the ball";
        EXPECT_EQ(match_globals.ball_returned, 0);
    }
    give_ball_to(&g);
    run_official_jobs();
    EXPECT_EQ(g.job_step, 2);
    EXPECT_EQ(g.action, UMP_CARRY);
    EXPECT_EQ(g.target_x, -GOAL_LINE_X);
    g.x = g.target_x;
    g.y = g.target_y;
    g.arrived = 1;
    run_official_jobs();
    EXPECT_EQ(g.job_step, 3) << "there with the ball";
    run_official_jobs();
    EXPECT_EQ(match_globals.umpire_with_ball, nullptr) << "he lets it go";
    EXPECT_EQ(match_globals.ball_returned, 1);
    EXPECT_EQ(g.job_step, 4);
    g.official_job = JOB_NONE;
}

// The umpires stand while men square up: one carrying the ball to its spot
// is not counted there where the squaring-up stands him (the throw-in, which
// waits on the boundary umpire of the ball's half, would wait for ever on
// the other one). Stood short of his spot, he carries the ball on to it.
TEST_F(Officials, AnUmpireStoodStillWithTheBallCarriesItOnToItsSpot)
{
    struct Case {
        int slot;
        OfficialJob job;
    } cases[] = {{BOUNDARY_UMPIRE_1, JOB_TAKE_BALL_TO_LINE}, {FIELD_UMPIRE, JOB_CARRY_TO_BALL_UP}};
    match_globals.mark_x = 3000;
    match_globals.mark_y = 14000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        PlayerSlot& u = ump(c.slot);
        u.x = 3000;
        u.y = -1600; // across the middle from the mark
        u.arrive_radius = 42;
        u.official_job = c.job;
        give_ball_to(&u);
        u.job_step = 1;
        run_official_jobs();
        ASSERT_EQ(u.job_step, 2);
        ASSERT_EQ(u.action, UMP_RUN);
        const int16_t spot_x = u.target_x, spot_y = u.target_y;
        EXPECT_GT(spot_y, 10000) << "the spot is at the mark";
        // Stood where he is, as a stand leaves him: arrived, but not there.
        u.action = UMP_IDLE;
        u.target_x = u.x;
        u.target_y = u.y;
        u.arrived = 1;
        run_official_jobs();
        EXPECT_EQ(u.job_step, 2) << "not at his spot yet";
        EXPECT_EQ(u.action, UMP_RUN);
        EXPECT_EQ(u.target_x, spot_x);
        EXPECT_EQ(u.target_y, spot_y);
        EXPECT_EQ(u.arrived, 0u);
        u.x = spot_x;
        u.y = spot_y;
        u.arrived = 1;
        run_official_jobs();
        EXPECT_EQ(u.job_step, 3) << "there with the ball";
        u.official_job = JOB_NONE;
        give_ball_to(nullptr);
    }
}

} // namespace

namespace {

TEST_F(Officials, SignalsHoldTheUmpire)
{
    PlayerSlot& f = ump(FIELD_UMPIRE);
    f.facing = 10;
    f.wanted_facing = 20;
    official_signal(&f, 170, 171, 0, 3);
    EXPECT_FALSE(f.man_flags & MAN_BUSY); // not facing yet
    official_signal(&f, 170, 171, 1, 3);
    EXPECT_TRUE(f.man_flags & MAN_BUSY);
    EXPECT_EQ(f.primary_animation, 170u);
    for (int i = 0; i < 2; ++i)
        official_signal_countdown(&f);
    EXPECT_TRUE(f.man_flags & MAN_BUSY);
    official_signal_countdown(&f);
    EXPECT_FALSE(f.man_flags & MAN_BUSY);
    match_globals.offending_side = 2;
    official_signal(&f, 170, 171, 1, 99);
    EXPECT_EQ(f.primary_animation, 171u);
    EXPECT_EQ(f.signal_countdown, 0);
    // A busy umpire walks only when forced, and then once a state.
    match_globals.match_state = MARK;
    EXPECT_EQ(official_walk_to(&f, 0, UMP_RUN, 0, 5000, 0, 64), 0);
    EXPECT_EQ(f.target_x, f.x);
    EXPECT_EQ(official_walk_to(&f, 0x800, UMP_RUN, 0, 5000, 0, 64), 0);
    EXPECT_EQ(f.target_x, 5000);
    f.man_flags |= MAN_BUSY;
    f.target_x = 0;
    official_walk_to(&f, 0x800, UMP_RUN, 0, 5000, 0, 64);
    EXPECT_EQ(f.target_x, 0);
    f.man_flags = 0;
    EXPECT_EQ(official_walk_to(&f, 0, UMP_RUN, 0, static_cast<int16_t>(f.x + 43), static_cast<int16_t>(f.y - 43), 64),
              1);
    EXPECT_EQ(f.arrived, 1u); // already there
}

// The field umpire signals the all clear where he stands: the run he came in
// on does not carry him through the signal and off the ground.
TEST_F(Officials, TheAllClearIsSignalledStandingStill)
{
    PlayerSlot& f = ump(FIELD_UMPIRE);
    for (int job = JOB_ALL_CLEAR_GOAL; job <= JOB_ALL_CLEAR_POST; ++job) {
        SCOPED_TRACE(job);
        f.official_job = static_cast<uint8_t>(job);
        f.job_step = 0;
        f.man_flags = 0;
        f.moving = 0;
        f.facing = static_cast<uint8_t>(f.wanted_facing + 100);
        f.speed = 38; // stopped, but the run's speed is still on him
        f.velocity_x = 38;
        run_official_jobs(); // he turns to the goal umpire
        f.facing = f.wanted_facing;
        run_official_jobs();
        ASSERT_TRUE(f.man_flags & MAN_BUSY);
        EXPECT_EQ(f.speed, 0);
        EXPECT_EQ(f.velocity_x, 0);
    }
}

TEST_F(Officials, BoundaryFollowHasADeadBand)
{
    PlayerSlot& b = ump(BOUNDARY_UMPIRE_2);
    b.target_x = 1000;
    boundary_follow_dead_band(BOUNDARY_UMPIRE_2, 2536);
    EXPECT_EQ(b.target_x, 1000);
    boundary_follow_dead_band(BOUNDARY_UMPIRE_2, 2537);
    EXPECT_EQ(b.target_x, 2537);
    EXPECT_EQ(b.target_y, -(boundary_half_width(2537) + 256));
}

} // namespace

namespace {

// The ball-up men may stand ready before the field umpire has the ball;
// entering the ready state clears his job, and without a new one nobody
// would fetch the ball the bounce waits on.
TEST_F(Officials, TheFieldUmpireFetchesTheBallForABallUpHeIsReadyFor)
{
    match_globals.match_state = BALL_UP_READY;
    match_globals.mark_x = 3000;
    match_globals.mark_y = 1000;
    ball_at(5000, 2000);
    PlayerSlot& f = ump(FIELD_UMPIRE);
    f.official_job = 0;
    match_globals.umpire_with_ball = nullptr;
    update_officials();
    EXPECT_EQ(f.official_job, JOB_CARRY_TO_BALL_UP);
    EXPECT_EQ(f.action, UMP_FETCH) << "he goes for the ball";
    // Holding it, he is left to the rules.
    f.official_job = 0;
    f.action = UMP_IDLE;
    match_globals.umpire_with_ball = &f;
    update_officials();
    EXPECT_EQ(f.official_job, 0);
}

} // namespace

TEST_F(Officials, StoppagePlacementByState)
{
    struct Case {
        uint8_t state;
        int16_t mark_x, mark_y;
        int taker;         // -1: a player keeps the ball
        OfficialJob taker_job; // the job he is given
        uint16_t boundary1_action, boundary2_action;
    };
    const Case cases[] = {
        // Out of bounds: the umpire of the mark's half brings the ball; he
        // stands facing the mark, the other keeps to his line.
        {37, 4000, -9000, BOUNDARY_UMPIRE_2, JOB_TAKE_BALL_TO_LINE, 2, 0},
        {37, 4000, 9000, BOUNDARY_UMPIRE_1, JOB_TAKE_BALL_TO_LINE, 0, 2},
        // A mark or a free kick: the kicker keeps it, both boundary umpires
        // come level with the mark on their lines.
        {41, -6000, 3000, -1, JOB_NONE, 2, 2},
        {49, 6000, -3000, -1, JOB_NONE, 2, 2},
        // A ball-up: the field umpire carries the ball, the boundary umpires
        // stand where they are.
        {47, 1000, 2000, FIELD_UMPIRE, JOB_CARRY_TO_BALL_UP, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << int(c.state) << " mark " << c.mark_x << ", " << c.mark_y);
        reset_officials();
        match_globals.match_state = c.state;
        match_globals.mark_x = c.mark_x;
        match_globals.mark_y = c.mark_y;
        PlayerSlot* taker = place_officials_for_stoppage();
        if (c.taker < 0) {
            EXPECT_EQ(taker, nullptr);
        } else {
            ASSERT_EQ(taker, &ump(c.taker));
            EXPECT_EQ(taker->official_job, c.taker_job);
        }
        for (int slot : {BOUNDARY_UMPIRE_1, BOUNDARY_UMPIRE_2}) {
            const PlayerSlot& u = ump(slot);
            if (slot == c.taker)
                continue;
            const uint16_t want = slot == BOUNDARY_UMPIRE_1 ? c.boundary1_action : c.boundary2_action;
            if (want == 2) {
                EXPECT_EQ(u.action, UMP_RUN) << "umpire " << slot;
                EXPECT_EQ(u.target_x, c.mark_x);
                EXPECT_EQ(std::abs(u.target_y), boundary_half_width(c.mark_x) + 256) << "on his own line";
                EXPECT_EQ(u.target_y > 0, slot == BOUNDARY_UMPIRE_1);
            } else if (want == 3) {
                EXPECT_EQ(u.action, UMP_STAND) << "umpire " << slot;
                EXPECT_EQ(u.target_x, u.x) << "stands where he is";
            }
        }
    }
}

TEST_F(Officials, StoppageBoundaryVariantsLeaveBusyUmpiresAlone)
{
    match_globals.mark_x = 2000;
    match_globals.mark_y = -5000;
    ump(BOUNDARY_UMPIRE_1).man_flags |= MAN_BUSY;
    ump(BOUNDARY_UMPIRE_1).action = UMP_WALK_BACKWARDS;
    place_boundary_umpires_for_stoppage(STOPPAGE_BOUNDARY_ONE_STANDS);
    EXPECT_EQ(ump(BOUNDARY_UMPIRE_1).action, UMP_WALK_BACKWARDS) << "busy: left alone";
    EXPECT_EQ(ump(BOUNDARY_UMPIRE_2).action, UMP_STAND) << "the mark's half stands";
    ump(BOUNDARY_UMPIRE_1).man_flags = 0;
    place_boundary_umpires_for_stoppage(STOPPAGE_BOUNDARY_FOLLOW);
    EXPECT_EQ(ump(BOUNDARY_UMPIRE_1).action, UMP_RUN);
    EXPECT_EQ(ump(BOUNDARY_UMPIRE_1).target_y, boundary_half_width(2000) + 256);
}

TEST_F(Officials, ThrowInAngleGoesBackIntoTheGround)
{
    // 0 is +y, 64 +x, 128 -y, 192 -x.
    struct Case {
        int16_t x, y;
        uint8_t about; // within 8
    };
    const Case cases[] = {
        {100, -16000, 0},    // the negative-y line: toward +y
        {100, 16000, 128},   // the positive-y line: toward -y
        {20000, -9000, 230}, // near the positive end: +y and toward the centre
        {-20000, 9000, 102}, // near the negative end: -y and toward the centre
        {0, -16000, 0},      // x 0 counts as 1
    };
    for (const Case& c : cases) {
        const uint8_t a = throw_in_angle_at(c.x, c.y);
        EXPECT_LE(std::abs(static_cast<int8_t>(a - c.about)), 8) << c.x << ", " << c.y << " gave " << int(a);
    }
}
