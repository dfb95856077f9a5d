// The "CRCF" trailer check of the engine library's loaded files.
#include "fuzz/harness.h"

#include "movie_engine/cmn/lib.h"
#include "movie_engine/cmn/loadcall.h"
#include "movie_engine/cmn/memstd.h"

#include <cstring>

FUZZ_HARNESS(crcf)
{
    // Empty input and anything over 1 MiB is skipped before the size is narrowed to 32 bits.
    if (size == 0 || size > 1u << 20) return;
    if (!memarenaready()) initmem();
    setabortfilter(fuzz_keep_going);
    void* block = memalloc(static_cast<int32_t>(size));
    if (!block) return;
    std::memcpy(block, data, size);
    void* checked = loadfile_crccheck(block, "fuzz.dat", 0);
    // A null result leaves the original block to free; otherwise the returned one is freed.
    memfree(checked ? checked : block);
    setabortfilter(nullptr);
}
