// Plays computer-against-computer matches without a display, from the
// captains' meeting through the breaks to full time, on the game's data (the
// data directory as for the game: KOB99_DATA_DIR or beside the program, and
// failing that the data folder of the build it belongs to).
//
//   matchrun [options] [seed] [quarter minutes] [tick cap]
//
// For each match it prints the digest of the match records every 256 ticks,
// then one line: the seed, the ticks run, whether full time came, both
// scores and the ticks a second. With --stats it adds the set plays with how
// each ended, the goals and behinds with how each came and the longest spell
// in each match state (summed over the matches of a soak); --vary draws the
// match settings from each seed; --gate fails a run whose restarts hang or
// whose kick-outs (the computer's) are not kicked into play, or whose set
// kicks are let go outside the ground or too slow; --person-plays
// puts a person who plays as doc/controls.md teaches on a side (scripted_person.h)
// and --twins plays each of his matches again with the computer in his
// place. The exit code is 0 when every match (and twin) reached
// full time within the cap with each team's points six a goal and one a
// behind (and the gate held), else 1 (2 for bad arguments; --help prints the
// options and ends with 0).
#include "match_stats.h"
#include "person_match.h"
#include "situations.h"

#include "host/paths.h"
#include "host/quoted.h"
#include "league/league_data.h"
#include "match/match_driver.h"
#include "match/match_flow.h"
#include "match/match_hooks.h"
#include "match/match_records.h"
#include "model/anim_table.h"
#include "platform/controllers.h"
#include "platform/language.h"

#include <algorithm>
#include <bitset>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Options {
    MatchRunSettings settings;
    int32_t tick_cap = 600000;
    int32_t matches = 1;
    bool hashes = true;
    bool states = false;
    bool situations = false;
    bool rows = false; // the animation rows each match plays
    bool software = false; // the men move by the software path's data
    // With --soak: the seeds are played until one reaches this situation
    // (its index), failing the run when none does; -1 for none.
    int32_t find_situation = -1;
    const char* unknown_situation = nullptr; // a name --find-situation does not know
    bool stats = false;
    bool vary = false;
    bool gate = false;
    bool same_club = false;
    bool fights_given = false; // --fights keeps its level under --vary
    bool help = false;
    int32_t trace_from = -1;
    // A person on the home team: the tick of his first press (a button in
    // the line-up, which cuts it short), -1 for none; and every how many
    // ticks he presses the next key of his round after it.
    int32_t person_from = -1;
    int32_t press_every = 37;
    // A person who plays as doc/controls.md teaches, on the side (-1 home, 1
    // away) his pad is put on; and each of his matches played again by the
    // computer alone, its twin.
    bool person_plays = false;
    bool person_takes_over = true;
    bool person_runs_on = false; // he runs on from each mark of his side's
    int32_t person_side = -1;
    bool twins = false;
    bool is_twin = false; // this run is a person's match played by the computer alone
};

// The gate's limits: no restart state held longer than a minute of match
// time, no whole stoppage (a fight and the restart it broke into together)
// longer than a minute and a half, and nine of the computer's kick-outs in
// ten kicked into play (none ending in a free kick after the kick but for
// one out of the ground); no score a mark's or free kick's taker carried or
// kicked from outside the ground; and no holder standing 20 s pressed by two
// opponents (counted by the statistics).
constexpr int32_t GATE_MAX_SPELL_TICKS = 60 * 62;
constexpr int32_t GATE_MAX_STOPPAGE_TICKS = 90 * 62;
constexpr int32_t GATE_MIN_KICK_OUTS_PERCENT = 90;

void usage(std::FILE* to)
{
    std::fprintf(to,
                 "usage: matchrun [options] [seed] [quarter minutes] [tick cap]\n"
                 "  --soak N         play N matches, seeds seed .. seed + N - 1 (no digests)\n"
                 "  --states         print each change of match state, by name\n"
                 "  --situations     print each situation of the suite's kept matches as the match comes\n"
                 "                   to it (a fight at a throw-in broken off, a free kick's taker passing the\n"
                 "                   bench, ...: tools/matchrun/situations.cpp)\n"
                 "  --find-situation NAME  play the seeds until one reaches the situation NAME (with --soak N\n"
                 "                   at most N), and fail when none does: a kept case's check that its\n"
                 "                   seed still comes to what it guards. The names are --situations' (an\n"
                 "                   unknown NAME lists them); tools/matchrun/situations.cpp says what each is\n"
                 "  --stats          print the set plays, the scores and the longest spell in each state\n"
                 "                   (per match; with --soak only the sum over the matches)\n"
                 "  --vary           draw the match settings from each seed: every kick-off variant,\n"
                 "                   weather, 4 and 6 interchange men, difficulties, fights levels (unless\n"
                 "                   --fights names one) and club pairs\n"
                 "  --same-club      the home club plays itself (with --vary too)\n"
                 "  --gate           with the statistics: fail on the stall guard finishing a stoppage stalled\n"
                 "                   for 120 s (doc/matchrun.md), a restart state held over 60 s, a stoppage\n"
                 "                   over 90 s, fewer than 90%% of the computer's kick-outs kicked (into play, or\n"
                 "                   out of the ground on the full or bounced on with nobody taking it), one of\n"
                 "                   them ending in a free kick after its kick but for those two, a behind\n"
                 "                   carried over the goal line with no kick by the taker of a mark or free\n"
                 "                   kick, a score that came of his kick made outside the ground (however long\n"
                 "                   it flew), a set kick of a mark or free kick let go outside the ground,\n"
                 "                   scored or not (but for a person's taker's behind from over the goal line\n"
                 "                   he carried it over; his kick on the run that plays on is not a set\n"
                 "                   kick), a free kick against the computer's taker for a set kick too\n"
                 "                   slow, or a holder standing 20 s with two opponents within 3 m\n"
                 "  --no-hashes      leave out the digest lines\n"
                 "  --rows           after each match, the animation rows its men and officials played (with\n"
                 "                   --soak, also those of all its matches together): the rows whose files the\n"
                 "                   damaged animations' sweep of that match damages\n"
                 "  --software       the men move by the 8-bit display's model and animations, as in the game\n"
                 "                   without 3D hardware (the hardware path's by default)\n"
                 "  --person T       a person with a game pad on the home team (or --person-side's), as in the\n"
                 "                   window game: at tick T (with --vary a tick drawn from the seed, 1 .. T) he\n"
                 "                   presses a button, which in the line-up cuts it short, then a round of the\n"
                 "                   stick's ways and the buttons\n"
                 "  --press-every N  the ticks between his presses (37, about 0.6 s)\n"
                 "  --person-plays   a person with a game pad who plays as doc/controls.md teaches, seeing what\n"
                 "                   the window game's camera shows: he runs at the ball, with it toward the goal,\n"
                 "                   kicks at goal in range and else to a free team-mate he sees ahead or on up\n"
                 "                   the ground, tackles, marks, takes over (C), answers every prompt a banner\n"
                 "                   shows him and takes the kick-out plans in turn; prints what he did (each\n"
                 "                   press when MATCHRUN_TRACE_PERSON is set)\n"
                 "  --person-side S  home or away: the side the person's pad is on (home)\n"
                 "  --person-keeps-his-man  the playing person never takes over a team-mate (C): he steers the man\n"
                 "                   the game gives him\n"
                 "  --person-runs-on the playing person, at each mark of his side's man (a caught set kick among\n"
                 "                   them), holds the stick toward the goal he attacks until play is on and\n"
                 "                   presses nothing else there; prints how many of those marks played on\n"
                 "  --twins          with --person-plays, each match again with the computer on both sides (the\n"
                 "                   same seed and settings), the person's team's points beside its twin's\n"
                 "  --trace T        from tick T on, print each tick's state, ball, holder and the set-kick men\n"
                 "                   (the kicker with his and the rules' play-on flags and his stand point;\n"
                 "                   each team's key men when MATCHRUN_TRACE_KEY_MEN is set,\n"
                 "                   the umpires with their jobs when MATCHRUN_TRACE_UMPIRES is set)\n"
                 "  the match settings, each with the values the game's settings take:\n"
                 "  --home N, --away N the clubs (0 .. 15)       --variant N  the kick-off (0 .. 6, 7 drawn)\n"
                 "  --weather N        0 dry, 1 cloudy, 2 wet, 3 clear, 4 drawn\n"
                 "  --time-of-day N    0 .. 2, 3 drawn          --difficulty N  0 .. 100\n"
                 "  --interchange N    4 or 6                   --toss N  0 home, 1 away, -1 drawn\n"
                 "  --speed N          0 normal, 1 turbo, 2 mega turbo, 3   --fights N  0 .. 100\n"
                 "  (\"drawn\": from the seed, as the game draws it)\n");
}

bool number(const char* text, long lo, long hi, long* out)
{
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || errno || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

// The options that set a number, each with the values it takes: those the
// game's own settings take (a club of the sixteen, the weather's five
// choices with 4 random, ...), so that no value plays a match the game
// never plays or quietly means another. Where the match takes only some
// values of a range, they are listed (the interchange benches of 4 and 6).
struct NumberOption {
    const char* name;
    long lo, hi;
    const char* values; // the values in words, for the refusal
    std::vector<long> only = {};
};
const NumberOption NUMBER_OPTIONS[] = {
    {"--soak", 1, 1000000, "1 to 1000000"},
    {"--person", 0, 0x7FFFFFFF, "a tick, 0 to 2147483647"},
    {"--press-every", 2, 100000, "2 to 100000 ticks"},
    {"--trace", 0, 0x7FFFFFFF, "a tick, 0 to 2147483647"},
    {"--home", 0, LEAGUE_TEAMS - 1, "a club, 0 to 15"},
    {"--away", 0, LEAGUE_TEAMS - 1, "a club, 0 to 15"},
    {"--variant", 0, 7, "0 to 6, or 7 drawn from the seed"},
    {"--weather", 0, 4, "0 dry, 1 cloudy, 2 wet, 3 clear or 4 drawn from the seed"},
    {"--time-of-day", 0, 3, "0 to 2, or 3 drawn from the seed"},
    {"--difficulty", 0, 100, "0 to 100"},
    {"--interchange", 4, 6, "4 or 6 interchange men", {4, 6}},
    {"--toss", -1, 1, "0 home, 1 away or -1 drawn from the seed"},
    {"--speed", 0, 3, "0 normal, 1 turbo, 2 mega turbo or 3"},
    {"--fights", 0, 100, "0 to 100"},
};
static_assert(LEAGUE_TEAMS == 16, "the words of --home and --away name the clubs 0 to 15");

// The option's value, checked; or false, said with the values it takes.
bool option_number(const std::string& option, const char* text, long* out)
{
    for (const NumberOption& o : NUMBER_OPTIONS) {
        if (option != o.name)
            continue;
        if (number(text, o.lo, o.hi, out) &&
            (o.only.empty() || std::find(o.only.begin(), o.only.end(), *out) != o.only.end()))
            return true;
        std::fprintf(stderr, "matchrun: %s takes %s, not %s\n", o.name, o.values, host_quoted(text).c_str());
        return false;
    }
    std::fprintf(stderr, "matchrun: unknown option %s\n", host_quoted(option).c_str());
    return false;
}

bool parse(int argc, char** argv, Options* o)
{
    MatchRunSettings& s = o->settings;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        long v = 0;
        if (a == "--help") {
            o->help = true;
            return true;
        }
        if (a == "--states" || a == "--situations") {
            (a == "--states" ? o->states : o->situations) = true;
            continue;
        }
        if (a == "--stats" || a == "--vary" || a == "--gate") {
            (a == "--stats" ? o->stats : a == "--vary" ? o->vary : o->gate) = true;
            continue;
        }
        if (a == "--no-hashes") {
            o->hashes = false;
            continue;
        }
        if (a == "--rows" || a == "--software") {
            (a == "--rows" ? o->rows : o->software) = true;
            continue;
        }
        if (a == "--same-club") {
            o->same_club = true;
            continue;
        }
        if (a == "--person-plays" || a == "--twins") {
            (a == "--person-plays" ? o->person_plays : o->twins) = true;
            continue;
        }
        if (a == "--person-keeps-his-man") {
            o->person_takes_over = false;
            continue;
        }
        if (a == "--person-runs-on") {
            o->person_runs_on = true;
            continue;
        }
        if (a == "--person-side") {
            if (i + 1 >= argc || (std::strcmp(argv[i + 1], "home") && std::strcmp(argv[i + 1], "away"))) {
                std::fprintf(stderr, "matchrun: --person-side takes home or away\n");
                return false;
            }
            const std::string side = argv[++i];
            o->person_side = side == "home" ? -1 : 1;
            continue;
        }
        // A signed number is no option: it is a number argument, refused by
        // name below ("-1" and "+5" are not seeds).
        const bool signed_number =
            a.size() > 1 && (a[0] == '-' || a[0] == '+') && std::isdigit(static_cast<unsigned char>(a[1]));
        if (a.rfind("-", 0) == 0 && a != "-" && !signed_number) {
            if (a == "--find-situation") {
                if (i + 1 >= argc) {
                    std::fprintf(stderr, "matchrun: --find-situation takes a situation's name\n");
                    return false;
                }
                const char* arg = argv[++i];
                o->find_situation = situation_index(arg);
                o->situations = true;
                if (o->find_situation < 0) {
                    o->unknown_situation = arg;
                    return false;
                }
                continue;
            }
            // A number's option (said when unknown) and its value.
            if (!option_number(a, i + 1 < argc ? argv[i + 1] : "", &v))
                return false;
            ++i;
            if (a == "--soak") {
                o->matches = static_cast<int32_t>(v);
                o->hashes = false;
            } else if (a == "--person") {
                o->person_from = static_cast<int32_t>(v);
            } else if (a == "--press-every") {
                o->press_every = static_cast<int32_t>(v);
            } else if (a == "--trace") {
                o->trace_from = static_cast<int32_t>(v);
            } else if (a == "--home") {
                s.home_team = static_cast<int8_t>(v);
            } else if (a == "--away") {
                s.away_team = static_cast<int8_t>(v);
            } else if (a == "--variant") {
                s.kick_off_variant = static_cast<uint8_t>(v);
            } else if (a == "--weather") {
                s.weather = static_cast<uint8_t>(v);
            } else if (a == "--time-of-day") {
                s.time_of_day = static_cast<uint8_t>(v);
            } else if (a == "--difficulty") {
                s.difficulty = static_cast<uint32_t>(v);
            } else if (a == "--interchange") {
                s.interchange_players = static_cast<uint8_t>(v);
            } else if (a == "--toss") {
                s.toss_winner = static_cast<int8_t>(v);
            } else if (a == "--speed") {
                s.game_speed = static_cast<uint8_t>(v);
            } else if (a == "--fights") {
                s.fights_level = static_cast<int32_t>(v);
                o->fights_given = true;
            }
            continue;
        }
        // The numbers after the options, each checked and said.
        const struct {
            const char* what;
            long lo, hi;
        } positions[] = {{"seed", 0, 0xFFFFFFFFL}, {"quarter minutes", 1, 60}, {"tick cap", 1, 0x7FFFFFFF}};
        if (positional >= 3) {
            std::fprintf(stderr, "matchrun: more arguments than it takes, from %s\n", host_quoted(argv[i]).c_str());
            return false;
        }
        const auto& p = positions[positional++];
        if (signed_number || !number(argv[i], p.lo, p.hi, &v)) {
            std::fprintf(stderr, "matchrun: %s: %s is not a whole number from %ld to %ld\n", p.what,
                         host_quoted(argv[i]).c_str(), p.lo, p.hi);
            return false;
        }
        if (positional == 1)
            s.seed = static_cast<uint32_t>(v);
        else if (positional == 2)
            s.quarter_minutes = static_cast<int32_t>(v);
        else
            o->tick_cap = static_cast<int32_t>(v);
    }
    // The twins, the man kept and the run on are the playing person's, and
    // he plays alone on his pad.
    if ((o->twins || !o->person_takes_over || o->person_runs_on) && !o->person_plays) {
        std::fprintf(stderr, "matchrun: --twins, --person-keeps-his-man and --person-runs-on are the playing "
                             "person's: they need --person-plays\n");
        return false;
    }
    if (o->person_plays && o->person_from >= 0) {
        std::fprintf(stderr, "matchrun: --person-plays and --person are two persons on one pad: one of them\n");
        return false;
    }
    return true;
}

// The match settings of a seed under --vary. The variant, weather,
// interchange, difficulty and fights level (by tens) go round with the seed
// by counts that share no factor (8, 5, 3, 7, 11), so any hundred seeds in a
// row meet every value of each but the last; the time of day and the toss
// follow slower, the clubs a mix of the seed's bits. Only the seed and the
// quarter length are kept from `base`.
MatchRunSettings varied_settings(const MatchRunSettings& base, uint32_t seed)
{
    static const uint32_t difficulties[7] = {1, 20, 30, 50, 60, 70, 100};
    MatchRunSettings s = base;
    s.kick_off_variant = static_cast<uint8_t>(seed % 8);
    s.weather = static_cast<uint8_t>(seed % 5); // 4 draws one
    s.interchange_players = seed % 3 == 0 ? 6 : 4;
    s.difficulty = difficulties[seed % 7];
    s.fights_level = static_cast<int32_t>(seed % 11 * 10);
    s.time_of_day = static_cast<uint8_t>(seed / 8 % 4); // 3 draws one
    s.toss_winner = static_cast<int8_t>(seed / 5 % 2);
    uint32_t h = seed * 0x9E3779B9u;
    h ^= h >> 15;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    s.home_team = static_cast<int8_t>(h % LEAGUE_TEAMS);
    s.away_team = static_cast<int8_t>((s.home_team + 1 + (h >> 8) % (LEAGUE_TEAMS - 1)) % LEAGUE_TEAMS);
    return s;
}

bool points_add_up(const TeamRecord& t) { return t.points == 6 * t.goals + t.behinds; }

const char* man_name(const PlayerSlot* p, char* buf, size_t n)
{
    if (!p)
        return "-";
    if (!p->team)
        std::snprintf(buf, n, "u%d", static_cast<int>(p - official_slots));
    else
        std::snprintf(buf, n, "t%d.%u", static_cast<int>(p->team - team_records), p->number);
    return buf;
}

// Where a match that did not reach full time stood: the state, the ball and
// the umpires, who run most restarts.
void print_stall()
{
    const MatchGlobals& m = match_globals;
    std::printf("  stuck in %s (from %s), ball (%d, %d, %d) flags %04x flight %04x, holder %s, umpire with ball %d\n",
                match_state_name(m.match_state), match_state_name(m.previous_match_state), ball_state.x >> 16,
                ball_state.y >> 16, ball_state.z >> 16, ball_state.flags, ball_state.flight_flags,
                m.ball_holder ? "yes" : "none",
                m.umpire_with_ball ? static_cast<int>(m.umpire_with_ball - official_slots) : -1);
    if (m.pending_cut_state != -1)
        std::printf("  in a cut's dark, waiting for %s\n", match_state_name(m.pending_cut_state));
    for (int i = 0; i < OFFICIAL_COUNT; ++i) {
        const PlayerSlot& u = official_slots[i];
        std::printf("  umpire %d at (%d, %d) job %u step %u action %u target (%d, %d) arrived %u flags %04x anim %u\n", i,
                    u.x, u.y, u.official_job, u.job_step, u.action, u.target_x, u.target_y, u.arrived, u.man_flags,
                    u.primary_animation);
    }
    // The men a ball-up or a throw-in waits for.
    for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 3; ++k)
            for (const PlayerSlot* p : {m.ball_up_men[t][k], m.stoppage_men[t][k]})
                if (p && !p->arrived)
                    std::printf("  %s man t%d.%u at (%d, %d) action %u target (%d, %d) not arrived, flags %04x anim %u\n",
                                p == m.ball_up_men[t][k] ? "ball-up" : "throw-in", t, p->number, p->x, p->y, p->action,
                                p->target_x, p->target_y, p->man_flags, p->primary_animation);
    // The person's pad and the men it holds (none: no key of his is taken).
    if (controllers[0].present) {
        char name[16];
        std::printf("  person's pad holds");
        for (const PlayerSlot* p : controllers[0].men)
            if (p)
                std::printf(" %s", man_name(p, name, sizeof name));
        std::printf(", setup chosen %d/%d\n", team_records[0].setup_chosen, team_records[1].setup_chosen);
    }
    for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 4; ++k) {
            const uint8_t n = team_records[t].key_men[k];
            if (n >= TEAM_SLOTS)
                continue;
            const PlayerSlot& p = team_records[t].slots[n];
            std::printf("  team %d key man %d (%u) at (%d, %d) action %u target (%d, %d) arrived %u flags %04x anim %u\n", t,
                        k, n, p.x, p.y, p.action, p.target_x, p.target_y, p.arrived, p.man_flags, p.primary_animation);
        }
}

void print_man(const char* label, const PlayerSlot* p)
{
    char name[16];
    if (!p)
        return;
    std::printf(" %s %s (%d,%d,%d) sp %d ef %u fat %d act %u tgt (%d,%d) arr %u fl %04x an %u/%u", label, man_name(p, name, sizeof name), p->x,
                p->y, p->z, p->speed, p->effort, p->fatigue, p->action, p->target_x, p->target_y, p->arrived, p->man_flags, p->primary_animation,
                p->secondary_data ? p->secondary_animation : 0);
    if (p->turning || p->blocked)
        std::printf(" turn %u blk %d", p->turning, static_cast<int32_t>(p->blocked));
}

// One tick of a traced match: enough to follow a restart that does not go on.
void print_trace(int32_t tick)
{
    const MatchGlobals& m = match_globals;
    char a[16], b[16];
    // The clock with the time owed (in time on, "on": the clock counts up to it).
    std::printf("t%d st %u clk %d%s owed %d rc %d mark (%d,%d) ball (%d,%d,%d) fl %04x ff %04x bc %u land (%d,%d) holder %s "
                "ump %s",
                tick, m.match_state, m.period_clock, m.flow_flags & TIME_ON ? " on" : "", m.stopped_time,
                m.restart_countdown, m.mark_x, m.mark_y, ball_state.x >> 16, ball_state.y >> 16,
                ball_state.z >> 16, ball_state.flags, ball_state.flight_flags, ball_state.bounce_count, ball_state.landing_x,
                ball_state.landing_y, man_name(m.ball_holder, a, sizeof a), man_name(m.umpire_with_ball, b, sizeof b));
    if (m.pending_cut_state != -1 || m.closing_transition_running || m.opening_transition_running)
        std::printf(" cut to %d fades %d/%d", m.pending_cut_state, m.closing_transition_running, m.opening_transition_running);
    print_man("A", m.controlled_man_a);
    if (const PlayerSlot* a = m.controlled_man_a)
        std::printf(" po %u/%d stand (%d,%d)", m.play_on, m.played_on, a->mark_spot_x, a->mark_spot_y);
    print_man("B", m.controlled_man_b);
    print_man("H", m.ball_holder ? m.ball_holder : m.umpire_with_ball);
    // The fighters: each one's stage, the blow he has queued, his fight
    // stamina, and the man he goes for.
    for (const PlayerSlot* f : m.fight_pair)
        if (f) {
            print_man("F", f);
            std::printf(" fs %u blow %u stam %d opp %s", f->fight_stage, f->queued_blow, f->fight_stamina,
                        man_name(f->fight_opponent, b, sizeof b));
        }
    if (const PlayerSlot* a = m.controlled_man_a) {
        const PlayerSlot* near = nullptr;
        int32_t best = 0x7FFFFFFF;
        for (TeamRecord& t : team_records)
            for (int i = 0; i < GROUND_MEN; ++i) {
                const PlayerSlot* o = &t.slots[i];
                const int32_t d = std::abs(o->x - a->x) + std::abs(o->y - a->y);
                if (o != a && d < best)
                    best = d, near = o;
            }
        print_man("N", near);
    }
    if (controllers[0].present) {
        std::printf(" pad");
        for (const PlayerSlot* p : controllers[0].men)
            if (p)
                std::printf(" %s", man_name(p, a, sizeof a));
    }
    std::printf("\n");
    if (std::getenv("MATCHRUN_TRACE_KEY_MEN"))
        for (int t = 0; t < 2; ++t)
            for (int k = 0; k < 4; ++k)
                if (team_records[t].key_men[k] < TEAM_SLOTS) {
                    std::printf("   ");
                    print_man("k", &team_records[t].slots[team_records[t].key_men[k]]);
                    std::printf(" ds %d sp %u\n", team_records[t].slots[team_records[t].key_men[k]].speed, team_records[t].setup_choice);
                }
    if (std::getenv("MATCHRUN_TRACE_UMPIRES"))
        for (int i = 0; i < OFFICIAL_COUNT; ++i) {
            std::printf("   ");
            print_man("u", &official_slots[i]);
            std::printf(" job %u step %u fc %u wf %d hd %u td %d pos %d trn %u\n", official_slots[i].official_job, official_slots[i].job_step,
                        official_slots[i].facing, official_slots[i].wanted_facing, official_slots[i].move_heading,
                        official_slots[i].target_distance, official_slots[i].primary_position >> 16, official_slots[i].turning);
        }
}

// The animation rows played (--rows): each man's and official's primary
// row, and his secondary row while he plays one.
using RowsPlayed = std::bitset<ANIM_ROW_COUNT>;

void note_rows(RowsPlayed& rows)
{
    auto note = [&rows](const PlayerSlot& p) {
        if (p.primary_animation < ANIM_ROW_COUNT)
            rows.set(p.primary_animation);
        if (p.secondary_data && p.secondary_animation < ANIM_ROW_COUNT)
            rows.set(p.secondary_animation);
    };
    for (const TeamRecord& t : team_records)
        for (const PlayerSlot& p : t.slots)
            note(p);
    for (const PlayerSlot& u : official_slots)
        note(u);
}

// "rows 104: 0-9 11 12 ...", runs of rows as ranges.
void print_rows(const char* what, const RowsPlayed& rows)
{
    std::printf("%s %zu:", what, rows.count());
    for (size_t r = 0; r < rows.size(); ++r) {
        if (!rows[r])
            continue;
        size_t last = r;
        while (last + 1 < rows.size() && rows[last + 1])
            ++last;
        if (last == r)
            std::printf(" %zu", r);
        else
            std::printf(" %zu-%zu", r, last);
        r = last;
    }
    std::printf("\n");
}

// One match; true when it reached full time with sound scores. Its
// statistics go to `stats`, and what a playing person did to `record`.
bool play(const Options& o, const MatchRunSettings& s, MatchStats* stats, PersonRecord* record, RowsPlayed* rows)
{
    stats_start(stats, s.seed);
    // Under --vary the round's first press comes at a tick drawn from the seed.
    PersonMatch p;
    p.presses_from = o.person_from < 0 || !o.vary
                         ? o.person_from
                         : 1 + static_cast<int32_t>(s.seed * 2654435761u % static_cast<uint32_t>(o.person_from + 1));
    p.press_every = o.press_every;
    p.plays = o.person_plays && !o.is_twin;
    p.side = o.person_side;
    p.record = record;
    p.first_plan = static_cast<int32_t>(s.seed % PERSON_KICK_OUT_PLANS);
    p.takes_over = o.person_takes_over;
    p.runs_on = o.person_runs_on;
    p.window = o.person_plays;
    person_match_setup(p, s);
    RowsPlayed played;
    if (o.rows)
        note_rows(played);
    const MatchGlobals& m = match_globals;
    if (o.situations)
        situations_start(stdout, s.seed);
    uint8_t last_state = m.match_state;
    if (o.states)
        std::printf("tick %7d state %s clock %6d\n", 0, match_state_name(last_state), m.period_clock);
    const auto start = std::chrono::steady_clock::now();
    int32_t ticks = 0;
    while (ticks < o.tick_cap && !headless_match_full_time()) {
        if (headless_match_over() && !headless_match_resume())
            break; // left some other way: not full time
        person_match_before_tick(ticks);
        if (o.situations)
            situations_before_tick();
        headless_match_tick();
        person_match_after_tick();
        stats_after_tick(ticks);
        if (o.rows)
            note_rows(played);
        ++ticks;
        if (o.situations)
            situations_after_tick(ticks);
        if (o.hashes && ticks % 256 == 0)
            std::printf("hash %7d %08x\n", ticks, headless_match_hash());
        if (o.trace_from >= 0 && ticks >= o.trace_from)
            print_trace(ticks);
        if (o.states && m.match_state != last_state) {
            last_state = m.match_state;
            std::printf("tick %7d state %s clock %6d\n", ticks, match_state_name(last_state), m.period_clock);
        }
    }
    stats_finish(ticks);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const TeamRecord& a = team_records[0];
    const TeamRecord& b = team_records[1];
    const bool full_time = headless_match_full_time() != 0;
    const bool sound = points_add_up(a) && points_add_up(b);
    std::printf("%sseed %u ticks %d %s score %d.%d (%d) - %d.%d (%d)%s", o.is_twin ? "twin " : "", s.seed, ticks,
                full_time ? "full-time" : "NOT-FULL-TIME", a.goals, a.behinds, a.points, b.goals, b.behinds, b.points,
                sound ? "" : " POINTS-WRONG");
    if (m.stall_watch.match_acts)
        std::printf(" STALL-GUARD %d", static_cast<int>(m.stall_watch.match_acts));
    if (o.vary)
        std::printf(" clubs %d-%d variant %u weather %u interchange %u difficulty %u fights %d", s.home_team, s.away_team,
                    s.kick_off_variant, s.weather, s.interchange_players, s.difficulty, s.fights_level);
    if (o.stats) {
        int32_t longest = 0;
        if (const int32_t state = longest_restart_state(*stats, &longest))
            std::printf(" longest restart %s %.1f s", match_state_name(state), longest / 62.0);
        std::printf(" longest stoppage %.1f s", stats->longest_stoppage / 62.0);
        if (stats->longest_fight)
            std::printf(" longest fight %.1f s", stats->longest_fight / 62.0);
    }
    std::printf(" ticks/s %.0f\n", seconds > 0 ? ticks / seconds : 0.0);
    if (!full_time)
        print_stall();
    if (o.stats && o.matches == 1)
        print_stats(stdout, *stats, true);
    if (o.rows) {
        print_rows("rows", played);
        *rows |= played;
    }
    std::fflush(stdout);
    return full_time && sound;
}

// One side's results over the matches: its points for and against, and the
// matches it scored in, won, drew and lost.
struct SideTally {
    int32_t matches = 0, points_for = 0, points_against = 0, scored_in = 0, wins = 0, draws = 0, losses = 0;

    void add(const TeamRecord& own, const TeamRecord& other)
    {
        ++matches;
        points_for += own.points;
        points_against += other.points;
        scored_in += own.points > 0;
        ++(own.points > other.points ? wins : own.points < other.points ? losses : draws);
    }
};

void print_tally(const char* who, const SideTally& t)
{
    std::printf("%s: %d matches, points for %d against %d (%.2f - %.2f a match), scored in %d, won %d drawn %d lost %d\n",
                who, t.matches, t.points_for, t.points_against, t.matches ? double(t.points_for) / t.matches : 0.0,
                t.matches ? double(t.points_against) / t.matches : 0.0, t.scored_in, t.wins, t.draws, t.losses);
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!parse(argc, argv, &o)) {
        if (o.unknown_situation) {
            std::fprintf(stderr, "matchrun: no situation is named %s; the situations are:\n",
                         host_quoted(o.unknown_situation).c_str());
            for (int i = 0; i < situation_count; ++i)
                std::fprintf(stderr, "  %s\n", situation_names[i]);
            return 2;
        }
        usage(stderr);
        return 2;
    }
    if (o.help) {
        usage(stdout);
        return 0;
    }
    // The data set beside the program, else this build's own, else said in words.
    host_set_build_data_dir(KOB_BUILD_DATA_DIR);
    if (const std::string missing = host_data_dir_problem(LANGUAGE_FILE); !missing.empty()) {
        std::fputs(missing.c_str(), stderr);
        return 1;
    }
    // The path's model and animations, read before the first match.
    headless_match_load_data(o.software ? 0 : 1);
    // No display: the statistics and a person's transitions replace a few
    // of its entries for a match.
    match_hooks = headless_presentation;
    int32_t failed = 0, twins_failed = 0;
    int64_t found_at = -1; // the seed that reached the situation looked for
    const int32_t asked_matches = o.matches;
    MatchStats total;
    PersonRecord person_total, twin_total;
    RowsPlayed rows; // by every match
    SideTally his, twin;
    const int his_index = o.person_side < 0 ? 0 : 1;
    for (int32_t i = 0; i < o.matches; ++i) {
        const uint32_t seed = o.settings.seed + static_cast<uint32_t>(i);
        MatchRunSettings s = o.vary ? varied_settings(o.settings, seed) : o.settings;
        s.seed = seed;
        if (o.same_club)
            s.away_team = s.home_team;
        if (o.fights_given)
            s.fights_level = o.settings.fights_level;
        MatchStats one;
        if (!play(o, s, &one, o.person_plays ? &person_total : nullptr, &rows))
            ++failed;
        total.add(one);
        if (o.find_situation >= 0 && situation_reached(o.find_situation)) {
            found_at = static_cast<int64_t>(seed);
            o.matches = i + 1;
        }
        if (!o.person_plays)
            continue;
        his.add(team_records[his_index], team_records[1 - his_index]);
        if (o.twins) {
            // The same match with the computer in his place: its statistics
            // are not the run's, nor its digests.
            Options t = o;
            t.is_twin = true;
            t.stats = t.states = t.situations = t.hashes = false;
            t.trace_from = -1;
            t.rows = false;
            MatchStats unused;
            if (!play(t, s, &unused, &twin_total, nullptr))
                ++twins_failed;
            twin.add(team_records[his_index], team_records[1 - his_index]);
        }
    }
    if (o.matches > 1)
        std::printf("%d of %d matches reached full time\n", o.matches - failed, o.matches);
    if (o.matches > 1 && total.stall_guard_acts)
        std::printf("the stall guard finished a stalled stoppage %d times, the first in seed %u\n",
                    total.stall_guard_acts, total.stall_guard_seed);
    if (o.twins && o.matches > 1)
        std::printf("%d of %d twins reached full time\n", o.matches - twins_failed, o.matches);
    if (o.rows && o.matches > 1)
        print_rows("rows of every match", rows);
    if (o.stats && (o.matches > 1 || asked_matches > 1))
        print_stats(stdout, total, false);
    if (o.person_plays) {
        const char* who = o.person_side < 0 ? "his team (home)" : "his team (away)";
        print_person(stdout, who, person_total);
        print_tally(who, his);
        if (o.twins) {
            print_person(stdout, "the computer in his place", twin_total);
            print_tally("the computer in his place", twin);
        }
    }
    bool found = true;
    if (o.find_situation >= 0) {
        const char* name = situation_names[o.find_situation];
        const uint32_t first = o.settings.seed;
        found = found_at >= 0;
        if (!found)
            std::printf("NO SEED REACHED the situation %s in seeds %u to %u: the case no longer tests what it "
                        "was kept for. Find a seed that reaches it (the same options with --situations --soak 1000) "
                        "and keep that one.\n",
                        name, first, first + static_cast<uint32_t>(o.matches) - 1);
        else if (found_at != first)
            std::printf("situation %s first reached by seed %lld: seed %u no longer reaches it\n", name,
                        static_cast<long long>(found_at), first);
    }
    std::fflush(stdout);
    const bool gate_holds = !o.gate || stats_gate(stdout, total, GATE_MAX_SPELL_TICKS, GATE_MIN_KICK_OUTS_PERCENT, GATE_MAX_STOPPAGE_TICKS);
    return failed || twins_failed || !gate_holds || !found ? 1 : 0;
}
