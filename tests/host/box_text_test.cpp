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

// The box's font as the virtual X server has it: the words 21 high, a line
// of them 23 with the box's gap.
constexpr int WORDS_HEIGHT = LINE_HEIGHT - 2;

std::string repeated(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// A font the box on X draws in: its measure, and how high a line of it
// is (the box's gap included) and its words.
struct BoxFont {
    const char* what;
    int (*measure)(const std::string& line);
    int line_height, words_height;
};
constexpr BoxFont TEST_FONT = {"the proportional font", width_of, LINE_HEIGHT, WORDS_HEIGHT};

// Where the box lies and its OK button, as the box on X lays them out from
// its lines: the button under the words, centred across, two words high.
struct BoxOnScreen {
    int left, top, width, height;
    int ok_top, ok_bottom;
};
BoxOnScreen box_for(std::vector<std::string> lines, const HostBoxPlace& place, const BoxFont& font = TEST_FONT)
{
    // A line end at the very end begins no line of the box's.
    if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    int widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, font.measure(line));
    const int lines_count = static_cast<int>(lines.size());
    BoxOnScreen box{};
    box.width = std::max(host_box_width(widest, font.line_height), 200);
    box.height = host_box_height(lines_count, font.line_height, font.words_height);
    box.left = place.centre_x - box.width / 2;
    box.top = host_box_top(place, box.height);
    const int under_words = (lines_count + 2) * font.line_height;
    box.ok_top = box.top + under_words + (box.height - under_words - 2 * font.words_height) / 2;
    box.ok_bottom = box.ok_top + 2 * font.words_height;
    return box;
}

void expect_inside(const BoxOnScreen& box, const HostBoxPlace& screen, const std::string& laid_out)
{
    EXPECT_GE(box.left, 0) << laid_out;
    EXPECT_LE(box.left + box.width, screen.screen_width) << laid_out;
    EXPECT_GE(box.top, 0) << laid_out;
    EXPECT_LE(box.top + box.height, screen.screen_height) << laid_out;
    EXPECT_GT(box.ok_top, box.top);
    EXPECT_LE(box.ok_bottom, box.top + box.height);
}

// Messages too long for any box, as the game words them.
struct LongMessage {
    const char* what;
    std::string text;
    const char* first_words; // the message's head, kept in the box's first line
    const char* last_words;  // and its end
};
std::vector<LongMessage> long_messages()
{
    // A data folder 600 characters deep, and one named with 110 letters
    // past ASCII, as the start's box names them.
    const std::string deep = "/tmp/" + repeated("a-folder-deep-down/", 31) + "end";
    host_set_data_dir(deep);
    const std::string no_data = host_data_dir_problem("front_en\\lang\\english.dat");
    host_set_data_dir("/tmp/" + repeated("\xD0\xB6", 110));
    const std::string letters = host_data_dir_problem("front_en\\lang\\english.dat");
    host_set_data_dir("");
    EXPECT_NE(no_data.find(deep.substr(deep.size() - 40)), std::string::npos) << no_data;
    const std::string refused = "invalid anim file\nSub code: 0X0\n\n3d display\\pafs\\L_jog_nb.paf (\"/" +
                                repeated("some-long-folder/", 19) +
                                "data/3d display/pafs/L_jog_nb.paf\"): track 0's position key 15 is at 1638350000 "
                                "microseconds, past the last frame an animation can have (frame 255, 12750000 "
                                "microseconds), and row 2 (JOG) is played by every man who jogs";
    std::string thirty;
    for (int i = 1; i <= 30; ++i) thirty += (i > 1 ? "\nline " : "line ") + std::to_string(i) + " of thirty";
    return {
        {"thirty lines of its own", thirty, "line 1 of thirty", "line 30 of thirty"},
        {"no game data in a folder 600 characters deep", no_data, "No game data was found in", "KOB99_DATA_DIR."},
        {"no game data in a folder of 110 letters past ASCII", letters, "No game data was found in",
         "KOB99_DATA_DIR."},
        {"a refused animation file in a deep data folder", refused, "invalid anim file", "who jogs"},
    };
}

// Every box stands inside the screen, its OK on it, however many lines its
// message takes: full screen on 640 x 480, and over a window on larger
// screens (SDL places a box over a window without a manager as far again
// below the window's top as the window is below the screen's). What it
// leaves out it says, the head and the end of the message kept.
TEST(BoxText, EveryBoxStandsInsideTheScreenWithItsOK)
{
    const std::vector<LongMessage> messages = long_messages();
    const struct {
        const char* what;
        HostBoxPlace place;
    } screens[] = {
        {"640 x 480, full screen", {640, 480, 320, 0, 480}},
        // The window's top 20 down its manager's frame, the frame at the
        // screen's top: 20 down the screen.
        {"640 x 480, over a window a manager has framed", {640, 480, 320, 20 + 20, 480}},
        {"1024 x 768, over a window of 640 x 480 in its middle", {1024, 768, 512, 2 * 144, 480}},
        {"1920 x 1080, over a window of 640 x 480 in its middle", {1920, 1080, 960, 2 * 300, 480}},
    };
    for (const auto& screen : screens)
        for (const auto& m : messages) {
            SCOPED_TRACE(std::string(m.what) + " on " + screen.what);
            const std::string laid_out = host_lay_out_box_text(m.text, screen.place, LINE_HEIGHT, WORDS_HEIGHT,
                                                               width_of);
            const std::vector<std::string> lines = split(laid_out, '\n');
            expect_inside(box_for(lines, screen.place), screen.place, laid_out);
            EXPECT_EQ(lines.front().rfind(m.first_words, 0), 0u) << laid_out;
            EXPECT_NE(laid_out.find(m.last_words), std::string::npos) << laid_out;
            for (const std::string& line : lines) EXPECT_TRUE(whole_characters(line)) << line;
            if (laid_out != host_wrap_box_text(m.text, host_box_line_width(2 * screen.place.centre_x, LINE_HEIGHT),
                                               width_of)) {
                std::string said = laid_out;
                std::replace(said.begin(), said.end(), '\n', ' ');
                EXPECT_NE(said.find("whole message is on the standard error"), std::string::npos)
                    << laid_out;
            }
        }
}

// A font at least as wide as the virtual X server's 17-pixel one in every
// letter, and wider still in a character past its sets (drawn as its
// default).
int wide_font_width_of(const std::string& line)
{
    int width = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (c >= 0xC0)
            width += 21;
        else if (c >= 0x80)
            continue;
        else if (std::string("ijl.,:;'|! ()").find(static_cast<char>(c)) != std::string::npos)
            width += 6;
        else if (std::string("mwMW@%").find(static_cast<char>(c)) != std::string::npos)
            width += 16;
        else
            width += 12;
    }
    return width;
}

// Where the box's own font could not be measured (its process found no
// display), the words laid out by the guess at it stand inside the screen
// in whichever font the box draws them, the message's head and end kept:
// over a window on a screen SDL knows, and, where it knows none, laid out
// for the least screen and centred on whichever the box comes to.
TEST(BoxText, AnUnmeasuredBoxStillStandsInsideTheScreen)
{
    const BoxFont fonts[] = {TEST_FONT, {"a wider font", wide_font_width_of, 24, 22}};
    const HostBoxPlace least = {640, 480, 320, 0, 480};
    const struct {
        const char* what;
        HostBoxPlace laid_out_for, shown_on;
    } screens[] = {
        {"no screen known, shown on 640 x 480", least, least},
        {"no screen known, shown on 1024 x 768", least, {1024, 768, 512, 0, 768}},
        {"no screen known, shown on 1920 x 1080", least, {1920, 1080, 960, 0, 1080}},
        {"1024 x 768, over a window of 640 x 480 in its middle", {1024, 768, 512, 2 * 144, 480},
         {1024, 768, 512, 2 * 144, 480}},
    };
    for (const LongMessage& m : long_messages())
        for (const auto& screen : screens)
            for (const BoxFont& font : fonts) {
                SCOPED_TRACE(std::string(m.what) + ", " + screen.what + ", in " + font.what);
                const std::string laid_out = host_lay_out_box_text_unmeasured(m.text, screen.laid_out_for);
                const std::vector<std::string> lines = split(laid_out, '\n');
                expect_inside(box_for(lines, screen.shown_on, font), screen.shown_on, laid_out);
                EXPECT_EQ(lines.front().rfind(m.first_words, 0), 0u) << laid_out;
                EXPECT_NE(laid_out.find(m.last_words), std::string::npos) << laid_out;
                for (const std::string& line : lines) EXPECT_TRUE(whole_characters(line)) << line;
            }
}

// A message too long for its box is shortened no more than it must be: a
// path wider than a line loses its middle to fit one line, its start and
// end kept; lines are left out only when the words still take too many,
// the note in their place counting them.
TEST(BoxText, ALongMessageIsShortenedOnlyAsFarAsItMust)
{
    const int width = host_box_line_width(640, LINE_HEIGHT);
    const std::string path = "\"/" + repeated("folder/", 80) + "last.paf\"";
    const std::string text = "Cannot read " + path + "\nthe file is empty";
    ASSERT_GT(split(host_wrap_box_text(text, width, width_of), '\n').size(), 5u);

    // Room for it all: as it was wrapped.
    EXPECT_EQ(host_fit_box_text(text, width, 40, width_of), host_wrap_box_text(text, width, width_of));

    // Room for four lines: the path in one, its start and end kept.
    const std::vector<std::string> four = split(host_fit_box_text(text, width, 4, width_of), '\n');
    ASSERT_EQ(four.size(), 4u);
    EXPECT_EQ(four[0], "Cannot read");
    EXPECT_EQ(four[1].rfind("\"/folder/folder/", 0), 0u) << four[1];
    EXPECT_NE(four[1].find("..."), std::string::npos) << four[1];
    EXPECT_EQ(four[1].substr(four[1].size() - 16), "folder/last.paf\"") << four[1];
    EXPECT_LE(width_of(four[1]), width);
    EXPECT_GT(width_of(four[1] + "fold"), width) << "no more of the path left out than it must";
    EXPECT_EQ(four[2], "the file is empty");
    EXPECT_EQ(four[3], "(The whole message is on the standard error.)");

    // Room for six: the path in three, as much of it as they hold.
    const std::vector<std::string> six = split(host_fit_box_text(text, width, 6, width_of), '\n');
    ASSERT_EQ(six.size(), 6u);
    EXPECT_EQ(six[1].rfind("\"/folder/", 0), 0u) << six[1];
    EXPECT_NE(six[2].find("..."), std::string::npos) << six[2];
    EXPECT_EQ(six[3].substr(six[3].size() - 16), "folder/last.paf\"") << six[3];
    EXPECT_GT(width_of(six[1] + "f"), width) << "its first line full";
    EXPECT_EQ(six[4], "the file is empty");
    EXPECT_EQ(six[5], four[3]);

    // However the path's last line falls, shortening it is enough where it
    // can be: the words after it may move down a line as it shrinks.
    for (int folders = 20; folders <= 60; ++folders)
        for (int most = 4; most <= 10; ++most) {
            SCOPED_TRACE(std::to_string(folders) + " folders deep in " + std::to_string(most) + " lines");
            const std::string after = "Cannot read \"/" + repeated("folder/", folders) +
                                      "last.paf\": the file is empty, as it was";
            const std::string fitted = host_fit_box_text(after, width, most, width_of);
            EXPECT_EQ(fitted.find("lines left out"), std::string::npos) << fitted;
            EXPECT_LE(split(fitted, '\n').size(), static_cast<size_t>(most)) << fitted;
        }

    // Forty lines of their own in ten: the first and last kept, the note
    // between them counting the rest; on a narrower screen the note takes
    // two lines, and one line more is left out.
    std::string forty;
    for (int i = 1; i <= 40; ++i) forty += (i > 1 ? "\n" : "") + std::to_string(i);
    const int wide = host_box_line_width(1024, LINE_HEIGHT);
    const std::string note = "(31 lines left out here: the whole message is on the standard error.)";
    ASSERT_LE(width_of(note), wide);
    ASSERT_GT(width_of(note), width);
    EXPECT_EQ(split(host_fit_box_text(forty, wide, 10, width_of), '\n'),
              (std::vector<std::string>{"1", "2", "3", "4", "5", note, "37", "38", "39", "40"}));
    const std::vector<std::string> narrow = split(host_fit_box_text(forty, width, 10, width_of), '\n');
    ASSERT_EQ(narrow.size(), 10u);
    EXPECT_EQ((std::vector<std::string>{narrow[0], narrow[3], narrow[6], narrow[9]}),
              (std::vector<std::string>{"1", "4", "37", "40"}));
    EXPECT_EQ(narrow[4] + " " + narrow[5], "(32 lines left out here: the whole message is on the standard error.)");
}

// Where the box is no wider than the screen's widest line, the text stays
// as it was, spaces and all.
TEST(BoxText, AMessageThatFitsIsLeftAsItWas)
{
    const std::string text = "Two  spaces, a line end\nand a word.";
    EXPECT_EQ(host_wrap_box_text(text, host_box_line_width(640, LINE_HEIGHT), width_of), text);
}

} // namespace
