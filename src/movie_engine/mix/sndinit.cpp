// Sound start-up, restart and stop over the outside library, the sound
// lock, and the server the outside library ticks on every output period.
#include "movie_engine/mix/mixer.h"
#include "movie_engine/mix/outlib.h"
#include "movie_engine/mix/pktplay.h"
#include "movie_engine/mix/sndint.h"

#include "movie_engine/cmn/lib.h"
#include "movie_engine/win/ddraw.h"
#include "movie_engine/win/mainwindow.h"
#include "movie_engine/win/threads.h"
#include "movie_engine/win/timer.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <thread>

// Brings sound output up, restarts it and takes it down. Start and stop are sent as a message to
// the window thread, and the caller waits on flags in g_driver for the answer. A successful start
// installs a timer callback that serves the outside library; the library gets servertick in its
// callback table, which leads to iSNDserver, the clients and the channels. The sound lock guards
// state shared with the timer's thread. SNDinit has to succeed before the reinit, restore, obtain
// and release calls do anything.
SndState sndstate;

void iSNDpan3d(uint16_t azimuth, int16_t elevation, int32_t* out);
void sndstreamsreset();

namespace {

constexpr const char* SITE = "snd\\sndinit";
constexpr uint32_t MSG_SOUND = 0x8200;

// The sound lock: recursive, with its owner and depth kept so that an abort
// leaves only the levels its own thread holds.
struct SoundLock {
    std::recursive_mutex mutex;
    // Atomic because iSNDunlock and releaseforabort read it without knowing whether their thread
    // holds the mutex.
    std::atomic<std::thread::id> owner{};
    int depth = 0; // the owner's levels
};
SoundLock g_lock;

struct Driver {
    std::atomic<bool> done{false};
    std::atomic<int32_t> result{0};
    std::atomic<bool> timerinstalled{false}, focusinstalled{false};
    bool exitregistered = false;
    bool handlerset = false;
    bool posted = false; // the last start reached the window thread
    std::atomic<std::thread::id> servethread{};
    void (*clients[6])() = {};
    int32_t clientcount = 0;
};
Driver g_driver;

// Installed as the abort hook. Depth and owner are cleared before the unlocks, because after the
// last one another thread may take the lock and write both. The level held by iSNDservetick's
// guard is not counted in depth, so it is left to that guard.
void releaseforabort()
{
    if (g_lock.owner.load() != std::this_thread::get_id()) return;
    int levels = g_lock.depth;
    g_lock.depth = 0;
    g_lock.owner.store(std::thread::id{});
    while (levels-- > 0) g_lock.mutex.unlock();
}

// Text beyond 511 characters is cut. It goes on through "%s" so that a percent sign in the
// finished text is not read as a format again.
void report(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    libabort("%s", text);
}
void print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
}
void debugprint(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}
void servertick()
{
    if (sndstate.server) sndstate.server();
}

// The first match in this order wins, so 0x2800 gives 22050, not 44100. Zero means that no known
// rate bit is set, and callers treat it as an error.
int32_t rateof(int32_t flags)
{
    if (flags & 0x800) return 22050;
    if (flags & 0x400) return 16000;
    if (flags & 0x1000) return 32000;
    if (flags & 0x2000) return 44100;
    if (flags & 0x200) return 11025;
    return 0;
}

void iSNDservetick()
{
    // Stored before the lock is taken; iSNDplatformrestore compares against it to find out whether
    // it runs on this thread.
    g_driver.servethread.store(std::this_thread::get_id());
    // Served on the timer's thread: a plain lock, no surface check.
    std::lock_guard<std::recursive_mutex> hold(g_lock.mutex);
    snddllserve();
}

// Restarts with flags rather than startflags, because SNDreinit changes flags alone and its format
// must survive a loss of focus.
void audiofocushandler(int active)
{
    SndLockHold hold;
    if (active) {
        uintptr_t window = getmainwindow();
        if (!window) {
            LIBFAIL(SITE, "audiofocushandler - MAIN WINDOW HANDLE IS INVALID.\n");
            return;
        }
        snddllstart(sndstate.flags, window);
    } else {
        snddllstop();
    }
}

// The exchange makes a repeated call harmless: a callback is taken out only if its flag was still
// set.
void removecallbacks()
{
    if (g_driver.timerinstalled.exchange(false)) setcallbackthread(nullptr);
    if (g_driver.focusinstalled.exchange(false)) setapplicationfocusfunc(nullptr);
}

void restoreatexit()
{
    if (sndstate.initialised) SNDrestore();
}

// Runs on the window thread: lparam 0 starts output, another value stops it. The outcome travels
// back through g_driver.result, not through the message's own result, which is set to 0.
int iSNDmessageinit(WinDisplay*, uintptr_t, uint32_t, uint32_t, uint32_t lparam, int32_t* result)
{
    if (lparam == 0) {
        int32_t r = 0;
        uintptr_t window = getmainwindow();
        if (!window) {
            LIBFAIL(SITE, "iSNDmessageinit - MAIN WINDOW HANDLE IS INVALID.\n");
            r = -16;
        } else if (int32_t caps = snddllcaps(window); caps <= 0) {
            r = caps == 0 ? -8 : caps;
        } else if (!(sndstate.outputrate = static_cast<uint16_t>(rateof(sndstate.startflags)))) {
            LIBFAIL(SITE, "SNDinit - NO VALID RATE PASSED IN.\n");
            r = -8;
        } else {
            // Registered once for the whole run, even across sndlibreset; restoreatexit checks
            // initialised, so a leftover registration does nothing.
            if (!g_driver.exitregistered) {
                g_driver.exitregistered = true;
                libatexit(restoreatexit);
            }
            // The mixer is prepared before the library starts, since the library mixes through the
            // iSNDmix callback.
            iSNDmixinit(sndstate.startflags, iSNDfreechan);
            sndstate.flags = sndstate.startflags;
            r = snddllstart(sndstate.startflags, window);
            if (r >= 0) {
                r = 0;
                if (!g_driver.timerinstalled.exchange(true)) setcallbackthread(iSNDservetick);
                if (!g_driver.focusinstalled.exchange(true)) setapplicationfocusfunc(audiofocushandler);
            }
        }
        g_driver.result.store(r);
    } else {
        removecallbacks();
        snddllstop();
        g_driver.result.store(0);
    }
    // Set after result, because postandwait returns as soon as it sees this flag and its caller
    // then reads result.
    g_driver.done.store(true);
    if (result) *result = 0;
    return 1;
}

// Posts the request to the window thread and waits, serving the window's
// queue meanwhile (the main thread is the window thread here).
bool postandwait(uint32_t lparam)
{
    // Cleared before sending, since the handler may already have run by the time the send returns.
    g_driver.done.store(false);
    if (!sendwinmessage(MSG_SOUND, lparam, 0, 0)) return false;
    while (!g_driver.done.load()) {
        // If the main thread is the one waiting, it has to pump its own queue or the handler would
        // never run.
        if (isthread(LIB_MAINTHREAD)) windowpump();
        sleepthread(0);
    }
    return true;
}

int32_t iSNDplatforminit(int32_t flags)
{
    // Must be stored before the message goes out; the handler reads its flags from here.
    sndstate.startflags = flags;
    setabortsoundhook(releaseforabort);
    if (iSNDloaddll() < 0) return -1;
    if (!timerrunning()) {
        LIBFAIL(SITE, "SNDinit - VTC TIMER MUST BE INITIALIZED BEFORE SNDINIT.\n");
        return -16;
    }
    if (!getmainwindow()) {
        LIBFAIL(SITE, "SNDinit - MAIN WINDOW MUST BE PRESENT BEFORE SNDINIT AND FOR DURATION OF ALL AUDIO USE.\n");
        return -16;
    }
    setmsghandler(MSG_SOUND, iSNDmessageinit);
    g_driver.handlerset = true;
    // Tells whether the request was handled, not whether the start succeeded; SNDinit picks its
    // clean-up by it.
    g_driver.posted = postandwait(0);
    if (!g_driver.posted) return -16;
    return g_driver.result.load();
}

// Stops output and lets the library go; never with the sound lock held,
// since the timer's thread may be waiting for it.
int32_t iSNDplatformrestore()
{
    int32_t result = 0;
    std::thread::id self = std::this_thread::get_id();
    bool onservethread = self == g_driver.servethread.load();
    if (g_driver.handlerset && !onservethread && postandwait(1)) {
        result = g_driver.result.load();
    } else {
        // No window thread to ask, or we are the thread it would wait for.
        if (!onservethread) removecallbacks();
        else if (g_driver.focusinstalled.exchange(false)) setapplicationfocusfunc(nullptr);
        if (snddllloaded()) snddllstop();
    }
    iSNDfreedll();
    setabortsoundhook(nullptr);
    return result;
}

// New format and rate while running: output stops, the mixer and every
// playing channel's pitch follow the new rate, output starts again.
int32_t iSNDplatformreinit(int32_t chosen)
{
    // The exclusive or leaves the bits that differ. This is tested before output is touched, so a
    // refused change leaves sound running as it was.
    if ((chosen ^ sndstate.flags) & 0x20000) {
        LIBFAIL(SITE, "SNDreinit - CHANGING SND_3D_DIRECTSOUND FLAG IS ILLEGAL.\n");
        return -8;
    }
    SNDreleasehardware();
    int32_t rate = rateof(chosen);
    if (!rate) {
        LIBFAIL(SITE, "SNDreinit - NO VALID RATE PASSED IN.\n");
        return -8;
    }
    {
        SndLockHold hold;
        sndstate.flags = chosen;
        sndstate.outputrate = static_cast<uint16_t>(rate);
        iSNDmixreinit(chosen);
        sndchannelsrepitch();
    }
    return SNDobtainhardware();
}

// Reduces the request to one format bit and one rate bit that the hardware has. A result of zero
// or below is a failure.
int32_t iSNDcheckinitflags(int32_t flags)
{
    int32_t caps = SNDcaps(0);
    if (caps <= 0) return caps;
    // A request of -1 stands for everything the hardware offers.
    int32_t wanted = (flags == -1 ? caps : flags) & caps;
    if (!(wanted & 0xF)) {
        LIBFAIL(SITE, "SNDinit - NO FORMAT FLAG WAS SET, OR FORMAT IS NOT SUPPORTED BY HARDWARE.\n");
        return 0;
    }
    if (!(wanted & 0xFF00)) {
        LIBFAIL(SITE, "SNDinit - NO RATE FLAG WAS SET, OR RATE IS NOT SUPPORTED BY HARDWARE.\n");
        return 0;
    }
    int32_t out = 0;
    // Takes the first supported bit in order of preference. With wanted 0x2806, 8 is absent so 2
    // is taken, then 0x800 comes before 0x2000, giving 0x802, which rateof turns into 22050.
    for (int32_t f : {8, 2, 4, 1})
        if (!out && (wanted & f)) out = f;
    // Also marks that no listed rate was found. If it stays, rateof returns 0 for it and the start
    // is refused.
    int32_t rate = 0x100;
    for (int32_t r : {0x800, 0x1000, 0x400, 0x2000, 0x200})
        if (rate == 0x100 && (wanted & r)) rate = r;
    out |= rate;
    // Kept only when asked for by name; a request of -1 does not switch it on.
    if (flags != -1 && (flags & 0x20000) && (caps & 0x20000)) out |= 0x20000;
    return out;
}

} // namespace

void iSNDlock()
{
    // Only the main thread draws into surfaces; a call from it while one is
    // locked would stall the display.
    if (isthread(LIB_MAINTHREAD) && issurfacelocked())
        LIBFAIL(SITE, "SND... - DO NOT MAKE CALLS TO THE AUDIO LIBRARY WHILE DIRECTDRAW SURFACES ARE LOCKED.\n");
    g_lock.mutex.lock();
    // Owner and depth are written after the mutex is held, so two threads cannot write them at
    // once.
    g_lock.owner.store(std::this_thread::get_id());
    ++g_lock.depth;
}

void iSNDunlock()
{
    // An abort may already have left this thread's levels.
    if (g_lock.owner.load() != std::this_thread::get_id() || g_lock.depth <= 0) return;
    // The owner is cleared before the mutex is let go; afterwards it could wipe out the next
    // holder's id.
    if (--g_lock.depth == 0) g_lock.owner.store(std::thread::id{});
    g_lock.mutex.unlock();
}

void iSNDserver()
{
    ++sndstate.servernest;
    ++sndstate.servertick;
    for (int32_t i = 0; i < g_driver.clientcount; ++i) g_driver.clients[i]();
    sndchannelsstep();
    --sndstate.servernest;
}

void sndmixcallbacks(SndDllCallbacks* c)
{
    *c = {iSNDmix, iSNDfreechan, report, debugprint, servertick, print, iSNDpan3d, iSNDconvertsample};
}

// Usable before SNDinit: it loads the library itself. The extra 0x10000 is added to a positive
// answer only, so zero and error codes pass through unchanged.
int32_t SNDcaps(int32_t)
{
    if (!sndstate.server) sndstate.server = iSNDserver;
    if (iSNDloaddll() < 0) return -1;
    uintptr_t window = getmainwindow();
    if (!window) {
        LIBFAIL(SITE, "SNDcaps - MAIN WINDOW HANDLE IS INVALID.\n");
        return -16;
    }
    int32_t caps = snddllcaps(window);
    return caps > 0 ? caps | 0x10000 : caps;
}

int32_t SNDinit(int32_t flags, int32_t)
{
    // A second call succeeds without applying its flags; SNDreinit is the way to change them.
    if (sndstate.initialised) return 0;
    if (!sndstate.channelcount) sndstate.channelcount = 16;
    if (!sndstate.server) sndstate.server = iSNDserver;
    sndstate.servertick = 0;
    sndstate.mastervolume = 127;
    // Reset so that a failure before posting is not cleaned up on the strength of an earlier
    // start.
    g_driver.posted = false;
    int32_t chosen = iSNDcheckinitflags(flags);
    int32_t r = chosen > 0 ? iSNDplatforminit(chosen) : chosen == 0 ? -8 : chosen;
    if (chosen > 0 && r == 0) {
        sndstate.initialised = 1;
        return 0;
    }
    // Only a start the window thread handled has output to stop.
    if (g_driver.posted) iSNDplatformrestore();
    else {
        iSNDfreedll();
        setabortsoundhook(nullptr);
    }
    return r < 0 ? r : -8;
}

int32_t SNDreinit(int32_t flags, int32_t)
{
    if (!sndstate.initialised) return -10;
    int32_t chosen = iSNDcheckinitflags(flags);
    if (chosen <= 0) return -8;
    return iSNDplatformreinit(chosen);
}

int32_t SNDrestore()
{
    if (!sndstate.initialised) return -10;
    // The hook runs first and outside the lock; with streams present it is destroyall, which needs
    // the players still working.
    if (sndstate.shutdown) sndstate.shutdown();
    {
        // The scope ends before iSNDplatformrestore, which must wait for other threads without
        // holding this lock.
        SndLockHold hold;
        sndchannelsstopall();
    }
    int32_t r = iSNDplatformrestore();
    sndstate.initialised = 0;
    return r;
}

int32_t SNDobtainhardware()
{
    if (!sndstate.initialised) return -14;
    SndLockHold hold;
    int32_t r = snddllstart(sndstate.flags, getmainwindow());
    return r < 0 ? r : 0;
}

int32_t SNDreleasehardware()
{
    if (!sndstate.initialised) return -14;
    SndLockHold hold;
    snddllstop();
    return 0;
}

// Holds six entries. A function added twice is called twice per tick and needs two removals.
int32_t iSNDserveradd100hzclient(void (*fn)())
{
    SndLockHold hold;
    if (g_driver.clientcount >= 6) {
        LIBFAIL(SITE, "iSNDserveradd100hzclient - OUT OF LIST SPACE.\n");
        return -13;
    }
    g_driver.clients[g_driver.clientcount++] = fn;
    return 0;
}

int32_t iSNDserverremove100hzclient(void (*fn)())
{
    SndLockHold hold;
    for (int32_t i = 0; i < g_driver.clientcount; ++i) {
        if (g_driver.clients[i] != fn) continue;
        for (int32_t k = i + 1; k < g_driver.clientcount; ++k) g_driver.clients[k - 1] = g_driver.clients[k];
        --g_driver.clientcount;
        return 0;
    }
    LIBFAIL(SITE, "iSNDserverremove100hzclient - COULDN'T FIND SERVER.\n");
    return -8;
}

void SNDsetqualityoffset(int32_t value) { sndstate.qualityoffset = static_cast<int16_t>(value); }

// Cut to 8 bits. A count of 0 makes the next SNDinit fall back to 16.
void SNDsetchannelcount(int32_t count) { sndstate.channelcount = static_cast<int8_t>(count); }

// Output is stopped first, while the state it depends on is intact; after that the records are
// simply overwritten.
void sndlibreset()
{
    if (sndstate.initialised) SNDrestore();
    removecallbacks();
    iSNDfreedll();
    sndstate = SndState{};
    g_driver.clientcount = 0;
    g_driver.handlerset = false;
    sndchannelsreset();
    SNDPKTPLAY_reset();
    sndstreamsreset();
    for (SndMixVoice& v : sndmixvoices) v.state = 0;
    snddllreset();
    sndsetoutputdevice(nullptr);
}
