// Drawing a text mesh: the camera transform, clipping of every face against
// the near plane and the four screen edges, re-cutting into depth slices so
// that affine texturing holds up, strips through the display's device.
#include "swrender/x_mesh.h"

#include "gl3d/angle_maths.h"
#include "host/picture.h"
#include "screen/screen.h"
#include "gl3d/camera_globals.h"

#include <algorithm>
#include <cmath>

namespace {

// Half the picture's width and height in pixels. intersect builds its four side planes from them,
// and the 320 goes with the 640 that project_vertex tests against.
constexpr int32_t k_half_width = 320;
constexpr int32_t k_centre_row = PICTURE_HEIGHT / 2;

// Falls back to the picture's own height while screen.height is still zero, so that the row tests
// have a usable bound.
int32_t screen_rows() { return screen.height ? int32_t(screen.height) : int32_t(PICTURE_HEIGHT); }

// Adds and subtracts as unsigned, because coordinates far from the camera may pass 32 bits:
// unsigned arithmetic wraps, where signed overflow would be undefined.
int32_t wrap_sum(int32_t a, int32_t b, int32_t c) { return int32_t(uint32_t(a) + uint32_t(b) - uint32_t(c)); }

// A double to int32, truncated; anything outside gives what x86 gives.
int32_t trunc_to_int(double v)
{
    // Truncating before the range test lets -2147483648.5 through as -2147483648. The test is
    // written as a negation so that NaN, which fails every comparison, also ends up as INT32_MIN.
    double t = std::trunc(v);
    if (!(t >= -2147483648.0 && t <= 2147483647.0)) return INT32_MIN;
    return int32_t(t);
}

// Fills in the screen position and the outcode. The projected flag is set only for a vertex inside
// the screen, so one outside is projected again whenever inside() asks about it.
void project_vertex(mesh_vertex& v)
{
    if (v.z < 0) { // behind: no projection (it would divide by zero at -D)
        v.outcode = OUT_BEHIND;
        return;
    }
    project_point(v.x, v.y, v.z, &v.screen_x, &v.screen_y);
    uint8_t code = 0;
    // Two bits can be set together: a vertex at x -5, y -3 gets OUT_TOP | OUT_LEFT, which is 9.
    // The right and bottom bounds are exclusive, so column 640 is already outside.
    if (v.screen_y < 0) code |= OUT_TOP;
    if (v.screen_y >= screen_rows()) code |= OUT_BOTTOM;
    if (v.screen_x >= 640) code |= OUT_RIGHT;
    if (v.screen_x < 0) code |= OUT_LEFT;
    v.outcode = code;
    if (code == 0) v.projected = 1;
}

// Screen position for drawing even when a cut left the vertex a unit behind.
void project_for_drawing(mesh_vertex& v)
{
    // A vertex that is already projected keeps its position. The others are projected with the
    // depth held at 0 or more, and the flag stays clear, so a second call gives the same result.
    if (v.projected) return;
    project_point(v.x, v.y, std::max(v.z, 0), &v.screen_x, &v.screen_y);
}

// The clipping planes have their own numbers, which differ from the outcode bits (LEFT is 2,
// OUT_LEFT is 8). outcode_bit translates the four sides. NEAR has no outcode there and would fall
// into the default, so inside() handles it first.
enum Plane { NEAR = 1, LEFT = 2, TOP = 4, RIGHT = 8, BOTTOM = 16 };

uint8_t outcode_bit(int plane)
{
    switch (plane) {
    case LEFT: return OUT_LEFT;
    case TOP: return OUT_TOP;
    case RIGHT: return OUT_RIGHT;
    default: return OUT_BOTTOM;
    }
}

// The near plane is judged by depth alone, the sides by the outcode, which is computed on demand
// and kept in the vertex. A vertex behind the camera carries only OUT_BEHIND and so counts as
// inside for the four sides, which is why the near plane has to be clipped first.
bool inside(mesh_vertex& v, int plane)
{
    if (plane == NEAR) return v.z >= 0;
    if (!v.projected) project_vertex(v);
    return (v.outcode & outcode_bit(plane)) == 0;
}

// Finds where the edge from a to b crosses a plane and interpolates position and texture
// coordinates there. A side plane widens with depth: the left one is x = -320 * (z / D + 1), and
// solving that along the edge gives t. With both ends at z 0, a.x -640 and b.x 0, t is (-320 +
// 640) / 640 = 0.5 and the cut lies at x -320. The top plane has positive y, so camera y points
// up.
mesh_vertex intersect(const mesh_vertex& a, const mesh_vertex& b, int plane)
{
    double D = camera_globals.projection_scale;
    double cy = k_centre_row;
    double dx = double(b.x) - a.x, dy = double(b.y) - a.y, dz = double(b.z) - a.z;
    double f = a.z / D + 1.0;
    // The depth difference is taken and multiplied in 64 bits, since two 32-bit depths can differ
    // by more than 32 bits hold.
    double hz = double(int64_t(k_half_width) * int64_t(int64_t(b.z) - a.z)) / D;
    double cz = double(int64_t(k_centre_row) * int64_t(int64_t(b.z) - a.z)) / D;
    double t;
    switch (plane) {
    // With a.z -300 and b.z 100, t is 300 / 400 = 0.75, three quarters of the way to b.
    case NEAR: t = -a.z / dz; break;
    case LEFT: t = (-k_half_width * f - a.x) / (dx + hz); break;
    case TOP: t = (cy * f - a.y) / (dy - cz); break;
    case RIGHT: t = (k_half_width * f - a.x) / (dx - hz); break;
    default: t = (-cy * f - a.y) / (dy + cz); break;
    }
    // An edge parallel to the plane divides by zero and falls back to a's own point. This has to
    // come before the clamp, which would let a NaN through. The clamp then keeps the cut between
    // the two ends.
    if (!std::isfinite(t)) t = 0.0;
    t = std::clamp(t, 0.0, 1.0);
    // The new vertex starts with projected clear, so the next side's test projects it afresh
    // instead of using an endpoint's outcode.
    mesh_vertex n{};
    n.x = int32_t(int64_t(a.x) + trunc_to_int(dx * t));
    n.y = int32_t(int64_t(a.y) + trunc_to_int(dy * t));
    n.z = int32_t(int64_t(a.z) + trunc_to_int(dz * t));
    n.u = int32_t(int64_t(a.u) + trunc_to_int((double(b.u) - a.u) * t));
    n.v = int32_t(int64_t(a.v) + trunc_to_int((double(b.v) - a.v) * t));
    return n;
}

// Clips a convex polygon against one plane by walking its edges from prev to cur. An edge that
// enters adds the cut and then its end, one that leaves adds the cut alone. A triangle with one
// corner outside becomes four vertices, with two outside it stays at three, and with all outside
// it becomes empty.
void clip_against(std::vector<mesh_vertex>& poly, int plane)
{
    std::vector<mesh_vertex> out;
    size_t n = poly.size();
    if (n == 0) return;
    out.reserve(n + 1);
    // Starting prev at the last vertex makes the closing edge part of the walk.
    size_t prev = n - 1;
    for (size_t cur = 0; cur < n; prev = cur++) {
        bool ci = inside(poly[cur], plane), pi = inside(poly[prev], plane);
        if (ci) {
            if (!pi) out.push_back(intersect(poly[prev], poly[cur], plane));
            out.push_back(poly[cur]);
        } else if (pi) {
            out.push_back(intersect(poly[prev], poly[cur], plane));
        }
    }
    poly.swap(out);
}

// Grows the range to include the row. clip_mesh_polygons starts it reversed, from the row count
// down to -1, so the first row sets both ends.
void widen_rows(x_mesh* mesh, int32_t row)
{
    if (row < mesh->row_range[0]) mesh->row_range[0] = row;
    if (row > mesh->row_range[1]) mesh->row_range[1] = row;
}

// Appends strip vertices to mesh->clip_vertices. Rows are tracked for each vertex taken, but
// emitted counts just the stored ones, because clip_face turns that number into indices.
struct StripWriter {
    x_mesh* mesh;
    int32_t emitted = 0;
    void take(mesh_vertex v, bool always)
    {
        project_for_drawing(v);
        widen_rows(mesh, v.screen_y);
        if (always || !(mesh->flags & MESH_ROWS_ONLY)) {
            mesh->clip_vertices.push_back(v);
            ++emitted;
        }
    }
};

// The point at a given depth on the edge between two vertices, texture coordinates included.
// Between depths 10000 and 90000, level 50000 gives t 0.5, so x 0 and 200 become 100. Equal depths
// give the near vertex. The result is marked as projected, so later passes keep the position
// computed here.
mesh_vertex point_at_depth(const mesh_vertex& near, const mesh_vertex& far, int64_t level)
{
    double span = double(far.z) - near.z;
    double t = span != 0.0 ? (double(level) - near.z) / span : 0.0;
    mesh_vertex p{};
    p.x = int32_t(int64_t(near.x) + trunc_to_int((double(far.x) - near.x) * t));
    p.y = int32_t(int64_t(near.y) + trunc_to_int((double(far.y) - near.y) * t));
    p.z = int32_t(int64_t(near.z) + trunc_to_int(span * t));
    p.u = int32_t(int64_t(near.u) + trunc_to_int((double(far.u) - near.u) * t));
    p.v = int32_t(int64_t(near.v) + trunc_to_int((double(far.v) - near.v) * t));
    project_point(p.x, p.y, std::max(p.z, 0), &p.screen_x, &p.screen_y);
    p.projected = 1;
    return p;
}

// A convex polygon as one strip, from its farthest vertex, zig-zagging
// toward its nearest, with slice points every slice depth on both sides.
static_assert(strip_output == 1, "the mesh draw sends each clipped polygon as one strip");
// Two walkers leave the farthest corner in opposite directions and meet at the last one. Take
// corners at depths 100000, 10000 and 70000. The first level, 60000, is raised to 70000 by the
// third corner, which is emitted with a point at 70000 on the other side. The next level, 30000,
// adds a point on both sides, and the corner at 10000 closes a strip of six vertices.
int32_t emit_strip(x_mesh* mesh, const std::vector<mesh_vertex>& poly)
{
    int32_t n = int32_t(poly.size());
    int32_t nearest = 0, farthest = 0;
    for (int32_t i = 1; i < n; ++i) {
        if (poly[size_t(i)].z < poly[size_t(nearest)].z) nearest = i;
        if (poly[size_t(i)].z > poly[size_t(farthest)].z) farthest = i;
    }
    StripWriter out{mesh};
    out.take(poly[size_t(farthest)], false);
    // With a single vertex both walkers would stand on it and it would be emitted twice.
    if (n == 1) return out.emitted;
    int32_t fwd = (farthest + 1) % n, bwd = (farthest + n - 1) % n;
    int32_t remaining = n - 1; // vertices between the walkers, both included
    mesh_vertex last_b = poly[size_t(farthest)], last_f = last_b;
    int64_t near_z = poly[size_t(nearest)].z;
    // Held in 64 bits, so that stepping below a very negative depth cannot overflow.
    int64_t level = int64_t(poly[size_t(farthest)].z) - MESH_SLICE_DEPTH;
    if (!(mesh->flags & MESH_NO_DEPTH_SLICES) && level > near_z) {
        do {
            // Leaves room for this slice's two points and the corners still to come, which keeps
            // the strip within the limit. When there is none, the rest of the polygon goes out
            // unsliced.
            if (out.emitted + remaining + 2 > MESH_MAX_POLYGON_VERTICES) break;
            // A corner reached before the next slice depth becomes the level itself, so neither
            // walker skips a corner. The following slice is then measured from there.
            level = std::max({level, int64_t(poly[size_t(bwd)].z), int64_t(poly[size_t(fwd)].z)});
            // The last remaining corner belongs to both walkers and is left for the final take,
            // hence the test for more than one.
            if (level == poly[size_t(bwd)].z && remaining > 1) {
                last_b = poly[size_t(bwd)];
                out.take(last_b, true);
                bwd = (bwd + n - 1) % n;
                --remaining;
            } else {
                last_b = point_at_depth(poly[size_t(bwd)], last_b, level);
                out.take(last_b, true);
            }
            if (level == poly[size_t(fwd)].z && remaining > 1) {
                last_f = poly[size_t(fwd)];
                out.take(last_f, true);
                fwd = (fwd + 1) % n;
                --remaining;
            } else {
                last_f = point_at_depth(poly[size_t(fwd)], last_f, level);
                out.take(last_f, true);
            }
            level -= MESH_SLICE_DEPTH;
        } while (level > near_z);
    }
    // The remaining corners alternate in the same order as the slices, backward side first, so the
    // zig-zag carries on unbroken. An unsliced quad whose farthest corner is 0 comes out as 0, 3,
    // 1, 2.
    while (bwd != fwd) {
        out.take(poly[size_t(bwd)], false);
        bwd = (bwd + n - 1) % n;
        if (bwd == fwd) break;
        out.take(poly[size_t(fwd)], false);
        fwd = (fwd + 1) % n;
    }
    out.take(poly[size_t(bwd)], false);
    return out.emitted;
}

// Clips one triangle or quad and records it as a polygon. The corners are copied, so projection
// and clipping leave camera_vertices as the transform made them.
void clip_face(x_mesh* mesh, int32_t material, const int32_t* indices, int32_t count)
{
    std::vector<mesh_vertex> poly;
    uint8_t common = 0xFF;
    for (int32_t k = 0; k < count; ++k) {
        mesh_vertex v = mesh->camera_vertices[size_t(indices[k])];
        if (!v.projected) project_vertex(v);
        // Keeps the bits that the corners have in common: outcodes 9 and 8 leave 8, beyond the
        // left edge together, while 1 and 8 leave 0 and the face goes on to be clipped.
        common &= v.outcode;
        poly.push_back(v);
    }
    // Dropped only when one edge has every vertex beyond it: a face whose
    // corners sit in the diagonal regions can still cover the screen.
    if (common != 0) return;
    for (int plane : {NEAR, LEFT, TOP, RIGHT, BOTTOM}) clip_against(poly, plane);
    if (poly.empty()) return;
    // Taken before emit_strip appends, because the strip's indices run on from here.
    const int32_t first = int32_t(mesh->clip_vertices.size());
    const int32_t emitted = emit_strip(mesh, poly);
    mesh_face& out = mesh->clipped_triangle_data.emplace_back();
    out.material = material;
    out.count = emitted;
    out.index.resize(size_t(emitted));
    for (int32_t k = 0; k < emitted; ++k) out.index[size_t(k)] = first + k;
}

} // namespace

// Moves the stored vertices into camera space: mesh position added, camera position subtracted,
// then yaw, then pitch. It reads the integer coordinates, so the mesh must have been parsed in
// integer mode. Texture coordinates are left as loading set them.
int32_t transform_x_mesh(x_mesh* mesh)
{
    const CameraGlobals& cam = camera_globals;
    for (int32_t i = 0; i < mesh->vertex_count; ++i) {
        mesh_vertex& v = mesh->camera_vertices[size_t(i)];
        int32_t dup = mesh->duplicate_of.empty() ? -1 : mesh->duplicate_of[size_t(i)];
        // The earlier equal vertex has a lower index, so its camera position is already this
        // frame's.
        if (dup >= 0) {
            const mesh_vertex& src = mesh->camera_vertices[size_t(dup)];
            v.x = src.x;
            v.y = src.y;
            v.z = src.z;
            continue;
        }
        const int32_t* p = &mesh->vertex_data.ints[size_t(i) * 3];
        int32_t x = wrap_sum(p[0], mesh->position[0], cam.x);
        int32_t y = wrap_sum(p[1], mesh->position[1], cam.y);
        int32_t z = wrap_sum(p[2], mesh->position[2], cam.z);
        rotate_point_yaw(x, y, z, &x, &y, &z, cam.yaw);
        rotate_point_pitch(x, y, z, &x, &y, &z, cam.pitch);
        v.x = x;
        v.y = y;
        v.z = z;
    }
    return 1;
}

// Rebuilds the clipped polygons and their vertices from the camera positions, so transform_x_mesh
// has to run first. A mesh that is not loaded is left with empty lists and an empty row range.
// Loose triangles come before the merged quads, and they are drawn in that order.
int32_t clip_mesh_polygons(x_mesh* mesh, int32_t)
{
    mesh->clipped_triangle_data.clear();
    mesh->clip_vertices.clear();
    mesh->row_range[0] = screen_rows();
    mesh->row_range[1] = -1;
    if (!mesh->loaded) return 1;
    for (const mesh_face& t : mesh->triangle_data) clip_face(mesh, t.material, t.v, 3);
    for (const mesh_quad& q : mesh->quad_data) clip_face(mesh, q.material, q.v, 4);
    if (d3d_meshes_on) {
        mesh->screen_vertices.assign(mesh->clip_vertices.size(),
                                     SwTLVertex{0.0f, 0.0f, 0.0f, 1.0f, 0xFFFFFFFFu, 0x00010101u, 0.0f, 0.0f});
    }
    for (size_t i = 0; i < mesh->clip_vertices.size(); ++i) {
        mesh_vertex& v = mesh->clip_vertices[i];
        project_for_drawing(v);
        if (d3d_meshes_on) {
            SwTLVertex& s = mesh->screen_vertices[i];
            s.sx = float(v.screen_x);
            s.sy = float(v.screen_y);
            s.sz = 0.0f;
            // Texture coordinates go from 16.16 to float: 32768 becomes 0.5.
            s.tu = float(v.u / 65536.0);
            s.tv = float(v.v / 65536.0);
        }
    }
    if (mesh->row_range[1] > screen_rows()) mesh->row_range[1] = screen_rows();
    return 1;
}

// Runs transform, clipping and drawing for one frame. Having nothing to draw counts as success; 0
// means the device refused a strip, and the remaining polygons are then not sent.
int32_t draw_x_mesh(x_mesh* mesh, SwDevice* device)
{
    if (!mesh->loaded || !device) return 1;
    transform_x_mesh(mesh);
    clip_mesh_polygons(mesh, 0);
    if (mesh->clip_vertices.empty() || mesh->clipped_triangle_data.empty() || mesh->screen_vertices.empty()) return 1;
    std::vector<SwTLVertex> local;
    for (const mesh_face& p : mesh->clipped_triangle_data) {
        const mesh_material* m = nullptr;
        if (p.material != -1) {
            m = &mesh->texture_data[size_t(p.material)];
            sw_device_set_light_state(SW_LS_MATERIAL, m->material_handle);
            sw_device_set_render_state(SW_RS_TEXTUREHANDLE, m->texture_handle);
        }
        local.clear();
        for (const int32_t i : p.index) local.push_back(mesh->screen_vertices[size_t(i)]);
        for (SwTLVertex& v : local) {
            // The clipping's bounds are 640 and the row count, so a cut can land one past the last
            // column or row. The clamp works on the local copy and leaves screen_vertices alone.
            v.sx = std::clamp(v.sx, 0.0f, 639.0f);
            v.sy = std::clamp(v.sy, 0.0f, 479.0f);
            // A material without a texture is drawn in its own colour: red 0.5, green 1, blue 0
            // gives 0x7FFF00, as 127.5 is truncated to 127.
            if (m && m->texture_name[0] == 0) {
                auto channel = [](float c) { return uint32_t(trunc_to_int(double(c) * 255.0)) & 0xFF; };
                v.colour = channel(m->red) << 16 | channel(m->green) << 8 | channel(m->blue);
                v.specular = 0;
            }
        }
        if (!sw_device_draw_strip(local.data(), int32_t(local.size()))) return 0;
    }
    return 1;
}

void d3d2_set_initial_states()
{
    sw_device_begin_scene();
    sw_device_set_light_state(SW_LS_COLORMODEL, SW_COLOR_MONO);
    sw_device_set_render_state(SW_RS_SPECULARENABLE, 0);
    // With depth writes off, and the clipping giving its vertices depth 0, the depth buffer cannot
    // sort the mesh's faces.
    sw_device_set_render_state(SW_RS_ZWRITEENABLE, 0);
    sw_device_set_render_state(SW_RS_SHADEMODE, 1); // flat
    sw_device_set_render_state(SW_RS_FILLMODE, 3);  // solid
    sw_device_set_render_state(SW_RS_TEXTUREMAPBLEND, SW_TBLEND_COPY);
    sw_device.viewport = 1;
    sw_device_end_scene();
}

void d3d2_set_blend_copy() { sw_device_set_render_state(SW_RS_TEXTUREMAPBLEND, SW_TBLEND_COPY); }
void d3d2_set_blend_modulate() { sw_device_set_render_state(SW_RS_TEXTUREMAPBLEND, SW_TBLEND_MODULATE); }

void d3d2_select_material(x_mesh* mesh, int32_t material)
{
    // An index out of range, including the -1 of a merged face, leaves the current material and
    // texture in place.
    if (material < 0 || size_t(material) >= mesh->texture_data.size()) return;
    sw_device_set_light_state(SW_LS_MATERIAL, mesh->texture_data[size_t(material)].material_handle);
    sw_device_set_render_state(SW_RS_TEXTUREHANDLE, mesh->texture_data[size_t(material)].texture_handle);
}

// While d3d_meshes_on is 0 the device is not touched and the result is 0.
int32_t d3d2_begin_scene() { return d3d_meshes_on ? sw_device_begin_scene() : 0; }
int32_t d3d2_end_scene() { return d3d_meshes_on ? sw_device_end_scene() : 0; }
