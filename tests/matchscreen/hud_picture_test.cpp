// The HUD in drawn pictures: a match set up from the kit's data set on the
// headless 3D display, its frames drawn as the match screen draws them and
// read back before they are shown; then the replay screen's frame.
#include "matchscreen/match_picture_fixture.h"
#include "display/camera_presets.h"
#include "display/hud.h"
#include "display/match_scene.h"
#include "display/hud_draw.h"
#include "display/men_display.h"
#include "display/replay.h"
#include "display/replay_screen.h"
#include "gl3d/d3d.h"
#include "gl3d/display_device.h"
#include "gl3d/hw_camera.h"
#include "gl3d/sprite_queue.h"
#include "gl3d/sprite_sets.h"
#include "gl3d/texture_cache.h"
#include "gl3d/window_shell.h"
#include "host/render_device.h"
#include "match/banners.h"
#include "match/match_driver.h"
#include "match/match_flow.h"
#include "match/match_hooks.h"
#include "match/match_records.h"
#include "matchscreen/match_screen.h"
#include "platform/app_state.h"
#include "platform/controllers.h"
#include "platform/input.h"
#include "platform/mouse.h"
#include "platform/tick_timer.h"
#include "screen/screen.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int W = 640, H = 480;

struct Rgb {
    int r, g, b;
};

std::vector<uint32_t> g_caught;
bool g_was_caught;

// The match screen shows its frame last; the picture is read just before.
void catch_picture()
{
    HostRenderDevice* device = display_3d_device();
    g_was_caught = device && device->read_picture(g_caught.data());
    present_and_clear();
}

class HudPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        NEEDS_A_DISPLAY();
        clear_input_and_screen();
        start_3d_display(0, 0, 0, 1);
        ASSERT_NE(display_3d_device(), nullptr);
        use_3d_hardware = 1;
        sprite_hardware_switch = 1;
        set_screen_display_kind(1); // the texts in the hardware fonts
        // Left as the sprite engine starts: the match's own set-up must put
        // its sprites in screen units.
        set_sprite_option(0);
        enable_sprite_queue();
        reset_sprite_queues();
        reset_replay_screen();
        reset_hud();
        free_replay_node();
        new_replay_node(1u << 20);
        install_match_hooks();
        match_hooks.screen.present_frame = catch_picture;
        g_caught.assign(size_t(W) * H, 0);
        headless_match_setup(MatchRunSettings{});
        for (int t = 0; t < 4000 && match_globals.match_state != CAPTAINS_MEET; ++t) headless_match_tick();
        ASSERT_EQ(match_globals.match_state, CAPTAINS_MEET);
    }
    void TearDown() override
    {
        if (IsSkipped()) return;
        presentation::release_match_resources();
        free_replay_node();
        reset_replay_screen();
        reset_hud();
        free_figure_instances();
        reset_match_scene();
        reset_sprite_queues();
        set_sprite_option(0);
        set_screen_display_kind(0);
        sprite_hardware_switch = 0;
        use_3d_hardware = 0;
        close_hardware_match_display();
    }

    // A second of frames three ticks apart, as the match screen draws them.
    void play_frames()
    {
        g_was_caught = false;
        for (int f = 0; f < 20; ++f) {
            for (int t = 0; t < 3; ++t) headless_match_tick();
            match_tick_record.due = 3;
            render_match_frame();
        }
        ASSERT_TRUE(g_was_caught);
    }
    static Rgb at(int x, int y)
    {
        const uint32_t p = g_caught[size_t(y) * W + x];
        return {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};
    }
    static int count(int x0, int y0, int x1, int y1, const std::function<bool(const Rgb&)>& is)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += is(at(x, y)) ? 1 : 0;
        return n;
    }
    // The first and last x of a row in the side bars' blue (-1, -1: none).
    static std::pair<int, int> blue_span(int y)
    {
        int first = -1, last = -1;
        for (int x = 0; x < W; ++x)
            if (const Rgb c = at(x, y); c.b > 150 && c.r < 90 && c.g < 130) {
                if (first < 0) first = x;
                last = x;
            }
        return {first, last};
    }
};

bool gold(const Rgb& c) { return c.r > 180 && c.g > 140 && c.b < 110; }
bool light(const Rgb& c) { return c.r > 170 && c.g > 170 && c.b > 170; }
bool navy(const Rgb& c) { return c.b > c.r + 10 && c.b > c.g && c.r < 80; }
bool lit_segment(const Rgb& c) { return c.r > 180 && c.g > 170 && c.b < 120; }

} // namespace

TEST_F(HudPicture, TheScorePanelSlidesInWithTheScoresOnIt)
{
    play_frames();
    EXPECT_EQ(clock_panel.offset, 0) << "in place after a second";
    // The panel: gold edges round a dark plate at the top left.
    EXPECT_GT(count(0, 3, 132, 7, gold), 200) << "its top edge";
    EXPECT_GT(count(4, 8, 80, 26, navy), 600) << "its plate";
    // Both teams' "000" stand on it, not under it.
    EXPECT_GT(count(88, 6, 130, 26, light), 20) << "the first score";
    EXPECT_GT(count(88, 30, 130, 50, light), 20) << "the second score";
}

// The toss prompt is the first banner of a match: laid out before any banner
// was drawn, it must still be measured in the banner's own font, one line
// standing above the bottom panels, not two reaching down onto them.
TEST_F(HudPicture, TheTossPromptStandsAboveTheBottomPanels)
{
    // The kit's texts 351 and 352, as the rules join them (the language
    // file stays unloaded: other pictures are drawn without club names).
    const int32_t banner = presentation::open_message_banner(3);
    ASSERT_NE(banner, 0);
    presentation::show_message("Captain, call the toss - up or down, then X, C or V", banner);
    EXPECT_STREQ(hud_text_slots[2].text, "") << "one line: " << hud_text_slots[1].text;
    play_frames();
    ASSERT_EQ(message_banner.offset, 0) << "slid up and holding";
    EXPECT_GT(count(100, 400, 540, 440, light), 20) << "the prompt above the panels";
    // The caps stand from y 440 and the halves from 448, between x 160 and
    // 480: the same frame without the banner is as light there (the ground
    // shows between the pieces).
    const int with_banner = count(160, 440, 480, 480, light);
    clear_message_banner();
    match_tick_record.due = 0;
    render_match_frame();
    EXPECT_EQ(with_banner, count(160, 440, 480, 480, light)) << "none of its letters on the panels";
}

// The fighters' bars on the 3D path: the side-bar models over the resting
// frame, the first man's on the upper row from x 202 rightward, the
// second's on the lower row from 438 leftward, each as long as his stamina.
TEST_F(HudPicture, TheFightersBarsStandOnTheBottomFrame)
{
    PlayerSlot* a = &team_records[0].slots[8];
    PlayerSlot* o = &team_records[1].slots[8];
    a->fight_stamina_max = o->fight_stamina_max = 200;
    a->fight_stamina = 200;
    o->fight_stamina = 100;
    match_globals.fight_pair[0] = a;
    match_globals.fight_pair[1] = o;
    match_globals.match_state = FIGHT;
    presentation::set_fight_bars(202, 438, 202, 438);
    g_was_caught = false;
    for (int f = 0; f < 3; ++f) {
        match_tick_record.due = 3;
        render_match_frame();
    }
    ASSERT_TRUE(g_was_caught);
    // The bars' blue (the side bars' texture) along each row.
    auto span = blue_span;
    const auto upper = span(454), lower = span(465);
    EXPECT_NEAR(upper.first, 202, 1);
    EXPECT_NEAR(upper.second, 437, 1) << "whole";
    EXPECT_NEAR(lower.second, 437, 1);
    EXPECT_NEAR(lower.first, 438 - 118, 2) << "half of his stamina";
    match_globals.match_state = PLAY_ON;
    render_match_frame();
    EXPECT_EQ(span(454).first, -1) << "no fight, no bars";
}

// A kick-out's receivers' countdown on the 3D path: the resting frame with
// the countdown's two halves across it, the upper from x 202 rightward and
// the lower from 436 leftward, each as long as the countdown has run.
TEST_F(HudPicture, TheReceiversCountdownStandsOnTheBottomFrame)
{
    MatchGlobals& m = match_globals;
    m.flow_flags = static_cast<uint16_t>(m.flow_flags & ~TIME_ON);
    const int32_t length = 100;
    presentation::open_side_panel(length);
    m.period_clock -= length; // half of its run: it fills over twice its length
    g_was_caught = false;
    for (int f = 0; f < 3; ++f) {
        match_tick_record.due = 0;
        render_match_frame();
    }
    ASSERT_TRUE(g_was_caught);
    auto span = blue_span;
    const auto upper = span(454), lower = span(465);
    EXPECT_NEAR(upper.first, 202, 1) << "the upper half";
    EXPECT_NEAR(upper.second, 202 + 117, 2) << "half run";
    EXPECT_NEAR(lower.second, 436, 2) << "the lower half";
    EXPECT_NEAR(lower.first, 436 - 117, 2) << "half run";
    // The frame round them: the plates' gold edges.
    EXPECT_GT(count(160, 440, 480, 450, gold), 100) << "the resting frame";
    presentation::close_hud_panels();
    render_match_frame();
    EXPECT_EQ(span(454).first, -1) << "closed, no bar";
}

// A text banner rises from behind the bottom panels and goes down behind
// them: none of its letters is drawn on them on the way, where the post
// between the halves cut its words, and it shows above them as it comes.
TEST_F(HudPicture, ABannerRisesFromBehindTheBottomPanels)
{
    const int32_t banner = presentation::open_message_banner(0);
    ASSERT_NE(banner, 0);
    presentation::show_message("Kick-out Plan - left or right, then X, C or V", banner);
    int rising = 0, shown = 0, going = 0;
    for (int f = 0; f < 60 && message_banner.kind; ++f) {
        match_tick_record.due = 1;
        render_match_frame();
        ASSERT_TRUE(g_was_caught);
        const int32_t offset = message_banner.offset, step = message_banner.step;
        EXPECT_EQ(count(160, 440, 480, 480, light), 0) << "letters on the panels at offset " << offset;
        const int above = count(100, 400, 540, 440, light);
        if (step == 1 && offset > 0 && offset < 20) rising += above > 0;
        if (step == 2) shown += above > 20;
        if (step == 3 && offset < 20) going += above > 0;
    }
    EXPECT_GT(rising, 0) << "seen as it rises";
    EXPECT_GT(shown, 0) << "seen at rest";
    EXPECT_GT(going, 0) << "seen as it goes";
}

// At a set-up a person reads our prompt on the band above the bottom panels,
// and a man standing low on the screen has his name there too: the name's
// white letters across the prompt's made it unreadable. While the prompt
// shows the name is left out and every pixel of the prompt's lines is the
// prompt's; over a banner of the match's own the name is drawn as ever.
TEST_F(HudPicture, AtASetUpNoNameCrossesThePrompt)
{
    MatchGlobals& m = match_globals;
    for (int t = 0; t < 6000 && m.match_state != CENTRE_BOUNCE_READY; ++t) headless_match_tick();
    ASSERT_EQ(m.match_state, CENTRE_BOUNCE_READY);
    // Frames without ticks from here: the set-up and its picture stand.
    const auto frame = [] {
        g_was_caught = false;
        match_tick_record.due = 0;
        render_match_frame();
        ASSERT_TRUE(g_was_caught);
    };
    clear_message_banner(); // the toss's result
    const int32_t banner = presentation::open_message_banner(3);
    ASSERT_NE(banner, 0);
    presentation::show_message("Your set-up - up or down, then a button", banner);
    for (int f = 0; f < 60 && message_banner.step == 1; ++f) {
        match_tick_record.due = 3;
        render_match_frame();
    }
    ASSERT_EQ(message_banner.offset, 0) << "slid up and holding";
    m.prompt_banner = TEXT_CHOOSE_SETUP;
    select_hud_font(1);
    const char* line = hud_text_slots[1].text;
    const int32_t w = hud_text_width(line);
    const int32_t left = 320 - w / 2, top = hud_text_slots[1].y;
    const int32_t bottom = std::min(top + hud_text_height(line), 440);

    // A man of the first team put where his name lies across the prompt's
    // line (a name is drawn centred at his place on the screen).
    for (TeamRecord& t : team_records) t.name_labels = 0;
    frame();
    const auto place_error = [&](const PlayerSlot& man) {
        const float p[3] = {man.x * 256 / 655.36f, man.z * 256 / 655.36f, man.y * 256 / 655.36f};
        int32_t sx = 0, sy = 0;
        // Out of view the point stands at the screen's edge toward him.
        const int32_t out_of_view = project_to_screen(p, &sx, &sy) ? 0 : 2000;
        return out_of_view + std::abs(sx - 320) + std::abs(sy - top);
    };
    // The man nearest that place on the screen is moved the rest of the way.
    PlayerSlot* nearest = &team_records[0].slots[0];
    for (int i = 0; i < GROUND_MEN; ++i)
        if (place_error(team_records[0].slots[i]) < place_error(*nearest)) nearest = &team_records[0].slots[i];
    PlayerSlot& man = *nearest;
    ASSERT_NE(man.person, nullptr);
    man.x_frac = man.y_frac = 0;
    for (int32_t step = 4096; step >= 1; step /= 2)
        for (bool moved = true; moved;) {
            moved = false;
            for (int16_t* at : {&man.x, &man.y})
                for (int32_t d : {step, -step}) {
                    const int32_t before = place_error(man);
                    *at += d;
                    if (place_error(man) < before) moved = true;
                    else *at -= d;
                }
        }
    ASSERT_LE(place_error(man), 2) << "his name at the prompt's line: " << man.x << ", " << man.y;

    frame();
    const std::vector<uint32_t> without_names = g_caught;
    EXPECT_GT(count(left, top, left + w, bottom, light), 50) << "the prompt's letters";
    const auto changed = [&] {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < left + w; ++x) n += g_caught[size_t(y) * W + x] != without_names[size_t(y) * W + x];
        return n;
    };
    team_records[0].name_labels = 1; // every man of his team named
    frame();
    EXPECT_EQ(changed(), 0) << "the whole prompt, and nothing over it";
    m.prompt_banner = 0;
    frame();
    EXPECT_GT(changed(), 20) << "a banner of the match's own: his name across it";
}

TEST_F(HudPicture, TheReplayScreenShowsItsPanelDigitsAndPointer)
{
    open_replay_screen();
    uint32_t now = 1000;
    replay_screen.stamp_a = now;
    for (int f = 0; f < 10; ++f) {
        replay_screen_frame(now += 20);
        present_and_clear();
        replay_panel_pass(400, 300, 0, 0);
        presentation::draw_match_scene();
    }
    HostRenderDevice* device = display_3d_device();
    ASSERT_TRUE(device->read_picture(g_caught.data()));
    close_replay_screen();

    const int x = replay_screen.panel_x, y = replay_screen.panel_y;
    EXPECT_GT(count(x, y - 1, x + 170, y + 3, gold), 250) << "the panel's top edge at " << x << ", " << y;
    EXPECT_GT(count(x + 2, y + 2, x + 168, y + 54, navy), 2000) << "its plate and buttons";
    // "00:00" in lit segments in the clock's well.
    EXPECT_GT(count(x + 12, y + 10, x + 50, y + 22, lit_segment), 20) << "the clock's digits";
    // The pointer (black edged, white inside) where the mouse stands.
    EXPECT_GT(count(400, 300, 411, 316, light), 10) << "the pointer";
}
