/*
 * Follows the English texts from the kit's source file to the built language file and the game's
 * own reader of it, and checks the WAV bytes the kit writes. Most of the text tests start from
 * source_texts, which parses the source afresh into a vector indexed by text number, so texts[n]
 * is what the game gets when it asks for n. The tests need KOB99_KIT_SOURCES in the environment,
 * and the one on the data set also needs the kit to have been run.
 */
#include "lib/kit.h"
#include "host/host_test_hooks.h"
#include "lib/language_write.h"
#include "lib/wav_write.h"
#include "match/banners.h"
#include "host/paths.h"
#include "platform/language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace
{

// Reports a fault with EXPECT, since gtest's ASSERT can't be used in a function that returns a
// value. After a fault the vector may therefore be short or empty, and a test has to check its
// size before indexing it.
std::vector<std::string> source_texts()
{
    const char* sources = std::getenv("KOB99_KIT_SOURCES");
    EXPECT_NE(sources, nullptr);
    KitContext ctx{sources ? sources : "", ""};
    std::string text, error;
    EXPECT_TRUE(kit_read_source(ctx, "texts/english.txt", text, error)) << error;
    std::vector<std::string> texts;
    EXPECT_TRUE(kit_parse_texts(text, texts, error)) << error;
    return texts;
}

// Every text number the game fetches.
std::vector<int> used_numbers()
{
    // A club's name is at its number, 0 to 15, and its nickname 20 further on, at 20 to 35.
    std::vector<int> n;
    for (int i = 0; i <= 15; ++i)
        n.push_back(i), n.push_back(20 + i);
    for (int i = 161; i <= 171; ++i)
        n.push_back(i);
    for (int i : {173, 175, 176, 179, 182, 183, 185, 199, 201, 202, 203, 207, 285, 312, 314, 316})
        n.push_back(i);
    for (int i = 210; i <= 215; ++i)
        n.push_back(i);
    for (int i = 323; i <= 330; ++i)
        n.push_back(i);
    for (int i = 332; i <= 408; ++i) // 357 on: our own prompts at a person's choices
        n.push_back(i);
    return n;
}

TEST(EnglishText, EveryUsedNumberHasItsText)
{
    std::vector<std::string> texts = source_texts();
    // Numbers 0 to 408 make 409 texts. A text added at the end changes this count, the end of the
    // last range in used_numbers and the first number past the end that the data set's test asks
    // for.
    ASSERT_EQ(texts.size(), 409u);
    for (int n : used_numbers())
        EXPECT_FALSE(texts[static_cast<size_t>(n)].empty()) << "text " << n;
    EXPECT_EQ(texts[169], " ") << "the banners' separator";
    // Blanks at the ends belong to the text, and the quotes in the source keep them. Number 348 is
    // in both lists: it begins and ends with one.
    for (int n : {199, 335, 348, 167, 168})
        EXPECT_EQ(texts[static_cast<size_t>(n)].front(), ' ') << n;
    for (int n : {323, 324, 327, 328, 329, 333, 336, 337, 343, 348, 351, 353})
        EXPECT_EQ(texts[static_cast<size_t>(n)].back(), ' ') << n;
}

// Our prompts stand alone on a banner line, whose slot holds 63 characters:
// a longer one lost its end ("... or it goes as the bar").
TEST(EnglishText, EveryPromptFitsItsBannerLine)
{
    std::vector<std::string> texts = source_texts();
    ASSERT_GE(texts.size(), 409u);
    // Runs to the end of the vector, so a prompt added after the last is measured too.
    for (size_t n = 357; n < texts.size(); ++n)
        EXPECT_LE(texts[n].size(), 63u) << "text " << n << ": " << texts[n];
}

// The prompts shown while a set kick's 15 seconds run name them: a free
// kick's first press, and a mark played on by a tap of the stick (or an
// arrow held as he marked), which starts them.
TEST(EnglishText, ThePromptsOfASetKicksFifteenSecondsNameThem)
{
    const std::vector<std::string> texts = source_texts();
    for (uint16_t n : {TEXT_TAKE_KICK, TEXT_TAKE_KICK_BUTTONS, TEXT_PLAYING_ON, TEXT_PLAYING_ON_BUTTONS,
                       TEXT_PLAYING_ON_NO_HANDBALL, TEXT_PLAYING_ON_NO_HANDBALL_BUTTONS, TEXT_PLAYING_ON_NO_KICK,
                       TEXT_PLAYING_ON_NO_KICK_BUTTONS, TEXT_PLAYING_ON_NO_DISPOSAL,
                       TEXT_PLAYING_ON_NO_DISPOSAL_BUTTONS}) {
        ASSERT_LT(n, texts.size());
        EXPECT_NE(texts[n].find("15 seconds"), std::string::npos) << "text " << n << ": " << texts[n];
    }
}

// The prompts at a person's mark, and played on from it, name Z (button 1)
// only where it kicks and X (button 2) only where it handballs, in both
// wordings; once the quarter's time is up they tell him that the stick
// ends it.
TEST(EnglishText, TheMarksPromptsNameOnlyThePressesTheyOffer)
{
    const std::vector<std::string> texts = source_texts();
    const struct {
        uint16_t keys, buttons;
        bool z, x, ends_quarter;
    } cases[] = {
        {TEXT_YOUR_MARK, TEXT_YOUR_MARK_BUTTONS, true, true, false},
        {TEXT_YOUR_MARK_NO_HANDBALL, TEXT_YOUR_MARK_NO_HANDBALL_BUTTONS, true, false, false},
        {TEXT_YOUR_MARK_NO_KICK, TEXT_YOUR_MARK_NO_KICK_BUTTONS, false, true, false},
        {TEXT_YOUR_MARK_NO_DISPOSAL, TEXT_YOUR_MARK_NO_DISPOSAL, false, false, false},
        {TEXT_PLAYING_ON, TEXT_PLAYING_ON_BUTTONS, true, true, false},
        {TEXT_PLAYING_ON_NO_HANDBALL, TEXT_PLAYING_ON_NO_HANDBALL_BUTTONS, true, false, false},
        {TEXT_PLAYING_ON_NO_KICK, TEXT_PLAYING_ON_NO_KICK_BUTTONS, false, true, false},
        {TEXT_PLAYING_ON_NO_DISPOSAL, TEXT_PLAYING_ON_NO_DISPOSAL_BUTTONS, false, false, false},
        {TEXT_TIME_UP_PLAYING_ON, TEXT_TIME_UP_PLAYING_ON_BUTTONS, true, true, false},
        {TEXT_TIME_UP_PLAYING_ON_NO_HANDBALL, TEXT_TIME_UP_PLAYING_ON_NO_HANDBALL_BUTTONS, true, false, false},
        {TEXT_TIME_UP_PLAYING_ON_NO_KICK, TEXT_TIME_UP_PLAYING_ON_NO_KICK_BUTTONS, false, true, false},
        {TEXT_TIME_UP_PLAYING_ON_NO_DISPOSAL, TEXT_TIME_UP_PLAYING_ON_NO_DISPOSAL, false, false, false},
        {TEXT_MARK_ENDS_QUARTER, TEXT_MARK_ENDS_QUARTER_BUTTONS, true, false, true},
        {TEXT_MARK_ENDS_QUARTER_NO_KICK, TEXT_MARK_ENDS_QUARTER_NO_KICK_BUTTONS, false, false, true},
    };
    // The search heeds case, and the blank after "Z" and "X" below makes it find the key as a word
    // and not a letter inside one.
    auto has = [](const std::string& t, const char* words) { return t.find(words) != std::string::npos; };
    for (const auto& c : cases) {
        ASSERT_LT(c.buttons, texts.size());
        const std::string& keys = texts[c.keys];
        const std::string& buttons = texts[c.buttons];
        SCOPED_TRACE(keys + " / " + buttons);
        EXPECT_EQ(has(keys, "Z "), c.z);
        EXPECT_EQ(has(buttons, "button 1"), c.z);
        EXPECT_EQ(has(keys, "X "), c.x);
        EXPECT_EQ(has(buttons, "2 handballs"), c.x);
        EXPECT_EQ(has(keys, "ends the quarter"), c.ends_quarter);
        EXPECT_EQ(has(buttons, "ends the quarter"), c.ends_quarter);
        // Two rows give one text for both wordings. Such a text has to pass this check as well, so
        // it can name neither a key nor an arrow.
        EXPECT_FALSE(has(buttons, "Z ") || has(buttons, "X ") || has(buttons, "arrow")) << "the pad's words";
    }
}

// Names and nicknames go into separate sets, so each is compared only with its own kind. The
// insert's second value is false when the text was there already.
TEST(EnglishText, ClubNamesAreShortAndUnique)
{
    std::vector<std::string> texts = source_texts();
    ASSERT_GE(texts.size(), 36u);
    std::set<std::string> names, nicknames;
    for (size_t club = 0; club < 16; ++club) {
        const std::string& name = texts[club];
        EXPECT_LE(name.size(), 14u) << name;
        // Stops before front() and back() below, which are undefined on an empty string.
        ASSERT_FALSE(name.empty());
        EXPECT_TRUE(name.front() != ' ' && name.back() != ' ') << "banners add their own blanks: " << name;
        EXPECT_TRUE(names.insert(name).second) << "two clubs named " << name;
        EXPECT_TRUE(nicknames.insert(texts[20 + club]).second) << texts[20 + club];
    }
}

// Beside the refusals, the first case shows what the format allows: comments, blank lines, numbers
// in any order, and a backslash before a quote mark or another backslash. No other escape is tried
// but \n, which is refused.
TEST(EnglishText, TheSourceFormatIsChecked)
{
    const struct {
        const char* source;
        bool ok;
    } cases[] = {
        {"# a comment\n\n3 \"three\"\n1 \"say \\\"hi\\\" \\\\ \"\n", true},
        {"1 \"a\"\n1 \"b\"\n", false}, // twice
        {"1 \"open\n", false},         // unterminated
        {"one \"x\"\n", false},        // no number
        {"1 \"100%\"\n", false},       // a format character
        {"1 \"a\tb\"\n", false},       // a control byte
        {"1 \"a\" extra\n", false},    // junk after the text
        {"1 \"bad \\n escape\"\n", false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> texts;
        std::string error;
        EXPECT_EQ(kit_parse_texts(c.source, texts, error), c.ok) << c.source;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
        }
    }
    std::vector<std::string> texts;
    std::string error;
    ASSERT_TRUE(kit_parse_texts(cases[0].source, texts, error));
    // The highest number, 3, makes four entries. Numbers 0 and 2, which the source leaves out, are
    // empty texts, and the blank before the closing quote of number 1 stays.
    EXPECT_EQ(texts, (std::vector<std::string>{"", "say \"hi\" \\ ", "", "three"}));

    std::vector<uint8_t> bytes;
    // The first two texts take 80000 bytes, so the third would start past 65535, the most a u16
    // holds. The second, at about 40000, would still fit.
    EXPECT_FALSE(kit_language_file(std::vector<std::string>(3, std::string(40000, 'x')), bytes, error))
        << "the third text starts beyond a u16 offset";
}

// Compares the built file byte for byte with one made now from the source, so a source edited
// since the kit last ran fails here. The game's reader then has to give back the same texts.
TEST(EnglishText, TheDataSetHoldsTheBuiltFile)
{
    host_set_data_dir(""); // the data directory the kit built
    std::ifstream in(host_data_file("front_en\\lang\\english.dat"), std::ios::binary);
    ASSERT_TRUE(in) << "kobkit has not written the language file";
    std::vector<uint8_t> built((std::istreambuf_iterator<char>(in)), {});
    std::vector<uint8_t> expected;
    std::string error;
    ASSERT_TRUE(kit_language_file(source_texts(), expected, error));
    EXPECT_EQ(built, expected);

    // The texts are loaded and the language chosen before the first get_text.
    load_language_text();
    select_language(0);
    std::vector<std::string> texts = source_texts();
    // ASSERT ends the test at the first difference, as one wrong offset could spoil every text
    // after it.
    for (uint16_t n = 0; n < texts.size(); ++n)
        ASSERT_EQ(get_text(n), texts[n]) << n;
    // One past the last number gives an empty string, not a null pointer.
    EXPECT_STREQ(get_text(409), "");
}

// The fields are put together from single bytes, lowest first, as WAV stores them.
TEST(WavWriter, HeaderDescribesTheSamples)
{
    std::vector<uint8_t> wav = kit_wav_mono16(22050, {0, 1000, -1000});
    // A header of 44 bytes, then three samples of two bytes each.
    ASSERT_EQ(wav.size(), 44u + 6u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    // The whole 50 bytes less the 8 of "RIFF" and the size itself.
    EXPECT_EQ(wav[4] | wav[5] << 8, 42); // everything after the RIFF size
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(wav[24] | wav[25] << 8 | wav[26] << 16, 22050);
    // 22050 samples a second of two bytes each, which still fits the two bytes read here.
    EXPECT_EQ(wav[28] | wav[29] << 8, 44100); // bytes a second
    EXPECT_EQ(wav[34], 16);
    EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
    EXPECT_EQ(wav[40], 6);
    // The first sample is at 44, so the second, 1000, is at 46.
    EXPECT_EQ(wav[46] | wav[47] << 8, 1000);
    // Three bytes of 8-bit data get one more, as RIFF chunks are padded to an even length.
    EXPECT_EQ(kit_wav(1, 11025, 8, {1, 2, 3}).size(), 44u + 4u) << "odd data is padded";
}

} // namespace
