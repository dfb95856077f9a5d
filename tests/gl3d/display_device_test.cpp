// Display start-up, the frame service, the debug shapes and the window shell.
#include "gl_fixture.h"
#include "host/host_test_hooks.h"

#include "gl3d/d3d.h"
#include "gl3d/hw_camera.h"
#include "gl3d/render_state.h"
#include "host/paths.h"
#include "host/events.h"
#include "host/process.h"


#include <cstring>
#include <filesystem>

namespace display_device_test {
namespace {

// Runs display start-up, the present and clear of a frame, the debug ribbon and the window shell
// through their ordinary calls, then checks what fakes and callbacks recorded. StartTest starts
// real displays over a fake provider, FrameTest reads device calls through the shared GL fixture,
// and ShellTest feeds messages to glw_window_proc, directly or by way of the host's queue. The
// callbacks are lambdas without captures, so they report through statics that live on between
// tests. Hooks are global too, so a test that sets one has to take it off again.
struct ExitCalled {
    int code;
};

class StartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A valid saved choice overrides the window mode asked for, so a file left by an earlier
        // test would decide how this one starts.
        std::filesystem::remove(host_user_file("devconfig.dat"));
        provider = RecordingDisplayProvider::standard();
        // The host gets the address of a fixture member, so the provider has to be detached before
        // the fixture is destroyed; TearDown does that last.
        host_set_display_provider(&provider);
    }
    void TearDown() override
    {
        // The window goes while the provider is still installed. Tests that have already closed it
        // come through here as well, so this call has to cope with there being no window.
        glw_destroy_window();
        free_driver_list();
        reset_display_device();
        host_set_display_provider(nullptr);
    }
    RecordingDisplayProvider provider;
};

TEST_F(StartTest, ModesAndWindowModes)
{
    struct Case {
        int32_t mode;
        uint32_t window_mode;
        int32_t width, height;
        bool full_screen;
    };
    // The order of the rows matters: mode 9 sets no size, so its 1600 x 1280 is what the mode 6
    // row before it left behind. Window mode 0 asks for full screen and 1 for a window.
    const Case cases[] = {
        {6, 1, 1600, 1280, false},
        {9, 1, 1600, 1280, false}, // out of the table: the size stays
        {0, 0, 640, 480, true},
        {2, 1, 1024, 768, false},
    };
    for (const Case& c : cases) {
        // The full-screen row saves a valid choice at the end of its start. Left in place, that
        // file would turn the windowed row after it into a full-screen start.
        std::filesystem::remove(host_user_file("devconfig.dat"));
        start_3d_display(0, 0, c.mode, c.window_mode);
        EXPECT_EQ(display_width(), c.width);
        EXPECT_EQ(display_height(), c.height);
        EXPECT_EQ(display_window_mode(), c.window_mode);
        ASSERT_NE(display_window(), nullptr);
        bool full = host_test_window_full_screen(display_window());
        EXPECT_EQ(full, c.full_screen) << c.mode;
        EXPECT_EQ(display_windowed(), c.full_screen ? 0u : 1u);
        EXPECT_EQ(display_3d_device(), provider.last);
        EXPECT_EQ(glw_reshape_func(), hw_camera_reshape);
        glw_destroy_window();
    }
}

using FrameTest = GlFixture;

uint32_t g_cleared_mask = 0;
// Stands in for the context's clear function and returns 0, meaning no bits of the mask are left
// unhandled.
uint32_t spy_clear(gl_context*, uint32_t mask)
{
    g_cleared_mask = mask;
    return 0;
}

TEST_F(FrameTest, PresentThenClearColourAndDepth)
{
    present_and_clear();
    ASSERT_EQ(device.calls.size(), 2u);
    EXPECT_EQ(device.calls[0].kind, RecordedCall::PRESENT);
    EXPECT_EQ(device.calls[1].kind, RecordedCall::CLEAR);
    // The device gets a colour and depth clear whatever mask was asked for, so the mask itself can
    // only be checked here, before the real clear runs.
    context->clear = spy_clear;
    present_and_clear();
    // OpenGL's colour bit 0x4000 together with its depth bit 0x0100.
    EXPECT_EQ(g_cleared_mask, 0x4100u);
}

TEST_F(FrameTest, DebugShapesDrawPlainAndPutTheStatesBack)
{
    reset_render_state_cache();
    look_down_minus_z();
    apply_render_state();
    set_bilinear_filter(1);
    // Drops what the set-up sent, so that the counts below cover the ribbon's own calls and
    // nothing else.
    device.forget();
    const float p0[3] = {-2, 0, -10}, p1[3] = {2, 0, -12};
    const uint8_t rgb[3] = {10, 20, 30};
    draw_debug_ribbon(p0, p1, rgb, 2.0f);
    auto draws = device.of_kind(RecordedCall::DRAW);
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].b, 6u); // two triangles
    // The bytes 10, 20, 30 are 0x0A, 0x14, 0x1E, packed red first; the top byte, alpha, stays 0.
    for (const HostTLVertex& v : draws[0].vertices) EXPECT_EQ(v.diffuse, 0x000A141Eu);
    // The band keeps each end's own depth: one end's corners share it.
    EXPECT_FLOAT_EQ(draws[0].vertices[0].rhw, 0.1f);
    // The second corner belongs to p1, at z = -12, so its reciprocal depth is 1/12 where p0's is
    // 1/10.
    EXPECT_FLOAT_EQ(draws[0].vertices[1].rhw, 1.0f / 12.0f);
    auto textures = device.of_kind(RecordedCall::SET_TEXTURE);
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(textures[0].b, 0u);
    EXPECT_EQ(get_bilinear_filter(), 1u);
    EXPECT_EQ(get_alpha_blend(), 1u);
    EXPECT_EQ(get_z_buffer(), 1u);
    // Off before the draw, on again after it.
    auto states = device.states();
    // Calling back() on an empty vector is undefined, so this has to end the test before the lines
    // below run.
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back().a, static_cast<uint32_t>(HOST_RS_ZWRITEENABLE));
    EXPECT_EQ(states.back().b, 1u);
    EXPECT_EQ(context->colour_material, 0);
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        keys.clear();
        gl_set_hook_a(nullptr);
        glw_set_callback_d([](int32_t key, int32_t modifiers) {
            keys.push_back({key, modifiers});
            return 0;
        });
    }
    void TearDown() override
    {
        // The callbacks are shared by the whole process; one left set would go on writing into the
        // statics during later tests.
        glw_set_callback_d(nullptr);
        glw_set_motion_func(nullptr);
        glw_set_button_down_func(nullptr);
        gl_set_hook_a(nullptr);
        gl_set_exit_hook(nullptr);
        host_set_exit_hook(nullptr);
        host_test_set_key_modifiers(0);
    }
    struct Key {
        int32_t key, modifiers;
    };
    // Static so that the capture-free callback can reach it, which is why SetUp has to empty it
    // for each test.
    static inline std::vector<Key> keys;
};

TEST_F(ShellTest, OnlyTheListedKeysAndCharactersReachTheKeyboardCallback)
{
    struct Down {
        uint8_t scan;
        bool extended;
    };
    // Return, Escape, Space, the four arrows; then A, F1, the keypad's left arrow.
    const Down down[] = {{0x1C, false}, {0x01, false}, {0x39, false}, {0x4B, true}, {0x48, true},
                         {0x4D, true},  {0x50, true},  {0x1E, false}, {0x3B, false}, {0x4B, false}};
    // The left arrow and the keypad's left arrow share scan code 0x4B; the extended flag alone
    // tells them apart. The first seven presses arrive as 13, 27, 32 and 37 to 40, the last three
    // not at all.
    for (const Down& d : down)
        glw_window_proc(nullptr, GLW_WM_KEYDOWN, 0, host_key_lparam(d.scan, d.extended, false, false, false));
    // Digits and letters pass and the rest are dropped. Space is reported by its key press above,
    // so its character adds no second call.
    const uint32_t chars[] = {'0', '9', 'a', 'Z', '!', ' ', '~'};
    for (uint32_t c : chars) glw_window_proc(nullptr, GLW_WM_CHAR, c, 0);
    std::vector<int32_t> got;
    for (const Key& k : keys) got.push_back(k.key);
    EXPECT_EQ(got, (std::vector<int32_t>{13, 27, 32, 37, 38, 39, 40, '0', '9', 'a', 'Z'}));

    keys.clear();
    host_test_set_key_modifiers(HOST_MOD_SHIFT | HOST_MOD_CTRL);
    glw_window_proc(nullptr, GLW_WM_KEYDOWN, 0, host_key_lparam(0x1C, false, false, false, false));
    host_test_set_key_modifiers(HOST_MOD_CTRL);
    glw_window_proc(nullptr, GLW_WM_CHAR, 'x', 0);
    ASSERT_EQ(keys.size(), 2u);
    // Shift counts 1 and Ctrl 2, so both together give 3 and Ctrl alone gives 2.
    EXPECT_EQ(keys[0].modifiers, 3);
    EXPECT_EQ(keys[1].modifiers, 2);
}

TEST_F(ShellTest, MouseButtonsAndMotion)
{
    static int32_t seen[3];
    glw_set_motion_func([](int32_t x, int32_t y, int32_t buttons) {
        seen[0] = x, seen[1] = y, seen[2] = buttons;
        return 0;
    });
    // The last argument packs y in the high 16 bits and x in the low 16. The held buttons add up
    // as left 1 and middle 4, giving 5.
    glw_window_proc(nullptr, GLW_WM_MOUSEMOVE, GLW_MK_LBUTTON | GLW_MK_MBUTTON, 200u << 16 | 100);
    EXPECT_EQ(seen[0], 100);
    EXPECT_EQ(seen[1], 200);
    EXPECT_EQ(seen[2], 5);
    glw_set_button_down_func([](int32_t x, int32_t, int32_t button) {
        seen[0] = x, seen[2] = button;
        return 0;
    });
    glw_window_proc(nullptr, GLW_WM_RBUTTONDOWN, 0, 7);
    EXPECT_EQ(seen[0], 7);
    EXPECT_EQ(seen[2], 2);
}

// What the host makes of SDL's events reaches the callbacks through the
// shell's hook, with the shell's numbers and button bits.
TEST_F(ShellTest, TheHostsMouseCharactersAndMovesReachTheShell)
{
    struct Call {
        char what;
        int32_t x, y, buttons;
    };
    static std::vector<Call> calls;
    calls.clear();
    glw_set_motion_func([](int32_t x, int32_t y, int32_t buttons) {
        calls.push_back({'m', x, y, buttons});
        return 0;
    });
    glw_set_button_down_func([](int32_t x, int32_t y, int32_t button) {
        calls.push_back({'d', x, y, button});
        return 0;
    });
    glw_set_button_up_func([](int32_t x, int32_t y, int32_t button) {
        calls.push_back({'u', x, y, button});
        return 0;
    });
    // Messages left over from an earlier test would be dispatched below and upset the count of
    // calls.
    host_clear_messages();
    glw_install_message_hook();

    host_test_mouse_button(HOST_TO_MESSAGES, HOST_TEST_MIDDLE, true, 30, 40);
    host_test_mouse_move(HOST_TO_MESSAGES, 5, 6, 0, 0, HOST_MK_LBUTTON | HOST_MK_MBUTTON);
    host_test_mouse_button(HOST_TO_MESSAGES, HOST_TEST_RIGHT, false, 7, 8);
    host_test_text("a!7");
    host_test_window_moved(120, 80);
    // Peeking takes each message off the queue, so the loop ends once the queue is empty.
    for (HostMessage m; host_peek_message(&m);) host_dispatch_message(m);
    // Done before the first ASSERT, which would leave the test early; TearDown resets neither this
    // hook nor the button-up callback.
    host_set_message_hook(nullptr);
    glw_set_button_up_func(nullptr);

    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].what, 'd');
    EXPECT_EQ(calls[0].x, 30);
    EXPECT_EQ(calls[0].y, 40);
    EXPECT_EQ(calls[0].buttons, 4);
    EXPECT_EQ(calls[1].what, 'm');
    EXPECT_EQ(calls[1].x, 5);
    EXPECT_EQ(calls[1].buttons, 5) << "left and middle held";
    EXPECT_EQ(calls[2].what, 'u');
    EXPECT_EQ(calls[2].buttons, 2);
    std::vector<int32_t> typed;
    for (const Key& k : keys) typed.push_back(k.key);
    EXPECT_EQ(typed, (std::vector<int32_t>{'a', '7'}));
    int32_t x = 0, y = 0;
    glw_get_client(&x, &y, nullptr, nullptr);
    EXPECT_EQ(x, 120);
    EXPECT_EQ(y, 80);
}

TEST_F(ShellTest, TheMessageHookSeesEverythingFirstAndMayKeepTheProgramRunning)
{
    static int hooked = 0;
    // Returning 0 swallows a message and 1 lets it go on to the shell.
    set_window_message_hook([](HostWindow*, uint32_t message, uint32_t, uint32_t) -> int32_t {
        ++hooked;
        return message == GLW_WM_CLOSE || message == GLW_WM_KEYDOWN ? 0 : 1;
    });
    host_clear_messages();
    // Host messages go through the shell: the hook keeps the close for itself.
    EXPECT_EQ(host_dispatch_message(HostMessage{HOST_WM_CLOSE, 0, 0}), 0);
    // An empty queue shows that the swallowed close did not turn into a quit.
    HostMessage m{};
    EXPECT_FALSE(host_peek_message(&m));
    glw_window_proc(nullptr, GLW_WM_KEYDOWN, 0, host_key_lparam(0x1C, false, false, false, false));
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(hooked, 2);

    // A close while the shell has no window of its own gets the host's default.
    gl_set_hook_a(nullptr);
    // With the hook gone the same close is no longer swallowed, so it ends up as a quit message in
    // the queue.
    host_dispatch_message(HostMessage{HOST_WM_CLOSE, 0, 0});
    ASSERT_TRUE(host_peek_message(&m));
    EXPECT_EQ(m.id, HOST_WM_QUIT);
    host_set_message_hook(nullptr);
}

TEST_F(StartTest, ClosingTheWindowEndsTheProcessWithZeroAfterTheExitHook)
{
    start_3d_display(0, 0, 0, 1);
    static bool exit_hook_ran = false;
    gl_set_exit_hook([] { exit_hook_ran = true; });
    // Throwing gets control back to the test at the point where the process would have ended.
    host_set_exit_hook([](int code) { throw ExitCalled{code}; });
    try {
        glw_window_proc(display_window(), GLW_WM_CLOSE, 0, 0);
        FAIL() << "the process should have ended";
    } catch (const ExitCalled& e) {
        EXPECT_EQ(e.code, 0);
    }
    // Cleared by hand, as StartTest's TearDown leaves both exit hooks alone.
    host_set_exit_hook(nullptr);
    gl_set_exit_hook(nullptr);
    EXPECT_TRUE(exit_hook_ran);
    EXPECT_EQ(glw_get_window(), nullptr);
    EXPECT_EQ(gl_current_device, nullptr);
}

} // namespace
} // namespace display_device_test
