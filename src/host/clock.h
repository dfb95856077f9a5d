// The millisecond clock, and the C runtime's random numbers the game draws
// for its start, its cameras and effects. Both can be replaced in a test.
#pragma once

#include <cstdint>

// Milliseconds since the program started; wraps at 2^32 like the system's.
uint32_t host_time_ms();
// Milliseconds of real time since the program started, however the game's
// clock runs (the fast clock, or one a test installs): for limits that must
// hold for the person waiting.
uint64_t host_real_time_ms();
void host_sleep_ms(uint32_t ms);

// The C runtime's generator: state = state * 214013 + 2531011, returning bits
// 16 to 30, so 0..32767.
constexpr int HOST_RAND_MAX = 32767;
int host_rand();
// Seeds that generator once, as the program starts: from the clock, so that
// no two starts draw alike, or from KOB99_RAND_SEED when it names a seed (a
// known start, for tests and tools).
void host_seed_rand_at_start();
