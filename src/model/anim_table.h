// The animation table: every animation a man can play, one row each, indexed
// by animation number. Built once at game initialisation, read in place.
#pragma once

#include "model/paf.h"

#include <cstdint>

enum {
    ANIM_ROW_COUNT = 426,
    ANIM_PLAYED_ROWS = 378, // rows 378 on are the blend rows
    ANIM_BLEND_ROWS = 48,
    ANIM_NAMED_ROWS = 375,
    ANIM_SCRIPT_END = 50, // ends an event script; never a frame
};

// What a row's on-start routine does to the man who starts it.
enum AnimStartFlags : uint8_t {
    START_MIRROR_SIDE = 1, // sets bit 0 of his animation flags
    START_STOP = 2,        // clears his velocity and speed
    START_STOP_WANTED = 4, // and his wanted speed too
};
// The row's on-start callback as data: each callback kind is one of these
// (on_start_follow_on sets follow_on, on_start_mirrored START_MIRROR_SIDE,
// on_start_follow_on_mirrored both, on_start_catch_branches follow_on and
// follow_on_catch, on_start_secondary_follow_on follow_on_secondary,
// on_start_get_up and on_start_spoil_landing follow-on 0 with START_STOP,
// on_start_none none of them).
struct AnimStartEffect {
    int16_t follow_on;           // -1: left as it is
    int16_t follow_on_secondary; // -1: left as it is
    int16_t follow_on_catch;     // -1: left as it is
    uint8_t flags;
};

struct AnimationRow {
    // Read when the row is first asked for: readers take it through
    // animation_data. Null: a row without animation, never started.
    PafAnimation* data;
    uint32_t mirror;    // 1: the data is played reflected left to right
    char label[100];
    const AnimStartEffect* on_start;
    int8_t contact_frame; // frame + 1 of the last contact event; 0 none
    int8_t release_frame; // frame + 1 of the last release event; 0 none
    const uint8_t* events; // one event byte a frame, ended by 50
    uint32_t owns_data;
    uint32_t unread; // 1: its file (or its source row's) is read when first asked for
};

extern AnimationRow animation_table[ANIM_ROW_COUNT];

// Sets the table up for a match: every row's label, start effect, script and
// mirror flag, and the blend rows' animations. A row's file is read the first
// time the row is asked for; a file that is not there ends the game here.
void load_animations();
void free_animations();
// Between load_animations and free_animations.
bool animations_loaded();

// A row's animation, its file read on the first call (a shared row reads its
// source row's). Null for a row without animation, or when its file can no
// longer be read or played: that is said once on the standard error and the
// row plays nothing. Out of range: null.
PafAnimation* read_animation_data(int row);
// The men's animations ask for their rows many times a tick: a row read (or
// set) already is answered here, without the call.
inline PafAnimation* animation_data(int row)
{
    if (static_cast<unsigned>(row) < ANIM_ROW_COUNT && animation_table[row].data) return animation_table[row].data;
    return read_animation_data(row);
}
// Whether a row has an animation to play, without reading its file.
bool animation_has_data(int row);

// The symbolic name of rows 0 to 374 ("STAND" ...); null for the others.
const char* animation_name(int row);
// The file a row loads itself ("L_run_nb.paf"), or null for a shared row or
// a row without animation.
const char* animation_file(int row);
// The row whose data a shared row plays, or -1.
int animation_source_row(int row);
// A row's event script expanded into out (256 bytes, or null): its frames,
// the count before the end byte; 0 for a row without animation.
int animation_script(int row, uint8_t* out);

// Event bytes that mark frames of the table itself.
bool is_contact_event(uint8_t e);
bool is_release_event(uint8_t e);
