/*
 * Runs the 8-bit software display on surfaces held in memory and handles the main window's
 * messages. A frame is drawn in back_surface, flip_screen swaps its pixels into flip_surface, and
 * in a window the paint message then blits them to window_surface. With use_3d_hardware set,
 * flip_screen hands the frame to present_and_clear instead. The surfaces must exist before a
 * software flip, and neither of the flipped pair may be locked, because the locking functions and
 * the flip share each surface's lock_count. Window messages leave their results in app_active,
 * app_suspended and key_state for code elsewhere to act on.
 */
#include "screen/screen_flip.h"
#include "screen/screen_services.h"
#include "host/picture.h"

#include "host/events.h"
#include "host/process.h"
#include "host/window.h"
#include "gl3d/display_device.h"
#include "gl3d/gl.h"
#include "platform/app_state.h"
#include "platform/command_line.h"
#include "platform/fatal_error.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/mouse.h"
#include "screen/screen.h"

#include <cstring>

Surface* flip_surface = nullptr;
Surface* window_surface = nullptr;
Surface* back_surface = nullptr;
uint32_t ddraw_palette[256];
uint32_t display_palette_made = 0;
int32_t back_buffer_index = 1;
int32_t paint_offset_x = 0, paint_offset_y = 0;
uint32_t window_recreating = 0;
uint32_t repaint_requested = 0;

namespace {

// The three switches start-up turns off, and which of them were on.
struct SaverSwitch {
    bool (*enabled)();
    void (*set)(bool);
};
const SaverSwitch k_saver_switches[3] = {
    {host_screen_saver_enabled, host_set_screen_saver},
    {host_monitor_standby_enabled, host_set_monitor_standby},
    {host_monitor_switch_off_enabled, host_set_monitor_switch_off},
};
// All false until disable_screen_saver runs, so restoring before that turns nothing on.
bool g_switch_was_on[3] = {};

// The nearest palette entry of an 8-bit surface to a colour.
uint8_t nearest_index(const Surface* s, uint32_t colour)
{
    int best = 0;
    // -1 means no entry has been compared yet, so entry 0 is taken first. Later entries must be
    // strictly nearer, and a tie keeps the lowest index.
    long best_distance = -1;
    for (int i = 0; i < 256; ++i) {
        long d = 0;
        for (int shift : {16, 8, 0}) {
            long delta = long(s->palette[i] >> shift & 255) - long(colour >> shift & 255);
            // Squared differences of red, green and blue are summed: entry 0x102030 lies 256 +
            // 1024 + 2304 = 3584 from black.
            d += delta * delta;
        }
        if (best_distance < 0 || d < best_distance) best = i, best_distance = d;
    }
    return static_cast<uint8_t>(best);
}

// A rectangle as the desktop draws one: a black outline, filled white; the
// right and bottom edges are outside it.
void draw_rectangle(Surface* s, const SurfaceRect& r)
{
    const uint8_t outline = nearest_index(s, 0x000000), fill = nearest_index(s, 0xFFFFFF);
    uint8_t* p = lock_surface(s, nullptr, nullptr);
    // Only the right and bottom are clipped to the surface, so left and top must not be negative.
    for (int32_t y = r.top; y < r.bottom && y < s->height; ++y)
        for (int32_t x = r.left; x < r.right && x < s->width; ++x) {
            bool edge = y == r.top || y == r.bottom - 1 || x == r.left || x == r.right - 1;
            p[y * s->pitch + x] = edge ? outline : fill;
        }
    unlock_surface(s, p);
}

// Optional; a result of 0 from the filter means it has consumed the message, and main_window_proc
// stops there.
int32_t (*g_window_filter)(HostWindow*, uint32_t, uint32_t, uint32_t) = nullptr;

// Both surfaces of a flipping pair hold the same kind of picture.
Surface* make_screen_surface(uint32_t caps)
{
    Surface* s = surface_new(PICTURE_WIDTH, PICTURE_HEIGHT, 8, 0, 0, 0, caps);
    if (!s) fatal_error_sub(FATAL_CREATE_SURFACE, 0, "create_ddraw_surfaces", 0);
    return s;
}

// Takes the pointer by reference and nulls it, so the null checks on the global surfaces stay
// meaningful after a release.
void release(Surface*& s)
{
    surface_delete(s);
    s = nullptr;
}

} // namespace

void restore_display()
{
    if (use_3d_hardware) {
        // The device is released before the textures are restored.
        gl_release_device();
        restore_all_textures();
    } else if (flip_surface && flip_surface->lost) {
        // Clearing the mark lets lock_surface accept the surface again, and the redraw request has
        // the picture drawn anew.
        flip_surface->lost = false;
        screen_needs_redraw = 1;
    }
}

void set_software_window_filter(int32_t (*filter)(HostWindow* window, uint32_t message, uint32_t wparam,
                                                  uint32_t lparam))
{
    g_window_filter = filter;
}

int32_t flip_screen()
{
    if (use_3d_hardware) return present_and_clear();
    // Swapping under a lock would leave the holder writing through a pointer into the other
    // surface's pixels, so a held lock is fatal.
    if (!flip_surface || !back_surface || flip_surface->lock_count || back_surface->lock_count)
        fatal_error_sub(FATAL_FLIP, 0, "flip_screen", 0);
    // Only pixels change places; palettes and pitch stay with their surfaces. The back buffer then
    // holds the former front picture, so a new frame must not assume it contains the one just
    // shown.
    std::swap(flip_surface->pixels, back_surface->pixels);
    // Exclusive or with 3 alternates the index: 1 becomes 2 and 2 becomes 1.
    back_buffer_index ^= 3;
    // A window shows the new picture through its paint.
    if (!exclusive_mode && main_window) main_window_proc(main_window, MAIN_WM_PAINT, 0, 0);
    pump_messages();
    return 1;
}

void blit(Surface* source, Surface* destination, const SurfaceRect* source_rect, const SurfaceRect* dest_rect)
{
    // Pixels are copied as raw bytes without colour conversion, so both surfaces need the same
    // depth.
    if (!source || !destination || source->bits != destination->bits)
        fatal_error_sub(FATAL_BLIT, 0, "blit", 0);
    SurfaceRect s = source_rect ? *source_rect : SurfaceRect{0, 0, source->width, source->height};
    SurfaceRect d = dest_rect ? *dest_rect : SurfaceRect{0, 0, destination->width, destination->height};
    int32_t sw = s.right - s.left, sh = s.bottom - s.top, dw = d.right - d.left, dh = d.bottom - d.top;
    // Nothing is clipped here: a rectangle reaching one pixel outside its surface is fatal, so
    // callers must clip first.
    bool inside = s.left >= 0 && s.top >= 0 && s.right <= source->width && s.bottom <= source->height &&
                  d.left >= 0 && d.top >= 0 && d.right <= destination->width && d.bottom <= destination->height;
    // Requiring positive sizes also keeps the divisions by dw and dh below from dividing by zero.
    if (!inside || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) fatal_error_sub(FATAL_BLIT, 0, "blit", 0);
    int32_t bytes = static_cast<int32_t>(source->bits / 8);
    // Stretches by nearest pixel when the rectangles differ in size.
    for (int32_t y = 0; y < dh; ++y) {
        // Stretching 100 rows to 200 maps row 5 to source row 2 and row 199 to row 99, so the
        // source is never overrun.
        int32_t sy = s.top + y * sh / dh;
        const uint8_t* src = source->pixels.data() + sy * source->pitch;
        uint8_t* dst = destination->pixels.data() + (d.top + y) * destination->pitch + d.left * bytes;
        // Equal widths need no column mapping, so the row moves in one piece; memmove permits the
        // two spans to overlap.
        if (sw == dw) {
            std::memmove(dst, src + s.left * bytes, static_cast<size_t>(dw * bytes));
            continue;
        }
        for (int32_t x = 0; x < dw; ++x)
            std::memcpy(dst + x * bytes, src + (s.left + x * sw / dw) * bytes, static_cast<size_t>(bytes));
    }
}

uint8_t* lock_surface(Surface* surface, int32_t* pitch, void*)
{
    // Locks do not nest: a second lock before unlock_surface is fatal, as is locking a lost
    // surface.
    if (!surface || surface->lock_count || surface->lost) fatal_error_sub(FATAL_LOCK_SURFACE, 0, "lock_surface", 0);
    surface->lock_count = 1;
    if (pitch) *pitch = surface->pitch;
    return surface->pixels.data();
}

void unlock_surface(Surface* surface, void*)
{
    if (!surface || !surface->lock_count) fatal_error_sub(FATAL_UNLOCK_SURFACE, 0, "unlock_surface", 0);
    surface->lock_count = 0;
}

void copy_to_surface(const uint8_t* image, Surface* surface, int32_t width, int32_t height)
{
    if (!surface || surface->lock_count) fatal_error_sub(FATAL_LOCK_SURFACE, 0, "copy_to_surface", 0);
    surface->lock_count = 1;
    // The image must match the surface's size exactly; nothing is cropped or stretched.
    if (surface->height != height || surface->width != width) fatal_error(FATAL_SURFACE_SIZE);
    uint8_t* pixels = surface->pixels.data();
    // The image has one byte a pixel and no row padding. A single copy works only when the surface
    // is packed the same way; otherwise each row starts at its own pitch offset.
    if (surface->pitch == width) {
        std::memcpy(pixels, image, static_cast<size_t>(width) * static_cast<size_t>(height));
    } else {
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(pixels + y * surface->pitch, image + y * width, static_cast<size_t>(width));
    }
    surface->lock_count = 0;
}

void copy_to_vram(Surface* source, Surface* destination)
{
    // A 320-wide screen gets a marker rectangle drawn on the destination instead.
    if (screen.width == 320) {
        // The marker's right and bottom edges, 200 and 150, are exclusive, so a surface of exactly
        // 200 x 150 still holds it.
        if (!destination || destination->width < 200 || destination->height < 150)
            fatal_error_sub(FATAL_UNLISTED, 0, "copy_to_vram", 0);
        draw_rectangle(destination, SurfaceRect{50, 50, 200, 150});
        return;
    }
    SurfaceRect whole{0, 0, PICTURE_WIDTH, PICTURE_HEIGHT};
    // One lost surface clears the mark on both, so that lock_surface will accept them afterwards.
    if (source && destination && (source->lost || destination->lost)) source->lost = destination->lost = false;
    if (!source || !destination || source->width < PICTURE_WIDTH || destination->width < PICTURE_WIDTH ||
        source->height < PICTURE_HEIGHT || destination->height < PICTURE_HEIGHT)
        fatal_error_sub(FATAL_BLIT, 0, "copy_to_vram", 0);
    // Larger surfaces are accepted, but only their top left picture area is copied.
    blit(source, destination, &whole, &whole);
}

void copy_rect_translated(Surface* source, Surface* destination, const uint8_t translation[256])
{
    uint8_t* src = lock_surface(source, nullptr, nullptr);
    // Both surfaces are locked together, so source and destination must differ; the same one twice
    // would fail on this second lock.
    uint8_t* dst = lock_surface(destination, nullptr, nullptr);
    int32_t w = std::min(source->width, destination->width);
    int32_t h = std::min(source->height, destination->height);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            dst[y * destination->pitch + x] = translation[src[y * source->pitch + x]];
    unlock_surface(source, src);
    unlock_surface(destination, dst);
}

void set_ddpal()
{
    // Packs each entry as 0xRRGGBB: red 252, green 128 and blue 4 become 0xFC8004.
    for (int i = 0; i < 256; ++i)
        ddraw_palette[i] = (uint32_t(display_palette[i].red) << 16) | (uint32_t(display_palette[i].green) << 8) |
                           display_palette[i].blue;
    // Both surfaces need the colours because a flip swaps their pixels but not their palettes.
    for (Surface* s : {flip_surface, back_surface})
        if (s) std::memcpy(s->palette, ddraw_palette, sizeof ddraw_palette);
}

void wait_vertical_blank_end() {}

void disable_screen_saver()
{
    for (int i = 0; i < 3; ++i) {
        // The state is read before the switch is turned off. Pair each call with
        // restore_screen_saver: a second call in between would record the switches as off.
        g_switch_was_on[i] = k_saver_switches[i].enabled();
        if (g_switch_was_on[i]) k_saver_switches[i].set(false);
    }
}

void restore_screen_saver()
{
    // Switches that were already off at the start are left off.
    for (int i = 0; i < 3; ++i)
        if (g_switch_was_on[i]) k_saver_switches[i].set(true);
}

void quit_program() { host_exit(1); }

int32_t start_display(HostWindow* window, int32_t, int32_t, int32_t, int32_t)
{
    set_main_window(window);
    set_restore_hook(restore_display);
    set_point_mappings(screen_to_game_point, game_to_screen_point);
    // Must come before create_ddraw_surfaces, which reads page_flipping to decide whether a
    // separate window_surface is needed.
    if (!exclusive_mode) page_flipping = 0;
    return create_ddraw_surfaces();
}

int32_t create_ddraw_surfaces()
{
    release(flip_surface);
    release(window_surface);
    release(back_surface);
    // The colours start from zero, so set_ddpal has to run after this function to fill the table
    // and the new surfaces.
    std::memset(ddraw_palette, 0, sizeof ddraw_palette);
    if (page_flipping) {
        flip_surface = make_screen_surface(SURFACE_PRIMARY | SURFACE_FLIPPABLE);
    } else {
        window_surface = make_screen_surface(SURFACE_PRIMARY);
        flip_surface = make_screen_surface(SURFACE_OFFSCREEN | SURFACE_FLIPPABLE | SURFACE_SYSTEM_MEMORY);
    }
    back_surface = make_screen_surface(SURFACE_OFFSCREEN | SURFACE_SYSTEM_MEMORY);
    // The new buffer may have a different row length, and the screen's row offsets must follow it
    // before anything is drawn.
    check_back_buffer_pitch();
    return 1;
}

void check_back_buffer_pitch()
{
    if (!back_surface) return;
    int32_t pitch = 0;
    // Locked only to learn the pitch, so the back buffer must not already be locked when this is
    // called.
    uint8_t* p = lock_surface(back_surface, &pitch, nullptr);
    unlock_surface(back_surface, p);
    if (pitch != screen_pitch()) set_screen_pitch(pitch);
}

void clear_screen_buffer()
{
    Surface* clear = surface_new(PICTURE_WIDTH, PICTURE_HEIGHT, 8, 0, 0, 0, SURFACE_OFFSCREEN | SURFACE_SYSTEM_MEMORY);
    if (!clear) fatal_error(FATAL_CREATE_SURFACE);
    uint32_t size = uint32_t(PICTURE_WIDTH) * PICTURE_HEIGHT;
    uint8_t* zeros = static_cast<uint8_t*>(alloc_mem(size, "clear screen buffer"));
    std::memset(zeros, 0, size);
    copy_to_surface(zeros, clear, PICTURE_WIDTH, PICTURE_HEIGHT);
    free_mem(zeros);
    if (back_surface) {
        blit(clear, back_surface, nullptr, nullptr);
        flip_screen();
        // On the software display the flip has brought the other buffer to the back, so a second
        // blit is needed to clear both.
        blit(clear, back_surface, nullptr, nullptr);
    }
    surface_delete(clear);
}

void create_display_palette(int32_t)
{
    set_ddpal();
    display_palette_made = 1;
}

void release_display_palette() { display_palette_made = 0; }

// Leaves all three surface pointers null; a software flip is fatal until create_ddraw_surfaces has
// run again.
int32_t release_ddraw()
{
    std::memset(ddraw_palette, 0, sizeof ddraw_palette);
    release(back_surface);
    release(flip_surface);
    release(window_surface);
    display_palette_made = 0;
    return 1;
}

int32_t create_main_window(HostWindow** out, void*)
{
    // Returns 0 without touching the output pointer, so a caller must not read a window from it
    // after this result.
    if (host_window()) return 0; // the program's window is already up
    *out = host_create_window(app_record.title, exclusive_mode != 0);
    if (!*out) return 0;
    // Set before the create message is sent, because main_window_proc passes messages for any
    // window other than main_window to the default handling.
    set_main_window(*out);
    main_window_proc(*out, MAIN_WM_CREATE, 0, 0);
    return 1;
}

void paint_main_window()
{
    if (exclusive_mode || !flip_surface || !window_surface) return;
    // The whole client area: the host names no smaller part to paint.
    SurfaceRect to{0, 0, std::min(window_surface->width, flip_surface->width - paint_offset_x),
                   std::min(window_surface->height, flip_surface->height - paint_offset_y)};
    // Offsets that leave nothing to show end the paint quietly here; passed on, they would make
    // blit stop the program.
    if (paint_offset_x < 0 || paint_offset_y < 0 || to.right <= 0 || to.bottom <= 0) return;
    // Both rectangles have the same size, so blit copies without stretching: with an x offset of
    // 40 on a 640-wide surface, columns 40 to 639 go to 0 to 599.
    SurfaceRect from{paint_offset_x, paint_offset_y, paint_offset_x + to.right, paint_offset_y + to.bottom};
    blit(flip_surface, window_surface, &from, &to);
}

int32_t main_window_proc(HostWindow* window, uint32_t message, uint32_t wparam, uint32_t lparam)
{
    HostMessage m{message, wparam, lparam};
    if (window != main_window) return host_default_message(m);
    // The mouse hook sees the message first, then the filter; a 0 from either ends handling, even
    // for paint and destroy.
    if (mouse_message_hook(window, message, wparam, lparam) == 0) return 0;
    if (g_window_filter && g_window_filter(window, message, wparam, lparam) == 0) return 0;
    switch (message) {
    case MAIN_WM_CREATE:
        std::memset(key_state, 0, 128);
        return 0;
    case MAIN_WM_DESTROY:
        // During a re-creation the destroy message only clears the flag, once; otherwise it posts
        // the quit message that ends the program.
        if (window_recreating) {
            window_recreating = 0;
            return 0;
        }
        host_post_message(HostMessage{HOST_WM_QUIT, 0, 0});
        return 0;
    case MAIN_WM_PAINT:
        paint_main_window();
        return 0;
    case HOST_WM_ACTIVATE:
        // Activation changes caused by re-creating the window must not alter app_active or
        // app_suspended.
        if (!window_recreating) {
            bool activating = (wparam & 0xFFFF) != 0;
            bool in_front = host_window_has_focus(window);
            bool minimised = (wparam >> 16) != 0 || host_window_minimised();
            // Exclusive mode also demands the focus. A wparam of 0x00010001 means activated but
            // minimised, so app_active becomes 0 while app_suspended is still cleared.
            app_active = activating && !(exclusive_mode && !in_front) && !minimised ? 1 : 0;
            if (activating) app_suspended = 0;
        }
        return host_default_message(m);
    case HOST_WM_SYSKEYDOWN:
    case HOST_WM_SYSKEYUP: {
        // The scan code sits in bits 16 to 23 of lparam: 0x00380001 gives 0x38. Only the two codes
        // tested below are recorded, with 128 for down and 0 for up.
        uint8_t scan = static_cast<uint8_t>(lparam >> 16);
        if (scan == 0x44 || scan == 0x38) key_state[scan] = message == HOST_WM_SYSKEYDOWN ? 128 : 0;
        return host_default_message(m);
    }
    case HOST_WM_SYSCOMMAND:
        if (wparam == HOST_SC_KEYMENU) return 0;
        if (wparam == HOST_SC_MINIMIZE || wparam == HOST_SC_TASKLIST || wparam == HOST_SC_SCREENSAVE ||
            wparam == HOST_SC_MONITORPOWER) {
            // Returning 0 keeps the default handling from carrying out the command; app_suspended
            // stays set until an activating message clears it.
            app_suspended = 1;
            return 0;
        }
        return host_default_message(m);
    default: return host_default_message(m);
    }
}

void request_window_repaint()
{
    repaint_requested = 1;
    screen_needs_redraw = 1;
}

HostWindow* note_foreground_window(HostWindow* window)
{
    bool in_front = window && host_window_has_focus(window);
    // Only the repaint request is dropped when the window has the focus; screen_needs_redraw stays
    // set for the drawing code.
    if (in_front) repaint_requested = 0;
    return in_front ? window : nullptr;
}

void developer_message_box(const char* text) { host_message_box(app_record.title, text, HOST_MB_OK, false); }

int32_t ddraw_init_failed(HostWindow*)
{
    host_message_box(app_record.title, "DirectDraw Init FAILED", HOST_MB_OK, false);
    // The destroy message goes through the handler while main_window is still set, before the host
    // removes the window.
    if (main_window) main_window_proc(main_window, MAIN_WM_DESTROY, 0, 0);
    host_destroy_window();
    return 0;
}
