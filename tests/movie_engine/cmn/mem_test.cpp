/*
 * Tests the block allocator on a small class laid over a test array, and on the default arena.
 * Tests reserve, purge and resize blocks, then compare the largest free block with the size
 * recorded at creation and walk the headers to see that chain and free list agree. Offsets in the
 * headers count from the class's first block, and a next of 0 ends the chain. AbortCatcher
 * collects the reports that bad calls produce, so a test can compare their text. A class has to be
 * created before any block is reserved from it, and it is deleted after each test.
 */
#include "movie_engine/cmn/libtest.h"
#include "movie_engine/cmn/memstd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <thread>
#include <vector>

namespace mem_test {
namespace {

// The number also stands in expected text: "type 0005" in the out of memory report has to change
// with it.
constexpr int CLS = 5;

// A class over a small arena, with the arena's own settings unless a test
// asks for others.
class MemArena : public ::testing::Test {
protected:
    void SetUp() override { make(8, 32, 16, true); }
    void TearDown() override { deletememclass(CLS); }

    // Can be called again in the middle of a test: it drops the class with all its blocks and
    // starts over. The 0xCD fill keeps the allocator from passing by luck on zeroed memory. The
    // assertion leaves only this function, not the test that called it.
    void make(uint32_t granularity, uint32_t alignment, uint32_t trailer, bool full)
    {
        deletememclass(CLS);
        std::fill(arena.begin(), arena.end(), uint8_t{0xCD});
        initial = creatememclass(CLS, "TEST", arena.data(), static_cast<uint32_t>(arena.size()), granularity,
                                 alignment, trailer, full, full, full, true, nullptr);
        ASSERT_GT(initial, 0u);
    }

    // The data bytes a block takes in the arena's settings.
    static uint32_t need(uint32_t size, const char* name)
    {
        // For need(3, "rowtbl") the overhead is 16 + 7 = 23 and the data counts as 8. With 7 for
        // rounding and 16 for the header that makes 54, cut to 48, less the header 32. The header
        // is inside the rounding so that header and data together fill whole 8-byte units.
        uint32_t overhead = 16 + (name ? static_cast<uint32_t>(std::strlen(name)) + 1 : 0);
        return (std::max(size, 8u) + overhead + 7 + 16) / 8 * 8 - 16;
    }

    // Every block's neighbours point back at it, and the free list holds
    // exactly the free blocks, in address order.
    static bool chain_is_sound()
    {
        MemClass* c = memclassrecord(CLS);
        std::vector<uint32_t> free_by_chain;
        for (uint32_t at = 0;;) {
            MemBlockHeader* block = memheader(c, at);
            // A header with neither signature means the chain has led into something that is not a
            // block, so its other fields are not used.
            if (block->signature != MEMSIG_USED && block->signature != MEMSIG_FREE) return false;
            if (block->signature == MEMSIG_FREE) {
                free_by_chain.push_back(at);
                // A free block's size must reach right up to the next header. This also fails a
                // free block at the chain's end, as the chain must close with a used one.
                if (block->size != block->next - at - 16) return false;
            }
            if (block->next == 0) break;
            // Offsets must rise, which also keeps a damaged chain from sending this loop round in
            // circles.
            if (block->next <= at || memheader(c, block->next)->prev != at) return false;
            at = block->next;
        }
        std::vector<uint32_t> free_by_list;
        uint32_t head = memoffset(c, &c->head);
        // The list is a ring through the head kept in the class record, so reaching the head's
        // offset ends it. An empty list has firstfree equal to that offset.
        for (uint32_t at = c->firstfree; at != head;) {
            free_by_list.push_back(at);
            // A free block keeps the offset of the next free one in its first data word, which is
            // why a purged block's data is not preserved.
            at = reinterpret_cast<uint32_t*>(memheader(c, at) + 1)[0];
        }
        return free_by_chain == free_by_list;
    }

    // Aligned to the 32 bytes that SetUp asks for.
    alignas(32) std::array<uint8_t, 65536> arena;
    // The free bytes of the empty class; getting back to it shows that purging lost nothing and
    // merged everything.
    uint32_t initial = 0;
};

TEST_F(MemArena, ReservedBlockCarriesNameSizeTrailerAndSite)
{
    uint8_t* data = static_cast<uint8_t*>(reservememadr("rowtbl", 3, CLS));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(memblocksize(data), 3u);
    EXPECT_STREQ(memblockname(data), "rowtbl");
    // The low four bits hold the class number. Bits outside the mask are left unchecked on purpose
    // of this comparison.
    EXPECT_EQ(memblockflags(data) & 0x70F, 0x700u | CLS);
    // The sentinel follows the 3 requested bytes directly, not the 8 the block takes, so an
    // overrun of a single byte already hits it.
    EXPECT_EQ(std::memcmp(data + 3, "BEND", 4), 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % 8, 0u);
    EXPECT_EQ(checksentinel(memheaderof(data)), 1);
    // Small requests still take 8 data bytes and the trailer.
    EXPECT_EQ(largestfreememclass(CLS), initial - need(3, "rowtbl") - 16);
    EXPECT_EQ(memblockoverhead("rowtbl", CLS), 16u + 7u);

    void* unnamed = reservememadr(nullptr, 40, CLS);
    EXPECT_EQ(memblockname(unnamed), nullptr);
    EXPECT_EQ(memblockflags(unnamed) & MEM_NAMED, 0u);
    EXPECT_TRUE(chain_is_sound());
}

TEST_F(MemArena, FreeBlockIsSplitOnlyWhenMoreThan64BytesAreLeft)
{
    // With 64 bytes to spare the block keeps them all and nothing is free. With 72 a new free
    // block is cut off, whose header takes 16 and leaves 56.
    struct Case {
        uint32_t spare;
        uint32_t free_after;
    };
    for (Case c : {Case{64, 0}, Case{72, 56}}) {
        make(8, 32, 16, true);
        // A request whose need leaves exactly c.spare bytes of the only free block.
        uint32_t size = initial - c.spare - 16;
        ASSERT_EQ(need(size, nullptr), initial - c.spare);
        void* block = reservememadr(nullptr, static_cast<int32_t>(size), CLS);
        ASSERT_NE(block, nullptr) << c.spare;
        EXPECT_EQ(largestfreememclass(CLS), c.free_after) << c.spare;
        // The recorded size is the requested one, even where the block holds spare bytes as well.
        EXPECT_EQ(memblocksize(block), size);
        EXPECT_TRUE(chain_is_sound());
    }
}

TEST_F(MemArena, LowAndHighReservationsGrowTowardsEachOther)
{
    auto* low = static_cast<uint8_t*>(reservememadr("low", 100, CLS));
    // Taken from the top end of the free space, so low2 still fits directly after low.
    auto* high = static_cast<uint8_t*>(reservememadr("high", 100, CLS | MEM_HIGH));
    auto* low2 = static_cast<uint8_t*>(reservememadr("low2", 100, CLS));
    ASSERT_TRUE(low && high && low2);
    EXPECT_LT(low, low2);
    EXPECT_LT(low2, high);
    EXPECT_GT(high, arena.data() + arena.size() - 400);
    EXPECT_NE(memblockflags(high) & MEM_HIGH, 0u);
    EXPECT_TRUE(chain_is_sound());
}

TEST_F(MemArena, LargestFlagTakesTheLargestFreeBlock)
{
    void* a = reservememadr("a", 200, CLS);
    void* b = reservememadr("b", 100, CLS);
    void* c = reservememadr("c", 2000, CLS);
    void* d = reservememadr("d", 100, CLS);
    // b and d stay reserved, so the holes of a and c cannot merge with each other or with the
    // rest.
    purgememadr(a);
    purgememadr(c);
    // The first fit is a's hole; the largest is the rest of the arena.
    EXPECT_EQ(reservememadr("x", 150, CLS), a);
    // 150 bytes would also fit c's hole of about 2000; only an address past d shows that the sizes
    // were compared.
    void* largest = reservememadr("y", 150, CLS | MEM_LARGEST);
    EXPECT_GT(largest, d);
    EXPECT_TRUE(chain_is_sound());
    (void)b;
}

TEST_F(MemArena, PurgingThreeNeighboursInAnyOrderLeavesOneBlock)
{
    // Starts sorted because next_permutation stops after the last order; from here it goes through
    // all six.
    std::array<int, 3> order{0, 1, 2};
    do {
        make(8, 32, 16, true);
        // C borders on the free rest of the arena, so the orders cover merging with the block
        // before, the block after and both at once.
        void* blocks[3] = {reservememadr("A", 500, CLS), reservememadr("B", 700, CLS), reservememadr("C", 90, CLS)};
        for (int i : order) {
            EXPECT_EQ(purgememadr(blocks[i]), 1);
            EXPECT_TRUE(chain_is_sound());
        }
        EXPECT_EQ(largestfreememclass(CLS), initial) << order[0] << order[1] << order[2];
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(MemArena, PurgingTwiceIsReportedAndHarmless)
{
    AbortCatcher aborts;
    void* a = reservememadr("A", 64, CLS);
    void* b = reservememadr("B", 64, CLS);
    // Stays reserved so that b, once purged, has no free neighbour and keeps its own header.
    void* c = reservememadr("C", 64, CLS);
    (void)c;

    // B alone: it stays a free block of its own, its flags kept and marked free.
    uint32_t flags = memblockflags(b);
    ASSERT_EQ(purgememadr(b), 1);
    EXPECT_EQ(memblockflags(b), flags | MEM_FREE);
    EXPECT_EQ(purgememadr(b), 0);
    EXPECT_TRUE(aborts.saw("purgememadr - NOT A MEMBLOCK.  BLOCK @ 0x"));
    // 0x46 and 0x42 are the letters F and B, the signature the first purge left in the header.
    EXPECT_NE(aborts.messages().back().find("SIGNATURE 'FB' (0x4642)"), std::string::npos) << aborts.messages().back();

    // A, then B absorbed into A: the stale B must not pass for a block.
    b = reservememadr("B", 64, CLS);
    ASSERT_EQ(purgememadr(a), 1);
    ASSERT_EQ(purgememadr(b), 1);
    uint32_t free_before = largestfreememclass(CLS);
    // b's old header now lies inside the free block that starts at a. The call must refuse it and
    // leave the free total as it was.
    EXPECT_EQ(purgememadr(b), 0);
    EXPECT_EQ(aborts.count(), 2u);
    EXPECT_EQ(largestfreememclass(CLS), free_before);
    EXPECT_TRUE(chain_is_sound());
    EXPECT_EQ(validatemem(CLS), 1);
}

TEST_F(MemArena, FailuresAreReportedWithTheLargestFreeBlock)
{
    AbortCatcher aborts;
    // More than the whole 65536-byte arena, so it fails whatever is free.
    EXPECT_EQ(reservememadr("VIDWIND", 70000, CLS), nullptr);
    EXPECT_EQ(reservememadr("neg", -5, CLS), nullptr);
    char expected[128];
    std::snprintf(expected, sizeof expected, "reservememadr - OUT OF MEMORY\nrequested 'VIDWIND': 70000\navailable: %u. type 0005\n",
                  initial);
    ASSERT_EQ(aborts.count(), 2u);
    EXPECT_EQ(aborts.messages()[0], expected);
    EXPECT_TRUE(aborts.saw("reservememadr - INVALID SIZE REQUESTED\nrequested 'neg': -5\n"));
    // The class lock was left: another thread can still reserve.
    void* other = nullptr;
    std::thread([&] { other = reservememadr("other", 10, CLS); }).join();
    EXPECT_NE(other, nullptr);
}

TEST_F(MemArena, ClassNumbersAboveFifteenUseTheirLowBits)
{
    AbortCatcher aborts;
    // 16 + 5 is 21, whose low four bits are 5 again; 37 and 53 below come out the same way.
    EXPECT_EQ(memclassrecord(16 + CLS), memclassrecord(CLS));
    EXPECT_EQ(largestfreememclass(32 + CLS), initial);
    EXPECT_EQ(memclasstrailer(48 + CLS), 16u);
    // Creation does not reduce the number to its low bits: 16 is refused with 0 and a report.
    EXPECT_EQ(creatememclass(16, "X", arena.data(), 4096, 8, 32, 16, true, true, true, false, nullptr), 0u);
    EXPECT_TRUE(aborts.saw("creatememclass - CLASS NUMBER OF 16 IS OUT OF RANGE. SHOULD BE 0..16\n"));
}

TEST_F(MemArena, ThreadsReserveAndPurgeTogether)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            std::vector<void*> mine;
            for (int i = 0; i < 400; ++i) {
                // Sizes run from 16 to 105 and a thread holds at most six blocks, so four threads
                // stay far below 64 KiB and no request should fail. Every third block comes from
                // the high end, so both ends are worked on at once.
                mine.push_back(reservememadr("worker", 16 + (i * 7 + t) % 90, CLS | (i % 3 == 0 ? MEM_HIGH : 0)));
                if (mine.size() > 5) {
                    purgememadr(mine.front());
                    mine.erase(mine.begin());
                }
                largestfreememclass(CLS);
            }
            for (void* p : mine) purgememadr(p);
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(largestfreememclass(CLS), initial);
    // Walked after the joins, because chain_is_sound takes no lock.
    EXPECT_TRUE(chain_is_sound());
}

TEST_F(MemArena, ShrinkingFreesTheRestAsOneBlock)
{
    make(4, 4, 0, false);
    void* a = reservememadr(nullptr, 1000, CLS);
    void* b = reservememadr(nullptr, 300, CLS);
    // Separates b from the free rest; otherwise the hole would run on to the end of the arena.
    void* c = reservememadr(nullptr, 50, CLS);
    purgememadr(b);
    ASSERT_EQ(resize(a, 100), a);
    EXPECT_EQ(memblocksize(a), 100u);
    // The 900 bytes let go and b's hole form one free block up to c; its
    // header stands 16 bytes past a's new span, which keeps those 16.
    MemBlockHeader* next = memheader(memclassrecord(CLS), memheaderof(a)->next);
    EXPECT_EQ(next->signature, MEMSIG_FREE);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(next), static_cast<uint8_t*>(a) + 100 + 16);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(next + 1) + next->size + 16, static_cast<uint8_t*>(c));
    // That is 1184: c's header stands 1316 bytes past a, and the free data starts at 100 + 16 + 16
    // = 132.
    EXPECT_EQ(next->size, 900u - 32 + 300 + 16);
    EXPECT_TRUE(chain_is_sound());
}

TEST_F(MemArena, ResizeKeepsSmallSlackAndTheTrailer)
{
    uint8_t* a = static_cast<uint8_t*>(reservememadr("resized", 1000, CLS));
    void* b = reservememadr("next", 10, CLS);
    // Fills the place where the trailer goes after shrinking, so the sentinel check passes only if
    // resize writes a new one there.
    std::memset(a, 0x5A, 1000);
    // Only 40 bytes come free, too few for a block of their own, so the chain stays as it is and
    // just the recorded size changes.
    ASSERT_EQ(resize(a, 960), a);
    MemClass* cls = memclassrecord(CLS);
    EXPECT_EQ(memheaderof(a)->next, memoffset(cls, memheaderof(b)));
    EXPECT_EQ(memheaderof(b)->prev, memoffset(cls, memheaderof(a)));
    EXPECT_EQ(memblocksize(a), 960u);
    EXPECT_STREQ(memblockname(a), "resized");
    EXPECT_EQ(checksentinel(memheaderof(a)), 1);
    EXPECT_EQ(validatemem(CLS), 1);

    // Now hundreds of bytes come free and a free block is split off; name and trailer must move to
    // the new end again.
    ASSERT_EQ(resize(a, 100), a);
    EXPECT_STREQ(memblockname(a), "resized");
    EXPECT_EQ(checksentinel(memheaderof(a)), 1);
    EXPECT_TRUE(chain_is_sound());
}

TEST_F(MemArena, GrowingIntoAFreeNeighbourKeepsTheChain)
{
    void* a = reservememadr("a", 100, CLS);
    void* b = reservememadr("b", 300, CLS);
    void* c = reservememadr("c", 40, CLS);
    purgememadr(b);
    // A size of -1 asks for all the room up to the next used block.
    ASSERT_EQ(resize(a, -1), a);
    // Everything up to c, less a's trailer and name.
    MemClass* cls = memclassrecord(CLS);
    uint32_t room = memoffset(cls, memheaderof(c)) - memoffset(cls, memheaderof(a)) - 16;
    EXPECT_EQ(memblocksize(a), room - memblockoverhead("a", CLS));
    // c pointed back at b, whose header is now part of a's data, so growing has to redirect it.
    EXPECT_EQ(memheaderof(c)->prev, memoffset(cls, memheaderof(a)));
    EXPECT_TRUE(chain_is_sound());
    EXPECT_EQ(validatemem(CLS), 1);
    EXPECT_EQ(purgememadr(c), 1);
    EXPECT_EQ(purgememadr(a), 1);
    EXPECT_EQ(largestfreememclass(CLS), initial);
}

TEST_F(MemArena, SentinelChecksFindTheOverrun)
{
    AbortCatcher aborts;
    uint8_t* a = static_cast<uint8_t*>(reservememadr("overrun", 20, CLS));
    EXPECT_EQ(validatemem(CLS), 1);
    std::memcpy(a + 20, "OOPS", 4);
    // checksentinel answers 0 for a damaged sentinel and reports nothing itself, which is why only
    // validatemem's report is counted below.
    EXPECT_EQ(checksentinel(memheaderof(a)), 0);
    EXPECT_EQ(validatemem(CLS), 0);
    ASSERT_EQ(aborts.count(), 1u);
    EXPECT_TRUE(aborts.saw("validatemem - SENTINEL CORRUPTED.  BLOCK 'overrun' ADR 0x"));
    EXPECT_NE(aborts.messages()[0].find(", LENGTH 20\nSentinel ADR 0x"), std::string::npos);
    EXPECT_NE(aborts.messages()[0].find("VALUE 'OOPS'\n"), std::string::npos);

    make(4, 4, 0, false);
    a = static_cast<uint8_t*>(reservememadr(nullptr, 20, CLS));
    a[20] = 0;
    EXPECT_EQ(validatemem(CLS), 1);
    // With no trailer in the class there is nothing to compare: the answer is 2, and validatemem
    // counts that as a pass.
    EXPECT_EQ(checksentinel(memheaderof(a)), 2);
}

TEST_F(MemArena, BadResizeValueIsReported)
{
    AbortCatcher aborts;
    void* a = reservememadr("a", 40, CLS);
    // Negative sizes other than -1 are refused, and the block comes back with its size unchanged.
    EXPECT_EQ(resize(a, -5), a);
    EXPECT_EQ(memblocksize(a), 40u);
    EXPECT_TRUE(aborts.saw("resize - BAD RESIZE VALUE -5\n"));
}

TEST(MemPages, PagesAreWholeAndZeroed)
{
    // Passed by address: the call replaces the 100 with the rounded size, which the checks below
    // rely on.
    uint32_t size = 100;
    auto* page = static_cast<uint8_t*>(pagealloc(&size));
    ASSERT_NE(page, nullptr);
    EXPECT_GE(size, 4096u);
    EXPECT_EQ(size % 4096, 0u);
    EXPECT_EQ(std::count(page, page + size, 0), static_cast<long>(size));
    pagefree(page);
}

TEST(MemArenaDefault, AFreshArenaHasTheLayoutsFreeBlock)
{
    // The exact numbers below hold only for an arena nobody has used yet.
    if (memarenaready()) GTEST_SKIP() << "the arena is already in use";
    initmem();
    MemClass* ram = memclassrecord(0);
    ASSERT_NE(ram, nullptr);
    const MemBlockHeader* low = memheader(ram, 0);
    EXPECT_EQ(low->size, 64u) << "the class record's footprint";
    EXPECT_EQ(reinterpret_cast<uintptr_t>(low) % 32, 0u) << "the arena starts on a 32-byte boundary";
    // 16 MiB less the low sentinel and its record (to the aligned first data
    // at 128), the free block's header and the high sentinel with its trailer.
    EXPECT_EQ(largestfreemem(), 16777040u);
    void* first = memalloc(8);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 32, 0u);
    EXPECT_EQ(static_cast<uint8_t*>(first) - reinterpret_cast<const uint8_t*>(low), 128);
    memfree(first);
    releasemem();
}

TEST(MemArenaDefault, ArenaIsClassZeroAndOne)
{
    initmemsize(1 << 20);
    ASSERT_TRUE(memarenaready());
    // Both numbers lead to one record, so blocks reserved under 0 and 1 share the same space, and
    // the first number open for a new class is 2.
    EXPECT_EQ(memclassrecord(0), memclassrecord(1));
    void* a = memalloc(100);
    void* b = reservememadr("one", 100, 1);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    memfree(a);
    purgememadr(b);
    EXPECT_EQ(getfreememclass(), 2);
    releasemem();
    EXPECT_FALSE(memarenaready());
    EXPECT_EQ(memclassrecord(1), nullptr);
}

} // namespace
} // namespace mem_test
