// Commentary: the phrase table, the choice of what is said and when, the
// spoken names joined to phrases, and what reaches the mixed output.
#include "platform/sound_fixtures.h"
#include "match/match_flow.h"

#include "display/commentary.h"
#include "league/league_data.h"
#include "lib/adpcm_write.h"
#include "match/ground.h"
#include "match/match_records.h"
#include "match/match_hooks.h"
#include "match/match_setup.h"
#include "display/match_scene.h"
#include "display/match_sound.h"
#include "platform/app_state.h"
#include "platform/files.h"

#include <cstring>
#include <numeric>
#include <set>

namespace commentary_test {
namespace {

using namespace fixtures;

// Each side fields eighteen men, which sets the size of the name table: with three takes for each
// man and ten club records, a side takes 3 * 18 + 10 = 64 entries.
constexpr int32_t MEN = 18;
// Clubs count from zero here and from one in the names files, so these two read TEAM04.DAT and
// TEAM10.DAT; their phrase groups begin at 106, giving 109 and 115.
constexpr int32_t CLUB_A = 3, CLUB_B = 9;

int64_t energy(const std::vector<int16_t>& v)
{
    // Summed in 64 bits so that a long stretch cannot overflow. Absolute values keep the two
    // halves of a wave from cancelling, so a total of zero means that each sample is zero.
    return std::accumulate(v.begin(), v.end(), int64_t{0}, [](int64_t a, int16_t s) { return a + std::abs(s); });
}

std::string base_name(int32_t group, int32_t i)
{
    // The length is bounded because the names sit in fixed-size fields; a name that lacked its
    // terminator would otherwise be read on into what follows.
    const char* n = phrase_group(group).names[i];
    return std::string(n, strnlen(n, PHRASE_NAME_SIZE - 1));
}

// A tone of its own pitch for each sample, so that what plays can be told apart.
std::vector<int16_t> tone(size_t n, double hz)
{
    std::vector<int16_t> v(n);
    // The 22050 is the sample rate, so 2205 samples last a tenth of a second. A peak of 6000 stays
    // well within 16 bits, and the cast cannot overflow.
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<int16_t>(6000 * std::sin(6.2831853 * hz * static_cast<double>(i) / 22050));
    return v;
}

TEST(PhraseGroups, TheTableKeepsTheRulesTheLoaderAndTheKitRelyOn)
{
    int32_t resident_always = 0;
    for (int32_t g = 0; g < PHRASE_GROUP_COUNT; ++g) {
        const PhraseGroup& group = phrase_group(g);
        const int32_t k = phrase_group_resident(g);
        ASSERT_GE(group.count, 1) << g;
        // A group fills its resident slots with samples that differ from one another, so it must
        // name at least as many samples as it has slots.
        EXPECT_LE(k, group.count) << g << ": the distinct draws would never end";
        if (phrase_group_streamed(g)) {
            EXPECT_EQ(k, 0) << g;
        }
        // These groups have a loaded sample exchanged for another during a match. That takes a
        // slot to hold it and a second name to choose from.
        if (remark_group(g) || g == 291 || g == 292 || g == 295) {
            EXPECT_GE(k, 1) << g;
            EXPECT_GE(group.count, 2) << g << ": a refresh needs another sample";
        }
        // Two runs of sixteen groups, one group for each club in each run. They are left out of
        // the running total because just the two playing clubs load theirs; the sum after the loop
        // adds those separately.
        const bool club = (g >= 106 && g <= 121) || (g >= 298 && g <= 313);
        if (!club && !phrase_group_streamed(g)) resident_always += k;
        for (int32_t i = 0; i < group.count; ++i) {
            const char* name = group.names[i];
            // strnlen returns the full field size when it finds no terminator, so a result below
            // that size proves the name ends within its field.
            EXPECT_LT(strnlen(name, PHRASE_NAME_SIZE), static_cast<size_t>(PHRASE_NAME_SIZE)) << g;
            const uint8_t kind = phrase_name_kind(name);
            EXPECT_TRUE(kind <= 3 || (kind >= 6 && kind <= 10)) << g << " " << int(kind);
        }
    }
    EXPECT_TRUE(phrase_group_streamed(271));
    // Two clubs' groups, the names, the effects and the crowd must fit the 550 slots.
    EXPECT_LE(resident_always + 2 * (2 * NAMED_PLAYERS) + 2 * (3 * MAX_LINE_UP + 10) + 47 + 1 + 14 + 1, 550);
}

TEST(PhraseGroups, NamedPlayersReadBackFromTheirGroupNames)
{
    for (int32_t club = 0; club < 16; ++club) {
        int32_t numbers[NAMED_PLAYERS];
        club_named_players(club, numbers);
        const PhraseGroup& g = phrase_group(106 + club);
        for (int32_t i = 0; i < g.count; ++i) {
            const std::string name = base_name(106 + club, i);
            ASSERT_EQ(name.size(), 7u) << name;
            // substr counts from zero, so offset 5 is the sixth character. A name ending in 01
            // stands for number 0, and one ending in 42 for number 41, the highest that has a
            // spoken name.
            EXPECT_EQ(std::stoi(name.substr(5, 2)), numbers[i] + 1) << name << ": characters 6 and 7 hold number + 1";
            EXPECT_LE(numbers[i], 41);
        }
    }
}

TEST(FieldZone, ColumnsRowsAndTheMirroredSide)
{
    build_boundary_tables();
    // Side 2 sees the ground from the other end: x = 20000, y = 0 is zone -1 for side 1 but 13 for
    // side 2, the zone side 1 has at x = -20000. The centre is 8 for both. More than x is turned:
    // side 2 has 12 at (-20000, -7000), where side 1 has 11 at (20000, -7000).
    struct Case {
        int32_t x, y, side, zone;
    } cases[] = {
        {-20000, -7000, 1, 0},  {-20000, 0, 1, 13},  {-20000, 7000, 1, 1},  {-10000, -7000, 1, 3},
        {-10000, 0, 1, 2},      {0, 0, 1, 8},        {10000, 7000, 1, 10},  {20000, -7000, 1, 11},
        {20000, 0, 1, -1},      {-20000, -7000, 2, 12}, {20000, 0, 2, 13},  {0, 0, 2, 8},
        {30000, 0, 1, 0}, // outside the oval
    };
    for (const Case& c : cases) EXPECT_EQ(field_zone(c.x, c.y, c.side), c.zone) << c.x << "," << c.y << " side " << c.side;
}

class CommentaryTest : public SoundTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first because the scratch directory it provides is used below. The
        // game state is cleared before the teams are filled in, or their records would be wiped.
        SoundTest::SetUp();
        clear_game_state_block();
        build_boundary_tables();
        // Sound is switched on at full volume; tests that need silence lower the commentary's own
        // switch or volume afterwards.
        active_sound_levels = ActiveSoundLevels{1, 1, 1, 127, 127, 127};
        fs::create_directories(dir / "KOB99_SFX");
        match_globals.men_per_team = MEN;
        match_globals.pending_cut_state = -1;
        // One tick a frame, so that code measuring time by frames advances by one for each call a
        // test makes.
        match_globals.ticks_last_frame = 1;
        for (int32_t t = 0; t < 2; ++t) {
            TeamRecord& team = team_records[t];
            team.club = builtin_league.teams[t ? CLUB_B : CLUB_A];
            team.side = static_cast<uint8_t>(t + 1);
            team.other_team = &team_records[1 - t];
            for (int32_t i = 0; i < MEN; ++i) {
                PlayerSlot& m = team.slots[i];
                m.number = static_cast<uint8_t>(i);
                m.team_index = static_cast<uint8_t>(t);
                m.team = &team;
                m.side = team.side;
                // Each slot gets a different man of the club. The number looked up for a spoken
                // name comes from this person's record and not from the slot's own number, so
                // swapping persons swaps names.
                m.person = team.club->players[i];
            }
        }
        reset_commentary();
    }
    void TearDown() override
    {
        // The samples are given back before the commentary's records are reset, and both happen
        // while the base class still has the sound running.
        free_commentary();
        reset_commentary();
        clear_game_state_block();
        SoundTest::TearDown();
    }
    // Every sample of the group, each its own tone.
    void write_group(int32_t group, size_t samples = 2205)
    {
        // The pitch encodes both group and sample: group 41 starts at 300 + 40 * 41 = 1940 Hz, and
        // its second sample is at 1947 Hz.
        for (int32_t i = 0; i < phrase_group(group).count; ++i)
            write_file("KOB99_SFX/" + base_name(group, i) + ".LKA",
                       kit_adpcm_sample(tone(samples, 300 + 40 * group + 7 * i)));
    }
    // A names file: three takes of every number, some of which may be left
    // out, then the ten club records.
    void write_names(int32_t club, size_t samples = 1102)
    {
        std::vector<uint8_t> file;
        // The 136 records are 42 numbers with three takes each, 126 in all, and then ten for the
        // club. They are laid end to end with no index, so a reader finds a record by the lengths
        // of those before it.
        for (int32_t r = 0; r < 136; ++r) {
            const std::vector<uint8_t> image = kit_adpcm_sample(tone(samples, 900 + 5 * r));
            file.insert(file.end(), image.begin(), image.end());
        }
        char name[32];
        std::snprintf(name, sizeof name, "KOB99_SFX/TEAM%02d.DAT", club + 1);
        write_file(name, file);
    }
    // The guernsey number as stored with the man. Above 41 there is no record for it in a names
    // file, and the tests expect such a man to have no spoken name.
    int32_t number_of(int32_t team, int32_t man) { return team_records[team].slots[man].person->bytes[PLAYER_GUERNSEY]; }
    // Runs the phrase clock on until the speaker is free again.
    void let_speaker_finish()
    {
        // The clock is moved one tick past the phrase and the pause after it. The long silence
        // then keeps the rule against repeating a group from blocking the next event.
        advance_phrase_clock(commentary.phrase_length + commentary.gap + 1);
        commentary.silence = 1000;
    }
};

TEST_F(CommentaryTest, SwitchedOffOrWithoutSoundNothingLoads)
{
    active_sound_levels.commentary = 0;
    EXPECT_EQ(load_commentary(), 0);
    active_sound_levels.commentary = 1;
    write_group(58);
    // Loading succeeds although just one group has files here; a phrase that cannot be found
    // leaves its slot empty and does not stop the rest.
    ASSERT_EQ(load_commentary(), 1);
    EXPECT_GE(group_slots[58].slots[0].sound, 0);
    EXPECT_EQ(commentary.samples_loaded, 1);
}

TEST_F(CommentaryTest, ClubGroupsLoadOnlyForTheClubsPlaying)
{
    write_group(106 + CLUB_A);
    // Club 5 has its files on disk too, so its empty slots below show that the choice went by the
    // clubs playing and not by what could be found.
    write_group(106 + 5);
    ASSERT_EQ(load_commentary(), 1);
    for (const PhraseSlot& s : group_slots[106 + CLUB_A].slots) EXPECT_GE(s.sound, 0);
    for (const PhraseSlot& s : group_slots[106 + 5].slots) EXPECT_EQ(s.sound, -1) << "club 5 is not playing";
}

TEST_F(CommentaryTest, NamesFileGivesEachWornNumberThreeEntriesAndTheClubTen)
{
    write_names(CLUB_A);
    write_names(CLUB_B);
    ASSERT_EQ(load_commentary(), 1);
    std::set<int32_t> firsts;
    for (int32_t t = 0; t < 2; ++t) {
        // The first side owns entries 0 to 63 and the second 64 to 127. Within a side the men's
        // takes come first, 54 entries, and the ten club records close the block.
        const int32_t base = t * (3 * MEN + 10);
        for (int32_t i = 0; i < MEN; ++i) {
            const int32_t e = line_up_names[t][i];
            if (number_of(t, i) > 41) {
                EXPECT_EQ(e, -1);
                continue;
            }
            ASSERT_GE(e, base);
            EXPECT_LT(e, base + 3 * MEN);
            EXPECT_EQ((e - base) % 3, 0) << "men's names take whole threes";
            // insert reports false for an entry seen before. The set spans both sides, so a clash
            // between the two blocks would show as well.
            EXPECT_TRUE(firsts.insert(e).second) << "two men share entry " << e;
            for (int32_t take = 0; take < 3; ++take) {
                ASSERT_GE(name_entries[e + take].sound, 0);
                EXPECT_NE(sample_slots[name_entries[e + take].sound].adpcm_file, nullptr) << "read when said";
            }
        }
        for (int32_t k = 0; k < 10; ++k) EXPECT_GE(name_entries[base + 3 * MEN + k].sound, 0) << "club record " << k;
    }
}

// A names file or a phrase whose records do not fit the file is named, with
// the record and what is wrong, and is not heard at all rather than read in
// part; the commentary goes on as when the file is missing.
TEST_F(CommentaryTest, NamesAndPhrasesThatDoNotFitTheirFileAreNamedAndNotHeard)
{
    const std::vector<uint8_t> first = kit_adpcm_sample(tone(400, 700));
    const std::string at = std::to_string(first.size());
    struct Case {
        const char* what;
        std::vector<uint8_t> rest; // after one whole record
        std::string says;
        bool whole_first = true; // false: rest is the whole file
    };
    std::vector<uint8_t> sixty;
    for (int32_t r = 0; r < 60; ++r) sixty.insert(sixty.end(), first.begin(), first.end());
    // The first case is a header whose little-endian length is 0x0FFFFFFF, or 268435455, followed
    // by three bytes of sound. The third is sixty records after the whole first one, hence 61. In
    // the last, each eight-byte header claims no sound; the complaint is that not one of the 136
    // records has any.
    const Case cases[] = {
        {"a record claiming far more than the file holds",
         {0xFF, 0xFF, 0xFF, 0x0F, 0x22, 0x56, 0x06, 0, 1, 2, 3},
         "record 1 at offset " + at + " has 268435455 bytes of sound, more than the 3 left in the file"},
        {"a record header cut short", {0x10, 0, 0},
         "the file ends 3 bytes into record 1 at offset " + at + "'s 8-byte header"},
        {"a file cut at the end of a record", sixty,
         "the file ends after 61 records, where a club's names file holds 136 (three takes of each number 0 to 41, "
         "then ten of the club)"},
        {"a file of zeros", std::vector<uint8_t>(136 * 8, 0), "none of its 136 records holds a sound", false},
    };
    char name[32];
    std::snprintf(name, sizeof name, "KOB99_SFX/TEAM%02d.DAT", CLUB_A + 1);
    // The message gives the name with a backslash, as the game asks for it, and then the path on
    // disk where it was found, so the expected text is built from both.
    const std::string names_file =
        "KOB99_SFX\\" + fs::path(name).filename().string() + " (" + quoted_path((dir / name).string()) + ")";
    for (const Case& c : cases) {
        std::vector<uint8_t> file = c.whole_first ? first : std::vector<uint8_t>();
        file.insert(file.end(), c.rest.begin(), c.rest.end());
        write_file(name, file);
        SCOPED_TRACE(c.what);
        // The cases reuse one file name, so what has been reported is forgotten before each; each
        // case must produce a message of its own.
        reset_missing_data_files();
        testing::internal::CaptureStderr();
        EXPECT_EQ(load_commentary(), 1);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(names_file + " cannot be used: " + c.says +
                            "; the commentary does not say this club's players' names.\n"),
                  std::string::npos)
            << said;
        for (int32_t i = 0; i < MEN; ++i) EXPECT_EQ(line_up_names[0][i], -1) << "no name of the club is said";
        free_commentary();
        reset_commentary();
    }
    // The broken names file is removed so that the second half of the test deals with phrases
    // alone.
    fs::remove(dir / name);

    std::vector<uint8_t> cut = kit_adpcm_sample(tone(2205, 500));
    // One byte short is enough to be refused. The header still claims the original length less its
    // own 8 bytes, which is the new size minus 7, while the file now holds the new size minus 8.
    cut.resize(cut.size() - 1);
    for (int32_t i = 0; i < phrase_group(58).count; ++i)
        write_file("KOB99_SFX/" + base_name(58, i) + ".LKA", cut);
    reset_missing_data_files();
    testing::internal::CaptureStderr();
    EXPECT_EQ(load_commentary(), 1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(".LKA\") cannot be used: the sample's " + std::to_string(cut.size() - 7) +
                        " bytes of sound run past the " + std::to_string(cut.size() - 8) +
                        " it holds; this commentary phrase is not heard.\n"),
              std::string::npos)
        << said;
    for (const PhraseSlot& slot : group_slots[58].slots) EXPECT_EQ(slot.sound, -1);
    reset_missing_data_files();
}

TEST_F(CommentaryTest, WaitingEventsFollowPriorityAndTheRepeatRule)
{
    for (int32_t g : {41, 42, 43}) write_group(g);
    ASSERT_EQ(load_commentary(), 1);
    commentary.silence = 1000;
    // The last argument is the priority, and the second and third are the side and the man; -1
    // means that the event names nobody.
    commentate(COMMENT_THROW_IN, -1, -1, -1, -1, 7);
    EXPECT_EQ(commentary.last_group, 41);
    ASSERT_GT(commentary.phrase_length, 0);
    // Busy: the first event waits, a lower one does not replace it, an equal one of another group does.
    commentate(COMMENT_THROW_IN_BY_BENCH, -1, -1, -1, -1, 5);
    EXPECT_EQ(commentary.waiting_group, 42);
    commentate(COMMENT_THROWN_UP, -1, -1, -1, -1, 4);
    EXPECT_EQ(commentary.waiting_group, 42);
    commentate(COMMENT_THROWN_UP, -1, -1, -1, -1, 5);
    EXPECT_EQ(commentary.waiting_group, 43);
    // Free again: the waiting one is said.
    advance_phrase_clock(commentary.phrase_length + commentary.gap);
    // Waiting events are not said by the clock alone: this call asks for them once the speaker is
    // free. The length plus the gap, with no tick more, is enough to free it.
    commentate(COMMENT_SAY_WAITING, -1, -1, -1, -1, 0);
    EXPECT_EQ(commentary.last_group, 43);
    EXPECT_EQ(commentary.waiting_priority, -1);
    // The same group again within 186 ticks of silence is dropped, whatever its priority.
    advance_phrase_clock(commentary.phrase_length + commentary.gap);
    commentary.silence = 100;
    // Starting a phrase sets the clock to zero. It now stands at the length plus the gap, so an
    // unchanged value shows that nothing began.
    const int32_t clock = commentary.phrase_clock;
    commentate(COMMENT_THROWN_UP, -1, -1, -1, -1, 1000);
    EXPECT_EQ(commentary.phrase_clock, clock) << "nothing new was started";
    // The limit itself counts as long enough: at 186 ticks the same group may be said again.
    commentary.silence = 186;
    commentate(COMMENT_THROWN_UP, -1, -1, -1, -1, 1000);
    EXPECT_EQ(commentary.phrase_clock, 0);
    // -3 drops what waits.
    commentate(COMMENT_THROW_IN_BY_BENCH, -1, -1, -1, -1, 9);
    commentate(COMMENT_DROP_WAITING, -1, -1, -1, -1, 0);
    EXPECT_EQ(commentary.waiting_priority, -1);
}

TEST_F(CommentaryTest, NamesAreJoinedAfterThePhraseAndNeverSaidTwiceInARow)
{
    write_group(73);
    write_names(CLUB_A, 2205);
    write_names(CLUB_B, 2205);
    ASSERT_EQ(load_commentary(), 1);
    // A man numbered above 41 has no entry to join, so the first one with a spoken name is used.
    int32_t man = 0;
    while (number_of(0, man) > 41) ++man;
    // Make every slot of the group a kind-1 phrase.
    for (PhraseSlot& s : group_slots[73].slots) s.kind = 1;
    commentary.silence = 1000;
    commentate(COMMENT_MARK, 0, man, -1, -1, 50);
    const uint32_t phrase = group_slots[73].slots[group_slots[73].cursor].length;
    // A kind-1 phrase takes the second of the man's three takes, hence the + 1. The two lengths
    // are added in bytes and turned into ticks once, so rounding happens a single time.
    EXPECT_EQ(commentary.phrase_length, phrase_ticks(phrase + name_entries[line_up_names[0][man] + 1].length))
        << "the joined length";
    // What is remembered is the man's first entry, whichever take was heard, so the rule against
    // repeating a name holds across his takes.
    EXPECT_EQ(commentary.last_name, line_up_names[0][man]);
    // Both are read from their files as they are joined: the name sounds
    // after the phrase.
    const uint32_t name_bytes = name_entries[line_up_names[0][man] + 1].length;
    // Lengths are in bytes of ADPCM, and each byte holds two samples of four bits. Twice the
    // phrase's bytes is therefore the sample at which the name begins.
    const std::vector<int16_t> said = mix(2 * (phrase + name_bytes));
    EXPECT_GT(energy(std::vector<int16_t>(said.begin(), said.begin() + 2 * phrase)), 0);
    EXPECT_GT(energy(std::vector<int16_t>(said.begin() + 2 * phrase, said.end())), 0);
    // The same man again: nothing is said, though the group may be.
    let_speaker_finish();
    // With the last sound and last group cleared below, the remembered name is the one thing left
    // to block the event. A phrase started without its name would have set a shorter length.
    const int32_t length = commentary.phrase_length;
    commentary.last_sound = -1;
    commentary.last_group = -1;
    commentate(COMMENT_MARK, 0, man, -1, -1, 50);
    EXPECT_EQ(commentary.phrase_length, length);
    EXPECT_EQ(commentary.last_name, line_up_names[0][man]);
}

TEST_F(CommentaryTest, AManWithoutASpokenNameGetsThePhraseAlone)
{
    write_group(73);
    ASSERT_EQ(load_commentary(), 1); // no names files
    for (PhraseSlot& s : group_slots[73].slots) s.kind = 1;
    commentary.silence = 1000;
    // The phrase asks for a name but the man's entry is -1. It is then played by itself, and its
    // length counts no name.
    commentate(COMMENT_MARK, 0, 0, -1, -1, 50);
    EXPECT_EQ(commentary.phrase_length, phrase_ticks(group_slots[73].slots[group_slots[73].cursor].length));
    EXPECT_GT(energy(mix(2000)), 0);
}

TEST_F(CommentaryTest, BallPositionIsNeverSaidForZoneTwoOrTwiceForOneZone)
{
    for (int32_t z = 0; z < BALL_ZONE_PHRASES; ++z) {
        char name[40];
        // Files count from one and zones from zero, so the centre, zone 8, is spoken by P_01_09.
        std::snprintf(name, sizeof name, "KOB99_SFX/P_01_%02d.LKA", z + 1);
        write_file(name, kit_adpcm_sample(tone(1102, 500 + 20 * z)));
    }
    ASSERT_EQ(load_commentary(), 1);
    PlayerSlot& holder = team_records[0].slots[0];
    match_globals.ball_holder = &holder;
    struct Step {
        int16_t x, y;
        bool said;
    } steps[] = {
        {0, 0, true},        // the centre, zone 8
        {100, 0, false},     // the centre again
        {-10000, 0, false},  // zone 2
        {-10000, -7000, true}, // zone 3
        {20000, 0, false},   // zone -1
    };
    commentary.silence = 1000;
    for (const Step& s : steps) {
        // The position is taken from the man holding the ball, so moving him moves the zone.
        holder.x = s.x, holder.y = s.y;
        // Clearing the last group lifts the rule against repeating a group, which leaves the zone
        // as the reason for a refusal. The clock at 10000 frees the speaker and also serves as a
        // mark, since a phrase that starts sets it to zero.
        commentary.last_group = -1;
        commentary.phrase_clock = 10000;
        commentate(COMMENT_BALL_POSITION, -1, -1, -1, -1, 0);
        EXPECT_EQ(commentary.phrase_clock == 0, s.said) << s.x << "," << s.y;
    }
}

TEST_F(CommentaryTest, VolumeZeroIsSilentButKeepsTheTiming)
{
    write_group(41);
    ASSERT_EQ(load_commentary(), 1);
    // The volume is lowered after loading, which shows that it acts when a phrase is played. The
    // length is still set, so later events wait just as long as if it were heard.
    active_sound_levels.commentary_volume = 0;
    commentary.silence = 1000;
    commentate(COMMENT_THROW_IN, -1, -1, -1, -1, 7);
    EXPECT_GT(commentary.phrase_length, 0);
    EXPECT_EQ(energy(mix(4000)), 0);
}

TEST_F(CommentaryTest, MutedOrPendingEventsWaitForTheirMoment)
{
    write_group(41);
    ASSERT_EQ(load_commentary(), 1);
    commentary.silence = 1000;
    // Setting a pending event just stores it. Nothing is said, and the last group stays -1, until
    // it is flushed.
    set_pending_commentary(COMMENT_THROW_IN, -1, -1, -1, -1, 7);
    EXPECT_EQ(commentary.last_group, -1);
    mute_commentary();
    EXPECT_EQ(pending_commentary.group, -1) << "muting drops the pending event";
    set_pending_commentary(COMMENT_THROW_IN, -1, -1, -1, -1, 7);
    flush_pending_commentary();
    EXPECT_EQ(commentary.last_group, -1) << "muted";
    unmute_commentary();
    set_pending_commentary(COMMENT_THROW_IN, -1, -1, -1, -1, 7);
    flush_pending_commentary();
    EXPECT_EQ(commentary.last_group, 41);
    EXPECT_EQ(pending_commentary.group, -1);
}

TEST_F(CommentaryTest, ARefreshLoadsAnotherSampleAndReleasesTheOld)
{
    write_group(139);
    ASSERT_EQ(load_commentary(), 1);
    // This is the sample's place in the group's list of names. The sound slot would not do for
    // comparison, as a freed slot may be used again.
    const uint32_t before = group_slots[139].slots[0].index;
    const int32_t loaded = commentary.samples_loaded;
    bool changed = false;
    // A refresh can decline or may not bring a different sample, so it is tried several times,
    // with a bound so that a failure ends the test.
    for (int32_t tries = 0; tries < 20 && !changed; ++tries)
        changed = refresh_phrase_group(139) && group_slots[139].slots[0].index != before;
    EXPECT_TRUE(changed);
    EXPECT_GE(group_slots[139].slots[0].sound, 0);
    // The count goes up with each load and does not come down when the old sample is released, so
    // it grows although the group holds no more than before.
    EXPECT_GT(commentary.samples_loaded, loaded);
}

TEST_F(CommentaryTest, SaidOnceGroupsAreReleasedWhenTheNextPhraseStarts)
{
    write_group(58);
    write_group(41);
    ASSERT_EQ(load_commentary(), 1);
    commentary.silence = 1000;
    commentate(COMMENT_UNDER_WAY, -1, -1, -1, -1, 102);
    ASSERT_EQ(commentary.last_group, 58);
    let_speaker_finish();
    // The release happens as this other phrase starts, not when the first one ends.
    commentate(COMMENT_THROW_IN, -1, -1, -1, -1, 7);
    EXPECT_EQ(group_slots[58].slots[0].sound, -1);
    // Its turn again says nothing rather than a freed sample.
    let_speaker_finish();
    commentate(COMMENT_UNDER_WAY, -1, -1, -1, -1, 102);
    EXPECT_NE(commentary.last_group, -1);
    // The mixer is run so that a voice still pointing at the released sample would be read here.
    mix(4000);
}

TEST_F(CommentaryTest, FreeingGivesEverySampleBack)
{
    write_group(41);
    write_names(CLUB_A);
    ASSERT_EQ(load_commentary(), 1);
    free_commentary();
    EXPECT_EQ(commentary.loaded, 0);
    // The whole slot table is searched, not just the slots the commentary used, so both the sound
    // data and the voice made for it are accounted for.
    for (int32_t s = 0; s < SAMPLE_SLOT_COUNT; ++s) {
        EXPECT_EQ(sample_slots[s].adpcm_data, nullptr) << s;
        EXPECT_EQ(sample_slots[s].voice[0], nullptr) << s;
    }
}

// A match played on after its break or the pause menu keeps the phrases it
// loaded, so that its picture comes back at once; the men's names are read
// again (the line-up may have changed) and nothing said before is under way.
TEST_F(CommentaryTest, AResumedMatchKeepsItsPhrasesAndReadsItsNamesAgain)
{
    write_group(41);
    write_names(CLUB_A);
    write_names(CLUB_B);
    ASSERT_EQ(load_commentary(), 1);
    // The slot number stands for the loaded sample: if resuming keeps the phrase, it must be the
    // same afterwards.
    const int32_t phrase = group_slots[41].slots[0].sound;
    ASSERT_GE(phrase, 0);
    const int32_t before[2] = {line_up_names[0][0], line_up_names[0][1]};
    ASSERT_NE(before[0], before[1]);
    // A phrase is started and the commentary muted so that there is something for resuming to
    // undo: the muting, the last group and the phrase length must all go back to their starting
    // values.
    commentate(COMMENT_THROW_IN, 0, 1, -1, -1, 102);
    ASSERT_NE(commentary.last_group, -1);
    mute_commentary();
    // An interchange at the break: the first two men change places.
    std::swap(team_records[0].slots[0].person, team_records[0].slots[1].person);

    ASSERT_EQ(resume_commentary(), 1);
    EXPECT_EQ(group_slots[41].slots[0].sound, phrase) << "the phrase was loaded again";
    EXPECT_EQ(commentary.muted, 0);
    EXPECT_EQ(commentary.last_group, -1);
    EXPECT_EQ(commentary.phrase_length, 0);
    const int32_t after[2] = {line_up_names[0][0], line_up_names[0][1]};
    // A load from nothing with the swapped men gives the names to compare with, so a resumed match
    // must end up with the same entries as a fresh one.
    free_commentary();
    ASSERT_EQ(load_commentary(), 1);
    EXPECT_EQ(after[0], line_up_names[0][0]) << "the names are the men's as they now stand";
    EXPECT_EQ(after[1], line_up_names[0][1]);
    EXPECT_NE(after[0], before[0]);

    // Switched off in the menu: nothing is kept.
    active_sound_levels.commentary = 0;
    // Resuming with the commentary switched off returns 0 and also releases what was loaded
    // before.
    EXPECT_EQ(resume_commentary(), 0);
    EXPECT_EQ(commentary.loaded, 0);
}

// The teardown keeps the commentary and effects of a match that the front end may play
// on (a break, the pause menu), and lets go of one that is over.
TEST_F(CommentaryTest, TheTeardownKeepsTheCommentaryOnlyForAMatchThatMayResume)
{
    write_group(41);
    // This setting is shared by the whole program, so it is put back at the end for the tests that
    // follow.
    const uint32_t saved = use_3d_hardware;
    use_3d_hardware = 1;
    install_match_hooks();
    struct Case {
        uint8_t exit_code;
        // Both flags are 1 while loaded and 0 once released, so this one value is what each of
        // them should read after the teardown.
        int32_t kept;
    } cases[] = {{INIT_RELOAD_LINEUPS, 1}, {INIT_SWAP_ENDS_FULL, 1}, {INIT_NEW_MATCH, 0}};
    for (const Case& c : cases) {
        ASSERT_EQ(load_commentary(), 1);
        ASSERT_EQ(load_match_effects(), 1);
        // The teardown decides by this code: reloading line-ups or swapping ends leads back into
        // the same match, while a new match has no use for the old sounds.
        match_globals.init_mode = c.exit_code;
        presentation::release_match_resources();
        EXPECT_EQ(commentary.loaded, c.kept) << "exit code " << int(c.exit_code);
        EXPECT_EQ(match_sound.effects_loaded, c.kept) << "exit code " << int(c.exit_code);
        // In the cases where the sounds were kept they are released here, so that each round
        // starts with nothing loaded.
        free_commentary();
        free_match_effects();
    }
    clear_match_hooks();
    use_3d_hardware = saved;
}

TEST_F(CommentaryTest, TheSilenceIsFilledWithTheBallsPosition)
{
    // The one file written is the phrase for zone 8, which is where the man holding the ball is
    // placed below.
    write_file("KOB99_SFX/P_01_09.LKA", kit_adpcm_sample(tone(1102, 500)));
    ASSERT_EQ(load_commentary(), 1);
    match_globals.match_state = PLAY_ON;
    match_globals.ticks_played = 100;
    PlayerSlot& holder = team_records[0].slots[0];
    holder.x = 0, holder.y = 0;
    match_globals.ball_holder = &holder;
    // Each call stands for one frame of a single tick. The loop ends once group 314, the ball's
    // position, has been said, and gives up after 300 calls if it never is.
    for (int32_t t = 0; t < 300 && commentary.last_group != 314; ++t) commentary_fill_silence();
    EXPECT_EQ(commentary.last_group, 314);
    EXPECT_GT(energy(mix(2000)), 0);
}

} // namespace
} // namespace commentary_test
