// Calls a helper it never declares: alone it does not compile.
#include <cstdio>

namespace {
const int shown_c = std::printf("c calls %s\n", helper(2));
} // namespace
