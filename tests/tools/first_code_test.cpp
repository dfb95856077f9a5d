// The start's code list (cmake/first-code.ld) against the game: the check
// names every function the list names and the game lacks, on whatever line
// it stands; the release build warns only of a function the program holds
// in no form, the tests fail on any the sources no longer define.
#include "support/command_output.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string first_code(const std::string& options, const std::string& list,
                       const std::string& program = (test_build_dir() / "kob99").string())
{
    return "python3 '" + std::string(test_source_dir()) + "/tools/first-code.py' --check --program '" + program +
           "' --list '" + list + "' " + options + " 2>&1";
}

std::string fixture(const char* name) { return std::string(test_source_dir()) + "/tests/tools/first_code_fixture/" + name; }

TEST(FirstCodeList, TheCheckNamesEveryFunctionTheGameLacksAndWarnsOnlyWhenAsked)
{
    const struct {
        const char* list;
        const char* options;
        int code;
        std::string says; // the first line; "" for a list the game holds whole
        std::vector<std::string> names;
    } cases[] = {
        {"stale.ld", "", 1, "first-code: " + fixture("stale.ld") + " names 2 functions that ",
         {".text._Z21no_such_function_herev", ".text._Z22nor_this_one_anymore_v"}},
        {"stale.ld", "--after-link", 0, "first-code: warning: " + fixture("stale.ld") + " names 2 functions that ",
         {".text._Z21no_such_function_herev", ".text._Z22nor_this_one_anymore_v"}},
        {"stale.ld", "--any-build", 1, "first-code: " + fixture("stale.ld") + " names 2 functions that ",
         {".text._Z21no_such_function_herev", ".text._Z22nor_this_one_anymore_v"}},
        // The test build holds no copies: the copies' own names are stale
        // to it, the functions they come from are not.
        {"copies.ld", "", 1, "first-code: " + fixture("copies.ld") + " names 4 functions that ",
         {".text._Z14front_end_mainv.constprop.0.isra.0", ".text._Z13run_front_endv.lto_priv.0",
          ".text.unlikely._Z15front_end_setupv", ".text._sub_I_65535_0.0"}},
        {"copies.ld", "--any-build", 0, "", {}},
        {"copies.ld", "--after-link", 0, "-", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " " + c.options);
        const CommandOutput run = run_command(first_code(c.options, fixture(c.list)));
        EXPECT_EQ(run.code, c.code) << run.output;
        if (c.says.empty()) {
            EXPECT_NE(run.output.find(" names are all in "), std::string::npos) << run.output;
            continue;
        }
        if (c.says == "-") {
            EXPECT_EQ(run.output, "") << "the build's check says nothing of a list that passes";
            continue;
        }
        EXPECT_EQ(run.output.rfind(c.says, 0), 0u) << run.output;
        for (const std::string& name : c.names) EXPECT_NE(run.output.find("\n  " + name + "\n"), std::string::npos) << name;
        for (const char* held : {".text.main", ".text._Z14front_end_mainv", ".text._Z13run_front_endv"})
            EXPECT_EQ(run.output.find("\n  " + std::string(held) + "\n"), std::string::npos) << held;
        EXPECT_NE(run.output.find("Make the list again"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("plays as before") != std::string::npos, std::string(c.options) == "--after-link");
    }
}

// Folded into its one caller at any optimisation, as the release build
// folds many a function the list names: the program holds no code of its
// own for it, only its name in the debug information.
[[gnu::always_inline]] inline int folded_into_its_caller(int v) { return v * 3 + 1; }

// The release build's check passes over a listed function the optimiser
// folded into its callers (it costs the start nothing) and still warns of
// one the sources no longer define; the tests' own check fails on both.
TEST(FirstCodeList, TheBuildsCheckPassesOverAFunctionFoldedIntoItsCallers)
{
    volatile int v = 2;
    ASSERT_EQ(folded_into_its_caller(v), 7);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string folded = ".text._ZN12_GLOBAL__N_122folded_into_its_callerEi";
    const std::string gone = ".text._Z21no_such_function_herev";
    const struct {
        const char* options;
        int code;
        bool names_folded;
    } cases[] = {{"--after-link", 0, false}, {"--any-build", 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const CommandOutput run = run_command(first_code(c.options, fixture("folded.ld"), self));
        EXPECT_EQ(run.code, c.code) << run.output;
        EXPECT_NE(run.output.find("\n  " + gone + "\n"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find(folded) != std::string::npos, c.names_folded) << run.output;
        EXPECT_EQ(run.output.find(".text.main"), std::string::npos) << run.output;
    }
}

// The game's own list names only functions its sources define: a change that
// renames or removes one of them fails here, and the list is made again with
// it. (An optimised build may also have folded a function the list names
// into its callers: that costs the start nothing.)
TEST(FirstCodeList, TheGamesListNamesOnlyFunctionsTheSourcesDefine)
{
    const CommandOutput run =
        run_command(first_code("--any-build", std::string(test_source_dir()) + "/cmake/first-code.ld"));
    EXPECT_EQ(run.code, 0) << run.output;
}

} // namespace
