// The data kit and matchshot write each file whole or not at all: past a
// file-size limit (where the system would kill a writer that did not ask
// otherwise) they leave no file cut short and no temporary beside it, say
// which file could not be written and why, and end with 1; the kit stops at
// the first step that fails. What a run killed while it wrote left behind,
// a later run that writes the same file removes.
#include "host/file_util.h"
#include "host/quoted.h"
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
    EXPECT_NE(run.output.find(": cannot write \"" + out.string() + "/"), std::string::npos) << run.output;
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
    EXPECT_NE(run.output.find("matchshot: cannot write " + host_quoted_path(frame.string()) + ": File too large\n"),
              std::string::npos)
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
    EXPECT_EQ(run.output, "kobkit: removed 1 unfinished file that an earlier run left beside " +
                              host_quoted_path(hints.string()) + "\n");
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
                                   host_quoted_path(shots.string()) + "\n",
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
    EXPECT_NE(run.output.find(r.said + host_quoted_path((out / r.output).string()) +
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

// The kit run on a copy of its sources, one of them changed first, into a
// data folder that holds a language file of its own: what it said, how it
// ended, and what the data folder holds after it.
struct KitOnCopy {
    CommandOutput run;
    fs::path source;            // the changed source, in the copy
    std::string language;       // the data folder's language file afterwards
    std::vector<std::string> files; // every file below the data folder
};
const fs::path LANGUAGE_MADE = fs::path("front_en") / "lang" / "english.dat";
const char* const DATA_SETS_OWN = "the data set's own";

KitOnCopy kit_on_copy(const std::string& name, const char* source, const std::function<void(const fs::path&)>& change,
                      const char* only)
{
    const std::string kit = (test_build_dir() / "tools" / "kit" / "kobkit").string();
    const fs::path dir = work_dir() / name;
    fs::remove_all(dir);
    const fs::path sources = dir / "sources", out = dir / "data";
    fs::create_directories(sources);
    fs::copy(fs::path(test_source_dir()) / "tools" / "kit" / "sources", sources, fs::copy_options::recursive);
    KitOnCopy k;
    k.source = sources / source;
    change(k.source);
    fs::create_directories((out / LANGUAGE_MADE).parent_path());
    std::ofstream(out / LANGUAGE_MADE) << DATA_SETS_OWN;
    k.run = run_command("timeout 600 '" + kit + "' --sources '" + sources.string() + "' --out '" + out.string() + "'" +
                        (*only ? " --only " : "") + only + " 2>&1");
    std::ifstream in(out / LANGUAGE_MADE);
    k.language.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    k.files = files_below(out);
    fs::remove_all(dir);
    return k;
}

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
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const KitOnCopy k = kit_on_copy("kit-sources-" + std::to_string(n++), c.source,
                                        [&](const fs::path& source) { put_in_place(source, c.place); }, c.only);
        if (!*c.why) {
            EXPECT_EQ(k.run.code, 0) << k.run.output;
            EXPECT_NE(k.language, DATA_SETS_OWN) << "made afresh";
        } else {
            EXPECT_EQ(k.run.code, 1) << k.run.output;
            EXPECT_EQ(k.run.output,
                      "kobkit: cannot read kit source " + host_quoted_path(k.source.string()) + ": " + c.why + "\n");
            EXPECT_EQ(k.language, DATA_SETS_OWN);
            EXPECT_EQ(k.files, std::vector<std::string>{LANGUAGE_MADE.string()}) << "nothing else written";
        }
    }
}

// A source the game would refuse in what the kit makes of it is refused by
// name, with the reason, and the kit ends with 1 having replaced nothing in
// the data directory, even where the steps before the one that reads it
// made their files: an empty language text (whose file the game finds too
// short), a line no source takes (named by its number), a glyph larger
// than the fonts are drawn for, a typeface that leaves the game's texts
// unwritten (empty, or its glyphs all paper), phrases without the lines the
// commentary needs, and a source past the most one may hold, refused before
// it is read (a sparse file, which takes no room on the disk).
TEST(ToolWrites, TheKitRefusesASourceItsGameWouldRefuseAndReplacesNothing)
{
    // The source given a first few lines of its own.
    const auto headed = [](const std::string& head) {
        return [head](const fs::path& f) {
            std::ifstream in(f);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::ofstream(f, std::ios::trunc) << head << text;
        };
    };
    // Every glyph's rows made paper, the characters they draw kept.
    const auto inkless = [](const fs::path& f) {
        std::ifstream in(f);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (size_t at = 1; at < text.size(); ++at)
            if (text[at] == '#' && text[at - 1] != '\n') text[at] = '.';
        std::ofstream(f, std::ios::trunc) << text;
    };
    const char* const UNWRITTEN =
        ": no glyph with ink for '!' to '~'; the game writes its texts with every printable character, ! to ~\n";
    const struct {
        const char* what;
        const char* source; // below the sources folder
        std::function<void(const fs::path&)> damage;
        const char* only;   // the step run; "" for the whole kit
        const char* before; // what is said before the source's path, after "kobkit: "
        const char* after;  // what is said after it
    } cases[] = {
        {"an empty language text", "texts/english.txt", [](const fs::path& f) { std::ofstream(f, std::ios::trunc); },
         "language_text", "language_text: ",
         " makes front_en\\lang\\english.dat, which the game refuses: too short to hold a text\n"},
        {"a language line that is no text", "texts/english.txt", headed("# heading\n\n7 no quotes\n"),
         "language_text", "language_text: ", ": line 3: expected a quoted text\n"},
        {"a glyph wider than the fonts, the whole kit, whose language text comes first", "fonts/glyphs.txt",
         headed("// heading\n\n~ " + std::string(17, '#') + "\n"), "", "engine_fonts: ",
         ": line 3: a glyph has at most 7 rows of at most 16 columns\n"},
        {"an empty typeface, the whole kit", "fonts/glyphs.txt",
         [](const fs::path& f) { std::ofstream(f, std::ios::trunc); }, "", "engine_fonts: ", UNWRITTEN},
        {"a typeface of glyphs without ink, the fonts alone", "fonts/glyphs.txt", inkless, "fonts", "fonts: ",
         UNWRITTEN},
        {"phrases with none of the lines the commentary needs", "commentary/phrases.txt",
         [](const fs::path& f) { std::ofstream(f, std::ios::trunc) << "# nothing yet\n"; }, "commentary_sounds",
         "commentary_sounds: ", ": it needs its any, club_players and 14 zones lines\n"},
        {"a language text of 600 MB", "texts/english.txt", [](const fs::path& f) { fs::resize_file(f, 600u << 20); },
         "", "cannot read kit source ", ": it holds 629145600 bytes, more than any source may (at most 67108864)\n"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const KitOnCopy k = kit_on_copy("kit-refused-" + std::to_string(n++), c.source, c.damage, c.only);
        EXPECT_EQ(k.run.code, 1) << k.run.output;
        EXPECT_EQ(k.run.output, std::string("kobkit: ") + c.before + host_quoted_path(k.source.string()) + c.after);
        EXPECT_EQ(k.language, DATA_SETS_OWN);
        EXPECT_EQ(k.files, std::vector<std::string>{LANGUAGE_MADE.string()}) << "nothing else written";
    }
}
