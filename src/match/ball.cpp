/*
 * Moves the ball a tick at a time and predicts its coming path. Positions and velocities are 16.16
 * fixed point, with 256 whole units to the metre and 62 ticks to the second. update_ball makes the
 * real step, which may also set off commentary, sound and changes to the men, then fills
 * predicted_ball_path from silent steps of a copy. Bounces draw on a random sequence that is put
 * back after predicting, so looking ahead does not alter the real ball. The prediction is kept
 * between ticks and moved up one entry when the ball did just what it foretold.
 */
#include "match/ball.h"

#include "match/game_maths.h"
#include "match/ground.h"
#include "match/match_hooks.h"
#include "match/match_flow.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

PredictedBallPath predicted_ball_path;
BallPathBounds ball_path_bounds;

namespace {

// Half of what gravity takes from vz in a tick: 9.812 * 2^24 / 62^2 is about 42825, and half of
// that 21412. ONE_OVER_G is 1 / 9.812 and the 19.624 in set_ball_landing_point is 2 * 9.812, so a
// change of gravity has to reach them too.
constexpr int32_t HALF_GRAVITY = 21412;
constexpr double CATCH_HEIGHT_M = 2.986547085201794;
constexpr double ONE_OVER_G = 0.10191602119853242;

struct GroundValues {
    float bounce, friction;
    int32_t rest;
};
constexpr GroundValues ground_values[4] = {{0.6f, 0.6f, 8}, {0.43f, 0.65f, 8}, {0.38f, 0.75f, 10}, {0.5f, 0.7f, 8}};

int32_t wrap_add(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The loss to friction is the low 16 bits of v x f: it can even add a little.
int32_t friction_loss(int32_t v, float f)
{
    const auto t = static_cast<int64_t>(static_cast<double>(v) * static_cast<double>(f));
    return static_cast<int16_t>(static_cast<uint16_t>(t));
}

// Takes the first man in list order on the wanted side who is not the kicker, so the order of the
// list decides. With no such man the distance is the largest int32, which passes a "far enough"
// test and fails a "near enough" one.
PlayerSlot* first_of_side(PlayerSlot* const* list, const int32_t* distances, int count, bool same_team,
                          const PlayerSlot* kicker, int32_t* distance)
{
    for (int i = 0; i < count; ++i) {
        PlayerSlot* m = list[i];
        if (!m || m == kicker)
            continue;
        if ((m->team == kicker->team) == same_team) {
            *distance = distances[i];
            return m;
        }
    }
    *distance = 0x7fffffff;
    return nullptr;
}

int32_t man_index(const PlayerSlot* man) { return man ? man->number : -1; }
int32_t team_index(const PlayerSlot* man) { return man ? man->team_index : -1; }

void top_of_flight_commentary(BallState* ball)
{
    MatchGlobals& g = match_globals;
    PlayerSlot* kicker = g.last_kicker;
    if (presentation::pending_commentary_event() == COMMENT_KICK || !kicker || g.previous_match_state == BREAK_EXIT ||
        ball->bounce_count != 0 || !(ball->flight_flags & FLIGHT_KICKED))
        return;
    const int32_t goal_x = attacked_goal_x(kicker);
    const int32_t bx = whole(ball->x), by = whole(ball->y);
    const int32_t to_goal = vector_angle(goal_x - kicker->x, 0 - kicker->y);
    const int32_t diff = angle_diff(to_goal, ball->heading);
    const int32_t ball_to_goal = vector_length(goal_x - bx, -by);
    const int32_t ball_to_landing = vector_length(ball->landing_x - bx, ball->landing_y - by);
    // Headings run 256 to the circle, so 20 is about 28 degrees. A kick inside that angle whose
    // landing is at most 2560 units (10 m) short of goal gets no remark here; others set
    // missed_kick.
    if (std::abs(diff) < 20 && ball_to_goal - ball_to_landing <= 2560)
        return;
    g.missed_kick = 1;
    const int count = g.active_men_count;
    int32_t mate_d, opp_d;
    PlayerSlot* mate = first_of_side(g.landing_men, g.landing_distance, count, true, kicker, &mate_d);
    first_of_side(g.landing_men, g.landing_distance, count, false, kicker, &opp_d);
    const bool first_is_mate = count > 0 && g.landing_men[0] && g.landing_men[0]->team == kicker->team;
    if (first_is_mate || mate_d <= 2560) {
        if (mate && mate_d < 1024 && opp_d >= 1537) {
            presentation::clear_pending_commentary();
            // r runs from 0 to 9: 0, 1 and 2 pick a remark each and 3 to 9 say nothing, so the
            // mate is spoken of about three times in ten. The pending remark is dropped either
            // way.
            const uint32_t r = (game_random() & 0xffff) % 10;
            const CommentaryGroup event =
                r == 2 ? COMMENT_KICK_TO_FREE_MATE : (r == 1 ? COMMENT_BIG_MARK : COMMENT_HIGH_MARK);
            if (r <= 2)
                presentation::commentate(event, team_index(kicker), man_index(kicker), team_index(mate),
                                         man_index(mate), 1);
        }
        return;
    }
    if (g.kick_remark_hold)
        return;
    if (game_random() & 1)
        return;
    presentation::commentate((game_random() & 1) ? COMMENT_INTERCEPT : COMMENT_LOOSE_KICK, team_index(kicker),
                             man_index(kicker), -1, -1, 4);
}

// Settles what the top of the flight left waiting: step_ball holds a loose-kick remark back there,
// and it is spoken or dropped here. The tests return as soon as one applies, so their order
// decides which remark wins.
void first_bounce_commentary(BallState* ball)
{
    MatchGlobals& g = match_globals;
    if (g.match_state != PLAY_ON) {
        if (g.match_state == BOUNCE_IN_AIR)
            presentation::crowd_react(CROWD_CHEER);
        return;
    }
    const bool kicked = ball->flight_flags & FLIGHT_KICKED;
    const bool scored = ball->flight_flags & (FLIGHT_GOAL | FLIGHT_BEHIND);
    const bool after_score = g.match_state == GOAL || g.match_state == BEHIND;
    PlayerSlot* nearest = g.active_men_count > 0 ? g.active_men[0] : nullptr;
    if (nearest && nearest->ball_distance < 1280 && (game_random() & 1)) {
        if (kicked)
            presentation::commentate(COMMENT_SMOTHER, team_index(nearest), man_index(nearest), -1, -1, 1);
        return;
    }
    if (presentation::pending_commentary_event() == COMMENT_LOOSE_KICK && (game_random() & 3) == 0) {
        if (!scored && !after_score)
            presentation::flush_pending_commentary();
        else
            presentation::clear_pending_commentary();
        return;
    }
    if (kicked && (game_random() & 3) == 0) {
        if (!scored && !after_score)
            presentation::commentate(COMMENT_LOOSE_KICK, -1, -1, -1, -1, 4);
        return;
    }
    presentation::clear_pending_commentary();
}

// The common tail of the four rules.
void finish_bounce(BallState* ball, int32_t v, int32_t s, int32_t h)
{
    // A rule can take more from v than it holds, as rule a may with a fast, flat ball. The ball
    // then runs along the ground instead of being sent downwards.
    if (v < 0)
        v = 0;
    ball->tumble_countdown = 0;
    // A negative speed becomes a positive one the opposite way: s = -5 at heading 30 turns into 5
    // at heading 158.
    if (s < 0) {
        s = -s;
        h = (h - 128) & 255;
    }
    ball->vx = static_cast<int32_t>(static_cast<uint32_t>(fixed_sin(static_cast<uint8_t>(h), s)) << 16);
    ball->vy = static_cast<int32_t>(static_cast<uint32_t>(fixed_cos(static_cast<uint8_t>(h), s)) << 16);
    ball->vz = v;
    ball->heading = static_cast<uint16_t>(h);
}

// What the four rules start from: s is the whole horizontal speed after friction, p the tumble
// period, h the heading after the random turn, and v the upward speed the ground gives back.
struct BounceStart {
    int16_t s, p;
    int32_t h, v;
};

BounceStart start_bounce(const BallState* ball, int32_t d)
{
    BounceStart b;
    b.s = static_cast<int16_t>(vector_length(ball->vx, ball->vy) >> 16);
    b.p = ball->tumble_period;
    if (b.s > 34)
        d >>= 1;
    b.h = (ball->heading + d) & 255;
    b.v = static_cast<int32_t>(std::lrint(-static_cast<double>(ball->vz) *
                                          static_cast<double>(match_globals.ground_bounce_factor)));
    return b;
}

int16_t i16(int32_t v) { return static_cast<int16_t>(v); }
int8_t halved_not_negative(int32_t p)
{
    // Rounds the half up, so 5 gives 3, and 1 stays 1: halving alone does not bring the period
    // down to 0.
    const int32_t r = i16(p - (p >> 1));
    return static_cast<int8_t>(r < 0 ? 0 : r);
}

using BounceRule = void (*)(BallState*, int32_t);
// Picked by pairs of tumble phases: 0 and 1 use rule a, 2 and 3 rule b, and so on to 14 and 15,
// which use rule b again. How the ball is turned at touchdown thus decides how it kicks.
constexpr BounceRule bounce_rules[8] = {bounce_rule_a, bounce_rule_b, bounce_rule_c, bounce_rule_d,
                                        bounce_rule_a, bounce_rule_d, bounce_rule_c, bounce_rule_b};

void clear_coming_and_flag4(PlayerSlot* m)
{
    m->ball_coming = 0;
    m->man_flags &= static_cast<uint16_t>(~MAN_HANDBALLING);
}

} // namespace

void set_ball_ground_values(uint8_t weather)
{
    const GroundValues& v = ground_values[weather & 3];
    match_globals.ground_bounce_factor = v.bounce;
    match_globals.ground_friction = v.friction;
    match_globals.ball_rest_threshold = v.rest;
}

// Takes a 32nd of the horizontal speed (2048 / 65536) out of the upward speed, so a fast ball
// stays low. With s = 32 and p = 0 the speed becomes 32 - 2 - 4 = 26 when tumble_dir is 1, and 32
// - 2 + 4 = 34 otherwise.
void bounce_rule_a(BallState* ball, int32_t d)
{
    BounceStart b = start_bounce(ball, d);
    const int16_t s = b.s, p = b.p;
    b.v -= s * 2048;
    int32_t s2;
    if (ball->tumble_dir == 1) {
        s2 = i16(s - (s >> 4) - ((64 - p) >> 4));
        int8_t np = static_cast<int8_t>(p * 2);
        if (np > 4) {
            np = 2;
            ball->tumble_dir = -1;
        }
        ball->tumble_period = np;
    } else {
        s2 = i16(s - (s >> 4) + ((64 - p) >> 4));
        ball->tumble_period = halved_not_negative(p);
    }
    finish_bounce(ball, b.v, s2, b.h);
}

// Raises the bounce by a sixteenth and brakes hard when tumble_dir is 1: s = 32 with p = 0 gives
// 32 - 16 - 2 - 8 = 6. Tumbling the other way, the same ball keeps 32 - 8 + 8 = 32.
void bounce_rule_b(BallState* ball, int32_t d)
{
    BounceStart b = start_bounce(ball, d);
    const int16_t s = b.s, p = b.p;
    b.v += b.v >> 4;
    int32_t s2;
    if (ball->tumble_dir == 1) {
        s2 = i16(s - (s >> 1) - 2 - ((64 - p) >> 3));
        ball->tumble_period = halved_not_negative(p);
    } else {
        s2 = i16(s - (s >> 2) + ((64 - p) >> 3));
        ball->tumble_period = static_cast<int8_t>(p - (p >> 2));
    }
    finish_bounce(ball, b.v, s2, b.h);
}

// The opposite trade to rule a: an eighth of the speed is lost, then a 32nd of what is left is
// added to the upward speed. With s = 32 and p = 0, s1 is 28, v gains 57344 and the speed ends at
// 20.
void bounce_rule_c(BallState* ball, int32_t d)
{
    BounceStart b = start_bounce(ball, d);
    const int16_t s = b.s, p = b.p;
    const int16_t s1 = i16(s - (s >> 3));
    b.v += s1 * 2048;
    const int32_t s2 = i16(s1 - ((64 - p) >> 3));
    if (ball->tumble_dir == 1) {
        int8_t np = static_cast<int8_t>(p + (p >> 1));
        if (np > 4) {
            np = static_cast<int8_t>(np - 2);
            ball->tumble_dir = -1;
        }
        ball->tumble_period = np;
    } else {
        ball->tumble_period = halved_not_negative(p);
    }
    finish_bounce(ball, b.v, s2, b.h);
}

// Lowers the bounce by a sixteenth and adds a 32nd to the speed before the tumble term comes off.
// If the tumble reverses, a sixteenth of the lowered value is put back: 256 falls to 240, then
// returns to 255.
void bounce_rule_d(BallState* ball, int32_t d)
{
    BounceStart b = start_bounce(ball, d);
    const int16_t s = b.s, p = b.p;
    b.v -= b.v >> 4;
    int32_t s2;
    if (ball->tumble_dir == 1) {
        int16_t s1 = i16(s + (s >> 5));
        int8_t np = static_cast<int8_t>(p + (p >> 1));
        if (np > 4) {
            np = static_cast<int8_t>(np - 2);
            ball->tumble_dir = -1;
            b.v += b.v >> 4;
        }
        ball->tumble_period = np;
        // prev_bounce_phase still holds the phase of the bounce before, since step_ball updates it
        // after the rule has run. A ball exactly four phases lower now pops up, with a quarter
        // more upward speed and about half the forward speed.
        if (ball->tumble_phase == ball->prev_bounce_phase - 4) {
            b.v += b.v >> 2;
            s1 = i16(s1 - (s1 >> 1));
        }
        s2 = i16(s1 - ((64 - p) >> 3));
    } else {
        s2 = i16(s + (s >> 5) - ((64 - p) >> 3));
        ball->tumble_period = halved_not_negative(p);
    }
    finish_bounce(ball, b.v, s2, b.h);
}

// Finds where the ball falls through CATCH_HEIGHT_M by solving its height in metres and seconds
// and taking the later root. From the ground at 10 m/s upwards, disc is 100 - 58.6 = 41.4 and t is
// 1.675 s, or 104 ticks. A ball too slow to reach that height is timed to its return to the
// present height instead.
void set_ball_landing_point(BallState* ball)
{
    const double u = -(static_cast<double>(ball->vz) * 62.0 / 16777216.0);
    const double h = static_cast<double>(ball->z) / 16777216.0;
    const double disc = u * u - 19.624 * (CATCH_HEIGHT_M - h);
    int64_t t;
    if (disc >= 0) {
        const double root = std::sqrt(disc);
        const double t1 = (root - u) * ONE_OVER_G;
        const double t2 = (-u - root) * ONE_OVER_G;
        t = std::llrint((t1 > t2 ? t1 : t2) * 62.0);
    } else {
        t = 2 * static_cast<int64_t>(ball->vz) / BALL_GRAVITY;
    }
    ball->landing_x = static_cast<int16_t>((static_cast<int64_t>(ball->vx) * t + ball->x) >> 16);
    ball->landing_y = static_cast<int16_t>((static_cast<int64_t>(ball->vy) * t + ball->y) >> 16);
}

namespace {
// One tick of flight. Effects on men, sound or commentary must stay behind !predicting, since a
// single prediction may run hundreds of these steps. A held or unmoving ball returns at once;
// stands_for_good repeats that test and has to change with it.
void step_ball(BallState* ball, int32_t predicting, bool fence)
{
    if (!(ball->flags & BALL_FREE) || !(ball->flight_flags & FLIGHT_MOVING))
        return;
    MatchGlobals& g = match_globals;
    for (int i = 0; i < 3; ++i)
        ball->spin_angle[i] = wrap_add(ball->spin_angle[i], ball->spin_rate[i]);
    // The countdown has to pass below zero, so a period of n moves the phase on every n + 1 ticks,
    // and a period of 0 on each tick.
    if (--ball->tumble_countdown < 0) {
        ball->tumble_countdown = ball->tumble_period;
        int32_t phase = ball->tumble_phase + ball->tumble_dir;
        if (phase > 15)
            phase = 0;
        else if (phase < 0)
            phase = 15;
        ball->tumble_phase = static_cast<int8_t>(phase);
    }
    ball->prev_x = whole(ball->x);
    ball->prev_y = whole(ball->y);
    ball->prev_z = whole(ball->z);
    ball->x = wrap_add(ball->x, ball->vx);
    ball->y = wrap_add(ball->y, ball->vy);
    // Taking off half a tick's gravity here, before the full amount comes off vz below, follows
    // the true curve of steady acceleration instead of drifting from it.
    ball->z = wrap_add(ball->z, ball->vz - HALF_GRAVITY);

    const bool at_rest = ball->flight_flags & FLIGHT_AT_REST;
    if (whole(ball->z) >= 0) {
        if (!at_rest) {
            const int32_t old_vz = ball->vz;
            ball->vz -= ball->gravity;
            if (!predicting && old_vz >= 0 && ball->vz < 0) {
                top_of_flight_commentary(ball);
                if (g.match_state == PLAY_ON && presentation::pending_commentary_event() != COMMENT_LOOSE_KICK)
                    presentation::flush_pending_commentary();
                if (ball->flight_flags & FLIGHT_KICKED) {
                    for_each_active([](PlayerSlot* m) { m->ball_coming = 0; });
                    g.ball_coming_mark = 0;
                }
            }
        }
    } else if (!at_rest) {
        if (!predicting) {
            int32_t volume = 55 - whole(ball->vz);
            if (volume > 127) // the effects scale would wrap a louder one
                volume = 127;
            presentation::play_effect(EFFECT_BOUNCE, 21922 + static_cast<int32_t>(game_random() & 255), volume);
        }
        ball->vx -= friction_loss(ball->vx, g.ground_friction);
        ball->vy -= friction_loss(ball->vy, g.ground_friction);
        int32_t d;
        if (ball->bounce_count > 0) {
            // Later bounces turn the heading by -64 to 63, up to a quarter circle; the first,
            // below, by -32 to 31. Both draw from game_random_b, so a prediction and the real ball
            // turn alike.
            d = 63 - static_cast<int32_t>(game_random_b() & 127);
        } else {
            if (!predicting) {
                first_bounce_commentary(ball);
                for_each_active([](PlayerSlot* m) {
                    clear_coming_and_flag4(m);
                    if (m->action == ACT_RECEIVE_HANDBALL)
                        m->action = ACT_STAND;
                });
            }
            ball->tumble_period = 0;
            ball->tumble_countdown = 0;
            d = 31 - static_cast<int32_t>(game_random_b() & 63);
        }
        // A dead first bounce skips the rules: half the falling speed comes back as rise, and the
        // heading is left alone.
        if ((ball->flight_flags & FLIGHT_DEAD_BOUNCE) && ball->bounce_count == 0)
            ball->vz = -(ball->vz / 2);
        else
            bounce_rules[(ball->tumble_phase >> 1) & 7](ball, d);

        // Measured with the speeds the bounce has just set. bounce_count holds the bounces before
        // this one, so the ball cannot come to rest before its third touch.
        const int32_t speed = std::abs(whole(ball->vx)) + std::abs(whole(ball->vy)) + std::abs(whole(ball->vz));
        if (speed <= g.ball_rest_threshold && ball->bounce_count >= 2) {
            ball->tumble_phase = 12;
            ball->flight_flags = static_cast<uint16_t>((ball->flight_flags & ~FLIGHT_MOVING) | FLIGHT_AT_REST);
            ball->z = ball->vx = ball->vy = ball->vz = 0;
            if (!predicting)
                for_each_active(clear_coming_and_flag4);
        } else {
            if (!predicting) {
                for_each_active([](PlayerSlot* m) { m->contact_claim = 0; });
                g.pass_receiver = nullptr;
            }
            ++ball->bounce_count;
            // The step has left the ball below ground, so it is set one tick's climb above it.
            ball->z = ball->vz;
            if (ball->tumble_period < 0)
                ball->tumble_period = 0;
            else if (ball->tumble_period > 64)
                ball->tumble_period = 64;
            ball->prev_bounce_phase = ball->tumble_phase;
            if (!(ball->flight_flags & FLIGHT_DEAD_BOUNCE)) {
                // A plain estimate: horizontal speed times whole vz, laid off along the heading.
                // At 20 units a tick with a vz of 6 the point is 120 units ahead. A dead bounce
                // uses the full solution below.
                const auto r = static_cast<int16_t>(
                    approx_vector_length(whole(ball->vx), whole(ball->vy)) * whole(ball->vz));
                const auto h = static_cast<uint8_t>(ball->heading);
                ball->landing_x = static_cast<int16_t>(whole(ball->x) + fixed_sin16(h, r));
                ball->landing_y = static_cast<int16_t>(whole(ball->y) + fixed_cos16(h, r));
            } else {
                set_ball_landing_point(ball);
            }
        }
    }

    const int16_t bx = whole(ball->x), by = whole(ball->y);
    if (!fence || in_field(bx, by))
        return;
    // The fence is an ellipse about the centre, with half axes of 104 m and 70 m at 256 units to
    // the metre.
    const auto beyond_fence = [](int32_t x, int32_t y) {
        const double ex = x / 26624.0, ey = y / 17920.0;
        return ex * ex + ey * ey > 1.0;
    };
    if (beyond_fence(bx, by)) {
        // Stepped back only when this step took it over the fence: a ball
        // let go beyond it (by a boundary umpire standing there) stepped
        // back each tick would hang where it was, coming down a little a
        // tick, and hold the throw-in for half a minute.
        const int32_t back_x = wrap_add(ball->x, -ball->vx), back_y = wrap_add(ball->y, -ball->vy);
        if (!beyond_fence(whole(back_x), whole(back_y))) {
            ball->x = back_x;
            ball->y = back_y;
        }
        // Stops the climb or fall and sends the ball slowly back towards the centre: at x = 26624
        // it moves inwards by about 13 units a tick.
        ball->vz = 0;
        ball->vx = -ball->x / 2000;
        ball->vy = -ball->y / 2000;
        ball->heading = vector_angle(ball->vx, ball->vy);
        ball->flags |= BALL_FREE;
        ball->flight_flags = static_cast<uint16_t>((ball->flight_flags & ~FLIGHT_AT_REST) | FLIGHT_MOVING);
    }
}
} // namespace

void ball_step(BallState* ball, int32_t predicting) { step_ball(ball, predicting, true); }

namespace {
// Last tick's prediction kept whole: the copy's state before each step, with
// the ball's random sequence at that point, in a ring whose entry `head` is
// path entry 0 and whose entry after the last is the state after step 500.
// When this tick's ball (after its real step) is path entry 1 of last tick,
// with the same random sequence and ground, the copy would go the same way:
// the path moves up an entry and only its last step is new.
// A ball held, or not moving, is left as it is by every step: from the entry
// where the copy stands so, the ring keeps that one state once (`still`)
// rather than writing it into every entry after (a held ball carried by a
// running man is predicted afresh every tick).
struct KeptStep {
    BallState ball;
    uint32_t random_b;
};
constexpr int KEPT_STEPS = PREDICTED_STEPS + 1;
struct KeptPrediction {
    bool valid;
    float bounce_factor, friction;
    int32_t rest_threshold;
    int head;
    // The path has not changed since its bounds were noted.
    bool bounds_current;
    BallPathBounds bounds;
    // Entries from this one on (counted from `head`) are all `still`;
    // KEPT_STEPS when every entry is kept in the ring.
    int still_from;
    KeptStep still;
    KeptStep steps[KEPT_STEPS];
};
KeptPrediction kept;
// The path's serial: a new one for each path written.
uint64_t path_serial = 1;
// The last path moved up an entry, and the serial of the one it was moved from.
uint64_t moved_to_serial = 0, moved_from_serial = 0;

// Every field a step reads or writes: a field added to the ball must be added here.
static_assert(sizeof(BallState) == 88, "compare the new field in same_ball");
bool same_ball(const BallState& a, const BallState& b)
{
    return a.flags == b.flags && a.x == b.x && a.y == b.y && a.z == b.z && a.vx == b.vx && a.vy == b.vy &&
           a.vz == b.vz && a.gravity == b.gravity && a.heading == b.heading && a.tumble_phase == b.tumble_phase &&
           a.tumble_period == b.tumble_period && a.tumble_countdown == b.tumble_countdown &&
           a.tumble_dir == b.tumble_dir && a.spin_rate[0] == b.spin_rate[0] && a.spin_rate[1] == b.spin_rate[1] &&
           a.spin_rate[2] == b.spin_rate[2] && a.spin_angle[0] == b.spin_angle[0] &&
           a.spin_angle[1] == b.spin_angle[1] && a.spin_angle[2] == b.spin_angle[2] &&
           a.bounce_count == b.bounce_count && a.prev_bounce_phase == b.prev_bounce_phase &&
           a.flight_flags == b.flight_flags && a.landing_x == b.landing_x && a.landing_y == b.landing_y &&
           a.launch_x == b.launch_x && a.launch_y == b.launch_y && a.launch_height == b.launch_height &&
           a.prev_x == b.prev_x && a.prev_y == b.prev_y && a.prev_z == b.prev_z && a.last_touch == b.last_touch;
}

int kept_index(int k) { return (kept.head + k) % KEPT_STEPS; }

const KeptStep& kept_step(int k) { return k < kept.still_from ? kept.steps[kept_index(k)] : kept.still; }

// No step moves it (step_ball returns at once): every later entry is this one.
bool stands_for_good(const BallState& b) { return !(b.flags & BALL_FREE) || !(b.flight_flags & FLIGHT_MOVING); }

void write_path_entry(int k, const BallState& b)
{
    predicted_ball_path.position[k][0] = b.x;
    predicted_ball_path.position[k][1] = b.z;
    predicted_ball_path.position[k][2] = b.y;
    for (int i = 0; i < 3; ++i)
        predicted_ball_path.spin[k][i] = b.spin_angle[i];
}

bool ground_unchanged()
{
    const MatchGlobals& g = match_globals;
    return kept.bounce_factor == g.ground_bounce_factor && kept.friction == g.ground_friction &&
           kept.rest_threshold == g.ball_rest_threshold;
}

// Keeps each state before its step, with the random state that step will draw from. This advances
// match_globals.random_state_b, so the caller has to save and restore it. Once the copy stands
// still, the rest of the path is filled with that state and the ring goes no further.
void predict_afresh(const BallState& ball)
{
    const MatchGlobals& g = match_globals;
    kept.bounce_factor = g.ground_bounce_factor;
    kept.friction = g.ground_friction;
    kept.rest_threshold = g.ball_rest_threshold;
    kept.head = 0;
    kept.still_from = KEPT_STEPS;
    BallState copy = ball;
    // The path's bounds are noted as it is written.
    int32_t lo = copy.z, hi = copy.z;
    for (int k = 0; k < PREDICTED_STEPS; ++k) {
        write_path_entry(k, copy);
        lo = copy.z < lo ? copy.z : lo;
        hi = copy.z > hi ? copy.z : hi;
        if (stands_for_good(copy)) {
            kept.still_from = k;
            kept.still = {copy, match_globals.random_state_b};
            for (int j = k + 1; j < PREDICTED_STEPS; ++j)
                write_path_entry(j, copy);
            break;
        }
        kept.steps[k] = {copy, match_globals.random_state_b};
        ball_step(&copy, 1);
    }
    if (kept.still_from == KEPT_STEPS)
        kept.steps[PREDICTED_STEPS] = {copy, match_globals.random_state_b};
    kept.valid = true;
    kept.bounds = {1, lo, hi, 0, 0};
    kept.bounds_current = true;
    ++path_serial;
}

// This tick's ball is last tick's path entry 1: move the path up one entry.
void predict_one_more()
{
    // A ball that stood still (held, or at rest) from path entry 0 to 1 stands
    // still on every entry: the path has nothing to move.
    const KeptStep& was = kept_step(0);
    const KeptStep& now = kept_step(1);
    // Must be worked out before the ring is written: the place of the old entry 0 is the one that
    // takes the new last state below.
    const bool still = was.random_b == now.random_b && same_ball(was.ball, now.ball);
    kept.head = kept_index(1);
    if (kept.still_from < KEPT_STEPS) {
        // The last entry is the standing one: its step leaves it as it is.
        if (kept.still_from > 0)
            --kept.still_from;
    } else {
        // After the shift the old final state is entry PREDICTED_STEPS - 1. Stepping it on from
        // its own random state gives the new final one, as a full prediction would.
        KeptStep& last = kept.steps[kept_index(PREDICTED_STEPS - 1)];
        KeptStep& next = kept.steps[kept_index(PREDICTED_STEPS)];
        next.ball = last.ball;
        match_globals.random_state_b = last.random_b;
        ball_step(&next.ball, 1);
        next.random_b = match_globals.random_state_b;
    }
    if (still)
        return;
    const int32_t first = predicted_ball_path.position[0][1];
    std::memmove(&predicted_ball_path.position[0], &predicted_ball_path.position[1],
                 sizeof predicted_ball_path.position[0] * (PREDICTED_STEPS - 1));
    std::memmove(&predicted_ball_path.spin[0], &predicted_ball_path.spin[1],
                 sizeof predicted_ball_path.spin[0] * (PREDICTED_STEPS - 1));
    const BallState& added = kept_step(PREDICTED_STEPS - 1).ball;
    write_path_entry(PREDICTED_STEPS - 1, added);
    // A height strictly between the bounds leaves them to other entries:
    // the bounds take in only the entry added. The lowest or highest leaving
    // has them read from the path again.
    BallPathBounds& b = kept.bounds;
    // With bounds of 0 to 900, losing a height of 300 and gaining -5 gives -5 to 900. Losing the
    // 900 itself calls for a new search.
    if (kept.bounds_current && b.lowest < first && first < b.highest) {
        b.lowest = added.z < b.lowest ? added.z : b.lowest;
        b.highest = added.z > b.highest ? added.z : b.highest;
    } else {
        kept.bounds_current = false;
    }
    moved_from_serial = path_serial;
    moved_to_serial = ++path_serial;
}
} // namespace

// Publishes the bounds in ball_path_bounds, which update_ball marks invalid each time it predicts,
// so this has to run after it and before they are read. moved_from is 0 unless the path is an
// earlier one moved up by an entry.
void note_ball_path_bounds()
{
    if (kept.valid && kept.bounds_current) {
        ball_path_bounds = kept.bounds;
        ball_path_bounds.serial = path_serial;
        ball_path_bounds.moved_from = path_serial == moved_to_serial ? moved_from_serial : 0;
        return;
    }
    int32_t lo = predicted_ball_path.position[0][1], hi = lo;
    for (const auto& p : predicted_ball_path.position) {
        lo = p[1] < lo ? p[1] : lo;
        hi = p[1] > hi ? p[1] : hi;
    }
    // Read from the path as it stands: a new serial, whoever wrote it. A
    // path moved up and not written since is still the moved one.
    const bool moved = path_serial == moved_to_serial;
    ball_path_bounds = {1, lo, hi, ++path_serial, moved ? moved_from_serial : 0};
    if (moved) moved_to_serial = path_serial;
    kept.bounds = ball_path_bounds;
    kept.bounds_current = kept.valid;
}

void forget_ball_path_bounds() { ball_path_bounds.valid = 0; }

// Makes the next predicting update start afresh. The new serial also parts the path from
// moved_to_serial, so it is no longer reported as moved up.
void forget_ball_prediction()
{
    kept.valid = false;
    ++path_serial;
}

// Entry 0 of the kept path is the ball as it stood when last predicted, so after one more real
// step it should equal entry 1. A predict value other than 1 makes the real step alone and leaves
// the path as it was.
void update_ball(BallState* ball, int32_t predict)
{
    ball_step(ball, 0);
    if (predict != 1)
        return;
    forget_ball_path_bounds();
    const uint32_t saved = match_globals.random_state_b;
    const KeptStep& one_on = kept_step(1);
    if (kept.valid && one_on.random_b == saved && ground_unchanged() && same_ball(one_on.ball, *ball))
        predict_one_more();
    else
        predict_afresh(*ball);
    // Put back so that the real ball's next bounce draws the very numbers the prediction used.
    match_globals.random_state_b = saved;
}

namespace {
// Leaves the ball free on the ground but without FLIGHT_MOVING, so step_ball does nothing, spin
// included, until something sets it going. Heading, landing point and the prev_ values are not
// reset. The loop goes through both teams' men in use, not just the active list.
void reset_ball_at(int16_t x, int16_t y, int32_t spin_x, int32_t spin_z)
{
    BallState& b = ball_state;
    b.x = static_cast<int32_t>(static_cast<uint32_t>(x) << 16);
    b.y = static_cast<int32_t>(static_cast<uint32_t>(y) << 16);
    b.z = b.vx = b.vy = b.vz = 0;
    b.gravity = BALL_GRAVITY;
    b.tumble_phase = b.tumble_period = b.tumble_countdown = 0;
    b.bounce_count = 0;
    b.tumble_dir = -1;
    b.flags = BALL_FREE;
    b.flight_flags = FLIGHT_AT_REST;
    b.spin_rate[0] = spin_x;
    b.spin_rate[1] = 0;
    b.spin_rate[2] = spin_z;
    b.spin_angle[0] = b.spin_angle[1] = b.spin_angle[2] = 0;
    match_globals.umpire_with_ball = nullptr;
    const int n = men_in_use();
    for (TeamRecord& team : team_records)
        for (int i = 0; i < n; ++i) {
            PlayerSlot& m = team.slots[i];
            m.ball_coming = 0;
            if (m.action == ACT_RECEIVE_HANDBALL) {
                m.action = ACT_STAND;
                m.man_flags &= static_cast<uint16_t>(~MAN_OUT_OF_PLAY);
            }
            m.man_flags &= static_cast<uint16_t>(~MAN_HANDBALLING);
            m.man_flags2 &= static_cast<uint16_t>(~(MAN2_HELD_TACKLED | MAN2_TACKLED | MAN2_NO_CONTEST));
        }
}
} // namespace

void place_ball(int16_t x, int16_t y)
{
    give_ball_to(nullptr);
    reset_ball_at(x, y, 1024, 512);
}

void place_ball_clear_holder(int16_t x, int16_t y)
{
    give_ball_to(nullptr);
    match_globals.ball_holder = nullptr;
    match_globals.last_ball_holder = nullptr;
    reset_ball_at(x, y, 0, 0);
}

void rebound_ball_vertical(BallState* ball)
{
    ball->vz = static_cast<int32_t>(
        std::lrint(-static_cast<double>(ball->vz) * static_cast<double>(match_globals.ground_bounce_factor)));
}

// Ignores the fence and touches nothing outside the ball but its random sequence, which a bounce
// still advances; a caller looking ahead has to restore random_state_b itself.
void ball_step_plain(BallState* ball) { step_ball(ball, 1, false); }

// Above 1024 units (4 m), adds one whole unit a tick to an axis while its whole speed is at or
// below the wind's. From rest with wind_x = 3, vx goes 1, 2, 3, 4 and then stays. The heading is
// worked out again because the bounce rules build the new velocity from it.
void ball_wind_drift(BallState* ball, int32_t wind_on, int16_t wind_x, int16_t wind_y)
{
    if (!wind_on || whole(ball->z) <= 1024)
        return;
    if (whole(ball->vx) <= wind_x)
        ball->vx += 65536;
    if (whole(ball->vy) <= wind_y)
        ball->vy += 65536;
    ball->heading = vector_angle(ball->vx, ball->vy);
}

void ball_offset_step(BallState* ball, int32_t dx, int32_t dy, int32_t dz)
{
    ball->x = wrap_add(ball->x, dx);
    ball->y = wrap_add(ball->y, dy);
    ball->z = wrap_add(ball->z, dz);
}
