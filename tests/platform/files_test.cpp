#include "game_files_fixture.h"
#include "host/quoted.h"
#include "support/held_fifo.h"
#include "support/socket_node.h"

#include "platform/cd_audio.h"
#include "platform/files.h"
#include "platform/memory.h"

#include <cstdio>
#include <algorithm>
#include <cstring>

namespace
{

using Files = GameFiles;

TEST_F(Files, LoadsWholeFilesByGameName)
{
    write(data("Front_EN/Lang/Sample.DAT"), std::vector<uint8_t>{1, 2, 3, 4, 5});
    uint32_t size = 0;
    uint8_t* bytes = load_file("front_en\\lang\\sample.dat", &size);
    ASSERT_EQ(size, 5u);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + size), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    free_mem(bytes);
    EXPECT_EQ(get_filelength("front_en\\lang\\sample.dat"), 5u);
    EXPECT_EQ(file_exists("FRONT_EN\\LANG\\SAMPLE.DAT"), 1);
    EXPECT_EQ(file_exists("front_en\\lang\\none.dat"), 0);
}

TEST_F(Files, MissingOrEmptyFilesEndTheGame)
{
    const std::string gone_path = host_quoted_path(data("gone.dat").string());
    std::string gone = fatal_message([] { load_file("gone.dat"); });
    EXPECT_NE(gone.find("file not found"), std::string::npos) << gone;
    EXPECT_NE(gone.find("load_file: gone.dat (" + gone_path + ")\nNo such file or directory"), std::string::npos)
        << gone;
    EXPECT_NE(fatal_message([] { get_filelength("gone.dat"); }).find("get_filelength: gone.dat (" + gone_path),
              std::string::npos);
    char buffer[4];
    EXPECT_NE(fatal_message([&] { load_file_into("gone.dat", buffer, sizeof buffer); }).find(gone_path),
              std::string::npos);
    write(data("empty.dat"), std::vector<uint8_t>{});
    std::string empty = fatal_message([] { load_file("empty.dat"); });
    EXPECT_EQ(empty.rfind("[Error] zero byte memory allocation attempted\nSub code: 0X0\n\nload_file: empty.dat (", 0), 0u)
        << empty;
    const std::string why = ")\nthe file is empty: loading it asked for a buffer of no bytes";
    EXPECT_NE(empty.find(host_quoted_path(data("empty.dat").string()) + why), std::string::npos) << empty;
}

// A file the game reads whole that it cannot have ends the game naming the
// file, where it lies and why: one far larger than any data file can be is
// not read at all, and one memory cannot hold says so beside its name.
TEST_F(Files, AFileTooLargeToTakeIsNamedWithTheReason)
{
    write(data("big.dat"), std::vector<uint8_t>{1, 2, 3, 4, 5, 6});
    const std::string named = "load_file: big.dat (" + host_quoted_path(data("big.dat").string()) + ")\n";
    const struct {
        const char* what;
        uint64_t size;
        uint32_t largest_block; // the most memory gives at once (0: no limit)
        const char* heading;
        std::string says;
    } cases[] = {
        {"far larger than any data file", DATA_FILE_LIMIT + 1, 0, "Can't load file",
         "it holds " + std::to_string(DATA_FILE_LIMIT + 1) +
             " bytes, far more than any file of the game's data (at most " + std::to_string(DATA_FILE_LIMIT) +
             "); it is not read"},
        {"more than memory holds", 6, 4, "insufficient free memory", "6 bytes: Cannot allocate memory"},
    };
    for (const auto& c : cases) {
        std::filesystem::resize_file(data("big.dat"), c.size);
        alloc_limit_block_size(c.largest_block);
        const std::string said = fatal_message([] { load_file("big.dat"); });
        alloc_limit_block_size(0);
        EXPECT_EQ(said.rfind(std::string("[Error] ") + c.heading + "\n", 0), 0u) << c.what << ": " << said;
        EXPECT_NE(said.find(named + c.says), std::string::npos) << c.what << ": " << said;
    }
}

TEST_F(Files, AFileThatCannotBeReadSaysWhy)
{
    // A directory where the file should be opens, but cannot be read.
    std::filesystem::create_directories(data("folder.dat"));
    std::string folder = fatal_message([] { load_file("folder.dat"); });
    EXPECT_EQ(folder.find("file not found"), std::string::npos) << folder;
    EXPECT_NE(folder.find(host_quoted_path(data("folder.dat").string()) + ")\nIs a directory"), std::string::npos) << folder;

    write(data("locked.dat"), std::vector<uint8_t>{1, 2});
    std::filesystem::permissions(data("locked.dat"), std::filesystem::perms::none);
    if (std::FILE* f = std::fopen(data("locked.dat").c_str(), "rb")) {
        std::fclose(f);
        GTEST_SKIP() << "this user reads files whatever their permissions";
    }
    // Through data_path, as the game names its files: the player is also
    // shown the data directory's copy, not only the CD's name.
    std::string locked = fatal_message([] { load_file(data_path("locked.dat")); });
    EXPECT_EQ(locked.find("file not found"), std::string::npos) << locked;
    EXPECT_NE(locked.find("(" + host_quoted_path(data("locked.dat").string()) + ")\nPermission denied"), std::string::npos) << locked;
}

// No game file is a FIFO or a socket: one in a data file's place is refused
// by name at once, not waited on for a writer that never comes (a socket,
// which cannot be opened at all, is named for what it is too).
TEST_F(Files, AFifoOrASocketInADataFilesPlaceIsRefusedByName)
{
    HeldFifo fifo(data("pipe.dat"));
    ASSERT_TRUE(fifo.made());
    ASSERT_TRUE(make_socket_node(data("socket.dat")));
    for (const char* kind : {"FIFO", "socket"}) {
        const std::string name = kind == std::string("FIFO") ? "pipe.dat" : "socket.dat";
        SCOPED_TRACE(name);
        const std::string said = fatal_message([&] { load_file(name.c_str()); });
        EXPECT_NE(said.find("Can't load file"), std::string::npos) << said;
        EXPECT_NE(said.find("load_file: " + name + " (" + host_quoted_path(data(name).string()) + ")\nit is a " + kind +
                            ", not a regular file"),
                  std::string::npos)
            << said;
        EXPECT_EQ(file_exists(name.c_str()), 0);
        uint8_t bytes[4];
        EXPECT_FALSE(read_file_part(name.c_str(), 0, bytes, sizeof bytes));
    }
}

// A file the game can do without, missing (or not a file), is named once a
// run with what it costs, whichever of its names (the CD's or the data
// directory's, in any case) asked.
TEST_F(Files, AMissingFileTheGameDoesWithoutIsNamedOnce)
{
    reset_missing_data_files();
    testing::internal::CaptureStderr();
    report_missing_data_file("models\\pitch.tca", "what it models is not drawn");
    report_missing_data_file("?:\\KOB99\\models\\pitch.tca", "what it models is not drawn");
    report_missing_data_file("models\\PITCH.TCA", "what it models is not drawn");
    HeldFifo fifo(data("models/sky.tca"));
    ASSERT_TRUE(fifo.made());
    report_missing_data_file("models\\sky.tca", "what it models is not drawn");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "models\\pitch.tca (" + host_quoted_path(data("models/pitch.tca").string()) + ") is missing: what it models is not drawn.\n" +
                  "models\\sky.tca (" + host_quoted_path(data("models/sky.tca").string()) +
                  ") is not a regular file: what it models is not drawn.\n");
    reset_missing_data_files();
}

TEST_F(Files, LoadFileIntoRefusesAFileLargerThanTheBuffer)
{
    write(data("six.dat"), std::vector<uint8_t>{1, 2, 3, 4, 5, 6});
    uint8_t buffer[10];
    std::memset(buffer, 0xEE, sizeof buffer);
    load_file_into("six.dat", buffer, 6);
    EXPECT_EQ(buffer[5], 6);
    EXPECT_EQ(buffer[6], 0xEE);

    std::memset(buffer, 0xEE, sizeof buffer);
    EXPECT_NE(fatal_message([&] { load_file_into("six.dat", buffer, 5); }).find("Can't load file"),
              std::string::npos);
    for (uint8_t b : buffer)
        EXPECT_EQ(b, 0xEE) << "nothing may be read into a buffer that is too small";
}

TEST_F(Files, DataPathGivesMissingNamesTheCdPrefix)
{
    write(data("here.dat"), std::vector<uint8_t>{1});
    set_data_path_drive('?'); // as before any CD was opened
    const char* here = "here.dat";
    EXPECT_EQ(data_path(here), here) << "an existing name comes back as the very same pointer";

    EXPECT_STREQ(data_path("fmv\\kob99.mad"), "?:\\KOB99\\fmv\\kob99.mad");
    EXPECT_STREQ(cd_data_path("here.dat"), "?:\\KOB99\\here.dat");
    EXPECT_NE(fatal_message([] {
                  load_file(data_path("fmv\\kob99.mad"));
              }).find("load_file: ?:\\KOB99\\fmv\\kob99.mad (" + host_quoted_path(data("fmv/kob99.mad").string()) + ")"),
              std::string::npos);

    open_cd_audio_on_drive('E');
    EXPECT_STREQ(data_path("x.dat"), "E:\\KOB99\\x.dat") << "the CD's open tells where it is";
    close_cd_audio();
    set_data_path_drive('?');

    // The buffer holds 256 characters: a longer name is given back as it is.
    std::string longest(DATA_PATH_SIZE - 10, 'n'), too_long(DATA_PATH_SIZE - 9, 'n');
    EXPECT_EQ(std::strlen(data_path(longest.c_str())), DATA_PATH_SIZE - 1);
    EXPECT_EQ(data_path(too_long.c_str()), too_long.c_str());
    EXPECT_EQ(cd_data_path(too_long.c_str()), too_long.c_str());
}

TEST_F(Files, CdLoadCountsSectorsAPartialLastOneAsOne)
{
    std::vector<uint8_t> bytes(2 * CD_SECTOR_BYTES + 904);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    write(data("fmv/track.dat"), bytes);
    EXPECT_EQ(open_file_unbuffered("fmv\\none.dat"), nullptr);
    std::FILE* cd = open_file_unbuffered("FMV\\Track.dat");
    ASSERT_NE(cd, nullptr);
    std::vector<uint8_t> buffer(4 * CD_SECTOR_BYTES, 0xEE);
    EXPECT_EQ(cd_load(cd, buffer.data(), 1), 1u);
    EXPECT_EQ(cd_load(cd, buffer.data() + CD_SECTOR_BYTES, 3), 2u); // one whole sector and 904 bytes
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), buffer.begin()));
    EXPECT_EQ(buffer[bytes.size()], 0xEE);
    EXPECT_EQ(cd_load(cd, buffer.data(), 1), 0u);
    close_file_handle(cd);
}

TEST_F(Files, ByteStreamsAreLittleEndian)
{
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    stream_write_u16(f, 0x1234);
    stream_write_u8(f, 0x1FF); // only the low byte
    const uint8_t bytes[] = {9, 8, 7};
    EXPECT_EQ(stream_write_bytes(f, bytes, 3), 3u);
    std::rewind(f);
    uint8_t raw[2];
    ASSERT_EQ(stream_read_bytes(f, raw, 2), 2u);
    EXPECT_EQ(raw[0], 0x34);
    EXPECT_EQ(raw[1], 0x12);
    std::rewind(f);
    EXPECT_EQ(stream_read_u16(f), 0x1234);
    EXPECT_EQ(stream_read_u8(f), 0xFF);
    uint8_t* three = stream_read_new(f, 3);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three[2], 7);
    free_mem(three);
    EXPECT_EQ(stream_read_u8(f), EOF);
    EXPECT_EQ(stream_read_u16(f), EOF);
    std::rewind(f);
    EXPECT_EQ(stream_read_new(f, 7), nullptr) << "a short read gives no buffer";
    std::fclose(f);
}

} // namespace
