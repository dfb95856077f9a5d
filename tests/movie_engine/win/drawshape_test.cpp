/*
 * Draws small hand-built shapes into windows of 4, 8, 16 and 32 bits a pixel and reads the pixels
 * back. Each test packs its shape bytes with the kit helpers, opens a window filled with a known
 * value, may narrow the clip rectangle, draws, then compares what was drawn and, in most cases,
 * what had to stay as it was. The drawing calls work on currentwindow, so the window must be
 * opened and clipped before the draw.
 */
#include "window_fixture.h"
#include "movie_engine/cmn/libtest.h"
#include "movie_engine/cmn/memstd.h"
#include "lib/shape_write.h"
#include "movie_engine/win/colour.h"
#include "movie_engine/win/ddraw.h"
#include "movie_engine/win/drawshape.h"
#include "movie_engine/win/palette.h"
#include "movie_engine/win/shapes.h"
#include "movie_engine/win/wind.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

class Draw : public WindowTest {
protected:
    // Sets the rectangle in both the window and currentwindow, which holds its own fields, so the
    // two agree. The minimum edges are inside the clip and the maximum edges are outside: 1, 1, 7,
    // 5 lets through columns 1 to 6 and rows 1 to 4.
    static void clip(WIND* w, int32_t minx, int32_t miny, int32_t maxx, int32_t maxy)
    {
        w->minx = currentwindow.minx = minx;
        w->miny = currentwindow.miny = miny;
        w->maxx = currentwindow.maxx = maxx;
        w->maxy = currentwindow.maxy = maxy;
    }
};

TEST_F(Draw, ClippedAtEveryEdgeLeavingEverythingElse)
{
    Bytes pixels(12);
    // Twelve different values, 0x10 to 0x1B, so a pixel taken from the wrong row or column shows
    // up as a wrong value.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(0x10 + i);
    Bytes shape = kit_shape_record({0x7B, 4, 3, 0, 0, pixels}, 0);
    const struct {
        int32_t x, y;
    } places[] = {{-2, -2}, {5, -1}, {-1, 3}, {6, 4}, {2, 2}, {-4, 2}, {2, 5}, {7, 1}, {1, 1}};
    for (const auto& p : places) {
        WIND* w = open(8, 8, 6);
        clip(w, 1, 1, 7, 5);
        movdfl(shape.data(), p.x, p.y, &drawmodecopy);
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                // A pixel changes only where the clip and the 4 by 3 shape overlap. At 5,-1 that
                // leaves columns 5 and 6 of row 1, which take shape bytes 8 and 9 (0x18 and 0x19).
                // At 7,1 the shape begins on the excluded edge and nothing is drawn.
                bool inside = x >= 1 && x < 7 && y >= 1 && y < 5 && x >= p.x && x < p.x + 4 && y >= p.y && y < p.y + 3;
                uint8_t want = inside ? pixels[static_cast<size_t>((y - p.y) * 4 + (x - p.x))] : 0xEE;
                ASSERT_EQ(*pixeladdress(x, y), want) << "shape at " << p.x << "," << p.y << " pixel " << x << "," << y;
            }
    }
    EXPECT_EQ(aborts.count(), 0u);
}

TEST_F(Draw, FourBitRowsStartAtTheirStride)
{
    // 5 pixels wide: rows of 4 bytes (16-bit aligned); two rows clipped off the top.
    Bytes pixels = {0x10, 0x32, 0x54, 0xAA, 0x21, 0x43, 0x65, 0xAA, 0x32, 0x54, 0x76, 0xAA, 0x43, 0x65, 0x87, 0xAA};
    // Five 4-bit pixels fill two and a half bytes, so the fourth byte of a row, 0xAA, is padding
    // that must not be drawn. Row 2 starts at byte 8 with 0x32, low nibble first, which gives 2 at
    // its left end; row 3 holds 3, 4, 5, 6, 7, so its column 3 is 6.
    Bytes shape = kit_shape_record({0x40, 5, 4, 0, 0, pixels}, 0);
    WIND* w = open(4, 8, 4, 0x00);
    clip(w, 0, 2, 8, 4);
    movdfl(shape.data(), 0, 0, &drawmodecopy);
    EXPECT_EQ(readpixel(0, 2), 2u);
    EXPECT_EQ(readpixel(3, 3), 6u);
    EXPECT_EQ(readpixel(0, 1), 0u);
    EXPECT_EQ(*pixeladdress(0, 0), 0);
}

TEST_F(Draw, FourBitLeftClipsInsideAByteKeepEveryPixelInPlace)
{
    // Pixels 1..6 across one row (the low nibble first); the clip cuts one,
    // two or three of them off the left.
    Bytes pixels = {0x21, 0x43, 0x65, 0x00};
    Bytes shape = kit_shape_record({0x40, 6, 1, 0, 0, pixels}, 0);
    for (int32_t left : {1, 2, 3}) {
        WIND* w = open(8, 8, 1, 0xEE);
        clip(w, left, 0, 8, 1);
        // Entry i is the grey with all three parts equal to i, so no two palette entries share a
        // colour.
        std::vector<uint32_t> grey(256);
        for (uint32_t i = 0; i < 256; ++i) grey[i] = 0xFF000000u | i * 0x010101u;
        setpalette32(0, 256, grey.data());
        movdfl(shape.data(), 0, 0, &drawmodecopy);
        for (int32_t x = 0; x < 8; ++x) {
            // With two pixels clipped, columns 0 and 1 keep 0xEE, columns 2 to 5 hold 3 to 6, and
            // columns 6 and 7 lie past the shape.
            uint32_t want = x < left ? 0xEE : x < 6 ? static_cast<uint32_t>(x + 1) : 0xEE;
            EXPECT_EQ(*pixeladdress(x, 0), want) << "clip " << left << " pixel " << x;
        }
        // Into a 4-bit window the clipped row starts on the window's byte.
        WIND* four = open(4, 8, 1, 0x00);
        clip(four, 2, 0, 4, 1);
        // Placing the shape at 2 - left puts its first visible pixel at column 2, the low nibble
        // of a byte. For left 1 and 3 that pixel comes from a high nibble, so the row has to be
        // shifted by half a byte: with left 3, columns 2 and 3 get 4 and 5.
        movdfl(shape.data(), 2 - left, 0, &drawmodecopy);
        // The clip is widened again before reading, so columns 4 to 7 can be checked for pixels
        // written past the old edge.
        four->maxx = currentwindow.maxx = 8;
        for (int32_t x = 2; x < 8; ++x)
            EXPECT_EQ(readpixel(x, 0), x < 4 ? static_cast<uint32_t>(x - (2 - left) + 1) : 0u) << "4-bit, clip " << left;
    }
    EXPECT_EQ(aborts.count(), 0u);
}

TEST_F(Draw, PaletteShapesConvertIntoDeeperWindows)
{
    // The attached record holds three colours of three bytes each: black, red and blue. The fourth
    // pixel byte lies beyond the width of 3 and must not reach the window.
    Bytes bank = kit_shape_bank({{"PIC ", {0x7B, 3, 1, 0, 0, {0, 1, 2, 0}}, {{0x24, 3, 0, 0, 0, {0, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF}}}}});
    void* shape = shapepointer(bank.data(), 0);
    open(16, 4, 1);
    movdfl(shape, 0, 0, &drawmodecopy);
    EXPECT_EQ(readpixel(0, 0), 1u); // opaque black stays apart from transparent 0
    EXPECT_EQ(readpixel(1, 0), 0xF800u);
    EXPECT_EQ(readpixel(2, 0), 0x001Fu);
    EXPECT_EQ(readpixel(3, 0), 0xEEEEu);

    open(32, 4, 1);
    fastdrawshape(shape, 1, 0); // the converter writes straight into the window
    EXPECT_EQ(readpixel(2, 0), 0xFFFF0000u);
    EXPECT_EQ(readpixel(0, 0), 0xEEEEEEEEu);
}

TEST_F(Draw, ShapesNeedingSeveralStepsAreConvertedWhole)
{
    // Two 32-bit pixels stored blue, green, red, alpha: an opaque red and an opaque blue.
    Bytes shape = kit_shape_record({0x7D, 2, 1, 0, 0, {0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0xFF}}, 0);
    open(8, 4, 1);
    std::vector<uint32_t> grey(256, 0xFF808080);
    setpalette32(0, 256, grey.data());
    uint32_t red = 0xFFFF0000, blue = 0xFF0000FF;
    // Entries 3 and 9 are the only ones that are not mid grey, so each pixel has just one exact
    // match.
    setpalette32(3, 1, &red);
    setpalette32(9, 1, &blue);
    uint32_t before = largestfreemem();
    movdfl(shape.data(), 0, 0, &drawmodecopy);
    EXPECT_EQ(readpixel(0, 0), 3u);
    EXPECT_EQ(readpixel(1, 0), 9u);
    // Memory borrowed for the conversion has to be given back by the time the draw returns.
    EXPECT_EQ(largestfreemem(), before);
}

TEST_F(Draw, WrappersPlaceAndRecordTheShape)
{
    Bytes shape = kit_shape_record({0x7B, 1, 1, 8, 8, {0x42}}, 0);
    WIND* w = open(8, 128, 128, 0);
    // The shape's centre is 8, 8, so asking for 100, 100 puts its only pixel at 92, 92.
    drawshapecentred(shape.data(), 100, 100);
    EXPECT_EQ(readpixel(92, 92), 0x42u);
    EXPECT_EQ(shapelastx(shape.data()), 92);
    EXPECT_EQ(shapelasty(shape.data()), 92);
    drawshape(shape.data(), -5, 3);
    // The position is kept in 12 bits, so -5 is stored as 0xFFB.
    EXPECT_EQ(getlittleendian(shape.data() + 12, 4) & 0xFFF, 0xFFBu);
    setshapelast(shape.data(), 7, 9);
    putshapehere(shape.data());
    EXPECT_EQ(readpixel(7, 9), 0x42u);
    setshapelast(shape.data(), 0, 0);
    fastdrawshapecentred(shape.data(), 20, 30);
    EXPECT_EQ(readpixel(12, 22), 0x42u);
    EXPECT_EQ(shapelastx(shape.data()), 0); // the fast forms do not record
    fastputshapehere(shape.data());
    EXPECT_EQ(readpixel(0, 0), 0x42u);
    (void)w;
}

TEST_F(Draw, BadShapesAndWindowsAreReported)
{
    open(8, 4, 1);
    Bytes bad = kit_shape_record({0x50, 1, 1, 0, 0, {1}}, 0);
    movdfl(bad.data(), 0, 0, &drawmodecopy);
    EXPECT_TRUE(aborts.saw("movdfl - INVALID SHAPE TYPE ($50)"));
    Bytes good = kit_shape_record({0x7B, 1, 1, 0, 0, {1}}, 0);
    currentwindow.format = 0;
    movdfl(good.data(), 0, 0, &drawmodecopy);
    EXPECT_TRUE(aborts.saw("movdfl - INVALID TARGET (WINDOW) TYPE 0"));
    // Neither refused draw may touch the window, so the fill value is still there.
    EXPECT_EQ(*pixeladdress(0, 0), 0xEE);
}

} // namespace
