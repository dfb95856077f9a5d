// A headless match for the rules tests: set up from the league with a fixed
// seed, the headless presentation, no keys held.
#pragma once

#include "match/ball.h"
#include "match/ground.h"
#include "match/match_driver.h"
#include "match/match_flow.h"
#include "match/match_hooks.h"
#include "match/match_records.h"
#include "match/officials.h"
#include "platform/controllers.h"
#include "platform/input.h"
#include "players/man_queries.h"

#include <gtest/gtest.h>

#include <cstring>

class HeadlessMatch : public ::testing::Test {
protected:
    void SetUp() override { start(MatchRunSettings{}); }
    void TearDown() override
    {
        clear_match_hooks();
        std::memset(key_state, 0, sizeof key_state);
    }

    void start(const MatchRunSettings& s)
    {
        clear_match_hooks();
        std::memset(key_state, 0, sizeof key_state);
        for (controller_record& c : controllers)
            c.side = 0;
        headless_match_setup(s);
    }

    // One tick; then the men the rules wait for are put where they were
    // going, so the rules are tested apart from how well men run.
    static void tick()
    {
        headless_match_tick();
        for (int i = 0; i < match_globals.active_men_count; ++i)
            settle(match_globals.active_men[i]);
        for (int i = 0; i < OFFICIAL_COUNT; ++i) {
            PlayerSlot& u = official_slots[i];
            // An umpire fetching the ball goes to it and picks it up himself:
            // put on top of it, his hands would not reach it, and his pick-up
            // is no signal.
            if (u.action == UMP_FETCH)
                continue;
            settle(&u);
            end_signal(u, busy_ticks[i]);
        }
        ready_field_umpire();
    }
    // The kit's data set has no umpire signals yet, so a signal never ends by
    // its own frame event: end it as that event would, a few ticks on (the
    // field umpire's turning signals count twice).
    static void end_signal(PlayerSlot& u, int& busy_for)
    {
        // The coin toss has its animation in the kit: its own events end it;
        // so does the throw-in, whose release is one of them.
        if (!(u.man_flags & MAN_BUSY) || is_walking_backwards(&u) || u.official_job == JOB_COIN_TOSS ||
            u.official_job == JOB_THROW_BALL_IN) {
            busy_for = 0;
            return;
        }
        if (++busy_for < 8)
            return;
        busy_for = 0;
        u.man_flags = static_cast<uint16_t>(u.man_flags & ~MAN_BUSY);
        const uint8_t j = u.official_job;
        const bool all_clear = j >= JOB_ALL_CLEAR_GOAL && j <= JOB_ALL_CLEAR_POST;
        const bool twice = &u == &official_slots[0] && (j == JOB_SIGNAL_THROW_IN || all_clear);
        u.job_step = static_cast<uint8_t>(u.job_step + (twice ? 2 : 1));
    }
    static inline int busy_ticks[OFFICIAL_COUNT] = {};
    // The field umpire brings the ball to a bounce and stands ready.
    static void ready_field_umpire()
    {
        const uint8_t s = match_globals.match_state;
        // He lets the ball go at a bounce.
        if ((s == BOUNCE_IN_AIR || s == BALL_UP_IN_AIR) && match_globals.umpire_with_ball == &official_slots[0])
            give_ball_to(nullptr);
        if (s != CENTRE_BOUNCE_SETUP && s != BALL_UP_READY)
            return;
        PlayerSlot& u = official_slots[0];
        if (!match_globals.umpire_has_ball)
            give_ball_to(&u);
        u.facing = static_cast<uint8_t>(u.wanted_facing);
        if (u.job_step <= 3)
            u.job_step = 4;
        u.man_flags = static_cast<uint16_t>(u.man_flags & ~MAN_BUSY);
    }
    static void settle(PlayerSlot* man)
    {
        // While a bounced ball is in the air the men run for themselves:
        // put at once where the ruckmen meet it, they would stand in the
        // centre square before it bounced.
        const uint8_t s = match_globals.match_state;
        if (man->arrived || man->busy_flag || s == BOUNCE_IN_AIR || s == BALL_UP_IN_AIR)
            return;
        man->x = man->target_x;
        man->y = man->target_y;
        man->arrived = 1;
    }

    // Ticks until the state is `state`, at most `cap` ticks; whether it came.
    bool tick_until_state(uint8_t state, int cap = 20000)
    {
        for (int i = 0; i < cap; ++i) {
            if (match_globals.match_state == state)
                return true;
            tick();
        }
        return match_globals.match_state == state;
    }

    static TeamRecord& team_on_side(int side) { return *team_of_side(side); }
};

// A kick of the man's through the end he attacks, outward: `through` is
// FLIGHT_GOAL or FLIGHT_BEHIND, the posts it passed between.
inline void script_kick_through(PlayerSlot* kicker, uint16_t through)
{
    MatchGlobals& m = match_globals;
    give_ball_to(nullptr);
    m.last_kicker = kicker;
    const int32_t dir = kicker->side == 2 ? 1 : -1;
    ball_state.x = dir * 24600 * 65536;
    ball_state.y = 0;
    ball_state.z = 200 * 65536;
    ball_state.vx = dir * 65536;
    ball_state.vy = ball_state.vz = 0;
    ball_state.flags = BALL_FREE;
    ball_state.flight_flags = static_cast<uint16_t>(FLIGHT_MOVING | FLIGHT_KICKED | through);
}

// A loose ball rolling over the side boundary at x, on the side of y's sign
// (1 or -1), just past the line.
inline void roll_ball_out(int16_t x, int16_t side)
{
    give_ball_to(nullptr);
    int16_t y = 0;
    while (in_field(x, y))
        y = static_cast<int16_t>(y + 64);
    y = static_cast<int16_t>((y + 256) * side);
    ball_state.x = x * 65536;
    ball_state.y = y * 65536;
    ball_state.z = 0;
    ball_state.vx = ball_state.vz = 0;
    ball_state.vy = side * 65536;
    ball_state.bounce_count = 2;
    ball_state.flags = BALL_FREE;
    ball_state.flight_flags = FLIGHT_MOVING;
    match_globals.last_kicker = nullptr;
}

// A free kick of kind 10 to the man where he stands, his side awarded, with
// the ball in his hands (or, not `in_hand`, where it lies).
inline void award_free_kick_where_he_stands(PlayerSlot* kicker, bool in_hand = true)
{
    MatchGlobals& m = match_globals;
    if (in_hand)
        give_ball_to(kicker);
    m.awarded_side = 1;
    m.offending_side = 2;
    m.mark_x = kicker->x;
    m.mark_y = kicker->y;
    award_free_kick(kicker, FREE_KICK_PUSH_IN_THE_BACK);
}
