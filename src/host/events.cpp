#include "host/events.h"
#include "host/host_test_hooks.h"
#include "host/host_sdl.h"

#include "host/process.h"

#include "host/clock.h"
#include "host/file_util.h"
#include "host/host_input.h"
#include "host/keymap.h"
#include "host/quoted.h"
#include "host/window.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <sstream>
#include <vector>

namespace {

std::deque<HostMessage> g_queue;
HostMessageHook g_hook = nullptr;
std::vector<HostEventListener> g_listeners;
std::vector<HostWindowListener> g_window_listeners;

// Resizes and minimising of the main window, as the host's own records.
void tell_window_listeners(const SDL_Event& e)
{
    SDL_Window* main = as_sdl(host_window());
    if (e.type != SDL_WINDOWEVENT || !main || SDL_GetWindowFromID(e.window.windowID) != main) return;
    HostWindowEvent event{};
    if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        event = {HOST_WINDOW_RESIZED, e.window.data1, e.window.data2};
    else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED)
        event = {HOST_WINDOW_MINIMISED, 0, 0};
    else
        return;
    for (size_t i = 0; i < g_window_listeners.size(); ++i) g_window_listeners[i](event);
}
bool g_minimised = false;
bool g_repaint = false;

void note_repaint(const SDL_Event& e)
{
    if (e.type != SDL_WINDOWEVENT) return;
    switch (e.window.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: g_repaint = true; break;
    default: break;
    }
}

// The script's game pad: a virtual joystick, plugged in when the joysticks
// start, whose stick and buttons the script sets as their times come.
// A tap ("pad press") is down and up again before the next read, as a quick
// press of a real pad's button is.
enum ScriptedPadAction : uint8_t { PAD_NONE, PAD_BUTTON, PAD_TAP, PAD_STICK };
struct ScriptedPad {
    ScriptedPadAction action = PAD_NONE;
    int button = 0;
    bool down = false;
    int16_t x = 0, y = 0;
};
constexpr int SCRIPTED_PAD_BUTTONS = 4;

// A line that holds the script until the game has shown so many more
// pictures, or until a screen has come up; and the line from which on the
// file is followed.
enum ScriptedStep : uint8_t { STEP_EVENT, STEP_WAIT_FRAMES, STEP_WAIT_SCREEN, STEP_FOLLOW };

struct ScriptedEvent {
    uint32_t at_ms;
    SDL_Event event;
    std::string screenshot; // a screenshot instead of an event; a wait's screen
    ScriptedPad pad{};
    ScriptedStep step = STEP_EVENT;
    uint32_t frames = 0; // a wait's pictures
    int line = 0;        // the line of the file it came from, counted from 1
};

// The longest a wait holds the script, on the game's clock (the fast clock
// as it runs) and on the real clock, whichever passes it first: a screen
// that never comes would hold a headless run for ever, with nothing said,
// and a fast clock that crawls while no picture is shown would make its
// two minutes twenty.
constexpr uint32_t SCRIPT_WAIT_LIMIT_MS = 2 * 60 * 1000;
// The most a time may be, in milliseconds.
constexpr long long SCRIPT_TIME_LIMIT = 0x7FFFFFFF;
std::vector<ScriptedEvent> g_script;
size_t g_script_next = 0;
bool g_script_started = false;
uint32_t g_script_start = 0;
uint64_t g_frames_shown = 0;
bool g_env_script_checked = false;
bool g_script_has_pad = false;
SDL_Joystick* g_script_pad = nullptr;
// The wait under way: the picture count it waits for, and the game's clock
// and the real clock when it came due.
bool g_waiting = false;
uint64_t g_wait_until_frame = 0;
uint32_t g_wait_began = 0;
uint64_t g_wait_began_real = 0;
// The screen that came up last (host_screen_shown), and every name one can
// come up under (none: any name is taken).
std::string g_screen;
std::vector<std::string> g_screen_names;
// A followed script: the file, kept open and read on as it grows, what it
// held so far, and the start of a line not yet ended; the file's identity
// and its size and time when it was last read, to tell one put in its
// place, cut short or written anew; and whether its name was found gone.
std::FILE* g_script_file = nullptr;
std::string g_script_path;
bool g_following = false;
std::string g_script_read;
std::string g_script_unended;
struct stat g_script_seen{};
bool g_script_gone = false;
// The lines of the followed file taken so far: the number of the next one
// is one more.
int g_script_lines = 0;

void post(uint32_t id, uint32_t wparam, uint32_t lparam) { g_queue.push_back(HostMessage{id, wparam, lparam}); }

void translate_key(const SDL_KeyboardEvent& key)
{
    uint8_t scan = 0;
    bool extended = false;
    if (!host_scan_code(key.keysym.scancode, &scan, &extended)) return;
    bool down = key.type == SDL_KEYDOWN;
    bool alt_key = key.keysym.scancode == SDL_SCANCODE_LALT || key.keysym.scancode == SDL_SCANCODE_RALT;
    bool alt_held = (key.keysym.mod & KMOD_ALT) != 0 || (alt_key && down);
    bool system = alt_key || alt_held || key.keysym.scancode == SDL_SCANCODE_F10;
    uint32_t id = down ? (system ? HOST_WM_SYSKEYDOWN : HOST_WM_KEYDOWN) : (system ? HOST_WM_SYSKEYUP : HOST_WM_KEYUP);
    const uint8_t vk = host_virtual_key(key.keysym.scancode, (key.keysym.mod & KMOD_NUM) != 0);
    post(id, vk, host_key_lparam(scan, extended, alt_held, down ? key.repeat != 0 : true, !down));
}

uint32_t point_lparam(int x, int y)
{
    return (static_cast<uint32_t>(x) & 0xFFFFu) | ((static_cast<uint32_t>(y) & 0xFFFFu) << 16);
}

// The left, right and middle buttons have messages of their own.
void translate_button(const SDL_MouseButtonEvent& b)
{
    bool down = b.type == SDL_MOUSEBUTTONDOWN;
    uint32_t id = HOST_WM_NONE;
    if (b.button == SDL_BUTTON_LEFT) id = down ? HOST_WM_LBUTTONDOWN : HOST_WM_LBUTTONUP;
    if (b.button == SDL_BUTTON_RIGHT) id = down ? HOST_WM_RBUTTONDOWN : HOST_WM_RBUTTONUP;
    if (b.button == SDL_BUTTON_MIDDLE) id = down ? HOST_WM_MBUTTONDOWN : HOST_WM_MBUTTONUP;
    if (id != HOST_WM_NONE) post(id, 0, point_lparam(b.x, b.y));
}

void translate_window(const SDL_WindowEvent& w)
{
    switch (w.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: post(HOST_WM_ACTIVATE, 1, 0); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: post(HOST_WM_ACTIVATE, g_minimised ? 0x10000u : 0u, 0); break;
    case SDL_WINDOWEVENT_MINIMIZED:
        g_minimised = true;
        post(HOST_WM_SYSCOMMAND, HOST_SC_MINIMIZE, 0);
        post(HOST_WM_ACTIVATE, 0x10000u, 0);
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        // Coming back from the task bar activates the window at once, even
        // before focus arrives: the game runs again from that moment.
        if (g_minimised) {
            g_minimised = false;
            post(HOST_WM_SYSCOMMAND, HOST_SC_RESTORE, 0);
            post(HOST_WM_ACTIVATE, 1, 0);
        }
        break;
    case SDL_WINDOWEVENT_LEAVE: post(HOST_WM_NCMOUSEMOVE, 0, 0); break;
    case SDL_WINDOWEVENT_EXPOSED: post(HOST_WM_ERASEBKGND, 0, 0); break;
    case SDL_WINDOWEVENT_CLOSE: post(HOST_WM_CLOSE, 0, 0); break;
    case SDL_WINDOWEVENT_MOVED: post(HOST_WM_MOVE, 0, point_lparam(w.data1, w.data2)); break;
    default: break;
    }
}

uint32_t held_buttons(uint32_t state)
{
    return ((state & SDL_BUTTON_LMASK) ? HOST_MK_LBUTTON : 0) | ((state & SDL_BUTTON_RMASK) ? HOST_MK_RBUTTON : 0) |
           ((state & SDL_BUTTON_MMASK) ? HOST_MK_MBUTTON : 0);
}

// Typed text as one message a character; only plain ASCII is a character here.
void translate_text(const SDL_TextInputEvent& t)
{
    for (const char* c = t.text; *c; ++c)
        if (static_cast<unsigned char>(*c) < 128) post(HOST_WM_CHAR, static_cast<unsigned char>(*c), 0);
}

void ensure_events()
{
    if (!SDL_WasInit(SDL_INIT_EVENTS)) SDL_InitSubSystem(SDL_INIT_EVENTS);
}

uint32_t window_id()
{
    SDL_Window* w = as_sdl(host_window());
    return w ? SDL_GetWindowID(w) : 0;
}

SDL_Point g_script_pointer{0, 0};

void load_env_script()
{
    if (g_env_script_checked) return;
    g_env_script_checked = true;
    const char* path = std::getenv("KOB99_EVENT_SCRIPT");
    if (path && *path) {
        std::string error;
        // A run that cannot follow its script would wait for ever.
        if (!host_load_event_script(path, &error)) {
            std::fprintf(stderr, "KOB99_EVENT_SCRIPT: %s\n", error.c_str());
            host_exit(1);
        }
    }
}

void play_pad(const ScriptedPad& pad)
{
    if (!g_script_pad) return;
    if (pad.action == PAD_BUTTON) {
        SDL_JoystickSetVirtualButton(g_script_pad, pad.button, pad.down ? 1 : 0);
    } else if (pad.action == PAD_TAP) {
        SDL_JoystickSetVirtualButton(g_script_pad, pad.button, 1);
        SDL_JoystickUpdate();  // the press is told as an event, then the release
        SDL_JoystickSetVirtualButton(g_script_pad, pad.button, 0);
    } else if (pad.action == PAD_STICK) {
        SDL_JoystickSetVirtualAxis(g_script_pad, 0, pad.x);
        SDL_JoystickSetVirtualAxis(g_script_pad, 1, pad.y);
    }
}

bool parse_button(const std::string& word, uint8_t* button)
{
    if (word == "left") *button = SDL_BUTTON_LEFT;
    else if (word == "middle") *button = SDL_BUTTON_MIDDLE;
    else if (word == "right") *button = SDL_BUTTON_RIGHT;
    else return false;
    return true;
}

std::string trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// The mark some editors put at the head of a UTF-8 text: no part of its
// first line.
constexpr const char* BYTE_ORDER_MARK = "\xEF\xBB\xBF";

void drop_byte_order_mark(std::string* text)
{
    if (text->rfind(BYTE_ORDER_MARK, 0) == 0) text->erase(0, std::strlen(BYTE_ORDER_MARK));
}

// The words a line's event may be.
constexpr const char* EVENT_NAMES[] = {"key",   "keydown", "keyup", "mousemove",  "mousedown", "mouseup", "focus",
                                       "close", "pad",     "wait",  "screenshot", "follow"};

// A line's first word as its time: whole milliseconds, digits alone ("1.5",
// "0x10" and "-5" are none). False with what was expected.
bool read_time(const std::string& word, uint32_t* at, std::string* why)
{
    const bool digits = !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
    if (digits && (word.size() < 11 && std::stoll(word) <= SCRIPT_TIME_LIMIT)) {
        *at = static_cast<uint32_t>(std::stoll(word));
        return true;
    }
    if (digits) {
        *why = "expected a time in milliseconds up to " + std::to_string(SCRIPT_TIME_LIMIT) + ", not " +
               host_quoted(word);
    } else if (std::find_if(std::begin(EVENT_NAMES), std::end(EVENT_NAMES),
                            [&](const char* name) { return word == name; }) != std::end(EVENT_NAMES)) {
        *why = "expected a time in milliseconds before \"" + word + "\": every line starts with its time (\"0 " +
               word + "\" at once)";
    } else {
        *why = "expected a time in milliseconds (a whole number, digits alone) first, not " + host_quoted(word);
    }
    return false;
}

// One line of a script: nothing for a blank line or a comment, else its
// event or events; false with the reason on a line that is no event: what
// was expected where it was not found.
bool parse_script_line(std::string line, std::vector<ScriptedEvent>* out, std::string* why)
{
    std::vector<ScriptedEvent>& events = *out;
    auto fail = [&](const std::string& reason) {
        *why = reason;
        return false;
    };
    // A line ends at its line feed; the carriage return of a CR LF is no
    // part of it. Any other control byte (a NUL, a carriage return alone)
    // is refused, comments included: a line is not read up to it, nor taken
    // for several lines.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto bad = std::find_if(line.begin(), line.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t') || byte == 0x7F;
    });
    if (bad != line.end()) {
        const std::string at = "byte " + std::to_string(bad - line.begin() + 1) + " of the line is " +
                               host_quoted(std::string_view(&*bad, 1));
        return fail(*bad == '\r' ? at + ", a carriage return that ends no line: a script's lines end with a line "
                                          "feed (LF, or CR LF), not a carriage return alone"
                                  : at + ", a control byte no script holds (only text and tabs): " + host_quoted(line));
    }
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    line = trim(line);
    if (line.empty()) return true;
    std::istringstream words(line);
    std::string time, kind;
    words >> time;
    uint32_t t = 0;
    if (!read_time(time, &t, why)) return false;
    if (!(words >> kind)) return fail("expected an event after the time");
    std::string rest;
    std::getline(words, rest);
    rest = trim(rest);
    // The words after an event's own, which no event takes.
    const auto more = [](std::istringstream& in) {
        std::string extra;
        return static_cast<bool>(in >> extra);
    };
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    if (kind == "key" || kind == "keydown" || kind == "keyup") {
        SDL_Scancode sc = SDL_GetScancodeFromName(rest.c_str());
        if (sc == SDL_SCANCODE_UNKNOWN) return fail("unknown key " + host_quoted(rest));
        e.key.keysym.scancode = sc;
        e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
        e.type = kind == "keyup" ? SDL_KEYUP : SDL_KEYDOWN;
        e.key.state = kind == "keyup" ? SDL_RELEASED : SDL_PRESSED;
        events.push_back({t, e, {}});
        // A tap: down and up at once, as a quick finger or xdotool gives it.
        if (kind == "key") {
            e.type = SDL_KEYUP;
            e.key.state = SDL_RELEASED;
            events.push_back({t, e, {}});
        }
    } else if (kind == "mousemove") {
        std::istringstream xy(rest);
        int x = 0, y = 0;
        if (!(xy >> x >> y) || more(xy)) return fail("mousemove needs x and y, and nothing after them");
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        events.push_back({t, e, {}});
    } else if (kind == "mousedown" || kind == "mouseup") {
        uint8_t button = 0;
        if (!parse_button(rest, &button)) return fail("unknown mouse button " + host_quoted(rest));
        e.type = kind == "mousedown" ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = button;
        e.button.state = kind == "mousedown" ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        events.push_back({t, e, {}});
    } else if (kind == "focus") {
        if (rest != "on" && rest != "off") return fail("focus needs on or off");
        e.type = SDL_WINDOWEVENT;
        e.window.event = rest == "on" ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        events.push_back({t, e, {}});
    } else if (kind == "close") {
        if (!rest.empty()) return fail("close takes nothing after it");
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        events.push_back({t, e, {}});
    } else if (kind == "pad") {
        std::istringstream words_of(rest);
        std::string what;
        words_of >> what;
        ScriptedPad pad;
        if (what == "button" || what == "press") {
            std::string state;
            if (!(words_of >> pad.button) || pad.button < 0 || pad.button >= SCRIPTED_PAD_BUTTONS)
                return fail("pad " + what + " needs a button from 0 to 3");
            if (what == "button" && (!(words_of >> state) || (state != "down" && state != "up")))
                return fail("pad button needs down or up");
            if (more(words_of))
                return fail("pad " + what + " takes nothing after " + (what == "button" ? "down or up" : "the button"));
            pad.action = what == "press" ? PAD_TAP : PAD_BUTTON;
            pad.down = state == "down";
            events.push_back({t, e, {}, pad});
        } else if (what == "stick") {
            int x = 0, y = 0;
            if (!(words_of >> x >> y) || x < -32768 || x > 32767 || y < -32768 || y > 32767 || more(words_of))
                return fail("pad stick needs x and y from -32768 to 32767, and nothing after them");
            pad.action = PAD_STICK;
            pad.x = static_cast<int16_t>(x);
            pad.y = static_cast<int16_t>(y);
            events.push_back({t, e, {}, pad});
        } else {
            return fail("pad needs button, press or stick after it");
        }
        g_script_has_pad = true;
    } else if (kind == "screenshot") {
        if (rest.empty()) return fail("screenshot needs a file name");
        events.push_back({t, e, rest});
    } else if (kind == "wait") {
        std::istringstream words_of(rest);
        std::string what;
        words_of >> what;
        ScriptedEvent wait{t, e, {}};
        long long frames = 0;
        if (what == "frames") {
            if (!(words_of >> frames) || frames < 1 || frames > 0x7FFFFFFF || !words_of.eof())
                return fail("wait frames needs a number of pictures from 1 up");
            wait.step = STEP_WAIT_FRAMES;
            wait.frames = static_cast<uint32_t>(frames);
        } else if (what == "screen") {
            std::getline(words_of, wait.screenshot);
            wait.screenshot = trim(wait.screenshot);
            if (wait.screenshot.empty()) return fail("wait screen needs a screen's name");
            // A name no screen comes up under would hold the script for ever.
            if (!g_screen_names.empty() &&
                std::find(g_screen_names.begin(), g_screen_names.end(), wait.screenshot) == g_screen_names.end()) {
                std::string known;
                for (const std::string& name : g_screen_names) known += (known.empty() ? "" : ", ") + host_quoted(name);
                return fail("no screen is called " + host_quoted(wait.screenshot) + " (the screens: " + known + ")");
            }
            wait.step = STEP_WAIT_SCREEN;
        } else {
            return fail("wait needs frames or screen after it");
        }
        events.push_back(wait);
    } else if (kind == "follow") {
        if (!rest.empty()) return fail("follow takes nothing after it");
        ScriptedEvent follow{t, e, {}};
        follow.step = STEP_FOLLOW;
        events.push_back(follow);
    } else {
        return fail("unknown event " + host_quoted(kind));
    }
    return true;
}

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// The followed file read again from its start, said with the reason.
void follow_from_the_start(std::FILE* file, const char* reason)
{
    std::fprintf(stderr, "KOB99_EVENT_SCRIPT: %s %s: its lines are read again from its start\n",
                 host_quoted_path(g_script_path).c_str(), reason);
    if (file != g_script_file) std::fclose(g_script_file);
    g_script_file = file;
    std::rewind(g_script_file);
    g_script_read.clear();
    g_script_unended.clear();
    g_script_seen = {};
    g_script_lines = 0;
}

// The name the script was followed under may now hold another file (one
// renamed into its place, or one written after it was removed), or the same
// file cut short or written over: each is read again from its start.
// Whatever cannot be read there ends the following, said.
void look_at_followed_file()
{
    struct stat held{}, named{};
    if (::fstat(::fileno(g_script_file), &held) != 0) return;
    if (::stat(g_script_path.c_str(), &named) != 0) {
        if (!g_script_gone)
            std::fprintf(stderr,
                         "KOB99_EVENT_SCRIPT: %s is gone: a file written again under its name is read from its "
                         "start\n",
                         host_quoted_path(g_script_path).c_str());
        g_script_gone = true;
        return;
    }
    g_script_gone = false;
    if (named.st_dev != held.st_dev || named.st_ino != held.st_ino) {
        std::string why;
        std::FILE* file = host_open_for_reading(g_script_path, &why);
        if (!file) {
            std::fprintf(stderr,
                         "KOB99_EVENT_SCRIPT: %s was replaced by one that cannot be read (%s): it is followed no "
                         "more\n",
                         host_quoted_path(g_script_path).c_str(), why.c_str());
            std::fclose(g_script_file);
            g_script_file = nullptr;
            g_following = false;
            return;
        }
        follow_from_the_start(file, "was replaced");
        return;
    }
    const uint64_t size = static_cast<uint64_t>(held.st_size);
    if (size < g_script_read.size()) {
        follow_from_the_start(g_script_file, "was cut short");
        return;
    }
    // Written anew at a size past what was read: what was read is no
    // longer there. Looked at only when the file has changed.
    if (size == static_cast<uint64_t>(g_script_seen.st_size) && same_time(held.st_mtim, g_script_seen.st_mtim)) return;
    g_script_seen = held;
    std::string there(g_script_read.size(), '\0');
    const ssize_t got = g_script_read.empty() ? 0 : ::pread(::fileno(g_script_file), there.data(), there.size(), 0);
    if (got == static_cast<ssize_t>(there.size()) && there == g_script_read) return;
    follow_from_the_start(g_script_file, "was written anew");
}

// A followed script's new lines, each timed from now (`elapsed` on the
// script's clock), among the events still to come.
void read_followed_lines(uint32_t elapsed)
{
    if (!g_script_file) {
        g_following = false;
        return;
    }
    look_at_followed_file();
    if (!g_following) return;
    char chunk[4096];
    std::clearerr(g_script_file);
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, g_script_file)) > 0;) {
        g_script_read.append(chunk, n);
        g_script_unended.append(chunk, n);
        if (g_script_read.size() > EVENT_SCRIPT_LIMIT) {
            std::fprintf(stderr, "KOB99_EVENT_SCRIPT: %s grew past %zu bytes, more than any event script\n",
                         host_quoted_path(g_script_path).c_str(), EVENT_SCRIPT_LIMIT);
            host_exit(1);
        }
    }
    size_t end;
    while ((end = g_script_unended.find('\n')) != std::string::npos) {
        std::string line = g_script_unended.substr(0, end);
        g_script_unended.erase(0, end + 1);
        // A file read from its start may begin with an editor's mark.
        if (++g_script_lines == 1) drop_byte_order_mark(&line);
        std::vector<ScriptedEvent> added;
        std::string why;
        if (!parse_script_line(line, &added, &why)) {
            std::fprintf(stderr, "KOB99_EVENT_SCRIPT: %s:%d: a line added as it ran: %s\n",
                         host_quoted_path(g_script_path).c_str(), g_script_lines, why.c_str());
            host_exit(1);
        }
        // Each added line counts its time from the moment it is read, so
        // no order among them is asked: one whose wait holds for good is
        // given up after the wait's limit, as any wait.
        for (ScriptedEvent& e : added) {
            e.line = g_script_lines;
            e.at_ms += elapsed;
            const auto at = std::upper_bound(g_script.begin() + static_cast<std::ptrdiff_t>(g_script_next), g_script.end(),
                                             e, [](const ScriptedEvent& a, const ScriptedEvent& b) {
                                                 return a.at_ms < b.at_ms;
                                             });
            g_script.insert(at, e);
        }
    }
}

// A wait that held the script for its whole limit: said, naming what it
// waited for, on which clock, and the screen that came up last, and the
// program ends with exit code 1, as on a script that cannot be read.
[[noreturn]] void give_up_wait(const ScriptedEvent& wait, uint32_t game_ms, bool real)
{
    const std::string waited =
        wait.step == STEP_WAIT_FRAMES
            ? std::to_string(wait.frames) + " more pictures (" +
                  std::to_string(g_frames_shown + wait.frames - g_wait_until_frame) + " shown)"
            : "the screen " + host_quoted(wait.screenshot);
    const std::string clock = real ? "of real time, " + std::to_string(game_ms / 1000) + " s of the game's clock"
                                   : std::string("of the game's clock");
    const std::string seen =
        g_screen.empty() ? "no screen had come up" : "the last screen up was " + host_quoted(g_screen);
    std::fprintf(stderr, "KOB99_EVENT_SCRIPT: %s:%d: the wait for %s gave up after %u s %s; %s\n",
                 host_quoted_path(g_script_path).c_str(), wait.line, waited.c_str(), SCRIPT_WAIT_LIMIT_MS / 1000,
                 clock.c_str(), seen.c_str());
    host_exit(1);
}

// A wait that has come due holds the script until its pictures have been
// shown or its screen has come up, for SCRIPT_WAIT_LIMIT_MS at most, of
// the game's clock or of real time, whichever passes it first.
bool wait_over(const ScriptedEvent& wait, uint32_t now)
{
    const uint64_t real_now = host_real_time_ms();
    if (!g_waiting) {
        g_waiting = true;
        g_wait_until_frame = g_frames_shown + wait.frames;
        g_wait_began = now;
        g_wait_began_real = real_now;
    }
    const bool over = wait.step == STEP_WAIT_FRAMES ? g_frames_shown >= g_wait_until_frame : g_screen == wait.screenshot;
    if (over) g_waiting = false;
    else if (now - g_wait_began >= SCRIPT_WAIT_LIMIT_MS) give_up_wait(wait, now - g_wait_began, false);
    else if (real_now - g_wait_began_real >= SCRIPT_WAIT_LIMIT_MS) give_up_wait(wait, now - g_wait_began, true);
    return over;
}

void feed_script()
{
    load_env_script();
    if (g_script_next >= g_script.size() && !g_following) return;
    uint32_t now = host_time_ms();
    if (!g_script_started) {
        g_script_started = true;
        g_script_start = now;
    }
    uint32_t elapsed = now - g_script_start;
    // Held by a wait, the script's clock stands at the wait's time.
    if (g_following) read_followed_lines(g_waiting ? g_script[g_script_next].at_ms : elapsed);
    while (g_script_next < g_script.size() && g_script[g_script_next].at_ms <= elapsed) {
        const ScriptedEvent& due = g_script[g_script_next];
        if (due.step == STEP_WAIT_FRAMES || due.step == STEP_WAIT_SCREEN) {
            if (!wait_over(due, now)) return;
            // The times after it count on from the wait's own.
            g_script_start = now - due.at_ms;
            elapsed = due.at_ms;
            ++g_script_next;
            continue;
        }
        ++g_script_next;
        if (due.step == STEP_FOLLOW) {
            g_following = true;
            read_followed_lines(due.at_ms);
            continue;
        }
        if (!due.screenshot.empty()) {
            host_request_screenshot(due.screenshot);
            continue;
        }
        if (due.pad.action != PAD_NONE) {
            play_pad(due.pad);
            continue;
        }
        SDL_Event e = due.event;
        switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: e.key.windowID = window_id(); break;
        case SDL_MOUSEMOTION:
            e.motion.windowID = window_id();
            g_script_pointer = {e.motion.x, e.motion.y};
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: // a click lands where the script last moved the pointer
            e.button.windowID = window_id();
            e.button.x = g_script_pointer.x;
            e.button.y = g_script_pointer.y;
            break;
        case SDL_WINDOWEVENT: e.window.windowID = window_id(); break;
        default: break;
        }
        e.common.timestamp = SDL_GetTicks();
        SDL_PushEvent(&e);
    }
}

} // namespace

bool host_take_window_repaint()
{
    const bool due = g_repaint;
    g_repaint = false;
    return due;
}

void host_set_message_hook(HostMessageHook hook) { g_hook = hook; }

HostMessageHook host_message_hook() { return g_hook; }

void host_add_event_listener(HostEventListener listener)
{
    if (listener && std::find(g_listeners.begin(), g_listeners.end(), listener) == g_listeners.end())
        g_listeners.push_back(listener);
}

void host_add_window_listener(HostWindowListener listener)
{
    if (listener && std::find(g_window_listeners.begin(), g_window_listeners.end(), listener) == g_window_listeners.end())
        g_window_listeners.push_back(listener);
}

void host_remove_window_listener(HostWindowListener listener)
{
    g_window_listeners.erase(std::remove(g_window_listeners.begin(), g_window_listeners.end(), listener),
                             g_window_listeners.end());
}

void host_remove_event_listener(HostEventListener listener)
{
    g_listeners.erase(std::remove(g_listeners.begin(), g_listeners.end(), listener), g_listeners.end());
}

void host_translate_event(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: translate_key(e.key); break;
    case SDL_MOUSEMOTION: post(HOST_WM_MOUSEMOVE, held_buttons(e.motion.state), point_lparam(e.motion.x, e.motion.y)); break;
    case SDL_TEXTINPUT: translate_text(e.text); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: translate_button(e.button); break;
    case SDL_WINDOWEVENT: translate_window(e.window); break;
    case SDL_QUIT: post(HOST_WM_CLOSE, 0, 0); break;
    default: break;
    }
}

void host_pump_events()
{
    ensure_events();
    feed_script();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        for (size_t i = 0; i < g_listeners.size(); ++i) g_listeners[i](e);
        tell_window_listeners(e);
        note_repaint(e);
        host_translate_event(e);
    }
    // A signal that asked the program to end is a close (and another while
    // the program lives on: host_close_due).
    if (host_close_due()) post(HOST_WM_CLOSE, 0, 0);
}

bool host_peek_message(HostMessage* out)
{
    host_pump_events();
    if (g_queue.empty()) return false;
    *out = g_queue.front();
    g_queue.pop_front();
    return true;
}

void host_wait_message(HostMessage* out)
{
    while (!host_peek_message(out)) {
        // A short wait keeps scripted events flowing while nothing else comes.
        SDL_WaitEventTimeout(nullptr, 10);
    }
}

void host_post_message(const HostMessage& message) { g_queue.push_back(message); }

int host_default_message(const HostMessage& message)
{
    switch (message.id) {
    case HOST_WM_CLOSE: post(HOST_WM_QUIT, 0, 0); return 0;
    case HOST_WM_SYSCOMMAND:
        if (message.wparam == HOST_SC_CLOSE) post(HOST_WM_CLOSE, 0, 0);
        return 0;
    default: return 0;
    }
}

int host_dispatch_message(const HostMessage& message)
{
    if (g_hook && g_hook(message) == 0) return 0;
    return host_default_message(message);
}

void host_clear_messages() { g_queue.clear(); }

bool host_load_event_script(const std::string& path, std::string* error)
{
    // Opened as the game's other files are: a FIFO, a device or a folder in
    // its place is refused at once, and no more than a script's worth read.
    std::string why;
    std::FILE* f = host_open_for_reading(path, &why);
    if (!f) {
        if (error) *error = "cannot open " + host_quoted_path(path) + ": " + why;
        return false;
    }
    // Read as it comes, never more than one past the limit: a script takes
    // only its own size, and one too large is named with its size.
    struct stat info{};
    const uint64_t size = ::fstat(::fileno(f), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
    std::string text;
    char chunk[4096];
    for (size_t n; text.size() <= EVENT_SCRIPT_LIMIT && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        text.append(chunk, n);
    const bool failed = std::ferror(f) != 0;
    const int read_error = errno;
    if (failed || text.size() > EVENT_SCRIPT_LIMIT) {
        std::fclose(f);
        if (error)
            *error = "cannot read " + host_quoted_path(path) + ": " +
                     (failed ? std::string(std::strerror(read_error))
                             : "it holds " + std::to_string(std::max<uint64_t>(size, text.size())) +
                                   " bytes, more than any event script (at most " + std::to_string(EVENT_SCRIPT_LIMIT) +
                                   ")");
        return false;
    }
    // An editor's mark at the head of the file is no part of its first line
    // (the text kept as it is, to be told from what a followed file holds).
    std::string lines = text;
    drop_byte_order_mark(&lines);
    std::istringstream in(lines);
    std::vector<ScriptedEvent> events;
    std::string line;
    int line_no = 0;
    g_script_has_pad = false;
    auto fail = [&](const std::string& why) {
        std::fclose(f);
        if (error) *error = host_quoted_path(path) + ":" + std::to_string(line_no) + ": " + why;
        return false;
    };
    // The lines go in the order of their times: one before the line above
    // it would be played before it (a wait before the key that brings its
    // screen, which then waits for good), so it is refused here.
    int last_line = 0;
    uint32_t last_at = 0;
    while (std::getline(in, line)) {
        ++line_no;
        std::string why;
        const size_t before = events.size();
        if (!parse_script_line(line, &events, &why)) return fail(why);
        if (events.size() == before) continue;
        const uint32_t at = events[before].at_ms;
        if (last_line && at < last_at)
            return fail("its time, " + std::to_string(at) + ", comes before line " + std::to_string(last_line) +
                        "'s, " + std::to_string(last_at) + ": the lines go in the order of their times");
        last_line = line_no;
        last_at = at;
        for (size_t i = before; i < events.size(); ++i) events[i].line = line_no;
    }
    // A script with a follow line is kept open, to be read on as it grows.
    if (g_script_file) std::fclose(g_script_file);
    g_script_file = nullptr;
    const bool follows = std::any_of(events.begin(), events.end(), [](const ScriptedEvent& e) {
        return e.step == STEP_FOLLOW;
    });
    if (follows) {
        g_script_file = f;
        g_script_read = text;
        // What is added after the lines it held starts a line of its own.
        g_script_unended.clear();
        g_script_seen = {};
        g_script_gone = false;
        g_script_lines = line_no;
        ::fstat(::fileno(f), &g_script_seen);
    } else {
        std::fclose(f);
    }
    g_script_path = path;
    g_script = std::move(events);
    g_script_next = 0;
    g_script_started = false;
    g_following = false;
    g_waiting = false;
    g_env_script_checked = true;
    // A pad loaded after the joysticks started is plugged in at once.
    if (g_script_has_pad && SDL_WasInit(SDL_INIT_JOYSTICK)) host_attach_script_pad();
    return true;
}

bool host_event_script_pending() { return g_script_next < g_script.size() || g_following; }

void host_set_screen_names(const std::vector<std::string>& names) { g_screen_names = names; }

void host_screen_shown(const char* name)
{
    g_screen = name ? name : "";
    host_debug_output(("screen: " + g_screen + "\n").c_str());
}

void host_test_unplug_script_pad()
{
    // Forgotten too: else the next start of the joysticks plugs it in again,
    // and a later test finds a pad it never attached.
    g_script_has_pad = false;
    if (!g_script_pad) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(g_script_pad);
    SDL_JoystickClose(g_script_pad);
    g_script_pad = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
}

void host_attach_script_pad()
{
    load_env_script();
    if (!g_script_has_pad || g_script_pad) return;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = 2;
    desc.nbuttons = SCRIPTED_PAD_BUTTONS;
    desc.name = "Scripted Pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index >= 0) g_script_pad = SDL_JoystickOpen(index);
    if (!g_script_pad) std::fprintf(stderr, "KOB99_EVENT_SCRIPT: the scripted pad cannot be plugged in: %s\n", SDL_GetError());
}

void host_script_frame_shown() { ++g_frames_shown; }

uint32_t host_frames_shown() { return static_cast<uint32_t>(g_frames_shown); }
