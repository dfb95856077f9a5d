// The data kit and matchshot write each file whole or not at all: past a
// file-size limit (where the system would kill a writer that did not ask
// otherwise) they leave no file cut short and no temporary beside it, say
// which file could not be written and why, and end with 1; the kit stops at
// the first step that fails.
#include "support/command_output.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path work_dir() { return test_work_dir("tools-writes"); }

// Every file below a folder, by its path from there.
std::vector<std::string> files_below(const fs::path& dir)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (!entry.is_directory()) found.push_back(fs::relative(entry.path(), dir).string());
    return found;
}

// A command run under a file-size limit of 64 KB (the shell's blocks are 1 KB).
CommandOutput run_limited(const std::string& command)
{
    return run_command("cd '" + work_dir().string() + "' && bash -c 'ulimit -f 64 && exec " + command + "' 2>&1");
}

TEST(ToolWrites, TheKitPastAFileSizeLimitNamesTheFileAndStops)
{
    const fs::path out = work_dir() / "data";
    fs::remove_all(out);
    fs::create_directories(out);
    const std::string kit = (test_build_dir() / "tools" / "kit" / "kobkit").string();
    const CommandOutput run =
        run_limited("\"" + kit + "\" --sources \"" + std::string(test_source_dir()) + "/tools/kit/sources\" --out \"" +
                    out.string() + "\"");
    ASSERT_EQ(run.code, 1) << run.output;
    // One line: the first file too large for the limit, and the reason.
    const std::string said = "kobkit: ";
    EXPECT_EQ(run.output.rfind(said, 0), 0u) << run.output;
    EXPECT_NE(run.output.find(": cannot write " + out.string() + "/"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(": File too large\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << "it stops at the first step that fails\n" << run.output;
    for (const std::string& file : files_below(out)) {
        SCOPED_TRACE(file);
        EXPECT_EQ(file.find(".tmp"), std::string::npos) << "a temporary left behind";
        EXPECT_LE(fs::file_size(out / file), 64u * 1024) << "only the files within the limit are there";
    }
}

TEST(ToolWrites, MatchshotPastAFileSizeLimitLeavesNoPictureCutShort)
{
    const fs::path frame = work_dir() / "frame.bmp";
    fs::remove(frame);
    const std::string shot = (test_build_dir() / "tools" / "matchshot" / "matchshot").string();
    // The 8-bit picture of 640 x 480 is some 300 KB.
    const CommandOutput run = run_limited("env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \"" + shot +
                                          "\" --software \"" + frame.string() + "\" 1 1");
    EXPECT_EQ(run.code, 1) << run.output;
    EXPECT_NE(run.output.find("matchshot: cannot write " + frame.string() + ": File too large\n"), std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(frame)) << run.output;
    for (const std::string& file : files_below(work_dir()))
        EXPECT_EQ(file.find("frame.bmp."), std::string::npos) << "a temporary left behind: " << file;
}

} // namespace
