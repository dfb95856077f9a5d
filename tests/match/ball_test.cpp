/*
 * Drives the match's ball through its global state: launches, steps, bounces, the fence, scoring,
 * contacts with men, and the prediction of its path. The fixture resets teams, hooks, random seeds
 * and ground before each test, and recorders in the hooks catch the sounds and commentary that a
 * step gives off. A test usually places the ball, overrides its motion, runs one step or contact
 * check, and compares exact fixed-point results. Positions and speeds carry 16 fraction bits, and
 * angles count 256 to the turn, with 64 along +x. Flag 1 on a step means prediction, which must
 * stay silent and leave the men alone. The last test replays one long scenario twice to compare a
 * kept prediction with a fresh one.
 */
#include "match/ball.h"
#include "match/match_flow.h"
#include "match/ball_contacts.h"
#include "match/game_maths.h"
#include "match/match_hooks.h"
#include "two_teams.h"

#include "platform/controllers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// One sound as the ball code asked for it, in the order of the calls.
struct Effect {
    int32_t id, frequency, volume;
};
// Lives outside the fixture because the recording lambda captures nothing and can reach only a
// global. SetUp empties it.
std::vector<Effect> effects;

// Starts each test from the same match: two teams, fixed random seeds, weather 0, and no man near
// the ball. The ball, men and officials are globals, so whatever a test leaves in them stays until
// it is reset.
class BallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        set_up_two_teams(22);
        list_active_men(22);
        // Must come before the recorder is installed, or it would remove it again.
        clear_match_hooks();
        effects.clear();
        match_hooks.sound.play_effect = [](MatchEffectId id, int32_t f, int32_t v) { effects.push_back({id, f, v}); };
        catch_stats = {};
        // Fixed seeds make each random draw repeat from run to run; the test that replays a
        // scenario depends on it.
        match_globals.random_state_a = 0x1234567;
        match_globals.random_state_b = 0x89abcde;
        set_ball_ground_values(0);
        // Everyone far from the ball.
        for (int i = 0; i < match_globals.active_men_count; ++i) {
            // A row of men 300 apart: man 0 stands at x -20000, man 10 at -17000. Tests that need
            // a contact move their man to the ball themselves.
            match_globals.active_men[i]->x = static_cast<int16_t>(-20000 + 300 * i);
            match_globals.active_men[i]->y = 12000;
        }
    }
    void TearDown() override
    {
        clear_match_hooks();
        forget_ball_path_bounds(); // noted by some tests: no later test may read them
    }

    static BallState& ball() { return ball_state; }

    // A free ball moving at (vx, vy, vz) whole units per tick from (x, y, z).
    static void set_moving(int32_t x, int32_t y, int32_t z, int32_t vx, int32_t vy, int32_t vz)
    {
        // Has to come first: placing the ball puts it at rest and resets its motion, so values set
        // earlier would be lost.
        place_ball(static_cast<int16_t>(x), static_cast<int16_t>(y));
        BallState& b = ball_state;
        // Whole units per tick become 16.16 fixed point: 3 is stored as 196608.
        b.z = z * 65536;
        b.vx = vx * 65536;
        b.vy = vy * 65536;
        b.vz = vz * 65536;
        // Replaces all flight flags, so marks such as a kick, a handpass or a score from an
        // earlier case are gone and must be added afterwards if wanted.
        b.flight_flags = FLIGHT_MOVING;
        // Kept in line with the velocity, since the bounce rules turn the ball from its heading.
        b.heading = vector_angle(b.vx, b.vy);
    }

    // A reference into the global team records, so changes take effect in the match. Teams count
    // from 0 here: team 1 is the second side.
    static PlayerSlot& man(int team, int slot) { return team_records[team].slots[slot]; }
};

// Steps until the ball first touches the ground; returns the ticks taken.
int steps_to_first_bounce(BallState& b)
{
    // Takes real steps, with sounds, for at most 1999 ticks and gives -1 if no bounce came. The
    // count must be 0 on entry, or the first step already looks like a bounce.
    for (int t = 1; t < 2000; ++t) {
        ball_step(&b, 0);
        if (b.bounce_count > 0)
            return t;
    }
    return -1;
}

TEST_F(BallTest, LaunchesComeDownAtTheirTargetAtEveryElevation)
{
    struct Case {
        int32_t elevation, dx, dy;
    };
    // Elevations use the same 256 to the turn: 32 is 45 degrees and 53 about 75. The targets cover
    // both signs of each axis and ranges from 2560 to about 15300.
    const Case cases[] = {{18, 6000, 0}, {30, 0, -9000}, {45, 4000, 4000}, {53, -2560, 0}, {32, 15000, -3000}};
    for (uint8_t weather = 0; weather < 4; ++weather)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "weather " << int(weather) << " elevation " << c.elevation);
            set_ball_ground_values(weather);
            place_ball(0, 0);
            PlayerSlot& kicker = man(1, 3);
            const int32_t distance = vector_length(c.dx, c.dy);
            launch_ball_to_point(&kicker, c.elevation, c.dx, c.dy, static_cast<uint8_t>(vector_angle(c.dx, c.dy)),
                                 distance, 256, FLIGHT_KICKED);
            // The test sets the ball moving itself, as a launch can wait for a release from the
            // hands; the flag check below therefore masks this bit out.
            ball().flight_flags |= FLIGHT_MOVING;
            EXPECT_EQ(ball().landing_x, c.dx);
            EXPECT_EQ(ball().landing_y, c.dy);
            EXPECT_EQ(ball().flight_flags & ~FLIGHT_MOVING, FLIGHT_KICKED);
            EXPECT_EQ(match_globals.last_kicker, &kicker);
            EXPECT_EQ(kicker.ball_coming, 1u);
            ASSERT_GT(steps_to_first_bounce(ball()), 0);
            // Down within 3 % of the aimed range: the integer range formula.
            const int32_t miss = vector_length(ball().prev_x - c.dx, ball().prev_y - c.dy);
            // The 64 units on top keep short launches from failing on rounding: a range of 6000
            // allows a miss below 244.
            EXPECT_LT(miss, distance * 3 / 100 + 64);
        }
}

TEST_F(BallTest, FlatOrVerticalOrZeroLaunchLeavesTheBallButMarksTheLauncher)
{
    // Pairs of elevation and distance. Multiples of 64 are flat or vertical, where the sine or
    // cosine is zero, and the 30 degree-unit row fails through its zero distance instead.
    const int32_t elevations[][2] = {{0, 2560}, {64, 2560}, {30, 0}, {128, 2560}, {192, 2560}};
    for (const auto& e : elevations) {
        place_ball(100, 200);
        const BallState before = ball();
        PlayerSlot& m = man(0, 5);
        // Cleared each time, so the mark checked below comes from this launch.
        m.ball_coming = 0;
        launch_ball_to_point(&m, e[0], 1000, 0, 64, e[1], 0, FLIGHT_KICKED);
        EXPECT_EQ(0, std::memcmp(&before, &ball(), sizeof before)) << e[0];
        EXPECT_EQ(m.ball_coming, 1u);
    }
    // An official is never marked.
    official_slots[1].number = 65;
    official_slots[1].ball_coming = 0;
    launch_ball_to_point(&official_slots[1], 53, 2560, 0, 64, 2560, 512, FLIGHT_THROWN);
    EXPECT_EQ(official_slots[1].ball_coming, 0u);
    EXPECT_EQ(match_globals.last_kicker, nullptr);
}

TEST_F(BallTest, HandpassKeepsTheLaunchSpotAndThrowAimsShort)
{
    place_ball(500, 600);
    // Marker values: a handpass must leave them, while the throw further down replaces them with
    // the ball's own spot, 500.
    ball().launch_x = 11;
    ball().launch_y = 22;
    const uint32_t a = match_globals.random_state_a;
    launch_ball_to_point(&man(0, 1), 30, 800, 0, 64, 800, 0, FLIGHT_HANDPASSED);
    EXPECT_EQ(ball().launch_x, 11);
    // A handpass draws nothing from the first generator; the throw below does.
    EXPECT_EQ(match_globals.random_state_a, a);
    PlayerSlot& u = official_slots[2];
    u.number = 66;
    u.x = 1000;
    u.y = -16000;
    launch_ball_to_point(&u, 53, 0, 2560, 0, 2560, 512, FLIGHT_THROWN);
    EXPECT_EQ(ball().landing_x, 1000);
    // Aimed 2560 ahead but noted 320 short of it, and measured from the umpire's place, not from
    // the ball at (500, 600).
    EXPECT_EQ(ball().landing_y, -16000 + 2240);
    EXPECT_EQ(ball().launch_x, 500);
    EXPECT_NE(match_globals.random_state_a, a);
}

// Inputs first, then what the rule must leave. Speed s is in whole units per tick along +x, p and
// dir are the tumble's period and direction, and d is the rule's second argument, a turn of the
// heading. vz_out is raw fixed point.
struct RuleCase {
    const char* name;
    void (*rule)(BallState*, int32_t);
    int32_t s, p, dir, phase, prev_phase, d;
    // expected
    int32_t s_out, heading_out, vz_out, p_out, dir_out;
};

TEST_F(BallTest, BounceRulesFollowTheirTable)
{
    // vz -20 units on weather 0 (e = 0.6f): round(20 x 65536 x 0.6f) = 786432.
    const RuleCase cases[] = {
        {"A dropped", bounce_rule_a, 0, 0, -1, 0, 0, 0, 4, 64, 786432, 0, -1},
        {"A+ halves d", bounce_rule_a, 40, 8, 1, 0, 0, 10, 35, 69, 786432 - 40 * 2048, 2, -1},
        {"A-", bounce_rule_a, 40, 8, -1, 0, 0, 0, 40 - 2 + 3, 64, 786432 - 40 * 2048, 4, -1},
        {"B+", bounce_rule_b, 40, 8, 1, 2, 0, 0, 11, 64, 786432 + 49152, 4, 1},
        {"B-", bounce_rule_b, 40, 8, -1, 2, 0, 0, 37, 64, 786432 + 49152, 6, -1},
        {"B+ backwards", bounce_rule_b, 0, 0, 1, 2, 0, 0, 10, 192, 786432 + 49152, 0, 1},
        {"C+", bounce_rule_c, 40, 4, 1, 4, 0, 0, 28, 64, 786432 + 35 * 2048, 4, -1},
        {"C-", bounce_rule_c, 40, 4, -1, 4, 0, 0, 28, 64, 786432 + 35 * 2048, 2, -1},
        {"D+ after a half turn", bounce_rule_d, 40, 4, 1, 6, 10, 0, 14, 64, 979200, 4, -1},
        {"D+", bounce_rule_d, 40, 4, 1, 6, 6, 0, 34, 64, 783360, 4, -1},
        {"D-", bounce_rule_d, 40, 4, -1, 6, 6, 0, 34, 64, 737280, 2, -1},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a zeroed ball of its own, so no case depends on the global one or on the
        // case before it.
        BallState b{};
        b.vx = c.s * 65536;
        b.vz = -20 * 65536;
        b.heading = 64;
        b.tumble_period = static_cast<int8_t>(c.p);
        b.tumble_dir = static_cast<int8_t>(c.dir);
        b.tumble_phase = static_cast<int8_t>(c.phase);
        b.prev_bounce_phase = static_cast<int8_t>(c.prev_phase);
        // Not zero beforehand, so the 0 expected below shows that the rule restarted the
        // countdown.
        b.tumble_countdown = 9;
        c.rule(&b, c.d);
        EXPECT_EQ(b.heading, c.heading_out);
        // The velocity is rebuilt from the expected heading and speed with the same integer sine
        // and cosine. In the "A+ halves d" row a d of 10 turns 64 into 69 and slows 40 to 35; "B+
        // backwards" gains a speed of 10 along heading 192, that is -x.
        EXPECT_EQ(b.vx, fixed_sin(static_cast<uint8_t>(c.heading_out), c.s_out) * 65536);
        EXPECT_EQ(b.vy, fixed_cos(static_cast<uint8_t>(c.heading_out), c.s_out) * 65536);
        EXPECT_EQ(b.vz, c.vz_out);
        EXPECT_EQ(b.tumble_period, c.p_out);
        EXPECT_EQ(b.tumble_dir, c.dir_out);
        EXPECT_EQ(b.tumble_countdown, 0);
    }
}

TEST_F(BallTest, ABounceNeverSendsTheBallDownward)
{
    BallState b{};
    b.vx = 60 * 65536;
    b.vz = -1 * 65536;
    b.heading = 64;
    b.tumble_dir = -1;
    bounce_rule_a(&b, 0); // 0.6 x 1 unit less 60 x 2048 is negative
    // 0.6 x 65536 is about 39322, less 122880 for the speed, which leaves about -83558; the rule
    // must stop at 0.
    EXPECT_EQ(b.vz, 0);
}

TEST_F(BallTest, FrictionTakesTheLow16BitsAndCanSpeedTheBallUp)
{
    // A dead first bounce keeps the horizontal motion, so friction shows.
    set_moving(0, 0, 0, 3, 0, -5);
    // With this flag the first bounce runs no tumble rule, which would otherwise set a new
    // velocity and hide the friction.
    ball().flight_flags |= FLIGHT_DEAD_BOUNCE;
    ball().z = 1000; // just above; the step takes it below
    ball_step(&ball(), 1);
    EXPECT_EQ(ball().bounce_count, 1);
    // The horizontal speed grows from 196608 to 209716, a gain of 13108, although the ball has
    // just touched the ground. This is pinned as it stands: changing the friction arithmetic
    // changes each bounce and the prediction with it.
    EXPECT_EQ(ball().vx, 3 * 65536 + 13108);
    EXPECT_EQ(ball().vz, 5 * 65536 / 2); // halved, no rule
}

TEST_F(BallTest, BounceSoundIsCappedAndDrawsFromTheFirstGenerator)
{
    set_moving(0, 0, 0, 0, 0, -103);
    // A raw value of 1000 is a small fraction of one unit, so the next step crosses the ground.
    ball().z = 1000;
    const uint32_t b_before = match_globals.random_state_b;
    const uint32_t a_before = match_globals.random_state_a;
    ball_step(&ball(), 0);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].id, 26);
    // The volume is 55 plus the falling speed, so 103 would give 158 and meets the cap of 127.
    EXPECT_EQ(effects[0].volume, 127);
    EXPECT_GE(effects[0].frequency, 21922);
    EXPECT_LE(effects[0].frequency, 21922 + 255);
    // One draw of the second generator: the deflection.
    EXPECT_EQ(match_globals.random_state_b, random_step(b_before));
    EXPECT_NE(match_globals.random_state_a, a_before);
    // A soft bounce sounds softer.
    effects.clear();
    set_moving(0, 0, 0, 0, 0, -10);
    ball().z = 1000;
    ball_step(&ball(), 0);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].volume, 55 + 10);
}

TEST_F(BallTest, PredictingStepMakesNoSoundAndTouchesNoMan)
{
    set_moving(0, 0, 0, 4, 0, -10);
    ball().z = 1000;
    // Both set by hand, so a predicting step that touched the men would be seen to clear them.
    man(0, 0).ball_coming = 1;
    man(0, 0).contact_claim = 1;
    // The ball does reach the ground in this step, so a real one would have sounded.
    ball_step(&ball(), 1);
    EXPECT_TRUE(effects.empty());
    EXPECT_EQ(man(0, 0).ball_coming, 1u);
    EXPECT_EQ(man(0, 0).contact_claim, 1u);
    ball_step(&ball(), 0);
}

TEST_F(BallTest, RestNeedsTwoEarlierBounces)
{
    struct Case {
        uint8_t bounce_count;
        bool rests;
    };
    // Counts on either side of the limit: with 0 or 1 earlier bounces the ball bounces again and
    // the count goes up, with 2 or 5 it comes to rest.
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{5, true}}) {
        SCOPED_TRACE(int(c.bounce_count));
        set_moving(100, 100, 0, 0, 0, -1);
        ball().z = 100;
        ball().bounce_count = c.bounce_count;
        ball().tumble_phase = 2; // rule B: no tumble push when the tumble is backward
        ball().tumble_dir = 1;
        ball().tumble_period = 60;
        ball_step(&ball(), 0);
        if (c.rests) {
            EXPECT_EQ(ball().tumble_phase, 12);
            // Both bits are checked together: the resting flag must replace the moving one, not
            // join it.
            EXPECT_EQ(ball().flight_flags & (FLIGHT_MOVING | FLIGHT_AT_REST), FLIGHT_AT_REST);
            // The OR is zero just when all four values are zero.
            EXPECT_EQ(ball().vx | ball().vy | ball().vz | ball().z, 0);
            // Coming to rest is not counted as a bounce.
            EXPECT_EQ(ball().bounce_count, c.bounce_count);
        } else {
            EXPECT_TRUE(ball().flight_flags & FLIGHT_MOVING);
            EXPECT_EQ(ball().bounce_count, c.bounce_count + 1);
        }
    }
}

TEST_F(BallTest, RestingBallIsNotStepped)
{
    place_ball(10, 20);
    const BallState before = ball();
    // Asks for a prediction, yet the ball itself must not change by a byte.
    update_ball(&ball(), 1);
    EXPECT_EQ(0, std::memcmp(&before, &ball(), sizeof before));
    // Its prediction is the rest position throughout.
    EXPECT_EQ(predicted_ball_path.position[499][0], 10 * 65536);
    // The path stores x, height, y in that order, so index 2 is the ball's y.
    EXPECT_EQ(predicted_ball_path.position[499][2], 20 * 65536);
}

TEST_F(BallTest, FenceSendsTheBallBackOnlyBeyondItsEllipse)
{
    // Outside the oval, inside the fence: rolls on.
    set_moving(24800, 0, 0, 10, 0, 0);
    // Moving and at rest together make a rolling ball: it goes along the ground at its speed.
    ball().flight_flags = FLIGHT_MOVING | FLIGHT_AT_REST;
    ball_step(&ball(), 1);
    EXPECT_EQ(whole(ball().x), 24810);
    EXPECT_EQ(ball().vx, 10 * 65536);
    // Beyond the fence: stepped back and sent toward the centre.
    set_moving(26620, 0, 0, 10, 0, 0);
    ball().flight_flags = FLIGHT_MOVING | FLIGHT_AT_REST;
    ball().flags = BALL_FREE;
    ball_step(&ball(), 1);
    // The step to 26630 passes the fence's half length of 26624, so the ball is put back where it
    // stood before the step.
    EXPECT_EQ(whole(ball().x), 26620);
    // The push is the distance from the centre divided by 2000, about 13.3 units per tick here.
    // The multiplication stays within 32 bits because 26620 x 65536 is below 2^31.
    EXPECT_EQ(ball().vx, -(26620 * 65536) / 2000);
    EXPECT_EQ(ball().vy, 0);
    EXPECT_EQ(ball().vz, 0);
    EXPECT_EQ(ball().heading, 192);
    // The resting flag is gone, so the ball flies or bounces again instead of rolling.
    EXPECT_EQ(ball().flight_flags & (FLIGHT_MOVING | FLIGHT_AT_REST), FLIGHT_MOVING);

    // Let go beyond the fence (a boundary umpire's throw-in from where he
    // stands): the push toward the centre brings it back over the fence
    // within two seconds, not held where it is while it sinks.
    set_moving(16834, -14941, 500, 0, 0, 0);
    ball().flags = BALL_FREE;
    int ticks = 0;
    for (; ticks < 124; ++ticks) {
        ball_step(&ball(), 1);
        // The fence as an ellipse with half axes 26624 and 17920. The start point gives about
        // 1.10, outside; the loop ends once the sum is 1 or less.
        const double ex = whole(ball().x) / 26624.0, ey = whole(ball().y) / 17920.0;
        if (ex * ex + ey * ey <= 1.0)
            break;
    }
    // Leaving the loop early keeps ticks below 124; running it out means the ball did not come
    // back.
    EXPECT_LT(ticks, 124) << "still beyond the fence at (" << whole(ball().x) << ", " << whole(ball().y) << ")";
    EXPECT_GT(whole(ball().z), 0) << "back over the fence before it comes down";
}

TEST_F(BallTest, PredictionIsThePathTheBallTakes)
{
    for (uint8_t weather = 0; weather < 4; ++weather) {
        SCOPED_TRACE(int(weather));
        set_ball_ground_values(weather);
        place_ball(-3000, 2000);
        launch_ball_to_point(&man(0, 2), 40, 9000, -2000, static_cast<uint8_t>(vector_angle(9000, -2000)), 9219,
                             256, FLIGHT_KICKED);
        ball().flight_flags |= FLIGHT_MOVING;
        ball().tumble_period = 3;
        update_ball(&ball(), 1);
        // Copied, so that the comparison keeps the prediction made at this tick whatever the later
        // updates do.
        const PredictedBallPath predicted = predicted_ball_path;
        bool rested = false;
        // Entry k is the ball after k more updates, counted from the one that predicted, so the
        // comparison starts at 1.
        for (int k = 1; k < PREDICTED_STEPS; ++k) {
            update_ball(&ball(), 0);
            ASSERT_EQ(ball().x, predicted.position[k][0]) << k;
            ASSERT_EQ(ball().z, predicted.position[k][1]) << k;
            ASSERT_EQ(ball().y, predicted.position[k][2]) << k;
            ASSERT_EQ(ball().spin_angle[0], predicted.spin[k][0]) << k;
            // Remembers a rest at any tick; from then on the predicted positions must repeat the
            // resting place.
            rested = rested || (ball().flight_flags & FLIGHT_AT_REST);
        }
        // The dry ground keeps it rolling past the window; the rest repeat.
        EXPECT_EQ(rested, weather != 0);
        // More than two sounds show that the flight really bounced, so the match above covers more
        // than the first arc.
        EXPECT_GT(effects.size(), 2u);
        effects.clear();
    }
}

TEST_F(BallTest, PredictionLeavesTheSecondGeneratorAlone)
{
    // At 3000 units up and with no vertical speed the ball cannot reach the ground in this tick. A
    // change of the second generator could come just from the prediction, which has to put back
    // what it draws.
    set_moving(0, 0, 3000, 5, 3, 0);
    const uint32_t b = match_globals.random_state_b;
    update_ball(&ball(), 1);
    EXPECT_EQ(match_globals.random_state_b, b); // no real bounce this tick
}

TEST_F(BallTest, LandingPointByFlightTimeMeetsTheCatchingHeight)
{
    set_moving(0, 0, 0, 12, -5, 40);
    set_ball_landing_point(&ball());
    const int16_t lx = ball().landing_x, ly = ball().landing_y;
    // Steps a copy, so the global ball keeps the landing point being tested.
    BallState b = ball();
    int32_t prev_z = b.z;
    for (int t = 0; t < 400; ++t) {
        ball_step_plain(&b);
        // The tick in which the falling ball passes 764 units. The way up does not count, as vz
        // must be negative.
        if (b.vz < 0 && prev_z >= 764 * 65536 && b.z < 764 * 65536)
            break;
        prev_z = b.z;
    }
    // The tolerances are a little over one tick of travel, 12 along x and 5 along y, since the
    // crossing falls somewhere inside a tick.
    EXPECT_NEAR(whole(b.x), lx, 14);
    EXPECT_NEAR(whole(b.y), ly, 6);
    // A ball that never reaches the height comes back to where it is.
    set_moving(0, 0, 0, 8, 0, 3);
    set_ball_landing_point(&ball());
    // Up and down again takes 2 x vz / gravity ticks, cut to whole ticks, at 8 units each.
    EXPECT_EQ(ball().landing_x, 8 * (2 * 3 * 65536 / BALL_GRAVITY));
}

TEST_F(BallTest, PlaceBallFreesTheMenAndRestsTheBall)
{
    PlayerSlot& m = man(1, 4);
    m.action = ACT_RECEIVE_HANDBALL;
    // A mix of bits to be cleared and bits to be kept: placing the ball must take away its own
    // flags and not zero the whole word. The contest flag here and 0x0100 below have to survive.
    m.man_flags = (MAN_OUT_OF_PLAY | MAN_HANDBALLING) | MAN_IN_CONTEST;
    m.man_flags2 = (MAN2_NO_CONTEST | MAN2_HELD_TACKLED | MAN2_TACKLED) | 0x0100;
    m.ball_coming = 1;
    match_globals.umpire_with_ball = &official_slots[0];
    place_ball(-400, 300);
    EXPECT_EQ(m.action, ACT_STAND);
    EXPECT_EQ(m.man_flags, MAN_IN_CONTEST);
    EXPECT_EQ(m.man_flags2, 0x0100);
    EXPECT_EQ(m.ball_coming, 0u);
    // No umpire may still count as holding a ball that now lies on the ground.
    EXPECT_EQ(match_globals.umpire_with_ball, nullptr);
    EXPECT_EQ(ball().flags, BALL_FREE);
    EXPECT_EQ(ball().flight_flags, FLIGHT_AT_REST);
    EXPECT_EQ(ball().tumble_dir, -1);
    EXPECT_EQ(ball().gravity, BALL_GRAVITY);
    EXPECT_EQ(ball().spin_rate[0], 1024);
    EXPECT_EQ(ball().spin_rate[2], 512);
}

TEST_F(BallTest, UmpireThrowDownBouncesDeadThenLive)
{
    official_slots[0].number = 64;
    place_ball(0, 0);
    // Starts the throw-down, marking the umpire busy and the ball for a dead first bounce; it does
    // not fly until it is released below.
    umpire_launch_ball(0, 0);
    EXPECT_EQ(ball().flight_flags & FLIGHT_DEAD_BOUNCE, FLIGHT_DEAD_BOUNCE);
    EXPECT_EQ(official_slots[0].man_flags & MAN_BUSY, MAN_BUSY);
    // Released from the hand at height, as the frame event does.
    ball().z = 600 * 65536;
    ball().flight_flags |= FLIGHT_MOVING;
    ASSERT_GT(steps_to_first_bounce(ball()), 0);
    // The first bounce halves the fall and keeps the heading.
    EXPECT_GT(ball().vz, 0);
    EXPECT_EQ(ball().heading, 64);
    // The horizontal speed passes through the dead bounce and gains 4096, giving 106496, about 1.6
    // units per tick.
    EXPECT_EQ(ball().vx, 102400 + 4096); // friction's low bits add
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].volume, 127);
}

// A ball position and speed along x, with the one score mark expected, or 0 for none. Speed along
// y and z is zero in each case.
struct CrossingCase {
    const char* name;
    int32_t x, y, z, vx;
    uint16_t ball_flags;
    uint16_t expect;
};

TEST_F(BallTest, ScoreMarksFromCrossings)
{
    // The sign of vx against x tells going out from coming back. A held ball has no speed and is
    // judged by its place. The post cases come in pairs that show the reach shrinking with height:
    // 100 beside the goal post hits at 400 but misses at 600.
    const CrossingCase cases[] = {
        {"goal", 24600, 0, 100, 20, BALL_FREE, FLIGHT_GOAL},
        {"goal high", 24600, -800, 9000, 20, BALL_FREE, FLIGHT_GOAL},
        {"goal at the other end", -24600, 300, 100, -20, BALL_FREE, FLIGHT_GOAL},
        {"behind", 24580, 1200, 100, 20, BALL_FREE, FLIGHT_BEHIND},
        {"behind at the line", -24565, -2454, 900, -20, BALL_FREE, FLIGHT_BEHIND},
        {"wide", 24500, 3000, 100, 20, BALL_FREE, 0},
        {"coming back in", 24600, 0, 100, -20, BALL_FREE, 0},
        {"still on the ground", 24000, 0, 100, 20, BALL_FREE, 0},
        {"carried over", 24600, 100, 0, 0, BALL_HELD, FLIGHT_GOAL},
        {"carried through the behinds", -24570, 1000, 0, 0, BALL_HELD, FLIGHT_BEHIND},
        {"goal post low", 24448, 817 + 100, 400, 20, BALL_FREE, FLIGHT_POST},
        {"goal post higher, narrower", 24448, 817 + 100, 600, 20, BALL_FREE, 0},
        {"over the goal post", 24448, 817, 3200, 20, BALL_FREE, 0},
        {"behind post low", 24207, 2455 + 80, 300, 20, BALL_FREE, FLIGHT_BEHIND_POST},
        {"behind post higher, narrower", 24207, 2455 + 80, 340, 20, BALL_FREE, 0},
        {"behind post", -24207, -2455, 1500, -20, BALL_FREE, FLIGHT_BEHIND_POST},
    };
    match_globals.match_state = PLAY_ON;
    for (const CrossingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Also wipes the mark of the case before; without that the ball would count as already
        // marked and the check would add nothing.
        set_moving(c.x, c.y, c.z, c.vx, 0, 0);
        ball().flags = c.ball_flags;
        check_score();
        EXPECT_EQ(ball().flight_flags & FLIGHT_SCORE_MARKS, c.expect);
    }
    // Out of open play nothing is marked.
    match_globals.match_state = GOAL;
    // The same ball as the first goal case, so the match state alone makes the difference.
    set_moving(24600, 0, 100, 20, 0, 0);
    check_score();
    EXPECT_EQ(ball().flight_flags & FLIGHT_SCORE_MARKS, 0);
}

TEST_F(BallTest, PostHitTurnsTheBallAndEndsTheTests)
{
    match_globals.match_state = PLAY_ON;
    set_moving(24448, 817, 400, 20, 2, 0);
    ball().tumble_dir = -1;
    ball().tumble_phase = 7;
    check_score();
    EXPECT_EQ(ball().flight_flags & FLIGHT_POST, FLIGHT_POST);
    // The whole horizontal velocity is reversed, not just its x part, and the ball is set 40 units
    // back from the post.
    EXPECT_EQ(ball().vx, -20 * 65536);
    EXPECT_EQ(ball().vy, -2 * 65536);
    EXPECT_EQ(whole(ball().x), 24448 - 40);
    // The tumble turns the other way and the phase at the hit is kept as that of the last bounce,
    // which the next bounce rule compares with.
    EXPECT_EQ(ball().tumble_dir, 1);
    EXPECT_EQ(ball().prev_bounce_phase, 7);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].id, 9);
    // Marked once: later crossings mark nothing more.
    ball().x = 24700 * 65536;
    // Now a clear goal by position and direction. The flight flags are left alone on purpose, so
    // the post mark is still there to block it.
    ball().vx = 20 * 65536;
    ball().y = 0;
    check_score();
    EXPECT_EQ(ball().flight_flags & FLIGHT_SCORE_MARKS, FLIGHT_POST);
}

TEST_F(BallTest, WideMarksFollowTheBall)
{
    set_moving(10000, 12000, 0, 0, 0, 0);
    // The marks are set beforehand, to show that a ball inside has them taken away.
    ball().flags = BALL_FREE | BALL_WIDE_MARKS;
    ball_wide_test();
    EXPECT_EQ(ball().flags, BALL_FREE); // inside
    set_moving(0, 16500, 0, 0, 0, 0);
    ball_wide_test();
    // Comparing with the full mask asks for all of the bits, not just one of them.
    EXPECT_EQ(ball().flags & BALL_WIDE_MARKS, BALL_WIDE_MARKS);
    set_moving(24700, 2000, 0, 0, 0, 0); // out over the behind line
    ball_wide_test();
    EXPECT_EQ(ball().flags & BALL_WIDE_MARKS, 0);
}

TEST_F(BallTest, CatchInAContestAlwaysHoldsWithinReach)
{
    match_globals.match_state = PLAY_ON;
    PlayerSlot& m = man(0, 0);
    take_club(team_records[0], 8); // the worst hands of the league
    m.x = 1000;
    m.y = 1000;
    m.man_flags2 = MAN2_IN_AIR | MAN2_HAND_CATCH;
    // Clears the other controllers' groups, so this man is the one contestant.
    std::memset(controllers, 0, sizeof controllers);
    controllers[0].men[0] = &m;
    m.contest_group = &controllers[0];
    match_globals.active_men[0] = &m;
    match_globals.difficulty = 100;
    team_records[1].human_count = 1;
    for (int i = 0; i < 20; ++i) {
        // The ball is 63 away in y, the last distance within reach, and 0, 20 or 40 away in x.
        set_moving(1000 + (i % 3) * 20, 1000 - 63, 40, 2, 0, -1);
        // Let go before each try, as a ball already held would pass the check without a new catch.
        match_globals.ball_holder = nullptr;
        m.ball_coming = 0;
        // Twenty tries with the random sequence running on: a catch that depended on luck, with
        // these hands, should fail at least once.
        resolve_ball_contacts();
        ASSERT_EQ(match_globals.ball_holder, &m) << i;
    }
    // One unit beyond reach on any axis: no catch.
    set_moving(1000, 1000 + 64, 40, 2, 0, -1);
    match_globals.ball_holder = nullptr;
    resolve_ball_contacts();
    EXPECT_EQ(match_globals.ball_holder, nullptr);
    // The controllers and slots are globals that outlive this test, so both ends of the link are
    // cut.
    m.contest_group = nullptr;
    controllers[0].men[0] = nullptr;
}

TEST_F(BallTest, SpilledCatchRunsOnOrBouncesBack)
{
    set_moving(0, 0, 500, 40, -20, -12);
    // The lower value sends the ball back. Each speed is quartered and reversed with a small
    // random shift: 40 becomes about -10, between -14 and -7.
    spill_ball(&man(0, 1), 0x2000);
    EXPECT_LE(whole(ball().vx), 3 - 10);
    EXPECT_GE(whole(ball().vx), 3 - 10 - 7);
    EXPECT_GE(whole(ball().vy), 3 + 5 - 7);
    EXPECT_LE(whole(ball().vz), -3 + 7 - 3);
    EXPECT_EQ(man(0, 1).ball_coming, 1u);
    set_moving(0, 0, 500, 40, -20, -12);
    // The higher value lets it run on in its own direction: 40 becomes about 10, between 7 and 14.
    spill_ball(&man(0, 1), 0x4000);
    EXPECT_GE(whole(ball().vx), 10 - 3);
    EXPECT_LE(whole(ball().vx), 10 + 4);
}

TEST_F(BallTest, HandpassIsGatheredOnlyByTheReceiverBeforeItBounces)
{
    match_globals.match_state = PLAY_ON;
    PlayerSlot& near = man(0, 0);
    PlayerSlot& receiver = man(0, 1);
    take_club(team_records[0], 0);
    // The near man is 20 from the ball and first in the list; the receiver is 30 away. Distance
    // and order both favour the wrong man, so the handpass rule alone can decide.
    near.x = 0;
    near.y = 0;
    receiver.x = 50;
    receiver.y = 0;
    match_globals.active_men[0] = &near;
    match_globals.active_men[1] = &receiver;
    match_globals.pass_receiver = &receiver;
    set_moving(20, 0, 10, 1, 0, 0);
    ball().flight_flags |= FLIGHT_HANDPASSED;
    resolve_ball_contacts();
    EXPECT_EQ(match_globals.ball_holder, &receiver);
    // Once it has bounced anyone near may take it. (Taking the ball sorted
    // the list by distance; put it back.)
    match_globals.active_men[0] = &near;
    match_globals.active_men[1] = &receiver;
    match_globals.ball_holder = nullptr;
    receiver.ball_coming = 0;
    set_moving(20, 0, 10, 1, 0, 0);
    // set_moving dropped the handpass flag, so it is set again. The one difference from the first
    // half is the bounce.
    ball().flight_flags |= FLIGHT_HANDPASSED;
    ball().bounce_count = 1;
    resolve_ball_contacts();
    EXPECT_EQ(match_globals.ball_holder, &near);
}

TEST_F(BallTest, ContactsWaitForTheStateAndTheBounceAllowance)
{
    struct Case {
        uint8_t state;
        int32_t returned, bounces, allowance, vz;
        int32_t allowed;
    };
    // State, ball returned, bounces, allowance, vertical speed, then the answer. For a ball in the
    // air both conditions count: the bounce case with no bounce yet is refused, and so is the one
    // that has bounced but is still rising at 5.
    const Case cases[] = {
        {1, 0, 0, 0, 0, 1},   {41, 0, 0, 0, 0, 1}, {65, 0, 0, 0, 0, 1}, {6, 0, 0, 0, 0, 0},  {36, 1, 0, 0, 0, 1},
        {BOUNCE_IN_AIR, 0, 0, 1, -5, 0}, {BOUNCE_IN_AIR, 0, 1, 1, 5, 0}, {BALL_UP_IN_AIR, 0, 1, 1, 0, 1}, {KICK_PENDING, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        match_globals.match_state = c.state;
        match_globals.ball_returned = c.returned;
        match_globals.bounce_allowance = c.allowance;
        ball().bounce_count = static_cast<uint8_t>(c.bounces);
        ball().vz = c.vz;
        EXPECT_EQ(ball_contact_allowed(), c.allowed) << int(c.state);
    }
    // An umpire with the ball rules out contact even in open play.
    match_globals.match_state = PLAY_ON;
    match_globals.umpire_with_ball = &official_slots[0];
    EXPECT_EQ(ball_contact_allowed(), 0);
}

TEST_F(BallTest, RandomDeflectionFollowsTheToucher)
{
    PlayerSlot& at = man(0, 3);
    at.x = 700;
    at.y = -300;
    PlayerSlot& toucher = man(1, 3);
    toucher.velocity_x = 10;
    toucher.velocity_y = -10;
    place_ball(700, -300);
    deflect_ball_random(&at, &toucher);
    // The least push is 512 plus 16 times the toucher's speed, so 512 + 160, divided by 62 to give
    // a speed per tick. Its sign follows him on each axis: he moves toward +x and -y.
    EXPECT_GE(ball().vx, ((512 + 160) << 16) / 62);
    EXPECT_LE(ball().vy, -((512 + 160) << 16) / 62);
    // The ball starts from a fixed height of 384 over the man, and the launch height is noted to
    // match.
    EXPECT_EQ(whole(ball().z), 384);
    EXPECT_EQ(ball().launch_x, 700);
    EXPECT_EQ(ball().launch_height, 384);
}

TEST_F(BallTest, LooseInTheAirBetweenTheHeights)
{
    // Both limits belong to the range: 512 and 6400 count as loose, one unit outside does not.
    const int32_t heights[][2] = {{511, 0}, {512, 1}, {6400, 1}, {6401, 0}};
    for (const auto& h : heights) {
        set_moving(0, 0, h[0], 0, 0, 0);
        EXPECT_EQ(ball_is_loose_in_air(), h[1]) << h[0];
    }
}

} // namespace

namespace {

// One commentary request. The hook's two arguments between the man and the priority are not kept.
struct Said {
    int32_t event, team_a, man_a, priority;
};
std::vector<Said> said;

// Adds a commentary recorder to the ball fixture. The base SetUp has to run first because it
// clears all the hooks; the inherited TearDown removes this one too.
class BallTalk : public BallTest {
protected:
    void SetUp() override
    {
        BallTest::SetUp();
        said.clear();
        match_hooks.commentary.commentate = [](CommentaryGroup e, int32_t ta, int32_t ma, int32_t, int32_t, int32_t p) {
            said.push_back({e, ta, ma, p});
        };
    }

    // In open play, a man of side 2 (who aims at +x) kicked from (10000, 0);
    // the men listed by nearness to the landing point.
    void kicked_from_10000()
    {
        match_globals.match_state = PLAY_ON;
        PlayerSlot& kicker = man(1, 7);
        kicker.x = 10000;
        kicker.y = 0;
        match_globals.last_kicker = &kicker;
        for (int i = 0; i < match_globals.active_men_count; ++i) {
            match_globals.landing_men[i] = match_globals.active_men[i];
            // Rising distances keep the list in order, and 5000 or more leaves no man close to the
            // landing point.
            match_globals.landing_distance[i] = 5000 + i;
        }
    }
    // His kick over (10000, 0), heading for the landing point, at the top of
    // its flight: it turns downward in the next step.
    static void at_the_top(uint8_t heading, int32_t landing_x, int32_t landing_y)
    {
        // Placing the ball resets flags, speed and height, so it comes before the values that make
        // up the flight.
        place_ball(10000, 0);
        ball().flight_flags = FLIGHT_MOVING | FLIGHT_KICKED;
        ball().heading = heading;
        ball().vz = 1000;
        ball().z = 200 * 65536;
        ball().landing_x = static_cast<int16_t>(landing_x);
        ball().landing_y = static_cast<int16_t>(landing_y);
    }
};

TEST_F(BallTalk, SpoilPunchesTheBallBack)
{
    match_globals.match_state = PLAY_ON;
    PlayerSlot& m = man(1, 2);
    m.x = 1000;
    m.y = 1000;
    m.man_flags2 = MAN2_CHARGE_DOWN;
    match_globals.active_men[0] = &m;
    set_moving(1200, 800, 700, 10, -4, -3);
    resolve_ball_contacts();
    EXPECT_EQ(ball().vx, -10 * 65536);
    EXPECT_EQ(ball().vy, 4 * 65536);
    // The raw value -1, not a whole unit: the fall is all but stopped, while the horizontal speed
    // is reversed in full.
    EXPECT_EQ(ball().vz, -1);
    // The spoil is used up, so the same attempt cannot punch the ball twice.
    EXPECT_EQ(m.man_flags2, 0);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].id, 11);
    EXPECT_EQ(effects[0].volume, 105);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].event, 32);
    EXPECT_EQ(said[0].man_a, 2);
    // Too high or too far: no spoil.
    m.man_flags2 = MAN2_CHARGE_DOWN;
    // Four units higher than the spoil above and the ball flies on untouched; the next try is low
    // enough but 257 away in x.
    set_moving(1200, 800, 704, 10, -4, -3);
    resolve_ball_contacts();
    EXPECT_EQ(ball().vx, 10 * 65536);
    set_moving(1257, 800, 300, 10, -4, -3);
    resolve_ball_contacts();
    EXPECT_EQ(ball().vx, 10 * 65536);
}

TEST_F(BallTalk, KickOffTargetIsNotedAtTheTopOfItsFlight)
{
    kicked_from_10000();
    struct Case {
        uint8_t heading;
        int32_t missed;
    };
    // Heading 64 points at the goal. A turn of 19 from it, about 27 degrees, still counts as on
    // target, and 20 is a miss.
    for (const Case c : {Case{64, 0}, Case{64 + 19, 0}, Case{64 + 20, 1}, Case{0, 1}}) {
        match_globals.missed_kick = 0;
        at_the_top(c.heading, 10000 + fixed_sin(c.heading, 13000), fixed_cos(c.heading, 13000));
        ball_step(&ball(), 0);
        EXPECT_EQ(match_globals.missed_kick, c.missed) << int(c.heading);
        // The step has turned the ball downward, so it is lifted to the top again; otherwise the
        // predicting step would have nothing to react to and would prove nothing.
        ball().vz = 1000;
        match_globals.missed_kick = 0;
        ball_step(&ball(), 1); // the prediction says nothing and marks nothing
        EXPECT_EQ(match_globals.missed_kick, 0);
    }
    // Coming down well short of the goal is a miss too.
    at_the_top(64, 10000 + 12000, 0);
    ball_step(&ball(), 0);
    EXPECT_EQ(match_globals.missed_kick, 1);
}

// At the top of a kick's flight the ball's talk gives way to the stored
// phrase: over the kick's own (COMMENT_KICK) it says nothing and marks no miss,
// and over a loose kick's it does not say the stored one.
TEST_F(BallTalk, TheTopOfAFlightGivesWayToTheStoredPhrase)
{
    // Static, so that the lambdas in the hooks can use them without a capture. Both are set afresh
    // for each case.
    static CommentaryGroup stored;
    static int flushes;
    match_hooks.commentary.pending_commentary_event = [] { return stored; };
    match_hooks.commentary.flush_pending_commentary = [] { ++flushes; };
    kicked_from_10000();
    struct Case {
        CommentaryGroup stored;
        int32_t missed;
        // With nothing stored the miss is marked and the store flushed. A stored kick phrase is
        // flushed but stops the mark, and a stored loose kick leaves the mark and stops the flush.
        int flushes;
    } cases[] = {{COMMENT_NONE, 1, 1}, {COMMENT_KICK, 0, 1}, {COMMENT_LOOSE_KICK, 1, 0}};
    for (const Case& c : cases) {
        stored = c.stored;
        flushes = 0;
        match_globals.missed_kick = 0;
        at_the_top(0, 10000, 13000); // off target
        ball_step(&ball(), 0);
        EXPECT_EQ(match_globals.missed_kick, c.missed) << "stored " << c.stored;
        EXPECT_EQ(flushes, c.flushes) << "stored " << c.stored;
    }
}

TEST_F(BallTalk, RunningBounceSetsItsReach)
{
    PlayerSlot& m = man(0, 3);
    m.speed = 30;
    m.speed_burst = 0;
    start_bounce_ball(&m);
    // Worked in integers from left to right: 634230 / 20 is cut to 31711. The distance comes from
    // the speed of 30 held before the bounce slows him to 20.
    EXPECT_EQ(m.next_bounce_distance, 30 * 261 * 81 / 20);
    EXPECT_EQ(m.speed, 20);
    m.speed = 30;
    // During a burst he keeps his speed through the bounce.
    m.speed_burst = 1;
    start_bounce_ball(&m);
    EXPECT_EQ(m.speed, 30);
}

} // namespace

namespace {
// One tick's prediction and its height bounds.
struct PathAndBounds {
    PredictedBallPath path;
    BallPathBounds bounds;
};

// The path is compared as raw bytes, the bounds member by member, so that padding between their
// members cannot make equal bounds differ.
bool operator==(const PathAndBounds& a, const PathAndBounds& b)
{
    return std::memcmp(&a.path, &b.path, sizeof a.path) == 0 && a.bounds.valid == b.bounds.valid &&
           a.bounds.lowest == b.bounds.lowest && a.bounds.highest == b.bounds.highest;
}
} // namespace

// The prediction kept from tick to tick must be the one worked out afresh
// after every kind of change the ball meets: held, kicked, bouncing, coming
// to rest, lying still, pushed in flight, its random sequence drawn from
// outside, the ground changed under it, dropped where it lay.
TEST_F(BallTest, KeptPredictionIsTheFreshOneAfterEveryChange)
{
    // Plays the scenario once and returns a copy of prediction and bounds for each tick. The two
    // plays must differ in nothing but the call that forgets the prediction.
    const auto play = [this](bool afresh) {
        // Run again inside the test: it restores the seeds, ground and men, so that the second
        // play starts just like the first.
        SetUp();
        std::vector<PathAndBounds> ticks;
        for (int t = 0; t < 1400; ++t) {
            BallState& b = ball();
            if (t == 0) {
                place_ball(-3000, 2000);
                b.flags = BALL_HELD; // in a man's hands
            } else if (t == 40) {
                b.flags = BALL_FREE;
                launch_ball_to_point(&man(0, 2), 40, 9000, -2000, static_cast<uint8_t>(vector_angle(9000, -2000)),
                                     9219, 256, FLIGHT_KICKED);
                b.flight_flags |= FLIGHT_MOVING;
                b.tumble_period = 3;
            } else if (t == 90) {
                b.vx += 65536; // a touch in flight
            } else if (t == 130) {
                // Changes the generator's state and nothing of the ball, so a kept prediction that
                // looked at the ball alone would go stale here.
                game_random_b(); // the sequence drawn by someone else
            } else if (t == 200) {
                set_ball_ground_values(2); // wet ground from here
            } else if (t == 700) {
                // Put down away from where it was, so the kept resting place has to be replaced as
                // well.
                place_ball(100, 100); // put down where it lies still
            } else if (t == 760) {
                set_moving(0, 0, 3000, 5, 3, 0); // dropped from a height
            } else if (t == 1200) {
                b.flags = BALL_HELD;
            }
            if (afresh)
                forget_ball_prediction();
            update_ball(&b, 1);
            // Has to follow the update, as the bounds describe the path that was just predicted.
            note_ball_path_bounds();
            ticks.push_back({predicted_ball_path, ball_path_bounds});
        }
        return ticks;
    };
    // The first play may reuse its prediction from tick to tick, the second works it out each
    // time. Comparing tick by tick names the first change that the kept one missed.
    const std::vector<PathAndBounds> kept = play(false), fresh = play(true);
    ASSERT_EQ(kept.size(), fresh.size());
    for (size_t t = 0; t < kept.size(); ++t)
        ASSERT_TRUE(kept[t] == fresh[t]) << "tick " << t;
}
