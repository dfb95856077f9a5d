#include "app/startup.h"
#include "match/match_flow.h"
#include "frontend/front_end_state.h"
#include "frontend/menu_icons.h"
#include "frontend/resources.h"
#include "frontend/screen_runner.h"

#include <fstream>
#include "host/host_test_hooks.h"

#include "platform/exit_trap.h"
#include "host/events.h"
#include "host/paths.h"
#include "host/quoted.h"
#include "host/window.h"
#include "gl3d/window_shell.h"
#include "platform/command_line.h"
#include "screen/screen_flip.h"
#include "platform/controllers.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "matchscreen/sw_match_frame.h"
#include "swrender/sw_resources.h"
#include "match/game_tick.h"
#include "match/game_tick.h"
#include "match/ground.h"
#include "display/match_scene.h"
#include "model/anim_table.h"
#include "model/skeleton.h"
#include "match/match_records.h"
#include "match/match_driver.h"
#include "match/match_hooks.h"
#include "match/match_setup.h"
#include "matchscreen/match_screen.h"
#include "platform/tick_timer.h"
#include "movie_engine/movie/movie.h"

#include "gl3d/menu_objects.h"
#include "gl3d/sprite_queue.h"
#include "gl3d/texture_cache.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

namespace {

uint32_t key_down(uint8_t scan, bool extended) { return host_key_lparam(scan, extended, false, false, false); }

// The key_state bytes one message set.
std::vector<int> bytes_set_by(uint32_t message, uint32_t lparam, int32_t* result = nullptr)
{
    std::memset(key_state, 0, sizeof key_state);
    int32_t r = app_message_filter(nullptr, message, 0, lparam);
    if (result) *result = r;
    std::vector<int> set;
    for (int i = 0; i < 256; ++i) {
        if (key_state[i] == 128) set.push_back(i);
        else EXPECT_EQ(key_state[i], 0) << i;
    }
    return set;
}

} // namespace

TEST(MessageFilter, KeyDownTables)
{
    message_keys_enabled = 1;
    struct Case {
        uint8_t scan;
        bool extended;
        std::vector<int> set;
    } cases[] = {
        {0x01, false, {0x01}}, // Escape
        {0x1C, false, {0x1C}}, // Enter
        {104, false, {104}},   // the last plain code that counts
        {105, false, {}},
        {0x7E, false, {}},
        {28, true, {156}}, // keypad Enter
        {29, true, {157}}, // right Ctrl
        {42, true, {54}},
        {53, true, {181}}, // keypad /
        {69, true, {69}},  // Num Lock
        {71, true, {199}},
        {72, true, {200}},
        {73, true, {201}},
        {75, true, {203}},
        {77, true, {205}},
        {79, true, {207}},
        {80, true, {208}},
        {81, true, {209}},
        {82, true, {210}},
        {83, true, {211}},
        {56, true, {}}, // right Alt: an extended key outside the table
        {91, true, {}}, // left Windows key
        {1, true, {}},
    };
    for (const Case& c : cases) {
        int32_t result = -1;
        EXPECT_EQ(bytes_set_by(HOST_WM_KEYDOWN, key_down(c.scan, c.extended), &result), c.set)
            << int(c.scan) << (c.extended ? " extended" : "");
        EXPECT_EQ(result, 0);
    }
}

TEST(MessageFilter, KeysAreIgnoredWhileTheMatchRuns)
{
    message_keys_enabled = 0;
    EXPECT_TRUE(bytes_set_by(HOST_WM_KEYDOWN, key_down(0x01, false)).empty());
    EXPECT_TRUE(bytes_set_by(HOST_WM_KEYDOWN, key_down(72, true)).empty());
    // F10 and Alt come as system keys, which are not switched off.
    EXPECT_EQ(bytes_set_by(HOST_WM_SYSKEYDOWN, key_down(0x44, false)), std::vector<int>{0x44});
    message_keys_enabled = 1;
}

// The match screen switches the filter's keys off for as long as it runs:
// a key message in one of its frames sets nothing, and one after it does.
TEST(MessageFilter, TheMatchScreenSwitchesKeyMessagesOffWhileItRuns)
{
    static std::vector<int> seen_in_frame;
    static int frame;
    seen_in_frame.clear();
    frame = 0;
    message_keys_enabled = 1;
    clear_match_hooks();
    for (controller_record& c : controllers)
        c.side = 0;
    headless_match_setup(MatchRunSettings{});
    create_timer(62, 1, &match_tick_record, game_tick, 0);
    match_hooks.screen.present_frame = [] {
        if (++frame == 5) {
            seen_in_frame = bytes_set_by(HOST_WM_KEYDOWN, key_down(0x1C, false));
            // Esc as the input devices give it: the match leaves.
            key_state[KEY_ESCAPE] = 0x80;
        }
    };
    play_match(INIT_NEW_MATCH);
    clear_match_hooks();
    EXPECT_GE(frame, 5);
    EXPECT_TRUE(seen_in_frame.empty()) << "a key message reached key_state inside the match";
    EXPECT_EQ(bytes_set_by(HOST_WM_KEYDOWN, key_down(0x1C, false)), std::vector<int>{0x1C})
        << "key messages stay off after the match";
    std::memset(key_state, 0, sizeof key_state);
}

TEST(MessageFilter, SystemKeysReachOnlyF10AndAlt)
{
    int32_t result = -1;
    EXPECT_EQ(bytes_set_by(HOST_WM_SYSKEYDOWN, key_down(0x44, false), &result), std::vector<int>{0x44});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(bytes_set_by(HOST_WM_SYSKEYDOWN, key_down(0x38, false)), std::vector<int>{0x38});
    EXPECT_EQ(bytes_set_by(HOST_WM_SYSKEYDOWN, key_down(0x38, true)), std::vector<int>{0x38}); // right Alt
    EXPECT_TRUE(bytes_set_by(HOST_WM_SYSKEYDOWN, key_down(0x3E, false)).empty());              // Alt+F4's F4
}

TEST(MessageFilter, NeverClearsAByte)
{
    std::memset(key_state, 0, sizeof key_state);
    key_state[0x1E] = 128;
    app_message_filter(nullptr, HOST_WM_KEYUP, 0, host_key_lparam(0x1E, false, false, true, true));
    EXPECT_EQ(key_state[0x1E], 128);
    EXPECT_EQ(app_message_filter(nullptr, HOST_WM_KEYUP, 0, 0), 1);
}

TEST(MessageFilter, ActivationSuspensionAndCursor)
{
    struct Step {
        uint32_t message, wparam;
        int32_t result;
        uint32_t active, suspended;
    } steps[] = {
        {HOST_WM_ACTIVATE, 1, 1, 1, 0},
        {HOST_WM_SYSCOMMAND, HOST_SC_MINIMIZE, 1, 1, 1},
        {HOST_WM_ACTIVATE, 0x10000, 1, 0, 1},  // inactive and minimised
        {HOST_WM_ACTIVATE, 0x10001, 1, 0, 0},  // activated while still minimised: not active, no longer suspended
        {HOST_WM_SYSCOMMAND, HOST_SC_SCREENSAVE, 1, 0, 1},
        {HOST_WM_ACTIVATE, 1, 1, 1, 0},
        {HOST_WM_SYSCOMMAND, HOST_SC_TASKLIST, 1, 1, 1},
        {HOST_WM_ACTIVATE, 2, 1, 1, 0},  // activated by a click
        {HOST_WM_SYSCOMMAND, HOST_SC_MONITORPOWER, 1, 1, 1},
        {HOST_WM_ACTIVATE, 1, 1, 1, 0},
        {HOST_WM_SYSCOMMAND, HOST_SC_RESTORE, 1, 1, 0},
        {HOST_WM_ACTIVATE, 0, 1, 0, 0},
    };
    app_active = 0;
    app_suspended = 0;
    for (const Step& s : steps) {
        EXPECT_EQ(app_message_filter(nullptr, s.message, s.wparam, 0), s.result);
        EXPECT_EQ(app_active, s.active) << s.message << " " << s.wparam;
        EXPECT_EQ(app_suspended, s.suspended) << s.message << " " << s.wparam;
    }

    cursor_shown = 1;
    EXPECT_EQ(app_message_filter(nullptr, HOST_WM_MOUSEMOVE, 0, 0), 1);
    EXPECT_EQ(cursor_shown, 0);
    EXPECT_EQ(app_message_filter(nullptr, HOST_WM_NCMOUSEMOVE, 0, 0), 1);
    EXPECT_EQ(cursor_shown, 1);

    EXPECT_EQ(app_message_filter(nullptr, HOST_WM_MCI_NOTIFY, 1, 0), 0);
    EXPECT_EQ(app_message_filter(nullptr, HOST_WM_MCI_NOTIFY, 4, 0), 1);
    EXPECT_EQ(app_message_filter(nullptr, HOST_WM_CLOSE, 0, 0), 1);
}

namespace {

// Every step of the road is the game's own: no stand-in notes a call.
std::string own_user_dir(const char* run)
{
    return host_user_dir() + "/startup-" + std::to_string(::getpid()) + "-" + run;
}

// Runs the program in this process, with a fresh user directory (and so a
// single-instance lock) of its own: other test processes run beside it.
Ending run_program(std::vector<const char*> args, const char* run)
{
    // A run cut short by a quit leaves its devices and window up; this one
    // starts as a fresh process would.
    front_end_shutdown();
    reset_menu_icons();
    reset_screen_runner();
    reset_front_end_state();
    game_shutdown();
    if (host_window()) run_trapped([] { destroy_window_and_exit(); });
    reset_startup_flags();
    movies_on = 1;
    args.insert(args.begin(), "kob99");
    args.push_back(nullptr);
    std::string saved = host_user_dir();
    std::string own = own_user_dir(run);
    std::filesystem::remove_all(own);
    setenv("KOB99_USER_DIR", own.c_str(), 1);
    host_set_user_dir(own);
    Ending e = run_trapped([&] { win_main(static_cast<int>(args.size() - 1), const_cast<char**>(args.data())); });
    host_set_fast_clock(1);
    setenv("KOB99_USER_DIR", saved.c_str(), 1);
    host_set_user_dir(saved);
    return e;
}

void press_escape_for_movie()
{
    host_clear_messages();
    host_post_message(HostMessage{HOST_WM_KEYDOWN, 0, host_key_lparam(0x01, false, false, false, false)});
}

// Leaves the front end the way a player quits: Esc on the controller
// screen, Yes to the quit question, then Exit Demo on the splash. The keys
// come once the screen is up: on the fast clock the loads before it cost
// the script little time, however slow or loaded the machine.
void press_escape_soon()
{
    host_clear_messages();
    host_set_fast_clock(10);
    const std::string path = host_user_dir() + "/startup-quit-" + std::to_string(::getpid()) + ".txt";
    std::ofstream(path) << "8000 keydown Escape\n8100 keyup Escape\n10000 keydown Right\n10100 keyup Right\n12000 keydown Return\n12100 keyup Return\n16000 keydown Return\n16100 keyup Return\n";
    std::string error;
    ASSERT_TRUE(host_load_event_script(path, &error)) << error;
    std::filesystem::remove(path);
}

} // namespace

// The movie's own clock runs 40 ms a look, so it plays through at once.
uint32_t quick_clock()
{
    static uint32_t now = 0;
    return now += 40;
}

TEST(StartUp, TheWholeRoadInOrderEndsWithZero)
{
    NEEDS_A_DISPLAY();
    host_clear_messages();
    setmovieclock(quick_clock);
    setmoviedonehook(press_escape_soon); // for the front end
    match_globals.match_state = KICK_OUT_FORMING_PLAN_7; // cleared by the set-up
    match_globals.random_state_a = match_globals.random_state_b = 0;
    set_lkz_image_mode(0);
    setenv("KOB99_RAND_SEED", "1", 1); // the known start: the match's generators from the first draw after 1
    Ending e = run_program({}, "road");
    unsetenv("KOB99_RAND_SEED");
    EXPECT_EQ(get_lkz_image_mode(), 1) << "pictures are read from their compressed twins";
    set_lkz_image_mode(0);
    EXPECT_EQ(match_globals.match_state, NO_MATCH_STATE);
    EXPECT_EQ(match_globals.random_state_a, 41u);
    EXPECT_EQ(match_globals.random_state_b, 41u);
    EXPECT_TRUE(e.ended);
    EXPECT_EQ(e.code, 0) << e.box_text;
    EXPECT_EQ(tile_textures_loaded(), 0) << "the menus' tile textures went at shut-down";
    EXPECT_GE(keyboard_controller, 1) << "the input came up";
    EXPECT_EQ(mouse_controller, -1) << "and went down again";
    EXPECT_EQ(use_3d_hardware, 1u);
    EXPECT_EQ(match_tick_record.rate, 62);
    EXPECT_EQ(match_tick_record.period, 16);
    EXPECT_EQ(match_tick_record.callback, game_tick);
    EXPECT_EQ(main_window, nullptr); // the window went before the exit
    EXPECT_TRUE(std::filesystem::exists(own_user_dir("road") + "/settings.cfg")) << "the front end saved them";
    EXPECT_EQ(moviestats.width, 320) << "the kit's intro movie played";
    EXPECT_GT(moviestats.shown, 0);
    EXPECT_EQ(moviestats.escaped, 0);
    setmovieclock(nullptr);
    setmoviedonehook(nullptr);
}

TEST(StartUp, EscSkipsTheMovie)
{
    NEEDS_A_DISPLAY();
    press_escape_for_movie(); // the movie's
    setmoviedonehook(press_escape_soon); // the front end's
    Ending e = run_program({}, "skip-movie");
    setmoviedonehook(nullptr);
    EXPECT_EQ(e.code, 0) << e.box_text;
    EXPECT_EQ(moviestats.escaped, 1);
    EXPECT_LT(moviestats.decoded, 45) << "the movie stopped early";
}

TEST(StartUp, WithMoviesOffNoMovieIsPlayed)
{
    NEEDS_A_DISPLAY();
    press_escape_soon();
    moviestats = {};
    Ending e = run_program({"/nm"}, "no-movie");
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(moviestats.width, 0);
    movies_on = 1;
}

TEST(StartUp, AQuitMessageEndsWithOneAndNoShutDown)
{
    NEEDS_A_DISPLAY();
    host_clear_messages();
    host_post_message(HostMessage{HOST_WM_QUIT, 0, 0});
    free_player_model();
    Ending e = run_program({"/nm"}, "quit");
    EXPECT_EQ(e.code, 1);
    ASSERT_NE(player_model.model, nullptr) << "it reached the game's start";
    EXPECT_GE(mouse_controller, 0) << "it ended before the shut-down";
    // The game's start read the player model and every animation; the
    // small models wait for a match.
    EXPECT_FALSE(small_models_loaded());
    EXPECT_TRUE(animations_loaded());
    EXPECT_NE(animation_data(0), nullptr);
    EXPECT_FALSE(std::filesystem::exists(own_user_dir("quit") + "/settings.cfg")) << "the settings are not saved";
    host_clear_messages();
    movies_on = 1;
}


// The start sweeps away the temporary files of the game's own saves (its
// screenshots and the settings files it kept aside among them) that a killed
// run left in the user folder, and
// nothing else: a file of the user's, named as a save's temporary file is,
// stays wherever it lies.
TEST(StartUp, TheSweepTakesOnlyTheGamesOwnUnfinishedSaves)
{
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string gone = "1a2b3c-" + std::to_string(child) + "-0.tmp";

    const std::string saved = host_user_dir();
    const std::filesystem::path dir = own_user_dir("sweep");
    std::filesystem::remove_all(dir);
    host_set_user_dir(dir.string());
    const std::vector<std::filesystem::path> ours = {
        dir / ("settings.cfg." + gone), dir / ("KOB.DAT." + gone),     dir / ("devconfig.dat." + gone),
        dir / ("DELTADB.DAT." + gone),  dir / ("namesdb.dat." + gone), dir / ("kob_000.BMP." + gone),
        dir / ("KOB_997.bmp." + gone),  dir / ("settings.cfg.bad." + gone), dir / ("settings.cfg.bad.1." + gone),
        dir / ("settings.cfg.bad.99." + gone)};
    const std::vector<std::filesystem::path> users = {
        dir / "Documents" / "thesis" / ("chapter3.odt." + gone), dir / ("chapter3.odt." + gone),
        dir / "saves" / ("settings.cfg." + gone), dir / ("kob_998.BMP." + gone), dir / ("kob_01.BMP." + gone),
        dir / ("kob_001.BMP.png." + gone), dir / "Pictures" / ("kob_001.BMP." + gone),
        dir / ("settings.cfg.bad.100." + gone), dir / ("settings.cfg.bad.01." + gone)};
    for (const auto& list : {ours, users})
        for (const std::filesystem::path& f : list) {
            std::filesystem::create_directories(f.parent_path());
            std::ofstream(f) << "x";
        }

    testing::internal::CaptureStderr();
    EXPECT_EQ(remove_unfinished_saves(), 10);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Removed 10 unfinished saves that an earlier run left in " + host_quoted_path(dir.string()) + ".\n");
    for (const std::filesystem::path& f : ours) EXPECT_FALSE(std::filesystem::exists(f)) << f;
    for (const std::filesystem::path& f : users) EXPECT_TRUE(std::filesystem::exists(f)) << f;
    host_set_user_dir(saved);
    std::filesystem::remove_all(dir);
}
