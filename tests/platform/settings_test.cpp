#include "game_files_fixture.h"
#include "support/held_fifo.h"
#include "host/host_test_hooks.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "host/quoted.h"
#include "host/settings_store.h"
#include "platform/settings.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace
{

using Settings = GameFiles;

const std::string KEY = "SOFTWARE\\Vetra Sports\\KOB 99 dldemo";

uint32_t word_at(const settings_record& r, uint32_t offset)
{
    uint8_t bytes[SETTINGS_BYTES];
    settings_to_bytes(r, bytes);
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
           static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

bool same(const settings_record& a, const settings_record& b)
{
    uint8_t x[SETTINGS_BYTES], y[SETTINGS_BYTES];
    settings_to_bytes(a, x);
    settings_to_bytes(b, y);
    return std::memcmp(x, y, SETTINGS_BYTES) == 0;
}

settings_record defaults()
{
    settings_record r{};
    default_settings(r);
    return r;
}

// A record unlike the defaults in every stored value.
settings_record changed()
{
    settings_record r = defaults();
    r.key_mapping[0] = 30;
    r.key_mapping[7] = 57;
    r.joy_quit[3] = 64;
    r.joy_number_of_buttons[1] = 6;
    r.quarter_length = 20;
    r.weather_selection = 2;
    r.commentary_volume = 99;
    r.sfx = 0;
    r.replay_buffer_size = 3528000;
    r.team[1].displayed_player_name_state = 4;
    r.game_gen_resolution_index = 2;
    r.moon_pitch_available = 1;
    return r;
}

// Each setting by its name: the field sits at its offset in the file and
// holds its default there.
#define SETTING(field) #field, [](settings_record& r) -> uint32_t& { return r.field; }
TEST_F(Settings, DefaultsSitAtTheirFileOffsets)
{
    const struct {
        const char* name;
        uint32_t& (*field)(settings_record&);
        uint32_t offset, value;
    } expected[] = {
        {SETTING(key_mapping[0]), 780, 200},
        {SETTING(key_mapping[1]), 784, 208},
        {SETTING(key_mapping[2]), 788, 203},
        {SETTING(key_mapping[3]), 792, 205},
        {SETTING(key_mapping[4]), 796, 44},
        {SETTING(key_mapping[7]), 808, 47},
        {SETTING(joy_number_of_buttons[0]), 812, 0},
        {SETTING(joy_pass_tackle[0]), 932, 1},
        {SETTING(joy_pass_tackle[3]), 944, 1},
        {SETTING(joy_kick_select[0]), 1052, 2},
        {SETTING(joy_speedburst_fend[0]), 1172, 4},
        {SETTING(joy_quit[0]), 1292, 8},
        {SETTING(joy_quit[3]), 1304, 8},
        {SETTING(unread_match_setting), 1412, 40},
        {SETTING(replay_buffer_size), 1416, 1048576},
        {SETTING(quarter_length), 1420, 4},
        {SETTING(weather_selection), 1424, 4},
        {SETTING(push_in_back_infringements), 1428, 1},
        {SETTING(turbo_mode), 1432, 0},
        {SETTING(unread_level), 1436, 0},
        {SETTING(detail_level), 1440, 1},
        {SETTING(moon_pitch_available), 1444, 0},
        {SETTING(pitch_render_quality), 1448, 0},
        {SETTING(fights_level), 1452, 25},
        {SETTING(is_alpha_radar_visible), 1456, 1},
        {SETTING(do_pitch_logos), 1460, 1},
        {SETTING(difficulty), 1464, 50},
        {SETTING(location), 1468, 0},
        {SETTING(time_of_day), 1472, 0},
        {SETTING(men_controlled_fixed), 1476, 0},
        {SETTING(team[0].auto_offload), 1480, 1},
        {SETTING(team[0].auto_bounce), 1484, 1},
        {SETTING(team[0].displayed_player_name_state), 1488, 2},
        {SETTING(team[0].can_intercept_circle), 1492, 1},
        {SETTING(team[0].players_to_peel), 1496, 2},
        {SETTING(team[0].men_controlled), 1500, 1},
        {SETTING(team[0].one_touch_play), 1956, 0},
        {SETTING(team[1].auto_offload), 1960, 1},
        {SETTING(team[1].auto_bounce), 1964, 1},
        {SETTING(team[1].displayed_player_name_state), 1968, 2},
        {SETTING(team[1].can_intercept_circle), 1972, 1},
        {SETTING(team[1].players_to_peel), 1976, 2},
        {SETTING(team[1].men_controlled), 1980, 1},
        {SETTING(team[1].one_touch_play), 2436, 0},
        {SETTING(game_gen_resolution_index), 2440, 1},
        {SETTING(player_numbers_index), 2452, 1},
        {SETTING(commentary), 2456, 1},
        {SETTING(crowd), 2464, 1},
        {SETTING(commentary_volume), 2472, 127},
        {SETTING(crowd_volume), 2480, 127},
        {SETTING(fourth_level), 2484, 255},
        {SETTING(master_level), 2488, 255},
        {SETTING(drive_letter), 2492, 'C'},
    };
    settings_record r = defaults();
    const auto* base = reinterpret_cast<const uint8_t*>(&r);
    for (const auto& e : expected) {
        const auto* at = reinterpret_cast<const uint8_t*>(&e.field(r));
        EXPECT_EQ(at - base, static_cast<ptrdiff_t>(e.offset)) << e.name << " is not at its offset in the record";
        EXPECT_EQ(word_at(r, e.offset), e.value) << e.name << " (offset " << e.offset << ") in the file";
    }
    EXPECT_STREQ(r.data_directory, "C:\\kob99\\data");
    EXPECT_STREQ(r.install_directory, "C:\\KOB");
}
#undef SETTING

TEST_F(Settings, BytesCarryEveryWordInOrder)
{
    uint8_t bytes[SETTINGS_BYTES], again[SETTINGS_BYTES];
    for (uint32_t i = 0; i < SETTINGS_BYTES; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
    settings_record r;
    settings_from_bytes(r, bytes);
    settings_to_bytes(r, again);
    EXPECT_EQ(std::memcmp(bytes, again, SETTINGS_BYTES), 0);
    if constexpr (std::endian::native == std::endian::little) {
        EXPECT_EQ(std::memcmp(&r, bytes, SETTINGS_BYTES), 0) << "every field at its own offset";
    }
    EXPECT_EQ(r.quarter_length, word_at(r, 1420));
    EXPECT_EQ(r.team[1].auto_bounce, word_at(r, 1964));
    EXPECT_EQ(r.crowd_volume, word_at(r, 2480));
}

TEST_F(Settings, FirstRunHasDefaultsAndNoKeyUntilSaved)
{
    settings_record r{};
    EXPECT_FALSE(load_settings(r));
    EXPECT_TRUE(same(r, defaults()));
    r = changed();
    EXPECT_FALSE(host_settings_key_exists(KEY.c_str()));
    EXPECT_FALSE(settings_exist());

    EXPECT_TRUE(save_settings(r));
    EXPECT_TRUE(settings_exist());
    for (const char* sub : {"Video", "Sound", "Key Mappings", "Joystick Mappings", "Match Settings"})
        EXPECT_TRUE(host_settings_key_exists((KEY + "\\" + sub).c_str())) << sub;
    uint32_t v = 0;
    EXPECT_TRUE(host_settings_get_u32((KEY + "\\Sound").c_str(), "crowd_volume", &v));
    EXPECT_EQ(v, 127u);
    EXPECT_FALSE(std::filesystem::exists(user("KOB.DAT")));
}

TEST_F(Settings, StoredValuesSurviveTheNextRun)
{
    ASSERT_TRUE(save_settings(changed()));
    host_settings_reload(); // the next run
    settings_record r{};
    EXPECT_TRUE(load_settings(r));
    EXPECT_TRUE(same(r, changed()));
}

TEST_F(Settings, OneMissingValueLeavesEverySettingAtItsDefault)
{
    for (const char* sub : {"Sound", "Match Settings"}) {
        ASSERT_TRUE(save_settings(changed()));
        ASSERT_TRUE(host_settings_delete_key((KEY + "\\" + sub).c_str()));
        host_settings_reload();
        settings_record r{};
        EXPECT_FALSE(load_settings(r)) << sub;
        EXPECT_TRUE(same(r, defaults()))
            << "values read before the missing one stay default too (" << sub << ")";
        EXPECT_EQ(r.commentary_volume, 127u);
    }
}

TEST_F(Settings, AValueOutOfItsRangeIsNotUsed)
{
    ASSERT_TRUE(save_settings(changed()));
    const struct {
        const char* subkey;
        const char* name;
        uint32_t value;
    } bad[] = {
        {"Key Mappings", "left_key_mapping", 300}, // no such key_state byte
        {"Sound", "sfx_volume", 128},
        {"Match Settings", "quarter_length", 0},
    };
    for (const auto& b : bad)
        ASSERT_TRUE(host_settings_set_u32((KEY + "\\" + b.subkey).c_str(), b.name, b.value));
    host_settings_reload();
    settings_record r{};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(load_settings(r));
    // Each one is named with its value, not only the first.
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("\\Sound\\sfx_volume=128, " + KEY + "\\Key Mappings\\left_key_mapping=300 and " + KEY +
                        "\\Match Settings\\quarter_length=0 are out of range; they take their defaults."),
              std::string::npos)
        << said;
    EXPECT_EQ(r.key_mapping[0], 200u);
    EXPECT_EQ(r.sfx_volume, 127u);
    EXPECT_EQ(r.quarter_length, 4u);
    EXPECT_EQ(r.key_mapping[7], 57u) << "the good values are taken";
    EXPECT_EQ(r.commentary_volume, 99u);
}

// The file as a player might leave it: every value saved, then one line
// changed by hand.
std::string spoilt_store(const std::string& from, const std::string& to)
{
    std::ifstream in(host_settings_file());
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST_F(Settings, AFileThatCannotBeReadIsReportedAndKeptBeforeItIsWrittenOver)
{
    const struct {
        const char* what;
        const char* from;
        const char* to;
        const char* said; // on the standard error
        bool every_default;
    } cases[] = {
        {"a missing line", "crowd_volume=127\n", "", "Sound\\crowd_volume (missing or not a number)", true},
        {"a value that is no number", "sfx_volume=127", "sfx_volume=loud",
         "(sfx_volume): \"loud\" is not a whole number, so sfx_volume takes its default", false},
        {"a renamed section", "KOB 99 dldemo\\Sound]", "KOB 99 demo\\Sound]",
         "commentary stands under [SOFTWARE\\Vetra Sports\\KOB 99 demo\\Sound]", true},
        {"a value out of range", "sfx_volume=127", "sfx_volume=900", "Sound\\sfx_volume=900 is out of range", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(host_settings_file() + ".bad");
        std::filesystem::remove(host_settings_file());
        host_settings_reload();
        settings_record saved = changed();
        saved.sfx_volume = saved.crowd_volume = 127;
        ASSERT_TRUE(save_settings(saved));
        const std::string text = spoilt_store(c.from, c.to);
        write(host_settings_file(), text);
        host_settings_reload();

        testing::internal::CaptureStderr();
        settings_record r{};
        EXPECT_FALSE(load_settings(r));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_NE(said.find("settings.cfg.bad"), std::string::npos) << said;
        EXPECT_EQ(same(r, defaults()), c.every_default);

        // The next save writes the store afresh; the player's file stays beside it.
        ASSERT_TRUE(save_settings(r));
        const std::vector<uint8_t> kept = read(host_settings_file() + ".bad");
        EXPECT_EQ(std::string(kept.begin(), kept.end()), text);
    }
    // A first run has no file to report or keep.
    std::filesystem::remove(host_settings_file());
    std::filesystem::remove(host_settings_file() + ".bad");
    host_settings_reload();
    testing::internal::CaptureStderr();
    settings_record r{};
    EXPECT_FALSE(load_settings(r));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(std::filesystem::exists(host_settings_file() + ".bad"));
}

// The line of text that holds from in the saved file, counted from 1.
int line_of(const std::string& text, const std::string& from)
{
    const size_t at = text.find(from);
    return at == std::string::npos ? 0 : 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
}

// What a run takes from text as its settings file: the record, whether
// every value was read, and what it said on the standard error.
struct Loaded {
    settings_record record{};
    bool whole = false;
    std::string said;
};
Loaded load_from(const std::string& text)
{
    std::ofstream(host_settings_file(), std::ios::binary) << text;
    host_settings_reload();
    testing::internal::CaptureStderr();
    Loaded loaded;
    loaded.whole = load_settings(loaded.record);
    loaded.said = testing::internal::GetCapturedStderr();
    return loaded;
}

// A person edits settings.cfg by hand: numbers are decimal whatever their
// leading zeros, spaces may stand round "=" and the value, and a line that
// still cannot be read is named with its line and costs only its own
// setting; every other keeps what the file says.
TEST_F(Settings, ALineWrittenByHandIsReadAsAPersonMeansIt)
{
    const struct {
        const char* line;
        uint32_t quarter_length;
        const char* said; // after "line N (quarter_length): ", or "" when the line is read
    } cases[] = {
        {"quarter_length=010", 10, ""},
        {"quarter_length=09", 9, ""},
        {"quarter_length = 6", 6, ""},
        {"\t quarter_length\t=  7 \t", 7, ""},
        {"quarter_length=0x10", 4, "\"0x10\" is not a whole number"},
        {"quarter_length=-1", 4, "\"-1\" is not a whole number"},
        {"quarter_length = ", 4, "there is no value after \"=\""},
        {"quarter_length=4294967296", 4, "4294967296 is larger than 4294967295"},
        {"quarter_length 6", 4, "there is no \"=\" between a name and its value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(save_settings(changed()));
        const std::string text = spoilt_store("quarter_length=20", c.line);
        const auto [r, whole, said] = load_from(text);
        EXPECT_EQ(r.quarter_length, c.quarter_length);
        settings_record others = r;
        others.quarter_length = changed().quarter_length;
        EXPECT_TRUE(same(others, changed())) << "every other setting keeps what the file says";
        if (*c.said == '\0') {
            EXPECT_TRUE(whole);
            EXPECT_EQ(said, "");
            continue;
        }
        EXPECT_FALSE(whole);
        EXPECT_EQ(said, host_quoted_path(host_settings_file()) + ": line " + std::to_string(line_of(text, c.line)) +
                            " (quarter_length): " + c.said +
                            ", so quarter_length takes its default. The file is kept as settings.cfg.bad.\n");
    }
}

// What an editor leaves that is no whole number: a value in quotes costs its
// own setting alone, as any unreadable value does; a NUL or another byte a
// terminal hides is shown as \xNN, so the message is neither cut short nor
// blank; and the byte-order mark some editors put first is no part of line 1.
TEST_F(Settings, WhatAnEditorLeavesCostsNoOtherSettingAndIsShownWhole)
{
    using namespace std::string_literals;
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> edits;
        uint32_t quarter_length, weather_selection;
        std::string said; // on the standard error after "file: ", with @Q and @W for the two lines; "" for nothing
    } cases[] = {
        {"a value in quotes", {{"quarter_length=20", "quarter_length=\"6\""}}, 4, 2,
         KEY + "\\Match Settings\\quarter_length=\"6\" is a text, not a whole number; it takes its default. "},
        {"a NUL in a value, a bad line after it",
         {{"quarter_length=20", "quarter_length=2\0"s}, {"weather_selection=2", "weather_selection=\x01wet"}}, 4, 4,
         "line @Q (quarter_length): \"2\\0\" is not a whole number, so quarter_length takes its default; "
         "line @W (weather_selection): \"\\x01wet\" is not a whole number, so weather_selection takes its default. "},
        {"a byte-order mark", {{"# KOB 99 settings", "\xEF\xBB\xBF# KOB 99 settings"}}, 20, 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(save_settings(changed()));
        std::string text = spoilt_store(c.edits[0].first, c.edits[0].second);
        for (size_t i = 1; i < c.edits.size(); ++i)
            text.replace(text.find(c.edits[i].first), c.edits[i].first.size(), c.edits[i].second);
        const auto [r, whole, said] = load_from(text);
        EXPECT_EQ(r.quarter_length, c.quarter_length);
        EXPECT_EQ(r.weather_selection, c.weather_selection);
        settings_record others = r;
        others.quarter_length = changed().quarter_length;
        others.weather_selection = changed().weather_selection;
        EXPECT_TRUE(same(others, changed())) << "every other setting keeps what the file says";
        EXPECT_EQ(whole, c.said.empty());
        if (c.said.empty()) {
            EXPECT_EQ(said, "");
            continue;
        }
        std::string expected = c.said;
        for (const auto& [mark, line] : {std::pair{"@Q"s, "quarter_length="s}, {"@W"s, "weather_selection="s}})
            if (const size_t at = expected.find(mark); at != std::string::npos)
                expected.replace(at, 2, std::to_string(line_of(text, line)));
        expected = host_quoted_path(host_settings_file()) + ": " + expected;
        EXPECT_EQ(said.substr(0, expected.size()), expected);
    }
}

// The names of the values under each section line of a settings file.
std::map<std::string, std::vector<std::string>> names_by_section(const std::string& text)
{
    std::map<std::string, std::vector<std::string>> sections;
    std::istringstream in(text);
    std::string line, section = "(before any section)";
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[')
            sections[section = line];
        else
            sections[section].push_back(line.substr(0, line.find('=')));
    }
    return sections;
}

std::string text_of(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A section line that lost a bracket or both, or has them out of place, or
// a section of a misspelt name: the rule that a missing value resets every
// setting stands, but the message names that line first, with its number
// and the file; and the end of the run saves every value once, under its
// own section, none of the person's under another (his file is kept as
// settings.cfg.bad). The values under the Sound section's line would
// otherwise fall into Match Settings, the section above it.
TEST_F(Settings, ABrokenSectionLineIsNamedAndNothingUnderItIsSavedUnderAnotherSection)
{
    const std::string sound = "[" + KEY + "\\Sound]";
    const std::string eight_lines = ", so neither it nor the 8 lines under it are read";
    const std::string unbracketed = ": a section line not written between \"[\" and \"]\"" + eight_lines;
    const std::string slashes = "SOFTWARE/Vetra Sports/KOB 99 dldemo/Sound";
    const struct {
        const char* what;
        std::string line;
        std::string said; // after "line N "; the Sound values' lines for @
    } cases[] = {
        {"no closing bracket", "[" + KEY + "\\Sound",
         "([" + KEY + "\\Sound): a section line without its closing \"]\"" + eight_lines},
        {"no opening bracket", KEY + "\\Sound]",
         "(" + KEY + "\\Sound]): a section line without its opening \"[\"" + eight_lines},
        {"no opening bracket, written with slashes", slashes + "]",
         "(" + slashes + "]): a section line without its opening \"[\"" + eight_lines},
        {"a bare name without its opening bracket", "Sound]",
         "(Sound]): a section line without its opening \"[\"" + eight_lines},
        {"no brackets", KEY + "\\Sound", "(" + KEY + "\\Sound)" + unbracketed},
        {"no brackets, written with slashes", slashes, "(" + slashes + ")" + unbracketed},
        {"no brackets, the path's last parts", "KOB 99 dldemo\\Sound", "(KOB 99 dldemo\\Sound)" + unbracketed},
        {"a bare name", "Sound", "(Sound)" + unbracketed},
        {"a bare name in other case, spaces round it", "  sOUND\t", "(sOUND)" + unbracketed},
        {"the brackets turned round", "]" + KEY + "\\Sound[", "(]" + KEY + "\\Sound[)" + unbracketed},
        {"round brackets", "(" + KEY + "\\Sound)", "((" + KEY + "\\Sound))" + unbracketed},
        {"a bare name in round brackets", "(Sound)", "((Sound))" + unbracketed},
        {"a letter after the closing bracket", KEY + "\\Sound]x", "(" + KEY + "\\Sound]x)" + unbracketed},
        {"a misspelt name", "[" + KEY + "\\Sonud]",
         "([" + KEY + "\\Sonud]): no section of the settings has this name, so nothing under it is read"},
        {"a misspelt bare name", "Sonud",
         "(Sonud): there is no \"=\" between a name and its value, so the line is passed over; lines @ under [" +
             KEY + "\\Match Settings]: that section has no setting of these names, so they are not read"},
    };
    ASSERT_TRUE(save_settings(changed()));
    const auto own_names = names_by_section(text_of(host_settings_file()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A first save's file, where Match Settings stands above Sound.
        std::filesystem::remove(host_settings_file() + ".bad");
        std::filesystem::remove(host_settings_file());
        host_settings_reload();
        ASSERT_TRUE(save_settings(changed()));
        const std::string text = spoilt_store(sound + "\n", c.line + "\n");
        const auto [r, whole, said] = load_from(text);
        EXPECT_FALSE(whole);
        EXPECT_TRUE(same(r, defaults())) << "a missing value still resets every setting";
        std::string expected = c.said;
        if (const size_t at = expected.find('@'); at != std::string::npos) {
            std::string lines;
            const char* names[] = {"commentary",         "commentary_volume", "crowd", "crowd_volume",
                                   "replay_buffer_size", "second_voice",      "SFX",   "sfx_volume"};
            for (const char* name : names)
                lines += std::string(lines.empty() ? "" : name == names[7] ? " and " : ", ") +
                         std::to_string(line_of(text, "\n" + std::string(name) + "=") + 1) + " (" + name + ")";
            expected.replace(at, 1, lines);
        }
        EXPECT_EQ(said, host_quoted_path(host_settings_file()) + ": line " + std::to_string(line_of(text, c.line)) + " " + expected +
                            "; no number for " + KEY +
                            "\\Sound\\commentary (missing or not a number); every setting takes its default. The "
                            "file is kept as settings.cfg.bad.\n");

        // Each value is saved once, under its own section.
        ASSERT_TRUE(save_settings(r));
        const std::string saved = text_of(host_settings_file());
        EXPECT_EQ(names_by_section(saved), own_names) << saved;
        EXPECT_EQ(text_of(host_settings_file() + ".bad"), text) << "the person's file is kept whole";
        host_settings_reload();
        settings_record again{};
        EXPECT_TRUE(load_settings(again)) << "the file saved is whole";
    }
}

// A value under one of the settings' sections that is none of its own (one
// moved there by hand, or written under the settings' key itself) is named
// with its line; the values that are where they belong are taken, and the
// end of the run saves none under a section not its own (the person's file
// is kept as settings.cfg.bad).
TEST_F(Settings, AValueUnderASectionNotItsOwnIsNamedAndNotSavedThere)
{
    const struct {
        const char* what;
        std::string section; // the value lines go first under this section line
        std::vector<std::string> lines;
        std::string said; // after "file: ", with @1, @2 for the lines
    } cases[] = {
        {"a match setting under Sound", "[" + KEY + "\\Sound]", {"quarter_length=10"},
         "line @1 (quarter_length) under [" + KEY + "\\Sound]: that section has no setting of this name, so it is "
                                                    "not read"},
        {"two values under the settings' key", "[" + KEY + "]", {"commentary=0", "volume=\"loud\""},
         "lines @1 (commentary) and @2 (volume) under [" + KEY +
             "]: that section has no setting of these names, so they are not read"},
    };
    ASSERT_TRUE(save_settings(changed()));
    const auto own_names = names_by_section(text_of(host_settings_file()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(host_settings_file() + ".bad");
        ASSERT_TRUE(save_settings(changed()));
        std::string added;
        for (const std::string& line : c.lines) added += line + "\n";
        const std::string text = spoilt_store(c.section + "\n", c.section + "\n" + added);
        const auto [r, whole, said] = load_from(text);
        EXPECT_TRUE(whole) << "every setting is read from its own line";
        EXPECT_TRUE(same(r, changed()));
        std::string expected = c.said;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const std::string mark = "@" + std::to_string(i + 1);
            expected.replace(expected.find(mark), mark.size(), std::to_string(line_of(text, "\n" + c.lines[i]) + 1));
        }
        EXPECT_EQ(said, host_quoted_path(host_settings_file()) + ": " + expected + ". The file is kept as settings.cfg.bad.\n");

        ASSERT_TRUE(save_settings(r));
        const std::string saved = text_of(host_settings_file());
        EXPECT_EQ(names_by_section(saved), own_names) << saved;
        EXPECT_EQ(text_of(host_settings_file() + ".bad"), text);
        EXPECT_EQ(load_from(saved).said, "") << "the file saved is whole";
    }
}

// Each section comes once, and each value once in its section: given again
// (a second Sound section at the end, a value after a stray line), the first
// holds and the repeat is named with the line of the first, costing nothing
// but itself; a line with another mark for "=" costs only the value it
// names. The person's file is kept as settings.cfg.bad, and the next save
// writes each section once.
TEST_F(Settings, ARepeatOrALineWithoutEqualsCostsOnlyItselfAndIsSaid)
{
    const std::string sound = "[" + KEY + "\\Sound]";
    const struct {
        const char* what;
        std::string from, to; // the saved file's first "from" made "to"
        uint32_t commentary_volume;
        std::string said; // after "file: ", with @1, @2 ... for the lines of marks[0], marks[1] ...
        std::vector<std::string> marks; // each the first line that holds it; the last, for one after "^"
    } cases[] = {
        {"a second Sound section at the end", "", sound + "\ncommentary_volume=90\n", 99,
         "line @2 (" + sound + "): the section came already at line @1, so neither it nor the line under it is read",
         {sound, "^" + sound}},
        {"a section given again in other case, among the others", "[" + KEY + "\\Video]",
         "[" + KEY + "\\sOUND]\nSFX=1\ncrowd=0\n[" + KEY + "\\Video]", 99,
         "line @2 ([" + KEY + "\\sOUND]): the section came already at line @1, so neither it nor the 2 lines under it "
         "are read",
         {sound, "sOUND]"}},
        {"a stray line inside Sound, then a value given again", "commentary_volume=99\n",
         "commentary_volume=99\nSonud\ncommentary_volume=90\n", 99,
         "line @2 (Sonud): there is no \"=\" between a name and its value, so the line is passed over; line @3 "
         "(commentary_volume): the value is given already at line @1, so the line is passed over",
         {"commentary_volume=99", "Sonud", "commentary_volume=90"}},
        {"a colon for \"=\"", "commentary_volume=99", "commentary_volume:50", 127,
         "line @1 (commentary_volume): there is no \"=\" between a name and its value, so commentary_volume takes its "
         "default",
         {"commentary_volume:50"}},
    };
    ASSERT_TRUE(save_settings(changed()));
    const auto own_names = names_by_section(text_of(host_settings_file()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(host_settings_file() + ".bad");
        ASSERT_TRUE(save_settings(changed()));
        const std::string text =
            c.from.empty() ? text_of(host_settings_file()) + c.to : spoilt_store(c.from, c.to);
        const auto [r, whole, said] = load_from(text);
        settings_record others = r;
        others.commentary_volume = changed().commentary_volume;
        EXPECT_TRUE(same(others, changed())) << "every other setting keeps what the file says";
        EXPECT_EQ(r.commentary_volume, c.commentary_volume);
        EXPECT_EQ(whole, c.commentary_volume == changed().commentary_volume) << "only a value not read costs one";
        std::string expected = c.said;
        for (size_t i = 0; i < c.marks.size(); ++i) {
            const std::string mark = "@" + std::to_string(i + 1);
            const bool last = c.marks[i][0] == '^';
            const std::string marked = c.marks[i].substr(last ? 1 : 0);
            const size_t at = last ? text.rfind(marked) : text.find(marked);
            const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
            expected.replace(expected.find(mark), mark.size(), std::to_string(line));
        }
        EXPECT_EQ(said, host_quoted_path(host_settings_file()) + ": " + expected + ". The file is kept as settings.cfg.bad.\n");

        ASSERT_TRUE(save_settings(r));
        const std::string saved = text_of(host_settings_file());
        EXPECT_EQ(names_by_section(saved), own_names) << saved;
        size_t sections = 0;
        for (size_t at = 0; (at = saved.find("\n[", at)) != std::string::npos; ++at) ++sections;
        EXPECT_EQ(sections, own_names.size()) << "each section once:\n" << saved;
        EXPECT_EQ(text_of(host_settings_file() + ".bad"), text) << "what was passed over is kept";
        EXPECT_EQ(load_from(saved).said, "") << "the file saved is whole";
    }
}

// The settings' key has a section line of its own that holds no value:
// deleted, or broken, it costs no setting, and the next save writes it
// again. A file with none of the settings' sections is another matter.
TEST_F(Settings, TheSettingsKeysOwnLineCostsNothing)
{
    const std::string key_line = "[" + KEY + "]\n";
    const struct {
        const char* what;
        std::string from, to; // every "from" in the saved file made "to"
        bool every_value;
        std::string said; // after "file: ", with @ for the line of "marked"; "" for nothing
        std::string marked;
    } cases[] = {
        {"deleted", key_line, "", true, "", ""},
        {"without its closing bracket", key_line, "[" + KEY + "\n", true,
         "line @ ([" + KEY + "): a section line without its closing \"]\", so the line is passed over. The file is "
                            "kept as settings.cfg.bad.\n",
         "[" + KEY + "\n"},
        {"with every section renamed", "KOB 99 dldemo", "KOB 99 demo", false,
         "no section [" + KEY + "]; game_gen_resolution_index stands under [SOFTWARE\\Vetra Sports\\KOB 99 "
                                "demo\\Video] (line @), which is no section of the settings; every setting takes its "
                                "default. The file is kept as settings.cfg.bad.\n",
         "demo\\Video]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(save_settings(changed()));
        std::string text = spoilt_store(c.from, c.to);
        for (size_t at; (at = text.find(c.from)) != std::string::npos;) text.replace(at, c.from.size(), c.to);
        const auto [r, whole, said] = load_from(text);
        EXPECT_TRUE(same(r, c.every_value ? changed() : defaults()));
        std::string expected = c.said;
        if (const size_t at = expected.find('@'); at != std::string::npos)
            expected.replace(at, 1, std::to_string(line_of(text, c.marked)));
        EXPECT_EQ(said, expected.empty() ? "" : host_quoted_path(host_settings_file()) + ": " + expected);
        if (!c.every_value) continue;
        EXPECT_TRUE(whole);
        ASSERT_TRUE(save_settings(r));
        const std::vector<uint8_t> bytes = read(host_settings_file());
        const std::string saved(bytes.begin(), bytes.end());
        EXPECT_LT(saved.find(key_line), saved.find("[" + KEY + "\\")) << "written again, before its sections:\n"
                                                                       << saved;
        EXPECT_EQ(load_from(saved).said, "");
    }
}

// A person's comments and blank lines stay where they stood, through every
// save: each above the line it stood above, the values on their lines
// changed, a section the save leaves out gone without its comments.
TEST_F(Settings, CommentsStayWhereTheyStoodThroughEverySave)
{
    const struct {
        const char* where;
        std::string comment;
        std::string above; // the start of the line it stands above
    } comments[] = {
        {"before the heading", "# my settings, edited by hand", "# KOB 99 settings"},
        {"above a section", "# the sound as I like it", "[" + KEY + "\\Sound]"},
        {"above a value that changes", "\t# a longer game", "quarter_length="},
        {"a blank line between values", "", "weather_selection="},
        {"in a section the save leaves out", "# misspelt, and kept", "[" + KEY + "\\Video]"},
        {"at the end", "  # the last line", ""},
    };
    ASSERT_TRUE(save_settings(changed()));
    std::string text = spoilt_store("", "");
    text.replace(text.find("[" + KEY + "\\Video]"), 0, "[" + KEY + "\\Vidoe]\nquarter_length=3\n");
    for (const auto& c : comments) {
        const size_t at = c.above.empty() ? text.size() : text.find(c.above);
        ASSERT_NE(at, std::string::npos) << c.above;
        text.insert(at, c.comment + "\n");
    }
    load_from(text);
    settings_record other = changed();
    other.quarter_length = 6;
    other.weather_selection = 3;
    for (int save = 1; save <= 2; ++save) {
        SCOPED_TRACE(save == 1 ? "the first save" : "the next");
        ASSERT_TRUE(save_settings(other));
        const std::vector<uint8_t> bytes = read(host_settings_file());
        const std::string saved(bytes.begin(), bytes.end());
        for (const auto& c : comments) {
            const std::string line = c.comment + "\n" + c.above;
            EXPECT_EQ(c.above.empty() ? saved.substr(saved.size() - line.size()) : saved.substr(saved.find(line), line.size()),
                      line)
                << c.where << " in\n" << saved;
        }
        EXPECT_NE(saved.find("quarter_length=6\n"), std::string::npos) << saved;
        EXPECT_EQ(saved.find("Vidoe"), std::string::npos) << saved;
        EXPECT_EQ(saved.find("quarter_length=3"), std::string::npos) << saved;
        const auto [r, whole, said] = load_from(saved);
        EXPECT_TRUE(whole) << said;
        EXPECT_TRUE(same(r, other));
    }
}

// Comments that would take the file past what a settings file may hold are
// left out of it, and the file kept aside with them: the next start reads
// the settings saved, not a file too large to read.
TEST_F(Settings, CommentsThatWouldMakeTheFileTooLargeAreKeptAside)
{
    // A file of the most a settings file may hold, whose next save is one
    // byte longer.
    ASSERT_TRUE(save_settings(defaults()));
    std::string text = spoilt_store("", "");
    const std::string comment = "# a comment of the kind no one writes so many of\n";
    while (text.size() + comment.size() + 2 <= SETTINGS_FILE_LIMIT) text.insert(0, comment);
    text.insert(0, "#" + std::string(SETTINGS_FILE_LIMIT - text.size() - 2, '-') + "\n");
    ASSERT_EQ(text.size(), SETTINGS_FILE_LIMIT);
    ASSERT_TRUE(load_from(text).whole);
    settings_record longer = defaults();
    longer.quarter_length = 20;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(save_settings(longer));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              host_quoted_path(host_settings_file()) + ": with its comments it would be larger than a settings file may be (over 65536 "
                                     "bytes), so they are left out of it. The file is kept as settings.cfg.bad.\n");
    const std::vector<uint8_t> kept = read(host_settings_file() + ".bad");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), text);
    EXPECT_LT(std::filesystem::file_size(host_settings_file()), 4096u);
    host_settings_reload();
    settings_record r{};
    EXPECT_TRUE(load_settings(r));
    EXPECT_TRUE(same(r, longer));
}

// A file the save would take past what a settings file may hold even
// without comments (sections of its own, beyond the game's) is not written:
// the next start would refuse it. It stays as it was, and the settings of
// the run go into KOB.DAT, which the next start takes.
TEST_F(Settings, NoSaveWritesAFileLargerThanASettingsFileMayBe)
{
    std::string text;
    for (int n = 0; text.size() < SETTINGS_FILE_LIMIT - 512; ++n)
        text += "[Other " + std::to_string(n) + "]\nvalue=" + std::to_string(n) + "\n";
    const Loaded first = load_from(text);
    EXPECT_FALSE(first.whole);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(save_settings(changed()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              host_quoted_path(host_settings_file()) + ": even without its comments it would be larger than a settings file may be "
                                     "(over 65536 bytes), so it is left as it is.\n");
    EXPECT_EQ(text_of(host_settings_file()), text);
    host_settings_reload();
    settings_record r{};
    testing::internal::CaptureStderr();
    EXPECT_TRUE(load_settings(r));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(same(r, changed())) << "taken from KOB.DAT";
}

// A settings file the player made read-only holds the settings fixed in it:
// the save leaves it as it is, and makes no "KOB.DAT", which the next start
// would take before it. One kept private (600) stays private.
TEST_F(Settings, ASaveKeepsTheFilesModeAndLeavesAReadOnlyOneAsItIs)
{
    const struct {
        std::filesystem::perms mode;
        bool saved;
    } cases[] = {{std::filesystem::perms(0600), true}, {std::filesystem::perms(0444), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        std::filesystem::remove(host_settings_file());
        ASSERT_TRUE(save_settings(defaults()));
        std::filesystem::permissions(host_settings_file(), c.mode);
        const std::vector<uint8_t> before = read(host_settings_file());
        EXPECT_EQ(save_settings(changed()), c.saved);
        EXPECT_EQ(std::filesystem::status(host_settings_file()).permissions(), c.mode);
        EXPECT_FALSE(std::filesystem::exists(user("KOB.DAT")));
        EXPECT_EQ(read(host_settings_file()) == before, !c.saved);
        host_settings_reload();
        settings_record r{};
        EXPECT_TRUE(load_settings(r));
        EXPECT_TRUE(same(r, c.saved ? changed() : defaults()));
        std::filesystem::permissions(host_settings_file(), std::filesystem::perms(0644));
    }
}

// A settings file that is a symbolic link (to the player's own copy, say)
// is saved through it: the copy gets the settings and the link stays. One
// with other names (hard links) is left as it is, as a read-only one is,
// rather than parted from them; no "KOB.DAT" is made to be taken over it.
TEST_F(Settings, ASettingsFileThatIsALinkIsSavedThroughItAndAHardLinkIsNotParted)
{
    const std::filesystem::path own = root / "own" / "kob.cfg";
    const struct {
        const char* what;
        void (*link)(const std::filesystem::path& to, const std::filesystem::path& name);
        bool saved;
    } cases[] = {
        {"a symbolic link", [](const auto& to, const auto& name) { std::filesystem::create_symlink(to, name); }, true},
        {"a hard link", [](const auto& to, const auto& name) { std::filesystem::create_hard_link(to, name); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(host_settings_file());
        std::filesystem::remove_all(own.parent_path());
        ASSERT_TRUE(save_settings(defaults()));
        std::filesystem::create_directories(own.parent_path());
        std::filesystem::rename(host_settings_file(), own);
        c.link(own, host_settings_file());
        EXPECT_EQ(save_settings(changed()), c.saved);
        EXPECT_EQ(std::filesystem::is_symlink(host_settings_file()), c.saved) << "the link stays";
        EXPECT_EQ(std::filesystem::hard_link_count(own), c.saved ? 1u : 2u);
        EXPECT_FALSE(std::filesystem::exists(user("KOB.DAT")));
        for (const auto& file : {own, std::filesystem::path(host_settings_file())}) {
            const std::vector<uint8_t> bytes = read(file);
            const auto [r, whole, said] = load_from(std::string(bytes.begin(), bytes.end()));
            EXPECT_TRUE(same(r, c.saved ? changed() : defaults())) << file;
        }
    }

    // A link to a copy not made yet is a first run: nothing said, and the
    // save makes the copy.
    std::filesystem::remove(host_settings_file());
    std::filesystem::remove_all(own.parent_path());
    std::filesystem::create_symlink(own, host_settings_file());
    host_settings_reload();
    testing::internal::CaptureStderr();
    settings_record r{};
    EXPECT_FALSE(load_settings(r));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(save_settings(changed()));
    EXPECT_TRUE(std::filesystem::is_symlink(host_settings_file()));
    host_settings_reload();
    EXPECT_TRUE(load_settings(r));
    EXPECT_TRUE(same(r, changed()));
}

// "KOB.DAT", which a save that could not write settings.cfg left, is read
// first. When settings.cfg says otherwise (edited by hand since), the player
// is told which file was taken and what the other says, and settings.cfg is
// kept beside itself before the end of the run writes it afresh; written
// whole, it leaves no "KOB.DAT" to come back over it.
TEST_F(Settings, KobDatTakenBeforeASettingsFileThatDiffersSaysSo)
{
    ASSERT_TRUE(save_settings(changed()));
    ASSERT_TRUE(save_settings_file(changed()));
    host_settings_reload();
    testing::internal::CaptureStderr();
    settings_record r{};
    EXPECT_TRUE(load_settings(r));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the two agree";

    // The values agree, but a line that no setting reads, which the end of
    // the run leaves out, is named, and the file kept.
    const std::string sound = "[" + KEY + "\\Sound]\n", agreed = text_of(host_settings_file());
    const std::string stray = spoilt_store(sound, sound + "quarter_length=6\n");
    const Loaded agreeing = load_from(stray);
    EXPECT_TRUE(same(agreeing.record, changed()));
    EXPECT_EQ(agreeing.said, host_quoted_path(host_settings_file()) + ": line " + std::to_string(line_of(stray, "quarter_length=6")) +
                                 " (quarter_length) under [" + KEY +
                                 "\\Sound]: that section has no setting of this name, so it is not read. The file is "
                                 "kept as settings.cfg.bad.\n");
    EXPECT_EQ(text_of(host_settings_file() + ".bad"), stray);
    write(host_settings_file(), agreed);

    std::string text = spoilt_store("quarter_length=20", "quarter_length=6");
    text.replace(text.find("weather_selection=2"), 19, "weather_selection=3");
    const auto [taken, whole, said] = load_from(text);
    EXPECT_TRUE(whole);
    EXPECT_TRUE(same(taken, changed())) << "KOB.DAT is taken, as ever";
    EXPECT_EQ(said, host_quoted_path(host_settings_file()) + ": " + host_quoted_path(user("KOB.DAT").string()) +
                        " is taken in its place, as it is read first (a save that could not write this file left it); "
                        "this file differs from it in quarter_length (6 here, 20 in KOB.DAT) and weather_selection (3 "
                        "here, 2 in KOB.DAT); it is written afresh from KOB.DAT at the end of the run. The file is "
                        "kept as settings.cfg.bad.\n");
    const std::vector<uint8_t> kept = read(host_settings_file() + ".bad");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), text);

    ASSERT_TRUE(save_settings(taken));
    EXPECT_FALSE(std::filesystem::exists(user("KOB.DAT")));
    host_settings_reload();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(load_settings(r));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(same(r, changed()));
}

// A settings file that is left as it is (read-only) is never written from
// KOB.DAT, which would then be taken over it at every start: when the file
// holds every value KOB.DAT holds, KOB.DAT is removed, once; when it does
// not, the player is told which was taken and what to do, and the file is
// not kept aside, as nothing writes over it.
TEST_F(Settings, KobDatBesideAReadOnlySettingsFileIsRemovedOnceItsValuesAreTheFilesOrSaid)
{
    const struct {
        const char* what;
        settings_record in_file;
        std::string said;
        bool kob_dat_stays;
    } cases[] = {
        {"the same values", changed(),
         host_quoted_path(user("KOB.DAT").string()) + ": it holds the settings " + host_quoted_path(host_settings_file()) +
             " holds, which is left as it is; it is removed.\n",
         false},
        {"other values", defaults(),
         host_quoted_path(host_settings_file()) + ": " + host_quoted_path(user("KOB.DAT").string()) +
             " is taken in its place, as it is read first (a save that could not write this file left it); this file "
             "differs from it in game_gen_resolution_index (1 here, 2 in KOB.DAT), SFX (1 here, 0 in KOB.DAT), "
             "commentary_volume (127 here, 99 in KOB.DAT), replay_buffer_size (1048576 here, 3528000 in KOB.DAT), "
             "left_key_mapping (200 here, 30 in KOB.DAT), button_4_key_mapping (47 here, 57 in KOB.DAT), "
             "joy_2_number_of_buttons (0 here, 6 in KOB.DAT), joy_4_quit (8 here, 64 in KOB.DAT) and 4 more values; "
             "this file is read-only, so it is not written from KOB.DAT: make it writable to have KOB.DAT's settings "
             "saved into it, or remove " + host_quoted_path(user("KOB.DAT").string()) + " to have this file's taken.\n",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(host_settings_file());
        std::filesystem::remove(host_settings_file() + ".bad");
        host_settings_reload();
        ASSERT_TRUE(save_settings(c.in_file));
        ASSERT_TRUE(save_settings_file(changed()));
        std::filesystem::permissions(host_settings_file(), std::filesystem::perms(0444));
        const std::vector<uint8_t> before = read(host_settings_file());
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE(start == 1 ? "the first start" : "the next");
            host_settings_reload();
            testing::internal::CaptureStderr();
            settings_record r{};
            EXPECT_TRUE(load_settings(r));
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_TRUE(same(r, start == 2 && !c.kob_dat_stays ? c.in_file : changed()));
            EXPECT_EQ(said, start == 1 || c.kob_dat_stays ? c.said : "");
            EXPECT_EQ(std::filesystem::exists(user("KOB.DAT")), c.kob_dat_stays);
            EXPECT_FALSE(save_settings(r));
            EXPECT_FALSE(std::filesystem::exists(host_settings_file() + ".bad")) << "nothing writes over it";
            EXPECT_EQ(read(host_settings_file()), before);
        }
        std::filesystem::permissions(host_settings_file(), std::filesystem::perms(0644));
    }
}

// KOB.DAT taken where a folder stands in settings.cfg's place: said, and
// no word that the folder is written afresh, which nothing can do.
TEST_F(Settings, KobDatTakenWhereAFolderStandsSaysNothingIsWrittenOverIt)
{
    ASSERT_TRUE(save_settings_file(changed()));
    std::filesystem::create_directories(host_settings_file() + "/inside");
    host_settings_reload();
    testing::internal::CaptureStderr();
    settings_record r{};
    EXPECT_TRUE(load_settings(r));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              host_quoted_path(host_settings_file()) + ": Is a directory; " + host_quoted_path(user("KOB.DAT").string()) +
                  " is taken in its place, as it is read first (a save that could not write this file left it). It "
                  "is a folder, which is left where it is.\n");
    EXPECT_TRUE(same(r, changed()));
    EXPECT_TRUE(std::filesystem::is_directory(host_settings_file() + "/inside"));
}

TEST_F(Settings, AnUnwritableStoreFallsBackToKobDatWhichTheNextRunReads)
{
    ASSERT_TRUE(save_settings(defaults())); // an older whole set stays in the store
    host_settings_set_writable(false);
    EXPECT_TRUE(save_settings(changed()));
    EXPECT_EQ(std::filesystem::file_size(user("KOB.DAT")), SETTINGS_BYTES);
    EXPECT_TRUE(settings_exist());

    host_settings_reload();
    settings_record r{};
    EXPECT_TRUE(load_settings(r));
    EXPECT_TRUE(same(r, changed()));

    // Once the store takes them, the file goes, so it cannot come back stale.
    host_settings_set_writable(true);
    ASSERT_TRUE(save_settings(r));
    EXPECT_FALSE(std::filesystem::exists(user("KOB.DAT")));
}

// Saving the record writes the store's file once, not once a value: the
// renames that put a new file in place are counted as they happen.
TEST_F(Settings, SavingWritesTheStoreOnce)
{
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, user("").c_str(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);
    ASSERT_TRUE(save_settings(changed()));
    int renames = 0;
    alignas(inotify_event) char events[16384];
    for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;)
        for (char* p = events; p < events + n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(p);
            if ((e->mask & IN_MOVED_TO) && e->len && std::string(e->name) == "settings.cfg") ++renames;
            p += sizeof(inotify_event) + e->len;
        }
    ::close(watch);
    EXPECT_EQ(renames, 1);
    host_settings_reload();
    settings_record r{};
    EXPECT_TRUE(load_settings(r));
    EXPECT_TRUE(same(r, changed()));
}

// Neither the store nor "KOB.DAT" can be written (a folder in the place of
// one: nothing can be renamed over it; a link to a FIFO in the place of the
// other, which is never written into): the save says so, and the player is
// told why for each file, once a run; it is a failure, which the end of the
// program's exit code tells.
TEST_F(Settings, SaveReportsAFailureToWriteEitherWithItsReason)
{
    std::filesystem::create_directories(user("settings.cfg"));
    WatchedFifo fifo(user("pipe"));
    ASSERT_TRUE(fifo.made());
    std::filesystem::create_symlink("pipe", user("KOB.DAT"));
    EXPECT_FALSE(save_settings(changed()));
    EXPECT_FALSE(save_settings_file(changed()));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(report_unsaved_settings()) << "a failure";
    EXPECT_TRUE(report_unsaved_settings());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "The settings could not be saved: neither " + host_quoted_path(user("settings.cfg").string()) + " (Is a directory) nor " +
                  host_quoted_path(user("KOB.DAT").string()) + " (it is a FIFO, not a regular file, which is left as it is) can be "
                                             "written.\n");
    EXPECT_TRUE(fifo.still_there());
    EXPECT_FALSE(fifo.written());
}

// A FIFO in the place of the settings file or KOB.DAT, or a link to one, is
// never written: the save goes to the other file, or fails, and each FIFO
// stays as it was, nothing written into it. A link to a FIFO where KOB.DAT
// would be is not removed when the settings file is written either, as a
// KOB.DAT a save left would be: no start reads it.
TEST_F(Settings, ASaveNeverWritesIntoAFifo)
{
    const struct {
        const char* what;
        bool store_fifo, kob_dat_fifo;
        bool saved;
    } cases[] = {
        {"settings.cfg a link to a FIFO", true, false, true},
        {"KOB.DAT a link to a FIFO", false, true, true},
        {"both links to FIFOs", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"settings.cfg", "KOB.DAT", "store.pipe", "kob.pipe"}) std::filesystem::remove(user(name));
        WatchedFifo store(user("store.pipe")), kob_dat(user("kob.pipe"));
        ASSERT_TRUE(store.made() && kob_dat.made());
        if (c.store_fifo) std::filesystem::create_symlink("store.pipe", user("settings.cfg"));
        if (c.kob_dat_fifo) std::filesystem::create_symlink("kob.pipe", user("KOB.DAT"));
        host_settings_reload();
        EXPECT_EQ(save_settings(changed()), c.saved);
        for (const WatchedFifo* fifo : {&store, &kob_dat}) {
            EXPECT_TRUE(fifo->still_there());
            EXPECT_FALSE(fifo->written());
        }
        EXPECT_EQ(std::filesystem::is_symlink(user("settings.cfg")), c.store_fifo);
        EXPECT_EQ(std::filesystem::is_symlink(user("KOB.DAT")), c.kob_dat_fifo);
        // Said once a run at its end (SaveReportsAFailureToWriteEitherWithItsReason).
        if (!c.saved) continue;
        settings_record r{};
        if (c.store_fifo) {
            ASSERT_TRUE(load_settings_file(r)) << "saved into KOB.DAT instead";
        } else {
            host_settings_reload();
            testing::internal::CaptureStderr();
            EXPECT_TRUE(load_settings(r));
            testing::internal::GetCapturedStderr(); // KOB.DAT is said, and not used
        }
        EXPECT_TRUE(same(r, changed()));
    }
}

TEST_F(Settings, KobDatIsCheckedBeforeUse)
{
    settings_record good = changed();
    uint8_t bytes[SETTINGS_BYTES];
    settings_to_bytes(good, bytes);

    // Wrong sizes are not a record, and the player is told which file it was.
    const struct {
        size_t size;
        const char* says;
    } sizes[] = {{0, "only 0 bytes"}, {SETTINGS_BYTES - 1, "only 2495 bytes"}, {SETTINGS_BYTES + 1, "longer"}};
    for (const auto& c : sizes) {
        std::vector<uint8_t> file(bytes, bytes + SETTINGS_BYTES);
        file.resize(c.size, 0);
        write(user("KOB.DAT"), file);
        settings_record r = defaults();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(load_settings_file(r)) << c.size;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(host_quoted_path(user("KOB.DAT").string()) + ": " + c.says + ", not the settings record's 2496 bytes"),
                  std::string::npos) << said;
        EXPECT_FALSE(load_settings(r)) << c.size;
        EXPECT_TRUE(same(r, defaults())) << c.size;
    }

    // Texts are ended and values out of range keep their defaults.
    std::vector<uint8_t> file(bytes, bytes + SETTINGS_BYTES);
    std::memset(file.data(), 'x', 780);
    file[788] = 0x00, file[789] = 0x01; // up key 256
    file[2472] = 200;                   // commentary volume
    write(user("KOB.DAT"), file);
    settings_record r{};
    testing::internal::CaptureStderr();
    EXPECT_TRUE(load_settings_file(r));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.rfind(host_quoted_path(user("KOB.DAT").string()) + ": " + SETTINGS_KEY, 0), 0u) << said;
    EXPECT_NE(said.find("\\Sound\\commentary_volume=200 and " + KEY +
                        "\\Key Mappings\\up_key_mapping=256 are out of range; they take their defaults.\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(std::strlen(r.data_directory), 519u);
    EXPECT_EQ(std::strlen(r.install_directory), 259u);
    EXPECT_EQ(r.key_mapping[2], 203u);
    EXPECT_EQ(r.commentary_volume, 127u);
    EXPECT_EQ(r.key_mapping[7], 57u);
}

// The values that had no range (the game pads' buttons, the pitch's detail,
// the video choices), read from a damaged KOB.DAT, are held to what the game
// can use: an action's one button of eight (or none), low or high, a choice
// of three. A value it cannot use is named and takes its default; the save
// at the end writes no such value into settings.cfg.
TEST_F(Settings, ValuesAKobDatGivesAreOnesTheGameCanUse)
{
    const struct {
        const char* name;
        uint32_t offset;
        std::vector<uint32_t> used, refused;
    } values[] = {
        {"joy_1_pass_tackle", 932, {0, 1, 128}, {3, 256, 0xFFFFFFFFu}},
        {"joy_4_quit", 1304, {0, 64}, {0x90, 0xFFFFFFFFu}},
        {"pitch_render_quality", 1448, {0, 1}, {2, 0xFFFFFFFFu}},
        {"game_gen_resolution_index", 2440, {0, 2}, {3, 0xFFFFFFFFu}},
        {"player_numbers_index", 2452, {2}, {0xFFFFFFFFu}},
    };
    uint8_t bytes[SETTINGS_BYTES];
    settings_to_bytes(defaults(), bytes);
    auto load_with = [&](uint32_t offset, uint32_t value) {
        std::vector<uint8_t> file(bytes, bytes + SETTINGS_BYTES);
        for (int i = 0; i < 4; ++i) file[offset + i] = static_cast<uint8_t>(value >> (8 * i));
        write(user("KOB.DAT"), file);
        Loaded loaded;
        testing::internal::CaptureStderr();
        loaded.whole = load_settings_file(loaded.record);
        loaded.said = testing::internal::GetCapturedStderr();
        return loaded;
    };
    for (const auto& v : values) {
        for (uint32_t used : v.used) {
            const auto [r, whole, said] = load_with(v.offset, used);
            EXPECT_EQ(word_at(r, v.offset), used) << v.name;
            EXPECT_EQ(said, "") << v.name;
        }
        for (uint32_t refused : v.refused) {
            const auto [r, whole, said] = load_with(v.offset, refused);
            EXPECT_EQ(word_at(r, v.offset), word_at(defaults(), v.offset)) << v.name << "=" << refused;
            EXPECT_NE(said.find("\\" + std::string(v.name) + "=" + std::to_string(refused) + " is out of range"),
                      std::string::npos)
                << said;
        }
    }

    // Every one of the 21 at 4294967295, as a damaged file may give them.
    std::vector<uint8_t> file(bytes, bytes + SETTINGS_BYTES);
    std::vector<uint32_t> offsets = {1448, 2440, 2444, 2448, 2452};
    for (uint32_t base : {932u, 1052u, 1172u, 1292u})
        for (uint32_t j = 0; j < 4; ++j) offsets.push_back(base + 4 * j);
    ASSERT_EQ(offsets.size(), 21u);
    for (uint32_t offset : offsets) std::memset(file.data() + offset, 0xFF, 4);
    write(user("KOB.DAT"), file);
    testing::internal::CaptureStderr();
    settings_record r{};
    EXPECT_TRUE(load_settings(r));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(same(r, defaults())) << said;
    ASSERT_TRUE(save_settings(r));
    const std::vector<uint8_t> saved = read(host_settings_file());
    EXPECT_EQ(std::string(saved.begin(), saved.end()).find("4294967295"), std::string::npos);
}

// A settings file that cannot be used is kept aside before the end of the
// run writes it afresh: as settings.cfg.bad, replacing an older copy the
// person may write, or, when that name may not be replaced (a read-only
// copy, a folder, a link, a FIFO, a copy with other names), under the first
// free settings.cfg.bad.N, which
// the message names. When no name is free, the file is left as it is and
// the end of the run does not write over it.
TEST_F(Settings, AFileThatCannotBeUsedIsKeptAsideOrNeverWrittenOver)
{
    enum Damage { BROKEN_LINE, TOO_LARGE, KOB_DAT_TAKEN };
    enum Aside { NOTHING, OLD_COPY, READ_ONLY, FOLDER, LINK, DANGLING_LINK, FIFO, HARD_LINKED, READ_ONLY_AND_ONE,
                 ALL_TAKEN };
    const struct {
        const char* what;
        Damage damage;
        Aside aside;
        std::string kept_as; // "" when it cannot be kept
        std::string said;    // the message's last sentence
    } cases[] = {
        {"nothing there", BROKEN_LINE, NOTHING, "settings.cfg.bad", "The file is kept as settings.cfg.bad."},
        {"an older copy", BROKEN_LINE, OLD_COPY, "settings.cfg.bad", "The file is kept as settings.cfg.bad."},
        {"a read-only copy", BROKEN_LINE, READ_ONLY, "settings.cfg.bad.1",
         "The file is kept as settings.cfg.bad.1 (settings.cfg.bad is read-only)."},
        {"a folder", BROKEN_LINE, FOLDER, "settings.cfg.bad.1",
         "The file is kept as settings.cfg.bad.1 (settings.cfg.bad is a folder)."},
        {"a link", BROKEN_LINE, LINK, "settings.cfg.bad.1",
         "The file is kept as settings.cfg.bad.1 (settings.cfg.bad is a link)."},
        {"a link to nothing", BROKEN_LINE, DANGLING_LINK, "settings.cfg.bad.1",
         "The file is kept as settings.cfg.bad.1 (settings.cfg.bad is a link)."},
        {"a FIFO", BROKEN_LINE, FIFO, "settings.cfg.bad.1",
         "The file is kept as settings.cfg.bad.1 (settings.cfg.bad is not a regular file)."},
        {"a copy with other names", BROKEN_LINE, HARD_LINKED, "settings.cfg.bad.1",
         "The file is kept as settings.cfg.bad.1 (settings.cfg.bad has other names (hard links))."},
        {"a read-only copy and a .1", BROKEN_LINE, READ_ONLY_AND_ONE, "settings.cfg.bad.2",
         "The file is kept as settings.cfg.bad.2 (settings.cfg.bad is read-only)."},
        {"a file too large, a folder there", TOO_LARGE, FOLDER, "settings.cfg.bad.1",
         "The file is kept as settings.cfg.bad.1 (settings.cfg.bad is a folder)."},
        {"KOB.DAT taken, a read-only copy there", KOB_DAT_TAKEN, READ_ONLY, "settings.cfg.bad.1",
         "The file is kept as settings.cfg.bad.1 (settings.cfg.bad is read-only)."},
        {"every name taken", BROKEN_LINE, ALL_TAKEN, "",
         "The file could not be kept (settings.cfg.bad is a folder, and settings.cfg.bad.1 to .99 are all taken), so "
         "it is left as it is: no save of this run writes over it."},
        {"KOB.DAT taken, every name taken", KOB_DAT_TAKEN, ALL_TAKEN, "",
         "The file could not be kept (settings.cfg.bad is a folder, and settings.cfg.bad.1 to .99 are all taken), so "
         "it is left as it is: no save of this run writes over it."},
    };
    const std::string bad = host_settings_file() + ".bad";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(root / "user");
        for (const char* name : {"elsewhere.txt", "other-name"}) std::filesystem::remove(root / name);
        std::filesystem::create_directories(root / "user");
        host_settings_reload();
        std::unique_ptr<WatchedFifo> fifo;
        ASSERT_TRUE(save_settings(changed()));
        std::string text = spoilt_store("", "");
        if (c.damage == BROKEN_LINE) text = spoilt_store("[" + KEY + "\\Sound]", "[" + KEY + "\\Sound");
        while (c.damage == TOO_LARGE && text.size() <= SETTINGS_FILE_LIMIT) text += "# padding\n";
        if (c.damage == KOB_DAT_TAKEN) {
            ASSERT_TRUE(save_settings_file(defaults()));
        }
        switch (c.aside) {
        case NOTHING: break;
        case OLD_COPY: write(bad, std::string("older")); break;
        case READ_ONLY_AND_ONE: write(bad + ".1", std::string("mine too")); [[fallthrough]];
        case READ_ONLY:
            write(bad, std::string("older"));
            std::filesystem::permissions(bad, std::filesystem::perms(0444));
            break;
        case ALL_TAKEN:
            for (int n = 1; n <= 99; ++n) write(bad + "." + std::to_string(n), std::string("mine"));
            [[fallthrough]];
        case FOLDER: std::filesystem::create_directories(bad + "/inside"); break;
        case LINK:
            write(root / "elsewhere.txt", std::string("mine"));
            std::filesystem::create_symlink(root / "elsewhere.txt", bad);
            break;
        case DANGLING_LINK: std::filesystem::create_symlink(root / "nowhere.txt", bad); break;
        case FIFO:
            fifo = std::make_unique<WatchedFifo>(bad);
            ASSERT_TRUE(fifo->made());
            break;
        case HARD_LINKED:
            write(bad, std::string("older"));
            std::filesystem::create_hard_link(bad, root / "other-name");
            break;
        }
        const auto [r, whole, said] = load_from(text);
        ASSERT_GE(said.size(), c.said.size() + 1) << said;
        EXPECT_EQ(said.substr(said.size() - c.said.size() - 1), c.said + "\n") << said;
        // What stood at settings.cfg.bad stands as it was.
        if (c.aside == READ_ONLY || c.aside == READ_ONLY_AND_ONE || c.aside == OLD_COPY || c.aside == HARD_LINKED) {
            const std::vector<uint8_t> older = read(bad);
            EXPECT_EQ(std::string(older.begin(), older.end()), c.aside == OLD_COPY ? text : "older");
        }
        EXPECT_EQ(std::filesystem::is_directory(bad), c.aside == FOLDER || c.aside == ALL_TAKEN);
        EXPECT_EQ(std::filesystem::is_symlink(bad), c.aside == LINK || c.aside == DANGLING_LINK);
        if (fifo) {
            EXPECT_TRUE(fifo->still_there());
            EXPECT_FALSE(fifo->written());
        }
        if (c.aside == HARD_LINKED) {
            EXPECT_EQ(std::filesystem::hard_link_count(bad), 2u) << "not parted from its other name";
        }
        if (c.aside == LINK) {
            const std::vector<uint8_t> linked = read(root / "elsewhere.txt");
            EXPECT_EQ(std::string(linked.begin(), linked.end()), "mine") << "nothing written through the link";
        }
        EXPECT_FALSE(std::filesystem::exists(root / "nowhere.txt")) << "nothing made through the link";

        const bool saved = save_settings(r);
        EXPECT_EQ(saved, !c.kept_as.empty());
        const std::vector<uint8_t> now = read(host_settings_file());
        if (c.kept_as.empty()) {
            EXPECT_EQ(std::string(now.begin(), now.end()), text) << "never written over";
            EXPECT_EQ(std::filesystem::exists(user("KOB.DAT")), c.damage == KOB_DAT_TAKEN) << "none made";
            continue;
        }
        const std::vector<uint8_t> kept = read(user(c.kept_as));
        EXPECT_EQ(std::string(kept.begin(), kept.end()), text) << "kept whole";
        EXPECT_NE(std::string(now.begin(), now.end()), text) << "written afresh";
    }
}

// No settings file is a FIFO or larger than SETTINGS_FILE_LIMIT: such a file
// is named and passed over unread, without waiting on it, and every setting
// takes its default. A file too large is moved aside and the end of the run
// writes a new file in its place; a FIFO, which no save replaces, stays
// where it is, and the end of the run saves into KOB.DAT instead.
TEST_F(Settings, AFileNoSettingsFileCanBeIsRefusedUnread)
{
    // A settings file as the game writes it, then padded past any settings
    // file with lines the reader would skip.
    ASSERT_TRUE(save_settings(changed()));
    std::string huge = spoilt_store("crowd_volume=127", "crowd_volume=100");
    huge.reserve(SETTINGS_FILE_LIMIT + 4096);
    while (huge.size() <= SETTINGS_FILE_LIMIT) huge += "# a comment no settings file holds so many of\n";
    const std::string huge_copy = huge;

    const struct {
        const char* what;
        const char* said;
    } cases[] = {
        {"a FIFO", "it is a FIFO, not a regular file; every setting takes its default. It is left where it is.\n"},
        {"a file too large", "it is larger than any settings file (over 65536 bytes); every setting takes its "
                             "default. The file is kept as settings.cfg.bad.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(host_settings_file());
        std::filesystem::remove(host_settings_file() + ".bad");
        std::filesystem::remove(user("KOB.DAT"));
        std::unique_ptr<HeldFifo> fifo;
        if (std::string(c.what) == "a FIFO") {
            fifo = std::make_unique<HeldFifo>(host_settings_file());
            ASSERT_TRUE(fifo->made());
        } else {
            write(host_settings_file(), huge_copy);
        }
        host_settings_reload();
        testing::internal::CaptureStderr();
        settings_record r{};
        EXPECT_FALSE(load_settings(r));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, host_quoted_path(host_settings_file()) + ": " + c.said);
        EXPECT_TRUE(same(r, defaults()));

        ASSERT_TRUE(save_settings(r));
        if (fifo) {
            EXPECT_EQ(std::filesystem::symlink_status(host_settings_file()).type(), std::filesystem::file_type::fifo);
            EXPECT_FALSE(std::filesystem::exists(host_settings_file() + ".bad"));
            settings_record saved{};
            ASSERT_TRUE(load_settings_file(saved)) << "saved into KOB.DAT instead";
            EXPECT_TRUE(same(saved, defaults()));
            continue;
        }
        EXPECT_TRUE(std::filesystem::is_regular_file(host_settings_file()));
        EXPECT_LT(std::filesystem::file_size(host_settings_file()), 4096u) << "the store is written afresh";
        const std::vector<uint8_t> bytes = read(host_settings_file() + ".bad");
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), huge_copy) << "kept whole, as it was";
    }
}

TEST_F(Settings, AFifoInPlaceOfKobDatIsNotRead)
{
    HeldFifo fifo(user("KOB.DAT"));
    ASSERT_TRUE(fifo.made());
    settings_record r = defaults();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(load_settings_file(r));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              host_quoted_path(user("KOB.DAT").string()) + ": it is a FIFO, not a regular file; it is not used.\n");
    EXPECT_FALSE(settings_exist());
}

} // namespace
