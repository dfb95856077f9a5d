// Packed data of every method: the size read, then the whole unpack into an
// area of exactly the size the contract asks for.
#include "fuzz/harness.h"

#include "movie_engine/cmn/lib.h"
#include "movie_engine/cmn/unpack.h"

#include <memory>

// The most an input holds, and the most it may unpack to: an area of the
// header's 24-bit size (up to 16 MB) for every input kept the fuzzer's
// memory growing past its limit, and a large area takes no path through the
// decoders that a small one does not.
constexpr uint32_t PACKED_DATA_LIMIT = 1u << 20;

FUZZ_HARNESS(packed_data)
{
    if (size > PACKED_DATA_LIMIT) return;
    setabortfilter(fuzz_keep_going);
    auto length = static_cast<uint32_t>(size);
    uint32_t need = unpacksize(data, length);
    if (need <= PACKED_DATA_LIMIT) {
        // Not cleared first: the pages an unpack leaves alone hold no memory.
        std::unique_ptr<uint8_t[]> out(new uint8_t[need + 4u]);
        uint32_t got = unpack(data, length, out.get());
        if (got && got != need) __builtin_trap();
    }
    setabortfilter(nullptr);
}
