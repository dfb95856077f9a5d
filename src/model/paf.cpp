#include "model/paf.h"

#include "model/le_reader.h"
#include "model/skeleton.h"
#include "platform/fatal_error.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/app_state.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const uint32_t kFileTrackBytes = 16, kFileRotBytes = 20, kFilePosBytes = 16;

char g_fault[200]; // a refusal's words with its figures, until the next parse

// Key times never change after an animation is read or made.
void note_length(PafAnimation* a)
{
    a->length_noted = 0;
    a->length = paf_length(a);
    a->length_noted = 1;
}

// Nor do its keys: the travel to the end of each frame is summed once, key
// by key in order, each key's whole share (1) as the travel takes it.
void note_travel_sums(PafAnimation* a)
{
    a->travel_sums = nullptr;
    if (!a->root_keys_on_frames) return;
    const PafTrack& root = a->tracks[0];
    double* sums = static_cast<double*>(alloc_mem(static_cast<uint32_t>(2 * root.pos_count * sizeof(double)), "anim travel"));
    sums[0] = sums[1] = 0;
    double x = 0, z = 0;
    for (uint32_t k = 1; k < root.pos_count; ++k) {
        x = k == 1 ? root.pos[1].x * 1.0 : x + root.pos[k].x * 1.0;
        z = k == 1 ? root.pos[1].z * 1.0 : z + root.pos[k].z * 1.0;
        sums[2 * k] = x;
        sums[2 * k + 1] = z;
    }
    a->travel_sums = sums;
}

bool values_finite(const PafRotKey& k, float* bad)
{
    for (const float v : {k.w, k.x, k.y, k.z})
        if (!std::isfinite(v)) return *bad = v, false;
    return true;
}

bool values_finite(const PafPosKey& k, float* bad)
{
    for (const float v : {k.x, k.y, k.z})
        if (!std::isfinite(v)) return *bad = v, false;
    return true;
}

// One kind of key of one track, as the game plays it: times that rise (the
// skeleton finds its keys by them, and the root's last is the animation's
// end), none past the last frame a man's place in an animation can count
// (a later end runs the driver's sums past 32 bits: a man who never comes
// to the end, or a place that names no frame), and finite values.
template <class Key> bool keys_playable(const Key* keys, uint32_t count, int track, const char* kind)
{
    for (uint32_t k = 0; k < count; ++k) {
        const Key& key = keys[k];
        if (key.time > PAF_LAST_KEY_TIME) {
            std::snprintf(g_fault, sizeof g_fault,
                          "track %d's %s key %u is at %u microseconds, past the last frame an animation can have "
                          "(frame %u, %u microseconds)",
                          track, kind, k, key.time, PAF_LAST_FRAME, PAF_LAST_KEY_TIME);
            return false;
        }
        if (k > 0 && key.time <= keys[k - 1].time) {
            std::snprintf(g_fault, sizeof g_fault,
                          "track %d's %s key %u is at %u microseconds, not after key %u's %u: a track's key times rise",
                          track, kind, k, key.time, k - 1, keys[k - 1].time);
            return false;
        }
        float bad = 0;
        if (!values_finite(key, &bad)) {
            std::snprintf(g_fault, sizeof g_fault, "track %d's %s key %u holds %g, not a finite number", track, kind, k,
                          static_cast<double>(bad));
            return false;
        }
    }
    return true;
}

PafAnimation* new_header(uint32_t tracks, const char* tag)
{
    uint32_t size = static_cast<uint32_t>(sizeof(PafAnimation) + tracks * sizeof(PafTrack));
    PafAnimation* a = static_cast<PafAnimation*>(alloc_mem(size, tag));
    std::memset(static_cast<void*>(a), 0, size);
    a->tracks = reinterpret_cast<PafTrack*>(a + 1);
    return a;
}

void apply_software_path_rule(char* path)
{
    if (char* dir = std::strstr(path, "pafs\\")) dir[0] = 's';
    if (char* ext = std::strstr(path, ".paf")) ext[1] = 's';
}

} // namespace

PafAnimation* parse_paf(const uint8_t* data, uint32_t size, const char** error)
{
    LeReader r(data, size);
    uint8_t n = r.u8();
    uint16_t reserved = r.u16();
    uint8_t root_motion = r.u8();
    uint8_t separate_ball = r.u8();
    if (!r.ok) {
        *error = "file ends inside its header";
        return nullptr;
    }
    if (n < PAF_MIN_TRACKS) {
        *error = "fewer tracks than the skeleton has joints";
        return nullptr;
    }
    if (!r.have(static_cast<uint64_t>(kFileTrackBytes) * n)) {
        *error = "file ends inside its track list";
        return nullptr;
    }
    uint32_t rot_count[256], pos_count[256];
    uint64_t rot_total = 0, pos_total = 0;
    for (int t = 0; t < n; ++t) {
        rot_count[t] = r.u32();
        pos_count[t] = r.u32();
        r.u32(), r.u32();
        // Position keys are read by the rotation keys' index, so a track has
        // either none or at least as many.
        if (pos_count[t] != 0 && pos_count[t] < rot_count[t]) {
            *error = "fewer position keys than rotation keys";
            return nullptr;
        }
        rot_total += rot_count[t];
        pos_total += pos_count[t];
    }
    uint64_t key_bytes = rot_total * kFileRotBytes + pos_total * kFilePosBytes;
    if (key_bytes > r.remaining()) {
        *error = "keys run past the end of the file";
        return nullptr;
    }
    // The keys fill the file: bytes left over mean a count that reads too
    // few (a zeroed one, say), and taking the file would play keys in the
    // wrong tracks, or none.
    if (key_bytes < r.remaining()) {
        std::snprintf(g_fault, sizeof g_fault,
                      "the track list counts %llu bytes of keys, the file holds %u after it",
                      static_cast<unsigned long long>(key_bytes), r.remaining());
        *error = g_fault;
        return nullptr;
    }

    PafAnimation* a = new_header(n, "anim");
    a->track_count = n;
    a->reserved = reserved;
    a->root_motion = root_motion;
    a->separate_ball = separate_ball;
    // Every header keeps a key block, even an animation without keys.
    uint64_t block = rot_total * sizeof(PafRotKey) + pos_total * sizeof(PafPosKey);
    uint8_t* keys = static_cast<uint8_t*>(alloc_mem(block ? static_cast<uint32_t>(block) : 1, "anim keys"));
    a->keys = keys;
    PafRotKey* rot = reinterpret_cast<PafRotKey*>(keys);
    for (int t = 0; t < n; ++t) {
        PafTrack& track = a->tracks[t];
        track.rot_count = rot_count[t];
        track.rot = rot;
        for (uint32_t k = 0; k < rot_count[t]; ++k, ++rot) {
            rot->time = r.u32();
            rot->w = r.f32(), rot->x = r.f32(), rot->y = r.f32(), rot->z = r.f32();
        }
    }
    PafPosKey* pos = reinterpret_cast<PafPosKey*>(rot);
    for (int t = 0; t < n; ++t) {
        PafTrack& track = a->tracks[t];
        track.pos_count = pos_count[t];
        track.pos = pos;
        for (uint32_t k = 0; k < pos_count[t]; ++k, ++pos) {
            pos->time = r.u32();
            pos->x = r.f32(), pos->y = r.f32(), pos->z = r.f32();
        }
    }
    for (int t = 0; t < n; ++t) {
        const PafTrack& track = a->tracks[t];
        if (!keys_playable(track.rot, track.rot_count, t, "rotation") ||
            !keys_playable(track.pos, track.pos_count, t, "position")) {
            free_paf(a);
            *error = g_fault;
            return nullptr;
        }
    }
    a->root_keys_on_frames = paf_root_keys_on_frames(a);
    a->root_still = paf_root_still(a);
    note_length(a);
    note_travel_sums(a);
    return a;
}

std::string paf_file_read_for(const char* path)
{
    std::string file = path ? path : "";
    if (!use_3d_hardware) apply_software_path_rule(file.data());
    return file;
}

PafAnimation* load_paf(char* path)
{
    if (!use_3d_hardware) apply_software_path_rule(path);
    uint32_t size = 0;
    uint8_t* data = load_file(path, &size);
    const char* why = nullptr;
    PafAnimation* a = parse_paf(data, size, &why);
    free_mem(data);
    if (!a) {
        // The game's name and where it was read, as other files are named.
        const std::string text = std::string(path) + " (" + data_file_on_disk(path) + "): " + why;
        fatal_error_sub(FATAL_BAD_ANIM_FILE, 0, text.c_str(), 0);
    }
    return a;
}

PafAnimation* new_blend_anim()
{
    PafAnimation* a = new_header(16, "blend anim");
    a->track_count = 16;
    uint32_t key_bytes = 16 * (2 * sizeof(PafRotKey) + 2 * sizeof(PafPosKey));
    uint8_t* keys = static_cast<uint8_t*>(alloc_mem(key_bytes, "blend anim keys"));
    std::memset(keys, 0, key_bytes);
    a->keys = keys;
    PafRotKey* rot = reinterpret_cast<PafRotKey*>(keys);
    PafPosKey* pos = reinterpret_cast<PafPosKey*>(rot + 32);
    for (int t = 0; t < 16; ++t) {
        PafTrack& track = a->tracks[t];
        track.rot_count = 2;
        track.pos_count = 2;
        track.rot = rot + 2 * t;
        track.pos = pos + 2 * t;
        track.rot[0].w = track.rot[1].w = 1.0f;
        track.rot[1].time = track.pos[1].time = PAF_FRAME_US;
    }
    a->root_keys_on_frames = paf_root_keys_on_frames(a);
    a->root_still = paf_root_still(a);
    note_length(a);
    note_travel_sums(a);
    return a;
}

void free_paf(PafAnimation* a)
{
    if (!a) return;
    forget_root_travel(); // its travel must not be found under a later one's address
    if (a->keys) free_mem(a->keys);
    if (a->travel_sums) free_mem(a->travel_sums);
    free_mem(a);
}

bool paf_root_keys_on_frames(const PafAnimation* a)
{
    if (!a || a->track_count == 0 || a->tracks[0].pos_count < 2) return false;
    const PafTrack& root = a->tracks[0];
    for (uint32_t j = 0; j < root.pos_count; ++j)
        if (root.pos[j].time != static_cast<uint64_t>(j) * PAF_FRAME_US) return false;
    return true;
}

bool paf_root_still(const PafAnimation* a)
{
    if (!paf_root_keys_on_frames(a)) return false;
    const PafTrack& root = a->tracks[0];
    for (uint32_t j = 1; j < root.pos_count; ++j)
        if (root.pos[j].x != 0 || root.pos[j].z != 0) return false;
    return true;
}

uint32_t paf_length(const PafAnimation* a)
{
    if (!a) return 0;
    if (a->length_noted) return a->length;
    if (a->track_count == 0) return 0;
    const PafTrack& root = a->tracks[0];
    if (root.pos_count) return root.pos[root.pos_count - 1].time;
    if (root.rot_count) return root.rot[root.rot_count - 1].time;
    return 0;
}
