// The behaviour handlers that steer a man by the stick: the controlled man, the camera-mode and
// fight steering, the loose-ball man with the ball's aftertouch, and the small handlers that set a choice.
#include "players/behaviour_handlers.h"
#include "players/behaviour_common.h"

#include "match/ball.h"
#include "match/ground.h"
#include "match/man_behaviours.h"
#include "match/match_flow.h"
#include "match/match_hooks.h"
#include "match/match_watches.h"
#include "players/man_queries.h"

#include <cmath>
#include <cstdlib>

using namespace behaviour_common;

void steer_controlled_man(PlayerSlot* man)
{
    MatchGlobals& g = G();
    if (left_to_the_computer(man) || (man->man_flags & (MAN_BUSY_B | MAN_BUSY)))
        return;
    // The camera mode steers relative to the man only where the camera can
    // stand behind him: on the 3D display.
    if (camera_mode == 1 && presentation::use_3d_hardware()) {
        steer_in_camera_mode(man);
        return;
    }
    const int32_t code = stick_code(man);
    if (code) {
        const GroupSteer* s = steer_of(man);
        const uint8_t heading = compass_heading(s ? s->index : 0);
        run_along(man, heading, 7680);
        man->wanted_facing = heading;
        if (man == g.ball_holder && g.match_state == PLAY_ON)
            man_ball_distance_check(man);
        if (g.match_state == MARK && man == g.controlled_man_b && g.controlled_man_a) {
            const PlayerSlot* k = g.controlled_man_a;
            const int32_t d = vector_length(k->x - man->x, k->y - man->y);
            if (d < man->mark_stand_distance - STEP_IN_DISTANCE) {
                g.offender = man;
                g.awarded_side = k->side;
                g.offending_side = man->side;
                award_free_kick(nullptr, FREE_KICK_CENTRE_SQUARE);
            }
        }
        return;
    }
    stop_at(man);
}

namespace {

// The stick read relative to the man, as the device gives it. The compass
// steering reads it turned by the camera's quarter; behind a man facing +x
// the camera's quarter would turn up into right, and every press ahead would
// turn him, and his camera after him, round and round.
int32_t man_relative_stick(const PlayerSlot* man) { return man->contest_group ? man->contest_group->raw_dirs & 15 : 0; }

// His speed as his velocity carries him, in whole units a tick.
int32_t speed_from_velocity(const PlayerSlot* man)
{
    const double vx = ((static_cast<int32_t>(man->velocity_x) << 16) | man->velocity_x_frac) / 65536.0;
    const double vy = ((static_cast<int32_t>(man->velocity_y) << 16) | man->velocity_y_frac) / 65536.0;
    return static_cast<int32_t>(std::sqrt(vx * vx + vy * vy));
}

} // namespace

void steer_in_camera_mode(PlayerSlot* man)
{
    static const uint8_t turn_steps[27] = {4, 4, 4, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const int32_t code = man_relative_stick(man);
    const int32_t top = man->top_speed > 0 ? man->top_speed : 1;
    int32_t idx = speed_from_velocity(man) * 26 / top;
    if (idx > 26)
        idx = 26;
    if (code & 4)
        man->facing = static_cast<uint8_t>(man->facing - turn_steps[idx]);
    if (code & 8)
        man->facing = static_cast<uint8_t>(man->facing + turn_steps[idx]);
    if (code & 1) {
        // Walking backwards he first stands, and runs ahead from the next press.
        if (is_walking_backwards(man)) {
            play_man_animation(man, ANIM_STAND, 0, 1.0);
            stop_at(man);
        } else {
            run_along(man, man->facing, 1536);
        }
    } else if (code & 2) {
        if (man->primary_animation == ANIM_STAND || man->primary_animation == ANIM_STAND_WITHBALL) {
            play_man_animation(man, ANIM_WALK_BACKWARDS, 0, 1.0);
            run_along(man, man->facing, 1536);
        } else {
            stop_at(man);
        }
    } else {
        if (is_walking_backwards(man))
            play_man_animation(man, ANIM_STAND, 0, 1.0);
        stop_at(man);
    }
    man->wanted_facing = man->facing;
    man->action_arg = man->facing;
    // The camera stands behind the man with the ball, looking on past him
    // along his facing at the ball's height.
    if (man == G().ball_holder) {
        const int32_t bx = fixed_sin(man->facing, 3072), by = fixed_cos(man->facing, 3072);
        presentation::set_camera_point_eased(man->x - bx, man->z, man->y - by, man->x + bx, ball_state.z >> 16,
                                             man->y + by);
    }
}

// The camera-mode steering in a fight (state 3). Squared up to his fight
// opponent (facing him within 7, closer than 768), the stick read relative to
// the man as the loose-ball steering reads it against his facing: pulled back
// (a turn of more than 96) he backsteps (312), pushed to a side (33..96) he
// side-steps that way (372 left, 373 right), stands his ground and is busy
// until the step is done. Otherwise, or with the stick ahead, he steers as in
// camera mode.
void steer_fight_stance(PlayerSlot* man)
{
    const MatchGlobals& g = G();
    if (man->man_flags & (MAN_BUSY_B | MAN_BUSY))
        return;
    const PlayerSlot* o = man->fight_opponent;
    const int32_t code = man_relative_stick(man);
    const int32_t across = ((code & 8) ? 1 : 0) - ((code & 4) ? 1 : 0);
    const int32_t ahead = ((code & 1) ? 1 : 0) - ((code & 2) ? 1 : 0);
    if (g.match_state == FIGHT && o && (across || ahead) &&
        std::abs(angle_diff(man->facing, angle_between(man, o->x, o->y))) <= 7 &&
        vector_length(o->x - man->x, o->y - man->y) < 768) {
        const int32_t turn = static_cast<int8_t>(vector_angle(across, ahead));
        if (std::abs(turn) >= 33) {
            stop_at(man);
            play_man_animation(
                man, std::abs(turn) > 96 ? ANIM_BACKSTEP : (turn > 0 ? ANIM_QUICKSTEP_RIGHT : ANIM_QUICKSTEP_LEFT), 0, 1.0);
            man->man_flags |= MAN_BUSY;
            man->wanted_facing = man->facing;
            man->action_arg = man->facing;
            return;
        }
    }
    steer_in_camera_mode(man);
}

// Turns a standing man toward another, by the bands the turning step starts
// its own standing turns at: 113 or more the half-turn (123), 57..112 the
// quarter-turn to that side (121 left, 122 right), 9..56 a quick step to that
// side (372, 373) while the turning step brings his facing round; 8 or less
// needs no animation. Either way the facing toward the other man is wanted.
// A man who is busy, already turning or not standing is left as he is.
void turn_to_man(PlayerSlot* man, const PlayerSlot* other)
{
    if (!other || other == man || busy(man) || man->turning || !is_standing_anim(man))
        return;
    const uint8_t a = angle_between(man, other->x, other->y);
    const int32_t d = angle_diff(a, man->facing);
    const int32_t ad = std::abs(d);
    man->wanted_facing = a;
    if (ad <= 8)
        return;
    if (ad >= 57) {
        play_man_animation(
            man, ad >= 113 ? ANIM_STANDING_TURN_180 : (d >= 0 ? ANIM_STANDING_TURN_RIGHT_90 : ANIM_STANDING_TURN_LEFT_90), 0,
            1.0);
        man->turning = 1;
        return;
    }
    play_man_animation(man, d >= 0 ? ANIM_QUICKSTEP_RIGHT : ANIM_QUICKSTEP_LEFT, 0, 1.0);
}

void steer_loose_ball_man(PlayerSlot* man)
{
    MatchGlobals& g = G();
    if (left_to_the_computer(man) || ((g.match_state == MARK || g.match_state == FREE_KICK) && !in_field(man->x, man->y)))
        return;
    if (busy(man) && !(man == g.ball_holder && man->primary_animation == ANIM_RUNNING_PICKUP))
        return;
    const int32_t code = stick_code(man);
    if (!code) {
        stop_at(man);
        return;
    }
    BallState& b = ball_state;
    // Aftertouch: the clock still above the mark the kick's release left,
    // which a contest kick sets 62 ticks back (the clock runs down).
    if (g.period_clock > g.kick_time_mark && (b.flight_flags & (FLIGHT_MOVING | FLIGHT_KICKED)) && b.vz > 0 && b.bounce_count == 0) {
        const int32_t k = static_cast<int32_t>(std::lround(g.aftertouch_strength * 327.68));
        if (std::abs(b.vy) < std::abs(b.vx)) {
            if (code & 1) b.vy += k;
            if (code & 2) b.vy -= k;
        } else {
            if (code & 8) b.vx += k;
            if (code & 4) b.vx -= k;
        }
        set_ball_landing_point(&b);
        return;
    }
    const GroupSteer* s = steer_of(man);
    const uint8_t heading = compass_heading(s ? s->index : 0);
    run_along(man, heading, 7680);
    PlayerSlot* o = man->fight_opponent;
    if (g.match_state == FIGHT && o) {
        const uint8_t to = angle_between(man, o->x, o->y);
        if (std::abs(angle_diff(man->facing, to)) <= 7 && vector_length(o->x - man->x, o->y - man->y) < 768) {
            const int32_t turn = angle_diff(heading, man->facing);
            if (std::abs(turn) > 96) {
                play_man_animation(man, ANIM_BACKSTEP, 0, 1.0);
                man->man_flags |= MAN_BUSY;
            } else if (std::abs(turn) >= 33) {
                play_man_animation(man, turn > 0 ? ANIM_QUICKSTEP_RIGHT : ANIM_QUICKSTEP_LEFT, 0, 1.0);
                man->man_flags |= MAN_BUSY;
            }
        }
    }
}

void clear_in_contest_flag(PlayerSlot* man) { man->man_flags &= static_cast<uint16_t>(~MAN_IN_CONTEST); }
void clear_action(PlayerSlot* man) { man->action = ACT_STAND; }
void choose_teammate(PlayerSlot* man) { man->target_man = choose_best_teammate(man); }
void choose_teammate_reset(PlayerSlot* man)
{
    man->target_man = choose_best_teammate(man);
    man->loose_ball_choice = 0;
}
void set_loose_ball_choice(PlayerSlot* man) { man->loose_ball_choice = 1; }

void hold_ball_run(PlayerSlot* man)
{
    if (man == G().ball_holder && !busy(man) && man->speed >= 14 && man->team && man->team->tactic_a == 0) {
        man->action = ACT_BOUNCE;
        man->action_priority = 256;
    }
}
