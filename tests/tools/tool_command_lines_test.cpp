// The build's tools as a person runs them from a shell: asked for help they
// print it and end with 0; asked to check nothing, or given what they do not
// take, they fail and say so.
#include "host/quoted.h"
#include "support/command_output.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// In the program's own temporary folder: the suite runs the program's
// shards and its whole run side by side, and one's folder of a case must
// not be another's.
fs::path work_dir()
{
    const fs::path dir = fs::path(testing::TempDir()) / "tools-command-lines";
    fs::create_directories(dir);
    return dir;
}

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
    EXPECT_EQ(run.output.rfind("matchrun: unknown option \"--no-such-option\"\nusage: matchrun ", 0), 0u) << run.output;

    run = run_command("'" + matchrun + "' --find-situation line_up_cut_shor 1 2>&1 >/dev/null");
    EXPECT_EQ(run.code, 2) << run.output;
    EXPECT_EQ(run.output.rfind("matchrun: no situation is named \"line_up_cut_shor\"; the situations are:\n", 0), 0u)
        << run.output;
    EXPECT_NE(run.output.find("\n  line_up_cut_short\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("usage:"), std::string::npos) << run.output;
}

// matchrun's match settings take only the values the game's own settings
// take: a club of the sixteen, the weather's and the time of day's choices,
// the benches of 4 and 6, the four speeds. Any other value, a value that is
// no whole number, or one missing, is named with the values the option
// takes, with the usage and 2, before any match is played (a club 16 stood
// in the line-up to the tick cap; a weather of 99 quietly meant "drawn").
TEST(ToolCommandLines, MatchrunTakesOnlyTheValuesTheGamesSettingsTake)
{
    const struct {
        std::string arguments;
        std::string said; // after "matchrun: "
    } cases[] = {
        {"--home 16 1", "--home takes a club, 0 to 15, not \"16\""},
        {"--away 127 1", "--away takes a club, 0 to 15, not \"127\""},
        {"--away -1 1", "--away takes a club, 0 to 15, not \"-1\""},
        {"--weather 99 1", "--weather takes 0 dry, 1 cloudy, 2 wet, 3 clear or 4 drawn from the seed, not \"99\""},
        {"--weather 5 1", "--weather takes 0 dry, 1 cloudy, 2 wet, 3 clear or 4 drawn from the seed, not \"5\""},
        {"--time-of-day 9 1", "--time-of-day takes 0 to 2, or 3 drawn from the seed, not \"9\""},
        {"--speed 99 1", "--speed takes 0 normal, 1 turbo, 2 mega turbo or 3, not \"99\""},
        {"--interchange 5 1", "--interchange takes 4 or 6 interchange men, not \"5\""},
        {"--interchange 0 1", "--interchange takes 4 or 6 interchange men, not \"0\""},
        {"--variant 8 1", "--variant takes 0 to 6, or 7 drawn from the seed, not \"8\""},
        {"--toss 2 1", "--toss takes 0 home, 1 away or -1 drawn from the seed, not \"2\""},
        {"--difficulty 101 1", "--difficulty takes 0 to 100, not \"101\""},
        {"--fights 1e2 1", "--fights takes 0 to 100, not \"1e2\""},
        {"--home", "--home takes a club, 0 to 15, not \"\""},
        {"--home 99999999999999999999 1", "--home takes a club, 0 to 15, not \"99999999999999999999\""},
        {"--person-side left 1", "--person-side takes home or away"},
        {"1 0", "quarter minutes: \"0\" is not a whole number from 1 to 60"},
        {"seed", "seed: \"seed\" is not a whole number from 0 to 4294967295"},
        // A signed number is named as the argument it stands for: "-1" is
        // no option, and "+5" no seed 5.
        {"-1", "seed: \"-1\" is not a whole number from 0 to 4294967295"},
        {"+5", "seed: \"+5\" is not a whole number from 0 to 4294967295"},
        {"1 +2", "quarter minutes: \"+2\" is not a whole number from 1 to 60"},
        {"1 2 -100", "tick cap: \"-100\" is not a whole number from 1 to 2147483647"},
        {"1 2 100 7", "more arguments than it takes, from \"7\""},
        // What it quotes a terminal shows whole: a control byte as an
        // escape, and a long value cut, with its length.
        {"--home \"$(printf '1\\0332J')\" 1", "--home takes a club, 0 to 15, not \"1\\x1B2J\""},
        {"--fights $(printf 'x%0499d' 7) 1",
         "--fights takes 0 to 100, not \"x" + std::string(79, '0') + "\"... (500 bytes in all)"},
        {"--twins 1", "--twins, --person-keeps-his-man and --person-runs-on are the playing person's: they need "
                      "--person-plays"},
    };
    const std::string matchrun = (test_build_dir() / "tools" / "matchrun" / "matchrun").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        // Refused at once: with no data to play with, a run that went on
        // would say so instead.
        const CommandOutput run = run_command("env KOB99_DATA_DIR=/nonexistent '" + matchrun + "' " + c.arguments +
                                              " 2>&1 >/dev/null");
        EXPECT_EQ(run.code, 2) << run.output;
        EXPECT_EQ(run.output.rfind("matchrun: " + c.said + "\nusage: matchrun ", 0), 0u) << run.output;
    }
    // The values at each end of a range are the game's, and taken.
    const CommandOutput run = run_command("'" + matchrun + "' --no-hashes --home 15 --away 0 --weather 4 --time-of-day 3 "
                                          "--speed 3 --interchange 6 --variant 7 --toss -1 1 1 1 2>&1");
    EXPECT_EQ(run.output.find("usage:"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("seed 1 ticks 1 "), std::string::npos) << run.output;
}

// The data kit names a sources folder that is not there before it makes
// anything: every step would fail on its first file, naming only that.
TEST(ToolCommandLines, TheKitNamesASourcesFolderThatIsNotThere)
{
    const fs::path out = work_dir() / "kit-nosources";
    fs::remove_all(out);
    std::ofstream(work_dir() / "a-file") << "no folder";
    const std::string kit = (test_build_dir() / "tools" / "kit" / "kobkit").string();
    const struct {
        std::string sources;
        std::string said;
    } cases[] = {
        {"/nonexistent", "kobkit: the sources folder \"/nonexistent\" is not there\n"},
        {(work_dir() / "a-file").string(),
         "kobkit: the sources folder " + host_quoted_path((work_dir() / "a-file").string()) + " is not a folder\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sources);
        const CommandOutput run =
            run_command("'" + kit + "' --sources '" + c.sources + "' --out '" + out.string() + "' 2>&1");
        EXPECT_EQ(run.code, 2) << run.output;
        EXPECT_EQ(run.output, c.said);
        EXPECT_FALSE(fs::exists(out)) << "nothing made";
    }
}

// A path the tools are given is quoted in what they say of it, as every
// outside byte is: a control sequence or a line feed in a folder's name
// reaches no terminal, and splits no message.
TEST(ToolCommandLines, TheToolsQuoteThePathsTheyAreGiven)
{
    const fs::path dir = work_dir() / "quoted-paths";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "taken") << "a file, not a folder";
    const std::string kit = (test_build_dir() / "tools" / "kit" / "kobkit").string();
    const std::string shot = (test_build_dir() / "tools" / "matchshot" / "matchshot").string();
    const std::string sources = std::string(test_source_dir()) + "/tools/kit/sources";
    // In the shell, "$(printf '%s/x\033[31m\ny' DIR)": the bytes of x and y
    // round an escape sequence and a line feed.
    const auto strange = [](const fs::path& folder, const char* x, const char* y) {
        return std::pair<std::string, std::string>{
            "\"$(printf '%s/" + std::string(x) + "\\033[31m\\n" + y + "' '" + folder.string() + "')\"",
            folder.string() + "/" + x + "\x1b[31m\n" + y};
    };
    const auto [sources_arg, sources_path] = strange(dir, "s", "t");
    const auto [out_arg, out_path] = strange(dir / "taken", "o", "p");
    const auto [shot_arg, shot_path] = strange(dir / "taken", "f", "g.bmp");
    const struct {
        const char* what;
        std::string command;
        int code;
        std::string said;
    } cases[] = {
        {"kobkit --sources", "'" + kit + "' --sources " + sources_arg + " --out '" + (dir / "out").string() + "'", 2,
         "kobkit: the sources folder " + host_quoted_path(sources_path) + " is not there\n"},
        {"kobkit --out", "'" + kit + "' --sources '" + sources + "' --out " + out_arg + " --only hints_text", 1,
         "kobkit: cannot make " + host_quoted_path(out_path) + ": Not a directory\n"},
        {"matchshot's picture", "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + shot + "' --software " +
                                    shot_arg + " 1 1",
         1, "matchshot: cannot write " + host_quoted_path(shot_path) + ": Not a directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CommandOutput run = run_command("cd '" + dir.string() + "' && " + c.command + " 2>&1 >/dev/null");
        EXPECT_EQ(run.code, c.code) << run.output;
        EXPECT_EQ(run.output, c.said);
    }
    EXPECT_FALSE(fs::exists(dir / "out")) << "nothing made";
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

// The data kit's --only names one of its steps: a name no step has (a
// typo) builds nothing, so it is an error that names the steps, before
// anything is written.
TEST(ToolCommandLines, TheKitRefusesAStepItDoesNotHave)
{
    const fs::path out = work_dir() / "kit-nosuch";
    fs::remove_all(out);
    const std::string kit = (test_build_dir() / "tools" / "kit" / "kobkit").string();
    const CommandOutput run = run_command("'" + kit + "' --sources '" + std::string(test_source_dir()) +
                                          "/tools/kit/sources' --out '" + out.string() + "' --only nosuch 2>&1");
    EXPECT_EQ(run.code, 2) << run.output;
    EXPECT_EQ(run.output.rfind("kobkit: no step is named \"nosuch\"; the steps are language_text, hints_text, ", 0), 0u)
        << run.output;
    EXPECT_NE(run.output.find(", animations, "), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(out)) << "nothing written";
}

// matchshot checks every number of its command line before it plays a
// match: one that is no whole number, or outside what the usage gives, is
// named and refused with the usage, never read as another number (atoi's 0
// for "abc") or played as a match the game never plays; so is an argument
// more than its form takes, or an option after the form's.
TEST(ToolCommandLines, MatchshotRefusesANumberOutsideItsUsage)
{
    const struct {
        std::string arguments;
        std::string said; // after "matchshot: "
    } cases[] = {
        {"frame abc", "ticks: \"abc\" is not a whole number from 0 to 2147483647"},
        {"frame -5", "ticks: \"-5\" is not a whole number from 0 to 2147483647"},
        {"frame 10x", "ticks: \"10x\" is not a whole number from 0 to 2147483647"},
        {"frame ''", "ticks: \"\" is not a whole number from 0 to 2147483647"},
        {"frame 10 4294967296", "seed: \"4294967296\" is not a whole number from 0 to 4294967295"},
        {"frame 10 1 4", "time of day: \"4\" is not a whole number from 0 to 3"},
        {"frame 10 1 1 3", "pitch quality: \"3\" is not a whole number from 0 to 2"},
        {"frame 10 1 1 1 7", "more arguments than it takes, from \"7\""},
        {"--fights 1000 frame 10", "fights level: \"1000\" is not a whole number from 0 to 100"},
        {"--fights -1 --software f.bmp", "fights level: \"-1\" is not a whole number from 0 to 100"},
        {"--fights", "--fights takes the fights level (0 to 100)"},
        {"--software f.bmp 10 1 99", "camera view: \"99\" is not a whole number from 0 to 9"},
        {"--software f.bmp 10 1 -1", "camera view: \"-1\" is not a whole number from 0 to 9"},
        {"--software f.bmp 10 1 0 0", "quarter minutes: \"0\" is not a whole number from 1 to 60"},
        {"--software f.bmp abc", "ticks: \"abc\" is not a whole number from 0 to 2147483647"},
        {"--replay r.tga 10 1 1", "more arguments than it takes, from \"1\""},
        {"--replay r.tga -5", "ticks: \"-5\" is not a whole number from 0 to 2147483647"},
        {"--software --fights 100", "unknown option \"--fights\" (the options come first)"},
        {"frame \"$(printf 'x\\033[2J')\"", "ticks: \"x\\x1B[2J\" is not a whole number from 0 to 2147483647"},
    };
    const fs::path dir = work_dir() / "matchshot-refused";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string shot = (test_build_dir() / "tools" / "matchshot" / "matchshot").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CommandOutput run = run_command("cd '" + dir.string() +
                                              "' && env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + shot +
                                              "' " + c.arguments + " 2>&1 >/dev/null");
        EXPECT_EQ(run.code, 2) << run.output;
        EXPECT_EQ(run.output.rfind("matchshot: " + c.said + "\nusage: matchshot ", 0), 0u) << run.output;
    }
    EXPECT_TRUE(fs::is_empty(dir)) << "no match played, no picture written";
}

} // namespace
