/*
 * Sets up a match and starts each later period: it copies the settings and the two team selections
 * into the global match, team, player, official and ball records. init_match stores the mode, runs
 * the steps for a new match, a change of ends, a line-up reload or a replay, then loads scene and
 * textures. The steps share global state and lean on their order: the side decides which way lines
 * and spots are mirrored, slots must be cleared before players are linked to them, and the active
 * list copies positions, so it is built after the men are placed.
 */
#include "match/match_setup.h"
#include "match/scene_choice.h"

#include "league/league_data.h"
#include "match/game_maths.h"
#include "match/ground.h"
#include "match/man_models.h"
#include "match/match_flow.h"
#include "match/match_hooks.h"
#include "platform/controllers.h"
#include "platform/memory.h"
#include "players/anim_driver.h"
#include "players/contact_tables.h"
#include "players/man_queries.h"
#include "match/ball.h"
#include "match/ball_contacts.h"
#include "match/banners.h"
#include "match/interchange.h"
#include "match/match_watches.h"
#include "match/officials.h"
#include "match/proposals.h"
#include "match/formation.h"
#include "match/kick_out_positions.h"
#include "match/kick_outs.h"
#include "match/match_records.h"
#include "players/behaviour_handlers.h"
#include "players/contest_groups.h"
#include "players/occupancy.h"

#include <cmath>
#include <cstring>

// Working copies of the default spots, turned to suit the side each team is on. Each team record's
// formation_spots points into this array, so a rewrite here shows at once wherever that pointer is
// read.
FormationSpots formation_tables[2];
// Indexed by team, ground slot, then x, y and a third value that is zero. The rows are written for
// side 2, and place_set_play_positions flips their sign for side 1.
int32_t marking_offsets[2][GROUND_MEN][3];
int32_t official_words[OFFICIAL_COUNT];

// reset_game_state copies the table whole, using this array's size, so the commentary_order field
// must have room for all sixteen bytes.
const uint8_t commentary_order_table[16] = {5, 16, 11, 14, 8, 15, 12, 13, 4, 1, 10, 9, 6, 3, 7, 2};

namespace {

// Indexed by the low two bits of the weather; init_pairing_values adds half of the entry to its
// sum.
constexpr int32_t pairing_weather[4] = {40, 75, 100, 20};

// The ground places' spots as percentages of the half-length and half-width,
// for a team on side 1 (the first team starts on side 2 and so is stored
// mirrored).
struct Percent {
    float p, q;
};

// Gives the spot as a signed percentage, always from the default table and never from the working
// copy. The first team's sign is turned here and turned back by set_formation_positions while that
// team is on side 2: a default x of 12288 becomes -50 here and 12288 again there.
Percent formation_percent(int team, int slot)
{
    const FormationSpot& s = default_formation_spots[team].spot[slot];
    const double sign = team == 0 ? -1.0 : 1.0;
    return {static_cast<float>(sign * s.x * 100.0 / 24576.0), static_cast<float>(sign * s.y * 100.0 / 16384.0)};
}

// The officials' own player records: "A Nofficial", top speed 255, and an
// acceleration like a player's (without one an umpire never gathers speed
// beyond the first quarter of his cap, and a short walk never starts).
league_player official_records[OFFICIAL_COUNT];
constexpr int32_t OFFICIAL_ACCELERATION = 16384;

// Must run before init_officials reads the top speed out of these records. The acceleration goes
// into the field at PLAYER_REACH.
void fill_official_records()
{
    for (league_player& r : official_records) {
        std::memset(r.bytes, 0, sizeof r.bytes);
        set_player_name(&r, "A Nofficial");
        set_player_i16(&r, PLAYER_SPEED, 255);
        set_player_i32(&r, PLAYER_REACH, OFFICIAL_ACCELERATION);
    }
}

// Returns null when the team has no club or the index is past the league's player table, so a
// selection entry may hold an out-of-range number to mean nobody.
league_player* club_player(const TeamRecord* team, uint8_t index)
{
    if (!team->club || index >= LEAGUE_PLAYERS)
        return nullptr;
    return team->club->players[index];
}

// Reads man->team to find the club, so clear_player_slots must have set that pointer first. A slot
// without a player gets a null person and top speed 0. The skills are filled last, once the person
// is in place.
void link_man(PlayerSlot* man, uint8_t index)
{
    man->line_up_index = index;
    man->person = club_player(man->team, index);
    man->top_speed = man->person ? player_i16(man->person, PLAYER_SPEED) : 0;
    fill_man_skills(man);
}

bool in_interchange_list(const TeamSelection& sel, uint8_t index)
{
    for (uint8_t v : sel.interchange)
        if (v == index)
            return true;
    return false;
}

// Each man carries his own copy of the team's side, so this has to follow any change of team.side.
// It covers every slot, including those not in use this match.
void set_sides_into_men()
{
    for (TeamRecord& team : team_records)
        for (int i = 0; i < TEAM_SLOTS; ++i)
            team.slots[i].side = team.side;
}

// The order matters nearly throughout. The random draws come in a fixed sequence (angles, time of
// day, kick-off variant, weather, toss), so moving a step changes which number each one gets. The
// flag is false for playback, which leaves the replay buffer alone.
void new_match_steps(bool reset_replay_buffer_too)
{
    MatchGlobals& m = match_globals;
    // A clean game state and a silent commentator.
    reset_game_state();
    presentation::reset_commentary();
    // Time of day and kick-off variant come before the weather.
    pick_weather_and_kick_off();
    // The settings, both line-ups and their men on their formation spots.
    read_match_settings();
    // This sets the sides, and load_both_lineups needs them to choose the sign of the zone lines.
    clear_team_records();
    fill_marking_offsets();
    load_both_lineups();
    // Clearing wipes each slot and gives it its team pointer and number, so it has to come before
    // linking, which fills in the players.
    clear_player_slots();
    link_lineup_to_slots();
    set_formation_positions();
    // The controllers to their teams.
    release_contest_members();
    attach_controllers_to_teams();
    // The umpires, the ball at the centre, and the first siren owed.
    init_officials();
    reset_ball(0, 0, 0);
    m.period_end_pending = 0;
    m.siren_pending = 1;
    reset_interchange_queues();
    // A full quarter on the stopped clock.
    stop_clock_for_restart();
    m.stopped_time = 0;
    m.period_clock = static_cast<int32_t>(m.quarter_minutes) * TICKS_PER_MINUTE;
    // The kick-out plans, the panels and the cameras afresh.
    presentation::close_hud_panels();
    init_kickout_slots();
    presentation::init_camera_system();
    presentation::reopen_kick_panel();
    // The men to their starting places, no pairs or links from the last match.
    place_players_for_start(&team_records[0]);
    place_players_for_start(&team_records[1]);
    clear_player_links();
    // Reads the weather chosen by read_match_settings, and gives each man his starting confidence.
    init_pairing_values();
    if (reset_replay_buffer_too)
        presentation::reset_replay();
    // The first quarter, keeping only what outlives a match.
    m.flow_flags = static_cast<uint16_t>((m.flow_flags & FLOW_KEPT_BY_NEW_MATCH) | QUARTER_1);
    set_competition_flag();
    // Copies the men's coordinates as they are now, so it has to follow the two placing calls
    // above.
    build_active_men_list();
    set_match_state(PRE_MATCH);
    m.match_started = 1;
}

// Shared by both changes of ends. Unlike a new match it does not wipe the team records or slots,
// so whatever the steps below do not rewrite carries over into the next period.
void restart_steps(int32_t mode)
{
    MatchGlobals& m = match_globals;
    // The teams change ends.
    m.clock_enabled = 0;
    for (TeamRecord& team : team_records)
        team.side = team.side == 1 ? 2 : 1;
    // The sides must be swapped before this point: the spots and zone lines worked out below take
    // their sign from team.side.
    set_sides_into_men();
    // The line-ups again, interchanges included, on the new ends' spots.
    set_formation_positions();
    read_match_settings();
    load_both_lineups();
    link_lineup_to_slots();
    set_formation_positions();
    if (mode == INIT_SWAP_ENDS_FULL) {
        // Men still held by a controller are freed first, because attaching only picks men whose
        // contest_group is null.
        release_contest_members();
        attach_controllers_to_teams();
    }
    init_officials();
    reset_ball(0, 0, 0);
    // The next period starts unfrozen and without time on.
    m.flow_flags = static_cast<uint16_t>((m.flow_flags | CLOCK_STOPPED) & ~(CLOCK_RUNNING | CLOCK_FROZEN | TIME_ON));
    m.period_end_pending = 0;
    m.time_off = 0;
    m.period_clock = static_cast<int32_t>(m.quarter_minutes) * TICKS_PER_MINUTE;
    m.stopped_time = 0;
    presentation::close_hud_panels();
    // A plain change of ends clears the men's spots but the full-back's at the
    // kick-out; a full one marks each key man on his opponent.
    if (mode == INIT_SWAP_ENDS)
        init_kickout_slots();
    else
        match_key_men();
    presentation::init_camera_system();
    presentation::reopen_kick_panel();
    if (mode == INIT_SWAP_ENDS_FULL) {
        // The first team must be placed before the second, whose key men stand at an offset from
        // where their opponents now are. Both calls also rely on match_key_men having filled the
        // spot pointers above.
        place_set_play_positions(&team_records[0]);
        place_set_play_positions(&team_records[1]);
    }
    // This drops pairs, fights and tackles but does not touch the spot pointers, so the marking
    // set by match_key_men survives it.
    clear_player_links();
    set_competition_flag();
    m.match_started = 1;
    m.restart_countdown = 0;
    presentation::reset_cameras(VIEW_SITUATION);
    if (mode == INIT_SWAP_ENDS)
        presentation::unmute_commentary();
    // The next period opens with a centre bounce.
    build_active_men_list();
    set_match_state(CENTRE_BOUNCE_SETUP);
}

} // namespace

// These two run the restart steps alone, without the scene, texture and crowd work that
// finish_init_match does when a change of ends goes through init_match.
void swap_team_ends() { restart_steps(INIT_SWAP_ENDS); }
void swap_team_ends_full() { restart_steps(INIT_SWAP_ENDS_FULL); }

namespace {

// What every mode does once its own steps are done: the scene, the
// graphics, the models and the sound.
void finish_init_match(int32_t mode)
{
    // The scene draws the match's random numbers whether it is drawn or not.
    if (mode == INIT_NEW_MATCH || mode == INIT_REPLAY_PLAYBACK)
        choose_match_scene();
    presentation::load_match_presentation(static_cast<MatchSetUpMode>(mode));
    load_team_textures();
    // Depends on the mode passed in, so a replay started through init_match skips it while
    // init_match_variant, which passes INIT_NEW_MATCH, does not.
    if (mode == INIT_NEW_MATCH)
        reset_man_records();
    if (!presentation::replay_playback_active())
        presentation::crowd_react(CROWD_CHEER);
}

} // namespace

// The entry point for all set-up modes. An unknown mode is stored in init_mode and then nothing
// else happens, not even the finishing steps.
void init_match(int32_t mode)
{
    MatchGlobals& m = match_globals;
    const MemoryUse use("init_match: the match's set-up");
    // Stored before the switch because read_match_settings and link_lineup_to_slots look at
    // init_mode to decide between a fresh start and a later break.
    m.init_mode = static_cast<uint8_t>(mode);
    switch (mode) {
    case INIT_NEW_MATCH:
        new_match_steps(true);
        break;
    case INIT_SWAP_ENDS:
    case INIT_SWAP_ENDS_FULL:
        restart_steps(mode);
        break;
    case INIT_RELOAD_LINEUPS:
        reload_lineups_and_panel();
        break;
    case INIT_REPLAY_PLAYBACK:
        // Playback is switched on before the steps run, so all of them already see it.
        presentation::set_replay_playback(1);
        new_match_steps(false);
        break;
    default:
        return;
    }
    finish_init_match(mode);
}

// A new match with playback on: init_mode says new match, so weather, toss and line-ups are set
// afresh, but the replay buffer is kept.
void init_match_variant()
{
    match_globals.init_mode = INIT_NEW_MATCH;
    presentation::set_replay_playback(1);
    new_match_steps(false);
    finish_init_match(INIT_NEW_MATCH);
}

// Saves the few values that outlive a match, zeroes the match, team, official and ball blocks,
// then puts the values back. A new field that must survive has to be added both to the copies
// above the wipe and to the restores below it.
void reset_game_state()
{
    MatchGlobals& m = match_globals;
    // What a new match keeps.
    const uint16_t flow = m.flow_flags;
    const int8_t weather = m.weather;
    const int16_t wind_x = m.wind_x, wind_y = m.wind_y;
    const uint32_t difficulty = m.difficulty;
    const uint32_t random_a = m.random_state_a;
    const uint8_t speed = m.game_speed;
    const uint8_t init_mode = m.init_mode;
    const uint8_t option_bytes[7] = {m.option_bytes[0], m.option_bytes[1], m.option_bytes[2], m.option_bytes[3],
                                     m.option_bytes[4], m.option_bytes[5], m.option_bytes[6]};

    std::memset(static_cast<void*>(&game_state.match), 0, sizeof game_state.match);
    std::memset(static_cast<void*>(&game_state.teams), 0, sizeof game_state.teams);
    std::memset(static_cast<void*>(&game_state.officials), 0, sizeof game_state.officials);
    forget_men_bands();
    std::memset(static_cast<void*>(&game_state.ball), 0, sizeof game_state.ball);

    m.flow_flags = flow;
    m.weather = weather;
    m.wind_x = wind_x;
    m.wind_y = wind_y;
    m.difficulty = difficulty;
    m.game_speed = speed;
    m.init_mode = init_mode;
    std::memcpy(m.option_bytes, option_bytes, sizeof option_bytes);
    m.random_state_a = random_a;
    // Both random states restart from the one kept value, and this happens before randomise_angles
    // makes its first draw.
    m.random_state_b = random_a;
    // No part of the game sets the aftertouch strength: 50 lets the stick bend
    // a long contest kick by up to some 1400 units.
    m.aftertouch_strength = AFTERTOUCH_STRENGTH;

    std::memcpy(m.commentary_order, commentary_order_table, sizeof commentary_order_table);
    randomise_angles();
    m.pending_cut_state = -1;
    m.aspect_ratio = 4.0f / 3.0f;
}

// Keeps the low four bits of each draw, giving a multiple of 64 from 0 to 960: a draw of 19 leaves
// 3 and so 192.
void randomise_angles()
{
    for (uint32_t& a : match_globals.random_angles)
        a = (game_random() & 15) * 64;
}

// Settings past the last choice ask for a random one: 3 or more for the time of day gives 0 to 2,
// and 7 or more for the variant gives 0 to 6. A fixed setting makes no draw, so the settings
// affect how far the random sequence advances. The weather itself is drawn later, in
// read_match_settings.
void pick_weather_and_kick_off()
{
    MatchGlobals& m = match_globals;
    const GameSettings& s = game_settings;
    m.time_of_day = s.time_of_day >= 3 ? static_cast<uint8_t>((game_random() & 0xFFFF) % 3) : s.time_of_day;
    m.kick_off_variant =
        s.kick_off_variant >= 7 ? static_cast<uint8_t>((game_random() & 0xFFFF) % 7) : s.kick_off_variant;
    // The gathering points here are repeated in start_table_point, which lays out the men around
    // them; a change to one must be made in both.
    switch (m.kick_off_variant) {
    case 0:
        m.gather_x = 25600;
        m.gather_y = 512;
        break;
    case 2:
        m.gather_x = -21248;
        m.gather_y = 16896;
        break;
    default:
        m.gather_x = 0;
        m.gather_y = -16896;
        break;
    }
}

// The mask keeps the weather within 0 to 3 for the ground values. The friction word is 4 whatever
// the weather.
void apply_weather()
{
    MatchGlobals& m = match_globals;
    set_ball_ground_values(static_cast<uint8_t>(m.weather & 3));
    m.friction_word = 4;
}

// Copies the settings into the match and forces them into range. Out-of-range values are not all
// treated alike: aggression is clamped to 0 or 100, while a marking percentage outside 0 to 100
// becomes 0, and any interchange count but 6 becomes 4.
void read_match_settings()
{
    MatchGlobals& m = match_globals;
    const GameSettings& s = game_settings;
    m.quarter_minutes = s.quarter_length > 0 ? static_cast<uint32_t>(s.quarter_length) : 0;
    m.quarter_ticks = static_cast<int32_t>(m.quarter_minutes) * TICKS_PER_MINUTE;
    m.game_type = static_cast<uint8_t>(s.game_type);
    // A difficulty of 0 is raised to 1, and 1 turns the match into training whatever game type was
    // chosen, so both settings lead to training.
    m.difficulty = s.difficulty == 0 ? 1 : (s.difficulty > 100 ? 100 : s.difficulty);
    if (m.difficulty == 1)
        m.game_type = GAME_TRAINING;
    m.interchange_count = s.interchange_players == 6 ? 6 : 4;
    m.men_per_team = static_cast<int8_t>(GROUND_MEN + m.interchange_count);
    m.active_men_count = static_cast<int8_t>(2 * m.men_per_team);
    m.marking_percent = s.marking_percent >= 0 && s.marking_percent <= 100 ? s.marking_percent : 0;
    m.aggression_percent = s.fights_level < 0 ? 0 : (s.fights_level > 100 ? 100 : s.fights_level);
    m.game_speed = static_cast<uint8_t>(s.game_speed);
    // Speed 0 gives 100 percent, 1 gives 150 and 2 gives 200.
    match_tick_record.speed_percent = (static_cast<int32_t>(m.game_speed) + 2) * 50;
    // A random weather and toss are drawn once, for the whole match.
    if (m.init_mode == INIT_NEW_MATCH || m.init_mode == INIT_REPLAY_PLAYBACK) {
        m.weather = s.weather >= 4 ? static_cast<int8_t>(game_random() & 3) : static_cast<int8_t>(s.weather);
        m.toss_winner = s.toss_winner == 0 || s.toss_winner == 1 ? static_cast<uint8_t>(s.toss_winner)
                                                                  : static_cast<uint8_t>(game_random() & 1);
    }
    apply_weather();
    // No wind in this edition: the strength is 0.
    m.wind_x = static_cast<int16_t>(fixed_sin(0, 0));
    m.wind_y = static_cast<int16_t>(fixed_cos(0, 0));
}

void fill_marking_offsets()
{
    // A matched man stands 256 or 512 goal-side of his opponent.
    for (auto& team : marking_offsets)
        for (int i = 0; i < GROUND_MEN; ++i) {
            team[i][0] = -(256 + 256 * (i & 1));
            team[i][1] = 0;
            team[i][2] = 0;
        }
}

// Rebuilds both team records from zero, with the first team on side 2 and the second on side 1.
// Zeroing also loses the selection data, so load_both_lineups has to follow.
void clear_team_records()
{
    std::memset(static_cast<void*>(&game_state.teams), 0, sizeof game_state.teams);
    forget_men_bands();
    for (int t = 0; t < 2; ++t) {
        TeamRecord& team = team_records[t];
        team.team_number = static_cast<uint8_t>(t);
        team.club = team.club_sheet = league_team_at(t == 0 ? game_settings.home_team : game_settings.away_team);
        team.side = t == 0 ? 2 : 1;
        formation_tables[t] = default_formation_spots[t];
        team.formation_spots = &formation_tables[t];
        team.other_team = &team_records[1 - t];
    }
}

// Copies one selection into its team record. It can be run again at any break, and must be after a
// change of ends because the zone lines depend on the side.
void load_team_lineup(TeamRecord* team, const TeamSelection* sel)
{
    // Only a man on the ground can be captain or vice-captain here; a bench or out-of-range index
    // leaves the pointer null.
    team->captain = sel->captain < GROUND_MEN ? &team->slots[sel->captain] : nullptr;
    team->vice_captain = sel->vice_captain < GROUND_MEN ? &team->slots[sel->vice_captain] : nullptr;
    // d5, d2, d1, d0, d4, d3: the x lines by the half-length, the y lines by
    // the half-width.
    static const struct {
        int d;
        float scale;
    } zones[6] = {{5, 24576.0f}, {2, 24576.0f}, {1, 16384.0f}, {0, 16384.0f}, {4, 24576.0f}, {3, 24576.0f}};
    for (int i = 0; i < 6; ++i) {
        const float v = sel->zone_percent[zones[i].d] * zones[i].scale / 100.0f;
        int32_t line = static_cast<int32_t>(std::lrintf(v));
        // A zone line at 50 percent of the half-length is 12288 on side 1 and -12288 on side 2.
        team->zone_lines[i] = team->side == 2 ? -line : line;
    }
    std::memcpy(team->key_men, sel->key_men, sizeof team->key_men);
    team->key_man_e = sel->key_man_e;
    team->tactic_a = sel->tactic_a;
    team->tactic_b = sel->tactic_b;
    team->tactic_c = sel->tactic_c;
    team->name_labels = sel->name_labels;
    team->behaviour_set = sel->behaviour_set;
    team->selection_extra = sel->selection_extra;
    team->tactic_enabled = 1;
    // Set back to 3 on each load, since linking then adds one for each ground man. Linking again
    // without loading first would let the count keep growing.
    team->ruck_contest_count = 3;
    team->second_count = 3;
}

void load_both_lineups()
{
    load_team_lineup(&team_records[0], &team_selections[0]);
    load_team_lineup(&team_records[1], &team_selections[1]);
}

// Zeroes the slots in use and gives each its number, team and side. The captain pointers set by
// load_team_lineup stay good, as they point at the slots and not at what is in them.
void clear_player_slots()
{
    for (TeamRecord& team : team_records)
        for (int i = 0; i < men_in_use(); ++i) {
            PlayerSlot& man = team.slots[i];
            std::memset(static_cast<void*>(&man), 0, sizeof man);
            man.number = static_cast<uint8_t>(i);
            man.team_index = team.team_number;
            man.team = &team;
            man.side = team.side;
        }
}

// A new match or a replay fills each slot straight from the selection. In the other modes the men
// are already in their slots, with their state from the match so far, so only the changes are
// made, by relink_after_break.
void link_lineup_to_slots()
{
    if (match_globals.init_mode != INIT_NEW_MATCH && match_globals.init_mode != INIT_REPLAY_PLAYBACK) {
        relink_after_break();
        return;
    }
    for (int t = 0; t < 2; ++t) {
        TeamRecord& team = team_records[t];
        const TeamSelection& sel = team_selections[t];
        for (int i = 0; i < GROUND_MEN; ++i) {
            PlayerSlot& man = team.slots[i];
            link_man(&man, sel.entries[i].player_index);
            man.line_up_code = sel.entries[i].code_a;
            man.position_role = sel.entries[i].position_role;
            ++team.ruck_contest_count;
        }
        // The bench carries no codes of its own: an interchange swaps whole
        // slots, so a bench man's role would go onto the ground with him.
        for (int i = FIRST_BENCH_SLOT; i < men_in_use(); ++i) {
            PlayerSlot& man = team.slots[i];
            link_man(&man, sel.interchange[i - FIRST_BENCH_SLOT]);
            man.line_up_code = 0;
            man.position_role = 0;
        }
    }
}

// Compares the men now in the slots with the new selection. If ground slot 5 holds player 12, now
// on the interchange list, and a bench slot holds player 30, no longer on it, the two are handed
// over as a pair.
void relink_after_break()
{
    for (int t = 0; t < 2; ++t) {
        TeamRecord& team = team_records[t];
        const TeamSelection& sel = team_selections[t];
        PlayerSlot* going_off[GROUND_MEN];
        PlayerSlot* coming_on[4];
        int n_off = 0, n_on = 0;
        for (int i = 0; i < GROUND_MEN; ++i)
            if (in_interchange_list(sel, team.slots[i].line_up_index))
                going_off[n_off++] = &team.slots[i];
        // The upper bound keeps coming_on within its four entries, and the second test stops the
        // scan at the last slot in use.
        for (int i = FIRST_BENCH_SLOT; i < FIRST_BENCH_SLOT + 4 && i < men_in_use(); ++i)
            if (!in_interchange_list(sel, team.slots[i].line_up_index))
                coming_on[n_on++] = &team.slots[i];
        // Men are paired in the order found. If one list is longer, its surplus men stay where
        // they are.
        for (int k = 0; k < n_off && k < n_on; ++k)
            find_interchange_partner(going_off[k], coming_on[k]);
        // The code and role belong to the ground slot and not to the player, so they are written
        // again by slot number from the selection.
        for (int i = 0; i < GROUND_MEN; ++i) {
            team.slots[i].line_up_code = sel.entries[i].code_a;
            team.slots[i].position_role = sel.entries[i].position_role;
            ++team.ruck_contest_count;
        }
    }
}

// Starts from the default spots each time, so it may be run again without the mirroring building
// up. A first-team spot at x 12288 stays there on side 2 and becomes -12288 on side 1, with y
// turned in the same way.
void set_formation_positions()
{
    for (int t = 0; t < 2; ++t) {
        const TeamRecord& team = team_records[t];
        const int32_t sign = team.side == 2 ? -1 : 1;
        for (int i = 0; i < GROUND_MEN; ++i) {
            const Percent pc = formation_percent(t, i);
            const int32_t x = static_cast<int32_t>(std::lrint(static_cast<double>(pc.p) * 24576.0 / 100.0));
            const int32_t y = static_cast<int32_t>(std::lrint(static_cast<double>(pc.q) * 16384.0 / 100.0));
            formation_tables[t].spot[i] = {sign * x, sign * y};
        }
    }
}

// Slot 0 is at the low x, low y corner, and rows fill six at a time. For variant 0, slot 8 is
// column 2, row 1, giving x 25600 - 256 = 25344 and y 512 - 256 = 256.
FormationSpot start_table_point(uint8_t variant, int i)
{
    // A block of six by four beside the gathering point, off the ground.
    int32_t gx, gy;
    if (variant == 0) {
        gx = 25600;
        gy = 512;
    } else if (variant == 2) {
        gx = -21248;
        gy = 16896;
    } else {
        gx = 0;
        gy = -16896;
    }
    const int32_t col = i % 6, row = i / 6;
    return {gx + (col - 3) * 256, gy + (row - 2) * 256};
}

void place_players_for_start(TeamRecord* team)
{
    const uint8_t variant = match_globals.kick_off_variant;
    for (int i = 0; i < men_in_use(); ++i) {
        FormationSpot p = start_table_point(variant, i);
        // The team not on side 2 is shifted by 512 so that the two blocks do not coincide: along y
        // for variant 0, along x for the others. Slot 0 in variant 0 is at (24832, 0) for side 2
        // and (24832, -512) for the other team.
        if (team->side != 2) {
            if (variant != 0)
                p.x += 512;
            else
                p.y -= 512;
        }
        PlayerSlot* man = &team->slots[i];
        place_man_at_spot(man, p.x, p.y);
        // The target is set to where the man now stands, so he has nowhere to walk to.
        man->target_x = man->x;
        man->target_y = man->y;
    }
}

// Ground men go to their formation spots, except the key men. Key man 0 stands 2048 from the
// centre; key men 1 to 3 of the first team take fixed points, and those of the second team stand
// beside the men they mark.
void place_set_play_positions(TeamRecord* team)
{
    static const FormationSpot key_points[3] = {{-6400, 3840}, {6400, -1}, {-1, 0}};
    const bool first = team == &team_records[0];
    const int32_t sign = team->side == 2 ? 1 : -1;
    for (int i = 0; i < GROUND_MEN; ++i) {
        PlayerSlot* man = &team->slots[i];
        const FormationSpot& home = team->formation_spots->spot[i];
        int32_t x = home.x, y = home.y;
        if (man->number == team->key_men[0]) {
            x = team->side == 2 ? -2048 : 2048;
            y = 0;
        } else {
            for (int k = 1; k < 4; ++k) {
                if (man->number != team->key_men[k])
                    continue;
                if (first) {
                    x = sign * key_points[k - 1].x;
                    y = sign * key_points[k - 1].y;
                } else if (man->spot) {
                    // The spot pointer is untyped and init_kickout_slots puts kick-out spots in
                    // it. The cast holds because match_key_men has stored an opposing slot there
                    // for this man.
                    const PlayerSlot* opponent = static_cast<const PlayerSlot*>(man->spot);
                    const int32_t* off = marking_offsets[team->team_number][i];
                    // Minus the gap, plus it on side 2 (the rows are written for side 2).
                    x = opponent->x + sign * off[0];
                    y = opponent->y + sign * off[1];
                }
                break;
            }
        }
        place_man_at_spot(man, x, y);
        man->target_x = man->x;
        man->target_y = man->y;
    }
}

// Writes the coordinates directly, held to 16 bits, and leaves the targets as they were.
void copy_formation_to_positions(TeamRecord* team)
{
    for (int i = 0; i < GROUND_MEN; ++i) {
        const FormationSpot& s = team->formation_spots->spot[i];
        team->slots[i].x = clamp16(s.x);
        team->slots[i].y = clamp16(s.y);
    }
}

void reset_period_flags() { match_globals.period_end_pending = 0; }

// Refills the clock only; the running and stopped flags are not changed.
void start_quarter_clock()
{
    match_globals.stopped_time = 0;
    match_globals.period_clock = static_cast<int32_t>(match_globals.quarter_minutes) * TICKS_PER_MINUTE;
}

void stop_clock_for_restart()
{
    match_globals.time_off = 0;
    match_globals.flow_flags = static_cast<uint16_t>((match_globals.flow_flags | CLOCK_STOPPED) & ~CLOCK_RUNNING);
}

// Gives a spot only to men whose role is 9 and clears everyone else's, so it also removes the
// opponents stored by match_key_men.
void init_kickout_slots()
{
    for (TeamRecord& team : team_records)
        for (int i = 0; i < GROUND_MEN; ++i) {
            PlayerSlot& man = team.slots[i];
            man.spot = nullptr;
            if (man.position_role == 9) {
                man.spot_assigned = 1;
                man.spot_index = 0;
                man.spot = kickout_spot_of(&man, 0);
            } else {
                man.spot_assigned = 0;
            }
        }
}

// Here every ground man is asked for a spot, and spot_assigned follows whether one came back.
void init_kickout_slots_all()
{
    for (TeamRecord& team : team_records)
        for (int i = 0; i < GROUND_MEN; ++i) {
            PlayerSlot& man = team.slots[i];
            man.spot = kickout_spot_of(&man, 1);
            man.spot_assigned = man.spot != nullptr;
            man.spot_index = 0;
        }
}

// Pairs key man k of each team with key man k of the other, for k from 1 to 3, in both directions.
// A pair is skipped when either index is not a ground slot.
void match_key_men()
{
    for (int t = 0; t < 2; ++t) {
        TeamRecord& team = team_records[t];
        TeamRecord& other = team_records[1 - t];
        for (int k = 1; k < 4; ++k) {
            if (team.key_men[k] >= GROUND_MEN || other.key_men[k] >= GROUND_MEN)
                continue;
            PlayerSlot& man = team.slots[team.key_men[k]];
            man.spot_assigned = 1;
            man.spot_index = 0;
            man.spot = &other.slots[other.key_men[k]];
        }
    }
}

// Run at each start so that no man keeps a pointer to an opponent, fight or tackle from earlier
// play.
void clear_player_links()
{
    for (TeamRecord& team : team_records)
        for (int i = 0; i < GROUND_MEN; ++i) {
            PlayerSlot& man = team.slots[i];
            if (man.matched_man) {
                // The pairing entry is found through matched_man, so it is cleared before the
                // pointer is. The remainder keeps the index inside the row.
                team.pairings[i][man.matched_man->number % TEAM_SLOTS] = 0;
                man.matched_man = nullptr;
            }
            man.fight_opponent = nullptr;
            man.melee = 0;
            man.previous_target = nullptr;
            man.tackle_partner = nullptr;
            man.key_man_mark = 0;
        }
    match_globals.fight_pair[0] = match_globals.fight_pair[1] = nullptr;
    // Whichever way the fight ended, the next one may start.
    match_globals.fight_started = 0;
}

void init_pairing_values()
{
    MatchGlobals& m = match_globals;
    m.marking_percent = game_settings.marking_percent >= 0 && game_settings.marking_percent <= 100
                            ? game_settings.marking_percent
                            : 0;
    const int32_t w = pairing_weather[m.weather & 3];
    for (int t = 0; t < 2; ++t) {
        const int32_t base = t == 0 ? 40 : 60;
        // In weather 1 the entry is 75 and its integer half is 37, so the first team gets (80 +
        // 37) * 0.4 = 46.8, cut to 46, and the second (120 + 37) * 0.4 = 62.8, cut to 62.
        const int32_t value = static_cast<int32_t>((2.0 * base + w / 2) * 0.4);
        for (int i = 0; i < men_in_use(); ++i) {
            team_records[t].slots[i].confidence = value;
            std::memset(team_records[t].pairings[i], 0, sizeof team_records[t].pairings[i]);
        }
    }
}

// The flag is 1 only for a pre-season or final 8 game whose round_kind is not 5. It reads the
// match's game type, which read_match_settings may have turned into training, so it has to run
// after that.
void set_competition_flag()
{
    const uint8_t type = match_globals.game_type;
    match_globals.draw_not_allowed =
        (type == GAME_PRE_SEASON || type == GAME_FINAL_8) && game_settings.round_kind != 5 ? 1 : 0;
}

// Lists the first team's men and then the second's without a gap. Position, code and role are
// copies, so they show the men as they were at this call, while active_men and active_men_slot
// point at the live slots.
void build_active_men_list()
{
    MatchGlobals& m = match_globals;
    int n = 0;
    for (TeamRecord& team : team_records)
        for (int i = 0; i < men_in_use(); ++i, ++n) {
            PlayerSlot* man = &team.slots[i];
            m.active_men[n] = man;
            m.active_men_x[n] = man->x;
            m.active_men_y[n] = man->y;
            m.active_men_code[n] = man->line_up_code;
            m.active_men_role[n] = man->position_role;
            m.active_men_slot[n] = man;
        }
    m.active_men_count = static_cast<int8_t>(n);
    forget_men_bands();
}

// Takes in new settings and line-ups in the middle of a match without touching the clock, the ball
// or where the men stand.
void reload_lineups_and_panel()
{
    read_match_settings();
    load_both_lineups();
    link_lineup_to_slots();
    set_formation_positions();
    presentation::close_hud_panels();
    presentation::reopen_kick_panel();
}

// Clears the pointers alone; spot_assigned and spot_index keep their values.
void clear_team_spots(TeamRecord* team)
{
    for (int i = 0; i < GROUND_MEN; ++i)
        team->slots[i].spot = nullptr;
}

void reset_flow_flags()
{
    match_globals.flow_flags = static_cast<uint16_t>((match_globals.flow_flags & FLOW_KEPT_BY_NEW_MATCH) | QUARTER_1);
}

void reset_replay_buffer() { presentation::reset_replay(); }

// Puts the officials at their starting places, standing still with their targets under their feet.
// Their team is null, so code that handles any man must not follow that pointer without a test.
void init_officials()
{
    fill_official_records();
    const int16_t w = boundary_half_width(1024);
    static const struct {
        int32_t x;
        int sign_w; // the boundary half-width, with this sign
        int32_t y;
        uint8_t facing;
    } starts[OFFICIAL_COUNT] = {{0, 0, 513, 128}, {-1024, 1, 0, 128}, {-1024, -1, 0, 0}, {-26098, 0, 0, 64}, {26098, 0, 0, 192}};
    for (int i = 0; i < OFFICIAL_COUNT; ++i) {
        PlayerSlot& u = official_slots[i];
        u.effort = 90;
        u.number = static_cast<uint8_t>(FIRST_OFFICIAL_NUMBER + i);
        u.team = nullptr;
        u.person = &official_records[i];
        u.top_speed = player_i16(u.person, PLAYER_SPEED);
        u.arrived = 1;
        u.job_step = 0;
        official_words[i] = 666;
        u.x = clamp16(starts[i].x);
        // A nonzero sign_w replaces the table's y with the boundary half-width at 1024, so the
        // second and third officials start on opposite sides of the ground.
        u.y = clamp16(starts[i].sign_w ? starts[i].sign_w * w : starts[i].y);
        u.z = 0;
        u.target_x = u.x;
        u.target_y = u.y;
        u.facing = starts[i].facing;
        u.wanted_facing = starts[i].facing;
    }
}

// Takes whole ground units and puts the ball there at rest with no holder. The previous holder is
// remembered only if there was one, so resetting twice does not lose him.
void reset_ball(int32_t x, int32_t y, int32_t z)
{
    MatchGlobals& m = match_globals;
    BallState& b = ball_state;
    if (m.ball_holder)
        m.last_ball_holder = m.ball_holder;
    m.ball_holder = nullptr;
    // Positions carry 16 fraction bits: 2 becomes 131072 and -1 becomes -65536. The shift is done
    // unsigned because shifting a negative value left was undefined before C++20.
    b.x = static_cast<int32_t>(static_cast<uint32_t>(x) << 16);
    b.y = static_cast<int32_t>(static_cast<uint32_t>(y) << 16);
    b.z = static_cast<int32_t>(static_cast<uint32_t>(z) << 16);
    b.vx = b.vy = b.vz = 0;
    b.gravity = BALL_GRAVITY;
    b.bounce_count = 0;
    b.flags = BALL_FREE;
    b.flight_flags = FLIGHT_AT_REST;
    b.last_touch = 255;
    b.spin_rate[0] = 1024;
    b.spin_rate[1] = 0;
    b.spin_rate[2] = 512;
}

// Gives each man and official an idle animation and his own model number. The first team counts
// from 0, the second from men_per_team, and the officials follow from active_men_count, so both
// counts must be set by then.
void reset_man_records()
{
    MatchGlobals& m = match_globals;
    auto reset = [](PlayerSlot* man, int index) {
        man->secondary_animation = 0;
        man->follow_on_primary = man->follow_on_secondary = 0;
        man->primary_animation = ANIM_WALK_BACKWARDS_NB;
        play_man_animation(man, ANIM_PLAYER_IDLE_SWAY, 0, 1.0);
        man->model_man_index = static_cast<int16_t>(index);
        man->model_last_animation = -1;
    };
    for (int i = 0; i < OFFICIAL_COUNT; ++i)
        reset(&official_slots[i], m.active_men_count + i);
    for (int i = 0; i < men_in_use(); ++i)
        reset(&team_records[0].slots[i], i);
    for (int i = 0; i < men_in_use(); ++i)
        reset(&team_records[1].slots[i], m.men_per_team + i);
}

// A controller's side of -1 joins the first team and 1 the second; any other value takes no part.
void attach_controllers_to_teams()
{
    team_records[0].human_count = team_records[1].human_count = 0;
    for (int c = 0; c < CONTROLLER_RECORDS; ++c) {
        const int32_t choice = controllers[c].side;
        if (choice != -1 && choice != 1)
            continue;
        TeamRecord& team = team_records[choice == -1 ? 0 : 1];
        // Counted before a man is found, so the count is of controllers on the team even if no
        // free man is left.
        ++team.human_count;
        // The device drives the first man of the team that no other one has.
        for (PlayerSlot& man : team.slots)
            if (!man.contest_group) {
                man.contest_group = &controllers[c];
                controllers[c].men[0] = &man;
                break;
            }
    }
}
