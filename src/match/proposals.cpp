/*
 * Chooses what each man does next by collecting proposals with priorities and taking the
 * strongest. men_think_prep drives a tick: it empties the lists, refreshes the occupancy grids and
 * the counts around the holder, renews the sorted lists of men, lets the play situation be set up
 * and then has the winners taken. The posting functions put their suggestions through
 * post_man_message, where a higher priority wins and one of zero or less cannot. team_tick_upkeep
 * maintains the distances and orders in match_globals that other code reads, and it also runs when
 * possession changes. Grid scans are valid only after the grids have been updated for the tick.
 */
#include "match/proposals.h"
#include "match/match_flow.h"

#include "league/league_data.h"
#include "match/ball.h"
#include "match/formation.h"
#include "match/game_maths.h"
#include "match/ground.h"
#include "match/set_play_director.h"
#include "match/kick_outs.h"
#include "match/man_behaviours.h"
#include "match/match_records.h"
#include "match/set_kicks.h"
#include "players/behaviour_handlers.h"
#include "players/man_queries.h"
#include "players/occupancy.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Keeps the low 16 bits and so wraps, unlike clamp16: 40000 becomes -25536.
int16_t low16(int32_t v) { return static_cast<int16_t>(v); }

// Shared tables are written for side 2. Applying this to both x and y turns a spot half way round
// the centre of the ground for the other side.
int16_t mirrored(int32_t v, const PlayerSlot* man) { return static_cast<int16_t>(man->side == 2 ? v : -v); }

// Compares addresses, not contents: a copy of the team's table would be treated as a foreign one
// and mirrored.
bool is_own_formation(const PlayerSlot* man, const FormationSpots* table)
{
    return man->team && man->team->formation_spots == table;
}

const FormationSpots* own_formation(const PlayerSlot* man)
{
    return man->team ? man->team->formation_spots : nullptr;
}

int32_t distance_to(const PlayerSlot* man, int32_t x, int32_t y) { return approx_vector_length(x - man->x, y - man->y); }

// Entry 0 must really be emptied, not just the count reset, because take_best_proposals can read
// it while the list is empty. The mask writes 0 where the loop writes ACT_STAND, so the two agree
// only while ACT_STAND is 0.
void zero_list(PlayerSlot* man)
{
    // A list mostly holds a few entries: the first three are emptied by a
    // mask on the count rather than a loop whose end was mispredicted every
    // few men, any further ones in a loop.
    const int n = std::clamp<int>(man->proposal_count, 0, MAX_PROPOSALS);
    for (int i = 0; i < 3; ++i) {
        const auto keep = static_cast<uint16_t>(i < n ? 0 : 0xffff);
        man->proposals[i].action &= keep;
        man->proposals[i].priority &= keep;
    }
    for (int i = 3; i < n; ++i) {
        man->proposals[i].action = ACT_STAND;
        man->proposals[i].priority = 0;
    }
    man->proposal_count = 0;
}

// The quota test, asked only of the actions a quota limits.
bool quota_blocks(PlayerSlot* man, int index, int commit)
{
    // commit is 0 while candidates are being compared and 1 for the one about to be taken.
    return quota_limited(man->proposals[index].action) && action_proposal_blocked(man, index, commit);
}

// True only for a computer team facing at least one human. Two computer teams, or a team with no
// opponent set, get no adjustment for difficulty.
bool computer_against_human(const TeamRecord* team)
{
    return team && team->human_count == 0 && team->other_team && team->other_team->human_count != 0;
}


// The landing, x and y orders sorted from last tick's: the men hardly move in
// a tick, so inserting puts last tick's order right in a pass, where sorting
// the list as it comes compares every pair. A stable sort of the list as it
// comes breaks ties by place in it; ordering by the key and then by that
// place gives the one order whatever the start.
struct KeptOrder {
    int count;
    uint8_t man_id[MAX_ACTIVE_MEN]; // team * TEAM_SLOTS + slot
};
// These last from tick to tick. Their counts start at 0, so the first call with any men sorts from
// scratch. They hold ids and not pointers, which lets them be matched against each new list.
KeptOrder kept_landing, kept_by_x, kept_by_y;

// Each man's place in this tick's list, by team * TEAM_SLOTS + slot (-1 for
// none), and the other way round.
struct PlaceByMan {
    // Must be filled with -1 before the first note_place, which takes any value of 0 or more to
    // mean the man is already noted.
    int8_t place[2 * TEAM_SLOTS];
    uint8_t man_id[MAX_ACTIVE_MEN];
};

// Notes the man at place i of the list; false when he is of no team or
// noted already (the list then cannot be followed by places).
bool note_place(const PlayerSlot* man, int i, PlaceByMan* by_man)
{
    int t, s;
    if (!man || !team_slot_of(man, &t, &s) || by_man->place[t * TEAM_SLOTS + s] >= 0)
        return false;
    by_man->place[t * TEAM_SLOTS + s] = static_cast<int8_t>(i);
    by_man->man_id[i] = static_cast<uint8_t>(t * TEAM_SLOTS + s);
    return true;
}

// values[0..n) (this tick's list, keys beside) in the order rank_sort_by_key
// gives, started from last tick's order when that holds the same men.
template <typename Key>
void sort_from_kept(KeptOrder& kept, PlayerSlot** values, Key* keys, int n, const PlaceByMan& by_man)
{
    // The key above, the place below: the place picks the man.
    int64_t order[MAX_ACTIVE_MEN];
    // Equal counts alone do not prove the same men. As ids are unique on both sides, equal counts
    // with no kept man missing do.
    bool same_men = kept.count == n;
    if (same_men) {
        // Without a branch a man: a man gone from the list shows as a
        // negative place.
        int gone = 0;
        for (int j = 0; j < n; ++j) {
            // A missing man has place -1, and its sign bit survives the OR: places 4, -1 and 7
            // leave gone at -1. Key 0 is read for him only to stay inside the array, and that
            // order is then discarded.
            const int place = by_man.place[kept.man_id[j]];
            gone |= place;
            // Key 300 at place 5 packs to 76805, from which the low byte gives 5 and the shift
            // gives 300. Negative keys survive too: -3 at place 5 packs to -763 and unpacks to the
            // same pair.
            order[j] = static_cast<int64_t>(keys[place < 0 ? 0 : place]) * 256 + place;
        }
        same_men = gone >= 0;
    }
    if (!same_men)
        for (int j = 0; j < n; ++j)
            order[j] = static_cast<int64_t>(keys[j]) * 256 + j;
    // Insertion sort, close to one pass when the start is nearly in order. No two entries are
    // equal, since places differ, so stability does not matter.
    for (int i = 1; i < n; ++i) {
        const int64_t o = order[i];
        int j = i;
        for (; j > 0 && order[j - 1] > o; --j)
            order[j] = order[j - 1];
        order[j] = o;
    }
    PlayerSlot* men[MAX_ACTIVE_MEN];
    // The men go to a scratch array because values is still being read by place. The keys can be
    // overwritten at once, as order carries them.
    for (int j = 0; j < n; ++j) {
        const int place = static_cast<int>(order[j] & 255);
        men[j] = values[place];
        kept.man_id[j] = by_man.man_id[place];
        keys[j] = static_cast<Key>(order[j] >> 8);
    }
    std::memcpy(values, men, sizeof(PlayerSlot*) * static_cast<size_t>(n));
    kept.count = n;
}
} // namespace

int32_t person_skill(const PlayerSlot* man, int k)
{
    // Skills are 16-bit words, so skill 16 is read at offset 32. A man without a person record has
    // 0 for every skill.
    return man->person ? player_i16(man->person, 2 * k) : 0;
}

void post_man_message(PlayerSlot* man, ManAction action, PlayerSlot* target, uint16_t argument, int16_t x, int16_t y,
                      uint16_t priority)
{
    // A full list silently drops the newcomer, whatever its priority, so the order of posting
    // matters once MAX_PROPOSALS is reached.
    if (man->proposal_count < 0 || man->proposal_count >= MAX_PROPOSALS)
        return;
    ActionProposal& p = man->proposals[man->proposal_count++];
    p.action = action;
    p.target_man = target;
    p.argument = argument;
    p.x = x;
    p.y = y;
    p.priority = priority;
}

void clear_all_proposals() { for_each_active(zero_list); }

// The timers stop at zero and do not wrap: 3 with a step of 5 becomes 0. men_think_prep does the
// same countdown itself, so running both in one tick would take the step off twice.
void count_down_man_timers()
{
    const uint16_t step = match_globals.tick_step;
    for_each_active([step](PlayerSlot* m) {
        m->reaction_timer = m->reaction_timer > step ? static_cast<uint16_t>(m->reaction_timer - step) : 0;
    });
}

void men_think_prep()
{
    MatchGlobals& g = match_globals;
    g.pass_receiver = g.pass_target;
    // The flags are compared as a signed 16-bit number. A bit of 0x80 or above keeps the receiver,
    // but with 0x8000 set the value is negative and the receiver is dropped.
    if (static_cast<int16_t>(ball_state.flight_flags) < 128)
        g.pass_receiver = nullptr;
    for (TeamRecord& team : team_records)
        team.support_counter = 0;
    // Has to come before the pattern scans below, which read the grids.
    update_occupancy_grids();
    // The proposals emptied and the reaction timers counted down in one
    // pass over the men.
    const uint16_t step = g.tick_step;
    for_each_active([step](PlayerSlot* m) {
        zero_list(m);
        m->reaction_timer = m->reaction_timer > step ? static_cast<uint16_t>(m->reaction_timer - step) : 0;
    });
    if (PlayerSlot* holder = g.ball_holder) {
        g.holder_pressure = scan_pattern_around_holder(holder_surround_pattern);
        g.holder_front_count = scan_pattern_around_holder(holder_front_pattern);
        // The mask keeps the low eleven bits and bit 0x2000 of the scan result and discards the
        // other flag bits.
        g.holder_near_count = scan_grid_pattern(holder, neighbour_pattern, 1) & 0x27ff;
        g.holder_ahead_count = scan_grid_pattern(holder, ahead_pattern[holder->side == 2 ? 1 : 0], 2) & 0x27ff;
    } else {
        g.holder_pressure = g.holder_front_count = g.holder_near_count = g.holder_ahead_count = 0;
    }
    // Quotas start afresh before take_best_proposals commits any action against them.
    reset_action_quotas();
    team_tick_upkeep();
    setup_play_situation();
    take_best_proposals();
}

namespace {

// A man's random offset from his place: counted down, and drawn afresh when
// it runs out.
void step_random_offset(const PlayerSlot* m)
{
    MatchGlobals& g = match_globals;
    // The number test also keeps the index into random_offsets within the ground men.
    if (m->busy_flag || m->number >= GROUND_MEN)
        return;
    MatchGlobals::RandomOffset& r = g.random_offsets[m->team_index & 1][m->number];
    if (r.countdown != 0) {
        --r.countdown;
        return;
    }
    // Lasts 0 to 511 calls on top of 100 for each unit of tick_rate_word: with a word of 2,
    // between 200 and 711.
    r.countdown = static_cast<int32_t>(game_random() & 0x1ff) + 100 * g.tick_rate_word;
    uint8_t angle;
    // The mask 0x5f yields 0 to 31 or 64 to 95, never the values between. For an escort, adding
    // 0x50 gives 80 to 111 or 144 to 175 from the target's facing, to either side of the point
    // directly behind him. The sum wraps within a byte.
    if (m->action == ACT_ESCORT && m->target_man)
        angle = static_cast<uint8_t>((game_random() & 0x5f) + 0x50 + m->target_man->facing);
    else
        angle = static_cast<uint8_t>(game_random() & 0x5f);
    r.dx = fixed_sin(angle, g.offset_radius);
    r.dy = fixed_cos(angle, g.offset_radius);
}

} // namespace

// Refreshes what depends on where the men and the ball are. It may run more than once a tick, and
// every run steps the shot cooldown and the random offsets.
void team_tick_upkeep()
{
    MatchGlobals& g = match_globals;
    const BallState& b = ball_state;
    for (TeamRecord& team : team_records) {
        // The team's pickup flag is held only while one of its ground men is in a pickup
        // animation; an interrupted pickup is thus released here.
        bool picking_up = false;
        for (int i = 0; i < GROUND_MEN; ++i) {
            const uint32_t a = team.slots[i].primary_animation;
            picking_up = picking_up || (a >= ANIM_STANDING_PICKUP && a <= ANIM_RUNNING_PICKUP);
        }
        if (!picking_up)
            team.pickup_under_way = 0;
    }
    if (g.shot_cooldown > 0)
        --g.shot_cooldown;
    else
        g.shot_cooldown = 0;

    const int16_t bx = whole(b.x), by = whole(b.y);
    const bool moving = b.flight_flags & FLIGHT_MOVING;
    const auto measure = [&](PlayerSlot* m) {
        m->ball_distance = static_cast<uint16_t>(distance_to(m, bx, by));
        // While the ball is not moving, the landing distance keeps its last measured value.
        if (moving)
            m->landing_distance = static_cast<uint16_t>(distance_to(m, b.landing_x, b.landing_y));
    };
    // One pass over the list, each man's record read once: his random
    // offset (drawn in the list's order, as ever), his distances, the four
    // lists' copies and his place.
    const int n = g.active_men_count > 0 ? g.active_men_count : 0;
    PlaceByMan by_man;
    std::memset(by_man.place, -1, sizeof by_man.place);
    bool places_known = true;
    for (int i = 0; i < n; ++i) {
        PlayerSlot* m = g.active_men[i];
        if (m) {
            step_random_offset(m);
            measure(m);
        }
        // Empty entries take the largest key so that they sort behind the men; the x and y keys do
        // the same with the 16-bit maximum.
        g.active_distance[i] = m ? m->ball_distance : 0x7fffffff;
        g.landing_men[i] = g.men_by_x[i] = g.men_by_y[i] = m;
        g.landing_distance[i] = m ? m->landing_distance : 0x7fffffff;
        g.men_x_key[i] = m ? m->x : 32767;
        g.men_y_key[i] = m ? m->y : 32767;
        // One null, teamless or repeated man ends the noting for this call, and the plain sorts
        // below are used instead.
        places_known = places_known && note_place(m, i, &by_man);
    }
    for (PlayerSlot& u : official_slots)
        measure(&u);
    // The men come in last tick's order of nearness to the ball, nearly the
    // order of this tick's: inserting sorts that in a pass. The other orders
    // start in that list's order, their ties kept in it.
    bubble_sort_by_key(g.active_men, g.active_distance, n);
    forget_men_bands();
    if (places_known) {
        sort_from_kept(kept_landing, g.landing_men, g.landing_distance, n, by_man);
        sort_from_kept(kept_by_x, g.men_by_x, g.men_x_key, n, by_man);
        sort_from_kept(kept_by_y, g.men_by_y, g.men_y_key, n, by_man);
    } else {
        // The kept orders are left untouched here; the next call that can use them checks again
        // that they hold the same men.
        rank_sort_by_key(g.landing_men, g.landing_distance, n);
        rank_sort_by_key(g.men_by_x, g.men_x_key, n);
        rank_sort_by_key(g.men_by_y, g.men_y_key, n);
    }

    // In open play the pickup point stays where the holder gained the ball, which lets
    // propose_run_into_space tell how far he has carried it.
    if (g.match_state != PLAY_ON && g.ball_holder) {
        g.pickup_x = g.ball_holder->x;
        g.pickup_y = g.ball_holder->y;
    }
    // The places short of and beyond a kicked ball's landing are handed out
    // afresh each tick, but a computer team at an easy setting (below 30)
    // keeps them taken once it has sent men there: it is the weaker for it.
    for (TeamRecord& team : team_records)
        if (g.difficulty >= 30 || team.human_count) {
            team.loose_ball_words[0] = 0;
            team.loose_ball_words[1] = 0;
        }
}

void take_best_proposals()
{
    const MatchGlobals& g = match_globals;
    for (int k = 0; k < g.active_men_count; ++k) {
        PlayerSlot* man = g.active_men[k];
        if (!man || man_is_busy(man))
            continue;
        // Starting from 0 means only positive priorities can win, and the strict comparison gives
        // a tie to the proposal posted first. Priorities are read back as signed, so a negative
        // one stored unsigned still loses.
        int32_t best = 0;
        int16_t index = 0;
        for (int i = 0; i < man->proposal_count && i < MAX_PROPOSALS; ++i) {
            const auto p = static_cast<int16_t>(man->proposals[i].priority);
            if (p > best && !quota_blocks(man, i, 0)) {
                best = p;
                index = static_cast<int16_t>(i);
            }
        }
        // Asked again with commit set, for the chosen entry alone; a refusal sends the man to the
        // fallback below.
        if (quota_blocks(man, index, 1)) {
            best = 0;
            index = 0;
        }
        // With an empty list the fallback is posted into entry 0, where index already points. If
        // nothing is posted, that entry is still the cleared ACT_STAND.
        if (best == 0) {
            if (man == g.ball_holder) {
                if (g.match_state == PLAY_ON && !man->contest_group)
                    man_ball_distance_check(man);
                else
                    propose_stand(man);
            } else if (ball_state.flags & BALL_WIDE_MARKS) {
                propose_stand(man);
            } else {
                propose_open_play_default(man);
            }
        }
        take_proposal(man, index);
    }
}

// The fallback for a man with no usable proposal. It posts nothing outside open play or for a man
// in a contest.
void propose_open_play_default(PlayerSlot* man)
{
    const MatchGlobals& g = match_globals;
    if (g.match_state != PLAY_ON || man->contest_group)
        return;
    if (man->position_role == 9 && man->spot) {
        follow_direct_opponent(man, 0);
        return;
    }
    if (man->position_role == 12) {
        const PlayerSlot* holder = g.ball_holder;
        if (holder && holder->side != man->side) {
            // Puts him 1024 ahead of the opposing holder in the direction that holder attacks:
            // against a side 2 holder at x 3000, a side 1 man is sent to 4024.
            const int32_t x = man->side == 1 ? holder->x + 1024 : holder->x - 1024;
            post_man_message(man, ACT_MOVE_TO_POINT, nullptr, 0, clamp16(x), holder->y, 255);
        } else {
            post_man_message(man, ACT_GO_FOR_BALL, nullptr, 0, 0, 0, 255);
        }
        return;
    }
    run_to_spot_avoiding(man, own_formation(man));
}

// Priority 1 is the lowest that can win, so any stronger proposal replaces standing.
void propose_stand(PlayerSlot* man) { post_man_message(man, ACT_STAND, nullptr, 0, 0, 0, 1); }

// Aims at where the other man will be, not where he is, and returns the distance to that point.
// The time is estimated twice, the second time from his predicted position, then lengthened by a
// quarter twice.
int32_t propose_chase_man(PlayerSlot* man, PlayerSlot* other)
{
    // A speed word the data can leave at 0 would divide by zero.
    int32_t pace = person_skill(man, 16) >> 3;
    if (pace < 1)
        pace = 1;
    const int32_t d1 = distance_to(man, other->x, other->y);
    // With skill 80 the pace is 10, and a distance of 400 gives 20. If the other man runs straight
    // away at 4, the second distance is 480, giving 24, then 30, then 37, so the aim is 148 beyond
    // him.
    const int32_t t1 = (d1 / pace) >> 1;
    const int32_t d2 = distance_to(man, other->x + t1 * other->velocity_x, other->y + t1 * other->velocity_y);
    const int32_t t2 = (d2 / pace) >> 1;
    const int32_t a = t2 + (t2 >> 2);
    const int32_t t = a + (a >> 2);
    const int16_t lx = clamp16(other->x + t * other->velocity_x);
    const int16_t ly = clamp16(other->y + t * other->velocity_y);
    post_man_message(man, ACT_CHASE_MAN, other, 0, lx, ly, 100);
    return distance_to(man, lx, ly);
}

void propose_tackle_carrier(PlayerSlot* man)
{
    const PlayerSlot* holder = match_globals.ball_holder;
    // The carrier must be on the ground, not kicking and not already tackled, and the tackler must
    // be within 384 of the ball.
    if (man->turning || !holder || (holder->man_flags2 & MAN2_TACKLED) || man->ball_distance >= 385 ||
        (holder->man_flags & (MAN_AIRBORNE | MAN_KICK_FLAG)) || holder->z != 0)
        return;
    const int32_t to_holder = vector_angle(holder->x - man->x, holder->y - man->y);
    if (std::abs(angle_diff(man->facing, to_holder)) >= 41)
        return;
    // Falls with distance: 254 at 0, 128 at 192 and 1 at 384, so it stays positive over the whole
    // permitted reach.
    const int32_t priority = 254 - man->ball_distance * 254 / 385;
    if (priority >= 0)
        post_man_message(man, ACT_TACKLE, const_cast<PlayerSlot*>(holder), 0, holder->x, holder->y,
                         static_cast<uint16_t>(priority));
}

// The first man of each side to ask gets 1001 and the rest get at most 254. The caller must zero
// both flags before going through the men, and the order of asking decides who is sent.
void propose_go_for_ball(PlayerSlot* man, int32_t* first_side1, int32_t* first_side2)
{
    const MatchGlobals& g = match_globals;
    const BallState& b = ball_state;
    // A pass with a target is left to its receiver, and a kicked ball is not chased as a loose one
    // until it has bounced.
    if (static_cast<int16_t>(b.flight_flags) >= 128 && g.pass_target)
        return;
    if ((b.flight_flags & FLIGHT_KICKED) && b.bounce_count == 0)
        return;
    int32_t* given = man->side == 2 ? first_side2 : first_side1;
    if (!*given) {
        *given = 1;
        post_man_message(man, ACT_GO_FOR_BALL, nullptr, 0, 0, 0, 1001);
        return;
    }
    // Loses one for every 64 of distance: 6400 gives 154, and from 16320 on nothing is posted.
    const int32_t priority = 254 - (man->ball_distance >> 6);
    if (priority >= 0)
        post_man_message(man, ACT_GO_FOR_BALL, nullptr, 0, 0, 0, static_cast<uint16_t>(priority));
}

void run_to_role_spot(PlayerSlot* man, const FormationSpot* table)
{
    if (!man->team)
        return;
    // The man's place among the four key men selects the table entry, so the table needs at least
    // four. A man who is not among them gets no proposal.
    for (int k = 0; k < 4; ++k)
        if (man->team->key_men[k] == man->number) {
            post_man_message(man, ACT_RUN_TO_SPOT, nullptr, 0, mirrored(low16(table[k].x), man),
                             mirrored(low16(table[k].y), man), 1);
            return;
        }
}

void run_to_numbered_spot(PlayerSlot* man, const FormationSpots* table)
{
    if (!table)
        return;
    // His team's own table is in its own coordinates; any other is written
    // for side 2.
    const FormationSpot& s = table->spot[man->number % TEAM_SLOTS];
    const bool own = is_own_formation(man, table);
    post_man_message(man, ACT_RUN_TO_SPOT, nullptr, 0, own ? clamp16(s.x) : mirrored(s.x, man),
                     own ? clamp16(s.y) : mirrored(s.y, man), 1);
}

void run_to_formation_spot(PlayerSlot* man, const FormationSpot* table)
{
    // The table must have an entry for every slot number and is mirrored for side 1 without
    // checking whose it is.
    const FormationSpot& s = table[man->number % TEAM_SLOTS];
    post_man_message(man, ACT_RUN_TO_SPOT, nullptr, 0, mirrored(low16(s.x), man), mirrored(low16(s.y), man), 1);
}

void run_to_table_spot(PlayerSlot* man, const FormationSpot* table)
{
    // Coordinates are used exactly as written for both sides, so the caller must pass a table
    // already meant for this man's side.
    const FormationSpot& s = table[man->number % TEAM_SLOTS];
    post_man_message(man, ACT_RUN_TO_SPOT, nullptr, 0, low16(s.x), low16(s.y), 1);
}

void run_to_spot_near_mark(PlayerSlot* man, const FormationSpots* table, int k)
{
    const MatchGlobals& g = match_globals;
    int32_t x, y;
    // The spots are offsets from the mark. In his own team's table he uses his own slot; in any
    // other, entry k, mirrored for side 1. The table must not be null.
    if (is_own_formation(man, table)) {
        const FormationSpot& s = table->spot[man->number % TEAM_SLOTS];
        x = s.x;
        y = s.y;
    } else {
        const FormationSpot& s = table->spot[k % TEAM_SLOTS];
        x = mirrored(s.x, man);
        y = mirrored(s.y, man);
    }
    post_man_message(man, ACT_RUN_TO_SPOT, nullptr, 0, clamp16(x + g.mark_x), clamp16(y + g.mark_y), 255);
}

void run_to_spot_avoiding(PlayerSlot* man, const FormationSpots* table)
{
    if (!table)
        return;
    const FormationSpot& s = table->spot[man->number % TEAM_SLOTS];
    int32_t x = s.x, y = s.y;
    if (!is_own_formation(man, table)) {
        x = mirrored(x, man);
        y = mirrored(y, man);
    }
    // Changes x and y in place, in the man's real coordinates, so it has to follow the mirroring
    // and precede the clamp.
    adjust_spot_toward_ball(man, &x, &y);
    post_man_message(man, ACT_RUN_TO_SPOT, nullptr, 0, clamp16(x), clamp16(y), 1);
}

void propose_run_into_space(PlayerSlot* man, uint8_t dir, const int8_t* pattern1, const int8_t* pattern2)
{
    const MatchGlobals& g = match_globals;
    const PlayerSlot* holder = g.ball_holder;
    if (holder && approx_vector_length(holder->x - g.pickup_x, holder->y - g.pickup_y) > 3840) {
        const TeamRecord* team = holder->team;
        const int32_t draw = static_cast<int32_t>(game_random() & 255);
        // Once the holder has gone more than 3840 from his pickup point, most calls stop here: 200
        // lets 56 draws in 256 through. A computer holder's team facing humans at difficulty 100
        // needs 175, which lets 81 through.
        const int32_t needed = computer_against_human(team) ? 200 - g.difficulty / 4 : 200;
        if (draw < needed)
            return;
    }
    const int32_t s1 = scan_grid_pattern(man, pattern1, 1);
    // Identical patterns are scanned once, so the same men do not count twice.
    int32_t s2 = pattern1 == pattern2 ? 0 : scan_grid_pattern(man, pattern2, 2);
    if (!in_field(clamp16(man->x + fixed_sin(dir, 1024)), clamp16(man->y + fixed_cos(dir, 1024))))
        return;
    // Both flags raise the count that is halved below, which lowers the priority.
    if (s2 & 0x1000)
        s2 += 2;
    if (s2 & 0x8000)
        s2 += 1;
    int32_t bonus = 0;
    const bool attacking_half =
        man->side == 2 ? (man->x >= 1 && man->x < GOAL_LINE_X) : (man->x < 0 && man->x >= -(GOAL_LINE_X - 1));
    if (attacking_half) {
        if (s1 & 0x2000)
            bonus = 20;
        if (s2 & 0x2000)
            bonus = (s1 & 0x2000) ? 30 : 10;
    }
    // Crowding lowers the value, the first pattern weighing most: counts of 2 and 4 with no bonus
    // give 246 - 8 - 2 = 236. At difficulty 60 a computer team facing humans adds 40.
    int32_t priority = bonus - ((s2 >> 1) & 0x3ff) - (s1 & 0x7ff) * 4 + 246;
    if (computer_against_human(man->team))
        priority += 100 - g.difficulty;
    // Zero would lose to everything, so it is lifted to 1. A negative result is stored as it is
    // and loses when read back as signed.
    if (priority == 0)
        priority = 1;
    post_man_message(man, ACT_RUN_INTO_SPACE, nullptr, dir, 0, 0, static_cast<uint16_t>(priority));
}

uint8_t shot_angle_to_goal(const PlayerSlot* man)
{
    // The goal centre lies at y 0, so the angle needs only the man's own y negated.
    const int32_t goal_x = man->side == 2 ? GOAL_LINE_X : -(GOAL_LINE_X - 1);
    return static_cast<uint8_t>(vector_angle(goal_x - man->x, -man->y));
}

void carrier_consider_shot(PlayerSlot* man)
{
    if (match_globals.shot_cooldown)
        return;
    // Skill 20 stretches the range from 7680 at 0 to 12800 at 255; 128 gives 10250.
    int32_t range = 7680 + person_skill(man, 20) * 5120 / 255;
    if (man->contest_group)
        range += 1280;
    if (!in_goal_range(man, range, man->x, man->y))
        return;
    // Even with both skills at 0 this is at least 2250, or 1125 after the halving, so a shot still
    // outranks the 1001 of the first man sent for the ball.
    int32_t value = (person_skill(man, 21) >> 1) + (person_skill(man, 20) + 1125) * 2 +
                    static_cast<int32_t>(game_random() & 15);
    if (std::abs(man->x) < 18930)
        value /= 2;
    const auto aim = static_cast<uint8_t>(attribute_random_check(man, shot_angle_to_goal(man), 0, 1));
    // The target lies at full range along the chosen angle, not at the goal itself.
    const int16_t ax = clamp16(man->x + fixed_sin(aim, range));
    const int16_t ay = clamp16(man->y + fixed_cos(aim, range));
    post_man_message(man, ACT_SHOOT, nullptr, 32, ax, ay, static_cast<uint16_t>(value));
}

void propose_move_to(PlayerSlot* man, int16_t x, int16_t y)
{
    post_man_message(man, ACT_MOVE_TO_POINT, nullptr, 0, x, y, 255);
}

void propose_turn_back(PlayerSlot* man)
{
    // Needs a front count of exactly 1 and a speed along x of at least 22 either way.
    if (match_globals.holder_front_count == 1 && std::abs(man->velocity_x) >= 22)
        post_man_message(man, ACT_TURN_BACK, nullptr, 0, 0, 0, 228);
}

void propose_guard_spot(PlayerSlot* man, const int16_t* table)
{
    const int n = man->number % TEAM_SLOTS;
    // A higher skills[5] makes guarding less likely, and above 20 nothing is posted. The table is
    // flat, with x and y in turn for each slot.
    const int32_t priority = 20 - man->skills[5];
    if (priority >= 0)
        post_man_message(man, ACT_GUARD_SPOT, nullptr, 0, table[2 * n], table[2 * n + 1],
                         static_cast<uint16_t>(priority));
}

void propose_bump_man(PlayerSlot* man, PlayerSlot* other)
{
    const int32_t d = distance_to(man, other->x, other->y);
    if (d >= 385)
        return;
    // Same fall with distance as a tackle: 254 when touching, 1 at 384.
    const int32_t priority = 254 - d * 254 / 385;
    if (priority > 0)
        post_man_message(man, ACT_BUMP, other, 0, other->x, other->y, static_cast<uint16_t>(priority));
}

void propose_lead_man(PlayerSlot* man, PlayerSlot* other)
{
    post_man_message(man, ACT_FOLLOW_KICKER, other, 0, 0, 0, 1);
}

void place_men_at_spots(const FormationSpots* table)
{
    for_each_active([table](PlayerSlot* m) {
        const FormationSpot& s = table->spot[m->number % TEAM_SLOTS];
        int32_t x = s.x, y = s.y;
        // For side 1 a shared table is turned about the centre, but in PRE_MATCH only x is
        // flipped, so both sides then keep the same y.
        if (!is_own_formation(m, table) && m->side != 2) {
            x = -x;
            if (match_globals.match_state != PRE_MATCH)
                y = -y;
        }
        place_man_at_spot(m, x, y);
    });
}

int32_t pressure_ahead(PlayerSlot* man)
{
    return scan_grid_pattern(man, pressure_ahead_pattern[man->side == 2 ? 1 : 0], 1) & 0x27ff;
}

void set_grid_cell(GridPoint* point)
{
    // Maps the ground to a grid of 128 by 64 with its centre at 64, 32. A point at 7680, -5120
    // falls in cell 84, 22, and points outside are held to the edge cells.
    int32_t cx = (point->x / 256) * 2 / 3 + 64;
    int32_t cy = (point->y / 256) / 2 + 32;
    cx = cx < 0 ? 0 : (cx > 127 ? 127 : cx);
    cy = cy < 0 ? 0 : (cy > 63 ? 63 : cy);
    point->cell_x = static_cast<uint16_t>(cx);
    point->cell_y = static_cast<uint16_t>(cy);
}

// Ahead means at least 128 further in the direction a attacks, with the two within 4096 across the
// ground and a still short of the goal line.
int32_t man_ahead_of(const PlayerSlot* a, const PlayerSlot* b)
{
    if ((b->man_flags & (MAN_IN_BOTH_GRIDS | MAN_BUSY)) || std::abs(a->y - b->y) > 4096)
        return 0;
    if (a->side == 2)
        return a->x - b->x >= 128 && a->x < GOAL_LINE_X;
    return a->x - b->x <= -128 && a->x >= -(GOAL_LINE_X - 1);
}

// The count is taken around the point x, y, not around the man, who only supplies the team. A
// distance of exactly r is included, and busy opponents count as well.
int32_t count_opponents_near(const PlayerSlot* man, int16_t x, int16_t y, int32_t r)
{
    if (!man->team || !man->team->other_team)
        return 0;
    const TeamRecord* other = man->team->other_team;
    int32_t n = 0;
    for (int i = 0; i < men_in_use(); ++i)
        if (approx_vector_length(other->slots[i].x - x, other->slots[i].y - y) <= r)
            ++n;
    return n;
}
