// A big file's header loaded from disk, then its entries opened by name
// through the current big file.
#include "fuzz/harness.h"

#include "movie_engine/cmn/bigfile.h"
#include "movie_engine/cmn/lib.h"
#include "movie_engine/cmn/memstd.h"
#include "movie_engine/cmn/nsync.h"
#include "movie_engine/win/nfile.h"

FUZZ_HARNESS(big_header)
{
    setabortfilter(fuzz_keep_going);
    registermainthread();
    // The arena outlives a single input, so it is set up only when not ready.
    if (!memarenaready()) initmem();
    FILE_init(0, 0, 0);
    std::string path = fuzz_user_file("fuzz.viv", data, size);
    if (void* header = loadbigfileheader(path.c_str(), 0)) {
        // Lookups are bounded by the loaded block's size, not by the size of the input file.
        uint32_t held = memblocksize(header);
        char name[64];
        for (uint32_t i = 0; i < bigfilecount(header, held) && i < 16; ++i)
            if (bigentryname(header, held, static_cast<int32_t>(i), name, sizeof name)) filesizequiet(name);
        purgememadr(header);
    }
    if (setbigfile(path.c_str())) {
        if (void* entry = loadfileadrquiet("title.mad", 0)) purgememadr(entry);
        // The current big file is a global setting, so it is cleared before the file system shuts
        // down and the next input begins.
        setbigfile(nullptr);
    }
    FILE_shutdown();
    setabortfilter(nullptr);
}
