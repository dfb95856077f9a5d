// What a computer match did, read from the match records and from the
// changes of match state the rules announce through the presentation hooks:
// each set play with how it ended, the goals and behinds with how each came,
// and the longest spell of match time spent in each match state. matchrun
// prints it per match and summed over a soak, and its gate fails on it.
#pragma once

#include "match/kick_out_positions.h"
#include "match/match_flow.h"

#include <cstdint>
#include <cstdio>

// The set plays, in the order they are printed; the free kicks by kind.
enum SetPlayRow : int {
    ROW_CENTRE_BOUNCE,
    ROW_BALL_UP,
    ROW_THROW_IN,
    ROW_FREE_KICK_FIRST, // the first kind
    ROW_FREE_KICK_LAST = ROW_FREE_KICK_FIRST + FREE_KICK_KIND_LAST - FREE_KICK_KIND_FIRST,
    ROW_MARK,
    ROW_KICK_OUT,        // kicked by the computer
    ROW_KICK_OUT_PERSON, // by a person's team: it ends as he plays it
    ROW_SET_SHOT,
    SET_PLAY_ROWS
};

// How a set play ended.
enum SetPlayEnd : int {
    END_INTO_PLAY, // bounced or thrown in; a kick taken by a man or bouncing in the field
    END_FREE_KICK, // a free kick came before the ball was in play
    END_PLAYED_ON, // the kicker of a mark or free kick ran on with the ball
    END_SCORED,    // the set kick went through untouched
    END_OTHER,     // the period ended, or another stoppage came first
    SET_PLAY_ENDS
};

// How a kick at goal ended.
enum ShotEnd : int { SHOT_GOAL, SHOT_BEHIND, SHOT_POST, SHOT_MISSED, SHOT_ENDS };

// How a behind came (a goal is always kicked).
enum BehindKind : int { BEHIND_KICKED, BEHIND_RUSHED, BEHIND_POST, BEHIND_TOUCHED, BEHIND_KINDS };

constexpr int STATE_COUNT = LAST_MATCH_STATE + 1;

// The match's ticks a second.
constexpr int32_t TICKS_A_SECOND = 62;

// Counts by kind of free kick are indexed by the kind itself.
constexpr int FREE_KICK_KINDS = FREE_KICK_KIND_LAST + 1;
// Out deliberately is also the kind a kick-out that bounces on out of the
// ground before anybody takes it gives the other side.
constexpr FreeKickKind FREE_KICK_BOUNCED_OUT = FREE_KICK_OUT_DELIBERATELY;

// Spells counted by the second, the last bin holding all longer ones.
constexpr int SPELL_BINS = 601;

// Who first held a kick-out's ball once it was kicked: a man of the kicking
// side (its kicker too, gathering his own kick), one of the other side, or
// nobody before a stoppage (a free kick, a throw-in, a ball-up, a score or
// the period's end).
enum KickOutTaker : int { TAKEN_BY_KICKING_SIDE, TAKEN_BY_OPPONENTS, STOPPAGE_FIRST, KICK_OUT_TAKERS };

// Results by the side that played at home (team 0).
enum Result : int { HOME_WIN, AWAY_WIN, DRAW, RESULTS };

struct MatchStats {
    int32_t matches = 0;
    int32_t set_plays[SET_PLAY_ROWS][SET_PLAY_ENDS] = {};
    // Every free kick given, by its kind: its row above counts it only when
    // its kick is no set shot.
    int32_t free_kicks_given[FREE_KICK_KINDS] = {};
    int32_t goals = 0;
    int32_t behinds[BEHIND_KINDS] = {};
    int32_t shots[SHOT_ENDS] = {}; // kicks aimed through the attacked goal
    int32_t entries[STATE_COUNT] = {};
    int32_t longest[STATE_COUNT] = {};      // ticks
    uint32_t longest_seed[STATE_COUNT] = {}; // the match it came in
    // A stoppage runs from leaving open play until play goes on again (or
    // the period ends): a restart with all it breaks into, a fight among them.
    int32_t stoppages[SPELL_BINS] = {};
    int32_t longest_stoppage = 0; // ticks
    uint32_t longest_stoppage_seed = 0;
    // A fight from its men squaring up (or its blows) until the restart it broke into goes on.
    int32_t fights[SPELL_BINS] = {};
    int32_t fights_to_blows = 0;
    int32_t longest_fight = 0; // ticks
    uint32_t longest_fight_seed = 0;
    // Kick-outs (the computer's, then a person's) whose kick was made and
    // that ended in a free kick to the other side, by its kind (4 to 16),
    // with the first match each kind came in; and those the end of the
    // period (or of the run) came to before the kick.
    int32_t kick_out_free_kicks[2][FREE_KICK_KINDS] = {};
    uint32_t kick_out_free_kick_seed[2][FREE_KICK_KINDS] = {};
    int32_t kick_outs_cut_short[2] = {};
    // The computer's kick-outs by the plan they were formed in (0 to 7), by
    // how each ended; one set up but never formed has no plan.
    int32_t kick_out_plans[KICK_OUT_PLANS][SET_PLAY_ENDS] = {};
    // Kicked kick-outs (the computer's, then a person's) by the plan they
    // were formed in and who first held the ball.
    int32_t kick_out_takers[2][KICK_OUT_PLANS][KICK_OUT_TAKERS] = {};
    // Of those nobody held before a stoppage, the ones that bounced on out
    // of the ground with nobody taking them (the free kick to the other
    // side for a ball out deliberately), by plan.
    int32_t kick_outs_bounced_out[2][KICK_OUT_PLANS] = {};
    // Behinds carried through by the taker of a mark or free kick who played
    // on and never let the ball go: a score with no kick, which the gate
    // fails; the first match one came in.
    int32_t carried_behinds = 0;
    uint32_t carried_behind_seed = 0;
    // Scores that came of a kick by the taker of a mark or free kick whose
    // ball left his foot outside the ground (the set kick, or his kick after
    // playing on), the ball still in that kick's flight, untouched: a score
    // the gate fails; the first match one came in.
    int32_t scores_kicked_from_outside = 0;
    uint32_t scored_from_outside_seed = 0;
    // Of such kicks by a person's taker, the behinds whose ball left his foot
    // over the goal line it went out at, between the behind posts: he had
    // carried the ball over the line (his mark's run took him there, say)
    // and the game scores it carried through, a behind. Counted apart, not
    // failed: where he goes with it and when he kicks are his.
    int32_t behinds_kicked_from_over_the_line = 0;
    // Every set kick of a mark or free kick (its taker's kick while the set
    // play waits on it, a marking man's shot from the award among them; not
    // his kicks once he has played on) whose ball left his foot outside the
    // ground, whatever came of it, but for a person's taker's behind kicked
    // from over the goal line, counted above: the gate fails them; the
    // first match and tick (as --states numbers it) one came in.
    int32_t set_kicks_let_go_outside = 0;
    uint32_t let_go_outside_seed = 0;
    int32_t let_go_outside_tick = 0;
    // Free kicks for a set kick too slow, given against a side whose taker
    // the computer steers (a side with no person's pad): the gate fails
    // them; the first match and tick one came in.
    int32_t too_slow_computer_takers = 0;
    uint32_t too_slow_computer_seed = 0;
    int32_t too_slow_computer_tick = 0;
    // Open play, and the part of it the ball lay still on the grass with
    // nobody holding it; the longest such spell and the match it came in.
    int64_t open_play_ticks = 0;
    int64_t still_ball_ticks = 0;
    int32_t longest_still_ball = 0; // ticks
    uint32_t longest_still_ball_seed = 0;
    // A holder pressed: in open play, the man with the ball standing (not a
    // metre from where it began) with two opponents or more within three
    // metres of him. The spells of 20 s or more, the longest and its match.
    int32_t pressed_holder_spells = 0;
    int32_t longest_pressed_holder = 0; // ticks
    uint32_t longest_pressed_holder_seed = 0;
    // The stall guard's acts (match/stall_guard.h): a stoppage it had to
    // finish itself, which the gate fails; the first match it came in.
    int32_t stall_guard_acts = 0;
    uint32_t stall_guard_seed = 0;
    int32_t results[RESULTS] = {};
    int32_t points[2] = {}; // home, away

    void add(const MatchStats& m);
    int32_t count(int row) const;
};

// Watching one match: start before its set-up (the hooks are installed), a
// tick once after every tick, finish when it is over. The tick counter is the
// match's own count of ticks run, passed in.
void stats_start(MatchStats* out, uint32_t seed);
void stats_after_tick(int32_t ticks_run);
void stats_finish(int32_t ticks_run);

// The name the rules give a match state.
// The tables; `per_match` leaves out the seed of each longest spell.
void print_stats(std::FILE* f, const MatchStats& s, bool per_match);
// Its last lines: the stoppages, the fights and the results.
void print_flow(std::FILE* f, const MatchStats& s, bool per_match);
// The gate: every restart state left within `max_spell_ticks`, at least
// `min_kick_outs_percent` of the computer's kick-outs kicked (of those the
// period's end did not come to before the kick): into play, or out of the
// ground on the full or bounced on with nobody taking it, none of them
// ending in a free kick after the kick but for one out on the full or
// bounced out before anybody took it (a person's kick-out ends as he plays
// it: a kick to himself and on, a kick out on the full; only its spells are
// gated), no behind carried on by a mark's or free kick's taker who
// played on without a kick, no score from such a taker's kick made outside
// the ground and no set kick of a mark or free kick let go outside it, scored
// or not (but for a person's taker's behind kicked from over the goal line he
// had carried it over), no set kick of the computer's taker too slow, and no
// holder standing 20 s pressed by two opponents. Prints each failure; true
// when it holds.
// With `max_stoppage_ticks`, also every whole stoppage ended within it.
bool stats_gate(std::FILE* f, const MatchStats& s, int32_t max_spell_ticks, int32_t min_kick_outs_percent,
                int32_t max_stoppage_ticks);
// The longest spell of the match in a state other than open play: its state
// (0 when none) and ticks.
int32_t longest_restart_state(const MatchStats& s, int32_t* ticks);
