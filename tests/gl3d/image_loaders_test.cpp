// The picture loaders on kit-written and hostile files.
#include "picture_files.h"
#include "host/quoted.h"

#include "../platform/exit_trap.h"
#include "gl3d/image_loaders.h"
#include "lib/image_write.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

// The sanitizers' allocation hooks, where the build has them.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*)) __attribute__((weak));

namespace {

// Gates the hook, which stays installed once set, so that only allocations made while a measured
// body runs are counted. Both variables are atomic because the hook runs on whichever thread
// allocates.
std::atomic<bool> watching_allocations{false};
std::atomic<size_t> largest_allocation{0};

void note_allocation(const volatile void*, size_t size)
{
    if (!watching_allocations) return;
    size_t was = largest_allocation;
    // A failed exchange reloads was, so the loop ends once this size is stored or another thread
    // has stored one at least as large. With size 100 and was 40, a rival's 120 makes was 120 and
    // the loop stops.
    while (size > was && !largest_allocation.compare_exchange_weak(was, size)) {
    }
}

void note_free(const volatile void*) {}

// The largest block body allocates; false when the build cannot watch.
template <class Body> bool largest_block_of(Body body, size_t* largest)
{
    // The hook symbol is weak and null in a build without the sanitizers, so its address is tested
    // before the call. The static keeps later rounds of the calling loop from installing the hooks
    // again.
    static const bool hooked = __sanitizer_install_malloc_and_free_hooks &&
                               __sanitizer_install_malloc_and_free_hooks(note_allocation, note_free) != 0;
    // Returns before body runs, so on false the caller has no result of the load to check either.
    if (!hooked) return false;
    // The maximum is cleared before watching starts; otherwise the largest block of an earlier
    // case would count against this one.
    largest_allocation = 0;
    watching_allocations = true;
    body();
    watching_allocations = false;
    *largest = largest_allocation;
    return true;
}

// Bytes blue, green, red, alpha of a 32-bit bitmap pixel.
uint32_t pixel(const DibSection& d, int x, int y)
{
    const uint8_t* p = d.row(y) + x * 4;
    // The first byte lands in the low bits, so bytes 00 00 FF 80 read as 0x80FF0000: alpha on top,
    // then red, green and blue.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Four different colours with four different alphas, so a flipped row, a swapped channel or a lost
// alpha changes at least one pixel.
KitPicture two_by_two()
{
    KitPicture p = kit_picture(2, 2);
    p.at(0, 0) = 0x80FF0000; // top left: red
    p.at(1, 0) = 0x4000FF00;
    p.at(0, 1) = 0xFF0000FF;
    p.at(1, 1) = 0x00102030;
    return p;
}

// Owns the loaded bitmap, so a test that stops at a failed assertion still frees it. dib is null
// when the loader left its out pointer alone.
struct Loaded {
    uint32_t code;
    std::unique_ptr<DibSection> dib;
};

// What the code wrote to the standard error while it ran.
template <class Body> std::string stderr_of(Body body)
{
    testing::internal::CaptureStderr();
    body();
    return testing::internal::GetCapturedStderr();
}

// A linear congruential generator taking the top byte of each state, since the low bits of such a
// state repeat soonest. The arithmetic wraps at 32 bits and the same seed gives the same bytes, so
// a failing case can be repeated.
std::vector<uint8_t> random_bytes(size_t n, uint32_t seed)
{
    std::vector<uint8_t> bytes(n);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
    return bytes;
}

// Every call overwrites the same p.tga; the test of early endings relies on that name when it
// compares the message.
Loaded load_tga(const PictureFiles& files, const std::vector<uint8_t>& bytes)
{
    files.write("p.tga", bytes);
    DibSection* d = nullptr;
    uint32_t code = load_tga_dib(files.path("p.tga").c_str(), &d);
    return {code, std::unique_ptr<DibSection>(d)};
}

TEST(TgaLoader, KeepsFileOrderTopRowFirstAndAlphaOr255)
{
    PictureFiles files;
    for (bool rle : {false, true}) {
        // The id text sits between the header and the pixels, so the colours come out right only
        // if the loader steps over it.
        Loaded l32 = load_tga(files, kit_tga(two_by_two(), {32, rle, "id text", 2, 0}));
        ASSERT_EQ(l32.code, TEX_OK) << rle;
        EXPECT_EQ(pixel(*l32.dib, 0, 0), 0x80FF0000u) << "red stays red, its own alpha kept";
        EXPECT_EQ(pixel(*l32.dib, 1, 1), 0x00102030u);
        Loaded l24 = load_tga(files, kit_tga(two_by_two(), {24, rle}));
        ASSERT_EQ(l24.code, TEX_OK);
        // The source pixel has alpha 0x80, which a 24-bit file cannot carry, so the loader fills
        // in 0xFF.
        EXPECT_EQ(pixel(*l24.dib, 0, 0), 0xFFFF0000u) << "24-bit pictures are opaque";
        EXPECT_EQ(pixel(*l24.dib, 0, 1), 0xFF0000FFu);
    }
}

TEST(TgaLoader, RunPacketsRepeatOnceTo128Times)
{
    // A packet counts at most 128 pixels, so the 129 equal ones need more than one packet before
    // the last pixel changes colour.
    KitPicture p = kit_picture(130, 1, 0xFF112233);
    p.at(129, 0) = 0xFF445566;
    std::vector<uint8_t> bytes = kit_tga(p, {32, true});
    // The writer makes a 0xFF run of 128, then a literal 0x00 packet... or
    // whatever it chose; check the packets it wrote decode to the picture.
    PictureFiles files;
    Loaded l = load_tga(files, bytes);
    ASSERT_EQ(l.code, TEX_OK);
    // Byte 18 is the first after the fixed header. In 0xFF the top bit marks a run and the low
    // seven bits hold 127, one less than the count.
    EXPECT_EQ(bytes[18], 0xFF) << "a run of 128";
    for (int x = 0; x < 129; ++x) EXPECT_EQ(pixel(*l.dib, x, 0), 0xFF112233u) << x;
    EXPECT_EQ(pixel(*l.dib, 129, 0), 0xFF445566u);

    // A hand-made stream: 0x80 (one pixel once), 0x00 (one literal pixel).
    std::vector<uint8_t> head(kit_tga(kit_picture(2, 1), {24, true}));
    // Keeps only the 18-byte header, which still declares a 2 x 1 run-length picture of 24 bits,
    // and replaces the packets with hand-made ones.
    head.resize(18);
    for (uint8_t b : {0x80, 1, 2, 3, 0x00, 4, 5, 6}) head.push_back(b);
    Loaded two = load_tga(files, head);
    ASSERT_EQ(two.code, TEX_OK);
    // The file stores blue, green, red, so bytes 1, 2, 3 become 0xFF030201 with the opaque alpha
    // added.
    EXPECT_EQ(pixel(*two.dib, 0, 0), 0xFF030201u);
    EXPECT_EQ(pixel(*two.dib, 1, 0), 0xFF060504u);
}

TEST(TgaLoader, EndsTheProgramOnAnUnknownTypeOrAnOverlongRun)
{
    PictureFiles files;
    struct Case {
        uint8_t type, depth, packet;
        // The picture is one pixel, so a count field of 1, meaning two pixels, is already too
        // long. 0x01 is a literal packet and 0x81 a run, and each pairing with a depth ends with
        // its own exit code.
        int code;
    } cases[] = {{1, 24, 0, 112}, {10, 24, 0x01, 113}, {10, 24, 0x81, 115}, {10, 32, 0x01, 116}, {10, 32, 0x81, 117}};
    for (const Case& c : cases) {
        std::vector<uint8_t> b = kit_tga(kit_picture(1, 1), {c.depth, false});
        b.resize(18);
        // Byte 2 of the header is the image type. The file was written uncompressed, and this
        // alone makes the reader expect packets.
        b[2] = c.type;
        b.push_back(c.packet);
        // Eight bytes are enough for two literal 32-bit pixels, so the program ends because of the
        // packet's count and not because the data ran out.
        b.insert(b.end(), 8, 0x11);
        files.write("bad.tga", b);
        std::FILE* f = std::fopen(files.path("bad.tga").c_str(), "rb");
        testing::internal::CaptureStdout();
        // The free is reached only if read_tga returns; when it ends the program, the trap hands
        // the exit code back here.
        Ending e = run_trapped([&] { std::free(read_tga(f, nullptr, nullptr, 0, 1)); });
        std::string said = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(e.ended);
        EXPECT_EQ(e.code, c.code) << int(c.type) << " " << int(c.depth) << " " << int(c.packet);
        EXPECT_EQ(said, c.type == 1 ? "Only type 2 or 10 supported\n" : "RLE overflow\n");
    }
}

// A file cut short fails with the loader's code, and says which file it was.
TEST(TgaLoader, AFileThatEndsEarlyIsAFailure)
{
    PictureFiles files;
    for (bool rle : {false, true}) {
        std::vector<uint8_t> b = kit_tga(kit_picture(8, 8, 0xFF123456), {32, rle});
        // Three bytes fewer leave the last 32-bit pixel with one byte, in the plain form and in
        // the packet form alike.
        b.resize(b.size() - 3);
        uint32_t code = 0;
        std::string said = stderr_of([&] { code = load_tga(files, b).code; });
        EXPECT_EQ(code, TEX_E_FAIL) << rle;
        // The whole text is compared, so an extra line on the standard error fails the test too.
        EXPECT_EQ(said, "load_tga_dib: " + host_quoted_path(files.path("p.tga")) +
                            "\nthe file ends before the picture's last pixel\n");
    }
    std::vector<uint8_t> header = kit_tga(kit_picture(8, 8), {24, false});
    header.resize(10);
    EXPECT_NE(stderr_of([&] { load_tga(files, header); }).find("shorter than a TGA header"),
              std::string::npos);
    DibSection* d = nullptr;
    EXPECT_EQ(load_tga_dib(files.path("none.tga").c_str(), &d), TEX_E_NOTFOUND);
    EXPECT_EQ(load_tga_dib(nullptr, &d), TEX_E_INVALIDARG);
}

TEST(PpmLoader, CommentsTheOneSeparatorAndBlueGreenRedZero)
{
    KitPicture p = kit_picture(2, 1);
    // 0x20 is also the space character, so a header reader that skipped all white space after the
    // maximum would swallow this red byte and shift the picture.
    p.at(0, 0) = 0x20A0B0; // first byte 0x20 after the separator is a pixel
    p.at(1, 0) = 0x010203;
    PictureFiles files;
    files.write("a.ppm", kit_ppm(p, 255, " made by the kit"));
    DibSection* d = nullptr;
    ASSERT_EQ(load_ppm_dib(files.path("a.ppm").c_str(), &d), TEX_OK);
    std::unique_ptr<DibSection> own(d);
    EXPECT_EQ(d->width, 2);
    // The fourth byte is 0 here, whereas the TGA loader makes 24-bit pixels opaque.
    EXPECT_EQ(pixel(*d, 0, 0), 0x0020A0B0u);
    EXPECT_EQ(pixel(*d, 1, 0), 0x00010203u);

    std::vector<uint8_t> bytes = kit_ppm(p);
    DibSection* m = nullptr;
    ASSERT_EQ(load_ppm_dib_mem(bytes.data(), static_cast<uint32_t>(bytes.size()), &m), TEX_OK);
    delete m;
}

TEST(PpmLoader, RefusesOtherMagicsWideSamplesAndShortData)
{
    PictureFiles files;
    KitPicture p = kit_picture(3, 3, 0x445566);
    std::vector<uint8_t> text = kit_ppm(p);
    text[1] = '3';
    std::vector<uint8_t> wide = kit_ppm(p, 65535), zero = kit_ppm(p, 0), shortened = kit_ppm(p);
    shortened.resize(shortened.size() - 1);
    std::vector<uint8_t> header_only = {'P', '6', ' ', '1', '2'}; // ends inside the header
    std::vector<uint8_t> noise = random_bytes(300, 77);
    noise[0] = 'P', noise[1] = '6';
    std::vector<uint8_t> larger = kit_ppm(p);
    // Index 3 is the width digit after the magic and its separator. A 9 x 3 picture needs 81 bytes
    // and the file holds 27.
    larger[3] = '9'; // 9 pixels wide: more than the file holds
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* says;
    };
    const Case cases[] = {
        {"the text form", text, "not a binary PPM"},
        {"two-byte samples", wide, "a maximum sample of 65535"},
        {"a maximum of 0", zero, "a maximum sample of 0"},
        {"cut short", shortened, "the file ends before the 3 x 3 picture's last pixel"},
        {"the header alone", header_only, "the file ends inside its header"},
        {"random bytes after the magic", noise, "the file ends"},
        {"wider than the file", larger, "the file ends before the 9 x 3 picture's last pixel"},
    };
    for (const Case& c : cases) {
        files.write("b.ppm", c.bytes);
        DibSection* d = nullptr;
        uint32_t code = 0;
        std::string said = stderr_of([&] { code = load_ppm_dib(files.path("b.ppm").c_str(), &d); });
        EXPECT_EQ(code, TEX_E_FAIL) << c.what;
        EXPECT_EQ(d, nullptr);
        // rfind from position 0 succeeds only at the very start, so this checks that the message
        // opens with the loader's name and the quoted path.
        EXPECT_EQ(said.rfind("load_ppm_dib: " + host_quoted_path(files.path("b.ppm")) + "\n", 0), 0u) << c.what << ": " << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << c.what << ": " << said;
        // The same bytes must fail from memory as well, with d still null from the file load
        // above.
        EXPECT_EQ(load_ppm_dib_mem(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), &d), TEX_E_FAIL)
            << c.what;
        EXPECT_EQ(d, nullptr);
    }
}

TEST(PpmLoader, TheMemoryHeaderMovesTheCursorToThePixels)
{
    std::vector<uint8_t> bytes = kit_ppm(kit_picture(4, 2), 255, "c");
    const uint8_t* cursor = bytes.data();
    uint16_t w = 0, h = 0, max = 0;
    ASSERT_EQ(read_ppm_header_mem(&cursor, bytes.data() + bytes.size(), &w, &h, &max), 1);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(max, 255);
    // Exactly the 24 pixel bytes remain, so the cursor has passed the comment and the one
    // separator and nothing more.
    EXPECT_EQ(bytes.data() + bytes.size() - cursor, 4 * 2 * 3);
}

TEST(BmpLoader, KeepsTheFilesFormatRightWayUp)
{
    PictureFiles files;
    files.write("c.bmp", kit_bmp(two_by_two(), 24));
    DibSection* d = nullptr;
    ASSERT_EQ(load_bmp_dib(files.path("c.bmp").c_str(), &d), TEX_OK);
    std::unique_ptr<DibSection> own(d);
    EXPECT_EQ(d->bits, 24);
    const uint8_t* top = d->row(0);
    // Pixels are stored blue, green, red, so red is the third byte; the 24-bit format is kept, not
    // widened to 32.
    EXPECT_EQ(top[2], 0xFF) << "the top-left pixel is red";

    KitPicture idx = kit_picture(3, 2, 1);
    idx.at(0, 0) = 2;
    files.write("d.bmp", kit_bmp(idx, 8, {0x000000, 0x00FF00, 0xFF0000}));
    DibSection* e = nullptr;
    ASSERT_EQ(load_bmp_dib(files.path("d.bmp").c_str(), &e), TEX_OK);
    std::unique_ptr<DibSection> own_e(e);
    EXPECT_EQ(e->bits, 8);
    // The pixel stays a palette index, and its colour is checked in the palette below.
    EXPECT_EQ(e->row(0)[0], 2);
    EXPECT_EQ(e->palette[2], 0xFF0000u);

    DibSection* f = nullptr;
    EXPECT_EQ(load_bmp_dib(files.path("none.bmp").c_str(), &f), TEX_E_NOTFOUND);
}

// A bitmap that is not whole fails with the loader's code, nothing made, and
// says which file it was and what is wrong with it.
TEST(BmpLoader, RefusesWhatTheFileCannotHoldNamingIt)
{
    KitPicture idx = kit_picture(4, 3, 1);
    const std::vector<uint8_t> good = kit_bmp(idx, 8, {0x000000, 0x00FF00, 0xFF0000});
    // Overwrites four bytes of the good file, low byte first, so each case breaks one header
    // field: 10 is the pixel offset, 14 the header size, 18 the width and 30 the compression.
    auto with = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> b = good;
        for (int i = 0; i < 4; ++i)
            b[at + i] = uint8_t(v >> (8 * i));
        return b;
    };
    std::vector<uint8_t> cut = kit_bmp(two_by_two(), 32);
    // 54 header bytes and 16 of pixels make 70; four fewer give the 66 the message reports.
    cut.resize(cut.size() - 4);
    std::vector<uint8_t> noise = random_bytes(200, 5);
    noise[0] = 'B', noise[1] = 'M';
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* says;
    };
    const Case cases[] = {
        {"cut short", cut,
         "the 2 x 2 picture's 16 bytes from offset 54 run past the end of the file (66 bytes)"},
        {"the header cut", std::vector<uint8_t>(good.begin(), good.begin() + 40),
         "shorter than a BMP header"},
        {"random bytes", random_bytes(200, 9), "not a BMP file"},
        {"random bytes after the magic", noise, "a"},
        {"wider than the file", with(18, 1000), "the 1000 x 3 picture's 3000 bytes from offset"},
        {"too large to hold", with(18, 0x7FFFFFF0), "is larger than 256 MB"},
        {"pixels far past the end", with(10, 0xFFFFFF00u), "bytes from offset 4294967040 run past the end"},
        {"a colour table past the end", with(14, 0x10000), "colour table of 3 colours runs past the end"},
        {"compressed", with(30, 1), "compression 1"},
    };
    PictureFiles files;
    for (const Case& c : cases) {
        files.write("bad.bmp", c.bytes);
        DibSection* d = nullptr;
        uint32_t code = 0;
        std::string said = stderr_of([&] { code = load_bmp_dib(files.path("bad.bmp").c_str(), &d); });
        // A broken bitmap gives the same code as a missing one, unlike the TGA and PPM loaders, so
        // the message is what tells the cases apart.
        EXPECT_EQ(code, TEX_E_NOTFOUND) << c.what;
        EXPECT_EQ(d, nullptr) << c.what;
        EXPECT_EQ(said.rfind("load_bmp_dib: " + host_quoted_path(files.path("bad.bmp")) + "\n", 0), 0u)
            << c.what << ": " << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << c.what << ": " << said;
    }
}

// A header that claims a picture of a hundred megabytes or more, in a file of
// a few bytes: refused before the picture's memory is taken.
TEST(ImageLoaders, ATinyFileClaimingAHugePictureTakesNoMemory)
{
    std::vector<uint8_t> bmp = kit_bmp(kit_picture(1, 1), 32);
    bmp.resize(54);
    for (int i = 0; i < 4; ++i) {
        // 143 MiB is below the 256 MB limit the BMP loader reports, so the refusal has to come
        // from comparing the claim with the file's length.
        bmp[18 + i] = uint8_t(8000u >> (8 * i)); // 8000 x 4700 x 4 bytes: 143 MiB
        bmp[22 + i] = uint8_t(4700u >> (8 * i));
    }
    std::vector<uint8_t> tga = kit_tga(kit_picture(1, 1), {32, false});
    tga.resize(26);
    // Width and height are 16-bit, low byte first: 0x1770 is 6000. The 26 bytes are the 18-byte
    // header and room for two pixels.
    tga[12] = 0x70, tga[13] = 0x17, tga[14] = 0x70, tga[15] = 0x17; // 6000 x 6000 x 4 bytes: 137 MiB
    const std::string ppm_text = "P6 7000 7000 255\n";
    const std::vector<uint8_t> ppm(ppm_text.begin(), ppm_text.end());
    PictureFiles files;
    struct Case {
        const char* what;
        const std::vector<uint8_t>& bytes;
        uint32_t (*load)(const char*, DibSection**);
        const char* says;
    } cases[] = {
        {"a 54-byte BMP", bmp, load_bmp_dib, "run past the end of the file (54 bytes)"},
        {"a 26-byte TGA", tga, load_tga_dib, "the file ends before the picture's last pixel"},
        {"a 17-byte PPM", ppm, load_ppm_dib, "the file ends before the 7000 x 7000 picture's last pixel"},
    };
    for (const Case& c : cases) {
        files.write("huge", c.bytes);
        DibSection* d = nullptr;
        // Starts as success, so the check below fails unless the loader really reported an error.
        uint32_t code = TEX_OK;
        size_t largest = 0;
        std::string said;
        if (!largest_block_of([&] { said = stderr_of([&] { code = c.load(files.path("huge").c_str(), &d); }); },
                              &largest))
            GTEST_SKIP() << "this build cannot watch allocations (no sanitizer)";
        EXPECT_NE(code, TEX_OK) << c.what;
        EXPECT_EQ(d, nullptr) << c.what;
        EXPECT_NE(said.find(c.says), std::string::npos) << c.what << ": " << said;
        // The capture of the standard error is measured as well, so the bound is 1 MiB: room for
        // small buffers, yet far below the smallest claimed picture.
        EXPECT_LT(largest, size_t(1) << 20) << c.what;
    }
}

TEST(MediaPath, TheDataDirectoryThenD3dPath)
{
    PictureFiles files;
    files.write("Media/One.tga", {1});
    char out[512];
    // The request uses a backslash and lower case, while the result must carry the spelling on
    // disk.
    ASSERT_EQ(get_media_path("media\\one.tga", "", out, sizeof out), TEX_OK);
    EXPECT_EQ(std::string(out), files.path("Media/One.tga"));
    EXPECT_EQ(get_media_path("two.tga", "", out, sizeof out), TEX_E_NOTFOUND);
    ::setenv("D3DPATH", files.path("Media").c_str(), 1);
    // The name no longer has its Media part, so it is the directory in D3DPATH that supplies the
    // file.
    EXPECT_EQ(get_media_path("one.tga", "", out, sizeof out), TEX_OK);
    ::unsetenv("D3DPATH");
}

} // namespace
