// The animation driver: every man plays skeletal animations of the animation
// table on two channels. The primary channel carries his body and its root
// path moves him; the secondary channel overlays a second animation (tackle
// holds, arguments, mark spoils) on the blend slot. Positions are 16.16
// frames; rates are per-tick increments of a position.
#pragma once

#include "match/match_records.h"
#include "model/anim_table.h"
#include "players/anim_names.h"

#include <cstdint>

enum : uint8_t {
    ANIM_MIRRORED = 0x01, // the primary animation plays left for right
    ANIM_HOLD = 0x02,     // the primary channel fires no events and never ends
};

constexpr int32_t PRIMARY_BASE_RATE = 21141; // 20 frames a second at 62 ticks a second
// That pace as the ticks a frame of an animation lasts (62 / 20): what the
// planners count an animation's frames ahead by, in ticks.
constexpr double TICKS_PER_ANIM_FRAME = 3.1;
constexpr int32_t SECONDARY_BASE_RATE = 21846;
constexpr int32_t FRAME_ONE = 65536;         // one frame as a 16.16 position


// Starts animation a on the primary channel from the whole frame given,
// unless it already plays; refreshes the primary pose slot.
void play_man_animation(PlayerSlot* man, uint32_t a, int32_t frame, double rate_factor);
// The secondary channel's counterpart; rate scales the secondary base rate.
void set_man_animation(PlayerSlot* man, uint32_t a, int32_t frame, double rate);
// Stops the secondary channel at once, as a primary animation that cannot
// keep it does.
void stop_secondary_animation(PlayerSlot* man);
// Once a tick per man (players and umpires).
void advance_man_animation(PlayerSlot* man);
// One channel by at most one frame (delta 1..65536).
void step_primary_animation(PlayerSlot* man, int32_t delta);
void step_secondary_animation(PlayerSlot* man, int32_t delta);
// Plays the rest of his primary animation at once, a whole frame a step:
// each frame's event fires as it would in play, and what follows the
// animation starts as at its end. A held animation is left as it is.
void run_out_primary_animation(PlayerSlot* man);
// Moves the man along his primary animation's root path by delta (1/65536
// frame) from the start of the current frame.
void apply_root_motion(PlayerSlot* man, int32_t delta);
// Once a tick per man, after advance_man_animation.
void update_holding_tackle(PlayerSlot* man);

// Animation time in microseconds of a 16.16 position (nearest; 0 below 0).
uint32_t anim_position_time(int32_t position);
// Length in microseconds of an animation row; 0 without data.
uint32_t anim_length(uint32_t a);
// The loaded data of a row, or null (also for numbers out of the table).
inline PafAnimation* anim_data(uint32_t a)
{
    return a < ANIM_ROW_COUNT ? animation_data(static_cast<int>(a)) : nullptr;
}
// Last frame index of an animation row (length / 50000 - 1); -1 without data.
// Every standing man asks for his idle's each tick: answered here from the
// length noted when the animation was read.
inline int32_t anim_last_frame(uint32_t a)
{
    const PafAnimation* d = anim_data(a);
    if (!d) return -1;
    return static_cast<int32_t>((d->length_noted ? d->length : paf_length(d)) / PAF_FRAME_US) - 1;
}

// True for an umpire (bit 0x40 of his number).
inline bool is_umpire(const PlayerSlot* man) { return (man->number & 0x40) != 0; }
// A player standing through an idle (no second animation) while
// it is mid-cycle: asked for STAND, he plays it on, whichever way the
// stand's choice would go, and nothing else of the request is done.
inline bool idle_plays_on(const PlayerSlot* man)
{
    const uint32_t a = man->primary_animation;
    return !man->secondary_data && a >= ANIM_PLAYER_IDLE_SWAY && a <= ANIM_PLAYER_IDLE_NB_21 && !is_umpire(man) &&
           (man->primary_position >> 16) < anim_last_frame(a);
}
// True for the man who holds the ball, player or umpire.
bool holds_ball(const PlayerSlot* man);
