#include "lib/sw_figure.h"

#include "model/rotation_keys.h"
#include "model/skeleton.h"

#include <cmath>

namespace {

// How each joint's software frame is turned from its hardware one, as a
// unit quaternion (w, x, y, z): a half turn about x where the limb hangs
// along -y, a quarter turn where the foot lies along +z; the hands turn
// with their forearms (the skeleton leads a hand on along the forearm's
// direction); the root, the torso (and the head it carries) and the ball are
// as they are.
constexpr float H = 0.70710678118654752f;
const float kTurn[SKELETON_JOINTS][4] = {
    {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 1, 0, 0}, {H, H, 0, 0}, // root, left hip, knee, ankle
    {0, 1, 0, 0}, {0, 1, 0, 0}, {H, H, 0, 0},               // right hip, knee, ankle
    {1, 0, 0, 0}, {1, 0, 0, 0},                             // torso, neck
    {0, 1, 0, 0}, {0, 1, 0, 0}, {0, 1, 0, 0},               // left shoulder, elbow, wrist
    {0, 1, 0, 0}, {0, 1, 0, 0}, {0, 1, 0, 0},               // right shoulder, elbow, wrist
    {1, 0, 0, 0},                                           // the ball
};

int parent_of(int joint)
{
    for (int p = 0; p < SKELETON_JOINTS; ++p)
        for (const int8_t* c = skeleton_hierarchy[0][p]; *c >= 0; ++c)
            if (*c == joint) return p;
    return -1;
}

// Joint j's software frame in its hardware frame, rows as the game's
// matrices are: a software row vector v is v times it in the hardware frame.
void sw_joint_frame(int joint, double m[9])
{
    interp_key_a(kTurn[joint], m);
    for (int i = 0; i < 9; ++i) m[i] = std::round(m[i] * 1e6) / 1e6; // exact zeros and ones
}

// v given in the hardware frame of joint j, into its software frame.
void into_frame(int joint, const float v[3], float out[3])
{
    double k[9];
    sw_joint_frame(joint, k);
    // The frame is a rotation: its transpose undoes it.
    float r[3];
    for (int i = 0; i < 3; ++i) r[i] = static_cast<float>(v[0] * k[i * 3] + v[1] * k[i * 3 + 1] + v[2] * k[i * 3 + 2]);
    for (int i = 0; i < 3; ++i) out[i] = r[i];
}

} // namespace

PafFileData software_paf(const PafFileData& paf)
{
    PafFileData out = paf;
    for (int j = 0; j < static_cast<int>(out.tracks.size()) && j < SKELETON_JOINTS; ++j) {
        const int p = parent_of(j);
        const float* kj = kTurn[j];
        const float* kp = kTurn[p >= 0 ? p : 0];
        const float kp_inverse[4] = {kp[0], -kp[1], -kp[2], -kp[3]};
        // The joint's turn relative to its parent, between the software frames.
        for (PafRotKey& k : out.tracks[static_cast<size_t>(j)].rot) {
            float q[4] = {k.w, k.x, k.y, k.z};
            interp_key_b(kp_inverse, q, q);
            interp_key_b(q, kj, q);
            k.w = q[0], k.x = q[1], k.y = q[2], k.z = q[3];
        }
        // Offsets lie in the parent's frame (the root's in the world's).
        if (p >= 0)
            for (PafPosKey& k : out.tracks[static_cast<size_t>(j)].pos) {
                float v[3] = {k.x, k.y, k.z};
                into_frame(p, v, v);
                k.x = v[0], k.y = v[1], k.z = v[2];
            }
    }
    return out;
}

TcaFileData software_figure(const TcaFileData& figure)
{
    TcaFileData out = figure;
    for (int j = 0; j < static_cast<int>(out.meshes.size()) && j < SKELETON_JOINTS; ++j) {
        TcaMeshData& m = out.meshes[static_cast<size_t>(j)];
        const int p = parent_of(j);
        if (p >= 0) into_frame(p, m.vectors[TCA_PIVOT], m.vectors[TCA_PIVOT]);
        for (TcaVec3& v : m.vertices) {
            float a[3] = {v.x, v.y, v.z};
            into_frame(j, a, a);
            v.x = a[0], v.y = a[1], v.z = a[2];
        }
    }
    return out;
}
