// A headless match with a human player on the home team, driven through the
// controller record as a frame's read would fill it.
#include "headless_match.h"

#include "league/league_data.h"
#include "platform/controllers.h"
#include "match/ball.h"
#include "match/banners.h"
#include "match/game_tick.h"
#include "match/match_flow.h"
#include "match/game_maths.h"
#include "match/ground.h"
#include "match/kick_out_positions.h"
#include "match/kick_outs.h"
#include "match/man_behaviours.h"
#include "league/league_data.h"
#include "players/anim_driver.h"
#include "players/anim_names.h"
#include "players/behaviour_handlers.h"
#include "players/contact_tables.h"
#include "players/contest_groups.h"
#include "players/movement.h"
#include "players/phase_cut.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

class HumanMatch : public HeadlessMatch {
protected:
    controller_record& pad = controllers[0];
    void SetUp() override
    {
        std::memset(controllers, 0, sizeof controllers);
        controller_total = 1;
        pad.present = 1;
        pad.kind = CONTROLLER_JOYSTICK;
        start(MatchRunSettings{});
    }
    void start(const MatchRunSettings& s)
    {
        clear_match_hooks();
        std::memset(key_state, 0, sizeof key_state);
        pad.side = -1;
        headless_match_setup(s);
    }
    void TearDown() override
    {
        HeadlessMatch::TearDown();
        std::memset(controllers, 0, sizeof controllers);
        controller_total = 0;
    }
    // One frame's read of the device, then a tick; the men the rules wait
    // for are put where they were going unless `walk`.
    void frame(uint32_t buttons, uint8_t dirs, bool walk = false)
    {
        pad.prev_buttons = pad.buttons;
        pad.prev_dirs = pad.dirs;
        pad.prev_raw_dirs = pad.raw_dirs;
        pad.buttons = buttons;
        pad.dirs = pad.raw_dirs = dirs;
        update_controller_edges();
        if (walk || walking)
            headless_match_tick();
        else
            tick();
    }
    // Every frame walks the men, as a match plays.
    bool walking = false;
    // The strength bars the rules opened.
    static inline int strength_bars = 0;
    // A press and a frame with it let go.
    void press(uint32_t buttons, uint8_t dirs = 0)
    {
        frame(buttons, dirs);
        frame(0, 0);
    }
    // The home player at the centre bounce: up to choose a set-up, a button
    // to confirm it, then after the siren up to the first option and a button
    // once its diagram is fully shown (the display grows it; here it is put
    // so). Whether the bounce came within `cap` ticks of the last key.
    bool take_centre_bounce(int cap)
    {
        MatchGlobals& m = match_globals;
        TeamRecord& home = team_records[0];
        for (int i = 0; i < 20000 && m.match_state != CENTRE_BOUNCE_READY; ++i) frame(0, 0);
        if (m.match_state != CENTRE_BOUNCE_READY)
            return false;
        if (!home.setup_chosen) {
            press(0, 1);
            press(ACTION_2);
        }
        for (int i = 0; i < cap && m.match_state == CENTRE_BOUNCE_READY; ++i) frame(0, 0);
        if (m.match_state != BOUNCE_SIREN)
            return false;
        // The window's ring closes up round the set-up and shows the first
        // option whole, which owes the option's prompt (a match without a
        // display draws none).
        home.option_choice = 0;
        home.overlay.diagram_growth = OVERLAY_SHOWN;
        frame(0, 0);
        press(0, 1);
        home.overlay.diagram_growth = OVERLAY_SHOWN;
        press(ACTION_2);
        for (int i = 0; i < cap && m.match_state != PLAY_ON; ++i) frame(0, 0);
        return m.match_state == PLAY_ON;
    }
    // A match started afresh with the player on the device, his men
    // standing where they are put, played on to open play.
    void afresh_to_open_play(int32_t kind)
    {
        start(MatchRunSettings{});
        pad.kind = kind;
        walking = false;
        to_open_play();
    }
    // Open play reached with the player's presses at the bounce.
    void to_open_play()
    {
        match_globals.pre_match_skipped = 1;
        ASSERT_TRUE(take_centre_bounce(620)) << "stuck in " << int(match_globals.match_state);
    }
    // Open play from a fresh start, then the player's man throws a jab at a
    // man of the other side standing by him, with neither holding the ball:
    // the match is in its fight. `person` (if given) is both men's.
    void start_fight_in_open_play(league_player* person, PlayerSlot*& his, PlayerSlot*& opponent)
    {
        MatchGlobals& m = match_globals;
        start(MatchRunSettings{});
        walking = false;
        to_open_play();
        if (HasFatalFailure()) return;
        walking = true;
        his = pad.men[0];
        ASSERT_NE(his, nullptr);
        opponent = &team_records[1].slots[8];
        for (PlayerSlot* p : {his, opponent}) {
            p->z = 0;
            p->speed = 0;
            p->man_flags = 0;
            p->busy_flag = 0;
            if (person) p->person = person;
            if (p->contest_group) contest_restart_with(p);
        }
        if (m.ball_holder == his || m.ball_holder == opponent)
            give_ball_to(nullptr);
        his->x = opponent->x = 0;
        his->y = 6000;
        opponent->y = 6300;
        ASSERT_EQ(start_animation_by_id(his, ANIM_JAB_NOSTEP), 1);
        ASSERT_EQ(m.match_state, FIGHT);
    }
    // A free kick (running too far) to the taker where he stands, played on
    // until the kick is owed.
    void free_kick_to(PlayerSlot* taker)
    {
        MatchGlobals& m = match_globals;
        m.awarded_side = taker->side;
        m.offending_side = taker->team->other_team->side;
        m.mark_x = taker->x;
        m.mark_y = taker->y;
        give_ball_to(taker);
        award_free_kick(taker, FREE_KICK_RUNNING_TOO_FAR);
        ASSERT_EQ(m.match_state, FREE_KICK);
        for (int i = 0; i < 2000 && m.match_state == FREE_KICK; ++i) frame(0, 0);
        ASSERT_EQ(m.match_state, MARK_KICK_PENDING);
    }
    // The computer kicks a behind from open play; the player's kick-out taker
    // then stands ready with the ball in his goal square, his plans shown.
    void to_our_kick_out_ready()
    {
        MatchGlobals& m = match_globals;
        to_open_play();
        if (HasFatalFailure()) return;
        TeamRecord& home = team_records[0];
        script_kick_through(&home.other_team->slots[3], FLIGHT_BEHIND);
        frame(0, 0);
        for (int i = 0; i < 2000 && m.match_state != KICK_OUT_SETUP; ++i) frame(0, 0);
        ASSERT_EQ(m.match_state, KICK_OUT_SETUP);
        into_computer_group(m.controlled_man_a);
        for (int i = 0; i < 3000 && !kick_out_kicker_ready(); ++i) frame(0, 0, true);
        ASSERT_TRUE(kick_out_kicker_ready());
        for (int i = 0; i < 60; ++i) frame(0, 0, true);
    }
    // The man leaves whatever group he is in for one without a device, as the
    // bounce's contest reset leaves a human team's centre men.
    static void into_computer_group(PlayerSlot* man)
    {
        for (ContestGroup& g : controllers)
            if (!g.present && !g.men[0]) {
                if (man->contest_group)
                    contest_clear(man->contest_group);
                g.men[0] = man;
                man->contest_group = &g;
                return;
            }
    }
    // The player's man `taker` marks a team-mate's kick where he stands, at
    // (x toward the goal he attacks, y), out of any group with a device (the
    // mark's upkeep gives him to the player); then `wait` ticks pass.
    void mark_by(PlayerSlot* taker, int32_t x, int32_t y, int wait = 120)
    {
        MatchGlobals& m = match_globals;
        const TeamRecord& team = *taker->team;
        const int32_t dir = team.side == 2 ? 1 : -1;
        m.shot_cooldown = 30000;
        PlayerSlot* mate = &taker->team->slots[taker == &taker->team->slots[7] ? 8 : 7];
        taker->x = static_cast<int16_t>(dir * x);
        taker->y = static_cast<int16_t>(y);
        taker->target_x = taker->x;
        taker->target_y = taker->y;
        into_computer_group(taker);
        ball_state.flight_flags = 0;
        give_ball_to(mate);
        give_ball_to(nullptr);
        m.last_kicker = mate;
        ball_state.flight_flags = FLIGHT_MOVING | FLIGHT_KICKED;
        ball_state.bounce_count = 0;
        ball_state.launch_x = static_cast<int16_t>(taker->x - dir * 5000);
        ball_state.launch_y = taker->y;
        give_ball_to(taker);
        ASSERT_EQ(m.match_state, MARK);
        if (!wait)
            return;
        for (int i = 0; i < wait; ++i) frame(0, 0);
        ASSERT_EQ(m.match_state, MARK) << "the mark waits for the player";
        ASSERT_EQ(taker->contest_group, &pad);
    }
    // The text, or its pad's wording.
    uint16_t worded(uint16_t keys, uint16_t buttons) const { return pad.kind == CONTROLLER_JOYSTICK ? buttons : keys; }
    // The first text of the prompt the rules wait on the player with; 0 none.
    static uint16_t owed()
    {
        const uint16_t* ids = owed_prompt();
        return ids ? ids[0] : 0;
    }
    // Ticks with a press of `button` every 20, until the state is one of
    // `until`; the states passed on the way.
    std::vector<uint8_t> press_until(uint32_t button, std::initializer_list<uint8_t> until, int cap)
    {
        MatchGlobals& m = match_globals;
        std::vector<uint8_t> states{m.match_state};
        auto done = [&] {
            for (uint8_t s : until)
                if (m.match_state == s)
                    return true;
            return false;
        };
        for (int i = 0; i < cap && !done(); ++i) {
            frame(i % 20 == 0 ? button : 0, 0);
            if (states.back() != m.match_state)
                states.push_back(m.match_state);
        }
        return states;
    }
};

// The home player turns the coin to a face and calls it; the umpire's toss
// goes to whoever called right; a home winner chooses the end to attack.
// The prompts that name keys name the pad's buttons for a team whose
// persons play with pads, and the keyboard's keys when the keyboard plays.
TEST_F(HumanMatch, APromptNamesTheKeysOfThePersonsDevice)
{
    MatchGlobals& m = match_globals;
    TeamRecord& home = team_records[0];
    struct Case {
        int32_t kind;
        uint8_t state;
        uint16_t second;
    };
    for (const Case c : {Case{CONTROLLER_JOYSTICK, CAPTAINS_MEET, 363}, Case{CONTROLLER_KEYBOARD, CAPTAINS_MEET, 352},
                         Case{CONTROLLER_JOYSTICK, COIN_TOSS, 364}, Case{CONTROLLER_KEYBOARD, COIN_TOSS, 354}}) {
        pad.kind = c.kind;
        m.match_state = c.state;
        m.toss_winner = 0;
        m.pre_match_skipped = 0;
        home.overlay.toss_done = 0;
        const uint16_t* ids = owed_prompt();
        ASSERT_NE(ids, nullptr);
        EXPECT_EQ(ids[1], c.second) << "kind " << c.kind << ", state " << int(c.state);
        EXPECT_EQ(ids[2], 0xFFFF);
    }
    pad.kind = CONTROLLER_JOYSTICK;
}

TEST_F(HumanMatch, TheHomePlayerCallsTheTossAndChoosesAnEnd)
{
    MatchGlobals& m = match_globals;
    ASSERT_NE(pad.men[0], nullptr) << "the device drives a man from the set-up on";
    EXPECT_EQ(pad.men[0]->team, &team_records[0]);
    TeamRecord& home = team_records[0];
    for (const int32_t call : {-1, 1}) {
        SCOPED_TRACE(call);
        start(MatchRunSettings{});
        auto run_while = [&](uint8_t state, int cap) {
            for (int i = 0; i < cap && m.match_state == state; ++i) frame(0, 0);
        };
        for (int i = 0; i < 50 && m.match_state != CAPTAINS_MEET; ++i) frame(0, 0);
        ASSERT_EQ(m.match_state, CAPTAINS_MEET);
        for (int i = 0; i < 400; ++i) frame(0, 0);
        EXPECT_EQ(m.match_state, CAPTAINS_MEET) << "the meeting waits for the call";
        // The overlay turns the coin; here it is put on the face called.
        home.overlay.stop_frame = 5;
        home.overlay.coin_frame = call == 1 ? 5 : 0;
        frame(ACTION_2, 0);
        frame(0, 0);
        EXPECT_EQ(home.end_choice, call);
        run_while(CAPTAINS_MEET, 2000);
        run_while(COIN_TOSS_WAIT, 4000);
        ASSERT_EQ(m.match_state, COIN_TOSS) << "stuck in " << int(m.match_state);
        const bool home_won = m.toss_result == call;
        EXPECT_EQ(m.toss_winner, home_won ? 0 : 1);
        if (home_won) {
            frame(0, 0);
            EXPECT_EQ(m.match_state, COIN_TOSS) << "the winner chooses first";
            frame(0, 8);
            frame(0, 0);
            frame(ACTION_2, 0); // button 1 there regroups the contest instead
            frame(0, 0);
            EXPECT_EQ(home.side, 2) << "the end chosen";
            EXPECT_EQ(team_records[1].side, 1);
        }
        run_while(COIN_TOSS, 100);
        run_while(AFTER_TOSS, 4000);
        EXPECT_EQ(m.match_state, CENTRE_BOUNCE_SETUP);
    }
}

// A prompt's banner goes after a few seconds; while the rules still wait on
// the player it comes back, each time it has gone, until he has chosen.
namespace {
int banner_left, banners_opened;
// Banners that hold for three seconds of ticks (the test counts them down),
// counted as they are opened.
void count_banners()
{
    banner_left = banners_opened = 0;
    match_hooks.hud.message_banner_busy = [] { return int32_t(banner_left > 0); };
    match_hooks.hud.open_message_banner = [](int32_t) {
        if (banner_left > 0)
            return 0;
        banner_left = 180;
        return ++banners_opened;
    };
}
} // namespace

TEST_F(HumanMatch, ThePromptComesBackWhileTheGameWaitsOnThePlayer)
{
    MatchGlobals& m = match_globals;
    TeamRecord& home = team_records[0];
    count_banners();
    auto run = [&](int ticks, uint32_t buttons = 0) {
        for (int i = 0; i < ticks; ++i) {
            banner_left -= banner_left > 0;
            frame(i == 0 ? buttons : 0, 0);
        }
    };
    for (int i = 0; i < 50 && m.match_state != CAPTAINS_MEET; ++i) run(1);
    ASSERT_EQ(m.match_state, CAPTAINS_MEET);
    const int first = banners_opened;
    run(1000);
    ASSERT_EQ(m.match_state, CAPTAINS_MEET) << "the meeting waits for the call";
    EXPECT_EQ(owed(), 351);
    EXPECT_GE(banners_opened - first, 5) << "the call's prompt is shown again each time it has gone";
    home.overlay.stop_frame = 5;
    home.overlay.coin_frame = 5;
    run(2, ACTION_2);
    EXPECT_EQ(owed(), 0) << "called";
}

// A prompt goes as soon as its choice is made: the toss's call at the
// captains' meeting, the set-up at the centre bounce, then the option after
// the siren.
TEST_F(HumanMatch, OurPromptGoesOnceItsChoiceIsMade)
{
    MatchGlobals& m = match_globals;
    TeamRecord& home = team_records[0];
    count_banners();
    static int ended;
    ended = 0;
    match_hooks.hud.end_message_banner = [] {
        ++ended;
        banner_left = 0;
    };
    auto run = [&](int ticks, uint32_t buttons = 0, uint8_t dirs = 0) {
        for (int i = 0; i < ticks; ++i) {
            banner_left -= banner_left > 0;
            frame(i == 0 ? buttons : 0, i == 0 ? dirs : 0);
        }
    };
    for (int i = 0; i < 50 && m.match_state != CAPTAINS_MEET; ++i) run(1);
    ASSERT_EQ(m.match_state, CAPTAINS_MEET);
    run(400); // the captains walk to the umpire before a call counts
    for (int i = 0; i < 200 && banner_left < 100; ++i) run(1);
    ASSERT_GT(banner_left, 0) << "the call's banner";
    home.overlay.stop_frame = 5;
    home.overlay.coin_frame = 5;
    run(2, ACTION_2);
    ASSERT_EQ(owed(), 0) << "called";
    EXPECT_EQ(ended, 1) << "the toss's banner went with the call";
    EXPECT_EQ(banner_left, 0);

    m.pre_match_skipped = 1;
    for (int i = 0; i < 20000 && m.match_state != CENTRE_BOUNCE_READY; ++i) run(1);
    ASSERT_EQ(m.match_state, CENTRE_BOUNCE_READY);
    // Ticks until our prompt of `text` shows; whether it does, owed.
    auto prompt_shows = [&](uint16_t text, int cap) {
        for (int i = 0; i < cap && m.prompt_banner != text; ++i) run(1);
        return m.prompt_banner == text && owed() == text && banner_left > 0;
    };
    ASSERT_TRUE(prompt_shows(357, 400)) << "the set-up's prompt";
    int before = ended;
    run(1, 0, 1);
    run(2, ACTION_2);
    ASSERT_TRUE(home.setup_chosen);
    EXPECT_EQ(ended, before + 1) << "the set-up's prompt went with the choice";
    EXPECT_NE(owed(), 357);
    EXPECT_NE(m.prompt_banner, 357);
    for (int i = 0; i < 620 && m.match_state == CENTRE_BOUNCE_READY; ++i) run(1);
    ASSERT_EQ(m.match_state, BOUNCE_SIREN);
    // The ring closes up round the set-up and shows the first option whole
    // (the window's overlay; a match without a display draws none).
    EXPECT_FALSE(prompt_shows(358, 50)) << "no option's prompt before an option can be taken";
    home.option_choice = 0;
    home.overlay.diagram_growth = OVERLAY_SHOWN;
    ASSERT_TRUE(prompt_shows(358, 50)) << "the option's prompt";
    before = ended;
    run(1, 0, 1);
    home.overlay.diagram_growth = OVERLAY_SHOWN;
    run(2, ACTION_2);
    EXPECT_EQ(ended, before + 1) << "the option's prompt went with the choice";
}

// While the picture comes back from a cut in its screen transition his
// presses are not taken: the prompt the rules wait on him with shows only
// once they are, never over the wipe, where a press it asked for would do
// nothing. Then it shows, and his press is taken.
namespace {
bool transition_runs = false;
} // namespace

TEST_F(HumanMatch, APromptShowsOnlyOnceHisPressesAreTaken)
{
    MatchGlobals& m = match_globals;
    TeamRecord& home = team_records[0];
    count_banners();
    transition_runs = false;
    match_hooks.screen.hw_transition_running = [] { return int32_t{transition_runs}; };
    auto run = [&](int ticks, uint32_t buttons = 0, uint8_t dirs = 0) {
        for (int i = 0; i < ticks; ++i) {
            banner_left -= banner_left > 0;
            frame(i == 0 ? buttons : 0, i == 0 ? dirs : 0);
        }
    };
    m.pre_match_skipped = 1;
    for (int i = 0; i < 20000 && m.match_state != CENTRE_BOUNCE_READY; ++i) run(1);
    ASSERT_EQ(m.match_state, CENTRE_BOUNCE_READY);
    banner_left = 0;
    m.prompt_banner = 0;
    transition_runs = true;
    const int opened = banners_opened;
    run(120);
    EXPECT_EQ(owed(), TEXT_CHOOSE_SETUP) << "the set-up is owed";
    EXPECT_EQ(m.prompt_banner, 0) << "but not asked for while presses are not taken";
    EXPECT_EQ(banners_opened, opened);
    run(1, 0, 1);
    run(2, ACTION_2);
    EXPECT_FALSE(home.setup_chosen) << "a press then is not taken";
    transition_runs = false;
    run(2);
    EXPECT_EQ(m.prompt_banner, TEXT_CHOOSE_SETUP) << "asked once they are";
    run(1, 0, 1);
    run(2, ACTION_2);
    EXPECT_TRUE(home.setup_chosen) << "and his press is taken";
}

// Winning the toss, a person chooses his end and the toss waits on him,
// whichever team he plays, asked in a banner in his device's words that
// comes back while he waits (away as at home, not the choice's overlay and
// its arrow alone). The result is told only when no banner shows: his
// prompt, going as he chooses, still shows, and the result is not told over
// it. Banners here hold three seconds of ticks; an ended one slides away for
// 40 more, as the display's.
namespace {
std::vector<int32_t> kinds_opened;
std::vector<const TeamRecord*> toss_overlays;
} // namespace

TEST_F(HumanMatch, TheTossWinnerIsAskedForHisEndOnEitherSideInHisDevicesWords)
{
    MatchGlobals& m = match_globals;
    struct Case {
        int8_t side;
        int32_t kind;
        uint16_t keys;
    };
    for (const Case c : {Case{-1, CONTROLLER_KEYBOARD, TEXT_END_KEYS}, Case{-1, CONTROLLER_JOYSTICK, TEXT_END_BUTTONS},
                         Case{1, CONTROLLER_KEYBOARD, TEXT_END_KEYS}, Case{1, CONTROLLER_JOYSTICK, TEXT_END_BUTTONS}}) {
        const bool home = c.side < 0;
        SCOPED_TRACE(std::string(home ? "home" : "away") + (c.kind == CONTROLLER_JOYSTICK ? ", pad" : ", keyboard"));
        TeamRecord& his = team_records[home ? 0 : 1];
        bool won = false;
        for (uint32_t seed = 1; seed <= 16 && !won; ++seed) {
            MatchRunSettings s;
            s.seed = seed;
            start(s);
            pad.side = c.side;
            pad.kind = c.kind;
            headless_match_setup(s);
            toss_overlays.clear();
            match_hooks.overlay.init_team_overlay = [](TeamRecord* team, OverlayKind kind, int32_t) {
                if (kind == OVERLAY_TOSS_CHOICE)
                    toss_overlays.push_back(team);
            };
            ASSERT_GT(his.human_count, 0);
            ASSERT_EQ(his.other_team->human_count, 0);
            for (int i = 0; i < 50 && m.match_state != CAPTAINS_MEET; ++i) frame(0, 0);
            if (home) {
                for (int i = 0; i < 400; ++i) frame(0, 0);
                his.overlay.stop_frame = 5;
                his.overlay.coin_frame = 5; // heads called
                press(ACTION_2);
            }
            for (int i = 0; i < 6000 && m.match_state != COIN_TOSS; ++i) frame(0, 0);
            ASSERT_EQ(m.match_state, COIN_TOSS);
            won = m.toss_winner == his.team_number;
        }
        ASSERT_TRUE(won) << "no seed gave him the toss";
        EXPECT_EQ(toss_overlays, std::vector<const TeamRecord*>{&his}) << "his choice's overlay opened";
        count_banners();
        kinds_opened.clear();
        match_hooks.hud.open_message_banner = [](int32_t kind) {
            if (banner_left > 0)
                return 0;
            banner_left = 180;
            kinds_opened.push_back(kind);
            return ++banners_opened;
        };
        match_hooks.hud.end_message_banner = [] { banner_left = std::min(banner_left, 40); };
        match_hooks.hud.clear_message_banner = [] { banner_left = 0; };
        auto run = [&](int ticks, uint32_t buttons = 0, uint8_t dirs = 0) {
            for (int i = 0; i < ticks; ++i) {
                banner_left -= banner_left > 0;
                frame(i == 0 ? buttons : 0, i == 0 ? dirs : 0);
            }
        };
        run(600);
        ASSERT_EQ(m.match_state, COIN_TOSS) << "the toss waits on the winner";
        const uint16_t* ids = owed_prompt();
        ASSERT_NE(ids, nullptr) << "he is asked";
        EXPECT_EQ(ids[0], TEXT_YOU_WON_THE_TOSS);
        EXPECT_EQ(ids[1], c.keys) << "in his device's words";
        EXPECT_EQ(m.prompt_banner, TEXT_YOU_WON_THE_TOSS) << "the prompt shows";
        EXPECT_GE(banners_opened, 3) << "and comes back while he waits";
        run(2, 0, 8); // right: the end at positive x
        kinds_opened.clear();
        run(2, ACTION_2);
        EXPECT_EQ(his.side, 2) << "the end he chose";
        EXPECT_EQ(m.match_state, AFTER_TOSS);
        EXPECT_EQ(owed(), 0) << "chosen";
        EXPECT_TRUE(kinds_opened.empty()) << "his prompt still shows: the result is not told";
    }
    pad.kind = CONTROLLER_JOYSTICK;
}

// Having skipped the pre-match the home player never called: the toss is
// drawn for him, so over a run of seeds he wins some and loses some.
TEST_F(HumanMatch, AHomePlayerWhoSkippedThePreMatchCanStillWinTheToss)
{
    MatchGlobals& m = match_globals;
    int wins = 0, tosses = 0;
    for (uint32_t seed = 1; seed <= 16; ++seed) {
        MatchRunSettings s;
        s.seed = seed;
        start(s);
        m.pre_match_skipped = 1;
        for (int i = 0; i < 6000 && m.match_state != COIN_TOSS; ++i) frame(0, 0);
        ASSERT_EQ(m.match_state, COIN_TOSS) << "seed " << seed;
        EXPECT_EQ(team_records[0].end_choice, 0) << "no call was made";
        ++tosses;
        wins += m.toss_winner == 0;
    }
    EXPECT_GT(wins, 0);
    EXPECT_LT(wins, tosses);
}

// The pre-match plays out for a player who leaves the pad alone: no cut is
// scheduled and the match runs at its own speed up to the captains' meeting,
// where he calls the toss himself.
TEST_F(HumanMatch, APlayerWhoPressesNothingSeesThePreMatch)
{
    MatchGlobals& m = match_globals;
    ASSERT_EQ(m.match_state, PRE_MATCH);
    const int32_t speed = match_tick_record.speed_percent;
    for (int i = 0; i < 50 && m.match_state != CAPTAINS_MEET; ++i) {
        frame(0, 0);
        ASSERT_EQ(m.pending_cut_state, -1) << "cut without a press, tick " << i;
        ASSERT_EQ(match_tick_record.speed_percent, speed);
    }
    EXPECT_EQ(m.match_state, CAPTAINS_MEET);
    EXPECT_EQ(m.pre_match_skipped, 0);
}

// A press of any of the four buttons in the pre-match cuts the scenes to the
// centre bounce: the match fast-forwards in the dark, the captains' meeting
// does not wait for a call, and the toss is drawn.
TEST_F(HumanMatch, AButtonInThePreMatchCutsTheScenes)
{
    MatchGlobals& m = match_globals;
    for (const uint32_t button : {ACTION_1, ACTION_2, ACTION_3, ACTION_4}) {
        SCOPED_TRACE(button);
        start(MatchRunSettings{});
        ASSERT_EQ(m.match_state, PRE_MATCH);
        const int32_t speed = match_tick_record.speed_percent;
        frame(0, 0);
        frame(button, 0);
        EXPECT_EQ(m.pre_match_skipped, 1);
        EXPECT_EQ(m.pending_cut_state, CENTRE_BOUNCE_READY);
        bool fast = false, toss_met = false;
        for (int i = 0; i < 20000 && m.match_state != CENTRE_BOUNCE_READY; ++i) {
            frame(0, 0);
            fast |= match_tick_record.speed_percent == CUT_TICK_SPEED;
            toss_met |= m.match_state == COIN_TOSS;
        }
        ASSERT_EQ(m.match_state, CENTRE_BOUNCE_READY);
        EXPECT_TRUE(fast) << "the walk runs fast in the dark";
        EXPECT_TRUE(toss_met);
        EXPECT_EQ(team_records[0].end_choice, 0) << "no call was made";
        EXPECT_NE(team_records[0].side, 0) << "the ends were drawn";
        frame(0, 0);
        EXPECT_EQ(m.pending_cut_state, -1) << "the picture came back";
        EXPECT_EQ(match_tick_record.speed_percent, speed);
    }
}

// A press in the line-up runs the toss in the dark: who won and which end
// he kicks to is told once the picture is back, for a banner's usual hold,
// not in the dark (where its hold went by in a fraction of a second and the
// picture's return cleared it). Banners hold three seconds of ticks here.
namespace {
struct OpenedBanner {
    int32_t kind;
    bool in_the_dark;
};
std::vector<OpenedBanner> banners_seen;
int banners_cleared = 0;
} // namespace

TEST_F(HumanMatch, ACutLineUpStillTellsWhoWonTheToss)
{
    MatchGlobals& m = match_globals;
    for (const int8_t side : {int8_t{-1}, int8_t{1}}) {
        SCOPED_TRACE(side < 0 ? "home" : "away");
        start(MatchRunSettings{});
        pad.side = side;
        headless_match_setup(MatchRunSettings{});
        count_banners();
        banners_seen.clear();
        banners_cleared = 0;
        match_hooks.hud.open_message_banner = [](int32_t kind) {
            if (banner_left > 0)
                return 0;
            banner_left = 180;
            banners_seen.push_back({kind, match_globals.pending_cut_state != -1});
            return ++banners_opened;
        };
        match_hooks.hud.clear_message_banner = [] {
            banner_left = 0;
            ++banners_cleared;
        };
        auto run = [&](uint32_t buttons = 0) {
            banner_left -= banner_left > 0;
            frame(buttons, 0);
        };
        run();
        run(ACTION_2);
        ASSERT_EQ(m.pending_cut_state, CENTRE_BOUNCE_READY);
        for (int i = 0; i < 20000 && m.pending_cut_state != -1; ++i) run();
        ASSERT_EQ(m.pending_cut_state, -1) << "the picture came back";
        const int cleared = banners_cleared;
        for (int i = 0; i < 10 && banners_seen.empty(); ++i) run();
        auto toss = std::find_if(banners_seen.begin(), banners_seen.end(),
                                 [](const OpenedBanner& b) { return b.kind == 10; });
        ASSERT_NE(toss, banners_seen.end()) << "the toss's result is told";
        EXPECT_FALSE(toss->in_the_dark) << "once the picture is back";
        EXPECT_EQ(std::count_if(banners_seen.begin(), banners_seen.end(),
                                [](const OpenedBanner& b) { return b.kind == 10; }),
                  1);
        for (int i = 0; i < 150; ++i) run();
        EXPECT_EQ(banners_cleared, cleared) << "nothing cleared it";
        EXPECT_GT(banner_left, 0) << "it holds its time";
    }
}

// The same cut with the men walking as they do in a match: every man reaches
// his place in the dark (the captains and vice-captains after the toss among
// them, some going round a man in their way), the picture comes back at the
// centre bounce and the player takes it.
TEST_F(HumanMatch, AMatchCutShortInThePreMatchReachesTheCentreBounceAndPlaysOn)
{
    MatchGlobals& m = match_globals;
    for (const uint32_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        MatchRunSettings s;
        s.seed = seed;
        start(s);
        walking = true;
        for (int i = 0; i < 100; ++i) frame(0, 0);
        frame(ACTION_1, 0);
        ASSERT_EQ(m.pending_cut_state, CENTRE_BOUNCE_READY);
        for (int i = 0; i < 6000 && m.match_state != CENTRE_BOUNCE_READY; ++i) frame(0, 0);
        ASSERT_EQ(m.match_state, CENTRE_BOUNCE_READY) << "still dark in state " << int(m.match_state);
        frame(0, 0);
        EXPECT_EQ(m.pending_cut_state, -1) << "the picture came back";
        walking = false; // the kit's umpire signals end only as the fixture ends them
        EXPECT_TRUE(take_centre_bounce(620)) << "stuck in " << int(m.match_state);
    }
}

// A player who presses button 1 through the captains' meeting, the toss and
// the walk after it (there it regroups his contest, taking the captain out of
// it) with the men walking as in a match: the captains still reach their
// places, the centre bounce comes within a few seconds of the toss and he
// takes it.
TEST_F(HumanMatch, PressesThroughTheMeetingAndTheTossLeaveNobodyStranded)
{
    MatchGlobals& m = match_globals;
    TeamRecord& home = team_records[0];
    for (const uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        MatchRunSettings s;
        s.seed = seed;
        start(s);
        walking = true;
        for (int i = 0; i < 3000 && m.match_state != CAPTAINS_MEET; ++i) frame(0, 0);
        ASSERT_EQ(m.match_state, CAPTAINS_MEET);
        press_until(ACTION_1, {COIN_TOSS_WAIT}, 300);
        ASSERT_EQ(m.match_state, CAPTAINS_MEET) << "the meeting waits for the call";
        home.overlay.stop_frame = 5;
        home.overlay.coin_frame = 5;
        press(ACTION_2);
        ASSERT_EQ(home.end_choice, 1) << "the call";
        const std::vector<uint8_t> states = press_until(ACTION_1, {COIN_TOSS}, 6000);
        ASSERT_EQ(m.match_state, COIN_TOSS) << testing::PrintToString(states);
        if (m.toss_winner == 0) {
            press(0, 8);
            press(ACTION_2);
        }
        int ticks = 0;
        for (; ticks < 6 * 62 && m.match_state != CENTRE_BOUNCE_SETUP; ++ticks)
            frame(ticks % 20 == 0 ? uint32_t{ACTION_1} : 0u, 0);
        ASSERT_EQ(m.match_state, CENTRE_BOUNCE_SETUP) << "still in " << int(m.match_state) << " after " << ticks;
        for (const TeamRecord& t : team_records)
            for (const PlayerSlot* c : {t.captain, t.vice_captain})
                EXPECT_TRUE(!c || c->arrived);
        walking = false; // the kit's umpire signals end only as the fixture ends them
        EXPECT_TRUE(take_centre_bounce(620)) << "stuck in " << int(m.match_state);
    }
}

// After the set-up the bounce waits for the player's option, even with every
// man in his place already: the siren, and then the ball, only once he has
// chosen it.
TEST_F(HumanMatch, TheCentreBounceWaitsForThePlayersOption)
{
    MatchGlobals& m = match_globals;
    TeamRecord& home = team_records[0];
    static int sirens;
    sirens = 0;
    match_hooks.sound.play_effect = [](MatchEffectId effect, int32_t, int32_t) { sirens += effect == EFFECT_SIREN; };
    m.pre_match_skipped = 1;
    for (int i = 0; i < 20000 && m.match_state != CENTRE_BOUNCE_READY; ++i) frame(0, 0);
    ASSERT_EQ(m.match_state, CENTRE_BOUNCE_READY);
    for (int i = 0; i < 600; ++i) frame(0, 0); // every man stands in his place
    press(0, 1);
    press(ACTION_2);
    for (int i = 0; i < 10 && m.match_state == CENTRE_BOUNCE_READY; ++i) frame(0, 0);
    ASSERT_EQ(m.match_state, BOUNCE_SIREN);
    ASSERT_TRUE(men_in_place_for_state(BOUNCE_SIREN));
    for (int i = 0; i < 600; ++i) frame(0, 0);
    EXPECT_EQ(m.match_state, BOUNCE_SIREN) << "the bounce waits for his option";
    EXPECT_EQ(sirens, 0);
    // The window's ring shows his first option whole.
    home.option_choice = 0;
    home.overlay.diagram_growth = OVERLAY_SHOWN;
    EXPECT_EQ(owed(), TEXT_CHOOSE_OPTION);
    frame(0, 0);
    press(0, 1);
    home.overlay.diagram_growth = OVERLAY_SHOWN;
    press(ACTION_2);
    EXPECT_EQ(home.option_chosen, 1);
    EXPECT_EQ(sirens, 1);
    for (int i = 0; i < 600 && m.match_state != PLAY_ON; ++i) frame(0, 0);
    EXPECT_EQ(m.match_state, PLAY_ON);
}

TEST_F(HumanMatch, ThePlayerTakesTheCentreBounce)
{
    MatchGlobals& m = match_globals;
    m.pre_match_skipped = 1;
    ASSERT_TRUE(take_centre_bounce(186)) << "stuck in " << int(m.match_state);
    EXPECT_EQ(team_records[0].setup_chosen, 1);
    EXPECT_EQ(team_records[0].option_chosen, 1);
}

// At a centre bounce the person's pad takes one of his team's centre men and
// the others are put in groups without a device. Once the ball is up they
// play as the computer's men do, out of those groups: none is left standing
// in one through the play after the bounce.
TEST_F(HumanMatch, ThePersonsOtherCentreMenPlayOnAfterTheBounce)
{
    MatchGlobals& m = match_globals;
    m.pre_match_skipped = 1;
    for (int i = 0; i < 20000 && m.match_state != CENTRE_BOUNCE_READY; ++i) frame(0, 0);
    ASSERT_EQ(m.match_state, CENTRE_BOUNCE_READY);
    std::vector<PlayerSlot*> centre_men;
    for (PlayerSlot& man : team_records[0].slots)
        if (man.contest_group && !man.contest_group->present)
            centre_men.push_back(&man);
    ASSERT_FALSE(centre_men.empty()) << "the bounce's reset puts some in groups without a device";
    ASSERT_TRUE(take_centre_bounce(620)) << "stuck in " << int(m.match_state);
    std::vector<std::pair<int16_t, int16_t>> were;
    for (const PlayerSlot* man : centre_men) were.emplace_back(man->x, man->y);
    walking = true;
    for (int i = 0; i < 124 && m.match_state == PLAY_ON; ++i) frame(0, 0);
    ASSERT_EQ(m.match_state, PLAY_ON);
    for (size_t k = 0; k < centre_men.size(); ++k) {
        const PlayerSlot* man = centre_men[k];
        SCOPED_TRACE(man->number);
        EXPECT_TRUE(!man->contest_group || man->contest_group->present);
        EXPECT_NE(std::make_pair(man->x, man->y), were[k]) << "he plays on";
    }
}

// Men square up at the other side's free kick, one of them the person's man,
// who leaves his pad alone: the squaring-up gives the free kick back within
// its time (once it held the stoppage over four minutes, his man never going
// for his opponent), and the computer's free kick goes on.
TEST_F(HumanMatch, MenSquaringUpAtAFreeKickGiveItBackWithinSeconds)
{
    MatchGlobals& m = match_globals;
    to_open_play();
    if (HasFatalFailure()) return;
    walking = true;
    PlayerSlot* his = pad.men[0];
    ASSERT_NE(his, nullptr);
    PlayerSlot* taker = &team_records[1].slots[5];
    PlayerSlot* opponent = &team_records[1].slots[8];
    m.awarded_side = taker->side;
    m.offending_side = his->side;
    m.mark_x = taker->x;
    m.mark_y = taker->y;
    give_ball_to(taker);
    award_free_kick(taker, FREE_KICK_RUNNING_TOO_FAR);
    ASSERT_EQ(m.match_state, FREE_KICK);
    opponent->x = his->x;
    opponent->y = static_cast<int16_t>(his->y + 300);
    his->fight_opponent = opponent;
    opponent->fight_opponent = his;
    m.return_match_state = FREE_KICK;
    set_match_state(FIGHT_PENDING);
    int ticks = 0;
    for (; ticks < 62 * 60 && m.match_state == FIGHT_PENDING; ++ticks) frame(0, 0);
    EXPECT_LE(ticks, SQUARING_UP_TICKS + 1);
    for (int i = 0; i < 62 * 20 && m.match_state == FREE_KICK; ++i) frame(0, 0);
    EXPECT_TRUE(m.match_state == MARK_KICK_PENDING || m.match_state == PLAY_ON)
        << "the free kick goes on: state " << int(m.match_state) << " after " << ticks << " ticks squaring up";
    EXPECT_EQ(m.awarded_side, taker->side) << "given back to its side";
}

// A fight the blows do not settle ends at its time with the protest of the
// man with less fight left in him, the person's man or his opponent, while
// the person presses on for blows: a press does not start the protest over.
TEST_F(HumanMatch, APersonPressingOnDoesNotKeepAFightGoing)
{
    MatchGlobals& m = match_globals;
    static league_player feeble{}; // strength 0: no blow of his lands
    for (const bool his_man_protests : {true, false}) {
        SCOPED_TRACE(his_man_protests ? "his man protests" : "his opponent protests");
        PlayerSlot* his = nullptr;
        PlayerSlot* opponent = nullptr;
        ASSERT_NO_FATAL_FAILURE(start_fight_in_open_play(&feeble, his, opponent));
        his->fight_stamina = his_man_protests ? 100 : 300;
        opponent->fight_stamina = his_man_protests ? 300 : 100;
        int ticks = 0;
        for (; ticks < 62 * 60 && m.match_state == FIGHT; ++ticks)
            frame(ticks % 37 == 0 ? static_cast<uint32_t>(ACTION_1) : 0u, 0);
        EXPECT_NE(m.match_state, FIGHT) << "still fighting after " << ticks << " ticks";
        EXPECT_LT(ticks, FIGHT_TICKS + 62 * 10) << "its time and the protest";
    }
}

// A man knocked out in a fight goes down, which ends it, while the person
// presses on for blows: a press starts neither man's animation over, so the
// knock-out runs to the ground whether it is his man's or his opponent's.
TEST_F(HumanMatch, APersonPressingOnDoesNotKeepAKnockedOutManUp)
{
    MatchGlobals& m = match_globals;
    for (const bool his_man_down : {true, false}) {
        SCOPED_TRACE(his_man_down ? "his man knocked out" : "his opponent knocked out");
        PlayerSlot* his = nullptr;
        PlayerSlot* opponent = nullptr;
        ASSERT_NO_FATAL_FAILURE(start_fight_in_open_play(nullptr, his, opponent));
        // The blow that lands and floors him, as its frame event plays it.
        PlayerSlot* down = his_man_down ? his : opponent;
        down->fight_stamina = 0;
        play_man_animation(down, ANIM_KNOCKOUT, 0, 1.0);
        down->man_flags |= MAN_BUSY;
        int ticks = 0;
        for (; ticks < 62 * 60 && m.match_state == FIGHT; ++ticks)
            frame(ticks % 37 == 0 ? static_cast<uint32_t>(ACTION_1) : 0u, 0);
        EXPECT_NE(m.match_state, FIGHT) << "still fighting after " << ticks << " ticks";
        EXPECT_LT(ticks, 62 * 10) << "down and the fight over";
    }
}

// Every centre bounce waits for the player's set-up, not only the first: the
// bounce after a goal opens the overlay afresh and the choice is his again.
TEST_F(HumanMatch, TheBounceAfterAGoalWaitsForTheSetUpAgain)
{
    MatchGlobals& m = match_globals;
    TeamRecord& home = team_records[0];
    to_open_play();
    ASSERT_EQ(home.setup_chosen, 1);
    set_match_state(CENTRE_BOUNCE_SETUP); // as the goal's end does
    for (int i = 0; i < 20000 && m.match_state != CENTRE_BOUNCE_READY; ++i) frame(0, 0);
    ASSERT_EQ(m.match_state, CENTRE_BOUNCE_READY);
    for (int i = 0; i < 300; ++i) frame(0, 0);
    EXPECT_EQ(m.match_state, CENTRE_BOUNCE_READY) << "the bounce waits for the player";
    EXPECT_EQ(home.setup_chosen, 0);
    EXPECT_EQ(team_records[1].setup_chosen, 1) << "the computer chose again";
    EXPECT_EQ(owed(), 357) << "the player is prompted for it";
    ASSERT_TRUE(take_centre_bounce(620)) << "stuck in " << int(m.match_state);
    EXPECT_EQ(home.setup_chosen, 1);
}

// After a behind through the goal the player's team defends, his kicker
// stands in the goal square with the ball: he steps the plan with the stick,
// confirms it, and his presses take the plan's option and kick. Each plan
// kicks the ball into play within a few seconds of the keys, and the
// clock stays stopped while he chooses.
class HumanKickOut : public HumanMatch, public ::testing::WithParamInterface<int> {
protected:
    // The computer kicks a behind; the player's kicker stands ready in his
    // goal square, and the player steps to the plan and confirms it.
    void to_chosen_plan(int plan)
    {
        MatchGlobals& m = match_globals;
        to_our_kick_out_ready();
        if (HasFatalFailure()) return;
        walking = walking_after_ready;
        TeamRecord& home = team_records[0];
        for (int step = 0; step < 8 && home.setup_choice != plan; ++step) press(0, 8);
        press(ACTION_2);
        ASSERT_GE(m.match_state, KICK_OUT_FORMING_FIRST);
    }
    // From the plan's choice on, the men run to their places.
    bool walking_after_ready = false;
};

TEST_P(HumanKickOut, EachPlanIsChosenAndKicked)
{
    const int plan = GetParam();
    MatchGlobals& m = match_globals;
    to_open_play();
    TeamRecord& home = team_records[0];
    PlayerSlot* attacker = &home.other_team->slots[3];
    script_kick_through(attacker, FLIGHT_BEHIND);
    frame(0, 0);
    ASSERT_EQ(m.match_state, BEHIND);
    for (int i = 0; i < 2000 && m.match_state != KICK_OUT_SETUP; ++i) frame(0, 0);
    ASSERT_EQ(m.match_state, KICK_OUT_SETUP);
    PlayerSlot* kicker = m.controlled_man_a;
    ASSERT_NE(kicker, nullptr);
    ASSERT_EQ(kicker->team, &home);
    into_computer_group(kicker);
    // He fetches the ball and walks back into his goal square.
    for (int i = 0; i < 3000 && !kick_out_kicker_ready(); ++i) frame(0, 0, true);
    ASSERT_TRUE(kick_out_kicker_ready()) << "the kicker stands ready with the ball";
    for (int i = 0; i < 60; ++i) frame(0, 0, true);
    EXPECT_EQ(m.match_state, KICK_OUT_SETUP) << "the kick-out waits for the player";
    const int32_t clock = m.period_clock;
    for (int step = 0; step < 8 && home.setup_choice != plan; ++step) press(0, 8);
    ASSERT_EQ(home.setup_choice, plan) << "the stick steps the plan";
    EXPECT_EQ(m.period_clock, clock) << "the clock waits for the choice";
    press(ACTION_2);
    ASSERT_NE(m.match_state, KICK_OUT_SETUP) << "the plan is confirmed";
    // Who kicks it first: the kick-out may be marked, or spilled and taken
    // and kicked on, before it is in play.
    PlayerSlot* first_kicker = nullptr;
    for (int i = 0; i < 620 && !first_kicker && m.match_state != FREE_KICK && m.match_state != PLAY_ON; ++i) {
        frame(i % 20 == 0 ? static_cast<uint32_t>(ACTION_2) : 0u, 0);
        if (ball_state.flight_flags & FLIGHT_KICKED)
            first_kicker = m.last_kicker;
    }
    const std::vector<uint8_t> states = press_until(ACTION_2, {PLAY_ON, FREE_KICK, MARK}, 620);
    EXPECT_TRUE(m.match_state == PLAY_ON || m.match_state == MARK)
        << "plan " << plan << " went " << testing::PrintToString(states);
    if (plan == 7) {
        EXPECT_EQ(m.ball_holder, kicker) << "the kicker plays on with a kick to himself";
    } else {
        EXPECT_EQ(first_kicker, kicker) << "the kicker put the ball into play";
    }
}

// After his plan a person's kick-out asks for each press as it can be made,
// in his pad's buttons, each prompt giving way to the next in place (its
// banner renewed, never slid away and back): in a plan with receivers the
// man to kick to, a wait while his men take their places, then the kick
// (which goes by itself when the countdown's bars are full); in the others
// that he is ready, the wait, the strength bar started and its strength set;
// in the eighth plan the run out of the square. Nothing is asked once he
// kicks, and the kick-out never ends in a free kick against him for time.
TEST_P(HumanKickOut, ThePlayerIsToldWhatEachPressDoes)
{
    const int plan = GetParam();
    MatchGlobals& m = match_globals;
    walking_after_ready = true; // his men run to the plan's places
    ASSERT_NO_FATAL_FAILURE(to_chosen_plan(plan));
    count_banners();
    static int ended, renewed;
    ended = renewed = 0;
    match_hooks.hud.end_message_banner = [] {
        ++ended;
        banner_left = 0;
    };
    match_hooks.hud.renew_message_banner = [](int32_t seconds) {
        ++renewed;
        banner_left = 60 * seconds;
    };
    const bool receivers = plan == 1 || plan == 4 || plan == 5 || plan == 6;
    const std::vector<uint16_t> expected = plan == 7  ? std::vector<uint16_t>{378}
                                           : receivers ? std::vector<uint16_t>{373, 374, 371}
                                                       : std::vector<uint16_t>{367, 374, 369, 376};
    std::vector<uint16_t> asked;
    size_t pressed = 0;
    int ended_by_last = -1;
    const PlayerSlot* kicker = m.controlled_man_a;
    for (int i = 0; i < 3000 && !(ball_state.flight_flags & FLIGHT_KICKED) && m.ball_holder == kicker &&
                    m.match_state != PLAY_ON;
         ++i) {
        banner_left -= banner_left > 0;
        const uint16_t now = owed();
        if (now && (asked.empty() || asked.back() != now))
            asked.push_back(now);
        if (asked.size() == expected.size() && ended_by_last < 0)
            ended_by_last = ended;
        // He presses once each prompt that asks for a press shows.
        const bool press_now = now && now != 374 && m.prompt_banner == now && pressed < asked.size();
        pressed += press_now;
        frame(press_now ? static_cast<uint32_t>(ACTION_2) : 0u, 0);
    }
    EXPECT_EQ(asked, expected);
    EXPECT_EQ(ended_by_last, 0) << "each prompt gave way to the next in its banner";
    EXPECT_EQ(renewed, static_cast<int>(expected.size()) - 1);
    // Until the kick is in play, marked, or taken on the full by a man who
    // has it now to play on himself.
    int asked_after = 0;
    bool kicked = false;
    auto over = [&] {
        return m.match_state == PLAY_ON || m.match_state == FREE_KICK || m.match_state == MARK ||
               (kicked && m.ball_holder && m.ball_holder != kicker);
    };
    for (int i = 0; i < 1200 && !over(); ++i) {
        frame(0, 0);
        kicked = kicked || (ball_state.flight_flags & FLIGHT_KICKED);
        // The mark's own prompt, to the home man who took it, is not his.
        asked_after += !over() && owed() != 0;
    }
    EXPECT_TRUE(over());
    EXPECT_NE(m.match_state, FREE_KICK);
    EXPECT_EQ(asked_after, 0);
}

// The chosen plan's row leaves the screen, also when the kicker has picked
// his option before it went (a banner holds the rows where they stand): kept
// on, it would stand over the strength bar of his kick.
TEST_P(HumanKickOut, TheChosenPlanLeavesOnceTheOptionIsPicked)
{
    ASSERT_NO_FATAL_FAILURE(to_chosen_plan(GetParam()));
    if (match_globals.match_state != KICK_OUT_FORMING_PLAN_7) { // whose press runs him off the line
        press(ACTION_1);
        ASSERT_TRUE(team_records[0].option_chosen);
    }
    static std::vector<int32_t> phases;
    phases.clear();
    match_hooks.overlay.update_team_overlay = [](TeamRecord* team, OverlayPhase phase, int32_t) {
        if (team == &team_records[0])
            phases.push_back(phase);
    };
    update_kick_out_overlays();
    EXPECT_EQ(phases, std::vector<int32_t>{10});
}

// The plans with receivers show the player a countdown once the men stand
// in the plan: left alone, his kick goes to the receiver as it runs out (the
// HUD sets his restart target then, as here). Its length is the receiver's
// slack, over twice which the bar fills (a second when he has none: a bar
// of no length never fills). Every plan's buttons pick a receiver (plan 6's
// all named the fourth of its one option: none, and the countdown of no
// slack). With no bar he waits for a press until the time limit. The other
// plans open none.
TEST_P(HumanKickOut, TheReceiversCountdownKicksForHimWhenItRunsOut)
{
    const int plan = GetParam();
    const bool receivers = plan == 1 || plan == 4 || plan == 5 || plan == 6;
    for (const bool bar : {false, true}) {
        SCOPED_TRACE(bar ? "with the bar" : "with no bar");
        start(MatchRunSettings{});
        MatchGlobals& m = match_globals;
        ASSERT_NO_FATAL_FAILURE(to_chosen_plan(plan));
        static std::vector<int32_t> lengths, slacks;
        static int32_t opened_at;
        lengths.clear();
        slacks.clear();
        if (bar)
            match_hooks.hud.open_side_panel = [](int32_t length) {
                lengths.push_back(length);
                opened_at = match_globals.period_clock;
                // The receiver's slack to the option's point, as the rules
                // have it while the men stand formed.
                TeamRecord& home = team_records[0];
                const FormationSpot point = kickout_option_point(home.setup_choice, home.option_choice);
                PlayerSlot* receiver = kickout_receiver(&home, home.setup_choice, home.option_choice);
                slacks.push_back(receiver ? kick_out_slack(receiver, point.x, point.y) : INT32_MIN);
            };
        if (m.match_state != KICK_OUT_FORMING_PLAN_7)
            press(ACTION_1);
        PlayerSlot* kicker = m.controlled_man_a;
        int ticks = 0;
        for (; ticks < 2000 && m.match_state != PLAY_ON && m.match_state != FREE_KICK && m.last_kicker != kicker;
             ++ticks) {
            if (!lengths.empty() && std::abs(m.period_clock - opened_at) > 2 * lengths[0])
                set_restart_target(kicker);
            frame(0, 0);
        }
        if (!receivers || !bar) {
            EXPECT_TRUE(lengths.empty());
            if (plan != 7) { // whose press is his kick
                EXPECT_NE(m.last_kicker, kicker) << "no kick without a press";
            }
            continue;
        }
        ASSERT_EQ(lengths.size(), 1u) << "opened once";
        ASSERT_NE(slacks[0], INT32_MIN) << "a receiver of the plan";
        EXPECT_EQ(lengths[0], slacks[0] > 0 ? slacks[0] : 62);
        EXPECT_LT(2 * lengths[0], 620) << "within the time limit";
        EXPECT_EQ(m.last_kicker, kicker) << "the kick went by itself";
        EXPECT_EQ(m.match_state & 1, 0) << "from the formed plan";
    }
}

INSTANTIATE_TEST_SUITE_P(Plans, HumanKickOut, ::testing::Range(0, 8));

// A person's kick-out aims by its plan as his plan is taken: plans 0 and 3
// (drawn 1 and 4) 8960 straight up the ground, plan 2 (drawn 3) at the spot
// its receiver runs to, no further than the kicker's longest kick (the
// panel's maximum, the meter's top). His kick then goes along that aim, at
// the strength he sets with the meter.
class HumanKickOutAim : public HumanMatch, public ::testing::WithParamInterface<int> {};

struct AimCase {
    int32_t plan;
    int16_t kicking_skill; // attribute 20, 0 to 255
    bool receivers_spot;   // else 8960 straight up the ground
};
const AimCase aim_cases[] = {
    {0, 128, false}, // his longest kick 11530: 8960 is within it
    {3, 128, false},
    {2, 255, true}, // 14080: the spot, about 12400 off, is within it
    {2, 0, true},   // 8960: the spot is further
};

TEST_P(HumanKickOutAim, HisKickOutStartsFromThePlansAimAndGoesAlongIt)
{
    const AimCase& c = aim_cases[GetParam()];
    MatchGlobals& m = match_globals;
    to_our_kick_out_ready();
    if (HasFatalFailure()) return;
    TeamRecord& home = team_records[0];
    PlayerSlot* kicker = m.controlled_man_a;
    league_player* own = kicker->person;
    league_player skilled = *own;
    set_player_i16(&skilled, 2 * 20, c.kicking_skill);
    kicker->person = &skilled;
    const int32_t longest = kick_range(kicker);
    walking = true;
    for (int step = 0; step < 8 && home.setup_choice != c.plan; ++step) press(0, 8);
    const int16_t x = kicker->x, y = kicker->y;
    press(ACTION_2);
    ASSERT_TRUE(home.setup_chosen);
    ASSERT_EQ(home.setup_choice, c.plan);
    // Plan 2's receiver runs to (-12800, -5632) of its table (side 2's; side
    // 1's the other way).
    const int32_t side = home.side == 1 ? -1 : 1;
    const int32_t to_x = c.receivers_spot ? side * -12800 - x : side * 8960;
    const int32_t to_y = c.receivers_spot ? side * -5632 - y : 0;
    const auto angle = static_cast<uint8_t>(vector_angle(to_x, to_y));
    const int32_t distance = c.receivers_spot ? std::min(vector_length(to_x, to_y), longest) : 8960;
    if (c.receivers_spot) {
        const PlayerSlot* receiver = kick_out_role_man(&home, 2, 0);
        ASSERT_NE(receiver, nullptr);
        EXPECT_EQ(home.formation_spots->spot[receiver->number].x, side * -12800) << "his spot of the plan";
        EXPECT_EQ(home.formation_spots->spot[receiver->number].y, side * -5632);
        EXPECT_EQ(vector_length(to_x, to_y) > longest, c.kicking_skill == 0) << "the kicker reaches it, or not";
    }
    EXPECT_EQ(m.meter_aim_angle, angle) << "plan " << c.plan;
    EXPECT_EQ(m.aim_distance, distance) << "plan " << c.plan;
    // (The sine table's whole values fall short by up to a sixtieth.)
    EXPECT_NEAR(vector_length(kicker->aim_x - x, kicker->aim_y - y), distance, distance / 60) << "his aim point";
    EXPECT_EQ(static_cast<uint8_t>(vector_angle(kicker->aim_x - x, kicker->aim_y - y)), angle) << "his aim point";
    // He says he kicks it, then, once his men stand in the plan, runs the
    // meter: it stores its top and kicks as it runs down.
    press(ACTION_2);
    for (int i = 0; i < 2000 && (m.match_state & 1); ++i) frame(0, 0);
    ASSERT_EQ(m.match_state & 1, 0) << "his men stand in the plan";
    press(ACTION_2);
    int16_t from_x = kicker->x, from_y = kicker->y;
    for (int i = 0; i < 1200 && !(ball_state.flight_flags & FLIGHT_KICKED); ++i) {
        from_x = kicker->x, from_y = kicker->y;
        frame(0, 0);
    }
    kicker->person = own;
    ASSERT_TRUE(ball_state.flight_flags & FLIGHT_KICKED);
    EXPECT_EQ(m.last_kicker, kicker);
    const auto landing = static_cast<uint8_t>(vector_angle(ball_state.landing_x - from_x, ball_state.landing_y - from_y));
    EXPECT_LE(std::abs(static_cast<int8_t>(landing - angle)), 3) << "kicked at " << int(landing) << ", aimed at " << int(angle);
}

INSTANTIATE_TEST_SUITE_P(Cases, HumanKickOutAim, ::testing::Range(0, 4));

// A person's kick-out plan is asked for only once the kicker stands ready
// with the ball: while he fetches it the keys the prompt names are refused.
TEST_F(HumanMatch, TheKickOutPlanIsAskedForOnceItCanBeTaken)
{
    MatchGlobals& m = match_globals;
    to_open_play();
    TeamRecord& home = team_records[0];
    script_kick_through(&home.other_team->slots[3], FLIGHT_BEHIND);
    frame(0, 0);
    ASSERT_EQ(m.match_state, BEHIND);
    count_banners();
    auto run = [&](bool walk) {
        banner_left -= banner_left > 0;
        frame(0, 0, walk);
    };
    for (int i = 0; i < 2000 && m.match_state != KICK_OUT_SETUP; ++i) run(false);
    ASSERT_EQ(m.match_state, KICK_OUT_SETUP);
    into_computer_group(m.controlled_man_a);
    int asked_early = 0;
    for (int i = 0; i < 3000 && !kick_out_kicker_ready(); ++i) {
        asked_early += owed() != 0 || m.prompt_banner != 0;
        run(true);
    }
    ASSERT_TRUE(kick_out_kicker_ready());
    EXPECT_EQ(asked_early, 0) << "nothing asked of him while his kicker fetches the ball";
    EXPECT_EQ(owed(), TEXT_CHOOSE_OWN_KICK_OUT_BUTTONS) << "then his plan, in his pad's buttons";
    for (int i = 0; i < 400 && m.prompt_banner != TEXT_CHOOSE_OWN_KICK_OUT_BUTTONS; ++i) run(true);
    EXPECT_EQ(m.prompt_banner, TEXT_CHOOSE_OWN_KICK_OUT_BUTTONS) << "shown";
}

// Z at a kick-out: with his own kicker in his group holding the ball it is
// a button of the plan, as X is (the plan is taken, the kicker keeps the
// kick); at the other side's kick-out, his man on the mark without the
// ball, it gives the play to the team-mate nearest the ball and takes no
// plan, which X then does. The plan's prompt names the buttons that take
// one: button 1 too at his own, 2, 3 or 4 at the other side's.
TEST_F(HumanMatch, ZIsAButtonOfHisOwnKickOutsPlanOnly)
{
    MatchGlobals& m = match_globals;
    TeamRecord& home = team_records[0];
    for (const bool own : {true, false}) {
        SCOPED_TRACE(own ? "his kick-out" : "the other side's");
        start(MatchRunSettings{});
        walking = false;
        to_open_play();
        if (HasFatalFailure()) return;
        script_kick_through(own ? &home.other_team->slots[3] : &home.slots[3], FLIGHT_BEHIND);
        frame(0, 0);
        for (int i = 0; i < 2000 && m.match_state != KICK_OUT_SETUP; ++i) frame(0, 0);
        ASSERT_EQ(m.match_state, KICK_OUT_SETUP);
        if (own)
            into_computer_group(m.controlled_man_a);
        for (int i = 0; i < 3000 && !kick_out_kicker_ready(); ++i) frame(0, 0, true);
        ASSERT_TRUE(kick_out_kicker_ready());
        for (int i = 0; i < 120; ++i) frame(0, 0, true);
        PlayerSlot* kicker = m.controlled_man_a;
        EXPECT_EQ(owed(), own ? TEXT_CHOOSE_OWN_KICK_OUT_BUTTONS : TEXT_CHOOSE_KICK_OUT_BUTTONS);
        press(0, 8);
        press(ACTION_1);
        EXPECT_EQ(home.setup_chosen != 0, own);
        EXPECT_EQ(m.controlled_man_a, kicker);
        if (own) {
            EXPECT_EQ(pad.men[0], kicker) << "he still plays his kicker";
            EXPECT_EQ(m.ball_holder, kicker);
        } else {
            press(ACTION_2);
            EXPECT_TRUE(home.setup_chosen) << "X takes it";
        }
    }
}

// A set kick of the player's: after a mark (a press of button 1 kicks it
// from the mark) and after a free kick (the meter: one press starts it, a
// second stores the strength and the kick goes as it runs down; he is told
// to press only until his first press is heard), with the
// kicker first in a group without a device. The ball is kicked within a few
// seconds; the free kick is never reversed for time. A mark held over a goal
// line, his own or the one he attacks, is kicked from inside the ground.
TEST_F(HumanMatch, ThePlayerTakesASetKickAfterAMarkAndAFreeKick)
{
    MatchGlobals& m = match_globals;
    const struct {
        const char* name;
        bool free_kick;
        int32_t x, y; // x towards the goal he attacks
    } cases[] = {
        {"mark", false, 9000, 2000},
        {"free kick", true, 9000, 2000},
        {"mark on his own goal line", false, -24520, 1939},
        {"mark over the goal line he attacks", false, 25000, 1300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool free_kick = c.free_kick;
        start(MatchRunSettings{});
        strength_bars = 0;
        match_hooks.hud.open_hud_panel = [] { ++strength_bars; };
        to_open_play();
        TeamRecord& home = team_records[0];
        const int32_t dir = home.side == 2 ? 1 : -1;
        m.shot_cooldown = 30000;
        PlayerSlot* mate = &home.slots[3];
        PlayerSlot* taker = &home.slots[5];
        taker->x = static_cast<int16_t>(dir * c.x);
        taker->y = static_cast<int16_t>(c.y);
        taker->target_x = taker->x;
        taker->target_y = taker->y;
        into_computer_group(taker);
        if (!m.ball_holder)
            give_ball_to(mate);
        if (free_kick) {
            ASSERT_NO_FATAL_FAILURE(free_kick_to(taker));
        } else {
            m.ball_holder = mate;
            give_ball_to(nullptr);
            m.last_kicker = mate;
            ball_state.flight_flags = FLIGHT_MOVING | FLIGHT_KICKED;
            ball_state.bounce_count = 0;
            ball_state.launch_x = static_cast<int16_t>(taker->x + (c.x < 0 ? dir : -dir) * 5000);
            ball_state.launch_y = taker->y;
            give_ball_to(taker);
            ASSERT_EQ(m.match_state, MARK);
            for (int i = 0; i < 120; ++i) frame(0, 0);
            EXPECT_EQ(m.match_state, MARK) << "the mark waits for the player";
        }
        EXPECT_EQ(taker->contest_group, &pad) << "the player plays the kicker";
        // At a mark what each press does (button 1 kicks at goal or to a
        // man, 2 handballs, the stick plays on), at a free kick the meter's.
        if (free_kick)
            EXPECT_EQ(owed(), TEXT_TAKE_KICK_BUTTONS) << "the player is told which button kicks";
        else // X named or not as a team-mate is in a handball's reach
            EXPECT_TRUE(owed() == TEXT_YOUR_MARK_BUTTONS || owed() == TEXT_YOUR_MARK_NO_HANDBALL_BUTTONS) << owed();
        if (free_kick) {
            press(ACTION_1);
            ASSERT_EQ(m.ball_holder, taker) << "the meter runs";
            EXPECT_EQ(owed(), 0) << "his kick is under way: he is not told again";
        }
        const std::vector<uint8_t> states = press_until(ACTION_1, {SET_KICK_FLIGHT, PLAY_ON, FREE_KICK}, 310);
        EXPECT_EQ(owed(), 0) << "kicked";
        if (free_kick) { // the mark's press kicks it from the mark, with no meter
            EXPECT_EQ(strength_bars, 1) << "his strength bar showed";
        }
        EXPECT_NE(m.match_state, FREE_KICK) << testing::PrintToString(states);
        EXPECT_EQ(m.ball_holder, nullptr) << testing::PrintToString(states);
        EXPECT_EQ(m.last_kicker, taker);
        EXPECT_TRUE(in_field(ball_state.launch_x, ball_state.launch_y))
            << "let go at " << ball_state.launch_x << ", " << ball_state.launch_y;
    }
}

// A person's free kick, taken with the two presses the prompt asks for: the
// first starts the meter, the second stores its strength, and the kick goes
// as it runs down. From his first press to the ball leaving his foot he is
// not told to press again, also while the kick's run-up (two seconds and
// more) still holds the ball in his hands: told then, his press started the
// meter again, unseen, as the man walked up to the ball.
TEST_F(HumanMatch, AfterBothPressesHeIsNotToldAgainWhileHeKicks)
{
    MatchGlobals& m = match_globals;
    to_open_play();
    TeamRecord& home = team_records[0];
    const int32_t dir = home.side == 2 ? 1 : -1;
    m.shot_cooldown = 30000;
    PlayerSlot* taker = &home.slots[5];
    taker->x = static_cast<int16_t>(dir * 9000);
    taker->y = 2000;
    taker->target_x = taker->x;
    taker->target_y = taker->y;
    into_computer_group(taker);
    if (!m.ball_holder)
        give_ball_to(&home.slots[3]);
    ASSERT_NO_FATAL_FAILURE(free_kick_to(taker));
    ASSERT_EQ(owed(), 366) << "told to press";
    walking = true;
    press(ACTION_1);
    for (int i = 0; i < 60; ++i) frame(0, 0);
    press(ACTION_1);
    int asked = 0, running_up = 0;
    for (int i = 0; i < 1200 && m.ball_holder == taker; ++i) {
        frame(0, 0);
        running_up += (taker->man_flags & MAN_BUSY) && m.ball_holder == taker;
        asked += owed() != 0;
    }
    EXPECT_GT(running_up, 60) << "his run-up holds the ball a while";
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(m.last_kicker, taker) << "kicked";
    EXPECT_EQ(m.meter_phase, 0) << "no meter left running";
}

// A free kick to the computer's team shows no strength bar.
TEST_F(HumanMatch, AComputerSetKickOpensNoStrengthBar)
{
    to_open_play();
    TeamRecord& away = *team_records[0].other_team;
    strength_bars = 0;
    match_hooks.hud.open_hud_panel = [] { ++strength_bars; };
    ASSERT_NO_FATAL_FAILURE(free_kick_to(&away.slots[5]));
    EXPECT_EQ(strength_bars, 0);
}

// The player's man takes a mark, stands on it a while, and moves off with
// the stick: play goes on under the set kick's time limit, which gives the
// other side a free kick when he keeps the ball. So at the match's first
// mark (his stand point never stored yet) and at the next (after the first
// was played on): neither mark waits for ever.
TEST_F(HumanMatch, TheStickPlaysOnFromEveryMark)
{
    MatchGlobals& m = match_globals;
    to_open_play();
    TeamRecord& home = team_records[0];
    const struct {
        const char* name;
        int32_t x, y; // x towards the goal he attacks
    } marks[] = {{"the match's first mark", 9000, 2000}, {"the mark after it", 4000, -3000}};
    for (const auto& c : marks) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 3000 && m.match_state != PLAY_ON; ++i) frame(0, 0);
        ASSERT_EQ(m.match_state, PLAY_ON);
        PlayerSlot* taker = &home.slots[5];
        walking = false;
        ASSERT_NO_FATAL_FAILURE(mark_by(taker, c.x, c.y));
        walking = true; // a tap runs him a step, not to where the stick pointed
        press(0, 1);
        ASSERT_EQ(m.match_state, ADVANTAGE) << "his stick plays on";
        ASSERT_EQ(m.ball_holder, taker);
        const std::vector<uint8_t> states = press_until(0, {FREE_KICK}, 1500);
        ASSERT_EQ(m.match_state, FREE_KICK) << testing::PrintToString(states);
        EXPECT_EQ(m.awarded_side, home.other_team->side) << "held too long";
    }
}

// Played on from his mark, the person's man has played on as the rules
// hear it once he is more than 4 m (1024) from where he stood when he gave
// the stick: play goes on (the umpire signals it) with the ball his. At
// 1000 from it he is still at his mark, and the set kick's time runs.
TEST_F(HumanMatch, ARunOfMoreThanFourMetresFromHisStandPointPlaysOn)
{
    MatchGlobals& m = match_globals;
    const struct {
        const char* what;
        int32_t from_stand; // put this far from his stand point, toward the goal (0: he runs)
        uint8_t want;
    } cases[] = {
        {"he runs with the stick held", 0, PLAY_ON},
        {"put 1030 from where he stood", 1030, PLAY_ON},
        {"put 1000 from where he stood", 1000, ADVANTAGE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        afresh_to_open_play(CONTROLLER_JOYSTICK);
        if (HasFatalFailure()) return;
        TeamRecord& home = team_records[0];
        const int32_t dir = home.side == 2 ? 1 : -1;
        PlayerSlot* taker = &home.slots[5];
        ASSERT_NO_FATAL_FAILURE(mark_by(taker, 6000, 2000));
        walking = true; // a tap runs him a step, not to where the stick pointed
        press(0, 1);
        walking = false;
        ASSERT_EQ(m.match_state, ADVANTAGE);
        const int32_t stand_x = taker->mark_spot_x, stand_y = taker->mark_spot_y;
        int32_t run = 0;
        if (c.from_stand) {
            taker->x = static_cast<int16_t>(stand_x + dir * c.from_stand);
            taker->y = static_cast<int16_t>(stand_y);
            taker->target_x = taker->x;
            taker->target_y = taker->y;
            for (int i = 0; i < 120 && m.match_state == ADVANTAGE; ++i) frame(0, 0);
        } else {
            walking = true;
            const uint8_t toward_goal = dir > 0 ? 8 : 4;
            for (int i = 0; i < 600 && m.match_state == ADVANTAGE; ++i) {
                run = vector_length(taker->x - stand_x, taker->y - stand_y);
                frame(0, toward_goal);
            }
            EXPECT_LE(run, 1024) << "the tick before, still within 4 m";
        }
        EXPECT_EQ(m.match_state, c.want);
        EXPECT_EQ(m.ball_holder, taker);
        EXPECT_EQ(m.played_on, c.want == PLAY_ON ? 1 : 0);
        if (c.want == PLAY_ON) {
            EXPECT_GT(vector_length(taker->x - stand_x, taker->y - stand_y), 1024);
            EXPECT_EQ(official_slots[0].official_job, JOB_SIGNAL_PLAY_ON) << "the umpire calls play on";
        }
    }
}

// Played on from his mark with a tap of the stick (his man stands with the
// ball) or with the stick held as his man took the ball (the mark's own
// prompt, had he been taking the ball, never shows), the person is told what the wait asks of him for as
// long as it lasts: a run, or Z or X, in his device's words; in the set
// kick's last 5 seconds that his time is nearly up. It goes when he runs
// on, when his kick is under way, or when the free kick goes against him.
TEST_F(HumanMatch, ThePromptStandsWhileHePlaysOnUntilHeRunsKicksOrIsReversed)
{
    MatchGlobals& m = match_globals;
    enum Ending { RUNS_ON, KICKS, REVERSED };
    const struct {
        const char* what;
        int32_t kind;
        bool stick_through_the_catch;
        Ending ending;
    } cases[] = {
        {"pad, runs on", CONTROLLER_JOYSTICK, false, RUNS_ON},
        {"keys, kicks", CONTROLLER_KEYBOARD, false, KICKS},
        {"keys, reversed", CONTROLLER_KEYBOARD, false, REVERSED},
        {"pad, the stick held from the mark on, reversed", CONTROLLER_JOYSTICK, true, REVERSED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        afresh_to_open_play(c.kind);
        if (HasFatalFailure()) return;
        TeamRecord& home = team_records[0];
        const int32_t dir = home.side == 2 ? 1 : -1;
        const uint8_t toward_goal = dir > 0 ? 8 : 4;
        PlayerSlot* taker = &home.slots[5];
        // A team-mate 25 m ahead to kick to.
        PlayerSlot* ahead = &home.slots[3];
        ahead->x = static_cast<int16_t>(dir * 12400);
        ahead->y = 2000;
        ahead->target_x = ahead->x;
        ahead->target_y = ahead->y;
        if (c.stick_through_the_catch) {
            // Held from the mark's first tick (the mark hands him to the
            // player in it), let go as play-on starts.
            ASSERT_NO_FATAL_FAILURE(mark_by(taker, 6000, 2000, 0));
            walking = true;
            for (int i = 0; i < 5 && m.match_state == MARK; ++i) frame(0, toward_goal);
            frame(0, 0);
            walking = false;
        } else {
            ASSERT_NO_FATAL_FAILURE(mark_by(taker, 6000, 2000));
            EXPECT_EQ(owed(), worded(TEXT_YOUR_MARK_NO_HANDBALL, TEXT_YOUR_MARK_NO_HANDBALL_BUTTONS))
                << "nobody in reach for a handball";
            walking = true; // a tap runs him a step, not to where the stick pointed
            press(0, toward_goal);
            walking = false;
        }
        ASSERT_EQ(m.match_state, ADVANTAGE);
        ASSERT_EQ(m.ball_holder, taker) << "he stands with the ball";
        count_banners();
        // X named or not as team-mates come into a handball's reach and go.
        const uint16_t asked[] = {worded(TEXT_PLAYING_ON, TEXT_PLAYING_ON_BUTTONS),
                                  worded(TEXT_PLAYING_ON_NO_HANDBALL, TEXT_PLAYING_ON_NO_HANDBALL_BUTTONS)};
        const uint16_t hurried[] = {worded(TEXT_TIME_UP_PLAYING_ON, TEXT_TIME_UP_PLAYING_ON_BUTTONS),
                                    worded(TEXT_TIME_UP_PLAYING_ON_NO_HANDBALL, TEXT_TIME_UP_PLAYING_ON_NO_HANDBALL_BUTTONS)};
        int waited = 0, told = 0, hurried_for = 0;
        const int wait = c.ending == REVERSED ? 1200 : 300;
        for (; waited < wait && m.match_state == ADVANTAGE; ++waited) {
            banner_left -= banner_left > 0;
            frame(0, 0);
            if (m.match_state != ADVANTAGE)
                break;
            const uint16_t now = owed();
            const bool hurry = now == hurried[0] || now == hurried[1];
            told += hurry || now == asked[0] || now == asked[1];
            hurried_for += hurry;
        }
        EXPECT_EQ(told, waited) << "told all the while";
        EXPECT_GE(banners_opened, c.ending == REVERSED ? 5 : 2) << "the prompt shown again each time it had gone";
        if (c.ending == REVERSED) {
            EXPECT_EQ(m.match_state, FREE_KICK);
            EXPECT_EQ(m.free_kick_kind, FREE_KICK_TOO_SLOW);
            EXPECT_NEAR(hurried_for, 310, 10) << "his time nearly up in its last 5 seconds";
        } else {
            ASSERT_EQ(m.match_state, ADVANTAGE);
            EXPECT_EQ(hurried_for, 0);
            if (c.ending == RUNS_ON) {
                walking = true;
                for (int i = 0; i < 300 && m.match_state == ADVANTAGE; ++i) frame(0, toward_goal);
                EXPECT_EQ(m.match_state, PLAY_ON);
            } else {
                press(ACTION_1);
                EXPECT_NE(taker->target_man, nullptr) << "his kick to a team-mate";
                for (int i = 0; i < 30; ++i) {
                    frame(0, 0);
                    EXPECT_EQ(owed(), 0) << "his kick is under way";
                }
                EXPECT_TRUE(taker->man_flags & MAN_KICKING);
            }
        }
        EXPECT_EQ(owed(), 0);
    }
    pad.kind = CONTROLLER_JOYSTICK;
}

// At his mark, X is named only while a team-mate stands in a handball's
// reach (a team-mate running on ahead of him within 8 m: at a mark a man
// standing or coming back is no handball's target): the mark's prompt then
// names it, and X handballs to him. With nobody in reach the prompt leaves
// X out, in either wording, and X does nothing (the team-mate 30 m off is
// Z's kick).
TEST_F(HumanMatch, AtAMarkXIsNamedOnlyWhileATeamMateIsInAHandballsReach)
{
    for (const int32_t kind : {CONTROLLER_JOYSTICK, CONTROLLER_KEYBOARD}) {
        for (const bool mate_in_reach : {true, false}) {
            SCOPED_TRACE(std::string(kind == CONTROLLER_JOYSTICK ? "pad" : "keys") +
                         (mate_in_reach ? ", a team-mate in reach" : ", nobody in reach"));
            afresh_to_open_play(kind);
            if (HasFatalFailure()) return;
            TeamRecord& home = team_records[0];
            const int32_t dir = home.side == 2 ? 1 : -1;
            PlayerSlot* taker = &home.slots[5];
            PlayerSlot* mate = &home.slots[3];
            ASSERT_NO_FATAL_FAILURE(mark_by(taker, 6000, 2000));
            taker->facing = static_cast<uint8_t>(dir > 0 ? 64 : 192);
            // The team-mate runs on toward the goal, 6 m ahead of him, or
            // stands 30 m off.
            auto place_mate = [&] {
                mate->x = static_cast<int16_t>(taker->x + dir * (mate_in_reach ? 1536 : 7680));
                mate->y = taker->y;
                mate->facing = taker->facing;
                mate->target_x = static_cast<int16_t>(mate->x + dir * 4000);
                mate->target_y = mate->y;
                mate->speed = mate_in_reach ? 14 : 0;
            };
            place_mate();
            for (PlayerSlot& other : home.slots)
                if (&other != taker && &other != mate) {
                    other.x = static_cast<int16_t>(taker->x - dir * 4000 + (&other - home.slots) * 200);
                    other.y = -12000;
                }
            EXPECT_EQ(handball_would_go(taker), mate_in_reach);
            const uint16_t* ids = owed_prompt();
            ASSERT_NE(ids, nullptr);
            if (mate_in_reach) // nobody else ahead: Z, which would kick to nobody, is left out
                EXPECT_EQ(ids[0], worded(TEXT_YOUR_MARK_NO_KICK, TEXT_YOUR_MARK_NO_KICK_BUTTONS));
            else
                EXPECT_EQ(ids[0], worded(TEXT_YOUR_MARK_NO_HANDBALL, TEXT_YOUR_MARK_NO_HANDBALL_BUTTONS));
            EXPECT_EQ(taker->target_man, nullptr) << "asking changed nothing";
            handball_to_man(taker); // X's handler
            if (mate_in_reach) {
                EXPECT_EQ(taker->action, ACT_HANDBALL);
                EXPECT_EQ(taker->target_man, mate);
            } else {
                EXPECT_NE(taker->action, ACT_HANDBALL) << "X does nothing";
            }
        }
    }
    pad.kind = CONTROLLER_JOYSTICK;
}

// At his mark, and played on from it, Z is named only while it would kick:
// facing the goal within his range, or to a team-mate it rates (here one
// 25 m ahead). With nobody to kick to the prompt leaves Z out, in either
// wording, and Z does nothing; once time is up it still tells him that the
// stick ends the quarter. X is named as before, by a team-mate in a
// handball's reach (6 m ahead, running on). Asking leaves the match as it
// was: the rating of a kick draws a random number.
struct ZNamedCase {
    const char* what;
    uint8_t state; // MARK, or ADVANTAGE after a tap of the stick
    int32_t clock; // as he marks; 0 with no time owed: time is up
    // RUNNING_KICK_MATE: the kick's team-mate running on ahead with nobody
    // in front of him, whom the rating weighs by a draw of the match's
    // random numbers.
    enum Around { NOBODY, HANDBALL_MATE, KICK_MATE, BOTH_MATES, GOAL, RUNNING_KICK_MATE } around;
    uint16_t keys, buttons; // the prompt
};
void PrintTo(const ZNamedCase& c, std::ostream* os) { *os << c.what; }

class HumanMarkZNamed : public HumanMatch, public ::testing::WithParamInterface<ZNamedCase> {};

TEST_P(HumanMarkZNamed, ThePromptNamesZOnlyWhereZWouldKick)
{
    const ZNamedCase& c = GetParam();
    const bool z_named = c.around == ZNamedCase::KICK_MATE || c.around == ZNamedCase::BOTH_MATES ||
                         c.around == ZNamedCase::GOAL || c.around == ZNamedCase::RUNNING_KICK_MATE;
    for (const int32_t kind : {CONTROLLER_JOYSTICK, CONTROLLER_KEYBOARD}) {
        SCOPED_TRACE(kind == CONTROLLER_JOYSTICK ? "pad" : "keys");
        afresh_to_open_play(kind);
        if (HasFatalFailure()) return;
        MatchGlobals& m = match_globals;
        TeamRecord& home = team_records[0];
        const int32_t dir = home.side == 2 ? 1 : -1;
        PlayerSlot* taker = &home.slots[5];
        PlayerSlot* handball_mate = &home.slots[3];
        PlayerSlot* kick_mate = &home.slots[4];
        // In front of the goal within his range, or 72 m from it.
        const int32_t mark_x = c.around == ZNamedCase::GOAL ? 18000 : 6000;
        ASSERT_NO_FATAL_FAILURE(mark_by(taker, mark_x, c.around == ZNamedCase::GOAL ? 0 : 2000));
        m.period_clock = c.clock;
        m.stopped_time = 0;
        if (c.state == ADVANTAGE) {
            walking = true; // a tap stands him there with the ball
            press(0, dir > 0 ? 8 : 4);
            walking = false;
            ASSERT_EQ(m.match_state, ADVANTAGE);
            ASSERT_EQ(m.ball_holder, taker);
        }
        taker->facing = static_cast<uint8_t>(dir > 0 ? 64 : 192);
        // His team-mates behind him, out of a kick's choice; those the case
        // wants ahead of him.
        for (PlayerSlot& other : home.slots)
            if (&other != taker) {
                other.x = static_cast<int16_t>(taker->x - dir * 4000 + (&other - home.slots) * 200);
                other.y = -12000;
                other.speed = 0;
                other.target_x = other.x;
                other.target_y = other.y;
            }
        // A team-mate `ahead` of him, standing there or running on away.
        const auto put_ahead = [&](PlayerSlot* mate, int32_t ahead, bool running) {
            mate->x = static_cast<int16_t>(taker->x + dir * ahead);
            mate->y = taker->y;
            mate->target_x = static_cast<int16_t>(mate->x + (running ? dir * 4000 : 0));
            mate->target_y = mate->y;
            if (running) {
                mate->facing = taker->facing;
                mate->speed = 14;
            }
        };
        if (c.around == ZNamedCase::HANDBALL_MATE || c.around == ZNamedCase::BOTH_MATES)
            put_ahead(handball_mate, 1536, true);
        if (c.around == ZNamedCase::KICK_MATE || c.around == ZNamedCase::BOTH_MATES)
            put_ahead(kick_mate, 6400, false);
        if (c.around == ZNamedCase::RUNNING_KICK_MATE) {
            put_ahead(kick_mate, 6400, true);
            // The rating of a kick to him draws: the case asks what it means.
            const uint32_t before = m.random_state_a;
            int32_t kind = 0;
            const auto ahead = static_cast<uint8_t>(vector_angle(kick_mate->x - taker->x, kick_mate->y - taker->y));
            disposal_option_to_man(taker, kick_mate, &kind, kick_range(taker), ahead);
            ASSERT_NE(m.random_state_a, before) << "the rating draws";
            m.random_state_a = before;
        }
        const uint32_t draws = m.random_state_a;
        EXPECT_EQ(owed(), worded(c.keys, c.buttons));
        EXPECT_EQ(kick_would_go(taker), z_named);
        EXPECT_EQ(m.random_state_a, draws) << "asking changed nothing";
        EXPECT_EQ(taker->target_man, nullptr) << "asking changed nothing";
        kick_or_pass(taker); // Z's handler
        if (z_named) {
            EXPECT_EQ(taker->action, ACT_KICK);
            EXPECT_EQ(taker->target_man, c.around == ZNamedCase::GOAL ? nullptr : kick_mate);
        } else {
            EXPECT_NE(taker->action, ACT_KICK) << "Z does nothing";
            EXPECT_EQ(m.match_state, c.state);
        }
    }
    pad.kind = CONTROLLER_JOYSTICK;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HumanMarkZNamed,
    ::testing::Values(
        ZNamedCase{"mark, nobody", MARK, 3720, ZNamedCase::NOBODY, TEXT_YOUR_MARK_NO_DISPOSAL,
                   TEXT_YOUR_MARK_NO_DISPOSAL},
        ZNamedCase{"mark, a handball only", MARK, 3720, ZNamedCase::HANDBALL_MATE, TEXT_YOUR_MARK_NO_KICK,
                   TEXT_YOUR_MARK_NO_KICK_BUTTONS},
        ZNamedCase{"mark, a kick only", MARK, 3720, ZNamedCase::KICK_MATE, TEXT_YOUR_MARK_NO_HANDBALL,
                   TEXT_YOUR_MARK_NO_HANDBALL_BUTTONS},
        ZNamedCase{"mark, both", MARK, 3720, ZNamedCase::BOTH_MATES, TEXT_YOUR_MARK, TEXT_YOUR_MARK_BUTTONS},
        ZNamedCase{"mark, at goal", MARK, 3720, ZNamedCase::GOAL, TEXT_YOUR_MARK_NO_HANDBALL,
                   TEXT_YOUR_MARK_NO_HANDBALL_BUTTONS},
        ZNamedCase{"mark, a kick to a man on the run", MARK, 3720, ZNamedCase::RUNNING_KICK_MATE,
                   TEXT_YOUR_MARK_NO_HANDBALL, TEXT_YOUR_MARK_NO_HANDBALL_BUTTONS},
        ZNamedCase{"time up, nobody", MARK, 0, ZNamedCase::NOBODY, TEXT_MARK_ENDS_QUARTER_NO_KICK,
                   TEXT_MARK_ENDS_QUARTER_NO_KICK_BUTTONS},
        ZNamedCase{"time up, a handball only", MARK, 0, ZNamedCase::HANDBALL_MATE, TEXT_MARK_ENDS_QUARTER_NO_KICK,
                   TEXT_MARK_ENDS_QUARTER_NO_KICK_BUTTONS},
        ZNamedCase{"time up, a kick", MARK, 0, ZNamedCase::KICK_MATE, TEXT_MARK_ENDS_QUARTER,
                   TEXT_MARK_ENDS_QUARTER_BUTTONS},
        ZNamedCase{"time up, at goal", MARK, 0, ZNamedCase::GOAL, TEXT_MARK_ENDS_QUARTER,
                   TEXT_MARK_ENDS_QUARTER_BUTTONS},
        ZNamedCase{"played on, nobody", ADVANTAGE, 3720, ZNamedCase::NOBODY, TEXT_PLAYING_ON_NO_DISPOSAL,
                   TEXT_PLAYING_ON_NO_DISPOSAL_BUTTONS},
        ZNamedCase{"played on, a handball only", ADVANTAGE, 3720, ZNamedCase::HANDBALL_MATE, TEXT_PLAYING_ON_NO_KICK,
                   TEXT_PLAYING_ON_NO_KICK_BUTTONS},
        ZNamedCase{"played on, a kick only", ADVANTAGE, 3720, ZNamedCase::KICK_MATE, TEXT_PLAYING_ON_NO_HANDBALL,
                   TEXT_PLAYING_ON_NO_HANDBALL_BUTTONS},
        ZNamedCase{"played on, 8 s left, nobody", ADVANTAGE, 496, ZNamedCase::NOBODY,
                   TEXT_TIME_UP_PLAYING_ON_NO_DISPOSAL, TEXT_TIME_UP_PLAYING_ON_NO_DISPOSAL},
        ZNamedCase{"played on, 8 s left, a handball only", ADVANTAGE, 496, ZNamedCase::HANDBALL_MATE,
                   TEXT_TIME_UP_PLAYING_ON_NO_KICK, TEXT_TIME_UP_PLAYING_ON_NO_KICK_BUTTONS}),
    [](const ::testing::TestParamInfo<ZNamedCase>& info) {
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    });

// Z at his mark as his catch carries him on along the flank boundary, his
// kick along the line back to his mark (his set kick): begun there on the
// move, its stride takes him on over the boundary before the ball leaves his
// foot. It waits, as he pressed it, until he has come to a stop, and goes to
// the man he chose, still his set kick, the ball let go inside the ground.
// Standing there, or running in the middle of the ground, it goes at once.
TEST_F(HumanMatch, ZAtHisMarkWaitsTillTheKickLetsTheBallGoInside)
{
    const struct {
        const char* what;
        int16_t x, y; // for the home side playing to +x; mirrored in x for -x
        int32_t speed;
        bool waits;
    } cases[] = {
        {"carried on along the flank boundary", -12079, -13734, 26, true},
        {"standing by the flank boundary", -12079, -13734, 0, false},
        {"running in the middle of the ground", -12079, -3000, 26, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        afresh_to_open_play(CONTROLLER_JOYSTICK);
        if (HasFatalFailure()) return;
        MatchGlobals& m = match_globals;
        TeamRecord& home = team_records[0];
        const int32_t dir = home.side == 2 ? 1 : -1;
        PlayerSlot* taker = &home.slots[5];
        PlayerSlot* mate = &home.slots[4];
        // He marked 300 behind where he stands now, on his way along the
        // boundary away from it; the team-mate he kicks to lies back along
        // that line and in, the rest on the far flank out of reach.
        ASSERT_NO_FATAL_FAILURE(mark_by(taker, dir * (c.x + 300), c.y));
        taker->x = static_cast<int16_t>(dir * c.x);
        taker->y = c.y;
        for (PlayerSlot& other : home.slots)
            if (&other != taker) {
                other.x = other.target_x = static_cast<int16_t>(dir * (c.x + 300) + (&other - home.slots) * 300);
                other.y = other.target_y = 14000;
                other.speed = 0;
            }
        mate->x = mate->target_x = static_cast<int16_t>(taker->x + dir * 6000);
        mate->y = mate->target_y = static_cast<int16_t>(taker->y + 3000);
        const auto heading = static_cast<uint8_t>(vector_angle(-dir * 21, -6));
        taker->facing = taker->wanted_facing = heading;
        set_man_speed_fixed(taker, c.speed << 16);
        set_man_motion_fixed(taker, fixed_sin(heading, c.speed << 16), fixed_cos(heading, c.speed << 16));
        walking = true;
        frame(ACTION_1, 0); // Z
        EXPECT_EQ(m.match_state, c.waits ? MARK : ADVANTAGE) << "the kick waits while the catch carries him";
        for (int i = 0; i < 600 && m.ball_holder == taker; ++i)
            frame(0, 0);
        walking = false;
        ASSERT_EQ(m.ball_holder, nullptr) << "still held in state " << int(m.match_state);
        ASSERT_TRUE(ball_state.flight_flags & FLIGHT_KICKED);
        EXPECT_TRUE(in_field(ball_state.launch_x, ball_state.launch_y))
            << "let go at (" << ball_state.launch_x << ", " << ball_state.launch_y << ")";
        EXPECT_EQ(m.set_shot, 1) << "his set kick";
        EXPECT_EQ(m.play_on, 0);
        EXPECT_EQ(taker->target_man, mate);
    }
}

// At his mark near the quarter's end, what the prompt says before his press
// and after it, and what the press does. Once time is up the rules set no
// limit at the mark and the quarter's end waits for his kick (no siren): the
// prompt names Z's kick and the stick's end of the quarter. Z kicks, and the
// quarter ends once the kick has come down. A tap of the stick, or a run,
// plays on, and play on ends the quarter at once, the ball still his: no
// prompt offers him time. Before time-up a tap starts the set kick's 15
// seconds, which do not hold the quarter's end: with less of the quarter
// left the prompt says his time is nearly up, and the quarter ends when its
// time does, the ball in his hands. Our prompt shows as a banner all the
// while, as it does in the game: it holds nothing.
struct MarkNearTheEndCase {
    const char* what;
    int32_t clock; // as he marks; 0 with no time owed: time is up
    enum Press { KICK, TAP, RUN } press;
    enum After { NO_PROMPT, FIFTEEN_SECONDS, TIME_NEARLY_UP } after;
    bool ends_at_once;
};
void PrintTo(const MarkNearTheEndCase& c, std::ostream* os) { *os << c.what; }

class HumanMarkNearTheEnd : public HumanMatch, public ::testing::WithParamInterface<MarkNearTheEndCase> {};

TEST_P(HumanMarkNearTheEnd, ThePromptSaysWhatTheStickDoesAndOffersNoTimeThatIsNotThere)
{
    const MarkNearTheEndCase& c = GetParam();
    for (const int32_t kind : {CONTROLLER_JOYSTICK, CONTROLLER_KEYBOARD}) {
        SCOPED_TRACE(kind == CONTROLLER_JOYSTICK ? "pad" : "keys");
        afresh_to_open_play(kind);
        if (HasFatalFailure()) return;
        MatchGlobals& m = match_globals;
        TeamRecord& home = team_records[0];
        PlayerSlot* taker = &home.slots[5];
        ASSERT_NO_FATAL_FAILURE(mark_by(taker, 6000, 2000));
        m.period_clock = c.clock;
        m.stopped_time = 0;
        for (int i = 0; i < (c.clock ? 1 : 600); ++i) frame(0, 0);
        ASSERT_EQ(m.match_state, MARK) << "the mark waits for his press";
        const uint16_t before = owed();
        if (c.clock)
            EXPECT_NE(before, worded(TEXT_MARK_ENDS_QUARTER, TEXT_MARK_ENDS_QUARTER_BUTTONS)) << "time to play yet";
        else
            EXPECT_EQ(before, worded(TEXT_MARK_ENDS_QUARTER, TEXT_MARK_ENDS_QUARTER_BUTTONS));
        // The prompt stands on the banner, as the display shows it.
        m.prompt_banner = before;
        match_hooks.hud.message_banner_busy = [] { return int32_t{1}; };
        const uint8_t toward_goal = home.side == 2 ? 8 : 4;
        walking = true;
        std::vector<int> states{m.match_state};
        auto note = [&] {
            if (m.match_state != states.back())
                states.push_back(m.match_state);
        };
        switch (c.press) {
        case MarkNearTheEndCase::KICK: press(ACTION_1); break;
        case MarkNearTheEndCase::TAP: press(0, toward_goal); break;
        case MarkNearTheEndCase::RUN:
            for (int i = 0; i < 30 && m.match_state == MARK; ++i) frame(0, toward_goal);
            break;
        }
        note();
        const uint16_t after = owed();
        // The prompts of the 15 seconds and of their last 5, whatever Z and
        // X would do.
        const std::vector<uint16_t> fifteen_seconds{
            worded(TEXT_PLAYING_ON, TEXT_PLAYING_ON_BUTTONS),
            worded(TEXT_PLAYING_ON_NO_HANDBALL, TEXT_PLAYING_ON_NO_HANDBALL_BUTTONS),
            worded(TEXT_PLAYING_ON_NO_KICK, TEXT_PLAYING_ON_NO_KICK_BUTTONS),
            worded(TEXT_PLAYING_ON_NO_DISPOSAL, TEXT_PLAYING_ON_NO_DISPOSAL_BUTTONS)};
        const std::vector<uint16_t> time_nearly_up{
            worded(TEXT_TIME_UP_PLAYING_ON, TEXT_TIME_UP_PLAYING_ON_BUTTONS),
            worded(TEXT_TIME_UP_PLAYING_ON_NO_HANDBALL, TEXT_TIME_UP_PLAYING_ON_NO_HANDBALL_BUTTONS),
            worded(TEXT_TIME_UP_PLAYING_ON_NO_KICK, TEXT_TIME_UP_PLAYING_ON_NO_KICK_BUTTONS),
            TEXT_TIME_UP_PLAYING_ON_NO_DISPOSAL};
        auto one_of = [](const std::vector<uint16_t>& texts, uint16_t t) {
            return std::find(texts.begin(), texts.end(), t) != texts.end();
        };
        switch (c.after) {
        case MarkNearTheEndCase::NO_PROMPT: EXPECT_EQ(after, 0); break;
        case MarkNearTheEndCase::FIFTEEN_SECONDS: EXPECT_TRUE(one_of(fifteen_seconds, after)) << after; break;
        case MarkNearTheEndCase::TIME_NEARLY_UP: EXPECT_TRUE(one_of(time_nearly_up, after)) << after; break;
        }
        if (c.ends_at_once) {
            EXPECT_EQ(m.match_state, FULL_TIME) << "play on ends the quarter at once";
            EXPECT_EQ(m.last_ball_holder, taker) << "the ball still his";
            EXPECT_FALSE(ball_state.flight_flags & FLIGHT_KICKED) << "no kick";
        } else if (c.press == MarkNearTheEndCase::KICK) {
            for (int i = 0; i < 3000 && m.match_state != FULL_TIME; ++i) {
                frame(0, 0);
                note();
            }
            EXPECT_EQ(m.match_state, FULL_TIME) << "his kick ended the quarter";
            EXPECT_NE(std::find(states.begin(), states.end(), int(SET_KICK_FLIGHT)), states.end()) << "by his kick";
        } else if (c.after == MarkNearTheEndCase::TIME_NEARLY_UP) {
            // He stands with the ball; the quarter ends with its time.
            for (int i = 0; i < 2 * c.clock && m.match_state == ADVANTAGE; ++i) {
                frame(0, 0);
                EXPECT_FALSE(one_of(fifteen_seconds, owed())) << "no time offered that is not there";
            }
            EXPECT_EQ(m.match_state, FULL_TIME) << "the quarter ended with its time";
            EXPECT_EQ(m.last_ball_holder, taker) << "the ball his";
        }
        walking = false;
        clear_match_hooks();
    }
    pad.kind = CONTROLLER_JOYSTICK;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HumanMarkNearTheEnd,
    ::testing::Values(
        MarkNearTheEndCase{"time up, Z", 0, MarkNearTheEndCase::KICK, MarkNearTheEndCase::NO_PROMPT, false},
        MarkNearTheEndCase{"time up, a tap", 0, MarkNearTheEndCase::TAP, MarkNearTheEndCase::NO_PROMPT, true},
        MarkNearTheEndCase{"time up, a run", 0, MarkNearTheEndCase::RUN, MarkNearTheEndCase::NO_PROMPT, true},
        MarkNearTheEndCase{"8 s left, a tap", 496, MarkNearTheEndCase::TAP, MarkNearTheEndCase::TIME_NEARLY_UP,
                           false},
        MarkNearTheEndCase{"a minute left, a tap", 3720, MarkNearTheEndCase::TAP,
                           MarkNearTheEndCase::FIFTEEN_SECONDS, false}),
    [](const ::testing::TestParamInfo<MarkNearTheEndCase>& info) {
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    });

// A person's kick-out to a receiver, played as it is shown: his plan, a
// button for the man to kick to, then left to the countdown (the display
// kicks for him when its bars are full; here the test does, as it would).
// The computer's team against it has not drawn its plan by then (its draw
// waits for the kicking plan, which moves the kick-out on at once): it
// stands in the first. The countdown is the receiver's slack; his receivers
// lead a second after it opens, the kick's clock started then; and the ball
// comes down into play, or into a mark.
struct ReceiverCase {
    int plan;
    uint32_t button;
};
void PrintTo(const ReceiverCase& c, std::ostream* os) { *os << "plan " << c.plan << " button " << c.button; }

class HumanKickOutReceiver : public HumanMatch, public ::testing::WithParamInterface<ReceiverCase> {};

TEST_P(HumanKickOutReceiver, HisKickOutToAReceiverGoesAsItIsShown)
{
    const ReceiverCase c = GetParam();
    MatchGlobals& m = match_globals;
    TeamRecord& home = team_records[0];
    TeamRecord& away = team_records[1];
    to_open_play();
    if (HasFatalFailure()) return;
    script_kick_through(&away.slots[3], FLIGHT_BEHIND);
    frame(0, 0);
    walking = true;
    for (int i = 0; i < 4000 && !kick_out_kicker_ready(); ++i) frame(0, 0);
    ASSERT_TRUE(kick_out_kicker_ready());
    for (int i = 0; i < 60; ++i) frame(0, 0);
    for (int step = 0; step < 8 && home.setup_choice != c.plan; ++step) press(0, 8);
    press(ACTION_2);
    ASSERT_TRUE(home.setup_chosen);
    ASSERT_GE(m.match_state, KICK_OUT_FORMING_FIRST);
    EXPECT_EQ(away.setup_chosen, 0) << "the computer had not drawn";
    EXPECT_EQ(away.setup_choice, 0) << "it stands in the first plan";
    static int32_t length, opened_at, slack;
    length = -1;
    match_hooks.hud.open_side_panel = [](int32_t l) {
        length = l;
        opened_at = match_globals.period_clock;
        // The receiver's slack to the option's point, as the rules have it
        // while the men stand formed.
        TeamRecord& home = team_records[0];
        const FormationSpot point = kickout_option_point(home.setup_choice, home.option_choice);
        slack = kick_out_slack(kickout_receiver(&home, home.setup_choice, home.option_choice), point.x, point.y);
    };
    press(c.button);
    PlayerSlot* kicker = m.controlled_man_a;
    PlayerSlot* receiver = kickout_receiver(&home, c.plan, home.option_choice);
    ASSERT_NE(receiver, nullptr);
    for (int i = 0; i < 3000 && (m.match_state & 1); ++i) frame(0, 0);
    EXPECT_EQ(length, slack > 0 ? slack : 62) << "the countdown opened";
    int32_t led_at = -1;
    bool kicked = false;
    for (int i = 0; i < 3000 && !(kicked && (m.ball_holder || ball_state.bounce_count)) && m.match_state != FREE_KICK;
         ++i) {
        if (!kicked && length > 0 && std::abs(m.period_clock - opened_at) > 2 * length)
            set_restart_target(kicker);
        frame(0, 0);
        if (led_at < 0 && receiver->action == ACT_MEET_BALL)
            led_at = std::abs(m.period_clock - opened_at);
        kicked = kicked || (ball_state.flight_flags & FLIGHT_KICKED);
    }
    EXPECT_EQ(led_at, KICK_OUT_PERSON_LEAD_DELAY + 1) << "he led a second after the countdown opened";
    ASSERT_TRUE(kicked);
    EXPECT_EQ(m.last_kicker, kicker);
    for (int i = 0; i < 60 && m.match_state != PLAY_ON && m.match_state != MARK && m.match_state != FREE_KICK; ++i)
        frame(0, 0);
    EXPECT_TRUE(m.match_state == PLAY_ON || m.match_state == MARK) << int(m.match_state);
}

// A man of a person's team he does not steer marks his kick-out (here put
// under the ball as it comes down, wherever the kick found him: in no group,
// in a group without a device, or in the person's). The mark's upkeep hands
// him to the person, who then steers him; the mark waits on his press
// untimed (the set kick's time limit runs only once he plays on), and all the
// while the prompt says what the presses at a mark do, shown again each time
// its banner has gone.
TEST_F(HumanMatch, ATeamMateWhoMarksHisKickOutIsHisToPlayAndIsAskedToPress)
{
    MatchGlobals& m = match_globals;
    enum Where { NO_GROUP, COMPUTER_GROUP, HIS_GROUP };
    for (const Where where : {NO_GROUP, COMPUTER_GROUP, HIS_GROUP}) {
        SCOPED_TRACE(int(where));
        start(MatchRunSettings{});
        walking = false;
        TeamRecord& home = team_records[0];
        to_open_play();
        if (HasFatalFailure()) return;
        script_kick_through(&home.other_team->slots[3], FLIGHT_BEHIND);
        frame(0, 0);
        walking = true;
        for (int i = 0; i < 4000 && !kick_out_kicker_ready(); ++i) frame(0, 0);
        ASSERT_TRUE(kick_out_kicker_ready());
        for (int i = 0; i < 60; ++i) frame(0, 0);
        for (int step = 0; step < 8 && home.setup_choice != 6; ++step) press(0, 8);
        press(ACTION_2);
        press(ACTION_2);
        PlayerSlot* receiver = kickout_receiver(&home, 6, home.option_choice);
        ASSERT_NE(receiver, nullptr);
        for (int i = 0; i < 3000 && (m.match_state & 1); ++i) frame(0, 0);
        press(ACTION_2); // the kick, at once
        for (int i = 0; i < 300 && !(ball_state.flight_flags & FLIGHT_KICKED); ++i) frame(0, 0);
        ASSERT_TRUE(ball_state.flight_flags & FLIGHT_KICKED);
        if (where == COMPUTER_GROUP)
            into_computer_group(receiver);
        else if (where == HIS_GROUP)
            team_contests_clear(receiver);
        else if (receiver->contest_group)
            contest_clear(receiver->contest_group);
        ASSERT_EQ(pad.men[0] == receiver, where == HIS_GROUP);
        for (int i = 0; i < 400 && !m.ball_holder; ++i) {
            receiver->x = ball_state.landing_x;
            receiver->y = ball_state.landing_y;
            receiver->target_x = receiver->x;
            receiver->target_y = receiver->y;
            if (ball_state.z < (300 << 16) && ball_state.vz < 0)
                give_ball_to(receiver);
            else
                frame(0, 0);
        }
        ASSERT_EQ(m.match_state, MARK);
        EXPECT_EQ(m.controlled_man_a, receiver);
        EXPECT_EQ(pad.men[0], receiver) << "the person plays the man who marked";
        count_banners();
        int asked = 0;
        for (int i = 0; i < 1500; ++i) {
            banner_left -= banner_left > 0;
            frame(0, 0);
            // Z and X named as they would go, as the men move about him.
            const uint16_t now = owed();
            asked += now == TEXT_YOUR_MARK_BUTTONS || now == TEXT_YOUR_MARK_NO_HANDBALL_BUTTONS ||
                     now == TEXT_YOUR_MARK_NO_KICK_BUTTONS || now == TEXT_YOUR_MARK_NO_DISPOSAL;
        }
        EXPECT_EQ(m.match_state, MARK) << "25 s on, still waiting on him";
        EXPECT_EQ(asked, 1500) << "asked all the while";
        EXPECT_GE(banners_opened, 6) << "the prompt shown again each time it had gone";
    }
}

const ReceiverCase receiver_cases[] = {
    {1, ACTION_2}, {1, ACTION_3}, {1, ACTION_4}, {5, ACTION_2}, {5, ACTION_3}, {5, ACTION_4}, {6, ACTION_2}, {6, ACTION_3},
};
INSTANTIATE_TEST_SUITE_P(Cases, HumanKickOutReceiver, ::testing::ValuesIn(receiver_cases));


// Encroaching on a set kick is paid for a man's own move in toward the
// kicker, more than 128 nearer his present place, and for that alone: a man
// left standing beside the kicker, one whom the kicker walks up to (after
// his own drift in, or with a step of a few units as he comes), or one
// moving away (toward the mark, too, as the run-up comes up behind him) is
// not paid against; one who walks in is, in the person's group as in one of
// the computer's. Each man stands where the set kick finds him, the kicker's
// man on the mark just in front of him, and the rules' check runs after each
// step of the scene.
// Man 0 of a team with four interchange men (22 in use, the slots beyond
// zeroed) keeps his own stand point.
TEST_F(HumanMatch, EncroachingIsPaidForMovingInOnly)
{
    enum class SetBy { free_kick, mark, kick_out };
    struct Step {
        int16_t man_y, kicker_y; // from the mark, along y
    };
    struct Scene {
        const char* what;
        int slot;         // the man's, in the offending team
        int16_t man_set_y; // where he stands as the set kick is set
        std::vector<Step> steps;
        bool paid;
    };
    const Scene scenes[] = {
        {"standing beside the kicker", 6, 500, {{500, 0}}, false},
        {"standing as the kicker walks to him", 6, 900, {{900, 100}, {900, 200}, {900, 300}}, false},
        {"walking in to the kicker", 6, 2500, {{1500, 0}, {500, 0}}, true},
        {"having walked in, standing as the kicker walks to him", 6, 2500, {{1500, 0}, {1500, 0}, {1500, 1000}}, false},
        {"stepping a few units in as the kicker walks to him", 6, 900,
         {{900, 100}, {900, 200}, {900, 300}, {893, 300}}, false},
        {"moving away from the kicker", 6, 400, {{600, 0}}, false},
        {"walking to the mark as the kicker's run-up comes up behind him", 6, -400,
         {{-380, -1000}, {-360, -900}, {-340, -800}}, false},
        {"man 0, standing beside the kicker", 0, 500, {{500, 0}}, false},
    };
    const std::pair<SetBy, const char*> sets[] = {
        {SetBy::free_kick, "free kick"}, {SetBy::mark, "mark"}, {SetBy::kick_out, "kick-out"}};
    for (const auto& [set_by, set_name] : sets)
        for (const bool person : {true, false})
            for (const Scene& c : scenes) {
                SCOPED_TRACE(std::string(set_name) + (person ? ", the person's man " : ", the computer's man ") + c.what);
                start(MatchRunSettings{});
                MatchGlobals& m = match_globals;
                ASSERT_EQ(m.men_per_team, 22) << "four interchange men: the last two slots unused";
                TeamRecord& home = team_records[0];
                ASSERT_EQ(home.human_count, 1);
                TeamRecord& kicking = person ? *home.other_team : home;
                TeamRecord& offending = *kicking.other_team;
                PlayerSlot* kicker = &kicking.slots[5];
                PlayerSlot* man = &offending.slots[c.slot];
                PlayerSlot* on_mark = &offending.slots[7];
                for (ContestGroup& g : controllers) contest_clear(&g);
                const int16_t kx = kicking.side == 2 ? 12000 : -12000;
                kicker->x = kx, kicker->y = 0;
                on_mark->x = kx, on_mark->y = -100;
                man->x = kx, man->y = c.man_set_y;
                m.awarded_side = kicking.side;
                m.offending_side = offending.side;
                m.mark_x = kx, m.mark_y = 0;
                give_ball_to(kicker);
                switch (set_by) {
                case SetBy::free_kick:
                    award_free_kick(kicker, FREE_KICK_RUNNING_TOO_FAR);
                    m.match_state = MARK_KICK_PENDING;
                    break;
                case SetBy::mark:
                    award_mark();
                    m.match_state = MARK_KICK_PENDING;
                    break;
                case SetBy::kick_out:
                    m.controlled_man_a = kicker;
                    m.controlled_man_b = on_mark;
                    m.mark_x = static_cast<int16_t>(kx + (kx > 0 ? 2048 : -2048)); // the set-up moves it in
                    m.match_state = BEHIND;
                    set_match_state(KICK_OUT_SETUP);
                    break;
                }
                ASSERT_EQ(m.controlled_man_a, kicker);
                ASSERT_EQ(m.controlled_man_b, on_mark);
                ASSERT_EQ(m.mark_x, kx);
                const uint8_t state = m.match_state;
                for (size_t i = 0; i < c.steps.size(); ++i) {
                    const Step& step = c.steps[i];
                    // In a group that keeps him facing the kicker: the
                    // person's pad's, with the stick let go, or one of the
                    // computer's (the rules' upkeep may have taken him out).
                    if (person) {
                        pad.men[0] = man;
                        man->contest_group = &pad;
                    } else if (!man->contest_group) {
                        into_computer_group(man);
                    }
                    ASSERT_NE(man->contest_group, nullptr);
                    man->y = step.man_y;
                    kicker->y = step.kicker_y;
                    man->contest_group->menu_scratch = vector_angle(kicker->x - man->x, kicker->y - man->y);
                    man->ball_distance = static_cast<uint16_t>(std::abs(step.man_y - step.kicker_y));
                    update_match_flow();
                    if (i + 1 < c.steps.size()) {
                        ASSERT_EQ(int(m.match_state), int(state)) << "paid early, at step " << i;
                    }
                }
                if (c.paid) {
                    EXPECT_EQ(int(m.match_state), FREE_KICK);
                    EXPECT_EQ(int(m.free_kick_kind), FREE_KICK_ENCROACHING);
                    EXPECT_EQ(m.offender, man);
                    EXPECT_EQ(m.awarded_side, kicking.side);
                } else {
                    EXPECT_EQ(int(m.match_state), int(state)) << "the set kick goes on";
                    EXPECT_NE(int(m.free_kick_kind), FREE_KICK_ENCROACHING);
                }
                if (man->contest_group)
                    contest_clear(man->contest_group);
            }
}

} // namespace
