/*
 * Shows and edits the attributes of a team's listed players in seven columns, with state shared
 * through player_editor. edit_player_page loads the team means, and opening the screen builds the
 * column and the player plates. Outside training the columns are bars that glide towards
 * shown_values; in training they are sliders whose press handlers keep a snapshot and whose
 * release handlers scale values from it. Edits reach the players directly, are mirrored in a slide
 * record for each side, and go to file through commit_name_edits. The list order must be built
 * before listed players are looked up.
 */
#include "frontend/player_editor.h"
#include "frontend/menu_pictures.h"

#include "frontend/front_end_graphics.h"

#include "frontend/competition_screens.h"
#include "frontend/control_events.h"
#include "frontend/database_files.h"
#include "frontend/frame_manifest.h"
#include "frontend/front_end_state.h"
#include "frontend/option_screens.h"
#include "frontend/resources.h"
#include "frontend/screen_templates.h"
#include "frontend/widget_helpers.h"
#include "league/game_settings.h"
#include "match/match_records.h"
#include "platform/controllers.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/language.h"
#include "platform/memory.h"
#include "screen/screen.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

PlayerEditor player_editor;

namespace {

PlayerEditor& pe = player_editor;

// Where an edit value lies in the player record and how wide it is there.
struct EditField {
    int32_t offset;
    enum { I16, I32, U32 } width;
};
// Indexed by the E_ numbers, so the order must match them. The entries after height are read for
// display but never written, because set_player_edit_value stops at E_HEIGHT.
const EditField k_fields[E_OVERALL] = {
    {PLAYER_SPEED, EditField::I16},    {PLAYER_KICKING, EditField::I16},  {PLAYER_HANDBALL, EditField::I16},
    {PLAYER_TACKLING, EditField::I16}, {PLAYER_STRENGTH, EditField::I16}, {PLAYER_HEIGHT, EditField::I32},
    {PLAYER_STAMINA, EditField::I16},  {PLAYER_MARKING, EditField::I16},  {PLAYER_RECOVERY, EditField::I16},
    {PLAYER_AGGRESSION, EditField::I16}, {PLAYER_ACCURACY, EditField::I16}, {PLAYER_REACH, EditField::U32},
};
// Limits of E0..E5 and E12; the shown-only values have none.
const int32_t k_minimum[EDIT_VALUES] = {22, 0, 0, 230, 0, 153, 0, 0, 0, 0, 0, 0, OVERALL_MIN};
// overall_from_rated relies on these ranges: speed 22 to 40 is a span of 18, its 1/18, and
// tackling 230 to 255 is a span of 25, its 0.04. Change a limit here and the formula has to
// follow.
const int32_t k_maximum[EDIT_VALUES] = {40, 255, 255, 255, 255, 652, 0, 0, 0, 0, 0, 0, OVERALL_MAX};
// Glide steps of the seven bars a frame.
const int32_t k_glide[7] = {1, 10, 10, 1, 10, 19, 8};
// Maps a column position to its edit value. The first six are E0 to E5 in order, which lets
// team_slider_moved use the slot itself as the value's index; slot 6 is the overall.
constexpr int32_t SLIDER_VALUE_SLOT[7] = {E_SPEED, E_KICKING, E_HANDBALL, E_TACKLING, E_STRENGTH, E_HEIGHT, E_OVERALL};
constexpr int32_t BAR_X = 332, SLIDER_X = 380;
const int32_t k_bar_y[7] = {275, 295, 315, 335, 355, 375, 405};
const int32_t k_slider_y[7] = {282, 302, 322, 342, 362, 382, 412};
constexpr int32_t NAME_BYTES = 32, ENTRY_BYTES = 36;

bool training() { return game_settings.game_type == GAME_TRAINING; }

// Entry 0 of a side's record holds the team's own values, so listed player k, counted from zero,
// sits at entry k + 1.
int32_t* entry(int32_t side, int32_t k) { return &pe.slide_records[side][SLIDE_ENTRY_VALUES * (1 + k)]; }

// A value that starts on its limit has no span left, and an integer division by that 0 would stop
// the program. The other factor is 0 as well when the value stays there, so dividing by 1 gives no
// change.
int32_t divisor_or_one(int32_t d) { return d == 0 ? 1 : d; }

// The team the side's record belongs to: in training the match's own.
int32_t side_team_for_commit(int32_t side)
{
    if (!training()) return pe.editor_team;
    return side == 0 ? game_settings.home_team : game_settings.away_team;
}

void redraw_column()
{
    for (control* c : pe.sliders)
        if (c) redraw_control_tree(c);
}

// --- Slider handlers ---

void clear_snapshot(icon_state_record*, menu_icon*, menu_screen*) { pe.snapshot_taken = 0; }
void overall_press(icon_state_record*, menu_icon*, menu_screen*) { take_snapshot(); }
void overall_release(icon_state_record*, menu_icon*, menu_screen*) { rescale_from_overall(); }
void team_press(icon_state_record*, menu_icon*, menu_screen*) { take_team_snapshot(); }
// The handler signature carries no slot number, so each column gets its own instance with the slot
// fixed at compile time.
template <int Slot> void team_release(icon_state_record*, menu_icon*, menu_screen*) { team_slider_moved(Slot); }
const IconFn k_team_release[7] = {team_release<0>, team_release<1>, team_release<2>, team_release<3>,
                                  team_release<4>, team_release<5>, team_release<6>};

// The lists own the controls and pe.sliders merely points into them. The pointers are cleared with
// the lists, or redraw_column would draw freed controls.
void free_column()
{
    free_control_tree(&pe.controls);
    free_control_tree(&pe.slider_list);
    for (control*& c : pe.sliders) c = nullptr;
}

// The seven bars (outside training) or sliders: the player page's, or the
// team page's when the whole team is being edited in training.
void build_column()
{
    free_column();
    create_list(&pe.controls);
    create_list(&pe.slider_list);
    for (int32_t slot = 0; slot < 7; ++slot) {
        const int32_t e = SLIDER_VALUE_SLOT[slot];
        int32_t* value = &pe.slider_values[e];
        if (!training()) {
            // BAR_X is the middle of the bar, hence half its width is taken off.
            pe.sliders[slot] = create_rating_bar(pe.controls, value, pe.minimum[e], pe.maximum[e], BAR_X - RATING_BAR_WIDTH / 2,
                                                 k_bar_y[slot]);
            continue;
        }
        // Player 0 stands for the whole team, listed players count from one. The handlers are
        // bound when a slider is created, so going from one kind of page to the other needs the
        // column built again.
        const bool team_page = pe.editor_player == 0;
        // On a single player's page the overall slider alone needs a snapshot to scale from.
        // Moving one of the other six drops the snapshot, so that the next press on the overall
        // starts from the new values.
        const IconFn press = team_page ? team_press : (slot == 6 ? overall_press : clear_snapshot);
        const IconFn release = team_page ? k_team_release[slot] : (slot == 6 ? overall_release : clear_snapshot);
        create_attribute_slider(slot, value, pe.minimum[e], pe.maximum[e], SLIDER_X, k_slider_y[slot], press, release);
    }
    draw_control_list(pe.controls);
    draw_control_list(pe.slider_list);
}

// The player list: a name plate each for the first 18 listed players (the
// eighteen a whole-team slide record covers), the edited one marked. The
// plates' names are the rows' 36-byte records.
static_assert(EDITOR_PLATE == 0 && EDITOR_PLATE_MARKED == 1, "a row highlight is frame 1");
menu_icon g_plate_texts[EDITOR_ROWS];
const char* const EDITOR_SET = "front_en\\front_end_gfx\\animation_files\\editor\\editor.sph";
constexpr int32_t PLATE_X = 40, PLATE_Y = 130, PLATE_COLUMN = 195, PLATE_ROW = 22, PLATE_ROWS = 6;
menu_icon g_header_template = text_template("Listed Players", 1);
menu_icon g_training_templates[2] = {text_template("Training", 1), text_template("Apply keeps the team's edits", 0)};

// index is 0 for the whole team or a row counted from one, while selected_list_player counts from
// zero and becomes -1 for the team. The values are loaded before the column is built on them.
// Outside training no new column is needed: the bars glide to the new shown values.
void choose_player(int32_t index)
{
    pe.editor_player = index;
    pe.selected_list_player = index - 1;
    team_attribute_averages(pe.editor_team, pe.editor_player);
    if (training()) build_column();
}

void plate_click(icon_state_record*, menu_icon* icon, menu_screen*)
{
    // Plates carry their row number plus one, so 0 means the icon is no plate.
    if (icon && icon->user_index >= 1) pick_list_icon(icon->user_index - 1);
}

// The copy returned is the caller's to keep and to give up through remove_screen_icon.
menu_icon* add_screen_text(const menu_icon& t, int32_t x, int32_t y)
{
    menu_icon* icon = copy_icon(t, "Transient icon copy");
    add_child_icon(icon, scale_x_from_640(x), scale_y_from_480(y), 0);
    return icon;
}

// Takes the icon off the screen if it holds a slot there, then frees it. Clearing the caller's
// pointer makes a second call harmless, which close and reset both rely on.
void remove_screen_icon(menu_icon*& icon)
{
    if (!icon) return;
    if (icon_slot(icon) >= 0) remove_icon(icon);
    free_icon(icon);
    icon = nullptr;
}

void build_player_list()
{
    EditorWidgets& ew = editor_widgets;
    free_row_icons();
    ew.row_buffer = static_cast<uint8_t*>(alloc_mem(EDITOR_ROWS * ROW_RECORD_BYTES, "Player list names"));
    // Zeroed, so that a row without a listed player has an empty name.
    std::memset(ew.row_buffer, 0, EDITOR_ROWS * ROW_RECORD_BYTES);
    ew.row_records = ew.row_buffer;
    for (int32_t n = 0; n < EDITOR_ROWS; ++n) {
        char* name = reinterpret_cast<char*>(ew.row_records + n * ROW_RECORD_BYTES);
        // At most 31 characters and the closing zero fit the name part; the rest of the 36-byte
        // record is left at 0.
        if (const league_player* p = listed_player(pe.editor_team, n)) std::snprintf(name, NAME_BYTES, "%s", player_name(p));
        g_plate_texts[n] = text_template(name, 1);
        g_plate_texts[n].x = 8;
        g_plate_texts[n].y = -8;
        menu_icon t;
        sprite_template(&t, HANDLE_EDITOR, EDITOR_PLATE, false, 0);
        t.flags |= ICON_HAS_CHILD;
        t.child_template = &g_plate_texts[n];
        t.states[ICON_CLICKED].handler = plate_click;
        t.user_index = static_cast<uint8_t>(n + 1);
        ew.rows[n] = copy_icon(t, "Player list icon");
        add_child_icon(ew.rows[n], scale_x_from_640(PLATE_X + PLATE_COLUMN * (n / PLATE_ROWS)),
                       scale_y_from_480(PLATE_Y + PLATE_ROW * (n % PLATE_ROWS)), 2);
    }
    // The new plates all start unmarked, so the mark of the chosen player is set again.
    if (pe.editor_player >= 1) set_row_highlight(pe.editor_player - 1);
}

void editor_exit(menu_screen*) { front_end_state.result = 1; }

void apply_click(icon_state_record*, menu_icon*, menu_screen*)
{
    apply_slide_entries();
    team_attribute_averages(pe.editor_team, pe.editor_player);
    pe.snapshot_taken = 0;
    // team_attribute_averages leaves a plain mean in the overall. The slider works on the scale of
    // overall_from_rated, so that value replaces it before the redraw.
    pe.slider_values[E_OVERALL] = overall_from_rated(pe.slider_values);
    redraw_column();
    front_end_state.result = 0;
}

char g_team_text[96];
menu_icon g_title = text_template("Player Editor", 3);
menu_icon g_team_name = text_template(g_team_text, 1);
menu_icon g_done;
menu_icon g_apply = focus_text_template("Apply", 0, apply_click);
menu_icon g_labels[7] = {text_template("Speed", 1),    text_template("Kicking", 1), text_template("Handball", 1),
                         text_template("Tackling", 1), text_template("Strength", 1), text_template("Height", 1),
                         text_template("Overall", 1)};
// The positions matter: player_editor_open finds the team name at entry 1 and Apply at entry 3,
// and the screen record points at entry 2, Done.
menu_screen_entry g_entries[11] = {
    {0, &g_title, 20, 20, nullptr},       {0, &g_team_name, 332, 80, nullptr}, {7, &g_done, 560, 450, nullptr},
    {7, &g_apply, 440, 450, nullptr},     {0, &g_labels[0], 332, 268, nullptr}, {0, &g_labels[1], 332, 288, nullptr},
    {0, &g_labels[2], 332, 308, nullptr}, {0, &g_labels[3], 332, 328, nullptr}, {0, &g_labels[4], 332, 348, nullptr},
    {0, &g_labels[5], 332, 368, nullptr}, {0, &g_labels[6], 332, 398, nullptr},
};
constexpr const char* const* k_pictures = MENU_PICTURES[MENU_PICTURE_STATISTICS];

} // namespace

menu_screen player_editor_screen = {11, SCREEN_MENU, k_pictures, nullptr, 0, &g_entries[2], player_editor_open,
                                    player_editor_close, player_editor_frame, nullptr, 0, 0, 0, 0, 0, 0, g_entries};

// A missing player or a number outside the stored values gives 0, so callers can sum or copy over
// empty rows without a test. The overall is not stored in a player and gives 0 too.
int32_t player_edit_value(const league_player* p, int32_t e)
{
    if (!p || e < 0 || e >= E_OVERALL) return 0;
    const EditField& f = k_fields[e];
    switch (f.width) {
    case EditField::I16: return player_i16(p, f.offset);
    case EditField::I32: return player_i32(p, f.offset);
    default: return static_cast<int32_t>(player_u32(p, f.offset));
    }
}

// Writes E0 to E5 alone and ignores a null player. No range is checked here; the 16-bit fields
// keep just the low half of the value.
void set_player_edit_value(league_player* p, int32_t e, int32_t value)
{
    if (!p || e < 0 || e > E_HEIGHT) return;
    const EditField& f = k_fields[e];
    if (f.width == EditField::I16) set_player_i16(p, f.offset, static_cast<int16_t>(value));
    else set_player_i32(p, f.offset, value);
}

// Turns row k of the team's list into a player by way of player_list_order. The result is null for
// a row outside the squad or an order entry outside the club, and callers must allow for that.
league_player* listed_player(int32_t team, int32_t k)
{
    league_team* club = league_team_at(team);
    if (!club || team >= LEAGUE_TEAMS || k < 0 || k >= SQUAD_POSITIONS) return nullptr;
    const int32_t index = pe.player_list_order[team][k];
    return index >= 0 && index < LEAGUE_PLAYERS ? club->players[index] : nullptr;
}

// Brings five values to a share of their range, averages them and maps the mean onto 67 to 285;
// height does not count. All five at their minimum give 67, all at their maximum 67 + 218 = 285.
// The 0.5 rounds to the nearest whole number before the cut to an integer.
int32_t overall_from_rated(const int32_t v[EDIT_VALUES])
{
    const double mean = ((v[E_SPEED] - 22) * (1.0 / 18) + v[E_KICKING] * (1.0 / 255) + v[E_HANDBALL] * (1.0 / 255) +
                         (v[E_TACKLING] - 230) * 0.04 + v[E_STRENGTH] * (1.0 / 255)) /
                        5;
    return static_cast<int16_t>(static_cast<int32_t>(67 + 218 * mean + 0.5));
}

namespace {
// The pages reach the editor without opening its screen: the listing order
// and the built-in names must be there before the first listed player.
void ensure_player_order()
{
    if (!original_names_loaded) load_original_names();
    if (!pe.order_built) build_player_order();
}
} // namespace

void edit_player_page(int32_t side, int32_t team)
{
    ensure_player_order();
    pe.editor_side = side == 1 ? 1 : 0;
    pe.editor_team = team;
    const league_team* club = league_team_at(team);
    // Clears the shown-only values as well, since the loop below sets no more than E0 to E5.
    for (int32_t e = 0; e < EDIT_VALUES; ++e) pe.team_rating_values[e] = 0;
    for (int32_t e = 0; e <= E_HEIGHT; ++e)
        pe.team_rating_values[e] = team_attribute_mean(club, static_cast<TeamMean>(e), 0, SQUAD_POSITIONS);
    pe.team_rating_values[E_OVERALL] = overall_from_rated(pe.team_rating_values);
    if (training()) {
        // The team's own values form the head of the side's record; the players' entries follow
        // from fill_slide_records.
        std::memcpy(pe.slide_records[pe.editor_side], pe.team_rating_values, sizeof pe.team_rating_values);
        fill_slide_records(pe.editor_side, team);
    }
    std::memcpy(pe.slider_values, pe.team_rating_values, sizeof pe.slider_values);
    std::memcpy(pe.shown_values, pe.team_rating_values, sizeof pe.shown_values);
    std::memcpy(pe.previous_values, pe.team_rating_values, sizeof pe.previous_values);
}

// Copies the players' present values into the side's entries, with zeros for an empty row. Only E0
// to E5 of an entry are touched; slide_db_fault expects 0 in the others.
void fill_slide_records(int32_t side, int32_t team)
{
    ensure_player_order();
    for (int32_t k = 0; k < SQUAD_POSITIONS; ++k) {
        const league_player* p = listed_player(team, k);
        for (int32_t e = 0; e <= E_HEIGHT; ++e) entry(side, k)[e] = player_edit_value(p, e);
    }
}

// The way back from fill_slide_records: entries to players. A row without a player passes null on,
// which set_player_edit_value ignores.
void store_slide_records(int32_t side, int32_t team)
{
    league_team* club = league_team_at(team);
    if (!club) return;
    for (int32_t k = 0; k < SQUAD_POSITIONS; ++k) {
        const int32_t index = pe.player_list_order[pe.editor_team][k];
        league_player* p = index >= 0 && index < LEAGUE_PLAYERS ? club->players[index] : nullptr;
        for (int32_t e = 0; e <= E_HEIGHT; ++e) set_player_edit_value(p, e, entry(side, k)[e]);
    }
}

void apply_slide_entries() { store_slide_records(pe.editor_side, pe.editor_team); }

void apply_slide_record(const uint8_t* buffer)
{
    apply_slide_record_to(buffer, game_settings.home_team, game_settings.away_team, pe.editor_player);
}

// player counts from one and picks that row on both sides; 0 or less takes the whole-team range.
// Entry k goes straight to the club's player k, which agrees with the list order as
// build_player_order sets it. A side without a club is skipped and the other still applied.
void apply_slide_record_to(const uint8_t* buffer, int32_t home_team, int32_t away_team, int32_t player)
{
    if (!buffer) return;
    // Reads a 32-bit value low byte first, whatever the byte order or alignment of the host. The
    // top byte is made unsigned before the shift, so that a negative value does not overflow an
    // int on the way.
    auto word = [&](int32_t side, int32_t i) {
        const uint8_t* b = buffer + side * SLIDE_RECORD_BYTES + 4 * i;
        return static_cast<int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
    };
    for (int32_t side = 0; side < 2; ++side) {
        league_team* club = league_team_at(side == 0 ? home_team : away_team);
        if (!club) continue;
        // One player, or the first eighteen of a whole team.
        const int32_t first = player >= 1 ? player - 1 : 0;
        const int32_t end = player >= 1 ? player : GROUND_MEN;
        for (int32_t k = first; k < end && k < SQUAD_POSITIONS; ++k)
            for (int32_t e = 0; e <= E_HEIGHT; ++e)
                set_player_edit_value(club->players[k], e, word(side, SLIDE_ENTRY_VALUES * (1 + k) + e));
    }
}

// Returns the first fault as a phrase for the caller's message, or an empty string. The size is
// tested first because the reads below depend on it. The team's own values in entry 0 are not
// examined. A speed of 40 passes, 41 is reported.
std::string slide_db_fault(const uint8_t* data, size_t size)
{
    if (!data || size != SLIDE_DB_BYTES)
        return "the file holds " + std::to_string(data ? size : 0) + " bytes, not " + std::to_string(SLIDE_DB_BYTES);
    for (int32_t side = 0; side < 2; ++side)
        for (int32_t k = 0; k < SQUAD_POSITIONS; ++k)
            for (int32_t e = 0; e < SLIDE_ENTRY_VALUES; ++e) {
                const uint8_t* b = data + side * SLIDE_RECORD_BYTES + 4 * (SLIDE_ENTRY_VALUES * (1 + k) + e);
                const int32_t v = static_cast<int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
                // E0..E5 within their sliders' ranges; the unused values are 0.
                if (e <= E_HEIGHT ? v < k_minimum[e] || v > k_maximum[e] : v != 0)
                    return std::string(side ? "the away" : "the home") + " record's player " + std::to_string(k) +
                           " has value " + std::to_string(e) + " at " + std::to_string(v) +
                           (e <= E_HEIGHT ? ", outside its slider's range" : ", where 0 belongs");
            }
    return {};
}

bool slide_db_valid(const uint8_t* data, size_t size) { return slide_db_fault(data, size).empty(); }

// Nothing is applied until the size, the ranges and the check have all passed, so a refused file
// leaves the players as they were. A missing club or a file that cannot be read returns false
// without a report; a fault in the content is reported.
bool load_slide_db(int32_t home_team, int32_t away_team, uint32_t check)
{
    std::vector<uint8_t> bytes;
    if (!league_team_at(home_team) || !league_team_at(away_team)) return false;
    if (!read_slide_db(bytes)) return false;
    std::string fault = slide_db_fault(bytes.data(), bytes.size());
    // A file written for other clubs than its owners' note says is not theirs.
    if (fault.empty() && slide_db_check(bytes.data(), bytes.size()) != check)
        fault = std::string("its check does not match the one ") + NAME_DB_FILE + " keeps for it: it was not written "
                "with those names";
    if (!fault.empty()) {
        report_refused_file("load_slide_db", database_file_path(SLIDE_DB_FILE), fault + "; no training edit comes back");
        return false;
    }
    // Player 0 asks for the whole-team range, not a single row.
    apply_slide_record_to(bytes.data(), home_team, away_team, 0);
    return true;
}

// Writes both records low byte first, the order that apply_slide_record_to and slide_db_fault
// read. out must have room for two records of SLIDE_RECORD_BYTES.
void slide_records_to_bytes(uint8_t* out)
{
    for (int32_t side = 0; side < 2; ++side)
        for (int32_t i = 0; i < SLIDE_RECORD_WORDS; ++i) {
            const uint32_t v = static_cast<uint32_t>(pe.slide_records[side][i]);
            uint8_t* b = out + side * SLIDE_RECORD_BYTES + 4 * i;
            b[0] = static_cast<uint8_t>(v), b[1] = static_cast<uint8_t>(v >> 8);
            b[2] = static_cast<uint8_t>(v >> 16), b[3] = static_cast<uint8_t>(v >> 24);
        }
}

void team_attribute_averages(int32_t team, int32_t player)
{
    int32_t v[EDIT_VALUES] = {};
    if (player <= 0) {
        for (int32_t e = 0; e < E_OVERALL; ++e) {
            int32_t sum = 0;
            for (int32_t k = 0; k < SQUAD_POSITIONS; ++k) sum += player_edit_value(listed_player(team, k), e);
            // The divisor is the full squad size, so an empty row counts as 0, and the fraction is
            // dropped.
            v[e] = sum / SQUAD_POSITIONS;
        }
    } else {
        // Player n is the n-th listed, counted from one.
        const league_player* p = listed_player(team, player - 1);
        for (int32_t e = 0; e < E_OVERALL; ++e) v[e] = player_edit_value(p, e);
    }
    // A plain mean, not the scale of overall_from_rated: five values in training, six with height
    // otherwise.
    v[E_OVERALL] = training()
                       ? (v[E_SPEED] + v[E_KICKING] + v[E_HANDBALL] + v[E_TACKLING] + v[E_STRENGTH]) / 5
                       : (v[E_SPEED] + v[E_KICKING] + v[E_HANDBALL] + v[E_TACKLING] + v[E_STRENGTH] + v[E_HEIGHT]) / 6;
    std::memcpy(pe.shown_values, v, sizeof v);
    // Sliders must jump to the new values at once. Outside training slider_values is left alone,
    // and player_editor_frame lets the bars glide to shown_values.
    if (training()) std::memcpy(pe.slider_values, v, sizeof v);
}

// The list order is simply the squad order. Each player is also matched to the first built-in name
// of the team that equals his, which happens only when those names are loaded; without a match the
// earlier index stays.
void build_player_order()
{
    pe.order_built = 1;
    for (int32_t t = 0; t < LEAGUE_TEAMS; ++t) {
        const league_team* club = league_team_at(t);
        for (int32_t k = 0; k < SQUAD_POSITIONS; ++k) {
            pe.player_list_order[t][k] = static_cast<int8_t>(k);
            const league_player* p = club ? club->players[k] : nullptr;
            if (!p || !original_names_loaded) continue;
            for (int32_t n = 0; n < SQUAD_POSITIONS; ++n)
                if (std::strncmp(player_name(p), original_names[t][n], PLAYER_NAME_SIZE) == 0) {
                    pe.original_name_index[t][k] = static_cast<uint8_t>(n);
                    break;
                }
        }
    }
}

// Keeps the values from before a move, once, until the flag is dropped. Further presses on the
// overall then scale from the same start, so rounding does not build up, and going back to the old
// overall gives the old values.
void take_snapshot()
{
    if (pe.snapshot_taken) return;
    pe.snapshot_taken = 1;
    std::memcpy(pe.previous_values, pe.slider_values, sizeof pe.previous_values);
}

// As take_snapshot, and it also keeps every listed player's entry, since a team slider moves them
// all. The entries come from the side's record, which must be up to date; team_slider_moved
// refills it after each move.
void take_team_snapshot()
{
    if (pe.snapshot_taken) return;
    pe.snapshot_taken = 1;
    std::memcpy(pe.slide_records[pe.editor_side], pe.slider_values, sizeof pe.slider_values);
    std::memcpy(pe.previous_values, pe.slider_values, sizeof pe.previous_values);
    for (int32_t k = 0; k < SQUAD_POSITIONS; ++k)
        std::memcpy(pe.player_snapshot[k], entry(pe.editor_side, k), sizeof pe.player_snapshot[k]);
}

namespace {

// E0..E4 follow the overall from their previous values.
void follow_overall()
{
    // Each value covers the same share of its remaining range as the overall does of its own. With
    // speed at 30 in 22 to 40, an overall moved halfway to its maximum gives 30 + 5 = 35; halfway
    // to its minimum gives 30 - 4 = 26. Multiplying before dividing keeps the integer result
    // close.
    const int32_t previous = pe.previous_values[E_OVERALL], now = pe.slider_values[E_OVERALL];
    const int32_t d = now - previous;
    for (int32_t e = 0; e <= E_STRENGTH; ++e) {
        const int32_t p = pe.previous_values[e];
        if (now <= previous) pe.slider_values[e] = p + d * (p - pe.minimum[e]) / divisor_or_one(previous - OVERALL_MIN);
        else pe.slider_values[e] = p + d * (pe.maximum[e] - p) / divisor_or_one(OVERALL_MAX - previous);
    }
}

} // namespace

// Changes the slider values only; player_editor_frame then writes them to the chosen player.
void rescale_from_overall()
{
    follow_overall();
    redraw_column();
    std::memcpy(pe.shown_values, pe.slider_values, sizeof pe.shown_values);
}

// Moves each player from his snapshot by the share of the range that the team value covered, so
// those within the limits stay within them. For kicking, 0 to 255, a team value raised from 100 to
// 150 takes a player at 200 to 200 + 55 * 50 / 155 = 217; lowered from 100 to 50, it takes him to
// 200 - 200 * 50 / 100 = 100.
void rescale_players(int32_t e, int32_t old_value, int32_t new_value)
{
    const int32_t lo = pe.minimum[e], hi = pe.maximum[e];
    for (int32_t k = 0; k < SQUAD_POSITIONS; ++k) {
        const int32_t s = pe.player_snapshot[k][e];
        const int32_t value = new_value > old_value ? s + (hi - s) * (new_value - old_value) / divisor_or_one(hi - old_value)
                                                    : s + (s - lo) * (new_value - old_value) / divisor_or_one(old_value - lo);
        set_player_edit_value(listed_player(pe.editor_team, k), e, value);
    }
}

void team_slider_moved(int32_t slot)
{
    // The overall follows the six others, but is left as set when it is the slider that moved.
    if (slot != 6) pe.slider_values[E_OVERALL] = overall_from_rated(pe.slider_values);
    if (slot >= 0 && slot <= 5) {
        rescale_players(slot, pe.previous_values[slot], pe.slider_values[slot]);
        // Dropped, so that the next press takes the values just reached as its start.
        pe.snapshot_taken = 0;
    } else if (slot == 6) {
        follow_overall();
        for (int32_t e = 0; e <= E_STRENGTH; ++e) rescale_players(e, pe.previous_values[e], pe.slider_values[e]);
        // Kept up, so that repeated moves of the overall scale from one start, and
        // player_editor_frame does not replace the chosen overall with the computed one.
        pe.snapshot_taken = 1;
    }
    // The side's record follows the players, for the file and the next snapshot.
    fill_slide_records(pe.editor_side, pe.editor_team);
    std::memcpy(pe.shown_values, pe.slider_values, sizeof pe.shown_values);
    redraw_column();
}

control* create_attribute_slider(int32_t slot, int32_t* value, int32_t minimum, int32_t maximum, int32_t x, int32_t y,
                                 IconFn on_press, IconFn on_release)
{
    if (!pe.slider_list) create_list(&pe.slider_list);
    control* t = new_slider_template(value, minimum, maximum, x, y, (maximum - minimum) / 30);
    // The press handler sits where a thumb is taken or an arrow gets the focus, before the value
    // changes, so a snapshot holds the old values. The release handler runs on each drag, page,
    // click or repeat.
    A_SLIDER_CONTROL::Callbacks& cb = slider_record(t)->callbacks;
    cb.thumb_taken = on_press;
    cb.decrease_focused = cb.increase_focused = on_press;
    cb.thumb_dragged = cb.paged_up = cb.paged_down = on_release;
    cb.decrease_clicked = cb.increase_clicked = cb.decrease_repeat = cb.increase_repeat = on_release;
    // slider_list holds the control; pe.sliders keeps a pointer for redrawing, and only for slots
    // 0 to 6.
    control* c = add_from_template(pe.slider_list, nullptr, t);
    if (slot >= 0 && slot < 7) pe.sliders[slot] = c;
    return c;
}

// Gives the listed players their new names, rebuilds the team's mask of changed names and saves.
// Order, mask and built-in names go by the editor's team, while the players come from the match's
// own team in training. A null name leaves that player alone.
void commit_name_edits(const char* const names[SQUAD_POSITIONS])
{
    const int32_t team = pe.editor_team;
    if (team < 0 || team >= LEAGUE_TEAMS || !names) return;
    // The mask is built from nothing on each commit, so a name set back to the built-in one loses
    // its bit. Row 3 alone changed gives 1 << 3 = 8.
    team_name_change_buffer[team] = 0;
    const int32_t target = side_team_for_commit(pe.editor_side);
    for (int32_t k = 0; k < SQUAD_POSITIONS; ++k) {
        league_team* club = league_team_at(target);
        const int32_t index = pe.player_list_order[team][k];
        league_player* p = club && index >= 0 && index < LEAGUE_PLAYERS ? club->players[index] : nullptr;
        if (!p || !names[k]) continue;
        set_player_name(p, names[k]);
        // Only the first sixteen listed players have a bit.
        if (k < 16 && std::strncmp(player_name(p), original_names[team][k], PLAYER_NAME_SIZE) != 0)
            team_name_change_buffer[team] = static_cast<uint16_t>(team_name_change_buffer[team] | 1u << k);
    }
    if (!training()) {
        // The masks and the names go to their files at once, so that they outlast the run.
        save_name_edits();
        return;
    }
    const int32_t home = side_team_for_commit(0), away = side_team_for_commit(1);
    if (!league_team_at(home) || !league_team_at(away)) {
        // Without both clubs no slide file is written, and the owners' note is saved naming no
        // team.
        slide_db_owner = {{-1, -1}, 0};
        save_name_edits();
        return;
    }
    // The records as the two clubs now stand, so that the file holds every
    // edit of the session, whichever slider or page made it.
    fill_slide_records(0, home);
    fill_slide_records(1, away);
    uint8_t bytes[SLIDE_DB_BYTES];
    slide_records_to_bytes(bytes);
    // The owners' note goes first: should the records then fail to be
    // written, its check no longer matches the file that is there.
    slide_db_owner = {{static_cast<int8_t>(home), static_cast<int8_t>(away)}, slide_db_check(bytes, sizeof bytes)};
    save_name_edits();
    write_slide_db(bytes);
}

// Exchanges the name and the two bytes after it, 34 of the 36; the last two bytes of each entry
// stay where they are.
void swap_name_entries(uint8_t* a, uint8_t* b)
{
    uint8_t keep[NAME_BYTES + 2];
    std::memcpy(keep, a, sizeof keep);
    std::memcpy(a, b, sizeof keep);
    std::memcpy(b, keep, sizeof keep);
}

// The last two bytes of the target come from last_two, not from the source. The source loses its
// name only. The entries must be different ones, as memcpy does not allow overlap.
void move_name_entry(uint8_t* to, uint8_t* from, uint8_t last_two[2])
{
    std::memcpy(to, from, NAME_BYTES + 2);
    to[NAME_BYTES + 2] = last_two[0];
    to[NAME_BYTES + 3] = last_two[1];
    std::memset(from, 0, NAME_BYTES);
}

void remove_name_entry(uint8_t* entries, int32_t* count, int32_t n)
{
    if (!entries || !count || n < 0 || n >= *count) return;
    // Closes the gap; the ranges overlap, hence memmove. Removing entry 1 of 5 moves 3 entries,
    // 108 bytes, one place down.
    std::memmove(entries + ENTRY_BYTES * n, entries + ENTRY_BYTES * (n + 1), static_cast<size_t>(ENTRY_BYTES * (*count - n - 1)));
    --*count;
    // The count is already lowered, so this clears the name in the place that the last entry left.
    std::memset(entries + ENTRY_BYTES * *count, 0, NAME_BYTES);
}

void player_editor_open(menu_screen* screen)
{
    pe.snapshot_taken = 0;
    // Outside training the default action leaves the screen; in training there is none.
    front_end_state.default_action = training() ? nullptr : editor_exit;
    if (menu_icon* apply = screen->entries[3].copy) {
        // The copy on the screen is changed, not the template, so each opening has to set or clear
        // the hidden flag for the present game type.
        if (!training()) apply->flags |= ICON_HIDDEN;
        else apply->flags &= static_cast<uint16_t>(~ICON_HIDDEN);
        update_icon(apply);
    }
    input_reset();
    // The limits must stand before build_column, which hands them to the bars and sliders.
    std::memcpy(pe.minimum, k_minimum, sizeof pe.minimum);
    std::memcpy(pe.maximum, k_maximum, sizeof pe.maximum);
    std::snprintf(g_team_text, sizeof g_team_text, "%s", pe.editor_team >= 0 && pe.editor_team < 16 ? get_text(pe.editor_team) : "");
    if (menu_icon* name = screen->entries[1].copy) update_icon(name);
    // The screen opens on the whole team, with no plate marked.
    pe.editor_player = 0;
    pe.shown_values[E_OVERALL] = training() ? overall_from_rated(pe.shown_values)
                                            : (pe.shown_values[0] + pe.shown_values[1] + pe.shown_values[2] +
                                               pe.shown_values[3] + pe.shown_values[4] + pe.shown_values[5]) / 6;
    std::memcpy(pe.slider_values, pe.shown_values, sizeof pe.slider_values);
    build_column();
    // Loaded before the plates are built, because they draw from this set.
    load_animation_set(HANDLE_EDITOR, EDITOR_SET);
    build_player_list();
    pe.header = add_screen_text(g_header_template, PLATE_X, PLATE_Y - 32);
    if (training()) {
        pe.training_texts[0] = add_screen_text(g_training_templates[0], 40, 268);
        pe.training_texts[1] = add_screen_text(g_training_templates[1], 40, 290);
    }
    // One pass now, so that the column is up to date before the first regular frame.
    player_editor_frame(screen);
}

void player_editor_frame(menu_screen*)
{
    read_keyboard_controller();
    update_control_list(pe.controls);
    update_control_list(pe.slider_list);
    if (!training()) {
        for (int32_t slot = 0; slot < 7; ++slot) {
            const int32_t e = SLIDER_VALUE_SLOT[slot];
            // Each bar closes in on its shown value by its own step: speed by 1 a frame, kicking
            // by 10.
            pe.slider_values[e] = approach_value(pe.slider_values[e], pe.shown_values[e], k_glide[slot]);
        }
    } else {
        // With a snapshot held, the overall is the one the user set and must not be computed over.
        if (!pe.snapshot_taken) pe.slider_values[E_OVERALL] = overall_from_rated(pe.slider_values);
        // Writes the sliders to the chosen player on each frame. Whole-team edits are not written
        // here; team_slider_moved has already scaled every player.
        if (pe.editor_player >= 1) {
            league_player* p = listed_player(pe.editor_team, pe.selected_list_player);
            for (int32_t e = 0; e <= E_HEIGHT; ++e) set_player_edit_value(p, e, pe.slider_values[e]);
        }
    }
    redraw_column();
}

void player_editor_first_team_frame(menu_screen* screen)
{
    pe.editor_team = 0;
    pe.selected_list_player = 3;
    player_editor_frame(screen);
}

// The same plain means as in team_attribute_averages, taken from a record's first six values; the
// seventh is not read.
int32_t rating_record_overall(const int32_t record[7])
{
    if (training()) return (record[0] + record[1] + record[2] + record[3] + record[4]) / 5;
    return (record[0] + record[1] + record[2] + record[3] + record[4] + record[5]) / 6;
}

// n counts from zero. The old mark is cleared first, while editor_player still tells which row has
// it. Picking the chosen player again goes back to the whole team.
void pick_list_icon(int32_t n)
{
    if (n < 0 || n >= EDITOR_ROWS) return;
    if (pe.editor_player >= 1) clear_row_highlight(pe.editor_player - 1);
    if (pe.editor_player == n + 1) {
        choose_player(0);
        return;
    }
    choose_player(n + 1);
    set_row_highlight(n);
}

// The plates go before the animation set they draw from, and the default action is cleared so that
// it does not outlive the screen.
void player_editor_close(menu_screen*)
{
    for (menu_icon*& text : pe.training_texts) remove_screen_icon(text);
    remove_screen_icon(pe.header);
    free_row_icons();
    free_animation_set(HANDLE_EDITOR);
    free_column();
    front_end_state.default_action = nullptr;
}

void prepare_player_editor()
{
    prepare_control_templates();
    common_button_templates(&g_done, nullptr, nullptr);
    // Names first: build_player_order skips the matching when they are not loaded.
    if (!original_names_loaded) load_original_names();
    build_player_order();
}

// Icons and controls are freed before the state is replaced, since the assignment would lose the
// pointers to them. The list order and the limits are then set again, so that players can be
// listed before the editor is prepared.
void reset_player_editor()
{
    for (menu_icon*& text : pe.training_texts) remove_screen_icon(text);
    remove_screen_icon(pe.header);
    free_row_icons();
    free_column();
    pe = PlayerEditor{};
    for (int32_t t = 0; t < LEAGUE_TEAMS; ++t)
        for (int32_t k = 0; k < SQUAD_POSITIONS; ++k) pe.player_list_order[t][k] = static_cast<int8_t>(k);
    std::memcpy(pe.minimum, k_minimum, sizeof pe.minimum);
    std::memcpy(pe.maximum, k_maximum, sizeof pe.maximum);
}
