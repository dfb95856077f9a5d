/*
 * Keeps the scene's light list, the shadow colours and a brightness map of the ground, all in
 * globals. alloc_shadow_lists creates the light list, fills it by time of day and quality, then
 * allocates shadow buffers for that many lights, so it has to run before lights can be added or
 * edited. The map has its own path: a picture is shrunk to a byte grid, the grid may be rescaled,
 * and positions are then looked up in it for a tint. Without a map the tint is plain white. The
 * vertex normals are built from a model alone and share none of this state.
 */
#include "display/scene_lighting.h"

#include "display/men_display.h"
#include "display/match_scene.h"
#include "display/model_instances.h"
#include "display/shadows.h"
#include "gl3d/angle_maths.h"
#include "gl3d/render_state.h"
#include "gl3d/texture_cache.h"
#include "match/match_records.h"
#include "match/scene_choice.h"
#include "platform/files.h"
#include "platform/settings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

LightSource* lights;
int32_t light_count;
uint8_t shadow_colour[4] = {190, 190, 190, 255};
uint8_t second_shadow_colour[4] = {250, 250, 250, 255};
uint8_t shadow_colour_difference[4] = {60, 60, 60, 0};
PitchLightingMap pitch_lighting_map;

namespace {

// Does nothing when the list is not allocated or already holds MAX_LIGHTS. Bit 0 of the flags
// decides which vector is written; the other keeps whatever the slot last held, so readers must
// test the flag first.
void append_light(uint32_t flags, float x, float y, float z)
{
    if (!lights || light_count >= MAX_LIGHTS) return;
    LightSource& l = lights[light_count++];
    l.flags = flags;
    if (flags & 1) {
        float d[3] = {x, y, z};
        normalise_vector(d);
        std::memcpy(l.direction, d, sizeof d);
    } else {
        l.position[0] = x, l.position[1] = y, l.position[2] = z;
    }
}

// A light number counted from 1 that names a light.
LightSource* light_number(int32_t n) { return n >= 1 && n <= light_count && lights ? &lights[n - 1] : nullptr; }

} // namespace

int32_t shadow_quality_setting() { return static_cast<int32_t>(user_settings.pitch_render_quality); }

bool pitch_lighting_on() { return scene_choice.lighting_switch && pitch_lighting_map.values; }

// Packs red, green, blue, alpha bytes as alpha, red, green, blue from the top: {190, 190, 190,
// 255} gives 0xFFBEBEBE.
uint32_t lit_colour_word(const uint8_t c[4])
{
    return static_cast<uint32_t>(c[3]) << 24 | static_cast<uint32_t>(c[0]) << 16 | static_cast<uint32_t>(c[1]) << 8 | c[2];
}

void clear_lights() { light_count = 0; }
void add_directional_light(float x, float y, float z) { append_light(1, x, y, z); }
void add_point_light(float x, float y, float z) { append_light(0, x, y, z); }
int32_t get_light_count() { return light_count; }

// Closes the gap by moving later lights down, so their numbers drop by one: with four lights,
// removing number 2 makes the old 3 and 4 into 2 and 3. Numbers held by callers change meaning.
void remove_light(int32_t n)
{
    if (!light_number(n)) return;
    for (int i = n; i < light_count; ++i) lights[i - 1] = lights[i];
    --light_count;
}

void set_light_direction(int32_t n, float x, float y, float z)
{
    LightSource* l = light_number(n);
    // A point light has no direction to set, so it is left alone; set_light_position refuses
    // directional lights in the same way.
    if (!l || !(l->flags & 1)) return;
    float d[3] = {x, y, z};
    normalise_vector(d);
    std::memcpy(l->direction, d, sizeof d);
}

void set_light_position(int32_t n, float x, float y, float z)
{
    LightSource* l = light_number(n);
    if (!l || (l->flags & 1)) return;
    l->position[0] = x, l->position[1] = y, l->position[2] = z;
}

void set_shadow_colours(const uint8_t shadow[4], const uint8_t second[4])
{
    for (int i = 0; i < 4; ++i) {
        shadow_colour[i] = shadow[i];
        second_shadow_colour[i] = second[i];
        // The difference is kept per channel as a byte: the default pair 190 and 250 gives 60, and
        // equal alphas give 0.
        shadow_colour_difference[i] = static_cast<uint8_t>(second[i] - shadow[i]);
    }
    fill_shadow_buffer_colours(2700);
}

// The order matters: the old lists go first, the lights are chosen next, and only then are the
// shadow buffers allocated, because their number and the grey both depend on the final
// light_count.
void alloc_shadow_lists()
{
    free_shadow_lists();
    alloc_shadow_entries();
    lights = new LightSource[MAX_LIGHTS]{};
    light_count = 0;
    const int32_t time = match_globals.time_of_day;
    const int32_t quality = shadow_quality_setting();
    if (time != 0) {
        for (int i = 0; i < scene_choice.sun_count && light_count < MAX_LIGHTS; ++i) {
            const float* s = scene_choice.sun;
            // A sun with x or z under 0.25 in size, or y under 1, gives no light here; the
            // fallback below then supplies a fixed one.
            if (std::fabs(s[0]) >= 0.25f && std::fabs(s[2]) >= 0.25f && std::fabs(s[1]) >= 1.0f)
                add_directional_light(s[0], s[1], s[2]);
        }
    } else if (quality < 2) {
        add_directional_light(-1, 1.5f, 1);
    } else {
        // Four point lights at the corners of a square, taken when time_of_day is 0 and the
        // quality is 2 or more.
        add_point_light(-10000, -15000, 10000);
        add_point_light(10000, -15000, 10000);
        add_point_light(10000, -15000, -10000);
        add_point_light(-10000, -15000, -10000);
    }
    // Ensures at least one light, so the buffers below are not allocated for a count of 0.
    if (light_count == 0) add_directional_light(-1, 1.5f, 1);
    // At time 0 several lights give 232 and a single one 210; time 1 gives 180 and other times
    // 190. Reads the count after the fallback has been added.
    const uint8_t grey = time == 0 ? (light_count > 1 ? 232 : 210) : time == 1 ? 180 : 190;
    shadow_colour[0] = shadow_colour[1] = shadow_colour[2] = grey;
    shadow_colour[3] = 255;
    alloc_shadow_buffers(light_count);
    fill_shadow_buffer_colours(4050);
}

// Leaves lights null and the count 0, which append_light and light_number both test, so the light
// calls do nothing until alloc_shadow_lists runs again.
void free_shadow_lists()
{
    if (get_render_option()) set_render_option(0);
    delete[] lights;
    lights = nullptr;
    light_count = 0;
    free_shadow_buffers();
}

// Replaces any earlier map. Each failure turns lighting_switch off and leaves the map empty, so
// pitch_lighting_on is false and lighting_map_colour answers white.
void load_pitch_lighting_map(const char* file)
{
    free_pitch_lighting_map();
    const char* const unlit = "the men and the ball are drawn without the ground's lighting";
    // Asked of the file the map is read from (the packed twin of its name
    // when pictures are packed), not of a name nothing reads.
    const std::string read_from = image_file_read_for(file);
    if (!data_file_there(read_from.c_str(), unlit)) {
        scene_choice.lighting_switch = 0;
        return;
    }
    uint32_t w = 0, h = 0;
    std::string fault;
    uint32_t* pixels = load_image_file(file, &w, &h, &fault);
    if (!pixels && !fault.empty()) report_unusable_data_file(read_from.c_str(), fault, unlit);
    else if (!pixels) report_missing_data_file(read_from.c_str(), unlit);
    // Without pixels, or too small to average, there is no map.
    if (!pixels || w < 2 || h < 2) {
        std::free(pixels);
        scene_choice.lighting_switch = 0;
        return;
    }
    PitchLightingMap& m = pitch_lighting_map;
    // Half the picture each way, rounded down: a picture 257 pixels wide gives 128 columns and its
    // last column goes unread.
    m.width = static_cast<int32_t>(w / 2);
    m.height = static_cast<int32_t>(h / 2);
    m.values = new uint8_t[static_cast<size_t>(m.width) * m.height];
    // Brightness is taken from bits 16 to 23 of the pixel alone; the other channels are ignored.
    auto red = [&](uint32_t x, uint32_t y) { return (pixels[static_cast<size_t>(y) * w + x] >> 16) & 255; };
    for (int j = 0; j < m.height; ++j)
        for (int i = 0; i < m.width; ++i) {
            const uint32_t x = 2 * i, y = 2 * j;
            // Each map value is the mean of a two by two block: 100, 102, 104 and 106 give 103.
            m.values[j * m.width + i] =
                static_cast<uint8_t>((red(x, y) + red(x + 1, y) + red(x, y + 1) + red(x + 1, y + 1)) / 4);
        }
    std::free(pixels);
    m.centre_row = m.height / 2;
    m.centre_column = m.width / 2;
    // World x is spread over the rows and z over the columns. With 128 rows, 25632 units make one
    // row 200.25 units deep.
    m.rows_per_unit = static_cast<float>(m.height) / 25632.0f;
    m.columns_per_unit = static_cast<float>(m.width) / 16896.0f;
}

void free_pitch_lighting_map()
{
    delete[] pitch_lighting_map.values;
    // Clearing the whole record also nulls values, which the other functions take as the sign that
    // there is no map.
    pitch_lighting_map = PitchLightingMap{};
}

// Mode 0 caps the map at value, 1 raises it to at least value, 2 spreads it over 0 to value, and 3
// over value to 255. With a least of 50 and a greatest of 150, a point of 100 is halfway: mode 2
// with 200 makes it 100, mode 3 with 55 makes it 155. Other modes, a value outside 0 to 255 or an
// absent map change nothing.
void scale_lighting_map(int32_t value, int32_t mode)
{
    PitchLightingMap& m = pitch_lighting_map;
    if (value >= 256 || value < 0 || !m.values) return;
    const size_t n = static_cast<size_t>(m.width) * m.height;
    // A value that raises the greatest so far is not weighed for the least:
    // the first always raises it, so a map that starts at its darkest finds
    // its least value above that. Spread from it, a darker value lies below
    // the range: it is spread from the least (its spread is taken as 0), as
    // dark as the map is made. Its byte of a negative spread would turn the
    // darkest points of the map bright.
    int max = 0, min = 255;
    for (size_t i = 0; i < n; ++i) {
        if (m.values[i] > max)
            max = m.values[i];
        else if (m.values[i] < min)
            min = m.values[i];
    }
    const auto range = static_cast<uint8_t>(max - min);
    const auto byte = [](float f) { return static_cast<uint8_t>(static_cast<int32_t>(f)); };
    for (size_t i = 0; i < n; ++i) {
        uint8_t& v = m.values[i];
        const int spread = v > min ? v - min : 0;
        switch (mode) {
        case 0:
            if (max > value && v > value) v = static_cast<uint8_t>(value);
            break;
        case 1:
            if (min < value && v < value) v = static_cast<uint8_t>(value);
            break;
        case 2:
            // A map of one even value has a range of 0 and is left as it is, since the spread is
            // divided by the range.
            if (range) v = byte(static_cast<float>(spread) / range * value);
            break;
        case 3:
            if (range) v = byte(value + static_cast<float>(spread) / range * (255 - value));
            break;
        default:
            return;
        }
    }
}

void lighting_map_colour(const float position[3], uint8_t out[4])
{
    const PitchLightingMap& m = pitch_lighting_map;
    out[0] = out[1] = out[2] = out[3] = 255;
    // White is already in out, so with no map the figure is drawn untinted.
    if (!m.values) return;
    // Beyond the pitch sections the nearest edge of the map holds.
    int row = static_cast<int>(static_cast<float>(m.centre_row) - position[0] * m.rows_per_unit);
    // Rows fall as x grows while columns rise with z. With 128 rows centred on 64, an x of 2100 is
    // about 10.5 rows, giving row 53.
    int column = static_cast<int>(position[2] * m.columns_per_unit + static_cast<float>(m.centre_column));
    row = std::clamp(row, 0, m.height - 1);
    column = std::clamp(column, 0, m.width - 1);
    const uint8_t v = m.values[row * m.width + column];
    out[0] = out[1] = out[2] = v;
}

void light_figures_from_map()
{
    light_men_from_map();
    if (ModelInstance* ball = scene_ball(); ball && ball->active) lighting_map_colour(ball->position, ball->lit_colour);
}

// Overwrites out without freeing it, so arrays from an earlier build must first go through
// free_lighting_normals. The arrays made here belong to the caller. Meshes past the fortieth are
// left out.
void build_lighting_normals(const ModelInstance* in, LightingNormals* out)
{
    *out = LightingNormals{};
    const ModelContainer* c = in->model;
    const int meshes = std::min<int>(c->mesh_count, 40);
    for (int mi = 0; mi < meshes; ++mi) {
        const TcaMesh& m = c->meshes[mi];
        out->count[mi] = m.vertex_count;
        out->normals[mi] = new float[static_cast<size_t>(m.vertex_count) * 3]();
        float* n = out->normals[mi];
        for (int f = 0; f < m.facet_count; ++f) {
            const TcaVec3* corner[3];
            bool inside = true;
            for (int k = 0; k < 3; ++k) {
                // A facet naming a vertex the mesh does not have is skipped whole, as its corner
                // pointer would be unset.
                if (m.facets[f][k] >= m.vertex_count) inside = false;
                else corner[k] = &m.vertices[m.facets[f][k]];
            }
            if (!inside) continue;
            const TcaVec3 &p = *corner[0], &q = *corner[1], &r = *corner[2];
            float a[3] = {r.x - q.x, r.y - q.y, r.z - q.z}, b[3] = {q.x - p.x, q.y - p.y, q.z - p.z};
            normalise_vector(a), normalise_vector(b);
            // Cross product of the two edges. For corners (0,0,0), (1,0,0), (1,1,0) it gives
            // (0,0,-1), so the corner order decides which way the normal faces. Scaled to unit
            // length, a large facet counts no more than a small one.
            float fn[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
            normalise_vector(fn);
            for (int j = 0; j < m.vertex_count; ++j)
                for (int k = 0; k < 3; ++k) {
                    const TcaVec3& v = m.vertices[j];
                    // Vertices are matched by place, within 0.01, not by index: copies of one
                    // point all collect the facet's normal, so the shading runs smoothly across
                    // them.
                    if (std::fabs(v.x - corner[k]->x) < 0.01f && std::fabs(v.y - corner[k]->y) < 0.01f &&
                        std::fabs(v.z - corner[k]->z) < 0.01f)
                        for (int i = 0; i < 3; ++i) n[j * 3 + i] += fn[i];
                }
        }
        // Only after the last facet, since the sums are still growing until then.
        for (int j = 0; j < m.vertex_count; ++j) normalise_vector(&n[j * 3]);
    }
}

void free_lighting_normals(LightingNormals* normals)
{
    for (float*& n : normals->normals) delete[] n, n = nullptr;
    *normals = LightingNormals{};
}

void reset_scene_lighting()
{
    free_shadow_lists();
    free_pitch_lighting_map();
    // The same figures as the globals' initial values at the top; change both together.
    const uint8_t grey[4] = {190, 190, 190, 255}, second[4] = {250, 250, 250, 255};
    std::memcpy(shadow_colour, grey, 4);
    std::memcpy(second_shadow_colour, second, 4);
    shadow_colour_difference[0] = shadow_colour_difference[1] = shadow_colour_difference[2] = 60;
    shadow_colour_difference[3] = 0;
}
