// A FIFO in the place of a file, for the tests of readers that must refuse
// it without waiting on it. The test holds it open for writing and fills it,
// so that a reader that opens and reads it without asking what it is finds a
// writer and bytes there: such a reader misreads it, but the test never hangs.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <system_error>

class HeldFifo
{
  public:
    explicit HeldFifo(const std::filesystem::path& path) : path_(path)
    {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (::mkfifo(path.c_str(), 0600) != 0) return;
        // O_RDWR opens at once, writer and reader both, where O_WRONLY waits.
        fd_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        char bytes[4096];
        std::memset(bytes, 'x', sizeof bytes);
        while (fd_ >= 0 && ::write(fd_, bytes, sizeof bytes) > 0) {
        }
    }
    ~HeldFifo()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    HeldFifo(const HeldFifo&) = delete;
    HeldFifo& operator=(const HeldFifo&) = delete;

    bool made() const { return fd_ >= 0; }

  private:
    std::filesystem::path path_;
    int fd_ = -1;
};

// A FIFO where a file is to be written, for the tests of writers that must
// leave it as it is. The test holds it open at both ends, empty, so that a
// writer that opened it anyway would not wait there (nobody else reads it)
// and what it wrote could be seen: written() reads what came, never waiting.
class WatchedFifo
{
  public:
    explicit WatchedFifo(const std::filesystem::path& path) : path_(path)
    {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (::mkfifo(path.c_str(), 0600) != 0) return;
        fd_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    }
    ~WatchedFifo()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    WatchedFifo(const WatchedFifo&) = delete;
    WatchedFifo& operator=(const WatchedFifo&) = delete;

    bool made() const { return fd_ >= 0; }
    // Still a FIFO under its name, not a file put in its place.
    bool still_there() const
    {
        struct stat info{};
        return ::lstat(path_.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
    }
    // Bytes some writer put into it since it was made (or last looked at).
    bool written() const
    {
        char byte = 0;
        bool any = false;
        while (fd_ >= 0 && ::read(fd_, &byte, 1) == 1) any = true;
        return any;
    }

  private:
    std::filesystem::path path_;
    int fd_ = -1;
};
