#include "host/box_text.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// A line of words narrower than this is no help: a box squeezed into less
// room than that shows past it.
constexpr int NARROWEST_LINE = 160;
// Nor is a box of fewer lines than this.
constexpr int FEWEST_LINES = 3;
// How far a box stands clear of the screen's top and bottom, in lines:
// room for a window manager's title bar over it.
constexpr int CLEAR_LINES = 1;

// What stands for the words a box leaves out; the box's own words for it.
constexpr char LEFT_OUT[] = "...";
constexpr char WHOLE_MESSAGE_ELSEWHERE[] = "(The whole message is on the standard error.)";
std::string lines_left_out(size_t count)
{
    return "(" + std::to_string(count) + " lines left out here: the whole message is on the standard error.)";
}

// Where the character after the one at `at` begins (UTF-8).
size_t next_character(const std::string& s, size_t at)
{
    ++at;
    while (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) ++at;
    return at;
}

// How much of the word's start fits the width: whole characters, and one
// at the least, so that a line is never left empty.
size_t fitting_start(const std::string& word, int width, const HostBoxMeasure& measure)
{
    size_t fits = 0;
    for (size_t end = next_character(word, 0); end <= word.size(); end = next_character(word, end)) {
        if (fits > 0 && measure(word.substr(0, end)) > width) break;
        fits = end;
        if (end == word.size()) break;
    }
    return fits;
}

// One of the message's own lines, laid out onto `out`.
void wrap_line(const std::string& line, int width, const HostBoxMeasure& measure, std::string& out)
{
    std::string current;
    bool started = false; // `current` holds a word, if an empty one (two spaces in a row)
    for (size_t at = 0; at <= line.size();) {
        size_t space = line.find(' ', at);
        if (space == std::string::npos) space = line.size();
        std::string word = line.substr(at, space - at);
        for (;;) {
            const std::string joined = started ? current + " " + word : word;
            if (word.empty() && !started) {
                started = true;
                break;
            }
            if (measure(joined) <= width) {
                current = joined;
                started = true;
                break;
            }
            if (started) {
                out += current;
                out += '\n';
                current.clear();
                started = false;
                continue;
            }
            // Wider than a line alone (a path, say): as much as fits, and
            // the rest begins the next line.
            const size_t fits = fitting_start(word, width, measure);
            out.append(word, 0, fits);
            out += '\n';
            word.erase(0, fits);
        }
        at = space + 1;
    }
    out += current;
}

// The lines a box shows of the text: a line end at its very end begins none.
size_t shown_lines(const std::string& laid_out)
{
    if (laid_out.empty()) return 0;
    const size_t ends = static_cast<size_t>(std::count(laid_out.begin(), laid_out.end(), '\n'));
    return laid_out.back() == '\n' ? ends : ends + 1;
}

std::vector<std::string> lines_of(const std::string& laid_out)
{
    std::vector<std::string> lines;
    for (size_t start = 0; start < laid_out.size();) {
        const size_t end = laid_out.find('\n', start);
        lines.push_back(laid_out.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// The words of the text (between spaces and line ends) wider than a line,
// each once, the widest first.
std::vector<std::string> words_wider_than(const std::string& text, int width, const HostBoxMeasure& measure)
{
    std::vector<std::pair<int, std::string>> wide;
    for (size_t at = 0; at <= text.size();) {
        size_t end = text.find_first_of(" \n", at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        const bool seen = std::any_of(wide.begin(), wide.end(), [&](const auto& w) { return w.second == word; });
        if (!seen)
            if (const int w = measure(word); w > width) wide.emplace_back(w, std::move(word));
        at = end + 1;
    }
    std::stable_sort(wide.begin(), wide.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> words;
    for (auto& w : wide) words.push_back(std::move(w.second));
    return words;
}

// The word with its middle left out: as much of its start and of its end,
// in whole characters, as fit `lines` lines of the width about LEFT_OUT.
std::string shortened(const std::string& word, int width, size_t lines, const HostBoxMeasure& measure)
{
    std::vector<size_t> starts; // where each character begins, then the word's end
    for (size_t at = 0; at < word.size(); at = next_character(word, at)) starts.push_back(at);
    const size_t characters = starts.size();
    starts.push_back(word.size());
    if (characters <= 2) return word;
    const auto keeping = [&](size_t kept) {
        return word.substr(0, starts[(kept + 1) / 2]) + LEFT_OUT + word.substr(starts[characters - kept / 2]);
    };
    // Two characters kept at the least; the whole word takes more lines.
    size_t fits = 2, over = characters;
    while (over - fits > 1) {
        const size_t kept = (fits + over) / 2;
        (shown_lines(host_wrap_box_text(keeping(kept), width, measure)) <= lines ? fits : over) = kept;
    }
    return keeping(fits);
}

// The text with every word that is `word` put as `shorter`.
std::string with_word_put(const std::string& text, const std::string& word, const std::string& shorter)
{
    std::string out;
    for (size_t at = 0;;) {
        const size_t end = text.find_first_of(" \n", at);
        const std::string found = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        out += found == word ? shorter : found;
        if (end == std::string::npos) return out;
        out += text[end];
        at = end + 1;
    }
}

// The laid-out lines in `most_lines` lines at the most: those in the middle
// left out, a note in their place.
std::string without_middle_lines(const std::string& laid_out, int width, size_t most_lines,
                                 const HostBoxMeasure& measure)
{
    const std::vector<std::string> lines = lines_of(laid_out);
    std::string note;
    size_t kept = 0;
    // The note's own lines, which its count may change, then the count again.
    for (size_t note_lines = 1, last = 0; note_lines != last;) {
        last = note_lines;
        kept = most_lines > note_lines ? most_lines - note_lines : 1;
        note = host_wrap_box_text(lines_left_out(lines.size() - kept), width, measure);
        note_lines = shown_lines(note);
    }
    const size_t head = (kept + 1) / 2, tail = kept - head;
    std::string out;
    for (size_t i = 0; i < head; ++i) out += lines[i] + "\n";
    out += note;
    for (size_t i = lines.size() - tail; i < lines.size(); ++i) out += "\n" + lines[i];
    return out;
}

} // namespace

int host_box_top(const HostBoxPlace& place, int box_height) { return place.anchor_y + (place.over - box_height) / 3; }

int host_box_most_lines(const HostBoxPlace& place, int line_height, int words_height)
{
    const int clear = CLEAR_LINES * line_height;
    const auto fits = [&](int lines) {
        const int height = host_box_height(lines, line_height, words_height);
        const int top = host_box_top(place, height);
        return top >= clear && top + height <= place.screen_height - clear;
    };
    // Each line more makes the box taller, its top higher and its foot lower.
    constexpr int NO_LIMIT = 1 << 20;
    int most = FEWEST_LINES;
    while (most < NO_LIMIT && fits(most + 1)) ++most;
    return most;
}

int host_box_line_width(int room, int line_height)
{
    return std::max(room * 3 / 4 - 2 * line_height, NARROWEST_LINE);
}

std::string host_wrap_box_text(const std::string& text, int width, const HostBoxMeasure& measure)
{
    std::string out;
    for (size_t start = 0;;) {
        const size_t end = text.find('\n', start);
        wrap_line(text.substr(start, end == std::string::npos ? std::string::npos : end - start), width, measure,
                  out);
        if (end == std::string::npos) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

std::string host_fit_box_text(const std::string& text, int width, int most_lines, const HostBoxMeasure& measure)
{
    const size_t most = static_cast<size_t>(std::max(most_lines, FEWEST_LINES));
    std::string laid_out = host_wrap_box_text(text, width, measure);
    if (shown_lines(laid_out) <= most) return laid_out;
    // Shortened, the words end with the message's last line, the note under it.
    std::string shorter = text;
    if (!shorter.empty() && shorter.back() == '\n') shorter.pop_back();
    const std::string note = host_wrap_box_text(WHOLE_MESSAGE_ELSEWHERE, width, measure);
    const size_t room = most > shown_lines(note) ? most - shown_lines(note) : 1;
    laid_out = host_wrap_box_text(shorter, width, measure);
    for (const std::string& word : words_wider_than(shorter, width, measure)) {
        // As many lines fewer as there are too many, one line left it at the
        // least; the words after it may not move up as far.
        size_t keeps = shown_lines(host_wrap_box_text(word, width, measure));
        std::string tried;
        do {
            const size_t too_many = shown_lines(laid_out) - room;
            keeps = keeps > too_many + 1 ? keeps - too_many : 1;
            tried = with_word_put(shorter, word, shortened(word, width, keeps, measure));
            laid_out = host_wrap_box_text(tried, width, measure);
            if (shown_lines(laid_out) <= room) return laid_out + "\n" + note;
        } while (keeps > 1);
        shorter = tried;
    }
    return without_middle_lines(laid_out, width, most, measure);
}

std::string host_lay_out_box_text(const std::string& text, const HostBoxPlace& place, int line_height,
                                  int words_height, const HostBoxMeasure& measure)
{
    const int centre = std::clamp(place.centre_x, 0, std::max(place.screen_width, 0));
    const int room = 2 * std::min(centre, place.screen_width - centre);
    return host_fit_box_text(text, host_box_line_width(room, line_height),
                             host_box_most_lines(place, line_height, words_height), measure);
}

int host_box_guessed_width(const std::string& line)
{
    int characters = 0;
    for (size_t at = 0; at < line.size(); at = next_character(line, at)) ++characters;
    return characters * HOST_BOX_GUESSED_CHARACTER_WIDTH;
}

std::string host_lay_out_box_text_unmeasured(const std::string& text, const HostBoxPlace& place)
{
    return host_lay_out_box_text(text, place, HOST_BOX_GUESSED_WORDS_HEIGHT + HOST_BOX_LINE_GAP,
                                 HOST_BOX_GUESSED_WORDS_HEIGHT, host_box_guessed_width);
}
