/*
 * Turns what a person does with stick and buttons into orders for the man he controls. The two
 * tables built at the end pair a row for the phase of the match with a slot for the buttons held,
 * and name the handler to run. A handler seldom moves a man itself: it checks that he may act,
 * then writes an action, a target and an argument into his slot, or starts an animation and marks
 * him busy. Kicks with the meter and kick-outs take several presses, so their progress is kept
 * between calls in the match globals and the team record, and the handlers must find those fields
 * in the order they leave them.
 */
#include "players/behaviour_handlers.h"

#include "match/ball.h"
#include "match/ball_contacts.h"
#include "match/game_maths.h"
#include "match/ground.h"
#include "match/kick_out_positions.h"
#include "match/kick_outs.h"
#include "match/man_behaviours.h"
#include "match/match_flow.h"
#include "match/match_hooks.h"
#include "match/match_watches.h"
#include "match/proposals.h"
#include "match/rule_queries.h"
#include "match/stoppages.h"
#include "players/anim_driver.h"
#include "players/contact_planners.h"
#include "players/contact_tables.h"
#include "players/contest_groups.h"
#include "players/locomotion.h"
#include "players/man_queries.h"
#include "players/occupancy.h"
#include "players/team_ai.h"
#include "platform/controllers.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

int32_t event_count = 0;
// Mode 1 sends the steering through steer_in_camera_mode, where the stick turns the man instead of
// naming a compass direction. The stored mode is the one toggle_camera_mode goes back to.
int32_t camera_mode = 0, stored_camera_mode = 0;

namespace {

MatchGlobals& G() { return match_globals; }

constexpr uint16_t ACT_RUN_STICK = 6;
constexpr uint16_t ACT_KICK = 49;
constexpr uint16_t ACT_HANDBALL = 22;
constexpr uint16_t ACT_SMOTHER = 19;
constexpr uint16_t ACT_BOUNCE = 50;
// A holder busy with row 193 is not simply refused: kick_or_pass and handball_to_man note his
// press in bounce_follow_code for afterwards.
constexpr uint32_t ANIM_BOUNCE = 193, ANIM_BUMP = 264, ANIM_LUNGE = 375;
constexpr uint32_t ANIM_SHOVE = 250, ANIM_SHOVED = 256;
constexpr uint32_t FINISH_MARK_SPOIL = 357;

// Handlers that start a step, a shove or a backstep by hand set this bit after it, because the
// steering of the next tick would otherwise give the man a new order in the middle of the
// movement.
bool busy(const PlayerSlot* m) { return (m->man_flags & MAN_BUSY) != 0; }

int group_slot(const ContestGroup* g) { return contest_group_index(g); }

// Null when the man's group has no index, so a caller must have a fallback: the steering reads
// index 0, and the kick and the handball use the way he faces.
const GroupSteer* steer_of(const PlayerSlot* man)
{
    const int gi = group_slot(man->contest_group);
    return gi < 0 ? nullptr : &group_steer[gi];
}

// Bits 1 and 2 mean +y and -y, bits 8 and 4 mean +x and -x. A man in no group gives 0, the same as
// a stick let go.
int32_t stick_code(const PlayerSlot* man) { return man->contest_group ? man->contest_group->dirs & 15 : 0; }

// Headings run 256 to the circle, with 0 along +y and 64 along +x. Index 1 to 8 goes round in
// steps of 32, so index 3 gives 64. Index 0 and anything out of range give 0 rather than reading
// past the table.
uint8_t compass_heading(int32_t index)
{
    static const uint8_t headings[9] = {0, 0, 32, 64, 96, 128, 160, 192, 224};
    return headings[index < 0 || index > 8 ? 0 : index];
}

// The target is moved onto the man together with the action, so that no earlier running target is
// left in his slot.
void stop_at(PlayerSlot* man)
{
    man->action = ACT_STAND;
    man->target_x = man->x;
    man->target_y = man->y;
}

// The target is only a point to run toward, put that far ahead anew on each call. The clamp
// matters near the edges: a sum past the 16-bit range would wrap and send him the other way.
void run_along(PlayerSlot* man, uint8_t heading, int32_t distance)
{
    man->action = ACT_RUN_STICK;
    man->target_x = clamp16(man->x + fixed_sin(heading, distance));
    man->target_y = clamp16(man->y + fixed_cos(heading, distance));
}

// Acts only while the man on the mark has a secondary animation. The callers pass 6.0, and six
// times the secondary base rate of 21846 is 131076, or about two frames a tick, so his overlay is
// soon over.
void finish_mark_spoil(double rate)
{
    PlayerSlot* on_mark = G().controlled_man_b;
    if (on_mark && on_mark->secondary_data) {
        set_man_animation(on_mark, FINISH_MARK_SPOIL, 0, rate);
        on_mark->action = ACT_STAND;
    }
}


uint8_t angle_between(const PlayerSlot* a, int32_t x, int32_t y)
{
    return static_cast<uint8_t>(vector_angle(x - a->x, y - a->y));
}

// Measures to the ball itself, not to where it will land. The height is kept in 16.16, so the
// shift leaves whole units, and 608 is the lowest that passes.
bool high_ball_in_flight(const PlayerSlot* man)
{
    return (ball_state.flight_flags & FLIGHT_MOVING) && (ball_state.flight_flags & 0x8440) &&
           vector_length(ball_whole_x() - man->x, ball_whole_y() - man->y) <= 3840 && (ball_state.z >> 16) > 607;
}

bool nearest_to_landing_in_group(const PlayerSlot* man) { return is_group_leader_by_landing(man); }

// Both aerial buttons fill these fields before they call test_ball_action. Here air_timer carries
// a skill as a 16.16 number, so a skill of 40 is stored as 40 << 16. The stand on the mark stores
// half of that.
void set_up_mark_fields(PlayerSlot* man)
{
    man->air_timer = person_skill(man, 25) << 16;
    man->mark_spot_heading = man->facing;
    man->takeoff_flags = 0x200;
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
        // The man's team is followed without a test, so the caller must have checked it first.
        PlayerSlot* o = &man->team->other_team->slots[i];
        if (o->busy_flag || (o->man_flags & 0x500) || (o->man_flags2 & 0x01))
            continue;
        // A man in a turn is met where his turn leaves him facing.
        const uint8_t heading = o->turning ? anim_facing_offset(o) : static_cast<uint8_t>(o->facing);
        // At a speed of 20 the opponent is looked for 540 units further along his heading, which
        // is where he will be when a 27-tick approach ends.
        const int32_t ox = o->x + fixed_sin(heading, 27 * o->speed);
        const int32_t oy = o->y + fixed_cos(heading, 27 * o->speed);
        if (std::abs(ox - man->x) > 1280 || std::abs(oy - man->y) > 1280)
            continue;
        const uint8_t a = angle_between(man, ox, oy);
        const int32_t err = std::abs(angle_diff(a, man->facing));
        const int32_t d = vector_length(ox - man->x, oy - man->y);
        if (err > 40 || d < 512)
            continue;
        // Dead ahead at 900 scores 900 and beats a man 10 off the line at 800, who scores 960. The
        // ball holder 30 off at 1000 scores 480 + 1000 - 1000 = 480 and beats both.
        int32_t score = 16 * err + d;
        if (o == g.ball_holder)
            score -= 1000;
        // The first man is taken by the null test and not by comparing with 0, since the holder's
        // bonus can make a score negative. On equal scores the earlier slot stays. The distance is
        // written only here, so it keeps the caller's value when nobody is found.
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
    // The team test protects the search, which follows the team pointer at once.
    if (busy(man) || !man->team)
        return false;
    int32_t best_d = 0;
    PlayerSlot* best = bump_target(man, &best_d);
    if (!best) {
        if (!straight_if_none)
            return false;
        // With nobody in front the bump still goes, 18 units a tick along his facing. The target
        // man is cleared so that no earlier opponent is taken for the one he hits.
        man->air_timer = 18 << 16;
        man->path_dx = static_cast<int16_t>(fixed_sin(man->facing, 18));
        man->path_dy = static_cast<int16_t>(fixed_cos(man->facing, 18));
        man->target_man = nullptr;
        play_man_animation(man, anim, 0, 1.0);
        man->man_flags |= 0x0880;
        man->wanted_facing = man->facing;
        return true;
    }
    // The step per tick that covers the distance in 27 ticks, in 16.16: 810 units make 30 a tick.
    const int32_t length = (best_d << 16) / 27;
    // In whole units the step must lie from 14 to 50 a tick and within 10 of the value air_timer
    // holds already. So 30 a tick is refused unless air_timer stands between 20 and 40.
    if (length < 0xE0000 || length > 0x320000 || std::abs(length - man->air_timer) > 0xA0000)
        return false;
    const uint8_t a = angle_between(man, best->x, best->y);
    man->air_timer = length;
    man->path_dx = static_cast<int16_t>(fixed_sin(a, length >> 16));
    man->path_dy = static_cast<int16_t>(fixed_cos(a, length >> 16));
    man->target_man = best;
    play_man_animation(man, anim, 0, 1.0);
    man->man_flags |= 0x0880;
    // His facing is turned at once to the line of the path, so that body and movement agree from
    // the first frame.
    man->facing = a;
    man->wanted_facing = a;
    return true;
}

// Splits the kick-out buttons in two: the side with the kick chooses its plan and option, while
// the same press from the other side confirms its formation against it.
bool kicking_side(const PlayerSlot* man) { return man->side == G().awarded_side; }

// A person's plan is taken only in his team's turn and once its row of plans
// stands in place to choose from; a press before the row is there is refused
// with the blink marker, as is a plan taken.
bool may_choose_plan(const TeamRecord* team, bool kicking)
{
    // The turn is tested before the row, so a press out of turn, or after the plan is confirmed,
    // does nothing at all. The blink is for a person who may choose but pressed too soon.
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
    // A negative choice means none was stepped to and counts as plan 0.
    const int32_t choice = team->setup_choice < 0 ? 0 : (team->setup_choice > 7 ? 7 : team->setup_choice);
    // Set before anything else is done, so that a second press is turned away by may_choose_plan
    // and the men are not sent to their places twice.
    team->setup_chosen = 1;
    PlayerSlot* mark_man = nullptr;
    // Plans 0 to 6 put the free man nearest the goal on the mark. Plan 7 has nobody there, and the
    // null then clears both the focus player and controlled_man_b.
    if (choice < 7)
        mark_man = nearest_free_player_to_goal(team);
    set_focus_player(mark_man);
    g.controlled_man_b = mark_man;
    choose_oppose_kickout_positions(team, choice);
    // The two clock bits are changed in one assignment, so the clock never reads as running and
    // stopped together.
    g.flow_flags = static_cast<uint16_t>((g.flow_flags | CLOCK_RUNNING) & ~CLOCK_STOPPED);
    presentation::start_kick_out_blink();
}

bool kick_out_ready() { return kick_out_kicker_ready() != 0; }

// One button serves three stages. The side without the kick confirms its formation; the kicking
// side's first press fixes the option and its spot; a later press, once the men have formed, sends
// the kick. That later press does not look at which option its button stands for: the one first
// chosen stands.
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
        team->option_choice = static_cast<uint8_t>(option);
        team->option_chosen = 1;
        // The spot is kept as the option table gives it, without regard to side.
        // set_restart_target mirrors it when the kick is taken.
        const FormationSpot p = kickout_option_point(team->setup_choice, option);
        g.kick_out_spot_x = clamp16(p.x);
        g.kick_out_spot_y = clamp16(p.y);
    } else if (g.kick_out_formed) {
        // The kick goes once the men stand in the plan and the option's spot
        // is the restart target; a press before that only waits.
        set_restart_target(man);
    }
}

} // namespace

// ---- Steering ----

void steer_controlled_man(PlayerSlot* man)
{
    MatchGlobals& g = G();
    // A busy man, or one with flag 0x2000, keeps the action and target he has, even when the stick
    // is let go.
    if (man->man_flags & (0x2000 | MAN_BUSY))
        return;
    if (camera_mode == 1) {
        steer_in_camera_mode(man);
        return;
    }
    const int32_t code = stick_code(man);
    if (code) {
        const GroupSteer* s = steer_of(man);
        const uint8_t heading = compass_heading(s ? s->index : 0);
        // The target is set 7680 units ahead and moved on with each call, so he does not reach it
        // while the stick is held.
        run_along(man, heading, 7680);
        man->wanted_facing = heading;
        if (man == g.ball_holder && g.match_state == PLAY_ON)
            man_ball_distance_check(man);
        // The man on the mark may not close in on the kicker. With a stand distance of 1280 the
        // free kick is given at 1151 units but not at 1152.
        if (g.match_state == MARK && man == g.controlled_man_b && g.controlled_man_a) {
            const PlayerSlot* k = g.controlled_man_a;
            const int32_t d = vector_length(k->x - man->x, k->y - man->y);
            if (d < man->mark_stand_distance - 128) {
                // The offender and both sides are filled in before the award, which is not told
                // them in its call.
                g.offender = man;
                g.awarded_side = k->side;
                g.offending_side = man->side;
                award_free_kick(nullptr, 16);
            }
        }
        return;
    }
    stop_at(man);
}

void steer_in_camera_mode(PlayerSlot* man)
{
    // Turning steps by speed: a man standing or nearly so turns 4 units a call, one near full
    // speed only 1.
    static const uint8_t turn_steps[27] = {4, 4, 4, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const int32_t code = stick_code(man);
    // Keeps the division below from dividing by zero for a man without a top speed.
    const int32_t top = man->top_speed > 0 ? man->top_speed : 1;
    // Scales speed to 0..26. With a top speed of 40, a speed of 20 gives 20 * 26 / 40 = 13, whose
    // entry is 2. The absolute value serves backward speeds, and the cap covers a man going faster
    // than his top.
    int32_t idx = static_cast<int32_t>(std::abs(man->speed)) * 26 / top;
    if (idx > 26)
        idx = 26;
    if (code & 4)
        man->facing = static_cast<uint8_t>(man->facing - turn_steps[idx]);
    if (code & 8)
        man->facing = static_cast<uint8_t>(man->facing + turn_steps[idx]);
    if (code & 1) {
        // The backward walk is ended by the stand before he is sent forward, as otherwise its
        // animation would still be playing when he runs.
        if (is_walking_backwards(man))
            play_man_animation(man, ANIM_STAND, 0, 1.0);
        run_along(man, man->facing, 1536);
    } else if (code & 2) {
        // Pulling back walks him backwards only from a stand. A man on the move is stopped first,
        // and a later call with the stick still back starts row 147 once he stands.
        if (man->primary_animation == ANIM_STAND || is_standing_anim(man)) {
            play_man_animation(man, 147, 0, 1.0);
            run_along(man, man->facing, 1536);
        } else {
            stop_at(man);
        }
    } else {
        if (is_walking_backwards(man))
            play_man_animation(man, ANIM_STAND, 0, 1.0);
        stop_at(man);
    }
    // The stick has turned his facing directly, so the wanted facing is made equal to it. An older
    // wanted facing would turn him back.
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
    if (man->man_flags & (0x2000 | MAN_BUSY))
        return;
    const PlayerSlot* o = man->fight_opponent;
    const int32_t code = stick_code(man);
    // Opposite directions held together cancel out. With both results 0 there is no angle to take,
    // which is why the test below asks for one of them.
    const int32_t across = ((code & 8) ? 1 : 0) - ((code & 4) ? 1 : 0);
    const int32_t ahead = ((code & 1) ? 1 : 0) - ((code & 2) ? 1 : 0);
    if (g.match_state == FIGHT && o && (across || ahead) &&
        std::abs(angle_diff(man->facing, angle_between(man, o->x, o->y))) <= 7 &&
        vector_length(o->x - man->x, o->y - man->y) < 768) {
        // The signed byte puts left below zero: right is 64, left is 192 read as -64, straight
        // back is 128 read as -128. Straight back is above 96 and gives the backstep, while the
        // back diagonals are exactly 96 and give side-steps.
        const int32_t turn = static_cast<int8_t>(vector_angle(across, ahead));
        if (std::abs(turn) >= 33) {
            // Stopped before the step begins, so that a running target from an earlier call does
            // not draw him away from his opponent.
            stop_at(man);
            play_man_animation(man, std::abs(turn) > 96 ? 312 : (turn > 0 ? 373 : 372), 0, 1.0);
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
    // The difference is signed, positive to his right. Facing 10 with the other man at 200 it is
    // -66, so he plays the quarter-turn to the left, 121.
    const int32_t d = angle_diff(a, man->facing);
    const int32_t ad = std::abs(d);
    man->wanted_facing = a;
    if (ad <= 8)
        return;
    if (ad >= 57) {
        play_man_animation(man, ad >= 113 ? 123 : (d >= 0 ? 122 : 121), 0, 1.0);
        // Marks the turn as under way, so that a further call does not start it over. The quick
        // side-step below sets no such mark: there the wanted facing does the turning.
        man->turning = 1;
        return;
    }
    play_man_animation(man, d >= 0 ? 373 : 372, 0, 1.0);
}

// The stick has three uses here, tried in this order: it bends a kick that has just left the boot,
// else it runs the man, and in a fight it may add a step round the opponent he faces.
void steer_loose_ball_man(PlayerSlot* man)
{
    MatchGlobals& g = G();
    if ((g.match_state == MARK || g.match_state == FREE_KICK) && !in_field(man->x, man->y))
        return;
    // A busy man is left alone, except the ball holder while he plays row 241, who can still be
    // steered.
    if (busy(man) && !(man == g.ball_holder && man->primary_animation == 241))
        return;
    const int32_t code = stick_code(man);
    if (!code) {
        stop_at(man);
        return;
    }
    BallState& b = ball_state;
    // Aftertouch: the clock still above the mark the kick's release left,
    // which a contest kick sets 62 ticks back (the clock runs down).
    if (g.period_clock > g.kick_time_mark && (b.flight_flags & 0x60) && b.vz > 0 && b.bounce_count == 0) {
        // A strength of 100 gives 32768, which is half a unit in 16.16, added again on each call
        // while the stick is held.
        const int32_t k = static_cast<int32_t>(std::lround(g.aftertouch_strength * 327.68));
        // Only the smaller of the two speeds is changed, so the stick pushes across the flight and
        // not along it: a ball going mainly along x answers to up and down alone. Equal speeds go
        // to the other branch.
        if (std::abs(b.vy) < std::abs(b.vx)) {
            if (code & 1) b.vy += k;
            if (code & 2) b.vy -= k;
        } else {
            if (code & 8) b.vx += k;
            if (code & 4) b.vx -= k;
        }
        // The landing point is worked out from the velocity, so it must follow the change. The
        // contest handlers measure their distance to it.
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
            // The turn is taken from his facing to the compass heading: facing 0 with the stick at
            // 64 he side-steps right, and at 128 he backsteps.
            const int32_t turn = angle_diff(heading, man->facing);
            if (std::abs(turn) > 96) {
                play_man_animation(man, 312, 0, 1.0);
                man->man_flags |= MAN_BUSY;
            } else if (std::abs(turn) >= 33) {
                play_man_animation(man, turn > 0 ? 373 : 372, 0, 1.0);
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
    // Below a speed of 14 nothing is asked for, nor for a busy man or a team with another
    // tactic_a, and he runs on with the action he has.
    if (man == G().ball_holder && !busy(man) && man->speed >= 14 && man->team && man->team->tactic_a == 0) {
        man->action = ACT_BOUNCE;
        man->action_priority = 256;
    }
}

// ---- Fights ----

void fight_move_a(PlayerSlot* man)
{
    // An opponent with flag 0x400 gets blow 305; otherwise a random bit picks 300 or 299. Before
    // the first blow there is no fight opponent, and the null test then leads to the standing
    // blows.
    const PlayerSlot* o = man->fight_opponent;
    start_animation_by_id(man, o && (o->man_flags & 0x400) ? 305 : ((game_random() & 1) ? 300 : 299));
}
void fight_move_b(PlayerSlot* man)
{
    const PlayerSlot* o = man->fight_opponent;
    start_animation_by_id(man, o && (o->man_flags & 0x400) ? 306 : ((game_random() & 1) ? 297 : 298));
}
void fight_move_c(PlayerSlot* man)
{
    const PlayerSlot* o = man->fight_opponent;
    start_animation_by_id(man, o && (o->man_flags & 0x400) ? 307 : 296);
}
void fight_move_d(PlayerSlot* man) { start_animation_by_id(man, (game_random() & 1) ? 301 : 302); }
void fight_move_e(PlayerSlot* man) { start_animation_by_id(man, (game_random() & 1) ? 303 : 304); }
// These three name outright the blows that the first three moves keep for an opponent with flag
// 0x400.
void fight_move_f(PlayerSlot* man) { start_animation_by_id(man, 305); }
void fight_move_g(PlayerSlot* man) { start_animation_by_id(man, 306); }
void fight_move_h(PlayerSlot* man) { start_animation_by_id(man, 307); }

// Squares the man up to his nearest opponent and queues the blow for him; the animation number is
// only stored, not played here. Returns 1 when the blow is queued and 0 when it is refused, in
// which case the two men have not been squared up.
int32_t start_animation_by_id(PlayerSlot* man, int32_t anim)
{
    MatchGlobals& g = G();
    if (man->contest_group && !is_group_leader(man))
        return 0;
    const int32_t s = g.match_state;
    if (s != PLAY_ON && s != FIGHT && s != FIGHT_PENDING)
        return 0;
    // While one of the rows 296 to 309 is playing on a man already in the fight, a further press
    // is dropped, so a blow is not cut off by the next one.
    if (s == FIGHT && man->melee && man->primary_animation >= 296 && man->primary_animation <= 309)
        return 0;
    PlayerSlot* o = nearest_opponent(man);
    if (!o)
        return 0;
    if (o->contest_group && contest_regroup_allowed(o, 1))
        contest_restart_with(o);
    const int32_t d = vector_length(o->x - man->x, o->y - man->y);
    // The opponent must be slower than 19 in any state. A pending fight lifts only the limit of
    // 768 on the distance. In open play he must also carry none of the flags in 0xD88, which a man
    // in a fight may have.
    if (!((d < 768 || s == FIGHT_PENDING) && o->speed < 19 && (s == FIGHT || s == FIGHT_PENDING || !(o->man_flags & 0xD88))))
        return 0;
    // The ball is taken from the opponent first, so that he does not enter the fight still holding
    // it.
    if (g.ball_holder == o)
        give_ball_to(nullptr);
    const uint8_t a = angle_between(man, o->x, o->y);
    // Both men are brought to a halt in all the fields that could move them, and their animation
    // is put back to its first frame so that they start together.
    for (PlayerSlot* p : {man, o}) {
        p->target_x = p->x;
        p->target_y = p->y;
        p->move_dx = p->move_dy = 0;
        p->velocity_x = p->velocity_y = 0;
        p->arrived = 1;
        p->action = 1;
        p->secondary_animation = 0;
        p->primary_position = 0;
    }
    man->facing = a;
    man->wanted_facing = a;
    // The opponent is turned to face straight back. The byte wraps: 200 + 128 = 328 becomes 72.
    o->facing = static_cast<uint8_t>(a + 128);
    o->wanted_facing = static_cast<uint8_t>(a + 128);
    man->fight_opponent = o;
    o->fight_opponent = man;
    man->queued_blow = static_cast<uint16_t>(anim);
    // The man who is attacked loses any blow he had waiting.
    o->queued_blow = 0;
    for (PlayerSlot* p : {man, o})
        if (!p->melee) {
            // Done once per man as he joins. Later blows find him already in it, so his stamina is
            // not filled up again and rack_offs is not counted twice.
            p->melee = 1;
            ++p->rack_offs;
            p->stamina = static_cast<uint8_t>(person_skill(p, 21) + person_skill(p, 24));
            // The byte above is his running stamina, which recovers every
            // tick; the blows wear down a store of its own.
            p->fight_stamina = p->fight_stamina_max =
                static_cast<int16_t>(person_skill(p, 21) + person_skill(p, 24));
        }
    if (!g.fight_started) {
        // A pending fight has its pair and its state to return to already, and writing them here
        // would lose both.
        if (s != FIGHT_PENDING) {
            g.return_match_state = static_cast<uint8_t>(s);
            g.fight_pair[0] = man;
            g.fight_pair[1] = o;
        }
        presentation::set_fight_bars(202, 438, 202, 438);
        // The fight is on once both men of the fight pair are in it: in a
        // pending fight another pair squaring up first does not start it.
        PlayerSlot* p0 = g.fight_pair[0];
        PlayerSlot* p1 = g.fight_pair[1];
        if (p0 && p1 && p0->melee && p1->melee) {
            // On a side with a person playing, the first contest group found is emptied and given
            // to the fighter alone, so that the person controls the man in the fight.
            for (PlayerSlot* p : {p0, p1})
                if (p->team && p->team->human_count) {
                    for (int i = 0; i < GROUND_MEN; ++i)
                        if (ContestGroup* grp = p->team->slots[i].contest_group) {
                            // Emptied before the fighter goes in, or the clear would take him out
                            // again.
                            contest_clear(grp);
                            grp->men[0] = p;
                            p->contest_group = grp;
                            break;
                        }
                }
            // Keeps the starting steps from being run again by the next blow.
            g.fight_started = 1;
            set_match_state(FIGHT);
        }
    }
    return 1;
}

// ---- Holder buttons ----

void kick_or_pass(PlayerSlot* man)
{
    MatchGlobals& g = G();
    if (man != g.ball_holder)
        return;
    if (busy(man)) {
        // A press during the bounce is kept as the act that follows it. Any other busy animation
        // drops the press.
        if (man->primary_animation == ANIM_BOUNCE)
            g.bounce_follow_code = ACT_KICK;
        return;
    }
    const int32_t r = kick_range(man);
    const uint8_t goal_angle = angle_between(man, attacked_goal_x(man), 0);
    const GroupSteer* s = steer_of(man);
    // The stick decides the direction when it is held, and his facing when it is not or when he
    // has no steering record.
    const uint8_t heading = stick_code(man) && s ? compass_heading(s->index) : man->facing;
    PlayerSlot* target = nullptr;
    int32_t kind = KICK_TO_MAN;
    int32_t px, py;
    // A shot needs the goal within range and in the same eighth of the circle as the heading. Goal
    // 10 and heading 250 both give sector 0, since 266 wraps to 10; heading 20 gives 36 >> 5 = 1
    // and is a pass.
    if (in_goal_range(man, r, man->x, man->y) &&
        ((static_cast<uint8_t>(goal_angle + 16) >> 5) == (static_cast<uint8_t>(heading + 16) >> 5))) {
        const uint8_t aim = static_cast<uint8_t>(attribute_random_check(man, goal_angle, 0, 1));
        // The shot is aimed his full range along the line, not at the goal's own distance.
        px = man->x + fixed_sin(aim, r);
        py = man->y + fixed_cos(aim, r);
        if (g.previous_match_state != SET_KICK_FLIGHT && (game_random() & 1))
            presentation::commentate(10, man->team == &team_records[0] ? 0 : 1, man->number, 0, 0, 20);
    } else {
        // Fills the lists read below, which must be made for this holder before they are rated.
        collect_pass_candidates();
        int32_t best = 0;
        // The list ends at the first entry with neither man nor goal. Goal entries are passed
        // over, since the shot was dealt with above.
        for (int i = 0; i < 19 && (g.kick_list[i].man || g.kick_list[i].goal); ++i) {
            if (g.kick_list[i].goal)
                continue;
            int32_t k = 0;
            const int32_t sc = man->team->disposal_mode == 0
                                   ? disposal_option_to_man(man, g.kick_list[i].man, &k, r, g.kick_list[i].angle)
                                   : rate_kick_to_man(man, g.kick_list[i].man, &k, r, g.kick_list[i].angle);
            // The best score starts at 0, so a team-mate rated 0 or less is never kicked to.
            if (sc > best) {
                best = sc;
                target = g.kick_list[i].man;
                kind = k;
            }
        }
        if (target) {
            px = target->x;
            py = target->y;
        } else {
            // Without a team-mate worth kicking to, disposal mode 0 leaves the holder as he was.
            // In the other modes he kicks 6400 ahead plus 64 times his velocity: facing and
            // running along +x at 20, that is 7680.
            if (man->team->disposal_mode == 0)
                return;
            px = man->x + 64 * man->velocity_x + fixed_sin(man->facing, 6400);
            py = man->y + 64 * man->velocity_y + fixed_cos(man->facing, 6400);
        }
    }
    // Brought into 16 bits first, because clamp_to_field works on that type, and then into the
    // field.
    int16_t cx = clamp16(px), cy = clamp16(py);
    clamp_to_field(&cx, &cy);
    man->target_man = target;
    man->target_x = cx;
    man->target_y = cy;
    man->action_arg = static_cast<uint16_t>(kind);
    man->action = ACT_KICK;
    man->kick_lock = 1;
    if (g.match_state == MARK || g.match_state == ADVANTAGE) {
        const uint8_t line = angle_between(man, cx, cy);
        const uint8_t to_spot = angle_between(man, g.mark_x, g.mark_y);
        if (std::abs(angle_diff(line, to_spot)) <= 32 ||
            vector_length(man->x - man->mark_spot_x, man->y - man->mark_spot_y) <= 384) {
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

void handball_to_man(PlayerSlot* man)
{
    MatchGlobals& g = G();
    if (man != g.ball_holder)
        return;
    // Flag 0x40 in man_flags2 lets a busy holder through, where any other busy man can only queue
    // the handball during a bounce.
    if (busy(man) && !(man->man_flags2 & 0x40)) {
        if (man->primary_animation == ANIM_BOUNCE)
            g.bounce_follow_code = ACT_HANDBALL;
        return;
    }
    if (man->secondary_data || !in_field(man->x, man->y))
        return;
    const GroupSteer* s = steer_of(man);
    const uint8_t heading = stick_code(man) && s ? compass_heading(s->index) : man->facing;
    // The same search as for a kick, on the handball list: the highest score above 0 wins, and the
    // code found with it becomes the action's argument.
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
    int32_t px, py, arg;
    if (best) {
        px = best->x;
        py = best->y;
        arg = best_code;
    } else {
        // With nobody to find, disposal mode 0 gives up and he keeps the ball. Otherwise it goes
        // 640 along the heading, plus 16 times his velocity so that it keeps ahead of a running
        // man.
        if (man->team->disposal_mode == 0)
            return;
        px = man->x + 16 * man->velocity_x + fixed_sin(heading, 640);
        py = man->y + 16 * man->velocity_y + fixed_cos(heading, 640);
        arg = 6;
    }
    man->target_man = best;
    man->target_x = clamp16(px);
    man->target_y = clamp16(py);
    man->action_arg = static_cast<uint16_t>(arg);
    man->action = ACT_HANDBALL;
    // The flag that let him past the busy test also lowers the priority from 1000 to 10.
    man->action_priority = (man->man_flags2 & 0x40) ? 10 : 1000;
}

namespace {

// Where the man goes when his group is refilled from the free team-mates.
enum class Refill {
    HAND_OVER,   // out: the nearest free team-mate leads
    KEEP_LEAD,   // first: the team-mates follow him
    FALL_BEHIND, // last: the team-mates lead and he follows
};

// The refill of the man's group: when it may be re-formed it is emptied and
// filled again from the free team-mates of the active list (same side, in no
// group, not busy, not in the kick zone, not excluded, not out), nearest the
// ball first. With none free he is left leading it alone. Returns the group,
// or null when it was left as it was.
ContestGroup* refill_contest_group(PlayerSlot* man, Refill where)
{
    if (!man->contest_group || !contest_regroup_allowed(man, 1))
        return nullptr;
    // Halved with a whole-number division and held to 1..3: a skill value of -27 gives 2, and from
    // -25 upward the result is 3.
    const int32_t reach = (skill_value(man, 62, 12) + 31) / 2;
    const int32_t count = reach > 3 ? 3 : (reach < 1 ? 1 : reach);
    // Kept before the clear, because the same group is filled again afterwards.
    ContestGroup* g = man->contest_group;
    // Must come before the gathering: only men in no group are collected, so the old members would
    // otherwise be passed over.
    contest_clear(g);
    if (where == Refill::KEEP_LEAD) {
        // He is put in the first place and the collecting starts at the second, which keeps him in
        // the lead.
        gathering[0] = man;
        contest_collect_range(man, count, 1);
    } else {
        // One man fewer is asked for when he is to stay on as the last, which leaves a place for
        // him. He goes into the first empty one behind the others.
        contest_collect_range(man, where == Refill::FALL_BEHIND ? count - 1 : count, 0);
        if (where == Refill::FALL_BEHIND && gathering[0])
            for (PlayerSlot*& m : gathering)
                if (!m) {
                    m = man;
                    break;
                }
    }
    // Nobody was free. His link and contest flag are set here by hand, because assign_gathered is
    // not reached on this path.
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
    // When no team-mate was free the leader is the same man as before, and the spoil is planned
    // for him.
    if (!g || !g->men[0])
        return;
    choose_jump_spoil_direction(g->men[0]);
    choose_jump_spoil_part(g->men[0]);
}

void toggle_camera_mode(PlayerSlot*)
{
    // Mode 1 itself is never stored, so a second press does lead out of it: from mode 3 the first
    // press stores 3 and the second restores it.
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
    // With button bit 4 held as well, the press is a bump and not a tackle.
    if (man->contest_group && (man->contest_group->buttons & 4)) {
        bump_opponent(man);
        return;
    }
    if (busy(man))
        return;
    // With no holder, the man marked as shepherd_man is tackled instead.
    PlayerSlot* target = g.ball_holder ? g.ball_holder : g.shepherd_man;
    if (!target)
        return;
    const int32_t d = octagonal_distance(target->x - man->x, target->y - man->y);
    if (d > 1024)
        return;
    // Between 385 and 1024 a lunge is tried first, and a refused lunge falls through to the
    // tackle. At 384 or less he tackles straight away.
    if (d > 384 && lunge_at_opponent(man))
        return;
    man->action = man->spoil_countdown > 0 ? 73 : ACT_TACKLE;
    man->target_man = target;
    // The closer the ball, the stronger the claim: 304 at distance 0, 177 at 640 and 50 at 1280.
    // Past that it would go below zero and, as an unsigned number, wrap to a very high priority,
    // hence the floor.
    const int32_t p = 304 - man->ball_distance * 254 / 1280;
    man->action_priority = static_cast<uint16_t>(p < 0 ? 0 : p);
}

void bump_opponent(PlayerSlot* man)
{
    if (G().match_state != PLAY_ON)
        return;
    // The last argument lets the bump go straight ahead when nobody is found. The lunge passes
    // false, so that its caller can go on to a tackle.
    bump_search(man, ANIM_BUMP, true);
}

int32_t lunge_at_opponent(PlayerSlot* man) { return bump_search(man, ANIM_LUNGE, false) ? 1 : 0; }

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
    // The search needs somewhere to write the distance, but the shove has no use for it.
    int32_t d = 0;
    PlayerSlot* o = bump_target(man, &d);
    if (!o)
        return;
    const uint8_t a = angle_between(man, o->x, o->y);
    man->facing = a;
    man->wanted_facing = a;
    man->target_man = o;
    play_man_animation(man, ANIM_SHOVE, 0, 1.0);
    man->man_flags |= MAN_BUSY;
    play_man_animation(o, ANIM_SHOVED, 0, 1.0);
    o->man_flags |= MAN_BUSY;
}

void smother_kick(PlayerSlot* man)
{
    const MatchGlobals& g = G();
    PlayerSlot* h = g.ball_holder;
    if (!h || !is_group_leader(man) || (man->man_flags & 0x180))
        return;
    // The way the kicker means to face, not his present facing, gives the line of the kick. The
    // smotherer must stand within 32 of it, an eighth of a circle to either side.
    const uint8_t hw = static_cast<uint8_t>(h->wanted_facing);
    if (std::abs(angle_diff(angle_between(h, man->x, man->y), hw)) > 32)
        return;
    // Only while the holder plays one of these two rows is there a kick to smother.
    if (h->primary_animation != 21 && h->primary_animation != 24)
        return;
    int32_t d[3] = {0, 0, 0};
    // Adds up how far the animation has carried him from frame 0 to the frame now playing. The
    // shift by 8 brings it to ground units, and the smother is aimed at that point instead of his
    // slot's position.
    get_animation_displacement(d, h->primary_animation, 0, h->primary_position >> 16, h->facing);
    const int32_t kx = h->x + (d[0] >> 8), ky = h->y + (d[2] >> 8);
    const uint8_t a = angle_between(man, kx, ky);
    // He must come at the kick from the front and already be facing it, with 50 allowed on both.
    // For a kick along heading 0, the direction to the point has to lie within 50 of 128.
    if (std::abs(angle_diff(a, hw + 128)) > 50 || std::abs(angle_diff(a, man->facing)) > 50)
        return;
    // A turn under way is ended and the facing it brings is written down, as the slot's own facing
    // is still the one from before the turn.
    if (man->turning) {
        man->turning = 0;
        man->facing = anim_facing_offset(man);
        man->wanted_facing = a;
    }
    man->action = ACT_SMOTHER;
    man->target_man = h;
    man->action_arg = a;
}

// ---- Loose-ball buttons ----

void spoil_or_mark(PlayerSlot* man)
{
    if (high_ball_in_flight(man)) {
        if (!nearest_to_landing_in_group(man) || busy(man))
            return;
        set_up_mark_fields(man);
        // A first choice by speed alone, 59 from a stand and 60 on the run with a step of 8 a
        // tick. It remains his action if all the attempts below are refused.
        if (man->speed == 0) {
            man->action = 59;
        } else {
            man->action = 60;
            man->path_dx = static_cast<int16_t>(fixed_sin(man->facing, 8));
            man->path_dy = static_cast<int16_t>(fixed_cos(man->facing, 8));
        }
        if (!ball_is_loose_in_air())
            return;
        PlayerSlot* near = find_nearest_man(man);
        // Tries one action and writes it to the man only if the test accepts it, so a refusal
        // leaves the choice made before. The order of the calls is the order of preference.
        auto attempt = [&](int32_t action, PlayerSlot* t) {
            if (!test_ball_action(man, action, t, 1))
                return false;
            man->action = static_cast<uint16_t>(action);
            return true;
        };
        // An action against the nearest man goes before any without one. A man at a speed of 1 to
        // 12 is then tried with both the running and the standing pairs.
        if (near && attempt(71, near))
            return;
        if (man->speed != 0 && (attempt(60, nullptr) || attempt(58, nullptr)))
            return;
        if (man->speed < 13 && (attempt(59, nullptr) || attempt(57, nullptr)))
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
    // With no high ball near him the button only picks a team-mate for later.
    if (!high_ball_in_flight(man)) {
        man->loose_ball_choice = 0;
        man->target_man = choose_best_teammate(man);
        return;
    }
    if (!nearest_to_landing_in_group(man))
        return;
    set_up_mark_fields(man);
    man->action = man->speed < 14 ? 63 : 67;
    if (!test_ball_action(man, man->action, man->target_man, 1)) {
        // No planned punch fits, so the ball goes roughly ahead: from 16 left of his facing to 15
        // right, and 768 to 2560 units away. Target coordinates are 16.16, hence the shifts.
        const uint8_t a = static_cast<uint8_t>(man->facing + static_cast<int32_t>(game_random() & 31) - 16);
        const int32_t r = (static_cast<int32_t>(game_random() & 7) + 3) << 8;
        man->spoil_target_x = (man->x + fixed_sin(a, r)) << 16;
        man->spoil_target_y = (man->y + fixed_cos(a, r)) << 16;
        man->target_man = nullptr;
    }
}

// ---- Set kicks ----

void steer_kick_run_up(PlayerSlot* man)
{
    MatchGlobals& g = G();
    // The meter moves before the stick is read. It rises by the difficulty, or by 50 if that is
    // less, and falls twice as fast: with a maximum of 12800 and a step of 50, that is 256 calls
    // up and 128 down.
    if (g.meter_phase == 1) {
        const int32_t step = g.difficulty > 50 ? g.difficulty : 50;
        g.meter_value += step;
        if (g.meter_value >= g.meter_max) {
            g.meter_value = g.meter_max;
            // A full meter acts as the second press: take_set_kick stores the full strength and
            // turns the meter round.
            take_set_kick(man, 36);
        }
    } else if (g.meter_phase == -2) {
        const int32_t step = g.difficulty > 50 ? g.difficulty : 50;
        g.meter_value -= 2 * step;
        if (g.meter_value < 1) {
            g.meter_value = 0;
            // Reaching 0 without a press acts as the last one, so the kick goes by itself.
            take_set_kick(man, 36);
        }
    }
    // Once the kick's own action has begun, the aim stays as it is.
    if (man->action == man->set_action && man->set_action)
        return;
    const int32_t code = stick_code(man);
    const int32_t top = g.meter_max > 0 ? g.meter_max : METER_MAXIMUM;
    if (!code) {
        PlayerSlot* t = g.disposal_target;
        if (t) {
            // With the stick let go, the aim follows the chosen target as he runs, as long as he
            // is more than 2560 away and within range. Outside that the last aim stands.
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
    // Touching the stick gives up the chosen target, or the next call without the stick would pull
    // the aim back onto him.
    g.disposal_target = nullptr;
    const ContestGroup* grp = man->contest_group;
    // The aim speeds up while a direction is held: 8 at a count of 1, 24 at 3, and 32 from 4 on.
    // Without a group it does not move.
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
    // An aim too near or too far is moved along its own line to the nearest allowed distance, so
    // the heading the person chose is kept.
    if (d < 2560 || d > top) {
        d = d < 2560 ? 2560 : top;
        x = man->x + fixed_sin(a, d);
        y = man->y + fixed_cos(a, d);
    }
    man->aim_x = clamp16(x);
    man->aim_y = clamp16(y);
    // The distance to the aim is also the strength wanted, which take_set_kick compares with the
    // strength stored.
    g.meter_ideal = d;
    g.meter_aim_angle = a;
}

// One call is one press. Phase 0 starts the meter, phase 1 stores the strength and sends the meter
// back, and any other phase, in practice -2, takes the kick. The run-up makes the same calls when
// the meter reaches either end.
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
    g.meter_phase = 0;
    man->action_arg = static_cast<uint16_t>(kind);
    man->action = man->set_action ? man->set_action : ACT_KICK;
    PlayerSlot* t = g.disposal_target;
    // The kick goes right to the target if the stored strength is within 1280 of the distance and
    // the last press came within 1280 of zero. Otherwise it follows the aim, with its error.
    if (t && std::abs(g.meter_stored - g.meter_ideal) < 1280 && std::abs(g.meter_value) < 1280) {
        man->target_man = t;
        man->target_x = t->x;
        man->target_y = t->y;
        return;
    }
    int32_t err = g.meter_aim_error < -32 ? -32 : (g.meter_aim_error > 32 ? 32 : g.meter_aim_error);
    // Small errors are forgiven: with a maximum of 5120, errors up to 20 count as none.
    const int32_t tolerance = static_cast<int32_t>(g.meter_max / 256.0);
    if (tolerance >= std::abs(err))
        err = 0;
    // The error is applied the other way round for side 1, so that both sides miss to the same
    // hand relative to their direction of play.
    const uint8_t dir = static_cast<uint8_t>(man->side == 1 ? g.meter_aim_angle - err : g.meter_aim_angle + err);
    const int32_t dist = g.meter_stored + 1792;
    man->target_man = nullptr;
    man->target_x = clamp16(man->x + fixed_sin(dir, dist));
    man->target_y = clamp16(man->y + fixed_cos(dir, dist));
    // Outside the kick-out states, a kick more than 32 off the line to the mark and taken more
    // than 384 from his spot is play-on, by the same measures as in kick_or_pass.
    if (g.match_state < KICK_OUT_FORMING_FIRST || g.match_state > KICK_OUT_FORMING_PLAN_7) {
        const uint8_t to_spot = angle_between(man, g.mark_x, g.mark_y);
        if (std::abs(angle_diff(dir, to_spot)) > 32 &&
            vector_length(man->x - man->mark_spot_x, man->y - man->mark_spot_y) > 384) {
            g.play_on = 1;
            finish_mark_spoil(6.0);
        }
    } else {
        // The kick-out's kick from the goal square (action 42) takes its line
        // from his mark spot: the meter's kick point is put there, so that
        // the kick goes where he aimed it, as far as his strength sends it.
        man->mark_spot_x = man->target_x;
        man->mark_spot_y = man->target_y;
        man->mark_spot_heading = static_cast<int16_t>(dir);
    }
}

void take_kick_36(PlayerSlot* man)
{
    // At the top the meter turns to its second phase by itself. A press landing then would count
    // as the last one and send the kick at once, so it is ignored until the meter has come down.
    // In phase 0 an old full value does not block the start.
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
    // A new target is refused once the kick's own action has begun. The number passed tells the
    // short choice from the long one.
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
    // Only a man who has reached his place gets the action. Until then the press just takes him
    // out of the contest.
    if (man->arrived) {
        man->mark_spot_heading = man->facing;
        man->takeoff_flags = 0x200;
        man->air_timer = person_skill(man, 25) << 15;
        man->action = ACT_MARK_UP;
    } else {
        man->man_flags &= static_cast<uint16_t>(~MAN_IN_CONTEST);
    }
}

void check_play_on(PlayerSlot* man)
{
    // Only the man with the mark or kick can play on, and not while either bit of 0x880 is set.
    if (man == G().controlled_man_a && !(man->man_flags & 0x880))
        play_on_check(man);
}

void play_on_check(PlayerSlot* man)
{
    MatchGlobals& g = G();
    // The first push of the stick is what plays on. It fixes his spot where he stands and does not
    // move him yet; since play_on is then set, later calls go on to the steering below.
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
    if (g.play_on && vector_length(man->x - man->mark_spot_x, man->y - man->mark_spot_y) > 1024)
        finish_mark_spoil(6.0);
}

// ---- Overlay choices ----

namespace {
// Reads the device's own pressed directions, where the steering reads dirs. Bits 1, 2, 4 and 8
// have the same meaning in both.
uint8_t raw_dirs(const PlayerSlot* man) { return man->contest_group ? man->contest_group->raw_dirs_pressed : 0; }
} // namespace

// The stoppage choice is the overlay's step: the ring (or the throw-in's
// zone) turns by it to the next option, and the option it stops on is the
// one a press confirms.
void stoppage_choice_step(PlayerSlot* man)
{
    // Only the group's leader can step the choice, and nobody once it is confirmed.
    TeamRecord* t = man->team;
    if (!t || !is_group_leader(man) || t->setup_chosen)
        return;
    const uint8_t d = raw_dirs(man);
    if (d & 1)
        t->overlay.step = 2;
    if (d & 2)
        t->overlay.step = -2;
}

// A press while the ring still turns takes the option it is turning to, the
// one he stepped to: a step down turns it on to the next option, up back to
// the one before.
void confirm_stoppage_choice(PlayerSlot* man)
{
    TeamRecord* t = man->team;
    if (!t || t->setup_chosen)
        return;
    const TeamOverlayState& o = t->overlay;
    // The selection moves against the sign of the step, and the mask keeps it in 0..3: selection 0
    // with step 2 gives -1 & 3 = 3, and selection 3 with step -2 gives 4 & 3 = 0.
    const int32_t heading = o.step < 0 ? o.selection + 1 : (o.step > 0 ? o.selection - 1 : o.selection);
    t->setup_choice = static_cast<int8_t>(heading & 3);
    t->setup_chosen = 1;
}

void throw_in_choice_step(PlayerSlot* man)
{
    TeamRecord* t = man->team;
    if (!t || !is_group_leader(man) || t->setup_chosen)
        return;
    const uint8_t d = raw_dirs(man);
    if (d & 1)
        t->overlay.step = 1;
    if (d & 2)
        t->overlay.step = -1;
    // A new step starts the movement between zones from its beginning.
    if (d & 3)
        t->overlay.ring_angle = 0;
}

// Unlike the stoppage choice, the step is added with its own sign: selection 0 and step -1 give -1
// & 3 = 3. Confirming also sets the clock running.
void confirm_throw_in_choice(PlayerSlot* man)
{
    MatchGlobals& g = G();
    TeamRecord* t = man->team;
    if (!t)
        return;
    g.flow_flags = static_cast<uint16_t>((g.flow_flags | CLOCK_RUNNING) & ~CLOCK_STOPPED);
    // The zone still changing is the one he stepped to.
    t->setup_choice = static_cast<int8_t>((t->overlay.selection + t->overlay.step) & 3);
    t->setup_chosen = 1;
}

void option_choice_step(PlayerSlot* man)
{
    TeamRecord* t = man->team;
    if (!t || !is_group_leader(man) || t->option_chosen)
        return;
    const uint8_t d = raw_dirs(man);
    // 255 means nothing has been chosen yet. Read as -1, it makes the first step down land on
    // option 0 and the first step up on option 8. After that the nine options go round in a ring.
    int32_t i = t->option_choice == 255 ? -1 : t->option_choice;
    if (d & 1)
        i = i >= 8 ? 0 : i + 1;
    if (d & 2)
        i = i <= 0 ? 8 : i - 1;
    if (d & 3) {
        t->option_choice = static_cast<uint8_t>(i);
        // The new option's diagram grows again from nothing.
        t->overlay.diagram_growth = 0;
    }
}

void confirm_option_choice(PlayerSlot* man)
{
    MatchGlobals& g = G();
    TeamRecord* t = man->team;
    // The diagram must be fully grown. Since a step puts the growth back to 0, a press straight
    // after it is refused, and the person cannot take an option he has not yet seen.
    if (!t || t->option_chosen || t->option_choice == 255 || t->overlay.diagram_growth != OVERLAY_SHOWN)
        return;
    // A stopped clock is left stopped; only for a running one is the stopped bit cleared.
    if (g.flow_flags & CLOCK_RUNNING)
        g.flow_flags = static_cast<uint16_t>((g.flow_flags | CLOCK_RUNNING) & ~CLOCK_STOPPED);
    presentation::update_team_overlay(t, 4, 0);
    t->option_chosen = 1;
}

void coin_call_step(PlayerSlot* man)
{
    TeamRecord* t = man->team;
    if (!t || !is_group_leader(man) || t->overlay.toss_done)
        return;
    const uint8_t d = raw_dirs(man);
    int8_t call = 0;
    if (d & 1)
        call = 1;
    if (d & 2)
        call = -1;
    // Without a press the last call stays and the coin goes on as it was.
    if (!call)
        return;
    // The call turns the coin that way until it rests on a face.
    t->toss_call = call;
    t->overlay.choice = call;
}

void confirm_coin_call(PlayerSlot* man)
{
    TeamRecord* t = man->team;
    if (!t || t->overlay.toss_done)
        return;
    // The face the coin rests on is the call: frame 0 one face, the stop frame
    // the other. Pressed while it still turns, the call is the face it turns
    // to, the one he turned it to: forward it runs on from 0 to the stop
    // frame and from there round to 0, back the other way.
    const TeamOverlayState& o = t->overlay;
    // With a stop frame of 10 and the coin turned forward, frame 4 gives 1 and frame 10 or later
    // gives -1. Turned back, frame 4 gives -1 and frame 0 gives 1. With no call made, only frames
    // 0 and 10 count, and a press between them is ignored.
    const int32_t f = o.coin_frame, stop = o.stop_frame;
    int8_t confirmed;
    if (o.choice == 1)
        confirmed = f < stop ? 1 : -1;
    else if (o.choice == -1)
        confirmed = f > 0 && f <= stop ? -1 : 1;
    else if (f == 0)
        confirmed = -1;
    else if (f == stop)
        confirmed = 1;
    else
        return;
    t->end_choice = confirmed;
    t->overlay.toss_done = 1;
    // The call is also kept per team, index 0 for the first team record and 1 for the other.
    G().toss_call[t == &team_records[0] ? 0 : 1] = confirmed;
}

void toss_choice_step(PlayerSlot* man)
{
    TeamRecord* t = man->team;
    if (!t || !is_group_leader(man) || t->overlay.toss_done)
        return;
    const uint8_t d = raw_dirs(man);
    int32_t c = 0;
    if (d & 4)
        c = 1;
    if (d & 8)
        c = 2;
    if (!c)
        return;
    TeamOverlayState& o = t->overlay;
    if (presentation::use_3d_hardware()) {
        // The pointer slides over to the new end before it can swing back.
        if (o.slide_timer != 0 || c == t->toss_call)
            return;
        // While this timer is not 0 further presses are refused. Without 3D hardware there is no
        // slide, and the choice changes at once.
        o.slide_timer = 70;
    }
    t->toss_call = c;
    o.choice = static_cast<int8_t>(c);
}

void confirm_toss_choice(PlayerSlot* man)
{
    TeamRecord* t = man->team;
    // Only 1 and 2 stand for an end, so a press before either was chosen does nothing.
    if (!t || t->overlay.toss_done || (t->toss_call != 1 && t->toss_call != 2))
        return;
    t->end_choice = t->toss_call;
    t->overlay.toss_done = 1;
}

// ---- Kick-outs ----

void kick_out_choice_step(PlayerSlot* man)
{
    MatchGlobals& g = G();
    TeamRecord* t = man->team;
    if (!t || !is_group_leader(man) || !kick_out_ready())
        return;
    // The plans stand in a row across the screen: the device's own right
    // and left step along it, however the camera looks at the ground.
    const uint8_t d = raw_dirs(man);
    // The direction is tested first because may_choose_plan can start the blink, which would
    // otherwise come up on calls with no press at all.
    if (!(d & 12) || !may_choose_plan(t, kicking_side(man)))
        return;
    // No choice yet counts as plan 0, so the first step right leads to plan 1 and the first step
    // left to plan 7. The row goes round at both ends.
    int32_t c = t->setup_choice < 0 ? 0 : (t->setup_choice > 7 ? 7 : t->setup_choice);
    if (d & 8)
        c = c >= 7 ? 0 : c + 1;
    else
        c = c <= 0 ? 7 : c - 1;
    t->setup_choice = static_cast<int8_t>(c);
    // The frame on the row is the overlay's selection: it shows the plan a
    // press confirms.
    t->overlay.selection = static_cast<int8_t>(c);
    // The men are sent to their places for the new plan at each step, before it is confirmed.
    if (kicking_side(man))
        choose_kickout_positions(t, c);
    else
        choose_oppose_kickout_positions(t, c);
    // The countdown starts over with each step, so it does not run out on a person still going
    // along the row.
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
    // Confirmed before the men are placed, so that a further press is turned away and the option
    // buttons' choice can follow.
    t->setup_chosen = 1;
    choose_kickout_positions(t, c);
    g.flow_flags = static_cast<uint16_t>((g.flow_flags | CLOCK_RUNNING) & ~CLOCK_STOPPED);
    presentation::start_kick_out_blink();
}

void kick_out_option_0(PlayerSlot* man) { kick_out_option(man, 0); }
void kick_out_option_1(PlayerSlot* man) { kick_out_option(man, 1); }
void kick_out_option_2(PlayerSlot* man) { kick_out_option(man, 2); }
void kick_out_option_3(PlayerSlot* man) { kick_out_option(man, 3); }
// The lettered forms do the same as the plain ones. kick_out_button_receiver tells the options
// apart by the handler's address, so a new form has to be added there too, or its button shows no
// receiver.
void kick_out_option_0b(PlayerSlot* man) { kick_out_option(man, 0); }
void kick_out_option_0c(PlayerSlot* man) { kick_out_option(man, 0); }
void kick_out_option_1c(PlayerSlot* man) { kick_out_option(man, 1); }
void kick_out_option_3b(PlayerSlot* man) { kick_out_option(man, 3); }

// Finds the receiver a button would kick to, without choosing him. Null once the option is chosen,
// outside the states from set-up to forming, for the side without the kick, or for a team with no
// person playing.
PlayerSlot* kick_out_button_receiver(TeamRecord* team, int32_t b)
{
    const MatchGlobals& g = G();
    const int32_t s = g.match_state;
    if (!team || !team->human_count || team->option_chosen || b < 0 || b > 3 || s < KICK_OUT_SETUP ||
        s > KICK_OUT_FORMING_PLAN_7 || team->side != g.awarded_side || !kick_out_ready())
        return nullptr;
    // Reads the same table the buttons run from, so the answer cannot differ from what a press
    // does. A slot is a mask of buttons: button 3 is slot 8.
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
    // The button does something else in this phase, as in the plans where the kicker takes the
    // kick himself.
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
    // form, says the kicker will take it; the presses after it, once they
    // stand, run his meter.
    TeamRecord* team = man->team;
    if (team && !team->option_chosen) {
        if (kick_out_ready())
            team->option_chosen = 1;
        return;
    }
    // The meter's presses wait until the men stand in the plan.
    if (G().kick_out_formed)
        take_kick_36(man);
}

void end_of_kick_out(PlayerSlot* man)
{
    MatchGlobals& g = G();
    play_man_animation(man, 377, 0, 1.0);
    man->man_flags |= MAN_BUSY;
    g.restart_countdown = 0;
    presentation::reset_cameras(7);
}

void set_restart_target(PlayerSlot* man)
{
    MatchGlobals& g = G();
    const int32_t s = g.match_state;
    // The other plans keep the target and argument the man already has; only these four are given
    // new ones.
    if (s == KICK_OUT_KICKED_PLAN_1 || s == KICK_OUT_KICKED_PLAN_5 || s == KICK_OUT_KICKED_PLAN_6) {
        // The stored spot serves one side and is turned about the centre for side 1: (3000, -500)
        // becomes (-3000, 500).
        const int32_t sign = man->side == 1 ? -1 : 1;
        man->target_x = clamp16(sign * g.kick_out_spot_x);
        man->target_y = clamp16(sign * g.kick_out_spot_y);
        man->action_arg = KICK_TO_HANDS;
    } else if (s == KICK_OUT_KICKED_PLAN_4) {
        man->target_x = static_cast<int16_t>(man->side == 1 ? 14322 : -14322);
        man->target_y = 0;
        man->action_arg = KICK_INTO_SPACE;
    }
    // The kick from the mark (action 42) aims at the mark spot: the restart
    // target is that spot, or the kick goes wherever he last stood still.
    if (s == KICK_OUT_KICKED_PLAN_1 || s == KICK_OUT_KICKED_PLAN_4 || s == KICK_OUT_KICKED_PLAN_5 ||
        s == KICK_OUT_KICKED_PLAN_6) {
        man->mark_spot_x = man->target_x;
        man->mark_spot_y = man->target_y;
        man->mark_spot_heading = static_cast<int16_t>(vector_angle(man->target_x - man->x, man->target_y - man->y));
    }
    // Set last, when the target, the argument and the mark spot are ready for the action to read.
    man->action = man->set_action ? man->set_action : 42;
    if (man->contest_group)
        g.kick_chosen = 1;
    finish_mark_spoil(6.0);
}

void set_ball_action(PlayerSlot* k, uint16_t kind)
{
    k->set_action = kind;
    k->run_up_action = kind;
}

void give_ball_action(uint16_t kind, int32_t panel)
{
    MatchGlobals& g = G();
    PlayerSlot* k = g.controlled_man_a;
    if (!k)
        return;
    set_ball_action(k, kind);
    // The meter must begin in phase 0 with nothing in it, or the first press would count as the
    // second or third of an earlier kick.
    g.meter_phase = 0;
    g.meter_value = 0;
    g.meter_max = kick_range(k);
    // A person's set kick shows its strength bar. A kick-out (panel 1) opens
    // its own once his men stand in the plan: the strength bar for a kick
    // he aims, the receivers' countdown for a kick to a receiver.
    if (!panel && k->team && k->team->human_count)
        presentation::open_hud_panel();
}

int32_t within_distance(const PlayerSlot* a, const PlayerSlot* b, int32_t d)
{
    // A distance of exactly d counts as within.
    return vector_length(b->x - a->x, b->y - a->y) <= d;
}

void reset_team_contests(TeamRecord* team)
{
    // The old groups are emptied first, which frees both the groups and the key men for the new
    // ones.
    for (int i = 0; i < GROUND_MEN; ++i) {
        PlayerSlot& m = team->slots[i];
        if (ContestGroup* g = m.contest_group)
            contest_clear(g);
    }
    for (int k = 0; k < 4; ++k) {
        const uint8_t n = team->key_men[k];
        // A number outside the team's slots marks a key man who is not there, and he gets no
        // group.
        if (n >= TEAM_SLOTS)
            continue;
        ContestGroup* g = free_group_for(team);
        // When the team's own group is missing or taken, any empty controller without a device
        // will do.
        if (!g || g->men[0])
            for (ContestGroup& c : controllers)
                if (!c.men[0] && !c.present) {
                    g = &c;
                    break;
                }
        // With no group left, the remaining key men go without.
        if (!g || g->men[0])
            return;
        PlayerSlot* m = &team->slots[n];
        g->men[0] = m;
        m->contest_group = g;
        m->man_flags |= MAN_IN_CONTEST;
        // The same headings facing_default gives: 64 for side 2 and 192 for side 1.
        g->menu_scratch = team->side == 2 ? 64 : 192;
    }
}

void team_contests_reset(TeamRecord* team) { reset_team_contests(team); }

void place_for_practice()
{
    // Everyone is put in one place first; the two men who take part are moved out afterwards, as
    // the loop would otherwise carry them back.
    for (TeamRecord& t : team_records)
        for (int i = 0; i < men_in_use(); ++i) place_man_at_spot(&t.slots[i], -5120, 0);
    place_man_at_spot(&team_records[0].slots[0], 0, 0);
    // Heading 64 is +x, so the man with the ball faces the opponent placed 5120 away.
    team_records[0].slots[0].facing = 64;
    give_ball_to(&team_records[0].slots[0]);
    place_man_at_spot(&team_records[1].slots[0], 5120, 0);
}

void facing_default(PlayerSlot* man) { man->wanted_facing = man->side == 1 ? 192 : 64; }
void count_event() { ++event_count; }

// ---- Jump spoils ----

void jump_spoil_step(PlayerSlot* man)
{
    steer_controlled_man(man);
    const int32_t code = stick_code(man);
    // Step 2 means a target is set. A direction on the stick takes it back to 1, which has the
    // target worked out again below. With two directions held, up goes before left, left before
    // right, and right before down.
    if (man->spoil_step == 2 && code) {
        if (code & 1) man->spoil_direction = 0;
        else if (code & 4) man->spoil_direction = 192;
        else if (code & 8) man->spoil_direction = 64;
        else if (code & 2) man->spoil_direction = 128;
        man->spoil_step = 1;
    }
    if (man->spoil_step != 1 || !man->team)
        return;
    // Widened to 64 bits, since the 16.16 positions are multiplied by speed and ticks below.
    const int64_t cx = man->spoil_contact_x, cy = man->spoil_contact_y;
    PlayerSlot* best = nullptr;
    int32_t best_err = 0;
    int64_t bx = 0, by = 0;
    for (int i = 0; i < GROUND_MEN; ++i) {
        PlayerSlot* m = &man->team->slots[i];
        if (m == man || m->busy_flag || m->excluded || (m->man_flags & MAN_OUT_OF_PLAY))
            continue;
        // A rough sorting by where he stands now. Those who pass are judged again by where they
        // will be.
        if (std::abs(angle_diff(angle_between(man, m->x, m->y), man->spoil_direction)) > 32)
            continue;
        // A man with action 48 is taken to run at nine tenths of his top speed, as 0x5A0000 is 90
        // in 16.16: a top of 20 counts as 18. The others count at their present speed.
        const int64_t speed = m->action == 48 ? static_cast<int64_t>(m->top_speed) * 0x5A0000 / 100
                                              : static_cast<int64_t>(m->speed) << 16;
        // Where he will be when the ball is met: at speed 20 and 30 ticks, 600 units along his
        // facing. The sine is scaled by 1024 for accuracy and divided back.
        const int64_t px = (static_cast<int64_t>(m->x) << 16) + fixed_sin(m->facing, 1024) * speed / 1024 * man->spoil_ticks;
        const int64_t py = (static_cast<int64_t>(m->y) << 16) + fixed_cos(m->facing, 1024) * speed / 1024 * man->spoil_ticks;
        const double d = std::hypot(static_cast<double>(px - cx), static_cast<double>(py - cy));
        // In whole units the reach is 512 to 2560 from the contact point.
        if (d < 0x2000000 || d > 0xA000000)
            continue;
        const uint8_t dir = static_cast<uint8_t>(vector_angle(static_cast<int32_t>((px - cx) >> 16),
                                                              static_cast<int32_t>((py - cy) >> 16)));
        const int32_t err = std::abs(angle_diff(dir, man->spoil_direction));
        // The team-mate closest to the wanted direction wins, not the nearest one, and on a tie
        // the earlier slot stays.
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
        // With no team-mate there the ball goes near the chosen direction, from 16 to one side to
        // 15 to the other, and 1280 to 3072 units from the man.
        const uint8_t a = static_cast<uint8_t>(man->spoil_direction + static_cast<int32_t>(game_random() & 31) - 16);
        const int32_t r = (static_cast<int32_t>(game_random() & 7) + 5) << 8;
        man->spoil_target_x = (man->x + fixed_sin(a, r)) << 16;
        man->spoil_target_y = (man->y + fixed_cos(a, r)) << 16;
        man->target_man = nullptr;
    }
    // Settles the choice, so that the random target is not drawn anew on each call while the stick
    // is let go.
    man->spoil_step = 2;
}

// ---- The rows ----

namespace {
using H = BehaviourHandler;
// The first index is the row for the phase and the second the mask of buttons, with 0 for none.
// Entries not set below stay null, so whoever looks one up has to test it.
struct Rows {
    H a[BEHAVIOUR_ROWS][BEHAVIOUR_SLOTS] = {};
    H b[BEHAVIOUR_ROWS][BEHAVIOUR_SLOTS] = {};
    Rows()
    {
        // These rows of the first table share the plain steering in slot 0, which needs no button.
        for (int r : {0, 1, 2, 13, 15, 16}) a[r][0] = steer_controlled_man;
        a[3][0] = steer_loose_ball_man;
        for (int r : {4, 5})
            for (int s = 0; s <= 6; ++s) a[r][s] = clear_in_contest_flag;
        for (int r : {6, 21, 22, 23, 24, 31, 32}) a[r][0] = steer_kick_run_up;
        for (int r : {7, 17}) a[r][0] = check_play_on;
        a[10][0] = steer_loose_ball_man;
        // Slots 1, 2, 4 and 8 are single buttons; 12 is the buttons 4 and 8 together.
        a[10][1] = fight_move_a;
        a[10][2] = fight_move_b;
        a[10][3] = argue_not_guilty;
        a[10][4] = fight_move_c;
        a[10][8] = fight_move_e;
        a[10][12] = fight_move_d;

        b[0][1] = kick_or_pass;
        b[0][2] = handball_to_man;
        b[0][4] = switch_contest_man;
        b[0][8] = toggle_camera_mode;
        b[1][1] = resolve_contest;
        b[1][4] = switch_contest_man;
        b[2][1] = resolve_contest;
        b[2][2] = tackle_or_smother;
        b[2][4] = switch_contest_man;
        // Slot 6 is 2 with 4, a press of its own: it bumps, where 2 alone tackles and 4 alone
        // switches the man.
        b[2][6] = bump_opponent;
        b[2][8] = smother_kick;
        b[3][2] = spoil_or_mark;
        b[3][4] = switch_contest_man;
        b[3][6] = bump_opponent;
        b[3][8] = punch_ball_on;
        b[3][12] = fight_move_a;
        b[4][1] = resolve_contest;
        for (int s = 1; s <= 6; ++s) b[5][s] = clear_in_contest_flag;
        b[6][1] = take_kick_36;
        b[6][2] = choose_short_target;
        b[6][4] = choose_long_target;
        b[7][0] = check_play_on;
        b[7][1] = kick_or_pass;
        b[7][2] = handball_to_man;
        b[8][1] = clear_action;
        b[8][4] = choose_teammate_reset;
        b[9][2] = mark_stand;
        // One handler for no button and one for every other mask, so that on a choice screen the
        // stick steps and any button confirms.
        auto fill = [&](int r, H zero, H rest) {
            b[r][0] = zero;
            for (int s = 1; s < 16; ++s) b[r][s] = rest;
        };
        fill(11, stoppage_choice_step, confirm_stoppage_choice);
        fill(12, option_choice_step, confirm_option_choice);
        // Starts at slot 2, so button 1 alone stays without a handler in these rows.
        for (int r : {13, 15, 16})
            for (int s = 2; s < 16; ++s) b[r][s] = punch_ball_on;
        fill(14, throw_in_choice_step, confirm_throw_in_choice);
        for (int s = 1; s < 16; ++s) b[17][s] = mark_stand;
        fill(18, kick_out_choice_step, confirm_kick_out_choice);
        // Only the four single buttons choose an option here. Two pressed together find an empty
        // slot and do nothing.
        for (int r : {19, 20}) {
            b[r][0] = kick_out_choice_step;
            b[r][1] = kick_out_option_0;
            b[r][2] = kick_out_option_1;
            b[r][4] = kick_out_option_2;
            b[r][8] = kick_out_option_3;
        }
        for (int r : {21, 22, 23, 24, 31, 32}) fill(r, kick_out_choice_step, take_kick_out);
        for (int r : {25, 26}) fill(r, kick_out_choice_step, kick_out_option_0b);
        for (int r : {27, 28}) {
            b[r][0] = kick_out_choice_step;
            // Two options shared out over four buttons: 1 and 4 take the first, 2 and 8 the
            // second.
            b[r][1] = b[r][4] = kick_out_option_0c;
            b[r][2] = b[r][8] = kick_out_option_1c;
        }
        for (int r : {29, 30}) fill(r, kick_out_choice_step, kick_out_option_3b);
        fill(33, kick_out_choice_step, end_of_kick_out);
        fill(34, coin_call_step, confirm_coin_call);
        fill(35, toss_choice_step, confirm_toss_choice);
    }
};
// Filled by its constructor and constant from then on. Static initialisers in other source files
// must not rely on it, since their order against this one is not fixed.
const Rows rows;
} // namespace

const BehaviourHandler (&behaviour_rows_a)[BEHAVIOUR_ROWS][BEHAVIOUR_SLOTS] = rows.a;
const BehaviourHandler (&behaviour_rows_b)[BEHAVIOUR_ROWS][BEHAVIOUR_SLOTS] = rows.b;
