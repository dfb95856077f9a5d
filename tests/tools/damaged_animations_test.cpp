// Every animation of the built data set, damaged one way at a time, each a
// way that would hold a match for good (each other value of a header flag;
// the root's travel gone, reversed or turned across; the root without
// position keys; the animation cut to one frame, to two, to half its frames
// or to exactly the frames its rows' events need; the standing man's idle in
// its place, where its rows fire an event past their first frame; the next
// file of its kind of motion in its place): either the game refuses it as it
// builds the animation table, naming the file, or it plays a short match to
// full time without its stall guard acting (a match whose guard ends a wait,
// saying "stall" on standard error, is held). The part names the match's
// seed after an @ (15 by default) and, after a colon, any of its settings
// (fights level, difficulty, quarter length, interchange size, weather:
// "@41:fights=100,minutes=2"); the sweep prints the rows its match plays.
// The part may put a person on a side, played as matchrun plays him
// (tools/matchrun/person_match.h): the one who presses a round of keys from
// tick 300 (matchrun's --person 300), or the one who plays as
// doc/controls.md teaches, as he is or running on from his side's marks or
// keeping his man ("@41:person=runs-on,side=away"), so that the rows only a
// person's play reaches are swept too.
//
// Each file is read damaged as the table reads it. Those the table takes
// are played damaged in the short match, each as if it were damaged from
// the start, but without playing the ticks that cannot differ: a match with
// files damaged is the undamaged match (the same digests, tick for tick) up
// to the first tick that any of them moves, so it is forked from the
// undamaged match there. All the files taken with one damage are first
// played so together, the men whose records move first name the files they
// were playing, which play on alone (a group with no such man is split),
// and the rest go on together from that tick, until they reach full time
// as the undamaged match does. The damages of one part share the undamaged
// match, played once, and a damage that leaves a file as another damage
// left it is played once. The suite runs the sweep in parts, a display path
// and a few damages each (soak.damaged_animations_*, which set
// KOB_DAMAGED_ANIMATIONS to "<path>/<damage>,<damage>..."); without that
// setting the test is skipped.
#include "host/host_test_hooks.h"
#include "match/headless_match.h"
#include "matchrun/person_match.h"
#include "model/anim_table.h"
#include "model/paf.h"
#include "platform/app_state.h"
#include "platform/files.h"
#include "players/anim_names.h"
#include "players/contact_tables.h"
#include "support/command_output.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The short match: seed 15, one minute a quarter and the default settings,
// unless the part names others. Seed 15 plays running pick-ups (with a
// separate ball one held it for good) and a centre bounce's set-up, where
// the men walk backwards (one whose walk carried nobody held it).
MatchRunSettings g_settings = [] {
    MatchRunSettings s;
    s.seed = 15;
    s.quarter_minutes = 1;
    return s;
}();
// The cap on a match's ticks: a one-minute-quarter match ends in some 8,000.
constexpr int32_t kTickCapPerMinute = 30000;

// The person on a side, if the part names one (none: both sides the
// computer's), and what the playing person did (kept, not looked at).
PersonMatch g_person;
PersonRecord g_person_record;

// The persons a part may name ("person=plays"), each as matchrun's options
// put him: --person 300, --person-plays, and --person-plays with
// --person-runs-on or --person-keeps-his-man.
struct NamedPerson {
    const char* name;
    void (*set)(PersonMatch& p);
};
const NamedPerson kNamedPersons[] = {
    {"presses", [](PersonMatch& p) { p.presses_from = 300; }},
    {"plays", [](PersonMatch& p) { p.plays = true; }},
    {"runs-on", [](PersonMatch& p) { p.plays = p.runs_on = true; }},
    {"keeps-his-man", [](PersonMatch& p) { p.plays = true, p.takes_over = false; }},
};

// The settings a part may name after its seed ("@41:fights=100,minutes=2"),
// each with its bounds, as matchrun takes them; and the person and his side
// by name ("person=plays,side=away").
struct NamedSetting {
    const char* name;
    int32_t low, high;
    void (*set)(MatchRunSettings& s, int32_t v);
    bool ends_only = false; // low or high, nothing between
};
const NamedSetting kNamedSettings[] = {
    {"fights", 0, 100, [](MatchRunSettings& s, int32_t v) { s.fights_level = v; }},
    {"difficulty", 0, 100, [](MatchRunSettings& s, int32_t v) { s.difficulty = static_cast<uint32_t>(v); }},
    {"minutes", 1, 20, [](MatchRunSettings& s, int32_t v) { s.quarter_minutes = v; }},
    {"interchange", 4, 6, [](MatchRunSettings& s, int32_t v) { s.interchange_players = static_cast<uint8_t>(v); },
     true},
    {"weather", 0, 3, [](MatchRunSettings& s, int32_t v) { s.weather = static_cast<uint8_t>(v); }},
};

// The match's settings as the part names them: "" when taken, else why not.
std::string read_settings(const std::string& text, MatchRunSettings& s)
{
    for (size_t at = 0; at < text.size();) {
        const size_t comma = std::min(text.find(',', at), text.size());
        const std::string item = text.substr(at, comma - at);
        at = comma + 1;
        const size_t eq = item.find('=');
        const std::string key = item.substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : item.substr(eq + 1);
        if (key == "person") {
            const NamedPerson* person = nullptr;
            for (const NamedPerson& n : kNamedPersons)
                if (value == n.name) person = &n;
            if (!person) return "person is presses, plays, runs-on or keeps-his-man, not \"" + value + "\"";
            person->set(g_person);
            continue;
        }
        if (key == "side") {
            if (value != "home" && value != "away") return "side is home or away, not \"" + value + "\"";
            g_person.side = value == "home" ? -1 : 1;
            continue;
        }
        const NamedSetting* found = nullptr;
        for (const NamedSetting& n : kNamedSettings)
            if (key == n.name) found = &n;
        if (!found)
            return "no setting is named \"" + key + "\" (fights, difficulty, minutes, interchange, weather, person, side)";
        char* end = nullptr;
        const long v = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end || v < found->low || v > found->high ||
            (found->ends_only && v != found->low && v != found->high))
            return std::string(found->name) + " is " + std::to_string(found->low) + (found->ends_only ? " or " : " to ") +
                   std::to_string(found->high) + ", not \"" + value + "\"";
        found->set(s, static_cast<int32_t>(v));
    }
    return "";
}

std::string person_text()
{
    const PersonMatch& p = g_person;
    if (p.presses_from < 0 && !p.plays) return "";
    const char* kind = !p.plays ? "presses" : p.runs_on ? "runs-on" : !p.takes_over ? "keeps-his-man" : "plays";
    return std::string(", person ") + kind + " on the " + (p.side < 0 ? "home" : "away") + " side";
}

std::string settings_text(const MatchRunSettings& s)
{
    return "seed " + std::to_string(s.seed) + " (fights " + std::to_string(s.fights_level) + ", difficulty " +
           std::to_string(s.difficulty) + ", " + std::to_string(s.quarter_minutes) + "-minute quarters, interchange " +
           std::to_string(s.interchange_players) + ", weather " + std::to_string(s.weather) + person_text() + ")";
}

struct GameExit {
    int code;
};
void throw_game_exit(int code) { throw GameExit{code}; }

uint32_t u32_at(const Bytes& b, size_t at)
{
    uint32_t v;
    std::memcpy(&v, &b[at], 4);
    return v;
}

// Where the root's position keys lie in an animation file, and how many.
struct RootKeys {
    size_t at = 0;
    uint32_t count = 0;
};

RootKeys root_keys(const Bytes& b)
{
    const size_t tracks = b.at(0);
    size_t at = 5 + 16 * tracks;
    for (size_t t = 0; t < tracks; ++t)
        at += 20 * size_t(u32_at(b, 5 + 16 * t));
    return {at, u32_at(b, 9)};
}

// Each root key's travel (x across, z ahead) turned: x' = xx x + xz z,
// z' = zx x + zz z.
void turn_root(Bytes& b, float xx, float xz, float zx, float zz)
{
    const RootKeys r = root_keys(b);
    for (uint32_t k = 0; k < r.count; ++k) {
        float x, z;
        const size_t at = r.at + 16 * size_t(k);
        std::memcpy(&x, &b[at + 4], 4);
        std::memcpy(&z, &b[at + 12], 4);
        const float nx = xx * x + xz * z, nz = zx * x + zz * z;
        std::memcpy(&b[at + 4], &nx, 4);
        std::memcpy(&b[at + 12], &nz, 4);
    }
}

// The same travel a key for key as the file's own: only the sign of a zero
// changed, which the game's sums and products never see.
bool same_travel(const Bytes& a, const Bytes& b)
{
    const RootKeys r = root_keys(a);
    for (uint32_t k = 0; k < r.count; ++k)
        for (size_t v : {4, 12}) {
            float x, y;
            std::memcpy(&x, &a[r.at + 16 * size_t(k) + v], 4);
            std::memcpy(&y, &b[r.at + 16 * size_t(k) + v], 4);
            if (x != y) return false;
        }
    return true;
}

// The animation cut to its keys at frames 0 to n on every track (rotation
// and position keys alike), so that it lasts n frames; 0: to half its
// frames.
bool cut_to(Bytes& b, uint32_t frames)
{
    const size_t tracks = b.at(0);
    std::vector<uint32_t> rot(tracks), pos(tracks);
    for (size_t t = 0; t < tracks; ++t)
        rot[t] = u32_at(b, 5 + 16 * t), pos[t] = u32_at(b, 9 + 16 * t);
    if (frames == 0) {
        const RootKeys r = root_keys(b);
        const size_t last = r.count ? r.at + 16 * size_t(r.count - 1) : 5 + 16 * tracks + 20 * size_t(rot[0] - 1);
        frames = u32_at(b, last) / PAF_FRAME_US / 2;
    }
    const uint32_t end = frames * PAF_FRAME_US;
    Bytes out(b.begin(), b.begin() + 5 + static_cast<std::ptrdiff_t>(16 * tracks));
    size_t at = 5 + 16 * tracks;
    auto keep = [&](std::vector<uint32_t>& counts, size_t size) {
        for (size_t t = 0; t < tracks; ++t) {
            uint32_t kept = 0;
            for (uint32_t k = 0; k < counts[t]; ++k, at += size)
                if (u32_at(b, at) <= end) {
                    out.insert(out.end(), b.begin() + static_cast<std::ptrdiff_t>(at),
                               b.begin() + static_cast<std::ptrdiff_t>(at + size));
                    ++kept;
                }
            counts[t] = kept;
        }
    };
    keep(rot, 20);
    keep(pos, 16);
    for (size_t t = 0; t < tracks; ++t) {
        std::memcpy(&out[5 + 16 * t], &rot[t], 4);
        std::memcpy(&out[9 + 16 * t], &pos[t], 4);
    }
    const bool changed = out != b;
    b = std::move(out);
    return changed;
}

// What a damage may take from elsewhere: the standing man's idle of the same
// path, another file of the file's kind (none: empty), and the frames its
// rows' events need.
struct DamageInput {
    const Bytes& idle;
    const Bytes& kin;
    uint32_t needed_frames;
};

// The damages, each a change of the file; a file it leaves the same
// animation is not damaged by it.
struct Damage {
    const char* name;
    bool (*apply)(Bytes& b, const DamageInput& in); // false: the same animation
    // Only the files whose rows fire an event past their first frame: an
    // idle in an event's row.
    bool event_files_only;
};

const Damage kDamages[] = {
    {"root-motion", [](Bytes& b, const DamageInput&) { return b[3] = b[3] ? 0 : 1, true; }, false},
    {"separate-ball", [](Bytes& b, const DamageInput&) { return b[4] = b[4] ? 0 : 1, true; }, false},
    {"travel-gone",
     [](Bytes& b, const DamageInput&) {
         const Bytes was = b;
         turn_root(b, 0, 0, 0, 0);
         return !same_travel(was, b);
     },
     false},
    {"travel-reversed",
     [](Bytes& b, const DamageInput&) {
         const Bytes was = b;
         turn_root(b, -1, 0, 0, -1);
         return !same_travel(was, b);
     },
     false},
    {"travel-across",
     [](Bytes& b, const DamageInput&) {
         const Bytes was = b;
         turn_root(b, 0, 1, -1, 0);
         return !same_travel(was, b);
     },
     false},
    {"no-root-positions",
     [](Bytes& b, const DamageInput&) {
         const RootKeys r = root_keys(b);
         if (r.count == 0) return false;
         b.erase(b.begin() + static_cast<std::ptrdiff_t>(r.at), b.begin() + static_cast<std::ptrdiff_t>(r.at + 16 * size_t(r.count)));
         const uint32_t none = 0;
         std::memcpy(&b[9], &none, 4);
         return true;
     },
     false},
    {"cut-to-one-frame", [](Bytes& b, const DamageInput&) { return cut_to(b, 1); }, false},
    {"cut-to-two-frames", [](Bytes& b, const DamageInput&) { return cut_to(b, 2); }, false},
    {"cut-to-half", [](Bytes& b, const DamageInput&) { return cut_to(b, 0); }, false},
    {"an-idle-in-its-place",
     [](Bytes& b, const DamageInput& in) {
         const bool changed = b != in.idle;
         b = in.idle;
         return changed;
     },
     true},
    // Another file of its kind in its place (kind_of_row): the next of the
    // kind's files in name order, the last given the first's.
    {"another-of-its-kind",
     [](Bytes& b, const DamageInput& in) {
         if (in.kin.empty() || in.kin == b) return false;
         b = in.kin;
         return true;
     },
     false},
    // Cut to exactly the frames its rows' events need (one at least).
    {"cut-to-its-need", [](Bytes& b, const DamageInput& in) { return cut_to(b, std::max(in.needed_frames, 1u)); },
     false},
};

// The kinds of motion, by the rows that play them: a file's kind is its own
// row's (the first row that loads it). A row in none is a kind of its own.
// The stand with the ball (5) is an idle among the gaits.
struct KindRows {
    const char* kind;
    int first, last;
};
const KindRows kKinds[] = {
    {"idle", 0, 0},         {"gait", 1, 4},          {"idle", 5, 5},          {"gait", 6, 9},
    {"handball", 11, 20},   {"kick", 21, 24},        {"lying", 29, 30},       {"catch", 40, 45},
    {"slap", 46, 62},       {"fall", 96, 96},
    {"tackled", 111, 111},  {"turn", 121, 128},      {"tackled", 131, 139},   {"gait", 140, 140},
    {"kick", 142, 142},     {"step", 145, 146},      {"fall", 148, 151},      {"signal", 152, 191},
    {"gait", 193, 193},     {"idle", 194, 218},      {"jump", 219, 235},      {"kick", 237, 238},
    {"pick-up", 239, 241},  {"jump", 242, 244},      {"step", 257, 258},      {"jump", 259, 263},
    {"bump", 264, 272},     {"jump", 273, 280},      {"tackle", 281, 284},    {"injury", 285, 287},
    {"blow", 288, 311},     {"step", 312, 312},      {"lying", 313, 313},     {"step", 316, 316},
    {"celebration", 317, 330}, {"jump", 331, 354},   {"gesture", 355, 371},   {"step", 372, 373},
    {"bump", 375, 375},     {"kick", 377, 377},
};

std::string kind_of_row(int row)
{
    for (const KindRows& k : kKinds)
        if (row >= k.first && row <= k.last) return k.kind;
    return "row " + std::to_string(row);
}

// Every man's and official's slot, in a fixed order.
std::vector<const PlayerSlot*> all_slots()
{
    std::vector<const PlayerSlot*> out;
    for (const TeamRecord& t : team_records)
        for (const PlayerSlot& p : t.slots) out.push_back(&p);
    for (const PlayerSlot& u : official_slots) out.push_back(&u);
    return out;
}

// A man's state as the match moves him: where he is and goes, his speed,
// action and animations.
uint32_t slot_digest(const PlayerSlot& p)
{
    uint32_t h = 2166136261u;
    auto add = [&h](int64_t v) {
        for (int i = 0; i < 8; ++i, v >>= 8) h = (h ^ static_cast<uint8_t>(v)) * 16777619u;
    };
    for (const int64_t v : {int64_t(p.x), int64_t(p.y), int64_t(p.z), int64_t(p.x_frac), int64_t(p.y_frac),
                            int64_t(p.z_frac), int64_t(p.facing), int64_t(p.wanted_facing), int64_t(p.speed),
                            int64_t(p.speed_frac), int64_t(p.velocity_x), int64_t(p.velocity_y), int64_t(p.action),
                            int64_t(p.target_x), int64_t(p.target_y), int64_t(p.primary_animation),
                            int64_t(p.primary_position), int64_t(p.secondary_animation),
                            int64_t(p.secondary_position), int64_t(p.man_flags), int64_t(p.man_flags2),
                            int64_t(p.arrived)})
        add(v);
    return h;
}

// The undamaged match, tick by tick (entry 0 before the first tick): the
// game's digest of the match records, each man's own digest, the rows each
// plays (primary, secondary or 0) and the slot of the man with the ball.
struct MatchLog {
    std::vector<uint32_t> digests;
    std::vector<std::vector<uint32_t>> men;
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> rows;
    std::vector<int> holders;
};

void note_tick(MatchLog& log)
{
    std::vector<uint32_t> men;
    std::vector<std::pair<uint32_t, uint32_t>> rows;
    int holder = -1;
    const PlayerSlot* with_ball = match_globals.ball_holder ? match_globals.ball_holder : match_globals.umpire_with_ball;
    for (const PlayerSlot* p : all_slots()) {
        if (p == with_ball) holder = static_cast<int>(men.size());
        men.push_back(slot_digest(*p));
        rows.emplace_back(p->primary_animation, p->secondary_data ? p->secondary_animation : 0);
    }
    log.digests.push_back(headless_match_hash());
    log.men.push_back(std::move(men));
    log.rows.push_back(std::move(rows));
    log.holders.push_back(holder);
}

void start_short_match()
{
    clear_match_hooks();
    std::memset(key_state, 0, sizeof key_state);
    // The match as matchrun sets it up, with the person the part names (his
    // pad plugged in, the window's fades and camera) or none.
    g_person.record = g_person.plays ? &g_person_record : nullptr;
    g_person.first_plan = static_cast<int32_t>(g_settings.seed % PERSON_KICK_OUT_PLANS);
    g_person.window = g_person.plays;
    person_match_setup(g_person, g_settings);
}

// One tick of the match, as matchrun plays it; false once it is over (at
// full time, or left some other way) or at the cap.
bool step_short_match(int32_t& ticks)
{
    if (ticks >= kTickCapPerMinute * g_settings.quarter_minutes || headless_match_full_time()) return false;
    if (headless_match_over() && !headless_match_resume()) return false;
    person_match_before_tick(ticks);
    headless_match_tick();
    person_match_after_tick();
    ++ticks;
    return true;
}

class DamagedAnimations : public ::testing::Test {
protected:
    std::string path_name;
    uint32_t hardware = 1;
    std::vector<const Damage*> damages;
    fs::path kit, copy, folder;
    std::string folder_name, extension;

    void SetUp() override
    {
        const char* part = std::getenv("KOB_DAMAGED_ANIMATIONS");
        if (!part || !*part)
            GTEST_SKIP() << "the sweep runs in the suite's soak.damaged_animations_* parts";
        std::string p = part;
        const char* usage =
            "KOB_DAMAGED_ANIMATIONS is \"<hardware|software>/<damage>,<damage>...[@<seed>[:<setting>=<value>,...]]\"";
        if (const size_t at = p.find('@'); at != std::string::npos) {
            const size_t colon = std::min(p.find(':', at), p.size());
            const std::string seed = p.substr(at + 1, colon - at - 1);
            char* end = nullptr;
            g_settings.seed = static_cast<uint32_t>(std::strtoul(seed.c_str(), &end, 10));
            ASSERT_TRUE(!seed.empty() && !*end) << usage << "; the seed is \"" << seed << "\"";
            if (colon < p.size()) {
                const std::string why = read_settings(p.substr(colon + 1), g_settings);
                ASSERT_EQ(why, "") << usage;
            }
            p.resize(at);
        }
        const size_t slash = p.find('/');
        ASSERT_NE(slash, std::string::npos) << usage;
        path_name = p.substr(0, slash);
        ASSERT_TRUE(path_name == "hardware" || path_name == "software") << path_name;
        hardware = path_name == "hardware";
        std::vector<const Damage*> named;
        for (size_t at = slash + 1; at <= p.size();) {
            const size_t comma = std::min(p.find(',', at), p.size());
            const std::string name = p.substr(at, comma - at);
            const Damage* found = nullptr;
            for (const Damage& d : kDamages)
                if (name == d.name) found = &d;
            ASSERT_NE(found, nullptr) << "no damage is named " << name;
            named.push_back(found);
            at = comma + 1;
        }
        folder_name = hardware ? "pafs" : "safs";
        extension = hardware ? ".paf" : ".saf";
        // The build's data set, as the suite names it.
        const char* data = std::getenv("KOB99_DATA_DIR");
        kit = data && *data ? fs::path(data) : test_build_dir() / "data";
        // The data set again, every file a link to the build's own: one file
        // at a time is replaced by its damaged copy.
        copy = fs::temp_directory_path() / ("kob_damaged_animations_" + std::to_string(::getpid()));
        fs::remove_all(copy);
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(kit)) {
            const fs::path into = copy / fs::relative(e.path(), kit);
            if (e.is_directory())
                fs::create_directories(into);
            else
                fs::create_symlink(e.path(), into);
        }
        folder = copy / "3d display" / folder_name;
        host_set_exit_hook(throw_game_exit);
        host_set_data_dir(copy.string());
        if (animations_loaded()) free_animations();
        headless_match_load_data(hardware);
        damages = named;
    }
    void TearDown() override
    {
        if (damages.empty()) return;
        restore_all();
        host_set_data_dir("");
        host_set_exit_hook(nullptr);
        // The build's own table again, for whatever runs next.
        if (animations_loaded()) free_animations();
        headless_match_load_data(1);
        fs::remove_all(copy);
    }

    std::vector<std::string> files() const
    {
        std::vector<std::string> out;
        for (const fs::directory_entry& e : fs::directory_iterator(kit / "3d display" / folder_name))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    Bytes read(const std::string& file) const
    {
        const fs::path p = kit / "3d display" / folder_name / file;
        Bytes b(static_cast<size_t>(fs::file_size(p)));
        std::ifstream(p, std::ios::binary).read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(b.size()));
        return b;
    }
    void write(const std::string& file, const Bytes& b) const
    {
        fs::remove(folder / file);
        std::ofstream(folder / file, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    void restore(const std::string& file) const
    {
        fs::remove(folder / file);
        fs::create_symlink(kit / "3d display" / folder_name / file, folder / file);
    }
    void restore_all() const
    {
        for (const std::string& f : files())
            restore(f);
    }
    // The game's name of the file, as the refusal gives it.
    std::string game_name(const std::string& file) const
    {
        return "3d display\\" + folder_name + "\\" + file;
    }
    // The name the table gives the file ("L_run_nb.paf"), on either path.
    std::string stem_of(const std::string& file) const
    {
        return file.substr(0, file.size() - extension.size()) + ".paf";
    }

    // Builds the table from the copy as the game's start does: "" when it
    // is taken, else what the game said as it ended.
    std::string build_table()
    {
        if (animations_loaded()) free_animations();
        testing::internal::CaptureStderr();
        try {
            load_animations();
        } catch (const GameExit&) {
            free_animations(); // what was read before the refusal
            const std::string said = testing::internal::GetCapturedStderr();
            return said.empty() ? "(nothing said)" : said;
        }
        testing::internal::GetCapturedStderr();
        init_ball_contact_tables();
        return "";
    }

    // Reads the file as the table does, for each row that loads it: "" when
    // it is taken, else what the game said as it ended.
    std::string read_as_the_table_does(const std::string& file)
    {
        const std::string stem = stem_of(file);
        for (int r = 0; r < ANIM_PLAYED_ROWS; ++r) {
            if (!animation_file(r) || stem != animation_file(r)) continue;
            testing::internal::CaptureStderr();
            try {
                free_paf(load_row_animation(r));
            } catch (const GameExit&) {
                const std::string said = testing::internal::GetCapturedStderr();
                return said.empty() ? "(nothing said)" : said;
            }
            testing::internal::GetCapturedStderr();
        }
        return "";
    }
};

// True when a row that plays the file fires an event past its first frame.
bool fires_events_past_first_frame(const std::string& stem)
{
    for (int r = 0; r < ANIM_PLAYED_ROWS; ++r) {
        const int source = animation_source_row(r);
        const char* file = animation_file(source >= 0 ? source : r);
        if (file && stem == file && anim_row_frames_needed(r) > 1) return true;
    }
    return false;
}

// A header flag's other values, beside the flip the match plays: a
// root-motion flag above 1 is refused, every one; a separate-ball flag reads
// as 1, the flip's own, whatever its value but 0 (each of them is read so in
// the reader's own test; here a few, for each file).
void expect_other_flag_values(const std::string& name, const Bytes& whole, const std::string& damage_name)
{
    const bool root_motion = damage_name == "root-motion";
    const size_t at = root_motion ? 3 : 4;
    const char* why = nullptr;
    PafAnimation* one = nullptr;
    Bytes b = whole; // one copy, its flag byte changed in place
    if (!root_motion) {
        b[at] = 1;
        one = parse_paf(b.data(), static_cast<uint32_t>(b.size()), &why);
        ASSERT_NE(one, nullptr) << name << ": " << why;
    }
    for (int v = 2; v < 256; ++v) {
        if (!root_motion && v != 2 && v != 0x7F && v != 0x80 && v != 0xFF) continue;
        b[at] = static_cast<uint8_t>(v);
        PafAnimation* a = parse_paf(b.data(), static_cast<uint32_t>(b.size()), &why);
        if (root_motion) {
            EXPECT_EQ(a, nullptr) << name << " with a root-motion flag of " << v;
            if (!a) {
                EXPECT_EQ(std::string(why).rfind("the header's root-motion flag (byte 3) is " + std::to_string(v), 0), 0u) << why;
            }
        } else {
            EXPECT_NE(a, nullptr) << name << " with a separate-ball flag of " << v;
            if (a) {
                EXPECT_EQ(a->separate_ball, one->separate_ball) << name << " " << v;
                EXPECT_EQ(a->root_motion, one->root_motion) << name << " " << v;
                EXPECT_EQ(paf_length(a), paf_length(one)) << name << " " << v;
            }
        }
        free_paf(a);
    }
    free_paf(one);
}

// Puts the animations read from the damaged files into the table in the
// place of the rows' own (each own row its copy, the rows that share its
// data the same), as the table is built; and into the men who play one on
// their secondary channel.
void swap_in(const std::vector<const Bytes*>& damaged, const std::vector<std::string>& stems)
{
    std::map<const PafAnimation*, PafAnimation*> swapped;
    for (size_t i = 0; i < damaged.size(); ++i)
        for (int r = 0; r < ANIM_PLAYED_ROWS; ++r) {
            if (!animation_file(r) || stems[i] != animation_file(r)) continue;
            const char* why = nullptr;
            PafAnimation* a = parse_paf(damaged[i]->data(), static_cast<uint32_t>(damaged[i]->size()), &why);
            if (!a) {
                std::fprintf(stderr, "%s refused in the match's process: %s\n", stems[i].c_str(), why);
                std::_Exit(3);
            }
            swapped[animation_table[r].data] = a;
            animation_table[r].data = a;
        }
    for (int r = 0; r < ANIM_PLAYED_ROWS; ++r)
        if (const int source = animation_source_row(r); source >= 0)
            animation_table[r].data = animation_table[source].data;
    for (TeamRecord& t : team_records)
        for (PlayerSlot& p : t.slots)
            if (swapped.count(p.secondary_data)) p.secondary_data = swapped[p.secondary_data];
    for (PlayerSlot& u : official_slots)
        if (swapped.count(u.secondary_data)) u.secondary_data = swapped[u.secondary_data];
    forget_root_travel();
    init_ball_contact_tables();
}

// A fork of the match as it stands (or, at tick 0, before it is set up),
// with files damaged, played on. Alone, to full time or the cap; a group,
// only while it is the undamaged match: at the first tick it is not, the
// files of the men whose own records moved (or, none moving, of the man
// with the ball), as indices into the group. The words come back through a
// pipe.
struct ForkEnd {
    bool ended = false;   // the forked process ended normally
    int32_t status = 0;
    bool full_time = false;
    bool guard_acted = false; // the stall guard ended a wait: held
    int32_t ticks = 0;
    int32_t moved_at = -1; // a group's first tick not the undamaged match's
    std::vector<int32_t> moved, playing; // indices: the men's who moved, and every man's then
};

ForkEnd fork_on(int32_t ticks, bool start, const std::vector<const Bytes*>& damaged, const std::vector<std::string>& stems,
                const std::vector<std::string>& files, bool alone, const MatchLog& undamaged,
                const std::vector<std::string>& file_of_row)
{
    int pipe_ends[2];
    ForkEnd end;
    if (::pipe(pipe_ends) != 0) return end;
    std::fflush(stdout);
    std::fflush(stderr);
    // What the fork says on standard error goes to a file, shown once it has
    // ended and read: a wait that the match's stall guard ends is said there
    // ("stall"), and such a match counts as held.
    char said_path[] = "/tmp/kob_damaged_said_XXXXXX";
    const int said = ::mkstemp(said_path);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe_ends[0]);
        if (said >= 0) ::dup2(said, 2);
        swap_in(damaged, stems);
        // From the very start, the match is set up on the damaged table.
        if (start) start_short_match();
        std::vector<int32_t> out{0, 0, -1, 0, 0};
        auto files_of = [&](size_t tick, size_t slot, std::set<int32_t>& into, const MatchLog* now) {
            const auto& rows = now ? now->rows.back()[slot] : undamaged.rows[tick][slot];
            for (const uint32_t r : {rows.first, rows.second}) {
                if (r >= ANIM_PLAYED_ROWS) continue;
                const auto at = std::find(files.begin(), files.end(), file_of_row[r]);
                if (at != files.end()) into.insert(static_cast<int32_t>(at - files.begin()));
            }
        };
        while (step_short_match(ticks)) {
            if (alone) continue;
            const size_t t = size_t(ticks);
            if (t < undamaged.digests.size() && headless_match_hash() == undamaged.digests[t]) continue;
            out[2] = ticks;
            std::set<int32_t> moved, playing;
            if (t < undamaged.digests.size()) {
                MatchLog now;
                note_tick(now);
                for (size_t i = 0; i < now.men.back().size(); ++i) {
                    files_of(t - 1, i, playing, nullptr);
                    files_of(t, i, playing, nullptr);
                    if (now.men.back()[i] == undamaged.men[t][i]) continue;
                    files_of(t - 1, i, moved, nullptr);
                    files_of(t, i, moved, nullptr);
                    files_of(t, i, moved, &now);
                }
                if (moved.empty())
                    for (const int h : {undamaged.holders[t - 1], undamaged.holders[t]})
                        if (h >= 0) files_of(t, size_t(h), moved, nullptr), files_of(t - 1, size_t(h), moved, nullptr);
            }
            out[3] = static_cast<int32_t>(moved.size());
            out[4] = static_cast<int32_t>(playing.size());
            out.insert(out.end(), moved.begin(), moved.end());
            out.insert(out.end(), playing.begin(), playing.end());
            break;
        }
        out[0] = headless_match_full_time() ? 1 : 0;
        out[1] = ticks;
        const size_t bytes = out.size() * sizeof(int32_t);
        const bool written = ::write(pipe_ends[1], out.data(), bytes) == static_cast<ssize_t>(bytes);
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(written ? 0 : 4);
    }
    ::close(pipe_ends[1]);
    std::vector<int32_t> in;
    int32_t word;
    while (::read(pipe_ends[0], &word, sizeof word) == static_cast<ssize_t>(sizeof word)) in.push_back(word);
    ::close(pipe_ends[0]);
    int status = 0;
    const bool waited = pid >= 0 && ::waitpid(pid, &status, 0) == pid;
    if (said >= 0) {
        std::ifstream in_said(said_path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in_said)), std::istreambuf_iterator<char>());
        std::fputs(text.c_str(), stderr);
        end.guard_acted = text.find("stall") != std::string::npos;
        ::close(said);
        ::unlink(said_path);
    }
    if (!waited) return end;
    end.ended = WIFEXITED(status) && WEXITSTATUS(status) == 0 && in.size() >= 5;
    end.status = status;
    if (!end.ended) return end;
    end.full_time = in[0] != 0 && !end.guard_acted;
    end.ticks = in[1];
    end.moved_at = in[2];
    end.moved.assign(in.begin() + 5, in.begin() + 5 + in[3]);
    end.playing.assign(in.begin() + 5 + in[3], in.begin() + 5 + in[3] + in[4]);
    return end;
}

TEST_F(DamagedAnimations, EachIsRefusedByNameOrPlaysAShortMatchToFullTime)
{
    // The undamaged match, to full time, man by man.
    ASSERT_EQ(build_table(), "");
    MatchLog undamaged;
    int32_t ticks = 0;
    start_short_match();
    note_tick(undamaged);
    while (step_short_match(ticks))
        note_tick(undamaged);
    ASSERT_TRUE(headless_match_full_time()) << "the undamaged data set holds " << settings_text(g_settings);
    // The file each row plays on this path.
    std::vector<std::string> file_of_row(ANIM_ROW_COUNT);
    const std::string prefix = "3d display\\" + folder_name + "\\";
    for (int r = 0; r < ANIM_PLAYED_ROWS; ++r) {
        const std::string read = animation_file_read(r);
        if (read.rfind(prefix, 0) == 0) file_of_row[size_t(r)] = read.substr(prefix.size());
    }
    // The standing man's idle, the file of the rows that stand (STAND and
    // PLAYER_IDLE_SWAY).
    const Bytes idle = read(file_of_row[ANIM_STAND]);
    // Each file's kind, by its own row, and the frames its rows' events
    // need; the kinds' files in name order.
    std::map<std::string, std::string> kind_of_file;
    std::map<std::string, uint32_t> need_of_file;
    std::map<std::string, std::vector<std::string>> files_of_kind;
    for (int r = 0; r < ANIM_PLAYED_ROWS; ++r) {
        const std::string& f = file_of_row[size_t(r)];
        if (f.empty()) continue;
        if (!kind_of_file.count(f)) kind_of_file[f] = kind_of_row(animation_source_row(r) >= 0 ? animation_source_row(r) : r);
        need_of_file[f] = std::max(need_of_file[f], static_cast<uint32_t>(anim_row_frames_needed(r)));
    }
    for (const std::string& f : files())
        if (kind_of_file.count(f)) files_of_kind[kind_of_file[f]].push_back(f);
    auto kin_of = [&](const std::string& f) {
        if (!kind_of_file.count(f)) return std::string();
        const std::vector<std::string>& kin = files_of_kind[kind_of_file[f]];
        const auto at = std::find(kin.begin(), kin.end(), f);
        return kin.size() < 2 ? std::string() : at + 1 == kin.end() ? kin.front() : *(at + 1);
    };
    // The rows the undamaged match plays: the sweep damages the files of
    // these, in a match that plays them.
    std::set<uint32_t> played;
    for (const auto& tick : undamaged.rows)
        for (const auto& [primary, secondary] : tick) {
            played.insert(primary);
            if (secondary) played.insert(secondary);
        }
    std::printf("%s: the match plays %zu rows:", settings_text(g_settings).c_str(), played.size());
    for (const uint32_t r : played) std::printf(" %u", r);
    std::printf("\n");

    // Each file damaged each way, read as the table reads it: refused,
    // naming the file, or taken. A file damaged as another damage of the
    // part left it was read (and is played) there.
    struct Taken {
        std::string file, stem;
        Bytes bytes;
    };
    struct Tally {
        int refused = 0, unchanged = 0, repeated = 0, no_events = 0, forks = 0, alone = 0;
    };
    std::vector<std::vector<Taken>> taken(damages.size());
    std::vector<Tally> tally(damages.size());
    std::map<std::string, std::vector<Bytes>> damaged_before;
    for (size_t d = 0; d < damages.size(); ++d)
        for (const std::string& file : files()) {
            SCOPED_TRACE(file + ", " + damages[d]->name);
            const Bytes whole = read(file);
            const std::string name = damages[d]->name;
            if (name == "root-motion" || name == "separate-ball") expect_other_flag_values(game_name(file), whole, name);
            if (damages[d]->event_files_only && !fires_events_past_first_frame(stem_of(file))) {
                ++tally[d].no_events;
                continue;
            }
            Bytes damaged = whole;
            const std::string kin = kin_of(file);
            const Bytes kin_bytes = kin.empty() ? Bytes() : read(kin);
            const DamageInput in{idle, kin_bytes, need_of_file[file]};
            if (!damages[d]->apply(damaged, in)) {
                ++tally[d].unchanged;
                continue;
            }
            std::vector<Bytes>& before = damaged_before[file];
            if (std::find(before.begin(), before.end(), damaged) != before.end()) {
                ++tally[d].repeated;
                continue;
            }
            before.push_back(damaged);
            write(file, damaged);
            const std::string said = read_as_the_table_does(file);
            restore(file);
            if (said.empty()) {
                taken[d].push_back({file, stem_of(file), std::move(damaged)});
                continue;
            }
            // Refused: the file, where it was read, and why.
            const std::string named = game_name(file) + " (" + quoted_path((folder / file).string()) + "): ";
            const size_t at = said.find(named);
            EXPECT_NE(at, std::string::npos) << said;
            if (at != std::string::npos) {
                EXPECT_GT(said.size(), at + named.size() + 10) << said;
            }
            ++tally[d].refused;
        }

    // The files taken, damaged, in the match: groups, each of one damage's
    // files (indices into its taken), waiting at the tick they fork from.
    struct Group {
        size_t damage;
        std::vector<int32_t> files;
        bool alone;
    };
    std::map<int32_t, std::vector<Group>> waiting;
    auto wait_at = [&](int32_t tick, size_t d, std::vector<int32_t> files) {
        if (!files.empty()) waiting[tick].push_back({d, files, files.size() == 1});
    };
    for (size_t d = 0; d < damages.size(); ++d) {
        std::vector<int32_t> all(taken[d].size());
        for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int32_t>(i);
        wait_at(0, d, all);
    }
    ASSERT_EQ(build_table(), "");
    ticks = 0;
    bool started = false;
    while (!waiting.empty()) {
        // The undamaged match on to the first tick a group waits at.
        const int32_t at = waiting.begin()->first;
        if (at > 0 && !started) start_short_match(), started = true;
        // The same match as the first time, tick for tick: the forks are
        // held to that one.
        while (ticks < at && step_short_match(ticks))
            ASSERT_EQ(headless_match_hash(), undamaged.digests[size_t(ticks)]) << "the undamaged match again, tick " << ticks;
        ASSERT_EQ(ticks, at) << "the undamaged match ended before tick " << at;
        std::vector<Group> groups = std::move(waiting.begin()->second);
        waiting.erase(waiting.begin());
        for (const Group& g : groups) {
            const size_t d = g.damage;
            std::vector<const Bytes*> damaged;
            std::vector<std::string> stems, names_of_files;
            std::string names;
            for (const int32_t i : g.files) {
                const Taken& t = taken[d][size_t(i)];
                damaged.push_back(&t.bytes);
                stems.push_back(t.stem);
                names_of_files.push_back(t.file);
                names += (names.empty() ? "" : ", ") + t.file;
            }
            const ForkEnd end =
                fork_on(ticks, !started, damaged, stems, names_of_files, g.alone, undamaged, file_of_row);
            ++tally[d].forks;
            tally[d].alone += g.alone;
            if (!end.ended) {
                ADD_FAILURE() << "the match with " << names << " damaged (" << damages[d]->name << ") from tick " << ticks
                              << " ended its process with status " << end.status;
                continue;
            }
            if (g.alone || end.moved_at < 0) {
                // Alone, or the undamaged match to its end: to full time.
                EXPECT_TRUE(end.full_time) << names << " damaged (" << damages[d]->name << ") holds " << settings_text(g_settings)
                                           << (end.guard_acted ? " (the stall guard ended its wait)" : "")
                                           << " to tick " << end.ticks;
                continue;
            }
            // From the tick before the match moved: the files the men who
            // moved were playing, alone, and the rest together; else the
            // files played then, and the rest; else two halves.
            const int32_t from = end.moved_at - 1;
            auto pick = [&](const std::vector<int32_t>& chosen) {
                std::vector<int32_t> in, out;
                for (size_t k = 0; k < g.files.size(); ++k)
                    (std::count(chosen.begin(), chosen.end(), int32_t(k)) ? in : out).push_back(g.files[k]);
                return std::make_pair(in, out);
            };
            const auto [moved, rest] = pick(end.moved);
            const auto [played, unplayed] = pick(end.playing);
            if (!moved.empty() && !rest.empty()) {
                for (const int32_t i : moved) wait_at(from, d, {i});
                wait_at(from, d, rest);
            } else if (!played.empty() && !unplayed.empty()) {
                wait_at(from, d, played);
                wait_at(from, d, unplayed);
            } else {
                const auto half = g.files.begin() + static_cast<std::ptrdiff_t>(g.files.size() / 2);
                wait_at(from, d, {g.files.begin(), half});
                wait_at(from, d, {half, g.files.end()});
            }
        }
    }
    for (size_t d = 0; d < damages.size(); ++d) {
        const Tally& t = tally[d];
        std::printf("%s path, %s: %d refused by name, %d the same animation, %d as another damage left it", path_name.c_str(),
                    damages[d]->name, t.refused, t.unchanged, t.repeated);
        if (damages[d]->event_files_only) std::printf(", %d whose rows fire no event past their first frame", t.no_events);
        std::printf(", %zu taken and played in %d forks of the match (%d to full time alone)\n", taken[d].size(),
                    t.forks, t.alone);
    }
}

} // namespace
