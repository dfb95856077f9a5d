// The start's code list (cmake/first-code.ld) and its one check
// (tools/first-code.py --check), which the release build runs after each
// link as a warning and these tests run on their own builds. The list names
// a function by its name alone: a fixture built as the release build builds
// the game, with one ordinary change made to it, keeps every function the
// list names at the head of its code, or fails the check with the line's
// mend, which, made, places the function again.
#include "support/command_output.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

CommandOutput first_code_check(const fs::path& program, const fs::path& list, const char* options = "")
{
    return run_command("python3 " + quoted(fs::path(test_source_dir()) / "tools/first-code.py") + " --check --program " +
                       quoted(program) + " --list " + quoted(list) + " " + options + " 2>&1");
}

#ifdef KOB_TEST_GNU_CXX
fs::path fixture(const char* name) { return fs::path(test_source_dir()) / "tests/tools/first_code_fixture" / name; }

std::string read_file(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A work folder of this process's own: the suite runs the program twice at once.
fs::path work_dir() { return test_work_dir(("first-code-" + std::to_string(::getpid())).c_str()); }

// The fixture built as the release build builds the game: optimised at the
// link, each function in a section of its own, the list as the linker's
// script; with the change the macro makes.
CommandOutput build_fixture(const std::string& change, const fs::path& list, const fs::path& program)
{
    return run_command(std::string(KOB_TEST_GNU_CXX) + " -O3 -g -flto -ffunction-sections -D" + change + " " +
                       quoted(fixture("lineup.cpp")) + " -o " + quoted(program) + " -Wl,-T," + quoted(list) + " 2>&1");
}

// The fixture built as the tests' build builds the game: each file optimised
// on its own, at -O1, with no list.
CommandOutput build_fixture_as_the_tests_do(const std::string& change, const fs::path& program)
{
    return run_command(std::string(KOB_TEST_GNU_CXX) + " -O1 -g -D" + change + " " + quoted(fixture("lineup.cpp")) +
                       " -o " + quoted(program) + " 2>&1");
}

// The program's code symbols of the function named (its copies among them),
// each with the section the link put it in.
std::vector<std::pair<std::string, std::string>> code_of(const fs::path& program, const std::string& name)
{
    std::vector<std::pair<std::string, std::string>> found;
    for (const std::string& line : lines_of(run_command("objdump -t " + quoted(program)).output)) {
        std::istringstream fields(line);
        std::string address, scope, kind, section, size, symbol;
        // "address l     F .text.first  size symbol": the scope and the
        // kind are apart, or run together for a weak symbol.
        fields >> address >> scope >> kind;
        if (kind != "F") continue;
        fields >> section >> size >> symbol;
        if (symbol.find(std::to_string(name.size()) + name) != std::string::npos) found.emplace_back(symbol, section);
    }
    return found;
}

// The check's mend for the line it names first: the list's number of that
// line, and the line to put in its place ("" to delete it).
struct Mend {
    size_t line = 0;
    std::string put = "";
};

Mend mend_in(const std::string& output, const fs::path& list)
{
    Mend mend;
    const std::vector<std::string> said = lines_of(output);
    const std::string at = list.string() + ":";
    for (size_t i = 0; i < said.size(); ++i) {
        const size_t found = said[i].find(at);
        if (found == std::string::npos) continue;
        mend.line = std::stoul(said[i].substr(found + at.size()));
        const std::string put = "put in its place:";
        if (i + 2 < said.size() && said[i + 1].size() > put.size() &&
            said[i + 1].compare(said[i + 1].size() - put.size(), put.size(), put) == 0)
            mend.put = said[i + 2];
        break;
    }
    return mend;
}

fs::path mended(const fs::path& list, const Mend& mend, const fs::path& to)
{
    std::vector<std::string> lines = lines_of(read_file(list));
    if (mend.put.empty())
        lines.erase(lines.begin() + static_cast<long>(mend.line) - 1);
    else
        lines[mend.line - 1] = mend.put;
    std::ofstream out(to);
    for (const std::string& line : lines) out << line << "\n";
    return to;
}

TEST(FirstCodeList, AFunctionChangedStaysAtTheHeadOrTheCheckGivesTheMendThatPlacesItAgain)
{
    const struct {
        const char* change;
        const char* function; // the function the change is made to
        const char* symbol;   // what its code is called after the change
        bool placed;          // at the head of the program's code, with the list as it is
        bool fails;           // the check, on the list as it is
        const char* says;     // the check's word on it ("" when it holds)
    } cases[] = {
        {"AS_LISTED", "load_team_lineup", "_Z16load_team_lineupP10TeamRecordi", true, false, ""},
        {"MADE_STATIC", "place_opponent_for_kick_out", "_ZL27place_opponent_for_kick_out", true, false, ""},
        {"IN_ANONYMOUS_NAMESPACE", "clear_lineup", "_ZN12_GLOBAL__N_112clear_lineupE", true, false, ""},
        {"LINE_ADDED", "load_team_lineup", "_Z16load_team_lineupP10TeamRecordi.part.0", true, false, ""},
        {"PARAMETER_ADDED", "count_kick_out_men", "_Z18count_kick_out_menPK10TeamRecordi", true, false, ""},
        {"RENAMED", "link_lineup_to_places", "_Z21link_lineup_to_places", false, true,
         "names link_lineup_to_slots, which RENAMED defines no more; it is now link_lineup_to_places"},
        // Renamed, its old name still the end of two: only a whole name counts.
        {"RENAMED_ENDING_ANOTHER", "award_throw_in", "_Z14award_throw_in", false, true,
         "names throw_in, which RENAMED_ENDING_ANOTHER defines no more; it is now award_throw_in"},
        // Beside a like name that the link folds into its caller and the
        // tests' build keeps as code: the same new name in both.
        {"RENAMED_BESIDE_A_LIKE_NAME", "init_kick_out_slots", "_Z19init_kick_out_slots", false, true,
         "names init_kickout_slots, which RENAMED_BESIDE_A_LIKE_NAME defines no more; it is now init_kick_out_slots"},
        // Renamed, a variable elsewhere still of its old name: only a
        // function counts.
        {"RENAMED_BESIDE_A_VARIABLE", "name_the_side", "_Z13name_the_side", false, true,
         "names name_the_team, which RENAMED_BESIDE_A_VARIABLE defines no more; it is now name_the_side"},
        {"REMOVED", "name_the_team", "", false, true, "names name_the_team, which REMOVED defines no more"},
        // A named scope the line does not name: the line no longer places
        // it, but the sources still define it, so nothing fails.
        {"MOVED_INTO_A_NAMESPACE", "count_kick_out_men", "_ZN9kick_outs18count_kick_out_menE", false, false,
         "count_kick_out_men is now in a scope its line does not name"},
    };
    const fs::path list = fixture("lineup.ld");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        const fs::path program = work_dir() / c.change;
        const CommandOutput built = build_fixture(c.change, list, program);
        ASSERT_EQ(built.code, 0) << built.output;
        const auto code = code_of(program, c.function);
        if (*c.symbol) {
            ASSERT_FALSE(code.empty()) << "no code of " << c.function;
            for (const auto& [symbol, section] : code) {
                EXPECT_NE(symbol.find(c.symbol), std::string::npos) << symbol << ": the change was not made";
                EXPECT_EQ(section == ".text.first", c.placed) << symbol << " in " << section;
            }
        }
        // Every other function the list names stays at the head.
        for (const char* other : {"name_the_team", "clear_lineup", "load_team_lineup", "link_lineup_to_slots",
                                  "place_opponent_for_kick_out", "count_kick_out_men", "throw_in",
                                  "init_kickout_slots"})
            if (std::string(other) != c.function) {
                for (const auto& [symbol, section] : code_of(program, other)) EXPECT_EQ(section, ".text.first") << symbol;
            }

        // The check the tests run fails only on a name the sources no longer
        // define; the build's (--warn) says the same as a warning, and
        // nothing of a list that holds.
        const CommandOutput check = first_code_check(program, list);
        EXPECT_EQ(check.code, c.fails ? 1 : 0) << check.output;
        const CommandOutput warned = first_code_check(program, list, "--warn");
        EXPECT_EQ(warned.code, 0) << warned.output;
        if (!*c.says) {
            EXPECT_NE(check.output.find("names are all in"), std::string::npos) << check.output;
            EXPECT_EQ(warned.output, "") << "the build's check says nothing of a list that holds";
            continue;
        }
        EXPECT_NE(check.output.find(c.says), std::string::npos) << check.output;
        EXPECT_NE(warned.output.find(c.says), std::string::npos) << warned.output;
        EXPECT_EQ(warned.output.find("first-code: warning: ") != std::string::npos, c.fails) << warned.output;
        if (c.fails) {
            // Making the list again under callgrind is for the start's figure, not a mend.
            EXPECT_NE(check.output.find("is for the start's figure only"), std::string::npos) << check.output;
        }

        // The mend, made, holds: the function is placed again, or its line gone.
        const Mend mend = mend_in(check.output, list);
        ASSERT_GT(mend.line, 0u) << check.output;
        if (c.fails) {
            // The suite's check, on the tests' build, gives the same mend.
            const fs::path tests_build = work_dir() / (std::string(c.change) + "_as_the_tests_build");
            const CommandOutput built_so = build_fixture_as_the_tests_do(c.change, tests_build);
            ASSERT_EQ(built_so.code, 0) << built_so.output;
            const CommandOutput suite = first_code_check(tests_build, list);
            EXPECT_EQ(suite.code, 1) << suite.output;
            const Mend suites = mend_in(suite.output, list);
            EXPECT_EQ(suites.line, mend.line) << suite.output;
            EXPECT_EQ(suites.put, mend.put) << suite.output;
        }
        EXPECT_EQ(mend.put.empty(), std::string(c.change) == "REMOVED") << check.output;
        const fs::path mended_list = mended(list, mend, work_dir() / (std::string(c.change) + ".ld"));
        const CommandOutput rebuilt = build_fixture(c.change, mended_list, program);
        ASSERT_EQ(rebuilt.code, 0) << rebuilt.output;
        for (const auto& [symbol, section] : code_of(program, c.function)) EXPECT_EQ(section, ".text.first") << symbol;
        const CommandOutput again = first_code_check(program, mended_list);
        EXPECT_EQ(again.code, 0) << again.output;
        EXPECT_EQ(again.output.find(c.says), std::string::npos) << again.output;
    }
    fs::remove_all(work_dir());
}

// A line written by hand so that a change would lose it: the check gives
// the line that names the function by its name alone.
TEST(FirstCodeList, ALineThatNamesAFunctionByMoreThanItsNameIsMended)
{
    const struct {
        const char* fault;
        const char* from; // in the fixture's list
        const char* to;
        const char* says;
    } cases[] = {
        {"the whole compiler name", "*(.text._Z20link_lineup_to_slots* ", "*(.text._Z20link_lineup_to_slotsP10TeamRecord ",
         "names link_lineup_to_slots by its whole compiler name"},
        {"a length not its name's", "*(.text._Z20link_lineup_to_slots* ", "*(.text._Z19link_lineup_to_slots* ",
         "writes 19 before link_lineup_to_slots, whose length is 20"},
    };
    const fs::path program = work_dir() / "as_listed";
    const CommandOutput built = build_fixture("AS_LISTED", fixture("lineup.ld"), program);
    ASSERT_EQ(built.code, 0) << built.output;
    const std::string listed = read_file(fixture("lineup.ld"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        std::string text = listed;
        const size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::string(c.from).size(), c.to);
        const fs::path list = work_dir() / "written.ld";
        std::ofstream(list) << text;
        const CommandOutput check = first_code_check(program, list);
        EXPECT_EQ(check.code, 1) << check.output;
        EXPECT_NE(check.output.find(c.says), std::string::npos) << check.output;
        const Mend mend = mend_in(check.output, list);
        ASSERT_FALSE(mend.put.empty()) << check.output;
        EXPECT_EQ(first_code_check(program, mended(list, mend, list)).code, 0);
        EXPECT_EQ(read_file(list), listed) << "the mend is the line as the tool writes it";
    }
    fs::remove_all(work_dir());
}
#endif

// The game's own list names only functions its sources define, checked on
// the tests' build of the game (optimised at -O1, each file on its own: a
// function it folds into its callers is found by its name in the debug
// information) by the check the release build runs after each link.
TEST(FirstCodeList, TheGamesListNamesOnlyFunctionsTheSourcesDefine)
{
    const CommandOutput run =
        first_code_check(test_build_dir() / "kob99", fs::path(test_source_dir()) / "cmake/first-code.ld");
    EXPECT_EQ(run.code, 0) << run.output;
}

} // namespace
