/*
 * Tests how a club's line-up becomes the tactics block of a side in user_settings, and how the
 * match reads it back. store_team_tactics turns places, zone lines and role holders into the
 * block's percentages and slots, read_tactics_block returns the block as a structure, and
 * hand_over_team_selections fills team_selections from both blocks. The line-up, the role rows and
 * the interchange count must be set before storing, because the block is a snapshot that later
 * changes do not reach.
 */
#include "frontend/team_tactics.h"

#include "league/league_data.h"
#include "league/team_lineups.h"
#include "match/match_records.h"
#include "match/session_defaults.h"
#include "match/team_selection.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

struct Tactics : ::testing::Test {
    settings_record saved{};
    void SetUp() override
    {
        // The settings are shared by the whole program, so they are saved byte for byte here and
        // put back in TearDown.
        std::memcpy(&saved, &user_settings, sizeof saved);
        std::memset(&user_settings, 0, sizeof user_settings);
        // The defaults come after the clearing, which would otherwise wipe whatever they write
        // into the settings.
        set_session_defaults();
    }
    void TearDown() override
    {
        std::memcpy(&user_settings, &saved, sizeof user_settings);
        reset_lineups_and_formations();
    }
};

// Each side's block is written from its own line-up into its own words: the
// home block's first zone line at word 377 and its first player six words
// on, the away block's at 497, and nothing before them.
TEST_F(Tactics, TheBlockSitsFromTheEighthWordOfEachSidesSettings)
{
    // The remainder wraps past the last club and keeps the two sides different. With the same club
    // on both sides, home and away would be one line-up and the second assignment would overwrite
    // the first.
    game_settings.away_team = (game_settings.home_team + 1) % LEAGUE_TEAMS;
    TeamLineup& home = team_lineups[game_settings.home_team];
    TeamLineup& away = team_lineups[game_settings.away_team];
    home.zone_y[0] = -40, home.entries[0].player = 5;
    away.zone_y[0] = 40, away.entries[0].player = 7;
    user_settings.team[0].auto_offload = 1;
    store_team_tactics(0);
    store_team_tactics(1);
    // Looking at the settings as plain words checks where the block lies, which reading it back
    // through read_tactics_block alone could not show.
    uint32_t words[624];
    std::memcpy(words, &user_settings, sizeof words);
    const struct {
        int side;
        size_t first_word;
        float zone_line; // -((zone_y - 6) x 100 / 129)
        uint32_t player;
    } sides[] = {{0, 377, 46 * 100.0f / 129, 5}, {1, 497, -34 * 100.0f / 129, 7}};
    for (const auto& s : sides) {
        SCOPED_TRACE(s.side);
        float zone_line = 0;
        std::memcpy(&zone_line, &words[s.first_word], 4);
        EXPECT_NEAR(zone_line, s.zone_line, 1e-3);
        // The six zone lines take the first six words of the block, so the first player comes at
        // the seventh.
        EXPECT_EQ(words[s.first_word + 6], s.player);
        EXPECT_EQ(read_tactics_block(s.side).on_field[0].player, int32_t(s.player));
    }
    EXPECT_EQ(user_settings.team[0].auto_offload, 1u) << "the words before the block are untouched";
}

TEST_F(Tactics, PlacesAndZoneLinesBecomePercentagesOfTheDrawing)
{
    TeamLineup& l = team_lineups[game_settings.home_team];
    // 195 and 129 are the half width and half height of the drawing, so a place on the edge
    // becomes 100. The vertical axis is turned over: y -129 is stored as +100.
    l.entries[0].x = 195, l.entries[0].y = 0;
    l.entries[1].x = 0, l.entries[1].y = -129;
    l.zone_y[0] = -40, l.zone_y[1] = 40;
    l.zone_x[0] = -150, l.zone_x[3] = 150;
    store_team_tactics(0);
    const TacticsBlock b = read_tactics_block(0);
    EXPECT_NEAR(b.on_field[0].x, 100.0f, 1e-4);
    EXPECT_EQ(b.on_field[0].y, 0.0f);
    // Comparing with 0.0f accepts -0 as equal, so the sign needs a check of its own.
    EXPECT_TRUE(std::signbit(b.on_field[0].y)) << "the centre's y is stored as -0";
    EXPECT_NEAR(b.on_field[1].y, 100.0f, 1e-4);
    EXPECT_NEAR(b.zone_lines[0], 46 * 100.0f / 129, 1e-3);  // -((-40 - 6) x 100 / 129)
    // The 6 is taken from the first line and added to the second, which moves both outward. So 40
    // gives -46 parts of 129 here, while the same 40 as a first line gives -34.
    EXPECT_NEAR(b.zone_lines[1], -46 * 100.0f / 129, 1e-3); // -((40 + 6) x 100 / 129)
    // The x lines follow the two y lines and keep their sign: -150 moves out to -156, and -156 x
    // 100 / 195 is -80.
    EXPECT_NEAR(b.zone_lines[2], -156 * 100.0f / 195, 1e-3);
    EXPECT_NEAR(b.zone_lines[5], 156 * 100.0f / 195, 1e-3);
}

TEST_F(Tactics, RoleSlotsFollowTheLineupBeingStored)
{
    const int32_t team = game_settings.home_team;
    // Roles 1-7 held by players 10, 8, 4, 13, 17, 7 and (bench) 20, from 1.
    const int32_t row[TEAM_ROLES] = {10, 8, 4, 13, 17, 7, 20};
    std::memcpy(team_role_rows[team], row, sizeof row);
    TeamLineup& l = team_lineups[team];
    // Role 1's holder (player 9 from 0) goes to the bench: the role is
    // refilled from the ground, never left on the old slot.
    swap_players_in_lineup(l, 9, l.entries[18].player);
    game_settings.interchange_players = 4;
    store_team_tactics(0);
    const TacticsBlock b = read_tactics_block(0);
    // Role 1 is kept in the last of the five role slots, while role 2 is in the second, at index
    // 1.
    const int32_t role1_slot = b.role_slots[4];
    ASSERT_GE(role1_slot, 0);
    EXPECT_LT(role1_slot, LINEUP_ON_FIELD);
    EXPECT_NE(l.entries[role1_slot].player, 9);
    EXPECT_EQ(b.role_slots[1], 7) << "role 2 (player 8 from 1) stands in slot 7";
    // The rows count players from 1 and the block from 0, so 7 in the row becomes 6.
    EXPECT_EQ(b.role6_player, 6);
    // Player 20 (19 from 0) sits in bench entry 19, within four interchanges.
    EXPECT_EQ(b.role7_player, 19);
    EXPECT_EQ(b.role7_slot, 19);

    // With no seventh role, slot and player stay -1.
    team_role_rows[team][6] = 0;
    // The block has to be stored again, since changing the role row does not alter what was
    // written before.
    store_team_tactics(0);
    EXPECT_EQ(read_tactics_block(0).role7_slot, -1);
    EXPECT_EQ(read_tactics_block(0).role7_player, -1);
}

TEST_F(Tactics, ABenchRoleIsFoundOnlyWithinTheInterchanges)
{
    const int32_t team = game_settings.home_team;
    const int32_t bench_player = team_lineups[team].entries[22].player; // the fifth bench place
    team_role_rows[team][6] = bench_player + 1;
    // The bench starts at entry 18, so four interchanges reach entries 18 to 21 and miss entry 22,
    // while six reach entry 23 and include it.
    game_settings.interchange_players = 4;
    store_team_tactics(0);
    EXPECT_EQ(read_tactics_block(0).role7_slot, -1);
    game_settings.interchange_players = 6;
    store_team_tactics(0);
    EXPECT_EQ(read_tactics_block(0).role7_slot, 22);
}

TEST_F(Tactics, ANewSessionsTeamTacticsAreTheDefaults)
{
    for (int32_t side = 0; side < 2; ++side) {
        store_team_tactics(side);
        // The block is copied out before the defaults are written, because both calls write to the
        // same place.
        const TacticsBlock mine = read_tactics_block(side);
        store_default_tactics(side);
        const TacticsBlock defaults = read_tactics_block(side);
        EXPECT_EQ(std::memcmp(&mine, &defaults, sizeof mine), 0) << "side " << side;
    }
}

// The match reads its line-ups from the blocks: with nothing handed over, a
// side's captain and vice-captain were both slot 0 and the captains never met.
TEST_F(Tactics, TheMatchTakesBothSidesSelectionsFromTheirBlocks)
{
    const int32_t team = game_settings.home_team;
    const int32_t row[TEAM_ROLES] = {10, 8, 4, 13, 17, 7, 20};
    std::memcpy(team_role_rows[team], row, sizeof row);
    game_settings.interchange_players = 4;
    settings_team& home = user_settings.team[0];
    // The values differ where they can, so a setting handed to the wrong field of the selection
    // would be noticed in the checks at the end.
    home.auto_offload = 1, home.auto_bounce = 0, home.displayed_player_name_state = 3;
    home.can_intercept_circle = 1, home.players_to_peel = 2;
    user_settings.team[0].one_touch_play = 1; // the home block's last word
    user_settings.team[1].one_touch_play = 0; // and the away block's
    store_team_tactics(0);
    store_team_tactics(1);
    team_role_rows[game_settings.away_team][6] = 0; // the away side has no vice-captain
    // The away block was stored before its seventh role was cleared, so it is stored again; the
    // hand-over would otherwise still find the old vice-captain.
    store_team_tactics(1);
    hand_over_team_selections();

    for (int32_t side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        const TacticsBlock b = read_tactics_block(side);
        const TeamSelection& sel = team_selections[side];
        for (int32_t i = 0; i < 18; ++i) {
            // The match must hold exactly what the block says, so both sides are compared with the
            // block and not with the line-up it came from.
            EXPECT_EQ(sel.entries[i].player_index, b.on_field[i].player);
            EXPECT_EQ(sel.entries[i].code_a, b.on_field[i].setting_1);
            EXPECT_EQ(sel.entries[i].position_role, b.on_field[i].setting_2);
        }
        for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(sel.interchange[i], b.bench[i]);
        for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(sel.zone_percent[i], b.zone_lines[i]);
        for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(sel.key_men[k], b.role_slots[k]);
        EXPECT_EQ(sel.key_man_e, b.role_slots[4]);
        EXPECT_EQ(sel.captain, b.role6_slot);
    }
    EXPECT_EQ(team_selections[0].vice_captain, 19) << "role 7 on the bench";
    EXPECT_NE(team_selections[0].captain, team_selections[0].vice_captain);
    // A missing seventh role is -1 in the block and must arrive as SELECTION_NONE, not as slot 0,
    // which is a real place on the field.
    EXPECT_EQ(team_selections[1].vice_captain, SELECTION_NONE);
    const TeamSelection& sel = team_selections[0];
    EXPECT_EQ(sel.tactic_a, 1);
    EXPECT_EQ(sel.tactic_b, 0);
    EXPECT_EQ(sel.tactic_c, 1);
    EXPECT_EQ(sel.name_labels, 3u);
    EXPECT_EQ(sel.selection_extra, 2u);
    // The last word of each block was set before storing, to 1 at home and 0 away, and has to come
    // through the storing and the hand-over for its own side.
    EXPECT_EQ(team_selections[0].behaviour_set, 1u);
    EXPECT_EQ(team_selections[1].behaviour_set, 0u);
}

} // namespace
