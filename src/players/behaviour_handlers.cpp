// The behaviour rows: the handler each row runs for the buttons that went off (row A) or came on
// (row B); the handlers live by group in the behaviour_*.cpp files beside this one. Also the
// globals they share and the few handlers that belong to no group.
#include "players/behaviour_handlers.h"

#include "match/formation.h"
#include "match/game_maths.h"
#include "match/match_flow.h"
#include "players/contest_groups.h"
#include "players/team_ai.h"

#include <initializer_list>

int32_t event_count = 0;
int32_t camera_mode = 0, stored_camera_mode = 0;

int32_t within_distance(const PlayerSlot* a, const PlayerSlot* b, int32_t d)
{
    return vector_length(b->x - a->x, b->y - a->y) <= d;
}

void reset_team_contests(TeamRecord* team)
{
    for (int i = 0; i < GROUND_MEN; ++i) {
        PlayerSlot& m = team->slots[i];
        if (ContestGroup* g = m.contest_group)
            contest_clear(g);
    }
    for (int k = 0; k < 4; ++k) {
        const uint8_t n = team->key_men[k];
        if (n >= TEAM_SLOTS)
            continue;
        ContestGroup* g = free_group_for(team);
        if (!g || g->men[0])
            for (ContestGroup& c : controllers)
                if (!c.men[0] && !c.present) {
                    g = &c;
                    break;
                }
        if (!g || g->men[0])
            return;
        PlayerSlot* m = &team->slots[n];
        g->men[0] = m;
        m->contest_group = g;
        m->man_flags |= MAN_IN_CONTEST;
        g->menu_scratch = team->side == 2 ? 64 : 192;
    }
}

void team_contests_reset(TeamRecord* team) { reset_team_contests(team); }

void place_for_practice()
{
    for (TeamRecord& t : team_records)
        for (int i = 0; i < men_in_use(); ++i) place_man_at_spot(&t.slots[i], -5120, 0);
    place_man_at_spot(&team_records[0].slots[0], 0, 0);
    team_records[0].slots[0].facing = 64;
    give_ball_to(&team_records[0].slots[0]);
    place_man_at_spot(&team_records[1].slots[0], 5120, 0);
}

void facing_default(PlayerSlot* man) { man->wanted_facing = man->side == 1 ? 192 : 64; }
void count_event() { ++event_count; }

// ---- The rows ----

namespace {
using H = BehaviourHandler;
struct Rows {
    H a[BEHAVIOUR_ROWS][BEHAVIOUR_SLOTS] = {};
    H b[BEHAVIOUR_ROWS][BEHAVIOUR_SLOTS] = {};
    Rows()
    {
        for (int r : {0, 1, 2, 13, 15, 16}) a[r][0] = steer_controlled_man;
        a[3][0] = steer_loose_ball_man;
        for (int r : {4, 5})
            for (int s = 0; s <= 6; ++s) a[r][s] = clear_in_contest_flag;
        for (int r : {6, 21, 22, 23, 24, 31, 32}) a[r][0] = steer_kick_run_up;
        for (int r : {7, 17}) a[r][0] = check_play_on;
        a[10][0] = steer_loose_ball_man;
        a[10][1] = fight_move_a;
        a[10][2] = fight_move_b;
        a[10][3] = argue_not_guilty;
        a[10][4] = fight_move_c;
        a[10][8] = fight_move_e;
        a[10][12] = fight_move_d;

        b[0][1] = kick_or_pass;
        b[0][2] = handball_to_man;
        b[0][4] = switch_contest_man;
        b[0][8] = toggle_camera_mode;
        b[1][1] = resolve_contest;
        b[1][4] = switch_contest_man;
        b[2][1] = resolve_contest;
        b[2][2] = tackle_or_smother;
        b[2][4] = switch_contest_man;
        b[2][6] = bump_opponent;
        b[2][8] = smother_kick;
        b[3][2] = spoil_or_mark;
        b[3][4] = switch_contest_man;
        b[3][6] = bump_opponent;
        b[3][8] = punch_ball_on;
        b[3][12] = fight_move_a;
        b[4][1] = resolve_contest;
        for (int s = 1; s <= 6; ++s) b[5][s] = clear_in_contest_flag;
        b[6][1] = take_kick_36;
        b[6][2] = choose_short_target;
        b[6][4] = choose_long_target;
        b[7][0] = check_play_on;
        b[7][1] = kick_or_pass;
        b[7][2] = handball_to_man;
        b[8][1] = clear_action;
        b[8][4] = choose_teammate_reset;
        b[9][2] = mark_stand;
        auto fill = [&](int r, H zero, H rest) {
            b[r][0] = zero;
            for (int s = 1; s < 16; ++s) b[r][s] = rest;
        };
        fill(11, stoppage_choice_step, confirm_stoppage_choice);
        fill(12, option_choice_step, confirm_option_choice);
        for (int r : {13, 15, 16})
            for (int s = 2; s < 16; ++s) b[r][s] = punch_ball_on;
        fill(14, throw_in_choice_step, confirm_throw_in_choice);
        for (int s = 1; s < 16; ++s) b[17][s] = mark_stand;
        fill(18, kick_out_choice_step, confirm_kick_out_choice);
        for (int r : {19, 20}) {
            b[r][0] = kick_out_choice_step;
            b[r][1] = kick_out_option_0;
            b[r][2] = kick_out_option_1;
            b[r][4] = kick_out_option_2;
            b[r][8] = kick_out_option_3;
        }
        for (int r : {21, 22, 23, 24, 31, 32}) fill(r, kick_out_choice_step, take_kick_out);
        for (int r : {25, 26}) fill(r, kick_out_choice_step, kick_out_option_0b);
        for (int r : {27, 28}) {
            b[r][0] = kick_out_choice_step;
            b[r][1] = b[r][4] = kick_out_option_0c;
            b[r][2] = b[r][8] = kick_out_option_1c;
        }
        for (int r : {29, 30}) fill(r, kick_out_choice_step, kick_out_option_3b);
        fill(33, kick_out_choice_step, end_of_kick_out);
        fill(34, coin_call_step, confirm_coin_call);
        fill(35, toss_choice_step, confirm_toss_choice);
    }
};
const Rows rows;
} // namespace

const BehaviourHandler (&behaviour_rows_a)[BEHAVIOUR_ROWS][BEHAVIOUR_SLOTS] = rows.a;
const BehaviourHandler (&behaviour_rows_b)[BEHAVIOUR_ROWS][BEHAVIOUR_SLOTS] = rows.b;
