// The behaviour handlers of kick-outs: the plan stepped to and taken, its option and receiver, the
// kick, the opposing team's formation, and the restart target of the kick.
#include "players/behaviour_handlers.h"
#include "players/behaviour_common.h"

#include "match/kick_out_positions.h"
#include "match/kick_outs.h"
#include "match/man_behaviours.h"
#include "match/match_flow.h"
#include "match/match_hooks.h"
#include "match/match_watches.h"
#include "match/rule_queries.h"

using namespace behaviour_common;

namespace {

bool kicking_side(const PlayerSlot* man) { return man->side == G().awarded_side; }

// A person's plan is taken only in his team's turn and once its row of plans
// stands in place to choose from; a press before the row is there is refused
// with the blink marker, as is a plan taken.
bool may_choose_plan(const TeamRecord* team, bool kicking)
{
    if (!team || team->setup_chosen || team != kick_out_choosing_team())
        return false;
    if (presentation::kick_out_rows_ready(kicking ? 1 : 0))
        return true;
    presentation::start_kick_out_blink();
    return false;
}

void confirm_opposing_formation(PlayerSlot* man)
{
    MatchGlobals& g = G();
    TeamRecord* team = man->team;
    if (!may_choose_plan(team, false))
        return;
    const int32_t choice = team->setup_choice < 0 ? 0 : (team->setup_choice > 7 ? 7 : team->setup_choice);
    team->setup_chosen = 1;
    PlayerSlot* mark_man = nullptr;
    if (choice < 7)
        mark_man = nearest_free_player_to_goal(team);
    set_focus_player(mark_man);
    g.controlled_man_b = mark_man;
    choose_oppose_kickout_positions(team, choice);
    g.flow_flags = static_cast<uint16_t>((g.flow_flags | CLOCK_RUNNING) & ~CLOCK_STOPPED);
    presentation::start_kick_out_blink();
}

bool kick_out_ready() { return kick_out_kicker_ready() != 0; }

void kick_out_option(PlayerSlot* man, int32_t option)
{
    MatchGlobals& g = G();
    if (!kicking_side(man)) {
        confirm_opposing_formation(man);
        return;
    }
    if (!kick_out_ready())
        return;
    TeamRecord* team = man->team;
    if (!team->option_chosen) {
        // A button past the plan's options picks its first: in plan 6 every
        // button names option 3 of its one, which left no receiver to time
        // the kick by, and the countdown ran out before he had run half way.
        if (!kickout_receiver(team, team->setup_choice, option))
            option = 0;
        team->option_choice = static_cast<uint8_t>(option);
        team->option_chosen = 1;
        const FormationSpot p = kickout_option_point(team->setup_choice, option);
        g.kick_out_spot_x = clamp16(p.x);
        g.kick_out_spot_y = clamp16(p.y);
    } else if (g.kick_out_formed) {
        // The kick goes once the men stand in the plan. A later press before
        // they stand is not taken: the kick-out has not yet moved to its
        // kicked state, whose option spot is the only target the restart
        // target gives, and the kick would go at once to whatever spot his
        // last kick left. His receiver's countdown kicks to him anyway.
        set_restart_target(man);
    }
}

} // namespace

void kick_out_choice_step(PlayerSlot* man)
{
    MatchGlobals& g = G();
    TeamRecord* t = man->team;
    if (!t || !is_group_leader(man) || !kick_out_ready())
        return;
    // The plans stand in a row across the screen: the device's own right
    // and left step along it, however the camera looks at the ground.
    const uint8_t d = raw_dirs(man);
    if (!(d & 12) || !may_choose_plan(t, kicking_side(man)))
        return;
    int32_t c = t->setup_choice < 0 ? 0 : (t->setup_choice > 7 ? 7 : t->setup_choice);
    if (d & 8)
        c = c >= 7 ? 0 : c + 1;
    else
        c = c <= 0 ? 7 : c - 1;
    t->setup_choice = static_cast<int8_t>(c);
    // The frame on the row is the overlay's selection: it shows the plan a
    // press confirms.
    t->overlay.selection = static_cast<int8_t>(c);
    if (kicking_side(man))
        choose_kickout_positions(t, c);
    else
        choose_oppose_kickout_positions(t, c);
    g.restart_countdown = 8 * 2 * g.tick_step;
}

void confirm_kick_out_choice(PlayerSlot* man)
{
    MatchGlobals& g = G();
    TeamRecord* t = man->team;
    if (!kicking_side(man)) {
        confirm_opposing_formation(man);
        return;
    }
    if (!may_choose_plan(t, true))
        return;
    const int32_t c = t->setup_choice < 0 ? 0 : (t->setup_choice > 7 ? 7 : t->setup_choice);
    t->setup_chosen = 1;
    choose_kickout_positions(t, c);
    g.flow_flags = static_cast<uint16_t>((g.flow_flags | CLOCK_RUNNING) & ~CLOCK_STOPPED);
    presentation::start_kick_out_blink();
}

void kick_out_option_0(PlayerSlot* man) { kick_out_option(man, 0); }
void kick_out_option_1(PlayerSlot* man) { kick_out_option(man, 1); }
void kick_out_option_2(PlayerSlot* man) { kick_out_option(man, 2); }
void kick_out_option_3(PlayerSlot* man) { kick_out_option(man, 3); }
void kick_out_option_0b(PlayerSlot* man) { kick_out_option(man, 0); }
void kick_out_option_0c(PlayerSlot* man) { kick_out_option(man, 0); }
void kick_out_option_1c(PlayerSlot* man) { kick_out_option(man, 1); }
void kick_out_option_3b(PlayerSlot* man) { kick_out_option(man, 3); }

PlayerSlot* kick_out_button_receiver(TeamRecord* team, int32_t b)
{
    const MatchGlobals& g = G();
    const int32_t s = g.match_state;
    if (!team || !team->human_count || team->option_chosen || b < 0 || b > 3 || s < KICK_OUT_SETUP ||
        s > KICK_OUT_FORMING_PLAN_7 || team->side != g.awarded_side || !kick_out_ready())
        return nullptr;
    const BehaviourHandler h = behaviour_rows_b[phase_row(s)][1 << b];
    int32_t option = -1;
    if (h == kick_out_option_0 || h == kick_out_option_0b || h == kick_out_option_0c)
        option = 0;
    else if (h == kick_out_option_1 || h == kick_out_option_1c)
        option = 1;
    else if (h == kick_out_option_2)
        option = 2;
    else if (h == kick_out_option_3 || h == kick_out_option_3b)
        option = 3;
    if (option < 0)
        return nullptr;
    const int32_t plan = team->setup_choice < 0 ? 0 : (team->setup_choice > 7 ? 7 : team->setup_choice);
    return kickout_receiver(team, plan, option);
}

void take_kick_out(PlayerSlot* man)
{
    if (!kicking_side(man)) {
        confirm_opposing_formation(man);
        return;
    }
    // These plans have no receiver to pick: the first press, while the men
    // form, says the kicker will take it (nothing else does, and until it is
    // said the kick-out waits in its forming state); the presses after it,
    // once they stand, run his meter a step each: the first starts it, the
    // next stores the strength, and the meter running down kicks. Two steps
    // of the meter in one press would store the strength it started with,
    // none, and every kick-out would go 7 metres.
    TeamRecord* team = man->team;
    if (team && !team->option_chosen) {
        if (kick_out_ready())
            team->option_chosen = 1;
        return;
    }
    if (G().kick_out_formed)
        take_kick_36(man);
}

void end_of_kick_out(PlayerSlot* man)
{
    MatchGlobals& g = G();
    // On the 3D display he kicks it to himself and plays on; the 8-bit
    // display's men have no such kick, and play goes on with him holding it.
    if (presentation::use_3d_hardware()) {
        play_man_animation(man, ANIM_KICK_TO_SELF, 0, 1.0);
        man->man_flags |= MAN_BUSY;
    } else {
        set_match_state(PLAY_ON);
    }
    g.restart_countdown = 0;
    presentation::reset_cameras(VIEW_SITUATION);
}

void set_restart_target(PlayerSlot* man)
{
    MatchGlobals& g = G();
    const int32_t s = g.match_state;
    if (s == KICK_OUT_KICKED_PLAN_1 || s == KICK_OUT_KICKED_PLAN_5 || s == KICK_OUT_KICKED_PLAN_6) {
        const int32_t sign = man->side == 1 ? -1 : 1;
        man->target_x = clamp16(sign * g.kick_out_spot_x);
        man->target_y = clamp16(sign * g.kick_out_spot_y);
        man->action_arg = KICK_TO_HANDS;
    } else if (s == KICK_OUT_KICKED_PLAN_4) {
        man->target_x = static_cast<int16_t>(man->side == 1 ? 14322 : -14322);
        man->target_y = 0;
        man->action_arg = KICK_INTO_SPACE;
    }
    // The kick from the mark (ACT_KICK_FROM_MARK) aims at the mark spot: the restart
    // target is that spot, or the kick goes wherever he last stood still.
    if (s == KICK_OUT_KICKED_PLAN_1 || s == KICK_OUT_KICKED_PLAN_4 || s == KICK_OUT_KICKED_PLAN_5 ||
        s == KICK_OUT_KICKED_PLAN_6) {
        man->mark_spot_x = man->target_x;
        man->mark_spot_y = man->target_y;
        man->mark_spot_heading = static_cast<int16_t>(vector_angle(man->target_x - man->x, man->target_y - man->y));
    }
    man->action = man->set_action ? man->set_action : uint16_t{ACT_KICK_FROM_MARK};
    if (man->contest_group)
        g.kick_chosen = 1;
    finish_mark_spoil(6.0);
}
