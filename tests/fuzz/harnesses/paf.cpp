// Skeletal animations, and what each row of the animation table asks of one.
#include "fuzz/harness.h"

#include "model/anim_table.h"
#include "model/paf.h"

FUZZ_HARNESS(paf)
{
    const char* error = nullptr;
    PafAnimation* animation = parse_paf(data, static_cast<uint32_t>(size), &error);
    if (!animation) return;
    paf_length(animation);
    for (int row = 0; row < ANIM_PLAYED_ROWS; ++row)
        anim_row_refusal(row, animation);
    free_paf(animation);
}
