// Hardware fonts, sprite sets and the sprite queue against the recording
// device: glyph and frame quads where the picture shows them.
#include "gl_fixture.h"
#include "host/quoted.h"
#include "picture_files.h"

#include "../platform/exit_trap.h"
#include "support/held_fifo.h"
#include "platform/files.h"
#include "gl3d/hw_camera.h"
#include "gl3d/hw_fonts.h"
#include "gl3d/render_state.h"
#include "gl3d/sprite_queue.h"
#include "gl3d/sprite_sets.h"
#include "gl3d/texture_cache.h"
#include "gl3d/texture_manager.h"
#include "gl3d/timer_pool.h"
#include "lib/font_write.h"

#include <algorithm>
#include <cmath>

namespace {

// Pixel rectangle of a drawn quad.
struct Box {
    // Pixel rows grow downward, so top is the smaller y: a glyph 2 below a pen at y 50 has its top
    // at 52.
    float left, top, right, bottom;
};

// Runs the hardware sprite path into the recording device. Fonts and strings fill glyph pages,
// sprites and callbacks fill queues, and flush_sprites turns both into draws. Tests therefore call
// device.forget() just before the flush or direct draw they measure, then read the recorded
// vertices back through drawn_boxes.
class SpriteLayerTest : public GlFixture {
protected:
    // The fonts, sets, textures and queues are global, so each test starts by resetting them; the
    // tests rely on this when they expect the first font or set to land in slot 0.
    void SetUp() override
    {
        GlFixture::SetUp();
        reset_render_state_cache();
        reset_hw_camera();
        init_hw_lens();
        set_viewport(0, 0, 640, 480);
        reset_texture_cache();
        tex_destroy_all();
        reset_hw_fonts();
        reset_sprite_sets();
        reset_timer_pool();
        init_sprite_engine();
        sprite_hardware_switch = 1;
        set_sprite_option(1);
        set_colour_mode(2, 0xFFFFFFFF); // vertex colours, as the screens set it up
    }
    // Fonts and sprite sets go before the texture cache and the textures they draw from, and the
    // base fixture is torn down last. The hardware switch returns to 0 so that it does not stay on
    // after this suite.
    void TearDown() override
    {
        reset_hw_fonts();
        reset_sprite_sets();
        reset_texture_cache();
        tex_destroy_all();
        reset_timer_pool();
        reset_sprite_queues();
        sprite_hardware_switch = 0;
        GlFixture::TearDown();
    }

    // A font of glyphs 'a' .. 'd', each w x h with advance adv, on one page.
    void write_font(const char* name, uint32_t pages = 1, uint8_t page_of_d = 0)
    {
        KitHwFont f;
        f.page_count = pages, f.line_height = 12, f.space_width = 5, f.first = 'a';
        // Glyph i covers quarter i of the page's width, so c (i = 2) has u 0.5 to 0.75. The
        // advances are 7, 8, 9 and 10 for a to d, all different, so a wrong glyph shows up in the
        // widths the tests add up.
        for (int i = 0; i < 4; ++i) {
            KitHwGlyph g;
            g.u_left = 0.25f * i, g.u_right = 0.25f * i + 0.25f, g.v_top = 0, g.v_bottom = 1;
            // The offsets move the quad away from the pen: a pen at (100, 50) gives a box from
            // (101, 52) to (107, 60). The advance is counted from the pen, not from the box.
            g.width = 6, g.height = 8, g.advance = static_cast<uint8_t>(7 + i), g.x_offset = 1, g.y_offset = 2;
            // Only d can be put on another page, which lets a test name a page the font does not
            // have.
            g.page = i == 3 ? page_of_d : 0;
            f.glyphs.push_back(g);
        }
        files.write(name, kit_lkf(f));
        // The page pictures take the metrics file's stem and a page number: f.fnt goes with
        // f_0.tga, f_1.tga and so on.
        std::string stem = std::string(name).substr(0, std::string(name).rfind('.'));
        for (uint32_t p = 0; p < pages; ++p) files.write(stem + "_" + std::to_string(p) + ".tga", kit_tga(kit_picture(8, 8, 0xFFFFFFFF)));
    }

    // The pixel boxes of every quad drawn since the last forget.
    std::vector<Box> drawn_boxes() const
    {
        std::vector<Box> boxes;
        for (const RecordedCall& c : device.of_kind(RecordedCall::DRAW)) {
            // A quad is recorded as two triangles, six vertices. The bound is t + 6 <= size, so a
            // tail shorter than a quad is passed over instead of being read past the end.
            for (size_t t = 0; t + 6 <= c.vertices.size(); t += 6) {
                // The limits start inside out, so the first vertex replaces all four. Taking the
                // extremes makes the box independent of the order of the corners, but it also
                // hides a flip; tests of flips look at the vertices themselves.
                Box b{1e9f, 1e9f, -1e9f, -1e9f};
                for (size_t k = t; k < t + 6; ++k) {
                    b.left = std::min(b.left, c.vertices[k].x), b.right = std::max(b.right, c.vertices[k].x);
                    b.top = std::min(b.top, c.vertices[k].y), b.bottom = std::max(b.bottom, c.vertices[k].y);
                }
                boxes.push_back(b);
            }
        }
        return boxes;
    }

    PictureFiles files;
};


TEST_F(SpriteLayerTest, GlyphRangePenAndControlCodes)
{
    write_font("f.fnt");
    int32_t slot = create_hw_font("f.fnt");
    ASSERT_EQ(slot, 0);
    // From x 100, a and b carry the pen to 115; the newline takes it back to 100 and down by 12,
    // and d's advance of 10 gives the returned 110. The array is updated in place, which is why y
    // can be checked afterwards.
    float at[2] = {100, 50};
    // The last glyph (d) is drawn, the next character (e) is not.
    EXPECT_FLOAT_EQ(draw_hw_string(std::string_view("ab\nd", 4), at, 0, slot), 110.0f);
    EXPECT_FLOAT_EQ(at[1], 62.0f) << "one line height down";
    // The font ends at d, so e has no glyph and adds no quad to the five counted below.
    float at2[2] = {0, 0};
    draw_hw_string("de", at2, 0, slot);
    // The two bytes after code 2 are the distance, low byte first: 0x10, 0x01 is 0x0110 = 272. The
    // literal is split before the a because a is a hex digit and would otherwise be read as part
    // of the \x01 escape.
    float at3[2] = {0, 0};
    draw_hw_string(std::string_view("\x02\x10\x01" "a", 4), at3, 0, slot);
    EXPECT_FLOAT_EQ(at3[0], 272.0f + 7.0f) << "code 2 moves to start x + 0x0110";
    // Drawing a string has so far only laid glyphs into the font's page; the quads reach the
    // device at the flush.
    device.forget();
    flush_sprites();
    std::vector<Box> boxes = drawn_boxes();
    ASSERT_EQ(boxes.size(), 5u) << "a, b, d; d; a";
    EXPECT_NEAR(boxes[0].left, 101.0f, 1.0f);
    EXPECT_NEAR(boxes[0].top, 52.0f, 1.0f);
    EXPECT_NEAR(boxes[0].right - boxes[0].left, 6.0f, 0.2f);
    EXPECT_EQ(hw_font_page_vertices(slot, 0), 0u) << "the flush empties the pages";
}

// A page takes as many glyphs in a frame as its capacity and no more; the
// glyphs of a full page are drawn where they were laid, however far the
// page grew on the way, and a later small frame draws only its own.
TEST_F(SpriteLayerTest, APageTakesGlyphsUpToItsCapacity)
{
    write_font("f.fnt");
    // One capacity for the font's one page, counted in glyphs.
    const uint32_t capacity[] = {70};
    const int32_t slot = create_hw_font("f.fnt", capacity);
    // The second round checks that the flush gives the page its full capacity back: without that,
    // the 70 glyphs of the first frame would leave no room.
    for (int frame = 0; frame < 2; ++frame) {
        float at[2] = {0, 100};
        draw_hw_string(std::string(100, 'a'), at, 0, slot);
        // A page holds four vertices for a glyph, so 70 glyphs are 280, although the device later
        // sees six for a quad. The last 30 of the 100 glyphs are dropped.
        EXPECT_EQ(hw_font_page_vertices(slot, 0), 70u * 4) << frame;
        device.forget();
        flush_sprites();
        const std::vector<Box> boxes = drawn_boxes();
        ASSERT_EQ(boxes.size(), 70u) << frame;
        // Glyph i starts at pen 7 x i plus the x offset of 1: glyph 69, the last to fit, is at
        // 484.
        for (size_t i = 0; i < boxes.size(); ++i) EXPECT_NEAR(boxes[i].left, 1.0f + 7.0f * i, 1.0f) << frame << " " << i;
    }
    // Two glyphs after a full page: b lies at 200 + 7 + 1 = 208, and a count of two shows that
    // nothing of the 70 earlier glyphs is drawn again.
    float at[2] = {200, 10};
    draw_hw_string("ab", at, 0, slot);
    device.forget();
    flush_sprites();
    const std::vector<Box> boxes = drawn_boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NEAR(boxes[1].left, 208.0f, 1.0f);
}

TEST_F(SpriteLayerTest, QueuedStringsAreLaidOutAtTheFlush)
{
    write_font("f.fnt");
    int32_t slot = create_hw_font("f.fnt");
    // In this mode a string is kept as a string: the page stays empty until the flush lays out
    // what is queued.
    set_hw_text_queued(1);
    float at[2] = {10, 10};
    draw_hw_string("ab", at, 0, slot);
    draw_hw_string("ab", at, 0, slot);
    EXPECT_EQ(hw_text_queue_count(), 2);
    EXPECT_EQ(hw_font_page_vertices(slot, 0), 0u);
    device.forget();
    flush_sprites();
    EXPECT_EQ(drawn_boxes().size(), 4u);
    EXPECT_EQ(hw_text_queue_count(), 0);
    // The flush empties the queue but leaves the mode on, so the next frame's strings are queued
    // too.
    EXPECT_EQ(get_hw_text_queued(), 1u);
}

TEST_F(SpriteLayerTest, FontSlotsMetricsAndHostileFiles)
{
    write_font("f.fnt", 2, 7); // d names page 7 of 2
    int32_t a = create_hw_font("f.fnt");
    // With the file gone, the second font can get its glyphs only from the one already loaded. It
    // still has metrics of its own, so freeing one does not take them from the other.
    files.remove("f.fnt");
    int32_t b = create_hw_font("f.fnt");
    ASSERT_NE(b, -1);
    EXPECT_EQ(hw_font_metrics(b)->glyph_count, 4u) << "copied from the font already loaded";
    EXPECT_NE(hw_font_metrics(a), hw_font_metrics(b));
    EXPECT_EQ(hw_char_width('c', a), 9);
    // The space lies below the first glyph and takes the header's space width; a character outside
    // the glyphs, such as z, has width 0.
    EXPECT_EQ(hw_char_width(' ', a), 5);
    EXPECT_EQ(hw_char_width('z', a), 0);
    // The lines are 7 + 8 = 15, 9 + 10 = 19 and 10 wide. The carriage return adds nothing, and the
    // result is the largest line, not the sum.
    EXPECT_EQ(hw_text_width(std::string_view("ab\r\ncd\nd", 8), a), 9 + 10) << "the widest line";
    EXPECT_EQ(hw_text_width("abcd", a), 7 + 8 + 9 + 10);
    EXPECT_EQ(hw_text_height("a\nb\nc", a), 36);
    float at[2] = {0, 0};
    draw_hw_string("d", at, 0, a);
    EXPECT_EQ(hw_font_page_vertices(a, 0) + hw_font_page_vertices(a, 1), 0u) << "a glyph on a missing page draws nothing";
    EXPECT_FLOAT_EQ(at[0], 10.0f) << "but still advances";

    // A font whose file is missing still gets a slot, without glyphs, and text in it measures 0.
    int32_t missing = create_hw_font("nothing.fnt");
    EXPECT_EQ(hw_text_width("abc", missing), 0);

    // Slots: freeing leaves a hole that is taken first; a sixteenth font is refused.
    select_hw_font(b);
    // The result is the number of fonts left: three were made, so freeing b leaves two. As b was
    // the selected font, the selection falls back to -1 instead of pointing at a free slot.
    EXPECT_EQ(free_hw_font(b), 2);
    EXPECT_EQ(current_hw_font(), -1);
    EXPECT_EQ(free_hw_font(b), 2) << "freed twice: nothing";
    select_hw_font(b);
    EXPECT_EQ(current_hw_font(), -1);
    while (hw_font_count() < HW_FONT_SLOTS) ASSERT_GE(create_hw_font("nothing.fnt"), 0);
    EXPECT_EQ(create_hw_font("nothing.fnt"), -1);
    select_hw_font(14);
    EXPECT_EQ(current_hw_font(), 14);
}

// A metrics file that is there but does not fit its header is named once
// with its fault, and the font is made without glyphs, as for a missing
// file: no text in it is drawn, and the game goes on.
TEST_F(SpriteLayerTest, DamagedFontMetricsAreNamedAndTheFontDrawsNothing)
{
    write_font("good.fnt");
    const std::vector<uint8_t> good = files.read("good.fnt");
    // Overwrites one 32-bit word of the good file, low byte first, so that a case differs from a
    // valid font in a single field. By the faults reported, offset 0 holds the glyph count, 4 the
    // page count and 16 the first character.
    auto with_word = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> bytes = good;
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
        return bytes;
    };
    // The reasons are matched as parts of the message. With 254 as first character, four glyphs
    // would reach 257; with 5 bytes cut off, three whole glyphs remain of the four counted.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"cut in its header", std::vector<uint8_t>(good.begin(), good.begin() + 11), "shorter than its header"},
        {"cut in its last glyph", std::vector<uint8_t>(good.begin(), good.end() - 5), "the header counts 4 glyphs, the file holds 3"},
        {"a count past the file", with_word(0, 200), "the header counts 200 glyphs"},
        {"too many pages", with_word(4, 257), "257 glyph pages"},
        {"a first character past a byte", with_word(16, 0x80000000u), "from character 2147483648"},
        {"glyphs past character 255", with_word(16, 254), "go past character 255"},
        {"an all-zero header", std::vector<uint8_t>(20, 0), "the header counts 0 glyphs on 0 pages"},
        {"no pages", with_word(4, 0), "4 glyphs on 0 pages"},
    };
    for (const auto& c : cases) {
        files.write("bad.fnt", c.bytes);
        // A fault is named once for a file, and all cases use the same name, so the record is
        // cleared or the later cases would report nothing.
        reset_missing_data_files();
        int32_t slot = -1;
        Ending e = run_trapped([&] { slot = create_hw_font("bad.fnt"); });
        EXPECT_FALSE(e.ended) << c.what;
        // A search from the end limited to position 0 succeeds only when the message begins with
        // this text.
        EXPECT_EQ(e.box_text.rfind("bad.fnt (" + host_quoted_path(files.path("bad.fnt")) + ") cannot be used: ", 0), 0u)
            << c.what << ": " << e.box_text;
        EXPECT_NE(e.box_text.find(c.reason), std::string::npos) << c.what << ": " << e.box_text;
        EXPECT_NE(e.box_text.find("; no text in this font is drawn.\n"), std::string::npos)
            << c.what << ": " << e.box_text;
        ASSERT_GE(slot, 0) << c.what;
        EXPECT_EQ(hw_font_metrics(slot)->glyph_count, 0u) << c.what;
        free_hw_font(slot);
    }
    reset_missing_data_files();
}

TEST_F(SpriteLayerTest, ClipWindowsCutGlyphQuads)
{
    write_font("f.fnt");
    int32_t slot = create_hw_font("f.fnt");
    // Window 1 ends at x 104, in the middle of the first glyph; the other windows are the whole
    // screen. The reader returns false for a window that does not exist.
    set_clip_window_reader([](int32_t window, ClipRect* out) {
        *out = window == 1 ? ClipRect{0, 0, 104, 480} : ClipRect{0, 0, 640, 480};
        return window >= 0 && window < 8;
    });
    float at[2] = {100, 50};
    draw_hw_string("ab", at, 1, slot); // a spans 101..107: cut at 104; b lies outside
    device.forget();
    flush_sprites();
    // The reader is global and is taken out before the assertions: a failed ASSERT leaves the test
    // at once and would skip this line.
    set_clip_window_reader(nullptr);
    std::vector<Box> boxes = drawn_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NEAR(boxes[0].right, 104.0f, 1.0f);
    // Three of a's six pixels remain, 101 to 104, so its u range of 0 to 0.25 must end at 0.125.
    // An unchanged u would squeeze the whole glyph into the cut quad.
    float u_max = 0;
    const std::vector<RecordedCall> draws = device.of_kind(RecordedCall::DRAW);
    for (const HostTLVertex& v : draws[0].vertices) u_max = std::max(u_max, v.u);
    EXPECT_NEAR(u_max, 0.125f, 1e-3f) << "half the glyph: half its u range";
}

// Three frames of 16 x 8 with the hot spot in the middle. A frame record is 25 bytes, and the
// companion's offsets 50, 0, 25 make frames 0, 1, 2 the records 2, 0, 1, so a mix-up of frame
// number and record number is noticed.
void write_set(PictureFiles& files)
{
    std::vector<KitSpriteFrame> frames(3);
    for (int i = 0; i < 3; ++i) {
        frames[i].width = 16, frames[i].height = 8, frames[i].x_offset = 8, frames[i].y_offset = 4;
        frames[i].u_left = 0, frames[i].u_right = 1, frames[i].v_top = 0, frames[i].v_bottom = 1;
    }
    // Pages 2 and 3 are left out on purpose: no frame uses them and no picture is written for
    // them, yet the set counts its pages up to the highest, 4.
    frames[1].page = 1, frames[2].page = 4;
    files.write("set.sph", kit_sph(frames));
    files.write("set.DWH", kit_sprite_companion({50, 0, 25}, {9, 9}));
    for (int p : {0, 1, 4}) files.write("set_00" + std::to_string(p) + ".tga", kit_tga(kit_picture(4, 4, 0xFFFFFFFF)));
}

TEST_F(SpriteLayerTest, SpriteSetsLoadPagesAndCheckedFrameTables)
{
    write_set(files);
    std::vector<uint8_t> buffer(64, 0xEE);
    int32_t slot = load_sprite_set("set.sph", buffer.data(), static_cast<uint32_t>(buffer.size()));
    ASSERT_EQ(slot, 0);
    int32_t pages = 0;
    const int32_t* ids = nullptr;
    get_sprite_frames(slot, &pages, &ids);
    EXPECT_EQ(pages, 5) << "pages 0, 1 and 4: five page textures";
    EXPECT_EQ(texture_cache_count(), 5);
    // The frame number goes through the companion's table, the record number straight into the
    // header: offset 50 divided by 25 is record 2.
    EXPECT_EQ(sprite_set_frame(slot, 0), sprite_set_record(slot, 2));
    EXPECT_EQ(sprite_set_frame(slot, 1), sprite_set_record(slot, 0));
    EXPECT_EQ(sprite_set_frame(slot, 2), sprite_set_record(slot, 1));
    EXPECT_EQ(sprite_set_frame(slot, 3), nullptr) << "past the table";
    EXPECT_EQ(buffer[0], 50) << "the caller's buffer keeps the companion's offsets";
    EXPECT_EQ(find_sprite_set_of_frame(sprite_set_record(slot, 1)), slot);
    EXPECT_EQ(free_sprite_set(slot), 0);
    // Freeing the set gives its page textures back as well, but leaves the caller's buffer as it
    // was.
    EXPECT_EQ(texture_cache_count(), 0);
    EXPECT_EQ(buffer[0], 50);
}

TEST_F(SpriteLayerTest, ScaleFlipAndNothingAtScaleZero)
{
    write_set(files);
    // A set can be loaded without a buffer for the companion's offsets; the tests that do so take
    // their frames by record number.
    int32_t slot = load_sprite_set("set.sph", nullptr, 0);
    const hw_sprite_frame* f = sprite_set_record(slot, 0);
    begin_2d_overlay(); // as the flush draws them
    struct Case {
        uint16_t scale;
        float width;
    } cases[] = {{256, 16}, {512, 8}, {128, 32}};
    // The scale divides: the width is 16 x 256 / scale, so 512 halves it to 8 and 128 doubles it
    // to 32. The hot spot is half the width in from the left, so the box stays centred on 320.
    for (const Case& c : cases) {
        device.forget();
        draw_hw_sprite(f, 320, 240, c.scale, 0, 0, 0.0f, 255);
        std::vector<Box> boxes = drawn_boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NEAR(boxes[0].right - boxes[0].left, c.width, 0.3f) << c.scale;
        EXPECT_NEAR(boxes[0].left, 320 - c.width / 2, 1.0f) << "the hot spot stays put";
    }
    device.forget();
    // Since the scale is a divisor, 0 has no size to draw and gives no quad at all.
    draw_hw_sprite(f, 320, 240, 0, 0, 0, 0.0f, 255);
    EXPECT_TRUE(drawn_boxes().empty());
    // Flags 1 and 4 swap v and u; 2 swaps nothing. The first vertex is the top left.
    struct Flip {
        uint8_t flags;
        float u, v;
    } flips[] = {{0, 0, 0}, {SPRITE_FLIP_V | SPRITE_FLIP_U, 1, 1}, {2, 0, 0}, {SPRITE_FLIP_V, 0, 1}};
    for (const Flip& fl : flips) {
        device.forget();
        draw_hw_sprite(f, 320, 240, 256, fl.flags, 0, 0.0f, 128);
        const HostTLVertex v = device.of_kind(RecordedCall::DRAW)[0].vertices[0];
        EXPECT_FLOAT_EQ(v.u, fl.u) << int(fl.flags);
        EXPECT_FLOAT_EQ(v.v, fl.v) << int(fl.flags);
        EXPECT_EQ(v.diffuse >> 24, 128u) << "the alpha argument";
    }
    end_2d_overlay();
}

TEST_F(SpriteLayerTest, TheQueueDrawsByDepthAndKeepsQueueOrderForTies)
{
    // Static, so the lambda can reach it without a capture and still pass as a plain callback. It
    // outlives the test, hence the clear before use when the test is repeated in one run.
    static std::vector<intptr_t> order;
    order.clear();
    auto note = [](intptr_t p, int16_t, int16_t, float) { order.push_back(p); };
    queue_sprite_callback(note, 1, 0, 0, 0, 50, 0);
    queue_sprite_callback(note, 2, 0, 0, 0, DEPTH_DRAWN, 0);
    queue_sprite_callback(note, 3, 0, 0, 0, 10, 0);
    queue_sprite_callback(note, 4, 0, 0, 0, 50, 0);
    queue_sprite_callback(note, 5, 0, 0, SPRITE_TO_OVERLAY, 99, 0);
    // A sprite queued with the callback flag value is still a sprite.
    queue_sprite(nullptr, 0, 0, 0x69, 60, 256, 0);
    // Callbacks 1 to 4 and the sprite at depth 60 share the main queue; callback 5 went to the
    // overlay's. The sprite has no frame and leaves no mark in the order.
    EXPECT_EQ(queued_sprites(), 5);
    EXPECT_EQ(queued_overlay_sprites(), 1);
    flush_sprites();
    // The overlay's 5 comes first although its depth is 99. Then the main queue goes by rising
    // depth: 3 at 10, then 1 and 4, both at 50, as they were queued, and 2 at DEPTH_DRAWN last.
    EXPECT_EQ(order, (std::vector<intptr_t>{5, 3, 1, 4, 2}));
    EXPECT_EQ(queued_sprites(), 0) << "a fresh buffer for the next frame";

    // The switch is looked at by queue_sprite_if_enabled alone; plain queue_sprite still queues
    // while it is off. It is turned on again at the end because it is global.
    disable_sprite_queue();
    queue_sprite_if_enabled(nullptr, 0, 0, 0, 1, 256, 0);
    EXPECT_EQ(queued_sprites(), 0);
    queue_sprite(nullptr, 0, 0, 0, 1, 256, 0);
    EXPECT_EQ(queued_sprites(), 1);
    enable_sprite_queue();
}

TEST_F(SpriteLayerTest, TheEightHundredthRecordIsFatal)
{
    // One record less than the size fits; the record that would fill the queue ends the game with
    // code 1. The text block queue keeps the same limit.
    for (int i = 0; i < SPRITE_QUEUE_SIZE - 1; ++i) queue_sprite(nullptr, 0, 0, 0, 1, 256, 0);
    Ending e = run_trapped([] { queue_sprite(nullptr, 0, 0, 0, 1, 256, 0); });
    EXPECT_TRUE(e.ended);
    EXPECT_EQ(e.code, 1);
    // The queue is still full after the trapped ending and has to be emptied before anything else
    // is queued.
    reset_sprite_queues();
    for (int i = 0; i < TEXT_BLOCK_QUEUE_SIZE - 1; ++i) queue_text_block(nullptr, 0, 0, 1, 1, 0, 0);
    EXPECT_TRUE(run_trapped([] { queue_text_block(nullptr, 0, 0, 1, 1, 0, 0); }).ended);
    reset_sprite_queues();
}

TEST_F(SpriteLayerTest, TurnedAndShadedSprites)
{
    write_set(files);
    int32_t slot = load_sprite_set("set.sph", nullptr, 0);
    const hw_sprite_frame* f = sprite_set_record(slot, 0);
    begin_2d_overlay();
    device.forget();
    draw_hw_sprite(f, 320, 240, 256, SPRITE_FLIP_U, 0, 90.0f, 255);
    std::vector<Box> boxes = drawn_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NEAR(boxes[0].right - boxes[0].left, 8.0f, 0.3f) << "a quarter turn: 16 x 8 stands 8 x 16";
    EXPECT_NEAR(boxes[0].bottom - boxes[0].top, 16.0f, 0.3f);
    // Vertex 0 is the top left corner, whose u would be 1 if the flip were applied.
    EXPECT_FLOAT_EQ(device.of_kind(RecordedCall::DRAW)[0].vertices[0].u, 0.0f) << "no flip while turned";

    // A switched-on quad over the whole screen shades the sprite's corners.
    int32_t q = quad_create();
    const QuadColour grey[4] = {{128, 64, 255}, {128, 64, 255}, {128, 64, 255}, {128, 64, 255}};
    quad_setcorners(q, grey);
    quad_flagon(q);
    // The colour is alpha, red, green, blue from the top byte down. Red 128 and green 64 keep
    // their shade under a factor of 0xFF, blue 255 is brought down to 0x80, and the alpha is the
    // argument 200 = 0xC8, not the 0xFF given here.
    set_sprite_colour(0xFFFFFF80);
    set_sprite_shaded(1);
    device.forget();
    draw_hw_sprite(f, 320, 240, 256, 0, 0, 0.0f, 200);
    const HostTLVertex v = device.of_kind(RecordedCall::DRAW)[0].vertices[0];
    EXPECT_EQ(v.diffuse, 0xC8804080u) << "shade times the colour factors, the alpha argument";
    set_sprite_shaded(0);
    set_sprite_colour(0xFFFFFFFF);
    end_2d_overlay();
}

TEST_F(SpriteLayerTest, FontColourReachesEveryCorner)
{
    write_font("f.fnt");
    int32_t slot = create_hw_font("f.fnt");
    // No shading is on, so this value, alpha included, must arrive unchanged at the vertices.
    set_hw_font_colour(slot, 0x8000FFFF);
    float at[2] = {10, 10};
    draw_hw_string("a", at, 0, slot);
    device.forget();
    flush_sprites();
    const std::vector<RecordedCall> draws = device.of_kind(RecordedCall::DRAW);
    ASSERT_EQ(draws.size(), 1u);
    for (const HostTLVertex& v : draws[0].vertices) EXPECT_EQ(v.diffuse, 0x8000FFFFu);
}

TEST_F(SpriteLayerTest, SoftwareBanksCountTheirSpritesWithinTheBank)
{
    std::vector<int16_t> pixels(10 * 300, 7);
    std::vector<uint8_t> bank = kit_sw_sprite(10, 3, 0, 0, pixels);
    std::vector<uint8_t> tall = kit_sw_sprite(10, 300, 0, 0, pixels, true); // more rows than a byte holds
    const uint32_t second = static_cast<uint32_t>(bank.size());
    // Sprites lie back to back in a bank, so the second one's offset is the size of the first.
    bank.insert(bank.end(), tall.begin(), tall.end());
    files.write("bank.spr", bank);
    // The tall sprite is named first, which makes it sprite 0. The third offset lies far beyond
    // the bank: it is left out of the count, and asking for sprite 2 gives null.
    files.write("bank.DWD", kit_sprite_companion({second, 0, 99999}));
    set_sprite_set_mode(0);
    std::vector<uint8_t> buffer(64);
    // The name asked for ends in .sph; in mode 0 the bank is read from the .spr file of the same
    // stem and its offsets from the .DWD file.
    int32_t slot = load_sprite_set("bank.sph", buffer.data(), 64);
    ASSERT_EQ(slot, 0);
    EXPECT_EQ(sprite_bank_count(slot), 2u);
    ASSERT_NE(sprite_bank_sprite(slot, 0), nullptr);
    EXPECT_EQ(sprite_bank_sprite(slot, 0)[0] & 0x80, 0x80) << "the long header of the second sprite";
    EXPECT_NE(sprite_bank_sprite(slot, 1), nullptr);
    EXPECT_EQ(sprite_bank_sprite(slot, 2), nullptr);
    EXPECT_EQ(free_sprite_set(slot), 0);
    set_sprite_set_mode(1);
}

// A companion without a whole frame's offset for every frame or whose
// offsets leave a frame record unnamed, or a software bank with bytes that
// are not a whole sprite, ends the game naming the file; nothing is made. A
// frame header cut inside its records, with no frames or no file at all (a
// FIFO) is one the game does without: named once with its fault, and none
// of its sprites is drawn.
TEST_F(SpriteLayerTest, DamagedSpriteSetsAreRefusedOrDoneWithout)
{
    write_set(files);
    std::vector<uint8_t> header = files.read("set.sph");
    // Cuts into the third record, so two whole ones are left of the three counted.
    header.resize(header.size() - 3);
    files.write("set.sph", header);
    std::vector<uint8_t> bank = kit_sw_sprite(10, 3, 0, 0, std::vector<int16_t>(30, 7));
    bank.push_back(0x55);
    files.write("bank.spr", bank);
    files.write("bank.DWD", kit_sprite_companion({0}));
    // A 4-byte count of zero followed by room for one 25-byte record: the count decides, not the
    // length.
    files.write("zero.sph", std::vector<uint8_t>(4 + 25, 0));
    files.write("zero.DWH", kit_sprite_companion({0}));
    std::vector<KitSpriteFrame> two(2);
    for (const char* stem : {"short", "odd", "past"}) files.write(std::string(stem) + ".sph", kit_sph(two));
    files.write("short.DWH", kit_sprite_companion({0}));
    // Two records start at 0 and 25. An offset of 7 falls inside a record, and the 50 below is
    // where a third one would begin.
    files.write("odd.DWH", kit_sprite_companion({0, 7}));
    files.write("past.DWH", kit_sprite_companion({0, 50}));
    std::vector<KitSpriteFrame> three(3);
    for (const char* stem : {"blank", "twice"}) files.write(std::string(stem) + ".sph", kit_sph(three));
    files.write("blank.DWH", kit_sprite_companion({0, 0, 0}));
    // Offsets that are all valid one by one can still be wrong together: record 1 is named twice
    // and record 2 not at all.
    files.write("twice.DWH", kit_sprite_companion({25, 0, 25}));
    files.write("pipe.DWH", kit_sprite_companion({0}));
    HeldFifo pipe(files.root / "pipe.sph");
    ASSERT_TRUE(pipe.made());
    // A case is taken to end the game unless it says otherwise; the three that do not are faults
    // in the frame header itself.
    const struct {
        const char* file;
        int32_t software;
        const char* says;
        const char* why = "";
        bool ends = true;
    } cases[] = {
        {"set.sph", 0, "set.sph (",
         ") cannot be used: the header counts 3 frames, the file holds 2; none of its sprites is drawn.\n", false},
        {"bank.sph", 1, "load_sprite_set: bank.spR ("},
        {"zero.sph", 0, "zero.sph (", ") cannot be used: the header counts no frames; none of its sprites is drawn.\n",
         false},
        {"short.sph", 0, "load_sprite_set: short.DWH (", "the file holds 4 bytes, too few for the offsets of 2 frames"},
        {"odd.sph", 0, "load_sprite_set: odd.DWH (", "frame 1's offset 7 is not that of one of the 2 frame records"},
        {"past.sph", 0, "load_sprite_set: past.DWH (", "frame 1's offset 50 is not"},
        // Offsets that leave a record unnamed would draw one frame in another's place.
        {"blank.sph", 0, "load_sprite_set: blank.DWH (",
         "no frame's offset names frame record 1, while 3 of the 3 offsets name record 0"},
        {"twice.sph", 0, "load_sprite_set: twice.DWH (",
         "no frame's offset names frame record 2, while 2 of the 3 offsets name record 1"},
        {"pipe.sph", 0, "pipe.sph (", ") cannot be used: it is a FIFO, not a regular file; none of its sprites is drawn.\n",
         false},
    };
    for (const auto& c : cases) {
        set_sprite_set_mode(c.software ? 0 : 1);
        std::vector<uint8_t> buffer(64);
        reset_missing_data_files();
        int32_t slot = -1;
        // The slot is set inside the trap, so it stays -1 when the load ends the game.
        Ending e = run_trapped([&] { slot = load_sprite_set(c.file, buffer.data(), 64); });
        EXPECT_EQ(e.ended && e.code == 1, c.ends) << c.file;
        EXPECT_NE(e.box_text.find(c.says), std::string::npos) << e.box_text;
        EXPECT_NE(e.box_text.find(c.why), std::string::npos) << e.box_text;
        // Doing without still hands out a slot, with no frames in it, so callers can go on using
        // the number.
        if (!c.ends) {
            ASSERT_GE(slot, 0) << c.file;
            EXPECT_EQ(sprite_set_frame_count(slot), 0u) << c.file;
            free_sprite_set(slot);
        }
        // Holds for both outcomes: a refused set leaves no page textures behind.
        EXPECT_EQ(texture_cache_count(), 0) << c.file;
    }
    reset_missing_data_files();
    set_sprite_set_mode(1);
}

TEST_F(SpriteLayerTest, SpritesAreCutToTheirClipWindow)
{
    write_set(files);
    int32_t slot = load_sprite_set("set.sph", nullptr, 0);
    // Window 2 ends at y 240, right through the hot spot row of the first sprite.
    set_clip_window_reader([](int32_t window, ClipRect* out) {
        *out = window == 2 ? ClipRect{0, 0, 640, 240} : ClipRect{0, 0, 640, 480};
        return true;
    });
    // 16 x 8 with its hot spot in the middle: rows 236..244, cut at 240.
    queue_sprite(sprite_set_record(slot, 0), 320, 240, 0, 1, 256, 2);
    queue_sprite(sprite_set_record(slot, 0), 320, 250, 0, 1, 256, 2); // wholly below: not drawn
    device.forget();
    flush_sprites();
    set_clip_window_reader(nullptr);
    std::vector<Box> boxes = drawn_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NEAR(boxes[0].bottom, 240.0f, 1.0f);
    // Four of the eight rows remain, so v must stop at 0.5 as well, or the picture would be
    // squeezed instead of cut.
    EXPECT_NEAR(boxes[0].bottom - boxes[0].top, 4.0f, 0.3f);
    float v_max = 0;
    const std::vector<RecordedCall> draws = device.of_kind(RecordedCall::DRAW);
    for (const HostTLVertex& v : draws[0].vertices) v_max = std::max(v_max, v.v);
    EXPECT_NEAR(v_max, 0.5f, 1e-3f);
}

TEST_F(SpriteLayerTest, ShadedTextTakesTheQuadsShade)
{
    write_font("f.fnt");
    int32_t slot = create_hw_font("f.fnt");
    set_hw_font_colour(slot, 0xFF80FFFF);
    int32_t q = quad_create();
    const QuadColour dim[4] = {{255, 128, 0}, {255, 128, 0}, {255, 128, 0}, {255, 128, 0}};
    quad_setcorners(q, dim);
    quad_flagon(q);
    // The shade is taken while the string is laid out: shading is off again before the flush, and
    // the vertices still carry it.
    set_hw_text_shaded(1);
    float at[2] = {10, 10};
    draw_hw_string("a", at, 0, slot);
    set_hw_text_shaded(0);
    device.forget();
    flush_sprites();
    const std::vector<RecordedCall> draws = device.of_kind(RecordedCall::DRAW);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].vertices[0].diffuse, 0xFF808000u) << "red 255 x 0.5, green 128 x 1, blue 0";
}

} // namespace
