// The typeface source makes fonts the game can write every text with: a
// source that leaves a character the texts use without a glyph, an empty one
// above all, is refused by name before any font is drawn from it.
#include "host/quoted.h"
#include "lib/font_write.h"
#include "lib/kit.h"
#include "lib/language_write.h"
#include "support/command_output.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string kit_sources()
{
    const char* sources = std::getenv("KOB99_KIT_SOURCES");
    EXPECT_NE(sources, nullptr);
    return sources ? sources : "";
}

std::string read_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The kit's own typeface with the glyph lines of the characters in `drop`
// left out.
std::string own_glyphs_without(const std::string& drop)
{
    std::istringstream in(read_text(fs::path(kit_sources()) / KIT_GLYPHS_SOURCE));
    std::string kept, line;
    while (std::getline(in, line))
        if (line.rfind("//", 0) == 0 || line.empty() || drop.find(line[0]) == std::string::npos) kept += line + "\n";
    return kept;
}

// The glyphs' rows made paper alone, the characters they draw kept.
std::string paper_only(std::string source)
{
    for (size_t at = 1; at < source.size(); ++at)
        if (source[at] == '#' && source[at - 1] != '\n') source[at] = '.';
    return source;
}

const std::string WRITES = "; the game writes its texts with every printable character, ! to ~";

TEST(GlyphSource, ATypefaceThatCannotWriteTheGamesTextsIsRefusedByName)
{
    const std::string own = own_glyphs_without("");
    const struct {
        const char* what;
        std::string source;
        std::string fault; // after the source's path; empty: taken
    } cases[] = {
        {"the kit's own typeface", own, ""},
        {"an empty file", "", "no glyph with ink for '!' to '~'" + WRITES},
        {"comments alone", "// glyphs to come\n\n// one a line\n", "no glyph with ink for '!' to '~'" + WRITES},
        {"every glyph paper alone", paper_only(own),
         "no glyph with ink for '!' to '~'" + WRITES},
        {"a glyph of no rows", own_glyphs_without("k") + "k\n", "no glyph with ink for 'k'" + WRITES},
        {"the digits, q, x and y and the last three characters left out", own_glyphs_without("0123456789qxy|}~"),
         "no glyph with ink for '0' to '9', 'q', 'x', 'y' and '|' to '~'" + WRITES},
    };
    const fs::path sources = test_work_dir("glyph_source_test");
    const fs::path file = sources / KIT_GLYPHS_SOURCE;
    fs::create_directories(file.parent_path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(file, std::ios::trunc) << c.source;
        std::vector<KitGlyphBitmap> glyphs;
        std::string error;
        const KitContext ctx{sources.string(), (sources / "data").string()};
        EXPECT_EQ(kit_read_glyphs(ctx, glyphs, error), c.fault.empty());
        EXPECT_EQ(error, c.fault.empty() ? "" : host_quoted_path(file.string()) + ": " + c.fault);
        EXPECT_EQ(kit_check_glyphs(ctx, error), c.fault.empty()) << "a step's check refuses it too";
    }
    EXPECT_FALSE(fs::exists(sources / "data")) << "nothing written";
}

// The game's texts the kit makes hold only characters its fonts have glyphs
// for, and the blank: any other is drawn as nothing.
TEST(GlyphSource, TheKitsTextsUseOnlyCharactersTheFontsHold)
{
    std::vector<std::string> texts;
    std::string error;
    ASSERT_TRUE(kit_parse_texts(read_text(fs::path(kit_sources()) / "texts/english.txt"), texts, error)) << error;
    std::istringstream hints(read_text(fs::path(kit_sources()) / "texts/hints.txt"));
    for (std::string line; std::getline(hints, line);) texts.push_back(line);
    for (const std::string& text : texts)
        for (const char c : text)
            EXPECT_TRUE(c == ' ' || (c >= KIT_GLYPH_FIRST && c <= KIT_GLYPH_LAST))
                << "byte " << static_cast<int>(static_cast<unsigned char>(c)) << " in \"" << text << "\"";
}

} // namespace
