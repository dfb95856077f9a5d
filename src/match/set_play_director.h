// The set-play director: once a tick, after every man's proposals have been
// emptied, the handler of the current match state posts what each man is to
// do in this phase of play.
#pragma once

#include "match/formation.h"
#include "match/match_records.h"

#include <cstdint>

// Where the men stand for the line-up, by man number, for the first team
// record (which lines up as side 2); the second stands at the same spots
// negated. The spots stay with the team when the coin toss changes ends.
extern const FormationSpot line_up_spots[TEAM_SLOTS];

void setup_play_situation();

// The handlers of this module, by the states that use them.
void direct_open_play();         // PLAY_ON, GOAL_B
void return_to_positions();      // QUARTER_START
void direct_fight();             // FIGHT
void full_time_walk_off();       // FULL_TIME
void gather_after_full_time();   // FULL_TIME_EXIT
void gather_at_break();          // BREAK_EXIT
void line_up_for_quarter();      // PRE_MATCH
void coin_toss_line_up();        // COIN_TOSS_WAIT
void captains_shake_hands();     // CAPTAINS_MEET
void captains_after_toss();      // COIN_TOSS
void captains_to_positions();    // AFTER_TOSS
void pair_off_for_fight();       // FIGHT_PENDING
void ball_up_after_whistle();    // BALL_UP
void open_play_entry();

void holder_seek_space(PlayerSlot* man);
void assign_chasers(PlayerSlot* carrier, PlayerSlot* nearest);
void rate_teammate_options(PlayerSlot* man);
// The set kick's run-up spot, 1792 behind the mark on the line from (x, y)
// through it, or farther back where a run-up from there would carry him over
// the goal line (then true); and the walk to it.
bool kick_in_spot(PlayerSlot* man, int16_t x, int16_t y, int16_t* px, int16_t* py);
void propose_kick_in_spot(PlayerSlot* man, int16_t x, int16_t y);

// Debug tools the match does not call.
void position_editor(const uint8_t* keys, uint8_t save_key, const uint8_t direction_keys[4]);
int32_t list_animations_by_prefix(int32_t first, const char* prefix);
// 'A' + n for the first letter key held, in the alphabet's order, or -1.
int32_t read_letter_key();
void busy_holder_evasion(PlayerSlot* holder);
void hold_for_replay_start(PlayerSlot* facing_man);
void freeze_all_men(PlayerSlot* man);
void freeze_all_men_b(PlayerSlot* man);
