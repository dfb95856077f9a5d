#include "host/file_util.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

namespace {

// A name for the temporary file that no other writer picks: random bits
// drawn once per process, this process's number and a count of saves.
std::string temporary_name(const std::string& path)
{
    static const uint64_t seed = [] {
        std::random_device device;
        return (static_cast<uint64_t>(device()) << 32) ^ device();
    }();
    static std::atomic<uint64_t> count{0};
    const uint64_t n = count.fetch_add(1, std::memory_order_relaxed);
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%llx-%ld-%llx.tmp", static_cast<unsigned long long>(seed),
                  static_cast<long>(::getpid()), static_cast<unsigned long long>(n));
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
    ::close(fd);
    return ok;
}

} // namespace

bool host_save_begin(HostSave* save, const std::string& path)
{
    *save = HostSave{};
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    // O_EXCL with O_CREAT refuses any existing name, a planted link among
    // them; a name taken by chance is drawn again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = temporary_name(path);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            save->fd = fd;
            save->temp = std::move(temp);
            save->path = path;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

bool host_save_write(HostSave* save, const void* data, size_t size)
{
    if (save->fd < 0) return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(save->fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool host_save_finish(HostSave* save, bool ok)
{
    if (save->fd < 0) return false;
    ok = ok && ::fsync(save->fd) == 0;
    ok = ::close(save->fd) == 0 && ok;
    save->fd = -1;
    ok = ok && std::rename(save->temp.c_str(), save->path.c_str()) == 0;
    if (!ok) {
        ::unlink(save->temp.c_str());
        return false;
    }
    return sync_folder(folder_of(save->path));
}

bool host_replace_file(const std::string& path, const void* data, size_t size)
{
    HostSave save;
    if (!host_save_begin(&save, path)) return false;
    const bool written = size == 0 || host_save_write(&save, data, size);
    return host_save_finish(&save, written);
}
