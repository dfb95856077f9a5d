// A test program started by hand (build/dev/tests/test_<folder>) runs as the
// suite runs it: it finds its build's data set, the kit's sources and a user
// folder in the build tree, the programs it starts get the same, and the
// sanitizers take the suite's options. The values are the suite's own list
// (KOB_TEST_ENV, tests/CMakeLists.txt), but for the display, which is the
// person's to give. What the environment already says wins.
#include "support/test_environment.h"

#include <cstdlib>
#include <cstddef>
#include <initializer_list>

namespace {

struct Setting {
    const char* name;
    const char* value;
};

const Setting suite_settings[] = {
#include "support/test_environment.inc"
};

// Asked by the sanitizers before they are ready: no check of theirs in it,
// and no call of the C library (they intercept its string functions).
#define BEFORE_THE_SANITIZERS __attribute__((no_sanitize("address", "undefined", "thread")))

BEFORE_THE_SANITIZERS const char* suite_value(const char* name)
{
    for (const Setting& s : suite_settings) {
        size_t i = 0;
        while (s.name[i] && s.name[i] == name[i]) ++i;
        if (s.name[i] == name[i]) return s.value;
    }
    return "";
}

// Before every other static initialiser: the user and temporary folders
// (own_user_dir.cpp) and the game's own paths read these.
__attribute__((constructor(101))) void take_the_suites_settings()
{
    for (const Setting& s : suite_settings) ::setenv(s.name, s.value, 0);
}

} // namespace

const char* test_source_dir() { return KOB_TEST_SOURCE_DIR; }

bool test_display_given()
{
    for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name); v && *v) return true;
    return false;
}

// The sanitizers read their options before any initialiser runs: these are
// asked for them first, and the variables of the environment then override.
extern "C" BEFORE_THE_SANITIZERS const char* __asan_default_options() { return suite_value("ASAN_OPTIONS"); }
extern "C" BEFORE_THE_SANITIZERS const char* __lsan_default_options() { return suite_value("LSAN_OPTIONS"); }
extern "C" BEFORE_THE_SANITIZERS const char* __ubsan_default_options() { return suite_value("UBSAN_OPTIONS"); }
extern "C" BEFORE_THE_SANITIZERS const char* __tsan_default_options() { return suite_value("TSAN_OPTIONS"); }
