/*
 * Checks the picture loader from two sides: pictures from the kit's writer must come back pixel
 * for pixel, and files put together byte by byte must be refused with the right message or decoded
 * inside the block. Both tests go through load, which copies the pixels into a vector and frees
 * the loader's block, so an empty vector stands for a refusal. by_hand can state sizes that
 * disagree with the bytes that follow, which the refusal cases need.
 */
#include "lib/iff_write.h"
#include "platform/iff.h"
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

// Red repeats after 32 entries because i * 8 wraps at 256, but green, 255 - i, differs for each of
// up to 256 colours, so no two entries are equal.
std::vector<uint8_t> palette_of(uint32_t colours)
{
    std::vector<uint8_t> p;
    for (uint32_t i = 0; i < colours; ++i)
        p.insert(p.end(), {uint8_t(i * 8), uint8_t(255 - i), uint8_t(i * 3 + 2)});
    return p;
}

struct Loaded {
    std::vector<uint8_t> pixels; // empty when refused
    uint8_t palette[768];
};

Loaded load(const std::vector<uint8_t>& file, uint32_t rounded_width, uint32_t height)
{
    Loaded l;
    // The fill makes palette bytes the loader did not write recognisable afterwards.
    std::memset(l.palette, 0xEE, sizeof l.palette);
    uint8_t* block = load_iff_picture(file.data(), static_cast<uint32_t>(file.size()), l.palette);
    if (block) {
        // The caller must give the width as the loader rounds it, up to a multiple of 16. A
        // smaller one would shift the rows, a larger one would read past the block.
        l.pixels.assign(block, block + rounded_width * height);
        free_mem(block);
    }
    return l;
}

TEST(IffPicture, KitPicturesComeBackPixelForPixel)
{
    const struct {
        // The colours are 2 to the power of the planes. 320 and 16 are whole multiples of 16
        // pixels; 244 and 1 need padding at the end of each row.
        uint32_t width, height, planes, colours;
    } cases[] = {{320, 4, 5, 32}, {16, 3, 8, 256}, {244, 2, 4, 16}, {1, 1, 1, 2}};
    for (const auto& c : cases) {
        std::vector<uint8_t> pixels(c.width * c.height);
        // Adding the row number makes rows differ even where the step of 7 would repeat: at width
        // 16 with 256 colours, row 1 starts with 16 * 7 + 1 = 113. The remainder keeps each value
        // within the planes.
        for (uint32_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>((i * 7 + i / c.width) % c.colours);
        // 244 becomes 259 / 16 * 16 = 256, and 1 becomes 16.
        const uint32_t rounded = (c.width + 15) / 16 * 16;
        Loaded l =
            load(kit_ilbm(c.width, c.height, c.planes, palette_of(c.colours), pixels), rounded, c.height);
        ASSERT_FALSE(l.pixels.empty()) << c.width;
        for (uint32_t y = 0; y < c.height; ++y)
            for (uint32_t x = 0; x < rounded; ++x)
                ASSERT_EQ(l.pixels[y * rounded + x], x < c.width ? pixels[y * c.width + x] : 0)
                    << c.width << " at " << x << "," << y;
        // The loader gives six-bit colour values, so 255 in the file is expected as 63.
        std::vector<uint8_t> six_bit = palette_of(c.colours);
        for (uint8_t& v : six_bit)
            v >>= 2;
        EXPECT_EQ(std::vector<uint8_t>(l.palette, l.palette + six_bit.size()), six_bit);
        // A map of 256 colours fills all 768 bytes, leaving no untouched entry to look at.
        if (c.colours < 256) {
            EXPECT_EQ(l.palette[c.colours * 3], 0xEE) << "only the map's colours are written";
        }
    }
}

// FORM ILBM by hand: BMHD, CMAP of cmap_size (holding cmap_bytes), BODY bytes.
std::vector<uint8_t> by_hand(uint16_t width, uint16_t height, uint8_t planes, uint32_t cmap_size,
                             uint32_t cmap_bytes, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> f = {'F', 'O', 'R', 'M', 0,   0,   0, 0, 'I', 'L',
                              'B', 'M', 'B', 'M', 'H', 'D', 0, 0, 0,   20};
    std::vector<uint8_t> bmhd(20, 0);
    // Sizes are stored high byte first: a height of 129 is 0, 129. The header bytes not set here
    // stay 0.
    bmhd[0] = width >> 8, bmhd[1] = width & 0xFF, bmhd[2] = height >> 8, bmhd[3] = height & 0xFF,
    bmhd[8] = planes;
    f.insert(f.end(), bmhd.begin(), bmhd.end());
    // The stated size and the number of bytes really written are separate, so a map can claim 700
    // bytes and hold 6.
    f.insert(f.end(), {'C', 'M', 'A', 'P', uint8_t(cmap_size >> 24), uint8_t(cmap_size >> 16),
                       uint8_t(cmap_size >> 8), uint8_t(cmap_size)});
    f.insert(f.end(), cmap_bytes, 0x40);
    // A chunk of odd length is followed by one pad byte, as for the map of 771 bytes.
    if (cmap_bytes & 1) f.push_back(0);
    // Only the low byte of the length is filled in, so a body must stay below 256 bytes.
    f.insert(f.end(), {'B', 'O', 'D', 'Y', 0, 0, 0, uint8_t(body.size())});
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

TEST(IffPicture, HostileFilesAreRefusedOrStayInBounds)
{
    const std::vector<uint8_t> one_row = {1, 0xFF, 0x00}; // 16 pixels, one plane: 8 set, 8 clear
    // The plain file loads, so the refusals below come from what each case changes in it.
    EXPECT_FALSE(load(by_hand(16, 1, 1, 6, 6, one_row), 16, 1).pixels.empty());
    EXPECT_EQ(load(by_hand(16, 1, 0, 6, 6, {0x80}), 16, 1).pixels, std::vector<uint8_t>(16, 0))
        << "no planes: every pixel colour 0";

    std::vector<uint8_t> no_body = by_hand(16, 1, 1, 6, 6, {});
    // The last 8 bytes are the empty BODY chunk's name and length; without them the file ends
    // after its colour map.
    no_body.resize(no_body.size() - 8);
    std::vector<uint8_t> header_cut = by_hand(16, 1, 1, 6, 6, one_row);
    // 12 bytes of FORM header and 8 of chunk header leave 8 of the 20 BMHD bytes.
    header_cut.resize(28);
    // Each refusal says what is wrong with the file.
    const struct {
        const char* why;
        // In a body, 0x81 repeats the next byte 257 - 129 = 128 times, so two bytes make at most
        // 256. 129 rows of 2 bytes need 258 and are refused up front; 128 rows need exactly 256,
        // get past that check and fail in row 1 instead.
        std::vector<uint8_t> file;
        const char* says;
    } refused[] = {
        {"colour map over 768 bytes", by_hand(16, 1, 1, 771, 771, one_row),
         "a colour map of 771 bytes is longer than 256 colours"},
        {"colour map past the file", by_hand(16, 1, 1, 700, 6, one_row),
         "a colour map of 700 bytes runs past the end of the file"},
        {"no body", no_body, "no BODY chunk"},
        {"no header", std::vector<uint8_t>(64, 'x'), "no BMHD chunk"},
        {"header cut short", header_cut, "the file ends inside its BMHD chunk"},
        {"nine planes", by_hand(16, 1, 9, 6, 6, one_row), "9 bit planes, more than 8"},
        {"no pixels", by_hand(0, 1, 1, 6, 6, one_row), "a picture of 0 x 1 holds no pixels"},
        // ByteRun1 grows at most 128 times: the block is not even taken.
        {"more rows than the body makes", by_hand(16, 129, 1, 6, 6, {0x81, 0xFF}),
         "the BODY of 2 bytes cannot make the 16 x 129 picture"},
        {"65535 x 65535 from a few bytes", by_hand(65535, 65535, 4, 6, 6, one_row),
         "cannot make the 65535 x 65535 picture"},
        {"no planes, no body", by_hand(16, 1, 0, 6, 6, {}), "the BODY of 0 bytes cannot make"},
        // Cut short: the BODY ends before the last plane row is made.
        {"a body that stops early", by_hand(32, 2, 2, 6, 6, {0x01, 0xFF, 0xFF, 0x01, 0xFF}),
         "the BODY ends in row 0 of the 32 x 2 picture"},
        {"a body that stops a row early", by_hand(16, 2, 1, 6, 6, {0x01, 0xFF, 0xFF}),
         "the BODY ends in row 1 of the 16 x 2 picture"},
        {"a literal run the file cuts short", by_hand(16, 1, 1, 6, 6, {0x05, 0xFF}),
         "the BODY ends in row 0"},
        // A run past a plane row's end is dropped, not carried into the next.
        {"a run of 128 bytes for 128 rows of 2", by_hand(16, 128, 1, 6, 6, {0x81, 0xFF}),
         "the BODY ends in row 1 of the 16 x 128 picture"},
        {"a repeat with no byte to repeat", by_hand(16, 1, 1, 6, 6, {0xFF}), "the BODY ends in row 0"},
    };
    for (const auto& r : refused) {
        EXPECT_TRUE(load(r.file, 16, 1).pixels.empty()) << r.why;
        uint8_t palette[768];
        std::string fault;
        EXPECT_EQ(
            load_iff_picture_sized(r.file.data(), uint32_t(r.file.size()), palette, nullptr, nullptr, &fault),
            nullptr)
            << r.why;
        // Searched for as a part, since some entries give only a piece of the message.
        EXPECT_NE(fault.find(r.says), std::string::npos) << r.why << ": " << fault;
    }

    // A run past the last row writes nothing beyond the block (the sanitizer
    // watches).
    Loaded overrun = load(by_hand(16, 1, 1, 6, 6, {0x81, 0xFF}), 16, 1); // 128 bytes of 0xFF for a 2-byte row
    ASSERT_EQ(overrun.pixels.size(), 16u);
    EXPECT_EQ(overrun.pixels[15], 1);
}

} // namespace
