#include "match/set_kicks.h"

#include "match/ball.h"
#include "match/ball_contacts.h"
#include "match/game_maths.h"
#include "match/ground.h"
#include "match/interchange.h"
#include "match/man_behaviours.h"
#include "match/match_flow.h"
#include "match/match_hooks.h"
#include "match/match_setup.h"
#include "match/officials.h"
#include "match/proposals.h"
#include "match/set_play_director.h"
#include "match/stoppages.h"
#include "model/anim_table.h"
#include "model/skeleton.h"
#include "players/anim_driver.h"
#include "players/anim_names.h"
#include "players/contact_tables.h"
#include "players/frame_events.h"
#include "players/kicks.h"
#include "players/locomotion.h"
#include "players/man_display.h"
#include "players/man_queries.h"
#include "players/movement.h"
#include "players/occupancy.h"
#include "players/team_ai.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

const int16_t ground_edge_correction[95] = {};

namespace {

MatchGlobals& G() { return match_globals; }


struct Point {
    int32_t x, y;
};
const Point relative_leads[4][4] = {
    {{6400, 0}, {2560, 3840}, {2560, -3840}, {10240, 2560}},
    {{5120, 0}, {3840, 1280}, {3840, -1280}, {7680, -1280}},
    {{3840, 0}, {6400, 2560}, {6400, -2560}, {6656, -2560}},
    {{5632, 1280}, {5120, 2560}, {3840, 2560}, {6656, -2560}},
};
const Point near_goal_leads[4][4] = {
    {{17920, 0}, {19200, 3840}, {20480, -3840}, {15360, 2560}},
    {{20480, 0}, {17920, 1280}, {17920, -1280}, {20480, -1280}},
    {{17920, 1792}, {15360, 5120}, {20480, -5120}, {15360, -2560}},
    {{17920, 1280}, {15360, 2560}, {17920, -2560}, {14336, -2560}},
};
const Point short_options[4][4] = {
    {{1024, 1280}, {1024, -1280}, {-1536, 1024}, {1792, 512}},
    {{1536, 1536}, {1536, -512}, {-1024, -1024}, {1280, 768}},
    {{1280, 1536}, {1280, -1280}, {-1536, -1024}, {1536, 768}},
    {{1536, 768}, {1280, -1024}, {-1024, 1024}, {1536, 768}},
};

bool restart_state(int32_t s)
{
    return state_in(s, {SET_KICK_START, SET_KICK_FLIGHT, MARK, MARK_KICK_PENDING, FREE_KICK, IDLE_56}) ||
           (s >= KICK_OUT_SETUP && s <= KICK_OUT_FORMING_PLAN_7);
}

PlayerSlot* kicker() { return G().controlled_man_a; }
PlayerSlot* on_mark() { return G().controlled_man_b; }

bool excluded_for_lead(const PlayerSlot* m, const PlayerSlot* k, PlayerSlot* const* used, int n)
{
    const MatchGlobals& g = G();
    if (m == k || m == g.ball_holder || (m->man_flags & MAN_OUT_OF_PLAY) || man_is_busy(m) || m->busy_flag)
        return true;
    for (int i = 0; i < n; ++i)
        if (used[i] == m)
            return true;
    return false;
}

// The nearest teammate of the kicker to (x, y): the list from its last entry
// down to the second, so the man nearest the ball is never taken.
PlayerSlot* nearest_for_lead(const PlayerSlot* k, int32_t x, int32_t y, PlayerSlot* const* used, int n, bool approx)
{
    const MatchGlobals& g = G();
    PlayerSlot* best = nullptr;
    int32_t best_d = 256000;
    for (int i = g.active_men_count - 1; i >= 1; --i) {
        PlayerSlot* m = g.active_men[i];
        if (!m || m->side != k->side || excluded_for_lead(m, k, used, n))
            continue;
        const int32_t d = approx ? approx_vector_length(m->x - x, m->y - y) : vector_length(m->x - x, m->y - y);
        if (d < best_d) {
            best_d = d;
            best = m;
        }
    }
    return best;
}

void post_lead(PlayerSlot* m, ManAction action, int32_t x, int32_t y, uint16_t priority, bool standing_rule)
{
    if (standing_rule && m->speed == 0 && vector_length(m->x - x, m->y - y) <= 512) {
        x = m->x;
        y = m->y;
    }
    post_man_message(m, action, nullptr, 0, clamp16(x), clamp16(y), priority);
}

void run_up_toward_goal(PlayerSlot* k)
{
    const auto gx = static_cast<int16_t>(attacked_goal_x(k));
    propose_kick_in_spot(k, gx, 0);
}

void man_on_mark_stands(PlayerSlot* m, uint16_t stand_priority)
{
    const MatchGlobals& g = G();
    if (m->arrived) {
        if (is_standing_anim(m))
            react_to_controlled_player(m);
        if (!m->contest_group)
            post_man_message(m, ACT_STAND_THE_MARK, nullptr, 0, g.mark_x, g.mark_y, stand_priority);
    } else {
        post_man_message(m, ACT_MOVE_TO_POINT, nullptr, 0, g.mark_x, g.mark_y, 2);
    }
}

void chase_kicker(PlayerSlot* m, uint16_t priority)
{
    post_man_message(m, ACT_CHASE_MAN, kicker(), 0, kicker() ? kicker()->x : m->x, kicker() ? kicker()->y : m->y,
                     priority);
}

void others_clear_of_mark(PlayerSlot* m)
{
    const MatchGlobals& g = G();
    run_to_spot_clear_of_mark(m, m->team->formation_spots, g.mark_x, g.mark_y, 3072);
}

// The point the set kick goes at: its target man where he stands, else its
// target point.
void set_kick_aim(int16_t* x, int16_t* y)
{
    const MatchGlobals& g = G();
    const PlayerSlot* t = g.kick_target_man;
    *x = t ? t->x : g.kick_target_x;
    *y = t ? t->y : g.kick_target_y;
}

void send_persons_taker_to_run_up(PlayerSlot* m);

// The shared body of states 42, 45 and 9.
void take_or_follow(bool flight)
{
    MatchGlobals& g = G();
    PlayerSlot* k = kicker();
    if (!k)
        return;
    if (g.play_on_called && g.aiming_mode != 1)
        place_leads_to_targets(k);
    else if (flight)
        place_leads_for_set_kick(k, g.mark_x, g.mark_y, 2);
    else if ((g.ball_holder && is_kicking(g.ball_holder)) || (ball_state.flight_flags & FLIGHT_KICKED))
        place_leads_to_targets(k);
    else
        place_leads_for_set_kick(k, g.mark_x, g.mark_y, 2);
    if (!flight)
        g.set_kick_camera = g.ball_holder && is_kicking(g.ball_holder) ? 2 : 0;
    for_free_men_backwards([&](PlayerSlot* m) {
        if (m == k) {
            if (flight) {
                post_man_message(m, ACT_STAND, nullptr, 0, m->x, m->y, 1);
            } else if (m->contest_group) {
                if (m->action != m->set_action)
                    send_persons_taker_to_run_up(m);
            } else if (int16_t x, y; send_taker_to_run_up(m, &x, &y)) {
                // Standing off his run-up (put there by a fight, say), or
                // where it would carry him over the boundary before the ball
                // left his foot.
                post_man_message(m, ACT_WALK_TO_SPOT, nullptr, 0, x, y, 255);
            } else {
                post_man_message(m, ACT_SET_SHOT, g.kick_target_man, static_cast<uint16_t>(g.kick_target_kind),
                                 g.kick_target_x, g.kick_target_y, 255);
            }
            return;
        }
        if (m == on_mark()) {
            if (m->arrived) {
                if (is_standing_anim(m) && !g.tackle_allowed)
                    react_to_controlled_player(m);
                if (m->contest_group)
                    return;
                if (g.tackle_allowed) {
                    const uint32_t s = m->secondary_animation;
                    if (s == ANIM_START_MARK_SPOIL || s == ANIM_HOLD_MARK_SPOIL)
                        set_man_animation(m, ANIM_FINISH_MARK_SPOIL, 0, 4.0);
                    chase_kicker(m, flight ? 10 : 255);
                    if (k == g.ball_holder) {
                        propose_tackle_carrier(m);
                        rate_teammate_options(m);
                        propose_smother(m);
                    }
                } else {
                    post_man_message(m, ACT_STAND_THE_MARK, nullptr, 0, g.mark_x, g.mark_y, 255);
                }
            } else if (g.tackle_allowed) {
                chase_kicker(m, flight ? 10 : 255);
            } else {
                post_man_message(m, ACT_MOVE_TO_POINT, nullptr, 0, g.mark_x, g.mark_y, 2);
            }
            return;
        }
        others_clear_of_mark(m);
        if (m->side != k->side)
            follow_direct_opponent(m, 0);
    });
}

// The pace a man carries into a kick: none, the step he takes now, or his
// top speed (a running kick's stride takes him on to it before the release).
enum CarriedPace { STANDING_STILL, PACE_AS_NOW, PACE_AT_TOP_SPEED };

// Where the ball leaves his foot in `animation` begun at (x, y), its root
// travelling on `heading`: that travel to the release and the ball at his
// foot then, as he faces `facing`; and his own motion carried on to the
// release at the driver's pace (TICKS_PER_ANIM_FRAME), at `pace`.
void kick_release_point(PlayerSlot* m, int32_t x, int32_t y, int32_t animation, uint8_t heading, uint8_t facing,
                        CarriedPace pace, int16_t* rx, int16_t* ry)
{
    const int32_t release = anim_release_frame(static_cast<uint32_t>(animation));
    int64_t ticks = pace == STANDING_STILL ? 0 : std::lround(release * TICKS_PER_ANIM_FRAME);
    // His step scaled to his top speed: the ticks as many steps of that length.
    if (pace == PACE_AT_TOP_SPEED && m->speed > 0 && m->top_speed > m->speed)
        ticks = ticks * m->top_speed / m->speed;
    int32_t foot[3] = {}, run[3];
    if (const PafAnimation* data = animation_data(animation); !data || data->separate_ball != 1)
        get_joint_position(foot, m, static_cast<uint32_t>(animation), 0, release, facing, JOINT_BALL);
    get_animation_displacement(run, static_cast<uint32_t>(animation), 0, release, heading);
    *rx = clamp16(static_cast<int32_t>(x + foot[0] + (run[0] >> 8) + ((man_step_x_fixed(m) * ticks) >> 16)));
    *ry = clamp16(static_cast<int32_t>(y + foot[2] + (run[2] >> 8) + ((man_step_y_fixed(m) * ticks) >> 16)));
}

// A person's man holding his mark outside the ground has neither kick nor
// play-on there (the ball would leave his foot outside): he walks in, and
// has them again once inside. His run-up spot lies by the mark, which a
// catch over the line leaves outside the ground, where the man on the mark
// stands in his way.
void walk_in(PlayerSlot* k);

void award_pause(bool free_kick)
{
    MatchGlobals& g = G();
    PlayerSlot* k = kicker();
    if (!k)
        return;
    if (free_kick && g.ball_holder && g.ball_holder != k) {
        g.ball_holder->ball_coming = 1;
        give_ball_to(nullptr);
    }
    const int32_t d = find_opponent(k);
    place_leads_for_set_kick(k, g.mark_x, g.mark_y, 3);
    for (int i = g.active_men_count - 1; i >= 0; --i) {
        PlayerSlot* m = g.active_men[i];
        if (!m || !m->team)
            continue;
        if (free_kick)
            m->man_flags &= static_cast<uint16_t>(~MAN_IN_CONTEST);
        if (m->busy_flag)
            continue;
        if (m == on_mark()) {
            m->ball_coming = 1;
            post_man_message(m, ACT_MOVE_TO_POINT, nullptr, 0, g.mark_x, g.mark_y, 2);
            if (m->arrived && is_standing_anim(m))
                react_to_controlled_player(m);
            continue;
        }
        if (free_kick && m == g.offender && g.free_kick_kind != FREE_KICK_OUT_ON_THE_FULL)
            offender_face_umpire(m);
        if (m != k) {
            others_clear_of_mark(m);
            if (m->side == g.awarded_side && m->position_role == 12)
                spread_wide_man(m);
            if (on_mark() && m->side == on_mark()->side && m->spot != k)
                follow_direct_opponent(m, 0);
            continue;
        }
        if (m->man_flags2 & MAN2_IN_AIR)
            continue;
        if (free_kick && !g.ball_holder && !g.umpire_with_ball && g.ball_returned) {
            post_man_message(m, ACT_GO_FOR_BALL, nullptr, 0, ball_whole_x(), ball_whole_y(), 10000);
            loose_ball_support_d(m);
            continue;
        }
        if (!free_kick && m->team->human_count && !holder_may_kick_from(m))
            walk_in(m);
        else
            run_up_toward_goal(m);
        // Only after a mark may a computer kicker play on; a free kick's
        // taker who shot from the award would leave it waiting for good.
        const bool computer_inside = !m->team->human_count && in_field(m->x, m->y);
        if (!free_kick && computer_inside) {
            const int32_t range = 9216 + person_skill(m, 20) * 5120 / 255 + (m->contest_group ? 1280 : 0);
            const bool past = (g.flow_flags & TIME_ON) ? g.period_clock > g.play_on_mark : g.period_clock < g.play_on_mark;
            if (!in_goal_range(m, range, m->x, m->y) && g.ball_holder == m && past && d >= 1025) {
                carrier_react_to_opponent(m, d);
                carrier_look_for_lead(m, nullptr, d);
            }
            // He shoots from where he stands only once his leap's landing is
            // over (how it leaves him moving is not known before) and when
            // his shot lets the ball go in the ground wherever its aim
            // strays: his leap can land him on the goal line facing out, or
            // carry him on towards it, and his kick's stride (or his run
            // going on under it) takes him over it. There he goes back for
            // his kick from the mark instead.
            if (!(m->man_flags & MAN_BUSY) && shot_lets_go_inside(m))
                carrier_consider_shot(m);
        }
    }
}

// How far in from the edge of the ground a person's man stands before his
// kick from his mark, a metre and a half: beyond a standing kick's stride
// and the ball at his foot.
constexpr int32_t KICK_FROM_MARK_REACH = 384;

} // namespace

bool holder_may_kick_from(const PlayerSlot* m)
{
    if (G().match_state == MARK && m->team && m->team->human_count)
        return in_field_by(m->x, m->y, KICK_FROM_MARK_REACH);
    return in_field(m->x, m->y);
}

// How far inside the ground the shot's foreseen release must lie, a metre
// and a half: the turn still under way as he shoots (a mark on the goal
// line turns him round to it) carries him on past where his kick's own
// travel takes him, over the line from a mark a metre and a half inside it.
constexpr int32_t SHOT_RELEASE_MARGIN = 384;

// For each aim his kick may stray to (`stray` either way of `direction`):
// the kick he plays for his pace and the turn to it (a standing kick, or a
// running one whose stride carries him on), its root travel to the release
// and the ball at his foot then, and his own motion carried on to the
// release (a kick turned across his run leaves him moving on), at his pace
// now and at his top speed (a running kick's stride speeds him up to it);
// as he faces and as the kick turns him.
bool kick_lets_go_inside(PlayerSlot* m, uint8_t direction, int32_t distance, int32_t stray)
{
    for (int32_t s = -stray; s <= stray; ++s) {
        const KickChoice kick = kick_for_target(m, static_cast<uint8_t>(direction + s), distance);
        for (const uint8_t heading : {static_cast<uint8_t>(m->facing), static_cast<uint8_t>(kick.heading)})
            for (const CarriedPace pace : {PACE_AS_NOW, PACE_AT_TOP_SPEED}) {
                int16_t x, y;
                kick_release_point(m, m->x + fixed_sin(heading, SHOT_RELEASE_MARGIN),
                                   m->y + fixed_cos(heading, SHOT_RELEASE_MARGIN), kick.animation, heading,
                                   static_cast<uint8_t>(m->facing), pace, &x, &y);
                if (!in_field(x, y))
                    return false;
            }
    }
    return true;
}

bool shot_lets_go_inside(PlayerSlot* m)
{
    // He stands that far inside himself: facing up the ground by the goal
    // line, the kick turned round to the goal behind him carries him back
    // over the line, which the kick's own travel below does not foresee.
    if (!in_field_by(m->x, m->y, SHOT_RELEASE_MARGIN))
        return false;
    return kick_lets_go_inside(m, shot_angle_to_goal(m), kick_range(m), SHOT_AIM_STRAY);
}

namespace {
// The run-up spot goes back a step of this length at a time, and its kick
// must let the ball go as far inside the ground: farther than a taker stops
// from a spot he walks to, so that his kick from where he stops goes inside
// too.
constexpr int32_t RUN_UP_STEP_BACK = 128;
// Never farther back than the run-up and stride of the set kick itself.
constexpr int32_t RUN_UP_MOST_BACK = 4096;
// How far off the line from his mark back to his stand a taker may stand
// and still run up from where he is: wider than the men standing round his
// stand leave a taker stopped short of it.
constexpr int32_t RUN_UP_LINE_REACH = 512;
// A taker sent back to his stand stands there once his walk has stopped him
// within this of it on each axis: the walk stops him within half of it and
// keeps him stopped within all of it. (Stopped elsewhere, at a turn of his
// way round a man, he walks on.)
constexpr int32_t STAND_REACHED = 84;

// How far (x, y) lies from the line between the mark and the stand (sx, sy).
int32_t off_run_up_line(int32_t x, int32_t y, int32_t sx, int32_t sy)
{
    const MatchGlobals& g = G();
    const int64_t ux = sx - g.mark_x, uy = sy - g.mark_y;
    const int64_t px = x - g.mark_x, py = y - g.mark_y;
    const int64_t along = ux * px + uy * py;
    const int64_t length2 = ux * ux + uy * uy;
    if (along <= 0 || length2 == 0)
        return vector_length(static_cast<int32_t>(px), static_cast<int32_t>(py));
    if (along >= length2)
        return vector_length(x - sx, y - sy);
    const int64_t across = ux * py - uy * px;
    const int64_t length = vector_length(static_cast<int32_t>(ux), static_cast<int32_t>(uy));
    return static_cast<int32_t>((across < 0 ? -across : across) / length);
}

// Whether the taker stands on his run-up: at his mark, or behind it within
// reach of the line back to his stand on his kick's line (x, y) or of the
// line back to his stand straight back from the goal (sx, sy).
bool on_run_up(const PlayerSlot* k, int16_t x, int16_t y, int16_t sx, int16_t sy)
{
    return off_run_up_line(k->x, k->y, x, y) <= RUN_UP_LINE_REACH ||
           off_run_up_line(k->x, k->y, sx, sy) <= RUN_UP_LINE_REACH;
}
} // namespace

bool set_kick_lets_go_outside(PlayerSlot* k, int32_t x, int32_t y, uint8_t heading, int32_t margin)
{
    int16_t rx, ry;
    // He turns to his kick's line before his run-up starts.
    kick_release_point(k, x + fixed_sin(heading, margin), y + fixed_cos(heading, margin), ANIM_KICKSET, heading, heading,
                       STANDING_STILL, &rx, &ry);
    return !in_field(rx, ry);
}

namespace {
// A taker on the move turns to his kick's line as its run-up begins: the
// run-up travels as much as an eighth of a turn either way of that line.
constexpr int32_t TURN_INTO_RUN_UP = 32;

// Whether his set kick begun here on the move, turned to `heading`, may let
// the ball go outside the ground: the pace he carries into its run-up takes
// him on, as far as it goes at that pace until the release, along the
// kick's line or as far off it as his turn leaves the run-up.
bool kick_on_the_move_lets_go_outside(PlayerSlot* k, uint8_t heading)
{
    const int64_t ticks = std::lround(anim_release_frame(ANIM_KICKSET) * TICKS_PER_ANIM_FRAME);
    const int64_t pace = approx_vector_length(man_step_x_fixed(k) >> 8, man_step_y_fixed(k) >> 8);
    for (const int32_t turn : {0, -TURN_INTO_RUN_UP, TURN_INTO_RUN_UP})
        if (set_kick_lets_go_outside(k, k->x, k->y, static_cast<uint8_t>(heading + turn),
                                     static_cast<int32_t>(pace * ticks >> 8)))
            return true;
    return false;
}

// How far from every other man a taker's run-up starts, when he steps back
// to one past the men standing on his way.
constexpr int32_t CLEAR_OF_MEN = 384;

bool man_stands_near(const PlayerSlot* k, int32_t x, int32_t y)
{
    const MatchGlobals& g = G();
    for (int i = 0; i < g.active_men_count; ++i) {
        const PlayerSlot* m = g.active_men[i];
        if (m && m != k && std::abs(m->x - x) < CLEAR_OF_MEN && std::abs(m->y - y) < CLEAR_OF_MEN)
            return true;
    }
    return false;
}

// From (x, y), back along his line to `heading` to the first place where
// his kick lets the ball go inside the ground (and, with `clear_of_men`,
// where no other man stands); as far back as a run-up goes, and no farther.
void step_back_along_line(PlayerSlot* k, uint8_t heading, bool clear_of_men, int16_t* x, int16_t* y)
{
    const int32_t x0 = *x, y0 = *y;
    for (int32_t back = RUN_UP_STEP_BACK; back <= RUN_UP_MOST_BACK; back += RUN_UP_STEP_BACK) {
        *x = clamp16(x0 - fixed_sin(heading, back));
        *y = clamp16(y0 - fixed_cos(heading, back));
        if (!(clear_of_men && man_stands_near(k, *x, *y)) &&
            !set_kick_lets_go_outside(k, *x, *y, heading, RUN_UP_STEP_BACK))
            return;
    }
}
} // namespace

bool keep_run_up_inside(PlayerSlot* k, uint8_t heading, int16_t* x, int16_t* y)
{
    if (!set_kick_lets_go_outside(k, *x, *y, heading, 0))
        return false;
    step_back_along_line(k, heading, false, x, y);
    return true;
}

namespace {

// How far a taker left outside the ground walks in at a time, towards the
// middle of the ground.
constexpr int32_t WALK_IN_STEP = 512;

// The point a taker left outside the ground walks to before he kicks (none
// is let go from there): WALK_IN_STEP from him towards the middle; with
// `clear_of_men`, turned as little as it takes to one where no other man
// stands (the man on the mark stands in the way of one who fetched the ball
// from behind it), if there is one.
void walk_in_point(const PlayerSlot* k, int16_t* x, int16_t* y, bool clear_of_men = false)
{
    const auto in = static_cast<uint8_t>(vector_angle(-k->x, -k->y));
    const auto step_towards = [&](int32_t turn) {
        const auto a = static_cast<uint8_t>(in + turn);
        *x = clamp16(k->x + fixed_sin(a, WALK_IN_STEP));
        *y = clamp16(k->y + fixed_cos(a, WALK_IN_STEP));
    };
    for (const int32_t turn : {0, 16, -16, 32, -32, 48, -48, 64, -64}) {
        step_towards(turn);
        if (!clear_of_men || !man_stands_near(k, *x, *y))
            return;
    }
    step_towards(0);
}

void walk_in(PlayerSlot* k)
{
    int16_t x, y;
    walk_in_point(k, &x, &y);
    post_man_message(k, ACT_WALK_TO_SPOT, nullptr, 0, x, y, 255);
}

// Whether the taker has come to a stop short of the spot (x, y) he walks
// to: held short of it by a man in his way, or his walk turned back to where
// he stands by one standing by it.
bool stopped_short_of(const PlayerSlot* k, int16_t x, int16_t y)
{
    if (k->speed != 0)
        return false;
    return (k->held_short && k->held_short_x == x && k->held_short_y == y) ||
           (k->action == ACT_WALK_TO_SPOT && k->arrived && k->target_x == k->x && k->target_y == k->y);
}


// His stand straight back from the goal, where the award sent him.
void taker_stand(PlayerSlot* k, int16_t* sx, int16_t* sy)
{
    kick_in_spot(k, static_cast<int16_t>(attacked_goal_x(k)), 0, sx, sy);
}

// Whether a taker sent back to his stand (sx, sy) walks on to it. Once he
// stands there, or has come to a stop short of it (a man in his way, or the
// mark's man standing on it), his walk back is over for this kick: he kicks
// from as near as he came, and is never sent back again.
bool walk_back_goes_on(PlayerSlot* k, int16_t sx, int16_t sy)
{
    MatchGlobals& g = G();
    const bool at_stand =
        k->arrived && std::abs(k->x - sx) <= STAND_REACHED && std::abs(k->y - sy) <= STAND_REACHED;
    const bool stopped_short = k->held_short || (k->arrived && k->speed == 0);
    if (!at_stand && !stopped_short)
        return true;
    g.taker_to_stand = TAKER_WALKED_BACK;
    return false;
}

// Whether the taker, his kick now his to take, is sent back to his stand
// (sx, sy): found off his run-up (neither at his mark nor behind it near the
// line back to his run-up spot (x, y) or to his stand), where a fight left
// him with the ball he fetched from over the boundary, say, or already on
// his way there; or found outside the ground even on his run-up's line: run
// up from there along the boundary, his kick lets the ball go on the line.
bool sent_back_to_stand(PlayerSlot* k, int16_t x, int16_t y, int16_t sx, int16_t sy)
{
    MatchGlobals& g = G();
    if (g.taker_to_stand == TAKER_SENT_BACK)
        return walk_back_goes_on(k, sx, sy);
    const bool may_run_up = on_run_up(k, x, y, sx, sy) && in_field(k->x, k->y);
    if (g.taker_to_stand != TAKER_NOT_SENT_BACK || may_run_up)
        return false;
    g.taker_to_stand = TAKER_SENT_BACK;
    return true;
}

// Where a taker whose walk back has ended goes before he kicks (x, y), and
// whether he goes anywhere: outside the ground, he walks in; inside it, he
// goes on to where he walks and kicks from where he stops, standing where
// his kick lets the ball go inside the ground, else stepped back along his
// own line to the aim (tx, ty) until it does. Not sent on to his run-up
// spot: by the boundary, his way to it round the man on the mark can take
// him out again, to be walked in again, for as long as the kick waits.
bool walked_back_taker_stops(PlayerSlot* k, int16_t tx, int16_t ty, int16_t* x, int16_t* y)
{
    if (!in_field(k->x, k->y)) {
        walk_in_point(k, x, y);
        return true;
    }
    if (k->speed != 0) {
        const bool walking = k->action == ACT_WALK_TO_SPOT && !k->arrived;
        *x = walking ? k->target_x : k->x;
        *y = walking ? k->target_y : k->y;
        return true;
    }
    *x = k->x;
    *y = k->y;
    return keep_run_up_inside(k, static_cast<uint8_t>(vector_angle(tx - k->x, ty - k->y)), x, y);
}

} // namespace

bool send_taker_to_run_up(PlayerSlot* k, int16_t* x, int16_t* y)
{
    MatchGlobals& g = G();
    if (k->man_flags & (MAN_BUSY | MAN_KICKING))
        return false;
    int16_t tx, ty;
    set_kick_aim(&tx, &ty);
    const bool moved_back = kick_in_spot(k, tx, ty, x, y);
    if (moved_back && k->action == ACT_WALK_TO_SPOT && !k->arrived && k->target_x == *x && k->target_y == *y)
        return true;
    const bool taking = g.match_state == MARK_KICK_PENDING;
    int16_t sx = 0, sy = 0;
    if (taking) {
        taker_stand(k, &sx, &sy);
        if (g.taker_to_stand == TAKER_SENT_BACK && walk_back_goes_on(k, sx, sy)) {
            *x = sx;
            *y = sy;
            return true;
        }
        if (g.taker_to_stand == TAKER_WALKED_BACK)
            return walked_back_taker_stops(k, tx, ty, x, y);
    }
    // Sent on to his spot for the pace he carries, he walks on until he
    // stops: judged again as he slows, a kick begun on the turn to its line
    // picks the pace up again and sends him on again, round his spot, never
    // standing to kick.
    if (g.taker_walks_on_to_spot) {
        if (k->speed != 0)
            return true;
        g.taker_walks_on_to_spot = 0;
    }
    // Where his kick lets the ball go is judged from a stand: a set kick
    // begun on the move carries his pace on through its run-up, past where
    // the standing kick lets it go. Still moving, he goes on to his spot.
    if (moved_back && k->speed != 0)
        return true;
    const auto to_aim = static_cast<uint8_t>(vector_angle(tx - k->x, ty - k->y));
    if (set_kick_lets_go_outside(k, k->x, k->y, to_aim, 0)) {
        // Come to a stop on the spot he was sent to and still too near the
        // line (that spot was measured along the line from his mark to his
        // aim, he stands off it), he steps back from where he stands along
        // his own line to the aim, to where his kick lets the ball go.
        if (k->speed == 0 && std::abs(k->x - *x) <= STAND_REACHED && std::abs(k->y - *y) <= STAND_REACHED) {
            *x = k->x;
            *y = k->y;
            keep_run_up_inside(k, to_aim, x, y);
        } else if (stopped_short_of(k, *x, *y)) {
            // Stopped short of it by a man standing on it (his spot, moved
            // back from the mark, can lie on the ring the others keep clear
            // of it), he steps back along his own line to a place clear of
            // the men, where his kick lets the ball go: sent on to the spot,
            // he stands against the man on it until his time runs out.
            *x = k->x;
            *y = k->y;
            step_back_along_line(k, to_aim, true, x, y);
        }
        return true;
    }
    // Nor does he begin it on his way to a spot near the boundary where the
    // pace he carries into its run-up would take him over the line before
    // the ball left his foot: he goes on to his spot and kicks from there.
    if (k->speed != 0 && kick_on_the_move_lets_go_outside(k, to_aim)) {
        g.taker_walks_on_to_spot = 1;
        return true;
    }
    // A set kick is run up from its mark or from behind it.
    if (!taking || !sent_back_to_stand(k, *x, *y, sx, sy))
        return false;
    *x = sx;
    *y = sy;
    return true;
}

bool hold_set_kick_till_inside(PlayerSlot* k, uint8_t heading)
{
    // Outside the ground his kick waits however it is aimed: behind a mark
    // on the line, the man on the mark stands in the way of a run-up into
    // the ground, and the ball leaves his foot where he stands.
    const bool outside = !in_field(k->x, k->y);
    const bool standing_out = set_kick_lets_go_outside(k, k->x, k->y, heading, 0);
    if (!outside && !standing_out && !(k->speed != 0 && kick_on_the_move_lets_go_outside(k, heading)))
        return false;
    int16_t x = k->x, y = k->y;
    if (outside)
        walk_in_point(k, &x, &y, true);
    else if (standing_out)
        step_back_along_line(k, heading, true, &x, &y);
    k->target_x = x;
    k->target_y = y;
    k->action = ACT_RUN_TO_SPOT;
    return true;
}

bool hold_kick_from_mark(PlayerSlot* k, int16_t tx, int16_t ty)
{
    // Below a jog his kick stands him where he is. Faster, a running catch
    // by the boundary carries him on along it, and his kick begun on the
    // move carries him on through it, over the line: he comes to a stop
    // first.
    if (k->speed < JOG_KICK_SPEED ||
        kick_lets_go_inside(k, static_cast<uint8_t>(vector_angle(tx - k->x, ty - k->y)),
                            vector_length(tx - k->x, ty - k->y), 0))
        return false;
    k->target_x = k->x;
    k->target_y = k->y;
    k->action = ACT_RUN_TO_SPOT;
    return true;
}

namespace {

// The person's taker, before his kick: sent back to his stand as the
// computer's is when his kick is his to take off his run-up; else, once his
// aim lies within 16 of the kick's line, to his run-up spot behind the mark
// on the line of his aim, kept inside the ground as the computer's is.
void send_persons_taker_to_run_up(PlayerSlot* m)
{
    const MatchGlobals& g = G();
    // His kick made and waiting, he goes where its hold sends him.
    if (g.meter_kick_held)
        return;
    const uint8_t aim = static_cast<uint8_t>(vector_angle(m->aim_x - g.mark_x, m->aim_y - g.mark_y));
    int16_t x, y;
    kick_in_spot(m, m->aim_x, m->aim_y, &x, &y);
    if (g.match_state == MARK_KICK_PENDING && !(m->man_flags & (MAN_BUSY | MAN_KICKING))) {
        int16_t sx, sy;
        taker_stand(m, &sx, &sy);
        const bool sent_back = sent_back_to_stand(m, x, y, sx, sy);
        if (sent_back || (g.taker_to_stand == TAKER_WALKED_BACK && !in_field(m->x, m->y))) {
            if (!sent_back)
                walk_in_point(m, &sx, &sy);
            m->target_x = sx;
            m->target_y = sy;
            m->action = ACT_RUN_TO_SPOT;
            return;
        }
    }
    if (std::abs(angle_diff(aim, g.kick_direction)) > 16)
        return;
    m->target_x = x;
    m->target_y = y;
    m->action = ACT_RUN_TO_SPOT;
}

} // namespace

int32_t lead_set() { return G().cycle_counter & 3; }

void cycle_counter4() { G().cycle_counter = (G().cycle_counter + 1) % 4; }

void hold_free_kick_award() { award_pause(true); }
void hold_mark_award() { award_pause(false); }
void take_set_kick() { take_or_follow(false); }
void follow_set_kick_flight() { take_or_follow(true); }

void take_set_shot()
{
    MatchGlobals& g = G();
    PlayerSlot* k = kicker();
    if (!k)
        return;
    if (g.play_on_called && g.aiming_mode != 1)
        place_leads_to_targets(k);
    else
        place_leads_for_set_kick(k, g.mark_x, g.mark_y, 2);
    for_free_men_backwards([&](PlayerSlot* m) {
        if (m == k) {
            if (m->contest_group) {
                if (m->action != m->set_action) {
                    const uint8_t aim = static_cast<uint8_t>(vector_angle(m->aim_x - g.mark_x, m->aim_y - g.mark_y));
                    m->target_x = m->x;
                    m->target_y = m->y;
                    m->action = ACT_RUN_TO_SPOT;
                    m->wanted_facing = aim;
                    m->action_arg = aim;
                }
            } else {
                post_man_message(m, ACT_SET_SHOT, g.kick_target_man, static_cast<uint16_t>(g.kick_target_kind),
                                 g.kick_target_x, g.kick_target_y, 255);
            }
            return;
        }
        if (m == on_mark()) {
            man_on_mark_stands(m, 1);
            return;
        }
        if (m->side != k->side && m->team->setup_choice == 0 && follow_direct_opponent(m, 1))
            return;
        others_clear_of_mark(m);
    });
}

void return_ball_to_kicker()
{
    MatchGlobals& g = G();
    PlayerSlot* k = kicker();
    const int16_t x0 = g.end_side_word != 1 ? 23794 : -23794;
    if (k && !g.ball_returned) {
        PlayerSlot* fetcher = nullptr;
        for (int i = 1; i <= 2; ++i)
            if (official_slots[i].official_job == JOB_RETURN_BALL)
                fetcher = &official_slots[i];
        if (!fetcher)
            g.ball_returned = 1;
        else if (fetcher->job_step < 4)
            post_man_message(k, ACT_WALK_OFF, nullptr, 0, x0, 0, 1200);
        else
            g.ball_returned = 1;
    }
    if (k && g.ball_returned) {
        loose_ball_support_d(k);
        if (g.ball_holder == k) {
            if (!k->arrived) {
                post_man_message(k, ACT_MOVE_TO_POINT, nullptr, 0, x0, 0, 1200);
            } else {
                k->wanted_facing = k->team && k->team->side == 2 ? 64 : 192;
                if (k->facing == k->wanted_facing)
                    post_man_message(k, ACT_STAND, nullptr, 0, k->x, k->y, 1200);
            }
        } else {
            k->arrived = 0;
            k->effort = 25;
            post_man_message(k, ACT_GO_FOR_BALL, nullptr, 0, ball_whole_x(), ball_whole_y(), 1200);
        }
    }
    if (PlayerSlot* m = on_mark())
        post_man_message(m, ACT_MOVE_TO_POINT, nullptr, 0, g.mark_x, g.mark_y, 2);
}

void hold_behind()
{
    MatchGlobals& g = G();
    PlayerSlot* k = kicker();
    if (!k)
        return;
    // The kicking side's row rises from the bottom, the other's drops from the top.
    const bool first_kicks = team_records[0].side == g.awarded_side;
    presentation::init_team_overlay(&team_records[0], first_kicks ? OVERLAY_KICK_OUT_ROW : OVERLAY_KICK_OUT_ROW_TOP, 8);
    presentation::init_team_overlay(&team_records[1], first_kicks ? OVERLAY_KICK_OUT_ROW_TOP : OVERLAY_KICK_OUT_ROW, 8);
    if (g.ball_holder && g.ball_holder != k) {
        g.ball_holder->ball_coming = 1;
        give_ball_to(nullptr);
    }
    if (g.ball_holder == k)
        post_man_message(k, ACT_WALK_OFF, nullptr, 0, g.awarded_side == 1 ? GOAL_LINE_X : -GOAL_LINE_X, 0, 1500);
}

int32_t follow_direct_opponent(PlayerSlot* man, int32_t force)
{
    const MatchGlobals& g = G();
    PlayerSlot* other = static_cast<PlayerSlot*>(const_cast<void*>(man->spot));
    if (!other || is_queued_for_interchange(other) || other == g.ball_holder)
        return 0;
    // The spot may name a set-play spot rather than a man: only men count.
    bool is_man = false;
    for (const TeamRecord& t : team_records)
        if (other >= &t.slots[0] && other < &t.slots[TEAM_SLOTS])
            is_man = true;
    if (!is_man)
        return 0;
    if (restart_state(g.match_state)) {
        if (!force && other->ball_distance >= 25600)
            return 0;
        return follow_at_marking_offset(man, other, 7) ? 1 : 0;
    }
    if (man->position_role == 9 || force)
        follow_at_marking_offset(man, other, 7);
    return 0;
}

void run_to_adjusted_formation_spot(PlayerSlot* man)
{
    if (!man->team || !man->team->formation_spots)
        return;
    FormationSpot s = spot_for_man(man, man->team->formation_spots, man->number);
    adjust_spot_toward_ball(man, &s.x, &s.y);
    post_man_message(man, ACT_RUN_TO_POINT, nullptr, 0, clamp16(s.x), clamp16(s.y), 2);
}

void propose_clear_of_point(PlayerSlot* man, int32_t r, int32_t x, int32_t y)
{
    const uint8_t a = static_cast<uint8_t>(vector_angle(man->x - x, man->y - y));
    post_man_message(man, ACT_RUN_TO_SPOT, nullptr, 0, clamp16(x + fixed_sin(a, r)), clamp16(y + fixed_cos(a, r)),
                     2255);
}

void adjust_spot_toward_ball(PlayerSlot* man, int32_t* x, int32_t* y)
{
    const MatchGlobals& g = G();
    const int32_t bx = ball_whole_x(), by = ball_whole_y();
    const int32_t dx = bx - *x, dy = by - *y;
    const int32_t d = vector_length(dx, dy);
    // A man's spot and the ball move little a tick: his spot's last bearing
    // mostly still holds, and is kept without the division when it surely does.
    const uint8_t kept = man->spot_bearing;
    const uint8_t a = within_angle(dx, dy, kept) ? kept : static_cast<uint8_t>(vector_angle(dx, dy));
    man->spot_bearing = a;
    *x = (*x + fixed_sin(a, d / 4)) & ~127;
    *y = (*y + fixed_cos(a, d / 4)) & ~127;
    if (state_in(g.match_state, {SET_KICK_START, KICK_PENDING, KICK_OUT_SETUP}) || man->line_byte < 2 ||
        man->line_byte > 7 || !man->team)
        return;
    const int32_t* z = man->team->zone_lines;
    const bool s2 = man->side == 2;
    int32_t* v = nullptr;
    int32_t bound = 0;
    enum { NONE, AT_MOST, AT_LEAST } kind = NONE;
    switch (man->line_byte) {
    case 2: v = y; bound = z[3]; kind = s2 ? AT_MOST : AT_LEAST; break;
    case 3: v = y; bound = z[2]; kind = s2 ? AT_LEAST : AT_MOST; break;
    case 4: v = x; bound = s2 ? z[1] : -z[1]; kind = s2 ? AT_LEAST : AT_MOST; break;
    case 5: v = x; bound = -z[5]; kind = s2 ? NONE : AT_MOST; break;
    case 6: v = x; bound = s2 ? -z[4] : z[4]; kind = s2 ? AT_MOST : AT_LEAST; break;
    default: v = x; bound = -z[0]; kind = s2 ? AT_MOST : NONE; break;
    }
    if (kind == NONE)
        return;
    const bool beyond = kind == AT_MOST ? *v > bound : *v < bound;
    if (!beyond)
        return;
    *v = bound;
    // The table is indexed by |v| / 256; its sign rule carries the direction.
    const int32_t idx = std::abs(*v) / 256;
    if (idx < 95) {
        const int32_t c = ground_edge_correction[idx];
        if (v == x || kind == AT_LEAST)
            *v += c;
        else
            *v -= c;
    }
}

namespace {

// A set kick's lead or short option (used entry e) to the nearest free
// team-mate: by true distance for a lead, the approximate one for a short
// option. Standing within 512 of it he leads from where he stands; he reacts
// at once with his own skill.
void give_set_kick_lead(PlayerSlot* k, ManAction action, int32_t px, int32_t py, uint16_t priority, int e)
{
    MatchGlobals& g = G();
    PlayerSlot* m = nearest_for_lead(k, px, py, g.used_set_kick, 8, action == ACT_SHORT_OPTION);
    if (!m)
        return;
    post_lead(m, action, px, py, priority, true);
    m->lead_reaction_delay = 0;
    m->lead_skill = skill_value(m, 62, 12);
    g.used_set_kick[e] = m;
}

// Pass 1 of the leads: the lead set's slots 0 .. quota 6 - 1 round (x, y),
// each to the nearest free team-mate. The set kick's own form takes a kicker
// of side 2 on the relative leads turned toward the goal he attacks and one
// of side 1 on them mirrored, and both on the near-goal leads within 14322 of
// their goal; the older twin turns the relative leads toward the goal for
// either side and has no near-goal set.
void offer_set_kick_leads(PlayerSlot* k, int32_t x, int32_t y, bool twin)
{
    MatchGlobals& g = G();
    const int set = lead_set();
    const uint8_t a = static_cast<uint8_t>(vector_angle((k->side == 2 ? 24576 : -24576) - k->x, -k->y));
    const int leads = k->team->action_quotas[QUOTA_LEADS];
    k->lead_point_count = 0;
    for (int s = 0; s < leads && s < 4; ++s) {
        g.used_set_kick[s] = nullptr;
        int32_t px, py;
        if (!twin && k->side == 2 && k->x >= 14322) {
            px = near_goal_leads[set][s].x;
            py = near_goal_leads[set][s].y;
        } else if (!twin && k->side != 2 && k->x <= -14322) {
            px = -near_goal_leads[set][s].x;
            py = near_goal_leads[set][s].y;
        } else if (!twin && k->side != 2) {
            px = x - relative_leads[set][s].x;
            py = y - relative_leads[set][s].y;
        } else {
            px = x + fixed_sin(a, relative_leads[set][s].x) +
                 fixed_sin(static_cast<uint8_t>(a - 64), relative_leads[set][s].y);
            py = y + fixed_cos(a, relative_leads[set][s].x) +
                 fixed_cos(static_cast<uint8_t>(a - 64), relative_leads[set][s].y);
        }
        if (!in_field(clamp16(px), clamp16(py)))
            continue;
        // Kept with the kicker: should he play on, the leads run there.
        k->lead_points[k->lead_point_count][0] = clamp16(px);
        k->lead_points[k->lead_point_count][1] = clamp16(py);
        ++k->lead_point_count;
        give_set_kick_lead(k, ACT_LEAD, px, py, 1400, s);
    }
}

} // namespace

void place_leads_for_set_kick(PlayerSlot* k, int32_t x, int32_t y, int32_t parts)
{
    MatchGlobals& g = G();
    if (!k || !k->team)
        return;
    const int set = lead_set();
    const int leads = k->team->action_quotas[QUOTA_LEADS];
    const int shorts = k->team->action_quotas[QUOTA_SHORT_OPTIONS];
    if (parts & 2)
        offer_set_kick_leads(k, x, y, false);
    if (parts & 1) {
        for (int s = 0; s < shorts && s < 4; ++s) {
            const int e = leads + s;
            if (e >= 8)
                break;
            g.used_set_kick[e] = nullptr;
            const int32_t sx = k->side == 2 ? short_options[set][s].x : -short_options[set][s].x;
            const int32_t sy = k->side == 2 ? short_options[set][s].y : -short_options[set][s].y;
            const int32_t px = x + sx, py = y + sy;
            if (!in_field(clamp16(px), clamp16(py)))
                continue;
            give_set_kick_lead(k, ACT_SHORT_OPTION, px, py, 1200, e);
        }
    }
}

void place_leads_twin(PlayerSlot* k, int32_t x, int32_t y)
{
    if (k && k->team)
        offer_set_kick_leads(k, x, y, true);
}

void place_leads_in_play(PlayerSlot* man)
{
    MatchGlobals& g = G();
    if (!man || !man->team)
        return;
    const int set = lead_set();
    const int32_t x = ball_state.landing_x, y = ball_state.landing_y;
    const uint8_t a = static_cast<uint8_t>(vector_angle((man->side == 2 ? 24576 : -24576) - x, -y));
    const int leads = man->team->action_quotas[QUOTA_LEADS];
    const int shorts = man->team->action_quotas[QUOTA_SHORT_OPTIONS];
    for (int s = 0; s < leads && s < 4; ++s) {
        g.used_in_play[s] = nullptr;
        const int32_t px = x + fixed_sin(a, relative_leads[set][s].x) +
                           fixed_sin(static_cast<uint8_t>(a - 64), relative_leads[set][s].y);
        const int32_t py = y + fixed_cos(a, relative_leads[set][s].x) +
                           fixed_cos(static_cast<uint8_t>(a - 64), relative_leads[set][s].y);
        if (!in_field(clamp16(px), clamp16(py)))
            continue;
        if (PlayerSlot* m = nearest_for_lead(man, px, py, g.used_in_play, 8, false)) {
            post_lead(m, ACT_LEAD, px, py, 1400, false);
            g.used_in_play[s] = m;
        }
    }
    for (int s = 0; s < shorts && s < 4; ++s) {
        const int e = leads + s;
        if (e >= 8)
            break;
        g.used_in_play[e] = nullptr;
        const int32_t sx = man->side == 2 ? short_options[set][s].x : -short_options[set][s].x;
        const int32_t sy = man->side == 2 ? short_options[set][s].y : -short_options[set][s].y;
        const int32_t px = x + sx, py = y + sy;
        if (!in_field(clamp16(px), clamp16(py)))
            continue;
        PlayerSlot* m = nearest_for_lead(man, px, py, g.used_in_play, 8, true);
        if (!m)
            continue;
        const uint8_t to = static_cast<uint8_t>(vector_angle(px - m->x, py - m->y));
        if (!in_field(clamp16(m->x + fixed_sin(to, 1536)), clamp16(m->y + fixed_cos(to, 1536))))
            continue;
        post_lead(m, ACT_SHORT_OPTION, px, py, 1200, false);
        g.used_in_play[e] = m;
    }
}

void place_leads_to_targets(PlayerSlot* k)
{
    MatchGlobals& g = G();
    if (!k || !k->team)
        return;
    // The lead points are the ones his set kick last posted; with none kept
    // nothing is posted.
    const int leads = k->team->action_quotas[QUOTA_LEADS];
    for (int s = 0; s < leads && s < k->lead_point_count && s < 4; ++s) {
        const int16_t px = k->lead_points[s][0], py = k->lead_points[s][1];
        if (!in_field(px, py))
            continue;
        PlayerSlot* m = nearest_for_lead(k, px, py, g.used_set_kick, 8, true);
        if (!m)
            continue;
        post_man_message(m, ACT_LEAD, nullptr, 0, px, py, 1400);
        g.used_set_kick[s] = m;
    }
}

void clear_set_kick_target()
{
    MatchGlobals& g = G();
    g.kick_target_man = nullptr;
    g.kick_target_kind = KICK_TO_HANDS;
    g.kick_target_x = g.kick_target_y = 0;
}

void choose_set_kick_target(PlayerSlot* k)
{
    MatchGlobals& g = G();
    if (!k)
        return;
    g.kick_target_kind = KICK_TO_MAN;
    g.kick_target_man = nullptr;
    const int32_t range = kick_range(k);
    const uint8_t a = static_cast<uint8_t>(vector_angle(attacked_goal_x(k) - g.mark_x, -g.mark_y));
    auto point_at = [&](int32_t angle, int32_t dist) {
        const uint8_t b = static_cast<uint8_t>(angle);
        g.kick_target_x = clamp16(g.mark_x + fixed_sin(b, dist));
        g.kick_target_y = clamp16(g.mark_y + fixed_cos(b, dist));
    };
    if (in_goal_range(k, range, k->x, k->y)) {
        point_at(attribute_random_check(k, a, 0, 1), range);
    } else {
        collect_pass_candidates();
        int32_t best = 0, best_kind = KICK_TO_MAN;
        PlayerSlot* best_man = nullptr;
        for (int i = 0; i < 19 && (g.kick_list[i].man || g.kick_list[i].goal); ++i) {
            if (g.kick_list[i].goal)
                continue;
            int32_t kind = 0;
            const int32_t s = disposal_option_to_man(k, g.kick_list[i].man, &kind, range, g.kick_list[i].angle);
            if (s > best) {
                best = s;
                best_man = g.kick_list[i].man;
                best_kind = kind;
            }
        }
        if (best_man) {
            g.kick_target_man = best_man;
            g.kick_target_kind = best_kind;
            g.kick_target_x = best_man->x;
            g.kick_target_y = best_man->y;
        } else {
            g.kick_target_kind = KICK_INTO_SPACE;
            point_at(a, range);
        }
    }
    if (g.match_state == SET_KICK_START && (game_random() & 3) != 0) {
        g.kick_target_man = nullptr;
        g.kick_target_kind = KICK_INTO_SPACE;
        const int32_t r = static_cast<int32_t>(game_random() & 63);
        point_at((k->side == 2 ? 32 : 160) + r, range + 2560);
        return;
    }
    const bool near_own_goal = k->side == 2 ? k->x < -19442 : k->x >= 19443;
    if (near_own_goal && (game_random() & 3) == 0) {
        g.kick_target_man = nullptr;
        g.kick_target_kind = KICK_TO_HANDS;
        point_at(a + static_cast<int32_t>(game_random() & 7) - 4, range + 1280);
    }
}

void check_period_end()
{
    MatchGlobals& g = G();
    const bool over = ((g.flow_flags & TIME_ON) && g.period_clock >= g.stopped_time) ||
                      (g.period_clock < 1 && g.stopped_time == 0);
    if (over) {
        g.period_end_pending = 1;
        return;
    }
    const int32_t gx = g.awarded_side == 2 ? GOAL_LINE_X : -GOAL_LINE_X;
    const uint8_t a = static_cast<uint8_t>(vector_angle(gx - g.mark_x, -g.mark_y));
    const int32_t nx = g.mark_x + fixed_sin(a, 12800);
    const int32_t ny = g.mark_y + fixed_cos(a, 12800);
    if (std::abs(nx) >= 24434) {
        g.mark_x = static_cast<int16_t>(g.awarded_side == 2 ? 24434 : -24434);
        g.mark_y = 0;
    } else {
        g.mark_x = clamp16(nx);
        g.mark_y = clamp16(ny);
    }
    presentation::commentate(COMMENT_FREE_KICK_TO_TEAM, team_records[0].side == g.awarded_side ? 0 : 1, 0, 0, 0, 10);
}

void spread_wide_man(PlayerSlot* man)
{
    const MatchGlobals& g = G();
    TeamRecord* t = man->team;
    int32_t rx, ry;
    if (g.ball_holder) {
        rx = g.ball_holder->x;
        ry = g.ball_holder->y;
    } else if (ball_state.flight_flags & FLIGHT_KICKED) {
        rx = ball_state.landing_x;
        ry = ball_state.landing_y;
    } else {
        rx = ball_whole_x();
        ry = ball_whole_y();
    }
    const bool s2 = man->side == 2;
    const int32_t X = s2 ? rx - 12800 : rx + 12800;
    const int32_t h = ry / 2;
    const int32_t n = t->ruck_contest_count ? t->ruck_contest_count : 1;
    const int32_t i = t->wide_man_index;
    int32_t px, py;
    if (rx > 11762) {
        px = s2 ? X : rx;
        py = s2 ? h + (6144 / n) * i : h + (3072 / n) * i;
    } else if (rx < -11762) {
        px = s2 ? rx : X;
        py = s2 ? h - (3072 / n) * i : h - (6144 / n) * i;
    } else {
        px = X;
        py = s2 ? h + (6144 / n) * i : h - (6144 / n) * i;
    }
    int16_t cx = clamp16(px), cy = clamp16(py);
    clamp_to_field(&cx, &cy);
    post_man_message(man, ACT_RUN_TO_POINT, nullptr, 0, cx, cy, 50);
    ++t->wide_man_index;
}

void offender_face_umpire(PlayerSlot* man)
{
    switch (man->job_step) {
    case 0: {
        const PlayerSlot& ump = official_slots[0];
        man->target_x = ump.x;
        man->target_y = ump.y;
        set_heading_to_target(man);
        post_man_message(man, ACT_STAND, nullptr, static_cast<uint16_t>(man->wanted_facing), man->x, man->y, 5000);
        if (man->facing == static_cast<uint8_t>(man->wanted_facing) && !man->turning)
            man->job_step = 1;
        break;
    }
    case 1:
        // He argues where he stands: busy, a man moves by his last step, and
        // one who turned to the umpire still running was carried across
        // the ground for as long as the argument played.
        clear_man_motion(man);
        play_man_animation(man, ANIM_ARGUE_PROTEST, 0, 1.0);
        man->man_flags |= MAN_BUSY;
        man->job_step = 2;
        break;
    default:
        break;
    }
}

PlayerSlot* find_man_near_point(int32_t side, int32_t x, int32_t y)
{
    const MatchGlobals& g = G();
    PlayerSlot* best = nullptr;
    int64_t best_d = 0;
    for (int i = 0; i < g.active_men_count; ++i) {
        PlayerSlot* m = g.active_men[i];
        if (!m || m->side != side || m->busy_flag || (m->man_flags & MAN_OUT_OF_PLAY) || is_queued_for_interchange(m))
            continue;
        const int64_t dx = m->x - x, dy = m->y - y;
        const int64_t d = dx * dx + dy * dy;
        if (!best || d < best_d) {
            best = m;
            best_d = d;
        }
    }
    return best;
}

int32_t count_team_men_listed(const TeamRecord* team, int32_t n)
{
    const MatchGlobals& g = G();
    int32_t count = 0;
    for (int i = 0; i < n && i < g.active_men_count; ++i)
        if (g.active_men[i] && g.active_men[i]->team == team)
            ++count;
    return count;
}
