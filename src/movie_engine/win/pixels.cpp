/*
 * Moves, fills and converts rows of pixels. The copy kernels align the destination, copy shrinking
 * groups of words and finish with single small moves. fillrect puts the colour in the shared
 * fillvalue and hands movdfl a made-up shape header with a table of fill spans. The spans and the
 * conv functions share one signature: source, destination and a count of pixels, not bytes.
 * Converters that need a palette or a transparent colour take it from convtables, which must be
 * set up before they run.
 */
#include "movie_engine/win/pixels.h"

#include "movie_engine/win/drawshape.h"
#include "movie_engine/win/colour.h"
#include "movie_engine/win/convshp.h"
#include "movie_engine/win/palette.h"
#include "movie_engine/win/wind.h"

#include <cstring>
#include <initializer_list>

ConvertTables convtables{};
bool fill16override = false;

namespace {

// The copy through memcpy lets a pixel lie at any address, aligned or not.
template <typename T> T load(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T> void store(uint8_t* p, T v) { std::memcpy(p, &v, sizeof v); }

// One move of n bytes.
template <int N> void move(uint8_t*& d, const uint8_t*& s, uint32_t& left)
{
    // The caller must have checked that N bytes remain: left is unsigned and would wrap to a huge
    // count.
    std::memcpy(d, s, N);
    d += N;
    s += N;
    left -= N;
}

// Aligns the destination with 1-, 2- and 4-byte moves while bytes remain.
template <int ALIGN> void head(uint8_t*& d, const uint8_t*& s, uint32_t& left)
{
    // Each test sees the address left by the move before it. With an address ending in 3 and 20
    // bytes to copy, one byte leads to 4, the 2-byte step is skipped, and four bytes lead to 8
    // with 15 left. A short copy may run out before it is aligned.
    if ((reinterpret_cast<uintptr_t>(d) & 1) && left >= 1) move<1>(d, s, left);
    if ((reinterpret_cast<uintptr_t>(d) & 2) && left >= 2) move<2>(d, s, left);
    if (ALIGN == 8 && (reinterpret_cast<uintptr_t>(d) & 4) && left >= 4) move<4>(d, s, left);
}

void tail(uint8_t*& d, const uint8_t*& s, uint32_t& left)
{
    // Finishes at most 7 bytes (4 + 2 + 1), so the loops before it must go down to groups of 8.
    if (left >= 4) move<4>(d, s, left);
    if (left >= 2) move<2>(d, s, left);
    if (left >= 1) move<1>(d, s, left);
}

// Groups of 64-bit words, all loads before the stores; W is the word type
// (an integer, or a double moved bit for bit).
template <typename W> void groups(uint8_t*& d, const uint8_t*& s, uint32_t& left, uint32_t group)
{
    while (left >= group) {
        // Room for 128 bytes, which is the largest group allowed; group must also be a multiple of
        // 8.
        W words[16];
        uint32_t n = group / 8;
        for (uint32_t i = 0; i < n; ++i) std::memcpy(&words[i], s + 8 * i, 8);
        for (uint32_t i = 0; i < n; ++i) std::memcpy(d + 8 * i, &words[i], 8);
        d += group;
        s += group;
        left -= group;
    }
}

// Each pass leaves less than its group size, so tail gets 7 bytes or fewer. 200 bytes at an
// aligned address take one group of 128, two of 32 and one of 8.
template <typename W> void copy64(void* destination, const void* source, uint32_t bytes)
{
    auto* d = static_cast<uint8_t*>(destination);
    const auto* s = static_cast<const uint8_t*>(source);
    head<8>(d, s, bytes);
    groups<W>(d, s, bytes, 128);
    groups<W>(d, s, bytes, 32);
    groups<W>(d, s, bytes, 8);
    tail(d, s, bytes);
}

uint8_t* row_at(void* base, uint32_t i, uint32_t size) { return static_cast<uint8_t*>(base) + i * size; }
const uint8_t* row_at(const void* base, uint32_t i, uint32_t size) { return static_cast<const uint8_t*>(base) + i * size; }

// The colour for the fill spans, whose signature has no room for it. It is shared by all fills, so
// one must finish before another begins.
uint32_t fillvalue = 0;

// The source is ignored and n counts pixels; two pixels share a byte here, hence n / 2 bytes.
void fillspan4(const void*, void* d, uint32_t n) { fillmem32(d, n / 2, fillvalue); }
void fillspan8(const void*, void* d, uint32_t n) { fillmem32(d, n, fillvalue); }
void fillspan16(const void*, void* d, uint32_t n) { fillmem32(d, n * 2, fillvalue); }
// Three-byte pixels do not line up with a repeated 32-bit word, so they are written byte by byte,
// lowest first: 0x112233 is stored as 33 22 11.
void fillspan24(const void*, void* d, uint32_t n)
{
    auto* p = static_cast<uint8_t*>(d);
    for (uint32_t i = 0; i < n; ++i, p += 3) {
        p[0] = static_cast<uint8_t>(fillvalue);
        p[1] = static_cast<uint8_t>(fillvalue >> 8);
        p[2] = static_cast<uint8_t>(fillvalue >> 16);
    }
}
void fillspan32(const void*, void* d, uint32_t n) { fillmem32(d, n * 4, fillvalue); }
void fillspan16each(const void*, void* d, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) store<uint16_t>(row_at(d, i, 2), static_cast<uint16_t>(fillvalue));
}

// The sum is formed as an int, so it cannot overflow a byte, and halves round down: 255 and 254
// give 254.
uint8_t lane_average(uint8_t a, uint8_t b) { return static_cast<uint8_t>((a + b) >> 1); }

// Each 5-bit field moves to the top of its byte with the low three bits zero, so 31 becomes 248,
// not 255. Bit 15 is ignored and the result is opaque.
uint32_t colour15to32(uint16_t v)
{
    return 0xFF000000u | uint32_t((v >> 10) & 31) << 19 | uint32_t((v >> 5) & 31) << 11 | uint32_t(v & 31) << 3;
}

uint32_t colour16to32(uint16_t v)
{
    return 0xFF000000u | uint32_t((v >> 11) & 31) << 19 | uint32_t((v >> 5) & 63) << 10 | uint32_t(v & 31) << 3;
}

// Falls back to the library palette when no table is set.
const uint32_t* clut32() { return convtables.clut32 ? convtables.clut32 : libpalette; }

// One converter per pair, pixel by pixel.
template <typename S, typename D, typename F> void each(const void* s, void* d, uint32_t n, F f)
{
    for (uint32_t i = 0; i < n; ++i) store<D>(row_at(d, i, sizeof(D)), f(load<S>(row_at(s, i, sizeof(S)))));
}

// Even pixels lie in the low half of a byte: 0xA3 holds 3, then 10.
uint8_t nibble(const void* s, uint32_t i)
{
    uint8_t b = static_cast<const uint8_t*>(s)[i / 2];
    return i & 1 ? b >> 4 : b & 15;
}

} // namespace

void copykernel1(void* destination, const void* source, uint32_t bytes) { copy64<uint64_t>(destination, source, bytes); }
void copykernel2(void* destination, const void* source, uint32_t bytes) { copy64<int64_t>(destination, source, bytes); }
void copykernel3(void* destination, const void* source, uint32_t bytes) { copy64<double>(destination, source, bytes); }

// Works in 4-byte words, so 4-byte alignment of the destination is enough. Each word is stored
// before the next is loaded, unlike the 64-bit kernels, which load a whole group first.
void copykernel4(void* destination, const void* source, uint32_t bytes)
{
    auto* d = static_cast<uint8_t*>(destination);
    const auto* s = static_cast<const uint8_t*>(source);
    head<4>(d, s, bytes);
    for (uint32_t group : {32u, 8u})
        while (bytes >= group) {
            for (uint32_t i = 0; i < group; i += 4) std::memcpy(d + i, s + i, 4);
            d += group;
            s += group;
            bytes -= group;
        }
    tail(d, s, bytes);
}

// The numbers match the row order of the table in fillrect; any depth not listed, 4 included,
// gives 0.
int depthindex(int32_t bpp)
{
    switch (bpp) {
    case 8: return 1;
    case 15: return 2;
    case 16: return 3;
    case 24: return 4;
    case 32: return 5;
    default: return 0;
    }
}

// Maps a shape's type byte to a row number. Several types can share one, and an unknown type gives
// -1, which a caller must check before indexing with it.
int shapedepthindex(uint32_t type)
{
    static const struct {
        uint8_t type;
        int8_t index;
    } table[] = {{0x7A, 0}, {0x7B, 1}, {0x7E, 2}, {0x78, 3}, {0x7F, 4}, {0x7D, 5},
                 {0x40, 0}, {0x41, 1}, {0x43, 4}, {0x6D, 6}, {0x42, 7}};
    for (const auto& row : table)
        if (row.type == type) return row.index;
    return -1;
}

void fillrect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour)
{
    static const DrawMode spans = {{fillspan4, fillspan8, fillspan16, fillspan16, fillspan24, fillspan32, nullptr}, 0, 0, 0};
    // A copy, because the override below changes a row and the static table must stay as it is.
    DrawMode mode = spans;
    if (fill16override) mode.rows[6] = currentwindow.bpp == 16 ? fillspan16each : nullptr;
    // Repeats the colour across 32 bits so the spans can fill by words: 8-bit 0x5A becomes
    // 0x5A5A5A5A and 16-bit 0x1234 becomes 0x12341234. The colour must already be a pixel value of
    // the window's depth.
    switch (currentwindow.bpp) {
    case 4: fillvalue = (colour & 15) * 0x11111111u; break;
    case 8: fillvalue = (colour & 0xFF) * 0x01010101u; break;
    case 15:
    case 16: fillvalue = (colour & 0xFFFF) * 0x00010001u; break;
    default: fillvalue = colour; break;
    }
    // A header without pixel data, which suffices because the fill spans ignore their source.
    // Width and height are stored as 16 bits, low byte first: 640 is 0x80, 0x02.
    uint8_t shape[16] = {currentwindow.format, 0, 0, 0, static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
                         static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8)};
    // Must come before the draw: stored in 16 bits, a width of -1 would read as 65535.
    if (width <= 0 || height <= 0) return;
    movdfl(shape, x, y, &mode);
}

// Reads at most four bytes, the first being the most significant: 12 34 with n = 2 gives 0x1234.
// An n of 0 or less gives 0.
uint32_t getbigendian(const void* address, int n)
{
    const auto* p = static_cast<const uint8_t*>(address);
    uint32_t v = 0;
    for (int i = 0; i < n && i < 4; ++i) v = v << 8 | p[i];
    return v;
}

uint32_t getlittleendian(const void* address, int n)
{
    const auto* p = static_cast<const uint8_t*>(address);
    uint32_t v = 0;
    // Starts at the last byte, which is the most significant: 34 12 with n = 2 gives 0x1234.
    for (int i = (n < 4 ? n : 4) - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

void putbigendian(void* address, uint32_t value, int n)
{
    auto* p = static_cast<uint8_t*>(address);
    for (int i = 0; i < n && i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * (n - 1 - i)));
}

void putlittleendian(void* address, uint32_t value, int n)
{
    auto* p = static_cast<uint8_t*>(address);
    for (int i = 0; i < n && i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Turns each 4-byte cell into 8 bytes, mixing in averages with the cell after it. The source must
// therefore hold one cell more than the count: 2 cells read 12 bytes and write 16.
void pixrowblend(const void* source, void* destination, uint32_t cells)
{
    const auto* s = static_cast<const uint8_t*>(source);
    auto* d = static_cast<uint8_t*>(destination);
    for (uint32_t i = 0; i < cells; ++i, s += 4, d += 8) {
        const uint8_t* c = s;
        const uint8_t* n = s + 4;
        uint8_t out[8] = {c[0], c[1], lane_average(c[2], c[3]), c[3], lane_average(c[0], n[0]), lane_average(c[1], n[1]),
                          lane_average(c[2], n[3]), c[2]};
        std::memcpy(d, out, 8);
    }
}

void pixrowblend2(const void* a, const void* b, void* destination, uint32_t cells)
{
    const auto* pa = static_cast<const uint8_t*>(a);
    const auto* pb = static_cast<const uint8_t*>(b);
    auto* d = static_cast<uint8_t*>(destination);
    uint8_t avg[8];
    // The upper half of avg holds the averaged next cell, the lower half the current one. Priming
    // it here reads the first cell of both rows even when cells is 0.
    for (int k = 0; k < 4; ++k) avg[4 + k] = lane_average(pa[k], pb[k]);
    for (uint32_t i = 0; i < cells; ++i, pa += 4, pb += 4, d += 8) {
        // Moves the next cell down to be the current one, then averages a new next cell, so
        // pixrowblend finds its look-ahead cell inside avg. Both rows need one cell beyond the
        // count.
        std::memcpy(avg, avg + 4, 4);
        for (int k = 0; k < 4; ++k) avg[4 + k] = lane_average(pa[4 + k], pb[4 + k]);
        pixrowblend(avg, d, 1);
    }
}

void pixrowexpand(const void* source, void* destination, uint32_t cells, int)
{
    const auto* s = static_cast<const uint8_t*>(source);
    auto* d = static_cast<uint8_t*>(destination);
    // Computes 2x - x/4 + 16: 0 gives 16, 100 gives 191 and 127 gives 239. The result fits a byte
    // for x up to 136.
    auto widen = [](uint8_t x) { return static_cast<uint8_t>(2 * x - (x >> 2) + 16); };
    for (uint32_t i = 0; i < cells; ++i, s += 4, d += 4) {
        // Bytes 0 and 3 trade places. The source cannot be the destination, since d[0] is written
        // before s[0] is read.
        d[0] = widen(s[3]);
        d[1] = widen(s[1]);
        d[2] = widen(s[2]);
        d[3] = widen(s[0]);
    }
}

// Rounds up so an odd last pixel is copied; 5 pixels take 3 bytes, and the unused half of the last
// byte comes along.
void conv4to4(const void* s, void* d, uint32_t n) { blockmove(s, d, (n + 1) / 2); }

void conv8to4(const void* s, void* d, uint32_t n)
{
    const auto* src = static_cast<const uint8_t*>(s);
    auto* dst = static_cast<uint8_t*>(d);
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t& b = dst[i / 2];
        // Changes one half of the byte and keeps the other, so an odd count leaves the pixel after
        // the row intact. Source values 3 and 10 give 0xA3.
        b = i & 1 ? static_cast<uint8_t>((b & 0x0F) | (src[i] & 15) << 4) : static_cast<uint8_t>((b & 0xF0) | (src[i] & 15));
    }
}

void conv4to8(const void* s, void* d, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) static_cast<uint8_t*>(d)[i] = nibble(s, i);
}

void conv8to8(const void* s, void* d, uint32_t n) { blockmove(s, d, n); }

void conv16to8(const void* s, void* d, uint32_t n)
{
    each<uint16_t, uint8_t>(s, d, n, [](uint16_t v) {
        uint32_t r = v >> 11, g = (v >> 5) & 63, b = v & 31;
        // The table is indexed by 15 bits, so green loses its lowest bit and 32768 entries are
        // needed. Without a table each pixel goes through colourtopixel, which yields a palette
        // entry only while the current window has 8 bits or less.
        if (convtables.inverse) return convtables.inverse[r << 10 | (g >> 1) << 5 | b];
        return static_cast<uint8_t>(colourtopixel(0xFF000000u | r << 19 | g << 10 | b << 3));
    });
}

void conv15to15(const void* s, void* d, uint32_t n)
{
    each<uint16_t, uint16_t>(s, d, n, [](uint16_t v) {
        // Swaps the two outer 5-bit fields; the mask 0x83E0 keeps green and bit 15. 0x7C00 becomes
        // 0x001F.
        return static_cast<uint16_t>((v & 0x83E0) | (v & 31) << 10 | ((v >> 10) & 31));
    });
}

void conv16to15(const void* s, void* d, uint32_t n)
{
    each<uint16_t, uint16_t>(s, d, n, [](uint16_t v) {
        return static_cast<uint16_t>((v >> 11) << 10 | ((v >> 6) & 31) << 5 | (v & 31));
    });
}

void conv32to15key(const void* s, void* d, uint32_t n)
{
    // A pixel with alpha below 0x40 becomes 0, the value for transparent.
    each<uint32_t, uint16_t>(s, d, n, [](uint32_t v) { return v >> 24 < 0x40 ? uint16_t{0} : argbto15(v); });
}

void conv32to15(const void* s, void* d, uint32_t n) { each<uint32_t, uint16_t>(s, d, n, argbto15); }

void conv4to16(const void* s, void* d, uint32_t n)
{
    // Unlike clut32 this table has no fallback, so its first 16 entries must be filled beforehand.
    for (uint32_t i = 0; i < n; ++i) store<uint16_t>(row_at(d, i, 2), convtables.clut16[nibble(s, i)]);
}

void conv8to16(const void* s, void* d, uint32_t n)
{
    each<uint8_t, uint16_t>(s, d, n, [](uint8_t v) { return convtables.clut16[v]; });
}

void conv15to16(const void* s, void* d, uint32_t n)
{
    each<uint16_t, uint16_t>(s, d, n, [](uint16_t v) {
        // Green gains a zero low bit, so 31 becomes 62, and bit 15 is dropped: 0x7FFF gives
        // 0xFFDF.
        return static_cast<uint16_t>(((v >> 10) & 31) << 11 | ((v >> 5) & 31) << 6 | (v & 31));
    });
}

void conv16to16(const void* s, void* d, uint32_t n) { blockmove(s, d, n * 2); }

void conv32to16low(const void* s, void* d, uint32_t n)
{
    // No colour conversion: the low half is expected to hold a finished 16-bit pixel, as
    // conv32to32x565 leaves it.
    each<uint32_t, uint16_t>(s, d, n, [](uint32_t v) { return static_cast<uint16_t>(v); });
}

void conv32to16key(const void* s, void* d, uint32_t n)
{
    each<uint32_t, uint16_t>(s, d, n, [](uint32_t v) {
        if (v >> 24 < 0x40) return uint16_t{0};
        uint16_t p = argbto16(v);
        // 0 is reserved for transparent, so a visible pixel that converts to 0 is stored as 1, the
        // faintest blue.
        return p ? p : uint16_t{1};
    });
}

void conv32to16(const void* s, void* d, uint32_t n) { each<uint32_t, uint16_t>(s, d, n, argbto16); }

void conv32to4444(const void* s, void* d, uint32_t n)
{
    each<uint32_t, uint16_t>(s, d, n, [](uint32_t v) {
        // Keeps the top four bits of each byte: 0x80FF4020 becomes 0x8F42.
        return static_cast<uint16_t>((v >> 28) << 12 | ((v >> 20) & 15) << 8 | ((v >> 12) & 15) << 4 | ((v >> 4) & 15));
    });
}

void conv15to4444(const void* s, void* d, uint32_t n)
{
    each<uint16_t, uint16_t>(s, d, n, [](uint16_t v) {
        // The transparent colour becomes 0, alpha included; other pixels get full alpha and lose
        // the lowest bit of each field.
        if (v == convtables.transparent16) return uint16_t{0};
        return static_cast<uint16_t>(0xF000 | ((v >> 11) & 15) << 8 | ((v >> 6) & 15) << 4 | ((v >> 1) & 15));
    });
}

void conv32to32x565(const void* s, void* d, uint32_t n)
{
    // Alpha stays in the top byte, the 16-bit pixel fills the low half and bits 16 to 23 are zero.
    // conv16ato32 reads this layout.
    each<uint32_t, uint32_t>(s, d, n, [](uint32_t v) { return (v & 0xFF000000u) | argbto16(v); });
}

void conv8to24(const void* s, void* d, uint32_t n)
{
    const uint32_t* table = clut32();
    // Writes the low three bytes of the entry, blue first, and drops its top byte.
    for (uint32_t i = 0; i < n; ++i) putlittleendian(row_at(d, i, 3), table[static_cast<const uint8_t*>(s)[i]], 3);
}

void conv16to24(const void* s, void* d, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) {
        uint16_t v = load<uint16_t>(row_at(s, i, 2));
        uint8_t* p = row_at(d, i, 3);
        p[0] = static_cast<uint8_t>((v & 31) << 3);
        p[1] = static_cast<uint8_t>(((v >> 5) & 63) << 2);
        p[2] = static_cast<uint8_t>((v >> 11) << 3);
    }
}

void conv24to24(const void* s, void* d, uint32_t n) { blockmove(s, d, n * 3); }

void conv32to24(const void* s, void* d, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) putlittleendian(row_at(d, i, 3), load<uint32_t>(row_at(s, i, 4)), 3);
}

void conv8to32(const void* s, void* d, uint32_t n)
{
    const uint32_t* table = clut32();
    each<uint8_t, uint32_t>(s, d, n, [table](uint8_t v) { return table[v]; });
}

void conv15to32(const void* s, void* d, uint32_t n)
{
    // The key is compared before conversion, and a match gives 0 in all four bytes; other pixels
    // come out opaque.
    each<uint16_t, uint32_t>(s, d, n, [](uint16_t v) { return v == convtables.transparent16 ? 0u : colour15to32(v); });
}

void conv16to32(const void* s, void* d, uint32_t n)
{
    each<uint16_t, uint32_t>(s, d, n, [](uint16_t v) { return v == convtables.transparent16 ? 0u : colour16to32(v); });
}

void conv4444to32(const void* s, void* d, uint32_t n)
{
    each<uint16_t, uint32_t>(s, d, n, [](uint16_t v) {
        uint32_t out = 0;
        for (int k = 3; k >= 0; --k) {
            uint32_t nib = (v >> (4 * k)) & 15;
            // Repeating each half-byte spreads 0..15 evenly over 0..255: 0x8F42 becomes
            // 0x88FF4422.
            out = out << 8 | nib << 4 | nib;
        }
        return out;
    });
}

void conv15ato32(const void* s, void* d, uint32_t n)
{
    each<uint32_t, uint32_t>(s, d, n, [](uint32_t v) {
        // The source word carries alpha in its top byte and a 15-bit pixel in its low half; the
        // mask removes the 0xFF that colour15to32 adds.
        return (v & 0xFF000000u) | (colour15to32(static_cast<uint16_t>(v)) & 0xFFFFFF);
    });
}

void conv16ato32(const void* s, void* d, uint32_t n)
{
    each<uint32_t, uint32_t>(s, d, n, [](uint32_t v) {
        return (v & 0xFF000000u) | (colour16to32(static_cast<uint16_t>(v)) & 0xFFFFFF);
    });
}

void conv24to32(const void* s, void* d, uint32_t n)
{
    // The first source byte is blue: 11 22 33 gives 0xFF332211. conv24rgbto32 takes red first and
    // gives 0xFF112233.
    for (uint32_t i = 0; i < n; ++i) store<uint32_t>(row_at(d, i, 4), 0xFF000000u | getlittleendian(row_at(s, i, 3), 3));
}

void conv24rgbto32(const void* s, void* d, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) store<uint32_t>(row_at(d, i, 4), 0xFF000000u | getbigendian(row_at(s, i, 3), 3));
}

void conv32to32(const void* s, void* d, uint32_t n) { blockmove(s, d, n * 4); }
