// The data kit and matchshot write each file whole or not at all: past a
// file-size limit (where the system would kill a writer that did not ask
// otherwise) they leave no file cut short and no temporary beside it, say
// which file could not be written and why, and end with 1; the kit stops at
// the first step that fails. What a run killed while it wrote left behind,
// the next run's start removes.
#include "host/file_util.h"
#include "support/command_output.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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

// The temporaries a run killed while it wrote leaves: a process begins a
// save of each file and ends without finishing it (as a kill ends it).
// Returns its process number, which no process has any more.
pid_t leave_unfinished_saves(const std::vector<fs::path>& files)
{
    const pid_t child = ::fork();
    if (child == 0) {
        bool begun = true;
        for (const fs::path& f : files) {
            HostSave save;
            begun = begun && host_save_begin(&save, f.string()) && host_save_write(&save, "half", 4);
        }
        ::_exit(begun ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return child;
}

// The temporaries beside a file (its name, then ".", then the save's marks).
int left_beside(const fs::path& file)
{
    int n = 0;
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().rfind(file.filename().string() + ".", 0) == 0) ++n;
    return n;
}

// A kit run killed as it wrote (here a font picture's temporary in the data
// set, under a name no later run writes, among others) leaves its temporaries;
// the next run's start removes every one of them in its output, in every
// folder, and says so. A temporary of a run still under way (this test's own
// save) and files that only look like one stay.
TEST(ToolWrites, TheKitsStartRemovesWhatAKilledRunLeftInItsOutput)
{
    const fs::path out = work_dir() / "data-killed";
    fs::remove_all(out);
    const std::vector<fs::path> killed = {out / "front_en" / "Gullarbrook_md.sph", out / "3d display" / "pafs" / "L_run_nb.paf",
                                          out / "palette.bin"};
    leave_unfinished_saves(killed);
    HostSave running;
    ASSERT_TRUE(host_save_begin(&running, (out / "front_en" / "other.sph").string()));
    const fs::path look_alikes[] = {out / "notes.tmp", out / "engine" / "font.fnt.a-b-c.tmp"};
    for (const fs::path& f : look_alikes) {
        fs::create_directories(f.parent_path());
        std::ofstream(f) << "x";
    }
    const std::string kit = (test_build_dir() / "tools" / "kit" / "kobkit").string();
    const CommandOutput run = run_command("'" + kit + "' --sources '" + std::string(test_source_dir()) +
                                          "/tools/kit/sources' --out '" + out.string() + "' --only hints_text 2>&1");
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(run.output, "kobkit: removed 3 unfinished files that an earlier run left in " + out.string() + "\n");
    for (const fs::path& f : killed) EXPECT_EQ(left_beside(f), 0) << f;
    EXPECT_EQ(left_beside(out / "front_en" / "other.sph"), 1) << "a save under way is no unfinished one";
    for (const fs::path& f : look_alikes) EXPECT_TRUE(fs::exists(f)) << f;
    EXPECT_TRUE(host_save_finish(&running, true));
}

// The same for matchshot, in the folder its pictures go to: a killed run's
// pictures (a TGA, a BMP, or a picture of the name this run writes) go, and
// nothing else a dead writer left there, which may be another program's.
TEST(ToolWrites, MatchshotsStartRemovesThePicturesAKilledRunLeft)
{
    const fs::path shots = work_dir() / "shots-killed";
    fs::remove_all(shots);
    fs::create_directories(shots);
    const fs::path pictures[] = {shots / "fight_view3.tga", shots / "old.BMP", shots / "frame.pic"};
    const fs::path others[] = {shots / "notes.txt", shots / "inner" / "fight_view0.tga"};
    fs::create_directories(shots / "inner");
    leave_unfinished_saves({pictures[0], pictures[1], pictures[2], others[0], others[1]});
    const std::string shot = (test_build_dir() / "tools" / "matchshot" / "matchshot").string();
    const CommandOutput run = run_command("env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + shot +
                                          "' --software '" + (shots / "frame.pic").string() + "' 1 1 2>&1");
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(run.output.rfind("matchshot: removed 3 unfinished pictures that an earlier run left in " +
                                   shots.string() + "\n",
                               0),
              0u)
        << run.output;
    for (const fs::path& f : pictures) EXPECT_EQ(left_beside(f), 0) << f;
    for (const fs::path& f : others) EXPECT_EQ(left_beside(f), 1) << "not a picture of matchshot's: " << f;
}

} // namespace
