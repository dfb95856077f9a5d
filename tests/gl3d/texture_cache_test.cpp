// The named texture manager and the texture cache against the recording
// device: use counts, what reaches the device, and the 16-bit conversion.
#include "gl_fixture.h"
#include "host/quoted.h"
#include "picture_files.h"
#include "../platform/exit_trap.h"

#include "gl3d/render_state.h"
#include "gl3d/texture_cache.h"
#include "gl3d/texture_manager.h"
#include "lib/image_write.h"
#include "lib/lzss_write.h"
#include "platform/files.h"
#include "platform/memory.h"

#include <new>

namespace {

class TextureTest : public GlFixture {
protected:
    void SetUp() override
    {
        GlFixture::SetUp();
        reset_render_state_cache();
        reset_texture_cache();
        tex_destroy_all();
    }
    void TearDown() override
    {
        reset_texture_cache();
        tex_destroy_all();
        GlFixture::TearDown();
    }
    size_t count(RecordedCall::Kind kind) const { return device.of_kind(kind).size(); }
    // The texels written last.
    std::vector<uint16_t> last_texels() const { return device.of_kind(RecordedCall::WRITE_TEXTURE).back().texels; }

    PictureFiles files;
};

TEST_F(TextureTest, UseCountsDecideWhatStaysOnTheDevice)
{
    files.write("pic.tga", kit_tga(kit_picture(4, 4, 0xFF808080)));
    int32_t id = find_or_load_texture("pic.tga");
    ASSERT_EQ(id, 0);
    EXPECT_EQ(find_or_load_texture("pic.tga"), id);
    EXPECT_EQ(get_texture_use_count(id), 2u);
    EXPECT_EQ(count(RecordedCall::CREATE_TEXTURE), 1u);

    EXPECT_EQ(release_texture(id, 0), 1);
    EXPECT_EQ(count(RecordedCall::RELEASE_TEXTURE), 0u) << "one holder left: it stays";
    EXPECT_EQ(release_texture(id, 0), 1);
    EXPECT_EQ(count(RecordedCall::RELEASE_TEXTURE), 1u);
    EXPECT_EQ(get_texture_use_count(id), 0u);

    files.remove("pic.tga"); // the third ask must not read the file
    EXPECT_EQ(find_or_load_texture("pic.tga"), id);
    EXPECT_EQ(count(RecordedCall::CREATE_TEXTURE), 2u);
    EXPECT_EQ(get_texture_use_count(id), 1u);
    EXPECT_EQ(device.live_textures, 1);
}

// A picture of every kind of pixel: colours spread over each channel's
// steps, alpha on both sides of the key's threshold, and magenta that packs
// to the 5-6-5 key.
KitPicture busy_picture(uint32_t width, uint32_t height)
{
    KitPicture p = kit_picture(width, height);
    const uint32_t alphas[] = {0, 1, 127, 128, 129, 200, 254, 255};
    uint32_t seed = 99;
    for (uint32_t i = 0; i < p.pixels.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        p.pixels[i] = alphas[(seed >> 28) & 7] << 24 | (seed >> 4 & 0xFFFFFF);
    }
    p.at(1, 0) = 0xFFFF00FF;
    p.at(2, 0) = 0xFFFFFFFF;
    return p;
}

// The device holds a texture's pixels once it has them; taken off it, the
// texture keeps what the device held, and put back it is the same texture,
// whether its file is there or not and on whichever device.
TEST_F(TextureTest, ATextureOffTheDeviceComesBackAsItWasWithoutItsFile)
{
    const struct Case {
        const char* what;
        uint32_t alpha_mode;
        bool keyed;
    } cases[] = {{"opaque 5-6-5", 0, false}, {"keyed 5-6-5", 1, true}, {"1-5-5-5 alpha", 2, false}};
    files.write("busy.tga", kit_tga(busy_picture(100, 60)));
    for (const Case& c : cases) {
        set_texture_format(16, c.alpha_mode);
        const int32_t id = find_or_load_texture("busy.tga");
        ASSERT_GE(id, 0) << c.what;
        const std::vector<uint16_t> first = last_texels();
        EXPECT_EQ(count(RecordedCall::COLOUR_KEY), c.keyed ? 1u : 0u) << c.what;
        EXPECT_EQ(tex_get_bitmap_info("busy.tga").bits, nullptr) << c.what << ": the device holds the picture";

        files.remove("busy.tga");
        release_texture(id, 0);
        EXPECT_EQ(count(RecordedCall::READ_TEXTURE), 1u) << c.what;
        device.forget();
        add_texture_ref(id);
        EXPECT_EQ(last_texels(), first) << c.what;
        EXPECT_EQ(count(RecordedCall::COLOUR_KEY), c.keyed ? 1u : 0u) << c.what;

        // A device change: every texture moves to the new device.
        RecordingDevice other;
        tex_invalidate_all();
        EXPECT_EQ(device.live_textures, 0) << c.what;
        ASSERT_EQ(tex_restore_all(&other), TEX_OK) << c.what;
        ASSERT_EQ(other.of_kind(RecordedCall::WRITE_TEXTURE).size(), 1u) << c.what;
        EXPECT_EQ(other.of_kind(RecordedCall::WRITE_TEXTURE).back().texels, first) << c.what;
        tex_invalidate_all();

        release_texture(id, 1);
        files.write("busy.tga", kit_tga(busy_picture(100, 60)));
        device.forget();
    }
    set_texture_format(16, 0);
}

// Pictures read by the texture manager itself: bitmaps of 8, 24 and 32
// bits, white or black see-through, and PPM, each back as it was after a
// spell off the device.
TEST_F(TextureTest, EveryKindOfBitmapComesBackAsItWas)
{
    KitPicture p = busy_picture(40, 30);
    KitPicture indexed = kit_picture(40, 30);
    std::vector<uint32_t> palette(256);
    for (uint32_t i = 0; i < 256; ++i) palette[i] = (i * 0x010305u) & 0xFFFFFF;
    palette[7] = 0xFFFFFF;
    for (uint32_t i = 0; i < indexed.pixels.size(); ++i) indexed.pixels[i] = (i * 7) % 256;
    const struct Case {
        const char* name;
        std::vector<uint8_t> file;
        uint32_t flags;
    } cases[] = {
        {"b24.bmp", kit_bmp(p, 24), 0},
        {"b32.bmp", kit_bmp(p, 32), TEX_WANT_ALPHA},
        {"b8.bmp", kit_bmp(indexed, 8, palette), 0},
        {"white.bmp", kit_bmp(p, 24), TEX_WHITE_TRANSPARENT | TEX_WANT_ALPHA},
        {"black8.bmp", kit_bmp(indexed, 8, palette), TEX_BLACK_TRANSPARENT},
        {"p.ppm", kit_ppm(p), TEX_WANT_ALPHA},
        {"t.tga", kit_tga(p), TEX_WANT_ALPHA | TEX_ALPHA_TO_KEY},
        {"k.tga", kit_tga(p), TEX_ALPHA_TO_KEY},
    };
    for (const Case& c : cases) {
        files.write(c.name, c.file);
        ASSERT_EQ(tex_create_from_file(c.name, 0, c.flags), TEX_OK) << c.name;
        ASSERT_EQ(tex_restore_one(c.name, &device), TEX_OK) << c.name;
        const std::vector<uint16_t> first = last_texels();
        const size_t keys = count(RecordedCall::COLOUR_KEY);
        files.remove(c.name);
        ASSERT_EQ(tex_release_by_name(c.name), TEX_OK) << c.name;
        ASSERT_EQ(tex_restore_one(c.name, &device), TEX_OK) << c.name;
        EXPECT_EQ(last_texels(), first) << c.name;
        EXPECT_EQ(count(RecordedCall::COLOUR_KEY), 2 * keys) << c.name;
        EXPECT_EQ(tex_destroy(c.name), TEX_OK);
        device.forget();
    }
    EXPECT_EQ(device.live_textures, 0);
}

// A device that cannot give a texture back leaves it without pixels: put
// back, it fails and draws untextured, and says so.
TEST_F(TextureTest, ATextureItsDeviceCannotGiveBackCannotBePutBack)
{
    files.write("a.tga", kit_tga(kit_picture(2, 2, 0xFF102030)));
    const int32_t id = find_or_load_texture("a.tga");
    // The recording device has nothing to give back for a texture never written.
    HostTexture* blank = device.create_texture(2, 2, device.texture_format(0));
    named_texture* t = tex_find_by_name("a.tga");
    device.release_texture(t->surface);
    t->surface = blank;
    testing::internal::CaptureStderr();
    release_texture(id, 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("texture a.tga"), std::string::npos);
    EXPECT_EQ(tex_restore_one("a.tga", &device), TEX_E_FAIL);
    EXPECT_EQ(tex_get_surface("a.tga"), nullptr);
}

// Memory the standard library is refused while a texture goes on or off its
// device ends the game naming the texture (the device refuses it here).
TEST_F(TextureTest, MemoryRefusedOnOrOffTheDeviceNamesTheTexture)
{
    const std::vector<uint32_t> pixels(16, 0xFF336699);
    const TextureImage image{0, 4, 4, 16, 1, 32, pixels.data()};
    const int32_t id = create_texture_from_image("badge.tga", &image);
    ASSERT_NE(tex_get_surface("badge.tga"), nullptr);
    const struct {
        const char* what;
        void (*act)(int32_t);
        const char* named;
    } cases[] = {
        {"taken off, its texels read back to be kept", [](int32_t t) { release_texture(t, 0); },
         "the texture badge.tga, read back from its device\n"},
        {"put back, as the controller screen holds a club's caricature page", [](int32_t t) { add_texture_ref(t); },
         "the texture badge.tga, put on the display device\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        install_memory_refusal_handler(); // a refusal lets go of it
        device.on_texture_memory = [] { std::get_new_handler()(); };
        const Ending e = run_trapped([&] { c.act(id); });
        device.on_texture_memory = nullptr;
        std::set_new_handler(nullptr);
        EXPECT_TRUE(e.ended);
        EXPECT_EQ(e.box_text.rfind(std::string("[Error] insufficient free memory\nSub code: 0X0\n\n") + c.named, 0), 0u)
            << e.box_text;
        c.act(id); // done again, with the memory there
    }
}

TEST_F(TextureTest, AFreedEntryIsReusedFirstAndFreedOnlyOnce)
{
    for (const char* n : {"a.tga", "b.tga", "c.tga"}) files.write(n, kit_tga(kit_picture(1, 1, 0xFFFFFFFF)));
    EXPECT_EQ(find_or_load_texture("a.tga"), 0);
    EXPECT_EQ(find_or_load_texture("b.tga"), 1);
    EXPECT_EQ(find_or_load_texture("c.tga"), 2);
    EXPECT_EQ(release_texture(1, 1), 1);
    EXPECT_EQ(texture_cache_count(), 2);
    // A second free of the same id changes nothing.
    EXPECT_EQ(release_texture(1, 1), 0);
    EXPECT_EQ(add_texture_ref(1), 0);
    EXPECT_EQ(texture_cache_count(), 2);
    EXPECT_EQ(find_or_load_texture("a.tga"), 0);
    EXPECT_EQ(find_or_load_texture("d.tga"), 1) << "the freed entry, even for a missing file";
    EXPECT_EQ(texture_cache_count(), 3);
    EXPECT_EQ(release_texture(-3, 1), 0);
    EXPECT_EQ(release_texture(TEXTURE_CACHE_SIZE, 1), 0);
}

TEST_F(TextureTest, TheTableRefusesThe201stName)
{
    for (int i = 0; i < TEXTURE_CACHE_SIZE; ++i) ASSERT_EQ(find_or_load_texture(("n" + std::to_string(i) + ".tga").c_str()), i);
    EXPECT_EQ(find_or_load_texture("one_more.tga"), NO_TEXTURE);
    EXPECT_EQ(texture_cache_count(), TEXTURE_CACHE_SIZE);
}

TEST_F(TextureTest, BindingReachesTheDeviceOnlyOnAChange)
{
    files.write("a.tga", kit_tga(kit_picture(1, 1, 0xFFFFFFFF)));
    int32_t id = find_or_load_texture("a.tga");
    device.forget();
    bind_texture(id);
    bind_texture(id);
    auto binds = device.of_kind(RecordedCall::SET_TEXTURE);
    ASSERT_EQ(binds.size(), 1u);
    EXPECT_NE(binds[0].b, 0u);
    // Taken off the device: the next bind of the id reaches the device again.
    release_texture(id, 0);
    EXPECT_EQ(current_bound_texture(), NO_TEXTURE);
    add_texture_ref(id);
    device.forget();
    bind_texture(id);
    EXPECT_EQ(device.of_kind(RecordedCall::SET_TEXTURE).size(), 1u);
    // A freed or impossible id unbinds.
    device.forget();
    bind_texture(-1);
    bind_texture(77);
    binds = device.of_kind(RecordedCall::SET_TEXTURE);
    ASSERT_EQ(binds.size(), 1u);
    EXPECT_EQ(binds[0].b, 0u);
    EXPECT_EQ(current_bound_texture(), NO_TEXTURE);
}

TEST_F(TextureTest, CompressedTwinsAndTgaOrientation)
{
    KitPicture p = kit_picture(2, 2, 0xFF000000);
    p.at(0, 0) = 0xFFFF0000;
    files.write("pic.lkz", kit_lkz_image(2, 2, p.pixels));
    set_lkz_image_mode(1);
    uint32_t w = 0, h = 0;
    uint32_t* pixels = load_image_file("pic.tga", &w, &h);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[0], 0xFFFF0000u);
    std::free(pixels);
    set_lkz_image_mode(0);

    // Plain 24-bit pictures give alpha 0, run-length ones 255; a top-left
    // origin in the descriptor is not looked at.
    files.write("plain.tga", kit_tga(p, {24, false, "", 0, 0x20}));
    files.write("packed.tga", kit_tga(p, {24, true}));
    uint32_t* plain = load_image_file("plain.tga", &w, &h);
    uint32_t* packed = load_image_file("packed.tga", &w, &h);
    ASSERT_TRUE(plain && packed);
    EXPECT_EQ(plain[0], 0x00FF0000u);
    EXPECT_EQ(packed[0], 0xFFFF0000u);
    std::free(plain);
    std::free(packed);
}

// A picture that is there but is not a whole TGA ends the game with its name
// and the fault, as a missing data file would; it is never made into a blank
// texture (a font page of random bytes would draw its glyphs as white blocks).
TEST_F(TextureTest, TheTgaObjectRefusesHostileFiles)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* says;
    };
    std::vector<uint8_t> overlong = kit_tga(kit_picture(2, 1), {24, true});
    overlong.resize(18);
    for (uint8_t b : {0x82, 1, 2, 3}) overlong.push_back(b); // three pixels into two
    std::vector<uint8_t> short_file = kit_tga(kit_picture(4, 4, 0xFF010203), {32, true});
    short_file.resize(short_file.size() - 2);
    std::vector<uint8_t> depth16 = kit_tga(kit_picture(1, 1));
    depth16[16] = 16;
    std::vector<uint8_t> noise(600);
    uint32_t seed = 12345;
    for (uint8_t& b : noise) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
    noise[1] = 0, noise[2] = 2, noise[12] = 16, noise[13] = 0, noise[14] = 16, noise[15] = 0, noise[16] = 32;
    // a header that passes, pixels that cannot fill it
    std::vector<uint8_t> map_past_end = kit_tga(kit_picture(1, 1), {24, true});
    map_past_end[1] = 1, map_past_end[5] = 0, map_past_end[6] = 6, map_past_end[7] = 24; // 1,536 entries
    map_past_end[12] = map_past_end[13] = map_past_end[14] = map_past_end[15] = 0x18;  // 6,168 x 6,168
    const Case cases[] = {{"overlong run", overlong, "a run-length packet runs past the 2 x 1 picture"},
                          {"short", short_file, "the file ends before the 4 x 4 picture's last pixel"},
                          {"16-bit", depth16, "not a true-colour TGA of 24 or 32 bits (type 2, 16 bits)"},
                          {"header", {1, 2, 3}, "the file is shorter than a TGA header"},
                          {"random bytes", noise, "the file ends before"},
                          {"colour map past the end", map_past_end, "the file ends inside its colour map"}};
    for (const Case& c : cases) {
        files.write("x.tga", c.bytes);
        std::string fault;
        std::FILE* f = std::fopen(files.path("x.tga").c_str(), "rb");
        TgaImage image;
        EXPECT_FALSE(image.read(f, &fault)) << c.what;
        std::fclose(f);
        EXPECT_NE(fault.find(c.says), std::string::npos) << c.what << ": " << fault;
        EXPECT_TRUE(image.pixels.empty()) << c.what;
        // Asked for alone, without room for a fault, the picture ends the game.
        const int32_t before = texture_cache_count();
        Ending e = run_trapped([&] {
            uint32_t w, h;
            load_image_file("x.tga", &w, &h);
        });
        EXPECT_TRUE(e.ended && e.code == 1) << c.what;
        EXPECT_NE(e.box_text.find("load_image_file: x.tga (" + host_quoted_path(files.path("x.tga")) + ")\n" + c.says), std::string::npos)
            << c.what << ": " << e.box_text;
        EXPECT_EQ(texture_cache_count(), before) << c.what;
        // As a texture it is one the game does without: named, and left untextured.
        reset_missing_data_files();
        int32_t id = -1;
        e = run_trapped([&] { id = find_or_load_texture("x.tga"); });
        EXPECT_FALSE(e.ended) << c.what;
        EXPECT_EQ(e.box_text.rfind("x.tga (" + host_quoted_path(files.path("x.tga")) + ") cannot be used: ", 0), 0u)
            << c.what << ": " << e.box_text;
        EXPECT_NE(e.box_text.find(c.says), std::string::npos) << c.what << ": " << e.box_text;
        EXPECT_NE(e.box_text.find("; what shows it is drawn without it.\n"), std::string::npos) << e.box_text;
        EXPECT_TRUE(release_texture(id, 1)) << c.what;
        EXPECT_EQ(texture_cache_count(), before) << c.what;
    }
    reset_missing_data_files();
    uint32_t w, h;
    EXPECT_EQ(load_image_file("missing.tga", &w, &h), nullptr) << "a missing picture is no picture";
}

TEST_F(TextureTest, AlphaTexturesGetNamesOfTheirOwn)
{
    int32_t a = create_alpha_texture(0x80FF0000);
    int32_t b = create_alpha_texture(0x8000FF00);
    EXPECT_NE(a, b);
    EXPECT_STRNE(texture_cache_name(a), texture_cache_name(b));
    // Asked with alpha: the 1-5-5-5 format; alpha 0x80 is below full, so
    // its one alpha bit is clear.
    ASSERT_EQ(device.of_kind(RecordedCall::WRITE_TEXTURE).size(), 2u);
    EXPECT_EQ(device.of_kind(RecordedCall::WRITE_TEXTURE)[0].texels[0], 0x7C00);
    uint32_t bits, mode;
    get_texture_format(&bits, &mode);
    EXPECT_EQ(mode, 0u) << "the format is put back";
}

TEST_F(TextureTest, ColourKeyConversionForAlphaModeOne)
{
    KitPicture p = kit_picture(3, 1);
    p.at(0, 0) = 0x80FFFFFF;  // see-through (alpha 128 or less)
    p.at(1, 0) = 0xFFFF00FF;  // opaque magenta: would pack to the key
    p.at(2, 0) = 0xFF0000FF;
    files.write("k.tga", kit_tga(p));
    set_texture_format(16, 1);
    find_or_load_texture("k.tga");
    std::vector<uint16_t> t = last_texels();
    const uint16_t key = tex_colour_key(0xF800, 0x001F);
    EXPECT_EQ(t[0], key);
    EXPECT_NE(t[1], key);
    EXPECT_EQ(t[1], uint16_t(key - 1)) << "blue moved down by one";
    EXPECT_EQ(t[2], 0x001F);
    auto keys = device.of_kind(RecordedCall::COLOUR_KEY);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].b, key);
}

TEST_F(TextureTest, NamedTexturesByNameWithoutCase)
{
    files.write("Dir/Sky.tga", kit_tga(kit_picture(1, 1, 0xFF0000FF)));
    files.write("Dir/Grass.tga", kit_tga(kit_picture(1, 1, 0xFF00FF00)));
    files.write("Dir/Grass.xyz", {0});
    EXPECT_EQ(tex_create_from_file("dir\\sky.tga", 0, 0), TEX_OK);
    EXPECT_EQ(tex_create_from_file("DIR\\SKY.TGA", 0, 0), TEX_OK);
    EXPECT_EQ(tex_list_count(), 1);
    EXPECT_EQ(tex_find_by_name("Dir\\Sky.tga")->name, "dir\\sky.tga") << "the first record stays";
    EXPECT_EQ(tex_create_from_file("dir\\grass.xyz", 0, 0), TEX_OK) << "read from the .tga beside it";
    EXPECT_EQ(tex_get_bitmap_info("dir\\grass.xyz").width, 1);
    files.write("noext", kit_tga(kit_picture(1, 1)));
    EXPECT_EQ(tex_create_from_file("noext", 0, 0), TEX_E_FAIL);
    EXPECT_EQ(tex_create_from_file("missing.tga", 0, 0), TEX_E_FAIL);
    EXPECT_EQ(tex_get_bitmap_info("missing.tga").type, -1);
    EXPECT_EQ(tex_restore_one("dir\\sky.tga", &device), TEX_OK);
    EXPECT_EQ(tex_restore_one("missing.tga", &device), TEX_E_NOTFOUND);
    EXPECT_EQ(tex_restore_one("dir\\sky.tga", nullptr), TEX_E_INVALIDARG);
    EXPECT_EQ(last_texels()[0], 0x001F) << "blue in 5-6-5";
    EXPECT_EQ(tex_destroy("dir\\sky.tga"), TEX_OK);
    EXPECT_EQ(tex_destroy("dir\\sky.tga"), TEX_E_NOTFOUND);
    EXPECT_EQ(device.live_textures, 0);
}

TEST_F(TextureTest, WhiteTransparencyNeedsAnAlphaFormat)
{
    KitPicture p = kit_picture(2, 1, 0xFFFFFFFF);
    p.at(1, 0) = 0xFF102030;
    files.write("w.bmp", kit_bmp(p, 24));
    ASSERT_EQ(tex_create_from_file("w.bmp", 0, TEX_WHITE_TRANSPARENT | TEX_WANT_ALPHA), TEX_OK);
    ASSERT_EQ(tex_restore_one("w.bmp", &device), TEX_OK);
    std::vector<uint16_t> t = last_texels();
    EXPECT_EQ(t[0] & 0x8000, 0) << "pure white: alpha 0";
    EXPECT_EQ(t[1] & 0x8000, 0x8000);
}

TEST_F(TextureTest, TheImageObjectWritesWhatItReads)
{
    KitPicture p = kit_picture(3, 2);
    for (uint32_t i = 0; i < 6; ++i) p.pixels[i] = 0xFF000000 | (i * 0x102030);
    p.at(2, 1) = 0;
    files.write("in.tga", kit_tga(p, {32, true, "hello"}));
    TgaImage image;
    std::FILE* f = std::fopen(files.path("in.tga").c_str(), "rb");
    ASSERT_TRUE(image.read(f));
    std::fclose(f);
    EXPECT_EQ(image.pixels, p.pixels);
    std::FILE* out = std::fopen(files.path("out.tga").c_str(), "wb");
    ASSERT_TRUE(image.write(out, 32));
    std::fclose(out);
    TgaImage again;
    f = std::fopen(files.path("out.tga").c_str(), "rb");
    ASSERT_TRUE(again.read(f));
    std::fclose(f);
    EXPECT_EQ(again.pixels, p.pixels);
    EXPECT_EQ(std::string(again.id_text.begin(), again.id_text.end() - 1), "hello");

    int32_t c0, c1, r0, r1;
    ASSERT_TRUE(image.opaque_bounds(&c0, &c1, &r0, &r1));
    EXPECT_EQ(c1, 2);
    TgaImage part = image;
    part.crop(1, 0, 3, 1);
    EXPECT_EQ(part.width, 2u);
    EXPECT_EQ(part.x_origin, 1u);
    int32_t fx, fy;
    ASSERT_TRUE(image.find_sub_image(part, &fx, &fy));
    EXPECT_EQ(fx, 1);
    EXPECT_EQ(fy, 0);
    EXPECT_FALSE(image.copy_rectangle(part, 0, 0, 2, 1, 2, 0)) << "would run off the right edge";
    std::vector<uint8_t> v565 = image.convert(565);
    EXPECT_EQ(v565.size(), 12u);
    EXPECT_TRUE(image.convert(24).empty());
}

// The id text is written up to its first zero, with one zero after it: a
// picture read and written again and again keeps the same file.
TEST_F(TextureTest, TheIdTextSurvivesRoundTripsUnchanged)
{
    auto write = [&](const TgaImage& image, const char* name) {
        std::FILE* out = std::fopen(files.path(name).c_str(), "wb");
        EXPECT_TRUE(image.write(out, 32));
        std::fclose(out);
        std::ifstream in(files.path(name), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    };
    auto read = [&](const char* name) {
        TgaImage image;
        std::FILE* f = std::fopen(files.path(name).c_str(), "rb");
        EXPECT_TRUE(image.read(f));
        std::fclose(f);
        return image;
    };
    KitPicture p = kit_picture(2, 2);
    files.write("in.tga", kit_tga(p, {32, true, "hello"}));
    const std::vector<uint8_t> first = write(read("in.tga"), "one.tga");
    ASSERT_GT(first.size(), 18u);
    EXPECT_EQ(first[0], 6) << "hello and its zero";
    const std::vector<uint8_t> second = write(read("one.tga"), "two.tga");
    EXPECT_EQ(second, first);
    EXPECT_EQ(write(read("two.tga"), "three.tga"), first);

    const struct {
        std::string id;
        uint8_t length;
    } cases[] = {{std::string("ab\0cd", 5), 3}, {"", 1}, {std::string(300, 'x'), 255}};
    for (const auto& c : cases) {
        TgaImage image = read("in.tga");
        image.id_text.assign(c.id.begin(), c.id.end());
        const std::vector<uint8_t> file = write(image, "id.tga");
        ASSERT_GT(file.size(), 18u);
        EXPECT_EQ(file[0], c.length) << c.id.size();
        EXPECT_EQ(file[18 + c.length - 1], 0) << "the id ends in its zero";
        EXPECT_EQ(read("id.tga").pixels, image.pixels) << "the pixels follow the id";
    }
}

} // namespace
