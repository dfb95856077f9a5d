/*
 * Builds and locks the window records that drawing works through. A pixel's address is a base plus
 * one entry each from a row table and a column table, and windows with matching layouts share
 * those tables through reference counts in a single pool. initrow must set up the pool before a
 * window can be made. Locking copies a window into currentwindow, which pixeladdress reads, and
 * unlocking strips that copy down again. Memory fill and copy helpers close the code.
 */
#include "movie_engine/win/wind.h"

#include "movie_engine/cmn/lib.h"
#include "movie_engine/cmn/memstd.h"
#include "host/process.h"
#include "movie_engine/win/ddraw.h"
#include "movie_engine/win/pixels.h"

#include <cstdio>
#include <cstring>

// A copy of the locked window, not a pointer to it, so later changes to the original do not show
// here until it is locked again.
WIND currentwindow{};

namespace {

const char* const SITE = "win\\wind";
constexpr uint32_t BLOCK_HEADER = 5; // length, references, start, step, shift

// asked and caller hold the request that initrow will act on; pool and words describe what is in
// use. own records whether freerowspace has to give the memory back.
struct RowSpace {
    uint32_t* pool = nullptr;
    uint32_t words = 0;
    bool own = false;
    uint32_t asked = ROWSPACE_DEFAULT;
    uint32_t* caller = nullptr;
} g_rows;

// Stands in as the current window when a surface cannot be locked; made on first need.
WIND* g_dummy = nullptr;

int32_t display_depth()
{
    return libdisplay.bpp ? libdisplay.bpp : 8;
}

// Rounds the row up to whole bytes, counting 15 bits as 16. Five pixels at 4 bits are 20 bits,
// which round to 24, or 6 pixels, and so 3 bytes.
int32_t row_bytes(int32_t width, int32_t bpp)
{
    int32_t d = bpp == 15 ? 16 : bpp;
    return (((width * d + 7) & ~7) / d) * d / 8;
}

// Fills the whole block, even past what was asked for, so that a later and longer request can
// share it. Start 0, step 4 and shift 3, the columns of a 4-bit window, give 0, 0, 1, 1, 2: two
// pixels to a byte.
void fill_block(uint32_t* block, uint32_t count, uint32_t start, uint32_t step, uint32_t shift)
{
    block[0] = count;
    block[1] = 1;
    block[2] = start;
    block[3] = step;
    block[4] = shift;
    for (uint32_t i = 0; i < count; ++i) block[BLOCK_HEADER + i] = (start + i * step) >> shift;
}

// A window's tables go back to the pool.
void release_tables(WIND* w)
{
    // Either table may be null, as after a half-finished creation. Clearing both pointers keeps a
    // second call from dropping a reference twice.
    if (w->rowtable) removewindow(w->rowtable);
    if (w->columntable) removewindow(w->columntable);
    w->rowtable = w->columntable = nullptr;
}

int check_field(const WIND* w, const char* field, int32_t value, int32_t low, int32_t high, bool hex, bool report)
{
    if (value >= low && value <= high) return 1;
    if (!report) return 0;
    unsigned long at = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(w));
    if (low == high)
        LIBFAIL(SITE,
                hex ? "checkwindow - BAD WINDOW FIELD '%s'.\nVALUE IS %x.  SHOULD BE %x.  %dx%dx%d @ %lx\n"
                    : "checkwindow - BAD WINDOW FIELD '%s'.\nVALUE IS %d.  SHOULD BE %d.  %dx%dx%d @ %lx\n",
                field, value, low, w->width, w->height, w->bpp, at);
    else
        LIBFAIL(SITE,
                hex ? "checkwindow - BAD WINDOW FIELD '%s'.\nVALUE IS %x.  SHOULD BE %x..%x.  %dx%dx%d @ %lx\n"
                    : "checkwindow - BAD WINDOW FIELD '%s'.\nVALUE IS %d.  SHOULD BE %d..%d.  %dx%dx%d @ %lx\n",
                field, value, low, high, w->width, w->height, w->bpp, at);
    return 0;
}

// The id is tested first, since without it the other fields mean nothing. The chain stops at the
// first bad field, so at most one report is made. A null window fails without a report.
int check(const WIND* w, bool report)
{
    if (!w) return 0;
    if (w->id != WIND_ID) {
        if (report)
            LIBFAIL(SITE, "checkwindow - BAD WINDOW FIELD '%s'.\nVALUE IS %x.  SHOULD BE %x.  %dx%dx%d @ %lx\n", "id",
                    w->id, WIND_ID, w->width, w->height, w->bpp,
                    static_cast<unsigned long>(reinterpret_cast<uintptr_t>(w)));
        return 0;
    }
    return check_field(w, "width", w->width, 1, 16384, false, report) &&
           check_field(w, "height", w->height, 1, 16384, false, report) &&
           check_field(w, "bpp", w->bpp, 1, 32, false, report) &&
           check_field(w, "type", w->format, 0, 127, true, report) &&
           check_field(w, "minx", w->minx, 0, 16384, false, report) &&
           check_field(w, "maxx", w->maxx, 0, 16384, false, report) &&
           check_field(w, "miny", w->miny, 0, 16384, false, report) &&
           check_field(w, "maxy", w->maxy, 0, 16384, false, report);
}

// A null window means unlock: the locked surface is let go, and currentwindow keeps only the front
// window's depth, format, video flag and column table.
int lock(WIND* window, bool report)
{
    if (window && !check(window, report)) return 0;
    if (!window) {
        if (libdisplay.locked) unlocksurface(&libdisplay);
        const WIND& f = libdisplay.front;
        currentwindow = WIND{};
        currentwindow.bpp = f.bpp;
        currentwindow.format = f.format;
        currentwindow.video = f.video;
        currentwindow.columntable = f.columntable;
        return 1;
    }
    // On failure the caller gets 0, but currentwindow becomes the 8 x 8 dummy, so it no longer
    // describes the window locked before. On success the copy is taken after the surface lock, to
    // carry along whatever that lock changed in the window.
    if (window->surface && !locksurface(&libdisplay, window->surface, window)) {
        WIND* dummy = dummywindow();
        if (dummy) currentwindow = *dummy;
        else currentwindow = WIND{};
        return 0;
    }
    currentwindow = *window;
    return 1;
}

} // namespace

// 0 marks a depth that is not supported, and createwindow relies on that to refuse it. The other
// results fit the 0 to 127 range that check demands.
uint8_t bpptoformat(int32_t bpp)
{
    switch (bpp) {
    case 1: return 0x79;
    case 4: return 0x7A;
    case 8: return 0x7B;
    case 15: return 0x7E;
    case 16: return 0x78;
    case 24: return 0x7F;
    case 32: return 0x7D;
    default: return 0;
    }
}

// A single memory block holds the WIND, a 16-byte header and then the rows, so one purge frees it
// all. A failure returns null, with a report only when asked for.
WIND* createwindow(int32_t width, int32_t height, int32_t bpp, int32_t memclass, int report)
{
    if (bpp == 0) bpp = display_depth();
    auto fail = [&](auto... args) {
        if (report) LIBFAIL(SITE, args...);
        return static_cast<WIND*>(nullptr);
    };
    if (width < 0 || width > 16384 || height < 0 || height > 8192)
        return fail("createwindow - INVALID WINDOW DIMENSIONS\nrequested: %dx%dx%d maximum: %dx%d\n", width, height,
                    bpp, 16384, 8192);
    uint8_t format = bpptoformat(bpp);
    if (!format)
        return fail("createwindow - INVALID DEPTH\nrequested: %dx%dx%d BPP MUST BE 1,4,8,15,16,24,OR 32\n", width,
                    height, bpp);
    int32_t rowbytes = row_bytes(width, bpp);
    // Summed in 64 bits, though the result fits the 32-bit casts below: the largest window, 16384
    // x 8192 at 32 bits, needs 536870912 bytes plus the two headers.
    int64_t bytes = int64_t{rowbytes} * height + static_cast<int64_t>(sizeof(WIND)) + 16;
    char name[40];
    std::snprintf(name, sizeof name, "%dx%dx%d", width, height, bpp);
    void* block = reservememadr(name, static_cast<int32_t>(bytes), static_cast<uint32_t>(memclass));
    if (!block) {
        libsettings.dumponok.store(1);
        return fail("createwindowadr - OUT OF MEMORY\nrequested: %dx%dx%d bytes: %d available: %d\n", width, height,
                    bpp, static_cast<int32_t>(bytes), static_cast<int32_t>(largestfreemem()));
    }
    auto* w = static_cast<WIND*>(block);
    *w = WIND{};
    uint8_t* header = static_cast<uint8_t*>(block) + sizeof(WIND);
    std::memset(header, 0, 16);
    // The header repeats the format in byte 0, the width in bytes 4 and 5 and the height in bytes
    // 6 and 7, low byte first.
    header[0] = format;
    putlittleendian(header + 4, static_cast<uint32_t>(width), 2);
    putlittleendian(header + 6, static_cast<uint32_t>(height), 2);
    w->id = WIND_ID;
    w->width = width;
    w->height = height;
    w->maxx = width;
    w->maxy = height;
    w->bpp = static_cast<uint8_t>(bpp);
    w->format = format;
    w->base = header;
    w->rowbytes = rowbytes;
    if (!rowspaceready()) {
        purgememadr(block);
        return fail("createwindow - ROW TABLE MANAGER NOT INITIALIZED\ncall initrow or initgraphics first.  "
                    "requested: %dx%dx%d.\n",
                    width, height, bpp);
    }
    // base points at the header, so the row entries start at 16 to step over it. In a window 100
    // wide at 8 bits, row 2 is at offset 216.
    w->rowtable = findrowblock(16, static_cast<uint32_t>(rowbytes), 0, static_cast<uint32_t>(height));
    w->columntable = findrowblock(0, static_cast<uint32_t>(bpp == 15 ? 16 : bpp), 3, static_cast<uint32_t>(width));
    if (!w->rowtable || !w->columntable) {
        // One of the two may have been found, and its reference must go back before the block
        // does.
        release_tables(w);
        purgememadr(block);
        return fail("createwindowblock - OUT OF ROW SPACE\nrequested: %dx%d\n", width, height);
    }
    return w;
}

WIND* createwindowadr(int32_t width, int32_t height, int32_t bpp, int32_t memclass)
{
    return createwindow(width, height, bpp, memclass, libsettings.errorson.load());
}

WIND* createwindowquiet(int32_t width, int32_t height, int32_t bpp, int32_t memclass)
{
    return createwindow(width, height, bpp, memclass, 0);
}

// Holds only for windows from createwindow; the records makevideowindow reserves have no header
// behind them.
uint8_t* windowshape(WIND* window) { return reinterpret_cast<uint8_t*>(window) + sizeof(WIND); }

// Gives back the surface, then the tables, then the memory, because the record itself holds the
// pointers to the first two. The id is overwritten so that the block does not go back still marked
// as a live window. Null, or a record without the live id, is ignored.
void disposewindow(WIND* window)
{
    if (!window || window->id != WIND_ID) return;
    if (window->surface) releasesurface(&libdisplay, window->surface);
    window->surface = nullptr;
    release_tables(window);
    window->bpp = 0;
    window->format = 0;
    window->id = WIND_DISPOSED;
    purgememadr(window);
}

int lockwindow(WIND* window) { return lock(window, true); }
void unlockwindow() { lock(nullptr, true); }

// In a modex display this reports, returns 0 and leaves currentwindow as it was.
int displaywindow()
{
    if (libdisplay.modex) {
        LIBFAIL(SITE, "displaywindow - DOES NOT WORK IN THIS DISPLAY MODE (isdisplaymodex()=%d)\n", libdisplay.modex);
        return 0;
    }
    return lockwindow(&libdisplay.front);
}

int backwindow() { return lockwindow(&libdisplay.back); }
WIND* getfrontwindow() { return &libdisplay.front; }
WIND* getbackwindow() { return &libdisplay.back; }

void copycurrentwindow(WIND saved[2])
{
    saved[0] = currentwindow;
    saved[1] = libdisplay.front;
}

// Locks a local copy, so the saved record itself stays unchanged. A saved window without the live
// id is restored by unlocking instead. The front window is put back last, after the lock code has
// read or changed it.
void setcurrentwindow(const WIND saved[2])
{
    WIND window = saved[0];
    if (window.id == WIND_ID) lock(&window, false);
    else lock(nullptr, false);
    libdisplay.front = saved[1];
}

int checkwindow(const WIND* window) { return check(window, true); }
int checkwindowquiet(const WIND* window) { return check(window, false); }

// Neither coordinate is checked, so both must lie inside a locked window. Below 8 bits per pixel
// the result is the byte that holds the pixel.
uint8_t* pixeladdress(int32_t x, int32_t y)
{
    return currentwindow.base + currentwindow.rowtable[y] + currentwindow.columntable[x];
}

// Only notes the request for the next initrow; a pool already in use is not touched. freerowspace
// wipes the note, so call this after it, not before. Null memory lets initrow reserve its own.
void setrowspace(uint32_t* memory, uint32_t words)
{
    g_rows.caller = memory;
    g_rows.asked = words;
}

// A second call succeeds and changes nothing.
int initrow()
{
    if (g_rows.pool) return 1;
    uint32_t words = g_rows.asked;
    if (words < ROWSPACE_MIN) {
        LIBFAIL(SITE, "initrow - INSUFFICIENT ROW TABLE SPACE (%d)\nMUST BE AT LEAST 204.\n", static_cast<int>(words));
        return 0;
    }
    uint32_t* pool = g_rows.caller;
    g_rows.own = !pool;
    if (!pool)
        pool = static_cast<uint32_t*>(reservememadr("rowtbl", static_cast<int32_t>(words * 4),
                                                    static_cast<uint32_t>(libsettings.defaultmemclass)));
    if (!pool) return 0;
    g_rows.pool = pool;
    g_rows.words = words;
    // The pool starts as one free block, and blocks always lie end to end: the next one begins at
    // this one's position plus header plus length. With 204 words there are 199 entries.
    pool[0] = words - BLOCK_HEADER;
    pool[1] = 0;
    return 1;
}

// Memory supplied by the caller is forgotten, not purged. Window tables point into the pool, so
// windows still in use must be disposed of first.
void freerowspace()
{
    if (g_rows.pool && g_rows.own) purgememadr(g_rows.pool);
    g_rows = RowSpace{};
}

bool rowspaceready() { return g_rows.pool != nullptr; }

// Looks first for a block in use with the same start, step and shift and at least count entries.
// Entries depend only on their index, so a 480-row table also serves 200 rows of the same pitch.
// Failing that, the first free block that is long enough is taken. The result points past the
// block's header.
uint32_t* findrowblock(uint32_t start, uint32_t step, uint32_t shift, uint32_t count)
{
    uint32_t* pool = g_rows.pool;
    if (!pool) return nullptr;
    for (uint32_t at = 0; at + BLOCK_HEADER <= g_rows.words; at += BLOCK_HEADER + pool[at]) {
        uint32_t* b = pool + at;
        if (b[1] && b[0] >= count && b[2] == start && b[3] == step && b[4] == shift) {
            ++b[1];
            return b + BLOCK_HEADER;
        }
    }
    for (uint32_t at = 0; at + BLOCK_HEADER <= g_rows.words; at += BLOCK_HEADER + pool[at]) {
        uint32_t* b = pool + at;
        if (b[1] || b[0] < count) continue;
        uint32_t length = b[0];
        // Splits only when the rest can hold a header and at least 3 entries. From 100 free
        // entries, a request for 90 leaves a free block of 5; a request for 95 takes all 100, and
        // the recorded length stays 100 so that the walk still lands on the next header.
        if (length >= count + 8) {
            uint32_t* rest = b + BLOCK_HEADER + count;
            rest[0] = length - count - BLOCK_HEADER;
            rest[1] = 0;
            length = count;
        }
        fill_block(b, length, start, step, shift);
        return b + BLOCK_HEADER;
    }
    return nullptr;
}

// Drops one reference, and frees the block with the last. Blocks have no link backwards, so the
// walk from the start finds the one before and also proves that table is the exact start of a
// block in use.
void removewindow(uint32_t* table)
{
    uint32_t* pool = g_rows.pool;
    if (!pool || !table) return;
    uint32_t* block = table - BLOCK_HEADER;
    uint32_t at = 0, before = UINT32_MAX;
    while (at + BLOCK_HEADER <= g_rows.words && pool + at < block) {
        before = at;
        at += BLOCK_HEADER + pool[at];
    }
    if (pool + at != block || block[1] == 0) {
        LIBFAIL(SITE, "removewindow - ROW SPACE CORRUPTED\n");
        return;
    }
    if (--block[1]) return;
    uint32_t next = at + BLOCK_HEADER + block[0];
    // Joins the following block first, then lets the one before absorb the sum, so two free blocks
    // never lie side by side. Free 10, this 20 and free 30 become 20 + 5 + 30 = 55, then 10 + 5 +
    // 55 = 70.
    if (next + BLOCK_HEADER <= g_rows.words && pool[next + 1] == 0) block[0] += BLOCK_HEADER + pool[next];
    if (before != UINT32_MAX && pool[before + 1] == 0) pool[before] += BLOCK_HEADER + block[0];
}

// Either pointer may be null. The entries are a sum over all free blocks, so a single request
// below that total can still fail.
void rowspacefree(uint32_t* blocks, uint32_t* entries)
{
    uint32_t n = 0, total = 0;
    if (uint32_t* pool = g_rows.pool)
        for (uint32_t at = 0; at + BLOCK_HEADER <= g_rows.words; at += BLOCK_HEADER + pool[at])
            if (!pool[at + 1]) {
                ++n;
                total += pool[at];
            }
    if (blocks) *blocks = n;
    if (entries) *entries = total;
}

// where is -1 for the front window, -2 for the back window, or else the memory class for a new
// record. The front and back records are overwritten as they stand, so their old tables must have
// been released through freevideowindow beforehand.
WIND* makevideowindow(int32_t width, int32_t height, int32_t pitch, int32_t bpp, int32_t where, uint8_t* base,
                      DDSurface* surface)
{
    if (width < 0 || height < 0 || width > 2400 || height > 1600) {
        LIBFAIL(SITE, "makevideowindow - INVALID WINDOW DIMENSIONS\nrequested: %dx%d maximum: %dx%d\n", width, height,
                2400, 1600);
        return nullptr;
    }
    WIND* w = where == -1 ? &libdisplay.front : where == -2 ? &libdisplay.back : nullptr;
    if (!w) {
        w = static_cast<WIND*>(reservememadr("VIDWIND", sizeof(WIND), static_cast<uint32_t>(where)));
        if (!w) {
            LIBFAIL(SITE, "makevideowindow - OUT OF MEMORY\nrequested: %dx%d available: %d\n", width, height,
                    static_cast<int32_t>(largestfreemem()));
            return nullptr;
        }
    }
    if (bpp == 0) bpp = display_depth();
    *w = WIND{};
    w->id = WIND_ID;
    w->rowbytes = pitch;
    w->width = width;
    w->height = height;
    w->maxx = width;
    w->maxy = height;
    w->bpp = static_cast<uint8_t>(bpp);
    w->video = 0xFF;
    w->format = bpptoformat(bpp);
    w->base = base;
    w->surface = surface;
    w->rowtable = findrowblock(0, static_cast<uint32_t>(pitch), 0, static_cast<uint32_t>(height));
    // Makes 15 bits count as 16 and leaves 8, 16, 24 and 32 alone.
    w->columntable = findrowblock(0, static_cast<uint32_t>((bpp + 1) & ~1), 3, static_cast<uint32_t>(width));
    if (!w->rowtable || !w->columntable) {
        LIBFAIL(SITE, "makevideowindow - OUT OF ROW SPACE\nrequested: %dx%d\n", width, height);
        freevideowindow(w);
        return nullptr;
    }
    return w;
}

// A null window means currentwindow. The row table is replaced only when the pitch changes, and
// the old one goes first so that its space can be used again.
WIND* updatevideowindow(WIND* window, int32_t pitch, uint8_t* base)
{
    WIND* w = window ? window : &currentwindow;
    w->base = base;
    if (pitch != w->rowbytes) {
        if (w->rowtable) removewindow(w->rowtable);
        w->rowbytes = pitch;
        w->rowtable = findrowblock(0, static_cast<uint32_t>(pitch), 0, static_cast<uint32_t>(w->height));
        if (!w->rowtable) LIBFAIL(SITE, "updatevideowindow - OUT OF ROW SPACE\nrequested: %dx%d\n", w->width, w->height);
    }
    // The lower bounds are cut before the upper ones are raised to meet them, so the clip can
    // become empty but not inverted. With width 320, a clip of 400 to 640 becomes 320 to 320.
    if (w->minx > w->width) w->minx = w->width;
    if (w->miny > w->height) w->miny = w->height;
    if (w->maxx > w->width) w->maxx = w->width;
    if (w->maxx < w->minx) w->maxx = w->minx;
    if (w->maxy > w->height) w->maxy = w->height;
    if (w->maxy < w->miny) w->maxy = w->miny;
    return w;
}

// Leaves the surface to whoever made it. The front and back records belong to the display, so they
// are reset, not purged.
void freevideowindow(WIND* window)
{
    if (!window) return;
    release_tables(window);
    if (window == &libdisplay.front || window == &libdisplay.back) *window = WIND{};
    else purgememadr(window);
}

WIND* videowindowdefadr(int32_t width, int32_t height, int32_t bpp, int32_t where, uint32_t caps)
{
    if (bpp != 0 && bpp != libdisplay.bpp) {
        LIBFAIL(SITE, "videowindowdefadr - DEPTHS DIFFERENT THAN THAT OF THE DISPLAY NOT YET SUPPORTED.\n");
        return nullptr;
    }
    DDSurface* surface = makesurface(&libdisplay, width, height, 0, 0, 0, caps | DDSCAPS_OFFSCREENPLAIN, false);
    if (!surface) return nullptr;
    int32_t w = 0, h = 0, depth = 0, pitch = 0;
    uint8_t* base = nullptr;
    // The window takes its size, depth and pitch from the surface itself, not from the request,
    // and starts with a null base.
    getsurfaceinfo(surface, &w, &h, &depth, &pitch, &base);
    WIND* window = makevideowindow(w, h, pitch, depth, where, nullptr, surface);
    // makevideowindow does not release the surface when it fails, so that falls to this function.
    if (!window) releasesurface(&libdisplay, surface);
    return window;
}

int pagelockwindow(WIND* window) { return window && window->surface ? pagelocksurface(window->surface) : 0; }
int pageunlockwindow(WIND* window) { return window && window->surface ? pageunlocksurface(window->surface) : 0; }

// Can return null, before the row pool is ready or when memory is short, and lock allows for that.
WIND* dummywindow()
{
    if (!g_dummy && rowspaceready()) g_dummy = createwindowquiet(8, 8, 0, libsettings.defaultmemclass);
    return g_dummy;
}

void disposedummywindow()
{
    if (g_dummy) disposewindow(g_dummy);
    g_dummy = nullptr;
}

void clearmem(void* address, uint32_t bytes) { std::memset(address, 0, bytes); }
void setmem(void* address, uint32_t bytes, uint8_t value) { std::memset(address, value, bytes); }

// Doubles the value into both halves: 0x1234 becomes 0x12341234.
void fillmem16(void* address, uint32_t bytes, uint16_t value) { fillmem32(address, bytes, value * 0x10001u); }

// The last 1 to 3 bytes continue the pattern, low byte first. Seven bytes of 0x44332211 come out
// as 11 22 33 44 11 22 33, the shift of 16 picking the final 33.
void fillmem32(void* address, uint32_t bytes, uint32_t value)
{
    auto* p = static_cast<uint8_t*>(address);
    for (; bytes >= 4; bytes -= 4, p += 4) std::memcpy(p, &value, 4);
    uint32_t shift = 0;
    if (bytes >= 2) {
        auto half = static_cast<uint16_t>(value);
        std::memcpy(p, &half, 2);
        p += 2;
        bytes -= 2;
        shift = 16;
    }
    if (bytes) *p = static_cast<uint8_t>(value >> shift);
}

// These four take the source first, while the kernels take the destination first.
void copymem1(const void* source, void* destination, uint32_t bytes) { copykernel1(destination, source, bytes); }
void copymem2(const void* source, void* destination, uint32_t bytes) { copykernel2(destination, source, bytes); }
void copymem3(const void* source, void* destination, uint32_t bytes) { copykernel3(destination, source, bytes); }
void copymem4(const void* source, void* destination, uint32_t bytes) { copykernel4(destination, source, bytes); }

void libexit() { host_exit(0); }
