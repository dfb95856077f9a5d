// Big-file directories: an archive's entry (either header kind) found by name or number within the bytes held.
#include "movie_engine/cmn/bigfile.h"

#include "movie_engine/cmn/lib.h"

#include <cstring>
#include <strings.h>

namespace {

const char* const SITE = "cmn\\locatbig";

// Shifts the bytes in one at a time, most significant first: 01 02 03 with n = 3 gives 0x010203.
// The caller must have checked that n bytes are held, and n is at most 4.
uint32_t big_endian(const uint8_t* p, int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | p[i];
    return v;
}

// What find_entry needs from a header, in one form for both kinds. It points into the caller's
// header, so it lasts only as long as that memory.
struct Directory {
    const uint8_t* base;
    uint32_t first; // offset of the first entry
    uint32_t end;   // the directory ends here: min(header length, held)
    uint32_t count;
    int field;      // bytes of each offset and size
};

// Needs just the magic bytes. A header cut off right after them still has a kind, but
// stored_length then gives 0 and no lookup goes further.
int kind_of(const uint8_t* p, uint32_t held)
{
    if (held >= 2 && p[0] == 0xC0 && p[1] == 0xFB) return 1;
    if (held >= 4 && std::memcmp(p, "BIGF", 4) == 0) return 2;
    return 0;
}

// The header's length as stored; 0 when the fields are not all held.
uint32_t stored_length(const uint8_t* p, uint32_t held, int kind)
{
    // The 16-bit field leaves out four bytes: a stored 16 means a header of 20.
    if (kind == 1) return held >= 6 ? big_endian(p + 2, 2) + 4 : 0;
    if (kind == 2) return held >= 16 ? big_endian(p + 12, 4) : 0;
    return 0;
}

bool directory_of(const void* header, uint32_t held, Directory* d)
{
    int kind = typeofbigfile(header, held);
    if (!kind) return false;
    auto* p = static_cast<const uint8_t*>(header);
    uint32_t length = stored_length(p, held, kind);
    if (!length) return false;
    d->base = p;
    d->first = kind == 1 ? 6 : 16;
    // A header held in part can be searched as far as it goes: a length of 4096 with 2048 bytes
    // held ends the walk at 2048.
    d->end = length < held ? length : held;
    d->count = kind == 1 ? big_endian(p + 4, 2) : big_endian(p + 8, 4);
    d->field = kind == 1 ? 3 : 4;
    return true;
}

// Entry lookup: the entry (its two fields, its name and the terminator) must
// end before the directory does.
const char* find_entry(const Directory& d, uint64_t archivesize, const char* name, int32_t number,
                       uint32_t* offset, uint32_t* size)
{
    uint32_t at = d.first;
    // The walk stops at the count or at the directory's end, whichever comes first, so an
    // overstated count leads nowhere.
    for (uint32_t index = 0; index < d.count; ++index) {
        uint32_t name_at = at + 2 * static_cast<uint32_t>(d.field);
        if (name_at >= d.end) break;
        // The terminator must lie inside the directory. This is also what lets strcasecmp and the
        // callers use the name in place as a C string.
        const void* zero = std::memchr(d.base + name_at, 0, d.end - name_at);
        if (!zero) break;
        const char* entry = reinterpret_cast<const char*>(d.base + name_at);
        // A given name overrides the number. Without a name, a negative number matches nothing.
        bool match = name ? strcasecmp(entry, name) == 0 : number >= 0 && index == static_cast<uint32_t>(number);
        if (match) {
            uint32_t o = big_endian(d.base + at, d.field), s = big_endian(d.base + at + d.field, d.field);
            // Summed in 64 bits: offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 in 32 bits
            // and pass. An entry refused here ends the search, even if the same name comes again
            // later.
            if (archivesize && uint64_t{o} + s > archivesize) return nullptr;
            if (offset) *offset = o;
            if (size) *size = s;
            return entry;
        }
        // Entries are packed without padding. A kind 1 entry at 6 named "A.BIN" has its name at 12
        // and its zero at 17, so the next entry starts at 18.
        at = static_cast<uint32_t>(static_cast<const uint8_t*>(zero) - d.base) + 1;
    }
    return nullptr;
}

} // namespace

int typeofbigfile(const void* header, uint32_t held)
{
    if (!header) {
        LIBFAIL(SITE, "typeofbigfile - NO BIG FILE SET (NULL POINTER)\n");
        return 0;
    }
    int kind = kind_of(static_cast<const uint8_t*>(header), held);
    if (!kind) LIBFAIL(SITE, "typeofbigfile - FILE IS NOT A BIG FILE\n");
    return kind;
}

int isbigfile(const void* header, uint32_t held)
{
    return header ? kind_of(static_cast<const uint8_t*>(header), held) : 0;
}

uint32_t bigfileheadersize(const void* header, uint32_t held)
{
    int kind = typeofbigfile(header, held);
    return kind ? stored_length(static_cast<const uint8_t*>(header), held, kind) : 0;
}

uint32_t bigfilecount(const void* header, uint32_t held)
{
    Directory d;
    return directory_of(header, held, &d) ? d.count : 0;
}

const char* findbigentry(const void* header, uint32_t held, uint64_t archivesize, const char* name, int32_t number,
                         uint32_t* offset, uint32_t* size)
{
    if (offset) *offset = 0;
    if (size) *size = 0;
    Directory d;
    if (!directory_of(header, held, &d)) return nullptr;
    return find_entry(d, archivesize, name, number, offset, size);
}

const char* locatebigentry(const void* header, uint32_t held, uint64_t archivesize, const char* name,
                           int32_t number, uint32_t* offset, uint32_t* size)
{
    const char* entry = findbigentry(header, held, archivesize, name, number, offset, size);
    if (!entry) {
        if (name) LIBFAIL(SITE, "locatebigentry: ENTRY \"%s\" NOT FOUND\n", name);
        else LIBFAIL(SITE, "locatebigentry: ENTRY #%d NOT FOUND\n", static_cast<int>(number));
    }
    return entry;
}

uint32_t bigentryoffset(const void* header, uint32_t held, const char* name)
{
    uint32_t offset = 0;
    // Archive size 0 turns the range check off, since the caller tells only how much of the header
    // is held.
    if (name) findbigentry(header, held, 0, name, -1, &offset, nullptr);
    return offset;
}

const uint8_t* locatebigbynumber(const void* archive, uint32_t held, int32_t number)
{
    uint32_t offset = 0;
    // The bytes held are also the archive size here, so the entry's data lies wholly in memory
    // before an address is formed.
    if (!findbigentry(archive, held, held, nullptr, number, &offset, nullptr)) return nullptr;
    return static_cast<const uint8_t*>(archive) + offset;
}

const uint8_t* locatebig(const void* archive, uint32_t held, const char* name)
{
    uint32_t offset = 0;
    // Offset 0 counts as missing here, while locatebigbynumber returns the archive's own address
    // for it.
    if (!name || !findbigentry(archive, held, held, name, -1, &offset, nullptr) || !offset) return nullptr;
    return static_cast<const uint8_t*>(archive) + offset;
}

const uint8_t* locatebigs(const void* archive, uint32_t held, const char* names, const uint8_t** out,
                          uint32_t slots)
{
    const uint8_t* last = nullptr;
    if (!names) return nullptr;
    uint32_t slot = 0;
    // slot goes on counting past slots: the names beyond are still looked up and reported, and the
    // last one still decides the result.
    for (const char* at = names;; ++slot) {
        const char* comma = std::strchr(at, ',');
        size_t length = comma ? static_cast<size_t>(comma - at) : std::strlen(at);
        char name[260];
        // A longer name is cut to 259 characters and looked up in that form.
        if (length >= sizeof name) length = sizeof name - 1;
        std::memcpy(name, at, length);
        name[length] = 0;
        last = locatebig(archive, held, name);
        if (!last) LIBFAIL(SITE, "locatebigs - FILE NOT FOUND '%s'\n", name);
        if (out && slot < slots) out[slot] = last;
        if (!comma) break;
        at = comma + 1;
    }
    return last;
}

char* bigentryname(const void* header, uint32_t held, int32_t number, char* buffer, uint32_t capacity)
{
    const char* entry = findbigentry(header, held, 0, nullptr, number, nullptr, nullptr);
    // The capacity includes the terminator: "A.BIN" needs 6.
    if (!entry || !buffer || std::strlen(entry) >= capacity) return nullptr;
    std::memcpy(buffer, entry, std::strlen(entry) + 1);
    return buffer;
}
