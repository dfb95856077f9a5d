// Every model and animation of the built data set, with one count spoilt so
// that it reads fewer records than the file holds, is refused, never taken
// as a model or animation with less in it; the whole file is taken.
#include "host/paths.h"
#include "model/paf.h"
#include "model/tca_model.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

std::vector<uint8_t> read_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files of one kind (by extension) below a folder of the data set.
std::vector<fs::path> files_of(const char* folder, const std::vector<std::string>& extensions)
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(host_data_file(folder)))
        for (const std::string& ext : extensions)
            if (entry.is_regular_file() && entry.path().extension() == ext) found.push_back(entry.path());
    return found;
}

// The first count of a model: at byte 22, after the header, the node groups'
// when there is a node section, else the meshes' (or, without meshes, the
// skins').
constexpr size_t FIRST_COUNT = 22;

TEST(DamagedKitFiles, AModelWhoseCountReadsTooFewIsRefused)
{
    ASSERT_NE(std::getenv("KOB99_DATA_DIR"), nullptr);
    const std::vector<fs::path> models = files_of("3d display", {".tca", ".pgf"});
    ASSERT_GT(models.size(), 20u);
    for (const fs::path& path : models) {
        SCOPED_TRACE(path.string());
        const std::vector<uint8_t> whole = read_bytes(path);
        ASSERT_GT(whole.size(), FIRST_COUNT + 2);
        auto read = [](const std::vector<uint8_t>& bytes) {
            ModelContainer c{};
            const bool ok = read_tca(&c, bytes.data(), static_cast<uint32_t>(bytes.size()));
            if (ok) free_tca_arrays(&c);
            return ok;
        };
        ASSERT_TRUE(read(whole)) << tca_error();
        // Its top bit set: a count that reads as none, the records it
        // counted read as the sections after it, or left over at the end.
        std::vector<uint8_t> top_bit = whole;
        ASSERT_NE(top_bit[FIRST_COUNT] | top_bit[FIRST_COUNT + 1], 0) << "the kit writes no empty first section";
        top_bit[FIRST_COUNT + 1] |= 0x80;
        EXPECT_FALSE(read(top_bit));
        EXPECT_NE(tca_error()[0], 0);
        // A byte more than the records hold.
        std::vector<uint8_t> longer = whole;
        longer.push_back(0);
        EXPECT_FALSE(read(longer));
        EXPECT_STREQ(tca_error(), ("1 bytes after the model's last record (at byte " + std::to_string(whole.size()) +
                                   " of " + std::to_string(longer.size()) + ")")
                                      .c_str());
    }
}

TEST(DamagedKitFiles, AnAnimationWhoseKeyCountReadsTooFewIsRefused)
{
    ASSERT_NE(std::getenv("KOB99_DATA_DIR"), nullptr);
    const std::vector<fs::path> animations = files_of("3d display", {".paf"});
    ASSERT_GT(animations.size(), 200u);
    for (const fs::path& path : animations) {
        SCOPED_TRACE(path.string());
        const std::vector<uint8_t> whole = read_bytes(path);
        const char* why = nullptr;
        PafAnimation* a = parse_paf(whole.data(), static_cast<uint32_t>(whole.size()), &why);
        ASSERT_NE(a, nullptr) << why;
        free_paf(a);
        // The four bytes of the root's rotation-key count zeroed.
        std::vector<uint8_t> zeroed = whole;
        ASSERT_NE(zeroed[5] | zeroed[6] | zeroed[7] | zeroed[8], 0) << "the root has rotation keys";
        std::memset(&zeroed[5], 0, 4);
        a = parse_paf(zeroed.data(), static_cast<uint32_t>(zeroed.size()), &why);
        EXPECT_EQ(a, nullptr);
        if (a) free_paf(a);
        else EXPECT_NE(std::strstr(why, "bytes of keys, the file holds"), nullptr) << why;
    }
}

// Where track 0's last key's time lies in an animation file: its last
// position key, or its last rotation key when it has no position keys (the
// key whose time is the animation's length).
size_t root_end_time_at(const std::vector<uint8_t>& file)
{
    auto u32 = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, &file[at], 4);
        return v;
    };
    const size_t tracks = file[0];
    uint64_t rotations = 0;
    for (size_t t = 0; t < tracks; ++t) rotations += u32(5 + 16 * t);
    const size_t keys = 5 + 16 * tracks;
    const uint32_t root_rotations = u32(5), root_positions = u32(9);
    if (root_positions) return keys + 20 * rotations + 16 * (root_positions - 1);
    return keys + 20 * (root_rotations - 1);
}

// One change of four bytes in any animation of the data set that makes its
// key times run wild, or a key no number, is refused with the reason (the
// root's last key set to 0xFFFFFFFF loaded as an animation of 71 minutes,
// and held matches for ever).
TEST(DamagedKitFiles, AnAnimationWhoseKeyTimesRunWildIsRefused)
{
    ASSERT_NE(std::getenv("KOB99_DATA_DIR"), nullptr);
    const std::vector<fs::path> animations = files_of("3d display", {".paf", ".saf"});
    ASSERT_GT(animations.size(), 400u);
    const struct {
        const char* what;
        uint32_t bits; // put over the root's last key time, or (nan) its first value
        bool value;
        const char* why;
    } damages[] = {
        {"its end at 0xFFFFFFFF", 0xFFFFFFFFu, false, "past the last frame an animation can have"},
        {"its end before the key before it", 0, false, "a track's key times rise"},
        {"a value not a number", 0x7FC00000u, true, "not a finite number"},
    };
    for (const fs::path& path : animations) {
        SCOPED_TRACE(path.string());
        const std::vector<uint8_t> whole = read_bytes(path);
        for (const auto& d : damages) {
            SCOPED_TRACE(d.what);
            std::vector<uint8_t> damaged = whole;
            std::memcpy(&damaged[root_end_time_at(whole) + (d.value ? 4 : 0)], &d.bits, 4);
            const char* why = nullptr;
            PafAnimation* a = parse_paf(damaged.data(), static_cast<uint32_t>(damaged.size()), &why);
            EXPECT_EQ(a, nullptr);
            if (a) free_paf(a);
            else EXPECT_NE(std::strstr(why, d.why), nullptr) << why;
        }
    }
}

} // namespace
