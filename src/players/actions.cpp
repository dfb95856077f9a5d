/*
 * Carries out, for every man and umpire on the ground, the action already chosen for him.
 * update_all_men is the way in: it passes the players to player_act and the officials to
 * umpire_act, which switch on the man's action and either set a target, offset and heading or
 * start an animation. Most moving actions are posted again and again and work in small steps,
 * while one-off actions set the action back to ACT_STAND and mark the man busy so they are not
 * restarted. The men share match_globals, ball_state and the predicted ball path. Angles run 0 to
 * 255 for a full turn, with sine giving x and cosine giving y, and speeds and steps passed to the
 * "fixed" setters carry 16 fraction bits.
 */
#include "players/actions.h"

#include "match/game_maths.h"
#include "match/match_hooks.h"
#include "model/anim_table.h"
#include "players/fights.h"
#include "players/kicks.h"
#include "players/locomotion.h"
#include "players/man_queries.h"
#include "players/movement.h"
#include "players/anim_driver.h"
#include "players/contact_tables.h"
#include "players/man_display.h"
#include "match/ball.h"
#include "match/ball_contacts.h"
#include "match/ground.h"
#include "match/match_flow.h"
#include "match/match_setup.h"
#include "match/kick_outs.h"
#include "match/man_behaviours.h"
#include "match/match_records.h"
#include "match/officials.h"
#include "players/behaviour_handlers.h"
#include "players/contest_groups.h"
#include "players/team_ai.h"

#include <algorithm>
#include <cmath>

namespace {

// Far enough ahead that a man whose target is renewed on each call does not catch it up; at
// heading 64 the target lies 5120 further along x.
constexpr int32_t RUN_AHEAD = 5120;
constexpr int32_t CLOSE = 43; // "within 43": a stop near a man or spot

void run(PlayerSlot* man, int32_t r) { run_to_point(man, r); }

void set_busy(PlayerSlot* man) { man->man_flags |= MAN_BUSY; }

// Only the low byte is kept, so a negative or overlarge angle wraps into one turn: -10 becomes
// 246.
void set_headings(PlayerSlot* man, int32_t d)
{
    man->wanted_facing = static_cast<int16_t>(d & 255);
    man->move_heading = static_cast<uint16_t>(d & 255);
}

// Offset to (x, y) and the headings along it.
void head_for(PlayerSlot* man, int32_t x, int32_t y)
{
    // Only the offset is written here; target_x and target_y keep whatever they held.
    man->move_dx = clamp16(x - man->x);
    man->move_dy = clamp16(y - man->y);
    set_heading_to_target(man);
}

// This is a square and not a circle: with r at 43, a man 43 off on both axes still counts as near,
// though he is about 61 away in a straight line.
bool near_both(const PlayerSlot* man, int32_t x, int32_t y, int32_t r)
{
    return int_abs(x - man->x) <= r && int_abs(y - man->y) <= r;
}

// The ball is held by a man: the ball's held value.
bool ball_held_value() { return ball_state.flags == BALL_HELD; }
bool ball_kicked_in_air() { return (ball_state.flight_flags & FLIGHT_KICKED_AND_MOVING) == FLIGHT_KICKED_AND_MOVING; }

void close_hud_panels() { presentation::close_hud_panels(); }

// Table frames count from 1 and limb lookups from 0, so 22 becomes 21; a 0 in the table also gives
// frame 0 rather than -1.
int32_t frame_of(int32_t table_frame) { return table_frame > 0 ? table_frame - 1 : 0; }

// The hand point of an animation at its contact frame, turned to `facing`,
// relative to the man: {x, height, y}.
void contact_hand(PlayerSlot* man, int32_t anim, int32_t facing, int32_t out[3])
{
    get_limb_position(out, man, anim, frame_of(animation_table[anim].contact_frame), facing, 0);
}

// The step doubles as the time left to reach the point, which is why callers divide a distance by
// it to get a speed. Coordinates are whole units, with the fraction already shifted out.
struct PathPoint {
    int32_t step;
    int32_t x, y;
};

// The first step of the predicted path from `from` whose height is below
// (or, with `or_level`, not above) the given height; step -1 when none.
PathPoint first_path_step(int32_t from, int32_t height, bool or_level)
{
    // Each predicted position is {x, height, y} with 16 fraction bits. The search takes the first
    // step that fits, so for a ball still low on its way up that is an early step; starting from a
    // later step skips it.
    for (int k = from; k < PREDICTED_STEPS; ++k) {
        const int32_t z = predicted_ball_path.position[k][1] >> 16;
        if (z < height || (or_level && z == height))
            return {k, predicted_ball_path.position[k][0] >> 16, predicted_ball_path.position[k][2] >> 16};
    }
    return {-1, 0, 0};
}

// His own place becomes the target and he counts as arrived, but his speed is untouched, so
// callers that want him still must test it.
void stand(PlayerSlot* man)
{
    man->target_x = man->x;
    man->target_y = man->y;
    man->move_dx = man->move_dy = 0;
    man->arrived = 1;
}

// The standing is done on every call, the turning only once he has stopped. A ball holder keeps
// his facing, except that in a fight one with MAN2_AT_SPOT set gets past the first test and can
// still turn to the fighters.
void act_stand(PlayerSlot* man)
{
    const MatchGlobals& m = match_globals;
    stand(man);
    if (man->speed != 0) return;
    if (holds_ball(man) && !(man->man_flags2 & MAN2_AT_SPOT)) return;
    // A man outside the melee faces the fighter of his own side: the first of the pair if the
    // sides match, else the second. Both must be set, because either may be read.
    if (m.match_state == FIGHT && m.fight_pair[0] && m.fight_pair[1] && !man->melee) {
        const PlayerSlot* f = m.fight_pair[0]->side == man->side ? m.fight_pair[0] : m.fight_pair[1];
        man->wanted_facing = static_cast<int16_t>(vector_angle(f->x - man->x, f->y - man->y));
        return;
    }
    // Men in the melee, or in a fight whose pair is not yet complete, keep the facing they have
    // and do not turn to the ball.
    if (m.match_state == FIGHT) return;
    if (holds_ball(man) || man == &official_slots[3] || man == &official_slots[4]) return;
    if (state_in(m.match_state, {PRE_MATCH, COIN_TOSS_WAIT, CAPTAINS_MEET, COIN_TOSS, AFTER_TOSS, FIGHT_PENDING})) return;
    man->wanted_facing = man->angle_to_ball;
    // His group keeps the facing while its stick is idle.
    if (man->contest_group) man->contest_group->menu_scratch = man->wanted_facing & 255;
}

// The target is worked out afresh from where he is now, so it moves on with him and he keeps
// running for as long as the action lasts.
void run_straight_on(PlayerSlot* man)
{
    man->wanted_facing = static_cast<int16_t>(man->move_heading & 255);
    const auto h = static_cast<uint8_t>(man->move_heading);
    man->move_dx = clamp16(fixed_sin(h, RUN_AHEAD));
    man->move_dy = clamp16(fixed_cos(h, RUN_AHEAD));
    man->target_x = clamp16(man->x + man->move_dx);
    man->target_y = clamp16(man->y + man->move_dy);
}

// The first man to get within 16 claims first_arrived_man. After that anyone running here stops
// 128 short, which keeps the others from crowding onto the same spot.
void run_and_claim_arrival(PlayerSlot* man)
{
    MatchGlobals& m = match_globals;
    if (m.first_arrived_man) {
        run(man, 128);
        return;
    }
    run(man, 16);
    if (man->arrived) m.first_arrived_man = man;
}

void watch_ball(PlayerSlot* man)
{
    // Counted as signed: a wait of 0 ends at once.
    const auto w = static_cast<int16_t>(static_cast<int16_t>(man->wait_ticks) - 1);
    // The count is stored even when it falls below zero. A wait of 3 goes to 2, 1 and 0 and the
    // man stands on the third call; a wait of 0 goes to -1 and he stands on the first.
    man->wait_ticks = static_cast<uint16_t>(w);
    man->wanted_facing = man->angle_to_ball;
    if (w <= 0) man->action = ACT_STAND;
}

// A man without the ball does nothing here and keeps his action. The commentary for a shot is
// drawn half the time and is left out straight after a set kick, and any other kind of kick is
// recorded as ACT_KICK.
void kick_if_holder(PlayerSlot* man, ManAction kind)
{
    MatchGlobals& m = match_globals;
    if (!holds_ball(man)) return;
    if (kind == ACT_SHOOT && m.previous_match_state != SET_KICK_FLIGHT && (game_random() & 1))
        presentation::set_pending_commentary(COMMENT_KICK, man->team_index, man->number, -1, -1, 20);
    m.last_disposal_kind = kind == ACT_SHOOT ? ACT_SHOOT : ACT_KICK;
    start_kick(man);
}

void play_injury(PlayerSlot* man)
{
    const MatchGlobals& m = match_globals;
    // The busy flag is what makes the animation start once: while it is up, further calls leave
    // here.
    if (man != m.injured_man || (man->man_flags & MAN_BUSY)) return;
    play_man_animation(man, injury_animation(m.injury_kind), 45, 1.0);
    set_busy(man);
}

void jump_over(PlayerSlot* man)
{
    play_man_animation(man, ANIM_JUMP_OVER, 0, 1.0);
    man->man_flags |= MAN_BUSY | MAN_AIRBORNE;
    man->action = ACT_STAND;
    // The division is done in whole numbers before scaling, so a profile value of 100 gives 12
    // units and not 12.5. The step follows the way he faces, not his move heading.
    const int32_t r = profile_word(man, 16) / 8 * 65536;
    set_man_step_fixed(man, fixed_sin(man->facing, r), fixed_cos(man->facing, r));
}

void take_mark_spot(PlayerSlot* man)
{
    // Without the ball his existing target and heading stand.
    if (!holds_ball(man)) return;
    man->target_x = man->mark_spot_x;
    man->target_y = man->mark_spot_y;
    man->move_heading = static_cast<uint16_t>(man->mark_spot_heading);
}

} // namespace

// Kinds outside 1 to 6 share the last animation, among them the 255 that act_leave_ground_injured
// stores when nobody is injured any more.
int32_t injury_animation(uint8_t kind)
{
    switch (kind) {
    case 1: case 3: case 4: case 6: return ANIM_INJURY1;
    case 2: case 5: return ANIM_INJURY2;
    default: return ANIM_INJURY3;
    }
}

// For each player the order is action, motion limits, then avoidance, so the limits and the way
// round another man work on the target just chosen. Officials get no avoidance and are not held
// back by a busy flag.
void update_all_men()
{
    const int n = men_in_use();
    for (TeamRecord& team : team_records)
        for (int i = 0; i < n; ++i) {
            PlayerSlot* man = &team.slots[i];
            // Men in a contest or in the middle of an animation are left alone, since a new action
            // would cut across it. A tackled man is the exception and is handled even while those
            // flags are set.
            if (!(man->man_flags & (MAN_IN_CONTEST | MAN_BUSY)) || (man->man_flags2 & MAN2_TACKLED)) {
                player_act(man);
                update_motion_limits(man);
                avoid_man_in_way(man);
            }
        }
    for (PlayerSlot& official : official_slots) {
        umpire_act(&official);
        update_motion_limits(&official);
    }
}

// The switch works on a local copy of the action, because the injured man's is replaced for this
// call. The numbers passed to run are how close he must come before he counts as arrived.
void player_act(PlayerSlot* man)
{
    MatchGlobals& m = match_globals;
    if (man->busy_flag) return;
    uint16_t action = man->action;
    // The injured man is given one of two actions whatever was chosen for him. His stored action
    // is set to ACT_STAND, so he simply stands once injured_man no longer names him.
    if (man == m.injured_man) {
        action = man->leaving ? ACT_LEAVE_INJURED : ACT_INJURED;
        man->action = ACT_STAND;
    }
    switch (action) {
    case ACT_STAND: act_stand(man); break;
    case ACT_SQUARE_UP: act_fight(man); break;
    case ACT_CHASE_MAN: act_support_carrier(man); break;
    case ACT_TACKLE: case ACT_BUMP: case ACT_TACKLE_SPOILING: act_tackle(man); break;
    case ACT_GO_FOR_BALL: act_go_for_ball(man); break;
    // Both actions share first_arrived_man, so one claim serves men going to the landing and men
    // in the ruck alike.
    case ACT_GO_TO_LANDING: case ACT_RUCK: run_and_claim_arrival(man); break;
    case ACT_RUN_TO_SPOT: case ACT_RUN_TO_SPOT_B: case ACT_MOVE_TO_POINT: case ACT_GO_TO_BREAK: case ACT_RUN_TO_SPOT_C:
    case ACT_COME_BACK_ON: case ACT_RETURN_TO_POSITION: case ACT_TAKE_PLACE: case ACT_LEAD: case ACT_SHORT_OPTION:
        run(man, 42);
        break;
    case ACT_RUN_STRAIGHT_ON: run_straight_on(man); break;
    case ACT_WATCH_BALL: watch_ball(man); break;
    case ACT_RUN_TO_POINT: run(man, 512); break;
    case ACT_RUN_INTO_SPACE:
        // Run into space: the way the proposal chose, not the way he was going.
        man->move_heading = static_cast<uint16_t>(man->action_arg & 255);
        run_straight_on(man);
        m.last_disposal_kind = ACT_RUN_INTO_SPACE;
        break;
    // Either handball action is recorded under the one kind, so readers of last_disposal_kind have
    // a single value to test.
    case ACT_HANDBALL_B: case ACT_HANDBALL:
        m.last_disposal_kind = ACT_HANDBALL;
        start_handball(man);
        break;
    case ACT_DROP_BALL_FOR_KICK: act_drop_ball_for_kick(man); break;
    case ACT_RUN_UNLESS_BALL_HELD: act_run_unless_ball_held(man); break;
    case ACT_SHOOT: kick_if_holder(man, ACT_SHOOT); break;
    case ACT_KICK_TO_POINT: case ACT_KICK: kick_if_holder(man, ACT_KICK); break;
    case ACT_SMOTHER: act_charge_down(man); break;
    case ACT_RECEIVE_HANDBALL: act_receive_handball(man); break;
    case ACT_RUN_TO_WAYPOINT: run_to_waypoint(man, 42); break;
    case ACT_TURN_BACK: act_bounce_attempt(man); break;
    case ACT_INJURED: play_injury(man); break;
    case ACT_RUN_CLOSE: case ACT_STEP_TO_HANDSHAKE: run(man, 16); break;
    case ACT_FETCH_BALL_TO_CENTRE: act_fetch_ball_to_centre(man); break;
    case ACT_KICK_FROM_MARK: act_kick_from_mark(man); break;
    case ACT_SET_SHOT: act_set_shot(man); break;
    case ACT_JUMP_OVER: jump_over(man); break;
    case ACT_FOLLOW_KICKER: act_follow_kicker(man); break;
    case ACT_BOUNCE: start_bounce_ball(man); break;
    case ACT_WALK_TO_SPOT: act_walk_to_spot(man, 42); break;
    case ACT_ESCORT: act_escort_target(man); break;
    case ACT_WALK_OFF: run(man, 768); break;
    case ACT_LEAVE_INJURED: act_leave_ground_injured(man); break;
    case ACT_CARRIED_OFF: act_carried_off(man); break;
    case ACT_SHEPHERD: act_shepherd_escort(man); break;
    case ACT_BACK_TO_LANDING:
        walk_to_point(man, 16);
        run_and_claim_arrival(man);
        break;
    case ACT_OPTION_SPOT: act_return_to_line(man); break;
    case ACT_STAND_THE_MARK: act_quickstep_to_face(man); break;
    case ACT_RACK_OFF: act_rack_off(man); break;
    case ACT_MEET_BALL: act_meet_ball_flight(man); break;
    default:
        // The leaps are one unbroken range of action values, as the table in act_mark_contest also
        // needs. Any other value without a case does nothing.
        if (action >= FIRST_LEAP_ACTION && action <= LAST_LEAP_ACTION) act_mark_contest(man);
        break;
    }
}

// Cases that go through run_at set the effort as well as the radius; the plain run_to_point and
// walk_to_point cases leave the effort at whatever was set before.
void umpire_act(PlayerSlot* u)
{
    const MatchGlobals& m = match_globals;
    auto run_at = [u](int32_t r, uint16_t effort) {
        u->effort = effort;
        run_to_point(u, r);
    };
    switch (u->action) {
    case UMP_IDLE:
        // As a player's stand: still and without the ball he watches it.
        stand(u);
        // An official with a job, or touching or holding the ball, keeps the facing he was given;
        // turning him to the ball would undo it.
        if (u->speed == 0 && !holds_ball(u) && u != m.ball_contact_man && u->official_job == JOB_NONE)
            u->wanted_facing = u->angle_to_ball;
        break;
    case UMP_STAND: stand(u); break;
    case UMP_STROLL: run_at(42, 25); break;
    case UMP_WALK: run_at(42, 55); break;
    case UMP_WALK_NEAR: run_to_point(u, 16); break;
    case UMP_CARRY: run_at(42, 100); break;
    case UMP_WALK_FAR: run_at(16, 100); break;
    case UMP_WALK_BACKWARDS: walk_to_point(u, 512); break;
    case UMP_STRETCHER:
        // The second of the two lead medics keeps in step with the first instead of running to a
        // target of his own, since act_carried_off places the injured man between the pair.
        if (u == m.lead_medic[1])
            follow_lead_medic();
        else
            run_to_point(u, 42);
        break;
    case UMP_RUN: case UMP_RUN_B: case UMP_RUN_C: case UMP_RUN_D: case UMP_RUN_E: run_to_point(u, 42); break;
    default: break;
    }
}

void act_support_carrier(PlayerSlot* man)
{
    const MatchGlobals& m = match_globals;
    // The choice falls back in order: the holder, then the second carrier, then the man kicking
    // from a mark. With none of them there is nobody to support and the man's state is left alone.
    PlayerSlot* c = m.ball_holder ? m.ball_holder : (m.second_carrier ? m.second_carrier : m.mark_kicker);
    if (!c || (c->man_flags & MAN_IN_BOTH_GRIDS) || (c->man_flags2 & MAN2_TACKLED)) return;
    // A target of (0, 0) stands for no posted point, and he then aims ten path steps ahead of the
    // carrier. With the carrier at x 1000 moving 20 a step and the man at 900, the x offset is
    // 1000 + 200 - 900 = 300.
    if (man->target_x == 0 && man->target_y == 0) {
        man->move_dx = clamp16(c->x + 10 * c->path_dx - man->x);
        man->move_dy = clamp16(c->y + 10 * c->path_dy - man->y);
    } else {
        set_target_offset(man);
    }
    // A bump sets his speed, step and facing itself, so nothing below may overwrite them once it
    // has started.
    if (m.bump_rule && try_cpu_bump(man, c)) return;
    man->arrived = 0;
    set_heading_to_target(man);
}

// Chooses one of three targets: the landing point for a kick in flight, the place where a high
// ball comes down to his hands, or the ball itself when it is low. The shared ending turns that
// target into an offset and heading.
void act_go_for_ball(PlayerSlot* man)
{
    MatchGlobals& m = match_globals;
    // Once he has the ball or is in contact with it the chase is over; a backstep begun to make
    // room for a pick-up is dropped too.
    if (holds_ball(man) || man == m.ball_contact_man) {
        man->action = ACT_STAND;
        if (man->primary_animation == ANIM_BACKSTEP) play_man_animation(man, ANIM_STAND, 0, 1.0);
        return;
    }
    const int32_t bx = ball_whole_x(), by = ball_whole_y(), bz = ball_state.z >> 16;
    if (ball_kicked_in_air() && !m.ball_holder) {
        man->target_x = ball_state.landing_x;
        man->target_y = ball_state.landing_y;
    } else if (bz > 511) {
        const auto a = static_cast<uint8_t>(man->angle_to_ball);
        int32_t hand[3];
        contact_hand(man, ANIM_STANDING_CHEST_CATCH, a, hand);
        const PathPoint p = first_path_step(0, hand[1], true);
        // If the predicted path does not come down to hand height, he keeps his last target.
        if (p.step >= 0) {
            man->target_x = clamp16(p.x - fixed_sin(a, hand[0]));
            man->target_y = clamp16(p.y - fixed_cos(a, hand[2]));
        }
    } else {
        int32_t travel[3], hand[3];
        get_animation_displacement(travel, ANIM_STANDING_PICKUP, 0, 22, man->facing);
        get_limb_position(hand, man, ANIM_STANDING_PICKUP, 21, man->facing, 0);
        // The reach is how far the pick-up carries his hand: the travel over frames 0 to 22,
        // brought to whole units by the shift, plus the hand's offset at frame 21. A still ball
        // closer than that would end up behind his hand, so a standing man steps back first.
        const int32_t reach = vector_length((travel[0] >> 8) + hand[0], (travel[2] >> 8) + hand[2]);
        const bool ball_still = ball_state.z == 0 && ball_state.vx == 0 && ball_state.vy == 0 && ball_state.vz == 0;
        if (vector_length(bx - man->x, by - man->y) < reach && is_standing_anim(man) && ball_still)
            play_man_animation(man, ANIM_BACKSTEP, 0, 1.0);
        man->target_x = static_cast<int16_t>(bx);
        man->target_y = static_cast<int16_t>(by);
    }
    // act_support_carrier makes the opposite test of bump_rule, so in open play only one of the
    // two looks for a bump.
    if (!is_umpire(man) && m.match_state == PLAY_ON && !m.bump_rule) {
        if ((ball_state.flight_flags & FLIGHT_AT_REST) || (ball_kicked_in_air() && ball_held_value())) pick_cpu_shepherd(man);
    }
    // He is on his way again: a man left marked as arrived would not go
    // round a man standing in his path, and body contact alone would hold
    // him there for good.
    man->arrived = 0;
    // The offset must come first, because the heading is taken along it.
    set_target_offset(man);
    set_heading_to_target(man);
}

// Runs the receiver to the point where his hand, not his body, meets a handpass. The support
// helpers choose a place first, and the interception overrides their target when a pass is on its
// way or the handballer still has the ball.
void act_receive_handball(PlayerSlot* man)
{
    MatchGlobals& m = match_globals;
    if (man->man_flags & MAN_OUT_OF_PLAY) return;
    // Mode 0 is the default, so a man not under a contest group gets loose_ball_support_b. If a
    // release and a press arrive together the release wins.
    man->support_mode = 0;
    if ((man->man_flags & MAN_IN_CONTEST) && man->contest_group) {
        // The group's button edges: a let-go asks for support, a press for a mate.
        if (man->contest_group->released & 2) {
            man->support_mode = 1;
        } else if (man->contest_group->pressed & 2) {
            man->support_mode = 0;
            man->target_man = choose_best_teammate(man);
        }
    }
    if (man->support_mode)
        loose_ball_support_a(man);
    else
        loose_ball_support_b(man);
    int32_t anim = ANIM_RUNNING_FINGER_CATCH;
    if (man->path_speed == 0) {
        anim = ANIM_STANDING_FINGER_CATCH;
        man->wanted_facing = man->angle_to_ball;
    }
    // Two situations count: the ball is loose and flagged as handpassed, or the handballer has not
    // let go of it yet.
    const bool passed = (!m.ball_holder && (ball_state.flight_flags & FLIGHT_HANDPASSED)) ||
                        (m.ball_holder && m.ball_holder == m.handballer);
    if (passed) {
        int32_t hand[3];
        contact_hand(man, anim, man->facing, hand);
        // From step 1: at step 0 the ball may still be at the passer's hands.
        const PathPoint p = first_path_step(1, hand[1], false);
        if (p.step >= 1) {
            const int32_t hx = man->x + hand[0], hy = man->y + hand[2];
            // The speed brings hand and ball together at the same step: 300 units to cover in 12
            // steps gives 25. It is capped at twice his top speed, and the test for step 1 or
            // later also keeps the division from being by zero.
            const int32_t s = static_cast<int32_t>(std::nearbyint(static_cast<double>(vector_length(p.x - hx, p.y - hy)) / p.step));
            man->path_speed = static_cast<int16_t>(std::min(s, 2 * man->top_speed));
            man->target_x = clamp16(p.x - hand[0]);
            man->target_y = clamp16(p.y - hand[2]);
            // The facing is set at once instead of being turned towards, and it points to the spot
            // where his body must be, with the hand's offset already taken off.
            const auto d = static_cast<uint8_t>(vector_angle(man->target_x - man->x, man->target_y - man->y));
            man->wanted_facing = d;
            man->facing = d;
        } else {
            // With no point to meet the ball at, his present speed and facing are kept.
            man->path_speed = man->speed;
            man->wanted_facing = man->facing;
        }
    }
    man->man_flags2 &= static_cast<uint16_t>(~MAN2_TACKLED);
    man->arrived = 0;
    // A ball that is held, at rest or flagged with BALL_WIDE_MARKS_LOW can no longer be received,
    // so both the action and the shared receiver are cleared.
    if ((ball_state.flags & BALL_WIDE_MARKS_LOW) || ball_held_value() || (ball_state.flight_flags & FLIGHT_AT_REST)) {
        man->action = ACT_STAND;
        m.receiver = nullptr;
    }
}

void act_follow_kicker(PlayerSlot* man)
{
    PlayerSlot* k = match_globals.mark_kicker;
    // The man who last kicked from a mark stays named after his kick; a
    // follow then asked of him had him run at and tackle himself.
    if (!k || k == man) return;
    // The offset leads the kicker by ten path steps while the target is where he stands now. The
    // heading thus cuts him off, and the nearness test uses his real place.
    man->move_dx = clamp16(k->x + 10 * k->path_dx - man->x);
    man->move_dy = clamp16(k->y + 10 * k->path_dy - man->y);
    man->target_x = k->x;
    man->target_y = k->y;
    // Close enough, the follow becomes a tackle on the next call of player_act. He is marked as
    // arrived and his step is zeroed so he does not run through the kicker meanwhile.
    if (near_both(man, k->x, k->y, CLOSE)) {
        man->action = ACT_TACKLE;
        man->target_man = k;
        man->arrived = 1;
        set_man_step_fixed(man, 0, 0);
        return;
    }
    man->arrived = 0;
    set_heading_to_target(man);
}

void act_meet_ball_flight(PlayerSlot* man)
{
    // With no kick in flight, or once somebody has the ball, there is no path to meet and he just
    // runs to the target he already had.
    if (!ball_kicked_in_air() || match_globals.ball_holder) {
        run(man, 42);
        return;
    }
    const int32_t towards = vector_angle(ball_state.landing_x - man->x, ball_state.landing_y - man->y);
    int32_t hand[3];
    contact_hand(man, ANIM_RUNNING_FINGER_CATCH, towards, hand);
    const PathPoint p = first_path_step(0, hand[1], true);
    // Step 0 leaves no time to move and would be a division by zero below, and -1 means no point
    // was found. His target and speed stand in both cases.
    if (p.step < 1) return;
    const int32_t hx = man->x + hand[0], hy = man->y + hand[2];
    const int32_t s = static_cast<int32_t>(std::nearbyint(static_cast<double>(vector_length(p.x - hx, p.y - hy)) / p.step));
    // The cap is 1.3 times his top speed with the fraction dropped, so a top speed of 25 allows
    // 32. This is tighter than the doubling in act_receive_handball.
    const auto top = static_cast<int32_t>(static_cast<float>(man->top_speed) * 1.3f);
    man->path_speed = static_cast<int16_t>(std::min(s, top));
    man->target_x = clamp16(p.x - hand[0]);
    man->target_y = clamp16(p.y - hand[2]);
    // A man who stood still as the ball went up has no way to go, which
    // holds him where he stands: his way is to the meeting point.
    if (!man->move_dx && !man->move_dy) {
        man->move_dx = clamp16(man->target_x - man->x);
        man->move_dy = clamp16(man->target_y - man->y);
    }
    const auto d = static_cast<uint8_t>(vector_angle(p.x - man->x, p.y - man->y));
    man->wanted_facing = d;
    man->facing = d;
}

// Called over and over until he has turned to the target. The kick, the change of match state and
// the return to ACT_STAND all happen on the one call where the facing matches.
void act_set_shot(PlayerSlot* man)
{
    MatchGlobals& m = match_globals;
    m.current_kicker = man;
    m.mark_kicker = man;
    close_hud_panels();
    // The set kick goes where it was aimed: the set play's target, or the
    // point the kick meter chose. His mark spot is only where he stopped for
    // the run-up, and a kick taken at it turned him to no bearing at all and
    // sent the ball back over his own run-up (off the ground from a mark on
    // the line, and a free kick the other way there, and so on).
    const int32_t d = vector_angle(man->target_x - man->x, man->target_y - man->y);
    man->wanted_facing = static_cast<int16_t>(d);
    // An exact match is needed. Leaving here keeps the action, so he goes on turning and is asked
    // again.
    if (man->facing != d) return;
    start_kick(man);
    m.last_kicker = nullptr;
    // Each kick-out plan has its own "kicked" state, so the plan number must carry over from
    // forming to kicked. In any other state the kick leaves the match state as it is.
    switch (m.match_state) {
    case KICK_OUT_FORMING_PLAN_2: set_match_state(KICK_OUT_KICKED_PLAN_2); break;
    case KICK_OUT_FORMING_PLAN_3: set_match_state(KICK_OUT_KICKED_PLAN_3); break;
    case KICK_OUT_FORMING_PLAN_0: set_match_state(KICK_OUT_KICKED_PLAN_0); break;
    case SET_KICK_START: case KICK_PENDING: set_match_state(SET_KICK_FLIGHT); break;
    default: break;
    }
    man->action = ACT_STAND;
}

namespace {

// What one leap needs: the animation, where he faces and the flags for being airborne.
struct MarkRow {
    ManAction action;
    int16_t animation; // -1: none
    bool at_ball;      // faces the ball; else his saved facing
    uint16_t air_word; // man_flags2 bits the take-off sets
};
// Rows are found by action minus FIRST_LEAP_ACTION and not by searching the first column, so they
// must stay in the order of the action values. A missing row would be filled with zeros without
// any error.
constexpr MarkRow mark_rows[LAST_LEAP_ACTION - FIRST_LEAP_ACTION + 1] = {
    {ACT_CHEST_MARK_STANDING, ANIM_PART1_STANDING_JUMPCATCH_TO_CHEST, true, MAN2_HAND_CATCH | MAN2_IN_AIR},
    {ACT_CHEST_MARK_RUNNING, ANIM_PART1_RUNNING_JUMPCATCH_TO_CHEST, false, MAN2_HAND_CATCH | MAN2_IN_AIR},
    {ACT_MARK_UP, ANIM_PART1_STANDING_OUTSTRETCHED_JUMPCATCH, true, MAN2_CHEST_CATCH | MAN2_IN_AIR},
    {ACT_REACH_MARK_RUNNING, ANIM_PART1_RUNNING_OUTSTRETCHED_JUMPCATCH, false, MAN2_CHEST_CATCH | MAN2_IN_AIR},
    {ACT_EMPTY_LEAP, -1, false, MAN2_IN_AIR},
    {ACT_SPOIL_STANDING, ANIM_PART1_STANDING_JUMPSPOIL, true, MAN2_JUMP_SPOIL | MAN2_IN_AIR},
    {ACT_SPOIL_STANDING_FORWARDS, ANIM_PART1_STANDING_JUMPSPOIL_FORWARDS, false, MAN2_JUMP_SPOIL | MAN2_IN_AIR},
    {ACT_SPOIL_STANDING_OVERHEAD, ANIM_PART1_STANDING_JUMPSPOIL_OVERHEAD, false, MAN2_JUMP_SPOIL | MAN2_IN_AIR},
    {ACT_SPOIL_STANDING_LEFT, ANIM_PART1_STANDING_JUMPSPOIL_LEFT, false, MAN2_JUMP_SPOIL | MAN2_IN_AIR},
    {ACT_SPOIL_STANDING_RIGHT, ANIM_PART1_STANDING_JUMPSPOIL_RIGHT, false, MAN2_JUMP_SPOIL | MAN2_IN_AIR},
    {ACT_SPOIL_RUNNING_FORWARDS, ANIM_PART1_RUNNING_JUMPSPOIL_FORWARDS, false, MAN2_JUMP_SPOIL | MAN2_IN_AIR},
    {ACT_SPOIL_RUNNING_OVERHEAD, ANIM_PART1_RUNNING_JUMPSPOIL_OVERHEAD, false, MAN2_JUMP_SPOIL | MAN2_IN_AIR},
    {ACT_SPOIL_RUNNING_LEFT, ANIM_PART1_RUNNING_JUMPSPOIL_LEFT, false, MAN2_JUMP_SPOIL | MAN2_IN_AIR},
    {ACT_SPOIL_RUNNING_RIGHT, ANIM_PART1_RUNNING_JUMPSPOIL_RIGHT, false, MAN2_JUMP_SPOIL | MAN2_IN_AIR},
    {ACT_LEAP_ON_BACK, ANIM_PART1_SPECCY_2B, false, MAN2_CHEST_CATCH | MAN2_IN_AIR},
};

// Spreads the way to a point beside the partner evenly over the leap animation, so he gets there
// as it ends. Without a partner he leaps with no step set here.
void leap_onto_partner(PlayerSlot* man)
{
    PlayerSlot* p = man->target_man;
    if (!p) return;
    int32_t r[3];
    rotate_offset_by_facing(r, OffsetPoint{0, 0, 75, man->animation_flags}, man->facing);
    const int32_t frames = animation_length(ANIM_PART1_SPECCY_2B) / 50000;
    // At least one tick, since a very short animation would otherwise mean a division by zero.
    const int32_t ticks = std::max<int32_t>(1, static_cast<int32_t>(std::nearbyint(frames * TICKS_PER_ANIM_FRAME)));
    // Worked in 64 bits because an offset of 32768 or more times 65536 no longer fits in 32. An
    // offset of 160 over 20 ticks gives 524288, which is 8 units a tick.
    const int64_t dx = static_cast<int64_t>(p->x - r[0] - man->x) * 65536 / ticks;
    const int64_t dy = static_cast<int64_t>(p->y - r[2] - man->y) * 65536 / ticks;
    set_man_step_fixed(man, static_cast<int32_t>(dx), static_cast<int32_t>(dy));
    man->man_flags |= MAN_OUT_OF_PLAY;
    // A partner in a contest group is left as he is, with neither the animation nor the busy flag.
    if (!p->contest_group) {
        play_man_animation(p, ANIM_RECEIVE_SPECCY_1A, 0, 1.0);
        set_busy(p);
    }
}

} // namespace

void act_mark_contest(PlayerSlot* man)
{
    const MatchGlobals& m = match_globals;
    // The controlled man already playing a secondary animation does not start a leap; the same
    // call finishes his spoil instead.
    if (man == m.controlled_man_b && man->secondary_animation) {
        const uint32_t s = man->secondary_animation;
        if (s == ANIM_FINISH_MARK_SPOIL) return;
        int32_t frame = 0;
        // The finish starts from the frame that mirrors how far the start had got: 30 frames long
        // and 10 played gives 30 - 10 - 1 = 19. The clamp holds it within 0 to 29, and from any
        // other animation it begins at 0.
        if (s == ANIM_START_MARK_SPOIL)
            frame = std::clamp(animation_length(ANIM_FINISH_MARK_SPOIL) / 50000 - (man->secondary_position >> 16) - 1,
                               0, 29);
        set_man_animation(man, ANIM_FINISH_MARK_SPOIL, frame, 4.0);
        return;
    }
    // The action is about to index mark_rows, so anything outside the leap range has to stop here.
    if (man->action < FIRST_LEAP_ACTION || man->action > LAST_LEAP_ACTION) return;
    const MarkRow& row = mark_rows[man->action - FIRST_LEAP_ACTION];
    // While he is turning, his true direction comes from the animation, so it is written into
    // facing before the turn is dropped.
    if (man->turning) {
        man->facing = anim_facing_offset(man);
        man->turning = 0;
    }
    // Leaps at the ball only ask for a turn, while the others take the saved facing at once. This
    // must come before leap_onto_partner, which turns its offset by the man's facing.
    if (row.at_ball) {
        set_headings(man, man->angle_to_ball);
    } else {
        man->facing = static_cast<uint8_t>(man->action_arg);
    }
    if (row.action == ACT_LEAP_ON_BACK) leap_onto_partner(man);
    // The airborne bits are only stored for the take-off here; man_flags2 itself is not changed
    // yet.
    man->takeoff_flags = row.air_word;
    man->action = ACT_STAND;
    // Bytes 2 and 0 of his group's record (the match's own first word) are
    // cleared as he goes up: no value is given for them, so cleared is taken.
    if (ContestGroup* g = man->contest_group) g->group_words[0] &= 0xFF00FF00u;
    if (row.animation < 0) return; // no animation: the action just ends
    play_man_animation(man, row.animation, 0, 1.0);
    set_busy(man);
}

// Walks a man to his spot, going backwards for the last part when the spot lies away from the ball
// so that he ends up facing it. Arriving, drifting off again, walking forwards and backing in are
// told apart in that order, and spot_reached is raised when he arrives or when backing breaks off.
void act_walk_to_spot(PlayerSlot* man, int32_t r)
{
    MatchGlobals& m = match_globals;
    set_target_offset(man);
    const bool backing = is_walking_backwards(man) || man->primary_animation == ANIM_WALK_BACKWARDS;
    const bool within_r = int_abs(man->move_dx) <= r && int_abs(man->move_dy) <= r;
    auto stop = [man]() {
        play_man_animation(man, ANIM_STAND, 0, 1.0);
        man->man_flags &= static_cast<uint16_t>(~MAN_BUSY);
        man->arrived = 1;
        man->action = ACT_STAND;
        clear_man_motion(man);
    };
    if (within_r) {
        stop();
        m.spot_reached = 1;
        man->mark_spot_x = man->x;
        man->mark_spot_y = man->y;
        // Side 1 looks along 192, towards lower x, and the other side along 64, towards higher x.
        man->wanted_facing = man->side == 1 ? 192 : 64;
        return;
    }
    if (man->arrived) {
        // Once arrived he may drift to twice the radius, 84 for an r of 42, before he walks again.
        // With a single limit he would keep stopping and starting at its edge.
        if (int_abs(man->move_dx) <= 2 * r && int_abs(man->move_dy) <= 2 * r) {
            stop();
            if (backing) m.spot_reached = 1;
            return;
        }
        man->arrived = 0;
        set_heading_to_target(man);
        if (backing) {
            m.spot_reached = 1;
            play_man_animation(man, ANIM_STAND, 0, 1.0);
        }
        return;
    }
    set_heading_to_target(man);
    const int32_t to_spot = vector_angle(man->move_dx, man->move_dy);
    const int32_t spot_to_ball = vector_angle(m.ball_spot_x - man->target_x, m.ball_spot_y - man->target_y);
    // He backs in when the way to the spot and the way from the spot to the ball are nearly
    // opposite, 128 being exactly opposite. With backing_count at 16 the difference must exceed
    // 96, and the distance must be under backing_limit. start_backing resets both values, which
    // the next test then uses.
    const bool back_in = int_abs(angle_diff(to_spot, spot_to_ball)) > 112 - m.backing_count &&
                         vector_length(man->move_dx, man->move_dy) < m.backing_limit;
    if (!back_in) {
        if (backing) {
            m.spot_reached = 1;
            play_man_animation(man, ANIM_STAND, 0, 1.0);
        }
        return;
    }
    // He faces against his direction of travel: a way to the spot of 10 gives a facing of 138.
    const int32_t h = (to_spot - 128) & 255;
    set_headings(man, h);
    auto start_backing = [man]() {
        play_man_animation(man, ANIM_WALK_BACKWARDS, 0, 1.0);
        m.backing_count = 16;
        m.backing_limit = 2304;
    };
    // A man with the ball or busy starts backing without a turning animation. One already turning
    // waits for the turn to end.
    if (holds_ball(man) || man->turning || (man->man_flags & MAN_BUSY)) {
        if (!man->turning) start_backing();
        return;
    }
    const int32_t turn = angle_diff(h, man->facing);
    const int32_t at = int_abs(turn);
    // 64 is a quarter turn, so 57 to 71 is close enough for the 90 degree animation and 113 or
    // more takes the half turn. Everything else, say 30 or 90, goes straight into walking
    // backwards.
    if (at >= 57 && at <= 71) {
        set_man_speed_fixed(man, 0);
        play_man_animation(man, turn < 0 ? ANIM_STANDING_TURN_LEFT_90 : ANIM_STANDING_TURN_RIGHT_90, 0, 1.0);
        man->turning = 1;
    } else if (at < 113) {
        start_backing();
    } else {
        set_man_speed_fixed(man, 0);
        play_man_animation(man, ANIM_STANDING_TURN_180, 0, 1.0);
        man->turning = 1;
    }
}

void act_escort_target(PlayerSlot* man)
{
    const MatchGlobals& m = match_globals;
    PlayerSlot* t = man->target_man;
    if (!t) {
        man->action = ACT_STAND;
        return;
    }
    man->arrive_radius = 42;
    // Otherwise the posted point stands: the man keeps his marking offset
    // from T rather than running into him.
    if (state_in(m.match_state, {CENTRE_BOUNCE_SETUP, CENTRE_BOUNCE_READY, CENTRE_BOUNCE, BALL_UP_SETUP, BALL_UP,
                                 BOUNCE_SIREN, BALL_UP_READY, KICK_OUT_SETUP}) &&
        !t->arrived) {
        // At the set-ups he goes to a point 384 short of where his man is heading, on his own side
        // of it. From y 0 towards a destination straight ahead at y 1000 he aims for 616.
        const auto a = static_cast<uint8_t>(vector_angle(t->target_x - man->x, t->target_y - man->y));
        man->target_x = clamp16(t->target_x - fixed_sin(a, 384));
        man->target_y = clamp16(t->target_y - fixed_cos(a, 384));
    }
    set_target_offset(man);
    // The box doubles from 43 to 85 once he has arrived, so small movements by the other man do
    // not set him off again.
    const int32_t r = man->arrived ? 85 : CLOSE;
    if (int_abs(man->move_dx) <= r && int_abs(man->move_dy) <= r) {
        arrive_at_target(man);
        man->action = ACT_STAND;
        return;
    }
    man->arrived = 0;
    set_heading_to_target(man);
}

// Places a second man ahead of the escort on the same target, between escort and target. If no
// escort is found he goes back to standing.
void act_shepherd_escort(PlayerSlot* man)
{
    const MatchGlobals& m = match_globals;
    PlayerSlot* t = man->target_man;
    PlayerSlot* e = nullptr;
    for (int i = 0; i < m.active_men_count && !e; ++i) {
        PlayerSlot* o = m.active_men[i];
        if (!o->busy_flag && !o->leaving && o->action == ACT_ESCORT && o->target_man == t &&
            !(o->man_flags2 & MAN2_NO_CONTEST))
            e = o;
    }
    if (!e || !t) {
        man->action = ACT_STAND;
        return;
    }
    const int32_t de = vector_length(t->x - e->x, t->y - e->y);
    const int32_t da = vector_length(t->x - man->x, t->y - man->y);
    // He joins in only if he is at most 85 further from the target than the escort is. With the
    // escort 1000 away, a man at 1050 goes to a point 341 past the escort, while one at 1100 stays
    // put.
    if (da - de <= 85) {
        const auto a = static_cast<uint8_t>(vector_angle(t->x - e->x, t->y - e->y));
        man->target_x = clamp16(e->x + fixed_sin(a, 341));
        man->target_y = clamp16(e->y + fixed_cos(a, 341));
    } else {
        man->target_x = man->x;
        man->target_y = man->y;
    }
    set_target_offset(man);
    set_heading_to_target(man);
}

void act_return_to_line(PlayerSlot* man)
{
    const MatchGlobals& m = match_globals;
    if (!m.umpire_with_ball) {
        if (man->x == 0) {
            man->target_x = static_cast<int16_t>(ball_whole_x());
            man->target_y = 1792;
        } else {
            man->target_x = man->x;
            man->target_y = 0;
        }
    }
    set_target_offset(man);
    set_heading_to_target(man);
    run(man, 16);
    // The option ends when he arrives with no umpire holding the ball, when a man takes the ball,
    // or when the ball is held and not in a dead bounce. Until then the flag stays up.
    if ((man->arrived && !m.umpire_with_ball) || m.ball_holder ||
        (ball_held_value() && !(ball_state.flight_flags & FLIGHT_DEAD_BOUNCE)))
        man->man_flags2 &= static_cast<uint16_t>(~MAN2_OPTION_SPOT);
}

void act_quickstep_to_face(PlayerSlot* man)
{
    const PlayerSlot* c = match_globals.controlled_man_a;
    if (!c) return;
    // The controlled man must be facing within 32 of his side's own direction, 64 for side 2 and
    // 192 for side 1, for the man on the mark to respond.
    const bool across = c->side == 2 ? c->facing >= 32 && c->facing <= 96 : c->facing >= 160 && c->facing <= 224;
    if (!across) return;
    const int32_t d = vector_angle(c->x - man->x, c->y - man->y);
    set_headings(man, d);
    // The sidestep begins only from a stand and once squarely facing the other man, since its side
    // is judged from his facing.
    if (man->facing != d || !is_standing_anim(man)) return;
    // A point 7680 ahead of the controlled man marks the line he is looking along. If it lies to
    // the left of the man's facing he steps left, if to the right he steps right, and if dead
    // ahead he stays.
    const int32_t px = c->x + fixed_sin(c->facing, 7680), py = c->y + fixed_cos(c->facing, 7680);
    const int32_t s = angle_diff(vector_angle(px - man->x, py - man->y), man->facing);
    if (s < 0)
        play_man_animation(man, ANIM_QUICKSTEP_LEFT, 0, 2.0);
    else if (s > 0)
        play_man_animation(man, ANIM_QUICKSTEP_RIGHT, 0, 2.0);
}

void act_fetch_ball_to_centre(PlayerSlot* man)
{
    // The centre of the ground is (0, 0), so the way there is simply his own position reversed.
    head_for(man, 0, 0);
    man->arrived = 0;
    if (near_both(man, 0, 0, CLOSE)) {
        play_man_animation(man, ANIM_STANDING_PICKUP, 0, 1.0);
        set_busy(man);
        place_ball(0, 0);
        man->man_flags2 &= static_cast<uint16_t>(~MAN2_AT_SPOT);
        // With his own place as the target, the action set below has no distance to cover.
        man->target_x = man->x;
        man->target_y = man->y;
        clear_man_motion(man);
        man->action = ACT_RUN_TO_SPOT;
        return;
    }
    // Kept up on every call of the walk and taken down when the ball is put on the centre;
    // act_stand tests the same flag.
    man->man_flags2 |= MAN2_AT_SPOT;
}

void act_carried_off(PlayerSlot* man)
{
    const MatchGlobals& m = match_globals;
    const PlayerSlot* lead = m.lead_medic[0];
    const PlayerSlot* second = m.lead_medic[1];
    if (!lead || !second) return;
    const auto a = static_cast<uint8_t>(vector_angle(second->x - lead->x, second->y - lead->y));
    // He is placed directly, 256 from the first medic towards the second, and not moved by a step.
    // note_man_moved must follow because x and y were changed by hand.
    man->x = clamp16(lead->x + fixed_sin(a, 256));
    man->y = clamp16(lead->y + fixed_cos(a, 256));
    note_man_moved(man);
    man->arrived = 1;
    clear_man_motion(man);
}

void act_leave_ground_injured(PlayerSlot* man)
{
    MatchGlobals& m = match_globals;
    // An animation still running is allowed to finish before he sets off.
    if (man->man_flags & MAN_BUSY) return;
    man->target_x = man->x;
    man->target_y = -17920; // beyond the side line
    set_target_offset(man);
    if (near_both(man, man->target_x, man->target_y, CLOSE)) {
        man->arrived = 1;
        clear_man_motion(man);
        man->wanted_facing = 0;
        man->move_heading = 0;
        // At the line he first turns to face 0. Only then is injured_man released and busy_flag
        // set, after which player_act passes him over.
        if (man->facing == 0) {
            man->action = ACT_STAND;
            if (m.injured_man == man) {
                m.injured_man = nullptr;
                m.injury_kind = 255;
            }
            man->busy_flag = 1;
        }
        return;
    }
    man->effort = 35;
    set_heading_to_target(man);
}

namespace {

// A man with no team does not count as a computer player.
bool computer_team(const PlayerSlot* man) { return man->team && man->team->human_count == 0; }

// In the middle of a turn the stored facing is out of date, so the animation's own direction is
// used.
uint8_t facing_now(const PlayerSlot* man) { return man->turning ? anim_facing_offset(man) : man->facing; }

} // namespace

// Starts a bump only if the man can meet the other at a believable speed without turning much.
// Every test comes before the first change, so a false result leaves both men as they were.
bool try_cpu_bump(PlayerSlot* man, PlayerSlot* c)
{
    MatchGlobals& m = match_globals;
    if (m.match_state != PLAY_ON && m.match_state != FOLLOW_FIRST_MAN) return false;
    if (!computer_team(man) || m.bump_delay > 0 || !c) return false;
    if ((c->man_flags & (MAN_IN_BOTH_GRIDS | MAN_AIRBORNE | MAN_KICKING)) || (c->man_flags2 & (MAN2_IN_AIR | MAN2_TACKLED)) ||
        c->z != 0)
        return false;
    if ((c->man_flags & MAN_HANDBALLING) && c->speed != 0) return false;
    const uint32_t anim = (game_random() & 1) ? ANIM_RUNNING_FORWARDS_BUMP : ANIM_TACKLE_LUNGE;
    const uint8_t cf = facing_now(c), af = facing_now(man);
    // The meeting point is where the other man will be in 27 ticks on his present facing: at a
    // speed of 10 that is 270 units ahead.
    const int32_t mx = c->x + fixed_sin(cf, 27 * c->speed), my = c->y + fixed_cos(cf, 27 * c->speed);
    const int32_t dir = vector_angle(mx - man->x, my - man->y);
    // A small difference between the two directions means coming from behind. A man whose profile
    // value is under 70 does not make a forwards bump that way, though a lunge is still open to
    // him.
    if (profile_word(man, 28) < 70 && anim == ANIM_RUNNING_FORWARDS_BUMP && int_abs(angle_diff(cf, dir)) < 32)
        return false;
    if (int_abs(angle_diff(af, dir)) > 12) return false;
    // The speed that covers the distance in the same 27 ticks, with 16 fraction bits: 540 units
    // gives 20. The limits of 14 and 40 below therefore mean distances from 378 to about 1080.
    const int64_t meet = static_cast<int64_t>(vector_length(mx - man->x, my - man->y)) * 65536 / 27;
    if (meet < 14 * 65536 || meet > 40 * 65536) return false;
    // The run-up may change his present speed by no more than 10, which avoids a visible jump.
    if (std::llabs(meet - man_speed_fixed(man)) > 10 * 65536) return false;
    set_man_speed_fixed(man, static_cast<int32_t>(meet));
    const int32_t whole = static_cast<int32_t>(meet >> 16) * 65536;
    set_man_step_fixed(man, fixed_sin(static_cast<uint8_t>(dir), whole), fixed_cos(static_cast<uint8_t>(dir), whole));
    man->facing = static_cast<uint8_t>(dir);
    man->wanted_facing = static_cast<int16_t>(dir);
    man->target_man = c;
    play_man_animation(man, anim, 0, 1.0);
    man->man_flags |= MAN_OUT_OF_PLAY | MAN_BUSY;
    // A higher difficulty shortens the pause before the next bump: 70 gives 180 and 100 gives
    // none.
    m.bump_delay = (100 - m.difficulty) * 6;
    return true;
}

namespace {

bool free_for_ball(const PlayerSlot* o)
{
    return !o->busy_flag && !o->leaving && o->action == ACT_GO_FOR_BALL && !(o->man_flags & MAN_BUSY) &&
           !(o->man_flags2 & MAN2_NO_CONTEST);
}

// Keeps a man from picking an opponent whom a teammate is already bumping. Only the running bump
// counts here, not the lunge.
bool targeted_by_bumper(const PlayerSlot* o, const PlayerSlot* man)
{
    const MatchGlobals& m = match_globals;
    for (int i = 0; i < m.active_men_count; ++i) {
        const PlayerSlot* x = m.active_men[i];
        if (x->team == man->team && x->target_man == o && x->primary_animation == ANIM_RUNNING_FORWARDS_BUMP)
            return true;
    }
    return false;
}

// For a kick still in the air the landing point matters, not the ball's present place.
int32_t distance_to_focus(const PlayerSlot* o, bool free_flight)
{
    if (free_flight) return vector_length(ball_state.landing_x - o->x, ball_state.landing_y - o->y);
    return vector_length(ball_whole_x() - o->x, ball_whole_y() - o->y);
}

} // namespace

void pick_cpu_shepherd(PlayerSlot* man)
{
    const MatchGlobals& m = match_globals;
    const bool computer = computer_team(man);
    if (!((m.match_state == PLAY_ON && computer) || m.match_state == FOLLOW_FIRST_MAN)) return;
    if (computer) {
        const bool against_human = man->team->other_team && man->team->other_team->human_count > 0;
        if (against_human && static_cast<int32_t>(game_random() & 127) + m.difficulty - 128 > 0) return;
        if (m.difficulty < 70) return;
    }
    const bool free_flight = ball_kicked_in_air() && !ball_held_value();
    if (distance_to_focus(man, free_flight) > 1280) return;
    // The men nearest the ball come first in the list.
    PlayerSlot* o = nullptr;
    for (int i = 0; i < m.active_men_count && !o; ++i) {
        PlayerSlot* x = m.active_men[i];
        // The list starts with the men nearest the ball, so the first opponent who fits is also
        // the nearest to it who is free.
        if (x->side != man->side && free_for_ball(x) && !targeted_by_bumper(x, man)) o = x;
    }
    if (man->leaving) return;
    for (int i = 0; i < m.active_men_count; ++i) {
        PlayerSlot* x = m.active_men[i];
        if (x->side != man->side || x->busy_flag || x->action != ACT_GO_FOR_BALL || (x->man_flags & MAN_BUSY) ||
            (x->man_flags2 & MAN2_NO_CONTEST))
            continue;
        // When the man himself comes up in the list he bumps that opponent only if the opponent is
        // closer to the ball, as there is nothing to gain by holding off a man behind him.
        if (x == man && o) {
            const int32_t dm = distance_to_focus(man, free_flight);
            if (distance_to_focus(o, free_flight) < dm && dm < 1280) try_cpu_bump(man, o);
            return;
        }
        PlayerSlot* pick = nullptr;
        int32_t last = INT32_MAX;
        for (int j = 0; j < m.active_men_count; ++j) {
            PlayerSlot* c = m.active_men[j];
            if (c->side == man->side || !free_for_ball(c)) continue;
            // The list is in order of distance from the ball, so after the first free opponent
            // beyond 1280 the rest are further still.
            if (c->ball_distance > 1280) break;
            if (vector_length(c->x - man->x, c->y - man->y) < last) {
                pick = c;
                last = c->ball_distance;
            }
        }
        if (pick) try_cpu_bump(man, pick);
    }
}

// Unlike act_set_shot this does not wait for him to turn and does not move the match state on. The
// mark spot is made his target before the kick starts.
void act_kick_from_mark(PlayerSlot* man)
{
    MatchGlobals& m = match_globals;
    m.current_kicker = man;
    m.mark_kicker = man;
    close_hud_panels();
    take_mark_spot(man);
    start_kick(man);
    m.last_kicker = nullptr;
    man->action = ACT_STAND;
}

void act_run_unless_ball_held(PlayerSlot* man)
{
    if (match_globals.ball_holder)
        man->action = ACT_STAND;
    else
        run(man, 42);
}

void act_drop_ball_for_kick(PlayerSlot* man)
{
    play_man_animation(man, ANIM_STATIC_HANDBALL_OVER_LEFT_SHOULDER, 0, 1.0);
    set_busy(man);
    // The offset passed runs from the man to the point (GOAL_LINE_X, 0), the middle of the goal
    // line.
    drop_ball_from_hands(man, 45, GOAL_LINE_X - man->x, -man->y, 45, 25600, 45, 128);
}

void act_run_42(PlayerSlot* man) { run(man, 42); }

void act_bounce_attempt(PlayerSlot* man)
{
    if (!holds_ball(man)) {
        man->action = ACT_STAND;
        return;
    }
    // If he is held, airborne, busy or tackled the action is kept, so the attempt is made again on
    // a later call once he is free.
    if (!(man->man_flags & (MAN_IN_BOTH_GRIDS | MAN_LANDED_MOVING | MAN_AIRBORNE | MAN_BUSY)) &&
        !(man->man_flags2 & MAN2_TACKLED)) {
        play_man_animation(man, ANIM_RUNNING_CHEST_CATCH, 0, 1.0);
        set_busy(man);
        man->action = ACT_STAND;
    }
}

void act_injured_wait(PlayerSlot* man) { play_injury(man); }

void act_go_for_ball_if_loose(PlayerSlot* man)
{
    if ((ball_state.flags & BALL_FREE) && !(ball_state.flags & BALL_WIDE_MARKS))
        act_go_for_ball(man);
    else
        man->action = ACT_STAND;
}

void aim_at_ball_spot(PlayerSlot* man)
{
    const MatchGlobals& m = match_globals;
    man->target_x = m.ball_spot_x;
    man->target_y = m.ball_spot_y;
    man->effort = 70;
    // Offset before heading, as the heading is read from the offset.
    set_target_offset(man);
    set_heading_to_target(man);
}

// Differs from run_straight_on in leaving move_dx and move_dy as they are.
void act_run_ahead(PlayerSlot* man)
{
    man->wanted_facing = static_cast<int16_t>(man->move_heading & 255);
    const auto h = static_cast<uint8_t>(man->move_heading);
    man->target_x = clamp16(man->x + fixed_sin(h, RUN_AHEAD));
    man->target_y = clamp16(man->y + fixed_cos(h, RUN_AHEAD));
}

// Works in two stages. The first call picks an opponent and starts the arm animation; calls made
// while MAN_HANDING_OFF is up only keep the man running straight along his side's direction.
void act_handoff(PlayerSlot* man)
{
    const MatchGlobals& m = match_globals;
    if (!holds_ball(man)) return;
    if (man->man_flags & MAN_HANDING_OFF) {
        const uint8_t h = man->side == 2 ? 64 : 192;
        set_headings(man, h);
        man->target_x = clamp16(man->x + fixed_sin(h, RUN_AHEAD));
        man->target_y = clamp16(man->y + fixed_cos(h, RUN_AHEAD));
        return;
    }
    // A target already set is used as it is; only without one is the first active opponent taken.
    // If there is none, no animation plays and the man just stands.
    PlayerSlot* o = man->target_man;
    for (int i = 0; i < m.active_men_count && !o; ++i)
        if (m.active_men[i]->side != man->side && !m.active_men[i]->busy_flag) o = m.active_men[i];
    if (o) {
        // The arm goes out on the side where the opponent is, and one dead ahead, with a
        // difference of 0, gets the left.
        const int32_t d = angle_diff(vector_angle(o->x - man->x, o->y - man->y), man->facing);
        play_man_animation(man, d <= 0 ? ANIM_HANDOFF_LEFT : ANIM_HANDOFF_RIGHT, 0, 1.0);
        man->man_flags |= MAN_HANDING_OFF | MAN_BUSY;
    }
    man->action = ACT_STAND;
}

void act_charge_down(PlayerSlot* man)
{
    play_man_animation(man, ANIM_CHARGE_DOWN, 0, 1.0);
    // The action is not reset here, so it is the busy flag that keeps update_all_men from starting
    // the animation again.
    set_busy(man);
    man->man_flags2 |= MAN2_CHARGE_DOWN;
    man->wanted_facing = static_cast<int16_t>(man->move_heading & 255);
}

void stop_injured_rolls()
{
    const MatchGlobals& m = match_globals;
    for (int i = 0; i < m.active_men_count; ++i) {
        PlayerSlot* man = m.active_men[i];
        // Only men in the middle of the roll are touched; any other injury animation plays on.
        if (man->busy_flag || man->primary_animation != ANIM_INJURED_ROLL) continue;
        play_man_animation(man, ANIM_STAND, 0, 1.0);
        man->action = ACT_STAND;
    }
}
