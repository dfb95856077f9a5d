// The GL context record, the device binding and the matrix operations.
#include "gl3d/gl.h"

#include "gl3d/d3d.h"
#include "gl3d/texture_manager.h"
#include "gl3d/window_shell.h"
#include "host/process.h"
#include "platform/memory.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Keeps one current context and one current device, and runs each matrix call against the current
// context. gl_create_device builds a device with its context, and gl_make_current binds the pair,
// fills the context's driver slots and sets the viewport. After that gl_matrix_mode picks the
// modelview or projection matrix, and the load, multiply, push and pop calls work on that choice;
// with no context or no mode they do nothing. Matrices are 16 floats stored column by column, so
// element (row i, column j) sits at 4 * j + i.
gl_context* gl_current_context = nullptr;
gl_device* gl_current_device = nullptr;

namespace {

// pi taken as 3.1415926, as the game always did.
constexpr double k_degrees_to_radians = 0.017453292222222222;
constexpr double k_half_degrees_to_radians = 0.008726646111111111;

void set_identity(float* m)
{
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// The matrix the current mode works on, or null with no mode chosen.
float* current_matrix()
{
    gl_context* c = gl_current_context;
    if (!c) return nullptr;
    if (c->matrix_mode == GL_MODELVIEW_MODE) return c->modelview;
    if (c->matrix_mode == GL_PROJECTION_MODE) return c->projection;
    return nullptr;
}

// Puts m on the right of the current matrix, so the transform given last is the first one applied
// to a vertex.
void multiply_current(const float* m)
{
    if (float* current = current_matrix()) gl_multiply_matrix4(current, current, m);
}

} // namespace

// Returns null when memory is refused. The caller owns the record and gives it back through
// gl_destroy_context.
gl_context* gl_create_context()
{
    auto* context = static_cast<gl_context*>(try_alloc_untracked(sizeof(gl_context)));
    if (!context) return nullptr;
    // gl_init_context does not set every field. The driver slots, for one, must start as null
    // because gl_clear and the scene calls test them before calling.
    std::memset(static_cast<void*>(context), 0, sizeof(gl_context));
    gl_init_context(context);
    return context;
}

void gl_destroy_context(gl_context* context)
{
    if (gl_current_context == context) gl_current_context = nullptr;
    std::free(context);
}

void gl_init_context(gl_context* c)
{
    set_identity(c->modelview);
    set_identity(c->inverse_modelview);
    set_identity(c->projection);
    c->modelview_depth = 0;
    c->projection_depth = 0;
    c->matrix_mode = 0;
    c->viewport = {};
    // Maps depth -1..1 onto 0..65535: -1 gives 0 and 1 gives 65535. It must follow the viewport
    // reset, which zeroes it.
    c->viewport.scale[2] = 32767.5f;
    c->viewport.offset[2] = 32767.5f;
    std::memset(c->current_colour, 255, 4);
    c->lighting = 0;
    c->colour_material = 0;
    c->depth_test = 0;
    gl_init_lighting(c);
}

void gl_set_current_context(gl_context* context) { gl_current_context = context; }

// Returns a device that has a context but is not yet current. A failure of either the display or
// an allocation takes the exit path instead of returning null.
gl_device* gl_create_device(HostWindow* window, void* instance, uint32_t width, uint32_t height,
                            uint32_t full_screen)
{
    // Memory refused for the device's record or its context is said as
    // what it is, not as a display that could not start.
    auto* device = static_cast<gl_device*>(try_alloc_untracked(sizeof(gl_device)));
    if (!device) {
        destroy_window_if_any(window);
        memory_refused(sizeof(gl_device), "gl_create_device: the display device's record");
    }
    std::memset(static_cast<void*>(device), 0, sizeof(gl_device));
    device->window = window;
    device->instance = instance;
    device->width = width;
    device->height = height;
    device->full_screen = full_screen;
    device->active = 1;
    // Kept so the shared cleanup below can tell a display that did not start from a context that
    // got no memory.
    const bool started = d3d_init_from_config(device) != 0;
    if (started) {
        device->context = gl_create_context();
        if (device->context) return device;
    }
    // A display that cannot start is a failed run: it ends with code 1.
    if (!started) {
        std::printf("ERROR ( Direct3d non initialize  ) \n\n ");
        std::fflush(stdout);
    }
    // The device's objects go while its record still exists, and the global pointer is cleared
    // before the record is freed.
    d3d_release_device_objects(device, 1);
    if (gl_current_device == device) gl_current_device = nullptr;
    std::free(device);
    destroy_window_if_any(window);
    if (started) memory_refused(sizeof(gl_context), "gl_create_device: the display's GL context");
    if (void (*hook)() = gl_exit_hook()) hook();
    host_exit(1);
}

// Order matters: textures first, then the device's objects, then the global pointers, and last the
// context and the record that points to it. Null is accepted.
void gl_destroy_device(gl_device* device)
{
    if (!device) return;
    // The device goes for good: its textures leave it with nothing read
    // back, as nothing will be put on a device again (and a close must not
    // fail for want of memory to keep what is never used).
    tex_release_all_surfaces();
    d3d_release_device_objects(device, 1);
    if (gl_current_device == device) {
        gl_current_device = nullptr;
        gl_current_context = nullptr;
    }
    gl_destroy_context(device->context);
    std::free(device);
}

// Null unbinds both globals. Otherwise the device must have a context, since its slots are written
// without a check.
void gl_make_current(gl_device* device)
{
    if (!device) {
        gl_current_context = nullptr;
        gl_current_device = nullptr;
        return;
    }
    // Both globals are set before the reshape step because set_gl_viewport works on the current
    // context.
    gl_current_device = device;
    gl_current_context = device->context;
    gl_context* c = device->context;
    c->update = d3d_install_scene_slots;
    c->clear = d3d_clear;
    d3d_install_scene_slots(c);
    if (void (*reshape)(int32_t, int32_t) = glw_reshape_func())
        reshape(static_cast<int32_t>(device->width), static_cast<int32_t>(device->height));
    else
        set_gl_viewport(0, 0, static_cast<int32_t>(device->width) - 1, static_cast<int32_t>(device->height) - 1);
}

// Saves the configuration, then binds the same device again, which reinstalls the slots and runs
// the reshape step once more.
void gl_reshape_current()
{
    if (!gl_current_device) return;
    d3d_save_config(gl_current_device);
    gl_make_current(gl_current_device);
}

// A mode other than the two known ones is ignored, and the earlier choice stays.
void gl_matrix_mode(int32_t mode)
{
    if (!gl_current_context) return;
    if (mode == static_cast<int32_t>(GL_MODELVIEW_MODE) || mode == static_cast<int32_t>(GL_PROJECTION_MODE))
        gl_current_context->matrix_mode = static_cast<uint32_t>(mode);
}

void gl_load_identity()
{
    if (float* m = current_matrix()) set_identity(m);
}

void gl_load_matrix(const float* values)
{
    if (float* m = current_matrix()) std::memcpy(m, values, 16 * sizeof(float));
}

void gl_mult_matrix(const float* values) { multiply_current(values); }

// Each mode has its own stack. The current matrix is copied, not replaced, so work goes on from
// the same values. False means no matrix is chosen or the stack is full, and then no pop should be
// paired with it.
bool gl_push_matrix()
{
    float* m = current_matrix();
    if (!m) return false;
    gl_context* c = gl_current_context;
    bool modelview = c->matrix_mode == GL_MODELVIEW_MODE;
    // Depth counts the saved matrices and is also the index of the next free slot, hence store
    // then add here, and subtract then read in gl_pop_matrix.
    uint32_t& depth = modelview ? c->modelview_depth : c->projection_depth;
    if (depth >= GL_MATRIX_STACK_DEPTH) return false;
    std::memcpy(modelview ? c->modelview_stack[depth] : c->projection_stack[depth], m, 16 * sizeof(float));
    ++depth;
    return true;
}

void gl_pop_matrix()
{
    float* m = current_matrix();
    if (!m) return;
    gl_context* c = gl_current_context;
    bool modelview = c->matrix_mode == GL_MODELVIEW_MODE;
    uint32_t& depth = modelview ? c->modelview_depth : c->projection_depth;
    if (depth == 0) return;
    --depth;
    std::memcpy(m, modelview ? c->modelview_stack[depth] : c->projection_stack[depth], 16 * sizeof(float));
}

// Angle is in degrees and the axis need not be a unit vector. For 90 degrees about z, m[0] and
// m[5] are near 0, m[1] is 1 and m[4] is -1, so (1, 0, 0) turns to (0, 1, 0).
void gl_rotate(float angle, float x, float y, float z)
{
    float m[16];
    set_identity(m);
    float length = std::sqrt(x * x + y * y + z * z);
    // A zero axis skips the division and leaves m as identity, so the current matrix keeps its
    // values.
    if (length != 0.0f) {
        x /= length, y /= length, z /= length;
        float a = static_cast<float>(angle * k_degrees_to_radians);
        float k = std::cos(a), s = std::sin(a), t = 1.0f - k;
        m[0] = x * x * t + k, m[1] = x * y * t + z * s, m[2] = x * z * t - y * s;
        m[4] = x * y * t - z * s, m[5] = y * y * t + k, m[6] = y * z * t + x * s;
        m[8] = x * z * t + y * s, m[9] = y * z * t - x * s, m[10] = z * z * t + k;
    }
    multiply_current(m);
}

void gl_scale(float x, float y, float z)
{
    float* m = current_matrix();
    if (!m) return;
    for (int i = 0; i < 4; ++i) {
        m[i] *= x;
        m[4 + i] *= y;
        m[8 + i] *= z;
    }
}

// Same result as multiplying by a translation matrix, but only the fourth column changes: it gains
// x, y and z times the first three columns.
void gl_translate(float x, float y, float z)
{
    float* m = current_matrix();
    if (!m) return;
    for (int i = 0; i < 4; ++i) m[12 + i] += x * m[i] + y * m[4 + i] + z * m[8 + i];
}

void gl_frustum(float left, float right, float bottom, float top, float near_plane, float far_plane)
{
    // Written as negated tests so that NaN is refused too. The current matrix is then left alone.
    if (!(near_plane > 0.0f) || !(far_plane > 0.0f)) return;
    float m[16] = {};
    m[0] = 2 * near_plane / (right - left);
    m[8] = (right + left) / (right - left);
    m[5] = 2 * near_plane / (top - bottom);
    m[9] = (top + bottom) / (top - bottom);
    m[10] = -(far_plane + near_plane) / (far_plane - near_plane);
    m[14] = -2 * far_plane * near_plane / (far_plane - near_plane);
    // Makes w equal to -z, which gives the perspective divide. With near 1 and far 3, m[10] is -2
    // and m[14] is -3, so z = -1 ends at depth -1 and z = -3 at depth 1.
    m[11] = -1;
    multiply_current(m);
}

// Maps the box to -1..1 with w left at 1. For left 0 and right 640, m[0] is 2/640 and m[12] is -1,
// so x = 0 gives -1 and x = 640 gives 1.
void gl_ortho(float left, float right, float bottom, float top, float near_plane, float far_plane)
{
    float m[16] = {};
    m[0] = 2 / (right - left);
    m[12] = -(right + left) / (right - left);
    m[5] = 2 / (top - bottom);
    m[13] = -(top + bottom) / (top - bottom);
    m[10] = -2 / (far_plane - near_plane);
    m[14] = -(far_plane + near_plane) / (far_plane - near_plane);
    m[15] = 1;
    multiply_current(m);
}

void glu_ortho_2d(float left, float right, float bottom, float top) { gl_ortho(left, right, bottom, top, -1, 1); }

void glu_perspective(float fovy, float aspect, float near_plane, float far_plane)
{
    // The constant halves the angle and converts it to radians in one step. A fovy of 90 with near
    // 1 gives ymax 1, and aspect 2 then gives x limits of -2 and 2.
    float ymax = static_cast<float>(near_plane * std::tan(fovy * k_half_degrees_to_radians));
    float ymin = -ymax;
    gl_frustum(ymin * aspect, ymax * aspect, ymin, ymax, near_plane, far_plane);
}

// Enlarges a small region round (x, y) to fill the view. With a viewport 640 wide at 0, x 160 and
// width 4, m[0] is 160 and m[12] is 80, so pixel 160, at -0.5 before, lands on 0. It must be
// multiplied in before the projection.
void glu_pick_matrix(float x, float y, float width, float height, const int32_t viewport[4])
{
    float m[16] = {};
    m[0] = viewport[2] / width;
    m[5] = viewport[3] / height;
    m[12] = (viewport[2] + 2 * (viewport[0] - x)) / width;
    m[13] = (viewport[3] + 2 * (viewport[1] - y)) / height;
    m[10] = m[15] = 1;
    multiply_current(m);
}

namespace {
void normalise_unless_zero(float* v)
{
    float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length != 0.0f) v[0] /= length, v[1] /= length, v[2] /= length;
}
void cross(const float* a, const float* b, float* out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}
} // namespace

void glu_look_at(float eye_x, float eye_y, float eye_z, float centre_x, float centre_y, float centre_z,
                 float up_x, float up_y, float up_z)
{
    // Points from the centre back to the eye, so the view looks along negative z.
    float z[3] = {eye_x - centre_x, eye_y - centre_y, eye_z - centre_z};
    normalise_unless_zero(z);
    float up[3] = {up_x, up_y, up_z};
    float x[3], y[3];
    // An up vector parallel to the view direction makes x and y zero. They stay zero through the
    // normalising, and the matrix then has no inverse.
    cross(up, z, x);
    cross(z, x, y);
    normalise_unless_zero(x);
    normalise_unless_zero(y);
    float m[16] = {};
    for (int j = 0; j < 3; ++j) {
        m[4 * j + 0] = x[j];
        m[4 * j + 1] = y[j];
        m[4 * j + 2] = z[j];
    }
    m[15] = 1;
    multiply_current(m);
    // The rotation goes in first and the translation second, so a vertex is moved relative to the
    // eye before it is turned.
    gl_translate(-eye_x, -eye_y, -eye_z);
}

// Gauss-Jordan elimination on the matrix with identity beside it, in doubles. Returns 0 when a
// pivot is exactly zero, leaving destination untouched. Source is read in full before anything is
// written, so both may be the same array.
int gl_invert_matrix(const float* source, float* destination)
{
    double a[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            a[i][j] = source[4 * j + i];
            a[i][4 + j] = i == j ? 1.0 : 0.0;
        }
    for (int col = 0; col < 4; ++col) {
        // The largest remaining value in the column becomes the pivot, which avoids dividing by
        // zero or by a needlessly small number.
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        if (a[pivot][col] == 0.0) return 0;
        if (pivot != col)
            for (int k = 0; k < 8; ++k) std::swap(a[pivot][k], a[col][k]);
        for (int r = col + 1; r < 4; ++r) {
            double f = a[r][col] / a[col][col];
            for (int k = col; k < 8; ++k) a[r][k] -= f * a[col][k];
        }
    }
    for (int col = 3; col >= 0; --col) {
        // Copied first because the loop below overwrites a[col][col] while still dividing by it.
        double p = a[col][col];
        for (int k = 0; k < 8; ++k) a[col][k] /= p;
        for (int r = 0; r < col; ++r) {
            double f = a[r][col];
            for (int k = 0; k < 8; ++k) a[r][k] -= f * a[col][k];
        }
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) destination[4 * j + i] = static_cast<float>(a[i][4 + j]);
    return 1;
}

void gl_multiply_matrix4(float* destination, const float* a, const float* b)
{
    // The product is built aside because callers pass the same array as destination and a.
    float result[16];
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            float sum = 0;
            for (int n = 0; n < 4; ++n) sum += a[4 * n + i] * b[4 * j + n];
            result[4 * j + i] = sum;
        }
    std::memcpy(destination, result, sizeof result);
}
