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
