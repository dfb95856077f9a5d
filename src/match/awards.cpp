// The umpire's awards: free kicks by kind with their banners and signals, marks, ball-ups and the infringement judged.
#include "league/league_data.h"
#include "match/game_maths.h"
#include "match/match_flow.h"
#include "match/match_hooks.h"
#include "players/anim_driver.h"
#include "players/contact_tables.h"
#include "match/ball.h"
#include "match/ball_contacts.h"
#include "match/banners.h"
#include "match/interchange.h"
#include "match/match_watches.h"
#include "match/officials.h"
#include "match/proposals.h"
#include "match/kick_outs.h"
#include "match/match_records.h"
#include "match/set_kicks.h"
#include "players/behaviour_handlers.h"
#include "players/contest_groups.h"
#include "players/occupancy.h"

namespace {

// Whom a banner names after its texts.
enum BannerNames : int8_t { NAMES_NOBODY, NAMES_OFFENDER, NAMES_OFFENDERS_CLUB };

struct KindRow {
    FreeKickKind kind;
    uint16_t texts[6]; // ending TEXT_END
    BannerNames name;
    OfficialJob umpire_job; // the field umpire's, but a boundary umpire's goes to the one nearer the mark
    bool only_when_free; // only when no other banner shows
};

// Banners and signals by kind of free kick; the one for being too slow is
// built apart, and the free kicks that name the awarded club (holding the
// ball, out on the full, running too far) have their banners.
constexpr KindRow kind_rows[] = {
    {FREE_KICK_HOLDING_THE_BALL, {TEXT_END}, NAMES_NOBODY, JOB_SIGNAL_HOLDING_THE_BALL, false},
    {FREE_KICK_OUT_ON_THE_FULL, {TEXT_END}, NAMES_NOBODY, JOB_SIGNAL_OUT_ON_THE_FULL, false},
    {FREE_KICK_RUNNING_TOO_FAR, {TEXT_END}, NAMES_NOBODY, JOB_SIGNAL_NO_BOUNCE, false},
    {FREE_KICK_PUSH_IN_THE_BACK, {TEXT_PUSH_IN_THE_BACK_BY, TEXT_END}, NAMES_OFFENDER, JOB_SIGNAL_PUSH_IN_THE_BACK,
     true},
    {FREE_KICK_OUT_DELIBERATELY, {TEXT_DELIBERATELY_OUT_BY, TEXT_END}, NAMES_OFFENDERS_CLUB,
     JOB_SIGNAL_HOLDING_THE_BALL, false},
    {FREE_KICK_ENCROACHING, {TEXT_ENCROACHING_FREE_KICK, TEXT_ENCROACHING_BY, TEXT_END}, NAMES_OFFENDER,
     JOB_SIGNAL_FREE_KICK, true},
    {FREE_KICK_ILLEGAL_TACKLE, {TEXT_ILLEGAL_TACKLE_BY, TEXT_END}, NAMES_OFFENDER, JOB_SIGNAL_FREE_KICK, true},
    {FREE_KICK_CENTRE_SQUARE, {TEXT_INSIDE_CENTRE_CIRCLE, TEXT_GAP, TEXT_END}, NAMES_NOBODY, JOB_SIGNAL_FREE_KICK,
     true},
};

void clear_play_on_warnings()
{
    MatchGlobals& m = match_globals;
    m.play_on_warning_a = m.play_on_warning_b = 0;
    m.play_on_prompt = 0;
    // A person's stick starts play-on once a set kick: left set from an
    // earlier one, it would keep his man on the mark for ever.
    m.play_on = 0;
}

}

namespace {

// The banners of the awards name a club by its name (the toss names it by
// its nickname).
uint16_t club_text_of(const PlayerSlot* man) { return club_text(man ? man->team : nullptr); }


void banner_and_signal(FreeKickKind kind)
{
    MatchGlobals& m = match_globals;
    PlayerSlot* field = &official_slots[FIELD_UMPIRE];
    if (kind == FREE_KICK_TOO_SLOW) {
        // Awarded to the man who stood the mark: his club's name.
        if (m.controlled_man_b) {
            const uint16_t ids[] = {club_text_of(m.controlled_man_b), TEXT_GAP, TEXT_TOOK_TOO_LONG, TEXT_END};
            show_banner_texts(2, ids, nullptr);
            set_official_job(field, JOB_SIGNAL_FREE_KICK);
        }
        return;
    }
    for (const KindRow& row : kind_rows) {
        if (row.kind != kind)
            continue;
        if (kind == FREE_KICK_HOLDING_THE_BALL)
            free_kick_banner_c();
        else if (kind == FREE_KICK_OUT_ON_THE_FULL)
            free_kick_banner_a();
        else if (kind == FREE_KICK_RUNNING_TOO_FAR)
            free_kick_banner_b();
        else if (!(row.only_when_free && other_banner_shows())) {
            uint16_t ids[8];
            int n = 0;
            for (uint16_t t : row.texts) {
                if (t == TEXT_END)
                    break;
                ids[n++] = t;
            }
            if (row.name == NAMES_OFFENDERS_CLUB)
                ids[n++] = club_text_of(m.offender);
            ids[n] = TEXT_END;
            const char* name = nullptr;
            if (row.name == NAMES_OFFENDER && m.offender && m.offender->person)
                name = player_name(m.offender->person);
            show_banner_texts(2, ids, name);
        }
        if (row.umpire_job == JOB_SIGNAL_OUT_ON_THE_FULL)
            set_official_job(&official_slots[nearer_boundary_umpire()], row.umpire_job);
        else if (row.umpire_job != JOB_NONE)
            set_official_job(field, row.umpire_job);
        return;
    }
}

} // namespace

int32_t clock_mark_after(int32_t ticks)
{
    return match_globals.flow_flags & TIME_ON ? match_globals.period_clock + ticks
                                              : match_globals.period_clock - ticks;
}

void step_off_mark(PlayerSlot* previous, PlayerSlot* next)
{
    if (!previous || previous == next)
        return;
    const uint32_t a = previous->secondary_animation;
    if (a != 0 && a != ANIM_FINISH_MARK_SPOIL)
        set_man_animation(previous, ANIM_FINISH_MARK_SPOIL, a == ANIM_START_MARK_SPOIL ? -1 : 0, 4.0);
}

bool period_time_up()
{
    const MatchGlobals& m = match_globals;
    return ((m.flow_flags & TIME_ON) && m.period_clock >= m.stopped_time) || (m.period_clock < 1 && m.stopped_time == 0);
}

bool period_guard_holds()
{
    if (period_time_up()) {
        match_globals.period_end_pending = 1;
        return true;
    }
    return false;
}

void award_free_kick(PlayerSlot* man, FreeKickKind kind)
{
    MatchGlobals& m = match_globals;
    // A man standing the mark of a set kick under way ends his spoil.
    clear_play_on_warnings();
    m.free_kick_kind = kind;
    const uint8_t s = m.match_state;
    if ((s == MARK || s == MARK_KICK_PENDING || s == IDLE_56) && m.controlled_man_b &&
        m.controlled_man_b->secondary_animation)
        set_man_animation(m.controlled_man_b, ANIM_FINISH_MARK_SPOIL, 0, 4.0);
    m.banner_blocked = 0;
    if (period_guard_holds())
        return;
    // The kicker: the man given, else his side's nearest the spot. No kicker: no award.
    PlayerSlot* kicker = man ? man : find_man_near_point(m.awarded_side, m.mark_x, m.mark_y);
    if (!kicker)
        return;
    m.played_on = 0;
    m.controlled_man_a = kicker;
    if (kicker->team)
        ++kicker->team->free_kicks;
    ++kicker->free_kicks_won;
    kicker->man_flags = static_cast<uint16_t>(kicker->man_flags & ~(MAN_KICKING | MAN_HANDBALLING));
    // The offending side's nearest man stands the mark.
    PlayerSlot* on_mark = find_man_near_point(m.offending_side, m.mark_x, m.mark_y);
    step_off_mark(m.controlled_man_b, on_mark);
    m.controlled_man_b = on_mark;
    kicker->mark_stand_distance = -1;
    kicker->mark_stand_facing = 127;
    // Both men join their contests afresh.
    contest_upkeep(on_mark);
    contest_upkeep(kicker);
    // The commentary names the kicker: a fresh spot gets the words of a mark moved on.
    const int32_t previous_x = m.pickup_x, previous_y = m.pickup_y;
    presentation::clear_pending_commentary();
    if (presentation::queued_commentary_event() != COMMENT_SET_KICK_KEPT)
        presentation::drop_queued_commentary();
    const bool moved = int_abs(m.mark_x - previous_x) > 1792 || int_abs(m.mark_y - previous_y) > 1792;
    const bool after_full_by_bench = presentation::last_spoken_event() == COMMENT_OUT_ON_THE_FULL_BY_BENCH;
    presentation::commentate(after_full_by_bench || moved ? COMMENT_MARK_MOVED_ON : COMMENT_SET_SHOT, kicker->team_index,
                             kicker->number, -1, -1, 7);
    // The whistle.
    presentation::play_effect(EFFECT_WHISTLE_LONG, 0, 101);
    if (kicker->contest_group)
        contest_join(kicker, kicker, 3, 0);
    // The banner and the umpire's signal of the kind.
    m.restart_pending = 1;
    banner_and_signal(kind);
    // Running too far counts from where he takes the kick.
    m.pickup_x = kicker->x;
    m.pickup_y = kicker->y;
    // A holder other than the kicker drops the ball.
    if (m.ball_holder != kicker) {
        if (m.ball_holder) {
            m.ball_holder->ball_coming = 1;
            give_ball_to(nullptr);
        }
        // He fetches it himself: he may go for it at once.
        m.taker_fetches_ball = 1;
        m.ball_returned = 1;
    }
    note_set_kick_stands();
    set_match_state(FREE_KICK);
    update_contest_groups();
    // A second on from now, kept with the free kick (nothing reads it yet).
    m.free_kick_clock_mark = clock_mark_after(62);
}

void award_mark()
{
    MatchGlobals& m = match_globals;
    clear_play_on_warnings();
    m.banner_blocked = 0;
    m.mark_flag = 1;
    if (period_guard_holds())
        return;
    PlayerSlot* holder = m.ball_holder;
    if (!holder || !holder->team)
        return;
    m.played_on = 0;
    // The mark ends the flight. A score its crossing marked before the catch
    // would stay on the held ball and be paid when he plays on.
    clear_ball_marks();
    ++holder->marks_taken;
    m.mark_x = holder->x;
    m.mark_y = holder->y;
    m.awarded_side = holder->side;
    m.offending_side = holder->side == 1 ? 2 : 1;
    m.controlled_man_a = holder;
    PlayerSlot* on_mark = find_man_near_point(m.offending_side, m.mark_x, m.mark_y);
    step_off_mark(m.controlled_man_b, on_mark);
    m.controlled_man_b = on_mark;
    if (on_mark) {
        on_mark->mark_stand_distance = approx_vector_length(on_mark->x - m.mark_x, on_mark->y - m.mark_y);
        on_mark->action = ACT_ON_THE_MARK;
    }
    holder->mark_stand_distance = 32767;
    contest_upkeep(holder);
    contest_upkeep(on_mark);
    holder->man_flags = static_cast<uint16_t>(holder->man_flags & ~MAN_IN_CONTEST);
    if (on_mark)
        on_mark->man_flags = static_cast<uint16_t>(on_mark->man_flags & ~MAN_IN_CONTEST);
    note_set_kick_stands();
    set_match_state(MARK);
    if (on_mark && on_mark->arrived && on_mark->team && on_mark->team->human_count)
        contest_upkeep(on_mark);
    holder->arrived = 0;
    if (on_mark)
        on_mark->arrived = 0;
    holder->man_flags = static_cast<uint16_t>(holder->man_flags & ~(MAN_KICKING | MAN_HANDBALLING));
    update_contest_groups();
    m.mark_clock_start = m.period_clock;
    m.mark_decision_mark = clock_mark_after(186);
}

void award_ball_up(PlayerSlot* man, int32_t mode)
{
    MatchGlobals& m = match_globals;
    m.banner_blocked = 0;
    if (period_guard_holds())
        return;
    if (mode != 1 && mode != 2) {
        presentation::commentate(COMMENT_BALL_UP_CALLED, man ? man->team_index : -1, man ? man->number : -1, -1, -1,
                                 6);
        if (man && man->team)
            ++man->team->ball_ups;
    }
    for (int t = 0; t < 2; ++t) {
        TeamRecord& team = team_records[t];
        team.setup_choice = 0;
        team.setup_chosen = 0;
        for (int i = 0; i < men_in_use(); ++i)
            team.slots[i].stoppage_man = 0;
        int n = 0;
        for (PlayerSlot*& p : m.ball_up_men[t])
            p = nullptr;
        for (int i = 0; i < m.active_men_count && n < 3; ++i) {
            PlayerSlot* p = m.active_men[i];
            if (p->team != &team || p->busy_flag || is_queued_for_interchange(p) || (p->man_flags & MAN_OUT_OF_PLAY) ||
                p->side != team.side || p->number == team.key_men[0])
                continue;
            m.ball_up_men[t][n++] = p;
            p->stoppage_man = 1;
        }
    }
    set_match_state(BALL_UP_SETUP);
    m.restart_pending = 1;
    if (mode == 0) {
        if (m.offender && !presentation::message_banner_busy()) {
            const uint16_t ids[] = {club_text_of(m.offender), TEXT_GAP, TEXT_HELD_IT_IN, TEXT_BALL_UP, TEXT_END};
            show_banner_texts(2, ids, nullptr);
        }
        set_official_job(&official_slots[FIELD_UMPIRE], JOB_SIGNAL_BALL_UP);
        give_ball_to(nullptr);
    }
}

void judge_pending_infringement()
{
    MatchGlobals& m = match_globals;
    const uint16_t d = m.pending_decision;
    if (!d)
        return;
    PlayerSlot* offender = m.offender;
    auto sides = [&] {
        if (!offender)
            return false;
        m.awarded_side = static_cast<int16_t>(offender->side == 1 ? 2 : 1);
        m.offending_side = offender->side;
        return true;
    };
    PlayerSlot* field = &official_slots[FIELD_UMPIRE];
    switch (d) {
    case DECISION_HOLDING_THE_BALL:
        set_official_job(field, JOB_SIGNAL_HOLDING_THE_BALL);
        if (sides()) {
            m.mark_x = offender->x;
            m.mark_y = offender->y;
            award_free_kick(nullptr, FREE_KICK_HOLDING_THE_BALL);
        }
        break;
    case DECISION_BALL_UP:
        set_official_job(field, JOB_SIGNAL_BALL_UP);
        if (sides()) {
            m.mark_x = offender->x;
            m.mark_y = offender->y;
        }
        award_ball_up(offender, 0);
        break;
    case DECISION_PUSH_IN_THE_BACK:
        set_official_job(field, JOB_SIGNAL_PUSH_IN_THE_BACK);
        if (sides())
            award_free_kick(nullptr, FREE_KICK_PUSH_IN_THE_BACK);
        break;
    case DECISION_ILLEGAL_TACKLE:
        set_official_job(field, JOB_SIGNAL_FREE_KICK);
        if (sides())
            award_free_kick(nullptr, FREE_KICK_ILLEGAL_TACKLE);
        break;
    default:
        break;
    }
    m.pending_decision = DECISION_NONE;
}
