#include "players/team_ai.h"
#include "match/match_flow.h"

#include "match/ball.h"
#include "match/game_maths.h"
#include "match/ground.h"
#include "match/man_behaviours.h"
#include "match/match_hooks.h"
#include "match/proposals.h"
#include "match/set_kicks.h"
#include "match/set_play_director.h"
#include "players/actions.h"
#include "players/anim_driver.h"
#include "players/behaviour_handlers.h"
#include "players/contest_groups.h"
#include "players/man_queries.h"
#include "players/movement.h"
#include "players/occupancy.h"

#include <cstdlib>
#include <initializer_list>
#include <cstring>
#include <iterator>

GroupSteer group_steer[30];

namespace {

// The behaviour row of each match state, in state order.
struct PhaseRow {
    MatchState state;
    int16_t row;
};
// clang-format off
constexpr PhaseRow phase_table[] = {
    {NO_MATCH_STATE, 5},            {PLAY_ON, 0},                   {QUARTER_START, 5},
    {FIGHT, 10},                    {GOAL, 5},                      {IDLE_5, 5},
    {SET_KICK_START, 5},            {IDLE_7, 6},                    {KICK_PENDING, 6},
    {SET_KICK_FLIGHT, 6},           {CENTRE_BOUNCE_SETUP, 5},       {CENTRE_BOUNCE_READY, 11},
    {CENTRE_BOUNCE, 5},             {BOUNCE_IN_AIR, 13},            {BREAK, 5},
    {FULL_TIME, 5},                 {FULL_TIME_EXIT, 5},            {BREAK_EXIT, 5},
    {GOAL_B, 0},                    {PRE_MATCH, 5},                 {COIN_TOSS_WAIT, 5},
    {END_OF_PERIOD, 5},             {CAPTAINS_MEET, 34},            {COIN_TOSS, 35},
    {AFTER_TOSS, 5},                {HOLD_25, 5},                   {IDLE_26, 5},
    {IDLE_27, 0},                   {IDLE_28, 5},                   {IDLE_29, 5},
    {IDLE_30, 5},                   {IDLE_31, 5},                   {FREEZE, 5},
    {IDLE_33, 5},                   {IDLE_34, 5},                   {IDLE_35, 5},
    {BEHIND, 5},                    {OUT_OF_BOUNDS, 5},             {THROW_IN_SETUP, 5},
    {THROW_IN_READY, 14},           {HOLD_40, 5},                   {MARK, 7},
    {MARK_KICK_PENDING, 6},         {IDLE_43, 5},                   {FIGHT_PENDING, 5},
    {ADVANTAGE, 7},                 {HOLD_46, 5},                   {BALL_UP_SETUP, 5},
    {BALL_UP, 5},                   {FREE_KICK, 7},                 {IDLE_50, 5},
    {IDLE_51, 5},                   {BOUNCE_SIREN, 12},             {BALL_UP_IN_AIR, 15},
    {THROW_IN_IN_AIR, 16},          {NEXT_PERIOD, 5},               {IDLE_56, 7},
    {BALL_UP_READY, 11},            {KICK_OUT_SETUP, 18},           {KICK_OUT_FORMING_PLAN_1, 19},
    {KICK_OUT_KICKED_PLAN_1, 20},   {KICK_OUT_FORMING_PLAN_2, 21},  {KICK_OUT_KICKED_PLAN_2, 22},
    {KICK_OUT_FORMING_PLAN_3, 23},  {KICK_OUT_KICKED_PLAN_3, 24},   {KICK_OUT_FORMING_PLAN_4, 25},
    {KICK_OUT_KICKED_PLAN_4, 26},   {KICK_OUT_FORMING_PLAN_5, 27},  {KICK_OUT_KICKED_PLAN_5, 28},
    {KICK_OUT_FORMING_PLAN_6, 29},  {KICK_OUT_KICKED_PLAN_6, 30},   {KICK_OUT_FORMING_PLAN_0, 31},
    {KICK_OUT_KICKED_PLAN_0, 32},   {KICK_OUT_FORMING_PLAN_7, 33},
};
// clang-format on

constexpr bool one_row_a_state()
{
    for (size_t i = 0; i < std::size(phase_table); ++i)
        if (phase_table[i].state != i)
            return false;
    return std::size(phase_table) == LAST_MATCH_STATE + 1;
}
static_assert(one_row_a_state(), "the phase table has one row for each match state, in state order");

} // namespace

int32_t phase_row(int32_t state) { return state >= 0 && state <= LAST_MATCH_STATE ? phase_table[state].row : 5; }

namespace {

MatchGlobals& G() { return match_globals; }

constexpr uint16_t FLAG_IN_CONTEST = MAN_IN_CONTEST;

bool frozen() { return presentation::hw_transition_running() || G().match_paused; }

bool in_list(int32_t v, std::initializer_list<int32_t> list)
{
    for (int32_t x : list)
        if (x == v)
            return true;
    return false;
}

// Men whose pointer names no group, or a second group, lose it; every listed
// member without one gets his group back.
void repair_group_links()
{
    for (TeamRecord& t : team_records)
        for (PlayerSlot& m : t.slots) {
            if (!m.contest_group)
                continue;
            int listed = 0;
            for (ContestGroup& g : controllers)
                for (PlayerSlot* s : g.men)
                    if (s == &m && &g == m.contest_group)
                        ++listed;
            if (listed != 1)
                m.contest_group = nullptr;
        }
    for (ContestGroup& g : controllers)
        for (PlayerSlot* s : g.men)
            if (s && !s->contest_group)
                s->contest_group = &g;
}

TeamRecord* team_in_possession() { return G().possession_team; }

int32_t temperament(const PlayerSlot* man) { return person_skill(man, 28); }

void clamp_confidence(PlayerSlot* m)
{
    if (m->confidence > 100)
        m->confidence = 100;
}

int32_t aggression_scaled(int32_t v) { return static_cast<int32_t>(v * G().aggression_percent * 0.01); }

constexpr int32_t NO_ROW = -1;

// The row of a man in a set kick's phase who does not take it: the second
// controlled man reacts to the first (row 17, or no row when that took him
// out of the contest), every other man plays row 3.
int32_t bystander_row(PlayerSlot* man)
{
    if (man != G().controlled_man_b)
        return 3;
    react_to_controlled_player(man);
    return man->man_flags & FLAG_IN_CONTEST ? 17 : NO_ROW;
}

} // namespace

void reset_team_ai() { std::memset(group_steer, 0, sizeof group_steer); }

int32_t group_b_code(const ContestGroup* g) { return g ? static_cast<int32_t>(g->pressed & 15) : 0; }
int32_t group_a_code(const ContestGroup* g) { return g ? static_cast<int32_t>(g->released & 15) : 0; }
int32_t group_opening_code(const ContestGroup* g) { return g ? g->dirs_pressed & 15 : 0; }

int32_t group_direction(int32_t code, int32_t* dx, int32_t* dy)
{
    static const int8_t index_of[16] = {0, 1, 5, 0, 7, 8, 6, 0, 3, 2, 4, 0, 0, 0, 0, 0};
    static const int8_t steps[9][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
    const int32_t i = index_of[code & 15];
    *dx = steps[i][0];
    *dy = steps[i][1];
    return i;
}

int32_t is_kicking_now(const PlayerSlot* man)
{
    if (man->action == ACT_KICK || G().bounce_follow_code == ACT_KICK)
        return 1;
    return in_list(static_cast<int32_t>(man->primary_animation), {ANIM_STATIC_KICK, ANIM_RUNNING_KICK, ANIM_OVERHEAD_KICK, ANIM_RUNNING_KICK_LEFT, ANIM_RUNNING_KICK_RIGHT});
}

int32_t is_jump_spoil_start(const PlayerSlot* man)
{
    return in_list(static_cast<int32_t>(man->primary_animation), {ANIM_PART1_RUNNING_JUMPSPOIL_FORWARDS, ANIM_PART1_RUNNING_JUMPSPOIL_OVERHEAD, ANIM_PART1_RUNNING_JUMPSPOIL_LEFT, ANIM_PART1_RUNNING_JUMPSPOIL_RIGHT, ANIM_PART1_STANDING_JUMPSPOIL_FORWARDS, ANIM_PART1_STANDING_JUMPSPOIL_OVERHEAD, ANIM_PART1_STANDING_JUMPSPOIL_LEFT, ANIM_PART1_STANDING_JUMPSPOIL_RIGHT});
}

void leave_contest_group(PlayerSlot* man)
{
    ContestGroup* g = man->contest_group;
    if (!g)
        return;
    for (PlayerSlot*& m : g->men) {
        if (m) {
            m->man_flags &= static_cast<uint16_t>(~FLAG_IN_CONTEST);
            m->contest_group = nullptr;
        }
        m = nullptr;
    }
    man->man_flags &= static_cast<uint16_t>(~FLAG_IN_CONTEST);
    man->contest_group = nullptr;
}

void team_ai_tick()
{
    MatchGlobals& g = G();
    if (frozen())
        return;
    for (int gi = 0; gi < CONTEST_GROUPS; ++gi) {
        ContestGroup& group = controllers[gi];
        PlayerSlot* first = group.men[0];
        if (!first)
            continue;
        if (!(first->man_flags & FLAG_IN_CONTEST)) {
            first->man_flags |= FLAG_IN_CONTEST;
            continue;
        }
        int32_t dx = 0, dy = 0;
        group_steer[gi].index = static_cast<uint8_t>(group_direction(group.dirs & 15, &dx, &dy));
        group_steer[gi].dx = static_cast<int8_t>(dx);
        group_steer[gi].dy = static_cast<int8_t>(dy);
        int32_t holder_in = 0, kicker_in = 0;
        for (int s = 0; s < 3; ++s) {
            PlayerSlot* m = group.men[s];
            if (!m)
                continue;
            if (m == g.ball_holder) {
                holder_in = 1;
                if (s != 0) {
                    group.men[s] = group.men[0];
                    group.men[0] = m;
                }
            }
            if (m == g.last_kicker)
                kicker_in = 1;
        }
        const int count = holder_in ? 1 : 3;
        for (int s = 0; s < count; ++s) {
            PlayerSlot* m = group.men[s];
            if (!m)
                continue;
            if (!m->contest_group)
                repair_group_links();
            const uint16_t flags = m->man_flags;
            if (decide_man_behaviour(m, holder_in, kicker_in))
                return;
            if ((flags & FLAG_IN_CONTEST) && !(m->man_flags & MAN_BUSY)) {
                player_act(m);
                update_motion_limits(m);
            }
        }
    }
}

int32_t decide_man_behaviour(PlayerSlot* man, int32_t holder_in_group, int32_t kicker_in_group)
{
    MatchGlobals& g = G();
    if (is_jump_spoil_start(man)) {
        jump_spoil_step(man);
        return 0;
    }
    ContestGroup* group = man->contest_group;
    if (is_kicking_now(man) && group && !(group->buttons & 1))
        man->kick_lock = 0;
    const int32_t state = g.match_state;
    if (!holder_in_group && !kicker_in_group && man->action != ACT_RECEIVE_HANDBALL && group_b_code(group) == 1) {
        if (!state_in(state, {FIGHT, CENTRE_BOUNCE_READY, COIN_TOSS_WAIT, THROW_IN_READY, BOUNCE_SIREN, BALL_UP_READY})) {
            resolve_contest(man);
            const bool waits = state_in(state, {PRE_MATCH, CAPTAINS_MEET, COIN_TOSS, AFTER_TOSS}) ||
                               (state >= KICK_OUT_SETUP && state <= KICK_OUT_KICKED_LAST);
            if (!waits)
                return 1;
            if (man->team && man->team->setup_chosen)
                return 1;
        }
    }
    // A person's press in a pre-match or kick-out wait may have rebuilt his
    // group without him: he is in no contest now, and flagged as in one he
    // would be left to nobody (the free men's pass skips him) and walk on
    // for ever.
    if (!man->contest_group)
        return 0;
    man->man_flags |= FLAG_IN_CONTEST;
    if (state == PLAY_ON && man->man_flags < MAN_BUSY) {
        if (man->loose_ball_choice == 1)
            loose_ball_support_a(man);
        else
            loose_ball_support_b(man);
        loose_ball_support_d(man);
        if (man->man_flags & MAN_BUSY)
            return 0;
    }
    int32_t row = phase_row(state);
    switch (row) {
    case 0:
        if (!g.ball_holder) {
            row = man->action == ACT_RECEIVE_HANDBALL ? 8 : 3;
        } else if (holder_in_group) {
            if (g.kick_gauge_running && man == g.last_kicker) {
                if (g.kick_gauge == 100.0f) {
                    g.kick_gauge = 0;
                    g.kick_gauge_running = 0;
                } else {
                    g.kick_gauge += 3.3f;
                    if (g.kick_gauge > 100.0f)
                        g.kick_gauge = 100.0f;
                }
            }
            row = man == g.ball_holder ? 0 : 1;
        } else {
            row = man->team && man->team == team_in_possession() ? 1 : 2;
        }
        break;
    case 20: case 22: case 24: case 26: case 28: case 30: case 32: case 33:
        if (!(g.ball_holder || (!(ball_state.flight_flags & FLIGHT_MOVING) && ball_state.bounce_count == 0)))
            row = 3;
        break;
    case 6:
        if (man != g.last_kicker && man != g.controlled_man_a)
            row = bystander_row(man);
        break;
    case 7:
        // A holder outside the ground has no kick and no play-on: his
        // ball would leave his foot there. A mark's taker is walked in,
        // and has them again inside.
        if (man == g.ball_holder)
            row = holder_may_kick_from(man) ? 7 : 4;
        else
            row = bystander_row(man);
        break;
    default:
        break;
    }
    if (row != NO_ROW)
        dispatch_phase_handlers(man, row);
    return 0;
}

void dispatch_phase_handlers(PlayerSlot* man, int32_t row)
{
    const MatchGlobals& g = G();
    if (frozen() || row < 0 || row >= BEHAVIOUR_ROWS)
        return;
    ContestGroup* group = man->contest_group;
    // Every group, a person's or the computer's. The codes of a group
    // without a device stay 0, so for it only slot 0 of row A acts, and its
    // steering leaves the group's men to the computer's orders.
    if (BehaviourHandler h = behaviour_rows_a[row][0])
        h(man);
    if (!man->contest_group || !is_group_leader(man))
        return;
    group = man->contest_group;
    if (group_opening_code(group)) {
        if (BehaviourHandler h = behaviour_rows_b[row][0])
            h(man);
        if (!(group = man->contest_group))
            return;
    }
    if (const int32_t n = group_b_code(group)) {
        if (g.match_state == PLAY_ON && man->team && man->team->behaviour_set)
            pick_man_proposal(man);
        else if (BehaviourHandler h = behaviour_rows_b[row][n])
            h(man);
        if (!(group = man->contest_group))
            return;
    }
    if (const int32_t m = group_a_code(group))
        if (BehaviourHandler h = behaviour_rows_a[row][m])
            h(man);
}

void pick_man_proposal(PlayerSlot* man)
{
    MatchGlobals& g = G();
    if (g.match_state == PLAY_ON) {
        man->proposal_count = 0;
        if (man == g.ball_holder) {
            PlayerSlot* opp = man;
            int32_t d = 0;
            for (int i = 1; i < g.active_men_count; ++i) {
                PlayerSlot* o = g.active_men[i];
                if (o && !o->busy_flag && !(o->man_flags & (MAN_OUT_OF_PLAY | FLAG_IN_CONTEST | MAN_BUSY)) &&
                    o->side != man->side) {
                    opp = o;
                    d = g.active_distance[i];
                    break;
                }
            }
            man_ball_distance_check(man);
            carrier_consider_shot(man);
            carrier_react_to_opponent(man, d);
            carrier_look_for_lead(man, opp, d);
        } else if (g.ball_holder) {
            propose_tackle_carrier(man);
            rate_teammate_options(man);
            propose_smother(man);
        } else {
            loose_ball_contest(man);
            loose_ball_support_b(man);
            loose_ball_support_a(man);
            loose_ball_support_c(man);
            loose_ball_support_d(man);
        }
    }
    int best = -1;
    int32_t best_p = 0;
    for (int i = 0; i < man->proposal_count; ++i) {
        const int32_t p = static_cast<int16_t>(man->proposals[i].priority);
        if (p > best_p && !action_proposal_blocked(man, i, 0)) {
            best_p = p;
            best = i;
        }
    }
    if (best < 0 && man->proposal_count == 1) {
        const ActionProposal& p = man->proposals[0];
        man->target_man = p.target_man;
        man->action_arg = p.argument;
        man->target_x = p.x;
        man->target_y = p.y;
        man->action = ACT_STAND;
        return;
    }
    if (best < 0) {
        man->action = ACT_STAND;
        return;
    }
    const ActionProposal& p = man->proposals[best];
    man->action = p.action;
    man->target_x = p.x;
    man->target_y = p.y;
    man->action_arg = p.argument;
    man->target_man = p.target_man;
}

void react_to_controlled_player(PlayerSlot* man)
{
    MatchGlobals& g = G();
    if (is_action_57_71(man) || (man->man_flags & MAN_AIRBORNE) || (man->man_flags & MAN_BUSY))
        return;
    if (!check_ball_touch(man)) {
        man->man_flags &= static_cast<uint16_t>(~FLAG_IN_CONTEST);
        post_man_message(man, ACT_MOVE_TO_POINT, nullptr, 0, g.mark_x, g.mark_y, 255);
        man->target_x = g.mark_x;
        man->target_y = g.mark_y;
        set_heading_to_target(man);
        return;
    }
    if (PlayerSlot* k = g.controlled_man_a)
        man->wanted_facing = static_cast<int16_t>(vector_angle(k->x - man->x, k->y - man->y));
    if (!g.ball_holder) {
        if (man->secondary_animation == ANIM_HOLD_MARK_SPOIL || man->secondary_animation == ANIM_START_MARK_SPOIL) {
            set_man_animation(man, ANIM_FINISH_MARK_SPOIL, 0, 4.0);
            return;
        }
        PlayerSlot* k = g.controlled_man_a;
        if (!man->contest_group && k && (k->man_flags & MAN_KICK_FLAG) && !man->secondary_data && !is_sidestepping(man) &&
            man == g.controlled_man_b && man->arrived) {
            man->mark_spot_heading = man->facing;
            man->takeoff_flags = MAN2_NEAR_TARGET;
            man->air_timer = person_skill(man, 25) << 15;
            man->action = ACT_MARK_UP;
            man->previous_action = ACT_MARK_UP;
            post_man_message(man, ACT_MARK_UP, nullptr, 0, g.mark_x, g.mark_y, 1000);
        }
        return;
    }
    if (is_standing_anim(man) && !man->secondary_data)
        set_man_animation(man, ANIM_START_MARK_SPOIL, 0, 4.0);
}

// ---- Confidence and grudges ----

uint8_t& grudge(const PlayerSlot* man, const PlayerSlot* other)
{
    return man->team->pairings[man->number % TEAM_SLOTS][other->number % TEAM_SLOTS];
}

void init_man_confidence(PlayerSlot* man)
{
    static const int32_t bases[4] = {40, 75, 100, 20};
    const uint32_t d = game_settings.difficulty;
    const int32_t base = bases[d < 4 ? d : 1];
    const int32_t team_term = man->team == &team_records[0] ? 40 : 60;
    man->confidence = static_cast<int32_t>((base * 0.5 + 2 * team_term) * 0.4);
}

void adjust_confidence(PlayerSlot* man, int32_t kind)
{
    const int32_t t = temperament(man);
    if (kind == CONFIDENCE_SHAKEN)
        man->confidence += -3 * t / 100;
    else if (kind == CONFIDENCE_LIFTED)
        man->confidence += 2 * t / 100;
    clamp_confidence(man);
}

void adjust_confidence_by_event(int32_t kind, int32_t amount)
{
    MatchGlobals& g = G();
    if (amount == 0)
        amount = 1;
    const PlayerSlot* event_man = g.scorer;
    for (int i = 0; i < g.active_men_count; ++i) {
        PlayerSlot* m = g.active_men[i];
        if (!m || !m->team)
            continue;
        const int32_t t = temperament(m);
        switch (kind) {
        case 1:
            m->confidence += t * amount * 2 / 100;
            break;
        case 2:
            if (m == event_man)
                m->confidence += -3 * t / 100;
            if (event_man && m->team == event_man->team)
                m->confidence += -(t * amount * 3) / 100;
            else
                m->confidence += (t * amount * 3) / 100;
            break;
        case 4:
            init_man_confidence(m);
            for (uint8_t& v : m->team->pairings[m->number % TEAM_SLOTS])
                v = (g.flow_flags & QUARTER_3) ? 0 : static_cast<uint8_t>(v / 2);
            break;
        default:
            break;
        }
        clamp_confidence(m);
    }
}

void raise_grudge(PlayerSlot* man, PlayerSlot* other, int32_t kind)
{
    if (!man || !other || !man->team || !other->team || man->team == other->team)
        return;
    const int32_t t = temperament(man);
    int32_t add = 0, f = 0;
    switch (kind) {
    case 5: add = 4 * t / 100; f = 80; break;
    case 6: add = 2 * t / 100; f = 5; break;
    case 7: add = 6 * t / 100; f = 80; break;
    case 8: add = 2 * t / 100; f = 10; break;
    default: return;
    }
    man->confidence += add;
    clamp_confidence(man);
    uint8_t& gr = grudge(man, other);
    // Goals against can take a man's confidence below 0; a grudge is only
    // ever raised, and a negative rise must not wrap the byte to a feud.
    const int32_t rise = static_cast<int32_t>(man->confidence * f * 0.01);
    const int32_t v = gr + (rise > 0 ? rise : 0);
    gr = static_cast<uint8_t>(v > 255 ? 255 : v);
}

int32_t scaled_temperament(const PlayerSlot* man, int32_t percent) { return temperament(man) * percent / 100; }

int32_t wants_to_fight(const PlayerSlot* man, const PlayerSlot* other)
{
    if (!man->team || !other->team || man->team == other->team)
        return 0;
    const int32_t gr = grudge(other, man);
    int32_t v = gr + static_cast<int32_t>(0.8 * (4 * temperament(other) / 100 + other->confidence));
    if (v > 255)
        v = 255;
    return aggression_scaled(v) > 30;
}

namespace {

// Neither busy, out of play nor in a person's hands: free to fight unless
// someone has named him.
bool could_fight(const PlayerSlot* man)
{
    const MatchGlobals& g = G();
    return !man->busy_flag && !(man->man_flags & MAN_OUT_OF_PLAY) && man != g.controlled_man_a &&
           man != g.controlled_man_b;
}

// Free to fight, leaving out the man `chooser` (who may have named him at an
// earlier stoppage and looks at him again).
bool free_for_fight_but_for(const PlayerSlot* man, const PlayerSlot* chooser)
{
    const MatchGlobals& g = G();
    if (!could_fight(man))
        return false;
    for (int i = 0; i < g.active_men_count; ++i)
        if (g.active_men[i] && g.active_men[i] != chooser && g.active_men[i]->fight_opponent == man)
            return false;
    return true;
}

} // namespace

int32_t is_free_for_fight(const PlayerSlot* man) { return free_for_fight_but_for(man, nullptr) ? 1 : 0; }

namespace {

// A man of the two teams as team * TEAM_SLOTS + slot, or -1 for anyone else
// (an official, nobody).
int team_man_index(const PlayerSlot* man)
{
    int t, s;
    return team_slot_of(man, &t, &s) ? t * TEAM_SLOTS + s : -1;
}

} // namespace

int32_t find_fight_pairs()
{
    MatchGlobals& g = G();
    // The scaled grudge grows with the grudge: a grudge is fierce enough from
    // the least one whose scaled value reaches 31, and none is when the
    // greatest is not.
    if (aggression_scaled(255) < 31)
        return 0;
    int fierce = 0;
    for (int hi = 255; fierce < hi;) {
        const int mid = (fierce + hi) / 2;
        if (aggression_scaled(mid) >= 31)
            hi = mid;
        else
            fierce = mid + 1;
    }
    // Who is free to fight asks whether any man of the list has named him:
    // counted once here, by man (with the times each man is listed, to leave
    // the chooser out), and kept as the pairs are named, instead of a walk
    // of the list for every pair.
    int named[2 * TEAM_SLOTS] = {}, listed[2 * TEAM_SLOTS] = {};
    for (int k = 0; k < g.active_men_count; ++k) {
        const PlayerSlot* e = g.active_men[k];
        if (!e)
            continue;
        if (const int i = team_man_index(e); i >= 0)
            ++listed[i];
        if (const int i = team_man_index(e->fight_opponent); i >= 0)
            ++named[i];
    }
    const auto free_but_for = [&](const PlayerSlot* man, int man_index, const PlayerSlot* chooser, int chooser_index) {
        if (!could_fight(man))
            return false;
        int others = named[man_index];
        if (chooser && chooser->fight_opponent == man)
            others -= listed[chooser_index];
        return others == 0;
    };
    // Each man's column in the grudge rows, read once rather than from his
    // record for every man of the other team.
    const int in_use = men_in_use();
    uint8_t column[2][TEAM_SLOTS];
    for (int t = 0; t < 2; ++t)
        for (int j = 0; j < in_use; ++j)
            column[t][j] = static_cast<uint8_t>(team_records[t].slots[j].number % TEAM_SLOTS);
    bool set = false;
    int32_t nearest = 0x7FFFFFFF;
    for (int t = 0; t < 2; ++t) {
        TeamRecord& team = team_records[t];
        TeamRecord& other = team_records[1 - t];
        for (int i = 0; i < men_in_use(); ++i) {
            PlayerSlot* m = &team.slots[i];
            const int mi = t * TEAM_SLOTS + i;
            if (!free_but_for(m, mi, nullptr, -1))
                continue;
            const uint8_t* row = m->team->pairings[m->number % TEAM_SLOTS];
            for (int j = 0; j < men_in_use(); ++j) {
                PlayerSlot* o = &other.slots[j];
                const int oi = (1 - t) * TEAM_SLOTS + j;
                const int32_t gr = row[column[1 - t][j]];
                // The man he named at an earlier stoppage is still free for him:
                // a pair found apart may square up when they meet again.
                if (gr < fierce || !free_but_for(o, oi, m, mi))
                    continue;
                if (m->fight_opponent && m->fight_opponent != o && grudge(m, m->fight_opponent) >= gr)
                    continue;
                if (const int was = team_man_index(m->fight_opponent); was >= 0)
                    named[was] -= listed[mi];
                m->fight_opponent = o;
                named[oi] += listed[mi];
                set = true;
                ++g.fight_candidates;
                const int32_t d = vector_length(o->x - m->x, o->y - m->y);
                if (d < nearest)
                    nearest = d;
            }
        }
    }
    return set && nearest < 2560;
}

int32_t any_free_fighter()
{
    const MatchGlobals& g = G();
    for (int i = 0; i < g.active_men_count; ++i) {
        const PlayerSlot* m = g.active_men[i];
        if (m && m->fight_opponent && !m->busy_flag && !(m->man_flags & MAN_OUT_OF_PLAY) &&
            m != g.controlled_man_a && m != g.controlled_man_b && m->number != ball_state.last_touch)
            return 1;
    }
    return 0;
}

int32_t start_fight_reaction(PlayerSlot* man, PlayerSlot* other)
{
    if (aggression_scaled(grudge(other, man)) < 30) {
        play_man_animation(other, ANIM_ARGUE_HUH, 0, 1.0);
        other->man_flags |= MAN_BUSY;
        return 0;
    }
    play_man_animation(other, ANIM_AGGRO_TAKE_UP_FIGHTING_STANCE, 0, 1.0);
    other->man_flags |= MAN_BUSY;
    return 1;
}

void pair_value_by_number(PlayerSlot* man, PlayerSlot* other, uint8_t value)
{
    if (man->team && man->number < TEAM_SLOTS && other->number < TEAM_SLOTS)
        man->team->pairings[man->number][other->number] = value;
}

bool within_blow_reach(const PlayerSlot* man, const PlayerSlot* other, int32_t distance)
{
    return vector_length(other->x - man->x, other->y - man->y) <= distance;
}

bool rack_off_turns_to_fight(PlayerSlot* man, PlayerSlot* other)
{
    // He answers once: while his "huh?" plays the rack-off runs it out.
    if (other->primary_animation == ANIM_ARGUE_HUH)
        return false;
    return start_fight_reaction(man, other) != 0;
}

void argue_not_guilty(PlayerSlot* man)
{
    man->man_flags &= static_cast<uint16_t>(~FLAG_IN_CONTEST);
    if (man->fight_opponent)
        man->fight_opponent->man_flags &= static_cast<uint16_t>(~FLAG_IN_CONTEST);
    // He protests where he stands: busy, he would be carried on by his
    // last step for as long as the protest played.
    clear_man_motion(man);
    play_man_animation(man, ANIM_ARGUE_NOT_GUILTY, 0, 1.0);
    man->man_flags |= MAN_BUSY;
    if (man->argue_count > 0)
        --man->argue_count;
}

void schedule_phase_change(int32_t state, ScreenTransition transition, ScreenTransition value)
{
    MatchGlobals& g = G();
    if (presentation::hw_transition_running())
        return;
    presentation::start_transition(transition, 1000, TRANSITION_CLOSING);
    g.pending_cut_state = state;
    g.cut_fade_in_kind = value;
}

// A developer's check: a team's control record flagged active with no man in
// it. The game has no caller for it, and needs none: nothing in a match sets
// a record's active bit (bit 0 of its first word; the executor only clears
// it), so in play there is nothing for it to find. Only a record read back
// from an input recording, which keeps its words but not its men, could hold
// one: it stays for that, and its test keeps it working.
void check_control_records()
{
    for (const TeamRecord& t : team_records)
        for (const ContestGroup& g : controllers)
            if ((g.group_words[0] & 1) && g.side == (&t == &team_records[0] ? -1 : 1) && !g.men[0])
                presentation::message_box("control is fucked");
}
