#include "fixtures.h"
#include "platform/files.h"

#include "model/paf.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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

// The separate-ball flag is any byte: 0 keeps the ball with the man, every
// other value sets it apart and reads as 1, the one value the game's tests
// of it all agree on.
TEST(PafLoader, EverySeparateBallFlagButZeroReadsAsOne)
{
    std::vector<uint8_t> bytes = write_paf(two_key_animation());
    for (int v = 0; v < 256; ++v) {
        bytes[4] = static_cast<uint8_t>(v);
        PafAnimation* a = parse_or_fail(bytes);
        ASSERT_NE(a, nullptr) << v;
        EXPECT_EQ(a->separate_ball, v ? 1 : 0) << v;
        free_paf(a);
    }
}

TEST(PafLoader, LengthWithoutRootPositionKeys)
{
    PafFileData f = two_key_animation();
    f.tracks[0].pos.clear();
    PafAnimation* a = parse_or_fail(write_paf(f));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(paf_length(a), 50000u); // the last rotation key's time
    free_paf(a);
    // Without rotation keys in the other tracks it still loads; without any
    // key it lasts no time, and no man could play it.
    for (int t = 1; t < 16; ++t) f.tracks[t].rot.clear(), f.tracks[t].pos.clear();
    a = parse_or_fail(write_paf(f));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(paf_length(a), 50000u);
    free_paf(a);
    f.tracks[0].rot.clear();
    const char* why = nullptr;
    EXPECT_EQ(parse(write_paf(f), &why), nullptr);
    EXPECT_STREQ(why, "track 0 has no keys: an animation lasts a frame (50000 microseconds) or more");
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

// A two-key animation spoilt one way: refused with the reason that starts
// with why, or loaded when why is empty.
struct SpoiltCase {
    const char* what;
    std::function<void(PafFileData&)> spoil;
    const char* why;
};

template <size_t N> void expect_spoilt(const SpoiltCase (&cases)[N])
{
    for (const SpoiltCase& c : cases) {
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

// Keys no man can play, written as the kit writes a file: times that do not
// rise within their track, that do not start at 0, that fall between frames
// (root keys a microsecond apart made an animation of microseconds), past
// the last frame a row's script can give an event, an animation that lasts
// no frame, and values that are not finite numbers. The longest animation
// still loads, and so do tracks that skip frames or end apart.
TEST(PafLoader, RefusesKeysNoManCanPlay)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    auto root_ends_at = [](uint32_t t) {
        return [t](PafFileData& f) { f.tracks[0].pos[1].time = f.tracks[0].rot[1].time = t; };
    };
    const SpoiltCase cases[] = {
        {"the root's last key at 0xFFFFFFFF", [](PafFileData& f) { f.tracks[0].pos[1].time = 0xFFFFFFFFu; },
         "track 0's position key 1 is at 4294967295 microseconds, past the last frame an animation can have (frame "
         "255, 12750000 microseconds)"},
        {"the root's last key at frame 32767", root_ends_at(1638350000u),
         "track 0's rotation key 1 is at 1638350000 microseconds, past the last frame an animation can have"},
        {"the root's last key at 10 minutes", root_ends_at(600000000u),
         "track 0's rotation key 1 is at 600000000 microseconds, past the last frame"},
        {"a key a frame past frame 255", [](PafFileData& f) { f.tracks[4].rot[1].time = PAF_LAST_KEY_TIME + 50000; },
         "track 4's rotation key 1 is at 12800000 microseconds, past the last frame"},
        {"the root's last key on frame 255", root_ends_at(PAF_LAST_KEY_TIME), ""},
        {"a track's first key after the start",
         [](PafFileData& f) { f.tracks[5].rot[0].time = 50000, f.tracks[5].rot[1].time = 100000; },
         "track 5's rotation key 0 is at 50000 microseconds: a track's keys start at 0"},
        {"a track's times falling",
         [](PafFileData& f) { f.tracks[7].rot[1].time = 100000, f.tracks[7].rot.push_back({50000, 1, 0, 0, 0}); },
         "track 7's rotation key 2 is at 50000 microseconds, not after key 1's 100000: a track's key times rise"},
        {"two keys at one time", [](PafFileData& f) { f.tracks[15].pos[1].time = 0; },
         "track 15's position key 1 is at 0 microseconds, not after key 0's 0"},
        {"a key between frames", [](PafFileData& f) { f.tracks[9].rot[1].time = 77777; },
         "track 9's rotation key 1 is at 77777 microseconds, between frames 1 and 2: keys lie on the frames, 50000 "
         "microseconds apart"},
        {"root keys a microsecond apart", root_ends_at(1),
         "track 0's rotation key 1 is at 1 microseconds, between frames 0 and 1"},
        {"an animation of no frame",
         [](PafFileData& f) { f.tracks[0].rot.resize(1), f.tracks[0].pos.resize(1); },
         "track 0's last position key, key 0, is at 0 microseconds: an animation lasts a frame (50000 microseconds) "
         "or more"},
        {"a NaN in a rotation", [nan](PafFileData& f) { f.tracks[2].rot[1].y = nan; },
         "track 2's rotation key 1 holds nan, not a finite number"},
        {"an infinite scalar part", [inf](PafFileData& f) { f.tracks[0].rot[0].w = -inf; },
         "track 0's rotation key 0 holds -inf, not a finite number"},
        {"an infinite travel", [inf](PafFileData& f) { f.tracks[0].pos[1].z = inf; },
         "track 0's position key 1 holds inf, not a finite number"},
        // Times may skip frames and tracks may end apart.
        {"keys that skip frames, tracks of their own lengths",
         [](PafFileData& f) { f.tracks[9].rot[1].time = 150000, f.tracks[3].rot.push_back({100000, 0, 0, 1, 0}); },
         ""},
    };
    expect_spoilt(cases);
}

// What no man's body holds: a root-motion flag other than 0 or 1 (the
// driver moved a man by his root only at 1, the display at any other value too),
// a rotation that stretches a joint, a joint or root further from where it
// hangs than a man reaches, root travel further than a man runs in the
// frames it takes. Values at the bounds load.
TEST(PafLoader, RefusesWhatNoMansBodyHolds)
{
    const SpoiltCase cases[] = {
        {"the root-motion flag 2", [](PafFileData& f) { f.root_motion = 2; },
         "the header's root-motion flag (byte 3) is 2: the flag is 0 or 1"},
        {"both flags 0", [](PafFileData& f) { f.root_motion = f.separate_ball = 0; }, ""},
        {"a rotation that doubles a bone", [](PafFileData& f) { f.tracks[3].rot[1] = {50000, 2, 0, 0, 0}; },
         "track 3's rotation key 1 is (2, 0, 0, 0), of length 2: a rotation key is a unit quaternion"},
        {"a rotation of nothing", [](PafFileData& f) { f.tracks[12].rot[0] = {0, 0, 0, 0, 0}; },
         "track 12's rotation key 0 is (0, 0, 0, 0), of length 0"},
        {"a rotation a little off its length", [](PafFileData& f) { f.tracks[3].rot[1] = {50000, 0.6f, 0.8f, 0.05f, 0}; },
         ""},
        {"a joint out of reach", [](PafFileData& f) { f.tracks[15].pos[1].y = 251; },
         "track 15's position key 1 holds 251 model units, more than a man's body reaches (250)"},
        {"a joint at the edge of reach", [](PafFileData& f) { f.tracks[15].pos[1].x = -PAF_BODY_REACH; }, ""},
        {"every position far off",
         [](PafFileData& f) {
             for (auto& t : f.tracks)
                 for (auto& k : t.pos) k.x = k.y = k.z = 1e30f;
         },
         "track 0's position key 0 holds 1e+30 model units, more than a man's body reaches"},
        {"the root's height far off", [](PafFileData& f) { f.tracks[0].pos[1].y = -1e9f; },
         "track 0's position key 1 holds -1e+09 model units"},
        {"the root's travel 1e9 in a frame", [](PafFileData& f) { f.tracks[0].pos[1].x = 1e9f; },
         "track 0's position key 1 moves the man (1e+09, 0) model units in 1 frame, further than a man runs (100 a "
         "frame)"},
        {"a stride a frame", [](PafFileData& f) { f.tracks[0].pos[1].z = -PAF_STRIDE; }, ""},
        {"two strides over two frames",
         [](PafFileData& f) {
             f.tracks[0].pos[1] = {100000, 200, 0, 0};
             f.tracks[0].rot[1].time = 100000;
         },
         ""},
        {"more than two strides over two frames",
         [](PafFileData& f) {
             f.tracks[0].pos[1] = {100000, 0, 0, 201};
             f.tracks[0].rot[1].time = 100000;
         },
         "track 0's position key 1 moves the man (0, 201) model units in 2 frames"},
        // The root's first key, and every key without root motion, place his
        // body: no travel.
        {"the root's first key out of reach", [](PafFileData& f) { f.tracks[0].pos[0].z = 260; },
         "track 0's position key 0 holds 260 model units, more than a man's body reaches"},
        {"without root motion, the root's offset within reach",
         [](PafFileData& f) { f.root_motion = 0, f.tracks[0].pos[1].x = 240; }, ""},
        {"without root motion, the root's offset out of reach",
         [](PafFileData& f) { f.root_motion = 0, f.tracks[0].pos[1].x = 260; },
         "track 0's position key 1 holds 260 model units, more than a man's body reaches"},
    };
    expect_spoilt(cases);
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
    EXPECT_NE(said.find("3d display\\pafs\\bad.paf (" + quoted_path(dir + "/3d display/pafs/bad.paf") + "): the track list counts 664 "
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

// Where the keys of each track lie in an animation file.
struct KeyLayout {
    std::vector<size_t> rot_at, pos_at;
    std::vector<uint32_t> rot_count, pos_count;
};

KeyLayout key_layout(const std::vector<uint8_t>& file)
{
    auto u32 = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, &file[at], 4);
        return v;
    };
    KeyLayout l;
    const size_t tracks = file[0];
    size_t at = 5 + 16 * tracks;
    for (size_t t = 0; t < tracks; ++t) {
        l.rot_count.push_back(u32(5 + 16 * t));
        l.pos_count.push_back(u32(9 + 16 * t));
        l.rot_at.push_back(at);
        at += 20 * size_t(l.rot_count[t]);
    }
    for (size_t t = 0; t < tracks; ++t) {
        l.pos_at.push_back(at);
        at += 16 * size_t(l.pos_count[t]);
    }
    return l;
}

// Every animation of the built data set, the software path's too, loads
// whole; damaged each way that would hold a match for good (a few bytes of
// it), it is refused at load, naming the file and what is wrong, never
// taken into a match.
TEST_F(PafFiles, EveryAnimationOfTheDataSetDamagedIsRefusedByName)
{
    auto put_float = [](std::vector<uint8_t>& b, size_t at, float v) { std::memcpy(&b[at], &v, 4); };
    // Each damages the file and gives the reason the refusal must start with.
    using Damage = std::function<std::string(std::vector<uint8_t>&, const KeyLayout&)>;
    auto root_ends_at = [](uint32_t t) -> Damage {
        return [t](std::vector<uint8_t>& b, const KeyLayout& l) {
            const uint32_t last = l.pos_count[0] - 1;
            put_u32(b, l.pos_at[0] + 16 * size_t(last), t);
            return "track 0's position key " + std::to_string(last) + " is at " + std::to_string(t) +
                   " microseconds, past the last frame an animation can have (frame 255, 12750000 microseconds)";
        };
    };
    const struct {
        const char* what;
        Damage damage;
    } damages[] = {
        {"the root's last key at frame 32767", root_ends_at(1638350000u)},
        {"the root's last key at 10 minutes", root_ends_at(600000000u)},
        {"the root-motion flag 0xFF",
         [](std::vector<uint8_t>& b, const KeyLayout&) -> std::string {
             b[3] = 0xFF;
             return "the header's root-motion flag (byte 3) is 255: the flag is 0 or 1";
         }},
        {"every position key 1e30",
         [&](std::vector<uint8_t>& b, const KeyLayout& l) -> std::string {
             for (size_t t = 0; t < l.pos_at.size(); ++t)
                 for (size_t k = 0; k < l.pos_count[t]; ++k)
                     for (size_t v = 1; v <= 3; ++v) put_float(b, l.pos_at[t] + 16 * k + 4 * v, 1e30f);
             return "track 0's position key 0 holds 1e+30 model units, more than a man's body reaches (250)";
         }},
        {"root key 1's travel 1e9",
         [&](std::vector<uint8_t>& b, const KeyLayout& l) -> std::string {
             put_float(b, l.pos_at[0] + 16 + 4, 1e9f);
             return "track 0's position key 1 moves the man (1e+09, ";
         }},
        {"the root's keys a microsecond apart",
         [](std::vector<uint8_t>& b, const KeyLayout& l) -> std::string {
             for (uint32_t k = 0; k < l.rot_count[0]; ++k) put_u32(b, l.rot_at[0] + 20 * size_t(k), k);
             for (uint32_t k = 0; k < l.pos_count[0]; ++k) put_u32(b, l.pos_at[0] + 16 * size_t(k), k);
             return "track 0's rotation key 1 is at 1 microseconds, between frames 0 and 1";
         }},
    };
    size_t swept = 0;
    std::vector<uint8_t> damaged;
    for (const char* folder : {"pafs", "safs"})
        for (const auto& entry : std::filesystem::directory_iterator(kit_data_dir() + "/3d display/" + folder)) {
            const std::string file = entry.path().filename().string();
            SCOPED_TRACE(file);
            const std::string rel = std::string("3d display/") + folder + "/" + file;
            const std::string name = std::string("3d display\\") + folder + "\\" + file;
            std::vector<uint8_t> whole(static_cast<size_t>(entry.file_size()));
            std::ifstream(entry.path(), std::ios::binary)
                .read(reinterpret_cast<char*>(whole.data()), static_cast<std::streamsize>(whole.size()));
            const KeyLayout layout = key_layout(whole);
            ASSERT_GE(layout.pos_count.at(0), 2u) << "the root has travel keys";
            std::vector<char> path(name.begin(), name.end() + 1);
            put(rel, whole);
            PafAnimation* a = nullptr;
            ASSERT_NO_THROW(a = load_paf(path.data()));
            free_paf(a);
            ++swept;
            // Each refusal's words follow the one before on the standard error.
            testing::internal::CaptureStderr();
            std::vector<bool> refused;
            std::vector<std::string> why;
            for (const auto& d : damages) {
                damaged = whole;
                why.push_back(d.damage(damaged, layout));
                // Over the file in place: the damages keep its size.
                std::FILE* f = std::fopen((dir + "/" + rel).c_str(), "r+b");
                const bool written = f && std::fwrite(damaged.data(), 1, damaged.size(), f) == damaged.size();
                if (f) std::fclose(f);
                if (!written) {
                    refused.push_back(false);
                    continue;
                }
                try {
                    free_paf(load_paf(path.data()));
                    refused.push_back(false);
                } catch (const GameExit& e) {
                    refused.push_back(e.code == 1);
                }
            }
            const std::string said = testing::internal::GetCapturedStderr();
            const std::string named = name + " (" + quoted_path(dir + "/" + rel) + "): ";
            size_t at = 0;
            for (size_t i = 0; i < std::size(damages); ++i) {
                SCOPED_TRACE(damages[i].what);
                EXPECT_TRUE(refused[i]) << said;
                at = said.find(named, at);
                ASSERT_NE(at, std::string::npos) << said;
                at += named.size();
                EXPECT_EQ(said.compare(at, why[i].size(), why[i]), 0) << said.substr(at);
            }
        }
    EXPECT_GT(swept, 400u);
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
