// Reading text ".x" meshes: not a grammar, a keyword search that pulls the
// numbers out in a fixed order. Every count and index is checked before use;
// a file that fails any check ends the program without a box, saying on the
// standard error which file it was and why.
#include "swrender/x_mesh.h"

#include "host/quoted.h"
#include "platform/fatal_error.h"
#include "platform/files.h"
#include "platform/memory.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>

// Has to be set before a mesh is loaded: set_up_material creates the device materials at load
// time, and a mesh loaded while this is 0 keeps material handles of 0.
int32_t d3d_meshes_on = 0;

namespace {

constexpr char k_separators[] = "\n\t );,]}'\"";
// Far above any mesh of the game, low enough that a count cannot run away.
constexpr int64_t k_count_limit = 1 << 16;

// strchr also finds the string's terminating zero, so a zero byte is excluded first.
bool is_separator(char c) { return c != 0 && std::strchr(k_separators, c) != nullptr; }

// A cursor over the text, which it borrows and does not own. Searches and reads start at position
// and move it forward, so the sections must appear in the order the parser asks for them. Reads
// are bounded by length.
struct MeshText {
    const char* name; // the game's name of the file, for the refusal
    const char* text;
    uint32_t length;
    uint32_t position;

    // Does not return, so the checks that call it need no error path of their own.
    [[noreturn]] void fail(const std::string& why) const
    {
        refuse_data_file_quietly("parse_x_mesh", name, why);
    }
    std::string at(uint32_t offset) const { return " at offset " + std::to_string(offset); }

    // Moves past the keyword; false (position unchanged) when it is absent.
    bool find(const char* keyword)
    {
        // A plain byte comparison: the keyword must match exactly, its single space before the
        // brace included, and it also matches at the end of a longer word.
        size_t n = std::strlen(keyword);
        for (uint32_t i = position; i + n <= length; ++i)
            if (std::memcmp(text + i, keyword, n) == 0) {
                position = uint32_t(i + n);
                return true;
            }
        return false;
    }

    // For sections the mesh cannot do without; find alone serves the optional texture name.
    void need(const char* keyword)
    {
        if (!find(keyword))
            fail(std::string("no \"") + keyword + "\" after offset " + std::to_string(position));
    }

    // The token from start to the next separator, at most the token limit.
    std::string token_from(uint32_t start)
    {
        uint32_t end = start;
        while (end < length && !is_separator(text[end])) ++end;
        // The limit of 255 lets a texture name and its terminator fit the 256 bytes of
        // texture_name.
        if (end - start > MESH_TOKEN_MAX)
            fail("a token longer than " + std::to_string(MESH_TOKEN_MAX) + at(start));
        // The position stays on the separator, which the next read skips.
        position = end;
        return std::string(text + start, end - start);
    }

    // Skips whatever cannot begin a number, separators and words alike. From "12;5.5;" the first
    // call gives "12" and the next "5.5". A digit inside a word is taken as a number too.
    std::string number_token()
    {
        uint32_t i = position;
        while (i < length && !std::strchr("+-0123456789.", text[i])) ++i;
        if (i >= length) fail("the text ends where a number is read");
        return token_from(i);
    }

    double real()
    {
        const uint32_t start = position;
        std::string t = number_token();
        char* end = nullptr;
        double v = std::strtod(t.c_str(), &end);
        // strtod reads the leading part of the token, so "1.5abc" gives 1.5. A token with no
        // number in front is refused, and so is 1e999, which overflows to infinity.
        if (end == t.c_str() || !std::isfinite(v))
            fail(host_quoted(t) + " after offset " + std::to_string(start) + " is not a finite number");
        return v;
    }

    // Reads an optional sign and the leading digits, so "3.7" gives 3. The result lies between
    // -2147483647 and 2147483647.
    int64_t integer()
    {
        const uint32_t start = position;
        std::string t = number_token();
        size_t i = 0;
        bool negative = false;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
        size_t digits = i;
        int64_t v = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            v = v * 10 + (t[i++] - '0');
            // Tested after each digit, so v is at most INT32_MAX before the next multiplication
            // and the 64-bit value cannot overflow.
            if (v > INT32_MAX)
                fail(host_quoted(t) + " after offset " + std::to_string(start) + " is beyond 32 bits");
        }
        if (i == digits)
            fail(host_quoted(t) + " after offset " + std::to_string(start) + " is not a whole number");
        return negative ? -v : v;
    }

    // A count sizes an allocation before its items are read, so it is checked here. An item takes
    // at least one character, so a count above the text's length cannot be true. The fixed limit
    // also keeps three times a count well within 32 bits.
    int32_t count(const char* what)
    {
        const uint32_t start = position;
        int64_t v = integer();
        if (v < 0 || v > k_count_limit || v > int64_t(length))
            fail("a count of " + std::to_string(v) + " " + what + " after offset " + std::to_string(start) +
                 (v < 0 ? "" : ", more than the text can hold"));
        return int32_t(v);
    }

    // Skips blanks, non-ASCII bytes and separators, the opening quote among them, then reads up to
    // the next separator. The text "grass.bmp" in quotes gives the bare name, and a space inside a
    // name would end it.
    std::string word()
    {
        uint32_t i = position;
        while (i < length && (uint8_t(text[i]) < 33 || uint8_t(text[i]) > 126 || is_separator(text[i]))) ++i;
        if (i >= length) fail("the text ends where a texture name is read");
        return token_from(i);
    }
};

// Truncates toward zero and refuses what does not fit. The number read was finite, but multiplying
// it by a scale or by 65536 can still take it out of range.
int32_t to_int32(const MeshText& in, double v, const char* what)
{
    double t = std::trunc(v);
    if (!(t >= -2147483648.0 && t <= 2147483647.0))
        in.fail(std::string("a ") + what + " of " + std::to_string(v) + " is beyond 32 bits");
    return int32_t(t);
}

// An untextured material has no ratios: its coordinates end up as x86 leaves
// an out-of-range conversion (they are never sampled).
int32_t rescaled(int32_t c, float ratio)
{
    // Divides a 16.16 coordinate by the ratio: 32768, which is 0.5, with a ratio of 0.5 becomes
    // 65536, which is 1.0.
    double t = std::trunc(c / 65536.0 / ratio * 65536.0);
    if (!(t >= -2147483648.0 && t <= 2147483647.0)) return INT32_MIN;
    return int32_t(t);
}

// Completes a material once its colour and texture name are known. Without a texture the colour
// fills the descriptor; with one the mesh's loader is called, and without a loader the texture
// handle stays 0.
void set_up_material(x_mesh* mesh, mesh_material& m)
{
    m.desc = SwMaterialDesc{};
    m.desc.size = 80;
    if (m.texture_name[0] == 0) {
        m.texture_handle = 0;
        SwColourValue c{m.red, m.green, m.blue, 0.0f};
        m.desc.diffuse = m.desc.ambient = m.desc.specular = c;
        m.desc.power = 0.0f;
        m.desc.ramp_size = 1;
    } else if (mesh->texture_loader) {
        mesh->texture_loader(mesh, &m);
    }
    // Copied after the loader has run, so that a handle it stored reaches the descriptor before
    // the descriptor goes to the device.
    m.desc.texture_handle = m.texture_handle;
    if (d3d_meshes_on) {
        m.material_object = sw_device_create_material();
        sw_device_set_material(m.material_object, m.desc);
        m.material_handle = m.material_object;
    }
}

// The parser fills one of the two arrays according to the mode and the other is not used, so
// coordinates have to be read by the same mode.
double vertex_coord(const x_mesh* mesh, int32_t i, int k)
{
    return mesh->integer_mode ? double(mesh->vertex_data.ints[size_t(i) * 3 + k]) : mesh->vertex_data.doubles[size_t(i) * 3 + k];
}

// The normalised cross product of the two edges leaving corner 0. Corners (0,0,0), (10,0,0),
// (0,10,0) give (0,0,1), and with the last two swapped (0,0,-1), so triangles wound in opposite
// directions do not compare equal.
bool unit_normal(const x_mesh* mesh, const mesh_face& t, double n[3])
{
    double p[3][3];
    for (int a = 0; a < 3; ++a)
        for (int k = 0; k < 3; ++k) p[a][k] = vertex_coord(mesh, t.v[a], k);
    double e1[3], e2[3];
    for (int k = 0; k < 3; ++k) {
        e1[k] = p[1][k] - p[0][k];
        e2[k] = p[2][k] - p[0][k];
    }
    n[0] = e1[1] * e2[2] - e1[2] * e2[1];
    n[1] = e1[2] * e2[0] - e1[0] * e2[2];
    n[2] = e1[0] * e2[1] - e1[1] * e2[0];
    double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int k = 0; k < 3; ++k) n[k] /= len; // a degenerate face gives NaN, equal to nothing
    return true;
}

std::string directory_of(const char* name)
{
    // Only a backslash counts as a folder separator. The result has no trailing one, and a bare
    // file name gives an empty directory.
    const char* slash = std::strrchr(name, '\\');
    return slash ? std::string(name, slash - name) : std::string();
}

} // namespace

// Reads the sections in one pass: vertices, faces, face materials, materials, normals, texture
// coordinates. It expects a fresh record, since extent is only ever raised, and it leaves loaded
// alone. A failed check ends the program, so 1 is the only result.
int32_t parse_x_mesh_text(x_mesh* mesh, const char* text, uint32_t length, const char* name,
                          const double scale[3], int32_t integer_mode)
{
    std::snprintf(mesh->directory, sizeof mesh->directory, "%s", directory_of(name).c_str());
    mesh->integer_mode = integer_mode != 0;
    MeshText in{name, text, length, 0};

    in.need("Mesh {");
    int32_t vertices = in.count("vertices");
    mesh->vertex_count = vertices;
    if (mesh->integer_mode)
        mesh->vertex_data.ints.assign(size_t(vertices) * 3, 0);
    else
        mesh->vertex_data.doubles.assign(size_t(vertices) * 3, 0.0);
    for (int32_t i = 0; i < vertices; ++i) {
        double x = in.real(), y = in.real(), z = in.real();
        // The file's x and z change places while each keeps its own scale: 1, 2, 3 with scales of
        // 10 is stored as 30, 20, 10.
        double stored[3] = {z * scale[2], y * scale[1], x * scale[0]};
        for (int k = 0; k < 3; ++k) {
            // The range check applies in both modes. The truncated value is what integer mode
            // stores and what extent is measured by.
            int32_t whole = to_int32(in, stored[k], "coordinate");
            if (mesh->integer_mode)
                mesh->vertex_data.ints[size_t(i) * 3 + k] = whole;
            else
                mesh->vertex_data.doubles[size_t(i) * 3 + k] = stored[k];
            // The extent starts at 0, so an axis with no positive coordinate keeps 0.
            if (whole > mesh->extent[k]) mesh->extent[k] = whole;
        }
    }

    int32_t triangles = in.count("faces");
    mesh->triangle_data.assign(size_t(triangles), mesh_face{0, {0, 0, 0}, 0, {}});
    for (int32_t i = 0; i < triangles; ++i) {
        // There is no splitting of larger polygons, so a face must be a triangle.
        const int64_t corners = in.integer();
        if (corners != 3)
            in.fail("face " + std::to_string(i) + " has " + std::to_string(corners) + " vertices, not 3");
        for (int a = 0; a < 3; ++a) {
            // Later steps index the vertex arrays with these numbers without checking them again,
            // so a bad one has to be stopped here.
            int64_t index = in.integer();
            if (index < 0 || index >= vertices)
                in.fail("face " + std::to_string(i) + " names vertex " + std::to_string(index) + " of " +
                        std::to_string(vertices));
            mesh->triangle_data[size_t(i)].v[a] = int32_t(index);
        }
    }

    in.need("MeshMaterialList {");
    int32_t materials = in.count("materials");
    int32_t listed = in.count("face materials");
    // At least one entry is needed when there are faces, because the faces left over take the last
    // one listed. With 12 faces and a single entry, the 12 share that material.
    if (listed > triangles || (triangles > 0 && listed < 1))
        in.fail(std::to_string(listed) + " face materials for " + std::to_string(triangles) + " faces");
    for (int32_t i = 0; i < listed; ++i) {
        int64_t m = in.integer();
        // A file cannot supply -1, which leaves that value free to mark merged triangles.
        if (m < 0 || m >= materials)
            in.fail("face " + std::to_string(i) + " takes material " + std::to_string(m) + " of " +
                    std::to_string(materials));
        mesh->triangle_data[size_t(i)].material = int32_t(m);
    }
    for (int32_t i = listed; i < triangles; ++i) mesh->triangle_data[size_t(i)].material = mesh->triangle_data[size_t(listed - 1)].material;

    mesh->texture_data.assign(size_t(materials), mesh_material{});
    for (int32_t i = 0; i < materials; ++i) {
        mesh_material& m = mesh->texture_data[size_t(i)];
        // The materials are expected in order, one block for each number the face list can use.
        in.need("Material {");
        m.red = float(in.real());
        m.green = float(in.real());
        m.blue = float(in.real());
        // The texture name is searched to the end of the text, not only in
        // this material: a later material's name can be taken.
        if (in.find("TextureFilename {")) {
            std::string texture = in.word();
            // The picture is looked for beside the mesh, and nowhere else.
            if (!name_stays_inside(texture.c_str()))
                in.fail("the texture name \"" + texture + "\" leads out of the mesh's folder");
            std::snprintf(m.texture_name, sizeof m.texture_name, "%s", texture.c_str());
        }
    }

    in.need("MeshNormals {");
    int32_t normals = in.count("normals");
    // The normals are read and thrown away; reading them still refuses a section that is cut short
    // or malformed.
    for (int32_t i = 0; i < normals * 3; ++i) in.real();

    in.need("MeshTextureCoords {");
    int32_t coords = in.count("texture coordinates");
    // Texture coordinates are looked up by vertex number, so there must be at least one for each
    // vertex. Surplus ones are stored but belong to no vertex.
    if (coords < vertices)
        in.fail(std::to_string(coords) + " texture coordinates for " + std::to_string(vertices) +
                " vertices");
    mesh->texture_coord_data.assign(size_t(coords), mesh_tex_coord{0, 0, 0});
    for (int32_t i = 0; i < coords; ++i) {
        // Stored as 16.16, so 0.25 becomes 16384. u and v are read in separate statements because
        // the order of the reads matters.
        mesh->texture_coord_data[size_t(i)].u = to_int32(in, in.real() * 65536.0, "texture coordinate");
        mesh->texture_coord_data[size_t(i)].v = to_int32(in, in.real() * 65536.0, "texture coordinate");
    }

    // Left until the whole text has passed its checks, so a refused file loads no texture and
    // creates no device material.
    for (mesh_material& m : mesh->texture_data) set_up_material(mesh, m);
    return 1;
}

int32_t parse_x_mesh(x_mesh* mesh, const char* name, const double scale[3], int32_t integer_mode)
{
    uint32_t size = 0;
    uint8_t* file = load_file(data_path(name), &size);
    // The text is copied so that the loaded buffer can be freed before parsing; the copy lives
    // until the parse has returned.
    std::string text(reinterpret_cast<const char*>(file), size);
    free_mem(file);
    return parse_x_mesh_text(mesh, text.data(), uint32_t(text.size()), name, scale, integer_mode);
}

// Looks for pairs of triangles that share an edge and face the same way, and joins them into
// quads, so that clipping and drawing handle fewer polygons. Vertices are compared by number, not
// position, so two corners at the same place with different numbers do not count as shared. Fewer
// than two triangles give 0 and leave the mesh unchanged.
int32_t merge_triangles_to_quads(x_mesh* mesh)
{
    std::vector<mesh_face>& tri = mesh->triangle_data;
    if (tri.size() < 2) return 0;
    mesh->quad_data.clear();
    std::set<size_t> merged_first;
    for (size_t i = 0; i < tri.size(); ++i) {
        const mesh_face ti = tri[i];
        for (size_t j = 0; j < tri.size(); ++j) {
            if (j == i || merged_first.count(j)) continue;
            const mesh_face& tj = tri[j];
            int shared = 0;
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b) shared += ti.v[a] == tj.v[b];
            // Two equal vertex numbers mean a common edge.
            if (shared != 2 || ti.material == -1) continue;
            double ni[3], nj[3];
            unit_normal(mesh, ti, ni);
            unit_normal(mesh, tj, nj);
            // The comparison is exact: a pair that is nearly flat is not joined, and a degenerate
            // triangle with a NaN normal joins nothing.
            if (!(ni[0] == nj[0] && ni[1] == nj[1] && ni[2] == nj[2])) continue;
            // The position in p of the corner that q does not have.
            auto unshared = [](const mesh_face& p, const mesh_face& q) {
                for (int a = 0; a < 3; ++a)
                    if (p.v[a] != q.v[0] && p.v[a] != q.v[1] && p.v[a] != q.v[2]) return a;
                return 0;
            };
            int d = unshared(ti, tj), c = unshared(tj, ti);
            // Each triangle gives its unshared corner and the one after it, which walks round the
            // outline. Triangles 0,1,2 and 0,2,3 have unshared corners 1 and 3 and give the quad
            // 1,2,3,0. This relies on both having the same winding, which equal normals ensure.
            mesh->quad_data.push_back(mesh_quad{ti.material, {ti.v[d], ti.v[(d + 1) % 3], tj.v[c], tj.v[(c + 1) % 3]}});
            tri[i].material = -1;
            tri[j].material = -1;
            merged_first.insert(i);
        }
    }
    // Marked triangles are dropped, so those that remain have a real material.
    std::vector<mesh_face> kept;
    for (const mesh_face& t : tri)
        if (t.material != -1) kept.push_back(t);
    tri = std::move(kept);
    return 1;
}

int32_t load_clipped_mesh_text(x_mesh* mesh, const char* text, uint32_t length, const char* name,
                               const int32_t rectangle[5], const double scale[3])
{
    *mesh = x_mesh{};
    // Set before the parse, because set_up_material calls the loader from within it.
    mesh->texture_loader = load_bmp_texture;
    std::memcpy(mesh->load_rectangle, rectangle, sizeof mesh->load_rectangle);
    parse_x_mesh_text(mesh, text, length, name, scale, 1);

    // Texture coordinates belong to vertices, so one used by several faces is rescaled once, with
    // the ratios of the first face that names it. This has to come before the merge, which removes
    // triangles and sets their material to -1, no valid index here.
    for (const mesh_face& t : mesh->triangle_data) {
        const mesh_material& m = mesh->texture_data[size_t(t.material)];
        for (int a = 0; a < 3; ++a) {
            mesh_tex_coord& c = mesh->texture_coord_data[size_t(t.v[a])];
            if (c.rescaled) continue;
            c.u = rescaled(c.u, m.width_ratio);
            c.v = rescaled(c.v, m.height_ratio);
            c.rescaled = 1;
        }
    }

    // On 0 loaded is still false, so the mesh draws nothing.
    if (!merge_triangles_to_quads(mesh)) return 0;

    // Equal vertices share one camera transform.
    mesh->duplicate_of.assign(size_t(mesh->vertex_count), -1);
    // emplace keeps the existing entry, so the map holds the first vertex at each position. If
    // vertices 2 and 5 are both at (10, 0, 0), duplicate_of[5] is 2. The earlier index is what
    // transform_x_mesh counts on when it copies.
    std::map<std::tuple<int32_t, int32_t, int32_t>, int32_t> first_of;
    for (int32_t i = 0; i < mesh->vertex_count; ++i) {
        const int32_t* p = &mesh->vertex_data.ints[size_t(i) * 3];
        auto [it, added] = first_of.emplace(std::make_tuple(p[0], p[1], p[2]), i);
        if (!added) mesh->duplicate_of[size_t(i)] = it->second;
    }

    if (d3d_meshes_on) mesh->mesh_material_object = sw_device_create_material();
    // Texture coordinates are copied once here, as the transform rewrites only positions. Equal
    // vertices keep their own, so they can share a position and still differ in texture.
    mesh->camera_vertices.assign(size_t(mesh->vertex_count), mesh_vertex{});
    for (int32_t i = 0; i < mesh->vertex_count; ++i) {
        mesh->camera_vertices[size_t(i)].u = mesh->texture_coord_data[size_t(i)].u;
        mesh->camera_vertices[size_t(i)].v = mesh->texture_coord_data[size_t(i)].v;
    }
    // Reserves room to spare reallocation while drawing. It is no limit: the list may grow past
    // it, and polygons refer to its vertices by index, so moving it does no harm.
    mesh->clip_vertices.reserve(size_t(mesh->vertex_count) * 32);
    mesh->clipped_triangle_data.reserve(mesh->triangle_data.size() + mesh->quad_data.size());
    // Set last, once the arrays that drawing reads are in place.
    mesh->loaded = true;
    return 1;
}

// Reads the file into memory and hands it to load_clipped_mesh_text, which resets the record and
// parses in integer mode whatever was passed here.
int32_t load_clipped_mesh(x_mesh* mesh, const char* name, const int32_t rectangle[5], const double scale[3],
                          int32_t /*integer_mode: clipped meshes work in integers*/)
{
    uint32_t size = 0;
    uint8_t* file = load_file(data_path(name), &size);
    std::string text(reinterpret_cast<const char*>(file), size);
    free_mem(file);
    return load_clipped_mesh_text(mesh, text.data(), uint32_t(text.size()), name, rectangle, scale);
}

// Assigning a fresh record empties the lists and clears loaded, so a later draw_x_mesh returns at
// once and the record can be loaded again.
void free_x_mesh(x_mesh* mesh) { *mesh = x_mesh{}; }
