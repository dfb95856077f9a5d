#include "host/events.h"
#include "host/host_test_hooks.h"
#include "host/host_sdl.h"

#include "host/clock.h"
#include "host/quoted.h"
#include "support/held_fifo.h"
#include "support/socket_node.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace events_test {
namespace {

SDL_Event key_event(Uint32 type, SDL_Scancode key, Uint16 mod = KMOD_NONE, Uint8 repeat = 0)
{
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = key;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}

SDL_Event window_event(Uint8 what)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

std::vector<HostMessage> take_messages()
{
    std::vector<HostMessage> out;
    HostMessage m;
    while (host_peek_message(&m)) out.push_back(m);
    return out;
}

class WindowMessages : public testing::Test {
protected:
    void SetUp() override
    {
        host_set_message_hook(nullptr);
        host_pump_events();
        host_clear_messages();
    }
    void TearDown() override
    {
        host_set_message_hook(nullptr);
        host_clear_messages();
    }
};

} // namespace

TEST_F(WindowMessages, KeysBecomeKeyMessagesWithTheSet1LayoutAndTheirVirtualKey)
{
    struct Case {
        SDL_Event event;
        uint32_t id, vk, lparam;
    } cases[] = {
        {key_event(SDL_KEYDOWN, SDL_SCANCODE_A), HOST_WM_KEYDOWN, 'A', 0x001E0001},
        {key_event(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_NONE, 1), HOST_WM_KEYDOWN, 'A', 0x401E0001},
        {key_event(SDL_KEYUP, SDL_SCANCODE_A), HOST_WM_KEYUP, 'A', 0xC01E0001},
        {key_event(SDL_KEYDOWN, SDL_SCANCODE_LEFT), HOST_WM_KEYDOWN, 0x25, 0x014B0001},
        {key_event(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER), HOST_WM_KEYDOWN, 0x0D, 0x011C0001},
        {key_event(SDL_KEYDOWN, SDL_SCANCODE_F10), HOST_WM_SYSKEYDOWN, 0x79, 0x00440001},
        {key_event(SDL_KEYDOWN, SDL_SCANCODE_LALT, KMOD_LALT), HOST_WM_SYSKEYDOWN, 0x12, 0x20380001},
        {key_event(SDL_KEYDOWN, SDL_SCANCODE_F4, KMOD_LALT), HOST_WM_SYSKEYDOWN, 0x73, 0x203E0001},
        {key_event(SDL_KEYUP, SDL_SCANCODE_LALT), HOST_WM_SYSKEYUP, 0x12, 0xC0380001},
        {key_event(SDL_KEYDOWN, SDL_SCANCODE_KP_7), HOST_WM_KEYDOWN, 0x24, 0x00470001},          // Home
        {key_event(SDL_KEYDOWN, SDL_SCANCODE_KP_7, KMOD_NUM), HOST_WM_KEYDOWN, 0x67, 0x00470001}, // VK_NUMPAD7
        {key_event(SDL_KEYDOWN, SDL_SCANCODE_KP_PERIOD, KMOD_NUM), HOST_WM_KEYDOWN, 0x6E, 0x00530001},
        {key_event(SDL_KEYDOWN, SDL_SCANCODE_F12), HOST_WM_KEYDOWN, 0x7B, 0x00580001},
    };
    for (const Case& c : cases) {
        host_translate_event(c.event);
        std::vector<HostMessage> got = take_messages();
        ASSERT_EQ(got.size(), 1u) << SDL_GetScancodeName(c.event.key.keysym.scancode);
        EXPECT_EQ(got[0].id, c.id) << SDL_GetScancodeName(c.event.key.keysym.scancode);
        EXPECT_EQ(got[0].wparam, c.vk) << SDL_GetScancodeName(c.event.key.keysym.scancode);
        EXPECT_EQ(got[0].lparam, c.lparam) << std::hex << got[0].lparam;
    }
    // A key with no PC code makes no message.
    host_translate_event(key_event(SDL_KEYDOWN, SDL_SCANCODE_MODE));
    EXPECT_TRUE(take_messages().empty());
}

TEST_F(WindowMessages, WindowEventsBecomeActivationAndSystemCommands)
{
    host_translate_event(window_event(SDL_WINDOWEVENT_MINIMIZED));
    host_translate_event(window_event(SDL_WINDOWEVENT_RESTORED));
    host_translate_event(window_event(SDL_WINDOWEVENT_FOCUS_LOST));
    host_translate_event(window_event(SDL_WINDOWEVENT_LEAVE));
    host_translate_event(window_event(SDL_WINDOWEVENT_CLOSE));
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 300;
    motion.motion.y = 200;
    host_translate_event(motion);
    std::vector<HostMessage> got = take_messages();
    std::vector<std::pair<uint32_t, uint32_t>> ids;
    for (const HostMessage& m : got) ids.emplace_back(m.id, m.wparam);
    EXPECT_EQ(ids, (std::vector<std::pair<uint32_t, uint32_t>>{
                       {HOST_WM_SYSCOMMAND, HOST_SC_MINIMIZE},
                       {HOST_WM_ACTIVATE, 0x10000},
                       {HOST_WM_SYSCOMMAND, HOST_SC_RESTORE},
                       {HOST_WM_ACTIVATE, 1},
                       {HOST_WM_ACTIVATE, 0},
                       {HOST_WM_NCMOUSEMOVE, 0},
                       {HOST_WM_CLOSE, 0},
                       {HOST_WM_MOUSEMOVE, 0},
                   }));
    EXPECT_EQ(got.back().lparam, (200u << 16) | 300u);
}

TEST_F(WindowMessages, CloseTurnsIntoQuitUnlessTheHookTakesIt)
{
    host_dispatch_message(HostMessage{HOST_WM_CLOSE, 0, 0});
    std::vector<HostMessage> got = take_messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, HOST_WM_QUIT);

    host_set_message_hook([](const HostMessage& m) { return m.id == HOST_WM_CLOSE ? 0 : 1; });
    EXPECT_EQ(host_dispatch_message(HostMessage{HOST_WM_CLOSE, 0, 0}), 0);
    EXPECT_TRUE(take_messages().empty());
}

namespace {
uint32_t g_now = 0;
std::vector<SDL_Event> g_heard;
void listen(const SDL_Event& e) { g_heard.push_back(e); }
} // namespace

TEST_F(WindowMessages, AScriptPlaysItsEventsOnTimeThroughListenersAndMessages)
{
    std::string path = testing::TempDir() + "kob_script.txt";
    std::ofstream(path) << "# start\n"
                           "50 keydown Left Shift   # held from 50\n"
                           "100 key Escape\n"
                           "200 mousemove 10 20\n"
                           "200 mousedown right\n"
                           "300 close\n";
    g_now = 1000;
    host_set_clock([] { return g_now; });
    g_heard.clear();
    host_add_event_listener(listen);
    std::string error;
    ASSERT_TRUE(host_load_event_script(path, &error)) << error;

    host_pump_events(); // the script's time starts here
    EXPECT_TRUE(g_heard.empty());
    g_now += 60;
    std::vector<HostMessage> got = take_messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, HOST_WM_KEYDOWN);
    EXPECT_EQ((got[0].lparam >> 16) & 0xFF, 0x2Au);
    g_now += 90; // 150: Escape down and up at once, a quick tap
    got = take_messages();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].id, HOST_WM_KEYDOWN);
    EXPECT_EQ(got[1].id, HOST_WM_KEYUP);
    EXPECT_EQ((got[1].lparam >> 16) & 0xFF, 0x01u);
    g_now += 200;
    got = take_messages();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].id, HOST_WM_MOUSEMOVE);
    EXPECT_EQ(got[1].id, HOST_WM_RBUTTONDOWN);
    EXPECT_EQ(got[1].lparam, (20u << 16) | 10u);
    EXPECT_EQ(got[2].id, HOST_WM_CLOSE);
    EXPECT_FALSE(host_event_script_pending());

    ASSERT_EQ(g_heard.size(), 6u);
    EXPECT_EQ(g_heard[4].type, SDL_MOUSEBUTTONDOWN);
    EXPECT_EQ(g_heard[4].button.button, SDL_BUTTON_RIGHT);
    host_remove_event_listener(listen);
    host_set_clock(nullptr);
}

// A screenshot line makes no event: at its time it asks for the next
// picture shown, in the order the lines come.
TEST_F(WindowMessages, AScriptedScreenshotIsAskedForAtItsTime)
{
    std::string path = testing::TempDir() + "kob_shot_script.txt";
    std::ofstream(path) << "100 screenshot shots/first.png\n"
                           "100 screenshot second picture.png\n"
                           "300 key A\n";
    g_now = 0;
    host_set_clock([] { return g_now; });
    std::string error;
    ASSERT_TRUE(host_load_event_script(path, &error)) << error;
    std::string shot;
    host_pump_events();
    EXPECT_FALSE(host_take_screenshot_request(&shot));
    g_now = 100;
    EXPECT_TRUE(take_messages().empty());
    ASSERT_TRUE(host_take_screenshot_request(&shot));
    EXPECT_EQ(shot, "shots/first.png");
    ASSERT_TRUE(host_take_screenshot_request(&shot));
    EXPECT_EQ(shot, "second picture.png");
    EXPECT_FALSE(host_take_screenshot_request(&shot));
    EXPECT_TRUE(host_event_script_pending());
    g_now = 400;
    EXPECT_EQ(take_messages().size(), 2u) << "A down and up";
    host_set_clock(nullptr);
}

// A tap is down and up in the same pump, whatever the frames; explicit
// keydown and keyup lines keep their own times.
TEST_F(WindowMessages, AScriptedTapIsDownAndUpAtOnce)
{
    std::string path = testing::TempDir() + "kob_tap_script.txt";
    std::ofstream(path) << "0 key B\n"
                           "100 keydown C\n"
                           "110 keyup C\n";
    g_now = 0;
    host_set_clock([] { return g_now; });
    std::string error;
    ASSERT_TRUE(host_load_event_script(path, &error)) << error;
    host_pump_events();
    std::vector<HostMessage> got = take_messages();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].id, HOST_WM_KEYDOWN);
    EXPECT_EQ(got[1].id, HOST_WM_KEYUP);
    g_now = 105;
    EXPECT_EQ(take_messages().size(), 1u) << "C down";
    g_now = 110;
    EXPECT_EQ(take_messages().size(), 1u) << "C up at its time";
    EXPECT_FALSE(host_event_script_pending());
    host_set_clock(nullptr);
}

// A wait holds the whole script until so many more pictures have been shown,
// or until the screen named is the one that came up last; the times after
// it count on from its own, however long it held.
TEST_F(WindowMessages, AScriptWaitsForPicturesAndScreensAndCountsOnFromThere)
{
    std::string path = testing::TempDir() + "kob_wait_script.txt";
    std::ofstream(path) << "0 wait frames 2\n"
                           "100 key A\n"
                           "200 wait screen match\n"
                           "250 key B\n";
    g_now = 0;
    host_set_clock([] { return g_now; });
    host_screen_shown("controller_setup");
    std::string error;
    ASSERT_TRUE(host_load_event_script(path, &error)) << error;
    host_pump_events();
    g_now = 5000;
    host_test_frame_shown();
    EXPECT_TRUE(take_messages().empty()) << "one picture of two: A waits, whatever the time";
    host_test_frame_shown();
    EXPECT_TRUE(take_messages().empty()) << "the script's clock goes on from 0 now";
    g_now = 5099;
    EXPECT_TRUE(take_messages().empty());
    g_now = 5100;
    EXPECT_EQ(take_messages().size(), 2u) << "A, 100 ms after the wait ended";
    g_now = 20000;
    host_screen_shown("demosplash");
    EXPECT_TRUE(take_messages().empty()) << "another screen";
    host_screen_shown("match");
    EXPECT_TRUE(take_messages().empty()) << "B, 50 ms after the match came up";
    g_now = 20050;
    EXPECT_EQ(take_messages().size(), 2u);
    EXPECT_FALSE(host_event_script_pending());
    // A screen that is already the last to have come up ends its wait at once.
    std::ofstream(path) << "0 wait screen match\n0 key C\n";
    ASSERT_TRUE(host_load_event_script(path, &error)) << error;
    EXPECT_EQ(take_messages().size(), 2u);
    host_set_clock(nullptr);
}

namespace {
// Pumps once, an end of the program caught: its exit code (0 for none) and
// what was said on the standard error.
std::pair<int, std::string> pump_with_the_end_caught()
{
    host_set_exit_hook([](int code) { throw code; });
    testing::internal::CaptureStderr();
    int code = 0;
    try {
        host_pump_events();
    } catch (int c) {
        code = c;
    }
    const std::string said = testing::internal::GetCapturedStderr();
    host_set_exit_hook(nullptr);
    return {code, said};
}
} // namespace

// After its follow line the script's file is read on as it grows: each
// line added plays at its time counted from when it was read, a line
// still being written waits for its end, and a bad one ends the program
// with its error as a bad script does.
TEST_F(WindowMessages, AFollowedScriptPlaysTheLinesAddedAsItRuns)
{
    std::string path = testing::TempDir() + "kob_follow_script.txt";
    std::ofstream(path) << "0 follow\n";
    g_now = 1000;
    host_set_clock([] { return g_now; });
    std::string error;
    ASSERT_TRUE(host_load_event_script(path, &error)) << error;
    EXPECT_TRUE(take_messages().empty());
    EXPECT_TRUE(host_event_script_pending()) << "lines may still come";
    std::ofstream(path, std::ios::app) << "0 key B\n50 key C\n10 key D";
    g_now = 1200;
    EXPECT_EQ(take_messages().size(), 2u) << "B at once";
    g_now = 1249;
    EXPECT_TRUE(take_messages().empty());
    g_now = 1250;
    EXPECT_EQ(take_messages().size(), 2u) << "C 50 ms after it was read";
    g_now = 5000;
    EXPECT_TRUE(take_messages().empty()) << "D's line has no end yet";
    std::ofstream(path, std::ios::app) << "\n";
    EXPECT_TRUE(take_messages().empty());
    g_now = 5010;
    EXPECT_EQ(take_messages().size(), 2u) << "D 10 ms after its line ended";

    std::ofstream(path, std::ios::app) << "soon key E\n";
    const auto [code, said] = pump_with_the_end_caught();
    EXPECT_EQ(code, 1);
    EXPECT_NE(said.find(host_quoted_path(path) + ":5: a line added as it ran: expected a time"), std::string::npos) << said;
    std::ofstream(path) << "\n"; // no longer followed once another script is loaded
    ASSERT_TRUE(host_load_event_script(path, &error)) << error;
    EXPECT_FALSE(host_event_script_pending());
    host_set_clock(nullptr);
}

// A followed file that another takes the place of (renamed over it, or
// written after it was removed), or that is cut short or written anew in
// place, is read again from its start, said; one whose name comes to hold
// what no script can be is followed no more, said.
TEST_F(WindowMessages, AFollowedScriptReplacedOrWrittenAnewIsReadAgainFromItsStart)
{
    const std::filesystem::path dir = testing::TempDir() + "kob_follow_again_" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "events.txt").string();
    const std::string again = "0 key B\n0 key C\n";
    const auto write = [](const std::string& to, const std::string& text) { std::ofstream(to) << text; };
    const struct {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> said; // in order, each followed by what was read then
        size_t messages;              // B and C down and up, or none
    } cases[] = {
        {"renamed over it",
         [&] {
             write(path + ".new", again);
             std::filesystem::rename(path + ".new", path);
         },
         {" was replaced: its lines are read again from its start\n"}, 4},
        {"removed, then written again",
         [&] {
             std::filesystem::remove(path);
             take_messages(); // the game looks while it is gone
             write(path, again);
         },
         {" is gone: a file written again under its name is read from its start\n",
          " was replaced: its lines are read again from its start\n"},
         4},
        {"cut short and written shorter", [&] { write(path, "0 key B\n"); },
         {" was cut short: its lines are read again from its start\n"}, 2},
        {"cut short and written longer", [&] { write(path, again + "# and a comment that makes it longer\n"); },
         {" was written anew: its lines are read again from its start\n"}, 4},
        {"replaced by a FIFO",
         [&] {
             std::filesystem::remove(path);
             ::mkfifo(path.c_str(), 0600);
         },
         {" was replaced by one that cannot be read (it is a FIFO, not a regular file): it is followed no more\n"},
         0},
    };
    g_now = 1000;
    host_set_clock([] { return g_now; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path);
        write(path, "0 follow\n");
        std::string error;
        ASSERT_TRUE(host_load_event_script(path, &error)) << error;
        EXPECT_TRUE(take_messages().empty());
        std::ofstream(path, std::ios::app) << "0 key A\n";
        EXPECT_EQ(take_messages().size(), 2u) << "A, read as the file grew";
        testing::internal::CaptureStderr();
        c.change();
        const size_t messages = take_messages().size();
        std::string expected;
        for (const std::string& said : c.said) expected += "KOB99_EVENT_SCRIPT: " + host_quoted_path(path) + said;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
        EXPECT_EQ(messages, c.messages) << "read from the start of what is there now";
        if (c.messages == 0) {
            EXPECT_FALSE(host_event_script_pending()) << "followed no more";
            continue;
        }
        std::ofstream(path, std::ios::app) << "0 key D\n";
        EXPECT_EQ(take_messages().size(), 2u) << "and followed on from there";
    }
    std::filesystem::remove(path);
    write(path, "\n");
    std::string error;
    ASSERT_TRUE(host_load_event_script(path, &error)) << error;
    host_set_clock(nullptr);
    std::filesystem::remove_all(dir);
}

// A wait for a screen that no screen comes up under (a typo) would hold the
// script for ever: it is refused as the script is read, naming the screens,
// as a line added to a followed script is.
TEST_F(WindowMessages, AWaitForNoScreenIsRefusedNamingTheScreens)
{
    host_set_screen_names({"controller_setup", "match", "message box"});
    const std::string path = testing::TempDir() + "kob_screen_script.txt";
    const std::string refused =
        "no screen is called \"controler_setup\" (the screens: \"controller_setup\", \"match\", \"message box\")";
    std::string error;
    std::ofstream(path) << "0 key A\n100 wait screen controler_setup\n";
    EXPECT_FALSE(host_load_event_script(path, &error));
    EXPECT_EQ(error, host_quoted_path(path) + ":2: " + refused);
    std::ofstream(path) << "0 wait screen message box\n0 follow\n";
    EXPECT_TRUE(host_load_event_script(path, &error)) << error;
    host_screen_shown("message box");
    EXPECT_TRUE(take_messages().empty());
    std::ofstream(path, std::ios::app) << "0 wait screen controler_setup\n";
    const auto [code, said] = pump_with_the_end_caught();
    EXPECT_EQ(code, 1);
    EXPECT_EQ(said, "KOB99_EVENT_SCRIPT: " + host_quoted_path(path) + ":3: a line added as it ran: " + refused + "\n");
    host_set_screen_names({});
    std::ofstream(path) << "0 wait screen controler_setup\n";
    EXPECT_TRUE(host_load_event_script(path, &error)) << "with no names given, any is taken";
    std::ofstream(path) << "\n";
    ASSERT_TRUE(host_load_event_script(path, &error)) << error;
}

// A line the script cannot play is refused as the script is read, named by
// its number with what was expected there: a time is whole milliseconds
// ("1.5" and "0x10" are none, and every line starts with one, a follow line
// too), an event that takes nothing is given nothing, and the lines go in
// the order of their times (a wait sorted before the key that brings its
// screen would wait for good).
TEST_F(WindowMessages, ABadScriptIsRefusedWithItsLine)
{
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"10 key Escape\nsoon key A\n", ":2: expected a time"},
        {"1.5 key Return\n", ":1: expected a time in milliseconds (a whole number, digits alone) first, not \"1.5\""},
        {"0x10 key Return\n", ":1: expected a time in milliseconds (a whole number, digits alone) first, not \"0x10\""},
        {"2147483648 close\n", ":1: expected a time in milliseconds up to 2147483647, not \"2147483648\""},
        {"follow\n",
         ":1: expected a time in milliseconds before \"follow\": every line starts with its time (\"0 follow\" at once)"},
        {"10\n", ":1: expected an event after the time"},
        {"0 close now\n", ":1: close takes nothing after it"},
        {"0 mousemove 1 2 3\n", ":1: mousemove needs x and y, and nothing after them"},
        {"0 pad press 1 twice\n", ":1: pad press takes nothing after the button"},
        {"0 pad button 1 down now\n", ":1: pad button takes nothing after down or up"},
        {"0 pad stick 0 0 0\n", ":1: pad stick needs x and y from -32768 to 32767, and nothing after them"},
        {"2000 key Escape\n1000 wait screen message box\n",
         ":2: its time, 1000, comes before line 1's, 2000: the lines go in the order of their times"},
        {"10 key A\n# a comment\n\n5 key B\n", ":4: its time, 5, comes before line 1's, 10"},
        {"10 key NoSuchKey\n", ":1: unknown key \"NoSuchKey\""},
        {"10 jump\n", ":1: unknown event \"jump\""},
        {"10 mousemove 5\n", ":1: mousemove needs x and y"},
        {"10 mousedown thumb\n", ":1: unknown mouse button"},
        {"10 focus maybe\n", ":1: focus needs on or off"},
        {"-5 close\n", ":1: expected a time"},
        {"10 screenshot\n", ":1: screenshot needs a file name"},
        {"10 pad wave\n", ":1: pad needs button, press or stick"},
        {"10 pad press 4\n", ":1: pad press needs a button from 0 to 3"},
        {"10 pad button 1 sideways\n", ":1: pad button needs down or up"},
        {"10 pad stick 40000 0\n", ":1: pad stick needs x and y"},
        {"10 wait\n", ":1: wait needs frames or screen"},
        {"10 wait frames 0\n", ":1: wait frames needs a number of pictures from 1 up"},
        {"10 wait frames two\n", ":1: wait frames needs a number"},
        {"10 wait screen\n", ":1: wait screen needs a screen's name"},
        {"10 follow me\n", ":1: follow takes nothing after it"},
    };
    std::string path = testing::TempDir() + "kob_bad_script.txt";
    for (const Case& c : cases) {
        std::ofstream(path) << c.text;
        std::string error;
        EXPECT_FALSE(host_load_event_script(path, &error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(host_load_event_script(path + ".missing", &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
    // Lines of one time, in any order, and a byte-order mark an editor put
    // at the head of the file, are taken.
    std::ofstream(path) << "\xEF\xBB\xBF" "0 key A\n0 wait frames 1\n0 key B\n";
    EXPECT_TRUE(host_load_event_script(path, &error)) << error;
    std::ofstream(path) << "\n";
    ASSERT_TRUE(host_load_event_script(path, &error)) << error;
}

// A wait holds the script two minutes of the game's clock at most, counted
// from when it came due: a screen that never comes, or pictures that are
// never shown, would hold a headless run for ever. It gives up naming its
// line, what it waited for and the screen that came up last, and the
// program ends with exit code 1.
TEST_F(WindowMessages, AWaitGivesUpAfterTwoMinutesOfTheGamesClockSayingWhatItWaitedFor)
{
    const std::string path = testing::TempDir() + "kob_wait_limit_script.txt";
    const struct {
        const char* what;
        std::string text;
        uint32_t due;       // when the wait comes due, from the script's start
        const char* screen; // the screen up while it waits ("" for none yet)
        int frames;         // pictures shown while it waits
        std::string said;   // after "KOB99_EVENT_SCRIPT: path:"
    } cases[] = {
        {"a screen that never comes", "0 wait screen match\n", 0, "controller_setup", 30,
         "1: the wait for the screen \"match\" gave up after 120 s of the game's clock; the last screen up was "
         "\"controller_setup\"\n"},
        {"a wait later in the script, before any screen", "0 key A\n1000 wait screen match\n2000 key B\n", 1000, "", 0,
         "2: the wait for the screen \"match\" gave up after 120 s of the game's clock; no screen had come up\n"},
        {"pictures that stop", "0 wait frames 5\n", 0, "demosplash", 2,
         "1: the wait for 5 more pictures (2 shown) gave up after 120 s of the game's clock; the last screen up was "
         "\"demosplash\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_now = 5000;
        host_set_clock([] { return g_now; });
        host_screen_shown(c.screen);
        std::ofstream(path) << c.text;
        std::string error;
        ASSERT_TRUE(host_load_event_script(path, &error)) << error;
        host_pump_events();
        g_now += c.due;
        for (int i = 0; i < c.frames; ++i) host_test_frame_shown();
        take_messages();
        g_now += 119999;
        EXPECT_EQ(pump_with_the_end_caught(), std::make_pair(0, std::string())) << "a moment short of the limit";
        g_now += 1;
        EXPECT_EQ(pump_with_the_end_caught(), std::make_pair(1, "KOB99_EVENT_SCRIPT: " + host_quoted_path(path) + ":" + c.said));
    }
    std::ofstream(path) << "\n";
    std::string error;
    ASSERT_TRUE(host_load_event_script(path, &error)) << error;
    host_screen_shown("");
    host_set_clock(nullptr);
}

// A wait gives up within two minutes of real time however the game's
// clock runs: under the fast clock with no picture shown (the window
// without focus) the clock crawls at a tenth of the real rate, and its two
// minutes would take twenty. With pictures the fast clock's two minutes
// pass first. The real clock here is the test's: no time is spent.
uint64_t g_real_us = 0;

TEST_F(WindowMessages, AWaitGivesUpWithinTwoMinutesOfRealTimeHoweverTheClockRuns)
{
    const std::string path = testing::TempDir() + "kob_wait_real_script.txt";
    const std::string unfocused = "0 wait screen controller_setup\n100 focus off\n200 wait frames 5\n300 close\n";
    const struct {
        const char* what;
        uint32_t rate;
        bool pictures;   // a picture shown at every step
        uint64_t step_ms; // real time between pumps
        std::string script;
        uint64_t ends_ms; // real time from the first pump to the end
        std::string said; // after "KOB99_EVENT_SCRIPT: path:"
    } cases[] = {
        {"the fast clock, no picture shown", 30, false, 1000, unfocused, 121000,
         "3: the wait for 5 more pictures (0 shown) gave up after 120 s of real time, 12 s of the game's clock; the "
         "last screen up was \"controller_setup\"\n"},
        {"the real clock", 1, false, 1000, unfocused, 121000,
         "3: the wait for 5 more pictures (0 shown) gave up after 120 s of the game's clock; the last screen up was "
         "\"controller_setup\"\n"},
        {"the fast clock, pictures shown", 30, true, 5, "0 wait screen match\n", 4000,
         "1: the wait for the screen \"match\" gave up after 120 s of the game's clock; the last screen up was "
         "\"controller_setup\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_real_us = 0;
        host_set_clock(nullptr);
        host_set_real_clock([] { return g_real_us; });
        host_set_fast_clock(c.rate);
        host_screen_shown("controller_setup");
        std::ofstream(path) << c.script;
        std::string error;
        ASSERT_TRUE(host_load_event_script(path, &error)) << error;
        std::pair<int, std::string> end{0, ""};
        while (end.first == 0 && g_real_us < 30 * 60 * 1000000ull) {
            end = pump_with_the_end_caught();
            host_clear_messages();
            if (end.first) break;
            g_real_us += c.step_ms * 1000;
            if (c.pictures) host_clock_frame_shown();
        }
        EXPECT_EQ(g_real_us / 1000, c.ends_ms);
        EXPECT_EQ(end, std::make_pair(1, "KOB99_EVENT_SCRIPT: " + host_quoted_path(path) + ":" + c.said));
    }
    host_set_real_clock(nullptr);
    host_set_fast_clock(1);
    std::ofstream(path) << "\n";
    std::string error;
    ASSERT_TRUE(host_load_event_script(path, &error)) << error;
    host_screen_shown("");
}

// A script is text. A NUL or another control byte is refused where it
// stands, comments included, not read up to (a key line would play the key
// before it); a file whose lines end with a carriage return alone is named
// so, not taken for one long line; a line ending CR LF, or CR at the end of
// the file, is taken. What a refusal quotes shows each byte as a terminal
// can print it, and a long quote is cut, with its length.
TEST_F(WindowMessages, AControlByteIsRefusedAndWhatARefusalQuotesIsShownWhole)
{
    host_set_screen_names({"controller_setup", "match"});
    const std::string path = testing::TempDir() + "kob_bytes_script.txt";
    const std::string a_key(500000, 'A');
    const struct {
        const char* what;
        std::string text;
        std::string error; // after "path:"
    } refused[] = {
        {"a NUL after a key", std::string("2000 key Escape\0junk\n", 21),
         "1: byte 16 of the line is \"\\0\", a control byte no script holds (only text and tabs): "
         "\"2000 key Escape\\0junk\""},
        {"lines ended by a carriage return alone",
         "0 wait screen controller_setup\r100 focus off\r200 wait frames 5\r300 close\r",
         "1: byte 31 of the line is \"\\r\", a carriage return that ends no line: a script's lines end with a line "
         "feed (LF, or CR LF), not a carriage return alone"},
        {"an escape in a comment", "0 key A\r\n0 key B # \x1b[2J\n",
         "2: byte 11 of the line is \"\\x1B\", a control byte no script holds (only text and tabs): "
         "\"0 key B # \\x1B[2J\""},
        {"a key name of 500 KB", "0 key " + a_key + "\n",
         "1: unknown key \"" + std::string(HOST_QUOTE_MOST, 'A') + "\"... (500000 bytes in all)"},
        {"a tab, a quote and a byte past ASCII in a name", "0 wait screen con\ttrol \"l\xC3\xA9\"\n",
         "1: no screen is called \"con\\ttrol \\\"l\xC3\xA9\\\"\" (the screens: \"controller_setup\", \"match\")"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        std::ofstream(path, std::ios::binary) << c.text;
        std::string error;
        EXPECT_FALSE(host_load_event_script(path, &error));
        EXPECT_EQ(error, host_quoted_path(path) + ":" + c.error);
    }
    const std::string taken[] = {"0 key A\r\n0 key B\r\n", "0 key A\n0\tkey\tB\r",
                                 "0 wait screen match # caf\xC3\xA9\n"};
    for (const std::string& text : taken) {
        std::ofstream(path, std::ios::binary) << text;
        std::string error;
        EXPECT_TRUE(host_load_event_script(path, &error)) << error;
    }
    host_set_screen_names({});
    std::ofstream(path) << "\n";
    std::string error;
    ASSERT_TRUE(host_load_event_script(path, &error)) << error;
}

// A script that is no regular file is refused by name at once, as the
// game's other files are: a FIFO is not waited on, a folder is not taken
// for an empty script, a socket (which no open takes) is named as one, and
// neither a device nor a huge file is read on.
TEST_F(WindowMessages, AScriptThatIsNoFileOrTooLargeIsRefusedAtOnce)
{
    const std::filesystem::path dir = testing::TempDir() + "kob_scripts_" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "folder");
    HeldFifo fifo(dir / "fifo");
    ASSERT_TRUE(fifo.made());
    std::filesystem::create_symlink("/dev/zero", dir / "zeros");
    size_t big_size = 0;
    {
        std::ofstream big(dir / "big");
        const std::string line = "# a comment that pads the script out past any script's size\n";
        for (; big_size <= 3 * EVENT_SCRIPT_LIMIT; big_size += line.size()) big << line;
    }
    const std::string too_big = ": it holds " + std::to_string(big_size) + " bytes, more than any event script (at most 1048576)";
    ASSERT_TRUE(make_socket_node(dir / "socket"));
    const struct {
        const char* name;
        std::string error;
    } cases[] = {
        {"fifo", ": it is a FIFO, not a regular file"},
        {"socket", ": it is a socket, not a regular file"},
        {"folder", ": Is a directory"},
        {"zeros", ": it is a character device, not a regular file"},
        {"big", too_big},
    };
    for (const auto& c : cases) {
        const std::string path = (dir / c.name).string();
        std::string error;
        EXPECT_FALSE(host_load_event_script(path, &error)) << c.name;
        EXPECT_NE(error.find(host_quoted_path(path) + c.error), std::string::npos) << error;
    }
    std::filesystem::remove_all(dir);
}

// A script with pad lines plugs in a game pad of its own, whose stick and
// buttons it sets at their times; a pressed button is down and up again
// before the next read, told only by its events.
TEST_F(WindowMessages, AScriptedPadIsPluggedInAndPlayed)
{
    std::string path = testing::TempDir() + "kob_pad_script.txt";
    std::ofstream(path) << "0 pad stick 32767 -32768\n"
                           "0 pad press 2\n"
                           "100 pad button 0 down\n";
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
    const int before = SDL_NumJoysticks();
    static uint32_t now;
    now = 0;
    host_set_clock([] { return now; });
    std::string error;
    ASSERT_TRUE(host_load_event_script(path, &error)) << error;
    ASSERT_EQ(SDL_NumJoysticks(), before + 1) << "the pad is plugged in";
    SDL_Joystick* pad = SDL_JoystickOpen(before);
    ASSERT_NE(pad, nullptr);
    EXPECT_STREQ(SDL_JoystickName(pad), "Scripted Pad");
    auto read = [] {
        host_pump_events();
        SDL_JoystickUpdate();
    };
    SDL_JoystickEventState(SDL_ENABLE);
    SDL_FlushEvent(SDL_JOYBUTTONDOWN);
    static int presses;
    presses = 0;
    HostEventListener count_presses = [](const SDL_Event& e) {
        if (e.type == SDL_JOYBUTTONDOWN && e.jbutton.button == 2) ++presses;
    };
    host_add_event_listener(count_presses);
    read();
    EXPECT_EQ(SDL_JoystickGetAxis(pad, 0), 32767);
    EXPECT_EQ(SDL_JoystickGetAxis(pad, 1), -32768);
    EXPECT_EQ(presses, 1) << "the tap's press is told";
    EXPECT_EQ(SDL_JoystickGetButton(pad, 2), 0) << "and it is let go";
    host_remove_event_listener(count_presses);
    EXPECT_EQ(SDL_JoystickGetButton(pad, 0), 0);
    now = 100;
    read();
    EXPECT_EQ(SDL_JoystickGetButton(pad, 0), 1);
    EXPECT_FALSE(host_event_script_pending());
    SDL_JoystickClose(pad);
    host_test_unplug_script_pad();
    EXPECT_EQ(SDL_NumJoysticks(), before);
    // The joysticks started again (the next test's input) find no pad left
    // over from this script.
    host_attach_script_pad();
    EXPECT_EQ(SDL_NumJoysticks(), before) << "unplugged for good";
    host_set_clock(nullptr);
}

} // namespace events_test
