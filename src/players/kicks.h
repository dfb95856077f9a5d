// Kicks, handballs and tackles: the ball code's record of a disposal, the
// statistics and commentary of it, and the choice of the animations of the
// men involved.
#pragma once

#include "match/match_records.h"
#include "match/sound_ids.h"
#include "players/anim_driver.h"

#include <cstdint>

// Tackle outcomes.
enum : int32_t {
    TACKLE_NO_BALL = 0,
    TACKLE_RELEASE = 1,
    TACKLE_KEEP = 2,
    TACKLE_MISS = 3,
    TACKLE_INJURE = 4,
    TACKLE_HANDBALL = 5,
};

void start_kick(PlayerSlot* a);
void start_handball(PlayerSlot* a);
// The handball (forward, left or right, standing or running) the man would
// throw to reach his target man, as the handball itself would choose it.
int32_t chase_target(PlayerSlot* man);
// A handball's release frame in ticks, at two thirds of TICKS_PER_ANIM_FRAME.
int32_t handball_release_ticks(int32_t animation);
void act_tackle(PlayerSlot* a);
void decide_tackle_outcome(PlayerSlot* a, int32_t score);
void play_tackle_outcome(PlayerSlot* a, PlayerSlot* t, int32_t held, int32_t kind);
// The commentary kind of an aimed kick (0: none), by distance and offsets.
CommentaryGroup kick_commentary_kind(const PlayerSlot* a, int32_t distance, int32_t target_x, int32_t target_y);
// Below a jog's pace a man's kick is a standing one, and stops him.
constexpr int32_t JOG_KICK_SPEED = 18;
// The kick a man plays at a target in `direction`, `distance` away, and the
// heading it turns him to: a standing kick below a jog's pace; moving, a
// running kick when the target lies within 40 of his facing (straight on
// within 20 for a near one, else turned 20 across it), a standing kick that
// leaves his heading for one further round.
struct KickChoice {
    int32_t animation;
    int32_t heading; // 8-bit, not yet wrapped
};
KickChoice kick_for_target(const PlayerSlot* a, int32_t direction, int32_t distance);
// That kick's animation; sets the headings it turns him to, and stops him
// for a standing kick (below a jog's pace his step too).
int32_t choose_kick_animation(PlayerSlot* a, int32_t direction, int32_t distance);
// The tackle score of a on his target (before the outcome's holder bonus).
int32_t tackle_score(PlayerSlot* a, PlayerSlot* t, int32_t distance);
