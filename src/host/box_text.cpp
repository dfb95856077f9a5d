#include "host/box_text.h"

#include <algorithm>

namespace {

// A line of words narrower than this is no help: a box squeezed into less
// room than that shows past it.
constexpr int NARROWEST_LINE = 160;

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

} // namespace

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
