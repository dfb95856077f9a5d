// The behaviour handlers of set kicks: the run-up's aim, the three-press kick meter, the targets,
// the man on the mark and play on; and the set kick's action handed to its taker.
#include "players/behaviour_handlers.h"
#include "players/behaviour_common.h"

#include "match/ground.h"
#include "match/man_behaviours.h"
#include "match/match_flow.h"
#include "match/match_hooks.h"
#include "match/set_kicks.h"
#include "players/man_queries.h"

#include <cstdlib>

using namespace behaviour_common;

void steer_kick_run_up(PlayerSlot* man)
{
    MatchGlobals& g = G();
    // His kick is made: the meter and his aim stand as he pressed them
    // while it waits for him to stand where it lets the ball go inside.
    if (g.meter_kick_held) {
        take_set_kick(man, g.meter_kick_held);
        return;
    }
    if (g.meter_phase == 1) {
        const int32_t step = g.difficulty > 50 ? g.difficulty : 50;
        g.meter_value += step;
        if (g.meter_value >= g.meter_max) {
            g.meter_value = g.meter_max;
            take_set_kick(man, 36);
        }
    } else if (g.meter_phase == -2) {
        const int32_t step = g.difficulty > 50 ? g.difficulty : 50;
        g.meter_value -= 2 * step;
        if (g.meter_value < 1) {
            g.meter_value = 0;
            take_set_kick(man, 36);
        }
    }
    if (man->action == man->set_action && man->set_action)
        return;
    const int32_t code = stick_code(man);
    const int32_t top = g.meter_max > 0 ? g.meter_max : METER_MAXIMUM;
    if (!code) {
        PlayerSlot* t = g.disposal_target;
        if (t) {
            const int32_t d = vector_length(t->x - man->x, t->y - man->y);
            if (d > 2560 && d <= top) {
                man->aim_x = t->x;
                man->aim_y = t->y;
                g.meter_ideal = d;
                g.meter_aim_angle = angle_between(man, t->x, t->y);
            }
        }
        return;
    }
    g.disposal_target = nullptr;
    const ContestGroup* grp = man->contest_group;
    auto step = [&](int bit) {
        const int32_t held = grp ? grp->dir_count[bit].held : 0;
        const int32_t v = 8 * held;
        return v > 32 ? 32 : v;
    };
    int32_t x = man->aim_x, y = man->aim_y;
    if (code & 1) y += step(0);
    if (code & 2) y -= step(1);
    if (code & 8) x += step(3);
    if (code & 4) x -= step(2);
    x = x < -25842 ? -25842 : (x > 25842 ? 25842 : x);
    y = y < -17664 ? -17664 : (y > 17664 ? 17664 : y);
    int32_t d = vector_length(x - man->x, y - man->y);
    const uint8_t a = angle_between(man, x, y);
    if (d < 2560 || d > top) {
        d = d < 2560 ? 2560 : top;
        x = man->x + fixed_sin(a, d);
        y = man->y + fixed_cos(a, d);
    }
    man->aim_x = clamp16(x);
    man->aim_y = clamp16(y);
    g.meter_ideal = d;
    g.meter_aim_angle = a;
}

void take_set_kick(PlayerSlot* man, int32_t kind)
{
    MatchGlobals& g = G();
    switch (g.meter_phase) {
    case 0:
        g.meter_phase = 1;
        g.meter_value = 0;
        if (g.meter_max <= 0)
            g.meter_max = kick_range(man);
        g.kick_chosen = 1;
        return;
    case 1:
        g.meter_stored = g.meter_value;
        g.meter_phase = -2;
        return;
    default:
        break;
    }
    const bool kick_out = g.match_state >= KICK_OUT_FORMING_FIRST && g.match_state <= KICK_OUT_FORMING_PLAN_7;
    PlayerSlot* t = g.disposal_target;
    // The man he chose may have led on over the boundary since: no target
    // there, as none is chosen there, or the run-up at him takes the taker
    // out of the ground before the ball leaves his foot.
    const bool to_man = t && in_field(t->x, t->y) && std::abs(g.meter_stored - g.meter_ideal) < 1280 &&
                        std::abs(g.meter_value) < 1280;
    uint8_t dir = 0;
    int16_t tx, ty;
    if (to_man) {
        tx = t->x;
        ty = t->y;
    } else {
        int32_t err = g.meter_aim_error < -32 ? -32 : (g.meter_aim_error > 32 ? 32 : g.meter_aim_error);
        const int32_t tolerance = static_cast<int32_t>(g.meter_max / 256.0);
        if (tolerance >= std::abs(err))
            err = 0;
        dir = static_cast<uint8_t>(man->side == 1 ? g.meter_aim_angle - err : g.meter_aim_angle + err);
        const int32_t dist = g.meter_stored + 1792;
        tx = clamp16(man->x + fixed_sin(dir, dist));
        ty = clamp16(man->y + fixed_cos(dir, dist));
        // A set kick's point beyond the boundary is brought onto it: the
        // run-up goes at the point, and a run-up at a point over the line
        // takes a taker standing near it out of the ground before the ball
        // leaves his foot.
        if (!kick_out && !in_field(tx, ty))
            clamp_to_field(&tx, &ty);
    }
    // Begun where he is, his run-up would carry him out of the ground
    // before the ball left his foot: the kick waits, as he pressed it,
    // until he stands where it lets the ball go inside.
    if (!kick_out && hold_set_kick_till_inside(man, angle_between(man, tx, ty))) {
        g.meter_kick_held = kind;
        return;
    }
    g.meter_kick_held = 0;
    g.meter_phase = 0;
    man->action_arg = static_cast<uint16_t>(kind);
    man->action = man->set_action ? man->set_action : uint16_t{ACT_KICK};
    man->target_x = tx;
    man->target_y = ty;
    if (to_man) {
        man->target_man = t;
        return;
    }
    man->target_man = nullptr;
    if (!kick_out) {
        const uint8_t to_spot = angle_between(man, g.mark_x, g.mark_y);
        if (std::abs(angle_diff(dir, to_spot)) > 32 &&
            vector_length(man->x - man->mark_spot_x, man->y - man->mark_spot_y) > 384) {
            g.play_on = 1;
            finish_mark_spoil(6.0);
        }
    } else {
        // The kick-out's kick from the goal square (ACT_KICK_FROM_MARK) takes its line
        // from his mark spot: the meter's kick point is put there, so that
        // the kick goes where he aimed it, as far as his strength sends it.
        man->mark_spot_x = man->target_x;
        man->mark_spot_y = man->target_y;
        man->mark_spot_heading = static_cast<int16_t>(dir);
    }
}

void take_kick_36(PlayerSlot* man)
{
    if (G().meter_value < G().meter_max - 1 || G().meter_phase == 0)
        take_set_kick(man, 36);
}
void take_kick_36b(PlayerSlot* man) { take_kick_36(man); }
void take_kick_40(PlayerSlot* man)
{
    if (G().meter_value < G().meter_max - 1 || G().meter_phase == 0)
        take_set_kick(man, 40);
}

void choose_short_target(PlayerSlot* man)
{
    if (man->action != man->set_action)
        choose_disposal_target(man, 1);
}
void choose_long_target(PlayerSlot* man)
{
    if (man->action != man->set_action)
        choose_disposal_target(man, 2);
}

void mark_stand(PlayerSlot* man)
{
    const MatchGlobals& g = G();
    if (man != g.controlled_man_b || is_sidestepping(man) || busy(man))
        return;
    if (man->arrived) {
        man->mark_spot_heading = man->facing;
        man->takeoff_flags = MAN2_NEAR_TARGET;
        man->air_timer = person_skill(man, 25) << 15;
        man->action = ACT_MARK_UP;
    } else {
        man->man_flags &= static_cast<uint16_t>(~MAN_IN_CONTEST);
    }
}

void check_play_on(PlayerSlot* man)
{
    if (man == G().controlled_man_a && !(man->man_flags & (MAN_OUT_OF_PLAY | MAN_BUSY)))
        play_on_check(man);
}

void play_on_check(PlayerSlot* man)
{
    MatchGlobals& g = G();
    // A person's kick made, held or let go this tick, goes ahead of his
    // stick.
    if (take_held_kick_from_mark(man) || (man->action == ACT_KICK && man->team && man->team->human_count))
        return;
    if (man == g.ball_holder && stick_code(man) && !g.play_on) {
        g.play_on = 1;
        man->mark_spot_x = man->x;
        man->mark_spot_y = man->y;
        play_man_animation(man, ANIM_STAND, 0, 1.0);
        man->action = ACT_STAND;
        set_match_state(ADVANTAGE);
        return;
    }
    steer_controlled_man(man);
    // His stand point is stored as he plays on; until then it is left from
    // another kick, and going by it flagged play-on before his stick could.
    // Run more than 4 m from it he has played on, as the rules hear it:
    // the match goes on, and the man on the mark may come at him. The flag
    // set here is the rules' own played_on, which their play-on test sets
    // for a kicker run in more than 4 m from the mark with the same finish
    // of the mark man's spoil at the same rate; the flag of the press above
    // is the set kick's.
    if (g.play_on && vector_length(man->x - man->mark_spot_x, man->y - man->mark_spot_y) > 1024) {
        g.played_on = 1;
        finish_mark_spoil(6.0);
    }
}

void set_ball_action(PlayerSlot* k, ManAction kind)
{
    k->set_action = kind;
    k->run_up_action = kind;
}

void give_ball_action(ManAction kind, int32_t panel)
{
    MatchGlobals& g = G();
    PlayerSlot* k = g.controlled_man_a;
    if (!k)
        return;
    set_ball_action(k, kind);
    g.meter_phase = 0;
    g.meter_kick_held = 0;
    g.meter_value = 0;
    g.meter_max = kick_range(k);
    // A person's set kick shows its strength bar. A kick-out (panel 1) opens
    // its own once his men stand in the plan: the strength bar for a kick
    // he aims, the receivers' countdown for a kick to a receiver.
    if (!panel && k->team && k->team->human_count)
        presentation::open_hud_panel();
}
