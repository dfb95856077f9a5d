/*
 * Drives the umpires through a tick: where they stand or run, which way they face, and the signals
 * and ball-carrying duties they act out. An umpire with a duty holds it in official_job, with his
 * progress through it in job_step; official_job_table maps the job to a handler that looks at the
 * step and does a little more on each run. update_officials runs the jobs first and then places
 * the idle umpires by match state, the placing helpers leaving alone a man whose job or busy flag
 * claims him. Jobs and outside callers meet in the shared match globals: the ball's carrier, the
 * mark, the throw-in angle and the state. Some steps are moved on by a signal's animation events
 * rather than by the handler, so a handler must cope with its step changing between runs.
 */
#include "match/officials.h"

#include "league/game_settings.h"
#include "league/league_data.h"
#include "match/ball.h"
#include "match/ball_contacts.h"
#include "match/game_maths.h"
#include "match/ground.h"
#include "match/match_hooks.h"
#include "model/anim_table.h"
#include "players/anim_driver.h"
#include "match/match_flow.h"
#include "players/movement.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

MatchGlobals& g = match_globals;

constexpr int32_t CAMERA_EVENT = 186, CAMERA_SIGNAL = 240, CAMERA_GOAL = 620000;
constexpr int32_t NO_CAMERA = 0;

PlayerSlot& umpire(int slot) { return official_slots[slot]; }
PlayerSlot& field() { return umpire(FIELD_UMPIRE); }

// The busy flag marks an umpire whose animation or held signal must not be cut short. In this file
// it is taken off by a new job, by the end of a signal countdown, or by a walk order that gets
// past it.
bool busy(const PlayerSlot* u) { return u->man_flags & MAN_BUSY; }

int16_t ball_x() { return whole(ball_state.x); }
int16_t ball_y() { return whole(ball_state.y); }

// The first boundary umpire keeps to the positive y side and the second to the negative, 256
// outside the line. With a half width of 10000 at this x they would run at 10256 and -10256.
int16_t line_y(int slot, int16_t x)
{
    const int32_t w = boundary_half_width(x) + 256;
    return static_cast<int16_t>(slot == BOUNDARY_UMPIRE_1 ? w : -w);
}

// Sets a goal for the movement code and leaves the arrived flag as it was. A caller that will test
// arrived on a later step has to clear it itself, or the old arrival counts for the new place.
void send(PlayerSlot* u, UmpireAction action, int32_t x, int32_t y)
{
    u->action = action;
    u->target_x = clamp16(x);
    u->target_y = clamp16(y);
}

// The target is put on his own position, so no earlier run order pulls him away while he turns.
// The turn itself takes time: facing follows wanted_facing later, which is why callers test
// faces() before going on.
void stand_facing(PlayerSlot* u, uint8_t heading)
{
    u->action = UMP_STAND;
    u->action_arg = heading;
    u->wanted_facing = heading;
    u->target_x = u->x;
    u->target_y = u->y;
}

// Like stand_facing, but the heading is worked out from the offset to the point: move_dx and
// move_dy must be filled in before set_heading_to_target reads them.
void face_point(PlayerSlot* u, int32_t x, int32_t y)
{
    u->move_dx = clamp16(x - u->x);
    u->move_dy = clamp16(y - u->y);
    set_heading_to_target(u);
    u->action = UMP_STAND;
    u->action_arg = static_cast<uint16_t>(u->wanted_facing);
    u->target_x = u->x;
    u->target_y = u->y;
}

bool faces(const PlayerSlot* u, uint8_t heading) { return u->facing == heading; }
bool facing_as_wanted(const PlayerSlot* u) { return u->facing == static_cast<uint8_t>(u->wanted_facing); }

void follow(int slot, int16_t x)
{
    PlayerSlot* u = &umpire(slot);
    if (u->official_job || busy(u))
        return;
    send(u, UMP_RUN, x, line_y(slot, x));
}

void follow_both(int16_t x)
{
    follow(BOUNDARY_UMPIRE_1, x);
    follow(BOUNDARY_UMPIRE_2, x);
}

// He keeps 2048 off the ball on each axis, on the side toward the centre of the ground. For a ball
// at (5000, -3000) he runs to (2952, -952).
void field_to_ball()
{
    PlayerSlot* u = &field();
    if (u->official_job || busy(u))
        return;
    const int16_t x = ball_x(), y = ball_y();
    send(u, UMP_RUN, x < 1 ? x + 2048 : x - 2048, y < 1 ? y + 2048 : y - 2048);
    u->placement_word = 0;
}

// Keeps a goal umpire in line with a ball that is within 15360 of him, inside a box in front of
// and around his goal.
void guard_goal(int slot)
{
    PlayerSlot* u = &umpire(slot);
    if (u->official_job || busy(u) || u->ball_distance > 15360)
        return;
    const int16_t bx = ball_x(), by = ball_y();
    // A ball higher than half its distance from him is passing overhead: he holds his spot instead
    // of chasing it. If it is nearer the centre than he is he also backs away, and the busy flag
    // keeps later ticks from restarting that walk.
    if (whole(ball_state.z) > u->ball_distance / 2) {
        send(u, UMP_IDLE, u->x, u->y);
        if (std::abs(bx) < std::abs(u->x)) {
            play_man_animation(u, static_cast<uint32_t>(animation_row("GOALJUDGE_WALK_BACKWARDS")), 0, 1.0);
            u->man_flags |= MAN_BUSY;
        }
        return;
    }
    // The box is worked out on the positive side and mirrored for the first umpire. A ball at
    // (20000, 3000) sends the second umpire to (24818, 2201), and the first to (-24818, 2201).
    int32_t x = std::abs(bx);
    x = x < 24818 ? 24818 : (x > 27122 ? 27122 : x);
    if (slot == GOAL_UMPIRE_1)
        x = -x;
    const int32_t y = by < -2201 ? -2201 : (by > 2201 ? 2201 : by);
    send(u, UMP_RUN, x, y);
    u->placement_word = 0;
}

void all_actions(UmpireAction action, int from, int to)
{
    for (int i = from; i <= to; ++i)
        umpire(i).action = action;
}

// For a set kick the field umpire goes to the end named by end_side_word, on whichever side of the
// middle he already is, and the boundary umpires draw level with the mark. The goal umpires are
// turned to look up the ground from their own ends.
void set_kick_placement()
{
    PlayerSlot* f = &field();
    if (!f->official_job)
        send(f, UMP_RUN, g.end_side_word == 1 ? -20722 : 20722, f->y < 1 ? -1280 : 1280);
    for (int slot : {BOUNDARY_UMPIRE_1, BOUNDARY_UMPIRE_2}) {
        PlayerSlot* u = &umpire(slot);
        if (!u->official_job)
            send(u, UMP_RUN, g.mark_x, line_y(slot, g.mark_x));
    }
    if (!umpire(GOAL_UMPIRE_1).official_job)
        stand_facing(&umpire(GOAL_UMPIRE_1), 64);
    if (!umpire(GOAL_UMPIRE_2).official_job)
        stand_facing(&umpire(GOAL_UMPIRE_2), 192);
}

// Declared ahead so that official_whistle, which has to sit outside the unnamed namespace, can
// call it.
void whistle_once();

} // namespace

void official_whistle() { whistle_once(); }

namespace {

// Blows once for a match state: whistle_state remembers the state it was last blown in, so
// repeated calls from a handler that runs on every tick stay silent.
void whistle_once()
{
    if (g.whistle_state == g.match_state)
        return;
    g.whistle_state = g.match_state;
    presentation::play_effect(EFFECT_WHISTLE, 0, 101);
}

// Falls back on the first team when neither side's club carries the number in the settings, so
// callers can use the result without a null test.
TeamRecord* home_team()
{
    for (TeamRecord& t : team_records)
        if (t.club && t.club->number == static_cast<uint16_t>(game_settings.home_team))
            return &t;
    return &team_records[0];
}

// Runs on every tick, so its cases must be harmless when repeated: they set the same targets
// again, or ask for a job that is refused once held.
void place_by_state()
{
    const int s = g.match_state;
    // Outside the breaks the memory of the whistle is wiped on each tick, so the next stoppage can
    // be heard. In BREAK and FULL_TIME it must be kept, because those cases call whistle_once on
    // every tick.
    if (s != BREAK && s != FULL_TIME)
        g.whistle_state = 0;
    const int16_t bx = ball_x();
    switch (s) {
    case PLAY_ON:
    case BOUNCE_IN_AIR:
    case BALL_UP_IN_AIR:
    case THROW_IN_IN_AIR:
        field_to_ball();
        guard_goal(GOAL_UMPIRE_1);
        guard_goal(GOAL_UMPIRE_2);
        follow_both(bx);
        return;
    case QUARTER_START:
        field_to_ball();
        follow_both(bx);
        return;
    case FIGHT:
    case CENTRE_BOUNCE_READY:
    case FULL_TIME_EXIT:
    case BREAK_EXIT:
    case GOAL_B:
    case BOUNCE_SIREN: return;
    case SET_KICK_START:
    case KICK_OUT_SETUP: set_kick_placement(); return;
    case KICK_PENDING:
    case MARK:
    case MARK_KICK_PENDING:
    case IDLE_56:
        field_to_ball();
        follow_both(bx);
        return;
    case CENTRE_BOUNCE_SETUP:
        // The test for no job matters here: without it, a field umpire doing something else would
        // have that job replaced on the next tick.
        if (!field().official_job)
            set_official_job(&field(), JOB_WALK_BACK_WITH_BALL);
        follow_both(bx);
        return;
    case CENTRE_BOUNCE:
    case BALL_UP:
        field().action = UMP_STAND;
        follow_both(bx);
        return;
    case BREAK:
    case FULL_TIME: whistle_once(); return;
    case PRE_MATCH:
    case CAPTAINS_MEET:
    case AFTER_TOSS: all_actions(UMP_IDLE, 0, 4); return;
    case COIN_TOSS_WAIT: all_actions(UMP_IDLE, 1, 4); return;
    case COIN_TOSS:
        // The winner is checked before it is used as an index, since the state can be running
        // before the toss has been drawn.
        if (g.toss_winner == 0 || g.toss_winner == 1) {
            const PlayerSlot* captain = team_records[g.toss_winner].captain;
            if (captain)
                face_point(&field(), captain->x, captain->y);
        }
        field().action = UMP_STAND;
        all_actions(UMP_IDLE, 1, 4);
        return;
    // The umpire moved here is the one on the side away from the ball: for a negative y that is
    // the first, whose line is the positive one. The near man is left to fetch the ball.
    case OUT_OF_BOUNDS: follow(ball_y() < 1 ? BOUNDARY_UMPIRE_1 : BOUNDARY_UMPIRE_2, g.mark_x); return;
    case THROW_IN_SETUP:
    case THROW_IN_READY: {
        field_to_ball();
        // The boundary umpire on the ball's side stands for the throw, while the other goes on
        // keeping level with the ball.
        const int near = ball_y() < 1 ? BOUNDARY_UMPIRE_2 : BOUNDARY_UMPIRE_1;
        umpire(near).action = UMP_STAND;
        follow(near == BOUNDARY_UMPIRE_1 ? BOUNDARY_UMPIRE_2 : BOUNDARY_UMPIRE_1, bx);
        return;
    }
    case BALL_UP_READY:
        // Entering the state cleared his job: when the men stood ready
        // before he had the ball, he still fetches it to the spot, for the
        // bounce waits on it.
        if (!field().official_job && g.umpire_with_ball != &field())
            set_official_job(&field(), JOB_CARRY_TO_BALL_UP);
        follow_both(g.mark_x);
        return;
    case BALL_UP_SETUP:
    case FREE_KICK: follow_both(g.mark_x); return;
    case NEXT_PERIOD:
        send(&field(), UMP_RUN, field().x < 1 ? -1280 : 1280, 0);
        follow_both(0);
        umpire(GOAL_UMPIRE_1).action = UMP_IDLE;
        umpire(GOAL_UMPIRE_2).action = UMP_IDLE;
        return;
    default: all_actions(UMP_IDLE, 0, 2); return;
    }
}

// The signal of a job: once he faces the way he wants and stands still.
bool give_signal(PlayerSlot* u, const char* label, int32_t camera)
{
    // Returns false until he has turned, stopped and finished what he was playing, so handlers
    // simply call it on each run until it takes. The busy flag set at the end then stops it from
    // starting the signal afresh.
    if (!facing_as_wanted(u) || u->moving || busy(u))
        return false;
    if (camera != NO_CAMERA)
        presentation::choose_automatic_camera(u, camera);
    // He signals where he stands: a run he has not let go of would carry him
    // on through the signal and off the ground.
    u->move_dx = u->move_dy = u->path_dx = u->path_dy = 0;
    u->velocity_x = u->velocity_y = 0;
    u->speed = 0;
    const int32_t row = animation_row(label);
    if (row >= 0)
        play_man_animation(u, static_cast<uint32_t>(row), 0, 1.0);
    u->man_flags |= MAN_BUSY;
    return true;
}

// One handler for the plain signals, differing in label and camera. It does not move job_step on;
// once something else has, the umpire just keeps facing and the signal is not repeated.
template <const char* Label, int32_t Camera>
void signal_job(PlayerSlot* u)
{
    official_face_ball(u);
    if (u->job_step == 0)
        give_signal(u, Label, Camera);
}

// Goal umpires.
int16_t end_sign(const PlayerSlot* u) { return u->x <= 0 ? -1 : 1; }

uint8_t field_facing(const PlayerSlot* u) { return u->x >= 0 ? 192 : 64; }

// Hands over to the walk back within the same run. The job is written directly instead of through
// set_official_job, which would run every official's job again from inside this one.
void end_goal_job(PlayerSlot* u)
{
    u->official_job = JOB_BACK_TO_POST;
    u->job_step = 0;
    official_job_table[JOB_BACK_TO_POST](u);
}

// One row describes a goal umpire's whole duty: walk to a spot, face up the ground, then give one
// or two signals.
struct GoalJob {
    void (*spot)(const PlayerSlot* u, int16_t* x, int16_t* y);
    OfficialJob wait_for_field_job; // the field umpire's job the signal waits on
    const char* first;
    const char* second; // null: one signal
    bool camera;
};

void goal_spot_centre(const PlayerSlot* u, int16_t* x, int16_t* y)
{
    *x = static_cast<int16_t>(end_sign(u) * GOAL_LINE_X);
    *y = 0;
}
void goal_spot_nearest(const PlayerSlot* u, int16_t* x, int16_t* y) { goal_umpire_spot(u, x, y); }
void goal_spot_post(const PlayerSlot*, int16_t* x, int16_t* y)
{
    *x = static_cast<int16_t>(g.end_side_word == 1 ? -GOAL_LINE_X : GOAL_LINE_X);
    *y = g.end_side_word == 1 ? -512 : 512;
}
void goal_spot_square(const PlayerSlot* u, int16_t* x, int16_t* y)
{
    *x = static_cast<int16_t>(end_sign(u) * 24818);
    *y = 0;
}
void goal_spot_touched_post(const PlayerSlot* u, int16_t* x, int16_t* y)
{
    *x = static_cast<int16_t>(end_sign(u) * 24818);
    *y = 2099;
}
void goal_spot_out(const PlayerSlot* u, int16_t* x, int16_t* y)
{
    *x = static_cast<int16_t>(end_sign(u) * 24818);
    *y = -2355;
}

// Shared by the goal umpires' scoring and out-of-play signals. Job step 0 covers the walk, the
// turn and the first signal, step 1 the second; reaching the number of signals ends the duty. The
// step is moved on from outside while a signal plays.
void run_goal_job(PlayerSlot* u, const GoalJob& job)
{
    if (job.camera)
        presentation::choose_automatic_camera(u, CAMERA_GOAL);
    const int last = job.second ? 2 : 1;
    if (u->job_step >= last) {
        end_goal_job(u);
        return;
    }
    int16_t x, y;
    job.spot(u, &x, &y);
    if (!u->arrived) {
        send(u, UMP_WALK, x, y);
        return;
    }
    // Asked for again on each run after he arrives, which fixes his target where he stands while
    // the turn completes.
    stand_facing(u, field_facing(u));
    if (!faces(u, field_facing(u)) || u->moving || busy(u))
        return;
    if (u->job_step == 0) {
        // He holds his first signal while the field umpire is still giving the matching all-clear.
        // That job clears itself when its signal is over, and this test then lets him through. A
        // zero entry waits for nobody.
        if (job.wait_for_field_job && field().official_job == job.wait_for_field_job)
            return;
        give_signal(u, job.first, NO_CAMERA);
    } else {
        give_signal(u, job.second, NO_CAMERA);
    }
}

// The row numbers are the template arguments of goal_job in official_job_table, so rows must not
// be reordered or inserted without changing both.
constexpr GoalJob goal_jobs[] = {
    {goal_spot_centre, JOB_ALL_CLEAR_GOAL, "GOALJUDGE_ABOUT_TO_SIGNAL", "GOALJUDGE_SIGNALS_GOAL_SCORED", true},
    {goal_spot_nearest, JOB_ALL_CLEAR_BEHIND, "GOALJUDGE_ABOUT_TO_SIGNAL", "GOALJUDGE_SIGNALS_BEHIND_SCORED", true},
    {goal_spot_square, JOB_NONE, "GOALJUDGE_SIGNALS_GOAL_MISSED", nullptr, false},
    {goal_spot_post, JOB_ALL_CLEAR_POST, "GOALJUDGE_TAPS_POST", "GOALJUDGE_SIGNALS_BEHIND_SCORED", true},
    {goal_spot_touched_post, JOB_NONE, "GOALJUDGE_TAPS_POST", nullptr, false},
    {goal_spot_out, JOB_NONE, "GOALJUDGE_SIGNALS_OUT_LEFT", nullptr, false},
    {goal_spot_out, JOB_NONE, "GOALJUDGE_SIGNALS_OUT_RIGHT", nullptr, false},
    {goal_spot_nearest, JOB_ALL_CLEAR_TOUCHED, "GOALJUDGE_SIGNALS_TOUCHED_OUT_RIGHT", "GOALJUDGE_SIGNALS_BEHIND_SCORED",
     true},
};

template <int Index>
void goal_job(PlayerSlot* u)
{
    run_goal_job(u, goal_jobs[Index]);
}

// Takes a goal umpire back behind his line after a signal. Steps: face up the ground, walk, stop,
// face up the ground again. The job is not cleared at the end, and while it stays set guard_goal
// leaves him alone.
void job_back_to_post(PlayerSlot* u)
{
    const int16_t sign = u->x < 0 ? -1 : 1;
    switch (u->job_step) {
    case 0: {
        const uint8_t away = u->x < 0 ? 64 : 192;
        stand_facing(u, away);
        if (!faces(u, away))
            return;
        const int16_t tx = static_cast<int16_t>(sign * 26098);
        // Headings have 256 units to the circle. A goal point straight behind him is a turn of
        // 128, above the limit of 105, so he walks backwards; one more to his side he walks to
        // normally.
        const int32_t turn = std::abs(angle_diff(vector_angle(tx - u->x, -u->y), u->facing));
        send(u, turn < 105 ? UMP_WALK : UMP_WALK_BACKWARDS, tx, 0);
        u->arrived = 0;
        // The countdown to the restart is cleared as he sets off, once his turn is finished.
        g.restart_countdown = 0;
        u->job_step = 1;
        return;
    }
    case 1:
        if (u->arrived) {
            stand_facing(u, u->facing);
            u->job_step = 2;
        }
        return;
    case 2:
        stand_facing(u, field_facing(u));
        if (faces(u, field_facing(u))) {
            play_man_animation(u, ANIM_STAND, 0, 1.0);
            u->job_step = 3;
        }
        return;
    default: return;
    }
}

// Step 0 draws the coin and settles the winner, step 1 plays the result, and later steps wait for
// the flow flag before letting him go.
void job_coin_toss(PlayerSlot* u)
{
    official_face_ball(u);
    switch (u->job_step) {
    case 0: {
        if (!facing_as_wanted(u) || u->moving)
            return;
        // The coin is 1 or -1, the same values a call is compared with. When no player's call
        // counts, a second draw stands in for the home side's call, giving it an even chance as
        // well.
        const int8_t result = (game_random() & 1) ? 1 : -1;
        TeamRecord* home = home_team();
        TeamRecord* away = home->other_team ? home->other_team : &team_records[1];
        bool home_wins;
        // A player who skipped the pre-match made no call: his toss is drawn
        // as for a computer team, or he would always lose it.
        if (home->human_count && !g.toss_automatic && !g.pre_match_skipped)
            home_wins = g.toss_call[home->team_number & 1] == result;
        else
            home_wins = ((game_random() & 1) ? 1 : -1) == result;
        g.toss_result = result;
        g.toss_winner = static_cast<int8_t>((home_wins ? home : away)->team_number);
        u->job_step = 1;
        return;
    }
    case 1:
        if (busy(u))
            return;
        {
            const TeamRecord& winner = team_records[g.toss_winner & 1];
            const bool home_won = &winner == home_team();
            const int32_t row = home_won ? animation_row("FIELD_JUDGE_COIN_TOSS") : int32_t{ANIM_DATA_TEST};
            play_man_animation(u, row < 0 ? uint32_t{ANIM_DATA_TEST} : static_cast<uint32_t>(row), 0, 1.0);
            u->man_flags |= MAN_BUSY;
        }
        return;
    default:
        // He keeps the job until the flow flag is up. The vice captains' arrivals are then
        // cleared, so that an old arrival is not taken for the next one.
        if (!(g.flow_flags & FLOW_KEEP_A))
            return;
        for (TeamRecord& t : team_records)
            if (t.vice_captain)
                t.vice_captain->arrived = 0;
        u->official_job = JOB_NONE;
        return;
    }
}

void job_start_of_play(PlayerSlot* u)
{
    if (u->job_step == 0) {
        if (busy(u))
            return;
        // The camera is chosen here except when the first quarter begins with match_init_restart
        // set.
        if (!((g.flow_flags & QUARTER_1) && g.match_init_restart))
            presentation::choose_automatic_camera(u, CAMERA_EVENT);
        const int32_t row = animation_row("FIELD_JUDGE_START_GAME");
        if (row >= 0)
            play_man_animation(u, static_cast<uint32_t>(row), 0, 1.0);
        u->man_flags |= MAN_BUSY;
        return;
    }
    stand_facing(u, u->facing);
}

// At a centre bounce he steps back from the ball to this far either side of
// the centre line before he stands ready.
constexpr int16_t STEP_BACK_Y = 640;

// Facing 128 looks toward negative y, so stepping back from the ball means a growing y. At that
// facing y = 640 is enough; at facing 0 it has to be -640 or less.
bool stepped_back(const PlayerSlot* u)
{
    return u->job_facing == 128 ? u->y >= STEP_BACK_Y : u->y <= -STEP_BACK_Y;
}

// The centre bounce routine: 0 picks a side, 1 walks to the ball, 2 turns and takes it, 3 steps
// backwards with it, and 4 holds him ready. While he is busy nothing advances, so a pick-up or
// turn can finish first.
void job_walk_back_with_ball(PlayerSlot* u)
{
    if (busy(u))
        return;
    const auto walk_to_ball_side = [u]() {
        // He comes up 384 to the side that puts the ball in front of him once he has turned to
        // job_facing, so the facing must be drawn before this is first called.
        const int32_t x = ball_x(), y = ball_y() + (u->job_facing == 128 ? 384 : -384);
        const UmpireAction gait = approx_vector_length(x - u->x, y - u->y) < 3072 ? UMP_WALK_NEAR : UMP_WALK_FAR;
        send(u, gait, x, y);
        u->placement_word = 0;
    };
    switch (u->job_step) {
    case 0:
        u->job_facing = (game_random() & 1) ? 128 : 0;
        walk_to_ball_side();
        u->job_step = 1;
        return;
    case 1:
        // The target is renewed on each run in case the ball has moved. The walk also ends when an
        // umpire already holds the ball, as there is then nothing to walk to.
        if (!u->arrived && !g.umpire_with_ball) {
            walk_to_ball_side();
            return;
        }
        stand_facing(u, u->job_facing);
        u->job_step = 2;
        return;
    case 2:
        if (!faces(u, u->job_facing)) {
            // A turn animation ends on the facing it carried him to, and a
            // pick-up on the facing it took the ball at; neither need be the
            // chosen one: standing, he keeps turning the rest.
            if ((u->action == UMP_STAND || u->action == UMP_IDLE) && !u->turning)
                stand_facing(u, u->job_facing);
            return;
        }
        // Fetching is asked for until the ball is really in his hands. Step 3 must not begin
        // earlier, or he would step back and leave it on the ground.
        if (g.umpire_with_ball == u) {
            u->action = UMP_IDLE;
            u->job_step = 3;
        } else {
            u->action = UMP_FETCH;
        }
        return;
    case 3: {
        if (!stepped_back(u)) {
            play_man_animation(u, ANIM_WALK_BACKWARDS, 0, 1.0);
            return;
        }
        // All his motion is cleared before he stands, or what is left of the backward walk would
        // carry him past the place.
        u->move_dx = u->move_dy = u->path_dx = u->path_dy = 0;
        u->velocity_x = u->velocity_y = 0;
        u->speed = 0;
        u->moving = 0;
        play_man_animation(u, ANIM_STAND, 0, 1.0);
        stand_facing(u, u->job_facing);
        u->job_step = 4;
        return;
    }
    default: stand_facing(u, u->job_facing); return;
    }
}

// Step 0 of the jobs that carry the ball: fetch it, then go on.
void fetch_ball_first(PlayerSlot* u)
{
    // The order is repeated on each run until the ball is his. The step moves on only then, so
    // nobody sets off for his spot with empty hands.
    u->action = UMP_FETCH;
    if (g.umpire_with_ball == u)
        u->job_step = 1;
}

// Whether an umpire carrying the ball to (x, y) has got there. Stood still
// on his way (the umpires stand while men square up), he has not: he goes
// on once he may. Counted there, he would leave the ball wherever the fight
// found him.
bool carried_to(PlayerSlot* u, int32_t x, int32_t y)
{
    if (!u->arrived)
        return false;
    // Arrival alone is not trusted; he must also be within his arrive radius of the spot on both
    // axes. Otherwise he is sent again with the flag cleared, and the caller stays on its step.
    if (int_abs(x - u->x) <= u->arrive_radius && int_abs(y - u->y) <= u->arrive_radius)
        return true;
    send(u, UMP_RUN, x, y);
    u->arrived = 0;
    return false;
}

void job_carry_to_ball_up(PlayerSlot* u)
{
    // He bounces it from beside the spot, on the side he faces from.
    const auto spot_y = [u] { return g.mark_y + (u->job_facing == 128 ? 768 : -768); };
    switch (u->job_step) {
    case 0: fetch_ball_first(u); return;
    case 1:
        // The side is drawn before spot_y is used, because it decides which side of the mark he
        // runs to. With mark_y at 1000, facing 128 gives 1768 and facing 0 gives 232.
        u->job_facing = (game_random() & 1) ? 128 : 0;
        send(u, UMP_RUN, g.mark_x, spot_y());
        u->arrived = 0;
        u->job_step = 2;
        return;
    case 2:
        if (!carried_to(u, g.mark_x, spot_y()))
            return;
        u->action = UMP_IDLE;
        u->wanted_facing = u->job_facing;
        u->job_step = 3;
        return;
    default: u->action = UMP_IDLE; return;
    }
}

void job_play_on(PlayerSlot* u)
{
    if (u->job_step != 0)
        return;
    u->action = UMP_IDLE;
    const int32_t row = animation_row("FIELD_JUDGE_SIGNALS_PLAY_ON");
    if (row >= 0)
        set_man_animation(u, static_cast<uint32_t>(row), 0, 2.0);
    // The step is moved on here, not by the animation, and the busy flag is not set, so the
    // gesture starts once and holds nobody up.
    u->job_step = 1;
}

void job_ball_up_signal(PlayerSlot* u)
{
    if (u->job_step >= 1) {
        // Changes job by hand, like the goal umpires' hand-over: set_official_job would run all
        // the officials' jobs again in the middle of this pass. Step 0 must be set with it, as the
        // next handler reads the same counter.
        u->official_job = JOB_CARRY_TO_BALL_UP;
        u->job_step = 0;
        return;
    }
    official_face_ball(u);
    give_signal(u, "FIELD_JUDGE_SIGNALS_BALL_UP", CAMERA_SIGNAL);
}

void job_free_kick(PlayerSlot* u)
{
    // He lets go of the ball first, so that the kicker can have it.
    if (g.umpire_with_ball == u)
        give_ball_to(nullptr);
    official_face_ball(u);
    if (u->job_step == 0)
        give_signal(u,
                    g.awarded_side == 1 ? "FIELD_JUDGE_SIGNALS_FREE_KICK_LEFT" : "FIELD_JUDGE_SIGNALS_FREE_KICK_RIGHT",
                    CAMERA_SIGNAL);
}

// Turn to another umpire, signal, and end with step 2.
void turn_and_signal(PlayerSlot* u, const PlayerSlot* to, const char* label)
{
    // Clearing the job at step 2 is what releases the goal umpire waiting on an all-clear, and
    // lets placement by state move this umpire again.
    if (u->job_step >= 2) {
        u->official_job = JOB_NONE;
        return;
    }
    face_point(u, to->x, to->y);
    if (u->job_step == 0)
        give_signal(u, label, NO_CAMERA);
}

void job_throw_in_signal(PlayerSlot* u)
{
    turn_and_signal(u, &umpire(g.mark_y < 1 ? BOUNDARY_UMPIRE_2 : BOUNDARY_UMPIRE_1), "FIELD_JUDGE_SIGNALS_THROW_IN");
}

template <const char* Label>
void all_clear_job(PlayerSlot* u)
{
    // The signal goes to the umpire at the end where the ball went through, chosen by
    // end_side_word; he is the one waiting for it.
    turn_and_signal(u, &umpire(g.end_side_word == 2 ? GOAL_UMPIRE_2 : GOAL_UMPIRE_1), Label);
}

void job_take_ball_to_line(PlayerSlot* u)
{
    // Signals' frame events count his step on as well (the end of his own
    // out-of-bounds signal, the field umpire's throw-in signal still playing
    // from the last throw-in): he goes to the line only with the ball in hand.
    if (g.umpire_with_ball != u)
        u->job_step = 0;
    const int32_t w = boundary_half_width(g.mark_x);
    const int32_t line_x = g.mark_x, line_y = g.mark_y < 1 ? -w : w;
    switch (u->job_step) {
    case 0: fetch_ball_first(u); return;
    case 1:
        send(u, UMP_RUN, line_x, line_y);
        u->arrived = 0;
        u->job_step = 2;
        return;
    case 2:
        // Left short of the line, maybe across the middle, the ball would
        // keep the throw-in, which waits on the umpire of the ball's half,
        // waiting for ever on the other one.
        if (carried_to(u, line_x, line_y))
            u->job_step = 3;
        return;
    default: return;
    }
}

template <const char* Label>
void out_of_bounds_job(PlayerSlot* u)
{
    // When the signal has counted the step on, the same umpire goes over to bringing the ball to
    // the line.
    if (u->job_step >= 1) {
        u->official_job = JOB_TAKE_BALL_TO_LINE;
        u->job_step = 0;
        return;
    }
    official_face_ball(u);
    give_signal(u, Label, CAMERA_EVENT);
}

void job_nothing(PlayerSlot*) {}

// Brings the ball back and lets it go: to the middle of the goal line for a set kick or kick-out,
// otherwise to the mark. Steps: fetch, wait for the pick-up, carry, put down, return to his own
// line.
void job_return_ball(PlayerSlot* u)
{
    if (busy(u))
        return;
    const auto goal_x = static_cast<int16_t>(g.awarded_side == 2 ? -GOAL_LINE_X : GOAL_LINE_X);
    const bool set_kick = g.match_state == SET_KICK_START || g.match_state == KICK_OUT_SETUP;
    const int16_t to_x = set_kick ? goal_x : g.mark_x, to_y = set_kick ? 0 : g.mark_y;
    const int16_t own_line =
        u->number == 64 + BOUNDARY_UMPIRE_2 ? static_cast<int16_t>(-(boundary_half_width(g.mark_x) + 256))
                                            : static_cast<int16_t>(boundary_half_width(g.mark_x) - 256);
    // The field umpire's all-clear after a behind counts the goal umpire's
    // step on as well, and its signal can still be playing when the kick-out
    // gives him this job: counted past the fetch, he would carry nothing to
    // the line and wait there for ever for the ball. While it lies loose he
    // goes back for it.
    if ((u->job_step == 2 || u->job_step == 3) && !g.umpire_with_ball && !g.ball_holder)
        u->job_step = 0;
    switch (u->job_step) {
    case 0:
        u->action = UMP_FETCH;
        u->job_step = 1;
        return;
    case 1:
        if (!g.umpire_has_ball)
            return;
        // This goal-line target lasts until the next run, when step 2 aims him at the real
        // destination. The arrived flag has to be cleared here, or step 2 would count the carry as
        // finished at once.
        send(u, UMP_CARRY, goal_x, 0);
        u->arrived = 0;
        u->job_step = 2;
        return;
    case 2:
        if (u->arrived)
            u->job_step = 3;
        else
            send(u, UMP_CARRY, to_x, to_y);
        return;
    case 3:
        // The ball is put down, and reported as returned, only by the man who holds it;
        // ball_returned must not be set while it is still elsewhere.
        if (g.umpire_with_ball != u)
            return;
        give_ball_to(nullptr);
        g.ball_returned = 1;
        send(u, UMP_CARRY, g.mark_x, own_line);
        u->arrived = 0;
        u->job_step = 4;
        return;
    default:
        if (!u->arrived)
            send(u, UMP_CARRY, g.mark_x, own_line);
        return;
    }
}

// One step to a run: stand, launch the ball, start the throwing animation, then keep the job until
// play is on, so that he is not sent running along the line during the throw.
void job_throw_ball_in(PlayerSlot* u)
{
    switch (u->job_step) {
    case 0:
        u->action = UMP_STAND;
        u->job_step = 1;
        return;
    case 1: {
        // Sine gives the x part and cosine the y part, so heading 0 points along positive y and 64
        // along positive x. An angle of 128 throws 2560 straight toward negative y.
        const uint8_t a = g.throw_in_angle;
        launch_ball_to_point(u, 53, fixed_sin(a, 2560), fixed_cos(a, 2560), a, 2560, 512, FLIGHT_THROWN);
        u->job_step = 2;
        return;
    }
    case 2: {
        const int32_t row = animation_row("BOUNDARY_JUDGE_THROWIN_BALL");
        play_man_animation(u, row < 0 ? uint32_t{ANIM_BOUNDARY_JUDGE_THROWIN_BALL} : static_cast<uint32_t>(row), 0, 1.0);
        u->man_flags |= MAN_BUSY;
        // The request is taken down once the throw has been made, so it stands for this one throw.
        g.throw_in_request = 0;
        u->job_step = 3;
        return;
    }
    default:
        if (g.match_state == PLAY_ON)
            u->official_job = JOB_NONE;
        return;
    }
}

// These are named arrays because a string literal cannot be a template argument; the handlers take
// their label as one.
constexpr char LABEL_TIME_ON_OFF[] = "FIELD_JUDGE_TIME_ON_OFF";
constexpr char LABEL_END_QUARTER[] = "FIELD_JUDGE_END_QUARTER";
constexpr char LABEL_HIGH_TACKLE[] = "FIELD_JUDGE_SIGNALS_HIGH_TACKLE";
constexpr char LABEL_NO_BOUNCE[] = "FIELD_JUDGE_SIGNALS_NO_BOUNCE";
constexpr char LABEL_ILLEGAL_SHEPHERD[] = "FIELD_JUDGE_SIGNALS_ILLEGAL_SHEPHERD";
constexpr char LABEL_LATE_TACKLE[] = "FIELD_JUDGE_SIGNALS_LATE_TACKLE";
constexpr char LABEL_PUSH_IN_BACK[] = "FIELD_JUDGE_SIGNALS_PUSH_IN_BACK";
constexpr char LABEL_HOLDING_THE_MAN[] = "FIELD_JUDGE_SIGNALS_HOLDING_THE_MAN";
constexpr char LABEL_HOLDING_THE_BALL[] = "FIELD_JUDGE_SIGNALS_HOLDING_THE_BALL";
constexpr char LABEL_ALL_CLEAR_GOAL[] = "FIELD_JUDGE_ALL_CLEAR_GOAL";
constexpr char LABEL_ALL_CLEAR_BEHIND[] = "FIELD_JUDGE_ALL_CLEAR_BEHIND";
constexpr char LABEL_ALL_CLEAR_TOUCHED[] = "FIELD_JUDGE_ALL_CLEAR_BALL_TOUCHED";
constexpr char LABEL_ALL_CLEAR_POST[] = "FIELD_JUDGE_ALL_CLEAR_HIT_POST";
constexpr char LABEL_OUT_OF_BOUNDS[] = "BOUNDARY_JUDGE_SIGNALS_OUT_OF_BOUNDS";
constexpr char LABEL_OUT_ON_FULL[] = "BOUNDARY_JUDGE_SIGNALS_OUT_OF_BOUNDS_ON_FULL";

void run_job(PlayerSlot* u)
{
    // The range test guards the table lookup: values at or below JOB_NONE, or past the end, do
    // nothing.
    if (u->official_job > JOB_NONE && u->official_job < OFFICIAL_JOB_COUNT)
        official_job_table[u->official_job](u);
}

} // namespace

// Indexed by OfficialJob, so the order must follow that enum exactly, and the entries that do
// nothing hold their places. An entry left off the end would be a null pointer, which run_job
// would call.
const OfficialJobHandler official_job_table[OFFICIAL_JOB_COUNT] = {
    job_nothing,
    job_back_to_post,
    goal_job<0>,
    goal_job<1>,
    goal_job<2>,
    goal_job<3>,
    goal_job<4>,
    goal_job<5>,
    goal_job<6>,
    goal_job<7>,
    job_coin_toss,
    job_start_of_play,
    job_walk_back_with_ball,
    job_carry_to_ball_up,
    signal_job<LABEL_TIME_ON_OFF, NO_CAMERA>,
    signal_job<LABEL_END_QUARTER, CAMERA_SIGNAL>,
    signal_job<LABEL_HIGH_TACKLE, CAMERA_SIGNAL>,
    signal_job<LABEL_NO_BOUNCE, CAMERA_SIGNAL>,
    signal_job<LABEL_ILLEGAL_SHEPHERD, CAMERA_SIGNAL>,
    signal_job<LABEL_LATE_TACKLE, CAMERA_SIGNAL>,
    job_play_on,
    job_ball_up_signal,
    job_free_kick,
    job_throw_in_signal,
    signal_job<LABEL_PUSH_IN_BACK, CAMERA_SIGNAL>,
    signal_job<LABEL_HOLDING_THE_MAN, CAMERA_SIGNAL>,
    signal_job<LABEL_HOLDING_THE_BALL, CAMERA_SIGNAL>,
    all_clear_job<LABEL_ALL_CLEAR_GOAL>,
    all_clear_job<LABEL_ALL_CLEAR_BEHIND>,
    all_clear_job<LABEL_ALL_CLEAR_TOUCHED>,
    all_clear_job<LABEL_ALL_CLEAR_POST>,
    job_take_ball_to_line,
    out_of_bounds_job<LABEL_OUT_OF_BOUNDS>,
    out_of_bounds_job<LABEL_OUT_ON_FULL>,
    job_nothing,
    job_nothing,
    job_return_ball,
    job_throw_ball_in,
};

// Searches by name on each call and gives -1 for an unknown label. Callers must test for that
// before casting to unsigned, or it becomes a huge row number.
int32_t animation_row(const char* label)
{
    for (int r = 0; r < ANIM_NAMED_ROWS; ++r) {
        const char* name = animation_name(r);
        if (name && std::strcmp(name, label) == 0)
            return r;
    }
    return -1;
}

void run_official_jobs()
{
    for (PlayerSlot& u : official_slots)
        run_job(&u);
}

// Jobs come first so that an umpire whose job ends on this tick is placed by the state on the same
// tick.
void update_officials()
{
    run_official_jobs();
    place_by_state();
}

// Asking again for the job he already has changes nothing, which lets per-tick code ask freely
// without sending him back to step 0.
void set_official_job(PlayerSlot* u, OfficialJob job)
{
    if (u->official_job == job)
        return;
    u->man_flags &= static_cast<uint16_t>(~MAN_BUSY);
    u->action = UMP_RUN;
    u->official_job = job;
    u->job_step = 0;
    u->arrived = 0;
    u->placement_word = 0;
    // The new job gets its first run at once instead of waiting for the next tick. The other
    // officials' jobs get an extra run too, so handlers must not count runs as ticks.
    run_official_jobs();
}

// Despite the name, the ball's position is not used: boundary umpires turn to the field umpire,
// and the others to the mark. An official's number is his slot plus 64.
void official_face_ball(PlayerSlot* u)
{
    const int slot = u->number - 64;
    if (slot == BOUNDARY_UMPIRE_1 || slot == BOUNDARY_UMPIRE_2)
        face_point(u, field().x, field().y);
    else
        face_point(u, g.mark_x, g.mark_y);
}

// Drops every official's job and target but leaves his position and busy flag as they are.
void reset_officials()
{
    for (PlayerSlot& u : official_slots) {
        u.target_x = u.target_y = 0;
        u.action = UMP_IDLE;
        u.official_job = JOB_NONE;
        u.job_step = 0;
        u.effort = 100;
    }
}

int32_t face_away_from_throw(PlayerSlot* u)
{
    // Adding 128 is half a circle, and the cast wraps it: 200 becomes 72. The result tells the
    // caller whether the turn is already complete.
    const auto away = static_cast<uint8_t>(g.throw_in_angle + 128);
    u->action_arg = away;
    u->wanted_facing = away;
    u->action = UMP_STAND;
    u->move_dx = u->x;
    u->move_dy = u->y;
    return faces(u, away);
}

// Tells the caller where an umpire still stepping back for the centre bounce has yet to get to.
// When it returns false, x and y are left unwritten.
bool stepping_back_short(const PlayerSlot* u, int16_t* x, int16_t* y)
{
    if (u->official_job != JOB_WALK_BACK_WITH_BALL || u->job_step != 3 || stepped_back(u))
        return false;
    *x = u->x;
    *y = u->job_facing == 128 ? STEP_BACK_Y : static_cast<int16_t>(-STEP_BACK_Y);
    return true;
}

int32_t nearer_boundary_umpire()
{
    const PlayerSlot& a = umpire(BOUNDARY_UMPIRE_1);
    const PlayerSlot& b = umpire(BOUNDARY_UMPIRE_2);
    const int32_t da = approx_vector_length(a.x - g.mark_x, a.y - g.mark_y);
    const int32_t db = approx_vector_length(b.x - g.mark_x, b.y - g.mark_y);
    // At equal distances the first boundary umpire is chosen.
    return da > db ? BOUNDARY_UMPIRE_2 : BOUNDARY_UMPIRE_1;
}

// Picks the nearest of three standing places across his goal, at the end he is on. A tie keeps the
// earlier entry: from y = 819 he goes to 1638, not 0. For a goal he is put in the middle.
void goal_umpire_spot(const PlayerSlot* u, int16_t* x, int16_t* y)
{
    *x = static_cast<int16_t>(u->x <= 0 ? -GOAL_LINE_X : GOAL_LINE_X);
    if (u->official_job == JOB_SIGNAL_GOAL) {
        *y = 0;
        return;
    }
    const int16_t spots[3] = {1638, 0, -1638};
    int16_t best = spots[0];
    for (int16_t s : spots)
        if (std::abs(s - u->y) < std::abs(best - u->y))
            best = s;
    *y = best;
}

uint8_t throw_in_angle_at(int16_t x, int16_t y)
{
    // On the ground's own proportions, so a throw near an end points along
    // the boundary's bend rather than straight across.
    const double deg = std::atan2(-2.25 * y, x == 0 ? 1.0 : static_cast<double>(x)) * 180.0 / M_PI;
    // Turns degrees into a 256-unit heading that points infield, wrapping at the circle. At (0,
    // 100) the angle is about -90, giving 64 + 64 = 128, straight toward negative y. At (20000,
    // 8889) it is about -45, giving 96 + 64 = 160, halfway between across the ground and along it.
    return static_cast<uint8_t>((std::lround((deg + 180.0) * 256.0 / 360.0) + 64) & 255);
}

void turn_arrived_umpire(PlayerSlot* u, uint8_t facing)
{
    if (u->arrived)
        stand_facing(u, facing);
}

uint8_t umpire_angle_to_ball(const PlayerSlot* u)
{
    return static_cast<uint8_t>(vector_angle(ball_x() - u->x, ball_y() - u->y));
}

// Called repeatedly until it returns 1, which means he is within 43 of the point on both axes. A
// signal still counting down holds him back whatever the force bits say.
int32_t official_walk_to(PlayerSlot* u, uint32_t force, UmpireAction action, int32_t mode, int16_t x, int16_t y,
                         uint8_t facing)
{
    if (u->signal_countdown)
        return 0;
    if (busy(u)) {
        // Force bit 0x800 may break into a busy umpire, but once in a match state: signal_whistled
        // remembers the state, so a second signal in it can play out.
        if (!(force & 0x800) || u->signal_whistled == g.match_state)
            return 0;
        u->signal_whistled = g.match_state;
    }
    if (std::abs(x - u->x) <= 43 && std::abs(y - u->y) <= 43) {
        u->arrived = 1;
        return 1;
    }
    u->man_flags &= static_cast<uint16_t>(~MAN_BUSY);
    send(u, action, x, y);
    // Mode 0 takes the caller's facing; other modes keep the way he faces now.
    u->action_arg = static_cast<uint16_t>(mode == 0 ? facing : u->facing);
    u->arrived = 0;
    return 0;
}

void official_signal(PlayerSlot* u, int32_t a, int32_t b, int32_t force, int32_t hold)
{
    if (!force && !facing_as_wanted(u))
        return;
    // The second animation is for an offence by side 2, and a negative value means there is none,
    // so the first serves both sides.
    const int32_t animation = b >= 0 && g.offending_side == 2 ? b : a;
    if (animation >= 0)
        play_man_animation(u, static_cast<uint32_t>(animation), 0, 1.0);
    stand_facing(u, u->facing);
    u->move_dx = u->move_dy = 0;
    // A hold of 99 keeps him busy with no countdown, so official_signal_countdown will not release
    // him and something else must. Other non-zero holds are counted down, and zero leaves him
    // free.
    if (hold == 99) {
        u->man_flags |= MAN_BUSY;
    } else if (hold) {
        u->man_flags |= MAN_BUSY;
        u->signal_countdown = hold;
    }
}

void official_signal_countdown(PlayerSlot* u)
{
    // Frees him on the call that brings the count to 0. A count already at 0 is skipped, so a busy
    // flag set for another reason is not cleared here.
    if (u->signal_countdown > 0 && --u->signal_countdown == 0)
        u->man_flags &= static_cast<uint16_t>(~MAN_BUSY);
}

void field_signal_and_state(int32_t animation, int32_t state)
{
    official_signal(&field(), animation, -1, 1, 99);
    // The whistle comes before the change of state, so it is remembered under the state being
    // left.
    whistle_once();
    set_match_state(state);
}

// A new target is given only when the old one is more than 1536 away from x, which keeps small
// movements of play from sending him to and fro.
void boundary_follow_dead_band(int slot, int16_t x)
{
    PlayerSlot* u = &umpire(slot);
    if (std::abs(u->target_x - x) > 1536)
        follow(slot, x);
}

void place_boundary_umpires_for_stoppage(int32_t variant)
{
    const int mark_side = g.mark_y < 1 ? BOUNDARY_UMPIRE_2 : BOUNDARY_UMPIRE_1;
    for (int slot : {BOUNDARY_UMPIRE_1, BOUNDARY_UMPIRE_2}) {
        PlayerSlot* u = &umpire(slot);
        if (u->official_job || busy(u))
            continue;
        // A variant that names neither standing case, or the umpire across from the mark, falls
        // through to running level with the mark.
        const bool stands = variant == STOPPAGE_BOUNDARY_STAND || (variant == STOPPAGE_BOUNDARY_ONE_STANDS && slot == mark_side);
        if (stands)
            face_point(u, g.mark_x, g.mark_y);
        else
            send(u, UMP_RUN, g.mark_x, line_y(slot, g.mark_x));
    }
}

// Sets the officials out for a stoppage and returns the one who is to bring the ball, or null when
// a kicker has it or the state needs nobody. He is returned even if he was too busy to be given
// the job on this call.
PlayerSlot* place_officials_for_stoppage()
{
    PlayerSlot* f = &field();
    PlayerSlot* taker = nullptr;
    switch (g.match_state) {
    case SET_KICK_START:
        // The kicker has the ball; the umpires stand as for any set kick.
        set_kick_placement();
        return nullptr;
    case OUT_OF_BOUNDS: {
        // The boundary umpire of the mark's half brings the ball to his line;
        // the field umpire waits in from the mark for the throw.
        taker = &umpire(g.mark_y < 1 ? BOUNDARY_UMPIRE_2 : BOUNDARY_UMPIRE_1);
        if (!taker->official_job && !busy(taker))
            set_official_job(taker, JOB_TAKE_BALL_TO_LINE);
        if (!f->official_job && !busy(f))
            send(f, UMP_RUN, g.mark_x, g.mark_y < 1 ? g.mark_y + 2048 : g.mark_y - 2048);
        place_boundary_umpires_for_stoppage(STOPPAGE_BOUNDARY_ONE_STANDS);
        return taker;
    }
    case MARK:
    case FREE_KICK:
        // The kicker keeps the ball; the field umpire stands off the mark
        // toward the centre, out of the kick's way.
        if (!f->official_job && !busy(f))
            send(f, UMP_RUN, g.mark_x < 1 ? g.mark_x + 2048 : g.mark_x - 2048,
                 g.mark_y < 1 ? g.mark_y + 2048 : g.mark_y - 2048);
        place_boundary_umpires_for_stoppage(STOPPAGE_BOUNDARY_FOLLOW);
        return nullptr;
    case BALL_UP_SETUP:
        // The field umpire carries the ball to the ball-up spot.
        taker = f;
        if (!f->official_job && !busy(f))
            set_official_job(f, JOB_CARRY_TO_BALL_UP);
        place_boundary_umpires_for_stoppage(STOPPAGE_BOUNDARY_STAND);
        return taker;
    default: return nullptr;
    }
}
