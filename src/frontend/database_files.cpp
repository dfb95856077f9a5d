/*
 * Keeps edited player names across runs in two files beside a third for the training slide data.
 * One file holds a 16-bit mask per club saying which players are edited; the other holds the
 * edited names and the clubs that own the slide data. Loading reads the masks, snapshots the
 * built-in names, then applies each stored name whose mask bit is set. Saving goes the other way,
 * building the name file from the masks and the league in memory. The parsers check a whole image
 * before handing back any result, so a refused file leaves the masks, names and slide owner in
 * memory as they were.
 */
#include "frontend/database_files.h"

#include "frontend/competition.h"
#include "frontend/player_editor.h"
#include "host/file_util.h"
#include "host/paths.h"
#include "match/match_records.h"
#include "platform/files.h"
#include "platform/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

// Bit k of a club's mask stands for player k, so a mask of 5 marks players 0 and 2. Squad places
// from MASKED_PLAYERS up have no bit and are never written to the name file.
uint16_t team_name_change_buffer[LEAGUE_TEAMS];
// Snapshot of the built-in names, against which edits are detected and from which they are undone.
// It means nothing until original_names_loaded is set.
char original_names[LEAGUE_TEAMS][SQUAD_POSITIONS][PLAYER_NAME_SIZE];
uint8_t original_names_loaded;
// The two clubs the slide file belongs to, with the check value handed to load_slide_db. Both
// clubs at -1 means that nobody owns it.
SlideDbOwner slide_db_owner = {{-1, -1}, 0};

namespace {

// The whole file, or false when it cannot be opened or read: a file that
// is there but cannot be read, or is no regular file, is named with the reason. At most
// `limit` bytes are read: a larger file is reported by its size alone.
bool read_small_file(const std::string& path, std::vector<uint8_t>& out, size_t& size, size_t limit)
{
    // Callers tell a missing file from an unreadable one by errno, so a stale ENOENT must not
    // survive into this call.
    errno = 0;
    // Never waits: a FIFO in a change file's place is refused at once.
    std::string why;
    std::FILE* f = host_open_for_reading(path, &why);
    if (!f) {
        const int err = errno;
        if (!host_not_there(err)) report_refused_file("load_database_files", path, why);
        // Reporting may itself change errno, so the open's own reason is put back for the caller.
        errno = err;
        return false;
    }
    // The spare byte exposes an overlong file: with a limit of 10, a 50-byte file gives a size of
    // 11, which fails an exact-size test. The vector keeps this full length, so only the first
    // size bytes come from the file.
    out.assign(limit + 1, 0);
    size = std::fread(out.data(), 1, out.size(), f);
    const int err = std::ferror(f) ? errno : 0;
    std::fclose(f);
    if (err) report_refused_file("load_database_files", path, std::strerror(err));
    return err == 0;
}

// "the file holds N bytes, not the M ..." for a file of a fixed size.
std::string size_fault(size_t size, size_t wanted)
{
    if (size > wanted) return "the file is longer than its " + std::to_string(wanted) + " bytes";
    return "the file holds " + std::to_string(size) + " bytes, not " + std::to_string(wanted);
}

// Returns false in every case, so a parser can record its reason and fail in one statement. A null
// fault drops the reason.
bool refuse(std::string* fault, std::string why)
{
    if (fault) *fault = std::move(why);
    return false;
}

// Null for a missing club, an index outside the squad or an empty squad place, so callers need
// only one test.
const league_player* player_at(int32_t team, int32_t index)
{
    const league_team* club = league_team_at(team);
    return club && index >= 0 && index < SQUAD_POSITIONS ? club->players[index] : nullptr;
}

// Low byte first, whatever the host's byte order; bits above the sixteenth are dropped.
void put_u16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

uint32_t get_u16(const uint8_t* b) { return static_cast<uint32_t>(b[0] | b[1] << 8); }

// Masked player k of a club: the listing order is the player order.
bool masked(int32_t team, int32_t k) { return k < MASKED_PLAYERS && (team_name_change_buffer[team] >> k & 1) != 0; }

// An empty name passes, and bytes after the NUL are not looked at. Requiring the NUL within the
// field lets the name be used as a C string later.
bool printable_name(const uint8_t* name)
{
    for (uint32_t i = 0; i < PLAYER_NAME_SIZE; ++i) {
        if (name[i] == 0) return true;
        if (name[i] < 0x20 || name[i] > 0x7E) return false;
    }
    return false; // no NUL within the field
}

} // namespace

// Only an absolute data directory is honoured; an empty or relative one falls back to the host's
// user folder. Both "/a" and "/a/" give "/a/" followed by the name.
std::string database_file_path(const char* name)
{
    const char* dir = user_settings.data_directory;
    if (dir[0] == '/') {
        std::string path = dir;
        if (path.back() != '/') path += '/';
        return path + name;
    }
    return host_user_dir() + "/" + name;
}

// The size must match exactly, and masks is untouched on refusal. Each mask is stored low byte
// first: bytes 04 01 give 0x0104, players 2 and 8.
bool parse_delta_db(const uint8_t* data, size_t size, uint16_t masks[LEAGUE_TEAMS], std::string* fault)
{
    if (!data || size != DELTA_DB_BYTES) return refuse(fault, size_fault(data ? size : 0, DELTA_DB_BYTES));
    for (int32_t t = 0; t < LEAGUE_TEAMS; ++t) masks[t] = static_cast<uint16_t>(data[2 * t] | data[2 * t + 1] << 8);
    return true;
}

void load_delta_db()
{
    const std::string path = database_file_path(DELTA_DB_FILE);
    std::vector<uint8_t> bytes;
    size_t size = 0;
    if (!read_small_file(path, bytes, size, DELTA_DB_BYTES)) {
        // Only a missing file is made anew; one that cannot be read is left be.
        if (errno != ENOENT) return;
        const uint8_t zeros[DELTA_DB_BYTES] = {};
        // A full disk or a folder that cannot be written: said, with the
        // system's reason, as the game goes on without the file.
        if (!host_replace_file(path, zeros, sizeof zeros))
            report_refused_file("load_delta_db", path,
                                std::string("it cannot be made: ") + host_save_error_text(errno, path) +
                                    "; the league editor's changes to names cannot be kept");
        return;
    }
    // Parsed into a local first, so a refused file cannot disturb the masks in memory.
    uint16_t masks[LEAGUE_TEAMS];
    std::string fault;
    if (parse_delta_db(bytes.data(), size, masks, &fault))
        std::memcpy(team_name_change_buffer, masks, sizeof masks);
    else
        report_refused_file("load_delta_db", path, fault + "; it is left as it is and no edited name comes back");
}

bool save_delta_db()
{
    uint8_t bytes[DELTA_DB_BYTES];
    for (int32_t t = 0; t < LEAGUE_TEAMS; ++t) {
        bytes[2 * t] = static_cast<uint8_t>(team_name_change_buffer[t]);
        bytes[2 * t + 1] = static_cast<uint8_t>(team_name_change_buffer[t] >> 8);
    }
    return host_replace_file(database_file_path(DELTA_DB_FILE), bytes, sizeof bytes);
}

bool write_slide_db(const uint8_t* buffer)
{
    return buffer && host_replace_file(database_file_path(SLIDE_DB_FILE), buffer, SLIDE_DB_BYTES);
}

// On success out holds exactly SLIDE_DB_BYTES; on any failure it is empty.
bool read_slide_db(std::vector<uint8_t>& out)
{
    size_t size = 0;
    const std::string path = database_file_path(SLIDE_DB_FILE);
    const bool read = read_small_file(path, out, size, SLIDE_DB_BYTES);
    if (!read || size != SLIDE_DB_BYTES) {
        if (read) report_refused_file("read_slide_db", path, size_fault(size, SLIDE_DB_BYTES));
        out.clear();
        return false;
    }
    // Drops the spare byte read_small_file adds to detect an overlong file.
    out.resize(SLIDE_DB_BYTES);
    return true;
}

// 32-bit FNV-1a: each byte is XORed in before the multiply, which wraps modulo 2^32. Null data or
// a zero size gives the starting value.
uint32_t slide_db_check(const uint8_t* data, size_t size)
{
    uint32_t h = 2166136261u;
    for (size_t i = 0; data && i < size; ++i) h = (h ^ data[i]) * 16777619u;
    return h;
}

// Builds the layout parse_name_db reads: version, count, two owner clubs and the check, then club,
// player and name for each entry. The entries are gathered first because the head carries their
// count.
std::vector<uint8_t> name_db_image()
{
    std::vector<uint8_t> entries;
    uint32_t count = 0;
    for (int32_t t = 0; t < LEAGUE_TEAMS; ++t)
        for (int32_t k = 0; k < MASKED_PLAYERS; ++k) {
            const league_player* p = masked(t, k) ? player_at(t, k) : nullptr;
            // A set bit whose name equals the built-in one needs no entry. Without the snapshot
            // that cannot be judged, so every masked name is kept.
            if (!p || (original_names_loaded && !player_name_altered(t, k))) continue;
            entries.push_back(static_cast<uint8_t>(t));
            entries.push_back(static_cast<uint8_t>(k));
            uint8_t name[PLAYER_NAME_SIZE] = {};
            std::memcpy(name, player_name(p), PLAYER_NAME_SIZE - 1); // the field always ends in a NUL
            entries.insert(entries.end(), name, name + PLAYER_NAME_SIZE);
            ++count;
        }
    std::vector<uint8_t> out;
    put_u16(out, NAME_DB_VERSION);
    put_u16(out, count);
    // An owner of -1 is stored as 0xFF and comes back as -1 through the parser's int8_t cast.
    out.push_back(static_cast<uint8_t>(slide_db_owner.teams[0]));
    out.push_back(static_cast<uint8_t>(slide_db_owner.teams[1]));
    // Low half first: a check of 0x12345678 is stored as bytes 78 56 34 12.
    put_u16(out, slide_db_owner.check & 0xFFFF);
    put_u16(out, slide_db_owner.check >> 16);
    out.insert(out.end(), entries.begin(), entries.end());
    return out;
}

bool parse_name_db(const uint8_t* data, size_t size, std::vector<EditedName>& names, SlideDbOwner& owner,
                   std::string* fault)
{
    if (!data || size < NAME_DB_HEAD_BYTES)
        return refuse(fault, "the file holds " + std::to_string(data ? size : 0) + " bytes, fewer than its head's " +
                                 std::to_string(NAME_DB_HEAD_BYTES));
    if (get_u16(data) != NAME_DB_VERSION)
        return refuse(fault, "its version is " + std::to_string(get_u16(data)) + ", not " +
                                 std::to_string(NAME_DB_VERSION));
    const uint32_t count = get_u16(data + 2);
    // Bounding the count first keeps the size sum below within range.
    if (count > LEAGUE_TEAMS * MASKED_PLAYERS)
        return refuse(fault, "it counts " + std::to_string(count) + " names, more than the " +
                                 std::to_string(LEAGUE_TEAMS * MASKED_PLAYERS) + " players with a bit");
    if (size != NAME_DB_HEAD_BYTES + NAME_DB_ENTRY_BYTES * count)
        return refuse(fault, "the file holds " + std::to_string(size) + " bytes, not the " +
                                 std::to_string(NAME_DB_HEAD_BYTES + NAME_DB_ENTRY_BYTES * count) + " of its " +
                                 std::to_string(count) + " names");
    const int8_t home = static_cast<int8_t>(data[4]), away = static_cast<int8_t>(data[5]);
    // Either both clubs are -1 or both are real; a mixed pair is refused. Loading relies on this
    // when it tests only the first club.
    const bool no_owner = home == -1 && away == -1;
    const bool owned = home >= 0 && home < LEAGUE_TEAMS && away >= 0 && away < LEAGUE_TEAMS;
    if (!no_owner && !owned)
        return refuse(fault, "the training edits belong to clubs " + std::to_string(home) + " and " +
                                 std::to_string(away) + ", not two clubs or none");
    std::vector<EditedName> read;
    bool seen[LEAGUE_TEAMS][MASKED_PLAYERS] = {};
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = data + NAME_DB_HEAD_BYTES + NAME_DB_ENTRY_BYTES * i;
        const std::string entry = "name " + std::to_string(i);
        if (e[0] >= LEAGUE_TEAMS || e[1] >= MASKED_PLAYERS)
            return refuse(fault, entry + " is for club " + std::to_string(e[0]) + "'s player " + std::to_string(e[1]) +
                                     ", out of range");
        if (seen[e[0]][e[1]])
            return refuse(fault, entry + " names club " + std::to_string(e[0]) + "'s player " + std::to_string(e[1]) +
                                     " a second time");
        if (!printable_name(e + 2)) return refuse(fault, entry + " is not printable text ended within its field");
        seen[e[0]][e[1]] = true;
        EditedName n{e[0], e[1], {}};
        std::memcpy(n.name, e + 2, PLAYER_NAME_SIZE);
        read.push_back(n);
    }
    // Reached only when every entry has passed, so names and owner change together or not at all.
    names.swap(read);
    owner = {{home, away}, get_u16(data + 6) | get_u16(data + 8) << 16};
    return true;
}

bool save_name_edits()
{
    const bool masks = save_delta_db();
    const std::vector<uint8_t> image = name_db_image();
    // The name file is written even if the masks failed, because the call stands before the &&;
    // success still needs both.
    return host_replace_file(database_file_path(NAME_DB_FILE), image.data(), image.size()) && masks;
}

void load_database_files()
{
    // The masks must be in memory before the names are applied, since masked() decides which of
    // them count.
    load_delta_db();
    // The built-in names are taken before any edit comes back over them.
    if (!original_names_loaded) load_original_names();
    std::vector<uint8_t> bytes;
    size_t size = 0;
    std::vector<EditedName> names;
    SlideDbOwner owner{};
    const std::string path = database_file_path(NAME_DB_FILE);
    if (!read_small_file(path, bytes, size, NAME_DB_MOST_BYTES)) return;
    std::string fault;
    if (!parse_name_db(bytes.data(), size, names, owner, &fault)) {
        report_refused_file("load_database_files", path, fault + "; no edited name comes back");
        return;
    }
    // A name whose bit the masks do not carry was not committed with them.
    for (const EditedName& n : names) {
        league_team* club = league_team_at(n.team);
        if (club && club->players[n.player] && masked(n.team, n.player)) set_player_name(club->players[n.player], n.name);
    }
    slide_db_owner = owner;
    if (owner.teams[0] >= 0) load_slide_db(owner.teams[0], owner.teams[1], owner.check);
}

// Reads builtin_league directly. Missing clubs and players get an empty string, and longer names
// are cut to fit the field.
void load_original_names()
{
    for (int32_t t = 0; t < LEAGUE_TEAMS; ++t)
        for (int32_t k = 0; k < SQUAD_POSITIONS; ++k) {
            const league_team* club = builtin_league.teams[t];
            const league_player* p = club ? club->players[k] : nullptr;
            std::snprintf(original_names[t][k], PLAYER_NAME_SIZE, "%s", p ? player_name(p) : "");
        }
    original_names_loaded = 1;
}

// False for a missing player, and for everyone until the snapshot is taken.
bool player_name_altered(int32_t team, int32_t index)
{
    const league_player* p = player_at(team, index);
    return p && original_names_loaded && std::strncmp(player_name(p), original_names[team][index], PLAYER_NAME_SIZE) != 0;
}

// Looks at players first up to but not including end. A negative end means the whole squad, and
// both bounds are clamped, so an empty range gives false.
bool team_has_altered_names(int32_t team, int32_t first, int32_t end)
{
    if (end < 0) end = SQUAD_POSITIONS;
    if (first < 0) first = 0;
    if (end > SQUAD_POSITIONS) end = SQUAD_POSITIONS;
    for (int32_t k = first; k < end; ++k)
        if (player_name_altered(team, k)) return true;
    return false;
}

// Changes memory only; the files keep the edit until save_name_edits runs.
void restore_player_name(int32_t team, int32_t index)
{
    const league_team* club = league_team_at(team);
    if (!original_names_loaded || !club || index < 0 || index >= SQUAD_POSITIONS || !club->players[index]) return;
    set_player_name(club->players[index], original_names[team][index]);
    // Clears just this player's bit: index 2 turns mask 7 into 3. The guard keeps unmasked players
    // from touching the mask.
    if (index < MASKED_PLAYERS) team_name_change_buffer[team] = static_cast<uint16_t>(team_name_change_buffer[team] & ~(1u << index));
}

void restore_team_player_names(int32_t team)
{
    for (int32_t k = 0; k < SQUAD_POSITIONS; ++k) restore_player_name(team, k);
}

// Lands exactly on the target rather than passing it: from 10 towards 3 by 4 gives 6, then 3. The
// step must be positive to make progress.
int32_t approach_value(int32_t value, int32_t target, int32_t step)
{
    const int32_t d = target - value;
    if (d <= step && d >= -step) return target;
    return d > 0 ? value + step : value - step;
}

void reset_match_setup()
{
    // The club numbers here and the team records below must name the same two clubs, 0 and 9.
    game_settings.home_team = 0;
    game_settings.away_team = 9;
    team_records[0].club = team_records[0].club_sheet = league_team_at(0);
    team_records[1].club = team_records[1].club_sheet = league_team_at(9);
    clear_competition_teams();
}

// Forgets the state in memory and leaves the files alone. With the flag cleared, the next
// load_database_files takes the snapshot again.
void reset_database_files()
{
    std::memset(team_name_change_buffer, 0, sizeof team_name_change_buffer);
    std::memset(original_names, 0, sizeof original_names);
    original_names_loaded = 0;
    slide_db_owner = {{-1, -1}, 0};
}
