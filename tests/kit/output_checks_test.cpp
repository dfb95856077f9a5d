// What the kit writes is what the game's own readers take: a file they
// would refuse is refused by the kit, with their reason, before it is
// written.
#include "lib/adpcm_write.h"
#include "lib/kit.h"
#include "lib/language_write.h"
#include "platform/files.h"
#include "platform/language.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each row gives kit_output_fault a name and bytes and compares the whole message it returns, so
// rewording a reason breaks the test.
TEST(KitOutput, AFileTheGamesReaderRefusesIsRefusedWithItsReason)
{
    std::vector<uint8_t> language;
    std::string error;
    ASSERT_TRUE(kit_language_file({"Play", "Exit Demo"}, language, error)) << error;
    std::vector<uint8_t> no_texts;
    // An empty list still builds without error, so the refusal of these bytes below has to come
    // from kit_output_fault, not from the writer.
    ASSERT_TRUE(kit_language_file({}, no_texts, error)) << error;
    const struct {
        const char* what;
        // Letter case must not matter: no_texts draws the same fault under both spellings of the
        // language file's name.
        const char* game_name;
        std::vector<uint8_t> bytes;
        // Numbers count too: the last row's 67108865 is DATA_FILE_LIMIT + 1, so a new limit needs
        // new text there.
        std::string fault; // empty: taken
    } cases[] = {
        {"a language file of two texts", LANGUAGE_FILE, language, ""},
        {"a language file of no text", LANGUAGE_FILE, no_texts, "too short to hold a text"},
        {"the language file's name in other letters", "FRONT_EN\\Lang\\English.DAT", no_texts,
         "too short to hold a text"},
        {"a sample", "kob99_sfx\\P_01_01.lka", kit_adpcm_sample(std::vector<int16_t>(2205, 100)), ""},
        {"a sample cut inside its header", "kob99_sfx\\P_01_01.LKA", {4, 0, 0, 0, 0x22},
         "the sample holds 5 bytes, fewer than its 8-byte header"},
        {"a file no reader checks", "front_en\\lang\\hints.txt", {'x', '\r', '\n'}, ""},
        {"one byte more than the game reads of a data file", "front_en\\lang\\hints.txt",
         std::vector<uint8_t>(DATA_FILE_LIMIT + 1, '\n'),
         "it would hold 67108865 bytes, more than the game reads of a data file (67108864)"},
    };
    // A mismatch doesn't stop the loop; c.what tells which row failed.
    for (const auto& c : cases) EXPECT_EQ(kit_output_fault(c.game_name, c.bytes), c.fault) << c.what;
}

} // namespace
