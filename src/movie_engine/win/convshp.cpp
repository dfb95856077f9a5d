/*
 * Converts shapes from one pixel type to another and turns their palettes into colour tables.
 * convertshapetype walks from type to type: nextshapetype names the next one, stepconverter finds
 * the row function for it, and each step writes a new block that the following step reads. Steps
 * from a palette type to a deeper one first have buildlookup fill a table, which the row function
 * then reads. Those tables and the remap are shared by all callers, so one conversion can
 * overwrite the table another is still using.
 */
#include "movie_engine/win/convshp.h"

#include "movie_engine/cmn/cpu.h"
#include "movie_engine/cmn/lib.h"
#include "movie_engine/cmn/memstd.h"
#include "movie_engine/win/colour.h"
#include "movie_engine/win/palette.h"
#include "movie_engine/win/shapes.h"
#include "movie_engine/win/wind.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* SITE = "win\\convshp";

// All zero until setclutremap is called, which would send every index to palette entry 0.
uint8_t g_remap[256];
// The lookup table a converter from 4 or 8 bits reads for a 24 or 32-bit target.
uint32_t g_lookup32[256];

// The result indexes the rows and columns of k_next and k_keep; a negative one means the type has
// no class and must not be used as an index.
int typeclass(uint8_t type) { return shapedepthindex(type); }

// The row is the class now, the column the class wanted, and the entry the type to make next. From
// 4 to 32 bits, row 0 column 5 gives 0x7B, then row 1 column 5 gives 0x7D. Every step named here
// needs a converter in k_keep, so the two tables must change together.
constexpr uint8_t k_next[8][8] = {
    {0x7A, 0x7B, 0x7E, 0x78, 0x7B, 0x7B, 0x7B, 0x7E}, {0x7A, 0x7B, 0x7E, 0x78, 0x7F, 0x7D, 0x6D, 0x7E},
    {0x78, 0x78, 0x7E, 0x78, 0x78, 0x7D, 0x7D, 0x42}, {0x7B, 0x7B, 0x7E, 0x78, 0x7F, 0x7D, 0x6D, 0x7E},
    {0x7D, 0x7D, 0x7D, 0x7D, 0x7F, 0x7D, 0x7D, 0x7D}, {0x78, 0x78, 0x7E, 0x78, 0x7F, 0x7D, 0x6D, 0x7E},
    {0x7D, 0x7D, 0x7D, 0x7D, 0x7D, 0x7D, 0x6D, 0x7D}, {0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x42},
};

void conv16to4444(const void* s, void* d, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t v = getlittleendian(static_cast<const uint8_t*>(s) + 2 * i, 2);
        // The transparent key becomes 0 and any other pixel gets full alpha, each channel keeping
        // its top four bits: 0xF800 becomes 0xFF00.
        uint32_t out = v == convtables.transparent16 ? 0 : 0xF000 | ((v >> 12) & 15) << 8 | ((v >> 7) & 15) << 4 | ((v >> 1) & 15);
        putlittleendian(static_cast<uint8_t*>(d) + 2 * i, out, 2);
    }
}

// The converter of each step, by (class now, class of the type the step makes).
constexpr RowConverter k_keep[8][8] = {
    {conv4to4, conv4to8, conv4to16, conv4to16, nullptr, nullptr, nullptr, nullptr},
    {conv8to4, conv8to8, conv8to16, conv8to16, conv8to24, conv8to32, conv8to16, nullptr},
    {nullptr, nullptr, conv16to16, conv15to16, nullptr, conv15to32, nullptr, conv15to15},
    {nullptr, conv16to8, conv16to15, conv16to16, conv16to24, conv16to32, conv16to4444, nullptr},
    {nullptr, nullptr, nullptr, nullptr, conv24to24, conv24to32, nullptr, nullptr},
    {nullptr, nullptr, conv32to15key, conv32to16key, conv32to24, conv32to32, conv32to4444, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr, conv4444to32, conv16to16, nullptr},
    {nullptr, nullptr, conv15to15, nullptr, nullptr, nullptr, nullptr, conv16to16},
};

RowConverter stepconverter(int from, uint8_t next, int keep)
{
    int to = typeclass(next);
    if (from < 0 || to < 0) return nullptr;
    // Only steps from 32 bits to 15 or 16 have a separate converter for dropping transparency; the
    // rest use k_keep either way.
    if (from == 5 && !keep) {
        if (to == 2) return conv32to15;
        if (to == 3) return conv32to16;
    }
    return k_keep[from][to];
}

uint32_t from565(uint32_t v) { return ((v >> 11) & 31) << 19 | ((v >> 5) & 63) << 10 | (v & 31) << 3; }
uint32_t from555(uint32_t v) { return ((v >> 10) & 31) << 19 | ((v >> 5) & 31) << 11 | (v & 31) << 3; }
// Red and blue change places while green and bit 15 stay: 0x001F becomes 0x7C00.
uint32_t swap555(uint32_t v) { return (v & 0x83E0) | (v >> 10 & 31) | (v & 31) << 10; }
// Entries start after the 16-byte header and are read as little-endian words.
uint32_t entry(const uint8_t* clut, int32_t i, uint32_t bytes) { return getlittleendian(clut + 16 + i * bytes, static_cast<int>(bytes)); }

// A palette record as ARGB into out; false for a type with no such form.
bool clutargb(const uint8_t* clut, uint32_t* out)
{
    // Only the first n entries of out are written, so whatever a shorter palette leaves over is
    // the caller's concern.
    int32_t n = clutcount(clut);
    uint32_t key = convtables.transparent16;
    switch (shapetype(clut)) {
    case 0x24: clut8toargb(n, clut + 16, out); return true;
    case 0x22: clut6toargb(n, clut + 16, out); return true;
    case 0x2A: for (int32_t i = 0; i < n; ++i) out[i] = entry(clut, i, 4); return true;
    case 0x29:
        for (int32_t i = 0; i < n; ++i) {
            uint32_t v = entry(clut, i, 2);
            out[i] = v == key ? 0 : 0xFF000000u | from565(v);
        }
        return true;
    case 0x2D:
    case 0x23:
        for (int32_t i = 0; i < n; ++i) {
            uint32_t v = entry(clut, i, 2);
            // The exchange comes before the key test, so the key is compared in the swapped
            // channel order.
            if (shapetype(clut) == 0x23) v = swap555(v);
            out[i] = v == key ? 0 : 0xFF000000u | from555(v);
        }
        return true;
    // The top byte is already an alpha and is kept; only the low 16 bits are widened.
    case 0x2C: for (int32_t i = 0; i < n; ++i) out[i] = (entry(clut, i, 4) & 0xFF000000u) | from565(entry(clut, i, 4) & 0xFFFF); return true;
    case 0x2E: for (int32_t i = 0; i < n; ++i) out[i] = (entry(clut, i, 4) & 0xFF000000u) | from555(entry(clut, i, 4) & 0xFFFF); return true;
    default: return false;
    }
}

uint16_t keep16(uint32_t v)
{
    if (v >> 24 < 0x40) return 0;
    uint16_t p = argbto16(v);
    // 0 is reserved for transparent, so a visible colour that packs to 0, such as opaque black,
    // becomes 1, the darkest blue.
    return p ? p : 1;
}

// Keeps the top four bits of each channel: 0xFF804020 becomes 0xF842.
uint16_t pack4444(uint32_t v) { return static_cast<uint16_t>((v >> 28) << 12 | ((v >> 20) & 15) << 8 | ((v >> 12) & 15) << 4 | ((v >> 4) & 15)); }

// The lookup table of a conversion from a palette type to a deeper one.
void buildlookup(const void* shape, uint8_t next, int useremap, int keep)
{
    uint32_t argb[256];
    const uint32_t* palette;
    if (useremap) {
        // A remap goes through libpalette, and the shape's own palette is not consulted.
        for (int i = 0; i < 256; ++i) argb[i] = libpalette[g_remap[i]];
        palette = argb;
    } else {
        palette = getclutptr(shape, argb);
    }
    if (typebpp(next) >= 24) {
        // The palette may be the local array above, so it is copied into storage that outlives
        // this call before convtables points to it.
        std::memcpy(g_lookup32, palette, sizeof g_lookup32);
        convtables.clut32 = g_lookup32;
        return;
    }
    for (int i = 0; i < 256; ++i) {
        uint32_t v = palette[i];
        uint16_t out;
        // conv8to16 serves the 15-bit, 16-bit and 4444 targets alike; what sets them apart is the
        // packing chosen here for the table.
        if (next == 0x6D) out = pack4444(v);
        else if (typebpp(next) == 15) out = keep && (v >> 24) < 0x40 ? 0 : argbto15(v);
        else out = keep ? keep16(v) : argbto16(v);
        convtables.clut16[i] = out;
    }
}

} // namespace

// Copies 256 bytes, so the caller need not keep its array.
void setclutremap(const uint8_t* remap) { std::memcpy(g_remap, remap, sizeof g_remap); }

void clut6to8(int32_t count, const uint8_t* s, uint8_t* d)
{
    // Scales with rounding, so 63 becomes 255 and 32 becomes 130. clut8to6 brings both back to the
    // same six-bit value.
    for (int32_t i = 0; i < 3 * count; ++i) d[i] = static_cast<uint8_t>((s[i] * 255 + 32) / 63);
}
void clut8to6(int32_t count, const uint8_t* s, uint8_t* d)
{
    for (int32_t i = 0; i < 3 * count; ++i) d[i] = static_cast<uint8_t>((s[i] * 63 + 128) / 255);
}
void clut8toargb(int32_t count, const uint8_t* s, uint32_t* d)
{
    // Index 255 is the transparent one and gets alpha 0, though its colour is still filled in.
    for (int32_t i = 0; i < count; ++i)
        d[i] = (i == 255 ? 0u : 0xFF000000u) | uint32_t{s[3 * i]} << 16 | uint32_t{s[3 * i + 1]} << 8 | s[3 * i + 2];
}
void clut6toargb(int32_t count, const uint8_t* s, uint32_t* d)
{
    for (int32_t i = 0; i < count; ++i) {
        uint8_t rgb[3];
        clut6to8(1, s + 3 * i, rgb);
        d[i] = (i == 255 ? 0u : 0xFF000000u) | uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
    }
}
void argbtorgb8(int32_t count, const uint32_t* s, uint8_t* d)
{
    for (int32_t i = 0; i < count; ++i) {
        d[3 * i] = static_cast<uint8_t>(s[i] >> 16);
        d[3 * i + 1] = static_cast<uint8_t>(s[i] >> 8);
        d[3 * i + 2] = static_cast<uint8_t>(s[i]);
    }
}
void argbtoclut6(int32_t count, const uint32_t* s, uint8_t* d)
{
    argbtorgb8(count, s, d);
    // Converting in place works because each byte depends only on the byte at the same position.
    clut8to6(count, d, d);
}

// The result may be libpalette, the shape's own entries or the buffer, so both shape and buffer
// must outlive its use. The buffer needs room for 256 entries.
const uint32_t* getclutptr(const void* shape, uint32_t* buffer)
{
    const auto* clut = static_cast<const uint8_t*>(getshapeclut(shape));
    if (!clut) return libpalette;
    if (shapetype(clut) == 0x2A) return reinterpret_cast<const uint32_t*>(clut + 16);
    // Keeps index 255 transparent when the palette has too few entries to reach it.
    buffer[255] = 0;
    if (!clutargb(clut, buffer)) {
        LIBFAIL(SITE, "getclutptr - UNSUPPORTED CLUT TYPE 0x%x\n", shapetype(clut));
        return libpalette;
    }
    return buffer;
}

const uint16_t* getclut16ptr(const void* shape, uint16_t* buffer)
{
    const auto* clut = static_cast<const uint8_t*>(getshapeclut(shape));
    if (!clut) {
        // keep16 leaves 0 for transparent entries only, moving opaque black to 1.
        for (int i = 0; i < 256; ++i) buffer[i] = keep16(libpalette[i]);
        return buffer;
    }
    uint8_t type = shapetype(clut);
    if (type == 0x29) return reinterpret_cast<const uint16_t*>(clut + 16);
    int32_t n = clutcount(clut);
    buffer[255] = 0;
    switch (type) {
    case 0x24:
    case 0x22:
    case 0x2A: {
        uint32_t argb[256];
        clutargb(clut, argb);
        for (int32_t i = 0; i < n; ++i) buffer[i] = keep16(argb[i]);
        break;
    }
    // The cast drops the alpha byte and keeps the 16-bit colour as stored.
    case 0x2C: for (int32_t i = 0; i < n; ++i) buffer[i] = static_cast<uint16_t>(entry(clut, i, 4)); break;
    case 0x2D:
    case 0x2E:
    case 0x23: {
        // 0x23 is x1r5g5b5 once red and blue change places.
        uint32_t bytes = type == 0x2E ? 4 : 2;
        for (int32_t i = 0; i < n; ++i) {
            uint32_t v = entry(clut, i, bytes) & 0xFFFF;
            if (type == 0x23) v = swap555(v);
            // Red and green move up one bit to make room for the sixth green bit, which stays 0:
            // 0x7FFF becomes 0xFFDF.
            buffer[i] = static_cast<uint16_t>((v & 0x7C00) << 1 | (v & 0x03E0) << 1 | (v & 31));
        }
        break;
    }
    default: LIBFAIL(SITE, "getclut16ptr - UNSUPPORTED CLUT TYPE 0x%x\n", type); break;
    }
    return buffer;
}

const uint32_t* getclut16aptr(const void* shape, uint32_t* buffer)
{
    const auto* clut = static_cast<const uint8_t*>(getshapeclut(shape));
    if (!clut) {
        // Alpha stays in the top byte above an r5g6b5 colour, the layout blend16a takes as k.
        for (int i = 0; i < 256; ++i) buffer[i] = (libpalette[i] & 0xFF000000u) | argbto16(libpalette[i]);
        return buffer;
    }
    if (shapetype(clut) == 0x2C) return reinterpret_cast<const uint32_t*>(clut + 16);
    buffer[255] = 0;
    if (!clutargb(clut, buffer)) {
        LIBFAIL(SITE, "getclut16aptr - UNSUPPORTED CLUT TYPE 0x%x\n", shapetype(clut));
        return buffer;
    }
    for (int32_t i = 0; i < clutcount(clut); ++i) buffer[i] = (buffer[i] & 0xFF000000u) | argbto16(buffer[i]);
    return buffer;
}

uint8_t nextshapetype(uint8_t from, uint8_t to)
{
    int a = typeclass(from), b = typeclass(to);
    // 0 means that one of the types has no class; otherwise this is the next step, which need not
    // be the target itself.
    return a < 0 || b < 0 ? 0 : k_next[a][b];
}

RowConverter getrowconverter(const void* shape, uint8_t type, int keeptransparency)
{
    uint8_t from = shapetype(shape);
    // Only a conversion of a single step can be given as one row function. From 4 to 32 bits the
    // next type is 0x7B, so the caller gets null.
    if (nextshapetype(from, type) != type) return nullptr;
    RowConverter row = stepconverter(typeclass(from), type, keeptransparency);
    // The returned function reads the shared table, so its rows must be done before another lookup
    // is built.
    if (row && typebpp(from) < 9 && typebpp(type) >= 9) buildlookup(shape, type, 0, keeptransparency);
    return row;
}

// The source is left alone and the result is a new block, even when the type is already the one
// wanted. The caller owns it and releases it with memfree.
void* convertshapetype(const void* shape, uint8_t type, int useremap, int keeptransparency)
{
    const uint8_t* current = static_cast<const uint8_t*>(shape);
    void* unpacked = nullptr;
    // The top bit marks a packed shape. Its unpacked copy belongs to this function and is freed
    // after the first step or on the way out.
    if (shapetype(current) & 0x80) {
        unpacked = unshp(current);
        if (!unpacked) return nullptr;
        current = static_cast<const uint8_t*>(unpacked);
    }
    const void* palettesource = getshapeclut(current) ? current : nullptr;
    uint8_t* made = nullptr;
    // The longest routes in k_next take four steps, as from 24 to 4 bits: 0x7D, 0x78, 0x7B, 0x7A.
    // The limit stops a route that never meets the target.
    for (int step = 0; step < 10; ++step) {
        uint8_t now = shapetype(current);
        int from = typeclass(now);
        if (from < 0) {
            LIBFAIL(SITE, "convertshapedepth - INVALID SOURCE SHAPE TYPE ($%02x)\n", now);
            break;
        }
        if (typeclass(type) < 0) {
            LIBFAIL(SITE, "convertshapedepth - INVALID DESTINATION SHAPE TYPE SPECIFIED ($%02x)\n", type);
            break;
        }
        uint8_t next = nextshapetype(now, type);
        RowConverter row = stepconverter(from, next, keeptransparency);
        if (!next || !row) {
            LIBFAIL(SITE, "convertshapetype - UNABLE TO CONVERT TO TARGET SHAPE TYPE.\nInitial shape type ($%02x). Target shape type ($%02x)\n",
                    now, type);
            break;
        }
        int32_t width = shapewidth(current), height = shapeheight(current);
        if (width < 0 || height < 0) break;
        int32_t nowbits = typebpp(now), nextbits = typebpp(next);
        int64_t sourcerow = shaperowbytes(current);
        // Rounds 15 bits up to 16 and a part byte up to a whole one: five 4-bit pixels take 3
        // bytes.
        int64_t targetrow = (int64_t{width} * ((nextbits + 1) & ~1) + 7) / 8;
        if (nowbits < 9 && nextbits >= 9) {
            buildlookup(palettesource ? palettesource : current, next, useremap, keeptransparency);
        }
        useremap = 0;
        // The extra 20 bytes are the 16-byte header and the 4-byte sentinel. The sum is 64-bit so
        // that the limit below is tested before the size is narrowed.
        int64_t size = targetrow * height + 20;
        if (size > 0x7FFFFFFF) break;
        char name[16];
        std::snprintf(name, sizeof name, "%dto%d", nowbits, nextbits);
        auto* block = static_cast<uint8_t*>(reservememadr(name, static_cast<int32_t>(size), libsettings.defaultmemclass));
        if (!block) break;
        // The mark sits right behind the last row, so a converter writing past its target row at
        // the end changes it.
        uint8_t* sentinel = block + 16 + targetrow * height;
        putbigendian(sentinel, 'C' << 24 | 'S' << 16 | 'H' << 8 | 'P', 4);
        // The header brings the dimensions along; its first word is then replaced by the new type.
        std::memcpy(block, current, 16);
        putlittleendian(block, next, 4);
        for (int32_t y = 0; y < height; ++y) row(current + 16 + y * sourcerow, block + 16 + y * targetrow, static_cast<uint32_t>(width));
        if (getbigendian(sentinel, 4) != uint32_t('C' << 24 | 'S' << 16 | 'H' << 8 | 'P'))
            LIBFAIL(SITE, "convshp - SENTINAL CORRUPTED. %dx%dx%d->%dx%dx%d\n", width, height, nowbits, width, height, nextbits);
        // The previous block was the source of the rows just converted, so it can be freed only
        // now.
        if (made) memfree(made);
        if (unpacked) memfree(unpacked), unpacked = nullptr;
        made = block;
        current = block;
        // The palette belongs to the source; later steps convert colours.
        palettesource = nullptr;
        if (next == type) return made;
    }
    if (unpacked) memfree(unpacked);
    // After a failed step this is the block of the last step that worked, of a type short of the
    // target, or null when none did.
    return made;
}

// Transparency is kept and no remap applied, so 0 stays reserved for transparent pixels in 16-bit
// results.
void* convertshape(const void* shape, uint8_t type) { return convertshapetype(shape, type, 0, 1); }

void* convertshapebpp(const void* shape, int32_t bpp)
{
    uint8_t type = bpptoformat(bpp);
    if (!type) {
        LIBFAIL(SITE, "convertshapedepth - INVALID DESTINATION SHAPE TYPE SPECIFIED ($%02x)\n", type);
        return nullptr;
    }
    return convertshape(shape, type);
}

void blockmove(const void* source, void* destination, uint32_t n)
{
    const auto* s = static_cast<const uint8_t*>(source);
    auto* d = static_cast<uint8_t*>(destination);
    // When the destination starts inside the source, copying upward would overwrite bytes not yet
    // read, so this goes from the end. With 10 bytes moved up by 4, bytes 4 to 9 are at stake.
    if (d > s && d < s + n) {
        while (n--) d[n] = s[n];
        return;
    }
    // An overlap with the destination below the source also comes here, so the kernels have to
    // copy upward.
    if (libcpu.mmx) {
        copykernel1(d, s, n);
        // MMX shares its registers with the x87 unit, so they must be released before any later
        // x87 floating-point work.
        clearmmx();
    } else if (libcpu.family5) {
        copykernel2(d, s, n);
    } else {
        copykernel4(d, s, n);
    }
}
