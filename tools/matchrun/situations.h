// The situations a match comes to, found by the match records as play goes
// rather than by the tick: a fight at a throw-in broken off, a free kick's
// taker passing the bench, a person marking on his own goal line, ... The
// suite's kept matches each name a situation where a fault of play would
// show, and fail when none of their seeds reaches it (a change of play
// moves a seed off its situation). matchrun --situations prints each one as
// it comes, once a match:
//
//   situation <name> seed <seed> tick <tick>[ <detail>]
#pragma once

#include <cstdint>
#include <cstdio>

// Watching one match: start after its set-up; a look before every tick, once
// the person's pad has been read for it, and one after (the ticks run so far
// passed in).
void situations_start(std::FILE* out, uint32_t seed);
void situations_before_tick();
void situations_after_tick(int32_t ticks_run);

// Every situation's name; the index of one by its name (-1 for none); and
// whether the match watched last reached it.
extern const char* const situation_names[];
extern const int situation_count;
int situation_index(const char* name);
bool situation_reached(int index);
