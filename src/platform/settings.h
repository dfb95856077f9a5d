// The user's settings: one record of 624 32-bit words (2,496 bytes), the same
// bytes as the fallback file "KOB.DAT". Defaults first, then the settings
// store's 56 values over them; loading and defaulting push the values into
// input, sound and the match.
#pragma once

#include <cstdint>

constexpr uint32_t SETTINGS_BYTES = 2496;
constexpr uint32_t SETTINGS_JOYSTICKS = 30; // one word per controller record
constexpr uint32_t SETTINGS_TEAM_WORDS = 120;

// A team's block of 120 words (team 1's at 1480, team 2's at 1960): its
// switches, the numbers the match settings screen sets, the tactics the front
// end writes before a match (from the block's eighth word, rest[1]) and, in
// its last word, the team's one-touch play.
struct settings_team {
    uint32_t auto_offload;
    uint32_t auto_bounce;
    uint32_t displayed_player_name_state;
    uint32_t can_intercept_circle;
    uint32_t players_to_peel;
    uint32_t men_controlled;
    uint32_t rest[SETTINGS_TEAM_WORDS - 7];
    uint32_t one_touch_play; // 1956 for team 1, 2436 for team 2
};

// Fields in file order; the comments give the byte offsets.
struct settings_record {
    char data_directory[520];                           // 0
    char install_directory[260];                        // 520
    uint32_t key_mapping[8];                            // 780: left, right, up, down, button 1..4
    uint32_t joy_number_of_buttons[SETTINGS_JOYSTICKS]; // 812
    uint32_t joy_pass_tackle[SETTINGS_JOYSTICKS];       // 932
    uint32_t joy_kick_select[SETTINGS_JOYSTICKS];       // 1052
    uint32_t joy_speedburst_fend[SETTINGS_JOYSTICKS];   // 1172
    uint32_t joy_quit[SETTINGS_JOYSTICKS];              // 1292
    uint32_t unread_match_setting; // 1412: given its default (40), read by nothing
    uint32_t replay_buffer_size;   // 1416, bytes
    uint32_t quarter_length;       // 1420, minutes
    uint32_t weather_selection;
    uint32_t push_in_back_infringements;
    uint32_t turbo_mode;
    uint32_t unread_level; // 1436: kept within 0..100 by the match settings screen, read by nothing
    uint32_t detail_level; // 1440: the 3D display's "Detail Level" option
    uint32_t moon_pitch_available; // 1444
    uint32_t pitch_render_quality;
    uint32_t fights_level; // 1452, 0..100
    uint32_t is_alpha_radar_visible;
    uint32_t do_pitch_logos; // 1460
    uint32_t difficulty;     // 1464, 0..100
    uint32_t location;       // 1468
    uint32_t time_of_day;    // 1472
    uint32_t men_controlled_fixed; // 1476: 1 locks both teams' men-controlled choices
    settings_team team[2];         // 1480, 1960
    uint32_t game_gen_resolution_index; // 2440
    uint32_t game_kick_resolution_index;
    uint32_t replay_resolution_index;
    uint32_t player_numbers_index;
    uint32_t commentary; // 2456
    uint32_t sfx;
    uint32_t crowd;
    uint32_t second_voice;
    uint32_t commentary_volume; // 2472, 0..127
    uint32_t sfx_volume;
    uint32_t crowd_volume;
    uint32_t fourth_level; // 2484
    uint32_t master_level; // 2488: scales the three volumes
    uint32_t drive_letter; // 2492
};

// The record the front end loads at its start and saves at its end.
extern settings_record user_settings;

void default_settings(settings_record& record);
// True when every value came from the store, or the record from "KOB.DAT",
// which an earlier run left when the store could not be written and which
// then comes first (when the store's file says otherwise, the standard error
// says which was taken and how they differ). Otherwise the record holds the
// defaults.
bool load_settings(settings_record& record);
// Writes the store, and then removes "KOB.DAT"; or writes "KOB.DAT" when the
// store cannot be written. False when neither was written, or when the
// store's file is read-only, which is left as it is and no "KOB.DAT" made.
bool save_settings(const settings_record& record);
bool save_settings_file(const settings_record& record);
// Says on the standard error, once for the run's save, that the settings
// could not be saved, naming the store's file and "KOB.DAT", each with the system's
// reason (or that the store's file is read-only). True when that was a
// failure (neither could be written, or the file could not be kept aside),
// false when the file is left as its owner fixed it (read-only, or with
// other names).
bool report_unsaved_settings();
// Reads "KOB.DAT" when it exists and is a whole record; false otherwise.
bool load_settings_file(settings_record& record);
bool settings_exist();
// Clears the commentary switch of user_settings (too little memory for it).
void switch_commentary_off();

// The record as the 2,496 bytes of "KOB.DAT", little-endian, field by field.
void settings_to_bytes(const settings_record& record, uint8_t bytes[SETTINGS_BYTES]);
void settings_from_bytes(settings_record& record, const uint8_t bytes[SETTINGS_BYTES]);

// Where the settings live in the store, and the fallback file's name.
extern const char* const SETTINGS_KEY;
extern const char* const SETTINGS_FILE;
