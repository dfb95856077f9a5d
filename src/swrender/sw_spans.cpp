// The span tables of the software path.
#include "swrender/sw_spans.h"

#include "host/picture.h"
#include "screen/screen.h"

#include <algorithm>
#include <cstring>

// Storage for the row tables shared by the software path's scanners and fills, with the row
// offsets and two screen measures. The tables are plain globals, zero at program start and zeroed
// again by reset_sw_spans, which leaves the constant offsets alone. Both measures read the live
// screen at each call.
sw_span sw_span_table[SW_SPAN_ROWS];
sw_span sw_outer_span_table[SW_SPAN_ROWS];
sw_span sw_clip_span_table[SW_SPAN_ROWS];
sw_wide_span sw_wide_span_table[SW_SPAN_ROWS];
sw_span_tex sw_span_tex_table[SW_SPAN_ROWS];
uint32_t sw_row_side_table[SW_SPAN_ROWS];
uint32_t sw_span_row_flags[SW_SPAN_ROWS];
sw_edge_record sw_edge_records[SW_EDGE_RECORDS][2];

namespace {
constexpr std::array<int32_t, SW_SPAN_ROWS> row_offsets()
{
    std::array<int32_t, SW_SPAN_ROWS> offsets{};
    // Row 2 starts at 1280; the last, row 1023, at 654,720.
    for (int32_t y = 0; y < SW_SPAN_ROWS; ++y) offsets[size_t(y)] = y * SW_SCREEN_WIDTH;
    return offsets;
}
} // namespace

// Filled when the program is built: the software screen's rows are always
// 640 bytes.
const std::array<int32_t, SW_SPAN_ROWS> sw_row_offsets = row_offsets();

int32_t sw_screen_height()
{
    int32_t rows = screen.height ? int32_t(screen.height) : int32_t(PICTURE_HEIGHT);
    // Capped because rows index the tables: a 1,200-row screen gives 1,024.
    return std::min(rows, SW_SPAN_ROWS);
}

// A zero half height falls back to half of PICTURE_HEIGHT; no cap applies here.
int32_t sw_centre_row() { return screen.half_height ? int32_t(screen.half_height) : int32_t(PICTURE_HEIGHT / 2); }

void reset_sw_spans()
{
    // sizeof covers the whole table only while it stays an array, not a pointer.
    std::memset(sw_span_table, 0, sizeof sw_span_table);
    std::memset(sw_outer_span_table, 0, sizeof sw_outer_span_table);
    std::memset(sw_clip_span_table, 0, sizeof sw_clip_span_table);
    std::memset(sw_wide_span_table, 0, sizeof sw_wide_span_table);
    std::memset(sw_span_tex_table, 0, sizeof sw_span_tex_table);
    std::memset(sw_row_side_table, 0, sizeof sw_row_side_table);
    std::memset(sw_span_row_flags, 0, sizeof sw_span_row_flags);
    std::memset(sw_edge_records, 0, sizeof sw_edge_records);
}
