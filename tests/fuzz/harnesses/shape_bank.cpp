// The engine library's shape banks: checked, then every shape looked at.
#include "fuzz/harness.h"

#include "movie_engine/cmn/lib.h"
#include "movie_engine/cmn/memstd.h"
#include "movie_engine/win/shapes.h"

#include <cstring>

FUZZ_HARNESS(shape_bank)
{
    if (size == 0 || size > 1u << 20) return;
    if (!memarenaready()) initmem();
    setabortfilter(fuzz_keep_going);
    void* bank = memalloc(static_cast<int32_t>(size));
    if (!bank) return;
    // The input is const, so the calls below work on a copy taken from the engine's own arena.
    std::memcpy(bank, data, size);
    if (checkshapebank(bank, static_cast<uint32_t>(size))) {
        int32_t count = shapecount(bank);
        for (int32_t i = 0; i < count; ++i) {
            void* shape = shapepointer(bank, i);
            uint32_t name = 0;
            shapename(bank, i, &name);
            // The word's raw bytes serve as the name to look up. Only null is tested, so two
            // shapes of one name still pass.
            if (findshape(bank, reinterpret_cast<const char*>(&name)) == nullptr) __builtin_trap();
            getshapeclut(shape);
            shaperowbytes(shape);
            void* plain = unshp(shape);
            // unshp may hand back the shape itself, which lies inside the bank, so only a
            // different pointer is freed on its own.
            if (plain && plain != shape) memfree(plain);
        }
    }
    memfree(bank);
    setabortfilter(nullptr);
}
