#include "platform/settings.h"

#include "host/file_util.h"
#include "host/paths.h"
#include "host/quoted.h"
#include "host/settings_store.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "platform/settings_targets.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {
MatchSettingsTarget g_match_target = nullptr;
}

void set_match_settings_target(MatchSettingsTarget target) { g_match_target = target; }

settings_record user_settings;

const char* const SETTINGS_KEY = "SOFTWARE\\Vetra Sports\\KOB 99 dldemo";
const char* const SETTINGS_FILE = "KOB.DAT";

static_assert(sizeof(settings_record) == SETTINGS_BYTES, "the record is the file");
static_assert(offsetof(settings_record, key_mapping) == 780);
static_assert(offsetof(settings_record, joy_pass_tackle) == 932);
static_assert(offsetof(settings_record, unread_match_setting) == 1412);
static_assert(offsetof(settings_record, fights_level) == 1452);
static_assert(offsetof(settings_record, do_pitch_logos) == 1460);
static_assert(offsetof(settings_record, men_controlled_fixed) == 1476);
static_assert(offsetof(settings_record, team) == 1480);
static_assert(offsetof(settings_record, team[0].one_touch_play) == 1956);
static_assert(offsetof(settings_record, team[1].one_touch_play) == 2436);
static_assert(offsetof(settings_record, master_level) == 2488);
static_assert(offsetof(settings_record, commentary) == 2456);
static_assert(offsetof(settings_record, drive_letter) == 2492);

namespace
{

// One value of the store: its name, where it sits in the record, and the
// values that mean something (a key code names one of 256 key_state bytes).
// A game pad's action is one button or none: a mask of one bit, as a
// controller record maps an action to its button by one byte (buttons 1 to
// 8, the bits of max), or 0.
struct SettingsValue {
    const char* name;
    uint32_t offset;
    uint32_t min, max;
    bool one_button = false;
};

struct SettingsSubkey {
    const char* name;
    const SettingsValue* values;
    size_t count;
};

// The game pads' buttons an action may have (a byte's bits), and the
// choices of the video values, which the demo keeps but no screen of it sets
// (low, normal and high, as the detail level's).
constexpr uint32_t BUTTON_8 = 128;
constexpr uint32_t VIDEO_CHOICE_LAST = 2;
constexpr uint32_t KEYS = offsetof(settings_record, key_mapping);
constexpr uint32_t JOY_BUTTONS = offsetof(settings_record, joy_number_of_buttons);
constexpr uint32_t JOY_PASS = offsetof(settings_record, joy_pass_tackle);
constexpr uint32_t JOY_KICK = offsetof(settings_record, joy_kick_select);
constexpr uint32_t JOY_SPEED = offsetof(settings_record, joy_speedburst_fend);
constexpr uint32_t JOY_QUIT = offsetof(settings_record, joy_quit);
constexpr uint32_t TEAM_1 = offsetof(settings_record, team);
constexpr uint32_t TEAM_2 = TEAM_1 + sizeof(settings_team);
#define AT(field) static_cast<uint32_t>(offsetof(settings_record, field))
#define IN_TEAM(t, field) ((t) + static_cast<uint32_t>(offsetof(settings_team, field)))

const SettingsValue video_values[] = {
    {"game_gen_resolution_index", AT(game_gen_resolution_index), 0, VIDEO_CHOICE_LAST},
    {"game_kick_resolution_index", AT(game_kick_resolution_index), 0, VIDEO_CHOICE_LAST},
    {"replay_resolution_index", AT(replay_resolution_index), 0, VIDEO_CHOICE_LAST},
    {"player_numbers_index", AT(player_numbers_index), 0, VIDEO_CHOICE_LAST},
};

const SettingsValue sound_values[] = {
    {"commentary", AT(commentary), 0, 1},
    {"SFX", AT(sfx), 0, 1},
    {"crowd", AT(crowd), 0, 1},
    {"second_voice", AT(second_voice), 0, 1},
    {"commentary_volume", AT(commentary_volume), 0, 127},
    {"sfx_volume", AT(sfx_volume), 0, 127},
    {"crowd_volume", AT(crowd_volume), 0, 127},
    {"replay_buffer_size", AT(replay_buffer_size), 1, 64u << 20},
};

const SettingsValue key_values[] = {
    {"left_key_mapping", KEYS + 0, 0, 255},      {"right_key_mapping", KEYS + 4, 0, 255},
    {"up_key_mapping", KEYS + 8, 0, 255},        {"down_key_mapping", KEYS + 12, 0, 255},
    {"button_1_key_mapping", KEYS + 16, 0, 255}, {"button_2_key_mapping", KEYS + 20, 0, 255},
    {"button_3_key_mapping", KEYS + 24, 0, 255}, {"button_4_key_mapping", KEYS + 28, 0, 255},
};

const SettingsValue joystick_values[] = {
    {"joy_1_number_of_buttons", JOY_BUTTONS + 0, 0, 32},
    {"joy_2_number_of_buttons", JOY_BUTTONS + 4, 0, 32},
    {"joy_3_number_of_buttons", JOY_BUTTONS + 8, 0, 32},
    {"joy_4_number_of_buttons", JOY_BUTTONS + 12, 0, 32},
    {"joy_1_pass_tackle", JOY_PASS + 0, 0, BUTTON_8, true},
    {"joy_2_pass_tackle", JOY_PASS + 4, 0, BUTTON_8, true},
    {"joy_3_pass_tackle", JOY_PASS + 8, 0, BUTTON_8, true},
    {"joy_4_pass_tackle", JOY_PASS + 12, 0, BUTTON_8, true},
    {"joy_1_kick_select", JOY_KICK + 0, 0, BUTTON_8, true},
    {"joy_2_kick_select", JOY_KICK + 4, 0, BUTTON_8, true},
    {"joy_3_kick_select", JOY_KICK + 8, 0, BUTTON_8, true},
    {"joy_4_kick_select", JOY_KICK + 12, 0, BUTTON_8, true},
    {"joy_1_speedburst_fend", JOY_SPEED + 0, 0, BUTTON_8, true},
    {"joy_2_speedburst_fend", JOY_SPEED + 4, 0, BUTTON_8, true},
    {"joy_3_speedburst_fend", JOY_SPEED + 8, 0, BUTTON_8, true},
    {"joy_4_speedburst_fend", JOY_SPEED + 12, 0, BUTTON_8, true},
    {"joy_1_quit", JOY_QUIT + 0, 0, BUTTON_8, true},
    {"joy_2_quit", JOY_QUIT + 4, 0, BUTTON_8, true},
    {"joy_3_quit", JOY_QUIT + 8, 0, BUTTON_8, true},
    {"joy_4_quit", JOY_QUIT + 12, 0, BUTTON_8, true},
};

const SettingsValue match_values[] = {
    {"quarter_length", AT(quarter_length), 1, 127},
    {"weather_selection", AT(weather_selection), 0, 4},
    {"push_in_back_infringements", AT(push_in_back_infringements), 0, 1},
    {"turbo_mode", AT(turbo_mode), 0, 2},
    {"pitch_render_quality", AT(pitch_render_quality), 0, 1}, // low, high
    {"t1_auto_offload", IN_TEAM(TEAM_1, auto_offload), 0, 1},
    {"t2_auto_offload", IN_TEAM(TEAM_2, auto_offload), 0, 1},
    {"t1_auto_bounce", IN_TEAM(TEAM_1, auto_bounce), 0, 1},
    {"t2_auto_bounce", IN_TEAM(TEAM_2, auto_bounce), 0, 1},
    {"t1_displayed_player_name_state", IN_TEAM(TEAM_1, displayed_player_name_state), 0, 4},
    {"t2_displayed_player_name_state", IN_TEAM(TEAM_2, displayed_player_name_state), 0, 4},
    {"do_pitch_logos", AT(do_pitch_logos), 0, 1},
    {"is_alpha_radar_visible", AT(is_alpha_radar_visible), 0, 1},
    {"t1_can_intercept_circle", IN_TEAM(TEAM_1, can_intercept_circle), 0, 1},
    {"t2_can_intercept_circle", IN_TEAM(TEAM_2, can_intercept_circle), 0, 1},
    {"moon_pitch_available", AT(moon_pitch_available), 0, 1},
};

#undef AT
#undef IN_TEAM

#define SUBKEY(name, values)                                                                                 \
    {                                                                                                        \
        name, values, sizeof values / sizeof values[0]                                                       \
    }
const SettingsSubkey subkeys[] = {
    SUBKEY("Video", video_values),          SUBKEY("Sound", sound_values),
    SUBKEY("Key Mappings", key_values),     SUBKEY("Joystick Mappings", joystick_values),
    SUBKEY("Match Settings", match_values),
};
#undef SUBKEY

uint32_t get_word(const uint8_t* bytes, uint32_t offset)
{
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
           static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

void put_word(uint8_t* bytes, uint32_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Every word after the two texts, in file order.
template <class Record, class Fn> void each_word(Record& r, Fn&& fn)
{
    for (auto& w : r.key_mapping)
        fn(w);
    for (auto& w : r.joy_number_of_buttons)
        fn(w);
    for (auto& w : r.joy_pass_tackle)
        fn(w);
    for (auto& w : r.joy_kick_select)
        fn(w);
    for (auto& w : r.joy_speedburst_fend)
        fn(w);
    for (auto& w : r.joy_quit)
        fn(w);
    for (auto* w : {&r.unread_match_setting, &r.replay_buffer_size, &r.quarter_length, &r.weather_selection,
                    &r.push_in_back_infringements, &r.turbo_mode, &r.unread_level, &r.detail_level,
                    &r.moon_pitch_available, &r.pitch_render_quality, &r.fights_level, &r.is_alpha_radar_visible,
                    &r.do_pitch_logos, &r.difficulty, &r.location, &r.time_of_day, &r.men_controlled_fixed})
        fn(*w);
    for (auto& t : r.team) {
        for (auto* w : {&t.auto_offload, &t.auto_bounce, &t.displayed_player_name_state, &t.can_intercept_circle,
                        &t.players_to_peel, &t.men_controlled})
            fn(*w);
        for (auto& w : t.rest)
            fn(w);
        fn(t.one_touch_play);
    }
    for (auto* w : {&r.game_gen_resolution_index, &r.game_kick_resolution_index, &r.replay_resolution_index,
                    &r.player_numbers_index, &r.commentary, &r.sfx, &r.crowd, &r.second_voice,
                    &r.commentary_volume, &r.sfx_volume, &r.crowd_volume, &r.fourth_level, &r.master_level,
                    &r.drive_letter})
        fn(*w);
}

void fill_defaults(settings_record& r)
{
    char drive = find_drive_of_type(DRIVE_FIXED);
    std::snprintf(r.data_directory, sizeof r.data_directory, "%c:\\kob99\\data", drive);
    std::snprintf(r.install_directory, sizeof r.install_directory, "%c:%s", drive, "\\KOB");
    const uint32_t keys[8] = {200, 208, 203, 205, 44, 45, 46, 47};
    std::memcpy(r.key_mapping, keys, sizeof keys);
    for (int j = 0; j < 4; ++j) {
        r.joy_pass_tackle[j] = 1;
        r.joy_kick_select[j] = 2;
        r.joy_speedburst_fend[j] = 4;
        r.joy_quit[j] = 8;
    }
    r.unread_match_setting = 40;
    r.replay_buffer_size = 1048576;
    r.quarter_length = 4;
    r.weather_selection = 4;
    r.push_in_back_infringements = 1;
    r.turbo_mode = 0;
    r.detail_level = 1;
    r.moon_pitch_available = 0;
    r.pitch_render_quality = 0;
    r.fights_level = 25;
    r.is_alpha_radar_visible = 1;
    r.do_pitch_logos = 1;
    r.difficulty = 50;
    r.location = r.time_of_day = 0;
    r.men_controlled_fixed = 0;
    for (settings_team& t : r.team) {
        t.auto_offload = t.auto_bounce = 1;
        t.displayed_player_name_state = 2;
        t.can_intercept_circle = 1;
        t.players_to_peel = 2;
        t.men_controlled = 1;
        t.one_touch_play = 0;
    }
    r.game_gen_resolution_index = r.game_kick_resolution_index = 1;
    r.replay_resolution_index = r.player_numbers_index = 1;
    r.commentary = r.sfx = r.crowd = 1;
    r.commentary_volume = r.sfx_volume = r.crowd_volume = 127;
    r.fourth_level = r.master_level = 255;
    r.drive_letter = 'C';
}

void apply_settings(const settings_record& r)
{
    for (int32_t j = 0; j < 4; ++j)
        set_controller_keys(
            j, static_cast<uint8_t>(r.joy_pass_tackle[j]), static_cast<uint8_t>(r.joy_kick_select[j]),
            static_cast<uint8_t>(r.joy_speedburst_fend[j]), static_cast<uint8_t>(r.joy_quit[j]));
    bind_keys(r.key_mapping);
    apply_sound_settings(r.commentary, r.sfx, r.crowd, r.commentary_volume, r.sfx_volume & 0xFF,
                         r.crowd_volume);
    MatchSettingsValues m{};
    m.quarter_length = r.quarter_length;
    m.weather = r.weather_selection;
    m.push_in_back = r.push_in_back_infringements;
    m.turbo = r.turbo_mode;
    m.pitch_quality = r.pitch_render_quality;
    m.pitch_logos = r.do_pitch_logos;
    m.radar = r.is_alpha_radar_visible;
    m.fights_level = r.fights_level;
    for (int t = 0; t < 2; ++t) {
        m.team[t].auto_offload = r.team[t].auto_offload;
        m.team[t].auto_bounce = r.team[t].auto_bounce;
        m.team[t].name_display = r.team[t].displayed_player_name_state;
        m.team[t].intercept_circle = r.team[t].can_intercept_circle;
    }
    if (g_match_target) g_match_target(m);
}

bool in_range(const SettingsValue& v, uint32_t value)
{
    if (v.one_button && (value & (value - 1)) != 0) return false; // two buttons or more
    return value >= v.min && value <= v.max;
}

std::string subkey_path(const SettingsSubkey& s)
{
    return std::string(SETTINGS_KEY) + "\\" + s.name;
}

// The store learns the settings' sections and names before it reads its
// file, so that a section line that lost its brackets ("Sound") is known
// for one, and a file of the settings for one that holds them.
void name_settings_sections()
{
    std::vector<std::string> keys = {SETTINGS_KEY}, names;
    for (const SettingsSubkey& s : subkeys) {
        keys.push_back(subkey_path(s));
        for (size_t i = 0; i < s.count; ++i) names.push_back(s.values[i].name);
    }
    host_settings_name_keys(keys, names);
}

enum StoreRead { STORE_WHOLE, STORE_MISSING, STORE_BAD_VALUE };

// "a", "a and b", "a, b and c": every value named.
std::string listed(const std::vector<std::string>& items)
{
    std::string text;
    for (size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : (i + 1 == items.size() ? " and " : ", ")) + items[i];
    return text;
}

// The values out of their ranges, each named with its value, and what
// becomes of them.
std::string out_of_range(const std::vector<std::string>& bad)
{
    return listed(bad) + (bad.size() == 1 ? " is out of range; it takes its default"
                                          : " are out of range; they take their defaults");
}

// Values written as texts ("6" in quotes) where a number belongs, each named
// with its text: like a line that cannot be read, each costs only its own
// setting.
std::string texts_for_numbers(const std::vector<std::string>& texts)
{
    return listed(texts) + (texts.size() == 1 ? " is a text, not a whole number; it takes its default"
                                              : " are texts, not whole numbers; they take their defaults");
}

// Tells the player why an existing settings file, or which of its values,
// could not be used, and keeps the file beside itself before the next save
// writes over it (one no save writes over stays as it is, unkept).
void report_unread_store(const std::string& what, const std::string& afresh = "")
{
    // A first run, or a link to a file not made yet: nothing to lose,
    // nothing to say. A file there that could not be read (a link that
    // leads round in a loop among them) is said.
    std::error_code ec;
    if (host_settings_file_fault().empty() && !std::filesystem::exists(std::filesystem::status(host_settings_file(), ec)))
        return;
    // What the end of the run does with the file is said only when it may:
    // nothing is written over a file that could not be kept, nor in the
    // place of a folder, a FIFO or a link that leads to no file. A file no
    // save writes over (read-only, or with other names) loses nothing, and
    // is not kept aside: kept at every start, it would fill the names a
    // copy may take, or replace an older copy the player has yet to see.
    const std::string file = host_settings_file();
    const bool node = !std::filesystem::is_regular_file(file, ec);
    const bool fixed = host_file_read_only(file) || host_file_hard_linked(file);
    const std::string kept = !fixed                       ? host_settings_keep_bad_copy()
                             : host_file_read_only(file) ? "It is read-only, and is left as it is."
                                                          : "It has other names (hard links), and is left as it is.";
    const bool stays = host_settings_file_held() || node || fixed;
    std::fprintf(stderr, "%s: %s%s.%s%s\n", host_quoted_path(file).c_str(), what.c_str(), stays ? "" : afresh.c_str(),
                 kept.empty() ? "" : " ", kept.c_str());
}

bool same_name(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A line of the file was meant for the value but could not be read.
bool line_unreadable(const std::string& key, const char* name)
{
    for (const HostSettingsLineFault& f : host_settings_line_faults())
        if (same_name(f.key, key) && same_name(f.name, name)) return true;
    return false;
}

// What becomes of a broken section line and the lines under it.
std::string passed_over(const HostSettingsLineFault& f)
{
    if (f.lines_under == 0) return ", so the line is passed over";
    return ", so neither it nor the " + (f.lines_under == 1 ? std::string("line") : std::to_string(f.lines_under) + " lines") +
           " under it " + (f.lines_under == 1 ? "is" : "are") + " read";
}

// The lines that could not be read, each with its number and what is
// wrong, and what became of them: a value read from none of its lines takes
// its default; any other line is passed over, and a broken section line with
// the lines under it. A file of nothing but such lines is named by its first
// few.
std::string unreadable_lines(const std::vector<std::string>& defaulted)
{
    constexpr size_t NAMED_LINES = 8;
    const std::vector<HostSettingsLineFault>& faults = host_settings_line_faults();
    std::string text;
    for (size_t i = 0; i < faults.size() && i < NAMED_LINES; ++i) {
        const HostSettingsLineFault& f = faults[i];
        const std::string full = f.key + "\\" + f.name;
        const bool takes_default =
            !f.section_line && std::find_if(defaulted.begin(), defaulted.end(), [&](const std::string& d) {
                                   return same_name(d, full);
                               }) != defaulted.end();
        text += (i ? "; line " : "line ") + std::to_string(f.line) + (f.name.empty() ? "" : " (" + f.name + ")") +
                ": " + f.what + (takes_default ? ", so " + f.name + " takes its default" : passed_over(f));
    }
    if (faults.size() > NAMED_LINES) text += "; and " + std::to_string(faults.size() - NAMED_LINES) + " more such lines";
    return text;
}

// Whether key lies below the settings' own key (the key itself apart).
bool below_settings_key(const std::string& key)
{
    const std::string head = std::string(SETTINGS_KEY) + "\\";
    return key.size() > head.size() && same_name(key.substr(0, head.size()), head);
}

// The sections below the settings' key that are none of its five (a misspelt
// "Sonud"): nothing under one is read, and the next save leaves it out, so
// that the values a person wrote there are never saved again under a name
// the game does not read. The file keeps them, as settings.cfg.bad.
std::vector<std::string> foreign_sections()
{
    std::vector<std::string> foreign;
    for (const std::string& key : host_settings_keys()) {
        if (!below_settings_key(key)) continue;
        if (std::none_of(std::begin(subkeys), std::end(subkeys),
                         [&](const SettingsSubkey& s) { return same_name(key, subkey_path(s)); }))
            foreign.push_back(key);
    }
    return foreign;
}

// Each of those sections by its line, and what becomes of it.
std::string foreign_sections_said(const std::vector<std::string>& foreign)
{
    std::string text;
    for (const std::string& key : foreign) {
        const int line = host_settings_key_line(key);
        text += std::string(text.empty() ? "" : "; ") + (line ? "line " + std::to_string(line) + " " : "") + "([" +
                host_settings_shown(key) + "]): no section of the settings has this name, so nothing under it is read";
    }
    return text;
}

// A value standing in one of the settings' sections, or in the key's own,
// under a name that section does not have: one read into the section above
// it when a section line was lost past knowing (a misspelt bare "Sonud"), or
// written there by hand. Nothing reads it, and the next save leaves it out,
// so that no value is saved for good under a section not its own; the file
// keeps it, as settings.cfg.bad.
struct StrayValue {
    std::string key, name;
};

std::vector<StrayValue> stray_values()
{
    std::vector<StrayValue> strays;
    // The settings' own section (no subkey) has no value of its own.
    const auto look_in = [&](const std::string& key, const SettingsSubkey* s) {
        for (const std::string& name : host_settings_value_names(key))
            if (!s || std::none_of(s->values, s->values + s->count,
                                   [&](const SettingsValue& v) { return same_name(name, v.name); }))
                strays.push_back({key, name});
    };
    look_in(SETTINGS_KEY, nullptr);
    for (const SettingsSubkey& s : subkeys) look_in(subkey_path(s), &s);
    return strays;
}

// Those values by their lines, section by section, and what becomes of them.
std::string stray_values_said(const std::vector<StrayValue>& strays)
{
    constexpr size_t NAMED_LINES = 8;
    std::string text;
    for (size_t i = 0; i < strays.size();) {
        const std::string& key = strays[i].key;
        std::vector<std::string> lines;
        size_t n = 0;
        for (; i < strays.size() && strays[i].key == key; ++i, ++n) {
            if (n == NAMED_LINES) continue;
            const int line = host_settings_value_line(key, strays[i].name);
            lines.push_back((line ? std::to_string(line) + " " : "") + "(" + host_settings_shown(strays[i].name) + ")");
        }
        if (n > NAMED_LINES) lines.push_back(std::to_string(n - NAMED_LINES) + " more");
        text += std::string(text.empty() ? "" : "; ") + (n == 1 ? "line " : "lines ") + listed(lines) + " under [" +
                host_settings_shown(key) + "]: that section has no setting of " +
                (n == 1 ? "this name, so it is not read" : "these names, so they are not read");
    }
    return text;
}

// Where a value missing from its section stands instead: a section outside
// the settings' key (the key's own name misspelt in it, say) that holds it,
// by its line; empty when none does.
std::string found_elsewhere(const std::string& key, const char* name)
{
    for (const std::string& other : host_settings_keys()) {
        if (same_name(other, key) || below_settings_key(other)) continue;
        if (!host_settings_get_u32(other, name, nullptr) && !host_settings_get_string(other, name, nullptr))
            continue;
        const int line = host_settings_key_line(other);
        return std::string("; ") + name + " stands under [" + host_settings_shown(other) + "]" +
               (line ? " (line " + std::to_string(line) + ")" : "") + ", which is no section of the settings";
    }
    return {};
}

// What is wrong with the file's lines and sections, before what it costs:
// among them may be the reason a value is missing (a section line that lost
// a bracket, a misspelt section).
std::string file_faults_said(const std::vector<std::string>& defaulted)
{
    std::string said = host_settings_line_faults().empty() ? "" : unreadable_lines(defaulted);
    if (const std::string foreign = foreign_sections_said(foreign_sections()); !foreign.empty())
        said += (said.empty() ? "" : "; ") + foreign;
    if (const std::string strays = stray_values_said(stray_values()); !strays.empty())
        said += (said.empty() ? "" : "; ") + strays;
    return said;
}

// The settings' key or one of its sections is in the store. The key's own
// section holds no value: its line, deleted or broken, costs nothing while
// the sections below it are there.
bool settings_sections_there()
{
    return host_settings_key_exists(SETTINGS_KEY) ||
           std::any_of(std::begin(subkeys), std::end(subkeys),
                       [](const SettingsSubkey& s) { return host_settings_key_exists(subkey_path(s)); });
}

// A value with no number leaves every setting at its default.
void report_missing_value(const std::string& missing, const std::vector<std::string>& defaulted)
{
    const std::string faults = file_faults_said(defaulted);
    report_unread_store(faults + (faults.empty() ? "" : "; ") + missing + "; every setting takes its default");
}

// Reads every value into the byte copy. A value outside its range, or one
// whose line could not be read, is not taken (the copy keeps the default
// there); one with no line at all leaves every value at its default.
StoreRead read_store(uint8_t* copy)
{
    if (const std::string& fault = host_settings_file_fault(); !fault.empty()) {
        report_unread_store(fault + "; every setting takes its default");
        return STORE_MISSING;
    }
    std::vector<std::string> bad, defaulted, texts;
    if (!settings_sections_there()) {
        report_missing_value(std::string("no section [") + SETTINGS_KEY + "]" +
                                 found_elsewhere(subkey_path(subkeys[0]), subkeys[0].values[0].name),
                             defaulted);
        return STORE_MISSING;
    }
    for (const SettingsSubkey& s : subkeys) {
        std::string key = subkey_path(s);
        for (size_t i = 0; i < s.count; ++i) {
            uint32_t value = 0;
            if (!host_settings_get_u32(key, s.values[i].name, &value)) {
                // A line that was there but could not be read costs its own
                // setting alone; the others keep what the file says.
                if (line_unreadable(key, s.values[i].name)) {
                    defaulted.push_back(key + "\\" + s.values[i].name);
                    continue;
                }
                if (std::string text; host_settings_get_string(key, s.values[i].name, &text)) {
                    texts.push_back(key + "\\" + s.values[i].name + "=\"" + host_settings_shown(text) + "\"");
                    continue;
                }
                report_missing_value("no number for " + key + "\\" + s.values[i].name + " (missing or not a number)" +
                                         found_elsewhere(key, s.values[i].name),
                                     defaulted);
                return STORE_MISSING;
            }
            if (in_range(s.values[i], value))
                put_word(copy, s.values[i].offset, value);
            else
                bad.push_back(key + "\\" + s.values[i].name + "=" + std::to_string(value));
        }
    }
    std::string said = file_faults_said(defaulted);
    if (bad.empty() && texts.empty() && said.empty()) return STORE_WHOLE;
    if (!texts.empty()) said += (said.empty() ? "" : "; ") + texts_for_numbers(texts);
    if (!bad.empty()) said += (said.empty() ? "" : "; ") + out_of_range(bad);
    report_unread_store(said);
    return defaulted.empty() && bad.empty() && texts.empty() ? STORE_WHOLE : STORE_BAD_VALUE;
}

bool set_store_values(const uint8_t* copy)
{
    if (!host_settings_create_key(SETTINGS_KEY)) return false;
    // Each by its whole name, whatever bytes it holds (a NUL among them): a
    // stray line removes nothing but itself. A section below another one
    // left out goes with it.
    for (const std::string& key : foreign_sections())
        if (host_settings_key_exists(key) && !host_settings_delete_key(key)) return false;
    for (const StrayValue& stray : stray_values())
        if (!host_settings_delete_value(stray.key, stray.name)) return false;
    for (const SettingsSubkey& s : subkeys) {
        std::string key = subkey_path(s);
        if (!host_settings_create_key(key)) return false;
        for (size_t i = 0; i < s.count; ++i)
            if (!host_settings_set_u32(key, s.values[i].name, get_word(copy, s.values[i].offset)))
                return false;
    }
    return true;
}

// Every value goes into the store, which is written once at the end, not once
// a value.
bool write_store(const uint8_t* copy)
{
    host_settings_begin_changes();
    const bool set = set_store_values(copy);
    return host_settings_end_changes() && set;
}

} // namespace

void settings_to_bytes(const settings_record& record, uint8_t bytes[SETTINGS_BYTES])
{
    std::memcpy(bytes, record.data_directory, sizeof record.data_directory);
    std::memcpy(bytes + 520, record.install_directory, sizeof record.install_directory);
    uint32_t offset = 780;
    each_word(record, [&](const uint32_t& w) {
        put_word(bytes, offset, w);
        offset += 4;
    });
}

void settings_from_bytes(settings_record& record, const uint8_t bytes[SETTINGS_BYTES])
{
    std::memcpy(record.data_directory, bytes, sizeof record.data_directory);
    std::memcpy(record.install_directory, bytes + 520, sizeof record.install_directory);
    uint32_t offset = 780;
    each_word(record, [&](uint32_t& w) {
        w = get_word(bytes, offset);
        offset += 4;
    });
}

void default_settings(settings_record& record)
{
    fill_defaults(record);
    apply_settings(record);
}

namespace {
// Why the last save could not write the store, and then "KOB.DAT"; or why
// the store's file is left as it is, when "KOB.DAT" is not written.
std::string g_store_unwritten, g_file_unwritten;
bool g_unsaved_said = false; // the last save's failure is said once
enum StoreKept { STORE_WRITABLE, STORE_READ_ONLY, STORE_HARD_LINKED, STORE_HELD };
StoreKept g_store_kept = STORE_WRITABLE;

// A settings file the player made read-only, or gave other names (hard
// links, which a save would part from it), keeps the settings fixed in it;
// so does one that could not be kept aside before it was to be written over.
StoreKept store_kept()
{
    const std::string file = host_settings_file();
    if (host_settings_file_held()) return STORE_HELD;
    if (host_file_read_only(file)) return STORE_READ_ONLY;
    if (host_file_hard_linked(file)) return STORE_HARD_LINKED;
    return STORE_WRITABLE;
}
}

namespace {

// "KOB.DAT" is taken before the store's file. When the store's file holds
// other values (edited by hand since the save that left "KOB.DAT", say), or
// lacks some, the player is told which file was taken and what the other
// says, and the store's file is kept beside itself before the end of the run
// writes it afresh; one left as it is (read-only, say) is not written, and
// the player is told what to do. True when the store's file holds every
// value "KOB.DAT" holds, the same.
bool report_store_passed_over(const settings_record& taken, StoreKept kept)
{
    const std::string fallback = host_user_file(SETTINGS_FILE);
    uint8_t bytes[SETTINGS_BYTES];
    settings_to_bytes(taken, bytes);
    std::vector<std::string> differ;
    for (const SettingsSubkey& s : subkeys) {
        const std::string key = subkey_path(s);
        for (size_t i = 0; i < s.count; ++i) {
            uint32_t value = 0;
            const uint32_t in_fallback = get_word(bytes, s.values[i].offset);
            const bool read = host_settings_get_u32(key, s.values[i].name, &value) && in_range(s.values[i], value);
            if (!read || value != in_fallback)
                differ.push_back(std::string(s.values[i].name) + " (" + (read ? std::to_string(value) : "none") +
                                 " here, " + std::to_string(in_fallback) + " in " + SETTINGS_FILE + ")");
        }
    }
    if (differ.empty()) return true;
    const std::string& fault = host_settings_file_fault();
    std::error_code ec;
    if (fault.empty() && !std::filesystem::exists(std::filesystem::status(host_settings_file(), ec)))
        return false; // no file to pass over
    constexpr size_t NAMED_VALUES = 8;
    if (differ.size() > NAMED_VALUES) {
        const size_t more = differ.size() - NAMED_VALUES;
        differ.resize(NAMED_VALUES);
        differ.push_back(std::to_string(more) + " more values");
    }
    const std::string taken_said = (fault.empty() ? "" : fault + "; ") + host_quoted_path(fallback) +
                                   " is taken in its place, as it is read first (a save that could not write this "
                                   "file left it)" +
                                   (fault.empty() ? "; this file differs from it in " + listed(differ) : "");
    if (kept == STORE_WRITABLE) {
        report_unread_store(taken_said, std::string("; it is written afresh from ") + SETTINGS_FILE +
                                            " at the end of the run");
        return false;
    }
    // Never written, the file would have KOB.DAT taken over it at every
    // start: the player chooses which is to stand.
    std::fprintf(stderr,
                 "%s: %s; this file %s, so it is not written from %s: make it writable to have %s's settings saved "
                 "into it, or remove %s to have this file's taken.\n",
                 host_quoted_path(host_settings_file()).c_str(), taken_said.c_str(),
                 kept == STORE_READ_ONLY ? "is read-only" : "has other names (hard links)", SETTINGS_FILE,
                 SETTINGS_FILE, host_quoted_path(fallback).c_str());
    return false;
}

} // namespace

bool load_settings(settings_record& record)
{
    name_settings_sections();
    default_settings(record);
    // "KOB.DAT" is there only when the last save could not reach the store
    // (a save that did removes it), so it holds the newest settings.
    if (load_settings_file(record)) {
        // A settings file left as it is (read-only, say) is never written
        // from KOB.DAT, which would then be taken at every start: once the
        // file holds every value KOB.DAT holds, KOB.DAT has done its work.
        const StoreKept kept = store_kept();
        const bool agree = report_store_passed_over(record, kept);
        if (agree && kept != STORE_WRITABLE) {
            const std::string fallback = host_user_file(SETTINGS_FILE);
            if (std::remove(fallback.c_str()) == 0)
                std::fprintf(stderr, "%s: it holds the settings %s holds, which is left as it is; it is removed.\n",
                             host_quoted_path(fallback).c_str(), host_quoted_path(host_settings_file()).c_str());
        }
        // Written afresh at the end of the run, the file loses what no
        // setting reads in it (a misspelt section, a value under a section
        // not its own): it is kept aside first, and that said.
        if (agree && kept == STORE_WRITABLE)
            if (const std::string faults = file_faults_said({}); !faults.empty()) report_unread_store(faults);
        apply_settings(record);
        return true;
    }
    uint8_t copy[SETTINGS_BYTES];
    settings_to_bytes(record, copy);
    StoreRead read = read_store(copy);
    if (read == STORE_MISSING) return false; // one value missing leaves every setting at its default
    settings_from_bytes(record, copy);
    apply_settings(record);
    return read == STORE_WHOLE;
}

bool save_settings(const settings_record& record)
{
    name_settings_sections();
    uint8_t copy[SETTINGS_BYTES];
    settings_to_bytes(record, copy);
    g_store_kept = STORE_WRITABLE;
    g_unsaved_said = false;
    if (write_store(copy)) {
        // The store's file now holds the newer settings, whole; the fallback
        // file, read first, must not come back over them at the next start.
        // Only a file the game could have read: a FIFO or a device in its
        // place (or a link to one), which no start takes, stays as it is.
        const std::string fallback = host_user_file(SETTINGS_FILE);
        std::error_code ec;
        if (std::filesystem::is_regular_file(fallback, ec) && std::remove(fallback.c_str()) != 0)
            if (const int error = errno; !host_not_there(error))
                std::fprintf(stderr, "%s could not be removed: %s; the next start takes it before %s.\n",
                             host_quoted_path(fallback).c_str(), std::strerror(error),
                             host_quoted_path(host_settings_file()).c_str());
        return true;
    }
    // Each file's own reason, taken before anything else can change errno
    // (the look-up of the other's name among them).
    const int store_error = errno;
    g_store_unwritten = host_save_error_text(store_error, host_settings_file());
    // A settings file left as it is: this run's settings are not saved, and
    // not into "KOB.DAT" either, which the next start would take before it.
    if ((g_store_kept = store_kept()) != STORE_WRITABLE) return false;
    if (save_settings_file(record)) return true;
    const int file_error = errno;
    g_file_unwritten = host_save_error_text(file_error, host_user_file(SETTINGS_FILE));
    return false;
}

bool report_unsaved_settings()
{
    const bool failed = g_store_kept == STORE_WRITABLE || g_store_kept == STORE_HELD;
    if (g_unsaved_said) return failed;
    g_unsaved_said = true;
    if (g_store_kept == STORE_READ_ONLY)
        std::fprintf(stderr,
                     "The settings of this run were not saved: %s is read-only, and is left as it is (make it "
                     "writable to have them saved).\n",
                     host_quoted_path(host_settings_file()).c_str());
    else if (g_store_kept == STORE_HARD_LINKED)
        std::fprintf(stderr,
                     "The settings of this run were not saved: %s has other names (hard links), which a save would "
                     "part from it, so it is left as it is (link it with a symbolic link instead to have them "
                     "saved).\n",
                     host_quoted_path(host_settings_file()).c_str());
    else if (g_store_kept == STORE_HELD)
        std::fprintf(stderr,
                     "The settings of this run were not saved: %s could not be kept aside, as the start said, so it "
                     "is left as it is (make room for %s to have them saved).\n",
                     host_quoted_path(host_settings_file()).c_str(), SETTINGS_STORE_BAD_FILE);
    else
        std::fprintf(stderr, "The settings could not be saved: neither %s (%s) nor %s (%s) can be written.\n",
                     host_quoted_path(host_settings_file()).c_str(), g_store_unwritten.c_str(),
                     host_quoted_path(host_user_file(SETTINGS_FILE)).c_str(), g_file_unwritten.c_str());
    return failed;
}

bool save_settings_file(const settings_record& record)
{
    uint8_t bytes[SETTINGS_BYTES];
    settings_to_bytes(record, bytes);
    return save_file(SETTINGS_FILE, bytes, SETTINGS_BYTES) == 1;
}

bool load_settings_file(settings_record& record)
{
    const std::string path = host_user_file(SETTINGS_FILE);
    std::string why;
    std::FILE* f = host_open_for_reading(path, &why);
    if (!f) {
        // Not there is the rule; anything else is told, and the store's
        // settings are taken instead.
        if (!host_not_there(errno))
            std::fprintf(stderr, "%s: %s; it is not used.\n", host_quoted_path(path).c_str(), why.c_str());
        return false;
    }
    uint8_t bytes[SETTINGS_BYTES + 1];
    size_t got = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    if (got != SETTINGS_BYTES) {
        // Told, as an unreadable store is; the store's settings are taken instead.
        std::fprintf(stderr, "%s: %s, not the settings record's %u bytes; it is not used.\n", host_quoted_path(path).c_str(),
                     got > SETTINGS_BYTES ? "longer" : ("only " + std::to_string(got) + " bytes").c_str(), SETTINGS_BYTES);
        return false;
    }

    settings_record loaded;
    settings_from_bytes(loaded, bytes);
    loaded.data_directory[sizeof loaded.data_directory - 1] = '\0';
    loaded.install_directory[sizeof loaded.install_directory - 1] = '\0';
    // Values the store would refuse keep their defaults here too.
    uint8_t defaults[SETTINGS_BYTES];
    settings_record fallback{};
    fill_defaults(fallback);
    settings_to_bytes(fallback, defaults);
    settings_to_bytes(loaded, bytes);
    std::vector<std::string> bad;
    for (const SettingsSubkey& s : subkeys)
        for (size_t i = 0; i < s.count; ++i)
            if (const uint32_t value = get_word(bytes, s.values[i].offset); !in_range(s.values[i], value)) {
                bad.push_back(subkey_path(s) + "\\" + s.values[i].name + "=" + std::to_string(value));
                put_word(bytes, s.values[i].offset, get_word(defaults, s.values[i].offset));
            }
    // Told, as the store's values out of range are.
    if (!bad.empty()) std::fprintf(stderr, "%s: %s.\n", host_quoted_path(path).c_str(), out_of_range(bad).c_str());
    settings_from_bytes(record, bytes);
    return true;
}

void switch_commentary_off()
{
    user_settings.commentary = 0;
}

bool settings_exist()
{
    name_settings_sections();
    if (settings_sections_there()) return true;
    std::FILE* f = host_open_for_reading(host_user_file(SETTINGS_FILE));
    if (!f) return false;
    std::fclose(f);
    return true;
}
