#include "fixtures.h"
#include "platform/files.h"

#include "model/anim_table.h"
#include "model/skeleton.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

namespace {

const float kS = 0.70710678f; // sin and cos of 45 degrees
const double kFine = 655.36;

// A quarter turn to the man's right about the vertical, as the kit writes it.
const PafRotKey kYawRight = {0, kS, 0, -kS, 0};

class Skeleton : public DataDirTest {
protected:
    std::vector<PafAnimation*> owned;

    void SetUp() override
    {
        DataDirTest::SetUp();
        // A table a match loaded goes as a whole, so that the next match to
        // want one loads it again rather than run on these rows' leftovers.
        free_animations();
        std::memset(animation_table, 0, sizeof animation_table);
        put("3d display/pgfs/midplayer_shorthair.pgf", write_tca(skeleton_model(simple_pivots())));
        load_player_model();
    }
    void TearDown() override
    {
        for (PafAnimation* a : owned) free_paf(a);
        std::memset(animation_table, 0, sizeof animation_table);
        free_player_model();
        DataDirTest::TearDown();
    }
    // Puts an animation into a row of the table.
    PafAnimation* install(int row, const PafFileData& f, uint32_t mirror = 0)
    {
        PafAnimation* a = parse_or_fail(write_paf(f));
        owned.push_back(a);
        animation_table[row].data = a;
        animation_table[row].mirror = mirror;
        return a;
    }
    void expect_at(int row, uint32_t time, int joint, double x, double y, double z, int32_t heading = 0)
    {
        int32_t p[3];
        float ang[3];
        eval_animation(nullptr, p, ang, row, time, joint, heading);
        EXPECT_EQ(p[0], std::lrint(x * kFine)) << "joint " << joint;
        EXPECT_EQ(p[1], std::lrint(y * kFine)) << "joint " << joint;
        EXPECT_EQ(p[2], std::lrint(z * kFine)) << "joint " << joint;
    }
};

TEST_F(Skeleton, IdentityKeysStackThePivotsAndTheHandOffsets)
{
    install(0, still_animation(2, 0));
    // Right hand: root, torso, shoulder, elbow, wrist, then (2, -1, 6) and
    // ten units along its pivot.
    expect_at(0, 0, JOINT_RIGHT_HAND, 22, 84, 6);
    expect_at(0, 0, JOINT_LEFT_HAND, -22, 84, 6);
    expect_at(0, 0, JOINT_LEFT_FOOT, -10, 20, 0);
    expect_at(0, 0, JOINT_BALL, 0, 100, 10);
    expect_at(0, 0, JOINT_ROOT, 0, 100, 0);
}

TEST_F(Skeleton, QuarterTurnOfTheRootTurnsTheBodyAndTheYaw)
{
    PafFileData f = still_animation(2, 0);
    for (auto& k : f.tracks[0].rot) k = {k.time, kYawRight.w, kYawRight.x, kYawRight.y, kYawRight.z};
    install(0, f);
    install(1, f, 1);
    install(2, still_animation(2, 0));
    // Facing +x now: the ball joint ahead of him goes to +x, his right hand behind.
    expect_at(0, 0, JOINT_BALL, 10, 100, 0);
    expect_at(0, 0, JOINT_RIGHT_HAND, 6, 84, -22);
    EXPECT_EQ(anim_turn_at(0, 2), 4096);
    // The mirrored row turns the other way.
    expect_at(1, 0, JOINT_RIGHT_HAND, -6, 84, -22);
    EXPECT_EQ(anim_turn_at(1, 2), -4096);
    // The man's heading turns the result the same way as the root's yaw.
    expect_at(2, 0, JOINT_RIGHT_HAND, 6, 84, -22, 4096);
    expect_at(2, 0, JOINT_BALL, 10, 100, 0, 4096);
}

TEST_F(Skeleton, MirroredRowNegatesAcrossAndTheLastTwoAngles)
{
    PafFileData f = still_animation(2, 0);
    const float c = std::cos(0.2f), s = std::sin(0.2f);
    for (auto& k : f.tracks[13].rot) k = {k.time, c, s, 0, 0};   // elbow
    for (auto& k : f.tracks[12].rot) k = {k.time, c, 0, 0, s};   // shoulder
    install(0, f);
    install(1, f, 1);
    int32_t p0[3], p1[3];
    float a0[3], a1[3];
    eval_animation(nullptr, p0, a0, 0, 0, JOINT_RIGHT_HAND, 0);
    eval_animation(nullptr, p1, a1, 1, 0, JOINT_RIGHT_HAND, 0);
    EXPECT_EQ(p1[0], -p0[0]);
    EXPECT_EQ(p1[1], p0[1]);
    EXPECT_EQ(p1[2], p0[2]);
    EXPECT_EQ(a1[0], a0[0]);
    EXPECT_EQ(a1[1], -a0[1]);
    EXPECT_EQ(a1[2], -a0[2]);
    EXPECT_NE(a0[2], 0);
}

TEST_F(Skeleton, RootMotionLeavesTheRootInPlace)
{
    PafFileData f = still_animation(2, 1);
    f.tracks[0].pos[1] = {50000, 7, 3, 9};
    install(0, f);
    f.root_motion = 0;
    install(1, f);
    expect_at(0, 50000, JOINT_ROOT, 0, 103, 0);
    expect_at(0, 50000, JOINT_RIGHT_HAND, 22, 87, 6);
    expect_at(1, 50000, JOINT_ROOT, 7, 103, 9); // without root motion the keys are positions
}

TEST_F(Skeleton, KeySearchRestartsAndStopsAtTheLastKey)
{
    PafAnimation* a = install(0, still_animation(2, 0));
    const PafTrack& t = a->tracks[0];
    struct Case {
        uint32_t time, cache, want;
    };
    const Case cases[] = {
        {75000, 0, 1}, {60000, 1, 1}, {10000, 2, 0}, // earlier than the cache: from key 0
        {100000, 0, 2}, {999999, 1, 2},              // at or past the last key
        {20000, 9, 0},                               // a cache from a longer track
    };
    for (const Case& c : cases) {
        EXPECT_EQ(find_rot_key(t, c.time, c.cache), c.want) << c.time << " from " << c.cache;
        EXPECT_EQ(find_pos_key(t, c.time, c.cache), c.want) << c.time << " from " << c.cache;
    }
}

TEST_F(Skeleton, InterpolationTakesKeysAsTheyAreOnTheirTimes)
{
    PafFileData f = still_animation(2, 0);
    f.tracks[0].rot[1] = {50000, kYawRight.w, kYawRight.x, kYawRight.y, kYawRight.z};
    f.tracks[0].pos[1] = {50000, 0, 8, 0};
    PafAnimation* a = install(0, f);
    float q[4], pos[3];
    interpolate_joint(a, 0, 50000, find_rot_key(a->tracks[0], 50000, 0), 1.0f, q, pos);
    EXPECT_EQ(q[0], kYawRight.w);
    EXPECT_EQ(q[2], kYawRight.y);
    EXPECT_EQ(pos[1], 8);
    interpolate_joint(a, 0, 25000, 0, 2.0f, q, pos);
    EXPECT_NEAR(q[0], std::cos(3.14159265f / 8), 1e-6); // half of the quarter turn
    EXPECT_EQ(pos[1], 8);                                // half of 8, doubled: the root's height scales
    EXPECT_EQ(anim_turn_at(0, 1), 4096);
    EXPECT_EQ(anim_turn_at(0, 0), 0);
}

TEST_F(Skeleton, RootTravelAddsTheIntervalsItCrosses)
{
    PafFileData f = still_animation(3, 1);
    f.tracks[0].pos[1] = {50000, 10, 0, 20};
    f.tracks[0].pos[2] = {100000, 10, 0, 40};
    f.tracks[0].pos[3] = {150000, 0, 0, 60};
    PafAnimation* a = install(0, f);
    struct Case {
        uint32_t t0, t1;
        float x, z;
    };
    const Case cases[] = {
        {0, 150000, 20, 120}, {25000, 75000, 10, 30}, {62500, 87500, 5, 20}, {150000, 200000, 0, 0},
        {0, 999999, 20, 120},
    };
    for (const Case& c : cases) {
        float x, y, z;
        root_travel(a, c.t0, c.t1, &x, &y, &z, nullptr, 0);
        EXPECT_FLOAT_EQ(x, c.x) << c.t0 << ".." << c.t1;
        EXPECT_FLOAT_EQ(z, c.z) << c.t0 << ".." << c.t1;
        EXPECT_EQ(y, 0);
        root_travel(a, c.t0, c.t1, &x, &y, &z, nullptr, 1);
        EXPECT_FLOAT_EQ(x, -c.x) << "mirrored";
    }
    FigurePose fig{};
    set_anim_slot(&fig, 0, 0, SLOT_SET_PRIMARY_CLEAR_BLEND);
    EXPECT_EQ(fig.blend.animation, -1);
    advance_root_motion(&fig, 0, 150000);
    EXPECT_EQ(fig.x, std::lrint(20 * kFine));
    EXPECT_EQ(fig.y, std::lrint(120 * kFine));
}

// An animation whose root keys after the first move it in neither x nor z
// (the idles: height only) is marked still when read, and its root motion
// leaves the figure where it stands, noting the key the travel would have
// found, whatever the times, facing or mirror.
TEST_F(Skeleton, RootMotionOfAStillAnimationLeavesTheFigureWhereItStands)
{
    struct Shape {
        const char* what;
        float x, z;          // the third key's travel
        float first_x;       // the first key's offset, which is no travel
        bool on_frames;
        bool still;
    };
    const Shape shapes[] = {
        {"height only", 0, 0, 0, true, true},
        {"an offset in the first key", 0, 0, 25, true, true},
        {"a negative zero", -0.0f, -0.0f, 0, true, true},
        {"x moves", 0.5f, 0, 0, true, false},
        {"z moves", 0, -3, 0, true, false},
        {"keys that skip a frame", 0, 0, 0, false, false},
    };
    for (const Shape& sh : shapes) {
        PafFileData f = still_animation(4, 1);
        for (auto& k : f.tracks[0].pos) k.y = 40.0f + static_cast<float>(k.time) / 10000;
        f.tracks[0].pos[0].x = sh.first_x;
        f.tracks[0].pos[3].x = sh.x;
        f.tracks[0].pos[3].z = sh.z;
        if (!sh.on_frames) {
            for (int k = 2; k <= 4; ++k) {
                for (auto& tr : f.tracks) tr.rot[k].time += PAF_FRAME_US;
                f.tracks[0].pos[k].time += PAF_FRAME_US;
            }
        }
        PafAnimation* a = install(0, f, sh.first_x != 0 ? 1 : 0);
        EXPECT_EQ(a->root_still != 0, sh.still) << sh.what;
        EXPECT_EQ(paf_root_still(a), sh.still) << sh.what;
        if (!sh.still) continue;
        for (uint32_t frame = 0; frame <= 5; ++frame)
            for (uint32_t n : {0u, 1u, 25000u, 50000u, 120000u})
                for (int32_t heading : {0, -64 * 37, -100, 5000}) {
                    FigurePose fig{};
                    set_anim_slot(&fig, 0, 0, SLOT_SET_PRIMARY);
                    fig.x = 1234567, fig.y = -7654321, fig.heading = heading;
                    fig.primary.pos_key[0] = frame % 3;
                    const uint32_t t0 = frame * PAF_FRAME_US + (n == 1 ? 7 : 0);
                    advance_root_motion(&fig, t0, t0 + n);
                    EXPECT_EQ(fig.x, 1234567) << sh.what << " frame " << frame << " step " << n;
                    EXPECT_EQ(fig.y, -7654321) << sh.what << " frame " << frame << " step " << n;
                    uint32_t cache = frame % 3;
                    float x, y, z;
                    root_travel(a, t0, t0 + n, &x, &y, &z, &cache, 0);
                    EXPECT_EQ(fig.primary.pos_key[0], cache) << sh.what << " frame " << frame << " step " << n;
                    EXPECT_EQ(x, 0);
                    EXPECT_EQ(z, 0);
                }
    }
}

// The travel kept by animation and times is the one worked out afresh with
// a key cache, and an animation read in where a freed one lay gets its own.
TEST_F(Skeleton, KeptRootTravelIsTheFreshOneAlsoAfterAFree)
{
    PafFileData f = still_animation(3, 1);
    f.tracks[0].pos[1] = {50000, 10, 0, 20};
    f.tracks[0].pos[2] = {100000, 10, 0, 40};
    f.tracks[0].pos[3] = {150000, 0, 0, 60};
    const auto travel = [](const PafAnimation* a, uint32_t t0, uint32_t t1, uint32_t* cache) {
        float x, y, z;
        root_travel(a, t0, t1, &x, &y, &z, cache, 0);
        return std::pair{x, z};
    };
    PafAnimation* a = parse_or_fail(write_paf(f));
    for (const auto& [t0, t1] : {std::pair{0u, 150000u}, {25000u, 75000u}, {0u, 150000u}}) {
        uint32_t cache = 0;
        EXPECT_EQ(travel(a, t0, t1, nullptr), travel(a, t0, t1, &cache)) << t0 << ".." << t1;
    }
    EXPECT_EQ(travel(a, 0, 150000, nullptr), (std::pair{20.0f, 120.0f}));
    // A freed animation's memory may hold the next one read in: freeing any
    // forgets all the kept travel. Shown on one whose keys change in place.
    PafPosKey keys[2] = {{0, 0, 0, 0}, {50000, 10, 0, 20}};
    PafTrack track{0, 2, nullptr, keys};
    const PafAnimation in_place{0, 1, 0, 1, nullptr, &track, 0, 0, 0, 0, nullptr};
    EXPECT_EQ(travel(&in_place, 0, 50000, nullptr), (std::pair{10.0f, 20.0f}));
    keys[1].z = 70;
    free_paf(a);
    EXPECT_EQ(travel(&in_place, 0, 50000, nullptr), (std::pair{10.0f, 70.0f}));
}

// The root's travel as it was worked out before the walk by frames: the key
// search from the cache, then each interval's share by a division.
std::pair<float, float> searched_travel(const PafAnimation* a, uint32_t t0, uint32_t t1, uint32_t* key_cache,
                                        uint32_t mirror)
{
    const PafTrack& root = a->tracks[0];
    uint32_t k = key_cache ? *key_cache : 0;
    if (k >= root.pos_count || t0 < root.pos[k].time) k = 0;
    while (k + 1 < root.pos_count && t0 >= root.pos[k + 1].time) ++k;
    *key_cache = k;
    if (k + 1 >= root.pos_count) return {0.0f, 0.0f};
    const PafPosKey* keys = root.pos;
    auto share = [](uint32_t from, uint32_t to, uint32_t t0k, uint32_t t1k) {
        return t1k > t0k ? (static_cast<double>(to) - from) / (static_cast<double>(t1k) - t0k) : 0.0;
    };
    double f0 = share(keys[k].time, t0, keys[k].time, keys[k + 1].time);
    double x, z;
    if (t1 < keys[k + 1].time) {
        double f1 = share(keys[k].time, t1, keys[k].time, keys[k + 1].time);
        x = keys[k + 1].x * (f1 - f0);
        z = keys[k + 1].z * (f1 - f0);
    } else {
        x = keys[k + 1].x * (1 - f0);
        z = keys[k + 1].z * (1 - f0);
        for (uint32_t j = k + 2; j < root.pos_count && keys[j - 1].time < t1; ++j) {
            uint32_t end = t1 < keys[j].time ? t1 : keys[j].time;
            double f = share(keys[j - 1].time, end, keys[j - 1].time, keys[j].time);
            x += keys[j].x * f;
            z += keys[j].z * f;
        }
    }
    return {static_cast<float>(mirror ? -x : x), static_cast<float>(z)};
}

// Compares the travel, bit for bit, with the searched one over the steps
// (in microseconds) from each frame's start and beyond the last key, from
// several cached keys.
void expect_travel_as_searched(const PafAnimation* a, const std::vector<uint32_t>& steps)
{
    const uint32_t count = a->tracks[0].pos_count;
    for (uint32_t frame = 0; frame <= count; ++frame)
        for (uint32_t n : steps)
            for (uint32_t start : {0u, frame, count + 3}) { // the cache at the first key, its own, past the last
                const uint32_t mirror = start == frame ? 1 : 0;
                const uint32_t t0 = frame * PAF_FRAME_US;
                uint32_t cache = start, old_cache = start;
                float x, y, z;
                root_travel(a, t0, t0 + n, &x, &y, &z, &cache, mirror);
                const auto [ox, oz] = searched_travel(a, t0, t0 + n, &old_cache, mirror);
                ASSERT_EQ(std::bit_cast<uint32_t>(x), std::bit_cast<uint32_t>(ox))
                    << "frame " << frame << " step " << n << " mirror " << mirror;
                ASSERT_EQ(std::bit_cast<uint32_t>(z), std::bit_cast<uint32_t>(oz)) << "frame " << frame << " step " << n;
                ASSERT_EQ(cache, old_cache) << "frame " << frame << " from key " << start;
                ASSERT_EQ(y, 0);
            }
    // From the start to the end of each frame and beyond the last key,
    // without a cache, as the contact plans ask: the same bits.
    for (uint32_t frames = 0; frames <= count + 2; ++frames)
        for (const uint32_t mirror : {0u, 1u}) {
            uint32_t old_cache = 0;
            float x, y, z;
            root_travel(a, 0, frames * PAF_FRAME_US, &x, &y, &z, nullptr, mirror);
            const auto [ox, oz] = searched_travel(a, 0, frames * PAF_FRAME_US, &old_cache, mirror);
            ASSERT_EQ(std::bit_cast<uint32_t>(x), std::bit_cast<uint32_t>(ox)) << "to frame " << frames;
            ASSERT_EQ(std::bit_cast<uint32_t>(z), std::bit_cast<uint32_t>(oz)) << "to frame " << frames;
            ASSERT_EQ(y, 0);
        }
}

// A key on every frame lets the travel take its interval from the frame and
// leave out the start's share, which is 0: every step a playing animation
// takes, up to a whole frame, gives the very bits the search and the two
// divisions gave. Steps off a frame's start, or longer, take the search.
TEST_F(Skeleton, RootTravelByFramesIsTheSearchedOne)
{
    PafFileData f = still_animation(4, 1);
    const float xs[] = {0.1f, -3.7f, 1e-30f, 98.76543f}, zs[] = {7.3f, -0.0f, 33.333f, -99.99999f};
    for (int k = 1; k <= 4; ++k) f.tracks[0].pos[k] = {k * 50000u, xs[k - 1], 0.5f, zs[k - 1]};
    PafAnimation* a = install(0, f);
    EXPECT_TRUE(a->root_keys_on_frames);
    std::vector<uint32_t> every_step;
    for (uint32_t n = 0; n <= 50000; ++n) every_step.push_back(n);
    expect_travel_as_searched(a, every_step);
    expect_travel_as_searched(a, {50001, 75000, 149999, 200000, 0xFFFFFFFFu});
    // Off the frames: the search, with and without the cache.
    for (uint32_t t0 : {1u, 25000u, 62500u, 199999u}) {
        uint32_t cache = 0, old_cache = 0;
        float x, y, z;
        root_travel(a, t0, t0 + 30000, &x, &y, &z, &cache, 0);
        EXPECT_EQ(std::pair(x, z), searched_travel(a, t0, t0 + 30000, &old_cache, 0)) << t0;
        EXPECT_EQ(cache, old_cache);
    }

    // Keys that skip frames keep the search (keys off the frames, a first
    // key after the start, a single key or two at one time are refused by
    // the reader).
    struct Shape {
        std::vector<uint32_t> times;
        bool on_frames;
    };
    const Shape shapes[] = {
        {{0, 50000, 100000}, true},
        {{0, 100000, 150000}, false},
        {{0, 50000, 150000}, false},
        {{0, 150000}, false},
    };
    for (const Shape& sh : shapes) {
        PafFileData g = still_animation(static_cast<int>(sh.times.size()) - 1, 1);
        for (size_t k = 0; k < sh.times.size(); ++k) {
            for (auto& tr : g.tracks) tr.rot[k].time = sh.times[k];
            g.tracks[0].pos[k] = {sh.times[k], float(k), 0, 2.0f * k};
        }
        PafAnimation* b = parse_or_fail(write_paf(g));
        owned.push_back(b);
        EXPECT_EQ(b->root_keys_on_frames != 0, sh.on_frames) << sh.times.size() << " keys, second at "
                                                             << (sh.times.size() > 1 ? sh.times[1] : 0);
        if (sh.times.size() > 1) expect_travel_as_searched(b, {0, 1, 30000, 49999, 50000, 50001, 120000});
    }
}

// A step from a frame's start moves the figure by advance_root_motion's very
// bits and notes its key, for every facing, mirrored or not, on every frame
// and past the last key, still or moving; any other animation is left to
// advance_root_motion, the figure untouched.
TEST_F(Skeleton, RootMotionFromAFrameIsAdvanceRootMotions)
{
    PafFileData f = still_animation(4, 1);
    const float xs[] = {0.1f, -3.7f, 1e-30f, 98.76543f}, zs[] = {7.3f, -0.0f, 33.333f, -99.5f};
    for (int k = 1; k <= 4; ++k) f.tracks[0].pos[k] = {k * 50000u, xs[k - 1], 0.5f, zs[k - 1]};
    PafFileData idle = still_animation(3, 1);
    for (auto& k : idle.tracks[0].pos) k.y = 40.0f + static_cast<float>(k.time) / 10000;
    const int rows[] = {0, 1};
    ASSERT_FALSE(install(0, f)->root_still);
    ASSERT_TRUE(install(1, idle)->root_still);
    std::vector<uint32_t> steps = {0, 1, 2, 3, 763, 24999, 25000, 49999, 50000};
    for (uint32_t n = 11; n < 50000; n += 1237) steps.push_back(n);
    for (const int row : rows)
        for (uint32_t mirror : {0u, 1u}) {
            animation_table[row].mirror = mirror;
            const PafAnimation* a = animation_table[row].data;
            for (uint32_t frame = 0; frame <= 6; ++frame)
                for (const uint32_t n : steps)
                    for (int facing = 0; facing < 256; facing += 7) {
                        FigurePose old_way{}, new_way{};
                        set_anim_slot(&old_way, row, 0, SLOT_SET_PRIMARY);
                        old_way.x = 1234567, old_way.y = -7654321, old_way.heading = -64 * facing;
                        old_way.primary.pos_key[0] = 9;
                        new_way = old_way;
                        advance_root_motion(&old_way, frame * PAF_FRAME_US, frame * PAF_FRAME_US + n);
                        ASSERT_TRUE(advance_root_motion_from_frame(&new_way, a, mirror, frame, n,
                                                                   static_cast<uint8_t>(facing)));
                        ASSERT_EQ(new_way.x, old_way.x) << row << " frame " << frame << " step " << n;
                        ASSERT_EQ(new_way.y, old_way.y) << row << " frame " << frame << " step " << n;
                        ASSERT_EQ(new_way.primary.pos_key[0], old_way.primary.pos_key[0]) << frame;
                    }
        }
    PafFileData off = still_animation(2, 1);
    for (auto& tr : off.tracks) tr.rot[2].time = 150000;
    off.tracks[0].pos[1] = {50000, 1, 0, 2};
    off.tracks[0].pos[2] = {150000, 3, 0, 4};
    FigurePose fig{};
    fig.x = 77, fig.primary.pos_key[0] = 5;
    EXPECT_FALSE(advance_root_motion_from_frame(&fig, install(2, off), 0, 0, 30000, 0)) << "keys that skip a frame";
    EXPECT_FALSE(advance_root_motion_from_frame(&fig, animation_table[0].data, 0, 0, 50001, 0)) << "over a frame";
    EXPECT_EQ(fig.x, 77);
    EXPECT_EQ(fig.primary.pos_key[0], 5u);
}

// Every key of every animation the kit makes lies on a frame, and the travel
// by frames gives the searched one's bits over a wide spread of steps. The
// files are read as the table reads them.
TEST(RootTravelOfTheKit, EveryAnimationByFramesIsTheSearchedOne)
{
    std::vector<uint32_t> steps = {0, 1, 2, 3, 7, 763, 1526, 2289, 12207, 24999, 25000, 33333, 49999, 50000};
    for (uint32_t n = 97; n < 50000; n += 977) steps.push_back(n);
    int animations = 0;
    for (int row = 0; row < ANIM_PLAYED_ROWS; ++row) {
        const char* file = animation_file(row);
        if (!file) continue;
        std::ifstream in(kit_data_dir() + "/3d display/pafs/" + file, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_FALSE(bytes.empty()) << file;
        PafAnimation* a = parse_or_fail(bytes);
        ++animations;
        EXPECT_TRUE(a->root_keys_on_frames) << file;
        expect_travel_as_searched(a, steps);
        free_paf(a);
    }
    EXPECT_GT(animations, 200);
}

TEST_F(Skeleton, SecondAnimationMovesOnlyTheTorsoAndWhatHangsFromIt)
{
    PafFileData first = still_animation(1, 0), second = still_animation(1, 0);
    for (auto& k : second.tracks[0].pos) k.y = 50;
    PafAnimation* a = install(0, first);
    PafAnimation* b = install(1, second);
    float ang[3], hand[3], foot[3];
    ASSERT_TRUE(pose_skeleton(&player_model.default_skeleton, a, b, 0, 0, JOINT_RIGHT_HAND, ang, hand));
    ASSERT_TRUE(pose_skeleton(&player_model.default_skeleton, a, b, 0, 0, JOINT_LEFT_FOOT, ang, foot));
    EXPECT_FLOAT_EQ(hand[1], 134);
    EXPECT_FLOAT_EQ(foot[1], 20);
}

TEST_F(Skeleton, SecondHierarchyHasNoBallJoint)
{
    PafAnimation* a = install(0, still_animation(1, 0));
    SkeletonContext ctx = player_model.default_skeleton;
    ctx.hierarchy = 1;
    float ang[3], pos[3] = {1, 1, 1};
    EXPECT_FALSE(pose_skeleton(&ctx, a, nullptr, 0, 0, JOINT_BALL, ang, pos));
    EXPECT_EQ(pos[0] + pos[1] + pos[2], 0);
    EXPECT_TRUE(pose_skeleton(&ctx, a, nullptr, 0, 0, JOINT_RIGHT_HAND, ang, pos));
    // eval_animation poses with the whole skeleton and gives the context back as it was.
    install(1, still_animation(1, 0));
    int32_t p[3];
    eval_animation(&ctx, p, ang, 1, 0, JOINT_BALL, 0);
    EXPECT_EQ(p[2], std::lrint(10 * kFine));
    EXPECT_EQ(ctx.hierarchy, 1);
}

class PlayerModel : public DataDirTest {};

// The game cannot go on without the player model: a missing, empty or
// damaged one ends it, naming the file, where it was looked for and why.
TEST_F(PlayerModel, MissingModelOrMeshIsAFatalErrorNamingTheFileAndWhy)
{
    struct Case {
        const char* what;
        bool write;
        const char* rhand_node; // the node name of the right hand's mesh
        char magic;             // the file's first byte
        const char* heading;    // the error box's first line
        const char* says;       // after the file's name and path
        size_t keep = 0;        // the file cut to its first keep bytes (0: whole)
    };
    const Case cases[] = {
        {"no model file", false, "RHAND", 'T', "file not found", "No such file or directory"},
        {"an empty file", true, "RHAND", 'T', "Can't load file", "the file is empty", 1},
        {"not a model", true, "RHAND", 'X', "Can't load file", "not a TCA file"},
        {"no mesh for RHAND", true, "RHUMP", 'T', "Can't load file", "no mesh carries RHAND"},
        {"cut to half its length", true, "RHAND", 'T', "Can't load file", "meshes run past the end", 2},
    };
    const std::string named = "load_player_model: 3d display\\pgfs\\midplayer_shorthair.pgf (" +
                              quoted_path(dir + "/3d display/pgfs/midplayer_shorthair.pgf") + ")\n";
    for (const Case& c : cases) {
        TcaFileData f = skeleton_model(simple_pivots());
        f.meshes[14].node_name = c.rhand_node;
        std::vector<uint8_t> bytes = write_tca(f);
        bytes[0] = static_cast<uint8_t>(c.magic);
        if (c.keep == 1) bytes.clear();
        if (c.keep == 2) bytes.resize(bytes.size() / 2);
        std::filesystem::remove(dir + "/3d display/pgfs/midplayer_shorthair.pgf");
        if (c.write) put("3d display/pgfs/midplayer_shorthair.pgf", bytes);
        testing::internal::CaptureStderr();
        EXPECT_THROW(load_player_model(), GameExit) << c.what;
        std::string box = testing::internal::GetCapturedStderr();
        EXPECT_NE(box.find(c.heading), std::string::npos) << c.what << ": " << box;
        EXPECT_NE(box.find(named + c.says), std::string::npos) << c.what << ": " << box;
    }
    std::memset(&player_model, 0, sizeof player_model);
}

TEST_F(PlayerModel, SoftwarePathLoadsItsOwnModel)
{
    put("sw display/swtest.pgf", write_tca(skeleton_model(simple_pivots())));
    use_3d_hardware = 0;
    EXPECT_NO_THROW(load_player_model()); // no "3d display" model in this data set
    use_3d_hardware = 1;
    ASSERT_NE(player_model.model, nullptr);
    EXPECT_EQ(player_model.default_skeleton.mesh_of_joint[JOINT_RIGHT_HAND], 14);
    free_player_model();
}

TEST_F(PlayerModel, HandsWithoutPivotLengthStayNumbers)
{
    float pivots[16][3];
    std::memcpy(pivots, simple_pivots(), sizeof pivots);
    for (int j : {11, 14}) pivots[j][0] = pivots[j][1] = pivots[j][2] = 0;
    put("3d display/pgfs/midplayer_shorthair.pgf", write_tca(skeleton_model(pivots)));
    load_player_model();
    EXPECT_EQ(player_model.hand_offset_14[0], 2);
    EXPECT_EQ(player_model.hand_offset_14[1], -1);
    EXPECT_EQ(player_model.hand_offset_11[0], -2);
    EXPECT_EQ(player_model.hand_offset_11[2], 6);
    free_player_model();
}

} // namespace
