// The match on the 3D display: a match set up from the kit's data set, drawn
// by the frame draw on the headless display and read back by pixel.
#include "matchscreen/match_picture_fixture.h"
#include "match/match_flow.h"
#include "display/camera_presets.h"
#include "display/hud.h"
#include "display/match_scene.h"
#include "display/men_display.h"
#include "display/model_instances.h"
#include "gl3d/angle_maths.h"
#include "gl3d/d3d.h"
#include "gl3d/display_device.h"
#include "gl3d/hw_camera.h"
#include "gl3d/render_state.h"
#include "gl3d/sprite_queue.h"
#include "gl3d/texture_cache.h"
#include "gl3d/window_shell.h"
#include "host/render_device.h"
#include "match/match_driver.h"
#include "match/match_hooks.h"
#include "match/match_records.h"
#include "matchscreen/match_screen.h"
#include "match/game_maths.h"
#include "players/behaviour_handlers.h"
#include "platform/app_state.h"
#include "platform/controllers.h"
#include "platform/input.h"
#include "platform/settings.h"
#include "screen/screen.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace hw_match_frame_test {
namespace {

constexpr int W = 640, H = 480;

struct Rgb {
    int r, g, b;
};

class HardwareMatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        NEEDS_A_DISPLAY();
        clear_input_and_screen();
        build_sincos_table(); // as the match's set-up does: the free camera turns by it
        start_3d_display(0, 0, 0, 1);
        device = display_3d_device();
        ASSERT_NE(device, nullptr);
        use_3d_hardware = 1;
        sprite_hardware_switch = 1;
        install_match_hooks();
        saved_quality = user_settings.pitch_render_quality;
        user_settings.pitch_render_quality = 2; // shadows cast by every man
        headless_match_setup(MatchRunSettings{});
        // The coin toss: both sides lined up, the captains in the centre.
        for (int t = 0; t < 4000 && match_globals.match_state != CAPTAINS_MEET; ++t) headless_match_tick();
        ASSERT_EQ(match_globals.match_state, CAPTAINS_MEET);
    }
    void TearDown() override
    {
        if (IsSkipped()) return;
        presentation::release_match_resources();
        free_figure_instances();
        reset_match_scene();
        reset_sprite_queues();
        close_hardware_match_display();
        user_settings.pitch_render_quality = saved_quality;
    }

    // The free camera (low behind the near touch line) on the ball: the sky
    // over the stands, the pitch, and the near team large in front.
    static void low_view()
    {
        match_hooks.camera.set_camera_view(VIEW_FREE);
        setup_all_camera_presets(0, 0, 0);
        for (int t = 0; t < 60; ++t) headless_match_tick();
    }
    void frame()
    {
        present_and_clear();
        match_hooks.screen.draw_match_scene();
        screen.assign(size_t(W) * H, 0);
        ASSERT_TRUE(device->read_picture(screen.data()));
    }
    Rgb at(int x, int y) const
    {
        const uint32_t p = screen[size_t(y) * W + x];
        return {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};
    }
    // A joint of a man as drawn, on the screen.
    static bool on_screen(const PlayerSlot& man, int joint, int32_t* x, int32_t* y)
    {
        const ModelInstance* in = current_man_instance(&man);
        if (!in) return false;
        const float p[3] = {-in->attach[joint][0], -in->attach[joint][1], in->attach[joint][2]};
        return project_to_screen(p, x, y) && *x >= 0 && *x < W && *y >= 0 && *y < H;
    }

    HostRenderDevice* device = nullptr;
    std::vector<uint32_t> screen;
    uint32_t saved_quality = 0;
};

// The grass and the worn centre: green over red, well over blue.
bool grass(const Rgb& c) { return c.g >= c.r && c.g > c.b + 20; }

} // namespace

TEST_F(HardwareMatch, AFrameShowsTheSkyThePitchAManAndHisShadow)
{
    low_view();
    frame();
    const Rgb sky = at(W / 2, 4), pitch = at(W / 2, H - 4);
    EXPECT_GT(sky.b, sky.r + 40) << "blue sky over the stands";
    EXPECT_GT(sky.b, sky.g);
    EXPECT_TRUE(grass(pitch)) << pitch.r << " " << pitch.g << " " << pitch.b;

    // The away man with the most room round him for his shadow: the one
    // whose hips lie farthest on the screen from every other man's (in a
    // line-up the nearest may stand in front of a team-mate in the same kit).
    PlayerSlot* nearest = nullptr;
    int32_t best = -1, fx = 0, fy = 0;
    for (PlayerSlot& man : team_records[1].slots) {
        int32_t x, y;
        if (!on_screen(man, 0, &x, &y) || x <= 100 || x >= W - 100) continue;
        int32_t room = INT32_MAX;
        for (TeamRecord& team : team_records)
            for (PlayerSlot& other : team.slots) {
                int32_t ox, oy;
                if (&other != &man && on_screen(other, 0, &ox, &oy))
                    room = std::min(room, (ox - x) * (ox - x) + (oy - y) * (oy - y));
            }
        if (room > best) best = room, nearest = &man, fx = x, fy = y;
    }
    ASSERT_NE(nearest, nullptr);
    int32_t hx = 0, hy = 0;
    ASSERT_TRUE(on_screen(*nearest, 8, &hx, &hy));
    ASSERT_LT(hy, fy - 20) << "his head stands well above his hips";
    const std::vector<uint32_t> with_him = screen;

    // The same frame with him gone far away: what changes near him is the
    // man himself and his shadow.
    nearest->x += 60000;
    frame();
    const std::vector<uint32_t> without = screen;
    auto rgb = [](uint32_t p) { return Rgb{int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)}; };
    int body = 0, shadow = 0;
    for (int y = std::max(0, hy - 10); y < std::min(H, fy + 160); ++y)
        for (int x = std::max(0, fx - 100); x < std::min(W, fx + 100); ++x) {
            const Rgb a = rgb(with_him[size_t(y) * W + x]), b = rgb(without[size_t(y) * W + x]);
            const int da = a.r + a.g + a.b, db = b.r + b.g + b.b;
            if (grass(b) && grass(a) && da < db * 9 / 10) ++shadow;
            else if (std::abs(da - db) > 60 && !grass(a)) ++body;
        }
    EXPECT_GT(body, 50) << "the man is drawn where his joints are";
    EXPECT_GT(shadow, 20) << "darker grass by him: his shadow";
    int at_hips = 0; // his shorts, where his hips project
    for (int y = fy - 4; y <= fy + 4; ++y)
        for (int x = fx - 4; x <= fx + 4; ++x) {
            const Rgb a = rgb(with_him[size_t(y) * W + x]), b = rgb(without[size_t(y) * W + x]);
            at_hips += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 40;
        }
    EXPECT_GT(at_hips, 40) << "of 81";
}

// A human team's ring at a throw-in goes round the point it is given, on the
// ground, as wide as the team's zone: pixels on the circle change, the
// centre does not.
TEST_F(HardwareMatch, AThrowInRingGoesRoundItsPoint)
{
    low_view();
    frame();
    const std::vector<uint32_t> before = screen;
    const float cx = 0, cz = -700; // scene units, between the camera and the men
    const float r = 46;            // 118 ground units
    for (int team = 0; team < 2; ++team) {
        SCOPED_TRACE(team);
        throw_in_zones[team].radius_x = throw_in_zones[team].radius_y = 118;
        match_hooks.overlay.place_model_ring(team, cx, 0, cz, 0.5f);
        frame();
        int changed = 0, points = 0;
        for (int i = 0; i < 16; ++i) {
            const float a = i * 6.2831853f / 16;
            const float p[3] = {-(cx + r * std::cos(a)), 0, cz + r * std::sin(a)};
            int32_t x, y;
            if (!project_to_screen(p, &x, &y) || x < 1 || x >= W - 1 || y < 1 || y >= H - 1) continue;
            ++points;
            // The piece may sit a pixel off the exact circle.
            bool near = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) near |= screen[size_t(y + dy) * W + x + dx] != before[size_t(y + dy) * W + x + dx];
            changed += near;
        }
        ASSERT_GT(points, 8);
        EXPECT_GE(changed, points * 3 / 4) << "the ring lies on its circle";
        const float centre[3] = {-cx, 0, cz};
        int32_t x, y;
        ASSERT_TRUE(project_to_screen(centre, &x, &y));
        EXPECT_EQ(screen[size_t(y) * W + x], before[size_t(y) * W + x]) << "nothing at its centre";
        frame();
        EXPECT_EQ(screen, before) << "a ring is shown for the frame it was placed in";
        throw_in_zones[team] = ThrowInZone{};
    }
}

namespace {

// The ground's boundary oval, and a point on it at an angle round the centre.
constexpr double OVAL_X = 24576, OVAL_Y = 16384;
struct GroundPoint {
    double x, y;
};
GroundPoint on_boundary(double degrees)
{
    const double a = degrees * M_PI / 180;
    return {std::round(OVAL_X * std::cos(a)), std::round(OVAL_Y * std::sin(a))};
}

// Each set-up's zone: w along the boundary either way of the throw-in, h
// deep from 1536 inside it.
struct Zone {
    double w, h;
};
constexpr Zone ZONES[4] = {{1280, 1280}, {1792, 1792}, {1024, 2304}, {2304, 1536}};

// A team's throw-in at a mark, its set-up stepped to: the zone worked out as
// each tick does, the team alone human.
void throw_in_at(GroundPoint mark, int team, int set_up)
{
    MatchGlobals& g = match_globals;
    g.match_state = THROW_IN_READY;
    g.mark_x = static_cast<int32_t>(mark.x), g.mark_y = static_cast<int32_t>(mark.y);
    for (int t = 0; t < 2; ++t) {
        TeamRecord& r = team_records[t];
        r.human_count = t == team;
        r.overlay.selection = static_cast<int8_t>(t == team ? set_up : 0);
        r.overlay.step = 0;
        update_team_overlay(&r, OVERLAY_THROW_IN_ZONES, 0);
    }
}

// A ring piece where it was placed, in ground units.
GroundPoint piece_on_ground(const ModelInstance& piece)
{
    return {piece.position[0] / 0.390625, piece.position[2] / 0.390625};
}

} // namespace

// Where a throw-in ring's 32 pieces fall, for each set-up and on the
// straight and the curved boundary alike, for either team: round the ellipse
// through the corners of the team's zone, its long axis along the boundary
// at the throw-in, its centre straight in from it, and every piece on the
// ground's side of the throw-in.
TEST_F(HardwareMatch, AThrowInRingsPiecesGoRoundItsZoneAlongTheBoundary)
{
    struct Case {
        double degrees;
        int team;
    } cases[] = {{90, 0}, {270, 0}, {20, 0}, {135, 0}, {200, 0}, {320, 0}, {0, 0}, {60, 1}};
    for (const Case& c : cases)
        for (int set_up = 0; set_up < 4; ++set_up) {
            SCOPED_TRACE(testing::Message() << c.degrees << " degrees, team " << c.team << ", set-up " << set_up);
            const GroundPoint mark = on_boundary(c.degrees);
            throw_in_at(mark, c.team, set_up);
            place_throw_in_rings();
            // The boundary's own directions at the mark: along it, and inward.
            const double nx = -mark.x / (OVAL_X * OVAL_X), ny = -mark.y / (OVAL_Y * OVAL_Y), nl = std::hypot(nx, ny);
            const GroundPoint in{nx / nl, ny / nl}, along{-in.y, in.x};
            double u[32], v[32];
            for (int k = 0; k < 32; ++k) {
                const ModelInstance* piece = scene_ring(c.team * 32 + k);
                ASSERT_NE(piece, nullptr);
                ASSERT_TRUE(piece->active) << "piece " << k;
                EXPECT_FALSE(scene_ring((1 - c.team) * 32 + k)->active) << "the computer's team has no ring";
                const GroundPoint p = piece_on_ground(*piece);
                u[k] = (p.x - mark.x) * along.x + (p.y - mark.y) * along.y;
                v[k] = (p.x - mark.x) * in.x + (p.y - mark.y) * in.y;
                EXPECT_GT(v[k], 0) << "piece " << k << " lies out of the ground";
            }
            const Zone z = ZONES[set_up];
            const double rx = std::fabs(u[0] - u[16]) / 2, ry = std::fabs(v[8] - v[24]) / 2, depth = (v[0] + v[16]) / 2;
            EXPECT_NEAR(v[0], v[16], 0.03 * rx) << "the long axis lies along the boundary";
            EXPECT_NEAR((u[0] + u[16]) / 2, 0, 60) << "centred on the throw-in";
            EXPECT_NEAR((u[8] + u[24]) / 2, 0, 60);
            EXPECT_NEAR(depth, 1536 + z.h / 2, 60);
            EXPECT_GT(rx, z.w);
            for (double cu : {-z.w, z.w})
                for (double cv : {1536.0, 1536 + z.h}) {
                    const double e = (cu / rx) * (cu / rx) + ((cv - depth) / ry) * ((cv - depth) / ry);
                    EXPECT_NEAR(e, 1.0, 0.04) << "the zone's corner (" << cu << ", " << cv << ") on the ring";
                }
            for (int k = 0; k < RING_INSTANCES; ++k) scene_ring(k)->active = 0;
        }
    for (TeamRecord& t : team_records) t.overlay = TeamOverlayState{};
}

// The ring is seen from every match camera: its pieces are dots some
// pixels across round the zone, not specks, and Up's step moves them.
TEST_F(HardwareMatch, AThrowInRingIsPlainlySeenFromTheMatchCamerasAndMovesWithAStep)
{
    const GroundPoint mark = on_boundary(250);
    throw_in_at(mark, 0, 0);
    // The umpire holds the ball at the throw-in; the cameras follow it there.
    ball_state.x = static_cast<int32_t>(mark.x) * 65536, ball_state.y = static_cast<int32_t>(mark.y) * 65536;
    for (CameraView view : {VIEW_WIDE_CHASE, VIEW_CLOSE_CHASE, VIEW_SIDELINE, VIEW_MATCH, VIEW_DIAGONAL,
                            VIEW_TOWARD_NEGATIVE_GOAL, VIEW_TOWARD_POSITIVE_GOAL}) {
        SCOPED_TRACE(testing::Message() << "view " << view);
        match_hooks.camera.set_camera_view(view);
        setup_all_camera_presets(0, 0, 0);
        for (int t = 0; t < 60; ++t) match_hooks.camera.update_match_camera();
        frame();
        const std::vector<uint32_t> bare = screen;
        place_throw_in_rings();
        std::vector<GroundPoint> pieces;
        for (int k = 0; k < 32; ++k) pieces.push_back(piece_on_ground(*scene_ring(k)));
        frame();
        std::vector<int> sizes;
        for (const GroundPoint& p : pieces) {
            const float at[3] = {-static_cast<float>(p.x * 0.390625), 0, static_cast<float>(p.y * 0.390625)};
            int32_t x, y;
            if (!project_to_screen(at, &x, &y) || x < 8 || x >= W - 8 || y < 8 || y >= H - 8) continue;
            int n = 0;
            for (int dy = -7; dy <= 7; ++dy)
                for (int dx = -7; dx <= 7; ++dx) n += screen[size_t(y + dy) * W + x + dx] != bare[size_t(y + dy) * W + x + dx];
            sizes.push_back(n);
        }
        ASSERT_GE(sizes.size(), 8u) << "the camera follows the ball to the throw-in";
        std::sort(sizes.begin(), sizes.end());
        // A marker's size (18 units across, hollow) drew 1 to 5 pixels.
        EXPECT_GE(sizes[sizes.size() / 2], 12) << "the middle piece's pixels";
        // Up steps to the next set-up: the pieces stand elsewhere.
        const std::vector<uint32_t> ringed = screen;
        team_records[0].overlay.step = 1;
        for (int t = 0; t < 200 && team_records[0].overlay.step; ++t)
            update_team_overlay(&team_records[0], OVERLAY_THROW_IN_ZONES, 0);
        place_throw_in_rings();
        frame();
        EXPECT_NE(screen, ringed);
        throw_in_at(mark, 0, 0);
    }
    for (TeamRecord& t : team_records) t.overlay = TeamOverlayState{};
}

// Every camera preset shows the ground: each view's frame holds grass.
TEST_F(HardwareMatch, EveryPresetShowsTheGround)
{
    for (int view = 0; view < CAMERA_PRESETS; ++view) {
        SCOPED_TRACE(view);
        match_hooks.camera.set_camera_view(static_cast<CameraView>(view));
        setup_all_camera_presets(0, 0, 0);
        for (int t = 0; t < 60; ++t) match_hooks.camera.update_match_camera();
        frame();
        int green = 0;
        for (int y = 0; y < H; y += 8)
            for (int x = 0; x < W; x += 8) green += grass(at(x, y));
        EXPECT_GT(green, 300) << "of 4800 samples";
    }
}

// The camera mode: a person's man with the ball, steered relative to
// himself, is watched from behind along his facing. The camera's eye eases
// to 3072 behind him, low (the least height the display allows), looking
// 3072 on past him; he stands in the middle of the picture, seen whole below
// its centre. With the mode off the view's own camera is the picture again.
TEST_F(HardwareMatch, CameraModeWatchesTheManWithTheBallFromBehind)
{
    MatchGlobals& m = match_globals;
    m.match_state = PLAY_ON;
    m.restart_countdown = 0; // the line-up's camera ends
    PlayerSlot* man = &team_records[0].slots[6];
    man->x = 2000, man->y = -1500, man->z = 0;
    man->facing = man->wanted_facing = 80; // toward +x, a little toward +y
    give_ball_to(man);
    controller_record& pad = controllers[0];
    pad.present = 1;
    pad.men[0] = man;
    man->contest_group = &pad;
    camera_mode = 1;
    for (int t = 0; t < 300; ++t) {
        steer_controlled_man(man);
        match_hooks.camera.update_match_camera();
    }
    EXPECT_EQ(current_camera, &steering_camera);
    const int32_t eye_x = static_cast<int32_t>((2000 - fixed_sin(80, 3072)) * 0.390625);
    const int32_t eye_z = static_cast<int32_t>((-1500 - fixed_cos(80, 3072)) * 0.390625);
    EXPECT_NEAR(camera_globals.x, eye_x, 5) << "behind him";
    EXPECT_NEAR(camera_globals.z, eye_z, 5);
    EXPECT_EQ(camera_globals.y, 200) << "as low as the display allows";
    EXPECT_NEAR((camera_globals.yaw - 80 * 64 + 24576) % 16384 - 8192, 0, 64) << "along his facing";

    match_hooks.screen.prepare_men_display();
    frame();
    const std::vector<uint32_t> with_him = screen;
    int32_t hx = 0, hy = 0, fx = 0, fy = 0;
    ASSERT_TRUE(on_screen(*man, 8, &hx, &hy) && on_screen(*man, 0, &fx, &fy)) << "in the picture";
    EXPECT_NEAR(fx, W / 2, 24) << "in the middle";
    EXPECT_GT(fy, H / 2) << "below the centre";
    EXPECT_LT(hy, fy - 20) << "upright, his head above his hips";
    // The same picture without him: his figure is what changes there.
    man->x += 20000;
    match_hooks.screen.prepare_men_display();
    frame();
    int body = 0;
    for (int y = std::max(0, hy - 10); y < std::min(H, fy + 80); ++y)
        for (int x = std::max(0, fx - 40); x < std::min(W, fx + 40); ++x) {
            const uint32_t a = with_him[size_t(y) * W + x], b = screen[size_t(y) * W + x];
            const int d = std::abs(int(a >> 16 & 255) - int(b >> 16 & 255)) + std::abs(int(a >> 8 & 255) - int(b >> 8 & 255)) +
                          std::abs(int(a & 255) - int(b & 255));
            body += d > 60;
        }
    EXPECT_GT(body, 200) << "his figure, 12 m ahead of the camera";
    man->x -= 20000;

    camera_mode = 0;
    match_hooks.camera.update_match_camera();
    EXPECT_EQ(current_camera, &camera_presets[camera_view]) << "the view's camera again";
    pad.present = 0;
    pad.men[0] = nullptr;
    man->contest_group = nullptr;
}

// While the umpire tosses the coin, the match's view is close on the centre,
// where he and both captains stand: the pre-match's camera, high over the
// ground, was held through the toss and showed him a few pixels tall, with
// nothing a person could see moving for twelve seconds.
TEST_F(HardwareMatch, TheUmpireAndTheCaptainsAreSeenCloseWhileTheCoinIsTossed)
{
    MatchGlobals& m = match_globals;
    for (int t = 0; t < 4000 && m.match_state != COIN_TOSS_WAIT; ++t) headless_match_tick();
    ASSERT_EQ(m.match_state, COIN_TOSS_WAIT);
    for (int t = 0; t < 300; ++t) headless_match_tick(); // the coin is in the air
    ASSERT_EQ(m.match_state, COIN_TOSS_WAIT);
    frame();
    for (const PlayerSlot* man : {&official_slots[FIELD_UMPIRE], team_records[0].captain, team_records[1].captain}) {
        ASSERT_NE(man, nullptr);
        int32_t hx = 0, hy = 0, x = 0, y = 0;
        ASSERT_TRUE(on_screen(*man, 8, &hx, &hy) && on_screen(*man, 0, &x, &y)) << "on the screen";
        EXPECT_GT(y - hy, 15) << "from his hips to his head, in pixels";
    }
}

namespace {

// The pixels a frame changed from another: their box and how many.
struct Box {
    int left = W, right = -1, top = H, bottom = -1, pixels = 0;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};
Box changed_box(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    Box box;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (a[size_t(y) * W + x] != b[size_t(y) * W + x]) {
                box.left = std::min(box.left, x), box.right = std::max(box.right, x);
                box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
                ++box.pixels;
            }
    return box;
}

// Where the match's panels stand on the 640 x 480 screen: the score panel
// and the clock under it at the top left, the message banner and the
// bottom panels along the foot.
bool clear_of_the_panels(const Box& b) { return (b.left >= 140 || b.top >= 80) && b.bottom < 405; }
bool on_the_screen(const Box& b) { return b.left >= 4 && b.right < W - 4 && b.top >= 4 && b.bottom < H - 4; }

} // namespace

// The toss winner's pointer, as a person choosing his end sees it. From the
// toss's close camera it points at one end, then across the ground on its
// way, then at the other, swinging about the centre: wholly on the screen
// and clear of the panels, and long enough to read. The kit's first pointer
// filled the top half of the screen and covered the score panel. From the
// other views that frame the centre it is small, but on the screen and clear
// of the panels too (the close chase's camera does not frame the centre at
// the toss: it is below its foot).
TEST_F(HardwareMatch, TheTossWinnersPointerSwingsOverTheCentreBetweenThePanels)
{
    match_globals.match_state = COIN_TOSS;
    for (CameraView view : {VIEW_MATCH, VIEW_WIDE_CHASE, VIEW_SIDELINE, VIEW_DIAGONAL, VIEW_TOWARD_NEGATIVE_GOAL,
                            VIEW_TOWARD_POSITIVE_GOAL}) {
        SCOPED_TRACE(testing::Message() << "view " << view);
        match_hooks.camera.set_camera_view(view);
        setup_all_camera_presets(0, 0, 0);
        for (int t = 0; t < 400; ++t) match_hooks.camera.update_match_camera();
        frame();
        const std::vector<uint32_t> bare = screen;
        Box at[3];
        const int32_t values[3] = {0, 35, 70}; // one end, across, the other end
        for (int i = 0; i < 3; ++i) {
            place_pointer_arrow(values[i]);
            frame();
            at[i] = changed_box(bare, screen);
            SCOPED_TRACE(testing::Message() << "value " << values[i] << ": x " << at[i].left << ".." << at[i].right
                                            << ", y " << at[i].top << ".." << at[i].bottom);
            ASSERT_GT(at[i].pixels, 0);
            EXPECT_TRUE(on_the_screen(at[i]));
            EXPECT_TRUE(clear_of_the_panels(at[i]));
        }
        if (view != VIEW_MATCH)
            continue;
        for (int end : {0, 2}) {
            EXPECT_GE(at[end].width(), 120) << "a pointer a person reads";
            EXPECT_GT(at[end].width(), 2 * at[end].height()) << "along the ground's length";
            EXPECT_NEAR((at[end].left + at[end].right) / 2, W / 2, 12) << "about the centre";
        }
        EXPECT_GT(at[1].height(), at[1].width()) << "across the ground";
    }
}

// The coin toss lends the coin a texture slot: reloading it twice leaves the
// markers' texture alive, and giving it back takes only the coin's slot and
// leaves the markers' held once, by their slot, as the scene's end gives it
// back (held twice, it would outlive the match).
TEST_F(HardwareMatch, TheCoinsTextureSlotIsGivenBackAloneAndTheMarkersKeepTheirs)
{
    const std::string coin = "3d display\\textures\\COIN.TGA", markers = "3d display\\textures\\MARKERS.TGA";
    const int32_t with_coin = loaded_slot_count;
    ASSERT_EQ(find_texture_slot(coin), with_coin - 1) << "the toss's entry loaded the coin last";
    const int32_t marker_slot = find_texture_slot(markers);
    ASSERT_GE(marker_slot, 0);
    reload_overlay_model(); // a second reload meets the first one's
    EXPECT_EQ(loaded_slot_count, with_coin);
    EXPECT_GT(get_texture_use_count(texture_slots[marker_slot].texture), 0u);

    pop_texture_slot();
    EXPECT_EQ(loaded_slot_count, with_coin - 1);
    EXPECT_EQ(find_texture_slot(coin), -1);
    EXPECT_EQ(get_texture_use_count(texture_slots[marker_slot].texture), 1u);
    const std::string last = texture_slots[with_coin - 2].name;
    pop_texture_slot(); // the coin is gone: the last slot is not its to free
    EXPECT_EQ(loaded_slot_count, with_coin - 1);
    EXPECT_EQ(texture_slots[with_coin - 2].name, last);
    low_view();
    frame(); // and the match still draws
}

// The pause menu ends the match's call and lets its resources go; playing on
// loads them again while the captains still wait for the toss call, whose
// entry loaded the coin: the coin must come back with them.
TEST_F(HardwareMatch, AMatchResumedWhileTheCaptainsWaitForTheCallHasItsCoinAgain)
{
    const std::string coin = "3d display\\textures\\COIN.TGA";
    ASSERT_GE(find_texture_slot(coin), 0);
    presentation::release_match_resources();
    presentation::load_match_presentation(INIT_RELOAD_LINEUPS); // the pause menu's Resume
    ASSERT_EQ(match_globals.match_state, CAPTAINS_MEET);
    EXPECT_GE(find_texture_slot(coin), 0);
    low_view();
    frame();
}

} // namespace hw_match_frame_test
