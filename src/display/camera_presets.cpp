/*
 * Chooses which camera shows the match and drives it. On each update the followed point and the
 * match state become anchors, look-at points and zooms for the presets; the records are then eased
 * and the current one is published to camera_globals. An automatic shot takes precedence over the
 * steering camera, and that over the view picked by key. Automatic shots are requests timed by
 * match_globals.restart_countdown, with at most one more waiting. In a replay the view can instead
 * orbit a picked man or the ball under the mouse. init_camera_system must fill the presets before
 * the updates begin.
 */
#include "display/camera_presets.h"
#include "match/match_flow.h"

#include "display/replay.h"
#include "display/replay_screen.h"
#include "gl3d/angle_maths.h"
#include "gl3d/hw_camera.h"
#include "match/ball.h"
#include "match/match_hooks.h"
#include "match/match_records.h"
#include "platform/app_state.h"
#include "platform/input.h"
#include "platform/mouse.h"
#include "model/skeleton.h"
#include "players/behaviour_handlers.h"
#include "players/man_display.h"
#include "players/man_queries.h"

#include <cmath>
#include <cstring>
#include <memory>

CameraPreset camera_presets[CAMERA_PRESETS];
CameraView camera_view = VIEW_MATCH;
// Points into camera_presets, at steering_camera or at the camera of the automatic request;
// update_match_camera chooses it afresh on each call.
CameraPreset* current_camera = &camera_presets[VIEW_MATCH];
// Set when the replay cameras must be set up again round the followed point; update_match_camera
// clears it outside a replay.
int32_t camera_resetup;
int32_t last_camera_state;
int32_t free_camera_side;
int32_t free_camera_height;
// 0 nothing picked, 1 follow_man, 2 the ball.
int32_t follow_kind;
PlayerSlot* follow_man;
AutoCameraRequest auto_camera_request;
int32_t auto_camera_active;
ReplayOrbit replay_orbit = {{0, 0, 0}, 0, 0, 0, 0, 0, 0, 0, 50.0, 0};
CameraPreset steering_camera;
// Null while the steering camera is off; the next set_camera_point_eased then starts it from the
// picture shown.
PlayerSlot* steering_camera_man;

namespace {

constexpr double kCameraUnits = 0.390625;

enum : uint8_t {
    SCAN_F1 = 59, SCAN_F2 = 60, SCAN_F3 = 61, SCAN_F4 = 62, SCAN_F5 = 63, SCAN_F6 = 64, SCAN_F7 = 65,
    SCAN_F8 = 66, SCAN_F9 = 67, SCAN_LCTRL = 29, SCAN_RCTRL = 157, SCAN_PGUP = 201, SCAN_PGDN = 209,
};

// flags holds CAM_ bits: 0x1C1FA is all three derive bits, held pitch, aim and ease on both
// angles, and movement on x and z but not y. max_speed serves all three axes, and 0 turns into 300
// in camera_update.
struct PresetDefault {
    uint32_t flags;
    int32_t start[3];
    int32_t steps;
    double max_speed;
    int32_t distance;
};
// clang-format off
constexpr PresetDefault kDefaults[CAMERA_PRESETS] = {
    {0x1C1FA, {0, 1000, -2693},     400, 100,  2500},
    {0x1C1FA, {0, 1200, -1300},     400, 100,  1200},
    {0x1F5F2, {0, 1500, -6400},     550, 9000, 500},
    {0x1E0FA, {0, 2000, -2000},     450, 100,  0},
    {0x1E1FA, {-2000, 2000, -2000}, 450, 9000, 0},
    {0x1D5FA, {1500, 800, 0},       450, 9000, 1500},
    {0x1D5FA, {-1500, 800, 0},      450, 9000, 1500},
    {0x21FE,  {0, 800, -6400},      400, 0,    0},
    {0x1E1FE, {0, 1200, -1300},     400, 100,  1200},
    {0x1FA,   {0, 1200, -1300},     400, 100,  1200},
};
// Latched view keys in the order they are taken.
constexpr struct { uint8_t key; CameraView view; } kViewKeys[] = {
    {SCAN_F4, VIEW_WIDE_CHASE}, {SCAN_F3, VIEW_CLOSE_CHASE}, {SCAN_F8, VIEW_SIDELINE},
    {SCAN_F1, VIEW_MATCH}, {SCAN_F5, VIEW_DIAGONAL}, {SCAN_F6, VIEW_TOWARD_NEGATIVE_GOAL},
    {SCAN_F7, VIEW_TOWARD_POSITIVE_GOAL}, {SCAN_F9, VIEW_SITUATION}, {SCAN_F2, VIEW_FREE},
};
// clang-format on

int32_t trunc_units(int32_t v) { return static_cast<int32_t>(v * kCameraUnits); }

bool in_playback() { return presentation::replay_playback_active() != 0; }
bool on_replay_screen() { return replay_screen.in_replay != 0; }
bool replaying() { return in_playback() || on_replay_screen(); }
bool fast_winding() { return replaying() && (replay_playback.mode == 6 || replay_playback.mode == 8); }

double clamp_double(double v, double low, double high) { return v < low ? low : (v > high ? high : v); }

// View 9 in a replay: the camera orbits the followed point as the mouse drags.
void orbit_replay_camera(int32_t x, int32_t y, int32_t z)
{
    CameraPreset& c = camera_presets[VIEW_REPLAY_ORBIT];
    ReplayOrbit& o = replay_orbit;
    c.anchor[0] = x, c.anchor[1] = y, c.anchor[2] = z;
    if (!o.suppress_drag && camera_resetup) {
        // The orbit starts from wherever the camera was put.
        for (int i = 0; i < 3; ++i) o.offset[i] = static_cast<int32_t>(c.anchor[i] - c.position[i]);
        // With the derive bits set, camera_update would overwrite the destination worked out
        // below.
        c.flags &= ~(CAM_DERIVE_X | CAM_DERIVE_Y | CAM_DERIVE_Z);
        o.turn = o.height = 0;
        // In playback the orbit then turns; the replay screen asks for the
        // re-setup every tick, so its cameras are placed on the point every frame.
        if (!on_replay_screen()) camera_resetup = 0;
    } else if (!o.suppress_drag) {
        int32_t t[3];
        // Kept turn plus the drag in hand: 16 units a pixel, so a drag of 1024 pixels goes once
        // round.
        rotate_point_yaw(o.offset[0], o.offset[1], o.offset[2], &t[0], &t[1], &t[2], 16 * o.dx + o.turn);
        c.destination[0] = c.anchor[0] - t[0];
        c.destination[1] = c.anchor[1] - (t[1] + o.height);
        c.destination[2] = c.anchor[2] - t[2];
        c.flags |= CAM_EASE_FOV;
        c.fov_target = o.zoom;
        const MouseState& m = mouse_state;
        if (!m.buttons) {
            // With the buttons up the finished drag is added to the kept turn and to the zoom or
            // height, and dx and dy go back to zero so that it counts once.
            if (o.drag_buttons) {
                if (o.drag_buttons == MOUSE_RIGHT) o.zoom += o.dy / 8.0;
                else o.height += 8 * o.dy;
                o.turn += 16 * o.dx;
                o.dx = o.dy = 0;
                o.drag_buttons = 0;
            }
            o.last_x = m.x, o.last_y = m.y;
        } else {
            // The buttons first seen decide the whole drag, so pressing another midway does not
            // change turning into zooming.
            if (!o.drag_buttons) o.drag_buttons = m.buttons;
            o.dx = m.x - o.last_x, o.dy = m.y - o.last_y;
            if (o.drag_buttons == MOUSE_RIGHT) {
                c.fov_target = c.fov_current = clamp_double(o.zoom + o.dy / 8.0, 10, 86);
            } else {
                // The drag may lift or lower the camera only between 300 and 1500.
                const int32_t reach = static_cast<int32_t>(c.anchor[1]) - t[1] - o.height;
                // reach is the camera height before this drag, and each pixel takes 8 off it. With
                // reach 900, dy may run from -75 to 75, giving heights from 1500 down to 300.
                const int32_t lowest = static_cast<int32_t>(std::ceil((reach - 1500) / 8.0));
                const int32_t highest = static_cast<int32_t>(std::floor((reach - 300) / 8.0));
                if (o.dy < lowest) o.dy = lowest;
                if (o.dy > highest) o.dy = highest;
                int32_t h = reach - 8 * o.dy;
                if (h < 300) h = 300;
                // place_camera also moves the anchor to the camera; the next call sets it back to
                // the followed point. Aiming comes after, as it starts from the new position.
                place_camera(&c, static_cast<int32_t>(c.anchor[0]) - t[0], h, static_cast<int32_t>(c.anchor[2]) - t[2]);
                set_camera_point(&c, x, y, z);
            }
        }
    }
    o.zoom = clamp_double(o.zoom, 10, 86);
    c.fov_target = clamp_double(c.fov_target, 10, 86);
    c.fov_current = clamp_double(c.fov_current, 10, 86);
    set_camera_target(&c, x, y, z);
}

// A point in ground units within 15 pixels of the mouse on the drawn picture.
bool under_mouse(double gx, double gheight, double gy, int32_t mx, int32_t my)
{
    // Ground units over 2.56 are camera units, and x and height go in negated, as in
    // ball_world.hardware.
    const float p[3] = {static_cast<float>(-gx / 2.56), static_cast<float>(-gheight / 2.56), static_cast<float>(gy / 2.56)};
    int32_t sx = 0, sy = 0;
    if (!project_to_screen(p, &sx, &sy)) return false;
    return std::abs(sx - mx) < 15 && std::abs(sy - my) < 15;
}

bool head_under_mouse(const PlayerSlot& man, int32_t mx, int32_t my)
{
    const FigurePose& f = man.model;
    if (f.primary.animation < 0) return false;
    int32_t head[3];
    float angles[3];
    eval_animation(nullptr, head, angles, f.primary.animation, f.primary.time, 8, f.heading);
    return under_mouse((f.x + head[0]) / 256.0, (f.height + head[1]) / 256.0, (f.y + head[2]) / 256.0, mx, my);
}

void set_anchor_xz(CameraPreset& c, double x, double z) { c.anchor[0] = x, c.anchor[2] = z; }

// One unit down and one ahead on z gives yaw 0 and pitch 2048: along +z and 45 degrees down,
// wherever the camera stands.
void look_down_from_position(CameraPreset& c)
{
    c.look_at[0] = c.position[0];
    c.look_at[1] = c.position[1] - 1;
    c.look_at[2] = c.position[2] + 1;
}

// The automatic camera's pending request.
std::unique_ptr<AutoCameraRequest> pending;
// Requests keep pointers to look_values and position_values and read them every tick, so these
// must outlive the calls that fill them, and writing them moves a running shot that uses them.
// staging collects a start position.
int32_t look_values[3], position_values[3], staging[3];

double read_source(const void* p, uint8_t width)
{
    if (!p) return 0;
    if (width == 2) {
        int16_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Flag 1 leaves the camera where it stands and flag 2 leaves its angles. Placing comes before
// aiming because the aim is taken from the position.
void start_request(const AutoCameraRequest& r)
{
    int32_t l[3];
    for (int i = 0; i < 3; ++i) l[i] = static_cast<int32_t>(read_source(r.look_source[i], r.look_width) * r.look_scale[i]);
    if (!(r.flags & 1)) place_camera(r.camera, r.start_position[0], r.start_position[1], r.start_position[2]);
    if (!(r.flags & 2) && r.camera) set_camera_point(r.camera, l[0], l[1], l[2]);
    // The picture drawn before the next tick shows the new shot whole:
    // placing it moves the view's position at once, and with the last shot's
    // angles a cut to a far camera (the line-up's, from behind the
    // boundary) showed the stand for a frame.
    if (r.camera) {
        publish_camera_position(r.camera);
        publish_camera_angles(r.camera);
        set_camera_fov(r.camera);
    }
    // The countdown is the shot's clock: update_automatic_camera ends a timed request when it is
    // no longer above zero.
    match_globals.restart_countdown = r.duration;
    auto_camera_active = 1;
}

// Width 2 reads half of each int32_t, the low half on a little-endian machine, so the values must
// fit in 16 bits.
void point_sources(AutoCameraRequest& r, bool look, const int32_t* values, double sx, double sy, double sz)
{
    const double scale[3] = {sx, sy, sz};
    for (int i = 0; i < 3; ++i) {
        (look ? r.look_scale : r.position_scale)[i] = scale[i];
        (look ? r.look_source : r.position_source)[i] = &values[i];
    }
    (look ? r.look_width : r.position_width) = 2;
}

bool holder_in_play() { return match_globals.ball_holder != nullptr && !in_playback(); }

// The steering camera moves on all three axes toward its anchor, aims at what
// it looks at, level at the most, as the chase views do.
constexpr uint32_t STEERING_CAMERA_FLAGS = CAM_MOVE_X | CAM_MOVE_Y | CAM_MOVE_Z | CAM_AIM_PITCH | CAM_AIM_YAW |
                                           CAM_EASE_PITCH | CAM_EASE_YAW | CAM_HOLD_PITCH | CAM_EASE_FOV |
                                           CAM_DERIVE_X | CAM_DERIVE_Y | CAM_DERIVE_Z;

// Whether the steering camera is the picture: the mode on, the man it
// follows still with the ball, the match live.
bool steering_camera_follows()
{
    // Asking also lets go of the man once the mode is off, the ball has left him or a replay runs.
    if (steering_camera_man &&
        (camera_mode != 1 || match_globals.ball_holder != steering_camera_man || replaying()))
        steering_camera_man = nullptr;
    return steering_camera_man != nullptr;
}

} // namespace

void reset_cameras(int32_t n)
{
    for (int i = 0; i < CAMERA_PRESETS; ++i) {
        if (n != -1 && n != i) continue;
        CameraPreset& c = camera_presets[i];
        const PresetDefault& d = kDefaults[i];
        c = CameraPreset{};
        c.flags = d.flags;
        c.steps = d.steps;
        for (double& m : c.max_speed) m = d.max_speed;
        c.distance = d.distance;
        place_camera(&c, d.start[0], d.start[1], d.start[2]);
        switch (i) {
        case 2: c.fov_target = 20; break;
        case 3: set_camera_point(&c, d.start[0], d.start[1] - 1, d.start[2] + 1); break;
        case 4: c.fov_narrow_step = 0.5, c.fov_widen_step = 0.7; break;
        case 7: for (double& m : c.max_speed) m = 0; break;
        case 8: c.fov_target = c.fov_current = 60; break;
        default: break;
        }
    }
}

void init_camera_system()
{
    auto_camera_active = 0;
    steering_camera = CameraPreset{};
    steering_camera_man = nullptr;
    reset_cameras(-1);
    // reset_cameras places the presets in turn, and place_camera writes camera_globals too, so
    // this call also leaves the globals at the match view.
    place_camera(&camera_presets[VIEW_MATCH], 0, 2000, -2000);
    set_camera_point(&camera_presets[VIEW_MATCH], 0, 0, 0);
    current_camera = &camera_presets[camera_view];
}

void setup_camera_preset(int32_t n, int32_t x, int32_t y, int32_t z)
{
    if (n < 0 || n >= CAMERA_PRESETS) return;
    CameraPreset& c = camera_presets[n];
    // A set-up ends the automatic shot without calling its on_finish.
    auto_camera_active = 0;
    switch (n) {
    // The sideline camera goes only five sixths of the way with the point: x = 960 gives 800.
    case VIEW_SIDELINE: c.anchor[0] = x * 160 / 192, c.anchor[1] = 1500, c.anchor[2] = z; break;
    case VIEW_MATCH: c.anchor[0] = x, c.anchor[1] = 2000, c.anchor[2] = z - 2000; break;
    case VIEW_DIAGONAL: c.anchor[0] = x - 2000, c.anchor[1] = 2000, c.anchor[2] = z - 2000; break;
    case VIEW_FREE: free_camera_control(x, y, z, 1); break;
    default: c.anchor[0] = x, c.anchor[1] = y, c.anchor[2] = z; break;
    }
    // 0x8004 is CAM_MOVE_Y and CAM_DERIVE_Y: from here on the height is neither worked out from
    // the anchor nor eased.
    c.flags &= ~0x8004u;
    for (int i = 0; i < 3; ++i) c.velocity[i] = c.acceleration[i] = 0;
    switch (n) {
    case VIEW_WIDE_CHASE:
        c.destination[0] = x, c.destination[1] = 1000, c.destination[2] = z - 2693;
        std::memcpy(c.position, c.destination, sizeof c.position);
        break;
    case VIEW_CLOSE_CHASE:
    case VIEW_REPLAY_ORBIT: {
        camera_resetup = 1;
        // Moves the camera along its own yaw by its distance from the point less 2693. Facing the
        // point, it goes 307 forward from 3000 away and 693 back from 2000 away, and ends 2693 off
        // in both cases.
        const double dx = x - std::trunc(c.position[0]), dz = z - std::trunc(c.position[2]);
        const double d = std::sqrt(dx * dx + dz * dz) - 2693;
        const double yaw = std::trunc(c.yaw) * 3.14159265358979 / 8192;
        c.position[0] += std::sin(yaw) * d;
        c.position[2] += std::cos(yaw) * d;
        std::memcpy(c.destination, c.position, sizeof c.position);
        break;
    }
    case VIEW_SIDELINE:
        c.destination[0] = c.anchor[0];
        // camera_update works out the destination from the new anchor, and the position then jumps
        // onto it. ix is set as well, so that the output agrees with the position at once.
        camera_update(&c);
        c.position[0] = std::trunc(c.destination[0]);
        c.ix = static_cast<int32_t>(c.position[0]);
        break;
    case VIEW_MATCH:
        c.destination[0] = c.anchor[0], c.destination[2] = c.anchor[2];
        c.position[0] = std::trunc(c.anchor[0]), c.position[2] = std::trunc(c.anchor[2]);
        c.ix = static_cast<int32_t>(c.position[0]), c.iz = static_cast<int32_t>(c.position[2]);
        break;
    case VIEW_TOWARD_NEGATIVE_GOAL:
    case VIEW_TOWARD_POSITIVE_GOAL:
        c.destination[0] = c.anchor[0], c.destination[2] = c.anchor[2];
        camera_update(&c);
        c.position[0] = std::trunc(c.destination[0]), c.position[2] = std::trunc(c.destination[2]);
        c.ix = static_cast<int32_t>(c.position[0]), c.iz = static_cast<int32_t>(c.position[2]);
        break;
    default: break;
    }
    // The match and diagonal views keep their angles; the others turn to the point at once, from
    // the position set above.
    if (n != VIEW_MATCH && n != VIEW_DIAGONAL) set_camera_point(&c, x, y, z);
}

void setup_all_camera_presets(int32_t x, int32_t y, int32_t z)
{
    for (int n = 0; n < CAMERA_PRESETS; ++n) setup_camera_preset(n, x, y, z);
}

void compute_camera_view(int32_t x, int32_t y, int32_t z)
{
    CameraPreset* p = camera_presets;
    const MatchGlobals& m = match_globals;
    const uint8_t state = m.match_state;
    const bool playback = in_playback();
    const bool auto7 = auto_camera_active && auto_camera_request.camera == &p[VIEW_SITUATION];
    const bool seven_free = !auto7 && !auto_camera_active;
    free_camera_control(x, y, z, 0);
    // Fast winding turns the cameras at once, as easing would trail behind the point; otherwise
    // only the look-at point changes and the angles ease after it.
    if (fast_winding())
        for (int n : {9, 0, 2, 4, 5, 6}) set_camera_point(&p[n], x, y, z);
    else
        for (int n : {1, 0, 2, 4, 5, 6}) set_camera_target(&p[n], x, y, z);
    // The camera ends up on the far side of the point from the reference: with the point at x = 0,
    // reference -9600 and distance 1500, the destination is near +1500, looking across the point
    // toward -9600.
    double* const toward_negative = p[VIEW_TOWARD_NEGATIVE_GOAL].reference_point;
    double* const toward_positive = p[VIEW_TOWARD_POSITIVE_GOAL].reference_point;
    toward_negative[0] = -9600, toward_negative[1] = 0, toward_negative[2] = 0;
    toward_positive[0] = 9600, toward_positive[1] = 0, toward_positive[2] = 0;
    // Preset 3's anchor and zoom by the play.
    const BallState& b = ball_state;
    const bool rising = b.vz > 0;
    const PlayerSlot* controlled = m.controlled_man_a;
    // Stands the match view 2000 behind the given point on z. A fov7 of 0 leaves the situation
    // view's zoom alone, and so does a running automatic shot.
    auto set3 = [&](double ax, double az, double fov3, double fov7) {
        set_anchor_xz(p[VIEW_MATCH], ax, az - 2000);
        p[VIEW_MATCH].fov_target = fov3;
        if (fov7 > 0 && seven_free) p[VIEW_SITUATION].fov_target = fov7;
    };
    // The cases are tried in order and the first that fits wins. A kick that has not bounced
    // counts from above 608 ground units or once it falls; the view goes to the landing point,
    // wide at 60 while the ball rises and 30 as it comes down.
    if ((b.flight_flags & FLIGHT_KICKED_AND_MOVING) == FLIGHT_KICKED_AND_MOVING && b.prev_bounce_phase == 0 &&
        ((b.z >> 16) > 608 || b.vz < 0) && !playback) {
        set3(b.landing_x * kCameraUnits, b.landing_y * kCameraUnits, rising ? 60 : 30, rising ? 40 : 25);
    } else if (state == MARK || state == SET_KICK_FLIGHT) {
        set3(x, z, 60, 40);
    } else if ((state == COIN_TOSS_WAIT || state == COIN_TOSS || state == AFTER_TOSS) && use_3d_hardware) {
        set3(0, 0, 20, 0);
    } else if ((state == MARK_KICK_PENDING || state == IDLE_56 || state == KICK_PENDING) && controlled &&
               controlled->contest_group != nullptr && !playback) {
        // A man already kicking is framed where he stands, otherwise at the spot he is heading
        // for.
        const bool kicking = is_kicking(controlled);
        const double cx = kicking ? controlled->x : controlled->target_x;
        const double cy = kicking ? controlled->y : controlled->target_y;
        set3(std::trunc(cx * kCameraUnits), std::trunc(cy * kCameraUnits), 60, 40);
    } else if (state_in(state, {OUT_OF_BOUNDS, THROW_IN_SETUP, THROW_IN_READY, THROW_IN_IN_AIR}) && !playback) {
        // The throw-in spot drawn an eighth of the way in toward the middle.
        const int32_t sx = m.mark_x - m.mark_x / 8, sy = m.mark_y - m.mark_y / 8;
        set3(trunc_units(sx), trunc_units(sy), 50, 0);
    } else if ((state == BOUNCE_IN_AIR || state == BALL_UP_IN_AIR) && !playback) {
        // The landing point is in ground units like every other row.
        set3(std::trunc(b.landing_x * kCameraUnits), std::trunc(b.landing_y * kCameraUnits), 30, 30);
    } else if (holder_in_play()) {
        const PlayerSlot* h = m.ball_holder;
        set3(std::trunc(h->x * kCameraUnits), std::trunc(h->y * kCameraUnits), (h->man_flags & MAN_KICKING) ? 60 : 30, 40);
    } else {
        set3(x, z, 30, 25);
        p[VIEW_MATCH].anchor[1] = 2000;
    }
    if (!(auto_camera_active && auto_camera_request.camera == &p[VIEW_CLOSE_CHASE])) {
        p[VIEW_CLOSE_CHASE].distance = 1200;
        set_anchor_xz(p[VIEW_CLOSE_CHASE], x, z);
    }
    // After a goal in live play the wide view keeps its anchor instead of running after the ball.
    if (!((state == GOAL || state == IDLE_5) && !playback)) {
        p[VIEW_WIDE_CHASE].distance = 2500;
        set_anchor_xz(p[VIEW_WIDE_CHASE], x, z);
        look_down_from_position(p[VIEW_MATCH]);
    }
    // In playback a change to these states sets every preset up afresh round the ball or the man,
    // so the views cut there instead of gliding. Remembering the state makes it happen once per
    // change.
    if (playback && state != last_camera_state) {
        if (state == CENTRE_BOUNCE_SETUP)
            setup_all_camera_presets(trunc_units(b.x >> 16), trunc_units(b.z >> 16), trunc_units(b.y >> 16));
        if (state == MARK && last_camera_state == IDLE_5 && controlled)
            setup_all_camera_presets(trunc_units(controlled->x), trunc_units(controlled->z), trunc_units(controlled->y));
        last_camera_state = state;
    }
    if (seven_free) {
        set_camera_target(&p[VIEW_SITUATION], x, y, z);
        p[VIEW_SITUATION].anchor[0] = 0, p[VIEW_SITUATION].anchor[1] = 800, p[VIEW_SITUATION].anchor[2] = -6400;
    }
    // The zoom narrows evenly with depth: 50 at z = -6400, 35 at 0 and 20 at 6400. Target and
    // current value are both set, so nothing is eased.
    p[VIEW_SIDELINE].fov_target = p[VIEW_SIDELINE].fov_current = 50.0 - (z + 6400.0) / 12800.0 * 30.0;
    p[VIEW_SIDELINE].anchor[0] = x * 160 / 192;
    set_anchor_xz(p[VIEW_DIAGONAL], x - 2000, z - 2000);
    set_anchor_xz(p[VIEW_TOWARD_NEGATIVE_GOAL], x, z);
    set_anchor_xz(p[VIEW_TOWARD_POSITIVE_GOAL], x, z);
    // 0xF0 is the two aim and two ease bits. With a holder in live play both views stop turning
    // and only travel; otherwise the bits come back.
    if (holder_in_play()) {
        p[VIEW_SIDELINE].flags &= ~0xF0u, p[VIEW_MATCH].flags &= ~0xF0u;
        p[VIEW_MATCH].look_at[0] = p[VIEW_MATCH].anchor[0], p[VIEW_MATCH].look_at[1] = y, p[VIEW_MATCH].look_at[2] = z;
    } else {
        p[VIEW_SIDELINE].flags |= 0xF0u, p[VIEW_MATCH].flags |= 0xF0u;
        look_down_from_position(p[VIEW_MATCH]);
    }
}

bool camera_target_point(int32_t* x, int32_t* y, int32_t* z)
{
    if (follow_kind == 1 && follow_man) {
        const PlayerSlot* man = follow_man;
        const FigurePose& f = man->model;
        int32_t joint[3];
        if (f.primary.animation >= 0) {
            // The head as it is drawn now, so the camera rises with a leap.
            float angles[3];
            eval_animation(nullptr, joint, angles, f.primary.animation, f.primary.time, 8, f.heading);
            joint[1] >>= 8;
        } else {
            get_joint_position(joint, man, man->primary_animation, 0, 0, man->facing, 8);
        }
        *x = trunc_units(man->x), *y = trunc_units(joint[1]), *z = trunc_units(man->y);
        return true;
    }
    // With nothing picked a replay follows the ball.
    *x = trunc_units(ball_state.x >> 16), *y = trunc_units(ball_state.z >> 16), *z = trunc_units(ball_state.y >> 16);
    return true;
}

void update_match_camera()
{
    const MatchGlobals& m = match_globals;
    const bool replay = replaying();
    int32_t x, y, z;
    if (replay) {
        camera_target_point(&x, &y, &z);
    } else if (m.match_state == FOLLOW_FIRST_MAN) {
        const PlayerSlot& first = team_records[0].slots[0];
        x = trunc_units(first.x), y = trunc_units(first.z), z = trunc_units(first.y);
    } else {
        x = trunc_units(ball_state.x >> 16), y = trunc_units(ball_state.z >> 16), z = trunc_units(ball_state.y >> 16);
    }
    compute_camera_view(x, y, z);
    // Must follow compute_camera_view, so that the running request has the last word on its
    // camera's look-at point and anchor.
    if (auto_camera_active) update_automatic_camera();
    if (on_replay_screen()) {
        // The replay screen watches from the orbit camera, placed afresh each tick.
        camera_view = VIEW_REPLAY_ORBIT;
        camera_resetup = 1;
        replay_orbit.suppress_drag = 0;
    }
    // Asked every tick, even under an automatic shot, so the man is let go as soon as he loses the
    // ball.
    const bool steering = steering_camera_follows();
    current_camera = auto_camera_active && auto_camera_request.camera ? auto_camera_request.camera
                     : steering                                       ? &steering_camera
                                                                      : &camera_presets[camera_view];
    if (replay && camera_view == VIEW_REPLAY_ORBIT) orbit_replay_camera(x, y, z);
    if (!replay) camera_resetup = 0;
    // Every preset moves, shown or not, so that a change of view finds its camera already in
    // place.
    for (CameraPreset& c : camera_presets) camera_update(&c);
    // The steering camera lies outside the array and needs its own update; the range test keeps a
    // preset from moving twice in a tick.
    if (current_camera != nullptr && (current_camera < camera_presets || current_camera >= camera_presets + CAMERA_PRESETS))
        camera_update(current_camera);
    publish_camera_position(current_camera);
    publish_camera_angles(current_camera);
    set_camera_fov(current_camera);
}

// Returns 1 on a hit. Heads of the team men are tried first, then the officials, then the ball,
// and the first hit wins, not the nearest. The ball is reported as a null follow with follow_kind
// 2.
int32_t pick_follow_target(int32_t mouse_x, int32_t mouse_y, PlayerSlot** follow)
{
    if (!use_3d_hardware) return 0;
    auto pick = [&](PlayerSlot* man) {
        follow_kind = man ? 1 : 2;
        follow_man = man;
        if (follow) *follow = man;
        return 1;
    };
    for (TeamRecord& team : team_records)
        for (PlayerSlot& man : team.slots)
            if (head_under_mouse(man, mouse_x, mouse_y)) return pick(&man);
    for (PlayerSlot& official : official_slots)
        if (head_under_mouse(official, mouse_x, mouse_y)) return pick(&official);
    const BallState& b = ball_state;
    if (under_mouse(b.x / 65536.0, b.z / 65536.0, b.y / 65536.0, mouse_x, mouse_y)) return pick(nullptr);
    return 0;
}

void camera_select_by_keys()
{
    const bool replay = replaying();
    const MouseState& mouse = mouse_state;
    // A click that hits nothing clears camera_resetup, so the cameras are not set up again for it.
    if (replay && (mouse.new_buttons & MOUSE_LEFT) && !mouse_on_replay_panel(mouse.x, mouse.y))
        camera_resetup = pick_follow_target(mouse.x, mouse.y, nullptr);
    for (const auto& k : kViewKeys) {
        if (!key_state[k.key]) continue;
        // Clearing the latch makes one press count once. One key is taken per call; others stay
        // latched for the next.
        key_state[k.key] = 0;
        // F4 in view 0 is taken and does nothing.
        const CameraView view = k.key == SCAN_F3 && replay ? VIEW_REPLAY_ORBIT : k.view;
        if (view != camera_view) {
            camera_view = view;
            camera_resetup = 1;
        }
        break;
    }
    if (replay && camera_resetup) {
        int32_t x, y, z;
        if (camera_target_point(&x, &y, &z)) setup_all_camera_presets(x, y, z);
    }
}

void free_camera_control(int32_t x, int32_t y, int32_t z, int32_t snap)
{
    CameraPreset& c = camera_presets[VIEW_FREE];
    if ((key_state[SCAN_LCTRL] || key_state[SCAN_RCTRL]) && camera_view == VIEW_FREE) {
        // Side runs from 0 to 3 and wraps, height from 0 to 2 and stops at its ends.
        if (key_state[KEY_LEFT]) key_state[KEY_LEFT] = 0, free_camera_side = free_camera_side == 0 ? 3 : free_camera_side - 1;
        if (key_state[KEY_RIGHT]) key_state[KEY_RIGHT] = 0, free_camera_side = free_camera_side == 3 ? 0 : free_camera_side + 1;
        if (key_state[KEY_UP]) key_state[KEY_UP] = 0, free_camera_height = free_camera_height < 2 ? free_camera_height + 1 : 2;
        if (key_state[KEY_DOWN]) key_state[KEY_DOWN] = 0, free_camera_height = free_camera_height > 0 ? free_camera_height - 1 : 0;
    }
    // These keys are not cleared, so holding one zooms a degree a call, between 25 and 90.
    if (key_state[SCAN_PGDN]) c.fov_target = c.fov_target + 1 > 90 ? 90 : c.fov_target + 1, c.fov_current = c.fov_target;
    if (key_state[SCAN_PGUP]) c.fov_target = c.fov_target - 1 < 25 ? 25 : c.fov_target - 1, c.fov_current = c.fov_target;
    // A quarter turn a side, turned as the engine turns a camera's yaw: side 1
    // stands on +x, side 3 on -x. Whole units keep the camera exactly on the axis.
    int32_t tx, ty, tz;
    rotate_point_yaw(0, 0, 1200, &tx, &ty, &tz, free_camera_side * 4096);
    // The three heights stand 200, 700 and 1200 above the point.
    const double point[3] = {static_cast<double>(x - tx), static_cast<double>(y + 500 * free_camera_height + 200),
                             static_cast<double>(z - tz)};
    c.distance = 0;
    for (int i = 0; i < 3; ++i) c.anchor[i] = c.destination[i] = c.reference_point[i] = point[i];
    if (snap) {
        std::memcpy(c.position, point, sizeof point);
        c.ix = static_cast<int32_t>(point[0]), c.iy = static_cast<int32_t>(point[1]), c.iz = static_cast<int32_t>(point[2]);
    }
    // Sides 0 and 2 look along z, 1 and 3 along x. The look-at takes the camera's own coordinate
    // on the other axis, so the view stays square while the camera catches up.
    const bool along_z = free_camera_side == 0 || free_camera_side == 2;
    c.look_at[0] = along_z ? c.position[0] : x;
    c.look_at[1] = y;
    c.look_at[2] = along_z ? z : c.position[2];
    // The three reference bits and CAM_MOVE_Y, which setup_camera_preset takes away again after
    // its call here.
    c.flags |= 0x1C04;
}

void set_camera_point_eased(int32_t eye_x, int32_t eye_height, int32_t eye_y, int32_t look_x, int32_t look_height,
                            int32_t look_y)
{
    CameraPreset& c = steering_camera;
    // Starting afresh, it copies the place, angles and zoom of the picture shown, so the change
    // has no jump, and then eases to a zoom of 50.
    if (!steering_camera_man) {
        const CameraPreset& from = current_camera ? *current_camera : camera_presets[camera_view];
        c = CameraPreset{};
        c.flags = STEERING_CAMERA_FLAGS;
        c.steps = 400;
        for (double& m : c.max_speed) m = 100;
        std::memcpy(c.position, from.position, sizeof c.position);
        c.ix = from.ix, c.iy = from.iy, c.iz = from.iz;
        c.pitch = c.pitch_target = from.pitch;
        c.yaw = c.yaw_target = from.yaw;
        c.ipitch = from.ipitch, c.iyaw = from.iyaw;
        c.fov_current = c.fov_base = c.fov_out = from.fov_out > 0 ? from.fov_out : 50.0;
        c.fov_target = 50.0;
    }
    // With no holder this stays null, so the camera is not shown and the next call starts it
    // again.
    steering_camera_man = match_globals.ball_holder;
    c.anchor[0] = trunc_units(eye_x), c.anchor[1] = trunc_units(eye_height), c.anchor[2] = trunc_units(eye_y);
    set_camera_target(&c, trunc_units(look_x), trunc_units(look_height), trunc_units(look_y));
}

const AutoCameraRequest* pending_auto_camera() { return pending.get(); }

void track_camera_target(const AutoCameraRequest* r)
{
    // A timed shot still running is not cut short. The new request waits, and a later one replaces
    // it, so at most one is waiting.
    if (auto_camera_active && auto_camera_request.duration != 0) {
        if (!pending) pending = std::make_unique<AutoCameraRequest>();
        *pending = *r;
        return;
    }
    auto_camera_request = *r;
    start_request(auto_camera_request);
}

void update_automatic_camera()
{
    AutoCameraRequest& r = auto_camera_request;
    if (r.camera) {
        for (int i = 0; i < 3; ++i) {
            // Sources are read each tick; an axis without one keeps its value.
            if (r.look_source[i]) r.camera->look_at[i] = read_source(r.look_source[i], r.look_width) * r.look_scale[i];
            if (r.position_source[i])
                r.camera->anchor[i] = read_source(r.position_source[i], r.position_width) * r.position_scale[i];
        }
    }
    // A duration of 0 or less does not end by the countdown, and track_camera_target may replace
    // such a shot at once.
    if (match_globals.restart_countdown > 0 || r.duration <= 0) return;
    if (pending) {
        r = *pending;
        pending.reset();
        start_request(r);
        return;
    }
    // on_finish runs with the chosen view already current and the request still active; the
    // request is wiped after it.
    current_camera = &camera_presets[camera_view];
    if (r.on_finish) r.on_finish();
    auto_camera_active = 0;
    r = AutoCameraRequest{};
}

void choose_automatic_camera(PlayerSlot* man, int32_t duration)
{
    CameraPreset& c = camera_presets[VIEW_SITUATION];
    const MatchGlobals& m = match_globals;
    const double remembered = c.fov_current;
    c.fov_narrow_step = 1.0;
    if (m.selected_man && m.selected_man != man) return;
    if ((man->man_flags & MAN_NO_FIGHT_CLOSE_UP) && (m.match_state == FIGHT_PENDING || m.match_state == FIGHT)) return;
    // x and y are in ground units, but the height of 180 is already in camera units, hence its
    // scale of 1.0 below.
    look_values[0] = man->x, look_values[1] = 180, look_values[2] = man->y;
    // The camera stands across the ground from the man: y = 500 puts it at z = -6400.
    const int32_t z = man->y <= 0 ? 6400 : -6400;
    const bool goal_umpire = man == &official_slots[3] || man == &official_slots[4];
    if (goal_umpire) {
        // 14322 ground units are 5594.5, rounded to 5595; the umpire is watched from his own end.
        const int32_t gx = static_cast<int32_t>(std::lround(14322 * kCameraUnits));
        staging[0] = man->x <= 0 ? -gx : gx, staging[1] = 500, staging[2] = trunc_units(man->y);
    } else {
        staging[0] = trunc_units(man->x), staging[1] = m.match_state == BALL_UP_SETUP ? 800 : 1100, staging[2] = z;
        if (m.match_state == BOUNCE_SIREN && man == &official_slots[0]) c.fov_narrow_step = 0.1;
    }
    c.fov_target = 10;
    // While the countdown runs no new shot is started, but one that reads look_values by pointer
    // has already turned to this man.
    if (m.restart_countdown != 0) return;
    c.fov_current = remembered;
    AutoCameraRequest r{};
    std::memcpy(r.start_position, staging, sizeof staging);
    r.duration = duration;
    r.camera = &c;
    c.flags |= 0x1E0FE;
    c.distance = 0;
    if (use_3d_hardware) c.fov_current = 10, r.start_position[1] += 7;
    point_sources(r, true, look_values, kCameraUnits, 1.0, kCameraUnits);
    track_camera_target(&r);
}

void follow_man_with_camera(PlayerSlot* man, int32_t duration)
{
    CameraPreset* c = current_camera ? current_camera : &camera_presets[camera_view];
    if (!man) return;
    // The camera stays where it stands and turns to keep the man in view.
    AutoCameraRequest r{};
    r.flags = 1;
    r.duration = duration;
    r.camera = c;
    r.look_width = 2;
    const double scale[3] = {kCameraUnits, 1.0, kCameraUnits};
    // The sources point into the man himself, so the shot follows him live and he must stay in
    // memory while it runs. Height comes second because camera y is up.
    const void* source[3] = {&man->x, &man->z, &man->y};
    for (int i = 0; i < 3; ++i) r.look_scale[i] = scale[i], r.look_source[i] = source[i];
    track_camera_target(&r);
}

void set_camera_for_situation(int32_t x, int32_t y, int32_t z, int32_t fov, int32_t n)
{
    if (n < 0 || n >= CAMERA_PRESETS) return;
    CameraPreset& c = camera_presets[n];
    const MatchGlobals& m = match_globals;
    c.fov_narrow_step = 1.0;
    switch (m.match_state) {
    case FIGHT:
    case FIGHT_PENDING:
        staging[0] = trunc_units(x), staging[1] = trunc_units(y), staging[2] = trunc_units(z) - 2000;
        break;
    case FULL_TIME:
    case BREAK_EXIT:
    case PRE_MATCH:
        staging[0] = trunc_units(m.gather_x), staging[1] = m.match_state == PRE_MATCH ? 6000 : 400;
        staging[2] = trunc_units(m.gather_y);
        if (m.match_state != PRE_MATCH) c.fov_narrow_step = 0.1;
        break;
    case KICK_OUT_SETUP:
        // Behind the goal the ball is kicked out from: side 1 defends the plus end.
        staging[0] = static_cast<int32_t>((m.awarded_side == 1 ? 25586 : -25586) * kCameraUnits);
        staging[1] = 600, staging[2] = 0;
        break;
    default: break;
    }
    look_values[0] = x, look_values[1] = y, look_values[2] = z;
    if (m.restart_countdown != 0) return;
    c.fov_target = c.fov_current = fov;
    c.flags |= 0x1E1FE;
    c.distance = 0;
    AutoCameraRequest r{};
    // The largest int32_t: the shot lasts until the countdown is brought to zero from elsewhere,
    // and later requests wait behind it.
    r.duration = 2147483647;
    r.camera = &c;
    std::memcpy(r.start_position, staging, sizeof staging);
    if (use_3d_hardware) r.start_position[1] += 7;
    point_sources(r, true, look_values, kCameraUnits, kCameraUnits, kCameraUnits);
    track_camera_target(&r);
}

void set_camera_position(int32_t x, int32_t y, int32_t z, int32_t max_x, int32_t max_y, int32_t max_z)
{
    if (!auto_camera_active) return;
    position_values[0] = x, position_values[1] = y, position_values[2] = z;
    if (match_globals.restart_countdown == 0 || !auto_camera_request.camera) return;
    CameraPreset& c = *auto_camera_request.camera;
    const int32_t max[3] = {max_x, max_y, max_z};
    for (int i = 0; i < 3; ++i) c.acceleration[i] = 100, c.max_speed[i] = max[i];
    // From now on the anchor is read from position_values each tick, so the camera glides to the
    // point within the given speeds.
    point_sources(auto_camera_request, false, position_values, kCameraUnits, kCameraUnits, kCameraUnits);
}

void set_camera_look_at(int32_t x, int32_t y, int32_t z, double fov)
{
    if (!auto_camera_active) return;
    look_values[0] = x, look_values[1] = y, look_values[2] = z;
    if (match_globals.restart_countdown == 0 || !auto_camera_request.camera) return;
    auto_camera_request.camera->fov_target = fov;
    // Replaces the request's own look sources, so a shot following a man stops following him. The
    // height is now scaled from ground units too.
    point_sources(auto_camera_request, true, look_values, kCameraUnits, kCameraUnits, kCameraUnits);
}

void reset_camera_presets()
{
    // Without the defaults of reset_cameras the flags are all zero and camera_update neither turns
    // nor moves a preset, so init_camera_system must run before they are of use.
    for (CameraPreset& c : camera_presets) c = CameraPreset{};
    camera_view = VIEW_MATCH;
    current_camera = &camera_presets[VIEW_MATCH];
    camera_resetup = last_camera_state = free_camera_side = free_camera_height = 0;
    follow_kind = 0;
    follow_man = nullptr;
    replay_orbit = ReplayOrbit{{0, 0, 0}, 0, 0, 0, 0, 0, 0, 0, 50.0, 0};
    auto_camera_request = AutoCameraRequest{};
    auto_camera_active = 0;
    pending.reset();
    steering_camera = CameraPreset{};
    steering_camera_man = nullptr;
    reset_camera_globals();
}
