// Movement to targets: a man's target point becomes, tick by tick, a wanted
// heading, a speed cap, an accelerated speed and a step. Also the effort of
// every man, sprint bursts and stamina, the bench men's recovery and the
// stretcher bearers' formation.
//
// Speeds are in units a tick; the man's speed, velocity and step are 16.16
// (whole part in speed, velocity_x/y and path_dx/dy, the fraction beside).
#pragma once

#include "match/match_records.h"
#include "players/anim_driver.h"

#include <cstdint>

// 16.16 speed, velocity and step.
int32_t man_speed_fixed(const PlayerSlot* man);
void set_man_speed_fixed(PlayerSlot* man, int32_t speed);
void set_man_velocity_fixed(PlayerSlot* man, int32_t vx, int32_t vy);
void set_man_step_fixed(PlayerSlot* man, int32_t sx, int32_t sy);
int32_t man_step_x_fixed(const PlayerSlot* man);
int32_t man_step_y_fixed(const PlayerSlot* man);
// His motion a tick as the animations' events and the ball contacts give
// it: the step, which is what carries a busy or airborne man, and his
// velocity with it, which is what the men reading his motion read.
void set_man_motion_fixed(PlayerSlot* man, int32_t vx, int32_t vy);
// Speed, speed cap, velocity, step and move vector all 0.
void clear_man_motion(PlayerSlot* man);
// A man who caught the ball, standing, running, diving or in a leap, is
// carried by the catch and its landing no further than the edge of the
// ground: true when the move to (x, y) would take him over it, which he
// does not make; his speed and step are then 0.
bool carried_catch_stops_at_edge(PlayerSlot* man, int32_t x, int32_t y);

// Profile word n of the man's league record (0 without one); his
// acceleration value and stamina byte.
int32_t profile_word(const PlayerSlot* man, int n);
int64_t profile_acceleration(const PlayerSlot* man);
uint8_t profile_stamina(const PlayerSlot* man);

// Kicked or handpassed and in the air, with nobody holding it.
bool ball_in_free_flight();

// move_dx, move_dy from the target point, each clamped to 16 bits.
void set_target_offset(PlayerSlot* man);
void set_heading_to_target(PlayerSlot* man);
void run_to_point(PlayerSlot* man, int32_t r);
void walk_to_point(PlayerSlot* man, int32_t r);
void run_to_waypoint(PlayerSlot* man, int32_t r);
// The stop of a run: target = position, arrived, offsets and velocity
// cleared, facing the ball (a holder faces the end he attacks).
void arrive_at_target(PlayerSlot* man);
void update_motion_limits(PlayerSlot* man);
// A runner with a man standing or running into his way, up to 2560 ahead,
// takes the ground's detour round the nearest such man (closer than 512,
// only round a man standing or walking into him). Closer than a body's width
// to a man standing on his place, or wedged against him by a second, a man
// on his way to a place is stopped there, as near as he can come. A man
// going for the ball, to where it comes down or squaring up to a man is
// never stopped, and closer than 512 he runs on into the man in his way.
void avoid_man_in_way(PlayerSlot* man);
// Stopped short of his target by a man in his way: as near as he can come,
// he counts in place there until he runs on.
void hold_short(PlayerSlot* man);
// Whether the man stands at his target: arrived, or stopped short of it by a
// man in his way and sent on to it again (he stops there again as soon as
// he moves, so a set play that waits for him waits no longer). Every
// restart that waits for its men counts them by this.
bool in_place(const PlayerSlot* man);
int32_t cap_by_ball_distance(PlayerSlot* man, int32_t percent);
int32_t cap_by_turn_angle(int32_t value, int32_t facing_a, int32_t facing_b);
void update_player_effort();
void update_man_speed(PlayerSlot* man);
void update_stamina(PlayerSlot* man);
void tick_bench_counters();
void follow_lead_medic();
void place_second_medic(int32_t angle);
