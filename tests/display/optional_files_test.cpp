// The data files the game can do without, kind by kind: one that is there but
// cannot be used (damaged, or far larger than any data file) is named once
// with its fault and what is lost, as a missing one is, and the game goes on
// without it; a whole one is taken without a word.
#include "gl3d/gl_fixture.h"
#include "platform/exit_trap.h"
#include "platform/sound_fixtures.h"

#include "display/bar_models.h"
#include "display/hud.h"
#include "display/match_scene.h"
#include "display/match_sound.h"
#include "display/scene_lighting.h"
#include "gl3d/hw_fonts.h"
#include "gl3d/sprite_sets.h"
#include "gl3d/texture_cache.h"
#include "gl3d/texture_manager.h"
#include "lib/font_write.h"
#include "lib/image_write.h"
#include "lib/lzss_write.h"
#include "lib/tca_writer.h"
#include "match/match_records.h"
#include "model/tca_model.h"
#include "platform/files.h"
#include "platform/memory.h"

#include <functional>

namespace optional_files_test {
namespace {

using namespace fixtures;

// A model of one triangle.
std::vector<uint8_t> one_triangle_model()
{
    TcaMeshData m;
    m.texture = "none.tga";
    m.name = m.node_name = "part";
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    m.normals = m.vertices;
    m.facets = {{0, 1, 2, 0}};
    m.uvs.resize(3);
    TcaFileData f;
    f.meshes = {m};
    return write_tca(f);
}

// Why the model reader refuses bytes, in its own words.
std::string tca_fault_of(const std::vector<uint8_t>& bytes)
{
    ModelContainer c;
    EXPECT_FALSE(read_tca(&c, bytes.data(), static_cast<uint32_t>(bytes.size())));
    return tca_error();
}

std::vector<uint8_t> font_metrics()
{
    KitHwFont f;
    f.page_count = 1, f.line_height = 12, f.space_width = 5, f.first = 'a';
    f.glyphs.resize(4);
    for (KitHwGlyph& g : f.glyphs) g.width = 6, g.height = 8, g.advance = 7, g.u_right = 0.25f, g.v_bottom = 1;
    return kit_lkf(f);
}

std::vector<uint8_t> cut(std::vector<uint8_t> bytes, size_t less)
{
    bytes.resize(bytes.size() - less);
    return bytes;
}

// The same sample image recorded at another rate.
std::vector<uint8_t> rate_of(std::vector<uint8_t> image, uint16_t rate)
{
    image[4] = static_cast<uint8_t>(rate), image[5] = static_cast<uint8_t>(rate >> 8);
    return image;
}

// Sound, a GL context on the recording device and a data directory of the
// test's own: all that the readers of every kind need.
class OptionalFiles : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        glw_set_reshape_func(nullptr);
        reset_display_device();
        app_active = 1;
        app_suspended = 0;
        context = gl_create_context();
        ASSERT_NE(context, nullptr);
        binding.device = &device;
        binding.context = context;
        binding.width = 640, binding.height = 480;
        binding.active = 1;
        gl_make_current(&binding);
        refresh_display_info();
        reset_texture_cache();
        set_lkz_image_mode(0);
        set_sprite_set_mode(1);
        clear_game_state_block();
        reset_match_sound();
        active_sound_levels = ActiveSoundLevels{1, 1, 1, 127, 127, 127};
        fs::create_directories(dir / "KOB99_SFX");
        // Every effect but the first, which the table writes as it needs.
        for (int id = 1; id < MATCH_EFFECT_COUNT; ++id)
            write_file(std::string("KOB99_SFX/") + match_effects[id].file + ".LKA",
                       sample_image(22050, SAMPLE_16BIT, pcm16(std::vector<int16_t>(100, 1000))));
        reset_missing_data_files();
    }
    void TearDown() override
    {
        reset_missing_data_files();
        free_pitch_lighting_map();
        stop_crowd_loops();
        free_match_effects();
        reset_match_sound();
        clear_game_state_block();
        reset_texture_cache();
        gl_make_current(nullptr);
        refresh_display_info();
        gl_destroy_context(context);
        SoundTest::TearDown();
    }
    void write(const std::string& relative, const std::vector<uint8_t>& bytes)
    {
        fs::create_directories((dir / relative).parent_path());
        write_file(relative, bytes);
    }

    RecordingDevice device;
    gl_device binding{};
    gl_context* context = nullptr;
};

// One kind of file: where it lies, the game's name for it, a whole one and
// a damaged one with the reader's words for the damage, what is lost
// without it, and a load that says whether the file's content was taken
// (and lets go of it again).
struct Kind {
    const char* what;
    std::string file;
    std::string game_name;
    std::vector<uint8_t> whole, damaged;
    std::string fault;
    std::string lost;
    std::function<bool()> load;
};

TEST_F(OptionalFiles, AFileThatCannotBeUsedIsNamedWithItsFaultAndDoneWithout)
{
    const std::string effect = std::string("KOB99_SFX/") + match_effects[0].file + ".LKA";
    const std::vector<uint8_t> sample = sample_image(22050, SAMPLE_16BIT, pcm16(std::vector<int16_t>(500, 3000)));
    const std::vector<uint8_t> crowd = kit_wav_mono16(22050, std::vector<int16_t>(2000, 500));
    const std::vector<uint8_t> picture = kit_tga(kit_picture(4, 4, 0xFF808080));
    const std::vector<uint8_t> bar = kit_bmp(kit_picture(3, 2, 0xFF000001), 8, std::vector<uint32_t>(256, 0));
    std::vector<KitSpriteFrame> frames(1);
    frames[0].width = 4, frames[0].height = 4, frames[0].u_right = frames[0].v_bottom = 1;
    const std::vector<uint8_t> model = one_triangle_model();
    const std::vector<uint8_t> half_model = cut(model, model.size() / 2);
    write("sprites.DWH", kit_sprite_companion({0}));
    write("sprites_000.tga", picture);
    write("font_0.tga", picture);

    const Kind kinds[] = {
        {"a match effect", effect, "KOB99_SFX\\" + std::string(match_effects[0].file) + ".LKA", sample, cut(sample, 2),
         "the sample's 1000 bytes of sound run past the 998 it holds", "this sound effect is not heard",
         [] {
             load_match_effects();
             const bool heard = match_effects[0].sound >= 0;
             free_match_effects();
             return heard;
         }},
        {"a match effect no sound can be played at", effect, "KOB99_SFX\\" + std::string(match_effects[0].file) + ".LKA",
         sample, rate_of(sample, 0), "the sample's rate of 0 samples a second is below the 100 a sound can be played at",
         "this sound effect is not heard",
         [] {
             load_match_effects();
             const bool heard = match_effects[0].sound >= 0;
             free_match_effects();
             return heard;
         }},
        {"the crowd", "KOB99_SFX/CROWD.WAV", "KOB99_SFX\\CROWD.WAV", crowd, cut(crowd, crowd.size() - 20),
         "not a RIFF WAVE file whose chunks and format the file holds", "the crowd is not heard",
         [] {
             start_crowd_loops();
             const bool heard = match_sound.crowd.sound >= 0;
             stop_crowd_loops();
             return heard;
         }},
        {"a texture", "pic.tga", "pic.tga", picture, {1, 2, 3}, "the file is shorter than a TGA header (18 bytes)",
         "what shows it is drawn without it",
         [] {
             const int32_t id = find_or_load_texture("pic.tga");
             const bool drawn = tex_find_by_name("pic.tga") != nullptr;
             release_texture(id, 1);
             return drawn;
         }},
        {"the lighting map", "light.tga", "light.tga", picture, cut(picture, 2),
         "the file ends before the 4 x 4 picture's last pixel",
         "the men and the ball are drawn without the ground's lighting",
         [] {
             load_pitch_lighting_map("light.tga");
             const bool lit = pitch_lighting_map.values != nullptr;
             free_pitch_lighting_map();
             return lit;
         }},
        {"a font", "font.lkf", "font.lkf", font_metrics(), cut(font_metrics(), 5),
         "the header counts 4 glyphs, the file holds 3", "no text in this font is drawn",
         [] {
             const int32_t slot = create_hw_font("font.lkf");
             const bool drawn = slot >= 0 && hw_font_metrics(slot)->glyph_count > 0;
             free_hw_font(slot);
             return drawn;
         }},
        {"a sprite set's frames", "sprites.sph", "sprites.sph", kit_sph(frames), cut(kit_sph(frames), 3),
         "the header counts 1 frames, the file holds 0", "none of its sprites is drawn",
         [] {
             const int32_t slot = load_sprite_set("sprites.sph", nullptr, 0);
             const bool drawn = slot >= 0 && sprite_set_frame_count(slot) > 0;
             free_sprite_set(slot);
             return drawn;
         }},
        {"a model", "model.tca", "model.tca", model, half_model, tca_fault_of(half_model), "what it models is not drawn",
         [] {
             ModelContainer* c = load_model_container("model.tca");
             free_model_container(c);
             return c != nullptr;
         }},
        {"a bar", "bar.bmp", "bar.bmp", bar, cut(bar, 3),
         "not an uncompressed 8-bit bitmap of at most 4096 x 4096 whose rows the file holds", "this bar is not drawn",
         [] {
             uint8_t* pixels = nullptr;
             int32_t w = 0, h = 0;
             const int32_t drawn = bitmap_to_surface("bar.bmp", &pixels, &w, &h);
             if (pixels) free_mem(pixels);
             return drawn != 0;
         }},
    };
    const std::string too_large = "it holds " + std::to_string(DATA_FILE_LIMIT + 1) +
                                  " bytes, far more than any file of the game's data (at most " +
                                  std::to_string(DATA_FILE_LIMIT) + "); it is not read";
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.what);
        const std::string named = k.game_name + " (" + quoted_path((dir / k.file).string()) + ") cannot be used: ";
        write(k.file, k.whole);
        Ending e = run_trapped([&] { EXPECT_TRUE(k.load()) << "a whole file is taken"; });
        EXPECT_FALSE(e.ended);
        EXPECT_EQ(e.box_text.find(k.game_name), std::string::npos) << e.box_text;

        for (const bool damaged : {true, false}) {
            if (damaged) {
                write(k.file, k.damaged);
            } else {
                // The whole file with a gigabyte's worth of nothing after it,
                // far past what any file of its kind can be.
                write(k.file, k.whole);
                fs::resize_file(dir / k.file, DATA_FILE_LIMIT + 1);
            }
            reset_missing_data_files();
            e = run_trapped([&] {
                EXPECT_FALSE(k.load()) << (damaged ? "damaged" : "too large");
                EXPECT_FALSE(k.load()) << "and again";
            });
            EXPECT_FALSE(e.ended) << e.box_text;
            EXPECT_EQ(e.box_text, named + (damaged ? k.fault : too_large) + "; " + k.lost + ".\n")
                << (damaged ? "damaged" : "too large") << ", named once";
        }
        fs::remove(dir / k.file);
    }
}

// With pictures packed, a picture is read from the packed twin of the name
// it is given ("BAR.TGA" is read as "BAR.lkz"): that file is the one asked
// after, so the picture is taken with no TGA beside it, and a damaged or
// missing one is named as the file it is. So for a bar's picture and for the
// ground's lighting map.
TEST_F(OptionalFiles, APackedPictureIsAskedOfTheFileItIsReadFrom)
{
    TcaMeshData m;
    m.texture = "BAR.TGA";
    m.name = m.node_name = "bar";
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    m.normals = m.vertices;
    m.facets = {{0, 1, 2, 0}, {1, 3, 2, 0}};
    m.uvs = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    TcaFileData f;
    f.meshes = {m};
    write("bar.tca", write_tca(f));
    const std::vector<uint8_t> packed = kit_lkz_image(2, 2, std::vector<uint32_t>(4, 0xFF102030));
    const struct {
        const char* what;
        std::string file, name; // the packed twin on disk, and as the game names it
        std::string lost, lost_when_damaged; // the second said by the reader that refuses it
        std::function<bool()> load; // whether the picture was taken
    } pictures[] = {
        {"a bar's picture", "3d display/textures/BAR.lkz", "3d display\\textures\\BAR.lkz",
         "this bar is drawn without its picture", "what shows it is drawn without it",
         [] {
             BarModel bar{};
             EXPECT_TRUE(init_bar_model(&bar, "bar.tca", 0));
             const bool drawn = tex_find_by_name("3d display\\textures\\BAR.TGA") != nullptr;
             free_bar_model(&bar);
             return drawn;
         }},
        {"the lighting map", "3d display/stadia/lighting/floodlit.lkz", "3d display\\stadia\\lighting\\floodlit.lkz",
         "the men and the ball are drawn without the ground's lighting",
         "the men and the ball are drawn without the ground's lighting",
         [] {
             load_pitch_lighting_map("3d display\\stadia\\lighting\\floodlit.tga");
             const bool lit = pitch_lighting_map.values != nullptr;
             free_pitch_lighting_map();
             return lit;
         }},
    };
    set_lkz_image_mode(1);
    for (const auto& p : pictures) {
        const std::string named = p.name + " (" + quoted_path((dir / p.file).string()) + ")";
        const struct {
            const char* what;
            std::vector<uint8_t> bytes; // none: no file
            bool taken;
            std::string said;
        } cases[] = {
            {"the packed picture alone", packed, true, ""},
            {"a damaged one", cut(packed, 4), false,
             named + " cannot be used: not a packed picture, or cut short; " + p.lost_when_damaged + ".\n"},
            {"none", {}, false, named + " is missing: " + p.lost + ".\n"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(p.what) + ", " + c.what);
            fs::remove(dir / p.file);
            if (!c.bytes.empty()) write(p.file, c.bytes);
            reset_missing_data_files();
            testing::internal::CaptureStderr();
            EXPECT_EQ(p.load(), c.taken);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
        }
        fs::remove(dir / p.file);
    }
    set_lkz_image_mode(0);
}

} // namespace
} // namespace optional_files_test
