// The build's tools as a person runs them from a shell: asked for help they
// print it and end with 0; asked to check nothing, they fail and say so.
#include "support/command_output.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path work_dir() { return test_work_dir("tools-command-lines"); }

// matchrun's help goes to the standard output with 0; a word it does not
// know gets the same list on the standard error, with 2. A situation it
// does not know is named, with the names it knows, also with 2.
TEST(ToolCommandLines, MatchrunHelpIsNoError)
{
    const std::string matchrun = (test_build_dir() / "tools" / "matchrun" / "matchrun").string();
    CommandOutput run = run_command("'" + matchrun + "' --help 2>/dev/null");
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(run.output.rfind("usage: matchrun ", 0), 0u) << run.output;
    EXPECT_NE(run.output.find("tools/matchrun/situations.cpp says what each is"), std::string::npos) << run.output;

    run = run_command("'" + matchrun + "' --no-such-option 2>&1 >/dev/null");
    EXPECT_EQ(run.code, 2) << run.output;
    EXPECT_EQ(run.output.rfind("usage: matchrun ", 0), 0u) << run.output;

    run = run_command("'" + matchrun + "' --find-situation line_up_cut_shor 1 2>&1 >/dev/null");
    EXPECT_EQ(run.code, 2) << run.output;
    EXPECT_EQ(run.output.rfind("matchrun: no situation is named line_up_cut_shor; the situations are:\n", 0), 0u)
        << run.output;
    EXPECT_NE(run.output.find("\n  line_up_cut_short\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("usage:"), std::string::npos) << run.output;
}

// The link check reads the objects each library's list names: a folder
// that is not there, one with no list, or a list of objects that are not
// there is a check of nothing, and fails with what was missing.
TEST(ToolCommandLines, TheLinkCheckFailsWhenItHasNothingToRead)
{
    const fs::path absent = work_dir() / "absent", empty = work_dir() / "empty", stale = work_dir() / "stale";
    fs::remove_all(absent);
    fs::create_directories(empty);
    fs::create_directories(stale);
    std::ofstream(stale / "kob_sim.txt") << (stale / "gone.o").string() << "\n";
    const struct {
        fs::path dir;
        std::string said;
    } cases[] = {
        {absent, absent.string() + ": no such folder of object lists"},
        {empty, empty.string() + " holds no list of a library's objects"},
        {stale, (stale / "kob_sim.txt").string() + ": " + (stale / "gone.o").string() + " is not there"},
    };
    const std::string check = std::string(test_source_dir()) + "/tools/check-layers.py";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir.string());
        const CommandOutput run =
            run_command("python3 '" + check + "' '" + test_source_dir() + "' --objects '" + c.dir.string() + "' 2>&1");
        EXPECT_EQ(run.code, 1) << run.output;
        EXPECT_EQ(run.output.rfind(c.said, 0), 0u) << run.output;
    }
}

} // namespace
