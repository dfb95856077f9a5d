/*
 * Decides which men belong to which controller group and works out who can run down the ball
 * carrier. A rebuild empties the group, fills the shared gathering array with free men of the same
 * side in candidate order, then copies that array into the group's slots. Membership is held
 * twice, in the group's men array and in the man's own contest_group pointer and MAN_IN_CONTEST
 * flag, so both sides must change together. Clearing a group also wipes gathering, so it has to
 * come before collecting. The chaser search stands apart from the groups and leaves its figures in
 * chase_time.
 */
#include "players/contest_groups.h"
#include "match/match_flow.h"

#include "match/game_maths.h"
#include "match/ball.h"
#include "match/ground.h"
#include "players/anim_driver.h"
#include "players/man_queries.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

// Scratch list shared by the collect, rebuild and assign steps, packed from slot 0 and ended by
// the first null.
PlayerSlot* gathering[GROUP_SLOTS];
uint8_t contest_group_ticks[CONTEST_GROUPS];
// Indexed by a man's number and rewritten by each chaser search; 2147483647 marks a man for whom
// no figure was worked out.
int32_t chase_time[TEAM_SLOTS];

namespace {

bool set_kick_state(int32_t s)
{
    return state_in(s, {KICK_PENDING, SET_KICK_FLIGHT, MARK, MARK_KICK_PENDING, FREE_KICK, IDLE_56});
}

// Men in candidate order: by landing point while a kick is in flight.
PlayerSlot* const* candidate_order(int* count)
{
    const MatchGlobals& g = match_globals;
    *count = g.active_men_count;
    // The whole mask has to match, so a partial match still uses active_men. Both lists are walked
    // with active_men_count.
    if ((ball_state.flight_flags & FLIGHT_KICKED_AND_MOVING) == FLIGHT_KICKED_AND_MOVING)
        return g.landing_men;
    return g.active_men;
}

void leave_group(PlayerSlot* man)
{
    man->contest_group = nullptr;
    man->man_flags &= static_cast<uint16_t>(~MAN_IN_CONTEST);
}

void empty_group(ContestGroup* group)
{
    if (!group)
        return;
    for (PlayerSlot*& m : group->men) {
        // A man whose pointer has already moved to another group keeps that pointer and his flag;
        // he only loses the slot here.
        if (m && m->contest_group == group)
            leave_group(m);
        m = nullptr;
    }
}

bool gathered_has(PlayerSlot* m, int count)
{
    for (int i = 0; i < count && i < GROUP_SLOTS; ++i)
        if (gathering[i] == m)
            return true;
    return false;
}

PlayerSlot* first_candidate(const PlayerSlot* man)
{
    int n = 0;
    PlayerSlot* const* order = candidate_order(&n);
    for (int i = 0; i < n; ++i) {
        PlayerSlot* c = order[i];
        if (c && c != man && c->side == man->side && can_join_contest(c))
            return c;
    }
    return nullptr;
}

// The common rebuild of M's group with first candidate F and n members.
void rebuild_group(PlayerSlot* m, ContestGroup* g, PlayerSlot* f, int32_t n, int32_t check)
{
    if (n > GROUP_SLOTS)
        n = GROUP_SLOTS;
    if (n < 0)
        n = 0;
    // A first candidate who belongs to another group cancels the rebuild before anything is
    // cleared, so neither group loses its men.
    if (f && f->contest_group && f->contest_group != g)
        return;
    if (contest_regroup_allowed(m, check)) {
        // A man in no group (a handball's receiver joining his thrower's
        // contest) is given a free one: rebuilt with none, his gathering had
        // no group to go into.
        if (!g)
            g = free_group_for(m->team);
        if (!g)
            return;
        // The clear sets the old members free, so the loop below can pick them again; M himself is
        // left out.
        contest_clear(g);
        int taken = 0;
        int count = 0;
        PlayerSlot* const* order = candidate_order(&count);
        for (int i = 0; i < count && taken < n; ++i) {
            PlayerSlot* c = order[i];
            if (c && c != m && c->side == m->side && can_join_contest(c))
                gathering[taken++] = c;
        }
        // F was chosen before the clear, and men freed by it may come ahead of him in the order
        // and use up the n places. If so he is pushed into slot 0; if already gathered he stays
        // where he is.
        if (f && !gathered_has(f, n))
            gather_insert_front(f, n);
        assign_gathered(g);
    }
    for (int i = 0; i < n; ++i)
        if (PlayerSlot* c = gathering[i]) {
            c->speed_burst = 0;
            c->speed_burst_b = 0;
        }
}

} // namespace

void settle_turning_man(PlayerSlot* man)
{
    const uint32_t a = man->primary_animation;
    const bool running_turn = a >= ANIM_RUNNING_TURN_LEFT_45 && a <= ANIM_RUNNING_TURN_180;
    const bool standing_turn = a >= ANIM_STANDING_TURN_LEFT_90 && a <= ANIM_STANDING_TURN_180;
    if (!running_turn && !standing_turn)
        return;
    // The facing is read from the turn animation, so this must come before play_man_animation
    // replaces it.
    man->facing = anim_facing_offset(man);
    man->moving = 0;
    play_man_animation(man, running_turn ? ANIM_RUN : ANIM_STAND, 0, 1.0);
    man->speed = running_turn ? 22 : 0;
    man->man_flags &= static_cast<uint16_t>(~MAN_BUSY);
}

int contest_group_index(const ContestGroup* group)
{
    // The range test comes first because subtracting pointers is only defined inside one array.
    if (!group || group < &controllers[0] || group >= &controllers[CONTEST_GROUPS])
        return -1;
    return static_cast<int>(group - &controllers[0]);
}

// Empties the groups' side only: the men's own contest_group pointers and flags are not touched,
// unlike in release_contest_members.
void reset_contest_groups()
{
    for (ContestGroup& g : controllers)
        for (PlayerSlot*& m : g.men) m = nullptr;
    std::memset(gathering, 0, sizeof gathering);
    std::memset(contest_group_ticks, 0, sizeof contest_group_ticks);
}

void release_contest_members()
{
    for (ContestGroup& g : controllers) empty_group(&g);
    // Also catches men who point to a group that no longer lists them, whom empty_group cannot
    // reach.
    for (TeamRecord& t : team_records)
        for (PlayerSlot& m : t.slots) leave_group(&m);
    std::memset(gathering, 0, sizeof gathering);
}

ContestGroup* free_group_for(const TeamRecord* team)
{
    if (!team)
        return nullptr;
    // A human team gets its present group even when that group has men in it, so callers clear it
    // before use. Without one, the search falls through to an empty group with no device.
    if (team->human_count) {
        const int32_t side = team == &team_records[0] ? -1 : 1;
        for (ContestGroup& g : controllers)
            if (g.present && g.side == side)
                return &g;
    }
    for (ContestGroup& g : controllers)
        if (!g.present && !g.men[0])
            return &g;
    return nullptr;
}

int32_t is_in_kick_zone(const PlayerSlot* man)
{
    const MatchGlobals& g = match_globals;
    if (!set_kick_state(g.match_state))
        return 0;
    const int32_t dx = man->x - g.mark_x, dy = man->y - g.mark_y;
    if (vector_length(dx, dy) <= 1792)
        return 1;
    // The corridor runs from the mark away from the goal the kick attacks.
    const int32_t goal_x = g.awarded_side == 2 ? GOAL_LINE_X : -GOAL_LINE_X;
    // Angles are 8-bit, 256 to a turn, so adding 128 reverses the goal direction and a difference
    // under 32 means within 45 degrees either side. With back at 128, bearings 97 to 159 are
    // inside. The corridor has no far end.
    const uint8_t back = static_cast<uint8_t>(vector_angle(goal_x - g.mark_x, -g.mark_y) + 128);
    return std::abs(angle_diff(vector_angle(dx, dy), back)) < 32;
}

int32_t can_join_contest(const PlayerSlot* man)
{
    return !man->contest_group && !man_is_busy(man) && !is_in_kick_zone(man) && !man->excluded &&
           !(man->man_flags2 & MAN2_NO_CONTEST);
}

// A zero check skips every rule. During a set kick the two controlled men are settled first; at
// bounces, ball-ups and throw-ins a team's key_men[0] may not hand over his group.
int32_t contest_regroup_allowed(const PlayerSlot* man, int32_t check)
{
    if (!check)
        return 1;
    const MatchGlobals& g = match_globals;
    if (set_kick_state(g.match_state)) {
        if (man == g.controlled_man_a)
            return 0;
        if (man == g.controlled_man_b)
            return 1;
    }
    if (!state_in(g.match_state, {CENTRE_BOUNCE_SETUP, CENTRE_BOUNCE_READY, CENTRE_BOUNCE, BOUNCE_IN_AIR,
                                  BALL_UP_IN_AIR, THROW_IN_IN_AIR, BALL_UP_READY}))
        return 1;
    return !(man->team && man->team->key_men[0] == man->number);
}

void gather_insert_front(PlayerSlot* m, int32_t count)
{
    if (gathered_has(m, count))
        return;
    // Shifting towards the end drops whoever was in the last slot when the array is full.
    for (int i = GROUP_SLOTS - 1; i > 0; --i) gathering[i] = gathering[i - 1];
    gathering[0] = m;
}

// The caller's first man is not put through can_join_contest; only his current group is checked.
void contest_join(PlayerSlot* man, PlayerSlot* first, int32_t count, int32_t check)
{
    rebuild_group(man, man->contest_group, first, count, check);
}

void contest_restart_with(PlayerSlot* man)
{
    ContestGroup* g = man->contest_group;
    if (!g)
        return;
    // contest_clear strips MAN_IN_CONTEST from the man too, so his flags are saved here and put
    // back afterwards.
    const uint16_t flags = man->man_flags;
    contest_clear(g);
    g->men[0] = man;
    man->contest_group = g;
    man->man_flags = flags;
}

void contest_clear(ContestGroup* group)
{
    std::memset(gathering, 0, sizeof gathering);
    empty_group(group);
}

// Fills gathering from slot from up to, but not including, to. Lower slots are left as they are,
// and nobody joins a group until assign_gathered runs.
void contest_collect_range(PlayerSlot* man, int32_t to, int32_t from)
{
    int count = 0;
    PlayerSlot* const* order = candidate_order(&count);
    int k = from;
    for (int i = 0; i < count && k < to && k < GROUP_SLOTS; ++i) {
        PlayerSlot* c = order[i];
        if (c && c != man && c->side == man->side && can_join_contest(c))
            gathering[k++] = c;
    }
}

void team_contests_clear(PlayerSlot* man)
{
    TeamRecord* team = man->team;
    if (!team || !team->human_count)
        return;
    // The group taken is a person's: the centre-bounce reset also puts men of
    // a human team into groups without a device, and a man handed one of
    // those would be played by the computer while the person waits.
    ContestGroup* g = nullptr;
    for (int i = 0; i < GROUND_MEN && !g; ++i)
        if (ContestGroup* c = team->slots[i].contest_group; c && c->present)
            g = c;
    if (!g)
        g = free_group_for(team);
    if (!g)
        return;
    contest_clear(g);
    g->men[0] = man;
    man->contest_group = g;
    man->man_flags |= MAN_IN_CONTEST;
}

void contest_upkeep(PlayerSlot* man)
{
    if (!man)
        return;
    ContestGroup* g = man->contest_group;
    const bool human_team = man->team && man->team->human_count;
    if (g && (g->present || !human_team)) {
        contest_restart_with(man);
        return;
    }
    // team_contests_clear empties only the group it picks, so without this the old group could go
    // on listing him.
    if (g)
        contest_clear(g);
    team_contests_clear(man);
}

void set_contest_flag(PlayerSlot* man) { man->man_flags2 |= MAN2_AT_SPOT; }
void clear_contest_flag(PlayerSlot* man) { man->man_flags2 &= static_cast<uint16_t>(~MAN2_AT_SPOT); }

// Men flagged here are passed over by the chaser search until the flag is cleared.
void set_contest_flag_all()
{
    for (int i = 0; i < match_globals.active_men_count; ++i)
        if (PlayerSlot* m = match_globals.active_men[i]; m && m->contest_group)
            set_contest_flag(m);
}

void clear_contest_flag_all()
{
    for (int i = 0; i < match_globals.active_men_count; ++i)
        if (PlayerSlot* m = match_globals.active_men[i]; m && m->contest_group)
            clear_contest_flag(m);
}

// The leader is the member nearest the ball, or nearest its landing point while it moves. On equal
// distances the earlier slot wins, so a group has one leader.
int32_t is_group_leader(const PlayerSlot* man)
{
    const ContestGroup* g = man->contest_group;
    if (!g)
        return 0;
    const bool by_landing = (ball_state.flight_flags & FLIGHT_MOVING) != 0;
    const PlayerSlot* best = nullptr;
    int32_t best_d = 0;
    for (const PlayerSlot* m : g->men) {
        if (!m)
            continue;
        const int32_t d = by_landing ? m->landing_distance : m->ball_distance;
        if (!best || d < best_d) {
            best = m;
            best_d = d;
        }
    }
    return best == man;
}

int32_t is_group_leader_by_landing(const PlayerSlot* man)
{
    const ContestGroup* g = man->contest_group;
    if (!g)
        return 0;
    const PlayerSlot* best = nullptr;
    for (const PlayerSlot* m : g->men)
        if (m && (!best || m->landing_distance < best->landing_distance))
            best = m;
    return best == man;
}

// Passes the group from its leader to other men. The first candidate is sought while the old
// members still hold their group, so he comes from outside it.
void resolve_contest(PlayerSlot* man)
{
    if (match_globals.match_state == FIGHT || !is_group_leader(man))
        return;
    const int32_t n = man->team ? static_cast<int32_t>(man->team->selection_extra) : 1;
    rebuild_group(man, man->contest_group, first_candidate(man), n, 1);
}

// Stops at the first gap and leaves later slots alone, so the group must have been cleared
// beforehand.
void assign_gathered(ContestGroup* group)
{
    for (int i = 0; i < GROUP_SLOTS; ++i) {
        PlayerSlot* m = gathering[i];
        if (!m)
            break;
        m->contest_group = group;
        group->men[i] = m;
        m->man_flags |= MAN_IN_CONTEST;
    }
}

void add_to_group_slot(PlayerSlot* man, ContestGroup* group, int32_t slot)
{
    group->men[slot] = man;
    man->man_flags |= MAN_IN_CONTEST;
    man->contest_group = group;
    // Settling can change the facing, so it has to precede the copy into menu_scratch.
    settle_turning_man(man);
    if ((group->dirs & 15) == 0)
        group->menu_scratch = man->facing;
}

void update_contest_groups()
{
    const MatchGlobals& g = match_globals;
    for (ContestGroup& group : controllers)
        for (PlayerSlot* m : group.men) {
            if (!m || m == g.controlled_man_a || m == g.controlled_man_b)
                continue;
            if (!is_in_kick_zone(m) || g.match_state == FIGHT)
                continue;
            if (!is_group_leader(m))
                continue;
            const int32_t n = m->team ? static_cast<int32_t>(m->team->selection_extra) : 1;
            rebuild_group(m, m->contest_group, first_candidate(m), n, 1);
            // The rebuild has rewritten the array being walked, so the loop leaves this group and
            // goes on to the next.
            break;
        }
}

// Takes a runner at the origin heading towards negative x at speed v and a chaser at (x, y) with
// speed u. The result is the distance the runner covers before they meet, not ticks. With x -90, y
// 0, v 10 and u 20 it is 30: the runner covers 30 and the chaser 60.
double pursuit_time(int32_t x, int32_t y, int32_t v, int32_t u)
{
    if (v < 1)
        v = 1;
    const double k = static_cast<double>(u) / v;
    const double a = 1.0 - k * k;
    const double r2 = static_cast<double>(x) * x + static_cast<double>(y) * y;
    // At equal speeds the squared term vanishes and the formula below would divide by zero. With x
    // -100 and y 0 this gives 50, the midpoint.
    if (a == 0.0) {
        if (x == 0)
            return -1;
        const int64_t s = static_cast<int64_t>(x) * x + static_cast<int64_t>(y) * y;
        return static_cast<double>(-s / (2 * static_cast<int64_t>(x)));
    }
    const double d = 4.0 * x * static_cast<double>(x) - 4.0 * a * r2;
    if (d < 0)
        return -1;
    const double root = std::sqrt(d);
    const double t1 = (root - 2.0 * x) / (2.0 * a);
    const double t2 = (-2.0 * x - root) / (2.0 * a);
    // Two positive roots mean the earlier meeting counts; otherwise the larger is returned, which
    // is negative when they never meet.
    if (t1 > 0 && t2 > 0)
        return t1 < t2 ? t1 : t2;
    return t1 > t2 ? t1 : t2;
}

namespace {
const int8_t octant_codes[16] = {2, 1, 1, 0, 0, -1, -1, -2, 2, 1, 1, 0, 0, -1, -1, -2};

PlayerSlot* chaser_search(PlayerSlot* runner, const PlayerSlot* excluded)
{
    for (int32_t& t : chase_time) t = 2147483647;
    if (!runner || (runner->velocity_x == 0 && runner->velocity_y == 0 && runner->speed == 0))
        return nullptr;
    const MatchGlobals& g = match_globals;
    // The runner is taken as one step slower than his top speed. With both men at 80, v is 9
    // against 10, so an equally fast opponent can still catch him from behind.
    int32_t v = (runner->top_speed >> 3) - 1;
    if (v < 1)
        v = 1;
    const int8_t code = octant_codes[runner->facing >> 4];
    const int n = g.active_men_count;
    PlayerSlot* best = nullptr;
    int32_t best_t = 0;
    for (int k = 0; k < n; ++k) {
        PlayerSlot* c = g.men_by_x[runner->side == 1 ? k : n - 1 - k];
        if (!c || c == excluded || man_is_busy(c) || c->excluded || (c->man_flags2 & MAN2_NO_CONTEST) ||
            c->team == runner->team || (c->man_flags2 & MAN2_AT_SPOT))
            continue;
        int32_t dx = runner->side == 1 ? c->x - runner->x : runner->x - c->x;
        int32_t dy = runner->side == 1 ? c->y - runner->y : runner->y - c->y;
        if (code)
            rotate_by_octant(&dx, &dy, code);
        const int32_t f = runner->facing & ~15;
        if ((runner->side == 1 && f >= 1 && f <= 112) || (runner->side != 1 && f >= 129 && f <= 240)) {
            dx = -dx;
            dy = -dy;
        }
        const int32_t t = static_cast<int32_t>(std::lround(pursuit_time(dx, dy, v, c->top_speed >> 3)));
        if (c->number < TEAM_SLOTS)
            chase_time[c->number] = t;
        // The lower bound throws out the negative results for no meeting. On a tie the man met
        // first in the men_by_x walk is kept.
        if (t >= 1 && t <= 255999 && (!best || t < best_t)) {
            best = c;
            best_t = t;
        }
    }
    return best;
}
} // namespace

PlayerSlot* find_chaser(PlayerSlot* runner) { return chaser_search(runner, nullptr); }

// With nobody holding the ball the search returns null, but chase_time has still been reset.
PlayerSlot* find_chaser_of_holder(PlayerSlot* excluded)
{
    return chaser_search(match_globals.ball_holder, excluded);
}
