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
        {"500 KB", aaa, HOST_QUOTE_MOST, "\"" + std::string(80, 'A') + "\"... (500000 bytes in all)"},
        {"exactly as long as a quote may be", std::string(80, 'B'), HOST_QUOTE_MOST,
         "\"" + std::string(80, 'B') + "\""},
        {"never half an escape", "abc\x01", 6, "\"abc\"... (4 bytes in all)"},
        {"an escape that just fits", "ab\x01", 6, "\"ab\\x01\""},
    };
    for (const auto& c : cases) EXPECT_EQ(host_quoted(c.bytes, c.most), c.shown) << c.what;
}

// A name past ASCII is shown as its letters wherever they are valid UTF-8,
// and only the bytes that are not (or that a terminal would act on) as
// escapes; a quote is cut between whole characters, each counting one.
TEST(Quoted, ValidUtf8IsShownAsItIsAndOnlyTheRestEscaped)
{
    std::string many(200, ' ');
    for (size_t i = 0; i < many.size(); i += 2) many[i] = '\xC3', many[i + 1] = '\xA9';
    const struct {
        const char* what;
        std::string bytes;
        size_t most;
        std::string shown;
    } cases[] = {
        // Valid.
        {"a letter of two bytes", "caf\xC3\xA9", HOST_QUOTE_MOST, "\"caf\xC3\xA9\""},
        {"Cyrillic, a letter of three bytes, one of four", "\xD0\xB6 \xE2\x82\xAC \xF0\x9F\x8F\x89",
         HOST_QUOTE_MOST, "\"\xD0\xB6 \xE2\x82\xAC \xF0\x9F\x8F\x89\""},
        {"the last code point there is", "\xF4\x8F\xBF\xBF", HOST_QUOTE_MOST, "\"\xF4\x8F\xBF\xBF\""},
        // Invalid.
        {"Latin-1, not UTF-8", "caf\xE9", HOST_QUOTE_MOST, "\"caf\\xE9\""},
        {"a continuation byte alone", "\x80x", HOST_QUOTE_MOST, "\"\\x80x\""},
        {"a letter cut short at the end", "caf\xC3", HOST_QUOTE_MOST, "\"caf\\xC3\""},
        {"a letter cut short by ASCII", "\xE2\x82(", HOST_QUOTE_MOST, "\"\\xE2\\x82(\""},
        {"a longer form than the character needs ('/')", "\xC0\xAF", HOST_QUOTE_MOST, "\"\\xC0\\xAF\""},
        {"half of a surrogate pair", "\xED\xA0\x80", HOST_QUOTE_MOST, "\"\\xED\\xA0\\x80\""},
        {"past U+10FFFF", "\xF4\x90\x80\x80", HOST_QUOTE_MOST, "\"\\xF4\\x90\\x80\\x80\""},
        // Valid, but acted on or unseen.
        {"a C1 control (CSI)", "\xC2\x9B" "2J", HOST_QUOTE_MOST, "\"\\xC2\\x9B2J\""},
        {"a right-to-left override", "a\xE2\x80\xAE" "b", HOST_QUOTE_MOST, "\"a\\xE2\\x80\\xAEb\""},
        {"a line separator", "a\xE2\x80\xA8" "b", HOST_QUOTE_MOST, "\"a\\xE2\\x80\\xA8b\""},
        {"a zero-width space", "a\xE2\x80\x8B" "b", HOST_QUOTE_MOST, "\"a\\xE2\\x80\\x8Bb\""},
        // Mixed.
        {"valid, invalid, valid", "\xC3\xA9\xFF\xC3\xA9", HOST_QUOTE_MOST, "\"\xC3\xA9\\xFF\xC3\xA9\""},
        {"a lead byte before a valid letter", "\xC3\xC3\xA9", HOST_QUOTE_MOST, "\"\\xC3\xC3\xA9\""},
        // Cut.
        {"a hundred letters of two bytes, eighty shown", many, HOST_QUOTE_MOST,
         "\"" + many.substr(0, 160) + "\"... (200 bytes in all)"},
        {"never half a letter", "ab\xC3\xA9", 2, "\"ab\"... (4 bytes in all)"},
        {"a letter that just fits", "a\xC3\xA9", 2, "\"a\xC3\xA9\""},
    };
    for (const auto& c : cases) EXPECT_EQ(host_quoted(c.bytes, c.most), c.shown) << c.what;
    EXPECT_EQ(host_shown("\xC3\xA9t\xE9"), "\xC3\xA9t\\xE9");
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
