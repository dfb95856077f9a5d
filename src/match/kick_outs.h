// Set plays of the kick-out after a behind: the set-up state, the forming
// states in which the men take the chosen plan's spots, and the kicked
// states in which the receivers lead and both sides contest the landing.
#pragma once

#include "match/match_records.h"

#include <cstdint>

// A person's receivers lead this long after his countdown opens.
constexpr int32_t KICK_OUT_PERSON_LEAD_DELAY = 62;

void place_men_for_kick_out(); // KICK_OUT_SETUP
// The forming and kicked states' handlers (KICK_OUT_FORMING_PLAN_1 .. KICK_OUT_FORMING_PLAN_7, the
// forming states odd, the kicked even), by state - KICK_OUT_FORMING_FIRST.
extern void (*const kick_out_handlers[15])();
void form_kick_out(int32_t state);
void play_kick_out(int32_t state);
// The kicking team's receivers lead: the computer's once its kick's time has
// come (by then its option is drawn), a person's a second after his
// countdown opens, or as soon as he kicks.
bool kick_out_receivers_lead();
void form_kick_out_pass();
void place_opponent_for_kick_out(PlayerSlot* man);
void fetch_ball_for_kick_out(PlayerSlot* kicker);
void update_kick_out_overlays();
// The kick-out is ready for its plan and options: the kicker holds the ball
// and stands still in his goal square, facing out.
int32_t kick_out_kicker_ready();
// Where a kick-out's taker stands in his goal square, across it at y 0.
int16_t goal_square_x(const PlayerSlot* m);
// The team whose kick-out plan is chosen now: the kicking team's first and
// then the other's; a computer kicking team waits for a person's plan
// against it, so then his comes first. None once both have chosen.
TeamRecord* kick_out_choosing_team();
// A kicked ball coming down in the ground: each side sends its first men
// by distance to the landing point (its contact quota, one each in the
// lead kick-outs) to the landing area. Kick-outs and a loose ball in open
// play that has not bounced yet.
void contest_ball_landing();
