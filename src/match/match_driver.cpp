/*
 * Runs the match logic without drawing: set-up loads the model data if needed, resets the game
 * state, applies the settings and seed and opens the match, after which each tick advances it by
 * one frame. A run stops when the flow flags close the screen; after a break,
 * headless_match_resume opens it again and ticking can go on. The match itself lives in the shared
 * globals; only the tick number and the path of the loaded data are kept here.
 */
#include "match/match_driver.h"

#include "platform/app_state.h"
#include "match/ball.h"
#include "league/league_data.h"
#include "match/game_maths.h"
#include "match/game_tick.h"
#include "match/ground.h"
#include "match/match_records.h"
#include "match/match_setup.h"
#include "match/team_selection.h"
#include "model/anim_table.h"
#include "model/skeleton.h"
#include "players/contact_tables.h"

#include <cstddef>

namespace {
// Reset only by headless_match_setup, so the count runs on through a break.
uint32_t tick_number = 0;
// The display path the men's data was last read for; -1 none.
int64_t data_path = -1;

// FNV-1a, fed whole values a byte at a time (little end first).
struct Digest {
    uint32_t h = 2166136261u;
    template <typename T>
    Digest& operator<<(T v)
    {
        // The cast sign-extends, but only sizeof v bytes are fed: an int16_t of -2 gives FE, then
        // FF. A field's width is therefore part of the digest, and widening one changes every
        // hash.
        auto u = static_cast<uint64_t>(v);
        for (std::size_t i = 0; i < sizeof v; ++i, u >>= 8) {
            h ^= static_cast<uint8_t>(u);
            h *= 16777619u;
        }
        return *this;
    }
};

// The set-up steps of the match screen that touch the match (no drawing).
void open_match_screen(int32_t mode)
{
    MatchGlobals& m = match_globals;
    m.ticks_halted = 0;
    m.closing_transition_running = 0;
    m.opening_transition_running = 0;
    init_match(mode);
    // LEAVE is one of the flags that end the run; still set from the last closing, it would stop
    // headless_match_run before its first tick.
    m.flow_flags = static_cast<uint16_t>(m.flow_flags & ~(FLOW_KEEP_C | LEAVE));
}

// The order of the fields counts as much as their values, so hashes compare only between programs
// that feed the same list.
void digest_man(Digest& d, const PlayerSlot& p)
{
    d << p.x << p.y << p.z << p.x_frac << p.y_frac << p.facing << p.wanted_facing << p.speed << p.speed_frac
      << p.action << p.target_x << p.target_y << p.primary_animation << p.primary_position
      << p.secondary_animation << p.man_flags << p.man_flags2 << p.arrived << p.official_job << p.job_step;
}
} // namespace

void headless_match_load_data(uint32_t hardware)
{
    const bool loaded = animations_loaded() && player_model.model;
    use_3d_hardware = hardware;
    // data_path is 64 bits wide so that -1 equals no uint32_t. The test of loaded is needed as
    // well, since data_path keeps its value when the data is freed elsewhere.
    if (loaded && data_path == hardware)
        return;
    // Each path reads its own model and animations (the software path's from
    // "sw display" and "safs"); a shut-down may have freed them meanwhile.
    if (animations_loaded())
        free_animations();
    free_player_model();
    load_player_model();
    load_animations();
    init_ball_contact_tables();
    data_path = hardware;
}

void headless_match_setup(const MatchRunSettings& s)
{
    // Whichever path's data is there serves; none read yet is the game's own.
    if (!animations_loaded() || !player_model.model)
        headless_match_load_data(1);
    clear_game_state_block();
    select_builtin_league_data();
    build_sine_table();
    build_boundary_tables();
    GameSettings& g = game_settings;
    g.home_team = s.home_team;
    g.away_team = s.away_team;
    g.game_type = s.game_type;
    g.quarter_length = s.quarter_minutes;
    g.weather = s.weather;
    g.time_of_day = s.time_of_day;
    g.kick_off_variant = s.kick_off_variant;
    g.interchange_players = s.interchange_players;
    g.difficulty = s.difficulty;
    // Fixed here, as MatchRunSettings has no field for it.
    g.marking_percent = 50;
    g.fights_level = s.fights_level;
    g.toss_winner = s.toss_winner;
    g.game_speed = s.game_speed;
    default_team_selection(&team_selections[0]);
    default_team_selection(&team_selections[1]);
    // Zero is replaced by 1, so seeds 0 and 1 play the same match. The words are set before the
    // match is opened, so that any draw made while opening it repeats too.
    match_globals.random_state_a = match_globals.random_state_b = s.seed ? s.seed : 1;
    tick_number = 0;
    open_match_screen(INIT_NEW_MATCH);
}

int32_t headless_match_resume()
{
    MatchGlobals& m = match_globals;
    // exit_tick leaves INIT_SWAP_ENDS_FULL in init_mode for a break and INIT_NEW_MATCH for full
    // time, which tells the two closings apart.
    if (!headless_match_over() || m.init_mode != INIT_SWAP_ENDS_FULL)
        return 0;
    open_match_screen(INIT_SWAP_ENDS_FULL);
    return 1;
}

// Both tests are needed, because init_mode alone can be 0 while a match is still being played.
int32_t headless_match_full_time() { return headless_match_over() && match_globals.init_mode == 0; }

void headless_match_tick()
{
    MatchGlobals& m = match_globals;
    // A constant keeps real time out of the match, which a repeatable run depends on.
    m.ticks_last_frame = 1;
    game_tick(tick_number++);
    step_screen_transition();
    // Tested last because the tick itself can raise the flag, as exit_tick does on the software
    // path. headless_match_full_time looks for this 0.
    if (m.flow_flags & LEAVE_OVER)
        m.init_mode = 0;
}

int32_t headless_match_over() { return (match_globals.flow_flags & FLOW_ENDS_FRAME_LOOP) != 0; }

// Returns 0 for a cap of zero or less, or when the screen has already closed. Breaks stop it too,
// so a whole match takes repeated calls with headless_match_resume between them. A result equal to
// the cap does not show whether the match ended on that last tick; headless_match_over does.
int32_t headless_match_run(int32_t tick_cap)
{
    int32_t n = 0;
    while (n < tick_cap && !headless_match_over()) {
        headless_match_tick();
        ++n;
    }
    return n;
}

// Including both random words makes an extra or missing draw show up even before it has moved a
// man or the ball.
uint32_t headless_match_hash()
{
    const MatchGlobals& m = match_globals;
    const BallState& b = ball_state;
    Digest d;
    d << m.match_state << m.period_clock << m.ticks_played << m.flow_flags << m.random_state_a << m.random_state_b;
    d << b.x << b.y << b.z << b.vx << b.vy << b.vz << b.flags << b.flight_flags << b.bounce_count;
    for (const TeamRecord& t : team_records) {
        d << t.points << t.goals << t.behinds << t.side;
        for (const PlayerSlot& p : t.slots)
            digest_man(d, p);
    }
    for (const PlayerSlot& u : official_slots)
        digest_man(d, u);
    return d.h;
}
