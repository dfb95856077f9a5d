/*
 * Works out the program's folders the first time each is asked for and turns the game's file names
 * into paths below them. Each folder is kept in a string where empty means not chosen yet, so
 * host_set_data_dir or host_set_user_dir called beforehand takes the place of the environment and
 * the defaults. Choosing the user folder also creates it, and the reason for a failure is kept
 * beside it. The folders are returned by reference, so a later setter call changes what a caller
 * still holds.
 */
#include "host/paths.h"
#include "host/host_test_hooks.h"
#include "host/quoted.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string g_data_dir;
std::string g_build_data_dir; // a tool's own build's data folder
bool g_data_dir_named = false; // KOB99_DATA_DIR gave g_data_dir
std::string g_user_dir;
std::string g_user_dir_failure; // why g_user_dir could not be made; empty when it is there
std::string g_exe_dir;

// The casts keep negative chars from tolower, for which it is undefined.
bool same_ignoring_case(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string env_or_empty(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// Makes the user folder, keeping the reason when it cannot be made: the
// lock, the first file the game makes there, would otherwise report a
// missing folder instead.
void make_user_dir(const std::string& dir)
{
    g_user_dir_failure.clear();
    std::error_code ec;
    fs::create_directories(dir, ec);
    // A second error code, so that the look at the folder does not wipe out the reason
    // create_directories gave. The look decides: an error there does not matter if the folder
    // exists.
    std::error_code is;
    if (fs::is_directory(dir, is)) return;
    g_user_dir_failure = "the user folder " + host_quoted_path(dir) + " cannot be made: " +
                         (ec ? ec.message() : std::string("something that is not a folder is in its place"));
}

} // namespace

const std::string& host_exe_dir()
{
    if (g_exe_dir.empty()) {
        std::error_code ec;
        fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        g_exe_dir = ec ? fs::current_path(ec).string() : exe.parent_path().string();
    }
    return g_exe_dir;
}

const std::string& host_data_dir()
{
    if (g_data_dir.empty()) {
        g_data_dir = env_or_empty("KOB99_DATA_DIR");
        g_data_dir_named = !g_data_dir.empty();
        if (g_data_dir.empty()) {
            const fs::path beside = fs::path(host_exe_dir()) / "data";
            std::error_code ec;
            // The build's folder is taken only when it exists and none stands beside the program.
            // With neither, the path beside is kept though missing, so that host_data_dir_problem
            // can name it.
            const bool use_build = !g_build_data_dir.empty() && !fs::is_directory(beside, ec) &&
                                   fs::is_directory(g_build_data_dir, ec);
            g_data_dir = use_build ? g_build_data_dir : beside.string();
        }
    }
    return g_data_dir;
}

void host_set_build_data_dir(const std::string& dir) { g_build_data_dir = dir; }

std::string host_data_dir_problem(const char* probe)
{
    const std::string& dir = host_data_dir();
    std::error_code ec;
    std::string what;
    // A folder there that cannot be reached (not to be searched, a loop of
    // links) is said with the system's reason, never as missing.
    if (!fs::exists(dir, ec)) {
        what = ec ? "it cannot be reached: " + ec.message() : "there is no such folder";
    } else if (!fs::is_directory(dir, ec)) {
        what = "that is not a folder";
    } else {
        // A file that is missing has a known status, while one that could not be looked at has
        // none, so status_known picks between the two wordings.
        const fs::file_status probed = fs::status(host_resolve_path(dir, probe), ec);
        if (fs::is_regular_file(probed)) return "";
        std::string name = probe;
        for (char& c : name)
            if (c == '\\') c = '/';
        what = "it does not hold the game's files (" + name +
               (fs::status_known(probed) ? " is not there)" : " cannot be reached: " + ec.message() + ")");
    }
    const std::string said = "No game data was found in " + host_quoted_path(dir);
    if (g_data_dir_named)
        return said + ", the folder KOB99_DATA_DIR names: " + what +
               ".\nKOB99_DATA_DIR names the folder that holds the game's data; unset, the folder data beside "
               "the program is used.\n";
    const std::string another = "or name another folder with KOB99_DATA_DIR.\n";
    if (g_build_data_dir.empty())
        return said + ", the data folder beside the program: " + what +
               ".\nKeep the program and its data folder together, " + another;
    // A tool of the build tree: beside it, then its build's own.
    if (dir == g_build_data_dir)
        return said + ", this build's data folder (none stands beside the program): " + what +
               ".\nBuild the data set again, " + another;
    return said + ", the data folder beside the program: " + what + ".\nNor is there this build's own, " +
           host_quoted_path(g_build_data_dir) + ". Build the data set, " + another;
}

const std::string& host_user_dir()
{
    if (g_user_dir.empty()) {
        std::string dir = env_or_empty("KOB99_USER_DIR");
        if (dir.empty()) {
            std::string xdg = env_or_empty("XDG_DATA_HOME");
            if (!xdg.empty())
                dir = xdg + "/kob99";
            else if (!env_or_empty("HOME").empty())
                dir = env_or_empty("HOME") + "/.local/share/kob99";
            else
                dir = "kob99-user";
        }
        // The folder is kept even when it cannot be made, so later calls do not try again; the
        // failure stays readable until host_set_user_dir is called.
        make_user_dir(dir);
        g_user_dir = dir;
    }
    return g_user_dir;
}

void host_set_data_dir(const std::string& dir)
{
    g_data_dir = dir;
    g_data_dir_named = false;
}

void host_set_user_dir(const std::string& dir)
{
    // An empty dir leaves both cleared, and the next host_user_dir chooses from the environment
    // again.
    g_user_dir.clear();
    g_user_dir_failure.clear();
    if (!dir.empty()) {
        make_user_dir(dir);
        g_user_dir = dir;
    }
}

const std::string& host_user_dir_failure()
{
    // Makes sure the folder has been tried first; an empty reason would otherwise also mean not
    // tried yet.
    host_user_dir();
    return g_user_dir_failure;
}

std::string host_resolve_path(const std::string& root, const char* game_name)
{
    std::string name = game_name ? game_name : "";
    for (char& c : name)
        if (c == '\\') c = '/';
    // Tested before the drive is dropped, so C:\kob99\a.dat does not count as absolute: it becomes
    // /kob99/a.dat, whose empty first part is skipped below, and ends as root/kob99/a.dat.
    if (!name.empty() && name[0] == '/') return name;
    // "C:\kob99\..." or "C:foo": the drive means nothing here.
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':')
        name.erase(0, 2);

    fs::path path(root);
    size_t pos = 0;
    while (pos <= name.size()) {
        size_t slash = name.find('/', pos);
        if (slash == std::string::npos) slash = name.size();
        std::string part = name.substr(pos, slash - pos);
        pos = slash + 1;
        if (part.empty() || part == ".") continue;
        std::error_code ec;
        fs::path exact = path / part;
        // The spelling given wins when it exists; the folder is searched only otherwise. Of
        // several names that differ in case alone, the first the listing yields is taken. With no
        // match the part is added as given, which lets the name of a new file through.
        if (!fs::exists(exact, ec) && fs::is_directory(path, ec)) {
            for (const auto& entry : fs::directory_iterator(path, ec)) {
                if (same_ignoring_case(entry.path().filename().string(), part)) {
                    exact = entry.path();
                    break;
                }
            }
        }
        path = exact;
    }
    return path.string();
}

std::string host_data_file(const char* game_name) { return host_resolve_path(host_data_dir(), game_name); }

std::string host_user_file(const char* game_name) { return host_resolve_path(host_user_dir(), game_name); }

// Needed because host_resolve_path passes a ".." part on as it stands. Only the text is looked at,
// not the disk.
bool host_name_stays_inside(const char* game_name)
{
    const std::string name = game_name ? game_name : "";
    if (name.empty() || name[0] == '\\' || name[0] == '/') return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    for (size_t start = 0; start <= name.size();) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos) end = name.size();
        // Only a whole part counts: a..b passes, while a\..\b is cut at its second part and
        // refused.
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}
