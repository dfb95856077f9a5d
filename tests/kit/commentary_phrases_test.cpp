// The kit's phrase file holds only words the game says: a text the game has
// no sample for stops the kit, with the line and why, instead of being left
// out of the data set without a word.
#include "lib/kit.h"
#include "lib/phrase_lines.h"

#include "display/commentary_groups.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Parses the phrase file the kit itself ships, so a line added there that the game has no samples
// for fails here, with the parser's own reason printed.
TEST(CommentaryPhrases, TheKitsOwnFileIsAllSaid)
{
    // A null from getenv must stop the test here, because the next step builds a string from it.
    const char* sources = std::getenv("KOB99_KIT_SOURCES");
    ASSERT_NE(sources, nullptr);
    std::string text, error;
    ASSERT_TRUE(kit_read_source(KitContext{sources, ""}, "commentary/phrases.txt", text, error)) << error;
    PhraseLines lines;
    EXPECT_TRUE(kit_parse_phrases(text, lines, error)) << error;
    EXPECT_EQ(lines["zones"].size(), 14u);
}

TEST(CommentaryPhrases, WhatTheGameWouldNotSayIsRefused)
{
    const struct {
        const char* what;
        std::string file;
        std::string said; // empty: read without a fault
    } cases[] = {
        {"as many texts as samples", "# a comment\n\n58: one | two\n", ""},
        {"two lines of one group", "58: one\n58: two\n", ""},
        {"a text more than the samples", "# a comment\n58: one | two | three\n",
         "line 2: \"58\" has 3 texts, and the game says 2 of them"},
        {"the same over two lines", "58: one | two\n58: three\n", "line 2: \"58\" has 3 texts"},
        {"a group past the last", "316: words\n", "line 1: \"316\": the game has no phrase group or line of that name"},
        {"a named line misspelt", "zone: words\n", "line 1: \"zone\": the game has no phrase group"},
        {"a line with no key", "just words\n", "line 1: no \"key: text | text\" in it"},
        {"a club's spoken names", "106: Smith\n", "\"106\": its samples are a club's players' names"},
        {"a club's player phrases", "300: words\n", "\"300\": its samples take the club_players line"},
        {"a third closing", "club_closings: a | b | c\n", "\"club_closings\" has 3 texts, and the game says 2"},
        {"a third comparison", "261: a | b | c\n", "\"261\" has 3 texts, and the game says 2"},
    };
    // Several cases rest on this count. Were it to change in the game's table, they would fail for
    // a reason that has nothing to do with the parser.
    ASSERT_EQ(phrase_group(58).count, 2) << "the cases take the game's group 58 to have two samples";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PhraseLines lines;
        std::string error;
        EXPECT_EQ(kit_parse_phrases(c.file, lines, error), c.said.empty());
        // The expected words are searched for within the message, so a case may give only the part
        // of it that matters.
        if (!c.said.empty()) {
            EXPECT_NE(error.find(c.said), std::string::npos) << error;
        }
    }
}

} // namespace
