// The start of a period and the wait for the coin toss, and the men put back on their spots.
#include "match/ball.h"
#include "match/formation.h"
#include "match/game_maths.h"
#include "match/match_flow.h"
#include "match/match_hooks.h"
#include "match/match_records.h"

void start_period()
{
    MatchGlobals& m = match_globals;
    if (!m.flow_flags)
        return;
    place_ball(0, 0);
    if (!(m.flow_flags & (QUARTER_2 | QUARTER_3 | QUARTER_4 | FLOW_KEEP_A)))
        set_match_state(PRE_MATCH);
    else
        set_match_state(CENTRE_BOUNCE_SETUP);
}

void run_coin_toss_wait()
{
    MatchGlobals& m = match_globals;
    for (int u = GOAL_UMPIRE_1; u <= GOAL_UMPIRE_2; ++u) {
        PlayerSlot& g = official_slots[u];
        g.arrived = 1;
        g.move_dx = g.move_dy = g.path_dx = g.path_dy = 0;
        g.velocity_x = g.velocity_y = 0;
    }
    if (!(m.flow_flags & FLOW_KEEP_A))
        return;
    TeamRecord& toss = team_records[m.toss_winner & 1];
    if (toss.human_count && !m.pre_match_skipped) {
        // The winner now chooses an end, starting from the first; the call it
        // may have made is spent.
        toss.end_choice = 0;
        toss.toss_call = 1;
        toss.overlay.toss_done = 0;
        toss.overlay.slide_timer = 0;
        presentation::init_team_overlay(&toss, OVERLAY_TOSS_CHOICE, 2);
    }
    set_match_state(COIN_TOSS);
}

void reset_men_marks()
{
    for (TeamRecord& team : team_records)
        for (int i = 0; i < men_in_use(); ++i) {
            PlayerSlot& man = team.slots[i];
            man.target_x = clamp16(team.formation_spots->spot[i].x);
            man.target_y = clamp16(team.formation_spots->spot[i].y);
            man.move_dx = man.move_dy = man.path_dx = man.path_dy = 0;
            man.arrived = 1;
        }
}
