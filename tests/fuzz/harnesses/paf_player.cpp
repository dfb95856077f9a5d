// A whole animation played: every joint of every frame from the start to its
// length, and the root's travel, as the figures play it.
#include "fuzz/harness.h"

#include "model/paf.h"
#include "model/skeleton.h"

#include <algorithm>

FUZZ_HARNESS(paf_player)
{
    const char* error = nullptr;
    PafAnimation* a = parse_paf(data, static_cast<uint32_t>(size), &error);
    if (!a) return;
    const uint32_t length = paf_length(a);
    // A few hundred frames are enough to reach every key of a file this size.
    const uint32_t end = std::min<uint32_t>(length, 400u * PAF_FRAME_US);
    uint32_t rot[SKELETON_JOINTS] = {}, pos[SKELETON_JOINTS] = {};
    for (uint32_t t = 0;; t += PAF_FRAME_US / 2) {
        for (int j = 0; j < SKELETON_JOINTS && j < a->track_count; ++j) {
            rot[j] = find_rot_key(a->tracks[j], t, rot[j]);
            pos[j] = find_pos_key(a->tracks[j], t, pos[j]);
            float q[4], p[3];
            interpolate_joint(a, j, t, rot[j], 1.0f, q, p);
        }
        float x, y, z;
        root_travel(a, 0, t, &x, &y, &z, nullptr, t & 1);
        if (t >= end) break;
    }
    FigurePose figure{};
    for (uint32_t frame = 0; frame * PAF_FRAME_US < end; ++frame)
        advance_root_motion_from_frame(&figure, a, frame & 1, frame, PAF_FRAME_US, static_cast<uint8_t>(frame));
    forget_root_travel();
    free_paf(a);
}
