// The sprite engine's group tables: one straight-line handler for every
// clip code and mask of an 8-pixel sprite group. A group is one mask byte
// (bit 7 = the group's leftmost pixel) followed by one colour byte per set
// bit; the engine reads the mask and calls entry clip_code x 256 + mask with
// the source at the first colour byte and the destination at the cell's
// leftmost column (which may lie off the screen).
//
// Clip codes: 0 whole cell kept; 1..7 the rightmost 1..7 columns cut; 8 the
// cell wholly off the screen; 9..15 only the (code - 8) rightmost columns
// kept.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

constexpr int32_t GROUP_TABLE_SIZE = 16 * 256;
constexpr uint8_t GROUP_PALETTE_SHIFT = 0x21;

// Every handler: (source, destination), both moved as its table says.
using group_handler = void (*)(const uint8_t*& source, uint8_t*& destination);

// A table holds each entry as the number of its handler in the table's list
// of distinct handlers (some 760): a plain array of 4,096 handlers is 32 KB
// of pointers the loader relocates, and so writes, at every start, whether
// or not a sprite is ever drawn.
class group_table {
public:
    constexpr group_table(const uint16_t* index, const group_handler* handlers) : index_(index), handlers_(handlers) {}
    group_handler operator[](size_t entry) const { return handlers_[index_[entry]]; }

    // The entries in order, as handlers.
    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = group_handler;
        using difference_type = std::ptrdiff_t;
        using pointer = const group_handler*;
        using reference = group_handler;
        iterator(const group_table* table, size_t entry) : table_(table), entry_(entry) {}
        group_handler operator*() const { return (*table_)[entry_]; }
        iterator& operator++() { return ++entry_, *this; }
        iterator operator++(int) { iterator was = *this; ++entry_; return was; }
        iterator operator+(std::ptrdiff_t n) const { return {table_, entry_ + static_cast<size_t>(n)}; }
        bool operator==(const iterator& other) const { return entry_ == other.entry_; }

    private:
        const group_table* table_;
        size_t entry_;
    };
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, GROUP_TABLE_SIZE}; }

private:
    const uint16_t* index_;
    const group_handler* handlers_;
};

// Plain left-to-right copy, for unmirrored sprites and text sprites: source
// + popcount(mask), destination + 8; cut pixels are passed over unread. Its
// entries share the masked copy handlers, one for each distinct effect.
constexpr size_t MASKED_COPY_HANDLER_COUNT = 765;
extern const std::array<group_handler, MASKED_COPY_HANDLER_COUNT> masked_copy_handlers;
extern const group_table copy_handler_table;
// The sprite engine's plain table slot names the same table.
inline const group_table& group_copy_table = copy_handler_table;
// The same with the palette shift added to every pixel written.
extern const group_table group_shifted_table;
// Mirrored: the pixel of mask bit b lands in cell column b; source +
// popcount(mask), destination unchanged (the caller steps it left).
extern const group_table group_mirror_table;
extern const group_table group_mirror_shifted_table;
// Background restore: the source is the background picture at the cell's
// column 0; the kept columns of set bits are copied back; both pointers + 8.
extern const group_table group_restore_table;

// The cell columns a clip code keeps, as a mask in the unmirrored layout
// (bit 7 - column); the mirrored layout (bit column) is its bit reversal.
uint8_t group_keep_mask(int32_t clip_code);
