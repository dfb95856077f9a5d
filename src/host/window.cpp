#include "host/window.h"

#include "host/events.h"
#include "host/host_sdl.h"
#include "host/x11_window.h"

#include <SDL_opengl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>

namespace {

SDL_Window* g_window = nullptr;
bool g_screen_saver_on = true;

bool video_up() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

// The main window as the X server last said it was: asked once a frame, as
// its picture is drawn (host_window_drawable_size), the mouse mapped back
// through what the frame was drawn for; asked anew when the window opens or
// goes full screen. A round trip to the server at every mouse event cost
// about a tenth of a millisecond each.
struct RealGeometry {
    bool known = false;
    HostRect rect{};
};
RealGeometry g_real;

// Where a window really lies and how big it is, on X (false elsewhere): for
// the main window the last answer unless `ask`.
bool real_geometry(SDL_Window* window, HostRect* rect, bool ask)
{
    if (!window || window != g_window) return x11_window_geometry(window, rect);
    if (ask || !g_real.known) g_real.known = x11_window_geometry(window, &g_real.rect);
    *rect = g_real.rect;
    return g_real.known;
}

// A full-screen window on an X display with no window manager is placed
// over its display here: nobody answers SDL's request to make it so.
void cover_display(SDL_Window* window)
{
    SDL_Rect bounds{};
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetDisplayBounds(display, &bounds) == 0) x11_cover_unmanaged(window, bounds);
    g_real.known = false;
}

// A window's drawable size, in pixels, and its size in window points, as
// the window really has them: the X server's word where there is one, for
// SDL takes a full-screen window for the display's size whether or not
// anybody made it so.
void window_sizes(SDL_Window* window, int* dw, int* dh, int* ww, int* wh, bool ask)
{
    HostRect real{};
    if (real_geometry(window, &real, ask)) {
        *dw = *ww = real.w;
        *dh = *wh = real.h;
        return;
    }
    SDL_GetWindowSize(window, ww, wh);
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)
        SDL_GL_GetDrawableSize(window, dw, dh);
    else
        *dw = *ww, *dh = *wh;
}

bool named(const char* variable)
{
    const char* v = std::getenv(variable);
    return v && *v;
}

// The desktops that could answer, as SDL names its drivers: an X display
// named, a Wayland socket that is there. SDL left to probe for itself tries
// every driver it has, and the ones that fail say so on the standard error
// before the game can say what is wrong.
std::string desktop_drivers()
{
    std::string drivers;
    if (named("DISPLAY")) drivers = "x11";
    bool wayland = named("WAYLAND_SOCKET");
    if (!wayland) {
        std::string socket = named("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "wayland-0";
        if (socket[0] != '/' && named("XDG_RUNTIME_DIR")) socket = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/" + socket;
        struct stat st;
        wayland = socket[0] == '/' && ::stat(socket.c_str(), &st) == 0;
    }
    if (wayland) drivers += drivers.empty() ? "wayland" : ",wayland";
    return drivers;
}

} // namespace

bool host_start_video(std::string* reason, bool* no_desktop)
{
    if (no_desktop) *no_desktop = false;
    if (video_up()) return true;
    const bool asked = named("SDL_VIDEODRIVER");
    const std::string drivers = asked ? std::string() : desktop_drivers();
    const auto none = [&] {
        *reason = "No display was found: the game needs a desktop session (X11 or Wayland). "
                  "To run it without one, set SDL_VIDEODRIVER=offscreen.";
        if (no_desktop) *no_desktop = true;
        return false;
    };
    if (!asked && drivers.empty()) return none();
    if (!asked) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    // The X server may go away from SDL's first call to it on: the game's
    // handling of its loss is in place before.
    const bool x11 = named("DISPLAY") && (asked ? SDL_strstr(std::getenv("SDL_VIDEODRIVER"), "x11") != nullptr
                                                : drivers.rfind("x11", 0) == 0);
    if (x11) x11_watch_display();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        // A server that answered the game and went away as SDL started: the
        // display was lost, not missing.
        if (x11) x11_end_if_display_broke(X11_SERVER_STOP_MS);
        if (!asked) return none();
        *reason = SDL_GetError();
        return false;
    }
    // SDL falls back to drivers that show nothing when no desktop answers; a
    // run nobody asked to be invisible would never be seen to end.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (x11) x11_display_in_use(driver && SDL_strcmp(driver, "x11") == 0);
    if (!asked && driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return none();
    }
    return true;
}

HostWindow* host_create_window(const char* title, bool exclusive)
{
    if (g_window) return as_host(g_window);
    // The game decides for itself what closing the window means.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    std::string reason;
    if (!host_start_video(&reason)) return nullptr;

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);

    // Keep the GL library loaded to the end of the process, so nothing it
    // still holds is unmapped when the window goes.
    static bool gl_loaded = SDL_GL_LoadLibrary(nullptr) == 0;
    (void)gl_loaded;

    Uint32 flags = SDL_WINDOW_OPENGL | (exclusive ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_RESIZABLE);
    g_window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, PICTURE_WIDTH,
                                PICTURE_HEIGHT, flags);
    if (!g_window) return nullptr;
    x11_end_on_lost_display(g_window);
    SDL_SetWindowMinimumSize(g_window, PICTURE_WIDTH / 4, PICTURE_HEIGHT / 4);
    if (exclusive) cover_display(g_window);
    // A window that opens is the active one; the game waits for this.
    host_post_message(HostMessage{HOST_WM_ACTIVATE, 1, 0});
    return as_host(g_window);
}

HostWindow* host_window() { return as_host(g_window); }

void host_destroy_window()
{
    if (!g_window) return;
    SDL_DestroyWindow(g_window);
    g_window = nullptr;
    g_real.known = false;
}

bool host_window_minimised() { return g_window && (SDL_GetWindowFlags(g_window) & SDL_WINDOW_MINIMIZED) != 0; }

void host_window_drawable_size(HostWindow* window, int* width, int* height)
{
    *width = *height = 0;
    int ww = 0, wh = 0;
    if (window) window_sizes(as_sdl(window), width, height, &ww, &wh, true);
}

HostRect host_picture_rect_in(int w, int h)
{
    if (w <= 0 || h <= 0) return HostRect{0, 0, PICTURE_WIDTH, PICTURE_HEIGHT};
    // Largest 4:3 rectangle that fits, centred.
    int ph = w * 3 / 4 < h ? w * 3 / 4 : h;
    ph -= ph % 3;
    int pw = ph * 4 / 3;
    return HostRect{(w - pw) / 2, (h - ph) / 2, pw, ph};
}

HostRect host_picture_rect()
{
    int w = PICTURE_WIDTH, h = PICTURE_HEIGHT, ww = 0, wh = 0;
    if (g_window) window_sizes(g_window, &w, &h, &ww, &wh, false);
    return host_picture_rect_in(w, h);
}

namespace {
// Drawable pixels per window point (more than 1 on high-density screens).
void drawable_scale(double* sx, double* sy)
{
    *sx = *sy = 1.0;
    if (!g_window) return;
    int ww = 0, wh = 0, dw = 0, dh = 0;
    window_sizes(g_window, &dw, &dh, &ww, &wh, false);
    if (ww > 0 && wh > 0 && dw > 0 && dh > 0) *sx = double(dw) / ww, *sy = double(dh) / wh;
}
} // namespace

void host_window_to_picture(int* x, int* y)
{
    HostRect r = host_picture_rect();
    double sx, sy;
    drawable_scale(&sx, &sy);
    *x = int((*x * sx - r.x) * PICTURE_WIDTH / r.w);
    *y = int((*y * sy - r.y) * PICTURE_HEIGHT / r.h);
}

void host_picture_to_window(int* x, int* y)
{
    HostRect r = host_picture_rect();
    double sx, sy;
    drawable_scale(&sx, &sy);
    *x = int((r.x + double(*x) * r.w / PICTURE_WIDTH) / sx);
    *y = int((r.y + double(*y) * r.h / PICTURE_HEIGHT) / sy);
}

void host_present_blank()
{
    if (!g_window || !SDL_GL_GetCurrentContext()) return;
    // Through SDL, as the device's calls: the program does not link a GL library of its own.
    using Viewport = void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei);
    using ClearColour = void(APIENTRY*)(GLfloat, GLfloat, GLfloat, GLfloat);
    using Clear = void(APIENTRY*)(GLbitfield);
    const auto viewport = reinterpret_cast<Viewport>(SDL_GL_GetProcAddress("glViewport"));
    const auto clear_colour = reinterpret_cast<ClearColour>(SDL_GL_GetProcAddress("glClearColor"));
    const auto clear = reinterpret_cast<Clear>(SDL_GL_GetProcAddress("glClear"));
    if (!viewport || !clear_colour || !clear) return;
    int w = 0, h = 0;
    host_window_drawable_size(as_host(g_window), &w, &h);
    viewport(0, 0, w, h);
    clear_colour(0.0f, 0.0f, 0.0f, 1.0f);
    clear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(g_window);
    host_clock_frame_shown();
}

void host_note_frame_shown()
{
    static bool reported = false;
    if (reported) return;
    reported = true;
    if (!std::getenv("KOB99_DEBUG_OUTPUT")) return;
    using namespace std::chrono;
    const double now = duration<double>(steady_clock::now().time_since_epoch()).count();
    std::fprintf(stderr, "first picture shown at %.6f s on the monotonic clock\n", now);
}

void host_show_cursor(bool show)
{
    if (video_up()) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

namespace {
bool g_standby_on = true;
bool g_switch_off_on = true;

void keep_screen_on()
{
    if (!video_up()) return;
    if (g_screen_saver_on && g_standby_on && g_switch_off_on)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}
} // namespace

bool host_screen_saver_enabled() { return video_up() ? SDL_IsScreenSaverEnabled() == SDL_TRUE : g_screen_saver_on; }

void host_set_screen_saver(bool enabled)
{
    g_screen_saver_on = enabled;
    keep_screen_on();
}

bool host_monitor_standby_enabled() { return g_standby_on; }

void host_set_monitor_standby(bool enabled)
{
    g_standby_on = enabled;
    keep_screen_on();
}

bool host_monitor_switch_off_enabled() { return g_switch_off_on; }

void host_set_monitor_switch_off(bool enabled)
{
    g_switch_off_on = enabled;
    keep_screen_on();
}

void host_window_position(HostWindow* window, int* x, int* y)
{
    *x = *y = 0;
    if (!window) return;
    HostRect real{};
    if (real_geometry(as_sdl(window), &real, false))
        *x = real.x, *y = real.y;
    else
        SDL_GetWindowPosition(as_sdl(window), x, y);
}

bool host_window_has_focus(HostWindow* window)
{
    return window && (SDL_GetWindowFlags(as_sdl(window)) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void host_set_window_size(HostWindow* window, int width, int height)
{
    if (window) SDL_SetWindowSize(as_sdl(window), width, height);
}

void host_set_window_full_screen(HostWindow* window, bool full_screen)
{
    if (!window) return;
    SDL_SetWindowFullscreen(as_sdl(window), full_screen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (full_screen) cover_display(as_sdl(window));
}

void host_close_window(HostWindow* window)
{
    if (window) SDL_DestroyWindow(as_sdl(window));
}

void host_global_mouse(int* x, int* y) { SDL_GetGlobalMouseState(x, y); }

void host_capture_mouse(bool capture) { SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE); }

int host_key_modifiers()
{
    SDL_Keymod mod = SDL_GetModState();
    return ((mod & KMOD_CTRL) ? HOST_MOD_CTRL : 0) | ((mod & KMOD_SHIFT) ? HOST_MOD_SHIFT : 0);
}

bool host_display_visible()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && SDL_strcmp(driver, "offscreen") != 0 && SDL_strcmp(driver, "dummy") != 0;
}

int host_choice_box(const char* title, const char* text, const HostChoice* choices, int count)
{
    SDL_MessageBoxButtonData buttons[8];
    if (count > 8) count = 8;
    for (int i = 0; i < count; ++i) {
        Uint32 flags = i == 0 ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT
                     : i == 1 ? SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT : 0;
        buttons[i] = {flags, choices[i].id, choices[i].text};
    }
    // A box on X opens a connection of its own.
    x11_take_lost_display();
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_INFORMATION;
    data.window = SDL_GL_GetCurrentWindow();
    data.title = title;
    data.message = text;
    data.numbuttons = count;
    data.buttons = buttons;
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) return count > 1 ? choices[1].id : -1;
    return pressed;
}
