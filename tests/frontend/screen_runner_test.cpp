#include "front_end_fixture.h"
#include "gl3d/texture_cache.h"
#include "gl3d/timer_pool.h"
#include "host/host_test_hooks.h"
#include "host/paths.h"
#include "platform/files.h"

#include <string>
#include <utility>
#include <vector>

namespace screen_runner_test {
namespace {

menu_icon g_first = text_icon("First", 11);
menu_icon g_second = text_icon("Second", 12);
menu_icon g_third = text_icon("Third", 13);
menu_icon g_other_group = text_icon("Other", 14);

menu_screen_entry g_entries[4] = {
    {1, &g_first, 100, 100, nullptr},
    {1, &g_second, 100, 150, nullptr},
    {1, &g_third, 100, 200, nullptr},
    {2, &g_other_group, 400, 100, nullptr},
};
int g_opened, g_closed;
void opened(menu_screen*) { ++g_opened; }
void closed(menu_screen*) { ++g_closed; }
menu_screen g_screen = {4,       SCREEN_MENU & ~SCREEN_PICTURE, nullptr, nullptr, 0, &g_entries[0], opened, closed,
                        ScriptedScreen::on_frame, nullptr, 0, 0, 0, 0, 0, 0, g_entries};

menu_icon* focus() { return active_icon_table.focus_icon; }

struct Runner : FrontEnd {
    void SetUp() override
    {
        FrontEnd::SetUp();
        g_opened = g_closed = 0;
    }
};

// A screen's full picture that is not there ends the game naming the file
// looked for: in the packed mode, the picture's packed twin.
TEST_F(Runner, AMissingFullScreenPictureIsNamed)
{
    const int32_t mode = get_lkz_image_mode();
    for (int32_t packed : {0, 1}) {
        set_lkz_image_mode(packed);
        const Ending e = run_trapped([] { load_display_picture("front_en\\menu_screens\\hw\\gone.tga"); });
        const std::string file = packed ? "front_en\\menu_screens\\hw\\gone.lkz" : "front_en\\menu_screens\\hw\\gone.tga";
        EXPECT_TRUE(e.ended && e.code == 1) << packed;
        EXPECT_NE(e.box_text.find("file not found"), std::string::npos) << e.box_text;
        EXPECT_NE(e.box_text.find("load_display_picture: " + file + " (" + quoted_path(host_data_file(file.c_str())) +
                                  ")\nNo such file or directory"),
                  std::string::npos)
            << e.box_text;
    }
    set_lkz_image_mode(mode);
}

TEST_F(Runner, EscWithoutADefaultActionEndsAtOnceWithTwo)
{
    ScriptedScreen::start([](int f) {
        if (f == 3) key_state[KEY_ESCAPE] = 0x80;
    });
    run_front_end_screen(&g_screen);
    EXPECT_EQ(front_end_state.result, 2);
    EXPECT_EQ(g_opened, 1);
    EXPECT_EQ(g_closed, 1);
    EXPECT_EQ(active_icon_table.count, 0) << "every copy is gone";
    EXPECT_EQ(g_screen.flags, SCREEN_MENU & ~SCREEN_PICTURE) << "its flags word is back";
    for (const menu_screen_entry& e : g_entries) EXPECT_EQ(e.copy, nullptr);
}

TEST_F(Runner, EveryDrawnFrameMovesTheIconAnimationFrameOn)
{
    const uint32_t before = front_end_anim_frame;
    int frames = 0;
    ScriptedScreen::start([&](int f) {
        frames = f;
        if (f == 5) key_state[KEY_ESCAPE] = 0x80;
    });
    run_front_end_screen(&g_screen);
    EXPECT_GE(front_end_anim_frame - before, static_cast<uint32_t>(frames));
}

int g_refusals;
void refuse_once(menu_screen*)
{
    if (g_refusals++ == 0) front_end_state.result = 0;
}

TEST_F(Runner, ADefaultActionThatClearsTheResultKeepsTheScreenRunning)
{
    g_refusals = 0;
    front_end_state.default_action = refuse_once;
    int esc_frames = 0;
    ScriptedScreen::start([&](int f) {
        if (f == 3 || f == 10) key_state[KEY_ESCAPE] = 0x80, ++esc_frames;
    });
    run_front_end_screen(&g_screen);
    EXPECT_EQ(esc_frames, 2) << "the first Esc was refused";
    EXPECT_EQ(front_end_state.result, 2);
}

TEST_F(Runner, ArrowsMoveTheFocusWithinItsGroupAndWrap)
{
    std::vector<const char*> seen;
    ScriptedScreen::start([&](int f) {
        if (f % 5 == 0) seen.push_back(focus() ? focus()->text : "");
        if (f == 6 || f == 11) key_state[KEY_DOWN] = 0x80;
        if (f == 16) key_state[KEY_DOWN] = 0x80; // from the last back to the first
        if (f == 21) key_state[KEY_UP] = 0x80;   // and up again to the last
        if (f == 26) key_state[KEY_ENTER] = 0x80;
    });
    run_front_end_screen(&g_screen);
    EXPECT_EQ(seen, (std::vector<const char*>{"First", "Second", "Third", "First", "Third"}));
    EXPECT_EQ(front_end_state.result, 13) << "Enter clicks the focus";
}

TEST_F(Runner, TabWalksTheGroupsAndWrapsFromTheHighest)
{
    ScriptedScreen::start([&](int f) {
        if (f == 2) key_state[15] = 0x80; // Tab
        if (f == 4) {
            EXPECT_EQ(focus()->text, std::string("Other"));
            key_state[15] = 0x80;
        }
        if (f == 6) {
            EXPECT_EQ(focus()->text, std::string("First")) << "from the highest group to the lowest";
            key_state[15] = 0x80;
            key_state[42] = 0x80; // with Shift: back
        }
        if (f == 8) {
            EXPECT_EQ(focus()->text, std::string("Other"));
            key_state[42] = 0;
            front_end_state.result = 1;
        }
    });
    run_front_end_screen(&g_screen);
    EXPECT_EQ(ScriptedScreen::frame, 8);
}

// The held-key repeat on one tick a frame: a move when pressed, again
// after 32 ticks, then every 3.
TEST_F(Runner, AHeldArrowRepeatsAfter32TicksThenEvery3)
{
    front_end_state.frame_ticks = 1;
    std::vector<int> moves;
    for (int tick = 0; tick < 45; ++tick) {
        key_state[KEY_DOWN] = 0x80; // the reader takes it each frame; held, it is back
        front_end_screen_input(nullptr);
        if (nav_keys.keys_new & KEY_FLAG_DOWN) moves.push_back(tick);
    }
    EXPECT_EQ(moves, (std::vector<int>{0, 32, 35, 38, 41, 44}));
}

int g_scrolled;
void scrolled(menu_screen*) { ++g_scrolled; }

TEST_F(Runner, UpFromTheTopOfAScrollingListRunsItsHookAndFocusesItsFirst)
{
    for (menu_screen_entry& e : g_entries) e.group = 0x81;
    g_scrolled = 0;
    ScriptedScreen::start([&](int f) {
        if (f == 1) list_scroll_up_hook = scrolled;
        if (f == 2) key_state[KEY_UP] = 0x80;
        if (f == 4) {
            EXPECT_EQ(g_scrolled, 1);
            EXPECT_EQ(focus()->text, std::string("First"));
            front_end_state.result = 1;
        }
    });
    run_front_end_screen(&g_screen);
    for (int i = 0; i < 3; ++i) g_entries[i].group = 1;
    g_entries[3].group = 2;
    EXPECT_EQ(list_scroll_up_hook, nullptr) << "the toolkit's hooks go with the screen";
}

TEST_F(Runner, TheFocusEntryHasTheFocusAndThePointerAtItsCentre)
{
    ScriptedScreen::start([&](int f) {
        if (f == 1) {
            EXPECT_EQ(focus(), g_entries[0].copy);
            EXPECT_EQ(mouse_state.x, (focus()->rect_left + focus()->rect_right) / 2);
            front_end_state.result = 5;
        }
    });
    run_front_end_screen(&g_screen);
    EXPECT_EQ(front_end_state.result, 5);
}

// Keys as the keyboard gives them: through its buffer, and held down for the
// reads of their frame when pressed and let go between two reads.
struct RunnerKeys : Runner {
    void SetUp() override
    {
        Runner::SetUp();
        keyboard.start();
    }
    void TearDown() override
    {
        keyboard.stop();
        Runner::TearDown();
    }
    MachineKeyboard keyboard;
};

// When in a screen's life a key goes down or comes up: before it opens, in
// its opening, in one of its frames coming in (the 21 of the fade) or of its
// own once it stands.
struct KeyMoment {
    enum When { BEFORE, OPENING, COMING_IN, STANDING } when;
    int frame = 0;
};
std::vector<std::pair<KeyMoment, bool>> g_key_moves; // down when true
uint8_t g_moved_key;
int g_frame_calls;
std::string g_focus_standing; // the focus on the standing screen's fourth frame

void key_moves_at(KeyMoment::When when, int frame = 0)
{
    for (const auto& [at, down] : g_key_moves)
        if (at.when == when && at.frame == frame) host_test_key(HOST_TO_DEVICES, g_moved_key, down);
}
void keys_opened(menu_screen*) { key_moves_at(KeyMoment::OPENING); }
void keys_frame(menu_screen*)
{
    if (front_end_state.result) return;
    const int call = ++g_frame_calls;
    if (call <= ScriptedScreen::FADE_IN_FRAMES) {
        key_moves_at(KeyMoment::COMING_IN, call);
        return;
    }
    const int frame = call - ScriptedScreen::FADE_IN_FRAMES;
    key_moves_at(KeyMoment::STANDING, frame);
    if (frame < 4) return;
    g_focus_standing = focus() ? focus()->text : "";
    front_end_state.result = 1;
}
menu_screen g_keys_screen = {3, SCREEN_MENU & ~SCREEN_PICTURE, nullptr, nullptr, 0, &g_entries[0], keys_opened,
                             nullptr, keys_frame, nullptr, 0, 0, 0, 0, 0, 0, g_entries};

// A screen takes only the presses made on it: an arrow tapped before it
// opens or while it comes in leaves the focus where the screen opens it;
// one still held as it opens or stands moves it, as one tapped on it does.
TEST_F(RunnerKeys, AnArrowMovesTheFocusOnlyWhenHeldOrTappedOnTheScreen)
{
    using W = KeyMoment;
    const struct Case {
        const char* what;
        KeyMoment down, up;
        const char* focus;
    } cases[] = {
        {"tapped before it opens", {W::BEFORE}, {W::BEFORE}, "First"},
        {"tapped as it opens", {W::OPENING}, {W::OPENING}, "First"},
        {"tapped while it comes in", {W::COMING_IN, 10}, {W::COMING_IN, 10}, "First"},
        {"pressed and let go while it comes in", {W::COMING_IN, 3}, {W::COMING_IN, 18}, "First"},
        {"pressed while it comes in, held as it stands", {W::COMING_IN, 10}, {W::STANDING, 3}, "Second"},
        {"pressed before it opens, held as it opens", {W::BEFORE}, {W::COMING_IN, 5}, "Second"},
        {"tapped on it standing", {W::STANDING, 1}, {W::STANDING, 1}, "Second"},
    };
    for (const Case& c : cases) {
        for (uint8_t key : {KEY_DOWN, KEY_RIGHT}) {
            g_moved_key = key;
            g_key_moves = {{c.down, true}, {c.up, false}};
            g_frame_calls = 0;
            g_focus_standing.clear();
            key_moves_at(KeyMoment::BEFORE);
            run_front_end_screen(&g_keys_screen);
            EXPECT_EQ(g_focus_standing, c.focus) << c.what << ", key " << int(key);
            input_reset();
            reset_screen_runner();
        }
    }
}

} // namespace
} // namespace screen_runner_test
