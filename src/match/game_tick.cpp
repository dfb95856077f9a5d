/*
 * Runs one tick of a match as a fixed sequence of calls, from the clock and ball through the men,
 * officials and camera to the statistics, match flow and keys. The steps share their state through
 * match_globals, whose flow flags decide whether the clock counts. An instant replay or a halted
 * match ends the tick early, before anything moves. Screen transitions run beside the tick: a
 * start function raises a running flag, and step_screen_transition polls the effect until it ends,
 * then completes the leave, calls the stored callback or frees the clock.
 */
#include "match/game_tick.h"

#include "match/formation.h"
#include "match/game_maths.h"
#include "match/ground.h"
#include "match/held_ball.h"
#include "match/match_flow.h"
#include "match/match_hooks.h"
#include "match/match_records.h"
#include "match/match_setup.h"
#include "platform/controllers.h"
#include "platform/input.h"
#include "players/anim_driver.h"
#include "players/contact_tables.h"
#include "match/ball.h"
#include "match/ball_contacts.h"
#include "match/banners.h"
#include "match/interchange.h"
#include "match/match_watches.h"
#include "match/officials.h"
#include "match/proposals.h"
#include "players/actions.h"
#include "players/locomotion.h"
#include "players/man_queries.h"
#include "players/movement.h"
#include "players/phase_cut.h"
#include "match/kick_outs.h"
#include "match/man_behaviours.h"
#include "players/behaviour_handlers.h"
#include "players/contest_groups.h"
#include "players/occupancy.h"
#include "players/team_ai.h"

namespace {

// The top bit of a key's byte means it is down; the other bits are ignored.
bool held(uint8_t key) { return (key_state[key] & 0x80) != 0; }
bool ctrl_held() { return held(KEYCODE_LCTRL) || held(KEYCODE_RCTRL); }

constexpr int32_t speed_rates[4] = {62, 46, 41, 31};
constexpr float ASPECT_MIN = 4.0f / 3.0f;
constexpr float ASPECT_MAX = 5.0f;
// At the fastest rate, 62 ticks a second, this is ten seconds.
constexpr int32_t DEMO_VIEW_TICKS = 620;
constexpr CameraView demo_views[9] = {VIEW_WIDE_CHASE, VIEW_CLOSE_CHASE, VIEW_SIDELINE,
                                      VIEW_MATCH, VIEW_DIAGONAL, VIEW_TOWARD_NEGATIVE_GOAL,
                                      VIEW_TOWARD_POSITIVE_GOAL, VIEW_SITUATION, VIEW_FREE};

} // namespace

bool game_speed_rate(uint8_t speed, int32_t* rate, int32_t* period)
{
    // Above 3 neither output is written, so the caller must test the result before reading them.
    if (speed > 3)
        return false;
    *rate = speed_rates[speed];
    *period = (2000 / *rate + 1) / 2;
    return true;
}

void debug_stub_match() {}

void step_match_clock()
{
    MatchGlobals& m = match_globals;
    // Either flag holds the period clock, the owed time and ticks_played; the two counters at the
    // end advance regardless.
    if (!(m.flow_flags & (CLOCK_FROZEN | CLOCK_STOPPED))) {
        // Sudden death counts down whatever clock_enabled says, and drops TIME_ON so that the
        // clock cannot be counting up.
        if (m.flow_flags & SUDDEN_DEATH) {
            m.flow_flags = static_cast<uint16_t>(m.flow_flags & ~TIME_ON);
            m.period_clock = m.period_clock > 0 ? m.period_clock - 1 : 0;
        } else if (m.clock_enabled) {
            if (m.flow_flags & TIME_ON) {
                // Both grow during a stoppage in time on, which holds it.
                if (m.time_off && m.stopped_time != m.period_clock)
                    ++m.stopped_time;
                ++m.period_clock;
            } else {
                // Counting down, the two close by two a tick. Grown while it
                // differs from the clock, the owed time stepped over it on an
                // odd gap and grew on past it for the rest of the period,
                // owing time that had not been played; it stops at the clock
                // instead, at most a tick beyond it.
                if (m.time_off && m.stopped_time < m.period_clock)
                    ++m.stopped_time;
                // For example, owed 10 against a clock of 13 goes to 11 and 12, then 12 and 11;
                // from there the owed time stays at 12 while the clock runs on down to 0.
                m.period_clock = m.period_clock > 0 ? m.period_clock - 1 : 0;
            }
        }
        ++m.ticks_played;
    }
    ++m.tick_counter_a;
    ++m.tick_counter_b;
}

void game_tick(uint32_t tick_number)
{
    MatchGlobals& m = match_globals;
    m.overlay_sprite_count = 0; // the overlay sprites drawn over this tick, kept at its end
    // Set when the match is being left by way of a closing transition. Nothing moves from then on,
    // so that transition has to be stepped from outside the tick.
    if (m.ticks_halted)
        return;
    apply_pending_phase();
    schedule_phase_cut();
    // An instant replay playing takes the tick; otherwise the tick is recorded for one.
    if (presentation::replay_playback_active()) {
        // This return comes before the men's bands are switched on, so it has nothing to switch
        // off.
        presentation::start_replay_playback(tick_number);
        return;
    }
    presentation::record_replay_frame(tick_number);
    presentation::enter_replay();
    // The searches over every man take the men's bands while the tick runs.
    keep_men_bands(true);
    step_match_clock();
    // Restart waits count whole ticks, also while the clock is stopped.
    if (m.restart_countdown > 0)
        --m.restart_countdown;
    update_text_banner(false);
    // The ball's update precedes the score, wide and contact calls, so they work on this tick's
    // ball and not the last one's.
    update_ball(&ball_state, 1);
    // These bounds serve the current tick only and are forgotten near its end.
    note_ball_path_bounds();
    check_score();
    ball_wide_test();
    update_locomotion_all();
    update_umpire_locomotion();
    update_angles_to_ball();
    check_ball_contacts();
    collect_pass_candidates();
    remember_previous_actions();
    men_think_prep();
    update_player_effort();
    tick_bench_counters(); // the bench men get their breath back
    update_all_men();
    update_interchanges();
    late_tick_men_check();
    team_ai_tick();
    update_collision_avoidance();
    update_officials();
    presentation::update_match_camera();
    cycle_demo_camera();
    if (!presentation::use_3d_hardware())
        presentation::camera_select_by_keys();
    update_match_statistics();
    presentation::commentary_fill_silence();
    presentation::service_scheduled_effect();
    update_match_flow();
    presentation::crowd_react(CROWD_FOLLOW_BALL);
    situation_tick_16_17();
    // The held ball goes with its holder here, not in the display, so a
    // headless match plays as a drawn one.
    place_ball_with_holder();
    m.tick_done = 1;
    // A pause holds execution inside this call until it is over; tick_done is already set by then,
    // and the lines below wait.
    tick_keys_and_speed();
    match_tick_record.owner_word_a = m.frame_drawing_off;  // the scheduler's drawing-off word
    count_held_buttons();
    m.overlay_sprite_count_last = m.overlay_sprite_count;
    forget_ball_path_bounds();
    // Pairs with the call near the top; a return added between the two would leave the bands kept
    // after the tick.
    keep_men_bands(false);
}

void update_match_statistics()
{
    MatchGlobals& m = match_globals;
    // The figures below grow by this number of ticks, not by one a call.
    const uint32_t d = m.ticks_last_frame;
    presentation::step_hud_panel_timer();
    m.countdown_a = m.countdown_a > 0 ? m.countdown_a - static_cast<int32_t>(d) : 0;
    m.countdown_b = m.countdown_b > 0 ? m.countdown_b - static_cast<int32_t>(d) : 0;
    if (m.ball_holder)
        m.ball_holder->possession_time += d;
    m.total_ticks += d;
    // While the clock is stopped no team gains possession or territory, though total_ticks above
    // still grows.
    if (m.flow_flags & CLOCK_STOPPED)
        return;
    if (m.ball_holder) {
        m.ball_holder->possession_time += d;
        if (m.ball_holder->team)
            m.ball_holder->team->possession_ticks += d;
    } else if ((ball_state.flight_flags & FLIGHT_HANDPASSED) && m.last_ball_holder && m.last_ball_holder->team) {
        // A handpass in flight still counts for the team that last held the ball; a loose ball
        // without that flag counts for neither.
        m.last_ball_holder->team->possession_ticks += d;
    }
    // Within 384 of the centre line counts for nobody.
    const int32_t x = ball_whole_x();
    // 0 means neither side: a ball at x = -400 counts for side 1 and at 400 for side 2, while
    // exactly 384 either way stays 0.
    int side = 0;
    if (x < -384)
        side = 1;
    else if (x > 384)
        side = 2;
    if (side)
        for (TeamRecord& team : team_records)
            if (team.side == side) {
                team.territory_ticks += d;
                break;
            }
}

void tick_keys_and_speed()
{
    MatchGlobals& m = match_globals;
    // Left Alt with the arrows sets the picture's aspect.
    if (held(KEYCODE_LALT)) {
        bool acted = true;
        if (held(KEYCODE_LEFT)) {
            // The two factors are reciprocals, so a tick of Left followed by a tick of Right comes
            // back to almost the same aspect. A held arrow acts again on each tick until it meets
            // the limit.
            m.aspect_ratio *= 0.98f;
            if (m.aspect_ratio < ASPECT_MIN)
                m.aspect_ratio = ASPECT_MIN;
        } else if (held(KEYCODE_RIGHT)) {
            m.aspect_ratio *= 1.0204082f;
            if (m.aspect_ratio > ASPECT_MAX)
                m.aspect_ratio = ASPECT_MAX;
        } else if (held(KEYCODE_UP)) {
            m.aspect_ratio = 4.0f / 3.0f;
        } else if (held(KEYCODE_DOWN)) {
            m.aspect_ratio = 16.0f / 9.0f;
        } else {
            acted = false;
        }
        if (acted)
            presentation::update_hw_camera(m.aspect_ratio);
    }
    pause_match();
    // Ctrl+T toggles the match speed. The keys only change between frames, so the toggle comes on the
    // tick where Ctrl+T becomes held.
    const bool speed_keys = held(KEYCODE_T) && ctrl_held();
    // Speed 0 becomes 1, and any other speed, 2 or 3 included, goes back to 0.
    if (m.game_type != GAME_DEMO && speed_keys && !m.speed_keys_held)
        m.game_speed = m.game_speed == 0 ? 1 : 0;
    m.speed_keys_held = speed_keys;
    // The tick runs at the speed chosen.
    int32_t rate, period;
    // A speed out of range leaves the rate and period already in the record.
    if (game_speed_rate(m.game_speed, &rate, &period)) {
        match_tick_record.rate = rate;
        match_tick_record.period = period;
    }
    // Ctrl+R shows or hides the radar.
    if (held(KEYCODE_R) && ctrl_held()) {
        m.radar_shown = !m.radar_shown;
        // Clearing the bytes uses up the press, so the radar does not flip again on the next tick
        // from the same reading. With Ctrl cleared, the Ctrl+S test below also fails on this tick.
        key_state[KEYCODE_R] = key_state[KEYCODE_LCTRL] = key_state[KEYCODE_RCTRL] = 0;
    }
    // Ctrl+S shows the score banner.
    if (held(KEYCODE_S) && ctrl_held()) {
        key_state[KEYCODE_S] = key_state[KEYCODE_LCTRL] = key_state[KEYCODE_RCTRL] = 0;
        update_text_banner(true);
    }
    // Leaving the match: a fade, then the frame loop ends.
    if (match_quit_requested()) {
        if (presentation::use_3d_hardware()) {
            // The quit request may last several ticks or come during a leave; the guard starts the
            // transition once.
            if (!m.ticks_halted) {
                m.ticks_halted = 1;
                start_screen_transition(TRANSITION_TO_CENTRE, 1000, nullptr);
                // Kept until the transition ends, when end_closing_transition copies it to
                // init_mode and raises LEAVE.
                m.leave_exit_code = 3;
                m.leave_flags = 0;
            }
        } else {
            // Without 3D hardware there is no transition to wait for, so the leave takes effect at
            // once.
            presentation::fade_palette_out();
            m.flow_flags |= LEAVE;
            m.init_mode = 3;
        }
        if (presentation::kick_panel_open())
            presentation::mark_kick_panel_reopen();
        presentation::mute_commentary();
    }
}

// Turns a team's formation half a turn about the centre: a spot at (300, -100) moves to (-300,
// 100). A second call undoes the first. Only the two entries of team_records are accepted, and the
// low bit of team_number picks the table.
void negate_formation_spots(TeamRecord* team)
{
    if (team != &team_records[0] && team != &team_records[1])
        return;
    FormationSpots& spots = formation_tables[team->team_number & 1];
    for (int i = 0; i < men_in_use(); ++i) {
        spots.spot[i].x = -spots.spot[i].x;
        spots.spot[i].y = -spots.spot[i].y;
    }
}

void situation_tick_16_17()
{
    const MatchGlobals& m = match_globals;
    if (m.frames_for_ms_running)
        return;
    // The full-time exit waits for the restart countdown to run out, while the break exit does
    // not. The reset is repeated on each tick for which its condition holds.
    if (m.match_state == FULL_TIME_EXIT && m.restart_countdown == 0)
        end_of_match_reset();
    else if (m.match_state == BREAK_EXIT)
        end_of_match_reset_b();
}

void late_tick_men_check()
{
    MatchGlobals& m = match_globals;
    // The height is 16.16 fixed point, so the check stays pending until the ball is at least 609
    // whole units up.
    if (!m.ball_late_check || (ball_state.z >> 16) < 609)
        return;
    for (int c = 0; c < CONTROLLER_RECORDS; ++c) {
        PlayerSlot* man = controllers[c].men[0];
        if (!man || man->contest_group)
            continue;
        // The man who last held the ball is passed over when his team has more than one human
        // player.
        if (man == m.last_ball_holder && man->team && man->team->human_count > 1)
            continue;
        resolve_contest(man);
    }
    // One check for each time the flag is raised, even if no man qualified.
    m.ball_late_check = 0;
}

void cycle_demo_camera()
{
    MatchGlobals& m = match_globals;
    if (m.game_type != GAME_DEMO)
        return;
    m.demo_view_countdown -= m.ticks_last_frame;
    if (m.demo_view_countdown >= 1)
        return;
    const CameraView current = presentation::camera_view();
    CameraView view;
    int guard = 0;
    // Draws again while the pick equals the present view. After 64 such draws the same view is
    // accepted, so the loop is sure to end.
    do
        view = demo_views[crt_rand() % 9];
    while (view == current && ++guard < 64);
    presentation::set_camera_view(view);
    presentation::flag_camera_resetup();
    m.demo_view_countdown = DEMO_VIEW_TICKS;
}

void pause_match()
{
    MatchGlobals& m = match_globals;
    // No pause may begin during a transition, a leave or a pending cut, since the loop below would
    // hold up the tick in the middle of it.
    if (m.closing_transition_running || m.opening_transition_running || m.ticks_halted || m.pending_cut_state != -1)
        return;
    if (!held(KEYCODE_P) || ctrl_held())
        return;
    m.match_paused = 1;
    presentation::crowd_react(CROWD_STOP);
    // Frames only: P released, pressed again, released.
    bool screen = true;
    for (int phase = 0; phase < 3 && screen; ++phase) {
        // Phase 0 waits for P to come up, phase 1 for it to go down and phase 2 for it to come up
        // again. Without the last wait, the press that ends the pause would start another on the
        // next tick. A zero from run_pause_frame ends the pause in any phase.
        const bool want_down = phase == 1;
        while ((screen = presentation::run_pause_frame() != 0) && held(KEYCODE_P) != want_down) {
        }
    }
    m.match_paused = 0;
    presentation::crowd_react(CROWD_RUN);
    // The pause lasted an arbitrary time without a tick, so the tick timer starts afresh from
    // here.
    rebase_timer(&match_tick_record);
}

void clear_hud_panels_and_kick() { presentation::close_hud_panels(); }

void reopen_panel_after_fade()
{
    if (match_globals.controlled_man_a)
        presentation::open_hud_panel();
    if (!presentation::use_3d_hardware())
        presentation::fade_palette_in();
}

void end_of_match_reset()
{
    clear_hud_panels_and_kick();
    presentation::crowd_react(CROWD_STOP);
}

void end_of_match_reset_b() { end_of_match_reset(); }

void end_closing_transition()
{
    MatchGlobals& m = match_globals;
    // A halted match means the transition was for leaving, which takes precedence over any stored
    // callback. Only this branch clears closing_transition_running here.
    if (m.ticks_halted) {
        m.flow_flags = static_cast<uint16_t>(m.flow_flags | LEAVE | m.leave_flags);
        m.closing_transition_running = 0;
        m.init_mode = m.leave_exit_code;
    } else if (m.transition_done_callback) {
        m.transition_done_callback();
    }
}

void step_screen_transition()
{
    MatchGlobals& m = match_globals;
    // The effect is stepped only while one of the flags is up, and a nonzero result means it has
    // ended. If both flags are up, the closing one is dealt with first.
    if (!(m.closing_transition_running || m.opening_transition_running) || !presentation::step_transition())
        return;
    if (m.closing_transition_running) {
        end_closing_transition();
        return;
    }
    presentation::resume_hud_flag();
    // Lifts the stop so that step_match_clock counts again, unless CLOCK_FROZEN still holds it.
    m.flow_flags = static_cast<uint16_t>((m.flow_flags & ~CLOCK_STOPPED) | CLOCK_RUNNING);
    m.opening_transition_running = 0;
}

void start_screen_transition(ScreenTransition effect, int32_t, void (*callback)())
{
    MatchGlobals& m = match_globals;
    // With a transition already running, the new effect and callback are dropped and the earlier
    // callback stays, but the closing flag is raised all the same.
    if (!presentation::hw_transition_running()) {
        m.transition_done_callback = callback;
        presentation::start_transition(effect, 1000, TRANSITION_CLOSING);
    }
    m.closing_transition_running = 1;
}

void start_screen_transition_b(ScreenTransition effect)
{
    // Unlike the closing start, this leaves transition_done_callback untouched, as the end of an
    // opening transition does not call it.
    if (!presentation::hw_transition_running())
        presentation::start_transition(effect, 1000, TRANSITION_OPENING);
    match_globals.opening_transition_running = 1;
}
