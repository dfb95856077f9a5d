// The five umpires: a placement by match state every tick and a job, a small
// step machine per umpire that walks him to a spot, turns him and plays the
// signal the crowd reads as the decision.
#pragma once

#include "match/match_flow.h"
#include "match/match_records.h"

#include <cstdint>

// The umpires' slots (FIELD_UMPIRE .. GOAL_UMPIRE_2) are named with the
// match flow: boundary umpire 1 keeps the positive-y side, goal umpire 1 the
// negative-x end.

// An umpire's job (`official_job`), with the umpire it is given to. A signal
// job turns him to the spot and plays its signal; a goal umpire's job ends
// with him walking back to his post.
enum OfficialJob : uint8_t {
    JOB_NONE,
    // Goal umpires.
    JOB_BACK_TO_POST,
    JOB_SIGNAL_GOAL,             // once the field umpire's all clear is given
    JOB_SIGNAL_BEHIND,           // the same
    JOB_SIGNAL_MISSED,
    JOB_SIGNAL_POST_THEN_BEHIND, // the same
    JOB_SIGNAL_POST,
    JOB_SIGNAL_OUT_LEFT,
    JOB_SIGNAL_OUT_RIGHT,
    JOB_SIGNAL_TOUCHED,          // the same
    // The field umpire.
    JOB_COIN_TOSS,
    JOB_START_OF_PLAY,
    JOB_WALK_BACK_WITH_BALL,     // to a centre bounce
    JOB_CARRY_TO_BALL_UP,
    JOB_SIGNAL_TIME_ON_OFF,
    JOB_SIGNAL_END_QUARTER,
    JOB_SIGNAL_HIGH_TACKLE,
    JOB_SIGNAL_NO_BOUNCE,
    JOB_SIGNAL_ILLEGAL_SHEPHERD,
    JOB_SIGNAL_LATE_TACKLE,
    JOB_SIGNAL_PLAY_ON,
    JOB_SIGNAL_BALL_UP,          // then carries the ball to the spot
    JOB_SIGNAL_FREE_KICK,
    JOB_SIGNAL_THROW_IN,
    JOB_SIGNAL_PUSH_IN_THE_BACK,
    JOB_SIGNAL_HOLDING_THE_MAN,
    JOB_SIGNAL_HOLDING_THE_BALL,
    JOB_ALL_CLEAR_GOAL,          // to the goal umpire of the scoring end
    JOB_ALL_CLEAR_BEHIND,
    JOB_ALL_CLEAR_TOUCHED,
    JOB_ALL_CLEAR_POST,
    // Boundary umpires.
    JOB_TAKE_BALL_TO_LINE,
    JOB_SIGNAL_OUT_OF_BOUNDS,    // then takes the ball to the line
    JOB_SIGNAL_OUT_ON_THE_FULL,  // the same
    JOB_SPARE_34,                // does nothing
    JOB_SPARE_35,                // does nothing
    JOB_RETURN_BALL,             // any umpire: the ball back to the spot
    JOB_THROW_BALL_IN,
    OFFICIAL_JOB_COUNT
};
using OfficialJobHandler = void (*)(PlayerSlot* umpire);
extern const OfficialJobHandler official_job_table[OFFICIAL_JOB_COUNT]; // OfficialJobTable

void update_officials();
void set_official_job(PlayerSlot* umpire, OfficialJob job);
void official_face_ball(PlayerSlot* umpire);
void reset_officials();
int32_t face_away_from_throw(PlayerSlot* umpire);
// The field umpire, the ball in hand at a centre bounce, steps back from it
// before he stands ready: while he is still short of there, the spot he
// stands at once there (level with where he is) and true.
bool stepping_back_short(const PlayerSlot* umpire, int16_t* x, int16_t* y);
int32_t nearer_boundary_umpire();
// The angle a throw-in from the boundary at (x, y) goes back into the ground.
uint8_t throw_in_angle_at(int16_t x, int16_t y);
void goal_umpire_spot(const PlayerSlot* umpire, int16_t* x, int16_t* y);

// The row of an animation by its label; -1 when the table has none.
int32_t animation_row(const char* label);

// Kept whole though the match does not call them.
void run_official_jobs();
void turn_arrived_umpire(PlayerSlot* umpire, uint8_t facing);
uint8_t umpire_angle_to_ball(const PlayerSlot* umpire);
// force 0x800: a busy umpire is sent too, once per state.
int32_t official_walk_to(PlayerSlot* umpire, uint32_t force, UmpireAction action, int32_t mode, int16_t x, int16_t y,
                         uint8_t facing);
// Plays a (b when given and the offending side is 2) once he faces his
// wanted facing, or at once with force; hold 99 keeps him busy, another
// non-zero hold for that many ticks.
void official_signal(PlayerSlot* umpire, int32_t a, int32_t b, int32_t force, int32_t hold);
void official_signal_countdown(PlayerSlot* umpire);
void official_whistle();
void field_signal_and_state(int32_t animation, int32_t state);
void boundary_follow_dead_band(int slot, int16_t x);
// A stoppage's placement by state (6, 37, 41, 47, 49): who takes the ball
// (returned; null when a player keeps it) and where each umpire stands.
PlayerSlot* place_officials_for_stoppage();
// The boundary umpires at a stoppage, when free: both to the mark's x on
// their own lines; the one of the mark's half standing facing the mark and
// the other on his line; or both standing where they are, facing the mark.
enum : int32_t { STOPPAGE_BOUNDARY_FOLLOW, STOPPAGE_BOUNDARY_ONE_STANDS, STOPPAGE_BOUNDARY_STAND };
void place_boundary_umpires_for_stoppage(int32_t variant);
