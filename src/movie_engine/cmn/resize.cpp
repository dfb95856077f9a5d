// A memory block resized in place, the checks of the blocks' end sentinels, and the memory report's output.
#include "movie_engine/cmn/lib.h"
#include "movie_engine/cmn/memstd.h"
#include "movie_engine/cmn/numeric.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

int memreportline(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
    return 1;
}

// Atomic, so that the output can be switched while another thread prints.
std::atomic<int (*)(const char*)> g_report{memreportline};

} // namespace

// The block never moves, and the same pointer comes back whether or not the request was met. A
// size of -1 asks for all the room there is, and sizes below 8 become 8.
void* resize(void* data, int32_t size)
{
    if (!data) return nullptr;
    if (size < -1) {
        LIBFAIL("cmn\\resize", "resize - BAD RESIZE VALUE %d\n", size);
        return data;
    }
    MemBlockHeader* block = memheaderof(data);
    MemClass* c = memclassrecord(block->flags);
    if (!c || block->signature != MEMSIG_USED) return data;
    MemClassLock hold(c);

    uint32_t self = memoffset(c, block);
    MemBlockHeader* next = memheader(c, block->next);
    // A free neighbour is absorbed before measuring, so the block can grow into it; what is not
    // needed is split off again below.
    if (next->signature == MEMSIG_FREE) {
        memfreeunlink(c, next);
        // Clears the old header's signature, since those bytes are now part of this block.
        next->signature = 0;
        block->next = next->next;
        memheader(c, block->next)->prev = self;
    }

    uint32_t wanted = size == -1 ? 0x40000000u : static_cast<uint32_t>(size < 8 ? 8 : size);
    const char* name = memblockname(data);
    uint32_t trailer = c->trailersize + (name ? static_cast<uint32_t>(std::strlen(name)) + 1 : 0);
    // Rounds up so that the span plus a 16-byte header is a multiple of the alignment. With
    // alignment 32, wanted 100 and trailer 4, 120 rounds to 128 and the span is 112.
    uint64_t span = (uint64_t{wanted} + trailer + 16 + c->alignment - 1) / c->alignment * c->alignment - 16;
    uint32_t room = block->next - self - 16;
    // A request beyond the room is cut to fit without a report; the block's size field shows what
    // was given.
    if (span > room) {
        span = room;
        wanted = room - trailer;
    }
    auto* bytes = static_cast<uint8_t*>(data);
    // The trailer must follow the data directly, so it moves with the end. Old and new places may
    // overlap, and the old size is needed here, before it is replaced.
    memmove_fast(bytes + block->size, bytes + wanted, trailer);
    block->size = wanted;

    // The spare room becomes a free block whose header stands 16 bytes past
    // the new span; those 16 bytes stay with this block.
    if (room - span > 64) {
        auto* rest = reinterpret_cast<MemBlockHeader*>(bytes + span + 16);
        uint32_t at = memoffset(c, rest);
        *rest = MemBlockHeader{MEMSIG_FREE, static_cast<uint16_t>((block->flags & MEM_CLASSMASK) | MEM_FREE),
                               block->next - at - 16, block->next, self};
        // The following block's back link is set while block->next still leads to it.
        memheader(c, block->next)->prev = at;
        block->next = at;
        memfreeinsert(c, rest);
    }
    return data;
}

// Returns 1 for an intact mark, 0 for an overwritten one and 2 for a block that has none to check.
int checksentinel(const MemBlockHeader* header)
{
    if (!(header->flags & MEM_ENDMARK) || (header->flags & (MEM_FREE | MEM_SENTINEL))) return 2;
    const uint8_t* end = reinterpret_cast<const uint8_t*>(header + 1) + header->size;
    return std::memcmp(end, "BEND", 4) == 0 ? 1 : 0;
}

int validatemem(int cls)
{
    MemClass* c = memclassrecord(cls);
    if (!c) return 1;
    MemClassLock hold(c);
    // Walks the class by offsets from 0 until a link returns to 0, and stops at the first damaged
    // block. A class without a record counts as valid.
    for (uint32_t at = 0;;) {
        MemBlockHeader* block = memheader(c, at);
        if (checksentinel(block) == 0) {
            const uint8_t* data = reinterpret_cast<const uint8_t*>(block + 1);
            const char* name = memblockname(data);
            // The fifth byte stays 0 and ends the text.
            char value[5] = {};
            std::memcpy(value, data + block->size, 4);
            LIBFAIL("cmn\\validmem",
                    "validatemem - SENTINEL CORRUPTED.  BLOCK '%s' ADR 0x%lx, LENGTH %ld\nSentinel ADR 0x%lx, "
                    "VALUE '%4.4s'\n",
                    name ? name : "", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(data)),
                    static_cast<long>(block->size),
                    static_cast<unsigned long>(reinterpret_cast<uintptr_t>(data + block->size)), value);
            return 0;
        }
        if (block->next == 0) return 1;
        at = block->next;
    }
}

int validateallmem()
{
    for (int cls = 0; cls < MEM_CLASSES; ++cls)
        if (memclassrecord(cls) && !validatemem(cls)) return 0;
    return 1;
}

// Text beyond 1023 characters is cut. The result is whatever the output function returns.
int memprintf(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return g_report.load()(text);
}

// A null output restores printing to stdout.
void setmemreportoutput(int (*output)(const char*)) { g_report.store(output ? output : memreportline); }
