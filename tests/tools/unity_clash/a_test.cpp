// A test file's helper, in its anonymous namespace.
#include <cstdio>

namespace {
const char* helper(int) { return "a_test.cpp's helper"; }
const int shown_a = std::printf("a calls %s\n", helper(1));
} // namespace
