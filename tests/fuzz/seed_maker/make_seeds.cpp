// Writes the seed inputs of every harness into corpus/<reader>/seed-*, made
// by the data kit's writers and the game's own writers, plus a few files of
// the kit's data set. Run again when a format changes:
//   build/dev/tests/fuzz_seed_maker tests/fuzz/corpus build/dev/data
#include "gl3d/d3d.h"
#include "match/match_flow.h"
#include "host/host_test_hooks.h"
#include "host/paths.h"
#include "host/settings_store.h"
#include "lib/crcf.h"
#include "lib/font_write.h"
#include "lib/image_write.h"
#include "lib/iff_write.h"
#include "lib/adpcm_write.h"
#include "lib/kit.h"
#include "lib/language_write.h"
#include "lib/lzss_write.h"
#include "lib/mad_write.h"
#include "lib/pack_write.h"
#include "lib/paf_writer.h"
#include "lib/fnt_write.h"
#include "lib/shape_write.h"
#include "lib/sw_write.h"
#include "lib/tca_writer.h"
#include "lib/viv_write.h"
#include "lib/wav_write.h"
#include "display/replay.h"
#include "frontend/competition.h"
#include "frontend/database_files.h"
#include "frontend/player_editor.h"
#include "frontend/saved_files.h"
#include "match/match_records.h"
#include "platform/controllers.h"
#include "platform/input_record.h"
#include "platform/settings.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// Set by main from its first argument before the first seed is made; put builds its paths from it.
fs::path g_corpus;

// Makes the reader's directory when it is absent and replaces a seed of the same name. The reader
// must be spelled as its harness is, since the replay test finds the harness by the directory's
// name. A seed renamed here leaves its old file in the corpus.
void put(const char* reader, const char* name, const Bytes& bytes)
{
    fs::path dir = g_corpus / reader;
    fs::create_directories(dir);
    std::ofstream out(dir / (std::string("seed-") + name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as no bytes, so a missing kit file gives an empty seed rather
// than an error.
Bytes read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

void language(const fs::path& data)
{
    Bytes bytes;
    std::string error;
    kit_language_file({"Play", "", "Quit the match?"}, bytes, error);
    put("language_text", "small", bytes);
    put("language_text", "kit", read(data / "front_en" / "lang" / "english.dat"));
}

// Builds one small container and one small animation in memory and writes them out, then changes
// single fields to make the other seeds. The kit's own files are added beside them.
void models(const fs::path& data)
{
    TcaFileData tca;
    tca.version = 2;
    tca.node_section = true;
    tca.skin_normals = true;
    tca.mesh_keys = true;
    tca.node_groups = {{TcaNodeData{{1, 2, 3}, "hip"}}};
    TcaMeshData mesh;
    mesh.texture = "guernsey.bmp";
    mesh.name = "torso";
    mesh.node_name = "hip";
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.normals = {{0, 0, 1}};
    mesh.facets = {{0, 1, 2, 65535}};
    mesh.uvs = {{0, 0}, {1, 0}, {0, 1}};
    tca.meshes = {mesh};
    TcaSkinData skin;
    skin.name = "skin";
    skin.pairs = {{0, 0}, {0, 1}, {0, 2}};
    skin.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    skin.uvs = {{0, 0}, {1, 0}, {0, 1}};
    skin.triangles = {{0, 1, 2}};
    tca.skins = {skin};
    TcaVariantData variant;
    variant.strides = {1, 2};
    variant.dim_names = {"home"};
    variant.target_indices = {0};
    variant.alternatives = {{0, 0}, {0.5f, 0.5f}};
    tca.variants = {variant};
    // The same two keywords the tca_model harness passes when it derives a model.
    tca.keywords = {"home", "away"};
    put("tca_model", "small", write_tca(tca));
    // One file is enough. It is the first the directory lists, an order the file system decides,
    // so another machine may pick a different one.
    for (const auto& entry : fs::directory_iterator(data / "3d display" / "pgfs")) {
        put("tca_model", "kit", read(entry.path()));
        break;
    }
    put("tca_model", "kit-software", read(data / "sw display" / "swtest.pgf"));
    // The tca_textures harness writes just two pictures, PLAYER.TGA and NECK.TGA, so the mesh and
    // the skin are renamed to ask for those.
    tca.meshes[0].texture = "PLAYER.TGA";
    tca.skins[0].name = "NECK.TGA";
    put("tca_textures", "small", write_tca(tca));
    for (const auto& entry : fs::directory_iterator(data / "3d display" / "tcas")) {
        put("tca_textures", "kit", read(entry.path()));
        break;
    }

    PafFileData paf;
    paf.root_motion = 1;
    // Sixteen equal tracks of two keys, at times 0 and 50000. A rotation key is a time and four
    // values, a position key a time and three. The seeds below change a copy of this, and most
    // start from a fresh copy so that each departs from it in one place.
    for (int t = 0; t < 16; ++t)
        paf.tracks.push_back({{{0, 1, 0, 0, 0}, {50000, 0, 1, 0, 0}}, {{0, 0, 0, 0}, {50000, 1, 0, 2}}});
    put("paf", "small", write_paf(paf));
    put("paf_player", "small", write_paf(paf));
    // Key times at the edge of what the game plays: the longest animation it
    // takes, and keys a frame past it, falling, between frames, an animation
    // of no frame; values not a number, a root-motion flag other than 0 or 1,
    // a separate-ball flag of any byte (taken), a rotation that stretches, a
    // joint out of a man's reach, travel past his stride.
    PafFileData edge = paf;
    for (PafTrackData& t : edge.tracks) t.rot[1].time = t.pos[1].time = PAF_LAST_KEY_TIME;
    put("paf", "longest", write_paf(edge));
    put("paf_player", "longest", write_paf(edge));
    // Builds on the longest animation instead of a fresh copy: one position key of the first track
    // moves a single frame past the limit the other keys stay on.
    edge.tracks[0].pos[1].time = PAF_LAST_KEY_TIME + PAF_FRAME_US;
    put("paf", "past-the-last-frame", write_paf(edge));
    edge = paf;
    // The second key gets the time of the first, 0, so this track's times no longer rise.
    edge.tracks[3].rot[1].time = 0;
    put("paf", "times-falling", write_paf(edge));
    edge = paf;
    // Time 1 lies between the first frame and the second; the other fifteen tracks keep their keys
    // at 50000.
    edge.tracks[0].rot[1].time = edge.tracks[0].pos[1].time = 1;
    put("paf", "off-the-frames", write_paf(edge));
    edge = paf;
    // Only the first track is cut to its key at time 0; the others still run to 50000.
    edge.tracks[0].rot.resize(1), edge.tracks[0].pos.resize(1);
    put("paf", "no-frame-long", write_paf(edge));
    edge = paf;
    edge.tracks[0].pos[1].x = std::numeric_limits<float>::quiet_NaN();
    put("paf", "not-a-number", write_paf(edge));
    edge = paf;
    edge.root_motion = 0xFF;
    put("paf", "flag-not-0-or-1", write_paf(edge));
    edge = paf;
    edge.separate_ball = 0xFF; // read as 1
    put("paf", "separate-ball-any-byte", write_paf(edge));
    edge = paf;
    // Four values of length 2 where a rotation has length 1.
    edge.tracks[5].rot[1] = {50000, 2, 0, 0, 0};
    put("paf", "not-a-rotation", write_paf(edge));
    edge = paf;
    edge.tracks[15].pos[1].y = 1e30f;
    put("paf", "out-of-reach", write_paf(edge));
    edge = paf;
    // Large but finite, so a test for values that are not numbers does not catch it.
    edge.tracks[0].pos[1].x = 1e9f;
    put("paf", "further-than-a-stride", write_paf(edge));
    for (const auto& entry : fs::directory_iterator(data / "3d display" / "pafs")) {
        put("paf", "kit", read(entry.path()));
        put("paf_player", "kit", read(entry.path()));
        break;
    }
    // The software path's twins: the same format in the software joint frames.
    for (const auto& entry : fs::directory_iterator(data / "3d display" / "safs")) {
        put("paf", "kit-software", read(entry.path()));
        put("paf_player", "kit-software", read(entry.path()));
        break;
    }
}

void pictures_and_sounds(const fs::path& data)
{
    Bytes palette;
    // Sixteen colours of three bytes, from (0, 255, 7) for entry 0 to (240, 15, 7) for entry 15.
    for (int i = 0; i < 16; ++i) palette.insert(palette.end(), {uint8_t(i * 16), uint8_t(255 - i * 16), 7});
    // ILBM rows are padded to 16 bits, and 19 pixels do not fill a whole number of such words, so
    // each row ends in a partly used one.
    put("ilbm", "small", kit_ilbm(19, 3, 4, palette, Bytes(19 * 3, 5)));
    put("sw_pictures", "shadow", read(data / "game_gfx" / "software" / "shadow2.lbm"));
    put("sw_pictures", "grass", read(data / "sw display" / "gfx" / "grassy.lbm"));
    put("screen_picture", "small", kit_ilbm(19, 3, 4, palette, Bytes(19 * 3, 5)));
    // Wider than the 640 pixels of the screen, and its pixels are all 200, past the sixteen
    // colours the palette holds.
    put("screen_picture", "wider_than_the_screen", kit_ilbm(700, 2, 8, palette, Bytes(700 * 2, 200)));
    put("screen_picture", "kit", read(data / "front_en" / "front_end_gfx" / "menu_screens" / "sw" / "demosplash.lbm"));

    std::vector<int16_t> tone;
    // Ten rounds of a sawtooth: each climbs by 800 a sample from -16000 to 15200 over 40 samples,
    // then drops back.
    for (int i = 0; i < 400; ++i) tone.push_back(static_cast<int16_t>((i % 40) * 800 - 16000));
    Bytes mono = kit_wav_mono16(11025, tone);
    // 128 is the middle of unsigned 8-bit sound, so this is silence: 256 bytes, or 128 frames of
    // two channels.
    Bytes stereo = kit_wav(2, 8000, 8, Bytes(256, 128));
    put("wav", "mono16", mono);
    put("wav", "stereo8", stereo);
    put("stream_wav", "mono16", mono);
    put("stream_wav", "stereo8", stereo);

    put("lkz_image", "small", kit_lkz_image(3, 2, {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 1, 1, 1}));
    KitBitWriter archive;
    // Every byte goes in as a literal, even the repeated letters of the third member. end() closes
    // each member before the next starts in the same run of bits.
    for (const char* member : {"first member", "second", "aaaaaaaaaaaaaaaaaaaaaaaa"}) {
        for (const char* c = member; *c; ++c) archive.literal(static_cast<uint8_t>(*c));
        archive.end();
    }
    put("lkz_archive", "three", archive.finish());
}

// Fills the game's global state, lets the game's own writers encode it and keeps the results as
// seeds. The order matters where one state gives two seeds: the plain one is taken before the
// state is changed.
void settings_and_devices(const fs::path& work)
{
    // Must come before the save, so that the settings file is written in the scratch directory and
    // not among a player's own files.
    host_set_user_dir(work.string());
    host_settings_reload();
    settings_record record{}; // as the game's own record starts: the defaults fill its words, not every byte
    default_settings(record);
    save_settings(record);
    put("settings_store", "defaults", read(host_settings_file()));
    Bytes bytes(SETTINGS_BYTES);
    // The same record in its byte form, which the settings_file harness writes out as KOB.DAT; the
    // seed above is the store's text.
    settings_to_bytes(record, bytes.data());
    put("settings_file", "defaults", bytes);

    uint8_t formation[FORMATION_FILE_SIZE];
    encode_formation(default_formation, formation);
    put("formation_file", "default", Bytes(formation, formation + FORMATION_FILE_SIZE));

    // A game saved at the start, and one a few rounds into a season.
    uint8_t game[GAME_FILE_SIZE];
    // Encoded before competition_state is touched below, which makes it the game at its start.
    encode_game(game);
    put("game_file", "start", Bytes(game, game + GAME_FILE_SIZE));
    competition_state.round = 5;
    // The order is turned round, team 15 first and team 0 last. Only team 3 is human, and the wins
    // run 0 to 4 over and over, so team 7 has 2.
    for (uint8_t t = 0; t < 16; ++t) {
        competition_state.order[t] = static_cast<uint8_t>(15 - t);
        competition_state.kinds[t] = t == 3 ? KIND_HUMAN : KIND_COMPUTER;
        competition_state.wins[t] = static_cast<uint8_t>(t % 5);
    }
    competition_state.order_count = 16;
    encode_game(game);
    put("game_file", "season_round_5", Bytes(game, game + GAME_FILE_SIZE));

    // The edited names of two clubs, one the last listed player with a bit,
    // and the training edits' owners; and a file of no names.
    load_original_names();
    // Taken after the original names are loaded and before a mask is set, so the image holds no
    // edited name.
    put("name_db", "none", name_db_image());
    set_player_name(league_team_at(3)->players[2], "Corwin Ashdale");
    set_player_name(league_team_at(12)->players[15], "Tobin Merriwether");
    // A club's mask has one bit for each player, at the player's index: players[2] of club 3 needs
    // bit 2, and players[15] of club 12 needs bit 15, the top of the 16-bit mask. A name and its
    // bit must be changed together.
    team_name_change_buffer[3] = 1 << 2;
    team_name_change_buffer[12] = 1 << 15;
    // The same 4 and 7 that change_files_and_texts gives to fill_slide_records.
    slide_db_owner = {{4, 7}, 0x5EED1234};
    put("name_db", "names", name_db_image());
    // The edits live in globals, so they are reset once the image is taken and do not run on into
    // the change files made later.
    reset_database_files();
    reset_league_data();

    devconfig_record device{"OpenGL", "640x480x32", 1, 1};
    std::string path = (work / "devconfig.dat").string();
    devconfig_write(path.c_str(), &device);
    put("devconfig", "windowed", read(path));

    // The braces make this one byte that holds the header's size in eights, not a vector of that
    // many bytes.
    Bytes recording{RECORDING_HEADER_BYTES / 8};
    // The header's records are all written from a fresh controller_record, through the game's own
    // put_recording_record.
    for (int i = 0; i < RECORDING_HEADER_RECORDS; ++i) {
        uint8_t header[RECORDING_RECORD_BYTES];
        controller_record controller{};
        put_recording_record(header, controller);
        recording.insert(recording.end(), header, header + RECORDING_RECORD_BYTES);
    }
    recording.insert(recording.end(), {1, 2, 0, 0, 4, 1, 3, 3, 0});
    put("input_recording", "header_and_three", recording);

    // Mixes what a text reader has to tell apart: a comment line, a value closed by a semicolon,
    // both kinds of line end, a # after a value and a line with no equals sign.
    put("config_text", "values", text("# set-up\nspeed = 1.5;\nscale = 2\r\ncount = 42\nname = Kestrel #\n7 8 9\n"));

    // The trailer is added to the text in place; the second seed goes without one, so the reader
    // meets both cases.
    Bytes checked = text("movie frames follow");
    kit_append_crcf(checked);
    put("crcf", "trailer", checked);
    put("crcf", "plain", text("no trailer here"));

    KitShape picture{"PIC ", {0x7B, 2, 2, 1, 1, Bytes(4, 3)}, {{0x6F, 0, 0, 0, 0, Bytes(4, 'c')}, {0x2A, 2, 0, 0, 0, Bytes(8, 9)}}};
    // Three half-byte pixels take two bytes with half a byte left over, so the two rows need the
    // four bytes given.
    KitShape nibbles{"NIB ", {0x7A, 3, 2, 0, 0, Bytes(4, 0x12)}, {}};
    put("shape_bank", "two_shapes", kit_shape_bank({picture, nibbles}));
    std::vector<KitGlyphBitmap> glyphs;
    std::string error;
    // Only A, B and ! are drawn, while the fonts below span codes 32 to 126, so most codes in the
    // range have no glyph. The ! is one pixel wide, the letters three.
    kit_parse_glyphs("A .#. #.# ###\nB ##. ### ##.\n! # # .\n", glyphs, error);
    put("engine_font", "one_bit", kit_fnt(kit_build_fnt(glyphs, 32, 126, 1, 1)));
    put("engine_font", "four_bit", kit_fnt(kit_build_fnt(glyphs, 32, 126, 4, 2)));
    put("shape_bank", "packed", kit_shape_bank({{"PAK ", {0xFB, 2, 2, 0, 0, {0x10, 0xFB, 0, 0, 4, 0, 0, 0}}, {}}}));
    // Ends the redirection begun at the top; change_files_and_texts sets up its own.
    host_set_user_dir("");
}

void archives_and_streams()
{
    std::vector<KitBigEntry> entries = {{"title.mad", text("movie bytes")}, {"logo.shp", text("shape")}, {"empty", {}}};
    // Each archive serves two readers, the one that takes it whole and the one that takes its
    // header. Its last entry has no bytes.
    for (int kind : {1, 2}) {
        Bytes big = kit_bigfile(entries, kind);
        put("big_archive", kind == 1 ? "short" : "long", big);
        put("big_header", kind == 1 ? "short" : "long", big);
    }
    Bytes chunks;
    kit_append_chunk(chunks, kit_chunk_type("MADk"), Bytes(300, 7));
    // Its type begins with the S and C that the stream_chunks harness filters on, so the seed has
    // data for the second tap as well as the first.
    kit_append_chunk(chunks, kit_chunk_type("SCDl"), Bytes(40, 1));
    kit_append_chunk(chunks, kit_chunk_type("MADm"), Bytes(9000, 3));
    // The end of the stream: a chunk with no payload, of the type that harness hands to
    // STREAM_queuemem.
    kit_append_chunk(chunks, kit_chunk_type("MADe"), {});
    put("stream_chunks", "movie", chunks);

    KitMoviePicture picture;
    picture.width = 48, picture.height = 32;
    // Luma rises by one a column, from -24 to 23, and cr by one a row, from -16 to 15, while cb
    // repeats every seven pixels. All three planes hold one value for each of the 1536 pixels.
    for (int i = 0; i < 48 * 32; ++i) {
        picture.y.push_back(i % 48 - 24.0);
        picture.cb.push_back(i % 7 - 3.0);
        picture.cr.push_back(i / 48 - 16.0);
    }
    Bytes key = kit_mad_keyframe_payload(picture, 6);
    // The payload needs the number it was made with, 6, as a byte in front of it; the delta below
    // gets the same one.
    key.insert(key.begin(), 6);
    put("mad_video", "key", key);
    KitMadBits copies;
    // Six rounds, as many as a 48 by 32 picture has blocks of 16 by 16 (three across, two down). A
    // round writes 1 + 2 + 4 + 1 + 6 = 14 bits, 84 in all, so the last byte is only half used.
    for (int m = 0; m < 6; ++m) copies.put(1, 1), copies.put(0b10, 2), copies.put(3, 4), copies.put(0, 1), copies.put(0, 6);
    Bytes delta = copies.bytes();
    delta.insert(delta.begin(), 6);
    put("mad_video", "copies", delta);

    // Two frames of a small movie with its sound, plain and compressed.
    KitMovie movie;
    KitMoviePicture small = picture;
    movie.frames = {small, small};
    // 22050 * 2 / 15 is 2940 samples, which at 22050 a second is the length of two frames at
    // fifteen a second.
    movie.sound.assign(22050 * 2 / 15, 1000);
    put("movie_file", "pcm", kit_mad(movie));
    // Only the sound's compression changes; the two frames stay as they are.
    movie.compression = 7;
    put("movie_file", "comp7", kit_mad(movie));
}

// Pictures, fonts and sprite sets of the hardware path.
void textures_and_fonts(const fs::path& data)
{
    // Five pixels across, so BMP rows need padding: 15 bytes become 16 at 24 bits, and 5 become 8
    // at 8 bits.
    KitPicture p = kit_picture(5, 3, 0xFF336699);
    // With the opposite corner below, this gives the 32-bit file three different top bytes: 0x80,
    // 0x00 and the 0xFF of the other pixels.
    p.at(0, 0) = 0x80FF0000;
    p.at(4, 2) = 0x00000000;
    put("tga", "plain32", kit_tga(p));
    put("tga", "packed24", kit_tga(p, {24, true, "id", 2, 0}));
    put("bmp", "rgb24", kit_bmp(p, 24));
    // Every pixel is index 1, the last entry of the two-colour palettes below.
    KitPicture indices = kit_picture(5, 3, 1);
    put("bmp", "indexed8", kit_bmp(indices, 8, {0x000000, 0xFFFFFF}));
    put("powerbar_bmp", "indexed8", kit_bmp(indices, 8, {0x000000, 0xFFFFFF}));
    // A 24-bit file for a reader of 8-bit bitmaps.
    put("powerbar_bmp", "rgb24", kit_bmp(p, 24));
    put("ppm", "comment", kit_ppm(p, 255, " seed"));
    put("font_metrics", "kit", read(data / "front_en" / "font" / "hw" / "NewSmall3.LKF"));
    KitHwFont small;
    small.page_count = 1, small.line_height = 9, small.space_width = 3, small.first = 'A';
    small.glyphs.resize(3);
    small.glyphs[2].page = 5; // a page the font does not have
    put("font_metrics", "small", kit_lkf(small));

    std::vector<KitSpriteFrame> frames(3);
    frames[1].page = 2;
    for (KitSpriteFrame& f : frames) f.width = 8, f.height = 4;
    Bytes header = kit_sph(frames), companion = kit_sprite_companion({25, 0, 50, 7});
    // The header's share of the input in 255ths, which sprite_frames turns back into its split.
    // Both divisions round down, so the split falls at the header's end or slightly before it: a
    // header of 100 bytes and a companion of 20 give 212, and 120 * 212 / 255 is 99.
    Bytes set{static_cast<uint8_t>(255 * header.size() / (header.size() + companion.size()))};
    set.insert(set.end(), header.begin(), header.end());
    set.insert(set.end(), companion.begin(), companion.end());
    put("sprite_frames", "set", set);
    std::vector<int16_t> pixels(9 * 3, 4);
    pixels[0] = -1;
    // The same pixels written twice, the second time with the writer's last flag set, so one bank
    // holds both forms.
    Bytes bank = kit_sw_sprite(9, 3, 1, 1, pixels), long_one = kit_sw_sprite(9, 3, 1, 1, pixels, true);
    bank.insert(bank.end(), long_one.begin(), long_one.end());
    // The second sprite starts where the first ends: the joined length less the second one's own.
    Bytes offsets = kit_sprite_companion({0, static_cast<uint32_t>(bank.size() - long_one.size())});
    Bytes banked{static_cast<uint8_t>(255 * bank.size() / (bank.size() + offsets.size()))};
    banked.insert(banked.end(), bank.begin(), bank.end());
    banked.insert(banked.end(), offsets.begin(), offsets.end());
    put("sprite_frames", "bank", banked);

    const fs::path sw = data / "front_en" / "font" / "sw";
    Bytes images = read(sw / "Ns2.SPR"), words = read(sw / "Ns2.DWD"), widths = read(sw / "Ns2.WTH");
    const size_t rest = images.size() + words.size() + widths.size();
    const uint8_t first = static_cast<uint8_t>(255 * images.size() / rest);
    // A share of what is left after the images, not of the whole, because software_font splits in
    // that order. For images of 600 bytes, words of 300 and widths of 100 the two bytes are 153
    // and 191, and the harness cuts at 600 and 899.
    const uint8_t second = static_cast<uint8_t>(255 * words.size() / (rest - images.size()));
    Bytes font{first, second};
    font.insert(font.end(), images.begin(), images.end());
    font.insert(font.end(), words.begin(), words.end());
    font.insert(font.end(), widths.begin(), widths.end());
    put("software_font", "kit", font);
}

void packed_data()
{
    // The repeated phrases give the LZ packer earlier text to copy from.
    std::string t = "kick it long, kick it long, handball short and kick it long";
    Bytes d(t.begin(), t.end());
    put("packed_data", "lz", kit_pack_lz(d));
    put("packed_data", "lz_extra", kit_pack_lz(d, true));
    std::vector<uint16_t> pixels(8 * 4);
    // Every third pixel, from the first on, is 0x07E0 and the others 0xF800, so the blocks hold
    // two colours each.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = i % 3 ? 0xF800 : 0x07E0;
    put("packed_data", "blocks", kit_pack_blocks(pixels, 8, 4));
    put("packed_data", "huff", kit_pack_huff(d));
    put("packed_data", "huff_sum", kit_pack_huff(d, 0x32));
    put("packed_data", "huff_double_sum", kit_pack_huff(d, 0x34, true));
    put("packed_data", "pairs", kit_pack_pairs(d));
    // Three equal bytes, four equal bytes, five that all differ and a single one, so runs and
    // plain bytes both occur.
    put("packed_data", "runs", kit_pack_runs(Bytes{0, 0, 0, 7, 7, 7, 7, 0x51, 0x52, 0x53, 0x54, 0x55, 9}));
}

// A replay of three ticks, saved by the game's own writer.
void replays(const fs::path& work)
{
    match_globals.men_per_team = 18;
    match_globals.match_state = PLAY_ON;
    // Room for four frames, one more than is recorded, so the buffer need not drop a tick before
    // the save.
    new_replay_node(4 * (REPLAY_FRAME_SIZE + REPLAY_NODE_SIZE));
    for (uint32_t t = 1; t <= 3; ++t) {
        // Each tick differs from the one before: x goes 100, 200, 300, and the ball passes through
        // slots 1, 2 and 3 of the other team.
        team_records[0].slots[2].x = static_cast<int16_t>(100 * t);
        match_globals.ball_holder = &team_records[1].slots[t];
        record_replay_frame(t);
    }
    const fs::path file = work / "seed.rpl";
    // Saved while the recorded frames still exist; free_replay_node comes after.
    save_replay_file(file.string().c_str(), 0);
    put("replay_file", "three_ticks", read(file));
    free_replay_node();
    clear_game_state_block();
}

// The league's change files as the game writes them, the kit's hints text,
// and the kit's palettes: a club's face colours and the flag colours.
void change_files_and_texts(const fs::path& work, const fs::path& data)
{
    // save_delta_db takes no path, and its file is read back from the scratch directory, so the
    // user directory has to be set first.
    host_set_user_dir(work.string());
    // Bits 0 and 15, the two ends of a club's mask; the other club has the four in the middle,
    // bits 4 to 7.
    team_name_change_buffer[2] = 0x8001;
    team_name_change_buffer[15] = 0x00F0;
    save_delta_db();
    put("delta_db", "two_clubs", read(work / DELTA_DB_FILE));
    reset_database_files();

    uint8_t slides[SLIDE_DB_BYTES];
    fill_slide_records(0, 4);
    fill_slide_records(1, 7);
    slide_records_to_bytes(slides);
    put("slide_db", "built_in_clubs", Bytes(slides, slides + SLIDE_DB_BYTES));
    reset_player_editor();
    host_set_user_dir("");

    put("hints_text", "kit", read(data / "front_en" / "lang" / "hints.txt"));
    put("hints_wrap", "kit", read(data / "front_en" / "lang" / "hints.txt"));
    put("event_script", "keys_and_pad",
        text("# a run\n300 keydown Escape\n400 keyup Escape\n500 key Return\n900 close\n"));
    put("event_script", "waits_and_follow",
        text("0 wait frames 2\n100 wait screen controller_setup\n200 follow\n300 key Return\n"));
    put("palette", "face_kit", read(data / "front_en" / "front_end_gfx" / "face palettes" / "TAL_face.pal"));
    put("palette", "flag_kit", read(data / "front_en" / "anim" / "flag.pal"));
}

// A club's names file: 136 sample records, a few of them empty.
void commentary_names()
{
    Bytes file;
    for (int r = 0; r < 136; ++r) {
        // Every fifth record, 27 of the 136, is a bare eight-byte head whose length is zero. The
        // others hold six samples of r * 100, at most 13500, which fits 16 bits. They are laid end
        // to end with no index.
        Bytes image = r % 5 == 4 ? Bytes{0, 0, 0, 0, 0x22, 0x56, 0x06, 0} : kit_adpcm_sample(std::vector<int16_t>(6, int16_t(r * 100)));
        file.insert(file.end(), image.begin(), image.end());
    }
    put("commentary_names", "club", file);
}

// A phrase or an effect: one sample image, ADPCM as the kit writes them, or PCM.
void sample_file()
{
    // Seven samples with wide jumps, among them -12000 to 30000, which strain a coder that stores
    // differences.
    put("sample_file", "adpcm", kit_adpcm_sample(std::vector<int16_t>{0, 900, -900, 4000, -12000, 30000, 7}));
    // Eight bytes of head that open with a length of 6, then the six bytes of sound.
    put("sample_file", "pcm", Bytes{6, 0, 0, 0, 0x22, 0x56, 0x02, 0, 1, 2, 3, 4, 5, 6});
}

void sound_patch()
{
    Bytes header = kit_mad_sound_header(22050, 1, 7, 56);
    // The first eight bytes are the chunk's own type and size; the harness hands the patch decoder
    // what follows them.
    put("sound_patch", "header", Bytes(header.begin() + 8, header.end()));
    // Zeros, as no samples come before the first packet.
    double history[2] = {0, 0};
    std::vector<int16_t> wave;
    // A ramp from -8000 to 8500. Its 56 samples fill two whole blocks of 28, the unit by which the
    // harness counts frames.
    for (int i = 0; i < 56; ++i) wave.push_back(static_cast<int16_t>(i * 300 - 8000));
    Bytes packet = kit_comp7_packet(wave, history);
    put("sound_patch", "blocks", Bytes(packet.begin() + 8, packet.end()));
}

} // namespace

void software_display()
{
    KitMesh m;
    // A square at depth 500 and a point behind its middle at 900. The first two faces make the
    // square, and the third reaches back to the point with the untextured material.
    m.vertices = {{-100, -100, 500}, {100, -100, 500}, {100, 100, 500}, {-100, 100, 500}, {0, 0, 900}};
    m.faces = {{0, 1, 2}, {0, 2, 3}, {0, 1, 4}};
    m.face_materials = {0, 0, 1};
    m.materials = {KitMeshMaterial{1, 1, 1, "tex.bmp"}, KitMeshMaterial{0.5f, 0.2f, 0.1f, ""}};
    m.uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0.5}};
    put("x_mesh", "two_materials", text(kit_x_mesh(m)));
    KitPicture p = kit_picture(6, 3);
    // Each of the 18 pixels has its own index, so they stay distinct although the palette's
    // colours are all 0.
    for (uint32_t i = 0; i < 18; ++i) p.pixels[i] = i;
    put("mesh_texture", "indexed8", kit_bmp(p, 8, std::vector<uint32_t>(256, 0)));
    std::vector<KitManFrame> frames;
    // 11 tags of 256 frames each make 2816 frames, kept to one pixel apiece so that the seed stays
    // small.
    for (int t = 0; t < 11; ++t)
        for (int v = 0; v < 256; ++v) {
            KitManFrame f;
            f.tag = uint8_t(t);
            f.width = 1;
            f.height = 1;
            f.texels = {7};
            frames.push_back(f);
        }
    Bytes shared = kit_man_sprites(frames, nullptr);
    std::array<std::array<uint32_t, 256>, 3> tables{};
    for (auto& t : tables) t.fill(11);
    Bytes dwd = kit_team_dwd(tables);
    // kob.spr in the first half, the table (padded to the same length) in the second.
    Bytes both(shared.begin(), shared.end());
    // The harness cuts its input at size / 2, so both halves must be of one length. resize would
    // also cut a table longer than the sprites, so the sprites must be the larger part.
    dwd.resize(shared.size(), 0);
    both.insert(both.end(), dwd.begin(), dwd.end());
    put("sw_sprites", "shared_and_table", both);
}

// Runs the makers one after another in a single process, so the game state they set is shared
// between them. Those that call the game's file writers get the scratch directory; the kit's data
// directory is only read.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR KIT_DATA_DIR\n", argv[0]);
        return 2;
    }
    g_corpus = argv[1];
    // Beside the corpus, not in it, so that the replay test does not take it for a reader's
    // directory. A trailing slash on the argument would put it inside until it is removed below.
    fs::path work = fs::path(argv[1]).parent_path() / ".seed-work";
    fs::create_directories(work);
    language(argv[2]);
    models(argv[2]);
    pictures_and_sounds(argv[2]);
    textures_and_fonts(argv[2]);
    settings_and_devices(work);
    archives_and_streams();
    packed_data();
    replays(work);
    change_files_and_texts(work, argv[2]);
    sound_patch();
    commentary_names();
    sample_file();
    software_display();
    // Every file written here has been read back into a seed by now.
    fs::remove_all(work);
    return 0;
}
