// The host's seams for tests that live outside the host: input, pads and
// windows made as the machine would make them, without SDL in the tests.
#include "host/host_test_hooks.h"

#include "host/host_sdl.h"
#include "host/keymap.h"

#include <cstring>
#include <vector>

namespace {

// Hands a made event straight to the host's handlers, not through SDL's queue, so its effects are
// in place when the hook returns. The two bits are tested separately: with both set the device
// side sees the event first, with neither nothing happens.
void route(HostTestRoute to, const SDL_Event& e)
{
    if (to & HOST_TO_DEVICES) host_input_event(e);
    if (to & HOST_TO_MESSAGES) host_translate_event(e);
}

// Translates held-button flags bit by bit and drops any other flag: left and right held give 1 | 4
// = 5, SDL's motion state.
uint32_t sdl_button_mask(uint32_t held)
{
    return ((held & HOST_MK_LBUTTON) ? SDL_BUTTON_LMASK : 0) | ((held & HOST_MK_RBUTTON) ? SDL_BUTTON_RMASK : 0) |
           ((held & HOST_MK_MBUTTON) ? SDL_BUTTON_MMASK : 0);
}

struct Pads {
    // The joystick count before any test pad is attached, so open[i] is taken to have device index
    // base + i; -1 while no pad session is running.
    int base = -1;
    std::vector<SDL_Joystick*> open;
};
Pads g_pads;

} // namespace

void host_test_key(HostTestRoute to, uint8_t key_code, bool down, bool repeat)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    // Only the scancode is filled in; the keysym's sym and mod stay zero.
    e.key.keysym.scancode = host_sdl_scancode(key_code);
    e.key.repeat = repeat ? 1 : 0;
    route(to, e);
}

void host_test_mouse_move(HostTestRoute to, int32_t x, int32_t y, int32_t dx, int32_t dy, uint32_t held)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x, e.motion.y = y, e.motion.xrel = dx, e.motion.yrel = dy;
    e.motion.state = sdl_button_mask(held);
    route(to, e);
}

void host_test_mouse_button(HostTestRoute to, HostTestButton button, bool down, int32_t x, int32_t y)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.button = static_cast<uint8_t>(button);
    e.button.x = x, e.button.y = y;
    route(to, e);
}

void host_test_text(const char* text)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The event starts zeroed and the last byte is never written, so the text stays terminated;
    // longer text is cut.
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    host_translate_event(e);
}

void host_test_window_exposed()
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    host_translate_event(e);
}

void host_test_window_moved(int32_t x, int32_t y)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_MOVED;
    e.window.data1 = x, e.window.data2 = y;
    host_translate_event(e);
}

void host_test_set_key_modifiers(int modifiers)
{
    // Replaces SDL's whole modifier state, so 0 releases everything, lock keys included.
    SDL_SetModState(static_cast<SDL_Keymod>(((modifiers & HOST_MOD_SHIFT) ? KMOD_LSHIFT : 0) |
                                            ((modifiers & HOST_MOD_CTRL) ? KMOD_LCTRL : 0)));
}

int host_test_pads_begin()
{
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return -1;
    g_pads.base = SDL_NumJoysticks();
    return g_pads.base;
}

HostTestPad* host_test_attach_pad(const char* name, int buttons, int hats)
{
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = 2;
    desc.nbuttons = static_cast<uint16_t>(buttons);
    desc.nhats = static_cast<uint16_t>(hats);
    desc.name = name;
    int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) return nullptr;
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    if (!pad) return nullptr;
    g_pads.open.push_back(pad);
    // The handle is the SDL joystick itself, still owned by g_pads: it is dead once its pad is
    // unplugged.
    return reinterpret_cast<HostTestPad*>(pad);
}

// Sets the virtual pad's own state, which SDL turns into events at its next joystick update.
void host_test_pad_axes(HostTestPad* pad, int16_t x, int16_t y)
{
    SDL_Joystick* j = reinterpret_cast<SDL_Joystick*>(pad);
    SDL_JoystickSetVirtualAxis(j, 0, x);
    SDL_JoystickSetVirtualAxis(j, 1, y);
}

void host_test_pad_hat(HostTestPad* pad, uint8_t hat)
{
    SDL_JoystickSetVirtualHat(reinterpret_cast<SDL_Joystick*>(pad), 0, hat);
}

void host_test_pad_button(HostTestPad* pad, int button, bool down)
{
    SDL_JoystickSetVirtualButton(reinterpret_cast<SDL_Joystick*>(pad), button, down ? 1 : 0);
}

// Press and release both reach the device side before this returns. The pad's virtual state is
// untouched, so polling SDL would not show the button down.
void host_test_pad_tap(HostTestPad* pad, int button)
{
    SDL_Event e{};
    e.type = SDL_JOYBUTTONDOWN;
    e.jbutton.which = SDL_JoystickInstanceID(reinterpret_cast<SDL_Joystick*>(pad));
    e.jbutton.button = static_cast<uint8_t>(button);
    e.jbutton.state = SDL_PRESSED;
    host_input_event(e);
    e.type = SDL_JOYBUTTONUP;
    e.jbutton.state = SDL_RELEASED;
    host_input_event(e);
}

void host_test_frame_shown() { host_script_frame_shown(); }

void host_test_unplug_last_pad()
{
    if (g_pads.open.empty()) return;
    SDL_JoystickClose(g_pads.open.back());
    g_pads.open.pop_back();
    // After the pop the size is the removed pad's position: with base 1 and two pads open, it is
    // 1, so device 2 is detached.
    SDL_JoystickDetachVirtual(g_pads.base + static_cast<int>(g_pads.open.size()));
}

void host_test_pads_end()
{
    while (!g_pads.open.empty()) host_test_unplug_last_pad();
    // Runs after every pad is closed, and only to match a begin that succeeded; a second call does
    // nothing.
    if (g_pads.base >= 0) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    g_pads.base = -1;
}

HostWindow* host_test_hidden_window()
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    return as_host(SDL_CreateWindow("test", 0, 0, PICTURE_WIDTH, PICTURE_HEIGHT, SDL_WINDOW_HIDDEN));
}

void host_test_destroy_hidden_window(HostWindow* window)
{
    if (window) SDL_DestroyWindow(as_sdl(window));
    // Empties the whole queue, not just this window's events, so nothing left over reaches the
    // next test.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

bool host_test_window_full_screen(HostWindow* window)
{
    // The desktop flag contains the plain full-screen bit, so either kind of full screen counts.
    return window && (SDL_GetWindowFlags(as_sdl(window)) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

const char* host_test_last_error() { return SDL_GetError(); }
