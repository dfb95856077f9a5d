// A person's match played in a test's own process (as the damaged
// animations' sweep plays it) is the match matchrun plays for the same
// seed, settings and person, tick for tick; and matchrun's --rows names the
// rows the men of that match play.
#include "matchrun/person_match.h"

#include "match/headless_match.h"
#include "support/command_output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct PersonCase {
    const char* name;
    const char* options; // matchrun's
    PersonMatch person;
};

PersonMatch presses(int32_t side)
{
    PersonMatch p;
    p.presses_from = 300;
    p.side = side;
    return p;
}

PersonMatch plays(int32_t side, bool runs_on = false, bool takes_over = true)
{
    PersonMatch p;
    p.plays = p.window = true;
    p.side = side;
    p.runs_on = runs_on;
    p.takes_over = takes_over;
    return p;
}

// The rows every man and official plays as the match stands.
void note_rows(std::set<uint32_t>& rows)
{
    auto note = [&rows](const PlayerSlot& p) {
        rows.insert(p.primary_animation);
        if (p.secondary_data) rows.insert(p.secondary_animation);
    };
    for (const TeamRecord& t : team_records)
        for (const PlayerSlot& p : t.slots) note(p);
    for (const PlayerSlot& u : official_slots) note(u);
}

// matchrun's "rows N: 0-9 11 ..." as the rows it names.
std::set<uint32_t> rows_of(const std::string& line)
{
    std::set<uint32_t> rows;
    std::istringstream in(line.substr(line.find(':') + 1));
    std::string item;
    while (in >> item) {
        unsigned first = 0, last = 0;
        const int read = std::sscanf(item.c_str(), "%u-%u", &first, &last);
        for (unsigned r = first; r <= (read == 2 ? last : first); ++r) rows.insert(r);
    }
    return rows;
}

TEST(PersonMatch, IsTheMatchMatchrunPlaysAndPlaysTheRowsItNames)
{
    constexpr int32_t kTicks = 3000; // past the line-up, the toss and the first bounce
    const PersonCase cases[] = {
        {"the round's presses at home", "--person 300", presses(-1)},
        {"the playing person away", "--person-plays --person-side away", plays(1)},
        {"the person running on from his marks", "--person-plays --person-runs-on", plays(-1, true)},
        {"the person keeping his man", "--person-plays --person-keeps-his-man", plays(-1, false, false)},
    };
    const std::string matchrun = (test_build_dir() / "tools" / "matchrun" / "matchrun").string();
    MatchRunSettings s;
    s.seed = 15;
    s.quarter_minutes = 1;
    for (const PersonCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandOutput run = run_command("'" + matchrun + "' --rows " + c.options + " 15 1 " +
                                              std::to_string(kTicks) + " 2>&1");
        std::vector<std::string> hashes;
        std::string rows_line;
        std::istringstream lines(run.output);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("hash ", 0) == 0) hashes.push_back(line);
            if (line.rfind("rows ", 0) == 0) rows_line = line;
        }
        ASSERT_EQ(hashes.size(), size_t(kTicks / 256)) << run.output;

        clear_match_hooks();
        std::memset(key_state, 0, sizeof key_state);
        PersonRecord record;
        PersonMatch p = c.person;
        if (p.plays) p.record = &record, p.first_plan = static_cast<int32_t>(s.seed % PERSON_KICK_OUT_PLANS);
        person_match_setup(p, s);
        std::set<uint32_t> rows;
        note_rows(rows);
        for (int32_t tick = 0; tick < kTicks;) {
            person_match_before_tick(tick);
            headless_match_tick();
            person_match_after_tick();
            note_rows(rows);
            if (++tick % 256 == 0) {
                char line[32];
                std::snprintf(line, sizeof line, "hash %7d %08x", tick, headless_match_hash());
                ASSERT_EQ(line, hashes[size_t(tick / 256 - 1)]);
            }
        }
        EXPECT_EQ(rows, rows_of(rows_line)) << rows_line;
        // Each man of the match moves through more than his idles.
        EXPECT_GT(rows.size(), 30u) << rows_line;
    }
    clear_match_hooks();
    person_match_setup(PersonMatch{}, s);
}

} // namespace
