// A socket in the place of a file, for the tests of readers and writers that
// must name it and leave it as it is: a Unix socket bound there and closed,
// its node left behind, as a program that ended without removing it leaves
// one. Nothing listens on it, so a reader that opened it anyway would be
// refused.
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

// The folder (made when missing) goes in by a descriptor of its own, as a
// socket's path may be no longer than some hundred bytes, and the tests'
// folders are longer.
inline bool make_socket_node(const std::filesystem::path& path)
{
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    const int folder = ::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const int length = std::snprintf(address.sun_path, sizeof address.sun_path, "/proc/self/fd/%d/%s", folder,
                                     path.filename().c_str());
    const int node = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool made = length > 0 && static_cast<size_t>(length) < sizeof address.sun_path && node >= 0 &&
                      ::bind(node, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (node >= 0) ::close(node);
    ::close(folder);
    return made;
}
