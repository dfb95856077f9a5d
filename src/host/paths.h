// Where the game's files live on this machine.
//
// The game names its files Windows-style ("front_en\lang\english.dat"). The
// resolver maps such a name below a root: "\" becomes "/", a drive prefix is
// dropped and each component is matched without regard to case.
//
// Read-only data lives in the data directory (beside the executable, or what
// KOB99_DATA_DIR names; a tool of the build tree falls back on its build's
// own data folder). Everything the program writes goes to the user
// directory (KOB99_USER_DIR, else $XDG_DATA_HOME/kob99, else
// ~/.local/share/kob99), created on first use.
#pragma once

#include <string>

const std::string& host_data_dir();
// A tool's own build's data folder: the data directory when KOB99_DATA_DIR
// is unset and no data folder stands beside the program. Set before the
// data directory is first asked for.
void host_set_build_data_dir(const std::string& dir);
// Why the data directory holds no game data, in a person's words: the
// folder looked in, what is wrong with it and how KOB99_DATA_DIR names
// another. Empty when the game file named (one every data set holds) is
// there.
std::string host_data_dir_problem(const char* probe);
const std::string& host_user_dir();
const std::string& host_exe_dir();
// Why the user directory could not be made (naming it and the system's
// reason); empty when it is there.
const std::string& host_user_dir_failure();

// Resolves a game-style name below root. Components that exist are matched
// case-insensitively; the rest keep the spelling given. An absolute POSIX
// path ("/tmp/x") is returned as it is.
std::string host_resolve_path(const std::string& root, const char* game_name);

// Shorthands: a game name below the data directory or the user directory.
std::string host_data_file(const char* game_name);
std::string host_user_file(const char* game_name);


// False for a name that could lead out of the folder it is resolved below:
// empty, absolute, with a drive, or with a ".." part. Names read from the
// game's own files are checked with it before they are used.
bool host_name_stays_inside(const char* game_name);
