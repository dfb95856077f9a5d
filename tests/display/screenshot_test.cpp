// Screenshots: the BMP layout, the numbering of the files, and the key that
// asks for one in the match and on the replay screen.
#include "../gl3d/gl_fixture.h"

#include "display/camera_presets.h"
#include "display/hud_draw.h"
#include "display/match_scene.h"
#include "display/replay.h"
#include "display/replay_screen.h"
#include "display/screenshot.h"
#include "gl3d/sprite_queue.h"
#include "platform/files.h"
#include "match/match_hooks.h"
#include "match/match_records.h"
#include "platform/app_state.h"
#include "platform/directory.h"
#include "platform/input.h"
#include "screen/screen.h"
#include "screen/surface.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// Puts four file bytes together lowest first, so 46 04 00 00 reads as 0x446, which is 1094. The
// top byte is cast before its shift because a promoted int shifted by 24 could reach the sign bit.
// There is no bounds check: callers confirm the buffer's size first.
uint32_t u32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

Surface surface(int32_t w, int32_t h, uint32_t bits)
{
    Surface s;
    s.width = w;
    s.height = h;
    s.bits = bits;
    // Row bytes rounded up to a multiple of four: 5 pixels at 8 bits give (5 + 3) & ~3 = 8, and 2
    // pixels at 16 bits give 4. The pixels start at zero, so the padding is zero too.
    s.pitch = ((w * static_cast<int32_t>(bits) / 8) + 3) & ~3;
    s.pixels.assign(static_cast<size_t>(s.pitch) * h, 0);
    return s;
}

TEST(Screenshot, AnEightBitScreenIsWrittenBottomRowFirstWithPaddedRows)
{
    Surface s = surface(5, 2, 8);
    // The top row counts 10 to 14 and the bottom row is all 20, so a wrong row order and a wrong
    // order within a row both show.
    for (int x = 0; x < 5; ++x) s.pixels[x] = static_cast<uint8_t>(10 + x), s.pixels[s.pitch + x] = 20;
    display_palette[10] = PaletteEntry{200, 100, 50, 0};
    const std::vector<uint8_t> b = build_bmp(&s);
    // 1078 is 14 bytes of file header, 40 of info header and 256 palette entries of 4 bytes; the
    // two padded rows add 16.
    ASSERT_EQ(b.size(), 8u * 2 + 1078);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(u32(b, 2), 8u * 2 + 1078);
    EXPECT_EQ(u32(b, 10), 1078u);
    EXPECT_EQ(u32(b, 14), 40u);
    EXPECT_EQ(u32(b, 18), 5u);
    EXPECT_EQ(u32(b, 22), 2u);
    EXPECT_EQ(b[28], 8);
    EXPECT_EQ(u32(b, 34), 16u);
    EXPECT_EQ(u32(b, 38), 2834u);
    // Palette entry 10 starts at 54 + 4 * 10. Its three channels differ, so a swap of red and blue
    // would be caught.
    EXPECT_EQ(b[54 + 40], 50) << "blue first";
    EXPECT_EQ(b[54 + 42], 200);
    EXPECT_EQ(b[1078], 20) << "the bottom row first";
    EXPECT_EQ(b[1078 + 8], 10);
    EXPECT_EQ(b[1078 + 8 + 4], 14);
    EXPECT_EQ(b[1078 + 8 + 5], 0) << "padding";
    // The palette is shared by the whole process, so the entry is cleared for later tests.
    display_palette[10] = PaletteEntry{};
}

TEST(Screenshot, ADeeperScreenIsQuantisedToThreeThreeTwo)
{
    Surface s = surface(2, 1, 16);
    s.red_mask = 0xF800, s.green_mask = 0x07E0, s.blue_mask = 0x001F;
    // 16-bit pixels lie low byte first: 0xF800 is stored as 00 F8.
    s.pixels[0] = 0x00, s.pixels[1] = 0xF8; // full red
    s.pixels[2] = 0x1F, s.pixels[3] = 0x00; // full blue
    const std::vector<uint8_t> b = build_bmp(&s);
    ASSERT_FALSE(b.empty());
    // Red keeps its top three bits in bits 5 to 7, so full red is 7 << 5 = 0xE0; blue has the
    // lowest two bits, so full blue is 3.
    EXPECT_EQ(b[1078], 0xE0);
    EXPECT_EQ(b[1079], 0x03);
    EXPECT_EQ(b[54 + 4 * 0xE0 + 2], 255) << "the palette holds the 3-3-2 colours";
    Surface broken = surface(4, 4, 8);
    // A 4 x 4 surface at 8 bits needs 16 bytes. With 3, the result must be empty and not a picture
    // read past the end.
    broken.pixels.resize(3);
    EXPECT_TRUE(build_bmp(&broken).empty());
    EXPECT_TRUE(build_bmp(nullptr).empty());
}

TEST(Screenshot, TheFirstFreeNumberIsTaken)
{
    Surface s = surface(4, 4, 8);
    const char* prefix = "shot_test_";
    auto name = [&](int n) {
        char b[32];
        std::snprintf(b, sizeof b, "%s%03d.BMP", prefix, n);
        return user_path(b);
    };
    // Opening an ofstream creates no directories, so without this the placeholder files would
    // silently not exist.
    std::filesystem::create_directories(std::filesystem::path(name(0)).parent_path());
    std::ofstream(name(0)) << "x";
    EXPECT_EQ(next_bmp_name(&s, prefix), name(1));
    EXPECT_EQ(std::filesystem::file_size(name(1)), 16u + 1078);
    // With 0 and 1 already there, this fills every number up to 997. Removing 500 then shows that
    // a gap is found, not just the number after the highest.
    for (int n = 2; n <= 997; ++n) std::ofstream(name(n)) << "x";
    std::filesystem::remove(name(500));
    EXPECT_EQ(next_bmp_name(&s, prefix), name(500));
    // The call before wrote number 500 itself, so nothing up to 997 is free now.
    EXPECT_EQ(next_bmp_name(&s, prefix), "") << "998 and 999 are never used";
    EXPECT_FALSE(std::filesystem::exists(name(998)));
    for (int n = 0; n <= 997; ++n) std::filesystem::remove(name(n));
}

// A shot that cannot be written whole (here a file-size limit; a full disk
// alike) leaves nothing under its number, neither cut short nor empty, and
// is said with the reason.
TEST(Screenshot, AShotThatCannotBeWrittenWholeLeavesNothingAndIsSaid)
{
    Surface s = surface(64, 64, 8); // 5,174 bytes
    const std::string path = user_path("cut_test_000.BMP");
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::filesystem::remove(path);
    // By default this signal ends the process when a write passes the limit. Ignored, the write
    // fails with EFBIG instead, which is the error the message must name.
    const auto kept_signal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit kept{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &kept), 0);
    rlimit small = kept;
    // Only the soft limit is lowered; the hard one stays, so the process may raise it again
    // afterwards.
    small.rlim_cur = 1024;
    testing::internal::CaptureStderr();
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit binds every file the process writes, so it covers little more than this call.
    const std::string written = next_bmp_name(&s, "cut_test_");
    ::setrlimit(RLIMIT_FSIZE, &kept);
    const std::string said = testing::internal::GetCapturedStderr();
    std::signal(SIGXFSZ, kept_signal);
    EXPECT_EQ(written, "");
    EXPECT_FALSE(std::filesystem::exists(path));
    // Looks at every name with the prefix, so a partial file left under some other number or
    // ending is caught as well.
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        EXPECT_NE(e.path().filename().string().rfind("cut_test_", 0), 0u) << "left: " << e.path();
    EXPECT_EQ(said, quoted_path(path) + " could not be written: " + std::strerror(EFBIG) + "; no screenshot is kept.\n");
}

// On the 3D display (the game's) F12 asks for a screenshot; the frame after
// the request is saved whole from the picture drawn, before it is shown.
class ScreenshotKey : public GlFixture {
protected:
    void SetUp() override
    {
        GlFixture::SetUp();
        saved_hardware = use_3d_hardware;
        saved_sprites = sprite_hardware_switch;
        use_3d_hardware = sprite_hardware_switch = 1;
        screenshot_state = 0;
        std::memset(key_state, 0, sizeof key_state);
        // A shot left by an earlier run would take number 0 and make the first frame look as if it
        // had saved one.
        forget_shots();
    }
    void TearDown() override
    {
        forget_shots();
        std::memset(key_state, 0, sizeof key_state);
        screenshot_state = 0;
        use_3d_hardware = saved_hardware;
        sprite_hardware_switch = saved_sprites;
        GlFixture::TearDown();
    }
    static std::string shot(int n)
    {
        char name[16];
        std::snprintf(name, sizeof name, "kob_%03d.BMP", n);
        return user_path(name);
    }
    static void forget_shots()
    {
        std::error_code ec;
        for (int n = 0; n < 3; ++n) std::filesystem::remove(shot(n), ec);
    }
    // Frames shown by the given drawer, F12 pressed before the first: the
    // frame on which the first screenshot appeared (-1 for none).
    template <class Show> int frame_of_first_shot(Show show)
    {
        // The key is pressed once and never again in the loop, so a later shot can come only from
        // this request. Five frames are allowed for it to appear.
        key_state[SCREENSHOT_KEY] = 128;
        for (int frame = 0; frame < 5; ++frame) {
            show();
            if (frame == 0) {
                EXPECT_EQ(key_state[SCREENSHOT_KEY], 0) << "the key is taken";
            }
            if (std::filesystem::exists(shot(0))) return frame;
        }
        return -1;
    }
    // The size is asserted before the header is read, since u32 would otherwise run past a short
    // file. 640 is a multiple of four, so the rows have no padding.
    static void expect_a_whole_picture(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
        ASSERT_EQ(b.size(), 640u * 480 + 1078);
        EXPECT_EQ(u32(b, 18), 640u);
        EXPECT_EQ(u32(b, 22), 480u);
    }
    uint32_t saved_hardware = 0, saved_sprites = 0;
};

// The state goes from 0 to 2 on the pass that sees the key, and back to 0 on the next, even though
// the key is down again by then.
TEST_F(ScreenshotKey, AKeyPressWhileOneIsOnItsWayAsksNothingMore)
{
    key_state[SCREENSHOT_KEY] = 128;
    screenshot_frame_pass();
    EXPECT_EQ(screenshot_state, 2);
    key_state[SCREENSHOT_KEY] = 128;
    screenshot_frame_pass();
    EXPECT_EQ(screenshot_state, 0) << "taken, and no second request";
    screenshot_frame_pass();
    EXPECT_TRUE(std::filesystem::exists(shot(0)));
    EXPECT_FALSE(std::filesystem::exists(shot(1)));
}

TEST_F(ScreenshotKey, F12InTheMatchSavesTheFrameAfterIt)
{
    install_match_hooks();
    // Goes through the installed hook table, so the key is tested along the path the match itself
    // uses. Frame 0 takes the request and frame 1 saves, hence the expected 1.
    const int frame = frame_of_first_shot([] { match_hooks.screen.present_frame(); });
    clear_match_hooks();
    EXPECT_EQ(frame, 1);
    expect_a_whole_picture(shot(0));
    EXPECT_FALSE(std::filesystem::exists(shot(1)));
}

TEST_F(ScreenshotKey, F12OnTheReplayScreenSavesTheFrameAfterIt)
{
    clear_game_state_block();
    clear_match_hooks();
    reset_camera_presets();
    reset_replay_screen();
    reset_hud_draw();
    free_replay_node();
    match_globals.men_per_team = 18;
    // Room for four frames with their node records, one more than the three recorded below.
    new_replay_node(4 * (REPLAY_FRAME_SIZE + REPLAY_NODE_SIZE));
    for (uint32_t t = 1; t <= 3; ++t) record_replay_frame(t);
    open_replay_screen();
    const int frame = frame_of_first_shot([] { show_replay_screen_frame(); });
    // The screen, the recording and the shared state are put back before the results are checked.
    close_replay_screen();
    free_replay_node();
    reset_replay_screen();
    reset_hud_draw();
    clear_game_state_block();
    EXPECT_EQ(frame, 1);
    expect_a_whole_picture(shot(0));
}

} // namespace
