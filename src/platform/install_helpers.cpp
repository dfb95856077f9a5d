/*
 * Does set-up chores: an uninstall entry, shortcut and program group files, whole-file loading,
 * plain file handles and install set records. The helpers keep no changing state of their own;
 * what links them is passed by the caller, such as the slot shared by load_file_global and
 * free_file_global, or the handle from open_file_read_write that goes on to write_file_bytes and
 * close_file_handle. write_install_set builds the record layout that total_install_set_size adds
 * up. Success is told differently from one function to the next (1, 0, 33 or a handle), so look at
 * each before testing its result.
 */
#include "platform/install_helpers.h"

#include "host/file_util.h"
#include "host/paths.h"
#include "host/process.h"
#include "host/settings_store.h"
#include "platform/files.h"
#include "platform/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const char* const windows_key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
const char* const desktop_folder = "Desktop";

std::string join(const char* a, const char* b) { return std::string(a) + "\\" + b; }

bool read_whole(const std::string& path, std::vector<uint8_t>* bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // An empty file is a success with no bytes; false means that the file could not be opened.
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

uint8_t* global_copy(const std::vector<uint8_t>& bytes)
{
    // An empty file still gets one byte, because malloc(0) may return null and callers would take
    // that for a failure. The block comes from malloc and its size is not passed on.
    uint8_t* block = static_cast<uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
    if (block && !bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

void put_u32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    // Low byte first, as get_u32 reads it. Neither checks the range, so at + 4 must not pass the
    // vector's end.
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t get_u32(const std::vector<uint8_t>& in, size_t at)
{
    return uint32_t(in[at]) | uint32_t(in[at + 1]) << 8 | uint32_t(in[at + 2]) << 16 | uint32_t(in[at + 3]) << 24;
}

} // namespace

int32_t write_uninstall_entry(const char* key_name, const char* uninstall_command, const char* display_name)
{
    if (!host_settings_create_key(windows_key)) return 0;
    // A key_name of Game gives the windows_key path followed by \Uninstall\Game.
    std::string key = join(windows_key, ("Uninstall\\" + std::string(key_name)).c_str());
    // Only a key made now is written; an older entry is left as it is.
    if (host_settings_key_exists(key.c_str()) || !host_settings_create_key(key.c_str())) return 0;
    host_settings_set_string(key.c_str(), "DisplayName", display_name);
    host_settings_set_string(key.c_str(), "UninstallString", uninstall_command);
    return 1;
}

int32_t create_shell_link(const char* target_path, const char* link_path, const char* working_dir)
{
    std::string path = host_user_file(link_path);
    // The text is a freedesktop desktop entry. Its Name is the link's file name without folder and
    // extension: a path ending in /Game.desktop gives Name=Game.
    const std::string text = "[Desktop Entry]\nType=Application\nName=" +
                             std::filesystem::path(path).stem().string() + "\nExec=" + target_path +
                             "\nPath=" + working_dir + "\n";
    return host_replace_file(path, text.data(), text.size()) ? 0 : -1;
}

int32_t create_desktop_shortcut(const char* link_name, const char* program_file, const char* directory)
{
    std::string link = join(desktop_folder, link_name);
    std::string target = host_resolve_path(directory, program_file);
    return create_shell_link(target.c_str(), link.c_str(), directory);
}

int32_t delete_desktop_shortcut(const char* link_name)
{
    // The path is built just as create_desktop_shortcut builds it, so the same link_name must be
    // given to both.
    return std::remove(host_user_file(join(desktop_folder, link_name).c_str()).c_str()) == 0 ? 1 : 0;
}

int32_t create_program_group(const char* group_file, const char* group_name, const char* item_name)
{
    // groupX is only the label that ties the two sections together; the group's own name is
    // group_name. group_file is written twice in the item's line.
    const std::string text = std::string("[progman.groups]\r\ngroupX=") + group_name + "\r\n[groupX]\r\n\"" +
                             item_name + "\",\"" + group_file + "\",,,,\"" + group_file + "\"\r\n";
    if (!host_replace_file(host_user_file("SETUP.INI"), text.data(), text.size())) return -1;
    // The converter's start result: 33 started, 2 not found.
    return host_start_program("grpconv") ? 33 : 2;
}

int32_t load_file_global(uint8_t** slot, const char* name)
{
    // A filled slot counts as loaded whatever name is asked for; free_file_global must empty it
    // before another file can go in.
    if (*slot) return 1;
    std::vector<uint8_t> bytes;
    if (!read_whole(host_data_file(name), &bytes)) return 0;
    *slot = global_copy(bytes);
    return 1;
}

void free_file_global(uint8_t** slot)
{
    std::free(*slot);
    *slot = nullptr;
}

uint8_t* load_file_global_simple(const char* name)
{
    std::vector<uint8_t> bytes;
    return read_whole(host_data_file(name), &bytes) ? global_copy(bytes) : nullptr;
}

int32_t open_file_read_write(const char* name, uint32_t disposition)
{
    // Indexed by disposition. Entry 0 only fills the place, as the range check below refuses 0;
    // entry 3 adds no flag, so the file must already exist.
    static const int flags_by_disposition[] = {0, O_CREAT | O_EXCL, O_CREAT | O_TRUNC, 0, O_CREAT, O_TRUNC};
    if (disposition < 1 || disposition > 5) return -1;
    // Only a regular file is written: a FIFO or a device there (or a link to
    // one) is refused, never waited on, as the game's saves refuse it.
    const std::string path = host_user_file(name);
    struct stat info{};
    // A path that does not exist passes this test, since the open below may be meant to create it.
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    // The path may name something else by now, so O_NONBLOCK keeps the open from waiting on a FIFO
    // and O_NOCTTY from taking a terminal as the controlling one. The checks after it look at the
    // descriptor itself, then take O_NONBLOCK off again for ordinary use.
    const int fd =
        ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | flags_by_disposition[disposition], 0644);
    if (fd < 0) return -1;
    int error = 0;
    if (::fstat(fd, &info) != 0) error = errno;
    else if (!S_ISREG(info.st_mode)) error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) error = errno;
    // The error is kept in a variable because close may change errno.
    if (error) {
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

uint32_t write_file_bytes(int32_t handle, uint32_t count, const void* buffer)
{
    // write may take fewer bytes than asked. The count returned tells how many, there is no second
    // try, and an error gives 0.
    ssize_t n = ::write(handle, buffer, count);
    return n < 0 ? 0 : static_cast<uint32_t>(n);
}

void close_file_handle(int32_t handle)
{
    // The -1 of a failed open may be passed in and is ignored.
    if (handle >= 0) ::close(handle);
}

bool file_can_be_opened(const char* name) { return std::ifstream(host_data_file(name)).good(); }

uint32_t file_size_or_zero(const char* name)
{
    struct stat info {};
    // 0 stands for a missing file and for anything but a regular file, as well as for an empty
    // one. Sizes past 32 bits are capped: 5,000,000,000 bytes gives 4,294,967,295.
    if (::stat(host_data_file(name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    return info.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(info.st_size);
}

uint32_t total_install_set_size(const std::vector<uint8_t>& set, int32_t* flag)
{
    if (flag) *flag = 1;
    if (set.size() < INSTALL_SET_HEADER) return 0;
    uint32_t count = get_u32(set, 256);
    uint32_t total = 0;
    for (uint32_t i = 0; i < count; ++i) {
        size_t at = INSTALL_SET_HEADER + size_t(INSTALL_SET_MEMBER) * i + 256;
        // The stored count alone does not decide how far to read: the sum stops at the first
        // member whose size field is not wholly in the set. Member 1 has its size at 268 + 260 +
        // 256 = 784, so the set needs 788 bytes for it to count.
        if (at + 4 > set.size()) break;
        total += get_u32(set, at);
    }
    return total;
}

bool install_archive_present() { return file_exists(cd_data_path("typical_install.lkz")) != 0; }

int32_t write_install_set(const char* list_file_name)
{
    std::vector<std::string> members;
    std::ifstream list(host_data_file(list_file_name));
    std::string line;
    while (std::getline(list, line)) {
        if (line.size() > 1000) line.resize(1000);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank lines are kept as members with an empty path, so there is one member for each line
        // read.
        members.push_back(line);
    }
    // Starts all zero, so a path cut to 255 bytes still ends in a zero and the header's last word
    // stays 0. With no members, the record is just the header.
    std::vector<uint8_t> record(INSTALL_SET_HEADER + INSTALL_SET_MEMBER * members.size(), 0);
    uint32_t total = 0;
    for (size_t i = 0; i < members.size(); ++i) {
        size_t at = INSTALL_SET_HEADER + INSTALL_SET_MEMBER * i;
        std::memcpy(&record[at], members[i].data(), std::min<size_t>(members[i].size(), 255));
        // The size is looked up by the whole line, not by the 255 bytes stored in the record.
        uint32_t size = file_size_or_zero(members[i].c_str());
        put_u32(record, at + 256, size);
        total += size;
    }
    put_u32(record, 256, static_cast<uint32_t>(members.size()));
    put_u32(record, 260, total);

    std::string name = list_file_name;
    size_t dot = name.find_last_of('.');
    size_t slash = name.find_last_of("\\/");
    // A dot counts as an extension only after the last slash: set.txt becomes set.install, while
    // a.b/set becomes a.b/set.install.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.erase(dot);
    name += ".install";
    save_file(name.c_str(), record.data(), static_cast<uint32_t>(record.size()));
    return 1;
}

int32_t launch_post_install_quit()
{
    char program[64];
    std::snprintf(program, sizeof program, "%s.exe", "post_install_quit");
    char path[128];
    std::snprintf(path, sizeof path, "%s\\%s", "\\kob99", program);
    return host_start_program(host_data_file(path)) ? 1 : 0;
}

// Nothing is measured here: a call switches the commentary off whatever memory there is.
void check_memory_for_commentary() { switch_commentary_off(); }
