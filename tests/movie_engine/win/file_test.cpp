/*
 * Exercises the file device with real files in a temporary directory and with plain memory opened
 * as if it were a file. A handle is opened, moved by seek, read or written, and closed; position
 * and size are checked after each step, and files are read back from disk once closed. The device
 * must be initialised before a handle is opened, which the fixture does for each of its tests. The
 * later tests cover path handling and the current directory, and run without the device.
 */
#include "movie_engine/cmn/libtest.h"
#include "tempdir.h"
#include "movie_engine/win/file.h"
#include "movie_engine/win/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>

namespace {

constexpr uint32_t READ_SHARED = FILEDEV_READ | FILEDEV_SHAREREAD;

// Starts the device with 16 slots for each test and shuts it down afterwards.
// SlotsRunOutAndComeBack depends on that number.
class FileDevice : public ::testing::Test {
protected:
    void SetUp() override { filedevinit(16); }
    void TearDown() override { filedevshutdown(); }

    int32_t open(const std::string& path, uint32_t flags, uint32_t chunk = 0)
    {
        // Real handles are negative, so 7 can't be mistaken for one if the open leaves it alone.
        int32_t handle = 7;
        EXPECT_EQ(filedevopen(path.c_str(), flags, chunk, &handle), 1) << path;
        return handle;
    }
    static int32_t size_of(int32_t handle)
    {
        // Outputs that aren't wanted are passed as null; -1 stays in place if no size is reported.
        int32_t size = -1;
        filedevfreespace(handle, nullptr, nullptr, &size, nullptr);
        return size;
    }

    TempDir dir;
};

TEST_F(FileDevice, ReadsWholeFilesThroughHandlesAndMappings)
{
    // An empty file, the smallest one with data, and one a single byte longer than the default
    // chunk of 16384.
    for (size_t size : {0u, 1u, 16385u}) {
        std::vector<uint8_t> bytes = TempDir::pattern(size);
        std::string path = dir.write("f" + std::to_string(size), bytes);
        for (uint32_t flags : {READ_SHARED, READ_SHARED | FILEDEV_MAPPED}) {
            int32_t handle = open(path, flags);
            ASSERT_LT(handle, 0);
            EXPECT_EQ(size_of(handle), static_cast<int32_t>(size));
            // An empty file cannot be mapped: it is read through the handle.
            EXPECT_EQ(filedevview(handle) != nullptr, (flags & FILEDEV_MAPPED) && size > 0);
            std::vector<uint8_t> got(size + 10, 0xEE);
            // Asks for ten bytes more than the file has; the result must be the number of bytes
            // really read, not the number asked for.
            EXPECT_EQ(filedevread(handle, got.data(), static_cast<uint32_t>(size + 10)), size) << size;
            got.resize(size);
            EXPECT_EQ(got, bytes) << size << " " << flags;
            EXPECT_EQ(filedevtell(handle), static_cast<int32_t>(size));
            uint8_t more;
            EXPECT_EQ(filedevread(handle, &more, 1), 0u);
            EXPECT_EQ(filedevclose(handle), 1);
        }
    }
}

TEST_F(FileDevice, ReadsStopAtTheEndAndSeeksClamp)
{
    std::string path = dir.write("ten", TempDir::pattern(10));
    int32_t handle = open(path, READ_SHARED);
    uint8_t buffer[16];
    struct Case {
        int32_t seek, position;
        uint32_t count, got;
    };
    // A seek outside the file succeeds but stops at the nearest end: -5 goes to 0 and 99 goes to
    // 10. From 8, a read of 4 gets the 2 bytes left before 10, and a read at the end gets none.
    const Case cases[] = {{-5, 0, 4, 4}, {8, 8, 4, 2}, {10, 10, 1, 0}, {99, 10, 4, 0}, {3, 3, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(filedevseek(handle, c.seek), 1);
        EXPECT_EQ(filedevtell(handle), c.position) << c.seek;
        EXPECT_EQ(filedevread(handle, buffer, c.count), c.got) << c.seek;
        EXPECT_LE(filedevtell(handle), 10);
    }
    filedevclose(handle);
}

TEST_F(FileDevice, PositionPlusCountDoesNotWrap)
{
    std::vector<uint8_t> memory = TempDir::pattern(100);
    int32_t handle = 0;
    ASSERT_EQ(filedevopenslot(memory.data(), 100, 0, 0, &handle), 1);
    std::vector<uint8_t> buffer(100, 0);
    filedevseek(handle, 50);
    // In 32 bits, 50 + 0xFFFFFFF0 wraps to 34, which would look as if it fitted inside the 100
    // bytes. The read must be limited by what remains, 100 - 50 = 50.
    EXPECT_EQ(filedevread(handle, buffer.data(), 0xFFFFFFF0u), 50u);
    EXPECT_EQ(std::memcmp(buffer.data(), memory.data() + 50, 50), 0);
    // The first byte after the 50 that were read must be untouched.
    EXPECT_EQ(buffer[50], 0);
    filedevclose(handle);
}

TEST_F(FileDevice, WritesGrowAFileButNotAMapping)
{
    std::string path = dir.path("out");
    int32_t handle = open(path, FILEDEV_READ | FILEDEV_WRITE | FILEDEV_CREATE | FILEDEV_TRUNCATE);
    std::vector<uint8_t> bytes = TempDir::pattern(20000);
    EXPECT_EQ(filedevwrite(handle, bytes.data(), 20000), 20000u);
    EXPECT_EQ(size_of(handle), 20000);
    // Writing 30 bytes from 19990 overwrites the last 10 and adds 20, so the file grows to 20020.
    filedevseek(handle, 19990);
    EXPECT_EQ(filedevwrite(handle, bytes.data(), 30), 30u);
    EXPECT_EQ(size_of(handle), 20020);
    filedevclose(handle);
    EXPECT_EQ(dir.read("out").size(), 20020u);

    handle = open(path, FILEDEV_READ | FILEDEV_WRITE | FILEDEV_MAPPED);
    ASSERT_NE(filedevview(handle), nullptr);
    filedevseek(handle, 20010);
    // A mapping keeps the size it was opened with: from 20010 only 10 of the 16 bytes fit before
    // 20020, and the rest are dropped.
    EXPECT_EQ(filedevwrite(handle, "0123456789ABCDEF", 16), 10u);
    EXPECT_EQ(size_of(handle), 20020);
    filedevclose(handle);
    // Read from disk after the close, to show that bytes written through the mapping reached the
    // file.
    std::vector<uint8_t> back = dir.read("out");
    ASSERT_EQ(back.size(), 20020u);
    EXPECT_EQ(std::memcmp(back.data() + 20010, "0123456789", 10), 0);

    // Creating a new file where one exists fails; truncating empties it.
    int32_t none = 0;
    LogCatcher log;
    EXPECT_EQ(filedevopen(path.c_str(), FILEDEV_WRITE | FILEDEV_CREATE, 0, &none), 0);
    handle = open(path, FILEDEV_WRITE | FILEDEV_TRUNCATE);
    EXPECT_EQ(size_of(handle), 0);
    filedevclose(handle);
}

TEST_F(FileDevice, MissingFileIsLoggedAndLeavesTheDriveLock)
{
    LogCatcher log;
    int32_t handle = 5;
    EXPECT_EQ(filedevopen(dir.path("missing.dat").c_str(), READ_SHARED, 0, &handle), 0);
    // A failed open clears the caller's handle instead of leaving the 5 in it.
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(log.text(), "[FILE] CreateFile failed (2)\n");
    EXPECT_EQ(getlasterror(), 2u);

    std::string path = dir.write("there", {1, 2, 3});
    // The second open runs on another thread, because a lock that its owner may take twice would
    // not hold up the thread that already has it.
    auto other = std::async(std::launch::async, [&] {
        int32_t h = 0;
        int ok = filedevopen(path.c_str(), READ_SHARED, 0, &h);
        filedevclose(h);
        return ok;
    });
    ASSERT_EQ(other.wait_for(std::chrono::seconds(120)), std::future_status::ready) << "drive lock still held";
    EXPECT_EQ(other.get(), 1);
}

TEST_F(FileDevice, BadHandlesDoNothing)
{
    uint8_t byte = 0;
    std::string path = dir.write("one", {9});
    int32_t handle = open(path, READ_SHARED);
    filedevclose(handle);
    // Zero, a handle already closed, a positive number, and ~99, which is -100: negative like a
    // real handle, but not one that was given out.
    for (int32_t bad : {0, handle, 5, ~99}) {
        EXPECT_EQ(filedevread(bad, &byte, 1), 0u) << bad;
        EXPECT_EQ(filedevseek(bad, 0), 0) << bad;
        EXPECT_EQ(filedevclose(bad), 0) << bad;
        EXPECT_EQ(filedevlock(bad), 0) << bad;
    }
    filedevshutdown();
    EXPECT_EQ(filedevready(), 0);
    EXPECT_EQ(filedevread(-1, &byte, 1), 0u);
    // Started again so that the fixture's TearDown has a running device to shut down.
    filedevinit(16);
}

TEST_F(FileDevice, ChunksAreWholeSectors)
{
    struct Case {
        uint32_t asked, sector, chunk;
    };
    // A request is rounded up to whole sectors: 1000 with 512-byte sectors needs two, 1024, and
    // 5000 with 2048-byte sectors needs three, 6144. Zero asks for the default of 16384.
    const Case cases[] = {{0, 512, 16384}, {100, 512, 512}, {1000, 512, 1024}, {512, 512, 512}, {5000, 2048, 6144}};
    for (const Case& c : cases) EXPECT_EQ(filedevchunksize(c.asked, c.sector), c.chunk) << c.asked;
    int32_t handle = open(dir.write("x", {1}), READ_SHARED);
    uint32_t chunk = 0;
    filedevfreespace(handle, nullptr, &chunk, nullptr, nullptr);
    EXPECT_EQ(chunk, 16384u);
    filedevclose(handle);
}

TEST_F(FileDevice, CancelEndsARunningReadAfterItsChunk)
{
    std::vector<uint8_t> memory(1 << 20, 7);
    std::vector<uint8_t> buffer(memory.size());
    int32_t handle = 0;
    // Chunks of 16 bytes split the megabyte into 65536 steps, which gives the other thread many
    // chances to cancel between them.
    ASSERT_EQ(filedevopenslot(memory.data(), static_cast<int32_t>(memory.size()), 0, 16, &handle), 1);
    EXPECT_EQ(filedevcancel(handle), 0); // nothing running yet
    std::atomic<bool> stop{false};
    std::atomic<int> cancelled{0};
    // Cancelling returns 0 until a read is running, so the thread keeps trying until one attempt
    // succeeds. The stop flag ends the loop if the read finishes first; without it the join below
    // would wait forever.
    std::thread canceller([&] {
        while (!stop.load() && cancelled.load() == 0) cancelled.store(filedevcancel(handle));
    });
    uint32_t got = filedevread(handle, buffer.data(), static_cast<uint32_t>(buffer.size()));
    stop.store(true);
    // Joined before the assertion, since a failed ASSERT returns from the test and destroying a
    // thread that is still joinable ends the program.
    canceller.join();
    ASSERT_EQ(cancelled.load(), 1);
    EXPECT_LT(got, memory.size());
    // The chunk in progress is completed before the read stops, so the count is a multiple of 16
    // and the position agrees with it.
    EXPECT_EQ(got % 16, 0u);
    EXPECT_EQ(filedevtell(handle), static_cast<int32_t>(got));
    filedevclose(handle);
}

TEST_F(FileDevice, SlotsRunOutAndComeBack)
{
    std::string path = dir.write("s", {1});
    std::vector<int32_t> handles;
    for (int i = 0; i < 16; ++i) handles.push_back(open(path, READ_SHARED));
    int32_t extra = 3;
    EXPECT_EQ(filedevopen(path.c_str(), READ_SHARED, 0, &extra), 0);
    EXPECT_EQ(extra, 0);
    filedevclose(handles[4]);
    // With the other 15 slots still in use, the slot just freed is the only one left, and the same
    // handle comes back.
    EXPECT_EQ(open(path, READ_SHARED), handles[4]);
}

TEST_F(FileDevice, SetSizeCutsAtThePosition)
{
    std::string path = dir.write("cut", TempDir::pattern(100));
    int32_t handle = open(path, FILEDEV_READ | FILEDEV_WRITE);
    filedevseek(handle, 40);
    // The file is cut at the current position, 40; the 10 passed in is where the position is left
    // afterwards, not the new size.
    EXPECT_EQ(filedevsetsize(handle, 10), 1);
    EXPECT_EQ(filedevtell(handle), 10);
    EXPECT_EQ(size_of(handle), 40);
    filedevclose(handle);
    EXPECT_EQ(dir.read("cut").size(), 40u);
}

TEST(FilePaths, DrivesAndRoots)
{
    struct Case {
        const char* path;
        char letter;
        uint32_t index;
    };
    // A name without a letter is on the root drive, where its full name lies;
    // only an archive entry's name has none.
    const Case cases[] = {{"C:\\dir\\x.dat", 'C', 3}, {"a:", 'A', 1},       {"/tmp/x", 'C', 3},
                          {"fmv\\kob99.mad", 'C', 3}, {"c:\\a.viv|b", 0, 0}, {"C", 'C', 3},
                          {"pack.viv|entry", 0, 0}};
    for (const Case& c : cases) {
        // The index counts from 1 for A, so C gives 3. A bar marks an archive entry, which gives 0
        // for both even when a drive letter comes first. A lone C without a colon is an ordinary
        // name.
        EXPECT_EQ(filedevdriveletter(c.path), c.letter) << c.path;
        EXPECT_EQ(filedevdriveindex(c.path), c.index) << c.path;
    }
    EXPECT_EQ(filedevdriveletter(nullptr), 'C');

    struct Root {
        const char* path;
        const char* root;
    };
    // A network root takes in both server and share. Paths with no root to cut out come back
    // whole.
    const Root roots[] = {{"\\\\server\\share\\dir\\f", "\\\\server\\share\\"},
                          {"C:\\dir\\f", "C:\\"},
                          {"/tmp/x", "/"},
                          {"//host/vol", "//host/vol"},
                          {"plain", "plain"}};
    for (const Root& r : roots) {
        char root[300];
        filedevroot(r.path, root, sizeof root);
        EXPECT_STREQ(root, r.root) << r.path;
    }
    char small[4];
    filedevroot("\\\\server\\share\\", small, sizeof small);
    // Four bytes hold three characters and the terminator, so the root is cut short rather than
    // written past the end.
    EXPECT_STREQ(small, "\\\\s");
}

TEST(FilePaths, CopiesStayInsideTheCallersBuffer)
{
    AbortCatcher aborts;
    char volume[300];
    EXPECT_EQ(filedevvolume("/tmp/../tmp/./x", volume, sizeof volume), 1);
    EXPECT_STREQ(volume, "/tmp/x");
    char tiny[5] = "####";
    // Told that there are only 4 bytes, the call fails but still ends the text at index 3; the
    // fifth byte shows whether it wrote further.
    EXPECT_EQ(filedevvolume("/tmp/a/long/name", tiny, 4), 0);
    EXPECT_EQ(tiny[3], 0);
    EXPECT_EQ(tiny[4], 0) << "untouched terminator";

    char cwd[8];
    uint32_t length = getdirectory(cwd, sizeof cwd);
    EXPECT_GT(length, 0u);
    // The returned length may exceed what fits; the eight-byte buffer holds at most seven
    // characters of it.
    EXPECT_EQ(std::strlen(cwd), std::min<size_t>(length, 7));
    EXPECT_EQ(aborts.count(), 0u);

    EXPECT_EQ(setdirectory("/no/such/dir/here"), 0);
    EXPECT_TRUE(aborts.saw("setdirectory - FAILED ON '/no/such/dir/here'\n"));
    // The mask counts drives from bit 0 for A, so C is bit 2, while the drive index of C is 3.
    EXPECT_EQ(filedevdrives(), 1u << 2) << "the root drive, C:, is the one drive";
    EXPECT_GT(diskfreespace("/"), 0u);
}

TEST(FilePaths, ADirectoryTooLongToFetchIsReportedWithItsLength)
{
    AbortCatcher aborts;
    TempDir dir;
    std::filesystem::path deep = dir.path("");
    while (deep.string().size() < 600) deep /= std::string(60, 'd');
    // Parts of 60 characters keep each name within the usual limit while the whole path grows past
    // the 512-byte buffer.
    std::filesystem::create_directories(deep);
    std::filesystem::path before = std::filesystem::current_path();
    ASSERT_EQ(setdirectory(deep.c_str()), 1);
    char buffer[512] = "unchanged";
    EXPECT_EQ(getdirectory(buffer, sizeof buffer), 0u);
    // The old directory is restored before the assertions, so a failure can't leave the process
    // inside the temporary directory.
    std::filesystem::current_path(before);
    ASSERT_EQ(aborts.count(), 1u);
    EXPECT_EQ(aborts.messages()[0], "getdirectory - FAILED TO FETCH, OR WAS TOO LONG (0 CHAR).\n");
    EXPECT_STREQ(buffer, "");
}

} // namespace
