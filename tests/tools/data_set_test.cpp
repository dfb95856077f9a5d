// matchrun and matchshot find the data set as the README runs them: from the
// build tree, with no variable set, they take their build's own; without it
// they say so in a person's words.
#include "host/quoted.h"
#include "support/command_output.h"

#include <gtest/gtest.h>


#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path work_dir() { return test_work_dir("tools-data-set"); }

// Runs a tool of the build from another folder, env in front of it.
CommandOutput run_tool(const std::string& env, const char* tool, const std::string& args)
{
    const std::string command = "cd '" + work_dir().string() + "' && " + env + " timeout 900 '" +
                                (test_build_dir() / "tools" / tool / tool).string() + "' " + args + " 2>&1";
    return run_command(command);
}

// No data folder stands beside either tool: each plays on its build's own.
TEST(ToolsDataSet, FromTheBuildTreeEachFindsItsBuildsData)
{
    CommandOutput run = run_tool("env -u KOB99_DATA_DIR", "matchrun", "--no-hashes 1 1 60");
    EXPECT_NE(run.output.find("seed 1 ticks 60"), std::string::npos) << run.output;

    const fs::path frame = work_dir() / "frame.bmp";
    fs::remove(frame);
    run = run_tool("env -u KOB99_DATA_DIR SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy", "matchshot",
                   "--software '" + frame.string() + "' 1 1");
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_TRUE(fs::exists(frame)) << run.output;
}

// KOB99_DATA_DIR still wins: naming a folder that holds no game data, each
// tool ends with 1 and says so first, with the folder.
TEST(ToolsDataSet, NoGameDataWhereTheVariablePointsIsSaidInWords)
{
    const fs::path none = work_dir() / "none", empty = work_dir() / "empty";
    fs::remove_all(none);
    fs::create_directories(empty);
    const struct {
        fs::path dir;
        const char* what;
    } folders[] = {{none, "there is no such folder"}, {empty, "it does not hold the game's files"}};
    for (const char* tool : {"matchrun", "matchshot"}) {
        for (const auto& f : folders) {
            SCOPED_TRACE(std::string(tool) + " " + f.dir.string());
            const CommandOutput run = run_tool("KOB99_DATA_DIR='" + f.dir.string() + "' SDL_VIDEODRIVER=offscreen", tool,
                                         std::string(tool) == "matchrun" ? "1 1 60" : "--software x.bmp 1 1");
            EXPECT_EQ(run.code, 1) << run.output;
            const std::string said =
                "No game data was found in " + host_quoted_path(f.dir.string()) + ", the folder KOB99_DATA_DIR names: " + f.what;
            EXPECT_EQ(run.output.rfind(said, 0), 0u) << run.output;
        }
    }
}

} // namespace
