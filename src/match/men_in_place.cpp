// Whether the men stand ready for a state: in place for its restart, or a kick-out plan's key men on their spots.
#include "match/game_maths.h"
#include "match/kick_out_positions.h"
#include "match/match_flow.h"
#include "match/match_records.h"
#include "match/state_entry_common.h"
#include "players/movement.h"

using namespace state_entry_common;

namespace {

template <class Waits>
int32_t kick_out_men_in_place_walk(Waits&& waits);

// The walk's men who count toward a state's number of men ready only once
// they stand ready, and are not waited on by name: a man escorting another,
// ready once beside him. When the number falls short they are named too.
struct Uncounted {
    PlayerSlot* men[2 * TEAM_SLOTS];
    int32_t n = 0;
    bool short_of_count = false;
};

// The walk of the men a state's readiness waits on. Each man it still waits
// for is handed to `waits`: false from it ends the walk there, the state not
// ready (all the readiness asks), true walks on to name them all.
template <class Waits>
int32_t men_in_place_walk(int32_t s, Waits&& waits, Uncounted* uncounted = nullptr)
{
    MatchGlobals& m = match_globals;
    if (s >= KICK_OUT_FORMING_FIRST && s <= KICK_OUT_FORMING_PLAN_7)
        return kick_out_men_in_place_walk(waits);
    int32_t count = m.selected_man ? 1 : 0;
    bool all = true;
    for (int i = 0; i < m.active_men_count; ++i) {
        PlayerSlot* man = m.active_men[i];
        if (busy(man))
            continue;
        // The line-up waits for the 36 men of the ground; a bench man who
        // cannot find his place in the crowd holds nothing up.
        if (s == PRE_MATCH && man->number >= FIRST_BENCH_SLOT && !man->arrived)
            continue;
        if (out_of_play(man) && !man->arrived)
            ++count;
        if (in_place(man)) {
            ++count;
        } else if (man->action == ACT_ESCORT) {
            if (man->target_man && approx_vector_length(man->target_man->x - man->x, man->target_man->y - man->y) <= 768)
                ++count;
            else if (uncounted)
                uncounted->men[uncounted->n++] = man;
        } else if (!(man->man_flags & MAN_IN_CONTEST) && !out_of_play(man) && s != BOUNCE_SIREN &&
                   s != CENTRE_BOUNCE_READY && s != THROW_IN_READY && man != m.selected_man) {
            all = false;
            if (!waits(man))
                return 0;
        }
    }
    // The men of a list (the ball-up men, a throw-in's, the key men); false
    // once the walk ends.
    auto in_place_all = [&waits, &all](PlayerSlot* const* list, int n) {
        for (int k = 0; k < n; ++k)
            if (list[k] && !in_place(list[k])) {
                all = false;
                if (!waits(list[k]))
                    return false;
            }
        return true;
    };
    // Whether the men ready are enough.
    auto enough = [&count, uncounted](int32_t need) {
        if (count < need && uncounted)
            uncounted->short_of_count = true;
        return count >= need;
    };
    switch (s) {
    case QUARTER_START:
    case CENTRE_BOUNCE_SETUP:
    case NEXT_PERIOD:
        return enough(35) && all;
    case CENTRE_BOUNCE_READY:
        return all;
    case BREAK:
    case FULL_TIME:
        return enough(1) && all;
    case PRE_MATCH:
        return enough(36) && all;
    case OUT_OF_BOUNDS:
    case THROW_IN_READY:
        in_place_all(m.stoppage_men[0], 3);
        return all;
    case BALL_UP_SETUP:
    case BALL_UP:
    case BALL_UP_READY:
        if (in_place_all(m.ball_up_men[0], 3))
            in_place_all(m.ball_up_men[1], 3);
        return all;
    case BOUNCE_SIREN:
        for (TeamRecord& team : team_records) {
            constexpr int KEY_MEN = sizeof team.key_men / sizeof team.key_men[0];
            PlayerSlot* key[KEY_MEN] = {};
            for (int k = 0; k < KEY_MEN; ++k)
                if (team.key_men[k] < GROUND_MEN)
                    key[k] = &team.slots[team.key_men[k]];
            if (!in_place_all(key, KEY_MEN))
                break;
        }
        return all;
    default: {
        const int32_t humans = team_records[0].human_count + team_records[1].human_count;
        const int32_t queued = team_records[0].queued_interchange_count + team_records[1].queued_interchange_count;
        return enough(36 - humans - queued) && all;
    }
    }
}

template <class Waits>
int32_t kick_out_men_in_place_walk(Waits&& waits)
{
    MatchGlobals& m = match_globals;
    const PlayerSlot* kicker = m.controlled_man_a;
    if (!kicker || !kicker->team)
        return 0;
    TeamRecord* team = kicker->team;
    bool all = true;
    // The plan stands when its key men do: its receivers and extra men (the
    // role lists); the rest of the team takes its places as the kick goes.
    // Each counts as every restart counts its men: in place.
    switch (m.match_state) {
    case KICK_OUT_FORMING_PLAN_3: case KICK_OUT_KICKED_PLAN_3: case KICK_OUT_FORMING_PLAN_0: case KICK_OUT_KICKED_PLAN_0:
        for (int i = 0; i < GROUND_MEN; ++i) {
            PlayerSlot& man = team->slots[i];
            if (approx_vector_length(man.target_x - kicker->x, man.target_y - kicker->y) <= 15360 && !in_place(&man)) {
                all = false;
                if (!waits(&man))
                    return 0;
            }
        }
        return all ? 1 : 0;
    case KICK_OUT_FORMING_PLAN_1:
    case KICK_OUT_KICKED_PLAN_1:
    case KICK_OUT_FORMING_PLAN_2:
    case KICK_OUT_KICKED_PLAN_2:
    case KICK_OUT_FORMING_PLAN_4:
    case KICK_OUT_KICKED_PLAN_4:
    case KICK_OUT_FORMING_PLAN_5:
    case KICK_OUT_KICKED_PLAN_5:
    case KICK_OUT_FORMING_PLAN_6:
    case KICK_OUT_KICKED_PLAN_6: {
        const int32_t plan = kick_out_plan_of_state(m.match_state);
        for (int r = 0; r < KICKING_SPOTS; ++r) {
            PlayerSlot* man = kick_out_role_man(team, plan, r);
            if (man && !in_place(man)) {
                all = false;
                if (!waits(man))
                    return 0;
            }
        }
        return all ? 1 : 0;
    }
    default:
        return 1;
    }
}

bool stop_at_first(PlayerSlot*) { return false; }

} // namespace

int32_t men_in_place_for_state(int32_t s) { return men_in_place_walk(s, stop_at_first); }

int32_t kick_out_men_in_place() { return kick_out_men_in_place_walk(stop_at_first); }

int32_t men_awaited_for_state(int32_t s, PlayerSlot** men, int32_t room)
{
    int32_t n = 0;
    Uncounted uncounted;
    men_in_place_walk(
        s,
        [&](PlayerSlot* man) {
            if (n < room)
                men[n++] = man;
            return true;
        },
        &uncounted);
    if (uncounted.short_of_count)
        for (int32_t i = 0; i < uncounted.n && n < room; ++i)
            men[n++] = uncounted.men[i];
    return n;
}
