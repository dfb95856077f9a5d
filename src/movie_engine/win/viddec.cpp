/*
 * Decodes a picture one 16 by 16 macroblock at a time and draws finished frames in a 15 or 16 bit
 * window. startvideoframe sets up the shared reader and dequantisation table; decodevideoframe
 * then runs once per macroblock in stream order, each call reading on from where the last stopped.
 * A frame is made of four-byte cells, each covering two pixels of a row: byte 0 is cr, 1 is cb, 2
 * the right luma and 3 the left, all 7-bit values centred on 64. showvideoframe turns cells into
 * pixels through tables built for the window's depth.
 */
#include "movie_engine/win/viddec.h"

#include "movie_engine/win/grfreq.h"
#include "movie_engine/win/pixels.h"
#include "movie_engine/win/wind.h"

#include <cmath>
#include <cstring>
#include <vector>

// Quantiser weights indexed by row * 8 + column, not by scan position. Entry 0 sets the fixed step
// of the DC coefficient.
const uint8_t videointramatrix[64] = {
    8,  16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37, 19, 22, 26, 27, 29, 34,
    34, 38, 22, 22, 26, 27, 29, 34, 37, 40, 22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32,
    35, 40, 48, 58, 26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83,
};

// The usual zigzag, transposed.
const uint8_t videoscan[64] = {
    0,  8,  1,  2,  9,  16, 24, 17, 10, 3,  4,  11, 18, 25, 32, 40, 33, 26, 19, 12, 5,  6,
    13, 20, 27, 34, 41, 48, 56, 49, 42, 35, 28, 21, 14, 7,  15, 22, 29, 36, 43, 50, 57, 58,
    51, 44, 37, 30, 23, 31, 38, 45, 52, 59, 60, 53, 46, 39, 47, 54, 61, 62, 55, 63,
};

namespace {

// Scale factor that the fast transform leaves on row or column k.
double aanscale(int k) { return k == 0 ? 1.0 : std::sqrt(2.0) * std::cos(k * M_PI / 16.0); }

struct Prescale {
    int32_t v[64];
    Prescale()
    {
        // 8192 is 1.0 with 13 fraction bits. Entry 0 is 8192; entry 1 is 8192 / 1.38704 = 5906.
        for (int i = 0; i < 64; ++i) v[i] = static_cast<int32_t>(std::lround(8192.0 / (aanscale(i >> 3) * aanscale(i & 7))));
    }
};
const Prescale prescale_table;

} // namespace

int32_t videoprescale(int i) { return prescale_table.v[i & 63]; }

// Each entry is code length, code, zero run and level magnitude. The sign bit that follows the
// code in the stream is not counted in the length. No code may be the start of another, nor of the
// end and escape codes, or the lookup tables would overwrite each other's entries.
const VideoCode videocodes[] = {
    {2, 0b11, 0, 1},          {3, 0b011, 1, 1},         {4, 0b0100, 0, 2},        {4, 0b0101, 2, 1},
    {5, 0b00101, 0, 3},       {5, 0b00111, 3, 1},       {5, 0b00110, 4, 1},       {6, 0b000110, 1, 2},
    {6, 0b000111, 5, 1},      {6, 0b000101, 6, 1},      {6, 0b000100, 7, 1},      {7, 0b0000110, 0, 4},
    {7, 0b0000100, 2, 2},     {7, 0b0000111, 8, 1},     {7, 0b0000101, 9, 1},     {8, 0b00100110, 0, 5},
    {8, 0b00100001, 0, 6},    {8, 0b00100101, 1, 3},    {8, 0b00100100, 3, 2},    {8, 0b00100111, 10, 1},
    {8, 0b00100011, 11, 1},   {8, 0b00100010, 12, 1},   {8, 0b00100000, 13, 1},   {10, 0b0000001010, 0, 7},
    {10, 0b0000001100, 1, 4}, {10, 0b0000001011, 2, 3}, {10, 0b0000001111, 4, 2}, {10, 0b0000001001, 5, 2},
    {10, 0b0000001110, 14, 1}, {10, 0b0000001101, 15, 1}, {10, 0b0000001000, 16, 1},
    {12, 0b000000011101, 0, 8}, {12, 0b000000011000, 0, 9}, {12, 0b000000010011, 0, 10},
    {12, 0b000000010000, 0, 11}, {12, 0b000000011011, 1, 5}, {12, 0b000000010100, 2, 4},
    {12, 0b000000011100, 3, 3}, {12, 0b000000010010, 4, 3}, {12, 0b000000011110, 6, 2},
    {12, 0b000000010101, 7, 2}, {12, 0b000000010001, 8, 2}, {12, 0b000000011111, 17, 1},
    {12, 0b000000011010, 18, 1}, {12, 0b000000011001, 19, 1}, {12, 0b000000010111, 20, 1},
    {12, 0b000000010110, 21, 1}, {13, 0b0000000011010, 0, 12}, {13, 0b0000000011001, 0, 13},
    {13, 0b0000000011000, 0, 14}, {13, 0b0000000010111, 0, 15}, {13, 0b0000000010110, 1, 6},
    {13, 0b0000000010101, 1, 7}, {13, 0b0000000010100, 2, 5}, {13, 0b0000000010011, 3, 4},
    {13, 0b0000000010010, 5, 3}, {13, 0b0000000010001, 9, 2}, {13, 0b0000000010000, 10, 2},
    {13, 0b0000000011111, 22, 1}, {13, 0b0000000011110, 23, 1}, {13, 0b0000000011101, 24, 1},
    {13, 0b0000000011100, 25, 1}, {13, 0b0000000011011, 26, 1}, {14, 0b00000000011111, 0, 16},
    {14, 0b00000000011110, 0, 17}, {14, 0b00000000011101, 0, 18}, {14, 0b00000000011100, 0, 19},
    {14, 0b00000000011011, 0, 20}, {14, 0b00000000011010, 0, 21}, {14, 0b00000000011001, 0, 22},
    {14, 0b00000000011000, 0, 23}, {14, 0b00000000010111, 0, 24}, {14, 0b00000000010110, 0, 25},
    {14, 0b00000000010101, 0, 26}, {14, 0b00000000010100, 0, 27}, {14, 0b00000000010011, 0, 28},
    {14, 0b00000000010010, 0, 29}, {14, 0b00000000010001, 0, 30}, {14, 0b00000000010000, 0, 31},
    {15, 0b000000000011000, 0, 32}, {15, 0b000000000010111, 0, 33}, {15, 0b000000000010110, 0, 34},
    {15, 0b000000000010101, 0, 35}, {15, 0b000000000010100, 0, 36}, {15, 0b000000000010011, 0, 37},
    {15, 0b000000000010010, 0, 38}, {15, 0b000000000010001, 0, 39}, {15, 0b000000000010000, 0, 40},
    {15, 0b000000000011111, 1, 8}, {15, 0b000000000011110, 1, 9}, {15, 0b000000000011101, 1, 10},
    {15, 0b000000000011100, 1, 11}, {15, 0b000000000011011, 1, 12}, {15, 0b000000000011010, 1, 13},
    {15, 0b000000000011001, 1, 14}, {16, 0b0000000000010011, 1, 15}, {16, 0b0000000000010010, 1, 16},
    {16, 0b0000000000010001, 1, 17}, {16, 0b0000000000010000, 1, 18}, {16, 0b0000000000010100, 6, 3},
    {16, 0b0000000000011010, 11, 2}, {16, 0b0000000000011001, 12, 2}, {16, 0b0000000000011000, 13, 2},
    {16, 0b0000000000010111, 14, 2}, {16, 0b0000000000010110, 15, 2}, {16, 0b0000000000010101, 16, 2},
    {16, 0b0000000000011111, 27, 1}, {16, 0b0000000000011110, 28, 1}, {16, 0b0000000000011101, 29, 1},
    {16, 0b0000000000011100, 30, 1}, {16, 0b0000000000011011, 31, 1},
};
const int videocodecount = sizeof videocodes / sizeof videocodes[0];

// Returns a step in 16.16, rounded to nearest. DC ignores q: 8 * 32768 * 8192 >> 16 is 32768, a
// step of one half. For i = 1 and q = 8 the step is 8 * 16 * 4096 * 5906 >> 16 = 47248, about
// 0.72. The product needs 64 bits before the shift.
int32_t videodequant(int32_t q, int i)
{
    int64_t product = i == 0 ? int64_t{videointramatrix[0]} * 32768 * prescale_table.v[0]
                             : int64_t{q} * videointramatrix[i] * 4096 * prescale_table.v[i];
    return static_cast<int32_t>(static_cast<uint32_t>((product >> 16) + ((product >> 15) & 1)));
}

namespace {

// Code table entries: kind in the top bits, then length, run and level.
enum : uint8_t { VC_NONE = 0, VC_COEF = 1, VC_EOB = 2, VC_ESCAPE = 3, VC_LONG = 4 };
struct CodeEntry {
    uint8_t kind = VC_NONE;
    uint8_t length = 0;
    uint8_t run = 0;
    int16_t level = 0;
};

// Two-step lookup. A code of up to 9 bits, sign included, is found at once; a longer one leaves
// VC_LONG under its first 9 bits and is found in second. The longest is 17 bits, which is 9 + 8.
struct CodeTables {
    CodeEntry first[512];     // the next 9 bits
    CodeEntry second[8][256]; // codes of 10 bits and more: the 8 bits after their first 9
    CodeTables()
    {
        auto put = [this](uint32_t code, int length, CodeEntry e) {
            e.length = static_cast<uint8_t>(length);
            if (length <= 9) {
                // A short code fills every index that begins with it: the end code 10 takes
                // entries 256 to 383.
                uint32_t base = code << (9 - length);
                for (uint32_t k = 0; k < (1u << (9 - length)); ++k) first[base + k] = e;
            } else {
                // second has eight rows, so a long code must start with six zero bits. Code
                // 0000001010 with sign 0 has top 5 and rest 0 and fills entries 0 to 63 of row 5;
                // with sign 1 it fills 64 to 127.
                uint32_t top = code >> (length - 9), rest = code & ((1u << (length - 9)) - 1);
                first[top].kind = VC_LONG;
                uint32_t base = rest << (17 - length);
                for (uint32_t k = 0; k < (1u << (17 - length)); ++k) second[top][base + k] = e;
            }
        };
        for (int i = 0; i < videocodecount; ++i) {
            const VideoCode& c = videocodes[i];
            for (int sign = 0; sign < 2; ++sign)
                put(static_cast<uint32_t>(c.code) << 1 | sign, c.length + 1,
                    {VC_COEF, 0, c.run, static_cast<int16_t>(sign ? -c.level : c.level)});
        }
        put(0b10, 2, {VC_EOB, 0, 0, 0});
        put(0b000001, 6, {VC_ESCAPE, 0, 0, 0});
    }
};

const CodeTables& codetables()
{
    static const CodeTables t;
    return t;
}

// Bits past the payload read as 0; reading well past it marks the frame bad.
struct BitReader {
    const uint8_t* data = nullptr;
    uint32_t bytes = 0;
    uint64_t position = 0; // in bits

    uint32_t bit(uint64_t at) const
    {
        uint64_t word = at >> 4;
        // Bit 0 is the top bit of byte 1, bit 8 the top bit of byte 0, and bit 16 the top bit of
        // byte 3.
        uint64_t byte = word * 2 + (at & 8 ? 0 : 1); // each word little-endian, its bits from the top
        if (byte >= bytes) return 0;
        return data[byte] >> (7 - (at & 7)) & 1;
    }
    uint32_t peek(int n) const
    {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = v << 1 | bit(position + i);
        return v;
    }
    uint32_t read(int n)
    {
        uint32_t v = peek(n);
        position += n;
        return v;
    }
    // Allows 32 bits of slack, since a lookup may run past the last real code.
    bool overrun() const { return position > uint64_t{bytes} * 8 + 32; }
};

struct Decoder {
    BitReader bits;
    int delta = 0;
    bool bad = false;
    int32_t dequant[64] = {};
} dec;

// Reads a small signed number: 0 is zero, 10 and four bits give 1 to 16, 11 and four bits give -16
// to -1. So 10 0010 is 3 and 11 1101 is -3. Used for both motion components and for a copied
// block's brightness offset.
int32_t smallcode()
{
    if (!dec.bits.read(1)) return 0;
    if (!dec.bits.read(1)) return static_cast<int32_t>(dec.bits.read(4)) + 1;
    return static_cast<int32_t>(dec.bits.read(4)) - 16;
}

// 1D passes: the transpose of the fast forward factorisation, so the
// prescale in the dequantisation table cancels.
constexpr int64_t K_C4 = 46341;   // 0.707107 in 16.16
// This and the next are the square root of 2 times the cosines of 3/8 pi and 1/8 pi; K_C6 is the
// plain cosine of 3/8 pi.
constexpr int64_t K_C6S = 35468;  // 0.541196
constexpr int64_t K_C2S = 85627;  // 1.306563
constexpr int64_t K_C6 = 25080;   // 0.382683

// Kept in 64 bits: a damaged stream's coefficients can take the sums of
// these products past 32 bits; the pass narrows once, at its end.
int64_t mul(int64_t a, int64_t k) { return static_cast<int32_t>((a * k + 32768) >> 16); }

// Transforms eight values in place, with stride 8 for a column and 1 for a row. The inputs are
// copied first because the outputs overwrite them. The odd inputs give t4 to t7 and the even ones
// t0 to t3; sums and differences of the two halves make the mirrored outputs.
void idct8(int32_t* p, int stride)
{
    int64_t o[8];
    for (int i = 0; i < 8; ++i) o[i] = p[i * stride];
    int64_t z13 = o[5] + o[3], z2 = o[5] - o[3], z11 = o[1] + o[7], z4 = o[1] - o[7];
    int64_t t7 = z11 + z13, z3 = z11 - z13;
    int64_t t11 = mul(z3, K_C4);
    int64_t z5 = z2 + z4;
    int64_t t10 = mul(z2, K_C6S) + mul(z5, K_C6);
    int64_t t12 = mul(z4, K_C2S) - mul(z5, K_C6);
    int64_t t4 = t10, t5 = t10 + t11, t6 = t11 + t12;
    t7 += t12;
    int64_t e10 = o[0] + o[4], e11 = o[0] - o[4], z1 = o[2] - o[6];
    int64_t e12 = mul(z1, K_C4), e13 = o[2] + o[6] + e12;
    int64_t t0 = e10 + e13, t3 = e10 - e13, t1 = e11 + e12, t2 = e11 - e12;
    int64_t d[8] = {t0 + t7, t1 + t6, t2 + t5, t3 + t4, t3 - t4, t2 - t5, t1 - t6, t0 - t7};
    for (int i = 0; i < 8; ++i) p[i * stride] = static_cast<int32_t>(d[i]);
}

// Reads a coded block into 16.16 samples; false when the picture is bad.
bool codedblock(int32_t out[64])
{
    int32_t coef[64] = {};
    // The signed 8-bit DC times a step of one half gives -64.0 to 63.5 in 16.16, the range of a
    // stored sample around its centre.
    coef[0] = static_cast<int32_t>(static_cast<int8_t>(dec.bits.read(8))) * dec.dequant[0];
    const CodeTables& t = codetables();
    int position = 0;
    bool ac = false;
    for (;;) {
        if (dec.bits.overrun()) return false;
        CodeEntry e = t.first[dec.bits.peek(9)];
        // The first 9 bits pick the row and the last 8 of the 17 the entry. The position has not
        // moved yet; it advances by the full code length below.
        if (e.kind == VC_LONG) e = t.second[dec.bits.peek(9)][dec.bits.peek(17) & 255];
        if (e.kind == VC_NONE) return false;
        dec.bits.position += e.length;
        if (e.kind == VC_EOB) break;
        int32_t run = e.run, level = e.level;
        if (e.kind == VC_ESCAPE) {
            // After an escape the level comes first, as 10 bits in two's complement, then the run:
            // 1111111110 is 1022 - 1024 = -2.
            level = static_cast<int32_t>(dec.bits.read(10));
            if (level & 512) level -= 1024;
            run = static_cast<int32_t>(dec.bits.read(6));
        }
        // Position 0 is the DC, so the first run of 0 lands on position 1. A run of 1 goes to
        // position 2, which videoscan maps to coefficient 1.
        position += run + 1;
        if (position > 63) continue; // past the block: read and dropped
        int n = videoscan[position];
        coef[n] = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(level) * dec.dequant[n]));
        ac = true;
    }
    // With DC alone the transform would give this same flat block, so it is left out.
    if (!ac) {
        for (int i = 0; i < 64; ++i) out[i] = coef[0];
        return true;
    }
    videoidct(coef);
    std::memcpy(out, coef, sizeof coef);
    return true;
}

uint8_t clampsample(int32_t v)
{
    int32_t s = v >> 16;
    s = s < -64 ? -64 : s > 63 ? 63 : s;
    return static_cast<uint8_t>(s + 64);
}

int32_t clampi(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

} // namespace

// Columns first, then rows, in place. A column with nothing below its top entry is filled with
// that entry, which is what idct8 would compute for it.
void videoidct(int32_t block[64])
{
    for (int c = 0; c < 8; ++c) {
        bool flat = true;
        for (int r = 1; r < 8; ++r) flat = flat && block[r * 8 + c] == 0;
        if (flat)
            for (int r = 1; r < 8; ++r) block[r * 8 + c] = block[c];
        else
            idct8(block + c, 8);
    }
    for (int r = 0; r < 8; ++r) idct8(block + r * 8, 1);
}

// Must come before the frame's first decodevideoframe and is what clears an earlier failure. The
// payload is read in place, so it has to stay valid until the last macroblock; a null payload
// reads as zero bits.
void startvideoframe(const uint8_t* payload, uint32_t bytes, int delta, int32_t quantiser)
{
    codetables();
    dec.bits = BitReader{payload, payload ? bytes : 0, 0};
    dec.delta = delta;
    dec.bad = false;
    for (int i = 0; i < 64; ++i) dec.dequant[i] = videodequant(quantiser, i);
}

// Decodes the macroblock at column mbx and row mby. Reference and output should be different
// buffers, since later macroblocks may still need reference pixels that this one would replace. On
// failure it returns -1 before writing anything, and so does each later call until the next
// startvideoframe, because the place in the stream is lost.
int decodevideoframe(const uint8_t* reference, uint8_t* output, int32_t width, int32_t height, int32_t mbx,
                     int32_t mby)
{
    if (dec.bad) return -1;
    uint32_t copied = 0;
    int32_t mx = 0, my = 0;
    // Bit b of copied says that block b comes from the reference. A leading 1 copies all six, 01
    // is followed by a 6-bit mask, 00 codes all six; a mask of 110000 copies both colour blocks
    // and codes the four luma blocks. Without delta no such bits are in the stream.
    if (dec.delta) {
        if (dec.bits.read(1)) {
            copied = 63;
        } else if (dec.bits.read(1)) {
            copied = dec.bits.read(6);
        } else {
            copied = 0;
        }
        if (copied) {
            mx = smallcode();
            my = smallcode();
        }
    }
    int32_t samples[6][64];
    int32_t pairs = width / 2;
    for (int b = 0; b < 6; ++b) {
        int32_t* s = samples[b];
        if (copied >> b & 1) {
            if (!reference) {
                dec.bad = true;
                return -1;
            }
            int32_t d = smallcode();
            for (int j = 0; j < 8; ++j)
                for (int i = 0; i < 8; ++i) {
                    int32_t value;
                    if (b < 4) {
                        // Clamping repeats the edge pixels for a vector that points outside the
                        // frame. Even columns hold their luma in byte 3 of the cell, odd ones in
                        // byte 2.
                        int32_t px = clampi(mbx * 16 + (b & 1) * 8 + i + mx, 0, width - 1);
                        int32_t py = clampi(mby * 16 + (b >> 1) * 8 + j + my, 0, height - 1);
                        const uint8_t* cell = reference + (py * pairs + px / 2) * 4;
                        value = cell[px & 1 ? 2 : 3];
                    } else {
                        // One colour sample spans two luma columns, so mx is halved, rounding
                        // down: -3 becomes -2. Rows are counted in full lines and every second one
                        // is sampled, so my is used whole.
                        int32_t pair = clampi(mbx * 8 + i + (mx >> 1), 0, pairs - 1);
                        int32_t py = clampi(mby * 16 + 2 * j + my, 0, height - 1);
                        value = reference[(py * pairs + pair) * 4 + (b == 4 ? 1 : 0)];
                    }
                    // Brought to the same centred 16.16 form as a coded block, so that the writing
                    // loop treats both alike. The shift is done unsigned because the value may be
                    // negative.
                    s[j * 8 + i] = static_cast<int32_t>(static_cast<uint32_t>(value - 64 + d) << 16);
                }
        } else if (!codedblock(s)) {
            dec.bad = true;
            return -1;
        }
    }
    // Blocks 0 and 1 form the upper half, 2 and 3 the lower; each colour row serves two lines. For
    // r = 9 and p = 5 the lumas are columns 2 and 3 of row 1 in block 3, and the colours column 5
    // of row 4.
    for (int r = 0; r < 16; ++r) {
        const int32_t* left = samples[(r >> 3) * 2] + (r & 7) * 8;
        const int32_t* right = samples[(r >> 3) * 2 + 1] + (r & 7) * 8;
        const int32_t* cb = samples[4] + (r >> 1) * 8;
        const int32_t* cr = samples[5] + (r >> 1) * 8;
        // All 16 lines of 8 cells are written without clamping, so the output must have room for
        // the whole macroblock.
        uint8_t* row = output + ((mby * 16 + r) * pairs + mbx * 8) * 4;
        for (int p = 0; p < 8; ++p) {
            const int32_t* l = p < 4 ? left + 2 * p : right + 2 * (p - 4);
            uint8_t* cell = row + p * 4;
            cell[3] = clampsample(l[0]);
            cell[2] = clampsample(l[1]);
            cell[1] = clampsample(cb[p]);
            cell[0] = clampsample(cr[p]);
        }
    }
    return 0;
}

// ---- Colour conversion ----

namespace {

// luma, cb and cr hold three packed fields each, so two additions work out red, green and blue
// together. The sum's fields then index red, green and blue, which hold finished pixel bits.
struct YuvTables {
    int32_t bpp = 0;
    uint32_t luma[128], cb[128], cr[128];
    uint32_t red[512], green[512], blue[512];
} yuv;

uint32_t fields(int32_t r, int32_t g, int32_t b)
{
    // Negative contributions borrow from the field above; the luma's biases pay it back.
    return (static_cast<uint32_t>(r) << 23) + (static_cast<uint32_t>(g) << 11) + static_cast<uint32_t>(b);
}

// The lowest sums the tables can give, with the sign turned: red is -64 - 89, green -64 - 22 - 45,
// blue -64 - 113. Adding them makes each field start at 0, and the highest, blue at 353, still
// fits the 9-bit index.
constexpr int32_t BIAS_R = 153, BIAS_G = 131, BIAS_B = 177;

uint32_t cellsum(uint8_t y, uint8_t u, uint8_t v) { return yuv.luma[y & 127] + yuv.cb[u & 127] + yuv.cr[v & 127]; }

uint32_t pixels(uint32_t sum)
{
    return yuv.red[sum >> 23 & 511] + yuv.green[sum >> 11 & 511] + yuv.blue[sum & 511];
}

} // namespace

void buildyuvtables(int32_t bpp)
{
    yuv.bpp = bpp;
    for (int32_t i = 0; i < 128; ++i) {
        int32_t v = i - 64;
        double h = v + 0.5;
        yuv.luma[i] = fields(v + BIAS_R, v + BIAS_G, v + BIAS_B);
        yuv.cb[i] = fields(0, static_cast<int32_t>(std::lrint(-0.3441 * h)), static_cast<int32_t>(std::lrint(1.772 * h)));
        yuv.cr[i] = fields(static_cast<int32_t>(std::lrint(1.402 * h)), static_cast<int32_t>(std::lrint(-0.7141 * h)), 0);
    }
    // At 16 bits green has six bits and red starts at bit 11; otherwise each channel has five bits
    // and red starts at bit 10.
    int gshift = bpp == 16 ? 2 : 3, gmax = bpp == 16 ? 63 : 31;
    int rpos = bpp == 16 ? 11 : 10;
    for (int32_t f = 0; f < 512; ++f) {
        // Widens a 7-bit sample to 8 bits: -64 gives 1, 0 gives 129 and 63 gives 255.
        auto channel = [](int32_t s) { return clampi(2 * s + 129, 0, 255); };
        int32_t r = channel(f - BIAS_R), g = channel(f - BIAS_G), b = channel(f - BIAS_B);
        // Packs the channel for two neighbouring pixels, the low half rounded and the high half
        // cut off, which makes a light dither: 100 with a shift of 3 gives 13 and 12. The min
        // stops 255 from rounding up to 32.
        auto pair = [](int32_t c, int shift, int max, int pos) {
            uint32_t lo = static_cast<uint32_t>(std::min((c + (1 << (shift - 1))) >> shift, max)) << pos;
            uint32_t hi = static_cast<uint32_t>(c >> shift) << pos;
            return lo | hi << 16;
        };
        yuv.red[f] = pair(r, 3, 31, rpos);
        yuv.green[f] = pair(g, gshift, gmax, 5);
        yuv.blue[f] = pair(b, 3, 31, 0);
    }
}

// Left luma supplies the low pixel and right luma the high one, so each keeps its own half of the
// dither. buildyuvtables must have run before.
uint32_t videocellpixels(const uint8_t cell[4])
{
    uint32_t left = pixels(cellsum(cell[3], cell[1], cell[0]));
    uint32_t right = pixels(cellsum(cell[2], cell[1], cell[0]));
    return (left & 0xFFFF) | (right & 0xFFFF0000u);
}

namespace {

// One row of cells to pixels: two pixels a cell, or four (each luma twice).
void convertrow(const uint8_t* cells, uint8_t* to, int32_t count, bool doubled)
{
    for (int32_t i = 0; i < count; ++i, cells += 4) {
        if (doubled) {
            // Both halves of the word are kept, so one luma becomes two pixels.
            uint32_t a = pixels(cellsum(cells[3], cells[1], cells[0]));
            uint32_t b = pixels(cellsum(cells[2], cells[1], cells[0]));
            std::memcpy(to, &a, 4);
            std::memcpy(to + 4, &b, 4);
            to += 8;
        } else {
            uint32_t p = videocellpixels(cells);
            std::memcpy(to, &p, 4);
            to += 4;
        }
    }
}

} // namespace

// Mode 0 draws at actual size. Modes 1 to 3 double it: 1 draws every second line and leaves those
// between untouched, 2 fills them with averaged rows, 3 also blends along the row. Returns -1 for
// an unknown mode and -2 for a window of another depth; 0 does not tell whether anything was
// drawn.
int32_t showvideoframe(int32_t x, int32_t y, const uint8_t* frame, int32_t width, int32_t height, int32_t mode)
{
    if (mode < 0 || mode > 3) return -1;
    WIND& w = currentwindow;
    if (w.bpp != 15 && w.bpp != 16) return -2;
    if (yuv.bpp != w.bpp) buildyuvtables(w.bpp);
    if (!w.base || !frame) return 0;
    int32_t scale = mode ? 2 : 1;
    // Even columns keep the low half of each pixel pair, and so the dither, on the same columns
    // wherever the frame is put.
    x &= ~1;
    int32_t pairs = width / 2;
    // Whole cells of the frame that land inside the clip rectangle.
    int32_t cellpixels = 2 * scale;
    int32_t firstcell = 0, lastcell = pairs;
    int32_t minx = (w.minx + 1) & ~1;
    // Rounds up to the first cell wholly inside, while the right edge rounds down. With x = 4,
    // minx = 10 and 4 pixels a cell this skips 2 cells and drawing starts at column 12.
    if (x < minx) firstcell = (minx - x + cellpixels - 1) / cellpixels;
    if (x + pairs * cellpixels > w.maxx) lastcell = (w.maxx - x) / cellpixels;
    if (lastcell - firstcell < 2) return 0;
    int32_t cells = lastcell - firstcell;
    int32_t left = x + firstcell * cellpixels;
    auto rowvisible = [&](int32_t sy) { return sy >= w.miny && sy < w.maxy; };
    int32_t rowbytes = pairs * 4;
    // Mode 3 converts two blended cells for each source cell, hence 8 bytes a pair.
    std::vector<uint8_t> blend(static_cast<size_t>(pairs) * 8 + 8);
    std::vector<uint8_t> blend2(static_cast<size_t>(pairs) * 8 + 8);
    // The frame rows.
    for (int32_t r = 0; r < height; ++r) {
        int32_t sy = y + r * scale;
        if (!rowvisible(sy)) continue;
        const uint8_t* src = frame + r * rowbytes + firstcell * 4;
        if (mode == 3) {
            pixrowblend(src, blend.data(), static_cast<uint32_t>(cells));
            convertrow(blend.data(), pixeladdress(left, sy), cells * 2, false);
        } else {
            convertrow(src, pixeladdress(left, sy), cells, mode != 0);
        }
    }
    if (mode < 2) return 0;
    // A frame of up to 153600 pixels, such as 640 by 240, does not ask for the lock. If it is
    // refused, the rows already drawn stay and the lines between are left out.
    if (static_cast<int64_t>(width) * height > 153600 && !lockdisplayfordraw()) return 0;
    for (int32_t r = 0; r < height; ++r) {
        int32_t sy = y + r * 2 + 1;
        if (!rowvisible(sy)) continue;
        const uint8_t* a = frame + r * rowbytes + firstcell * 4;
        // The last row has none below it and is blended with itself.
        const uint8_t* b = r + 1 < height ? a + rowbytes : a;
        if (mode == 2) {
            for (int32_t i = 0; i < cells * 4; ++i) blend[i] = static_cast<uint8_t>((a[i] + b[i]) >> 1);
            convertrow(blend.data(), pixeladdress(left, sy), cells, true);
        } else {
            pixrowblend2(a, b, blend2.data(), static_cast<uint32_t>(cells));
            convertrow(blend2.data(), pixeladdress(left, sy), cells * 2, false);
        }
    }
    return 0;
}
