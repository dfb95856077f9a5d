// The kick power and countdown bars, the 8-bit bar bitmaps and the text
// block formatter.
#include "display/hud.h"

#include "display/hud_draw.h"
#include "gl3d/sprite_queue.h"
#include "match/man_behaviours.h"
#include "match/match_flow.h"
#include "match/match_hooks.h"
#include "match/match_records.h"
#include "match/match_setup.h"
#include "match/match_watches.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "players/behaviour_handlers.h"
#include "screen/screen_flip.h"
#include "screen/surface.h"
#include "display/bar_models.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

PowerBar power_bar;
CountdownBar countdown_bar;
BarPlacement bar_placements[MAX_BAR_PLACEMENTS];
int32_t bar_placement_count;
int32_t power_marker_position;
HudBitmap powerbar_bitmaps[5];
int32_t fight_bar_x[4];


void draw_run_up_bar(Surface* frame)
{
    const MatchGlobals& g = match_globals;
    if (!frame || g.meter_phase == 0 || g.meter_max <= 0)
        return;
    constexpr int32_t width = 240, height = 20, lead = 40, above_bottom = 50;
    constexpr uint8_t back = 7, fill = 0xA2;
    const int32_t run_up = std::clamp(g.meter_value, 0, g.meter_max);
    const int32_t filled = lead + static_cast<int32_t>(static_cast<int64_t>(width - lead) * run_up / g.meter_max);
    int32_t pitch = 0;
    uint8_t* pixels = lock_surface(frame, &pitch, nullptr);
    if (!pixels)
        return;
    const int32_t left = (frame->width - width) / 2, top = frame->height - above_bottom - height;
    for (int32_t y = std::max(0, top); y < top + height && y < frame->height; ++y)
        for (int32_t x = std::max(0, left); x < left + width && x < frame->width; ++x)
            pixels[y * pitch + x] = x - left < filled ? fill : back;
    unlock_surface(frame, pixels);
}

namespace {

const char* const powerbar_files[5] = {
    "game_gfx\\software\\powerbar_yellow.bmp",           "game_gfx\\software\\powerbar_orange.bmp",
    "game_gfx\\software\\powerbar_yellow_vert_ends.bmp", "game_gfx\\software\\powerbar_orange_vert_ends.bmp",
    "game_gfx\\software\\powerbar_marker.bmp",
};
enum { BAR_YELLOW, BAR_ORANGE, BAR_YELLOW_ENDS, BAR_ORANGE_ENDS, BAR_MARKER };

void place(int32_t bar, float x, float y, int32_t height, int32_t width, float fill, int32_t picture)
{
    if (bar_placement_count < MAX_BAR_PLACEMENTS)
        bar_placements[bar_placement_count++] = {bar, x, y, height, width, fill, picture};
}

// Each fighter's bar filled from the stamina he has left of what he brought
// to the fight, on the countdown bar's rows: the first man's above.
void place_fight_bars()
{
    const MatchGlobals& g = match_globals;
    const int32_t length = fight_bar_x[3] - fight_bar_x[2];
    if (length <= 0) return;
    const float rows[2] = {-209.0f, -220.0f};
    for (int32_t i = 0; i < 2; ++i) {
        const PlayerSlot* man = g.fight_pair[i];
        if (!man) continue;
        const int32_t most = man->fight_stamina_max;
        const double fill = most > 0 ? 100.0 * std::clamp<int32_t>(man->fight_stamina, 0, most) / most : 0.0;
        place(i, static_cast<float>(320 - fight_bar_x[i]), rows[i], 10, length, static_cast<float>(fill),
              BAR_ORANGE_ENDS);
    }
}

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) { return le16(p) | static_cast<uint32_t>(le16(p + 2)) << 16; }

// The bars on the 8-bit screen from the bitmaps, at the same places.
void draw_software_bars()
{
    Surface* s = back_surface;
    if (!s || s->bits != 8) return;
    const int32_t w = s->width, h = s->height;
    for (int32_t i = 0; i < bar_placement_count; ++i) {
        const BarPlacement& p = bar_placements[i];
        HudBitmap b = powerbar_bitmaps[p.picture];
        b.mirrored = p.bar == 0;
        const auto x = static_cast<int32_t>(320 - p.x), y = static_cast<int32_t>(240 - p.y);
        draw_bitmap_bar(b, s->pixels.data(), s->pitch, w, h, x, y, p.width, p.fill);
    }
}

void draw_placed_bars()
{
    if (presentation::use_3d_hardware()) {
        // The 2D overlay shows its point (x, y) at the screen pixel
        // (320 + x, 240 + y), the left-to-right model growing leftward from
        // it and both models upward (the front end's bars place themselves
        // so). A placement's point stands at (320 - x, 240 - y) with its bar
        // below it: turned a half turn, it is the other model, at the
        // negated point moved down by the bar's height.
        for (int32_t i = 0; i < bar_placement_count; ++i) {
            const BarPlacement& p = bar_placements[i];
            const float point[2] = {-p.x, -p.y + static_cast<float>(p.height)};
            place_screen_model(1 - p.bar, point, p.height, p.width, p.fill);
        }
        draw_side_bars();
    } else {
        draw_software_bars();
    }
}

} // namespace

void set_fight_bars(int32_t a, int32_t b, int32_t c, int32_t d)
{
    fight_bar_x[0] = a;
    fight_bar_x[1] = b;
    fight_bar_x[2] = c;
    fight_bar_x[3] = d;
}

void open_hud_panel()
{
    if (power_bar.open) return;
    power_bar = PowerBar{1, 640, 480};
    MatchGlobals& g = match_globals;
    g.meter_value = 0;
    g.meter_phase = 0;
    if (g.controlled_man_a) g.meter_max = kick_range(g.controlled_man_a);
}

void open_side_panel(int32_t length)
{
    if (countdown_bar.open) return;
    countdown_bar = CountdownBar{1, 160, 420, match_globals.period_clock, length};
}

void rebase_countdown_bar()
{
    // The clock read 0 as it turned: the ticks the bar had run before it
    // count on after it.
    if (countdown_bar.open) countdown_bar.start_clock = -countdown_bar.start_clock;
}

int32_t countdown_ticks_run()
{
    const MatchGlobals& g = match_globals;
    return g.flow_flags & TIME_ON ? g.period_clock - countdown_bar.start_clock : countdown_bar.start_clock - g.period_clock;
}

void close_hud_panels()
{
    power_bar.open = 0;
    countdown_bar.open = 0;
}

namespace {
// The kick bar was open when the person left for the pause menu.
int32_t kick_panel_marked;
} // namespace

void mark_kick_panel_reopen() { kick_panel_marked = 1; }

void reopen_kick_panel()
{
    // Only the match he left comes back with its set kick: any other set-up
    // starts without a kick bar, and forgets the mark.
    const bool resumed = match_globals.init_mode == INIT_RELOAD_LINEUPS;
    if (kick_panel_marked && resumed) open_hud_panel();
    kick_panel_marked = 0;
}

void kick_panel_values(float* aim_error, float* strength, float* maximum)
{
    const MatchGlobals& g = match_globals;
    // The aim error runs to 32 either way: the panel shows it as a share of that.
    const int32_t error = std::min(std::abs(g.meter_aim_error), 32);
    *aim_error = static_cast<float>(error) * 100.0f / 32.0f;
    *strength = static_cast<float>(g.meter_value);
    *maximum = static_cast<float>(g.meter_max);
}

double keep_kick_bar_rules()
{
    const MatchGlobals& g = match_globals;
    if (power_bar.open) {
        if (g.meter_phase != 0) set_team_clock_mark_15s();
        return -1;
    }
    if (!countdown_bar.open) return -1;
    set_team_clock_mark_20s();
    if (countdown_bar.length == 0) return -1;
    // In time on the period clock counts up: the bar must still fill, or it
    // would hold off the kick's time limit for good.
    const double p = countdown_ticks_run() * 0.5 / countdown_bar.length * 100;
    if (p <= 100) return p;
    if (g.controlled_man_a) set_restart_target(g.controlled_man_a);
    return 100;
}

void run_bar_pass()
{
    MatchGlobals& g = match_globals;
    bar_placement_count = 0;
    const double countdown = keep_kick_bar_rules();
    if (power_bar.open) {
        const double maximum = g.meter_max > 0 ? g.meter_max : 1;
        const double p1 = g.meter_value / maximum * 100;
        place(0, 87.0f, -208.0f, 23, 240, static_cast<float>(p1), BAR_YELLOW);
        if (g.meter_phase == -2) {
            const double s = g.meter_stored;
            const double p2 = (s - g.meter_value) / maximum * 100;
            const double x = 87.0 - s / maximum * 240;
            place(1, static_cast<float>(x), -208.0f, 23, 304, static_cast<float>(p2), BAR_ORANGE);
            power_marker_position = static_cast<int32_t>((320 - x) - (p2 * 3.04 + 201.0));
        }
    } else if (countdown >= 0) {
        place(0, 118.0f, -209.0f, 10, 235, static_cast<float>(countdown), BAR_YELLOW_ENDS);
        place(1, -116.0f, -220.0f, 10, 235, static_cast<float>(countdown), BAR_YELLOW_ENDS);
    }
    draw_placed_bars();
}

void run_fight_bar_pass()
{
    bar_placement_count = 0;
    if (match_globals.match_state == FIGHT) place_fight_bars();
    draw_placed_bars();
}

namespace {

void bar_callback(intptr_t, int16_t, int16_t, float) { run_bar_pass(); }
void fight_bar_callback(intptr_t, int16_t, int16_t, float) { run_fight_bar_pass(); }

// Above the bottom frame's pieces (200), on whose plates the bars stand.
constexpr int16_t OVER_FRAME_DEPTH = 201;

} // namespace

void draw_power_bar_any()
{
    // A fight's health bars and a kick-out's receivers' countdown are drawn
    // over the resting frame on either path, so they wait for the sprites
    // like the hardware path's bars. (The strength bar shows through the
    // kick panel's well, under it.)
    if (match_globals.match_state == FIGHT && !power_bar.open && !countdown_bar.open) {
        queue_sprite_callback(fight_bar_callback, 0, 0, 0, 0, OVER_FRAME_DEPTH, 0);
        return;
    }
    if (!power_bar.open && countdown_bar.open) {
        queue_sprite_callback(bar_callback, 0, 0, 0, 0, OVER_FRAME_DEPTH, 0);
        return;
    }
    if (presentation::use_3d_hardware())
        queue_sprite_callback(bar_callback, 0, 0, 0, 0, 1, 0);
    else
        run_bar_pass();
}

void draw_bitmap_bar(const HudBitmap& b, uint8_t* screen, int32_t pitch, int32_t screen_w, int32_t screen_h,
                     int32_t x, int32_t y, int32_t full_length, double percent)
{
    if (!b.pixels || b.width <= 0 || b.height <= 0) return;
    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;
    int32_t length = static_cast<int32_t>(percent * 0.01 * full_length);
    if (length > b.width) length = b.width;
    for (int32_t row = 0; row < b.height; ++row) {
        const int32_t sy = y + row;
        if (sy < 0 || sy >= screen_h) continue;
        for (int32_t i = 0; i < length; ++i) {
            // Leftward from the point unless mirrored.
            const int32_t sx = b.mirrored ? x + i : x - i;
            const int32_t bx = b.mirrored ? i : b.width - 1 - i;
            if (sx < 0 || sx >= screen_w) continue;
            const uint8_t v = b.pixels[row * b.width + bx];
            if (v) screen[sy * pitch + sx] = v;
        }
    }
}

int32_t bitmap_from_memory(const uint8_t* d, uint32_t size, uint8_t** pixels, int32_t* width, int32_t* height)
{
    *pixels = nullptr;
    *width = *height = 0;
    if (size < 26 || d[0] != 'B' || d[1] != 'M') return 0;
    const uint32_t data_offset = le32(d + 10), header = le32(d + 14);
    int32_t w, h;
    uint32_t bits;
    if (header == 12) {
        w = le16(d + 18);
        h = static_cast<int16_t>(le16(d + 20));
        bits = le16(d + 24);
    } else if (header >= 40 && size >= 54) {
        w = static_cast<int32_t>(le32(d + 18));
        h = static_cast<int32_t>(le32(d + 22));
        bits = le16(d + 28);
        if (le32(d + 30) != 0) return 0; // compressed
    } else {
        return 0;
    }
    const bool top_down = h < 0;
    if (h == INT32_MIN) return 0; // no height to turn it into
    if (top_down) h = -h;
    // Only 8-bit bitmaps make bars.
    if (bits != 8 || w <= 0 || h <= 0 || w > 4096 || h > 4096) return 0;
    const uint32_t stride = (static_cast<uint32_t>(w) + 3) & ~3u;
    if (data_offset > size || static_cast<uint64_t>(stride) * h > size - data_offset) return 0;
    auto* out = static_cast<uint8_t*>(alloc_mem(static_cast<uint32_t>(w * h), "powerbar bitmap"));
    for (int32_t row = 0; row < h; ++row) {
        const int32_t src = top_down ? row : h - 1 - row;
        std::memcpy(out + row * w, d + data_offset + static_cast<size_t>(src) * stride, static_cast<size_t>(w));
    }
    *pixels = out;
    *width = w;
    *height = h;
    return 1;
}

int32_t bitmap_to_surface(const char* path, uint8_t** pixels, int32_t* width, int32_t* height)
{
    *pixels = nullptr;
    *width = *height = 0;
    // A missing bar, or a file that cannot be one, is left undrawn, and said once.
    const char* const lost = "this bar is not drawn";
    if (!data_file_there(path, lost)) return 0;
    if (get_filelength(path) == 0) {
        report_unusable_data_file(path, "the file is empty", lost);
        return 0;
    }
    uint32_t size = 0;
    uint8_t* data = load_file(path, &size);
    const int32_t ok = bitmap_from_memory(data, size, pixels, width, height);
    free_mem(data);
    if (!ok)
        report_unusable_data_file(
            path, "not an uncompressed 8-bit bitmap of at most 4096 x 4096 whose rows the file holds", lost);
    return ok;
}

void load_powerbar_bitmaps()
{
    free_powerbar_bitmaps();
    for (int32_t i = 0; i < 5; ++i) {
        HudBitmap& b = powerbar_bitmaps[i];
        bitmap_to_surface(powerbar_files[i], &b.pixels, &b.width, &b.height);
    }
}

void free_powerbar_bitmaps()
{
    for (HudBitmap& b : powerbar_bitmaps) {
        if (b.pixels) free_mem(b.pixels);
        b = HudBitmap{};
    }
}

// ---- The formatter ----

void release_text_block(TextBlock* block)
{
    for (char*& line : block->lines) {
        if (line) free_mem(line);
        line = nullptr;
    }
    block->count = 0;
}

int32_t format_text_block(TextBlock* block, const char* text, int32_t width)
{
    std::memset(block->lines, 0, sizeof block->lines);
    block->count = 0;
    if (!text || !*text) return 0;
    const int32_t total = hud_text_width(text);
    int32_t balance = total;
    for (int32_t k = 2; balance > width && width > 0; ++k) balance = total / k;
    auto new_line = [block] {
        char* line = static_cast<char*>(alloc_mem(TEXT_BLOCK_LINE_SIZE, "format_array"));
        line[0] = 0;
        block->lines[block->count++] = line;
        return line;
    };
    char* line = new_line();
    size_t used = 0;
    const char* p = text;
    while (*p) {
        while (*p == ' ') ++p;
        if (!*p) break;
        const char* end = p;
        while (*end && *end != ' ') ++end;
        std::string word(p, end);
        const char* rest = end;
        while (*rest == ' ') ++rest;
        if (*rest) word += ' ';
        if (used > 0) {
            const int32_t line_w = hud_text_width(line);
            if ((line_w + hud_text_width(word.c_str()) > width || line_w > balance) && block->count < TEXT_BLOCK_LINES) {
                line = new_line();
                used = 0;
            }
        }
        // A line keeps what fits its buffer.
        const size_t room = TEXT_BLOCK_LINE_SIZE - 1 - used;
        const size_t n = word.size() < room ? word.size() : room;
        std::memcpy(line + used, word.data(), n);
        used += n;
        line[used] = 0;
        p = end;
    }
    return hud_text_height(text);
}
