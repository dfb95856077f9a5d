// The table over the kit's own data set (the build's data directory).
#include "fixtures.h"
#include "platform/files.h"
#include "host/host_test_hooks.h"

#include "model/anim_table.h"
#include "model/skeleton.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

using AnimTable = KitAnimationsTest;

// A row's answer for a file: taken when no words are expected, else refused
// with a reason that holds them.
void expect_refusal(const char* why, const char* expected)
{
    if (!expected)
        EXPECT_EQ(why, nullptr) << why;
    else if (!why)
        ADD_FAILURE() << "taken";
    else
        EXPECT_NE(std::string(why).find(expected), std::string::npos) << why;
}

TEST_F(AnimTable, ContactAndReleaseFramesComeFromTheLastMarks)
{
    struct Case {
        int row, contact, release;
    };
    const Case cases[] = {
        {21, 0, 21},  // kick: release at frame 20
        {40, 22, 0},  // chest catch
        {131, 0, 3},  // released in the tackle
        {134, 0, 5},  // 3 at frame 4
        {136, 0, 29}, // 21 is a release mark too
        {142, 8, 0},  // kick along the ground: 27
        {46, 10, 0},  // slap: 20
        {265, 0, 23}, // bumped: 32 marks his release; the thud 53 and 31 mark nothing
        {193, 0, 0},  // the bounce's 29, 36 and 30 mark nothing
        {264, 0, 0},  // nor does the bump's 28
        {167, 0, 44}, // ball-up throw after a 35
        {239, 14, 0}, // pick-up: 25
        {268, 0, 30}, // two release marks: 32, then 21 later
        {165, 0, 0},  // no marks
        {375, 0, 0},  // 28 marks nothing here
        {0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(animation_table[c.row].contact_frame, c.contact) << c.row;
        EXPECT_EQ(animation_table[c.row].release_frame, c.release) << c.row;
    }
    for (int k = 378; k < 426; ++k) EXPECT_EQ(animation_table[k].contact_frame + animation_table[k].release_frame, 0);
    // 41 (the ball spilled) is a release mark in no script of the table.
    EXPECT_TRUE(is_release_event(41));
}

TEST_F(AnimTable, SharedRowsAndTheirMirrorFlags)
{
    const AnimationRow* t = animation_table;
    const auto data = [](int row) { return animation_data(row); };
    EXPECT_EQ(data(341), data(338));
    EXPECT_EQ(t[338].mirror, 1u);
    EXPECT_EQ(t[341].mirror, 0u); // the flag is the row's, not the data's
    EXPECT_EQ(data(342), data(339));
    EXPECT_EQ(t[342].mirror, 1u);
    EXPECT_EQ(data(374), data(165));
    EXPECT_EQ(t[374].mirror, 1u);
    EXPECT_EQ(data(13), data(12));
    EXPECT_EQ(data(10), data(96));
    EXPECT_EQ(t[10].owns_data, 0u);
    // Rows that load the same file keep copies of their own.
    EXPECT_NE(data(0), data(194));
    EXPECT_EQ(t[0].owns_data + t[194].owns_data, 2u);
    EXPECT_NE(data(5), data(217));
    // Row 51 plays its file as stored but starts on the mirrored side.
    EXPECT_EQ(t[51].mirror, 0u);
    EXPECT_TRUE(t[51].on_start->flags & START_MIRROR_SIDE);
}

TEST_F(AnimTable, LabelsAreTheRowsOwn)
{
    const AnimationRow* t = animation_table;
    EXPECT_STREQ(t[0].label, "L_idlesway");
    EXPECT_STREQ(t[131].label, "L_idlesway"); // but loads L_tackle_idle.paf
    EXPECT_NE(animation_data(131), animation_data(0));
    EXPECT_EQ(paf_length(animation_data(131)), 38u * PAF_FRAME_US);
    EXPECT_STREQ(t[10].label, "temp");
    EXPECT_STREQ(t[192].label, "Init_TestAnim");
    EXPECT_STREQ(t[13].label, "L_handball4");
    EXPECT_STREQ(t[378].label, "blend anim for player 0");
    EXPECT_STREQ(t[425].label, "blend anim for player 47");
    EXPECT_STREQ(animation_name(0), "STAND");
    EXPECT_STREQ(animation_name(374), "DATA_TEST");
    EXPECT_EQ(animation_name(375), nullptr);
}

TEST_F(AnimTable, RowsWithoutAnimationAreEmpty)
{
    for (int row : {27, 28, 31, 39, 105, 130, 144, 315, 319, 358, 359, 376}) {
        const AnimationRow& r = animation_table[row];
        EXPECT_EQ(animation_data(row), nullptr) << row;
        EXPECT_EQ(r.on_start, nullptr) << row;
        EXPECT_EQ(r.events, nullptr) << row;
        EXPECT_EQ(r.label[0], 0) << row;
    }
}

TEST_F(AnimTable, OnStartEffectsAndScripts)
{
    struct Case {
        int row, follow, second, katch;
        uint8_t flags;
    };
    const Case cases[] = {
        {220, 273, -1, 221, 0},
        {345, 0, -1, -1, START_STOP | START_STOP_WANTED},
        {150, 0, -1, -1, START_STOP},
        {310, -1, 310, -1, 0},
        {180, -1, -1, -1, 0},
        {122, 0, -1, -1, START_MIRROR_SIDE},
    };
    for (const Case& c : cases) {
        const AnimStartEffect* e = animation_table[c.row].on_start;
        ASSERT_NE(e, nullptr) << c.row;
        EXPECT_EQ(e->follow_on, c.follow) << c.row;
        EXPECT_EQ(e->follow_on_secondary, c.second) << c.row;
        EXPECT_EQ(e->follow_on_catch, c.katch) << c.row;
        EXPECT_EQ(e->flags, c.flags) << c.row;
    }
    const uint8_t* s = animation_table[193].events; // 0*3 29 0*4 36 0*3 30 0*5 1
    const uint8_t want[] = {0, 0, 0, 29, 0, 0, 0, 0, 36, 0, 0, 0, 30, 0, 0, 0, 0, 0, 1, ANIM_SCRIPT_END};
    EXPECT_EQ(std::memcmp(s, want, sizeof want), 0);
    EXPECT_EQ(animation_script(165, nullptr), 246);
}

TEST_F(AnimTable, EveryRowHasAFrameForEachScriptByte)
{
    for (int row = 0; row < ANIM_PLAYED_ROWS; ++row) {
        if (!animation_file(row) && animation_source_row(row) < 0) continue;
        ASSERT_NE(animation_data(row), nullptr) << row;
        EXPECT_EQ(paf_length(animation_data(row)), static_cast<uint32_t>(animation_script(row, nullptr)) * PAF_FRAME_US) << row;
        int src = animation_source_row(row);
        if (src >= 0) {
            EXPECT_NE(animation_file(src), nullptr) << row << " shares a row that loads nothing";
        }
    }
}

TEST_F(AnimTable, FreeReleasesOwnedDataOnce)
{
    free_animations();
    for (const AnimationRow& r : animation_table) EXPECT_EQ(r.data, nullptr);
    free_animations(); // a second release finds nothing left
    load_animations();
    EXPECT_NE(animation_data(0), nullptr);
}

// The same keys, track by track.
void expect_same_animation(const PafAnimation* a, const PafAnimation* b, int row)
{
    ASSERT_NE(a, nullptr) << row;
    ASSERT_NE(b, nullptr) << row;
    ASSERT_EQ(a->track_count, b->track_count) << row;
    EXPECT_EQ(a->root_motion, b->root_motion) << row;
    EXPECT_EQ(a->separate_ball, b->separate_ball) << row;
    for (int t = 0; t < a->track_count; ++t) {
        const PafTrack &x = a->tracks[t], &y = b->tracks[t];
        ASSERT_EQ(x.rot_count, y.rot_count) << row << " track " << t;
        ASSERT_EQ(x.pos_count, y.pos_count) << row << " track " << t;
        EXPECT_EQ(std::memcmp(x.rot, y.rot, x.rot_count * sizeof(PafRotKey)), 0) << row << " track " << t;
        EXPECT_EQ(std::memcmp(x.pos, y.pos, x.pos_count * sizeof(PafPosKey)), 0) << row << " track " << t;
    }
}

// The table holds every row's file as loaded whole, the moment it is built.
TEST_F(AnimTable, EveryRowHoldsItsFileOnceBuilt)
{
    struct Case {
        int row;
        int file_row; // the row whose file it plays
    };
    const Case cases[] = {{3, 3}, {338, 338}, {341, 338}, {13, 12}, {10, 96}, {374, 165}};
    for (const Case& c : cases) {
        char path[160];
        std::snprintf(path, sizeof path, "3d display\\pafs\\%s", animation_file(c.file_row));
        PafAnimation* whole = load_paf(path);
        expect_same_animation(animation_table[c.row].data, whole, c.row);
        free_paf(whole);
        EXPECT_EQ(animation_table[c.row].data, animation_table[c.file_row].data) << c.row;
        EXPECT_EQ(animation_table[c.row].owns_data, c.row == c.file_row ? 1u : 0u) << c.row;
    }
    EXPECT_NE(animation_table[ANIM_PLAYED_ROWS].data, nullptr);
}

// Each row asks of its animation what its use needs: the kit's own files,
// damaged in memory each way that would hold a match for good, refused with
// the key or the event and the row named; near the bounds of the use, and
// damaged in ways that play whole, taken.
TEST_F(AnimTable, ARowTakesOnlyAnAnimationItsUseCanPlay)
{
    // The root's travel keys turned: x' = xx x + xz z, z' = zx x + zz z.
    auto turn_travel = [](float xx, float xz, float zx, float zz) {
        return [=](PafAnimation* a) {
            for (uint32_t k = 0; k < a->tracks[0].pos_count; ++k) {
                PafPosKey& key = a->tracks[0].pos[k];
                const float x = key.x, z = key.z;
                key.x = xx * x + xz * z, key.z = zx * x + zz * z;
            }
        };
    };
    auto stride_times = [&](float f) { return turn_travel(1, 0, 0, f); };
    auto drifting = [&](float share) { return turn_travel(1, share, 0, 1); };
    // One root key carrying him nowhere, or back the way he came.
    auto key_times = [](uint32_t k, float f) {
        return [=](PafAnimation* a) {
            PafPosKey& key = a->tracks[0].pos[k];
            key.x *= f, key.z *= f;
        };
    };
    // The root carried dx across and dz ahead over the animation, evenly.
    auto drift = [](float dx, float dz) {
        return [=](PafAnimation* a) {
            PafTrack& root = a->tracks[0];
            for (uint32_t k = 1; k < root.pos_count; ++k)
                root.pos[k].x = dx / float(root.pos_count - 1), root.pos[k].z = dz / float(root.pos_count - 1);
        };
    };
    // The ball joint's offset from its parent raised by h model units.
    auto lift_ball = [](float h) {
        return [=](PafAnimation* a) {
            PafTrack& ball = a->tracks[JOINT_BALL];
            for (uint32_t k = 0; k < ball.pos_count; ++k) ball.pos[k].y += h;
        };
    };
    // Every track cut to its keys up to the frame (the root's last key
    // there is the animation's length).
    auto cut_to = [](uint32_t frames) {
        return [=](PafAnimation* a) {
            for (int t = 0; t < a->track_count; ++t) {
                PafTrack& track = a->tracks[t];
                while (track.rot_count && track.rot[track.rot_count - 1].time > frames * PAF_FRAME_US) --track.rot_count;
                while (track.pos_count && track.pos[track.pos_count - 1].time > frames * PAF_FRAME_US) --track.pos_count;
            }
            a->length_noted = 0;
            a->length = paf_length(a);
            a->length_noted = 1;
        };
    };
    struct Case {
        const char* what;
        int row;
        std::function<void(PafAnimation*)> damage;
        const char* why; // what the refusal says; null: taken
    };
    const Case cases[] = {
        {"a jog without root motion", 2, [](PafAnimation* a) { a->root_motion = 0; },
         "the header's root-motion flag (byte 3) is 0, and row 2 (JOG) moves its man by his root: its flag is 1"},
        {"a jog that stands", 2, turn_travel(0, 0, 0, 0),
         "track 0's position keys 1 to 15 carry the man 0 model units forward in 15 frames, 0 a frame, and row 2 "
         "(JOG) plays its frames for a stride of 21.8 (from 10.9 to 43.59)"},
        {"a walk reversed", 1, turn_travel(-1, 0, 0, -1), "model units forward in 20 frames, -"},
        {"a run turned sideways", 3, turn_travel(0, 1, -1, 0), "and row 3 (RUN) plays its frames for a stride of"},
        {"a sprint whose root has no position keys", 4, [](PafAnimation* a) { a->tracks[0].pos_count = 0; },
         "track 0 has no position keys, and row 4 (SPRINT) moves its man by them: it carries him forward"},
        {"a sprint at under half its stride", 4, stride_times(0.45f),
         "a frame, and row 4 (SPRINT) plays its frames for a stride of 30.27 (from 15.14 to 60.55)"},
        {"a sprint at over half its stride", 4, stride_times(0.55f), nullptr},
        {"a jog with the ball at nearly twice its stride", 7, stride_times(1.95f), nullptr},
        {"a jog with the ball at over twice its stride", 7, stride_times(2.05f),
         "and row 7 (JOG_WITHBALL) plays its frames for a stride of 18.16 (from 9.082 to 36.33)"},
        {"a run with the ball further across than forward", 8, drifting(1.1f),
         "forward and 381 across, and row 8 (RUN_WITHBALL) goes forward, at most as far across"},
        {"a run with the ball nearly as far across as forward", 8, drifting(0.95f), nullptr},
        // A frame that stands, or steps back, on the way plays whole.
        {"a jog with a frame that stands", 2, key_times(8, 0), nullptr},
        {"a walk with a frame that steps back", 1, key_times(10, -1), nullptr},
        {"a walk backwards with a frame that stands", 257, key_times(9, 0), nullptr},
        {"a walk backwards reversed", 258, turn_travel(-1, 0, 0, -1),
         "model units backward in 19 frames, -"},
        {"a walk backwards without root motion", 257, [](PafAnimation* a) { a->root_motion = 0; },
         "the header's root-motion flag (byte 3) is 0, and row 257 (WALK_BACKWARDS_NB) moves its man by his root"},
        {"a goal umpire's walk back at a hundredth of its pace", 316, stride_times(0.01f),
         "a frame, and row 316 (GOALJUDGE_WALK_BACKWARDS) carries him 0.3906 a frame at least"},
        {"a running pick-up with a separate ball", 241, [](PafAnimation* a) { a->separate_ball = 1; },
         "the header's separate-ball flag (byte 4) is set, and row 241 (RUNNING_PICKUP) meets the ball at his hands"},
        {"a walking pick-up that gathers at his chest", 240, lift_ball(40),
         "its ball joint (15) is 130.7 ground units above the ground at frame 21, and row 240 (WALKING_PICKUP) "
         "gathers the ball there from the ground: below 33"},
        {"a walking pick-up that gathers a ground unit higher", 240, lift_ball(1), nullptr},
        {"a walking pick-up that gathers two ground units higher", 240, lift_ball(2),
         "and row 240 (WALKING_PICKUP) gathers the ball there"},
        // The running pick-up carries him to its contact frame at a third
        // of a jog's stride at least, a frame that stands on the way or not.
        {"a running pick-up that stands", 241, turn_travel(0, 0, 0, 0),
         "its root carries the man 0 model units over the ground up to frame 10 (0 across, 0 ahead), 0 a frame, and "
         "row 241 (RUNNING_PICKUP) is planned for a running man at the speed it carries him there: 7.266 a frame at "
         "least"},
        {"a running pick-up at under a third of its stride", 241, stride_times(0.3f),
         "(0 across, 65.39 ahead), 6.539 a frame, and row 241 (RUNNING_PICKUP) is planned for a running man"},
        {"a running pick-up at over a third of its stride", 241, stride_times(0.35f), nullptr},
        {"a running pick-up with a frame that stands", 241, key_times(5, 0), nullptr},
        // A running quarter turn carries him on as he turns, either way.
        {"a running quarter turn carried across instead of on", 125, turn_travel(0, 1, -1, 0),
         "model units forward in 21 frames, -9.817 a frame, and row 125 (RUNNING_TURN_RIGHT_45) carries him 0.3906 a "
         "frame at least"},
        {"a running quarter turn to the left that goes back", 124, turn_travel(-1, 0, 0, -1),
         "and row 124 (RUNNING_TURN_LEFT_45) carries him 0.3906 a frame at least"},
        {"a running quarter turn at half its travel", 124, stride_times(0.5f), nullptr},
        // A standing turn keeps him within a model unit of his spot.
        {"a standing quarter turn that drifts 1.4 back and across", 121, drift(-1, -1),
         "and row 121 (STANDING_TURN_LEFT_90) keeps him on his spot: 1 at most"},
        {"a standing half turn that drifts 0.85 back and across", 123, drift(-0.6f, -0.6f), nullptr},
        {"a standing half turn that steps 2 ahead", 123, drift(0, 2),
         "and row 123 (STANDING_TURN_180) keeps him on his spot"},
        {"a handshake that walks its captain off", 317, drift(0, 2), "and row 317 (HANDSHAKE) keeps him on his spot"},
        // The umpire's stand with the ball keeps him on his spot as it
        // plays on: a jog's stride carries him off, some way across too.
        {"the stand with the ball carried at a jog's stride", 5, drift(0, 2440),
         "track 0's position keys 1 to 112 carry the man 2440 model units in 112 frames (0 across, 2440 ahead), 21.79 a "
         "frame, and row 5 (STAND_WITHBALL) stands him on his spot: 13.4 a frame at most"},
        {"the stand with the ball carried back and across", 5, drift(-1726, -1726),
         "21.79 a frame, and row 5 (STAND_WITHBALL) stands him on his spot"},
        {"the stand with the ball carried two thirds of a jog's stride", 5, drift(0, 1500), nullptr},
        // A catch that misses its ball for it lets the ball fall loose.
        {"a running catch with a separate ball", 44, [](PafAnimation* a) { a->separate_ball = 1; }, nullptr},
        {"a chest catch with a separate ball", 40, [](PafAnimation* a) { a->separate_ball = 1; }, nullptr},
        // The events: the animation lasts past the frame of each its row
        // fires, and names the first it does not.
        {"the start's signal cut to two frames", 176, cut_to(2),
         "the animation lasts 2 frames (its root's last key at 100000 microseconds), and row 176 "
         "(FIELD_JUDGE_START_GAME) fires event 22, the umpire's signal done, and his job on, at frame 120: the driver "
         "fires it as the animation leaves that frame, so it lasts 121 frames at least"},
        {"the start's signal ending before its last event", 176, cut_to(120),
         "fires event 22, the umpire's signal done, and his job on, at frame 120"},
        {"the coin toss cut to one frame", 165, cut_to(1), "fires event 43, the captains' gaze, at frame 79"},
        {"the static kick cut before its release", 21, cut_to(20), "fires event 3, the ball's release, at frame 20"},
        {"the static kick cut after its release", 21, cut_to(21), nullptr},
        {"the ball-up cut to one frame", 167, cut_to(1), "fires event 3, the ball's release, at frame 43"},
        {"a running turn cut before its end", 126, cut_to(26), "fires event 11, the end of his turn, at frame 26"},
        // A run of the same upkeep (the idles' and the gaits' speed, the
        // tackle's hold) asks only its first two frames.
        {"an idle cut to one frame", 195, cut_to(1),
         "the animation lasts 1 frame (its root's last key at 50000 microseconds), and row 195 (PLAYER_IDLE_NB_1) fires "
         "event 1, his speed from his travel, and him free to choose, at frame 1"},
        {"an idle cut to two frames", 195, cut_to(2), nullptr},
        {"a jog cut to one frame", 2, cut_to(1), "row 2 (JOG) fires event 1"},
        {"a jog cut to two frames", 2, cut_to(2), nullptr},
        {"the holding tackle cut before its call", 282, cut_to(48),
         "fires event 14, the tackler's call for the ball, at frame 48"},
        {"the tackle cut to one frame", 281, cut_to(1), "row 281 (DO_TACKLE) fires event 33, the tackle's hold, at frame 1"},
        {"the tackle cut to two frames", 281, cut_to(2), nullptr},
        // The other uses play what any animation holds.
        {"a throw-in with a separate ball", 191, [](PafAnimation* a) { a->separate_ball = 1; }, nullptr},
        {"a kick with a separate ball", 21, [](PafAnimation* a) { a->separate_ball = 1; }, nullptr},
        {"an idle without root motion", 0, [](PafAnimation* a) { a->root_motion = 0; }, nullptr},
        {"a running kick whose run-up goes back", 22, turn_travel(-1, 0, 0, -1), nullptr},
        {"a side step turned", 145, turn_travel(0, 1, -1, 0), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string file = animation_file_read(c.row);
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(anim_row_refusal(c.row, animation_table[c.row].data), nullptr) << "the kit's own";
        PafAnimation* a = load_paf(file.data());
        c.damage(a);
        expect_refusal(anim_row_refusal(c.row, a), c.why);
        free_paf(a);
    }
}

// Another row's file in a row's place: what its events need is the row's,
// whatever the file. The standing man's idle (64 frames) lasts too short for
// the start's signal and the coin toss, and turns nobody where a turn of
// half a turn turns its man as far as its root does; the running kick (20
// frames) releases no ball where the static kick releases it at frame 20.
TEST_F(AnimTable, AnotherRowsFileInARowsPlace)
{
    struct Case {
        int row, file_row;
        const char* why; // null: taken
    };
    const Case cases[] = {
        {176, 0, "the animation lasts 64 frames (its root's last key at 3200000 microseconds), and row 176 "
                 "(FIELD_JUDGE_START_GAME) fires event 22, the umpire's signal done, and his job on, at frame 120"},
        {165, 0, "row 165 (FIELD_JUDGE_COIN_TOSS) fires event 43, the captains' gaze, at frame 79"},
        {187, 0, "row 187 (BOUNDARY_JUDGE_SIGNALS_OUT_OF_BOUNDS) fires event 22"},
        {123, 0, "its root has turned 0 of a turn by frame 36, and row 123 (STANDING_TURN_180) fires event 8, the end "
                 "of his turn, as far as it turns him, there: it turns him 1/256 of a turn at least"},
        {128, 0, "row 128 (RUNNING_TURN_180) fires event 13"},
        {21, 22, "the animation lasts 20 frames (its root's last key at 1000000 microseconds), and row 21 (STATIC_KICK) "
                 "fires event 3, the ball's release, at frame 20"},
        {23, 22, "row 23 (OVERHEAD_KICK) fires event 3, the ball's release, at frame 21"},
        // A standing turn given the running quarter turn's file is carried
        // off his spot; a pick-up given the standing turn's carries the ball
        // at his chest.
        {121, 126, "carry the man 25.29 model units from where he starts (-0.04036 across, 25.29 ahead), and row 121 "
                   "(STANDING_TURN_LEFT_90) keeps him on his spot"},
        {241, 121, "and row 241 (RUNNING_PICKUP) gathers the ball there from the ground: below 33"},
        // Turns by a fixed amount turn him whatever the file; a turn of half
        // a turn as far as the file's root, but a standing one on his spot.
        {121, 0, nullptr},
        {22, 21, nullptr},
        {123, 128, "carry the man 26.64 model units from where he starts"},
        // The stand with the ball given the jog's file carries the umpire
        // off his spot; another idle stands him on it.
        {5, 2, "21.8 a frame, and row 5 (STAND_WITHBALL) stands him on his spot"},
        {5, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " playing row " << c.file_row << "'s file");
        expect_refusal(anim_row_refusal(c.row, animation_table[c.file_row].data), c.why);
    }
}

// The frames each row's events ask of its animation: one past its last
// needed event, a run of upkeep counting its first two frames; the kit's
// files last exactly as long as their rows' scripts, every one of them.
TEST_F(AnimTable, FramesEachRowsEventsNeed)
{
    struct Case {
        int row, frames;
    };
    const Case cases[] = {
        {176, 121}, // 0*49 48 0*70 22
        {165, 246}, // the toss: 22 at frame 245
        {21, 21},   // the release at frame 20; the 23 empty frames after it ask nothing
        {0, 2},     // 1*64: the idle's upkeep from frame 0, and frame 1
        {2, 2},     // the jog, and for the man with the ball row 7's 1*16 too
        {29, 0},    // 0*59
        {282, 49},  // 33*48 14
        {281, 2},   // 33*11
        {296, 30},  // 40*12 38 40*16 1
        {264, 28},  // 0*5 28*12 0*10 1: the bump homes from frame 5, and the last 1 at 27
        // Event 31 turns the man of 268 to 271 and 375; the others it
        // leaves, and the thud 53 and the release mark 32 ask nothing.
        {111, 0},   // 0*46 31
        {265, 0},   // 0*22 32 0*11 53 0*19 31
        {272, 0},   // 0*7 32 0*8 53 0*33 31
        {148, 0},   // 0*34 53 0*20
        {370, 0},   // 0*41 31
        {269, 46},  // 0*2 32 0*23 53 0*18 31
        {268, 42},  // 31 at frame 41 turns him while he is out of the contest
        {375, 47},  // 0*5 28*15 0*26 31
        {193, 19},  // the bounce: 1 at frame 18
        {378, 0},   // a blend row
        {-1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(anim_row_frames_needed(c.row), c.frames) << "row " << c.row;
    for (int row = 0; row < ANIM_PLAYED_ROWS; ++row) {
        if (!animation_data(row)) continue;
        EXPECT_LE(anim_row_frames_needed(row), animation_script(row, nullptr)) << row;
        EXPECT_GE(paf_length(animation_data(row)) / PAF_FRAME_US, static_cast<uint32_t>(anim_row_frames_needed(row)))
            << row;
    }
}

// The kit's files in a folder of their own, one of them replaced (or left
// out, with no bytes): building the table ends the game and names it.
TEST_F(AnimTable, ABrokenOrMissingFileEndsTheGameWhenTheTableIsBuiltNamingIt)
{
    namespace fs = std::filesystem;
    const fs::path kit = fs::path(kit_data_dir()) / "3d display" / "pafs";
    const fs::path dir = fs::temp_directory_path() / ("kob_anim_start_" + std::to_string(getpid()));
    PafFileData few;
    few.tracks.resize(3); // fewer tracks than the skeleton has joints
    const std::vector<uint8_t> spoilt = write_paf(few);
    struct Case {
        const char* file;
        const std::vector<uint8_t>* bytes; // null: no file at all
        const char* why;
    };
    const std::vector<uint8_t> empty;
    // A file the reader takes, and a row's use cannot play: the jog that
    // carries nobody (its root-motion flag 0) names its row.
    std::vector<uint8_t> standing_jog(fs::file_size(kit / "L_jog_nb.paf"));
    std::ifstream(kit / "L_jog_nb.paf", std::ios::binary)
        .read(reinterpret_cast<char*>(standing_jog.data()), static_cast<std::streamsize>(standing_jog.size()));
    standing_jog.at(3) = 0;
    const std::string jog_on_disk = (dir / "3d display" / "pafs" / "L_jog_nb.paf").string();
    const std::string jog_why = "3d display\\pafs\\L_jog_nb.paf (" + quoted_path(jog_on_disk) +
                                "): the header's root-motion flag (byte 3) is 0, and row 2 (JOG) moves its man";
    const Case cases[] = {
        {"L_jog_nb.paf", &standing_jog, jog_why.c_str()},
        {"L_handball2.paf", &spoilt, "fewer tracks than the skeleton has joints"},
        {"L_argue9.paf", &empty, "L_argue9.paf"},
        {"kick_to_self.paf", nullptr, "kick_to_self.paf"},
    };
    free_animations();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        fs::remove_all(dir);
        fs::create_directories(dir / "3d display" / "pafs");
        for (const fs::directory_entry& e : fs::directory_iterator(kit))
            if (e.path().filename() != c.file) fs::create_symlink(e.path(), dir / "3d display" / "pafs" / e.path().filename());
        if (c.bytes)
            std::ofstream(dir / "3d display" / "pafs" / c.file, std::ios::binary)
                .write(reinterpret_cast<const char*>(c.bytes->data()), static_cast<std::streamsize>(c.bytes->size()));
        host_set_data_dir(dir.string());
        testing::internal::CaptureStderr();
        EXPECT_THROW(load_animations(), GameExit);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.file), std::string::npos) << said;
        EXPECT_NE(said.find(c.why), std::string::npos) << said;
        free_animations();
    }
    host_set_data_dir(kit_data_dir());
    fs::remove_all(dir);
    load_animations();
    EXPECT_NE(animation_data(17), nullptr);
}

} // namespace
