#include "host/instance.h"

#include "host/file_util.h"
#include "host/paths.h"
#include "host/quoted.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

namespace {
std::map<std::string, int> g_held; // lock path -> open descriptor
}

std::string host_instance_lock_path(const char* name) { return host_user_dir() + "/" + name + ".lock"; }

HostInstanceClaim host_claim_single_instance(const char* name, std::string* why)
{
    std::string path = host_instance_lock_path(name);
    if (g_held.count(path)) return HOST_INSTANCE_CLAIMED;
    // Never waits, never follows a link: a FIFO or a device in the lock's
    // place is opened only to be refused.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        // A folder that could not be made is the reason, not the lock missing in it.
        const std::string& folder = host_user_dir_failure();
        const std::string reason =
            error == ELOOP ? "it is a symbolic link, not a regular file" : std::string(std::strerror(error));
        if (why) *why = folder.empty() ? host_quoted_path(path) + ": " + reason : folder;
        return HOST_INSTANCE_NO_LOCK;
    }
    // Only a file of its own is a lock: a lock taken on a FIFO or a device
    // would shut out a copy that has nothing to do with this folder.
    struct stat info{};
    const std::string refused = ::fstat(fd, &info) != 0 ? std::strerror(errno) : host_not_regular_reason(info.st_mode);
    if (!refused.empty()) {
        ::close(fd);
        if (why) *why = host_quoted_path(path) + ": " + refused;
        return HOST_INSTANCE_NO_LOCK;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return HOST_INSTANCE_RUNNING;
        if (why) *why = host_quoted_path(path) + ": " + std::strerror(error);
        return HOST_INSTANCE_NO_LOCK;
    }
    g_held[path] = fd;
    return HOST_INSTANCE_CLAIMED;
}
