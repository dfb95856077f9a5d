/*
 * Checks colour matching, the palette setters and getters, and the conversion of a colour to a
 * pixel value, then confirms on a real display that a 16-bit mode leaves the hardware entries
 * alone. libpalette is the shared table behind all of it, and currentwindow.bpp selects the pixel
 * format, so the tests load or set both before relying on them.
 */
#include "display_fixture.h"

#include "movie_engine/win/drawshape.h"
#include "movie_engine/win/colour.h"
#include "movie_engine/win/palette.h"

namespace {

TEST(Palette, NearestColourSkipsTheLastTwoAndPrefersTheLowerIndex)
{
    uint32_t p[256] = {};
    p[254] = 0x00123456;
    p[255] = 0x00123456;
    // Entries 3 and 4 are equally far from the target, 0x56 - 0x50 = 6 and 0x5C - 0x56 = 6, so the
    // lower index wins. Entries 254 and 255 match exactly but are skipped.
    p[3] = 0x00123450;
    p[4] = 0x0012345C;
    EXPECT_EQ(nearestcolourin(p, 0x123456), 3);
    uint32_t black[256] = {};
    EXPECT_EQ(nearestcolourin(black, 0xFFFFFF), 0); // nothing nearer than the start distance
    black[7] = 0x00808080;
    EXPECT_EQ(nearestcolourin(black, 0xFFFFFF), 7);
}

TEST(Palette, SettersClampToTheTableAndWidenVgaValues)
{
    uint8_t rgb[60];
    for (int i = 0; i < 60; ++i) rgb[i] = static_cast<uint8_t>(i);
    uint32_t before = palettechanges();
    // Asks for 20 entries from 250, but only 6 fit. Entry 255 gets the sixth triple, bytes 15, 16
    // and 17, and the whole call counts as one change.
    setpalette(250, 20, rgb);
    EXPECT_EQ(libpalette[255], 0xFF000000u | 15u << 16 | 16u << 8 | 17u);
    EXPECT_EQ(palettechanges(), before + 1);
    // Entries -2 and -1 don't exist, but their triples are still stepped over, so entry 0 gets
    // bytes 6, 7 and 8.
    setpalette(-2, 3, rgb); // only entry 0, from the third triple
    EXPECT_EQ(libpalette[0], 0xFF060708u);

    const uint8_t vga[] = {63, 32, 0};
    vgapalette(10, 1, vga);
    // Six-bit values are widened to the full range: 63 becomes 63 * 4 + 3 = 255, and 32 becomes 32
    // * 4 + 2 = 130 (0x82).
    EXPECT_EQ(libpalette[10], 0xFFFF8200u);
    uint8_t back[3];
    getpalette(10, 1, back);
    EXPECT_EQ(back[0], 255);
    EXPECT_EQ(back[1], 130);
    uint32_t words[2];
    // Five entries are asked for from 254, but the array holds two: the clamp is what keeps the
    // call from writing past it.
    getpalette32(254, 5, words);
    EXPECT_EQ(words[0], libpalette[254]);

    AbortCatcher aborts;
    getvgapalette();
    EXPECT_TRUE(aborts.saw("getvgapalette - STOP USING VGA PALETTES, THEY`VE BEEN OBSOLETE FOR 5 YEARS!\n"));

    loaddefaultpalette();
    EXPECT_EQ(libpalette[1], 0xFF0000A8u);
    EXPECT_EQ(libpalette[16], 0xFFFCFCFCu);
    EXPECT_EQ(libpalette[39], 0xFFFC0000u);
    EXPECT_EQ(libpalette[255], 0xFFFFFFFFu);
}

TEST(Palette, ColoursBecomePixelsOfTheCurrentDepth)
{
    loaddefaultpalette();
    const struct {
        uint8_t bpp;
        uint32_t argb, pixel;
    } cases[] = {{8, 0xFF0000A8, 1},       {15, 0xFFF80000, 0xFC00},      {16, 0xFFF80000, 0xF800},
                 {16, 0x00FFFFFF, 0xFFFF}, {20, 0xFFFFFFFF, 0},           {32, 0x12345678, 0x12345678},
                 {15, 0, 0}};
    // At 8 bits the pixel is a palette index. At 15 the top bit is set for an opaque colour:
    // 0x8000 | 0x7C00 = 0xFC00 for red. At 16 alpha is ignored, at 32 the value passes unchanged,
    // and an unsupported depth such as 20 gives 0.
    for (const auto& c : cases) {
        currentwindow.bpp = c.bpp;
        EXPECT_EQ(colourtopixel(c.argb), c.pixel) << int(c.bpp) << " " << std::hex << c.argb;
    }
    currentwindow.bpp = 0;
}

using DisplayPalette = DisplayTest;

TEST_F(DisplayPalette, ADeepDisplayTakesNoPaletteEntries)
{
    libsettings.displayoptions = 0;
    initgraphics(320, 200, 16);
    ASSERT_EQ(graphicsstate(), 7);
    PaletteEntry before = libdisplay.entries[20];
    uint8_t red[3] = {255, 0, 0};
    uint32_t changes = palettechanges();
    setpalette(20, 1, red);
    // The call still counts as a change and updates libpalette; it is just the display's own entry
    // that must keep its old red.
    EXPECT_EQ(palettechanges(), changes + 1);
    EXPECT_EQ(libpalette[20], 0xFFFF0000u);
    EXPECT_EQ(libdisplay.entries[20].red, before.red);
}

} // namespace
