// The stall guard: every stoppage and restart ends. A state that waits on
// men, umpires or an animation, and has made no progress for two minutes of
// match time (far longer than any restart of a sound match takes: see
// doc/match-statistics.md), is finished by the match itself: the men waited
// on are put in their places, the ball is given to the man sent for it, and
// the animation awaited fires the rest of its events where he stands; the
// state's own tick then goes on as ever. A wait for a person's press (his
// mark, the toss, an option, a kick-out's plan) is his, and never finished.
// Each act is said on standard error (the state, the tick, the men and what
// each was awaited for, and what was done) and counted in the match's
// records, so that a soak shows the fault the guard covered.
#pragma once

#include "match/match_records.h"

#include <cstdint>

// Two minutes of match time: a wait that long with no progress has stalled.
constexpr int32_t STALL_TICKS = 2 * 60 * 62;
// Once the guard has acted in a state, a second with no progress is enough:
// what it finished may show the next thing the state waits on. It acts again
// each such second for as long as the state stalls, with no limit, since a
// state it left alone would wait for ever; only its lines are limited.
constexpr int32_t STALL_AGAIN_TICKS = 62;
// The acts in one state it says in full; then one line says it acts on.
constexpr int32_t STALL_SAID_ACTS = 8;

// Once a tick, before the state's own tick (update_match_flow).
void guard_stalled_stoppage();
