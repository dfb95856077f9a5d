/*
 * Assigns men to places for a kick-out and answers which man and which point belong to a plan. A
 * choosing call first clears the team's claims, then goes through the plan's list in order, as a
 * rule giving each place to the nearest free man and marking him with stoppage_man and spot_index.
 * kickout_spot_of and kick_out_role_man read those marks, so they need the choosing call first and
 * the same plan. For the kicking side the chosen slots also go into kick_out_roles, through which
 * kickout_receiver finds its man.
 */
#include "match/kick_out_positions.h"
#include "match/match_flow.h"

#include "match/game_maths.h"
#include "match/interchange.h"
#include "match/match_setup.h"

// Rows are picked through role_set, so plans 0, 3 and 7 share row 0 and a later choice among them
// overwrites the earlier one. The entries are slot indices, meaningful only with the team that
// last chose.
uint8_t kick_out_roles[KICK_OUT_PLANS][KICKING_SPOTS];

namespace {

// clang-format off
const FormationSpot kicking_spots[7][KICKING_SPOTS] = {
    {{-23040, 5120}, {-23040, -5120}, {-16384, 2048}, {-15360, 5120}, {-15360, -5120}, {-12800, 0}, {-256, 12800},
     {-256, -12800}, {12032, 512}, {13312, 7680}, {13312, -7680}, {19968, 0}, {19200, 2560}, {19200, -2560},
     {-17920, -7680}, {-17920, 7680}, {-16384, -2048}},
    {{-20480, 7424}, {-20480, -7424}, {-11008, 512}, {-11008, -512}, {-12032, 640}, {-12288, -640}, {-12544, -768},
     {-12288, 768}, {-11776, 0}, {-256, 12800}, {-256, -12800}, {13312, 512}, {13312, 7680}, {13312, -7680},
     {19968, 0}, {19200, 2560}, {19200, -2560}},
    {{-12800, -5632}, {-20480, 7424}, {-20480, -7424}, {-10752, 8192}, {-9472, 9216}, {-9472, 7680}, {-10752, 7168},
     {-256, 12800}, {-256, -12800}, {13312, 0}, {13312, 7680}, {17920, -9472}, {19968, 0}, {19200, 2560},
     {19200, -2560}, {-11264, 9216}, {-11264, 5632}},
    {{-20480, 7424}, {-20480, -7424}, {-13568, 768}, {-12288, 512}, {-12288, -512}, {-13056, 0}, {-256, 12800},
     {-256, -12800}, {13312, 1024}, {13312, 7680}, {13312, -7680}, {19968, 0}, {19200, 2560}, {19200, -2560},
     {-13824, -1536}, {-13312, 1280}, {-13568, -640}},
    {{-20736, 1792}, {-12032, 2560}, {-12032, -2560}, {-8192, 2816}, {-8192, -2816}, {-4352, 3072}, {-4352, -3072},
     {-20224, 1280}, {-20480, 7424}, {-20480, -7424}, {13312, 7680}, {13312, -7680}, {-256, 12800}, {-256, -12800},
     {13312, 0}, {19968, 0}, {19200, 2560}},
    {{-16896, 2048}, {-16896, -2048}, {-16128, 2304}, {-16128, -2304}, {-21760, 6400}, {-21760, -6400}, {-14336, 768},
     {-13824, 0}, {12032, 512}, {13312, 7680}, {13312, -7680}, {19968, 0}, {19200, 2560}, {19200, -2560},
     {-13312, -768}, {-12800, 1280}, {-13056, 1280}},
    {{-7680, 5120}, {-20480, 7424}, {-20480, -7424}, {-10752, -8192}, {-9472, -9216}, {-9472, -7680}, {-10752, -7168},
     {-256, -12800}, {-256, -12800}, {13312, 0}, {13312, 7680}, {17920, -9472}, {19968, 0}, {19200, 2560},
     {19200, -2560}, {-11264, -9216}, {-11264, -5632}},
};
// Places for the side facing the kick, in that team's own side 2 frame. Positive x is the end it
// attacks, which is where the other team kicks out from; the kicking lists, in the kicker's own
// frame, have that same end at negative x.
const FormationSpot oppose_0[] = {{-23040, 5120}};
const FormationSpot oppose_1[] = {{16640, 0}, {16640, 5120}, {16640, -5120}, {15360, 4352}};
const FormationSpot oppose_2[] = {{15360, 4352}, {15360, -4352}, {17920, 4352}, {17920, -4352}, {15360, 0}};
const FormationSpot oppose_3[] = {{15360, 0}, {15360, 4352}, {15360, -4352}, {17920, 0}, {17920, 5120},
                                  {17920, -5120}, {19200, 0}};
const FormationSpot oppose_4[] = {{19200, 0}, {14080, 0}, {14080, 4352}, {14080, -4352}, {16640, 0},
                                  {16640, 5120}, {16640, -5120}, {19200, 5888}, {19200, -5888}, {19200, 3328}};
const FormationSpot oppose_5[] = {{19200, 3328}, {14080, 2560}, {14080, -2560}, {14080, 5120}, {14080, -5120},
                                  {16640, 2816}, {16640, -2816}, {16640, 5888}, {16640, -5888}, {17920, 3328},
                                  {17920, -3328}, {17920, 6400}, {17920, -6400}};
// clang-format on
const FormationSpot* const oppose_lists[KICK_OUT_PLANS] = {oppose_0, oppose_1, oppose_2, oppose_3,
                                                           oppose_4, oppose_5, oppose_4, oppose_5};
// One less than each list's length, because the last place is used only when there is no man on
// the mark. Plan 1 lists four places: three are filled with him there, four without.
const int32_t oppose_counts[KICK_OUT_PLANS] = {0, 3, 4, 6, 9, 12, 9, 12};

const FormationSpot options_1[] = {{-12800, 6400}, {-12800, -6400}, {-15360, 7680}, {-15360, -7680}};
const FormationSpot options_4[] = {{-10240, 0},     {-11520, 11520}, {-11520, -11520}, {-7680, 11520},
                                   {-7680, -11520}, {-3840, 11520},  {-3840, -11520}};
const FormationSpot options_5[] = {{-17408, 8192}, {-17408, -8192}, {-16640, 8448}, {-16640, -8448}};
const FormationSpot options_6[] = {{-15360, 8960}};

struct OptionList {
    const FormationSpot* points;
    int32_t count;
};
const OptionList option_lists[KICK_OUT_PLANS] = {{nullptr, 0}, {options_1, 4}, {nullptr, 0}, {nullptr, 0},
                                                 {options_4, 7}, {options_5, 4}, {options_6, 1}, {nullptr, 0}};

// Role list index of a plan, and where its receivers and extra men start in
// claim order: receivers, then extra.
const int32_t role_set[KICK_OUT_PLANS] = {0, 1, 2, 0, 4, 5, 6, 0};
struct RoleSpan {
    int32_t first, count;
};
// Plan 1's {2, 6} puts role 0 at claimed place 2 and role 5 at place 7. It has four option points,
// so roles 0 to 3 are its receivers and 4 and 5 its extra men.
const RoleSpan role_spans[KICK_OUT_PLANS] = {{0, 0}, {2, 6}, {0, 1}, {0, 0}, {0, 8}, {0, 4}, {0, 1}, {0, 0}};

int32_t clamp_plan(int32_t plan) { return plan < 0 ? 0 : (plan > 7 ? 7 : plan); }

// Picks the best man for this one place only, so the order of a list settles which place gets
// first call. Distance runs from his formation_tables spot, not from his current x and y, and
// equal distances go to the lower slot. Returns -1 when nobody is free.
int32_t claim(TeamRecord* team, const FormationSpot& spot, const PlayerSlot* excluded)
{
    int32_t n = match_globals.men_per_team;
    if (n > GROUND_MEN)
        n = GROUND_MEN; // bench men never take a kick-out spot
    const int t = team == &team_records[1] ? 1 : 0;
    // The lists are written for a team on side 2 (defending the goal at
    // negative x); a man's home spot is where he stands, mirrored with his
    // team's end, so on side 1 it is turned into the lists' frame. Measured
    // as stored against the lists as stored, a side-1 team gave the spots by
    // the kicker's goal to the men at the far end, who ran the length of the
    // ground to them.
    const int32_t sign = team->side == 1 ? -1 : 1;
    int32_t best = -1, best_d = 0;
    for (int32_t i = 0; i < n; ++i) {
        const PlayerSlot* man = &team->slots[i];
        if (man->busy_flag || is_queued_for_interchange(man) || man->stoppage_man || man == excluded ||
            (man->man_flags & MAN_OUT_OF_PLAY))
            continue;
        const FormationSpot& home = formation_tables[t].spot[i];
        // On side 1 a home spot of (12800, -2048) is compared as (-12800, 2048).
        const int32_t d = vector_length(sign * home.x - spot.x, sign * home.y - spot.y);
        if (best < 0 || d < best_d) {
            best = i;
            best_d = d;
        }
    }
    return best;
}

// Has to run before new claims are made, because claim passes over men whose stoppage_man is still
// set.
void clear_claims(TeamRecord* team)
{
    const int n = men_in_use();
    for (int i = 0; i < n; ++i) team->slots[i].stoppage_man = 0;
}

void hold_spot(PlayerSlot* man, int32_t index)
{
    man->stoppage_man = 1;
    man->spot_index = static_cast<uint8_t>(index);
}

} // namespace

// Passes over controlled_man_a; when that is null, nobody is excluded on this ground.
int32_t claim_nearest_player(TeamRecord* team, const FormationSpot& spot)
{
    return claim(team, spot, match_globals.controlled_man_a);
}

int32_t claim_nearest_opponent_for_spot(TeamRecord* team, const FormationSpot& spot)
{
    return claim(team, spot, match_globals.controlled_man_b);
}

// A plan outside 0 to 7 is not clamped here, as it is in choose_oppose_kickout_positions: the old
// claims are cleared and nothing is assigned.
void choose_kickout_positions(TeamRecord* team, int32_t plan)
{
    clear_claims(team);
    if (plan < 0 || plan > 7)
        return;
    const FormationSpot* spots = kicking_spots[plan == 7 ? 0 : plan];
    uint8_t* roles = kick_out_roles[role_set[plan]];
    for (int32_t i = 0; i < KICKING_SPOTS; ++i) {
        const int32_t slot = claim_nearest_player(team, spots[i]);
        if (slot < 0)
            return;
        hold_spot(&team->slots[slot], i);
        roles[i] = static_cast<uint8_t>(slot);
    }
}

void choose_oppose_kickout_positions(TeamRecord* team, int32_t plan)
{
    plan = clamp_plan(plan);
    PlayerSlot* on_mark = match_globals.controlled_man_b;
    const int32_t n = oppose_counts[plan] + (on_mark ? 0 : 1);
    clear_claims(team);
    const FormationSpot* spots = oppose_lists[plan];
    for (int32_t i = 0; i < n; ++i) {
        // The man on the mark takes plan 7's first place; without one it is
        // claimed like any other.
        if (plan == 7 && i == 0 && on_mark && on_mark->team == team) {
            hold_spot(on_mark, 0);
            continue;
        }
        const int32_t slot = claim_nearest_opponent_for_spot(team, spots[i]);
        if (slot < 0)
            return; // too few free men: the rest of the places stay empty
        hold_spot(&team->slots[slot], i);
    }
}

// For the opposing side the count covers the whole list, one more than oppose_spot_count, so an
// index held when no man was on the mark still resolves.
const FormationSpot* kickout_spot_list(int32_t kicking, int32_t plan, int32_t* count)
{
    plan = clamp_plan(plan);
    if (kicking) {
        *count = KICKING_SPOTS;
        return kicking_spots[plan == 7 ? 0 : plan];
    }
    *count = oppose_counts[plan] + 1;
    return oppose_lists[plan];
}

int32_t oppose_spot_count(int32_t plan) { return oppose_counts[clamp_plan(plan)]; }

// Takes the plan from setup_choice, which must still be the one the places were claimed with, or
// the index would refer to another list. The point comes back in the lists' side 2 frame, not
// turned for side 1.
const void* kickout_spot_of(PlayerSlot* man, int32_t routine)
{
    if (!man->team || !man->stoppage_man)
        return nullptr;
    int32_t n = 0;
    const FormationSpot* list = kickout_spot_list(routine == 0, man->team->setup_choice, &n);
    return man->spot_index < n ? &list[man->spot_index] : nullptr;
}

PlayerSlot* kick_out_role_man(TeamRecord* team, int32_t plan, int32_t role)
{
    plan = clamp_plan(plan);
    const RoleSpan& span = role_spans[plan];
    if (role < 0 || role >= span.count)
        return nullptr;
    const uint8_t slot = kick_out_roles[role_set[plan]][span.first + role];
    if (slot >= GROUND_MEN)
        return nullptr;
    PlayerSlot* man = &team->slots[slot];
    // A table entry can outlast the claim behind it, for instance after clear_claims, so a man
    // with no current claim is not returned.
    return man->stoppage_man ? man : nullptr;
}

// Option points and a plan's first roles run in step, so one choice picks both the man here and
// the point in kickout_option_point.
PlayerSlot* kickout_receiver(TeamRecord* team, int32_t plan, int32_t choice)
{
    plan = clamp_plan(plan);
    if (choice < 0 || choice >= option_lists[plan].count)
        return nullptr;
    return kick_out_role_man(team, plan, choice);
}

// A choice out of range falls back to the first point, while a plan without points gives the
// centre of the ground.
FormationSpot kickout_option_point(int32_t plan, int32_t choice)
{
    const OptionList& list = option_lists[clamp_plan(plan)];
    if (!list.count)
        return {0, 0};
    if (choice < 0 || choice >= list.count)
        choice = 0;
    return list.points[choice];
}

int32_t kick_out_plan_of_state(int32_t state)
{
    static const int8_t plans[7] = {1, 2, 3, 4, 5, 6, 0}; // 59/60, 61/62, ... 71/72
    if (state == KICK_OUT_FORMING_PLAN_7)
        return 7;
    if (state < KICK_OUT_FORMING_FIRST || state > KICK_OUT_KICKED_LAST)
        return -1;
    // States come in pairs: 63 and 64 both halve to index 2, plan 3, and 71 and 72 to index 6,
    // plan 0.
    return plans[(state - 59) / 2];
}
