/*
 * Tests the replay buffer and sound option screens, either by calling their open, apply and close
 * functions directly or by running the whole screen under a script. The sound screen edits
 * settings_scratch and can make a level heard at once; OK copies the edits to user_settings, and
 * closing sets the running levels from what is stored. The replay screen keeps its value in
 * replay_buffer_state, though opening it may already correct the stored size. The allocator limit
 * must be in place before the replay screen opens, since the slider's range follows from it.
 */
#include "control_fixture.h"

#include "frontend/controller_config.h"
#include "frontend/option_screens.h"
#include "platform/memory.h"
#include "platform/settings.h"
#include "platform/sound.h"
#include "screen/screen.h"
#include "screen/screen_services.h"
#include "display/replay.h"

#include <cstring>
#include <string>

namespace {

// Keeps copies of the stored settings and of the running sound levels, because the tests change
// the two separately.
struct OptionScreens : Controls {
    settings_record saved{};
    ActiveSoundLevels saved_levels{};
    void SetUp() override
    {
        Controls::SetUp();
        std::memcpy(&saved, &user_settings, sizeof saved);
        saved_levels = active_sound_levels;
        default_settings(user_settings);
        reset_option_screens();
        prepare_option_screens();
        // Starts without a replay buffer, so a capacity found later comes from the test itself.
        free_replay_node();
    }
    void TearDown() override
    {
        reset_option_screens();
        // Lifted here as well, in case a test stopped before lifting its own limit.
        alloc_limit_block_size(0);
        std::memcpy(&user_settings, &saved, sizeof user_settings);
        active_sound_levels = saved_levels;
        Controls::TearDown();
    }
    // Takes the first control of the list, so it fits just those lists whose slider comes first.
    static A_SLIDER_CONTROL* only_slider(control_list* list)
    {
        return slider_record(static_cast<control*>(list->first->data));
    }
};

// --- Replay buffer ---

TEST_F(OptionScreens, TheReplaySliderRunsOverWhatCanBeAllocated)
{
    struct Case {
        const char* name;
        uint32_t largest; // the biggest block the allocator will give
        uint32_t stored;
        int32_t minimum, maximum, value, step;
        uint32_t stored_after;
    };
    // Sizes are stored in bytes and shown in kilobytes, so 2u << 20 opens as 2048. The step is a
    // tenth of the range, rounded down: (3072 - 1024) / 10 = 204. At exactly 1 MB the maximum is
    // 1025, which keeps the range from being empty, and the step comes to 0.
    const Case cases[] = {
        {"3 MB", 3u << 20, 2u << 20, 1024, 3072, 2048, 204, 2u << 20},
        {"plenty is capped at 8 MB", 64u << 20, 1u << 20, 1024, 8192, 1024, 716, 1u << 20},
        {"half a megabyte stored opens as 1024", 4u << 20, 512u << 10, 1024, 4096, 1024, 307, 1u << 20},
        {"too big a size is lowered at once", 2u << 20, 6u << 20, 1024, 2048, 2048, 102, 2u << 20},
        {"less than 1 MB runs from 0", 600u << 10, 300u << 10, 0, 600, 300, 60, 300u << 10},
        {"exactly 1 MB still divides", 1u << 20, 1u << 20, 1024, 1025, 1024, 0, 1u << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        user_settings.replay_buffer_size = c.stored;
        alloc_limit_block_size(c.largest);
        replay_buffer_open(nullptr);
        // The limit matters while the screen opens; it is lifted before the checks.
        alloc_limit_block_size(0);
        EXPECT_EQ(replay_buffer_state.minimum, c.minimum);
        EXPECT_EQ(replay_buffer_state.maximum, c.maximum);
        EXPECT_EQ(replay_buffer_state.value, c.value);
        EXPECT_EQ(only_slider(replay_buffer_state.controls)->settings.page_up, c.step);
        EXPECT_EQ(user_settings.replay_buffer_size, c.stored_after) << "the correction is kept even on Back";
        replay_buffer_frame(nullptr);
        EXPECT_EQ(std::string(replay_buffer_state.text), std::to_string(c.value) + " k");
        replay_buffer_close(nullptr);
    }
}

// With 600 KB to be had the slider runs from 0 to 600, so 500 is a value it can hold, yet OK
// stores 1 MB. The capacity counts whole frames, each taken together with its node.
TEST_F(OptionScreens, ReplayOKStoresAtLeastAMegabyteAndSetsTheBufferUp)
{
    user_settings.replay_buffer_size = 300u << 10;
    alloc_limit_block_size(600u << 10);
    replay_buffer_open(nullptr);
    alloc_limit_block_size(0);
    replay_buffer_state.value = 500;
    apply_replay_buffer(nullptr, nullptr, nullptr);
    EXPECT_EQ(user_settings.replay_buffer_size, 1u << 20);
    EXPECT_EQ(replay_buffer.capacity, (1u << 20) / (REPLAY_FRAME_SIZE + REPLAY_NODE_SIZE));
    // OK set the replay buffer up, and closing the screen is not relied on to free it.
    free_replay_node();
    replay_buffer_close(nullptr);
}

TEST_F(OptionScreens, TheReplayScreenRunsAndBackKeepsTheSize)
{
    user_settings.replay_buffer_size = 2u << 20;
    alloc_limit_block_size(4u << 20);
    // The value changes on frame 3 and Esc comes on frame 5, so the edit is in place when the
    // screen is left. Neither the stored size nor the buffer's capacity may follow it.
    PointerScript::start([](menu_screen* s, int f) {
        if (s != &replay_buffer_screen) return;
        if (f == 3) replay_buffer_state.value = 3000;
        if (f == 5) key_state[KEY_ESCAPE] = 0x80;
    });
    run_front_end_screen(&replay_buffer_screen);
    alloc_limit_block_size(0);
    EXPECT_EQ(front_end_state.result, 2);
    EXPECT_EQ(user_settings.replay_buffer_size, 2u << 20);
    EXPECT_EQ(replay_buffer.capacity, 0u);
    EXPECT_EQ(active_icon_table.count, 0);
}

// --- Sound ---

TEST_F(OptionScreens, OpeningSetsTheFixedLevelsAndTheSwitchTexts)
{
    // With the effects alone switched off the two texts must differ; index 1 belongs to the
    // effects.
    user_settings.sfx = 0;
    // Differs from the default of 127, so the running level checked below must come from this
    // setting.
    user_settings.crowd_volume = 64;
    sound_test_menu(nullptr);
    EXPECT_EQ(user_settings.fourth_level, 255u);
    EXPECT_EQ(user_settings.master_level, 255u);
    EXPECT_EQ(user_settings.drive_letter, 67u);
    EXPECT_STREQ(sound_test_state.switch_text[0], "on");
    EXPECT_STREQ(sound_test_state.switch_text[1], "off");
    EXPECT_EQ(active_sound_levels.crowd_volume, 64) << "the master level 255 leaves the levels as they are";
    EXPECT_EQ(sound_test_state.controls->count, 3);
    sound_test_close(nullptr);
}

// The playing flag and the voice are kept apart: the test button flips the flag even with the
// switch off, but the voice stays at -1. Switching the sound back on clears the flag.
TEST_F(OptionScreens, TestButtonsOnlyPlayWithTheirSoundSwitchedOn)
{
    sound_test_menu(nullptr);
    toggle_effects(nullptr, nullptr, nullptr);
    EXPECT_EQ(settings_scratch.sfx, 0u);
    test_effects(nullptr, nullptr, nullptr);
    EXPECT_EQ(sound_test_state.playing[SOUND_EFFECTS], 1) << "the flag toggles";
    EXPECT_EQ(sound_test_state.voices[SOUND_EFFECTS], -1) << "but nothing plays";
    toggle_effects(nullptr, nullptr, nullptr);
    EXPECT_EQ(settings_scratch.sfx, 1u);
    EXPECT_EQ(sound_test_state.playing[SOUND_EFFECTS], 0) << "switching back on does not start it";
    sound_test_close(nullptr);
}

TEST_F(OptionScreens, SoundOKCommitsWithResultTwoAndBackRestoresTheRunningLevels)
{
    sound_test_menu(nullptr);
    settings_scratch.commentary_volume = 40;
    // Makes the edit heard at once without storing it, so closing without OK has to bring 127
    // back.
    apply_volume_levels(settings_scratch);
    EXPECT_EQ(active_sound_levels.commentary_volume, 40);
    sound_test_close(nullptr); // Back
    EXPECT_EQ(active_sound_levels.commentary_volume, 127) << "the live levels again";
    EXPECT_EQ(user_settings.commentary_volume, 127u);

    sound_test_menu(nullptr);
    settings_scratch.crowd_volume = 10;
    settings_scratch.commentary = 0;
    apply_sound_settings(nullptr, nullptr, nullptr);
    EXPECT_EQ(front_end_state.result, 2);
    EXPECT_EQ(user_settings.crowd_volume, 10u);
    EXPECT_EQ(active_sound_levels.crowd_volume, 10);
    EXPECT_EQ(active_sound_levels.commentary, 0u);
    // The same close as on Back, but user_settings now holds 10, so the level stays.
    sound_test_close(nullptr);
    EXPECT_EQ(active_sound_levels.crowd_volume, 10);
}

// One step is 127 / 10 = 12, rounded down, so a single decrease takes 127 to 115.
TEST_F(OptionScreens, AVolumeSliderStepsByATenthAndAppliesAtOnce)
{
    PointerScript::start([](menu_screen* s, int f) {
        if (s != &sound_config_screen) return;
        A_SLIDER_CONTROL* crowd = slider_record(static_cast<control*>(list_nth(sound_test_state.controls, 2)->data));
        if (f == 3) {
            // The button is marked clicked and its handler called by hand; the outcome is read a
            // frame later.
            crowd->display.decrease.state = ICON_CLICKED;
            slider_decrease(nullptr, &crowd->display.decrease, nullptr);
        }
        if (f == 4) {
            EXPECT_EQ(settings_scratch.crowd_volume, 115u);
            EXPECT_EQ(active_sound_levels.crowd_volume, 115);
            key_state[KEY_ESCAPE] = 0x80;
        }
    });
    run_front_end_screen(&sound_config_screen);
    // OK gives 2 on this screen as well, so it is the stored level, not the result, that tells
    // Back from OK.
    EXPECT_EQ(front_end_state.result, 2);
    EXPECT_EQ(user_settings.crowd_volume, 127u) << "Back keeps the old level";
    EXPECT_EQ(active_sound_levels.crowd_volume, 127);
    EXPECT_EQ(active_icon_table.count, 0);
}

} // namespace

namespace {

TEST_F(OptionScreens, TheSoundScreenDrawsItsThreeSliders)
{
    // Starting from -1, the checks below fail if the script never gets to frame 30.
    int32_t tracks[3] = {-1, -1, -1};
    PointerScript::start([&](menu_screen* s, int f) {
        if (s != &sound_config_screen || f != 30) return;
        const int32_t y[3] = {142, 267, 392};
        // A thin strip from x 290 to 380 is sampled on each slider's row, the rows being 125
        // pixels apart. More than 60 lit pixels mean the slider spans most of the strip.
        for (int k = 0; k < 3; ++k) tracks[k] = lit_pixels(290, y[k], 380, y[k] + 1);
        key_state[KEY_ESCAPE] = 0x80;
    });
    run_front_end_screen(&sound_config_screen);
    for (int k = 0; k < 3; ++k) EXPECT_GT(tracks[k], 60) << "slider " << k << " crosses its row";
}

} // namespace
