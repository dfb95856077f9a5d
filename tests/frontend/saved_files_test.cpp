/*
 * Checks the formation and season files byte by byte, the numbering of new file names, and the
 * swapping of players in a lineup. A round trip saves through the real function, reads the raw
 * bytes back at fixed little-endian offsets, then loads the file and compares the records. The
 * refusal tests start from a good image, spoil one field, and expect a 0 result, a reason on the
 * standard error and untouched records. The records, settings and front-end state are globals
 * shared by the whole program, so each fixture or test puts back what it changes.
 */
#include "frontend/saved_files.h"

#include "host/paths.h"
#include "platform/files.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Gives each test an empty folder of its own below the user directory. The naming tests depend on
// this, because the number they expect follows from which files exist there.
class SavedFiles : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        saved_settings = user_settings;
        dir = fs::path(host_user_dir()) / "saved_files_test";
        // A run that stopped before TearDown leaves its files behind, and they would count as
        // taken numbers here, so the folder is emptied before it is made.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        fs::remove_all(dir);
        user_settings = saved_settings;
    }
    std::string path(const char* name) const { return (dir / name).string(); }
    void write_bytes(const char* name, const std::vector<uint8_t>& bytes) const
    {
        // The stream is a temporary, so the file is flushed and closed when this statement ends,
        // before a loader opens it. An empty vector still creates the file, which the "empty"
        // cases need.
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    std::vector<uint8_t> read_bytes(const char* name) const
    {
        std::ifstream in(dir / name, std::ios::binary);
        // The stream-buffer iterator reads raw characters, so bytes that look like white space are
        // kept. A file that cannot be opened gives an empty vector, which the size checks then
        // catch.
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void touch(const std::string& name) const { std::ofstream(dir / name) << "x"; }

    settings_record saved_settings{};
    fs::path dir;
};

int32_t word_at(const std::vector<uint8_t>& b, size_t offset)
{
    // Builds the word from its lowest byte up: D8 FF FF FF gives -40. The top byte is made
    // unsigned before the shift, as a value of 128 or more would otherwise run into the sign bit
    // of an int. The offset is not checked here, so callers assert the file size first.
    return static_cast<int32_t>(b[offset] | b[offset + 1] << 8 | b[offset + 2] << 16 |
                                static_cast<uint32_t>(b[offset + 3]) << 24);
}

TEST_F(SavedFiles, AFormationIsWrittenAtItsOffsetsAndReadsBackIdentical)
{
    TeamLineup mine = default_formation;
    std::snprintf(mine.name, sizeof mine.name, "%s", "Flood the centre");
    mine.zone_x[1] = -71;
    // Five different values, one per word of the entry, so two fields written in each other's
    // place would show in the bytes.
    mine.entries[4] = {33, 7, 10, -12, 88};
    mine.entries[30].player = 4;
    ASSERT_EQ(save_formation_file(path("user formation.frm").c_str(), mine), 1);

    std::vector<uint8_t> bytes = read_bytes("user formation.frm");
    ASSERT_EQ(bytes.size(), 1164u);
    EXPECT_EQ(word_at(bytes, 0), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[4]), "Flood the centre");
    EXPECT_EQ(word_at(bytes, 260), -40);                  // upper zone line
    EXPECT_EQ(word_at(bytes, 268), -150);                 // first vertical line
    EXPECT_EQ(word_at(bytes, 272), -71);
    // Entry n starts at 284 + 20n. Entry 4 is therefore at 364 with its fifth word at 380, and
    // entry 30 is at 884.
    EXPECT_EQ(word_at(bytes, 284 + 4 * 20), 33);          // entry 4's player
    EXPECT_EQ(word_at(bytes, 284 + 4 * 20 + 16), 88);     // and its y
    EXPECT_EQ(word_at(bytes, 284 + 30 * 20), 4);
    EXPECT_EQ(word_at(bytes, 284 + 30 * 20 + 4), -1);     // a reserve has no place

    TeamLineup back = formation_slots[0];
    ASSERT_EQ(load_formation_file(path("user formation.frm").c_str(), back), 1);
    // Compares the whole record, including the name's bytes after its terminator, so two names
    // that merely read the same would not be enough.
    EXPECT_EQ(0, std::memcmp(&back, &mine, sizeof mine));
}

TEST_F(SavedFiles, BadFormationFilesChangeNothing)
{
    uint8_t good[FORMATION_FILE_SIZE];
    // The image is made in memory without a file. Being valid everywhere, it leaves each case
    // below with a single fault, so the message can only be about that one.
    encode_formation(default_formation, good);
    std::vector<uint8_t> base(good, good + sizeof good);
    // Returns a fresh copy of the good image with one little-endian word replaced. The value
    // passes through an unsigned type before shifting, so -3 becomes FD FF FF FF.
    auto with = [&](size_t offset, int32_t v) {
        std::vector<uint8_t> b = base;
        for (int i = 0; i < 4; ++i)
            b[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
        return b;
    };
    std::vector<uint8_t> padded = base;
    padded.push_back(0);
    std::vector<uint8_t> unnamed = base;
    // Fills bytes 4 to 259, the whole name field, so no terminator is left in it and the zone word
    // at 260 keeps its value.
    std::memset(&unnamed[4], 'a', 256);
    // Each refusal names the file and says why on the standard error.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* says;
    } cases[] = {
        {"empty", {}, "the file holds 0 bytes, not the 1164 of a formation"},
        {"truncated", std::vector<uint8_t>(base.begin(), base.end() - 1), "the file holds 1163 bytes"},
        {"padded", padded, "the file is longer than the 1164 bytes of a formation"},
        {"version 2", with(0, 2), "its version is 2, not 1"},
        {"version -1", with(0, -1), "its version is -1, not 1"},
        {"player 42", with(284 + 7 * 20, 42), "entry 7 names player 42; players run 0 to 41"},
        {"reserve player -3", with(284 + 40 * 20, -3), "entry 40 names player -3"},
        {"first setting 9", with(284 + 2 * 20 + 4, 9), "entry 2 has the settings 9 and"},
        {"second setting 8", with(284 + 2 * 20 + 8, 8), "entry 2 has the settings"},
        {"name without an end", unnamed, "its name has no end"},
    };
    // Set once, before the loop, and never refreshed: whatever one refused file wrote into it
    // would still be there for the later comparisons.
    TeamLineup record = formation_slots[3];
    for (const Case& c : cases) {
        write_bytes("bad.frm", c.bytes);
        testing::internal::CaptureStderr();
        EXPECT_EQ(load_formation_file(path("bad.frm").c_str(), record), 0) << c.what;
        const std::string said = testing::internal::GetCapturedStderr();
        // rfind with position 0 matches only at the very start, so this is a prefix test. A case
        // may give just the beginning of the reason, as "the file holds 1163 bytes" does.
        EXPECT_EQ(said.rfind("load_formation_file: " + quoted_path(path("bad.frm")) + "\n" + c.says, 0), 0u) << c.what << ": " << said;
        EXPECT_EQ(0, std::memcmp(&record, &formation_slots[3], sizeof record)) << c.what;
    }
    // A missing file is no fault of the file: nothing is said.
    testing::internal::CaptureStderr();
    EXPECT_EQ(load_formation_file(path("missing.frm").c_str(), record), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // One that is there but cannot be read says why.
    fs::create_directories(dir / "folder.frm");
    testing::internal::CaptureStderr();
    // A directory exists but cannot be read as a file, so the reason is the system's own text for
    // EISDIR. The message is compared whole here, not by its start.
    EXPECT_EQ(load_formation_file(path("folder.frm").c_str(), record), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "load_formation_file: " + quoted_path(path("folder.frm")) + "\n" + std::strerror(EISDIR) + "\n");
}

TEST_F(SavedFiles, ASavedFormationReplacesTheOldOneWhole)
{
    TeamLineup first = default_formation;
    std::snprintf(first.name, sizeof first.name, "%s", "first");
    TeamLineup second = default_formation;
    std::snprintf(second.name, sizeof second.name, "%s", "second");
    ASSERT_EQ(save_formation_file(path("f.frm").c_str(), first), 1);
    // The second save goes to a path that already holds a file; it must succeed and leave only the
    // second formation to be read.
    ASSERT_EQ(save_formation_file(path("f.frm").c_str(), second), 1);
    TeamLineup back{};
    ASSERT_EQ(load_formation_file(path("f.frm").c_str(), back), 1);
    EXPECT_STREQ(back.name, "second");
    // The finished save must not leave a file with the added .new ending beside the real one.
    EXPECT_FALSE(fs::exists(dir / "f.frm.new"));
    // A directory in the way: the write fails and says so.
    fs::create_directories(dir / "blocked.frm");
    EXPECT_EQ(save_formation_file(path("blocked.frm").c_str(), first), 0);
}

TEST_F(SavedFiles, DefaultNamesTakeTheFirstFreeNumber)
{
    // The data directory may be stored with or without a closing slash. Both must lead to the same
    // folder, so the whole check runs once for each.
    for (const char* ending : {"", "/"}) {
        std::snprintf(user_settings.data_directory, sizeof user_settings.data_directory, "%s%s",
                      dir.string().c_str(), ending);
        EXPECT_EQ(next_free_numbered_name("replay"), 0) << ending;
        // Numbers 0 to 4 and 6 are taken, so the answer is the gap at 5 and not 7, one past the
        // highest.
        for (const char* n : {"replay000.replay", "replay001.replay", "Replay002.replay", "REPLAY003.REPLAY",
                              "replay004.replay", "replay006.replay"})
            touch(n);
        // 002 and 003 differ only in case: they are taken all the same.
        EXPECT_EQ(next_free_numbered_name("replay"), 5) << ending;
        // The two kinds of name are numbered apart: the replay files just made take no number from
        // the games.
        EXPECT_EQ(next_free_numbered_name("game"), 0) << ending;
        // Without this the second pass would start with the first pass's files and its opening
        // check would find 5 instead of 0.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // A game-style data path lies below the user directory.
    std::snprintf(user_settings.data_directory, sizeof user_settings.data_directory, "%s",
                  "C:\\saved_files_test");
    touch("game000.game");
    // The file was made in lower case in the scratch folder and is asked for in upper case through
    // the drive-letter path, so both the change of folder and the disregard of case are needed to
    // find it.
    EXPECT_EQ(file_exists_flag("C:\\saved_files_test\\GAME000.game"), 1);
    EXPECT_EQ(next_free_numbered_name("game"), 1);
}

TEST_F(SavedFiles, WithEveryNumberTakenTheNameIsZero)
{
    std::snprintf(user_settings.data_directory, sizeof user_settings.data_directory, "%s", dir.string().c_str());
    char name[32];
    // Creates 999 files, numbers 0 to 998. The answer is then 0, the same as for an empty folder,
    // so a caller cannot tell from the number alone that the name is free.
    for (int n = 0; n <= 998; ++n) {
        std::snprintf(name, sizeof name, "game%03d.game", n);
        touch(name);
    }
    EXPECT_EQ(next_free_numbered_name("game"), 0);
}

} // namespace

#include "frontend/team_lineup_screen.h"
#include "match/match_records.h"

namespace {

// Uses no fixture, so it saves the settings and resets the lineups itself, at both ends.
TEST(LineupSides, ASideSwapsInItsOwnTeamOnly)
{
    GameSettings saved = game_settings;
    reset_lineups_and_formations();
    game_settings.home_team = 3;
    game_settings.away_team = 12;
    // Side 1 is the away side, which the settings map to team 12. Team 3 plays at home and must
    // keep its own order.
    swap_lineup_players(1, 18, 5);
    EXPECT_EQ(team_lineups[12].entries[18].player, 5);
    EXPECT_EQ(team_lineups[12].entries[5].player, 18);
    // The default sheets count players from 1 and the lineup entries from 0, hence the minus one.
    EXPECT_EQ(team_lineups[3].entries[18].player, default_team_sheets[3][18] - 1);
    game_settings.away_team = -1; // no team on that side: nothing
    // With -1 as the team there is no lineup to index, so the call has to return without using it.
    swap_lineup_players(1, 0, 1);
    reset_lineups_and_formations();
    game_settings = saved;
}

} // namespace

#include "frontend/competition.h"
#include "frontend/competition_teams.h"
#include "frontend/final8_screen.h"
#include "frontend/front_end_state.h"
#include "frontend/pages.h"

namespace {

// Adds the competition, Final 8, front-end and match settings to what the base fixture looks
// after. Both overrides must call the base ones, as the scratch folder and the user settings are
// handled there.
class SavedGames : public SavedFiles
{
  protected:
    void SetUp() override
    {
        SavedFiles::SetUp();
        kept_settings = game_settings;
        reset_competition_state();
        reset_competition_teams();
        reset_final8_screen();
        reset_front_end_state();
    }
    void TearDown() override
    {
        reset_competition_state();
        reset_competition_teams();
        reset_final8_screen();
        reset_front_end_state();
        game_settings = kept_settings;
        game_loaded = 0;
        SavedFiles::TearDown();
    }
    // A premiership part-way through, with every field of the file set.
    static void set_up_a_season()
    {
        GameSettings& g = game_settings;
        g.quarter_length = 8, g.weather = 2, g.push_in_back = 1, g.game_speed = 2;
        g.pitch_quality = 1, g.pitch_logos = 1, g.radar = 1;
        g.team_options[0] = {1, 0, 3, 1};
        g.team_options[1] = {0, 1, 4, 0};
        // Every third controller has no team, written as -1, and the others get i % 16.
        // Controllers 0 and 1 thus hold -1 and 1, the words expected at offsets 44 and 48.
        for (int i = 0; i < CONTROLLER_RECORDS; ++i) g.controller_team_table[i] = i % 3 == 0 ? -1 : i % 16;
        CompetitionState& c = competition_state;
        for (int i = 0; i < FIXTURE_PAIRS; ++i) {
            c.fixtures[i][0] = static_cast<int8_t>(i), c.fixtures[i][1] = static_cast<int8_t>(15 - i);
            // The away scores start at 400, above what one byte holds, so a score cut to eight
            // bits would not survive the round trip.
            c.scores[i][0] = static_cast<uint16_t>(60 + i), c.scores[i][1] = static_cast<uint16_t>(400 + i);
            c.win_flags[i][0] = static_cast<uint16_t>(i & 1), c.win_flags[i][1] = static_cast<uint16_t>(!(i & 1));
        }
        c.round = 17;
        for (int i = 0; i < 16; ++i) {
            // 7 and 16 share no factor, so this runs 0, 7, 14, 5 and so on and names each club
            // exactly once.
            c.order[i] = static_cast<uint8_t>((i * 7) % 16);
            c.wins[i] = static_cast<uint8_t>(i), c.draws[i] = static_cast<uint8_t>(i / 4);
            c.losses[i] = static_cast<uint8_t>(16 - i);
            c.points_for[i] = static_cast<uint16_t>(1000 + 37 * i), c.points_against[i] = static_cast<uint16_t>(900 + i);
            c.kinds[i] = i < 2 ? KIND_HUMAN : KIND_COMPUTER;
        }
        c.order_count = 16;
        for (int p = 0; p < FINAL8_PLACES; ++p) final8_state.teams[p] = 15 - p;
    }
    // Uses EXPECT because the ASSERT macros return without a value and cannot stand in a function
    // that returns one. A failed save then shows as a wrong size or content in the caller.
    std::vector<uint8_t> saved_game()
    {
        EXPECT_EQ(save_game_file(path("season.game").c_str()), 1);
        return read_bytes("season.game");
    }
    GameSettings kept_settings{};
};

TEST_F(SavedGames, ASeasonIsWrittenAtItsOffsetsAndLoadsBackIdentical)
{
    set_up_a_season();
    // Copies are taken because loading writes into the same globals the season was set up in.
    const GameSettings g = game_settings;
    const CompetitionState c = competition_state;
    const std::vector<uint8_t> b = saved_game();
    ASSERT_EQ(b.size(), 556u);
    // A few fields at their offsets: the options, the places, the record.
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[1], 8);
    EXPECT_EQ(word_at(b, 4), 2);
    // Bytes 13 and 14 are the home and away name displays, 3 and 4. They differ, so the two teams
    // swapped over would be noticed.
    EXPECT_EQ((std::vector<int>{b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15], b[16], b[17]}),
              (std::vector<int>{1, 1, 0, 0, 1, 3, 4, 1, 0, 1}));
    EXPECT_EQ(word_at(b, 20), 1);
    EXPECT_EQ(b[25], 15);
    EXPECT_EQ(b[40], 0);
    EXPECT_EQ(word_at(b, 44), -1);
    EXPECT_EQ(word_at(b, 48), 1);
    EXPECT_EQ(b[164 + 31], 0);                     // the last fixture's away team
    EXPECT_EQ(b[196] | b[197] << 8, 60);          // the first home score
    EXPECT_EQ(b[325], 17);                        // the round
    EXPECT_EQ(b[328 + 1], 7);                     // the second in the order
    // 1037 is 4 * 256 + 13, so both bytes of the field matter.
    EXPECT_EQ(b[408 + 2] | b[409 + 2] << 8, 1037); // points for, position 1
    EXPECT_EQ(word_at(b, 488 + 4), 1);            // club 1 is human
    EXPECT_EQ(word_at(b, 552), 16);
    // These bytes lie between the fields. They must be written as zero and not as whatever the
    // memory held.
    for (size_t at : {18, 19, 24, 41, 42, 43, 324, 326, 327, 344, 347}) EXPECT_EQ(b[at], 0) << at;

    // The globals are cleared before loading; otherwise a load that did nothing would pass on the
    // values still there from the setup.
    reset_competition_state();
    reset_final8_screen();
    game_settings = kept_settings;
    ASSERT_EQ(load_game_file(path("season.game").c_str()), 1);
    EXPECT_EQ(0, std::memcmp(&competition_state, &c, sizeof c));
    EXPECT_EQ(0, std::memcmp(&game_settings.team_options, &g.team_options, sizeof g.team_options));
    EXPECT_EQ(0, std::memcmp(game_settings.controller_team_table, g.controller_team_table,
                             sizeof g.controller_team_table));
    EXPECT_EQ(std::vector<int>(final8_state.teams, final8_state.teams + 16),
              (std::vector<int>{15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(game_settings.quarter_length, 8);
    EXPECT_EQ(game_settings.weather, 2);
    EXPECT_EQ(game_settings.game_speed, 2u);
    EXPECT_EQ(game_settings.pitch_logos, 1);
    EXPECT_EQ(game_settings.radar, 1);
    EXPECT_EQ(front_end_state.page, &first_page) << "the first page runs next";
}

TEST_F(SavedGames, KeptReadingsOfTheFile)
{
    set_up_a_season();
    // The quarter length is one signed byte; a club saved while the team
    // selection was choosing it is the computer's.
    game_settings.quarter_length = 200;
    competition_state.kinds[5] = KIND_CHOOSING;
    // A place holding no club is saved as the club that starts there.
    final8_state.teams[12] = -1;
    saved_game();
    ASSERT_EQ(load_game_file(path("season.game").c_str()), 1);
    EXPECT_EQ(game_settings.quarter_length, -56);
    EXPECT_EQ(competition_state.kinds[5], KIND_COMPUTER);
    EXPECT_EQ(final8_state.teams[12], 12);
}

TEST_F(SavedGames, BadGameFilesChangeNothing)
{
    set_up_a_season();
    const std::vector<uint8_t> base = saved_game();
    reset_competition_state();
    // Round 3 and weather 1 differ from the 17 and 2 in the file, so even a partly applied load
    // would be seen.
    competition_state.round = 3;
    const CompetitionState before = competition_state;
    game_settings.weather = 1;
    // Replaces raw bytes in a copy, unlike the word version used for formations, since many fields
    // here are one byte wide. The size stays at 556.
    auto with = [&](size_t offset, std::initializer_list<uint8_t> bytes) {
        std::vector<uint8_t> b = base;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<long>(offset));
        return b;
    };
    std::vector<uint8_t> padded = base;
    padded.push_back(0);
    // Each refusal names the file and says why on the standard error.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        // The expected texts also fix how a byte is read: FF in a name display is reported as -1,
        // but 255 in a Final 8 place stays 255. Offset 164 + 5 is the away half of fixture 2, as
        // each pair takes two bytes.
        const char* says;
    } cases[] = {
        {"empty", {}, "the file holds 0 bytes, not the 556 of a saved game"},
        {"truncated", std::vector<uint8_t>(base.begin(), base.end() - 1), "the file holds 555 bytes"},
        {"padded", padded, "the file is longer than the 556 bytes of a saved game"},
        {"version 0", with(0, {0}), "its version is 0, not 1"},
        {"version 2", with(0, {2}), "its version is 2, not 1"},
        {"weather 5", with(2, {5}), "the weather is 5, out of its range"},
        {"push rule 2", with(3, {2}), "the push-in-the-back rule is 2"},
        {"speed 3", with(4, {3}), "the game speed is 3"},
        {"pitch detail 2", with(8, {2}), "the option at byte 8 is 2"},
        {"away mark indicator 2", with(16, {2}), "the option at byte 16 is 2"},
        {"home names -1", with(13, {0xFF}), "the home name display is -1"},
        {"away names 5", with(14, {5}), "the away name display is 5"},
        {"radar 256", with(20, {0, 1}), "the radar is 256"},
        {"finalist 16", with(25, {16}), "Final 8 place 1 is 16"},
        {"last other club 255", with(40, {255}), "Final 8 place 16 is 255"},
        {"controller -2", with(44, {0xFE, 0xFF, 0xFF, 0xFF}), "controller 0's team is -2"},
        {"controller 16", with(44 + 29 * 4, {16, 0, 0, 0}), "controller 29's team is 16"},
        {"fixture -1", with(164 + 5, {0xFF}), "fixture 2's team is -1"},
        {"round 24", with(325, {24}), "the round is 24"},
        {"order 16", with(328 + 15, {16}), "team order place 15 is 16"},
        {"count 17", with(552, {17}), "the order count is 17"},
    };
    for (const Case& c : cases) {
        write_bytes("bad.game", c.bytes);
        testing::internal::CaptureStderr();
        EXPECT_EQ(load_game_file(path("bad.game").c_str()), 0) << c.what;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.rfind("load_game_file: " + quoted_path(path("bad.game")) + "\n" + c.says, 0), 0u) << c.what << ": " << said;
        EXPECT_EQ(0, std::memcmp(&competition_state, &before, sizeof before)) << c.what;
        EXPECT_EQ(game_settings.weather, 1) << c.what;
    }
    // Cleared first so that the page found afterwards must have been set by this call. A missing
    // file returns 0 and still leads to the first page.
    front_end_state.page = nullptr;
    EXPECT_EQ(load_game_file(path("missing.game").c_str()), 0);
    EXPECT_EQ(front_end_state.page, &first_page);
    // The limits themselves load, and so does the first run's name display 0.
    write_bytes("edge.game", with(325, {23}));
    EXPECT_EQ(load_game_file(path("edge.game").c_str()), 1);
    write_bytes("edge.game", with(13, {0, 0}));
    EXPECT_EQ(load_game_file(path("edge.game").c_str()), 1);
    EXPECT_EQ(game_settings.team_options[1].name_display, 0);
}

} // namespace
