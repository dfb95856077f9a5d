/*
 * Moves a camera record one tick at a time toward the targets set on it and copies the result to
 * camera_globals. camera_update aims from the present position, eases the angles, derives the
 * destination from the anchor, moves the position and last changes the field of view, with flag
 * bits switching the stages. The rounded results land in output fields, which other functions may
 * adjust before the publish functions copy them out; place_camera and move_camera write the
 * globals directly. Separately, ball_to_world turns the ball's state into scene units and places
 * its model and shadow.
 */
#include "display/camera.h"

#include "display/match_scene.h"
#include "display/model_instances.h"
#include "display/shadows.h"
#include "match/match_records.h"
#include "platform/app_state.h"

#include <cmath>

BallWorld ball_world;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kAngleUnits = 2607.5945876176133; // 16384 / (2 pi)

// Eases v toward closing the error e: braking once braking alone would stop
// it at the target, else a step-th of the error.
double ease_acceleration(double e, double v, int32_t steps)
{
    // The constant deceleration that brings speed v to rest over distance e; e must not be zero,
    // which the callers check. With e = 100, v = 20 and 400 steps, braking is -2 against a step of
    // 0.25, so it brakes; at v = 5 braking is only -0.125, so it goes on speeding up by 0.25.
    const double brake = -(v * v / (2 * e));
    const double step = e / (steps ? steps : 1);
    const bool toward = (e > 0 && v > 0) || (e < 0 && v < 0);
    return std::fabs(step) < std::fabs(brake) && v != 0 && toward ? brake : step;
}

// Takes the short way round: an error of 12000 becomes -4384. One correction is enough, since aim
// gives targets from 0 to 16384 and ease_angle keeps angles within 8192 either way.
double wrap_error(double e)
{
    if (e > 8192) e -= 16384;
    if (e < -8192) e += 16384;
    return e;
}

void ease_angle(CameraPreset* c, double& angle, double target, double& v, double& acc, bool pitch)
{
    const double e = wrap_error(target - angle);
    if (e != 0) {
        acc = ease_acceleration(e, v, c->steps);
        v += 4 * acc;
    }
    if (v < -256) v = -256;
    if (v > 256) v = 256;
    // e was measured before this step, so once within a unit the angle lands on the target instead
    // of swinging about it. The wrap below may then store it a turn lower, as -4096 for a target
    // of 12288.
    if (std::fabs(e) < 1) {
        v = 0;
        angle = target;
    }
    angle += v;
    if (angle < -8192) angle += 16384;
    if (angle > 8192) angle -= 16384;
    // 2048 is an eighth of a turn, so a held pitch stays between level and 45 degrees down.
    if (pitch && (c->flags & CAM_HOLD_PITCH)) {
        if (angle < 0) angle = 0;
        if (angle > 2048) angle = 2048;
    }
}

// Yaw and pitch toward a point; an axis the point gives no bearing on keeps
// its target.
void aim(CameraPreset* c, double lx, double ly, double lz, bool want_pitch, bool want_yaw)
{
    const double dx = lx - c->position[0], dy = ly - c->position[1], dz = lz - c->position[2];
    const double h = std::sqrt(dx * dx + dz * dz);
    if (want_yaw && (dx != 0 || dz != 0)) {
        const double a = dx != 0 ? std::atan(dz / dx) : (dz > 0 ? kPi / 2 : -kPi / 2);
        // Yaw 0 looks along +z and grows toward +x: a point straight along +x gives a = 0 and so
        // pi / 2, which is 4096, and one along -x gives 12288.
        c->yaw_target = (dx < 0 ? 3 * kPi / 2 - a : kPi / 2 - a) * kAngleUnits;
        if (dx == 0) c->yaw_target = (dz > 0 ? 0 : kPi) * kAngleUnits;
    }
    if (want_pitch && (h != 0 || dy != 0)) {
        const double b = dy != 0 ? std::atan(h / dy) : kPi / 2;
        // Pitch grows downward from level. A point as far below as it is away gives b = -pi / 4
        // and so 2048; the same point above gives 14336, which wraps to -2048.
        c->pitch_target = (dy < 0 ? b + kPi / 2 : b + 3 * kPi / 2) * kAngleUnits;
        if (dy == 0) c->pitch_target = 0;
    }
}

} // namespace

void camera_update(CameraPreset* c)
{
    if (!c) return;
    // Aim at the point looked at.
    if (c->flags & (CAM_AIM_PITCH | CAM_AIM_YAW))
        aim(c, c->look_at[0], c->look_at[1], c->look_at[2], c->flags & CAM_AIM_PITCH, c->flags & CAM_AIM_YAW);
    // Ease the angles toward their targets.
    if (c->flags & (CAM_EASE_PITCH | CAM_EASE_YAW)) {
        if (c->flags & CAM_EASE_PITCH)
            ease_angle(c, c->pitch, c->pitch_target, c->pitch_velocity, c->pitch_acceleration, true);
        if (c->flags & CAM_EASE_YAW) ease_angle(c, c->yaw, c->yaw_target, c->yaw_velocity, c->yaw_acceleration, false);
        c->ipitch = static_cast<int32_t>(std::lround(c->pitch));
        c->iyaw = static_cast<int32_t>(std::lround(c->yaw));
    }
    // The destination kept `distance` from the anchor.
    if (c->flags & (CAM_DERIVE_X | CAM_DERIVE_Y | CAM_DERIVE_Z)) {
        // An axis with its reference bit takes the direction from anchor to reference point, the
        // others from camera to anchor. The destination lies distance units back along it: camera
        // at z = 0, anchor at z = 1000 and distance 250 give k = 0.25 and a destination of 750.
        // Distance 0 puts it on the anchor.
        double off[3];
        for (int i = 0; i < 3; ++i)
            off[i] = (c->flags & (CAM_REF_X << i)) ? c->reference_point[i] - c->anchor[i]
                                                    : c->anchor[i] - c->position[i];
        // Keeps the length from being zero when camera and anchor coincide.
        if (off[2] == 0) off[2] = 1.0;
        const double length = std::round(std::sqrt(off[0] * off[0] + off[1] * off[1] + off[2] * off[2]));
        if (length != 0) {
            const double k = static_cast<double>(c->distance) / length;
            for (int i = 0; i < 3; ++i)
                if (c->flags & (CAM_DERIVE_X << i)) c->destination[i] = c->anchor[i] - std::trunc(off[i] * k);
        }
    }
    // Ease the position toward the destination, within the top speed.
    if (c->flags & (CAM_MOVE_X | CAM_MOVE_Y | CAM_MOVE_Z)) {
        for (int i = 0; i < 3; ++i) {
            if (!(c->flags & (CAM_MOVE_X << i))) continue;
            const double e = c->destination[i] - c->position[i];
            double& v = c->velocity[i];
            if (e != 0) {
                c->acceleration[i] = ease_acceleration(e, v, c->steps);
                v += c->acceleration[i];
            }
            // Zero means no limit was set; the default is stored in the record.
            if (c->max_speed[i] == 0) c->max_speed[i] = 300.0;
            if (v < -c->max_speed[i]) v = -c->max_speed[i];
            if (v > c->max_speed[i]) v = c->max_speed[i];
            if (std::fabs(e) < 5) {
                v = 0;
                c->acceleration[i] = 0;
                c->position[i] = c->destination[i];
            } else {
                c->position[i] += v;
            }
        }
        // Drift is added on all three axes when any move bit is set, and after the snap, so a
        // drifting camera does not rest on its destination.
        for (int i = 0; i < 3; ++i) c->position[i] += c->drift[i];
        c->ix = static_cast<int32_t>(std::lround(c->position[0]));
        c->iy = static_cast<int32_t>(std::lround(c->position[1]));
        c->iz = static_cast<int32_t>(std::lround(c->position[2]));
    }
    // Narrow or widen the field of view toward its target.
    if (c->fov_target == 0) c->fov_target = c->fov_current = c->fov_base = c->fov_out = 50.0;
    if (c->fov_current == 0) {
        c->fov_current = c->fov_target;
        c->fov_out = c->fov_base;
    }
    if (c->fov_narrow_step == 0) c->fov_narrow_step = 0.5;
    if (c->fov_widen_step == 0) c->fov_widen_step = 1.0;
    if (c->flags & CAM_EASE_FOV) {
        if (c->fov_current < c->fov_target) {
            c->fov_current += c->fov_widen_step;
            if (c->fov_current > c->fov_target) c->fov_current = c->fov_target;
        } else if (c->fov_current > c->fov_target) {
            c->fov_current -= c->fov_narrow_step;
            if (c->fov_current < c->fov_target) c->fov_current = c->fov_target;
        }
        c->fov_out = c->fov_current;
    }
}

void set_camera_target(CameraPreset* c, int32_t x, int32_t y, int32_t z)
{
    c->look_at[0] = x, c->look_at[1] = y, c->look_at[2] = z;
}

void aim_camera_at(CameraPreset* c, int32_t x, int32_t y, int32_t z) { aim(c, x, y, z, true, true); }

// Turns the camera at once, with no easing. The aim is taken from the present position, so the
// camera must be placed first.
void set_camera_point(CameraPreset* c, int32_t x, int32_t y, int32_t z)
{
    aim_camera_at(c, x, y, z);
    c->pitch = c->pitch_target;
    c->yaw = c->yaw_target;
    set_camera_target(c, x, y, z);
    c->pitch_velocity = c->yaw_velocity = c->pitch_acceleration = c->yaw_acceleration = 0;
    c->ipitch = static_cast<int32_t>(std::lround(c->pitch));
    c->iyaw = static_cast<int32_t>(std::lround(c->yaw));
}

// The globals are written even with no record. Anchor, destination and position are set alike and
// the speeds cleared, or the next update would pull the camera back toward its old destination.
void place_camera(CameraPreset* c, int32_t x, int32_t y, int32_t z)
{
    camera_globals.x = x, camera_globals.y = y, camera_globals.z = z;
    if (!c) return;
    const int32_t p[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        c->anchor[i] = c->destination[i] = c->position[i] = p[i];
        c->velocity[i] = c->acceleration[i] = 0;
    }
    c->ix = x, c->iy = y, c->iz = z;
}

void move_camera(CameraPreset* c, int32_t dx, int32_t dy, int32_t dz)
{
    camera_globals.x += dx, camera_globals.y += dy, camera_globals.z += dz;
    if (!c) return;
    const int32_t d[3] = {dx, dy, dz};
    for (int i = 0; i < 3; ++i) c->anchor[i] += d[i], c->position[i] += d[i];
    c->ix += dx, c->iy += dy, c->iz += dz;
}

void set_camera_anchor(CameraPreset* c, int32_t x, int32_t y, int32_t z)
{
    c->anchor[0] = x, c->anchor[1] = y, c->anchor[2] = z;
}

void add_to_camera_anchor(CameraPreset* c, int32_t dx, int32_t dy, int32_t dz)
{
    c->anchor[0] += dx, c->anchor[1] += dy, c->anchor[2] += dz;
}

int32_t camera_has_arrived(const CameraPreset* c)
{
    for (int i = 0; i < 3; ++i)
        if (c->destination[i] != c->position[i]) return 0;
    return 1;
}

int32_t camera_angles_settled(CameraPreset* c)
{
    // aim gives targets up to 16384 while eased angles stay within 8192 either way, so 12288 must
    // become -4096 before the two can compare equal.
    for (double* t : {&c->pitch_target, &c->yaw_target}) {
        while (*t > 8192) *t -= 16384;
        while (*t < -8192) *t += 16384;
    }
    return c->pitch == c->pitch_target && c->yaw == c->yaw_target;
}

void set_output_position(CameraPreset* b, int32_t x, int32_t y, int32_t z) { b->ix = x, b->iy = y, b->iz = z; }
void set_output_pitch(CameraPreset* b, int32_t p) { b->ipitch = p; }
void add_output_pitch(CameraPreset* b, int32_t dp) { b->ipitch += dp; }
void add_output_yaw(CameraPreset* b, int32_t dy) { b->iyaw += dy; }
void set_output_angles(CameraPreset* b, int32_t p, int32_t y) { b->ipitch = p, b->iyaw = y; }
void set_output_fov(CameraPreset* b, double fov) { b->fov_out = fov; }

void publish_camera_position(const CameraPreset* b)
{
    camera_globals.x = b->ix;
    camera_globals.y = b->iy;
    camera_globals.z = b->iz;
    // The lowest height applies to the published value only; the record keeps its own.
    const int32_t floor = use_3d_hardware ? 200 : 300;
    if (camera_globals.y < floor) camera_globals.y = floor;
}

void publish_camera_angles(const CameraPreset* b)
{
    camera_globals.pitch = b->ipitch;
    camera_globals.yaw = b->iyaw;
}

void set_camera_fov_deg(double fov)
{
    // A lens of no width has no projection: keep the last one.
    if (fov <= 0) return;
    camera_globals.fov = fov;
    // fov * pi / 360 is half the angle in radians, so 90 degrees gives 240 / tan(45 degrees) =
    // 240, and a narrower lens gives a larger scale.
    camera_globals.projection_scale = 240.0 / std::tan(fov * kPi / 360.0);
}

void set_camera_fov(const CameraPreset* b) { set_camera_fov_deg(b->fov_out); }

void set_camera_fov_linear(double fov)
{
    camera_globals.fov = fov;
    camera_globals.projection_scale = 17.0 * fov;
}

void set_camera_pitch(int32_t p) { camera_globals.pitch = p; }
void set_camera_yaw(int32_t y) { camera_globals.yaw = y; }
// The mask wraps negative sums as well: 0 - 1 gives 16383.
void add_camera_pitch(int32_t dp) { camera_globals.pitch = (camera_globals.pitch + dp) & 16383; }
void add_camera_yaw(int32_t dy) { camera_globals.yaw = (camera_globals.yaw + dy) & 16383; }

void ball_to_world()
{
    const BallState& b = ball_state;
    // The shift leaves 8 fraction bits of a 16.16 position, and k is 0.390625 / 256: 1000 ground
    // units become 256000 and then 390.6. Ball z is height, so y and z change places.
    const float k = 0.0015258789f;
    BallWorld& w = ball_world;
    w.position[0] = static_cast<float>(b.x >> 8) * k;
    w.position[1] = static_cast<float>(b.z >> 8) * k;
    w.position[2] = static_cast<float>(b.y >> 8) * k;
    w.hardware[0] = -w.position[0], w.hardware[1] = -w.position[1], w.hardware[2] = w.position[2];
    w.raised[0] = -w.position[0] - 5, w.raised[1] = -1500 - w.position[1], w.raised[2] = w.position[2] - 5;
    const float turn = 6.2831853f / 16384;
    for (int i = 0; i < 3; ++i) w.angles[i] = static_cast<float>(b.spin_angle[i]) * turn;
    ModelInstance* ball = scene_ball();
    if (!ball) return;
    const float scale[3] = {1, 1, 1};
    place_model(ball, w.position, w.angles, scale);
    ball->active = 1;
    cast_point_shadow(14, 1, w.position[0], w.position[1], w.position[2]);
}

void reset_camera_globals()
{
    camera_globals = INITIAL_CAMERA_GLOBALS;
    ball_world = BallWorld{};
}
