/*
 * Turns the current match state into orders for the men on the ground. setup_play_situation looks
 * up one handler for the state and runs it, and most handlers walk the active men, posting orders,
 * adding proposals or starting animations directly. A handler is run again and again while its
 * state lasts, so its progress is kept in the match globals (countdowns, the fight pair, the
 * handshake flag) and in the men's own step, arrived and busy fields. In open play the chasers are
 * assigned before the pass over the men, which adds the remaining proposals. A fight ends by going
 * back to the saved return state.
 */
#include "match/set_play_director.h"

#include "league/game_settings.h"
#include "league/league_data.h"
#include "match/ball.h"
#include "match/formation.h"
#include "match/game_maths.h"
#include "match/ground.h"
#include "match/interchange.h"
#include "match/match_hooks.h"
#include "match/match_watches.h"
#include "platform/input.h"
#include "match/proposals.h"
#include "model/anim_table.h"
#include "platform/files.h"
#include "players/anim_driver.h"
#include "players/man_display.h"
#include "match/match_flow.h"
#include "match/match_setup.h"
#include "players/actions.h"
#include "players/locomotion.h"
#include "players/man_queries.h"
#include "players/movement.h"
#include "players/phase_cut.h"
#include "match/man_behaviours.h"
#include "players/behaviour_handlers.h"
#include "players/contest_groups.h"
#include "players/fights.h"
#include "players/team_ai.h"
#include "players/movement.h"
#include "match/kick_outs.h"
#include "match/man_behaviours.h"
#include "match/match_records.h"
#include "match/set_kicks.h"
#include "match/stoppages.h"
#include "players/behaviour_handlers.h"
#include "players/contest_groups.h"
#include "players/occupancy.h"
#include "players/team_ai.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

// Indexed by a man's number within his team. The table holds one team's half of the line-up and
// the other team's spots are the same ones with both signs turned, so every entry here has a
// negative x and a positive y.
const FormationSpot line_up_spots[TEAM_SLOTS] = {
    {-2048, 1536}, {-2048, 2048}, {-1792, 1280}, {-1792, 1536}, {-1792, 2048}, {-1792, 2304},
    {-1536, 1792}, {-1280, 2304}, {-1280, 2048}, {-1280, 1536}, {-1024, 1792}, {-768, 1280},
    {-768, 1536},  {-768, 2048},  {-768, 2304},  {-1280, 1280}, {-512, 1536},  {-512, 1792},
    {-512, 2048},  {-1792, 1792}, {-1024, 1536}, {-2048, 1280}, {-1536, 2304}, {-1536, 1280},
};

namespace {

MatchGlobals& g = match_globals;

bool out_of_play(const PlayerSlot* m) { return m->man_flags & MAN_OUT_OF_PLAY; }

// Free for a set-play order: on the ground, in play and not dealt with.
bool free_for_orders(const PlayerSlot* m) { return !m->busy_flag && !m->excluded && !out_of_play(m); }

// True for a man of a team no person plays for, when a person plays for the other one, and only in
// training. Open play has such men stand when they hold the ball or when it is loose.
bool computer_in_training_against_human(const PlayerSlot* m)
{
    const TeamRecord* t = m->team;
    return g.game_type == GAME_TRAINING && t && t->human_count == 0 && t->other_team &&
           t->other_team->human_count != 0;
}

// Looks at the newest proposal alone; an older one further down the list is not seen. 0xFFFF means
// he has none yet. assign_chasers uses it to avoid proposing the same chase twice running.
uint16_t last_proposal(const PlayerSlot* m)
{
    return m->proposal_count > 0 ? m->proposals[m->proposal_count - 1].action : 0xFFFF;
}

// Turns him toward a point by way of his move vector, held to 16 bits, from which his heading is
// worked out. Callers read wanted_facing afterwards, so this has to come before the order that
// passes it on.
void face_point(PlayerSlot* m, int32_t x, int32_t y)
{
    m->move_dx = clamp16(x - m->x);
    m->move_dy = clamp16(y - m->y);
    set_heading_to_target(m);
}

void restart_stand(PlayerSlot* m)
{
    play_man_animation(m, ANIM_STAND, 0, 1.0);
    m->primary_position = 0;
    m->phase_from = 0;
}

// Where the line-up sends the man numbered n of m's team: mirrored by side,
// as the line-up run itself does, so the men face their own line.
// By team record, not by side: the toss may change ends after the line-up,
// and a captain sent by his new side would walk back into the other team's
// line and never reach his place.
FormationSpot line_up_spot(const PlayerSlot* m, int n)
{
    // The remainder keeps any number inside the table. Number 0 goes to (-2048, 1536) in the first
    // team record and to (2048, -1536) in the second.
    const FormationSpot& s = line_up_spots[n % TEAM_SLOTS];
    if (team_index_of(m->team) == 0)
        return s;
    return {-s.x, -s.y};
}

bool is_captain(const PlayerSlot* m) { return m->team && m->team->captain == m; }
bool is_vice_captain(const PlayerSlot* m) { return m->team && m->team->vice_captain == m; }

uint8_t ruckman_number(const TeamRecord* t) { return t->key_men[0]; }

// Turns a man in the line toward the line-up spot of one chosen team-mate, number k, and works on
// the animation only once the turn is finished. It looks at the spot in the table and not at where
// that team-mate is, so the line looks the same way whether or not he has reached it.
void face_the_line_up(PlayerSlot* m)
{
    const TeamRecord* t = m->team;
    if (!t)
        return;
    const uint8_t ruck = ruckman_number(t);
    // When the first key man is also captain or vice-captain he has business of his own at the
    // toss, so number 9 takes his place as the man looked at. That man cannot look at his own spot
    // and looks at number 7's instead.
    const bool leader_is_ruck = (t->captain && t->captain->number == ruck) ||
                                (t->vice_captain && t->vice_captain->number == ruck);
    const int k = leader_is_ruck ? 9 : ruck;
    const FormationSpot spot = line_up_spot(m, m->number == k ? 7 : k);
    face_point(m, spot.x, spot.y);
    post_man_message(m, ACT_STAND, nullptr, static_cast<uint16_t>(m->wanted_facing), m->x, m->y, 12000);
    // Until his facing matches, the stand order just posted is left to turn him.
    if (m->facing != static_cast<uint8_t>(m->wanted_facing))
        return;
    // Odd numbers are put into the stand animation afresh, while the others go back to the start
    // of whatever they are playing. As this happens on each call, the line holds its first frame.
    if ((m->number & 1) && m->number != k && !(m->man_flags & MAN_BUSY))
        restart_stand(m);
    else
        m->primary_position = 0, m->phase_from = 0;
}

// Matches on the club's number and not on the record's place in the array. Null when neither
// record's club is the home team of the settings, which callers have to check.
TeamRecord* home_team()
{
    for (TeamRecord& t : team_records)
        if (t.club && t.club->number == static_cast<uint16_t>(game_settings.home_team))
            return &t;
    return nullptr;
}

// Drops his fight opponent and melee mark first, so that a quarrel still open at the siren does
// not go with him to the gathering point.
void walk_to_gathering(PlayerSlot* m, ManAction action)
{
    m->fight_opponent = nullptr;
    m->melee = 0;
    post_man_message(m, action, nullptr, 0, clamp16(g.gather_x), clamp16(g.gather_y), 255);
}

// The first free opponent of the holder, nearest the ball after him.
PlayerSlot* nearest_opponent_of(const PlayerSlot* holder)
{
    // The first match is the nearest man only because the list runs outward from the ball, with
    // index 0 left out as the holder's own place. A change to the list's order changes who is
    // found here.
    for (int i = 1; i < g.active_men_count; ++i) {
        PlayerSlot* m = g.active_men[i];
        if (m && free_for_orders(m) && m->side != holder->side && !(m->man_flags & (MAN_IN_CONTEST | MAN_BUSY)))
            return m;
    }
    return nullptr;
}

// What a holder who cannot act freely may still do: get a handball away in a standing tackle, and,
// outside a contest group, react to the man pressing him. Both can happen in one call.
void busy_holder_step(PlayerSlot* holder)
{
    // A man in a contest group may release the ball only where his team has its contest option
    // set; outside a group there is no such condition.
    const bool may = !holder->contest_group || (holder->team && holder->team->contest_option);
    if (may && (holder->man_flags2 & MAN2_HELD_TACKLED) && (holder->man_flags2 & MAN2_TACKLED_STANDING)) {
        holder->action = ACT_HANDBALL;
        // The low four bits less 7 give -7 to 8, so each target coordinate falls between -1792 and
        // 2048 in steps of 256. The order is written straight into his fields, without a posted
        // message, and its argument comes out between 40 and 47.
        holder->target_x = static_cast<int16_t>((static_cast<int32_t>(game_random() & 15) - 7) * 256);
        holder->target_y = static_cast<int16_t>((static_cast<int32_t>(game_random() & 15) - 7) * 256);
        holder->target_man = nullptr;
        holder->action_priority = 10000;
        holder->action_arg = static_cast<uint16_t>((game_random() & 7) + 40);
    }
    if (!holder->contest_group)
        carrier_react_to_opponent(holder, g.pressure_distance);
}

// Both fighters are stood down while the pair can still be read, before the links between men are
// cleared. clear_start also resets fight_started, which is wanted when a protest has run its
// course; the other endings leave it as it was.
void end_fight(bool clear_start)
{
    for (PlayerSlot* f : g.fight_pair)
        if (f)
            f->action = ACT_STAND;
    clear_player_links();
    g.restart_countdown = 0;
    if (clear_start)
        g.fight_started = 0;
    set_match_state(g.return_match_state);
}

// Length in whole frames, from the animation's running time over the time of one frame. A number
// beyond the table gives 0 and is not looked up.
int32_t frames_of(uint32_t animation)
{
    if (animation >= ANIM_ROW_COUNT) return 0;
    return static_cast<int32_t>(paf_length(animation_data(static_cast<int>(animation))) / PAF_FRAME_US);
}

using Handler = void (*)();

void none() {}

void period_end_handler() { place_men_for_period_end(); }

// Several states share a handler, since they are stages of the same set play. A state with no
// entry gets one that does nothing, so the caller can always call the result.
Handler handler_for(int state)
{
    switch (state) {
    case PLAY_ON:
    case GOAL_B: return direct_open_play;
    case QUARTER_START: return return_to_positions;
    case FIGHT: return direct_fight;
    case GOAL:
    case CENTRE_BOUNCE_SETUP: return place_men_for_centre_bounce;
    case SET_KICK_START: return return_ball_to_kicker;
    case KICK_PENDING: return take_set_shot;
    case SET_KICK_FLIGHT: return follow_set_kick_flight;
    case CENTRE_BOUNCE_READY: return place_men_for_bounce_setup;
    case BOUNCE_IN_AIR: return contest_centre_bounce;
    case BREAK:
    case END_OF_PERIOD:
    case NEXT_PERIOD: return period_end_handler;
    case FULL_TIME: return full_time_walk_off;
    case FULL_TIME_EXIT: return gather_after_full_time;
    case BREAK_EXIT: return gather_at_break;
    case PRE_MATCH: return line_up_for_quarter;
    case COIN_TOSS_WAIT: return coin_toss_line_up;
    case CAPTAINS_MEET: return captains_shake_hands;
    case COIN_TOSS: return captains_after_toss;
    case AFTER_TOSS: return captains_to_positions;
    case HOLD_25:
    case HOLD_40:
    case HOLD_46: return hold_all_men;
    case BEHIND: return hold_behind;
    case OUT_OF_BOUNDS:
    case THROW_IN_SETUP: return place_men_for_throw_in;
    case THROW_IN_READY: return hold_throw_in_setup;
    case MARK: return hold_mark_award;
    case MARK_KICK_PENDING:
    case ADVANTAGE: return take_set_kick;
    case FIGHT_PENDING: return pair_off_for_fight;
    case BALL_UP_SETUP: return place_men_for_ball_up;
    case BALL_UP: return ball_up_after_whistle;
    case FREE_KICK: return hold_free_kick_award;
    case BOUNCE_SIREN: return place_men_for_bounce_options;
    case BALL_UP_IN_AIR: return contest_ball_up;
    case THROW_IN_IN_AIR: return contest_throw_in;
    case BALL_UP_READY: return place_men_for_ball_up_setup;
    case KICK_OUT_SETUP: return place_men_for_kick_out;
    default: break;
    }
    // The kick-out states are consecutive and their offset from the first is the index, so the
    // handler table has to keep the order of the state numbers.
    if (state >= KICK_OUT_FORMING_FIRST && state <= KICK_OUT_FORMING_PLAN_7)
        return kick_out_handlers[state - KICK_OUT_FORMING_FIRST];
    return none;
}

} // namespace

// One step of directing the men. The handler is chosen once per call, so a state which that
// handler sets is directed from the next call on.
void setup_play_situation()
{
    // Only open play re-posts a held action and counts the hold down; in
    // any other state a hold left over would keep the man busy for good.
    if (g.match_state != PLAY_ON && g.match_state != GOAL_B)
        for_each_active([](PlayerSlot* m) { m->hold_countdown = 0; });
    handler_for(g.match_state)();
}

// Offers the holder up to three runs toward his attacking end, leaving out one that would mean
// turning right round.
void holder_seek_space(PlayerSlot* man)
{
    // Rounds his facing to the nearest eighth of the 256-step circle, then turns it about. Facing
    // 200 gives 216, cut to 192, and so 64 behind him; for a side 2 man that is the straight run,
    // and only 32 and 96 are offered.
    const auto behind = static_cast<uint8_t>((((man->facing + 16) & ~31) - 128) & 255);
    const int s = man->side == 2 ? 1 : 0;
    // Straight, half-left, half-right for each side's attack.
    const uint8_t dirs[2][3] = {{192, 160, 224}, {64, 32, 96}};
    // The two half directions take patterns 2 and 1 for one side and 1 and 2 for the other, so
    // this table and dirs must be changed together.
    const int pattern_of[2][3] = {{0, 2, 1}, {0, 1, 2}};
    for (int i = 0; i < 3; ++i) {
        const uint8_t dir = dirs[s][i];
        if (dir == behind)
            continue;
        const int8_t* pattern = run_patterns[s][pattern_of[s][i]];
        propose_run_into_space(man, dir, pattern, pattern);
    }
}

// Shares the chasing team's quota over three passes: the man find_chaser picks, then further men
// by shortest chase time, then men from the active list. The first two get posted orders, the last
// only a proposal. The carrier may also be the receiver of a pass still in the air.
void assign_chasers(PlayerSlot* carrier, PlayerSlot* nearest)
{
    const TeamRecord* chasing = carrier->team ? carrier->team->other_team : nullptr;
    int remaining = chasing ? chasing->action_quotas[3] : 0;
    PlayerSlot* first = find_chaser(carrier);
    // The largest integer stands for nobody able to intercept, so that any real time compares as
    // better.
    g.best_interception = first ? chase_time[first->number % TEAM_SLOTS] : 0x7fffffff;
    const bool still = carrier->velocity_x == 0 && carrier->velocity_y == 0;
    // The point a chaser runs to lies ahead of the carrier along his facing, as far on as the
    // chaser's own chase time: a man who needs longer is sent farther ahead. Facing 0 points along
    // positive y and 64 along positive x.
    const auto ahead_of_carrier = [carrier](int32_t d, int16_t* x, int16_t* y) {
        *x = clamp16(carrier->x + fixed_sin(carrier->facing, d));
        *y = clamp16(carrier->y + fixed_cos(carrier->facing, d));
    };
    if (first && remaining > 0) {
        int16_t x = carrier->x, y = carrier->y;
        if (!still)
            ahead_of_carrier(chase_time[first->number % TEAM_SLOTS], &x, &y);
        post_man_message(first, ACT_CHASE_MAN, carrier, 0, x, y, 100);
        // A negative time takes him out of the search below, which would otherwise pick him again.
        chase_time[first->number % TEAM_SLOTS] = -1;
        --remaining;
        // The counter stays at 0, so the loop runs until the quota is spent or no man under 12800
        // is left. With a quota of 3 and times of 5000, 9000 and 20000, the first man and the 9000
        // man get orders, the third is refused, and one place passes to the list below.
        for (int extra = 0; extra < remaining && chasing;) {
            int best = -1;
            for (int n = 0; n < men_in_use(); ++n)
                if (chase_time[n] >= 0 && (best < 0 || chase_time[n] < chase_time[best]))
                    best = n;
            if (best < 0 || chase_time[best] >= 12800)
                break;
            PlayerSlot* m = const_cast<PlayerSlot*>(&chasing->slots[best]);
            int16_t x, y;
            ahead_of_carrier(chase_time[best] > 32767 ? 32767 : chase_time[best], &x, &y);
            post_man_message(m, ACT_CHASE_MAN, carrier, 0, x, y, 100);
            // Keeps him at it: direct_open_play posts his current action again on each of its next
            // ten passes while somebody holds the ball, where he might otherwise choose afresh
            // every time.
            m->hold_countdown = 10;
            chase_time[best] = -1;
            --remaining;
        }
    }
    // What is left of the quota goes to free opponents in list order, missing out the busy, those
    // in contests and any whose newest proposal is this chase already.
    for (int i = 1; i < g.active_men_count && remaining > 0; ++i) {
        PlayerSlot* m = g.active_men[i];
        if (!m || m->side == carrier->side || !free_for_orders(m) ||
            (m->man_flags & (MAN_IN_BOTH_GRIDS | MAN_BUSY | MAN_IN_CONTEST)) || last_proposal(m) == ACT_CHASE_MAN)
            continue;
        propose_chase_man(m, carrier);
        --remaining;
    }
    // The nearest opponent is given the chase even when the quota is used up.
    if (nearest && last_proposal(nearest) != ACT_CHASE_MAN)
        propose_chase_man(nearest, carrier);
}

// Goes through the other team's men, whatever the name suggests, and offers this man a bump and a
// lead on each one who is far enough from the ball. The limit is an eighth of his own skill value;
// opponents closer in than that are passed over.
void rate_teammate_options(PlayerSlot* man)
{
    if (!man->team || !man->team->other_team)
        return;
    TeamRecord* other = man->team->other_team;
    const int32_t reach = person_skill(man, 22) >> 3;
    for (int i = 0; i < GROUND_MEN; ++i) {
        PlayerSlot* o = &other->slots[i];
        if (o->ball_distance < reach)
            continue;
        propose_bump_man(man, o);
        propose_lead_man(man, o);
    }
}

// Sets up the chase or the contest for the ball first, then gives each active man his proposals
// according to whether he holds the ball, his side holds it, the other side does, or nobody does.
// Men who are busy or in a contest group skip the proposals and get only the special cases at the
// end of the loop.
void direct_open_play()
{
    // One pair for the whole pass, handed by address to propose_go_for_ball, so what the call for
    // one man leaves in them is seen by the next. They start at 0 only when nobody holds the ball
    // and no pass has a receiver.
    int32_t first_side1 = 1, first_side2 = 1;
    PlayerSlot* holder = g.ball_holder;
    PlayerSlot* nearest = nullptr;
    if (!holder) {
        if (g.pass_receiver) {
            assign_chasers(g.pass_receiver, nullptr);
        } else {
            first_side1 = first_side2 = 0;
            // The landing is contested only before the first bounce. Leads are then placed for the
            // first man found in a contest group who is avoiding, and for him alone.
            if (ball_state.bounce_count == 0) {
                contest_ball_landing();
                for (int i = 0; i < g.active_men_count; ++i) {
                    PlayerSlot* m = g.active_men[i];
                    if (m && free_for_orders(m) && m->contest_group && m->avoiding) {
                        place_leads_in_play(m);
                        break;
                    }
                }
            }
        }
    } else {
        nearest = nearest_opponent_of(holder);
        // Zero here also means that no free opponent was found. The carrier's decisions below read
        // this value, so it has to be set before the pass over the men.
        g.pressure_distance = nearest ? nearest->ball_distance : 0;
        assign_chasers(holder, nearest);
        place_leads_for_set_kick(holder, holder->x, holder->y, 3);
    }

    for (int i = 0; i < g.active_men_count; ++i) {
        PlayerSlot* m = g.active_men[i];
        if (!m)
            continue;
        // A held man repeats his order and chooses nothing new. The count runs down only while
        // there is a holder; once the ball is loose the hold is dropped at once and he takes part
        // like the rest.
        if (m->hold_countdown) {
            if (holder) {
                post_man_message(m, static_cast<ManAction>(m->action), m->target_man, m->facing, m->target_x,
                                 m->target_y, 255);
                --m->hold_countdown;
                continue;
            }
            m->hold_countdown = 0;
        }
        if (m->man_flags2 & MAN2_OPTION_SPOT) {
            post_man_message(m, ACT_OPTION_SPOT, nullptr, m->facing, m->x, m->y, 255);
            continue;
        }
        if (!man_is_busy(m) && !m->contest_group) {
            // In training the computer's holder just stands, leaving the ball to be won by the
            // person's team.
            if (m == holder) {
                if (computer_in_training_against_human(m)) {
                    post_man_message(m, ACT_STAND, nullptr, 0, 0, 0, 2255);
                } else {
                    holder_seek_space(m);
                    man_ball_distance_check(m);
                    carrier_consider_shot(m);
                    carrier_react_to_opponent(m, g.pressure_distance);
                    carrier_look_for_lead(m, nearest, g.pressure_distance);
                }
            } else if (!holder) {
                // His adjusted formation spot is proposed before the moves for the ball, so he has
                // somewhere to go even if none of those suit him.
                run_to_adjusted_formation_spot(m);
                if (computer_in_training_against_human(m)) {
                    post_man_message(m, ACT_STAND, nullptr, 0, 0, 0, 2255);
                } else {
                    loose_ball_contest(m);
                    loose_ball_support_b(m);
                    loose_ball_support_a(m);
                    loose_ball_support_c(m);
                    loose_ball_support_d(m);
                    propose_go_for_ball(m, &first_side1, &first_side2);
                    if (m->position_role == 12)
                        spread_wide_man(m);
                    follow_direct_opponent(m, 0);
                }
            } else if (m->side == holder->side) {
                if (m->position_role == 12)
                    spread_wide_man(m);
                run_to_adjusted_formation_spot(m);
            } else {
                // Defenders choose between going at the carrier, hindering other opponents and
                // keeping to their own man or spot.
                propose_tackle_carrier(m);
                rate_teammate_options(m);
                propose_smother(m);
                if (m->position_role == 12)
                    spread_wide_man(m);
                follow_direct_opponent(m, 0);
                run_to_adjusted_formation_spot(m);
            }
            continue;
        }
        // Reached only by men who are busy or in a contest group, so this is the holder caught in
        // a tackle; a free one has been dealt with above.
        if (m == holder && (m->man_flags2 & MAN2_TACKLED)) {
            busy_holder_step(m);
            continue;
        }
        if (m->action == ACT_RECEIVE_HANDBALL) {
            loose_ball_support_b(m);
            loose_ball_support_a(m);
        }
        // A bench man who has walked off is set exactly on his seat, facing 0. His position is
        // written directly, so note_man_moved has to be told of it.
        if (m->number >= FIRST_BENCH_SLOT && m->busy_flag && m->arrived) {
            m->x = bench_spot_x(m->number, m->side);
            m->y = BENCH_LINE_Y;
            note_man_moved(m);
            m->facing = 0;
            m->wanted_facing = 0;
            restart_stand(m);
        }
    }
}

void open_play_entry() { direct_open_play(); }

// Gives code outside this file a way to the holder's step, which is local to it.
void busy_holder_evasion(PlayerSlot* holder) { busy_holder_step(holder); }

// Sends everyone back for the restart: the holder brings the ball to the centre, men on the ground
// go to their formation spots, and men out past the line come back on first.
void return_to_positions()
{
    for_each_active([](PlayerSlot* m) {
        if (!free_for_orders(m) || man_is_busy(m))
            return;
        if (m == g.ball_holder) {
            // The holder is tested before the distance check, so he fetches the ball even from
            // beyond the line.
            post_man_message(m, ACT_FETCH_BALL_TO_CENTRE, nullptr, 0, 0, 0, 255);
        } else if (m->y <= 24576) {
            const FormationSpots* f = m->team ? m->team->formation_spots : nullptr;
            const FormationSpot s = f ? f->spot[m->number % TEAM_SLOTS] : FormationSpot{0, 0};
            post_man_message(m, ACT_RETURN_TO_POSITION, nullptr, 0, static_cast<int16_t>(s.x),
                             static_cast<int16_t>(s.y), 255);
        } else {
            // The point aimed at, 23296, is below the limit of 24576. A man at 25000 is therefore
            // brought inside it, and once he is free for orders again a later pass sends him on to
            // his formation spot.
            post_man_message(m, ACT_COME_BACK_ON, nullptr, 0, m->side == 1 ? 256 : -256, 23296, 255);
        }
    });
}

// Orders every active man off, busy or not, at a fixed effort. gather_after_full_time leaves out
// men whose busy flag is set.
void full_time_walk_off()
{
    for_each_active([](PlayerSlot* m) {
        m->effort = 35;
        walk_to_gathering(m, ACT_MOVE_TO_POINT);
    });
}

void gather_after_full_time()
{
    for_each_active([](PlayerSlot* m) {
        if (!m->busy_flag)
            walk_to_gathering(m, ACT_WALK_OFF);
    });
}

void gather_at_break() { gather_after_full_time(); }

void line_up_for_quarter()
{
    for_each_active([](PlayerSlot* m) {
        set_all_player_flags(1);
        run_to_formation_spot(m, line_up_spots);
    });
    TeamRecord* home = home_team();
    // The coin overlay is started only for a home side with a person in it. captains_shake_hands
    // updates it under the same condition, so the two tests should stay alike.
    if (home && home->human_count && !g.overlays_suppressed)
        presentation::init_team_overlay(home, OVERLAY_COIN, 2);
}

void coin_toss_line_up()
{
    // The captains face the field umpire, a global the lambda reaches itself.
    for_each_active([](PlayerSlot* m) {
        if (is_captain(m) || is_vice_captain(m)) {
            face_point(m, official_slots[0].x, official_slots[0].y);
            // The busy flag is set along with the stance, so the animation is not restarted on
            // every call while the flag stays on.
            if ((g.flow_flags & FLOW_KEEP_B) && !(m->man_flags & MAN_BUSY)) {
                restart_stand(m);
                m->man_flags |= MAN_BUSY;
            }
            return;
        }
        face_the_line_up(m);
    });
}

// Walks the two captains through the handshake by their job steps: to their marks, to the exact
// place for the shake, the shake itself, a step back, then standing. The first three steps move
// both captains on together, so the one visited later in the same pass already works on the new
// step.
void captains_shake_hands()
{
    // Until the hands are shaken, the contest flag is taken off the leaders of any team with a
    // person in it, on every call. It would otherwise leave them under the pad and not under the
    // orders given here.
    if (!g.handshake_done)
        for (TeamRecord& t : team_records)
            if (t.human_count) {
                if (t.captain)
                    t.captain->man_flags &= static_cast<uint16_t>(~MAN_IN_CONTEST);
                if (t.vice_captain)
                    t.vice_captain->man_flags &= static_cast<uint16_t>(~MAN_IN_CONTEST);
            }
    for_each_active([](PlayerSlot* m) {
        if (is_vice_captain(m)) {
            // The vice-captain stops level with his captain's first mark and 256 to one side of
            // it, clear of the handshake.
            post_man_message(m, ACT_MOVE_TO_POINT, nullptr, 0, m->side == 1 ? 512 : -512, m->side == 1 ? -256 : 256,
                             12000);
            return;
        }
        if (!is_captain(m)) {
            face_the_line_up(m);
            return;
        }
        PlayerSlot* other = m->team->other_team ? m->team->other_team->captain : nullptr;
        const auto advance_both = [m, other]() {
            ++m->job_step;
            if (other)
                ++other->job_step;
        };
        switch (m->job_step) {
        case 0:
            post_man_message(m, ACT_MOVE_TO_POINT, nullptr, 0, m->side == 1 ? 512 : -512, 0, 12000);
            if (other && m->arrived && other->arrived) {
                // Cleared so that the next step waits for a fresh arrival and does not pass on the
                // strength of this one.
                m->arrived = other->arrived = 0;
                advance_both();
            }
            break;
        case 1: {
            int32_t joint[3];
            // Standing at minus the joint's offset puts that joint over the centre of the ground.
            // Each captain is measured facing the other, 64 for side 2 and 192 for side 1, so the
            // two hands meet there. The joint's third coordinate is the ground's y.
            get_joint_position(joint, m, ANIM_HANDSHAKE, 0, 18, m->side == 2 ? 64 : 192, 14);
            post_man_message(m, ACT_STEP_TO_HANDSHAKE, nullptr, 0, clamp16(-joint[0]), clamp16(-joint[2]), 12000);
            if (other && m->arrived && other->arrived)
                advance_both();
            break;
        }
        case 2:
            // Whichever captain comes first starts the animation for both, which keeps them in
            // step; the other finds himself at step 3 and busy.
            for (PlayerSlot* c : {m, other})
                if (c) {
                    play_man_animation(c, ANIM_HANDSHAKE, 0, 1.0);
                    c->man_flags |= MAN_BUSY;
                }
            advance_both();
            g.handshake_done = 1;
            break;
        case 3:
            // Neither may still be busy. The first captain to step back becomes busy himself, so
            // the other waits for him to finish and they back off one after the other.
            if (!(m->man_flags & MAN_BUSY) && !(other && (other->man_flags & MAN_BUSY))) {
                play_man_animation(m, ANIM_BACKSTEP, 0, 1.0);
                m->man_flags |= MAN_BUSY;
                ++m->job_step;
            }
            break;
        default: post_man_message(m, ACT_STAND, nullptr, 0, 0, 0, 1200); break;
        }
    });
    TeamRecord* home = home_team();
    if (home && home->human_count && !g.overlays_suppressed)
        presentation::update_team_overlay(home, OVERLAY_SPIN_COIN, 2);
}

// Does nothing until there is a valid toss winner. The winning captain then faces the umpire, the
// other leaders face him, and the rest keep looking along the line.
void captains_after_toss()
{
    if (g.toss_winner < 0 || g.toss_winner > 1)
        return;
    TeamRecord& winner = team_records[g.toss_winner];
    PlayerSlot* winning_captain = winner.captain;
    const PlayerSlot& umpire = official_slots[0];
    for_each_active([&](PlayerSlot* m) {
        if (m == winning_captain)
            face_point(m, umpire.x, umpire.y);
        else if ((is_captain(m) || is_vice_captain(m)) && winning_captain)
            face_point(m, winning_captain->x, winning_captain->y);
        else
            face_the_line_up(m);
    });
    if (winner.human_count)
        presentation::update_team_overlay(&winner, OVERLAY_SHOW_CHOICE, 2);
}

void captains_to_positions()
{
    const PlayerSlot* winning_captain =
        g.toss_winner >= 0 && g.toss_winner <= 1 ? team_records[g.toss_winner].captain : nullptr;
    // Worked out once before the pass, so all four leaders set off together when the winning
    // captain's animation has ended. Without a toss winner none of them leaves.
    const bool walking = winning_captain && !(winning_captain->man_flags & MAN_BUSY);
    for_each_active([walking](PlayerSlot* m) {
        const bool leader = is_captain(m) || is_vice_captain(m);
        if (!leader) {
            face_the_line_up(m);
            return;
        }
        if (!walking)
            return;
        const FormationSpot s = line_up_spot(m, m->number);
        // Captains run and vice-captains walk back to their places in the line.
        post_man_message(m, is_captain(m) ? ACT_RUN_TO_POINT : ACT_MOVE_TO_POINT, nullptr, 0,
                         static_cast<int16_t>(s.x), static_cast<int16_t>(s.y), 12000);
    });
}

namespace {

// A fight the blows have not settled does not go on while the clock runs
// and the other men stand: once its time is up, the man with less fight left
// in him stops and protests his innocence to the umpire, and the protest
// ends it. (Few blows land, and two men could trade them for minutes.)
void give_up_fight_when_due(PlayerSlot* a, PlayerSlot* b)
{
    // Counts calls, not seconds; nobody gives in while it is above 0.
    if (g.fight_countdown > 0) {
        --g.fight_countdown;
        return;
    }
    // A man going down ends it his way.
    if (a->primary_animation == ANIM_KNOCKOUT || b->primary_animation == ANIM_KNOCKOUT)
        return;
    // With equal stamina the first of the pair is the one who protests.
    PlayerSlot* spent = b->fight_stamina < a->fight_stamina ? b : a;
    argue_not_guilty(spent);
    // His fight is over: no blow he had lined up follows the protest.
    spent->action = ACT_STAND;
    spent->queued_blow = 0;
}

} // namespace

// Runs a fight: clears the other men out of a ring round the midpoint of the two fighters, then
// checks whether it goes on, is being given up, or is over. With a fighter missing, the men are
// just stood still and the state is left alone.
void direct_fight()
{
    PlayerSlot* a = g.fight_pair[0];
    PlayerSlot* b = g.fight_pair[1];
    // Without both fighters nothing here can be measured; the rules end it.
    const bool pair = a && b;
    int32_t d = 0, mx = 0, my = 0;
    if (pair) {
        d = vector_length(a->x - b->x, a->y - b->y);
        // The midpoint on each axis is the smaller value plus half the gap: 400 and 1000 give 400
        // + 300 = 700.
        mx = (a->x < b->x ? a->x : b->x) + std::abs(a->x - b->x) / 2;
        my = (a->y < b->y ? a->y : b->y) + std::abs(a->y - b->y) / 2;
    }
    for_each_active([&](PlayerSlot* m) {
        if (m->busy_flag || m->excluded || m->melee ||
            (m->man_flags & (MAN_OUT_OF_PLAY | MAN_IN_BOTH_GRIDS | MAN_AIRBORNE | MAN_BUSY)))
            return;
        if (pair) {
            const auto ang = static_cast<uint8_t>(vector_angle(m->x - mx, m->y - my));
            const int32_t r = vector_length(m->x - mx, m->y - my);
            // Only men within 1536 of the midpoint make room, and only if a point 256 farther out
            // is still on the field. One with his back to the boundary falls through and is not
            // pushed over it.
            if (r < 1536 &&
                in_field(clamp16(mx + fixed_sin(ang, r + 256)), clamp16(my + fixed_cos(ang, r + 256)))) {
                // Comes to 0 when he looks straight at the midpoint. For a man at angle 0, facing
                // 128 gives 0 and facing 150 gives 22, near enough to step backward; facing 170
                // gives 42, so he has to turn and walk.
                const auto facing_off = static_cast<int8_t>(static_cast<uint8_t>(((m->facing - ang) & 255) - 128));
                if (r <= 1024 || m->action != ACT_STAND || std::abs(facing_off) > 31) {
                    // Sent out to 2048, well past the ring, so that he does not stop on its edge
                    // and be moved again.
                    m->target_x = clamp16(mx + fixed_sin(ang, 2048));
                    m->target_y = clamp16(my + fixed_cos(ang, 2048));
                    post_man_message(m, ACT_MOVE_TO_POINT, nullptr, 0, m->target_x, m->target_y, 255);
                    m->arrived = 0;
                    face_point(m, m->target_x, m->target_y);
                } else {
                    // The step back frees him at its last frame's event, and
                    // a stance held on his second channel (the man standing a
                    // mark, his arms up) holds that event back: he steps out
                    // of it. Kept, he would stand busy, and the free kick
                    // the fight broke into would wait on him for ever.
                    stop_secondary_animation(m);
                    play_man_animation(m, ANIM_BACKSTEP, 0, 1.0);
                    m->man_flags |= MAN_BUSY;
                }
                return;
            }
        }
        if (m->fight_opponent) {
            post_man_message(m, ACT_RACK_OFF, m->fight_opponent, 0, 0, 0, 10000);
        } else {
            // Everyone else is stopped where he is: target on his own position, no movement left
            // over, and marked as arrived.
            m->arrived = 1;
            m->target_x = m->x;
            m->target_y = m->y;
            m->move_dx = m->move_dy = 0;
            m->path_dx = m->path_dy = 0;
            m->action = ACT_STAND;
        }
    });
    if (!pair)
        return;
    const bool grounded = a->primary_animation == ANIM_ONGROUND_FACEUP || b->primary_animation == ANIM_ONGROUND_FACEUP;
    // The fight goes on only while the two are within 3840 of each other and neither lies face up.
    // Otherwise it ends at the bottom, with fight_started left as it was.
    if (d < 3841 && !grounded) {
        PlayerSlot* arguing = a->primary_animation == ANIM_ARGUE_NOT_GUILTY   ? a
                              : b->primary_animation == ANIM_ARGUE_NOT_GUILTY ? b
                                                                              : nullptr;
        if (!arguing) {
            give_up_fight_when_due(a, b);
            return;
        }
        PlayerSlot* opponent = arguing == a ? b : a;
        opponent->action = ACT_STAND;
        opponent->man_flags &= static_cast<uint16_t>(~MAN_IN_CONTEST);
        // The upper 16 bits are the whole frame. A protest of 40 frames ends the fight at frame
        // 39, just before the animation runs out.
        if ((arguing->primary_position >> 16) > frames_of(arguing->primary_animation) - 2)
            end_fight(true);
        return;
    }
    end_fight(false);
}

// Keeps quarrelling men walking up to each other and names the two who will fight. Once the pair
// is set, later calls only repeat the orders.
void pair_off_for_fight()
{
    // Men who do not come to blows in time, or who have nobody left to
    // square up to, hold up the restart no longer.
    if (g.fight_countdown > 0) {
        --g.fight_countdown;
    } else {
        end_fight(false);
        return;
    }
    PlayerSlot* candidate = nullptr;
    bool candidate_wants = false;
    int32_t candidate_distance = 0;
    // A fighter of a person's team goes for his man as the computer's do:
    // his team's upkeep puts him back under the pad every tick, where he
    // would stand, and the stoppage wait for the fight until the siren.
    for (PlayerSlot* f : g.fight_pair)
        if (f && f->team && f->team->human_count)
            f->man_flags &= static_cast<uint16_t>(~MAN_IN_CONTEST);
    for_each_active([&](PlayerSlot* m) {
        PlayerSlot* o = m->fight_opponent;
        // A man with nobody to face, or whose opponent is already on his way, stands and waits.
        if (!o || o->action == ACT_RACK_OFF) {
            post_man_message(m, ACT_STAND, nullptr, static_cast<uint16_t>(m->wanted_facing), 0, 0, 10000);
            return;
        }
        post_man_message(m, ACT_RACK_OFF, o, 0, 0, 0, 10000);
        if (g.fight_pair[0])
            return;
        const bool wants = wants_to_fight(m, o) != 0;
        const int32_t dist = vector_length(m->x - o->x, m->y - o->y);
        // Willingness counts before distance: a willing man 900 away is taken over an unwilling
        // one at 200, and between two equally willing the nearer wins. On a tie the one found
        // first stays.
        if (!candidate || (wants && !candidate_wants) || (wants == candidate_wants && dist < candidate_distance)) {
            candidate = m;
            candidate_wants = wants;
            candidate_distance = dist;
        }
    });
    if (g.fight_pair[0])
        return;
    if (!candidate) {
        end_fight(false);
        return;
    }
    g.fight_pair[0] = candidate;
    g.fight_pair[1] = candidate->fight_opponent;
    for (PlayerSlot* f : g.fight_pair)
        if (f && f->team && f->team->human_count) {
            contest_restart_with(f);
            // Taken off after contest_restart_with, so that he starts the fight without the flag
            // whatever that call does to it.
            f->man_flags &= static_cast<uint16_t>(~MAN_IN_CONTEST);
        }
}

// Places the men round a ball-up: the ruckman near the mark, the three listed stoppage men on
// their own places, and the others on their formation spots kept 3072 clear of the mark.
void ball_up_after_whistle()
{
    for (int i = g.active_men_count - 1; i >= 0; --i) {
        PlayerSlot* m = g.active_men[i];
        if (!m || man_is_busy(m) || !m->team)
            continue;
        if (m->number == ruckman_number(m->team)) {
            propose_ruck_spot(m, g.mark_x, g.mark_y);
            continue;
        }
        int listed = 0;
        // Entry 0 of the list is not searched, so 0 can mean that he is not listed.
        for (int k = 1; k <= 3; ++k)
            if (g.stoppage_men[m->team_index & 1][k] == m)
                listed = k;
        if (listed)
            place_listed_man(m, listed);
        else
            run_to_spot_clear_of_mark(m, m->team->formation_spots, g.mark_x, g.mark_y, 3072);
    }
}

// The taker's spot is 1792 behind the mark on the line from the target through it. With the mark
// at (0, 0) and the target at (0, 5000) the angle is 0 and the spot (0, -1792). The result says
// only whether the run-up check moved it, not whether the clamp did.
bool kick_in_spot(PlayerSlot* man, int16_t x, int16_t y, int16_t* px, int16_t* py)
{
    const auto a = static_cast<uint8_t>(vector_angle(x - g.mark_x, y - g.mark_y));
    *px = static_cast<int16_t>(g.mark_x - fixed_sin16(a, 1792));
    *py = static_cast<int16_t>(g.mark_y - fixed_cos16(a, 1792));
    // From a mark on the boundary line the spot can lie beyond it, among
    // the seated benches and by the fence, where the bench men would wall a
    // taker with the ball in and the free kick would wait for ever.
    clamp_to_field(px, py);
    return keep_run_up_inside(man, a, px, py);
}

void propose_kick_in_spot(PlayerSlot* man, int16_t x, int16_t y)
{
    int16_t px, py;
    kick_in_spot(man, x, y, &px, &py);
    // As a computer's taker comes within 256 of his spot on his own team's turn, the lead counter
    // moves on, and with it the set of leads offered.
    const TeamRecord* t = man->team;
    if (t && t->human_count == 0 && approx_vector_length(px - man->x, py - man->y) <= 256 &&
        g.free_kick_phase == t->turn_counter)
        cycle_counter4();
    post_man_message(man, ACT_WALK_TO_SPOT, nullptr, 0, px, py, 255);
}

// The injured man stays down and the others stand, turned toward facing_man. With a null man they
// keep the heading they already wanted.
void hold_for_replay_start(PlayerSlot* facing_man)
{
    for_each_active([facing_man](PlayerSlot* m) {
        if (m->busy_flag)
            return;
        if (m == g.replay_start_man) {
            post_man_message(m, ACT_INJURED, nullptr, 0, m->x, m->y, 5000);
            return;
        }
        if (facing_man)
            face_point(m, facing_man->x, facing_man->y);
        post_man_message(m, ACT_STAND, nullptr, static_cast<uint16_t>(m->wanted_facing), m->x, m->y, 1000);
    });
}

namespace {
// Takes all movement off the men and has one of them carried off; with null everybody simply
// freezes.
void freeze(PlayerSlot* man)
{
    for_each_active([man](PlayerSlot* m) {
        m->move_dx = m->move_dy = 0;
        m->speed = 0;
        if (m == man)
            post_man_message(m, ACT_CARRIED_OFF, nullptr, 0, m->x, m->y, 1000);
        else
            post_man_message(m, ACT_FREEZE, nullptr, 0, m->x, m->y, 999);
    });
}
} // namespace

void freeze_all_men(PlayerSlot* man)
{
    freeze(man);
    set_match_state(FREEZE);
}

// Freezes the men without changing the match state, so the current state's handler keeps running.
void freeze_all_men_b(PlayerSlot* man) { freeze(man); }

void position_editor(const uint8_t* keys, uint8_t save_key, const uint8_t direction_keys[4])
{
    PlayerSlot* m = g.selected_man;
    // Counts the calls each key has been held, and the count is also the step, so movement speeds
    // up: three calls move the man 1 + 2 + 3 = 6 units. Letting go sets it back to 0.
    for (int k = 0; k < 4; ++k)
        g.selected_key[k] = (keys[direction_keys[k]] & 0x80) ? g.selected_key[k] + 1 : 0;
    if (m) {
        m->x = clamp16(m->x - g.selected_key[0] + g.selected_key[1]);
        m->y = clamp16(m->y + g.selected_key[2] - g.selected_key[3]);
        note_man_moved(m);
    }
    // Stand orders on every call keep the men from walking away from where they were put.
    for_each_active([](PlayerSlot* man) { post_man_message(man, ACT_STAND, nullptr, 0, man->x, man->y, 10000); });
    if (!(keys[save_key] & 0x80)) {
        g.position_editor_saved = 0;
        return;
    }
    if (g.position_editor_saved)
        return;
    // Four bytes a man, x then y, low byte first, one team after the other. There is room for 48
    // men; the bound stops the writing there, and unused bytes are saved as zeros.
    uint8_t buffer[192] = {};
    int at = 0;
    for (const TeamRecord& t : team_records)
        for (int i = 0; i < men_in_use() && at + 4 <= 192; ++i) {
            const auto x = static_cast<uint16_t>(t.slots[i].x), y = static_cast<uint16_t>(t.slots[i].y);
            buffer[at++] = static_cast<uint8_t>(x);
            buffer[at++] = static_cast<uint8_t>(x >> 8);
            buffer[at++] = static_cast<uint8_t>(y);
            buffer[at++] = static_cast<uint8_t>(y >> 8);
        }
    save_file("positions.dat", buffer, sizeof buffer);
    g.position_editor_saved = 1; // until the key is let go
}

// Returns the row in place `first` among the animations whose label begins with the prefix, in
// sorted order, or -1 past the end. The list is built and sorted anew on each call, so a caller
// can step through it by raising `first` until it gets -1.
int32_t list_animations_by_prefix(int32_t first, const char* prefix)
{
    int32_t rows[ANIM_PLAYED_ROWS];
    int n = 0;
    const size_t len = std::strlen(prefix);
    for (int r = 0; r < ANIM_PLAYED_ROWS; ++r)
        if (animation_table[r].data && std::strncmp(animation_table[r].label, prefix, len) == 0)
            rows[n++] = r;
    // A label that is a prefix of another sorts after it.
    const auto before = [](int32_t a, int32_t b) {
        const char* la = animation_table[a].label;
        const char* lb = animation_table[b].label;
        const size_t na = std::strlen(la), nb = std::strlen(lb);
        const int c = std::strncmp(la, lb, na < nb ? na : nb);
        if (c != 0)
            return c < 0;
        // When one label begins with the whole of the other, the longer comes first: "runs" before
        // "run".
        return na > nb;
    };
    // Swaps only on a strict difference, so equal labels keep the order of their rows in the
    // table.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j + 1 < n - i; ++j)
            if (before(rows[j + 1], rows[j])) {
                const int32_t t = rows[j];
                rows[j] = rows[j + 1];
                rows[j + 1] = t;
            }
    return first >= 0 && first < n ? rows[first] : -1;
}

int32_t read_letter_key()
{
    // The keyboard is read over and over first, so that a key just pressed
    // has come through.
    for (int i = 0; i < 24576; ++i)
        poll_keyboard();
    // The key codes of A to Z.
    static const uint8_t letter_keys[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                            49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    // The index serves both for the key code and for the letter, so the table must stay in
    // alphabetical order. With B and D both held, B is returned; with no letter down the result is
    // -1.
    for (int n = 0; n < 26; ++n)
        if (key_state[letter_keys[n]] & 0x80)
            return 'A' + n;
    return -1;
}
