#include "host/process.h"
#include "host/host_test_hooks.h"

#include "host/window.h"
#include "host/host_sdl.h"

#include <SDL.h>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {
void (*g_exit_hook)(int) = nullptr;
uint32_t g_free_memory_returns = 0;
}

void host_set_exit_hook(void (*hook)(int)) { g_exit_hook = hook; }

void host_exit(int code)
{
    if (g_exit_hook) g_exit_hook(code);
    std::fflush(nullptr);
    std::exit(code);
}

void host_exit_now(int code)
{
    if (g_exit_hook) g_exit_hook(code);
    std::fflush(nullptr);
    std::_Exit(code);
}

extern char** environ;

uint32_t host_free_memory_returns() { return g_free_memory_returns; }

void host_hold_freed_memory()
{
#if defined(__GLIBC__)
    // Blocks up to 4 MB from the heap, and up to 16 MB free at its top kept.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 16 << 20);
#endif
}

void host_return_free_memory()
{
    ++g_free_memory_returns;
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

bool host_start_program(const std::string& path)
{
    if (::access(path.c_str(), X_OK) != 0) return false;
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    // The program started gets the signals as the system gives them, not
    // as the game set them.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGXFSZ);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    const bool started = posix_spawn(&pid, path.c_str(), nullptr, &attributes, argv, environ) == 0;
    posix_spawnattr_destroy(&attributes);
    return started;
}

namespace {
// No display to show a box on: the text goes to stderr only.
bool no_display()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) driver = std::getenv("SDL_VIDEODRIVER");
    if (driver) return SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !(x11 && *x11) && !(wayland && *wayland);
}
} // namespace

int host_message_box(const char* title, const char* text, HostMessageBoxKind kind, bool error_icon)
{
    struct Choice {
        int answer;
        const char* label;
    };
    static const Choice ok[] = {{HOST_ANSWER_OK, "OK"}};
    static const Choice ok_cancel[] = {{HOST_ANSWER_OK, "OK"}, {HOST_ANSWER_CANCEL, "Cancel"}};
    static const Choice yes_no[] = {{HOST_ANSWER_YES, "Yes"}, {HOST_ANSWER_NO, "No"}};
    static const Choice yes_no_cancel[] = {
        {HOST_ANSWER_YES, "Yes"}, {HOST_ANSWER_NO, "No"}, {HOST_ANSWER_CANCEL, "Cancel"}};
    static const Choice retry_cancel[] = {{HOST_ANSWER_RETRY, "Retry"}, {HOST_ANSWER_CANCEL, "Cancel"}};
    const Choice* choices = ok;
    int count = 1;
    switch (kind) {
    case HOST_MB_OK: break;
    case HOST_MB_OK_CANCEL: choices = ok_cancel, count = 2; break;
    case HOST_MB_YES_NO: choices = yes_no, count = 2; break;
    case HOST_MB_YES_NO_CANCEL: choices = yes_no_cancel, count = 3; break;
    case HOST_MB_RETRY_CANCEL: choices = retry_cancel, count = 2; break;
    }

    std::fprintf(stderr, "[%s] %s\n", title ? title : "", text ? text : "");
    if (no_display()) return choices[0].answer;

    SDL_MessageBoxButtonData buttons[3];
    for (int i = 0; i < count; ++i) {
        buttons[i].flags = i == 0 ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
        if (choices[i].answer == HOST_ANSWER_CANCEL || (count == 2 && i == 1))
            buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons[i].buttonid = choices[i].answer;
        buttons[i].text = choices[i].label;
    }
    SDL_MessageBoxData data{};
    data.flags = error_icon ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    data.window = as_sdl(host_window());
    data.title = title;
    data.message = text;
    data.numbuttons = count;
    data.buttons = buttons;
    int answer = choices[0].answer;
    if (SDL_ShowMessageBox(&data, &answer) != 0) return choices[0].answer;
    return answer;
}

namespace {

// The faults that end the process, and the request to quit at once with a
// core (SIGQUIT, Ctrl+\ at a terminal): each says so on the standard error,
// then goes on to what handled it before (the system's own ending, with
// its core and exit status, or a sanitizer's report). The words are made
// before any fault, as a handler may only write.
constexpr int ENDING_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
char g_ending_words[std::size(ENDING_SIGNALS)][160];
struct sigaction g_before[std::size(ENDING_SIGNALS)];

void say_ending(int signal_number, siginfo_t* info, void*)
{
    for (size_t i = 0; i < std::size(ENDING_SIGNALS); ++i) {
        if (ENDING_SIGNALS[i] != signal_number) continue;
        const ssize_t written = ::write(STDERR_FILENO, g_ending_words[i], std::strlen(g_ending_words[i]));
        (void)written;
        sigaction(signal_number, &g_before[i], nullptr);
    }
    // A faulting instruction faults again as it runs again, now to the
    // handler before; a signal sent (an abort) is sent again.
    if (info->si_code <= 0) std::raise(signal_number);
}

void install_ending_words()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (size_t i = 0; i < std::size(ENDING_SIGNALS); ++i) {
        std::snprintf(g_ending_words[i], sizeof g_ending_words[i],
                      ENDING_SIGNALS[i] == SIGQUIT
                          ? "KOB 99 was made to quit at once: %s (signal %d). The settings were not saved.\n"
                          : "KOB 99 ended on a fault it could not go on from: %s (signal %d). The settings were not saved.\n",
                      strsignal(ENDING_SIGNALS[i]), ENDING_SIGNALS[i]);
        // A quit the program was started ignoring (a background job's) ends nothing.
        sigaction(ENDING_SIGNALS[i], nullptr, &g_before[i]);
        if (ENDING_SIGNALS[i] == SIGQUIT && g_before[i].sa_handler == SIG_IGN) continue;
        struct sigaction action{};
        action.sa_sigaction = say_ending;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigaction(ENDING_SIGNALS[i], &action, nullptr);
    }
}

// The signals that ask the program to end (the terminal closed, Ctrl+C, a
// kill, a user's signal, an alarm, a processor time limit reached): the
// game ends as a close of its window ends it, at its next look at its
// messages. Asked again before it has ended (a game stuck where it reads no
// messages), it ends at once.
constexpr int CLOSING_SIGNALS[] = {SIGHUP, SIGINT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU};
char g_closing_words[std::size(CLOSING_SIGNALS)][200];
char g_closing_again_words[std::size(CLOSING_SIGNALS)][200];
struct sigaction g_closing_before[std::size(CLOSING_SIGNALS)];
struct sigaction g_pipe_before;
volatile sig_atomic_t g_closing_signal = 0;
bool g_ending_on_signals = false;
// The last close the pump was given for it.
bool g_closed = false;
std::chrono::steady_clock::time_point g_last_close;

void say(const char* words)
{
    const ssize_t written = ::write(STDERR_FILENO, words, std::strlen(words));
    (void)written; // a standard error that is gone costs only the words
}

void ask_to_close(int signal_number)
{
    for (size_t i = 0; i < std::size(CLOSING_SIGNALS); ++i) {
        if (CLOSING_SIGNALS[i] != signal_number) continue;
        if (g_closing_signal == 0) {
            g_closing_signal = signal_number;
            say(g_closing_words[i]);
            return;
        }
        say(g_closing_again_words[i]);
        // Blocked while this handler runs, the signal comes again as it
        // returns, to the system's own ending.
        std::signal(signal_number, SIG_DFL);
        std::raise(signal_number);
    }
}

} // namespace

void host_keep_standard_streams()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            // The lowest free number is this one: the ones below are open.
            const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
            if (opened != fd && opened >= 0) ::close(opened);
        }
}

void host_end_on_signals()
{
    if (g_ending_on_signals) return;
    g_ending_on_signals = true;
    g_closing_signal = 0;
    for (size_t i = 0; i < std::size(CLOSING_SIGNALS); ++i) {
        const int n = CLOSING_SIGNALS[i];
        std::snprintf(g_closing_words[i], sizeof g_closing_words[i],
                      "KOB 99 was asked to end: %s (signal %d). It ends as a close of its window does; the settings "
                      "are not saved.\n",
                      strsignal(n), n);
        std::snprintf(g_closing_again_words[i], sizeof g_closing_again_words[i],
                      "KOB 99 was asked again to end: %s (signal %d). It ends at once; the settings were not saved.\n",
                      strsignal(n), n);
        // A signal the game was started ignoring stays so: under nohup the
        // game outlives its terminal, and a background job of a shell is
        // not the one Ctrl+C stops.
        sigaction(n, nullptr, &g_closing_before[i]);
        if (g_closing_before[i].sa_handler == SIG_IGN) continue;
        struct sigaction action{};
        action.sa_handler = ask_to_close;
        sigemptyset(&action.sa_mask);
        for (const int other : CLOSING_SIGNALS) sigaddset(&action.sa_mask, other);
        action.sa_flags = SA_RESTART; // the game's reads and writes go on as if nothing came
        sigaction(n, &action, nullptr);
    }
    // A standard error (or output) whose reader has gone, as in
    // "kob99 2>&1 | head -1": a write to it fails (EPIPE) and costs only
    // its words, instead of ending the game in the middle of a match.
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &g_pipe_before);
}

int host_closing_signal() { return g_closing_signal; }

bool host_close_due()
{
    if (!g_closing_signal) return false;
    const auto now = std::chrono::steady_clock::now();
    if (g_closed && now - g_last_close < std::chrono::milliseconds(HOST_CLOSE_AGAIN_MS)) return false;
    g_closed = true;
    g_last_close = now;
    return true;
}

void host_stop_ending_on_signals()
{
    if (!g_ending_on_signals) return;
    g_ending_on_signals = false;
    for (size_t i = 0; i < std::size(CLOSING_SIGNALS); ++i) sigaction(CLOSING_SIGNALS[i], &g_closing_before[i], nullptr);
    sigaction(SIGPIPE, &g_pipe_before, nullptr);
    g_closing_signal = 0;
    g_closed = false;
}

bool host_init()
{
    // Past a file-size limit a write fails with EFBIG, which every save
    // names, rather than the signal ending the game unexplained.
    std::signal(SIGXFSZ, SIG_IGN);
    install_ending_words();
    return SDL_Init(0) == 0;
}
