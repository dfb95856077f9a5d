// Big archive directories, read in place: every lookup of both kinds.
#include "fuzz/harness.h"

#include "movie_engine/cmn/bigfile.h"
#include "movie_engine/cmn/lib.h"

FUZZ_HARNESS(big_archive)
{
    // Lookups carry on past an abort while this filter is set; it is removed at the end so it does
    // not outlive the input.
    setabortfilter(fuzz_keep_going);
    auto held = static_cast<uint32_t>(size);
    typeofbigfile(data, held);
    bigfileheadersize(data, held);
    uint32_t count = bigfilecount(data, held);
    char name[64];
    // The count comes from the input itself, so the walk stops at 64.
    for (uint32_t i = 0; i < count && i < 64; ++i) {
        uint32_t offset = 0, length = 0;
        findbigentry(data, held, held, nullptr, static_cast<int32_t>(i), &offset, &length);
        if (bigentryname(data, held, static_cast<int32_t>(i), name, sizeof name)) locatebig(data, held, name);
    }
    locatebigentry(data, held, 0, "TITLE.MAD", -1, nullptr, nullptr);
    // Four items, one of them empty, are asked for with only three result slots.
    const uint8_t* out[3];
    locatebigs(data, held, "a,title.mad,,b", out, 3);
    locatebigbynumber(data, held, 0);
    setabortfilter(nullptr);
}
