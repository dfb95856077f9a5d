// Hardware fonts.
#include "gl3d/hw_fonts.h"

#include "gl3d/byte_io.h"
#include "gl3d/render_state.h"
#include "gl3d/sprite_queue.h"
#include "gl3d/texture_cache.h"
#include "gl3d/timer_pool.h"
#include "platform/files.h"
#include "platform/memory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {

// A page's glyphs of the frame. Its lists grow with the most glyphs a frame
// has laid on it, up to its capacity: most pages hold a line or two.
struct FontPage {
    // Counted in quads, not vertices. The three counts below say how much of the lists is in use;
    // draw_pages sets them back to zero but leaves the lists at their size, so later frames reuse
    // the storage.
    uint32_t capacity = 0;
    uint32_t vertex_count = 0, coord_count = 0, index_count = 0;
    std::vector<float> vertices, coords;
    std::vector<uint32_t> indices;
    std::vector<uint8_t> colours;
    int32_t texture = NO_TEXTURE;

    // Room for one more glyph's quad; false when the page is full.
    bool room_for_a_quad()
    {
        // Each quad has four vertices and six indices, and append_quad raises the counts together,
        // so the vertex count alone tells how full the page is.
        const uint32_t quads = vertex_count / 4;
        if (quads >= capacity) return false;
        if (static_cast<size_t>(quads) * 6 + 6 > indices.size()) {
            // Doubling from 32 and stopping at the capacity: a page of 500 grows through 32, 64,
            // 128, 256 and then 500 quads. All four lists are resized together, so testing the
            // index list is enough. The resize may move them, so pointers into a page must be
            // taken after this call.
            const size_t wanted = std::min<size_t>(capacity, std::max<size_t>(32, static_cast<size_t>(quads) * 2));
            vertices.resize(wanted * 4 * 3);
            coords.resize(wanted * 4 * 2);
            indices.resize(wanted * 6);
            colours.resize(wanted * 4 * 4);
        }
        return true;
    }
};

// Lives in memory from alloc_mem, built by placement new in create_hw_font, and must therefore end
// through destroy_font. The pages hold the quads waiting to be drawn; the colour and its factors
// are read as each glyph is laid out.
struct LK_FONT_HW {
    std::vector<FontPage> pages;
    std::vector<int32_t> textures; // one per page, for callers
    HwFontMetrics metrics;
    uint32_t colour = 0xFFFFFFFF;
    float factors[3] = {1.0f, 1.0f, 1.0f};
};

// A null font marks the slot free. The name is the metrics file name as given, which
// create_hw_font compares to find a font it can copy metrics from.
struct Slot {
    LK_FONT_HW* font = nullptr;
    std::string name;
};

// A string held back until the flush. Text, pen, origin and matrix are copies, so the caller's
// buffers may go at once; the font is a bare pointer that free_hw_font clears. The matrix holds
// values only when turned is set. Colour is not stored, so the text takes the font's colour at the
// flush.
struct QueuedText {
    LK_FONT_HW* font;
    std::string text;
    float pen[3];
    int32_t clip;
    float origin[3];
    bool turned;
    float matrix[9];
};

Slot g_slots[HW_FONT_SLOTS];
int32_t g_count = 0;
// The slot draw_hw_text uses; -1 means none, which font_at turns into a null font and so into no
// drawing.
int32_t g_current = -1;
QueuedText g_queue[HW_TEXT_QUEUE_SIZE];
int32_t g_queued = 0;
uint32_t g_queue_on = 0, g_shaded = 0;
uint32_t g_filter = 1, g_z_buffer = 0, g_alpha_blend = 1;

LK_FONT_HW* font_at(int32_t slot) { return slot >= 0 && slot < HW_FONT_SLOTS ? g_slots[slot].font : nullptr; }

// Counterpart of the placement new in create_hw_font: textures go first while the page list still
// exists, then the destructor frees the lists, then the raw block is returned.
void destroy_font(LK_FONT_HW* font)
{
    for (FontPage& page : font->pages) release_texture(page.texture, 1);
    font->~LK_FONT_HW();
    free_mem(font);
}

// One glyph's quad on its page; nothing when the page is full.
struct Corner {
    float x, y, z, u, v;
};

// Expects a glyph marked usable, since g.page indexes the page list without a check here;
// glyph_step drops the others beforehand. Corners come in order around the quad, starting at the
// top left.
void append_quad(LK_FONT_HW* font, const HwGlyph& g, const Corner c[4])
{
    FontPage& page = font->pages[g.page];
    if (!page.room_for_a_quad()) return;
    const uint32_t b = page.vertex_count;
    for (int k = 0; k < 4; ++k) {
        float* v = &page.vertices[(b + k) * 3];
        v[0] = c[k].x, v[1] = c[k].y, v[2] = c[k].z;
        page.coords[(b + k) * 2] = c[k].u;
        page.coords[(b + k) * 2 + 1] = c[k].v;
        uint8_t* colour = &page.colours[(b + k) * 4];
        uint32_t argb = font->colour;
        if (!g_shaded) {
            // The colour is packed as ARGB but the array wants the bytes red, green, blue, alpha:
            // 0x80FF4020 is stored as 255, 64, 32, 128.
            colour[0] = static_cast<uint8_t>(argb >> 16), colour[1] = static_cast<uint8_t>(argb >> 8);
            colour[2] = static_cast<uint8_t>(argb), colour[3] = static_cast<uint8_t>(argb >> 24);
            continue;
        }
        // Corners are measured from the screen centre here, because lay_out has shifted the pen.
        // The shade is looked up at a point held within the half extents, while the vertex itself
        // keeps its place even off screen.
        const float hw = static_cast<float>(layer_screen_width() / 2), hh = static_cast<float>(layer_screen_height() / 2);
        float x = c[k].x < -hw ? -hw : (c[k].x > hw ? hw : c[k].x);
        float y = c[k].y < -hh ? -hh : (c[k].y > hh ? hh : c[k].y);
        float shade[3];
        quad_shade(ALL_QUADS, x, y, &shade[0], &shade[1], &shade[2]);
        for (int n = 0; n < 3; ++n) {
            float value = shade[n] * font->factors[n];
            // Clamped before the cast, because converting a float outside the byte's range is
            // undefined.
            colour[n] = static_cast<uint8_t>(value < 0.0f ? 0.0f : (value > 255.0f ? 255.0f : value));
        }
        colour[3] = static_cast<uint8_t>(argb >> 24);
    }
    uint32_t* index = &page.indices[page.index_count];
    // Two triangles sharing the diagonal from corner 0 to corner 2. Indices count from the page's
    // first vertex, so the second quad on a page gives 4, 5, 6, 4, 6, 7.
    index[0] = b, index[1] = b + 1, index[2] = b + 2, index[3] = b, index[4] = b + 2, index[5] = b + 3;
    page.vertex_count += 4;
    page.coord_count += 4;
    page.index_count += 6;
}

// What one layout run needs. The pen is written through and ends where the text ends; origin is
// read only when matrix is not null.
struct TextJob {
    LK_FONT_HW* font;
    float* pen;
    int32_t clip;
    const float* origin;
    const float* matrix;
};

// Lays one character at the pen and moves the pen on. The character is signed, so bytes from 128
// up turn negative (200 becomes -56), fall below the first glyph and take no room, in line with
// hw_text_width, which skips them too.
void glyph_step(const TextJob& job, int8_t ch)
{
    LK_FONT_HW* font = job.font;
    const HwFontMetrics& m = font->metrics;
    const int32_t n = static_cast<int32_t>(ch) - static_cast<int32_t>(m.first);
    if (n < 0 || static_cast<uint32_t>(n) >= m.glyph_count) return;
    const HwGlyph& g = m.glyphs[static_cast<size_t>(n)];
    float left = job.pen[0] + g.x_offset, top = job.pen[1] + g.y_offset, z = job.pen[2];
    float right = left + g.width, bottom = top + g.height;
    // Moved before the usable test, so a glyph whose page does not exist still leaves its gap and
    // the rest of the line keeps its place.
    job.pen[0] += g.advance;
    if (!g.usable) return;
    Corner c[4] = {{left, top, z, g.u_left, g.v_top},
                   {right, top, z, g.u_right, g.v_top},
                   {right, bottom, z, g.u_right, g.v_bottom},
                   {left, bottom, z, g.u_left, g.v_bottom}};
    // The corners turn about the origin while the pen runs on unturned, so the whole string turns
    // as one piece. The origin is used as given, whereas the pen has been shifted by lay_out: it
    // must be measured from the screen centre.
    const float* mx = job.matrix;
    if (mx) {
        for (Corner& k : c) {
            float d[3] = {k.x - job.origin[0], k.y - job.origin[1], k.z - job.origin[2]};
            k.x = mx[0] * d[0] + mx[1] * d[1] + mx[2] * d[2] + job.origin[0];
            k.y = mx[3] * d[0] + mx[4] * d[1] + mx[5] * d[2] + job.origin[1];
            k.z = mx[6] * d[0] + mx[7] * d[1] + mx[8] * d[2] + job.origin[2];
        }
    }
    // Only an upright glyph keeps the edges the window cuts along.
    const bool upright = !mx || (mx[1] == 0.0f && mx[3] == 0.0f && mx[0] > 0.0f && mx[4] > 0.0f);
    if (job.clip != 0 && upright) {
        // The clipper works on x, y, u, v per corner, so the texture coordinates are cut along
        // with the edges. A false result means there is nothing to draw, and the pen has already
        // moved past the glyph.
        float quad[4][4];
        for (int k = 0; k < 4; ++k) quad[k][0] = c[k].x, quad[k][1] = c[k].y, quad[k][2] = c[k].u, quad[k][3] = c[k].v;
        if (!clip_quad_to_window(quad, job.clip)) return;
        for (int k = 0; k < 4; ++k) c[k] = {quad[k][0], quad[k][1], z, quad[k][2], quad[k][3]};
    }
    append_quad(font, g, c);
}

// Lays a string out into its font's pages.
void lay_out(const TextJob& job, std::string_view text)
{
    if (!job.font) return;
    const float half_w = static_cast<float>(layer_screen_width() / 2), half_h = static_cast<float>(layer_screen_height() / 2);
    // From the caller's pixels, counted from the corner, to coordinates about the screen centre:
    // on a 640 wide screen a pen at 100 becomes -220. The same halves are added back at the end,
    // so the caller gets its own units again.
    job.pen[0] -= half_w;
    job.pen[1] -= half_h;
    // Line feeds and code 2 return to this column, so a block of text stays aligned to where it
    // began and not to the screen edge.
    const float start_x = job.pen[0];
    const HwFontMetrics& m = job.font->metrics;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        if (c == 0) break;
        // Codes 1, 2 and 3 carry one, two and two argument bytes, which must be stepped over or
        // they would be drawn as characters. control_view uses the same lengths; keep the two in
        // step.
        switch (c) {
        case 1: ++i; break;
        case 2:
            // The two argument bytes form an offset from the line's start, low byte first: 44, 1
            // gives 300 pixels. If the string ends before both are there, the pen stays and the
            // loop ends.
            if (i + 2 < text.size())
                job.pen[0] = start_x + static_cast<float>(static_cast<uint8_t>(text[i + 1]) | static_cast<uint8_t>(text[i + 2]) << 8);
            i += 2;
            break;
        case 3: i += 2; break;
        case 10:
            job.pen[0] = start_x;
            job.pen[1] += static_cast<float>(m.line_height);
            break;
        case 13: break;
        case ' ': job.pen[0] += static_cast<float>(m.space_width); break;
        default: glyph_step(job, static_cast<int8_t>(c)); break;
        }
    }
    job.pen[0] += half_w;
    job.pen[1] += half_h;
}

// The string as far as its terminator, with its control arguments.
std::string_view control_view(std::string_view text)
{
    // A plain search for the first zero would cut too early, since an argument byte may be zero:
    // in 2, 100, 0, 'A' the zero is the high byte of the offset 100. A code cut off at the end can
    // carry i past the size, hence the limit on return.
    size_t i = 0;
    while (i < text.size() && text[i] != 0) {
        uint8_t c = static_cast<uint8_t>(text[i]);
        i += c == 1 ? 2 : (c == 2 || c == 3) ? 3 : 1;
    }
    return text.substr(0, i < text.size() ? i : text.size());
}

// All the text drawing calls come through here. Direct mode lays the string out now and moves the
// caller's pen; queue mode stores copies and leaves the caller's pen as it was, because layout
// happens at the flush. With the queue full, further strings are dropped.
void draw_text(LK_FONT_HW* font, std::string_view text, float* pen, int32_t clip, const float* origin, const float* matrix)
{
    if (!font || !text_sprite_queue_enabled()) return;
    if (g_queue_on) {
        if (g_queued >= HW_TEXT_QUEUE_SIZE) return;
        QueuedText& q = g_queue[g_queued++];
        q.font = font;
        q.text = std::string(control_view(text));
        std::memcpy(q.pen, pen, sizeof q.pen);
        q.clip = clip;
        for (int k = 0; k < 3; ++k) q.origin[k] = origin ? origin[k] : 0.0f;
        q.turned = matrix != nullptr;
        if (matrix) std::memcpy(q.matrix, matrix, sizeof q.matrix);
        return;
    }
    lay_out(TextJob{font, pen, clip, origin, matrix}, text);
}

// Draws and empties each page holding quads, one draw call per page since each has its own
// texture. Resetting the counts is what stops a string from being drawn again at the next flush.
void draw_pages(LK_FONT_HW* font)
{
    for (FontPage& page : font->pages) {
        if (page.index_count == 0) continue;
        bind_texture(page.texture);
        set_vertex_array(page.vertex_count, 1, page.vertices.data());
        set_texcoord_array(page.coord_count, 1, page.coords.data());
        set_colour_array(page.vertex_count, 1, page.colours.data());
        draw_vertex_arrays(static_cast<int32_t>(page.index_count), page.indices.data());
        page.vertex_count = page.coord_count = page.index_count = 0;
    }
}

} // namespace

bool read_hw_font_metrics(const char* name, HwFontMetrics* out, std::string* fault)
{
    *out = HwFontMetrics{};
    OptionalDataFile in("create_hw_font", name, fault);
    if (!name || !in.open()) return false;
    std::FILE* f = in.file();
    const long size = in.size();
    HwFontMetrics m;
    m.glyph_count = read_dword_le(f);
    m.page_count = read_dword_le(f);
    m.line_height = read_dword_le(f);
    m.space_width = read_dword_le(f);
    m.first = read_dword_le(f);
    // Whole glyph records that fit behind the header: a file of 2132 bytes has room for (2132 -
    // 20) / 22 = 96. A file no longer than the header gives 0, which also keeps the unsigned
    // subtraction from wrapping.
    const uint64_t room = size > static_cast<long>(HW_FONT_HEADER_BYTES) ? (uint64_t(size) - HW_FONT_HEADER_BYTES) / HW_GLYPH_BYTES : 0;
    // A font that is there but does not fit its header is refused, not drawn
    // as whatever its bytes happen to say. Glyphs are characters of one byte.
    std::string problem;
    // The order matters: the counts mean nothing if the header itself was cut short, and the glyph
    // count must be held against the file's size before the list is resized to it.
    if (byte_io_error())
        problem = "the file is shorter than its header (" + std::to_string(HW_FONT_HEADER_BYTES) + " bytes)";
    else if (m.glyph_count == 0 || m.page_count == 0)
        problem = "the header counts " + std::to_string(m.glyph_count) + " glyphs on " + std::to_string(m.page_count) +
                  " pages: the font draws nothing";
    else if (m.glyph_count > room)
        problem =
            "the header counts " + std::to_string(m.glyph_count) + " glyphs, the file holds " + std::to_string(room);
    else if (m.page_count > HW_FONT_MAX_PAGES)
        problem = "the header counts " + std::to_string(m.page_count) + " glyph pages, more than " +
                  std::to_string(HW_FONT_MAX_PAGES);
    else if (m.first > 255 || m.first + m.glyph_count > 256)
        problem = "its glyphs from character " + std::to_string(m.first) + " on (" + std::to_string(m.glyph_count) +
                  ") go past character 255";
    if (!problem.empty()) return in.refuse(problem);
    m.glyphs.resize(m.glyph_count);
    // Four floats and six single bytes make the 22 bytes of HW_GLYPH_BYTES. The reads must stay in
    // this order, as each takes the next bytes of the file.
    for (HwGlyph& g : m.glyphs) {
        g.u_left = read_float_le(f), g.u_right = read_float_le(f);
        g.v_top = read_float_le(f), g.v_bottom = read_float_le(f);
        g.page = read_byte(f), g.width = read_byte(f), g.height = read_byte(f), g.advance = read_byte(f);
        g.x_offset = static_cast<int8_t>(read_byte(f)), g.y_offset = static_cast<int8_t>(read_byte(f));
        // One glyph with a bad page number does not refuse the font; it is only marked, so that it
        // keeps its advance but is not drawn.
        g.usable = g.page < m.page_count;
    }
    in.close();
    if (byte_io_error()) return in.refuse("the glyph records could not be read");
    *out = std::move(m);
    return true;
}

// Takes the first free slot. A font whose metrics cannot be read still gets a slot, with no glyphs
// and no pages, so the caller can use it like any other. When page_capacity is given it must have
// an entry for each page the metrics file counts.
int32_t create_hw_font(const char* name, const uint32_t* page_capacity)
{
    if (!name) return -1;
    int32_t slot = -1;
    for (int32_t s = 0; s < HW_FONT_SLOTS; ++s)
        if (!g_slots[s].font) {
            slot = s;
            break;
        }
    if (slot < 0) return -1;
    const Slot* twin = nullptr;
    for (const Slot& s : g_slots)
        if (s.font && s.name == name) twin = &s;
    // A missing metrics file, or one that cannot be used, gives a font
    // without glyphs: said once, naming it.
    HwFontMetrics metrics;
    std::string fault;
    const char* const lost = "no text in this font is drawn";
    // A font of the same name already loaded lends a copy of its metrics, so the file is not read
    // again, and a bad file is not reported again while that font lives. Pages and colour stay
    // separate.
    if (twin) {
        metrics = twin->font->metrics;
    } else if (!read_hw_font_metrics(name, &metrics, &fault)) {
        if (fault.empty()) report_missing_data_file(name, lost);
        else report_unusable_data_file(name, fault, lost);
    }
    void* memory = alloc_mem(sizeof(LK_FONT_HW), "LK_FONT_HW new");
    auto* font = new (memory) LK_FONT_HW;
    font->metrics = std::move(metrics);
    font->pages.resize(font->metrics.page_count);
    for (uint32_t p = 0; p < font->metrics.page_count; ++p) {
        FontPage& page = font->pages[p];
        page.capacity = page_capacity ? page_capacity[p] : HW_FONT_PAGE_GLYPHS;
    }
    // The texture format is a shared setting: it is saved, changed for the page textures and put
    // back after the loop. An early return added in between would leave it changed.
    uint32_t bits = 0, alpha_mode = 0;
    get_texture_format(&bits, &alpha_mode);
    set_texture_format(16, 1);
    // The extension is cut at the last dot, so "menu.fnt" looks for "menu_0.tga", "menu_1.tga" and
    // so on.
    std::string stem = name;
    size_t dot = stem.rfind('.');
    if (dot != std::string::npos) stem.resize(dot);
    for (uint32_t p = 0; p < font->metrics.page_count; ++p) {
        std::string page_name = stem + "_" + std::to_string(p) + ".tga";
        font->pages[p].texture = find_or_load_texture(page_name.c_str());
        font->textures.push_back(font->pages[p].texture);
    }
    set_texture_format(bits, alpha_mode);
    g_slots[slot].font = font;
    g_slots[slot].name = name;
    ++g_count;
    return slot;
}

// Returns how many fonts remain, also when the slot was empty and nothing was freed.
int32_t free_hw_font(int32_t slot)
{
    LK_FONT_HW* font = font_at(slot);
    if (!font) return g_count;
    destroy_font(font);
    // Queued strings hold the bare font pointer; clearing it makes draw_hw_text_queue skip them
    // instead of reaching into freed memory.
    for (int32_t i = 0; i < g_queued; ++i)
        if (g_queue[i].font == font) g_queue[i].font = nullptr;
    g_slots[slot].font = nullptr;
    g_slots[slot].name.clear();
    if (g_current == slot) g_current = -1;
    return --g_count;
}

void free_all_hw_fonts()
{
    for (int32_t s = 0; s < HW_FONT_SLOTS; ++s) free_hw_font(s);
}

// An empty or out-of-range slot leaves the earlier choice standing.
void select_hw_font(int32_t slot)
{
    if (font_at(slot)) g_current = slot;
}

int32_t current_hw_font() { return g_current; }
bool hw_font_valid(int32_t slot) { return font_at(slot) != nullptr; }
int32_t hw_font_count() { return g_count; }

void draw_hw_text(std::string_view text, float pen[3]) { draw_text(font_at(g_current), text, pen, 0, nullptr, nullptr); }

void draw_hw_text_font(std::string_view text, float pen[3], int32_t slot)
{
    draw_text(font_at(slot), text, pen, 0, nullptr, nullptr);
}

// Returns the pen's y after the text, whereas draw_hw_string returns its x; both write the full
// position back to point.
float draw_hw_text_at(std::string_view text, float point[2], int32_t slot)
{
    float pen[3] = {point[0], point[1], 0.0f};
    draw_text(font_at(slot), text, pen, 0, nullptr, nullptr);
    point[0] = pen[0], point[1] = pen[1];
    return pen[1];
}

float draw_hw_string(std::string_view text, float point[2], int32_t clip, int32_t slot)
{
    float pen[3] = {point[0], point[1], 0.0f};
    draw_text(font_at(slot), text, pen, clip, nullptr, nullptr);
    point[0] = pen[0], point[1] = pen[1];
    return pen[0];
}

void draw_hw_text_turned(std::string_view text, float pen[3], int32_t slot, const float origin[3], const float matrix[9],
                         int32_t clip)
{
    draw_text(font_at(slot), text, pen, clip, origin, matrix);
}

// The space has its own width in the header and needs no glyph record. Characters outside the
// font's range measure 0.
int32_t hw_char_width(int32_t character, int32_t slot)
{
    LK_FONT_HW* font = font_at(slot);
    if (!font) return 0;
    const HwFontMetrics& m = font->metrics;
    if (character == ' ') return static_cast<int32_t>(m.space_width);
    int32_t n = character - static_cast<int32_t>(m.first);
    if (n < 0 || static_cast<uint32_t>(n) >= m.glyph_count) return 0;
    return m.glyphs[static_cast<size_t>(n)].advance;
}

int32_t hw_font_height(int32_t slot)
{
    LK_FONT_HW* font = font_at(slot);
    return font ? static_cast<int32_t>(font->metrics.line_height) : 0;
}

// The widest line, not the sum: with every advance 8, "AB", a line feed and "C" give 16. Widths
// come from the advances alone, so glyph offsets and any turning are left out.
int32_t hw_text_width(std::string_view text, int32_t slot)
{
    if (!font_at(slot)) return 0;
    int32_t widest = 0, line = 0;
    for (size_t i = 0; i < text.size() && text[i] != 0; ++i) {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        if (c == 10 || c == 13) {
            if (i + 1 < text.size() && static_cast<uint8_t>(text[i + 1]) == (c == 10 ? 13 : 10)) ++i;
            line = 0;
            continue;
        }
        if (c < 32 || c >= 128) continue;
        line += hw_char_width(c, slot);
        if (line > widest) widest = line;
    }
    return widest;
}

// Counting starts at one, so an empty string is still one line high: with a line height of 20 it
// gives 20, and one line feed makes it 40. An empty slot gives 0.
int32_t hw_text_height(std::string_view text, int32_t slot)
{
    int32_t lines = 1;
    for (size_t i = 0; i < text.size() && text[i] != 0; ++i)
        if (text[i] == 10) ++lines;
    return hw_font_height(slot) * lines;
}

// Affects glyphs laid out from now on; quads already on a page keep their colours. The factors are
// the channels over 255, so 0x80 becomes about 0.502, and they scale the shade looked up in
// append_quad when text is shaded.
void set_hw_font_colour(int32_t slot, uint32_t argb)
{
    LK_FONT_HW* font = font_at(slot);
    if (!font) return;
    font->colour = argb;
    font->factors[0] = static_cast<float>((argb >> 16) & 0xFF) * 0.003921569f;
    font->factors[1] = static_cast<float>((argb >> 8) & 0xFF) * 0.003921569f;
    font->factors[2] = static_cast<float>(argb & 0xFF) * 0.003921569f;
}

uint32_t hw_font_colour(int32_t slot)
{
    LK_FONT_HW* font = font_at(slot);
    return font ? font->colour : 0;
}

int32_t unload_hw_font_textures(int32_t slot)
{
    // The pages keep their texture numbers, and the font stays in its slot with its metrics and
    // waiting quads.
    if (LK_FONT_HW* font = font_at(slot))
        for (FontPage& page : font->pages) release_texture(page.texture, 0);
    return 1;
}

// Either output may be null. The texture list belongs to the font and is not changed after
// creation, so the pointer holds until the font is freed.
int32_t get_hw_font_pages(int32_t slot, int32_t* page_count, const int32_t** textures)
{
    LK_FONT_HW* font = font_at(slot);
    if (page_count) *page_count = font ? static_cast<int32_t>(font->pages.size()) : 0;
    if (textures) *textures = font ? font->textures.data() : nullptr;
    return 1;
}

const HwFontMetrics* hw_font_metrics(int32_t slot)
{
    LK_FONT_HW* font = font_at(slot);
    return font ? &font->metrics : nullptr;
}

// Four per glyph laid out since the page was last drawn. Strings still in the queue are not
// counted, as they reach the pages only at the flush.
uint32_t hw_font_page_vertices(int32_t slot, int32_t page)
{
    LK_FONT_HW* font = font_at(slot);
    if (!font || page < 0 || static_cast<size_t>(page) >= font->pages.size()) return 0;
    return font->pages[static_cast<size_t>(page)].vertex_count;
}

void set_hw_text_queued(uint32_t on) { g_queue_on = on; }
uint32_t get_hw_text_queued() { return g_queue_on; }
void set_hw_text_shaded(uint32_t on) { g_shaded = on; }
int32_t hw_text_queue_count() { return g_queued; }
void set_hw_text_filter(uint32_t on) { g_filter = on; }
uint32_t get_hw_text_filter() { return g_filter; }
void set_hw_text_z_buffer(uint32_t on) { g_z_buffer = on; }
uint32_t get_hw_text_z_buffer() { return g_z_buffer; }
void set_hw_text_alpha_blend(uint32_t on) { g_alpha_blend = on; }
uint32_t get_hw_text_alpha_blend() { return g_alpha_blend; }

void draw_hw_text_queue()
{
    // Text is drawn under its own filter, depth and blend settings. The values in force before are
    // kept here and put back at the end, so whatever is drawn next sees them unchanged.
    const uint32_t filter = get_bilinear_filter(), z = get_z_buffer(), alpha = get_alpha_blend(),
                   option = get_render_option();
    set_bilinear_filter(g_filter);
    set_z_buffer(g_z_buffer);
    set_alpha_blend(g_alpha_blend);
    set_render_option(0);
    if (!g_queue_on) {
        // In direct mode the strings are on their pages already, so they are drawn font by font in
        // slot order, not in the order of the calls.
        for (Slot& s : g_slots)
            if (s.font) draw_pages(s.font);
    } else {
        g_queue_on = 0;
        for (int32_t i = 0; i < g_queued; ++i) {
            QueuedText& q = g_queue[i];
            if (q.font) {
                // Each queued string is laid out and drawn before the next, which keeps the order
                // of the calls even across fonts. It also empties the pages in between, so the
                // page capacity limits one string and not the whole queue.
                lay_out(TextJob{q.font, q.pen, q.clip, q.origin, q.turned ? q.matrix : nullptr}, q.text);
                draw_pages(q.font);
            }
            q.text.clear();
        }
        g_queued = 0;
        g_queue_on = 1;
    }
    set_bilinear_filter(filter);
    set_z_buffer(z);
    set_alpha_blend(alpha);
    set_render_option(option);
}

void reset_hw_fonts()
{
    free_all_hw_fonts();
    g_count = 0;
    g_current = -1;
    g_queued = 0;
    g_queue_on = 0;
    g_shaded = 0;
    g_filter = 1, g_z_buffer = 0, g_alpha_blend = 1;
}
