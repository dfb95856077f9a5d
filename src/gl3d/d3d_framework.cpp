// The device framework: builds the host's 3D device for the chosen driver,
// device and mode, rebuilds it after a resize or a new choice, and keeps the
// choice in "devconfig.dat" in the user directory.
#include "gl3d/d3d.h"

#include "gl3d/gl.h"
#include "gl3d/texture_manager.h"
#include "gl3d/window_shell.h"
#include "host/file_util.h"
#include "host/paths.h"
#include "host/process.h"
#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

// Owns the single framework record and the host render device in it, and carries the current
// selection from the enumeration through to the drawing context. At startup the saved choice is
// read, a device is built, and d3d_copy_to_device hands its pointer and size to the gl_device.
// That pointer is a plain copy, so every rebuild clears it before the release and copies it again
// afterwards. Textures are invalidated before a device goes and restored once a new one exists.
// The choice is written to disk only for full-screen running.
uint32_t display_ready = 0;
uint32_t display_active = 0;
uint32_t d3d_windowed = 1;

namespace {

d3d_framework* g_framework = nullptr;
// Depth of nested pauses; d3d_pause reports the display active only at exactly 0.
int32_t g_pause_count = 0;
uint32_t g_last_box_code = 0;
std::string g_last_box_text;

constexpr uint32_t k_video_memory = 0x4000, k_system_memory = 0x800;

struct ErrorText {
    uint32_t code;
    const char* text;
};
// Codes without an entry, such as D3DERR_NO_MATCH or D3DERR_NO_DRIVER_LIBRARY, get the generic
// text of d3d_error_text. The numbers repeat the constants in d3d.h and must be changed together
// with them.
const ErrorText k_error_texts[] = {
    {0x81000001, "Enumeration failed. Your system may be not\nsupport hardware rendering"},
    {0x81000002, "Could not find any compatible devices.\n\nTry enabling the reference rasterizer using\nEnableRefRast.reg."},
    {0x81000003, "Could not find any compatible Direct3D\ndevices."},
    {0x81000006, "Your system can't support\n hardware rendering"},
    {0x82000000, "Generic initialization error.\n\nEnable debug output for detailed information."},
    {0x82000001, "No DirectDraw"},
    {0x82000002, "Could not set Cooperative Level"},
    {0x82000003, "No Direct3D"},
    {0x82000004, "No 3D Device"},
    {0x82000005, "No ZBuffer"},
    {0x82000006, "No Viewport"},
    {0x82000007, "No primary"},
    {0x82000008, "No Clipper"},
    {0x82000009, "Bad display mode"},
    {0x8200000A, "No backbuffer"},
    {0x8200000B, "Nonzerorefcount"},
    {0x8200000C, "No render target"},
    {0x8200000D, "This sample requires a 16-bit (or higher) display mode\nto run in a window.\n\nPlease switch your desktop settings accordingly."},
    {0x8200000F, "Could not create a config file.\n\nyour setings will not be save\n"},
    {0x8007000E, "Not enough memory!"},
    {0x8876017C, "There was insufficient video memory to use the\nhardware device."},
};

std::string config_path() { return host_user_file(DEVCONFIG_FILE); }

// The file opens for reading and closes without error. One that is there
// but cannot be read (a FIFO in its place, say, which is never waited on)
// is named; the caller makes a new one.
bool config_readable()
{
    std::string why;
    std::FILE* f = host_open_for_reading(config_path(), &why);
    if (!f) {
        // errno still belongs to the failed open here, so no other call may come between the two.
        // A file that simply is not there is passed over in silence.
        if (!host_not_there(errno))
            report_refused_file("devconfig_read", config_path(), why + "; the device is chosen afresh");
        return false;
    }
    return std::fclose(f) == 0;
}

// Lowest byte first whatever the machine's own order: 1 is stored as 01 00 00 00.
void put_u32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The top byte is widened to unsigned before the shift, because a value of 0x80 or more moved up
// 24 bits would not fit a signed int.
uint32_t get_u32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// A device choice that cannot be written is said with the file and the
// system's reason, as the game's other saves are. The other settings are
// saved in their own file at the end of the run, which says so if they
// cannot be (a full disk would stop them too), so nothing is promised here.
void report_unsaved_choice(const char* caller, const char* done, int error)
{
    report_refused_file(caller, config_path(),
                        std::string("it cannot be ") + done + ": " + host_save_error_text(error, config_path()) +
                            "; the device choice is not kept");
}

// The record of the current choice, full screen.
void save_choice(const char* caller)
{
    d3d_driver* driver = nullptr;
    d3d_device* device = nullptr;
    // With no device selected there is nothing to record, and the file stays as it is.
    if (get_selected(&driver, &device) != D3D_OK || !device) return;
    // Zeroed first, so the bytes after each string reach the disk as zeros, and the mode stays
    // empty if the device has no current one.
    devconfig_record record{};
    d3d_copy_text(record.driver, driver->description, sizeof record.driver);
    if (device->current_mode) d3d_copy_text(record.mode, device->current_mode->text, sizeof record.mode);
    record.windowed = 0;
    record.valid = 1;
    if (!devconfig_write(config_path().c_str(), &record)) report_unsaved_choice(caller, "written", errno);
}

HostDisplayProvider* provider() { return host_display_provider(); }

} // namespace

// On every false return the record is all zero, so its valid field reads 0 and the caller sees no
// saved choice.
bool devconfig_read(const char* path, devconfig_record* record)
{
    std::memset(record, 0, sizeof *record);
    std::FILE* f = host_open_for_reading(path);
    if (!f) return false;
    // One byte more than a record, so that a longer file shows itself: 97 bytes read means too
    // long, 96 is right, anything less is short.
    uint8_t bytes[DEVCONFIG_SIZE + 1] = {};
    size_t got = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    if (got == 0) return false; // a windowed start leaves the file empty: no choice
    if (got != DEVCONFIG_SIZE) {
        report_refused_file("devconfig_read", path,
                            (got > DEVCONFIG_SIZE ? std::string("the file is longer than")
                                                  : "the file holds " + std::to_string(got) + " bytes, not") +
                                " the " + std::to_string(DEVCONFIG_SIZE) +
                                " bytes of a device choice; the device is chosen afresh");
        return false;
    }
    // The layout on disk is driver at 0, mode at 40, windowed at 88 and valid at 92, which makes
    // 96 bytes. devconfig_write uses the same offsets.
    std::memcpy(record->driver, bytes, 40);
    std::memcpy(record->mode, bytes + 40, 48);
    // Strings end inside their fields, whatever the file held.
    record->driver[39] = '\0';
    record->mode[47] = '\0';
    record->windowed = get_u32(bytes + 88);
    record->valid = get_u32(bytes + 92);
    return true;
}

bool devconfig_write(const char* path, const devconfig_record* record)
{
    // The bytes are laid out by hand, so the file does not depend on the struct's padding or the
    // machine's byte order.
    uint8_t bytes[DEVCONFIG_SIZE] = {};
    std::memcpy(bytes, record->driver, 40);
    std::memcpy(bytes + 40, record->mode, 48);
    put_u32(bytes + 88, record->windowed);
    put_u32(bytes + 92, record->valid);
    // Beside the old file, then renamed over it: a failed write never leaves
    // a part of a record.
    return host_replace_file(path, bytes, sizeof bytes);
}

const char* d3d_error_text(uint32_t code)
{
    for (const ErrorText& e : k_error_texts)
        if (e.code == code) return e.text;
    return "Generic application error.\n\nEnable debug output for detailed information.";
}

// The code and full text are remembered before the box is shown, so they can be read back
// afterwards. Kind 1 also selects the error icon.
void d3d_error_box(uint32_t code, int kind)
{
    char text[512];
    std::snprintf(text, sizeof text, "%s", d3d_error_text(code));
    const char* suffix = kind == 1 ? "\n\nThis sample will now exit." : kind == 2 ? "\n\nSwitching to software rasterizer." : "";
    // The limit leaves out the text already there and the terminator, so a long message cuts the
    // suffix short and does not overrun the buffer.
    std::strncat(text, suffix, sizeof text - std::strlen(text) - 1);
    g_last_box_code = code;
    g_last_box_text = text;
    host_message_box("KOB 99", text, HOST_MB_OK, kind == 1);
}

uint32_t d3d_last_error_code() { return g_last_box_code; }
const char* d3d_last_error_message() { return g_last_box_text.c_str(); }
void d3d_forget_error_box()
{
    g_last_box_code = 0;
    g_last_box_text.clear();
}

bool d3d_framework_exists() { return g_framework != nullptr; }
d3d_framework* d3d_current_framework() { return g_framework; }

// Fills the framework record and creates the device last, after every check has passed. The window
// and full_screen fields must already be set, which d3d_framework_init does. An early return
// leaves some fields filled but no new device.
uint32_t d3d_create_objects(const d3d_driver* driver, const d3d_device* device, const d3d_mode* mode, uint32_t flags)
{
    d3d_framework* fw = g_framework;
    HostDisplayProvider* p = provider();
    if (!fw || !p || !driver) return D3DERR_NO_DIRECTDRAW;
    fw->driver_index = driver->provider_index;
    fw->back_buffer = (flags & BUILD_BACK_BUFFER) ? 1 : 0;
    if (device) {
        // The stored index is only a position in the provider's list. The range and the GUID are
        // checked again, in case that position now holds a different device.
        if (device->provider_index >= p->device_count(driver->provider_index)) return D3DERR_NO_DIRECT3D;
        HostDeviceDesc desc = p->device(driver->provider_index, device->provider_index);
        if (std::memcmp(desc.guid, device->guid, 16) != 0) return D3DERR_NO_DIRECT3D;
        fw->device_index = device->provider_index;
        bool hardware = desc.hardware.flags != 0;
        fw->description = hardware ? desc.hardware : desc.software;
        fw->surface_memory = hardware ? k_video_memory : k_system_memory;
        uint32_t wanted = (flags & BUILD_STENCIL) ? 0x4400 : HOST_PF_ZBUFFER;
        bool found = false;
        int count = p->zbuffer_format_count(fw->driver_index, fw->device_index);
        for (int i = 0; i < count; ++i) {
            HostPixelFormat f = p->zbuffer_format(fw->driver_index, fw->device_index, i);
            // The flags must be equal, not merely include the wanted ones. A 16-bit format ends
            // the search; without one the last match stays. Matching depths of 32, 16, 24 give 16,
            // and 32, 24 give 24.
            if (f.flags != wanted) continue;
            fw->zbuffer_format = f;
            found = true;
            if (f.bits == 16) break;
        }
        if (!found) return D3DERR_NO_ZBUFFER;
    }
    // The picture is always 640 x 480; the window shows it scaled.
    fw->width = uint32_t(PICTURE_WIDTH);
    fw->height = uint32_t(PICTURE_HEIGHT);
    uint32_t display_bits = p->desktop_mode().bits;
    // The mode is compared with what the provider offers now, since the list was made at
    // enumeration. It is not null here because d3d_framework_init refuses full screen without one.
    if (fw->full_screen) {
        bool offered = false;
        for (int i = 0; i < p->mode_count(driver->provider_index); ++i) {
            HostDisplayMode m = p->mode(driver->provider_index, i);
            offered = offered || (m.width == mode->desc.width && m.height == mode->desc.height && m.bits == mode->desc.bits);
        }
        if (!offered) return D3DERR_BAD_DISPLAY_MODE;
        // Full screen is judged by the depth of its own mode, a window by the desktop's.
        display_bits = mode->desc.bits;
    }
    // Without a device the call only settles the driver, size and mode, and still succeeds.
    // d3d_build_for_selection therefore tests the device pointer even after D3D_OK.
    if (!device) return D3D_OK;
    // An 8-bit display is refused, whether it is the desktop or the chosen mode.
    if (display_bits < 9) return D3DERR_NEED_16BIT_DESKTOP;
    fw->device = p->create_device(fw->driver_index, fw->device_index, fw->window, fw->full_screen != 0);
    // A picture the driver had no memory for is the device's memory run
    // out, said as such, as a surface refused its memory is.
    if (!fw->device) return p->memory_refused() ? D3DERR_OUT_OF_VIDEO_MEMORY : D3DERR_NO_3D_DEVICE;
    return D3D_OK;
}

// Releases the device but keeps the framework record, so a rebuild can reuse it. Clearing the
// pointer makes a second call do nothing.
uint32_t d3d_release_objects()
{
    if (!g_framework) return D3D_OK;
    if (g_framework->device) provider()->release_device(g_framework->device);
    g_framework->device = nullptr;
    return D3D_OK;
}

// The framework record must already exist, as it is written to without a test. On failure whatever
// was created is released again, so the caller can try another device on the same record.
uint32_t d3d_framework_init(HostWindow* window, const d3d_driver* driver, const d3d_device* device,
                            const d3d_mode* mode, uint32_t flags)
{
    if (!window || ((flags & BUILD_FULL_SCREEN) && !mode)) return D3DERR_INVALID_ARGUMENT;
    g_framework->window = window;
    g_framework->full_screen = flags & BUILD_FULL_SCREEN;
    uint32_t code = d3d_create_objects(driver, device, mode, flags);
    if (code != D3D_OK) {
        d3d_release_objects();
        if (code == D3DERR_FAIL) code = D3DERR_GENERIC_INIT;
    }
    return code;
}

// States belong to one device, so they have to be set again on each newly built one.
uint32_t d3d_set_default_states(HostRenderDevice* device)
{
    if (!device) return D3DERR_INVALID_ARGUMENT;
    device->set_texture_stage_state(0, HOST_TSS_MINFILTER, HOST_FILTER_LINEAR);
    device->set_texture_stage_state(0, HOST_TSS_MAGFILTER, HOST_FILTER_LINEAR);
    device->set_render_state(HOST_RS_DITHERENABLE, 1);
    device->set_render_state(HOST_RS_TEXTUREPERSPECTIVE, 1);
    device->set_render_state(HOST_RS_SPECULARENABLE, 0);
    return D3D_OK;
}

uint32_t d3d_restore_device(HostRenderDevice* device, HostWindow* target)
{
    if (!device || !target) return D3DERR_INVALID_ARGUMENT;
    tex_restore_all(device);
    return d3d_set_default_states(device);
}

uint32_t d3d_invalidate()
{
    tex_invalidate_all();
    return D3D_OK;
}

// Tries the selected device and, if a hardware one fails, announces the switch and tries a
// software one. It runs at most twice, because the second selection excludes hardware and a
// failing software device returns at once.
uint32_t d3d_build_for_selection(HostWindow* window)
{
    for (;;) {
        d3d_driver* driver = nullptr;
        d3d_device* device = nullptr;
        uint32_t code = get_selected(&driver, &device);
        if (code != D3D_OK || !device) return code != D3D_OK ? code : D3DERR_NO_MATCH;
        uint32_t flags = BUILD_BACK_BUFFER | BUILD_ZBUFFER | (d3d_windowed ? 0 : BUILD_FULL_SCREEN);
        code = d3d_framework_init(window, driver, device, device->current_mode, flags);
        if (code == D3D_OK) {
            // Textures come back first and the default states last, so the defaults hold when
            // drawing starts.
            if (g_framework->device) {
                tex_restore_all(g_framework->device);
                d3d_set_default_states(g_framework->device);
                return D3D_OK;
            }
            d3d_release_objects();
            code = D3DERR_INVALID_ARGUMENT;
        }
        if (!device->hardware) return code;
        d3d_error_box(code, 2);
        // With no software device to fall back on, the code of the hardware failure is returned,
        // not that of the search.
        if (select_d3d_device(SELECT_NO_HARDWARE, nullptr) != D3D_OK) return code;
    }
}

// Overwrites the framework pointer, so an earlier record must have been destroyed first. If the
// build fails the new record stays, and the caller destroys it.
uint32_t d3d_create_framework(HostWindow* window)
{
    g_framework = new (std::nothrow) d3d_framework{};
    if (!g_framework) return D3DERR_OUT_OF_MEMORY;
    return d3d_build_for_selection(window);
}

void d3d_destroy_framework()
{
    if (g_framework) {
        // Done while the device still exists, ahead of its release. The display flags below are
        // cleared even when there was no framework.
        tex_invalidate_all();
        d3d_release_objects();
        delete g_framework;
        g_framework = nullptr;
    }
    display_ready = 0;
    display_active = 0;
}

// Calls nest and must be paired. After two pauses one resume leaves the count at 1 and the display
// inactive; the second brings it to 0 and active. A resume too many gives -1, which also counts as
// inactive.
uint32_t d3d_pause(uint32_t pausing)
{
    if (pausing) {
        if (++g_pause_count == 1 && g_framework) d3d_flip_to_gdi();
    } else {
        --g_pause_count;
    }
    display_active = g_pause_count == 0 ? 1 : 0;
    return display_active;
}

// Needed after every build, since the context keeps its own copy of the device pointer. Without a
// framework it changes nothing, so an old pointer would stay. It marks the display active whatever
// the pause count is.
void d3d_copy_to_device(gl_device* context)
{
    if (!context || !g_framework) return;
    context->device = g_framework->device;
    context->width = g_framework->width;
    context->height = g_framework->height;
    context->full_screen = d3d_windowed ? 0 : 1;
    display_active = 1;
}

// The context lets go of its pointer before the framework behind it is destroyed. Without a
// context nothing is released, even with all set.
void d3d_release_device_objects(gl_device* context, uint32_t all)
{
    if (!context) return;
    context->device = nullptr;
    if (all) d3d_destroy_framework();
}

// Returns 1 when a device is ready and 0 after a box has told the player why not. The order is
// enumerate, read the saved choice, select, build, copy to the context, and only then save.
uint32_t d3d_init_from_config(gl_device* context)
{
    d3d_windowed = context->full_screen ? 0 : 1;
    // The callback accepts every device, as only a negative answer refuses one.
    uint32_t code = enum_ddraw_drivers([](const HostDriverDesc*, const HostRenderCaps*) { return 0; });
    if (code != D3D_OK) {
        d3d_error_box(code, 1);
        return 0;
    }

    devconfig_record record{};
    if (!config_readable()) {
        // An empty file is made at once, which shows early whether the choice can be kept. Later
        // saves go ahead only if config_readable finds the file.
        if (!host_replace_file(config_path(), nullptr, 0)) {
            report_unsaved_choice("d3d_init_from_config", "made", errno);
            d3d_error_box(D3DERR_NO_CONFIG_FILE, 0);
        }
    } else {
        devconfig_read(config_path().c_str(), &record);
    }
    // A valid record overrides the window setting the context asked for. If no device matches it,
    // the selection made by the enumeration stays.
    if (record.valid) {
        d3d_windowed = record.windowed;
        context->full_screen = d3d_windowed ? 0 : 1;
        select_d3d_device(SELECT_SAVED, &record);
    }

    d3d_driver* driver = nullptr;
    d3d_device* device = nullptr;
    if (d3d_windowed) {
        get_selected(&driver, &device);
        // A windowed start needs a device that was marked windowed, which depends on the desktop's
        // depth matching one of its modes.
        if (!device || !device->windowed) {
            d3d_destroy_framework();
            d3d_error_box(D3DERR_NEED_16BIT_DESKTOP, 1);
            return 0;
        }
    } else {
        // A full-screen start without a saved choice prefers a driver other than the first. If
        // there is none, the current selection stays.
        if (!record.valid) select_d3d_device(SELECT_SECONDARY, nullptr);
        get_selected(&driver, &device);
    }

    code = d3d_create_framework(context->window);
    if (code != D3D_OK) {
        d3d_destroy_framework();
        d3d_error_box(code, 1);
        return 0;
    }
    d3d_copy_to_device(context);

    // The file is tested again because making it may have failed above. A windowed start writes no
    // record.
    if (config_readable() && !d3d_windowed) save_choice("d3d_init_from_config");

    // Asked for again because the build may have fallen back from hardware to a software device.
    get_selected(&driver, &device);
    if (device && device->hardware && (device->description.tri_texture_caps & HOST_TEXCAPS_PERSPECTIVE)) {
        context->hw_flag = 1;
    } else {
        context->hw_flag = 0;
        // Only advice: the start goes on and still returns 1.
        host_message_box("KOB 99",
                         "Your system doesn't appear to have hardware 3D acceleration.\n\nWe suggest that you exit "
                         "this application which is designed for\n3D accelerated PCs and launch the software version.",
                         HOST_MB_OK, false);
    }
    return 1;
}

// Runs the driver dialog with the display paused and rebuilds only when it reports a change.
uint32_t d3d_save_config(gl_device* context)
{
    d3d_pause(1);
    HostWindow* window = context ? context->window : nullptr;
    if (d3d_driver_dialog(window, d3d_windowed) == 1) {
        d3d_device* device = nullptr;
        get_selected(nullptr, &device);
        d3d_windowed = device ? device->windowed : d3d_windowed;
        // The window gets its new style before the rebuild, so the device is created on a window
        // that already suits it.
        glw_set_window_style(window, d3d_windowed == 0);
        // Saved only after the rebuild has succeeded, so a choice that could not be built never
        // reaches the file.
        if (d3d_rebuild(window) == D3D_OK && config_readable() && !d3d_windowed) save_choice("d3d_save_config");
    }
    d3d_pause(0);
    d3d_copy_to_device(context);
    // d3d_copy_to_device returns early without a framework, so the old pointer has to be cleared
    // here.
    if (context && !g_framework) context->device = nullptr;
    return 1;
}

// Replaces the device in a fixed order: textures out, the context's pointer cleared, the device
// released, a new one built, the pointer copied back. Skipping a step would leave a texture or
// pointer tied to a released device.
uint32_t d3d_rebuild(HostWindow* window)
{
    tex_invalidate_all();
    // Nobody draws on the objects about to be released.
    if (gl_current_device && gl_current_device->window == window) gl_current_device->device = nullptr;
    uint32_t code = d3d_release_objects();
    if (code == D3D_OK) {
        // Returns without a box or a close, unlike a failed build, which reports itself and then
        // sends the window its destroy message.
        if (!g_framework) return D3DERR_NO_FRONT_SURFACE;
        code = d3d_build_for_selection(window);
    }
    if (code != D3D_OK) {
        d3d_error_box(code, 1);
        glw_window_proc(window, GLW_WM_DESTROY, 0, 0);
        return code;
    }
    // Every user of the device sees the new one.
    if (gl_current_device && gl_current_device->window == window) d3d_copy_to_device(gl_current_device);
    return D3D_OK;
}

// With no current context there is nothing to rebuild, and that counts as success.
uint32_t d3d_rebuild_current()
{
    if (!gl_current_device) return D3D_OK;
    return d3d_rebuild(gl_current_device->window);
}

uint32_t d3d_show_frame()
{
    if (!g_framework || !g_framework->device) return D3DERR_NO_FRONT_SURFACE;
    // Every failure to present comes back as the one code, so callers cannot tell it from having
    // no device.
    return g_framework->device->present() ? D3D_OK : D3DERR_NO_FRONT_SURFACE;
}

// Nothing has to be done here; the outermost d3d_pause calls it and ignores the result.
uint32_t d3d_flip_to_gdi() { return D3D_OK; }

// The picture lives in the device's own memory and is never lost.
uint32_t d3d_restore_surfaces() { return D3D_OK; }

// The framework record holds no position, so a moved window changes nothing in it.
void d3d_move(int32_t, int32_t) {}
