// Skeletal animations: ".paf" files under "3d display\pafs\", one track per
// bone (track 0 the root), rotation keys and position keys on frame times.
#pragma once

#include <cstdint>
#include <string>

enum { PAF_FRAME_US = 50000, PAF_MIN_TRACKS = 16 };

// Every frame of an animation is a byte of its row's event script, and no
// script is longer than 255 frames: no key of a file the game plays lies
// past frame 255 (12.75 s; the kit's longest animation has 246 frames). A
// gait of minutes carries its man next to nowhere a frame, and the match
// waits on him for good.
constexpr uint32_t PAF_LAST_FRAME = 255;
constexpr uint32_t PAF_LAST_KEY_TIME = PAF_LAST_FRAME * PAF_FRAME_US;

// Position keys are in model units, centimetres (a ground unit is 1/256 m,
// a model unit 2.56 of them). A man, some 1.8 m tall, reaches no further
// than 2.5 m from his hips: no position key puts a joint further than that
// from where it hangs, nor his root from his place (the kit's furthest, the
// ball in his hands, lies 1.2 m from his hips).
constexpr float PAF_BODY_REACH = 250.0f;
// No man runs 1 m in a frame (20 m/s; the fastest run 12, the kit's sprint
// 7): the root's travel from one key to the next is at most this a frame.
constexpr float PAF_STRIDE = 100.0f;

struct PafRotKey {
    uint32_t time; // microseconds from the start
    float w, x, y, z;
};

struct PafPosKey {
    uint32_t time;
    float x, y, z; // model units
};

struct PafTrack {
    uint32_t rot_count;
    uint32_t pos_count;
    PafRotKey* rot;
    PafPosKey* pos; // where its keys would start when pos_count is 0
};

struct PafAnimation {
    uint16_t reserved;
    uint8_t root_motion;   // 1: track 0's x and z keys are the man's travel
    uint8_t separate_ball; // 1: the ball is drawn apart from the figure (any byte but 0 in the file)
    uint8_t track_count;
    void* keys;       // all rotation keys of all tracks, then all position keys
    PafTrack* tracks; // track_count records, in the same block as the header
    uint8_t root_keys_on_frames; // paf_root_keys_on_frames, noted when read
    // paf_length, noted when read (the last key lies at the end of the key
    // block, three loads away from the header); 0 in length_noted: worked
    // out from the keys.
    uint8_t length_noted;
    uint8_t root_still; // paf_root_still, noted when read
    uint32_t length;
    // For root keys on the frames: the travel from the start to the end of
    // each frame, x and z in turn by key, summed as the travel sums them;
    // made when read, null otherwise.
    double* travel_sums;
};

// Loads an animation file; on the software path (use_3d_hardware of start-up
// off) the name itself becomes the
// ".saf" twin under "safs\". A file the loader cannot use is a fatal error.
PafAnimation* load_paf(char* path);
// The file load_paf reads for a name: the name itself, or on the software
// path its ".saf" twin.
std::string paf_file_read_for(const char* path);
// An animation read from a file image. Null, with the reason in error (good
// until the next call), when the image is not one the game can play: a
// root-motion flag other than 0 or 1; a key whose time is off the frames, past
// PAF_LAST_KEY_TIME, or not after the key before it in its track (a
// track's first at 0); a rotation key that is not a unit quaternion; a
// position outside PAF_BODY_REACH, or root travel over PAF_STRIDE a frame;
// a value that is not a finite number; an animation shorter than a frame.
PafAnimation* parse_paf(const uint8_t* data, uint32_t size, const char** error);
// A blend animation: 16 tracks of two keys of each kind, identity rotations
// and zero offsets at time 0 and one frame later.
PafAnimation* new_blend_anim();
void free_paf(PafAnimation* a);
// True when track 0 has two position keys or more and key j lies at time
// j * PAF_FRAME_US (every animation the kit makes).
bool paf_root_keys_on_frames(const PafAnimation* a);
// True when track 0's keys lie on the frames and none after the first moves
// the root in x or z: the man's travel is nothing at any time (the idles).
bool paf_root_still(const PafAnimation* a);

// The time of the last position key of track 0, or of its last rotation key
// when it has no position keys; 0 for a track without keys.
uint32_t paf_length(const PafAnimation* a);
