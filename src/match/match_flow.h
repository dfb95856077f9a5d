// The rules of the game: one state machine over match_state, the changes of
// state with their entry actions, possession, the awards and the scoring.
#pragma once

#include "match/sound_ids.h"
#include "match/match_records.h"

#include <cstdint>
#include <initializer_list>

enum MatchState : uint8_t {
    NO_MATCH_STATE = 0,
    PLAY_ON = 1,
    QUARTER_START = 2,
    FIGHT = 3,
    GOAL = 4,
    // Stops the clock on entry and has no tick of its own.
    IDLE_5 = 5,
    SET_KICK_START = 6,
    IDLE_7 = 7,
    KICK_PENDING = 8,
    SET_KICK_FLIGHT = 9,
    CENTRE_BOUNCE_SETUP = 10,
    CENTRE_BOUNCE_READY = 11,
    CENTRE_BOUNCE = 12,
    BOUNCE_IN_AIR = 13,
    BREAK = 14,
    FULL_TIME = 15,
    FULL_TIME_EXIT = 16,
    BREAK_EXIT = 17,
    // The second goal state: the same tick as GOAL.
    GOAL_B = 18,
    PRE_MATCH = 19,
    COIN_TOSS_WAIT = 20,
    END_OF_PERIOD = 21,
    CAPTAINS_MEET = 22,
    COIN_TOSS = 23,
    AFTER_TOSS = 24,
    // The states from here to BEHIND, and 40, 43, 46, 50, 51 and 56, have
    // no tick: the machine waits in them until something else moves it.
    // In the three holds every free man stands where he is; FREEZE is the
    // state the frozen scene enters.
    HOLD_25 = 25,
    IDLE_26 = 26,
    IDLE_27 = 27,
    IDLE_28 = 28,
    IDLE_29 = 29,
    IDLE_30 = 30,
    IDLE_31 = 31,
    FREEZE = 32,
    IDLE_33 = 33,
    IDLE_34 = 34,
    IDLE_35 = 35,
    BEHIND = 36,
    OUT_OF_BOUNDS = 37,
    THROW_IN_SETUP = 38,
    THROW_IN_READY = 39,
    HOLD_40 = 40,
    MARK = 41,
    MARK_KICK_PENDING = 42,
    IDLE_43 = 43,
    FIGHT_PENDING = 44,
    ADVANTAGE = 45,
    HOLD_46 = 46,
    BALL_UP_SETUP = 47,
    BALL_UP = 48,
    FREE_KICK = 49,
    IDLE_50 = 50,
    IDLE_51 = 51,
    BOUNCE_SIREN = 52,
    BALL_UP_IN_AIR = 53,
    THROW_IN_IN_AIR = 54,
    NEXT_PERIOD = 55,
    IDLE_56 = 56,
    BALL_UP_READY = 57,
    KICK_OUT_SETUP = 58,
    // Each kick-out plan forms in its own state and is kicked in the next;
    // plan 0 comes last, and plan 7 forms with no kicked state after it.
    KICK_OUT_FORMING_PLAN_1 = 59,
    KICK_OUT_KICKED_PLAN_1 = 60,
    KICK_OUT_FORMING_PLAN_2 = 61,
    KICK_OUT_KICKED_PLAN_2 = 62,
    KICK_OUT_FORMING_PLAN_3 = 63,
    KICK_OUT_KICKED_PLAN_3 = 64,
    KICK_OUT_FORMING_PLAN_4 = 65,
    KICK_OUT_KICKED_PLAN_4 = 66,
    KICK_OUT_FORMING_PLAN_5 = 67,
    KICK_OUT_KICKED_PLAN_5 = 68,
    KICK_OUT_FORMING_PLAN_6 = 69,
    KICK_OUT_KICKED_PLAN_6 = 70,
    KICK_OUT_FORMING_PLAN_0 = 71,
    KICK_OUT_KICKED_PLAN_0 = 72,
    KICK_OUT_FORMING_PLAN_7 = 73,
    LAST_MATCH_STATE = 73,
    // The first and last of the kick-out pairs.
    KICK_OUT_FORMING_FIRST = KICK_OUT_FORMING_PLAN_1,
    KICK_OUT_KICKED_LAST = KICK_OUT_KICKED_PLAN_0,
    // Outside the machine: open play with the camera on the first man of the
    // first team. Nothing in the game enters it.
    FOLLOW_FIRST_MAN = 100,
};

// How long men may square up before the restart goes on without them, and
// how long a fight the blows have not settled may go on, in ticks.
constexpr int32_t SQUARING_UP_TICKS = 15 * 62;
constexpr int32_t FIGHT_TICKS = 20 * 62;

// The state's name ("?" outside 1..73).
const char* match_state_name(int32_t state);

inline bool state_in(int32_t state, std::initializer_list<MatchState> states)
{
    for (MatchState s : states)
        if (state == s)
            return true;
    return false;
}

// The kicked state of a kick-out pair (KICK_OUT_KICKED_PLAN_*).
inline bool kick_out_kicked_state(int32_t state)
{
    return state >= KICK_OUT_KICKED_PLAN_1 && state <= KICK_OUT_KICKED_LAST && (state & 1) == 0;
}

// Umpire slots.
enum : int { FIELD_UMPIRE = 0, BOUNDARY_UMPIRE_1 = 1, BOUNDARY_UMPIRE_2 = 2, GOAL_UMPIRE_1 = 3, GOAL_UMPIRE_2 = 4 };

// The state machine, once a tick.
void update_match_flow();
// The ticks of BREAK and FULL_TIME: once no banner shows, no phrase runs
// and no countdown is under way, the countdown to leaving the screen
// starts and the state moves to BREAK_EXIT or FULL_TIME_EXIT.
void go_to_break();
void go_to_full_time();

// Changes of state, possession and the per-tick checks.
void set_match_state(int32_t n);
// A choice or a set kick the rules wait on a person for: the texts of its
// prompt, ending 0xFFFF (nullptr when nobody owes one), and the prompt shown
// again once the banner that showed it has gone, so that a waiting person
// always sees which keys the game takes.
const uint16_t* owed_prompt();
// The owed prompt once it may show on the screen: the option's only once an
// option can be taken (nullptr before).
const uint16_t* prompt_to_show();
void repeat_owed_prompt();
// Whether the prompt owed has come up on the person's screen, and no other
// banner has taken its place since: a choice takes his presses only then.
bool owed_prompt_shown();
void give_ball_to(PlayerSlot* man);
void check_period_clock();
void handle_injury_at_stoppage();
void check_fight_interrupt();
// In FIGHT, once the two fighters no longer name each other: the fight is
// over, its men let go, and the match goes back to the state it broke into.
// True when it ended so.
bool end_fight_if_unpaired();
// The boundary umpire who throws the ball in.
PlayerSlot* boundary_umpire_of_throw();
int32_t men_in_place_for_state(int32_t s);
// The men the readiness of state s waits on, as men_in_place_for_state
// walks them (and, when too few stand ready, the men escorting another who
// have not yet come up beside him): at most `room` into `men`; how many.
int32_t men_awaited_for_state(int32_t s, PlayerSlot** men, int32_t room);
int32_t kick_out_men_in_place();
void start_period();
void run_coin_toss_wait();
void reset_men_marks();

// Awards.
void award_free_kick(PlayerSlot* man, FreeKickKind kind);
void award_mark();
void award_ball_up(PlayerSlot* man, int32_t mode);
void judge_pending_infringement();
// The man on the mark who gives way to another steps off it.
void step_off_mark(PlayerSlot* previous, PlayerSlot* next);
// The period clock `ticks` on: later when it counts up in time on.
int32_t clock_mark_after(int32_t ticks);
// The period's time is up, and no time is owed: its end comes once play stops.
bool period_time_up();
// True when the period clock has run out and no award may be made.
bool period_guard_holds();

// Scoring and the period end.
void watch_score();
void finish_goal();
void finish_behind_banner();
void handle_behind();
void handle_time_up();
void show_score_banner();
void clear_ball_marks();
// The ball is in a man's hands, at rest or no higher than 256.
bool ball_is_down();

// The team whose side is `side` (the second when neither).
TeamRecord* team_of_side(int32_t side);
// Restores both teams' default formation tables.
void use_default_formation_tables();
// Installs a kick-out spot list of `count` spots (written for side 2) as the
// team's formation spots; places past the list keep the default spots.
void install_kickout_spots(TeamRecord* team, const struct FormationSpot* spots, int32_t count);
// Opens a banner of the kind and shows the language texts (ids ending
// 0xFFFF) with an optional name after them; false when the banner refused.
bool show_banner_texts(int32_t kind, const uint16_t* ids, const char* name);
// The banner showing says the texts instead and holds `duration` seconds
// from now; false when none shows.
bool rewrite_banner_texts(int32_t duration, const uint16_t* ids);
