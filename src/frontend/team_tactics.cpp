/*
 * Turns a side's line-up, zone lines and role row into a TacticsBlock inside the settings record,
 * and later unpacks both blocks into the compact selections the match uses. The store functions
 * pick the club from the game settings and differ only in whether they take the current or the
 * default line-up. The hand-over reads whatever the record holds, so both sides must be stored
 * before it runs.
 */
#include "frontend/team_tactics.h"

#include "match/match_records.h"
#include "match/team_selection.h"
#include "platform/settings.h"
#include "league/team_lineups.h"

#include <cstddef>
#include <cstring>

namespace {

// The drawing is 390 x 258 around its centre; the factors are single
// precision 1/195 and 1/129 times 100.
const float PER_X = (1.0f / 195.0f) * 100.0f;
const float PER_Y = (1.0f / 129.0f) * 100.0f;
constexpr int32_t BLOCK_OFFSET = 1; // the block's eighth word within rest[]

// Masking the side keeps the index within the two team blocks. The address found here is the one
// hand_over_team_selections reaches as TACTICS_AT.
uint32_t* block_words(int32_t side) { return &user_settings.team[side & 1].rest[BLOCK_OFFSET]; }

void write_block(int32_t side, const TacticsBlock& b) { std::memcpy(block_words(side), &b, sizeof b); }

int32_t side_team(int32_t side) { return side ? game_settings.away_team : game_settings.home_team; }

// The block from a line-up (players from 0) and its role row (from 1).
void store_tactics(int32_t side, const TeamLineup& lineup, const int32_t role_row[TEAM_ROLES])
{
    // Zeroing means that roles 1 to 6 read as slot 0 when no holder is found; only role 7 is given
    // -1 further down.
    TacticsBlock b{};
    // Percentages run opposite to the drawing's y, hence the minus. The lines are first moved by 6
    // units: a zone_y[0] of -37 becomes -43, a third of 129, and is stored as about 33.3. On the x
    // axis a zone_x[2] of 33 becomes 39, or 20 percent.
    b.zone_lines[0] = -(float(lineup.zone_y[0] - 6) * PER_Y);
    b.zone_lines[1] = -(float(lineup.zone_y[1] + 6) * PER_Y);
    b.zone_lines[2] = float(lineup.zone_x[0] - 6) * PER_X;
    b.zone_lines[3] = float(lineup.zone_x[1] - 6) * PER_X;
    b.zone_lines[4] = float(lineup.zone_x[2] + 6) * PER_X;
    b.zone_lines[5] = float(lineup.zone_x[3] + 6) * PER_X;
    for (int32_t i = 0; i < LINEUP_ON_FIELD; ++i) {
        const LineupEntry& e = lineup.entries[i];
        b.on_field[i] = {e.player, e.setting1, e.setting2, float(e.x) * PER_X, -(float(e.y) * PER_Y)};
    }
    for (int32_t i = 0; i < 6; ++i) b.bench[i] = lineup.entries[LINEUP_BENCH_FIRST + i].player;

    // The holders are checked against the line-up being stored, on a copy of
    // the row, so that no slot is left over from an earlier line-up.
    const int32_t interchanges = game_settings.interchange_players;
    // assign_team_roles works on the global current_roles, so the row is placed there, checked,
    // copied out, and the former contents put back. Without the last step, storing one side would
    // replace the roles in use elsewhere.
    int32_t saved[TEAM_ROLES], roles[TEAM_ROLES];
    std::memcpy(saved, current_roles, sizeof saved);
    std::memcpy(current_roles, role_row, sizeof current_roles);
    assign_team_roles(lineup, interchanges);
    std::memcpy(roles, current_roles, sizeof roles);
    std::memcpy(current_roles, saved, sizeof saved);

    b.role7_slot = b.role7_player = -1;
    // Slots 0-4 hold roles 3, 2, 4, 5, 1.
    static const int32_t slot_of_role[5] = {4, 1, 0, 2, 3};
    // Bench players count only as far as the interchange setting allows, at most six: with 4 of
    // them slots 0 to 21 are searched.
    const int32_t bench_end = LINEUP_ON_FIELD + (interchanges < 6 ? interchanges : 6);
    for (int32_t i = 0; i < bench_end; ++i) {
        // Line-up players count from 0 and role holders from 1, hence the minus one below. Roles 1
        // to 5 are matched only on the field, 6 and 7 on the bench as well. If role 3's holder
        // stands in slot 9, role_slots[0] becomes 9.
        const int32_t p = lineup.entries[i].player;
        if (i < LINEUP_ON_FIELD)
            for (int32_t r = 0; r < 5; ++r)
                if (p == roles[r] - 1) b.role_slots[slot_of_role[r]] = i;
        if (p == roles[5] - 1) b.role6_slot = i, b.role6_player = p;
        if (p == roles[6] - 1) b.role7_slot = i, b.role7_player = p;
    }
    write_block(side, b);
}

} // namespace

TacticsBlock read_tactics_block(int32_t side)
{
    TacticsBlock b;
    std::memcpy(&b, block_words(side), sizeof b);
    return b;
}

void store_team_tactics(int32_t side)
{
    const int32_t team = side_team(side);
    // A side without a league team leaves its block as it was.
    if (team < 0 || team >= LEAGUE_TEAMS) return;
    store_tactics(side, team_lineups[team], team_role_rows[team]);
}

void store_default_tactics(int32_t side)
{
    const int32_t team = side_team(side);
    if (team < 0 || team >= LEAGUE_TEAMS) return;
    TeamLineup lineup = default_formation;
    // The default sheets number players from 1, the line-up from 0. Positions and zones stay those
    // of the default formation.
    for (int32_t i = 0; i < SQUAD_POSITIONS; ++i) lineup.entries[i].player = default_team_sheets[team][i] - 1;
    store_tactics(side, lineup, default_role_rows[team]);
}

namespace {

// The match reads a side's 480 bytes from its block's first word (the team
// block's second), so the last word is the next block's first.
constexpr size_t SELECTION_BYTES = 480;
// Byte offsets within a team's settings: 28 is seven words of 4 bytes, where the tactics block
// starts, and 476 is the last word of the 480.
constexpr size_t TACTICS_AT = 28, NAME_LABELS_AT = 8, BEHAVIOUR_AT = 476;
constexpr size_t TACTIC_AT[3] = {0, 4, 12};
constexpr size_t CONTEST_SIZE_AT = 16;

uint32_t word_at(const uint8_t* record, size_t at)
{
    uint32_t w;
    std::memcpy(&w, record + at, sizeof w);
    return w;
}

// Slots shrink to one byte here; -1 and anything above 0xFE become SELECTION_NONE instead of
// wrapping round to a real slot.
uint8_t slot_or_none(int32_t slot) { return slot < 0 || slot > 0xFE ? SELECTION_NONE : static_cast<uint8_t>(slot); }

} // namespace

void hand_over_team_selections()
{
    static_assert(offsetof(settings_record, team) + 2 * sizeof(settings_team) <= SETTINGS_BYTES);
    for (int32_t side = 0; side < 2; ++side) {
        const uint8_t* record = reinterpret_cast<const uint8_t*>(&user_settings) + offsetof(settings_record, team) +
                                side * sizeof(settings_team) + offsetof(settings_team, auto_offload);
        static_assert(offsetof(settings_team, auto_offload) == 0 && SELECTION_BYTES == sizeof(settings_team),
                      "a team's selection is its whole settings block");
        TacticsBlock b;
        std::memcpy(&b, record + TACTICS_AT, sizeof b);
        TeamSelection& sel = team_selections[side];
        std::memset(&sel, 0, sizeof sel);
        // Players and settings are cut to their low byte, so a player of -1 arrives as 255.
        for (int32_t i = 0; i < 18; ++i)
            sel.entries[i] = {static_cast<uint8_t>(b.on_field[i].player), static_cast<uint8_t>(b.on_field[i].setting_1),
                              static_cast<uint8_t>(b.on_field[i].setting_2)};
        for (int32_t i = 0; i < 6; ++i) sel.interchange[i] = static_cast<uint8_t>(b.bench[i]);
        std::memcpy(sel.zone_percent, b.zone_lines, sizeof sel.zone_percent);
        // The first four slots are the holders of roles 3, 2, 4 and 5; role 1's holder, fifth in
        // the block, goes to key_man_e.
        for (int32_t k = 0; k < 4; ++k) sel.key_men[k] = slot_or_none(b.role_slots[k]);
        sel.key_man_e = slot_or_none(b.role_slots[4]);
        sel.captain = slot_or_none(b.role6_slot);
        sel.vice_captain = slot_or_none(b.role7_slot);
        sel.tactic_a = static_cast<uint8_t>(word_at(record, TACTIC_AT[0]));
        sel.tactic_b = static_cast<uint8_t>(word_at(record, TACTIC_AT[1]));
        sel.tactic_c = static_cast<uint8_t>(word_at(record, TACTIC_AT[2]));
        sel.name_labels = word_at(record, NAME_LABELS_AT);
        sel.selection_extra = word_at(record, CONTEST_SIZE_AT);
        sel.behaviour_set = word_at(record, BEHAVIOUR_AT);
    }
}
