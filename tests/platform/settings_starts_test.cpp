// The settings through start after start with nothing done between them: a
// person's values stay on the disk, in settings.cfg or in the copy kept
// aside, whatever his file holds or whatever stands in its place.
#include "game_files_fixture.h"
#include "support/held_fifo.h"
#include "support/socket_node.h"
#include "host/host_test_hooks.h"

#include "host/quoted.h"
#include "host/settings_store.h"
#include "platform/settings.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace
{

using namespace std::string_literals;
namespace fs = std::filesystem;
using SettingsStarts = GameFiles;

const std::string KEY = SETTINGS_KEY;
const std::string SOUND = "[" + KEY + "\\Sound]\n";

// The bytes of the file at path (through a link); never waits on a FIFO
// or anything else that is no regular file.
std::string text_of(const fs::path& path)
{
    if (!fs::is_regular_file(path)) return "(no regular file)";
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// His settings: turbo on, the commentary at 50, the rest as they come.
settings_record his_record()
{
    settings_record r{};
    default_settings(r);
    r.turbo_mode = 1;
    r.commentary_volume = 50;
    return r;
}

bool his_values(const settings_record& r) { return r.turbo_mode == 1 && r.commentary_volume == 50; }

// One run of the game with nothing done in it: the settings loaded at its
// start and saved at its end.
struct Start {
    bool whole = false;
    bool saved = false;
    settings_record record{};
    std::string said;
};
Start start()
{
    host_settings_reload();
    Start s;
    testing::internal::CaptureStderr();
    s.whole = load_settings(s.record);
    s.saved = save_settings(s.record);
    s.said = testing::internal::GetCapturedStderr();
    return s;
}

// His file, written in the user folder, through three starts: the first
// keeps it aside as settings.cfg.bad and saves the settings afresh; each
// later one finds the game's own file whole, says nothing and keeps
// nothing; his copy stays as it was throughout, and settings.cfg is
// written each time, never KOB.DAT. Whether his values were read, and what
// else each start must find, are the case's.
void three_starts_keep_his_file_once(const std::string& his, bool values_read,
                                     const std::function<void()>& also_at_each_start = [] {})
{
    std::ofstream(host_settings_file(), std::ios::binary | std::ios::trunc) << his;
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE("start " + std::to_string(n));
        const Start s = start();
        EXPECT_TRUE(s.saved) << s.said;
        EXPECT_FALSE(fs::exists(host_user_file("KOB.DAT"))) << "settings.cfg is written, not KOB.DAT";
        EXPECT_EQ(his_values(s.record), values_read);
        if (n == 1) {
            EXPECT_NE(s.said.find("The file is kept as settings.cfg.bad."), std::string::npos) << s.said;
        } else {
            EXPECT_EQ(s.said, "") << "the game's own file is whole";
            EXPECT_TRUE(s.whole);
        }
        EXPECT_EQ(text_of(host_settings_file() + ".bad"), his) << "his file, as it was";
        EXPECT_FALSE(fs::exists(host_settings_file() + ".bad.1"));
        also_at_each_start();
    }
}

// A stray line (one that names no value of its section, or a section the
// settings do not have) costs itself alone, whatever bytes its name holds:
// its value is not read, the file is kept aside as it was, and the save
// leaves the line out, removing nothing else. A value whose line the stray
// took is missing, which sets every setting back, as ever; the copy kept
// aside holds the person's values. Each further start finds the game's own
// file whole: it says nothing and keeps nothing, and his copy stays.
TEST_F(SettingsStarts, AStrayLineCostsOnlyItselfWhateverBytesItsNameHolds)
{
    const struct {
        const char* what;
        std::string from, to; // his file's first "from" made "to"
        bool values_read;     // his values taken at the first start
        bool left_out = true; // the save leaves the line out (a section outside the settings' key stays, as any does)
    } cases[] = {
        {"a NUL in a name, cut short to another value's", "commentary_volume=50", "commentary\0_volume=50"s, false},
        {"a NUL in a name, cut short to no value", "crowd=1", "crowd\0=1"s, false},
        {"a second stray line before it", "crowd=1", "Sonud=1\ncrowd\0=1"s, false},
        {"a NUL in a name beside the value's own line", "commentary_volume=50\n",
         "commentary_volume=50\ncommentary\0_volume=7\n"s, true},
        {"a CR, a control byte, a byte past ASCII, brackets", "crowd=1\n",
         "crowd=1\ncrowd\r=0\ncrowd\x01=0\ncrowd\xE9=0\ncrowd[=0\nSFX]=0\n"s, true},
        {"a stray line first in a section", SOUND, SOUND + "\0=0\n"s, true},
        {"a stray line last in a section", "sfx_volume=127\n", "sfx_volume=127\nsfx_volume\0=0\n"s, true},
        {"the same stray line twice", "SFX=1\n", "SFX=1\nSFX\0=0\nsfx\0=0\n"s, true},
        {"a NUL in a section's name", "\\Sound]", "\\Sound\0]"s, false},
        {"a NUL that cuts a section's name short to the settings' own", "dldemo\\Sound]", "dldemo\0\\Sound]"s,
         false, false},
        {"sections left out, one below the other", SOUND,
         "[" + KEY + "\\Sonud]\nx=1\n[" + KEY + "\\Sonud\\deeper]\ny=2\n" + SOUND, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root / "user");
        fs::create_directories(root / "user");
        host_settings_reload();
        ASSERT_TRUE(save_settings(his_record()));
        std::string text = text_of(host_settings_file());
        const size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, c.from.size(), c.to);
        three_starts_keep_his_file_once(text, c.values_read);
        const std::string saved = text_of(host_settings_file());
        if (c.left_out) {
            EXPECT_EQ(saved.find_first_of("\0\r\x01\xE9"s), std::string::npos) << "no stray line saved:\n" << saved;
            EXPECT_EQ(saved.find("Sonud"), std::string::npos) << saved;
        }
    }
}

// A section line whose path the read trims (a blank or a tab before its
// last backslash or slash) is saved so that the next read gives the same section
// back: never the settings' own section, or another of the file's, given
// twice. With a fault that sets every setting back (a value line deleted),
// the first start keeps his file aside and writes the settings afresh,
// these sections with them; the next starts find the game's own file
// whole, say nothing, and leave his copy as it is.
TEST_F(SettingsStarts, ASectionLineTheReadTrimsComesBackAsItself)
{
    const struct {
        const char* what;
        std::string added; // after his file, its "crowd=1" line deleted
        std::vector<std::string> keys; // the sections the read makes, whose x are 1, 2 ...
    } cases[] = {
        {"the settings' own path and a blank before its last backslash", "[" + KEY + " \\]\nx=1\n", {KEY + " "}},
        {"the settings' own path and a blank before two slashes", "[" + KEY + " //]\nx=1\n", {KEY + " "}},
        {"a section beside one of its name and a blank", "[Other]\nx=1\n[Other \\]\nx=2\n", {"Other", "Other "}},
        {"a section beside one of its name and a tab", "[Other]\nx=1\n[Other\t\\]\nx=2\n", {"Other", "Other\t"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root / "user");
        fs::create_directories(root / "user");
        host_settings_reload();
        ASSERT_TRUE(save_settings(his_record()));
        std::string text = text_of(host_settings_file());
        const size_t crowd = text.find("crowd=1\n");
        ASSERT_NE(crowd, std::string::npos);
        text.erase(crowd, 8);
        text += c.added;
        // crowd missing sets every setting back; each section comes back with its value.
        three_starts_keep_his_file_once(text, false, [&] {
            for (size_t k = 0; k < c.keys.size(); ++k) {
                uint32_t x = 0;
                EXPECT_TRUE(host_settings_get_u32(c.keys[k], "x", &x)) << c.keys[k];
                EXPECT_EQ(x, k + 1) << c.keys[k];
            }
        });
    }
}

// A settings file that is a symbolic link to the copy kept aside (one a
// person made to take his copy back, say) is read through the link, but no
// save writes through it into the copy: the save puts a file of its own in
// the link's place, and the copy stays as it was, at this start and every
// later one, however the file read through the link is used.
TEST_F(SettingsStarts, NoSaveWritesThroughALinkIntoTheKeptCopy)
{
    const struct {
        const char* what;
        std::string kept_as; // the copy the link names
        bool stray;          // his copy holds a stray line as well
    } cases[] = {
        {"a link to settings.cfg.bad with a stray line", SETTINGS_STORE_BAD_FILE, true},
        {"a link to settings.cfg.bad, whole", SETTINGS_STORE_BAD_FILE, false},
        {"a link to settings.cfg.bad.2, whole", std::string(SETTINGS_STORE_BAD_FILE) + ".2", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root / "user");
        fs::create_directories(root / "user");
        host_settings_reload();
        ASSERT_TRUE(save_settings(his_record()));
        const fs::path file = host_settings_file(), kept = user(c.kept_as);
        std::string his = text_of(file);
        if (c.stray) his.insert(his.find("crowd=1\n"), "Sonud=1\n");
        fs::remove(file);
        write(kept, his);
        fs::create_symlink(kept.filename(), file);

        for (int n = 1; n <= 3; ++n) {
            SCOPED_TRACE("start " + std::to_string(n));
            const Start s = start();
            EXPECT_TRUE(s.saved) << s.said;
            EXPECT_TRUE(his_values(s.record)) << "his values, read through the link";
            if (n == 1) {
                EXPECT_NE(s.said.find("it is a link to " + c.kept_as +
                                      ", the copy kept of a settings file that could not be used"),
                          std::string::npos)
                    << s.said;
                EXPECT_EQ(s.said.find("The file is kept as settings.cfg.bad.") != std::string::npos, c.stray)
                    << s.said;
            } else {
                EXPECT_EQ(s.said, "");
            }
            EXPECT_EQ(text_of(kept), his) << "his copy stays as it was";
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << "a file of its own in the link's place";
            EXPECT_FALSE(fs::exists(host_settings_file() + ".bad.1"));
        }
    }
}

// What holds no settings never replaces the copy a person's settings are
// kept in: a FIFO, a socket or a folder in settings.cfg's place (or a link
// to one, or one that leads round in a loop) is left where it is, named at
// every start, and the settings are saved into KOB.DAT; a file too large to
// be a settings file, or one of nothing but comments, is kept under a free
// name; an empty one is not kept at all; and a file read whole, whose
// comments take it past what a settings file may hold once the save adds
// the line it lacks, is saved without them and kept under a free name. A
// file no save writes over (read-only, or with other names) is not kept
// aside at all, at any start.
TEST_F(SettingsStarts, TheKeptCopyIsNeverReplacedByWhatHoldsNoSettings)
{
    enum There { FIFO, LINK_TO_FIFO, SOCKET, LINK_TO_SOCKET, FOLDER, LINK_LOOP, TOO_LARGE, LINK_TO_TOO_LARGE, EMPTY,
                 COMMENTS, OTHER_VALUES, PADDED_WHOLE, READ_ONLY, HARD_LINKED };
    // What becomes of the thing there, and of the settings of each run.
    enum Outcome {
        WRITTEN_AFRESH,   // settings.cfg is written in its place
        NODE_LEFT,        // left where it is; the settings go into KOB.DAT
        LEFT_AS_IT_IS,    // never written over, and the settings not saved
    };
    const std::string left = " It is left where it is.\n";
    const std::string not_replaced =
        " The file is kept as settings.cfg.bad.1 (settings.cfg.bad, kept before, is replaced only by a file of the "
        "settings that could not be used).\n";
    const std::string every_default = "; every setting takes its default.";
    const struct {
        const char* what;
        There there;
        Outcome outcome;
        std::string said; // what the first start's message ends with
        bool kept;        // what stood there is kept as settings.cfg.bad.1
    } cases[] = {
        {"a FIFO", FIFO, NODE_LEFT, "it is a FIFO, not a regular file" + every_default + left, false},
        {"a link to a FIFO", LINK_TO_FIFO, NODE_LEFT, "it is a FIFO, not a regular file" + every_default + left,
         false},
        {"a socket", SOCKET, NODE_LEFT, "it is a socket, not a regular file" + every_default + left, false},
        {"a link to a socket", LINK_TO_SOCKET, NODE_LEFT, "it is a socket, not a regular file" + every_default + left,
         false},
        {"a folder", FOLDER, NODE_LEFT,
         "Is a directory" + every_default + " It is a folder, which is left where it is.\n", false},
        {"a link that leads round in a loop", LINK_LOOP, NODE_LEFT,
         "Too many levels of symbolic links" + every_default + left, false},
        {"a file too large", TOO_LARGE, WRITTEN_AFRESH,
         "it is larger than any settings file (over 65536 bytes)" + every_default + not_replaced, true},
        {"a link to a file too large", LINK_TO_TOO_LARGE, WRITTEN_AFRESH,
         "it is larger than any settings file (over 65536 bytes)" + every_default + not_replaced, true},
        {"an empty file", EMPTY, WRITTEN_AFRESH, every_default + "\n", false},
        {"a file of comments", COMMENTS, WRITTEN_AFRESH, every_default + not_replaced, true},
        {"a file of another section's values", OTHER_VALUES, WRITTEN_AFRESH, every_default + not_replaced, true},
        {"a whole file padded with a comment", PADDED_WHOLE, WRITTEN_AFRESH,
         "with its comments it would be larger than a settings file may be (over 65536 bytes), so they are left out "
         "of it." + not_replaced,
         true},
        {"a read-only file of comments", READ_ONLY, LEFT_AS_IT_IS,
         every_default + " It is read-only, and is left as it is.\n", false},
        {"a file of comments with other names", HARD_LINKED, LEFT_AS_IT_IS,
         every_default + " It has other names (hard links), and is left as it is.\n", false},
    };
    const fs::path elsewhere = root / "elsewhere";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root / "user");
        fs::remove_all(elsewhere);
        fs::create_directories(root / "user");
        fs::create_directories(elsewhere);
        host_settings_reload();
        // His settings, kept aside by an earlier start.
        ASSERT_TRUE(save_settings(his_record()));
        const std::string his = text_of(host_settings_file());
        fs::rename(host_settings_file(), host_settings_file() + ".bad");
        std::string large = his;
        while (large.size() <= SETTINGS_FILE_LIMIT) large += "# more than any settings file holds\n";
        // Read whole without the settings' own section line, which the save
        // adds again.
        std::string padded = his;
        padded.erase(padded.find("[" + KEY + "]\n"), KEY.size() + 3);
        padded.insert(0, "#" + std::string(65530 - padded.size() - 2, '-') + "\n");
        const std::string comments = "# my settings, to come\n\n# more of them\n";

        const fs::path file = host_settings_file();
        std::unique_ptr<HeldFifo> fifo;
        std::string bytes; // what stood there, when it is a file
        switch (c.there) {
        case FIFO: fifo = std::make_unique<HeldFifo>(file); break;
        case LINK_TO_FIFO:
            fifo = std::make_unique<HeldFifo>(elsewhere / "pipe");
            fs::create_symlink(elsewhere / "pipe", file);
            break;
        case SOCKET: ASSERT_TRUE(make_socket_node(file)); break;
        case LINK_TO_SOCKET:
            ASSERT_TRUE(make_socket_node(elsewhere / "socket"));
            fs::create_symlink(elsewhere / "socket", file);
            break;
        case FOLDER: fs::create_directories(file / "inside"); break;
        case LINK_LOOP: fs::create_symlink(file.filename(), file); break;
        case TOO_LARGE: write(file, bytes = large); break;
        case LINK_TO_TOO_LARGE:
            write(elsewhere / "large.cfg", bytes = large);
            fs::create_symlink(elsewhere / "large.cfg", file);
            break;
        case EMPTY: write(file, bytes = ""); break;
        case COMMENTS: write(file, bytes = comments); break;
        case OTHER_VALUES: write(file, bytes = "[Other]\nx=1\n"); break;
        case PADDED_WHOLE: write(file, bytes = padded); break;
        case READ_ONLY:
            write(file, bytes = comments);
            fs::permissions(file, fs::perms(0444));
            break;
        case HARD_LINKED:
            write(elsewhere / "mine.cfg", bytes = comments);
            fs::create_hard_link(elsewhere / "mine.cfg", file);
            break;
        }
        if (fifo) {
            ASSERT_TRUE(fifo->made());
        }
        const fs::file_type type = fs::symlink_status(file).type();
        const std::string link = fs::is_symlink(fs::symlink_status(file)) ? fs::read_symlink(file).string() : "";

        for (int n = 1; n <= 3; ++n) {
            SCOPED_TRACE("start " + std::to_string(n));
            const Start s = start();
            EXPECT_EQ(s.saved, c.outcome != LEFT_AS_IT_IS) << s.said;
            // What stays is named at every start; the game's own file that
            // takes the place of anything else says nothing.
            const std::string ending = n == 1                     ? c.said
                                       : c.outcome == NODE_LEFT ? c.said.substr(c.said.rfind(". ") + 1)
                                       : c.outcome == LEFT_AS_IT_IS ? c.said
                                                                    : "";
            EXPECT_TRUE(s.said.size() >= ending.size() && s.said.substr(s.said.size() - ending.size()) == ending)
                << s.said << "\nends otherwise than\n" << ending;
            if (c.outcome == WRITTEN_AFRESH && n > 1) {
                EXPECT_EQ(s.said, "");
            }
            EXPECT_EQ(text_of(host_settings_file() + ".bad"), his) << "his copy stays";
            EXPECT_EQ(fs::symlink_status(host_settings_file() + ".bad").type(), fs::file_type::regular);
            if (c.outcome == WRITTEN_AFRESH) {
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << "written afresh";
            } else {
                EXPECT_EQ(fs::symlink_status(file).type(), type) << "left where it is";
                EXPECT_EQ(fs::is_symlink(fs::symlink_status(file)) ? fs::read_symlink(file).string() : "", link);
            }
            if (c.outcome == LEFT_AS_IT_IS) {
                EXPECT_EQ(text_of(file), bytes);
            }
            settings_record in_kob_dat{};
            EXPECT_EQ(load_settings_file(in_kob_dat), c.outcome == NODE_LEFT) << "saved into KOB.DAT";
            if (c.kept) {
                EXPECT_EQ(text_of(host_settings_file() + ".bad.1"), bytes) << "kept whole";
            }
            EXPECT_FALSE(fs::exists(host_settings_file() + (c.kept ? ".bad.2" : ".bad.1"))) << "kept once";
        }
        if (c.there == LINK_TO_TOO_LARGE) {
            EXPECT_EQ(text_of(elsewhere / "large.cfg"), large) << "nothing written through the link";
        }
        if (c.there == READ_ONLY) fs::permissions(file, fs::perms(0644));
    }
}

// What a settings message shows of outside bytes is quoted and cut as any
// message's: the path of a user folder whose name holds a control sequence
// and a line feed, and a name or a section of 60,000 bytes (a line of 60 KB
// fits in a settings file), which makes no 60 KB line.
TEST_F(SettingsStarts, TheSettingsMessagesQuoteAndCutWhatTheyAreGiven)
{
    const std::string long_text(60000, 'n');
    const fs::path strange = root / "user\x1b[31m\nfolder";
    const struct {
        const char* what;
        fs::path folder;
        std::string added; // after his file's "[...\Sound]" line
        std::string shown; // what the message shows of it
    } cases[] = {
        {"a user folder's control sequence and line feed", strange, "Sonud=1\n",
         host_quoted_path((strange / "settings.cfg").string())},
        {"a name of 60,000 bytes", root / "user", long_text + "=1\n", std::string(80, 'n') + "... (60000 bytes in all)"},
        {"a broken section line of 60,000 bytes", root / "user", "[" + long_text + "\n",
         "[" + std::string(79, 'n') + "... (60001 bytes in all)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(c.folder);
        fs::create_directories(c.folder);
        host_set_user_dir(c.folder.string());
        host_settings_reload();
        ASSERT_TRUE(save_settings(his_record()));
        std::string text = text_of(host_settings_file());
        text.insert(text.find(SOUND) + SOUND.size(), c.added);
        write(host_settings_file(), text);
        const Start s = start();
        EXPECT_NE(s.said.find(c.shown), std::string::npos) << s.said.substr(0, 2000);
        EXPECT_EQ(s.said.find('\x1b'), std::string::npos);
        EXPECT_EQ(s.said.find(long_text), std::string::npos) << "cut";
        EXPECT_LT(s.said.size(), 2000u);
        EXPECT_EQ(std::count(s.said.begin(), s.said.end(), '\n'), 1) << s.said.substr(0, 2000);
    }
    host_set_user_dir((root / "user").string());
}

// A full folder: neither file can be written, and each is named with its
// own reason, the one its own write failed for; the file there before
// stays whole.
TEST_F(SettingsStarts, AFullFolderNamesEachFilesOwnReason)
{
    struct WritesFail {
        explicit WritesFail(int error) { host_test_fail_save_writes(error); }
        ~WritesFail() { host_test_fail_save_writes(0); }
    };
    const struct {
        const char* what;
        bool saved_before;
        bool folder; // a folder in settings.cfg's place
        std::string store_reason;
    } cases[] = {
        {"a first run", false, false, "No space left on device"},
        {"a file saved before", true, false, "No space left on device"},
        {"a folder in the settings file's place", false, true, "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root / "user");
        fs::create_directories(root / "user");
        host_settings_reload();
        if (c.saved_before) {
            ASSERT_TRUE(save_settings(his_record()));
        }
        if (c.folder) fs::create_directories(host_settings_file());
        const std::string before = c.saved_before ? text_of(host_settings_file()) : "";
        settings_record other = his_record();
        other.quarter_length = 9;
        {
            WritesFail full(ENOSPC);
            EXPECT_FALSE(save_settings(other));
        }
        testing::internal::CaptureStderr();
        EXPECT_TRUE(report_unsaved_settings()) << "a failure";
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "The settings could not be saved: neither " + host_quoted_path(host_settings_file()) + " (" + c.store_reason +
                      ") nor " + host_quoted_path(user("KOB.DAT").string()) + " (No space left on device) can be written.\n");
        EXPECT_FALSE(fs::exists(user("KOB.DAT")));
        if (c.saved_before) {
            EXPECT_EQ(text_of(host_settings_file()), before);
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(root / "user"), fs::directory_iterator()),
                  c.saved_before || c.folder ? 1 : 0)
            << "no temporary file left";
    }
}

} // namespace
