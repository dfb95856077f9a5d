// A helper of the same name with another argument: its own call must reach it.
#include <cstdio>

namespace {
const char* helper(long) { return "b_test.cpp's helper"; }
const int shown_b = std::printf("b calls %s\n", helper(1));
} // namespace
