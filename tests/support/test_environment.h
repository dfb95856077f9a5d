// What a test program started by hand is given (support/test_environment.cpp).
#pragma once

#include <gtest/gtest.h>

// True when a display was named: SDL_VIDEODRIVER (offscreen, say), DISPLAY
// or WAYLAND_DISPLAY.
bool test_display_given();

// The top of the source tree the program was built from.
const char* test_source_dir();

// A test that opens a window (the game's, the intro movie's) is skipped
// without a display, and says why.
#define NEEDS_A_DISPLAY()                                                                                              \
    do {                                                                                                               \
        if (!test_display_given())                                                                                     \
            GTEST_SKIP() << "it opens a window: give it a display (SDL_VIDEODRIVER=offscreen, or DISPLAY)";            \
    } while (0)
