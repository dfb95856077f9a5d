/*
 * Keeps a table of 256 colours and carries changes to the display. The setters clamp their range,
 * write libpalette and end in applypalette, which copies the entries to the display's own table,
 * calls setwinpalette and, for a display that is not full screen, reads that table back into
 * libpalette. The getters read libpalette, so they see the result of that read-back. The
 * nearest-colour search runs over the same table through nearestmask, and colourtopixel uses it
 * for windows of 8 bits or less.
 */
#include "movie_engine/win/palette.h"

#include "movie_engine/cmn/lib.h"
#include "movie_engine/win/colour.h"
#include "movie_engine/win/convshp.h"
#include "movie_engine/win/shapes.h"
#include "movie_engine/win/ddraw.h"
#include "movie_engine/win/grfreq.h"
#include "movie_engine/win/wind.h"

#include <atomic>
#include <cmath>
#include <cstring>

uint32_t libpalette[256];
uint8_t nearestmask[256];

namespace {

const char* const SITE = "win\\palette";
// Raised by each applypalette call, so a caller can compare two readings to learn whether the
// palette was set in between.
std::atomic<uint32_t> g_changes{0};

struct DefaultPalette {
    uint8_t rgb[256][3];
    constexpr DefaultPalette() : rgb{}
    {
        const uint8_t low[16][3] = {{0, 0, 0},      {0, 0, 168},    {0, 168, 0},    {0, 168, 168},
                                    {168, 0, 0},    {168, 0, 168},  {168, 84, 0},   {168, 168, 168},
                                    {84, 84, 84},   {84, 84, 252},  {84, 252, 84},  {84, 252, 252},
                                    {252, 84, 84},  {252, 84, 252}, {252, 252, 84}, {252, 252, 252}};
        const uint8_t greys[16] = {252, 220, 204, 192, 176, 164, 152, 136, 124, 112, 96, 84, 72, 56, 44, 32};
        const uint8_t reds[8] = {216, 184, 156, 124, 92, 64, 32, 0};
        const uint8_t top[8] = {192, 200, 208, 216, 224, 232, 240, 255};
        for (int i = 0; i < 16; ++i)
            for (int c = 0; c < 3; ++c) rgb[i][c] = low[i][c];
        for (int i = 0; i < 16; ++i) rgb[16 + i][0] = rgb[16 + i][1] = rgb[16 + i][2] = greys[i];
        for (int i = 0; i < 8; ++i) {
            rgb[32 + i][0] = 252;
            rgb[32 + i][1] = rgb[32 + i][2] = reds[i];
        }
        // 40..247: thirteen ramps of sixteen, bright to dark.
        const uint8_t hues[13][3] = {{252, 128, 0}, {252, 252, 0}, {128, 252, 0}, {0, 252, 0},   {0, 252, 128},
                                     {0, 252, 252}, {0, 128, 252}, {0, 0, 252},   {128, 0, 252}, {252, 0, 252},
                                     {252, 0, 128}, {196, 148, 100}, {140, 180, 220}};
        // Shade i % 16 scales the hue by (16 - shade) / 16. For i = 8 the first hue {252, 128, 0}
        // becomes {126, 64, 0}; the last shade keeps 1/16, so 252 ends at 15 and no ramp reaches
        // black.
        for (int i = 0; i < 208; ++i)
            for (int c = 0; c < 3; ++c) rgb[40 + i][c] = static_cast<uint8_t>(hues[i / 16][c] * (16 - i % 16) / 16);
        for (int i = 0; i < 8; ++i) rgb[248 + i][0] = rgb[248 + i][1] = rgb[248 + i][2] = top[i];
    }
};
constexpr DefaultPalette g_default{};

struct MaskInit {
    // Fills the mask during static initialisation. Until it has run the mask is all zero, and a
    // search skips every entry and returns 0.
    MaskInit()
    {
        for (int i = 0; i < 256; ++i) nearestmask[i] = i < 254;
    }
} g_mask_init;

// Cuts the range to entries 0..255 and returns false when nothing is left. A negative start
// shortens the count too: first -3, count 10 becomes first 0, count 7.
bool clamp(int32_t& first, int32_t& count)
{
    if (first < 0) {
        count += first;
        first = 0;
    }
    if (first >= 256 || count <= 0) return false;
    if (count > 256 - first) count = 256 - first;
    return true;
}

} // namespace


uint32_t palettechanges() { return g_changes.load(); }

void applypalette(WinDisplay* display, int32_t first, int32_t count)
{
    WinDisplay& d = display ? *display : libdisplay;
    // Counted before the checks below, so the number also rises when no display takes the colours.
    // A setter with a null pointer or an empty range returns earlier and is not counted.
    g_changes.fetch_add(1);
    if (!clamp(first, count)) return;
    // Without an 8-bit display that is ready the new colours simply stay in libpalette.
    if (graphicsstate() != 7 || d.bpp > 8 || !d.ddraw) return;
    for (int32_t i = first; i < first + count; ++i) {
        uint32_t c = libpalette[i];
        d.entries[i] = PaletteEntry{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c), 0};
    }
    // The dirty range is inclusive and is only widened here: first 10, count 5 extends it to cover
    // 10..14.
    if (first < d.dirtyfirst) d.dirtyfirst = static_cast<int16_t>(first);
    if (first + count - 1 > d.dirtylast) d.dirtylast = static_cast<int16_t>(first + count - 1);
    WIND saved[2];
    bool relock = d.locked != nullptr;
    if (relock) {
        // The window must be copied while the surface is still locked; it is put back as the last
        // step, after the palette has been set.
        copycurrentwindow(saved);
        unlocksurface(&d);
    }
    setwinpalette(&d);
    // All 256 entries are read back, not just the given range, so libpalette equals the display's
    // table afterwards. The top byte becomes 0xFF whatever it was before.
    if (!d.fullscreen)
        for (int i = 0; i < 256; ++i)
            libpalette[i] = 0xFF000000u | uint32_t(d.entries[i].red) << 16 | uint32_t(d.entries[i].green) << 8 |
                            d.entries[i].blue;
    if (relock) setcurrentwindow(saved);
}

void setpalette(int32_t first, int32_t count, const uint8_t* rgb)
{
    int32_t f = first, n = count;
    if (!rgb || !clamp(f, n)) return;
    // Skips the triples of entries cut off below 0: with first -2 the data starts 6 bytes further
    // on, so each colour keeps its intended entry.
    rgb += 3 * (f - first);
    for (int32_t i = 0; i < n; ++i, rgb += 3)
        libpalette[f + i] = 0xFF000000u | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
    applypalette(nullptr, f, n);
}

void setpalette32(int32_t first, int32_t count, const uint32_t* argb)
{
    int32_t f = first, n = count;
    if (!argb || !clamp(f, n)) return;
    // The words are stored as given, top byte included, whereas the triple setters force it to
    // 0xFF.
    blockmove(argb + (f - first), libpalette + f, static_cast<uint32_t>(n) * 4);
    applypalette(nullptr, f, n);
}

void getpalette(int32_t first, int32_t count, uint8_t* rgb)
{
    int32_t f = first, n = count;
    if (!rgb || !clamp(f, n)) return;
    rgb += 3 * (f - first);
    for (int32_t i = 0; i < n; ++i, rgb += 3) {
        uint32_t c = libpalette[f + i];
        rgb[0] = static_cast<uint8_t>(c >> 16);
        rgb[1] = static_cast<uint8_t>(c >> 8);
        rgb[2] = static_cast<uint8_t>(c);
    }
}

void getpalette32(int32_t first, int32_t count, uint32_t* argb)
{
    int32_t f = first, n = count;
    if (!argb || !clamp(f, n)) return;
    std::memcpy(argb + (f - first), libpalette + f, static_cast<size_t>(n) * 4);
}

void vgapalette(int32_t first, int32_t count, const uint8_t* rgb)
{
    int32_t f = first, n = count;
    if (!rgb || !clamp(f, n)) return;
    rgb += 3 * (f - first);
    // The top two bits are repeated at the bottom so the full range is reached: 63 becomes 252 | 3
    // = 255, and 32 becomes 128 | 2 = 130.
    auto widen = [](uint8_t v) { return static_cast<uint32_t>(((v << 2) | (v >> 4)) & 0xFF); };
    for (int32_t i = 0; i < n; ++i, rgb += 3)
        libpalette[f + i] = 0xFF000000u | widen(rgb[0]) << 16 | widen(rgb[1]) << 8 | widen(rgb[2]);
    applypalette(nullptr, f, n);
}

void getvgapalette()
{
    LIBFAIL(SITE, "getvgapalette - STOP USING VGA PALETTES, THEY`VE BEEN OBSOLETE FOR 5 YEARS!\n");
}

// Goes through setpalette, so it counts as a change and reaches the display like any other
// palette.
void loaddefaultpalette() { setpalette(0, 256, &g_default.rgb[0][0]); }

// Compares squared distances in red, green and blue, ignoring the top byte of both colours. On a
// tie the lowest entry wins, because only a strictly smaller distance replaces the best so far.
int32_t nearestcolourin(const uint32_t* palette, uint32_t rgb)
{
    int32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    int32_t best = 99999, found = 0;
    for (int32_t i = 0; i < 256; ++i) {
        if (!nearestmask[i]) continue;
        int32_t dr = r - static_cast<int32_t>((palette[i] >> 16) & 0xFF);
        int32_t dg = g - static_cast<int32_t>((palette[i] >> 8) & 0xFF);
        int32_t db = b - static_cast<int32_t>(palette[i] & 0xFF);
        int32_t distance = dr * dr + dg * dg + db * db;
        if (distance < best) {
            best = distance;
            found = i;
        }
    }
    return found;
}

int32_t nearestcolour(uint32_t rgb) { return nearestcolourin(libpalette, rgb); }

// Goes by the depth of the current window, not of a display. At 24 and 32 bits the word is
// returned unchanged, top byte included; depths 17 to 23 give 0.
uint32_t colourtopixel(uint32_t argb)
{
    int32_t depth = currentwindow.bpp;
    if (depth <= 8) return static_cast<uint32_t>(nearestcolour(argb & 0xFFFFFF));
    if (depth == 15) return argbto15(argb);
    if (depth == 16) return argbto16(argb);
    if (depth < 24) return 0;
    return argb;
}

// Rounds by the current floating-point mode; in the default mode halves go to the even neighbour,
// so 2.5 gives 2 and 3.5 gives 4.
int32_t roundtoint(float value) { return static_cast<int32_t>(std::lrint(value)); }

