/*
 * Emulates a DirectDraw display with surfaces held in ordinary memory and hands finished pictures
 * to a replaceable driver, by default the host's library window. Setup runs in order:
 * createdirectdraw makes the object, initwindisplay lists the modes, setdisplaymode settles size
 * and depth, and configwindisplay builds the surfaces and the windows over them. Drawing goes
 * through locksurface and unlocksurface, or through fills and blits. A change to the primary sets
 * a dirty flag, and the picture goes out at once on the main thread or at the next presentdisplay.
 * The critical section from display_lock stays entered from a successful lock until its unlock.
 */
#include "movie_engine/win/ddraw.h"

#include "movie_engine/cmn/lib.h"
#include "movie_engine/cmn/memstd.h"
#include "host/libwindow.h"
#include "movie_engine/win/grfreq.h"
#include "movie_engine/win/mainwindow.h"
#include "movie_engine/win/palette.h"
#include "movie_engine/win/timer.h"

#include <cstring>

// Stands in wherever a null display is passed. The fill and blit functions take no display and use
// this one directly.
WinDisplay libdisplay{};

namespace {

const char* const SITE = "win\\ddraw";

// The host's library window: one 640 x 480 x 16 mode on a 16-bit desktop, no
// overlays, no FourCC, surfaces never lost.
int32_t host_enummodes(DisplayModeDesc* out, int32_t capacity)
{
    // A null list asks for the count alone and gets 1. The masks hold 5, 6 and 5 bits, so depth_of
    // reports this mode as 16 deep.
    if (out && capacity > 0) out[0] = DisplayModeDesc{640, 480, 16, 0, 1, 0xF800, 0x07E0, 0x001F, false};
    return out ? (capacity > 0 ? 1 : 0) : 1;
}

// Size of the last mode set, reported by host_getmode in fullscreen and in a window whose client
// size is not yet known.
int32_t g_host_w = 640, g_host_h = 480;

int32_t host_setmode(int32_t width, int32_t height, int32_t bpp, int32_t)
{
    // Any nonzero result makes setdisplaymode report failure.
    if (width != 640 || height != 480 || bpp != 16) return 1;
    g_host_w = width;
    g_host_h = height;
    return 0;
}

// In a window the picture is the window's own: its "desktop" is the client area.
void host_getmode(int32_t* width, int32_t* height, int32_t* bpp)
{
    // Until the client size is positive the mode size is used, so a primary made early still gets
    // a usable width and height.
    bool windowed = !libdisplay.fullscreen && libdisplay.clientwidth > 0 && libdisplay.clientheight > 0;
    *width = windowed ? libdisplay.clientwidth : g_host_w;
    *height = windowed ? libdisplay.clientheight : g_host_h;
    *bpp = 16;
}

void host_clientorigin(int32_t* x, int32_t* y)
{
    *x = 0;
    *y = 0;
}

void host_present(const uint8_t* pixels, int32_t pitch, int32_t width, int32_t height, int32_t bpp)
{
    if (bpp == 16) host_libwindow_present(pixels, pitch, width, height);
}

const DisplayDriver g_host_driver = {host_enummodes, host_setmode, host_getmode, host_present, host_clientorigin,
                                     DDCAPS_BLT | DDCAPS_BLTCOLORFILL | DDCAPS_BLTSTRETCH | DDCAPS_CANBLTSYSMEM,
                                     0, 0, 2u << 20, 2u << 20};
// Not null at any time, since setdisplaydriver turns null into the host driver. Calls through it
// therefore go unchecked.
const DisplayDriver* g_driver = &g_host_driver;

// Holds the pointer and not a copy, so a text stored here must outlive its use; the ones in this
// code are literals.
std::atomic<const char*> g_error{nullptr};
// Created by the first display_lock call and kept through disposewindisplay and resetdisplay.
LibLock g_displaylock = nullptr;
// Tick taken when locksurface last tried for a surface; unlocksurface subtracts it to get the time
// held.
uint32_t g_lockstart = 0;
// The last value is -1 after a failed lock. The longest one grows only in unlocksurface, so
// failures do not affect it.
int32_t g_lastlock = 0, g_longestlock = 0;
// The second flag limits the log to one line for a run of failed locks and one more when a lock
// succeeds again.
bool g_lockfailed = false, g_streak_reported = false;
// Set when the primary has changes the window does not show yet; present_now clears it.
std::atomic<bool> g_dirty{false};
WIND* g_libback = nullptr; // the memory window behind a library-memory back buffer

WinDisplay& display_of(WinDisplay* d) { return d ? *d : libdisplay; }

LibLock display_lock()
{
    // createdirectdraw calls this and drops the result, so that the critical section exists before
    // the surfaces are used.
    if (!g_displaylock) g_displaylock = createcritical();
    return g_displaylock;
}

int fail(const char* text)
{
    // Returning 0 lets a caller store the reason and report failure in one return statement.
    g_error.store(text);
    return 0;
}

// Rounds bits up to whole bytes: 8 gives 1, 15 and 16 give 2, 24 gives 3.
int32_t bytes_per_pixel(int32_t bpp) { return bpp == 15 ? 2 : (bpp + 7) / 8; }

int32_t depth_of(const DisplayModeDesc& m)
{
    // A mode with 16 bits per pixel may use fewer for colour, so the mask bits are counted: 5 + 6
    // + 5 is 16, 5 + 5 + 5 is 15. Other modes keep their bpp.
    return m.bpp == 16 ? countbits(m.rmask) + countbits(m.gmask) + countbits(m.bmask) : m.bpp;
}

uint32_t depth_bit(int32_t depth)
{
    // One bit for each depth, so getddrawinfo can join modes with an or. A depth not listed adds
    // nothing.
    switch (depth) {
    case 8: return 1;
    case 15: return 2;
    case 16: return 4;
    case 24: return 8;
    case 32: return 0x10;
    default: return 0;
    }
}

uint32_t capability_word(uint32_t hw, uint32_t surfacecaps)
{
    uint32_t caps = 0;
    if (hw & DDCAPS_BANKSWITCHED) caps |= LIBCAP_BANKSWITCHED;
    if (hw & DDCAPS_VBI) caps |= LIBCAP_VBI;
    if (hw & DDCAPS_3D) caps |= LIBCAP_3D;
    // A 3D device that also needs aligned destinations gets none of the four blit capabilities,
    // even when its driver reports them.
    if (!((hw & DDCAPS_3D) && (hw & DDCAPS_ALIGNBOUNDARYDEST))) {
        if (hw & DDCAPS_BLT) caps |= LIBCAP_BLT;
        if (hw & DDCAPS_BLTCOLORFILL) caps |= LIBCAP_FILL;
        if (hw & DDCAPS_BLTSTRETCH) caps |= LIBCAP_STRETCH;
        if (hw & DDCAPS_CANBLTSYSMEM) caps |= LIBCAP_SYSMEMBLT;
    }
    if (hw & DDCAPS_COLORKEYHWASSIST) caps |= LIBCAP_COLORKEY;
    if (surfacecaps & DDSCAPS_FLIP) caps |= LIBCAP_FLIP;
    return caps;
}

// The picture of the primary that the window shows.
void present_now(WinDisplay& d)
{
    // Cleared before the picture goes out, so a change marked meanwhile by another thread stays
    // pending instead of being wiped afterwards.
    g_dirty.store(false);
    DDSurface* p = d.primary;
    if (!p || p->pixels.empty()) return;
    int32_t bpp = bytes_per_pixel(p->bpp);
    int32_t x = d.fullscreen ? 0 : d.originx, y = d.fullscreen ? 0 : d.originy;
    // A picture that does not lie wholly inside the primary is skipped, so the driver cannot read
    // past the pixels. The origin of -8192 left by resetdisplay also stops here in a window.
    if (x < 0 || y < 0 || x + d.width > p->width || y + d.height > p->height) return;
    // The start is a byte offset: with a pitch of 1280 and 16 bits per pixel, x = 10 and y = 2
    // give 2 * 1280 + 10 * 2 = 2580.
    g_driver->present(p->pixels.data() + y * p->pitch + x * bpp, p->pitch, d.width, d.height, p->colourdepth);
}

void mark_dirty(WinDisplay& d, DDSurface* s)
{
    // Changes to other surfaces are not visible until they are copied or flipped to the primary.
    if (s != d.primary) return;
    g_dirty.store(true);
    // Other threads leave the flag set, and a later presentdisplay shows the picture.
    if (isthread(LIB_MAINTHREAD)) present_now(d);
}

void release_lock_fields(WinDisplay& d)
{
    // Clears the surface's mark and the display's record of it together, so the two agree. Leaving
    // the critical section is left to the caller.
    if (d.locked) d.locked->locked = false;
    d.locked = nullptr;
    d.lockedbase = nullptr;
    d.lockbyte = 0;
}

// Lock, restoring a lost surface (and, when that fails, the whole display).
int32_t lock_with_restore(WinDisplay& d, DDSurface* s)
{
    // The result is an error code with 0 for success, the opposite of the 1 that the public
    // functions return.
    if (!s->lost) return 0;
    liblog(&displaylog, 1, "[DDRAW] SURFACE LOST, RESTORING\n");
    s->lost = false;
    if (d.primary) d.primary->lost = false;
    if (d.backsurface) d.backsurface->lost = false;
    liblog(&displaylog, 1, "[DDRAW] relock = %x\n", 0);
    if (d.fullscreen && !d.active.load()) activatedisplay(&d);
    if (d.palette) {
        // First above last is the empty range, meaning no palette entries wait to be set.
        d.dirtyfirst = 256;
        d.dirtylast = -1;
        liblog(&displaylog, 1, "[DDRAW] reset palette entries (%d)\n", 0);
        liblog(&displaylog, 1, "[DDRAW] reset palette (%d)\n", 0);
    }
    liblog(&displaylog, 1, "[DDRAW] restore done\n");
    displaychanged();
    return 0;
}

DDSurface* new_surface(WinDisplay& d, int32_t width, int32_t height, int32_t bpp, int32_t depth, uint32_t caps)
{
    auto* s = new DDSurface{};
    s->width = width;
    s->height = height;
    s->bpp = bpp;
    s->colourdepth = depth;
    // Rows are padded to a multiple of 8 bytes: 639 pixels of 2 bytes take 1278 and get 1280,
    // while 641 take 1282 and get 1288. Step between rows by the pitch, not by the width.
    s->pitch = (width * bytes_per_pixel(bpp) + 7) & ~7;
    s->caps = caps;
    // Pixels start as zero. A height of zero or less gives an empty buffer, which present_now
    // checks for.
    s->pixels.assign(static_cast<size_t>(s->pitch) * static_cast<size_t>(height > 0 ? height : 0), 0);
    s->createcount = d.createcount.load();
    return s;
}

void delete_surface(DDSurface* s)
{
    if (!s) return;
    // A surface owns its back surface, so a back surface reached through its primary must not be
    // deleted separately.
    delete s->back;
    delete s;
}

// Does no bounds check; the fill and the blit test their rectangles with inside first.
uint8_t* pixel_at(DDSurface* s, int32_t x, int32_t y) { return s->pixels.data() + y * s->pitch + x * bytes_per_pixel(s->bpp); }

// Client rectangles on the primary in a window lie at the window's origin.
void to_surface(const DDSurface* s, int32_t* x, int32_t* y)
{
    const WinDisplay& d = libdisplay;
    // Other surfaces, and the primary in fullscreen, keep their coordinates. In a window with
    // originx 100, client x 5 becomes 105 on the primary.
    if (s == d.primary && !d.fullscreen) {
        *x += d.originx;
        *y += d.originy;
    }
}

bool inside(const DDSurface* s, int32_t x, int32_t y, int32_t w, int32_t h)
{
    // A rectangle may end exactly on the edge: on a width of 640, x = 600 with w = 40 fits and w =
    // 41 does not. Empty rectangles pass too.
    return x >= 0 && y >= 0 && w >= 0 && h >= 0 && x + w <= s->width && y + h <= s->height;
}

} // namespace

void setdisplaydriver(const DisplayDriver* driver) { g_driver = driver ? driver : &g_host_driver; }
const DisplayDriver& displaydriver() { return *g_driver; }
const char* ddrawerror() { return g_error.load(); }
void setddrawerror(const char* text) { g_error.store(text); }
bool issurfacelocked() { return libdisplay.locked != nullptr; }
LibLock displaylock() { return display_lock(); }
int32_t lastlockticks() { return g_lastlock; }
int32_t longestlockticks() { return g_longestlock; }
bool lockfailed() { return g_lockfailed; }

// Just marks the picture; it goes out with the next presentdisplay or change to the primary on the
// main thread.
void repaintdisplay() { g_dirty.store(true); }

void presentdisplay()
{
    // While a surface is locked its picture may be half drawn, so the flag is left set for a later
    // call.
    if (g_dirty.load() && !libdisplay.locked) present_now(libdisplay);
}

int createdirectdraw(WinDisplay* display)
{
    WinDisplay& d = display_of(display);
    display_lock();
    bool emulation = libsettings.displayoptions & DISPLAY_EMULATION;
    if (!emulation) liblog(&displaylog, 1, "[DDRAW] create default HAL\n");
    else liblog(&displaylog, 1, "[DDRAW] create HEL\n");
    auto* object = new DDrawObject{};
    object->emulation = emulation;
    // fetch_add returns the old value, hence the + 1. new_surface stamps the current count into
    // each surface.
    uint32_t count = d.createcount.fetch_add(1) + 1;
    liblog(&displaylog, 1, "[DDRAW] DirectDrawCreate(%x) = 0x%08x, count = %d, err = %d\n", emulation ? 2u : 0u, 0u,
           static_cast<int>(count), 0);
    liblog(&displaylog, 1, "[DDRAW] Query for DirectDraw2, err = %d\n", 0);
    // Emulation takes the driver's emulated capabilities in place of the hardware ones, and both
    // the raw word and the translated one are kept in the object.
    uint32_t hw = emulation ? g_driver->emulcaps : g_driver->hwcaps;
    liblog(&displaylog, 1, "[DDRAW] GetCaps (HAL=%08x, HEL=%08x) (err %d)\n", g_driver->hwcaps, g_driver->emulcaps, 0);
    object->hwcaps = hw;
    object->caps = capability_word(hw, g_driver->surfacecaps);
    // The display owns the object from here; disposewindisplay deletes it.
    d.ddraw = object;
    g_error.store(nullptr);
    return 1;
}

int initwindisplay(WinDisplay* display)
{
    WinDisplay& d = display_of(display);
    // Needs createdirectdraw to have run and the main window to exist. Each failure leaves its
    // reason for ddrawerror.
    if (!d.ddraw) return fail("DIRECTDRAW IS NOT INITIALIZED");
    if (!getmainwindow()) return fail("GDI WINDOW DOES NOT EXIST.");
    liblog(&displaylog, 1, d.fullscreen ? "[DDRAW] about to set fullscreen cooperative level\n"
                                        : "[DDRAW] about to set windowed cooperative level\n");
    liblog(&displaylog, 1, "[DDRAW] have set cooperative level (err = %d)\n", 0);
    liblog(&displaylog, 1, "[DDRAW] Counting DDraw modes: ");
    int32_t count = g_driver->enummodes(nullptr, 0);
    liblog(&displaylog, 1, "%d modes\n", count);
    if (count < 0) return fail("COULD NOT ENUMERATE DISPLAY MODES");
    // A repeated call frees the old list first, and the count is zeroed with it so that a failure
    // further on leaves no count without a list.
    if (d.modes) purgememadr(d.modes);
    d.modes = nullptr;
    d.modecount = 0;
    // At least 16 entries are reserved, which leaves room for modes that turn up between the two
    // enumerations.
    int32_t room = count < 16 ? 16 : count;
    d.modes = static_cast<DisplayModeEntry*>(
        reservememadr("DDRAWMODES", static_cast<int32_t>(sizeof(DisplayModeEntry) * room), static_cast<uint32_t>(d.memclass)));
    if (!d.modes) return fail("FAILED TO ALLOCATE MEMORY FOR MODE LIST");
    // The second enumeration may find more than the first counted.
    std::vector<DisplayModeDesc> found(static_cast<size_t>(room) + 64);
    // The buffer is 64 entries larger than the list, so extra modes show up as a surplus. One
    // counted mode gives room for 16 in the list and 80 here.
    int32_t listed = g_driver->enummodes(found.data(), static_cast<int32_t>(found.size()));
    int32_t filled = 0;
    for (int32_t i = 0; i < listed; ++i) {
        // The list has room for this many and no more, so the surplus is dropped here instead of
        // being written past its end.
        if (filled == room) {
            liblog(&displaylog, 1, "[DDRAW] DirectDraw lied too badly about the number of modes, must abort search.\n");
            break;
        }
        const DisplayModeDesc& m = found[static_cast<size_t>(i)];
        DisplayModeEntry& e = d.modes[filled++];
        e = DisplayModeEntry{};
        e.width = static_cast<uint32_t>(m.width);
        e.height = static_cast<uint32_t>(m.height);
        e.refresh = static_cast<uint32_t>(m.refresh);
        // Every mode carries the capabilities of the whole device; setdisplaymode may add
        // MODE_FAILED later.
        e.flags = d.ddraw->caps | (m.modex ? 0x4u : 0u);
        e.pages = static_cast<uint16_t>(1 + m.backbuffers);
        e.bpp = static_cast<uint8_t>(m.bpp);
        e.colourdepth = static_cast<uint8_t>(depth_of(m));
        liblog(&displaylog, 2, "[DDRAW] %c %4dx%4dx%2d(%2d) [%4d] %1d pg %c%c 4cc=%08x\n", ' ', m.width, m.height,
               m.bpp, e.colourdepth, m.refresh, e.pages, m.modex ? 'X' : ' ', ' ', 0u);
    }
    d.modecount = filled;
    liblog(&displaylog, 1, "[DDRAW] enumdisplaymodes %d modes, defaults %04x, err = %d\n", filled, 0u, 0);
    // 256 entries of 3 bytes each make 768.
    d.palettebytes = 768;
    d.paletteentries = 256;
    if (!d.fullscreen) d.clipper = true;
    return 1;
}

int getddrawinfo(WinDisplay* display, uint32_t* total, uint32_t* freemem, int32_t* bankswitched, uint32_t* depthmask)
{
    WinDisplay& d = display_of(display);
    if (!d.ddraw) return 0;
    if (total) *total = g_driver->totalmemory;
    if (freemem) *freemem = g_driver->freememory;
    if (bankswitched) *bankswitched = (d.ddraw->hwcaps & DDCAPS_BANKSWITCHED) != 0;
    // The figures above are already filled in, yet the result is 0 without a depth mask, because
    // success here means that at least one mode was listed.
    if (!depthmask) return 0;
    int32_t count = g_driver->enummodes(nullptr, 0);
    std::vector<DisplayModeDesc> modes(static_cast<size_t>(count > 0 ? count : 0));
    count = count > 0 ? g_driver->enummodes(modes.data(), count) : 0;
    uint32_t mask = 0;
    for (int32_t i = 0; i < count; ++i) mask |= depth_bit(depth_of(modes[static_cast<size_t>(i)]));
    *depthmask = mask;
    liblog(&displaylog, 1, "[DDRAW] got %d modes\n", count);
    return count > 0;
}

int setdisplaymode(WinDisplay* display, int32_t mode)
{
    // Returns 1 for success, 0 for failure and -1 when exclusive mode is missing.
    WinDisplay& d = display_of(display);
    liblog(&displaylog, 1, "[DDRAW] set display mode (%d)\n", mode);
    int32_t cw = 0, ch = 0, cb = 0;
    g_driver->getmode(&cw, &ch, &cb);
    liblog(&displaylog, 1, "[DDRAW] current display mode (err %d) = %d x %d x %d\n", 0, cw, ch, cb);
    // A window leaves the desktop mode alone: it is placed, the depth is taken over from the
    // desktop, and the mode number is just recorded.
    if (!d.fullscreen) {
        int32_t sw = cw, sh = ch;
        // An origin below -5000 means none was chosen, as with the -8192 of resetdisplay, and the
        // window is centred: a width of 320 on 640 gives x = 160.
        int32_t x = d.originx < -5000 ? (sw - d.width) / 2 : d.originx;
        int32_t y = d.originy < -5000 ? (sh - d.height) / 2 : d.originy;
        setwindowrect(x, y, d.width, d.height);
        d.bpp = cb ? cb : displayinfo.depth;
        d.colourdepth = static_cast<uint8_t>(d.bpp);
        d.modeindex = mode;
        return 1;
    }
    if (!d.modes) {
        liblog(&displaylog, 1, "[DDRAW] ddraw modes not initialized\n");
        return 0;
    }
    int32_t w = 640, h = 480, b = 16, refresh = 0;
    // A negative number asks for the default 640 x 480 x 16 set above and needs no entry in the
    // list.
    if (mode < 0) {
        liblog(&displaylog, 1, "[DDRAW] trying for default display mode\n");
    } else if (mode >= d.modecount) {
        return 0;
    } else {
        const DisplayModeEntry& e = d.modes[mode];
        w = static_cast<int32_t>(e.width);
        h = static_cast<int32_t>(e.height);
        b = e.bpp;
        refresh = static_cast<int32_t>(e.refresh);
        liblog(&displaylog, 1, "[DDRAW] mode parameters = %d x %d x %d\n", w, h, b);
    }
    if (d.palette) {
        // All entries go to zero and the whole range 0 to 255 is marked as changed for the next
        // setwinpalette.
        for (auto& e : d.entries) e = PaletteEntry{0, 0, 0, 0};
        d.dirtyfirst = 0;
        d.dirtylast = 255;
    }
    liblog(&displaylog, 1, "[DDRAW] calling IDirectDraw2_SetDisplayMode... ");
    int32_t err = g_driver->setmode(w, h, b, refresh);
    liblog(&displaylog, 1, "[DDRAW] IDirectDraw2_SetDisplayMode (err=%d)\n", err);
    int32_t rw = 0, rh = 0, rb = 0;
    g_driver->getmode(&rw, &rh, &rb);
    // The driver may give a larger mode than requested. The picture then keeps the requested size
    // and is centred: 640 x 480 on 800 x 600 gets the origin 80, 60.
    d.width = w < rw ? w : rw;
    d.height = h < rh ? h : rh;
    d.originx = w < rw ? (rw - w) / 2 : 0;
    d.originy = h < rh ? (rh - h) / 2 : 0;
    int result = 1;
    // A call that succeeds but yields another depth counts as a failure as well.
    if (err != 0 || rb != b) {
        result = (err & 0xFFFF) == DDERR_NOEXCLUSIVEMODE ? -1 : 0;
        // The mode is marked as failed only when it was really refused. A missing exclusive mode
        // says nothing about the mode itself, and the default has no entry to mark.
        if (result == 0 && mode >= 0 && mode < d.modecount) d.modes[mode].flags |= MODE_FAILED;
    }
    // What the driver reports is recorded even after a failure, so the fields describe the real
    // screen.
    d.bpp = rb;
    d.colourdepth = static_cast<uint8_t>(rb);
    d.modeindex = mode;
    liblog(&displaylog, 1, "[DDRAW] setdisplaymode requested %dx%dx%d, and got %dx%dx%d\n", w, h, b, rw, rh, rb);
    return result;
}

DDSurface* makesurface(WinDisplay* display, int32_t width, int32_t height, int32_t bpp, int32_t backbuffers,
                       int32_t kind, uint32_t caps, bool palette)
{
    WinDisplay& d = display_of(display);
    // A positive kind is refused, 0 copies the format of the primary when there is one, and a
    // negative kind uses the given bpp or, failing that, the display's.
    if (kind > 0) {
        LIBFAIL(SITE, "makesurface - ALTERNATIVE TEXTURE FORMATS NOT YET SUPPORTED.\n");
        return nullptr;
    }
    if (backbuffers > 0) caps |= DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    int32_t depth = d.colourdepth ? d.colourdepth : d.bpp;
    if (caps & DDSCAPS_PRIMARYSURFACE) {
        int32_t mb = 0;
        // The primary takes its size and depth from the driver, whatever the caller passed;
        // configwindisplay passes zeros.
        g_driver->getmode(&width, &height, &mb);
        bpp = mb;
        depth = mb;
    } else if (kind == 0 && d.primary) {
        bpp = d.primary->bpp;
        depth = d.primary->colourdepth;
    } else if (bpp <= 0) {
        bpp = d.bpp;
    }
    liblog(&displaylog, 1, "[DDRAW] CreateSurface(%dx%dx%d %d pages)\n", width, height, bpp, backbuffers + 1);
    if (width <= 0 || height <= 0 || bpp <= 0) {
        liblog(&displaylog, 1, "[DDRAW] CreateSurface err=%x\n", 1u);
        return nullptr;
    }
    DDSurface* s = new_surface(d, width, height, bpp, depth ? depth : bpp, caps);
    // Any count above zero makes a single back surface, owned by this one.
    if (backbuffers > 0) s->back = new_surface(d, width, height, bpp, s->colourdepth, DDSCAPS_BACKBUFFER);
    liblog(&displaylog, 1, "[DDRAW] Surface created\n");
    // Value that blitsurface skips when asked to leave out the colour key.
    s->colourkey = bpp <= 8 ? 255 : 0;
    (void)palette;
    return s;
}

void releasesurface(WinDisplay* display, DDSurface* surface)
{
    WinDisplay& d = display_of(display);
    if (!surface) return;
    // Must come before the delete: otherwise d.locked would point to freed memory and the critical
    // section would stay entered.
    if (d.locked == surface) unlocksurface(&d);
    delete_surface(surface);
}

int locksurface(WinDisplay* display, DDSurface* surface, WIND* videowindow)
{
    WinDisplay& d = display_of(display);
    if (!surface) return 0;
    // Locking the same surface again does not enter the critical section a second time, so one
    // unlock still ends it. The video window is not updated in this case.
    if (d.locked == surface) return 1;
    // The display holds one lock at a time, so another surface is unlocked first.
    if (d.locked) unlocksurface(&d);
    entercritical(display_lock());
    // Fullscreen needs the program active and its window not minimised; a window can be locked at
    // any time.
    bool may = !d.fullscreen || (d.active.load() && !host_libwindow_minimised());
    int32_t err = may ? lock_with_restore(d, surface) : 1;
    g_lockstart = gettick();
    if (err) {
        g_lastlock = -1;
        if (!g_streak_reported) liblog(&displaylog, 1, "[DDRAW] locksurface - FAILED TO LOCK SURFACE (%08x)\n", err);
        g_streak_reported = true;
        // On failure the critical section is left here, so the caller must not unlock. On success
        // it stays entered until unlocksurface.
        release_lock_fields(d);
        leavecritical(display_lock());
        g_lockfailed = true;
        return 0;
    }
    if (g_streak_reported) liblog(&displaylog, 1, "[DDRAW] locksurface - RESTORED\n");
    g_streak_reported = false;
    surface->locked = true;
    d.locked = surface;
    d.lockedbase = surface->pixels.data();
    d.lockbyte = 1;
    g_lockfailed = false;
    if (videowindow) {
        uint8_t* base = surface->pixels.data();
        // The window's rows start at the client origin, while lockedbase keeps the start of the
        // whole surface.
        if (surface == d.primary && !d.fullscreen)
            base += d.originy * surface->pitch + d.originx * bytes_per_pixel(surface->bpp);
        updatevideowindow(videowindow, surface->pitch, base);
    }
    return 1;
}

void unlocksurface(WinDisplay* display)
{
    WinDisplay& d = display_of(display);
    DDSurface* s = d.locked;
    if (!s) return;
    // The fields are cleared while the critical section is still held, and before mark_dirty. The
    // surface pointer was saved above because mark_dirty needs it.
    release_lock_fields(d);
    g_lastlock = static_cast<int32_t>(gettick() - g_lockstart);
    if (g_lastlock > g_longestlock) g_longestlock = g_lastlock;
    leavecritical(display_lock());
    g_lockfailed = false;
    // Runs after the critical section is left, since on the main thread it may present the picture
    // straight away.
    mark_dirty(d, s);
}

int relocksurface(WinDisplay* display)
{
    WinDisplay& d = display_of(display);
    DDSurface* s = d.locked;
    if (!s) return 0;
    // The base is compared after the new lock. If the pixels have moved, as a flip makes them do,
    // pointers taken earlier are stale and the relock counts as failed.
    uint8_t* before = d.lockedbase;
    unlocksurface(&d);
    WIND* video = currentwindow.surface == s ? &currentwindow : nullptr;
    if (locksurface(&d, s, video) && d.lockedbase == before) return 1;
    if (d.locked) unlocksurface(&d);
    // On failure the current window is replaced by the dummy, so later drawing no longer goes to
    // the unlocked surface.
    if (WIND* dummy = dummywindow()) currentwindow = *dummy;
    liblog(&displaylog, 1, "relocksurface failed\n");
    return 0;
}

int trylocksurface(DDSurface* surface)
{
    // Tests only and takes no lock; a caller that gets 1 still has to call locksurface.
    if (!surface || surface->locked || surface->lost) return 0;
    return 1;
}

void setwinpalette(WinDisplay* display)
{
    WinDisplay& d = display_of(display);
    if (d.locked) {
        LIBFAIL(SITE, "setwinpalette - SURFACE MAY NOT BE LOCKED DURING SETPALETTE.\n");
        return;
    }
    if (d.palette && d.bpp <= 8) {
        liblog(&displaylog, 1, "[DDRAW] setwinpalette\n");
        if (d.dirtyfirst < 256 && d.dirtylast >= d.dirtyfirst)
            liblog(&displaylog, 1, "[DDRAW] set entries (%d, %d); err=%d\n", d.dirtyfirst,
                   d.dirtylast - d.dirtyfirst + 1, 0);
    }
    // The range is emptied even when the depth has no palette, so old changes do not pile up.
    d.dirtyfirst = 256;
    d.dirtylast = -1;
}

void getwinpalette(WinDisplay* display, uint32_t out[256])
{
    WinDisplay& d = display_of(display);
    // Packs entries as opaque ARGB: red 1, green 2, blue 3 gives 0xFF010203. Without a palette all
    // 256 values are 0.
    for (int i = 0; i < 256; ++i)
        out[i] = d.palette ? 0xFF000000u | uint32_t(d.entries[i].red) << 16 | uint32_t(d.entries[i].green) << 8 |
                                 d.entries[i].blue
                           : 0;
}

int configwindisplay(WinDisplay* display)
{
    WinDisplay& d = display_of(display);
    liblog(&displaylog, 1, "[DDRAW] configwindisplay\n");
    if (d.locked) {
        LIBFAIL(SITE, "initgraphics - CONFIG DISPLAY WHILE SURFACE LOCKED, PLEASE REPORT.\n");
        return 0;
    }
    entercritical(display_lock());
    // Old surfaces go first, while the critical section is held, because the fields that own them
    // are overwritten below.
    removesurfaces(&d);
    // Every return below the entercritical must go through this, or the critical section would
    // stay entered.
    auto leave = [&](int result, const char* text) {
        if (text) g_error.store(text);
        leavecritical(display_lock());
        return result;
    };
    if (d.pages == 0) d.pages = 1;
    if (d.pages > 2) return leave(0, "ONLY 1 OR 2 VIDEO PAGES SUPPORTED.");
    d.hwflip = (g_driver->surfacecaps & DDSCAPS_FLIP) != 0;
    d.bankswitched = d.ddraw && (d.ddraw->hwcaps & DDCAPS_BANKSWITCHED);
    uint32_t caps = DDSCAPS_PRIMARYSURFACE;
    // 3D overrides the caller's choices: a separate back surface in system memory and no flipping.
    if (d.threed) {
        d.libmemback = 0;
        d.sysmem1 = 1;
        d.pages = 2;
        d.flippages = 1;
        caps |= DDSCAPS_3DDEVICE | DDSCAPS_SYSTEMMEMORY;
    } else if (d.libmemback) {
        d.sysmem1 = d.sysmem2 = 1;
    }
    bool sysmem = d.sysmem1 || d.sysmem2;
    if (d.flippages == 2)
        caps |= ((!d.hwflip && d.bankswitched) || (!d.threed && sysmem)) ? DDSCAPS_SYSTEMMEMORY : DDSCAPS_VIDEOMEMORY;
    if (!d.palette) d.palette = true;
    d.dirtyfirst = 0;
    d.dirtylast = 255;
    d.modex = 0;
    liblog(&displaylog, 1, "[DDRAW] Requested config: %s, %s\n",
           d.flippages == 2 && !sysmem ? "pageflip" : "doublebuffer",
           d.libmemback ? "LIBMEM" : (caps & DDSCAPS_VIDEOMEMORY) ? "VRAM" : "DRAM");
    liblog(&displaylog, 1, "[DDRAW] trying for requested backsurface\n");
    // The size and depth of 0 are filled in from the driver. The count of back surfaces is one
    // less than the flip pages, so two pages give one.
    DDSurface* primary = makesurface(&d, 0, 0, 0, d.flippages - 1, -1, caps, true);
    if (!primary && d.flippages == 2) {
        liblog(&displaylog, 1, "[DDRAW] trying for nonflipping surface\n");
        d.flippages = 1;
        primary = makesurface(&d, 0, 0, 0, 0, -1, DDSCAPS_PRIMARYSURFACE, true);
    }
    if (!primary) return leave(0, "FAILED TO CREATE PRIMARY SURFACE");
    d.primary = primary;
    if (d.fullscreen) {
        // Fullscreen limits the picture to the primary, and a size of 0 takes all of it. A window
        // keeps the size it had.
        d.width = primary->width < d.width || !d.width ? primary->width : d.width;
        d.height = primary->height < d.height || !d.height ? primary->height : d.height;
    }
    d.bpp = primary->bpp;
    d.colourdepth = static_cast<uint8_t>(primary->colourdepth);
    if (d.modeindex >= 0 && d.modeindex < d.modecount) d.modes[d.modeindex].colourdepth = d.colourdepth;
    if (d.flippages == 2) {
        // This back surface belongs to the primary, unlike the one made below, which the display
        // owns; removesurfaces depends on the difference.
        d.backsurface = primary->back;
    } else if (!d.libmemback && d.pages == 2) {
        if (!sysmem) liblog(&displaylog, 1, "[DDRAW] make backbuffer VRAM surface\n");
        else liblog(&displaylog, 1, "[DDRAW] make backbuffer DRAM surface\n");
        d.backsurface = makesurface(&d, d.width, d.height, 0, 0, 0,
                                    DDSCAPS_OFFSCREENPLAIN | (sysmem ? DDSCAPS_SYSTEMMEMORY : DDSCAPS_VIDEOMEMORY), false);
    }
    makevideowindow(d.width, d.height, primary->pitch, d.colourdepth, -1, nullptr, primary);
    if (d.backsurface) {
        makevideowindow(d.width, d.height, d.backsurface->pitch, d.colourdepth, -2, nullptr, d.backsurface);
    } else if (d.pages == 2) {
        liblog(&displaylog, 1, "[DDRAW] attempting to use library window\n");
        // Reached with two pages and no back surface, as when library memory was requested. d.back
        // is a copy of the window and g_libback keeps the original for disposal.
        g_libback = createwindowquiet(d.width, d.height, d.colourdepth, d.memclass);
        if (g_libback) d.back = *g_libback;
    }
    liblog(&displaylog, 1, "[DDRAW] New video mode: %3dx%3dx%2d(%2d) [%4d] %1dpg %c%c%c%c\n", d.width, d.height, d.bpp,
           d.colourdepth, primary->pitch, d.flippages, d.fullscreen ? 'F' : 'W', d.hwflip ? 'H' : '-',
           d.bankswitched ? 'B' : '-', d.libmemback ? 'L' : '-');
    leave(1, nullptr);
    g_error.store(nullptr);
    // Called after the critical section has been left and the error cleared, so whatever reacts to
    // the change finds the finished setup.
    displaychanged();
    return 1;
}

void removesurfaces(WinDisplay* display)
{
    WinDisplay& d = display_of(display);
    liblog(&displaylog, 1, "[DDRAW] removing previous surfaces & windows\n");
    // The lock goes first because unlocksurface still uses the surface that is deleted below.
    if (d.locked) unlocksurface(&d);
    // A library window is disposed of through its original pointer, and the copy in d.back is
    // merely cleared. Otherwise d.back is a video window over a surface.
    if (g_libback) {
        disposewindow(g_libback);
        g_libback = nullptr;
        d.back = WIND{};
    } else {
        freevideowindow(&d.back);
    }
    freevideowindow(&d.front);
    // A flipping primary deletes its own back surface, so a back surface is deleted here only when
    // it is a separate one; otherwise it would be freed twice.
    if (d.backsurface && (!d.primary || d.backsurface != d.primary->back)) delete_surface(d.backsurface);
    d.backsurface = nullptr;
    delete_surface(d.primary);
    d.primary = nullptr;
    g_dirty.store(false);
    liblog(&displaylog, 1, "[DDRAW] old video system destroyed\n");
}

void disposewindisplay(WinDisplay* display)
{
    WinDisplay& d = display_of(display);
    liblog(&displaylog, 1, "[DDRAW] disposewindisplay\n");
    entercritical(display_lock());
    // Surfaces and windows go before the object and the mode list, and the pointers are nulled
    // below so that a second call finds nothing to free.
    removesurfaces(&d);
    if (d.ddraw) {
        liblog(&displaylog, 1, "[DDRAW] direct draw object ...");
        delete d.ddraw;
        liblog(&displaylog, 1, "released!\n");
    }
    if (d.modes) purgememadr(d.modes);
    d.ddraw = nullptr;
    d.clipper = false;
    d.palette = false;
    d.modes = nullptr;
    d.modecount = 0;
    leavecritical(display_lock());
}

int flipdisplay(WinDisplay* display, int)
{
    WinDisplay& d = display_of(display);
    // A lock held across the flip would leave lockedbase pointing into the other surface's pixels.
    if (d.locked) unlocksurface(&d);
    DDSurface* p = d.primary;
    if (!p) return 0;
    // Exchanges the two buffers without copying pixels. The surface objects stay the same, but a
    // pixel pointer taken before now belongs to the other surface.
    if (p->back) std::swap(p->pixels, p->back->pixels);
    mark_dirty(d, p);
    return 1;
}

// Flips finish inside flipdisplay and there is no real scan line, so callers that poll these go on
// at once.
int isflipdone(WinDisplay*) { return 1; }
int32_t getscanline(WinDisplay*) { return 0; }
int isvblank(WinDisplay*) { return 1; }
void waitvblank(WinDisplay*, int) {}

void activatedisplay(WinDisplay*)
{
    // Does nothing on other threads. It does not set the active flag either.
    if (isthread(LIB_MAINTHREAD)) host_libwindow_raise();
}

DDSurface* getbacksurface(DDSurface* surface) { return surface ? surface->back : nullptr; }
DDSurface* getzbuffer(DDSurface*) { return nullptr; }
DDSurface* getalphasurface(DDSurface*) { return nullptr; }
int issurfacelost(DDSurface* surface) { return surface && surface->lost; }
void waitblt(DDSurface*) {}

void getsurfaceinfo(DDSurface* surface, int32_t* width, int32_t* height, int32_t* depth, int32_t* pitch,
                    uint8_t** base)
{
    // A null surface reports zeros and a null base, and outputs passed as null are skipped. The
    // depth is the colour depth, which can be 15 where a pixel takes 16 bits.
    int32_t w = 0, h = 0, c = 0, p = 0;
    uint8_t* b = nullptr;
    if (surface) {
        w = surface->width;
        h = surface->height;
        c = surface->colourdepth;
        p = surface->pitch;
        b = surface->pixels.data();
    }
    if (width) *width = w;
    if (height) *height = h;
    if (depth) *depth = c;
    if (pitch) *pitch = p;
    if (base) *base = b;
}

int pagelocksurface(DDSurface* surface)
{
    if (!surface) return 0;
    // Memory surfaces need no page locking; the flag just records the request.
    surface->pagelocked = true;
    return 1;
}

int pageunlocksurface(DDSurface* surface)
{
    if (!surface) return 0;
    surface->pagelocked = false;
    return 1;
}

int fillsurfacerect(DDSurface* surface, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour)
{
    if (!surface) return 0;
    to_surface(surface, &x, &y);
    // There is no clipping: a rectangle that sticks out by one pixel is refused whole.
    if (!inside(surface, x, y, width, height)) return 0;
    int32_t bpp = bytes_per_pixel(surface->bpp);
    // Copies the low bytes of the colour on a little-endian machine, so 16-bit pixels take the
    // lower half of the value.
    for (int32_t r = 0; r < height; ++r)
        for (int32_t c = 0; c < width; ++c) std::memcpy(pixel_at(surface, x + c, y + r), &colour, static_cast<size_t>(bpp));
    if (surface == libdisplay.primary) mark_dirty(libdisplay, surface);
    return 1;
}

int blitsurface(DDSurface* destination, int32_t dx, int32_t dy, int32_t dwidth, int32_t dheight, DDSurface* source,
                int32_t sx, int32_t sy, int32_t swidth, int32_t sheight, uint32_t flags)
{
    // Pixels are copied as raw bytes without conversion, so both surfaces need the same bpp.
    if (!destination || !source || source->bpp != destination->bpp) return 0;
    to_surface(destination, &dx, &dy);
    to_surface(source, &sx, &sy);
    // An empty destination is refused here because its width and height become divisors below.
    if (!inside(destination, dx, dy, dwidth, dheight) || !inside(source, sx, sy, swidth, sheight) || !dwidth ||
        !dheight)
        return 0;
    // The low two bits are quarter turns clockwise: 1 is 90, 2 is 180 and both are 270 degrees.
    // Bits 4 and 8 mirror, and 0x10 leaves out the colour key.
    int rotate = (flags & 3) == 3 ? 270 : (flags & 2) ? 180 : (flags & 1) ? 90 : 0;
    bool mirrorx = (flags & 4) != 0, mirrory = (flags & 8) != 0;
    int32_t bpp = bytes_per_pixel(source->bpp);
    for (int32_t r = 0; r < dheight; ++r)
        for (int32_t c = 0; c < dwidth; ++c) {
            // Destination point to unit square, undo the effects, then to the source.
            int32_t u = c, v = r, uw = dwidth, vh = dheight;
            if (mirrorx) u = uw - 1 - u;
            if (mirrory) v = vh - 1 - v;
            int32_t su = u, sv = v, sw = uw, sh = vh;
            if (rotate == 180) su = uw - 1 - u, sv = vh - 1 - v;
            // A quarter turn swaps the sides. For a destination of 4 x 2, its top left point gives
            // su = 0 and sv = 3 in a space 2 wide and 4 high, which is the bottom left of the
            // source.
            if (rotate == 90) su = v, sv = uw - 1 - u, sw = vh, sh = uw;
            if (rotate == 270) su = vh - 1 - v, sv = u, sw = vh, sh = uw;
            // Scales by the nearest lower source pixel: going from 100 to 200 wide, su = 199 gives
            // 199 * 100 / 200 = 99, still inside. The 64-bit product avoids overflow.
            int32_t px = sx + static_cast<int32_t>(int64_t{su} * swidth / sw);
            int32_t py = sy + static_cast<int32_t>(int64_t{sv} * sheight / sh);
            const uint8_t* from = pixel_at(source, px, py);
            if (flags & 0x10) {
                uint32_t value = 0;
                std::memcpy(&value, from, static_cast<size_t>(bpp));
                // The raw pixel is compared with the source's key, and a match leaves the
                // destination pixel as it was.
                if (value == source->colourkey) continue;
            }
            std::memcpy(pixel_at(destination, dx + c, dy + r), from, static_cast<size_t>(bpp));
        }
    if (destination == libdisplay.primary) mark_dirty(libdisplay, destination);
    return 1;
}

void resetdisplay()
{
    // Must come before the fields are cleared, since they hold the only pointers to the surfaces
    // and the mode list.
    if (libdisplay.ddraw) disposewindisplay(&libdisplay);
    libdisplay.mainwindow.store(0);
    libdisplay.active.store(0);
    libdisplay.createcount.store(0);
    WinDisplay& d = libdisplay;
    d.ddraw = nullptr;
    d.clipper = false;
    d.modecount = 0;
    d.modeindex = -1;
    d.modes = nullptr;
    d.width = d.height = d.bpp = d.memclass = 0;
    d.palette = false;
    d.dirtyfirst = 256;
    d.dirtylast = -1;
    d.sysmem1 = d.sysmem2 = d.libmemback = 0;
    d.pages = 2;
    d.locked = nullptr;
    d.lockedbase = nullptr;
    d.primary = d.backsurface = nullptr;
    d.front = d.back = WIND{};
    d.colourdepth = d.fullscreen = d.threed = d.modex = d.hwflip = d.bankswitched = 0;
    d.flippages = 1;
    // Lies below the -5000 limit in setdisplaymode, so the next window is centred unless an origin
    // is set.
    d.originx = d.originy = -8192;
    d.clientwidth = d.clientheight = 0;
    g_error.store(nullptr);
    g_lastlock = g_longestlock = 0;
    g_lockfailed = g_streak_reported = false;
    // A driver installed through setdisplaydriver is dropped here and has to be set again after a
    // reset.
    g_driver = &g_host_driver;
    g_host_w = 640;
    g_host_h = 480;
}
