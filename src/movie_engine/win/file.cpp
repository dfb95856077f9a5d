/*
 * Gives the library numbered file handles over Linux descriptors, mapped files and blocks of
 * caller memory, along with path, drive and directory helpers. Each handle leads through slot_of
 * to a FileSlot in one table, which filedevinit makes, on first use if need be, and
 * filedevshutdown takes down. The table lock guards claiming slots and making drive locks; a drive
 * lock, mostly taken through DriveHold, keeps transfers on one drive from overlapping. Reads and
 * writes start from the slot's own position and move in chunks. Failures are left in the library's
 * last error as errno values.
 */
#include "movie_engine/win/file.h"

#include "movie_engine/cmn/lib.h"
#include "movie_engine/cmn/memstd.h"
#include "host/paths.h"
#include "movie_engine/win/threads.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <string>

namespace {

// One open file or memory block. With a view, data is copied to and from memory; without one it
// goes through fd. Size and position are 32-bit, so filedevopen refuses larger files. busy is set
// while a read runs, and clearing it from another thread stops that read.
struct FileSlot {
    std::atomic<uint8_t> inuse{0};
    uint8_t drive = 0;
    std::atomic<uint8_t> busy{0};
    int fd = -1;
    uint32_t mode = 0;
    uint32_t chunk = 0;
    bool mapping = false; // the view is a mapping of fd (not caller memory)
    uint8_t* view = nullptr;
    std::atomic<int32_t> position{0};
    std::atomic<int32_t> size{0};
};

std::atomic<FileSlot*> g_slots{nullptr};
uint32_t g_slotcount = 0;
std::atomic<LibLock> g_tablelock{nullptr};
std::atomic<LibLock> g_drivelocks[32];
LibLogChannel g_filelog{"FILE", 1};

// Made once and kept through shutdown, so the table can be set up again under the same lock.
LibLock table_lock()
{
    static std::once_flag once;
    std::call_once(once, [] { g_tablelock.store(createcritical()); });
    return g_tablelock.load();
}

FileSlot* slot_of(int32_t handle)
{
    FileSlot* slots = g_slots.load();
    // A handle is the complement of its index: slot 0 is -1, slot 5 is -6. Handle 0 becomes index
    // -1 and is refused, which lets 0 stand for no file.
    int32_t index = ~handle;
    if (!slots || index < 0 || static_cast<uint32_t>(index) >= g_slotcount) return nullptr;
    FileSlot* slot = &slots[index];
    return slot->inuse.load() ? slot : nullptr;
}

LibLock drive_lock(uint32_t drive)
{
    drive &= 31;
    // The usual case needs no table lock. A missing lock is looked for again under the table lock,
    // so that two threads arriving together do not each make one.
    if (LibLock lock = g_drivelocks[drive].load()) return lock;
    entercritical(table_lock());
    if (!g_drivelocks[drive].load()) g_drivelocks[drive].store(createcritical());
    leavecritical(table_lock());
    return g_drivelocks[drive].load();
}

// Holds the lock of the slot's drive for a scope. The drive number must be set in the slot
// beforehand, since it picks the lock.
struct DriveHold {
    explicit DriveHold(const FileSlot* slot) : lock(drive_lock(slot->drive)) { entercritical(lock); }
    ~DriveHold() { leavecritical(lock); }
    LibLock lock;
};

uint32_t error_code() { return static_cast<uint32_t>(errno) & 0xFFFF; }

void fail(const char* call)
{
    // errno is read first, before the calls below can change it.
    uint32_t code = error_code();
    setlasterror(code);
    liblog(&g_filelog, 1, "[FILE] %s failed (%d)\n", call, static_cast<int>(code));
}

// The root drive is the one Linux root; other lettered drives and drive 0
// (which has no root) do not exist.
bool drive_space(uint32_t drive, uint32_t* sector, uint64_t* freebytes)
{
    struct statvfs info;
    // With C as the root drive the index is 3. Another drive makes no system call, so errno is set
    // by hand for callers that report it, and the outputs stay untouched.
    const bool root = drive == static_cast<uint32_t>(FILEDEV_ROOTDRIVE - 64);
    if (!root || ::statvfs("/", &info) != 0) {
        if (!root) errno = ENOENT;
        return false;
    }
    if (sector) *sector = static_cast<uint32_t>(info.f_bsize);
    // Counts the blocks open to ordinary users, in units of the fragment size, not the block size.
    if (freebytes) *freebytes = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
    return true;
}

// The position comes in as 64 bits so that a sum past the 32-bit range is clamped instead of
// wrapping.
int32_t clamp_position(int64_t position, int32_t size)
{
    return static_cast<int32_t>(position < 0 ? 0 : position > size ? size : position);
}

void copy_text(char* out, uint32_t size, const char* text)
{
    if (out && size) std::snprintf(out, size, "%s", text);
}

void release_slot(FileSlot* slot)
{
    // Only a mapping made by filedevopen is unmapped; caller memory is left alone. The size must
    // still be the mapped length, which is why a viewed file may neither grow nor be cut.
    if (slot->mapping && slot->view) ::munmap(slot->view, static_cast<size_t>(slot->size.load()));
    if (slot->fd >= 0) ::close(slot->fd);
    slot->mapping = false;
    slot->view = nullptr;
    slot->fd = -1;
}

} // namespace

void filedevinit(uint32_t count)
{
    // Makes the lock before the shutdown below, which reads g_tablelock directly.
    table_lock();
    if (g_slots.load()) filedevshutdown();
    entercritical(table_lock());
    if (count == 0) count = 64;
    uint32_t bytes = count * static_cast<uint32_t>(sizeof(FileSlot));
    auto* memory = static_cast<uint8_t*>(pagealloc(&bytes));
    if (memory) {
        auto* slots = reinterpret_cast<FileSlot*>(memory);
        // The pages are raw memory, so each slot is constructed in place; shutdown runs the
        // destructors by hand to match.
        for (uint32_t i = 0; i < count; ++i) new (&slots[i]) FileSlot{};
        // The count is set before the table is published, so whoever sees the table also sees its
        // length. If the allocation fails the table stays null and later opens return 0.
        g_slotcount = count;
        g_slots.store(slots);
    }
    leavecritical(table_lock());
}

void filedevshutdown()
{
    LibLock table = g_tablelock.load();
    if (FileSlot* slots = g_slots.load()) {
        entercritical(table);
        for (uint32_t i = 0; i < g_slotcount; ++i)
            if (slots[i].inuse.load()) filedevclose(~static_cast<int32_t>(i));
        // From here slot_of finds nothing. The open slots had to be closed earlier, because
        // filedevclose looks them up through this table.
        g_slots.store(nullptr);
        for (uint32_t i = 0; i < g_slotcount; ++i) slots[i].~FileSlot();
        pagefree(slots);
        g_slotcount = 0;
        // The drive locks go too; drive_lock makes new ones when they are next needed.
        for (auto& lock : g_drivelocks) deletecritical(lock.exchange(nullptr));
        leavecritical(table);
    }
}

int filedevready() { return g_slots.load() ? 1 : 0; }
uint32_t filedevslotcount() { return g_slotcount; }

// Claims the first free slot and returns its index, or the slot count when none is free, so
// callers must compare before using it. The search and the claim share one hold of the table lock,
// or two threads could take the same slot.
uint32_t filedevallocslot()
{
    if (!g_slots.load()) filedevinit(0);
    entercritical(table_lock());
    FileSlot* slots = g_slots.load();
    uint32_t index = 0;
    for (; index < g_slotcount; ++index) {
        if (!slots[index].inuse.load()) {
            FileSlot& slot = slots[index];
            slot.drive = 0;
            slot.busy.store(0);
            slot.fd = -1;
            slot.mode = slot.chunk = 0;
            slot.mapping = false;
            slot.view = nullptr;
            slot.position.store(0);
            slot.size.store(0);
            // Set last, so slot_of does not hand out a slot that still has its former values.
            slot.inuse.store(1);
            break;
        }
    }
    leavecritical(table_lock());
    return index;
}

uint32_t filedevchunksize(uint32_t asked, uint32_t sectorsize)
{
    if (asked == 0 || sectorsize == 0) return FILEDEV_DEFAULTCHUNK;
    // Rounds up to whole sectors: with 2048-byte sectors, 100 gives 2048 and 5000 gives 3 * 2048 =
    // 6144.
    return asked <= sectorsize ? sectorsize : (asked + sectorsize - 1) / sectorsize * sectorsize;
}

// An absolute path is used as it stands. Other names go to the host's user files for writing and
// to its data files for reading, so the same name may lead to two places.
void filedevpath(const char* name, bool writing, char* out, uint32_t size)
{
    std::string path;
    if (name && name[0] == '/') path = name;
    else path = writing ? host_user_file(name ? name : "") : host_data_file(name ? name : "");
    copy_text(out, size, path.c_str());
}

int filedevopen(const char* name, uint32_t flags, uint32_t chunk, int32_t* handle)
{
    if (handle) *handle = 0;
    if (!name) return 0;
    uint32_t index = filedevallocslot();
    if (index >= g_slotcount) return 0;
    FileSlot& slot = g_slots.load()[index];

    int access = (flags & FILEDEV_WRITE) ? ((flags & FILEDEV_READ) ? O_RDWR : O_WRONLY) : O_RDONLY;
    int create = 0;
    // Create alone fails if the file exists, create with truncate makes or empties it, and
    // truncate alone needs an existing file.
    if (flags & FILEDEV_CREATE) create = (flags & FILEDEV_TRUNCATE) ? O_CREAT | O_TRUNC : O_CREAT | O_EXCL;
    else if (flags & FILEDEV_TRUNCATE) create = O_TRUNC;
    if (flags & FILEDEV_WRITETHROUGH) create |= O_DSYNC;

    slot.mode = flags;
    // Must come before the hold, which chooses its lock by this number.
    slot.drive = static_cast<uint8_t>(filedevdriveindex(name));
    DriveHold hold(&slot);

    // Stays in force when the drive is not the root drive or cannot be queried.
    uint32_t sector = 2048;
    drive_space(slot.drive, &sector, nullptr);

    char path[4096];
    filedevpath(name, (flags & (FILEDEV_WRITE | FILEDEV_CREATE | FILEDEV_TRUNCATE)) != 0, path, sizeof path);
    setlasterror(0);
    struct stat info{};
    // Only a regular file is opened, and nothing is waited on: a FIFO or a
    // device where a file is to be written is refused before it is opened
    // (an open for writing may already act on a device), and O_NONBLOCK
    // keeps the open of one put there in between from waiting.
    const bool writes = (flags & (FILEDEV_WRITE | FILEDEV_CREATE | FILEDEV_TRUNCATE)) != 0;
    if (writes && ::stat(path, &info) == 0 && !S_ISREG(info.st_mode)) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        fail("CreateFile");
        slot.inuse.store(0);
        return 0;
    }
    slot.fd = ::open(path, access | create | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    // The checks are repeated on the open descriptor, since the path may have changed after stat.
    // O_NONBLOCK is then taken off so that later transfers wait normally.
    if (slot.fd < 0 || ::fstat(slot.fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > INT32_MAX ||
        ::fcntl(slot.fd, F_SETFL, ::fcntl(slot.fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        if (slot.fd >= 0) {
            // The reason is chosen before close, which may change errno.
            errno = !S_ISREG(info.st_mode) ? EISDIR : info.st_size > INT32_MAX ? EFBIG : errno;
            ::close(slot.fd);
            slot.fd = -1;
        }
        fail("CreateFile");
        slot.inuse.store(0);
        return 0;
    }
    if (flags & FILEDEV_SEQUENTIAL) ::posix_fadvise(slot.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    slot.chunk = filedevchunksize(chunk, sector);
    slot.size.store(static_cast<int32_t>(info.st_size));

    slot.mapping = false;
    slot.view = nullptr;
    // An empty file is not mapped, because mmap refuses a length of zero. A failed mapping is no
    // error either: the slot goes on with its descriptor and loses the mapped flag below.
    if ((flags & FILEDEV_MAPPED) && info.st_size > 0) {
        // A shared mapping needs a descriptor open for reading, so a write-only file falls back to
        // plain writes.
        int protection = PROT_READ | ((flags & FILEDEV_WRITE) ? PROT_WRITE : 0);
        void* view = ::mmap(nullptr, static_cast<size_t>(info.st_size), protection, MAP_SHARED, slot.fd, 0);
        if (view != MAP_FAILED) {
            slot.view = static_cast<uint8_t*>(view);
            slot.mapping = true;
        }
    }
    if (!slot.view) slot.mode &= ~uint32_t{FILEDEV_MAPPED};
    if (handle) *handle = ~static_cast<int32_t>(index);
    return 1;
}

// Makes a handle over the caller's memory, which must outlive it. Reads copy from the block and
// writes go straight into it; a negative size counts as empty.
int filedevopenslot(const void* address, int32_t size, uint32_t drive, uint32_t chunk, int32_t* handle)
{
    if (handle) *handle = 0;
    uint32_t index = filedevallocslot();
    if (index >= g_slotcount) return 0;
    FileSlot& slot = g_slots.load()[index];
    slot.drive = static_cast<uint8_t>(drive & 31);
    // Makes the drive's lock now. Closing the slot during shutdown, with the table lock held, then
    // finds it ready.
    drive_lock(slot.drive);
    slot.fd = -1;
    slot.mode = FILEDEV_MAPPED;
    slot.chunk = chunk ? chunk : FILEDEV_DEFAULTCHUNK;
    // Marks the view as the caller's, so closing does not unmap it.
    slot.mapping = false;
    slot.view = static_cast<uint8_t*>(const_cast<void*>(address));
    slot.position.store(0);
    slot.size.store(size < 0 ? 0 : size);
    if (handle) *handle = ~static_cast<int32_t>(index);
    return 1;
}

// Returns the bytes read, which may be fewer than asked at the end of the file or after a cancel.
// An error in a later chunk still makes the result 0.
uint32_t filedevread(int32_t handle, void* buffer, uint32_t count)
{
    FileSlot* slot = slot_of(handle);
    if (!slot || !buffer) return 0;
    DriveHold hold(slot);
    setlasterror(0);
    int32_t size = slot->size.load();
    int32_t position = clamp_position(slot->position.load(), size);
    // At position 900 of 1000, a request for 300 is cut to 100. The sum is 64-bit so a huge count
    // cannot wrap past the test.
    if (uint64_t{static_cast<uint32_t>(position)} + count > static_cast<uint32_t>(size))
        count = static_cast<uint32_t>(size - position);
    if (!slot->view && ::lseek(slot->fd, position, SEEK_SET) < 0) count = 0;

    auto* out = static_cast<uint8_t*>(buffer);
    uint32_t total = 0;
    slot->busy.store(1);
    // busy is checked before each chunk, so the chunk size decides how soon a cancel takes effect.
    while (count > 0 && slot->busy.load()) {
        uint32_t n = count < slot->chunk ? count : slot->chunk;
        ssize_t got;
        if (slot->view) {
            std::memcpy(out, slot->view + position, n);
            got = n;
            // Gives other threads a turn between chunks of a memory copy, which would otherwise
            // run without a pause.
            sleepthread(0);
        } else {
            got = ::read(slot->fd, out, n);
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
                sleepthread(1);
                // Retries the same chunk, passing the busy test again, so a cancel also ends a
                // read that keeps being interrupted.
                continue;
            }
            if (got < 0) {
                fail("ReadFile");
                total = 0;
                break;
            }
        }
        position = clamp_position(int64_t{position} + got, size);
        total += static_cast<uint32_t>(got);
        out += got;
        count -= static_cast<uint32_t>(got);
        // A short read ends the loop. Without this a file that shrank after opening would return 0
        // bytes for ever.
        if (static_cast<uint32_t>(got) < n) break;
    }
    slot->busy.store(0);
    slot->position.store(position);
    return total;
}

// Writes at the slot's position and returns the bytes written, or 0 on an error. A file on a
// descriptor grows: 300 bytes at 900 of 1000 leave position and size at 1200. With a view the same
// call writes 100. Unlike a read, it does not look at busy.
uint32_t filedevwrite(int32_t handle, const void* buffer, uint32_t count)
{
    FileSlot* slot = slot_of(handle);
    if (!slot || !buffer) return 0;
    DriveHold hold(slot);
    setlasterror(0);
    int32_t position = slot->position.load();
    int32_t size = slot->size.load();
    if (slot->view) {
        // A mapped file does not grow.
        if (uint64_t{static_cast<uint32_t>(position)} + count > static_cast<uint32_t>(size))
            count = static_cast<uint32_t>(size - position);
    } else {
        // Keeps the end of the file within the 32-bit position, at the cost of a shorter write.
        if (uint64_t{static_cast<uint32_t>(position)} + count > INT32_MAX)
            count = static_cast<uint32_t>(INT32_MAX - position);
        if (::lseek(slot->fd, position, SEEK_SET) < 0) count = 0;
    }
    const auto* in = static_cast<const uint8_t*>(buffer);
    uint32_t total = 0;
    while (count > 0) {
        uint32_t n = count < slot->chunk ? count : slot->chunk;
        ssize_t put;
        if (slot->view) {
            std::memcpy(slot->view + position, in, n);
            put = n;
            sleepthread(0);
        } else {
            put = ::write(slot->fd, in, n);
            if (put < 0 && (errno == EINTR || errno == EAGAIN)) {
                sleepthread(1);
                continue;
            }
            if (put < 0) {
                fail("WriteFile");
                total = 0;
                break;
            }
        }
        position += static_cast<int32_t>(put);
        if (position > size) size = position;
        total += static_cast<uint32_t>(put);
        in += put;
        count -= static_cast<uint32_t>(put);
        if (static_cast<uint32_t>(put) < n) break;
    }
    slot->position.store(position);
    slot->size.store(size);
    return total;
}

int filedevseek(int32_t handle, int32_t position)
{
    FileSlot* slot = slot_of(handle);
    if (!slot) return 0;
    DriveHold hold(slot);
    // A seek stops at either end of the file, so it cannot leave a gap for a later write to fill.
    int32_t at = clamp_position(position, slot->size.load());
    if (!slot->view) at = static_cast<int32_t>(::lseek(slot->fd, at, SEEK_SET));
    slot->position.store(at);
    return 1;
}

int32_t filedevtell(int32_t handle)
{
    FileSlot* slot = slot_of(handle);
    if (!slot) return 0;
    // For a descriptor the system's own offset is the answer, and it replaces the stored position.
    if (!slot->view) {
        off_t at = ::lseek(slot->fd, 0, SEEK_CUR);
        if (at < 0) {
            fail("SetFilePointer");
            at = 0;
        }
        slot->position.store(static_cast<int32_t>(at));
    }
    return slot->position.load();
}

// The file ends at the current position, not at the argument, which says where to go afterwards.
// With size 1000, current position 400 and argument 700, the file is cut to 400 and the position
// is clamped to 400.
int filedevsetsize(int32_t handle, int32_t position)
{
    FileSlot* slot = slot_of(handle);
    if (!slot || slot->view) return 0;
    DriveHold hold(slot);
    setlasterror(0);
    off_t end = ::lseek(slot->fd, slot->position.load(), SEEK_SET);
    int result = end >= 0 && ::ftruncate(slot->fd, end) == 0 ? 1 : 0;
    if (result) slot->size.store(static_cast<int32_t>(end));
    else setlasterror(error_code());
    slot->position.store(static_cast<int32_t>(::lseek(slot->fd, clamp_position(position, slot->size.load()), SEEK_SET)));
    return result;
}

int filedevclose(int32_t handle)
{
    FileSlot* slot = slot_of(handle);
    if (!slot) return 0;
    {
        // Waits for a transfer still running on the drive before the descriptor or mapping goes
        // away.
        DriveHold hold(slot);
        release_slot(slot);
    }
    // Cleared after the release, or another thread could claim the slot while its old descriptor
    // was being closed.
    slot->inuse.store(0);
    return 1;
}

int filedevdelete(const char* name)
{
    if (!name) return 0;
    char path[4096];
    // Resolved as for writing, so a relative name means the user's file.
    filedevpath(name, true, path, sizeof path);
    setlasterror(0);
    if (::unlink(path) == 0) return 1;
    setlasterror(error_code());
    return 0;
}

int filedevfreespace(int32_t handle, uint32_t* flags, uint32_t* chunk, int32_t* size, uint64_t* freebytes)
{
    FileSlot* slot = slot_of(handle);
    if (!slot) return 0;
    DriveHold hold(slot);
    if (flags) *flags = slot->mode;
    if (chunk) *chunk = slot->chunk;
    if (size) *size = slot->size.load();
    // The other outputs are already filled in at this point, even when the call then returns 0.
    if (freebytes && !drive_space(slot->drive, nullptr, freebytes)) {
        fail("GetDiskFreeSpace");
        *freebytes = 0;
        return 0;
    }
    return 1;
}

// Null for a file without a view or a bad handle. A mapped file's pointer is good until the handle
// is closed.
void* filedevview(int32_t handle)
{
    FileSlot* slot = slot_of(handle);
    return slot ? slot->view : nullptr;
}

// Holds the lock of the whole drive, so transfers by other threads on its other files wait too.
int filedevlock(int32_t handle)
{
    FileSlot* slot = slot_of(handle);
    if (!slot) return 0;
    entercritical(drive_lock(slot->drive));
    return 1;
}

int filedevunlock(int32_t handle)
{
    // The handle is needed to find the lock, so unlock before closing; afterwards this returns 0
    // and the lock stays held.
    FileSlot* slot = slot_of(handle);
    if (!slot) return 0;
    leavecritical(drive_lock(slot->drive));
    return 1;
}

// Takes no drive lock, as the read to be stopped is holding it. Returns 1 if a read was running,
// else 0. A cancel sent before a read starts has no effect, since the read sets busy itself.
int filedevcancel(int32_t handle)
{
    FileSlot* slot = slot_of(handle);
    return slot ? slot->busy.exchange(0) : 0;
}

uint32_t filedevdrive(int32_t handle)
{
    FileSlot* slot = slot_of(handle);
    return slot ? slot->drive : 0;
}

// ---- paths, drives and directories ----

char filedevdriveletter(const char* path)
{
    if (!path) path = ".";
    // The 0 returned here becomes drive 0, for which drive_space fails.
    if (std::strchr(path, '|')) return 0;
    // The full name of a name without a letter lies on the root drive.
    if (std::strlen(path) < 2 || path[1] != ':' || !std::isalpha(static_cast<unsigned char>(path[0])))
        return FILEDEV_ROOTDRIVE;
    return static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
}

uint32_t filedevdriveindex(const char* path)
{
    char letter = filedevdriveletter(path);
    // A is 1, C is 3, and 0 means no drive.
    return letter ? static_cast<uint32_t>(letter - 64) : 0;
}

void filedevroot(const char* path, char* out, uint32_t size)
{
    if (!out || !size) return;
    char copy[FILEDEV_PATHMAX + 1];
    copy_text(copy, sizeof copy, path ? path : "");
    auto separator = [](char c) { return c == '\\' || c == '/'; };
    size_t length = std::strlen(copy);
    size_t end = length; // the root runs up to and including copy[end - 1]
    size_t i = 0;
    while (i < length && !separator(copy[i])) ++i;
    if (i < length) {
        if (i + 1 < length && separator(copy[i + 1])) {
            // \\server\share\ : through the separator after the share.
            size_t j = i + 2;
            for (int component = 0; component < 2 && j <= length; ++component) {
                while (j < length && !separator(copy[j])) ++j;
                // Steps over the separator, or one past the end when the share name ends the text;
                // the next test brings that back to the length.
                ++j;
            }
            end = j > length ? length : j;
        } else {
            end = i + 1;
        }
    }
    copy[end] = 0;
    copy_text(out, size, copy);
}

int filedevvolume(const char* path, char* out, uint32_t size)
{
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(path ? path : ".", error);
    if (error) {
        copy_text(out, size < FILEDEV_PATHMAX ? size : FILEDEV_PATHMAX, path ? path : "");
        return 0;
    }
    // Dots are resolved in the text alone, so a/../b becomes b without following links.
    std::string text = full.lexically_normal().string();
    // One more byte is needed for the closing zero. A name that does not fit gives back the path
    // as passed, with result 0.
    if (text.size() + 1 > size) {
        copy_text(out, size, path ? path : "");
        return 0;
    }
    // Linux keeps case and names as stored: the full name is the volume's own form.
    copy_text(out, size, text.c_str());
    return 1;
}

// Finds no drive: the root text is emptied and the result is 0.
char filedevscandrives(const char*, char* root, uint32_t size)
{
    copy_text(root, size, "");
    return 0;
}

// The one drive there is: the root drive, C:, bit 2 of the mask.
uint32_t filedevdrives() { return 1u << (FILEDEV_ROOTDRIVE - 'A'); }

uint64_t diskfreespace(const char* root)
{
    struct statvfs info;
    // A failure also gives 0, so it looks the same as a full disk.
    if (!root || ::statvfs(root, &info) != 0) return 0;
    return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

int setdirectory(const char* path)
{
    setlasterror(0);
    // Changes the directory of the whole process, and so the meaning of relative paths in other
    // threads.
    if (path && ::chdir(path) == 0) return 1;
    LIBFAIL("win\\file", "setdirectory - FAILED ON '%s'\n", path ? path : "");
    return 0;
}

uint32_t getdirectory(char* buffer, uint32_t size)
{
    setlasterror(0);
    char text[512];
    // A directory too long for the array makes getcwd fail and is reported as length 0.
    uint32_t length = ::getcwd(text, 511) ? static_cast<uint32_t>(std::strlen(text)) : 0;
    if (length == 0 || length >= 512) {
        LIBFAIL("win\\file", "getdirectory - FAILED TO FETCH, OR WAS TOO LONG (%d CHAR).\n", static_cast<int>(length));
        copy_text(buffer, size, "");
        return 0;
    }
    copy_text(buffer, size, text);
    // This is the full length, even if the caller's buffer was too small and got a shortened copy.
    return length;
}
