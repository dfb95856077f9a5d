/*
 * Runs one menu screen or box from opening to closing: run_front_end_screen opens it, brings it
 * in, reads input and draws frames until front_end_state.result is set, then takes it away and
 * closes it. Two paths run side by side, chosen by hardware(): one shows the background as a 3D
 * object and brings it in with an effect, the other keeps it in a pair of surfaces and fades the
 * palette. Opening puts copies of the screen's icons into active_icon_table, where the input code
 * moves the focus, and closing removes and frees them. A box (SCREEN_OVERLAY) runs nested over its
 * parent, with its own icon table and, on the software path, its own surfaces, and hands both back
 * when it closes.
 */
#include "frontend/screen_runner.h"

#include "gl3d/timer_pool.h"

#include "frontend/front_end_graphics.h"
#include "frontend/menu_icons.h"
#include "frontend/menu_pictures.h"
#include "matchscreen/match_screen.h"
#include "gl3d/render_state.h"
#include "gl3d/sprite_queue.h"
#include "gl3d/sprite_sets.h"
#include "gl3d/texture_cache.h"
#include "host/clock.h"
#include "host/events.h"
#include "platform/fatal_error.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/mouse.h"
#include "platform/tick_timer.h"
#include "screen/fonts.h"
#include "platform/message_pump.h"
#include "screen/screen_flip.h"
#include "screen/screen.h"
#include "gl3d/menu_objects.h"
#include "platform/files.h"
#include "platform/iff.h"
#include "frontend/resources.h"
#include "screen/screen_services.h"
#include "swrender/sw_transitions.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

// Drawn from when a screen comes in over nothing. The pair is kept for the closing, where an
// effect of 23 to 25 carries the background off; the first three rows hold those, so that happens
// 3 times in 21. The draw is host_rand() % 21, so the size here and the number there must change
// together.
const TransitionPair open_transition_table[21] = {
    {0, 25}, {0, 24}, {0, 23}, {0, 4},  {0, 5},  {0, 6},  {0, 7},  {0, 8},  {0, 9},  {0, 10}, {5, 20},
    {5, 21}, {6, 18}, {6, 19}, {0, 12}, {0, 13}, {0, 14}, {0, 15}, {0, 16}, {1, 12}, {2, 12},
};
// Drawn from (host_rand() % 18) when a screen replaces an object already shown. It has no effect
// from 23 to 25, so a screen that came in this way leaves its background standing when it closes.
const TransitionPair swap_transition_table[18] = {
    {0, 4},  {0, 5},  {0, 6},  {0, 7},  {0, 8},  {0, 9},  {0, 10}, {5, 20}, {5, 21},
    {6, 18}, {6, 19}, {0, 12}, {0, 13}, {0, 14}, {0, 15}, {0, 16}, {1, 12}, {2, 12},
};
// Effects given to a background at its creation when nothing was shown before it; one that
// replaces another is created with effect 0 instead.
const int32_t arrival_effect_table[3] = {3, 1, 2};

// Filled by set_screen_parameters before a box opens; requested goes back to 0 when the box
// closes. The 3D path reads first as the top and second as the left, the software path the other
// way round.
OverlayBackdrop overlay_backdrop;
// The shade texture of the open box, or -1 for none; the drawing and the release both test for 0
// or more.
int32_t overlay_texture = -1;
ScreenFn list_scroll_up_hook, list_scroll_down_hook, list_page_up_hook, list_page_down_hook;
ScreenFn value_left_hook, value_right_hook;
NavigationKeys nav_keys;

namespace {

constexpr uint8_t KEY_TAB = 15, KEY_LEFT_SHIFT = 42, KEY_RIGHT_SHIFT = 54, KEY_PAGE_UP = 201, KEY_PAGE_DOWN = 209;
constexpr uint8_t KEY_F12 = 88;
constexpr int32_t REPEAT_DELAY = 32, REPEAT_PERIOD = 3;

// The innermost screen being run. A nested run keeps the outer one in a local and puts it back at
// its end.
menu_screen* g_running;
// The last screen opened that was not a box. Opening a box leaves it alone, so during a box it is
// the screen underneath.
menu_screen* g_parent;
std::string g_overlay_texture_name;
// Chosen as the screen comes in and read again as it closes, to decide how its background leaves.
TransitionPair g_kept_pair;
int32_t g_background = -1; // the open screen's 3D object
// Whether it opened over an object already shown. That object is taken by
// its place in the order list, never by a slot remembered here: the match
// hand-over carries our background off and puts its loading picture up in
// whichever slot is free, so a remembered slot may by then hold our own new,
// still hidden background, which can never finish its effect.
bool g_over_previous = false;

// The software path: the screen's picture and the work copy the icons are
// drawn over (the sprite layer puts it back under moved sprites); an open box
// keeps its parent's pair aside.
ScreenSurfaces g_surfaces, g_parent_surfaces;
// 256 colours of 3 bytes: the full-strength palette that the fades scale from.
uint8_t g_fade_source[768];
// This buffer and the two below come from alloc_mem and belong to this code; null means none, and
// the free functions put null back so that they can be called twice.
uint8_t* g_alpha_table;
uint8_t* g_next_picture;
uint8_t* g_next_palette;

constexpr int32_t ALPHA_TABLES = 16;
// Table i is built with ALPHA_TINT + 16 * i. The sum carries out of the low byte: table 0 gets
// 0x3F3F3EFF, table 1 gets 0x3F3F3F0F and table 15 gets 0x3F3F3FEF.
constexpr uint32_t ALPHA_TINT = 0x3F3F3EFF, ALPHA_TINT_STEP = 16;
// 224 + 32 = 256, so these are the last entries of the palette.
constexpr int32_t TOP_PALETTE_FIRST = 224, TOP_PALETTE_COLOURS = 32;
constexpr int32_t CLOSING_FRAMES = 5;

bool hardware() { return renderer_index() == 1; }

uint8_t* shadow_palette() { return &working_palette[0][0]; }

// Copies SCREEN_WIDTH bytes of a row and steps by each side's own pitch, so padding at the end of
// a row is neither read nor written. Both pitches must be at least SCREEN_WIDTH.
void copy_rows(const uint8_t* from, int32_t from_pitch, uint8_t* to, int32_t to_pitch)
{
    for (uint32_t y = 0; y < SCREEN_HEIGHT; ++y)
        std::memcpy(to + size_t(y) * to_pitch, from + size_t(y) * from_pitch, SCREEN_WIDTH);
}

void copy_surface(const Surface* from, Surface* to) { copy_rows(from->pixels.data(), from->pitch, to->pixels.data(), to->pitch); }

// When the lock gives no pixels the copy is skipped and the display stays as it was; callers are
// not told.
void copy_to_screen(const Surface* from)
{
    if (uint8_t* pixels = lock_screen_surface(0)) {
        copy_rows(from->pixels.data(), from->pitch, pixels, screen_pitch());
        unlock_screen_surface(0, pixels);
    }
}

// When the lock fails the target surface keeps what it held.
void copy_from_screen(Surface* to)
{
    if (uint8_t* pixels = lock_screen_surface(0)) {
        copy_rows(pixels, screen_pitch(), to->pixels.data(), to->pitch);
        unlock_screen_surface(0, pixels);
    }
}

// The caller owns both surfaces and gives them back through release_surface_pair.
ScreenSurfaces create_surface_pair()
{
    ScreenSurfaces pair;
    create_plain_surface(&pair.background, SCREEN_WIDTH, SCREEN_HEIGHT, 0);
    create_plain_surface(&pair.work, SCREEN_WIDTH, SCREEN_HEIGHT, 0);
    return pair;
}

// The sprite layer is handed a raw pointer into the work surface, so this has to be called again
// whenever g_surfaces is replaced. An empty pair hands over null and pitch 0.
void use_work_surface(const ScreenSurfaces& pair)
{
    set_sprite_background(pair.work ? pair.work->pixels.data() : nullptr, pair.work ? pair.work->pitch : 0);
}

// The work surface goes back through drop_sprite_background, since the sprite layer was pointed at
// it, and the background directly. Emptying the pair afterwards makes a second call do nothing.
void release_surface_pair(ScreenSurfaces& pair)
{
    if (pair.work) drop_sprite_background(pair.work);
    if (pair.background) release_surface(pair.background);
    pair = ScreenSurfaces{};
}

void free_alpha_table()
{
    // The sprite layer lets go of the table first, or it would be left with a pointer to freed
    // memory.
    set_sprite_alpha_table(nullptr);
    if (g_alpha_table) free_mem(g_alpha_table);
    g_alpha_table = nullptr;
}

void free_next_palette()
{
    if (g_next_palette) free_mem(g_next_palette);
    g_next_palette = nullptr;
}

// Both buffers of the display show the work surface.
void show_work_surface()
{
    copy_to_screen(g_surfaces.work);
    flip_screen();
    ++front_end_anim_frame;
    copy_to_screen(g_surfaces.work);
}

// Each drawn frame moves the icons' animation frame on.
void present()
{
    flip_screen();
    ++front_end_anim_frame;
}

// Takes a position in display pixels, the units of the icon rectangles. The mouse state and the
// system cursor work in 640 x 480, so on a display 1280 wide x = 400 becomes 400 * 640 / 1280 =
// 200. read_front_end_pointer makes the opposite conversion, and the two must agree or the focus
// and the pointer drift apart.
void move_cursor(int32_t x, int32_t y)
{
    const int32_t w = scale_x_from_640(640), h = scale_y_from_480(480);
    const int32_t ux = w > 0 ? x * 640 / w : x, uy = h > 0 ? y * 480 / h : y;
    // The pointer is where the focus went, whether or not a cursor follows.
    mouse_state.x = ux;
    mouse_state.y = uy;
    icon_input.x = x;
    icon_input.y = y;
    set_cursor_pos(ux, uy);
}

// What the arrow keys may land on: a usable icon, not clipped out, in the focused group. The group
// is compared whole, with its 0x80 bit, and one whose low seven bits are 0 is left out.
bool focusable_for_keys(const IconSlot& s)
{
    const menu_icon* icon = s.icon;
    return icon && (icon->flags & ICON_FOCUSABLE) && !(icon->flags & (ICON_INERT | ICON_CLIPPED_OUT)) &&
           icon->state != ICON_INACTIVE && s.group == active_icon_table.focus_group && (s.group & 0x7F) != 0;
}

// The same test without the bar on group 0; first_focusable_icon and last_focusable_icon use it.
bool focusable_in_group(const IconSlot& s)
{
    const menu_icon* icon = s.icon;
    return icon && (icon->flags & ICON_FOCUSABLE) && !(icon->flags & (ICON_INERT | ICON_CLIPPED_OUT)) &&
           icon->state != ICON_INACTIVE && s.group == active_icon_table.focus_group;
}

// What Tab may land on: any group but 0, not just the focused one. Clipped-out icons count here,
// unlike in the two tests above.
bool groupable(const IconSlot& s)
{
    const menu_icon* icon = s.icon;
    return icon && (icon->flags & ICON_FOCUSABLE) && !(icon->flags & ICON_INERT) && icon->state != ICON_INACTIVE &&
           (s.group & 0x7F) != 0;
}

// Focus icon and focus group change together, the group taken from the icon's slot. Null, or an
// icon that is not in the table, leaves the focus as it is, so callers can pass on a search that
// found nothing.
void set_focus_to(menu_icon* icon)
{
    if (icon && icon_slot(icon) >= 0) {
        active_icon_table.focus_icon = icon;
        active_icon_table.focus_group = active_icon_table.slots[icon_slot(icon)].group;
    }
}

// The hardware frame's drawing of the icons, in two passes under a box.
void draw_frame_icons(menu_screen* screen)
{
    if (!front_end_state.overlay_open) {
        update_icon_states(screen);
        draw_icons(screen);
        flush_sprites();
        return;
    }
    // First pass: everything but the active layer, which puts the parent's icons under the shade.
    // Both layer switches are back at 1 when the function ends, as the branch without a box
    // expects.
    draw_active_layer = 0;
    update_icon_states(screen);
    draw_icons(screen);
    flush_sprites();
    draw_active_layer = 1;
    draw_inactive_layer = 0;
    // The shade gets a flush of its own: in one batch with the box it would
    // be drawn last (texts go first, the deepest sprite last) and cover it.
    if (overlay_texture >= 0) {
        queue_sprite_callback(draw_overlay_shade, 0, 0, 0, 0, 255, 0.0f);
        flush_sprites();
    }
    update_icon_states(screen);
    draw_icons(screen);
    flush_sprites();
    draw_inactive_layer = 1;
}

// One whole frame of the 3D objects without icons. It opens its own scene, so none may be open
// when it is called.
void draw_objects_frame()
{
    begin_scene();
    draw_3d_objects();
    flush_sprites();
    end_scene();
    present();
}

// Draws frames until the objects report that their effect is over, giving up after 100,000 so that
// an effect which never ends cannot hang the menu. The screen is used just for the icons' closing
// steps, so it may be null when step_closing is false.
void run_objects_until_finished(menu_screen* screen, bool step_closing)
{
    // A frame is one tick on this path; the wait ends with the effect.
    for (int32_t guard = 0; guard < 100000; ++guard) {
        front_end_state.frame_ticks = 1;
        if (step_closing) step_icon_close_animations(screen);
        draw_objects_frame();
        if (objects_finished()) return;
    }
}

void open_background(menu_screen* screen)
{
    // Asked before our own object is created, so that the answer concerns the screen before this
    // one.
    g_over_previous = any_3d_object_active() != 0;
    uint32_t* pixels = load_display_picture(screen->pictures[1]);
    if (g_over_previous)
        g_background = create_3d_object(pixels, 0, 0, 0);
    else
        g_background = create_3d_object(pixels, 0, arrival_effect_table[host_rand() % 3], 0);
    // load_display_picture hands over a buffer that is released with std::free, not free_mem.
    std::free(pixels);
}

// Over nothing, our background is shown and plays the effect it was created with. Over an older
// object, that one plays the swap effect while ours stays hidden.
void bring_in_hardware()
{
    if (!g_over_previous) {
        // The arrival does not use this pair; it is kept for the closing.
        g_kept_pair = open_transition_table[host_rand() % 21];
        show_3d_object(g_background, 0);
        restart_3d_object_timer(g_background, 0);
        run_objects_until_finished(nullptr, false);
        return;
    }
    g_kept_pair = swap_transition_table[host_rand() % 18];
    // The shown object is the oldest: ours was created after it.
    start_3d_object(-1, 0, g_kept_pair.grid, g_kept_pair.effect);
    restart_3d_object_timer(-1, 0);
    run_objects_until_finished(nullptr, false);
    // The old object goes once its effect has ended, and ours is shown after that. Clearing
    // g_over_previous records that our background now stands alone.
    free_3d_object(-1, 0);
    g_over_previous = false;
    show_3d_object(g_background, 0);
}

} // namespace

// Returns an alloc_mem buffer of SCREEN_WIDTH x SCREEN_HEIGHT palette indices that the caller
// frees with free_mem, and fills palette from the file. A smaller picture sits at the top left
// with index 0 around it; a larger one loses its right and bottom edges.
uint8_t* load_screen_picture(const char* path, uint8_t palette[768])
{
    uint32_t size = 0;
    uint8_t* file = load_file(data_path(path), &size);
    uint32_t w = 0, h = 0;
    std::string fault;
    uint8_t* picture = file ? load_iff_picture_sized(file, size, palette, &w, &h, &fault) : nullptr;
    if (file) free_mem(file);
    // The copy below reads picture without another test, so it counts on this call not returning.
    // For a file that could not be loaded at all, fault is still empty here.
    if (!picture) refuse_data_file("load_screen_picture", path, fault);
    auto* out = static_cast<uint8_t*>(alloc_mem(SCREEN_WIDTH * SCREEN_HEIGHT, "Screen picture"));
    std::memset(out, 0, SCREEN_WIDTH * SCREEN_HEIGHT);
    const uint32_t rows = h < SCREEN_HEIGHT ? h : SCREEN_HEIGHT, columns = w < SCREEN_WIDTH ? w : SCREEN_WIDTH;
    for (uint32_t y = 0; y < rows; ++y) std::memcpy(out + size_t(y) * SCREEN_WIDTH, picture + size_t(y) * w, columns);
    free_mem(picture);
    return out;
}

const ScreenSurfaces& screen_surfaces() { return g_surfaces; }
const uint8_t* screen_alpha_table() { return g_alpha_table; }
const uint8_t* next_screen_picture() { return g_next_picture; }

// The picture at the display's size, as the 3D objects take it.
uint32_t* load_display_picture(const char* path)
{
    uint32_t w = 0, h = 0;
    std::string fault;
    uint32_t* pixels = load_image_file(path, &w, &h, &fault);
    // The screen cannot be shown without it: the end names the file, and
    // what is wrong with one that is there.
    if (!pixels && !fault.empty()) refuse_data_file("load_display_picture", image_file_read_for(path).c_str(), fault);
    if (!pixels) refuse_missing_data_file("load_display_picture", image_file_read_for(path).c_str());
    const uint32_t dw = static_cast<uint32_t>(layer_screen_width()), dh = static_cast<uint32_t>(layer_screen_height());
    // Both results, this one and the fitted copy, are freed by the caller with std::free.
    if (w == dw && h == dh) return pixels;
    auto* fitted = static_cast<uint32_t*>(try_alloc_untracked(size_t(dw) * dh * 4));
    if (!fitted) {
        std::free(pixels);
        memory_refused(uint64_t(dw) * dh * 4, ("load_display_picture: " + std::string(path) + " at the display's size").c_str());
    }
    // Nearest source pixel by whole-number division. From 640 to 1280 wide, x = 1279 gives 1279 *
    // 640 / 1280 = 639, the last source column; as x is below dw, the result stays below w.
    for (uint32_t y = 0; y < dh; ++y)
        for (uint32_t x = 0; x < dw; ++x) fitted[size_t(y) * dw + x] = pixels[size_t(y * h / dh) * w + x * w / dw];
    std::free(pixels);
    return fitted;
}

int32_t renderer_index() { return sprite_hardware_switch ? 1 : 0; }
menu_screen* screen_being_run() { return g_running; }
menu_screen* parent_screen() { return g_parent; }

// left_down holds as long as the button does, left_pressed just for a new press. The position is
// turned from 640 x 480 into display pixels to match the icon rectangles.
void read_front_end_pointer()
{
    poll_mouse();
    icon_input.x = scale_x_from_640(mouse_state.x);
    icon_input.y = scale_y_from_480(mouse_state.y);
    icon_input.left_down = (mouse_state.buttons & MOUSE_LEFT) != 0;
    icon_input.left_pressed = (mouse_state.new_buttons & MOUSE_LEFT) != 0;
}

// Asks for a backdrop behind the next box, so it must be called before that box is run. It does
// not touch shade_tables, without which the software path darkens nothing.
void set_screen_parameters(int32_t first, int32_t second, int32_t width, int32_t height, int32_t bevel_style)
{
    overlay_backdrop.first = first;
    overlay_backdrop.second = second;
    overlay_backdrop.width = width;
    overlay_backdrop.height = height;
    overlay_backdrop.bevel_style = bevel_style;
    overlay_backdrop.requested = 1;
}

// Null counts as an empty name, and then the 3D path loads no shade. The name stays for later
// boxes until it is replaced or the runner is reset.
void set_overlay_texture_name(const char* name) { g_overlay_texture_name = name ? name : ""; }

void free_next_screen_picture()
{
    if (g_next_picture) free_mem(g_next_picture);
    g_next_picture = nullptr;
}

// Runs from the sprite queue during a flush, so it saves the three render states it changes and
// puts them back for the sprites after it.
void draw_overlay_shade(intptr_t, int16_t, int16_t, float)
{
    if (overlay_texture < 0) return;
    const uint32_t filter = get_bilinear_filter(), z = get_z_buffer(), blend = get_alpha_blend();
    set_bilinear_filter(0);
    set_z_buffer(0);
    set_alpha_blend(1);
    const float hw = static_cast<float>(layer_screen_width()) / 2, hh = static_cast<float>(layer_screen_height()) / 2;
    // Here the origin is the centre of the display: on one 640 wide, a backdrop at 100 starts at
    // 100 - 320 = -220.
    const float left = overlay_backdrop.second - hw, top = overlay_backdrop.first - hh;
    const float right = left + overlay_backdrop.width, bottom = top + overlay_backdrop.height;
    float xyz[12] = {left, top, 0, right, top, 0, right, bottom, 0, left, bottom, 0};
    const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    const uint8_t rgba[16] = {255, 255, 255, 192, 255, 255, 255, 192, 255, 255, 255, 192, 255, 255, 255, 192};
    // Two triangles sharing the diagonal from top left to bottom right.
    const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    bind_texture(overlay_texture);
    set_vertex_array(4, 1, xyz);
    set_texcoord_array(4, 1, uv);
    set_colour_array(4, 1, rgba);
    draw_vertex_arrays(6, indices);
    set_bilinear_filter(filter);
    set_z_buffer(z);
    set_alpha_blend(blend);
}

namespace {

// The box's backdrop darkened (or a bevelled panel) on the new background.
void darken_backdrop(uint8_t* background)
{
    const OverlayBackdrop& b = overlay_backdrop;
    if (!b.shade_tables) return;
    // The software order: left, top.
    if (b.bevel_style == 0)
        remap_screen_rect(b.first, b.shade_tables, background, b.second, b.width, b.height);
    else
        draw_bevel_panel(b.first, b.shade_tables, background, b.second, b.width, b.height, b.bevel_style);
}

// A box on the software path: the parent's picture, icons and all, becomes
// the box's background, with the backdrop darkened into it.
void open_software_overlay()
{
    if (menu_screen* parent = g_parent) {
        // With SCREEN_POINTER off, whatever is drawn for that flag stays out of the picture copied
        // below. Two passes bring both buffers of the display to the same picture.
        parent->flags &= ~SCREEN_POINTER;
        for (int pass = 0; pass < 2; ++pass) {
            draw_icons(parent);
            flush_sprites();
            present();
        }
        parent->flags |= SCREEN_POINTER;
    }
    hide_sub_menu_icons();
    // The parent's pair changes owner here, and g_surfaces gets a new pair at once;
    // close_front_end_screen moves the old one back.
    g_parent_surfaces = g_surfaces;
    g_surfaces = create_surface_pair();
    copy_from_screen(g_surfaces.background);
    if (overlay_backdrop.requested) {
        darken_backdrop(g_surfaces.background->pixels.data());
        copy_to_screen(g_surfaces.background);
        present();
        // The first copy was flipped to the front, so the buffer now behind gets the darkened
        // picture as well.
        copy_to_screen(g_surfaces.background);
    }
    copy_surface(g_surfaces.background, g_surfaces.work);
    use_work_surface(g_surfaces);
}

// pictures[0] is this path's picture, pictures[1] the 3D path's. The work surface starts as a copy
// of the background, and from then on the icons are drawn over it.
void open_software_background(menu_screen* screen)
{
    g_surfaces = create_surface_pair();
    if ((screen->flags & SCREEN_PICTURE) && screen->pictures && screen->pictures[0]) {
        uint8_t palette[768] = {};
        uint8_t* picture = load_screen_picture(screen->pictures[0], palette);
        copy_palette_entries(palette, 0, 256);
        copy_rows(picture, SCREEN_WIDTH, g_surfaces.background->pixels.data(), g_surfaces.background->pitch);
        free_mem(picture);
    }
    copy_surface(g_surfaces.background, g_surfaces.work);
    use_work_surface(g_surfaces);
}

// The picture the closing transition runs to, with its own palette.
void load_next_screen_picture(menu_screen* screen)
{
    // The previous picture outlives its own transition, so it is dropped here before this screen
    // decides whether it needs one.
    free_next_screen_picture();
    free_next_palette();
    if (!screen->transition_effect || hardware() || !screen->next_pictures || !screen->next_pictures[0]) return;
    g_next_palette = static_cast<uint8_t*>(alloc_mem(768, "Next screen palette"));
    g_next_picture = load_screen_picture(screen->next_pictures[0], g_next_palette);
}

// The tables are worked out from the palette as it stands, so they have to be built after the last
// palette change of the opening.
void build_alpha_table()
{
    free_alpha_table();
    g_alpha_table = static_cast<uint8_t*>(alloc_mem(ALPHA_TABLES * 256, "Alpha lookup table"));
    for (int32_t i = 0; i < ALPHA_TABLES; ++i)
        build_shade_table(shadow_palette(), g_alpha_table + 256 * i, ALPHA_TINT + ALPHA_TINT_STEP * uint32_t(i));
    set_sprite_alpha_table(g_alpha_table);
}

} // namespace

// Builds the screen in an order its parts depend on: the icon table, the icon copies, the focus,
// the background and palettes, then on_open, which can therefore rely on all of them.
void open_front_end_screen(menu_screen* screen)
{
    const bool overlay = screen->flags & SCREEN_OVERLAY;
    screen_needs_redraw = 0;
    move_pointer_to = move_cursor;
    // Sprites and text are laid out on the 640 x 480 screen.
    if (hardware()) set_sprite_option(1);
    if (!overlay) {
        g_parent = screen;
    } else {
        // The box gets an icon table of its own, so its icons must be added after this.
        // restore_sub_menu_table in the closing is the other half.
        create_sub_menu_table();
        if (!hardware()) {
            open_software_overlay();
        } else if (!g_overlay_texture_name.empty()) {
            uint32_t bits, alpha;
            get_texture_format(&bits, &alpha);
            // The shade is loaded in a texture format of its own; the former one is put back so
            // that later textures are not affected.
            set_texture_format(16, 1);
            overlay_texture = find_or_load_texture(g_overlay_texture_name.c_str());
            set_texture_format(bits, alpha);
        }
    }
    screen->title_anim = screen->title_open_anim;
    screen->title_time = 0;
    const int32_t w = scale_x_from_640(640), h = scale_y_from_480(480);
    for (int32_t i = 0; i < screen->count; ++i) {
        menu_screen_entry& e = screen->entries[i];
        // The template stays untouched and the screen can be opened again; the entry owns the copy
        // until the closing frees it.
        e.copy = copy_icon(*e.icon_template, "Transient icon copy");
        const bool pixels = e.copy->flags & ICON_PIXEL_POSITION;
        // Positions are laid out for 640 x 480 unless the icon asks for pixels: x = 320 on a
        // display 1280 wide becomes 320 * 1280 / 640 = 640.
        add_child_icon(e.copy, pixels ? e.x : e.x * w / 640, pixels ? e.y : e.y * h / 480, e.group);
        if (e.copy->open_anim) start_icon_open_animation(e.copy);
    }
    // Has to follow the loop above, since the focus goes to the copy and not to the template.
    if (screen->focus_entry && screen->focus_entry->copy) {
        active_icon_table.focus_icon = screen->focus_entry->copy;
        active_icon_table.focus_group = screen->focus_entry->group;
        const menu_icon* f = screen->focus_entry->copy;
        move_cursor((f->rect_left + f->rect_right) / 2, (f->rect_top + f->rect_bottom) / 2);
    }
    if (!overlay) {
        if (!hardware())
            open_software_background(screen);
        else if ((screen->flags & SCREEN_PICTURE) && screen->pictures && screen->pictures[1])
            open_background(screen);
        if (screen->flags & SCREEN_PICTURE) {
            load_next_screen_picture(screen);
            if (base_palette_file) load_palette_file("open_front_end_screen", base_palette_file, 0, 1, 256);
            // Loaded after the base palette, so that its colours stand at entries 224 to 255.
            if (top_palette_file)
                load_palette_file("open_front_end_screen", top_palette_file, TOP_PALETTE_FIRST, TOP_PALETTE_COLOURS,
                                  TOP_PALETTE_COLOURS);
            if (!hardware()) show_work_surface();
        }
    }
    screen->on_open ? screen->on_open(screen) : void();
    // The time spent loading is thrown away, or it would count as the length of the first frame.
    reset_tick_counter();
    active_icon_table.changed = 0;
    // Comes last because on_open may still have changed the palette.
    if (!overlay && !hardware() && (screen->flags & SCREEN_PICTURE)) build_alpha_table();
}

// Undoes the opening. The order matters: the icons leave the table before they are freed, and the
// last software frames are drawn before the surfaces under them are released.
void close_front_end_screen(menu_screen* screen)
{
    const bool overlay = screen->flags & SCREEN_OVERLAY;
    for (int32_t i = 0; i < screen->count; ++i) {
        menu_screen_entry& e = screen->entries[i];
        if (!e.copy) continue;
        remove_icon(e.copy);
        free_icon(e.copy);
        e.copy = nullptr;
    }
    if (screen->on_close) screen->on_close(screen);
    // The toolkit's hooks belong to the screen that set them.
    list_scroll_up_hook = list_scroll_down_hook = list_page_up_hook = list_page_down_hook = nullptr;
    value_left_hook = value_right_hook = nullptr;
    // With the icons gone from the table, these frames let the sprite layer put the work picture
    // back where they stood.
    if (!hardware())
        for (int32_t f = 0; f < CLOSING_FRAMES; ++f) {
            draw_icons(screen);
            flush_sprites();
            present();
        }
    if (!overlay) {
        if (!hardware()) {
            release_surface_pair(g_surfaces);
            free_alpha_table();
        }
        clear_text_sprites();
        return;
    }
    if (!hardware()) release_surface_pair(g_surfaces);
    if (overlay_texture >= 0) release_texture(overlay_texture, 1);
    overlay_texture = -1;
    // The parent's icon table must be back before its icons are drawn again below.
    restore_sub_menu_table();
    if (!hardware()) {
        // The pair returns to its place and the spare is emptied, so that the same surfaces are
        // not released twice.
        g_surfaces = g_parent_surfaces;
        g_parent_surfaces = ScreenSurfaces{};
        use_work_surface(g_surfaces);
        // The darkened backdrop is painted over with the parent's own picture.
        if (overlay_backdrop.requested && g_parent && g_surfaces.work) {
            g_parent->flags &= ~SCREEN_POINTER;
            for (int pass = 0; pass < 2; ++pass) {
                copy_to_screen(g_surfaces.work);
                draw_icons(g_parent);
                flush_sprites();
                present();
            }
            g_parent->flags |= SCREEN_POINTER;
        }
    }
    // Cleared last, because the repainting above still asks whether there was a backdrop.
    overlay_backdrop.requested = 0;
}

namespace {

// The next screen's picture comes in over the old one: its colours go into
// the upper half of the palette and its pixels are shifted up to them for
// the run, then the colours move down to where the picture's own indices
// will find them.
void run_next_screen_transition(menu_screen* screen)
{
    // The picture's first 128 colours go to entries 128 to 255, so its pixels must use indices
    // below 128. The caller has made sure that both the picture and its palette are there.
    copy_palette_entries(g_next_palette, 128, 128);
    set_palette_6bit(shadow_palette(), 0, 256);
    const uint32_t n = SCREEN_WIDTH * SCREEN_HEIGHT;
    for (uint32_t i = 0; i < n; ++i) g_next_picture[i] = static_cast<uint8_t>(g_next_picture[i] + 128);
    run_screen_transition(g_surfaces.background->pixels.data(), g_next_picture, screen->transition_effect);
    // Adding 128 again undoes the shift, because a byte wraps at 256: index 5 became 133 for the
    // run, and 133 + 128 = 261 wraps to 5.
    for (uint32_t i = 0; i < n; ++i) g_next_picture[i] = static_cast<uint8_t>(g_next_picture[i] + 128);
    copy_palette_entries(g_next_palette, 0, 128);
    set_palette_6bit(shadow_palette(), 0, 128);
    // The palette is finished with, but the picture stays and next_screen_picture can still hand
    // it out.
    free_next_palette();
}

// A screen's name, said as it comes up (host_screen_shown): its picture's
// file name without folder or extension ("controller_setup"), the 3D path's
// where it has one, or a box's (which has no picture) or a plain menu's.
constexpr const char* BOX_SCREEN_NAME = "message box";
constexpr const char* PLAIN_SCREEN_NAME = "menu";
// At least one of the two names must be there.
std::string picture_name(const char* const* pictures)
{
    std::string name = pictures[1] ? pictures[1] : pictures[0];
    // Without a folder find_last_of gives npos, and npos + 1 is 0, so nothing is erased. In the
    // same way a name without a dot is kept whole below.
    name.erase(0, name.find_last_of("\\/") + 1);
    return name.substr(0, name.rfind('.'));
}
std::string screen_name(const menu_screen* screen)
{
    if (screen->pictures && (screen->pictures[0] || screen->pictures[1])) return picture_name(screen->pictures);
    return (screen->flags & SCREEN_OVERLAY) ? BOX_SCREEN_NAME : PLAIN_SCREEN_NAME;
}

} // namespace

std::vector<std::string> front_end_screen_names()
{
    std::vector<std::string> names{BOX_SCREEN_NAME, PLAIN_SCREEN_NAME, MATCH_SCREEN_NAME, LOADING_SCREEN_NAME};
    for (const auto& pictures : MENU_PICTURES) names.push_back(picture_name(pictures));
    // std::unique drops equal neighbours only, so the names must be sorted first.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// Returns when the screen is over, with the answer in front_end_state.result. It may be called
// from inside another screen's frame, as a box is; the outer screen, the flags and the open scene
// are put back at the end.
void run_front_end_screen(menu_screen* screen)
{
    const bool overlay = screen->flags & SCREEN_OVERLAY;
    menu_screen* outer = g_running;
    if (overlay) front_end_state.overlay_open = 1;
    bool begin_again = false;
    // A box started from a 3D frame finds that frame's scene still open. It is ended here, as the
    // loop below opens its own, and begun again before returning.
    if (hardware() && scene_depth() != 0) {
        end_scene();
        begin_again = true;
    }
    // The closing takes SCREEN_POINTER off, so the flags are kept for the next run of the same
    // screen.
    const uint16_t saved_flags = screen->flags;
    g_running = screen;
    open_front_end_screen(screen);
    front_end_state.frame_ticks = 0;
    reset_tick_counter();
    // Cleared after the opening, so a result set by on_open does not end the screen.
    front_end_state.result = 0;
    read_front_end_pointer();
    // A screen takes only the presses made on it: a key tapped before it
    // opened, or while it comes in (an arrow tapped as the match leaves for
    // its pause menu), is let go here and again as it stands. A key still
    // held is read as held.
    forget_taps_made_so_far();
    front_end_screen_input(screen);
    if (!hardware() && !overlay) {
        update_icon_states(screen);
        draw_icons(screen);
        flush_sprites();
        present();
    }
    if (!overlay) {
        if (hardware()) {
            if (g_background >= 0) bring_in_hardware();
        } else {
            // The fade scales from this copy of the full colours, not from the dimmed ones of the
            // step before. Levels 12 to 252 in steps of 12 make 21 frames; the whole palette set
            // afterwards covers the last bit up to full strength.
            std::memcpy(g_fade_source, shadow_palette(), sizeof g_fade_source);
            for (int32_t level = 12; level <= 252; level += 12) {
                front_end_state.frame_ticks = get_elapsed_ticks();
                if (screen->on_frame) screen->on_frame(screen);
                draw_icons(screen);
                flush_sprites();
                set_palette_level(0, 255, g_fade_source, level);
                present();
            }
        }
    }
    if (!hardware()) set_palette_6bit(shadow_palette(), 0, 256);
    forget_taps_made_so_far();
    host_screen_shown(screen_name(screen).c_str());
    // A frame runs on_frame, then reads the pointer and keys, then draws the icons, so a press
    // shows in the same frame.
    while (front_end_state.result == 0) {
        if (hardware()) {
            front_end_state.frame_ticks = 1;
            begin_scene();
            draw_3d_objects();
            if (screen->on_frame) screen->on_frame(screen);
            read_front_end_pointer();
            front_end_screen_input(screen);
            draw_frame_icons(screen);
            end_scene();
            // Done after end_scene, with no scene open while the device is chosen. The key is
            // cleared so that one press opens the choice once.
            if (key_state[KEY_F12] & 0x80) {
                select_3d_device();
                pump_messages();
                key_state[KEY_F12] = 0;
            }
        } else {
            // This path counts the ticks that really passed, where the 3D path takes a frame as
            // one tick.
            front_end_state.frame_ticks = get_elapsed_ticks();
            if (screen->on_frame) screen->on_frame(screen);
            read_front_end_pointer();
            front_end_screen_input(screen);
            update_icon_states(screen);
            draw_icons(screen);
            flush_sprites();
            // The display lost its pictures while the program was away.
            if (screen_needs_redraw && g_surfaces.work) {
                copy_to_screen(g_surfaces.work);
                present();
                copy_to_screen(g_surfaces.work);
                screen_needs_redraw = 0;
            }
        }
        present();
        if (key_state[KEY_ESCAPE] & 0x80) {
            // The press reaches the table twice, by its window message and by
            // the keyboard's buffer: both are taken here.
            poll_keyboard();
            key_state[KEY_ESCAPE] = 0;
            front_end_state.result = 2;
            // Escape means result 2. Without a default action the screen ends at once; with one,
            // the action has the last word, since putting result back to 0 keeps the loop going.
            if (!front_end_state.default_action) break;
            front_end_state.default_action(screen);
        }
    }
    if (!overlay) {
        start_icon_close_animations(screen);
        screen->flags &= ~SCREEN_POINTER;
        if (hardware()) {
            const int32_t e = g_kept_pair.effect;
            // Effects 23 to 25 carry the background off, and it is freed. After any other it stays
            // on show, so that the next screen's open_background finds it there and swaps it for
            // its own.
            if (g_background >= 0 && e >= 23 && e <= 25) {
                start_3d_object(g_background, 0, g_kept_pair.grid, e);
                restart_3d_object_timer(g_background, 0);
                run_objects_until_finished(screen, true);
                free_3d_object(g_background, 0);
                g_background = -1;
            } else {
                step_icon_close_animations(screen);
                draw_objects_frame();
            }
        } else {
            // Read afresh, because the colours may have changed while the screen ran. Levels 255
            // down to 3 make 22 frames, and level 0 follows on its own.
            read_palette_6bit(0, 256, g_fade_source);
            for (int32_t level = 255; level >= 3; level -= 12) {
                step_icon_close_animations(screen);
                front_end_state.frame_ticks = get_elapsed_ticks();
                if (screen->on_frame) screen->on_frame(screen);
                draw_icons(screen);
                flush_sprites();
                set_palette_level(0, 255, g_fade_source, level);
                present();
            }
            set_palette_level(0, 255, g_fade_source, 0);
            if (g_next_picture && g_next_palette) run_next_screen_transition(screen);
        }
    }
    close_front_end_screen(screen);
    screen->flags = saved_flags;
    if (begin_again) begin_scene();
    g_running = outer;
    front_end_state.overlay_open = 0;
}

// Turns the keys into focus moves, list paging and value changes. Besides the main loop it is
// called once before the screen comes in, which sets nav_keys.last, so a key held since earlier is
// not taken for a new press in the loop.
void front_end_screen_input(menu_screen* screen)
{
    NavigationKeys& n = nav_keys;
    n.keys = read_key_flags();
    // Keys down now that were not down last time: 0101 after 0001 leaves 0100.
    n.keys_new = static_cast<uint8_t>(n.keys & ~n.last);
    // Any change in the set of held keys starts the long delay again.
    if (n.keys == 0 || n.keys != n.last) {
        n.repeat = REPEAT_DELAY;
    } else {
        n.repeat -= front_end_state.frame_ticks;
        // Counted so that a held key repeats 32 ticks after the press, then
        // every 3.
        if (n.repeat <= 0) {
            // Set, not added to, so a slow frame gives one repeat at most: 2 ticks left less 5
            // makes -3, and the next repeat is 3 ticks away.
            n.repeat = REPEAT_PERIOD;
            // The lower four flags repeat; the others count once per press.
            n.keys_new = static_cast<uint8_t>(n.keys_new | (n.keys & 0x0F));
        }
    }
    n.last = n.keys;
    icon_input.keys = n.keys;
    icon_input.keys_new = n.keys_new;

    ActiveIconTable& t = active_icon_table;
    menu_icon* before = t.focus_icon;
    // Decided by the icon focused at the start of the frame. On such an icon left and right go to
    // the value hooks, and up and down alone move the focus.
    const bool value_keys = before && (before->flags & ICON_VALUE_KEYS);
    if (!value_keys) {
        if (n.keys_new & (KEY_FLAG_UP | KEY_FLAG_LEFT)) set_focus_to(focus_previous_icon(screen));
        if (n.keys_new & (KEY_FLAG_DOWN | KEY_FLAG_RIGHT)) set_focus_to(focus_next_icon(screen));
    } else {
        if ((n.keys_new & KEY_FLAG_LEFT) && value_left_hook) value_left_hook(screen);
        if ((n.keys_new & KEY_FLAG_RIGHT) && value_right_hook) value_right_hook(screen);
        if (n.keys_new & KEY_FLAG_UP) set_focus_to(focus_previous_icon(screen));
        if (n.keys_new & KEY_FLAG_DOWN) set_focus_to(focus_next_icon(screen));
    }
    // Bit 0x80 in the focus group marks a scrolling list, the one place where the page keys work.
    if (t.focus_group & 0x80) {
        for (int pass = 0; pass < 2; ++pass) {
            const uint8_t key = pass ? KEY_PAGE_DOWN : KEY_PAGE_UP;
            if (!key_state[key]) continue;
            // Cleared so that one press turns one page, even without a hook to take it.
            key_state[key] = 0;
            ScreenFn hook = pass ? list_page_down_hook : list_page_up_hook;
            if (hook) hook(screen);
            // The list has moved, so the clipping marks must be renewed before a visible row is
            // looked for.
            mark_clipped_icons();
            if (menu_icon* first = first_focusable_icon(screen)) set_focus_to(first);
        }
    }
    if (key_state[KEY_TAB]) {
        key_state[KEY_TAB] = 0;
        if (key_state[KEY_LEFT_SHIFT] || key_state[KEY_RIGHT_SHIFT])
            focus_previous_group(screen);
        else
            focus_next_group(screen);
    }
    // The pointer follows the focus just when it has changed; moving it in every frame would hold
    // the mouse fast on the focused icon.
    if (t.focus_icon && t.focus_icon != before)
        move_cursor((t.focus_icon->rect_left + t.focus_icon->rect_right) / 2,
                    (t.focus_icon->rect_top + t.focus_icon->rect_bottom) / 2);
}

menu_icon* first_focusable_icon(menu_screen*)
{
    for (const IconSlot& s : active_icon_table.slots)
        if (focusable_in_group(s)) return s.icon;
    return nullptr;
}

menu_icon* last_focusable_icon(menu_screen*)
{
    for (int32_t i = ICON_TABLE_SLOTS - 1; i >= 0; --i)
        if (focusable_in_group(active_icon_table.slots[i])) return active_icon_table.slots[i].icon;
    return nullptr;
}

namespace {

// The focus steps to the focusable icon after the focused one in the
// table's order (or before it): at the end of a scrolling list the list
// scrolls on, else the focus comes round to the first (or last).
menu_icon* step_focus(menu_screen* screen, bool forward)
{
    ActiveIconTable& t = active_icon_table;
    // Going backwards reads the table from its far end, so the same loops serve both directions.
    const auto slot = [&](int32_t k) -> const IconSlot& { return t.slots[forward ? k : ICON_TABLE_SLOTS - 1 - k]; };
    // With no focus, the first suitable icon met is taken. Otherwise the search must pass the
    // focused one: with icons in slots 2, 5 and 9 and the focus on 5, forward gives 9 and backward
    // gives 2.
    bool passed = t.focus_icon == nullptr;
    for (int32_t k = 0; k < ICON_TABLE_SLOTS; ++k) {
        const IconSlot& s = slot(k);
        if (!focusable_for_keys(s)) continue;
        if (passed) return s.icon;
        if (s.icon == t.focus_icon) passed = true;
    }
    // Reached when no suitable icon lies beyond the focus. The hook moves the list, and the focus
    // then goes to the row at that end.
    if (const ScreenFn scroll = forward ? list_scroll_down_hook : list_scroll_up_hook; (t.focus_group & 0x80) && scroll) {
        scroll(screen);
        mark_clipped_icons();
        return forward ? last_focusable_icon(screen) : first_focusable_icon(screen);
    }
    // Comes round: from slot 9 in the example above, forward gives 2.
    for (int32_t k = 0; k < ICON_TABLE_SLOTS; ++k)
        if (focusable_for_keys(slot(k))) return slot(k).icon;
    return t.focus_icon;
}

} // namespace

menu_icon* focus_previous_icon(menu_screen* screen) { return step_focus(screen, false); }
menu_icon* focus_next_icon(menu_screen* screen) { return step_focus(screen, true); }

namespace {

// Finds the nearest group number beyond the current one, or the one at the other end when there is
// none. With groups 1, 3 and 5, forward from 3 gives 5 and from 5 gives 1; backward from 1 gives
// 5. Unlike step_focus it sets the focus itself.
menu_icon* move_group(bool forward)
{
    ActiveIconTable& t = active_icon_table;
    // Groups are ordered by their low seven bits, so the list bit 0x80 does not affect the order.
    const int32_t now = t.focus_group & 0x7F;
    int32_t best = -1, wrap = -1;
    for (const IconSlot& s : t.slots) {
        if (!groupable(s)) continue;
        const int32_t g = s.group & 0x7F;
        if (forward) {
            if (g > now && (best < 0 || g < best)) best = g;
            if (wrap < 0 || g < wrap) wrap = g;
        } else {
            if (g < now && (best < 0 || g > best)) best = g;
            if (wrap < 0 || g > wrap) wrap = g;
        }
    }
    const int32_t chosen = best >= 0 ? best : wrap;
    if (chosen < 0 || chosen == now) return t.focus_icon;
    for (const IconSlot& s : t.slots) {
        if (!groupable(s) || (s.group & 0x7F) != chosen) continue;
        // The slot's whole group is stored, with bit 0x80, as the page keys and the focus tests
        // need it.
        t.focus_group = s.group;
        t.focus_icon = s.icon;
        return s.icon;
    }
    return t.focus_icon;
}

} // namespace

menu_icon* focus_next_group(menu_screen*) { return move_group(true); }
menu_icon* focus_previous_group(menu_screen*) { return move_group(false); }

// Puts the runner back to its starting state and frees the surfaces and buffers it owns. The
// release functions accept empty pairs and null buffers, so it can be called before a screen has
// been opened, or twice.
void reset_screen_runner()
{
    overlay_backdrop = OverlayBackdrop{};
    overlay_texture = -1;
    list_scroll_up_hook = list_scroll_down_hook = list_page_up_hook = list_page_down_hook = nullptr;
    value_left_hook = value_right_hook = nullptr;
    nav_keys = NavigationKeys{};
    g_running = g_parent = nullptr;
    g_overlay_texture_name.clear();
    g_kept_pair = TransitionPair{};
    g_background = -1;
    g_over_previous = false;
    move_pointer_to = move_cursor;
    release_surface_pair(g_surfaces);
    release_surface_pair(g_parent_surfaces);
    free_alpha_table();
    free_next_screen_picture();
    free_next_palette();
    std::memset(g_fade_source, 0, sizeof g_fade_source);
}
