#include "match/game_maths.h"

#include "platform/crt_rand.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

int16_t sine_table[320];
uint8_t occupancy_grid[2][GRID_ROWS][GRID_COLUMNS];
PlayerSlot* occupancy_men[2][GRID_ROWS][GRID_COLUMNS][4];

void build_sine_table()
{
    for (int i = 0; i < 320; ++i)
        sine_table[i] = static_cast<int16_t>(256.0 * std::sin(2.0 * std::numbers::pi * i / 256.0));
}

namespace {
// The table is ready before anything in the program can ask for it.
const bool sine_ready = (build_sine_table(), true);
} // namespace

int32_t fixed_sin(uint8_t angle, int32_t r)
{
    return static_cast<int32_t>((static_cast<int64_t>(sine_table[angle]) * r) >> 8);
}

int32_t fixed_cos(uint8_t angle, int32_t r)
{
    return static_cast<int32_t>((static_cast<int64_t>(sine_table[angle + 64]) * r) >> 8);
}

int16_t fixed_sin16(uint8_t angle, int16_t r) { return static_cast<int16_t>(fixed_sin(angle, r)); }
int16_t fixed_cos16(uint8_t angle, int16_t r) { return static_cast<int16_t>(fixed_cos(angle, r)); }

namespace {
// Too near a half step to trust the quotient: the caller asks the arctangent.
constexpr double half_step_margin = 1e-9;

// The tangents of the half steps of the first octant: an angle rounds up to
// step j + 1 once its tangent passes that of step j + 0.5. They lie further
// apart than a step (2 pi / 256 > 1/64), so a 64th of the unit ratio, with
// the margin either side, holds at most one of them. Each slice keeps the
// count of tangents below it and the one tangent within it (or one beyond
// any ratio): the count is the answer, plus one when the ratio passes that
// tangent. The two small tables stay in the cache, and neither load waits
// on the other.
struct HalfSteps {
    static constexpr int slices = 64;
    uint8_t count[slices + 1];
    double near[slices + 1];
    HalfSteps()
    {
        double tangent[32];
        for (int j = 0; j < 32; ++j)
            tangent[j] = std::tan((j + 0.5) * 2.0 * std::numbers::pi / 256.0);
        for (int s = 0; s <= slices; ++s) {
            const double from = static_cast<double>(s) / slices, to = static_cast<double>(s + 1) / slices;
            int n = 0;
            near[s] = 2.0;
            for (int j = 0; j < 32; ++j) {
                if (tangent[j] >= from - 2 * half_step_margin && tangent[j] <= to + 2 * half_step_margin) {
                    near[s] = tangent[j];
                    break;
                }
                n += tangent[j] < from;
            }
            count[s] = static_cast<uint8_t>(n);
        }
    }
};
const HalfSteps half_steps;
} // namespace

int32_t byte_angle_quick(int32_t dx, int32_t dy)
{
    // Written to leave the branches to the rare cases: the octant is chosen
    // by selects, since a man's bearing falls in any of them (the sides are
    // taken as doubles: as whole numbers their signs and order became
    // branches).
    const double ax = std::fabs(static_cast<double>(dx)), ay = std::fabs(static_cast<double>(dy));
    const bool steep = ax > ay;
    const double lo = std::min(ax, ay), hi = std::max(ax, ay);
    if (hi == 0.0)
        return 0;
    const double ratio = lo / hi;
    const int slice = static_cast<int>(ratio * HalfSteps::slices);
    const double t = half_steps.near[slice];
    if (std::fabs(ratio - t) < half_step_margin) [[unlikely]]
        return -1;
    const int32_t n = half_steps.count[slice] + (t < ratio);
    const int32_t base = steep ? 64 - n : n;
    const int32_t half = dy < 0 ? 128 - base : base;
    return (dx < 0 ? -half : half) & 255;
}

// The table answers all but the offsets within a hair of a half step; for
// those the arctangent decides. Nothing is kept between calls: working the
// angle out costs less than looking for it among the last ones asked.
uint16_t vector_angle(int32_t dx, int32_t dy)
{
    const int32_t quick = byte_angle_quick(dx, dy);
    if (quick >= 0) [[likely]]
        return static_cast<uint16_t>(quick);
    const double a = std::atan2(static_cast<double>(dx), static_cast<double>(dy)) * 40.74366543152521;
    return static_cast<uint16_t>(static_cast<uint32_t>(std::lrint(a)) & 255u);
}

uint16_t target_bearing(PlayerSlot* man, int32_t dx, int32_t dy)
{
    // A cleared record keeps (0, 0) and 0, which is vector_angle's answer.
    if (dx != man->bearing_dx || dy != man->bearing_dy) {
        man->bearing_dx = dx;
        man->bearing_dy = dy;
        man->bearing = vector_angle(dx, dy);
    }
    return man->bearing;
}

namespace {
// The unit vector of each 8-bit heading, in (dx, dy) as vector_angle reads them.
struct HeadingVectors {
    double x[256], y[256];
    HeadingVectors()
    {
        for (int h = 0; h < 256; ++h) {
            x[h] = std::sin(h * 2.0 * std::numbers::pi / 256.0);
            y[h] = std::cos(h * 2.0 * std::numbers::pi / 256.0);
        }
    }
};
const HeadingVectors heading_vectors;
} // namespace

namespace {
// The unit vector of each 8-bit angle again, in floats side by side: 2 KB,
// a line for each angle asked (the doubles take two lines of 4 KB), for the
// angles asked again every tick. A float is within 6e-8 of each side, far
// inside the margin below.
struct alignas(8) UnitVector {
    float x, y;
};
struct AngleVectors {
    UnitVector v[256];
    AngleVectors()
    {
        for (int h = 0; h < 256; ++h)
            v[h] = {static_cast<float>(heading_vectors.x[h]), static_cast<float>(heading_vectors.y[h])};
    }
};
const AngleVectors angle_vectors;

// The sine of half a step less 1e-6, squared. The table decides by itself
// unless the tangent lies within 1e-9 of a half step's (an angle within
// about 1e-9 of the edge), so inside this the answer is the rounded angle.
const double inside_sine_squared = [] {
    const double s = std::sin(std::numbers::pi / 256.0 - 1e-6);
    return s * s;
}();
} // namespace

bool within_angle(int32_t dx, int32_t dy, uint8_t angle)
{
    // Inside when the offset runs along the angle's unit vector (a positive
    // cosine) and the sine between them is below that of half a step,
    // compared squared against the offset's squared length.
    const double x = dx, y = dy;
    const double hx = angle_vectors.v[angle].x, hy = angle_vectors.v[angle].y;
    const double along = x * hx + y * hy, across = x * hy - y * hx;
    return along > 0 && across * across < inside_sine_squared * (x * x + y * y);
}

double heading_sin(uint8_t heading) { return heading_vectors.x[heading]; }
double heading_cos(uint8_t heading) { return heading_vectors.y[heading]; }

bool clearly_behind(int32_t dx, int32_t dy, uint8_t heading)
{
    // An 8-bit angle is the true one rounded, at most half a step off. The
    // cosine between the offset and the heading below -0.0125 (beyond
    // -sin(half a step), -0.01227, with room for rounding) puts the true
    // angle more than a quarter turn and half a step away, the 8-bit angle
    // a quarter turn or more.
    const double x = dx, y = dy;
    const double dot = x * heading_vectors.x[heading] + y * heading_vectors.y[heading];
    return dot < 0 && dot * dot > 0.0125 * 0.0125 * (x * x + y * y);
}

int32_t angles_sure_apart(int32_t vx, int32_t vy, int32_t wx, int32_t wy, int32_t steps)
{
    // Each 8-bit angle lies within half a step of its true one, so the two
    // lie within a step of the true angle between the offsets: below `steps`
    // they are at most `steps` apart, beyond steps + 1 more. sin(t - angle)
    // times both lengths tells which side of a turn t (up to a quarter) the
    // angle between them (up to a half turn) lies; a margin far wider than
    // the products' rounding leaves the near ones to the caller.
    const double x0 = vx, y0 = vy, x1 = wx, y1 = wy;
    const double dot = x0 * x1 + y0 * y1;
    const double cross = std::fabs(x0 * y1 - y0 * x1);
    const double scale = 1e-14 * (x0 * x0 + y0 * y0) * (x1 * x1 + y1 * y1); // a margin of 1e-7 squared
    const auto t = static_cast<uint8_t>(steps);
    const double below = heading_vectors.x[t] * dot - heading_vectors.y[t] * cross;
    if (below > 0 && below * below > scale)
        return 0;
    const auto t1 = static_cast<uint8_t>(steps + 1);
    const double beyond = heading_vectors.y[t1] * cross - heading_vectors.x[t1] * dot;
    if (beyond > 0 && beyond * beyond > scale)
        return 1;
    return -1;
}

int32_t vector_length(int32_t dx, int32_t dy)
{
    const double x = dx, y = dy;
    return static_cast<int32_t>(std::lrint(std::sqrt(x * x + y * y)));
}

bool length_below(int32_t dx, int32_t dy, int32_t limit)
{
    // The root of a whole number never lies within a hair of a half, so it
    // rounds below limit exactly when the number is below (limit - 0.5)^2.
    const int64_t q = static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy;
    return q <= static_cast<int64_t>(limit) * (limit - 1);
}

double vector_length_f(double a, double b) { return std::sqrt(a * a + b * b); }

int32_t approx_vector_length(int32_t dx, int32_t dy)
{
    const int32_t ax = int_abs(dx), ay = int_abs(dy);
    return ax + ay - ((ax < ay ? ax : ay) >> 1);
}

int32_t int_abs(int32_t v) { return v < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v; }

int32_t int_sign(int16_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

int32_t int_mod(int16_t v, uint16_t m) { return m == 0 ? 0 : v % static_cast<int32_t>(m); }

int16_t clamp16(int32_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); }

int32_t angle_diff(int32_t a, int32_t b) { return static_cast<int8_t>(static_cast<uint8_t>(a - b)); }

namespace {
// The product wraps in 32 bits; the shift is arithmetic.
int32_t scale_181(int32_t v)
{
    return static_cast<int32_t>(static_cast<uint32_t>(v) * 181u) >> 8;
}
} // namespace

void rotate_by_octant(int32_t* a, int32_t* b, int8_t code)
{
    const int32_t oa = *a, ob = *b;
    const auto sum = static_cast<int32_t>(static_cast<uint32_t>(oa) + static_cast<uint32_t>(ob));
    const auto diff = static_cast<int32_t>(static_cast<uint32_t>(oa) - static_cast<uint32_t>(ob));
    const auto neg = [](int32_t v) { return static_cast<int32_t>(0u - static_cast<uint32_t>(v)); };
    if ((code & 1) == 0) {
        if (code >= 0) {
            *a = ob;
            *b = neg(oa);
        } else {
            *a = neg(ob);
            *b = oa;
        }
    } else if (code >= 0) {
        *a = scale_181(sum);
        *b = scale_181(diff);
    } else {
        *a = scale_181(diff);
        *b = scale_181(sum);
    }
}

uint32_t random_step(uint32_t state)
{
    for (int i = 0; i < 8; ++i)
        state = (state & 0x80000000u) ? ((state ^ 0x76B553u) << 1) | 1u : state << 1;
    return state;
}

namespace {
uint32_t nonzero_rand()
{
    uint32_t v;
    do
        v = static_cast<uint32_t>(crt_rand());
    while (v == 0);
    return v;
}
} // namespace

void seed_game_random()
{
    match_globals.random_state_a = match_globals.random_state_b = nonzero_rand();
}

uint32_t game_random() { return match_globals.random_state_a = random_step(match_globals.random_state_a); }

uint32_t game_random_b() { return match_globals.random_state_b = random_step(match_globals.random_state_b); }


void sort_by_key16(uint32_t* values, int16_t* keys, int16_t count) { bubble_sort_by_key(values, keys, count); }
void sort_by_key32(uint32_t* values, int32_t* keys, int16_t count) { bubble_sort_by_key(values, keys, count); }

int32_t man_is_busy(const PlayerSlot* man)
{
    return (man->man_flags & (MAN_IN_CONTEST | MAN_BUSY | MAN_BUSY_B)) || man->action == ACT_WATCH_BALL ||
                   man->action == ACT_RECEIVE_HANDBALL || man->busy_flag || man->hold_countdown || man->melee
               ? 1
               : 0;
}

PlayerSlot* take_proposal(PlayerSlot* man, int16_t n)
{
    const ActionProposal& p = man->proposals[n];
    // A new action starts from its first step: a rack-off left at its last
    // step would otherwise never start again.
    if (man->action != p.action) man->stage = 0;
    man->action = p.action;
    man->target_man = p.target_man;
    man->action_arg = p.argument;
    man->target_x = p.x;
    man->target_y = p.y;
    man->action_priority = p.priority;
    man->detour_active = 0; // a new action ends a detour
    man->action_counter = 0;
    return man;
}

int grid_of_side(uint8_t side) { return side == 2 ? 1 : 0; }

namespace {
// The cells the last count wrote (as offsets into both grids), so that the
// next count clears only those: the grids hold 16 KB for at most 96 counts.
// A grid written elsewhere (cleared by clear_occupancy_grids) is cleared
// whole by the next count.
uint16_t counted_cells[2 * MAX_ACTIVE_MEN];
int counted_cell_count;
bool grids_written_elsewhere;

uint8_t* grid_bytes() { return &occupancy_grid[0][0][0]; }

void note_counted(const uint8_t& cell)
{
    counted_cells[counted_cell_count++] = static_cast<uint16_t>(&cell - grid_bytes());
}
} // namespace

void clear_occupancy_grids()
{
    std::memset(occupancy_grid, 0, sizeof occupancy_grid);
    counted_cell_count = 0;
    grids_written_elsewhere = true;
}

void update_occupancy_grids()
{
    // One draw a tick until the first odd one.
    if (match_globals.grid_parity == 0)
        match_globals.grid_parity = static_cast<uint8_t>(game_random() & 1);
    if (grids_written_elsewhere)
        std::memset(occupancy_grid, 0, sizeof occupancy_grid);
    else
        for (int i = 0; i < counted_cell_count; ++i)
            grid_bytes()[counted_cells[i]] = 0;
    grids_written_elsewhere = false;
    counted_cell_count = 0;
    for (int i = 0; i < match_globals.active_men_count; ++i) {
        PlayerSlot* man = match_globals.active_men[i];
        if (man->busy_flag || (man->man_flags2 & MAN2_NO_CONTEST))
            continue;
        const int cx = man->x / 512, cy = man->y / 512;
        const int col = cx > 63 ? 127 : cx + 64;
        const int row = cy + 32 < 0 ? 0 : (cy + 32 > 63 ? 63 : cy + 32);
        man->grid_col = static_cast<uint16_t>(col);
        man->grid_row = static_cast<uint16_t>(row);
        if (man->man_flags & MAN_IN_BOTH_GRIDS) {
            occupancy_grid[0][row][col] = static_cast<uint8_t>(occupancy_grid[0][row][col] + 16);
            occupancy_grid[1][row][col] = static_cast<uint8_t>(occupancy_grid[1][row][col] + 16);
            note_counted(occupancy_grid[0][row][col]);
            note_counted(occupancy_grid[1][row][col]);
            continue;
        }
        const int g = grid_of_side(man->side);
        uint8_t& cell = occupancy_grid[g][row][col];
        cell = static_cast<uint8_t>(cell + 1);
        note_counted(cell);
        const int count = cell & 15;
        if (count >= 1 && count < 5)
            occupancy_men[g][row][col][count - 1] = man;
    }
}
