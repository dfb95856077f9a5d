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
#include <initializer_list>

namespace {

const uint32_t kFileTrackBytes = 16, kFileRotBytes = 20, kFilePosBytes = 16;

char g_fault[240]; // a refusal's words with its figures, until the next parse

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

// A key's time as the game plays it: a track's keys start at 0 and rise
// (the skeleton finds its keys by them, and the root's last is the
// animation's end), each on a frame (the driver steps and fires events frame
// by frame, and a key between frames gives a frame no travel, or an
// animation a few microseconds long), none past the last frame an animation
// can have. True when the time is one.
bool time_playable(uint32_t t, uint32_t k, uint32_t before)
{
    return k == 0 ? t == 0 : t > before && t <= PAF_LAST_KEY_TIME && t % PAF_FRAME_US == 0;
}

// Why time_playable refused a key: the words of the refusal, in g_fault.
void explain_time(int track, const char* kind, uint32_t k, uint32_t t, uint32_t before)
{
    if (k == 0)
        std::snprintf(g_fault, sizeof g_fault, "track %d's %s key 0 is at %u microseconds: a track's keys start at 0",
                      track, kind, t);
    else if (t <= before)
        std::snprintf(g_fault, sizeof g_fault,
                      "track %d's %s key %u is at %u microseconds, not after key %u's %u: a track's key times rise",
                      track, kind, k, t, k - 1, before);
    else if (t > PAF_LAST_KEY_TIME)
        std::snprintf(g_fault, sizeof g_fault,
                      "track %d's %s key %u is at %u microseconds, past the last frame an animation can have "
                      "(frame %u, %u microseconds)",
                      track, kind, k, t, PAF_LAST_FRAME, PAF_LAST_KEY_TIME);
    else
        std::snprintf(g_fault, sizeof g_fault,
                      "track %d's %s key %u is at %u microseconds, between frames %u and %u: keys lie on the frames, "
                      "%u microseconds apart",
                      track, kind, k, t, t / PAF_FRAME_US, t / PAF_FRAME_US + 1, static_cast<unsigned>(PAF_FRAME_US));
}

// A rotation key turns a joint without stretching it: a unit quaternion, its
// length within a hundredth of 1 (the kit's are within 1e-7). A value that
// is no finite number fails too.
constexpr float kUnitSquaredSlack = 0.02f;

bool turns_only(float w, float x, float y, float z)
{
    const float n = w * w + x * x + y * y + z * z;
    return n >= 1 - kUnitSquaredSlack && n <= 1 + kUnitSquaredSlack;
}

bool explain_not_finite(int track, const char* kind, uint32_t k, std::initializer_list<float> values)
{
    for (const float v : values)
        if (!std::isfinite(v)) {
            std::snprintf(g_fault, sizeof g_fault, "track %d's %s key %u holds %g, not a finite number", track, kind, k,
                          static_cast<double>(v));
            return true;
        }
    return false;
}

void explain_rotation(int track, uint32_t k, const PafRotKey& key)
{
    if (explain_not_finite(track, "rotation", k, {key.w, key.x, key.y, key.z})) return;
    const double n = std::sqrt(static_cast<double>(key.w) * key.w + static_cast<double>(key.x) * key.x +
                               static_cast<double>(key.y) * key.y + static_cast<double>(key.z) * key.z);
    std::snprintf(g_fault, sizeof g_fault,
                  "track %d's rotation key %u is (%g, %g, %g, %g), of length %g: a rotation key is a unit quaternion",
                  track, k, static_cast<double>(key.w), static_cast<double>(key.x), static_cast<double>(key.y),
                  static_cast<double>(key.z), n);
}

// A track's rotation keys, decoded from the file and checked in one pass.
bool read_rotations(const uint8_t* p, PafRotKey* out, uint32_t count, int track)
{
    uint32_t before = 0;
    for (uint32_t k = 0; k < count; ++k, p += kFileRotBytes) {
        PafRotKey& key = out[k];
        key.time = le_u32(p);
        key.w = le_f32(p + 4), key.x = le_f32(p + 8), key.y = le_f32(p + 12), key.z = le_f32(p + 16);
        if (!time_playable(key.time, k, before)) return explain_time(track, "rotation", k, key.time, before), false;
        if (!turns_only(key.w, key.x, key.y, key.z)) return explain_rotation(track, k, key), false;
        before = key.time;
    }
    return true;
}

bool within(float v, float bound) { return std::fabs(v) <= bound; } // a NaN is within nothing

constexpr float kStrideAMicrosecond = PAF_STRIDE / static_cast<float>(PAF_FRAME_US);

// A track's position keys, decoded from the file and checked in one pass:
// every value within a man's body (PAF_BODY_REACH), but for the travel that
// the root's keys after the first carry in an animation with root motion,
// at most PAF_STRIDE a frame since the key before.
bool read_positions(const uint8_t* p, PafPosKey* out, uint32_t count, int track, bool travel)
{
    uint32_t before = 0;
    for (uint32_t k = 0; k < count; ++k, p += kFilePosBytes) {
        PafPosKey& key = out[k];
        key.time = le_u32(p);
        key.x = le_f32(p + 4), key.y = le_f32(p + 8), key.z = le_f32(p + 12);
        if (!time_playable(key.time, k, before)) return explain_time(track, "position", k, key.time, before), false;
        const bool moves = travel && k > 0;
        const float across = moves ? static_cast<float>(key.time - before) * kStrideAMicrosecond : PAF_BODY_REACH;
        if (!within(key.x, across) || !within(key.y, PAF_BODY_REACH) || !within(key.z, across)) {
            if (explain_not_finite(track, "position", k, {key.x, key.y, key.z})) return false;
            if (moves && within(key.y, PAF_BODY_REACH)) {
                const uint32_t frames = (key.time - before) / PAF_FRAME_US;
                std::snprintf(g_fault, sizeof g_fault,
                              "track %d's position key %u moves the man (%g, %g) model units in %u frame%s, further "
                              "than a man runs (%g a frame)",
                              track, k, static_cast<double>(key.x), static_cast<double>(key.z), frames,
                              frames == 1 ? "" : "s", static_cast<double>(PAF_STRIDE));
                return false;
            }
            const float v = moves || !within(key.y, PAF_BODY_REACH) ? key.y
                            : !within(key.x, PAF_BODY_REACH)        ? key.x
                                                                    : key.z;
            std::snprintf(g_fault, sizeof g_fault,
                          "track %d's position key %u holds %g model units, more than a man's body reaches (%g)",
                          track, k, static_cast<double>(v), static_cast<double>(PAF_BODY_REACH));
            return false;
        }
        before = key.time;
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

// The root-motion flag is 0 or 1: the driver moves a man by his
// animation's root only when it is 1, where the display takes any other
// value for root motion too. (The separate-ball flag is any value: every
// one but 0 means the ball is apart, and is read as 1.)
bool root_motion_playable(uint8_t value)
{
    if (value <= 1) return true;
    std::snprintf(g_fault, sizeof g_fault, "the header's root-motion flag (byte 3) is %u: the flag is 0 or 1", value);
    return false;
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
    if (!root_motion_playable(root_motion)) {
        *error = g_fault;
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
    a->separate_ball = separate_ball != 0;
    // Every header keeps a key block, even an animation without keys.
    uint64_t block = rot_total * sizeof(PafRotKey) + pos_total * sizeof(PafPosKey);
    uint8_t* keys = static_cast<uint8_t*>(alloc_mem(block ? static_cast<uint32_t>(block) : 1, "anim keys"));
    a->keys = keys;
    // Every key is checked as it is decoded: the sizes above hold them all.
    const uint8_t* p = data + r.pos;
    bool playable = true;
    PafRotKey* rot = reinterpret_cast<PafRotKey*>(keys);
    for (int t = 0; t < n && playable; ++t) {
        PafTrack& track = a->tracks[t];
        track.rot_count = rot_count[t];
        track.rot = rot;
        playable = read_rotations(p, rot, rot_count[t], t);
        p += static_cast<size_t>(kFileRotBytes) * rot_count[t];
        rot += rot_count[t];
    }
    PafPosKey* pos = reinterpret_cast<PafPosKey*>(rot);
    for (int t = 0; t < n && playable; ++t) {
        PafTrack& track = a->tracks[t];
        track.pos_count = pos_count[t];
        track.pos = pos;
        playable = read_positions(p, pos, pos_count[t], t, t == 0 && root_motion == 1);
        p += static_cast<size_t>(kFilePosBytes) * pos_count[t];
        pos += pos_count[t];
    }
    // An animation lasts a frame at least: one that ends where it starts
    // ends on every tick, and a gait so short carries its man nowhere.
    if (playable && paf_length(a) < PAF_FRAME_US) {
        const PafTrack& root = a->tracks[0];
        const bool by_positions = root.pos_count != 0;
        const uint32_t count = by_positions ? root.pos_count : root.rot_count;
        if (count == 0)
            std::snprintf(g_fault, sizeof g_fault,
                          "track 0 has no keys: an animation lasts a frame (%u microseconds) or more",
                          static_cast<unsigned>(PAF_FRAME_US));
        else
            std::snprintf(g_fault, sizeof g_fault,
                          "track 0's last %s key, key %u, is at %u microseconds: an animation lasts a frame (%u "
                          "microseconds) or more",
                          by_positions ? "position" : "rotation", count - 1, paf_length(a),
                          static_cast<unsigned>(PAF_FRAME_US));
        playable = false;
    }
    if (!playable) {
        free_paf(a);
        *error = g_fault;
        return nullptr;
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
        const std::string text = data_file_named(path) + ": " + why;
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
