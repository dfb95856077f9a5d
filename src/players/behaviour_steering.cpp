// The behaviour handlers that steer a man by the stick: the controlled man, the camera-mode and
// fight steering, the loose-ball man with the ball's aftertouch, and the small handlers that set a choice.
#include "players/behaviour_handlers.h"
#include "players/behaviour_common.h"

#include "match/ball.h"
#include "match/ground.h"
#include "match/man_behaviours.h"
#include "match/match_flow.h"
#include "players/man_queries.h"

#include <cmath>
#include <cstdlib>

using namespace behaviour_common;

void steer_controlled_man(PlayerSlot* man)
{
    MatchGlobals& g = G();
    if (left_to_the_computer(man) || (man->man_flags & (MAN_BUSY_B | MAN_BUSY)))
        return;
    if (camera_mode == 1) {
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
            if (d < man->mark_stand_distance - 128) {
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

void steer_in_camera_mode(PlayerSlot* man)
{
    static const uint8_t turn_steps[27] = {4, 4, 4, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const int32_t code = stick_code(man);
    const int32_t top = man->top_speed > 0 ? man->top_speed : 1;
    int32_t idx = static_cast<int32_t>(std::abs(man->speed)) * 26 / top;
    if (idx > 26)
        idx = 26;
    if (code & 4)
        man->facing = static_cast<uint8_t>(man->facing - turn_steps[idx]);
    if (code & 8)
        man->facing = static_cast<uint8_t>(man->facing + turn_steps[idx]);
    if (code & 1) {
        if (is_walking_backwards(man))
            play_man_animation(man, ANIM_STAND, 0, 1.0);
        run_along(man, man->facing, 1536);
    } else if (code & 2) {
        if (man->primary_animation == ANIM_STAND || is_standing_anim(man)) {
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
    const int32_t code = stick_code(man);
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
