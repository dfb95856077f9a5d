/*
 * Checks how edits to player names and training ratings reach the change files and come back at
 * the next start. Edits are committed to three files: the names, the bit masks of changed names,
 * and the training records; restart_with_change_files then plays the next run and the league is
 * compared byte for byte. The names file also holds the two clubs the training edits belong to and
 * a check over them, so ratings depend on it, while names need both it and the masks. The fixture
 * points the data directory at a temporary one and resets the global league and editor state
 * around each test.
 */
#include "support/held_fifo.h"
#include "league_edits.h"

#include "frontend/competition.h"
#include "frontend/database_files.h"
#include "platform/files.h"
#include "frontend/player_editor.h"
#include "league/game_settings.h"
#include "league/league_data.h"
#include "match/match_records.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Every player record of the league, club by club, as bytes.
Bytes league_bytes()
{
    // Going club by club and player by player fixes the order that record_at computes its offsets
    // from; the two must change together.
    Bytes out;
    for (int t = 0; t < LEAGUE_TEAMS; ++t)
        for (int k = 0; k < LEAGUE_PLAYERS; ++k) {
            const league_player* p = league_team_at(t)->players[k];
            out.insert(out.end(), p->bytes, p->bytes + PLAYER_RECORD_SIZE);
        }
    return out;
}
// Offset of a player's record in league_bytes: player 20 of club 4 comes after four whole clubs
// and 20 more records.
size_t record_at(int team, int player) { return static_cast<size_t>(PLAYER_RECORD_SIZE * (LEAGUE_PLAYERS * team + player)); }

// A training session of club 4 against club 7: names and ratings of both
// sides edited and committed.
void train_and_commit()
{
    // Type and clubs are set before any edit, since the training edits are kept as those of this
    // match's home and away clubs, 4 and 7.
    game_settings.game_type = GAME_TRAINING;
    game_settings.home_team = 4;
    game_settings.away_team = 7;
    edit_player_page(0, 4);
    set_player_edit_value(listed_player(4, 5), E_SPEED, 37);
    set_player_edit_value(listed_player(7, 0), E_KICKING, 201);
    // A club's mask has 16 bits, one each for listed players 0 to 15. Players 2 and 15 give
    // 0x8004, while 20 has no bit, so his name cannot come back.
    commit_names(4, {{2, "Oswin Tarrant"}, {15, "Lyle Penhallow"}, {20, "Piers Holloway"}});
}

// Gives each test an empty directory of its own and a league as built, and puts the user's
// directory setting back afterwards.
struct DatabaseFiles : ::testing::Test {
    fs::path dir;
    char kept_directory[sizeof user_settings.data_directory];
    void SetUp() override
    {
        std::memcpy(kept_directory, user_settings.data_directory, sizeof kept_directory);
        // The path is the same on every run, so whatever an interrupted run left there is removed
        // before the directory is made.
        dir = fs::temp_directory_path() / "kob99_database_files";
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::snprintf(user_settings.data_directory, sizeof user_settings.data_directory, "%s", dir.c_str());
        // The resets come after the directory is set, so no step from here on works with the
        // user's own directory.
        reset_database_files();
        reset_player_editor();
        clear_game_state_block();
        reset_league_data();
    }
    void TearDown() override
    {
        // Every player the tests touched goes back to the league as built.
        reset_league_data();
        reset_player_editor();
        reset_database_files();
        // The setting is put back only after the resets. The whole array is copied, not just the
        // text up to its NUL.
        std::memcpy(user_settings.data_directory, kept_directory, sizeof kept_directory);
        fs::remove_all(dir);
    }
    fs::path delta() const { return dir / DELTA_DB_FILE; }
    // A file that is missing reads as no bytes, the same as an empty one, so a test that must tell
    // them apart has to ask fs::exists.
    Bytes read(const fs::path& p) const
    {
        std::ifstream in(p, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // An existing file is cut to nothing first, so a shorter image leaves no tail of the old one.
    void write(const fs::path& p, const Bytes& b) const
    {
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
};

// The new file holds 32 zero bytes, two for each of 16 clubs, and not the mask in memory: creating
// it neither saves 0x0102 nor clears it.
TEST_F(DatabaseFiles, AMissingDeltaFileIsCreatedAsZerosAndTheMasksKept)
{
    team_name_change_buffer[4] = 0x0102;
    load_delta_db();
    EXPECT_EQ(read(delta()), Bytes(32, 0));
    EXPECT_EQ(team_name_change_buffer[4], 0x0102);
}

// What f writes on the standard error, taken through a pipe: a limit on the
// size of files holds for the test framework's capture file, not for a pipe.
template <class F> std::string said_through_a_pipe(F f)
{
    int ends[2];
    if (::pipe(ends) != 0) return "no pipe";
    // Flushed first, so text already buffered goes to the old standard error and is not taken for
    // something f said.
    std::fflush(stderr);
    const int kept = ::dup(2);
    ::dup2(ends[1], 2);
    ::close(ends[1]);
    // Nothing reads the pipe until f has returned, so f must say less than the pipe can hold or it
    // would block here for good.
    f();
    // Flushed while descriptor 2 is still the pipe; later the text would go to the real standard
    // error.
    std::fflush(stderr);
    ::dup2(kept, 2);
    ::close(kept);
    std::string said;
    char bytes[4096];
    // The loop ends when read returns 0, which takes every write end to be closed. That is why
    // ends[1] was closed after dup2 and descriptor 2 put back before this point.
    for (ssize_t n; (n = ::read(ends[0], bytes, sizeof bytes)) > 0;) said.append(bytes, static_cast<size_t>(n));
    ::close(ends[0]);
    return said;
}

// A first start on a full disk: the masks file cannot be made, and the
// standard error says so with the system's reason; the game goes on. The
// process's file size limit stands in for the full disk.
TEST_F(DatabaseFiles, AMasksFileThatCannotBeMadeIsNamedWithTheReason)
{
    struct sigaction ignore{}, kept{};
    // A write past the size limit raises SIGXFSZ, which ends the process by default. Ignored, it
    // lets the write fail with EFBIG, the reason the message must give.
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &kept), 0);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // 16 bytes is half of the 32 the masks need, so the write starts and then fails. Only the soft
    // limit is lowered, which lets the process raise it again.
    small.rlim_cur = 16;
    // The limit holds just for the load, inside the capture, so other files of the process are not
    // caught by it. If it cannot be set, nothing is said and the comparison below fails.
    const std::string said = said_through_a_pipe([&] {
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0) return;
        load_delta_db();
        ::setrlimit(RLIMIT_FSIZE, &saved);
    });
    ::sigaction(SIGXFSZ, &kept, nullptr);
    EXPECT_EQ(said, "load_delta_db: " + quoted_path(delta().string()) + "\nit cannot be made: " + std::strerror(EFBIG) +
                        "; the league editor's changes to names cannot be kept\n");
    EXPECT_FALSE(fs::exists(delta()));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 0) << "no temporary file stays";
}

// A FIFO in the masks file's place is named and left as it is, never waited
// on; the masks stay as they were.
TEST_F(DatabaseFiles, AFifoInTheMasksFilesPlaceIsNamedAndLeftAlone)
{
    HeldFifo fifo(delta());
    ASSERT_TRUE(fifo.made());
    // A mask of 7 is neither zero nor a likely file value, so both clearing the masks and filling
    // them from elsewhere would show.
    for (int t = 0; t < LEAGUE_TEAMS; ++t) team_name_change_buffer[t] = 7;
    testing::internal::CaptureStderr();
    load_delta_db();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(quoted_path(delta().string()) + "\nit is a FIFO, not a regular file"), std::string::npos) << said;
    for (int t = 0; t < LEAGUE_TEAMS; ++t) EXPECT_EQ(team_name_change_buffer[t], 7) << t;
    // symlink_status looks at the entry itself without opening it, so the check cannot wait on the
    // FIFO either.
    EXPECT_EQ(fs::symlink_status(delta()).type(), fs::file_type::fifo) << "left as it is";
}

// Each club gets a mask of its own. Club 1 has 0x1111 + 0x0F = 0x1120, stored as 0x20 and 0x11 at
// bytes 2 and 3; club 15 comes to 0x1000E, which the cast cuts to 0x000E.
TEST_F(DatabaseFiles, TheMasksRoundTripLittleEndian)
{
    for (int t = 0; t < LEAGUE_TEAMS; ++t) team_name_change_buffer[t] = static_cast<uint16_t>(0x1111 * t + 0x0F);
    ASSERT_TRUE(save_delta_db());
    const Bytes on_disk = read(delta());
    ASSERT_EQ(on_disk.size(), 32u);
    EXPECT_EQ(on_disk[2], 0x20);
    EXPECT_EQ(on_disk[3], 0x11);
    // All zeros: the masks in memory are wiped so that the values checked below must come from the
    // file.
    const uint16_t written[LEAGUE_TEAMS] = {};
    std::memcpy(team_name_change_buffer, written, sizeof written);
    load_delta_db();
    for (int t = 0; t < LEAGUE_TEAMS; ++t) EXPECT_EQ(team_name_change_buffer[t], static_cast<uint16_t>(0x1111 * t + 0x0F)) << t;
}

// The size must be 32 exactly, so one byte less and one byte more are both tried. A refused file
// changes neither the masks in memory nor itself, and what it holds is not lost by a start.
TEST_F(DatabaseFiles, AFileOfAnyOtherSizeHarmsNothing)
{
    for (const Bytes& bad : {Bytes{}, Bytes(31, 0xFF), Bytes(33, 0xFF), Bytes(4096, 0xAB)}) {
        write(delta(), bad);
        for (int t = 0; t < LEAGUE_TEAMS; ++t) team_name_change_buffer[t] = 7;
        load_delta_db();
        for (int t = 0; t < LEAGUE_TEAMS; ++t) EXPECT_EQ(team_name_change_buffer[t], 7) << bad.size();
        EXPECT_EQ(read(delta()), bad) << "the file is left as it was";
    }
    uint16_t masks[LEAGUE_TEAMS] = {};
    // A null pointer is refused even when the length given is right.
    EXPECT_FALSE(parse_delta_db(nullptr, 32, masks));
}

TEST_F(DatabaseFiles, TheSlideFileIsWrittenWhole)
{
    Bytes records(SLIDE_DB_BYTES);
    // Neighbouring bytes differ and the pattern repeats only every 256 bytes, so a byte dropped or
    // moved would show.
    for (size_t i = 0; i < records.size(); ++i) records[i] = static_cast<uint8_t>(i * 7);
    // The number is written out because it is the size on disk; a change to the records' layout
    // would make existing files unreadable.
    ASSERT_EQ(SLIDE_DB_BYTES, 2600u);
    ASSERT_TRUE(write_slide_db(records.data()));
    EXPECT_EQ(read(dir / SLIDE_DB_FILE), records);
    EXPECT_FALSE(write_slide_db(nullptr));
}

TEST_F(DatabaseFiles, ChangeFilesGoToTheUserDirectoryUnlessTheSettingsNameOne)
{
    EXPECT_EQ(database_file_path(DELTA_DB_FILE), (dir / "DELTADB.DAT").string());
    // A setting with a drive and backslashes must not end up in a file name: the path that comes
    // out has forward slashes only and still ends in the file's name.
    std::snprintf(user_settings.data_directory, sizeof user_settings.data_directory, "C:\\kob99\\data");
    const std::string path = database_file_path(DELTA_DB_FILE);
    EXPECT_EQ(path.find('\\'), std::string::npos) << path;
    EXPECT_NE(path.rfind("/DELTADB.DAT"), std::string::npos);
}

// An edit is known by comparing a name with the copy that load_original_names takes. Until then no
// name counts as altered and nothing can be restored.
TEST_F(DatabaseFiles, EditedNamesAreUndoneFromTheBuiltInNames)
{
    league_player* p = league_team_at(3)->players[20];
    const std::string built = player_name(p);
    set_player_name(p, "Hubert Quenby");
    EXPECT_FALSE(team_has_altered_names(3, 0, -1)) << "nothing can be told before the names are taken";
    restore_team_player_names(3);
    EXPECT_STREQ(player_name(p), "Hubert Quenby") << "and nothing is restored";

    // The built-in name goes back before the copy is taken; otherwise the edited one would be kept
    // as the original.
    set_player_name(p, built.c_str());
    load_original_names();
    set_player_name(p, "Hubert Quenby");
    EXPECT_TRUE(team_has_altered_names(3, 0, -1));
    // The range takes in its first player and leaves out its last, and -1 stands for the end of
    // the list. So 20 to 21 finds player 20, and 0 to 20 does not.
    EXPECT_TRUE(team_has_altered_names(3, 20, 21));
    EXPECT_FALSE(team_has_altered_names(3, 0, 20));
    EXPECT_FALSE(team_has_altered_names(3, 5, 5)) << "an empty range";
    EXPECT_FALSE(team_has_altered_names(4, 0, -1));
    restore_player_name(3, 20);
    EXPECT_EQ(player_name(p), built);
    EXPECT_FALSE(team_has_altered_names(3, 0, -1));
}

// The value moves towards the target by at most one step, from either side, and does not pass it:
// 95 + 10 would be 105 and gives 100, 5 - 19 would be -14 and gives 0.
TEST_F(DatabaseFiles, ApproachValueStepsAndLands)
{
    const struct {
        int32_t value, target, step, result;
    } cases[] = {{0, 100, 10, 10}, {95, 100, 10, 100}, {100, 0, 19, 81}, {5, 0, 19, 0}, {7, 7, 1, 7}};
    for (const auto& c : cases) EXPECT_EQ(approach_value(c.value, c.target, c.step), c.result) << c.value;
}

TEST_F(DatabaseFiles, TheDefaultSetUpIsTeamZeroAgainstNineWithNoCompetition)
{
    // Each field checked for zero below is first given another value, so the test fails if the
    // reset skips one.
    game_settings.home_team = 5;
    competition_state.kinds[2] = KIND_HUMAN;
    competition_state.wins[3] = 4;
    competition_state.order_count = 9;
    human_still_in = 1;
    reset_match_setup();
    EXPECT_EQ(game_settings.home_team, 0);
    EXPECT_EQ(game_settings.away_team, 9);
    // The away side's match record must be set along with the club number, or the two would name
    // different clubs.
    EXPECT_EQ(team_records[1].club, league_team_at(9));
    EXPECT_EQ(competition_state.kinds[2], 0u);
    EXPECT_EQ(competition_state.wins[3], 0);
    EXPECT_EQ(competition_state.order_count, 0u);
    EXPECT_EQ(human_still_in, 0);
    // TearDown does not reset the competition, so the test does it here.
    reset_competition_state();
}

TEST_F(DatabaseFiles, EditedNamesAndRatingsComeBackAtTheNextStart)
{
    const Bytes built = league_bytes();
    train_and_commit();
    // An exhibition's name edit of another club later keeps the training
    // edits' owners in the names file.
    game_settings.game_type = GAME_EXHIBITION;
    edit_player_page(0, 11);
    commit_names(11, {{0, "Gideon Farrow"}});
    // Taken before the restart, so it holds the league as the first run left it, the edits of all
    // three clubs included.
    Bytes expected = league_bytes();

    restart_with_change_files();
    // Clubs 4 and 7 must therefore be read from the names file: owners taken from the current
    // match would put the ratings on the wrong clubs.
    ASSERT_EQ(game_settings.home_team, 0) << "the new run's match is another one";
    EXPECT_STREQ(player_name(league_team_at(4)->players[2]), "Oswin Tarrant");
    EXPECT_STREQ(player_name(league_team_at(4)->players[15]), "Lyle Penhallow");
    EXPECT_STREQ(player_name(league_team_at(11)->players[0]), "Gideon Farrow");
    EXPECT_EQ(player_edit_value(league_team_at(4)->players[5], E_SPEED), 37);
    EXPECT_EQ(player_edit_value(league_team_at(7)->players[0], E_KICKING), 201);
    // Listed player 20 has no bit, so his name is the one edit lost; every
    // other record is exactly as the run left it.
    std::copy_n(built.begin() + record_at(4, 20), PLAYER_NAME_SIZE, expected.begin() + record_at(4, 20));
    EXPECT_TRUE(league_bytes() == expected);
    EXPECT_EQ(team_name_change_buffer[4], 1u << 2 | 1u << 15);
    EXPECT_TRUE(player_name_altered(4, 2)) << "the built-in names were taken before the edits came back";
    // Restoring goes back to the built-in names, not to those the start read from the file.
    restore_team_player_names(4);
    EXPECT_STREQ(player_name(league_team_at(4)->players[2]), original_names[4][2]);
}

TEST_F(DatabaseFiles, BadChangeFilesHarmNothing)
{
    const Bytes built = league_bytes();
    train_and_commit();
    const Bytes names = read(dir / NAME_DB_FILE), masks = read(delta()), slides = read(dir / SLIDE_DB_FILE);
    // The sizes the messages quote follow from this: a head of 10 bytes and 34 a name, so 78 for
    // two names, 44 for one and 112 for three.
    ASSERT_EQ(names.size(), NAME_DB_HEAD_BYTES + 2 * NAME_DB_ENTRY_BYTES) << "players 2 and 15 of club 4";
    restart_with_change_files();
    // The yardstick is what a good start brings back, not what training left, since the name of
    // player 20 is lost on the way.
    const Bytes edited = league_bytes();
    ASSERT_FALSE(edited == built);

    // Takes the image by value, so each case alters its own copy. It overwrites and never
    // lengthens, so the values must fit between at and the end.
    auto with = [](Bytes b, size_t at, std::initializer_list<uint8_t> values) {
        std::copy(values.begin(), values.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    auto cut = [](const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n)); };
    // An entry is the club, the listed player and then the name, so first + 1 is the player's
    // number and first + 2 the start of his name.
    const size_t first = NAME_DB_HEAD_BYTES, second = first + NAME_DB_ENTRY_BYTES;
    Bytes no_nul = names;
    std::fill_n(no_nul.begin() + first + 2, PLAYER_NAME_SIZE, 'A');
    Bytes too_many = with(names, 2, {1, 1}); // 257 names, each of its size
    too_many.resize(NAME_DB_HEAD_BYTES + 257 * NAME_DB_ENTRY_BYTES);
    // Records in range but not the ones the names file's check was made of.
    const size_t speed_of_fourth = 4 * SLIDE_ENTRY_VALUES * 4;
    // Picks 30, or 31 if the byte is 30 already, so the byte is sure to change and the check no
    // longer matches.
    const Bytes other_clubs = with(slides, speed_of_fourth, {static_cast<uint8_t>(slides[speed_of_fourth] == 30 ? 31 : 30)});
    // A bad file is named on the standard error with the reason; masks
    // without the names' bits are no fault of the file and say nothing.
    const struct {
        const char* what;
        const char* file;
        Bytes bytes;
        // What should survive each fault. A bad names file loses both, because the owners of the
        // ratings are in it; bad masks lose only the names, and bad training records only the
        // ratings.
        bool names_back, ratings_back;
        // The start of the reason, looked for right after the quoted path; null means that nothing
        // may be printed.
        const char* says;
    } cases[] = {
        {"an empty names file", NAME_DB_FILE, {}, false, false, "the file holds 0 bytes, fewer than its head's 10"},
        {"a names file cut in its head", NAME_DB_FILE, cut(names, 9), false, false, "the file holds 9 bytes, fewer"},
        {"a names file one byte short", NAME_DB_FILE, cut(names, names.size() - 1), false, false,
         "the file holds 77 bytes, not the 78 of its 2 names"},
        {"a names file one byte long", NAME_DB_FILE, [&] { Bytes b = names; b.push_back(0); return b; }(), false, false,
         "the file holds 79 bytes, not the 78 of its 2 names"},
        {"another version", NAME_DB_FILE, with(names, 0, {2}), false, false, "its version is 2, not 1"},
        {"a count above its names", NAME_DB_FILE, with(names, 2, {3}), false, false, "the file holds 78 bytes, not the 112 of its 3 names"},
        {"a count below its names", NAME_DB_FILE, with(names, 2, {1}), false, false, "the file holds 78 bytes, not the 44 of its 1 names"},
        {"more names than the league has", NAME_DB_FILE, too_many, false, false,
         "it counts 257 names, more than the 256 players with a bit"},
        {"a name without its NUL", NAME_DB_FILE, no_nul, false, false, "name 0 is not printable text"},
        {"a name with a control character", NAME_DB_FILE, with(names, first + 2, {7}), false, false,
         "name 0 is not printable text"},
        {"club 16", NAME_DB_FILE, with(names, first, {16}), false, false, "name 0 is for club 16's player 2, out of range"},
        {"listed player 16, who has no bit", NAME_DB_FILE, with(names, first + 1, {16}), false, false,
         "name 0 is for club 4's player 16"},
        {"one player named twice", NAME_DB_FILE, with(names, second, {4, 2}), false, false,
         "name 1 names club 4's player 2 a second time"},
        {"the training edits' home club 16", NAME_DB_FILE, with(names, 4, {16}), false, false,
         "the training edits belong to clubs 16 and 7"},
        {"one owner only", NAME_DB_FILE, with(names, 4, {0xFF}), false, false, "the training edits belong to clubs -1 and 7"},
        {"an empty masks file", DELTA_DB_FILE, {}, false, true, "the file holds 0 bytes, not 32"},
        {"a masks file one byte long", DELTA_DB_FILE, [&] { Bytes b = masks; b.push_back(0); return b; }(), false, true,
         "the file is longer than its 32 bytes"},
        {"masks without the names' bits", DELTA_DB_FILE, Bytes(DELTA_DB_BYTES, 0), false, true, nullptr},
        {"training edits one byte short", SLIDE_DB_FILE, cut(slides, slides.size() - 1), true, false,
         "the file holds 2599 bytes, not 2600"},
        {"training edits of other clubs", SLIDE_DB_FILE, other_clubs, true, false, "its check does not match"},
        {"a rating out of its range", SLIDE_DB_FILE, with(slides, 4 * SLIDE_ENTRY_VALUES, {5, 0, 0, 0}), true, false,
         "the home record's player 0 has value 0 at 5, outside its slider's range"},
    };
    for (const auto& c : cases) {
        // All three good files are written again before the bad one, so a case has a single fault
        // and nothing left over from the case before.
        write(dir / NAME_DB_FILE, names);
        write(delta(), masks);
        write(dir / SLIDE_DB_FILE, slides);
        write(dir / c.file, c.bytes);
        testing::internal::CaptureStderr();
        restart_with_change_files();
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.says)
            EXPECT_NE(said.find(quoted_path((dir / c.file).string()) + "\n" + c.says), std::string::npos) << c.what << ": " << said;
        else
            EXPECT_EQ(said, "") << c.what;
        // The names are the first bytes of a record, the ratings among the rest.
        Bytes expected = built;
        // Starts from the built league and takes from the edited one only the parts that should be
        // back, so a file read halfway shows as a difference in some record.
        for (size_t r = 0; r < expected.size(); r += PLAYER_RECORD_SIZE) {
            if (c.names_back) std::copy_n(edited.begin() + r, PLAYER_NAME_SIZE, expected.begin() + r);
            if (c.ratings_back)
                std::copy_n(edited.begin() + r + PLAYER_NAME_SIZE, PLAYER_RECORD_SIZE - PLAYER_NAME_SIZE,
                            expected.begin() + r + PLAYER_NAME_SIZE);
        }
        EXPECT_TRUE(league_bytes() == expected) << c.what;
    }
    fs::remove(dir / NAME_DB_FILE);
    restart_with_change_files();
    EXPECT_TRUE(league_bytes() == built) << "no names file: neither names nor the ownerless training edits";
}

TEST_F(DatabaseFiles, EveryClubAsBuiltCanHaveItsTrainingEditsKept)
{
    // A club outside the sliders' ranges would write records its next start refuses.
    uint8_t bytes[SLIDE_DB_BYTES];
    for (int t = 0; t < LEAGUE_TEAMS; ++t) {
        // Side 0 is the home record and side 1 the away one. The same club fills both, so its
        // ratings pass the check in either place.
        fill_slide_records(0, t);
        fill_slide_records(1, t);
        slide_records_to_bytes(bytes);
        EXPECT_TRUE(slide_db_valid(bytes, sizeof bytes)) << "club " << t;
    }
}

TEST_F(DatabaseFiles, TheNamesFileIsLittleEndianFieldByField)
{
    // The built-in names must be taken before the edits, since only a name that differs from them
    // is saved.
    load_original_names();
    set_player_name(league_team_at(12)->players[15], "Tobin Merriwether");
    set_player_name(league_team_at(12)->players[3], "Not Committed");
    // The three players cover the rule: 15 is changed and has his bit, 3 is changed without a bit,
    // and 9 has a bit but no change. Only 15 is written.
    team_name_change_buffer[12] = 1u << 15 | 1u << 9; // player 9 keeps his built-in name
    slide_db_owner = {{4, 7}, 0x5EED1234};
    ASSERT_TRUE(save_name_edits());
    const Bytes image = read(dir / NAME_DB_FILE);
    // In order: version 1, a count of 1, the owners 4 and 7, the check 0x5EED1234 with its low
    // byte first, then club 12 and player 15. The name follows, and the resize fills its field
    // with zeros.
    Bytes expected = {1, 0, 1, 0, 4, 7, 0x34, 0x12, 0xED, 0x5E, 12, 15};
    const char* name = "Tobin Merriwether";
    expected.insert(expected.end(), name, name + std::strlen(name));
    expected.resize(NAME_DB_HEAD_BYTES + NAME_DB_ENTRY_BYTES, 0);
    EXPECT_EQ(image, expected) << "only a changed name whose bit is set";
    Bytes masks(DELTA_DB_BYTES, 0);
    // The mask is 0x8000 + 0x0200 = 0x8200 and club 12's two bytes start at 24, so byte 24 stays
    // 0. Player 9's bit is kept here although the names file leaves him out.
    masks[25] = 0x82; // club 12's bits 9 and 15, high byte
    EXPECT_EQ(read(delta()), masks);
}

} // namespace
