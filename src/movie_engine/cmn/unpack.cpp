// Packed data and its decoders. Packed resources come from files, so every
// decoder bounds its reads by the input and its writes by the header's size.
#include "movie_engine/cmn/unpack.h"

#include "movie_engine/cmn/lib.h"

#include <cstring>
#include <vector>

namespace {

constexpr const char* SITE = "cmn\\unpack";
// Pair codes expanding pair codes: deeper than this is a loop.
constexpr int MAXPAIRDEPTH = 256;

// Big-endian read of n bytes; n up to 4 fits the result. The caller must already have checked that
// those bytes lie within the input.
uint32_t be(const uint8_t* p, int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | p[i];
    return v;
}

bool knowncode(uint8_t code)
{
    // The low bit is dropped here because it only varies a packing's header: 0x10 and 0x11 go to
    // the same decoder.
    switch (code & 0xFE) {
    case 0x10: case 0x18: case 0x30: case 0x32: case 0x34: case 0x46: case 0x4A: return true;
    default: return false;
    }
}

bool knownmarker(uint8_t marker) { return marker == 0xFB || marker == 0x32; }

// The output side of a decoder: every write is checked against the size.
struct Output {
    uint8_t* base;
    // at counts the bytes written so far and never passes size, so size - at cannot wrap.
    uint32_t size, at = 0;
    bool put(uint8_t b)
    {
        if (at >= size) return false;
        base[at++] = b;
        return true;
    }
};

} // namespace

// Takes bytes 2 to 4 as the size whatever the code. For a header that keeps its size further in,
// such as 0x11, use unpacksize instead. 0 stands both for a refused header and for a stored size
// of 0.
uint32_t unpacksizeraw(const void* data, uint32_t length)
{
    auto* p = static_cast<const uint8_t*>(data);
    if (!p || length < 5 || !knownmarker(p[1]) || !knowncode(p[0])) return 0;
    return be(p + 2, 3);
}

uint32_t unpacksize(const void* data, uint32_t length)
{
    auto* p = static_cast<const uint8_t*>(data);
    uint32_t size = 0;
    bool known = p && length >= 2 && knownmarker(p[1]) && knowncode(p[0]);
    if (known) {
        switch (p[0] & 0xFE) {
        // With decode 0 the decoder returns straight after reading the header, so the null output
        // is never touched.
        case 0x10: size = unpack10(p, length, nullptr, 0); break;
        case 0x18: size = unpack18size(p, length); break;
        case 0x46:
            // 0x47 0xFB has three more bytes ahead of the size, which moves it to offset 5 and
            // makes the shortest readable header 8 bytes.
            if (p[0] == 0x47 && p[1] == 0xFB) size = length >= 8 ? be(p + 5, 3) : 0;
            else size = unpacksizeraw(p, length);
            break;
        case 0x4A: size = unpacksizeraw(p, length); break;
        default: size = unpackhuff(p, length, nullptr, 0); break;
        }
    }
    // Only data that looks packed, with marker 0xFB and a first byte from 0x10 to 0x7F, is
    // reported. Anything else unknown just gives 0.
    if (!known && p && length >= 2 && p[0] >= 0x10 && p[0] <= 0x7F && p[1] == 0xFB)
        LIBFAIL(SITE, "unpacksize - INVALID PACK CODE (%x)\n", be(p, 2));
    return size;
}

namespace {

// The decoder's size, and whether it decoded; an empty result can be right.
uint32_t dispatch(const uint8_t* p, uint32_t length, void* out, bool* ok)
{
    *ok = false;
    if (!p || length < 2 || !knownmarker(p[1])) return 0;
    // A decoder's 0 can mean failure or an empty result. It counts as ok below only when
    // unpacksize gives 0 for the same header too.
    uint32_t size = 0;
    switch (p[0] & 0xFE) {
    case 0x10: size = unpack10(p, length, out, 1); break;
    case 0x18: size = unpack18(p, length, out, 1); break;
    case 0x30: case 0x32: case 0x34: size = unpackhuff(p, length, out, 1); break;
    case 0x46: size = unpack46(p, length, out); break;
    case 0x4A: size = unpack4a(p, length, out) ? unpacksizeraw(p, length) : 0; break;
    default: return 0;
    }
    *ok = size != 0 || unpacksize(p, length) == 0;
    return size;
}

} // namespace

uint32_t unpackdispatch(const void* data, uint32_t length, void* out)
{
    // ok is dropped, so here a caller cannot tell a failed decode from an empty one and nothing is
    // reported; unpack does the same work with the report.
    bool ok;
    return dispatch(static_cast<const uint8_t*>(data), length, out, &ok);
}

uint32_t unpack(const void* data, uint32_t length, void* out)
{
    auto* p = static_cast<const uint8_t*>(data);
    bool ok;
    uint32_t size = dispatch(p, length, out, &ok);
    if (!ok && p && length >= 2 && p[0] >= 0x10 && p[0] <= 0x7F && p[1] == 0xFB)
        LIBFAIL(SITE, "unpack - INVALID PACK CODE (%x)\n", be(p, 2));
    return size;
}

// LZ back-references with literal runs.
uint32_t unpack10(const void* data, uint32_t length, void* out, int decode)
{
    auto* p = static_cast<const uint8_t*>(data);
    // An odd code puts three bytes before the size, which are skipped. The first byte is read
    // before any length check, so the caller must pass at least one; dispatch has already checked
    // for two.
    uint32_t at = (p[0] & 1) ? 5 : 2;
    if (length < at + 3) return 0;
    uint32_t size = be(p + at, 3);
    at += 3;
    if (!decode) return size;
    Output o{static_cast<uint8_t*>(out), size};
    for (;;) {
        if (at >= length) return 0;
        uint8_t b0 = p[at];
        // The top bits of the first byte give the command's own length. All of it must be present
        // before c[1] to c[3] are read.
        uint32_t need = b0 < 0x80 ? 2 : b0 < 0xC0 ? 3 : b0 < 0xE0 ? 4 : 1;
        if (length - at < need) return 0;
        const uint8_t* c = p + at;
        at += need;
        uint32_t literals = 0, distance = 0, run = 0;
        bool last = false;
        // Short form: distances 1 to 1024, runs 3 to 10. For example 0x25 0x10 gives 1 literal,
        // distance 256 + 16 + 1 = 273 and run 1 + 3 = 4.
        if (b0 < 0x80) {
            literals = b0 & 3;
            distance = ((b0 >> 5) & 3) * 256u + c[1] + 1;
            run = ((b0 >> 2) & 7) + 3;
        } else if (b0 < 0xC0) {
            // Middle form: distances 1 to 16384, runs 4 to 67.
            literals = c[1] >> 6;
            distance = (c[1] & 0x3Fu) * 256 + c[2] + 1;
            run = (b0 & 0x3F) + 4;
        } else if (b0 < 0xE0) {
            // Long form: distances 1 to 131072, runs 5 to 1028.
            literals = b0 & 3;
            distance = ((b0 >> 4) & 1u) * 65536 + c[1] * 256u + c[2] + 1;
            run = ((b0 >> 2) & 3u) * 256 + c[3] + 5;
        } else if (b0 < 0xFC) {
            // Literals only, 4 to 112 in steps of 4. Distance and run stay 0, so the copy below
            // does nothing.
            literals = ((b0 & 0x1Fu) + 1) * 4;
        } else {
            literals = b0 & 3;
            last = true;
        }
        // Literals go out before the copy, so the distance counts back from after them and may
        // reach into them.
        if (length - at < literals) return 0;
        for (uint32_t i = 0; i < literals; ++i)
            if (!o.put(p[at++])) return 0;
        // The end command must land exactly on the header's size; a short output fails.
        if (last) return o.at == size ? size : 0;
        if (distance > o.at) return 0;
        // Byte by byte forward, so a short distance repeats what was just written.
        for (uint32_t i = 0; i < run; ++i)
            if (!o.put(o.base[o.at - distance])) return 0;
    }
}

// 4 x 4 colour blocks to 5:6:5 pixels.
uint32_t unpack18size(const void* data, uint32_t length)
{
    return length >= 5 ? be(static_cast<const uint8_t*>(data) + 2, 3) : 0;
}

uint32_t unpack18(const void* data, uint32_t length, void* out, int decode)
{
    auto* p = static_cast<const uint8_t*>(data);
    if (length < 8) return 0;
    uint32_t size = be(p + 2, 3);
    if (!decode) return size;
    uint32_t width = be(p + 6, 2);
    uint32_t blocks = width / 4;
    if (blocks == 0) return 0;
    // A band is four pixel rows of two bytes each. Width 16 gives 128 bytes, so size 256 means 2
    // bands of 4 blocks, and 8 + 2 * 4 * 8 = 72 input bytes are needed.
    uint64_t band = uint64_t{width} * 8;
    uint64_t bands = (size + band - 1) / band;
    if (bands * band != size) return 0; // the last band would run past the size
    if (8 + bands * blocks * 8 > length) return 0;
    auto* o = static_cast<uint8_t*>(out);
    const uint8_t* in = p + 8;
    static constexpr uint32_t MASKS[3] = {0xF800, 0x07E0, 0x001F};
    for (uint64_t b = 0; b < bands; ++b) {
        for (uint32_t k = 0; k < blocks; ++k, in += 8) {
            // The block colours are stored low byte first, unlike the big-endian header fields.
            uint32_t c0 = in[0] | in[1] << 8, c1 = in[2] | in[3] << 8;
            uint32_t pal[4] = {c0, c1, 0, 0};
            for (uint32_t m : MASKS) {
                uint64_t x0 = c0 & m, x1 = c1 & m;
                // The order of the two colours picks the palette. With c0 greater, entries 2 and 3
                // lie one third and two thirds of the way to c1; the weights add up to 65536, so
                // equal channels come out unchanged. Masking keeps fractions from spilling into
                // the channel below.
                if (c0 > c1) {
                    pal[2] |= static_cast<uint32_t>((x0 * 43690 + x1 * 21846) >> 16) & m;
                    pal[3] |= static_cast<uint32_t>((x0 * 21846 + x1 * 43690) >> 16) & m;
                } else {
                    // Here entry 2 is the average and entry 3 stays 0, which is black.
                    pal[2] |= static_cast<uint32_t>((x0 + x1) / 2) & m;
                }
            }
            for (uint32_t row = 0; row < 4; ++row) {
                // One byte per row, two bits per pixel, with the leftmost pixel in the lowest
                // bits.
                uint8_t bits = in[4 + row];
                uint8_t* px = o + (b * 4 + row) * width * 2 + k * 8;
                for (int x = 0; x < 4; ++x, bits >>= 2) {
                    uint32_t c = pal[bits & 3];
                    px[2 * x] = static_cast<uint8_t>(c);
                    px[2 * x + 1] = static_cast<uint8_t>(c >> 8);
                }
            }
        }
    }
    return size;
}

// Byte-pair expansion.
uint32_t unpack46(const void* data, uint32_t length, void* out)
{
    auto* p = static_cast<const uint8_t*>(data);
    uint32_t at = length >= 2 && p[0] == 0x47 && p[1] == 0xFB ? 5 : 2;
    if (length < at + 5) return 0;
    uint32_t size = be(p + at, 3);
    uint8_t escape = p[at + 3];
    uint32_t pairs = p[at + 4];
    at += 5;
    enum : uint8_t { PLAIN, ESCAPE, PAIR };
    uint8_t kind[256] = {};
    uint8_t first[256] = {}, second[256] = {};
    // Set before the pair table is read, so a pair entry for the same code replaces the escape. No
    // end mark can then be recognised, and the decode fails when the input runs out.
    kind[escape] = ESCAPE;
    if (length - at < pairs * 3) return 0;
    for (uint32_t i = 0; i < pairs; ++i, at += 3) {
        uint8_t c = p[at];
        kind[c] = PAIR;
        first[c] = p[at + 1];
        second[c] = p[at + 2];
    }
    Output o{static_cast<uint8_t*>(out), size};
    // Depth first through an explicit stack; a deeper nest is a cycle.
    uint8_t stack[MAXPAIRDEPTH + 2];
    for (;;) {
        if (at >= length) return 0;
        uint8_t b = p[at++];
        if (kind[b] == PLAIN) {
            if (!o.put(b)) return 0;
            continue;
        }
        if (kind[b] == ESCAPE) {
            if (at >= length) return 0;
            uint8_t x = p[at++];
            // Escape followed by 0 is the only successful end. Any other byte after an escape is
            // written as it is, even if it is a pair code.
            if (x == 0) return o.at == size ? size : 0;
            if (!o.put(x)) return 0;
            continue;
        }
        int depth = 0;
        // The second half is pushed first so that the first half is popped and expanded first.
        // With A = (B, c) and B = (a, b), A comes out as a b c.
        stack[depth++] = second[b];
        stack[depth++] = first[b];
        while (depth) {
            uint8_t c = stack[--depth];
            if (kind[c] == PLAIN) {
                if (!o.put(c)) return 0;
                continue;
            }
            // Each expansion pops one entry and pushes two, so a loop through first halves grows
            // the stack until it stops here. A loop through second halves stays shallow but writes
            // on each round, and ends when put refuses.
            if (depth + 2 > MAXPAIRDEPTH) return 0;
            stack[depth++] = second[c];
            stack[depth++] = first[c];
        }
    }
}

// Run-length with nibble packing.
uint32_t unpack4a(const void* data, uint32_t length, void* out)
{
    auto* p = static_cast<const uint8_t*>(data);
    uint32_t at, size;
    // This header has a two-byte size. dispatch turns marker 0x31 away, so it is reached by
    // calling unpack4a directly.
    if (length >= 4 && p[0] == 0x4B && p[1] == 0x31) {
        size = be(p + 2, 2);
        at = 4;
    } else {
        if (length < 5) return 0;
        size = be(p + 2, 3);
        at = 5;
    }
    Output o{static_cast<uint8_t*>(out), size};
    // A repeat control that comes before any byte has been set writes zeros.
    uint8_t fill = 0;
    uint32_t left = size;
    while (left) {
        if (at >= length) return 0;
        uint8_t control = p[at++];
        uint32_t n = control & 0x3F;
        // Checking the count against what is left before writing means no put below can fail,
        // which is why their results are ignored. It also makes left reach 0 exactly when size
        // bytes are out.
        if (n > left) return 0;
        left -= n;
        switch (control >> 6) {
        case 0:
            if (length - at < n) return 0;
            for (uint32_t i = 0; i < n; ++i) o.put(p[at++]);
            break;
        case 1:
            if (at >= length) return 0;
            fill = p[at++];
            [[fallthrough]];
        case 2:
            for (uint32_t i = 0; i < n; ++i) o.put(fill);
            break;
        default: {
            // One whole byte, then low nibbles that share its high nibble. With n = 4, the bytes
            // A3 45 60 give A3 A4 A5 A6; the last nibble is unused when n is even.
            if (n == 0 || length - at < 1 + n / 2) return 0;
            uint8_t h = p[at++];
            o.put(h);
            uint8_t high = h & 0xF0;
            for (uint32_t i = 1; i < n; i += 2) {
                uint8_t b = p[at++];
                o.put(high | b >> 4);
                if (i + 1 < n) o.put(high | (b & 0x0F));
            }
            break;
        }
        }
    }
    return size;
}

// Canonical Huffman with runs, read as one big-endian bit stream.
namespace {

struct BitReader {
    const uint8_t* p;
    uint64_t length, bit = 0;
    // Bits past the input read as 0; far past it the stream is broken.
    bool spent() const { return bit > length * 8 + 32; }
    // Highest bit of each byte first. Reading past the input yields zeros instead of failing, so
    // loops over this reader need spent() or another limit to stop.
    uint32_t get(int n)
    {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i, ++bit) {
            uint64_t byte = bit >> 3;
            uint32_t b = byte < length ? (p[byte] >> (7 - (bit & 7))) & 1 : 0;
            v = v << 1 | b;
        }
        return v;
    }
    uint32_t peek(int n)
    {
        uint64_t saved = bit;
        uint32_t v = get(n);
        bit = saved;
        return v;
    }
    // The number code; false when it is longer than any number we use.
    bool number(uint32_t* value)
    {
        // Looked at before any bit is consumed, because a prefix of sixteen or more zeros takes
        // one extra value bit.
        bool allzero = peek(16) == 0;
        if (get(1)) {
            *value = (4 | get(2)) - 4;
            return true;
        }
        // k counts the leading zeros. One zero means 3 value bits for 4 to 11, two mean 4 bits for
        // 12 to 27, so the ranges join up after the 0 to 3 of the short form.
        int k = 1;
        while (!get(1)) {
            if (++k > 28 || spent()) return false;
        }
        int n = allzero ? k + 3 : k + 2;
        if (n > 30) return false;
        *value = get(n) + (1u << n) - 4;
        return true;
    }
};

} // namespace

uint32_t unpackhuff(const void* data, uint32_t length, void* out, int decode)
{
    auto* p = static_cast<const uint8_t*>(data);
    BitReader r{p, length};
    uint32_t head = r.get(16);
    // This is the low bit of the code byte: an odd code has three bytes before the size.
    if (head & 0x100) r.get(24);
    uint32_t size = r.get(24);
    if (!decode) return length >= 2 ? size : 0;
    uint8_t escape = static_cast<uint8_t>(r.get(8));

    uint32_t first[17] = {}, count[17] = {}, base[17] = {};
    uint32_t code = 0, total = 0;
    int longest = 0;
    // Codes of each length follow on from the shorter ones, and the table ends at the length that
    // fills the code space. Counts 1 and 2 give 0, 10 and 11: base[2] is 2 - 1 = 1, so code 11 (3)
    // is symbol number 2.
    for (int len = 1; len <= 16 && !longest; ++len) {
        code <<= 1;
        uint32_t c;
        if (!r.number(&c) || c > 256) return 0;
        first[len] = code;
        count[len] = c;
        base[len] = code - total;
        code += c;
        total += c;
        // More codes than the length can hold, or more than 256 symbols, is refused. The second
        // limit also keeps order in bounds and left above 0 in the symbol loop.
        if (code > (1u << len) || total > 256) return 0;
        if (c && code == (1u << len)) longest = len;
    }
    if (!longest) return 0;

    uint8_t order[256];
    bool chosen[256] = {};
    uint32_t from = 0, left = 256;
    for (uint32_t i = 0; i < total; ++i) {
        uint32_t v;
        if (!r.number(&v)) return 0;
        // Each number tells how many unchosen symbols to skip, going on from the last one chosen
        // and wrapping after 255. Numbers 5, 0, 2 choose symbols 5, 6 and 9. The remainder saves
        // going round more than needed.
        v %= left;
        uint32_t s = from;
        for (;; s = (s + 1) & 255) {
            if (chosen[s]) continue;
            if (v == 0) break;
            --v;
        }
        chosen[s] = true;
        order[i] = static_cast<uint8_t>(s);
        from = s;
        --left;
    }

    Output o{static_cast<uint8_t*>(out), size};
    for (;;) {
        // Zeros past the input can go on decoding as symbols, so a stream without an end mark is
        // stopped here or by the output size.
        if (r.spent()) return 0;
        uint32_t value = 0;
        int len = 1;
        for (; len <= longest; ++len) {
            value = value << 1 | r.get(1);
            // The subtraction is unsigned: a value below first[len] wraps to a huge number, so one
            // comparison checks both ends of the range.
            if (value - first[len] < count[len]) break;
        }
        if (len > longest) return 0;
        uint8_t symbol = order[value - base[len]];
        if (symbol != escape) {
            if (!o.put(symbol)) return 0;
            continue;
        }
        // A nonzero number after the escape repeats the last byte written. Zero is followed by one
        // bit: 1 ends the stream, 0 introduces a plain 8-bit byte, which is how the escape value
        // itself can be written.
        uint32_t run;
        if (!r.number(&run)) return 0;
        if (run) {
            if (o.at == 0 || run > size - o.at) return 0;
            uint8_t last = o.base[o.at - 1];
            for (uint32_t i = 0; i < run; ++i) o.put(last);
            continue;
        }
        if (r.get(1)) break;
        if (!o.put(static_cast<uint8_t>(r.get(8)))) return 0;
    }
    // An end mark before the header's size has been written leaves the rest
    // of the output as it was: returning the size would pass a cut or broken
    // stream off as whole, so it fails like any other bad stream.
    if (o.at != size) return 0;
    // Dropping the low code bit treats odd and even codes alike. The 0x32 kind stores differences
    // and the 0x34 kind differences of differences: 5, 1, 1 becomes 5, 6, 7 or 5, 11, 18, modulo
    // 256. This must wait until the whole output is decoded, because runs repeat the stored
    // differences, not the sums.
    uint32_t kind = head & 0xFEFF;
    if (kind == 0x32FB || kind == 0x34FB) {
        uint8_t d = 0, s = 0;
        for (uint32_t i = 0; i < size; ++i) {
            d = static_cast<uint8_t>(d + o.base[i]);
            s = static_cast<uint8_t>(s + d);
            o.base[i] = kind == 0x32FB ? d : s;
        }
    }
    return size;
}
