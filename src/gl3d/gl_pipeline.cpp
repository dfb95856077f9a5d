// Vertex arrays and the transform pipeline: positions through the model-view
// and projection matrices into clip space with a clip code, the colour of
// each vertex, and the projection of the visible ones to the window.
#include "gl3d/gl.h"

#include <cmath>
#include <cstring>

namespace {

// Counts from callers are held to the work arrays.
uint16_t within_arrays(uint32_t count) { return static_cast<uint16_t>(count > MAX_GL_VERTICES ? MAX_GL_VERTICES : count); }

// A count below 1 becomes 0, so the vertex loops don't run and the copies sized from it can't turn
// a negative number into a huge one.
int position_count(const gl_context* c)
{
    int count = c->position_array.count;
    return count < 1 ? 0 : count;
}

// Tests each axis against -w..w before any divide; a point exactly on a plane counts as inside.
// With a negative w every x is either above w or below -w, so the code is never 0: for w = -2, x =
// 0 gives CLIP_RIGHT.
uint16_t clip_code(const float* clip)
{
    float w = clip[3];
    uint16_t code = 0;
    if (clip[0] > w) code |= CLIP_RIGHT;
    else if (clip[0] < -w) code |= CLIP_LEFT;
    if (clip[1] > w) code |= CLIP_TOP;
    else if (clip[1] < -w) code |= CLIP_BOTTOM;
    if (clip[2] > w) code |= CLIP_FAR;
    else if (clip[2] < -w) code |= CLIP_NEAR;
    return code;
}

} // namespace

// Only the pointer is kept, and the transform passes read through it later, so the caller's array
// must live until then. This count also sets how many normals and colours the other passes handle.
void gl_vertex_pointer(uint16_t count, uint16_t kind, const float* xyz)
{
    gl_context* c = gl_current_context;
    if (!c) return;
    c->position_array = {static_cast<int16_t>(within_arrays(count)), kind, xyz};
}

// The normal passes loop over the position count, not this one, so the array needs a normal for
// each position.
void gl_normal_pointer(uint16_t count, uint16_t kind, const float* xyz)
{
    gl_context* c = gl_current_context;
    if (!c) return;
    c->normal_array = {static_cast<int16_t>(within_arrays(count)), kind, xyz};
}

void gl_texcoord_pointer(uint16_t float_count, uint16_t kind, const float* uv)
{
    gl_context* c = gl_current_context;
    if (!c) return;
    c->texcoord_array = {static_cast<int16_t>(float_count), kind, uv};
    if (!uv) return;
    // The count is in floats and an odd one rounds up: 5 floats copy 3 pairs, so the array must
    // then hold 6.
    uint32_t pairs = within_arrays((float_count + 1u) / 2u);
    std::memcpy(c->texcoords, uv, sizeof(float) * 2 * pairs);
}

void gl_colour_pointer(uint16_t count, uint16_t kind, const uint8_t* rgba)
{
    gl_context* c = gl_current_context;
    if (!c) return;
    count = within_arrays(count);
    c->colour_array = {static_cast<int16_t>(count), kind, rgba};
    // Colours are copied at once, so later changes to the caller's array don't show until the next
    // call. Entries past count keep what an earlier call left.
    if (rgba) std::memcpy(c->colours, rgba, 4 * static_cast<size_t>(count));
}

void gl_read_lit_colours(uint16_t count, uint16_t, uint8_t* destination)
{
    gl_context* c = gl_current_context;
    if (!c || !destination) return;
    count = within_arrays(count);
    std::memcpy(destination, c->lit, 4 * static_cast<size_t>(count));
    // The destination becomes the colour array on record, but c->colours, which
    // gl_copy_colour_table reads, is not refilled from it.
    c->colour_array = {static_cast<int16_t>(count), 1, destination};
}

void gl_transform_vertices()
{
    gl_context* c = gl_current_context;
    if (!c) return;
    int count = position_count(c);
    const float* p = static_cast<const float*>(c->position_array.pointer);
    if (!p) return;
    // Matrices are stored by columns: M[12], M[13] and M[14] hold the translation.
    const float* M = c->modelview;
    const float* P = c->projection;
    for (int v = 0; v < count; ++v, p += 3) {
        float ex = M[0] * p[0] + M[4] * p[1] + M[8] * p[2] + M[12];
        float ey = M[1] * p[0] + M[5] * p[1] + M[9] * p[2] + M[13];
        float ez = M[2] * p[0] + M[6] * p[1] + M[10] * p[2] + M[14];
        float ew = M[3] * p[0] + M[7] * p[1] + M[11] * p[2] + M[15];
        c->eye[v][0] = ex, c->eye[v][1] = ey, c->eye[v][2] = ez;
        float* clip = c->clip[v];
        // Only the entries of a perspective matrix are read, and w is simply -ez, so any other
        // projection entry has no effect here. A point at ez = -5 gets w = 5.
        clip[0] = P[0] * ex + P[8] * ez;
        clip[1] = P[5] * ey + P[9] * ez;
        clip[2] = P[10] * ez + P[14] * ew;
        clip[3] = -ez;
        // Each transform gives a fresh code: no bits left over from the slot's last use.
        c->clip_codes[v] = clip_code(clip);
    }
}

// Each normal times the inverse transposed model-view (upper 3 x 3), not normalised.
void gl_transform_normals()
{
    gl_context* c = gl_current_context;
    if (!c) return;
    int count = position_count(c);
    const float* normals = static_cast<const float*>(c->normal_array.pointer);
    if (!normals) return;
    const float* inv = c->inverse_modelview;
    for (int v = 0; v < count; ++v) {
        const float* n = normals + 3 * v;
        // This multiplies by column j of the inverse, which is row j of its transpose, and so
        // keeps normals perpendicular to surfaces under uneven scaling. With x scaled by 2, the
        // normal (1, 1, 0) becomes (0.5, 1, 0).
        for (int j = 0; j < 3; ++j) c->normals[v][j] = n[0] * inv[4 * j] + n[1] * inv[4 * j + 1] + n[2] * inv[4 * j + 2];
    }
}

// Normals already in eye space go to the lighting pass unchanged.
void gl_copy_normals()
{
    gl_context* c = gl_current_context;
    if (!c) return;
    int count = position_count(c);
    const float* normals = static_cast<const float*>(c->normal_array.pointer);
    if (normals) std::memcpy(c->normals, normals, sizeof(float) * 3 * count);
}

// Colour material without lighting: the vertices' own colours.
void gl_copy_colour_table()
{
    gl_context* c = gl_current_context;
    if (!c) return;
    // Reads the copy made by gl_colour_pointer, not the caller's array.
    std::memcpy(c->lit, c->colours, 4 * static_cast<size_t>(position_count(c)));
}

// Neither lighting nor colour material: every vertex takes the current colour.
void gl_fill_colour_table()
{
    gl_context* c = gl_current_context;
    if (!c) return;
    int count = position_count(c);
    for (int v = 0; v < count; ++v) std::memcpy(c->lit[v], c->current_colour, 4);
}

// Positions already in eye space: the whole projection matrix into clip space;
// the eye array is left alone.
void gl_transform_eye_vertices()
{
    gl_context* c = gl_current_context;
    if (!c) return;
    int count = position_count(c);
    const float* p = static_cast<const float*>(c->position_array.pointer);
    if (!p) return;
    const float* P = c->projection;
    for (int v = 0; v < count; ++v, p += 3) {
        float* clip = c->clip[v];
        for (int i = 0; i < 4; ++i) clip[i] = P[i] * p[0] + P[4 + i] * p[1] + P[8 + i] * p[2] + P[12 + i];
        c->clip_codes[v] = clip_code(clip);
    }
}

// Lit colours: lighting, colour material, or the current colour.
static void colour_step(gl_context* c, bool eye_space)
{
    // Lighting wins when colour material is on as well. Either lighting branch fills c->normals
    // before its pipeline call.
    if (c->lighting) {
        if (eye_space) {
            gl_copy_normals();
            gl_pipeline_b(0);
        } else {
            gl_transform_normals();
            gl_pipeline_a(0);
        }
    } else if (c->colour_material) {
        gl_copy_colour_table();
    } else {
        gl_fill_colour_table();
    }
}

void gl_project_vertices()
{
    gl_context* c = gl_current_context;
    if (!c) return;
    int count = position_count(c);
    const GlViewport& vp = c->viewport;
    for (int v = 0; v < count; ++v) {
        // A clipped vertex keeps the window values of an earlier pass, so its clip code must be
        // checked before c->window is used.
        if (c->clip_codes[v] != 0) continue;
        const float* clip = c->clip[v];
        float* win = c->window[v];
        // A w of 0 passes the clip test only when x, y and z are 0 too; this avoids dividing by
        // it.
        if (clip[3] == 0.0f) {
            win[0] = win[1] = win[2] = 0.0f;
            continue;
        }
        // With scale 320 and offset 320, a clip x of 1 and w of 2 land at 1 * 0.5 * 320 + 320 =
        // 480.
        float r = 1.0f / clip[3];
        win[0] = clip[0] * r * vp.scale[0] + vp.offset[0];
        win[1] = clip[1] * r * vp.scale[1] + vp.offset[1];
        win[2] = clip[2] * r * vp.scale[2] + vp.offset[2];
    }
}

// The order matters: the transform writes the clip positions and codes that the projection reads,
// and the callback runs last, once the lit colours and window positions are ready.
void gl_draw_arrays(int32_t index_count, const uint32_t* indices)
{
    gl_context* c = gl_current_context;
    if (!c) return;
    gl_transform_vertices();
    colour_step(c, false);
    gl_project_vertices();
    if (c->draw_triangles) c->draw_triangles(c, index_count, indices);
}

// Positions and texture coordinates have separate index lists here. The eye array still holds what
// the last gl_transform_vertices wrote.
void gl_draw_eye_arrays(int32_t index_count, const uint32_t* positions, const uint32_t* texcoords)
{
    gl_context* c = gl_current_context;
    if (!c) return;
    gl_transform_eye_vertices();
    colour_step(c, true);
    gl_project_vertices();
    if (c->draw_indexed_triangles) c->draw_indexed_triangles(c, index_count, positions, texcoords);
}

int gl_project_raster(const float* point, int32_t* x, int32_t* y)
{
    gl_context* c = gl_current_context;
    if (!c) return 0;
    // The point replaces the caller's position array and slot 0 of the work arrays, and stays
    // bound after the return, so a caller must set its own array again before drawing.
    c->position_array = {1, 1, point};
    gl_transform_vertices();
    gl_project_vertices();
    // x and y are left unwritten when the point is clipped.
    if (c->clip_codes[0] != 0) return 0;
    *x = static_cast<int32_t>(std::lrint(c->window[0][0]));
    *y = static_cast<int32_t>(std::lrint(c->window[0][1]));
    return 1;
}

int gl_points_visible(int32_t count, const float* xyz)
{
    gl_context* c = gl_current_context;
    if (!c) return 0;
    uint32_t n = count < 1 ? 0 : within_arrays(static_cast<uint32_t>(count));
    c->position_array = {static_cast<int16_t>(n), 1, xyz};
    gl_transform_vertices();
    if (n == 0) return 0;
    uint16_t all = 0xFFFF;
    // A bit survives only if every point lies outside that same plane. One point off the left and
    // one off the right give 0, so the answer is 1 although neither is inside: it means "may be
    // visible".
    for (uint32_t v = 0; v < n; ++v) all &= c->clip_codes[v];
    return all == 0 ? 1 : 0;
}

// Uses the codes of the last transform and transforms nothing itself, so that pass must have
// covered the range.
int gl_range_visible(int32_t first, uint32_t count)
{
    gl_context* c = gl_current_context;
    if (!c || count == 0 || first < 0 || first >= MAX_GL_VERTICES) return 0;
    // Comparing with the room left after first avoids a first + count that could overflow.
    if (count > static_cast<uint32_t>(MAX_GL_VERTICES - first)) count = static_cast<uint32_t>(MAX_GL_VERTICES - first);
    uint16_t all = 0xFFFF;
    for (uint32_t v = 0; v < count; ++v) all &= c->clip_codes[first + v];
    return all == 0 ? 1 : 0;
}
