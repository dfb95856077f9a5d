// Entering a match state: set_match_state and each state's entry actions; the team of a side and its spot tables.
#include "league/league_data.h"
#include "match/ball.h"
#include "match/banners.h"
#include "match/formation.h"
#include "match/game_maths.h"
#include "match/interchange.h"
#include "match/kick_out_positions.h"
#include "match/match_flow.h"
#include "match/match_hooks.h"
#include "match/match_records.h"
#include "match/match_setup.h"
#include "match/match_watches.h"
#include "match/officials.h"
#include "match/proposals.h"
#include "match/rule_queries.h"
#include "match/state_entry_common.h"
#include "players/anim_driver.h"
#include "players/behaviour_handlers.h"
#include "players/man_queries.h"
#include "players/team_ai.h"

using namespace state_entry_common;

namespace {

// Holds one table for each team, indexed by team_number & 1. install_kickout_spots fills a table
// and leaves the team's formation_spots pointing at it, so it must outlive that call;
// use_default_formation_tables points the team away again.
FormationSpots kickout_tables[2];

PlayerSlot* field_umpire() { return &official_slots[FIELD_UMPIRE]; }

// Both teams' default spots and their key men paired for a centre bounce.
void pair_key_men_for_bounce()
{
    use_default_formation_tables();
    PlayerSlot* out[4];
    collect_key_men(&team_records[0].slots[0], out);
    collect_key_men(&team_records[1].slots[0], out);
    match_key_men();
}

// Does nothing unless a man is selected and not excluded. Otherwise it ends any countdown still
// running and lets the automatic camera choose a view of him; with no such man the countdown is
// left to run, so callers can't count on it being zero afterwards.
void injury_camera()
{
    PlayerSlot* man = match_globals.selected_man;
    if (man && !man->excluded) {
        match_globals.restart_countdown = 0;
        presentation::choose_automatic_camera(man, 310);
    }
}

void clear_stoppage_men_both()
{
    for (TeamRecord& team : team_records)
        clear_team_claims(&team);
}

// Opening a team's overlay clears its chosen flag, the team's set-up flag:
// every bounce and ball-up waits for a fresh choice (drawn or headless).
void open_both_overlays()
{
    for (int t = 0; t < 2; ++t) {
        team_records[t].setup_chosen = 0;
        presentation::init_team_overlay(&team_records[t], OVERLAY_RING, 4);
        presentation::arrange_overlay_ring(&team_records[t], 0, 0, 4);
    }
}

void drop_queued() { presentation::drop_queued_commentary(); }

// Gives the men in key_men[1] to key_men[3] of both teams a random wait before they move, so that
// they don't all start on the same tick. key_men[0] is left out and starts without one.
void key_men_start_delay()
{
    for (TeamRecord& team : team_records)
        for (int k = 1; k <= 3; ++k) {
            // A number of GROUND_MEN or more names no man on the ground, so the place is passed
            // over before it is used as an index.
            if (team.key_men[k] >= GROUND_MEN)
                continue;
            PlayerSlot& man = team.slots[team.key_men[k]];
            man.action = ACT_WATCH_BALL;
            // The low six bits give 0 to 63 ticks, at 62 ticks to the second a wait of about a
            // second at most.
            man.start_delay = static_cast<int32_t>(game_random() & 63);
        }
}

void reset_human_contests()
{
    for (TeamRecord& team : team_records)
        if (team.human_count)
            team_contests_reset(&team);
}

// Picks up to three men a team for the ball-up, in the order of active_men and not by their
// distance from the ball. Each man picked is also claimed through stoppage_man, so old claims must
// be cleared before this runs, as BALL_UP_SETUP does.
void fill_ball_up_lists()
{
    MatchGlobals& m = match_globals;
    for (int t = 0; t < 2; ++t) {
        TeamRecord& team = team_records[t];
        // All the places are emptied first: a team with fewer than three fit men then ends its
        // list in nulls and not in men from an earlier ball-up.
        for (PlayerSlot*& p : m.ball_up_men[t])
            p = nullptr;
        int n = 0;
        for (int i = 0; i < m.active_men_count && n < 3; ++i) {
            PlayerSlot* man = m.active_men[i];
            if (man->team != &team || busy(man) || is_queued_for_interchange(man) || out_of_play(man) ||
                man->side != team.side || man->number == team.key_men[0])
                continue;
            m.ball_up_men[t][n++] = man;
            man->stoppage_man = 1;
        }
    }
}

// Adds no points itself: the remarks below are chosen from the score as it stands on entry. It
// then adjusts confidence by the kind of goal and pairs the key men for the bounce that restarts
// play.
void goal_entry()
{
    MatchGlobals& m = match_globals;
    m.time_off = 1;
    // A loose-kick remark still pending is cleared before it can be spoken over the goal; if it
    // has already been spoken, what is queued behind it is dropped.
    if (presentation::pending_commentary_event() == COMMENT_LOOSE_KICK || presentation::last_spoken_event() == COMMENT_INTERCEPT)
        presentation::clear_pending_commentary();
    else if (presentation::last_spoken_event() == COMMENT_LOOSE_KICK)
        drop_queued();
    // May be null, when nobody is noted as the last kicker. The uses below test for that, and kind
    // then stays 1 with no remark made.
    m.scorer = m.last_kicker;
    // The end is told by the ball's x: 1 for the low end, 2 for the high one. The same word picks
    // which goal umpire signals.
    m.end_side_word = ball_whole_x() < 1 ? 1 : 2;
    if (m.scorer)
        presentation::track_camera_target(m.scorer);
    set_official_job(field_umpire(), JOB_ALL_CLEAR_GOAL);
    set_official_job(&official_slots[m.end_side_word == 1 ? GOAL_UMPIRE_1 : GOAL_UMPIRE_2], JOB_SIGNAL_GOAL);
    if (m.scorer) {
        play_man_animation(m.scorer, ANIM_CELEBRATE, 0, 1.0);
        m.scorer->man_flags |= MAN_BUSY;
    }
    presentation::crowd_react(CROWD_CHEER);
    int32_t kind = 1;
    if (m.scorer && m.scorer->team) {
        const TeamRecord* own = m.scorer->team;
        // How far the scorer's team was behind, without this goal's six points. At 20 against 23,
        // d is 3 and the goal puts them in front; at 20 against 26, d is 6 and the goal levels the
        // scores.
        const int32_t d = own->other_team->points - own->points;
        const int32_t margin = score_margin_check(1);
        int32_t event = -1;
        // The order of the tests matters: a goal that takes the lead or levels is told as that,
        // even if the margin class has changed as well. The margin is looked at only when none of
        // the earlier cases fits.
        if (d >= 1 && d <= 5) {
            event = COMMENT_GOAL_WITHIN_A_GOAL;
            kind = 2;
        } else if (own->points == 0 && own->other_team->points == 0) {
            event = COMMENT_FIRST_GOAL;
        } else if (d == 6) {
            event = COMMENT_GOAL_LEVELS;
        } else if (margin != m.stored_margin) {
            if (margin == 1) {
                event = COMMENT_GOAL_PUTS_WIDE;
                kind = 4;
            } else if (margin == -1 && m.stored_margin == 0) {
                event = COMMENT_GOAL_LEAVES_TRAILING;
                kind = 4;
            } else if (margin == 0 && m.stored_margin == -1) {
                event = COMMENT_GOAL_CLOSES_GAP;
                kind = 2;
            }
        }
        // Sudden death silences the remark only; kind keeps its value and still counts for
        // confidence below.
        if (event >= 0 && !(m.flow_flags & SUDDEN_DEATH))
            presentation::set_pending_commentary(static_cast<CommentaryGroup>(event), own->team_number,
                                                 m.scorer->number, -1, -1, 250);
        // Kept even when no remark was made, since the next goal is compared with it. A goal
        // without a scorer's team leaves the old value standing.
        m.stored_margin = margin;
    }
    adjust_confidence_by_event(2, kind);
    m.return_match_state = NO_MATCH_STATE;
    pair_key_men_for_bounce();
}

// Unlike a goal, a behind is added to the score here. The function settles the scorer, the two
// sides, the mark, the umpires' signals and the kick-out taker, in that order;
// kick_out_setup_entry later works from the mark, the awarded side and the taker left here.
void behind_entry()
{
    MatchGlobals& m = match_globals;
    BallState& b = ball_state;
    m.time_off = 1;
    m.end_side_word = ball_whole_x() < 0 ? 1 : 2;
    const bool kicked = (b.flight_flags & FLIGHT_KICKED) != 0;
    const bool in_hands = (b.flags & BALL_HELD) != 0;
    if (!kicked) {
        // Not kicked, so the man with the ball is the scorer. The last holder counts only when the
        // ball is in nobody's hands; if BALL_HELD is set with no ball_holder, the scorer is null.
        m.scorer = m.ball_holder ? m.ball_holder : (in_hands ? m.ball_holder : m.last_ball_holder);
    } else {
        m.scorer = m.last_kicker;
        // A shot that scores a behind still lifts the man who took it.
        if (m.scorer && m.last_disposal_kind == ACT_SHOOT)
            adjust_confidence(m.scorer, CONFIDENCE_LIFTED);
    }
    // Side 2 defends the low end and side 1 the high one, so the side awarded the kick-out follows
    // from the ball's x alone. The mark goes on the line at that end, midway across since mark_y
    // is 0.
    if (ball_whole_x() < 1) {
        m.awarded_side = 2;
        m.offending_side = 1;
        m.mark_x = -22514;
    } else {
        m.awarded_side = 1;
        m.offending_side = 2;
        m.mark_x = 22514;
    }
    m.mark_y = 0;
    // The point goes to the team attacking this end: the awarded side
    // defends it.
    TeamRecord* scoring = team_of_side(m.offending_side);
    // The points total and the count of behinds are kept separately, so both must go up together.
    scoring->points += 1;
    scoring->behinds += 1;
    // A defender who puts the ball through his own end is still the scorer, but gets no behind to
    // his name.
    if (m.scorer && m.scorer->team == scoring)
        ++m.scorer->behinds_kicked;
    // The post is tested first, so a kicked ball that hit it gets the post signal and not the
    // plain one. Next comes a ball not kicked or still in hands, signalled as touched; what is
    // left is an ordinary behind.
    if (b.flight_flags & (FLIGHT_POST | FLIGHT_BEHIND_POST)) {
        set_official_job(field_umpire(), JOB_ALL_CLEAR_POST);
        set_official_job(&official_slots[m.end_side_word == 1 ? GOAL_UMPIRE_1 : GOAL_UMPIRE_2],
                         JOB_SIGNAL_POST_THEN_BEHIND);
    } else if (!kicked || in_hands) {
        set_official_job(field_umpire(), JOB_ALL_CLEAR_TOUCHED);
        set_official_job(&official_slots[m.end_side_word == 1 ? GOAL_UMPIRE_1 : GOAL_UMPIRE_2], JOB_SIGNAL_TOUCHED);
    } else {
        set_official_job(field_umpire(), JOB_ALL_CLEAR_BEHIND);
        set_official_job(&official_slots[m.end_side_word == 1 ? GOAL_UMPIRE_1 : GOAL_UMPIRE_2], JOB_SIGNAL_BEHIND);
    }
    // The kick-out taker.
    TeamRecord* awarded = team_of_side(m.awarded_side);
    PlayerSlot* taker = awarded->key_man_e < GROUND_MEN ? &awarded->slots[awarded->key_man_e] : nullptr;
    // The team's usual man is passed over if he is out of play, already claimed, given a spot or
    // the selected man. The choice then falls to the man best by kick_range_of.
    if (!taker || out_of_play(taker) || taker->stoppage_man || taker->spot_assigned || taker == m.selected_man)
        taker = best_man_by_attribute(awarded, kick_range_of);
    m.controlled_man_a = taker;
    adjust_confidence_by_event(1, 1);
}

// Queues the closing remark by margin, with separate sets for finals weeks 2 to 4 and for week 5.
// A final in any other week falls through to the ordinary set, as does a match that is no final.
void full_time_entry()
{
    MatchGlobals& m = match_globals;
    const int32_t margin = score_margin_check(0);
    presentation::clear_pending_commentary();
    drop_queued();
    // A countdown still running is set to one second, whether it had more or less left; one that
    // has ended is not started again.
    if (m.restart_countdown > 0)
        m.restart_countdown = 62;
    const bool finals = m.game_type == GAME_FINAL_8;
    const uint8_t week = game_settings.finals_week;
    CommentaryGroup event;
    if (finals && week >= 2 && week <= 4)
        event = margin == -1 ? COMMENT_CLOSING_FINALS_TRAILING : margin == 0 ? COMMENT_CLOSING_FINALS_CLOSE : margin == 1 ? COMMENT_CLOSING_FINALS_WIDE : COMMENT_CLOSING_FINALS_OTHER;
    else if (finals && week == 5) {
        const TeamRecord& a = team_records[0];
        const TeamRecord& b = team_records[1];
        // Level scores count the first team as leader. It matters only at margin 0 in week 5,
        // where a leader with a person playing gets the leading remark and any other leader the
        // trailing one.
        const TeamRecord& leader = a.points >= b.points ? a : b;
        event = margin == -1 ? COMMENT_CLOSING_LAST_WEEK_TRAILING : margin == 0 ? (leader.human_count ? COMMENT_CLOSING_LAST_WEEK_LEADING : COMMENT_CLOSING_LAST_WEEK_TRAILING) : margin == 1 ? COMMENT_CLOSING_LAST_WEEK_LEADING : COMMENT_CLOSING_FINALS_OTHER;
    } else
        event = margin == -1 ? COMMENT_CLOSING_TRAILING : margin == 0 ? COMMENT_CLOSING_CLOSE : margin == 1 ? COMMENT_CLOSING_WIDE : (finals ? COMMENT_CLOSING_TRAILING : COMMENT_CLOSING_WIDE);
    presentation::set_pending_commentary(event, -1, -1, -1, -1, 500);
}

void after_toss_entry()
{
    MatchGlobals& m = match_globals;
    presentation::commentate(COMMENT_DROP_WAITING, -1, -1, -1, -1, 0);
    static const struct {
        uint8_t variant;
        CommentaryGroup first, second;
    } remarks[5] = {{4, COMMENT_GROUND_4_OPENING_LIGHTS, COMMENT_GROUND_4_OPENING}, {3, COMMENT_GROUND_3_OPENING_LIGHTS, COMMENT_GROUND_3_OPENING}, {2, COMMENT_GROUND_2_OPENING_LIGHTS, COMMENT_GROUND_2_OPENING}, {0, COMMENT_GROUND_0_OPENING_LIGHTS, COMMENT_GROUND_0_OPENING}, {1, COMMENT_GROUND_1_OPENING_LIGHTS, COMMENT_GROUND_1_OPENING}};
    // These stand for a ground variant that is not among the five in the table.
    CommentaryGroup first = COMMENT_PLAIN_OPENING_LIGHTS, second = COMMENT_PLAIN_OPENING;
    for (const auto& r : remarks)
        if (r.variant == m.kick_off_variant) {
            first = r.first;
            second = r.second;
        }
    // Times of day 0 and 2 take the first remark of the pair, every other value the second.
    const CommentaryGroup event = m.time_of_day == 0 || m.time_of_day == 2 ? first : second;
    presentation::set_pending_commentary(event, -1, -1, -1, -1, 10);
    presentation::choose_situation_remark();
    m.restart_in_progress = 1;
    // A press that cut the line-up short runs the toss in the dark, where
    // its banner's hold went by in a fraction of a second (or it was
    // refused while the toss's prompt slid away): told when the picture is
    // back, for its usual time.
    if (m.pending_cut_state != -1)
        m.toss_result_owed = 1;
    else
        coin_toss_banner(); // only when no banner shows
}

// Works from what behind_entry left: the mark, the awarded side and the taker in controlled_man_a.
// It clears both teams' old choices before choosing positions, then settles how the ball gets back
// to the kicker.
void kick_out_setup_entry()
{
    MatchGlobals& m = match_globals;
    m.kick_out_started = 1;
    m.kick_out_formed = 0;
    m.kick_out_ball_away = 0;
    m.mark_x = static_cast<int16_t>(m.mark_x > 0 ? m.mark_x - 2048 : m.mark_x + 2048);
    note_set_kick_stands();
    // The clock is held only if a person is on the side kicking out; play_on_entry sets it running
    // again.
    if (team_of_side(m.awarded_side)->human_count)
        m.flow_flags |= CLOCK_STOPPED;
    injury_camera();
    m.restart_in_progress = 1;
    for (TeamRecord& team : team_records) {
        team.setup_choice = 0;
        team.setup_chosen = 0;
    }
    init_kickout_slots_all();
    choose_kickout_positions(&team_records[0], 0);
    choose_kickout_positions(&team_records[1], 0);
    // The kicker may go for the ball at once when he fetches it himself;
    // otherwise the goal umpire's return of it lets him.
    m.ball_returned = m.taker_fetches_ball ? 1 : 0;
    if (m.taker_fetches_ball) {
        if (m.controlled_man_a)
            m.controlled_man_a->job_step = 0;
    } else {
        const int32_t bx = ball_whole_x(), by = ball_whole_y();
        const PlayerSlot& g1 = official_slots[GOAL_UMPIRE_1];
        const PlayerSlot& g2 = official_slots[GOAL_UMPIRE_2];
        const int32_t d1 = approx_vector_length(g1.x - bx, g1.y - by);
        const int32_t d2 = approx_vector_length(g2.x - bx, g2.y - by);
        // The goal umpire nearer the ball by approximate distance is sent for it; when both are
        // equally far, GOAL_UMPIRE_2 goes.
        set_official_job(&official_slots[d1 < d2 ? GOAL_UMPIRE_1 : GOAL_UMPIRE_2], JOB_RETURN_BALL);
    }
}

// Undoes what the stoppages set up: claims, dead ball, held clock, kick-out spots, panels and
// officials' jobs. A new stoppage that sets state of its own must have it cleared here or before,
// or it carries on into open play.
void play_on_entry()
{
    MatchGlobals& m = match_globals;
    clear_stoppage_men_both();
    m.dead_ball = 0;
    m.restart_in_progress = 0;
    m.cut_closed_in = 0;
    use_default_formation_tables();
    // The two clock flags change together, so that the clock is never marked stopped and running
    // at once.
    m.flow_flags = static_cast<uint16_t>((m.flow_flags & ~CLOCK_STOPPED) | CLOCK_RUNNING);
    init_kickout_slots();
    presentation::close_hud_panels();
    reset_officials();
    // Given after reset_officials, so that the reset can't take away the job set here.
    if ((m.previous_match_state == MARK || m.previous_match_state == ADVANTAGE) && m.played_on)
        set_official_job(field_umpire(), JOB_SIGNAL_PLAY_ON);
    m.bounce_launched = 0;
    m.controlled_man_a = nullptr;
    PlayerSlot* b = m.controlled_man_b;
    // The man on the mark is stepped off only if he is in a secondary animation other than
    // ANIM_FINISH_MARK_SPOIL. Otherwise controlled_man_b is kept, unlike controlled_man_a, which
    // is cleared in every case.
    if (b && b->secondary_animation != 0 && b->secondary_animation != ANIM_FINISH_MARK_SPOIL) {
        step_off_mark(b, nullptr);
        m.controlled_man_b = nullptr;
    }
    // Half the time, and only straight from a centre bounce: ball-ups and throw-ins have in-air
    // states of their own and get no such remark.
    if (m.previous_match_state == BOUNCE_IN_AIR && (game_random() & 1)) {
        const TeamRecord& first = team_records[0];
        presentation::commentate(COMMENT_HIT_OUT, 0, first.key_men[0], -1, -1, 7);
    }
}

// Starts the kicker's time for KICK_PENDING, MARK_KICK_PENDING and ADVANTAGE. The awarded side
// must be set before this, since the clock mark is written to that side's team.
void set_kick_clock_mark()
{
    MatchGlobals& m = match_globals;
    m.restart_countdown = 0;
    presentation::clear_pending_commentary();
    const CommentaryGroup q = presentation::queued_commentary_event();
    // These two remarks tell of the kick about to be taken, so they stay queued; anything else
    // waiting is dropped.
    if (q != COMMENT_SET_KICK_KEPT && q != COMMENT_FREE_KICK_TO_TEAM)
        drop_queued();
    // 930 ticks at 62 to the second are 15 seconds.
    team_of_side(m.awarded_side)->clock_mark = clock_mark_after(930);
}

void mark_or_free_kick_entry(int32_t n)
{
    MatchGlobals& m = match_globals;
    if (n == FREE_KICK) {
        injury_camera();
        presentation::clear_pending_commentary();
    }
    m.restart_in_progress = 0;
    m.play_on_warning_a = m.play_on_warning_b = 0;
    m.play_on = 0;
    // 248 ticks are four seconds.
    m.play_on_mark = clock_mark_after(248);
    // The rest concerns marks alone: one taken from an opponent's ball deep in the marker's own
    // defence can raise a grudge with the nearest opponent.
    if (n != MARK)
        return;
    PlayerSlot* kicker = m.controlled_man_a;
    const PlayerSlot* last = m.last_ball_holder;
    if (!kicker || !last || last->team == kicker->team || m.free_kick_kind == FREE_KICK_OUT_ON_THE_FULL)
        return;
    const int32_t bx = ball_whole_x();
    // Side 1 defends the high end and side 2 the low one, so this is the marker's own end. At x
    // 15000 a mark by side 1 is deep, while one by side 2 at the same place is not.
    const bool deep = (m.awarded_side == 1 && bx > 12800) || (m.awarded_side == 2 && bx < -12800);
    PlayerSlot* near = nearest_player(kicker);
    // The nearest man may be a team-mate, or there may be none; then no grudge is raised, and no
    // opponent farther off is looked for.
    if (deep && near && near->team && near->team != kicker->team)
        raise_grudge(near, kicker, GRUDGE_DEEP_MARK);
}

// Runs after set_match_state has stored the new state, so previous_match_state is already the
// state just left. By then time_off has been cleared, except for the states in keeps_time_off. A
// state without a case here needs no actions.
void run_entry_actions(int32_t n)
{
    MatchGlobals& m = match_globals;
    switch (n) {
    case PLAY_ON:
        play_on_entry();
        break;
    case QUARTER_START:
        adjust_confidence_by_event(4, 1);
        m.flow_flags = static_cast<uint16_t>(m.flow_flags & ~(TIME_ON | CLOCK_FROZEN));
        // Exactly one step is taken on each entry. The tests must stay an else-if chain: as
        // separate ifs, the flag just set would match the next test and run on to QUARTER_4 at
        // once.
        if (m.flow_flags & QUARTER_1)
            m.flow_flags = static_cast<uint16_t>((m.flow_flags & ~QUARTER_1) | QUARTER_2);
        else if (m.flow_flags & QUARTER_2)
            m.flow_flags = static_cast<uint16_t>((m.flow_flags & ~QUARTER_2) | QUARTER_3);
        else if (m.flow_flags & QUARTER_3)
            m.flow_flags = static_cast<uint16_t>((m.flow_flags & ~QUARTER_3) | QUARTER_4);
        // Each team's side changes here, so a team found by team_of_side before this call may be
        // the wrong one after it.
        swap_team_ends();
        break;
    case FIGHT:
        m.fight_countdown = FIGHT_TICKS;
        break;
    case FIGHT_PENDING:
        m.fight_countdown = SQUARING_UP_TICKS;
        break;
    case GOAL:
        goal_entry();
        break;
    case IDLE_5:
        m.time_off = 1;
        break;
    case SET_KICK_START:
        presentation::play_effect(EFFECT_WHISTLE, 0, 101);
        // 124 ticks are two seconds.
        m.set_kick_start_mark = clock_mark_after(124);
        break;
    case KICK_PENDING:
        m.restart_in_progress = 1;
        set_kick_clock_mark();
        break;
    case MARK_KICK_PENDING:
    case ADVANTAGE:
        m.taker_to_stand = TAKER_NOT_SENT_BACK;
        m.taker_walks_on_to_spot = 0;
        m.meter_kick_held = 0;
        m.kick_from_mark_held = 0;
        set_kick_clock_mark();
        break;
    case SET_KICK_FLIGHT:
        m.restart_in_progress = 0;
        break;
    case CENTRE_BOUNCE_SETUP:
        injury_camera();
        m.scorer = nullptr;
        m.restart_in_progress = 1;
        pair_key_men_for_bounce();
        break;
    case CENTRE_BOUNCE_READY:
    case BALL_UP_READY:
        // A ball-up ends the countdown at once, while a centre bounce leaves it as it is.
        if (n == BALL_UP_READY)
            m.restart_countdown = 0;
        m.dead_ball = 1;
        // Only the centre bounce touches the clock here, and only if a person plays for either
        // team, who then has time to choose. A ball-up leaves the clock flags alone.
        if (n == CENTRE_BOUNCE_READY && (team_records[0].human_count || team_records[1].human_count))
            m.flow_flags = static_cast<uint16_t>((m.flow_flags | CLOCK_STOPPED) & ~CLOCK_RUNNING);
        m.restart_in_progress = 1;
        presentation::clear_pending_commentary();
        drop_queued();
        // Comes before the prompt, since opening the overlays clears the choice that the prompt
        // then asks for.
        open_both_overlays();
        prompt_choice(TEXT_CHOOSE_SETUP);
        break;
    case CENTRE_BOUNCE:
        m.restart_in_progress = 0;
        presentation::mark_remark_time();
        break;
    case BOUNCE_IN_AIR:
    case BALL_UP_IN_AIR:
        m.dead_ball = 1;
        // Allowed after a bounce or a ball-up; a throw-in sets this to 0.
        m.bounce_allowance = 1;
        m.restart_in_progress = 0;
        key_men_start_delay();
        break;
    case THROW_IN_IN_AIR:
        m.dead_ball = 1;
        m.restart_in_progress = 0;
        if (game_random() & 1)
            presentation::commentate(COMMENT_THROWN_UP, -1, -1, -1, -1, 7);
        reset_human_contests();
        m.bounce_allowance = 0;
        key_men_start_delay();
        break;
    case BOUNCE_SIREN:
        m.dead_ball = 1;
        m.restart_in_progress = 1;
        presentation::clear_pending_commentary();
        drop_queued();
        // The option's prompt shows once his first option can be taken
        // (repeat_owed_prompt).
        break;
    case BREAK:
        presentation::clear_pending_commentary();
        drop_queued();
        break;
    case FULL_TIME:
        full_time_entry();
        break;
    case FULL_TIME_EXIT:
        presentation::clear_pending_commentary();
        presentation::mute_commentary();
        break;
    case COIN_TOSS_WAIT:
        m.restart_in_progress = 1;
        set_official_job(field_umpire(), JOB_COIN_TOSS);
        break;
    case END_OF_PERIOD:
        set_official_job(field_umpire(), JOB_SIGNAL_END_QUARTER);
        presentation::close_hud_panels();
        break;
    case CAPTAINS_MEET:
        if (presentation::use_3d_hardware())
            presentation::reload_overlay_model();
        // The pre-match's camera on the ground is held until the countdown
        // runs out, which nothing else ends before the centre bounce: high
        // over the ground, it hid the meeting and the whole toss, for the
        // view's camera that closes in on the centre while the umpire tosses.
        m.restart_countdown = 0;
        m.restart_in_progress = 1;
        // Both captains start their walk afresh: an arrival left from earlier would count as
        // having reached the meeting.
        for (TeamRecord& team : team_records)
            if (team.captain) {
                team.captain->job_step = 0;
                team.captain->arrived = 0;
            }
        if (team_records[0].human_count && !presentation::message_banner_busy()) {
            const uint16_t ids[] = {TEXT_CALL_THE_TOSS, worded_for(team_records[0], TEXT_CALL_KEYS), TEXT_END};
            // The prompt is noted only if the banner was in fact shown, so prompt_banner never
            // names one that was refused.
            if (show_banner_texts(3, ids, nullptr))
                m.prompt_banner = ids[0];
        }
        break;
    case COIN_TOSS:
        if (presentation::use_3d_hardware())
            presentation::pop_texture_slot();
        m.restart_in_progress = 1;
        // Whichever side's person won is asked: the choice's overlay and
        // its arrow alone told an away winner nothing. Not when the line-up
        // was skipped: the end is drawn for him then, nothing asked.
        if (const TeamRecord& winner = team_records[m.toss_winner & 1];
            winner.human_count && !m.pre_match_skipped && !presentation::message_banner_busy()) {
            const uint16_t ids[] = {TEXT_YOU_WON_THE_TOSS, worded_for(winner, TEXT_END_KEYS), TEXT_END};
            if (show_banner_texts(3, ids, nullptr))
                m.prompt_banner = ids[0];
        }
        break;
    case AFTER_TOSS:
        after_toss_entry();
        break;
    case BEHIND:
        behind_entry();
        break;
    case OUT_OF_BOUNDS: {
        m.dead_ball = 1;
        injury_camera();
        presentation::clear_pending_commentary();
        m.restart_in_progress = 1;
        m.time_off = 1;
        // The side of the ground, by the sign of mark_y, decides which boundary umpire throws in.
        // He may keep the ball if he has it already; it is taken from any player or other umpire.
        PlayerSlot* own_umpire = &official_slots[m.mark_y < 1 ? BOUNDARY_UMPIRE_2 : BOUNDARY_UMPIRE_1];
        if (m.ball_holder || (m.umpire_with_ball && m.umpire_with_ball != own_umpire))
            give_ball_to(nullptr);
        // The umpire throws back in along it; the overlays draw the zones by it.
        m.throw_in_angle = throw_in_angle_at(m.mark_x, m.mark_y);
        break;
    }
    case THROW_IN_READY:
        m.dead_ball = 1;
        if (team_records[0].human_count || team_records[1].human_count)
            m.flow_flags = static_cast<uint16_t>((m.flow_flags | CLOCK_STOPPED) & ~CLOCK_RUNNING);
        prompt_choice(TEXT_CHOOSE_THROW_IN);
        break;
    case MARK:
    case FREE_KICK:
        m.kick_from_mark_held = 0;
        mark_or_free_kick_entry(n);
        break;
    case BALL_UP_SETUP:
        // Must come before fill_ball_up_lists, which claims its men anew; clearing afterwards
        // would wipe those claims.
        clear_stoppage_men_both();
        m.dead_ball = 1;
        injury_camera();
        m.restart_in_progress = 1;
        // The field umpire keeps the ball if he has it, since he restarts play; from anybody else
        // it is taken.
        if (m.ball_holder || (m.umpire_with_ball && m.umpire_with_ball != field_umpire()))
            give_ball_to(nullptr);
        fill_ball_up_lists();
        match_key_men();
        break;
    case KICK_OUT_SETUP:
        // Its prompt waits for the plans to stand (owed_prompt).
        kick_out_setup_entry();
        break;
    default:
        break;
    }
}

// States whose entry leaves time_off as it was, and those with their own.
bool keeps_time_off(int32_t n)
{
    // GOAL, IDLE_5, BEHIND and OUT_OF_BOUNDS set time_off themselves on entry; the others carry
    // over what they find. So a goal followed by CENTRE_BOUNCE_SETUP keeps time off until
    // CENTRE_BOUNCE_READY clears it.
    switch (n) {
    case QUARTER_START:
    case CENTRE_BOUNCE_SETUP:
    case FULL_TIME_EXIT:
    case THROW_IN_READY:
    case BALL_UP_SETUP:
    case NEXT_PERIOD:
    case GOAL:
    case IDLE_5:
    case BEHIND:
    case OUT_OF_BOUNDS:
        return true;
    default:
        return false;
    }
}

// Shuffles the numbers 0 to count - 1 for each team with two or more people, by drawing until an
// unused number turns up. The number of draws varies, so each call moves the shared random
// sequence on by an unknown amount. A team with fewer than two keeps its old order.
void draw_controller_order()
{
    MatchGlobals& m = match_globals;
    for (int t = 0; t < 2; ++t) {
        const int count = team_records[t].human_count > 18 ? 18 : team_records[t].human_count;
        if (count < 2)
            continue;
        bool taken[32] = {};
        for (int place = 0; place < count;) {
            const uint32_t v = game_random() & 31;
            // Draws run from 0 to 31, so with two people most are thrown away; only 0 and 1 are
            // taken, each once.
            if (v < static_cast<uint32_t>(count) && !taken[v]) {
                taken[v] = true;
                m.controller_order[t][place++] = static_cast<uint8_t>(v);
            }
        }
    }
}

} // namespace

// Any side that is not the first team's gives the second team, so the result is never null, even
// for a side that was never set.
TeamRecord* team_of_side(int32_t side) { return team_records[0].side == side ? &team_records[0] : &team_records[1]; }

void use_default_formation_tables()
{
    team_records[0].formation_spots = &formation_tables[0];
    team_records[1].formation_spots = &formation_tables[1];
}

// Builds the team's table anew from its default one, so nothing of an earlier kick-out remains,
// and then makes it the table in use. It reads stoppage_man and spot_index, so the men must have
// claimed their places first.
void install_kickout_spots(TeamRecord* team, const FormationSpot* spots, int32_t count)
{
    const int t = team->team_number & 1;
    FormationSpots& table = kickout_tables[t];
    // Each man who claimed a place of the list has it as his spot, in the
    // team's own coordinates; the others keep their own spots.
    table = formation_tables[t];
    // The list is turned round for side 1 by changing both signs: a place at (1000, -200) becomes
    // (-1000, 200) for side 1 and stays as it is for side 2.
    const int32_t sign = team->side == 1 ? -1 : 1;
    for (int i = 0; i < GROUND_MEN; ++i) {
        const PlayerSlot& man = team->slots[i];
        // An index past the end of the list is ignored, and the man keeps his default spot.
        if (man.stoppage_man && man.spot_index < count)
            table.spot[i] = {sign * spots[man.spot_index].x, sign * spots[man.spot_index].y};
    }
    team->formation_spots = &table;
}

const char* match_state_name(int32_t state)
{
    // The place in the list is the state's number, so a new state's name must go in at that same
    // place. The array is sized by LAST_MATCH_STATE: a list left too short would end in null
    // pointers, which the range test below would not catch.
    static const char* const names[LAST_MATCH_STATE + 1] = {
        "?", "PLAY_ON", "QUARTER_START", "FIGHT", "GOAL", "IDLE_5", "SET_KICK_START", "IDLE_7", "KICK_PENDING",
        "SET_KICK_FLIGHT", "CENTRE_BOUNCE_SETUP", "CENTRE_BOUNCE_READY", "CENTRE_BOUNCE", "BOUNCE_IN_AIR", "BREAK",
        "FULL_TIME", "FULL_TIME_EXIT", "BREAK_EXIT", "GOAL_B", "PRE_MATCH", "COIN_TOSS_WAIT", "END_OF_PERIOD",
        "CAPTAINS_MEET", "COIN_TOSS", "AFTER_TOSS", "HOLD_25", "IDLE_26", "IDLE_27", "IDLE_28", "IDLE_29", "IDLE_30",
        "IDLE_31", "FREEZE", "IDLE_33", "IDLE_34", "IDLE_35", "BEHIND", "OUT_OF_BOUNDS", "THROW_IN_SETUP",
        "THROW_IN_READY", "HOLD_40", "MARK", "MARK_KICK_PENDING", "IDLE_43", "FIGHT_PENDING", "ADVANTAGE", "HOLD_46",
        "BALL_UP_SETUP", "BALL_UP", "FREE_KICK", "IDLE_50", "IDLE_51", "BOUNCE_SIREN", "BALL_UP_IN_AIR",
        "THROW_IN_IN_AIR", "NEXT_PERIOD", "IDLE_56", "BALL_UP_READY", "KICK_OUT_SETUP", "KICK_OUT_FORMING_PLAN_1",
        "KICK_OUT_KICKED_PLAN_1", "KICK_OUT_FORMING_PLAN_2", "KICK_OUT_KICKED_PLAN_2", "KICK_OUT_FORMING_PLAN_3",
        "KICK_OUT_KICKED_PLAN_3", "KICK_OUT_FORMING_PLAN_4", "KICK_OUT_KICKED_PLAN_4", "KICK_OUT_FORMING_PLAN_5",
        "KICK_OUT_KICKED_PLAN_5", "KICK_OUT_FORMING_PLAN_6", "KICK_OUT_KICKED_PLAN_6", "KICK_OUT_FORMING_PLAN_0",
        "KICK_OUT_KICKED_PLAN_0", "KICK_OUT_FORMING_PLAN_7",
    };
    return state >= PLAY_ON && state <= LAST_MATCH_STATE ? names[state] : "?";
}

// The way into a state: notes the old one, stores the new, puts the spot tables right and runs the
// entry actions. Asking for the state already in force still redraws the controllers' order and
// restarts every active man's job, but goes no further.
void set_match_state(int32_t n)
{
    MatchGlobals& m = match_globals;
    draw_controller_order();
    for (int i = 0; i < m.active_men_count; ++i)
        m.active_men[i]->job_step = 0;
    if (n == m.match_state)
        return;
    // Saved before match_state is overwritten, since entry actions such as play_on_entry choose by
    // the state just left.
    m.previous_match_state = m.match_state;
    // Going back from a fight to the state it broke into: old arrivals are cleared, as the men may
    // have left their places. match_state must still hold the old state for this test.
    if (n == m.return_match_state && m.match_state == FIGHT)
        clear_all_arrived();
    // A kick-out's spot lists serve only while the kick-out runs.
    const bool was_kick_out = m.match_state >= KICK_OUT_SETUP && m.match_state <= KICK_OUT_FORMING_PLAN_7;
    m.match_state = static_cast<uint8_t>(n);
    // Steps from one kick-out state to another keep the lists. Both range tests need the kick-out
    // states to stay numbered without a gap, from KICK_OUT_SETUP to KICK_OUT_FORMING_PLAN_7.
    if (was_kick_out && !(n >= KICK_OUT_SETUP && n <= KICK_OUT_FORMING_PLAN_7))
        use_default_formation_tables();
    presentation::say_unless_speaking(COMMENT_NO_GROUP);
    presentation::service_deferred_remarks();
    // With this setting the state itself has changed, but time_off and all that the entry would
    // set stay as they were.
    if (game_settings.skip_entry_actions)
        return;
    // Cleared before the entry actions, never after them, or it would undo a time_off they set.
    if (!keeps_time_off(n))
        m.time_off = 0;
    run_entry_actions(n);
}
