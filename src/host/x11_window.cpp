#include "host/x11_window.h"

#include "host/box_text.h"
#include "host/host_sdl.h"
#include "host/host_test_hooks.h"

#include <SDL_syswm.h>

#include <poll.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>
#include <thread>

namespace {

// The game's connections to its X server, by descriptor (-1: none yet), and
// the display's name: read by the fault handler as well, so each descriptor
// is published only once the name is written.
enum WatchedConnection { OWN_CONNECTION, SDL_CONNECTION, WATCHED_CONNECTIONS };
std::atomic<int> g_watched[WATCHED_CONNECTIONS] = {-1, -1};
char g_display_name[256];

void watch(WatchedConnection which, int fd, const char* name)
{
    if (!g_display_name[0] && name) std::strncpy(g_display_name, name, sizeof g_display_name - 1);
    g_watched[which].store(fd);
}

const char* display_name() { return g_display_name[0] ? g_display_name : nullptr; }

constexpr short HUNG_UP = POLLRDHUP | POLLHUP | POLLERR;

long long monotonic_ms()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// Whether the server's end of a watched connection has closed, looked at
// for up to wait_ms: a server that stops closes its clients one at a time.
// Only calls a signal handler may make.
bool connection_broke(int wait_ms)
{
    pollfd connections[WATCHED_CONNECTIONS];
    nfds_t count = 0;
    for (const std::atomic<int>& fd : g_watched)
        if (const int d = fd.load(); d >= 0) connections[count++] = pollfd{d, POLLRDHUP, 0};
    if (count == 0) return false;
    const long long end = monotonic_ms() + wait_ms;
    for (;;) {
        const long long left = end - monotonic_ms();
        const int ready = ::poll(connections, count, left > 0 ? int(left) : 0);
        if (ready < 0 && errno != EINTR) return false;
        for (nfds_t i = 0; ready > 0 && i < count; ++i) {
            if (connections[i].revents & HUNG_UP) return true;
            if (connections[i].revents & POLLNVAL) connections[i].fd = -1;
        }
        if (left <= 0) return false;
    }
}

#if defined(SDL_VIDEO_DRIVER_X11)

// Xlib's calls, taken from the library SDL has already loaded for its X
// driver: the program links no X library of its own, and runs where there is
// none (Wayland, no display at all).
struct Xlib {
    bool loaded = false;
    decltype(&XGetGeometry) get_geometry = nullptr;
    decltype(&XTranslateCoordinates) translate_coordinates = nullptr;
    decltype(&XMoveResizeWindow) move_resize_window = nullptr;
    decltype(&XRaiseWindow) raise_window = nullptr;
    decltype(&XInternAtom) intern_atom = nullptr;
    decltype(&XGetWindowProperty) get_window_property = nullptr;
    decltype(&XFree) free = nullptr;
    decltype(&XSync) sync = nullptr;
    decltype(&XSetIOErrorHandler) set_io_error_handler = nullptr;
    decltype(&XDisplayString) display_string = nullptr;
    decltype(&XConnectionNumber) connection_number = nullptr;
    decltype(&XOpenDisplay) open_display = nullptr;
    decltype(&XCloseDisplay) close_display = nullptr;
    // The font calls, for a message box's words: the rest serve without them.
    bool fonts_loaded = false;
    decltype(&XCreateFontSet) create_font_set = nullptr;
    decltype(&XFreeStringList) free_string_list = nullptr;
    decltype(&Xutf8TextExtents) utf8_text_extents = nullptr;
};

template <typename F>
void load(void* library, F& f, const char* name)
{
    f = reinterpret_cast<F>(SDL_LoadFunction(library, name));
}

const Xlib* xlib()
{
    static Xlib x = [] {
        Xlib l;
        void* library = SDL_LoadObject("libX11.so.6");
        if (!library) return l;
        load(library, l.get_geometry, "XGetGeometry");
        load(library, l.translate_coordinates, "XTranslateCoordinates");
        load(library, l.move_resize_window, "XMoveResizeWindow");
        load(library, l.raise_window, "XRaiseWindow");
        load(library, l.intern_atom, "XInternAtom");
        load(library, l.get_window_property, "XGetWindowProperty");
        load(library, l.free, "XFree");
        load(library, l.sync, "XSync");
        load(library, l.set_io_error_handler, "XSetIOErrorHandler");
        load(library, l.display_string, "XDisplayString");
        load(library, l.connection_number, "XConnectionNumber");
        load(library, l.open_display, "XOpenDisplay");
        load(library, l.close_display, "XCloseDisplay");
        load(library, l.create_font_set, "XCreateFontSet");
        load(library, l.free_string_list, "XFreeStringList");
        load(library, l.utf8_text_extents, "Xutf8TextExtents");
        l.fonts_loaded = l.create_font_set && l.free_string_list && l.utf8_text_extents;
        l.loaded = l.get_geometry && l.translate_coordinates && l.move_resize_window && l.raise_window &&
                   l.intern_atom && l.get_window_property && l.free && l.sync && l.set_io_error_handler &&
                   l.display_string && l.connection_number && l.open_display && l.close_display;
        return l;
    }();
    return x.loaded ? &x : nullptr;
}

// The window's X display and id: false for a window of another driver.
bool x11_ids(SDL_Window* window, Display** display, Window* id)
{
    if (!window) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || SDL_strcmp(driver, "x11") != 0) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    *display = info.info.x11.display;
    *id = info.info.x11.window;
    return *display && *id;
}

// A window manager that keeps to the desktop conventions names its check
// window on the root window; every manager in use today does.
bool managed(const Xlib& x, Display* display)
{
    const Atom check = x.intern_atom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* value = nullptr;
    const int got = x.get_window_property(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &items, &after, &value);
    const bool named = got == Success && type == XA_WINDOW && items == 1 && value;
    if (value) x.free(value);
    return named;
}

// Xlib's own handler of a broken connection says so in its words and ends
// the process with exit(): its exit functions then wait on the threads that
// drew and played into the display, and on the display itself, which no
// longer answers. The game says it in its own, and ends at once.
int lost_display(Display* display)
{
    const Xlib* x = xlib();
    host_end_for_lost_display(x && display ? x->display_string(display) : nullptr, false);
}

// Only a call finds the connection broken, and the game makes none for
// seconds at a time (a match's load): a thread of its own waits on it for
// the server's end, reading nothing of what the server sends.
void watch_connection(WatchedConnection which, int fd, std::string display)
{
    pollfd connection{fd, POLLRDHUP, 0};
    for (;;) {
        connection.revents = 0;
        if (::poll(&connection, 1, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (connection.revents & POLLNVAL) {
            // Closed: its number may come to another file.
            g_watched[which].compare_exchange_strong(fd, -1);
            return;
        }
        if (connection.revents & HUNG_UP) host_end_for_lost_display(display.c_str(), true);
    }
}

// The game's own connection to the X server, opened before SDL's: it asks
// nothing of the server, and is there to be found broken.
Display* g_own = nullptr;

// The font set SDL's box on X draws its message with.
constexpr char BOX_FONT[] = "-*-*-medium-r-normal--*-120-*-*-*-*-*-*";

// An X server whose last client has just left resets, and drops a
// connection made to it meanwhile; a moment later it takes them again.
constexpr int BOX_DISPLAY_TRIES = 5;
constexpr int BOX_DISPLAY_RETRY_MS = 100;

// The least screen the game shows its boxes on: where no screen is known,
// a box laid out for it stands inside any.
constexpr int LEAST_SCREEN_WIDTH = 640;
constexpr int LEAST_SCREEN_HEIGHT = 480;

// Where SDL places a box over the window: it takes the window's place
// within what holds it (a window manager's frame, or the screen itself)
// from the window's own corner on the screen, so that a window without a
// manager, away from the screen's corner, has its box as far again from
// its middle. The screen's size is the box's process's to fill in.
bool box_place(const Xlib& x, SDL_Window* window, HostBoxPlace* place)
{
    Display* display = nullptr;
    Window id = 0;
    if (!x11_ids(window, &display, &id)) return false;
    Window root = 0, child = 0;
    int wx = 0, wy = 0, on_root_x = 0, on_root_y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!x.get_geometry(display, id, &root, &wx, &wy, &width, &height, &border, &depth)) return false;
    if (!x.translate_coordinates(display, id, root, wx + static_cast<int>(width) / 2, wy, &on_root_x, &on_root_y,
                                 &child))
        return false;
    place->centre_x = on_root_x;
    place->anchor_y = on_root_y;
    place->over = static_cast<int>(height);
    return true;
}

// In the process made for it: the text laid out for a box placed as given
// (with no place, centred on the screen, a third of the way down), written
// whole to `out`; 0 when it was.
int lay_out_for_box(const Xlib& x, const std::string& text, const HostBoxPlace* given, int out)
{
    std::setlocale(LC_ALL, "");
    Display* display = x.open_display(nullptr);
    for (int tries = 1; !display && tries < BOX_DISPLAY_TRIES; ++tries) {
        const timespec pause{0, BOX_DISPLAY_RETRY_MS * 1000000L};
        ::nanosleep(&pause, nullptr);
        display = x.open_display(nullptr);
    }
    if (!display) return 1;
    char** missing = nullptr;
    int missing_count = 0;
    XFontSet font = x.create_font_set(display, BOX_FONT, &missing, &missing_count, nullptr);
    if (missing) x.free_string_list(missing);
    if (!font) return 1;
    int height = 0;
    const HostBoxMeasure measure = [&](const std::string& line) {
        XRectangle ink{}, logical{};
        x.utf8_text_extents(font, line.data(), static_cast<int>(line.size()), &ink, &logical);
        height = std::max(height, static_cast<int>(logical.height));
        return static_cast<int>(logical.width);
    };
    measure(text);
    HostBoxPlace place{};
    place.screen_width = DisplayWidth(display, DefaultScreen(display));
    place.screen_height = DisplayHeight(display, DefaultScreen(display));
    if (given) {
        place.centre_x = given->centre_x;
        place.anchor_y = given->anchor_y;
        place.over = given->over;
    } else {
        place.centre_x = place.screen_width / 2;
        place.over = place.screen_height;
    }
    // The box's buttons' words are in the same font as its lines.
    const std::string laid_out = host_lay_out_box_text(text, place, height + HOST_BOX_LINE_GAP, height, measure);
    for (size_t at = 0; at < laid_out.size();) {
        const ssize_t n = ::write(out, laid_out.data() + at, laid_out.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 1;
        at += static_cast<size_t>(n);
    }
    return 0;
}

// The text laid out by lay_out_for_box in a process of its own (the locale
// it sets is the process's): false when it was not.
bool lay_out_in_own_process(const Xlib& x, const std::string& words, const HostBoxPlace* given,
                            std::string* laid_out)
{
    int out[2];
    if (::pipe(out) != 0) return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(out[0]);
        ::close(out[1]);
        return false;
    }
    if (child == 0) {
        ::close(out[0]);
        // As SDL's box process ends: none of the game's exit functions.
        ::_exit(lay_out_for_box(x, words, given, out[1]));
    }
    ::close(out[1]);
    char chunk[1024];
    for (ssize_t n; (n = ::read(out[0], chunk, sizeof chunk)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        laid_out->append(chunk, static_cast<size_t>(n));
    }
    ::close(out[0]);
    // Ended but not yet waited for, its number is still its own: no longer
    // the box's to end once it is given back.
    siginfo_t ended{};
    while (::waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT) < 0)
        if (errno != EINTR) break;
    host_box_process_ended();
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The screen as SDL's displays cover it, from the root window's corner.
bool screen_of_displays(int* width, int* height)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    *width = *height = 0;
    for (int i = 0, count = SDL_GetNumVideoDisplays(); i < count; ++i) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
        *width = std::max(*width, bounds.x + bounds.w);
        *height = std::max(*height, bounds.y + bounds.h);
    }
    return *width > 0 && *height > 0;
}

#endif

} // namespace

void x11_take_lost_display()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    // Xlib's handler is the process's: it covers every connection opened
    // after it, SDL's and its message boxes' among them.
    static std::atomic<bool> taken{false};
    if (taken.load()) return;
    const Xlib* x = xlib();
    if (x && !taken.exchange(true)) x->set_io_error_handler(lost_display);
#endif
}

void x11_watch_display()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    x11_take_lost_display();
    const Xlib* x = xlib();
    if (!x || g_own) return;
    // No server that answers: SDL finds none either, and says so.
    g_own = x->open_display(nullptr);
    if (g_own) watch(OWN_CONNECTION, x->connection_number(g_own), x->display_string(g_own));
#endif
}

void x11_display_in_use(bool in_use)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    static bool watched = false;
    const Xlib* x = xlib();
    if (!x || !g_own || watched) return;
    if (in_use) {
        watched = true;
        const int fd = x->connection_number(g_own);
        std::thread(watch_connection, OWN_CONNECTION, fd, std::string(g_display_name)).detach();
        return;
    }
    // SDL went on with another driver. A connection already broken is left
    // as it is: closing it would take its break for the display's loss.
    pollfd own{x->connection_number(g_own), POLLRDHUP, 0};
    const bool broken = ::poll(&own, 1, 0) > 0 && (own.revents & HUNG_UP);
    g_watched[OWN_CONNECTION].store(-1);
    if (!broken) x->close_display(g_own);
    g_own = nullptr;
#else
    (void)in_use;
#endif
}

std::string x11_lay_out_box_text(const char* text, SDL_Window* parent)
{
    const std::string words = text ? text : "";
#if defined(SDL_VIDEO_DRIVER_X11)
    const Xlib* x = xlib();
    if (!x || !x->fonts_loaded || words.empty()) return words;
    // Before SDL's video, the game holds no connection of its own: one held
    // from now on keeps the server from resetting between the box's
    // processes, as a server does when its last client leaves (here the
    // measure's process, just before the box's connects), dropping the
    // connections made meanwhile.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) x11_watch_display();
    // Without a window, SDL centres the box on its first display, once its
    // video has started.
    HostBoxPlace place{};
    SDL_Rect bounds{};
    bool placed = parent && box_place(*x, parent, &place);
    if (!placed && SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDisplayBounds(0, &bounds) == 0) {
        place = HostBoxPlace{0, 0, bounds.x + bounds.w / 2, bounds.y, bounds.h};
        placed = true;
    }
    std::string laid_out;
    if (lay_out_in_own_process(*x, words, placed ? &place : nullptr, &laid_out)) return laid_out;
    // Its font unmeasured, the box still stands inside the screen, laid out
    // by a guess at the font and, where SDL knows of no screen, for the
    // least one, centred as SDL centres it on any.
    if (!placed || !screen_of_displays(&place.screen_width, &place.screen_height))
        place = HostBoxPlace{LEAST_SCREEN_WIDTH, LEAST_SCREEN_HEIGHT, LEAST_SCREEN_WIDTH / 2, 0, LEAST_SCREEN_HEIGHT};
    return host_lay_out_box_text_unmeasured(words, place);
#else
    (void)parent;
    return words;
#endif
}

void x11_end_if_display_broke(int wait_ms)
{
    if (connection_broke(wait_ms)) host_end_for_lost_display(display_name(), false);
}

void host_test_watch_display_connection(int fd, const char* display)
{
    g_display_name[0] = '\0';
    watch(SDL_CONNECTION, fd, display);
}

void x11_end_on_lost_display(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    // Every window of the game's is on the one connection SDL opened.
    static bool watched = false;
    Display* display = nullptr;
    Window id = 0;
    const Xlib* x = xlib();
    if (watched || !x || !x11_ids(window, &display, &id)) return;
    watched = true;
    x11_take_lost_display();
    const int fd = x->connection_number(display);
    watch(SDL_CONNECTION, fd, x->display_string(display));
    std::thread(watch_connection, SDL_CONNECTION, fd, std::string(x->display_string(display))).detach();
#else
    (void)window;
#endif
}

bool x11_window_geometry(SDL_Window* window, HostRect* geometry)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window id = 0;
    const Xlib* x = xlib();
    if (!x || !x11_ids(window, &display, &id)) return false;
    Window root = 0, child = 0;
    int wx = 0, wy = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!x->get_geometry(display, id, &root, &wx, &wy, &width, &height, &border, &depth)) return false;
    int rx = 0, ry = 0;
    if (!x->translate_coordinates(display, id, root, 0, 0, &rx, &ry, &child)) return false;
    *geometry = HostRect{rx, ry, int(width), int(height)};
    return width > 0 && height > 0;
#else
    (void)window;
    (void)geometry;
    return false;
#endif
}

bool x11_cover_unmanaged(SDL_Window* window, const SDL_Rect& bounds)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window id = 0;
    const Xlib* x = xlib();
    if (!x || !x11_ids(window, &display, &id) || managed(*x, display)) return false;
    HostRect now{};
    if (x11_window_geometry(window, &now) && now.x == bounds.x && now.y == bounds.y && now.w == bounds.w &&
        now.h == bounds.h)
        return false;
    // Nobody redirects the request: the server carries it out at once.
    x->move_resize_window(display, id, bounds.x, bounds.y, unsigned(bounds.w), unsigned(bounds.h));
    x->raise_window(display, id);
    x->sync(display, False);
    return true;
#else
    (void)window;
    (void)bounds;
    return false;
#endif
}
