// The data kit and matchshot write each file whole or not at all: past a
// file-size limit (where the system would kill a writer that did not ask
// otherwise) they leave no file cut short and no temporary beside it, say
// which file could not be written and why, and end with 1; the kit stops at
// the first step that fails. What a run killed while it wrote left behind,
// a later run that writes the same file removes.
#include "host/file_util.h"
#include "support/command_output.h"
#include "support/held_fifo.h"
#include "support/socket_node.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// In the program's own temporary folder: the suite runs the program's
// shards and its whole run side by side, and one's folder of a case must
// not be another's.
fs::path work_dir()
{
    const fs::path dir = fs::path(testing::TempDir()) / "tools-writes";
    fs::create_directories(dir);
    return dir;
}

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

// A kit run killed as it wrote leaves the file's temporary; the next run
// that writes the file removes it, beside that file, and says so. Nothing
// else goes, however like a temporary it looks: the temporaries of files
// this run does not write (another step's, the person's own, the same name
// in another folder), one of a run still under way, and look-alikes.
TEST(ToolWrites, TheKitRemovesWhatAKilledRunLeftOfTheFilesItWritesAndNothingElse)
{
    const fs::path out = work_dir() / "data-killed";
    fs::remove_all(out);
    const fs::path hints = out / "front_en" / "lang" / "hints.txt";
    leave_unfinished_saves({hints});
    const std::vector<fs::path> others = {out / "front_en" / "lang" / "english.dat", out / "mine" / "diary.txt",
                                          out / "mine" / "hints.txt", out / "hints.txt"};
    leave_unfinished_saves(others);
    HostSave running;
    ASSERT_TRUE(host_save_begin(&running, hints.string()));
    const fs::path look_alikes[] = {out / "mine" / "notes.txt.abcdef12-999999-0.tmp", out / "notes.tmp",
                                    out / "engine" / "font.fnt.a-b-c.tmp"};
    for (const fs::path& f : look_alikes) {
        fs::create_directories(f.parent_path());
        std::ofstream(f) << "keep";
    }
    const std::string kit = (test_build_dir() / "tools" / "kit" / "kobkit").string();
    const CommandOutput run = run_command("'" + kit + "' --sources '" + std::string(test_source_dir()) +
                                          "/tools/kit/sources' --out '" + out.string() + "' --only hints_text 2>&1");
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(run.output, "kobkit: removed 1 unfinished file that an earlier run left beside " + hints.string() + "\n");
    EXPECT_EQ(left_beside(hints), 1) << "the killed run's went; a save under way is no unfinished one";
    for (const fs::path& f : others) EXPECT_EQ(left_beside(f), 1) << "not a file this run writes there: " << f;
    for (const fs::path& f : look_alikes) EXPECT_TRUE(fs::exists(f)) << f;
    EXPECT_TRUE(host_save_finish(&running, true));
}

// The same for matchshot: the temporaries a killed run left of the picture
// this run writes go, and nothing else a dead writer left beside it, though
// a picture (of another name, another kind, in a folder below): it may be
// the person's own.
TEST(ToolWrites, MatchshotRemovesWhatAKilledRunLeftOfItsPictureAndNothingElse)
{
    const fs::path shots = work_dir() / "shots-killed";
    fs::remove_all(shots);
    fs::create_directories(shots / "inner");
    const fs::path picture = shots / "shot.bmp";
    const fs::path others[] = {shots / "fight_view3.tga", shots / "old.BMP", shots / "SHOT.BMP", shots / "notes.txt",
                               shots / "inner" / "shot.bmp"};
    leave_unfinished_saves({picture, picture});
    leave_unfinished_saves({others[0], others[1], others[2], others[3], others[4]});
    const std::string shot = (test_build_dir() / "tools" / "matchshot" / "matchshot").string();
    const CommandOutput run = run_command("env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + shot +
                                          "' --software '" + picture.string() + "' 1 1 2>&1");
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(run.output.rfind("matchshot: removed 2 unfinished pictures that an earlier run left in " +
                                   shots.string() + "\n",
                               0),
              0u)
        << run.output;
    EXPECT_EQ(left_beside(picture), 0);
    for (const fs::path& f : others) EXPECT_EQ(left_beside(f), 1) << "not a picture this run writes: " << f;
    fs::remove_all(shots);
}

} // namespace

namespace {

// A FIFO where a tool's output goes, or a link to one: the tool never writes
// into it nor replaces it, names it and says what it is, and ends with 1.
// The FIFO stays as it was: the test holds it open at both ends, so that a
// tool that opened it anyway would not wait there, and what it wrote shows.
struct RefusedOutput {
    const char* tool;
    std::function<std::string(const fs::path& out)> command; // run in the work folder
    fs::path output;                                          // below out
    std::string said;                                         // before the path
};

void expect_fifo_left_as_it_is(const RefusedOutput& r, bool linked)
{
    SCOPED_TRACE(std::string(r.tool) + (linked ? " through a link" : ""));
    const fs::path out = work_dir() / (std::string("fifo-") + r.tool);
    fs::remove_all(out);
    fs::create_directories((out / r.output).parent_path());
    const fs::path fifo = linked ? out / "elsewhere.pipe" : out / r.output;
    WatchedFifo watched(fifo);
    ASSERT_TRUE(watched.made());
    if (linked) fs::create_symlink(fifo, out / r.output);
    const CommandOutput run = run_command("cd '" + work_dir().string() + "' && " + r.command(out) + " 2>&1");
    EXPECT_EQ(run.code, 1) << run.output;
    EXPECT_NE(run.output.find(r.said + (out / r.output).string() +
                              ": it is a FIFO, not a regular file, which is left as it is\n"),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(watched.still_there());
    EXPECT_FALSE(watched.written());
    EXPECT_EQ(fs::is_symlink(out / r.output), linked);
    for (const std::string& file : files_below(out))
        EXPECT_EQ(file.find(".tmp"), std::string::npos) << "a temporary left behind: " << file;
}

} // namespace

TEST(ToolWrites, AFifoWhereAToolWritesIsLeftAsItIs)
{
    const std::string kit = (test_build_dir() / "tools" / "kit" / "kobkit").string();
    const std::string shot = (test_build_dir() / "tools" / "matchshot" / "matchshot").string();
    const RefusedOutput outputs[] = {
        {"kobkit",
         [&](const fs::path& out) {
             return "'" + kit + "' --sources '" + std::string(test_source_dir()) + "/tools/kit/sources' --out '" +
                    out.string() + "' --only language_text";
         },
         fs::path("front_en") / "lang" / "english.dat", "kobkit: language_text: cannot write "},
        {"matchshot",
         [&](const fs::path& out) {
             return "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + shot + "' --software '" +
                    (out / "frame.bmp").string() + "' 1 1";
         },
         "frame.bmp", "matchshot: cannot write "},
    };
    for (const RefusedOutput& r : outputs)
        for (const bool linked : {false, true}) expect_fifo_left_as_it_is(r, linked);
}

namespace {

// What stands in a source's place in a copy of the kit's sources.
enum SourcePlace { A_FOLDER, A_FIFO, A_SOCKET, A_LINK_TO_A_FIFO, A_LINK_TO_THE_FILE };

void put_in_place(const fs::path& source, SourcePlace place)
{
    const fs::path kept = source.string() + ".kept";
    fs::rename(source, kept);
    switch (place) {
    case A_FOLDER: fs::create_directories(source); break;
    case A_FIFO: ASSERT_EQ(::mkfifo(source.c_str(), 0600), 0) << source; break;
    case A_SOCKET: ASSERT_TRUE(make_socket_node(source)) << source; break;
    case A_LINK_TO_A_FIFO:
        ASSERT_EQ(::mkfifo((source.string() + ".pipe").c_str(), 0600), 0) << source;
        fs::create_symlink(source.filename().string() + ".pipe", source);
        break;
    case A_LINK_TO_THE_FILE: fs::create_symlink(kept.filename(), source); break;
    }
}

} // namespace

// Every source the kit reads is a regular file, or a link to one: anything
// else in its place is named with what it is, never waited on (a FIFO), and
// the kit ends with 1 before any step writes, so the data directory keeps
// what it held, though a step before the one that reads the source would
// have replaced its files. A step reads its own sources only. The kit runs
// under a generous limit, so that one that waits fails here, not hangs.
TEST(ToolWrites, TheKitReadsOnlyFilesAmongItsSourcesAndReplacesNothingElse)
{
    const struct {
        const char* what;
        const char* source; // below the sources folder
        SourcePlace place;
        const char* only;   // the step run; "" for the whole kit
        const char* why;    // after the path; "" when the run is good
    } cases[] = {
        {"a folder for the language text", "texts/english.txt", A_FOLDER, "language_text", "Is a directory"},
        {"a FIFO for the language text", "texts/english.txt", A_FIFO, "language_text",
         "it is a FIFO, not a regular file"},
        {"a socket for the typeface", "fonts/glyphs.txt", A_SOCKET, "fonts", "it is a socket, not a regular file"},
        {"a link to a FIFO for the hints", "texts/hints.txt", A_LINK_TO_A_FIFO, "hints_text",
         "it is a FIFO, not a regular file"},
        {"a FIFO for the phrases, the whole kit", "commentary/phrases.txt", A_FIFO, "",
         "it is a FIFO, not a regular file"},
        {"a link to the language text", "texts/english.txt", A_LINK_TO_THE_FILE, "language_text", ""},
        {"a FIFO for the hints, the language text alone", "texts/hints.txt", A_FIFO, "language_text", ""},
    };
    const std::string kit = (test_build_dir() / "tools" / "kit" / "kobkit").string();
    const fs::path made = fs::path("front_en") / "lang" / "english.dat";
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = work_dir() / ("kit-sources-" + std::to_string(n++));
        fs::remove_all(dir);
        const fs::path sources = dir / "sources", out = dir / "data";
        fs::create_directories(sources);
        fs::copy(fs::path(test_source_dir()) / "tools" / "kit" / "sources", sources, fs::copy_options::recursive);
        put_in_place(sources / c.source, c.place);
        fs::create_directories((out / made).parent_path());
        std::ofstream(out / made) << "the data set's own";
        const CommandOutput run = run_command("timeout 300 '" + kit + "' --sources '" + sources.string() + "' --out '" +
                                              out.string() + "'" + (*c.only ? " --only " : "") + c.only + " 2>&1");
        std::ifstream in(out / made);
        const std::string held((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!*c.why) {
            EXPECT_EQ(run.code, 0) << run.output;
            EXPECT_NE(held, "the data set's own") << "made afresh";
        } else {
            EXPECT_EQ(run.code, 1) << run.output;
            EXPECT_EQ(run.output,
                      "kobkit: cannot read kit source " + (sources / c.source).string() + ": " + c.why + "\n");
            EXPECT_EQ(held, "the data set's own");
            EXPECT_EQ(files_below(out), std::vector<std::string>{made.string()}) << "nothing else written";
        }
        fs::remove_all(dir);
    }
}
