#include "../platform/input_fixture.h"
#include "match/match_driver.h"
#include "display/camera_presets.h"
#include "gl3d/angle_maths.h"
#include "match/game_tick.h"
#include "match/match_flow.h"
#include "match/match_hooks.h"
#include "match/match_setup.h"
#include "match/match_records.h"
#include "matchscreen/match_screen.h"
#include "model/anim_table.h"
#include "model/skeleton.h"
#include "platform/controllers.h"
#include "platform/app_state.h"
#include "platform/input.h"
#include "platform/tick_timer.h"
#include "host/host_test_hooks.h"
#include "host/events.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

int frames;
int escape_after;

class MatchScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        clear_match_hooks();
        std::memset(key_state, 0, sizeof key_state);
        for (controller_record& c : controllers)
            c.side = 0;
        headless_match_setup(MatchRunSettings{});
        // One tick a frame, whatever the wall clock does.
        create_timer(62, 1, &match_tick_record, game_tick, 0);
        frames = 0;
        escape_after = -1;
        match_hooks.screen.present_frame = [] {
            ++frames;
            if (frames == escape_after)
                key_state[KEY_ESCAPE] = 0x80;
        };
    }
    void TearDown() override
    {
        clear_match_hooks();
        std::memset(key_state, 0, sizeof key_state);
    }
};

} // namespace

TEST_F(MatchScreen, EscLeavesTheLoopWithExitCodeThree)
{
    escape_after = 30;
    play_match(INIT_NEW_MATCH);
    EXPECT_EQ(match_globals.init_mode, 3);
    EXPECT_TRUE(match_globals.flow_flags & LEAVE);
    EXPECT_GE(frames, 30);
    EXPECT_LE(frames, 32) << "the closing transition ends in the next frame";
    EXPECT_EQ(message_keys_enabled, 1u);
}

// The match reads its keys in its ticks: a frame waits until a tick is due
// before it reads them, so an Esc tapped (down and up between two polls) just
// after a frame is taken by the next frame's tick, not read in a frame that
// runs none and lost.
class MatchScreenKeys : public input_test::InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        if (IsSkipped()) return;
        start();
        clear_match_hooks();
        std::memset(key_state, 0, sizeof key_state);
        for (controller_record& c : controllers)
            c.side = 0;
        headless_match_setup(MatchRunSettings{});
        // The frames' waits move the test's clock on.
        host_set_sleep([](uint32_t ms) { input_test::g_now += ms; });
        create_timer(62, 0, &match_tick_record, game_tick, 0); // by the test's clock
        restart_timer(&match_tick_record);
        // Into the line-up, past the first ticks' camera cut.
        for (int frame = 0; frame < 30; ++frame) {
            match_frame_once();
            input_test::g_now += 16;
        }
        match_frame_once();
    }
    void TearDown() override
    {
        host_set_sleep(nullptr);
        clear_match_hooks();
        std::memset(key_state, 0, sizeof key_state);
        InputTest::TearDown();
    }
};

TEST_F(MatchScreenKeys, AnEscTappedBetweenTwoFramesIsTakenByTheNextFramesTick)
{
    ASSERT_EQ(match_globals.ticks_halted, 0);
    ASSERT_EQ(match_globals.pending_cut_state, -1);
    input_test::press(KEY_ESCAPE);
    input_test::release(KEY_ESCAPE);
    const uint32_t ticks = match_tick_record.tick_number;
    const uint32_t before = input_test::g_now;
    match_frame_once(); // no tick is due yet: the frame waits for one
    EXPECT_GT(input_test::g_now, before);
    EXPECT_GT(match_tick_record.tick_number, ticks);
    // On the 3D path the leave starts its closing transition.
    EXPECT_EQ(match_globals.ticks_halted, 1) << "the Esc was taken";
    EXPECT_EQ(match_globals.leave_exit_code, 3);
}

// While a cut runs the match on in the dark no frame is shown, but the
// window is still answered every frame: its messages (a close among them)
// do not wait for the picture to come back.
TEST_F(MatchScreen, TheWindowIsAnsweredWhileACutRunsInTheDark)
{
    MatchGlobals& m = match_globals;
    m.pending_cut_state = CENTRE_BOUNCE_READY;
    m.closing_transition_running = 0;
    const uint32_t was_active = app_active, was_suspended = app_suspended;
    app_active = 1; // the pump waits while the program is inactive
    app_suspended = 0;
    host_clear_messages();
    host_post_message(HostMessage{HOST_WM_MOUSEMOVE, 0, 0});
    match_frame_once();
    EXPECT_EQ(frames, 0) << "the screen stays dark";
    HostMessage left{};
    EXPECT_FALSE(host_peek_message(&left)) << "the window's messages were taken";
    host_clear_messages();
    app_active = was_active;
    app_suspended = was_suspended;
}

// The P pause draws the match screen's own frames: it lends them to the
// table for its loop, over the headless presentation's answer ("no screen")
// or an empty entry, and gives the table back as it was; a presentation that
// brings its own pause keeps it.
TEST_F(MatchScreen, ThePauseDrawsThisScreensFramesUnlessThePresentationBringsItsOwn)
{
    static int32_t (*pause_in_loop)();
    const auto own_pause = [] { return int32_t{1}; };
    struct Case {
        const char* installed;
        int32_t (*entry)();
        bool lent;
    } cases[] = {
        {"the headless presentation's", headless_presentation.screen.run_pause_frame, true},
        {"none", nullptr, true},
        {"a presentation's own", own_pause, false},
    };
    for (const Case& c : cases) {
        SetUp();
        escape_after = 30;
        pause_in_loop = nullptr;
        match_hooks.screen.run_pause_frame = c.entry;
        match_hooks.screen.present_frame = [] {
            pause_in_loop = match_hooks.screen.run_pause_frame;
            if (++frames == escape_after)
                key_state[KEY_ESCAPE] = 0x80;
        };
        play_match(INIT_NEW_MATCH);
        ASSERT_GE(frames, 30) << c.installed;
        EXPECT_NE(pause_in_loop, nullptr) << c.installed;
        EXPECT_EQ(pause_in_loop != c.entry, c.lent) << c.installed;
        EXPECT_NE(pause_in_loop, headless_presentation.screen.run_pause_frame) << c.installed << ": a screen to draw";
        EXPECT_EQ(match_hooks.screen.run_pause_frame, c.entry) << c.installed << ": given back";
    }
}

// The match's first picture comes after its first tick: before it no camera
// is placed for the match, and a picture would show wherever the last one
// looked (at the first match, a close-up of the stand) before the view of
// the centre.
TEST_F(MatchScreen, TheFirstPictureComesAfterTheMatchsFirstTick)
{
    static int ticks, ticks_at_first_picture;
    ticks = 0;
    ticks_at_first_picture = -1;
    create_timer(62, 1, &match_tick_record, [](uint32_t n) { ++ticks, game_tick(n); }, 0);
    match_hooks.screen.present_frame = [] {
        if (++frames == 1)
            ticks_at_first_picture = ticks;
        if (frames == 5)
            key_state[KEY_ESCAPE] = 0x80;
    };
    play_match(INIT_NEW_MATCH);
    EXPECT_GE(frames, 5) << "the loop ran";
    EXPECT_GE(ticks_at_first_picture, 1);
}

TEST_F(MatchScreen, ANewMatchForgetsTheLastOnesEnd)
{
    match_globals.flow_flags = LEAVE_OVER | MATCH_PLAYED | LEAVE;
    escape_after = 5;
    play_match(INIT_NEW_MATCH);
    EXPECT_GE(frames, 5) << "the loop ran";
}

TEST_F(MatchScreen, ARestartAfterTheMatchIsOverEndsBeforeTheFirstFrame)
{
    match_globals.flow_flags |= LEAVE_OVER;
    match_globals.init_mode = 1;
    play_match(INIT_RELOAD_LINEUPS);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(match_globals.init_mode, 0) << "over: exit code 0";
}

TEST_F(MatchScreen, NameLabelsByTheTeamsChoice)
{
    match_globals.match_state = PLAY_ON;
    team_records[0].name_labels = 1;
    team_records[1].name_labels = 3;
    match_globals.ball_holder = &team_records[1].slots[6];
    PlayerSlot* men[64];
    EXPECT_EQ(name_label_men(men, 64), 18 + 1);
    EXPECT_EQ(men[18], &team_records[1].slots[6]);
    match_globals.match_state = PRE_MATCH;
    EXPECT_EQ(name_label_men(men, 64), 0);
}

TEST_F(MatchScreen, KeypadTunesOnlyTheCurrentPreset)
{
    init_camera_system();
    camera_view = VIEW_WIDE_CHASE;
    adjust_camera_by_keys(); // nothing held: the presets only move on
    const CameraPreset before0 = camera_presets[VIEW_WIDE_CHASE];
    const CameraPreset before1 = camera_presets[VIEW_CLOSE_CHASE];
    adjust_camera_by_keys();
    EXPECT_EQ(camera_presets[VIEW_WIDE_CHASE].distance, before0.distance);
    EXPECT_EQ(camera_presets[VIEW_WIDE_CHASE].fov_target, before0.fov_target);

    key_state[KEY_PAD_8] = 0x80;
    key_state[KEY_PAD_9] = 0x80;
    adjust_camera_by_keys();
    adjust_camera_by_keys();
    EXPECT_EQ(camera_presets[VIEW_WIDE_CHASE].distance, before0.distance + 200);
    EXPECT_EQ(camera_presets[VIEW_WIDE_CHASE].fov_target, before0.fov_target + 2);
    key_state[KEY_PAD_2] = 0x80; // opposite keys cancel
    key_state[KEY_PAD_3] = 0x80;
    adjust_camera_by_keys();
    EXPECT_EQ(camera_presets[VIEW_WIDE_CHASE].distance, before0.distance + 200);
    EXPECT_EQ(camera_presets[VIEW_WIDE_CHASE].fov_target, before0.fov_target + 2);
    EXPECT_EQ(camera_presets[VIEW_CLOSE_CHASE].distance, before1.distance);
    EXPECT_EQ(camera_presets[VIEW_CLOSE_CHASE].fov_target, before1.fov_target);
}

// The first menu comes up without the match's sine tables: the first match
// fills them. The model and the animations are the game's from its start: a
// match reads neither again.
TEST_F(MatchScreen, TheFirstMatchFillsTheSineTablesAndReadsNoModelOrAnimation)
{
    ASSERT_TRUE(animations_loaded());
    // As the program starts: the tables empty.
    std::memset(fine_sine_table, 0, sizeof fine_sine_table);
    std::memset(fine_cosine_table, 0, sizeof fine_cosine_table);
    std::memset(fine_tangent_table, 0, sizeof fine_tangent_table);
    ASSERT_FALSE(sincos_table_built());
    const ModelContainer* model = player_model.model;
    const PafAnimation* stand = animation_data(0);
    ASSERT_NE(stand, nullptr);
    escape_after = 3;
    play_match(INIT_NEW_MATCH);
    ASSERT_TRUE(sincos_table_built());
    EXPECT_EQ(fine_sine_table[ANGLE_UNITS / 4], 65536);
    EXPECT_EQ(fine_cosine_table[0], 65536);
    EXPECT_EQ(fine_cosine_table[ANGLE_UNITS / 2], -65536);
    EXPECT_EQ(fine_tangent_table[ANGLE_UNITS / 8], 65536);
    EXPECT_EQ(fine_tangent_table[ANGLE_UNITS / 4], INT32_MIN);
    frames = 0;
    play_match(INIT_NEW_MATCH);
    EXPECT_EQ(player_model.model, model);
    EXPECT_EQ(animation_data(0), stand);
}

// A display four times as fast as the tick: the keys are read only in frames
// that run a tick, so a key held down for a single frame reaches a tick every
// time (read in a frame without one, the next read would take it as held, not
// pressed). The key is a direction: a button in the pre-match would cut it.
namespace {
uint32_t fake_now, clock_reads;
int ticks_with_press;
void tick_counting_presses(uint32_t n)
{
    ticks_with_press += (controllers[keyboard_controller].raw_dirs_pressed & DIR_UP) != 0;
    game_tick(n);
}
} // namespace

TEST_F(MatchScreen, AKeyDownForOneFrameOfAFastDisplayIsTaken)
{
    const int32_t saved[] = {joystick_controllers, mouse_controller, keyboard_controller, controller_total};
    joystick_controllers = 0, mouse_controller = -1, keyboard_controller = 1, controller_total = 2;
    controllers[1].present = 1;
    controllers[1].kind = CONTROLLER_KEYBOARD;
    controllers[1].side = -1;
    set_key_mapping(KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN, KEY_Z, KEY_X, KEY_C, KEY_V);
    fake_now = 50000;
    clock_reads = 0;
    // Time also passes, slowly, while the program works between frames.
    host_set_clock([] { return fake_now += ++clock_reads % 64 == 0; });
    host_set_sleep([](uint32_t ms) { fake_now += ms; });
    create_timer(62, 0, &match_tick_record, tick_counting_presses, 0);
    ticks_with_press = 0;
    match_hooks.screen.present_frame = [] {
        ++frames;
        fake_now += 4;
        if (frames >= 20 && frames < 60)
            key_state[KEY_UP] = frames % 5 == 0 ? 0x80 : 0; // eight presses, a frame each
        if (frames == 80)
            key_state[KEY_ESCAPE] = 0x80;
    };
    play_match(INIT_NEW_MATCH);
    host_set_sleep(nullptr);
    host_set_clock(nullptr);
    controllers[1] = controller_record{};
    joystick_controllers = saved[0], mouse_controller = saved[1], keyboard_controller = saved[2],
    controller_total = saved[3];
    EXPECT_EQ(match_globals.init_mode, 3);
    EXPECT_EQ(ticks_with_press, 8);
}
