/*
 * Checks the screens that edit the player's options, and how their values pass between
 * user_settings, game_settings and each screen's own state. Some tests call a screen's open,
 * cycle, commit and close functions directly; others run the whole screen loop with a
 * PointerScript callback that looks at a chosen frame and then ends the screen through Esc or
 * front_end_state.result. The two settings stores can hold different values for one option, so
 * several tests check both. The fixture saves them, starts user_settings from its defaults and
 * puts both back.
 */
#include "control_fixture.h"

#include "frontend/hints.h"
#include "frontend/settings_screens.h"
#include "match/match_records.h"
#include "platform/language.h"
#include "platform/settings.h"
#include "display/replay.h"

#include <cstring>
#include <string>

namespace {

struct SettingsScreens : Controls {
    settings_record saved{};
    GameSettings saved_game{};
    int32_t saved_joysticks = 0;
    void SetUp() override
    {
        Controls::SetUp();
        // The copy must be taken before default_settings below overwrites the record, or TearDown
        // would restore the defaults instead.
        std::memcpy(&saved, &user_settings, sizeof saved);
        saved_game = game_settings;
        saved_joysticks = joystick_controllers;
        default_settings(user_settings);
        reset_settings_screens();
        install_common_frames();
        install_control_frames();
        prepare_settings_screens();
    }
    void TearDown() override
    {
        reset_settings_screens();
        std::memcpy(&user_settings, &saved, sizeof user_settings);
        game_settings = saved_game;
        joystick_controllers = saved_joysticks;
        Controls::TearDown();
    }
};

TEST_F(SettingsScreens, FightsLevelsHaveTheirWords)
{
    // The levels sit on the edges of the bands: 1 and 10 share a text, 11 starts the next, and 95
    // and 99 share another. A level below zero gets the same words as 100, with its own number
    // kept in front.
    const struct {
        int32_t level;
        const char* text;
    } cases[] = {{0, "0 - Pacifists Convention"},      {1, "1 - All Mouth"},
                 {10, "10 - All Mouth"},               {11, "11 - Half Hearted Pushing"},
                 {95, "95 - Last Match Of The Season"}, {99, "99 - Last Match Of The Season"},
                 {100, "100 - Forget The Ball"},        {-3, "-3 - Forget The Ball"}};
    for (const auto& c : cases) {
        char text[64];
        fights_level_text(c.level, text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
}

TEST_F(SettingsScreens, OptionsCycleWithinTheirRangesAndTheMoonFixesThree)
{
    match_settings_open(nullptr);
    MatchSettingsScreen& ms = match_settings_state;
    for (int i = 0; i < 7; ++i) cycle_match_option(OPT_QUARTER);
    EXPECT_STREQ(ms.value_text[OPT_QUARTER], "4 minutes");
    // Starting from choice 1, four steps give 2, 3, 4 and then 1 again: the wrap skips 0, which is
    // "Empty". The men option below wraps from 3 to 1 in the same way.
    ms.choice[OPT_PEEL_1] = 1;
    std::string seen;
    for (int i = 0; i < 4; ++i) {
        cycle_match_option(OPT_PEEL_1);
        seen += std::string(ms.value_text[OPT_PEEL_1]) + ",";
    }
    EXPECT_EQ(seen, "Two,Three,Four,One,") << "Empty is never reached";
    ms.choice[OPT_MEN_2] = 3;
    cycle_match_option(OPT_MEN_2);
    EXPECT_EQ(ms.choice[OPT_MEN_2], 1);
    // The flag is set by hand, so the texts are rebuilt with an explicit call further down. While
    // it is set, cycling leaves the weather choice where it was.
    ms.moon = 1;
    const int32_t weather = ms.choice[OPT_WEATHER];
    cycle_match_option(OPT_WEATHER);
    EXPECT_EQ(ms.choice[OPT_WEATHER], weather);
    refresh_match_setting_texts();
    EXPECT_STREQ(ms.value_text[OPT_TIME], "Earthrise");
    EXPECT_STREQ(ms.value_text[OPT_WEATHER], "What weather?");
    EXPECT_STREQ(ms.value_text[OPT_LOCATION], "On the Moon");
    match_settings_close(nullptr);
}

TEST_F(SettingsScreens, TheUnplacedOptionIconsCycleTheirTextsAndStoreNothing)
{
    // Byte copies, so that padding counts too.
    unsigned char before[sizeof user_settings], game_before[sizeof game_settings];
    std::memcpy(before, &user_settings, sizeof before);
    std::memcpy(game_before, &game_settings, sizeof game_before);
    std::string crowd;
    for (int i = 0; i < 5; ++i) {
        // The click goes through the icon's own handler, which also proves that the icon is wired
        // to its option. The switch below is stepped by a direct call.
        spare_option_icons[SPARE_CROWD_SIZE].states[ICON_CLICKED].handler(nullptr, nullptr, nullptr);
        crowd += std::string(spare_option_text[SPARE_CROWD_SIZE]) + ",";
    }
    EXPECT_EQ(crowd, "Massive,Miniscule,Small,Medium,Large,");
    std::string sw;
    for (int i = 0; i < 3; ++i) {
        cycle_spare_option(SPARE_SWITCH_2);
        sw += std::string(spare_option_text[SPARE_SWITCH_2]) + ",";
    }
    EXPECT_EQ(sw, "On,Off,On,");
    EXPECT_STREQ(spare_option_text[SPARE_SWITCH_1], "Off") << "each switch keeps its own choice";
    cycle_spare_option(SPARE_OPTIONS);
    // An index of -1 names no option. The call comes before the comparisons, so a stray write into
    // either settings record would show there.
    cycle_spare_option(-1);
    EXPECT_EQ(std::memcmp(before, &user_settings, sizeof before), 0);
    EXPECT_EQ(std::memcmp(game_before, &game_settings, sizeof game_before), 0);
    // Three steps leave this switch at "On". Its choice and its text are separate variables, so
    // both are put back.
    spare_option_choice[SPARE_SWITCH_2] = 0;
    std::snprintf(spare_option_text[SPARE_SWITCH_2], sizeof spare_option_text[SPARE_SWITCH_2], "Off");
    spare_option_choice[SPARE_CROWD_SIZE] = 0;
}

TEST_F(SettingsScreens, MatchSettingsOpenWithTheDemoLocksAndCommitTheChoices)
{
    // The starting values lie where opening or cycling must change them: 512 k is raised to 1024,
    // fights 250 is cut to 100, and the push option goes from 0 to 1.
    user_settings.replay_buffer_size = 512u << 10;
    user_settings.fights_level = 250;
    user_settings.push_in_back_infringements = 0;
    free_replay_node();
    match_settings_open(nullptr);
    MatchSettingsScreen& ms = match_settings_state;
    EXPECT_EQ(ms.replay_kb, 1024) << "512 k opens as 1024";
    // The larger size, 1 << 20 bytes or 1024 k, is in the settings as soon as the screen opens,
    // before anything is committed.
    EXPECT_EQ(user_settings.replay_buffer_size, 1u << 20);
    EXPECT_EQ(ms.fights, 100);
    EXPECT_EQ(user_settings.weather_selection, 3u);
    EXPECT_EQ(user_settings.location, 2u);
    EXPECT_EQ(ms.values[OPT_QUARTER]->flags & ICON_FOCUSABLE, 0) << "the locked options cannot be chosen";
    EXPECT_NE(ms.values[OPT_PUSH]->flags & ICON_FOCUSABLE, 0);
    cycle_match_option(OPT_PUSH);
    cycle_match_option(OPT_QUARTER);
    // Written straight into the screen's state in place of moving a control; nothing reaches
    // user_settings until the commit below.
    ms.fights = 40;
    commit_match_settings(nullptr, nullptr, nullptr);
    EXPECT_EQ(user_settings.push_in_back_infringements, 1u);
    EXPECT_EQ(user_settings.quarter_length, 6u) << "the settings keep the minutes chosen";
    EXPECT_EQ(game_settings.quarter_length, 4) << "the match plays four";
    EXPECT_EQ(user_settings.fights_level, 40u);
    EXPECT_EQ(user_settings.replay_buffer_size, 1u << 20);
    // A recorded frame needs its data and a node, so the capacity is the byte size divided by both
    // sizes together, rounded down.
    EXPECT_EQ(replay_buffer.capacity, (1u << 20) / (REPLAY_FRAME_SIZE + REPLAY_NODE_SIZE));
    // The commit has set up the replay buffer, so the test releases it before leaving.
    free_replay_node();
    match_settings_close(nullptr);
    EXPECT_EQ(active_icon_table.count, 0);
}

TEST_F(SettingsScreens, DifficultyScalesFromTheGameTypesBase)
{
    game_type_open(nullptr);
    // Set after the opening, so that opening cannot replace it. Closing combines it with the game
    // type in front_end_state.result: the same 50 is stored as 80 for result 8 and as 50 for
    // result 11.
    game_type_state.difficulty = 50;
    front_end_state.result = 8; // Premiership
    game_type_close(nullptr);
    EXPECT_EQ(user_settings.difficulty, 80u);
    game_type_open(nullptr);
    game_type_state.difficulty = 50;
    front_end_state.result = 11; // Training
    game_type_close(nullptr);
    EXPECT_EQ(user_settings.difficulty, 50u);
}

TEST_F(SettingsScreens, TheGameTypeScreenOffersOnlyExhibition)
{
    PointerScript::start([](menu_screen* s, int f) {
        if (s != &game_type_screen) return;
        if (f == 2) {
            for (int32_t r : {11, 7, 8, 9}) {
                // Stays false when no icon has the code, so a missing game type fails the test
                // just as a selectable one does.
                bool found = false;
                for (const IconSlot& slot : active_icon_table.slots)
                    if (slot.icon && slot.icon->result_code == r) found = !(slot.icon->flags & ICON_FOCUSABLE);
                EXPECT_TRUE(found) << r;
            }
            EXPECT_STREQ(game_type_state.left_text, "Medium") << "Exhibition holds the focus";
        }
        // Esc waits for the frame after the checks, so the icons are looked at while the screen is
        // still running.
        if (f == 3) key_state[KEY_ESCAPE] = 0x80;
    });
    run_front_end_screen(&game_type_screen);
    EXPECT_EQ(front_end_state.result, 2);
    EXPECT_EQ(user_settings.difficulty, 50u) << "Back: the base 0 and the slider's 50";
}

TEST_F(SettingsScreens, InGameOptionsStepThroughTheirRowsAndStoreOnAccept)
{
    // The index counts from 0, and an unknown text also gives 0, the same answer as the row's
    // first choice.
    EXPECT_EQ(option_index(3, "Player in Possession"), 2);
    EXPECT_EQ(option_index(3, "Nothing like it"), 0);
    game_settings.team_options[0].name_display = 2; // "Human Controlled"
    // The two stores start out different, so the check after the commit shows which way the value
    // was copied: the match's 0 replaces the user's 1.
    game_settings.team_options[1].auto_bounce = 0;
    user_settings.team[1].auto_bounce = 1;
    in_game_options_open(nullptr);
    EXPECT_STREQ(option_row_title(1), (std::string(get_text(static_cast<uint16_t>(game_settings.home_team))) + " Auto-Offload").c_str());
    // Row 3's value, and a value whose text is not in its row.
    A_LIST_CONTROL* values = nullptr;
    for (A_LLIST_NODE* n = screen_list->first; n; n = n->next) (void)n;
    for (const IconSlot& slot : active_icon_table.slots) {
        if (!slot.icon || !slot.icon->record) continue;
        auto* s = static_cast<A_STRING_CONTROL*>(slot.icon->record);
        // Picks out row 3's value: a string that can take the focus and carries 3 as its user
        // value. Other slots are passed over.
        if (!(s->display.text_flags & ICON_FOCUSABLE) || s->settings.user_value != 3) continue;
        EXPECT_STREQ(s->settings.text, "Human Controlled");
        next_option_choice(nullptr, slot.icon, nullptr);
        EXPECT_STREQ(s->settings.text, "Player in Possession");
        next_option_choice(nullptr, slot.icon, nullptr);
        next_option_choice(nullptr, slot.icon, nullptr);
        EXPECT_STREQ(s->settings.text, "All Names") << "wraps to the first";
        // An unknown text counts as index 0, so one step leads to index 1, "Human Controlled".
        set_string_control_text(s, "Odd");
        next_option_choice(nullptr, slot.icon, nullptr);
        EXPECT_STREQ(s->settings.text, "Human Controlled") << "not in the row: the second choice";
        // The row runs "All Names", "Human Controlled", "Player in Possession", "Off". "Off" is
        // index 3, so the commit stores 4.
        set_string_control_text(s, "Off");
        values = list_record(s->self->parent);
    }
    // Without this, a row that was never found would skip the checks inside the loop and the test
    // would still pass.
    ASSERT_NE(values, nullptr);
    commit_in_game_options(nullptr, nullptr, nullptr);
    EXPECT_EQ(user_settings.team[0].displayed_player_name_state, 4u) << "stored as the index + 1";
    EXPECT_EQ(game_settings.team_options[0].name_display, 4) << "and in the match's switch";
    EXPECT_EQ(user_settings.team[1].auto_bounce, 0u) << "the auto-bounce switches are copied at open";
    in_game_options_close(nullptr);
}

TEST_F(SettingsScreens, WithoutJoysticksTheConfigurationMenuGreysTheirEntry)
{
    joystick_controllers = 0;
    std::string joystick_text;
    PointerScript::start([&](menu_screen* s, int f) {
        if (s != &configuration_screen) return;
        if (f == 2) {
            menu_icon* j = configuration_screen.entries[4].copy;
            // The text is copied into a string because the icon is the screen's working copy,
            // which does not outlast the run.
            joystick_text = j->text;
            EXPECT_EQ(j->flags & ICON_FOCUSABLE, 0);
        }
        if (f == 3) key_state[KEY_ESCAPE] = 0x80;
    });
    run_front_end_screen(&configuration_screen);
    EXPECT_EQ(joystick_text, "No Joystick");
    EXPECT_EQ(front_end_state.result, 1) << "Esc is the back icon's 1 here";
}

// Opening the in-game options notes which teams have a joystick or pad:
// the keyboard and the mouse do not count.
TEST_F(SettingsScreens, InGameOptionsNoteWhichTeamsHaveAJoystick)
{
    // The fixture saves just the joystick count, so this test keeps the other two controller
    // numbers and the sides itself.
    const int32_t saved_mouse = mouse_controller, saved_keyboard = keyboard_controller;
    int32_t saved_sides[CONTROLLER_RECORDS];
    for (int32_t r = 0; r < CONTROLLER_RECORDS; ++r) saved_sides[r] = controller_side(r);
    joystick_controllers = 2, mouse_controller = 2, keyboard_controller = 3;
    struct Case {
        int32_t sides[4]; // joysticks 0 and 1, mouse, keyboard
        uint8_t home, away;
    };
    // Side -1 is home, 1 is away and 0 is neither. The first case puts the mouse at home and the
    // keyboard away, and both flags must still be 0.
    const Case cases[] = {
        {{0, 0, -1, 1}, 0, 0},
        {{-1, 0, 0, 0}, 1, 0},
        {{0, 1, 0, -1}, 0, 1},
        {{1, -1, 0, 0}, 1, 1},
    };
    for (const Case& c : cases) {
        // Sides are set before the opening because that is when the flags are worked out.
        for (int32_t r = 0; r < 4; ++r) set_controller_side(r, c.sides[r]);
        in_game_options_open(nullptr);
        EXPECT_EQ(team_has_joystick[0], c.home) << c.sides[0] << " " << c.sides[1];
        EXPECT_EQ(team_has_joystick[1], c.away) << c.sides[0] << " " << c.sides[1];
        in_game_options_close(nullptr);
    }
    for (int32_t r = 0; r < CONTROLLER_RECORDS; ++r) set_controller_side(r, saved_sides[r]);
    mouse_controller = saved_mouse, keyboard_controller = saved_keyboard;
}

// The in-game options screen holds the busy flag while it runs; the
// configuration, game-type and hints screens clear it as they open.
TEST_F(SettingsScreens, TheBusyFlagIsHeldByInGameOptionsAndClearedByTheMenus)
{
    struct Case {
        const char* name;
        menu_screen* screen;
        uint8_t before, while_open, after;
    };
    // The starting value is the opposite of the one expected while open, so a screen that leaves
    // the flag alone fails.
    const Case cases[] = {
        {"in-game options", &in_game_options_screen, 0, 1, 0},
        {"configuration", &configuration_screen, 1, 0, 0},
        {"game type", &game_type_screen, 1, 0, 0},
        {"hints", &hints_screen, 1, 0, 0},
    };
    for (const Case& c : cases) {
        screen_busy_flag = c.before;
        // Neither flag value is -1, so the check also fails if the callback never reaches frame 2
        // of the right screen.
        int seen = -1;
        PointerScript::start([&](menu_screen* s, int f) {
            if (s != c.screen || f != 2) return;
            seen = screen_busy_flag;
            front_end_state.result = 2;
        });
        run_front_end_screen(c.screen);
        EXPECT_EQ(seen, c.while_open) << c.name;
        EXPECT_EQ(screen_busy_flag, c.after) << c.name;
    }
}

TEST_F(SettingsScreens, MatchOptionsShowTheGameSettingsAndCommitThemOnClose)
{
    // Ten is a length the match does not keep: closing the screen brings it to 4, as checked
    // below.
    game_settings.quarter_length = 10;
    game_settings.weather = 2;
    game_settings.game_speed = 1;
    PointerScript::start([](menu_screen* s, int f) {
        if (s != &match_options_screen || f != 3) return;
        // The weather select: one step on from "Wet".
        for (const IconSlot& slot : active_icon_table.slots) {
            // Empty slots and icons without text are skipped before the comparison, as strcmp
            // needs a real string.
            if (!slot.icon || !slot.icon->text || std::strcmp(slot.icon->text, "Weather") != 0) continue;
            auto* sel = static_cast<A_SELECT_CONTROL*>(slot.icon->record);
            EXPECT_EQ(sel->settings.current, 2);
            // The step is made from the select's own next icon, moving the weather from 2 to 3 in
            // the control; the settings are checked once the screen has closed.
            select_next_choice(nullptr, &sel->display.next_icon, nullptr);
        }
        front_end_state.result = 1;
    });
    run_front_end_screen(&match_options_screen);
    EXPECT_EQ(game_settings.weather, 3);
    // The new weather lands in both stores, and the game speed of 1 is kept in user_settings as
    // turbo_mode.
    EXPECT_EQ(user_settings.weather_selection, 3u);
    EXPECT_EQ(game_settings.quarter_length, 4);
    EXPECT_EQ(user_settings.turbo_mode, 1u);
}

} // namespace
