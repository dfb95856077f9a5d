// The match's hook table as the display installs it.
#include "../gl3d/clock_fixture.h"
#include "display/commentary.h"
#include "display/match_scene.h"
#include "gl3d/sprite_queue.h"
#include "display/hud.h"
#include "display/hud_draw.h"
#include "league/league_data.h"
#include "match/banners.h"
#include "match/headless_match.h"
#include "match/match_hooks.h"
#include "match/match_records.h"
#include "match/match_setup.h"
#include "platform/app_state.h"
#include "platform/memory.h"
#include "swrender/sw_resources.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(MatchHooks, TheTeardownFreesTheSoftwareBuffersAndTurnsTheQueuesBackOn)
{
    // The software path frees its match buffers; the 3D path leaves them.
    struct Case {
        uint32_t hardware;
        bool freed;
    } cases[] = {{1, false}, {0, true}};
    const uint32_t saved = use_3d_hardware;
    install_match_hooks();
    for (const Case& c : cases) {
        use_3d_hardware = c.hardware;
        disable_sprite_queue();
        disable_text_sprite_queue();
        sprite_scaling_work = static_cast<uint8_t*>(alloc_mem(64, "Sprite scaling buffer"));
        pitch_texture = static_cast<uint8_t*>(alloc_mem(64, "pitch"));
        presentation::release_match_resources();
        EXPECT_EQ(sprite_scaling_work == nullptr, c.freed);
        EXPECT_EQ(pitch_texture == nullptr, c.freed);
        free_first_match_buffer();
        free_ground_geometry_buffers();
        EXPECT_EQ(sprite_queue_enabled(), 1u) << "the queues are turned on again last";
        EXPECT_EQ(text_sprite_queue_enabled(), 1u);
    }
    use_3d_hardware = saved;
    clear_match_hooks();
}

// The kick panel's strength marker follows the meter, never standing still
// at the bar's start.
TEST(MatchHooks, TheKickPanelShowsTheMeter)
{
    install_match_hooks();
    match_globals.meter_value = 2560;
    match_globals.meter_max = 5120;
    match_globals.meter_aim_error = -16;
    float aim = -1, strength = -1, maximum = -1;
    presentation::kick_panel_values(&aim, &strength, &maximum);
    EXPECT_EQ(strength, 2560.0f);
    EXPECT_EQ(maximum, 5120.0f);
    EXPECT_EQ(aim, 50.0f) << "half the greatest error either way";
    match_globals.meter_value = match_globals.meter_max = match_globals.meter_aim_error = 0;
    clear_match_hooks();
}

// A set kick the person left for the pause menu comes back with its bar;
// no other set-up opens one, and a new match does not inherit the bar.
TEST(MatchHooks, AKickBarOpenAtTheLeaveComesBackOnlyWithThatMatch)
{
    install_match_hooks();
    struct Case {
        uint8_t mode;
        int32_t open;
    } cases[] = {{INIT_RELOAD_LINEUPS, 1}, {INIT_NEW_MATCH, 0}, {INIT_SWAP_ENDS, 0}};
    for (const Case& c : cases) {
        close_hud_panels();
        presentation::open_hud_panel();
        ASSERT_TRUE(presentation::kick_panel_open());
        presentation::mark_kick_panel_reopen();
        match_globals.init_mode = c.mode;
        presentation::close_hud_panels();
        EXPECT_FALSE(presentation::kick_panel_open()) << "the set-up clears the bars";
        presentation::reopen_kick_panel();
        EXPECT_EQ(presentation::kick_panel_open(), c.open) << "mode " << int(c.mode);
        close_hud_panels();
        match_globals.init_mode = INIT_RELOAD_LINEUPS;
        presentation::reopen_kick_panel();
        EXPECT_FALSE(presentation::kick_panel_open()) << "the mark is used once";
    }
    match_globals.init_mode = 0;
    clear_match_hooks();
}

// A scene cut turns the HUD's queues off while the screen is dark.
TEST(MatchHooks, ASceneCutTurnsTheQueuesOffAndOn)
{
    install_match_hooks();
    presentation::set_sprite_queues(false);
    EXPECT_EQ(sprite_queue_enabled(), 0u);
    EXPECT_EQ(text_sprite_queue_enabled(), 0u);
    presentation::set_sprite_queues(true);
    EXPECT_EQ(sprite_queue_enabled(), 1u);
    EXPECT_EQ(text_sprite_queue_enabled(), 1u);
    clear_match_hooks();
}

uint32_t& g_now = clock_fixture_now;

class ScreenTransitions : public ClockFixture {
protected:
    void SetUp() override
    {
        ClockFixture::SetUp();
        install_match_hooks();
    }
    void TearDown() override
    {
        clear_match_hooks();
        ClockFixture::TearDown();
    }
};

// A transition the match starts runs its time and holds the match while it
// does; it had ended as it started, so a cut or the leave never closed the
// picture. After the match the whole picture comes back.
TEST_F(ScreenTransitions, TheMatchsTransitionsRunTheirTimeAndTheWholePictureComesBack)
{
    presentation::start_transition(TRANSITION_TO_CENTRE, 1000, TRANSITION_CLOSING);
    EXPECT_EQ(presentation::hw_transition_running(), 1);
    g_now += 500;
    EXPECT_EQ(presentation::step_transition(), 0) << "half way";
    EXPECT_EQ(presentation::hw_transition_running(), 1);
    g_now += 500;
    EXPECT_EQ(presentation::step_transition(), 1);
    EXPECT_EQ(presentation::hw_transition_running(), 0);
    EXPECT_EQ(requested(), (std::vector<int32_t>{318, 238, 4, 4})) << "closed on its box";
    presentation::restore_transition_viewport();
    EXPECT_EQ(requested(), (std::vector<int32_t>{0, 0, 640, 480}));

    // An opening one grows the picture back from the strip.
    presentation::start_transition(TRANSITION_TO_BOTTOM, 1000, TRANSITION_OPENING);
    g_now += 1000;
    EXPECT_EQ(presentation::step_transition(), 1);
    EXPECT_EQ(requested(), (std::vector<int32_t>{0, 0, 640, 480}));
}

// The game's match is matchrun's: the same seed and settings play the same
// ticks under the display's hooks as under none (matchrun's), with the
// commentary's named men loaded or not (sound on or off). At a goal and at a
// spectacular mark the rules draw their random numbers by whether the man
// has a spoken name: the display answered from the names its commentary had
// loaded, and matchrun named no man, so a match with a named man's goal went
// another way in the game, and another way again with the sound off.
class GameAndMatchrun : public HeadlessMatch {
protected:
    // A match of one 2-minute period with a named man's goal or mark in it.
    static constexpr uint32_t SEED = 98;
    static constexpr int32_t CAP = 30000;
    struct Played {
        std::vector<uint32_t> digests; // every 256 ticks
        int32_t siren = 0;             // the tick full time came
        int32_t points[2] = {};
        int named = 0; // events said of a named man
    };
    static inline int named = 0;
    static inline void (*said)(CommentaryGroup, int32_t, int32_t, int32_t, int32_t, int32_t) = nullptr;
    // The match up to the siren of full time. After it the game waits for
    // its end banner to go before it leaves, and matchrun, with no banner,
    // does not: the match is over, and nothing of it is played in the wait.
    Played play(bool game, bool names_loaded)
    {
        MatchRunSettings s;
        s.seed = SEED;
        s.quarter_minutes = 2;
        start(s);
        if (game) {
            install_match_hooks();
            // No frame is drawn to step a screen transition.
            match_hooks.screen.start_transition = headless_presentation.screen.start_transition;
            match_hooks.screen.hw_transition_running = headless_presentation.screen.hw_transition_running;
        }
        for (int32_t club = 0; club < 16; ++club) {
            int32_t numbers[NAMED_PLAYERS];
            club_named_players(club, numbers);
            for (int32_t i = 0; i < NAMED_PLAYERS; ++i)
                named_players[club][i] = names_loaded ? numbers[i] : -1;
        }
        named = 0;
        said = match_hooks.commentary.commentate;
        match_hooks.commentary.commentate = [](CommentaryGroup g, int32_t ta, int32_t ma, int32_t tb, int32_t mb,
                                               int32_t priority) {
            named += g == COMMENT_GOAL_BY_NAMED_PLAYER || g == COMMENT_GOAL_BY_NAMED_CAPTAIN ||
                     g == COMMENT_SPECTACULAR_MARK_BY_NAMED ||
                     (g >= COMMENT_CLUB_PLAYERS_FIRST && g <= COMMENT_CLUB_PLAYERS_LAST);
            if (said)
                said(g, ta, ma, tb, mb, priority);
        };
        Played out;
        const auto over = [] { return match_globals.match_state == FULL_TIME || match_globals.match_state == FULL_TIME_EXIT; };
        for (int32_t ticks = 0; ticks < CAP && !over();) {
            if (headless_match_over() && !headless_match_resume())
                break;
            headless_match_tick();
            // A frame a tick, and the frame's step of the banner.
            if (game)
                update_message_banner();
            if (++ticks % 256 == 0 && !over())
                out.digests.push_back(headless_match_hash());
            out.siren = ticks;
        }
        out.points[0] = team_records[0].points;
        out.points[1] = team_records[1].points;
        out.named = named;
        return out;
    }
};

TEST_F(GameAndMatchrun, TheSameSeedPlaysTheSameMatch)
{
    const Played matchrun = play(false, false);
    ASSERT_LT(matchrun.siren, CAP) << "full time came";
    ASSERT_GT(matchrun.named, 0) << "the match holds a named man's goal or mark";
    for (const bool loaded : {true, false}) {
        SCOPED_TRACE(loaded ? "the game, sound on" : "the game, sound off");
        const Played game = play(true, loaded);
        EXPECT_EQ(game.digests, matchrun.digests);
        EXPECT_EQ(game.siren, matchrun.siren);
        EXPECT_EQ(game.points[0], matchrun.points[0]);
        EXPECT_EQ(game.points[1], matchrun.points[1]);
        EXPECT_EQ(game.named, matchrun.named);
    }
}

class NameLabels : public GlFixture {
protected:
    void SetUp() override
    {
        GlFixture::SetUp();
        saved_hardware = use_3d_hardware;
        use_3d_hardware = 1;
        install_match_hooks();
        reset_hud_draw();
        hud_capture = true;
        look_down_minus_z();
        set_player_name(&person, "Tolley");
        man.person = &person;
    }
    void TearDown() override
    {
        hud_capture = false;
        reset_hud_draw();
        reset_hud();
        match_globals.prompt_banner = 0;
        clear_match_hooks();
        use_3d_hardware = saved_hardware;
        GlFixture::TearDown();
    }
    uint32_t saved_hardware = 0;
    league_player person{};
    PlayerSlot man{};
};

// The frame's name labels are drawn: the ball holder's name (a club's
// usual choice) had no drawing behind it. Centred on his place, and none for
// a man behind the camera.
TEST_F(NameLabels, AMansNameIsCentredOnHisPlaceAndNotDrawnBehindTheCamera)
{
    man.model.x = 0;
    man.model.y = static_cast<int32_t>(-10 * 655.36);
    presentation::draw_man_name(&man);
    ASSERT_EQ(hud_drawn.size(), 1u);
    EXPECT_EQ(hud_drawn[0].text, "Tolley");
    EXPECT_EQ(hud_drawn[0].x, 320 - 6 * 8 / 2) << "centred: 8 pixels a letter while capturing";
    EXPECT_EQ(hud_drawn[0].y, 240);
    hud_drawn.clear();
    man.model.y = static_cast<int32_t>(10 * 655.36);
    presentation::draw_man_name(&man);
    EXPECT_TRUE(hud_drawn.empty());
}

// A prompt of ours must be read whole: while one shows, a name that would
// cross its lines (either of them, wherever its slide has them) is left out.
// A name clear of them, and any name over a banner of the match's own, stands
// where it always does.
TEST_F(NameLabels, ANameIsLeftOutOnlyWhereItWouldCrossOurPrompt)
{
    struct Case {
        const char* what;
        double sideways; // the man's place across the screen, metres
        int32_t line;    // the prompt's line the name's height is compared with
        int32_t below;   // that line's top, pixels below the name's top
        int32_t offset;  // the banner's slide
        bool ours;
        bool drawn;
    } cases[] = {
        {"across our prompt's line", 0, 1, 0, 0, true, false},
        {"across its second line", 0, 2, 0, 0, true, false},
        {"across its line half-way up its slide", 0, 1, 0, 40, true, false},
        {"across a banner of the match's own", 0, 1, 0, 0, false, true},
        {"a line's height above it", 0, 1, 24, 0, true, true},
        {"beside it", 6, 1, 0, 0, true, true},
    };
    const char* line_text = "Your set-up - up or down";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        man.model.x = static_cast<int32_t>(c.sideways * 655.36);
        man.model.y = static_cast<int32_t>(-10 * 655.36);
        reset_hud();
        hud_drawn.clear();
        presentation::draw_man_name(&man);
        ASSERT_EQ(hud_drawn.size(), 1u) << "drawn where no banner shows";
        const HudDrawn name = hud_drawn[0];
        if (c.sideways) {
            ASSERT_GT(name.x, 320 + 8 * 24 / 2 + 8) << "clear of the prompt's letters";
        }
        message_banner = MessageBanner{1, 2, c.offset, 0, 3};
        const int32_t top = name.y + c.below - c.offset;
        set_hud_text(0, c.line == 1 ? top : top - 60, line_text, 1);
        if (c.line == 2)
            set_hud_text(0, top, line_text, 2);
        match_globals.prompt_banner = c.ours ? TEXT_CHOOSE_SETUP : 0;
        hud_drawn.clear();
        presentation::draw_man_name(&man);
        EXPECT_EQ(hud_drawn.size(), c.drawn ? 1u : 0u);
    }
}

} // namespace
