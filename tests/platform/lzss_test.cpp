/*
 * Checks the LZSS coder, the packed pictures built on it and the archives that unpack by a list of
 * names. The kit's writers serve as a second source for the format: streams from the kit must
 * decode, and the coder's own output must equal the kit's byte for byte. Data passes through
 * temporary files, whose position is shared by writing and reading, so each is rewound before it
 * is read. Broken input must be refused with a null pointer or an error code, without writing past
 * the buffer given.
 */
#include "game_files_fixture.h"

#include "lib/lzss_write.h"
#include "platform/lzss.h"
#include "platform/memory.h"

#include <cstdlib>
#include <cstring>

namespace
{

// Gives the bytes as an open file positioned at its start. An empty vector gives an empty file.
std::FILE* memory_stream(const std::vector<uint8_t>& bytes)
{
    std::FILE* f = std::tmpfile();
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}

// Reads the whole file from the start, wherever it stood. The rewind is also what allows reading
// directly after writing on the same stream. The file is left at its end, so a caller that reads
// on must rewind it.
std::vector<uint8_t> slurp(std::FILE* f)
{
    std::rewind(f);
    std::vector<uint8_t> bytes;
    // An int keeps a 0xFF byte distinct from EOF.
    for (int c; (c = std::fgetc(f)) != EOF;)
        bytes.push_back(static_cast<uint8_t>(c));
    return bytes;
}

// Decodes into a buffer of capacity bytes; false when the decoder refuses.
bool decode(const std::vector<uint8_t>& stream, uint32_t capacity, std::vector<uint8_t>& out)
{
    std::FILE* f = memory_stream(stream);
    bit_file in = open_bit_file(f);
    // The eight extra bytes are a guard: they must still be 0xEE afterwards, whether the decoder
    // succeeded or refused.
    out.assign(capacity + 8, 0xEE);
    uint8_t* end = lzss_decode_to_memory(out.data(), capacity, in);
    std::fclose(f);
    for (size_t i = capacity; i < out.size(); ++i)
        EXPECT_EQ(out[i], 0xEE) << "written past the buffer";
    if (!end) return false;
    // The decoder returns the place after its last byte, so this trims the buffer to what was
    // decoded. After a refusal the buffer keeps its full size, guard included.
    out.resize(static_cast<size_t>(end - out.data()));
    return true;
}

// The same seed gives the same bytes on each run, so a failure can be repeated. Values lie in 0 to
// alphabet - 1, and alphabet must not be 0. The byte comes from the upper half of the seed because
// the low bits of such a generator repeat after a short period.
std::vector<uint8_t> pseudo_random(size_t n, uint32_t seed, uint32_t alphabet)
{
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>((seed >> 16) % alphabet);
    }
    return v;
}

TEST(Lzss, RoundTripsKeepEveryByte)
{
    std::vector<uint8_t> text;
    for (int i = 0; i < 3000; ++i) {
        const char* line = i % 3 ? "kick to the western end, " : "GOAL! Kicked by ";
        text.insert(text.end(), line, line + std::strlen(line));
    }
    std::vector<uint8_t> every_byte;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 256; ++c)
            every_byte.push_back(static_cast<uint8_t>(c));
    std::vector<uint8_t> far_repeat = pseudo_random(5000, 7, 256); // repeats across the window's wrap
    far_repeat.insert(far_repeat.end(), far_repeat.begin() + 1000, far_repeat.begin() + 4000);

    const struct {
        const char* name;
        std::vector<uint8_t> data;
    } cases[] = {
        {"empty", {}},
        {"one byte", {42}},
        {"two different", {1, 2}},
        {"run of 20", std::vector<uint8_t>(20, 'a')},
        {"long run", std::vector<uint8_t>(10000, 0)},
        {"every byte value", every_byte},
        {"random", pseudo_random(20000, 1, 256)},
        {"few symbols", pseudo_random(20000, 3, 3)},
        {"text", text},
        {"far repeats", far_repeat},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> stream = kit_lzss_stream(c.data), out;
        // The capacity is exactly the data's size, so a decoder that writes even one byte too many
        // hits the guard.
        ASSERT_TRUE(decode(stream, static_cast<uint32_t>(c.data.size()), out)) << c.name;
        EXPECT_EQ(out, c.data) << c.name;

        // The stream forms read and write the same format.
        std::FILE* src = memory_stream(c.data);
        std::FILE* packed = std::tmpfile();
        bit_file w = open_bit_file(packed);
        // Both stream forms return the number of unpacked bytes, not the packed size.
        EXPECT_EQ(lzss_encode(src, w), static_cast<int32_t>(c.data.size())) << c.name;
        // The writer is finished before the file is compared. The file itself stays in use until
        // the loop below closes it.
        close_bit_writer(w, false);
        EXPECT_EQ(slurp(packed), stream) << c.name;
        // The comparison left the file at its end, and the decoder reads from where the file
        // stands.
        std::rewind(packed);
        std::FILE* unpacked = std::tmpfile();
        bit_file r = open_bit_file(packed);
        EXPECT_EQ(lzss_decode_stream(r, unpacked), static_cast<int32_t>(c.data.size())) << c.name;
        EXPECT_EQ(slurp(unpacked), c.data) << c.name;
        for (std::FILE* f : {src, packed, unpacked})
            std::fclose(f);
    }
    // The best case is 8 to 1. A bound of 7 leaves room for the literals at the start and for
    // matches shorter than 17.
    EXPECT_LT(kit_lzss_stream(text).size(), text.size() / 7); // 17 bits for 17 bytes at best
}

// Fields of any width read most significant bit first across byte edges,
// single bits between them, and -1 once a field runs past the last byte.
TEST(Lzss, BitReaderTakesFieldsAcrossByteEdges)
{
    const std::vector<uint8_t> bytes = {0xB5, 0x3C, 0xE1, 0x7F, 0x02};
    // Works out the expected bits on its own: bit 0 is the top bit of the first byte. From 0xB5
    // 0x3C the first three fields are 1, then 3, then 0x53C, which crosses a byte edge.
    auto bit_at = [&](size_t n) { return (bytes[n / 8] >> (7 - n % 8)) & 1; };
    const int widths[] = {1, 3, 12, 8, 1, 4, 7};
    std::FILE* f = memory_stream(bytes);
    bit_file in = open_bit_file(f);
    size_t at = 0;
    for (int width : widths) {
        int32_t expected = 0;
        for (int i = 0; i < width; ++i) expected = expected << 1 | bit_at(at + i);
        const int32_t got = width == 1 ? get_bit(in) : get_bits(in, width);
        EXPECT_EQ(got, expected) << width << " bits from bit " << at;
        at += size_t(width);
    }
    // The widths add up to 36 of the 40 bits, which leaves exactly the four read next.
    ASSERT_EQ(at, 36u);
    EXPECT_EQ(get_bits(in, 4), 0x2) << "the last four bits";
    EXPECT_EQ(get_bits(in, 1), -1) << "past the end";
    std::fclose(f);
}

TEST(Lzss, EncoderTokensFollowTheFormat)
{
    // A run of 20: one literal, then position 1 of length 17 over its own output.
    KitBitWriter run;
    run.literal('a');
    run.copy(1, 17);
    std::vector<uint8_t> expected = run.finish(), got = kit_lzss_stream(std::vector<uint8_t>(20, 'a'));
    ASSERT_GE(got.size(), 3u);
    // Only whole bytes shared by both streams are compared. The literal's 9 bits and the copy's 17
    // make 26, so the fourth byte holds two bits of them and then padding in one stream, but
    // further tokens in the other.
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + 3),
              std::vector<uint8_t>(expected.begin(), expected.begin() + 3));

    KitBitWriter two;
    two.literal('x');
    two.literal('y');
    two.end();
    EXPECT_EQ(kit_lzss_stream({'x', 'y'}), two.finish());

    KitBitWriter nothing;
    nothing.end();
    EXPECT_EQ(kit_lzss_stream({}), nothing.finish());
    EXPECT_EQ(nothing.finish().size(), 2u); // 13 bits, padded
}

TEST(Lzss, DecoderReadsHandBuiltStreams)
{
    KitBitWriter overlap;
    overlap.literal('x');
    overlap.literal('y');
    // Position 1 is where the first byte went. The copy needs five bytes when only two exist, so
    // it must go byte by byte and read what it has just written. A block copy would give the wrong
    // text.
    overlap.copy(1, 5); // x y x y x, copied while written
    overlap.end();
    std::vector<uint8_t> out;
    ASSERT_TRUE(decode(overlap.finish(), 16, out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "xyxyxyx");

    KitBitWriter only_end;
    only_end.end();
    // An end token alone is a good stream even with no room at all. Success with zero bytes must
    // differ from the null of a refusal.
    ASSERT_TRUE(decode(only_end.finish(), 0, out));
    EXPECT_TRUE(out.empty());
}

TEST(Lzss, DecoderRefusesBrokenAndOverlongStreams)
{
    KitBitWriter body;
    body.literal('a');
    body.copy(1, 17);
    std::vector<uint8_t> no_end = body.finish(); // breaks off where the end token should be
    std::vector<uint8_t> out;
    EXPECT_FALSE(decode(no_end, 64, out));

    KitBitWriter half;
    half.literal('a');
    half.bit(0);
    // Five bits of a twelve-bit position: even with the padding of the last byte the field runs
    // out, and the decoder must not treat what it has as a position.
    half.bits(1, 5); // half a position
    EXPECT_FALSE(decode(half.finish(), 64, out));

    body.end();
    std::vector<uint8_t> whole = body.finish();
    // One literal and a copy of 17 make 18 bytes, so a buffer filled to its last byte is still
    // accepted.
    ASSERT_TRUE(decode(whole, 18, out));
    std::FILE* f = memory_stream(whole);
    bit_file in = open_bit_file(f);
    std::vector<uint8_t> small(24, 0xEE);
    // The copy starts at byte 1 and would reach 18, past the capacity of 10. The vector is larger
    // than the capacity passed, so writes beyond it can be seen.
    EXPECT_EQ(lzss_decode_to_memory(small.data(), 10, in), nullptr);
    std::fclose(f);
    for (size_t i = 10; i < small.size(); ++i)
        EXPECT_EQ(small[i], 0xEE) << "nothing written past the buffer";
}

uint8_t* load_image_bytes(const std::vector<uint8_t>& bytes, uint32_t* w, uint32_t* h)
{
    return load_lkz_image(memory_stream(bytes), w, h);
}

TEST(LkzImage, KitImagesLoad)
{
    std::vector<uint32_t> pixels;
    // Each pixel carries its column and row, so swapped axes or a shifted row show up as a wrong
    // value at a known index.
    for (uint32_t i = 0; i < 40 * 30; ++i)
        pixels.push_back(0xFF000000u | (i % 40) << 16 | (i / 40) << 8 | (i & 7));
    uint32_t w = 0, h = 0;
    uint8_t* image = load_image_bytes(kit_lkz_image(40, 30, pixels), &w, &h);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(w, 40u);
    EXPECT_EQ(h, 30u);
    for (uint32_t i = 0; i < pixels.size(); ++i) {
        // Pixels are stored low byte first. The last byte is cast before its shift because 0xFF <<
        // 24 does not fit a signed int.
        uint32_t p = image[4 * i] | image[4 * i + 1] << 8 | image[4 * i + 2] << 16 |
                     static_cast<uint32_t>(image[4 * i + 3]) << 24;
        ASSERT_EQ(p, pixels[i]) << i;
    }
    std::free(image);

    // The game's own writer makes the same file.
    std::FILE* f = std::tmpfile();
    // The second descriptor refers to the same open file, so the bytes can be read back without
    // using f after the writer has had it. The two share one position, which is why the rewind in
    // slurp matters here.
    int fd = dup(fileno(f));
    EXPECT_NE(save_lkz_image(f, lkz_image{40, 30, pixels.data()}), 0);
    std::FILE* back = fdopen(fd, "rb");
    EXPECT_EQ(slurp(back), kit_lkz_image(40, 30, pixels));
    std::fclose(back);
}

// Memory refused for a packed picture is no fault of the file: the game
// ends naming the picture and the memory refused, not calling the file no
// picture.
TEST(LkzImage, MemoryRefusedForAPictureIsNamedNotBlamedOnTheFile)
{
    const std::vector<uint8_t> bytes = kit_lkz_image(200, 200, std::vector<uint32_t>(200 * 200, 0xFF336699));
    // Two refusals are needed because a refused allocation is tried once more before the game
    // gives up. The picture wants 200 * 200 * 4 = 160000 bytes, the figure looked for in the
    // message.
    alloc_refuse_next(2);
    const Ending e = run_trapped([&] {
        uint32_t w = 0, h = 0;
        std::free(load_lkz_image(memory_stream(bytes), &w, &h, "load_image_file: the picture grass.lkz"));
    });
    // Clears refusals that were not used up, so that they do not hit a later test.
    alloc_refuse_next(0);
    EXPECT_TRUE(e.ended);
    EXPECT_EQ(e.box_text.rfind("[Error] insufficient free memory\n", 0), 0u) << e.box_text;
    EXPECT_NE(e.box_text.find("load_image_file: the picture grass.lkz\n160000 bytes"), std::string::npos) << e.box_text;
}

TEST(LkzImage, AnImageObjectIsFilledAndKeepsACopyOfItsName)
{
    char name[] = "menu\\panel.lkz";
    image_object* image = new_image_object(3, 2, 0x11223344u, name);
    ASSERT_NE(image, nullptr);
    // Changing the caller's array shows that the object holds its own copy. The length of 14
    // leaves out the closing zero.
    name[0] = 'X';
    EXPECT_STREQ(image->name, "menu\\panel.lkz");
    EXPECT_EQ(image->name_length, 14u);
    EXPECT_EQ(image->depth, 32u);
    EXPECT_EQ(image->width, 3u);
    EXPECT_EQ(std::vector<uint32_t>(image->pixels, image->pixels + 6), std::vector<uint32_t>(6, 0x11223344u));
    free_image_object(image);

    // An image may have no name: the pointer is then null and the length 0.
    image = new_image_object(1, 1, 0, nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->name, nullptr);
    EXPECT_EQ(image->name_length, 0u);
    free_image_object(image);
    // 65,536 * 65,536 * 4 is 2 to the power 34, which wraps to 0 in 32 bits, so the size has to be
    // caught before memory is asked for.
    EXPECT_EQ(new_image_object(0x10000, 0x10000, 0, "huge"), nullptr);
}

TEST(LkzImage, HostileImagesAreRefused)
{
    std::vector<uint32_t> pixels(16 * 16, 0x11223344u);
    // The width is the 32-bit number at byte 0 and the height the one at byte 4, both low byte
    // first. The cases below change single bytes of these.
    std::vector<uint8_t> good = kit_lkz_image(16, 16, pixels);

    std::vector<uint8_t> short_stream = kit_lkz_image(16, 15, std::vector<uint32_t>(16 * 15, 0x11223344u));
    short_stream[4] = 16; // claims 16 rows, holds 15
    std::vector<uint8_t> long_stream = kit_lkz_image(16, 16, pixels);
    long_stream[4] = 15; // claims 15 rows, holds 16
    std::vector<uint8_t> huge = good;
    huge[2] = huge[6] = 1; // 65,552 x 65,552 x 4 overflows 32 bits
    std::vector<uint8_t> wraps = good;
    wraps[7] = 0x04; // 16 x 0x04000010 x 4 wraps in 32 bits to 1,024 bytes, what the stream holds
    std::vector<uint8_t> empty = good;
    empty[0] = 0;
    // Six bytes end in the middle of the height.
    std::vector<uint8_t> header_only(good.begin(), good.begin() + 6);
    std::vector<uint8_t> cut(good.begin(), good.end() - 2);
    std::vector<uint8_t> beyond_bits = good;
    beyond_bits[5] = 0x1F; // 16 x 7,952 x 4 bytes: more than the stream's bits can unpack to
    beyond_bits[4] = 0x10;

    for (const auto* bytes : {&short_stream, &long_stream, &huge, &wraps, &empty, &header_only, &cut, &beyond_bits})
        EXPECT_EQ(load_image_bytes(*bytes, nullptr, nullptr), nullptr) << (bytes - &short_stream);
}

using LkzArchive = GameFiles;

// The names come from the list, not from the archive, so packing and unpacking use the same list.
// Members are matched to names by their order.
TEST_F(LkzArchive, MembersPackAndUnpack)
{
    write(user("src/readme.txt"), std::string("KOB 99 install notes\n"));
    write(user("src/Data/empty.bin"), std::vector<uint8_t>{});
    write(user("src/Data/run.bin"), std::vector<uint8_t>(5000, 9));
    write(user("src/ two parts.txt"), std::string("xy"));
    // Each run of whitespace becomes one blank and a trailing one goes.
    write(user("list.txt"),
          std::string("readme.txt\nData\\empty.bin \t\nData\\run.bin\n \t two\t\tparts.txt\n\nignored.txt\n"));

    // The functions work in the caller's path buffer, which is why its size is passed, and must
    // leave it as it was.
    char path[260] = "src\\";
    int32_t total = build_lkz_archive(path, sizeof path, "list.txt", "pack.LKZ", nullptr);
    // The total is the unpacked size of the four members. The empty line ends the list, so the
    // name after it is not a member.
    EXPECT_EQ(total, 21 + 0 + 5000 + 2);
    EXPECT_STREQ(path, "src\\");

    char dest[260] = "out\\";
    // Static, so that the lambda can count without a capture and still pass as a plain callback.
    // It is set to 0 because a static keeps its value if the test runs again.
    static int32_t progress_calls;
    progress_calls = 0;
    EXPECT_EQ(
        extract_lkz_archive("pack.lkz", "list.txt", dest, sizeof dest, [](int32_t) { ++progress_calls; }), 0);
    // One call for each member, the empty file included.
    EXPECT_EQ(progress_calls, 4);
    for (const char* name : {"readme.txt", "Data/empty.bin", "Data/run.bin", " two parts.txt"})
        EXPECT_EQ(read(user(std::string("out/") + name)), read(user(std::string("src/") + name))) << name;
}

TEST_F(LkzArchive, BadNamesAndEscapingPathsAreRefused)
{
    write(user("src/a.txt"), std::string("a"));
    write(user("list.txt"), std::string("a.txt\n"));
    char path[260] = "src\\";
    EXPECT_EQ(build_lkz_archive(path, sizeof path, "list.txt", "pack.zip", nullptr), LKZ_BAD_NAME);
    EXPECT_EQ(build_lkz_archive(path, sizeof path, "none.txt", "pack.lkz", nullptr), LKZ_CANNOT_OPEN_LIST);
    ASSERT_EQ(build_lkz_archive(path, sizeof path, "list.txt", "pack.lkz", nullptr), 1);

    // The destination must end in a backslash, since member names are appended to it.
    char no_slash[260] = "out";
    EXPECT_EQ(extract_lkz_archive("pack.lkz", "list.txt", no_slash, sizeof no_slash, nullptr), LKZ_BAD_NAME);
    char dest[260] = "out\\";
    EXPECT_EQ(extract_lkz_archive("none.lkz", "list.txt", dest, sizeof dest, nullptr), LKZ_CANNOT_OPEN_INPUT);

    // Four ways out of the destination: up directly, up after first going down, from the root, and
    // by a drive letter. The archive itself is good; only the listed name decides.
    for (const char* listed :
         {"..\\escaped.txt", "sub\\..\\..\\escaped.txt", "\\escaped.txt", "C:escaped.txt"}) {
        write(user("evil.txt"), std::string(listed) + "\n");
        EXPECT_EQ(extract_lkz_archive("pack.lkz", "evil.txt", dest, sizeof dest, nullptr),
                  LKZ_CANNOT_CREATE_FILE)
            << listed;
    }
    // Looks in the places where the climbing names would have landed, since an error code alone
    // does not show that nothing was created.
    EXPECT_FALSE(std::filesystem::exists(user("escaped.txt")));
    EXPECT_FALSE(std::filesystem::exists(root / "escaped.txt"));

    // A list naming more members than the archive holds.
    write(user("more.txt"), std::string("a.txt\nb.txt\n"));
    // The first name takes the only member, and the second finds the archive at its end.
    EXPECT_EQ(extract_lkz_archive("pack.lkz", "more.txt", dest, sizeof dest, nullptr), LKZ_READ_ERROR);
}

} // namespace
