// What a message quotes of a file, a script or a command line: every byte
// shown as a terminal prints it, and a long quote cut with its length.
#include "host/quoted.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Quoted, EveryByteIsShownAndALongQuoteIsCut)
{
    const std::string aaa(500000, 'A');
    const struct {
        const char* what;
        std::string bytes;
        size_t most;
        std::string shown;
    } cases[] = {
        {"printable ASCII", "Keypad Enter 7~", HOST_QUOTE_MOST, "\"Keypad Enter 7~\""},
        {"nothing", "", HOST_QUOTE_MOST, "\"\""},
        {"its own marks", "say \"hi\" \\ there", HOST_QUOTE_MOST, "\"say \\\"hi\\\" \\\\ there\""},
        {"a NUL, not an end", std::string("Escape\0junk", 11), HOST_QUOTE_MOST, "\"Escape\\0junk\""},
        {"tab, carriage return, line feed", "a\tb\rc\nd", HOST_QUOTE_MOST, "\"a\\tb\\rc\\nd\""},
        {"a terminal's control sequence and DEL", "\x1b[2J\x7f", HOST_QUOTE_MOST, "\"\\x1B[2J\\x7F\""},
        {"bytes past ASCII", "caf\xC3\xA9", HOST_QUOTE_MOST, "\"caf\\xC3\\xA9\""},
        {"500 KB", aaa, HOST_QUOTE_MOST, "\"" + std::string(80, 'A') + "\"... (500000 bytes in all)"},
        {"exactly as long as a quote may be", std::string(80, 'B'), HOST_QUOTE_MOST,
         "\"" + std::string(80, 'B') + "\""},
        {"never half an escape", "abc\x01", 6, "\"abc\"... (4 bytes in all)"},
        {"an escape that just fits", "ab\x01", 6, "\"ab\\x01\""},
    };
    for (const auto& c : cases) EXPECT_EQ(host_quoted(c.bytes, c.most), c.shown) << c.what;
}

// Without the marks (a settings key in brackets, a name before its "="), a
// quote mark and a backslash stand as themselves: the settings match a
// line's shown key against their own keys, which hold backslashes.
TEST(Quoted, BytesShownWithoutMarksKeepBackslashesAndAreCutOnlyWhenAsked)
{
    EXPECT_EQ(host_shown("SOFTWARE\\Vetra Sports\\\"x\""), "SOFTWARE\\Vetra Sports\\\"x\"");
    EXPECT_EQ(host_shown(std::string("commentary\0_volume", 18)), "commentary\\0_volume");
    EXPECT_EQ(host_shown(std::string(200, 'n')), std::string(200, 'n'));
    EXPECT_EQ(host_shown("abcdef\x01", 6), "abcdef... (7 bytes in all)");
}

} // namespace
