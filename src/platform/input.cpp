/*
 * Opens the joysticks, keyboard and mouse through the host layer and turns what they report into
 * tables and bit masks. init_direct_input clears the key tables and fills the device entries;
 * release_input_devices closes them and zeroes the counts. Keyboard events go through
 * poll_keyboard into key_state, with quick_taps noting short presses whose release is put off.
 * Joysticks and mouse are read from the host when their read function is called. The counts guard
 * the entries: a joystick slot is in use only while its index is below joystick_device_count.
 */
#include "platform/input.h"

#include "platform/mouse.h"

#include <cstring>

uint8_t key_state[256];
namespace {
// A key pressed and let go between two polls (a quick tap) reads down from
// the poll that finds it through the rest of that frame and the whole next
// one: every reader of a frame sees it then, wherever it stands in the frame
// and however many polls the frame makes. Frames are the frames shown.
struct QuickTap {
    uint32_t frame;  // when the poll found it
    bool waiting;    // its release still to come
};
QuickTap quick_taps[256];
// A tap found at frame 10 reads down in frames 10 and 11; the first successful poll at frame 12 or
// later lets it go, since 12 - 10 is no longer below 2.
constexpr uint32_t TAP_FRAMES = 2;
}
uint32_t key_down_time[256];
uint8_t mouse_buttons;

InputDeviceEntry joystick_devices[MAX_JOYSTICK_DEVICES];
InputDeviceEntry keyboard_device, mouse_device;
int32_t joystick_device_count, keyboard_device_count, mouse_device_count;

namespace {

void* g_instance;
HostWindow* g_window;
int32_t g_start_cursor_x, g_start_cursor_y;

// Clearing the entry leaves its device null, which acquire_device and
// di_set_joystick_range_and_deadzone test for.
void release_entry(InputDeviceEntry* entry)
{
    host_release_device(entry->device);
    *entry = {};
}

// One joystick found: true to go on looking.
bool create_joystick(int index)
{
    if (joystick_device_count >= MAX_JOYSTICK_DEVICES) {
        host_debug_output("Too many joystick devices.\n");
        return false;
    }
    // The slot just past the last working joystick is filled in place and counts only once the
    // count goes up at the end. A device that fails on the way is released and the next index
    // reuses the slot, so the array has no gaps.
    InputDeviceEntry* entry = &joystick_devices[joystick_device_count];
    entry->device = host_create_device(HOST_DEVICE_JOYSTICK, index);
    if (!entry->device) {
        host_debug_output("Failed to create device.\n");
        return false;
    }
    if (!di_set_joystick_range_and_deadzone(entry, 0, JOYSTICK_RANGE_MAX, JOYSTICK_DEAD_ZONE)) {
        host_debug_output("di_set_joystick_range_and_deadzone FAILED\n");
        release_entry(entry);
        return true;
    }
    if (!host_acquire_device(entry->device)) {
        host_debug_output("IDirectInputDevice::Acquire FAILED\n");
        release_entry(entry);
        return true;
    }
    ++joystick_device_count;
    return true;
}

// The keyboard or the mouse: one device of each at most; true to go on looking.
bool create_single(HostDeviceKind kind, int index, InputDeviceEntry* entry, int32_t* count, const char* too_many)
{
    if (*count > 0) {
        host_debug_output(too_many);
        return false;
    }
    entry->device = host_create_device(kind, index);
    // A device that cannot be created or acquired is passed over and the next index gets its
    // chance; the search stops once one works.
    if (!entry->device) return true;
    if (!host_acquire_device(entry->device)) {
        release_entry(entry);
        return true;
    }
    ++*count;
    return false;
}

void enumerate_single(HostDeviceKind kind, InputDeviceEntry* entry, int32_t* count, const char* too_many)
{
    int found = host_count_devices(kind);
    for (int i = 0; i < found; ++i)
        if (!create_single(kind, i, entry, count, too_many)) break;
    // A device whose capabilities cannot be read stays counted and in use; only its type is not
    // set.
    if (*count > 0 && get_device_caps(entry)) entry->type = kind;
}

} // namespace

int create_direct_input(void* instance)
{
    g_instance = instance;
    return 1;
}

int init_direct_input(void* instance, HostWindow* window)
{
    std::memset(key_down_time, 0, sizeof key_down_time);
    std::memset(key_state, 0, sizeof key_state);
    g_window = window;
    create_direct_input(instance);

    // Entries already counted are kept and new ones go after them, so only those added by this
    // call have their capabilities read below.
    int first = joystick_device_count;
    int found = host_count_devices(HOST_DEVICE_JOYSTICK);
    for (int i = 0; i < found; ++i)
        if (!create_joystick(i)) break;
    for (int n = first; n < joystick_device_count; ++n)
        if (get_device_caps(&joystick_devices[n])) joystick_devices[n].type = HOST_DEVICE_JOYSTICK;

    enumerate_single(HOST_DEVICE_KEYBOARD, &keyboard_device, &keyboard_device_count, "Too many keyboard devices.\n");
    enumerate_single(HOST_DEVICE_MOUSE, &mouse_device, &mouse_device_count, "Too many mouse devices.\n");
    host_get_cursor_pos(&g_start_cursor_x, &g_start_cursor_y);
    return 1;
}

void release_input_devices()
{
    for (int n = 0; n < joystick_device_count; ++n) release_entry(&joystick_devices[n]);
    if (keyboard_device_count) release_entry(&keyboard_device);
    if (mouse_device_count) release_entry(&mouse_device);
    // The counts drop to zero before forget_quick_taps, whose joystick loop would otherwise hand
    // the host the null devices of released entries.
    joystick_device_count = keyboard_device_count = mouse_device_count = 0;
    forget_quick_taps();
    host_input_shutdown();
}

int di_set_joystick_range_and_deadzone(InputDeviceEntry* entry, int32_t min, int32_t max, int32_t dead_zone)
{
    if (!entry->device) return 0;
    // The device is let go before its properties change, as DirectInput asks, and stays so on
    // return: the caller must acquire it again, as create_joystick does.
    host_unacquire_device(entry->device);
    if (!host_set_axis_range(entry->device, HOST_AXIS_X, min, max)) {
        host_debug_output("SetProperty(RANGE, X-Axis) failed.\n");
        return 0;
    }
    if (!host_set_axis_range(entry->device, HOST_AXIS_Y, min, max)) {
        host_debug_output("SetProperty(RANGE, Y-Axis) failed.\n");
        return 0;
    }
    if (!host_set_axis_dead_zone(entry->device, HOST_AXIS_X, dead_zone)) {
        host_debug_output("SetProperty(DEADZONE, X-Axis) failed.\n");
        return 0;
    }
    if (!host_set_axis_dead_zone(entry->device, HOST_AXIS_Y, dead_zone)) {
        host_debug_output("SetProperty(DEADZONE, Y-Axis) failed.\n");
        return 0;
    }
    return 1;
}

int get_device_caps(InputDeviceEntry* entry) { return host_get_device_caps(entry->device, &entry->caps) ? 1 : 0; }

int acquire_device(HostInputDevice* device) { return device && host_acquire_device(device) ? 1 : 0; }

void poll_keyboard()
{
    if (!keyboard_device_count) return;
    HostKeyEvent events[HOST_EVENT_BUFFER];
    int count = 0;
    // A lost or overflowed buffer tells nothing reliable: keep the table as it is.
    if (host_get_keyboard_data(keyboard_device.device, events, HOST_EVENT_BUFFER, &count) != HOST_INPUT_OK) return;
    const uint32_t frame = host_frames_shown();
    for (int code = 0; code < 256; ++code) {
        QuickTap& tap = quick_taps[code];
        // Unsigned subtraction keeps the age right when the frame counter wraps. This loop runs
        // even when no event came in, but not after a failed read, which puts the release off to
        // the next good poll.
        if (!tap.waiting || frame - tap.frame < TAP_FRAMES) continue;
        key_state[code] = 0;
        tap.waiting = false;
    }
    // Marks keys pressed in this poll only. A release counts as a quick tap when its press is in
    // the same batch; if the press came in an earlier poll, readers have had their chance and the
    // key goes up at once.
    uint8_t pressed_now[256] = {};
    for (int i = 0; i < count; ++i) {
        uint8_t code = events[i].code;
        QuickTap& tap = quick_taps[code];
        if (events[i].data & 0x80) {
            key_state[code] = 128;
            key_down_time[code] = events[i].time;
            pressed_now[code] = 1;
            // A new press cancels a release still waiting from an earlier tap; otherwise the key
            // would go up while it is being held.
            tap.waiting = false;
        } else if (pressed_now[code]) {
            // key_state stays at 128 here on purpose: the zero is written later, by the expiry
            // loop above or by forget_quick_taps.
            tap = {frame, true};
        } else {
            key_state[code] = 0;
            tap.waiting = false;
        }
    }
}

void forget_quick_taps()
{
    // Only keys with a release waiting go up. A key still held has none, so it keeps its 128.
    for (int code = 0; code < 256; ++code)
        if (quick_taps[code].waiting) key_state[code] = 0;
    std::memset(quick_taps, 0, sizeof quick_taps);
    for (int n = 0; n < joystick_device_count; ++n) host_forget_pad_presses(joystick_devices[n].device);
}

void forget_taps_made_so_far()
{
    // The poll must come first: it turns a press and release still in the buffer into a waiting
    // tap, which the next call then lets go.
    poll_keyboard();
    forget_quick_taps();
}

void read_joystick_state(int32_t n, uint8_t* directions, uint32_t* buttons)
{
    *directions = 0;
    *buttons = 0;
    // The outputs are zeroed before this, so a missing or unreadable joystick looks like a centred
    // one with no buttons down.
    if (n < 0 || n >= joystick_device_count) return;
    HostJoystickState state;
    if (!host_get_joystick_state(joystick_devices[n].device, &state)) return;
    // Only the exact centre gives no direction, so the dead zone set at start-up is what keeps a
    // resting stick quiet. For example, x 20000 with y 0 gives DIR_RIGHT and DIR_UP, 8 + 1 = 9.
    if (state.x < JOYSTICK_CENTRE) *directions |= DIR_LEFT;
    if (state.x > JOYSTICK_CENTRE) *directions |= DIR_RIGHT;
    if (state.y < JOYSTICK_CENTRE) *directions |= DIR_UP;
    if (state.y > JOYSTICK_CENTRE) *directions |= DIR_DOWN;
    for (int i = 0; i < HOST_JOYSTICK_BUTTONS; ++i)
        if (state.buttons[i] & 0x80) *buttons |= 1u << i;
}

void read_key_state(int32_t n, uint8_t* directions, uint32_t* buttons) { read_joystick_state(n, directions, buttons); }

void read_mouse(int32_t* x, int32_t* y, uint8_t* buttons, int32_t* dx, int32_t* dy)
{
    *dx = *dy = 0;
    // A button pressed and let go within this one read (a quick click on a
    // slow frame) reads as down this time, so that its reader sees the click.
    uint8_t pressed_now = 0, clicked = 0;
    HostMouseEvent event;
    for (;;) {
        int result = host_get_mouse_event(mouse_device.device, &event);
        if (result == HOST_INPUT_NOT_ACQUIRED) {
            // A mouse that was lost is acquired again and reading goes on. If that fails the loop
            // ends, and movement gathered so far is still returned.
            if (!acquire_device(mouse_device.device)) break;
            continue;
        }
        if (result != HOST_INPUT_OK) break;
        switch (event.what) {
        case HOST_MOUSE_X: *dx += event.data; break;
        case HOST_MOUSE_Y: *dy += event.data; break;
        default: {
            // Whatever is not an axis is taken as a button: HOST_MOUSE_BUTTON_0 + 2 gives bit 4.
            uint8_t bit = static_cast<uint8_t>(1u << (event.what - HOST_MOUSE_BUTTON_0));
            if (event.data & 0x80) {
                mouse_buttons |= bit;
                pressed_now |= bit;
            } else {
                // Only a press from this same read makes a click. mouse_buttons already has the
                // bit cleared, so the next read shows the button up.
                clicked |= pressed_now & bit;
                mouse_buttons &= static_cast<uint8_t>(~bit);
            }
        }
        }
    }
    // The position comes from the host's cursor, not from the summed movement, and is then
    // converted in place to game coordinates.
    host_get_cursor_pos(x, y);
    desktop_to_game_point(x, y);
    *buttons = mouse_buttons | clicked;
}

int32_t input_device_present(int32_t n)
{
    if (n < 0 || n >= joystick_device_count) return 0;
    // A joystick whose capabilities list no buttons gives 0, the same answer as an absent one.
    return static_cast<int32_t>(joystick_devices[n].caps.buttons);
}

int joystick_device_info(int32_t n, HostDeviceInfo* info)
{
    info->size = sizeof *info;
    if (n < 0 || n >= joystick_device_count) return HOST_INPUT_FAILED;
    return host_get_device_info(joystick_devices[n].device, info);
}

void set_cursor_pos(int32_t x, int32_t y)
{
    // x and y are this function's own copies, so the conversion does not reach the caller.
    game_to_desktop_point(&x, &y);
    host_set_cursor_pos(x, y);
}

void run_input_control_panel() {}
