// A message box's words laid out for the screen: every line inside it, the
// words as they were, broken at spaces and inside a word only where it must.
#include "host/box_text.h"
#include "host/host_test_hooks.h"
#include "host/paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A proportional font's measure, near the box's own on X: narrow and wide
// letters; each byte of a character of two, half of it.
int width_of(const std::string& line)
{
    int width = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (c >= 0x80)
            width += 4;
        else if (std::string("ijl.,:;'|! ()").find(static_cast<char>(c)) != std::string::npos)
            width += 3;
        else if (std::string("mwMW@").find(static_cast<char>(c)) != std::string::npos)
            width += 13;
        else
            width += 8;
    }
    return width;
}
constexpr int LINE_HEIGHT = 23;

std::vector<std::string> split(const std::string& text, char at)
{
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        const size_t end = text.find(at, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

std::string without_spaces(std::string s)
{
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\n'; }), s.end());
    return s;
}

// Whether the line holds whole UTF-8 characters only: each lead byte with
// as many bytes after it as it says.
bool whole_characters(const std::string& line)
{
    for (size_t i = 0; i < line.size();) {
        const unsigned char lead = static_cast<unsigned char>(line[i]);
        const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        if (length == 0 || i + length > line.size()) return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(line[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

TEST(BoxText, ALongMessageStandsInsideTheScreenWithItsWordsAsTheyWere)
{
    // The start's own words for a data folder that is not there.
    host_set_data_dir("/some/very/long/path/that/does/not/exist/at/all/with/more/of/it/still/to/come");
    const std::string no_data = host_data_dir_problem("front_en\\lang\\english.dat");
    host_set_data_dir("");
    ASSERT_NE(no_data.find("No game data was found in"), std::string::npos) << no_data;
    const std::string refused =
        "invalid anim file\nSub code: 0X0\n\n3d display\\pafs\\L_jog_nb.paf (\"/home/somebody/games/kob99/"
        "a folder with a long name/data/3d display/pafs/L_jog_nb.paf\"): track 0's position key 15 is at 1638350000 "
        "microseconds, past the last frame an animation can have (frame 255, 12750000 microseconds), and row 2 "
        "(JOG) is played by every man who jogs";
    std::string accents;
    for (int i = 0; i < 150; ++i) accents += "\xC3\xA9";
    const std::string one_long_path = "Cannot read \"/" + std::string(90, 'w') + "/" + accents + "\" now.";
    const struct {
        const char* what;
        std::string text;
    } messages[] = {
        {"no game data", no_data},
        {"a refused animation file", refused},
        {"a path wider than a line, with characters of two bytes", one_long_path},
        {"two spaces, and lines of its own that are empty", "Two  spaces here.\n\nAnd an empty line above."},
    };
    for (const int screen : {640, 1024}) {
        const int width = host_box_line_width(screen, LINE_HEIGHT);
        for (const auto& m : messages) {
            SCOPED_TRACE(std::string(m.what) + " on a screen " + std::to_string(screen) + " wide");
            const std::string laid_out = host_wrap_box_text(m.text, width, width_of);
            const std::vector<std::string> lines = split(laid_out, '\n');
            int widest = 0;
            for (const std::string& line : lines) {
                widest = std::max(widest, width_of(line));
                EXPECT_TRUE(whole_characters(line)) << line;
            }
            EXPECT_LE(host_box_width(widest, LINE_HEIGHT), screen) << laid_out;
            // Each of the message's own lines is a run of whole lines,
            // its words as they were.
            size_t at = 0;
            for (const std::string& own : split(m.text, '\n')) {
                std::string joined;
                const size_t first = at;
                while (at < lines.size() && without_spaces(joined).size() < without_spaces(own).size())
                    joined += lines[at++];
                if (at == first && at < lines.size()) ++at; // an empty line of the message's own
                EXPECT_EQ(without_spaces(joined), without_spaces(own));
                // No line of the run is ended before it must be: the next
                // line's first word would not have fitted on it.
                for (size_t i = first; i + 1 < at; ++i) {
                    if (lines[i + 1].empty()) continue;
                    EXPECT_GT(width_of(lines[i] + " " + split(lines[i + 1], ' ')[0]), width) << lines[i];
                }
            }
            EXPECT_EQ(at, lines.size()) << laid_out;
            // A word that fits a line is never broken.
            for (const std::string& own : split(m.text, '\n'))
                for (const std::string& word : split(own, ' ')) {
                    if (word.empty() || width_of(word) > width) continue;
                    const bool whole = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
                        const std::vector<std::string> words = split(line, ' ');
                        return std::find(words.begin(), words.end(), word) != words.end();
                    });
                    EXPECT_TRUE(whole) << word;
                }
        }
    }
}

// Where the box is no wider than the screen's widest line, the text stays
// as it was, spaces and all.
TEST(BoxText, AMessageThatFitsIsLeftAsItWas)
{
    const std::string text = "Two  spaces, a line end\nand a word.";
    EXPECT_EQ(host_wrap_box_text(text, host_box_line_width(640, LINE_HEIGHT), width_of), text);
}

} // namespace
