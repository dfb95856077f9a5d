// The match on the 8-bit software display: a match set up from the kit's
// data set on the software path, drawn by the frame loop into the back
// surface, and the frame's helpers.
#include "matchscreen/match_picture_fixture.h"
#include "display/hud.h"
#include "host/host_test_hooks.h"
#include "host/paths.h"
#include "display/match_scene.h"
#include "display/men_display.h"
#include "gl3d/angle_maths.h"
#include "gl3d/camera_globals.h"
#include "display/screenshot.h"
#include "gl3d/sprite_queue.h"
#include "gl3d/sprite_sets.h"
#include "match/game_tick.h"
#include "match/match_driver.h"
#include "match/match_hooks.h"
#include "match/match_records.h"
#include "match/match_setup.h"
#include "match/ball.h"
#include "match/formation.h"
#include "match/match_flow.h"
#include "players/anim_names.h"
#include "players/behaviour_handlers.h"
#include "players/contest_groups.h"
#include "matchscreen/match_screen.h"
#include "model/skeleton.h"
#include "matchscreen/sw_match_frame.h"
#include "platform/app_state.h"
#include "platform/controllers.h"
#include "platform/exit_trap.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/tick_timer.h"
#include "screen/fonts.h"
#include "screen/screen.h"
#include "screen/screen_flip.h"
#include "screen/surface.h"
#include "swrender/sw_display_list.h"
#include "swrender/sw_resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <cstring>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <fstream>
#include <string>
#include <vector>

namespace sw_match_frame_test {
namespace {

uint64_t frame_hash(const Surface* s)
{
    uint64_t h = 1469598103934665603ull;
    for (int32_t y = 0; y < s->height; ++y)
        for (int32_t x = 0; x < s->width; ++x) {
            h ^= s->pixels[static_cast<size_t>(y) * s->pitch + x];
            h *= 1099511628211ull;
        }
    return h;
}

int32_t count_colour(const Surface* s, uint8_t colour)
{
    int32_t n = 0;
    for (int32_t y = 0; y < s->height; ++y)
        for (int32_t x = 0; x < s->width; ++x) n += s->pixels[static_cast<size_t>(y) * s->pitch + x] == colour;
    return n;
}

uint8_t pixel(int32_t x, int32_t y) { return back_surface->pixels[static_cast<size_t>(y) * back_surface->pitch + x]; }

int presents;
int escape_after;

class SoftwareMatch : public ::testing::Test {
protected:
    // The software path's own player model ("sw display\swtest.pgf") and
    // animations ("safs"), read once for the suite; the hardware path's
    // again after it.
    static void SetUpTestSuite() { headless_match_load_data(0); }
    static void TearDownTestSuite() { headless_match_load_data(1); }
    void SetUp() override
    {
        clear_input_and_screen();
        use_3d_hardware = 0;
        sprite_hardware_switch = 0;
        set_sprite_set_mode(0); // the HUD's sets are the software banks
        // What an earlier match on this screen left: the flipped buffer, the
        // text images and the queued sprites.
        back_buffer_index = 1;
        clear_text_sprites();
        reset_sprite_queues();
        flip_surface = surface_new(640, 480, 8, 0, 0, 0, 0);
        back_surface = surface_new(640, 480, 8, 0, 0, 0, 0);
        install_match_hooks();
        first_alloc_count = alloc_count;
        headless_match_setup(MatchRunSettings{});
        // The clock panel in place, so that frame follows frame unchanged.
        clock_panel.offset = 0;
        clock_panel.step = 2;
        presents = 0;
        escape_after = -1;
    }
    void TearDown() override
    {
        if (sprite_scaling_work) presentation::release_match_resources();
        reset_sw_display_lists();
        reset_sprite_queues();
        clear_match_hooks();
        std::memset(key_state, 0, sizeof key_state);
        surface_delete(flip_surface);
        surface_delete(back_surface);
        flip_surface = back_surface = nullptr;
        use_3d_hardware = 1;
        set_sprite_set_mode(1);
    }
    int32_t first_alloc_count = 0;
};

} // namespace

TEST_F(SoftwareMatch, AFrameOfPlayDrawnInSoftware)
{
    ASSERT_NE(sprite_scaling_work, nullptr) << "the set-up loaded the software graphics";
    ASSERT_EQ(presentation::use_3d_hardware(), 0);
    // The coin toss: both sides lined up, the captains in the centre.
    for (int i = 0; i < 4200 && match_globals.match_state != CAPTAINS_MEET; ++i)
        headless_match_tick();
    ASSERT_EQ(match_globals.match_state, CAPTAINS_MEET);
    match_globals.radar_shown = 1;
    render_match_frame();
    if (const char* dir = std::getenv("KOB_TEST_SCRATCH"))
        write_bmp(back_surface, (std::string(dir) + "/sw_match_frame.bmp").c_str());
    if (const char* keep = std::getenv("KOB_SW_MATCH_FRAME_OUT")) write_bmp(back_surface, keep);
    // The home kit (club 0), the away kit (club 1, second colour), the umpires'
    // yellow and the pitch's line white all show.
    EXPECT_GT(count_colour(back_surface, 96), 0) << "home kit";
    EXPECT_GT(count_colour(back_surface, 160), 0) << "umpires";
    EXPECT_GT(count_colour(back_surface, 12), 0) << "lines and radar rim";
    const uint64_t hash = frame_hash(back_surface);
    // Drawn again from the same match, the frame is the same. (The hash
    // follows the match too: a change to play moves the men in it.)
    render_match_frame();
    EXPECT_EQ(frame_hash(back_surface), hash);
    EXPECT_EQ(hash, 0x5992ba4f0ae4a128ull) << std::hex << hash;
}

TEST_F(SoftwareMatch, EscLeavesAtOnceWithTheScreenFadedOut)
{
    // One tick a frame, whatever the wall clock does; the frames are shown
    // by the software flip and counted.
    create_timer(62, 1, &match_tick_record, game_tick, 0);
    escape_after = 30;
    match_hooks.screen.present_frame = [] {
        flip_screen();
        if (++presents == escape_after) key_state[KEY_ESCAPE] = 0x80;
    };
    play_match(INIT_NEW_MATCH);
    EXPECT_EQ(match_globals.init_mode, 3);
    EXPECT_TRUE(match_globals.flow_flags & LEAVE);
    EXPECT_EQ(match_globals.closing_transition_running, 0) << "no screen transition on this path";
    EXPECT_EQ(presents, 30) << "the loop ends after the ticks of the frame that read Esc";
    for (const PaletteEntry& p : display_palette)
        ASSERT_EQ(p.red | p.green | p.blue, 0) << "faded to black before leaving";
    EXPECT_EQ(sprite_scaling_work, nullptr) << "the match's software buffers are released";
    EXPECT_EQ(message_keys_enabled, 1u);
}

// Drawing reads the match and never moves it: a match played through the
// frame loop with the display's hooks, drawing every frame, passes through
// the same records as the same seed played with no display at all.
namespace {
std::vector<uint32_t> drawn_digests;
int32_t ticks_run;

void digest_tick(uint32_t tick)
{
    const bool halted = match_globals.ticks_halted != 0;
    game_tick(tick);
    if (!halted && ++ticks_run % 256 == 0) drawn_digests.push_back(headless_match_hash());
}
} // namespace

TEST_F(SoftwareMatch, ADrawnMatchPlaysAsAHeadlessOne)
{
    constexpr int32_t kTicks = 4096;
    // The frame loop, one tick a frame, until kTicks have run; the digests.
    const auto play = [] {
        drawn_digests.clear();
        ticks_run = 0;
        presents = 0;
        create_timer(62, 1, &match_tick_record, digest_tick, 0);
        play_match(INIT_NEW_MATCH);
        std::memset(key_state, 0, sizeof key_state);
        return std::vector<uint32_t>(drawn_digests.begin(), drawn_digests.begin() + kTicks / 256);
    };
    match_hooks.screen.present_frame = [] {
        flip_screen();
        ++presents;
        if (ticks_run >= kTicks) key_state[KEY_ESCAPE] = 0x80;
    };
    const std::vector<uint32_t> drawn = play();
    EXPECT_GE(presents, kTicks) << "a frame drawn for every tick";

    // The same seed with no display at all: nothing is drawn or shown.
    clear_match_hooks();
    match_hooks.screen.present_frame = [] {
        ++presents;
        if (ticks_run >= kTicks) key_state[KEY_ESCAPE] = 0x80;
    };
    headless_match_setup(MatchRunSettings{});
    EXPECT_EQ(play(), drawn);
}

// The pixels of a box of the back surface.
std::vector<uint8_t> box_of(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    std::vector<uint8_t> v;
    for (int32_t y = std::max(0, top); y < std::min(480, bottom); ++y)
        for (int32_t x = std::max(0, left); x < std::min(640, right); ++x) v.push_back(pixel(x, y));
    return v;
}

// The 8-bit frame at a scored moment carries the HUD's text: the two scores
// in the score panel, the clock under it, and a man's name at his feet. Each
// is shown by the frame changing where it stands, and only there, when the
// score, the clock or the labels change.
TEST_F(SoftwareMatch, AFrameAtAScoreShowsTheScoreTheClockAndAName)
{
    MatchGlobals& m = match_globals;
    auto points = [] { return team_records[0].points + team_records[1].points; };
    // Seed 24's home side kicks a goal at tick 5,299 on the 8-bit path.
    MatchRunSettings settings;
    settings.seed = 24;
    headless_match_setup(settings);
    for (int i = 0; i < 60000 && !points() && !headless_match_over(); ++i) headless_match_tick();
    ASSERT_GT(points(), 0) << "a score came";
    // The frames as the screen draws them, three ticks a frame, until the
    // clock panel has slid in; then frames of no ticks, which move nothing.
    for (int i = 0; i < 20; ++i) {
        match_tick_record.due = 3;
        render_match_frame();
    }
    ASSERT_EQ(clock_panel.offset, 0) << "the clock panel slid in";
    auto frame = [] {
        match_tick_record.due = 0;
        render_match_frame();
    };

    // The scores: a point more for the home team changes its row of the
    // panel (x 90, 8 below the panel's top) and nothing else.
    frame();
    const std::vector<uint8_t> before = box_of(0, 0, 640, 480);
    const std::vector<uint8_t> home_score = box_of(88, 6, 140, 26);
    const std::vector<uint8_t> away_score = box_of(88, 30, 140, 50);
    team_records[0].points += 1;
    frame();
    EXPECT_NE(box_of(88, 6, 140, 26), home_score) << "the home score";
    EXPECT_EQ(box_of(88, 30, 140, 50), away_score) << "the away score stays";
    team_records[0].points -= 1;
    frame();
    EXPECT_EQ(box_of(0, 0, 640, 480), before) << "the frame as it was";

    // The clock at x 80, 60 down: ten seconds on changes it.
    const std::vector<uint8_t> clock = box_of(78, 58, 140, 80);
    m.period_clock += m.period_clock > 1000 ? -620 : 620;
    frame();
    EXPECT_NE(box_of(78, 58, 140, 80), clock) << "the clock";

    // A name: every home man labelled, the one nearest the middle of the
    // picture in front of the camera gets his name at his feet.
    PlayerSlot* shown = nullptr;
    int32_t at[2] = {0, 0};
    for (PlayerSlot& man : team_records[0].slots) {
        int32_t xy[2];
        if (&man - team_records[0].slots >= GROUND_MEN || man.busy_flag || !man.person) continue;
        if (!project_man_to_screen(man, xy, nullptr) || xy[0] < 100 || xy[0] > 540 || xy[1] < 120 || xy[1] > 400)
            continue;
        if (!shown || std::abs(xy[0] - 320) < std::abs(at[0] - 320)) shown = &man, at[0] = xy[0], at[1] = xy[1];
    }
    ASSERT_NE(shown, nullptr) << "a home man in the picture";
    team_records[0].name_labels = 0;
    team_records[1].name_labels = 0;
    frame();
    const std::vector<uint8_t> unlabelled = box_of(at[0] - 80, at[1], at[0] + 80, at[1] + 20);
    team_records[0].name_labels = 1;
    frame();
    const std::vector<uint8_t> labelled = box_of(at[0] - 80, at[1], at[0] + 80, at[1] + 20);
    int32_t changed = 0;
    for (size_t i = 0; i < labelled.size(); ++i) changed += labelled[i] != unlabelled[i];
    EXPECT_GT(changed, 30) << "his name's letters under him";
    if (const char* dir = std::getenv("KOB_TEST_SCRATCH"))
        write_bmp(back_surface, (std::string(dir) + "/sw_match_frame_scored.bmp").c_str());
}

TEST_F(SoftwareMatch, CtrlKeysTurnTheRadarAndTheLinesInTheFrame)
{
    headless_match_run(200);
    struct Case {
        uint8_t key;
        const char* what;
    } cases[] = {{KEYCODE_R, "radar"}, {KEYCODE_L, "pitch lines"}};
    for (const Case& c : cases) {
        const int32_t radar = match_globals.radar_shown, lines = sw_ground_display_flag;
        key_state[c.key] = key_state[KEYCODE_LCTRL] = 0x80;
        render_match_frame();
        EXPECT_EQ(match_globals.radar_shown != radar, c.key == KEYCODE_R) << c.what;
        EXPECT_EQ(sw_ground_display_flag != lines, c.key == KEYCODE_L) << c.what;
        EXPECT_EQ(key_state[c.key] | key_state[KEYCODE_LCTRL], 0) << c.what << ": the keys are taken";
        // Without Ctrl nothing turns.
        key_state[c.key] = 0x80;
        render_match_frame();
        EXPECT_EQ(match_globals.radar_shown != radar, c.key == KEYCODE_R) << c.what;
        EXPECT_EQ(sw_ground_display_flag != lines, c.key == KEYCODE_L) << c.what;
        key_state[c.key] = 0;
    }
    sw_ground_display_flag = 1;
}

TEST_F(SoftwareMatch, RadarDotsOnlyInsideTheOvalAndNoBallDotWhileHeld)
{
    MatchGlobals& m = match_globals;
    m.radar_shown = 1;
    m.ball_holder = nullptr;
    m.umpire_with_ball = nullptr;
    // Every man and umpire over the boundary, the ball on the centre.
    for (TeamRecord& t : team_records)
        for (PlayerSlot& man : t.slots) man.x = 25000, man.y = 0;
    for (PlayerSlot& u : official_slots) u.x = 25000, u.y = 0;
    ball_state.x = ball_state.y = 0;
    team_records[0].slots[3].x = 2048, team_records[0].slots[3].y = -1024;
    clear_frame_surface(back_surface);
    draw_sw_radar();
    EXPECT_EQ(pixel(radar_screen_x(0), radar_screen_y(0)), 162) << "the loose ball";
    EXPECT_EQ(pixel(radar_screen_x(2048), radar_screen_y(-1024)), 96) << "the one man inside, in his kit";
    EXPECT_EQ(count_colour(back_surface, 160), 0) << "umpires outside have no dot";
    m.ball_holder = &team_records[0].slots[3];
    clear_frame_surface(back_surface);
    draw_sw_radar();
    EXPECT_NE(pixel(radar_screen_x(0), radar_screen_y(0)), 162) << "no ball dot while held";
    EXPECT_EQ(pixel(radar_screen_x(2048), radar_screen_y(-1024)), 12) << "the holder's dot";
}

TEST_F(SoftwareMatch, TheBallIsPlacedOnlyWhenNoPoseCarriesIt)
{
    headless_match_run(120);
    MatchGlobals& m = match_globals;
    m.ball_holder = nullptr;
    m.umpire_with_ball = nullptr;
    draw_sw_men_and_ball();
    EXPECT_EQ(m.ball_in_hand, 0);
    EXPECT_EQ(m.ball_shown, 1);
}

// The pixels a man drawn alone covers: how many pieces they fall into
// (touching at an edge or a corner) and their bounding box.
struct ManPicture {
    int32_t pieces = 0, left = 640, top = 480, right = -1, bottom = -1;
};

ManPicture man_picture(const Surface* s)
{
    ManPicture m;
    std::vector<uint8_t> seen(static_cast<size_t>(s->width) * s->height, 0);
    auto drawn = [&](int32_t x, int32_t y) {
        return x >= 0 && y >= 0 && x < s->width && y < s->height && s->pixels[static_cast<size_t>(y) * s->pitch + x];
    };
    std::vector<std::pair<int32_t, int32_t>> stack;
    for (int32_t y = 0; y < s->height; ++y)
        for (int32_t x = 0; x < s->width; ++x) {
            if (!drawn(x, y) || seen[static_cast<size_t>(y) * s->width + x]) continue;
            ++m.pieces;
            stack.push_back({x, y});
            seen[static_cast<size_t>(y) * s->width + x] = 1;
            while (!stack.empty()) {
                auto [px, py] = stack.back();
                stack.pop_back();
                m.left = std::min(m.left, px), m.right = std::max(m.right, px);
                m.top = std::min(m.top, py), m.bottom = std::max(m.bottom, py);
                for (int32_t dy = -1; dy <= 1; ++dy)
                    for (int32_t dx = -1; dx <= 1; ++dx) {
                        const int32_t nx = px + dx, ny = py + dy;
                        if (!drawn(nx, ny) || seen[static_cast<size_t>(ny) * s->width + nx]) continue;
                        seen[static_cast<size_t>(ny) * s->width + nx] = 1;
                        stack.push_back({nx, ny});
                    }
            }
        }
    return m;
}

// The fighters' health bars: two men squared up in open play start a fight,
// which puts the bars' places in the display's fields; each bar is filled
// from its man's stamina, the first man's on the upper row growing right
// from x 202, the second's on the lower row growing left from 438; they go
// when the fight is over.
TEST_F(SoftwareMatch, AFightShowsEachFightersStaminaInHisBar)
{
    for (int i = 0; i < 20000 && match_globals.match_state != PLAY_ON; ++i) headless_match_tick();
    ASSERT_EQ(match_globals.match_state, PLAY_ON);
    PlayerSlot* a = &team_records[0].slots[8];
    PlayerSlot* o = &team_records[1].slots[8];
    for (PlayerSlot* p : {a, o}) {
        p->z = 0, p->speed = 0, p->man_flags = 0, p->busy_flag = 0;
        if (p->contest_group) contest_restart_with(p);
    }
    a->x = o->x = 0, a->y = 6000, o->y = 6300;
    ASSERT_EQ(start_animation_by_id(a, ANIM_JAB_NOSTEP), 1);
    ASSERT_EQ(match_globals.match_state, FIGHT);
    EXPECT_EQ(fight_bar_x[0], 202);
    EXPECT_EQ(fight_bar_x[1], 438);
    EXPECT_EQ(fight_bar_x[2], 202);
    EXPECT_EQ(fight_bar_x[3], 438);
    ASSERT_EQ(match_globals.fight_pair[0], a);
    ASSERT_GT(a->fight_stamina_max, 0);
    a->fight_stamina = a->fight_stamina_max;
    o->fight_stamina = static_cast<int16_t>(o->fight_stamina_max / 4);
    constexpr uint8_t BAR = 106; // the orange bar's body
    auto row_of = [](int32_t y) {
        int32_t first = -1, last = -1;
        for (int32_t x = 0; x < 640; ++x)
            if (pixel(x, y) == BAR) {
                if (first < 0) first = x;
                last = x;
            }
        return std::pair<int32_t, int32_t>{first, last};
    };
    render_match_frame();
    const auto upper = row_of(452), lower = row_of(463);
    EXPECT_EQ(upper.first, 204) << "from 202, past its dark end";
    EXPECT_EQ(upper.second, 435) << "whole: to 438, short of its far end";
    EXPECT_EQ(lower.second, 436) << "from 438 leftward";
    EXPECT_NEAR(lower.second - lower.first + 1, 236 / 4, 2) << "a quarter of his stamina left";
    // A man who brought no stamina to the fight shows an empty bar.
    o->fight_stamina = o->fight_stamina_max = 0;
    render_match_frame();
    EXPECT_EQ(row_of(463).first, -1);
    // Over: the match goes back to open play, and the bars with it.
    set_match_state(PLAY_ON);
    render_match_frame();
    EXPECT_EQ(row_of(452).first, -1);
}

// A man's bones are his joints as the figure's posing places them: where the
// skeleton puts each joint, and the torso (with what hangs from it) turned by
// the secondary channel while it plays, the legs by the primary alone.
TEST_F(SoftwareMatch, TheBonesAreTheJointsThePosingPlacesWithTheTorsoFromTheSecondaryChannel)
{
    for (int i = 0; i < 4200 && match_globals.match_state != CAPTAINS_MEET; ++i) headless_match_tick();
    PlayerSlot man = team_records[0].slots[4];
    sync_man_display(&man);
    FigurePose& f = man.model;
    f.primary.animation = 0, f.primary.time = 5 * PAF_FRAME_US;
    f.blend.animation = -1;
    sw_bone_record alone[16];
    pose_sw_bones(man, MAN_LEVEL_NORMAL, alone);
    // (The skeleton's hands, 11 and 14, carry the ball's offset besides.)
    for (int j : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13}) {
        int32_t at[3];
        float angles[3];
        eval_animation(nullptr, at, angles, f.primary.animation, f.primary.time, j, f.heading);
        EXPECT_NEAR(alone[j].x * 655.36, f.x + at[0], 2.0) << j;
        EXPECT_NEAR(alone[j].y * 655.36, f.height + at[1], 2.0) << j;
        EXPECT_NEAR(alone[j].z * 655.36, f.y + at[2], 2.0) << j;
    }
    f.blend.animation = 360; // arguing: the arms and torso move, the feet stay
    f.blend.time = 30 * PAF_FRAME_US;
    sw_bone_record blended[16];
    pose_sw_bones(man, MAN_LEVEL_NORMAL, blended);
    for (int j : {0, 1, 2, 3, 4, 5, 6}) {
        EXPECT_EQ(std::memcmp(&alone[j], &blended[j], sizeof alone[j]), 0) << j;
    }
    EXPECT_NE(std::memcmp(alone[7].m, blended[7].m, sizeof alone[7].m), 0) << "the torso";
    EXPECT_NE(std::memcmp(&alone[10], &blended[10], sizeof alone[10]), 0) << "an arm";
}

// The software path's figure and animations are the hardware ones in other
// joint frames: every joint lands where the hardware pair puts it, and each
// bone's +y axis, along which its pictures are drawn, runs down the limb
// (from the hip to the knee, the knee to the ankle, the shoulder to the
// elbow and on to the hand) and forward along the foot.
TEST_F(SoftwareMatch, TheSoftwareFigurePutsEveryJointWhereTheHardwareOneDoesWithEachBoneAlongItsLimb)
{
    for (int i = 0; i < 4200 && match_globals.match_state != CAPTAINS_MEET; ++i) headless_match_tick();
    PlayerSlot man = team_records[0].slots[4];
    sync_man_display(&man);
    FigurePose& f = man.model;
    f.blend.animation = -1;
    // Standing, running, a mirror of another row, a kick, a file played mirrored.
    const struct {
        int32_t row, frame;
    } poses[] = {{0, 5}, {3, 4}, {13, 16}, {21, 12}, {338, 5}};
    constexpr int N = sizeof poses / sizeof poses[0];
    auto pose = [&](int n, sw_bone_record bones[16], int32_t joints[16][3]) {
        f.primary.animation = poses[n].row;
        f.primary.time = static_cast<uint32_t>(poses[n].frame) * PAF_FRAME_US;
        pose_sw_bones(man, MAN_LEVEL_NORMAL, bones);
        float angles[3];
        for (int j = 0; j < 16; ++j) eval_animation(nullptr, joints[j], angles, poses[n].row, f.primary.time, j, f.heading);
    };
    sw_bone_record software[N][16], hardware[N][16];
    int32_t software_joints[N][16][3], hardware_joints[N][16][3];
    for (int n = 0; n < N; ++n) pose(n, software[n], software_joints[n]);
    // The hardware pair posed the same way (the pose list is the software
    // path's, so the switch stays off while they pose).
    headless_match_load_data(1);
    use_3d_hardware = 0;
    for (int n = 0; n < N; ++n) pose(n, hardware[n], hardware_joints[n]);
    headless_match_load_data(0);

    auto axis = [](const sw_bone_record& b) { return std::array<double, 3>{b.m[3], b.m[4], b.m[5]}; };
    for (int n = 0; n < N; ++n) {
        SCOPED_TRACE(poses[n].row);
        for (int j = 0; j < 16; ++j) {
            // The skeleton's hands carry a fixed offset in their own frames,
            // which turn with the forearms: about 12 model units apart.
            const int32_t near = j == 11 || j == 14 ? 8400 : 1; // 12 model units: 7,864
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(software_joints[n][j][k], hardware_joints[n][j][k], near) << j;
            if (j == 15) continue; // no ball in hand
            EXPECT_NEAR(software[n][j].x, hardware[n][j].x, 0.01) << j;
            EXPECT_NEAR(software[n][j].y, hardware[n][j].y, 0.01) << j;
            EXPECT_NEAR(software[n][j].z, hardware[n][j].z, 0.01) << j;
        }
        const sw_bone_record* b = software[n];
        for (const auto& [from, to] : {std::pair{1, 2}, {2, 3}, {4, 5}, {5, 6}, {9, 10}, {10, 11}, {12, 13}, {13, 14}}) {
            const double d[3] = {b[to].x - b[from].x, b[to].y - b[from].y, b[to].z - b[from].z};
            const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            const auto a = axis(b[from]);
            EXPECT_GT((a[0] * d[0] + a[1] * d[1] + a[2] * d[2]) / length, 0.95) << from << " towards " << to;
        }
        // A foot's axis is its hardware mesh's length (+z), not its height.
        for (int foot : {3, 6}) {
            const double* h = hardware[n][foot].m;
            const auto a = axis(b[foot]);
            EXPECT_NEAR(a[0] * h[6] + a[1] * h[7] + a[2] * h[8], 1.0, 1e-3) << foot;
        }
    }
}

TEST_F(SoftwareMatch, AStandingManSeenFromLowDownIsOneUprightFigure)
{
    // At the coin toss every man stands. Each is drawn alone with the camera
    // at chest height a few metres off, from the side and from behind: his
    // parts join into one figure, taller than wide, that stands on his feet.
    for (int i = 0; i < 4200 && match_globals.match_state != CAPTAINS_MEET; ++i)
        headless_match_tick();
    ASSERT_EQ(match_globals.match_state, CAPTAINS_MEET);
    constexpr float UNIT = 0.390625f;
    const CameraGlobals saved = camera_globals;
    int32_t men = 0;
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t yaw : {0, 4096}) {
            PlayerSlot& man = team_records[i % 2].slots[i];
            const int32_t mx = static_cast<int32_t>(man.x * UNIT), mz = static_cast<int32_t>(man.y * UNIT);
            // Yaw 0 looks along the ground's y, a quarter turn along its x.
            camera_globals.x = yaw ? mx - 320 : mx;
            camera_globals.z = yaw ? mz : mz - 320;
            camera_globals.y = 40;
            camera_globals.yaw = yaw;
            camera_globals.pitch = 0;
            clear_frame_surface(back_surface);
            reset_sw_display_lists();
            sw_bone_record bones[16];
            pose_sw_bones(man, MAN_LEVEL_NORMAL, bones);
            add_sw_display_entry(bones, i % 2 ? &away_sprite_sets : &home_sprite_sets, 65536, 0);
            display_3D_man();
            const ManPicture m = man_picture(back_surface);
            if (const char* dir = std::getenv("KOB_TEST_SCRATCH"))
                write_bmp(back_surface, (std::string(dir) + "/sw_low_man_" + std::to_string(men) + ".bmp").c_str());
            ++men;
            ASSERT_GE(m.right, 0) << "man " << i << " yaw " << yaw << " was drawn";
            EXPECT_EQ(m.pieces, 1) << "man " << i << " yaw " << yaw;
            const int32_t tall = m.bottom - m.top + 1, wide = m.right - m.left + 1;
            EXPECT_GT(tall, 60) << "man " << i << " yaw " << yaw;
            EXPECT_GT(tall * 2, wide * 3) << "man " << i << " yaw " << yaw << ": " << wide << " x " << tall;
            // His feet are below the camera's eye line and his head above it.
            EXPECT_LT(m.top, 240) << "man " << i << " yaw " << yaw;
            EXPECT_GT(m.bottom, 240) << "man " << i << " yaw " << yaw;
        }
    camera_globals = saved;
}

TEST(SoftwareFrameSurface, ClearZeroesEachRowUpToTheWidth)
{
    Surface* s = surface_new(6, 3, 8, 0, 0, 0, 0); // rows padded to 8 bytes
    ASSERT_EQ(s->pitch, 8);
    std::fill(s->pixels.begin(), s->pixels.end(), 0x5A);
    clear_frame_surface(s);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(s->pixels[static_cast<size_t>(y) * 8 + x], x < 6 ? 0 : 0x5A) << x << "," << y;
    EXPECT_EQ(s->lock_count, 0) << "unlocked again";
    // A surface that will not lock ends the program with code 222.
    s->lock_count = 1;
    Ending e = run_trapped([&] { clear_frame_surface(s); });
    EXPECT_EQ(e.code, 1);
    EXPECT_NE(e.box_text.find("Can't lock DirectDraw Surface"), std::string::npos) << e.box_text;
    s->lock_count = 0;
    surface_delete(s);
}

// The holder's arrows, from pictures that each mark one byte: the pass
// picture of direction d byte d, the kick picture byte 8 + d. The goal
// entry of the kick list stays out of the laid texture and comes back as
// the direction of its own arrow, even where a pass shares it.
TEST(SoftwareViewArrows, TheShotAtGoalIsLeftOutOfTheLaidArrowsAndDrawnApart)
{
    static uint8_t pictures[16][SW_SMALL_TEXTURE];
    uint8_t* saved_kick[SW_KICK_FRAMES];
    uint8_t* saved_pass[SW_KICK_FRAMES];
    std::copy(std::begin(kick_frames), std::end(kick_frames), saved_kick);
    std::copy(std::begin(pass_frames), std::end(pass_frames), saved_pass);
    for (int d = 0; d < SW_KICK_FRAMES; ++d) {
        std::memset(pictures[d], 0, SW_SMALL_TEXTURE);
        std::memset(pictures[8 + d], 0, SW_SMALL_TEXTURE);
        pictures[d][d] = static_cast<uint8_t>(10 + d);
        pictures[8 + d][8 + d] = static_cast<uint8_t>(20 + d);
        pass_frames[d] = pictures[d];
        kick_frames[d] = pictures[8 + d];
    }
    MatchGlobals& m = match_globals;
    const MatchGlobals saved = m;
    PlayerSlot mate{};
    using Entry = MatchGlobals::DisposalEntry;
    struct Case {
        const char* what;
        std::vector<Entry> handballs, kicks;
        int32_t turn;
        int32_t goal;              // the direction returned
        std::vector<int> laid;     // the marked bytes of the laid texture
    } cases[] = {
        {"a pass, a shot and a kick", {{&mate, 0, 0}}, {{nullptr, 64, 1}, {&mate, 128, 0}}, 0, 2, {0, 12}},
        {"no shot", {{&mate, 0, 0}}, {{&mate, 128, 0}}, 0, -1, {0, 12}},
        {"a kick the shot's way", {}, {{nullptr, 64, 1}, {&mate, 70, 0}}, 0, 2, {10}},
        {"turned with the free view", {{&mate, 0, 0}}, {{nullptr, 64, 1}}, 1, 3, {1}},
        {"the shot alone", {}, {{nullptr, 250, 1}}, 0, 0, {}},
    };
    std::vector<uint8_t> texture(SW_SMALL_TEXTURE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::fill(std::begin(m.handball_list), std::end(m.handball_list), Entry{});
        std::fill(std::begin(m.kick_list), std::end(m.kick_list), Entry{});
        std::copy(c.handballs.begin(), c.handballs.end(), m.handball_list);
        std::copy(c.kicks.begin(), c.kicks.end(), m.kick_list);
        std::fill(texture.begin(), texture.end(), 0xEE);
        EXPECT_EQ(lay_view_arrows(texture.data(), c.turn), c.goal);
        for (int b = 0; b < 16; ++b) {
            const bool laid = std::find(c.laid.begin(), c.laid.end(), b) != c.laid.end();
            EXPECT_EQ(texture[static_cast<size_t>(b)] != 0, laid) << "byte " << b;
        }
        EXPECT_EQ(std::count(texture.begin() + 16, texture.end(), 0), std::ptrdiff_t(SW_SMALL_TEXTURE - 16));
    }
    m = saved;
    std::copy(std::begin(saved_kick), std::end(saved_kick), kick_frames);
    std::copy(std::begin(saved_pass), std::end(saved_pass), pass_frames);
}

namespace {

// A whole software frame from the match camera; two frames of one match
// differ only by what the test changed between them.
std::vector<uint8_t> frame_drawn()
{
    draw_software_frame();
    return back_surface->pixels;
}

struct SoftwareMarkers : SoftwareMatch {
    void SetUp() override
    {
        SoftwareMatch::SetUp();
        headless_match_run(200);
        // Nothing else marked: no holder, no ball in flight, no controller.
        MatchGlobals& m = match_globals;
        m.ball_holder = nullptr;
        m.umpire_with_ball = nullptr;
        ball_state.flight_flags = 0;
        for (controller_record& c : controllers) c.present = 0, c.men[0] = nullptr;
        presentation::update_match_camera();
    }
    void TearDown() override
    {
        for (controller_record& c : controllers) c.present = 0, c.side = 0, c.men[0] = nullptr;
        for (TeamRecord& t : team_records)
            for (PlayerSlot& man : t.slots) man.contest_group = nullptr;
        presentation::set_camera_view(VIEW_MATCH);
        SoftwareMatch::TearDown();
    }
};

} // namespace

TEST_F(SoftwareMarkers, TheControlledMansRingTurnsThroughFourFrames)
{
    const uint8_t* ring = marker_textures[MARKER_TEXTURE_CONTROLLED];
    ASSERT_NE(ring, nullptr);
    // Each pixel of the ring is left out of exactly one frame.
    for (uint32_t i = 0; i < SW_SMALL_TEXTURE; ++i) {
        int32_t missing = 0;
        for (const uint8_t* frame : controlled_marker_frames) {
            ASSERT_NE(frame, nullptr);
            ASSERT_TRUE(frame[i] == ring[i] || frame[i] == 0) << i;
            missing += ring[i] && !frame[i];
        }
        ASSERT_EQ(missing, ring[i] ? 1 : 0) << i;
    }
    // On the ground, the frame follows the match's ticks, eight ticks each.
    PlayerSlot& man = team_records[0].slots[5];
    man.x = ball_whole_x(), man.y = ball_whole_y();
    controllers[0].present = 1, controllers[0].side = -1, controllers[0].men[0] = &man;
    std::vector<std::vector<uint8_t>> frames;
    for (uint32_t ticks : {0u, 7u, 8u, 32u}) {
        match_globals.total_ticks = ticks;
        frames.push_back(frame_drawn());
    }
    controllers[0].men[0] = nullptr;
    EXPECT_NE(frames[0], frame_drawn()) << "the ring is drawn";
    EXPECT_EQ(frames[0], frames[1]) << "ticks 0 and 7 show one frame";
    EXPECT_NE(frames[0], frames[2]) << "tick 8 the next";
    EXPECT_EQ(frames[0], frames[3]) << "after four frames the first again";
}

TEST_F(SoftwareMarkers, TheSetPlaySpotIsMarkedInTheSetPlayStatesOnly)
{
    MatchGlobals& m = match_globals;
    PlayerSlot& kicker = team_records[0].slots[4];
    const FormationSpot spot{ball_whole_x() + 600, ball_whole_y() - 300};
    kicker.spot = &spot;
    kicker.contest_group = &controllers[1];
    controllers[1].present = 1, controllers[1].side = -1;
    kicker.set_action = ACT_KICK_FROM_MARK;
    kicker.action = ACT_RUN_TO_SPOT;
    m.controlled_man_a = &kicker;
    struct Case {
        uint16_t state;
        bool marked;
    } cases[] = {{8, true},   {42, true},  {56, true},  {61, true},  {66, true},  {72, true},
                 {7, false},  {9, false},  {41, false}, {43, false}, {60, false}, {73, false}};
    for (const Case& c : cases) {
        m.match_state = c.state;
        kicker.action = kicker.set_action; // at his set-play action: never marked
        const std::vector<uint8_t> unmarked = frame_drawn();
        kicker.action = ACT_RUN_TO_SPOT;
        EXPECT_EQ(frame_drawn() != unmarked, c.marked) << "state " << c.state;
    }
    m.match_state = MARK_KICK_PENDING;
    kicker.action = kicker.set_action;
    const std::vector<uint8_t> unmarked = frame_drawn();
    kicker.action = ACT_RUN_TO_SPOT;
    controllers[1].side = 0;
    EXPECT_EQ(frame_drawn(), unmarked) << "not under human control";
    controllers[1].side = -1;
    // A key man's spot is the opponent he is matched with: marked where that man stands.
    PlayerSlot& opponent = team_records[1].slots[9];
    const int16_t away_x = opponent.x, away_y = opponent.y;
    opponent.x = static_cast<int16_t>(spot.x), opponent.y = static_cast<int16_t>(spot.y);
    const std::vector<uint8_t> marked_at_spot = frame_drawn();
    kicker.spot = &opponent;
    EXPECT_EQ(frame_drawn(), marked_at_spot);
    opponent.x = static_cast<int16_t>(opponent.x + 700);
    const std::vector<uint8_t> moved = frame_drawn();
    kicker.spot = nullptr;
    EXPECT_NE(frame_drawn(), moved) << "marked where he went";
    opponent.x = away_x, opponent.y = away_y;
    kicker.spot = &spot;
    m.controlled_man_a = nullptr;
}

TEST_F(SoftwareMarkers, AControlledManWhoCouldReachTheLooseBallGetsAReachMarker)
{
    // Play on until the ball flies loose toward a man who could play it.
    PlayerSlot* reacher = nullptr;
    for (int tick = 0; tick < 6000 && !reacher; ++tick) {
        headless_match_run(1);
        const BallState& b = ball_state;
        if (!(b.flags & BALL_FREE) || !(b.flight_flags & FLIGHT_MOVING) || b.z <= 0 || match_globals.ball_holder ||
            match_globals.umpire_with_ball)
            continue;
        for (TeamRecord& t : team_records)
            for (int i = 0; i < GROUND_MEN && !reacher; ++i)
                if (!t.slots[i].busy_flag && jump_catch_indicator(&t.slots[i])) reacher = &t.slots[i];
    }
    ASSERT_NE(reacher, nullptr) << "no loose ball came within a man's reach";
    for (controller_record& c : controllers) c.present = 0, c.men[0] = nullptr;
    controllers[0].present = 1, controllers[0].side = reacher->team == &team_records[0] ? -1 : 1;
    controllers[0].men[0] = reacher;
    match_globals.controlled_man_a = nullptr;
    presentation::update_match_camera();
    const std::vector<uint8_t> loose = frame_drawn();
    const uint16_t flight = ball_state.flight_flags;
    ball_state.flight_flags = static_cast<uint16_t>(flight & ~FLIGHT_MOVING);
    const std::vector<uint8_t> not_loose = frame_drawn();
    ball_state.flight_flags = flight;
    EXPECT_NE(loose, not_loose) << "the reach marker is drawn";
    ball_state.flight_flags = static_cast<uint16_t>(flight & ~FLIGHT_MOVING);
    EXPECT_EQ(frame_drawn(), not_loose);
    ball_state.flight_flags = flight;
}

// A human team's throw-in ring on the software path goes round its zone as
// the 3D path's pieces do: a ring in the team's colour through the points
// where the pieces would stand, turned with the boundary, nothing at its
// centre; a step to the next set-up moves it. (A marker of one size at the
// centre showed neither the zone nor the step.)
TEST_F(SoftwareMarkers, AThrowInRingGoesRoundTheZoneWhereThePiecesWouldStand)
{
    MatchGlobals& m = match_globals;
    // On the curved boundary, where a ring turned the wrong way would cross it.
    m.mark_x = 19000, m.mark_y = -10391;
    // High behind the zone, looking down at it.
    camera_globals.x = 6900, camera_globals.y = 2500, camera_globals.z = -7400;
    camera_globals.pitch = 1500, camera_globals.yaw = 0;
    const uint8_t colours[2] = {160, 108};
    for (int team = 0; team < 2; ++team) {
        SCOPED_TRACE(team);
        m.match_state = THROW_IN_READY;
        for (int t = 0; t < 2; ++t) {
            team_records[t].human_count = 0;
            team_records[t].overlay = TeamOverlayState{};
            update_team_overlay(&team_records[t], OVERLAY_THROW_IN_ZONES, 0);
        }
        const std::vector<uint8_t> bare = frame_drawn();
        team_records[team].human_count = 1;
        const std::vector<uint8_t> ringed = frame_drawn();
        auto at = [&](const std::vector<uint8_t>& f, int32_t x, int32_t y) { return f[size_t(y) * back_surface->pitch + x]; };
        auto screen_point = [](double x, double z, int32_t* sx, int32_t* sy) {
            return project_world_point(static_cast<int32_t>(std::lround(x)), 0, static_cast<int32_t>(std::lround(z)), sx, sy) > 0 &&
                   *sx >= 3 && *sx < 637 && *sy >= 3 && *sy < 477;
        };
        const ThrowInZone& z = throw_in_zones[team];
        const double cx = z.centre_x * 0.390625, cz = z.centre_y * 0.390625;
        float rx, rz;
        throw_in_ring_radii(team, &rx, &rz);
        const double turn = throw_in_ring_turn(overlay_throw_angle);
        int points = 0, ringed_points = 0;
        for (int k = 0; k < 32; ++k) {
            const double a = k * 2 * M_PI / 32, ox = std::cos(a) * rx, oz = std::sin(a) * rz;
            int32_t sx, sy;
            if (!screen_point(cx + ox * std::cos(turn) - oz * std::sin(turn), cz + ox * std::sin(turn) + oz * std::cos(turn), &sx, &sy))
                continue;
            ++points;
            bool found = false;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    found |= at(ringed, sx + dx, sy + dy) == colours[team] && at(bare, sx + dx, sy + dy) != colours[team];
            ringed_points += found;
        }
        ASSERT_GE(points, 16) << "the camera looks at the throw-in";
        EXPECT_GE(ringed_points, points * 3 / 4) << "the ring lies where the pieces would";
        int32_t sx, sy;
        ASSERT_TRUE(screen_point(cx, cz, &sx, &sy));
        EXPECT_EQ(at(ringed, sx, sy), at(bare, sx, sy)) << "nothing at its centre";
        team_records[team].overlay.step = 1;
        for (int t = 0; t < 200 && team_records[team].overlay.step; ++t)
            update_team_overlay(&team_records[team], OVERLAY_THROW_IN_ZONES, 0);
        EXPECT_NE(frame_drawn(), ringed) << "a step moves the ring";
    }
    for (TeamRecord& t : team_records) t.overlay = TeamOverlayState{}, t.human_count = 0;
    m.match_state = PLAY_ON;
}

TEST_F(SoftwareMarkers, TheRadarTurnsWithTheFreeView)
{
    MatchGlobals& m = match_globals;
    m.radar_shown = 1;
    for (TeamRecord& t : team_records)
        for (PlayerSlot& man : t.slots) man.x = 25000, man.y = 0;
    for (PlayerSlot& u : official_slots) u.x = 25000, u.y = 0;
    ball_state.x = 25000 << 16, ball_state.y = 0;
    PlayerSlot& man = team_records[0].slots[3];
    man.x = 2048, man.y = 0;
    struct Case {
        CameraView view;
        int32_t yaw;
        int32_t at_x, at_y; // where his dot stands, as a ground point on the radar
    } cases[] = {
        {VIEW_MATCH, 0, 2048, 0},
        {VIEW_MATCH, 4096, 2048, 0}, // other views never turn
        {VIEW_FREE, 0, 2048, 0},
        {VIEW_FREE, 4096, 0, 2048},  // a quarter turn: the camera looks along +x, which is up
        {VIEW_FREE, 8192, -2048, 0},
    };
    for (const Case& c : cases) {
        presentation::set_camera_view(c.view);
        camera_globals.yaw = c.yaw;
        clear_frame_surface(back_surface);
        draw_sw_radar();
        EXPECT_EQ(pixel(radar_screen_x(c.at_x), radar_screen_y(c.at_y)), 96) << "view " << c.view << " yaw " << c.yaw;
        EXPECT_EQ(count_colour(back_surface, 96), 4) << "one dot, whole";
    }
}

} // namespace sw_match_frame_test
