// The behaviour handlers of open play: the holder's kick and handball, the contest group's
// refills, tackles, bumps, shoves and smothers, the loose ball's spoils and marks, and jump spoils.
#include "players/behaviour_handlers.h"
#include "players/behaviour_common.h"

#include "match/ball.h"
#include "match/ball_contacts.h"
#include "match/ground.h"
#include "match/man_behaviours.h"
#include "match/match_flow.h"
#include "match/match_hooks.h"
#include "match/set_kicks.h"
#include "players/contact_planners.h"
#include "players/contact_tables.h"
#include "players/locomotion.h"
#include "players/man_queries.h"
#include "players/movement.h"
#include "players/occupancy.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace behaviour_common;

namespace {

bool high_ball_in_flight(const PlayerSlot* man)
{
    return (ball_state.flight_flags & FLIGHT_MOVING) &&
           (ball_state.flight_flags & (FLIGHT_DEAD_BOUNCE | FLIGHT_THROWN | FLIGHT_KICKED)) &&
           vector_length(ball_whole_x() - man->x, ball_whole_y() - man->y) <= 3840 && (ball_state.z >> 16) > 607;
}

bool nearest_to_landing_in_group(const PlayerSlot* man) { return is_group_leader_by_landing(man); }

void set_up_mark_fields(PlayerSlot* man)
{
    man->air_timer = person_skill(man, 25) << 16;
    man->mark_spot_heading = man->facing;
    man->takeoff_flags = MAN2_NEAR_TARGET;
}

// The bump's search: among the other team's men, each taken where he will
// be 27 ticks on, the one in front of the man (a box of 1280, within 40 of
// his facing, 512 or more away) with the smallest 16 x facing error +
// distance, the ball holder 1000 less. Null when none; *dist the distance.
PlayerSlot* bump_target(const PlayerSlot* man, int32_t* dist)
{
    const MatchGlobals& g = G();
    PlayerSlot* best = nullptr;
    int32_t best_score = 0;
    for (int i = 0; i < men_in_use(); ++i) {
        PlayerSlot* o = &man->team->other_team->slots[i];
        if (o->busy_flag || (o->man_flags & (MAN_IN_BOTH_GRIDS | MAN_AIRBORNE)) || (o->man_flags2 & MAN2_IN_AIR))
            continue;
        // A man in a turn is met where his turn leaves him facing.
        const uint8_t heading = o->turning ? anim_facing_offset(o) : static_cast<uint8_t>(o->facing);
        const int32_t ox = o->x + fixed_sin(heading, 27 * o->speed);
        const int32_t oy = o->y + fixed_cos(heading, 27 * o->speed);
        if (std::abs(ox - man->x) > 1280 || std::abs(oy - man->y) > 1280)
            continue;
        const uint8_t a = angle_between(man, ox, oy);
        const int32_t err = std::abs(angle_diff(a, man->facing));
        const int32_t d = vector_length(ox - man->x, oy - man->y);
        if (err > 40 || d < 512)
            continue;
        int32_t score = 16 * err + d;
        if (o == g.ball_holder)
            score -= 1000;
        if (!best || score < best_score) {
            best = o;
            best_score = score;
            *dist = d;
        }
    }
    return best;
}

// The bump (264) or the lunge (375) at the man the search finds. True when
// started.
bool bump_search(PlayerSlot* man, uint32_t anim, bool straight_if_none)
{
    if (busy(man) || !man->team)
        return false;
    int32_t best_d = 0;
    PlayerSlot* best = bump_target(man, &best_d);
    if (!best) {
        if (!straight_if_none)
            return false;
        man->air_timer = 18 << 16;
        set_man_step_fixed(man, fixed_sin(man->facing, 18) << 16, fixed_cos(man->facing, 18) << 16);
        man->target_man = nullptr;
        play_man_animation(man, anim, 0, 1.0);
        man->man_flags |= MAN_OUT_OF_PLAY | MAN_BUSY;
        man->wanted_facing = man->facing;
        return true;
    }
    const int32_t length = (best_d << 16) / 27;
    if (length < 0xE0000 || length > 0x320000 || std::abs(length - man->air_timer) > 0xA0000)
        return false;
    const uint8_t a = angle_between(man, best->x, best->y);
    man->air_timer = length;
    // The step that carries him, busy, to the man: whole units, no fraction
    // left over from the run he bumps out of.
    set_man_step_fixed(man, fixed_sin(a, length >> 16) << 16, fixed_cos(a, length >> 16) << 16);
    man->target_man = best;
    play_man_animation(man, anim, 0, 1.0);
    man->man_flags |= MAN_OUT_OF_PLAY | MAN_BUSY;
    man->facing = a;
    man->wanted_facing = a;
    return true;
}

// Z's kick goes at goal: within his range, and the goal in the octant he
// faces (the stick's way while it is held).
bool kicks_at_goal(const PlayerSlot* man, int32_t range)
{
    const uint8_t goal_angle = angle_between(man, attacked_goal_x(man), 0);
    const GroupSteer* s = steer_of(man);
    const uint8_t heading = stick_code(man) && s ? compass_heading(s->index) : man->facing;
    return in_goal_range(man, range, man->x, man->y) &&
           (static_cast<uint8_t>(goal_angle + 16) >> 5) == (static_cast<uint8_t>(heading + 16) >> 5);
}

// The team-mate Z's kick goes to: the best rated of the candidates within a
// kick, and the kind of kick to him; null when none is rated.
PlayerSlot* best_kick_target(PlayerSlot* man, int32_t range, int32_t* kind)
{
    MatchGlobals& g = G();
    collect_pass_candidates();
    PlayerSlot* target = nullptr;
    int32_t best = 0;
    for (int i = 0; i < 19 && (g.kick_list[i].man || g.kick_list[i].goal); ++i) {
        if (g.kick_list[i].goal)
            continue;
        int32_t k = 0;
        const int32_t sc = man->team->disposal_mode == 0
                               ? disposal_option_to_man(man, g.kick_list[i].man, &k, range, g.kick_list[i].angle)
                               : rate_kick_to_man(man, g.kick_list[i].man, &k, range, g.kick_list[i].angle);
        if (sc > best) {
            best = sc;
            target = g.kick_list[i].man;
            *kind = k;
        }
    }
    return target;
}

// The holder's kick to `target` (or to the point (x, y)) as Z makes it. At
// his mark the kick along the line back to it (or from his stand) is his
// set kick, any other plays on. His set kick begun where it would let the
// ball go outside the ground waits, as he pressed it, until he stands where
// it does not; `held`, it is still his set kick wherever that is.
void kick_to(PlayerSlot* man, PlayerSlot* target, int16_t x, int16_t y, int32_t kind, bool held = false)
{
    MatchGlobals& g = G();
    const bool at_mark = g.match_state == MARK || g.match_state == ADVANTAGE;
    bool set_shot = false;
    if (at_mark) {
        const uint8_t line = angle_between(man, x, y);
        const uint8_t to_spot = angle_between(man, g.mark_x, g.mark_y);
        set_shot = held || std::abs(angle_diff(line, to_spot)) <= 32 ||
                   vector_length(man->x - man->mark_spot_x, man->y - man->mark_spot_y) <= 384;
        if (set_shot && hold_kick_from_mark(man, target ? target->x : x, target ? target->y : y)) {
            g.kick_from_mark_held = 1;
            g.held_kick_kind = kind;
            g.held_kick_man = target;
            g.held_kick_x = x;
            g.held_kick_y = y;
            return;
        }
    }
    g.kick_from_mark_held = 0;
    man->target_man = target;
    man->target_x = x;
    man->target_y = y;
    man->action_arg = static_cast<uint16_t>(kind);
    man->action = ACT_KICK;
    man->kick_lock = 1;
    if (at_mark) {
        if (set_shot) {
            g.set_shot = 1;
        } else {
            g.play_on = 1;
            finish_mark_spoil(6.0);
            g.set_shot = 0;
        }
        if (g.match_state == MARK)
            set_match_state(ADVANTAGE);
    }
}

} // namespace

bool take_held_kick_from_mark(PlayerSlot* man)
{
    MatchGlobals& g = G();
    if (!g.kick_from_mark_held || man != g.ball_holder || (g.match_state != MARK && g.match_state != ADVANTAGE))
        return false;
    if (!busy(man))
        kick_to(man, g.held_kick_man, g.held_kick_x, g.held_kick_y, g.held_kick_kind, true);
    return true;
}

void kick_or_pass(PlayerSlot* man)
{
    MatchGlobals& g = G();
    if (man != g.ball_holder)
        return;
    if (busy(man)) {
        if (man->primary_animation == ANIM_BOUNCE_BALL)
            g.bounce_follow_code = ACT_KICK;
        return;
    }
    const int32_t r = kick_range(man);
    PlayerSlot* target = nullptr;
    int32_t kind = KICK_TO_MAN;
    int32_t px, py;
    if (kicks_at_goal(man, r)) {
        const uint8_t goal_angle = angle_between(man, attacked_goal_x(man), 0);
        const uint8_t aim = static_cast<uint8_t>(attribute_random_check(man, goal_angle, 0, 1));
        px = man->x + fixed_sin(aim, r);
        py = man->y + fixed_cos(aim, r);
        if (g.previous_match_state != SET_KICK_FLIGHT && (game_random() & 1))
            presentation::commentate(COMMENT_KICK, man->team == &team_records[0] ? 0 : 1, man->number, 0, 0, 20);
    } else {
        target = best_kick_target(man, r, &kind);
        if (target) {
            px = target->x;
            py = target->y;
        } else {
            if (man->team->disposal_mode == 0)
                return;
            px = man->x + 64 * man->velocity_x + fixed_sin(man->facing, 6400);
            py = man->y + 64 * man->velocity_y + fixed_cos(man->facing, 6400);
        }
    }
    int16_t cx = clamp16(px), cy = clamp16(py);
    clamp_to_field(&cx, &cy);
    kick_to(man, target, cx, cy, kind);
}

namespace {

// Where X sends the holder's handball: the best-rated team-mate among the
// candidates in reach, else (for the open disposals) a point ahead of him
// along the stick or his facing. False when it goes nowhere: off the
// ground, in a secondary move, or with nobody rated and the rated
// disposals only.
struct HandballAim {
    PlayerSlot* man = nullptr;
    int32_t x = 0, y = 0, code = 0;
};
bool aim_handball(PlayerSlot* man, HandballAim* aim)
{
    MatchGlobals& g = G();
    if (man->secondary_data || !in_field(man->x, man->y))
        return false;
    const GroupSteer* s = steer_of(man);
    const uint8_t heading = stick_code(man) && s ? compass_heading(s->index) : man->facing;
    collect_pass_candidates();
    PlayerSlot* best = nullptr;
    int32_t best_score = 0, best_code = 0;
    for (int i = 0; i < 19 && g.handball_list[i].man; ++i) {
        int32_t code = 0;
        const int32_t sc = man->team->disposal_mode == 0
                               ? aim_at_moving_man(man, g.handball_list[i].man, &code, g.handball_list[i].angle)
                               : aim_at_moving_man_b(man, g.handball_list[i].man, &code, g.handball_list[i].angle);
        if (sc > best_score) {
            best_score = sc;
            best = g.handball_list[i].man;
            best_code = code;
        }
    }
    if (best) {
        *aim = {best, best->x, best->y, best_code};
        return true;
    }
    if (man->team->disposal_mode == 0)
        return false;
    *aim = {nullptr, man->x + 16 * man->velocity_x + fixed_sin(heading, 640),
            man->y + 16 * man->velocity_y + fixed_cos(heading, 640), 6};
    return true;
}

} // namespace

void handball_to_man(PlayerSlot* man)
{
    MatchGlobals& g = G();
    if (man != g.ball_holder)
        return;
    if (busy(man) && !(man->man_flags2 & MAN2_HELD_TACKLED)) {
        if (man->primary_animation == ANIM_BOUNCE_BALL)
            g.bounce_follow_code = ACT_HANDBALL;
        return;
    }
    HandballAim aim;
    if (!aim_handball(man, &aim))
        return;
    man->target_man = aim.man;
    man->target_x = clamp16(aim.x);
    man->target_y = clamp16(aim.y);
    man->action_arg = static_cast<uint16_t>(aim.code);
    man->action = ACT_HANDBALL;
    man->action_priority = (man->man_flags2 & MAN2_HELD_TACKLED) ? 10 : 1000;
    g.kick_from_mark_held = 0; // his handball instead of the kick he held
}

bool handball_would_go(PlayerSlot* holder)
{
    // The candidates' lists and his target man, which the rating writes,
    // are put back: asking changes nothing of the match.
    MatchGlobals& g = G();
    unsigned char lists[sizeof g.handball_list + sizeof g.kick_list];
    std::memcpy(lists, g.handball_list, sizeof g.handball_list);
    std::memcpy(lists + sizeof g.handball_list, g.kick_list, sizeof g.kick_list);
    PlayerSlot* const target = holder->target_man;
    HandballAim aim;
    const bool goes = aim_handball(holder, &aim);
    std::memcpy(g.handball_list, lists, sizeof g.handball_list);
    std::memcpy(g.kick_list, lists + sizeof g.handball_list, sizeof g.kick_list);
    holder->target_man = target;
    return goes;
}

bool kick_would_go(PlayerSlot* holder)
{
    MatchGlobals& g = G();
    if (holder != g.ball_holder || !holder->team)
        return false;
    const int32_t r = kick_range(holder);
    if (kicks_at_goal(holder, r) || holder->team->disposal_mode != 0)
        return true;
    // The candidates' lists and the draw the rating takes are put back:
    // asking changes nothing of the match.
    unsigned char lists[sizeof g.handball_list + sizeof g.kick_list];
    std::memcpy(lists, g.handball_list, sizeof g.handball_list);
    std::memcpy(lists + sizeof g.handball_list, g.kick_list, sizeof g.kick_list);
    const uint32_t draws = g.random_state_a;
    int32_t kind = KICK_TO_MAN;
    const bool goes = best_kick_target(holder, r, &kind) != nullptr;
    g.random_state_a = draws;
    std::memcpy(g.handball_list, lists, sizeof g.handball_list);
    std::memcpy(g.kick_list, lists + sizeof g.handball_list, sizeof g.kick_list);
    return goes;
}

namespace {

// Where the man goes when his group is refilled from the free team-mates.
enum class Refill {
    HAND_OVER,   // out: the nearest free team-mates take his place
    KEEP_LEAD,   // first: the team-mates follow him
    FALL_BEHIND, // last: the team-mates lead and he follows
};

// The refill of the man's group: when it may be re-formed it is emptied and
// filled again from the free team-mates of the active list (same side, not
// the man, in no group, not busy, not in the kick zone, not excluded, not
// out), nearest the ball first (nearest where it comes down while a kick is
// in flight). The refill reaches (his rating of kind 12 at 62, + 31) / 2
// places, 15 at the least, and the gathering keeps three of them.
// With no team-mate free he is left leading the group alone: emptied, it
// would leave a person's controller no man at all until the next stoppage
// gave it one, every press and the stick meanwhile playing nobody.
// Returns the group, or null when it was left as it was.
ContestGroup* refill_contest_group(PlayerSlot* man, Refill where)
{
    if (!man->contest_group || !contest_regroup_allowed(man, 1))
        return nullptr;
    const int32_t places = std::min((skill_value(man, 62, 12) + 31) / 2, GROUP_SLOTS);
    ContestGroup* g = man->contest_group;
    contest_clear(g);
    if (where == Refill::KEEP_LEAD) {
        gathering[0] = man;
        contest_collect_range(man, places, 1);
    } else {
        contest_collect_range(man, where == Refill::FALL_BEHIND ? places - 1 : places, 0);
        if (where == Refill::FALL_BEHIND && gathering[0])
            for (PlayerSlot*& m : gathering)
                if (!m) {
                    m = man;
                    break;
                }
    }
    if (!gathering[0]) {
        g->men[0] = man;
        man->contest_group = g;
        man->man_flags |= MAN_IN_CONTEST;
        return g;
    }
    assign_gathered(g);
    return g;
}

} // namespace

// Button 3: the man leaves his group, and the free team-mates nearest the
// ball take its places, the nearest leading. With the ball he keeps it and
// plays on as one of the computer's men.
void switch_contest_man(PlayerSlot* man) { refill_contest_group(man, Refill::HAND_OVER); }

// The refill's other forms. In the first the man keeps the lead and the free
// team-mates join behind him; in the third they take the lead and he stays
// on as the last of them.
void regroup_contest_a(PlayerSlot* man) { refill_contest_group(man, Refill::KEEP_LEAD); }
void regroup_contest_c(PlayerSlot* man) { refill_contest_group(man, Refill::FALL_BEHIND); }

// The hand-over, then the group's new leader plans a jump spoil of the ball
// coming down to him and starts the part that meets it.
void regroup_contest_b(PlayerSlot* man)
{
    ContestGroup* g = refill_contest_group(man, Refill::HAND_OVER);
    if (!g || !g->men[0])
        return;
    choose_jump_spoil_direction(g->men[0]);
    choose_jump_spoil_part(g->men[0]);
}

void toggle_camera_mode(PlayerSlot*)
{
    if (camera_mode == 1) {
        camera_mode = stored_camera_mode;
    } else {
        stored_camera_mode = camera_mode;
        camera_mode = 1;
    }
    presentation::flag_camera_resetup();
}

void tackle_or_smother(PlayerSlot* man)
{
    const MatchGlobals& g = G();
    if (man->contest_group && (man->contest_group->buttons & 4)) {
        bump_opponent(man);
        return;
    }
    if (busy(man))
        return;
    PlayerSlot* target = g.ball_holder ? g.ball_holder : g.shepherd_man;
    if (!target)
        return;
    const int32_t d = octagonal_distance(target->x - man->x, target->y - man->y);
    if (d > 1024)
        return;
    if (d > 384 && lunge_at_opponent(man))
        return;
    man->action = man->spoil_countdown > 0 ? ACT_TACKLE_SPOILING : ACT_TACKLE;
    man->target_man = target;
    const int32_t p = 304 - man->ball_distance * 254 / 1280;
    man->action_priority = static_cast<uint16_t>(p < 0 ? 0 : p);
}

void bump_opponent(PlayerSlot* man)
{
    if (G().match_state != PLAY_ON)
        return;
    bump_search(man, ANIM_RUNNING_FORWARDS_BUMP, true);
}

int32_t lunge_at_opponent(PlayerSlot* man) { return bump_search(man, ANIM_TACKLE_LUNGE, false) ? 1 : 0; }

// In open play, a man within 2048 of the landing point of the ball in the
// air (the reach the loose-ball contest plays the ball at) shoves the
// opponent the bump's search finds in front of him: he faces him and plays
// MAKE_CONTEST_SHOVE_THROUGH_FORWARDS (250), the opponent
// RECEIVE_CONTEST_SHOVE_THROUGH_FORWARDS (256); both are busy until their
// first frame event frees them.
void shoulder_charge(PlayerSlot* man)
{
    if (G().match_state != PLAY_ON || busy(man) || !man->team || !(ball_state.flight_flags & FLIGHT_MOVING))
        return;
    if (vector_length(ball_state.landing_x - man->x, ball_state.landing_y - man->y) > 2048)
        return;
    int32_t d = 0;
    PlayerSlot* o = bump_target(man, &d);
    if (!o)
        return;
    const uint8_t a = angle_between(man, o->x, o->y);
    man->facing = a;
    man->wanted_facing = a;
    man->target_man = o;
    play_man_animation(man, ANIM_MAKE_CONTEST_SHOVE_THROUGH_FORWARDS, 0, 1.0);
    man->man_flags |= MAN_BUSY;
    play_man_animation(o, ANIM_RECEIVE_CONTEST_SHOVE_THROUGH_FORWARDS, 0, 1.0);
    o->man_flags |= MAN_BUSY;
}

void smother_kick(PlayerSlot* man)
{
    const MatchGlobals& g = G();
    PlayerSlot* h = g.ball_holder;
    if (!h || !is_group_leader(man) || (man->man_flags & (MAN_AIRBORNE | MAN_BUSY)))
        return;
    const uint8_t hw = static_cast<uint8_t>(h->wanted_facing);
    if (std::abs(angle_diff(angle_between(h, man->x, man->y), hw)) > 32)
        return;
    if (h->primary_animation != ANIM_STATIC_KICK && h->primary_animation != ANIM_KICKSET)
        return;
    int32_t d[3] = {0, 0, 0};
    get_animation_displacement(d, h->primary_animation, 0, h->primary_position >> 16, h->facing);
    const int32_t kx = h->x + (d[0] >> 8), ky = h->y + (d[2] >> 8);
    const uint8_t a = angle_between(man, kx, ky);
    if (std::abs(angle_diff(a, hw + 128)) > 50 || std::abs(angle_diff(a, man->facing)) > 50)
        return;
    if (man->turning) {
        man->turning = 0;
        man->facing = anim_facing_offset(man);
        man->wanted_facing = a;
    }
    man->action = ACT_SMOTHER;
    man->target_man = h;
    man->action_arg = a;
}

void spoil_or_mark(PlayerSlot* man)
{
    if (high_ball_in_flight(man)) {
        if (!nearest_to_landing_in_group(man) || busy(man))
            return;
        set_up_mark_fields(man);
        if (man->speed == 0) {
            man->action = ACT_MARK_UP;
        } else {
            man->action = ACT_REACH_MARK_RUNNING;
            set_man_step_fixed(man, fixed_sin(man->facing, 8 << 16), fixed_cos(man->facing, 8 << 16));
        }
        if (!ball_is_loose_in_air())
            return;
        PlayerSlot* near = find_nearest_man(man);
        auto attempt = [&](ManAction action, PlayerSlot* t) {
            if (!test_ball_action(man, action, t, 1))
                return false;
            man->action = action;
            return true;
        };
        if (near && attempt(ACT_LEAP_ON_BACK, near))
            return;
        if (man->speed != 0 && (attempt(ACT_REACH_MARK_RUNNING, nullptr) || attempt(ACT_CHEST_MARK_RUNNING, nullptr)))
            return;
        if (man->speed < 13 && (attempt(ACT_MARK_UP, nullptr) || attempt(ACT_CHEST_MARK_STANDING, nullptr)))
            return;
        return;
    }
    if (is_group_leader(man) && man->contest_group && (man->contest_group->buttons & 4))
        bump_opponent(man);
}

void punch_ball_on(PlayerSlot* man)
{
    if (busy(man))
        return;
    if (!high_ball_in_flight(man)) {
        man->loose_ball_choice = 0;
        man->target_man = choose_best_teammate(man);
        return;
    }
    if (!nearest_to_landing_in_group(man))
        return;
    set_up_mark_fields(man);
    man->action = man->speed < 14 ? ACT_SPOIL_STANDING_FORWARDS : ACT_SPOIL_RUNNING_FORWARDS;
    if (!test_ball_action(man, man->action, man->target_man, 1)) {
        const int32_t r = (static_cast<int32_t>(game_random() & 7) + 3) << 8;
        const uint8_t a = static_cast<uint8_t>(man->facing + static_cast<int32_t>(game_random() & 31) - 16);
        man->spoil_target_x = (man->x + fixed_sin(a, r)) << 16;
        man->spoil_target_y = (man->y + fixed_cos(a, r)) << 16;
        man->target_man = nullptr;
    }
}

void jump_spoil_step(PlayerSlot* man)
{
    steer_controlled_man(man);
    const int32_t code = stick_code(man);
    if (man->spoil_step == 2 && code) {
        if (code & 1) man->spoil_direction = 0;
        else if (code & 4) man->spoil_direction = 192;
        else if (code & 8) man->spoil_direction = 64;
        else if (code & 2) man->spoil_direction = 128;
        man->spoil_step = 1;
    }
    if (man->spoil_step != 1 || !man->team)
        return;
    const int64_t cx = man->spoil_contact_x, cy = man->spoil_contact_y;
    PlayerSlot* best = nullptr;
    int32_t best_err = 0;
    int64_t bx = 0, by = 0;
    for (int i = 0; i < GROUND_MEN; ++i) {
        PlayerSlot* m = &man->team->slots[i];
        if (m == man || m->busy_flag || m->excluded || (m->man_flags & MAN_OUT_OF_PLAY))
            continue;
        if (std::abs(angle_diff(angle_between(man, m->x, m->y), man->spoil_direction)) > 32)
            continue;
        const int64_t speed = m->action == ACT_TAKE_PLACE ? static_cast<int64_t>(m->top_speed) * 0x5A0000 / 100
                                              : static_cast<int64_t>(m->speed) << 16;
        const int64_t px = (static_cast<int64_t>(m->x) << 16) + fixed_sin(m->facing, 1024) * speed / 1024 * man->spoil_ticks;
        const int64_t py = (static_cast<int64_t>(m->y) << 16) + fixed_cos(m->facing, 1024) * speed / 1024 * man->spoil_ticks;
        const double d = std::hypot(static_cast<double>(px - cx), static_cast<double>(py - cy));
        if (d < 0x2000000 || d > 0xA000000)
            continue;
        const uint8_t dir = static_cast<uint8_t>(vector_angle(static_cast<int32_t>((px - cx) >> 16),
                                                              static_cast<int32_t>((py - cy) >> 16)));
        const int32_t err = std::abs(angle_diff(dir, man->spoil_direction));
        if (!best || err < best_err) {
            best = m;
            best_err = err;
            bx = px;
            by = py;
        }
    }
    if (best) {
        man->spoil_target_x = static_cast<int32_t>(bx);
        man->spoil_target_y = static_cast<int32_t>(by);
        man->target_man = best;
    } else {
        const int32_t r = (static_cast<int32_t>(game_random() & 7) + 5) << 8;
        const uint8_t a = static_cast<uint8_t>(man->spoil_direction + static_cast<int32_t>(game_random() & 31) - 16);
        man->spoil_target_x = (man->x + fixed_sin(a, r)) << 16;
        man->spoil_target_y = (man->y + fixed_cos(a, r)) << 16;
        man->target_man = nullptr;
    }
    man->spoil_step = 2;
}
