// Plays a match through the display and saves one frame from each camera
// preset as a TGA: matchshot [out prefix] [ticks] [seed] [time of day]
// (SDL_VIDEODRIVER=offscreen draws without a window; the data directory as
// for the game, and failing that its build's own). With --software first it plays the match headless and
// draws one frame of it on the 8-bit software path into an 8-bit BMP:
// matchshot --software [out.bmp] [ticks] [seed] [camera view]. With --replay first it plays
// the match, opens the replay screen, plays the replay for a second and saves
// what the replay camera shows: matchshot --replay [out.tga] [ticks] [seed].
#include "gl3d/sprite_queue.h"
#include "gl3d/sprite_sets.h"
#include "match/match_driver.h"
#include "app/startup.h"
#include "display/camera_presets.h"
#include "display/match_scene.h"
#include "gl3d/display_device.h"
#include "gl3d/gl.h"
#include "gl3d/render_state.h"
#include "host/file_util.h"
#include "host/paths.h"
#include "host/process.h"
#include "host/quoted.h"
#include "host/picture.h"
#include "host/render_device.h"
#include "match/match_flow.h"
#include "match/match_hooks.h"
#include "match/match_records.h"
#include "platform/app_state.h"
#include "platform/language.h"
#include "platform/settings.h"
#include "screen/screen.h"
#include "screen/screen_flip.h"
#include "screen/surface.h"
#include "display/screenshot.h"
#include "display/replay_screen.h"
#include "gl3d/hw_camera.h"
#include "platform/mouse.h"
#include "matchscreen/match_screen.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The match screen's own frame, caught before it is shown (showing clears it).
std::vector<uint32_t>* caught_picture;
bool caught;
void catch_and_present()
{
    HostRenderDevice* device = gl_render_device();
    caught = device && caught_picture && device->read_picture(caught_picture->data());
    present_and_clear();
}

// Says why a picture could not be written, or could not be had, on the
// standard error: a tool that ends with 1 says why.
void say_not_saved(const std::string& path, const std::string& why)
{
    std::fprintf(stderr, "matchshot: cannot write %s: %s\n", host_quoted_path(path).c_str(), why.c_str());
}

// The picture as a 32-bit TGA, written whole or not at all (beside its name,
// then renamed onto it): no picture is left cut short by a full disk or a
// file-size limit.
bool save_tga(const std::string& path, const std::vector<uint32_t>& pixels)
{
    std::vector<uint8_t> file = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, PICTURE_WIDTH & 255, PICTURE_WIDTH >> 8,
                                 PICTURE_HEIGHT & 255, PICTURE_HEIGHT >> 8, 32, 0x28};
    file.reserve(file.size() + pixels.size() * 4);
    for (uint32_t p : pixels) file.insert(file.end(), {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16), 255});
    if (host_replace_file(path, file.data(), file.size())) return true;
    say_not_saved(path, host_save_error_text(errno, path));
    return false;
}

// A run killed while it wrote a picture (a kill cannot be caught) left the
// picture's temporary beside it, under a name no later run writes: a run's
// start removes those that runs no longer running left of the pictures it
// writes itself, beside them, as the game does in its user folder. One a run
// still running writes stays, and so does any other file there (another
// picture, whatever its kind, may be the person's own).
void remove_unfinished_pictures(const std::string& folder, const std::vector<std::string>& pictures)
{
    const int removed = host_remove_stale_saves(folder, [&](const std::string& name) {
        return std::find(pictures.begin(), pictures.end(), name) != pictures.end();
    });
    if (removed > 0)
        std::fprintf(stderr, "matchshot: removed %d unfinished picture%s that an earlier run left in %s\n", removed,
                     removed == 1 ? "" : "s", host_quoted_path(folder).c_str());
}

// As the match hand-over does: the HUD's club names are language texts.
void load_texts()
{
    select_language(0);
    if (get_text(0)[0] == 0) load_language_text();
}

// The harness's 8-bit frame: the match played headless on the software
// path, then one frame of the match screen drawn as the game draws it.
// Puts the match camera on a preset view, placed for the ball as the match
// screen does.
void choose_camera_view(CameraView view)
{
    match_hooks.camera.set_camera_view(view);
    const BallState& b = ball_state;
    setup_all_camera_presets(static_cast<int32_t>((b.x >> 16) * 0.390625), static_cast<int32_t>((b.z >> 16) * 0.390625),
                             static_cast<int32_t>((b.y >> 16) * 0.390625));
}

// Plays the match on to the tick asked for, drawing nothing. A banner goes
// down by the frames drawn, so it is stepped as a frame every three ticks
// would step it: the toss's banner is gone by open play, not left over it.
void play_to(int32_t ticks)
{
    for (int32_t t = 0; t < ticks && !headless_match_over(); ++t) {
        headless_match_tick();
        if (t % 3 != 2) continue;
        match_globals.ticks_last_frame = 3;
        presentation::update_message_banner();
    }
}

int software_shot(const std::string& path, int32_t ticks, const MatchRunSettings& s, int32_t view)
{
    if (!host_init()) {
        std::fprintf(stderr, "matchshot: the system layer could not start\n");
        return 1;
    }
    app_active = 1;
    init_screen_format(0, 0);
    load_texts();
    // The software path's own player model and animations.
    headless_match_load_data(0);
    sprite_hardware_switch = 0;
    set_sprite_set_mode(0);
    flip_surface = surface_new(PICTURE_WIDTH, PICTURE_HEIGHT, 8, 0, 0, 0, 0);
    back_surface = surface_new(PICTURE_WIDTH, PICTURE_HEIGHT, 8, 0, 0, 0, 0);
    install_match_hooks();
    headless_match_setup(s);
    // The last ticks before the frame are drawn as the match screen draws
    // them, a frame every three ticks: a camera view of its own settles, and
    // the HUD slides in by the ticks of each frame (its clock and score panel
    // from off the screen's edge).
    const int32_t framed = std::min(ticks, 48);
    play_to(ticks - framed);
    if (view >= 0) choose_camera_view(static_cast<CameraView>(view));
    for (int t = 0; t < framed && !headless_match_over(); ++t) {
        headless_match_tick();
        if (t % 3 != 2) continue;
        match_tick_record.due = 3;
        render_match_frame();
    }
    match_tick_record.due = 0;
    render_match_frame();
    const bool saved = write_bmp(back_surface, path.c_str()) != 0;
    if (!saved) say_not_saved(path, host_save_error_text(errno, path));
    const BallState& b = ball_state;
    std::printf("software frame %s: state %s ball %d %d %d\n", host_quoted_path(path).c_str(),
                match_state_name(match_globals.match_state), b.x >> 16, b.y >> 16, b.z >> 16);
    match_hooks.models.release_match_resources();
    return saved ? 0 : 1;
}

// The replay screen's picture a second into the replay.
int replay_shot(const std::string& path, HostRenderDevice* device, std::vector<uint32_t>& pixels)
{
    open_replay_screen();
    // As the match screen does: the HUD's sprites go through the gated queue.
    enable_sprite_queue();
    uint32_t now = 1000;
    replay_screen.stamp_a = now;
    for (int f = 0; f < 50; ++f) {
        replay_screen_frame(now += 20);
        present_and_clear();
        replay_panel_pass(mouse_state.x, mouse_state.y, 0, 0);
        begin_scene();
        draw_3d_frame();
        end_scene();
    }
    const CameraPreset* c = current_camera;
    std::printf("position %.0f %.0f %.0f\n", c->position[0], c->position[1], c->position[2]);
    std::printf("view %d ball %d %d %d camera %d %d %d looks at %.0f %.0f %.0f\n", camera_view, ball_state.x >> 16,
                ball_state.y >> 16, ball_state.z >> 16, camera_globals.x, camera_globals.y, camera_globals.z,
                c ? c->look_at[0] : 0.0, c ? c->look_at[1] : 0.0, c ? c->look_at[2] : 0.0);
    const bool read = device && device->read_picture(pixels.data());
    if (!read) say_not_saved(path, "the display gave back no picture");
    const bool ok = read && save_tga(path, pixels);
    close_replay_screen();
    return ok ? 0 : 1;
}

void usage(std::FILE* to)
{
    std::fprintf(to,
                 "usage: matchshot [--fights N] [out prefix] [ticks] [seed] [time of day] [pitch quality]\n"
                 "         plays a match and saves a frame from each camera preset: <prefix>_view<N>.tga\n"
                 "       matchshot --software [out.bmp] [ticks] [seed] [camera view] [quarter minutes]\n"
                 "         plays the match headless and draws one frame on the 8-bit software path\n"
                 "       matchshot --replay [out.tga] [ticks] [seed]\n"
                 "         plays the match, then saves what the replay camera shows a second into the replay\n"
                 "--fights N first sets the match's fights level (0 to 100) in any of the three.\n"
                 "Each number, and what stands when it is not given: ticks 0 to 2147483647 (400), seed 0 to\n"
                 "4294967295 (12345), time of day 0 night, 1 afternoon, 2 evening or 3 drawn from the seed (1),\n"
                 "pitch quality 0 to 2 (2), camera view 0 to %d (the match's own), quarter minutes 1 to 60 (2).\n"
                 "SDL_VIDEODRIVER=offscreen draws without a window; the data set as for the game, else its build's.\n",
                 CAMERA_PRESETS - 1);
}

// A number of the command line and the values it may take.
struct NumberArgument {
    const char* what;
    long long lo, hi;
};
constexpr NumberArgument TICKS{"ticks", 0, INT32_MAX}, SEED{"seed", 0, UINT32_MAX}, TIME_OF_DAY{"time of day", 0, 3},
    PITCH_QUALITY{"pitch quality", 0, 2}, CAMERA_VIEW{"camera view", 0, CAMERA_PRESETS - 1},
    QUARTER_MINUTES{"quarter minutes", 1, 60}, FIGHTS{"fights level", 0, 100};

// The text as a whole number within the argument's values; or false, said
// on the standard error. A number not taken would play a match of its own
// (atoi reads "abc" as 0) or one the game never plays.
bool read_number(const char* text, const NumberArgument& a, long long* value)
{
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (*text != '\0' && *end == '\0' && errno == 0 && v >= a.lo && v <= a.hi) {
        *value = v;
        return true;
    }
    std::fprintf(stderr, "matchshot: %s: %s is not a whole number from %lld to %lld\n", a.what, host_quoted(text).c_str(),
                 a.lo, a.hi);
    return false;
}

enum Form { FRAMES, SOFTWARE, REPLAY };

} // namespace

int main(int argc, char** argv)
{
    // --fights N first: the match's fights level (0 to 100), to find a fight.
    long long fights = -1;
    if (argc > 1 && std::strcmp(argv[1], "--fights") == 0) {
        if (argc < 3 || !read_number(argv[2], FIGHTS, &fights)) {
            if (argc < 3) std::fprintf(stderr, "matchshot: --fights takes the fights level (0 to 100)\n");
            usage(stderr);
            return 2;
        }
        argv[2] = argv[0];
        argc -= 2, argv += 2;
    }
    // An option the harness does not know would be taken for a file name
    // and a whole match played for nothing.
    if (argc > 1 && argv[1][0] == '-' && std::strcmp(argv[1], "--software") != 0 &&
        std::strcmp(argv[1], "--replay") != 0) {
        const bool help = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
        if (!help) std::fprintf(stderr, "matchshot: unknown option %s\n", host_quoted(argv[1]).c_str());
        usage(help ? stdout : stderr);
        return help ? 0 : 2;
    }
    const Form form = argc > 1 && std::strcmp(argv[1], "--software") == 0 ? SOFTWARE
                      : argc > 1 && std::strcmp(argv[1], "--replay") == 0 ? REPLAY
                                                                          : FRAMES;
    if (form != FRAMES) --argc, ++argv;
    if (argc > 1 && argv[1][0] == '-') {
        std::fprintf(stderr, "matchshot: unknown option %s (the options come first)\n", host_quoted(argv[1]).c_str());
        usage(stderr);
        return 2;
    }
    // The numbers after the picture's name, each checked, before any match
    // is played: -1 for one not given.
    const std::vector<NumberArgument> numbers[] = {{TICKS, SEED, TIME_OF_DAY, PITCH_QUALITY},
                                                   {TICKS, SEED, CAMERA_VIEW, QUARTER_MINUTES},
                                                   {TICKS, SEED}};
    const std::vector<NumberArgument>& asked = numbers[form];
    if (argc > 2 + static_cast<int>(asked.size())) {
        std::fprintf(stderr, "matchshot: more arguments than it takes, from %s\n",
                     host_quoted(argv[2 + asked.size()]).c_str());
        usage(stderr);
        return 2;
    }
    long long given[4] = {-1, -1, -1, -1};
    for (int i = 2; i < argc; ++i)
        if (!read_number(argv[i], asked[i - 2], &given[i - 2])) {
            usage(stderr);
            return 2;
        }
    const std::string picture = argc > 1 ? argv[1] : form == SOFTWARE ? "frame_sw.bmp" : "frame";
    const int32_t ticks = given[0] >= 0 ? static_cast<int32_t>(given[0]) : 400;
    MatchRunSettings s;
    if (fights >= 0) s.fights_level = static_cast<int32_t>(fights);
    if (given[1] >= 0) s.seed = static_cast<uint32_t>(given[1]);

    // The data set beside the program, else this build's own, else said in words.
    host_set_build_data_dir(KOB_BUILD_DATA_DIR);
    if (const std::string missing = host_data_dir_problem(LANGUAGE_FILE); !missing.empty()) {
        std::fputs(missing.c_str(), stderr);
        return 1;
    }
    // The pictures this run writes, in the folder it writes them to.
    const std::filesystem::path path(picture);
    const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
    std::vector<std::string> pictures;
    if (form != FRAMES)
        pictures.push_back(path.filename().string());
    else
        for (int view = 0; view < CAMERA_PRESETS; ++view)
            pictures.push_back(path.filename().string() + "_view" + std::to_string(view) + ".tga");
    remove_unfinished_pictures(folder, pictures);

    if (form == SOFTWARE) {
        if (given[3] >= 0) s.quarter_minutes = static_cast<int32_t>(given[3]);
        return software_shot(picture, ticks, s, static_cast<int32_t>(given[2]));
    }
    if (form == FRAMES && given[2] >= 0) s.time_of_day = static_cast<uint8_t>(given[2]);
    user_settings.pitch_render_quality = form == FRAMES && given[3] >= 0 ? static_cast<uint32_t>(given[3]) : 2;
    host_init();
    init_screen_format(0, 0);
    load_texts();
    reinit_3d_framework();
    // As start-up does: the 3D path draws its sprites in hardware.
    sprite_hardware_switch = use_3d_hardware;
    set_sprite_set_mode(use_3d_hardware);
    install_match_hooks();
    load_small_models();
    if (form == REPLAY) new_replay_node(1u << 20);
    headless_match_setup(s);
    play_to(ticks);
    HostRenderDevice* device = gl_render_device();
    std::vector<uint32_t> pixels(size_t(PICTURE_WIDTH) * PICTURE_HEIGHT);
    if (form == REPLAY) {
        const int code = replay_shot(picture, device, pixels);
        match_hooks.models.release_match_resources();
        return code;
    }
    caught_picture = &pixels;
    match_hooks.screen.present_frame = catch_and_present;
    int saved = 0;
    for (int view = 0; view < CAMERA_PRESETS; ++view) {
        choose_camera_view(static_cast<CameraView>(view));
        const BallState& b = ball_state;
        // Frames as the match screen draws them, three ticks apart (the HUD
        // slides by the ticks of each frame): the scene, then the HUD.
        caught = false;
        for (int t = 0; t < 90 && !headless_match_over(); ++t) {
            headless_match_tick();
            if (t % 3 != 2) continue;
            match_tick_record.due = 3;
            render_match_frame();
        }
        const std::string name = picture + "_view" + std::to_string(view) + ".tga";
        if (!caught) {
            say_not_saved(name, headless_match_over() ? "the match was over before its frame was drawn"
                                                      : "the display gave back no picture");
            continue;
        }
        if (save_tga(name, pixels)) ++saved;
        std::printf("view %d state %s ball %d %d %d camera %d %d %d\n", view, match_state_name(match_globals.match_state),
                    b.x >> 16, b.y >> 16, b.z >> 16, camera_globals.x, camera_globals.y, camera_globals.z);
    }
    // As the match screen does at the match's end: the scene's textures
    // leave the device before the program does.
    match_hooks.models.release_match_resources();
    return saved == CAMERA_PRESETS ? 0 : 1;
}
