/*
 * Answers crowding questions from the occupancy grids and keeps the per-tick records of the men's
 * actions, angles and team quotas. A scan starts at a man's cell, visits the cells a pattern names
 * or a straight line crosses, and adds up their low nibbles; the high nibble, read as signed,
 * marks crowding. The grids are only read here, so they must be filled before a scan runs. Quotas
 * work as a pair: reset_action_quotas refills each team's, then action_proposal_blocked draws them
 * down as proposals are committed. Byte angles run 256 to the turn, 0 along +y and 64 along +x.
 */
#include "players/occupancy.h"

#include "match/game_maths.h"
#include "players/man_queries.h"

#include <bit>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int FINE_STEPS = 16384;
int32_t fine_sine[FINE_STEPS];
int32_t fine_cosine[FINE_STEPS];
bool fine_tables_built = false;

constexpr double kRadiansToByte = 40.7436654315252; // 256 / 2 pi

int opponents_grid(const PlayerSlot* man) { return grid_of_side(man->side == 2 ? 1 : 2); }

bool on_grid(int cx, int cy) { return cx >= 0 && cx < GRID_COLUMNS && cy >= 0 && cy < GRID_ROWS; }

bool is_out(const PlayerSlot* man) { return (man->man_flags & MAN_OUT_OF_PLAY) != 0; }

} // namespace

// clang-format off
const int8_t holder_surround_pattern[] = {
    0, 2, 0,  0, 1, 1,  0, 0, 2,  0, -1, 1,  0, -2, 0,  1, 2, 0,  1, 1, 1,  1, 0, 1,  1, -1, 1,  1, -2, 0,
    2, 2, 0,  2, 1, 0,  2, 0, 1,  2, -1, 0,  2, -2, 0,  3, 1, 0,  3, 0, 0,  3, -1, 0,  -1, -1, 0,  -1, 0, 0,
    -1, 1, 0,  127, 127, 0};
const int8_t holder_front_pattern[] = {0, 1, 0,  0, 0, 0,  0, -1, 0,  1, 1, 0,  1, 0, 0,  1, -1, 0,  127, 127, 0};
const int8_t neighbour_pattern[] = {-1, -1, 0,  -1, 0, 0,  -1, 1, 0,  0, 1, 0,  1, 1, 0,  1, 0, 0,  1, -1, 0,
                                    0, -1, 0,  127, 127, 0};
// Mirrored here for each side because scan_grid_pattern adds dx as it stands. Each list is 21
// cells and the end triple, 22 x 3 = 66 bytes, so a further cell needs a larger array here and in
// the header.
const int8_t ahead_pattern[2][66] = {
    {0, 2, 0,  0, 1, 0,  0, 0, 0,  0, -1, 0,  0, -2, 0,  -1, 2, 0,  -1, 1, 0,  -1, 0, 0,  -1, -1, 0,  -1, -2, 0,
     -2, 2, 0,  -2, 1, 0,  -2, 0, 0,  -2, -1, 0,  -2, -2, 0,  -3, 1, 0,  -3, 0, 0,  -3, -1, 0,  1, -1, 0,  1, 0, 0,
     1, 1, 0,  127, 127, 0},
    {0, 2, 0,  0, 1, 0,  0, 0, 0,  0, -1, 0,  0, -2, 0,  1, 2, 0,  1, 1, 0,  1, 0, 0,  1, -1, 0,  1, -2, 0,
     2, 2, 0,  2, 1, 0,  2, 0, 0,  2, -1, 0,  2, -2, 0,  3, 1, 0,  3, 0, 0,  3, -1, 0,  -1, -1, 0,  -1, 0, 0,
     -1, 1, 0,  127, 127, 0}};
// The shift makes near cells weigh more: a low nibble of 1 straight ahead counts 1 << 3 = 8 in the
// next column and 1 << 0 = 1 four columns on. Only dx is mirrored between the sides, so the second
// list leans to higher rows and the third to lower rows for both.
const int8_t run_patterns[2][3][48] = {
    {{-1, 0, 3,  -1, 1, 2,  -1, -1, 2,  -2, 0, 2,  -3, 0, 1,  -4, 0, 0,  -2, 1, 1,  -2, -1, 1,  -3, 1, 0,
      -3, -1, 0,  -4, 1, 0,  -4, -1, 0,  127, 127, 0},
     {-1, 1, 3,  0, 1, 2,  -1, 0, 2,  0, 2, 1,  -2, 0, 1,  -2, 2, 2,  -1, 2, 1,  -2, 1, 1,  -3, 3, 1,  -1, 3, 0,
      -3, 1, 0,  -2, 3, 0,  -3, 2, 0,  127, 127, 0},
     {-1, -1, 3,  0, -1, 2,  -1, 0, 2,  0, -2, 1,  -2, 0, 1,  -2, -2, 2,  -1, -2, 1,  -2, -1, 1,  -3, -3, 1,
      -1, -3, 0,  -3, -1, 0,  -2, -3, 0,  -3, -2, 0,  127, 127, 0}},
    {{1, 0, 3,  1, 1, 2,  1, -1, 2,  2, 0, 2,  3, 0, 1,  4, 0, 0,  2, 1, 1,  2, -1, 1,  3, 1, 0,  3, -1, 0,
      4, 1, 0,  4, -1, 0,  127, 127, 0},
     {1, 1, 3,  0, 1, 2,  1, 0, 2,  0, 2, 1,  2, 0, 1,  2, 2, 2,  1, 2, 1,  2, 1, 1,  3, 3, 1,  1, 3, 0,  3, 1, 0,
      2, 3, 0,  3, 2, 0,  127, 127, 0},
     {1, -1, 3,  0, -1, 2,  1, 0, 2,  0, -2, 1,  2, 0, 1,  2, -2, 2,  1, -2, 1,  2, -1, 1,  3, -3, 1,  1, -3, 0,
      3, -1, 0,  2, -3, 0,  3, -2, 0,  127, 127, 0}}};
// clang-format on

namespace {
// The 3 x 3 block, the rest of the 5 x 5 block, then columns 3..6 ahead.
struct PressureTables {
    // 9 + 16 + 20 cells and the end triple take 46 x 3 = 138 bytes; the last two are filled with
    // 0. Adding cells without enlarging the array would write past it.
    int8_t t[2][140];
    PressureTables()
    {
        for (int s = 0; s < 2; ++s) {
            int n = 0;
            const int dir = s == 1 ? 1 : -1;
            auto add = [&](int dx, int dy) {
                t[s][n++] = static_cast<int8_t>(dx * dir);
                t[s][n++] = static_cast<int8_t>(dy);
                t[s][n++] = 0;
            };
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) add(dx, dy);
            // The inner 3 x 3 cells were added above, so only the outer ring is taken; otherwise
            // the men nearest would count twice.
            for (int dx = -2; dx <= 2; ++dx)
                for (int dy = -2; dy <= 2; ++dy)
                    if (std::abs(dx) == 2 || std::abs(dy) == 2) add(dx, dy);
            for (int dx = 3; dx <= 6; ++dx)
                for (int dy = -2; dy <= 2; ++dy) add(dx, dy);
            t[s][n++] = 127;
            t[s][n++] = 127;
            t[s][n++] = 0;
            while (n < 140) t[s][n++] = 0;
        }
    }
};
const PressureTables pressure_tables;
} // namespace

const int8_t (&pressure_ahead_pattern)[2][140] = pressure_tables.t;

// The flags are ORed into the same word as the running count, and later cells are added on top, so
// a caller must test the flags before reading the sum as a count. SCAN_OFF_X also sets the top
// bits, which makes the result negative. The pattern must end with 127, 127, as nothing else stops
// the loop.
int32_t scan_grid_pattern(const PlayerSlot* man, const int8_t* pattern, int32_t mode)
{
    const int g = opponents_grid(man);
    const int cx = man->grid_col, cy = man->grid_row;
    uint32_t sum = 0;
    // The byte is taken as signed and whole, high nibble included: 0x21 gives 33 x 8 = 264, and a
    // byte of 0x80 or more starts the sum below zero.
    if (mode == 1 && on_grid(cx, cy))
        sum = static_cast<uint32_t>(static_cast<int8_t>(occupancy_grid[g][cy][cx]) * 8);
    for (const int8_t* p = pattern; !(p[0] == 127 && p[1] == 127); p += 3) {
        const int x = cx + p[0], y = cy + p[1];
        // The column is tested first, so a cell off the grid both ways sets only SCAN_OFF_X.
        if (x < 0 || x >= GRID_COLUMNS) {
            sum |= SCAN_OFF_X;
            continue;
        }
        if (y < 0 || y >= GRID_ROWS) {
            sum |= SCAN_OFF_Y;
            continue;
        }
        const uint8_t cell = occupancy_grid[g][y][x];
        sum += static_cast<uint32_t>(cell & 15) << p[2];
        // Signed, so high nibbles 2 to 7 mark the cell crowded while 8 to 15 count as negative and
        // do not. A cell of 0x23 with shift 2 adds 3 << 2 = 12 and sets the flag.
        if (static_cast<int8_t>(cell & 0xF0) > 0x10)
            sum |= SCAN_CROWDED;
    }
    return static_cast<int32_t>(sum);
}

// Returns 0 when nobody holds the ball. Cells off the grid are passed over and leave no flag,
// unlike in scan_grid_pattern, so the result is a plain weighted count.
int32_t scan_pattern_around_holder(const int8_t* pattern)
{
    const PlayerSlot* holder = match_globals.ball_holder;
    if (!holder)
        return 0;
    const int g = opponents_grid(holder);
    // Patterns given to this scan are written for side 2 and turned round here; one already
    // mirrored for side 1 would be turned back.
    const int flip = holder->side == 2 ? 1 : -1;
    int32_t sum = 0;
    for (const int8_t* p = pattern; !(p[0] == 127 && p[1] == 127); p += 3) {
        const int x = holder->grid_col + flip * p[0], y = holder->grid_row + p[1];
        if (!on_grid(x, y))
            continue;
        sum += (occupancy_grid[g][y][x] & 15) << p[2];
    }
    return sum;
}

// The division is signed and rounds towards zero: 0x25 gives 37 / 16 = 2, 0xF5 gives -11 / 16 = 0
// and 0xE0 gives -2.
int32_t grid_cell_count(int grid, int cx, int cy)
{
    if (!on_grid(cx, cy))
        return 0;
    return static_cast<int8_t>(occupancy_grid[grid][cy][cx]) / 16;
}

// Off the grid the answer is 1, not 0, so a line scan that runs over the edge counts each such
// cell as if it were occupied.
int32_t grid_cell_low(int grid, int cx, int cy)
{
    if (!on_grid(cx, cy))
        return 1;
    return occupancy_grid[grid][cy][cx] & 15;
}

namespace {
// Bresenham from (x0, y0) to (x1, y1); visit(x, y, diagonal) for each step.
template <typename Visit> void walk_cells(int x0, int y0, int x1, int y1, Visit visit)
{
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    int x = x0, y = y0;
    while (x != x1 || y != y1) {
        // Both tests below use this one value; taking it again after err changes in the first
        // would alter which steps are diagonal.
        const int e2 = 2 * err;
        bool moved_x = false, moved_y = false;
        if (e2 >= dy) {
            err += dy;
            x += sx;
            moved_x = true;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
            moved_y = true;
        }
        visit(x, y, moved_x && moved_y, sx, sy);
    }
}
} // namespace

// Sums low nibbles from the man's own cell to the other man's, and takes off men in his own cell
// who are already behind him.
int32_t grid_line_scan(const PlayerSlot* man, const PlayerSlot* other)
{
    const int g = opponents_grid(man);
    const int forward = man->side == 2 ? 1 : -1;
    int ex = other->grid_col, ey = other->grid_row;
    // Another man moving the way this one attacks is met further on, so the line is drawn one
    // column longer. That column may lie off the grid, where grid_cell_low gives 1.
    if (other->velocity_x * forward > 0)
        ex += forward;
    int32_t count = grid_cell_low(g, man->grid_col, man->grid_row);
    if (on_grid(man->grid_col, man->grid_row))
        for (PlayerSlot* listed : occupancy_men[g][man->grid_row][man->grid_col]) {
            if (!listed)
                continue;
            // Positive when the listed man is behind in the direction of attack: for side 2, a man
            // at x 1000 and a listed man at 700 give 300, which is within 512 and takes one off
            // the count.
            const int32_t behind = (man->x - listed->x) * forward;
            if (behind > 0 && behind <= 512 && std::abs(man->y - listed->y) <= 512)
                --count;
        }
    walk_cells(man->grid_col, man->grid_row, ex, ey, [&](int x, int y, bool diagonal, int sx, int sy) {
        count += grid_cell_low(g, x, y);
        // A diagonal step slips between two cells that share an edge with both its ends; they are
        // added too, so a man standing at the corner is not missed.
        if (diagonal)
            count += grid_cell_low(g, x - sx, y) + grid_cell_low(g, x, y - sy);
    });
    return count;
}

// Unlike grid_line_scan, it leaves out the man's own cell and the cells beside diagonal steps. Bit
// 0x0800 is set once a cell's signed high nibble is above 1, so callers must mask it off to get
// the count.
int32_t grid_line_count(int grid, const PlayerSlot* man, int cx, int cy)
{
    int32_t count = 0;
    walk_cells(man->grid_col, man->grid_row, cx, cy, [&](int x, int y, bool, int, int) {
        count += grid_cell_low(grid, x, y);
        if (grid_cell_count(grid, x, y) > 1)
            count |= 0x0800;
    });
    return count;
}

// Equals the longer side plus half the shorter, so it is never less than the longer side and
// overstates the true length a little: (300, 400) gives 700 - 150 = 550 against 500.
int32_t octagonal_distance(int32_t dx, int32_t dy)
{
    dx = std::abs(dx);
    dy = std::abs(dy);
    return dx + dy - (dx < dy ? dx : dy) / 2;
}

uint8_t angle_of(int32_t dx, int32_t dy)
{
    const int32_t quick = byte_angle_quick(dx, dy);
    if (quick >= 0)
        return static_cast<uint8_t>(quick);
    // dx comes first, which puts 0 along +y. The mask brings negative angles into the byte: dx =
    // -1, dy = 0 gives -64, stored as 192.
    return static_cast<uint8_t>(static_cast<int32_t>(std::lround(std::atan2(dx, dy) * kRadiansToByte)) & 0xFF);
}

// The cast to a signed byte measures the shorter way round the turn: 250 and 5 give -245, which
// wraps to 11. The largest answer is 128.
int32_t byte_abs_diff(int32_t a, int32_t b) { return std::abs(static_cast<int8_t>(b - a)); }

// Returns the first man in list order who passes the tests, so between two who pass it is the
// order and not the distance that decides.
PlayerSlot* find_nearest_man(const PlayerSlot* man)
{
    const MatchGlobals& g = match_globals;
    // The octagonal distance is never below either side: only the men the
    // kept places give within 768 of him can count, in the list's order.
    for (uint64_t nearby = men_maybe_within(man->x, man->y, 768); nearby; nearby &= nearby - 1) {
        const int i = std::countr_zero(nearby);
        PlayerSlot* other = g.active_men[i];
        if (!other || other == man || (other->man_flags & (MAN_OUT_OF_PLAY | MAN_AIRBORNE)))
            continue;
        const int32_t dx = other->x - man->x, dy = other->y - man->y;
        const int32_t d = octagonal_distance(dx, dy);
        if (d <= 128 || d > 768)
            continue;
        // This ends the whole search with no man found, rather than passing on to the next one;
        // where it stands among the tests therefore matters.
        if (g.active_distance[i] > 1280)
            return nullptr;
        // The angle from this man to the other. The other must face within 32 of it, so he has his
        // back to this man, and the ball must lie within 63 of it, so he stands roughly on the way
        // there.
        const uint8_t a = angle_of(dx, dy);
        // Plain differences of the angles, not round the turn: angles either
        // side of 0 (250 and 5) lie far apart here.
        if (std::abs(a - other->facing) < 33 && std::abs(a - man->angle_to_ball) < 64 && d < man->ball_distance)
            return other;
    }
    return nullptr;
}

PlayerSlot* find_team_man_by_number(TeamRecord* team, int32_t number)
{
    for (int i = 0; i < GROUND_MEN; ++i) {
        PlayerSlot* man = &team->slots[i];
        if (man->number == number && !man->busy_flag && !man->excluded && !is_out(man))
            return man;
    }
    return nullptr;
}

namespace {
// Man numbers a role may fall back on, by man number; every list is empty.
const int8_t role_lists[13][5] = {{-1}, {-1}, {-1}, {-1}, {-1}, {-1}, {-1},
                                  {-1}, {-1}, {-1}, {-1}, {-1}, {-1}};
} // namespace

// Tries the listed numbers in order and returns the first man find_team_man_by_number accepts. A
// negative number ends the list; a new list must write its own -1, because entries left out are 0
// and would be looked up as number 0. While each list starts with -1, the answer is null.
PlayerSlot* find_man_for_role(const PlayerSlot* man)
{
    if (!man->team || man->number >= 13)
        return nullptr;
    const int8_t* list = role_lists[man->number];
    for (int i = 0; i < 4 && list[i] >= 0; ++i)
        if (PlayerSlot* found = find_team_man_by_number(man->team, list[i]))
            return found;
    return nullptr;
}

// Returns 0 as soon as one opponent is within 512, the limit included. Busy men and men out of
// play count as well, since only the side is tested.
int32_t clear_of_opponents(const PlayerSlot* man)
{
    const MatchGlobals& g = match_globals;
    for (int i = 0; i < g.active_men_count; ++i) {
        const PlayerSlot* other = g.active_men[i];
        if (other && other->side != man->side && octagonal_distance(other->x - man->x, other->y - man->y) <= 512)
            return 0;
    }
    return 1;
}

// Tries points 64 apart on a line across the man's facing, centred on the given point and reaching
// r to each side, then moves the point to the one chosen.
void find_clear_spot_ahead(PlayerSlot* man, int32_t* x, int32_t* y)
{
    const MatchGlobals& g = match_globals;
    // The reach grows with difficulty: 50 gives 640 and so 2 x 640 / 64 = 20 steps, of which step
    // 10 is the given point itself. At 0 the reach is 0 and the point stays put.
    const int32_t r = g.difficulty * 1280 / 100;
    const uint8_t left = static_cast<uint8_t>(man->facing - 64);
    const uint8_t across = static_cast<uint8_t>(man->facing + 64);
    const int32_t sx = *x + fixed_sin(left, r), sy = *y + fixed_cos(left, r);
    const int32_t steps = 2 * r / 64;
    int32_t best_step = 0, best = -1;
    for (int32_t k = 0; k < steps; ++k) {
        const int32_t px = sx + fixed_sin(across, k * 64), py = sy + fixed_cos(across, k * 64);
        int32_t nearest = 0x7FFFFFFF;
        for (int i = 0; i < g.active_men_count; ++i) {
            const PlayerSlot* other = g.active_men[i];
            if (!other || other->side == man->side || other->busy_flag || is_out(other))
                continue;
            if (px - other->x >= 2 * r || py - other->y >= 2 * r)
                continue;
            const int32_t d = octagonal_distance(px - other->x, py - other->y);
            if (d < nearest)
                nearest = d;
        }
        // The clearest step: the one whose nearest opponent is farthest.
        // Taking the step whose nearest opponent was nearest (a step with
        // none measured counting as the farthest of all) aimed the kick
        // across his path at the opponent there, the spot least clear.
        if (nearest > best) {
            best = nearest;
            best_step = k;
        }
    }
    *x += fixed_sin(left, r) + fixed_sin(across, best_step * 64);
    *y += fixed_cos(left, r) + fixed_cos(across, best_step * 64);
}

// Entries are 16.16 and reach 65536 at a quarter turn, so they need more than 16 bits.
void build_fine_sine_tables()
{
    for (int i = 0; i < FINE_STEPS; ++i) {
        const double a = i * 6.283185307179586 / FINE_STEPS;
        fine_sine[i] = static_cast<int32_t>(std::sin(a) * 65536.0);
        fine_cosine[i] = static_cast<int32_t>(std::cos(a) * 65536.0);
    }
    fine_tables_built = true;
}

// Builds the tables on first use. The mask wraps the angle both ways: 4096 is a quarter turn and
// gives r, while -4096 becomes 12288 and gives -r. The product is taken in 64 bits because 65536 x
// r overflows 32 bits from r = 32768.
int32_t fine_sin(int32_t a, int32_t r)
{
    if (!fine_tables_built)
        build_fine_sine_tables();
    return static_cast<int32_t>((static_cast<int64_t>(fine_sine[a & 0x3FFF]) * r) >> 16);
}

int32_t fine_cos(int32_t a, int32_t r)
{
    if (!fine_tables_built)
        build_fine_sine_tables();
    return static_cast<int32_t>((static_cast<int64_t>(fine_cosine[a & 0x3FFF]) * r) >> 16);
}

// Call it before the tick changes any action; afterwards previous_action would hold the new one
// and the change could not be seen.
void remember_previous_actions()
{
    for (int i = 0; i < match_globals.active_men_count; ++i)
        if (PlayerSlot* man = match_globals.active_men[i])
            man->previous_action = man->action;
}

void update_angles_to_ball()
{
    const int32_t bx = ball_whole_x(), by = ball_whole_y();
    // The ball and the men move a little a tick: last tick's angle mostly
    // still holds, and is kept without the division when it surely does.
    auto update = [&](PlayerSlot* man) {
        const int32_t dx = bx - man->x, dy = by - man->y;
        const auto kept = static_cast<uint8_t>(man->angle_to_ball);
        man->angle_to_ball = within_angle(dx, dy, kept) ? kept : angle_of(dx, dy);
    };
    for (int i = 0; i < match_globals.active_men_count; ++i)
        if (PlayerSlot* man = match_globals.active_men[i])
            update(man);
    for (PlayerSlot& official : official_slots) update(&official);
}

void clear_action_counters()
{
    // Covers every slot of both records, not just the men in the active list.
    for (TeamRecord& team : team_records)
        for (PlayerSlot& man : team.slots) man.action_counter = 0;
}

void reset_action_quotas()
{
    // Integer steps: difficulty 0 to 49 gives 1, 50 to 99 gives 2 and 100 gives 3. Teams with no
    // human player use it where the others get fixed numbers or their own ruck count.
    const uint8_t d = static_cast<uint8_t>(match_globals.difficulty / 50 + 1);
    for (TeamRecord& team : team_records) {
        uint8_t* q = team.action_quotas;
        const bool human = team.human_count != 0;
        q[QUOTA_CONTACT] = human ? team.ruck_contest_count : d;
        q[QUOTA_SMOTHER] = 1;
        q[QUOTA_GO_FOR_BALL] = human ? 1 : d;
        q[QUOTA_CHASERS] = human ? 2 : d;
        q[QUOTA_SPARE] = 1;
        q[QUOTA_LEAD_BUMP] = 1;
        q[QUOTA_LEADS] = human ? 3 : d;
        q[QUOTA_SHORT_OPTIONS] = human ? 2 : d;
        // The wide men spread afresh each tick.
        team.wide_man_index = 0;
    }
}

// Returns 0 for an action without a quota and for a man without a team. The quota is shared by the
// team, so men asked earlier take it first: with 3 leads, three committed calls pass and the
// fourth returns 1.
int32_t action_proposal_blocked(PlayerSlot* man, int32_t index, int32_t commit)
{
    const auto a = static_cast<int16_t>(man->proposals[index].action);
    const int entry = quota_of_action(a);
    if (entry < 0 || !man->team)
        return 0;
    if (entry == QUOTA_LEAD_BUMP && !match_globals.shepherd_man)
        return 1;
    uint8_t& q = man->team->action_quotas[entry];
    if (q == 0)
        return 1;
    // Reached only with q above 0, so the unsigned byte cannot wrap to 255. A call without commit
    // merely asks; committing twice for one man would use up two places.
    if (commit)
        --q;
    return 0;
}
