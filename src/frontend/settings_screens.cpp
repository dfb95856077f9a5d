/*
 * Builds and runs five menu screens that edit the match's switches in game_settings and the stored
 * words in user_settings. prepare_settings_screens fills the shared button templates that the
 * entry tables point at, so it has to run before a screen is shown. After that the screen runner
 * calls each screen's open, frame and close functions: open loads values into controls and icons,
 * frame updates them, and close frees them. Match settings and in-game options store their choices
 * when Accept is clicked, while match options and the game type's difficulty are stored on
 * closing. Choices are kept as indexes into text tables and turned into stored values at that
 * point.
 */
#include "frontend/settings_screens.h"
#include "frontend/menu_pictures.h"

#include "frontend/control_events.h"
#include "frontend/front_end_state.h"
#include "frontend/resources.h"
#include "frontend/screen_templates.h"
#include "gl3d/render_state.h"
#include "match/match_records.h"
#include "platform/controllers.h"
#include "platform/input.h"
#include "platform/language.h"
#include "platform/memory.h"
#include "platform/settings.h"
#include "screen/screen.h"
#include "display/replay.h"

#include <cstdio>
#include <cstring>

MatchSettingsScreen match_settings_state;
GameTypeScreen game_type_state;
uint8_t moon_flag;
TeamSelectFlags team_select_flags;
uint8_t screen_busy_flag;
// Indexed by the quarter choice and in the same order as the quarter texts, so the two must change
// together. The two-minute entry comes last: choice 0 gives 4 minutes, choice 3 gives 10 and
// choice 6 gives 2.
const int32_t quarter_minutes[7] = {4, 6, 8, 10, 15, 20, 2};

namespace {

MatchSettingsScreen& ms = match_settings_state;
GameTypeScreen& gt = game_type_state;
// Filled from user_settings when the screen opens and written back whole by commit_match_settings.
// Leaving without Accept drops whatever was changed in it.
settings_record g_working; // the match settings screen's copy

int32_t px(int32_t x) { return scale_x_from_640(x); }
int32_t py(int32_t y) { return scale_y_from_480(y); }

// Empty until prepare_settings_screens fills them. The entry tables below hold their addresses, so
// filling them later still reaches the tables.
menu_icon g_back_two, g_back_one, g_accept, g_picture;

// A text icon keeps its font number in the image field of each state, so all states are set to
// keep the look the same when focus or a click changes the state.
void set_fonts(menu_icon* icon, uintptr_t font)
{
    for (auto& s : icon->states) s.image = font;
}

// --- Match settings ---

const char* const k_quarter[] = {"4 minutes", "6 minutes", "8 minutes", "10 minutes", "15 minutes", "20 minutes",
                                 "2 minutes"};
const char* const k_off_on[] = {"Off", "On"};
const char* const k_weather[] = {"Dry", "Cloudy", "Wet", "Clear", "Random"};
const char* const k_speed[] = {"Normal", "Turbo", "Mega Turbo"};
const char* const k_location[] = {"Tallowmere Oval", "Quarrymede Park",  "Cinderhurst Ground", "Yallamin Stadium",
                                  "Mirrabeen Oval",  "Hollenvale Park", "Vetra Sports",       "Random"};
const char* const k_time[] = {"Night", "Afternoon", "Evening", "Random"};
const char* const k_count[] = {"Empty", "One", "Two", "Three", "Four"};

// Describes one clickable option. first and last are both inclusive, and first may be above 0 to
// leave out leading texts: the k_count rows start at 1, so "Empty" is not offered.
struct OptionRow {
    const char* const* texts;
    int32_t first, last; // the cycle
    // Set for weather, location and match time, whose texts the moon setting replaces. While
    // ms.moon is set, a click on such a row changes nothing.
    bool moon_fixed;
    int32_t x, y;
};
// Indexed by option number, as ms.choice, ms.value_text, ms.values and k_option_clicks are, so a
// new row must take the same place in all of them. Positions are in 640 by 480 units; where both
// teams have a value, team 1 is at x 360 and team 2 at x 460.
const OptionRow k_options[MATCH_OPTIONS] = {
    {k_quarter, 0, 6, false, 360, 80},  {k_off_on, 0, 1, false, 360, 105},   {k_weather, 0, 4, true, 360, 130},
    {k_speed, 0, 2, false, 360, 155},   {k_location, 0, 7, true, 360, 180},  {k_time, 0, 3, true, 360, 205},
    {k_off_on, 0, 1, false, 360, 255},  {k_off_on, 0, 1, false, 460, 255},  {k_count, 1, 4, false, 360, 280},
    {k_count, 1, 4, false, 460, 280},   {k_count, 1, 3, false, 360, 305},   {k_count, 1, 3, false, 460, 305},
};

// Starts at "Large" because choice 0 is the starting state, which the initial text in
// spare_option_text must match.
const char* const k_crowd_size[] = {"Large", "Massive", "Miniscule", "Small", "Medium"};
const OptionRow k_spare_options[SPARE_OPTIONS] = {
    {k_off_on, 0, 1, false, 0, 0}, {k_off_on, 0, 1, false, 0, 0}, {k_crowd_size, 0, 4, false, 0, 0}};

// One step of an option's cycle: past its last choice it starts again.
int32_t next_choice(const OptionRow& row, int32_t c) { return c + 1 > row.last ? row.first : c + 1; }

// top is the highest level that still belongs to the band, and text is a printf format that takes
// the level as a long.
struct FightsBand {
    int32_t top;
    const char* text;
};
// Must stay in rising order of top, since the first band that reaches the level wins. Level 10 is
// still "All Mouth" and 11 is "Half Hearted Pushing"; level 100 is past the last band and gets the
// fallback text.
const FightsBand k_fights[] = {
    {0, "%ld - Pacifists Convention"},  {10, "%ld - All Mouth"},           {20, "%ld - Half Hearted Pushing"},
    {30, "%ld - Schoolyard Scuffle"},   {40, "%ld - Grannies with Handbags"}, {50, "%ld - Grudge Match"},
    {60, "%ld - Cat Fight"},            {70, "%ld - Last Day Of The Sales"}, {80, "%ld - Family Reunion"},
    {90, "%ld - Population Uprising"},  {99, "%ld - Last Match Of The Season"},
};

menu_icon g_ms_title = text_template("MATCH SETTINGS", 3);
// Labels 13 and 16 show the replay_text and fights_text buffers instead of fixed words, so
// rewriting those buffers changes the captions without replacing the icons.
menu_icon g_ms_labels[] = {
    text_template("Qtr Length", 1),     text_template("Push In Back", 1),   text_template("Weather", 1),
    text_template("Speed", 1),          text_template("Location", 1),       text_template("Match Time", 1),
    text_template("One Touch Play", 1), text_template("Number of Players to Peel", 1),
    text_template("Number of Men Controlled", 1), text_template("Fights", 1), text_template("Less", 1),
    text_template("More", 1),           text_template("Replay Size", 1),    text_template(match_settings_state.replay_text, 1),
    text_template("Team 1", 1),         text_template("Team 2", 1),         text_template(match_settings_state.fights_text, 1),
};
// match_settings_open looks up the Accept button as entry 1, and the screen record names the same
// entry, so that position has to stay. The clickable values are not listed here, because they are
// added as child icons on opening.
menu_screen_entry g_ms_entries[21] = {
    {1, &g_back_two, 50, 450, nullptr},      {1, &g_accept, 110, 450, nullptr},     {0, &g_ms_title, 20, 20, nullptr},
    {0, &g_ms_labels[0], 50, 80, nullptr},   {0, &g_ms_labels[1], 50, 105, nullptr}, {0, &g_ms_labels[2], 50, 130, nullptr},
    {0, &g_ms_labels[3], 50, 155, nullptr},  {0, &g_ms_labels[4], 50, 180, nullptr}, {0, &g_ms_labels[5], 50, 205, nullptr},
    {0, &g_ms_labels[6], 50, 255, nullptr},  {0, &g_ms_labels[7], 50, 280, nullptr}, {0, &g_ms_labels[8], 50, 305, nullptr},
    {0, &g_ms_labels[9], 50, 328, nullptr},  {0, &g_ms_labels[10], 230, 328, nullptr}, {0, &g_ms_labels[11], 385, 328, nullptr},
    {0, &g_ms_labels[12], 50, 378, nullptr}, {0, &g_ms_labels[13], 385, 378, nullptr}, {0, &g_ms_labels[14], 360, 225, nullptr},
    {0, &g_ms_labels[15], 460, 225, nullptr}, {0, &g_ms_labels[16], 230, 350, nullptr}, {0, &g_picture, 560, 60, nullptr},
};
constexpr const char* const* k_ms_pictures = MENU_PICTURES[MENU_PICTURE_MATCH_SETTINGS];

// A click handler is not told which option it serves, so the template makes a separate function
// for each option number.
template <int Option> void option_click(icon_state_record*, menu_icon*, menu_screen*) { cycle_match_option(Option); }
const IconFn k_option_clicks[MATCH_OPTIONS] = {
    option_click<0>, option_click<1>, option_click<2>, option_click<3>, option_click<4>,  option_click<5>,
    option_click<6>, option_click<7>, option_click<8>, option_click<9>, option_click<10>, option_click<11>,
};

// These options are shown but cannot be focused. match_settings_open gives each a fixed starting
// value, which therefore stays as it is until Accept.
bool locked_option(int32_t option)
{
    return option == OPT_QUARTER || option == OPT_WEATHER || option == OPT_SPEED || option == OPT_LOCATION ||
           option == OPT_TIME;
}

// Gives the same result as the Back button of the configuration menu, whose result code is also 1.
// configuration_open installs it as the default action.
void result_one(menu_screen*) { front_end_state.result = 1; }

// --- Configuration menu ---

char g_joystick_text[32] = "Joystick Configuration";
menu_icon g_cfg_title = text_template("Configuration", 3);
menu_icon g_cfg_items[4] = {text_template("Keyboard Configuration", 1, ICON_FOCUSABLE),
                            text_template("Sound Configuration", 1, ICON_FOCUSABLE),
                            text_template(g_joystick_text, 1, ICON_FOCUSABLE),
                            text_template("Game Settings", 1, ICON_FOCUSABLE)};
// configuration_open finds icons here by position: entry 2 takes the first focus and entry 4 is
// the joystick line that may be greyed out.
menu_screen_entry g_cfg_entries[7] = {
    {1, &g_back_one, 50, 450, nullptr},     {0, &g_cfg_title, 20, 20, nullptr},
    {1, &g_cfg_items[0], 50, 100, nullptr}, {1, &g_cfg_items[1], 50, 133, nullptr},
    {1, &g_cfg_items[2], 50, 166, nullptr}, {1, &g_cfg_items[3], 50, 199, nullptr},
    {0, &g_picture, 560, 60, nullptr},
};
constexpr const char* const* k_cfg_pictures = MENU_PICTURES[MENU_PICTURE_CONFIGURATION];
// Kept out of the entry table because it is added only when renderer_index() is 1.
menu_icon g_direct3d_template = text_template("Direct 3D Configuration", 1, ICON_FOCUSABLE);
// Non-null only while the configuration menu is open with that extra line; configuration_close
// uses it to know whether there is an icon to free.
menu_icon* g_direct3d;

void direct3d_click(icon_state_record*, menu_icon*, menu_screen*) { select_3d_device(); }

// The configuration, in-game options and match options screens only keep
// the keyboard controller read while they run.
void read_keyboard_frame(menu_screen*) { read_keyboard_controller(); }

}  // namespace

// The "Joystick Calibration" icon's click: the input control panel.
void joystick_calibration_click(icon_state_record*, menu_icon*, menu_screen*) { run_input_control_panel(); }

namespace {

// --- Game type ---

menu_icon g_gt_title = text_template("GAME TYPE", 3);
menu_icon g_gt_types[5] = {text_template("Training", 1, ICON_FOCUSABLE), text_template("Exhibition", 1, ICON_FOCUSABLE),
                           text_template("Pre-Season", 1, ICON_FOCUSABLE),
                           text_template("Premiership", 1, ICON_FOCUSABLE), text_template("Final 8", 1, ICON_FOCUSABLE)};
// Result codes in the order of g_gt_types. type_icon searches this table backwards: result 8 is at
// index 3, so its icon is entry 2 + 3 = 5.
const uint16_t k_type_results[5] = {11, 6, 7, 8, 9};
menu_icon g_gt_texts[3] = {text_template(game_type_state.left_text, 1), text_template("Difficulty Level", 1),
                           text_template("Very Hard", 1)};
// Entries 2 to 6 must stay the five game types in k_type_results order. Entry 7 is the caption at
// the slider's easy end and entry 8 the slider's title; both are reached by index to align them.
menu_screen_entry g_gt_entries[10] = {
    {1, &g_back_two, 50, 450, nullptr},    {0, &g_gt_title, 20, 20, nullptr},
    {1, &g_gt_types[0], 50, 80, nullptr},  {1, &g_gt_types[1], 50, 113, nullptr},
    {1, &g_gt_types[2], 50, 146, nullptr}, {1, &g_gt_types[3], 50, 179, nullptr},
    {1, &g_gt_types[4], 50, 212, nullptr}, {0, &g_gt_texts[0], 188, 294, nullptr},
    {0, &g_gt_texts[1], 258, 271, nullptr}, {0, &g_gt_texts[2], 398, 294, nullptr},
};
constexpr const char* const* k_gt_pictures = MENU_PICTURES[MENU_PICTURE_GAME_TYPE];

// Names the lowest difficulty the slider can give for a game type, so it should be kept in step
// with base_difficulty. Results 6 and 7 share "Medium" although their bases are 30 and 50.
const char* left_text_for(int32_t result)
{
    switch (result) {
    case 6: case 7: return "Medium";
    case 8: return "Tricky";
    case 9: return "Hard";
    default: return "Very Easy";
    }
}

void game_type_focused(icon_state_record*, menu_icon* icon, menu_screen*)
{
    // Focusing the same type again changes nothing, so the text is rebuilt and aligned only when
    // the type differs from the last one.
    if (icon->result_code == gt.focused_result) return;
    gt.focused_result = icon->result_code;
    std::snprintf(gt.left_text, sizeof gt.left_text, "%s", left_text_for(icon->result_code));
    // The new word may have another width, so the caption is aligned again to end at 240, beside
    // the slider.
    if (menu_icon* left = g_gt_entries[7].copy) right_align_icon_text(left, 240);
}

// Returns the icon on the running screen, not the template. It gives null for a result that is not
// a game type, and set_type_enabled accepts that null.
menu_icon* type_icon(int32_t result)
{
    for (int i = 0; i < 5; ++i)
        if (k_type_results[i] == result) return g_gt_entries[2 + i].copy;
    return nullptr;
}

void set_type_enabled(menu_icon* icon, bool enabled)
{
    if (!icon) return;
    // Clearing the flag keeps the icon from taking focus, and font 0 in the normal state shows it
    // as unavailable. Both are set each time, so the call can be repeated and undone.
    icon->flags = enabled ? ICON_FOCUSABLE : 0;
    icon->states[ICON_NORMAL].image = enabled ? 1 : 0;
}

// --- In-game options ---

const char* const k_low_high[] = {"Low", "High", ""};
// The choice lists of the in-game options end with an empty string, which is what the loops over
// them stop at. The match options lists end with a null pointer instead, so the two kinds cannot
// be swapped.
const char* const k_off_on_rows[] = {"Off", "On", ""};
const char* const k_names[] = {"All Names", "Human Controlled", "Player in Possession", "Off", ""};
const char* const k_detail[] = {"Low", "Normal", "High", ""};
// Indexed by stored row, not by the row on the screen. Row 9, the detail level, is not shown at a
// place of its own but stands in for row 5 when hardware() is true.
const char* const* const k_row_choices[OPTION_ROWS] = {k_low_high,    k_off_on_rows, k_off_on_rows, k_names, k_names,
                                                       k_off_on_rows, k_off_on_rows, k_off_on_rows, k_off_on_rows,
                                                       k_detail};
const char* const k_row_titles[OPTION_ROWS] = {"Pitch Detail Level", "%s Auto-Offload",  "%s Auto-Offload", "%s Names",
                                               "%s Names",           "Pitch Logos",      "Radar",
                                               "%s Mark Indicator",  "%s Mark Indicator", "Detail Level"};
// Says whose name goes into the title: 0 the home team, 1 the away team, -1 no team.
const int8_t k_row_team[OPTION_ROWS] = {-1, 0, 1, 0, 1, -1, -1, 0, 1, -1};
char g_titles[OPTION_ROWS][64];
control_list* g_options_controls;
// Points into the tree owned by g_options_controls, so it must be cleared whenever that tree is
// freed. commit_in_game_options treats null as nothing to store.
control* g_value_list;

bool hardware() { return renderer_index() == 1; }

menu_icon g_io_title = text_template("Game Settings", 3);
// A copy of Accept of its own, because its click handler is commit_in_game_options while the
// shared g_accept gets no handler from this code.
menu_icon g_io_accept;
menu_screen_entry g_io_entries[3] = {{6, &g_back_two, 50, 450, nullptr}, {6, &g_io_accept, 110, 450, nullptr},
                                     {0, &g_io_title, 20, 20, nullptr}};
constexpr const char* const* k_io_pictures = MENU_PICTURES[MENU_PICTURE_IN_GAME_OPTIONS];

// Sets up a temporary list as a template, has the owner's control made from it, then frees the
// template. Callers must use the returned control, since the temporary one is gone.
control* make_list(control_list* owner, int32_t left, int32_t right, int32_t top, int32_t bottom, int32_t spacing,
                   int32_t clip)
{
    control* t = nullptr;
    create_control(CONTROL_LIST, &t);
    A_LIST_CONTROL* l = list_record(t);
    // The window takes top, left, bottom, right, which is not the order of this function's
    // parameters.
    l->settings.window = {top, left, bottom, right};
    l->settings.x = left, l->settings.y = top;
    l->settings.clip_window = clip;
    l->settings.item_spacing = spacing;
    l->settings.vslider_x = 452, l->settings.vslider_y = 271;
    l->settings.hslider_x = 301, l->settings.hslider_y = 420;
    fill_scroll_slider_template(&l->display.vslider_template, true, ICON_FOCUSABLE, 6);
    fill_scroll_slider_template(&l->display.hslider_template, false, ICON_FOCUSABLE, 6);
    control* c = nullptr;
    create_control_from_template(owner, nullptr, CONTROL_LIST, t, &c);
    free_control_data(&t);
    return c;
}

control* add_text_item(control* list, const char* text, int32_t max, uint16_t flags, uint8_t group, int32_t user,
                       IconFn clicked)
{
    control* t = new_string_template(&body_text_template, flags, group, text, max);
    A_STRING_CONTROL* s = string_record(t);
    // The row number travels with the control, so the click handler and the commit can tell which
    // option a text belongs to without counting list positions.
    s->settings.user_value = user;
    s->callbacks.text_clicked = clicked;
    return add_from_template(list_record(list)->settings.items, list, t);
}

// Turns a screen row into the row used for titles, choices and storing. With renderer index 1,
// screen row 5 becomes row 9, the detail level; the other rows keep their number.
int32_t stored_row(int32_t row) { return row == 5 && hardware() ? 9 : row; }

// Each option is the match's switch and the settings word kept for the next run.
void store_option(int32_t row, int32_t index)
{
    settings_record& s = user_settings;
    GameSettings& g = game_settings;
    const uint32_t v = static_cast<uint32_t>(index);
    const uint8_t b = static_cast<uint8_t>(index);
    // row is a stored row and index a position in its choice list. The name rows store one more
    // than the index, so "All Names" at index 0 is kept as 1 and "Off" at index 3 as 4;
    // current_option_value takes the 1 off again.
    switch (row) {
    case 0: s.pitch_render_quality = v, g.pitch_quality = b; break;
    case 1: s.team[0].auto_offload = v, g.team_options[0].auto_offload = b; break;
    case 2: s.team[1].auto_offload = v, g.team_options[1].auto_offload = b; break;
    case 3: s.team[0].displayed_player_name_state = v + 1, g.team_options[0].name_display = static_cast<uint8_t>(b + 1); break;
    case 4: s.team[1].displayed_player_name_state = v + 1, g.team_options[1].name_display = static_cast<uint8_t>(b + 1); break;
    case 5: s.do_pitch_logos = v, g.pitch_logos = b; break;
    case 6: s.is_alpha_radar_visible = v, g.radar = b; break;
    case 7: s.team[0].can_intercept_circle = v, g.team_options[0].intercept_circle = b; break;
    case 8: s.team[1].can_intercept_circle = v, g.team_options[1].intercept_circle = b; break;
    // The detail level is written only to the settings, as there is no match switch for it here.
    // current_option_value reads it from the same place.
    case 9: s.detail_level = v; break;
    default: break;
    }
}

// --- Match options ---

menu_icon g_mo_title = text_template("Match Options", 3);
menu_screen_entry g_mo_entries[3] = {{1, &g_back_two, 500, 450, nullptr}, {1, &g_accept, 560, 450, nullptr},
                                     {0, &g_mo_title, 20, 20, nullptr}};
constexpr const char* const* k_mo_pictures = MENU_PICTURES[MENU_PICTURE_CLUB];
const char* const k_mo_quarter[] = {"4 Minutes", "6 Minutes", "8 Minutes", "10 Minutes", "15 Minutes", "20 Minutes",
                                    "2 Minutes", nullptr};
const char* const k_mo_weather[] = {"Dry", "Cloudy", "Wet", "Clear", "Random", nullptr};
const char* const k_mo_push[] = {"Off", "On", nullptr};
const char* const k_mo_speed[] = {"Normal", "Turbo", "Mega Turbo", nullptr};
control_list* g_mo_controls;
// In the order quarter, weather, push, speed. The pointers belong to the tree under g_mo_controls
// and are valid only until it is freed.
control* g_mo_selects[4];

control* add_select_item(control* list, const char* label, const char* const* choices, int32_t current)
{
    control* t = new_select_template(label, ICON_FOCUSABLE, 1);
    A_SELECT_CONTROL* s = select_record(t);
    s->settings.x = 150, s->settings.y = 0;
    s->settings.label_x = -150, s->settings.label_y = 0;
    s->settings.next_x = 185, s->settings.next_y = 9;
    s->settings.previous_x = 150, s->settings.previous_y = 9;
    s->settings.clip_window = 1;
    s->settings.flags = SELECT_NO_CLIP;
    s->settings.window = {0, 0, 20, 140};
    s->settings.current = current;
    // The choices must be added to the control returned here, because that is the one in the list;
    // t was only its template.
    control* c = add_from_template(list_record(list)->settings.items, list, t);
    // Adding in list order makes each choice's position equal its index, so settings.current can
    // later be stored directly as the value.
    for (int32_t i = 0; choices[i]; ++i) {
        control* st = new_string_template(&body_text_template, ICON_FOCUSABLE, 0, choices[i], 20);
        string_record(st)->settings.x = 30;
        add_from_template(select_record(c)->settings.choices, c, st);
    }
    return c;
}

} // namespace

// The leading number is the entry count of the table named at the end, here 21. It has to be
// changed with the table's size, and the same holds for the four screens below.
menu_screen match_settings_screen = {21, SCREEN_MENU, k_ms_pictures, nullptr, 0, &g_ms_entries[1],
                                     match_settings_open, match_settings_close, match_settings_frame, nullptr,
                                     0, 0, 0, 0, 0, 0, g_ms_entries};
menu_screen configuration_screen = {7, SCREEN_MENU, k_cfg_pictures, nullptr, 0, &g_cfg_entries[2],
                                    configuration_open, configuration_close, read_keyboard_frame, nullptr,
                                    0, 0, 0, 0, 0, 0, g_cfg_entries};
menu_screen game_type_screen = {10, SCREEN_MENU, k_gt_pictures, nullptr, 0, &g_gt_entries[3], game_type_open,
                                game_type_close, game_type_frame, nullptr, 0, 0, 0, 0, 0, 0, g_gt_entries};
menu_screen in_game_options_screen = {3, SCREEN_MENU, k_io_pictures, nullptr, 0, &g_io_entries[1],
                                      in_game_options_open, in_game_options_close, read_keyboard_frame, nullptr,
                                      0, 0, 0, 0, 0, 0, g_io_entries};
menu_screen match_options_screen = {3, SCREEN_MENU, k_mo_pictures, nullptr, 0, &g_mo_entries[1], match_options_open,
                                    match_options_close, read_keyboard_frame, nullptr, 0, 0, 0, 0, 0, 0, g_mo_entries};

void prepare_settings_screens()
{
    prepare_control_templates();
    // Has to come before the copies below: g_back_one and g_io_accept are taken from the finished
    // buttons, and copying earlier would give empty icons.
    common_button_templates(&g_accept, &g_back_two, &g_picture);
    g_back_one = g_back_two;
    g_back_one.result_code = 1;
    g_io_accept = g_accept;
    g_io_accept.states[ICON_CLICKED].handler = commit_in_game_options;
    g_direct3d_template.states[ICON_CLICKED].handler = direct3d_click;
    // The codes are not in menu order: keyboard gives 17, sound 15, joystick 16 and game settings
    // 18.
    for (int i = 0; i < 4; ++i) g_cfg_items[i].result_code = static_cast<uint16_t>(i == 0 ? 17 : (i == 1 ? 15 : (i == 2 ? 16 : 18)));
    for (int i = 0; i < 5; ++i) {
        g_gt_types[i].result_code = k_type_results[i];
        g_gt_types[i].states[ICON_FOCUSED].handler = game_type_focused;
    }
}

// The slider works directly on *value, so that variable must outlive the control; the callers pass
// fields of their static screen state. One callback serves dragging and both buttons, single or
// repeated, and may be null when the frame function reads the value anyway.
control* create_setting_slider(control_list* list, int32_t* value, int32_t minimum, int32_t maximum, int32_t x,
                               int32_t y, IconFn callback)
{
    control* t = new_slider_template(value, minimum, maximum, x, y, 1);
    A_SLIDER_CONTROL::Callbacks& cb = slider_record(t)->callbacks;
    cb.thumb_dragged = cb.decrease_clicked = cb.increase_clicked = cb.decrease_repeat = cb.increase_repeat = callback;
    return add_from_template(list, nullptr, t);
}

// --- Match settings ---

void fights_level_text(int32_t level, char* out, uint32_t size)
{
    // Used for negative levels and for those above 99, where no band matches. Level 45 stops at
    // the band with top 50 and gives "45 - Grudge Match".
    const char* format = "%ld - Forget The Ball";
    if (level >= 0)
        for (const FightsBand& b : k_fights)
            if (level <= b.top) {
                format = b.text;
                break;
            }
    std::snprintf(out, size, format, static_cast<long>(level));
}

// Only the index and the shown text change here; nothing reaches the settings until
// commit_match_settings. Numbers outside the table are ignored.
void cycle_match_option(int32_t option)
{
    if (option < 0 || option >= MATCH_OPTIONS) return;
    const OptionRow& row = k_options[option];
    if (row.moon_fixed && ms.moon) return;
    int32_t& c = ms.choice[option];
    // Goes back to the row's first choice after its last, so a peel count runs 1, 2, 3, 4 and then
    // 1 again, without passing through 0.
    c = next_choice(row, c);
    refresh_match_setting_texts();
}

int32_t spare_option_choice[SPARE_OPTIONS];
char spare_option_text[SPARE_OPTIONS][24] = {"Off", "Off", "Large"};

void cycle_spare_option(int32_t option)
{
    if (option < 0 || option >= SPARE_OPTIONS) return;
    const OptionRow& row = k_spare_options[option];
    int32_t& c = spare_option_choice[option];
    // An index outside the row starts at the first choice instead of being stepped, so the text
    // lookup below stays inside the table.
    c = c < row.first || c > row.last ? row.first : next_choice(row, c);
    std::snprintf(spare_option_text[option], sizeof spare_option_text[option], "%s", row.texts[c]);
}

namespace {
template <int Option> void spare_click(icon_state_record*, menu_icon*, menu_screen*) { cycle_spare_option(Option); }
menu_icon spare_template(int32_t option, IconFn click)
{
    // The icon shows the option's entry in spare_option_text, which cycle_spare_option rewrites in
    // place.
    menu_icon t = text_template(spare_option_text[option], 1, ICON_FOCUSABLE);
    t.states[ICON_FOCUSED].image = t.states[ICON_CLICKED].image = 2;
    t.states[ICON_CLICKED].handler = click;
    return t;
}
} // namespace

menu_icon spare_option_icons[SPARE_OPTIONS] = {spare_template(SPARE_SWITCH_1, spare_click<SPARE_SWITCH_1>),
                                               spare_template(SPARE_SWITCH_2, spare_click<SPARE_SWITCH_2>),
                                               spare_template(SPARE_CROWD_SIZE, spare_click<SPARE_CROWD_SIZE>)};

void refresh_match_setting_texts()
{
    for (int32_t o = 0; o < MATCH_OPTIONS; ++o) {
        const int32_t c = ms.choice[o];
        std::snprintf(ms.value_text[o], sizeof ms.value_text[o], "%s", k_options[o].texts[c]);
    }
    // The moon replaces only the texts, after the normal ones have been written. The chosen
    // indexes stay, and commit_match_settings still stores them.
    if (ms.moon) {
        std::snprintf(ms.value_text[OPT_TIME], sizeof ms.value_text[OPT_TIME], "Earthrise");
        std::snprintf(ms.value_text[OPT_WEATHER], sizeof ms.value_text[OPT_WEATHER], "What weather?");
        std::snprintf(ms.value_text[OPT_LOCATION], sizeof ms.value_text[OPT_LOCATION], "On the Moon");
    }
    // The icons are null when match_settings_open calls this for the first time, before it has
    // made them.
    for (menu_icon* icon : ms.values)
        if (icon) update_icon(icon);
}

void match_settings_open(menu_screen*)
{
    input_reset();
    settings_record& s = user_settings;
    // These five start from the same values each time the screen opens, whatever was stored
    // before. The choices below are the matching indexes: quarter 0 is 4 minutes, weather 3 is
    // "Clear", and location 2 is the third ground.
    s.quarter_length = 4, s.weather_selection = 3, s.turbo_mode = 0, s.time_of_day = 0, s.location = 2;
    ms.moon = moon_flag;
    ms.choice[OPT_QUARTER] = 0, ms.choice[OPT_WEATHER] = 3, ms.choice[OPT_SPEED] = 0;
    ms.choice[OPT_LOCATION] = 2, ms.choice[OPT_TIME] = 0;
    auto clamp01 = [](uint32_t v) { return v ? 1 : 0; };
    // Keeps a small stored count within the texts on offer: with hi 4, a stored 0 becomes 1 and a
    // stored 9 becomes 4. The indexes are used for text lookup without another check.
    auto clamp_count = [](uint32_t v, int32_t hi) { return v < 1 ? 1 : (static_cast<int32_t>(v) > hi ? hi : static_cast<int32_t>(v)); };
    ms.choice[OPT_PUSH] = clamp01(s.push_in_back_infringements);
    ms.choice[OPT_ONE_TOUCH_1] = clamp01(s.team[0].one_touch_play);
    ms.choice[OPT_ONE_TOUCH_2] = clamp01(s.team[1].one_touch_play);
    ms.choice[OPT_PEEL_1] = clamp_count(s.team[0].players_to_peel, 4);
    ms.choice[OPT_PEEL_2] = clamp_count(s.team[1].players_to_peel, 4);
    ms.choice[OPT_MEN_1] = clamp_count(s.team[0].men_controlled, 3);
    ms.choice[OPT_MEN_2] = clamp_count(s.team[1].men_controlled, 3);
    game_settings.weather = 3;
    game_settings.push_in_back = static_cast<uint8_t>(ms.choice[OPT_PUSH]);
    game_settings.quarter_length = 4;
    game_settings.game_speed = 0;
    // The texts must be ready before the loop below, which makes the icons from these buffers.
    refresh_match_setting_texts();
    for (int32_t o = 0; o < MATCH_OPTIONS; ++o) {
        menu_icon t = text_template(ms.value_text[o], 1, ICON_FOCUSABLE);
        t.states[ICON_FOCUSED].image = t.states[ICON_CLICKED].image = 2;
        t.states[ICON_CLICKED].handler = k_option_clicks[o];
        // Besides the fixed options, both men-controlled values are locked when the settings say
        // that number is fixed. A locked value has no focus flag and is drawn in font 0.
        const bool locked = locked_option(o) || (s.men_controlled_fixed == 1 && (o == OPT_MEN_1 || o == OPT_MEN_2));
        if (locked) {
            t.flags = 0;
            t.states[ICON_NORMAL].image = 0;
        }
        // These copies are not in the entry table, so match_settings_close has to remove and free
        // them.
        ms.values[o] = copy_icon(t, "Transient icon copy");
        add_child_icon(ms.values[o], px(k_options[o].x), py(k_options[o].y), 1);
    }
    // The controls work on a copy of the whole settings record.
    std::memcpy(&g_working, &user_settings, sizeof g_working);
    // The setting is in bytes and the slider in kilobytes, limited to 1024 to 8192. A stored
    // 524288 bytes is 512 k, which becomes 1024 k and is written back as 1048576 bytes; a size
    // already in range is left exactly as stored.
    int32_t kb = static_cast<int32_t>(g_working.replay_buffer_size >> 10);
    const int32_t clamped_kb = kb < 1024 ? 1024 : (kb > 8192 ? 8192 : kb);
    if (clamped_kb != kb) g_working.replay_buffer_size = s.replay_buffer_size = static_cast<uint32_t>(clamped_kb) << 10;
    ms.replay_kb = clamped_kb;
    // The word is unsigned, so a stored negative number looks huge; the signed test catches it
    // first and makes it 0 instead of 100.
    auto clamp100 = [](uint32_t& w) {
        if (static_cast<int32_t>(w) < 0) w = 0;
        if (w > 100) w = 100;
    };
    // g_working was copied before this point, so both records need the correction.
    clamp100(g_working.fights_level), clamp100(s.fights_level);
    clamp100(g_working.unread_level), clamp100(s.unread_level);
    ms.fights = static_cast<int32_t>(g_working.fights_level);
    create_list(&ms.controls);
    create_setting_slider(ms.controls, &ms.replay_kb, 1024, 8192, 330, 390, nullptr);
    create_setting_slider(ms.controls, &ms.fights, 0, 100, 330, 340, nullptr);
    draw_control_list(ms.controls);
    update_control_list(ms.controls);
    // The handler goes on this screen's own copy of Accept. The g_accept template is shared with
    // the match options screen, which must not run this commit.
    if (menu_screen_entry& accept = g_ms_entries[1]; accept.copy) {
        accept.copy->states[ICON_CLICKED].handler = commit_match_settings;
        set_focus_icon(accept.copy);
    }
    fights_level_text(ms.fights, ms.fights_text, sizeof ms.fights_text);
    std::snprintf(ms.replay_text, sizeof ms.replay_text, "%ld k", static_cast<long>(ms.replay_kb));
}

void match_settings_frame(menu_screen*)
{
    // The two sliders have no callbacks and change only the numbers, so their captions are written
    // again every frame.
    fights_level_text(ms.fights, ms.fights_text, sizeof ms.fights_text);
    std::snprintf(ms.replay_text, sizeof ms.replay_text, "%ld k", static_cast<long>(ms.replay_kb));
    update_control_list(ms.controls);
    read_keyboard_controller();
}

void match_settings_close(menu_screen*)
{
    free_control_tree(&ms.controls);
    input_reset();
    front_end_state.default_action = nullptr;
    for (menu_icon*& icon : ms.values) {
        if (!icon) continue;
        // Taken off the screen before being freed, so that the menu does not keep a pointer to a
        // dead icon. Clearing the slot lets refresh_match_setting_texts skip it.
        remove_icon(icon);
        free_icon(icon);
        icon = nullptr;
    }
}

// Runs on the Accept click, while the controls still exist. The match's switches are set directly;
// the stored settings go through g_working and are then replaced as a whole, so a field changed
// elsewhere while the screen was open would return to its value at opening.
void commit_match_settings(icon_state_record*, menu_icon*, menu_screen*)
{
    game_settings.weather = static_cast<uint8_t>(ms.choice[OPT_WEATHER]);
    game_settings.push_in_back = static_cast<uint8_t>(ms.choice[OPT_PUSH]);
    game_settings.game_speed = static_cast<uint32_t>(ms.choice[OPT_SPEED]);
    settings_record& w = g_working;
    w.weather_selection = static_cast<uint32_t>(ms.choice[OPT_WEATHER]);
    w.push_in_back_infringements = static_cast<uint32_t>(ms.choice[OPT_PUSH]);
    w.turbo_mode = static_cast<uint32_t>(ms.choice[OPT_SPEED]);
    // The settings hold minutes, not the choice index, so the index is looked up: 1 becomes 6.
    w.quarter_length = static_cast<uint32_t>(quarter_minutes[ms.choice[OPT_QUARTER]]);
    w.team[0].one_touch_play = static_cast<uint32_t>(ms.choice[OPT_ONE_TOUCH_1]);
    w.team[1].one_touch_play = static_cast<uint32_t>(ms.choice[OPT_ONE_TOUCH_2]);
    w.team[0].players_to_peel = static_cast<uint32_t>(ms.choice[OPT_PEEL_1]);
    w.team[1].players_to_peel = static_cast<uint32_t>(ms.choice[OPT_PEEL_2]);
    w.team[0].men_controlled = static_cast<uint32_t>(ms.choice[OPT_MEN_1]);
    w.team[1].men_controlled = static_cast<uint32_t>(ms.choice[OPT_MEN_2]);
    w.time_of_day = static_cast<uint32_t>(ms.choice[OPT_TIME]);
    w.location = static_cast<uint32_t>(ms.choice[OPT_LOCATION]);
    w.fights_level = static_cast<uint32_t>(ms.fights);
    // Back from the slider's kilobytes to bytes: 2048 k is stored as 2097152.
    w.replay_buffer_size = static_cast<uint32_t>(ms.replay_kb) * 1024;
    // The match itself gets four-minute quarters whatever was chosen; the choice is kept only in
    // the stored settings.
    game_settings.quarter_length = 4;
    std::memcpy(&user_settings, &w, sizeof user_settings);
    // The minimum is applied before the replay node is made, so the node and the stored setting
    // get the same size.
    if (user_settings.replay_buffer_size < REPLAY_SIZE_MIN) user_settings.replay_buffer_size = REPLAY_SIZE_MIN;
    new_replay_node(user_settings.replay_buffer_size);
}

// --- Configuration menu ---

void configuration_open(menu_screen*)
{
    input_reset();
    screen_busy_flag = 0;
    menu_icon* joystick = g_cfg_entries[4].copy;
    // Without a controller the line stays visible but cannot be focused. Only the screen's copy is
    // changed, so the template keeps its caption for the next time.
    if (joystick && controller_count() == 0) {
        set_fonts(joystick, 2);
        joystick->flags = 0;
        joystick->text = "No Joystick";
        update_icon(joystick);
    }
    if (hardware()) {
        g_direct3d = copy_icon(g_direct3d_template, "Transient icon copy");
        add_child_icon(g_direct3d, px(50), py(255), 1);
    }
    if (g_cfg_entries[2].copy) set_focus_icon(g_cfg_entries[2].copy);
    front_end_state.default_action = result_one;
}

void configuration_close(menu_screen*)
{
    // The extra line was added by hand on opening, so it is also removed by hand. It is null when
    // the line was not shown.
    if (g_direct3d) {
        remove_icon(g_direct3d);
        free_icon(g_direct3d);
        g_direct3d = nullptr;
    }
    front_end_state.default_action = nullptr;
}

// --- Game type ---

int32_t base_difficulty(int32_t result)
{
    // The lowest difficulty of each game type, to which game_type_close adds the slider's share.
    // Any other result, such as leaving with Back, counts from 0.
    switch (result) {
    case 6: return 30;
    case 7: return 50;
    case 8: return 60;
    case 9: return 70;
    default: return 0;
    }
}

void enable_all_game_types()
{
    // Exhibition, result 6, is left out because game_type_open does not disable it.
    for (int32_t r : {11, 7, 8, 9}) set_type_enabled(type_icon(r), true);
}

void disable_game_type(int32_t result) { set_type_enabled(type_icon(result), false); }

void game_type_open(menu_screen*)
{
    input_reset();
    screen_busy_flag = 0;
    // Leaves Exhibition as the only type that can be picked until another is enabled again.
    for (int32_t r : {11, 7, 8, 9}) disable_game_type(r);
    std::snprintf(gt.left_text, sizeof gt.left_text, "Very Easy");
    // No game type has result 0, so the first type to get focus counts as a change and
    // game_type_focused writes its caption. This has to be set before the focus is given below.
    gt.focused_result = 0;
    moon_flag = 0;
    gt.difficulty = 50;
    create_list(&gt.controls);
    create_setting_slider(gt.controls, &gt.difficulty, 0, 100, 318, 305, nullptr);
    draw_control_list(gt.controls);
    if (menu_icon* title = g_gt_entries[8].copy) centre_icon_text_at(title, 320);
    if (menu_icon* exhibition = type_icon(6)) set_focus_icon(exhibition);
}

void game_type_frame(menu_screen*)
{
    update_control_list(gt.controls);
    read_keyboard_controller();
}

void game_type_close(menu_screen*)
{
    const int32_t base = base_difficulty(front_end_state.result);
    // Spreads the slider over the range from the base to 100. For Exhibition, base 30, a slider at
    // 50 gives 30 + 70 * 50 / 100 = 65, while 0 gives 30 and 100 gives 100. Multiplying before
    // dividing matters, since the integer division would otherwise give 0 for anything below 100.
    user_settings.difficulty = static_cast<uint32_t>(base + (100 - base) * gt.difficulty / 100);
    free_control_tree(&gt.controls);
    front_end_state.default_action = nullptr;
}

void reset_team_select_state()
{
    team_select_flags.first_entry = 1;
    team_select_flags.selections[0] = team_select_flags.selections[1] = 0;
    screen_busy_flag = 0;
}

// --- In-game options ---

const char* const* option_row_choices(int32_t row) { return row >= 0 && row < OPTION_ROWS ? k_row_choices[row] : nullptr; }
const char* option_row_title(int32_t row) { return row >= 0 && row < OPTION_ROWS ? g_titles[row] : ""; }

// Finds the index from the shown text, as the text is the only record of the choice. Takes a
// stored row; an unknown row, a null text or a text not in the list counts as the first choice.
int32_t option_index(int32_t row, const char* text)
{
    const char* const* choices = option_row_choices(row);
    if (!choices || !text) return 0;
    for (int32_t i = 0; choices[i][0]; ++i)
        if (std::strcmp(choices[i], text) == 0) return i;
    return 0;
}

// Takes the screen row, unlike option_index and store_option, and so tests hardware() itself for
// row 5. A name state of 0 comes out as -1, which the caller turns into the first choice.
int32_t current_option_value(int32_t row)
{
    const GameSettings& g = game_settings;
    switch (row) {
    case 0: return g.pitch_quality;
    case 1: return g.team_options[0].auto_offload;
    case 2: return g.team_options[1].auto_offload;
    case 3: return g.team_options[0].name_display - 1;
    case 4: return g.team_options[1].name_display - 1;
    case 5: return static_cast<int32_t>(hardware() ? user_settings.detail_level : g.pitch_logos);
    case 6: return g.radar;
    case 7: return g.team_options[0].intercept_circle;
    case 8: return g.team_options[1].intercept_circle;
    default: return 0;
    }
}

// Reads the current choice from the control's own text and puts the next one in its place. Nothing
// is stored until commit_in_game_options reads the texts back.
void next_option_choice(icon_state_record*, menu_icon* icon, menu_screen*)
{
    A_STRING_CONTROL* s = icon ? static_cast<A_STRING_CONTROL*>(icon->record) : nullptr;
    if (!s) return;
    const int32_t row = stored_row(s->settings.user_value);
    const char* const* choices = option_row_choices(row);
    if (!choices) return;
    int32_t found = -1;
    for (int32_t i = 0; choices[i][0]; ++i)
        if (std::strcmp(choices[i], s->settings.text) == 0) found = i;
    int32_t next = found + 1;
    // A text that is not in the list counts as the first choice, so the click moves to the second.
    if (found < 0) next = 1;
    // The empty string marks the end, so the cycle starts again: after "Off" at index 3 of the
    // names comes index 4, which is empty, and then "All Names".
    if (!choices[next][0]) next = 0;
    set_string_control_text(s, choices[next]);
}

uint8_t team_has_joystick[2];

void in_game_options_open(menu_screen*)
{
    input_reset();
    screen_busy_flag = 1;
    team_has_joystick[0] = team_has_joystick[1] = 0;
    for (int32_t j = 0; j < joystick_controllers && j < CONTROLLER_RECORDS; ++j) {
        const int32_t side = controller_side(j);
        // controller_side gives -1 for home and 1 for away, which become slots 0 and 1. Any other
        // value leaves both slots alone.
        if (side == -1) team_has_joystick[0] = 1;
        if (side == 1) team_has_joystick[1] = 1;
    }
    for (int32_t r = 0; r < OPTION_ROWS; ++r) {
        const int32_t team = k_row_team[r] == 0 ? game_settings.home_team : game_settings.away_team;
        // Rows without a team have no %s in their title, so the empty string passed for them is
        // not printed.
        std::snprintf(g_titles[r], sizeof g_titles[r], k_row_titles[r], k_row_team[r] < 0 ? "" : get_text(static_cast<uint16_t>(team)));
    }
    // Auto-bounce has no row on this screen; the settings simply take over the value the match is
    // using.
    for (int32_t t = 0; t < 2; ++t) user_settings.team[t].auto_bounce = game_settings.team_options[t].auto_bounce;
    create_list(&g_options_controls);
    // Titles and values are two separate lists. They share top, bottom and spacing and are filled
    // in the same order, which keeps each value beside its title.
    control* titles = make_list(g_options_controls, 50, 500, 92, 492, 11, 0);
    g_value_list = make_list(g_options_controls, 375, 825, 92, 492, 11, 0);
    // With renderer index 1 the pitch detail row is left out and row 5 shows the detail level. The
    // controls keep the screen row r, and stored_row is applied again when it is read.
    for (int32_t r = hardware() ? 1 : 0; r < 9; ++r) {
        const int32_t row = stored_row(r);
        add_text_item(titles, g_titles[row], 64, 0, 0, r, nullptr);
        const char* const* choices = option_row_choices(row);
        int32_t value = current_option_value(r);
        int32_t count = 0;
        while (choices[count][0]) ++count;
        // A stored value outside the list shows the first choice, so the text lookup cannot run
        // past the end.
        if (value < 0 || value >= count) value = 0;
        add_text_item(g_value_list, choices[value], 20, ICON_FOCUSABLE, 6, r, next_option_choice);
    }
    draw_control_list(g_options_controls);
}

void commit_in_game_options(icon_state_record*, menu_icon*, menu_screen*)
{
    if (!g_value_list) return;
    // Only rows that were shown are stored, so with renderer index 1 the pitch detail and pitch
    // logos values keep what they had.
    for (A_LLIST_NODE* n = list_record(g_value_list)->settings.items->first; n; n = n->next) {
        const A_STRING_CONTROL* s = string_record(static_cast<control*>(n->data));
        const int32_t row = stored_row(s->settings.user_value);
        store_option(row, option_index(row, s->settings.text));
    }
}

void in_game_options_close(menu_screen*)
{
    screen_busy_flag = 0;
    // Frees the value list along with its owner, which is why g_value_list is cleared next.
    free_control_tree(&g_options_controls);
    g_value_list = nullptr;
    front_end_state.default_action = nullptr;
}

// --- Match options ---

void match_options_open(menu_screen*)
{
    input_reset();
    create_list(&g_mo_controls);
    control* list = make_list(g_mo_controls, 130, 472, 208, 498, 12, 1);
    int32_t quarter = 0;
    // Finds the index for the match's minutes: 10 gives index 3. A length not in the table leaves
    // the first choice, 4 minutes.
    for (int32_t i = 0; i < 7; ++i)
        if (quarter_minutes[i] == game_settings.quarter_length) quarter = i;
    g_mo_selects[0] = add_select_item(list, "Quarter Length", k_mo_quarter, quarter);
    // A weather outside the five texts selects the first one instead of an index with no choice
    // behind it; the game speed is checked in the same way against its three.
    g_mo_selects[1] = add_select_item(list, "Weather", k_mo_weather, game_settings.weather < 5 ? game_settings.weather : 0);
    g_mo_selects[2] = add_select_item(list, "Push in the Back", k_mo_push, game_settings.push_in_back ? 1 : 0);
    g_mo_selects[3] = add_select_item(list, "Game Speed", k_mo_speed, game_settings.game_speed < 3 ? static_cast<int32_t>(game_settings.game_speed) : 0);
    draw_control_list(g_mo_controls);
}

// Stores the choices however the screen is left, as there is no separate commit here. The selects
// must be read before their tree is freed at the end.
void match_options_close(menu_screen*)
{
    auto chosen = [](int i) { return select_record(g_mo_selects[i])->settings.current; };
    // The demo's quarters are always four minutes long.
    game_settings.quarter_length = 4;
    game_settings.weather = static_cast<uint8_t>(chosen(1));
    game_settings.push_in_back = static_cast<uint8_t>(chosen(2));
    game_settings.game_speed = static_cast<uint32_t>(chosen(3));
    user_settings.quarter_length = 4;
    user_settings.weather_selection = static_cast<uint32_t>(chosen(1));
    user_settings.push_in_back_infringements = static_cast<uint32_t>(chosen(2));
    user_settings.turbo_mode = static_cast<uint32_t>(chosen(3));
    free_control_tree(&g_mo_controls);
    for (control*& c : g_mo_selects) c = nullptr;
    front_end_state.default_action = nullptr;
}

void reset_settings_screens()
{
    // The trees are freed before the records are cleared, because those records hold the only
    // pointers to them. A null tree means that screen is not open.
    if (ms.controls) free_control_tree(&ms.controls);
    if (gt.controls) free_control_tree(&gt.controls);
    if (g_options_controls) free_control_tree(&g_options_controls);
    if (g_mo_controls) free_control_tree(&g_mo_controls);
    ms = MatchSettingsScreen{};
    gt = GameTypeScreen{};
    g_value_list = nullptr;
    for (control*& c : g_mo_selects) c = nullptr;
    moon_flag = 0;
    screen_busy_flag = 0;
    team_select_flags = TeamSelectFlags{};
}
