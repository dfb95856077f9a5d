// Building the animation table: every row's file read and its rows set up,
// then released (the data set named by KOB99_DATA_DIR or beside the program).
// The first match of a session pays this once, before its first frame.
#include "model/anim_table.h"
#include "platform/app_state.h"

#include <benchmark/benchmark.h>

static void BM_LoadAnimations(benchmark::State& state)
{
    use_3d_hardware = 1;
    for (auto _ : state) {
        load_animations();
        benchmark::DoNotOptimize(animation_table[0].data);
        free_animations();
    }
}
BENCHMARK(BM_LoadAnimations)->Unit(benchmark::kMillisecond);
