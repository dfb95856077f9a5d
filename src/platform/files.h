// Loading whole files, the data path and byte streams. Names are the game's
// own ("front_en\lang\english.dat"), looked up below the data directory;
// everything written goes to the user directory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The largest data file the game reads: the kit's largest is some 3 MB, and
// one past this is far larger than any kind of file the game reads can be.
// It is refused by name (EFBIG, with its size), never read whole.
constexpr uint64_t DATA_FILE_LIMIT = 64u << 20;

// The whole file in a tracked buffer (free it with free_mem); the size goes to
// size_out when given. A missing file is fatal error 196; a file that cannot
// be read, an empty one, a short read, one larger than DATA_FILE_LIMIT or
// anything but a regular file (a FIFO, say, refused without waiting on it)
// 202. The error names the path on disk and the reason.
uint8_t* load_file(const char* name, uint32_t* size_out = nullptr);
uint32_t get_filelength(const char* name);
// Reads the whole file into the caller's buffer of capacity bytes. A missing
// file is fatal 196; a file larger than the buffer, or a short read, is 202.
void load_file_into(const char* name, void* buffer, uint32_t capacity);
int file_exists(const char* name);
// count bytes from byte offset on of a data file into buffer: false, and
// nothing ends the game, when the file cannot be opened or holds fewer.
bool read_file_part(const char* name, uint32_t offset, void* buffer, uint32_t count);
// The path on disk a game name is read from, as errors show it: a name
// data_path gave the CD's prefix shows the data directory's copy.
std::string data_file_on_disk(const char* name);
// A data file as a message names it: the game's name and, in brackets and
// quotes, the path on disk ('front_en\lang\x.dat ("/data/front_en/lang/x.dat")'),
// each shown as a terminal prints it: the data folder comes from outside,
// and so may a name a data file gives.
std::string data_file_named(const char* name);
// A path as a message shows it (host_quoted_path), for the layers above
// that reach the host only through this one.
std::string quoted_path(const std::string& path);
// Ends the game over a data file that is there but does not hold what its
// reader needs: fatal 202 with the caller, the game's name, the path on disk
// and the reason, as a missing file's message gives them.
[[noreturn]] void refuse_data_file(const char* caller, const char* name, const std::string& reason);
// Ends the game over a data file a reader must have and did not find: fatal
// 196, naming the caller, the game's name and the path on disk, as load_file
// does.
[[noreturn]] void refuse_missing_data_file(const char* caller, const char* name);
// Ends the game over a data file a reader must have and could not open:
// fatal 196 when nothing is there, else 202 (a FIFO, no permission, far too
// large), with the caller, the game's name, the path on disk and the
// system's reason.
[[noreturn]] void refuse_unopened_data_file(const char* caller, const char* name);
// The same for a reader whose bad file ends the game without a box (fatal
// 0): the message goes to the standard error only.
[[noreturn]] void refuse_data_file_quietly(const char* caller, const char* name, const std::string& reason);
// The data file named, opened for reading; null when it is not there (fault
// empty), or when it is there but cannot be used: no regular file (a FIFO,
// never waited on), larger than DATA_FILE_LIMIT or not to be opened, fault
// then saying why.
std::FILE* open_data_file_if_there(const char* name, std::string* fault);
// Whether the data file named is there to be read; when not, it is reported
// as report_missing_data_file does, with what_is_lost (or, when it is there
// but cannot be opened or is far too large, as report_unusable_data_file does).
bool data_file_there(const char* name, const std::string& what_is_lost);
// Says once a run on the standard error that a data file the game can do
// without is missing, and what is not drawn (or heard) for it: "NAME ("path
// on disk") is missing: what_is_lost." ("is not a regular file" when
// something else, a folder or a FIFO, is there). A name already reported is
// not again.
void report_missing_data_file(const char* name, const std::string& what_is_lost);
// The same for a data file the game can do without that is there but cannot
// be used (damaged, cut short, of another kind, far too large): "NAME ("path
// on disk") cannot be used: fault; what_is_lost.", once a run, and the game
// goes on without it as if it were missing.
void report_unusable_data_file(const char* name, const std::string& fault, const std::string& what_is_lost);
// Forgets which files were reported (tests).
void reset_missing_data_files();
// Says on the standard error that a file was not used, and why, where a bad
// file does not end the game: a player's own file, or a reader whose caller
// handles the failure. path is the file on disk. Every name and path a
// message gives is shown as host_quoted_path and host_shown show it.
void report_refused_file(const char* caller, const std::string& path, const std::string& reason);

// A file at a path on disk (a player's own, say) opened for reading without
// ever waiting on it: anything but a regular file (a FIFO, a device, a
// folder) is refused at once. Null with errno set (EINVAL for those kinds),
// and why, when given, in words.
std::FILE* open_regular_file(const std::string& path, std::string* why = nullptr);

// Writes size bytes to the named file in the user directory: 1 when every
// byte was written, else 0. The new file is written beside the old one and
// renamed over it, so a failed write leaves the previous file whole.
int save_file(const char* name, const void* buffer, uint32_t size);
// False for a file name read from a data file that could lead out of the data
// folder: empty, absolute, with a drive, or with a ".." part.
bool name_stays_inside(const char* name);
// A save of the file at path written in pieces, as save_file writes one whole:
// a reader sees the old file or the new one, never a part. finish_saving
// without ok (or after a failed piece) leaves the old file; it ends the save.
struct HostSave;
HostSave* begin_saving(const char* path);
bool save_piece(HostSave* save, const void* data, size_t size);
bool finish_saving(HostSave* save, bool ok);

// The name itself when the file exists, else the CD's copy of it
// ("?:\KOB99\" + name) in one static buffer that every call overwrites. A name
// too long for the buffer is returned unchanged.
const char* data_path(const char* name);
// Always the CD's copy (same buffer and limit).
const char* cd_data_path(const char* name);
// The CD-audio open tells where the CD is.
void set_data_path_drive(char letter);

constexpr uint32_t DATA_PATH_SIZE = 256;

// Whole sectors for the CD and install tooling: a data file opened without
// buffering (null when it cannot be), read count sectors of 2,048 bytes at a
// time. cd_load returns the sectors read, a partial last one counting as one;
// a read error is fatal 198.
constexpr uint32_t CD_SECTOR_BYTES = 2048;
std::FILE* open_file_unbuffered(const char* name);
uint32_t cd_load(std::FILE* handle, void* buffer, uint32_t sectors);
void close_file_handle(std::FILE* handle);

// Byte streams over the C library's buffered files; results are those of the
// library calls (EOF for a byte past the end).
int stream_read_u8(std::FILE* stream);
int32_t stream_read_u16(std::FILE* stream); // low byte first; EOF when short
uint32_t stream_read_bytes(std::FILE* stream, void* buffer, uint32_t count);
uint8_t* stream_read_new(std::FILE* stream, uint32_t count); // tracked buffer; null when short
int stream_write_u8(std::FILE* stream, uint32_t value);
int stream_write_u16(std::FILE* stream, uint32_t value); // low byte first
uint32_t stream_write_bytes(std::FILE* stream, const void* buffer, uint32_t count);
