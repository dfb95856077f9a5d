/*
 * Drives the keyboard, mouse and joystick reads with scripted events and checks what they report.
 * Most tests start the input, feed events to the host's devices, poll or read, and then look at
 * the shared key tables or the values handed back. Time and displayed frames move only when a test
 * moves them, so results that depend on them are exact.
 */
#include "input_fixture.h"
#include "host/host_test_hooks.h"

namespace input_devices_test {
namespace {

using namespace input_test;

// Outlives the single test, so a test that compares it clears it first.
std::vector<std::string> g_debug;
void catch_debug(const char* text) { g_debug.push_back(text); }

using InputDevices = InputTest;

TEST_F(InputDevices, StartUpFindsEveryPadTheKeyboardAndTheMouse)
{
    start(2);
    EXPECT_EQ(joystick_device_count, 2);
    EXPECT_EQ(keyboard_device_count, 1);
    EXPECT_EQ(mouse_device_count, 1);
    EXPECT_EQ(joystick_devices[1].type, HOST_DEVICE_JOYSTICK);
    EXPECT_EQ(input_device_present(1), 12);
    EXPECT_EQ(input_device_present(2), 0);
    HostDeviceInfo info;
    // Joysticks count from 0, so number 1 is the second pad. ASSERT, because info holds nothing to
    // compare if the call fails.
    ASSERT_EQ(joystick_device_info(1, &info), HOST_INPUT_OK);
    EXPECT_STREQ(info.product_name, "Pad 1");
    EXPECT_NE(joystick_device_info(2, &info), HOST_INPUT_OK);
}

TEST_F(InputDevices, ASecondStartRefusesASecondKeyboardAndMouse)
{
    start();
    g_debug.clear();
    // Hooked in after the first start, so only the second one's messages are caught. The fixture's
    // teardown takes the hook out.
    host_set_debug_output_hook(catch_debug);
    init_direct_input(nullptr, nullptr);
    EXPECT_EQ(keyboard_device_count, 1);
    EXPECT_EQ(mouse_device_count, 1);
    EXPECT_EQ(g_debug, (std::vector<std::string>{"Too many keyboard devices.\n", "Too many mouse devices.\n"}));
}

TEST_F(InputDevices, KeyboardPollWritesKeyStateAndPressTimes)
{
    start();
    g_now = 1234;
    press(KEY_Z);
    press(KEY_UP);
    poll_keyboard();
    EXPECT_EQ(key_state[KEY_Z], 128);
    EXPECT_EQ(key_state[KEY_UP], 128);
    EXPECT_EQ(key_down_time[KEY_Z], 1234u);
    release(KEY_Z);
    poll_keyboard();
    EXPECT_EQ(key_state[KEY_Z], 0);
    EXPECT_EQ(key_state[KEY_UP], 128);
}

TEST_F(InputDevices, AKeyPressedAndLetGoBetweenTwoPollsIsSeenOnce)
{
    start();
    press(KEY_ESCAPE);
    release(KEY_ESCAPE);
    // One poll takes both events. It shows the press and holds the release back, or the tap would
    // never be seen.
    poll_keyboard();
    EXPECT_EQ(key_state[KEY_ESCAPE], 128) << "a slow frame still sees the press";
    host_test_frame_shown();
    host_test_frame_shown();
    poll_keyboard();
    EXPECT_EQ(key_state[KEY_ESCAPE], 0) << "and a later frame the release";
    // Pressed again before then: it stays down.
    press(KEY_Z);
    release(KEY_Z);
    poll_keyboard();
    // This press comes while the release of the first tap is still held back. It must cancel that
    // release, or the key would go up two frames later while it is held.
    press(KEY_Z);
    poll_keyboard();
    host_test_frame_shown();
    host_test_frame_shown();
    poll_keyboard();
    EXPECT_EQ(key_state[KEY_Z], 128);
}

TEST_F(InputDevices, AnOverflowingKeyboardPollChangesNothing)
{
    start();
    key_state[KEY_X] = 128;  // say the message filter put this one here
    // Seventeen events are more than one poll takes. The first and last are presses, yet KEY_C
    // must stay up, and KEY_X must keep the state it had.
    for (int i = 0; i < 17; ++i) key(KEY_C, i % 2 == 0);
    poll_keyboard();
    EXPECT_EQ(key_state[KEY_C], 0);
    EXPECT_EQ(key_state[KEY_X], 128);
    // The overflow must not stick: the next poll takes events again.
    press(KEY_C);
    poll_keyboard();
    EXPECT_EQ(key_state[KEY_C], 128);
}

TEST_F(InputDevices, JoystickReadsDirectionsAndThirtyTwoButtons)
{
    HostTestPad* pad = attach_pad("Big Pad", 32);
    start();
    struct Case {
        int16_t x, y;
        uint8_t dirs;
    };
    // Negative y is up and positive y is down. 3000 counts as centred and 3278 does not, so the
    // edge of the dead zone lies between them.
    const Case cases[] = {
        {0, 0, 0},
        {-3000, 3000, 0},  // inside the dead zone
        {-32768, 0, DIR_LEFT},
        {32767, 0, DIR_RIGHT},
        {0, -20000, DIR_UP},
        {20000, 20000, DIR_DOWN | DIR_RIGHT},
        {3278, 0, DIR_RIGHT},  // just past the dead zone
    };
    for (const Case& c : cases) {
        stick(pad, c.x, c.y);
        uint8_t dirs;
        uint32_t buttons;
        read_joystick_state(0, &dirs, &buttons);
        EXPECT_EQ(dirs, c.dirs) << c.x << "," << c.y;
        EXPECT_EQ(buttons, 0u);
    }
    // Button n is bit n: 0 gives 0x1 and 31 gives 0x80000000, the lowest and highest bits of the
    // result.
    button(pad, 0, true);
    button(pad, 31, true);
    uint8_t dirs;
    uint32_t buttons;
    read_key_state(0, &dirs, &buttons);
    EXPECT_EQ(buttons, 0x80000001u);
    // Both variables still hold the last read or older values, so the zeros show that the call
    // clears them for a missing joystick.
    read_joystick_state(1, &dirs, &buttons);  // no such joystick
    EXPECT_EQ(dirs, 0);
    EXPECT_EQ(buttons, 0u);
}

TEST_F(InputDevices, MouseReadAddsUpMovementAndKeepsButtonsAcrossReads)
{
    start();
    // Movement adds up over the events before a read: 4 + 6 = 10 across and -2 - 3 = -5 down.
    mouse_move(300, 200, 4, -2);
    mouse_move(310, 190, 6, -3);
    mouse_button(HOST_TEST_LEFT, true);
    mouse_button(HOST_TEST_MIDDLE, true);
    int32_t x, y, dx, dy;
    uint8_t buttons;
    read_mouse(&x, &y, &buttons, &dx, &dy);
    EXPECT_EQ(dx, 10);
    EXPECT_EQ(dy, -5);
    EXPECT_EQ(buttons, MOUSE_LEFT | MOUSE_MIDDLE);
    mouse_button(HOST_TEST_LEFT, false);
    // The first read used up the movement, so this one gives 0, while the middle button stays down
    // without a new event.
    read_mouse(&x, &y, &buttons, &dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    EXPECT_EQ(buttons, MOUSE_MIDDLE);
}

TEST_F(InputDevices, WithoutDevicesReadsGiveNothing)
{
    // Never started: no keyboard, no mouse.
    key_state[KEY_Z] = 0;
    press(KEY_Z);
    poll_keyboard();
    EXPECT_EQ(key_state[KEY_Z], 0);
    // Left unset on purpose of the check: the read itself has to write the zeros.
    int32_t x, y, dx, dy;
    uint8_t buttons;
    read_mouse(&x, &y, &buttons, &dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    EXPECT_EQ(buttons, 0);
}

} // namespace
} // namespace input_devices_test
