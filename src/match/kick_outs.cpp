/*
 * Moves the men through a kick-out, from the set-up to the kick and the fight for the ball where
 * it lands. The set-up pass draws plans for teams without a person and sends the kicker for the
 * ball. After it the handler table runs one function for the odd, forming states and another for
 * the even, kicked states. Both begin with the same placing pass, and the kicked one then adds
 * leads, shepherding, the kick itself and the landing contest. They share match_globals,
 * ball_state and the two team records; a team's setup_chosen flag must be set before its plan
 * counts as settled.
 */
#include "match/kick_outs.h"
#include "match/match_flow.h"

#include "match/ball.h"
#include "match/formation.h"
#include "match/game_maths.h"
#include "match/ground.h"
#include "match/kick_out_positions.h"
#include "match/man_behaviours.h"
#include "match/match_hooks.h"
#include "match/match_setup.h"
#include "match/proposals.h"
#include "match/set_kicks.h"
#include "match/stoppages.h"
#include "players/behaviour_handlers.h"
#include "players/man_queries.h"
#include "players/movement.h"
#include "players/occupancy.h"
#include "players/team_ai.h"

#include <cstdlib>
#include <initializer_list>

namespace {

MatchGlobals& G() { return match_globals; }

PlayerSlot* kicker() { return G().controlled_man_a; }

// Falls back to the first team record when no side matches awarded_side, so callers can use the
// result without a null test.
TeamRecord* kicking_team()
{
    for (TeamRecord& t : team_records)
        if (t.side == G().awarded_side)
            return &t;
    return &team_records[0];
}

bool kicks(const PlayerSlot* m) { return m->side == G().awarded_side; }

bool kicker_ready() { return kick_out_kicker_ready() != 0; }

// The comparison is strict in both directions: with a mark of 100, a clock running up is past it
// from 101 and one running down from 99.
bool clock_past(int32_t mark)
{
    const MatchGlobals& g = G();
    return (g.flow_flags & TIME_ON) ? g.period_clock > mark : g.period_clock < mark;
}

// The mark `ticks` after the clock stood at `start`, whichever way it runs.
int32_t mark_after(int32_t start, int32_t ticks) { return (G().flow_flags & TIME_ON) ? start + ticks : start - ticks; }

// Angles run 0 to 255 for a full turn and the sine gives x, so 64 looks along positive x and 192
// along negative x. Side 2 defends the goal at negative x and therefore looks out along 64.
uint8_t facing_out(const TeamRecord* t) { return t->side == 2 ? 64 : 192; }

// Marks the team as chosen as well as storing the plan, so the set-up pass does not draw again on
// its next call. The choice is stored before the spots are handed out.
void draw_plan(TeamRecord& team, bool kicking_plan)
{
    // The mask gives 0 to 7 and a 7 is folded into 0, so plan 0 comes up two times in eight, plans
    // 1 to 6 once each, and plan 7 is not drawn here.
    int32_t plan = static_cast<int32_t>(game_random() & 7);
    if (plan == 7)
        plan = 0;
    team.setup_choice = static_cast<int8_t>(plan);
    team.setup_chosen = 1;
    if (kicking_plan)
        choose_kickout_positions(&team, plan);
    else
        choose_oppose_kickout_positions(&team, plan);
}

// A lead target written for side 2; lead_to turns it round for side 1.
struct LeadSpot {
    int32_t x, y;
};
// Indexed directly by role, 0 to 3, so the order of the entries decides who runs where.
const LeadSpot leads_60[4] = {{-12800, 6400}, {-12800, -6400}, {-15360, 7680}, {-15360, -7680}};
// Belongs to roles 1 to 6, so the caller takes one off the role before indexing.
const LeadSpot leads_66[6] = {{-11520, 11520}, {-11520, -11520}, {-7680, 11520},
                              {-7680, -11520}, {-3840, 11520},  {-3840, -11520}};
const LeadSpot leads_68[4] = {{-17408, 8192}, {-17408, -8192}, {-16640, 8448}, {-16640, -8448}};
const LeadSpot leads_70[1] = {{-15360, 8960}};

// Both coordinates change sign for side 1, which turns the spot half round the centre of the
// ground: (-12800, 6400) becomes (12800, -6400).
void lead_to(PlayerSlot* m, const LeadSpot& s, uint16_t priority)
{
    const int32_t sign = m->side == 1 ? -1 : 1;
    post_man_message(m, ACT_MEET_BALL, nullptr, 0, clamp16(sign * s.x), clamp16(sign * s.y), priority);
}

// Searches only the first `roles` roles of the plan. The callers pass the number of roles they
// have a job for, so a man with a later role gets -1 and is treated like one without a role.
int role_of(const PlayerSlot* m, int32_t plan, int roles)
{
    for (int r = 0; r < roles; ++r)
        if (kick_out_role_man(m->team, plan, r) == m)
            return r;
    return -1;
}

// Gives a teammate of the kicker his job in the kicked states. Until the lead time, and in plans
// that have no leads, he simply keeps to his kick-out place; afterwards his role in the plan
// decides. Every case ends in the ordinary placing for men without a special role.
void kicked_teammate(PlayerSlot* m, int32_t state, bool lead_time)
{
    const int32_t plan = kick_out_plan_of_state(state);
    if (!lead_time || !(state == KICK_OUT_KICKED_PLAN_1 || state == KICK_OUT_KICKED_PLAN_4 ||
                        state == KICK_OUT_KICKED_PLAN_5 || state == KICK_OUT_KICKED_PLAN_6)) {
        place_kick_out_teammate(m);
        return;
    }
    switch (state) {
    case KICK_OUT_KICKED_PLAN_1: {
        const int r = role_of(m, plan, 6);
        if (r >= 0 && r < 4)
            lead_to(m, leads_60[r], 10);
        else if (r == 4 || r == 5) {
            // Roles 4 and 5 shield roles 0 and 1, hence the subtraction of 4. If nobody holds the
            // shielded role, the order carries the man's own position so that it still has a valid
            // point.
            PlayerSlot* mate = kick_out_role_man(m->team, plan, r - 4);
            post_man_message(m, ACT_SHEPHERD, mate, 0, mate ? mate->x : m->x, mate ? mate->y : m->y, 255);
        } else
            place_kick_out_teammate(m);
        break;
    }
    case KICK_OUT_KICKED_PLAN_4: {
        const int r = role_of(m, plan, 8);
        PlayerSlot* r7 = kick_out_role_man(m->team, plan, 7);
        // Role 0 runs in two legs around role 7. For side 2 with role 7 at y 1000, he first runs
        // at his own x towards y 488; once his y is below 1000 he turns for (-14322, 0). Side 1
        // does the same with the signs reversed. With nobody in role 7 he goes to his ordinary
        // place instead.
        if (r == 0 && r7) {
            const bool s1 = m->side == 1;
            if (s1 ? m->y > r7->y : m->y < r7->y) {
                post_man_message(m, ACT_MOVE_TO_POINT, nullptr, 0, static_cast<int16_t>(s1 ? 14322 : -14322), 0,
                                 10000);
                m->effort = 100;
            } else {
                post_man_message(m, ACT_MOVE_TO_POINT, nullptr, 0, m->x, clamp16(s1 ? r7->y + 512 : r7->y - 512),
                                 10000);
            }
        } else if (r >= 1 && r <= 6) {
            lead_to(m, leads_66[r - 1], 255);
        } else if (r == 7) {
            // Role 7 shields role 0 once he is past him on his side.
            PlayerSlot* r0 = kick_out_role_man(m->team, plan, 0);
            if (r0 && (m->side == 1 ? m->y > r0->y : m->y < r0->y))
                post_man_message(m, ACT_SHEPHERD, r0, 0, r0->x, r0->y, 255);
            else
                place_kick_out_teammate(m);
        } else {
            place_kick_out_teammate(m);
        }
        break;
    }
    case KICK_OUT_KICKED_PLAN_5: {
        const int r = role_of(m, plan, 4);
        if (r >= 0)
            lead_to(m, leads_68[r], 10);
        else
            place_kick_out_teammate(m);
        break;
    }
    // The test at the top lets just four states through, so this case is plan 6, where role 0 is
    // the one man who leads.
    default: {
        if (role_of(m, plan, 1) == 0)
            lead_to(m, leads_70[0], 10);
        else
            place_kick_out_teammate(m);
        break;
    }
    }
}

} // namespace

int16_t goal_square_x(const PlayerSlot* m) { return static_cast<int16_t>(m->side == 2 ? -23794 : 23794); }

// All the conditions must hold in the same call: he has the ball, has arrived, has finished
// turning and is inside the goal square. The drawing of plans and the overlays both wait for this.
int32_t kick_out_kicker_ready()
{
    const PlayerSlot* k = kicker();
    return k && G().ball_holder == k && in_place(k) && !k->turning && in_goal_square(k);
}

// The kicking team may have no other team linked, so each use of it is guarded. With a person on
// both sides the kicking team is returned first, then the other, then null.
TeamRecord* kick_out_choosing_team()
{
    TeamRecord* k = kicking_team();
    TeamRecord* o = k->other_team;
    const bool waits_for_person = !k->human_count && o && o->human_count && !o->setup_chosen;
    if (!k->setup_chosen && !waits_for_person)
        return k;
    return o && !o->setup_chosen ? o : nullptr;
}

// Works through job_step: 0 goes for the ball, 1 carries it to the goal square, 2 stands there
// facing out. Each call posts the order of the current step again.
void fetch_ball_for_kick_out(PlayerSlot* k)
{
    MatchGlobals& g = G();
    // A ball that leaves his hands before the kick-out (a kick begun in
    // play that lands after the behind) is his to fetch again. Left at the
    // later steps, he would stand in the goal square without it: nobody else
    // goes for it, and with the clock standing while the kick-out is set up
    // no time limit ends the wait.
    if (k->job_step != 0 && g.ball_holder != k && !g.umpire_with_ball)
        k->job_step = 0;
    switch (k->job_step) {
    case 0:
        loose_ball_support_d(k);
        post_man_message(k, ACT_GO_FOR_BALL, nullptr, 0, ball_whole_x(), ball_whole_y(), 1200);
        // The arrival flag is cleared as he gains the ball, because the next step reads arrival as
        // having reached the goal square and must not see the one left over from the pick-up.
        if (g.ball_holder == k) {
            k->arrived = 0;
            k->job_step = 1;
        }
        break;
    case 1:
        post_man_message(k, ACT_MOVE_TO_POINT, nullptr, 0, goal_square_x(k), 0, 1200);
        // Arrived in the goal square: a man still busy with the ball he
        // has just gathered counts "arrived" where he stands, and would
        // stay there, outside the square no plan is drawn in.
        if (in_place(k) && in_goal_square(k)) {
            k->wanted_facing = k->side == 2 ? 64 : 192;
            k->job_step = 2;
        }
        break;
    default:
        k->wanted_facing = g.awarded_side == 1 ? 192 : 64;
        post_man_message(k, ACT_STAND, nullptr, static_cast<uint16_t>(k->wanted_facing), k->x, k->y, 12000);
        // The set-up pass takes the contest mark off every man with a team before giving out jobs,
        // so a person's kicker has to be given it again on each call.
        if (k->team && k->team->human_count)
            k->man_flags |= MAN_IN_CONTEST;
        break;
    }
}

// Plan 0 is man on man: follow the direct opponent, or go to the team's default spot when there is
// none to follow. Other plans use the team's formation spots, except close to the kicker.
void place_opponent_for_kick_out(PlayerSlot* m)
{
    TeamRecord* t = m->team;
    const FormationSpots* own = &default_formation_spots[team_index_of(t)];
    if (t->setup_choice == 0) {
        if (!follow_direct_opponent(m, 1))
            run_to_spot_avoiding(m, own);
        return;
    }
    if (m->stoppage_man) {
        run_to_numbered_spot(m, t->formation_spots);
        return;
    }
    const PlayerSlot* k = kicker();
    const FormationSpot home = spot_for_man(m, t->formation_spots, m->number);
    // Only the distance along x counts. With the kicker at -23794, a spot at -17000 is 6794 away,
    // so the man follows his opponent; a spot at -16000 is 7794 away and he goes to it.
    if (k && std::abs(home.x - k->x) < 7680) {
        if (!follow_direct_opponent(m, 1))
            run_to_spot_avoiding(m, own);
        return;
    }
    run_to_spot_avoiding(m, t->formation_spots);
}

void update_kick_out_overlays()
{
    const MatchGlobals& g = G();
    // Our own prompt asks for the plans: they go on under it.
    if (g.overlays_suppressed || (presentation::message_banner_busy() && !g.prompt_banner) || !kicker_ready())
        return;
    TeamRecord* k = kicking_team();
    TeamRecord* o = k->other_team;
    // Each team's row comes in and keeps its cursor until the team has
    // chosen its plan, then leaves, also when the kicker has picked his
    // option while a banner held the row where it stood: kept on, it would
    // stand over the kick's strength bar for the rest of the kick-out.
    for (TeamRecord* t : {k, o}) {
        if (!t)
            continue;
        if (t->setup_chosen) {
            presentation::update_team_overlay(t, t == k ? OVERLAY_ROW_SINKS : OVERLAY_ROW_LIFTS, 8);
        } else {
            presentation::update_team_overlay(t, t == k ? OVERLAY_ROW_RISES : OVERLAY_ROW_DROPS, 8);
            presentation::update_team_overlay(t, OVERLAY_ROW_CURSOR, 8);
        }
    }
}

// Draws any plan that is due before it places the men, so a plan drawn in this call is already
// used by the placing below.
void place_men_for_kick_out()
{
    MatchGlobals& g = G();
    // The kicker's own pick-up clears kick_out_started, and he must hold the
    // ball before his team draws; so the draw does not wait on that flag.
    {
        for (int t = 0; t < 2; ++t) {
            TeamRecord& team = team_records[t];
            TeamRecord& other = team_records[1 - t];
            if (team.human_count || team.setup_chosen)
                continue;
            if (team.side == g.awarded_side) {
                // A computer kicking team draws once the kicker is ready, but holds back while a
                // person on the other side still has to choose.
                if (kicker_ready() && !(other.human_count && !other.setup_chosen))
                    draw_plan(team, true);
            } else if (other.setup_chosen) {
                // A defending computer team draws only after the kicking team has chosen. If the
                // first record kicks, both can draw in one call; if the second record kicks, the
                // first has to wait for the next call.
                draw_plan(team, false);
            }
        }
    }
    PlayerSlot* k = kicker();
    for (int i = g.active_men_count - 1; i >= 0; --i) {
        PlayerSlot* m = g.active_men[i];
        if (!m || !m->team)
            continue;
        // The mark is cleared before the busy test, so busy men lose it too. The branches below
        // give it back where it is needed.
        m->man_flags &= static_cast<uint16_t>(~MAN_IN_CONTEST);
        if (m->busy_flag)
            continue;
        if (m == k) {
            if (g.ball_returned != 1)
                walk_kicker_to_goal_square(m);
            else
                fetch_ball_for_kick_out(m);
        } else if (m == g.controlled_man_b) {
            place_mark_man_for_kick_out(m);
            // A person's keys reach his team only through a man with the
            // contest mark: as his kicker gets it back in the goal square,
            // his man on the mark keeps it while the team still owes its
            // plan against the kick-out, or the plan is never taken.
            if (m->team->human_count && !m->team->setup_chosen && m->contest_group && m->contest_group->present)
                m->man_flags |= MAN_IN_CONTEST;
        } else if (kicks(m)) {
            place_kick_out_teammate(m);
        } else {
            place_opponent_for_kick_out(m);
        }
    }
    update_kick_out_overlays();
}

// The same split into kicker, man on the mark, teammates and opponents as in the set-up, but
// without drawing plans or touching the contest marks. Both the forming and the kicked states
// start from it.
void form_kick_out_pass()
{
    PlayerSlot* k = kicker();
    for_free_men_backwards([&](PlayerSlot* m) {
        if (m == k)
            walk_kicker_to_goal_square(m);
        else if (m == G().controlled_man_b)
            place_mark_man_for_kick_out(m);
        else if (kicks(m))
            place_kick_out_teammate(m);
        else
            place_opponent_for_kick_out(m);
    });
}

// Places the men, then picks the computer's option once its kick time has passed. Plan 7 is left
// out of the draw.
void form_kick_out(int32_t state)
{
    MatchGlobals& g = G();
    form_kick_out_pass();
    if (!g.kick_out_human && state != KICK_OUT_FORMING_PLAN_7 && clock_past(g.kick_out_kick_time)) {
        TeamRecord* t = kicking_team();
        // The mask follows the number of options: plans 1 and 4 draw 0 to 3, plan 5 draws 0 or 1,
        // and plan 6 has just 0. Other plans keep option_choice as it is and are still marked as
        // chosen.
        switch (state) {
        case KICK_OUT_FORMING_PLAN_1:
        case KICK_OUT_FORMING_PLAN_4: t->option_choice = static_cast<uint8_t>(game_random() & 3); break;
        case KICK_OUT_FORMING_PLAN_5: t->option_choice = static_cast<uint8_t>(game_random() & 1); break;
        case KICK_OUT_FORMING_PLAN_6: t->option_choice = 0; break;
        default: break;
        }
        t->option_chosen = 1;
    }
    update_kick_out_overlays();
}

void contest_ball_landing()
{
    MatchGlobals& g = G();
    const BallState& b = ball_state;
    if (!(b.flight_flags & (FLIGHT_MOVING | FLIGHT_KICKED)) || !in_field(b.landing_x, b.landing_y))
        return;
    const bool one_each = g.match_state == KICK_OUT_KICKED_PLAN_1 || g.match_state == KICK_OUT_KICKED_PLAN_2 ||
                          g.match_state == KICK_OUT_KICKED_PLAN_5 || g.match_state == KICK_OUT_KICKED_PLAN_6;
    int32_t left[2];
    // Counts how many men each team may still send: one in the listed kick-out states, otherwise
    // the team's contact quota.
    for (int t = 0; t < 2; ++t) left[t] = one_each ? 1 : team_records[t].action_quotas[QUOTA_CONTACT];
    const uint8_t flight = static_cast<uint8_t>(vector_angle(b.vx >> 8, b.vy >> 8));
    for (int i = 0; i < g.active_men_count && (left[0] > 0 || left[1] > 0); ++i) {
        PlayerSlot* m = g.landing_men[i];
        if (!m || !m->team || m->busy_flag || (m->man_flags & MAN_OUT_OF_PLAY) || man_is_busy(m))
            continue;
        const int32_t time_byte = g.landing_distance[i] / 256;
        // landing_men is taken as sorted by distance to the landing, so the first man too far ends
        // the search. Stopping above 254 also keeps the unsigned priority at the bottom from
        // wrapping: a man 2560 away has time byte 10 and priority 244.
        if (time_byte > 254)
            break;
        const int t = team_index_of(m->team);
        if (left[t] <= 0)
            continue;
        --left[t];
        // The first opponent in the sorted list is the nearest one, so the inner loop stops at
        // him. With no opponent listed the distance stays huge and the man counts as unopposed.
        int32_t nearest_other = 0x7FFFFFFF;
        for (int j = 0; j < g.active_men_count; ++j) {
            const PlayerSlot* o = g.landing_men[j];
            if (o && o->team && o->side != m->side) {
                nearest_other = vector_length(o->x - b.landing_x, o->y - b.landing_y);
                break;
            }
        }
        int32_t x, y;
        const PlayerSlot* near = find_nearest_man(m);
        // With no opponent within 1792 of the landing, he goes 512 beyond it along the flight.
        if (nearest_other >= 1793) {
            x = b.landing_x + fixed_sin(flight, 512);
            // He and the man nearest him are both within 1024 of the landing already, so he holds
            // his ground.
            y = b.landing_y + fixed_cos(flight, 512);
        } else if (near && vector_length(m->x - b.landing_x, m->y - b.landing_y) <= 1024 &&
                   vector_length(near->x - b.landing_x, near->y - b.landing_y) <= 1024) {
            x = m->x;
            // The two words mark places already taken by this team. The first man goes 256 short
            // of the landing; the next goes 704 past it and 256 to one side, with the side turned
            // the other way for the other team. Later men spread out by twice their marking
            // offset, or go to the landing point itself if their number has none.
            y = m->y;
        } else if (!team_records[t].loose_ball_words[0]) {
            x = b.landing_x - fixed_sin(flight, 256);
            y = b.landing_y - fixed_cos(flight, 256);
            team_records[t].loose_ball_words[0] = 1;
        } else if (!team_records[t].loose_ball_words[1]) {
            const uint8_t side_a = static_cast<uint8_t>(m->side == 2 ? flight + 64 : flight - 64);
            x = b.landing_x + fixed_sin(flight, 704) + fixed_sin(side_a, 256);
            y = b.landing_y + fixed_cos(flight, 704) + fixed_cos(side_a, 256);
            team_records[t].loose_ball_words[1] = 1;
        } else {
            const int32_t* off = m->number < GROUND_MEN ? marking_offsets[t][m->number] : nullptr;
            x = b.landing_x + (off ? 2 * off[0] : 0);
            y = b.landing_y + (off ? 2 * off[1] : 0);
        }
        post_man_message(m, ACT_GO_TO_LANDING, nullptr, 0, clamp16(x), clamp16(y), static_cast<uint16_t>(254 - time_byte));
    }
}

// For a person the delay is counted from kick_clock_start. With a start of 500 and the clock
// running up, the mark is 562 and the receivers lead from 563, or earlier if the ball is already
// kicked.
bool kick_out_receivers_lead()
{
    const MatchGlobals& g = G();
    if (!g.kick_out_human)
        return clock_past(g.kick_out_kick_time);
    return clock_past(mark_after(g.kick_clock_start, KICK_OUT_PERSON_LEAD_DELAY)) ||
           (ball_state.flight_flags & FLIGHT_KICKED);
}

// Runs the placing pass first and then posts the jobs that belong to the kick. The order matters,
// because men without such a job keep what the placing pass gave them.
void play_kick_out(int32_t state)
{
    MatchGlobals& g = G();
    form_kick_out_pass();
    const BallState& b = ball_state;
    // Men are sent to the landing only while nobody holds the ball, it is in flight and it has not
    // been touched.
    if (!g.ball_holder && (b.flight_flags & (FLIGHT_MOVING | FLIGHT_KICKED)) && !g.ball_touched)
        contest_ball_landing();
    PlayerSlot* k = kicker();
    const bool lead_state = state == KICK_OUT_KICKED_PLAN_1 || state == KICK_OUT_KICKED_PLAN_4 ||
                            state == KICK_OUT_KICKED_PLAN_5 || state == KICK_OUT_KICKED_PLAN_6;
    const bool lead_time = kick_out_receivers_lead();
    for_free_men_backwards([&](PlayerSlot* m) {
        // Tried in this order: leap or mark, then slap, then catch. A slap that starts sets the
        // busy flag, which makes the catch test refuse the same man.
        loose_ball_contest(m);
        loose_ball_support_b(m);
        loose_ball_support_a(m);
        // Tested after the ball actions because one of them may just have started and made him
        // busy; further orders would disturb it.
        if (m->busy_flag || (m->man_flags & MAN_BUSY))
            return;
        if (!kicks(m)) {
            if (m == g.controlled_man_b) {
                if (m->arrived) {
                    if (is_standing_anim(m))
                        react_to_controlled_player(m);
                    if (!m->contest_group)
                        post_man_message(m, ACT_STAND_THE_MARK, nullptr, 0, g.mark_x, g.mark_y, 1);
                } else {
                    post_man_message(m, ACT_MOVE_TO_POINT, nullptr, 0, g.mark_x, g.mark_y, 2);
                }
            } else if (m->team->setup_choice == 0) {
                // In plan 0 the man's spot pointer is read as the man he follows, not as a place
                // on the ground.
                if (!follow_at_marking_offset(m, static_cast<PlayerSlot*>(const_cast<void*>(m->spot)),
                                              state == KICK_OUT_KICKED_PLAN_4 ? 10000 : 10))
                    run_to_spot_avoiding(m, m->team->formation_spots);
            } else if (state == KICK_OUT_KICKED_PLAN_1) {
                run_to_formation_spot(m, m->team->formation_spots->spot);
            }
            return;
        }
        if (m == k) {
            const bool face_state = state == KICK_OUT_KICKED_PLAN_1 || state == KICK_OUT_KICKED_PLAN_3 ||
                                    state == KICK_OUT_KICKED_PLAN_4 || state == KICK_OUT_KICKED_PLAN_5 ||
                                    state == KICK_OUT_KICKED_PLAN_6;
            // A person's kicker is held in the goal square until his run-up begins; the kick
            // itself is not posted here.
            if (g.kick_out_human) {
                if (!on_run_up(m))
                    post_man_message(m, ACT_MOVE_TO_POINT, nullptr, 0, goal_square_x(m), 0, 2);
                if (face_state)
                    m->wanted_facing = facing_out(m->team);
            } else if (g.ball_holder == m && !on_run_up(m)) {
                // These plans have no leads to wait for, so the set shot is posted at once. The
                // four lead plans wait for kick_out_kick_mark, which is separate from the time
                // that starts the leads.
                if (state == KICK_OUT_KICKED_PLAN_2 || state == KICK_OUT_KICKED_PLAN_3 || state == KICK_OUT_KICKED_PLAN_0) {
                    set_restart_target(m);
                    post_man_message(m, ACT_SET_SHOT, g.kick_target_man,
                                     static_cast<uint16_t>(g.kick_target_kind), g.kick_target_x, g.kick_target_y,
                                     10000);
                } else if (lead_state && clock_past(g.kick_out_kick_mark)) {
                    set_restart_target(m);
                    post_man_message(m, ACT_KICK_FROM_MARK, nullptr, KICK_TO_HANDS, m->target_x, m->target_y, 10000);
                }
                if (face_state)
                    m->wanted_facing = facing_out(m->team);
            }
            return;
        }
        if (lead_state)
            kicked_teammate(m, state, lead_time);
    });
    update_kick_out_overlays();
}

namespace {
// The state number is fixed at compile time because the table holds functions without arguments.
// Its lowest bit picks the function: 59 forms, 60 plays.
template <int S> void handler()
{
    if (S & 1)
        form_kick_out(S);
    else
        play_kick_out(S);
}
} // namespace

// Indexed by the state minus the first forming state, so entry 0 is 59 and entry 14 is 73. The
// entries must stay in step with the state numbers, odd for forming and even for kicked.
void (*const kick_out_handlers[15])() = {handler<59>, handler<60>, handler<61>, handler<62>, handler<63>,
                                          handler<64>, handler<65>, handler<66>, handler<67>, handler<68>,
                                          handler<69>, handler<70>, handler<71>, handler<72>, handler<73>};
