// The settings store that stands in for the system registry: keys named
// Windows-style ("SOFTWARE\Vetra Sports\KOB 99 dldemo\Sound"), each holding
// named 32-bit values or texts. It lives in one small text file in the user
// directory ("settings.cfg"), saved whole after every change, or once for a
// run of changes (host_settings_begin_changes .. host_settings_end_changes).
// A person may edit the file: its numbers are read as decimal, and spaces
// round "=" and the value are allowed. A save keeps the file's comments
// ("#" lines) and blank lines where they stood, and its sections and values
// in their order; a value the file has no line for goes at the end of its
// section, a new section at the end of the file. No save writes a file its
// own read would refuse: comments that would take it past
// SETTINGS_FILE_LIMIT are left out of it (the file kept aside first, as
// host_settings_keep_bad_copy keeps one), and a file too large even without
// them is not written at all (EFBIG), the one there left as it is. A file
// that is a symbolic link is saved through it, but for one that leads to a
// copy kept aside, which no save writes into: the save puts a file of its
// own in the link's place, said on the standard error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The file's name in the user directory, and the name a file that could not
// be used is kept under.
constexpr const char* SETTINGS_STORE_FILE = "settings.cfg";
constexpr const char* SETTINGS_STORE_BAD_FILE = "settings.cfg.bad";

// Keys and names are taken whole, whatever bytes they hold (a NUL among
// them), as the file gives them.
bool host_settings_key_exists(const std::string& key);
// Creates the key (and its parents) if needed; false when the store cannot be written.
bool host_settings_create_key(const std::string& key);
bool host_settings_delete_key(const std::string& key); // the key and every key below it

// A change is refused before it touches the store when no save could write
// it (host_settings_file_held, a store made read-only), and so is a name or
// a key the file's read would not give back as it was (EINVAL): either with
// a line end in it, or a blank or a tab at either end (of the key as "/" made
// "\" and a last "\" taken off leave it: "Other \" ends in a blank); a name
// that is empty, holds "=" or opens with "[" or "#"; a key with a "\" after
// another. A section read from the file is saved in a form the read gives
// back as itself: a path that ends in a blank (read from "[Other \]") is
// written so again, "\" and all.
bool host_settings_get_u32(const std::string& key, const std::string& name, uint32_t* value);
bool host_settings_set_u32(const std::string& key, const std::string& name, uint32_t value);
bool host_settings_get_string(const std::string& key, const std::string& name, std::string* value);
bool host_settings_set_string(const std::string& key, const std::string& name, const std::string& value);

// Changes made from here on are written once, by host_settings_end_changes,
// which returns false when that write fails (true when nothing changed).
void host_settings_begin_changes();
bool host_settings_end_changes();

// The most a settings file may hold: the game's own is some 2 KB, and a
// file beyond this (which is no settings file) is not read at all.
constexpr size_t SETTINGS_FILE_LIMIT = 64 * 1024;
// Why the file there could not be read (not a regular file, larger than
// SETTINGS_FILE_LIMIT, a read error); empty when it was read or there is none.
// The store then starts empty.
const std::string& host_settings_file_fault();
// A line of the file that could not be read (a value that is no whole
// number, no "=" in it): its number from 1, the key it stands under and the
// name it would set (either empty when there is none; both as
// host_settings_shown gives them), and what is wrong.
// The lines round it are read as they are, but for a section line whose
// brackets were lost or put out of place: a line that opens with "[" and
// does not end in "]" ("[SOFTWARE\...\Sound"), or one with no "=" that ends
// in "]" ("Sound]"), holds a bracket, "\" or "/" ("SOFTWARE/.../Sound",
// "]Sound[", "...\Sound]x"), or names a key host_settings_name_keys named,
// marks round it aside ("Sound", "(Sound)"). Its name is the whole line,
// and the lines under it, up to the next section line, are read into no
// section (lines_under counts them, not counting blank lines or comments).
// A section line given again is such a line too: the first holds, and the
// repeat and the lines under it are not read, nor saved. So is a value line
// given again in its section: the first holds. A line with no "=" names
// the value of its first word, up to a mark no name holds
// ("commentary_volume:50" names commentary_volume).
struct HostSettingsLineFault {
    int line;
    std::string key;
    std::string name;
    std::string what;
    bool section_line = false;
    int lines_under = 0;
};
const std::vector<HostSettingsLineFault>& host_settings_line_faults();
// The keys the store's owner reads, and the names of the values it reads
// under them. A line that names one of the keys, or a key above one, by its
// path or the path's last parts ("Sound", "KOB 99 dldemo\Sound"), without
// "=" and without its brackets, is a section line that lost them (above).
// A file holds the owner's settings when a value line under one of the keys
// (or a key below one), or of one of the names under any key, is read from
// it: only such a file replaces the copy kept aside (host_settings_keep_bad_copy).
// A file already read is read again at the next use.
void host_settings_name_keys(const std::vector<std::string>& keys, const std::vector<std::string>& values);
// Every key of the store, and the line of the file whose section made a key
// (0 for a key the file has no section line for).
std::vector<std::string> host_settings_keys();
int host_settings_key_line(const std::string& key);
// The names of a key's values, and the line of the file a value was read
// from (0 for one the file has no line for).
std::vector<std::string> host_settings_value_names(const std::string& key);
int host_settings_value_line(const std::string& key, const std::string& name);
// Removes one value of a key; false when there is none, or the store cannot
// be written.
bool host_settings_delete_value(const std::string& key, const std::string& name);
// Keeps the file as it is now beside itself before a file that could not be
// used is written over: a copy, or the file itself moved aside when it is
// too large to copy or cannot be read. A copy of a file that holds the
// owner's settings (host_settings_name_keys) goes under "settings.cfg.bad",
// replacing an older copy there that is a plain file its owner may write.
// Anything else (a file of none of its settings, one too large to be
// one), and any file when that name may not be replaced so (a read-only copy
// the person left, a folder, a link), goes under the first free name of
// "settings.cfg.bad", "settings.cfg.bad.1" .. ".99", never over anything
// there. Returns the sentence that says where it went ("The file is kept as
// settings.cfg.bad."), or why it could not be kept: the store then leaves the
// file as it is, and no save of this run writes over it
// (host_settings_file_held). Empty when there is no file, or an empty one. A
// folder, a FIFO, a socket or a device in its place (or a link to one, or
// one that leads round in a loop) holds no settings and is never replaced by
// a save: it is left where it is, and the sentence says so. Kept once, the
// file is not kept again until a save writes over it.
std::string host_settings_keep_bad_copy();
// The file could not be kept aside: saves of this run leave it as it is.
bool host_settings_file_held();
// A name the file is kept under ("settings.cfg.bad" or "settings.cfg.bad.N"),
// without regard to case.
bool host_settings_kept_name(const std::string& name);
std::string host_settings_file();
// A name or value of the file as a message shows it (host_shown): a byte a
// terminal would not show as an escape, so that nothing of the message is
// cut off or hidden, and one longer than a quote shows cut as a quote is
// (HOST_QUOTE_MOST). The faults keep names so shown, and are matched to the
// settings' own names by them, each far shorter than that.
std::string host_settings_shown(const std::string& text);
