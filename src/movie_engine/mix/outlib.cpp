// Loading the outside sound library by name and calling its entry points.
#include "movie_engine/mix/outlib.h"

#include "movie_engine/cmn/lib.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Binds the sound library's functions by name and forwards calls to them. Libraries are export
// lists held in a table; iSNDloaddll finds "vtcsnd.dll" there, checks its version, resolves its
// entries, hands it the callbacks and only then publishes the entries that the snddll wrappers
// call. The mutex guards the table alone, so callers must keep loading, freeing and wrapper calls
// from overlapping.
constexpr const char* SITE = "snd\\snddll";

// The export array is copied, but the name strings and entries it points to are not, so they must
// outlive the registration.
struct Library {
    std::string name;
    std::vector<SndDllExport> exports;
};
std::mutex g_tablemutex;
std::vector<Library> g_libraries;
// True once the table has been set up by either route, so iSNDloaddll does not put the built-in
// library back over a replacement or a removal.
bool g_defaults = false;

// The entry points we keep, by decorated name.
struct Entries {
    int32_t (*version)() = nullptr;
    void (*setfunctions)(const SndDllCallbacks*) = nullptr;
    int32_t (*caps)(uintptr_t) = nullptr;
    int32_t (*start)(int32_t, uintptr_t) = nullptr;
    int32_t (*stop)() = nullptr;
    int32_t (*mixlatency)() = nullptr;
    int32_t (*serve)() = nullptr;
    int32_t (*vol)(int32_t, int32_t) = nullptr;
    int32_t (*rate)(int32_t, int32_t) = nullptr;
    int32_t (*stopbuf)(int32_t) = nullptr;
};
Entries g_entries;
bool g_loaded = false;

void* lookup(const Library& lib, const char* name)
{
    for (const SndDllExport& e : lib.exports)
        if (std::strcmp(e.name, name) == 0) return e.entry;
    return nullptr;
}

} // namespace

// Replaces any library of the same name. Entries already loaded stay bound to the old one until
// iSNDfreedll and a new load.
void snddllregister(const char* name, const SndDllExport* exports, int32_t count)
{
    std::lock_guard<std::mutex> hold(g_tablemutex);
    g_defaults = true;
    // After an erase the index steps back so that the element moved into the gap is tested too. At
    // index 0 it wraps, and the loop's increment brings it back to 0.
    for (size_t i = 0; i < g_libraries.size(); ++i)
        if (g_libraries[i].name == name) g_libraries.erase(g_libraries.begin() + static_cast<long>(i--));
    if (exports) g_libraries.push_back({name, std::vector<SndDllExport>(exports, exports + count)});
}

void snddllreset()
{
    const SndDllExport* exports;
    int32_t count;
    sndbuiltinexports(&exports, &count);
    snddllregister("vtcsnd.dll", exports, count);
}

void sndmixcallbacks(SndDllCallbacks* callbacks);

int32_t iSNDloaddll()
{
    // A library registered after a load is therefore not picked up until iSNDfreedll has run.
    if (g_loaded) return 0;
    {
        std::lock_guard<std::mutex> hold(g_tablemutex);
        if (!g_defaults) {
            const SndDllExport* exports;
            int32_t count;
            sndbuiltinexports(&exports, &count);
            // Added directly, because snddllreset would lock the mutex already held here.
            g_libraries.push_back({"vtcsnd.dll", std::vector<SndDllExport>(exports, exports + count)});
            g_defaults = true;
        }
    }
    // A private copy, so the lock is released before any of the library's own functions run.
    Library lib;
    {
        std::lock_guard<std::mutex> hold(g_tablemutex);
        const Library* found = nullptr;
        for (const Library& l : g_libraries)
            if (l.name == "vtcsnd.dll") found = &l;
        if (!found) {
            LIBFAIL(SITE, "iSNDloaddll - COULDN'T LOAD/FIND VTCSND.DLL. THIS SHOULD BE IN THE SAME DIRECTORY AS THE "
                          "GAME.\n");
            return -1;
        }
        lib = *found;
    }
    // Filled locally, so a failed load leaves g_entries untouched.
    Entries e;
    e.version = reinterpret_cast<int32_t (*)()>(lookup(lib, "_iSNDdllversion@0"));
    if (!e.version) {
        LIBFAIL(SITE, "iSNDloaddll - COULDN'T FIND iSNDdllversion.\n");
        return -1;
    }
    int32_t version = e.version();
    // The major version is in the high 16 bits and the minor in the low: 0x120000 is 18.0. Only an
    // exact match passes.
    if (version != 0x120000) {
        LIBFAIL(SITE, "iSNDloaddll - VTCSND.DLL VERSION MISMATCH. REQUIRED %i.%i, FOUND %i.%i.\n", 18, 0,
                version >> 16 & 0xFFFF, version & 0xFFFF);
        return -1;
    }
    // Every entry we call must be there: a missing one would be called through null.
    struct Needed {
        const char* name;
        void** slot;
    };
    // The number after the @ is just part of the name to match: setfunctions is called with a
    // single pointer, not 32 bytes of arguments.
    Needed needed[] = {
        {"_iSNDdirectsetfunctions@32", reinterpret_cast<void**>(&e.setfunctions)},
        {"_iSNDdirectcaps@4", reinterpret_cast<void**>(&e.caps)},
        {"_iSNDdirectstart@8", reinterpret_cast<void**>(&e.start)},
        {"_iSNDdirectstop@0", reinterpret_cast<void**>(&e.stop)},
        {"_iSNDdirectserve@0", reinterpret_cast<void**>(&e.serve)},
    };
    for (Needed& n : needed) {
        *n.slot = lookup(lib, n.name);
        if (!*n.slot) {
            LIBFAIL(SITE, "iSNDloaddll - COULDN'T FIND %s.\n", n.name);
            return -1;
        }
    }
    // These four may be missing; their wrappers test for null and return -1, or 0 for the latency.
    e.mixlatency = reinterpret_cast<int32_t (*)()>(lookup(lib, "_iSNDdirectmixlatency@0"));
    e.vol = reinterpret_cast<int32_t (*)(int32_t, int32_t)>(lookup(lib, "_iSNDdirectvol@8"));
    e.rate = reinterpret_cast<int32_t (*)(int32_t, int32_t)>(lookup(lib, "_iSNDdirectrate@8"));
    e.stopbuf = reinterpret_cast<int32_t (*)(int32_t)>(lookup(lib, "_iSNDdirectstopbuf@4"));
    // This struct ends with the function, so a library that needs the callbacks later must copy
    // them during setfunctions.
    SndDllCallbacks callbacks;
    sndmixcallbacks(&callbacks);
    e.setfunctions(&callbacks);
    g_entries = e;
    g_loaded = true;
    return 0;
}

// Does not stop the output. snddllstop has to come first, since afterwards it finds no entry and
// just returns 0.
void iSNDfreedll()
{
    g_entries = Entries{};
    g_loaded = false;
}

bool snddllloaded() { return g_loaded; }
int32_t snddllcaps(uintptr_t window) { return g_entries.caps ? g_entries.caps(window) : -1; }
int32_t snddllstart(int32_t flags, uintptr_t window) { return g_entries.start ? g_entries.start(flags, window) : -1; }
// With nothing loaded, stopping and serving return 0, while caps and start return -1.
int32_t snddllstop() { return g_entries.stop ? g_entries.stop() : 0; }
int32_t snddllserve() { return g_entries.serve ? g_entries.serve() : 0; }
int32_t snddllvol(int32_t v, int32_t volume) { return g_entries.vol ? g_entries.vol(v, volume) : -1; }
int32_t snddllrate(int32_t v, int32_t pitch) { return g_entries.rate ? g_entries.rate(v, pitch) : -1; }
int32_t snddllstopbuf(int32_t v) { return g_entries.stopbuf ? g_entries.stopbuf(v) : -1; }
int32_t snddllmixlatency() { return g_entries.mixlatency ? g_entries.mixlatency() : 0; }
