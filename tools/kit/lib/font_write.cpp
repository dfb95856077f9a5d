/*
 * Parses a typeface's text source and makes the bytes of hardware fonts, software fonts and sprite
 * sets. kit_read_glyphs parses the glyphs and checks them for missing characters;
 * kit_build_hw_font then draws them on pages with metrics for kit_lkf, while kit_build_sw_font
 * encodes each one through kit_sw_sprite. Sprite sets take another path: KitSpritePacker gives the
 * frames their places, and kit_sph and kit_sprite_companion produce the contents of the two files.
 */
#include "lib/font_write.h"

#include "lib/kit.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace {

void put_float(ByteWriter& w, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    w.u32(bits);
}

const KitGlyphBitmap* glyph_of(const std::vector<KitGlyphBitmap>& glyphs, int code)
{
    for (const KitGlyphBitmap& g : glyphs)
        if (g.code == code) return &g;
    return nullptr;
}

} // namespace

bool kit_parse_glyphs(const std::string& source, std::vector<KitGlyphBitmap>& glyphs, std::string& error)
{
    std::istringstream in(source);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Only a line of length zero is skipped as empty; one holding just blanks yields no word
        // and fails the one-character test below.
        if (line.empty() || line.rfind("//", 0) == 0) continue;
        std::istringstream words(line);
        std::string ch, row;
        words >> ch;
        const std::string at = "line " + std::to_string(number) + ": ";
        if (ch.size() != 1) {
            error = at + "one character expected";
            return false;
        }
        KitGlyphBitmap g;
        g.code = static_cast<unsigned char>(ch[0]);
        while (words >> row) {
            if (g.height == 0) g.width = static_cast<uint32_t>(row.size());
            if (row.size() != g.width || row.find_first_not_of("#.") != std::string::npos) {
                error = at + "rows of '#' and '.' of one width expected";
                return false;
            }
            // Every font is drawn for glyphs of this size: one larger
            // would run off its row of the engine's font image, or past
            // the bytes that hold a glyph's width in the others.
            if (g.width > KIT_GLYPH_MOST_COLUMNS || ++g.height > KIT_GLYPH_MOST_ROWS) {
                error = at + "a glyph has at most " + std::to_string(KIT_GLYPH_MOST_ROWS) + " rows of at most " +
                        std::to_string(KIT_GLYPH_MOST_COLUMNS) + " columns";
                return false;
            }
            for (char c : row) g.ink.push_back(c == '#');
        }
        // The search covers glyphs that were already in the caller's vector too. A character with
        // no rows passes here with width 0, and kit_glyphs_fault catches it if it is in the range
        // checked there.
        if (glyph_of(glyphs, g.code)) {
            error = at + "character given twice";
            return false;
        }
        glyphs.push_back(g);
    }
    return true;
}

std::string kit_glyphs_fault(const std::vector<KitGlyphBitmap>& glyphs)
{
    // A glyph drawn wholly in '.' counts as missing, since it would show nothing.
    const auto inked = [&](int code) {
        const KitGlyphBitmap* g = glyph_of(glyphs, code);
        return g && std::find(g->ink.begin(), g->ink.end(), 1) != g->ink.end();
    };
    // The characters without one, a run of three or more as its ends.
    std::vector<std::string> missing;
    for (int code = KIT_GLYPH_FIRST; code <= KIT_GLYPH_LAST; ++code) {
        if (inked(code)) continue;
        int last = code;
        while (last < KIT_GLYPH_LAST && !inked(last + 1)) ++last;
        const auto quoted = [](int c) { return "'" + std::string(1, static_cast<char>(c)) + "'"; };
        if (last - code >= 2) {
            missing.push_back(quoted(code) + " to " + quoted(last));
        } else {
            for (int c = code; c <= last; ++c) missing.push_back(quoted(c));
        }
        code = last;
    }
    if (missing.empty()) return "";
    std::string list;
    for (size_t i = 0; i < missing.size(); ++i)
        list += (i == 0 ? "" : i + 1 == missing.size() ? " and " : ", ") + missing[i];
    return "no glyph with ink for " + list + "; the game writes its texts with every printable character, " +
           std::string(1, KIT_GLYPH_FIRST) + " to " + std::string(1, KIT_GLYPH_LAST);
}

bool kit_read_glyphs(const KitContext& ctx, std::vector<KitGlyphBitmap>& glyphs, std::string& error)
{
    std::string source;
    if (!kit_read_source(ctx, KIT_GLYPHS_SOURCE, source, error)) return false;
    if (!kit_parse_glyphs(source, glyphs, error)) return kit_source_refused(ctx, KIT_GLYPHS_SOURCE, error);
    error = kit_glyphs_fault(glyphs);
    return error.empty() || kit_source_refused(ctx, KIT_GLYPHS_SOURCE, error);
}

bool kit_check_glyphs(const KitContext& ctx, std::string& error)
{
    std::vector<KitGlyphBitmap> glyphs;
    return kit_read_glyphs(ctx, glyphs, error);
}

std::vector<uint8_t> kit_lkf(const KitHwFont& font)
{
    ByteWriter w;
    // Five words make a 20-byte header and each record is 22 bytes without padding, so record n
    // starts at 20 + 22n.
    w.u32(static_cast<uint32_t>(font.glyphs.size()));
    w.u32(font.page_count), w.u32(font.line_height), w.u32(font.space_width), w.u32(font.first);
    for (const KitHwGlyph& g : font.glyphs) {
        put_float(w, g.u_left), put_float(w, g.u_right), put_float(w, g.v_top), put_float(w, g.v_bottom);
        w.u8(g.page), w.u8(g.width), w.u8(g.height), w.u8(g.advance);
        w.u8(static_cast<uint8_t>(g.x_offset)), w.u8(static_cast<uint8_t>(g.y_offset));
    }
    return w.bytes;
}

KitHwFontBuild kit_build_hw_font(const std::vector<KitGlyphBitmap>& glyphs, int first, int last, uint32_t scale,
                                 uint32_t page_size, uint32_t line_height, uint32_t space_width)
{
    KitHwFontBuild b;
    b.metrics.first = static_cast<uint32_t>(first);
    b.metrics.line_height = line_height;
    b.metrics.space_width = space_width;
    uint32_t x = 0, y = 0, row_height = 0;
    // Paper is white at zero alpha, the same colour as the ink, so filtering across an edge blends
    // only the alpha.
    auto new_page = [&] {
        b.pages.push_back(kit_picture(page_size, page_size, 0x00FFFFFF));
        x = y = row_height = 0;
    };
    new_page();
    for (int code = first; code <= last; ++code) {
        KitHwGlyph out;
        const KitGlyphBitmap* g = glyph_of(glyphs, code);
        // A record is found by its code less `first`, so a code without a picture must still take
        // its slot.
        if (!g || g->width == 0) {
            b.metrics.glyphs.push_back(out);
            continue;
        }
        // On a 64-pixel page at scale 2, 5 x 7 glyphs are 10 x 14 and step by 11: five start at 0
        // to 44, and the sixth, at 55, would need 66 pixels, so it opens a row at y 15. page_size
        // must be greater than both sides of the largest scaled glyph.
        const uint32_t w = g->width * scale, h = g->height * scale;
        // One pixel of paper round each glyph keeps filtering from its neighbours.
        if (x + w + 1 > page_size) x = 0, y += row_height + 1, row_height = 0;
        if (y + h + 1 > page_size) new_page();
        // Taken only after new_page may have run, because its push_back can move the pages and
        // leave an earlier reference dangling.
        KitPicture& page = b.pages.back();
        for (uint32_t py = 0; py < h; ++py)
            for (uint32_t px = 0; px < w; ++px)
                if (g->ink[(py / scale) * g->width + px / scale]) page.at(x + px, y + py) = 0xFFFFFFFF;
        out.page = static_cast<uint8_t>(b.pages.size() - 1);
        out.width = static_cast<uint8_t>(w), out.height = static_cast<uint8_t>(h);
        out.advance = static_cast<uint8_t>(w + scale);
        out.u_left = static_cast<float>(x) / page_size, out.u_right = static_cast<float>(x + w) / page_size;
        out.v_top = static_cast<float>(y) / page_size, out.v_bottom = static_cast<float>(y + h) / page_size;
        b.metrics.glyphs.push_back(out);
        x += w + 1;
        if (h > row_height) row_height = h;
    }
    b.metrics.page_count = static_cast<uint32_t>(b.pages.size());
    return b;
}

std::vector<uint8_t> kit_sw_sprite(uint32_t width, uint32_t height, int32_t x_offset, int32_t y_offset,
                                   const std::vector<int16_t>& pixels, bool long_header)
{
    const uint32_t groups = (width + 7) / 8;
    ByteWriter w;
    if (long_header) {
        // The top bit of the first byte marks this 9-byte header; the short one has 5 bytes. A
        // width that fits the short form's byte gives at most 32 groups, which leaves that bit
        // clear.
        w.u8(0x80 | groups), w.u16(height), w.u16(static_cast<uint32_t>(x_offset)), w.u16(static_cast<uint32_t>(y_offset)), w.u16(width);
    } else {
        w.u8(groups), w.u8(height), w.u8(static_cast<uint32_t>(x_offset)), w.u8(static_cast<uint32_t>(y_offset)), w.u8(width);
    }
    for (uint32_t r = 0; r < height; ++r)
        for (uint32_t g = 0; g < groups; ++g) {
            // Each group is a mask, leftmost pixel in bit 7, then one byte for each opaque pixel.
            // A row 10 wide with ink at 0 and 9 becomes 0x80, index, 0x40, index; positions past
            // the width stay clear like transparent ones.
            uint8_t mask = 0;
            std::vector<uint8_t> bytes;
            for (uint32_t b = 0; b < 8; ++b) {
                uint32_t x = g * 8 + b;
                if (x < width && pixels[size_t(r) * width + x] >= 0) {
                    mask |= 0x80 >> b;
                    bytes.push_back(static_cast<uint8_t>(pixels[size_t(r) * width + x]));
                }
            }
            w.u8(mask);
            w.raw(bytes.data(), bytes.size());
        }
    return w.bytes;
}

KitSwFont kit_build_sw_font(const std::vector<KitGlyphBitmap>& glyphs, uint32_t scale, uint8_t ink, uint8_t height,
                            uint8_t spacing, uint8_t fixed_width, uint8_t space_width)
{
    KitSwFont f;
    ByteWriter offsets, widths;
    widths.u8(height), widths.u8(spacing), widths.u8(fixed_width), widths.u8(space_width);
    for (int code = KIT_GLYPH_FIRST; code <= KIT_GLYPH_LAST; ++code) {
        // Taken before the sprite is appended, so it is where that sprite begins. Each code adds
        // one offset and one width, glyph or not, which keeps both tables in step with the codes.
        offsets.u32(static_cast<uint32_t>(f.images.size()));
        const KitGlyphBitmap* g = glyph_of(glyphs, code);
        // A missing glyph becomes one transparent pixel, 6 bytes when encoded, with width 0 below.
        const uint32_t w = g ? g->width * scale : 1, h = g ? g->height * scale : 1;
        std::vector<int16_t> pixels(size_t(w) * h, -1);
        if (g)
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x)
                    if (g->ink[(y / scale) * g->width + x / scale]) pixels[size_t(y) * w + x] = ink;
        std::vector<uint8_t> sprite = kit_sw_sprite(w, h, 0, 0, pixels);
        f.images.insert(f.images.end(), sprite.begin(), sprite.end());
        widths.u8(g ? w + scale : 0);
    }
    f.offsets = offsets.bytes;
    f.widths = widths.bytes;
    return f;
}

bool KitSpritePacker::place(uint32_t w, uint32_t h, uint32_t& at_x, uint32_t& at_y, KitSpriteFrame& frame)
{
    // A refusal, here or for want of pages, leaves at_x, at_y and frame untouched, so test the
    // result before drawing.
    if (w > page_size || h > page_size) return false;
    // Frames 100 wide on a 256-pixel page start at 0 and 101; the third would end at 302 and
    // wraps. The gap lies only between frames, so one may end flush with the page's edge.
    if (x + w > page_size) x = 0, y += row + 1, row = 0;
    if (y + h > page_size) {
        if (pages >= max_pages) return false;
        ++pages, x = 0, y = 0, row = 0;
    }
    frame.page = static_cast<uint8_t>(pages - 1);
    frame.u_left = float(x) / page_size, frame.u_right = float(x + w) / page_size;
    frame.v_top = float(y) / page_size, frame.v_bottom = float(y + h) / page_size;
    frame.width = static_cast<uint16_t>(w), frame.height = static_cast<uint16_t>(h);
    at_x = x, at_y = y;
    x += w + 1;
    if (h > row) row = h;
    return true;
}

std::vector<uint8_t> kit_sph(const std::vector<KitSpriteFrame>& frames)
{
    ByteWriter w;
    // Nothing is padded, so the record of frame n starts at byte 4 + 25n.
    w.u32(static_cast<uint32_t>(frames.size()));
    for (const KitSpriteFrame& f : frames) {
        put_float(w, f.u_left), put_float(w, f.u_right), put_float(w, f.v_top), put_float(w, f.v_bottom);
        w.u8(f.page), w.u16(f.width), w.u16(f.height);
        w.u16(static_cast<uint16_t>(f.x_offset)), w.u16(static_cast<uint16_t>(f.y_offset));
    }
    return w.bytes;
}

std::vector<uint8_t> kit_sprite_companion(const std::vector<uint32_t>& offsets, const std::vector<uint8_t>& data)
{
    ByteWriter w;
    // No count is written: the caller's data starts at 4 bytes times the number of offsets, byte
    // 12 for three.
    for (uint32_t o : offsets) w.u32(o);
    w.raw(data.data(), data.size());
    return w.bytes;
}
