/*
 * Joins numbered language texts into short messages and hands them to the match's message banner
 * or the HUD lines. A new banner goes through show, which opens or takes over a banner, joins the
 * texts, adds a man's name or a word, and sends the result under the handle it got. The rewriting
 * calls go through update, which opens nothing and writes to handle 0. Banners for the awarded
 * club look it up from awarded_side at the moment of the call, so that field must be set first.
 * The shared prompt_banner tells a prompt from a match banner, and the penalty restart also places
 * the ball and changes the match state.
 */
#include "match/banners.h"

#include "league/league_data.h"
#include "match/ball.h"
#include "match/match_hooks.h"
#include "platform/language.h"
#include "match/match_flow.h"

#include <cstring>

namespace {
// Our own prompts (the toss's two, which also come back while owed, are the
// match's own banners).
bool our_prompt_shows() { return presentation::message_banner_busy() && match_globals.prompt_banner >= TEXT_CHOOSE_SETUP; }
} // namespace

// With prompt_banner at 0, or at a toss text such as 351, whatever shows counts as the match's
// own; from 357 up it counts as a prompt and may be replaced.
bool other_banner_shows() { return presentation::message_banner_busy() && !our_prompt_shows(); }

int32_t open_banner_over_prompt(int32_t kind)
{
    MatchGlobals& m = match_globals;
    // A handle of 0 from the opener means refused, which leaves 0 free as this function's own
    // answer for the banner already showing.
    if (const int32_t handle = presentation::open_message_banner(kind)) {
        // Clear the prompt number on success too: a leftover 357 or more would make this new
        // banner pass for a prompt, and the next one would replace it.
        m.prompt_banner = 0;
        return handle;
    }
    if (!our_prompt_shows())
        return -1;
    // Our prompt makes way for what the match tells (the free kick his
    // slowness gave away above all): the rules' banner takes its place, as it
    // would have opened with no prompt up. Once it has gone the prompt comes
    // back while it is still owed.
    m.prompt_banner = 0;
    // The old text is not changed here; the caller must still send its own text to handle 0.
    presentation::renew_message_banner(kind);
    return 0;
}

namespace {

constexpr int32_t DEFAULT_KIND = 2;

// The choice covers only the early test in show. With ignore the banner can still be turned down,
// when open_banner_over_prompt returns -1.
enum class Busy { refuse, ignore };

// Whether the banner was shown.
bool show(int32_t kind, Busy busy, const uint16_t* ids, const PlayerSlot* man = nullptr, const char* word = nullptr)
{
    if (busy == Busy::refuse && other_banner_shows())
        return false;
    // Opening comes before the text is built, so a refused banner costs no text work and leaves
    // the showing one as it was.
    const int32_t handle = open_banner_over_prompt(kind);
    // Test for below 0, not for 0: handle 0 is the valid case where a prompt made way.
    if (handle < 0)
        return false;
    char text[BANNER_TEXT_SIZE];
    build_text_from_ids(ids, text);
    // A man with no person behind him still gets the banner, only without a name at its end.
    if (man && man->person)
        append_word(text, player_name(man->person));
    if (word)
        append_word(text, word);
    presentation::show_message(text, handle);
    return true;
}

// Rewrites the banner that shows; the flag must ask for it.
void update(int32_t flag, const uint16_t* ids)
{
    // No banner is opened and prompt_banner stays as it is; with nothing showing the call does
    // nothing.
    if (!flag || !presentation::message_banner_busy())
        return;
    char text[BANNER_TEXT_SIZE];
    build_text_from_ids(ids, text);
    presentation::show_message(text, 0);
}

// Never null: when the first record's side does not match, the second is returned without a test
// of its own side.
const TeamRecord* awarded_team()
{
    return team_records[0].side == match_globals.awarded_side ? &team_records[0] : &team_records[1];
}

bool no_offender() { return match_globals.offender == nullptr; }

void free_kick_banner(uint16_t reason)
{
    const uint16_t ids[] = {reason, TEXT_FREE_KICK, TEXT_GAP, TEXT_TO, TEXT_GAP, awarded_club_text(), TEXT_EXCLAIM,
                            TEXT_END};
    show(DEFAULT_KIND, Busy::refuse, ids);
}

bool team_message(uint16_t first, const PlayerSlot* man)
{
    // Set before the busy test, so the flag is updated even when the banner is then refused: 0
    // with a selected man, 1 without.
    match_globals.score_banner_wanted = match_globals.selected_man ? 0 : 1;
    if (other_banner_shows())
        return false;
    const uint16_t ids[] = {first, TEXT_GAP, TEXT_SCORE_MARK, TEXT_GAP, TEXT_KICKED_BY, TEXT_GAP, TEXT_END};
    return show(DEFAULT_KIND, Busy::refuse, ids, man);
}

// Hands the ball to the side opposed to the penalised man and restarts play where he stands. The
// banner is a parameter because the two restarts differ in nothing else.
void penalty_restart(void (*banner)(const TeamRecord*))
{
    MatchGlobals& g = match_globals;
    PlayerSlot* man = g.penalised_man;
    if (!man)
        return;
    // A man of side 1 gives awarded 2 and offending 1; any other side value gives awarded 1 and
    // offending 2. This must precede the banner call, whose argument awarded_team reads
    // awarded_side.
    g.awarded_side = man->side == 1 ? 2 : 1;
    g.offending_side = man->side == 1 ? 1 : 2;
    // His position is kept in the mark because penalised_man is cleared before the ball is placed.
    g.mark_x = man->x;
    g.mark_y = man->y;
    if (man->team)
        ++man->team->penalties;
    // Clearing him makes a second call return at once, so one penalty is counted and restarted
    // once.
    g.penalised_man = nullptr;
    // The banner reports nothing back, so the restart goes on even if it was refused.
    banner(awarded_team());
    // The holder is cleared before the ball is placed at the mark, and the state changes last,
    // once ball and mark are set.
    give_ball_to(nullptr);
    place_ball(g.mark_x, g.mark_y);
    set_match_state(CENTRE_BOUNCE_SETUP);
}

void hud_result_text(const TeamRecord* team, uint16_t first, int32_t mode)
{
    // Indexed by mode, and not in the order of the text numbers: mode 0 takes 214, mode 1 takes
    // 211 and mode 2 takes 212. The range test below keeps the index inside the three entries.
    static const uint16_t middle[3] = {TEXT_RESULT_WON, TEXT_RESULT_LOST, TEXT_RESULT_DREW};
    if (mode < 0 || mode > 2)
        return;
    char text[BANNER_TEXT_SIZE];
    const uint16_t line1[] = {club_text(team), TEXT_GAP, TEXT_FANS_ON_THEIR_FEET, TEXT_END};
    build_text_from_ids(line1, text);
    presentation::set_hud_text(1, text);
    const uint16_t line2[] = {first, TEXT_GAP, middle[mode], TEXT_GAP, TEXT_RESULT_CLOSING, TEXT_END};
    build_text_from_ids(line2, text);
    presentation::set_hud_text(2, text);
}

} // namespace

void banner_351_352(const TeamRecord* team)
{
    if (!team || !team->human_count)
        return;
    const uint16_t ids[] = {TEXT_CALL_THE_TOSS, TEXT_CALL_KEYS, TEXT_END};
    show(3, Busy::refuse, ids);
}

void banner_353_354()
{
    const int8_t winner = match_globals.toss_winner;
    // A negative winner means there is none to greet. The mask keeps the index at 0 or 1 for any
    // other value.
    if (winner < 0 || !team_records[winner & 1].human_count)
        return;
    const uint16_t ids[] = {TEXT_YOU_WON_THE_TOSS, TEXT_END_KEYS, TEXT_END};
    show(3, Busy::refuse, ids);
}

void hud_result_text_210(const TeamRecord* team, int32_t mode) { hud_result_text(team, TEXT_HOME_SIDE, mode); }

void hud_result_text_213(const TeamRecord* team, int32_t mode) { hud_result_text(team, TEXT_AWAY_SIDE, mode); }

// The list must end in TEXT_END, the loop's only stop, and out must hold BANNER_TEXT_SIZE bytes.
// An empty list gives an empty string.
void build_text_from_ids(const uint16_t* ids, char* out)
{
    out[0] = 0;
    size_t used = 0;
    for (; *ids != TEXT_END; ++ids) {
        const char* t = get_text(*ids);
        const size_t n = std::strlen(t);
        // One byte is held back for the closing zero. With 120 characters used, room is 129 - 1 -
        // 120 = 8, so a text of 20 is cut to 8; once room is 0 the later texts add nothing.
        const size_t room = BANNER_TEXT_SIZE - 1 - used;
        const size_t take = n < room ? n : room;
        std::memcpy(out + used, t, take);
        used += take;
        out[used] = 0;
    }
}

// Needs a terminated text in a buffer of BANNER_TEXT_SIZE bytes and a word that is not null. Both
// loops stop at 128 characters, so the last index written is 128, for the closing zero; a text
// already full stays unchanged.
void append_word(char* text, const char* word)
{
    size_t used = std::strlen(text);
    for (const char* p = " "; *p && used + 1 < BANNER_TEXT_SIZE; ++p)
        text[used++] = *p;
    for (; *word && used + 1 < BANNER_TEXT_SIZE; ++word)
        text[used++] = *word;
    text[used] = 0;
}

// A team or club that is missing gives 0, which is still looked up as a text number, not skipped.
uint16_t club_text(const TeamRecord* team) { return team && team->club ? team->club->number : 0; }

uint16_t awarded_club_text() { return club_text(awarded_team()); }

void banner_team_message_a(const PlayerSlot* man) { team_message(TEXT_FREE_KICK_OPENING, man); }

void banner_club_201(const TeamRecord* team)
{
    const uint16_t ids[] = {club_text(team), TEXT_GAP, TEXT_TOOK_TOO_LONG, TEXT_END};
    show(DEFAULT_KIND, Busy::ignore, ids);
}

void banner_327_club(const TeamRecord* team)
{
    const uint16_t ids[] = {TEXT_ADVANTAGE_TO, club_text(team), TEXT_END};
    show(DEFAULT_KIND, Busy::ignore, ids);
}

// The team's highlight goes with the banner: a banner refused (another
// showing) changes nothing else.
void banner_team_message_b(const PlayerSlot* man)
{
    // team_message is called first so that score_banner_wanted is set even without a man; the
    // highlight needs both a shown banner and a man with a team.
    if (team_message(TEXT_GOAL, man) && man && man->team)
        presentation::start_team_highlight(man->team_index, HIGHLIGHT_GOAL, 15, 1, 10);
}

// The name arrives as plain characters, not as a text number, so it goes in as the word that show
// appends after a blank.
void banner_355_text(const char* text)
{
    const uint16_t ids[] = {TEXT_GAP, TEXT_INJURY_TO, TEXT_END};
    show(4, Busy::refuse, ids, nullptr, text);
}

void interchange_hook()
{
    const uint16_t ids[] = {TEXT_INTERCHANGE, TEXT_END};
    show(6, Busy::refuse, ids);
}

void banner_team_message_c(const PlayerSlot* man)
{
    if (team_message(TEXT_BEHIND, man) && man && man->team)
        presentation::start_team_highlight(man->team_index, HIGHLIGHT_BEHIND, 15, 1, 10);
}

// Each use defines one function whose list gets its TEXT_END here, so the arguments must not carry
// it. For example banner_202_207 joins 202, 169 and 207; the names leave out the gaps.
#define ONE_LIST_BANNER(name, ...)                                                                                     \
    void name()                                                                                                        \
    {                                                                                                                  \
        const uint16_t ids[] = {__VA_ARGS__, TEXT_END};                                                                \
        show(DEFAULT_KIND, Busy::ignore, ids);                                                                         \
    }

ONE_LIST_BANNER(banner_312, TEXT_PLAY_ON)
ONE_LIST_BANNER(banner_347, TEXT_EXTRA_TIME)
ONE_LIST_BANNER(banner_202_203, TEXT_END_OF, TEXT_GAP, TEXT_THE_MATCH)
ONE_LIST_BANNER(banner_345, TEXT_END_OF_EXTRA_TIME_HALF)
ONE_LIST_BANNER(banner_346, TEXT_SUDDEN_DEATH)
ONE_LIST_BANNER(banner_202_207, TEXT_END_OF, TEXT_GAP, TEXT_THE_FIRST_HALF)
ONE_LIST_BANNER(banner_202_338, TEXT_END_OF, TEXT_GAP, TEXT_THE_FIRST_QUARTER)
ONE_LIST_BANNER(banner_202_339, TEXT_END_OF, TEXT_GAP, TEXT_THE_THIRD_QUARTER)
ONE_LIST_BANNER(banner_202_207_314, TEXT_END_OF, TEXT_GAP, TEXT_THE_FIRST_HALF, TEXT_GAP, TEXT_OF_EXTRA_TIME)
#undef ONE_LIST_BANNER

void banner_316_club()
{
    const uint16_t ids[] = {TEXT_KICK_OUT_TO, TEXT_GAP, awarded_club_text(), TEXT_END};
    show(DEFAULT_KIND, Busy::refuse, ids);
}

void banner_175_club()
{
    const uint16_t ids[] = {TEXT_FREE_KICK, TEXT_GAP, awarded_club_text(), TEXT_END};
    show(DEFAULT_KIND, Busy::refuse, ids);
}

void free_kick_banner_a() { free_kick_banner(TEXT_OUT_ON_THE_FULL); }
void free_kick_banner_b() { free_kick_banner(TEXT_RUNNING_TOO_FAR); }
void free_kick_banner_c() { free_kick_banner(TEXT_HOLDING_THE_BALL); }

void banner_offender_club()
{
    if (no_offender())
        return;
    // Names the club of the offender himself, not the awarded side, and so does not depend on
    // awarded_side.
    const uint16_t ids[] = {club_text(match_globals.offender->team), TEXT_GAP, TEXT_HELD_IT_IN, TEXT_BALL_UP, TEXT_END};
    show(DEFAULT_KIND, Busy::refuse, ids);
}

void banner_183_club()
{
    const uint16_t ids[] = {TEXT_STRIKING, TEXT_EXCLAIM, TEXT_GAP, TEXT_FREE_KICK_TO, awarded_club_text(),
                            TEXT_EXCLAIM, TEXT_END};
    show(DEFAULT_KIND, Busy::refuse, ids);
}

void banner_185_club()
{
    const uint16_t ids[] = {TEXT_TRIPPING, TEXT_EXCLAIM, TEXT_GAP, TEXT_FREE_KICK_TO, awarded_club_text(),
                            TEXT_EXCLAIM, TEXT_END};
    show(DEFAULT_KIND, Busy::refuse, ids);
}

void banner_326_club()
{
    const uint16_t ids[] = {TEXT_BALL_AWARDED_TO, TEXT_GAP, awarded_club_text(), TEXT_END};
    show(DEFAULT_KIND, Busy::refuse, ids);
}

void coin_toss_banner()
{
    const MatchGlobals& g = match_globals;
    // Out of range values are turned away here, not masked, so a winner of 2 shows nothing.
    if (g.toss_winner < 0 || g.toss_winner > 1)
        return;
    const TeamRecord& winner = team_records[g.toss_winner];
    // The second name lies 20 above the club number: club 5 gives text 25. The sum is an int, and
    // a braced list of uint16_t refuses it without the cast.
    const uint16_t ids[] = {static_cast<uint16_t>(club_text(&winner) + TEXT_CLUB_NICKNAMES),
                            TEXT_GAP,
                            TEXT_WON,
                            TEXT_GAP,
                            TEXT_THE_TOSS,
                            TEXT_WILL_KICK_TO,
                            winner.side == 1 ? TEXT_NEGATIVE_END : TEXT_POSITIVE_END,
                            TEXT_END};
    show(10, Busy::refuse, ids);
}

void banner_update_167(const TeamRecord* team, int32_t flag)
{
    const uint16_t ids[] = {club_text(team), TEXT_HIT_THE_FRONT, TEXT_END};
    update(flag, ids);
}

void banner_update_168(const TeamRecord* team, int32_t flag)
{
    const uint16_t ids[] = {club_text(team), TEXT_DRAW_LEVEL, TEXT_END};
    update(flag, ids);
}

void banner_285_club(const TeamRecord* team)
{
    const uint16_t ids[] = {TEXT_FIFTY_METRE_PENALTY, TEXT_EXCLAIM, TEXT_GAP, TEXT_FREE_KICK_OPENING, TEXT_GAP,
                            TEXT_TO, TEXT_GAP, club_text(team), TEXT_END};
    show(DEFAULT_KIND, Busy::ignore, ids);
}

void banner_330_club(const TeamRecord* team)
{
    const uint16_t ids[] = {TEXT_WASTING_TIME, TEXT_EXCLAIM, TEXT_GAP, TEXT_FREE_KICK_OPENING, TEXT_GAP,
                            TEXT_TO, TEXT_GAP, club_text(team), TEXT_END};
    show(DEFAULT_KIND, Busy::ignore, ids);
}

void banner_update_164(const TeamRecord* team, int32_t count, int32_t flag)
{
    // Only the sign of count matters: 1 or more says won, 0 or less says lost.
    const uint16_t ids[] = {club_text(team), TEXT_GAP, count > 0 ? TEXT_WON : TEXT_LOST, TEXT_GAP, TEXT_THE_TOSS, TEXT_END};
    update(flag, ids);
}

void banner_update_163(uint16_t id, int32_t flag)
{
    // The id goes in as it is, so the caller picks the name's text; an id of 5 joins 5, 163, 169,
    // 161, 169, 162.
    const uint16_t ids[] = {id, TEXT_POSSESSIVE, TEXT_GAP, TEXT_LEAD, TEXT_GAP, TEXT_GROWS, TEXT_END};
    update(flag, ids);
}

void banner_update_171(const TeamRecord* team, int32_t flag)
{
    const uint16_t ids[] = {club_text(team), TEXT_POSSESSIVE, TEXT_GAP, TEXT_FANS_ON_THEIR_FEET, TEXT_END};
    update(flag, ids);
}

void banner_update_325(const TeamRecord* team, int32_t flag)
{
    const uint16_t ids[] = {club_text(team), TEXT_GAP, TEXT_IN_CONTROL, TEXT_END};
    update(flag, ids);
}

void banner_323_club(const TeamRecord* team)
{
    const uint16_t ids[] = {TEXT_GREAT_WORK_BY, club_text(team), TEXT_EXCLAIM, TEXT_END};
    show(DEFAULT_KIND, Busy::ignore, ids);
}

void banner_324_club(const TeamRecord* team)
{
    const uint16_t ids[] = {TEXT_BIG_EFFORT_FROM, club_text(team), TEXT_EXCLAIM, TEXT_END};
    show(DEFAULT_KIND, Busy::ignore, ids);
}

void banner_337_club(const PlayerSlot* man)
{
    // With no man the club text falls back to 0 and the banner still shows.
    const uint16_t ids[] = {TEXT_DELIBERATELY_OUT_BY, club_text(man ? man->team : nullptr), TEXT_END};
    show(DEFAULT_KIND, Busy::ignore, ids);
}

void banner_340(const PlayerSlot* man)
{
    // No gap closes the list, because append_word puts a blank before the man's name.
    const uint16_t ids[] = {TEXT_PUSH_IN_THE_BACK_BY, TEXT_END};
    show(DEFAULT_KIND, Busy::refuse, ids, man);
}

void banner_341(const PlayerSlot* man)
{
    const uint16_t ids[] = {TEXT_ILLEGAL_TACKLE_BY, TEXT_END};
    show(DEFAULT_KIND, Busy::refuse, ids, man);
}

void banner_343_342(const PlayerSlot* man)
{
    const uint16_t ids[] = {TEXT_ENCROACHING_FREE_KICK, TEXT_ENCROACHING_BY, TEXT_END};
    show(DEFAULT_KIND, Busy::refuse, ids, man);
}

void banner_344()
{
    const uint16_t ids[] = {TEXT_INSIDE_CENTRE_CIRCLE, TEXT_GAP, TEXT_END};
    show(DEFAULT_KIND, Busy::refuse, ids);
}

// Neither does anything, banner included, unless a penalised man is set; the club named is the one
// awarded the ball, not his.
void penalty_restart_285() { penalty_restart(banner_285_club); }
void penalty_restart_330() { penalty_restart(banner_330_club); }
