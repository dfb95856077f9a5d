// Picture breaks of the menu and loading screens.
#include "gl3d/menu_objects.h"

#include "gl3d/display_device.h"
#include "gl3d/gl.h"
#include "gl3d/hw_camera.h"
#include "gl3d/render_state.h"
#include "gl3d/texture_cache.h"
#include "gl3d/texture_manager.h"
#include "gl3d/timer_pool.h"
#include "host/clock.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Cuts a screen-sized picture into texture tiles and smaller four-cornered pieces, then turns,
// shrinks, scatters or tints the pieces. create_3d_object fills the tiles and prepares an effect,
// restart_3d_object_timer sets it going, and draw_3d_objects moves and draws the shown objects
// each frame, stopping one when no piece is active or visible. g_objects owns the objects, while
// g_order lists their slots in order of creation. The screen size taken by the latest creation is
// shared by the code that lays out pieces. Tile textures come in two banks, so a new picture can
// be filled while another is still drawn.
constexpr int32_t TILE_TEXTURES = 2 * MENU_TILE_BANK;
constexpr float MAX_LAP_MS = 200.0f;
constexpr float DEGREES = 0.017453292f;

// Indexed by texture number: tile n is entry n in the first bank and n + MENU_TILE_BANK in the
// second.
int32_t g_tile_ids[TILE_TEXTURES];
int32_t g_tiles_loaded = 0;

std::unique_ptr<menu_3d_object> g_objects[MENU_OBJECT_SLOTS];
// The first g_order_count entries are occupied slots, oldest first; freeing an object closes the
// gap and fills the rest with -1.
int32_t g_order[MENU_OBJECT_SLOTS] = {-1, -1};
int32_t g_order_count = 0;
// One flag for all objects: set when one stops, runs out or is freed, cleared when one is
// restarted.
int32_t g_finished = 0;
int32_t g_width = 0, g_height = 0;
// Render states that draw_3d_objects applies while it draws, putting the earlier ones back
// afterwards.
uint32_t g_filter = 0, g_z_buffer = 0, g_blend = 0;

// Number 5 gives "_128_128_05.tga". The name is the key by which build_tiles finds the textures
// made by load_tile_textures again.
void tile_name(int32_t n, char* out, size_t size) { std::snprintf(out, size, "_128_128_%02d.tga", n); }

menu_3d_object* resolve(int32_t slot, int32_t index)
{
    // A negative slot means that index is a position in creation order; otherwise index is
    // ignored. An empty slot gives null.
    if (slot < 0) {
        if (index < 0 || index >= g_order_count) return nullptr;
        slot = g_order[index];
    }
    return slot >= 0 && slot < MENU_OBJECT_SLOTS ? g_objects[slot].get() : nullptr;
}

// The clamp does real work here, as the colour effects start corners far outside 0 to 255: -350
// becomes 0 and 505 becomes 255.
uint8_t channel(float v)
{
    const long r = std::lround(v);
    return static_cast<uint8_t>(r < 0 ? 0 : (r > 255 ? 255 : r));
}

void shade(const menu_3d_object& o, float x, float y, float brightness, uint8_t* rgba)
{
    float r = 255, g = 255, b = 255;
    quad_shade(o.quad, x, y, &r, &g, &b);
    // The fourth byte is left alone, so the alpha stays at the 255 that build_pieces put there.
    rgba[0] = channel(r * brightness), rgba[1] = channel(g * brightness), rgba[2] = channel(b * brightness);
}

// --- Tiles ---

void build_tiles(menu_3d_object& o, const uint32_t* pixels)
{
    // 0.0078125 is 1/128, and adding 0.999 before the floor rounds any remainder up: 640 gives 5,
    // while 480 gives 3.75 and so 4. The count has to cover the steps of the loops below, which
    // index o.tiles without a check.
    const int32_t across = static_cast<int32_t>(std::floor(g_width * 0.0078125 + 0.999));
    const int32_t down = static_cast<int32_t>(std::floor(g_height * 0.0078125 + 0.999));
    o.tiles.resize(static_cast<size_t>(across * down));
    int32_t n = 0;
    for (int32_t top = 0; top < g_height; top += MENU_TILE_SIZE)
        for (int32_t left = 0; left < g_width; left += MENU_TILE_SIZE, ++n) {
            menu_3d_tile& t = o.tiles[static_cast<size_t>(n)];
            t.top = top, t.left = left;
            // The last column and row take what is left: with 128-pixel tiles, a height of 480
            // ends in a row of 96, whose texture height rounds up to 128.
            t.width = std::min(MENU_TILE_SIZE, g_width - left), t.height = std::min(MENU_TILE_SIZE, g_height - top);
            t.texture_width = round_up_pow2(t.width), t.texture_height = round_up_pow2(t.height);
            // The bank still drawn by the other object is left alone.
            const int32_t texture = get_texture_use_count(g_tile_ids[n]) != 0 ? n + MENU_TILE_BANK : n;
            char name[32];
            tile_name(texture, name, sizeof name);
            // Without a writable 32-bit bitmap the pixels are not copied, but the tile still gets
            // its texture below.
            if (DibSection* written = tex_writable_bitmap(name); written && written->bits == 32) {
                DibSection& bitmap = *written;
                for (int32_t row = 0; row < t.height && row < bitmap.height; ++row) {
                    uint8_t* to = bitmap.row(row);
                    // The picture is taken as g_width pixels a row without padding, its top row
                    // first.
                    const uint32_t* from = pixels + static_cast<size_t>(top + row) * static_cast<size_t>(g_width) + left;
                    for (int32_t column = 0; column < t.width && column < bitmap.width; ++column) {
                        const uint32_t p = from[column];
                        // Lowest byte first: 0x11223344 is stored as 44, 33, 22, 11, which puts
                        // blue first when the value is 0xAARRGGBB.
                        to[column * 4] = static_cast<uint8_t>(p), to[column * 4 + 1] = static_cast<uint8_t>(p >> 8);
                        to[column * 4 + 2] = static_cast<uint8_t>(p >> 16), to[column * 4 + 3] = static_cast<uint8_t>(p >> 24);
                    }
                }
            }
            // The first use puts the texture back on the device with its new pixels.
            t.texture = find_or_load_texture(name);
        }
}

// --- Pieces ---

void free_pieces(menu_3d_object& o)
{
    // Pieces hold indices into the tiles' arrays, so both are emptied together. The tiles keep
    // their place and texture.
    o.pieces.clear();
    for (menu_3d_tile& t : o.tiles) {
        t.vertices.clear(), t.uv.clear(), t.indices.clear();
        t.out_vertices.clear(), t.out_uv.clear(), t.out_indices.clear(), t.colours.clear();
        t.out_vertex_count = t.out_index_count = t.skipped_vertices = 0;
    }
}

void build_pieces(menu_3d_object& o, int32_t pw, int32_t ph)
{
    // Needed before a rebuild, because the index of each new vertex is taken from the current
    // length of its tile's array.
    free_pieces(o);
    const int32_t columns = static_cast<int32_t>(std::floor(static_cast<double>(g_width) / pw + 0.999));
    const int32_t rows = static_cast<int32_t>(std::floor(static_cast<double>(g_height) / ph + 0.999));
    o.pieces.reserve(static_cast<size_t>(columns * rows));
    // Vertices are measured from the middle of the screen: a width of 640 runs from -320 to 320.
    const float hw = static_cast<float>(g_width / 2), hh = static_cast<float>(g_height / 2);
    for (int32_t y = 0; y < g_height; y += ph)
        for (int32_t x = 0; x < g_width; x += pw) {
            const int32_t right = std::min(x + pw, g_width), bottom = std::min(y + ph, g_height);
            // The centre decides which tile a piece belongs to, since its edges may lie on the
            // border of two. A 32-pixel piece at x = 128 has its centre at 144 and so falls in the
            // tile that starts at 128.
            const long cx = std::lround((x + right) * 0.5), cy = std::lround((y + bottom) * 0.5);
            uint32_t tile = 0;
            // Stops at the last tile even if none matches, so the index stays valid as long as
            // there is a tile.
            while (tile + 1 < o.tiles.size()) {
                const menu_3d_tile& t = o.tiles[tile];
                if (t.left <= cx && cx <= t.left + t.width && t.top <= cy && cy <= t.top + t.height) break;
                ++tile;
            }
            menu_3d_tile& t = o.tiles[tile];
            // Laid out at the tile texture's own size, whatever the tile's.
            const float tw = MENU_TILE_SIZE, th = MENU_TILE_SIZE;
            // With 128-pixel tiles, a piece from 160 to 192 in the tile that starts at 128 runs
            // from 32/128 = 0.25 to 64/128 = 0.5.
            const float ua = static_cast<float>(x - t.left) / tw, ub = static_cast<float>(right - t.left) / tw;
            const float va = static_cast<float>(y - t.top) / th, vb = static_cast<float>(bottom - t.top) / th;
            const uint32_t k = static_cast<uint32_t>(t.vertices.size() / 3);
            const float x0 = static_cast<float>(x) - hw, x1 = static_cast<float>(right) - hw;
            const float y0 = static_cast<float>(y) - hh, y1 = static_cast<float>(bottom) - hh;
            // The corners go top left, top right, bottom right, bottom left. setup_hinge picks its
            // edge by these positions.
            t.vertices.insert(t.vertices.end(), {x0, y0, 0, x1, y0, 0, x1, y1, 0, x0, y1, 0});
            t.uv.insert(t.uv.end(), {ua, va, ub, va, ub, vb, ua, vb});
            const uint32_t i = static_cast<uint32_t>(t.indices.size());
            // Two triangles that share the diagonal from the first corner to the third, numbered
            // within the tile's own arrays.
            t.indices.insert(t.indices.end(), {k, k + 1, k + 2, k, k + 2, k + 3});
            menu_3d_piece piece;
            piece.first_vertex = static_cast<int32_t>(k);
            piece.first_index = i;
            piece.tile = tile;
            o.pieces.push_back(piece);
        }
    // The output arrays get room for every piece, as update_object writes into them by index and
    // never grows them.
    for (menu_3d_tile& t : o.tiles) {
        t.out_vertices.assign(t.vertices.size(), 0.0f);
        t.out_uv.assign(t.uv.size(), 0.0f);
        t.out_indices.assign(t.indices.size(), 0);
        t.colours.assign(t.vertices.size() / 3 * 4, 255);
    }
}

void setup_explode(menu_3d_object& o, float speed)
{
    o.motion = MOTION_TRANSLATE | MOTION_PIVOT | MOTION_TURN_X | MOTION_TURN_Y | MOTION_TURN_Z;
    for (menu_3d_piece& p : o.pieces) {
        const float* v = &o.tiles[p.tile].vertices[static_cast<size_t>(p.first_vertex) * 3];
        // The mean of the four corners, so each piece spins about its own middle.
        for (int a = 0; a < 3; ++a) p.pivot[a] = (v[a] + v[3 + a] + v[6 + a] + v[9 + a]) * 0.25f;
        float s[3];
        // Spreads 0 to 32767 over -1.333 to 1.333. At a speed of 0.5 a piece turns by up to about
        // 0.67 degrees for each unit of lap.
        for (float& value : s) value = static_cast<float>(host_rand()) / 32767.0f * 2.6666667f - 1.3333334f;
        p.angular_rate[0] = s[1] * speed, p.angular_rate[1] = s[0] * speed, p.angular_rate[2] = s[2] * speed;
        // Out from the screen centre; the piece on the centre stays where it is.
        const float length = std::sqrt(p.pivot[0] * p.pivot[0] + p.pivot[1] * p.pivot[1] + p.pivot[2] * p.pivot[2]);
        // The direction has length 1 before speed is applied: a pivot of (120, 160) is 200 from
        // the centre and moves by (0.3, 0.4) for each unit of lap.
        for (int a = 0; a < 3; ++a) p.velocity[a] = length > 0 ? p.pivot[a] / length * speed : 0.0f;
    }
}

void setup_swing(menu_3d_object& o, const float pivot[3], const float rates[3])
{
    // Every piece gets the same pivot and rates, so the picture turns as one sheet.
    o.motion = MOTION_PIVOT | MOTION_TURN_X | MOTION_TURN_Y | MOTION_TURN_Z;
    for (menu_3d_piece& p : o.pieces)
        for (int a = 0; a < 3; ++a) p.pivot[a] = pivot[a], p.angular_rate[a] = rates[a];
}

void setup_scale(menu_3d_object& o, const float pivot[3], const float scale[3], const float factors[3])
{
    // scale is the size at the start, and advance_piece multiplies it by scale_factor. The shared
    // pivot keeps the pieces joined while they shrink.
    o.motion = MOTION_PIVOT | MOTION_SCALE;
    for (menu_3d_piece& p : o.pieces)
        for (int a = 0; a < 3; ++a) p.pivot[a] = pivot[a], p.scale[a] = scale[a], p.scale_factor[a] = factors[a];
}

void setup_hinge(menu_3d_object& o, int32_t kind, const float rates[3])
{
    o.motion = MOTION_PIVOT | (kind < 2 ? MOTION_TURN_Y : MOTION_TURN_X);
    // Kinds 0 and 1 turn each piece about its own left or right edge, kinds 2 and 3 about its top
    // or bottom edge. Any corner on that edge serves as the pivot.
    const int corner = kind == 1 ? 1 : (kind == 3 ? 2 : 0);
    for (menu_3d_piece& p : o.pieces) {
        const float* v = &o.tiles[p.tile].vertices[(static_cast<size_t>(p.first_vertex) + corner) * 3];
        for (int a = 0; a < 3; ++a) p.pivot[a] = v[a], p.angular_rate[a] = rates[a];
    }
}

void setup_tint(menu_3d_object& o)
{
    o.motion = MOTION_TINT;
    // Colours the vertices where they lie, at full brightness; a vertex takes 3 floats but its
    // colour 4 bytes, hence the two steps.
    for (menu_3d_tile& t : o.tiles)
        for (size_t v = 0; v * 3 < t.vertices.size(); ++v) shade(o, t.vertices[v * 3], t.vertices[v * 3 + 1], 1.0f, &t.colours[v * 4]);
}

void setup_colour_effect(menu_3d_object& o, const QuadColour start[4], float target, bool random_durations)
{
    quad_setcorners(o.quad, start);
    uint32_t ms[3] = {750, 750, 750};
    if (random_durations)
        for (uint32_t& d : ms) d = static_cast<uint32_t>(750 + host_rand() * 800 / 32767 - 400);
    const QuadColour to{target, target, target};
    const QuadColour targets[4] = {to, to, to, to};
    quad_settarget(o.quad, ms[0], ms[1], ms[2], targets, {0, 0, 0}, {255, 255, 255});
    // Comes last because the tint reads its colours from the quad set up above.
    setup_tint(o);
}

QuadColour grey(float v) { return {v, v, v}; }

void setup_effect(menu_3d_object& o, int32_t style, int32_t effect)
{
    static const int32_t piece_size[7][2] = {{128, 128}, {32, 32}, {64, 64}, {128, 128}, {128, 128}, {32, 128}, {128, 32}};
    // A style outside 0 to 6 leaves the object without pieces, so nothing of it is drawn. The
    // piece sizes divide 128, which keeps a piece from crossing a tile border.
    if (style >= 0 && style <= 6) build_pieces(o, piece_size[style][0], piece_size[style][1]);
    else free_pieces(o);
    // Eight entries to match the mask of 7. Effect 4 stands in it twice and comes up twice as
    // often as the others.
    static const int32_t shrink_pick[8] = {4, 5, 6, 7, 8, 9, 10, 4};
    if (effect == 11) effect = shrink_pick[host_rand() & 7];
    else if (effect == 17) effect = 13 + (host_rand() & 3);
    else if (effect == 22) effect = 18 + (host_rand() & 3);
    // The pieces have been rebuilt by now, but an unknown effect keeps the object's earlier motion
    // and running state.
    if (effect < 0 || effect > 25) return;
    // A newly set effect waits in its starting state until restart_3d_object_timer is called.
    o.running = 0;
    const float hw = static_cast<float>(g_width / 2), hh = static_cast<float>(g_height / 2);
    switch (effect) {
    case 0:
        o.finished_test = MenuFinishedTest::none;
        return;
    case 1: case 2: case 3: case 23: case 24: case 25: {
        QuadColour start[4];
        if (effect == 1) for (QuadColour& c : start) c = grey(0);
        // Corners below 0 show as black until their value rises past it, so the corners light up
        // at different times.
        if (effect == 2) start[0] = grey(-350), start[1] = grey(-150), start[2] = grey(-1), start[3] = grey(-200);
        if (effect == 23) for (QuadColour& c : start) c = grey(255);
        // The reverse case: a corner at 655 stays at full brightness until its value falls below
        // 255.
        if (effect == 24) start[0] = grey(255), start[1] = grey(505), start[2] = grey(655), start[3] = grey(405);
        if (effect == 3 || effect == 25)
            for (QuadColour& c : start)
                for (float* value : {&c.red, &c.green, &c.blue}) {
                    // A spread of 0 to 1200 for each colour of each corner, so the channels change
                    // unevenly over the picture.
                    const float spread = static_cast<float>(host_rand() * 1200 / 32767);
                    *value = effect == 3 ? -spread : 255 + spread;
                }
        // Effects 1 to 3 bring the picture up to full colour; 23 to 25 take it down to black.
        setup_colour_effect(o, start, effect <= 3 ? 255.0f : 0.0f, effect == 3 || effect == 25);
        o.finished_test = MenuFinishedTest::with_quad;
        return;
    }
    case 12:
        setup_explode(o, 0.5f);
        o.finished_test = MenuFinishedTest::when_unseen;
        return;
    default:
        break;
    }
    if (effect >= 4 && effect <= 10) {
        // pivot x, y; scale x, y; factor x, y
        const float rows[7][6] = {{0, 0, 0.996f, 0.996f, 0.9875f, 0.9875f},   {0, 0, 0.996f, 0.98f, 0.9875f, 0.96875f},
                                  {0, 0, 0.98f, 0.996f, 0.96875f, 0.9875f},   {hw, 0, 0.996f, 1, 0.9875f, 1},
                                  {-hw, 0, 0.996f, 1, 0.9875f, 1},            {0, -hh, 1, 0.996f, 1, 0.9875f},
                                  {0, hh, 1, 0.996f, 1, 0.9875f}};
        // Effect 7 takes row 3: the pivot is on the right edge and only x shrinks, so the picture
        // closes towards that edge.
        const float* r = rows[effect - 4];
        const float pivot[3] = {r[0], r[1], 0}, scale[3] = {r[2], r[3], 1}, factors[3] = {r[4], r[5], 1};
        setup_scale(o, pivot, scale, factors);
        o.finished_test = MenuFinishedTest::by_scale;
    } else if (effect >= 13 && effect <= 16) {
        // Effects 13 and 14 turn about a vertical edge, 15 and 16 about a horizontal one. At 0.18
        // degrees for each unit of lap, 90 degrees are reached after 500 units.
        const float rows[4][4] = {{320, 0, 0, -0.18f}, {-320, 0, 0, 0.18f}, {0, -240, 0.18f, 0}, {0, 240, -0.18f, 0}};
        const float* r = rows[effect - 13];
        const float pivot[3] = {r[0], r[1], 0}, rates[3] = {r[2], r[3], 0};
        setup_swing(o, pivot, rates);
        o.finished_test = MenuFinishedTest::by_angle;
    } else if (effect >= 18 && effect <= 21) {
        // Effects 18 to 21 hinge the pieces on their top, bottom, left and right edges in that
        // order.
        static const int32_t kinds[4] = {2, 3, 0, 1};
        const float about_x[3] = {0.18f, 0, 0}, about_y[3] = {0, 0.18f, 0}, about_y_back[3] = {0, -0.18f, 0};
        const int32_t kind = kinds[effect - 18];
        setup_hinge(o, kind, kind >= 2 ? about_x : (kind == 0 ? about_y : about_y_back));
        o.finished_test = MenuFinishedTest::by_angle;
    }
}

// --- Each frame ---

void run_finished_test(menu_3d_object& o)
{
    const int32_t count = static_cast<int32_t>(o.pieces.size());
    switch (o.finished_test) {
    // A running object is not counted in update_object, so its count stays 0 here and
    // draw_3d_objects stops it after its first running frame.
    case MenuFinishedTest::none:
        break;
    case MenuFinishedTest::when_unseen:
        // All pieces count as active; the end comes from visible_pieces reaching 0 in
        // draw_3d_objects.
        o.active_pieces = count;
        break;
    case MenuFinishedTest::by_angle:
        // Counted afresh, as update_object has already counted the pieces of an object at rest.
        o.active_pieces = 0;
        for (menu_3d_piece& p : o.pieces) {
            if (!p.active) continue;
            bool within = true;
            // Beyond 90 degrees a piece would show its back, so it is dropped and stays out until
            // the pieces are rebuilt.
            for (float a : p.angle) within = within && a >= -90.0f && a <= 90.0f;
            if (within) ++o.active_pieces;
            else p.active = 0;
        }
        break;
    case MenuFinishedTest::by_scale:
        o.active_pieces = count;
        // From 0.996 with a factor of 0.9875, a scale falls below 0.002 after 494 steps. One axis
        // is enough, since some effects shrink only one.
        for (const menu_3d_piece& p : o.pieces)
            if (p.active && (p.scale[0] < 0.002f || p.scale[1] < 0.002f || p.scale[2] < 0.002f)) --o.active_pieces;
        break;
    case MenuFinishedTest::with_quad:
        // quad_finished was refreshed at the start of this frame's update_object.
        o.active_pieces = o.quad_finished ? 0 : count;
        break;
    }
}

void move_vertex(const menu_3d_object& o, const menu_3d_piece& p, const float* in, float* out, uint8_t* rgba)
{
    float x = in[0], y = in[1], z = in[2];
    // The normal of a piece lying flat. It is turned along with the vertex and serves only to set
    // the brightness.
    float nx = 0, ny = 0, nz = -1;
    // The order matters: the pivot is moved to the origin, scale and turns about x, y and z
    // follow, then the pivot is put back and the flight offset added. With the offset first, a
    // piece would circle its pivot instead of spinning in place.
    if (o.motion & MOTION_PIVOT) x -= p.pivot[0], y -= p.pivot[1], z -= p.pivot[2];
    if (o.motion & MOTION_SCALE) x *= p.scale[0], y *= p.scale[1], z *= p.scale[2];
    if (o.motion & MOTION_TURN_X) {
        const float a = p.angle[0] * DEGREES, c = std::cos(a), s = std::sin(a);
        // Both results are worked out before y or z changes, since each needs the two old values.
        const float y2 = y * c - z * s, z2 = y * s + z * c;
        y = y2, z = z2;
        nx = 0, ny = s, nz = -c;
    }
    if (o.motion & MOTION_TURN_Y) {
        const float b = p.angle[1] * DEGREES, c = std::cos(b), s = std::sin(b);
        const float x2 = x * c - z * s, z2 = x * s + z * c;
        x = x2, z = z2;
        // nx has to be set first, as it needs nz from before this turn.
        nx = -s * nz, nz = c * nz;
    }
    if (o.motion & MOTION_TURN_Z) {
        const float g = p.angle[2] * DEGREES, c = std::cos(g), s = std::sin(g);
        const float x2 = x * c - y * s, y2 = y * c + x * s;
        x = x2, y = y2;
        // A turn about z leaves nz as it is, so spinning in the picture's plane does not darken a
        // piece.
        const float nx2 = nx * c - ny * s, ny2 = ny * c + nx * s;
        nx = nx2, ny = ny2;
    }
    if (o.motion & MOTION_PIVOT) x += p.pivot[0], y += p.pivot[1], z += p.pivot[2];
    if (o.motion & MOTION_TRANSLATE) x += p.offset[0], y += p.offset[1], z += p.offset[2];
    out[0] = x, out[1] = y, out[2] = z;
    // Brightness is the square of nz: 1 for a flat piece, 0.25 at 60 degrees and 0 when seen edge
    // on. The tint is taken at the moved position, so a piece changes colour as it crosses the
    // screen.
    const float f = std::fabs(nz);
    shade(o, x, y, f * f, rgba);
}

void advance_piece(const menu_3d_object& o, menu_3d_piece& p)
{
    // The factors are applied once for each whole unit of lap, which makes the decay follow time
    // and not the frame rate; positions and angles use the full lap.
    const int32_t laps = static_cast<int32_t>(o.lap);
    if (o.motion & (MOTION_TURN_X | MOTION_TURN_Y | MOTION_TURN_Z)) {
        for (int a = 0; a < 3; ++a) p.angle[a] += p.angular_rate[a] * o.lap;
        for (int32_t n = 0; n < laps; ++n)
            for (int a = 0; a < 3; ++a) p.angular_rate[a] *= p.angular_rate_factor[a];
    }
    if (o.motion & MOTION_TRANSLATE) {
        for (int a = 0; a < 3; ++a) p.offset[a] += p.velocity[a] * o.lap;
        for (int32_t n = 0; n < laps; ++n)
            for (int a = 0; a < 3; ++a) p.velocity[a] *= p.velocity_factor[a];
    }
    // After a lap of 16, a factor of 0.9875 leaves about 0.82 of the scale.
    if (o.motion & MOTION_SCALE)
        for (int32_t n = 0; n < laps; ++n)
            for (int a = 0; a < 3; ++a) p.scale[a] *= p.scale_factor[a];
}

// One shown object, once a frame (update_3d_object).
void update_object(menu_3d_object& o)
{
    // Comes first because the shading below and the with_quad test both depend on the quad's state
    // in this frame.
    o.quad_finished = static_cast<uint8_t>(quad_update(o.quad) ? 1 : 0);
    o.lap = static_cast<float>(timer_lap(o.timer));
    // After a long pause the pieces move on by at most this much and do not jump to the end.
    if (o.lap > MAX_LAP_MS) o.lap = MAX_LAP_MS;
    for (menu_3d_tile& t : o.tiles) t.out_vertex_count = t.out_index_count = t.skipped_vertices = 0;
    for (menu_3d_piece& p : o.pieces) {
        menu_3d_tile& t = o.tiles[p.tile];
        // The dropped vertices are counted so that the indices of later pieces in the same tile
        // can be shifted down.
        if (!p.active) {
            t.skipped_vertices += p.vertex_count;
            continue;
        }
        p.output_first_vertex = t.out_vertex_count;
        // If the tile's first piece is out, the second one's indices 4, 5, 6, 4, 6, 7 become 0, 1,
        // 2, 0, 2, 3. This holds because pieces are visited in the order in which their vertices
        // were laid out.
        for (uint32_t i = 0; i < p.index_count; ++i)
            t.out_indices[t.out_index_count + i] = t.indices[p.first_index + i] - t.skipped_vertices;
        t.out_index_count += p.index_count;
        for (uint32_t v = 0; v < p.vertex_count; ++v) {
            const size_t from = static_cast<size_t>(p.first_vertex) + v, to = t.out_vertex_count + v;
            t.out_uv[to * 2] = t.uv[from * 2], t.out_uv[to * 2 + 1] = t.uv[from * 2 + 1];
            // At rest the vertices are copied from the layout, whatever angle or offset the piece
            // has.
            if (!o.running) {
                std::memcpy(&t.out_vertices[to * 3], &t.vertices[from * 3], 3 * sizeof(float));
                if (o.motion & MOTION_TINT) shade(o, t.vertices[from * 3], t.vertices[from * 3 + 1], 1.0f, &t.colours[to * 4]);
            } else {
                move_vertex(o, p, &t.vertices[from * 3], &t.out_vertices[to * 3], &t.colours[to * 4]);
            }
        }
        t.out_vertex_count += p.vertex_count;
        // Counting pieces at rest keeps the object from being taken for finished. A running piece
        // advances after its vertices are made, so the first frame shows the starting state.
        if (!o.running) ++o.active_pieces;
        else advance_piece(o, p);
    }
    run_finished_test(o);
}

void draw_object(menu_3d_object& o)
{
    update_object(o);
    for (size_t n = 0; n < o.tiles.size(); ++n) {
        menu_3d_tile& t = o.tiles[n];
        if (t.out_vertex_count == 0) continue;
        bind_texture(t.texture);
        set_vertex_array(t.out_vertex_count, 1, t.out_vertices.data());
        set_texcoord_array(t.out_vertex_count, 1, t.out_uv.data());
        set_colour_array(t.out_vertex_count, 1, t.colours.data());
        draw_vertex_arrays(static_cast<int32_t>(t.out_index_count), t.out_indices.data());
        // Checked inside the tile loop because output_first_vertex refers to the arrays just set
        // for this tile. A piece found out of view is left out from the next frame on.
        for (menu_3d_piece& p : o.pieces) {
            if (p.tile != n || !p.active) continue;
            if (gl_range_visible(static_cast<int32_t>(p.output_first_vertex), p.vertex_count)) ++o.visible_pieces;
            else p.active = 0;
        }
    }
}

// A tile off the device holds no pixels: the next object writes them all.
void let_go_of_tile(int32_t id)
{
    release_texture(id, 0);
    // Another object may still be using the texture, and its pixels must then stay.
    if (get_texture_use_count(id) == 0)
        if (const char* name = texture_cache_name(id)) tex_drop_pixels(name);
}

void release_object(menu_3d_object& o)
{
    // Gives back what the object holds outside itself; the object must still exist here, so
    // free_3d_object destroys it afterwards.
    for (const menu_3d_tile& t : o.tiles) let_go_of_tile(t.texture);
    timer_delete(o.timer);
    quad_release(o.quad);
}

} // namespace

void load_tile_textures()
{
    if (g_tiles_loaded) return;
    std::vector<uint32_t> blank(MENU_TILE_SIZE * MENU_TILE_SIZE, 0);
    const TextureImage image{0, MENU_TILE_SIZE, MENU_TILE_SIZE, MENU_TILE_SIZE * 4, 1, 32, blank.data()};
    for (int32_t n = 0; n < TILE_TEXTURES; ++n) {
        char name[32];
        tile_name(n, name, sizeof name);
        g_tile_ids[n] = create_texture_from_image(name, &image);
        // Let go at once, so the use count does not mark the tile as taken when build_tiles picks
        // a bank.
        let_go_of_tile(g_tile_ids[n]);
    }
    g_tiles_loaded = 1;
}

void release_tile_textures()
{
    if (!g_tiles_loaded) return;
    for (int32_t id : g_tile_ids) release_texture(id, 1);
    // Makes the next create_3d_object load the tiles again.
    g_tiles_loaded = 0;
}

int32_t tile_textures_loaded() { return g_tiles_loaded; }

int32_t create_3d_object(const uint32_t* pixels, int32_t style, int32_t effect, int32_t shown)
{
    int32_t slot = 0;
    while (slot < MENU_OBJECT_SLOTS && g_objects[slot]) ++slot;
    if (slot == MENU_OBJECT_SLOTS || !pixels) return -1;
    g_width = display_width(), g_height = display_height();
    const int64_t tiles = static_cast<int64_t>(std::floor(g_width * 0.0078125 + 0.999)) *
                          static_cast<int64_t>(std::floor(g_height * 0.0078125 + 0.999));
    // The picture has to fit in one bank; 640 x 480 takes 5 x 4 = 20 tiles. The shared screen size
    // has been replaced by now, even when -1 is returned.
    if (g_width <= 0 || g_height <= 0 || tiles > MENU_TILE_BANK) return -1;
    if (!g_tiles_loaded) load_tile_textures();
    auto o = std::make_unique<menu_3d_object>();
    o->shown = shown;
    // The tiles come before the effect, because setup_effect sorts the pieces into them. The quad
    // has to exist by then as well, since tint effects read colours from it.
    build_tiles(*o, pixels);
    o->quad = quad_create();
    // Edges included, so that the picture's right and bottom rows take the
    // quad's colours too.
    quad_setarea(o->quad, -(g_width / 2), -(g_height / 2), g_width / 2 + 1, g_height / 2 + 1);
    setup_effect(*o, style, effect);
    o->slot = slot;
    o->timer = timer_new();
    g_objects[slot] = std::move(o);
    // There is one entry for each occupied slot, so the list cannot outgrow the slots.
    g_order[g_order_count++] = slot;
    return slot;
}

void start_3d_object(int32_t slot, int32_t index, int32_t style, int32_t effect)
{
    // Changing the effect also halts the object; it needs another restart to move.
    if (menu_3d_object* o = resolve(slot, index)) setup_effect(*o, style, effect);
}

void show_3d_object(int32_t slot, int32_t index)
{
    if (menu_3d_object* o = resolve(slot, index)) {
        o->shown = 1;
        quad_flagon(o->quad);
    }
}

void hide_3d_object(int32_t slot, int32_t index)
{
    if (menu_3d_object* o = resolve(slot, index)) {
        o->shown = 0;
        quad_flagoff(o->quad);
    }
}

void restart_3d_object_timer(int32_t slot, int32_t index)
{
    if (menu_3d_object* o = resolve(slot, index)) {
        o->running = 1;
        // The first lap is measured from here and not from the object's creation.
        timer_reset(o->timer);
        quad_start(o->quad);
        g_finished = 0;
    }
}

void stop_3d_object(int32_t slot, int32_t index)
{
    if (menu_3d_object* o = resolve(slot, index)) {
        quad_stop(o->quad);
        // If still shown, the object is drawn at its laid-out position again, without the pieces
        // that have gone inactive.
        o->running = 0;
        g_finished = 1;
    }
}

int32_t object_running(int32_t slot, int32_t index)
{
    const menu_3d_object* o = resolve(slot, index);
    return o ? o->running : 0;
}

void free_3d_object(int32_t slot, int32_t index)
{
    // Set even when no object is found, so a caller waiting for the end is not left waiting.
    g_finished = 1;
    menu_3d_object* o = resolve(slot, index);
    if (!o) return;
    // Kept in a local because the object is gone after the reset, while the list below still needs
    // its slot.
    const int32_t at = o->slot;
    release_object(*o);
    g_objects[at].reset();
    int32_t kept = 0;
    // Closes the gap without changing the order: {0, 1} without slot 0 becomes {1, -1}.
    for (int32_t i = 0; i < g_order_count; ++i)
        if (g_order[i] != at) g_order[kept++] = g_order[i];
    for (int32_t i = kept; i < MENU_OBJECT_SLOTS; ++i) g_order[i] = -1;
    g_order_count = kept;
}

void free_all_3d_objects()
{
    for (int32_t slot = 0; slot < MENU_OBJECT_SLOTS; ++slot)
        if (g_objects[slot]) free_3d_object(slot, 0);
}

void draw_3d_objects()
{
    // Saved first and put back after the overlay, so the caller's render states survive the call.
    const uint32_t filter = get_bilinear_filter(), z = get_z_buffer(), blend = get_alpha_blend();
    set_bilinear_filter(g_filter);
    set_z_buffer(g_z_buffer);
    set_alpha_blend(g_blend);
    begin_2d_overlay();
    // From newest to oldest, so the oldest object is drawn last.
    for (int32_t i = g_order_count - 1; i >= 0; --i) {
        menu_3d_object& o = *g_objects[g_order[i]];
        // Both counts start again each frame; a hidden object keeps 0 but is passed over by the
        // check below.
        o.active_pieces = o.visible_pieces = 0;
        if (o.shown) draw_object(o);
    }
    end_2d_overlay();
    set_alpha_blend(blend);
    set_bilinear_filter(filter);
    set_z_buffer(z);
    for (int32_t i = g_order_count - 1; i >= 0; --i) {
        menu_3d_object& o = *g_objects[g_order[i]];
        // Either count at 0 ends the effect. The object is only stopped and stays in its slot
        // until it is freed.
        if (o.shown && (o.active_pieces == 0 || o.visible_pieces == 0)) {
            quad_stop(o.quad);
            o.running = 0;
            g_finished = 1;
        }
    }
}

int32_t any_3d_object_active()
{
    for (const auto& o : g_objects)
        if (o && o->shown) return 1;
    return 0;
}

int32_t objects_finished() { return g_finished; }

int32_t next_3d_object(int32_t slot)
{
    // The slot created after the given one; the newest object and an unknown slot both give -1.
    for (int32_t i = 0; i + 1 < g_order_count; ++i)
        if (g_order[i] == slot) return g_order[i + 1];
    return -1;
}

void set_3d_object_filter(uint32_t on) { g_filter = on; }
uint32_t get_3d_object_filter() { return g_filter; }
void set_3d_object_z_buffer(uint32_t on) { g_z_buffer = on; }
uint32_t get_3d_object_z_buffer() { return g_z_buffer; }
void set_3d_object_blend(uint32_t on) { g_blend = on; }
uint32_t get_3d_object_blend() { return g_blend; }

int32_t round_up_pow2(int32_t n)
{
    // 96 gives 128 and 128 stays 128; anything up to 1 gives 1.
    int32_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

// For v = 2, a draw of 0 gives -2 and one of 32767 gives 2.
float random_in_range(float v) { return static_cast<float>(host_rand()) / 32767.0f * 2 * v - v; }

const menu_3d_object* menu_3d_object_at(int32_t slot)
{
    return slot >= 0 && slot < MENU_OBJECT_SLOTS ? g_objects[slot].get() : nullptr;
}

void reset_menu_objects()
{
    // Comes before the flags are cleared, because freeing an object sets g_finished.
    free_all_3d_objects();
    g_order[0] = g_order[1] = -1;
    g_order_count = 0;
    g_finished = 0;
    g_width = g_height = 0;
    g_filter = g_z_buffer = g_blend = 0;
    // The next create_3d_object makes the tile textures anew, and until then release_tile_textures
    // returns at once.
    g_tiles_loaded = 0;
}
