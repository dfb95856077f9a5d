// Font objects: made from font files, their attributes, tab stops, kerning
// pairs and colour ramp.
#include "movie_engine/font/fontobj.h"

#include "movie_engine/cmn/lib.h"
#include "movie_engine/win/palette.h"
#include "movie_engine/win/pixels.h"
#include "movie_engine/win/shapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr const char* SITE = "font\\fontcrt";

// Reads low byte first on any machine. The cast keeps a top byte of 128 or more from being shifted
// into the sign of an int.
uint32_t u32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// (a * p + b * q) / (p + q) for each of alpha, red, green and blue.
uint32_t mix(uint32_t a, uint32_t p, uint32_t b, uint32_t q)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // The division truncates: 255 mixed 3 to 1 with 0 gives 765 / 4 = 191. p + q must not be
        // 0.
        uint32_t c = (((a >> shift) & 0xFF) * p + ((b >> shift) & 0xFF) * q) / (p + q);
        out |= (c > 255 ? 255 : c) << shift;
    }
    return out;
}

// Orders by code, then by previous. kernadjust searches by the same order, so the two must change
// together.
bool pairless(const KernPair& a, const KernPair& b)
{
    return a.code != b.code ? a.code < b.code : a.previous < b.previous;
}

// Creates the texture once, then refills it with the current ramp on each call. dirty is cleared
// only after the upload, so an early return leaves it as it was.
void buildtexture(FontObject* f)
{
    const FontRenderer& r = fontrenderer();
    if (!f->texture) f->texture = r.create(shapewidth(f->image), shapeheight(f->image));
    if (!f->texture) return;
    FONT_buildramp(f);
    const uint8_t* pixels = f->image + SHAPE_HEADER;
    if (f->bpp == 1) {
        // Renderers take 4-bit levels: set bits become level 15.
        const int32_t width = shapewidth(f->image), height = shapeheight(f->image);
        // Two pixels share a byte and an odd width rounds up: 5 pixels take 3 bytes.
        const int32_t rowbytes = (width + 1) / 2;
        // The expanded levels do not depend on colour, so they are kept with the font and a colour
        // change redoes only the ramp and the upload.
        if (!f->expanded && width > 0 && height > 0) {
            f->expanded = static_cast<uint8_t*>(r.allocate(static_cast<uint32_t>(rowbytes * height)));
            if (!f->expanded) return;
            // Must start at zero because the loop only sets bits. The leftmost pixel is the top
            // bit of its source byte and the high half of its target byte: x = 9 tests 0x40 in
            // byte 1 and fills the low half of byte 4.
            std::memset(f->expanded, 0, static_cast<size_t>(rowbytes * height));
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x)
                    if (pixels[y * f->imagerowbytes + x / 8] & (0x80 >> (x & 7)))
                        f->expanded[y * rowbytes + x / 2] |= static_cast<uint8_t>(x & 1 ? 0x0F : 0xF0);
        }
        pixels = f->expanded;
    }
    r.upload(f->texture, pixels, f->ramp);
    f->dirty = 0;
}

void setcolour(FontObject* f, uint32_t& field, uint32_t value)
{
    // The colours are baked into the ramp, so a real change marks the texture for a rebuild at the
    // next draw; setting the same value again costs nothing.
    if (field != static_cast<uint32_t>(value)) f->dirty = 1;
    field = value;
}

} // namespace

int32_t fontimagebpp(uint8_t type)
{
    switch (type) {
    case 0x01:
    case 0x44:
    case 0x56:
    case 0x60:
    case 0x79: return 1;
    default: return 4;
    }
}

void FONT_buildramp(FontObject* f)
{
    uint32_t flags = u32(f->file + 12);
    uint32_t* e = f->ramp;
    const uint32_t fg = f->foreground, ol = f->outline;
    if (flags & 2) {
        // In all three ramps a background with zero alpha counts as no background. Here it then
        // becomes 0.
        uint32_t b = f->background >> 24 ? f->background : 0;
        // Entry 0 is the background, 1 to 4 fade from the outline towards it, 5 to 8 go from
        // background to foreground, 9 is pure foreground and 10 to 13 go from foreground towards
        // the outline.
        const uint32_t outlined[16] = {b,
                                       ol,
                                       mix(ol, 3, b, 1),
                                       mix(ol, 2, b, 2),
                                       mix(ol, 1, b, 3),
                                       mix(b, 4, fg, 1),
                                       mix(b, 3, fg, 2),
                                       mix(b, 2, fg, 3),
                                       mix(b, 1, fg, 4),
                                       fg,
                                       mix(fg, 4, ol, 1),
                                       mix(fg, 3, ol, 2),
                                       mix(fg, 2, ol, 3),
                                       mix(fg, 1, ol, 4),
                                       0,
                                       0};
        std::memcpy(e, outlined, sizeof outlined);
    } else if (flags & 4) {
        // With no background the fade starts from the second colour at zero alpha, so only alpha
        // changes along entries 0 to 7. Entry 8 is the second colour itself and entry 15 the
        // foreground.
        uint32_t b = f->background >> 24 ? f->background : f->second & 0xFFFFFF;
        for (uint32_t i = 0; i < 8; ++i) e[i] = mix(b, 8 - i, f->second, i);
        for (uint32_t i = 0; i < 8; ++i) e[8 + i] = mix(f->second, 7 - i, fg, i);
    } else {
        uint32_t b = f->background >> 24 ? f->background : fg & 0xFFFFFF;
        // Level 0 is the background and level 15 the foreground, the only two that 1-bit fonts
        // use. With the colours setfont starts with, level 5 is white with alpha 255 * 5 / 15 =
        // 85.
        for (uint32_t i = 0; i < 16; ++i) e[i] = mix(fg, i, b, 15 - i);
    }
}

// The file is not copied: file, glyphs and image point into it, so it must outlive the font
// object. Returns null when the allocation fails or the signature is wrong.
FontObject* setfont(const void* file)
{
    const FontRenderer& r = fontrenderer();
    auto* f = static_cast<FontObject*>(r.allocate(sizeof(FontObject)));
    if (!f) return nullptr;
    const auto* p = static_cast<const uint8_t*>(file);
    // The shift drops the fourth byte, so only the letters FNT are compared.
    if (!p || (getbigendian(p, 4) >> 8) != 0x464E54) {
        char found[5] = {};
        if (p) std::memcpy(found, p, 4);
        LIBFAIL(SITE, "setfont - UNRECOGNIZED FONT SIGNATURE.\nFOUND %4.4s. SIGNATURE SHOULD BE FNTx\n", found);
        r.free(f);
        return nullptr;
    }
    // Null pointers and zero counts mark what has not been made yet; buildtexture, FONT_free and
    // the setters rely on that.
    std::memset(f, 0, sizeof *f);
    f->version = 100;
    // These four bytes are signed, so offsets can move text left or up.
    f->xoffset = static_cast<int8_t>(p[16]);
    f->yoffset = static_cast<int8_t>(p[17]);
    const int32_t ascent = static_cast<int8_t>(p[18]), descent = static_cast<int8_t>(p[19]);
    f->baseline = ascent;
    f->rest = descent;
    f->spacing = f->spacing2 = ascent + descent;
    f->file = p;
    f->glyphcount = u16(p + 10);
    f->glyphs = p + u32(p + 20);
    f->image = p + u32(p + 28);
    f->bpp = fontimagebpp(shapetype(f->image));
    // Rounds up to whole bytes: 888 pixels at 1 bit give 111, while 5 pixels at 4 bits give 3.
    f->imagerowbytes = (shapewidth(f->image) * f->bpp + 7) / 8;
    const uint32_t flags = u32(p + 12);
    // Text is read with the 16-bit reader when the flags ask for it, when there are 256 glyphs or
    // more, or when the 16-bit value at offset 32 is 256 or more.
    const bool wide = ((flags >> 16) & 3) == 2 || f->glyphcount >= 256 || u16(p + 32) >= 256;
    f->reader = wide ? readchar16 : readchar8;
    // Index 0 sets both scales to 1; the memset left them at 0, which would flatten every glyph.
    FONT_setattr(f, 0, 0);
    f->vertexcolours[0] = f->vertexcolours[1] = f->vertexcolours[2] = f->vertexcolours[3] = 0xFFFFFFFF;
    f->foreground = 0xFFFFFFFF;
    f->background = 0x00FFFFFF;
    f->outline = f->second = 0xFF000000;
    // Needs the image fields and the colours above, since the ramp is built from them.
    buildtexture(f);
    // The first of A to E that the font has gives the baseline: its bottom edge, so a height of 8
    // at offset 0 gives 8.
    for (uint32_t code = 'A'; code <= 'E'; ++code)
        if (const uint8_t* record = FONTdraw(f, code)) {
            Glyph g = readglyph(record);
            f->baseline = g.height + g.yoffset;
            f->rest = ascent - f->baseline;
            break;
        }
    return f;
}

// Gives back what the font object owns, but not the font file. Meshes keep a pointer to their
// font, so none may be drawn after this.
void FONT_free(FontObject* f)
{
    if (!f) return;
    const FontRenderer& r = fontrenderer();
    if (f->texture) r.release(f->texture);
    if (f->kerning) r.free(f->kerning);
    if (f->tabs) r.free(f->tabs);
    if (f->expanded) r.free(f->expanded);
    r.free(f);
}

const uint8_t* FONTdraw(const FontObject* f, uint32_t code)
{
    if (!f || f->version < 100) {
        LIBFAIL(SITE, "FONTdraw - font version incorrect\n");
        return nullptr;
    }
    return findglyph(f->glyphs, f->glyphcount, code);
}

// Indices 1 to 4 take 16.16 fixed point, so 0x18000 means 1.5. The others take plain values or
// colours, and unknown indices are ignored.
void FONT_setattr(FontObject* f, int32_t index, int32_t value)
{
    if (!f) return;
    const float scaled = static_cast<float>(value) / 65536.0f;
    switch (index) {
    case 0:
        f->slant = 0;
        f->xscale = f->yscale = 1.0f;
        break;
    case 1: f->slant = scaled; break;
    case 2: f->xscale = scaled; break;
    case 3: f->yscale = scaled; break;
    // Spacing is stored unscaled: 20 at a vertical scale of 2 is kept as 10, and FONT_getattr
    // multiplies it back. The scale in force now is used, so set the scale first.
    case 4: f->spacing = f->yscale != 0 ? roundtoint(scaled / f->yscale) : 0; break;
    case 5:
    case 6:
    case 7: {
        // Indices 5 to 7 map to bits 0 to 2. Only a value of exactly 1 turns a switch on; any
        // other turns it off.
        uint32_t bit = 1u << (index - 5);
        f->switches = value == 1 ? f->switches | bit : f->switches & ~bit;
        break;
    }
    case 8: setcolour(f, f->foreground, static_cast<uint32_t>(value)); break;
    case 9: setcolour(f, f->background, static_cast<uint32_t>(value)); break;
    case 10: setcolour(f, f->outline, static_cast<uint32_t>(value)); break;
    case 11: setcolour(f, f->second, static_cast<uint32_t>(value)); break;
    case 12:
        // These colours go into the vertices, not the ramp, so the texture need not be rebuilt.
        for (uint32_t& c : f->vertexcolours) c = static_cast<uint32_t>(value);
        break;
    case 13:
    case 14:
    case 15:
    case 16: f->vertexcolours[index - 13] = static_cast<uint32_t>(value); break;
    default: break;
    }
}

int32_t FONT_getattr(const FontObject* f, int32_t index)
{
    if (!f) return 0;
    switch (index) {
    case 1: return roundtoint(f->slant * 65536.0f);
    case 2: return roundtoint(f->xscale * 65536.0f);
    case 3: return roundtoint(f->yscale * 65536.0f);
    case 4: return roundtoint(static_cast<float>(f->spacing) * f->yscale * 65536.0f);
    case 5:
    case 6:
    case 7: return (f->switches >> (index - 5)) & 1;
    case 8: return static_cast<int32_t>(f->foreground);
    case 9: return static_cast<int32_t>(f->background);
    case 10: return static_cast<int32_t>(f->outline);
    case 11: return static_cast<int32_t>(f->second);
    // Setting 12 writes all four corners, but reading it reports the first one only.
    case 12:
    case 13: return static_cast<int32_t>(f->vertexcolours[0]);
    case 14:
    case 15:
    case 16: return static_cast<int32_t>(f->vertexcolours[index - 13]);
    default: return 0;
    }
}

// Replaces the earlier stops with a copy. A count of 0 or null stops just clears them.
void FONT_settabs(FontObject* f, int32_t count, const float* stops)
{
    if (!f) return;
    const FontRenderer& r = fontrenderer();
    if (f->tabs) r.free(f->tabs);
    f->tabs = nullptr;
    f->tabcount = 0;
    if (count <= 0 || !stops) return;
    f->tabs = static_cast<float*>(r.allocate(static_cast<uint32_t>(count) * sizeof(float)));
    if (!f->tabs) return;
    std::memcpy(f->tabs, stops, static_cast<size_t>(count) * sizeof(float));
    // Set last, so a failed allocation leaves a font without tabs, not a count with no array
    // behind it.
    f->tabcount = count;
}

// Returns how many stops the font has, not how many were copied; pass null stops to learn the size
// first.
int32_t FONT_gettabs(const FontObject* f, int32_t count, float* stops)
{
    if (!f) return 0;
    if (stops)
        for (int32_t i = 0; i < count && i < f->tabcount; ++i) stops[i] = f->tabs[i];
    return f->tabcount;
}

void FONT_setkerning(FontObject* f, const KernPair* pairs, int32_t count)
{
    if (!f) return;
    const FontRenderer& r = fontrenderer();
    if (f->kerning) r.free(f->kerning);
    f->kerning = nullptr;
    f->kerncount = 0;
    if (count > 0 && pairs) {
        f->kerning = static_cast<KernPair*>(r.allocate(static_cast<uint32_t>(count) * sizeof(KernPair)));
        if (!f->kerning) return;
        std::memcpy(f->kerning, pairs, static_cast<size_t>(count) * sizeof(KernPair));
        // The caller may pass pairs in any order, but kernadjust needs them sorted. The stable
        // sort keeps equal pairs in the order given.
        if (!std::is_sorted(f->kerning, f->kerning + count, pairless))
            std::stable_sort(f->kerning, f->kerning + count, pairless);
        f->kerncount = count;
    }
    // Also reached with no pairs; FONT_layout checks kerncount as well, so the switch alone moves
    // nothing.
    f->switches |= FONT_KERNING;
}

// Like FONT_gettabs, returns the full count however few pairs were copied.
int32_t FONT_getkerning(const FontObject* f, KernPair* pairs, int32_t count)
{
    if (!f) return 0;
    if (pairs)
        for (int32_t i = 0; i < count && i < f->kerncount; ++i) pairs[i] = f->kerning[i];
    return f->kerncount;
}

void fontbuildtexture(FontObject* f) { buildtexture(f); }
