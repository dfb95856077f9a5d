// A key or pad button pressed and let go between two polls (a quick tap), fed
// in at every point of a frame of each screen and of the match, and read by
// the readers those frames run in their order: the reader meant for it sees it
// exactly once.
#include "input_fixture.h"

#include "platform/app_state.h"
#include "platform/settings_targets.h"

#include <functional>

namespace quick_taps_test {
namespace {

using namespace input_test;

const uint32_t default_keys[8] = {200, 208, 203, 205, 44, 45, 46, 47};

// One step of a frame: a read, or the frame shown. A read says whether the
// reader it stands for acted on the tapped key.
using Step = std::function<bool()>;

class QuickTaps : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        bind_keys(default_keys);
        // The pump waits while the program is inactive, as a test run
        // alone or after one that switched it away would leave it.
        app_active = 1;
        app_suspended = 0;
    }

    // Feeds the tap before step `at` of the first frame, runs `frames`
    // frames and counts the steps that acted on it.
    static int run(const std::vector<Step>& frame, size_t at, const std::function<void()>& tap, int frames = 4)
    {
        int seen = 0;
        for (int f = 0; f < frames; ++f)
            for (size_t i = 0; i < frame.size(); ++i) {
                if (f == 0 && i == at) tap();
                if (frame[i]()) ++seen;
            }
        return seen;
    }

    static bool shown()
    {
        host_test_frame_shown();
        return false;
    }

    // The front end's navigation keys: each flag counts once a press.
    static Step key_flags(uint8_t flag, uint8_t* last)
    {
        return [flag, last] {
            const uint8_t keys = read_key_flags();
            const bool acted = (keys & flag) && !(*last & flag);
            *last = keys;
            return acted;
        };
    }
    // A screen's own read of the keyboard controller: a direction acts when it
    // comes on.
    Step keyboard_dirs(uint8_t dir)
    {
        return [this, dir] {
            read_keyboard_controller();
            return (keyboard().dirs & dir) && !(keyboard().prev_dirs & dir);
        };
    }
    // The screen runner's Esc: taken from the table when seen.
    static Step escape_taken()
    {
        return [] {
            if (!(key_state[KEY_ESCAPE] & 0x80)) return false;
            poll_keyboard();
            key_state[KEY_ESCAPE] = 0;
            return true;
        };
    }
    // The match: the frame's read, then a tick, which acts on the press edges.
    static Step match_read(uint32_t action, int32_t record)
    {
        return [action, record] {
            update_input_frame();
            const bool acted = (controllers[record].pressed & action) != 0;
            count_held_buttons();
            return acted;
        };
    }
    // The match's Esc: read held by the ticks; acting opens the pause menu
    // once, so only its coming on counts.
    static Step held_escape(bool* was)
    {
        return [was] {
            const bool now = (key_state[KEY_ESCAPE] & 0x80) != 0;
            const bool acted = now && !*was;
            *was = now;
            return acted;
        };
    }
    static Step poll() { return [] { poll_keyboard(); return false; }; }
};

TEST_F(QuickTaps, AKeyTappedAnywhereInAFrameIsSeenOnceByItsReader)
{
    start();
    keyboard().side = -1;
    uint8_t last_flags = 0;
    bool esc_was = false;
    struct Case {
        const char* screen;
        uint8_t key;
        std::vector<Step> frame;
    };
    const Case cases[] = {
        // A menu: the pointer's read pumps the messages, then the keys, the
        // picture, and Esc.
        {"menu Enter", KEY_ENTER, {[] { poll_mouse(); return false; }, key_flags(KEY_FLAG_ENTER, &last_flags), shown,
                                   escape_taken()}},
        {"menu Esc", KEY_ESCAPE, {[] { poll_mouse(); return false; }, key_flags(KEY_FLAG_ENTER, &last_flags), shown,
                                  escape_taken()}},
        // The controller screen reads the keyboard controller twice before
        // the menu keys.
        {"controller screen Enter", KEY_ENTER, {[this] { read_keyboard_controller(); return false; },
                                                [this] { read_keyboard_controller(); return false; },
                                                [] { poll_mouse(); return false; },
                                                key_flags(KEY_FLAG_ENTER, &last_flags), shown, escape_taken()}},
        {"controller screen in a competition, Enter", KEY_ENTER,
         {[this] { read_keyboard_controller(); return false; }, [] { poll_live_input(); return false; },
          [] { poll_mouse(); return false; }, key_flags(KEY_FLAG_ENTER, &last_flags), shown, escape_taken()}},
        // Z is no menu key: the keyboard controller's first action, which
        // screens of their own read through the controller.
        {"a screen's own controller read, Z", KEY_Z,
         {[this] {
              read_keyboard_controller();
              return (keyboard().buttons & 1) && !(keyboard().prev_buttons & 1);
          },
          [] { poll_mouse(); return false; }, key_flags(KEY_FLAG_ENTER, &last_flags), shown}},
        {"match Z", KEY_Z, {shown, match_read(1, keyboard_controller)}},
        {"match Esc", KEY_ESCAPE, {shown, [] { update_input_frame(); count_held_buttons(); return false; },
                                   held_escape(&esc_was)}},
        {"paused match Esc", KEY_ESCAPE, {shown, poll(), held_escape(&esc_was)}},
    };
    for (const Case& c : cases) {
        for (size_t at = 0; at < c.frame.size(); ++at) {
            input_reset();
            last_flags = 0;
            esc_was = false;
            const int seen = run(c.frame, at, [&] {
                press(c.key);
                release(c.key);
            });
            EXPECT_EQ(seen, 1) << c.screen << ", tapped before step " << at;
            EXPECT_EQ(key_state[c.key], 0) << c.screen << ": let go in the end";
        }
    }
}

TEST_F(QuickTaps, ATapIsHeldForTheRestOfItsFrameAndTheNextOnly)
{
    start();
    press(KEY_ENTER);
    release(KEY_ENTER);
    poll_keyboard();
    EXPECT_EQ(key_state[KEY_ENTER], 128);
    poll_keyboard();
    EXPECT_EQ(key_state[KEY_ENTER], 128) << "a second poll of the same frame";
    host_test_frame_shown();
    poll_keyboard();
    EXPECT_EQ(key_state[KEY_ENTER], 128) << "the next frame";
    host_test_frame_shown();
    poll_keyboard();
    EXPECT_EQ(key_state[KEY_ENTER], 0);
    // A key held over a poll is let go when its release comes, in the same
    // frame or later.
    press(KEY_X);
    poll_keyboard();
    release(KEY_X);
    poll_keyboard();
    EXPECT_EQ(key_state[KEY_X], 0);
    // Tapped again while its first tap is still held: held on from the new
    // press.
    press(KEY_Z);
    release(KEY_Z);
    poll_keyboard();
    host_test_frame_shown();
    press(KEY_Z);
    poll_keyboard();
    for (int f = 0; f < 3; ++f) host_test_frame_shown();
    poll_keyboard();
    EXPECT_EQ(key_state[KEY_Z], 128);
    // A screen's input reset lets a held tap go, also one still waiting in
    // the keyboard's buffer (the key that closed the screen before), whether
    // or not the keyboard plays; a key still held stays down.
    for (const int32_t side : {0, -1}) {
        keyboard().side = side;
        press(KEY_C);
        release(KEY_C);
        poll_keyboard();
        input_reset();
        poll_keyboard();
        EXPECT_EQ(key_state[KEY_C], 0) << "side " << side;
        press(KEY_ESCAPE);
        release(KEY_ESCAPE);
        press(KEY_V);
        input_reset();
        poll_keyboard();
        EXPECT_EQ(key_state[KEY_ESCAPE], 0) << "side " << side;
        EXPECT_EQ(key_state[KEY_V], 128) << "side " << side;
        release(KEY_V);
        poll_keyboard();
    }
}

TEST_F(QuickTaps, APadButtonTappedBetweenReadsIsSeenOnce)
{
    start(1);
    controllers[0].side = -1;
    set_controller_keys(0, 1, 2, 4, 8);
    struct Case {
        const char* screen;
        std::vector<Step> frame;
    };
    // The controller screen reads each pad alone; menus and the competition's
    // controller screen read them all with their edges.
    auto own_read = [] {
        read_joystick_controller(0);
        return (controllers[0].buttons & 2) && !(controllers[0].prev_buttons & 2);
    };
    auto live_read = [] {
        poll_live_input();
        return (controllers[0].pressed & 2) != 0;
    };
    const Case cases[] = {
        {"match", {shown, match_read(2, 0)}},
        {"controller screen", {own_read, [] { poll_mouse(); return false; }, shown}},
        {"menu", {[] { poll_mouse(); return false; }, live_read, shown}},
    };
    for (const Case& c : cases)
        for (size_t at = 0; at < c.frame.size(); ++at) {
            input_reset();
            EXPECT_EQ(run(c.frame, at, [&] { host_test_pad_tap(pads[0], 1); }), 1)
                << c.screen << ", tapped before step " << at;
        }
    // Reset forgets a tap not yet held out.
    host_test_pad_tap(pads[0], 1);
    input_reset();
    update_input_frame();
    EXPECT_EQ(controllers[0].buttons & 2, 0u);
}

} // namespace
} // namespace quick_taps_test
