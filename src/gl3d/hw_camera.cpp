// The hardware camera and projection.
#include "gl3d/hw_camera.h"
#include "host/picture.h"

#include "gl3d/display_device.h"
#include "gl3d/gl.h"
#include "gl3d/render_state.h"

#include <cmath>
#include <cstring>

// Keeps one camera record, g_camera, and turns it into GL projection and look-at matrices, whose
// product and view part are cached in the two arrays below. Setters write the record first and
// then call rebuild, which also ends a running 2D overlay unless hold is set. Viewport changes go
// through draw_into, which fits the rectangle to the picture ratio before rebuilding. The overlay
// borrows the same record, saving the scene's view on entry and putting it back on the outermost
// exit. Screen projection falls back on the cached matrices for points outside the view.
float clip_matrix[16];
float view_matrix[16];

namespace {

// This is 3.1415926 / 180, which agrees with the exact factor in its first eight significant
// digits.
constexpr double k_degrees_to_radians = 0.017453292222222222;

// The values go in by position, so moving or adding a field in hw_camera shifts them.
const hw_camera k_defaults = {{0.0f, 0.1f, -100.0f}, {0.1f, 0.0f, 0.1f}, 0.0f, 45.0f, 0.1f, 2000.0f,
                              4.0f / 3.0f, {0, 0, PICTURE_WIDTH, PICTURE_HEIGHT}, 0.0f, -float(DEFAULT_PROJECTION_D), 1.0f, -1.0f, {0, 0, 0, 0}};

hw_camera g_camera = k_defaults;

// Holds the scene's view while the overlay has the camera. depth counts nested begins, and hold
// stops cancel_overlay from acting during the overlay's own rebuilds.
struct Overlay {
    int32_t active;
    int32_t depth;
    uint8_t hold;
    float eye[3], target[3], view_param, fov;
};
Overlay g_overlay{};

// The rectangle the picture was last fitted to. The scene is drawn inside it
// with a one-pixel border. The overlay is drawn over the whole of it, each of
// its screen units on a pixel: squeezed into the border (638 of 640 columns)
// a glyph's or a sprite's stroke one pixel wide would now and then fall
// between two pixel centres and be lost. The device puts pixel centres on
// whole numbers, so the units are moved half a pixel up and left: a unit's
// edges then lie between pixel centres, not on them, where the overlay
// camera's slight tilt would decide which side each edge falls.
int32_t g_fitted[4] = {0, 0, PICTURE_WIDTH, PICTURE_HEIGHT};

void bordered_viewport() { set_gl_viewport(g_fitted[0] + 1, g_fitted[1] + 1, g_fitted[2] - 2, g_fitted[3] - 2); }

void overlay_viewport()
{
    set_gl_viewport(g_fitted[0], g_fitted[1], g_fitted[2], g_fitted[3]);
    // gl_project_vertices adds this offset after the divide, so the half pixel moves every overlay
    // vertex equally, whatever its depth.
    if (gl_context* c = gl_current_context) c->viewport.offset[0] -= 0.5f, c->viewport.offset[1] -= 0.5f;
}

// The table belongs to the caller and must outlive its use here.
HwTransition* const* g_transitions = nullptr;
int32_t g_transition_count = 0;
HwTransition* g_current_transition = nullptr;

// Falls back on the picture size while the display reports none, which also keeps display_ratio
// from dividing by zero.
float display_height_f() { return static_cast<float>(display_height() > 0 ? display_height() : PICTURE_HEIGHT); }
float display_ratio()
{
    float w = static_cast<float>(display_width() > 0 ? display_width() : PICTURE_WIDTH);
    return w / display_height_f();
}

// lens_scale uses the whole angle and projection_scale half of it, with a minus sign. At 45
// degrees and a display height of 480 they come to 18 and about -579.4. Both are stored, so a new
// fov needs another call.
void derive_lens()
{
    g_camera.lens_scale = static_cast<float>(18.0 / std::tan(g_camera.fov * k_degrees_to_radians));
    g_camera.projection_scale =
        static_cast<float>(-display_height_f() / (2.0 * std::tan(g_camera.fov * 0.5 * k_degrees_to_radians)));
}

void rebuild_from(const hw_camera& c)
{
    // Without a device the cached matrices keep their old values.
    if (!display_3d_device()) return;
    set_projection(c.fov, c.aspect, c.near_plane, c.far_plane);
    set_look_at(c.eye[0], c.eye[1], c.eye[2], c.target[0], c.target[1], c.target[2]);
    // Read back only after both matrices are set, so the cache matches what GL holds.
    get_clip_and_view(clip_matrix, view_matrix);
}

// Ends an overlay that a camera change cuts short.
void cancel_overlay()
{
    // Once cancelled, the matching end_2d_overlay finds active at 0 and returns at once.
    if (g_overlay.hold || !g_overlay.active) return;
    g_overlay.active = 0;
    bordered_viewport();
}

// The common tail of every setter.
void rebuild()
{
    rebuild_from(g_camera);
    cancel_overlay();
}

// Fits (x, y, w, h) to the picture ratio within the full W x H rectangle,
// then draws into it with a one-pixel border.
void draw_into(int32_t x, int32_t y, int32_t w, int32_t h)
{
    fit_viewport_to_ratio(&x, &y, &w, &h);
    g_camera.aspect = static_cast<float>(w) / static_cast<float>(h > 0 ? h : 1);
    // A 4:3 fit on a 16:9 display gives 1.333 / 1.778 = 0.75.
    g_camera.x_scale = g_camera.aspect / display_ratio();
    g_fitted[0] = x, g_fitted[1] = y, g_fitted[2] = w, g_fitted[3] = h;
    bordered_viewport();
    // Comes after the new aspect is stored, since the projection is built from it.
    rebuild();
}

} // namespace

// Nothing is rebuilt here: both matrices stay zero until the next rebuild with a device. The
// transition table is kept.
void reset_hw_camera()
{
    g_camera = k_defaults;
    g_overlay = {};
    g_fitted[0] = g_fitted[1] = 0;
    g_fitted[2] = PICTURE_WIDTH, g_fitted[3] = PICTURE_HEIGHT;
    g_current_transition = nullptr;
    std::memset(clip_matrix, 0, sizeof clip_matrix);
    std::memset(view_matrix, 0, sizeof view_matrix);
}

void rebuild_hw_matrices() { rebuild(); }

void apply_hw_camera_block(const hw_camera* block)
{
    // The block goes into the matrices but not into g_camera, so the next rebuild returns to the
    // stored camera.
    if (block) rebuild_from(*block);
    cancel_overlay();
}

void set_hw_lens(float fov, float near_plane, float far_plane)
{
    g_camera.fov = fov;
    g_camera.near_plane = near_plane;
    g_camera.far_plane = far_plane;
    derive_lens();
    rebuild();
}

// Sets the same lens again so that the derived scales are worked out from it.
void init_hw_lens() { set_hw_lens(g_camera.fov, g_camera.near_plane, g_camera.far_plane); }
void set_hw_fov(float fov) { set_hw_lens(fov, g_camera.near_plane, g_camera.far_plane); }

void get_hw_lens(float* fov, float* near_plane, float* far_plane)
{
    if (fov) *fov = g_camera.fov;
    if (near_plane) *near_plane = g_camera.near_plane;
    if (far_plane) *far_plane = g_camera.far_plane;
}

// eye and target must each point to three floats. view_param is stored and handed back, but plays
// no part in the matrices.
void set_hw_camera_view(const float* eye, const float* target, float view_param)
{
    std::memcpy(g_camera.eye, eye, sizeof g_camera.eye);
    std::memcpy(g_camera.target, target, sizeof g_camera.target);
    g_camera.view_param = view_param;
    rebuild();
}

void get_hw_camera_view(float* eye, float* target, float* view_param)
{
    if (eye) std::memcpy(eye, g_camera.eye, sizeof g_camera.eye);
    if (target) std::memcpy(target, g_camera.target, sizeof g_camera.target);
    if (view_param) *view_param = g_camera.view_param;
}

void get_hw_camera_block(hw_camera* out)
{
    if (out) *out = g_camera;
}

float get_projection_scale() { return g_camera.projection_scale; }
float get_lens_scale() { return g_camera.lens_scale; }
float get_hw_fov() { return g_camera.fov; }
float get_x_scale() { return g_camera.x_scale; }
int32_t get_overlay_active() { return g_overlay.active; }
int32_t get_camera_ready() { return 0; }

// Records the request as given, before fitting. The full rectangle in g_camera.viewport stays as
// it is; hw_camera_reshape sets that.
void set_viewport(int32_t x, int32_t y, int32_t width, int32_t height)
{
    g_camera.requested_viewport[0] = x;
    g_camera.requested_viewport[1] = y;
    g_camera.requested_viewport[2] = width;
    g_camera.requested_viewport[3] = height;
    draw_into(x, y, width, height);
}

void update_hw_camera(float picture_ratio)
{
    g_camera.picture_ratio = picture_ratio;
    // Starts from the full rectangle, not the last fit, so repeated calls don't shrink the
    // picture.
    draw_into(g_camera.viewport[0], g_camera.viewport[1], g_camera.viewport[2], g_camera.viewport[3]);
}

void get_viewport(int32_t* x, int32_t* y, int32_t* width, int32_t* height)
{
    if (x) *x = g_camera.viewport[0];
    if (y) *y = g_camera.viewport[1];
    if (width) *width = g_camera.viewport[2];
    if (height) *height = g_camera.viewport[3];
}

int32_t viewport_width() { return g_camera.viewport[2]; }
int32_t viewport_height() { return g_camera.viewport[3]; }

void get_requested_viewport(int32_t* x, int32_t* y, int32_t* width, int32_t* height)
{
    if (x) *x = g_camera.requested_viewport[0];
    if (y) *y = g_camera.requested_viewport[1];
    if (width) *width = g_camera.requested_viewport[2];
    if (height) *height = g_camera.requested_viewport[3];
}

void fit_viewport_to_ratio(int32_t* x, int32_t* y, int32_t* width, int32_t* height)
{
    const float r = g_camera.picture_ratio;
    const double W = g_camera.viewport[2], H = g_camera.viewport[3];
    // A negative ratio turns fitting off, and an empty rectangle would mean dividing by zero.
    if (r < 0.0f || W <= 0 || H <= 0) return;
    if (r > 1.0f) {
        // In a 640 x 480 rectangle, a ratio of 16:9 gives h = 360 and y = 60, with bars above and
        // below.
        int32_t h = static_cast<int32_t>(std::lrint(*height * W / (H * r)));
        // A ratio between 1 and the rectangle's own would need more height
        // than there is: the width is fitted instead.
        if (h <= *height) {
            *height = h;
            *y = static_cast<int32_t>((H - h) / 2);
            return;
        }
    }
    // With the same rectangle and a ratio of 1.2, the height would have been 533, so the width
    // becomes 576 and x becomes 32.
    int32_t w = static_cast<int32_t>(std::lrint(*width * r * H / W));
    *width = w;
    *x = static_cast<int32_t>((W - w) / 2);
}

void begin_2d_overlay()
{
    // A nested begin only counts; saving again would overwrite the scene's view with the
    // overlay's.
    if (g_overlay.active) {
        ++g_overlay.depth;
        return;
    }
    std::memcpy(g_overlay.eye, g_camera.eye, sizeof g_overlay.eye);
    std::memcpy(g_overlay.target, g_camera.target, sizeof g_overlay.target);
    g_overlay.view_param = g_camera.view_param;
    g_overlay.fov = g_camera.fov;
    g_camera.fov = 45.0f;
    g_overlay.hold = 1;
    g_overlay.depth = 1;
    derive_lens();
    rebuild();
    // At this distance the 45 degree view is exactly as many units high as the display has pixels:
    // about 579.4 units for a height of 480. It needs derive_lens to have run with the overlay's
    // fov.
    float d = -g_camera.projection_scale;
    const float eye[3] = {0.0f, 0.1f, d}, target[3] = {0.1f, 0.0f, 0.1f};
    std::memcpy(g_camera.eye, eye, sizeof eye);
    std::memcpy(g_camera.target, target, sizeof target);
    g_camera.view_param = 0.0f;
    rebuild();
    overlay_viewport();
    g_overlay.hold = 0;
    g_overlay.active = 1;
}

void end_2d_overlay()
{
    if (!g_overlay.active) return;
    // Only the end that matches the outermost begin restores the camera.
    if (--g_overlay.depth > 0) return;
    g_camera.fov = g_overlay.fov;
    derive_lens();
    // active is still 1 here, so without hold the first rebuild would cancel the overlay halfway
    // through the restore.
    g_overlay.hold = 1;
    rebuild();
    std::memcpy(g_camera.eye, g_overlay.eye, sizeof g_camera.eye);
    std::memcpy(g_camera.target, g_overlay.target, sizeof g_camera.target);
    g_camera.view_param = g_overlay.view_param;
    rebuild();
    bordered_viewport();
    g_overlay.hold = 0;
    g_overlay.active = 0;
}

// Stored by columns, the result is a times b, so b acts on a point first. The sum is built in r so
// that out may be the same array as a or b.
void multiply_matrix4(float* out, const float* a, const float* b)
{
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += b[4 * i + k] * a[4 * k + j];
            r[4 * i + j] = sum;
        }
    std::memcpy(out, r, sizeof r);
}

void get_clip_and_view(float* clip, float* view)
{
    float modelview[16], projection[16];
    get_matrix(GL_MODELVIEW_MODE, modelview);
    get_matrix(GL_PROJECTION_MODE, projection);
    multiply_matrix4(clip, projection, modelview);
    std::memcpy(view, modelview, sizeof modelview);
}

int project_to_screen(const float* p, int32_t* x, int32_t* y)
{
    int32_t sx_i = 0, sy_i = 0;
    // This replaces GL's current position array with p.
    int visible = gl_project_raster(p, &sx_i, &sy_i);
    if (!visible) {
        const float* m = clip_matrix;
        // Whole-number halves: a width of 641 gives a centre of 320.
        double cx = g_camera.viewport[2] / 2, cy = g_camera.viewport[3] / 2;
        double w = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
        double rx = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
        double ry = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
        // With w exactly 0 only the direction is left; it is all the rule needs.
        double sx = (w != 0.0 ? rx / w : rx) * cx;
        double sy = (w != 0.0 ? ry / w : ry) * cy;
        double depth = view_matrix[2] * p[0] + view_matrix[6] * p[1] + view_matrix[10] * p[2] + view_matrix[14];
        // The view looks down negative z, so a positive depth is behind the eye, where the divide
        // mirrors the point; this turns the direction back.
        if (depth > 0.0) sx = -sx, sy = -sy;
        if (sx != 0.0) {
            // Pushes the point out or in to 97% of the half width, keeping its direction. With
            // halves 320 and 240, (640, 200) is scaled by 0.485 to (310.4, 97) and lands at (630,
            // 337).
            double k = 0.97 * cx / std::fabs(sx);
            sx *= k, sy *= k;
        }
        // If that leaves it too high or low, or it lies straight above or below, the vertical edge
        // decides. (100, 400) first becomes (310.4, 1241.6), then (58.2, 232.8), and lands at
        // (378, 473).
        if (std::fabs(sy) > cy || (sx == 0.0 && sy != 0.0)) {
            double k = 0.97 * cy / std::fabs(sy);
            sx *= k, sy *= k;
        }
        sx_i = static_cast<int32_t>(std::lrint(sx + cx));
        sy_i = static_cast<int32_t>(std::lrint(sy + cy));
    }
    // Goes from viewport pixels to display units: 640 in a viewport 1280 wide is 320 on a 640 wide
    // display. x and y are written even when the result is 0.
    double vw = g_camera.viewport[2] > 0 ? g_camera.viewport[2] : 1;
    double vh = g_camera.viewport[3] > 0 ? g_camera.viewport[3] : 1;
    *x = static_cast<int32_t>(display_width() / vw * sx_i);
    *y = static_cast<int32_t>(display_height() / vh * sy_i);
    return visible;
}

void hw_camera_reshape(int32_t width, int32_t height)
{
    g_camera.viewport[0] = 0;
    g_camera.viewport[1] = 0;
    g_camera.viewport[2] = width;
    g_camera.viewport[3] = height;
    // Comes before the refit, because draw_into and its rebuild use the display size.
    refresh_display_info();
    update_hw_camera(g_camera.picture_ratio);
    if (display_3d_device()) apply_render_state();
}

void set_hw_transition_table(HwTransition* const* table, int32_t count)
{
    g_transitions = table;
    g_transition_count = count;
}

int32_t start_hw_transition(int32_t n, int32_t duration_ms, int32_t direction)
{
    if (!g_transitions || n < 0 || n >= g_transition_count || !g_transitions[n]) return 0;
    // Becomes the current transition even if it has no start function and the call returns 0.
    g_current_transition = g_transitions[n];
    const HwTransitionOps* ops = g_current_transition->ops;
    return ops && ops->start ? ops->start(g_current_transition, duration_ms, direction) : 0;
}

HwTransition* current_hw_transition() { return g_current_transition; }
void clear_hw_transition() { g_current_transition = nullptr; }
