/*
 * Works out where a joint of a figure is at a moment of an animation, and how far the animation
 * carries the man over the ground. A pose starts at the root and walks the hierarchy down to the
 * joint, interpolating each track on the way and adding up turned offsets. Travel is summed from
 * track 0's position keys and then turned by the heading and rounded into the figure's place;
 * shortcuts for keys on the frames must give the same numbers as the general search. Both rest on
 * player_model, which load_player_model fills and free_player_model clears, and kept travel must
 * be forgotten when an animation is freed.
 */
#include "model/skeleton.h"

#include "model/attach_points.h"
#include "model/rotation_keys.h"
#include "platform/fatal_error.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/app_state.h"
#include "model/anim_table.h"
#include "model/rotation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// clang-format off
const int8_t skeleton_hierarchy[2][SKELETON_JOINTS][8] = {
    {   {1, 4, 7, 15, -1}, {2, -1}, {3, -1}, {-1}, {5, -1}, {6, -1}, {-1}, {8, 12, 9, -1},
        {-1}, {10, -1}, {11, -1}, {-1}, {13, -1}, {14, -1}, {-1}, {-1} },
    {   {1, 4, 7, -1},     {2, -1}, {3, -1}, {-1}, {5, -1}, {6, -1}, {-1}, {8, 12, 9, -1},
        {-1}, {10, -1}, {11, -1}, {-1}, {13, -1}, {14, -1}, {-1}, {-1} },
};
// clang-format on

PlayerModelGlobals player_model;

namespace {

const char kHardwareModel[] = "3d display\\pgfs\\midplayer_shorthair.pgf";
const char kSoftwareModel[] = "sw display\\swtest.pgf";
// 2.56 ground units to a model unit, times 256: 100 model units, one metre, come to 65536.
const double kModelToFine = 655.36;               // model units to 1/256 ground units
const double kRadiansTo16k = 0.5 * 5215.189175235227; // 8192 / pi
const double kTwoPi = 6.283185307179586;

// Pivot normalised and scaled by 10; a pivot of no length gives no lead, so
// the hand stays a number.
void hand_lead(const TcaMesh& m, float out[3])
{
    const float* p = m.vectors[TCA_PIVOT];
    double len = std::sqrt(static_cast<double>(p[0]) * p[0] + static_cast<double>(p[1]) * p[1] +
                           static_cast<double>(p[2]) * p[2]);
    for (int i = 0; i < 3; ++i) out[i] = len > 0 ? static_cast<float>(p[i] / len * 10.0) : 0.0f;
}

const float* mesh_pivot(const SkeletonContext* ctx, int joint)
{
    // Static, so the pointer handed back stays good. A joint without a mesh, or a context without
    // a model, is posed from its keys alone.
    static const float zero[3] = {0, 0, 0};
    int16_t m = ctx->mesh_of_joint[joint];
    if (!ctx->model || m < 0 || m >= ctx->model->mesh_count) return zero;
    return ctx->model->meshes[m].vectors[TCA_PIVOT];
}

// The offset v turned by rotation q: v times q's matrix, the way the figure
// is drawn.
void turn_by(const float q[4], const float v[3], float out[3])
{
    double m[9];
    interp_key_a(q, m);
    vec_mul_mat3(v, m, out);
}

// Depth-first path from the root's children to joint; its length, 0 if none.
int find_path(int hierarchy, int from, int joint, int8_t* path, int depth)
{
    // Each child list ends at -1. path[depth] is overwritten by the next sibling when a branch
    // fails, so only the returned length tells which entries count. Joint 11 gives 7, 9, 10, 11
    // and length 4; the root is never in the path, so asking for joint 0 gives 0.
    for (const int8_t* c = skeleton_hierarchy[hierarchy][from]; *c >= 0; ++c) {
        path[depth] = *c;
        if (*c == joint) return depth + 1;
        int n = find_path(hierarchy, *c, joint, path, depth + 1);
        if (n) return n;
    }
    return 0;
}

// The last key at or before t, or 0 when t comes before them all or there are none. k is only a
// place to start from: one past the end or later than t starts over at 0, so with rising times a
// stale k gives the same answer. With keys at 0, 50000 and 100000, t = 70000 gives 1 and t =
// 100000 gives 2.
template <class Key> uint32_t find_key(const Key* keys, uint32_t count, uint32_t t, uint32_t k)
{
    if (count == 0) return 0;
    if (k >= count || t < keys[k].time) k = 0;
    while (k + 1 < count && t >= keys[k + 1].time) ++k;
    return k;
}

// Root offset and rotation at a time.
void root_pose(const SkeletonContext* ctx, const PafAnimation* a, uint32_t t, float q[4], float pos[3])
{
    uint32_t k = find_rot_key(a->tracks[0], t, 0);
    float off[3];
    interpolate_joint(a, 0, t, k, ctx->height_factor, q, off);
    const float* pivot = mesh_pivot(ctx, 0);
    for (int i = 0; i < 3; ++i) pos[i] = pivot[i] + off[i];
}

} // namespace

uint32_t find_rot_key(const PafTrack& track, uint32_t t, uint32_t k) { return find_key(track.rot, track.rot_count, t, k); }
uint32_t find_pos_key(const PafTrack& track, uint32_t t, uint32_t k) { return find_key(track.pos, track.pos_count, t, k); }

void interpolate_joint(const PafAnimation* a, int joint, uint32_t t, uint32_t k, float height_factor, float q_out[4],
                       float pos_out[3])
{
    // k is a rotation key's index, from find_rot_key. The position keys are taken by the same
    // index and blended by the same share f, so the two kinds run in step; their own times are not
    // looked at here.
    const PafTrack& track = a->tracks[joint];
    float f = 0;
    if (track.rot_count == 0) {
        q_out[0] = 1, q_out[1] = q_out[2] = q_out[3] = 0;
    } else {
        if (k >= track.rot_count) k = track.rot_count - 1;
        const PafRotKey& k0 = track.rot[k];
        const PafRotKey* k1 = k + 1 < track.rot_count ? &track.rot[k + 1] : nullptr;
        const float q0[4] = {k0.w, k0.x, k0.y, k0.z};
        // Past this test t lies after k0 and k1 after k0, so the unsigned differences below cannot
        // wrap and the divisor is not zero.
        if (!k1 || t <= k0.time || k1->time <= k0.time) {
            std::memcpy(q_out, q0, sizeof q0);
        } else if (t >= k1->time) {
            q_out[0] = k1->w, q_out[1] = k1->x, q_out[2] = k1->y, q_out[3] = k1->z;
            f = 1;
        } else {
            // Keys at 100000 and 150000 with t = 125000 give f = 0.5, so a position going from 2
            // to 4 stands at 3.
            f = static_cast<float>(t - k0.time) / static_cast<float>(k1->time - k0.time);
            const float q1[4] = {k1->w, k1->x, k1->y, k1->z};
            quat_interpolate(q0, q1, q_out, f);
        }
    }
    pos_out[0] = pos_out[1] = pos_out[2] = 0;
    if (track.pos_count) {
        // A track with fewer position keys than rotation keys holds its last position.
        uint32_t k0 = k < track.pos_count ? k : track.pos_count - 1;
        uint32_t k1 = k0 + 1 < track.pos_count ? k0 + 1 : k0;
        const PafPosKey& p0 = track.pos[k0];
        const PafPosKey& p1 = track.pos[k1];
        pos_out[0] = p0.x + (p1.x - p0.x) * f;
        pos_out[1] = p0.y + (p1.y - p0.y) * f;
        pos_out[2] = p0.z + (p1.z - p0.z) * f;
    }
    // For the root only the height grows with the man; x and z stay as keyed, so a man's size does
    // not change the ground he covers.
    if (joint == 0) {
        pos_out[1] *= height_factor;
    } else {
        for (int i = 0; i < 3; ++i) pos_out[i] *= height_factor;
    }
}

bool pose_skeleton(const SkeletonContext* ctx, const PafAnimation* a, const PafAnimation* second, uint32_t time,
                   uint32_t second_time, int joint, float angles_out[3], float position_out[3])
{
    // On false the position is zero but angles_out is left untouched, so callers set the angles
    // beforehand.
    position_out[0] = position_out[1] = position_out[2] = 0;
    if (!a || joint < 0 || joint >= SKELETON_JOINTS || a->track_count < SKELETON_JOINTS) return false;
    if (second && second->track_count < SKELETON_JOINTS) second = nullptr;
    float q[4], pos[3];
    if (joint == 0) {
        root_pose(ctx, a, time, q, position_out);
        // The root gives its heading alone: the forward vector (0, 0, 1) is turned by its
        // rotation, and the angle is read from where its x and z end up. No rotation gives 0.
        float x = 0, y = 0, z = 1;
        double m[9];
        interp_key_a(q, m);
        mat3_transposed_product(m, &x, &y, &z);
        angles_out[0] = 0;
        angles_out[1] = std::atan2(-x, z);
        angles_out[2] = 0;
        return true;
    }
    int8_t path[SKELETON_JOINTS];
    // Joint 15 hangs from the root in hierarchy 0 only; in hierarchy 1 it has no path and the call
    // fails.
    int depth = find_path(ctx->hierarchy, 0, joint, path, 0);
    if (depth == 0) return false;
    // A second animation moves only the torso and what hangs from it.
    bool blend = second && path[0] == JOINT_TORSO;
    const PafAnimation* src = blend ? second : a;
    uint32_t t = blend ? second_time : time;
    // When blending, the root's pose comes from the second animation and its time too, so the
    // whole chain belongs to one animation.
    root_pose(ctx, src, t, q, pos);
    for (int i = 0; i < depth; ++i) {
        int j = path[i];
        float jq[4], off[3], turned[3];
        uint32_t k = find_rot_key(src->tracks[j], t, 0);
        interpolate_joint(src, j, t, k, ctx->height_factor, jq, off);
        const float* pivot = mesh_pivot(ctx, j);
        for (int c = 0; c < 3; ++c) off[c] += pivot[c];
        // The offset is turned by the rotation gathered from the parents, before this joint's own
        // is multiplied in: a joint's rotation moves what hangs from it, not the joint itself.
        turn_by(q, off, turned);
        for (int c = 0; c < 3; ++c) pos[c] += turned[c];
        interp_key_b(q, jq, q);
    }
    const float* hand = joint == JOINT_RIGHT_HAND  ? player_model.hand_offset_14
                        : joint == JOINT_LEFT_HAND ? player_model.hand_offset_11
                                                   : nullptr;
    // By now q includes the hand's own rotation, so the offset turns with the hand.
    if (hand) {
        float turned[3];
        turn_by(q, hand, turned);
        for (int c = 0; c < 3; ++c) pos[c] += turned[c];
    }
    std::memcpy(position_out, pos, sizeof pos);
    double m[9];
    interp_key_a(q, m);
    float ex, ey, ez;
    mat3_to_euler(m, &ex, &ey, &ez);
    angles_out[0] = ex, angles_out[1] = -ey, angles_out[2] = ez;
    return true;
}

void eval_animation(SkeletonContext* ctx, int32_t position_out[3], float angles_out[3], int animation, uint32_t time,
                    int joint, int32_t heading)
{
    position_out[0] = position_out[1] = position_out[2] = 0;
    angles_out[0] = angles_out[1] = angles_out[2] = 0;
    // On the software path the caller's context is set aside for the default one.
    if (!ctx || !use_3d_hardware) ctx = &player_model.default_skeleton;
    if (animation < 0 || animation >= ANIM_ROW_COUNT) return;
    const AnimationRow& row = animation_table[animation];
    const PafAnimation* data = animation_data(animation);
    if (!data) return;
    int32_t saved = ctx->hierarchy;
    // Hierarchy 0 reaches all the joints, joint 15 included. The context is changed for the length
    // of the call, so no return may come before the caller's value is put back.
    ctx->hierarchy = 0;
    float pos[3], ang[3] = {0, 0, 0};
    pose_skeleton(ctx, data, nullptr, time, 0, joint, ang, pos);
    if (data->root_motion == 1) {
        float root[3];
        // The root's x and z are the man's travel, which advance_root_motion adds to his place;
        // left in, they would be counted twice. The height stays.
        pose_skeleton(ctx, data, nullptr, time, 0, 0, ang, root);
        pos[0] -= root[0];
        pos[2] -= root[2];
    }
    ctx->hierarchy = saved;
    float a0 = static_cast<float>(ang[0] * kRadiansTo16k);
    float a1 = static_cast<float>(-ang[1] * kRadiansTo16k);
    float a2 = static_cast<float>(ang[2] * kRadiansTo16k);
    // The mirror image swaps left and right, so x and the turns about y and z change sign. It must
    // come before the heading turn, while x is still the figure's own sideways axis.
    if (row.mirror) pos[0] = -pos[0], a1 = -a1, a2 = -a2;
    // With heading 4096 the angle is a quarter turn back: a position of x = 1, z = 0 becomes x =
    // 0, z = -1, and the z given out is -655.
    double a = -(heading * kTwoPi / 16384.0);
    double x = pos[0] * std::cos(a) - pos[2] * std::sin(a);
    double z = pos[0] * std::sin(a) + pos[2] * std::cos(a);
    position_out[0] = static_cast<int32_t>(std::lrint(x * kModelToFine));
    position_out[1] = static_cast<int32_t>(std::lrint(pos[1] * kModelToFine));
    position_out[2] = static_cast<int32_t>(std::lrint(z * kModelToFine));
    angles_out[0] = a0, angles_out[1] = a1, angles_out[2] = a2;
}

int32_t paf_turn_at(const PafAnimation* a, int frame)
{
    float pos[3], ang[3] = {0, 0, 0};
    if (!pose_skeleton(&player_model.default_skeleton, a, nullptr, static_cast<uint32_t>(frame) * PAF_FRAME_US, 0,
                       JOINT_ROOT, ang, pos))
        return 0;
    // Unlike anim_turn_at, this takes the file's turn as it stands, without a table row's mirror
    // flag. Half a turn is 8192.
    return static_cast<int32_t>(std::lrint(static_cast<float>(-ang[1] * kRadiansTo16k)));
}

int32_t anim_turn_at(int animation, int frame)
{
    int32_t pos[3];
    float ang[3];
    eval_animation(nullptr, pos, ang, animation, static_cast<uint32_t>(frame) * PAF_FRAME_US, JOINT_ROOT, 0);
    return static_cast<int32_t>(std::lrint(ang[1]));
}

namespace {
void travel_between(const PafAnimation* a, uint32_t t0, uint32_t t1, float* x_out, float* y_out, float* z_out,
                    uint32_t* key_cache, uint32_t mirror)
{
    *x_out = *y_out = *z_out = 0;
    if (!a || a->track_count == 0) return;
    const PafTrack& root = a->tracks[0];
    // A key's x and z are the travel of the interval that ends at it, not a place, so key 0
    // carries nothing and a single key gives no travel.
    if (root.pos_count < 2) return;
    const PafPosKey* keys = root.pos;
    // The animations as they play step from a frame's start by at most a
    // frame. With a key on every frame that step's interval is the frame's
    // own: the search would find it from any start, its start share is 0
    // and its end share n / 50000 (1 on the next key, where the sum below
    // adds only that key's whole travel), the very operations below.
    if (a->root_keys_on_frames && t0 % PAF_FRAME_US == 0 && t1 >= t0 && t1 - t0 <= PAF_FRAME_US) {
        uint32_t k = t0 / PAF_FRAME_US;
        if (k >= root.pos_count) k = root.pos_count - 1;
        if (key_cache) *key_cache = k;
        if (k + 1 >= root.pos_count) return;
        const double f = static_cast<double>(t1 - t0) / static_cast<double>(PAF_FRAME_US);
        const double x = keys[k + 1].x * f;
        *x_out = static_cast<float>(mirror ? -x : x);
        *z_out = static_cast<float>(keys[k + 1].z * f);
        return;
    }
    uint32_t cache = key_cache ? *key_cache : 0;
    uint32_t k = find_pos_key(root, t0, cache);
    if (key_cache) *key_cache = k;
    if (k + 1 >= root.pos_count) return; // at or past the last key: no travel left
    // The share of an interval that lies before a time; an interval of no length gives 0. The
    // subtraction is done in double, so an earlier time gives a negative share and no unsigned
    // wrap.
    auto share = [](uint32_t from, uint32_t to, uint32_t t0k, uint32_t t1k) {
        return t1k > t0k ? (static_cast<double>(to) - from) / (static_cast<double>(t1k) - t0k) : 0.0;
    };
    double f0 = share(keys[k].time, t0, keys[k].time, keys[k + 1].time);
    double x, z;
    // Both times lie in one interval, so only the part between them counts.
    if (t1 < keys[k + 1].time) {
        double f1 = share(keys[k].time, t1, keys[k].time, keys[k + 1].time);
        x = keys[k + 1].x * (f1 - f0);
        z = keys[k + 1].z * (f1 - f0);
    } else {
        // The rest of the first interval, then whole intervals, then the part up to t1. Keys at 0,
        // 50000, 100000 and 150000 with x of 0, 4, 6 and 8, from 25000 to 125000: 4 * 0.5 + 6 + 8
        // * 0.5 = 12.
        x = keys[k + 1].x * (1 - f0);
        z = keys[k + 1].z * (1 - f0);
        for (uint32_t j = k + 2; j < root.pos_count && keys[j - 1].time < t1; ++j) {
            uint32_t end = t1 < keys[j].time ? t1 : keys[j].time;
            double f = share(keys[j - 1].time, end, keys[j - 1].time, keys[j].time);
            x += keys[j].x * f;
            z += keys[j].z * f;
        }
    }
    *x_out = static_cast<float>(mirror ? -x : x);
    *z_out = static_cast<float>(z);
}

// The contact plans ask for the travel from an animation's start to its
// contact frame for every man and candidate each tick: the answers are kept
// by animation and times until an animation is freed.
struct KeptTravel {
    const PafAnimation* a; // null: empty
    uint32_t t0, t1, mirror;
    float x, z;
};
// One answer a slot: another question with the same hash overwrites it. Nothing locks the table,
// so its users must stay on one thread.
KeptTravel kept_travel[256];
} // namespace

// Zero bytes make each entry's animation null, which is empty. Without this call a new animation
// at a freed one's address could be given the old one's travel.
void forget_root_travel() { std::memset(static_cast<void*>(kept_travel), 0, sizeof kept_travel); }

void root_travel(const PafAnimation* a, uint32_t t0, uint32_t t1, float* x_out, float* y_out, float* z_out,
                 uint32_t* key_cache, uint32_t mirror)
{
    // A caller with a key cache expects it to be moved on, which a kept answer would not do. A
    // null animation gets zero travel there.
    if (key_cache || !a) {
        travel_between(a, t0, t1, x_out, y_out, z_out, key_cache, mirror);
        return;
    }
    if (a->travel_sums && t0 == 0 && t1 > PAF_FRAME_US && t1 % PAF_FRAME_US == 0) {
        // From the start over whole frames, more than one: the search's way
        // sums every key's whole travel up to the end frame (or the last
        // key), the very sum noted when the animation was read.
        const uint32_t k = std::min(t1 / PAF_FRAME_US, a->tracks[0].pos_count - 1);
        const double x = a->travel_sums[2 * k];
        *x_out = static_cast<float>(mirror ? -x : x);
        *y_out = 0;
        *z_out = static_cast<float>(a->travel_sums[2 * k + 1]);
        return;
    }
    // The top 8 bits of the mix, hence 0 to 255, the size of the table.
    const uint32_t h = (static_cast<uint32_t>(reinterpret_cast<uintptr_t>(a) >> 4) * 0x9E3779B1u ^
                        t0 * 0x85EBCA77u ^ t1 * 0xC2B2AE3Du ^ mirror) >> 24;
    KeptTravel& e = kept_travel[h];
    if (e.a != a || e.t0 != t0 || e.t1 != t1 || e.mirror != mirror) {
        float y;
        e = {a, t0, t1, mirror, 0, 0};
        travel_between(a, t0, t1, &e.x, &y, &e.z, nullptr, mirror);
    }
    *x_out = e.x;
    *y_out = 0;
    *z_out = e.z;
}

void set_anim_slot(FigurePose* figure, int32_t animation, uint32_t time, int mode)
{
    // Any mode but SLOT_SET_BLEND writes the primary slot. The found keys of the old animation are
    // dropped with it.
    AnimSlot& slot = mode == SLOT_SET_BLEND ? figure->blend : figure->primary;
    slot.animation = animation;
    slot.time = time;
    slot.word = 0;
    std::memset(slot.rot_key, 0, sizeof slot.rot_key);
    std::memset(slot.pos_key, 0, sizeof slot.pos_key);
    if (mode == SLOT_SET_PRIMARY_CLEAR_BLEND) figure->blend.animation = -1;
}

void advance_root_motion(FigurePose* figure, uint32_t t0, uint32_t t1)
{
    int32_t n = figure->primary.animation;
    const PafAnimation* data = animation_data(n);
    if (!data) return;
    if (data->root_still) {
        // Every key's share of nothing is nothing: only the key the travel
        // would have found is noted.
        const PafTrack& root = data->tracks[0];
        // A still root has its keys on the frames, and at least two of them, so the time over the
        // frame length is the key's index.
        figure->primary.pos_key[0] = std::min(t0 / PAF_FRAME_US, root.pos_count - 1);
        return;
    }
    const AnimationRow& row = animation_table[n];
    float x, y, z;
    root_travel(data, t0, t1, &x, &y, &z, &figure->primary.pos_key[0], row.mirror);
    const int32_t h = figure->heading;
    // These limits keep -h / 64 within 0 to 255: -4096 is facing 64. The table's angles are worked
    // out as in the other branch, so both ways give the same turn.
    if (h <= 0 && h > -16384 && h % 64 == 0) {
        // A man's heading is one of 256 facings.
        turn_by_facing(&x, &z, static_cast<uint8_t>(-h / 64));
    } else {
        rotate_vector(&x, &y, &z, static_cast<float>(h * kTwoPi / 16384.0));
    }
    // Each step is rounded by itself and its remainder dropped, so the place depends on how the
    // time is cut into steps: 6 model units add 3932, not 3932.16. The model's z runs along the
    // figure's y on the ground.
    figure->x += static_cast<int32_t>(std::lrint(x * kModelToFine));
    figure->y += static_cast<int32_t>(std::lrint(z * kModelToFine));
}

bool advance_root_motion_from_frame(FigurePose* figure, const PafAnimation* a, uint32_t mirror, uint32_t frame,
                                    uint32_t n, uint8_t facing)
{
    // False means nothing was changed and the caller must take advance_root_motion instead. The
    // animation must not be null here.
    if (!a->root_keys_on_frames || n > PAF_FRAME_US) return false;
    // The travel's way for a step from a frame's start, then the turn and
    // the roundings of advance_root_motion, in the same order.
    const PafTrack& root = a->tracks[0];
    const uint32_t k = std::min(frame, root.pos_count - 1);
    figure->primary.pos_key[0] = k;
    if (a->root_still || k + 1 >= root.pos_count) return true; // no travel: nothing added
    const PafPosKey& key = root.pos[k + 1];
    // With frame 4 and n = 25000, half of key 5's travel: x = 8 and z = 0 at facing 0, unmirrored,
    // gives 4 model units and adds 2621 to the figure's x.
    const double f = static_cast<double>(n) / static_cast<double>(PAF_FRAME_US);
    const double tx = key.x * f;
    float x = static_cast<float>(mirror ? -tx : tx);
    float z = static_cast<float>(key.z * f);
    turn_by_facing(&x, &z, facing);
    figure->x += static_cast<int32_t>(std::lrint(x * kModelToFine));
    figure->y += static_cast<int32_t>(std::lrint(z * kModelToFine));
    return true;
}

void load_player_model()
{
    const char* path = use_3d_hardware ? kHardwareModel : kSoftwareModel;
    ModelContainer* model = static_cast<ModelContainer*>(alloc_mem(sizeof(ModelContainer), "player model"));
    if (!load_tca_file(model, path)) {
        // A failed load gives back only the container block; once loaded, the model goes through
        // free_tca_model. The refusals must not return, as the code after them would use the freed
        // model.
        free_mem(model);
        // A model that is there but unreadable is not a missing one; either
        // is named with where it was looked for and why.
        if (!file_exists(path)) refuse_unopened_data_file("load_player_model", path);
        refuse_data_file("load_player_model", path, tca_error());
    }
    SkeletonContext& ctx = player_model.default_skeleton;
    bind_attach_points(model, ctx.mesh_of_joint);
    // Each joint must have its mesh: the hands' meshes are indexed below without a further test.
    for (int j = 0; j < SKELETON_JOINTS; ++j)
        if (ctx.mesh_of_joint[j] < 0) {
            char what[80];
            std::snprintf(what, sizeof what, "no mesh carries %s", attach_point_names[j]);
            free_tca_model(model);
            refuse_data_file("load_player_model", path, what);
        }
    player_model.model = model;
    ctx.height_factor = 1.0f;
    ctx.hierarchy = 0;
    ctx.model = model;
    float lead[3];
    // Ten units along the hand's pivot plus a fixed shift whose x is mirrored for the left hand. A
    // pivot of (3, 0, 4) has length 5 and leads by (6, 0, 8), so the right offset is (8, -1, 14)
    // and the left (4, -1, 14).
    hand_lead(model->meshes[ctx.mesh_of_joint[JOINT_RIGHT_HAND]], lead);
    player_model.hand_offset_14[0] = lead[0] + 2.0f;
    player_model.hand_offset_14[1] = lead[1] - 1.0f;
    player_model.hand_offset_14[2] = lead[2] + 6.0f;
    hand_lead(model->meshes[ctx.mesh_of_joint[JOINT_LEFT_HAND]], lead);
    player_model.hand_offset_11[0] = lead[0] - 2.0f;
    player_model.hand_offset_11[1] = lead[1] - 1.0f;
    player_model.hand_offset_11[2] = lead[2] + 6.0f;
}

void free_player_model()
{
    if (player_model.model) free_tca_model(player_model.model);
    // The default skeleton points at the same model, so its pointer has to go as well. With both
    // null a second call frees nothing, and mesh_pivot answers zero.
    std::memset(&player_model, 0, sizeof player_model);
}
