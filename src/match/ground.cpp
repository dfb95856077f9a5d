#include "match/ground.h"
#include "match/match_flow.h"

#include "match/game_maths.h"
#include "match/officials.h"
#include "platform/controllers.h"
#include "players/movement.h"
#include "platform/fatal_error.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr int HALF_WIDTH_ENTRIES = 1537;  // |x| = 0, 16, .. 24576
constexpr int HALF_LENGTH_ENTRIES = 1025; // |y| = 0, 16, .. 16384
int16_t half_width_table[HALF_WIDTH_ENTRIES];
int16_t half_length_table[HALF_LENGTH_ENTRIES];

const bool tables_ready = (build_boundary_tables(), true);

// Two men closer than this are on top of each other.
constexpr int32_t CLEARANCE = 340;

DetourCandidates candidates;
int32_t meeting_x, meeting_y;
// Per-man avoidance words, cleared before a new pair of candidates.
int32_t avoidance_words[TEAM_SLOTS][2];

int32_t table_index(int32_t v, int32_t entries)
{
    const int32_t i = int_abs(v) >> 4;
    return i < entries ? i : entries - 1;
}

} // namespace

void build_boundary_tables()
{
    for (int i = 0; i < HALF_WIDTH_ENTRIES; ++i)
        half_width_table[i] = static_cast<int16_t>(
            std::lrint(16384.0 * std::sin(std::acos(16.0 * i / 24576.0))));
    for (int i = 0; i < HALF_LENGTH_ENTRIES; ++i)
        half_length_table[i] = static_cast<int16_t>(
            std::lrint(24576.0 * std::cos(std::asin(16.0 * i / 16384.0))));
}

// The boundary umpires follow the ball to the fence, past the oval's end, so
// the index is held to the table.
int16_t boundary_half_width(int32_t x) { return half_width_table[table_index(x, HALF_WIDTH_ENTRIES)]; }
int16_t boundary_half_length(int32_t y) { return half_length_table[table_index(y, HALF_LENGTH_ENTRIES)]; }

namespace {
int32_t inside_oval(int16_t x, int16_t y, double a, double b)
{
    const double dx = x, dy = y;
    return dy * dy * (1.0 / (b * b)) + dx * dx * (1.0 / (a * a)) <= 1.0 ? 1 : 0;
}
} // namespace

int32_t in_field(int16_t x, int16_t y) { return inside_oval(x, y, 24576.0, 16384.0); }
int32_t in_field_margin(int16_t x, int16_t y) { return inside_oval(x, y, 25856.0, 17664.0); }
int32_t in_field_by(int16_t x, int16_t y, int32_t margin)
{
    return inside_oval(x, y, 24576.0 - margin, 16384.0 - margin);
}

void clamp_to_field(int16_t* x, int16_t* y)
{
    if (*y < -16383)
        *y = -16384;
    else if (*y >= 16384)
        *y = 16384;
    if (*x < -24575)
        *x = -24576;
    else if (*x >= 24576)
        *x = 24576;

    const auto clamp_x = [&] {
        const int16_t limit = boundary_half_length(*y);
        if (int_abs(*x) > limit)
            *x = static_cast<int16_t>(*x < 0 ? -limit : limit);
    };
    const auto clamp_y = [&] {
        const int16_t limit = boundary_half_width(*x);
        if (int_abs(*y) > limit)
            *y = static_cast<int16_t>(*y < 0 ? -limit : limit);
    };
    // Near the middle line the ends are steep in x, so x goes first there.
    if (int_abs(*y) < 8193) {
        clamp_x();
        clamp_y();
    } else {
        clamp_y();
        clamp_x();
    }
}

namespace {

bool within_radius(const PlayerSlot* man, int32_t tx, int32_t ty)
{
    return int_abs(tx - man->x) <= man->arrive_radius && int_abs(ty - man->y) <= man->arrive_radius;
}

PlayerSlot* first_controlled_man()
{
    for (int32_t i = 0; i < CONTROLLER_RECORDS; ++i)
        if (controller_side(i) != 0)
            return controller_man(i);
    return nullptr;
}

// The push has carried his target past him: it now lies on the far side of
// him from the target he was given.
bool turned_back(const PlayerSlot* man, int32_t old_x, int32_t old_y)
{
    const int64_t ax = man->target_x - man->x, ay = man->target_y - man->y;
    return ax * (old_x - man->x) + ay * (old_y - man->y) < 0;
}

void send_toward_target(PlayerSlot* man)
{
    man->move_dx = clamp16(man->target_x - man->x);
    man->move_dy = clamp16(man->target_y - man->y);
    set_heading_to_target(man);
}

// A man's target (tx, ty) and reach meet the end (x, y) of another: each side
// of the gap, widened by the reach, below 241, and its length too.
bool place_clashes_at(const PlayerSlot* man, int32_t tx, int32_t ty, int32_t x, int32_t y)
{
    const int32_t sx = int_abs(tx - x) + man->reach_x;
    const int32_t sy = int_abs(ty - y) + man->reach_y;
    return sx < 241 && sy < 241 && vector_length(sx, sy) < 241;
}

bool clashes_at(const PlayerSlot* man, int32_t x, int32_t y)
{
    return place_clashes_at(man, man->target_x, man->target_y, x, y);
}

// Whether the man clashes with any of the ends [from, to). Each end may be
// read up to three places past `to` (the arrays hold them, set).
bool clashes_with_any(const PlayerSlot* man, const int32_t* end_x, const int32_t* end_y, int from, int to)
{
#ifdef __SSE2__
    // Four ends at a time, both sides at once; the few inside both go on to
    // the length, in turn.
    const __m128i tx = _mm_set1_epi32(man->target_x), ty = _mm_set1_epi32(man->target_y);
    const __m128i rx = _mm_set1_epi32(man->reach_x), ry = _mm_set1_epi32(man->reach_y);
    const __m128i limit = _mm_set1_epi32(241);
    const auto side = [&limit](__m128i t, __m128i r, const int32_t* at) {
        const __m128i d = _mm_sub_epi32(t, _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
        const __m128i sign = _mm_srai_epi32(d, 31);
        const __m128i s = _mm_add_epi32(_mm_sub_epi32(_mm_xor_si128(d, sign), sign), r);
        return _mm_cmplt_epi32(s, limit);
    };
    for (int j = from; j < to; j += 4) {
        const __m128i in = _mm_and_si128(side(tx, rx, end_x + j), side(ty, ry, end_y + j));
        auto bits = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(in)));
        if (to - j < 4)
            bits &= (1u << (to - j)) - 1;
        for (; bits; bits &= bits - 1) {
            const int k = j + std::countr_zero(bits);
            if (clashes_at(man, end_x[k], end_y[k]))
                return true;
        }
    }
    return false;
#else
    for (int j = from; j < to; ++j)
        if (clashes_at(man, end_x[j], end_y[j]))
            return true;
    return false;
#endif
}

// The ball lies still: in hands that stand, or loose with no pace.
bool ball_lies_still()
{
    const MatchGlobals& m = match_globals;
    if (const PlayerSlot* hands = m.ball_holder ? m.ball_holder : m.umpire_with_ball)
        return hands->speed == 0;
    return ball_state.vx == 0 && ball_state.vy == 0 && ball_state.vz == 0;
}

// Whether `other` shuts the man out of his place (tx, ty) while the ball lies
// still. The pass checks a man only against the men after him in the list,
// which runs nearest the ball first. The place clashes with where the other
// stands; every point at which the man would arrive there is nearer the ball
// than the other, so there he is always checked against him and turned back;
// and every point at which the turn to (qx, qy) would stop him short is
// farther from the ball, so there he never is.
bool shut_out_by(const PlayerSlot* man, int32_t tx, int32_t ty, int32_t qx, int32_t qy, const PlayerSlot* other,
                 int32_t end_x, int32_t end_y)
{
    if (!other->arrived || other->speed != 0 || !place_clashes_at(man, tx, ty, end_x, end_y))
        return false;
    const int32_t bx = ball_whole_x(), by = ball_whole_y(), r = man->arrive_radius;
    const int32_t to_other = approx_vector_length(other->x - bx, other->y - by);
    const int32_t place_farthest = approx_vector_length(int_abs(tx - bx) + r, int_abs(ty - by) + r);
    const int32_t stop_nearest =
        approx_vector_length(std::max(int_abs(qx - bx) - r, 0), std::max(int_abs(qy - by) - r, 0));
    return place_farthest < to_other && to_other < stop_nearest;
}

// A man chasing the ball's holder while he stands is left on his way, as one
// going for the ball is. Every chaser of a carrier who stands runs to one
// point, the carrier's own: turned aside from each other's end there tick
// after tick, two of them circled him for a minute, never near enough for a
// tackle to outbid the chase.
bool chases_standing_carrier(const PlayerSlot* man)
{
    const PlayerSlot* c = man->target_man;
    return man->action == ACT_CHASE_MAN && c && c == match_globals.ball_holder && c->velocity_x == 0 &&
           c->velocity_y == 0;
}

} // namespace

void update_collision_avoidance()
{
    MatchGlobals& m = match_globals;
    for (int i = 0; i < m.active_men_count; ++i) {
        PlayerSlot* man = m.active_men[i];
        man->heading_to_target = static_cast<int16_t>(target_bearing(man, man->target_x - man->x, man->target_y - man->y));
        const auto heading = static_cast<uint8_t>(man->heading_to_target);
        man->reach_x = int_abs(fixed_sin(heading, man->arrive_radius));
        man->reach_y = int_abs(fixed_cos(heading, man->arrive_radius));
    }

    const int half = m.active_men_count / 2;
    const int checked = m.match_state == GOAL ? m.active_men_count : half;
    const PlayerSlot* human = first_controlled_man();
    // Where each man of the first half ends: where he stands once arrived,
    // else his target short of his reach. Only a man turned aside below
    // changes his.
    int32_t end_x[MAX_ACTIVE_MEN + 3], end_y[MAX_ACTIVE_MEN + 3];
    const auto note_end = [&end_x, &end_y](int j, const PlayerSlot* other) {
        end_x[j] = other->arrived ? other->x : other->target_x - other->reach_x;
        end_y[j] = other->arrived ? other->y : other->target_y - other->reach_y;
    };
    for (int j = 0; j < half; ++j)
        note_end(j, m.active_men[j]);
    // Read past the half by the checks four at a time, never counted.
    for (int j = half; j < half + 3; ++j)
        end_x[j] = end_y[j] = 0;
    // A man's end is checked against every man of the first half after him
    // and, of those before him, only the ones turned aside in this pass
    // (the list holds each man once): kept here in the order they turned, so
    // the men before him are not walked for the few.
    int turned[MAX_ACTIVE_MEN];
    int turned_count = 0;
    for (int i = 0; i < checked; ++i) {
        PlayerSlot* man = m.active_men[i];
        man->avoiding = 0;
        if (man->action == ACT_GO_FOR_BALL || man->action == ACT_GO_TO_LANDING || man->action == ACT_RACK_OFF ||
            chases_standing_carrier(man) ||
            (man->man_flags & MAN_BUSY) || man == human || (man->move_dx == 0 && man->move_dy == 0) ||
            within_radius(man, man->target_x, man->target_y))
            continue;

        bool clash = false;
        for (int k = 0; k < turned_count && !clash; ++k)
            clash = clashes_at(man, end_x[turned[k]], end_y[turned[k]]);
        if (!clash)
            clash = clashes_with_any(man, end_x, end_y, i + 1, half);
        if (!clash)
            continue;

        const auto away = static_cast<uint8_t>(((man->heading_to_target - 128) & 255) + m.detour_angle_offset);
        const int32_t step = 280 - man->arrive_radius;
        const int32_t old_x = man->target_x, old_y = man->target_y;
        man->target_x = clamp16(man->target_x + fixed_sin(away, step));
        man->target_y = clamp16(man->target_y + fixed_cos(away, step));
        man->avoiding = 1;
        // A cut's fast-forward can close a man in between his place and a
        // man on his way to the same place (two men at one bearing from a
        // ball-up are given one place). Turned back past himself, he would be
        // sent on again by his place's next post, tick after tick, and
        // neither would ever arrive: he is as near as he can come, and stops.
        if (within_radius(man, man->target_x, man->target_y) ||
            (m.cut_closed_in && turned_back(man, old_x, old_y))) {
            man->target_x = man->x;
            man->target_y = man->y;
            man->arrived = 1;
            man->move_dx = man->move_dy = man->path_dx = man->path_dy = 0;
            if (man == m.ball_holder)
                man->wanted_facing = man->side == 2 ? 64 : 192;
            else if (man != m.umpire_with_ball && man->official_job == JOB_NONE)
                man->wanted_facing = man->angle_to_ball;
        } else {
            send_toward_target(man);
            // Turned back past himself by a man who stands by his place while
            // the ball lies still (a throw-in's place by a man who stopped
            // where the ball went out), he is sent on again by his place's
            // next post and turned back once more, for as long as both stand,
            // and never arrives: he is as near as he can come, and counts in
            // place where the turn sends him, as a man stopped short does.
            const auto stands_by_place = [&](int j) {
                return shut_out_by(man, old_x, old_y, man->target_x, man->target_y, m.active_men[j], end_x[j],
                                   end_y[j]);
            };
            bool shut_out = false;
            if (turned_back(man, old_x, old_y) && ball_lies_still()) {
                for (int k = 0; k < turned_count && !shut_out; ++k)
                    shut_out = stands_by_place(turned[k]);
                for (int j = i + 1; j < half && !shut_out; ++j)
                    shut_out = stands_by_place(j);
            }
            if (shut_out)
                hold_short(man);
        }
        if (i < half) {
            note_end(i, man);
            turned[turned_count++] = i;
        }
    }
}

void set_detour_waypoints(PlayerSlot* man, const PlayerSlot* obstacle, int32_t px, int32_t py)
{
    std::memset(avoidance_words, 0, sizeof avoidance_words);
    meeting_x = px;
    meeting_y = py;
    if (!obstacle) {
        candidates = {};
        return;
    }
    const auto a = static_cast<uint8_t>(vector_angle(px - man->x, py - man->y));
    const auto w1 = static_cast<uint8_t>(a - 64), w2 = static_cast<uint8_t>(a + 64);
    candidates.x[0] = px + fixed_sin16(w1, CLEARANCE);
    candidates.y[0] = py + fixed_cos16(w1, CLEARANCE);
    candidates.x[1] = px + fixed_sin16(w2, CLEARANCE);
    candidates.y[1] = py + fixed_cos16(w2, CLEARANCE);
}

const DetourCandidates& last_detour_candidates() { return candidates; }

namespace {

// The triangle runner, other, meeting point by the law of sines. A is the
// angle at the runner, `a` the bearing runner -> other, d their distance.
// Returns false when the two never meet within range; otherwise the legs of
// both to the meeting point.
bool legs_by_law_of_sines(int32_t A, int32_t a, uint8_t h1, int32_t d, int32_t* runner_leg, int32_t* other_leg)
{
    const int32_t B = int_abs(angle_diff(h1 - a + 128, 0));
    const auto M = static_cast<uint8_t>(-128 - A - B);
    if (M == 0)
        return false;
    const int64_t sin_a = fixed_sin(static_cast<uint8_t>(A), 65536);
    const int64_t sin_b = fixed_sin(static_cast<uint8_t>(B), 65536);
    const int64_t sin_m = fixed_sin(M, 256);
    if (sin_m == 0)
        fatal_error_sub(FATAL_MATHS, 0, "Sin C = 0", 0);
    const int64_t leg_other = (sin_a / sin_m * d) >> 8;
    const int64_t leg_runner = (sin_b / sin_m * d) >> 8;
    *other_leg = static_cast<int32_t>(leg_other < 0 ? -leg_other : leg_other);
    *runner_leg = static_cast<int32_t>(leg_runner < 0 ? -leg_runner : leg_runner);
    return *other_leg < 2560 && *runner_leg < 2560;
}

// Whether both reach the meeting point within CLEARANCE / s0 ticks of each
// other (times in 16.16).
bool arrive_together(int32_t runner_leg, int32_t s0, int32_t other_leg, int32_t s1)
{
    const int64_t t_other = (static_cast<int64_t>(other_leg) << 16) / s1;
    const int64_t t_runner = (static_cast<int64_t>(runner_leg) << 16) / s0;
    const int64_t gap = t_other > t_runner ? t_other - t_runner : t_runner - t_other;
    return gap <= (static_cast<int64_t>(CLEARANCE) << 16) / s0;
}

int32_t distance(int32_t x0, int32_t y0, int32_t x1, int32_t y1) { return vector_length(x1 - x0, y1 - y0); }

void take_detour(PlayerSlot* man)
{
    const int32_t via0 = distance(man->x, man->y, candidates.x[0], candidates.y[0]) +
                         distance(candidates.x[0], candidates.y[0], man->target_x, man->target_y);
    const int32_t via1 = distance(man->x, man->y, candidates.x[1], candidates.y[1]) +
                         distance(candidates.x[1], candidates.y[1], man->target_x, man->target_y);
    const int k = via0 < via1 ? 0 : 1;
    man->detour_x = candidates.x[k];
    man->detour_y = candidates.y[k];
    if (!man->detour_active) {
        man->saved_target_x = man->target_x;
        man->saved_target_y = man->target_y;
    }
    man->target_x = clamp16(man->detour_x);
    man->target_y = clamp16(man->detour_y);
    send_toward_target(man);
    update_motion_limits(man);
    man->detour_active = 1;
}

} // namespace

void detour_round_man(PlayerSlot* man, const PlayerSlot* other)
{
    man->detour_x = 0x7FFFFFFF;
    set_detour_waypoints(man, other, other->x, other->y);
    take_detour(man);
}

void avoid_collision_with(PlayerSlot* man, PlayerSlot* other)
{
    const int32_t dx = other->x - man->x, dy = other->y - man->y;
    const int32_t d = vector_length(dx, dy);
    const auto a = static_cast<int32_t>(vector_angle(dx, dy));
    const auto h0 = static_cast<uint8_t>(man->wanted_facing);
    const auto h1 = static_cast<uint8_t>(other->wanted_facing);
    const int32_t s0 = man->speed, s1 = other->speed;
    if ((man->man_flags & MAN_BUSY) || s0 == 0 || d < 512 || d > 2560)
        return;

    int32_t mx = other->x, my = other->y;
    bool crossing = false;
    const int32_t A = int_abs(angle_diff(h0, a));
    if (s1 != 0) {
        const int32_t to_target = distance(man->x, man->y, man->target_x, man->target_y);
        if (A == 0 && h0 == h1) {
            // Following him.
            if (s0 <= s1)
                return;
            const int32_t gap = d - CLEARANCE;
            if (gap < 1)
                return;
            if (s0 == 0)
                fatal_error_sub(FATAL_MATHS, 0, "No velocity in collision check, cant divide.", 0);
            const int32_t t = gap / (s0 - s1);
            if (t >= (to_target - 42) / s0)
                return;
            if (distance(man->target_x, man->target_y, other->x, other->y) <=
                distance(other->target_x, other->target_y, man->x, man->y)) {
                if (gap < 1024) { // fall in behind him
                    man->locomotion = other->locomotion;
                    man->effort = other->effort;
                }
                return;
            }
            mx += fixed_sin(h1, t * s1);
            my += fixed_cos(h1, t * s1);
        } else if (A == 0 && h0 == static_cast<uint8_t>(h1 - 128)) {
            // Head on.
            if (int_abs(angle_diff(a, h0)) >= 64 || to_target - 42 < d - CLEARANCE || s0 + s1 <= 0)
                return;
            const int64_t t16 = (static_cast<int64_t>(d - CLEARANCE) << 16) / (s0 + s1);
            const auto run = static_cast<int32_t>((t16 * s1) >> 16);
            mx += fixed_sin(h1, run);
            my += fixed_cos(h1, run);
        } else {
            // Crossing paths: only when they converge.
            const int32_t e = angle_diff(a, h0), f = angle_diff(a - 128, h1), g = angle_diff(h0, h1);
            if (e < 0 ? !(f >= 0 && g < 0) : !(f < 0 && g >= 1))
                return;
            int32_t man_leg, other_leg;
            if (!legs_by_law_of_sines(A, a, h1, d, &man_leg, &other_leg))
                return;
            if (s0 == 0)
                fatal_error_sub(FATAL_MATHS, 0, "Cannot calculate intercept time, one or both of the players have no velocity", 0);
            if (!arrive_together(man_leg, s0, other_leg, s1))
                return;
            mx += fixed_sin(h1, other_leg);
            my += fixed_cos(h1, other_leg);
            crossing = true;
        }
    }
    if (!crossing)
        man->detour_x = 0x7FFFFFFF;
    set_detour_waypoints(man, other, mx, my);
    take_detour(man);
}

namespace {

// A step and a half, with room for rounding.
const double turn_and_a_half = 1.5 * 2.0 * std::numbers::pi / 256.0 + 1e-7;
const double cos_turn_and_a_half = std::cos(turn_and_a_half), sin_turn_and_a_half = std::sin(turn_and_a_half);

// True when a man at (dx, dy) from the runner lies so far off the runner's
// heading that the point beside him is sure to fail the test below, decided
// without his bearing. That point lies within 342 of him (CLEARANCE turned by
// the truncated sine table), so its true angle from his is at most
// asin(342 / d); each 8-bit bearing is its true angle rounded, so the two
// 8-bit bearings lie at most that and a step apart, and his bearing at least
// his true angle from the heading less half a step from it. His angle from
// the heading beyond asin(342 / d) and a step and a half settles it: then
// sin(his angle - a step and a half) * d, reckoned from the dot and cross
// products with the heading, is 342 or more (or he is more than a quarter
// turn off, which fails the test too).
bool far_off_the_heading(int32_t dx, int32_t dy, uint8_t heading)
{
    const double x = dx, y = dy;
    const double dot = x * heading_sin(heading) + y * heading_cos(heading);
    const double cross = std::fabs(x * heading_cos(heading) - y * heading_sin(heading));
    return cross * cos_turn_and_a_half - dot * sin_turn_and_a_half >= 342.0;
}

} // namespace

int32_t can_reach_path(const PlayerSlot* runner, const PlayerSlot* other, int32_t px, int32_t py, uint8_t heading)
{
    return can_reach_path_at(runner, other, distance(runner->x, runner->y, other->x, other->y),
                             distance(runner->x, runner->y, px, py), heading);
}

int32_t can_reach_path_at(const PlayerSlot* runner, const PlayerSlot* other, int32_t to_other, int32_t to_point,
                          uint8_t heading)
{
    // A man beyond the point is never in the way: his bearing is not needed.
    if (to_other > to_point + CLEARANCE)
        return 0;
    return can_reach_path_near(runner, other, heading);
}

int32_t can_reach_path_near(const PlayerSlot* runner, const PlayerSlot* other, uint8_t heading)
{
    // A man well behind the runner is not in his way either.
    if (clearly_behind(other->x - runner->x, other->y - runner->y, heading))
        return 0;
    // Nor a man well off to the side of his way.
    if (far_off_the_heading(other->x - runner->x, other->y - runner->y, heading))
        return 0;
    const int32_t a = vector_angle(other->x - runner->x, other->y - runner->y);
    const int32_t r = angle_diff(a, heading);
    if (int_abs(r) >= 64)
        return 0;
    const auto side = static_cast<uint8_t>(r >= 0 ? a - 64 : a + 64);
    const int32_t qx = other->x + fixed_sin(side, CLEARANCE), qy = other->y + fixed_cos(side, CLEARANCE);
    // Mostly the angle between him and the point beside him settles it.
    const int32_t sure = angles_sure_apart(other->x - runner->x, other->y - runner->y, qx - runner->x, qy - runner->y,
                                           int_abs(r));
    if (sure >= 0)
        return sure;
    const int32_t q = vector_angle(qx - runner->x, qy - runner->y);
    return int_abs(angle_diff(a, q)) > int_abs(r) ? 1 : 0;
}

// A slower man straight ahead of the runner is not timed here.
PlayerSlot* find_intercepting_player(const PlayerSlot* runner, const PlayerSlot* excluded, int32_t px, int32_t py)
{
    const int32_t s0 = runner->speed;
    if (s0 == 0)
        fatal_error_sub(FATAL_MATHS, 0, "Cannot calculate intercept time, one or both of the players have 0 velocity", 0);
    const auto h = static_cast<uint8_t>(vector_angle(px - runner->x, py - runner->y));
    const int32_t to_point = distance(runner->x, runner->y, px, py);
    int64_t best = 0x7FFFFFFF;
    PlayerSlot* found = nullptr;
    for (int i = 0; i < match_globals.active_men_count; ++i) {
        PlayerSlot* other = match_globals.active_men[i];
        if (other == runner || other == excluded)
            continue;
        const int32_t dx = other->x - runner->x, dy = other->y - runner->y;
        const int32_t d = vector_length(dx, dy);
        const int32_t a = vector_angle(dx, dy);
        int32_t measure, mx, my;
        if (other->speed == 0) {
            if (!can_reach_path_at(runner, other, d, to_point, h))
                continue;
            measure = d;
            mx = other->x;
            my = other->y;
        } else {
            const int32_t A = int_abs(angle_diff(h, a));
            if (A < 16)
                continue;
            const auto h1 = static_cast<uint8_t>(other->wanted_facing);
            int32_t runner_leg, other_leg;
            if (!legs_by_law_of_sines(A, a, h1, d, &runner_leg, &other_leg) ||
                !arrive_together(runner_leg, s0, other_leg, other->speed) || runner_leg >= to_point)
                continue;
            measure = runner_leg;
            mx = other->x + fixed_sin(h1, other_leg);
            my = other->y + fixed_cos(h1, other_leg);
        }
        if (measure < best) {
            best = measure;
            found = other;
            meeting_x = mx;
            meeting_y = my;
        }
    }
    return found;
}

void clear_contest_links()
{
    for (TeamRecord& team : team_records)
        for (int i = 0; i < men_in_use(); ++i)
            team.slots[i].contest_group = nullptr;
}

int32_t return_not(void*, int32_t second) { return second ? 0 : 1; }
int32_t return_fourth(void*, void*, void*, int32_t fourth) { return fourth; }
void* return_null() { return nullptr; }
