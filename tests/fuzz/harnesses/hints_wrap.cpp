// The hints file joined into paragraphs and wrapped into the lines the hints
// screen lists: no line wider than the screen's.
#include "fuzz/harness.h"

#include "frontend/hints.h"

#include <string>
#include <vector>

FUZZ_HARNESS(hints_wrap)
{
    const std::vector<std::string> lines = wrap_hints_text(join_hints_text(data, static_cast<uint32_t>(size)));
    (void)lines;
}
