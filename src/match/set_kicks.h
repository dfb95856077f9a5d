// Set plays while a kick is awarded and taken (free kicks, marks, set shots,
// the kick after a behind) and the set-kick helpers the kick-outs share: the
// match-up, the run clear of the mark, the pull of a spot toward the ball,
// the leads offered to the kicker, the kicker's target and the 50-metre
// penalty.
#pragma once

#include "match/formation.h"
#include "match/match_records.h"
#include "players/movement.h"

#include <cstdint>

// Director entries.
void hold_free_kick_award();   // FREE_KICK
void hold_mark_award();        // MARK
void take_set_kick();          // MARK_KICK_PENDING, ADVANTAGE
void follow_set_kick_flight(); // SET_KICK_FLIGHT
void take_set_shot();          // KICK_PENDING
void return_ball_to_kicker();  // SET_KICK_START
void hold_behind();            // BEHIND

// Whether a marking man's shot at the goal from where he stands, as he
// stands or runs, lets the ball go inside the ground wherever its aim
// strays: a computer's kicker shoots from his mark only where it does.
bool shot_lets_go_inside(PlayerSlot* m);
// Whether the man holding the ball at a set play may kick or play on where
// he stands: inside the ground; and a person's man at his mark inside it
// by a standing kick's reach (its stride and the ball at his foot), which
// a catch carried to the edge of the ground leaves him short of.
bool holder_may_kick_from(const PlayerSlot* m);
// Whether a set kick whose run-up begins at (x, y) on `heading` lets the
// ball go outside the ground (over a goal line, or over the boundary by a
// flank where it runs along it), were it let go `margin` farther on.
bool set_kick_lets_go_outside(PlayerSlot* k, int32_t x, int32_t y, uint8_t heading, int32_t margin);
// A set kick's run-up spot (x, y) behind the mark on the line of `heading`:
// where his run-up from it would carry the taker out of the ground before
// the ball left his foot, moved back along that line until the ball leaves
// it inside the ground; whether it was moved.
bool keep_run_up_inside(PlayerSlot* k, uint8_t heading, int16_t* x, int16_t* y);
// Sends the computer's set-kick taker to (x, y) before he kicks, and says
// whether it did. He goes to his run-up spot when the kick he would take
// from where he stands lets the ball go outside the ground (standing, or
// with the pace he carries into it), and while he is on his way to that
// spot moved back from the boundary or still on the move there. Found off
// his run-up once the kick is his to take (a fight left him where he
// fetched the ball from over the boundary, say), he walks back to his stand
// straight back from the goal; the game records that walk in
// `taker_to_stand` and ends it where he comes to a stop inside the ground.
// Not asked once his kick is under way.
bool send_taker_to_run_up(PlayerSlot* k, int16_t* x, int16_t* y);
// The person's set kick as his meter's last press makes it, to be run up
// on `heading`: when begun where he is (standing, or with the pace he
// carries) it would let the ball go outside the ground, it waits, and he is
// sent where it does not: in from outside the ground, back along the kick's
// line clear of the men, or, on the move, to a stop. Whether it waits.
bool hold_set_kick_till_inside(PlayerSlot* k, uint8_t heading);
// Whether a kick begun where he is, to a point `distance` away on
// `direction` (or as much as `stray` either way of it), lets the ball go
// inside the ground: the kick his pace plays, the turn to it and the pace
// he carries on through it.
bool kick_lets_go_inside(PlayerSlot* m, uint8_t direction, int32_t distance, int32_t stray);
// The person's kick from his mark at (tx, ty), pressed at a run (his catch
// still carrying him on, say) where begun on the move it would let the ball
// go outside the ground: it waits while he is brought to a stop where he
// is (below a jog his kick stands him still). Whether it waits.
bool hold_kick_from_mark(PlayerSlot* k, int16_t tx, int16_t ty);

int32_t follow_direct_opponent(PlayerSlot* man, int32_t force);
void run_to_adjusted_formation_spot(PlayerSlot* man);
void propose_clear_of_point(PlayerSlot* man, int32_t r, int32_t x, int32_t y);
void adjust_spot_toward_ball(PlayerSlot* man, int32_t* x, int32_t* y);
void place_leads_for_set_kick(PlayerSlot* kicker, int32_t x, int32_t y, int32_t parts);
// An older form of its lead pass (parts 2), which nothing calls: the relative
// leads turned toward the attacked goal for either side, no near-goal set.
void place_leads_twin(PlayerSlot* kicker, int32_t x, int32_t y);
void place_leads_in_play(PlayerSlot* man);
void place_leads_to_targets(PlayerSlot* kicker);
// The kicker's target as a set kick begins (the kicker is controlled_man_a).
void choose_set_kick_target(PlayerSlot* kicker);
void clear_set_kick_target();
void check_period_end();
void spread_wide_man(PlayerSlot* man);
void offender_face_umpire(PlayerSlot* man);
PlayerSlot* find_man_near_point(int32_t side, int32_t x, int32_t y);
int32_t count_team_men_listed(const TeamRecord* team, int32_t n);
void cycle_counter4();
// The lead set 0..3 the four-step counter selects.
int32_t lead_set();
// Ground-edge corrections by |v| / 256 (95 entries); none are known, so all 0.
extern const int16_t ground_edge_correction[95];
