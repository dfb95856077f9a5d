// A few functions of a start, as the start's code list names them; each
// change a test makes to them is a macro.
#include <cstdio>
#include <cstring>

struct TeamRecord {
    int slots[22];
    int lineup[22];
    char name[32];
};

TeamRecord g_team;
TeamRecord* volatile g_team_read = &g_team; // read at run time: no copy of a function for one team
int g_kick_out_x;

#ifdef IN_ANONYMOUS_NAMESPACE
namespace {
#endif
[[gnu::noinline]] void clear_lineup(TeamRecord* team)
{
    std::memset(team->lineup, 0xff, sizeof team->lineup);
}
#ifdef IN_ANONYMOUS_NAMESPACE
}
#endif

#ifdef MADE_STATIC
#define LINKAGE static
#else
#define LINKAGE
#endif
[[gnu::noinline]] LINKAGE void place_opponent_for_kick_out(TeamRecord* team)
{
    g_kick_out_x = team->slots[3] * 7 - team->slots[5];
}

// The optimiser splits a function whose first lines return early into that
// test, copied into its callers, and the rest (.part.0).
int load_team_lineup(TeamRecord* team, int from)
{
#ifdef LINE_ADDED
    if (from < 0) return 0;
#endif
    int loaded = 0;
    for (int i = 0; i < 22; ++i) {
        team->lineup[i] = (from + i * 5) % 22;
        loaded += std::snprintf(team->name, sizeof team->name, "%d-%d", i, team->lineup[i]);
    }
    for (int i = 0; i < 22; ++i) {
        team->slots[team->lineup[i]] = i;
        loaded += std::printf("%s %d\n", team->name, team->slots[i]);
    }
    return loaded;
}

#ifdef MOVED_INTO_A_NAMESPACE
namespace kick_outs {
#endif
#ifdef PARAMETER_ADDED
[[gnu::noinline]] int count_kick_out_men(const TeamRecord* team, int from)
#else
[[gnu::noinline]] int count_kick_out_men(const TeamRecord* team)
#endif
{
    int n = 0;
#ifdef PARAMETER_ADDED
    for (int i = from; i < 22; ++i) n += team->slots[i] > 10;
#else
    for (int i = 0; i < 22; ++i) n += team->slots[i] > 10;
#endif
    return n;
}
#ifdef MOVED_INTO_A_NAMESPACE
}
using kick_outs::count_kick_out_men;
#endif

#ifdef RENAMED
#define link_lineup_to_slots link_lineup_to_places
#endif
[[gnu::noinline]] void link_lineup_to_slots(TeamRecord* team)
{
    for (int i = 0; i < 22; ++i) team->slots[i] = team->lineup[21 - i];
}

// Near the renamed function's name, but of other parameters: not its new name.
[[gnu::noinline]] int link_lineup_to_slot(TeamRecord* team, int slot) { return team->slots[slot % 22]; }

// Renamed while a variable elsewhere keeps its old name.
#ifdef RENAMED_BESIDE_A_VARIABLE
#define NAME_THE_TEAM name_the_side
#else
#define NAME_THE_TEAM name_the_team
#endif
#ifndef REMOVED
[[gnu::noinline]] void NAME_THE_TEAM(TeamRecord* team) { std::strcpy(team->name, "Test Side"); }
#endif

// Folded into its one caller: no code of its own, only its name in the
// debug information, where the link keeps it as the end of the next name.
[[gnu::always_inline]] inline int folded_into_its_caller(int v) { return v * 3 + 1; }
[[gnu::noinline]] int not_folded_into_its_caller(int v) { return v * 5 + 2; }

// A name that ends another's: renamed, it is still the end of that name.
#ifdef RENAMED_ENDING_ANOTHER
#define throw_in award_throw_in
#endif
[[gnu::noinline]] void throw_in(TeamRecord* team) { team->slots[0] = team->slots[21]; }
[[gnu::noinline]] int contest_throw_in(TeamRecord* team, int side)
{
    const bool name_the_team = side > 3; // a variable of a listed function's name
    return team->slots[side % 22] + name_the_team;
}

// Renamed beside a name like its old one, which the optimiser folds into
// its one caller at the link and keeps as code of its own without it.
#ifdef RENAMED_BESIDE_A_LIKE_NAME
#define init_kickout_slots init_kick_out_slots
#endif
[[gnu::noinline]] void init_kickout_slots(TeamRecord* team) { std::memset(team->slots, 0, sizeof team->slots); }
void init_kickout_slots_all(TeamRecord* team)
{
    for (int i = 0; i < 22; ++i) team->slots[i] = i;
}

int main(int argc, char**)
{
    TeamRecord* team = g_team_read;
#ifndef REMOVED
    NAME_THE_TEAM(team);
#endif
    clear_lineup(team);
    int n = load_team_lineup(team, argc - 1);
    n += load_team_lineup(team, argc + 3);
    link_lineup_to_slots(team);
    place_opponent_for_kick_out(team);
#ifdef PARAMETER_ADDED
    n += count_kick_out_men(team, argc);
#else
    n += count_kick_out_men(team);
#endif
    n += link_lineup_to_slot(team, argc);
    throw_in(team);
    n += contest_throw_in(team, argc);
    init_kickout_slots(team);
    init_kickout_slots_all(team);
    n += not_folded_into_its_caller(n);
    return folded_into_its_caller(n) & 1;
}
