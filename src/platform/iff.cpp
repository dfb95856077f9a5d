/*
 * Turns an IFF picture held whole in memory into one byte per pixel and a palette.
 * load_iff_picture_sized has parse_iff_chunks find the dimensions, colours and picture data,
 * checks that they can make a picture, then takes a zeroed block in which decode_iff_body sets
 * bits. Chunks are searched for by id, not walked by their lengths, and must come in the order
 * BMHD, CMAP, BODY. Null means the picture was refused; otherwise the caller owns the tracked
 * buffer.
 */
#include "platform/iff.h"

#include "platform/memory.h"

#include <cstring>
#include <string>

namespace
{

// What the chunk search keeps for the decoder.
struct iff_picture {
    // The width as the BMHD gives it, not yet rounded up to 16 pixels.
    uint32_t width, height, planes;
    uint32_t body, body_end; // the BODY data
};

// IFF numbers stand high byte first: 01 40 reads as 320.
uint32_t be16(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0] << 8 | p[1]);
}
uint32_t be32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// The first position from start, in steps of step, where the four bytes of id
// stand; size when there is none.
uint32_t find_chunk(const uint8_t* file, uint32_t size, uint32_t start, uint32_t step, const char* id)
{
    for (uint32_t at = start; at + 4 <= size; at += step)
        if (std::memcmp(file + at, id, 4) == 0) return at;
    return size;
}

bool parse_iff_chunks(const uint8_t* file, uint32_t size, uint8_t palette[768], iff_picture& pic,
                      std::string& fault)
{
    uint32_t bmhd = find_chunk(file, size, 0, 4, "BMHD");
    // 8 bytes of id and length, then 9 of header: the plane count at offset 16 is the last byte
    // read below.
    if (bmhd >= size || size - bmhd < 8 + 9) {
        fault = bmhd >= size ? "no BMHD chunk at a 4-byte position" : "the file ends inside its BMHD chunk";
        return false;
    }
    pic.width = be16(file + bmhd + 8);
    pic.height = be16(file + bmhd + 10);
    pic.planes = file[bmhd + 16];

    uint32_t cmap = find_chunk(file, size, bmhd + 4, 4, "CMAP");
    if (cmap >= size || size - cmap < 8) {
        fault = cmap >= size ? "no CMAP chunk at a 4-byte position after the BMHD"
                             : "the file ends inside its CMAP chunk";
        return false;
    }
    uint32_t n = be32(file + cmap + 4);
    // At least 8 bytes follow cmap here, so the subtraction cannot wrap.
    if (n > 768 || n > size - cmap - 8) {
        fault = "a colour map of " + std::to_string(n) + " bytes" +
                (n > 768 ? " is longer than 256 colours" : " runs past the end of the file");
        return false;
    }
    // Cuts 8-bit colour parts to 6 bits: 255 becomes 63. Entries past n keep the caller's values,
    // and the palette stays changed even if the picture is refused later.
    for (uint32_t i = 0; i < n; ++i)
        palette[i] = file[cmap + 8 + i] >> 2;

    // Chunks are padded to an even length: with cmap 48 and n 5 the data ends at 61 and the search
    // starts at 62. That need not be a multiple of 4, hence the step of 2.
    uint32_t after = (cmap + 8 + n + 1) & ~1u;
    uint32_t body = find_chunk(file, size, after, 2, "BODY");
    if (body >= size || size - body < 8) {
        fault = body >= size ? "no BODY chunk after the colour map"
                             : "the file ends inside its BODY chunk's header";
        return false;
    }
    pic.body = body + 8;
    pic.body_end = size;
    return true;
}

// ByteRun1 into the planes; every read stops at the end of the file and every
// write at the end of the block. The number of the row the file ends in, or
// the height when every plane row was made.
uint32_t decode_iff_body(const uint8_t* file, const iff_picture& pic, uint8_t* pixels)
{
    // Plane rows are whole 16-bit words: a width of 321 gives 336 pixels, 42 bytes a row.
    const uint32_t rounded = (pic.width + 15) & ~15u;
    const uint32_t row_bytes = rounded / 8;
    const uint64_t block = static_cast<uint64_t>(rounded) * pic.height;
    uint32_t in = pic.body;
    for (uint32_t y = 0; y < pic.height; ++y) {
        const uint64_t row = static_cast<uint64_t>(y) * rounded;
        for (uint32_t p = 0; p < pic.planes; ++p) {
            const uint8_t bit = static_cast<uint8_t>(1u << p);
            uint64_t out = row;
            uint32_t produced = 0;
            auto put = [&](uint8_t byte) {
                // The highest bit is the leftmost pixel. A run is not cut at the row's end, so the
                // bound on block matters in the last row.
                for (int b = 7; b >= 0; --b, ++out)
                    if (out < block && (byte >> b & 1)) pixels[out] |= bit;
                ++produced;
            };
            while (produced < row_bytes) {
                if (in >= pic.body_end) return y;
                // 2 copies the next 3 bytes, -2 repeats the next byte 3 times, and -128 does
                // nothing.
                int8_t n = static_cast<int8_t>(file[in++]);
                if (n >= 0) {
                    if (pic.body_end - in < static_cast<uint32_t>(n) + 1) return y; // a literal run cut short
                    for (int i = 0; i <= n; ++i)
                        put(file[in++]);
                } else if (n != -128) {
                    if (in >= pic.body_end) return y;
                    uint8_t byte = file[in++];
                    for (int i = 0; i < 1 - n; ++i)
                        put(byte);
                }
            }
        }
    }
    return pic.height;
}

} // namespace

uint8_t* load_iff_picture(const uint8_t* file, uint32_t size, uint8_t palette[768])
{
    return load_iff_picture_sized(file, size, palette, nullptr, nullptr);
}

uint8_t* load_iff_picture_sized(const uint8_t* file, uint32_t size, uint8_t palette[768], uint32_t* width,
                                uint32_t* height, std::string* fault)
{
    std::string why;
    auto refuse = [&](const std::string& text) -> uint8_t* {
        if (fault) *fault = text;
        return nullptr;
    };
    iff_picture pic{};
    if (!parse_iff_chunks(file, size, palette, pic, why)) return refuse(why);
    const std::string dims = std::to_string(pic.width) + " x " + std::to_string(pic.height);
    if (pic.width == 0 || pic.height == 0) return refuse("a picture of " + dims + " holds no pixels");
    if (pic.planes > 8) return refuse(std::to_string(pic.planes) + " bit planes, more than 8");
    const uint32_t rounded = (pic.width + 15) & ~15u;
    // ByteRun1 makes at most 128 bytes of 2: a header asking for more plane
    // rows than the BODY could make is refused before the block is taken.
    const uint64_t rows = static_cast<uint64_t>(pic.height) * (pic.planes ? pic.planes : 1);
    // For 320 x 200 in 8 planes, 1600 rows of 40 bytes make 64000, so a BODY under 500 bytes is
    // refused here. A longer one that still falls short is caught by the decoder.
    if (rows * (rounded / 8) > 128ull * (pic.body_end - pic.body))
        return refuse("the BODY of " + std::to_string(pic.body_end - pic.body) + " bytes cannot make the " +
                      dims + " picture");
    // Both sides are 16-bit in the file, so even 65536 x 65535 fits in 32 bits. The block must
    // start at zero because the decoder only sets bits.
    uint8_t* pixels = static_cast<uint8_t*>(alloc_mem(rounded * pic.height, "iff_buffer"));
    std::memset(pixels, 0, rounded * pic.height);
    const uint32_t ended = decode_iff_body(file, pic, pixels);
    if (ended < pic.height) {
        free_mem(pixels);
        return refuse("the BODY ends in row " + std::to_string(ended) + " of the " + dims + " picture");
    }
    // The rounded width is the buffer's row stride.
    if (width) *width = rounded;
    if (height) *height = pic.height;
    return pixels;
}
