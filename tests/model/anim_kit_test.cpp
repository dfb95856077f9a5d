// The kit's animation data set passes every check the kit build makes.
#include "fixtures.h"
#include "platform/files.h"
#include "host/host_test_hooks.h"

#include "lib/anim_validator.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

TEST(AnimationKit, EveryRowPassesItsChecks)
{
    host_set_data_dir(kit_data_dir());
    use_3d_hardware = 1;
    std::vector<std::string> problems;
    std::string report;
    validate_animations(problems, &report);
    host_set_data_dir("");
    for (const std::string& p : problems) ADD_FAILURE() << p;
    EXPECT_NE(report.find("STANDING_TURN_LEFT_90"), std::string::npos);
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 378);
}

} // namespace

namespace {

class BrokenKit : public DataDirTest {};

TEST_F(BrokenKit, ARowWhoseFileDoesNotSuitItFails)
{
    std::filesystem::copy(kit_data_dir(), dir, std::filesystem::copy_options::recursive);
    // The walk cycle replaced by the jog with the ball: four frames short,
    // and too fast for the kit (the game takes it: 46.5 ground units a
    // frame, under twice the walk's 24.8).
    std::filesystem::copy_file(dir + "/3d display/pafs/L_jog_wb.paf", dir + "/3d display/pafs/L_walk_nb.paf",
                               std::filesystem::copy_options::overwrite_existing);
    std::vector<std::string> problems;
    validate_animations(problems, nullptr);
    std::string all;
    for (const std::string& p : problems) all += p + "\n";
    EXPECT_NE(all.find("row 1 (L_walk_nb): length 800000 us, but its script runs 20 frames"), std::string::npos) << all;
    EXPECT_NE(all.find("row 1 (L_walk_nb): travels 37.2 ground units a frame (0.0 across); its rate wants 24.8"),
              std::string::npos)
        << all;
    EXPECT_EQ(all.find("row 2 "), std::string::npos) << all;
    // The jog in its place, over twice the walk's stride, the game itself
    // refuses as it builds the table: the kit's check ends there.
    std::filesystem::copy_file(dir + "/3d display/pafs/L_jog_nb.paf", dir + "/3d display/pafs/L_walk_nb.paf",
                               std::filesystem::copy_options::overwrite_existing);
    problems.clear();
    testing::internal::CaptureStderr();
    validate_animations(problems, nullptr);
    const std::string said = testing::internal::GetCapturedStderr();
    all.clear();
    for (const std::string& p : problems) all += p + "\n";
    EXPECT_EQ(all, "the game's code ended with exit code 1\n");
    EXPECT_NE(said.find("3d display\\pafs\\L_walk_nb.paf (" + quoted_path(dir + "/3d display/pafs/L_walk_nb.paf") + "): track 0's position "
                        "keys 1 to 15 carry the man 327 model units forward in 15 frames, 21.8 a frame, and row 1 "
                        "(WALK) plays its frames for a stride of 9.688 (from 4.844 to 19.38)"),
              std::string::npos)
        << said;
}

// The game's own reader refuses it, naming the file and the key: the kit's
// check ends there, with the game's end.
TEST_F(BrokenKit, AValueThatIsNotANumberFailsWhereverItIs)
{
    std::filesystem::copy(kit_data_dir(), dir, std::filesystem::copy_options::recursive);
    // The root's last position key: its height (y), which no angle is made of.
    const std::string file = dir + "/3d display/pafs/L_walk_nb.paf";
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    const char* error = nullptr;
    PafAnimation* a = parse_paf(bytes.data(), static_cast<uint32_t>(bytes.size()), &error);
    ASSERT_NE(a, nullptr) << error;
    uint32_t rot_keys = 0;
    for (int t = 0; t < a->track_count; ++t) rot_keys += a->tracks[t].rot_count;
    const uint32_t last_root_pos_key = a->tracks[0].pos_count - 1;
    const uint32_t last_root_pos = 5 + 16u * a->track_count + 20u * rot_keys + 16u * last_root_pos_key;
    free_paf(a);
    const uint32_t nan_bits = 0x7FC00000u;
    std::memcpy(&bytes[last_root_pos + 8], &nan_bits, 4);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    std::vector<std::string> problems;
    testing::internal::CaptureStderr();
    validate_animations(problems, nullptr);
    const std::string said = testing::internal::GetCapturedStderr();
    std::string all;
    for (const std::string& p : problems) all += p + "\n";
    EXPECT_EQ(all, "the game's code ended with exit code 1\n");
    EXPECT_NE(said.find("3d display\\pafs\\L_walk_nb.paf (" + quoted_path(file) + "): track 0's position key " +
                        std::to_string(last_root_pos_key) + " holds nan, not a finite number"),
              std::string::npos)
        << said;
}

} // namespace
