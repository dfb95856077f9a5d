// The three ends of the real program, each in its own process.
#include "host/instance.h"
#include "host/host_test_hooks.h"
#include "host/paths.h"
#include "app/startup.h"
#include "host/quoted.h"
#include "support/command_output.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace exit_codes_test {
namespace {

std::string program_path() { return (test_build_dir() / "kob99").string(); }

constexpr const char* HEADLESS = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy";

// Runs kob99 (or the program given) with its own user directory and an
// event script, headless unless env says otherwise (it goes in front of the
// command: variables, or "env -u NAME" to take one away).
CommandOutput run_program(const std::string& user_dir, const std::string& script, const std::string& args,
                     const std::string& env = HEADLESS, const std::string& script_name = "events.txt",
                     int seconds = 900, const std::string& program = program_path())
{
    fs::create_directories(user_dir);
    std::string script_file = user_dir + "/" + script_name;
    if (!script.empty()) std::ofstream(script_file) << script;
    std::string command = env + " KOB99_USER_DIR='" + user_dir + "' KOB99_EVENT_SCRIPT='" + script_file +
                          "' timeout " + std::to_string(seconds) + " '" + program + "' " + args + " 2>&1";
    return run_command(command);
}

std::string test_dir(const char* name) { return host_user_dir() + "/exit-codes/" + name; }

} // namespace

// Esc on the controller screen asks the quit question; Right, Enter is Yes,
// and Enter on the splash's Exit Demo ends the program. Each key waits for
// its screen to come up, however slow or loaded the machine.
const char* const QUIT_BY_THE_BOX = "0 wait screen controller_setup\n"
                                    "500 keydown Escape\n600 keyup Escape\n"
                                    "600 wait screen message box\n"
                                    "1000 keydown Right\n1100 keyup Right\n"
                                    "1500 keydown Return\n1600 keyup Return\n"
                                    "1600 wait screen demosplash\n"
                                    "2000 keydown Return\n2100 keyup Return\n";

TEST(ExitCodes, QuittingThroughTheMessageBoxEndsWithZero)
{
    CommandOutput run = run_program(test_dir("normal"), QUIT_BY_THE_BOX, "/nm", std::string(HEADLESS) + " KOB99_FAST_CLOCK=10");
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_TRUE(fs::exists(test_dir("normal") + "/settings.cfg")) << "the settings were saved";
}

// Neither the store's file nor the fallback can be written (a directory
// stands in each place): quitting says so once, naming both with the reason,
// and ends with exit code 1. A settings file the player made read-only, or
// gave another name by a hard link, is left as it is, and no "KOB.DAT" made
// to be taken over it at the next start: no failure, it ends with 0.
TEST(ExitCodes, SettingsThatCannotBeSavedAreToldOnceByName)
{
    const std::string folders = test_dir("unsaved"), read_only = test_dir("read-only");
    const std::string hard_linked = test_dir("hard-linked");
    const struct {
        std::string dir;
        std::string said;
        int code;
    } cases[] = {
        {folders,
         "The settings could not be saved: neither " + host_quoted_path(folders + "/settings.cfg") +
             " (Is a directory) nor " + host_quoted_path(folders + "/KOB.DAT") + " (Is a directory) can be written.\n",
         1},
        {read_only,
         "The settings of this run were not saved: " + host_quoted_path(read_only + "/settings.cfg") +
             " is read-only, and is left as it is (make it writable to have them saved).\n",
         0},
        {hard_linked,
         "The settings of this run were not saved: " + host_quoted_path(hard_linked + "/settings.cfg") +
             " has other names (hard links), which a save would part from it, so it is left as it is "
             "(link it with a symbolic link instead to have them saved).\n",
         0},
    };
    fs::remove_all(folders);
    fs::create_directories(folders + "/settings.cfg");
    fs::create_directories(folders + "/KOB.DAT");
    fs::remove_all(read_only);
    fs::create_directories(read_only);
    const std::string fixed = "# settings a player fixed\n[SOFTWARE\\Vetra Sports\\KOB 99 dldemo]\n";
    std::ofstream(read_only + "/settings.cfg") << fixed;
    fs::permissions(read_only + "/settings.cfg", fs::perms(0444));
    fs::remove_all(hard_linked);
    fs::create_directories(hard_linked);
    std::ofstream(hard_linked + "/mine.cfg") << fixed;
    fs::create_hard_link(hard_linked + "/mine.cfg", hard_linked + "/settings.cfg");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir);
        CommandOutput run = run_program(c.dir, QUIT_BY_THE_BOX, "/nm", std::string(HEADLESS) + " KOB99_FAST_CLOCK=10");
        EXPECT_EQ(run.code, c.code) << run.output;
        const size_t at = run.output.find(c.said);
        EXPECT_NE(at, std::string::npos) << run.output;
        EXPECT_EQ(run.output.find(c.said, at + 1), std::string::npos) << "once: " << run.output;
    }
    std::ifstream in(read_only + "/settings.cfg");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), fixed);
    EXPECT_EQ(fs::status(read_only + "/settings.cfg").permissions(), fs::perms(0444));
    EXPECT_FALSE(fs::exists(read_only + "/KOB.DAT"));
    EXPECT_EQ(fs::hard_link_count(hard_linked + "/settings.cfg"), 2u) << "not parted";
    std::ifstream linked(hard_linked + "/settings.cfg");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(linked), {}), fixed);
    EXPECT_FALSE(fs::exists(hard_linked + "/KOB.DAT"));
}

// Starts the game headless as a shell would, in the background, with its
// own user folder and event script, its output into dir/output.txt. It takes
// the signals as the system gives them, whatever the test was given. The
// shell and env give way to the game (exec), so that the game runs as the
// process started: before_start, given, is called with its number before
// it starts.
pid_t start_program(const std::string& dir, const std::string& script, const std::string& args,
                    const std::function<void(pid_t)>& before_start = {})
{
    fs::create_directories(dir);
    std::ofstream(dir + "/events.txt") << script;
    const std::string command = "exec env " + std::string(HEADLESS) + " KOB99_USER_DIR='" + dir +
                                "' KOB99_EVENT_SCRIPT='" + dir + "/events.txt' '" + program_path() + "' " + args +
                                " > '" + dir + "/output.txt' 2>&1";
    int gate[2];
    if (::pipe2(gate, O_CLOEXEC) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        // Held until the test closes its end of the gate.
        ::close(gate[1]);
        char byte;
        while (::read(gate[0], &byte, 1) < 0 && errno == EINTR) {
        }
        for (int n = 1; n < NSIG; ++n) std::signal(n, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        const rlimit no_core{0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(gate[0]);
    if (child > 0 && before_start) before_start(child);
    ::close(gate[1]);
    return child;
}

// Waits for a file to appear, or a process to end (its status), up to a
// limit far beyond a loaded machine's time; false when the limit came first.
constexpr int GENEROUS_SECONDS = 900;
bool wait_for_file(const std::string& path, int seconds)
{
    for (int tenths = 0; tenths < seconds * 10; ++tenths) {
        if (fs::exists(path)) return true;
        ::usleep(100000);
    }
    return false;
}
bool wait_for_end(pid_t pid, int seconds, int* status)
{
    for (int tenths = 0; tenths < seconds * 10; ++tenths) {
        if (::waitpid(pid, status, WNOHANG) == pid) return true;
        ::usleep(100000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, status, 0);
    return false;
}

// A save a killed run never finished leaves its temporary file in the user
// folder, named by that run's process number and random bits: the next
// start, holding the lock, removes it and says so. The run's number is one
// no process can have (the system's limit of them), or the new run's own,
// which a later run may well be given (each run of a PID namespace is): its
// bits tell the earlier run's save from its own. Neither depends on what
// other processes the machine runs.
TEST(ExitCodes, AStartRemovesTheSavesAKilledRunLeft)
{
    int pid_limit = 4194304; // the most any system allows
    std::ifstream("/proc/sys/kernel/pid_max") >> pid_limit;
    const struct {
        const char* what;
        bool own_number;
    } cases[] = {{"a number no process has", false}, {"the new run's own number", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = test_dir(c.own_number ? "stale-own" : "stale-none");
        fs::remove_all(dir);
        fs::create_directories(dir);
        // More hex digits than a run's 64 random bits have: never the new run's.
        const std::string bits = "5eed5eed5eed5eed5";
        std::string stale;
        const pid_t pid = start_program(dir, "300 close\n", "/NE /NM", [&](pid_t game) {
            const long writer = c.own_number ? static_cast<long>(game) : static_cast<long>(pid_limit);
            stale = dir + "/settings.cfg." + bits + "-" + std::to_string(writer) + "-0.tmp";
            std::ofstream(stale) << "[SOFTWARE";
        });
        ASSERT_GT(pid, 0);
        int status = 0;
        ASSERT_TRUE(wait_for_end(pid, GENEROUS_SECONDS, &status)) << "the run did not end";
        std::ifstream in(dir + "/output.txt");
        const std::string output{std::istreambuf_iterator<char>(in), {}};
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
        EXPECT_FALSE(fs::exists(stale));
        EXPECT_NE(
            output.find("Removed 1 unfinished save that an earlier run left in " + host_quoted_path(dir) + ".\n"),
            std::string::npos)
            << output;
    }
}

// The terminal closed, Ctrl+C, a kill, a processor time limit, a profiler's
// timer, a real-time signal, a trap sent: the game says so and ends as the
// window's close ends it (exit code 0, no settings saved), in the front end
// as during the intro movie, whose screens read their messages to the last.
// SIGQUIT, and a fault's signal that another process sends, end it at once,
// by the signal, with their own line.
TEST(ExitCodes, ASignalEndsTheGameAsTheWindowsCloseDoesAndSaysSo)
{
    struct Run {
        int signal_number;
        bool in_the_movie;
        std::string dir;
        pid_t pid = 0;
    };
    std::vector<Run> runs;
    for (const auto& [n, in_the_movie] :
         {std::pair{SIGTERM, true}, {SIGHUP, false}, {SIGINT, false}, {SIGTERM, false}, {SIGUSR1, false},
          {SIGUSR2, false}, {SIGALRM, false}, {SIGXCPU, false}, {SIGPROF, false}, {SIGRTMAX, false},
          {SIGTRAP, false}, {SIGQUIT, false}, {SIGBUS, false}}) {
        const std::string dir = test_dir(("signal-" + std::to_string(n) + (in_the_movie ? "-movie" : "")).c_str());
        fs::remove_all(dir);
        runs.push_back({n, in_the_movie, dir});
    }
    // A few at a time. Each is signalled once its screen is up: the movie's
    // once the movie has shown its first picture, the others once the
    // controller screen takes the keys; each says so by the screenshot its
    // script takes then.
    constexpr size_t AT_A_TIME = 3;
    for (size_t first = 0; first < runs.size(); first += AT_A_TIME) {
        const size_t last = std::min(runs.size(), first + AT_A_TIME);
        for (size_t i = first; i < last; ++i) {
            Run& run = runs[i];
            const std::string shot = "0 screenshot " + run.dir + "/up.png\n";
            run.pid = start_program(run.dir, run.in_the_movie ? shot : "0 wait screen controller_setup\n" + shot,
                                    run.in_the_movie ? "/NE" : "/NE /NM");
        }
        for (size_t i = first; i < last; ++i) {
            const Run& run = runs[i];
            SCOPED_TRACE(std::string(strsignal(run.signal_number)) + (run.in_the_movie ? " in the movie" : ""));
            const bool up = wait_for_file(run.dir + "/up.png", GENEROUS_SECONDS);
            EXPECT_TRUE(up) << "its screen came up";
            if (up) ::kill(run.pid, run.signal_number);
            int status = 0;
            EXPECT_TRUE(wait_for_end(run.pid, GENEROUS_SECONDS, &status)) << "the game ended";
            std::ifstream in(run.dir + "/output.txt");
            const std::string output(std::istreambuf_iterator<char>(in), {});
            const std::string named = std::string(strsignal(run.signal_number)) + " (signal " +
                                      std::to_string(run.signal_number) + ").";
            if (run.signal_number == SIGQUIT || run.signal_number == SIGBUS) {
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == run.signal_number) << status;
                EXPECT_NE(output.find("KOB 99 was made to quit at once: " + named), std::string::npos) << output;
            } else {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
                EXPECT_EQ(output, "KOB 99 was asked to end: " + named +
                                      " It ends as a close of its window does; the settings are not saved.\n");
            }
            EXPECT_FALSE(fs::exists(run.dir + "/settings.cfg")) << "the close saves no settings";
        }
    }
}

// A standard error whose reader has gone (2>&1 | head -1) costs the game its
// messages and nothing else; one it was started without (2>&-) takes no
// file's place, so no message is written into a file of the game's.
TEST(ExitCodes, AStandardErrorThatIsGoneCostsOnlyTheMessages)
{
    const std::string gone = test_dir("stderr-gone"), closed = test_dir("stderr-closed");
    for (const std::string& dir : {gone, closed}) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Closed once it has shown its first picture, and said so.
        std::ofstream(dir + "/events.txt") << "0 wait frames 1\n2500 close\n";
    }
    // Its debug lines (the first picture, then the frame rate each second)
    // outlast the reader of the first.
    const auto game = [](const std::string& dir) {
        return std::string(HEADLESS) + " KOB99_DEBUG_OUTPUT=1 KOB99_USER_DIR='" + dir + "' KOB99_EVENT_SCRIPT='" + dir +
               "/events.txt' '" + program_path() + "' /NE /NM";
    };
    CommandOutput piped = run_command("(" + game(gone) + "; echo $? > '" + gone + "/status') 2>&1 | head -1");
    std::ifstream status(gone + "/status");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(status), {}), "0\n") << piped.output;
    EXPECT_EQ(piped.output.rfind("first picture shown", 0), 0u) << piped.output;

    CommandOutput without = run_command(game(closed) + " 2>&-; echo $?");
    EXPECT_EQ(without.output, "0\n");
    for (const auto& entry : fs::directory_iterator(closed)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string held(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(held.find("first picture shown"), std::string::npos) << entry.path();
    }
}

TEST(ExitCodes, ClosingTheWindowLeavesTheFrontEndAndEndsWithZero)
{
    CommandOutput run = run_program(test_dir("close"), "300 close\n", "/NE /NM");
    EXPECT_EQ(run.code, 0) << run.output;
}

TEST(ExitCodes, ASecondCopyIsRefusedWithItsMessageAndOne)
{
    // This process holds the lock of the user directory the child is given.
    std::string dir = test_dir("second");
    fs::create_directories(dir);
    std::string saved = host_user_dir();
    setenv("KOB99_USER_DIR", dir.c_str(), 1);
    host_set_user_dir(dir);
    ASSERT_EQ(host_claim_single_instance("kob99"), HOST_INSTANCE_CLAIMED);
    setenv("KOB99_USER_DIR", saved.c_str(), 1);
    host_set_user_dir(saved);

    // The lock is the user directory's, wherever the runtime directory is.
    const std::string runtime = test_dir("second-runtime");
    fs::create_directories(runtime);
    for (const std::string& env : {std::string(HEADLESS), std::string(HEADLESS) + " XDG_RUNTIME_DIR=" + runtime,
                                   "env -u XDG_RUNTIME_DIR " + std::string(HEADLESS)}) {
        CommandOutput run = run_program(dir, "300 key Escape\n", "/nm", env);
        EXPECT_EQ(run.code, 1) << env;
        EXPECT_EQ(run.output, std::string("[KOB 99] ") + second_copy_message + "\n") << env;
    }
}

// Something that is no file of its own stands where the lock goes: a folder,
// or a FIFO, which would open and lock as a file does. Either is refused by
// name, with the reason, before the game starts.
TEST(ExitCodes, AUserDirectoryThatCannotBeLockedIsRefusedByNameWithOne)
{
    const struct {
        const char* what;
        bool fifo;
        const char* said;
    } cases[] = {
        {"folder", false, "Is a directory"},
        {"fifo", true, "it is a FIFO, not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = test_dir("no-lock") + "-" + c.what;
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (c.fifo)
            ASSERT_EQ(::mkfifo((dir + "/kob99.lock").c_str(), 0600), 0);
        else
            fs::create_directories(dir + "/kob99.lock");
        CommandOutput run = run_program(dir, "300 key Escape\n", "/nm", HEADLESS, "events.txt", 300);
        EXPECT_EQ(run.code, 1) << run.output;
        EXPECT_EQ(run.output.rfind(std::string("[KOB 99] ") + no_lock_message + host_quoted_path(dir + "/kob99.lock") + ": " + c.said, 0), 0u)
            << run.output;
        EXPECT_FALSE(fs::exists(dir + "/settings.cfg")) << "it did not run";
    }
}


// Without a desktop the person's words come first and alone: no message of
// the libraries that looked for one, no box that cannot show. Video that
// cannot start for another reason shows the box with SDL's reason.
TEST(ExitCodes, NoDisplayEndsWithOneAndSaysWhy)
{
    const std::string no_display = "No display was found: the game needs a desktop session (X11 or Wayland). "
                                   "To run it without one, set SDL_VIDEODRIVER=offscreen.\n";
    const char* const nothing_named = "env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u XDG_RUNTIME_DIR "
                                      "-u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy";
    const struct {
        const char* what;
        std::string env;
        std::string said; // all of it, or with alone false how it starts
        bool alone;
    } cases[] = {
        {"no display at all", nothing_named, no_display, true},
        {"a display nobody answers", std::string(nothing_named) + " DISPLAY=:97", no_display, true},
        {"video that cannot start", "SDL_VIDEODRIVER=no_such_driver SDL_AUDIODRIVER=dummy",
         "[Error] Failed to register window class\nno_such_driver", false},
    };
    // The intro movie opens its window first: it must find no display the
    // same way, not start a driver that shows nothing.
    for (const char* args : {"/nm", ""}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (*args ? " without the movie" : " with the movie"));
            // It ends before its first frame; a run that goes on is the fault.
            CommandOutput run = run_program(test_dir("no-display"), "300 key Escape\n", args, c.env, "events.txt", 300);
            EXPECT_EQ(run.code, 1) << run.output;
            if (c.alone)
                EXPECT_EQ(run.output, c.said);
            else
                EXPECT_EQ(run.output.rfind(c.said, 0), 0u) << run.output;
        }
    }
}

// A wait for a screen that never comes gives up after two minutes of the
// game's clock (here the fast clock's, on the controller screen that stands
// waiting for a press), naming what it waited for and the screen up, and
// the program ends with exit code 1 rather than stand for good.
TEST(ExitCodes, AWaitForAScreenThatNeverComesEndsWithOne)
{
    const std::string dir = test_dir("wait-for-ever");
    CommandOutput run = run_program(dir, "0 wait screen match\n", "/nm", std::string(HEADLESS) + " KOB99_FAST_CLOCK=100");
    EXPECT_EQ(run.code, 1) << run.output;
    EXPECT_NE(run.output.find("KOB99_EVENT_SCRIPT: " + host_quoted_path(dir + "/events.txt") + ":1: the wait for the screen \"match\" gave "
                              "up after 120 s of the game's clock; the last screen up was \"controller_setup\"\n"),
              std::string::npos)
        << run.output;
}

TEST(ExitCodes, ABadEventScriptEndsWithOneAndItsError)
{
    const std::string dir = test_dir("bad-script");
    fs::create_directories(dir + "/folder");
    const struct {
        const char* what;
        const char* script; // empty: none written
        const char* name;
        std::string said;
    } cases[] = {
        {"a missing file", "", "absent.txt", "KOB99_EVENT_SCRIPT: "},
        {"a folder", "", "folder", "KOB99_EVENT_SCRIPT: cannot open " + host_quoted_path(dir + "/folder") + ": Is a directory\n"},
        {"an unknown key", "300 key NoSuchKey\n", "events.txt", "NoSuchKey"},
        {"a bad time", "soon key Escape\n", "events.txt", "KOB99_EVENT_SCRIPT: "},
        {"a line out of time order", "2000 key Escape\n1000 wait screen message box\n", "events.txt",
         "events.txt\":2: its time, 1000, comes before line 1's, 2000"},
        {"a wait for a screen that is none", "0 wait screen controler_setup\n", "events.txt",
         ":1: no screen is called \"controler_setup\" (the screens: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CommandOutput run = run_program(dir, c.script, "/nm", HEADLESS, c.name, 300);
        EXPECT_EQ(run.code, 1) << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
    }
}

// Without its data the game says so in a person's words, before it reads
// any one file: no game data in which folder, and that KOB99_DATA_DIR names
// another. It had ended on the first file it missed, naming only that.
TEST(ExitCodes, NoGameDataIsSaidInWordsWithOne)
{
    const fs::path dir = test_dir("no-data");
    fs::remove_all(dir);
    fs::create_directories(dir / "empty");
    // The program moved away from its data: a link to it in a folder of its own.
    const fs::path moved = dir / "moved" / "kob99";
    fs::create_directories(moved.parent_path());
    std::error_code ec;
    fs::create_hard_link(program_path(), moved, ec);
    if (ec) fs::copy_file(program_path(), moved, ec);
    ASSERT_FALSE(ec) << ec.message();
    const std::string none = (dir / "none").string(), empty = (dir / "empty").string();
    const std::string named = "KOB99_DATA_DIR names the folder that holds the game's data";
    const struct {
        const char* what;
        std::string env, program;
        std::string said;   // the first words, after the box's title
        std::string advice; // how KOB99_DATA_DIR names another
    } cases[] = {
        {"a folder that is not there", std::string(HEADLESS) + " KOB99_DATA_DIR='" + none + "'", program_path(),
         "No game data was found in " + host_quoted_path(none) + ", the folder KOB99_DATA_DIR names: there is no such folder", named},
        {"a folder with no game data", std::string(HEADLESS) + " KOB99_DATA_DIR='" + empty + "'", program_path(),
         "No game data was found in " + host_quoted_path(empty) + ", the folder KOB99_DATA_DIR names: it does not hold the game's files",
         named},
        {"the program away from its data", "env -u KOB99_DATA_DIR " + std::string(HEADLESS), moved.string(),
         "No game data was found in " + host_quoted_path((moved.parent_path() / "data").string()) +
             ", the data folder beside the program",
         "or name another folder with KOB99_DATA_DIR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CommandOutput run = run_program((dir / "user").string(), "300 close\n", "/nm", c.env, "events.txt", 300, c.program);
        EXPECT_EQ(run.code, 1) << run.output;
        EXPECT_EQ(run.output.rfind("[KOB 99] " + c.said, 0), 0u) << run.output;
        EXPECT_NE(run.output.find(c.advice), std::string::npos) << run.output;
        EXPECT_FALSE(fs::exists(dir / "user" / "settings.cfg")) << "it ended before the front end";
    }
    fs::remove_all(dir);
}

// Every animation is read as the game starts: a spoilt one ends it there,
// before the first menu, naming the file, however late in a match it would
// first be played; so does one the reader takes but a row cannot play (the
// walk backwards of the centre bounce's set-up with its root-motion flag 0,
// which would hold the line-up for ever; the standing man's idle in the
// place of the start's signal, which ends before the signal's last event
// and would hold the first bounce for ever). The data set is the kit's, seen
// through links, with the one file replaced.
TEST(ExitCodes, ASpoiltAnimationEndsTheStartWithOneNamingIt)
{
    const fs::path kit = fs::path(program_path()).parent_path() / "data";
    const fs::path pafs = fs::path("3d display") / "pafs";
    std::string walk_back(fs::file_size(kit / pafs / "L_walk3b.paf"), '\0');
    std::ifstream(kit / pafs / "L_walk3b.paf", std::ios::binary).read(walk_back.data(), static_cast<std::streamsize>(walk_back.size()));
    walk_back.at(3) = 0;
    std::string idle(fs::file_size(kit / pafs / "L_idlesway.paf"), '\0');
    std::ifstream(kit / pafs / "L_idlesway.paf", std::ios::binary).read(idle.data(), static_cast<std::streamsize>(idle.size()));
    const struct {
        const char* file;
        std::string bytes;
        const char* why; // what the game says after the file's name and where it was read
    } cases[] = {
        {"L_fight8.paf", std::string("\x10\x00", 2), "file ends inside its header"},
        {"L_walk3b.paf", walk_back,
         "the header's root-motion flag (byte 3) is 0, and row 258 (WALK_BACKWARDS_WB) moves its man by his root"},
        {"L_fump_sg.paf", idle,
         "the animation lasts 64 frames (its root's last key at 3200000 microseconds), and row 176 "
         "(FIELD_JUDGE_START_GAME) fires event 22, the umpire's signal done, and his job on, at frame 120"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path data = test_dir("spoilt-animation") + "/data";
        fs::remove_all(data);
        const fs::path spoilt = pafs / c.file;
        ASSERT_TRUE(fs::exists(kit / spoilt));
        // Links to everything but the folders on the way to the spoilt file.
        for (fs::path dir : {fs::path(), fs::path("3d display"), pafs}) {
            fs::create_directories(data / dir);
            for (const fs::directory_entry& e : fs::directory_iterator(kit / dir)) {
                const fs::path name = dir / e.path().filename();
                if (name == fs::path("3d display") || name == pafs || name == spoilt) continue;
                fs::create_symlink(e.path(), data / name);
            }
        }
        std::ofstream(data / spoilt, std::ios::binary) << c.bytes;
        const std::string dir = test_dir("spoilt-animation") + "/user";
        CommandOutput run =
            run_program(dir, "300 close\n", "/nm", std::string(HEADLESS) + " KOB99_DATA_DIR='" + data.string() + "'");
        EXPECT_EQ(run.code, 1) << run.output;
        const std::string named = "3d display\\pafs\\" + std::string(c.file) + " (" + host_quoted_path((data / spoilt).string()) + "): ";
        EXPECT_NE(run.output.find(named + c.why), std::string::npos) << run.output;
        EXPECT_FALSE(fs::exists(dir + "/settings.cfg")) << "it ended before the front end";
        fs::remove_all(test_dir("spoilt-animation"));
    }
}

} // namespace exit_codes_test
