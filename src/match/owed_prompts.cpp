// The person's prompts: texts worded for his pad or keys, a choice's prompt, and the press the rules wait on him for.
#include "match/banners.h"
#include "match/kick_outs.h"
#include "match/match_flow.h"
#include "match/match_hooks.h"
#include "match/match_records.h"
#include "match/match_watches.h"
#include "match/state_entry_common.h"
#include "platform/controllers.h"
#include "players/behaviour_handlers.h"

using namespace state_entry_common;

namespace {

// A team whose persons all play with pads reads the pad's buttons in the
// prompts that name keys.
bool plays_by_pad(const TeamRecord& team)
{
    const int32_t side = &team == &team_records[0] ? -1 : 1;
    bool pads = false;
    for (int32_t i = 0; i < controller_total; ++i) {
        const controller_record* c = controller_at(i);
        if (!c || c->side != side)
            continue;
        if (c->kind != CONTROLLER_JOYSTICK)
            return false;
        pads = true;
    }
    return pads;
}

// The first human team still owing the choice `chosen` tells (the home team
// when neither or both do).
const TeamRecord& owing_team(bool (*chosen)(const TeamRecord&))
{
    for (const TeamRecord& t : team_records)
        if (t.human_count && !chosen(t))
            return t;
    return team_records[0];
}

bool setup_done(const TeamRecord& t) { return t.setup_chosen != 0; }
bool option_done(const TeamRecord& t) { return t.option_chosen != 0; }

// A prompt of a person's own kick-out, in either wording.
bool kick_out_text(uint16_t text)
{
    return (text >= TEXT_TAKE_KICK_OUT && text <= TEXT_RUN_IT_OUT_BUTTONS && text != TEXT_CALL_BUTTONS &&
            text != TEXT_END_BUTTONS && text != TEXT_CHOOSE_KICK_OUT_BUTTONS && text != TEXT_TAKE_KICK_BUTTONS);
}

bool receiver_plan_state(uint8_t s)
{
    return s == KICK_OUT_FORMING_PLAN_1 || s == KICK_OUT_KICKED_PLAN_1 || s == KICK_OUT_FORMING_PLAN_4 ||
           s == KICK_OUT_KICKED_PLAN_4 || s == KICK_OUT_FORMING_PLAN_5 || s == KICK_OUT_KICKED_PLAN_5 ||
           s == KICK_OUT_FORMING_PLAN_6 || s == KICK_OUT_KICKED_PLAN_6;
}

// After a person's plan his kicker, ball in hand, still owes presses, each
// asked for as it can be made: in a plan with receivers the man to kick to,
// then the kick (which goes by itself when the countdown's bars are full);
// in the others that he is ready, then the strength bar started and its
// strength set; in the eighth plan the run out of the square. While his men
// take their places no key does anything: he is told to wait. The keys' text
// (0: nothing owed). Not while a person on the other side still chooses his
// plan: the prompt would hide its row.
uint16_t kick_out_prompt()
{
    const MatchGlobals& m = match_globals;
    const TeamRecord* kicking = team_of_side(m.awarded_side);
    PlayerSlot* kicker = m.controlled_man_a;
    // A busy kicker is kicking: the ball is still in his hands a moment.
    if (!kicking->human_count || !kicking->setup_chosen || !kicker || kicker->team != kicking ||
        m.ball_holder != kicker || (kicker->man_flags & MAN_BUSY))
        return 0;
    for (const TeamRecord& t : team_records)
        if (t.human_count && !t.setup_chosen)
            return 0;
    const uint8_t s = m.match_state;
    if (s == KICK_OUT_FORMING_PLAN_7)
        return TEXT_RUN_IT_OUT;
    if (s & 1) {
        if (kicking->option_chosen)
            return TEXT_KICK_OUT_FORMING;
        return receiver_plan_state(s) ? TEXT_PICK_RECEIVER : TEXT_TAKE_KICK_OUT;
    }
    if (kicker->set_action && kicker->action == kicker->set_action)
        return 0;
    if (receiver_plan_state(s))
        return TEXT_KICK_OUT_COUNTDOWN;
    return m.meter_phase == 0 ? TEXT_KICK_OUT_KICK : m.meter_phase == 1 ? TEXT_KICK_OUT_STRENGTH : 0;
}

// A prompt of a person's set kick or mark, in either wording.
bool set_kick_text(uint16_t text)
{
    return text == TEXT_TAKE_KICK || text == TEXT_TAKE_KICK_BUTTONS ||
           (text >= TEXT_YOUR_MARK && text <= TEXT_TIME_UP_TAKE_KICK_BUTTONS) ||
           (text >= TEXT_MARK_ENDS_QUARTER && text <= TEXT_MARK_ENDS_QUARTER_NO_KICK_BUTTONS);
}

// The prompts of a person's mark, by what his presses would do now:
// [Z kicks][X handballs]. Each names only the presses that would.
constexpr uint16_t mark_texts[2][2] = {{TEXT_YOUR_MARK_NO_DISPOSAL, TEXT_YOUR_MARK_NO_KICK},
                                       {TEXT_YOUR_MARK_NO_HANDBALL, TEXT_YOUR_MARK}};
// Once the quarter's time is up (X is not offered: the stick ends it).
constexpr uint16_t time_up_mark_texts[2] = {TEXT_MARK_ENDS_QUARTER_NO_KICK, TEXT_MARK_ENDS_QUARTER};
// Played on from it, with its 15 seconds, and with 5 of them left.
constexpr uint16_t playing_on_texts[2][2] = {{TEXT_PLAYING_ON_NO_DISPOSAL, TEXT_PLAYING_ON_NO_KICK},
                                             {TEXT_PLAYING_ON_NO_HANDBALL, TEXT_PLAYING_ON}};
constexpr uint16_t hurried_playing_on_texts[2][2] = {
    {TEXT_TIME_UP_PLAYING_ON_NO_DISPOSAL, TEXT_TIME_UP_PLAYING_ON_NO_KICK},
    {TEXT_TIME_UP_PLAYING_ON_NO_HANDBALL, TEXT_TIME_UP_PLAYING_ON}};

// The quarter's time runs out, play going on, before the set kick's does:
// its end does not wait for a kick played on from a mark (nor for a set
// shot), so the prompt offers no more time than the quarter has. The
// quarter has the clock's ticks and then the time owed, which time on
// plays (counting up to it).
bool quarter_ends_first()
{
    const MatchGlobals& m = match_globals;
    const int32_t limit = m.time_limit_off ? 0x7FFFFFFF : set_kick_ticks_left();
    const int32_t left = (m.flow_flags & TIME_ON) ? m.stopped_time - m.period_clock : m.period_clock + m.stopped_time;
    return left < limit;
}

// A person's set kick, the ball in his kicker's hands and no press of his
// under way (the meter running, a kick or handball started): at his mark
// what Z, X and the stick do; played on from it, that a run of 4 m plays
// on (a tap of the stick only stands him there), or Z or X, until he has
// done one; at a set kick Z for the meter, and that it must be taken within
// the limit's 15 seconds. The set kick's time limit runs while he plays on
// and at the meter's first press: once the whistle has warned him, or when
// the quarter ends first, the prompt says his time is nearly up. Z and X
// are named only while they would go, as their own handlers judge it: Z
// while it would kick at goal or to a team-mate it rates, X while a
// team-mate stands in a handball's reach. Else each does nothing. The keys'
// text (0: nothing owed).
uint16_t set_kick_prompt()
{
    const MatchGlobals& m = match_globals;
    PlayerSlot* c = m.controlled_man_a;
    if (!c || !c->team || !c->team->human_count || m.ball_holder != c || m.meter_phase != 0 ||
        (c->set_action && c->action == c->set_action) || c->action == ACT_KICK || c->action == ACT_HANDBALL ||
        (c->man_flags & (MAN_BUSY | MAN_KICKING | MAN_HANDBALLING)))
        return 0;
    const bool held = m.match_state == MARK || m.match_state == MARK_KICK_PENDING; // the quarter's end waits
    const bool hurry = (!m.time_limit_off && set_kick_ticks_left() <= SET_KICK_WARNING_TICKS) ||
                       (!held && quarter_ends_first());
    switch (m.match_state) {
    case MARK:
        // The mark sets no limit on him, and once the quarter's time is up
        // its end waits for his kick, with no siren. A tap or a run of the
        // stick plays on, and play on ends the quarter at once: the prompt
        // says so.
        if (period_time_up())
            return time_up_mark_texts[kick_would_go(c)];
        return mark_texts[kick_would_go(c)][handball_would_go(c)];
    case ADVANTAGE:
        // Played on once the quarter's time is up, the quarter ends as play
        // is on: no time is left to offer.
        if (m.played_on || period_time_up())
            return 0;
        return (hurry ? hurried_playing_on_texts : playing_on_texts)[kick_would_go(c)][handball_would_go(c)];
    default: return hurry ? TEXT_TIME_UP_TAKE_KICK : TEXT_TAKE_KICK;
    }
}

// His presses are taken: not while the picture still comes back from a cut
// in its screen transition, when the men's handlers take none, nor while the
// match is paused. A prompt waits for them, so that it never asks for a
// press that would do nothing.
bool presses_taken() { return !presentation::hw_transition_running() && !match_globals.match_paused; }

// Nor while the toss's result waits to be told: its banner would take the
// place of a prompt just come up.
bool prompt_may_show() { return presses_taken() && !match_globals.toss_result_owed; }

} // namespace

namespace state_entry_common {

uint16_t worded_for(const TeamRecord& team, uint16_t text)
{
    static const uint16_t pad_words[][2] = {{TEXT_CALL_KEYS, TEXT_CALL_BUTTONS},    {TEXT_END_KEYS, TEXT_END_BUTTONS},
                                            {TEXT_CHOOSE_KICK_OUT, TEXT_CHOOSE_KICK_OUT_BUTTONS}, {TEXT_TAKE_KICK, TEXT_TAKE_KICK_BUTTONS},
                                            {TEXT_TAKE_KICK_OUT, TEXT_TAKE_KICK_OUT_BUTTONS},   {TEXT_KICK_OUT_KICK, TEXT_KICK_OUT_KICK_BUTTONS},
                                            {TEXT_KICK_OUT_COUNTDOWN, TEXT_KICK_OUT_COUNTDOWN_BUTTONS},
                                            {TEXT_PICK_RECEIVER, TEXT_PICK_RECEIVER_BUTTONS},
                                            {TEXT_KICK_OUT_STRENGTH, TEXT_KICK_OUT_STRENGTH_BUTTONS},
                                            {TEXT_RUN_IT_OUT, TEXT_RUN_IT_OUT_BUTTONS},
                                            {TEXT_YOUR_MARK, TEXT_YOUR_MARK_BUTTONS},
                                            {TEXT_YOUR_MARK_NO_HANDBALL, TEXT_YOUR_MARK_NO_HANDBALL_BUTTONS},
                                            {TEXT_PLAYING_ON, TEXT_PLAYING_ON_BUTTONS},
                                            {TEXT_PLAYING_ON_NO_HANDBALL, TEXT_PLAYING_ON_NO_HANDBALL_BUTTONS},
                                            {TEXT_TIME_UP_PLAYING_ON, TEXT_TIME_UP_PLAYING_ON_BUTTONS},
                                            {TEXT_TIME_UP_PLAYING_ON_NO_HANDBALL, TEXT_TIME_UP_PLAYING_ON_NO_HANDBALL_BUTTONS},
                                            {TEXT_TIME_UP_TAKE_KICK, TEXT_TIME_UP_TAKE_KICK_BUTTONS},
                                            {TEXT_CHOOSE_OWN_KICK_OUT, TEXT_CHOOSE_OWN_KICK_OUT_BUTTONS},
                                            {TEXT_MARK_ENDS_QUARTER, TEXT_MARK_ENDS_QUARTER_BUTTONS},
                                            {TEXT_YOUR_MARK_NO_KICK, TEXT_YOUR_MARK_NO_KICK_BUTTONS},
                                            {TEXT_PLAYING_ON_NO_KICK, TEXT_PLAYING_ON_NO_KICK_BUTTONS},
                                            {TEXT_PLAYING_ON_NO_DISPOSAL, TEXT_PLAYING_ON_NO_DISPOSAL_BUTTONS},
                                            {TEXT_TIME_UP_PLAYING_ON_NO_KICK, TEXT_TIME_UP_PLAYING_ON_NO_KICK_BUTTONS},
                                            {TEXT_MARK_ENDS_QUARTER_NO_KICK, TEXT_MARK_ENDS_QUARTER_NO_KICK_BUTTONS}};
    if (plays_by_pad(team))
        for (const auto& w : pad_words)
            if (w[0] == text)
                return w[1];
    return text;
}

// What a person presses at a choice the overlays show and the rules wait
// on: a banner of our own when a team has a human controller and no other
// banner shows.
void prompt_choice(uint16_t text)
{
    if ((team_records[0].human_count || team_records[1].human_count) && !presentation::message_banner_busy() &&
        prompt_may_show()) {
        text = worded_for(owing_team(setup_done), text);
        const uint16_t ids[] = {text, TEXT_END};
        if (show_banner_texts(3, ids, nullptr))
            match_globals.prompt_banner = text;
    }
}

} // namespace state_entry_common

// The prompt of a choice or a kick the rules still wait on a person for, as
// the texts that ask for it (none when nobody owes one).
const uint16_t* owed_prompt()
{
    // The texts asked for, worded for the device of the person who owes it.
    static uint16_t ids[3];
    auto prompt = [](uint16_t first, uint16_t second = TEXT_END) {
        ids[0] = first;
        ids[1] = second;
        ids[2] = TEXT_END;
        return static_cast<const uint16_t*>(ids);
    };
    const MatchGlobals& m = match_globals;
    const TeamRecord& home = team_records[0];
    const TeamRecord& winner = team_records[m.toss_winner & 1];
    auto owes = [](bool (*chosen)(const TeamRecord&)) {
        for (const TeamRecord& t : team_records)
            if (t.human_count && !chosen(t))
                return true;
        return false;
    };
    switch (m.match_state) {
    case CAPTAINS_MEET:
        if (home.human_count && !home.overlay.toss_done && !m.pre_match_skipped)
            return prompt(TEXT_CALL_THE_TOSS, worded_for(home, TEXT_CALL_KEYS));
        break;
    case COIN_TOSS:
        if (winner.human_count && !winner.overlay.toss_done && !m.pre_match_skipped)
            return prompt(TEXT_YOU_WON_THE_TOSS, worded_for(winner, TEXT_END_KEYS));
        break;
    case CENTRE_BOUNCE_READY:
    case BALL_UP_READY:
        if (owes(setup_done))
            return prompt(TEXT_CHOOSE_SETUP);
        break;
    case BOUNCE_SIREN:
        if (owes(option_done))
            return prompt(TEXT_CHOOSE_OPTION);
        break;
    case THROW_IN_READY:
        if (owes(setup_done))
            return prompt(TEXT_CHOOSE_THROW_IN);
        break;
    case KICK_OUT_SETUP:
        // A plan is taken only once the kicker stands ready and the row of
        // plans to take it from stands: before that the keys the prompt
        // names are refused.
        if (const TeamRecord* t = kick_out_choosing_team(); t && t->human_count && kick_out_kicker_ready() &&
            presentation::kick_out_rows_ready(t->side == m.awarded_side ? 1 : 0))
            // Z takes a plan of his own kick-out; at the other side's it
            // gives the play to the team-mate nearest the ball.
            return prompt(worded_for(*t, t->side == m.awarded_side ? TEXT_CHOOSE_OWN_KICK_OUT : TEXT_CHOOSE_KICK_OUT));
        break;
    case MARK:
    case ADVANTAGE:
    case MARK_KICK_PENDING:
    case KICK_PENDING:
        // Once his press is heard his kick is under way (its meter runs, or
        // he runs up to the ball): nothing more is asked of him then. Nor
        // while he kicks: the kick's run-up holds the ball in his hands
        // for over two seconds after the meter has gone. A stick held as
        // his man took the mark played on before its prompt could show:
        // the prompt of playing on asks what the rules then wait for.
        if (const uint16_t text = set_kick_prompt())
            return prompt(worded_for(*m.controlled_man_a->team, text));
        break;
    default:
        // With his kicker holding the ball in his group every button is the
        // plan's, Z too; the prompts name X, C and V, which are so anywhere.
        if (m.match_state >= KICK_OUT_FORMING_FIRST && m.match_state <= KICK_OUT_FORMING_PLAN_7)
            if (const uint16_t text = kick_out_prompt())
                return prompt(worded_for(*team_of_side(m.awarded_side), text));
        break;
    }
    return nullptr;
}

const uint16_t* prompt_to_show()
{
    const MatchGlobals& m = match_globals;
    const uint16_t* ids = owed_prompt();
    // The option's is asked for once an option takes his press: shown
    // whole, the first as the ring has closed up round the set-up. Once
    // asked it stays while he steps on, each option's diagram growing anew.
    if (ids && ids[0] == TEXT_CHOOSE_OPTION && m.prompt_banner != TEXT_CHOOSE_OPTION &&
        m.prompt_shown != TEXT_CHOOSE_OPTION) {
        const TeamRecord& t = owing_team(option_done);
        if (t.option_choice == 255 || t.overlay.diagram_growth != OVERLAY_SHOWN)
            return nullptr;
    }
    return ids;
}

void repeat_owed_prompt()
{
    MatchGlobals& m = match_globals;
    const uint16_t* ids = prompt_to_show();
    // Shown once it has come up, through its hold's end and its showing
    // again; not once another banner has taken its place.
    const bool other_banner = presentation::message_banner_busy() && (!ids || m.prompt_banner != ids[0]);
    if (!ids || ids[0] != m.prompt_shown || other_banner)
        m.prompt_shown = 0;
    if (ids && presentation::prompt_shows(ids[0]))
        m.prompt_shown = ids[0];
    if (presentation::message_banner_busy()) {
        // A prompt goes once what it asked for is done, rather than telling
        // him for the rest of its hold what to press (the toss's two as well:
        // they name the keys). It is ours until it has gone: the kick-out's
        // plans stay drawn under it as it leaves.
        if (m.prompt_banner && (!ids || ids[0] != m.prompt_banner)) {
            // One kick-out prompt gives way to the next in place: slid away
            // and back, the countdown's came a second after its bars, half
            // the time it had. So does one of a set kick: its X comes and
            // goes as team-mates come into a handball's reach and leave it.
            const bool same_wait = ids && ((kick_out_text(ids[0]) && kick_out_text(m.prompt_banner)) ||
                                           (set_kick_text(ids[0]) && set_kick_text(m.prompt_banner)));
            if (same_wait && rewrite_banner_texts(3, ids))
                m.prompt_banner = ids[0];
            else
                presentation::end_message_banner();
        }
        return;
    }
    m.prompt_banner = 0;
    if (ids && prompt_may_show() && show_banner_texts(3, ids, nullptr))
        m.prompt_banner = ids[0];
}

bool owed_prompt_shown()
{
    const uint16_t* ids = owed_prompt();
    return ids && (match_globals.prompt_shown == ids[0] || presentation::prompt_shows(ids[0]));
}
