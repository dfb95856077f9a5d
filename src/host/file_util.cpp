#include "host/file_util.h"
#include "host/host_test_hooks.h"
#include "host/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <system_error>
#include <vector>

namespace {

// A name for the temporary file that no other writer picks: random bits
// drawn once per process, this process's number and a count of saves
// (TEMPORARY_END ends it; stale_save_process reads the number back).
constexpr const char* TEMPORARY_END = ".tmp";

// This process's random bits as its temporary names carry them: with its
// number they tell its own saves from an earlier run's of the same number
// (in a PID namespace every run has the same).
const std::string& own_bits()
{
    static const std::string bits = [] {
        std::random_device device;
        char text[24];
        std::snprintf(text, sizeof text, "%llx",
                      static_cast<unsigned long long>((static_cast<uint64_t>(device()) << 32) ^ device()));
        return std::string(text);
    }();
    return bits;
}

std::string temporary_name(const std::string& path)
{
    static std::atomic<uint64_t> count{0};
    const uint64_t n = count.fetch_add(1, std::memory_order_relaxed);
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%s-%ld-%llx%s", own_bits().c_str(), static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(n), TEMPORARY_END);
    return path + suffix;
}

std::string folder_of(const std::string& path)
{
    const std::string parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() ? std::string(".") : parent;
}

// Some file systems cannot sync a folder (EINVAL); the rename stands there as
// well as it can.
bool sync_folder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

// The process that wrote a save's temporary file named name ("x.cfg.<hex>-
// <pid>-<hex>.tmp"), with the saved file's name ("x.cfg") in saved and its
// random bits in bits; 0 when name is no such file.
long stale_save_process(const std::string& name, std::string* saved, std::string* bits)
{
    const size_t end_length = std::strlen(TEMPORARY_END);
    if (name.size() <= end_length || name.compare(name.size() - end_length, end_length, TEMPORARY_END) != 0)
        return 0;
    const std::string body = name.substr(0, name.size() - end_length);
    // Back from the end: a count, "-", a process number, "-", the random
    // bits, "." and the saved file's name before them.
    const size_t second = body.rfind('-');
    if (second == std::string::npos) return 0;
    const size_t first = body.rfind('-', second - 1);
    const size_t dot = first == std::string::npos ? std::string::npos : body.rfind('.', first);
    if (dot == std::string::npos || dot == 0) return 0;
    auto all = [&](size_t from, size_t to, int (*is)(int)) {
        if (from >= to) return false;
        for (size_t i = from; i < to; ++i)
            if (!is(static_cast<unsigned char>(body[i]))) return false;
        return true;
    };
    if (!all(dot + 1, first, ::isxdigit) || !all(first + 1, second, ::isdigit) ||
        !all(second + 1, body.size(), ::isxdigit) || second - first > 10)
        return 0;
    *saved = body.substr(0, dot);
    *bits = body.substr(dot + 1, first - dot - 1);
    return std::strtol(body.c_str() + first + 1, nullptr, 10);
}

// One of names, without regard to case: the game finds its files so.
bool one_of(const std::string& name, const std::vector<std::string>& names)
{
    for (const std::string& n : names)
        if (n.size() == name.size() &&
            std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return true;
    return false;
}

// A save's writer still at work: this process, or another one alive.
bool writer_runs(long pid, const std::string& bits)
{
    if (pid == static_cast<long>(::getpid())) return bits == own_bits();
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// The file a save of path writes: path itself, or, when path is a symbolic
// link, the file its links lead to, so that the link stays a link and the
// file it names gets the save. Empty, with errno ELOOP, for links that lead
// round in a loop (or further than the system would follow).
std::string save_target(const std::string& path)
{
    namespace fs = std::filesystem;
    constexpr int MOST_LINKS = 40; // as many as the system follows in a path
    fs::path at = path;
    for (int links = 0; links <= MOST_LINKS; ++links) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(at, ec))) return at.string();
        const fs::path to = fs::read_symlink(at, ec);
        if (ec) return at.string(); // gone since: a save makes the name anew
        at = to.is_absolute() ? to : at.parent_path() / to;
    }
    errno = ELOOP;
    return {};
}

const char* kind_of(mode_t mode)
{
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a file";
}

// The temporaries of the files named by saved_name in folder (not in the
// folders below it) whose writer no longer runs. A file of another
// program's, however like ours its name, is not ours to remove. Links are
// not removed, nor followed: the files that links of the named files lead
// to are added to linked, when it is given.
int remove_stale_saves(const std::string& folder, const std::function<bool(const std::string&)>& saved_name,
                       std::vector<std::string>* linked)
{
    std::error_code ec;
    int removed = 0;
    namespace fs = std::filesystem;
    for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code kind;
        if (it->is_symlink(kind)) {
            if (linked && saved_name(it->path().filename().string()))
                if (std::string target = save_target(it->path().string()); !target.empty())
                    linked->push_back(std::move(target));
            continue;
        }
        if (!it->is_regular_file(kind)) continue;
        std::string saved, bits;
        const long pid = stale_save_process(it->path().filename().string(), &saved, &bits);
        if (pid <= 0 || !saved_name(saved) || writer_runs(pid, bits)) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

} // namespace

std::string host_not_regular_reason(unsigned mode)
{
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return std::strerror(EISDIR);
    return std::string("it is ") + kind_of(mode) + ", not a regular file";
}

bool host_file_read_only(const std::string& path)
{
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0;
}

bool host_file_hard_linked(const std::string& path)
{
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink > 1;
}

bool host_save_begin(HostSave* save, const std::string& asked)
{
    *save = HostSave{};
    // Through a symbolic link to the file it names: the temporary file
    // beside that file, renamed over it.
    const std::string path = save_target(asked);
    if (path.empty()) return false;
    // Only a regular file is ever replaced: a device, a FIFO or a socket in
    // its place (a settings file linked to /dev/null to keep none, say) is
    // left as it is, never opened, as a rename over it would replace the
    // node itself (root's /dev/null among them). A folder likewise.
    struct stat there{};
    if (::lstat(path.c_str(), &there) == 0 && !S_ISREG(there.st_mode)) {
        errno = S_ISDIR(there.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    // A read-only file (its owner's write permission taken away, as chmod
    // 444 does) is one the player means to stay as it is. Saved by a rename
    // it would be replaced whatever its mode (and root may write it anyway),
    // so it is refused here, as an open for writing refuses it.
    if (host_file_read_only(path)) {
        errno = EACCES;
        return false;
    }
    // A file with other names (hard links) would be parted from them by the
    // rename: the new file under this name, the old one under the others. It
    // is left as it is, as a read-only one is.
    if (host_file_hard_linked(path)) {
        errno = EMLINK;
        return false;
    }
    // The new file takes the old one's permissions (a settings file kept
    // private, 600, stays so); a new name takes the umask's.
    struct stat old{};
    const bool replaces = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    // O_EXCL with O_CREAT refuses any existing name, a planted link among
    // them; a name taken by chance is drawn again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = temporary_name(path);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            host_save_under_way();
            // A file system without modes (FAT) refuses this; the save goes on.
            if (replaces) (void)::fchmod(fd, old.st_mode & 0777);
            save->fd = fd;
            save->temp = std::move(temp);
            save->path = path;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

namespace {
// Tests: the reason every save's write fails with (a full disk's ENOSPC,
// say); 0 while writes go to the disk.
std::atomic<int> g_failing_writes{0};
}

void host_test_fail_save_writes(int error) { g_failing_writes.store(error, std::memory_order_relaxed); }

bool host_save_write(HostSave* save, const void* data, size_t size)
{
    if (save->fd < 0) return false;
    if (const int error = g_failing_writes.load(std::memory_order_relaxed)) {
        errno = error;
        return false;
    }
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(save->fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC; // nothing written and no reason given: the disk took no more
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

namespace {

// host_save_finish, renaming the temporary over path (replace) or only to a
// name nothing holds.
bool finish_save(HostSave* save, bool ok, bool replace)
{
    if (save->fd < 0) return false;
    // A signal that ends the program at once waits for this.
    struct Over {
        ~Over() { host_save_over(); }
    } over;
    // The first step that failed gives the reason (a failed write's, when
    // ok came in false): the clean-up after it must not replace it.
    int error = ok ? 0 : errno;
    auto step = [&](bool done) {
        if (!done && ok) error = errno;
        ok = ok && done;
    };
    if (ok) step(::fsync(save->fd) == 0);
    step(::close(save->fd) == 0);
    save->fd = -1;
    if (ok)
        step(replace ? std::rename(save->temp.c_str(), save->path.c_str()) == 0
                     : host_rename_new(save->temp, save->path));
    if (!ok) {
        ::unlink(save->temp.c_str());
        errno = error;
        return false;
    }
    return sync_folder(folder_of(save->path));
}

} // namespace

bool host_save_finish(HostSave* save, bool ok) { return finish_save(save, ok, true); }

bool host_rename_new(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system that cannot rename so: the second name made, which
    // nothing may hold, then the first one taken away.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

bool host_write_new_file(const std::string& path, const void* data, size_t size)
{
    struct stat there{};
    if (::lstat(path.c_str(), &there) == 0) {
        errno = EEXIST;
        return false;
    }
    HostSave save;
    if (!host_save_begin(&save, path)) return false;
    const bool written = size == 0 || host_save_write(&save, data, size);
    return finish_save(&save, written, false);
}

std::string host_save_error_text(int error, const std::string& path)
{
    if (error == EMLINK) return "the file has other names (hard links), which a save would part from it";
    // What stands there, through its links, when it is no regular file.
    struct stat there{};
    if (error == EINVAL && !path.empty() && ::stat(path.c_str(), &there) == 0 && !S_ISREG(there.st_mode) &&
        !S_ISDIR(there.st_mode))
        return host_not_regular_reason(there.st_mode) + ", which is left as it is";
    return std::strerror(error);
}

bool host_replace_file(const std::string& path, const void* data, size_t size)
{
    HostSave save;
    if (!host_save_begin(&save, path)) return false;
    const bool written = size == 0 || host_save_write(&save, data, size);
    return host_save_finish(&save, written);
}

std::FILE* host_open_for_reading(const std::string& path, std::string* why)
{
    // Without O_NONBLOCK the open of a FIFO waits for a writer, for good.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        int error = errno;
        // What stands there when it is no file is the reason, whatever the
        // open said: a socket, which cannot be opened at all, would be
        // "No such device or address".
        struct stat info{};
        if (!host_not_there(error) && ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
            error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
            if (why) *why = host_not_regular_reason(info.st_mode);
        } else if (why) {
            *why = std::strerror(error);
        }
        errno = error;
        return nullptr;
    }
    struct stat info{};
    int error = 0;
    if (::fstat(fd, &info) != 0) {
        error = errno;
        if (why) *why = std::strerror(error);
    } else if (!S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        if (why) *why = host_not_regular_reason(info.st_mode);
    } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        error = errno;
        if (why) *why = std::strerror(error);
    }
    std::FILE* f = error ? nullptr : ::fdopen(fd, "rb");
    if (!f) {
        if (!error) {
            error = errno;
            if (why) *why = std::strerror(error);
        }
        ::close(fd);
        errno = error;
    }
    return f;
}

std::FILE* host_open_for_writing(const std::string& path, const char* mode)
{
    const std::string m = mode ? mode : "";
    int flags = 0;
    if (m == "wb") flags = O_WRONLY | O_CREAT | O_TRUNC;
    else if (m == "ab") flags = O_WRONLY | O_CREAT | O_APPEND;
    else if (m == "r+b") flags = O_RDWR;
    else if (m == "w+b") flags = O_RDWR | O_CREAT | O_TRUNC;
    else {
        errno = EINVAL;
        return nullptr;
    }
    // Looked at before it is opened: the open of a FIFO for writing waits
    // for a reader, and the open of a device may already do something.
    struct stat info{};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return nullptr;
    }
    // And again once open, for one put there in between: O_NONBLOCK keeps
    // that open from waiting, and goes once the file is known to be regular.
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    int error = 0;
    if (::fstat(fd, &info) != 0) error = errno;
    else if (!S_ISREG(info.st_mode)) error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) error = errno;
    std::FILE* f = error ? nullptr : ::fdopen(fd, mode);
    if (!f) {
        if (!error) error = errno;
        ::close(fd);
        errno = error;
    }
    return f;
}

int host_remove_stale_saves(const std::string& folder, const std::vector<std::string>& saved_names)
{
    return host_remove_stale_saves(folder, [&](const std::string& name) { return one_of(name, saved_names); });
}

int host_remove_stale_saves(const std::string& folder, const std::function<bool(const std::string&)>& saved_name)
{
    // A save through a link leaves its temporary beside the file the link
    // names, wherever that is: only that file's are taken there.
    std::vector<std::string> linked;
    int removed = remove_stale_saves(folder, saved_name, &linked);
    for (const std::string& target : linked) {
        const std::string name = std::filesystem::path(target).filename().string();
        removed += remove_stale_saves(folder_of(target), [&](const std::string& saved) { return saved == name; }, nullptr);
    }
    return removed;
}
