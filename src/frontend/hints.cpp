/*
 * Shows the hints file as a list of lines, on a front end screen and on one inside the game. At
 * each opening the file's bytes are joined into paragraphs, wrapped to at most MAX_TEXT_LINES
 * lines and turned into one string control a line. Only the in-game screen marks headings. The
 * list and the line for a missing file live in hints_state until closing frees both.
 * prepare_hints_screens has to run before either screen opens, as it fills the button icons.
 */
#include "frontend/hints.h"
#include "frontend/menu_pictures.h"

#include "frontend/control_events.h"
#include "frontend/front_end_state.h"
#include "frontend/screen_templates.h"
#include "frontend/settings_screens.h"
#include "match/match_records.h"
#include "platform/controllers.h"
#include "platform/files.h"
#include "platform/language.h"
#include "platform/memory.h"
#include "screen/fonts.h"

#include <cstring>
#include <vector>

HintsState hints_state;
const char* in_game_menu_pictures[2];
int32_t match_stage;

namespace {

constexpr uint32_t READ_PIECE = 256;
constexpr uint32_t RUN_ON_LENGTH = 53;
constexpr uint32_t MISSING_LINE_BYTES = 256;
// Numbers of wrapped lines, counted from 0, not lines of the file: a change of text, font or width
// means a new table.
const int32_t k_heading_lines[] = {0, 7, 22, 33, 55, 65, 74};

menu_icon g_back_two, g_back_one, g_picture;
menu_icon g_front_title = text_template("KOB 99 - Hints And Tips", 3);
menu_icon g_in_game_title = text_template("Hints And Tips", 3);
menu_screen_entry g_front_entries[2] = {{1, &g_back_two, 50, 450, nullptr}, {0, &g_front_title, 20, 20, nullptr}};
menu_screen_entry g_in_game_entries[4] = {
    {0, &g_picture, -60, 55, nullptr},
    {0, &g_picture, 1596, 436, nullptr},
    {0, &g_in_game_title, 20, 20, nullptr},
    {1, &g_back_one, 560, 450, nullptr},
};
constexpr const char* const* k_front_pictures = MENU_PICTURES[MENU_PICTURE_HINTS];
constexpr const char* const* k_in_game_pictures = MENU_PICTURES[MENU_PICTURE_IN_GAME_HINTS];

bool is_heading(int32_t line)
{
    for (int32_t h : k_heading_lines)
        if (h == line) return true;
    return false;
}

void build_list(char** lines, int32_t count, bool headings)
{
    if (!hints_state.controls) create_list(&hints_state.controls);
    control* t = nullptr;
    create_control(CONTROL_LIST, &t);
    A_LIST_CONTROL* l = list_record(t);
    l->settings.clip_window = 1;
    l->settings.window = {130, 130, 380, 530};
    l->settings.x = 130, l->settings.y = 130;
    l->settings.item_spacing = 8;
    l->settings.vslider_x = 102, l->settings.vslider_y = 255;
    l->settings.hslider_x = 330, l->settings.hslider_y = 420;
    fill_scroll_slider_template(&l->display.hslider_template, false, ICON_FOCUSABLE, 5);
    fill_scroll_slider_template(&l->display.vslider_template, true, ICON_FOCUSABLE, 6);
    control* list = nullptr;
    create_control_from_template(hints_state.controls, nullptr, CONTROL_LIST, t, &list);
    // The list was made from the template, which can go now; the rows below are added to the new
    // list's own items.
    free_control_data(&t);
    for (int32_t i = 0; i < count; ++i) {
        control* st = nullptr;
        create_control(CONTROL_STRING, &st);
        A_STRING_CONTROL* s = string_record(st);
        set_string_control_styles(s, headings && is_heading(i) ? &heading_text_template : &body_text_template, nullptr);
        s->settings.text = lines[i];
        s->settings.max_length = 6;
        s->settings.blink_half_period = 10;
        control* row = nullptr;
        create_control_from_template(list_record(list)->settings.items, list, CONTROL_STRING, st, &row);
        free_control_data(&st);
    }
    draw_control_list(hints_state.controls);
}

// The layout of a prefix of the text: its lines, copied.
std::vector<std::string> lay_out(const std::string& text, size_t length)
{
    std::vector<std::string> out;
    if (length == 0) return out;
    char* lines[MAX_TEXT_LINES] = {};
    int32_t count = 0;
    format_text_lines(lines, &count, text.substr(0, length).c_str(), HINTS_WIDTH, HINTS_FONT);
    // Copied because free_text_lines lets go of the layout's lines; a null line becomes an empty
    // one so the numbering holds.
    for (int32_t i = 0; i < count; ++i) out.emplace_back(lines[i] ? lines[i] : "");
    if (count) free_text_lines();
    // The text's own last line feed ends no line.
    if (!out.empty() && !out.back().empty() && out.back().back() == '\n') out.back().pop_back();
    return out;
}

// Where paragraph k of the text ends (after its line feed).
size_t paragraph_end(const std::string& text, size_t k)
{
    // Two paragraphs of two letters, each with its feed, end at 3 and 6; a k past the last gives
    // the text's size, and k 0 gives 0.
    size_t at = 0;
    for (size_t i = 0; i < k && at < text.size(); ++i) {
        const size_t feed = text.find('\n', at);
        at = feed == std::string::npos ? text.size() : feed + 1;
    }
    return at;
}

// Reads, joins and wraps the file, then builds the list.
void read_and_build(bool headings)
{
    const char* name = data_path(HINTS_FILE);
    if (!file_exists(name)) {
        if (!hints_state.missing_line) hints_state.missing_line = static_cast<char*>(alloc_mem(MISSING_LINE_BYTES, "hints line"));
        std::strncpy(hints_state.missing_line, NO_HINTS_TEXT, MISSING_LINE_BYTES - 1);
        hints_state.missing_line[MISSING_LINE_BYTES - 1] = 0;
        char* line = hints_state.missing_line;
        build_list(&line, 1, headings);
        return;
    }
    std::string text;
    // An empty file is no hints at all, not a broken one.
    if (get_filelength(name) > 0) {
        uint32_t size = 0;
        uint8_t* data = load_file(name, &size);
        text = join_hints_text(data, size);
        free_mem(data);
    }
    const std::vector<std::string> wrapped = wrap_hints_text(text);
    // These pointers reach into wrapped, which must stay unchanged until build_list returns. An
    // empty text wraps to no lines and gives a list without rows.
    std::vector<char*> lines;
    for (const std::string& l : wrapped) lines.push_back(const_cast<char*>(l.c_str()));
    build_list(lines.data(), static_cast<int32_t>(lines.size()), headings);
}

void clear_hints()
{
    free_control_tree(&hints_state.controls);
    if (hints_state.missing_line) free_mem(hints_state.missing_line);
    // Nulled so that a second call, as from reset_hints, does not free the line twice.
    hints_state.missing_line = nullptr;
    front_end_state.default_action = nullptr;
}

} // namespace

menu_screen hints_screen = {2, SCREEN_MENU, k_front_pictures, nullptr, 0, &g_front_entries[0], hints_screen_open,
                            hints_screen_close, nullptr, nullptr, 0, 0, 0, 0, 0, 0, g_front_entries};
menu_screen in_game_hints_screen = {4, SCREEN_MENU, k_in_game_pictures, nullptr, 0, &g_in_game_entries[3], hints_open,
                                    hints_close, hints_frame, nullptr, 0, 0, 0, 0, 0, 0, g_in_game_entries};

// Drops carriage returns, turns control characters other than the line feed into blanks and keeps
// bytes of 128 and above.
std::string join_hints_text(const uint8_t* data, uint32_t size)
{
    std::string joined;
    std::string line;
    auto finish = [&](bool ended) {
        if (ended) line += '\n';
        // The size includes the feed: a line of 52 characters keeps it and ends a paragraph, one
        // of 53 gets a blank instead and runs on into the next. A line of 300 is read as 256 and
        // 44, and the 44 keep their feed.
        if (ended && line.size() > RUN_ON_LENGTH) line.back() = ' ';
        joined += line;
        line.clear();
    };
    for (uint32_t i = 0; i < size; ++i) {
        const uint8_t c = data[i];
        if (c == '\r') continue;
        if (c == '\n') {
            finish(true);
            continue;
        }
        line += static_cast<char>(c < 32 || c == 127 ? ' ' : c);
        if (line.size() == READ_PIECE) finish(false); // a longer line is read in pieces
    }
    if (!line.empty()) finish(false);
    return joined;
}

std::vector<std::string> wrap_hints_text(const std::string& text)
{
    // The layout crams what passes its last line into that line; only the
    // first 500 lines are shown, so the text is cut at a paragraph end
    // before that can happen.
    size_t paragraphs = 0;
    for (char c : text) paragraphs += c == '\n';
    if (text.empty() || text.back() != '\n') ++paragraphs;
    size_t k = paragraphs < static_cast<size_t>(MAX_TEXT_LINES) ? paragraphs : MAX_TEXT_LINES;
    std::vector<std::string> lines = lay_out(text, paragraph_end(text, k));
    // A result below the limit cannot have been crammed and stands as it is; a full one may have
    // been, so the cut is searched for.
    if (static_cast<int32_t>(lines.size()) < MAX_TEXT_LINES) return lines;
    // Halves the range until low and high are neighbours: from 0 and 500 it tries 250, then 375 if
    // 250 fits. The layout is repeated at each step, as a paragraph's line count is known only
    // after wrapping.
    size_t low = 0, high = k; // low paragraphs fit in fewer than 500 lines
    while (low + 1 < high) {
        const size_t mid = (low + high) / 2;
        if (static_cast<int32_t>(lay_out(text, paragraph_end(text, mid)).size()) < MAX_TEXT_LINES) low = mid;
        else high = mid;
    }
    const size_t cut = paragraph_end(text, low);
    lines = lay_out(text, cut);
    // The paragraph that did not fit is laid out alone and fills the room left: after 490 lines,
    // the first 10 of its 20 are shown.
    const std::vector<std::string> next = lay_out(text.substr(cut), paragraph_end(text.substr(cut), 1));
    for (const std::string& l : next) {
        if (static_cast<int32_t>(lines.size()) >= MAX_TEXT_LINES) break;
        lines.push_back(l);
    }
    return lines;
}

void prepare_hints_screens()
{
    prepare_control_templates();
    common_button_templates(nullptr, &g_back_two, &g_picture);
    g_picture.flags = 0x4000;
    // Copied after common_button_templates has filled g_back_two; the in-game button then differs
    // only in its result code.
    g_back_one = g_back_two;
    g_back_one.result_code = 1;
}

void load_hints_text() { read_and_build(false); }

void build_hints_list(char** lines, int32_t count) { build_list(lines, count, false); }
void build_hints_list_with_headings(char** lines, int32_t count) { build_list(lines, count, true); }

void hints_screen_open(menu_screen*)
{
    input_reset();
    screen_busy_flag = 0;
    load_hints_text();
    if (g_front_entries[0].copy) set_focus_icon(g_front_entries[0].copy);
}

// The front end's screen frees its list too: it is built at every opening.
void hints_screen_close(menu_screen*) { clear_hints(); }

void hints_open(menu_screen*)
{
    input_reset();
    front_end_state.default_action = nullptr;
    read_and_build(true);
}

void hints_frame(menu_screen*)
{
    // Keys are read before the list is updated, so the update can act on this frame's input.
    read_keyboard_controller();
    update_control_list(hints_state.controls);
}

void hints_close(menu_screen*) { clear_hints(); }

// Copies the pair of picture names for the present stage and game type, so it has to run again
// after either changes. The difficulty pictures need stage 0 and an exhibition or training game.
void choose_in_game_menu_picture()
{
    const bool difficulty = match_stage == 0 && (game_settings.game_type == GAME_EXHIBITION || game_settings.game_type == GAME_TRAINING);
    const MenuPicture picture = difficulty ? MENU_PICTURE_IN_GAME_MENU_DIFFICULTY : MENU_PICTURE_IN_GAME_MENU;
    in_game_menu_pictures[0] = MENU_PICTURES[picture][0];
    in_game_menu_pictures[1] = MENU_PICTURES[picture][1];
}

void reset_hints()
{
    clear_hints();
    match_stage = 0;
}
