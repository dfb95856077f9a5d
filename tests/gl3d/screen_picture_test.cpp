// One headless screen drawn as the menus draw it: the kit's hardware font
// and sprite set queued over a cleared picture, flushed, and read back; then
// a wipe half closed over the same screen.
#include "gl3d/display_device.h"
#include "host/host_test_hooks.h"
#include "gl3d/gl.h"
#include "gl3d/hw_camera.h"
#include "gl3d/hw_fonts.h"
#include "gl3d/render_state.h"
#include "gl3d/sprite_queue.h"
#include "gl3d/sprite_sets.h"
#include "gl3d/texture_cache.h"
#include "gl3d/texture_manager.h"
#include "gl3d/timer_pool.h"
#include "gl3d/transitions.h"
#include "gl3d/window_shell.h"
#include "gl3d/d3d.h"
#include "host/clock.h"
#include "host/paths.h"
#include "host/render_device.h"
#include "platform/app_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace screen_picture_test {
namespace {

uint32_t g_now = 0;
uint32_t test_clock() { return g_now; }

struct Rgb {
    int r, g, b;
};

class ScreenPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::remove(host_user_file("devconfig.dat"));
        g_now = 0;
        host_set_clock(test_clock);
        reset_render_state_cache();
        reset_texture_cache();
        tex_destroy_all();
        reset_hw_fonts();
        reset_sprite_sets();
        reset_timer_pool();
        reset_hw_camera();
        app_active = 1;
        app_suspended = 0;
        start_3d_display(0, 0, 0, 1);
        device = display_3d_device();
        ASSERT_NE(device, nullptr);
        reset_hw_transitions();
        init_sprite_engine();
        sprite_hardware_switch = 1;
        set_sprite_option(1);
        // The screens' default states: vertex colours, blending by source alpha.
        set_colour_mode(2, 0xFFFFFFFF);
        set_blend_mode(4, 5);
        picture.resize(PICTURE_WIDTH * PICTURE_HEIGHT);
    }
    void TearDown() override
    {
        reset_hw_fonts();
        reset_sprite_sets();
        reset_texture_cache();
        tex_destroy_all();
        reset_hw_transitions();
        reset_timer_pool();
        sprite_hardware_switch = 0;
        host_set_clock(nullptr);
        glw_destroy_window();
        free_driver_list();
        refresh_display_info();
        reset_display_device();
    }

    // Queues the screen: the HUD's toss choice panel, its ball marker, and a
    // word in yellow.
    void queue_screen(int32_t set, int32_t font)
    {
        constexpr uint32_t TOSS_PANEL = 69, BALL_MARKER = 72;
        queue_sprite(sprite_set_frame(set, TOSS_PANEL), 100, 100, 0, 20, 256, 0);
        queue_sprite(sprite_set_frame(set, BALL_MARKER), 132, 112, 0, 30, 256, 0); // over the panel's middle
        float at[2] = {300, 200};
        draw_hw_string("KOB", at, 0, font);
    }

    void draw_frame(int32_t set, int32_t font)
    {
        begin_scene();
        device->clear(0xFF000040, 1.0f);
        queue_screen(set, font);
        flush_sprites();
        end_scene();
        ASSERT_TRUE(device->read_picture(picture.data()));
    }

    Rgb at(int x, int y) const
    {
        uint32_t c = picture[static_cast<size_t>(y) * PICTURE_WIDTH + x];
        return {int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)};
    }
    static void expect(Rgb a, Rgb e, int tolerance, const char* what)
    {
        EXPECT_NEAR(a.r, e.r, tolerance) << what;
        EXPECT_NEAR(a.g, e.g, tolerance) << what;
        EXPECT_NEAR(a.b, e.b, tolerance) << what;
    }

    HostRenderDevice* device = nullptr;
    std::vector<uint32_t> picture;
};

TEST_F(ScreenPicture, KitFontAndSpritesThroughTheQueue)
{
    int32_t font = create_hw_font("front_en\\font\\hw\\newlarge2.lkf");
    ASSERT_GE(font, 0);
    ASSERT_GT(hw_font_metrics(font)->glyph_count, 0u) << "the kit's font is in the data set";
    set_hw_font_colour(font, 0xFFFFFF00);
    set_hw_text_queued(1);
    std::vector<uint8_t> animation(4096); // as the HUD gives it
    int32_t set = load_sprite_set("game_gfx\\hardware\\panels.sph", animation.data(), 4096);
    ASSERT_GE(set, 0);
    ASSERT_NE(sprite_set_frame(set, 0), nullptr);

    draw_frame(set, font);
    const Rgb clear{0, 0, 0x40};
    expect(at(101, 101), {0xE8, 0xC0, 0x40}, 9, "the panel's border");
    expect(at(103, 103), {0x0D, 0x1A, 0x40}, 9, "the panel's see-through face");
    expect(at(140, 117), {0xB0, 0x28, 0x18}, 9, "the ball over the panel (drawn later: deeper)");
    expect(at(140, 120), {240, 240, 240}, 9, "its seam");
    // K's top left is ink, the next columns paper (each glyph pixel is 2 x 2,
    // and the overlay's screen units are the picture's pixels).
    expect(at(301, 201), {255, 255, 0}, 2, "yellow ink");
    expect(at(302, 202), clear, 2, "paper between the strokes");
    expect(at(308, 201), {255, 255, 0}, 2, "K's right arm");
    expect(at(308, 202), clear, 2, "under it, paper");
    expect(at(301, 199), clear, 2, "above the line");

    // Half way through a wipe whose right edge sweeps left: the right of the
    // picture is no longer drawn.
    start_hw_transition(2, 1000, 0);
    g_now += 500;
    step_hw_transition();
    draw_frame(set, font);
    expect(at(630, 10), clear, 0, "beyond the wipe");
    int32_t x, y, w, h;
    get_requested_viewport(&x, &y, &w, &h);
    EXPECT_EQ(w, 322);
    g_now += 500;
    step_hw_transition();
    EXPECT_FALSE(hw_transition_running());
}

// The places where a line of pixels turns to ink, and how far each run goes.
struct InkRun {
    int start, length;
    bool operator==(const InkRun&) const = default;
    friend void PrintTo(const InkRun& r, std::ostream* os) { *os << r.start << "+" << r.length; }
};
template <class Ink> std::vector<InkRun> ink_runs(int from, int to, Ink ink)
{
    std::vector<InkRun> runs;
    for (int p = from; p < to; ++p)
        if (ink(p)) {
            if (runs.empty() || runs.back().start + runs.back().length != p) runs.push_back({p, 0});
            ++runs.back().length;
        }
    return runs;
}

// The kit's glyphs have strokes a pixel wide: each must come out on pixels of
// its own, across the whole screen, or a letter loses a stroke ("Kicked" read
// "Kcked"). A row of i's across the picture and a column of bars down it, in
// each of the kit's hardware fonts: every stroke where its pen put it, as wide
// and as tall as its glyph.
TEST_F(ScreenPicture, EveryStrokeOfTheKitsFontsKeepsItsPixel)
{
    const char* const fonts[] = {"front_en\\font\\hw\\NewSmall3.LKF", "front_en\\font\\hw\\newlarge2.lkf",
                                 "front_en\\font\\hw\\Smallest.LKF", "game_gfx\\hardware\\black.lkf",
                                 "game_gfx\\hardware\\alfont.lkf"};
    set_hw_text_queued(1);
    for (const char* name : fonts) {
        const int32_t font = create_hw_font(name);
        ASSERT_GE(font, 0) << name;
        ASSERT_NE(hw_font_metrics(font), nullptr) << name;
        const HwFontMetrics& m = *hw_font_metrics(font);
        // A font that was not read has no glyphs to look up.
        ASSERT_TRUE(m.first <= 'i' && '|' < m.first + m.glyphs.size()) << name << ": no glyphs of i and |";
        const HwGlyph& i = m.glyphs['i' - m.first];
        const HwGlyph& bar = m.glyphs['|' - m.first];
        const int scale = i.height / 7; // the typeface has seven rows
        ASSERT_GT(scale, 0) << name;
        const int count = 600 / i.advance, line = static_cast<int>(m.line_height), lines = 470 / line;
        begin_scene();
        device->clear(0xFF000040, 1.0f);
        float row_at[2] = {2, 40};
        draw_hw_string(std::string(static_cast<size_t>(count), 'i'), row_at, 0, font);
        std::string bars;
        for (int k = 0; k < lines; ++k) bars += "|\n";
        float column_at[2] = {620, 2};
        draw_hw_string(bars, column_at, 0, font);
        flush_sprites();
        end_scene();
        ASSERT_TRUE(device->read_picture(picture.data()));

        std::vector<InkRun> stems, expected;
        for (int k = 0; k < count; ++k) expected.push_back({2 + k * i.advance, i.width});
        const int stem_row = 40 + 4 * scale; // below the i's dot
        stems = ink_runs(0, 610, [&](int x) { return at(x, stem_row).r > 128; });
        EXPECT_EQ(stems, expected) << name << ": the row of i's";
        expected.clear();
        for (int k = 0; k < lines; ++k) expected.push_back({2 + k * line, bar.height});
        const int bar_column = 620 + bar.width / 2;
        EXPECT_EQ(ink_runs(0, PICTURE_HEIGHT, [&](int y) { return at(bar_column, y).r > 128; }), expected)
            << name << ": the column of bars";
        free_hw_font(font);
    }
}

} // namespace
} // namespace screen_picture_test
