/*
 * Tests the panels of power bars that describe a club or a player, the sliders that pick clubs,
 * and the face palettes. A slider position becomes one of sixteen cells, the cell becomes a club
 * in team_choice or team_panel, and a panel frame then moves the bars from their present values
 * toward that club's targets. Building a panel creates its bars and name labels, and freeing it
 * must give back the labels and the shared bar image. The state is global, so team_panel is reset
 * around the fixture's tests.
 */
#include "control_fixture.h"

#include "frontend/frame_manifest.h"
#include "frontend/front_end_graphics.h"
#include "frontend/team_panels.h"
#include "frontend/team_selection.h"
#include "host/host_test_hooks.h"
#include "host/paths.h"
#include "league/league_data.h"
#include "match/match_records.h"
#include "platform/files.h"
#include "screen/screen.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The game type is set to exhibition because training shows a player's values at once, and the
// gliding tests need bars that move by steps.
struct TeamPanels : Controls {
    void SetUp() override
    {
        Controls::SetUp();
        reset_team_panel();
        reset_team_choice();
        game_settings.game_type = GAME_EXHIBITION;
    }
    void TearDown() override
    {
        reset_team_panel();
        Controls::TearDown();
    }
};

TEST(StepToward, MovesByTheStepOrSnapsWithinIt)
{
    struct Case {
        int value, target, step, after;
    };
    // A distance up to the step lands on the target and a longer one moves by the step alone: from
    // 0 to 9 by 8 stops at 8, while from 1 to 9 the distance is exactly 8 and arrives. From -4 to
    // -20 by 4 goes down to -8, so the direction follows the target.
    for (const Case c : {Case{0, 10, 8, 8}, Case{0, 8, 8, 8}, Case{0, 9, 8, 8}, Case{1, 9, 8, 9}, Case{10, 0, 3, 7},
                         Case{5, 5, 1, 5}, Case{-4, -20, 4, -8}}) {
        EXPECT_EQ(step_toward(c.value, c.target, c.step), c.after) << c.value << " to " << c.target;
    }
}

TEST(SliderCell, SixteenCellsAndNoneOnANarrowTrack)
{
    struct Case {
        int p, w, cell;
    };
    // An 84-pixel bar has 5-pixel cells: its last four pixels would be a
    // seventeenth; they belong to the last cell.
    for (const Case c : {Case{0, 15, -1}, Case{7, 1, -1}, Case{0, 16, 0}, Case{15, 16, 15}, Case{74, 84, 14},
                         Case{80, 84, 15}, Case{83, 84, 15}, Case{-3, 84, 0}, Case{500, 160, 15}}) {
        // A cell is the width divided by 16, rounded down, so 84 pixels give cells of 5 and
        // position 74 is in cell 14. Widths below 16 would give cells of no width and yield -1.
        // Positions off the track are held to its ends: -3 gives cell 0 and 500 of 160 gives cell
        // 15.
        EXPECT_EQ(slider_cell(c.p, c.w), c.cell) << c.p << " of " << c.w;
    }
}

TEST(SliderCallbacks, ChooseClubsAndFlipPlaces)
{
    reset_team_choice();
    slider_selection(33, 160); // cell 3 while the home side is chosen
    EXPECT_EQ(team_choice.home, 3);
    // Side 1 edits the home club and side 0 the away club. On a 160-pixel track the cells are 10
    // pixels wide, so position 159 is in cell 15.
    team_choice.side = 0;
    slider_selection(159, 160);
    EXPECT_EQ(team_choice.away, 15);
    EXPECT_EQ(team_panel.team, 15) << "the panel follows the choice";
    // Position 50 is cell 5. This slider changes only which club the panel shows, so the home
    // choice must still be 3 afterwards.
    slider_panel_team(50, 160);
    EXPECT_EQ(team_panel.team, 5);
    EXPECT_EQ(team_choice.side, 1) << "the edited side goes back to home";
    EXPECT_EQ(team_choice.home, 3);

    // A club starts under the computer after the reset, so the first toggle at position 70, cell
    // 7, hands it over and the second gives it back.
    EXPECT_EQ(team_choice.computer[7], 1);
    slider_toggle(70, 160);
    EXPECT_EQ(team_choice.computer[7], 0);
    slider_toggle(70, 160);
    EXPECT_EQ(team_choice.computer[7], 1);

    // A track too narrow for cells does nothing.
    const TeamChoice before = team_choice;
    slider_selection(0, 15);
    slider_panel_team(0, 8);
    slider_toggle(0, 0);
    // Comparing the whole structure catches a write to any field, not just to the clubs.
    EXPECT_EQ(std::memcmp(&before, &team_choice, sizeof before), 0);
    reset_team_panel();
}

TEST_F(TeamPanels, TeamBarsShowTheSquadMeansAndGlideAtTheirOwnPace)
{
    build_team_panel_b();
    EXPECT_EQ(team_panel.bar_count, 12);
    // The bars share one image that counts its users, so twelve bars must show as twelve users of
    // a single loaded image.
    EXPECT_EQ(powerbar_images[0].users, 12) << "every bar is a plain powerbar";
    EXPECT_EQ(powerbar_images[0].loaded, 1);
    int32_t zero[PANEL_VALUES];
    team_panel_targets(0, zero);
    EXPECT_EQ(std::vector<int32_t>(team_panel.values, team_panel.values + PANEL_VALUES),
              std::vector<int32_t>(zero, zero + PANEL_VALUES))
        << "a new panel shows club 0 at once";
    // The means run over the range 0 to 24 of the club's players, the same range as the overall
    // rating.
    EXPECT_EQ(zero[MEAN_SPEED], team_attribute_mean(league_team_at(0), MEAN_SPEED, 0, 24));
    EXPECT_EQ(zero[PANEL_OVERALL], team_overall_rating(league_team_at(0), 0, 24));

    // One frame toward club 1 moves each bar by its own step at most.
    const int32_t steps[PANEL_VALUES] = {1, 10, 10, 1, 10, 19, 10, 13, 10, 1, 122, 4, 8};
    int32_t one[PANEL_VALUES];
    team_panel_targets(1, one);
    team_panel.team = 1;
    team_panel_frame();
    for (int i = 0; i < PANEL_VALUES; ++i) {
        const int32_t d = one[i] - zero[i];
        // A bar within its step of the target takes the whole difference, and otherwise it moves
        // by the step with the sign of the difference. With a step of 10, a difference of -25
        // moves it by -10 and a difference of 6 moves it by 6.
        const int32_t moved = std::abs(d) <= steps[i] ? d : (d > 0 ? steps[i] : -steps[i]);
        EXPECT_EQ(team_panel.values[i], zero[i] + moved) << "slot " << i;
    }
    // The bars need different numbers of frames to arrive, and 400 is enough for the slowest of
    // them. More frames must not carry a bar past its target.
    for (int i = 0; i < 400; ++i) team_panel_frame();
    EXPECT_EQ(std::vector<int32_t>(team_panel.values, team_panel.values + PANEL_VALUES),
              std::vector<int32_t>(one, one + PANEL_VALUES));

    // A club number out of range shows club 0.
    team_panel.team = 40;
    for (int i = 0; i < 400; ++i) team_panel_frame();
    EXPECT_EQ(team_panel.team, 0);
    EXPECT_EQ(team_panel.values[MEAN_REACH], zero[MEAN_REACH]);
    free_team_panel();
    EXPECT_EQ(powerbar_images[0].loaded, 0) << "the bars' image goes with the panel";
}

// Each bar of panels A, B and E has its field's name beside it, on the bar's
// line; panel B's first column starts at the left edge. The ten-bar player
// panels have none, and the names leave with the panel.
TEST_F(TeamPanels, NamesStandBesideTheirBars)
{
    using Names = std::vector<std::string>;
    const Names seven = {"Speed", "Kicking", "Handball", "Tackling", "Strength", "Height", "Overall"};
    const Names twelve = {"Speed",  "Ball Handling", "Handball", "Tackling",   "Kicking", "Strength",
                          "Weight", "Fitness",       "Height",   "Aggression", "Jumping", "Acceleration"};
    // Each case puts a panel at x, y on the 640 x 480 layout, and bar_x and bar_y are the bars'
    // offsets from that point. Panel D expects no labels, so its lists stay empty.
    struct Case {
        const char* what;
        void (*build)();
        int32_t x, y;
        Names names;
        std::vector<int32_t> bar_x, bar_y;
    } cases[] = {
        {"A", build_team_panel_a, 100, 300, seven, std::vector<int32_t>(7, 0), {0, 14, 28, 42, 56, 70, 84}},
        {"E", build_player_panel_e, 530, 300, seven, std::vector<int32_t>(7, 0), {0, 14, 28, 42, 56, 70, 84}},
        {"B", build_team_panel_b, 157, 200, twelve, {0, 0, 0, 0, 0, 0, 350, 350, 350, 350, 350, 350},
         {0, 16, 32, 49, 66, 83, -2, 15, 32, 48, 64, 80}},
        {"D", build_player_panel_d, 505, 62, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        team_panel.x = c.x, team_panel.y = c.y;
        c.build();
        ASSERT_EQ(team_panel.label_count, static_cast<int32_t>(c.names.size()));
        for (size_t i = 0; i < c.names.size(); ++i) {
            const menu_icon* label = team_panel.labels[i];
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text, c.names[i]);
            EXPECT_EQ(label->states[ICON_NORMAL].image, 1) << "the body font";
            EXPECT_GE(icon_slot(label), 0) << "on the screen";
            // A label stands two lines above its bar's offset, and the sum is scaled as a whole:
            // the fourth bar of panel B gives 200 + 49 - 2 = 247 before scaling.
            EXPECT_EQ(label->y, scale_y_from_480(c.y + c.bar_y[i] - 2)) << c.names[i];
            const int32_t bar_left = scale_x_from_640(c.x + c.bar_x[i]);
            if (c.names.size() == 12 && c.bar_x[i] == 0) EXPECT_EQ(label->x, scale_x_from_640(20)) << c.names[i];
            else EXPECT_LT(label->x, bar_left) << c.names[i] << ": before its bar";
        }
        // The pointers are copied first because freeing the panel brings label_count to 0, which
        // would leave nothing to look up afterwards.
        const std::vector<menu_icon*> shown(team_panel.labels, team_panel.labels + team_panel.label_count);
        free_team_panel();
        EXPECT_EQ(team_panel.label_count, 0);
        for (menu_icon* label : shown) EXPECT_LT(icon_slot(label), 0) << "taken off the screen";
    }
}

TEST_F(TeamPanels, PlayerBarsComeFromThePlayersOwnRecord)
{
    // The sixth player of club 4 is index 5 of club 4, not of club 0.
    const league_player* p = league_team_at(4)->players[5];
    int32_t t[PANEL_VALUES];
    player_panel_targets(4, 5, t);
    EXPECT_EQ(t[MEAN_SPEED], player_i16(p, PLAYER_SPEED));
    EXPECT_EQ(t[MEAN_REACH], static_cast<int32_t>(player_u32(p, PLAYER_REACH)));
    EXPECT_EQ(t[MEAN_HEIGHT], player_i32(p, PLAYER_HEIGHT));
    // The overall value is the mean of these six fields in integer division, so a remainder is
    // dropped. The fields differ in width: height is read as 32 bits, the others here as 16.
    EXPECT_EQ(t[PANEL_OVERALL], (player_i16(p, PLAYER_SPEED) + player_i16(p, PLAYER_KICKING) +
                                 player_i16(p, PLAYER_HANDBALL) + player_i16(p, PLAYER_TACKLING) +
                                 player_i16(p, PLAYER_STRENGTH) + player_i32(p, PLAYER_HEIGHT)) / 6);
    player_panel_targets(4, 42, t);
    EXPECT_EQ(t[MEAN_SPEED], 0) << "no such player";

    // The builder takes its player from player_team and player, so both are set before the call.
    team_panel.player_team = 4, team_panel.player = 5;
    build_player_panel_d();
    EXPECT_EQ(team_panel.bar_count, 10);
    player_panel_targets(4, 6, t);
    int32_t before = team_panel.values[MEAN_REACH];
    // Switching to another player sets the new target at once, but the bar itself may move by at
    // most 122 in the frame.
    player_panel_frame(4, 6);
    EXPECT_LE(std::abs(team_panel.values[MEAN_REACH] - before), 122);
    EXPECT_EQ(team_panel.targets[MEAN_REACH], t[MEAN_REACH]);

    // Training shows the values as they are.
    game_settings.game_type = GAME_TRAINING;
    // A single frame is enough to reach the targets here, even though the panel showed a player of
    // another club before.
    player_panel_frame(9, 0);
    player_panel_targets(9, 0, t);
    EXPECT_EQ(team_panel.values[MEAN_REACH], t[MEAN_REACH]);
    EXPECT_EQ(team_panel.values[PANEL_OVERALL], t[PANEL_OVERALL]);
}

TEST_F(TeamPanels, FacePalettesFillTheFirst160ColoursOfKnownClubsOnly)
{
    // Filling the palette with 7 makes an entry that the loader did not write recognisable.
    std::memset(working_palette, 7, sizeof working_palette);
    // The numbers lie just below, just above and far beyond the sixteen clubs, 0 to 15.
    for (int team : {-1, 16, 99}) load_team_face_palette(0, team);
    EXPECT_EQ(working_palette[5][0], 7) << "no club, no change";

    load_team_face_palette(0, 3);
    uint32_t size = 0;
    uint8_t* bytes = load_file(data_path("front_en\\front_end_gfx\\face palettes\\WES_face.pal"), &size);
    // The bytes are copied into a vector so that the loaded buffer can be freed before the checks.
    const std::vector<uint8_t> file(bytes, bytes + size);
    free_mem(bytes);
    ASSERT_EQ(file.size(), 480u);
    EXPECT_EQ(working_palette[0][0] | working_palette[0][1] | working_palette[0][2], 0) << "entry 0 is black";
    // Entry 0 is left out because it is forced to black whatever the file holds. Entry i takes the
    // three bytes from 3 * i, so entry 159 uses bytes 477 to 479, the last of the 480.
    for (int i : {1, 80, 159})
        for (int c = 0; c < 3; ++c) EXPECT_EQ(working_palette[i][c], file[3 * i + c]) << i;
    EXPECT_EQ(working_palette[160][0], 7) << "the rest of the palette stays";

    // A file of fewer than 160 colours is refused naming it.
    const std::string own_data = host_user_dir() + "/short-face-palette";
    // The data folder must be switched before the path is built, so that host_data_file names a
    // file in the scratch folder and the loader opens that same file.
    host_set_data_dir(own_data);
    const std::filesystem::path short_file = host_data_file("front_en\\front_end_gfx\\face palettes\\WES_face.pal");
    std::filesystem::create_directories(short_file.parent_path());
    // 477 bytes are 159 colours, one short of the limit. The temporary stream closes at the end of
    // the statement, so the file is complete before it is loaded.
    std::ofstream(short_file, std::ios::binary) << std::string(477, '\x01');
    // run_trapped hands back the ending and its message text, so the test goes on after the
    // refusal and can check both.
    const Ending e = run_trapped([] { load_team_face_palette(0, 3); });
    host_set_data_dir("");
    std::filesystem::remove_all(own_data);
    EXPECT_TRUE(e.ended);
    EXPECT_NE(e.box_text.find(quoted_path(short_file.string()) + ")\nthe file holds 477 bytes, fewer than the 160 colours (480 bytes)"),
              std::string::npos)
        << e.box_text;
}

} // namespace

namespace {

// These handlers do nothing. They only have to be non-null, so that the test can see whether
// closing the panel clears them.
void no_action(menu_screen*) {}
void some_click(icon_state_record*, menu_icon*, menu_screen*) {}

TEST_F(TeamPanels, ClosingTakesTrainingsIconsAndTheOtherTreesAway)
{
    struct Case {
        int8_t type;
        bool icons_go;
    };
    for (const Case c : {Case{GAME_TRAINING, true}, Case{GAME_EXHIBITION, false}}) {
        SCOPED_TRACE(c.type);
        game_settings.game_type = c.type;
        menu_icon a = text_icon("A", 0), b = text_icon("B", 0), clicked = text_icon("C", 0);
        clicked.states[ICON_CLICKED].handler = some_click;
        add_child_icon(&a, 10, 10, 0);
        add_child_icon(&b, 20, 20, 0);
        team_panel.training_icons[0] = &a, team_panel.training_icons[1] = &b;
        team_panel.training_click_icon = &clicked;
        // This control list is separate from the training icons and has to be freed in both game
        // types.
        create_list(&team_panel.extra_controls[1]);
        front_end_state.default_action = no_action;
        close_panel_and_training_icons();
        EXPECT_EQ(icon_slot(&a) < 0, c.icons_go);
        EXPECT_EQ(icon_slot(&b) < 0, c.icons_go);
        EXPECT_EQ(clicked.states[ICON_CLICKED].handler == nullptr, c.icons_go);
        EXPECT_EQ(team_panel.extra_controls[1], nullptr) << "freed in every game type";
        EXPECT_EQ(front_end_state.default_action, nullptr);
        // In the exhibition case the icons are still in the table. They are locals of this pass,
        // so the table is emptied before they go out of scope.
        clear_icon_table();
        reset_team_panel();
    }
}

TEST_F(TeamPanels, TheRedrawnFreeEmptiesThePanelAfterTwoFrames)
{
    build_team_panel_a();
    ASSERT_NE(team_panel.controls, nullptr);
    // A zeroed screen without entries is enough for the redraw. The panel must end with neither a
    // control list nor a kind, as if none had been built.
    menu_screen screen{};
    free_team_panel_redrawn(&screen);
    EXPECT_EQ(team_panel.controls, nullptr);
    EXPECT_EQ(team_panel.kind, PANEL_NONE);
}

} // namespace
