// A match with a person in it, played without a display as the window game
// plays it: his game pad plugged in on his side, the window's fades, its
// set-play ring and, for the person who plays, its camera and kick bars.
// Two persons: one who presses a round of keys at a steady pace from a
// given tick (matchrun's --person), and one who plays as doc/controls.md
// teaches (scripted_person.h, --person-plays). matchrun plays its matches
// so, and so does any test that wants a person's match (the damaged
// animations' sweep): the same seed, settings and person give the same
// match tick for tick.
#pragma once

#include "scripted_person.h"

#include <cstdint>

struct MatchRunSettings;

struct PersonMatch {
    // The person who presses a round of keys: the tick of his first press
    // (a button in the line-up, which cuts it short), -1 for none; and every
    // how many ticks of his own time he presses the next key of his round.
    int32_t presses_from = -1;
    int32_t press_every = 37;
    // The person who plays, on his pad; without him, with `record`, the
    // computer plays in his place and the match is watched as his would be
    // (his match's twin).
    bool plays = false;
    // The side his pad is on: -1 home, 1 away.
    int32_t side = -1;
    // The playing person's ways (person_start), and where what he, or the
    // computer in his place, did is added up; null for neither.
    PersonRecord* record = nullptr;
    int32_t first_plan = 0;
    bool takes_over = true;
    bool runs_on = false;
    // The window game's fades and set-play ring without a person on the
    // pad: his match's twin.
    bool window = false;
};

// Sets the match up with the person in it: his pad plugged in (or none),
// the window's entries put into the match's hooks over those already there,
// then the match set up from `s`, and the person started.
void person_match_setup(const PersonMatch& p, const MatchRunSettings& s);
// Before each tick, as a frame reads the pad: what the person holds on it,
// `tick` the ticks the match has run.
void person_match_before_tick(int32_t tick);
// After each tick, as a frame ends: the kick bars and the camera stepped.
void person_match_after_tick();
