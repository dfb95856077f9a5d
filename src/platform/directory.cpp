/*
 * Turns the game's drive-letter and backslash names into host paths and does the file work on them
 * with std::filesystem and stdio. Names meant for writing, searching or deleting go through
 * user_path, which drops the drive and leading backslashes, while the two copy routines may
 * instead read from the data directory through source_path. Pattern work splits off the last
 * component and matches it against directory entries; searches collect their results into a
 * find_record, which must be filled by find_first_file before find_next_file can step through it.
 * Chunked copying likewise keeps its progress in a copy_request between calls.
 */
#include "platform/directory.h"
#include "host/file_util.h"

#include "host/paths.h"
#include "platform/fatal_error.h"
#include "platform/files.h"
#include "platform/memory.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// Splits a pattern into its directory (resolved) and its last component.
void split_pattern(const char* pattern, std::string& directory, std::string& mask)
{
    // Either slash ends the directory part: "saves\*.sav" gives mask "*.sav" and directory "saves"
    // under the user directory. A pattern with no slash searches the user directory itself.
    std::string p = pattern;
    size_t slash = p.find_last_of("\\/");
    mask = slash == std::string::npos ? p : p.substr(slash + 1);
    directory = user_path(slash == std::string::npos ? "" : p.substr(0, slash).c_str());
}

// Matches the whole name, recursing at each "*"; "?" takes exactly one character, and letters
// compare without case.
bool glob_match(const char* mask, const char* name)
{
    // Taken literally, this mask would miss names with no dot, such as "README".
    if (std::strcmp(mask, "*.*") == 0) return true; // every entry, dotted or not
    for (; *mask; ++mask, ++name) {
        if (*mask == '*') {
            // Tries the rest of the mask at each later position, starting with "*" taking no
            // characters. The end of the name is tried too before giving up, so "a*" matches "a".
            for (const char* rest = name;; ++rest) {
                if (glob_match(mask + 1, rest)) return true;
                if (!*rest) return false;
            }
        }
        if (!*name) return false;
        if (*mask != '?' && std::tolower(static_cast<unsigned char>(*mask)) !=
                                std::tolower(static_cast<unsigned char>(*name)))
            return false;
    }
    return *name == '\0';
}

// Copies the entry at the cursor into the record's current fields and moves on. At the end it
// returns false and leaves the last entry's fields in place.
bool take_next(find_record& r)
{
    if (r.next >= r.names.size()) return false;
    r.file_name = r.names[r.next];
    r.directory = r.is_directory[r.next];
    r.size = r.sizes[r.next];
    ++r.next;
    return true;
}

// The found entries of a pattern, with their full paths.
std::vector<fs::path> matching_entries(const char* pattern, bool want_directories)
{
    // The list is complete before a caller sees it, so the delete routines do not remove entries
    // from a directory still being iterated. A directory that cannot be opened gives an empty
    // list.
    std::vector<fs::path> found;
    std::string directory, mask;
    split_pattern(pattern, directory, mask);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(directory, ec)) {
        std::string name = entry.path().filename().string();
        // Dot names are skipped here but not in find_first_file, so a hidden file can be found by
        // a search and still survive a delete.
        if (name.empty() || name[0] == '.' || !glob_match(mask.c_str(), name.c_str())) continue;
        if (entry.is_directory(ec) == want_directories) found.push_back(entry.path());
    }
    return found;
}

// A file to copy from: the user directory's (what the game wrote) when there
// is one, else the data directory's.
std::string source_path(const char* name)
{
    // The data directory gets the name as passed, without the drive and backslash stripping that
    // user_path does.
    std::string user = user_path(name);
    std::error_code ec;
    return fs::exists(user, ec) ? user : host_data_file(name);
}

// The attribute bits the copy keeps on this system: read-only is the write
// permission; the archive bit has nothing to stand for.
uint32_t attributes_of(const fs::path& p)
{
    std::error_code ec;
    fs::perms perms = fs::status(p, ec).permissions();
    return (perms & fs::perms::owner_write) == fs::perms::none ? FILE_ATTRIBUTE_READONLY : 0;
}

// Read-only takes write permission from owner, group and others; clearing it gives write back to
// the owner alone. Other bits have no effect, and a failure is ignored.
void set_attributes(const fs::path& p, uint32_t attributes)
{
    std::error_code ec;
    const fs::perms write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        fs::permissions(p, write, fs::perm_options::remove, ec);
    else
        fs::permissions(p, fs::perms::owner_write, fs::perm_options::add, ec);
}

// Shared failure exit of the text helpers; a zero-sized buffer is left untouched.
bool fail_empty(char* out, uint32_t out_size)
{
    if (out_size) out[0] = '\0';
    return false;
}

} // namespace

// A game path below the user directory, which stands for the drive's root:
// "C:\saves\a.sav" and "\saves\a.sav" are both saves/a.sav there.
std::string user_path(const char* name)
{
    std::string n = name;
    if (n.size() >= 2 && std::isalpha(static_cast<unsigned char>(n[0])) && n[1] == ':') n.erase(0, 2);
    size_t first = n.find_first_not_of('\\');
    // A name made only of backslashes becomes empty and so stands for the root.
    n.erase(0, first == std::string::npos ? n.size() : first);
    return host_user_file(n.c_str());
}

bool change_directory(const char* path)
{
    if (!path || !*path) return false;
    return ::chdir(user_path(path).c_str()) == 0;
}

bool get_current_directory(char* buffer, uint32_t size)
{
    // getcwd gives the host's absolute path, not a name in the game's form, and fails when the
    // buffer is too small for it.
    return size && ::getcwd(buffer, size) != nullptr;
}

// The path argument is ignored, since all game paths share the user directory's disk.
int64_t free_disk_space(const char*)
{
    std::error_code ec;
    fs::space_info info = fs::space(host_user_dir(), ec);
    if (ec) return FILE_DISK_UNUSABLE;
    return static_cast<int64_t>(info.available);
}

bool create_directory(const char* path)
{
    std::error_code ec;
    // Makes one level only, and returns false when the directory already exists as well as on
    // failure.
    return fs::create_directory(user_path(path), ec);
}

int32_t remove_directory(const char* path)
{
    std::error_code ec;
    fs::path p = user_path(path);
    // fs::remove would also delete a plain file, so anything but a directory is refused first. A
    // directory that still has entries fails at the remove.
    if (!fs::is_directory(p, ec)) return FILE_REMOVE_DIRECTORY_FAILED;
    return fs::remove(p, ec) && !ec ? FILE_OK : FILE_REMOVE_DIRECTORY_FAILED;
}

bool is_network_path(const char* path)
{
    // The second character is read only when the first is a backslash, so an empty path stays
    // within bounds.
    return path[0] == '\\' && path[1] == '\\';
}

bool path_exists(const char* pattern)
{
    find_record r;
    // find_first_file returns true when nothing matched, hence the inverted result. Directories
    // count as matches too.
    bool none = find_first_file(pattern, 0, r);
    find_close(r);
    return !none;
}

int32_t make_directory_path(const char* path, bool strip_last)
{
    std::string p = path;
    if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') p.erase(0, 2);
    if (strip_last) {
        size_t slash = p.find_last_of('\\');
        if (slash == std::string::npos) return FILE_OK;
        p.resize(slash);
    }
    // The closing backslash makes the loop see the last level as well. With strip_last,
    // "C:\a\b\c.sav" becomes "\a\b\", and the loop creates "\a" and then "\a\b", parents first.
    p += '\\';
    for (size_t pos = p.find('\\'); pos != std::string::npos; pos = p.find('\\', pos + 1)) {
        // A leading backslash has no level before it.
        if (pos == 0) continue;
        std::error_code ec;
        fs::create_directory(user_path(p.substr(0, pos).c_str()), ec);
    }
    return FILE_OK; // failures, an existing directory among them, are not reported
}

int32_t copy_file(const char* destination, const char* source)
{
    const std::string from = source_path(source);
    std::error_code ec;
    if (!fs::is_regular_file(from, ec)) return FATAL_CANT_OPEN_FILE;
    uint32_t size = get_filelength(from.c_str());
    if (size == 0) return FATAL_CANT_OPEN_FILE;
    // The source is loaded before the destination is opened, because "wb" empties the file and
    // both names may lead to the same one.
    uint8_t* data = load_file(from.c_str());
    std::FILE* f = host_open_for_writing(user_path(destination), "wb");
    if (!f) {
        free_mem(data);
        return FATAL_CANT_SAVE_FILE;
    }
    size_t written = std::fwrite(data, 1, size, f);
    // Buffered bytes may reach the disk only at the close, so its result counts as part of the
    // write.
    bool closed = std::fclose(f) == 0;
    free_mem(data);
    return written == size && closed ? 0 : FATAL_DISK_SPACE;
}

int32_t save_file_checked(const char* path, const void* data, uint32_t size)
{
    std::string p = path;
    size_t slash = p.find_last_of('\\');
    // A bare file name is checked against the user directory itself.
    std::string directory =
        slash == std::string::npos ? host_user_dir() : user_path(p.substr(0, slash).c_str());
    std::error_code ec;
    if (!fs::is_directory(directory, ec) || ::access(directory.c_str(), W_OK) != 0) return FILE_DISK_UNUSABLE;
    return save_file(path, data, size);
}

int32_t delete_matching_files(const char* pattern)
{
    int32_t deleted = 0;
    for (const fs::path& p : matching_entries(pattern, false)) {
        std::error_code ec;
        // Only files actually removed are counted; one that fails is passed over.
        if (fs::remove(p, ec)) ++deleted;
    }
    return deleted;
}

int32_t delete_matching_files_2(const char* pattern)
{
    const std::string copy = pattern;
    return delete_matching_files(copy.c_str());
}

// Works depth first: subdirectories, then this directory's files if asked, then the directory
// itself. Without delete_files, only branches holding no files disappear, and the result is a
// failure if anything remains here.
int32_t delete_directory_tree(const char* directory, bool delete_files)
{
    std::string dir = directory;
    if (dir.empty() || dir.back() != '\\') dir += '\\';
    for (const fs::path& sub : matching_entries((dir + "*.*").c_str(), true)) {
        std::string name = dir + sub.filename().string();
        // An empty subdirectory goes at once; a refusal means it has contents, so it is descended
        // into.
        if (remove_directory(name.c_str()) != FILE_OK) delete_directory_tree(name.c_str(), delete_files);
    }
    if (delete_files) delete_matching_files((dir + "*.*").c_str());
    // Takes off the backslash added for building the names below.
    dir.pop_back();
    return remove_directory(dir.c_str());
}

bool replace_extension(const char* name, const char* extension, char* out, uint32_t out_size)
{
    std::string base = name;
    size_t dot = base.find_last_of('.');
    if (dot != std::string::npos) base.resize(dot);
    // Dots left in the base become spaces so the new extension has the only dot before it: "a.b.c"
    // with "sav" gives "a b.sav".
    for (char& c : base)
        if (c == '.') c = ' ';
    int n = std::snprintf(out, out_size, "%s.%s", base.c_str(), extension);
    // snprintf returns the length the full text needs without its terminator, so a result equal to
    // out_size was already cut short.
    return n >= 0 && static_cast<uint32_t>(n) < out_size ? true : fail_empty(out, out_size);
}

bool numbered_file_name(char* out, uint32_t out_size, const char* name, int32_t number)
{
    std::string base = name;
    // Cuts at the first dot, unlike replace_extension: "game.old.sav" with number 7 gives
    // "game.007".
    size_t dot = base.find('.');
    if (dot != std::string::npos) base.resize(dot);
    int n = std::snprintf(out, out_size, "%s.%03d", base.c_str(), number);
    return n >= 0 && static_cast<uint32_t>(n) < out_size ? true : fail_empty(out, out_size);
}

bool build_file_path(char* out, uint32_t out_size, const char* directory, const char* name)
{
    size_t dl = std::strlen(directory);
    // An empty directory gets no separator, which keeps the name relative.
    const char* sep = dl && directory[dl - 1] != '\\' ? "\\" : "";
    int n = std::snprintf(out, out_size, "%s%s%s", directory, sep, name);
    return n >= 0 && static_cast<uint32_t>(n) < out_size ? true : fail_empty(out, out_size);
}

int32_t append_path(char* path, uint32_t path_size, const char* name)
{
    size_t length = std::strlen(path);
    bool sep = length && path[length - 1] != '\\' && path[length - 1] != '/';
    size_t total = length + (sep ? 1 : 0) + std::strlen(name);
    // For "saves" and "a.sav" the total is 5 + 1 + 5 = 11, so the buffer needs 13 bytes.
    if (total + 2 > path_size) return -1; // the text, its terminator and a second zero
    if (sep) path[length++] = '\\';
    std::memcpy(path + length, name, std::strlen(name) + 1);
    path[total + 1] = '\0';
    return static_cast<int32_t>(total);
}

bool double_character(char* out, uint32_t out_size, const char* text, char character)
{
    uint32_t o = 0;
    for (const char* p = text; *p; ++p) {
        // The test keeps one byte back for the terminator: doubling "%" in "100%" writes 5
        // characters and needs a buffer of 6.
        uint32_t need = *p == character ? 2 : 1;
        if (o + need >= out_size) return fail_empty(out, out_size);
        out[o++] = *p;
        if (need == 2) out[o++] = *p;
    }
    // Catches empty text with a zero-sized buffer, which the loop never tests.
    if (o >= out_size) return fail_empty(out, out_size);
    out[o] = '\0';
    return true;
}

// Takes a snapshot of all matches at once, so files created or deleted later do not change what
// find_next_file returns. The three lists grow together and share one index.
bool find_first_file(const char* pattern, int32_t, find_record& record)
{
    record = find_record{};
    std::string directory, mask;
    split_pattern(pattern, directory, mask);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(directory, ec)) {
        std::string name = entry.path().filename().string();
        if (!glob_match(mask.c_str(), name.c_str())) continue;
        record.names.push_back(name);
        bool is_dir = entry.is_directory(ec);
        record.is_directory.push_back(is_dir);
        record.sizes.push_back(is_dir ? 0 : static_cast<uint64_t>(entry.file_size(ec)));
    }
    return !take_next(record);
}

bool find_next_file(find_record& record)
{
    return !take_next(record);
}

void find_close(find_record& record)
{
    record = find_record{};
}

uint32_t get_drive_type(char letter)
{
    // C in either case is the one drive that exists; other letters report no root.
    return std::toupper(static_cast<unsigned char>(letter)) == 'C' ? DRIVE_FIXED : DRIVE_NO_ROOT_DIR;
}

bool is_cd_drive(char letter)
{
    return get_drive_type(letter) == DRIVE_CDROM;
}

char find_drive_of_type(uint32_t type)
{
    for (char letter = 'C'; letter <= 'Z'; ++letter)
        if (get_drive_type(letter) == type) return letter;
    // C is also the answer when no drive has the wanted type.
    return 'C';
}

namespace
{

int32_t count_letters(bool skip_cd)
{
    int32_t count = 0;
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        uint32_t type = get_drive_type(letter);
        if (type == DRIVE_UNKNOWN || type == DRIVE_NO_ROOT_DIR || (skip_cd && type == DRIVE_CDROM)) continue;
        ++count;
    }
    return count;
}

// Writes entries such as "C:\" from the front of the array and stops at maximum. Unlike
// count_letters it starts at A and leaves out CD drives in both modes.
int32_t list_letters(char (*entries)[DRIVE_ENTRY_SIZE], int32_t maximum, bool skip_removable)
{
    int32_t count = 0;
    for (char letter = 'A'; letter <= 'Z' && count < maximum; ++letter) {
        uint32_t type = get_drive_type(letter);
        if (type == DRIVE_UNKNOWN || type == DRIVE_NO_ROOT_DIR || type == DRIVE_CDROM) continue;
        if (skip_removable && type == DRIVE_REMOVABLE) continue;
        std::snprintf(entries[count++], DRIVE_ENTRY_SIZE, "%c%s", letter, ":\\");
    }
    return count;
}

} // namespace

int32_t count_drives()
{
    return count_letters(false);
}
int32_t count_non_cd_drives()
{
    return count_letters(true);
}
int32_t list_drives(char (*entries)[DRIVE_ENTRY_SIZE], int32_t maximum)
{
    return list_letters(entries, maximum, false);
}
int32_t list_hard_drives(char (*entries)[DRIVE_ENTRY_SIZE], int32_t maximum)
{
    return list_letters(entries, maximum, true);
}

void init_four_word_record(copy_request& request, uint32_t chunk_size, uint32_t set_bits, uint32_t clear_bits)
{
    request = copy_request{chunk_size, 0, set_bits, clear_bits};
}

// Copies one chunk and reopens both files on each call, so the request's offset is the only
// progress kept. A 250-byte source with chunk size 100 takes three calls, counting 100, 100 and
// 50, and the third returns true. Errors end the program through fatal_error_sub rather than
// returning.
bool copy_file_chunk(copy_request& request, const char* source, const char* destination, uint32_t* count)
{
    const std::string from = source_path(source);
    std::FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) fatal_error_sub(FATAL_CANT_OPEN_FILE, 0, quoted_path(source).c_str(), 0);
    // Clearing comes last, so a bit in both masks ends up clear.
    const uint32_t attributes = (attributes_of(from) | request.set_bits) & ~request.clear_bits;
    long length = -1;
    if (std::fseek(in, 0, SEEK_END) == 0) length = std::ftell(in);
    if (length < 0 || std::fseek(in, static_cast<long>(request.offset), SEEK_SET) != 0) {
        std::fclose(in);
        fatal_error_sub(FATAL_CANT_OPEN_FILE, static_cast<uint32_t>(errno), quoted_path(source).c_str(), 0);
    }
    // Guards the unsigned subtraction when the offset is already at or past the end.
    uint64_t left =
        static_cast<uint64_t>(length) > request.offset ? static_cast<uint64_t>(length) - request.offset : 0;
    uint32_t n = left < request.chunk_size ? static_cast<uint32_t>(left) : request.chunk_size;
    if (n == 0) {
        std::fclose(in);
        if (count) *count = 0;
        return true;
    }
    uint8_t* buffer = static_cast<uint8_t*>(alloc_mem(n, "chunk_size"));
    // The first chunk replaces an existing destination; later ones append, so the calls must run
    // in order on the same destination.
    std::FILE* out = host_open_for_writing(user_path(destination), request.offset == 0 ? "wb" : "ab");
    if (!out) {
        free_mem(buffer);
        std::fclose(in);
        fatal_error_sub(FATAL_CANT_SAVE_FILE, 0, quoted_path(destination).c_str(), 0);
    }
    bool ok = std::fread(buffer, 1, n, in) == n && std::fwrite(buffer, 1, n, out) == n;
    // The close stands first in the test so that it runs even after a failed read or write.
    ok = std::fclose(out) == 0 && ok;
    std::fclose(in);
    free_mem(buffer);
    if (!ok) fatal_error_sub(FATAL_CANT_SAVE_FILE, static_cast<uint32_t>(errno), quoted_path(destination).c_str(), 0);
    request.offset += n;
    if (count) *count = n;
    const bool done = request.offset >= static_cast<uint64_t>(length);
    // Given when the copy is whole: a read-only copy could not take its
    // later chunks.
    if (done) set_attributes(user_path(destination), attributes);
    return done;
}
