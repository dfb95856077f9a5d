// The rule checks of every tick: the period clock, a fight that stops play, and an injured man at a stoppage.
#include "league/league_data.h"
#include "match/banners.h"
#include "match/game_maths.h"
#include "match/interchange.h"
#include "match/match_flow.h"
#include "match/match_hooks.h"
#include "match/match_records.h"
#include "match/match_watches.h"
#include "match/rule_queries.h"
#include "players/team_ai.h"

// Ends the period when the clock or a sudden-death score says so, then sets the clock flags to
// suit the match state. It does neither while the clock is frozen or the match is leaving through
// an exit state.
void check_period_clock()
{
    MatchGlobals& m = match_globals;
    if ((m.flow_flags & CLOCK_FROZEN) || m.match_state == FULL_TIME_EXIT || m.match_state == BREAK_EXIT)
        return;
    const bool time_on = (m.flow_flags & TIME_ON) != 0;
    // In time on the clock must climb to stopped_time; otherwise it runs down to zero. With a
    // stopped_time of 300, time on expires at 300, normal time at 0.
    const bool expired = time_on ? m.period_clock >= m.stopped_time : m.period_clock <= 0;
    const bool sudden_death = (m.flow_flags & SUDDEN_DEATH) != 0;
    // In sudden death a difference in points ends play even with time left.
    if (expired || (sudden_death && team_records[0].points != team_records[1].points)) {
        if (m.game_type == GAME_DEMO) {
            m.flow_flags = MATCH_PLAYED;
        } else if (sudden_death) {
            handle_time_up();
        } else if (play_has_stopped()) {
            // With play already stopped, time up is handled here just for normal time that has
            // stopped time still to come.
            if (!time_on && m.stopped_time != 0)
                handle_time_up();
        } else if (m.match_state != BREAK && m.match_state != FULL_TIME && m.match_state != END_OF_PERIOD) {
            // The siren is held back when stopped time is still to be played: it is set in time
            // on, or when stopped_time is 0.
            if (!(!time_on && m.stopped_time != 0))
                m.siren_pending = 1;
            handle_time_up();
        }
    }
    switch (m.match_state) {
    case CENTRE_BOUNCE_READY:
    case BREAK:
    case FULL_TIME:
    case FULL_TIME_EXIT:
    case BREAK_EXIT:
    case PRE_MATCH:
    case COIN_TOSS_WAIT:
    case CAPTAINS_MEET:
    case COIN_TOSS:
    case AFTER_TOSS:
    case THROW_IN_READY:
    case BOUNCE_SIREN:
    case BALL_UP_READY: case KICK_OUT_SETUP:
        if (m.flow_flags & CLOCK_RUNNING)
            m.flow_flags = static_cast<uint16_t>((m.flow_flags & ~CLOCK_RUNNING) | CLOCK_STOPPED);
        break;
    default:
        // One flag is exchanged for the other, so a clock with neither flag set is not started
        // here.
        if (!presentation::hud_paused() && (m.flow_flags & CLOCK_STOPPED))
            m.flow_flags = static_cast<uint16_t>((m.flow_flags & ~CLOCK_STOPPED) | CLOCK_RUNNING);
        break;
    }
}

void check_fight_interrupt()
{
    MatchGlobals& m = match_globals;
    if (m.pending_cut_state != -1 || m.closing_transition_running || m.opening_transition_running || m.ticks_halted)
        return;
    if (m.match_state == FIGHT) {
        end_fight_if_unpaired();
        return;
    }
    if (m.match_state == OUT_OF_BOUNDS || m.match_state == BALL_UP_SETUP || m.match_state == FREE_KICK) {
        // A stoppage entered straight from a fight does not look for new pairs, or the same men
        // could send play back into a fight at once.
        if (m.previous_match_state == FIGHT || m.previous_match_state == FIGHT_PENDING)
            return;
        if (find_fight_pairs()) {
            m.restart_countdown = 0;
            // Saved before the change of state, so that it names the stoppage to go back to.
            m.return_match_state = m.match_state;
            set_match_state(FIGHT_PENDING);
        }
    }
}

// Runs through the stoppage's countdown for the selected man. Until the countdown ends it returns
// early and is repeated on the next call; at the end he is excluded, and that flag keeps him from
// being handled again.
void handle_injury_at_stoppage()
{
    MatchGlobals& m = match_globals;
    const uint8_t s = m.match_state;
    if (s != CENTRE_BOUNCE_SETUP && s != OUT_OF_BOUNDS && s != BALL_UP_SETUP && s != FREE_KICK && s != KICK_OUT_SETUP)
        return;
    PlayerSlot* man = m.selected_man;
    if (!man || man->excluded || !man->team)
        return;
    if (!presentation::message_banner_busy()) {
        const uint16_t ids[] = {TEXT_GAP, TEXT_INJURY_TO, TEXT_END};
        if (man->person)
            show_banner_texts(4, ids, player_name(man->person));
    }
    TeamRecord* team = man->team;
    // A limit of zero or less counts as 255 interchanges.
    const bool left = team->interchanges_used < (game_settings.interchange_limit > 0
                                                     ? static_cast<uint32_t>(game_settings.interchange_limit)
                                                     : 255u);
    if (!team->human_count) {
        if (left)
            queue_interchange_for_selected();
    } else if (m.restart_countdown == 0) {
        presentation::commentate((game_random() & 1) ? COMMENT_INJURED : COMMENT_INJURED_B, team->team_number, man->number, -1, -1, 250);
    } else if (left) {
        queue_interchange_for_selected();
    }
    if (m.restart_countdown > 0)
        return;
    man->excluded = 1;
    // His key role passes to the best man left.
    if (man->number == team->key_men[0]) {
        if (PlayerSlot* best = best_man_by_attribute(team, ruck_value_of))
            team->key_men[0] = best->number;
    }
    // Each place he held is filled by its own search, and a search that finds nobody leaves his
    // number in it.
    for (int k = 1; k < 4; ++k)
        if (man->number == team->key_men[k])
            if (PlayerSlot* best = best_man_by_attribute(team, kick_range_of))
                team->key_men[k] = best->number;
    if (man->number == team->key_man_e)
        if (PlayerSlot* best = best_man_by_attribute(team, kick_range_of))
            team->key_man_e = best->number;
}
