#include "players/contact_planners.h"

#include "match/game_maths.h"
#include "players/anim_driver.h"
#include "players/contact_tables.h"
#include "match/ball.h"
#include "match/ball_contacts.h"
#include "match/match_flow.h"
#include "match/kick_outs.h"
#include "match/match_records.h"
#include "players/behaviour_handlers.h"
#include "players/actions.h"
#include "players/locomotion.h"
#include "players/man_queries.h"
#include "players/phase_cut.h"
#include "match/man_behaviours.h"
#include "players/behaviour_handlers.h"
#include "players/contest_groups.h"
#include "players/team_ai.h"

#include <cmath>
#include <cstring>

ContactCandidate pickup_candidates[CANDIDATE_ROWS][PICKUP_ENTRIES];
ContactCandidate ground_kick_candidates[CANDIDATE_ROWS][GROUND_KICK_ENTRIES];
ContactCandidate slap_candidates[CANDIDATE_ROWS][SLAP_ENTRIES];
ContactCandidate catch_candidates[CANDIDATE_ROWS][CATCH_ENTRIES];
ContactCandidate official_candidates[OFFICIAL_CANDIDATE_ROWS][PICKUP_ENTRIES];

namespace {

struct PlannerBounds {
    int32_t standing_reach;
    double time_lo, time_hi;
    double speed_lo, speed_hi;
    bool catch_travel; // own speed over the frames to k + 1, (length / k) / 3
    bool pickup_speed; // ((length / k) + 1) / 3
    // The contact is made on the grass (hands gathering it, a foot along the
    // ground), so a ball lying still there can be met.
    bool on_the_grass;
};

const PlannerBounds kPickup = {32, 1.3, 1.8, 0.0, 1.8, false, true, true};
const PlannerBounds kGroundKick = {32, 1.0, 1.5, 1.0, 1.5, false, false, true};
const PlannerBounds kSlap = {128, 0.75, 1.5, 0.75, 1.5, false, false, false};
const PlannerBounds kCatch = {256, 1.2, 3.0, 0.0, 1.6, true, false, false};
const PlannerBounds kImmediate = {32, 1.0, 1.5, 0.0, 1.4, false, true, true};

struct RowOut {
    ContactCandidate* row;
    int entries;
    int used;
};

bool ball_at_rest() { return ball_state.vx == 0 && ball_state.vy == 0 && ball_state.vz == 0; }

// Only valid entries hold anything (a planner writes whole entries, a clear
// zeroes them), so emptying the valid ones empties a row.
void clear_valid_entries(ContactCandidate* row, size_t entries)
{
    for (size_t i = 0; i < entries; ++i)
        if (row[i].valid) row[i] = ContactCandidate{};
}

// A table with the rows written since it was last emptied, a bit a row: the
// tick's emptying visits only those (the tables hold nearly a thousand
// entries, a tick's plans a few rows).
template <size_t Rows, size_t Entries>
struct PlanTable {
    ContactCandidate (&table)[Rows][Entries];
    uint64_t written;
    static_assert(Rows <= 64);

    bool note(const ContactCandidate* row)
    {
        const ContactCandidate* first = &table[0][0];
        if (row < first || row >= first + Rows * Entries) return false;
        written |= uint64_t{1} << ((row - first) / Entries);
        return true;
    }
    void clear(bool every_row)
    {
        for (size_t r = 0; r < Rows; ++r)
            if (every_row || (written >> r & 1)) clear_valid_entries(table[r], Entries);
        written = 0;
    }
};
PlanTable<CANDIDATE_ROWS, PICKUP_ENTRIES> pickup_table{pickup_candidates, 0};
PlanTable<CANDIDATE_ROWS, GROUND_KICK_ENTRIES> ground_kick_table{ground_kick_candidates, 0};
PlanTable<CANDIDATE_ROWS, SLAP_ENTRIES> slap_table{slap_candidates, 0};
PlanTable<CANDIDATE_ROWS, CATCH_ENTRIES> catch_table{catch_candidates, 0};
PlanTable<OFFICIAL_CANDIDATE_ROWS, PICKUP_ENTRIES> official_table{official_candidates, 0};

void clear_plan_tables(bool every_row)
{
    pickup_table.clear(every_row);
    ground_kick_table.clear(every_row);
    slap_table.clear(every_row);
    catch_table.clear(every_row);
    official_table.clear(every_row);
}

void write_entry(RowOut& out, const ContactCandidate& c)
{
    if (!out.row || out.used >= out.entries) return;
    out.row[out.used++] = c;
    pickup_table.note(out.row) || ground_kick_table.note(out.row) || slap_table.note(out.row) ||
        catch_table.note(out.row) || official_table.note(out.row);
}

// The row's contact point (x across, z ahead) turned to face along a.
void turn_contact_point(int32_t ox, int32_t oz, uint8_t a, int32_t* rx, int32_t* rz)
{
    const double cos_a = heading_cos(a), sin_a = heading_sin(a);
    *rx = static_cast<int32_t>(std::lrint(ox * cos_a + oz * sin_a));
    *rz = static_cast<int32_t>(std::lrint(-ox * sin_a + oz * cos_a));
}

// The travel a tick the row's own root path gives him up to its contact
// frame k, heading a.
int32_t own_travel(const ContactRow& r, int32_t k, uint8_t a, const PlannerBounds& b)
{
    int32_t disp[3];
    get_animation_displacement(disp, r.animation, 0, b.catch_travel ? k + 1 : k, a);
    const int32_t length = vector_length(disp[0] >> 8, disp[2] >> 8);
    return b.pickup_speed ? (length / k + 1) / 3 : (length / k) / 3;
}

// One candidate animation; true when written.
bool plan_candidate(PlayerSlot* man, const ContactRow& r, const PlannerBounds& b, RowOut& out, bool slap_fallback)
{
    const uint32_t size = man->size_index < MAN_SIZES ? man->size_index : 1;
    const int32_t k = r.contact_frame > 0 ? r.contact_frame : 1;
    const int32_t ox = r.mirrored ? -r.point[size][0] : r.point[size][0];
    const int32_t oy = r.point[size][1], oz = r.point[size][2];
    int32_t i = find_sorted_index(oy);
    if (i < 1) {
        // A ball lying still is met at the contact frame, counted at three
        // quarters of TICKS_PER_ANIM_FRAME a frame (93 / 40 in whole
        // numbers); but only by a contact made on the grass. A catch or a
        // slap, its hands far above a ball lying there, never touches it:
        // planned at it, the man would lunge past the ball, busy, while the
        // pick-up waits behind his lunge.
        if (!ball_at_rest() || !b.on_the_grass) return false;
        i = k * 93 / 40;
        if (i < 1) i = 1;
    }
    const int32_t pi = i < PREDICTED_STEPS ? i : PREDICTED_STEPS - 1;
    const int64_t bx = predicted_ball_path.position[pi][0], by = predicted_ball_path.position[pi][2];
    const uint8_t a = static_cast<uint8_t>(vector_angle(static_cast<int32_t>((bx >> 16) - man->x),
                                                        static_cast<int32_t>((by >> 16) - man->y)));
    const int32_t facing_error = std::abs(angle_diff(man->facing, a));
    if (facing_error >= 33) return false;
    int32_t rx, rz;
    turn_contact_point(ox, oz, a, &rx, &rz);
    const int64_t mx = (static_cast<int64_t>(man->x + rx) << 16) | man->x_frac;
    const int64_t my = (static_cast<int64_t>(man->y + rz) << 16) | man->y_frac;
    const int32_t vx = static_cast<int32_t>((bx - mx) / i), vy = static_cast<int32_t>((by - my) / i);
    const double required = std::sqrt(static_cast<double>(vx) * vx + static_cast<double>(vy) * vy) / 65536.0;
    const bool standing = is_standing_anim(man) != 0;
    int32_t miss = facing_error;
    if (standing) {
        miss = vector_length(static_cast<int32_t>((bx - mx) >> 16), static_cast<int32_t>((by - my) >> 16));
        if (miss > b.standing_reach) return false;
    }
    const int32_t own = own_travel(r, k, a, b);
    const double speed_ratio = standing ? 1.0 : (own > 0 ? required / own : 1e9);
    const double time_ratio = k * TICKS_PER_ANIM_FRAME / i;
    ContactCandidate c{};
    c.valid = 1;
    c.ticks = i;
    c.ball_key = predicted_ball_path.position[pi][1];
    c.contact_z = oy;
    c.animation = r.animation;
    c.vx = vx, c.vy = vy;
    c.approach_angle = a;
    c.facing_error = static_cast<uint32_t>(miss);
    c.speed_ratio = speed_ratio;
    c.time_ratio = time_ratio;
    const bool in_bounds = time_ratio >= b.time_lo && time_ratio <= b.time_hi && speed_ratio >= b.speed_lo &&
                           speed_ratio <= b.speed_hi;
    if (!in_bounds) {
        if (!slap_fallback || !(man->man_flags & MAN_IN_CONTEST)) return false;
        c.ticks = -1;
        c.ball_key = 0;
        c.vx = fixed_sin(a, own) << 16;
        c.vy = fixed_cos(a, own) << 16;
        c.speed_ratio = 1.0;
    }
    write_entry(out, c);
    return true;
}

void run_planner(PlayerSlot* man, ContactCandidate* row, int entries, const ContactRow* rows, int row_count,
                 const uint32_t* anims, int count, const PlannerBounds& b, bool slap_fallback)
{
    if (!row) return;
    RowOut out{row, entries, 0};
    while (out.used < entries && row[out.used].valid) ++out.used;
    for (int n = 0; n < count; ++n)
        for (int j = 0; j < row_count; ++j) {
            if (rows[j].animation != anims[n]) continue;
            plan_candidate(man, rows[j], b, out, slap_fallback);
            break;
        }
}


} // namespace

int32_t candidate_index(const PlayerSlot* man)
{
    if (!man || !man->team || is_umpire(man) || man->number >= GROUND_MEN) return -1;
    const int32_t team = man->team == &team_records[1] ? 1 : 0;
    return team * GROUND_MEN + man->number;
}

ContactCandidate* pickup_row(const PlayerSlot* man)
{
    if (man && is_umpire(man)) return official_candidates[man->number & 7];
    const int32_t i = candidate_index(man);
    return i < 0 ? nullptr : pickup_candidates[i];
}
ContactCandidate* ground_kick_row(const PlayerSlot* man)
{
    const int32_t i = candidate_index(man);
    return i < 0 ? nullptr : ground_kick_candidates[i];
}
ContactCandidate* slap_row(const PlayerSlot* man)
{
    const int32_t i = candidate_index(man);
    return i < 0 ? nullptr : slap_candidates[i];
}
ContactCandidate* catch_row(const PlayerSlot* man)
{
    const int32_t i = candidate_index(man);
    return i < 0 ? nullptr : catch_candidates[i];
}

void clear_candidate_row(ContactCandidate* row, int entries)
{
    if (row) std::memset(static_cast<void*>(row), 0, sizeof(ContactCandidate) * static_cast<size_t>(entries));
}

void clear_contact_plans() { clear_plan_tables(true); }

void clear_planned_rows() { clear_plan_tables(false); }

void ball_contact_planner_c(PlayerSlot* man)
{
    static const uint32_t standing[] = {239, 240}, moving[] = {241};
    const bool s = is_standing_anim(man) != 0;
    run_planner(man, pickup_row(man), PICKUP_ENTRIES, pickup_rows, PICKUP_ROWS, s ? standing : moving, s ? 2 : 1, kPickup, false);
}

void ball_contact_planner_e(PlayerSlot* man)
{
    static const uint32_t kick[] = {142};
    run_planner(man, ground_kick_row(man), GROUND_KICK_ENTRIES, &ground_kick_row_data, 1, kick, 1, kGroundKick, false);
}

void ball_contact_planner_a(PlayerSlot* man)
{
    static uint32_t all[SLAP_ROWS];
    for (int i = 0; i < SLAP_ROWS; ++i) all[i] = 46 + static_cast<uint32_t>(i);
    const bool s = is_standing_anim(man) != 0;
    run_planner(man, slap_row(man), SLAP_ENTRIES, slap_rows, SLAP_ROWS, s ? all : all + 8, s ? SLAP_ROWS : 9, kSlap, true);
}

void ball_contact_planner_b(PlayerSlot* man)
{
    static const uint32_t standing[] = {40, 41, 42}, moving[] = {43, 44, 45};
    const bool s = is_standing_anim(man) != 0;
    const int count = man == match_globals.pass_receiver ? 2 : 3;
    run_planner(man, catch_row(man), CATCH_ENTRIES, catch_rows, CATCH_ROWS, s ? standing : moving, count, kCatch, false);
}

void ball_contact_planner_d(PlayerSlot* man)
{
    static const uint32_t all[] = {239, 240, 241};
    run_planner(man, pickup_row(man), PICKUP_ENTRIES, pickup_rows, PICKUP_ROWS, all, 3, kImmediate, false);
}

void man_ai_update(PlayerSlot* man)
{
    ball_contact_planner_c(man);
    ball_contact_planner_e(man);
    ball_contact_planner_a(man);
    ball_contact_planner_b(man);
}

// ---- Jump spoils ----

JumpSpoilOption jump_spoil_options[CANDIDATE_ROWS][SLAP_ENTRIES];

namespace {
// Both planners act only for a man in open play within 2560 of the ball and
// not busy, so the part never starts what an earlier plan left.
bool may_plan_jump_spoil(const PlayerSlot* man)
{
    return candidate_index(man) >= 0 && match_globals.match_state == PLAY_ON && !(man->man_flags & MAN_BUSY) &&
           vector_length(ball_whole_x() - man->x, ball_whole_y() - man->y) <= 2560;
}
} // namespace

void choose_jump_spoil_direction(PlayerSlot* man)
{
    if (!may_plan_jump_spoil(man))
        return;
    const int32_t row = candidate_index(man);
    std::memset(static_cast<void*>(jump_spoil_options), 0, sizeof jump_spoil_options);
    // The slap rows the slap planner takes: all 17 standing, the 9 running
    // ones (54..62) on the move.
    const bool standing = is_standing_anim(man) != 0;
    const int first = standing ? 0 : SLAP_ROWS - 9;
    const uint32_t size = man->size_index < MAN_SIZES ? man->size_index : 1;
    for (int j = first; j < SLAP_ROWS; ++j) {
        const ContactRow& r = slap_rows[j];
        const int32_t k = r.contact_frame > 0 ? r.contact_frame : 1;
        // The path step the contact frame comes at, TICKS_PER_ANIM_FRAME a frame.
        int32_t step = static_cast<int32_t>(std::lround(k * TICKS_PER_ANIM_FRAME));
        if (step >= PREDICTED_STEPS)
            step = PREDICTED_STEPS - 1;
        const int32_t bx = predicted_ball_path.position[step][0] >> 16;
        const int32_t bz = predicted_ball_path.position[step][1] >> 16;
        const int32_t by = predicted_ball_path.position[step][2] >> 16;
        const uint8_t a = static_cast<uint8_t>(vector_angle(bx - man->x, by - man->y));
        if (std::abs(angle_diff(man->facing, a)) > 32)
            continue;
        JumpSpoilOption& o = jump_spoil_options[row][j];
        turn_contact_point(r.mirrored ? -r.point[size][0] : r.point[size][0], r.point[size][2], a, &o.offset[0],
                           &o.offset[1]);
        o.valid = 1;
        o.step = step;
        o.point[0] = bx;
        o.point[1] = bz;
        o.point[2] = by;
        o.animation = r.animation;
        // The travel a tick that brings his contact point onto the ball,
        // over the travel the row's own root path gives him.
        const double need = std::hypot(bx - (man->x + o.offset[0]), by - (man->y + o.offset[1])) / step;
        const int32_t own = own_travel(r, k, a, kSlap);
        o.speed_ratio = own > 0 ? need / own : 1e9;
    }
}

void choose_jump_spoil_part(PlayerSlot* man)
{
    if (!may_plan_jump_spoil(man))
        return;
    const int32_t row = candidate_index(man);
    // The option his own stride meets best: the speed ratio within the slap
    // planner's bounds and nearest 1.
    const JumpSpoilOption* best = nullptr;
    int best_j = 0;
    for (int j = 0; j < SLAP_ENTRIES; ++j) {
        const JumpSpoilOption& o = jump_spoil_options[row][j];
        if (!o.valid || o.speed_ratio < kSlap.speed_lo || o.speed_ratio > kSlap.speed_hi)
            continue;
        if (!best || std::fabs(o.speed_ratio - 1.0) < std::fabs(best->speed_ratio - 1.0)) {
            best = &o;
            best_j = j;
        }
    }
    if (!best)
        return;
    const int32_t k = slap_rows[best_j].contact_frame > 0 ? slap_rows[best_j].contact_frame : 1;
    ContactCandidate c{};
    c.valid = 1;
    c.ticks = best->step;
    c.contact_z = best->point[1];
    c.animation = best->animation;
    c.approach_angle = static_cast<uint8_t>(vector_angle(best->point[0] - man->x, best->point[2] - man->y));
    c.vx = static_cast<int32_t>((static_cast<int64_t>(best->point[0] - (man->x + best->offset[0])) << 16) / best->step);
    c.vy = static_cast<int32_t>((static_cast<int64_t>(best->point[2] - (man->y + best->offset[1])) << 16) / best->step);
    c.speed_ratio = best->speed_ratio;
    c.time_ratio = k * TICKS_PER_ANIM_FRAME / best->step;
    start_contact_slot(man, c);
}
