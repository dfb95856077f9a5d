// Skeletal animations: ".paf" files under "3d display\pafs\", one track per
// bone (track 0 the root), rotation keys and position keys on frame times.
#pragma once

#include <cstdint>
#include <string>

enum { PAF_FRAME_US = 50000, PAF_MIN_TRACKS = 16 };

// A man's place in an animation counts its whole frames in 16 signed bits:
// no key of a file the game plays lies past frame 32767 (27 minutes).
constexpr uint32_t PAF_LAST_FRAME = 32767;
constexpr uint32_t PAF_LAST_KEY_TIME = PAF_LAST_FRAME * PAF_FRAME_US;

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
    uint8_t separate_ball; // the ball is drawn apart from the figure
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
// until the next call), when the image is not one the game can play: among
// them keys whose times do not rise within their track, a key past
// PAF_LAST_KEY_TIME, and a key value that is not a finite number.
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
