#include "platform/files.h"

#include "host/file_util.h"
#include "host/paths.h"
#include "host/quoted.h"
#include "platform/fatal_error.h"
#include "platform/memory.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

namespace
{

char data_path_buffer[DATA_PATH_SIZE] = "?:\\KOB99\\";
std::set<std::string> g_reported_missing; // data files report_missing_data_file has named
constexpr size_t DATA_PATH_PREFIX = 9;

// A name data_path gave the CD's prefix ("E:\KOB99\..."): the rest of it.
const char* without_cd_prefix(const char* name)
{
    if (std::strlen(name) > DATA_PATH_PREFIX && name[1] == ':' && std::strncmp(name + 2, "\\KOB99\\", 7) == 0)
        return name + DATA_PATH_PREFIX;
    return name;
}

// "caller: name ("path on disk")".
std::string naming(const char* caller, const char* name) { return std::string(caller) + ": " + data_file_named(name); }

// Ends the game over a file it cannot read, with the reason. A file that is
// not there is 196; one that is there but cannot be read is 202.
[[noreturn]] void cannot_read(const char* caller, const char* name, int err, const std::string& why)
{
    const bool missing = host_not_there(err);
    std::string text = naming(caller, name) + "\n" + why;
    fatal_error_sub(missing ? FATAL_FILE_NOT_FOUND : FATAL_CANT_LOAD_FILE, static_cast<uint32_t>(err), text.c_str(), 0);
}

// The file named, opened for reading: the data directory's copy, else the
// CD's; null with errno and why set when neither can be. Only a regular
// file is opened: a FIFO or a device in a data file's place would hold the
// game up for good. One larger than any data file can be is refused too
// (EFBIG), before anything reads it whole.
std::FILE* open_data_file(const char* name, std::string* why = nullptr)
{
    std::FILE* f = host_open_for_reading(host_data_file(name), why);
    // Not found where the CD would be: the data directory's own copy
    // tells the real reason (one that cannot be read, say).
    if (!f && without_cd_prefix(name) != name) f = host_open_for_reading(data_file_on_disk(name), why);
    struct stat info{};
    if (f && ::fstat(::fileno(f), &info) == 0 && static_cast<uint64_t>(info.st_size) > DATA_FILE_LIMIT) {
        std::fclose(f);
        if (why)
            *why = "it holds " + std::to_string(info.st_size) +
                   " bytes, far more than any file of the game's data (at most " + std::to_string(DATA_FILE_LIMIT) +
                   "); it is not read";
        errno = EFBIG;
        return nullptr;
    }
    return f;
}

// The key a data file is reported under: one file however the game spells
// it ("x.LKF", "x.lkf", the CD's name or the data directory's).
std::string report_key(const char* name)
{
    std::string key = without_cd_prefix(name);
    for (char& c : key) c = c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// Opens a game file for reading and takes its size; a missing file is fatal
// 196 with the caller's name in the text.
std::FILE* open_for_reading(const char* name, const char* caller, uint32_t* size)
{
    std::string why;
    std::FILE* f = open_data_file(name, &why);
    if (!f) cannot_read(caller, name, errno, why);
    long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    if (length < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
        int err = errno;
        std::fclose(f);
        cannot_read(caller, name, err, std::strerror(err));
    }
    // open_data_file took no file larger than DATA_FILE_LIMIT: the size fits.
    *size = static_cast<uint32_t>(length);
    return f;
}

// Reads exactly size bytes or ends the game with 202.
void read_all(std::FILE* f, const char* name, void* buffer, uint32_t size)
{
    size_t got = size ? std::fread(buffer, 1, size, f) : 0;
    uint32_t err = static_cast<uint32_t>(errno);
    std::fclose(f);
    if (got != size) {
        std::string text = naming("load_file", name) + "\n" +
                           (err ? std::strerror(static_cast<int>(err)) : "the file is shorter than it was");
        fatal_error_sub(FATAL_CANT_LOAD_FILE, err, text.c_str(), 0);
    }
}

const char* fill_data_path(const char* name)
{
    size_t length = std::strlen(name);
    if (DATA_PATH_PREFIX + length >= DATA_PATH_SIZE) return nullptr;
    std::memcpy(data_path_buffer + DATA_PATH_PREFIX, name, length + 1);
    return data_path_buffer;
}

} // namespace

uint8_t* load_file(const char* name, uint32_t* size_out)
{
    uint32_t size = 0;
    std::FILE* f = open_for_reading(name, "load_file", &size);
    if (size == 0) {
        // Tracked memory gives no buffer of no bytes (201): the words after
        // its heading say which file asked for one, and why.
        std::fclose(f);
        const std::string words = naming("load_file", name) + "\nthe file is empty: loading it asked for a buffer of no bytes";
        fatal_error_sub(FATAL_ZERO_ALLOCATION, 0, words.c_str(), 0);
    }
    // Named only when memory refuses it: the name finds the path on disk
    // again, work that every load paid for a tag read only on a refusal.
    void* taken = try_alloc_mem(size);
    if (!taken) taken = alloc_mem(size, naming("load_file", name).c_str());
    uint8_t* buffer = static_cast<uint8_t*>(taken);
    if (size != 0) read_all(f, name, buffer, size);
    if (size_out) *size_out = size;
    return buffer;
}

uint32_t get_filelength(const char* name)
{
    uint32_t size = 0;
    std::fclose(open_for_reading(name, "get_filelength", &size));
    return size;
}

void load_file_into(const char* name, void* buffer, uint32_t capacity)
{
    uint32_t size = 0;
    std::FILE* f = open_for_reading(name, "load_file_into", &size);
    if (size > capacity) {
        std::fclose(f);
        std::string text = naming("load_file_into", name) + "\nthe file is larger than its buffer (" +
                           std::to_string(capacity) + " bytes)";
        fatal_error_sub(FATAL_CANT_LOAD_FILE, size, text.c_str(), 0);
    }
    read_all(f, name, buffer, size);
}

std::string data_file_on_disk(const char* name)
{
    return host_data_file(without_cd_prefix(name));
}

std::string quoted_path(const std::string& path) { return host_quoted_path(path); }

std::string data_file_named(const char* name)
{
    return host_shown(name) + " (" + host_quoted_path(data_file_on_disk(name)) + ")";
}

void refuse_data_file(const char* caller, const char* name, const std::string& reason)
{
    fatal_error_sub(FATAL_CANT_LOAD_FILE, 0, (naming(caller, name) + "\n" + reason).c_str(), 0);
}

void refuse_missing_data_file(const char* caller, const char* name)
{
    cannot_read(caller, name, ENOENT, std::strerror(ENOENT));
}

void refuse_unopened_data_file(const char* caller, const char* name)
{
    std::string why;
    if (std::FILE* f = open_data_file(name, &why)) {
        // There after all (put back since it was asked for): still not read.
        std::fclose(f);
        cannot_read(caller, name, EIO, "it could not be opened when it was read");
    }
    cannot_read(caller, name, errno, why);
}

void refuse_data_file_quietly(const char* caller, const char* name, const std::string& reason)
{
    const std::string text = naming(caller, name) + "\n" + reason;
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    fatal_error_sub(FATAL_SILENT, 0, text.c_str(), 0);
}

void report_missing_data_file(const char* name, const std::string& what_is_lost)
{
    if (!name) return;
    // The game spells one file more than one way ("x.LKF", "x.lkf"): they
    // are one file here, where names are matched without regard to case.
    if (!g_reported_missing.insert(report_key(name)).second) return;
    // Asked of the name, not by opening it: a FIFO there is never waited on.
    const std::string path = data_file_on_disk(name);
    std::error_code ec;
    const bool there = std::filesystem::exists(std::filesystem::status(path, ec));
    std::fprintf(stderr, "%s (%s) %s: %s.\n", host_shown(without_cd_prefix(name)).c_str(),
                 host_quoted_path(path).c_str(), there ? "is not a regular file" : "is missing", what_is_lost.c_str());
    std::fflush(stderr);
}

void report_unusable_data_file(const char* name, const std::string& fault, const std::string& what_is_lost)
{
    if (!name || !g_reported_missing.insert(report_key(name)).second) return;
    std::fprintf(stderr, "%s (%s) cannot be used: %s; %s.\n", host_shown(without_cd_prefix(name)).c_str(),
                 host_quoted_path(data_file_on_disk(name)).c_str(), fault.c_str(), what_is_lost.c_str());
    std::fflush(stderr);
}

void reset_missing_data_files() { g_reported_missing.clear(); }

std::FILE* open_data_file_if_there(const char* name, std::string* fault)
{
    fault->clear();
    std::string why;
    std::FILE* f = open_data_file(name, &why);
    if (!f && !host_not_there(errno)) *fault = why;
    return f;
}

bool data_file_there(const char* name, const std::string& what_is_lost)
{
    std::string why;
    std::FILE* f = open_data_file(name, &why);
    if (f) {
        std::fclose(f);
        return true;
    }
    // Missing, or something other than a file in its place: said as such.
    // One there that cannot be read, or far too large, is said with why.
    if (host_not_there(errno) || errno == EINVAL || errno == EISDIR)
        report_missing_data_file(name, what_is_lost);
    else
        report_unusable_data_file(name, why, what_is_lost);
    return false;
}

void report_refused_file(const char* caller, const std::string& path, const std::string& reason)
{
    std::fprintf(stderr, "%s: %s\n%s\n", caller, host_quoted_path(path).c_str(), reason.c_str());
    std::fflush(stderr);
}

bool read_file_part(const char* name, uint32_t offset, void* buffer, uint32_t count)
{
    std::FILE* f = open_data_file(name);
    if (!f) return false;
    const bool read = std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0 &&
                      (count == 0 || std::fread(buffer, 1, count, f) == count);
    std::fclose(f);
    return read;
}

int file_exists(const char* name)
{
    std::FILE* f = host_open_for_reading(host_data_file(name));
    if (!f) return 0;
    std::fclose(f);
    return 1;
}

std::FILE* open_regular_file(const std::string& path, std::string* why) { return host_open_for_reading(path, why); }

int save_file(const char* name, const void* buffer, uint32_t size)
{
    return host_replace_file(host_user_file(name), buffer, size) ? 1 : 0;
}

bool name_stays_inside(const char* name) { return host_name_stays_inside(name); }

HostSave* begin_saving(const char* path)
{
    HostSave* save = new HostSave;
    if (host_save_begin(save, path)) return save;
    delete save;
    return nullptr;
}

bool save_piece(HostSave* save, const void* data, size_t size) { return save && host_save_write(save, data, size); }

bool finish_saving(HostSave* save, bool ok)
{
    if (!save) return false;
    ok = host_save_finish(save, ok);
    delete save;
    return ok;
}

const char* data_path(const char* name)
{
    if (file_exists(name)) return name;
    const char* path = fill_data_path(name);
    return path ? path : name;
}

const char* cd_data_path(const char* name)
{
    const char* path = fill_data_path(name);
    return path ? path : name;
}

void set_data_path_drive(char letter)
{
    data_path_buffer[0] = letter;
}

std::FILE* open_file_unbuffered(const char* name)
{
    std::FILE* f = host_open_for_reading(host_data_file(name));
    if (f) std::setvbuf(f, nullptr, _IONBF, 0);
    return f;
}

uint32_t cd_load(std::FILE* handle, void* buffer, uint32_t sectors)
{
    const size_t asked = size_t{sectors} * CD_SECTOR_BYTES;
    const size_t got = std::fread(buffer, 1, asked, handle);
    if (got < asked && std::ferror(handle)) fatal_error_sub(FATAL_CD_READ, 0, "cd_load", 0);
    return static_cast<uint32_t>((got + CD_SECTOR_BYTES - 1) / CD_SECTOR_BYTES);
}

void close_file_handle(std::FILE* handle)
{
    if (handle) std::fclose(handle);
}

int stream_read_u8(std::FILE* stream)
{
    return std::fgetc(stream);
}

int32_t stream_read_u16(std::FILE* stream)
{
    int lo = std::fgetc(stream);
    int hi = std::fgetc(stream);
    if (lo == EOF || hi == EOF) return EOF;
    return static_cast<int32_t>(lo | (hi << 8));
}

uint32_t stream_read_bytes(std::FILE* stream, void* buffer, uint32_t count)
{
    return static_cast<uint32_t>(std::fread(buffer, 1, count, stream));
}

uint8_t* stream_read_new(std::FILE* stream, uint32_t count)
{
    uint8_t* buffer = static_cast<uint8_t*>(alloc_mem(count, "stream_read_new"));
    if (stream_read_bytes(stream, buffer, count) != count) {
        free_mem(buffer);
        return nullptr;
    }
    return buffer;
}

int stream_write_u8(std::FILE* stream, uint32_t value)
{
    return std::fputc(static_cast<int>(value & 0xFF), stream);
}

int stream_write_u16(std::FILE* stream, uint32_t value)
{
    if (stream_write_u8(stream, value) == EOF) return EOF;
    return stream_write_u8(stream, value >> 8);
}

uint32_t stream_write_bytes(std::FILE* stream, const void* buffer, uint32_t count)
{
    return static_cast<uint32_t>(std::fwrite(buffer, 1, count, stream));
}
