// The C runtime's random numbers (0..32767), which the game's seeding,
// cameras and effects draw: state * 214013 + 2531011, bits 16 to 30.
#pragma once

#include <cstdint>

int32_t crt_rand();
