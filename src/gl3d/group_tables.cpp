// The group tables, generated from their rule by templates: each entry's
// effect (the pixels it writes, the colour bytes it passes over before and
// after them) is worked out at compile time and names one instantiation of
// a straight-line handler, so entries with the same effect share a handler.
// A table is its list of distinct handlers and each entry's number in it.
#include "gl3d/group_tables.h"

#include <array>
#include <bit>
#include <cstddef>
#include <utility>

namespace {

struct GroupEffect {
    uint8_t kept; // set bits whose pixels are written
    int pre;      // colour bytes passed over before the first read
    int post;     // and after the last
};

// An effect's place among all the effects there can be (0..8 bytes each side).
constexpr size_t effect_key(const GroupEffect& e) { return (size_t(e.kept) * 9 + size_t(e.pre)) * 9 + size_t(e.post); }
constexpr size_t EFFECT_KEYS = 256 * 9 * 9;

constexpr uint8_t keep_mask(int code)
{
    if (code == 0) return 0xFF;
    if (code <= 8) return uint8_t(0xFF << code);
    return uint8_t(0xFF >> (16 - code));
}

constexpr uint8_t reverse_bits(uint8_t m)
{
    uint8_t r = 0;
    for (int b = 0; b < 8; ++b)
        if (m & (1 << b)) r |= uint8_t(0x80 >> b);
    return r;
}

// Unmirrored, a right cut takes the last colour bytes and a left cut the
// first. Mirrored it is the other way round, and an entry that writes
// nothing passes over its bytes in one step whichever side cut them.
template <bool Mirror>
constexpr GroupEffect group_effect(size_t entry)
{
    int code = int(entry >> 8);
    uint8_t mask = uint8_t(entry & 0xFF);
    uint8_t keep = Mirror ? reverse_bits(keep_mask(code)) : keep_mask(code);
    uint8_t kept = mask & keep;
    int cut = std::popcount(unsigned(mask & ~keep & 0xFF));
    bool cut_first = Mirror ? (code >= 1 && code <= 7) : code >= 9;
    if (Mirror && kept == 0) cut_first = false;
    return cut_first ? GroupEffect{kept, cut, 0} : GroupEffect{kept, 0, cut};
}

template <uint8_t Kept, bool Mirror, bool Shift, int Bit>
inline void put_pixel(const uint8_t*& source, uint8_t* destination)
{
    if constexpr ((Kept >> Bit) & 1) {
        destination[Mirror ? Bit : 7 - Bit] = uint8_t(*source + (Shift ? GROUP_PALETTE_SHIFT : 0));
        ++source;
    }
}

template <uint8_t Kept, int Pre, int Post, bool Mirror, bool Shift>
void copy_group(const uint8_t*& source, uint8_t*& destination)
{
    source += Pre;
    put_pixel<Kept, Mirror, Shift, 7>(source, destination);
    put_pixel<Kept, Mirror, Shift, 6>(source, destination);
    put_pixel<Kept, Mirror, Shift, 5>(source, destination);
    put_pixel<Kept, Mirror, Shift, 4>(source, destination);
    put_pixel<Kept, Mirror, Shift, 3>(source, destination);
    put_pixel<Kept, Mirror, Shift, 2>(source, destination);
    put_pixel<Kept, Mirror, Shift, 1>(source, destination);
    put_pixel<Kept, Mirror, Shift, 0>(source, destination);
    source += Post;
    if constexpr (!Mirror) destination += 8;
}

template <uint8_t Kept, int Column>
inline void restore_pixel(const uint8_t* source, uint8_t* destination)
{
    if constexpr ((Kept >> (7 - Column)) & 1) destination[Column] = source[Column];
}

template <uint8_t Kept>
void restore_group(const uint8_t*& source, uint8_t*& destination)
{
    restore_pixel<Kept, 0>(source, destination);
    restore_pixel<Kept, 1>(source, destination);
    restore_pixel<Kept, 2>(source, destination);
    restore_pixel<Kept, 3>(source, destination);
    restore_pixel<Kept, 4>(source, destination);
    restore_pixel<Kept, 5>(source, destination);
    restore_pixel<Kept, 6>(source, destination);
    restore_pixel<Kept, 7>(source, destination);
    source += 8;
    destination += 8;
}

// Each entry's handler number, the distinct effects numbered as first met
// along the entries.
struct CopyIndex {
    std::array<uint16_t, GROUP_TABLE_SIZE> index{};
    std::array<GroupEffect, GROUP_TABLE_SIZE> effects{};
    size_t count = 0;
};

template <bool Mirror>
constexpr CopyIndex make_copy_index()
{
    CopyIndex t;
    std::array<int16_t, EFFECT_KEYS> number{};
    for (int16_t& n : number) n = -1;
    for (size_t entry = 0; entry < size_t(GROUP_TABLE_SIZE); ++entry) {
        const GroupEffect e = group_effect<Mirror>(entry);
        int16_t& n = number[effect_key(e)];
        if (n < 0) {
            n = int16_t(t.count);
            t.effects[t.count++] = e;
        }
        t.index[entry] = uint16_t(n);
    }
    return t;
}

template <bool Mirror>
constexpr CopyIndex copy_index = make_copy_index<Mirror>();
// The numbers alone are kept in the program; the effects only name handlers.
template <bool Mirror>
constexpr std::array<uint16_t, GROUP_TABLE_SIZE> copy_entry_index = make_copy_index<Mirror>().index;

template <bool Mirror, bool Shift, size_t... I>
constexpr std::array<group_handler, sizeof...(I)> make_copy_handlers(std::index_sequence<I...>)
{
    return {{&copy_group<copy_index<Mirror>.effects[I].kept, copy_index<Mirror>.effects[I].pre,
                         copy_index<Mirror>.effects[I].post, Mirror, Shift>...}};
}

template <bool Mirror, bool Shift>
constexpr auto copy_handlers = make_copy_handlers<Mirror, Shift>(std::make_index_sequence<copy_index<Mirror>.count>{});

// A restore entry's handler is that of the mask's kept columns.
constexpr std::array<uint16_t, GROUP_TABLE_SIZE> make_restore_index()
{
    std::array<uint16_t, GROUP_TABLE_SIZE> index{};
    for (size_t entry = 0; entry < size_t(GROUP_TABLE_SIZE); ++entry)
        index[entry] = uint16_t((entry & 0xFF) & keep_mask(int(entry >> 8)));
    return index;
}

template <size_t... I>
constexpr std::array<group_handler, sizeof...(I)> make_restore_handlers(std::index_sequence<I...>)
{
    return {{&restore_group<uint8_t(I)>...}};
}

constexpr std::array<uint16_t, GROUP_TABLE_SIZE> restore_index = make_restore_index();
constexpr auto restore_handlers = make_restore_handlers(std::make_index_sequence<256>{});

} // namespace

const std::array<group_handler, MASKED_COPY_HANDLER_COUNT> masked_copy_handlers = copy_handlers<false, false>;
const group_table copy_handler_table{copy_entry_index<false>.data(), masked_copy_handlers.data()};
const group_table group_shifted_table{copy_entry_index<false>.data(), copy_handlers<false, true>.data()};
const group_table group_mirror_table{copy_entry_index<true>.data(), copy_handlers<true, false>.data()};
const group_table group_mirror_shifted_table{copy_entry_index<true>.data(), copy_handlers<true, true>.data()};
const group_table group_restore_table{restore_index.data(), restore_handlers.data()};

uint8_t group_keep_mask(int32_t clip_code) { return keep_mask(int(clip_code & 15)); }
