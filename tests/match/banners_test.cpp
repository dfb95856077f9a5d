/*
 * Checks the exact text, banner kind and side effects that the match's banner, HUD and free kick
 * functions produce. The fixture writes a numbered test language to a temporary directory, sets up
 * two teams holding clubs 3 and 12, and replaces the HUD hooks with lambdas that record into
 * variables at namespace scope. A test sets fields of the global match state, calls a banner
 * function or a larger step such as an award, and compares what was recorded with a list of text
 * ids. The order in the fixture matters: language before teams, and hooks cleared before the
 * recording ones go in. Match and team state is global, so tests set the fields they depend on.
 */
#include "host/host_test_hooks.h"
#include "lib/language_write.h"
#include "league/league_data.h"
#include "match/ball.h"
#include "match/banners.h"
#include "match/match_flow.h"
#include "match/match_hooks.h"
#include "platform/language.h"
#include "two_teams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One message as the HUD hook received it. The kind is the one last asked for when the message
// came with a real handle, and -1 when it came with handle 0, meaning it was written without a
// banner newly opened for it.
struct Shown {
    int32_t kind;
    std::string text;
};
std::vector<Shown> shown;
// Stands for the banner already on screen: nonzero makes the busy hook report it and the open hook
// refuse by returning handle 0.
int32_t busy;
// Carries the kind from the open hook to the show hook, since the show hook receives just a text
// and a handle. A refused open stores its kind too, but handle 0 then makes the record read -1.
int32_t last_kind;
// Team highlights in the order started, packed as team * 100 + highlight, so 106 is team index 1
// with highlight 6.
std::vector<int32_t> highlights;

// Text n of the test language reads "<n>", so a banner shows its id list.
class Banners : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running side by side from writing to, or deleting,
        // each other's directory.
        root = std::filesystem::temp_directory_path() / ("kob_banners_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "front_en" / "lang");
        std::vector<std::string> texts;
        // Ids 0 to 399 get a text, which covers the highest id spelled out in the expectations,
        // 360. An expectation using id 400 or more needs a larger count here.
        for (int i = 0; i < 400; ++i)
            texts.push_back("<" + std::to_string(i) + ">");
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(kit_language_file(texts, bytes, error)) << error;
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before the language is loaded from it.
        std::ofstream(root / "front_en" / "lang" / "english.dat", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        host_set_data_dir(root.string());
        load_language_text();
        select_language(0);

        set_up_two_teams(22);
        take_club(team_records[0], 3);
        take_club(team_records[1], 12);
        // Must come before the hooks below are assigned, or it would wipe them.
        clear_match_hooks();
        shown.clear();
        highlights.clear();
        busy = 0;
        match_hooks.hud.message_banner_busy = [] { return busy; };
        // Any nonzero handle would do for success; 7 has no meaning beyond telling an opened
        // banner from a refused one.
        match_hooks.hud.open_message_banner = [](int32_t kind) {
            last_kind = kind;
            return busy ? 0 : 7;
        };
        match_hooks.hud.show_message = [](const char* text, int32_t handle) {
            shown.push_back({handle ? last_kind : -1, text});
        };
        match_hooks.hud.start_team_highlight = [](int32_t team, TeamHighlight a, int32_t, int32_t, int32_t) {
            highlights.push_back(team * 100 + a);
        };
    }
    void TearDown() override
    {
        clear_match_hooks();
        host_set_data_dir("");
        std::filesystem::remove_all(root);
    }
    // In open play the first team's man gave a free kick away to the
    // second team at (1000, 0); nothing shown yet.
    static void free_kick_given_away()
    {
        // The state an award starts from. Tests that loop over awards call this before each one,
        // because an award may change these fields, and clearing the record last leaves just the
        // messages of the award itself.
        MatchGlobals& m = match_globals;
        m.match_state = PLAY_ON;
        m.awarded_side = team_records[1].side;
        m.offending_side = team_records[0].side;
        m.offender = &team_records[0].slots[4];
        m.mark_x = 1000;
        m.mark_y = 0;
        m.period_clock = 5000;
        shown.clear();
    }
    std::filesystem::path root;
};

// Builds the expected text from ids the way the test language spells them: {316, 169, 12} gives
// "<316><169><12>". A club's number serves directly as the id of its name, hence the bare 3 and 12
// in the lists.
std::string ids(std::initializer_list<int> list)
{
    std::string s;
    for (int i : list)
        s += "<" + std::to_string(i) + ">";
    return s;
}

TEST_F(Banners, IdListsOfTheFamily)
{
    // The banners taking no argument find their club through this side. It is 2 for the whole
    // table, so 12 appears wherever a club is named; the last check switches to side 1 and expects
    // 3, proving the club is looked up and not fixed.
    match_globals.awarded_side = 2; // the second team, club 12
    struct Case {
        void (*show)();
        int32_t kind;
        std::string text;
    };
    const Case cases[] = {
        {interchange_hook, 6, ids({356})},
        {free_kick_banner_a, 2, ids({329, 175, 169, 179, 169, 12, 170})},
        {free_kick_banner_b, 2, ids({333, 175, 169, 179, 169, 12, 170})},
        {free_kick_banner_c, 2, ids({336, 175, 169, 179, 169, 12, 170})},
        {banner_316_club, 2, ids({316, 169, 12})},
        {banner_175_club, 2, ids({175, 169, 12})},
        {banner_183_club, 2, ids({183, 170, 169, 328, 12, 170})},
        {banner_185_club, 2, ids({185, 170, 169, 328, 12, 170})},
        {banner_326_club, 2, ids({326, 169, 12})},
        {banner_312, 2, ids({312})},
        {banner_347, 2, ids({347})},
        {banner_202_203, 2, ids({202, 169, 203})},
        {banner_345, 2, ids({345})},
        {banner_346, 2, ids({346})},
        {banner_202_207, 2, ids({202, 169, 207})},
        {banner_202_338, 2, ids({202, 169, 338})},
        {banner_202_339, 2, ids({202, 169, 339})},
        {banner_202_207_314, 2, ids({202, 169, 207, 169, 314})},
        {banner_344, 2, ids({344, 169})},
    };
    for (const Case& c : cases) {
        shown.clear();
        c.show();
        // Exactly one message per call; the assert also guards the index used next.
        ASSERT_EQ(shown.size(), 1u) << c.text;
        EXPECT_EQ(shown[0].kind, c.kind) << c.text;
        EXPECT_EQ(shown[0].text, c.text);
    }
    match_globals.awarded_side = 1;
    shown.clear();
    banner_316_club();
    EXPECT_EQ(shown.at(0).text, ids({316, 169, 3}));
}

TEST_F(Banners, TeamAndManBanners)
{
    PlayerSlot& man = team_records[1].slots[4];
    const std::string name = player_name(man.person);
    struct Case {
        // A std::function rather than a plain function pointer, because some of the lambdas
        // capture the man.
        std::function<void()> show;
        std::string text;
    };
    const std::vector<Case> cases = {
        {[] { banner_club_201(&team_records[0]); }, ids({3, 169, 201})},
        {[] { banner_327_club(&team_records[1]); }, ids({327, 12})},
        {[] { banner_285_club(&team_records[1]); }, ids({285, 170, 169, 173, 169, 179, 169, 12})},
        {[] { banner_330_club(&team_records[0]); }, ids({330, 170, 169, 173, 169, 179, 169, 3})},
        {[] { banner_323_club(&team_records[0]); }, ids({323, 3, 170})},
        {[] { banner_324_club(&team_records[1]); }, ids({324, 12, 170})},
        {[&] { banner_337_club(&man); }, ids({337, 12})},
        {[&] { banner_340(&man); }, ids({340}) + " " + name},
        {[&] { banner_341(&man); }, ids({341}) + " " + name},
        {[&] { banner_343_342(&man); }, ids({343, 342}) + " " + name},
        {[&] { banner_team_message_a(&man); }, ids({173, 169, 176, 169, 199, 169}) + " " + name},
        {[&] { banner_team_message_b(&man); }, ids({182, 169, 176, 169, 199, 169}) + " " + name},
        {[&] { banner_team_message_c(&man); }, ids({332, 169, 176, 169, 199, 169}) + " " + name},
        {[] { banner_355_text("Harlow"); }, ids({169, 355}) + " Harlow"},
    };
    for (const Case& c : cases) {
        shown.clear();
        c.show();
        ASSERT_EQ(shown.size(), 1u) << c.text;
        EXPECT_EQ(shown[0].text, c.text);
    }
    // The record of highlights is not cleared between cases, so this covers the whole table: two
    // highlights in all, both for team index 1, with 6 started before 1.
    EXPECT_EQ(highlights, (std::vector<int32_t>{106, 101}));
}

TEST_F(Banners, CoinTossNamesTheWinnerAndHisEnd)
{
    match_globals.toss_winner = 1;
    coin_toss_banner();
    // The winner stays the same and just his side changes from 2 to 1, so the last id must move
    // from 350 to 349 while the rest of the text stays equal.
    team_records[1].side = 1;
    coin_toss_banner();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].kind, 10);
    EXPECT_EQ(shown[0].text, ids({32, 169, 164, 169, 166, 348, 350}));
    EXPECT_EQ(shown[1].text, ids({32, 169, 164, 169, 166, 348, 349}));
}

TEST_F(Banners, BusyBannerRefusesOrIsRewritten)
{
    busy = 1;
    match_globals.awarded_side = 2;
    free_kick_banner_a();
    banner_340(&team_records[0].slots[1]);
    interchange_hook();
    match_globals.selected_man = &team_records[0].slots[2];
    // Starts at 1 so that the 0 expected below can come only from a write made by the calls that
    // follow, even though their banners are refused.
    match_globals.score_banner_wanted = 1;
    banner_team_message_a(&team_records[0].slots[1]);
    // The goal's and the behind's banners refused start no team highlight.
    banner_team_message_b(&team_records[0].slots[1]);
    banner_team_message_c(&team_records[1].slots[1]);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(highlights.empty());
    EXPECT_EQ(match_globals.score_banner_wanted, 0); // set before the refusal
    // Updates act only while one shows and when asked.
    banner_update_167(&team_records[0], 0);
    EXPECT_TRUE(shown.empty());
    // The last argument is the request to update: the same call with 0 showed nothing just above.
    // The text goes into the banner already up, so no new one has to be opened.
    banner_update_167(&team_records[0], 1);
    banner_update_168(&team_records[1], 1);
    // The middle argument picks the wording: 2 gives id 164 here, and 0 in the next call gives
    // 165.
    banner_update_164(&team_records[0], 2, 1);
    banner_update_164(&team_records[0], 0, 1);
    // The first argument is used directly as a text id, so 40 comes out as "<40>" ahead of 163.
    banner_update_163(40, 1);
    banner_update_171(&team_records[1], 1);
    banner_update_325(&team_records[1], 1);
    ASSERT_EQ(shown.size(), 7u);
    EXPECT_EQ(shown[0].text, ids({3, 167}));
    EXPECT_EQ(shown[1].text, ids({12, 168}));
    EXPECT_EQ(shown[2].text, ids({3, 169, 164, 169, 166}));
    EXPECT_EQ(shown[3].text, ids({3, 169, 165, 169, 166}));
    EXPECT_EQ(shown[4].text, ids({40, 163, 169, 161, 169, 162}));
    EXPECT_EQ(shown[5].text, ids({12, 163, 169, 171}));
    EXPECT_EQ(shown[6].text, ids({12, 169, 325}));
    // The opposite condition: the update is asked for, but no banner is up, so nothing may be
    // written.
    busy = 0;
    shown.clear();
    banner_update_325(&team_records[1], 1);
    EXPECT_TRUE(shown.empty());
}

// Our own prompt gives way to what the match tells: the banner of a free
// kick given while it shows (his slowness, an encroachment, which shows
// only when nothing else does, one out on the full) takes the prompt's
// place in the banner that shows, held anew, and the banner is no longer
// our prompt. Another of the match's banners, or the toss's own prompt,
// still refuses them.
TEST_F(Banners, OurPromptGivesWayToTheMatchsBanners)
{
    MatchGlobals& m = match_globals;
    // Static so that the lambda can write to it without a capture. It is set to 0 before each
    // award, which lets 0 afterwards mean the banner was not renewed.
    static int32_t renewed;
    match_hooks.hud.renew_message_banner = [](int32_t duration) { renewed = duration; };
    struct Kind {
        FreeKickKind kind;
        std::string text;
    };
    // The second team (club 12) is awarded the kick, the first (club 3) gave it away.
    const Kind kinds[] = {
        {FREE_KICK_TOO_SLOW, ids({3, 169, 201})},
        {FREE_KICK_ENCROACHING, ids({343, 342})},
        {FREE_KICK_OUT_ON_THE_FULL, ids({329, 175, 169, 179, 169, 12, 170})},
    };
    struct Case {
        const char* what;
        uint16_t showing; // the prompt_banner of the banner up
        bool gives_way;
    };
    list_active_men(18);
    for (const Case c : {Case{"our prompt", TEXT_PLAYING_ON, true}, Case{"a banner of the match", 0, false},
                         Case{"the toss's own prompt", TEXT_YOU_WON_THE_TOSS, false}})
        for (const Kind& k : kinds) {
            SCOPED_TRACE(std::string(c.what) + ", kind " + std::to_string(k.kind));
            free_kick_given_away();
            // With the banner busy, opening a new one fails, so text can arrive only by being
            // written into the one showing. What prompt_banner holds then decides whether that
            // happens.
            busy = 1;
            renewed = 0;
            m.prompt_banner = c.showing;
            award_free_kick(&team_records[1].slots[2], k.kind);
            if (c.gives_way) {
                ASSERT_FALSE(shown.empty());
                EXPECT_EQ(shown[0].kind, -1) << "into the banner that shows";
                // A prefix test: rfind with position 0 can match only at the start. The whole text
                // may be longer, as the encroachment banner has a man's name after "<343><342>".
                EXPECT_EQ(shown[0].text.rfind(k.text, 0), 0u) << shown[0].text;
                EXPECT_EQ(renewed, 2) << "held as its own banner would be";
                EXPECT_EQ(m.prompt_banner, 0) << "no longer our prompt";
            } else {
                EXPECT_TRUE(shown.empty());
                EXPECT_EQ(renewed, 0);
                EXPECT_EQ(m.prompt_banner, c.showing);
            }
        }
    // The match globals outlive the test, so the prompt is put back to none for whatever runs
    // next.
    busy = 0;
    m.prompt_banner = 0;
}

TEST_F(Banners, GreetingsOnlyForHumanTeams)
{
    team_records[0].human_count = 0;
    team_records[1].human_count = 1;
    // The winner is an index into the teams, and team 0 has no human, so neither greeting may show
    // although team 1 has one.
    match_globals.toss_winner = 0;
    banner_351_352(&team_records[0]);
    banner_353_354();
    EXPECT_TRUE(shown.empty());
    banner_351_352(&team_records[1]);
    // This call must add nothing; the count of two below would be three if -1 were taken for a
    // team.
    match_globals.toss_winner = -1; // nobody has won it yet
    banner_353_354();
    match_globals.toss_winner = 1;
    banner_353_354();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].kind, 3);
    EXPECT_EQ(shown[0].text, ids({351, 352}));
    EXPECT_EQ(shown[1].kind, 3);
    EXPECT_EQ(shown[1].text, ids({353, 354}));
}

// Not cleared by the fixture, so the test that uses it empties it first.
std::vector<std::string> hud_lines;

TEST_F(Banners, HudResultLinesByMode)
{
    hud_lines.clear();
    match_hooks.hud.set_hud_text = [](int32_t line, const char* text) {
        hud_lines.push_back(std::to_string(line) + ":" + text);
    };
    hud_result_text_210(&team_records[1], 0);
    hud_result_text_213(&team_records[0], 1);
    hud_result_text_210(&team_records[0], 2);
    hud_result_text_213(&team_records[0], 3); // no such mode: nothing
    hud_result_text_213(&team_records[0], -1);
    const std::vector<std::string> want = {
        "1:" + ids({12, 169, 171}), "2:" + ids({210, 169, 214, 169, 215}),
        "1:" + ids({3, 169, 171}),  "2:" + ids({213, 169, 211, 169, 215}),
        "1:" + ids({3, 169, 171}),  "2:" + ids({210, 169, 212, 169, 215}),
    };
    EXPECT_EQ(hud_lines, want);
}

TEST_F(Banners, OffenderBannerNeedsAnOffender)
{
    match_globals.offender = nullptr;
    banner_offender_club();
    EXPECT_TRUE(shown.empty());
    // A man of the first team, so the banner must name club 3. The club follows from the offender
    // himself, as no side is set here.
    match_globals.offender = &team_records[0].slots[9];
    banner_offender_club();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, ids({3, 169, 334, 335}));
}

TEST_F(Banners, TextStopsAt128Characters)
{
    // Thirty ids of five characters each would make 150. The limit of 128 falls inside the 26th
    // text: 25 whole ones take 125 characters and three more, "<12", fit. The cut is by
    // characters, not by whole texts.
    const uint16_t many[] = {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116,
                             117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, TEXT_END};
    char text[BANNER_TEXT_SIZE];
    build_text_from_ids(many, text);
    EXPECT_EQ(std::strlen(text), 128u);
    // The text is already full, so appending a word must leave its length unchanged.
    append_word(text, "Quill");
    EXPECT_EQ(std::strlen(text), 128u);
}

TEST_F(Banners, PenaltyRestartGivesTheKickToTheOtherSide)
{
    PlayerSlot& m = team_records[1].slots[6]; // side 2, club 12
    m.x = 1200;
    m.y = -3400;
    match_globals.penalised_man = &m;
    penalty_restart_330();
    // The penalised man is on side 2, so the kick goes to side 1, and the banner checked at the
    // end names club 3, the side receiving it.
    EXPECT_EQ(match_globals.awarded_side, 1);
    EXPECT_EQ(match_globals.offending_side, 2);
    EXPECT_EQ(match_globals.mark_x, 1200);
    EXPECT_EQ(team_records[1].penalties, 1);
    // The restart consumes the penalised man, so the same penalty is not left pending.
    EXPECT_EQ(match_globals.penalised_man, nullptr);
    EXPECT_EQ(match_globals.match_state, CENTRE_BOUNCE_SETUP);
    // The ball's position is fixed point with 16 fractional bits, while the man's and the mark's
    // are whole units; the shift brings 1200 * 65536 back to 1200.
    EXPECT_EQ(ball_state.x >> 16, 1200);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, ids({330, 170, 169, 173, 169, 179, 169, 3}));
}

} // namespace

// The awards' banners name the club by its name: the awarded club after the
// reason of kinds 4, 6 and 7, the slow team's club before 201, the club that
// ran the ball out after 337.
TEST_F(Banners, AwardsNameTheClub)
{
    struct Case {
        FreeKickKind kind;
        std::string text;
    };
    // The second team (club 12) is awarded the kick, the first (club 3) gave it away.
    const Case cases[] = {
        {FREE_KICK_HOLDING_THE_BALL, ids({336, 175, 169, 179, 169, 12, 170})},
        {FREE_KICK_OUT_ON_THE_FULL, ids({329, 175, 169, 179, 169, 12, 170})},
        {FREE_KICK_RUNNING_TOO_FAR, ids({333, 175, 169, 179, 169, 12, 170})},
        {FREE_KICK_TOO_SLOW, ids({3, 169, 201})},
        {FREE_KICK_OUT_DELIBERATELY, ids({337, 3})},
    };
    list_active_men(18);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        free_kick_given_away();
        award_free_kick(&team_records[1].slots[2], c.kind);
        // Only the first message is compared, so an award may show more after it without failing
        // here.
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown[0].text, c.text);
    }
}

// The choices a person makes at a restart say what to press as they open,
// only with a human team in the match; the option after the siren waits
// until its first option is shown whole, which its overlay has yet to draw.
TEST_F(Banners, ChoicesTellAPersonWhatToPress)
{
    const struct {
        uint8_t state;
        int text;
        bool at_once;
    } cases[] = {{CENTRE_BOUNCE_READY, 357, true},
                 {BALL_UP_READY, 357, true},
                 {BOUNCE_SIREN, 358, false},
                 {THROW_IN_READY, 360, true}};
    for (const int humans : {0, 1}) {
        // Only the second team's count is varied; the run with 0 therefore relies on the first
        // team having no human either.
        team_records[1].human_count = static_cast<uint8_t>(humans);
        for (const auto& c : cases) {
            SCOPED_TRACE(int(c.state));
            // Puts the match back in open play so that each state is entered afresh, not from the
            // previous case's state.
            match_globals.match_state = PLAY_ON;
            shown.clear();
            set_match_state(c.state);
            const bool said =
                std::any_of(shown.begin(), shown.end(), [&](const Shown& s) { return s.text == ids({c.text}); });
            EXPECT_EQ(said, humans == 1 && c.at_once);
        }
    }
    team_records[1].human_count = 0;
}

// The banners of the scores name each club by its name, as the awards do
// (the nickname is the coin toss's alone): the kick-out after a behind, the
// awarded club; the score banner, both clubs with their points.
TEST_F(Banners, ScoreBannersNameTheClub)
{
    MatchGlobals& m = match_globals;
    list_active_men(18);
    m.match_state = BEHIND;
    m.awarded_side = team_records[1].side;
    m.period_clock = 5000;
    handle_behind();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].kind, 2);
    EXPECT_EQ(shown[0].text, ids({316, 169, 12}));

    shown.clear();
    team_records[0].points = 13;
    team_records[1].points = 7;
    // The score banner opens through a second hook, which the fixture leaves unset. It stores its
    // kind in the same variable, and its nonzero handle makes the show hook record that kind
    // instead of -1.
    match_hooks.hud.open_message_banner2 = [](int32_t kind) {
        last_kind = kind;
        return 9;
    };
    show_score_banner();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, 3);
    // Both clubs come in a single message, split by a newline: "<3> 13" and then "<12> 7".
    EXPECT_EQ(shown[0].text, ids({3}) + " 13\n" + ids({12}) + " 7");
}
