/*
 * Drives two menu screens: one lists a club's players and puts edited names back, the other steps
 * two sides through the clubs and compares them with rating bars. Each screen's record names its
 * open, frame and close functions, and prepare_database_screens must fill the shared icon
 * templates before either opens. Both keep their state in database_screens and build into the same
 * controls pointer, so only one can be open at a time. A restore changes the names and writes the
 * files at once, but the visible list waits for the rebuild flag, which restore_names_frame acts
 * on.
 */
#include "frontend/database_screens.h"
#include "frontend/menu_pictures.h"

#include "frontend/front_end_graphics.h"

#include "frontend/competition_screens.h"
#include "frontend/control_events.h"
#include "frontend/database_files.h"
#include "frontend/frame_manifest.h"
#include "frontend/front_end_graphics.h"
#include "frontend/front_end_state.h"
#include "frontend/message_box.h"
#include "frontend/option_screens.h"
#include "frontend/resources.h"
#include "frontend/screen_templates.h"
#include "league/game_settings.h"
#include "league/league_data.h"
#include "match/session_defaults.h"
#include "platform/controllers.h"
#include "platform/input.h"
#include "platform/language.h"
#include "screen/screen.h"

#include <cstdio>
#include <cstring>

DatabaseScreens database_screens;
// References into browser_teams, not copies: a page that writes one changes the team the browser
// shows at its next refresh.
int32_t& browser_home_team = database_screens.browser_teams[0];
int32_t& browser_away_team = database_screens.browser_teams[1];

namespace {

// The badges each screen shows, held on the device while it is open.
HeldBadges g_restore_badges, g_browser_badge_pages;

DatabaseScreens& ds = database_screens;
constexpr int32_t BARS = 7;
// The bar tables share one index with g_bar_labels, shown and targets, so a bar is added or moved
// in all of them together. Steps are scaled to the ranges: Kicking's 10 over 0..255 and Height's
// 19 over 153..652 both need about 26 steps from end to end, so bars of different units glide at a
// similar pace.
const int32_t k_bar_minimum[BARS] = {22, 0, 0, 230, 0, 153, 67};
const int32_t k_bar_maximum[BARS] = {40, 255, 255, 255, 255, 652, 285};
const int32_t k_bar_step[BARS] = {1, 10, 10, 1, 10, 19, 8};
const int32_t k_bar_y[BARS] = {280, 300, 320, 340, 360, 380, 410};
const int32_t k_bar_x[2] = {220, 455};

// The club names are texts 0 to LEAGUE_TEAMS - 1; a number outside them gives an empty string
// rather than an unrelated text.
const char* team_text(int32_t team) { return team >= 0 && team < LEAGUE_TEAMS ? get_text(team) : ""; }

// Clears the result after the box is answered, so a caller can return directly and still leave the
// byte at 0.
void nothing_altered(const char* text)
{
    report_error(-30, text, set_result_ok, nullptr, nullptr);
    front_end_state.result = 0;
}

// --- Restore Team Names ---

void row_clicked(icon_state_record*, menu_icon* icon, menu_screen*)
{
    // user_value is the row's number in list_lines and goes on unchanged: 0 is "Full Team", 5 is
    // player 4.
    if (const auto* row = icon ? static_cast<const A_STRING_CONTROL*>(icon->record) : nullptr)
        restore_team_names(row->settings.user_value);
}

// Rebuilds the whole list for name_screen_team. Empty squad places still get a blank line, because
// the row number is the only link back to the player: row k + 1 must stay player k.
void build_name_list()
{
    const int32_t team = ds.name_screen_team;
    ds.list_lines.assign(1, "Full Team");
    const league_team* club = league_team_at(team);
    for (int32_t k = 0; k < SQUAD_POSITIONS; ++k)
        ds.list_lines.emplace_back(club && club->players[k] ? player_name(club->players[k]) : "");
    // The old tree goes first, since create_list puts the new one in the same pointer.
    free_control_tree(&ds.controls);
    create_list(&ds.controls);
    add_text_list(ds.controls, {1, {130, 347, 415, 527}, 347, 130, 2}, ds.list_lines);
    make_rows_choosable(ds.controls, 2, 0, row_clicked);
    draw_control_list(ds.controls);
    // A player entry stays chosen over the rebuild.
    if (ds.list_selection < 1) ds.list_selection = -1;
}

// Called on opening and after each arrow. The name icon was made over the ds.team_name buffer, so
// the buffer is rewritten before update_icon, and the text is centred again because its width
// changes with the club.
void show_name_team(menu_screen* screen)
{
    std::snprintf(ds.team_name, sizeof ds.team_name, "%s", team_text(ds.name_screen_team));
    if (ds.name_icon) {
        update_icon(ds.name_icon);
        centre_icon_text_at(ds.name_icon, 179);
    }
    if (screen && screen->entries[7].copy) {
        // The club number is also the badge's frame number. It is set in every state so that the
        // badge stays the same whichever state the icon is in.
        for (auto& s : screen->entries[7].copy->states) s.frame = static_cast<uint8_t>(ds.name_screen_team);
        update_icon(screen->entries[7].copy);
    }
    build_name_list();
}

menu_icon g_decoration, g_play, g_back, g_previous, g_next, g_badge, g_browser_badges[2];
menu_icon g_restore_title = text_template("Restore Team Names", 3);
menu_icon g_restore_all = focus_text_template("Restore All Team Names", 0, restore_database_names);
// Order matters: show_name_team finds the badge as entry 7 and the screen record points at entry
// 6, the play button.
menu_screen_entry g_restore_entries[9] = {
    {0, &g_decoration, -60, 55, nullptr}, {0, &g_decoration, 1596, 436, nullptr}, {0, &g_restore_title, 20, 20, nullptr},
    {6, &g_previous, 163, 346, nullptr},  {6, &g_next, 193, 346, nullptr},       {7, &g_back, 500, 450, nullptr},
    {7, &g_play, 560, 450, nullptr},      {0, &g_badge, 179, 230, nullptr},      {2, &g_restore_all, 417, 105, nullptr},
};
constexpr const char* const* k_restore_pictures = MENU_PICTURES[MENU_PICTURE_CLUB];

// --- Team browser ---

void browser_reset_click(icon_state_record*, menu_icon*, menu_screen*) { reset_match_setup(); }
// A click handler is told neither side nor direction, so each arrow gets its own instance with
// both fixed at compile time.
template <int Side, int By> void browser_arrow(icon_state_record*, menu_icon*, menu_screen*) { browser_step(Side, By); }

menu_icon g_browser_back, g_browser_play;
menu_icon g_browser_title = text_template("Team Selection", 3);
menu_icon g_browser_hint = text_template("Click on team logo to view player formations", 1);
menu_icon g_browser_names[2] = {text_template(database_screens.browser_names[0], 1),
                                text_template(database_screens.browser_names[1], 1)};
menu_icon g_bar_labels[BARS] = {text_template("Speed", 1),    text_template("Kicking", 1), text_template("Handball", 1),
                                text_template("Tackling", 1), text_template("Strength", 1), text_template("Height", 1),
                                text_template("Overall", 1)};
menu_icon g_arrows[4];
// Order matters here too: 19 and 20 are the badges and 21 and 22 the names, reached as 19 + side
// and 21 + side, and the screen record points at entry 3. The seven bar labels serve both sides,
// the second set 235 pixels to the right, the same distance as between the two k_bar_x values.
menu_screen_entry g_browser_entries[28] = {
    {0, &g_decoration, -60, 55, nullptr},      {0, &g_decoration, -596, 436, nullptr},
    {1, &g_browser_back, 50, 450, nullptr},    {1, &g_browser_play, 110, 450, nullptr},
    {0, &g_browser_title, 20, 20, nullptr},    {2, &g_bar_labels[0], 120, 278, nullptr},
    {2, &g_bar_labels[1], 120, 298, nullptr},  {2, &g_bar_labels[2], 120, 318, nullptr},
    {2, &g_bar_labels[3], 120, 338, nullptr},  {2, &g_bar_labels[4], 120, 358, nullptr},
    {2, &g_bar_labels[5], 120, 378, nullptr},  {2, &g_bar_labels[6], 120, 408, nullptr},
    {2, &g_bar_labels[0], 355, 278, nullptr},  {2, &g_bar_labels[1], 355, 298, nullptr},
    {2, &g_bar_labels[2], 355, 318, nullptr},  {2, &g_bar_labels[3], 355, 338, nullptr},
    {2, &g_bar_labels[4], 355, 358, nullptr},  {2, &g_bar_labels[5], 355, 378, nullptr},
    {2, &g_bar_labels[6], 355, 408, nullptr},  {0, &g_browser_badges[0], 187, 193, nullptr},
    {0, &g_browser_badges[1], 421, 193, nullptr}, {0, &g_browser_names[0], 153, 106, nullptr},
    {0, &g_browser_names[1], 386, 106, nullptr},  {0, &g_browser_hint, 320, 79, nullptr},
    {3, &g_arrows[0], 127, 193, nullptr},      {3, &g_arrows[1], 247, 193, nullptr},
    {4, &g_arrows[2], 361, 193, nullptr},      {4, &g_arrows[3], 481, 193, nullptr},
};
constexpr const char* const* k_browser_pictures = MENU_PICTURES[MENU_PICTURE_TEAM_BROWSER];

// The open browser screen, null otherwise; refresh_side touches icons only while it is set.
menu_screen* g_browser_open;

void browser_targets(int32_t side)
{
    const league_team* club = league_team_at(ds.browser_teams[side]);
    // The loop number is cast straight to TeamMean, so the first six bars must keep that
    // enumeration's order. Overall is no mean of this kind and takes slot 6 separately.
    for (int32_t i = 0; i < 6; ++i) ds.targets[side][i] = team_attribute_mean(club, static_cast<TeamMean>(i), 0, SQUAD_POSITIONS);
    ds.targets[side][6] = team_overall_rating(club, 0, SQUAD_POSITIONS);
}

// One side's badge, name and one glide step of its bars.
void refresh_side(int32_t side)
{
    const int32_t t = ds.browser_teams[side];
    ds.browser_teams[side] = game_type_value_zero() + t;
    // With the screen closed, only the name, targets and bar values are brought up to date, so a
    // team can be picked from elsewhere without reaching for icons.
    if (g_browser_open) {
        if (menu_icon* badge = g_browser_open->entries[19 + side].copy) {
            for (auto& s : badge->states) s.frame = static_cast<uint8_t>(t);
            update_icon(badge);
        }
    }
    std::snprintf(ds.browser_names[side], sizeof ds.browser_names[side], "%s", team_text(t));
    if (g_browser_open)
        if (menu_icon* name = g_browser_open->entries[21 + side].copy) update_icon(name);
    // Targets are worked out afresh at each call, so a change of team or of its players'
    // attributes shows without a separate notice.
    browser_targets(side);
    for (int32_t i = 0; i < BARS; ++i) ds.shown[side][i] = approach_value(ds.shown[side][i], ds.targets[side][i], k_bar_step[i]);
}

} // namespace

menu_screen restore_names_screen = {9, SCREEN_MENU, k_restore_pictures, nullptr, 0, &g_restore_entries[6],
                                    restore_names_open, restore_names_close, restore_names_frame, nullptr,
                                    0, 0, 0, 0, 0, 0, g_restore_entries};
menu_screen team_browser_screen = {28, SCREEN_MENU, k_browser_pictures, nullptr, 0, &g_browser_entries[3],
                                   team_browser_open, team_browser_close, team_browser_frame, nullptr,
                                   0, 0, 0, 0, 0, 0, g_browser_entries};

void restore_database_names(icon_state_record*, menu_icon*, menu_screen*)
{
    bool any = false;
    // The test on original_names_loaded sits in the loop condition: until the built-in names are
    // taken no club is examined, any stays false and the user is told nothing was altered.
    for (int32_t t = 0; t < LEAGUE_TEAMS && original_names_loaded; ++t) any = any || team_has_altered_names(t, 0, -1);
    if (!any) {
        nothing_altered("No players in the database have been altered");
        return;
    }
    report_error(-31, "Warning, Entire Database will be restored - Continue?", set_result_ok, set_result_yes,
                 set_result_no);
    // The answer is read as soon as report_error returns, 3 being Yes, and the byte is cleared
    // before either way out.
    const bool yes = front_end_state.result == 3;
    front_end_state.result = 0;
    if (!yes) return;
    for (int32_t t = 0; t < LEAGUE_TEAMS; ++t)
        if (team_has_altered_names(t, 0, -1)) restore_team_player_names(t);
    // A restored name stays restored at the next start.
    save_name_edits();
    ds.rebuild = true;
}

// Takes a list row: 0 restores the whole club after a question, 1 and up restore player e - 1 at
// once without one. Each restore is followed by save_name_edits, since otherwise the old edit
// would return from disk at the next start.
void restore_team_names(int32_t e)
{
    const int32_t team = ds.name_screen_team;
    if (!original_names_loaded) {
        nothing_altered("No player names have been altered");
        return;
    }
    if (e >= 1) {
        if (!player_name_altered(team, e - 1)) {
            nothing_altered("This player name has not been altered");
            return;
        }
        restore_player_name(team, e - 1);
        save_name_edits();
        // Remembers the row so that build_name_list, which drops only selections below 1, keeps it
        // over the rebuild.
        ds.list_selection = e;
        ds.rebuild = true;
    } else if (!team_has_altered_names(team, 0, -1)) {
        nothing_altered("No players in this team have been altered");
        return;
    } else {
        report_error(29, nullptr, set_result_ok, set_result_yes, set_result_no);
        if (front_end_state.result == 3) {
            restore_team_player_names(team);
            save_name_edits();
            ds.rebuild = true;
        }
    }
    front_end_state.result = 0;
}

void previous_name_team(icon_state_record*, menu_icon*, menu_screen* s)
{
    // Wraps over the league's own clubs, not the game type's table as browser_step does, because
    // built-in names are held only for these.
    ds.name_screen_team = static_cast<int16_t>(ds.name_screen_team == 0 ? LEAGUE_TEAMS - 1 : ds.name_screen_team - 1);
    show_name_team(s);
}

void next_name_team(icon_state_record*, menu_icon*, menu_screen* s)
{
    ds.name_screen_team = static_cast<int16_t>(ds.name_screen_team == LEAGUE_TEAMS - 1 ? 0 : ds.name_screen_team + 1);
    show_name_team(s);
}

void restore_names_open(menu_screen* screen)
{
    hold_every_badge(&g_restore_badges);
    input_reset();
    ds.list_selection = -1;
    ds.name_screen_team = 0;
    // Taken only once: a second taking after edits would record the edited names as the built-in
    // ones.
    if (!original_names_loaded) load_original_names();
    // The icon must exist before show_name_team, which fills in its text and centres it.
    ds.name_icon = copy_icon(text_template(ds.team_name, 1), "Transient icon copy");
    add_child_icon(ds.name_icon, scale_x_from_640(179), scale_y_from_480(313), 0);
    show_name_team(screen);
}

void restore_names_frame(menu_screen*)
{
    // The list is rebuilt here, not under the click of one of its rows.
    if (ds.rebuild) build_name_list();
    ds.rebuild = false;
    read_keyboard_controller();
    update_control_list(ds.controls);
}

void restore_names_close(menu_screen*)
{
    let_go_every_badge(&g_restore_badges);
    front_end_state.default_action = nullptr;
    // The icon is detached before it is freed, and the pointer is nulled so that closing again, as
    // reset_database_screens may do, skips it.
    if (ds.name_icon) {
        remove_icon(ds.name_icon);
        free_icon(ds.name_icon);
        ds.name_icon = nullptr;
    }
    free_control_tree(&ds.controls);
}

void browser_step(int32_t side, int32_t by)
{
    const int32_t count = team_table_size() > 0 ? team_table_size() : LEAGUE_TEAMS;
    // Steps past either end land on the opposite end: with 16 clubs, -1 from 0 gives 15 and +1
    // from 15 gives 0. A table size of 0 falls back to the league's clubs.
    int32_t t = ds.browser_teams[side] - game_type_value_zero() + by;
    if (t < 0) t = count - 1;
    if (t >= count) t = 0;
    ds.browser_teams[side] = t;
    refresh_side(side);
}

void browser_redraw_side(int32_t side)
{
    if (side == 0 || side == 1) refresh_side(side);
}

void browser_pick_team(int32_t side, int32_t index)
{
    const int32_t count = team_table_size() > 0 ? team_table_size() : LEAGUE_TEAMS;
    if ((side != 0 && side != 1) || index < 0 || index >= count) return;
    ds.browser_teams[side] = index;
    refresh_side(side);
}

void team_browser_open(menu_screen* screen)
{
    hold_every_badge(&g_browser_badge_pages);
    input_reset();
    // Set before the refresh_side calls below, which would otherwise leave the badges and names as
    // the templates had them.
    g_browser_open = screen;
    for (int32_t side = 0; side < 2; ++side) {
        browser_targets(side);
        // The bars start at their values instead of gliding from whatever the last visit left.
        std::memcpy(ds.shown[side], ds.targets[side], sizeof ds.shown[side]);
    }
    if (screen->entries[19].copy) screen->entries[19].copy->result_code = 5;
    if (screen->entries[20].copy) screen->entries[20].copy->result_code = 6;
    free_control_tree(&ds.controls);
    create_list(&ds.controls);
    // Each bar is given the address of its shown value, so refresh_side can move it later without
    // building the controls again.
    for (int32_t side = 0; side < 2; ++side)
        for (int32_t i = 0; i < BARS; ++i)
            create_rating_bar(ds.controls, &ds.shown[side][i], k_bar_minimum[i], k_bar_maximum[i], k_bar_x[side], k_bar_y[i]);
    draw_control_list(ds.controls);
    refresh_side(0);
    refresh_side(1);
}

void team_browser_frame(menu_screen*)
{
    // The controls are updated before the values move on, so a glide step made here is seen by
    // them at the next frame. A click on an arrow adds a step of its own through browser_step.
    update_control_list(ds.controls);
    refresh_side(0);
    refresh_side(1);
    read_keyboard_controller();
}

void team_browser_close(menu_screen*)
{
    let_go_every_badge(&g_browser_badge_pages);
    free_control_tree(&ds.controls);
    front_end_state.default_action = nullptr;
    g_browser_open = nullptr;
}

void prepare_database_screens()
{
    prepare_control_templates();
    common_button_templates(&g_play, &g_back, &g_decoration);
    // Copied after common_button_templates has filled the originals and before the handler is set,
    // so the reset of the match set-up hangs on the browser's back button alone.
    g_browser_play = g_play;
    g_browser_back = g_back;
    g_browser_back.states[ICON_CLICKED].handler = browser_reset_click;
    sprite_template(&g_previous, HANDLE_COMMON, COMMON_ARROW_LEFT, false, 0);
    sprite_template(&g_next, HANDLE_COMMON, COMMON_ARROW_RIGHT, false, 0);
    g_previous.states[ICON_CLICKED].handler = previous_name_team;
    g_next.states[ICON_CLICKED].handler = next_name_team;
    sprite_template(&g_badge, HANDLE_CARICATURE, 0, false, 3);
    for (menu_icon& b : g_browser_badges) sprite_template(&b, HANDLE_CARICATURE, 0, false, 0);
    // Same order as g_arrows: left then right for side 0, then for side 1; even places get the
    // left picture.
    const IconFn arrows[4] = {browser_arrow<0, -1>, browser_arrow<0, 1>, browser_arrow<1, -1>, browser_arrow<1, 1>};
    for (int32_t i = 0; i < 4; ++i) {
        sprite_template(&g_arrows[i], HANDLE_COMMON, i % 2 ? COMMON_ARROW_RIGHT : COMMON_ARROW_LEFT, false, 0);
        g_arrows[i].states[ICON_CLICKED].handler = arrows[i];
    }
}

void reset_database_screens()
{
    // The holds are emptied first, so the two closes below have no badges from earlier to let go.
    // Both closes ignore their screen argument, which is why null will do.
    g_restore_badges = g_browser_badge_pages = {};
    restore_names_close(nullptr);
    team_browser_close(nullptr);
    ds.name_screen_team = 0;
    ds.list_selection = -1;
    ds.list_lines.clear();
    ds.browser_teams[0] = 0;
    ds.browser_teams[1] = 9;
}
