/*
 * Checks what the match set-up leaves in the shared globals: the men's list and tables, clock and
 * flags, both teams, the officials and the ball. The fixture has already set a match up when a
 * test body begins, so a test either reads that result or runs another set-up over it. It does so
 * through start() with run settings, or through init_match() with a mode once it has changed the
 * globals. Since a set-up works on what the last one left, several tests first put in values it
 * would not give, so that what is reset and what is kept both show.
 */
#include "headless_match.h"

#include "league/league_data.h"
#include "match/ball.h"
#include "match/man_models.h"
#include "match/match_setup.h"

#include <cstring>
#include <string>
#include <vector>

using MatchSetup = HeadlessMatch;

TEST_F(MatchSetup, ANewMatchFromTheLeague)
{
    const MatchGlobals& m = match_globals;
    EXPECT_EQ(m.match_state, PRE_MATCH);
    EXPECT_EQ(m.men_per_team, 22);
    EXPECT_EQ(m.active_men_count, 44);
    EXPECT_EQ(m.active_men[0], &team_records[0].slots[0]);
    EXPECT_EQ(m.active_men[22], &team_records[1].slots[0]);
    // The tables beside the list keep each man's place and codes as set up,
    // whatever the tick's sorting does to active_men later.
    for (int n : {0, 9, 22, 31, 43}) {
        // The list holds the first team's 22 men and then the second's, so 31 is slot 9 of the
        // second team and 43 is its slot 21, the last man.
        const PlayerSlot* man = &team_records[n / 22].slots[n % 22];
        EXPECT_EQ(m.active_men_slot[n], man) << n;
        EXPECT_EQ(m.active_men_x[n], man->x) << n;
        EXPECT_EQ(m.active_men_y[n], man->y) << n;
        EXPECT_EQ(m.active_men_code[n], man->line_up_code) << n;
        EXPECT_EQ(m.active_men_role[n], man->position_role) << n;
    }
    // The loop only compares the table with the slot and would pass if both were zero; this pins
    // the value itself.
    EXPECT_EQ(m.active_men_role[9], 9);
    // The clock runs at 62 to the second (a 15 second mark is 930 away), so 3720 is a minute and
    // the period starts with two.
    EXPECT_EQ(m.period_clock, 2 * 3720);
    EXPECT_EQ(m.stopped_time, 0);
    // The whole word is compared, so a new match may carry no flag besides the quarter.
    EXPECT_EQ(m.flow_flags, QUARTER_1);
    EXPECT_EQ(m.pending_cut_state, -1);
    EXPECT_EQ(m.siren_pending, 1);

    // Teams: home on side 2, linked, the club's men in their places.
    EXPECT_EQ(team_records[0].side, 2);
    EXPECT_EQ(team_records[1].side, 1);
    EXPECT_EQ(team_records[0].other_team, &team_records[1]);
    EXPECT_EQ(team_records[0].club, league_team_at(0));
    EXPECT_EQ(team_records[1].club, league_team_at(9));
    EXPECT_EQ(team_records[1].slots[4].person, league_team_at(9)->players[4]);
    EXPECT_EQ(team_records[0].captain, &team_records[0].slots[9]);
    EXPECT_EQ(team_records[0].slots[21].line_up_index, 21);
    // The ground men's codes and the bench's: the bench carries none.
    EXPECT_EQ(team_records[0].slots[9].position_role, 9);
    EXPECT_EQ(team_records[0].slots[18].position_role, 0);
    EXPECT_EQ(team_records[0].ruck_contest_count, 3 + 18);
    // Slots 22 and 23 take no part.
    EXPECT_EQ(team_records[0].slots[22].team, nullptr);

    // Umpires.
    const PlayerSlot& field = official_slots[0];
    EXPECT_EQ(field.number, 64);
    EXPECT_EQ(field.y, 513);
    EXPECT_EQ(official_slots[3].x, -26098);
    EXPECT_EQ(official_slots[4].x, 26098);
    EXPECT_EQ(official_slots[4].facing, 192);
    // The two must mirror each other exactly, and the next check settles which of them has the
    // positive y.
    EXPECT_EQ(official_slots[1].y, -official_slots[2].y);
    EXPECT_GT(official_slots[1].y, 0);
    EXPECT_STREQ(player_name(field.person), "A Nofficial");

    // The ball at rest in the centre; gravity is gravity and the spin the
    // placing spin.
    EXPECT_EQ(ball_state.x, 0);
    EXPECT_EQ(ball_state.gravity, 42824);
    EXPECT_EQ(ball_state.spin_rate[0], 1024);
    EXPECT_EQ(ball_state.spin_rate[2], 512);
    EXPECT_EQ(ball_state.flight_flags, FLIGHT_AT_REST);
}

TEST_F(MatchSetup, TheFightsLevelIsTheAggression)
{
    struct Case {
        int32_t level, aggression;
    };
    // Levels from 0 to 100 pass through unchanged, both ends included; those outside are clamped,
    // so -4 gives 0 and 250 gives 100.
    for (const Case c : {Case{25, 25}, Case{0, 0}, Case{100, 100}, Case{-4, 0}, Case{250, 100}}) {
        MatchRunSettings s;
        s.fights_level = c.level;
        start(s);
        EXPECT_EQ(match_globals.aggression_percent, c.aggression) << c.level;
    }
}

// Every man starts the match with his confidence, which weighs the grudges
// he bears: the away men bolder, by the weather.
TEST_F(MatchSetup, EveryManStartsWithHisConfidence)
{
    MatchRunSettings s;
    s.weather = 1; // w 75: (80 + 37) x 0.4 and (120 + 37) x 0.4
    start(s);
    for (int i = 0; i < men_in_use(); ++i) {
        // 117 x 0.4 is 46.8 and 157 x 0.4 is 62.8; the fraction is dropped, not rounded, which
        // gives 46 and 62.
        EXPECT_EQ(team_records[0].slots[i].confidence, 46) << i;
        EXPECT_EQ(team_records[1].slots[i].confidence, 62) << i;
    }
}

TEST_F(MatchSetup, SixInterchangePlayersUseEverySlot)
{
    MatchRunSettings s;
    s.interchange_players = 6;
    start(s);
    EXPECT_EQ(match_globals.men_per_team, 24);
    EXPECT_EQ(match_globals.active_men_count, 48);
    // The last slot, which belongs to a team only when all 24 are in use; with 22 men a side the
    // slots from 22 on have a null team.
    EXPECT_EQ(team_records[1].slots[23].team, &team_records[1]);
}

TEST_F(MatchSetup, DifficultyOneIsTraining)
{
    game_settings.difficulty = 1;
    init_match(INIT_NEW_MATCH);
    EXPECT_EQ(match_globals.game_type, GAME_TRAINING);
    game_settings.difficulty = 0;
    init_match(INIT_NEW_MATCH);
    // A setting of 0 reaches the match as 1, so the match's difficulty can differ from the setting
    // it was made from.
    EXPECT_EQ(match_globals.difficulty, 1);
}

TEST_F(MatchSetup, ANewMatchKeepsOnlyTheKeptFlowBits)
{
    // All sixteen low bits are set beforehand, so any bit outside the kept ones that survives the
    // set-up fails the exact comparison.
    match_globals.flow_flags = 0xFFFF;
    init_match(INIT_NEW_MATCH);
    EXPECT_EQ(match_globals.flow_flags, FLOW_KEPT_BY_NEW_MATCH | QUARTER_1);
}

TEST_F(MatchSetup, TheRestartAfterABreakChangesEndsAndKeepsScoresAndWeather)
{
    MatchRunSettings s;
    s.weather = 4;
    start(s);
    // Weather 4 asks for a random draw, which comes out as 3 at most, so the drawn value is what
    // must be kept, not the setting.
    const int8_t weather = match_globals.weather;
    team_records[0].points = 13;
    match_globals.flow_flags |= CLOCK_FROZEN | TIME_ON | QUARTER_2;
    match_globals.period_clock = 5;
    // Eight swaps bring the teams back to the ends they started from, so the ninth below leaves
    // the first team on side 1. Repeating them also makes a fresh draw of the weather likely to
    // show, where a single one could match by chance.
    for (int i = 0; i < 8; ++i)
        init_match(INIT_SWAP_ENDS);
    EXPECT_EQ(match_globals.weather, weather) << "the random weather is the match's";
    init_match(INIT_SWAP_ENDS);
    EXPECT_EQ(team_records[0].side, 1);
    // Each man carries his own copy of the side, which has to turn with the team's.
    EXPECT_EQ(team_records[0].slots[3].side, 1);
    EXPECT_EQ(team_records[0].points, 13);
    EXPECT_EQ(match_globals.match_state, CENTRE_BOUNCE_SETUP);
    EXPECT_EQ(match_globals.period_clock, 2 * 3720);
    EXPECT_FALSE(match_globals.flow_flags & (CLOCK_FROZEN | TIME_ON)) << "the next period runs";
    EXPECT_TRUE(match_globals.flow_flags & CLOCK_STOPPED);
    // Still 21 after nine restarts: the count is set afresh each time and does not add up.
    EXPECT_EQ(team_records[0].ruck_contest_count, 3 + 18);
    EXPECT_EQ(team_records[0].slots[18].position_role, 0);
    // The formation turned with the ends.
    EXPECT_EQ(team_records[0].formation_spots->spot[0].x, -default_formation_spots[0].spot[0].x);
}

TEST_F(MatchSetup, ReloadingLineUpsKeepsStateAndClock)
{
    // Neither value is one that a new match gives (PRE_MATCH and 7440), so a reload that reset the
    // state or the clock would show.
    match_globals.match_state = PLAY_ON;
    match_globals.period_clock = 1234;
    init_match(INIT_RELOAD_LINEUPS);
    EXPECT_EQ(match_globals.match_state, PLAY_ON);
    EXPECT_EQ(match_globals.period_clock, 1234);
}

TEST_F(MatchSetup, ReplayPlaybackSetsUpWithoutEmptyingTheReplay)
{
    // The hooks' lambdas capture nothing, so what they write to must be static. Statics outlive a
    // run of the test, hence the reset that follows.
    static int resets, playback;
    resets = playback = 0;
    match_hooks.replay.reset_replay = [] { ++resets; };
    match_hooks.replay.set_replay_playback = [](int32_t on) { playback = on; };
    init_match(INIT_REPLAY_PLAYBACK);
    EXPECT_EQ(playback, 1);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(match_globals.match_state, PRE_MATCH);
    // The contrast shows that the hook is really wired: a new match empties the replay once, so
    // the zero above means something.
    init_match(INIT_NEW_MATCH);
    EXPECT_EQ(resets, 1);
}

// The variant is a new match (its men's models start afresh) set up with
// the playback flag on and the recorded replay kept.
TEST_F(MatchSetup, TheVariantIsANewMatchThatKeepsTheReplay)
{
    static int resets, playback;
    resets = playback = 0;
    match_hooks.replay.reset_replay = [] { ++resets; };
    match_hooks.replay.set_replay_playback = [](int32_t on) { playback = on; };
    match_globals.match_state = PLAY_ON;
    const PlayerSlot& man = team_records[1].slots[4];
    init_match(INIT_REPLAY_PLAYBACK);
    // A new match sets this to -1, so it must hold something else here or the last check would
    // prove nothing.
    EXPECT_NE(man.model_last_animation, -1) << "playback leaves the men's models alone";
    EXPECT_EQ(match_globals.init_mode, INIT_REPLAY_PLAYBACK);
    // The call above has already raised the flag; without this the check below would pass on the
    // old value. The resets are not cleared, since neither call may make one.
    playback = 0;
    init_match_variant();
    EXPECT_EQ(playback, 1);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(match_globals.init_mode, INIT_NEW_MATCH);
    EXPECT_EQ(match_globals.match_state, PRE_MATCH);
    EXPECT_EQ(man.model_last_animation, -1) << "a new match's men";
}

// Every set-up starts with the HUD's panels closed; only then may the kick
// panel the person left open come back.
TEST_F(MatchSetup, EverySetUpClosesTheHudPanelsBeforeTheKickPanelMayComeBack)
{
    static std::vector<std::string> calls;
    match_hooks.hud.close_hud_panels = [] { calls.push_back("close"); };
    match_hooks.hud.reopen_kick_panel = [] { calls.push_back("reopen"); };
    for (int32_t mode : {INIT_NEW_MATCH, INIT_SWAP_ENDS, INIT_SWAP_ENDS_FULL, INIT_RELOAD_LINEUPS, INIT_REPLAY_PLAYBACK}) {
        calls.clear();
        init_match(mode);
        // Must stop the test here, as front() and back() of an empty vector are undefined.
        ASSERT_FALSE(calls.empty()) << "mode " << mode;
        EXPECT_EQ(calls.front(), "close") << "mode " << mode;
        EXPECT_EQ(calls.back(), "reopen") << "mode " << mode;
    }
}

TEST_F(MatchSetup, TheFormationPercentagesGiveTheSpotsBack)
{
    // The first team starts on side 2, where its table is the default one.
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < GROUND_MEN; ++i) {
            // Equality is exact, so a single unit lost to rounding fails. It holds at the starting
            // ends only, as a change of ends negates the first team's x.
            EXPECT_EQ(formation_tables[t].spot[i].x, default_formation_spots[t].spot[i].x) << t << "/" << i;
            EXPECT_EQ(formation_tables[t].spot[i].y, default_formation_spots[t].spot[i].y) << t << "/" << i;
        }
}

TEST_F(MatchSetup, RandomChoicesFollowTheSeed)
{
    MatchRunSettings s;
    // Each of these settings lies just outside its range and asks for a draw: weather from 0 to 3,
    // time of day to 2, kick-off variant to 6, and the toss winner, asked for with -1, to 1.
    s.weather = 4;
    s.time_of_day = 3;
    s.kick_off_variant = 7;
    s.toss_winner = -1;
    auto choices = [&](uint32_t seed) {
        s.seed = seed;
        start(s);
        return std::vector<int32_t>{match_globals.weather, match_globals.time_of_day, match_globals.kick_off_variant,
                                    match_globals.toss_winner, static_cast<int32_t>(match_globals.random_angles[5])};
    };
    // Two full starts with one seed must agree, so nothing left over from the first match may
    // reach the second one's draws.
    EXPECT_EQ(choices(5), choices(5));
    for (uint32_t seed = 1; seed < 40; ++seed) {
        const auto c = choices(seed);
        EXPECT_LE(c[0], 3);
        EXPECT_LE(c[1], 2);
        EXPECT_LE(c[2], 6);
        EXPECT_LE(c[3], 1);
        EXPECT_EQ(c[4] % 64, 0);
    }
}

TEST_F(MatchSetup, TheZoneLinesScaleAndTurnWithTheSide)
{
    // d5 = 10 by the half-length: 2457.6 rounds to 2458, negated on side 2.
    EXPECT_EQ(team_records[0].zone_lines[0], -2458);
    EXPECT_EQ(team_records[1].zone_lines[0], 2458);
    // d1 = -40 by the half-width.
    EXPECT_EQ(team_records[1].zone_lines[2], -6554);
}

TEST_F(MatchSetup, AVoidViceCaptainIsLeftUnset)
{
    // Only the second team's selection is emptied. Its pointer must come out null, which code
    // reading vice_captain has to allow for, while the first team keeps its man in slot 16.
    team_selections[1].vice_captain = SELECTION_NONE;
    init_match(INIT_NEW_MATCH);
    EXPECT_EQ(team_records[1].vice_captain, nullptr);
    EXPECT_EQ(team_records[0].vice_captain, &team_records[0].slots[16]);
}

TEST_F(MatchSetup, TheStartBlockSitsBesideTheGatheringPointOffTheGround)
{
    for (uint8_t variant : {0, 1, 2}) {
        MatchRunSettings s;
        s.kick_off_variant = variant;
        start(s);
        for (int t = 0; t < 2; ++t)
            for (int i = 0; i < 22; ++i) {
                const PlayerSlot& man = team_records[t].slots[i];
                EXPECT_LE(std::abs(man.x - match_globals.gather_x), 1536 + 512);
                EXPECT_LE(std::abs(man.y - match_globals.gather_y), 1024 + 512);
            }
    }
}

TEST_F(MatchSetup, TheFullRestartPlacesTheKeyMenForTheBounce)
{
    init_match(INIT_SWAP_ENDS_FULL);
    // Ends changed: the first team now on side 1, the second on side 2.
    const TeamRecord& first = team_records[0];
    const TeamRecord& second = team_records[1];
    // The signs of the places below all hang on the sides, so the test stops if the ends did not
    // change.
    ASSERT_EQ(first.side, 1);
    // The key men are kept as slot numbers, not pointers, so each is looked up in his own team's
    // slots.
    EXPECT_EQ(first.slots[first.key_men[0]].x, 2048) << "the ruckman";
    EXPECT_EQ(second.slots[second.key_men[0]].x, -2048);
    // The first team's key men at the fixed points, negated off side 2.
    EXPECT_EQ(first.slots[first.key_men[1]].x, 6400);
    EXPECT_EQ(first.slots[first.key_men[1]].y, -3840);
    EXPECT_EQ(first.slots[first.key_men[2]].y, 1);
    // The second team's beside the men they are matched with, goal-side.
    for (int k = 1; k < 4; ++k) {
        // Starts at 1 because the ruckmen, key man 0 of each team, are placed by themselves,
        // facing each other 2048 either side of the centre.
        const PlayerSlot& man = second.slots[second.key_men[k]];
        const PlayerSlot& opponent = first.slots[first.key_men[k]];
        ASSERT_EQ(man.spot, &opponent);
        // The offset is looked up by the man's number, not by his slot or by k, and is added to
        // where the opponent stands, so the opponent must be placed first.
        EXPECT_EQ(man.x, opponent.x + marking_offsets[1][man.number][0]);
    }
    EXPECT_EQ(match_globals.match_state, CENTRE_BOUNCE_SETUP);
}
