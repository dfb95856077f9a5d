// The software display's record and the choice of its driver and mode.
#include "swrender/sw_display_state.h"

#include "host/process.h"
#include "platform/command_line.h"
#include "screen/screen.h"
#include "swrender/sw_device.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// Gathers the display modes, drivers and texture formats that g_services reports through callbacks
// into display_state, and chooses among them. The expected order is reset_display_state,
// enum_display_modes, enum_d3d_drivers, then start_d3d_device, since choosing a driver's mode
// needs the mode list and creating a device needs the driver list. Device creation then picks the
// texture format and marks the modes the driver can render. Callbacks return 1 to go on and 0 to
// stop the enumeration.
DisplayState display_state;
sw_texture_format_record current_texture_format;
int32_t primary_surface_palettised = 0;
int32_t palette_attached = 0;
int32_t sw_viewport = 0;
uint8_t sw_palette_flags[256];

namespace {

constexpr uint8_t PAL_READONLY = 0x40, PAL_RESERVED = 0x80, PC_RESERVED = 0x01;

// The stand-in display: 640 x 480 at 8, 16 and 32 bits, one software
// driver of the mono model, one 8-bit palettised texture format.
void own_modes(SwModeCallback cb, void* context)
{
    // Stops as soon as the callback returns 0, as a full mode table does.
    for (int32_t bits : {8, 16, 32})
        if (!cb(640, 480, bits, context)) return;
}

void own_drivers(SwDriverCallback cb, void* context)
{
    static const uint8_t guid[16] = {0x4B, 0x4F, 0x42, 0x39, 0x39, 0x52, 0x41, 0x4D, 0x50};
    // The zeroed hardware description has colour model 0, which enum_d3d_driver_cb reads as an
    // emulated driver.
    sw_device_desc none{};
    sw_device_desc emulation{SW_COLOR_MODEL_MONO, 0, DDBD_8 | DDBD_16 | DDBD_32, DDBD_16};
    cb(guid, "Ramp emulation", "Ramp Emulation", none, emulation, context);
}

void own_texture_formats(SwTextureFormatCallback cb, void* context)
{
    cb(sw_pixel_format{SW_PF_PALETTEINDEXED8 | SW_PF_RGB, 8, 0, 0, 0, 0}, context);
}

// Only kind 0 can be made here, so the later attempts in create_d3d_device fail with these
// services.
int32_t own_create_device(int32_t kind, Surface* target) { return kind == 0 ? sw_device_create(target, kind) : 0; }

void own_client_area(void*, int32_t* x, int32_t* y, int32_t* w, int32_t* h)
{
    *x = 0;
    *y = 0;
    *w = int32_t(PICTURE_WIDTH);
    *h = int32_t(PICTURE_HEIGHT);
}

const SwDisplayServices k_own_services{own_modes, own_drivers, own_texture_formats, own_create_device, own_client_area};
// Not null at any time: set_sw_display_services falls back to the built-in table, so callers use
// it unchecked.
const SwDisplayServices* g_services = &k_own_services;

bool meets(uint32_t depths, uint32_t mask) { return (depths & mask) != 0; }

// Length of the lowest run of set bits: 0x07E0 gives 6. A zero mask returns -1 first, as the shift
// loop would never find a bit.
int32_t count_bits(uint32_t mask)
{
    if (mask == 0) return -1;
    while (!(mask & 1)) mask >>= 1;
    int32_t n = 0;
    while (mask & 1) {
        ++n;
        mask >>= 1;
    }
    return n;
}

// The picture size stands in until the screen has a width.
int32_t game_width() { return screen.width ? int32_t(screen.width) : int32_t(PICTURE_WIDTH); }
int32_t game_height() { return screen.height ? int32_t(screen.height) : int32_t(PICTURE_HEIGHT); }

// Records one texture format and updates the choice. A full table ends the enumeration; a format
// with alpha or an empty colour mask is passed over without being recorded.
int32_t texture_format_callback(const sw_pixel_format& f, void*)
{
    DisplayState& s = display_state;
    if (s.texture_format_count >= SW_MAX_TEXTURE_FORMATS) return 0;
    sw_texture_format_record r{};
    r.format = f;
    if (f.flags & SW_PF_PALETTEINDEXED8) {
        r.palettised = 1;
        r.index_bits = 8;
    } else if (f.flags & SW_PF_PALETTEINDEXED4) {
        r.palettised = 1;
        r.index_bits = 4;
    } else if (f.flags & SW_PF_ALPHAPIXELS) {
        return 1;
    } else {
        r.red_bits = count_bits(f.red_mask);
        r.green_bits = count_bits(f.green_mask);
        r.blue_bits = count_bits(f.blue_mask);
        if (r.red_bits < 0 || r.green_bits < 0 || r.blue_bits < 0) return 1; // an empty mask
    }
    // The first recorded format is a fallback and a palettised one replaces the choice, so the
    // last palettised format wins. RGB, 8-bit, 4-bit leaves index 2. This must precede the
    // increment, while the count is still this record's index.
    if (s.chosen_texture_format == -1 || r.palettised) s.chosen_texture_format = s.texture_format_count;
    s.texture_formats[s.texture_format_count++] = r;
    return 1;
}

int32_t mode_callback(int32_t width, int32_t height, int32_t bits, void*)
{
    DisplayState& s = display_state;
    // Oversized modes are skipped but the enumeration goes on.
    if (width > SW_MODE_MAX_WIDTH || height > SW_MODE_MAX_HEIGHT) return 1;
    if (s.mode_count >= SW_MAX_MODES) return 0;
    s.modes[s.mode_count++] = sw_mode_record{width, height, bits, 0};
    // Asks for no more once this mode has filled the table.
    return s.mode_count < SW_MAX_MODES;
}

// Copies one driver into the table. A non-zero hardware colour model marks it as hardware and
// selects which of the two descriptions is kept.
int32_t enum_d3d_driver_cb(const uint8_t guid[16], const char* description, const char* name,
                        const sw_device_desc& hardware, const sw_device_desc& emulation, void*)
{
    DisplayState& s = display_state;
    if (hardware.colour_model != 0 && s.skip_hardware_drivers) return 1;
    if (s.driver_count >= SW_MAX_DRIVERS) return 0;
    sw_driver_record& d = s.drivers[s.driver_count];
    // Clears what an earlier enumeration may have left in the slot.
    d = sw_driver_record{};
    std::memcpy(d.guid, guid, 16);
    std::snprintf(d.description, sizeof d.description, "%s", description);
    std::snprintf(d.name, sizeof d.name, "%s", name);
    d.is_hardware = hardware.colour_model != 0;
    d.desc = d.is_hardware ? hardware : emulation;
    d.perspective = (d.desc.tri_texture_caps & SW_PTEXTURECAPS_PERSPECTIVE) != 0;
    d.can_depth_buffer = d.desc.zbuffer_bit_depths != 0;
    d.desktop_depth = 0; // windowed rendering is never allowed
    ++s.driver_count;
    return s.driver_count < SW_MAX_DRIVERS;
}

} // namespace

// The table is kept by pointer, so it must outlive its use. Null brings back the built-in
// services.
void set_sw_display_services(const SwDisplayServices* services) { g_services = services ? services : &k_own_services; }

// Clears the record byte by byte, so DisplayState must remain plain data with no owning members.
// The chosen services are left alone.
void reset_display_state(void* window, int32_t size_a, int32_t size_b)
{
    std::memset(&display_state, 0, sizeof display_state);
    display_state.window = window;
    display_state.size_words[0] = size_a;
    display_state.size_words[1] = size_b;
    current_texture_format = sw_texture_format_record{};
    primary_surface_palettised = 0;
    palette_attached = 0;
    sw_viewport = 0;
    sw_palette_flags[0] = 0;
    sw_device_reset();
}

uint32_t depth_flag_of(int32_t bits)
{
    switch (bits) {
    case 1: return DDBD_1;
    case 2: return DDBD_2;
    case 4: return DDBD_4;
    case 8: return DDBD_8;
    case 16: return DDBD_16;
    case 24: return DDBD_24;
    case 32: return DDBD_32;
    default: return uint32_t(SW_NONE_FOUND); // meets every driver's depths
    }
}

// Refills the mode list, sorts it and picks the 8-bit mode of the game's size, or the first in the
// list if there is none.
int32_t enum_display_modes()
{
    DisplayState& s = display_state;
    s.mode_count = 0;
    g_services->enum_modes(mode_callback, nullptr);
    // Deepest first, then widest, then tallest. The built-in modes end up as 32, 16 and 8 bits, so
    // the 8-bit one is index 2.
    std::stable_sort(s.modes, s.modes + s.mode_count, [](const sw_mode_record& a, const sw_mode_record& b) {
        if (a.bits != b.bits) return a.bits > b.bits;
        if (a.width != b.width) return a.width > b.width;
        return a.height > b.height;
    });
    s.chosen_mode = 0;
    for (int32_t i = 0; i < s.mode_count; ++i)
        if (s.modes[i].width == game_width() && s.modes[i].height == game_height() && s.modes[i].bits == 8)
            s.chosen_mode = i;
    s.current_mode = s.modes[s.chosen_mode];
    return 1;
}

// Among drivers that can render at a depth in mask, hardware beats emulation, and within the same
// class the mono model beats others. Ties keep the earlier driver; SW_NONE_FOUND means none fits.
int32_t choose_best_driver(uint32_t mask)
{
    const DisplayState& s = display_state;
    int32_t best = SW_NONE_FOUND;
    for (int32_t i = 0; i < s.driver_count; ++i) {
        const sw_driver_record& d = s.drivers[i];
        if (!meets(d.desc.render_bit_depths, mask)) continue;
        if (best == SW_NONE_FOUND) {
            best = i;
            continue;
        }
        const sw_driver_record& b = s.drivers[best];
        if (d.is_hardware && !b.is_hardware)
            best = i;
        else if (d.is_hardware == b.is_hardware && (d.desc.colour_model & SW_COLOR_MODEL_MONO) &&
                 !(b.desc.colour_model & SW_COLOR_MODEL_MONO))
            best = i;
    }
    return best;
}

// Prefers the game's size at 8 bits, else the first mode the driver can render. After
// enum_display_modes sorts the list, that first one is the deepest.
int32_t choose_mode_for_driver(int32_t driver)
{
    const DisplayState& s = display_state;
    if (driver < 0 || driver >= s.driver_count) return SW_NONE_FOUND;
    uint32_t mask = s.drivers[driver].desc.render_bit_depths;
    int32_t first = SW_NONE_FOUND;
    for (int32_t i = 0; i < s.mode_count; ++i) {
        if (!meets(depth_flag_of(s.modes[i].bits), mask)) continue;
        if (first == SW_NONE_FOUND) first = i;
        if (s.modes[i].width == game_width() && s.modes[i].height == game_height() && s.modes[i].bits == 8) return i;
    }
    return first;
}

// Resolves SW_CHOOSE in either argument and checks given values against the tables. Both are in
// and out; 0 means no workable pair.
int32_t choose_driver_and_mode(int32_t* driver, int32_t* mode)
{
    const DisplayState& s = display_state;
    // An unusable mode is turned into SW_CHOOSE for the next round. With three modes, driver 0 and
    // mode 99 fail the first round, and the second picks a mode for driver 0.
    for (int32_t round = 0; round < 4; ++round) {
        if (*driver == SW_CHOOSE) {
            if (*mode >= 0 && *mode < s.mode_count) {
                *driver = choose_best_driver(depth_flag_of(s.modes[*mode].bits));
                return *driver != SW_NONE_FOUND;
            }
            if (*mode == SW_WINDOWED) {
                *driver = choose_best_driver(depth_flag_of(s.desktop_depth));
                return *driver != SW_NONE_FOUND;
            }
            // Neither is fixed, so a driver qualifies if it can render in at least one listed
            // mode.
            uint32_t all = 0;
            for (int32_t i = 0; i < s.mode_count; ++i) all |= depth_flag_of(s.modes[i].bits);
            *driver = choose_best_driver(all);
        }
        if (*driver < 0 || *driver >= s.driver_count) {
            *driver = SW_NONE_FOUND;
            return 0;
        }
        const sw_driver_record& d = s.drivers[*driver];
        if (*mode == SW_CHOOSE) {
            *mode = choose_mode_for_driver(*driver);
            return *mode != SW_NONE_FOUND;
        }
        if (*mode == SW_WINDOWED) {
            // enum_d3d_driver_cb stores 0 here, so a windowed request with a given driver falls
            // through to a full-screen choice.
            if (d.desktop_depth) return 1;
        } else if (*mode >= 0 && *mode < s.mode_count) {
            if (meets(d.desc.render_bit_depths, depth_flag_of(s.modes[*mode].bits))) return 1;
        }
        *mode = SW_CHOOSE;
    }
    return 0;
}

// In exclusive mode the client area is the whole current mode at the origin; otherwise the
// services report it for the window.
void refresh_client_area()
{
    DisplayState& s = display_state;
    s.client_x = 0;
    s.client_y = 0;
    if (!exclusive_mode) {
        g_services->client_area(s.window, &s.client_x, &s.client_y, &s.client_width, &s.client_height);
    } else {
        s.client_width = s.current_mode.width;
        s.client_height = s.current_mode.height;
    }
}

// Lists the drivers and settles on a pair, so enum_display_modes must have run. The driver goes
// back through *driver only; current_driver is set later by create_d3d_device.
int32_t enum_d3d_drivers(int32_t* driver, int32_t* mode)
{
    DisplayState& s = display_state;
    s.driver_count = 0;
    g_services->enum_drivers(enum_d3d_driver_cb, nullptr);
    // Nothing qualifies: the caller stops the start-up rather than index -100.
    if (!choose_driver_and_mode(driver, mode)) return 0;
    // A windowed choice leaves the current mode as it was.
    if (*mode >= 0) {
        s.chosen_mode = *mode;
        s.current_mode = s.modes[*mode];
    }
    refresh_client_area();
    return 1;
}

// Fills the palette flags for an 8-bit surface. For another depth or no surface there is nothing
// to attach, which still counts as success.
int32_t attach_display_palette(Surface* surface)
{
    primary_surface_palettised = surface && surface->bits == 8;
    if (!primary_surface_palettised) return 1;
    for (int32_t i = 0; i < 256; ++i) {
        // The first ten and last ten entries are the Windows system colours and stay read-only,
        // leaving 236 for the game.
        if (i < 10 || i >= 246)
            sw_palette_flags[i] = PAL_READONLY;
        else
            sw_palette_flags[i] = exclusive_mode ? uint8_t(PAL_READONLY | PC_RESERVED) : PAL_RESERVED;
    }
    palette_attached = 1;
    return 1;
}

int32_t enum_texture_formats_again()
{
    DisplayState& s = display_state;
    s.texture_format_count = 0;
    // texture_format_callback takes -1 as no choice yet, so it must be reset before the
    // enumeration. If it remains, the current format is left empty.
    s.chosen_texture_format = -1;
    g_services->enum_texture_formats(texture_format_callback, nullptr);
    current_texture_format =
        s.chosen_texture_format >= 0 ? s.texture_formats[s.chosen_texture_format] : sw_texture_format_record{};
    return 1;
}

// Flags each mode the driver has a matching depth for. A bad index changes nothing and still
// returns 1.
int32_t mark_renderable_modes(int32_t driver_index)
{
    DisplayState& s = display_state;
    if (driver_index < 0 || driver_index >= s.driver_count) return 1;
    uint32_t depths = s.drivers[driver_index].desc.render_bit_depths;
    for (int32_t i = 0; i < s.mode_count; ++i) s.modes[i].renderable = meets(depths, depth_flag_of(s.modes[i].bits));
    // current_mode is a copy, so the flag must be carried over to it separately.
    if (s.mode_count > 0) s.current_mode.renderable = s.modes[s.chosen_mode].renderable;
    return 1;
}

// Records the driver, then tries the device kinds in turn until one is made. The driver stays
// recorded even if all of them fail.
int32_t create_d3d_device(Surface* render_target, int32_t driver_index)
{
    DisplayState& s = display_state;
    if (driver_index < 0 || driver_index >= s.driver_count) return 0;
    s.current_driver = driver_index;
    s.current_driver_copy = s.drivers[driver_index];
    // Ramp first, then RGB, then the hardware device; the driver's own GUID is not used.
    int32_t made = 0;
    for (int32_t kind = 0; kind < 3 && !made; ++kind) made = g_services->create_device(kind, render_target);
    if (!made) return 0;
    enum_texture_formats_again();
    mark_renderable_modes(driver_index);
    return 1;
}

// The size is only checked for being positive; the viewport itself is just handle 1, stored in the
// device.
int32_t create_d3d_viewport(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0) return 0;
    sw_viewport = 1;
    sw_device.viewport = sw_viewport;
    return 1;
}

// Creates the device, then the viewport. A zero size in the record falls back to the back
// buffer's, and device_ready is set only when both steps succeed.
int32_t start_d3d_device(Surface* back_buffer)
{
    DisplayState& s = display_state;
    if (!create_d3d_device(back_buffer, s.current_driver)) return 0;
    if (!create_d3d_viewport(s.width ? s.width : back_buffer->width, s.height ? s.height : back_buffer->height)) return 0;
    s.device_ready = 1;
    return 1;
}

// Takes a printf-style format, adds a line end and shows the text with an OK button.
void d3d_message_box(const char* format, ...)
{
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    // The line end goes on within the 256 bytes, cutting the text if it must.
    const size_t room = sizeof text - 3;
    // Room is 253, leaving space for the two line-end characters and the terminator. A
    // 255-character text loses its last two; shorter ones keep all.
    std::strcpy(text + std::min(std::strlen(text), room), "\r\n");
    host_message_box("D3DRM Example Message", text, HOST_MB_OK, false);
}
