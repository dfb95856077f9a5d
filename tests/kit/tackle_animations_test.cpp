// The built data set's tackle lunge as a match plays it: its man's own step
// carries him to the man he goes for, so up to the contact he runs on his
// feet with the root kept in place over the ground; then he dives, and lies
// as the get-up that follows takes him up.
#include "model/fixtures.h"

#include "host/host_test_hooks.h"
#include "model/anim_table.h"
#include "model/skeleton.h"
#include "platform/app_state.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int LUNGE = 375, GETUP_FACEDOWN = 151, STAND = 0;
constexpr int LUNGE_CONTACT = 12; // the frame its bump event meets the man

struct Place {
    double x, height, ahead; // ground units from the root, the man facing `facing`
};

Place joint(int row, int frame, int j, int facing = 0)
{
    int32_t p[3];
    float a[3];
    eval_animation(nullptr, p, a, row, static_cast<uint32_t>(frame) * PAF_FRAME_US, j, -(facing * 64));
    return {p[0] / 256.0, p[1] / 256.0, p[2] / 256.0};
}

// The root's travel over the ground between two frames, ahead of him.
double travel_ahead(int row, int f0, int f1)
{
    float x, y, z;
    root_travel(animation_table[row].data, static_cast<uint32_t>(f0) * PAF_FRAME_US,
                static_cast<uint32_t>(f1) * PAF_FRAME_US, &x, &y, &z, nullptr, animation_table[row].mirror);
    return z * 2.56;
}

using TackleAnimations = KitAnimationsTest;

TEST_F(TackleAnimations, TheLungeRunsInOnHisFeetThenDivesAndLiesAsHeGetsUp)
{
    const int last = animation_script(LUNGE, nullptr);
    ASSERT_GT(last, LUNGE_CONTACT + 14);
    const double standing = joint(STAND, 0, JOINT_HEAD).height;

    // Running in: the root stays put, the head is up, the feet stride.
    EXPECT_NEAR(travel_ahead(LUNGE, 0, LUNGE_CONTACT), 0, 1) << "his step carries him to the contact";
    double foot_low = 1e9, foot_high = -1e9;
    for (int f = 0; f <= LUNGE_CONTACT; ++f) {
        EXPECT_GT(joint(LUNGE, f, JOINT_HEAD).height, 0.8 * standing) << "on his feet at frame " << f;
        const double foot = joint(LUNGE, f, JOINT_LEFT_FOOT).ahead - joint(LUNGE, f, JOINT_RIGHT_FOOT).ahead;
        foot_low = std::min(foot_low, foot), foot_high = std::max(foot_high, foot);
    }
    EXPECT_LT(foot_low, -20) << "the left foot goes behind the right";
    EXPECT_GT(foot_high, 20) << "and ahead of it";

    // The dive: 1 to 2.5 m on from the contact, and down on the ground.
    const double dive = travel_ahead(LUNGE, LUNGE_CONTACT, last);
    EXPECT_GE(dive, 256);
    EXPECT_LE(dive, 640);
    EXPECT_LT(joint(LUNGE, last, JOINT_HEAD).height, 0.3 * standing);

    // The lunge's end turns his facing a quarter left (64); he lies where
    // the get-up lifts him from.
    for (const int j : {JOINT_HEAD, JOINT_LEFT_FOOT, JOINT_RIGHT_HAND}) {
        const Place lying = joint(LUNGE, last, j, 0), rising = joint(GETUP_FACEDOWN, 0, j, -64);
        EXPECT_NEAR(lying.x, rising.x, 24) << "joint " << j;
        EXPECT_NEAR(lying.ahead, rising.ahead, 24) << "joint " << j;
        EXPECT_NEAR(lying.height, rising.height, 24) << "joint " << j;
    }
}

} // namespace
