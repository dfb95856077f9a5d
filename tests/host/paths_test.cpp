#include "host/clock.h"
#include "host/host_test_hooks.h"
#include "host/host_sdl.h"
#include "host/picture.h"
#include "host/file_util.h"
#include "host/instance.h"
#include "host/paths.h"
#include "host/process.h"
#include "host/quoted.h"
#include "host/settings_store.h"
#include "host/events.h"
#include "support/held_fifo.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <csignal>
#include <cstring>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <system_error>
#include <iterator>
#include <chrono>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// How many temporary files a save left beside target.
int left_beside(const fs::path& target)
{
    const std::string prefix = target.filename().string() + ".";
    int n = 0;
    for (const auto& entry : fs::directory_iterator(target.parent_path()))
        n += entry.path().filename().string().rfind(prefix, 0) == 0;
    return n;
}

class HostFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("kob_host_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
        host_set_user_dir(root.string());
        host_settings_set_writable(true);
        host_settings_reload();
    }
    void TearDown() override
    {
        host_set_user_dir("");
        fs::remove_all(root);
    }
    fs::path root;
};

TEST_F(HostFiles, ResolvesGameNamesWithoutRegardToCase)
{
    fs::create_directories(root / "Front_EN" / "LANG");
    std::ofstream(root / "Front_EN" / "LANG" / "English.DAT") << "x";
    EXPECT_EQ(host_resolve_path(root.string(), "front_en\\lang\\english.dat"),
              (root / "Front_EN" / "LANG" / "English.DAT").string());
    EXPECT_EQ(host_resolve_path(root.string(), "C:\\front_en\\lang\\english.dat"),
              (root / "Front_EN" / "LANG" / "English.DAT").string());
    // A name that does not exist keeps its own spelling below what does.
    EXPECT_EQ(host_resolve_path(root.string(), "front_en\\New\\a.txt"), (root / "Front_EN" / "New" / "a.txt").string());
}

TEST_F(HostFiles, ReplaceFileKeepsOldFileWhenWriteFails)
{
    fs::path target = root / "keep.dat";
    ASSERT_TRUE(host_replace_file(target.string(), "old", 3));
    // No file can be opened: the temporary file cannot be made.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit none = saved;
    none.rlim_cur = 0;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
    const bool written = host_replace_file(target.string(), "new!", 4);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_FALSE(written);
    EXPECT_EQ(fs::file_size(target), 3u);
    // A folder in the way of the rename: the temporary file goes again.
    fs::create_directories(root / "folder" / "inside");
    EXPECT_FALSE(host_replace_file((root / "folder").string(), "new!", 4));
    EXPECT_EQ(left_beside(target), 0);
    EXPECT_EQ(left_beside(root / "folder"), 0);
}

// A save keeps the permissions the file had (a settings file kept private
// stays so); a read-only file is one the player means to stay as it is, and
// the save leaves it, with its reason, though a rename (or root) could
// replace it. A new file takes the umask's.
TEST_F(HostFiles, ASaveKeepsTheFilesModeAndLeavesAReadOnlyFileAsItIs)
{
    const fs::path target = root / "settings.cfg";
    const struct {
        fs::perms mode;
        bool saved;
    } cases[] = {
        {fs::perms(0600), true}, {fs::perms(0640), true}, {fs::perms(0664), true}, {fs::perms(0200), true},
        {fs::perms(0444), false}, {fs::perms(0400), false}, {fs::perms(0066), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        fs::remove(target);
        ASSERT_TRUE(host_replace_file(target.string(), "old", 3));
        fs::permissions(target, c.mode);
        errno = 0;
        EXPECT_EQ(host_replace_file(target.string(), "new!", 4), c.saved);
        if (!c.saved) {
            EXPECT_EQ(errno, EACCES);
        }
        EXPECT_EQ(fs::status(target).permissions(), c.mode);
        EXPECT_EQ(fs::file_size(target), c.saved ? 4u : 3u);
        EXPECT_EQ(left_beside(target), 0);
    }
    fs::remove(target);
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(host_replace_file(target.string(), "new", 3));
    ::umask(mask);
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0644));
}

// Under a file-size limit (a shell's ulimit -f) a save past it fails with
// its reason, as on a full disk, and leaves the old file; the signal the
// system sends for it ends nothing. So does the picture an event script
// asks for.
TEST_F(HostFiles, ASavePastTheFileSizeLimitFailsWithItsReasonAndEndsNothing)
{
    const struct {
        const char* name;
        bool (*save)(const std::string& path);
    } saves[] = {
        {"settings.cfg",
         [](const std::string& path) {
             const std::string large(4096, 'x');
             return host_replace_file(path, large.data(), large.size());
         }},
        {"shot.png",
         [](const std::string& path) {
             const std::vector<uint32_t> pixels(size_t(PICTURE_WIDTH) * PICTURE_HEIGHT, 0xFF336699u);
             return host_write_png(path, pixels.data(), PICTURE_WIDTH, PICTURE_HEIGHT);
         }},
    };
    for (const auto& s : saves) {
        SCOPED_TRACE(s.name);
        const fs::path target = root / s.name;
        ASSERT_TRUE(host_replace_file(target.string(), "old", 3));
        const pid_t child = ::fork();
        if (child == 0) {
            const rlimit small{1024, 1024};
            if (!host_init() || ::setrlimit(RLIMIT_FSIZE, &small) != 0) ::_exit(2);
            const bool saved = s.save(target.string());
            ::_exit(!saved && errno == EFBIG ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save failed with EFBIG";
        EXPECT_EQ(fs::file_size(target), 3u);
        EXPECT_EQ(left_beside(target), 0);
        // Without the limit it is written whole.
        ASSERT_TRUE(s.save(target.string()));
        EXPECT_GT(fs::file_size(target), 1024u);
    }
}

// The signals as the system sorts them (signal(7)). Those whose default
// action leaves a program running (ignored, stopped, continued), SIGKILL,
// which no program can catch, and the two real-time signals below SIGRTMIN
// that the C library keeps for its threads.
bool leaves_the_program_running(int n)
{
    for (const int k : {SIGCHLD, SIGCONT, SIGSTOP, SIGTSTP, SIGTTIN, SIGTTOU, SIGURG, SIGWINCH, SIGKILL})
        if (n == k) return true;
    return n >= __SIGRTMIN && n < SIGRTMIN;
}
// Every other ends it. These end the game at once: the faults, the traps and
// the quit; these not at all (the write that meets them fails instead).
constexpr int AT_ONCE[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGTRAP, SIGSYS};
constexpr int IGNORED[] = {SIGPIPE, SIGXFSZ};
bool at_once(int n) { return std::find(std::begin(AT_ONCE), std::end(AT_ONCE), n) != std::end(AT_ONCE); }
bool ignored(int n) { return std::find(std::begin(IGNORED), std::end(IGNORED), n) != std::end(IGNORED); }
// And each of the rest asks the game to end: SIGHUP, SIGINT, SIGTERM, the
// alarms, the user's, the real-time signals...
std::vector<int> asking_signals()
{
    std::vector<int> asking;
    for (int n = 1; n <= SIGRTMAX; ++n)
        if (!leaves_the_program_running(n) && !at_once(n) && !ignored(n)) asking.push_back(n);
    return asking;
}

// What a signal that asks the game to end writes on the standard error.
std::string asked_to_end(int signal_number)
{
    return "KOB 99 was asked to end: " + std::string(strsignal(signal_number)) + " (signal " +
           std::to_string(signal_number) + "). It ends as a close of its window does; the settings are not saved.\n";
}
std::string named(int signal_number)
{
    return std::string(strsignal(signal_number)) + " (signal " + std::to_string(signal_number) + ").";
}

// What a child process said on its standard error, and how it ended.
struct ChildEnd {
    std::string said;
    int status = 0;
};
// The child starts with every signal at the system's default, as the game
// starts (whatever the test's sanitizer and libraries set), and no core.
// `ready` is written once the body has got there; `go` is its end to read.
struct ChildPipes {
    int ready = -1, go = -1;
};
template <class F> ChildEnd run_child(F body, const std::function<void(pid_t, int ready, int go)>& parent = {})
{
    int said[2], ready[2], go[2];
    if (::pipe(said) != 0 || ::pipe(ready) != 0 || ::pipe(go) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit no_core{0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
        for (int n = 1; n < NSIG; ++n) std::signal(n, SIG_DFL);
        ::close(said[0]);
        ::close(ready[0]);
        ::close(go[1]);
        ::dup2(said[1], STDERR_FILENO);
        ::_exit(body(ChildPipes{ready[1], go[0]}));
    }
    ::close(said[1]);
    ::close(ready[1]);
    ::close(go[0]);
    if (parent) parent(child, ready[0], go[1]);
    ::close(ready[0]);
    ::close(go[1]);
    ChildEnd end;
    char chunk[256];
    for (ssize_t n; (n = ::read(said[0], chunk, sizeof chunk)) > 0;) end.said.append(chunk, static_cast<size_t>(n));
    ::close(said[0]);
    ::waitpid(child, &end.status, 0);
    return end;
}
void tell(int fd) { (void)!::write(fd, "!", 1); }
bool heard(int fd)
{
    char c = 0;
    return ::read(fd, &c, 1) == 1;
}

// Once the game has started, no signal whose default would end it does so
// unheard: each is taken by the game (or, SIGPIPE and SIGXFSZ, ignored so
// that the write meeting it fails instead), whichever the system has.
TEST(HostProcess, EverySignalThatWouldEndTheGameIsTakenByIt)
{
    const ChildEnd end = run_child([](ChildPipes) {
        if (!host_init()) return 2;
        host_end_on_signals();
        int unheard = 0;
        for (int n = 1; n <= SIGRTMAX; ++n) {
            struct sigaction now{};
            if (leaves_the_program_running(n) || ::sigaction(n, nullptr, &now) != 0) continue;
            const bool taken =
                ignored(n) ? now.sa_handler == SIG_IGN : now.sa_handler != SIG_DFL && now.sa_handler != SIG_IGN;
            if (!taken) std::fprintf(stderr, "%s (signal %d) is not taken\n", strsignal(n), n), ++unheard;
        }
        return unheard;
    });
    EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) << end.said;
}

// A fault that ends the game (one in a driver under a memory limit, say)
// is said on the standard error before the system's own ending goes on, at
// once, even with a save under way (its temporary is the next start's to
// sweep). So are a trap and a refused system call that the program itself
// raised. SIGQUIT (Ctrl+\\ at a terminal, which the system sends as its own,
// or a kill) quits so, with its line.
TEST(HostProcess, AFaultThatEndsTheGameIsSaidFirst)
{
    const std::string fault = "KOB 99 ended on a fault it could not go on from: ";
    const std::string quit = "KOB 99 was made to quit at once: ";
    const fs::path dir = fs::temp_directory_path() / ("kob_fault_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path target = dir / "saved.txt";
    enum How { RAISED, PROCESSOR, ABORT, TERMINAL };
    const struct {
        const char* what;
        int signal_number;
        How how;
        std::string words;
        bool in_a_save;
    } cases[] = {{"a fault of the processor's", SIGSEGV, PROCESSOR, fault, false},
                 {"a fault of the processor's inside a save", SIGSEGV, PROCESSOR, fault, true},
                 {"a segmentation fault raised", SIGSEGV, RAISED, fault, false},
                 {"an abort", SIGABRT, ABORT, fault, false},
                 {"a trap the program raised", SIGTRAP, RAISED, fault, false},
                 {"a refused system call the program raised", SIGSYS, RAISED, fault, false},
                 {"a quit", SIGQUIT, RAISED, quit, false},
                 {"Ctrl+\\ at a terminal", SIGQUIT, TERMINAL, quit, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int terminal = -1;
        std::string terminal_name;
        if (c.how == TERMINAL) {
            terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
            if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0) {
                std::printf("no pseudo-terminal here (%s): skipped\n", std::strerror(errno));
                continue;
            }
            terminal_name = ::ptsname(terminal);
        }
        fs::remove(target);
        const ChildEnd end = run_child(
            [&](ChildPipes pipes) {
                sigset_t quit_held, before;
                sigemptyset(&quit_held);
                sigaddset(&quit_held, SIGQUIT);
                if (c.how == TERMINAL) {
                    // The terminal's own session: its quit key reaches this process.
                    if (::setsid() < 0 || ::open(terminal_name.c_str(), O_RDWR) < 0) return 2;
                    ::sigprocmask(SIG_BLOCK, &quit_held, &before);
                }
                if (!host_init()) return 2;
                HostSave save;
                if (c.in_a_save && (!host_save_begin(&save, target.string()) || !host_save_write(&save, "new", 3)))
                    return 2;
                if (c.how == TERMINAL) {
                    tell(pipes.ready);
                    ::sigsuspend(&before); // returns only if the quit was taken and the program went on
                    return 3;
                }
                if (c.how == PROCESSOR) {
                    void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                    *static_cast<volatile int*>(page) = 1;
                }
                if (c.how == ABORT) std::abort();
                std::raise(c.signal_number);
                return 3;
            },
            [&](pid_t, int ready, int) {
                if (c.how == TERMINAL && heard(ready)) (void)!::write(terminal, "\x1c", 1);
            });
        if (terminal >= 0) ::close(terminal);
        EXPECT_TRUE(WIFSIGNALED(end.status) && WTERMSIG(end.status) == c.signal_number)
            << "the system's own ending: " << end.status;
        EXPECT_NE(end.said.find(c.words + named(c.signal_number)), std::string::npos) << end.said;
        if (c.in_a_save) {
            EXPECT_FALSE(fs::exists(target)) << "a fault finishes nothing";
            EXPECT_EQ(left_beside(target), 1) << "its temporary stays, for the next start to sweep";
        }
    }
    fs::remove_all(dir);
}

std::atomic<int> g_profiler_ticks{0};

// Every signal that asks the game to end is said as it comes and ends
// nothing at once; the pump then gives the close the window's button gives,
// once (a loop that reads messages until none is left ends), and again a
// while later should the program live on. A signal the program was started
// ignoring (under nohup) stays ignored, and one that something before the
// game already handles (a profiler's SIGPROF) stays with it.
TEST(HostProcess, ASignalThatAsksTheGameToEndIsSaidAndBecomesAClose)
{
    const auto closes_waiting = [] {
        int closes = 0;
        HostMessage m;
        for (int i = 0; i < 64 && host_peek_message(&m); ++i) closes += m.id == HOST_WM_CLOSE;
        return closes;
    };
    // As the game starts them, whatever this test program's libraries set.
    const std::vector<int> asking = asking_signals();
    std::vector<struct sigaction> kept(asking.size());
    for (size_t i = 0; i < asking.size(); ++i) {
        struct sigaction system_default{};
        system_default.sa_handler = SIG_DFL;
        ::sigaction(asking[i], &system_default, &kept[i]);
    }
    for (const int signal_number : asking) {
        SCOPED_TRACE(strsignal(signal_number));
        host_clear_messages();
        host_end_on_signals();
        testing::internal::CaptureStderr();
        std::raise(signal_number);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), asked_to_end(signal_number));
        EXPECT_EQ(host_closing_signal(), signal_number);
        EXPECT_EQ(closes_waiting(), 1);
        EXPECT_EQ(closes_waiting(), 0) << "the messages read to the last";
        host_stop_ending_on_signals();
        host_clear_messages();
    }
    host_end_on_signals();
    testing::internal::CaptureStderr();
    std::raise(SIGHUP);
    (void)testing::internal::GetCapturedStderr();
    EXPECT_EQ(closes_waiting(), 1);
    // Given again HOST_CLOSE_AGAIN_MS later: waited for, however loaded the machine.
    int again = 0;
    for (const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         !(again = closes_waiting()) && std::chrono::steady_clock::now() < limit;)
        std::this_thread::yield();
    EXPECT_EQ(again, 1) << "and again, the program still there";
    host_stop_ending_on_signals();
    host_clear_messages();

    g_profiler_ticks = 0;
    struct sigaction profiler{};
    profiler.sa_handler = [](int) { g_profiler_ticks.fetch_add(1); };
    const auto kept_hup = std::signal(SIGHUP, SIG_IGN);
    ::sigaction(SIGPROF, &profiler, nullptr);
    host_end_on_signals();
    testing::internal::CaptureStderr();
    std::raise(SIGHUP);
    std::raise(SIGPROF);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(host_closing_signal(), 0);
    EXPECT_EQ(g_profiler_ticks.load(), 1) << "the profiler's tick reached it";
    EXPECT_EQ(closes_waiting(), 0);
    host_stop_ending_on_signals();
    std::signal(SIGHUP, kept_hup);
    host_clear_messages();
    for (size_t i = 0; i < asking.size(); ++i) ::sigaction(asking[i], &kept[i], nullptr);
}

// Asked again before it could end as a close (a game stuck where it reads
// no messages), the game ends at once, by the second signal.
TEST(HostProcess, AskedAgainTheGameEndsAtOnce)
{
    const std::pair<int, int> cases[] = {{SIGHUP, SIGHUP},       {SIGTERM, SIGTERM}, {SIGINT, SIGINT},
                                         {SIGXCPU, SIGXCPU},     {SIGHUP, SIGTERM},  {SIGVTALRM, SIGRTMIN},
                                         {SIGRTMAX, SIGRTMAX}};
    for (const auto& [first, second] : cases) {
        // Each name by itself: a real-time signal's is made afresh at every call.
        const std::string first_name = strsignal(first), second_name = strsignal(second);
        SCOPED_TRACE(first_name + ", then " + second_name);
        const ChildEnd end = run_child([first = first, second = second](ChildPipes) {
            host_end_on_signals();
            std::raise(first);
            if (host_closing_signal() != first) return 2;
            std::raise(second);
            return 3; // still running
        });
        EXPECT_TRUE(WIFSIGNALED(end.status) && WTERMSIG(end.status) == second) << end.status;
        EXPECT_EQ(end.said, asked_to_end(first) + "KOB 99 was asked again to end: " + named(second) +
                                " It ends at once; the settings were not saved.\n");
    }
}

// A signal that comes while a save is being written, whichever ends the
// game and however it ends it (as a close, at once, asked twice), lets the
// save finish: the new file is there whole and no temporary is left. The
// signals here are sent by another process, as a kill sends them: a fault's
// or a trap's signal so sent is no fault of the game's.
TEST(HostProcess, ASignalInsideASaveLetsItFinish)
{
    const fs::path dir = fs::temp_directory_path() / ("kob_signal_save_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path target = dir / "saved.txt";
    struct Case {
        std::vector<int> sent;
        bool asks; // else the game ends at once by the last signal sent, after the save
    };
    std::vector<Case> cases;
    for (const int n : asking_signals()) cases.push_back({{n}, true});
    for (const int n : {SIGTRAP, SIGSYS}) cases.push_back({{n}, true});
    for (const int n : {SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) cases.push_back({{n}, false});
    // Two of one signal sent together are one: asked twice by two, which
    // come in the order of their numbers.
    cases.push_back({{SIGHUP, SIGTERM}, false});
    cases.push_back({{SIGINT, SIGRTMIN + 1}, false});
    for (const Case& c : cases) {
        std::string what;
        for (const int n : c.sent) what += (what.empty() ? "" : ", then ") + std::string(strsignal(n));
        SCOPED_TRACE(what);
        { std::ofstream(target) << "old"; }
        const ChildEnd end = run_child(
            [&](ChildPipes pipes) {
                if (!host_init()) return 2;
                host_end_on_signals();
                HostSave save;
                if (!host_save_begin(&save, target.string()) || !host_save_write(&save, "new ", 4)) return 2;
                tell(pipes.ready);
                // The signals come before this read returns: sent before
                // the word to go on.
                if (!heard(pipes.go)) return 2;
                if (!host_save_write(&save, "file", 4) || !host_save_finish(&save, true)) return 2;
                return host_closing_signal() == c.sent[0] ? 0 : 3;
            },
            [&](pid_t child, int ready, int go) {
                if (!heard(ready)) return;
                for (const int n : c.sent) ::kill(child, n);
                tell(go);
            });
        const int last = c.sent.back();
        if (c.asks) {
            EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) << end.status;
            EXPECT_EQ(end.said, asked_to_end(last));
        } else {
            EXPECT_TRUE(WIFSIGNALED(end.status) && WTERMSIG(end.status) == last) << end.status;
            EXPECT_NE(end.said.find(named(last)), std::string::npos) << end.said;
        }
        std::ifstream in(target);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new file");
        EXPECT_EQ(left_beside(target), 0);
    }
    fs::remove_all(dir);
}

// The words of a signal say what became of the settings saved as the
// program leaves (Exit Demo): one that comes during that save lets it
// finish, as any save, and says so; one after it says they were saved. A
// leave whose save failed ends with exit code 1 where it would end with 0.
TEST(HostProcess, ASignalAsTheProgramLeavesSaysWhatBecameOfTheSettings)
{
    const fs::path dir = fs::temp_directory_path() / ("kob_signal_leave_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path target = dir / "settings.cfg";
    const std::string term = named(SIGTERM), quit = named(SIGQUIT);
    const struct {
        const char* what;
        HostLeavingSave state;
        std::vector<int> sent;
        std::string said;
        int code; // the exit code; -1: ended by the last signal sent
    } cases[] = {
        {"asked during the save", HOST_LEAVING_SAVING, {SIGTERM},
         "KOB 99 was asked to end: " + term +
             " It ends as a close of its window does, once the save of its settings as it leaves is finished.\n",
         0},
        {"asked after the save", HOST_LEAVING_SAVED, {SIGTERM},
         "KOB 99 was asked to end: " + term + " It ends as a close of its window does; the settings were saved as "
                                              "it left.\n",
         0},
        {"asked twice during the save", HOST_LEAVING_SAVING, {SIGINT, SIGTERM},
         "KOB 99 was asked to end: " + named(SIGINT) +
             " It ends as a close of its window does, once the save of its settings as it leaves is finished.\n"
             "KOB 99 was asked again to end: " +
             term + " It ends at once, once the save of its settings as it leaves is finished.\n",
         -1},
        {"made to quit during the save", HOST_LEAVING_SAVING, {SIGQUIT},
         "KOB 99 was made to quit at once: " + quit + " The save of its settings as it leaves is finished first.\n", -1},
        {"asked after the save failed", HOST_LEAVING_UNSAVED, {SIGTERM}, asked_to_end(SIGTERM), 1},
        {"asked before any leave", HOST_NOT_LEAVING, {SIGTERM}, asked_to_end(SIGTERM), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        { std::ofstream(target) << "old"; }
        const ChildEnd end = run_child(
            [&](ChildPipes pipes) {
                if (!host_init()) return 2;
                host_end_on_signals();
                host_note_leaving_save(c.state);
                HostSave save;
                if (!host_save_begin(&save, target.string()) || !host_save_write(&save, "new ", 4)) return 2;
                tell(pipes.ready);
                if (!heard(pipes.go)) return 2;
                if (!host_save_write(&save, "file", 4) || !host_save_finish(&save, true)) return 2;
                // The end as the program ends, its code as it would give it.
                host_set_exit_hook([](int code) { ::_exit(code); });
                host_exit(0);
            },
            [&](pid_t child, int ready, int go) {
                if (!heard(ready)) return;
                for (const int n : c.sent) ::kill(child, n);
                tell(go);
            });
        if (c.code < 0) {
            EXPECT_TRUE(WIFSIGNALED(end.status) && WTERMSIG(end.status) == c.sent.back()) << end.status;
        } else {
            EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == c.code) << end.status;
        }
        EXPECT_EQ(end.said, c.said);
        std::ifstream in(target);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new file") << "the save under way finished";
    }
    fs::remove_all(dir);
}

// The display gone: one line names it and says what became of the settings
// by the state of the leave, and the process ends with exit code 1 at once,
// running none of the exit functions (the movie's wait on its threads and on
// the display gone with it). Met by the connection's watch beside the game,
// the save of the settings as the program leaves finishes first, whole.
TEST(HostProcess, ALostDisplayIsSaidAndEndsAtOnceWithOne)
{
    const fs::path dir = fs::temp_directory_path() / ("kob_lost_display_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path target = dir / "settings.cfg";
    const std::string head = "KOB 99 lost its display: its connection to the X server :7 broke. It ends at once; ";
    const struct {
        const char* what;
        HostLeavingSave state;
        bool beside; // met by the watch, as the settings are being saved
        const char* settings;
        const char* file;
    } cases[] = {
        {"before any leave", HOST_NOT_LEAVING, false, "the settings are not saved.\n", "old"},
        {"after the save", HOST_LEAVING_SAVED, false, "the settings were saved as it left.\n", "old"},
        {"after the save failed", HOST_LEAVING_UNSAVED, false, "the settings could not be saved.\n", "old"},
        {"during the save", HOST_LEAVING_SAVING, true, "the settings were saved as it left.\n", "new file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        { std::ofstream(target) << "old"; }
        const ChildEnd end = run_child([&](ChildPipes pipes) {
            host_set_exit_hook(nullptr);
            std::atexit([] { std::fputs("an exit function ran\n", stderr); });
            host_note_leaving_save(c.state);
            if (!c.beside) host_end_for_lost_display(":7", false);
            HostSave save;
            if (!host_save_begin(&save, target.string()) || !host_save_write(&save, "new ", 4)) return 2;
            std::thread([ready = pipes.ready] {
                tell(ready);
                host_end_for_lost_display(":7", true);
            }).detach();
            if (!heard(pipes.go)) return 2;
            if (!host_save_write(&save, "file", 4) || !host_save_finish(&save, true)) return 2;
            host_note_leaving_save(HOST_LEAVING_SAVED);
            for (;;) ::pause();
        }, [](pid_t, int ready, int go) {
            if (heard(ready)) tell(go);
        });
        EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 1) << end.status;
        EXPECT_EQ(end.said, head + c.settings);
        std::ifstream in(target);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.file);
    }
    fs::remove_all(dir);
}

// A message box on X shows from a process of its own, forked from the
// game's, whose connection breaks with the game's: the display's loss, met
// in both, is said once, whichever meets it first, and the game ends with 1.
// The box's process ends as SDL ends it, writing none of the game's output
// it holds unwritten a second time.
TEST(HostProcess, ALostDisplayMetByTheGameAndItsBoxsProcessIsSaidOnce)
{
    const std::string lost = "KOB 99 lost its display: its connection to the X server :7 broke. "
                             "It ends at once; the settings are not saved.\n";
    const std::string output = "the game's own output, not yet written\n";
    const auto count = [](const std::string& said, const std::string& what) {
        size_t n = 0;
        for (size_t at = said.find(what); at != std::string::npos; at = said.find(what, at + 1)) ++n;
        return n;
    };
    for (const bool box_first : {true, false}) {
        SCOPED_TRACE(box_first ? "the box's process first" : "the game first");
        const ChildEnd end = run_child([&](ChildPipes) {
            host_set_exit_hook(nullptr);
            // Its standard output a pipe, held in the game's buffer.
            ::dup2(STDERR_FILENO, STDOUT_FILENO);
            std::fputs(output.c_str(), stdout);
            host_share_lost_display_line(); // as a box is shown
            int game_ends[2];
            if (::pipe(game_ends) != 0) return 2;
            const pid_t box = ::fork();
            if (box == 0) {
                ::close(game_ends[1]);
                // Its Xlib meets the loss: at once, or once the game has ended.
                if (!box_first) heard(game_ends[0]);
                host_end_for_lost_display(":7", false);
            }
            ::close(game_ends[0]);
            // SDL waits on its box's process; the game's watch meets the loss.
            int status = 0;
            if (box_first) ::waitpid(box, &status, 0);
            host_end_for_lost_display(":7", true);
        });
        EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 1) << end.status;
        EXPECT_EQ(count(end.said, lost), 1u) << end.said;
        EXPECT_EQ(count(end.said, output), 1u) << end.said;
    }
}

// A stand-in for SDL's box on X: a process of its own, here one that waits
// for good as a box nobody answers does, waited for to its end. The box's
// process tells the test its number on g_box_up once it is up; the game may
// be sent a signal just before it is made.
int g_box_up = -1;
int g_signal_as_the_box_is_made = 0;
int show_box_for_good(const SDL_MessageBoxData*, int* answer)
{
    if (g_signal_as_the_box_is_made) std::raise(g_signal_as_the_box_is_made);
    const pid_t box = ::fork();
    if (box == 0) {
        const pid_t self = ::getpid();
        (void)!::write(g_box_up, &self, sizeof self);
        for (;;) ::pause();
    }
    int status = 0;
    while (::waitpid(box, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    *answer = HOST_ANSWER_OK;
    return 0;
}

// A process ended within a limit only a hang passes (true), or else ended
// now; its status in *status. One that is not the caller's child (the game
// waited for it) has ended.
bool ends(pid_t pid, int* status)
{
    for (int tenths = 0; tenths < 9000; ++tenths) {
        const pid_t got = ::waitpid(pid, status, WNOHANG);
        if (got == pid || (got < 0 && errno == ECHILD)) return true;
        ::usleep(100000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, status, 0);
    return false;
}

// A signal that asks the game to end, while an error box is up at its start,
// ends the box's process too, and the game goes on as from the box's close:
// after a fatal error's box, it ends with exit code 1. Said once, a Ctrl+C
// at the terminal too, which comes to the box's process as well. One that
// came before the box, or as its process is made, shows none. The game
// killed, its box goes with it: nothing stays on the screen.
TEST(HostProcess, ASignalWithABoxUpEndsTheBoxAndTheGame)
{
    enum When { WHILE_UP, BEFORE_THE_BOX, AS_ITS_PROCESS_IS_MADE };
    const std::string box_words = "[Error] No game data was found.\n";
    const struct {
        const char* what;
        When when;
        int signal_number;
        bool to_the_group; // the game's and its box's, as a terminal sends it
        int code;          // the game's exit code, or minus the signal that ended it
        std::string said;
    } cases[] = {
        {"SIGTERM while the box is up", WHILE_UP, SIGTERM, false, 1, box_words + asked_to_end(SIGTERM)},
        {"SIGINT while the box is up", WHILE_UP, SIGINT, false, 1, box_words + asked_to_end(SIGINT)},
        {"Ctrl+C at the terminal while the box is up", WHILE_UP, SIGINT, true, 1, box_words + asked_to_end(SIGINT)},
        {"SIGTERM before the box", BEFORE_THE_BOX, SIGTERM, false, 1, asked_to_end(SIGTERM) + box_words},
        {"SIGTERM as the box's process is made", AS_ITS_PROCESS_IS_MADE, SIGTERM, false, 1,
         box_words + asked_to_end(SIGTERM)},
        {"SIGKILL while the box is up", WHILE_UP, SIGKILL, false, -SIGKILL, box_words},
    };
    // A box the game leaves behind comes to the test, which waits for it.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int said[2], up[2];
        ASSERT_EQ(::pipe(said), 0);
        ASSERT_EQ(::pipe(up), 0);
        const pid_t game = ::fork();
        if (game == 0) {
            for (int n = 1; n < NSIG; ++n) std::signal(n, SIG_DFL);
            ::setpgid(0, 0);
            ::close(said[0]);
            ::close(up[0]);
            ::dup2(said[1], STDERR_FILENO);
            if (!host_init()) ::_exit(2);
            host_end_on_signals();
            host_test_show_boxes_by(show_box_for_good);
            g_box_up = up[1];
            if (c.when == BEFORE_THE_BOX) std::raise(c.signal_number);
            if (c.when == AS_ITS_PROCESS_IS_MADE) g_signal_as_the_box_is_made = c.signal_number;
            host_message_box("Error", "No game data was found.", HOST_MB_OK, true);
            ::_exit(1); // as a fatal error ends it
        }
        ::close(said[1]);
        ::close(up[1]);
        pid_t box = 0;
        const bool box_up = ::read(up[0], &box, sizeof box) == sizeof box;
        ::close(up[0]);
        EXPECT_EQ(box_up, c.when == WHILE_UP);
        if (box_up) ::kill(c.to_the_group ? -game : game, c.signal_number);
        int status = 0;
        EXPECT_TRUE(ends(game, &status)) << "the game ended";
        if (c.code < 0) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == -c.code) << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.code) << status;
        }
        int box_status = 0;
        if (box_up) {
            EXPECT_TRUE(ends(box, &box_status)) << "the box's process ended";
        }
        std::string words;
        char chunk[256];
        for (ssize_t n; (n = ::read(said[0], chunk, sizeof chunk)) > 0;) words.append(chunk, static_cast<size_t>(n));
        ::close(said[0]);
        EXPECT_EQ(words, c.said);
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// A fault inside a library (the GL driver's, as its first calls meet the
// X server stopping under it) while the game's connection to the server is
// broken is the display's loss: its line and exit code 1. A fault of the
// game's own code, or one with the display still there, stays a fault.
TEST(HostProcess, AFaultOnABrokenDisplayConnectionIsTheDisplaysLossOnlyOutsideTheGamesCode)
{
    const std::string lost = "KOB 99 lost its display: its connection to the X server :7 broke. "
                             "It ends at once; the settings are not saved.\n";
    const std::string fault = "KOB 99 ended on a fault it could not go on from: " + named(SIGSEGV);
    const struct {
        const char* what;
        bool in_a_library, broken;
        bool is_the_loss;
    } cases[] = {
        {"a library's fault, the connection broken", true, true, true},
        {"a library's fault, the display there", true, false, false},
        {"the game's own fault, the connection broken", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ChildEnd end = run_child([&](ChildPipes) {
            if (!host_init()) return 2;
            // The server's end of the connection, closed as a stopping server closes it.
            int connection[2];
            if (::socketpair(AF_UNIX, SOCK_STREAM, 0, connection) != 0) return 2;
            host_test_watch_display_connection(connection[0], ":7");
            if (c.broken) ::close(connection[1]);
            void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (c.in_a_library) {
                size_t (*volatile length)(const char*) = std::strlen;
                return int(length(static_cast<const char*>(page)));
            }
            *static_cast<volatile int*>(page) = 1;
            return 3;
        });
        if (c.is_the_loss) {
            EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 1) << end.status;
            EXPECT_EQ(end.said, lost);
        } else {
            EXPECT_TRUE(WIFSIGNALED(end.status) && WTERMSIG(end.status) == SIGSEGV) << end.status;
            EXPECT_NE(end.said.find(fault), std::string::npos) << end.said;
            EXPECT_EQ(end.said.find("lost its display"), std::string::npos) << end.said;
        }
    }
}

// A standard error whose reader has gone (kob99 2>&1 | head -1) costs the
// messages written to it, and nothing else.
TEST(HostProcess, AStandardErrorWhoseReaderHasGoneCostsOnlyTheMessages)
{
    // The reader is gone before the child is there to write: however the
    // two are scheduled, no write of the child's finds it.
    int gone[2];
    ASSERT_EQ(::pipe(gone), 0);
    ::close(gone[0]);
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGPIPE, SIG_DFL);
        host_end_on_signals();
        ::dup2(gone[1], STDERR_FILENO);
        for (int i = 0; i < 3; ++i) std::fprintf(stderr, "a message nobody reads\n");
        ::_exit(errno == EPIPE ? 0 : 1);
    }
    ::close(gone[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_FALSE(WIFSIGNALED(status)) << "ended by " << strsignal(WTERMSIG(status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "its writes failed with EPIPE";
}

// Started without a standard stream (a shell's 2>&-), the game fills its
// place before it opens a file: otherwise the first file opened would take
// its number, and the messages meant for it would be written into that file.
TEST(HostProcess, AStandardStreamTheGameWasStartedWithoutTakesNoFilesPlace)
{
    const fs::path file = fs::temp_directory_path() / ("kob_streams_" + std::to_string(::getpid()));
    for (const int missing : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        SCOPED_TRACE(missing);
        fs::remove(file);
        const pid_t child = ::fork();
        if (child == 0) {
            const int quiet = ::open("/dev/null", O_RDWR);
            for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) ::dup2(quiet, fd);
            ::close(quiet);
            ::close(missing);
            host_keep_standard_streams();
            const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            std::fprintf(stdout, "output\n");
            std::fflush(stdout);
            std::fprintf(stderr, "a message\n");
            const bool written = ::write(fd, "data", 4) == 4;
            ::_exit(fd > STDERR_FILENO && written ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the file took a standard stream's number";
        std::ifstream in(file);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "data");
    }
    fs::remove(file);
}

// Every save makes its own temporary file: one planted where an earlier
// version put its one fixed name is neither written through nor in the way.
TEST_F(HostFiles, ReplaceFileDoesNotWriteThroughAPlantedLink)
{
    fs::path target = root / "settings.cfg";
    fs::path victim = root / "victim.txt";
    std::ofstream(victim) << "keep";
    fs::create_symlink(victim, target.string() + ".new");
    ASSERT_TRUE(host_replace_file(target.string(), "saved", 5));
    EXPECT_EQ(fs::file_size(victim), 4u);
    EXPECT_EQ(fs::file_size(target), 5u);
    EXPECT_TRUE(fs::is_symlink(target.string() + ".new"));
}

// A save over a symbolic link writes the file the link names (its temporary
// beside that file) and leaves the link; a file with other names (hard
// links) is left as it is rather than parted from them, as a read-only one
// is. Nothing is left beside either name.
TEST_F(HostFiles, ASaveThroughALinkWritesTheFileItNamesAndPartsNoHardLink)
{
    const fs::path name = root / "settings.cfg", elsewhere = root / "elsewhere" / "mine.cfg";
    const fs::path beside = root / "mine.cfg", unmade = root / "elsewhere" / "new.cfg";
    auto old_file = [](const fs::path& f) { std::ofstream(f) << "old"; };
    const struct {
        const char* what;
        std::function<void()> make;
        int error;        // 0: saved
        fs::path written; // the file the save wrote, or left as it was
    } cases[] = {
        {"a link to a file in another folder", [&] { old_file(elsewhere), fs::create_symlink(elsewhere, name); }, 0,
         elsewhere},
        {"a relative link in its own folder", [&] { old_file(beside), fs::create_symlink("mine.cfg", name); }, 0,
         beside},
        {"a link to a link", [&] {
             old_file(elsewhere), fs::create_symlink(elsewhere, root / "hop"), fs::create_symlink("hop", name);
         }, 0, elsewhere},
        {"a link to a file not there yet", [&] { fs::create_symlink(unmade, name); }, 0, unmade},
        {"a link to a read-only file", [&] {
             old_file(elsewhere), fs::permissions(elsewhere, fs::perms(0444)), fs::create_symlink(elsewhere, name);
         }, EACCES, elsewhere},
        {"a link to itself", [&] { fs::create_symlink("settings.cfg", name); }, ELOOP, {}},
        {"a hard link", [&] { old_file(elsewhere), fs::create_hard_link(elsewhere, name); }, EMLINK, elsewhere},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const fs::path& f : {name, beside, root / "hop"}) fs::remove(f);
        fs::remove_all(root / "elsewhere");
        fs::create_directories(root / "elsewhere");
        c.make();
        const bool linked = fs::is_symlink(name);
        errno = 0;
        EXPECT_EQ(host_replace_file(name.string(), "new!", 4), c.error == 0);
        if (c.error) {
            EXPECT_EQ(errno, c.error);
        }
        EXPECT_EQ(fs::is_symlink(name), linked) << "the link stays a link";
        if (!c.written.empty()) {
            std::ifstream in(c.written);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.error ? "old" : "new!");
            EXPECT_EQ(left_beside(c.written), 0);
        }
        if (c.error == EMLINK) {
            EXPECT_EQ(fs::hard_link_count(name), 2u) << "not parted";
        }
        EXPECT_EQ(left_beside(name), 0);
        fs::permissions(root / "elsewhere", fs::perms::owner_all, fs::perm_options::add);
        if (fs::exists(elsewhere)) fs::permissions(elsewhere, fs::perms(0644));
    }
}

// Only a regular file is ever written: a FIFO where a save, a picture or a
// file opened in place would go, or a link to one however it leads there,
// is refused unopened (a FIFO opened for writing waits for a reader) and
// left as it is, never replaced by a rename; the refusal says what stands
// there. A folder likewise. A link to a regular file is still written
// through, and a new name made.
TEST_F(HostFiles, NothingButARegularFileIsWrittenAndAFifoIsLeftAsItIs)
{
    const fs::path elsewhere = root / "elsewhere" / "pipe";
    const fs::path name = root / "devconfig.dat";
    const struct {
        const char* what;
        fs::path fifo;              // where the FIFO is made
        std::function<void()> make; // what stands at name, besides the FIFO
        int error;                  // 0: written
        std::string said;           // host_save_error_text of the refusal
    } places[] = {
        {"the FIFO itself", name, [] {}, EINVAL, "it is a FIFO, not a regular file, which is left as it is"},
        {"a link to the FIFO", elsewhere, [&] { fs::create_symlink(elsewhere, name); }, EINVAL,
         "it is a FIFO, not a regular file, which is left as it is"},
        {"a relative link to a link to the FIFO", elsewhere,
         [&] { fs::create_symlink(elsewhere, root / "hop"), fs::create_symlink("hop", name); }, EINVAL,
         "it is a FIFO, not a regular file, which is left as it is"},
        {"a folder", elsewhere, [&] { fs::create_directories(name); }, EISDIR, std::strerror(EISDIR)},
        {"a link to a regular file", elsewhere,
         [&] { std::ofstream(root / "mine") << "old", fs::create_symlink("mine", name); }, 0, ""},
        {"nothing", elsewhere, [] {}, 0, ""},
    };
    const std::vector<uint32_t> pixels(size_t(PICTURE_WIDTH) * PICTURE_HEIGHT, 0xFF336699u);
    const struct {
        const char* what;
        std::function<bool(const std::string&)> write;
    } writers[] = {
        {"a save", [](const std::string& path) { return host_replace_file(path, "new!", 4); }},
        {"a save in pieces",
         [](const std::string& path) {
             HostSave save;
             return host_save_begin(&save, path) && host_save_write(&save, "new!", 4) && host_save_finish(&save, true);
         }},
        {"a picture",
         [&](const std::string& path) { return host_write_png(path, pixels.data(), PICTURE_WIDTH, PICTURE_HEIGHT); }},
        {"a file opened in place",
         [](const std::string& path) {
             std::FILE* f = host_open_for_writing(path, "wb");
             if (!f) return false;
             const bool written = std::fwrite("new!", 1, 4, f) == 4;
             return std::fclose(f) == 0 && written;
         }},
    };
    for (const auto& w : writers) {
        for (const auto& p : places) {
            SCOPED_TRACE(std::string(w.what) + " onto " + p.what);
            for (const fs::path& f : {name, root / "hop", root / "mine"}) fs::remove_all(f);
            fs::remove_all(root / "elsewhere");
            WatchedFifo watched(p.fifo);
            ASSERT_TRUE(watched.made());
            p.make();
            const bool linked = fs::is_symlink(name);
            errno = 0;
            EXPECT_EQ(w.write(name.string()), p.error == 0);
            if (p.error) {
                EXPECT_EQ(errno, p.error);
                EXPECT_EQ(host_save_error_text(errno, name.string()), p.said);
            }
            EXPECT_TRUE(watched.still_there()) << "the FIFO stays";
            EXPECT_FALSE(watched.written()) << "nothing went into it";
            EXPECT_EQ(fs::is_symlink(name), linked) << "a link stays a link";
            EXPECT_EQ(left_beside(name), 0);
            EXPECT_EQ(left_beside(p.fifo), 0);
            if (p.error == 0) {
                EXPECT_TRUE(fs::is_regular_file(name));
                EXPECT_GT(fs::file_size(name), 0u);
            }
        }
    }
}

// A save through a link that a kill cut short leaves its temporary beside
// the file the link names: the sweep of the link's folder takes it there,
// and nothing else of that folder's.
TEST_F(HostFiles, AStaleSaveThroughALinkIsRemovedBesideTheFileItNames)
{
    const fs::path elsewhere = root / "elsewhere";
    fs::create_directories(elsewhere);
    std::ofstream(elsewhere / "mine.cfg") << "old";
    fs::create_symlink(elsewhere / "mine.cfg", root / "settings.cfg");
    const pid_t child = ::fork();
    if (child == 0) {
        HostSave save;
        ::_exit(host_save_begin(&save, (root / "settings.cfg").string()) && host_save_write(&save, "half", 4) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(left_beside(elsewhere / "mine.cfg"), 1);
    const fs::path other = elsewhere / ("notes.odt.9f-" + std::to_string(child) + "-0.tmp");
    std::ofstream(other) << "another file's";

    EXPECT_EQ(host_remove_stale_saves(root.string(), {"settings.cfg"}), 1);
    EXPECT_EQ(left_beside(elsewhere / "mine.cfg"), 0);
    EXPECT_TRUE(fs::exists(other));
    EXPECT_TRUE(fs::is_symlink(root / "settings.cfg"));
}

// Two writers of one file and a reader: the reader sees one save or the
// other, whole, and no save reports a failure.
TEST_F(HostFiles, TwoWritersOfOneFileNeverTearItNorFail)
{
    const std::string target = (root / "DELTADB.DAT").string();
    const std::string a(3000, 'a'), b(5000, 'b');
    ASSERT_TRUE(host_replace_file(target, a.data(), a.size()));
    std::atomic<int> writing{2};
    std::atomic<int> failed_saves{0};
    auto writer = [&](const std::string& text) {
        for (int i = 0; i < 150; ++i)
            if (!host_replace_file(target, text.data(), text.size())) ++failed_saves;
        --writing;
    };
    std::thread first(writer, a), second(writer, b);
    int reads = 0, torn = 0;
    while (writing > 0) {
        std::ifstream in(target, std::ios::binary);
        const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ++reads;
        if (got != a && got != b) ++torn;
    }
    first.join();
    second.join();
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_EQ(failed_saves, 0);
    EXPECT_EQ(left_beside(target), 0);
}

// A save interrupted by a kill leaves its temporary file behind; a start,
// under the lock, removes such files of the files it was told are its own,
// in the folder it was given, and nothing else: not another program's file
// named the same way, nor anything in the folders below.
TEST_F(HostFiles, StaleSavesOfTheNamedFilesAreRemovedAndNothingElse)
{
    // A child starts a save of each file and is killed before it ends it.
    const fs::path ours[] = {root / "settings.cfg", root / "kob.dat"};
    const fs::path others[] = {root / "notes.odt", root / "saves" / "settings.cfg",
                               root / "Documents" / "thesis" / "chapter3.odt"};
    fs::create_directories(root / "saves");
    fs::create_directories(root / "Documents" / "thesis");
    const pid_t child = ::fork();
    if (child == 0) {
        bool begun = true;
        for (const fs::path& f : ours) {
            HostSave save;
            begun = begun && host_save_begin(&save, f.string()) && host_save_write(&save, "half", 4);
        }
        for (const fs::path& f : others) {
            HostSave save;
            begun = begun && host_save_begin(&save, f.string());
        }
        ::_exit(begun ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // What stays besides: this process's own save under way, and files that
    // are not a save's, however like one they look.
    HostSave mine;
    ASSERT_TRUE(host_save_begin(&mine, (root / "devconfig.dat").string()));
    const std::string gone = std::to_string(child);
    const fs::path kept[] = {root / "settings.bak", root / "notes.tmp", root / ("KOB.DAT.9z-" + gone + "-0.tmp"),
                             root / (".9f-" + gone + "-0.tmp"), root / ("KOB.DAT.9f-" + gone + "-.tmp")};
    for (const fs::path& f : kept) std::ofstream(f) << "x";
    // An earlier run's, killed, that had this process's number (as every
    // run has in a PID namespace): not this run's own.
    std::ofstream(root / ("settings.cfg.9f-" + std::to_string(::getpid()) + "-0.tmp")) << "half";
    const fs::path link = root / ("KOB.DAT.9f-" + gone + "-1.tmp");
    fs::create_symlink(root / "notes.tmp", link);

    EXPECT_EQ(host_remove_stale_saves(root.string(), {"settings.cfg", "KOB.DAT", "devconfig.dat"}), 3);
    for (const fs::path& f : ours) EXPECT_EQ(left_beside(f), 0) << f;
    for (const fs::path& f : others) EXPECT_EQ(left_beside(f), 1) << "not the game's own: " << f;
    EXPECT_EQ(left_beside(root / "devconfig.dat"), 1) << "a save under way is no stale one";
    for (const fs::path& f : kept) EXPECT_TRUE(fs::exists(f)) << f;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(host_save_finish(&mine, true));
}

// A data folder, or a file in it, that is there but cannot be reached (a
// loop of links; a folder not to be searched gives its own reason) is said
// with the system's reason, not as missing.
TEST_F(HostFiles, ADataFolderThatCannotBeReachedIsSaidWithItsReason)
{
    const std::string loop_reason = std::system_category().message(ELOOP);
    const fs::path loop = root / "loop";
    fs::create_symlink("loop", loop);
    const fs::path data = root / "data";
    fs::create_directories(data / "front_en" / "lang");
    fs::create_symlink("english.dat", data / "front_en" / "lang" / "english.dat");
    const struct {
        fs::path dir;
        std::string said;
    } cases[] = {
        {loop, ": it cannot be reached: " + loop_reason + "."},
        {data, ": it does not hold the game's files (front_en/lang/english.dat cannot be reached: " + loop_reason + ")."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir);
        host_set_data_dir(c.dir.string());
        const std::string problem = host_data_dir_problem("front_en\\lang\\english.dat");
        EXPECT_NE(problem.find(c.said), std::string::npos) << problem;
        EXPECT_EQ(problem.find("no such folder"), std::string::npos) << problem;
    }
    host_set_data_dir(""); // found afresh, as at the start
}

// The user folder cannot be made where a file stands: that is the reason
// the lock gives, not the lock's own missing folder.
TEST_F(HostFiles, AUserFolderThatCannotBeMadeIsTheReasonGiven)
{
    const fs::path file = root / "taken";
    std::ofstream(file) << "x";
    for (const fs::path& dir : {file, file / "below"}) {
        host_set_user_dir(dir.string());
        EXPECT_EQ(host_user_dir_failure(),
                  "the user folder " + host_quoted_path(dir.string()) + " cannot be made: Not a directory");
        std::string why;
        EXPECT_EQ(host_claim_single_instance("kob99", &why), HOST_INSTANCE_NO_LOCK);
        EXPECT_EQ(why, host_user_dir_failure());
    }
    host_set_user_dir(root.string());
    EXPECT_EQ(host_user_dir_failure(), "");
}

TEST_F(HostFiles, SettingsSurviveAReload)
{
    const char* key = "SOFTWARE\\Vetra Sports\\KOB 99 dldemo\\Sound";
    EXPECT_FALSE(host_settings_key_exists(key));
    ASSERT_TRUE(host_settings_set_u32(key, "crowd_volume", 99));
    ASSERT_TRUE(host_settings_set_string("SOFTWARE\\Media", "Path", "a b"));
    host_settings_reload();
    uint32_t v = 0;
    EXPECT_TRUE(host_settings_get_u32("software\\vetra sports\\kob 99 dldemo\\sound", "crowd_volume", &v));
    EXPECT_EQ(v, 99u);
    EXPECT_TRUE(host_settings_key_exists("SOFTWARE\\Vetra Sports"));
    std::string s;
    EXPECT_TRUE(host_settings_get_string("SOFTWARE\\Media", "Path", &s));
    EXPECT_EQ(s, "a b");

    EXPECT_TRUE(host_settings_delete_key("SOFTWARE\\Vetra Sports"));
    host_settings_reload();
    EXPECT_FALSE(host_settings_key_exists(key));
    EXPECT_TRUE(host_settings_key_exists("SOFTWARE\\Media"));

    host_settings_set_writable(false);
    EXPECT_FALSE(host_settings_set_u32(key, "crowd_volume", 1));
}

// A key or a name is taken whole, whatever bytes the file gives it (a NUL
// among them): each is found, and removed, by its whole name, and no other
// with it. A name or a key the file's read would not give back as it was
// is refused before it touches the store.
TEST_F(HostFiles, AStoreKeyOrNameIsTakenWholeWhateverItsBytes)
{
    using namespace std::string_literals;
    const std::string file = host_settings_file();
    const std::string text = "[K]\na=1\na\0b=2\nb\xE9\r=3\n[K\0x]\nc=4\n"s;
    std::ofstream(file, std::ios::binary) << text;
    host_settings_reload();
    EXPECT_EQ(host_settings_value_names("K"), (std::vector<std::string>{"a", "a\0b"s, "b\xE9\r"}));
    uint32_t value = 0;
    EXPECT_TRUE(host_settings_get_u32("K", "a\0b"s, &value));
    EXPECT_EQ(value, 2u);
    EXPECT_TRUE(host_settings_key_exists("K\0x"s));
    EXPECT_EQ(host_settings_key_line("K\0x"s), 5);
    EXPECT_EQ(host_settings_value_line("K", "b\xE9\r"), 4);

    EXPECT_TRUE(host_settings_delete_value("K", "a\0b"s));
    EXPECT_TRUE(host_settings_delete_key("K\0x"s));
    EXPECT_FALSE(host_settings_delete_value("K", "a\0c"s)) << "no such value, and none other removed";
    host_settings_reload();
    EXPECT_TRUE(host_settings_get_u32("K", "a", &value));
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(host_settings_value_names("K"), (std::vector<std::string>{"a", "b\xE9\r"}));
    EXPECT_EQ(host_settings_keys(), std::vector<std::string>{"K"});
    EXPECT_TRUE(host_settings_line_faults().empty());

    // A key as the read would give it back changed: trimmed at its ends
    // ("K \\" is "K " once its last "\\" goes), or a section above it whose
    // path ends in "\\" ("K\\\\L" is below "K\\").
    const struct {
        std::string key, name;
    } refused[] = {{"K", ""},     {"K", "x=y"},   {"K", "[x"},    {"K", "#x"},    {"K", " x"},
                   {"K", "x\t"},  {"K", "x\ny"},  {"K", "x\r"},   {"K\nL", "x"},  {"K\rL", "x"},
                   {"K ", "x"},   {" K", "x"},    {"K\t", "x"},   {"\tK", "x"},   {"K \\", "x"},
                   {"K /", "x"},  {"K\\ ", "x"}, {"K\\\\L", "x"}, {"K//L", "x"},   {"\\\\K", "x"}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.key + " / " + r.name);
        errno = 0;
        EXPECT_FALSE(host_settings_set_u32(r.key, r.name, 1));
        EXPECT_EQ(errno, EINVAL);
        EXPECT_FALSE(host_settings_set_string(r.key, r.name, "text"));
        if (r.name == "x") {
            errno = 0;
            EXPECT_FALSE(host_settings_create_key(r.key));
            EXPECT_EQ(errno, EINVAL);
        }
    }
    host_settings_reload();
    EXPECT_EQ(host_settings_value_names("K"), (std::vector<std::string>{"a", "b\xE9\r"})) << "nothing came in";
    EXPECT_EQ(host_settings_keys(), std::vector<std::string>{"K"});
}

// Every path a message gives of what the environment names (the user
// folder, the data folder, the event script, the lock in the user folder)
// is quoted as host_quoted_path quotes it: a control sequence or a line
// feed in it reaches no terminal, and a path longer than any the system
// opens is cut, so that a 60,000-byte one makes no 60 KB line. So is a
// refused KOB99_RAND_SEED.
TEST_F(HostFiles, EveryPathFromOutsideAMessageGivesIsQuoted)
{
    const fs::path strange = root / "a\x1b[31m\nb";
    const std::string long_name = (root / std::string(60000, 'n')).string();
    std::ofstream(root / "taken") << "a file, not a folder";
    const fs::path under_a_file = root / "taken" / "c\x1b[31m\nd";
    const struct {
        const char* what;
        std::function<std::string()> said; // the message, or the part of it that names the path
        std::string path;
    } cases[] = {
        {"a user folder that cannot be made",
         [&] {
             host_set_user_dir(under_a_file.string());
             return host_user_dir_failure();
         },
         under_a_file.string()},
        {"a user folder too long to be made",
         [&] {
             host_set_user_dir(long_name);
             return host_user_dir_failure();
         },
         long_name},
        {"the lock in a user folder that cannot be made",
         [&] {
             host_set_user_dir(under_a_file.string());
             std::string why;
             host_claim_single_instance("kob99", &why);
             return why;
         },
         under_a_file.string()},
        {"a data folder that is not there",
         [&] {
             host_set_data_dir(strange.string());
             return host_data_dir_problem("front_en\\lang\\english.dat");
         },
         strange.string()},
        {"an event script that is not there",
         [&] {
             std::string error;
             host_load_event_script(strange.string(), &error);
             return error;
         },
         strange.string()},
        {"an event script with a bad line",
         [&] {
             fs::create_directories(root / "scripts");
             const fs::path script = root / "scripts" / "e\x1b[31m\nf";
             std::ofstream(script) << "abc\n";
             std::string error;
             host_load_event_script(script.string(), &error);
             return error;
         },
         (root / "scripts" / "e\x1b[31m\nf").string()},
        {"a refused KOB99_RAND_SEED",
         [&] {
             testing::internal::CaptureStderr();
             host_start_rand_seed("7\x1b[31m\n", 1);
             return testing::internal::GetCapturedStderr();
         },
         "7\x1b[31m\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string said = c.said();
        const std::string quoted = c.path == "7\x1b[31m\n" ? host_quoted(c.path) : host_quoted_path(c.path);
        EXPECT_NE(said.find(quoted), std::string::npos) << said;
        EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
        EXPECT_EQ(said.find(c.path), std::string::npos) << "not shown raw";
        EXPECT_LT(said.size(), HOST_QUOTE_PATH_MOST + 400) << "cut";
    }
    host_set_data_dir("");
    host_set_user_dir(root.string());
}

// A section line is saved in a form its read gives back as the same
// section, whatever the file made of it: a path that ends in a blank or a
// tab once its last "\\" (or "/") is taken off is written with one after
// it, so that it neither comes back as another section nor as one given
// twice; one beside a section of its name trimmed stays apart from it.
// Three reads and two saves: every section and value is there each time,
// and no line is refused.
TEST_F(HostFiles, ASectionLineIsSavedAsItsReadGivesItBack)
{
    const struct {
        const char* what;
        std::string line; // a section line, alone or beside "[Other]"
        std::string key;  // the section the read makes of it
    } cases[] = {
        {"a blank before the last backslash", "[Other \\]", "Other "},
        {"a tab before the last backslash", "[Other\t\\]", "Other\t"},
        {"a blank before two slashes", "[Other //]", "Other "},
        {"blanks between backslashes", "[Other \\ \\]", "Other \\ "},
        {"the settings' own path and a blank", "[SOFTWARE\\Vetra Sports\\KOB 99 dldemo \\]",
         "SOFTWARE\\Vetra Sports\\KOB 99 dldemo "},
        {"two backslashes inside", "[A\\\\B]", "A\\\\B"},
        {"nothing but a backslash", "[ \\ ]", ""},
    };
    for (const auto& c : cases) {
        for (const bool beside : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (beside ? ", beside [Other]" : ""));
            const std::string file = host_settings_file();
            std::ofstream(file, std::ios::binary | std::ios::trunc)
                << (beside ? "[Other]\nmine=1\n" : "") << c.line << "\ntheirs=2\n";
            host_settings_reload();
            std::vector<std::string> keys = {c.key};
            if (beside) keys.insert(keys.begin(), "Other");
            for (int read = 1; read <= 3; ++read) {
                SCOPED_TRACE("read " + std::to_string(read));
                EXPECT_TRUE(host_settings_line_faults().empty()) << host_settings_line_faults()[0].what;
                std::vector<std::string> read_keys = host_settings_keys();
                std::sort(read_keys.begin(), read_keys.end());
                std::sort(keys.begin(), keys.end());
                EXPECT_EQ(read_keys, keys);
                uint32_t value = 0;
                EXPECT_TRUE(host_settings_get_u32(c.key, "theirs", &value));
                EXPECT_EQ(value, 2u);
                if (beside) {
                    EXPECT_TRUE(host_settings_get_u32("Other", "mine", &value));
                    EXPECT_EQ(value, 1u);
                }
                if (read < 3) {
                    ASSERT_TRUE(host_settings_set_u32("Saved", "n", static_cast<uint32_t>(read)));
                    host_settings_reload();
                    if (read == 1) keys.push_back("Saved");
                }
            }
        }
    }
}

TEST(HostClock, CRuntimeRandSequence)
{
    // The first draws of the C runtime's generator after srand(1).
    host_srand(1);
    EXPECT_EQ(host_rand(), 41);
    EXPECT_EQ(host_rand(), 18467);
    EXPECT_EQ(host_rand(), 6334);
}

} // namespace
