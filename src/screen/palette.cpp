// The 256-colour palette: 6-bit colours in the program, x 4 on the display,
// and the fades of the software display.
#include "screen/screen.h"

#include "screen/screen_flip.h"
#include "platform/files.h"
#include "platform/memory.h"

#include <cstring>
#include <string>

// Entry values come from 6-bit colours times 4, so the brightest is 252. Only red, green and blue
// are written here; flags keeps its value.
PaletteEntry display_palette[256];
uint8_t working_palette[256][3];
uint8_t saved_palette[768];
int32_t fade_step = 0;

namespace {

void (*g_observer)(const PaletteEntry*) = nullptr;

// The observer runs after set_ddpal, so the surfaces already carry the colours it is shown.
void show_palette()
{
    set_ddpal();
    if (g_observer) g_observer(display_palette);
}

// Keeps first..first+count-1 inside the 256 entries.
bool clamp_range(int32_t& first, int32_t& count)
{
    // Count is shortened before first becomes 0: first -10 with count 30 leaves entries 0 to 19.
    if (first < 0) count += first, first = 0;
    // A first beyond 256 turns count negative here, which the final test rejects along with an
    // empty range.
    if (count > 256 - first) count = 256 - first;
    return count > 0;
}

// Every display entry = palette x level >> 6; level 256 is the palette itself.
void show_at_level(const uint8_t* palette, int32_t level)
{
    if (level < 0) level = 0;
    if (level > 256) level = 256;
    for (int32_t i = 0; i < 256; ++i) {
        // The shift by 6 combines the times 4 with the division by 256: 63 gives 252 at level 256
        // and 126 at level 128.
        display_palette[i].red = static_cast<uint8_t>(palette[3 * i] * level >> 6);
        display_palette[i].green = static_cast<uint8_t>(palette[3 * i + 1] * level >> 6);
        display_palette[i].blue = static_cast<uint8_t>(palette[3 * i + 2] * level >> 6);
    }
    show_palette();
}

bool fades_here() { return screen.display_mode_index == 0; }
// A step of 0 would never end the fade loops, so steps outside 1 to 255 skip them and go straight
// to the final level.
bool step_has_levels() { return fade_step >= 1 && fade_step <= 255; }

void fade_in(const uint8_t* target)
{
    if (step_has_levels())
        for (int32_t level = fade_step; level < 256; level += fade_step) show_at_level(target, level);
    // Shown apart from the loop so that the fade ends exactly on the target: a step of 100 gives
    // 100, 200, then 256.
    show_at_level(target, 256);
}

void fade_out()
{
    // The copy has to be taken before the first level is shown, because show_at_level overwrites
    // display_palette. Scaling each level from this copy also keeps rounding from building up.
    read_palette_6bit(0, 256, saved_palette);
    if (step_has_levels())
        for (int32_t level = 256 - fade_step; level > 0; level -= fade_step) show_at_level(saved_palette, level);
    std::memset(saved_palette, 0, sizeof saved_palette);
    show_at_level(saved_palette, 0);
}

} // namespace

void set_palette_observer(void (*observer)(const PaletteEntry*)) { g_observer = observer; }

void copy_palette_entries(const uint8_t* source, int32_t first, int32_t count)
{
    // Colours that would land below entry 0 are passed over in the source too: with first -2,
    // copying starts 6 bytes in.
    int32_t skip = first < 0 ? -first : 0;
    if (!clamp_range(first, count)) return;
    std::memcpy(working_palette[first], source + 3 * skip, 3 * static_cast<size_t>(count));
}

int32_t load_palette_file(const char* caller, const char* name, int32_t first, int32_t needed, int32_t most)
{
    uint32_t size = 0;
    uint8_t* file = load_file(data_path(name), &size);
    // Bytes left over after the last whole colour are not counted, so 770 bytes hold 256 colours.
    const int32_t held = static_cast<int32_t>(size / 3);
    if (held < needed) {
        free_mem(file);
        refuse_data_file(caller, name,
                         "the file holds " + std::to_string(size) + " bytes, fewer than the " +
                             std::to_string(needed) + " colours (" + std::to_string(3 * needed) + " bytes) it must give");
    }
    const int32_t colours = held < most ? held : most;
    copy_palette_entries(file, first, colours);
    free_mem(file);
    return colours;
}

void set_palette_6bit(const uint8_t* palette, int32_t first, int32_t count)
{
    if (!clamp_range(first, count)) return;
    for (int32_t i = first; i < first + count; ++i) {
        // Components must stay within 0 to 63; 64 times 4 is 256, which wraps to 0 in a byte.
        display_palette[i].red = static_cast<uint8_t>(palette[3 * i] * 4);
        display_palette[i].green = static_cast<uint8_t>(palette[3 * i + 1] * 4);
        display_palette[i].blue = static_cast<uint8_t>(palette[3 * i + 2] * 4);
    }
    show_palette();
}

void read_palette_6bit(int32_t first, int32_t count, uint8_t* out)
{
    if (!clamp_range(first, count)) return;
    for (int32_t i = first; i < first + count; ++i) {
        // The output is indexed by entry number, not from first, so the buffer must reach 3 x
        // (first + count) bytes.
        out[3 * i] = display_palette[i].red / 4;
        out[3 * i + 1] = display_palette[i].green / 4;
        out[3 * i + 2] = display_palette[i].blue / 4;
    }
}

void fade_palette(int32_t, int32_t, const uint8_t* target, int32_t step)
{
    // Stored before the display check, so later calls to fade_in_palette and fade_out_palette use
    // this step as well.
    fade_step = step;
    if (!fades_here()) return;
    if (target)
        fade_in(target);
    else
        fade_out();
}

void fade_in_palette(int32_t, int32_t, const uint8_t* target)
{
    if (fades_here()) fade_in(target);
}

void fade_out_palette(const uint8_t*)
{
    if (fades_here()) fade_out();
}

void fade_palette_to(int32_t, int32_t, const uint8_t* palette, int32_t level)
{
    // Given a palette, this is a complete fade in and level is ignored. The branch without one
    // sets a single level on either kind of display.
    if (palette) {
        if (fades_here()) fade_in(palette);
        return;
    }
    show_at_level(saved_palette, level);
}

void set_palette_level(int32_t, int32_t, const uint8_t* palette, int32_t level) { show_at_level(palette, level); }
