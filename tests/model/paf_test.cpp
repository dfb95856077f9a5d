#include "fixtures.h"

#include "model/paf.h"

#include <cstring>
#include <functional>
#include <limits>

namespace {

PafFileData two_key_animation()
{
    PafFileData f;
    f.reserved = 0x1234;
    f.root_motion = 1;
    f.separate_ball = 1;
    f.tracks.resize(16);
    for (int t = 0; t < 16; ++t) {
        f.tracks[t].rot = {{0, 1, 0, 0, 0}, {50000, 0, 1, 0, 0}};
        if (t == 0 || t == 15) f.tracks[t].pos = {{0, 1, 2, 3}, {50000, 4, 5, float(t)}};
    }
    return f;
}

PafAnimation* parse(const std::vector<uint8_t>& bytes, const char** why)
{
    return parse_paf(bytes.data(), static_cast<uint32_t>(bytes.size()), why);
}

TEST(PafLoader, ReadsHeaderTracksAndKeysFieldByField)
{
    PafAnimation* a = parse_or_fail(write_paf(two_key_animation()));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->reserved, 0x1234);
    EXPECT_EQ(a->root_motion, 1);
    EXPECT_EQ(a->separate_ball, 1);
    ASSERT_EQ(a->track_count, 16);
    EXPECT_EQ(a->tracks[3].rot_count, 2u);
    EXPECT_EQ(a->tracks[3].rot[1].x, 1.0f);
    // Rotation keys of all tracks first, in track order, then positions.
    EXPECT_EQ(a->tracks[1].rot, a->tracks[0].rot + 2);
    EXPECT_EQ(static_cast<void*>(a->tracks[0].pos), static_cast<void*>(a->tracks[15].rot + 2));
    EXPECT_EQ(a->tracks[15].pos[1].z, 15.0f);
    // A track without position keys points where its keys would start.
    EXPECT_EQ(a->tracks[1].pos_count, 0u);
    EXPECT_EQ(a->tracks[1].pos, a->tracks[0].pos + 2);
    EXPECT_EQ(paf_length(a), 50000u);
    // Noted as it is read; a header made by hand has it worked out from its keys.
    EXPECT_TRUE(a->length_noted);
    PafAnimation by_hand = *a;
    by_hand.length_noted = 0, by_hand.length = 0;
    EXPECT_EQ(paf_length(&by_hand), 50000u);
    free_paf(a);
}

TEST(PafLoader, LengthWithoutRootPositionKeys)
{
    PafFileData f = two_key_animation();
    f.tracks[0].pos.clear();
    PafAnimation* a = parse_or_fail(write_paf(f));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(paf_length(a), 50000u); // the last rotation key's time
    free_paf(a);
    for (auto& t : f.tracks) t.rot.clear(), t.pos.clear();
    a = parse_or_fail(write_paf(f)); // no keys of either kind still loads
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(paf_length(a), 0u);
    free_paf(a);
}

void put_u32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

// Byte offsets of track t's key counts in the file.
size_t rot_count_at(int t) { return 5 + 16 * size_t(t); }
size_t pos_count_at(int t) { return 5 + 16 * size_t(t) + 4; }

TEST(PafLoader, RefusesFilesItCannotPlay)
{
    struct Case {
        const char* what;
        void (*spoil)(std::vector<uint8_t>&);
        const char* why; // the start of the reason
    };
    const Case cases[] = {
        {"fifteen tracks", [](std::vector<uint8_t>& b) { b[0] = 15; }, "fewer tracks"},
        {"fewer position keys than rotation keys", [](std::vector<uint8_t>& b) { put_u32(b, pos_count_at(0), 1); },
         "fewer position keys"},
        {"a count that runs past the file", [](std::vector<uint8_t>& b) { put_u32(b, rot_count_at(1), 0xFFFFFFFFu); },
         "keys run past"},
        {"counts whose sizes overflow 32 bits",
         [](std::vector<uint8_t>& b) {
             for (int t = 0; t < 16; ++t) put_u32(b, rot_count_at(t), 0x40000000u), put_u32(b, pos_count_at(t), 0x40000000u);
         },
         "keys run past"},
        // Counts that read too few leave keys unread: the rest would be
        // played in the wrong tracks, or not at all.
        {"a track's rotation count zeroed", [](std::vector<uint8_t>& b) { put_u32(b, rot_count_at(3), 0); },
         "the track list counts 664 bytes of keys, the file holds 704 after it"},
        {"the root's position count zeroed", [](std::vector<uint8_t>& b) { put_u32(b, pos_count_at(0), 0); },
         "the track list counts 672 bytes of keys, the file holds 704 after it"},
        {"every rotation count zeroed",
         [](std::vector<uint8_t>& b) {
             for (int t = 0; t < 16; ++t) put_u32(b, rot_count_at(t), 0);
         },
         "the track list counts 64 bytes of keys"},
        {"a count one short", [](std::vector<uint8_t>& b) { put_u32(b, rot_count_at(15), 1); },
         "the track list counts 684 bytes"},
        {"a byte after the last key", [](std::vector<uint8_t>& b) { b.push_back(0); },
         "the track list counts 704 bytes of keys, the file holds 705 after it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = write_paf(two_key_animation());
        c.spoil(bytes);
        const char* why = nullptr;
        EXPECT_EQ(parse(bytes, &why), nullptr);
        ASSERT_NE(why, nullptr);
        EXPECT_EQ(std::string(why).rfind(c.why, 0), 0u) << why;
    }
}

// Keys no man can play, written as the kit writes a file: times that do not
// rise within their track (the root's last key is the animation's end, and
// a man's place in it counts whole frames in 16 bits), and values that are
// not finite numbers. The longest animation a place can count still loads.
TEST(PafLoader, RefusesKeysNoManCanPlay)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        std::function<void(PafFileData&)> spoil;
        const char* why; // empty: it loads
    };
    const Case cases[] = {
        {"the root's last key at 0xFFFFFFFF", [](PafFileData& f) { f.tracks[0].pos[1].time = 0xFFFFFFFFu; },
         "track 0's position key 1 is at 4294967295 microseconds, past the last frame an animation can have (frame "
         "32767, 1638350000 microseconds)"},
        {"a key one microsecond past frame 32767",
         [](PafFileData& f) { f.tracks[4].rot[1].time = PAF_LAST_KEY_TIME + 1; },
         "track 4's rotation key 1 is at 1638350001 microseconds, past the last frame"},
        {"the root's last key on frame 32767",
         [](PafFileData& f) { f.tracks[0].pos[1].time = f.tracks[0].rot[1].time = PAF_LAST_KEY_TIME; }, ""},
        {"a track's times falling", [](PafFileData& f) { f.tracks[7].rot[0].time = 100000; },
         "track 7's rotation key 1 is at 50000 microseconds, not after key 0's 100000: a track's key times rise"},
        {"two keys at one time", [](PafFileData& f) { f.tracks[15].pos[1].time = 0; },
         "track 15's position key 1 is at 0 microseconds, not after key 0's 0"},
        {"a NaN in a rotation", [nan](PafFileData& f) { f.tracks[2].rot[1].y = nan; },
         "track 2's rotation key 1 holds nan, not a finite number"},
        {"an infinite scalar part", [inf](PafFileData& f) { f.tracks[0].rot[0].w = -inf; },
         "track 0's rotation key 0 holds -inf, not a finite number"},
        {"an infinite travel", [inf](PafFileData& f) { f.tracks[0].pos[1].z = inf; },
         "track 0's position key 1 holds inf, not a finite number"},
        // Times may skip frames and tracks may end apart: only rising counts.
        {"keys off the frames, tracks of their own lengths", [](PafFileData& f) { f.tracks[9].rot[1].time = 77777; },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PafFileData f = two_key_animation();
        c.spoil(f);
        const char* why = nullptr;
        PafAnimation* a = parse(write_paf(f), &why);
        if (!*c.why) {
            EXPECT_NE(a, nullptr) << why;
            free_paf(a);
            continue;
        }
        EXPECT_EQ(a, nullptr);
        ASSERT_NE(why, nullptr);
        EXPECT_EQ(std::string(why).rfind(c.why, 0), 0u) << why;
        if (a) free_paf(a);
    }
}

TEST(PafLoader, RefusesEveryCutShortFile)
{
    std::vector<uint8_t> bytes = write_paf(two_key_animation());
    for (size_t n = 0; n < bytes.size(); ++n) {
        const char* why = nullptr;
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
        EXPECT_EQ(parse(cut, &why), nullptr) << "cut at " << n;
    }
}

class PafFiles : public DataDirTest {};

TEST_F(PafFiles, BadOrMissingFileIsAFatalErrorNamingIt)
{
    std::vector<uint8_t> bytes = write_paf(two_key_animation());
    put_u32(bytes, rot_count_at(0), 0);
    put("3d display/pafs/bad.paf", bytes);
    char bad[] = "3d display\\pafs\\bad.paf";
    testing::internal::CaptureStderr();
    try {
        load_paf(bad);
        FAIL() << "a bad file loaded";
    } catch (const GameExit& e) {
        EXPECT_EQ(e.code, 1);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("3d display\\pafs\\bad.paf (" + dir + "/3d display/pafs/bad.paf): the track list counts 664 "
                        "bytes of keys, the file holds 704"),
              std::string::npos)
        << said;
    char missing[] = "3d display\\pafs\\none.paf";
    EXPECT_THROW(load_paf(missing), GameExit);
}

TEST_F(PafFiles, SoftwarePathReadsTheSafTwin)
{
    put("3d display/safs/L_run_nb.saf", write_paf(two_key_animation()));
    char name[] = "3d display\\pafs\\L_run_nb.paf";
    use_3d_hardware = 0;
    PafAnimation* a = nullptr;
    EXPECT_NO_THROW(a = load_paf(name));
    use_3d_hardware = 1;
    EXPECT_STREQ(name, "3d display\\safs\\L_run_nb.saf"); // the caller's string keeps the change
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->track_count, 16);
    free_paf(a);
}

TEST(BlendAnimation, SixteenTracksOfTwoKeysReadyToRead)
{
    PafAnimation* a = new_blend_anim();
    ASSERT_EQ(a->track_count, 16);
    for (int t = 0; t < 16; ++t) {
        EXPECT_EQ(a->tracks[t].rot_count, 2u);
        EXPECT_EQ(a->tracks[t].pos_count, 2u);
        EXPECT_EQ(a->tracks[t].rot[0].w, 1.0f);
        EXPECT_EQ(a->tracks[t].pos[1].time, 50000u);
    }
    EXPECT_EQ(static_cast<void*>(a->tracks[0].rot), a->keys);
    EXPECT_EQ(paf_length(a), 50000u);
    free_paf(a);
}

} // namespace
