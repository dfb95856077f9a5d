/*
 * Turns formations and whole games into fixed-size byte records and back, and moves those records
 * to and from disk. Saving encodes into a buffer and hands it to host_replace_file. Loading goes
 * through read_whole, then a decoder that checks size and contents before it changes any state,
 * and a refused file is reported with its reason. Encoder and decoder must agree byte for byte:
 * the formation pair by writing and reading in the same order, the game pair by sharing the
 * offsets in game_at. A game covers game_settings, final8_state and competition_state.
 */
#include "frontend/saved_files.h"

#include "frontend/competition.h"
#include "frontend/competition_teams.h"
#include "frontend/final8_screen.h"
#include "frontend/front_end_state.h"
#include "frontend/pages.h"
#include "host/file_util.h"
#include "host/paths.h"
#include "league/game_settings.h"
#include "platform/files.h"
#include "platform/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

void put_i32(uint8_t* p, int32_t v)
{
    // The low byte goes first whatever the machine's own order: 0x12345678 is stored as 78 56 34
    // 12, and -1 as four bytes of FF.
    uint32_t u = static_cast<uint32_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
    p[2] = static_cast<uint8_t>(u >> 16);
    p[3] = static_cast<uint8_t>(u >> 24);
}

int32_t get_i32(const uint8_t* p)
{
    // Each byte is made unsigned 32-bit before the shift, since a top byte of 0x80 or more shifted
    // by 24 would not fit a signed int.
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

void put_u16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

uint16_t get_u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The whole file, read only when it is no larger than limit bytes: a larger
// one comes back with one byte more than the limit, so the caller refuses it
// without reading it all. A file that is there but cannot be read says why.
bool read_whole(const char* caller, const char* path, uint32_t limit, std::vector<uint8_t>& out)
{
    const std::string on_disk = saved_file_on_disk(path);
    // Never waits: a FIFO chosen in the browser is refused at once.
    std::string why;
    std::FILE* f = host_open_for_reading(on_disk, &why);
    if (!f) {
        // A file that is simply not there is no fault and gives a quiet false. errno has to be
        // read before another call can change it.
        if (!host_not_there(errno)) report_refused_file(caller, on_disk, why);
        return false;
    }
    out.resize(static_cast<size_t>(limit) + 1);
    size_t got = std::fread(out.data(), 1, out.size(), f);
    // Taken before fclose, which may set errno itself.
    const int err = std::ferror(f) ? errno : 0;
    std::fclose(f);
    // Cut to what was really read, so that the decoders' size check sees a short file as short.
    out.resize(got);
    if (err) report_refused_file(caller, on_disk, std::strerror(err));
    return err == 0;
}

// "the file holds N bytes, not the M of a <what>", or "longer than".
std::string size_fault(size_t size, uint32_t wanted, const char* what)
{
    // No size is named here, because read_whole stops one byte past the limit and the true length
    // is not known.
    if (size > wanted) return std::string("the file is longer than the ") + std::to_string(wanted) + " bytes of " + what;
    return "the file holds " + std::to_string(size) + " bytes, not the " + std::to_string(wanted) + " of " + what;
}

// Where the fields of a ".game" lie.
namespace game_at {
constexpr size_t VERSION = 0, QUARTER = 1, WEATHER = 2, PUSH = 3, SPEED = 4;
// OFFLOAD, BOUNCE, NAMES and MARK are each two bytes, one for each side, so the second side's
// offload is at 10. SPEED and RADAR take four bytes.
constexpr size_t PITCH_DETAIL = 8, OFFLOAD = 9, BOUNCE = 11, NAMES = 13, MARK = 15, LOGOS = 17, RADAR = 20;
constexpr size_t FINALISTS = 25, CONTROLLERS = 44; // the other settings lie from 33
// The competition record, from 164.
constexpr size_t FIXTURES = 164, SCORES = 196, WIN_FLAGS = 260, ROUND = 325, ORDER = 328;
constexpr size_t WINS = 348, DRAWS = 368, LOSSES = 388, POINTS_FOR = 408, POINTS_AGAINST = 448;
constexpr size_t KINDS = 488, ORDER_COUNT = 552;
} // namespace game_at

// The two CHOICES are counts, so the weather runs 0 to 4; the two LAST values are themselves
// allowed.
constexpr int32_t WEATHER_CHOICES = 5, SPEED_CHOICES = 3, NAME_DISPLAY_LAST = 4, LAST_ROUND = 23;

bool team_number(int32_t v) { return v >= 0 && v < 16; }
bool switch_value(uint8_t v) { return v <= 1; }

// Everything a ".game" puts back must lie in its range before any of it is:
// the first field that does not, or empty.
std::string game_fault(const uint8_t* b)
{
    using namespace game_at;
    auto out_of_range = [](const char* field, int64_t value) {
        return std::string(field) + " is " + std::to_string(value) + ", out of its range";
    };
    // Nothing here checks the length, and the last field read ends at byte 555, so decode_game
    // compares the size before calling.
    if (b[VERSION] != 1) return "its version is " + std::to_string(b[VERSION]) + ", not 1";
    if (b[WEATHER] >= WEATHER_CHOICES) return out_of_range("the weather", b[WEATHER]);
    if (!switch_value(b[PUSH])) return out_of_range("the push-in-the-back rule", b[PUSH]);
    if (get_i32(b + SPEED) < 0 || get_i32(b + SPEED) >= SPEED_CHOICES)
        return out_of_range("the game speed", get_i32(b + SPEED));
    for (size_t at : {PITCH_DETAIL, OFFLOAD, OFFLOAD + 1, BOUNCE, BOUNCE + 1, MARK, MARK + 1, LOGOS})
        if (!switch_value(b[at])) return out_of_range(("the option at byte " + std::to_string(at)).c_str(), b[at]);
    // As unsigned, a negative value becomes a huge one, so a single comparison refuses both ends;
    // the order count below is tested the same way.
    if (static_cast<uint32_t>(get_i32(b + RADAR)) > 1) return out_of_range("the radar", get_i32(b + RADAR));
    // Name displays run 1..4; 0 is the first run's value, before the
    // options screen has ever been left, and the game must load its own save.
    for (size_t at : {NAMES, NAMES + 1})
        if (static_cast<int8_t>(b[at]) < 0 || static_cast<int8_t>(b[at]) > NAME_DISPLAY_LAST)
            return out_of_range(at == NAMES ? "the home name display" : "the away name display",
                                static_cast<int8_t>(b[at]));
    for (size_t i = 0; i < 16; ++i)
        if (!team_number(b[FINALISTS + i]))
            return out_of_range(("Final 8 place " + std::to_string(i + 1)).c_str(), b[FINALISTS + i]);
    for (int32_t i = 0; i < CONTROLLER_RECORDS; ++i) {
        const int32_t team = get_i32(b + CONTROLLERS + 4 * i);
        if (team < -1 || team > 15) return out_of_range(("controller " + std::to_string(i) + "'s team").c_str(), team);
    }
    // The teams lie in pairs, so byte i belongs to fixture i / 2: byte 5 is the second team of
    // fixture 2. They are read as signed, and a byte of 255 is refused as -1.
    for (size_t i = 0; i < 2 * FIXTURE_PAIRS; ++i)
        if (!team_number(static_cast<int8_t>(b[FIXTURES + i])))
            return out_of_range(("fixture " + std::to_string(i / 2) + "'s team").c_str(),
                                static_cast<int8_t>(b[FIXTURES + i]));
    for (size_t i = 0; i < 16; ++i)
        if (!team_number(b[ORDER + i]))
            return out_of_range(("team order place " + std::to_string(i)).c_str(), b[ORDER + i]);
    if (b[ROUND] > LAST_ROUND) return out_of_range("the round", b[ROUND]);
    if (static_cast<uint32_t>(get_i32(b + ORDER_COUNT)) > 16)
        return out_of_range("the order count", static_cast<uint32_t>(get_i32(b + ORDER_COUNT)));
    return {};
}

} // namespace

uint8_t game_loaded;

std::string saved_file_on_disk(const char* path)
{
    // An absolute path is matched without regard to case as well, from the
    // root down, so that a name the game builds finds the file as listed.
    if (path && (path[0] == '/' || (path[0] == '\\' && path[1] != '\\'))) return host_resolve_path("/", path + 1);
    // Everything else is looked up below the user's directory, including a name that starts with
    // two backslashes.
    return host_resolve_path(host_user_dir(), path);
}

int32_t file_exists_flag(const char* path)
{
    std::FILE* f = host_open_for_reading(saved_file_on_disk(path));
    if (!f) return 0;
    std::fclose(f);
    return 1;
}

int32_t next_free_numbered_name(const char* stem)
{
    const char* dir = user_settings.data_directory;
    // The length is bounded by the array, so a directory that fills it without a closing zero is
    // still read correctly.
    size_t len = strnlen(dir, sizeof user_settings.data_directory);
    bool ends_in_separator = len > 0 && (dir[len - 1] == '\\' || dir[len - 1] == '/');
    std::string base(dir, len);
    if (!ends_in_separator) base += '\\';
    for (int32_t n = 0; n <= 998; ++n) {
        char tail[64];
        std::snprintf(tail, sizeof tail, "%03d.", n);
        // The stem serves as name and extension: "game" with n = 7 gives "game007.game".
        std::string name = base + stem + tail + stem;
        if (!file_exists_flag(name.c_str())) return n;
    }
    // With 000 to 998 all taken the answer is 0 as well, the same as when 000 is free.
    return 0;
}

void encode_formation(const TeamLineup& record, uint8_t out[FORMATION_FILE_SIZE])
{
    // Written field by field, so that neither padding nor the machine's byte order reaches the
    // file. zone_y comes before zone_x, and decode_formation must keep that order. The caller's
    // buffer has to hold FORMATION_FILE_SIZE bytes.
    uint8_t* p = out;
    put_i32(p, record.version);
    p += 4;
    std::memcpy(p, record.name, LINEUP_NAME_SIZE);
    p += LINEUP_NAME_SIZE;
    for (int32_t v : record.zone_y) {
        put_i32(p, v);
        p += 4;
    }
    for (int32_t v : record.zone_x) {
        put_i32(p, v);
        p += 4;
    }
    for (const LineupEntry& e : record.entries) {
        for (int32_t v : {e.player, e.setting1, e.setting2, e.x, e.y}) {
            put_i32(p, v);
            p += 4;
        }
    }
}

bool decode_formation(const uint8_t* bytes, uint32_t size, TeamLineup& record, std::string* fault)
{
    std::string unused;
    // The caller may pass no fault string; the reason then goes into a local one and is lost.
    std::string& why = fault ? *fault : unused;
    if (size != FORMATION_FILE_SIZE) {
        why = size_fault(size, FORMATION_FILE_SIZE, "a formation");
        return false;
    }
    if (get_i32(bytes) != 1) {
        why = "its version is " + std::to_string(get_i32(bytes)) + ", not 1";
        return false;
    }
    // Read into a local copy first, so that a refused file leaves the caller's record as it was.
    TeamLineup read{};
    const uint8_t* p = bytes;
    read.version = get_i32(p);
    p += 4;
    std::memcpy(read.name, p, LINEUP_NAME_SIZE);
    p += LINEUP_NAME_SIZE;
    for (int32_t& v : read.zone_y) {
        v = get_i32(p);
        p += 4;
    }
    for (int32_t& v : read.zone_x) {
        v = get_i32(p);
        p += 4;
    }
    for (LineupEntry& e : read.entries) {
        // Pointers, where encode_formation lists values, because these loops have to write into
        // the entry itself.
        for (int32_t* v : {&e.player, &e.setting1, &e.setting2, &e.x, &e.y}) {
            *v = get_i32(p);
            p += 4;
        }
    }
    why = lineup_fault(read);
    if (!why.empty()) return false;
    record = read;
    return true;
}

int32_t save_formation_file(const char* path, const TeamLineup& record)
{
    uint8_t buffer[FORMATION_FILE_SIZE];
    encode_formation(record, buffer);
    return host_replace_file(saved_file_on_disk(path), buffer, sizeof buffer) ? 1 : 0;
}

int32_t load_formation_file(const char* path, TeamLineup& record)
{
    std::vector<uint8_t> bytes;
    // read_whole has already reported a failed read, so only faults of content are reported below.
    if (!read_whole("load_formation_file", path, FORMATION_FILE_SIZE, bytes)) return 0;
    std::string fault;
    if (decode_formation(bytes.data(), static_cast<uint32_t>(bytes.size()), record, &fault)) return 1;
    report_refused_file("load_formation_file", saved_file_on_disk(path), fault);
    return 0;
}

void encode_game(uint8_t out[GAME_FILE_SIZE])
{
    using namespace game_at;
    const GameSettings& g = game_settings;
    const CompetitionState& c = competition_state;
    std::memset(out, 0, GAME_FILE_SIZE); // the bytes no field uses stay 0
    out[VERSION] = 1;
    out[QUARTER] = static_cast<uint8_t>(g.quarter_length);
    out[WEATHER] = g.weather;
    out[PUSH] = g.push_in_back;
    put_i32(out + SPEED, static_cast<int32_t>(g.game_speed));
    out[PITCH_DETAIL] = g.pitch_quality;
    for (int32_t side = 0; side < 2; ++side) {
        const TeamOptions& o = g.team_options[side];
        out[OFFLOAD + side] = o.auto_offload;
        out[BOUNCE + side] = o.auto_bounce;
        out[NAMES + side] = o.name_display;
        out[MARK + side] = o.intercept_circle;
    }
    out[LOGOS] = g.pitch_logos;
    put_i32(out + RADAR, g.radar);
    // Places 1 to 16 of the Final 8 selection, finalists first; a place
    // holding no club is written as the club that holds it at the start.
    for (int32_t p = 0; p < FINAL8_PLACES; ++p) {
        const int32_t team = final8_state.teams[p];
        // game_fault refuses a team outside 0 to 15, so writing an empty place as it stands would
        // make the save unloadable. Place 5 (p = 4) without a club is written as 4.
        out[FINALISTS + p] = static_cast<uint8_t>(team_number(team) ? team : p);
    }
    for (int32_t i = 0; i < CONTROLLER_RECORDS; ++i) put_i32(out + CONTROLLERS + 4 * i, g.controller_team_table[i]);
    for (int32_t i = 0; i < FIXTURE_PAIRS; ++i) {
        for (int32_t side = 0; side < 2; ++side) {
            out[FIXTURES + 2 * i + side] = static_cast<uint8_t>(c.fixtures[i][side]);
            // Four bytes a fixture, two a side: fixture 3, side 1 lies at 196 + 12 + 2 = 210.
            put_u16(out + SCORES + 4 * i + 2 * side, c.scores[i][side]);
            put_u16(out + WIN_FLAGS + 4 * i + 2 * side, c.win_flags[i][side]);
        }
    }
    out[ROUND] = c.round;
    std::memcpy(out + ORDER, c.order, sizeof c.order);
    // These arrays are copied whole, so their size in CompetitionState is part of the file's
    // layout: wins has the 20 bytes from 348 to 367 before draws begins.
    std::memcpy(out + WINS, c.wins, sizeof c.wins);
    std::memcpy(out + DRAWS, c.draws, sizeof c.draws);
    std::memcpy(out + LOSSES, c.losses, sizeof c.losses);
    for (int32_t i = 0; i < LADDER_ENTRIES; ++i) {
        put_u16(out + POINTS_FOR + 2 * i, c.points_for[i]);
        put_u16(out + POINTS_AGAINST + 2 * i, c.points_against[i]);
    }
    for (int32_t t = 0; t < 16; ++t) put_i32(out + KINDS + 4 * t, static_cast<int32_t>(c.kinds[t]));
    put_i32(out + ORDER_COUNT, static_cast<int32_t>(c.order_count));
}

bool decode_game(const uint8_t* b, uint32_t size, std::string* fault)
{
    using namespace game_at;
    std::string why = size == GAME_FILE_SIZE ? game_fault(b) : size_fault(size, GAME_FILE_SIZE, "a saved game");
    if (!why.empty()) {
        if (fault) *fault = why;
        return false;
    }
    // Nothing was touched before this point, and nothing after it can fail, so a game is taken
    // over whole or not at all. Settings the file does not carry keep their present values.
    GameSettings& g = game_settings;
    g.quarter_length = static_cast<int8_t>(b[QUARTER]);
    g.weather = b[WEATHER];
    g.push_in_back = b[PUSH];
    g.game_speed = static_cast<uint32_t>(get_i32(b + SPEED));
    g.pitch_quality = b[PITCH_DETAIL];
    for (int32_t side = 0; side < 2; ++side) {
        TeamOptions& o = g.team_options[side];
        o.auto_offload = b[OFFLOAD + side];
        o.auto_bounce = b[BOUNCE + side];
        o.name_display = b[NAMES + side];
        o.intercept_circle = b[MARK + side];
    }
    g.pitch_logos = b[LOGOS];
    g.radar = static_cast<uint8_t>(get_i32(b + RADAR));
    for (int32_t p = 0; p < FINAL8_PLACES; ++p) final8_state.teams[p] = b[FINALISTS + p];
    for (int32_t i = 0; i < CONTROLLER_RECORDS; ++i) g.controller_team_table[i] = get_i32(b + CONTROLLERS + 4 * i);
    // Built apart from zeros, so that a competition field the file does not carry ends up 0 and
    // not left over from the last competition.
    CompetitionState c{};
    for (int32_t i = 0; i < FIXTURE_PAIRS; ++i) {
        for (int32_t side = 0; side < 2; ++side) {
            c.fixtures[i][side] = static_cast<int8_t>(b[FIXTURES + 2 * i + side]);
            c.scores[i][side] = get_u16(b + SCORES + 4 * i + 2 * side);
            c.win_flags[i][side] = get_u16(b + WIN_FLAGS + 4 * i + 2 * side);
        }
    }
    c.round = b[ROUND];
    std::memcpy(c.order, b + ORDER, sizeof c.order);
    std::memcpy(c.wins, b + WINS, sizeof c.wins);
    std::memcpy(c.draws, b + DRAWS, sizeof c.draws);
    std::memcpy(c.losses, b + LOSSES, sizeof c.losses);
    for (int32_t i = 0; i < LADDER_ENTRIES; ++i) {
        c.points_for[i] = get_u16(b + POINTS_FOR + 2 * i);
        c.points_against[i] = get_u16(b + POINTS_AGAINST + 2 * i);
    }
    for (int32_t t = 0; t < 16; ++t) {
        const uint32_t kind = static_cast<uint32_t>(get_i32(b + KINDS + 4 * t));
        // A club the selection screen was still choosing when saved is the computer's.
        c.kinds[t] = kind == KIND_CHOOSING ? KIND_COMPUTER : kind;
    }
    c.order_count = static_cast<uint32_t>(get_i32(b + ORDER_COUNT));
    competition_state = c;
    return true;
}

int32_t save_game_file(const char* path)
{
    uint8_t buffer[GAME_FILE_SIZE];
    encode_game(buffer);
    return host_replace_file(saved_file_on_disk(path), buffer, sizeof buffer) ? 1 : 0;
}

int32_t load_game_file(const char* path)
{
    // Both are set before the file is read, so they change even when the load is refused; the
    // settings and the competition do not.
    front_end_state.page = first_page;
    game_loaded = 0;
    std::vector<uint8_t> bytes;
    if (!read_whole("load_game_file", path, GAME_FILE_SIZE, bytes)) return 0;
    std::string fault;
    if (decode_game(bytes.data(), static_cast<uint32_t>(bytes.size()), &fault)) return 1;
    report_refused_file("load_game_file", saved_file_on_disk(path), fault);
    return 0;
}
