// The animation table: every animation a man can play, one row each, indexed
// by animation number. Built once at game initialisation, read in place.
#pragma once

#include "model/paf.h"

#include <cstdint>
#include <string>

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
    START_STOP = 2,        // clears his speed and his motion a tick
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
    PafAnimation* data; // null: a row without animation, never started
    uint32_t mirror;    // 1: the data is played reflected left to right
    char label[100];
    const AnimStartEffect* on_start;
    int8_t contact_frame; // frame + 1 of the last contact event; 0 none
    int8_t release_frame; // frame + 1 of the last release event; 0 none
    const uint8_t* events; // one event byte a frame, ended by 50
    uint32_t owns_data;
};

extern AnimationRow animation_table[ANIM_ROW_COUNT];

// Builds the whole table, every row's file read (a file missing or not one
// the game can play ends the game naming it); nothing writes it after.
void load_animations();
// A row's own file read as load_animations reads it: load_paf, then what
// the use of every row that plays it needs (anim_file_refusal); a file the
// game cannot play ends the game, naming it. Null for a row without a file
// of its own; the caller owns the animation.
PafAnimation* load_row_animation(int row);
void free_animations();
// Between load_animations and free_animations.
bool animations_loaded();

// A row's animation; null for a row without animation or out of range.
inline PafAnimation* animation_data(int row)
{
    return static_cast<unsigned>(row) < ANIM_ROW_COUNT ? animation_table[row].data : nullptr;
}

// The symbolic name of rows 0 to 374 ("STAND" ...); null for the others.
const char* animation_name(int row);
// The file a row loads itself ("L_run_nb.paf"), or null for a shared row or
// a row without animation.
const char* animation_file(int row);
// The row whose data a shared row plays, or -1.
int animation_source_row(int row);
// The file a row's animation was read from, its own or its source row's, as
// load_paf read it ("3d display\pafs\L_run_nb.paf", or the software
// twin); empty for a row without a file (a blend row, a row without animation).
std::string animation_file_read(int row);
// A row's event script expanded into out (256 bytes, or null): its frames,
// the count before the end byte; 0 for a row without animation.
int animation_script(int row, uint8_t* out);
// A row's event script in place, one byte a frame ended by 50 (the table's
// own, before the table is built too); null for a row without animation.
const uint8_t* animation_events(int row);
// The frame at which a bump meets its man (event 28 tries the contact
// there, and homes on him before it): the tackling lunge's (row 375) 12,
// the running bump's 18.
int bump_contact_frame(int row);

// What a row's use asks of the animation it plays, beyond what every
// animation holds: it lasts past the frame of each event its row fires; the
// gaits carry their man forward at the stride of their pace, the walks
// backwards carry him back, the pick-ups meet the ball at his hands, the
// running one carrying him there on the run. Null when the animation gives
// the row's use what it needs, else why not (the flag, the track and the
// key, or the event and its frame), good until the next call.
// load_animations ends the game on a refusal, naming the file.
const char* anim_row_refusal(int row, const PafAnimation* a);
// The same for the animation of row own_row's file, asked of every row that
// plays it: own_row itself and the rows that share its data.
const char* anim_file_refusal(int own_row, const PafAnimation* a);
// The frames a row's events ask its animation to last: one past the last
// frame whose event the row needs fired (0 for a row that needs none).
int anim_row_frames_needed(int row);
// A gait's pace: the speed at which the driver plays it at the table's rate
// (its stride is pace x 3.1 ground units a frame); 0 for other rows.
int anim_row_gait_pace(int row);

// The gather's reach, in ground units: a pick-up takes up only a ball lying
// lower than this, and within this of his hands across. Each pick-up's file
// holds its ball joint lower at its contact frame.
constexpr int32_t GATHER_REACH = 33;

// Event bytes that mark frames of the table itself.
bool is_contact_event(uint8_t e);
bool is_release_event(uint8_t e);
