/*
 * Lets the player choose which clubs play in the Final 8, in what rank, and whether a person or
 * the computer plays them. Two arrays run in parallel by place: the club in f8.teams and the
 * control flag in the shared team_choice. While the screen is open, final8_pointer turns presses
 * and drags into changes of these arrays, and the icons are then refreshed from them. OK hands the
 * finalists to the competition through commit_final8. prepare_final8_screen must fill the entry
 * table before the screen is first opened.
 */
#include "frontend/final8_screen.h"
#include "frontend/menu_pictures.h"

#include "frontend/competition.h"
#include "frontend/competition_teams.h"
#include "frontend/front_end_graphics.h"
#include "frontend/resources.h"
#include "frontend/screen_templates.h"
#include "frontend/team_icon_sets.h"
#include "frontend/team_panels.h"
#include "frontend/team_selection.h"
#include "league/game_settings.h"
#include "platform/input.h"
#include "platform/language.h"
#include "platform/mouse.h"
#include "screen/screen.h"

#include <cstdio>
#include <cstring>
#include <utility>

Final8ScreenState final8_state;

namespace {

// The badges the screen shows, held on the device while it is open.
HeldBadges g_badges;

Final8ScreenState& f8 = final8_state;
TeamChoice& tc = team_choice;

// A place's icons are found by adding the place to MASCOT, CONTROL or VERB, so the ranges must not
// overlap: mascots take 4 to 19, control texts 20 to 27 and verbs 31 to 38.
constexpr int ENTRIES = 41, OK_ENTRY = 2, LARGE = 3, MASCOT = 4, CONTROL = 20, NAME = 30, VERB = 31;

bool valid_place(int32_t p) { return p >= 0 && p < FINAL8_PLACES; }
// Both rows share eight columns: place 10 is column 2, at 75 + 140 = 215, right below place 2.
int16_t place_x(int32_t p) { return static_cast<int16_t>(75 + 70 * (p % 8)); }

// The first club, from club 0, whose name is the one given (a finalist's
// own name finds at worst its own club).
int32_t league_team_named(const char* name)
{
    for (int32_t t = 0; t < TEAM_MASCOTS; ++t)
        if (std::strcmp(get_text(static_cast<uint16_t>(t)), name) == 0) return t;
    return 0;
}

void ok_click(icon_state_record*, menu_icon*, menu_screen*) { commit_final8(); }
void mascot_press(icon_state_record*, menu_icon* icon, menu_screen*);

menu_icon g_back, g_ok, g_large;
menu_icon g_title = text_template("Final 8 - Team Selection", 3);
menu_icon g_texts[4] = {text_template("Teams In Final 8 - Teams Are Ranked From Left To Right", 1),
                        text_template("Teams Not In Final 8", 1), text_template("Drag And Drop Team Mascots To", 1),
                        text_template("Enter/Remove From Competition", 1)};
menu_icon g_name = text_template(final8_state.name, 1);
menu_screen_entry g_entries[ENTRIES];
constexpr const char* const* k_pictures = MENU_PICTURES[MENU_PICTURE_FINAL8];

// Null while the screen is closed. copy_of then gives null, and the functions that refresh icons
// skip their drawing.
menu_screen* g_open;
menu_icon* copy_of(int i) { return g_open ? g_open->entries[i].copy : nullptr; }
menu_icon* mascot_icon(int32_t place) { return valid_place(place) ? copy_of(MASCOT + place) : nullptr; }

bool inside(const menu_icon* icon, int32_t x, int32_t y)
{
    // The right and bottom edges don't belong to the icon, so a point on the border of two
    // touching icons matches just one.
    return icon && icon->rect_left <= x && x < icon->rect_right && icon->rect_top <= y && y < icon->rect_bottom;
}

int32_t place_at(int32_t x, int32_t y)
{
    for (int32_t p = 0; p < FINAL8_PLACES; ++p)
        if (inside(mascot_icon(p), x, y)) return p;
    return -1;
}

// A finalist's texts, from who plays the club at the place.
void refresh_texts(int32_t place)
{
    // Places from FINAL8_FINALISTS on have no control or verb text.
    if (place < 0 || place >= FINAL8_FINALISTS) return;
    set_place_control(place, tc.computer[place], copy_of(CONTROL + place), copy_of(VERB + place), place_x(place) + 32);
}

void show_place(int32_t place)
{
    if (place < 0 || place >= FINAL8_PLACES) return;
    const int32_t team = f8.teams[place];
    menu_icon* m = mascot_icon(place);
    if (team >= 0 && team < TEAM_MASCOTS) shown_team_mascots[team] = m;
    if (!m) return;
    // The icon carries both numbers: user_index is the club shown, code the place it stands at.
    // mascot_press reads the place, so code must not take the club's number.
    m->user_index = static_cast<uint8_t>(f8.teams[place]);
    m->code = static_cast<uint8_t>(place);
    for (icon_state_record& r : m->states) r.frame = mascot_frame(f8.teams[place]);
    update_icon(m);
}

void end_drag()
{
    // Safe to call with no drag going on. The icon is taken off the screen only if it holds a slot
    // there, and then freed; a place of -1 marks that nothing is being dragged.
    if (f8.drag_icon) {
        if (icon_slot(f8.drag_icon) >= 0) remove_icon(f8.drag_icon);
        free_icon(f8.drag_icon);
    }
    f8.drag_icon = nullptr;
    f8.drag_place = -1;
}

// A press with the mouse is the pointer's step's (it may drag); Enter on a
// focused mascot presses it where it stands.
void mascot_press(icon_state_record*, menu_icon* icon, menu_screen*)
{
    if (icon && !icon_input.left_pressed) final8_press(icon->code);
}

// After the screen the shared set's icons follow the sliders' rules:
// pointing shows the club on the panel, a click flips who plays it.
void slider_point(icon_state_record*, menu_icon* icon, menu_screen*)
{
    if (icon) set_panel_team_from_slider(icon->user_index);
}
void slider_click(icon_state_record*, menu_icon* icon, menu_screen*)
{
    if (icon) toggle_from_slider(icon->user_index);
}

void right_button()
{
    // The latch lets one press flip the control once; without it the flip would repeat each frame
    // while the button is held.
    if (!(mouse_state.buttons & MOUSE_RIGHT)) {
        f8.right_latch = 0;
        return;
    }
    if (f8.right_latch) return;
    f8.right_latch = 1;
    const int32_t place = place_at(icon_input.x, icon_input.y);
    if (place >= 0) toggle_final8_control(place);
}

void fill_entries()
{
    // Positions in the table are fixed by the constants above. The finalists' mascots stand at y
    // 120 with their texts at 150 and 165, the other clubs at y 370.
    menu_screen_entry* e = g_entries;
    e[0] = {0, &g_title, 20, 20, nullptr};
    e[1] = {1, &g_back, 50, 450, nullptr};
    e[OK_ENTRY] = {1, &g_ok, 110, 450, nullptr};
    e[LARGE] = {0, &g_large, 300, 245, nullptr};
    for (int p = 0; p < FINAL8_PLACES; ++p)
        e[MASCOT + p] = {2, &team_mascot_templates[p], place_x(p), static_cast<int16_t>(p < 8 ? 120 : 370), nullptr};
    for (int k = 0; k < FINAL8_FINALISTS; ++k) {
        e[CONTROL + k] = {0, &team_control_templates[k], place_x(k), 150, nullptr};
        e[VERB + k] = {0, &team_verb_templates[k], place_x(k), 165, nullptr};
    }
    e[28] = {0, &g_texts[0], 50, 65, nullptr};
    e[29] = {0, &g_texts[1], 50, 320, nullptr};
    e[NAME] = {0, &g_name, 320, 310, nullptr};
    e[39] = {0, &g_texts[2], 215, 425, nullptr};
    e[40] = {0, &g_texts[3], 215, 445, nullptr};
}

} // namespace

menu_screen final8_screen = {ENTRIES, SCREEN_MENU, k_pictures, nullptr, 0, &g_entries[OK_ENTRY], final8_open,
                             final8_close, final8_frame, nullptr, 0, 0, 0, 0, 0, 0, g_entries};

void prepare_final8_screen()
{
    register_lineup_callbacks();
    fill_entries();
    common_button_templates(&g_ok, &g_back, nullptr);
    // Set after common_button_templates, which fills in g_ok and could replace a handler set
    // earlier.
    g_ok.states[ICON_CLICKED].handler = ok_click;
    sprite_template(&g_large, HANDLE_CARICATURE, 0, false, 3);
}

void final8_open(menu_screen* screen)
{
    hold_every_badge(&g_badges);
    input_reset();
    g_open = screen;
    f8.drag_place = -1;
    f8.drag_icon = nullptr;
    f8.right_latch = 0;
    f8.name[0] = 0;
    // Each opening starts afresh: club p stands at place p, and only the first place is played by
    // a person. Both arrays are filled before any icon is shown from them.
    for (int32_t p = 0; p < FINAL8_PLACES; ++p) {
        f8.teams[p] = p;
        tc.computer[p] = p == 0 ? 0 : 1;
    }
    tc.panel_team = 0;
    for (int32_t p = 0; p < FINAL8_PLACES; ++p) {
        show_place(p);
        if (menu_icon* m = mascot_icon(p)) {
            // The handlers are put on this screen's copies of the icons, so pressing works by
            // place here and pointing does nothing.
            m->states[ICON_CLICKED].handler = mascot_press;
            m->states[ICON_FOCUSED].handler = nullptr;
        }
        refresh_texts(p);
    }
    free_team_panel();
    team_panel.x = 157, team_panel.y = 200;
    build_team_panel_b();
    if (menu_icon* ok = screen->entries[OK_ENTRY].copy) set_focus_icon(ok);
}

void final8_frame(menu_screen*)
{
    // The pointer goes first, so that the panel's step already sees a club pressed in this frame.
    final8_pointer();
    team_panel_frame();
}

void final8_close(menu_screen*)
{
    let_go_every_badge(&g_badges);
    end_drag();
    for (int32_t k = 0; k < FINAL8_SLIDER_ICONS; ++k) {
        menu_icon* m = team_screen_shared_icon(k);
        m->states[ICON_NORMAL].handler = nullptr;
        m->states[ICON_FOCUSED].handler = slider_point;
        m->states[ICON_CLICKED].handler = slider_click;
    }
    free_team_panel();
    // show_place stored pointers to this screen's icons here, and they must not outlive it.
    for (menu_icon*& m : shown_team_mascots) m = nullptr;
    g_open = nullptr;
}

void toggle_final8_control(int32_t place)
{
    if (!valid_place(place)) return;
    tc.computer[place] ^= 1;
    refresh_texts(place);
}

void final8_press(int32_t place)
{
    // Pressing a finalist also flips who plays it, even when the press goes on to become a drag.
    // For the other places it only shows the club, large and by name, and selects it for the
    // panel.
    if (!valid_place(place)) return;
    if (place < FINAL8_FINALISTS) toggle_final8_control(place);
    const int32_t team = f8.teams[place];
    if (menu_icon* large = copy_of(LARGE)) {
        large->user_index = static_cast<uint8_t>(team);
        for (icon_state_record& r : large->states) r.frame = mascot_frame(team);
        update_icon(large);
    }
    std::snprintf(f8.name, sizeof f8.name, "%s", get_text(static_cast<uint16_t>(team)));
    if (menu_icon* n = copy_of(NAME)) centre_icon_text_at(n, 320);
    set_selection_from_slider(team);
}

void exchange_final8_places(int32_t a, int32_t b)
{
    if (!valid_place(a) || !valid_place(b) || a == b) return;
    std::swap(f8.teams[a], f8.teams[b]);
    // The control flag moves with its club, so a club dragged to another rank keeps its player.
    std::swap(tc.computer[a], tc.computer[b]);
    show_place(a);
    show_place(b);
    for (int32_t p = 0; p < FINAL8_FINALISTS; ++p) refresh_texts(p);
}

void final8_pointer()
{
    // Works in two states told apart by drag_place: below 0 it waits for a left press, otherwise
    // it moves the dragged copy until the button is let go.
    right_button();
    const int32_t px = icon_input.x, py = icon_input.y;
    if (f8.drag_place < 0) {
        if (!icon_input.left_pressed) return;
        const int32_t place = place_at(px, py);
        if (place < 0) {
            // The texts under a finalist flip who plays it.
            for (int32_t k = 0; k < FINAL8_FINALISTS; ++k)
                if (inside(copy_of(CONTROL + k), px, py) || inside(copy_of(VERB + k), px, py)) toggle_final8_control(k);
            return;
        }
        final8_press(place);
        const menu_icon* m = mascot_icon(place);
        f8.drag_place = place;
        // Remembers where in the mascot it was grabbed, so the copy doesn't jump. Pressed at x 100
        // on an icon at 75 the offset is 25, and with the pointer at 180 the copy is drawn at 155.
        f8.grab_dx = px - m->x, f8.grab_dy = py - m->y;
        f8.drag_icon = copy_icon(*m, "Drag icon");
        // Without flags and handlers the copy is a mere picture; the mascot itself stays at its
        // place during the drag.
        f8.drag_icon->flags = 0;
        for (icon_state_record& r : f8.drag_icon->states) r.handler = nullptr;
        add_child_icon(f8.drag_icon, m->x, m->y, 0);
        return;
    }
    if (icon_input.left_down) {
        f8.drag_icon->x = static_cast<int16_t>(px - f8.grab_dx);
        f8.drag_icon->y = static_cast<int16_t>(py - f8.grab_dy);
        update_icon(f8.drag_icon);
        return;
    }
    // The position must be read before end_drag frees the icon. The drop is judged by the copy's
    // own x and y, not the pointer's; outside every mascot, or back on its own place, nothing
    // changes.
    const int32_t from = f8.drag_place, x = f8.drag_icon->x, y = f8.drag_icon->y;
    end_drag();
    const int32_t to = place_at(x, y);
    if (to >= 0 && to != from) exchange_final8_places(from, to);
}

void commit_final8()
{
    for (int32_t p = 0; p < FINAL8_PLACES; ++p)
        std::snprintf(f8.control_names[p], sizeof f8.control_names[p], "%s", tc.computer[p] ? "CPU" : "Human");
    // The first week: 4th v 5th, 3rd v 6th, 2nd v 7th, 1st v 8th.
    for (int32_t p = 0; p < FINAL8_FINALISTS; ++p) final8_place_byte(p) = static_cast<int8_t>(f8.teams[p]);
    // The old entries are cleared before the finalists are written, so no club from an earlier
    // selection remains.
    clear_competition_teams();
    if (game_settings.game_type == GAME_FINAL_8) {
        CompetitionState& c = competition_state;
        for (int32_t p = 0; p < FINAL8_FINALISTS; ++p) {
            // The order list and the kinds use the first club that bears the finalist's name, so
            // clubs sharing a name count as the lowest-numbered one.
            const int32_t team = league_team_named(get_text(static_cast<uint16_t>(f8.teams[p])));
            c.kinds[team] = std::strcmp(f8.control_names[p], "CPU") == 0 ? KIND_COMPUTER : KIND_HUMAN;
            if (c.order_count < 16) c.order[c.order_count] = static_cast<uint8_t>(team);
            ++c.order_count;
        }
    }
    random_fill_selection();
}

void reset_final8_screen()
{
    g_badges = {};
    // Must come before f8 is overwritten, which would lose the dragged icon. drag_place is then
    // set to -1 because 0 is a real place and would read as a drag.
    end_drag();
    f8 = Final8ScreenState{};
    f8.drag_place = -1;
    g_open = nullptr;
}
