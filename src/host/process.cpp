#include "host/process.h"
#include "host/host_test_hooks.h"

#include "host/window.h"
#include "host/host_sdl.h"
#include "host/x11_window.h"

#include <SDL.h>

#include <fcntl.h>
#include <link.h>
#include <spawn.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <ucontext.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>
#include <thread>

namespace {
void (*g_exit_hook)(int) = nullptr;
uint32_t g_free_memory_returns = 0;
// The state of the save of the settings as the program leaves.
std::atomic<int> g_leaving{HOST_NOT_LEAVING};
}

void host_set_exit_hook(void (*hook)(int)) { g_exit_hook = hook; }

void host_exit(int code)
{
    // The settings could not be saved as the program left: no end says 0.
    if (code == 0 && g_leaving.load() == HOST_LEAVING_UNSAVED) code = 1;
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
// The page the game shares with the processes it makes for a message box
// (SDL forks one to show the box on X, and the game one to measure its
// words), made before the first such process is. The line of the display's
// loss is the game's, said once: their connections to the server break with
// the game's, and whichever meets the loss first says it. And the box's end
// is the game's: a signal that asks the game to end ends the box's process
// up then, and any made after it at once.
struct SharedWithBoxes {
    std::atomic<bool> said; // the display's loss
    pid_t game;
    std::atomic<pid_t> box; // the box's process up now (0: none)
    std::atomic<bool> ending;
};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free,
              "shared between processes");
std::atomic<SharedWithBoxes*> g_shared{nullptr};
// The process showing a box (0: none): a process it forks now is the box's.
std::atomic<pid_t> g_showing_box{0};
// What shows a box: SDL's, or a test's stand-in for it, shown display or not.
int (*g_show_box)(const SDL_MessageBoxData*, int*) = SDL_ShowMessageBox;

void box_process_begins();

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
    if (no_display() && g_show_box == SDL_ShowMessageBox) return choices[0].answer;

    SDL_MessageBoxButtonData buttons[3];
    for (int i = 0; i < count; ++i) {
        buttons[i].flags = i == 0 ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
        if (choices[i].answer == HOST_ANSWER_CANCEL || (count == 2 && i == 1))
            buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons[i].buttonid = choices[i].answer;
        buttons[i].text = choices[i].label;
    }
    // A box on X opens a connection of its own.
    x11_take_lost_display();
    host_share_lost_display_line();
    // Asked to end, the game holds its end up for no box: it goes on as
    // from the box's close.
    if (host_closing_signal()) return choices[0].answer;
    SDL_Window* parent = as_sdl(host_window());
    g_showing_box.store(::getpid());
    // The box draws each of the message's lines whole: laid out here, its
    // words and its buttons stand inside the screen.
    const std::string laid_out = x11_lay_out_box_text(text, parent);
    SDL_MessageBoxData data{};
    data.flags = error_icon ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    data.window = parent;
    data.title = title;
    data.message = laid_out.c_str();
    data.numbuttons = count;
    data.buttons = buttons;
    int answer = choices[0].answer;
    // A signal that asks the game to end ends the box's process, and the
    // box fails, closed.
    const bool shown = !host_closing_signal() && g_show_box(&data, &answer) == 0;
    // SDL has waited for the box's process: its number is no longer the
    // box's to end.
    g_showing_box.store(0);
    SharedWithBoxes* shared = g_shared.load();
    if (shared) shared->box.store(0);
    if (!shown) {
        // The box's process met the display's loss, and said it: the game
        // ends with it.
        if (shared && shared->said.load()) host_end_for_lost_display(nullptr, false);
        return choices[0].answer;
    }
    return answer;
}

void host_share_lost_display_line()
{
    if (g_shared.load()) return;
    void* page = ::mmap(nullptr, sizeof(SharedWithBoxes), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) return;
    g_shared.store(new (page) SharedWithBoxes{{false}, ::getpid(), {0}, {false}});
    ::pthread_atfork(nullptr, nullptr, box_process_begins);
}

void host_test_show_boxes_by(int (*show)(const SDL_MessageBoxData* data, int* answer))
{
    g_show_box = show ? show : SDL_ShowMessageBox;
}

void host_box_process_ended()
{
    if (SharedWithBoxes* shared = g_shared.load()) shared->box.store(0);
}

namespace {

// How the game takes a signal whose default action would end it.
enum SignalWay : uint8_t {
    SIGNAL_NOT_TAKEN,
    // Said, then the program ends as a close of its window ends it, at its
    // next look at its messages; asked again before it has ended, at once.
    SIGNAL_ASKS_TO_END,
    // A fault of the program: said, then handed at once to what handled it
    // before (the system's own ending with its core, or a sanitizer's
    // report). Sent by another process it is no fault: said, and the
    // program ends at once by it.
    SIGNAL_FAULT,
    // A trap or a system call the system refused: a fault when the system
    // or the program itself raised it; sent by another process, it asks the
    // program to end.
    SIGNAL_TRAP,
    // Said, then the program ends at once by it, with its core (Ctrl+\ at
    // a terminal).
    SIGNAL_QUITS,
};

struct SignalRule {
    int number;
    SignalWay way;
};

// Every signal whose default action ends the program, but SIGKILL and
// SIGSTOP, which no program can catch; SIGPIPE and SIGXFSZ, which the game
// ignores so that the write that meets them fails instead (a reader gone, a
// file-size limit); and the two real-time signals below SIGRTMIN, which the C
// library keeps for its threads (the system refuses a handler for them).
// Each real-time signal from SIGRTMIN to SIGRTMAX asks the program to end.
constexpr SignalRule SIGNAL_RULES[] = {
    {SIGHUP, SIGNAL_ASKS_TO_END},    {SIGINT, SIGNAL_ASKS_TO_END},  {SIGTERM, SIGNAL_ASKS_TO_END},
    {SIGUSR1, SIGNAL_ASKS_TO_END},   {SIGUSR2, SIGNAL_ASKS_TO_END}, {SIGALRM, SIGNAL_ASKS_TO_END},
    {SIGXCPU, SIGNAL_ASKS_TO_END},   {SIGVTALRM, SIGNAL_ASKS_TO_END}, {SIGPROF, SIGNAL_ASKS_TO_END},
    {SIGIO, SIGNAL_ASKS_TO_END},     {SIGPWR, SIGNAL_ASKS_TO_END},  {SIGSTKFLT, SIGNAL_ASKS_TO_END},
    {SIGTRAP, SIGNAL_TRAP},          {SIGSYS, SIGNAL_TRAP},
    {SIGSEGV, SIGNAL_FAULT},         {SIGBUS, SIGNAL_FAULT},        {SIGFPE, SIGNAL_FAULT},
    {SIGILL, SIGNAL_FAULT},          {SIGABRT, SIGNAL_FAULT},
    {SIGQUIT, SIGNAL_QUITS},
};

// By signal number: how it is taken, what handled it before, and its name
// ("Terminated (signal 15)"), made before any signal comes, as a handler may
// only write.
SignalWay g_way[NSIG];
struct sigaction g_before[NSIG];
char g_signal_name[NSIG][96];

// What a signal's words say, and what becomes of the settings by each
// state of the leave (HostLeavingSave): a signal that comes while the
// program saves them on leaving lets that save finish.
enum SignalWords : uint8_t { WORDS_ASKED, WORDS_ASKED_AGAIN, WORDS_FAULT, WORDS_QUIT, WORDS_KINDS };
constexpr const char* WORDS_HEAD[WORDS_KINDS] = {
    "KOB 99 was asked to end: ", "KOB 99 was asked again to end: ", "KOB 99 ended on a fault it could not go on from: ",
    "KOB 99 was made to quit at once: "};
constexpr int LEAVING_STATES = 4;
constexpr const char* WORDS_TAIL[WORDS_KINDS][LEAVING_STATES] = {
    {" It ends as a close of its window does; the settings are not saved.\n",
     " It ends as a close of its window does, once the save of its settings as it leaves is finished.\n",
     " It ends as a close of its window does; the settings were saved as it left.\n",
     " It ends as a close of its window does; the settings are not saved.\n"},
    {" It ends at once; the settings were not saved.\n",
     " It ends at once, once the save of its settings as it leaves is finished.\n",
     " It ends at once; the settings were saved as it left.\n", " It ends at once; the settings were not saved.\n"},
    {" The settings were not saved.\n", " The settings were not saved.\n",
     " The settings were saved as it left.\n", " The settings were not saved.\n"},
    {" The settings were not saved.\n", " The save of its settings as it leaves is finished first.\n",
     " The settings were saved as it left.\n", " The settings were not saved.\n"},
};

// The signals that may ask to end: each blocks the others while its handler
// runs, so that two that come together are a first and an again.
sigset_t g_asking_set;

struct sigaction g_pipe_before;
volatile sig_atomic_t g_closing_signal = 0;
std::atomic<bool> g_ending_on_signals{false};
// The last close the pump was given for it.
bool g_closed = false;
std::chrono::steady_clock::time_point g_last_close;

// Saves whose temporary file is being written, and the signal that ends the
// program once the last of them is finished.
std::atomic<int> g_saves_under_way{0};
std::atomic<int> g_end_after_saves{0};

void say(const char* words)
{
    const ssize_t written = ::write(STDERR_FILENO, words, std::strlen(words));
    (void)written; // a standard error that is gone costs only the words
}

// The parts one after another in `words`, as many whole as it holds, put
// together as a signal handler may: to be said in one write.
template <size_t N> void join_words(char (&words)[N], std::initializer_list<const char*> parts)
{
    size_t at = 0;
    for (const char* part : parts) {
        const size_t length = std::strlen(part);
        if (at + length >= N) break;
        std::memcpy(words + at, part, length);
        at += length;
    }
    words[at] = '\0';
}

// The words of signal n of that kind, in one write: what it did and, by
// the state of the leave, what became of the settings.
void say_signal(SignalWords kind, int n)
{
    char words[320];
    join_words(words, {WORDS_HEAD[kind], g_signal_name[n], WORDS_TAIL[kind][g_leaving.load()]});
    say(words);
}

// The game ends: the box's process up now ends at once, and any made
// from now on as it begins, none left on the screen. A box held up by its
// process fails, closed.
void end_boxes()
{
    SharedWithBoxes* shared = g_shared.load();
    if (!shared) return;
    shared->ending.store(true);
    if (const pid_t box = shared->box.load(); box > 0) ::kill(box, SIGKILL);
}

// Ends the program by the signal, as the system ends it (no fault of the
// program's, for a sanitizer to report). Inside a handler that blocks it,
// it comes as the handler returns.
void end_now(int n)
{
    std::signal(n, SIG_DFL);
    std::raise(n);
}

// At once, or as soon as the saves under way are finished: a save cut short
// would leave its temporary file.
void end_after_saves(int n)
{
    end_boxes();
    g_end_after_saves.store(n);
    if (g_saves_under_way.load() == 0) end_now(n);
}

void ask_to_close(int n)
{
    end_boxes();
    if (g_closing_signal == 0) {
        g_closing_signal = n;
        say_signal(WORDS_ASKED, n);
        return;
    }
    say_signal(WORDS_ASKED_AGAIN, n);
    end_after_saves(n);
}

// Where the program's own code lies (its executable's code segments), made
// before any signal comes: a fault there is the game's, whatever else holds.
struct CodeRange {
    uintptr_t from, to;
};
constexpr int OWN_CODE_RANGES = 4;
CodeRange g_own_code[OWN_CODE_RANGES];
int g_own_code_count = 0;

void find_own_code()
{
    if (g_own_code_count > 0) return;
    dl_iterate_phdr(
        [](dl_phdr_info* object, size_t, void*) {
            // The program itself comes first.
            for (int i = 0; i < object->dlpi_phnum && g_own_code_count < OWN_CODE_RANGES; ++i) {
                const ElfW(Phdr)& segment = object->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X)) continue;
                const uintptr_t from = object->dlpi_addr + segment.p_vaddr;
                g_own_code[g_own_code_count++] = CodeRange{from, from + segment.p_memsz};
            }
            return 1;
        },
        nullptr);
}

// Whether the instruction that faulted is the program's own; unknown (a
// processor this does not read) counts as its own.
bool fault_in_own_code(const void* context)
{
    uintptr_t at = 0;
#if defined(__x86_64__)
    at = static_cast<uintptr_t>(static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    at = static_cast<uintptr_t>(static_cast<const ucontext_t*>(context)->uc_mcontext.pc);
#endif
    if (at == 0 || g_own_code_count == 0) return true;
    for (int i = 0; i < g_own_code_count; ++i)
        if (at >= g_own_code[i].from && at < g_own_code[i].to) return true;
    return false;
}

void on_signal(int n, siginfo_t* info, void* context)
{
    if (n <= 0 || n >= NSIG) return;
    // Sent by another process (kill, sigqueue), not raised by the system for
    // what this program did nor by the program itself (raise, abort).
    const bool sent = info->si_code <= 0 && info->si_pid != ::getpid();
    switch (g_way[n]) {
    case SIGNAL_NOT_TAKEN: return;
    case SIGNAL_ASKS_TO_END: ask_to_close(n); return;
    case SIGNAL_TRAP:
        if (sent) {
            if (g_ending_on_signals.load()) {
                ask_to_close(n);
            } else {
                say_signal(WORDS_QUIT, n);
                end_after_saves(n);
            }
            return;
        }
        // Going on would run on past the trap or the refused call.
        say_signal(WORDS_FAULT, n);
        sigaction(n, &g_before[n], nullptr);
        std::raise(n);
        return;
    case SIGNAL_FAULT:
        if (sent) {
            say_signal(WORDS_QUIT, n);
            end_after_saves(n);
            return;
        }
        // The display's library (the GL driver's, say) meeting the
        // connection to the X server broken under it, as the server stops:
        // the display's loss, said as such. A fault of the game's own code is
        // its fault whatever became of the display.
        if ((n == SIGSEGV || n == SIGBUS) && info->si_code > 0 && !fault_in_own_code(context))
            x11_end_if_display_broke(X11_SERVER_STOP_MS);
        say_signal(WORDS_FAULT, n);
        sigaction(n, &g_before[n], nullptr);
        // A faulting instruction faults again as it runs again, now to the
        // handler before; a signal raised (an abort) is raised again.
        if (info->si_code <= 0) std::raise(n);
        return;
    case SIGNAL_QUITS:
        // From a terminal too (Ctrl+\), which the system sends as its own.
        say_signal(WORDS_QUIT, n);
        end_after_saves(n);
        return;
    }
}

// Takes the signal the way given, unless the program was started ignoring
// it (under nohup, or a shell's background job: it stays ignored) or, for
// one that asks to end, something in the program before the game already
// handles it (a profiler's SIGPROF). Each is said on the standard error.
void take_signal(int n, SignalWay way)
{
    if (n <= 0 || n >= NSIG) return;
    struct sigaction before{};
    if (sigaction(n, nullptr, &before) != 0) return; // one the system keeps
    if ((before.sa_flags & SA_SIGINFO) && before.sa_sigaction == on_signal) return; // taken already
    if (before.sa_handler == SIG_IGN) return;
    if (way == SIGNAL_ASKS_TO_END && before.sa_handler != SIG_DFL) return;
    std::snprintf(g_signal_name[n], sizeof g_signal_name[n], "%s (signal %d).", strsignal(n), n);
    struct sigaction action{};
    action.sa_sigaction = on_signal;
    action.sa_mask = g_asking_set;
    // The game's reads and writes go on as if nothing came. A fault and a
    // quit raise their own signal again on their way out, to be met at once.
    const bool asks = way == SIGNAL_ASKS_TO_END || way == SIGNAL_TRAP;
    action.sa_flags = SA_SIGINFO | SA_RESTART | (asks ? 0 : SA_NODEFER);
    if (!asks) sigemptyset(&action.sa_mask);
    g_before[n] = before;
    g_way[n] = way;
    if (sigaction(n, &action, nullptr) != 0) g_way[n] = SIGNAL_NOT_TAKEN;
}

template <class F> void for_each_asking_signal(F f)
{
    for (const SignalRule& rule : SIGNAL_RULES)
        if (rule.way == SIGNAL_ASKS_TO_END) f(rule.number);
    for (int n = SIGRTMIN; n <= SIGRTMAX; ++n) f(n);
}

void make_asking_set()
{
    sigemptyset(&g_asking_set);
    for_each_asking_signal([](int n) { sigaddset(&g_asking_set, n); });
    sigaddset(&g_asking_set, SIGTRAP);
    sigaddset(&g_asking_set, SIGSYS);
}

// The faults, the traps and the quit: said in every program of the game's,
// from host_init on.
void install_ending_words()
{
    find_own_code();
    make_asking_set();
    for (const SignalRule& rule : SIGNAL_RULES)
        if (rule.way != SIGNAL_ASKS_TO_END) take_signal(rule.number, rule.way);
}

// In each process forked while a box is being shown (the box's, its words'
// measure), at its start. The game's end is its end: at the game's death
// the system ends it too, and once the game is asked to end it ends as it
// begins. The signals are the game's to take: the box's process takes each
// as it was before the game took it, so that a Ctrl+C at the terminal,
// which comes to both, is said once, by the game.
void box_process_begins()
{
    const pid_t game = g_showing_box.load();
    SharedWithBoxes* shared = g_shared.load();
    if (game == 0 || !shared) return;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != game) ::_exit(1); // the game is gone already
    for (int n = 1; n < NSIG; ++n)
        if (g_way[n] != SIGNAL_NOT_TAKEN) sigaction(n, &g_before[n], nullptr);
    shared->box.store(::getpid());
    if (shared->ending.load()) ::_exit(1);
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
    if (g_ending_on_signals.load()) return;
    install_ending_words();
    g_closing_signal = 0;
    for_each_asking_signal([](int n) { take_signal(n, SIGNAL_ASKS_TO_END); });
    g_ending_on_signals.store(true);
    // A standard error (or output) whose reader has gone, as in
    // "kob99 2>&1 | head -1": a write to it fails (EPIPE) and costs only
    // its words, instead of ending the game in the middle of a match.
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &g_pipe_before);
}

int host_closing_signal() { return g_closing_signal; }

void host_end_for_lost_display(const char* display, bool beside)
{
    // Met on two threads at once (the watch on the connection and a call of
    // the game's), it is said and ended by the first.
    static std::atomic<bool> ending{false};
    if (ending.exchange(true))
        for (;;) ::pause();
    // Met beside the game, the save it is writing (no save calls the
    // display) finishes first, as for a signal, and the save of the settings
    // as it leaves tells how it went; neither is waited on for longer than
    // any save takes.
    for (int waited = 0; beside && waited < HOST_LOST_DISPLAY_SAVE_WAIT_MS &&
                         (g_saves_under_way.load() > 0 || g_leaving.load() == HOST_LEAVING_SAVING);
         ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    constexpr const char* TAIL[LEAVING_STATES] = {
        " It ends at once; the settings are not saved.\n", " It ends at once; the settings are not saved.\n",
        " It ends at once; the settings were saved as it left.\n", " It ends at once; the settings could not be saved.\n"};
    // In one write, put together as a signal handler may (a fault can be
    // where the loss is met).
    char words[512];
    join_words(words, {"KOB 99 lost its display: its connection to the X server ",
                       display && *display ? display : "it was given", " broke.", TAIL[g_leaving.load()]});
    SharedWithBoxes* shared = g_shared.load();
    if (!shared || !shared->said.exchange(true)) say(words);
    // A box's process ends as SDL ends it: none of the game's exit hooks,
    // nor the game's output it holds unwritten written again.
    if (shared && shared->game != ::getpid()) ::_exit(1);
    host_exit_now(1);
}

void host_note_leaving_save(HostLeavingSave state) { g_leaving.store(state); }

bool host_close_due()
{
    if (!g_closing_signal) return false;
    const auto now = std::chrono::steady_clock::now();
    if (g_closed && now - g_last_close < std::chrono::milliseconds(HOST_CLOSE_AGAIN_MS)) return false;
    g_closed = true;
    g_last_close = now;
    return true;
}

void host_save_under_way() { g_saves_under_way.fetch_add(1); }

void host_save_over()
{
    if (g_saves_under_way.fetch_sub(1) == 1)
        if (const int n = g_end_after_saves.load()) end_now(n);
}

void host_stop_ending_on_signals()
{
    if (!g_ending_on_signals.load()) return;
    g_ending_on_signals.store(false);
    for (int n = 1; n < NSIG; ++n) {
        if (g_way[n] == SIGNAL_NOT_TAKEN) continue;
        sigaction(n, &g_before[n], nullptr);
        g_way[n] = SIGNAL_NOT_TAKEN;
    }
    sigaction(SIGPIPE, &g_pipe_before, nullptr);
    if (SharedWithBoxes* shared = g_shared.load()) shared->ending.store(false);
    g_closing_signal = 0;
    g_end_after_saves = 0;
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
