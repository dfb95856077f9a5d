// tools/footprint.py takes each figure on the screen the game names: a game
// that never shows the screen a figure is of gives a fault, and no figure.
#include "support/command_output.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A stand-in for the game that says these lines on its standard error and
// ends, with its (empty) data folder beside it.
fs::path stand_in(const std::string& name, const std::string& says)
{
    const fs::path dir = test_work_dir("footprint") / name;
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    const fs::path program = dir / "kob99";
    std::ofstream(program) << "#!/bin/sh\nprintf '" << says << "' >&2\n";
    fs::permissions(program, fs::perms::owner_all);
    return program;
}

TEST(Footprint, AGameThatNeverShowsTheScreenMeasuredGivesAFaultAndNoFigure)
{
    const struct {
        const char* name;
        const char* says;
        std::string fault;
    } cases[] = {
        // The controller screen's Return not taken: the menu stays up, and
        // its figures must not be given as the match's.
        {"menu-only", "first picture shown at 1.0 s on the monotonic clock\\nscreen: controller_setup\\n",
         "the first menu did not take Return: no match came (the game showed controller_setup; it ended)"},
        {"no-picture", "", "the game showed no picture"},
        {"no-menu", "first picture shown at 1.0 s on the monotonic clock\\nscreen: message box\\n",
         "the first menu (controller_setup) never came (the game showed message box; it ended)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandOutput run = run_command("python3 '" + std::string(test_source_dir()) +
                                              "/tools/footprint.py' --frames --runs 1 --program '" +
                                              stand_in(c.name, c.says).string() + "' 2>&1");
        EXPECT_EQ(run.code, 1) << run.output;
        EXPECT_NE(run.output.find("footprint: run 1 of 1: " + c.fault), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("; no figures"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("frames a second:"), std::string::npos) << run.output;
    }
}

} // namespace
