/*
 * Runs the two screens on which clubs are chosen: one for exhibition and training games, one for
 * the season games. The templates and entry tables are filled once before either screen runs;
 * after that each screen works through its open, frame and close functions. Opening records the
 * screen in g_open_screen, and the helpers reach the live icon copies through that pointer, so it
 * must be set before anything is refreshed. Choices gather in team_choice and passing screen state
 * in team_select_state. The OK handlers carry the result into the match and competition records,
 * and closing drops the pointers to the icons.
 */
#include "frontend/team_selection.h"
#include "frontend/menu_pictures.h"

#include "frontend/competition.h"
#include "frontend/competition_teams.h"
#include "frontend/front_end_graphics.h"
#include "frontend/front_end_state.h"
#include "frontend/lineup_screen.h"
#include "frontend/resources.h"
#include "frontend/screen_templates.h"
#include "frontend/settings_screens.h"
#include "frontend/team_icon_sets.h"
#include "frontend/team_panels.h"
#include "match/match_records.h"
#include "platform/input.h"
#include "platform/language.h"
#include "platform/mouse.h"
#include "screen/screen.h"

#include <cstdio>

TeamChoice team_choice;
// Starts zeroed, so drag_team reads as club 0 until team_selection_open or reset_team_choice sets
// it to -1. The pointer step must not run before that.
TeamSelectScreenState team_select_state;

namespace {

// The badges each screen shows, held on the device while it is open.
HeldBadges g_ex_badges, g_se_badges;

TeamChoice& tc = team_choice;
TeamSelectScreenState& ts = team_select_state;

// Guards the arrays of sixteen and the name texts; callers drop a bad number without changing
// anything.
bool valid_team(int32_t team) { return team >= 0 && team < 16; }
const char* team_name(int32_t team) { return valid_team(team) ? get_text(static_cast<uint16_t>(team)) : ""; }

bool inside(const menu_icon* icon, int32_t x, int32_t y)
{
    // The right and bottom edges are outside, so icons that share an edge never both claim a
    // point. A null icon contains nothing, which lets callers pass missing copies.
    return icon && icon->rect_left <= x && x < icon->rect_right && icon->rect_top <= y && y < icon->rect_bottom;
}

// The mascot of the open screen under the pointer, or null.
menu_icon* mascot_at(int32_t x, int32_t y)
{
    for (menu_icon* m : shown_team_mascots)
        if (inside(m, x, y)) return m;
    return nullptr;
}

// The small mascots stand centred in 64 x 64 cells from their places.
void centre_in_cell(menu_icon* icon, int32_t cell_x, int32_t cell_y)
{
    if (!icon) return;
    // The rectangle must be current before it is measured. The icon then moves by the distance
    // between the two centres: with cx at 107 and a rectangle from 80 to 120, x grows by 7. An
    // axis with an empty rectangle is left alone, and the second update brings the rectangle to
    // the new place.
    update_icon(icon);
    const int32_t cx = scale_x_from_640(cell_x + 32), cy = scale_y_from_480(cell_y + 32);
    if (icon->rect_right > icon->rect_left) icon->x = static_cast<int16_t>(icon->x + cx - (icon->rect_left + icon->rect_right) / 2);
    if (icon->rect_bottom > icon->rect_top) icon->y = static_cast<int16_t>(icon->y + cy - (icon->rect_top + icon->rect_bottom) / 2);
    update_icon(icon);
}

// Stores the club in user_index, where the mascot handlers and the drag read it back, and gives
// every state the same frame so that focusing or clicking doesn't change the picture.
void show_club(menu_icon* icon, int32_t team)
{
    if (!icon) return;
    icon->user_index = static_cast<uint8_t>(team);
    for (icon_state_record& r : icon->states) r.frame = mascot_frame(team);
    update_icon(icon);
}

// The size limit is that of ts.names[0], so buffer has to be one of the ts.names rows. Centring
// comes after the text is written because the width depends on it.
void set_name(menu_icon* icon, char* buffer, int32_t team, int32_t centre_x)
{
    std::snprintf(buffer, sizeof ts.names[0], "%s", team_name(team));
    if (icon) centre_icon_text_at(icon, centre_x);
}

// --- The exhibition and training screen ---

constexpr int EX_ENTRIES = 23, EX_OK = 1, EX_MASCOT = 2, EX_LARGE = 18, EX_TITLE = 20, EX_NAME = 21;
constexpr int32_t NAME_X[2] = {253, 400};
constexpr uint16_t RESULT_HOME_LINEUP = 5, RESULT_AWAY_LINEUP = 6;

void exhibition_ok(icon_state_record*, menu_icon*, menu_screen*) { reset_exhibition_choice(); }
void large_mascot_click(icon_state_record*, menu_icon* icon, menu_screen*);
void exhibition_mascot_press(icon_state_record*, menu_icon* icon, menu_screen*);

menu_icon g_ex_back, g_ex_ok, g_ex_large[2];
menu_icon g_ex_title = text_template(team_select_state.title, 3);
menu_icon g_ex_names[2] = {text_template(team_select_state.names[0], 1), text_template(team_select_state.names[1], 1)};

menu_screen_entry g_ex_entries[EX_ENTRIES];
constexpr const char* const* k_ex_pictures = MENU_PICTURES[MENU_PICTURE_TRAINING_TEAM_SELECTION];

void fill_exhibition_entries()
{
    menu_screen_entry* e = g_ex_entries;
    e[0] = {1, &g_ex_back, 50, 450, nullptr};
    e[1] = {1, &g_ex_ok, 110, 450, nullptr};
    // Two rows of eight: club 9 stands in column 1 of the lower row, at x 145 and y 390.
    for (int k = 0; k < TEAM_MASCOTS; ++k)
        e[EX_MASCOT + k] = {2, &team_mascot_templates[k], static_cast<int16_t>(75 + 70 * (k % 8)),
                            static_cast<int16_t>(k < 8 ? 320 : 390), nullptr};
    e[EX_LARGE] = {1, &g_ex_large[0], 253, 170, nullptr};
    e[EX_LARGE + 1] = {1, &g_ex_large[1], 400, 170, nullptr};
    e[EX_TITLE] = {0, &g_ex_title, 20, 20, nullptr};
    e[EX_NAME] = {0, &g_ex_names[0], 253, 215, nullptr};
    e[EX_NAME + 1] = {0, &g_ex_names[1], 400, 215, nullptr};
}

// Null while neither screen is open. It also tells the helpers which entry layout is in force.
menu_screen* g_open_screen;

// The same index means different icons on the two screens: 18 is the big home mascot here but the
// mascot of club 14 on the season screen. Code that both screens can reach must compare
// g_open_screen first.
menu_icon* entry_copy(int i) { return g_open_screen ? g_open_screen->entries[i].copy : nullptr; }

void refresh_exhibition_sides()
{
    show_club(entry_copy(EX_LARGE), tc.home);
    show_club(entry_copy(EX_LARGE + 1), tc.away);
    set_name(entry_copy(EX_NAME), ts.names[0], tc.home, NAME_X[0]);
    set_name(entry_copy(EX_NAME + 1), ts.names[1], tc.away, NAME_X[1]);
}

// The strength panel stands under the side being chosen.
void build_side_panel()
{
    // The old panel is freed before the origin moves, and the new one is built only after x and y
    // are set. The club follows last, taken from the side being chosen.
    free_team_panel();
    team_panel.x = ts.side ? 530 : 100;
    team_panel.y = 300;
    build_team_panel_a();
    team_panel.team = ts.side ? tc.away : tc.home;
}

void set_side(int32_t side)
{
    side &= 1;
    // Written before the early return, so the line-up screen learns the side even when the panel
    // already stands in the right place.
    lineup_side = static_cast<uint8_t>(side);
    // With the same side and a standing panel there is nothing to rebuild; without a panel the
    // build goes ahead even if the side is unchanged.
    if (side == ts.side && team_panel.controls) return;
    ts.side = side;
    build_side_panel();
}

void large_mascot_click(icon_state_record*, menu_icon* icon, menu_screen*)
{
    // The two big mascots share this handler and are told apart by their result codes; a missing
    // icon counts as home.
    set_side(icon && icon->result_code == RESULT_AWAY_LINEUP ? 1 : 0);
}

// A mouse press starts a drag (the pointer's step does the rest); Enter or
// a pad button picks the club at once.
void exhibition_mascot_press(icon_state_record*, menu_icon* icon, menu_screen*)
{
    if (!icon || icon_input.left_pressed) return;
    pick_exhibition_team(icon->user_index);
}

void end_drag()
{
    if (ts.drag_icon) {
        // An icon has to leave the screen's list before it is freed, and it may not be in the list
        // at all. Without a drag icon only the two fields are reset, so calling this twice does no
        // harm.
        if (icon_slot(ts.drag_icon) >= 0) remove_icon(ts.drag_icon);
        free_icon(ts.drag_icon);
    }
    ts.drag_icon = nullptr;
    ts.drag_team = -1;
}

// --- The season screen ---

constexpr int SE_ENTRIES = 53, SE_OK = 1, SE_TITLE = 2, SE_LARGE = 3, SE_MASCOT = 4, SE_CONTROL = 20, SE_VERB = 36,
              SE_NAME = 52;

void season_ok(icon_state_record*, menu_icon*, menu_screen*) { commit_season_selection(); }
void season_point(icon_state_record*, menu_icon* icon, menu_screen*)
{
    // Does nothing while the panel already follows this club, so repeated focus calls don't
    // rewrite the mascot and the name.
    if (icon && icon->user_index != team_panel.team) show_season_team(icon->user_index);
}
void season_press(icon_state_record*, menu_icon* icon, menu_screen*)
{
    if (icon) flip_season_place(icon->user_index);
}

menu_icon g_se_back, g_se_ok, g_se_large;
menu_icon g_se_title = text_template(team_select_state.title, 3);
menu_icon g_se_name = text_template(team_select_state.names[0], 1);
menu_screen_entry g_se_entries[SE_ENTRIES];
constexpr const char* const* k_se_pictures = MENU_PICTURES[MENU_PICTURE_PRE_SEASON_TEAM_SELECT];

int16_t place_x(int k) { return static_cast<int16_t>(75 + 70 * (k % 8)); }

void fill_season_entries()
{
    menu_screen_entry* e = g_se_entries;
    e[0] = {1, &g_se_back, 50, 450, nullptr};
    e[1] = {1, &g_se_ok, 110, 450, nullptr};
    e[SE_TITLE] = {0, &g_se_title, 20, 20, nullptr};
    e[SE_LARGE] = {0, &g_se_large, 300, 140, nullptr};
    // Each place has three icons, kept in three runs of sixteen entries: mascots from 4, control
    // texts from 20 and verbs from 36. Adding a place index to a run's first entry finds the icon.
    for (int k = 0; k < TEAM_MASCOTS; ++k) {
        const bool top = k < 8;
        e[SE_MASCOT + k] = {2, &team_mascot_templates[k], place_x(k), static_cast<int16_t>(top ? 255 : 360), nullptr};
        e[SE_CONTROL + k] = {0, &team_control_templates[k], place_x(k), static_cast<int16_t>(top ? 290 : 390), nullptr};
        e[SE_VERB + k] = {0, &team_verb_templates[k], place_x(k), static_cast<int16_t>(top ? 305 : 405), nullptr};
    }
    e[SE_NAME] = {0, &g_se_name, 320, 200, nullptr};
}

void refresh_place(int32_t place)
{
    // The screen check matters as much as the range: these entries reach up to 51, while the
    // exhibition table has only 23. The text centre is the middle of the 64 pixel cell.
    if (!valid_team(place) || g_open_screen != &season_team_select_screen) return;
    set_place_control(place, tc.computer[place], entry_copy(SE_CONTROL + place), entry_copy(SE_VERB + place),
                      place_x(place) + 32);
}

// The right button flips the place under the pointer once a press.
void season_right_button()
{
    if (!(mouse_state.buttons & MOUSE_RIGHT)) {
        ts.right_latch = 0;
        return;
    }
    if (ts.right_latch) return;
    // Latched before the mascot is looked up, so a press that began beside the mascots doesn't
    // flip a place when the pointer later slides onto one.
    ts.right_latch = 1;
    if (const menu_icon* m = mascot_at(icon_input.x, icon_input.y)) flip_season_place(m->user_index);
}

// Ties the copies to clubs 0 to 15, starting at the given entry, and publishes them for mascot_at.
// Missing copies are stored as null, which clears any older pointer. The club's frame is set
// before centring because the picture decides the rectangle.
void number_mascots(menu_screen* screen, int first)
{
    for (int k = 0; k < TEAM_MASCOTS; ++k) {
        menu_icon* m = screen->entries[first + k].copy;
        shown_team_mascots[k] = m;
        if (!m) continue;
        show_club(m, k);
        centre_in_cell(m, place_x(k), screen->entries[first + k].y);
    }
}

} // namespace

menu_screen team_selection_screen = {EX_ENTRIES, SCREEN_MENU, k_ex_pictures, nullptr, 0, &g_ex_entries[EX_OK],
                                     team_selection_open, team_selection_close, team_selection_frame, nullptr, 0,
                                     0, 0, 0, 0, 0, g_ex_entries};
menu_screen season_team_select_screen = {SE_ENTRIES, SCREEN_MENU, k_se_pictures, nullptr, 0, &g_se_entries[SE_OK],
                                         season_team_select_open, season_team_select_close, season_team_select_frame,
                                         nullptr, 0, 0, 0, 0, 0, 0, g_se_entries};

void set_panel_team_from_slider(int32_t team)
{
    // Also drops the -1 that slider_cell gives for a track narrower than 16 pixels.
    if (!valid_team(team)) return;
    tc.panel_team = team;
    team_panel.team = team;
    if (game_settings.game_type == GAME_PREMIERSHIP || game_settings.game_type == GAME_PRE_SEASON) {
        tc.large_mascot_team = team;
        if (g_open_screen == &season_team_select_screen) show_club(entry_copy(SE_LARGE), team);
    }
    tc.side = 1;
}

void set_selection_from_slider(int32_t team)
{
    if (!valid_team(team)) return;
    // In tc.side 1 means home, the reverse of ts.side, where 0 is home. The two must not be copied
    // into each other.
    if (tc.side == 1)
        tc.home = team;
    else
        tc.away = team;
    tc.panel_team = team;
    team_panel.team = team;
    if (g_open_screen == &team_selection_screen) refresh_exhibition_sides();
}

void toggle_from_slider(int32_t place)
{
    // Changes only the stored choice; flip_season_place also rewrites the texts on the screen.
    if (valid_team(place)) tc.computer[place] ^= 1;
}

void prepare_team_selection_screens()
{
    register_lineup_callbacks();
    // The entries hold addresses of the button and mascot templates, so those filled further down
    // are still picked up.
    fill_exhibition_entries();
    fill_season_entries();
    common_button_templates(&g_ex_ok, &g_ex_back, nullptr);
    common_button_templates(&g_se_ok, &g_se_back, nullptr);
    g_ex_ok.states[ICON_CLICKED].handler = exhibition_ok;
    g_se_ok.states[ICON_CLICKED].handler = season_ok;
    for (int side = 0; side < 2; ++side) {
        sprite_template(&g_ex_large[side], HANDLE_CARICATURE, 0, false,
                        side ? RESULT_AWAY_LINEUP : RESULT_HOME_LINEUP);
        g_ex_large[side].states[ICON_CLICKED].handler = large_mascot_click;
    }
    sprite_template(&g_se_large, HANDLE_CARICATURE, 0, false, 3);
}

// --- Exhibition and training ---

void team_selection_open(menu_screen* screen)
{
    hold_every_badge(&g_ex_badges);
    input_reset();
    g_open_screen = screen;
    ts.drag_team = -1;
    ts.drag_icon = nullptr;
    // A stored club outside 0 to 15 becomes club 0, so the rest of the screen can index by it.
    tc.home = valid_team(game_settings.home_team) ? game_settings.home_team : 0;
    tc.away = valid_team(game_settings.away_team) ? game_settings.away_team : 0;
    // The mascot templates serve both screens, so the handler goes on this screen's copies; set on
    // the template it would reach the season screen too.
    for (int k = 0; k < TEAM_MASCOTS; ++k)
        if (menu_icon* m = screen->entries[EX_MASCOT + k].copy) m->states[ICON_CLICKED].handler = exhibition_mascot_press;
    number_mascots(screen, EX_MASCOT);
    std::snprintf(ts.title, sizeof ts.title, "%s",
                  game_settings.game_type == GAME_TRAINING ? "Training - Team Selection" : "Exhibition Game - Team Selection");
    if (menu_icon* t = screen->entries[EX_TITLE].copy) update_icon(t);
    refresh_exhibition_sides();
    // Takes up the side last left in lineup_side and builds the panel directly, since set_side
    // could return early on an unchanged side.
    ts.side = lineup_side & 1;
    build_side_panel();
    if (menu_icon* ok = screen->entries[EX_OK].copy) set_focus_icon(ok);
}

void team_selection_frame(menu_screen*)
{
    // The settings follow the choice every frame, without waiting for OK. A drop handled further
    // down reaches them on the next frame, or through OK, which writes them again.
    game_settings.home_team = static_cast<int8_t>(tc.home);
    game_settings.away_team = static_cast<int8_t>(tc.away);
    team_selection_pointer();
    team_panel_frame();
}

void team_selection_close(menu_screen*)
{
    let_go_every_badge(&g_ex_badges);
    // The screen can close in the middle of a drag, and the dragged copy belongs to this code, so
    // it is freed here.
    end_drag();
    free_team_panel();
    for (menu_icon*& m : shown_team_mascots) m = nullptr;
    g_open_screen = nullptr;
}

// With side 0 and club 7, home becomes 7, the side turns to 1 and the panel is rebuilt at x 530
// for the away club. An invalid club leaves the turn where it was.
void pick_exhibition_team(int32_t team)
{
    if (!valid_team(team)) return;
    (ts.side ? tc.away : tc.home) = team;
    refresh_exhibition_sides();
    // Home then away, by turns.
    set_side(ts.side ^ 1);
}

// Goes through three steps over successive frames: a press on a mascot makes a copy, the copy
// follows the pointer while the button is held, and the release drops it. A drag_team of 0 or more
// means that drag_icon exists.
void team_selection_pointer()
{
    const int32_t px = icon_input.x, py = icon_input.y;
    if (ts.drag_team < 0) {
        if (!icon_input.left_pressed) return;
        const menu_icon* m = mascot_at(px, py);
        if (!m) return;
        ts.drag_team = m->user_index;
        // Keeping the grab offset stops the copy from jumping to the pointer. Grabbed at 100 with
        // the mascot at 80, the offset is 20, so a pointer at 300 puts the copy at 280.
        ts.grab_dx = px - m->x, ts.grab_dy = py - m->y;
        ts.drag_icon = copy_icon(*m, "Drag icon");
        ts.drag_icon->flags = 0;
        // The copy would otherwise carry the mascot's own click handler around with it.
        for (icon_state_record& r : ts.drag_icon->states) r.handler = nullptr;
        add_child_icon(ts.drag_icon, m->x, m->y, 0);
        return;
    }
    if (icon_input.left_down) {
        ts.drag_icon->x = static_cast<int16_t>(px - ts.grab_dx);
        ts.drag_icon->y = static_cast<int16_t>(py - ts.grab_dy);
        update_icon(ts.drag_icon);
        return;
    }
    // The drop: the big mascot under the dragged one takes the club.
    const int32_t x = ts.drag_icon->x, y = ts.drag_icon->y, team = ts.drag_team;
    // Position and club are read out first, because end_drag frees the icon and resets the club.
    // The test uses the icon's own x and y, not the pointer; a drop outside both big mascots
    // changes no choice.
    end_drag();
    for (int side = 0; side < 2; ++side)
        if (inside(entry_copy(EX_LARGE + side), x, y)) {
            (side ? tc.away : tc.home) = team;
            refresh_exhibition_sides();
            team_panel.team = team;
            break;
        }
}

// Despite its name this keeps the choice: both clubs go into the settings and into the match
// records, home in 0 and away in 1, and the competition teams are cleared.
void reset_exhibition_choice()
{
    // The chosen clubs play (the screen has written them all along).
    game_settings.home_team = static_cast<int8_t>(tc.home);
    game_settings.away_team = static_cast<int8_t>(tc.away);
    team_records[0].club = team_records[0].club_sheet = league_team_at(tc.home);
    team_records[1].club = team_records[1].club_sheet = league_team_at(tc.away);
    clear_competition_teams();
}

// --- Pre-season and premiership ---

void season_team_select_open(menu_screen* screen)
{
    hold_every_badge(&g_se_badges);
    input_reset();
    g_open_screen = screen;
    reset_team_select_state();
    tc.side = 1;
    tc.panel_team = tc.home = tc.away = 0;
    ts.right_latch = 0;
    // Place 0 starts with a person and the other fifteen with the computer. This has to precede
    // refresh_place, which writes the texts from it.
    for (int k = 0; k < TEAM_MASCOTS; ++k) tc.computer[k] = k == 0 ? 0 : 1;
    number_mascots(screen, SE_MASCOT);
    for (int k = 0; k < TEAM_MASCOTS; ++k) {
        if (menu_icon* m = screen->entries[SE_MASCOT + k].copy) {
            m->states[ICON_FOCUSED].handler = season_point;
            m->states[ICON_CLICKED].handler = season_press;
        }
        refresh_place(k);
    }
    free_team_panel();
    team_panel.x = 157, team_panel.y = 108;
    build_team_panel_b();
    std::snprintf(ts.title, sizeof ts.title, "%s",
                  game_settings.game_type == GAME_PRE_SEASON ? "Pre Season Team Select" : "Premiership Team Select");
    if (menu_icon* t = screen->entries[SE_TITLE].copy) update_icon(t);
    // Comes after the panel is built and g_open_screen is set, as it points the panel at club 0
    // and fills the big mascot and the name.
    show_season_team(0);
    if (menu_icon* ok = screen->entries[SE_OK].copy) set_focus_icon(ok);
}

void season_team_select_frame(menu_screen*)
{
    season_right_button();
    team_panel_frame();
}

void season_team_select_close(menu_screen*)
{
    let_go_every_badge(&g_se_badges);
    free_team_panel();
    for (menu_icon*& m : shown_team_mascots) m = nullptr;
    g_open_screen = nullptr;
}

void show_season_team(int32_t team)
{
    if (!valid_team(team)) return;
    // The choice and the panel change even when the season screen is not open; only the icons
    // below depend on it.
    tc.panel_team = tc.large_mascot_team = team;
    team_panel.team = team;
    if (g_open_screen != &season_team_select_screen) return;
    show_club(entry_copy(SE_LARGE), team);
    set_name(entry_copy(SE_NAME), ts.names[0], team, 320);
}

void flip_season_place(int32_t place)
{
    toggle_from_slider(place);
    refresh_place(place);
}

void commit_season_selection()
{
    // Clearing comes first, or it would wipe the kinds and the order written below.
    clear_competition_teams();
    const int8_t type = game_settings.game_type;
    if (type == GAME_PREMIERSHIP || type == GAME_PRE_SEASON) {
        CompetitionState& c = competition_state;
        for (int t = 0; t < TEAM_MASCOTS; ++t) {
            c.kinds[t] = tc.computer[t] ? KIND_COMPUTER : KIND_HUMAN;
            // The order is simply the club numbers 0 to 15; a person's or computer's place doesn't
            // alter it.
            c.order[t] = static_cast<uint8_t>(t);
        }
        c.order_count = TEAM_MASCOTS;
    }
    random_fill_selection();
}

void reset_team_choice()
{
    g_ex_badges = {};
    g_se_badges = {};
    tc = TeamChoice{};
    tc.side = 1;
    for (int i = 1; i < 16; ++i) tc.computer[i] = 1;
    // Freed before the state is overwritten, which would lose the only pointer to it.
    if (ts.drag_icon) free_icon(ts.drag_icon);
    ts = TeamSelectScreenState{};
    // Zero would mean that club 0 is being dragged, and the pointer step would then use a null
    // drag_icon.
    ts.drag_team = -1;
    g_open_screen = nullptr;
}
