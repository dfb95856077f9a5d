/*
 * Exercises the prioritised file queue against real files in a temporary directory. An operation
 * is queued and gets an id, runs on its device, is waited for with FILE_waitop, and is given back
 * with FILE_completeop, after which the id is unknown; the sync calls wrap this for one caller. To
 * test ordering and cancelling, some tests run a function through FILE_atomic, which holds a
 * device so that what is queued on it must wait. Callbacks take just numbers, so they report
 * through the globals g_order and g_ids, which the tests clear first.
 */
#include "movie_engine/cmn/libtest.h"
#include "movie_engine/cmn/loadcall.h"
#include "movie_engine/cmn/memstd.h"
#include "lib/crcf.h"
#include "tempdir.h"
#include "movie_engine/win/nfile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Gives each test a fresh memory arena and a running queue. Memory comes up before the queue and
// is released after the shutdown, so no operation is left that could still use a block from it.
class FileQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        registermainthread();
        initmemsize(1 << 20);
        ASSERT_EQ(FILE_init(0, 0, 0), 1);
    }
    void TearDown() override
    {
        FILE_shutdown();
        releasemem();
    }
    TempDir dir;
};

TEST_F(FileQueue, AFileIsReadThroughTheQueueWithItsCrcChecked)
{
    std::vector<uint8_t> bytes = TempDir::pattern(30000);
    std::vector<uint8_t> file = bytes;
    kit_append_crcf(file);
    std::string path = dir.write("movie.dat", file);

    int32_t handle = 0;
    ASSERT_EQ(syncopen(path.c_str(), FILEMODE_READ, 10, &handle), 1);
    int32_t size = syncsize(handle, 10);
    // The 30000 data bytes are followed by a 12-byte checksum trailer, which a plain read delivers
    // like any other data.
    ASSERT_EQ(size, 30012);
    void* block = reservememadr("movie.dat", size, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(syncread(handle, 0, block, static_cast<uint32_t>(size), 10), 30012u);
    EXPECT_EQ(syncclose(handle, 10), 1);

    // The check works in place: it returns the same block, now shortened to 30000 bytes because
    // the trailer has been cut off.
    EXPECT_EQ(loadfile_crccheck(block, "movie.dat", 0), block);
    EXPECT_EQ(memblocksize(block), 30000u);
    EXPECT_EQ(std::memcmp(block, bytes.data(), bytes.size()), 0);
    EXPECT_EQ(validatemem(0), 1);
    purgememadr(block);
}

TEST_F(FileQueue, SynchronousReadsOfAnySize)
{
    // Covers an empty file, a single byte, exactly 8192 bytes, and one byte more than twice that.
    for (size_t size : {0u, 1u, 8192u, 16385u}) {
        std::vector<uint8_t> bytes = TempDir::pattern(size);
        std::string path = dir.write("s" + std::to_string(size), bytes);
        int32_t handle = 0;
        ASSERT_EQ(syncopen(path.c_str(), FILEMODE_READ, 0, &handle), 1);
        EXPECT_EQ(syncsize(handle, 0), static_cast<int32_t>(size));
        // The buffer is 100 bytes longer than the file, so the read asks for more than there is
        // and must return the file's length, not the length asked for.
        std::vector<uint8_t> got(size + 100, 0);
        EXPECT_EQ(syncread(handle, 0, got.data(), static_cast<uint32_t>(got.size()), 0), size);
        got.resize(size);
        EXPECT_EQ(got, bytes) << size;
        if (size > 1) {
            uint8_t tail[4] = {};
            // Four bytes are requested at the last byte of the file, so just one can be delivered.
            EXPECT_EQ(syncread(handle, static_cast<int32_t>(size - 1), tail, 4, 0), 1u);
            EXPECT_EQ(tail[0], bytes.back());
        }
        syncclose(handle, 0);
    }
}

TEST_F(FileQueue, WritesCreateAndDeletesRemove)
{
    std::string path = dir.path("written.bin");
    int32_t handle = 0;
    ASSERT_EQ(syncopen(path.c_str(), FILEMODE_CREATE | FILEMODE_TRUNCATE, 0, &handle), 1);
    std::vector<uint8_t> bytes = TempDir::pattern(20000);
    EXPECT_EQ(syncwrite(handle, 0, bytes.data(), 20000, 0), 20000u);
    EXPECT_EQ(syncsize(handle, 0), 20000);
    EXPECT_EQ(syncseek(handle, 5, 0), 1);
    syncclose(handle, 0);
    EXPECT_EQ(dir.read("written.bin"), bytes);
    EXPECT_EQ(syncexists(path.c_str(), 0), 1);
    EXPECT_EQ(syncdelete(path.c_str(), 0), 1);
    EXPECT_EQ(syncexists(path.c_str(), 0), 0);
    // The second delete finds nothing and reports that with 0; it isn't treated as an error that
    // aborts.
    EXPECT_EQ(syncdelete(path.c_str(), 0), 0);
}

TEST_F(FileQueue, MissingFilesFailWithTheDevicesLogLine)
{
    LogCatcher log;
    // Starts as a value other than 0, so that the check below can tell that a failed open clears
    // the handle.
    int32_t handle = 9;
    EXPECT_EQ(syncopen(dir.path("absent.mad").c_str(), FILEMODE_READ, 0, &handle), 0);
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(log.text(), "[FILE] CreateFile failed (2)\n");

    // The same failure through the queue: an id is still handed out, the wait returns -2, and the
    // system error (2 is Windows' file not found) and the caller's word can be read until
    // FILE_completeop gives the operation back.
    uint32_t id = FILE_open(dir.path("absent.mad").c_str(), FILEMODE_READ, 0, 'w');
    EXPECT_EQ(FILE_waitop(id), -2);
    EXPECT_EQ(FILE_opsyserror(id), 2u);
    EXPECT_EQ(FILE_opword(id), uintptr_t{'w'});
    EXPECT_EQ(FILE_completeop(id), 0);
}

TEST_F(FileQueue, ArchiveNamesAreNeverLookedForOnDisk)
{
    std::string path = dir.write("pack.viv|entry", {1, 2, 3});
    // The '|' marks an archive entry, which belongs to device 0. Open and exists both answer 0 for
    // it, whatever the directory holds.
    EXPECT_EQ(FILE_devicefor(path.c_str()), 0u);
    int32_t handle = 0;
    EXPECT_EQ(syncopen(path.c_str(), FILEMODE_READ, 0, &handle), 0);
    EXPECT_EQ(syncexists(path.c_str(), 0), 0);
}

// A plain file's operations go to its drive's device, archive entries' to
// device 0: work held up on one does not hold up the other.
int32_t exists_while_entries_held(int, uintptr_t name)
{
    // Runs inside FILE_atomic while device 0 is held. The name arrives as an integer because that
    // is all a callback can be given.
    const uint32_t id = FILE_exists(reinterpret_cast<const char*>(name), 100, 0);
    // Waited for as long as a loaded machine could take; held behind the
    // entries' device it would never come.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // Polls the state instead of calling FILE_waitop, so that a query stuck behind the held device
    // ends in -9 rather than hanging the test.
    while (FILE_opstate(id) == 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int32_t state = FILE_opstate(id);
    if (state == 0) return -9; // still queued behind the entries' device
    return FILE_completeop(id);
}

TEST_F(FileQueue, PlainFilesAndArchiveEntriesQueueOnDevicesOfTheirOwn)
{
    const std::string plain = dir.write("plain.dat", {1});
    struct Case {
        const char* name;
        uint32_t device;
    };
    // Drive letters count from 1, so a: is 1 and c: is 3, and the relative name also gives 3 here.
    // A '|' outranks the letter: c:\pack.viv|entry goes to device 0.
    const Case cases[] = {{plain.c_str(), 3}, {"fmv\\kob99.mad", 3}, {"c:\\kob99\\x.dat", 3},
                          {"a:\\x.dat", 1},   {"pack.viv|entry", 0},  {"c:\\pack.viv|entry", 0}};
    for (const Case& c : cases) EXPECT_EQ(FILE_devicefor(c.name), c.device) << c.name;
    // FILE_atomic passes on the function's return value, here 1 for a file that exists. It has
    // finished by then, so handing over a pointer into the local string is enough.
    EXPECT_EQ(FILE_atomic(exists_while_entries_held, 0, 0, reinterpret_cast<uintptr_t>(plain.c_str())), 1);
}

TEST_F(FileQueue, ArchivesOpenInOrderAndClose)
{
    std::string first = dir.write("one.viv", TempDir::pattern(100));
    std::string second = dir.write("two.viv", TempDir::pattern(50));
    // Remembered to show at the end that two opens with their closes, and one failed open, leave
    // the largest free block as it was.
    uint32_t free_before = largestfreememclass(0);
    int32_t a = 0, b = 0;
    ASSERT_EQ(syncopenarchive(first.c_str(), 0, 0, &a), 1);
    ASSERT_EQ(syncopenarchive(second.c_str(), 0, 0, &b), 1);
    // Archive handles are negative and count down in the order of opening: -1, then -2.
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -2);
    EXPECT_STREQ(memblockname(nullptr), nullptr);
    EXPECT_EQ(syncclosearchive(a, 0), 1);
    EXPECT_EQ(syncclosearchive(b, 0), 1);
    EXPECT_EQ(syncclosearchive(b, 0), 0);
    int32_t none = 5;
    EXPECT_EQ(syncopenarchive(dir.path("none.viv").c_str(), 0, 0, &none), 0);
    EXPECT_EQ(none, 0);
    EXPECT_EQ(largestfreememclass(0), free_before);
}

std::mutex g_order_mutex;
std::string g_order;

// Completion callback: appends the operation's one-letter tag, and a '!' when it ended in any
// state but 1. The mutex is needed because callbacks may run on a device's thread while the test
// reads the string.
void record(uint32_t, int32_t state, uintptr_t tag)
{
    std::lock_guard<std::mutex> hold(g_order_mutex);
    g_order += static_cast<char>(tag);
    if (state != 1) g_order += '!';
}

// One barrier to queue. A list of these ends with an entry whose tag is 0, which is what stops the
// loop in queue_barriers.
struct Queued {
    int priority;
    char tag;
};
std::vector<uint32_t> g_ids;

// Queues barriers while the device is held at priority 0, so that none runs
// until all are queued.
int32_t queue_barriers(int, uintptr_t list)
{
    for (const Queued* q = reinterpret_cast<const Queued*>(list); q->tag; ++q) {
        uint32_t id = FILE_barrier(0, q->priority, static_cast<uintptr_t>(q->tag));
        // Attached after queueing, which loses no notification here: the held device can't finish
        // the barrier before this line.
        FILE_callbackop(id, record);
        g_ids.push_back(id);
    }
    return 7;
}

TEST_F(FileQueue, MostUrgentFirstThenInTheOrderQueued)
{
    // Lower numbers are more urgent. So 'e' at 0 comes first, then 'b' and 'd' at 50 in queue
    // order, 'a' and 'c' at 150, and 'f' at 255, which gives "ebdacf".
    const Queued ops[] = {{150, 'a'}, {50, 'b'}, {150, 'c'}, {50, 'd'}, {0, 'e'}, {255, 'f'}, {0, 0}};
    g_order.clear();
    g_ids.clear();
    EXPECT_EQ(FILE_atomic(queue_barriers, 0, 0, reinterpret_cast<uintptr_t>(ops)), 7);
    for (uint32_t id : g_ids) {
        EXPECT_EQ(FILE_waitop(id), 1);
        EXPECT_EQ(FILE_completeop(id), 0);
    }
    std::lock_guard<std::mutex> hold(g_order_mutex);
    EXPECT_EQ(g_order, "ebdacf");
}

// Carries data both ways through one pointer: read holds the file handle on entry and the id of
// the read operation on return.
struct Cancelled {
    uint32_t read, close;
    int32_t read_state, close_state;
};
std::vector<uint8_t> g_buffer(64);

int32_t cancel_while_held(int, uintptr_t out)
{
    auto* c = reinterpret_cast<Cancelled*>(out);
    int32_t handle = static_cast<int32_t>(c->read);
    c->read = FILE_read(handle, 0, g_buffer.data(), 64, 20, 'r');
    FILE_callbackop(c->read, record);
    c->close = FILE_close(handle, 20, 'c');
    // Both are asked to cancel while still queued, but the results differ: the read goes to state
    // -1, while the close stays at 0 and runs later, so the file is still closed.
    FILE_cancelop(c->read);
    FILE_cancelop(c->close);
    c->read_state = FILE_opstate(c->read);
    c->close_state = FILE_opstate(c->close);
    return 0;
}

TEST_F(FileQueue, OnlyQueuedOperationsAreCancelled)
{
    int32_t handle = 0;
    ASSERT_EQ(syncopen(dir.write("c", TempDir::pattern(64)).c_str(), FILEMODE_READ, 0, &handle), 1);
    g_order.clear();
    Cancelled c{static_cast<uint32_t>(handle), 0, 0, 0};
    // The file's own device is held, so that its read waits in the queue.
    FILE_atomic(cancel_while_held, static_cast<int>(FILE_devicefor(dir.path("c").c_str())), 0,
                reinterpret_cast<uintptr_t>(&c));
    EXPECT_EQ(c.read_state, -1);
    EXPECT_EQ(c.close_state, 0);
    {
        std::lock_guard<std::mutex> hold(g_order_mutex);
        // The cancelled read ran its callback too, with a state other than 1, hence the '!'.
        EXPECT_EQ(g_order, "r!");
    }
    EXPECT_EQ(FILE_completeop(c.read), 0);
    EXPECT_EQ(FILE_waitop(c.close), 1);
    EXPECT_EQ(FILE_completeop(c.close), 1);
    // Giving the operation back retires its id, so a later query answers -3 for unknown.
    EXPECT_EQ(FILE_opstate(c.close), -3);
}

// Called at priority 10, it asks for 20, which is less urgent than what it already holds. The
// inner call is refused with 0, so the result is 0 + 5 = 5.
int32_t nested_atomic(int priority, uintptr_t)
{
    return FILE_atomic(nullptr, 0, priority + 10, 0) + 5;
}

TEST_F(FileQueue, MisuseIsReported)
{
    AbortCatcher aborts;
    EXPECT_EQ(FILE_atomic(nested_atomic, 0, 10, 0), 5);
    EXPECT_TRUE(aborts.saw("FILE_atomic - CALLED AT PRIORITY (20) LOWER THAN CURRENT DEVICE PRIORITY (10).\n"));
    EXPECT_EQ(FILE_atomic(nullptr, 32, 0, 0), 0);
    EXPECT_TRUE(aborts.saw("FILE_atomic - CALLED WITH ILLEGAL FILE DEVICE (32).\n"));
    EXPECT_EQ(FILE_allocateop(FILEOP_BARRIER, 256, 0, 0), nullptr);
    EXPECT_TRUE(aborts.saw("FILE_allocateop - INVALID PRIORITY (256), MUST BE [0..255].\n"));
    EXPECT_EQ(FILE_allocateop(FILEOP_BARRIER, 0, 0, -1), nullptr);
    EXPECT_TRUE(aborts.saw("FILE_allocateop - INVALID DEVICE (-1), MUST BE [0..31].\n"));
    EXPECT_EQ(FILE_completeop(12345 << 5), 0);
    EXPECT_TRUE(aborts.saw("FILE_completeop - OPERATION NOT FOUND IN COMPLETED LIST.\n"));
    // An id that belongs to no operation is a quiet miss for the query functions: -3 or 0 and no
    // report. FILE_completeop above does report it, and the count of 5 below pins down the
    // difference.
    EXPECT_EQ(FILE_opstate(99 << 5 | 3), -3);
    EXPECT_EQ(FILE_opsyserror(99 << 5 | 3), 0u);
    EXPECT_EQ(FILE_opword(99 << 5 | 3), 0u);
    EXPECT_EQ(aborts.count(), 5u);
    EXPECT_EQ(FILE_waitop(0), -3);

    FILE_shutdown();
    EXPECT_EQ(FILE_barrier(0, 0, 0), 0u);
    EXPECT_TRUE(aborts.saw("FILE_allocateop - FILE SYSTEM NOT INITIALIZED, CALL FILE_init().\n"));
    // Started again so that the fixture's shutdown finds a running queue.
    FILE_init(0, 0, 0);
}

TEST_F(FileQueue, PoolRunsOutAndRefills)
{
    AbortCatcher aborts;
    // The default 64 records, rounded up to a whole page of 48-byte records
    // (pages of 4 KiB here).
    ASSERT_EQ(FILE_poolsize(), 85u);
    // The records are taken but not queued, so none can come back to the pool. The loop ends when
    // the 86th request returns null and reports the shortage.
    std::vector<FileOp*> taken;
    while (FileOp* op = FILE_allocateop(FILEOP_BARRIER, 0, 0, 0)) taken.push_back(op);
    EXPECT_EQ(taken.size(), FILE_poolsize());
    EXPECT_TRUE(aborts.saw("FILE_allocateop - NO FREE OPS LEFT TO ALLOCATE.\n"));
    // Every record goes the full way, queued, waited for and completed, because completing is what
    // returns it to the pool. Its id can still be read from the record until then.
    for (FileOp* op : taken) FILE_waitop(FILE_queueop(op));
    for (FileOp* op : taken) FILE_completeop(op->id);
    EXPECT_NE(FILE_allocateop(FILEOP_BARRIER, 0, 0, 0), nullptr);
}

TEST_F(FileQueue, ManyWaitersOnOneDeviceEachSeeTheirOwnEnd)
{
    std::vector<std::string> paths;
    std::vector<std::vector<uint8_t>> contents;
    for (int i = 0; i < 4; ++i) {
        // The lengths differ, 20000 to 23000 bytes, so a reader that got another thread's result
        // would notice.
        contents.push_back(TempDir::pattern(20000 + i * 1000));
        paths.push_back(dir.write("w" + std::to_string(i), contents.back()));
    }
    std::atomic<int> good{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&, i] {
            for (int round = 0; round < 10; ++round) {
                int32_t handle = 0;
                // Leaving early just loses this thread's remaining rounds, which shows as a total
                // below 4 * 10 = 40.
                if (!syncopen(paths[i].c_str(), FILEMODE_READ, i * 10, &handle)) return;
                std::vector<uint8_t> got(contents[i].size());
                uint32_t n = syncread(handle, 0, got.data(), static_cast<uint32_t>(got.size()), i * 10);
                // All four threads queue barriers on the same device, so a wake-up meant for one
                // may reach the others; each wait must still end with its own barrier.
                uint32_t id = FILE_barrier(0, 100, 0);
                bool waited = FILE_waitop(id) == 1;
                FILE_completeop(id);
                syncclose(handle, i * 10);
                if (n == got.size() && got == contents[i] && waited) good.fetch_add(1);
            }
        });
    }
    for (auto& t : readers) t.join();
    EXPECT_EQ(good.load(), 40);
}

} // namespace
