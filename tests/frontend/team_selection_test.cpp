/*
 * Tests the exhibition and season team selection screens by running them with scripted input. The
 * run helper opens a screen and calls a test's function once a frame; that function sets the
 * focus, presses keys, moves the pointer or ends the screen by writing a result. The choices pass
 * through team_choice and the panel into game_settings, or on the season screen into
 * competition_state when OK is taken. These are globals, so the fixture puts known clubs and an
 * empty competition in place before each test.
 */
#include "control_fixture.h"

#include "frontend/competition.h"
#include "frontend/lineup_screen.h"
#include "frontend/team_icon_sets.h"
#include "frontend/team_panels.h"
#include "frontend/team_selection.h"
#include "league/game_settings.h"
#include "match/match_records.h"
#include "platform/language.h"

#include <string>

namespace team_selection_test {
namespace {

struct TeamSelection : Controls {
    void SetUp() override
    {
        Controls::SetUp();
        reset_team_choice();
        reset_team_panel();
        reset_team_icon_sets();
        lineup_side = 0;
        game_settings.game_type = GAME_EXHIBITION;
        // The two clubs differ from each other and from 0, so a side that is swapped or left unset
        // shows up in the checks.
        game_settings.home_team = 2, game_settings.away_team = 6;
        clear_competition_teams();
        // The caricature set as 48 x 48 software sprites, so mascots have a
        // size to point at.
        static std::vector<uint8_t> badge = kit_sw_sprite(48, 48, 24, 24, std::vector<int16_t>(48 * 48, 15));
        // All frames point at the same badge. It is static, so its bytes are still there when the
        // test body runs, after SetUp has returned.
        set_animation_frames(HANDLE_CARICATURE, std::vector<const void*>(BADGE_FRAME_COUNT, badge.data()));
        prepare_team_selection_screens();
    }
    void TearDown() override
    {
        reset_team_choice();
        reset_team_panel();
        reset_team_icon_sets();
        free_animation_set(HANDLE_CARICATURE);
        Controls::TearDown();
    }
    static constexpr int FADE = ScriptedScreen::FADE_IN_FRAMES;
    // Runs the screen; look sees its frames from the first that takes input.
    static void run(menu_screen* screen, const std::function<void(int)>& look)
    {
        PointerScript::start([&](menu_screen* s, int f) {
            // Frames of other screens are ignored. The count is shifted so that look sees 1 at
            // frame FADE + 2, which lets the tests number their steps without regard to the fade.
            if (s == screen && f >= FADE + 2) look(f - FADE - 1);
        });
        run_front_end_screen(screen);
    }
    // The copy is the icon that takes part in the running screen, the one that the focus and the
    // icon table refer to, so tests read and focus it and not the entry itself.
    static menu_icon* entry(menu_screen& s, int i) { return s.entries[i].copy; }
    static int32_t centre_x(const menu_icon* icon) { return (icon->rect_left + icon->rect_right) / 2; }
    static int32_t centre_y(const menu_icon* icon) { return (icon->rect_top + icon->rect_bottom) / 2; }
    // The runner takes the key (and clears it) on the next frame.
    static void press(int key, int f, int at)
    {
        // The test is for equality, so the key goes down in one frame only. A press at frame 3 is
        // checked at frame 5, after the runner has taken it.
        if (f == at) key_state[key] = 0x80;
    }
};

TEST_F(TeamSelection, ExhibitionOpensOnTheChosenClubsAndOkKeepsThem)
{
    struct Case {
        int8_t type;
        const char* title;
    };
    for (const Case c : {Case{GAME_EXHIBITION, "Exhibition Game - Team Selection"},
                         Case{GAME_TRAINING, "Training - Team Selection"}}) {
        SCOPED_TRACE(c.title);
        game_settings.game_type = c.type;
        // These values stand for an earlier competition. OK on this screen must clear them, which
        // the checks after the run confirm.
        competition_state.kinds[4] = KIND_HUMAN, competition_state.order_count = 3;
        run(&team_selection_screen, [&](int f) {
            if (f == 1) {
                menu_screen& s = team_selection_screen;
                EXPECT_EQ(std::string(team_select_state.title), c.title);
                // On this screen entry 1 is OK, entries 2 to 17 are the clubs in order, and
                // entries 18 and 19 are the big mascots of the home and away side.
                EXPECT_EQ(entry(s, 18)->user_index, 2);
                EXPECT_EQ(entry(s, 19)->user_index, 6);
                EXPECT_EQ(std::string(team_select_state.names[0]), get_text(2));
                EXPECT_EQ(std::string(team_select_state.names[1]), get_text(6));
                EXPECT_EQ(active_icon_table.focus_icon, entry(s, 1)) << "OK has the focus";
                EXPECT_EQ(team_panel.kind, PANEL_TEAM_A);
                EXPECT_EQ(team_panel.x, 100) << "the home side's panel";
                // Each small mascot is its club, centred in its 64 x 64 cell.
                for (int k = 0; k < 16; ++k) {
                    const menu_icon* m = entry(s, 2 + k);
                    EXPECT_EQ(m->user_index, k);
                    // The cells are 70 apart from x 75, eight to a row, and 32 is half a cell.
                    // Club 11 is in the second row at column 3, so its centre is 75 + 210 + 32 =
                    // 317 across and 390 + 32 = 422 down. The tolerance of 1 takes up the rounding
                    // of the scaling.
                    EXPECT_NEAR(centre_x(m), scale_x_from_640(75 + 70 * (k % 8) + 32), 1) << k;
                    EXPECT_NEAR(centre_y(m), scale_y_from_480((k < 8 ? 320 : 390) + 32), 1) << k;
                }
            }
            press(KEY_ENTER, f, 3);
        });
        // The screen may close before the key is cleared, and a key left down would reach the next
        // run.
        key_state[KEY_ENTER] = 0;
        EXPECT_EQ(front_end_state.result, 1);
        EXPECT_EQ(game_settings.home_team, 2);
        EXPECT_EQ(game_settings.away_team, 6);
        EXPECT_EQ(team_records[0].club, league_team_at(2));
        EXPECT_EQ(team_records[1].club, league_team_at(6));
        EXPECT_EQ(competition_state.kinds[4], KIND_OUT) << "no competition runs";
        EXPECT_EQ(competition_state.order_count, 0u);
        EXPECT_EQ(team_panel.controls, nullptr) << "closing frees the panel";
    }
}

TEST_F(TeamSelection, EnterOnClubsChoosesHomeThenAway)
{
    // The keyboard or a pad: a club for the home side, then one for the
    // away side; the panel goes with the side being chosen.
    menu_screen& s = team_selection_screen;
    run(&s, [&](int f) {
        // Entry 2 + 11 is club 11. Focus goes there two frames before Enter, because Enter acts on
        // the icon that has the focus.
        if (f == 1) set_focus_icon(entry(s, 2 + 11));
        press(KEY_ENTER, f, 3);
        if (f == 5) {
            EXPECT_EQ(game_settings.home_team, 11) << "written into the settings every frame";
            EXPECT_EQ(entry(s, 18)->states[ICON_NORMAL].frame, mascot_frame(11));
            EXPECT_EQ(std::string(team_select_state.names[0]), get_text(11));
            EXPECT_EQ(team_panel.x, 530) << "now the away side";
            set_focus_icon(entry(s, 2 + 4));
        }
        press(KEY_ENTER, f, 7);
        if (f == 9) {
            EXPECT_EQ(game_settings.away_team, 4);
            EXPECT_EQ(team_panel.x, 100) << "back to the home side";
            EXPECT_EQ(team_panel.team, 11);
            // Writing a result closes the screen without OK. The settings checked after the run
            // therefore come from the frames themselves, not from a final step on OK.
            front_end_state.result = 2;
        }
    });
    key_state[KEY_ENTER] = 0;
    EXPECT_EQ(game_settings.home_team, 11);
    EXPECT_EQ(game_settings.away_team, 4);
}

TEST_F(TeamSelection, MascotsDroppedOnTheBigMascotsChangeTheSides)
{
    struct Case {
        int club;
        int target; // 18 home, 19 away, -1 the background
        int home, away;
    };
    menu_screen& s = team_selection_screen;
    // Club 7 goes to the away side, club 9 to the home side, and club 12 is dropped on the
    // background, which must leave 2 and 6 as they were.
    for (const Case c : {Case{7, 19, 2, 7}, Case{9, 18, 9, 6}, Case{12, -1, 2, 6}}) {
        SCOPED_TRACE(c.club);
        reset_team_choice();
        game_settings.home_team = 2, game_settings.away_team = 6;
        run(&s, [&](int f) {
            // The whole drag happens inside one frame, since the test calls the pointer handler
            // itself for the press, the move and the release.
            if (f != 1) return;
            const menu_icon* m = entry(s, 2 + c.club);
            // Press on the club, grabbing it 5 pixels off its hot spot.
            icon_input.x = m->x + 5, icon_input.y = m->y + 5;
            icon_input.left_down = icon_input.left_pressed = true;
            team_selection_pointer();
            ASSERT_NE(team_select_state.drag_icon, nullptr);
            // left_pressed marks only the moment of pressing, while left_down stays set for as
            // long as the button is held. The second call must see the button held but not pressed
            // anew.
            icon_input.left_pressed = false;
            const menu_icon* to = c.target >= 0 ? entry(s, c.target) : nullptr;
            // The pointer goes 5 pixels past the target's hot spot, the same offset as the grab,
            // so the dragged icon should come to lie exactly on the target. On the background that
            // is 15 for the pointer and 10 for the icon.
            icon_input.x = (to ? to->x : 10) + 5, icon_input.y = (to ? to->y : 10) + 5;
            team_selection_pointer();
            EXPECT_EQ(team_select_state.drag_icon->x, to ? to->x : 10) << "the drag icon keeps the grab offset";
            // The release decides the drop: the handler takes the club to the big mascot beneath
            // and lets go of the drag icon.
            icon_input.left_down = false;
            team_selection_pointer();
            EXPECT_EQ(team_select_state.drag_icon, nullptr);
            front_end_state.result = 2;
        });
        EXPECT_EQ(game_settings.home_team, c.home);
        EXPECT_EQ(game_settings.away_team, c.away);
    }
}

// The sliders' callbacks show their club on the open screen's big mascot:
// the chosen side's on the exhibition screen, the pointed club's on the
// season screen.
TEST_F(TeamSelection, SlidersShowTheirClubsOnTheBigMascots)
{
    run(&team_selection_screen, [&](int f) {
        if (f != 1) return;
        menu_screen& s = team_selection_screen;
        // The side picks the mascot that the slider changes: 1 is the home side at entry 18, and 0
        // is the away side at entry 19.
        team_choice.side = 1;
        set_selection_from_slider(11);
        EXPECT_EQ(entry(s, 18)->user_index, 11);
        EXPECT_EQ(std::string(team_select_state.names[0]), get_text(11));
        team_choice.side = 0;
        set_selection_from_slider(12);
        EXPECT_EQ(entry(s, 19)->user_index, 12);
        EXPECT_EQ(std::string(team_select_state.names[1]), get_text(12));
        front_end_state.result = 2;
    });
    game_settings.game_type = GAME_PREMIERSHIP;
    run(&season_team_select_screen, [&](int f) {
        if (f != 1) return;
        set_panel_team_from_slider(9);
        // The season screen has a single big mascot, at entry 3, and it shows the same club as the
        // panel.
        EXPECT_EQ(entry(season_team_select_screen, 3)->user_index, 9);
        EXPECT_EQ(team_panel.team, 9);
        front_end_state.result = 2;
    });
}

TEST_F(TeamSelection, TheBigMascotsLeadToTheirSidesLineUp)
{
    menu_screen& s = team_selection_screen;
    // Side 1 comes first because the fixture sets lineup_side to 0: only a real write can make the
    // first check pass, and the second run must then bring it back to 0.
    for (int side : {1, 0}) {
        run(&s, [&](int f) {
            if (f == 1) set_focus_icon(entry(s, 18 + side));
            press(KEY_ENTER, f, 3);
        });
        key_state[KEY_ENTER] = 0;
        // The result carries the side as well, 5 for home and 6 for away.
        EXPECT_EQ(front_end_state.result, 5 + side);
        EXPECT_EQ(lineup_side, side);
    }
}

TEST_F(TeamSelection, SeasonScreenFlipsWhoPlaysEachClub)
{
    game_settings.game_type = GAME_PREMIERSHIP;
    menu_screen& s = season_team_select_screen;
    // Entries 4 to 19 are the clubs, 20 to 35 say who controls each of them, and 36 to 51 hold the
    // matching verb, so a place is added to the start of its row.
    auto control = [&](int place) { return std::string(entry(s, 20 + place)->text); };
    auto verb = [&](int place) { return std::string(entry(s, 36 + place)->text); };
    run(&s, [&](int f) {
        if (f == 1) {
            EXPECT_EQ(std::string(team_select_state.title), "Premiership Team Select");
            // Club 0 begins with a person and the other fifteen with the computer, and the text
            // and the font change together.
            EXPECT_EQ(control(0), "YOU");
            EXPECT_EQ(verb(0), "PLAY");
            EXPECT_EQ(entry(s, 20)->states[ICON_NORMAL].image, FONT_PERSON_PLACE);
            for (int k = 1; k < 16; ++k) {
                EXPECT_EQ(control(k), "CPU");
                EXPECT_EQ(verb(k), "PLAYS");
            }
            EXPECT_EQ(entry(s, 36 + 5)->states[ICON_NORMAL].image, FONT_COMPUTER_PLACE);
            EXPECT_EQ(team_panel.kind, PANEL_TEAM_B);
            EXPECT_EQ(active_icon_table.focus_icon, entry(s, 1));
            // Pointing at a club shows it.
            set_focus_icon(entry(s, 4 + 9));
        }
        if (f == 3) {
            EXPECT_EQ(entry(s, 3)->user_index, 9) << "the big mascot";
            EXPECT_EQ(std::string(team_select_state.names[0]), get_text(9));
            EXPECT_EQ(team_panel.team, 9);
        }
        press(KEY_ENTER, f, 4); // club 9 to a person
        if (f == 6) {
            EXPECT_EQ(control(9), "YOU");
            EXPECT_EQ(verb(9), "PLAY");
            // The right button flips the club under the pointer once a press.
            const menu_icon* m = entry(s, 4 + 3);
            icon_input.x = centre_x(m), icon_input.y = centre_y(m);
            // The button stays down from frame 6 to frame 10. Without a check for a new press the
            // club would flip in each of those frames and could end where it began.
            mouse_state.buttons = MOUSE_RIGHT;
        }
        if (f == 10) {
            mouse_state.buttons = 0;
            EXPECT_EQ(control(3), "YOU") << "held for several frames, flipped once";
            // The focus has to return to OK, or the Enter at frame 12 would flip a club and not
            // confirm the screen.
            set_focus_icon(entry(s, 1));
        }
        press(KEY_ENTER, f, 12);
    });
    key_state[KEY_ENTER] = 0;
    ASSERT_EQ(front_end_state.result, 1);
    for (int t = 0; t < 16; ++t) {
        EXPECT_EQ(competition_state.order[t], t);
        // The people are club 0 from the start, club 9 by Enter and club 3 by the right button. OK
        // writes all sixteen clubs into the order, computer clubs included.
        EXPECT_EQ(competition_state.kinds[t], t == 0 || t == 3 || t == 9 ? KIND_HUMAN : KIND_COMPUTER) << t;
    }
    EXPECT_EQ(competition_state.order_count, 16u);
}

TEST_F(TeamSelection, LeavingTheSeasonScreenKeepsTheCompetition)
{
    game_settings.game_type = GAME_PRE_SEASON;
    // A competition with club 5 as its only member is already there when the screen opens.
    competition_state.kinds[5] = KIND_HUMAN;
    competition_state.order[0] = 5, competition_state.order_count = 1;
    menu_screen& s = season_team_select_screen;
    run(&s, [&](int f) {
        if (f == 1) {
            EXPECT_EQ(std::string(team_select_state.title), "Pre Season Team Select");
            set_focus_icon(entry(s, 4 + 2));
        }
        // Enter flips club 2 on the screen and Escape then leaves with result 2. The flip must not
        // reach competition_state, so club 2 stays out and the order still holds one club.
        press(KEY_ENTER, f, 3);
        press(KEY_ESCAPE, f, 5);
    });
    key_state[KEY_ESCAPE] = key_state[KEY_ENTER] = 0;
    EXPECT_EQ(front_end_state.result, 2);
    EXPECT_EQ(competition_state.kinds[5], KIND_HUMAN);
    EXPECT_EQ(competition_state.kinds[2], KIND_OUT);
    EXPECT_EQ(competition_state.order_count, 1u);
}

} // namespace
} // namespace team_selection_test
