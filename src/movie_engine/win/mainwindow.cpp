/*
 * Runs the library's window on the main thread: host events become queued messages, which go to
 * handlers looked up by id in a sorted table. windowpump drives this: it makes a window another
 * thread asked for, drains the queue, takes the window down once a handler has asked for that, and
 * presents the display. The built-in handlers update the state in g and libdisplay and put keys
 * into a ring that getkeybuffer and peekkeybuffer read. Another thread opens or closes the window
 * by leaving a request and sleeping until the pump has met it, so the main thread has to keep
 * pumping.
 */
#include "movie_engine/win/mainwindow.h"

#include "movie_engine/cmn/lib.h"
#include "host/clock.h"
#include "host/libwindow.h"
#include "movie_engine/win/ddraw.h"
#include "movie_engine/win/key.h"
#include "movie_engine/win/timer.h"
#include "movie_engine/win/wind.h"

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

LibLogChannel windowlog{"[WIND]", 0};
LibLogChannel displaylog{"[DDRAW]", 0};

namespace {

struct Message {
    uint32_t id, wparam, lparam;
};

struct HandlerEntry {
    uint32_t id;
    MsgHandler handler;
};

constexpr int MAX_HANDLERS = 128;

// An entry with code 0 is a raw scan code that take_key translates when it is read; with any other
// code the key is ready to deliver.
struct KeyEntry {
    uint8_t extended, scan;
    uint16_t code;
};

struct Window {
    std::mutex mutex; // the queue
    std::deque<Message> queue;
    bool paint = false, quit = false;
    // Set by the WM_LIBSTOPTHREAD handler and acted on by windowpump after the dispatch returns,
    // so the window is not torn down under its own handler.
    std::atomic<bool> stop{false};
    // Raised by openmainwindow on another thread, which then sleeps until the pump clears it.
    std::atomic<bool> create{false};
    // True while the main thread is inside the pump, or opening or resetting the window. It keeps
    // windowpump from nesting and makes sendwinmessage dispatch at once.
    bool pumping = false;

    // The message handler table (MsgHandlerTable): sorted by message id.
    HandlerEntry handlers[MAX_HANDLERS];
    // Only the first count entries are in use, and they must stay sorted by id for find_handler's
    // binary search.
    int32_t count = 0;
    bool registered = false;
    // Rises with each openmainwindow call and falls with closemainwindow, never below 0; the class
    // name is built when it leaves 0.
    int32_t classcount = 0;
    char classname[64] = "";
    // Incremented before use, so the first window gets 1 and 0 can mean that there is no window.
    uintptr_t nexthandle = 0;

    // Guards the ring and its indexes apart from the message queue's mutex.
    std::mutex keymutex;
    KeyEntry ring[32];
    // The ring is empty when read equals write, so one slot stays free: a ringsize of 32 holds 31
    // keys.
    int32_t ringsize = 32, read = 0, write = 0;
    // Indexed by scan code after any remapping by scantable; atomic because iskeydown reads it
    // without a lock.
    std::atomic<uint8_t> keydown[128];
    const uint8_t* scantable = nullptr;
    // The MK_ button bits held now, kept here to fill wparam for the mouse messages.
    uint32_t mousebuttons = 0;

    std::atomic<void (*)(int)> focus{nullptr};
    void (*quitfn)() = nullptr;
    int focusstate = 0;
    int trapalt = 0;
    // trap records that the program wants the trap, trapinstalled that it is in force now. Losing
    // activation clears only trapinstalled, so that lib_activate can put it back.
    bool trap = false, trapinstalled = false;
    int (*trapcallback)(int32_t, int32_t) = nullptr;
    void (*changehook)() = nullptr;
    std::atomic<uint32_t> changes{0};
    int32_t savedscreensaver = 0; // 1 when it was on and the window turned it off
} g;

// Full screen keeps the screen saver off while the window is open.
void screensaver_off()
{
    // Only a saver found running is turned off and noted, so closemainwindow does not switch on
    // one that was already off. A second call finds it off and leaves the note as it was.
    if (isthread(LIB_MAINTHREAD) && host_libwindow_screensaver()) {
        host_libwindow_setscreensaver(false);
        g.savedscreensaver = 1;
    }
}

// Keys whose key-down is delivered as a code without a character: the
// navigation, keypad and function keys, by their virtual key; the code
// carries the key's scan code in its high byte.
struct KeySubstitution {
    uint8_t vk;
    uint16_t code;
};
constexpr KeySubstitution key_substitutions[] = {
    {33, 0x4900},  {105, 0x4900}, {34, 0x5100}, {99, 0x5100},  {35, 0x4F00},  {97, 0x4F00},  {36, 0x4700},
    {103, 0x4700}, {37, 0x4B00},  {100, 0x4B00}, {38, 0x4800}, {104, 0x4800}, {39, 0x4D00}, {102, 0x4D00},
    {40, 0x5000},  {98, 0x5000},  {45, 0x5200}, {96, 0x5200},  {46, 0x5300},  {101, 0x4C00}, {122, 0x8700},
    {123, 0x8800},
};

// Returns 0 for a key that has no substitution, which tells dispatch to look for a character
// instead. F3 is virtual key 114, so it gives 0x3B00 + (2 << 8) = 0x3D00; F11 and F12 do not
// follow this run and come from the table.
uint16_t substitution(uint32_t vk)
{
    if (vk >= 112 && vk <= 121) return static_cast<uint16_t>(0x3B00 + ((vk - 112) << 8)); // F1 to F10
    for (const KeySubstitution& k : key_substitutions)
        if (k.vk == vk) return k.code;
    return 0;
}

// Bits 16 to 22 of lparam hold the scan code: 0x001E0001 gives 0x1E. A scan table, when set, then
// maps it to another code, masked to stay within the 128 entries of keydown.
uint8_t scan_of(uint32_t lparam)
{
    uint8_t scan = static_cast<uint8_t>((lparam >> 16) & 0x7F);
    return g.scantable ? static_cast<uint8_t>(g.scantable[scan] & 0x7F) : scan;
}

// The low word of lparam is the repeat count. It is cut to the ring's size, since further copies
// would only push out earlier ones: 500 becomes 32 with the full ring.
int32_t repeat_of(uint32_t lparam)
{
    int32_t repeat = static_cast<int32_t>(lparam & 0xFFFF);
    return repeat < g.ringsize ? repeat : g.ringsize;
}

bool is_main(WinDisplay* d, uintptr_t window) { return d && window && window == d->mainwindow.load(); }

// Expects the handler's parameters to be called d and window. The value is what the handler
// returns for any window but the main one: 1 ends the handling there, 0 leaves it to the default.
#define CHECK_MAIN(value)                                                                                            \
    do {                                                                                                             \
        if (!is_main(d, window)) return value;                                                                       \
    } while (0)

// Updates active without checking the window, and returns 0 because it only observes the message.
int lib_activateapp(WinDisplay* d, uintptr_t, uint32_t, uint32_t wparam, uint32_t, int32_t*)
{
    liblog(&windowlog, 2, "lib_activateapp (%s)\n", wparam ? "active" : "inactive");
    if (d) d->active.store(wparam ? 1 : 0);
    return 0;
}

int lib_activate(WinDisplay* d, uintptr_t window, uint32_t, uint32_t wparam, uint32_t, int32_t* result)
{
    CHECK_MAIN(1);
    // The low word is the activation state and the high word is nonzero for a minimised window, so
    // 0x00010001 counts as inactive although its low word is set.
    bool active = (wparam & 0xFFFF) && !(wparam >> 16);
    *result = 0;
    if (active) {
        g.focusstate = 1;
        if (g.trap && !g.trapinstalled) g.trapinstalled = true;
        if (auto fn = g.focus.load()) fn(1);
        liblog(&windowlog, 2, "lib_activate (active)\n");
    } else {
        // The callback hears of a loss only after a gain, so repeated inactive messages do not
        // call it again.
        if (g.focusstate == 1) {
            if (auto fn = g.focus.load()) fn(0);
            liblog(&windowlog, 2, "lib_activate (inactive)\n");
            g.focusstate = 0;
        }
        g.trapinstalled = false;
        host_libwindow_cursor(true);
        // The releases of keys held now may go to another window, so every key is marked up here;
        // otherwise they would seem held on return.
        for (auto& k : g.keydown) k.store(0);
    }
    return 1;
}

// A windowed display follows the window as it moves or is resized, so its client origin is read
// again before the change is announced. Full screen keeps its origin at 0,0.
int lib_winchange(WinDisplay* d, uintptr_t window, uint32_t, uint32_t, uint32_t, int32_t*)
{
    CHECK_MAIN(0);
    liblog(&windowlog, 2, "lib_winchange\n");
    if (!d->fullscreen) {
        displaydriver().clientorigin(&d->originx, &d->originy);
        displaychanged();
    }
    return 0;
}

int lib_close(WinDisplay* d, uintptr_t window, uint32_t, uint32_t, uint32_t, int32_t*)
{
    CHECK_MAIN(1);
    liblog(&windowlog, 2, "lib_close\n");
    // Closing only raises a flag. pop turns it into WM_QUIT once the queue is empty and no paint
    // is due, so messages already waiting are handled first.
    g.quit = true;
    return 1;
}

int lib_windestroyed(WinDisplay* d, uintptr_t window, uint32_t, uint32_t, uint32_t, int32_t*)
{
    CHECK_MAIN(0);
    liblog(&windowlog, 2, "lib_windestroyed\n");
    return 0;
}

int lib_paint(WinDisplay* d, uintptr_t window, uint32_t, uint32_t, uint32_t, int32_t* result)
{
    CHECK_MAIN(1);
    if (d->fullscreen) host_libwindow_raise();
    liblog(&windowlog, 2, "lib_paint\n");
    // The display lock is held so that other threads using it cannot change the display during the
    // repaint.
    entercritical(displaylock());
    repaintdisplay();
    leavecritical(displaylock());
    if (!d->fullscreen) displaychanged();
    *result = 1;
    return 1;
}

int lib_erasebkgnd(WinDisplay* d, uintptr_t window, uint32_t, uint32_t, uint32_t, int32_t* result)
{
    CHECK_MAIN(0);
    // In a window the erase is left to the default; full screen reports it handled with result 0.
    if (!d->fullscreen) return 0;
    *result = 0;
    return 1;
}

int lib_setchange(WinDisplay* d, uintptr_t window, uint32_t, uint32_t, uint32_t lparam, int32_t* result)
{
    liblog(&windowlog, 2, "lib_setchange '%u'\n", lparam);
    CHECK_MAIN(0);
    if (d->fullscreen) {
        liblog(&windowlog, 2, " disable screensaver\n");
        screensaver_off();
    }
    *result = 0;
    return 0;
}

int lib_syscommand(WinDisplay* d, uintptr_t, uint32_t, uint32_t wparam, uint32_t, int32_t* result)
{
    // These four commands go to the default handling in either mode; others are swallowed in full
    // screen only.
    if (wparam == SC_CLOSE || wparam == SC_MINIMIZE || wparam == SC_MAXIMIZE || wparam == SC_RESTORE) return 0;
    *result = 0;
    return d ? d->fullscreen : 0;
}

int lib_stopthread(WinDisplay* d, uintptr_t window, uint32_t, uint32_t, uint32_t, int32_t*)
{
    CHECK_MAIN(1);
    liblog(&windowlog, 2, "lib_stopthread\n");
    g.stop.store(true);
    return 1;
}

// Puts the character into the key ring once per repeat. Bit 24 of lparam marks an extended key.
int lib_char(WinDisplay* d, uintptr_t window, uint32_t, uint32_t wparam, uint32_t lparam, int32_t*)
{
    CHECK_MAIN(1);
    for (int32_t i = repeat_of(lparam); i > 0; --i)
        putkeybuffer(static_cast<uint16_t>(wparam), scan_of(lparam), static_cast<uint8_t>((lparam >> 24) & 1));
    liblog(&windowlog, 2, "lib_char\n");
    return 1;
}

int lib_keydown(WinDisplay* d, uintptr_t window, uint32_t, uint32_t wparam, uint32_t lparam, int32_t*)
{
    CHECK_MAIN(1);
    uint8_t scan = scan_of(lparam);
    g.keydown[scan].store(1);
    uint8_t extended = static_cast<uint8_t>((lparam >> 24) & 1);
    int32_t repeat = repeat_of(lparam);
    // In raw mode the code is stored as 0 and take_key translates it when the program reads the
    // key. dispatch queues no WM_CHAR in this mode, so the key is not delivered twice.
    if (rawkeymode()) {
        for (int32_t i = 0; i < repeat; ++i) putkeybuffer(0, scan, extended);
        liblog(&windowlog, 2, "lib_keydown xlate\n");
        return 1;
    }
    if (uint16_t code = substitution(wparam)) {
        for (int32_t i = 0; i < repeat; ++i) putkeybuffer(code, scan, extended);
        liblog(&windowlog, 2, "lib_keydown substitution\n");
        return 1;
    }
    liblog(&windowlog, 2, "lib_keydown default\n");
    // A key with neither substitution nor raw mode is left to the WM_CHAR that dispatch has queued
    // for it.
    return 0;
}

int lib_keyup(WinDisplay* d, uintptr_t window, uint32_t, uint32_t, uint32_t lparam, int32_t*)
{
    CHECK_MAIN(0);
    uint8_t scan = scan_of(lparam);
    // Scan codes 42 and 54 are the two shift keys. Releasing either clears both, so a shift cannot
    // stay stuck down if the other one's release is lost.
    if (scan == 42 || scan == 54) g.keydown[42].store(0), g.keydown[54].store(0);
    else g.keydown[scan].store(0);
    liblog(&windowlog, 2, "lib_keyup\n");
    return 0;
}

int32_t buttons_of(uint32_t wparam)
{
    return (wparam & MK_LBUTTON ? 1 : 0) | (wparam & MK_RBUTTON ? 2 : 0) | (wparam & MK_MBUTTON ? 4 : 0);
}

int lib_mbutton(WinDisplay* d, uintptr_t window, uint32_t, uint32_t wparam, uint32_t lparam, int32_t*)
{
    CHECK_MAIN(0);
    liblog(&windowlog, 2, "lib_mbutton\n");
    // Coordinates are signed 16-bit halves of lparam, so a low word of 0xFFFB is x = -5, left of
    // the client area. The last argument is 1 for presses, which asks for the button hook;
    // lib_mouse passes 0 for moves and releases.
    mouseevent(static_cast<int16_t>(lparam & 0xFFFF), static_cast<int16_t>(lparam >> 16), buttons_of(wparam), 1);
    return 0;
}

int lib_mouse(WinDisplay* d, uintptr_t window, uint32_t, uint32_t wparam, uint32_t lparam, int32_t*)
{
    CHECK_MAIN(0);
    liblog(&windowlog, 2, "lib_mouse\n");
    mouseevent(static_cast<int16_t>(lparam & 0xFFFF), static_cast<int16_t>(lparam >> 16), buttons_of(wparam), 0);
    return 0;
}

int lib_power(WinDisplay*, uintptr_t, uint32_t, uint32_t, uint32_t, int32_t* result)
{
    // Answers a power broadcast with a refusal, whichever window it names.
    liblog(&windowlog, 2, "lib_power\n");
    *result = BROADCAST_QUERY_DENY;
    return 1;
}

const HandlerEntry g_window_handlers[] = {
    {WM_ACTIVATEAPP, lib_activateapp}, {WM_ACTIVATE, lib_activate},       {WM_SIZE, lib_winchange},
    {WM_MOVE, lib_winchange},          {WM_CLOSE, lib_close},             {WM_DESTROY, lib_windestroyed},
    {WM_PAINT, lib_paint},             {WM_ERASEBKGND, lib_erasebkgnd},   {WM_SETTINGCHANGE, lib_setchange},
    {WM_SYSCOMMAND, lib_syscommand},   {WM_LIBSTOPTHREAD, lib_stopthread}, {WM_CHAR, lib_char},
    {WM_KEYDOWN, lib_keydown},         {WM_SYSKEYDOWN, lib_keydown},      {WM_KEYUP, lib_keyup},
    {WM_SYSKEYUP, lib_keyup},          {WM_LBUTTONDOWN, lib_mbutton},     {WM_LBUTTONDBLCLK, lib_mbutton},
    {WM_MBUTTONDOWN, lib_mbutton},     {WM_MBUTTONDBLCLK, lib_mbutton},   {WM_RBUTTONDOWN, lib_mbutton},
    {WM_RBUTTONDBLCLK, lib_mbutton},   {WM_MOUSEMOVE, lib_mouse},         {WM_LBUTTONUP, lib_mouse},
    {WM_MBUTTONUP, lib_mouse},         {WM_RBUTTONUP, lib_mouse},         {WM_POWERBROADCAST, lib_power},
};

int find_handler(uint32_t id)
{
    int lo = 0, hi = g.count - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        // The subtraction is done in 64 bits, as the difference of two unsigned 32-bit ids may not
        // fit in an int.
        int64_t diff = int64_t{g.handlers[mid].id} - id;
        if (diff == 0) return mid;
        if (diff < 0) lo = mid + 1;
        else hi = mid - 1;
    }
    return -1;
}

void sort_handlers()
{
    std::sort(g.handlers, g.handlers + g.count, [](const HandlerEntry& a, const HandlerEntry& b) { return a.id < b.id; });
}

// A handler's result counts only when it returns nonzero; otherwise the answer is 0. The mark at
// the end of the log line is '=' when a handler was found and ';' when not.
int32_t window_procedure(uintptr_t window, uint32_t id, uint32_t wparam, uint32_t lparam)
{
    int at = find_handler(id);
    liblog(&windowlog, 3, "MSG=%08x [%1x %08x %08x] %c\n", id, window ? 1u : 0u, wparam, lparam, at >= 0 ? '=' : ';');
    int32_t result = 0;
    if (at >= 0 && g.handlers[at].handler(&libdisplay, window, id, wparam, lparam, &result)) return result;
    return 0; // the default handling does nothing here
}

// The system-key trap: true when the key is swallowed.
bool trapped(const Message& m)
{
    if (!g.trapinstalled || !libdisplay.active.load()) return false;
    if (m.id != WM_KEYDOWN && m.id != WM_SYSKEYDOWN) return false;
    uint8_t scan = static_cast<uint8_t>((m.lparam >> 16) & 0x7F);
    bool extended = (m.lparam >> 24) & 1;
    // -1 means no trapped combination, because 0 is a real value: it is what the callback gets for
    // the extended keys, which need no modifier.
    int32_t modifier = -1, key = 0;
    bool alt = (m.lparam >> 29) & 1, ctrl = g.keydown[29].load();
    // With trapalt set, Alt and scan 15 call the callback with (56, 15). Scan 57 needs Ctrl held
    // as well and gives (56, 57).
    if (g.trapalt && alt && (scan == 15 || scan == 1 || (ctrl && scan == 57))) modifier = 56, key = ctrl && scan == 57 ? 57 : scan;
    else if (ctrl && scan == 1) modifier = 29, key = 1;
    else if (extended && (scan == 0x5B || scan == 0x5C || scan == 0x5D || scan == 0x37)) modifier = 0, key = scan;
    if (modifier < 0) return false;
    // Without a callback each matched combination is swallowed; with one, a nonzero answer
    // swallows it.
    return g.trapcallback ? g.trapcallback(modifier, key) != 0 : true;
}

uint32_t windowsexittask(uintptr_t, int32_t);

void dispatch(const Message& m)
{
    // A trapped key goes no further: it queues no character, is not marked in keydown and reaches
    // no handler. The trap callback runs before the library lock is taken.
    if (trapped(m)) return;
    locklibrary();
    uintptr_t window = libdisplay.mainwindow.load();
    bool keydown = m.id == WM_KEYDOWN || m.id == WM_SYSKEYDOWN;
    if (keydown && !rawkeymode() && !substitution(m.wparam)) {
        // The character a key gives comes after its key-down.
        uint32_t code = translatekey(scan_of(m.lparam));
        // Only codes 1 to 255 are characters; a larger code is not queued as WM_CHAR.
        if (code && code < 256) {
            std::lock_guard<std::mutex> hold(g.mutex);
            g.queue.push_back(Message{WM_CHAR, code, m.lparam});
        }
    }
    window_procedure(window, m.id, m.wparam, m.lparam);
    unlocklibrary();
}

// Takes the window down on the main thread. It takes the queue mutex itself, so the caller must
// not hold it.
void stop_window()
{
    g.stop.store(false);
    if (libdisplay.ddraw && libdisplay.modes) {
        liblog(&windowlog, 2, "Dispose library DirectDraw\n");
        // The DirectDraw objects go first, while the host window they draw to is still open.
        disposewindisplay(&libdisplay);
    }
    liblog(&windowlog, 2, "Destroy window\n");
    // WM_DESTROY is handled directly and before mainwindow is cleared, since the handlers ignore a
    // window that is not the main one.
    window_procedure(libdisplay.mainwindow.load(), WM_DESTROY, 0, 0);
    host_libwindow_close();
    // closemainwindow on another thread waits for this to become 0.
    libdisplay.mainwindow.store(0);
    std::lock_guard<std::mutex> hold(g.mutex);
    g.queue.clear();
    g.paint = false;
    liblog(&windowlog, 2, "message loop terminated\n");
}

void post(uint32_t id, uint32_t wparam, uint32_t lparam, bool front = false)
{
    std::lock_guard<std::mutex> hold(g.mutex);
    if (front) g.queue.push_front(Message{id, wparam, lparam});
    else g.queue.push_back(Message{id, wparam, lparam});
}

// The window itself (the window thread's first step, createmainwindow).
void create_window()
{
    WinDisplay& d = libdisplay;
    // There is one window at a time, so an open one is taken down before its successor is made.
    if (d.mainwindow.load()) stop_window();
    liblog(&windowlog, 1, "[WIND] creating new window @ %d,%d size=%dx%d\n", d.originx, d.originy, d.clientwidth,
           d.clientheight);
    // On failure mainwindow stays 0, which openmainwindow returns to its caller.
    if (!host_libwindow_open(d.clientwidth, d.clientheight, d.fullscreen, g.classname)) return;
    liblog(&windowlog, 1, "[WIND] created new window\n");
    if (d.fullscreen) host_libwindow_cursor(false);
    g.stop.store(false);
    {
        std::lock_guard<std::mutex> hold(g.mutex);
        // Messages and flags left from an earlier window must not reach the new one.
        g.queue.clear();
        g.paint = g.quit = false;
    }
    d.mainwindow.store(++g.nexthandle);
    liblog(&windowlog, 1, "[WIND] starting message loop\n");
    if (d.fullscreen) {
        host_libwindow_raise();
        d.originx = d.originy = 0;
    } else {
        displaydriver().clientorigin(&d.originx, &d.originy);
    }
    d.active.store(1);
    if (d.fullscreen) {
        screensaver_off();
    } else {
        host_libwindow_raise();
        centremainwindow(d.clientwidth, d.clientheight);
        g.savedscreensaver = 0;
    }
}

// Host mouse events carry only the position in what is used here, so the button state is built up
// in g.mousebuttons. A left press with the right button held posts MK_LBUTTON | MK_RBUTTON, which
// buttons_of turns into 3.
void translate_host_messages()
{
    HostLibMessage m{};
    while (host_libwindow_next_message(&m)) {
        switch (m.kind) {
        case HOSTLIB_KEYDOWN: post(WM_KEYDOWN, m.wparam, m.lparam); break;
        case HOSTLIB_KEYUP: post(WM_KEYUP, m.wparam, m.lparam); break;
        case HOSTLIB_SYSKEYDOWN: post(WM_SYSKEYDOWN, m.wparam, m.lparam); break;
        case HOSTLIB_SYSKEYUP: post(WM_SYSKEYUP, m.wparam, m.lparam); break;
        case HOSTLIB_MOUSEMOVE: post(WM_MOUSEMOVE, g.mousebuttons, m.lparam); break;
        case HOSTLIB_LBUTTONDOWN: post(WM_LBUTTONDOWN, g.mousebuttons |= MK_LBUTTON, m.lparam); break;
        case HOSTLIB_LBUTTONUP: post(WM_LBUTTONUP, g.mousebuttons &= ~MK_LBUTTON, m.lparam); break;
        case HOSTLIB_RBUTTONDOWN: post(WM_RBUTTONDOWN, g.mousebuttons |= MK_RBUTTON, m.lparam); break;
        case HOSTLIB_RBUTTONUP: post(WM_RBUTTONUP, g.mousebuttons &= ~MK_RBUTTON, m.lparam); break;
        case HOSTLIB_ACTIVATE:
            // The application message goes first, so active is already up to date when
            // lib_activate calls the focus function.
            post(WM_ACTIVATEAPP, m.wparam, 0);
            post(WM_ACTIVATE, m.wparam, 0);
            break;
        case HOSTLIB_CLOSE: post(WM_CLOSE, 0, 0); break;
        case HOSTLIB_MOVE: post(WM_MOVE, 0, 0); break;
        case HOSTLIB_SIZE: post(WM_SIZE, 0, 0); break;
        case HOSTLIB_PAINT: {
            std::lock_guard<std::mutex> hold(g.mutex);
            // A flag rather than a queued message, so several paint requests become one repaint.
            g.paint = true;
            break;
        }
        default: break;
        }
    }
}

bool pop(Message* m)
{
    std::lock_guard<std::mutex> hold(g.mutex);
    if (!g.queue.empty()) {
        *m = g.queue.front();
        g.queue.pop_front();
        return true;
    }
    // Painting and quitting wait until nothing else does.
    if (g.paint) {
        g.paint = false;
        *m = Message{WM_PAINT, 0, 0};
        return true;
    }
    if (g.quit) {
        g.quit = false;
        *m = Message{WM_QUIT, 0, 0};
        return true;
    }
    return false;
}

uint32_t windowsexittask(uintptr_t, int32_t)
{
    liblog(&windowlog, 1, "System task forcing exit.\n");
    unlockwindow();
    // The task removes itself before libexit, so it cannot be run a second time during the exit.
    removesystemtask(windowsexittask);
    libexit();
    return 0;
}

// Runs once until resetmainwindow, so handlers the program sets after the first open survive later
// opens. setkeybuffersize also empties the key ring.
void register_handlers()
{
    if (g.registered) return;
    g.registered = true;
    setkeybuffersize(32);
    for (const HandlerEntry& e : g_window_handlers) setmsghandler(e.id, e.handler);
}

} // namespace

void windowpump()
{
    // Does nothing off the main thread, inside another pump or while a surface is locked; the
    // messages wait for a later call.
    if (!isthread(LIB_MAINTHREAD) || g.pumping || issurfacelocked()) return;
    g.pumping = true;
    // Cleared only once the window is made or has failed: the thread asking
    // reads the result then.
    if (g.create.load()) {
        create_window();
        g.create.store(false);
    }
    if (libdisplay.mainwindow.load()) translate_host_messages();
    Message m{};
    // The window is checked on every turn because stop_window, here or in a handler, may have
    // closed it.
    while (libdisplay.mainwindow.load() && pop(&m)) {
        if (m.id == WM_QUIT) {
            // WM_QUIT goes to no handler. Without a quit function, a system task ends the program
            // later, outside this loop.
            if (g.quitfn) {
                liblog(&windowlog, 1, "quit message recieved - calling applicationquitfunc\n");
                g.quitfn();
            } else {
                liblog(&windowlog, 1, "quit message recieved - installing windowsexittask\n");
                addsystemtask(windowsexittask, 1, 10);
            }
            continue;
        }
        liblog(&windowlog, 3, "GetMsg@%08x::\n", gettick());
        dispatch(m);
        liblog(&windowlog, 3, "GMDone@%08x!!\n", gettick());
        if (g.stop.load()) stop_window();
    }
    // Checked again after the loop, since a handler may have closed the window, made it inactive
    // or locked a surface.
    if (libdisplay.mainwindow.load() && libdisplay.fullscreen && libdisplay.active.load() && !issurfacelocked())
        host_libwindow_cursor(false);
    presentdisplay();
    g.pumping = false;
}

bool windowthreadrunning() { return libdisplay.mainwindow.load() != 0; }

uintptr_t openmainwindow(int32_t width, int32_t height, int fullscreen)
{
    WinDisplay& d = libdisplay;
    liblog(&windowlog, 1, "[WIND] openmainwindow(%d,%d,%d)\n", width, height, fullscreen);
    if (g.classcount++ == 0) {
        const char* name = program_invocation_short_name;
        std::snprintf(g.classname, sizeof g.classname, "%s", name && *name ? name : "DLL");
    }
    if (!g.registered) {
        register_handlers();
    } else if (d.mainwindow.load() && (d.fullscreen != 0) != (fullscreen != 0)) {
        // A window already open in the other mode is kept: it is resized and centred, and 1 is
        // returned in place of its handle.
        centremainwindow(width, height);
        return 1;
    }
    d.active.store(1);
    d.clientwidth = width;
    d.clientheight = height;
    d.fullscreen = fullscreen ? 1 : 0;
    if (isthread(LIB_MAINTHREAD)) {
        // The old value is restored, not false, because a handler may call this from inside the
        // pump.
        bool was = g.pumping;
        g.pumping = true;
        create_window();
        g.pumping = was;
    } else {
        // The main thread's pump makes it; 0 when the host refused it.
        g.create.store(true);
        while (g.create.load()) sleepthread(1);
    }
    return d.mainwindow.load();
}

void closemainwindow()
{
    WinDisplay& d = libdisplay;
    if (d.mainwindow.load()) {
        liblog(&windowlog, 1, "[WIND] closemainwindow\n");
        // The focus function has to be cleared before the window closes; one still set is reported
        // as a failure.
        if (g.focus.load()) LIBFAIL("win\\winmain", "closemainwindow - YOU MUST SHUT DOWN AUDIO FIRST.  CALL SNDrestore()\n");
        if (g.savedscreensaver && isthread(LIB_MAINTHREAD)) host_libwindow_setscreensaver(true);
        g.savedscreensaver = 0;
        liblog(&windowlog, 1, "[WIND] stopping main window thread\n");
        if (isthread(LIB_MAINTHREAD) && g.pumping) {
            // Direct teardown is needed here because windowpump refuses to nest, so a queued stop
            // request would never be met.
            stop_window(); // a handler closing it: the loop would never come round
        } else if (sendwinmessage(WM_LIBSTOPTHREAD, 0, 0, 0)) {
            while (d.mainwindow.load()) {
                // On the main thread the wait must pump for itself: the stop message is handled by
                // windowpump, which then clears mainwindow. Other threads just yield until it
                // does.
                if (isthread(LIB_MAINTHREAD)) {
                    windowpump();
                    runsystemtasks(0);
                }
                sleepthread(0);
            }
        }
        liblog(&windowlog, 1, "[WIND] main window has closed\n");
    }
    if (g.classcount > 0) --g.classcount;
}

// Replaces, removes or adds a handler and returns 1 if the table changed. Removing an id that is
// not there, or adding to a full table of 128, returns 0.
int setmsghandler(uint32_t message, MsgHandler handler)
{
    locklibrary();
    int changed = 0;
    int at = find_handler(message);
    if (at >= 0 && handler) {
        g.handlers[at].handler = handler;
        changed = 1;
    } else if (at >= 0) {
        // The largest signed id sorts the entry behind ordinary message ids, so lowering count
        // drops it and the rest stay in order.
        g.handlers[at].id = 0x7FFFFFFF;
        sort_handlers();
        --g.count;
        changed = 1;
    } else if (handler && g.count < MAX_HANDLERS) {
        g.handlers[g.count++] = HandlerEntry{message, handler};
        sort_handlers();
        changed = 1;
    }
    unlocklibrary();
    return changed;
}

MsgHandler getmsghandler(uint32_t message)
{
    locklibrary();
    int at = find_handler(message);
    MsgHandler h = at >= 0 ? g.handlers[at].handler : nullptr;
    unlocklibrary();
    return h;
}

int32_t msghandlercount() { return g.count; }

// lparam comes before wparam here, the reverse of the handlers' order. Returns 1 once the message
// is queued or dispatched, not the handler's result; a nonzero notify puts it ahead of the queue.
int sendwinmessage(uint32_t message, uint32_t lparam, uint32_t wparam, int notify)
{
    if (!libdisplay.mainwindow.load()) {
        liblog(&windowlog, 1, "sendwinmessage = %d\n", 1400);
        return 0;
    }
    // The main thread is the window thread here. A request it makes from
    // inside a dispatch (a handler's own, or an exit taken there whose exit
    // functions stop the sound and close the display) would wait for a pump
    // that comes round again only once it returns: it is dispatched at once,
    // as a window thread's message to its own window is.
    if (isthread(LIB_MAINTHREAD) && g.pumping) {
        dispatch(Message{message, wparam, lparam});
        return 1;
    }
    post(message, wparam, lparam, notify != 0);
    return 1;
}

void locklibrary() { entercritical(liblock()); }
void unlocklibrary() { leavecritical(liblock()); }
void setapplicationfocusfunc(void (*callback)(int)) { g.focus.store(callback); }
void setapplicationquitfunc(void (*quit)()) { g.quitfn = quit; }
uintptr_t getmainwindow() { return libdisplay.mainwindow.load(); }
int ismainwindowopen() { return libdisplay.mainwindow.load() != 0; }
void* getdirectdraw() { return libdisplay.ddraw; }
uint32_t getddrawcreatecount() { return libdisplay.createcount.load(); }

void hidemainwindow(int hide)
{
    if (isthread(LIB_MAINTHREAD)) host_libwindow_show(hide == 0);
}

void getclientsize(int32_t* width, int32_t* height)
{
    int32_t w = libdisplay.clientwidth, h = libdisplay.clientheight;
    if (width) *width = w;
    if (height) *height = h;
}

// The host window is moved only on the main thread, but the client size is recorded on any. The
// origin is read back last, as placing the window changes it.
void setwindowrect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    WinDisplay& d = libdisplay;
    if (isthread(LIB_MAINTHREAD)) host_libwindow_place(x, y, width, height);
    d.clientwidth = width;
    d.clientheight = height;
    displaydriver().clientorigin(&d.originx, &d.originy);
}

void centremainwindow(int32_t width, int32_t height)
{
    int32_t sw = 0, sh = 0;
    if (isthread(LIB_MAINTHREAD)) host_libwindow_screensize(&sw, &sh);
    // A 640 x 480 window on a 1024 x 768 screen goes to (1024 - 640) / 2 = 192, (768 - 480) / 2 =
    // 144.
    setwindowrect((sw - width) / 2, (sh - height) / 2, width, height);
}

void fullscreenmainwindow()
{
    // 640 x 480 stands in when the caller is not on the main thread and cannot ask the host.
    int32_t sw = 640, sh = 480;
    if (isthread(LIB_MAINTHREAD)) host_libwindow_screensize(&sw, &sh);
    setwindowrect(0, 0, sw, sh);
}

void clienttoscreenpoint(const DDSurface* surface, int32_t* point)
{
    // Only the primary surface covers the screen, so points on other surfaces stay as they are.
    // With the origin at 192,144 the point 10,20 becomes 202,164.
    if (surface && surface == libdisplay.primary) {
        point[0] += libdisplay.originx;
        point[1] += libdisplay.originy;
    }
}

// A rectangle is two points, left and top then right and bottom, and both move by the same origin.
void clienttoscreenrect(const DDSurface* surface, int32_t* rect)
{
    clienttoscreenpoint(surface, rect);
    clienttoscreenpoint(surface, rect + 2);
}

void setcursorclient(WinDisplay*, int32_t x, int32_t y)
{
    if (!isthread(LIB_MAINTHREAD)) return;
    host_libwindow_warp(x, y);
    host_libwindow_cursor(false);
}

void setsystemkeytrap(int trapalt, int (*callback)(int32_t, int32_t))
{
    g.trapalt = trapalt;
    g.trapcallback = callback;
    g.trap = true;
    g.trapinstalled = true;
}

void removesystemkeytrap()
{
    if (!libdisplay.fullscreen) return;
    g.trapinstalled = false;
    g.trap = false;
}

// Clamps the size to 1..32, the length of the array, and drops the keys waiting, as the indexes
// may lie outside the new size.
void setkeybuffersize(int32_t n)
{
    std::lock_guard<std::mutex> hold(g.keymutex);
    g.ringsize = n < 1 ? 1 : n > 32 ? 32 : n;
    g.read = g.write = 0;
}

void putkeybuffer(uint16_t code, uint8_t scan, uint8_t extended)
{
    std::lock_guard<std::mutex> hold(g.keymutex);
    g.ring[g.write] = KeyEntry{extended, static_cast<uint8_t>(scan & 0x7F), code};
    g.write = (g.write + 1) % g.ringsize;
    // When write catches up with read the ring would look empty, so read moves on and the oldest
    // key is given up for the newest.
    if (g.write == g.read) g.read = (g.read + 1) % g.ringsize; // the oldest key goes
}

namespace {

// Returns the scan code in bits 16 and up with the key code below, or 0 when the ring is empty:
// scan 0x1E with code 0x61 gives 0x1E0061. Entries already holding a code are returned as they
// are, and a peek leaves them in place.
uint32_t take_key(bool remove)
{
    for (;;) {
        KeyEntry e;
        {
            std::lock_guard<std::mutex> hold(g.keymutex);
            if (g.read == g.write) return 0;
            e = g.ring[g.read];
            uint32_t code = e.code;
            if (code) {
                if (remove) g.read = (g.read + 1) % g.ringsize;
                return uint32_t{e.scan} << 16 | code;
            }
            g.read = (g.read + 1) % g.ringsize;
        }
        // A raw scan code is translated outside the ring's lock.
        uint32_t code = translatekey(e.scan) & 0xFFFF;
        // A scan code that translates to nothing, such as Caps Lock, is dropped even by a peek,
        // and the next entry is tried.
        if (!code) continue;
        if (!remove) {
            std::lock_guard<std::mutex> hold(g.keymutex);
            // A peek puts the key back with its code, so the later read returns the same key even
            // if the key state has changed since. Adding ringsize before the modulo keeps the
            // index from going negative: 0 steps back to 31.
            g.read = (g.read + g.ringsize - 1) % g.ringsize;
            g.ring[g.read] = KeyEntry{e.extended, e.scan, static_cast<uint16_t>(code)};
        }
        return uint32_t{e.scan} << 16 | code;
    }
}

} // namespace

uint32_t getkeybuffer() { return take_key(true); }
uint32_t peekkeybuffer() { return take_key(false); }

int32_t countbits(uint32_t value) { return __builtin_popcount(value); }

// Reports a single display and returns the callback's answer, or 0 when there is no callback.
int enumdirectdraw(int (*callback)(const uint8_t*, const char*, const char*, void*), void* context)
{
    static const uint8_t zero[16] = {};
    return callback ? callback(zero, "Library display", "display", context) : 0;
}

int iskeydown(int32_t scan) { return scan >= 0 && scan < 128 ? g.keydown[scan].load() : 0; }
void setscantable(const uint8_t* table) { g.scantable = table; }
uint32_t gettickcount() { return host_time_ms(); }

void setdisplaychangehook(void (*hook)()) { g.changehook = hook; }

// A hook takes the place of the counter: displaychangecount rises only for changes made while no
// hook is set.
void displaychanged()
{
    if (g.changehook) g.changehook();
    else g.changes.fetch_add(1);
}

uint32_t displaychangecount() { return g.changes.load(); }

void resetmainwindow()
{
    if (libdisplay.mainwindow.load() && isthread(LIB_MAINTHREAD)) {
        bool was = g.pumping;
        g.pumping = true;
        // Done before the queue mutex is taken below, because stop_window locks it too and
        // std::mutex cannot be locked twice by one thread.
        stop_window();
        g.pumping = was;
    }
    std::lock_guard<std::mutex> hold(g.mutex);
    g.queue.clear();
    g.paint = g.quit = false;
    g.stop.store(false);
    g.create.store(false);
    // With the table empty and registered cleared, the next openmainwindow installs the built-in
    // handlers again.
    g.count = 0;
    g.registered = false;
    g.classcount = 0;
    g.focus.store(nullptr);
    g.quitfn = nullptr;
    g.focusstate = 0;
    g.trap = g.trapinstalled = false;
    g.trapcallback = nullptr;
    g.changehook = nullptr;
    g.changes.store(0);
    g.scantable = nullptr;
    g.mousebuttons = 0;
    for (auto& k : g.keydown) k.store(0);
    std::lock_guard<std::mutex> keys(g.keymutex);
    g.ringsize = 32;
    g.read = g.write = 0;
}
