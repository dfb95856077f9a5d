// Small file services of the host.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// A save being written: its own temporary file in the target's folder, made
// afresh (never an existing file, never through a link) with a name no other
// writer shares, so that two writers of one file never meet in it.
struct HostSave {
    int fd = -1;
    std::string temp;
    std::string path;
};

// A regular file stands at path and is read-only: its owner's write
// permission is taken away (chmod 444, u-w), the game's read-only attribute.
bool host_file_read_only(const std::string& path);
// A regular file stands at path with other names than this one (hard
// links), which a save by rename would part from it.
bool host_file_hard_linked(const std::string& path);

// Makes the temporary file for path (and path's folder when missing), with
// the permissions of the file at path when there is one. A path that is a
// symbolic link is saved through it: the file the link names is the one
// written, its temporary beside it, and the link stays (false with ELOOP
// for links that lead round in a loop). False when it cannot be made, false
// with EACCES when the file is read-only (host_file_read_only), with
// EMLINK when it has other names (host_file_hard_linked), with EISDIR for a
// folder and with EINVAL for anything else that is not a regular file (a
// device, a FIFO, a socket, or a link to one): a save never replaces such a
// file, and never opens it. Nothing is left behind.
bool host_save_begin(HostSave* save, const std::string& path);
// Appends bytes to the temporary file; false when they did not all go.
bool host_save_write(HostSave* save, const void* data, size_t size);
// With ok, puts the temporary file on the disk, renames it over path and puts
// the folder's new entry on the disk: a reader sees the old file or the new
// one, whole, and a crash after a true return keeps the new one. Without ok,
// or on any failure, the temporary file goes and path is left as it was.
// Each of the three sets errno to the reason when it returns false (without
// ok, host_save_finish keeps the errno of the write that failed).
bool host_save_finish(HostSave* save, bool ok);

// Writes the bytes as a new file at path, whole or not at all, as a save
// is written, but never over anything there: false with EEXIST when the
// name is taken (a link among them), errno the reason otherwise.
bool host_write_new_file(const std::string& path, const void* data, size_t size);
// Renames from to to, never over anything there: false with EEXIST when
// the name is taken, errno the reason otherwise.
bool host_rename_new(const std::string& from, const std::string& to);

// A failed save's errno in words: the system's, but for a file left as it
// is for its other names (EMLINK), which the system would call too many,
// and, given the path saved, for what stands there when it is no regular
// file (EINVAL): "it is a FIFO, not a regular file, which is left as it is".
std::string host_save_error_text(int error, const std::string& path = {});

// Writes the bytes as a save of path (above): a failed or short write never
// destroys the file that was there. False with errno the reason.
bool host_replace_file(const std::string& path, const void* data, size_t size);

// Opens path for reading ("rb") without ever waiting on it: anything but a
// regular file (a FIFO, a device, a socket, a folder) is refused at once, as
// no game file can be one. Null when refused or not opened; errno then holds
// the reason (EISDIR for a folder, EINVAL for the other kinds, otherwise the
// system's) and why, when given, says it in words: what stands there when
// it is no file ("it is a socket, not a regular file"), else the system's.
std::FILE* host_open_for_reading(const std::string& path, std::string* why = nullptr);

// Opens path to be written in place ("wb", "ab", "r+b" or "w+b", as fopen
// takes them), never waiting on it and never writing into anything but a
// regular file: a FIFO, a device or a socket there (or a link to one) is
// refused unopened, and so is a folder. Null when refused or not opened,
// errno the reason (EISDIR for a folder, EINVAL for the other kinds, which
// host_save_error_text with the path says in words). A save that must
// never leave half a file is host_replace_file's.
std::FILE* host_open_for_writing(const std::string& path, const char* mode);

// Why a file of this kind (a stat's st_mode) is refused where only a regular
// file will do ("it is a FIFO, not a regular file"); empty for a regular file.
std::string host_not_regular_reason(unsigned mode);

// Whether an open's errno says nothing is there (no such file, or a folder
// on the way that is not one), as against something there that was refused
// or could not be read.
inline bool host_not_there(int error) { return error == ENOENT || error == ENOTDIR; }

// Removes what saves interrupted by a crash or a kill left behind in folder
// itself (not the folders below it): the temporary files of the files named
// in saved_names (matched without regard to case) that no running copy
// writes any more (one whose process still runs is kept). A temporary file
// of any other name stays, however like a save's it looks. For a named file
// that is a symbolic link, the temporaries of the file it leads to, beside
// that file, go too. Only safe where the single-copy lock guards the folder.
// Returns how many went.
int host_remove_stale_saves(const std::string& folder, const std::vector<std::string>& saved_names);
// The same for the saved files whose names saved_name accepts (a numbered
// series, say), as it is asked of each temporary file's saved name.
int host_remove_stale_saves(const std::string& folder, const std::function<bool(const std::string&)>& saved_name);
