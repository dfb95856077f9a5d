// A whole movie file through the movie player: its stream, the picture its
// first video chunk gives and every frame it decodes, on the hardware output
// with no device (nothing is drawn) and a clock that steps on by itself.
#include "fuzz/harness.h"

#include "movie_engine/cmn/lib.h"
#include "movie_engine/cmn/memstd.h"
#include "movie_engine/movie/movie.h"
#include "movie_engine/win/nfile.h"
#include "movie_engine/win/threads.h"

namespace {
uint32_t clock_now = 0;
uint32_t step_clock() { return clock_now += 20; }
} // namespace

FUZZ_HARNESS(movie_file)
{
    setabortfilter(fuzz_keep_going);
    registermainthread();
    if (!memarenaready()) initmem();
    FILE_init(0, 0, 0);
    clock_now = 0;
    setmovieclock(step_clock);
    int32_t drop = 0;
    stream_movie(fuzz_user_file("m.mad", data, size).c_str(), &drop, 1, 0, 0);
    resetmovie();
    FILE_shutdown();
    setabortfilter(nullptr);
}
