#include "players/movement.h"

#include "league/league_data.h"
#include "match/game_maths.h"
#include "match/ground.h"
#include "match/match_hooks.h"
#include "players/locomotion.h"
#include "players/man_queries.h"
#include "players/anim_driver.h"
#include "players/contact_tables.h"
#include "players/man_display.h"
#include "match/ball.h"
#include "match/ball_contacts.h"
#include "match/match_flow.h"
#include "match/match_setup.h"
#include "match/officials.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

constexpr int32_t ONE = 65536;

int32_t fixed_of(int16_t whole, uint16_t frac)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(whole)) << 16 | frac);
}

// Effort caps by turn band (16 angle units a band); the stand-alone form has
// a tenth band.
constexpr int32_t turn_caps[10] = {100, 70, 55, 55, 35, 35, 35, 25, 10, 10};

constexpr int32_t FULL_EFFORT_DISTANCE = 1536;
constexpr int32_t NEAR_TARGET = 1537;
constexpr int32_t MELEE_TOP_SPEED = 18;
constexpr int32_t CUT_EFFORT = 400;
// A standing man this near a runner's target stands on it: the runner could
// not reach it past him (bodies keep 169 apart) however he came round.
constexpr int32_t ON_TARGET = 224;
// Two men this near are touching.
constexpr int32_t BODY_CONTACT = 256;
// The search of a runner's way reaches no farther than this, which it does
// for any target from FAR_TARGET off.
constexpr int32_t WIDEST_SEARCH = 2561;
constexpr int32_t FAR_TARGET = WIDEST_SEARCH - 341;

int32_t turn_band(int32_t a, int32_t b)
{
    int32_t t = int_abs(angle_diff(a, b)); // folded: 0..128
    return t / 16;
}

} // namespace

int32_t man_speed_fixed(const PlayerSlot* man) { return fixed_of(man->speed, man->speed_frac); }

void set_man_speed_fixed(PlayerSlot* man, int32_t speed)
{
    man->speed = static_cast<int16_t>(speed >> 16);
    man->speed_frac = static_cast<uint16_t>(speed & 0xFFFF);
}

void set_man_velocity_fixed(PlayerSlot* man, int32_t vx, int32_t vy)
{
    man->velocity_x = static_cast<int16_t>(vx >> 16);
    man->velocity_x_frac = static_cast<uint16_t>(vx & 0xFFFF);
    man->velocity_y = static_cast<int16_t>(vy >> 16);
    man->velocity_y_frac = static_cast<uint16_t>(vy & 0xFFFF);
}

void set_man_step_fixed(PlayerSlot* man, int32_t sx, int32_t sy)
{
    man->path_dx = static_cast<int16_t>(sx >> 16);
    man->path_x_frac = static_cast<uint16_t>(sx & 0xFFFF);
    man->path_dy = static_cast<int16_t>(sy >> 16);
    man->path_y_frac = static_cast<uint16_t>(sy & 0xFFFF);
}

int32_t man_step_x_fixed(const PlayerSlot* man) { return fixed_of(man->path_dx, man->path_x_frac); }
int32_t man_step_y_fixed(const PlayerSlot* man) { return fixed_of(man->path_dy, man->path_y_frac); }

void set_man_motion_fixed(PlayerSlot* man, int32_t vx, int32_t vy)
{
    set_man_step_fixed(man, vx, vy);
    set_man_velocity_fixed(man, vx, vy);
}

void clear_man_motion(PlayerSlot* man)
{
    set_man_speed_fixed(man, 0);
    man->path_speed = 0;
    set_man_velocity_fixed(man, 0, 0);
    set_man_step_fixed(man, 0, 0);
    man->move_dx = man->move_dy = 0;
}

int32_t profile_word(const PlayerSlot* man, int n) { return man->person ? player_i16(man->person, 2 * n) : 0; }

int64_t profile_acceleration(const PlayerSlot* man)
{
    // The 32-bit value after the sixteen attribute words.
    return man->person ? static_cast<int64_t>(player_i32(man->person, 64)) : 0;
}

uint8_t profile_stamina(const PlayerSlot* man) { return man->person ? player_u8(man->person, 58) : 0; }


bool ball_in_free_flight()
{
    return (ball_state.flight_flags & FLIGHT_KICKED_AND_MOVING) == FLIGHT_KICKED_AND_MOVING &&
           match_globals.ball_holder == nullptr;
}

namespace {

// The offset to his target as set_target_offset writes it, kept in hand.
struct TargetOffset {
    int16_t dx, dy;
};

TargetOffset put_target_offset(PlayerSlot* man)
{
    const TargetOffset o{clamp16(man->target_x - man->x), clamp16(man->target_y - man->y)};
    man->move_dx = o.dx;
    man->move_dy = o.dy;
    return o;
}

// set_heading_to_target for the offset just written: read back from the
// record at once, the two halves would be taken as one word, and that read
// waits for both stores to reach the cache.
void head_to_target(PlayerSlot* man, TargetOffset o)
{
    if (o.dx == 0 && o.dy == 0) return;
    const uint16_t a = target_bearing(man, o.dx, o.dy);
    man->move_heading = a;
    man->wanted_facing = static_cast<int16_t>(a);
}

} // namespace

void hold_short(PlayerSlot* man)
{
    man->held_short = 1;
    man->held_short_x = man->target_x;
    man->held_short_y = man->target_y;
}

void set_target_offset(PlayerSlot* man) { put_target_offset(man); }

void set_heading_to_target(PlayerSlot* man) { head_to_target(man, TargetOffset{man->move_dx, man->move_dy}); }

namespace {

bool within(TargetOffset o, int32_t r) { return int_abs(o.dx) <= r && int_abs(o.dy) <= r; }

void stop_at_target(PlayerSlot* man)
{
    man->target_x = man->x;
    man->target_y = man->y;
    man->arrived = 1;
    man->move_dx = man->move_dy = 0;
    man->velocity_x = man->velocity_y = 0;
}

void end_run_action(PlayerSlot* man)
{
    if (man->action != ACT_LEAD && man->action != ACT_SHORT_OPTION) man->action = ACT_STAND;
}

// A blocked man standing close to his target waits for the man who ran
// into him to clear.
bool waits_blocked(PlayerSlot* man, TargetOffset o)
{
    return man->blocked && is_standing_anim(man) && int_abs(o.dx) < 129 && int_abs(o.dy) < 129;
}

} // namespace

void arrive_at_target(PlayerSlot* man)
{
    stop_at_target(man);
    if (holds_ball(man))
        man->wanted_facing = man->side == 1 ? 192 : 64;
    else if (man != match_globals.ball_contact_man && man->official_job == JOB_NONE)
        man->wanted_facing = man->angle_to_ball;
}

void run_to_point(PlayerSlot* man, int32_t r)
{
    man->arrived = 0;
    man->arrive_radius = r;
    const TargetOffset o = put_target_offset(man);
    if (within(o, r)) {
        arrive_at_target(man);
        end_run_action(man);
        return;
    }
    if (waits_blocked(man, o)) return;
    head_to_target(man, o);
}

void walk_to_point(PlayerSlot* man, int32_t r)
{
    const TargetOffset o = put_target_offset(man);
    const auto a = static_cast<uint16_t>((vector_angle(o.dx, o.dy) + 128) & 255);
    man->move_heading = a;
    man->wanted_facing = static_cast<int16_t>(a);
    if (man->arrived || (man->man_flags & MAN_BUSY)) return;
    if (within(o, r)) {
        arrive_at_target(man);
        return;
    }
    play_man_animation(man, ANIM_GOALJUDGE_WALK_BACKWARDS, 0, 1.0);
    man->man_flags |= MAN_BUSY;
}

void run_to_waypoint(PlayerSlot* man, int32_t r)
{
    man->arrived = 0;
    man->arrive_radius = r;
    const TargetOffset o = put_target_offset(man);
    if (within(o, r)) {
        if (!man->waypoint_pending) {
            stop_at_target(man);
            if (!holds_ball(man) && man != match_globals.ball_contact_man) man->wanted_facing = man->angle_to_ball;
            end_run_action(man);
            return;
        }
        // The route re-planning hook gives no route: the waypoint is the last leg.
        man->target_x = man->waypoint_x;
        man->target_y = man->waypoint_y;
        man->waypoint_pending = 0;
        head_to_target(man, put_target_offset(man));
        return;
    }
    if (waits_blocked(man, o)) return;
    head_to_target(man, o);
}

int32_t cap_by_ball_distance(PlayerSlot* man, int32_t p)
{
    if (man->waypoint_pending || man->action == ACT_RUCK) return man->effort;
    if (!is_umpire(man)) {
        if (man->melee) return p;
        const uint8_t mode = man->team ? man->team->team_mode : 0;
        if (mode != 4 && mode != 7 && mode != 8 && mode != 11 &&
            (man->action == ACT_CHASE_MAN || man->action == ACT_GO_FOR_BALL))
            return p;
    }
    const int32_t d = man->target_distance;
    if (d >= FULL_EFFORT_DISTANCE) return p;
    const int32_t band = d / 220;
    return std::min(p, 20 + 10 * band);
}

int32_t cap_by_turn_angle(int32_t value, int32_t a, int32_t b) { return std::min(value, turn_caps[turn_band(a, b)]); }

namespace {

// A man going for the ball, running to where it comes down, or squaring up
// to a man: the avoidance turns him aside only from 512 off, as it does
// every runner, and never holds him. He has no place of his own to be
// stopped short of: stopped, he left a loose ball lying as long as the men
// round him stood.
bool never_held_by_avoidance(const PlayerSlot* man)
{
    return man->action == ACT_GO_FOR_BALL || man->action == ACT_GO_TO_LANDING || man->action == ACT_RACK_OFF;
}

// Another man standing within a body's width of the runner, at the shoulder
// of the man in his way (within twice that of him).
bool wedged_by_second_man(const PlayerSlot* man, const PlayerSlot* in_way)
{
    const MatchGlobals& m = match_globals;
    for (int i = 0; i < m.active_men_count; ++i) {
        const PlayerSlot* o = m.active_men[i];
        if (!o || o == man || o == in_way || o->speed != 0 || o->busy_flag || (o->man_flags & MAN_OUT_OF_PLAY))
            continue;
        if (int_abs(o->x - man->x) > BODY_CONTACT || int_abs(o->y - man->y) > BODY_CONTACT)
            continue;
        if (vector_length(o->x - man->x, o->y - man->y) <= BODY_CONTACT &&
            vector_length(o->x - in_way->x, o->y - in_way->y) <= 2 * BODY_CONTACT)
            return true;
    }
    return false;
}

} // namespace

bool in_place(const PlayerSlot* man)
{
    // Sent on to the place he was stopped short of, he stands there a tick
    // before he runs into the man in his way again: he counts all along.
    // Turned back from a place a standing man shuts him out of, he counts
    // while the turn holds. Sent for the ball since, he has no place.
    return man->arrived || (man->held_short && !never_held_by_avoidance(man) && man->target_x == man->held_short_x &&
                            man->target_y == man->held_short_y);
}

void avoid_man_in_way(PlayerSlot* man)
{
    const MatchGlobals& m = match_globals;
    if (man->arrived || man->speed == 0 || (man->man_flags & (MAN_BUSY | MAN_OUT_OF_PLAY)) ||
        (man->move_dx == 0 && man->move_dy == 0))
        return;
    man->held_short = 0;
    const auto heading = static_cast<uint8_t>(target_bearing(man, man->target_x - man->x, man->target_y - man->y));
    PlayerSlot* nearest = nullptr;
    // A man farther than his target and a body's width beyond is never in
    // his way (the path test says no to him), so the search starts no wider.
    // From FAR_TARGET on it starts at its widest, and his distance is only
    // compared below with less than FAR_TARGET: it is not worked out.
    const int32_t tdx = man->target_x - man->x, tdy = man->target_y - man->y;
    const int32_t to_target = length_below(tdx, tdy, FAR_TARGET) ? vector_length(tdx, tdy) : FAR_TARGET;
    int32_t best = std::min(WIDEST_SEARCH, to_target + 341);
    const int32_t mx = man->x, my = man->y;
    // Only the men the kept places give inside the first box, in the list's
    // order.
    uint64_t nearby = men_maybe_within(mx, my, best);
    // He stands in his own box: his place in the list, where the bands
    // noted it and the list still holds him there, is left out at once
    // (his turn in the walk was a branch that went the other way).
    const int own = man->band_place;
    if (own >= 0 && own < m.active_men_count && m.active_men[own] == man) nearby &= ~(uint64_t{1} << own);
    // The man he chases is not in his way: he runs on into him, and once he
    // is near enough his tackle outbids the chase. Stopped short of a carrier
    // who stands, or sent round him, he would never come near enough.
    const PlayerSlot* chased = man->action == ACT_CHASE_MAN ? man->target_man : nullptr;
    for (; nearby; nearby &= nearby - 1) {
        PlayerSlot* o = m.active_men[std::countr_zero(nearby)];
        if (!o) continue;
        // The length is never shorter than either side: many men are ruled
        // out by the box alone, each side in one unsigned compare, before
        // anything further along their records is read.
        const auto span = static_cast<uint32_t>(2 * best - 1);
        if (static_cast<uint32_t>(o->x - mx + best - 1) >= span || static_cast<uint32_t>(o->y - my + best - 1) >= span)
            continue;
        if (o == man || o == chased || (o->man_flags & MAN_OUT_OF_PLAY) || o->busy_flag) continue;
        // The root is taken only for the man kept.
        const int32_t dx = o->x - mx, dy = o->y - my;
        if (!length_below(dx, dy, best)) continue;
        // Nearer than best, he is no farther than the target and a body's
        // width beyond: only his bearing is left to test.
        if (!can_reach_path_near(man, o, heading)) continue;
        best = vector_length(dx, dy);
        nearest = o;
    }
    if (!nearest) return;
    // Closer than the ground's planning reach, a man standing in the way
    // would stop him for good (body contact only pushes him back): he goes
    // round him as he would have from farther off. Not a man going for the
    // ball, to where it comes down or squaring up to a man: that close he
    // runs on into the man in his way, and body contact settles it.
    if (best < 512) {
        if (never_held_by_avoidance(man)) return;
        // Only round a man who does not stand on the target: round one who
        // stands at it he would circle for ever. A target a body's width
        // beyond him (a marker's place at his man's shoulder) is reached
        // from the side.
        const int32_t beyond = vector_length(man->target_x - nearest->x, man->target_y - nearest->y);
        // Two men who must pass each other this close would push chest to
        // chest for good (neither is standing, and the meeting test of the
        // avoidance starts farther off): the one in the other's way goes
        // round him too. One walking on ahead of him is only followed, and
        // men settling into places side by side pass by themselves.
        const bool walks_into_him =
            nearest->speed != 0 &&
            int_abs(angle_diff(static_cast<uint8_t>(nearest->wanted_facing),
                               vector_angle(man->x - nearest->x, man->y - nearest->y))) < 64 &&
            vector_length(nearest->target_x - nearest->x, nearest->target_y - nearest->y) > best + 340;
        if (nearest->speed != 0 && !walks_into_him) return;
        if (to_target > best + 340 || beyond > ON_TARGET) {
            // Wedged against him by a second man standing at his shoulder
            // (a ball-up pair) he can go round neither: pressing on, he would
            // never arrive and his set play never start.
            // He keeps facing the way he was going: turned to the ball, each
            // new run to his place would turn him round again on the spot.
            // Not a captain walking out to meet the other: the rest stand
            // still in their lines, so he gets round them one at a time, and
            // stopped there he counted as arrived and the two shook hands
            // from their lines.
            if (best <= BODY_CONTACT && m.match_state != CAPTAINS_MEET &&
                wedged_by_second_man(man, nearest)) {
                hold_short(man);
                stop_at_target(man);
                end_run_action(man);
                return;
            }
            detour_round_man(man, nearest);
        } else if (best <= BODY_CONTACT && !walks_into_him) {
            // Against the man who stands on his spot he is as near as he can
            // come: pushing on, he would never arrive and his set play never
            // start.
            hold_short(man);
            arrive_at_target(man);
            end_run_action(man);
        }
        return;
    }
    avoid_collision_with(man, nearest);
}

void update_motion_limits(PlayerSlot* man)
{
    if (man->action == ACT_RECEIVE_HANDBALL) return; // his action sets his speed
    MatchGlobals& m = match_globals;
    man->man_flags2 &= static_cast<uint16_t>(~MAN2_NEAR_TARGET);
    const int32_t d = approx_vector_length(man->move_dx, man->move_dy);
    man->target_distance = clamp16(d);
    if (d < NEAR_TARGET) man->man_flags2 |= MAN2_NEAR_TARGET;
    if (d == 0) {
        set_man_velocity_fixed(man, 0, 0);
        man->path_speed = 0;
        return;
    }
    int64_t top = man->top_speed;
    if (state_in(m.match_state, {CENTRE_BOUNCE_SETUP, OUT_OF_BOUNDS, BALL_UP_SETUP})) top = official_slots[0].top_speed;
    if (m.match_state == FIGHT && man->melee) top = MELEE_TOP_SPEED;
    int32_t p = cap_by_ball_distance(man, man->effort);
    const int32_t band = turn_band(man->wanted_facing, man->facing);
    if (band >= 1) p = std::min(p, turn_caps[band]);

    int64_t s;
    // Meeting the ball in flight, his pace is the one his meeting of it set.
    if (man->action == ACT_MEET_BALL && ball_in_free_flight()) {
        s = static_cast<int64_t>(man->path_speed) * ONE;
    } else if (!m.positioning_phase) {
        if (state_in(m.match_state, {PLAY_ON, MARK, ADVANTAGE}))
            s = skill_value(man, static_cast<int32_t>(top * ONE * p / 100), 4);
        else if ((m.match_state == CAPTAINS_MEET || m.match_state == COIN_TOSS) && man->team &&
                 (man == man->team->stage_men[0] || man == man->team->stage_men[1]))
            s = static_cast<int64_t>(18) * ONE * p / 100;
        else
            s = top * ONE * p / 100;
    } else {
        s = static_cast<int64_t>(25) * ONE * p / 100;
    }
    if (man->man_flags & MAN_SPEED_LOCKED)
        s = static_cast<int64_t>(man->path_speed) * ONE;
    else
        man->path_speed = clamp16(static_cast<int32_t>(s >> 16));
    // A man leading for the holder's kick or handball runs at least at the
    // holder's top speed: a short option, a lead, and a kick-out's receiver
    // leading to his spot before the kick. The receiver is one of them, not
    // a man who keeps whatever cap he had: standing on his place, that cap
    // is 0, and his lead, the time the leads are sent at and his run to the
    // spot while the ball is not yet in the air would all be a run nobody
    // makes. In flight he keeps the pace his meeting of the ball set (above).
    if ((man->action == ACT_LEAD || man->action == ACT_SHORT_OPTION || man->action == ACT_MEET_BALL) &&
        m.ball_holder) {
        man->path_speed = std::max(m.ball_holder->top_speed, man->path_speed);
        s = static_cast<int64_t>(man->path_speed) * ONE;
    }
    const auto sf = static_cast<int32_t>(std::clamp<int64_t>(s, INT32_MIN, INT32_MAX));
    set_man_velocity_fixed(man, fixed_sin(man->facing, sf), fixed_cos(man->facing, sf));
}

namespace {

bool cut_pending_in_dark()
{
    const MatchGlobals& m = match_globals;
    const bool running = presentation::hw_transition_running() != 0;
    return (m.pending_cut_state != -1 || m.closing_transition_running) && !running;
}

// The effort that brings the man to his target as the ball comes down:
// 100 x distance / (ticks x top), guarded against empty ticks and speeds.
int32_t timed_effort(const PlayerSlot* man, int32_t steps)
{
    const double ticks = std::max(steps, 1);
    const double top = std::max<int32_t>(man->top_speed, 1);
    return static_cast<int32_t>(std::nearbyint(100.0 * man->target_distance / (ticks * top)));
}

int32_t effort_by_action(PlayerSlot* man)
{
    const MatchGlobals& m = match_globals;
    const uint16_t a = man->action;
    if (a < ACT_CHASE_MAN || a > ACT_MEET_BALL) return 90;
    switch (a) {
    case ACT_CHASE_MAN:
    case ACT_GO_FOR_BALL:
    case ACT_GO_TO_LANDING: {
        const uint8_t mode = man->team ? man->team->team_mode : 0;
        const bool computer = man->team && man->team->human_count == 0;
        if ((mode == 0 || mode == 6 || mode == 12 || mode == 13) && computer && man->speed_burst == 0 &&
            man->rest_ticks == 0)
            man->speed_burst = static_cast<uint16_t>(skill_value(man, 50 + static_cast<int32_t>(game_random() & 31), 12));
        return 90;
    }
    case ACT_RUN_TO_SPOT:
    case ACT_RUN_TO_SPOT_B:
        if (m.match_state == PLAY_ON) return 80;
        if (kick_out_kicked_state(m.match_state)) return m.ball_holder ? 100 : 80;
        return 100;
    case ACT_TAKE_PLACE: {
        const TeamRecord* team = man->team;
        const uint8_t mode = team ? team->set_play_mode : 0;
        if (mode == 1) {
            if (team && man == team->set_play_man) return 70;
            const bool high_or_falling =
                (ball_state.flight_flags & FLIGHT_MOVING) && ((ball_state.z >> 16) > 1024 || ball_state.vz < 0);
            return high_or_falling ? 90 : 10;
        }
        if (mode == 2) {
            const int32_t k = find_sorted_index_b(768);
            if (k >= 0) return std::min(timed_effort(man, k), 100);
            return team && team->set_play_man && (team->set_play_man->man_flags & MAN_AIRBORNE) ? 70 : 25;
        }
        return 70;
    }
    case ACT_WALK_OFF:
        return 25;
    case ACT_RUCK: {
        const int32_t k = find_sorted_index_b(1536);
        if (k >= 0) return std::clamp(timed_effort(man, k), 0, 65535);
        return 35;
    }
    case ACT_MEET_BALL:
        return man->effort;
    default:
        return 90;
    }
}

} // namespace

void update_player_effort()
{
    const MatchGlobals& m = match_globals;
    const bool fast_forward = cut_pending_in_dark();
    for (int i = 0; i < m.active_men_count; ++i) {
        PlayerSlot* man = m.active_men[i];
        if (fast_forward) {
            man->effort = CUT_EFFORT;
            continue;
        }
        if (man->number >= FIRST_BENCH_SLOT && man->number < TEAM_SLOTS) {
            man->effort = m.match_state == BOUNCE_SIREN ? 200 : 100;
            continue;
        }
        if (holds_ball(man) && !(man->man_flags2 & MAN2_AT_SPOT)) {
            if (man->speed_burst == 0) man->effort = 90;
            continue;
        }
        if (man->busy_flag) continue;
        if (state_in(m.match_state, {KICK_OUT_SETUP, KICK_OUT_FORMING_PLAN_1, KICK_OUT_FORMING_PLAN_2,
                                     KICK_OUT_FORMING_PLAN_3, KICK_OUT_FORMING_PLAN_4, KICK_OUT_FORMING_PLAN_5,
                                     KICK_OUT_FORMING_PLAN_6, KICK_OUT_FORMING_PLAN_0})) {
            man->effort = CUT_EFFORT;
            continue;
        }
        man->effort = static_cast<uint16_t>(effort_by_action(man));
    }
}

bool carried_catch_stops_at_edge(PlayerSlot* man, int32_t x, int32_t y)
{
    // He holds the ball he caught, and the catch still carries him: the
    // catches standing, running or diving, the jump catches (run-up, leap,
    // catch and landing) and the leap onto a man's back. Carried on past
    // the edge of the ground, a paid mark with him, play going on with the
    // ball in his hands there, or the last of his landing after it, is a
    // behind nobody kicked.
    const uint32_t a = man->primary_animation;
    const bool carried = (a >= ANIM_STANDING_CHEST_CATCH && a <= ANIM_RUNNING_LOW_CATCH) || a == ANIM_DIVE_CATCH ||
                         (a >= ANIM_PART1_STANDING_OUTSTRETCHED_JUMPCATCH && a <= ANIM_PART4_RUNNING_JUMPCATCH_TO_CHEST) ||
                         (a >= ANIM_PART1_SPECCY_2B && a <= ANIM_PART3_SPECCY_2B);
    if (!carried || man != match_globals.ball_holder || !in_field(man->x, man->y) ||
        in_field(clamp16(x), clamp16(y)))
        return false;
    set_man_step_fixed(man, 0, 0);
    set_man_speed_fixed(man, 0);
    return true;
}

void update_man_speed(PlayerSlot* man)
{
    const uint32_t anim = man->primary_animation;
    // Sidesteps and the bounce carry themselves.
    if (anim == ANIM_SIDESTEP_LEFT || anim == ANIM_SIDESTEP_RIGHT || anim == ANIM_BOUNCE_BALL) return;
    const MatchGlobals& m = match_globals;

    if ((man->man_flags & (MAN_OUT_OF_PLAY | MAN_IN_BOTH_GRIDS | MAN_LANDED_MOVING | MAN_AIRBORNE | MAN_BUSY)) ||
        (man->man_flags2 & MAN2_IN_AIR)) {
        bool landed = false;
        if ((man->man_flags2 & MAN2_IN_AIR) || (man->man_flags & MAN_OUT_OF_PLAY)) {
            if (man->air_timer > 0) --man->air_timer;
            if (man->man_flags2 & MAN2_IN_AIR) {
                const int32_t vz = fixed_of(man->velocity_z, man->velocity_z_frac) - 42824;
                man->velocity_z = static_cast<int16_t>(vz >> 16);
                man->velocity_z_frac = static_cast<uint16_t>(vz & 0xFFFF);
                int32_t z = fixed_of(man->z, man->z_frac) + vz - 21412;
                if (z < 0) {
                    landed = true;
                    man->man_flags2 &=
                        static_cast<uint16_t>(~(MAN2_CHEST_CATCH | MAN2_HAND_CATCH | MAN2_JUMP_SPOIL | MAN2_IN_AIR));
                    man->man_flags &= static_cast<uint16_t>(~MAN_AIRBORNE);
                    man->action = ACT_STAND;
                    man->target_x = man->x;
                    man->target_y = man->y;
                    man->z = 0;
                    man->z_frac = 0;
                    man->velocity_z = 0;
                    man->velocity_z_frac = 0;
                    if (man == m.controlled_man_a) {
                        man->arrived = 0;
                        int16_t cx = man->x, cy = man->y;
                        clamp_to_field(&cx, &cy);
                        match_globals.controlled_point_x = cx;
                        match_globals.controlled_point_y = cy;
                    }
                } else {
                    man->z = static_cast<int16_t>(z >> 16);
                    man->z_frac = static_cast<uint16_t>(z & 0xFFFF);
                }
            }
        }
        if (!landed) {
            // A man carried to the edge of the 16-bit world stops there:
            // wrapping round it put him at the far end of the world.
            const auto step = [](int32_t at, int32_t by) {
                return static_cast<int32_t>(
                    std::clamp<int64_t>(static_cast<int64_t>(at) + by, INT32_MIN, INT32_MAX));
            };
            const int32_t x = step(fixed_of(man->x, man->x_frac), man_step_x_fixed(man));
            const int32_t y = step(fixed_of(man->y, man->y_frac), man_step_y_fixed(man));
            if (carried_catch_stops_at_edge(man, x >> 16, y >> 16))
                return;
            man->x = static_cast<int16_t>(x >> 16);
            man->x_frac = static_cast<uint16_t>(x & 0xFFFF);
            man->y = static_cast<int16_t>(y >> 16);
            man->y_frac = static_cast<uint16_t>(y & 0xFFFF);
            note_man_moved(man);
        }
        return;
    }

    const bool lead = man->action == ACT_LEAD || man->action == ACT_SHORT_OPTION;
    // Near his target his speeds are capped by a sixteenth of the distance.
    // The cap holds back neither while that is no less than both (in whole
    // units), and his distance, a square root, is then not needed.
    const int32_t dx = man->target_x - man->x, dy = man->target_y - man->y;
    int64_t speed = man_speed_fixed(man);
    const int32_t fastest = std::max<int32_t>(man->path_speed, static_cast<int32_t>((speed + ONE - 1) >> 16));
    if (fastest > 0 && length_below(dx, dy, 16 * fastest)) {
        const int32_t d = vector_length(dx, dy);
        // Slowing to a stop never drops a man still on his way below a walk
        // (one hundredth of his top speed): under it he would stand, and
        // standing carries nobody the last units to his target. An umpire
        // fetching the ball has no target to arrive at: he takes it up from
        // where he comes to stand by it (or a step back from it), and kept
        // at a walk he turns round it, never facing it, for good.
        const bool fetching = is_umpire(man) && man->action == UMP_FETCH;
        const int32_t walk =
            man->arrived || fetching || d == 0 || man->top_speed <= 0 ? 0 : (man->top_speed + 99) / 100;
        const int32_t near_cap = std::max(d / 16, walk);
        man->path_speed = static_cast<int16_t>(std::min<int32_t>(man->path_speed, near_cap));
        speed = std::min<int64_t>(speed, static_cast<int64_t>(near_cap) * ONE);
    }
    // His acceleration (a skill value of his league record's) is needed
    // only to change his speed: not by a man standing or running steady.
    const auto acceleration = [man, lead] {
        int64_t a = skill_value(man, static_cast<int32_t>(std::clamp<int64_t>(profile_acceleration(man), INT32_MIN,
                                                                              INT32_MAX)),
                                11);
        if (!lead) a -= man->fatigue;
        return a;
    };
    const int64_t target = static_cast<int64_t>(man->path_speed) * ONE;
    const bool holder = holds_ball(man);
    if (speed < target) {
        const int64_t a = acceleration();
        int64_t inc;
        if (man->action == ACT_RECEIVE_HANDBALL)
            inc = 8 * a;
        else if (holder || man->speed_burst || lead)
            inc = 4 * a;
        else if (man->melee)
            inc = 2 * a;
        else
            inc = 6 * a / 10;
        const int32_t cap_low = man->path_speed & ~3;
        if (speed < ONE && cap_low > 0) speed = static_cast<int64_t>(cap_low) * ONE / 4;
        speed = std::min(speed + inc, target);
    } else if (speed > target) {
        const int64_t a = acceleration();
        int64_t dec = 2 * a;
        if (man->man_flags2 & MAN2_NEAR_TARGET) dec = 8 * a;
        if (holder) dec = 4 * a;
        speed = std::max(speed - dec, target);
    }
    speed = std::clamp<int64_t>(speed, 0, INT32_MAX);
    set_man_speed_fixed(man, static_cast<int32_t>(speed));
    const auto sf = static_cast<int32_t>(speed);
    set_man_step_fixed(man, fixed_sin(man->facing, sf), fixed_cos(man->facing, sf));

    const int32_t w24 = profile_word(man, 24);
    if (man->speed < 9) {
        man->fatigue = static_cast<int16_t>(std::max(0, man->fatigue - (w24 + 1) / 8));
    } else {
        const int32_t shift = std::clamp((w24 + 1) / 4 + 2, 0, 31);
        man->fatigue = static_cast<int16_t>(std::min(8160, man->fatigue + (man->speed >> shift)));
    }
}

void update_stamina(PlayerSlot* man)
{
    const MatchGlobals& m = match_globals;
    if (man->speed_burst >= 1) {
        if (man->stamina > 0) --man->stamina;
    } else if (man->stamina < profile_stamina(man)) {
        ++man->stamina;
    }
    if (m.match_state != PLAY_ON) return;
    if (man->rest_ticks != 0) {
        --man->rest_ticks;
        return;
    }
    if (man->speed_burst == 0) return;
    --man->speed_burst;
    if (man->speed_burst > 0) {
        const TeamRecord* team = man->team;
        const bool human = team && team->human_count > 0;
        const bool other_human = team && team->other_team && team->other_team->human_count > 0;
        int32_t e;
        if (human)
            e = other_human ? 110 : 125 - m.difficulty / 5;
        else
            e = 100 + m.difficulty / 5;
        if (holds_ball(man)) e += 10;
        man->effort = static_cast<uint16_t>(e);
        return;
    }
    int32_t rest = 317 - profile_word(man, 24);
    if (!(man->man_flags & MAN_IN_CONTEST)) rest += static_cast<int32_t>(game_random() & 7);
    man->rest_ticks = static_cast<uint16_t>(std::max(rest, 0));
    if (man->man_flags & MAN_IN_CONTEST) man->effort = holds_ball(man) ? 70 : 90;
}

void tick_bench_counters()
{
    const int bench = men_in_use() - FIRST_BENCH_SLOT;
    for (TeamRecord& team : team_records)
        for (int i = 0; i < bench; ++i) {
            PlayerSlot& man = team.slots[FIRST_BENCH_SLOT + i];
            if (man.fatigue > 0) --man.fatigue;
        }
}

namespace {

constexpr int32_t MEDIC_SPACING = 512;

void put_second_medic(PlayerSlot* lead, PlayerSlot* second, int32_t angle)
{
    second->x = clamp16(lead->x + fixed_sin(static_cast<uint8_t>(angle), MEDIC_SPACING));
    second->y = clamp16(lead->y + fixed_cos(static_cast<uint8_t>(angle), MEDIC_SPACING));
    note_man_moved(second);
    second->target_x = second->x;
    second->target_y = second->y;
    second->arrived = 1;
    clear_man_motion(second);
}

} // namespace

void follow_lead_medic()
{
    MatchGlobals& m = match_globals;
    PlayerSlot* lead = m.lead_medic[0];
    PlayerSlot* second = m.lead_medic[1];
    if (!lead || !second) return;
    // Behind the lead: opposite his direction of travel.
    const int32_t wanted = (lead->move_heading + 128) & 255;
    const int32_t d = std::clamp(angle_diff(wanted, m.lead_medic_angle), -2, 2);
    m.lead_medic_angle = static_cast<int16_t>((m.lead_medic_angle + d) & 255);
    put_second_medic(lead, second, m.lead_medic_angle);
}

void place_second_medic(int32_t angle)
{
    MatchGlobals& m = match_globals;
    m.lead_medic_angle = static_cast<int16_t>(angle & 255);
    if (m.lead_medic[0] && m.lead_medic[1]) put_second_medic(m.lead_medic[0], m.lead_medic[1], angle);
}
