#include "players/phase_cut.h"

#include "match/game_maths.h"
#include "match/game_tick.h"
#include "match/match_flow.h"
#include "match/match_hooks.h"
#include "match/match_records.h"
#include "players/movement.h"
#include "players/contest_groups.h"

namespace {

struct CutRow {
    uint8_t state;
    int32_t pending_state;
    ScreenTransition fade_in_kind;
    // The states the walk passes through on its way to the pending state
    // (0 ends the list).
    uint8_t walk[6];
};
// The pre-match scenes up to the centre bounce, quarter's end, throw-in and
// ball-up.
constexpr CutRow cut_rows[] = {
    {PRE_MATCH, CENTRE_BOUNCE_READY, TRANSITION_TO_MIDDLE_ROW,
     {PRE_MATCH, CAPTAINS_MEET, COIN_TOSS_WAIT, COIN_TOSS, AFTER_TOSS, CENTRE_BOUNCE_SETUP}},
    {END_OF_PERIOD, CENTRE_BOUNCE_READY, TRANSITION_TO_CENTRE,
     {END_OF_PERIOD, NEXT_PERIOD, QUARTER_START, CENTRE_BOUNCE_SETUP}},
    {OUT_OF_BOUNDS, THROW_IN_READY, TRANSITION_TO_MIDDLE_ROW, {OUT_OF_BOUNDS, THROW_IN_SETUP}},
    {BALL_UP_SETUP, BALL_UP_READY, TRANSITION_TO_MIDDLE_ROW, {BALL_UP_SETUP}},
};

bool transition_running() { return presentation::hw_transition_running() != 0; }

bool human_team_in_contest()
{
    return (team_records[0].human_count || team_records[1].human_count) && any_contest_active();
}

void set_queues(bool on) { presentation::set_sprite_queues(on); }

// Whether the cut's walk still goes on: the match is in one of the states
// on its way. The rules may leave the walk another way (a ball-up called
// where a throw-in was, a free kick paid before it): its pending state then
// never comes, and the picture comes back at once rather than stay dark.
bool walk_goes_on()
{
    const MatchGlobals& m = match_globals;
    for (const CutRow& r : cut_rows) {
        if (r.pending_state != m.pending_cut_state) continue;
        for (uint8_t s : r.walk)
            if (s && s == m.match_state) return true;
    }
    return false;
}

} // namespace

// A contest is active when the device of a group with a man in it has had
// one of its four action buttons come on this read.
bool any_contest_active()
{
    for (int g = 0; g < CONTEST_GROUPS; ++g) {
        const PlayerSlot* first = contest_group_record(g).men[0];
        if (first && first->contest_group && (first->contest_group->pressed & 0x0F)) return true;
    }
    return false;
}

void schedule_phase_cut()
{
    MatchGlobals& m = match_globals;
    if (transition_running() || m.pending_cut_state != -1) return;
    const CutRow* row = nullptr;
    for (const CutRow& r : cut_rows)
        if (r.state == m.match_state) row = &r;
    if (!row) return;
    const bool due = row->state == END_OF_PERIOD ? m.restart_countdown < 60 : human_team_in_contest();
    if (!due) return;
    if (row->state == PRE_MATCH) m.pre_match_skipped = 1;
    if (presentation::use_3d_hardware()) {
        if (!m.closing_transition_running) {
            presentation::mute_commentary();
            presentation::pause_hud_flag();
            presentation::crowd_react(CROWD_STOP);
            start_screen_transition(TRANSITION_TO_CENTRE, 1000, nullptr);
        }
        m.cut_fade_in_kind = row->fade_in_kind;
        m.pending_cut_state = row->pending_state;
        return;
    }
    presentation::mute_commentary();
    presentation::fade_palette_out();
    m.cut_saved_speed = match_tick_record.speed_percent;
    m.cut_fast_forward = 1;
    m.cut_closed_in = 1;
    m.pending_cut_state = row->pending_state;
    match_tick_record.speed_percent = CUT_TICK_SPEED;
}

void apply_pending_phase()
{
    MatchGlobals& m = match_globals;
    if (!presentation::use_3d_hardware()) {
        if (m.pending_cut_state == -1 || (m.match_state != m.pending_cut_state && walk_goes_on())) return;
        m.pending_cut_state = -1;
        if (m.cut_fast_forward) match_tick_record.speed_percent = m.cut_saved_speed;
        m.cut_fast_forward = 0;
        m.closing_transition_running = 0;
        m.opening_transition_running = 0;
        presentation::fade_palette_in();
        presentation::unmute_commentary();
        return;
    }
    if (transition_running() || m.pending_cut_state == -1) return;
    if (m.match_state != m.pending_cut_state && walk_goes_on()) {
        if (!m.closing_transition_running) return;
        // The fade-out is over: fast-forward in the dark. The sprite queues go
        // off here and on again as the picture fades in: turned on in the
        // dark and off at the fade-in, the HUD's sprites would stay off after
        // every cut.
        set_queues(false);
        m.closing_transition_running = 0;
        m.cut_saved_speed = match_tick_record.speed_percent;
        m.cut_fast_forward = 1;
        m.cut_closed_in = 1;
        match_tick_record.speed_percent = CUT_TICK_SPEED;
        return;
    }
    if (m.opening_transition_running) return;
    presentation::unmute_commentary();
    presentation::crowd_react(CROWD_RUN);
    presentation::clear_message_banner();
    start_screen_transition_b(static_cast<ScreenTransition>(m.cut_fade_in_kind));
    m.pending_cut_state = -1;
    set_queues(true); // the HUD's sprites come back with the picture
    m.closing_transition_running = 0;
    // Only a cut whose fast-forward began has a speed to give back.
    if (m.cut_fast_forward) match_tick_record.speed_percent = m.cut_saved_speed;
    m.cut_fast_forward = 0;
}

void flag_players_ball_coming()
{
    const MatchGlobals& m = match_globals;
    const int32_t s = 16 * approx_vector_length(ball_state.vx >> 16, ball_state.vy >> 16);
    for (int i = 0; i < m.active_men_count; ++i) {
        PlayerSlot* man = m.active_men[i];
        if (man->busy_flag || (man->man_flags2 & MAN2_NO_CONTEST)) continue;
        if (man->ball_distance > s) return;
        man->ball_coming = 1;
    }
}
