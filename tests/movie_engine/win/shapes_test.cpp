/*
 * Checks how shape banks are read: lookup by name and number, header fields, palettes further
 * along a shape's chain, bounds checks on damaged banks, and unpacking. Banks are built in memory
 * by the kit helpers and passed on either as plain vectors or copied into a reserved block, where
 * the result depends on that block's name or end. The fixture's abort catcher lets a test tell a
 * quiet null from a reported one. Records carry a 16-byte header, so pixels and palette entries
 * are read from offset 16.
 */
#include "movie_engine/cmn/libtest.h"
#include "movie_engine/cmn/memstd.h"
#include "lib/pack_write.h"
#include "lib/shape_write.h"
#include "movie_engine/win/shapes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Builds an unpacked shape whose pixels all hold one byte, by which a test can recognise it. The
// data size is shaperowbytes of a header-only record times the height, so the type must be an
// unpacked one: a packed type would give 0 bytes and a report.
KitShape image(const char* name, uint8_t type, int16_t width, int16_t height, uint8_t fill)
{
    KitShape s;
    s.name = name;
    s.image.type = type;
    s.image.width = width;
    s.image.height = height;
    KitShapeRecord probe = s.image;
    s.image.data.assign(static_cast<size_t>(shaperowbytes(kit_shape_record(probe, 0).data()) * height), fill);
    return s;
}

// The 1 MB arena is set up anew for each test, so blocks left reserved by one test do not reach
// the next. The catcher collects abort reports, which lets a test go on past a failing call and
// check what it returned.
class Shapes : public ::testing::Test {
protected:
    void SetUp() override { initmemsize(1 << 20); }
    void TearDown() override { releasemem(); }
    AbortCatcher aborts;
};

TEST_F(Shapes, TheLaterOfTwoNamesWinsAndMissingNamesAreReportedWithTheBanksBlock)
{
    std::vector<KitShape> shapes;
    const char* names[] = {"AAAA", "ABCD", "CCCC", "DDDD", "EEEE", "ABCD"};
    // The fill is the shape's index, so a 5 at offset 16 identifies the later "ABCD"; a 1 there
    // would mean that the search stopped at the first.
    for (int i = 0; i < 6; ++i) shapes.push_back(image(names[i], 0x7B, 2, 1, static_cast<uint8_t>(i)));
    Bytes file = kit_shape_bank(shapes);
    auto* bank = static_cast<uint8_t*>(reservememadr("pitch", static_cast<int32_t>(file.size()), 0));
    std::memcpy(bank, file.data(), file.size());

    auto* found = static_cast<uint8_t*>(locateshape(bank, "ABCD"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found[16], 5);
    EXPECT_EQ(found, shapepointer(bank, 5));
    EXPECT_EQ(findshape(bank, "ZZZZ"), nullptr);
    EXPECT_EQ(aborts.count(), 0u);
    EXPECT_EQ(locateshape(bank, "ZZZZ"), nullptr);
    EXPECT_TRUE(aborts.saw("locateshape - 'ZZZZ' SHAPE NOT FOUND IN 'pitch'"));

    // A vector's memory lies in no reserved block, so the report has an empty bank name.
    Bytes loose = kit_shape_bank({});
    EXPECT_EQ(locateshape(loose.data(), "ABCD"), nullptr);
    EXPECT_TRUE(aborts.saw("locateshape - 'ABCD' SHAPE NOT FOUND IN ''"));
}

TEST_F(Shapes, SignatureComparesOnlyTheFirstThreeBytes)
{
    Bytes bank = kit_shape_bank({image("ONE ", 0x7B, 1, 1, 0), image("TWO ", 0x7B, 1, 1, 0)}, 0x00);
    EXPECT_EQ(shapecount(bank.data()), 2);
    EXPECT_NE(shapepointer(bank.data(), 1), nullptr);
    EXPECT_EQ(aborts.count(), 0u);

    // This is the third byte, the last one that the signature check compares.
    bank[2] = 'Q';
    EXPECT_EQ(shapecount(bank.data()), 2); // reported, then counted all the same
    EXPECT_TRUE(aborts.saw("shapecount - UNRECOGNIZED SHAPE SIGNATURE"));
    EXPECT_EQ(shapepointer(bank.data(), 0), nullptr);
    EXPECT_TRUE(aborts.saw("shapepointer - UNRECOGNIZED SHAPE SIGNATURE"));
    // The junk value shows that a failed shapename writes 0 to its output instead of leaving it
    // untouched.
    uint32_t name = 0xDEAD;
    shapename(bank.data(), 0, &name);
    EXPECT_EQ(name, 0u);
    EXPECT_TRUE(aborts.saw("shapename - UNRECOGNIZED SHAPE SIGNATURE"));
}

// With two shapes the valid numbers are 0 and 1, and the report's "available: 1" is the highest
// number, not the count. shapepointer gives a quiet null from 2 up to 1000000 and reports beyond
// that or below zero, while shapename reports for each of these numbers.
TEST_F(Shapes, ShapeNumbersOutOfRange)
{
    Bytes bank = kit_shape_bank({image("ONE ", 0x7B, 1, 1, 0), image("TWO ", 0x7B, 1, 1, 0)});
    const struct {
        int32_t n;
        bool pointerreports, namereports;
    } cases[] = {{2, false, true}, {1000000, false, true}, {1000001, true, true}, {-1, true, true}, {INT32_MIN, true, true}};
    for (const auto& c : cases) {
        // A catcher per case starts the count at zero, so the second count is the report of
        // shapepointer, if there was one, plus that of shapename.
        AbortCatcher fresh;
        EXPECT_EQ(shapepointer(bank.data(), c.n), nullptr) << c.n;
        EXPECT_EQ(fresh.count(), c.pointerreports ? 1u : 0u) << c.n;
        uint32_t name = 0xDEAD;
        shapename(bank.data(), c.n, &name);
        EXPECT_EQ(name, 0u) << c.n;
        EXPECT_EQ(fresh.count(), (c.pointerreports ? 1u : 0u) + 1u) << c.n;
        EXPECT_TRUE(fresh.saw("shapename - INVALID SHAPE NUMBER\n requested: " + std::to_string(c.n) + ", available: 1\n"));
    }
    uint32_t name = 0;
    shapename(bank.data(), 1, &name);
    // The four letters are packed with the first in the lowest byte.
    EXPECT_EQ(name, uint32_t('T' | 'W' << 8 | 'O' << 16 | ' ' << 24));
}

TEST_F(Shapes, RowBytesByTypeAndWidth)
{
    // Bits are rounded up to whole bytes, and some types then round up to an even count: width 5
    // takes 3 bytes as 0x7A but 4 as 0x40, and width 17 takes 3 as 0x79 but 4 as 0x44.
    const struct {
        uint8_t type;
        int16_t width;
        int32_t bytes;
    } cases[] = {{0x40, 5, 4}, {0x7A, 5, 3}, {0x44, 17, 4}, {0x79, 17, 3}, {0x7E, 3, 6}, {0x42, 3, 6},
                 {0x7B, 5, 5}, {0x41, 5, 6}, {0x43, 1, 4}, {0x7F, 1, 3}, {0x7D, 3, 12}, {0x6D, 3, 6}, {0x78, 1, 2}};
    for (const auto& c : cases) {
        Bytes shape = kit_shape_record({c.type, c.width, 1, 0, 0, {}}, 0);
        EXPECT_EQ(shaperowbytes(shape.data()), c.bytes) << std::hex << int(c.type) << " width " << std::dec << c.width;
    }
    Bytes packed = kit_shape_record({0xFB, 4, 1, 0, 0, {}}, 0);
    EXPECT_EQ(shaperowbytes(packed.data()), 0);
    EXPECT_TRUE(aborts.saw("shaperowbytes - PACKED SHAPES NOT SUPPORTED. PACKTYPE fb"));
}

// The chain holds a record that is no palette, then two palettes. The search must step over the
// first and stop at 0x2A, whose entries are 0x11, before it reaches 0x24.
TEST_F(Shapes, PaletteIsTheFirstPaletteRecordOfTheChain)
{
    KitShape s = image("PIC ", 0x7B, 2, 2, 1);
    s.chain.push_back({0x6F, 0, 0, 0, 0, Bytes(8, 'c')});
    s.chain.push_back({0x2A, 2, 0, 0, 0, Bytes(8, 0x11)});
    s.chain.push_back({0x24, 1, 0, 0, 0, Bytes(4, 0x22)});
    Bytes bank = kit_shape_bank({s, image("BARE", 0x7B, 2, 2, 0)});
    // getshapeclut is given no size to stay within, so the chain is checked against the bank's
    // size before it is walked.
    ASSERT_EQ(checkshapebank(bank.data(), static_cast<uint32_t>(bank.size())), 1);
    auto* clut = static_cast<uint8_t*>(getshapeclut(shapepointer(bank.data(), 0)));
    ASSERT_NE(clut, nullptr);
    EXPECT_EQ(clut[0], 0x2A);
    EXPECT_EQ(clut[16], 0x11);
    EXPECT_EQ(getshapeclut(shapepointer(bank.data(), 1)), nullptr);
    EXPECT_EQ(getshapeclut(nullptr), nullptr);
    EXPECT_EQ(aborts.count(), 0u);

    // A missing palette or a null shape is a quiet null; a type that is not a known shape type is
    // reported.
    Bytes bad = kit_shape_record({0x50, 1, 1, 0, 0, {}}, 0);
    EXPECT_EQ(getshapeclut(bad.data()), nullptr);
    EXPECT_TRUE(aborts.saw("getshapeclut - INVALID SHAPE TYPE ($50)"));
}

TEST_F(Shapes, HeaderFieldsAndTheStoredPosition)
{
    Bytes shape = kit_shape_record({0x7B, -3, 7, -8, 9, {}}, -20);
    shape[15] = 0xA0; // the bits no writer touches
    EXPECT_EQ(shapenext(shape.data()), -20);
    EXPECT_EQ(shapewidth(shape.data()), -3);
    EXPECT_EQ(shapehotx(shape.data()), -8);
    setshapelast(shape.data(), -5, 2047);
    // The position is kept in 12 bits: -5 becomes 0xFFB, with its low byte in byte 12 and its top
    // four bits in the low half of byte 13.
    EXPECT_EQ(shape[12] | (shape[13] & 0x0F) << 8, 0xFFB);
    EXPECT_EQ(shapelastx(shape.data()), -5);
    EXPECT_EQ(shapelasty(shape.data()), 2047);
    EXPECT_EQ(shape[15] & 0xF0, 0xA0);
    // 2048 is 0x800, whose top bit of the twelve is the sign, so it reads back as -2048.
    setshapelast(shape.data(), 2048, 0); // positions wrap at 12 bits
    EXPECT_EQ(shapelastx(shape.data()), -2048);
}

TEST_F(Shapes, HostileBanksAreRefused)
{
    KitShape s = image("PIC ", 0x78, 3, 2, 7);
    s.chain.push_back({0x29, 4, 0, 0, 0, Bytes(8, 1)});
    Bytes good = kit_shape_bank({image("A   ", 0x7A, 5, 3, 0), s});
    ASSERT_EQ(checkshapebank(good.data(), static_cast<uint32_t>(good.size())), 1);
    // Each shorter length must be refused, down to an empty file, so the check accepts nothing
    // that the file does not fully hold.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_EQ(checkshapebank(good.data(), static_cast<uint32_t>(n)), 0) << "cut at " << n;

    // Overwrites four bytes, lowest first, in a copy of the good bank and returns the verdict, so
    // each case below differs from a valid bank in one place.
    auto edit = [&](size_t at, uint32_t value) {
        Bytes b = good;
        for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
        return checkshapebank(b.data(), static_cast<uint32_t>(b.size()));
    };
    uint32_t second = static_cast<uint32_t>(static_cast<uint8_t*>(shapepointer(good.data(), 1)) - good.data());
    EXPECT_EQ(edit(8, 0x20000000), 0);                      // a count past the file
    // Adding a 16-byte header to this offset wraps to 0 in 32 bits, so the sum alone would look as
    // if it were inside the file.
    EXPECT_EQ(edit(20, 0xFFFFFFF0), 0);                     // a shape past the file
    // The low byte keeps the type and the upper three hold a signed distance to the next record;
    // 0xFFFFF0 is -16.
    EXPECT_EQ(edit(second, 0x78 | 0xFFFFF0u << 8), 0);      // a chain running backwards
    EXPECT_EQ(edit(second, 0x78 | 0x100000u << 8), 0);      // a chain past the file
    // The low half is the width, still 3, and the high half is a height of 32767; at 6 bytes a row
    // that needs 196,602 bytes.
    EXPECT_EQ(edit(second + 4, 0x7FFF0003), 0);             // pixels past the file
    EXPECT_EQ(edit(second + 16 + 12 + 4, 0x00000100 | 0x29), 0); // a palette of 256 entries
}

TEST_F(Shapes, UnpackedShapesAreThemselvesAndFailedUnpacksLeaveNothing)
{
    Bytes plain = kit_shape_record({0x7B, 2, 2, 0, 0, Bytes(4, 9)}, 0);
    // The free size is compared afterwards, so a destination block left behind by the failed
    // unpack would show. An unpacked shape comes back as the same pointer, with no new block for
    // the caller to free.
    uint32_t before = largestfreemem();
    EXPECT_EQ(unshp(plain.data()), plain.data());
    Bytes packed = kit_shape_record({0xFB, 2, 2, 0, 0, {0x10, 0xFB, 0, 0, 4, 0, 0, 0}}, 0);
    EXPECT_EQ(unshp(packed.data()), nullptr);
    EXPECT_EQ(largestfreemem(), before);
}

TEST_F(Shapes, PackedShapesUnpackWithinTheirBankOnly)
{
    Bytes pixels;
    for (int i = 0; i < 12 * 6; ++i) pixels.push_back(static_cast<uint8_t>(i % 5 * 40));
    KitShape packed;
    packed.name = "PAK ";
    packed.image = {0xFB, 12, 6, 0, 0, kit_pack_lz(pixels)};
    for (bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "whole bank" : "bank cut short");
        Bytes file = kit_shape_bank({packed});
        // Cut into the packed data: the bank's block ends there.
        if (!whole) file.resize(file.size() - 3);
        // The block is exactly as long as the file, so in the cut case its end is the limit that
        // unpacking has to respect.
        auto* bank = static_cast<uint8_t*>(reservememadr("bank", static_cast<int32_t>(file.size()), 0));
        std::memcpy(bank, file.data(), file.size());
        auto* plain = static_cast<uint8_t*>(unshp(shapepointer(bank, 0)));
        if (whole) {
            ASSERT_NE(plain, nullptr);
            // The unpacked type is 0xFB without its top bit, and the result is a block of its own,
            // freed separately from the bank.
            EXPECT_EQ(shapetype(plain), 0x7B);
            EXPECT_EQ(Bytes(plain + 16, plain + 16 + pixels.size()), pixels);
            memfree(plain);
        } else {
            EXPECT_EQ(plain, nullptr);
        }
        memfree(bank);
    }
}

TEST_F(Shapes, BlockSearchFindsOnlyInUseBlocks)
{
    auto* a = static_cast<uint8_t*>(reservememadr("first", 40, 0));
    auto* b = static_cast<uint8_t*>(reservememadr("second", 8, 0));
    EXPECT_EQ(findmemblock(a), a);
    EXPECT_EQ(findmemblock(a + 39), a);
    EXPECT_EQ(findmemblock(b + 7), b);
    // The arena is 0x100000 bytes long, so this address lies past its end wherever the block
    // stands.
    EXPECT_EQ(findmemblock(a + 40 + 0x100000), nullptr);
    int local = 0;
    EXPECT_EQ(findmemblock(&local), nullptr);
    memfree(a);
    EXPECT_EQ(findmemblock(a + 4), nullptr);
    EXPECT_STREQ(memblockname(findmemblock(b)), "second");
}

} // namespace
