/*
 * Plays each man's animation on two channels: the primary, whose root can carry him over the
 * ground, and a secondary blended into the same model. A request sets up its channel, and the
 * per-tick advance then steps it in 16.16 frames, firing the event of each frame it leaves and
 * starting the follow-on at the end. Both channels share the man's record: while secondary_data is
 * set the primary's frame events stay silent, and starting most primaries stops the secondary.
 * Events may change either channel in mid-step, so the stepping code keeps checking what is
 * playing. A holding tackle drives the secondary channel itself and places the tackler against his
 * partner.
 */
#include "players/anim_driver.h"

#include "league/league_data.h"
#include "match/game_maths.h"
#include "players/anim_start.h"
#include "model/anim_table.h"
#include "players/frame_events.h"
#include "match/ball.h"
#include "match/ball_contacts.h"
#include "match/match_flow.h"
#include "match/kick_outs.h"
#include "players/movement.h"
#include "match/match_records.h"
#include "players/behaviour_handlers.h"
#include "players/actions.h"
#include "players/locomotion.h"
#include "players/man_queries.h"
#include "players/phase_cut.h"
#include "match/man_behaviours.h"
#include "players/behaviour_handlers.h"
#include "players/contest_groups.h"
#include "players/team_ai.h"

#include <cmath>

namespace {

// Four of the idles are listed twice, so each of them comes up in 2 draws of 9, and
// ANIM_PLAYER_IDLE_NB_14 in 1 of 9.
const uint32_t kNineIdles[9] = {ANIM_PLAYER_IDLE_NB_20, ANIM_PLAYER_IDLE_NB_14, ANIM_PLAYER_IDLE_NB_2,
                                ANIM_PLAYER_IDLE_NB_1,  ANIM_PLAYER_IDLE_NB_6,  ANIM_PLAYER_IDLE_NB_20,
                                ANIM_PLAYER_IDLE_NB_2,  ANIM_PLAYER_IDLE_NB_1,  ANIM_PLAYER_IDLE_NB_6};
const uint32_t kTwoIdles[2] = {ANIM_PLAYER_IDLE_NB_16, ANIM_PLAYER_IDLE_NB_17};

// The idle window before the first bounce: ticks_played counts whole ticks,
// so in practice it never closes.
const int32_t kIdleWindowTicks = 620 * 65536;

// Primary animations kept while the secondary channel runs on.
bool keeps_secondary(uint32_t a)
{
    // Animations 0 to 4 are not listed because play_man_animation lets them through before it
    // asks; for any other that is refused here it stops the secondary.
    return (a >= ANIM_STAND_WITHBALL && a <= ANIM_SPRINT_WITHBALL) || a == ANIM_STANDING_TURN_LEFT_90 ||
           a == ANIM_STANDING_TURN_RIGHT_90 || a == ANIM_STANDING_TURN_180 || a == ANIM_WALK_BACKWARDS ||
           a == ANIM_BACKSTEP || a == ANIM_QUICKSTEP_LEFT || a == ANIM_QUICKSTEP_RIGHT;
}

bool in(uint32_t a, uint32_t lo, uint32_t hi) { return a >= lo && a <= hi; }

// While one of these plays as the primary, advance_man_animation takes one off spoil_countdown per
// call, whatever the playing rate.
bool is_jump_spoil_run_up(uint32_t a)
{
    switch (a) {
    case ANIM_PART1_RUNNING_JUMPSPOIL_FORWARDS: case ANIM_PART2_RUNNING_JUMPSPOIL_FORWARDS:
    case ANIM_PART1_RUNNING_JUMPSPOIL_OVERHEAD: case ANIM_PART2_RUNNING_JUMPSPOIL_OVERHEAD:
    case ANIM_PART1_RUNNING_JUMPSPOIL_LEFT: case ANIM_PART2_RUNNING_JUMPSPOIL_LEFT:
    case ANIM_PART1_RUNNING_JUMPSPOIL_RIGHT: case ANIM_PART2_RUNNING_JUMPSPOIL_RIGHT:
        return true;
    default: return false;
    }
}

// Whole frame of the primary channel below the animation's last frame.
bool primary_mid_cycle(const PlayerSlot* man)
{
    // An animation standing on its last frame no longer counts as mid-cycle. That is what lets a
    // STAND request replace an idle that has just run to its end.
    return (man->primary_position >> 16) < anim_last_frame(man->primary_animation);
}

// Picks the idle that a STAND request plays; false when the request is
// answered by leaving the current animation alone.
bool choose_stand(PlayerSlot* man, uint32_t& a)
{
    const MatchGlobals& g = match_globals;
    const uint32_t cur = man->primary_animation;
    const bool umpire = is_umpire(man);
    if (!man->secondary_data && !umpire) {
        const uint8_t ms = g.match_state;
        if ((ms == NO_MATCH_STATE || ms == PRE_MATCH || ms == COIN_TOSS_WAIT) && man != g.ball_holder &&
            man != g.umpire_with_ball && (ms == COIN_TOSS_WAIT || g.ticks_played < kIdleWindowTicks)) {
            if (in(cur, ANIM_PLAYER_IDLE_SWAY, ANIM_PLAYER_IDLE_NB_21) && primary_mid_cycle(man)) return false;
            // The first draw can overshoot ANIM_PLAYER_IDLE_NB_21, as it adds up to 31. The second
            // adds at most 15 and is not tested again.
            a = ANIM_PLAYER_IDLE_NB_1 + (game_random() & 31);
            if (a > ANIM_PLAYER_IDLE_NB_21) a = ANIM_PLAYER_IDLE_NB_1 + (game_random() & 15);
        } else {
            if (in(cur, ANIM_PLAYER_IDLE_SWAY, ANIM_PLAYER_IDLE_WB_3) && primary_mid_cycle(man)) return false;
            if (man->man_flags2 & MAN2_OPTION_SPOT)
                a = kTwoIdles[game_random() & 1];
            else
                a = kNineIdles[(game_random() & 0xFFFF) % 9];
        }
        if (a == cur && primary_mid_cycle(man)) return false;
    } else if (umpire && man == g.umpire_with_ball) {
        a = ANIM_STAND_WITHBALL;
        if (cur == ANIM_STAND_WITHBALL && primary_mid_cycle(man)) return false;
    } else if (umpire) {
        // With a secondary animation on, the request stays ANIM_STAND. The draw comes before the
        // mid-cycle test, so a request that is then refused has still used up a random number.
        if (man->secondary_animation == 0) a = kNineIdles[(game_random() & 0xFFFF) % 9];
        if (in(cur, ANIM_PLAYER_IDLE_SWAY, ANIM_PLAYER_IDLE_WB_3) && primary_mid_cycle(man)) return false;
    }
    // A player whose secondary channel is running matches none of the branches and comes out here
    // with plain ANIM_STAND.
    return true;
}

void refresh_primary_slot(PlayerSlot* man)
{
    set_anim_slot(&man->model, static_cast<int32_t>(man->primary_animation),
                  anim_position_time(man->primary_position), SLOT_SET_PRIMARY);
}

void refresh_blend_slot(PlayerSlot* man)
{
    set_anim_slot(&man->model, static_cast<int32_t>(man->secondary_animation),
                  anim_position_time(man->secondary_position), SLOT_SET_BLEND);
}

// Starts animation a on the secondary channel from frame 0.
void start_secondary(PlayerSlot* man, uint32_t a, int32_t rate)
{
    man->secondary_animation = a;
    man->follow_on_secondary = 0;
    man->secondary_flags = 0;
    man->secondary_position = 0;
    man->secondary_data = anim_data(a);
    // The channel is fully set up before the start hook runs, except for the rate, which is
    // written afterwards and so overrides any rate set by the hook. The model's slot is not
    // touched: callers set it themselves.
    run_on_start(man, a);
    man->secondary_rate = rate;
}

bool root_moves(const PlayerSlot* man)
{
    // Out of play or airborne, a man is not moved by his animation. Nor is he during the tackle
    // animations, when update_holding_tackle sets his place from his partner's.
    const PafAnimation* d = anim_data(man->primary_animation);
    return d && d->root_motion == 1 && (man->man_flags & (MAN_OUT_OF_PLAY | MAN_AIRBORNE)) == 0 &&
           !in(man->secondary_animation, ANIM_DO_TACKLE, ANIM_DO_FAIL_TACKLE);
}

int32_t primary_rate(PlayerSlot* man)
{
    int32_t r;
    // Any factor other than 1.0 takes the place of the whole table, so such an animation no longer
    // follows the man's speed.
    if (man->primary_rate_factor != 1.0) {
        r = static_cast<int32_t>(std::nearbyint(man->primary_rate_factor * PRIMARY_BASE_RATE + 0.5));
    } else {
        const int32_t s = man->speed;
        switch (man->primary_animation) {
        // The divisor is the speed at which the gait plays at the base rate: a walk at speed 8
        // plays at full rate and at speed 4 at half. At speed 0 the rate is 0 and the animation
        // stands still. Multiplying first keeps the fraction that an integer division of the speed
        // would lose.
        case ANIM_WALK: case ANIM_WALK_WITHBALL: r = s * PRIMARY_BASE_RATE / 8; break;
        case ANIM_JOG: r = s * PRIMARY_BASE_RATE / 18; break;
        case ANIM_RUN: case ANIM_SPRINT: r = s * PRIMARY_BASE_RATE / 25; break;
        case ANIM_JOG_WITHBALL: r = s * PRIMARY_BASE_RATE / 15; break;
        case ANIM_RUN_WITHBALL: r = s * PRIMARY_BASE_RATE / 26; break;
        case ANIM_SPRINT_WITHBALL: r = s * PRIMARY_BASE_RATE / 29; break;
        case ANIM_STATIC_HANDBALL_FORWARD: case ANIM_STATIC_HANDBALL_LEFT: case ANIM_STATIC_HANDBALL_RIGHT:
        case ANIM_STATIC_HANDBALL_OVER_LEFT_SHOULDER: case ANIM_STATIC_HANDBALL_OVER_RIGHT_SHOULDER:
        case ANIM_RUN_HANDBALL_FORWARD: case ANIM_RUN_HANDBALL_LEFT: case ANIM_RUN_HANDBALL_RIGHT:
        case ANIM_RUN_HANDBALL_OVER_LEFT_SHOULDER: case ANIM_RUN_HANDBALL_OVER_RIGHT_SHOULDER: r = 31712; break;
        case ANIM_STATIC_KICK: r = 31711; break;
        case ANIM_STANDING_TURN_LEFT_90: case ANIM_STANDING_TURN_RIGHT_90: case ANIM_STANDING_TURN_180:
            r = 84564;
            break;
        case ANIM_GOALJUDGE_ABOUT_TO_SIGNAL: case ANIM_GOALJUDGE_SIGNALS_GOAL_SCORED:
        case ANIM_GOALJUDGE_SIGNALS_BEHIND_SCORED: case ANIM_GOALJUDGE_SIGNALS_GOAL_MISSED:
        case ANIM_GOALJUDGE_SIGNALS_OUT_LEFT: case ANIM_GOALJUDGE_SIGNALS_OUT_RIGHT:
        case ANIM_GOALJUDGE_SIGNALS_TOUCHED_OUT_LEFT: case ANIM_GOALJUDGE_SIGNALS_TOUCHED_OUT_RIGHT:
        case ANIM_FIELD_JUDGE_ALL_CLEAR_GOAL: case ANIM_PART1_STANDING_OUTSTRETCHED_JUMPCATCH:
        case ANIM_PART4_STANDING_OUTSTRETCHED_JUMPCATCH: case ANIM_PART1_STANDING_JUMPCATCH_TO_CHEST:
        case ANIM_PART4_STANDING_JUMPCATCH_TO_CHEST: case ANIM_PART1_STANDING_JUMPSPOIL:
        case ANIM_RUNNING_FORWARDS_BUMP: case ANIM_STANDING_RECEIVE_BUMP_FROM_REAR:
        case ANIM_STANDING_RECEIVE_BUMP_FROM_LEFT: case ANIM_STANDING_RECEIVE_BUMP_FROM_RIGHT:
        case ANIM_STANDING_RECEIVE_BUMP_FROM_FRONT: case ANIM_RUNNING_RECEIVE_BUMP_FROM_REAR:
        case ANIM_RUNNING_RECEIVE_BUMP_FROM_LEFT: case ANIM_RUNNING_RECEIVE_BUMP_FROM_RIGHT:
        case ANIM_RUNNING_RECEIVE_BUMP_FROM_FRONT: case ANIM_PART1_STANDING_JUMPSPOIL_FORWARDS:
        case ANIM_PART1_STANDING_JUMPSPOIL_OVERHEAD: case ANIM_PART1_STANDING_JUMPSPOIL_LEFT:
        case ANIM_PART1_STANDING_JUMPSPOIL_RIGHT: r = 42282; break;
        case ANIM_BOUNCE_BALL:
            // This changes the man's record: each call closes an eighth of the gap to the base
            // rate, so it must run once a tick. Integer division stops the approach when the gap
            // is under 8.
            man->rate_override += (PRIMARY_BASE_RATE - man->rate_override) / 8;
            r = man->rate_override;
            break;
        case ANIM_QUICKSTEP_LEFT: case ANIM_QUICKSTEP_RIGHT: r = 63423; break;
        default: r = PRIMARY_BASE_RATE; break;
        }
    }
    // Tested last, so that in the air rate_override beats both the factor and the table.
    if (man->man_flags2 & MAN2_IN_AIR) r = man->rate_override;
    return r;
}

// Steps a channel by rate r, a frame at a time, so every crossed frame fires.
template <class Step, class Stop> void run_channel(PlayerSlot* man, int32_t r, Step step, Stop stopped)
{
    // Rounds up to the number of steps: a rate of 84564 gives 2, one of 65536 and one of 19028. A
    // rate of 0 or below gives none. The sum is done in 64 bits so that a large rate cannot
    // overflow.
    const int64_t n = (static_cast<int64_t>(r) + 65535) >> 16;
    int64_t remaining = r;
    for (int64_t i = 0; i < n; ++i) {
        if (remaining <= FRAME_ONE) {
            step(man, static_cast<int32_t>(remaining));
            return;
        }
        step(man, FRAME_ONE);
        remaining -= FRAME_ONE;
        // What is left of the rate is dropped here, so an animation started during a step does not
        // also receive the remainder meant for the old one.
        if (stopped()) return;
    }
}

// The row whose events the primary animation fires: a run's with the ball
// in hand has rows of its own.
uint32_t primary_event_row(const PlayerSlot* man)
{
    const uint32_t a = man->primary_animation;
    // A holder who starts a run already has the 5 added by play_man_animation. This covers the man
    // who became the holder while a run without the ball was playing.
    return a >= 1 && a <= 4 && man == match_globals.ball_holder ? a + 5 : a;
}

// The primary animation has played its last frame: it holds there, or
// what follows it starts (an injury's fall repeats its count first).
void end_primary_animation(PlayerSlot* man)
{
    const int32_t last = anim_last_frame(man->primary_animation);
    man->phase_from = 0;
    // When something else follows, the position is parked on the last frame, so primary_mid_cycle
    // is false and a follow-on of STAND can pick a new idle. When an animation follows itself it
    // is rewound here, because play_man_animation only refreshes the slot for an animation already
    // playing.
    if (man->primary_animation != man->follow_on_primary) {
        man->primary_position = static_cast<int32_t>(static_cast<uint32_t>(last) << 16);
    } else if (in(man->follow_on_primary, ANIM_INJURY1, ANIM_INJURY3)) {
        // The count drops before it is tested: from 3, the first two endings rewind the fall and
        // the third sends him to ANIM_GETUP_FACEUP. A count of 1 gets him up at the first ending.
        if (--man->injury_repeats == 0) {
            man->follow_on_primary = ANIM_GETUP_FACEUP;
            man->primary_position = static_cast<int32_t>(static_cast<uint32_t>(last) << 16);
        } else {
            man->primary_position = 0;
        }
    } else {
        man->primary_position = 0;
    }
    play_man_animation(man, man->follow_on_primary, 0, 1.0);
}

} // namespace

uint32_t anim_position_time(int32_t position)
{
    // One frame is 50000 time units, so position 98304, a frame and a half, gives 75000. Positions
    // below zero count as the start.
    if (position <= 0) return 0;
    // llrint rounds as nearbyint does, in one instruction rather than a call.
    return static_cast<uint32_t>(std::llrint(position * (50000.0 / 65536.0)));
}

uint32_t anim_length(uint32_t a)
{
    const PafAnimation* d = anim_data(a);
    return d ? paf_length(d) : 0;
}

bool holds_ball(const PlayerSlot* man)
{
    return man == match_globals.ball_holder || man == match_globals.umpire_with_ball;
}

// Asking for the animation that is already playing only refreshes the model's slot: frame and
// rate_factor are then ignored, so a caller can repeat a request every tick without restarting it.
// General requests are turned into a particular animation before that comparison. A STAND may also
// be refused, which leaves the current animation running.
void play_man_animation(PlayerSlot* man, uint32_t a, int32_t frame, double rate_factor)
{
    // STAND sets no gait's speed, and its first answer in choose_stand, for
    // a player standing through an idle, is to play it on.
    if (a == ANIM_STAND && idle_plays_on(man)) return;
    locomotion_anim_for_speed(man, a);
    const MatchGlobals& g = match_globals;
    const bool umpire = is_umpire(man);
    if (a == ANIM_WALK_BACKWARDS) {
        a = holds_ball(man) ? ANIM_WALK_BACKWARDS_WB : ANIM_WALK_BACKWARDS_NB;
    } else if (a == ANIM_CELEBRATE && !man->secondary_data && !umpire) {
        static const uint32_t kCelebrations[5] = {ANIM_CELEB_ARMS_UP_WALKING, ANIM_CELEB_ARMS_UP_TURNING,
                                                  ANIM_CELEB_ARMS_UP_RUNNING, ANIM_CELEB_PUNCH_AIR,
                                                  ANIM_CELEB_RUNNING_CLAP};
        // Drawn afresh at each call, so a repeated request can switch to a different celebration.
        a = kCelebrations[(game_random() & 0xFFFF) % 5];
    } else if (a == ANIM_ARGUE_PROTEST && !man->secondary_data && !umpire) {
        const int16_t person = man->person ? player_i16(man->person, 2 * 28) : 0;
        // The bounds are exclusive: 85 gives ANIM_ARGUE_NOT_GUILTY and 86 the one above it. A man
        // without a person record counts as 0 and gets ANIM_ARGUE_HUH. As nothing is random here,
        // repeated requests keep the same protest playing.
        a = person > 85   ? ANIM_ARGUE_OH_FUCK_OFF
            : person > 70 ? ANIM_ARGUE_NOT_GUILTY
            : person > 55 ? ANIM_ARGUE_OH_CMON
            : person > 40 ? ANIM_ARGUE_WHY
                          : ANIM_ARGUE_HUH;
    }
    if (a != man->primary_animation) {
        if (a == ANIM_STAND && !choose_stand(man, a)) return;
        if (man->turning && !in(a, ANIM_STANDING_TURN_LEFT_90, ANIM_RUNNING_TURN_180)) man->turning = 0;
        // Clears every flag but ANIM_HOLD, so a hold outlives the change of animation and has to
        // be lifted separately.
        man->animation_flags &= ANIM_HOLD;
        const bool holder = man == g.ball_holder;
        // The start hook runs while primary_animation still names the outgoing animation. The
        // holder test was made beforehand, so the row used here and the shift below agree even if
        // the hook changes who has the ball.
        run_on_start(man, a >= 1 && a <= 4 && holder ? a + 5 : a);
        if (a <= 4) {
            if (holder) a += 5;
        } else if (!keeps_secondary(a)) {
            stop_secondary_animation(man);
        }
        man->primary_rate_factor = rate_factor;
        man->primary_animation = a;
        man->primary_position = static_cast<int32_t>(static_cast<uint32_t>(frame) << 16);
        man->phase_from = 0;
    }
    refresh_primary_slot(man);
}

// The null secondary_data is what the rest of the code takes as "no secondary"; clearing it also
// lets the primary's frame events fire again.
void stop_secondary_animation(PlayerSlot* man)
{
    man->secondary_animation = 0;
    man->secondary_data = nullptr;
    man->secondary_position = 0;
}

// Works on the secondary channel, despite its general name. The rate is a multiple of
// SECONDARY_BASE_RATE, and like frame it counts only when the animation differs from the one
// already there.
void set_man_animation(PlayerSlot* man, uint32_t a, int32_t frame, double rate)
{
    if (a != man->secondary_animation) {
        man->secondary_animation = a;
        man->follow_on_secondary = 0;
        man->secondary_flags = 0;
        man->secondary_data = anim_data(a);
        man->secondary_position = static_cast<int32_t>(static_cast<uint32_t>(frame) << 16);
        run_on_start(man, a);
        man->secondary_rate = static_cast<int32_t>(std::nearbyint(rate * SECONDARY_BASE_RATE));
    }
    refresh_blend_slot(man);
}

void advance_man_animation(PlayerSlot* man)
{
    if (!anim_data(man->primary_animation)) return;
    // A factor of 0 would round to a rate of 0 and freeze the channel, so it is taken as 1.0.
    if (man->primary_rate_factor == 0.0) man->primary_rate_factor = 1.0;
    if (is_jump_spoil_run_up(man->primary_animation)) --man->spoil_countdown;
    const int32_t r = primary_rate(man);
    const uint32_t started = man->primary_animation;
    // An animation that loops into itself keeps its number, so it goes on using up the rate after
    // the rewind; only a change of animation ends the run early.
    run_channel(man, r, step_primary_animation, [&] { return man->primary_animation != started; });
    // Looked at after the primary has been stepped, because the primary's events can start or stop
    // the secondary.
    if (man->secondary_data)
        run_channel(man, man->secondary_rate, step_secondary_animation, [&] { return !man->secondary_data; });
}

void step_primary_animation(PlayerSlot* man, int32_t d)
{
    const int32_t f = man->primary_position & 0xFFFF;
    // A step that crosses into the next frame moves the root in two parts, with the event between
    // them. From fraction 40000 a step of 42282 first moves him 25536 to the frame's end, fires
    // the event, then moves him the remaining 16746 in the next frame. This relies on d being at
    // most FRAME_ONE, as run_channel ensures.
    if (root_moves(man)) apply_root_motion(man, f + d >= FRAME_ONE ? FRAME_ONE - f : d);
    if (f + d < FRAME_ONE) {
        man->primary_position += d;
        return;
    }
    man->primary_position &= ~0xFFFF;
    // The event belongs to the frame being left, not the one being entered.
    if (!(man->animation_flags & ANIM_HOLD) && !man->secondary_data)
        fire_frame_event(man, primary_event_row(man), man->primary_position >> 16);
    man->primary_position += FRAME_ONE;
    if (anim_position_time(man->primary_position) < anim_length(man->primary_animation)) {
        man->primary_position += f + d - FRAME_ONE;
        if (root_moves(man)) apply_root_motion(man, man->primary_position & 0xFFFF);
        return;
    }
    // Under a hold no follow-on starts. The end is tested again at later frame crossings, so the
    // follow-on comes once the flag is cleared.
    if (man->animation_flags & ANIM_HOLD) return;
    end_primary_animation(man);
}

// Finishes the primary at once: standing on frame 7 of an animation whose last is 10, it fires the
// events of 7, 8, 9 and 10 and then does what a normal ending does. The current frame is included
// because a step fires a frame's event only on leaving it. If an event starts another animation,
// the rest are skipped and the follow-on is not played. A held animation is left alone.
void run_out_primary_animation(PlayerSlot* man)
{
    const uint32_t a = man->primary_animation;
    if (!anim_data(a) || (man->animation_flags & ANIM_HOLD))
        return;
    // Its frames' events where it stands: its root's way is not his to go.
    for (int32_t f = man->primary_position >> 16, last = anim_last_frame(a); f <= last; ++f) {
        if (!man->secondary_data)
            fire_frame_event(man, primary_event_row(man), f);
        if (man->primary_animation != a)
            return;
    }
    end_primary_animation(man);
}

void step_secondary_animation(PlayerSlot* man, int32_t d)
{
    const int32_t f = man->secondary_position & 0xFFFF;
    if (f + d < FRAME_ONE) {
        man->secondary_position += d;
        return;
    }
    man->secondary_position &= ~0xFFFF;
    // Unlike the primary's, these events fire even under ANIM_HOLD.
    fire_frame_event(man, man->secondary_animation, man->secondary_position >> 16);
    man->secondary_position += FRAME_ONE;
    if (anim_position_time(man->secondary_position) < anim_length(man->secondary_animation)) {
        man->secondary_position += f + d - FRAME_ONE;
        return;
    }
    // Read before start_secondary, which resets the follow-on to 0. The new animation starts at
    // frame 0 and the fraction left over from this step is dropped.
    const uint32_t g = man->follow_on_secondary;
    man->secondary_animation = 0;
    if (g == 0) {
        man->secondary_data = nullptr;
        man->secondary_position = 0;
        return;
    }
    start_secondary(man, g, SECONDARY_BASE_RATE);
    set_anim_slot(&man->model, static_cast<int32_t>(g), 0, SLOT_SET_BLEND);
}

void apply_root_motion(PlayerSlot* man, int32_t d)
{
    FigurePose& m = man->model;
    // The pose counts in 256ths of a unit: x 10 with x_frac 0x8000 becomes 2688, and shifting left
    // by 8 below gives back 10 and 0x8000. Height is passed in but never written back, so the root
    // moves him only over the ground.
    m.x = man->x * 256 + man->x_frac / 256;
    m.height = man->z * 256 + man->z_frac / 256;
    m.y = man->y * 256 + man->y_frac / 256;
    m.heading = -(man->facing * 64);
    m.primary.animation = static_cast<int32_t>(man->primary_animation);
    const PafAnimation* data = anim_data(man->primary_animation);
    // The animations as they play step from a frame's start by at most a
    // frame: the animation and its mirror are at hand, and the step's start
    // time is the whole frames' (none below the first).
    const int32_t p = man->primary_position;
    const bool stepped = data && d >= 0 && d <= FRAME_ONE &&
                         advance_root_motion_from_frame(
                             &m, data, animation_table[man->primary_animation].mirror,
                             p >= FRAME_ONE ? static_cast<uint32_t>(p >> 16) : 0,
                             data->root_still ? 0 : static_cast<uint32_t>(std::llrint(d * (50000.0 / 65536.0))),
                             man->facing);
    if (!stepped) {
        const uint32_t t0 = anim_position_time(p & ~0xFFFF);
        const uint32_t t1 = t0 + static_cast<uint32_t>(std::llrint(d * (50000.0 / 65536.0)));
        advance_root_motion(&m, t0, t1);
    }
    if (data && data->root_still) {
        // An idle's root stays put: his place, through the pose and back,
        // only loses the low byte of its fractions. His whole units stay, so
        // he has not moved.
        man->x_frac &= 0xFF00;
        man->y_frac &= 0xFF00;
        return;
    }
    // Shifted as unsigned so that negative places survive: x of -1 is -256 in the pose, becomes
    // 0xFFFF0000, and its top half reads as -1 again.
    const uint32_t x = static_cast<uint32_t>(m.x) << 8;
    const uint32_t y = static_cast<uint32_t>(m.y) << 8;
    // When this stops him, the pose has moved but his own place stays as it was.
    if (carried_catch_stops_at_edge(man, static_cast<int16_t>(x >> 16), static_cast<int16_t>(y >> 16)))
        return;
    man->x = static_cast<int16_t>(x >> 16);
    man->x_frac = static_cast<uint16_t>(x);
    man->y = static_cast<int16_t>(y >> 16);
    man->y_frac = static_cast<uint16_t>(y);
    note_man_moved(man);
}

// Takes a tackler in tackle_state 1 from ANIM_DO_TACKLE through ANIM_HOLD_TACKLE to
// ANIM_END_TACKLE, each starting once the secondary channel is empty; a failed tackle goes
// straight to the end. While one of the first two or the failed tackle is on and he has a partner,
// he is turned and placed with him. Starting the end sets the state to 0, so later calls do
// nothing.
void update_holding_tackle(PlayerSlot* man)
{
    if (man->tackle_state != 1) return;
    PlayerSlot* partner = man->tackle_partner;
    auto start = [&](uint32_t a, int32_t rate) {
        if (man->secondary_animation != a) start_secondary(man, a, rate);
        refresh_blend_slot(man);
    };
    if (!partner) {
        // With the partner gone, a hold is cut short at once, but another secondary animation is
        // allowed to finish first.
        if (man->secondary_data && man->secondary_animation != ANIM_HOLD_TACKLE) return;
        start(ANIM_END_TACKLE, 32769);
        man->tackle_animation = ANIM_END_TACKLE;
        man->tackle_state = 0;
        return;
    }
    if (!man->secondary_data) {
        if (man->tackle_animation == ANIM_DO_TACKLE) {
            // At 43692 a tick the hold plays two frames in three ticks; the 32769 used for the end
            // is just over half a frame, so it crosses a frame every second tick.
            start(ANIM_HOLD_TACKLE, 43692);
            man->tackle_animation = ANIM_HOLD_TACKLE;
        } else if (man->tackle_animation == ANIM_HOLD_TACKLE || man->tackle_animation == ANIM_DO_FAIL_TACKLE) {
            start(ANIM_END_TACKLE, 32769);
            man->tackle_animation = ANIM_END_TACKLE;
            man->tackle_state = 0;
        }
    }
    const uint16_t t = man->tackle_animation;
    if (t != ANIM_DO_TACKLE && t != ANIM_HOLD_TACKLE && t != ANIM_DO_FAIL_TACKLE) return;
    if (partner->speed != 0) {
        // Facings run 0 to 255 and wrap. From 250 towards a partner at 10 the difference is -240,
        // so the way round is +16 and he turns 2, to 252. A gap under 8 still turns him by 1.
        const int32_t diff = static_cast<int16_t>(static_cast<uint16_t>(partner->facing - man->facing));
        // The shorter way round, an eighth of the gap a tick, 1 to 10.
        int32_t mag = 0, dir = 0;
        if (diff >= 1 && diff <= 128) mag = diff / 8, dir = 1;
        else if (diff > 128) mag = (256 - diff) / 8, dir = -1;
        else if (diff >= -128 && diff <= -1) mag = -diff / 8, dir = -1;
        else if (diff < -128) mag = (diff + 256) / 8, dir = 1;
        if (dir != 0) {
            mag = mag < 1 ? 1 : (mag > 10 ? 10 : mag);
            man->facing = static_cast<uint8_t>((man->facing + dir * mag) & 255);
            man->wanted_facing = man->facing;
        }
    }
    // Puts him 65 units back from the partner along his own facing, so the turn has to be made
    // first. This happens even when the partner stands still.
    int32_t c[3];
    rotate_offset_by_facing(c, OffsetPoint{0, 0, 65, man->animation_flags}, man->facing);
    man->x = static_cast<int16_t>(partner->x - c[0]);
    man->y = static_cast<int16_t>(partner->y - c[2]);
    // Called after his place has been written, as apply_root_motion also does.
    note_man_moved(man);
}
