#include "headless_match.h"

#include "match/ball.h"
#include "match/game_tick.h"
#include "match/ground.h"
#include "match/match_setup.h"
#include "match/officials.h"
#include "match/set_kicks.h"
#include "players/anim_driver.h"
#include "players/contest_groups.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The set kick's ball just off the kicker's boot, low (under 608) at
// (-5000, y), not yet bounced.
void kicked_low_at(PlayerSlot* kicker, int32_t y)
{
    give_ball_to(nullptr);
    match_globals.last_kicker = kicker;
    ball_state.x = -5000 * 65536;
    ball_state.y = y * 65536;
    ball_state.z = 100 * 65536;
    ball_state.vx = ball_state.vy = ball_state.vz = 0;
    ball_state.flags = BALL_FREE;
    ball_state.flight_flags = FLIGHT_MOVING | FLIGHT_KICKED;
    ball_state.bounce_count = 0;
}

// Side 2's man with the ball in open play, one step past the distance he
// may run with it from where he took it up.
PlayerSlot* runner_too_far()
{
    PlayerSlot* runner = &team_of_side(2)->slots[4];
    give_ball_to(runner);
    runner->x = static_cast<int16_t>(match_globals.pickup_x + 4097);
    runner->target_x = runner->x;
    runner->primary_animation = 0;
    return runner;
}

} // namespace

using MatchChain = HeadlessMatch;

TEST_F(MatchChain, FromTheCaptainsMeetingThroughGoalBehindAndMarkToFullTime)
{
    MatchGlobals& m = match_globals;
    std::vector<uint8_t> states{m.match_state};
    auto run_to = [&](uint8_t state) {
        for (int i = 0; i < 20000 && m.match_state != state; ++i) {
            tick();
            if (states.back() != m.match_state)
                states.push_back(m.match_state);
        }
        return m.match_state == state;
    };
    ASSERT_EQ(m.match_state, PRE_MATCH);
    ASSERT_TRUE(run_to(PLAY_ON)) << "stuck in " << int(m.match_state);
    const std::vector<uint8_t> start{PRE_MATCH, CAPTAINS_MEET, COIN_TOSS_WAIT, COIN_TOSS, AFTER_TOSS,
                                     CENTRE_BOUNCE_SETUP, CENTRE_BOUNCE_READY, BOUNCE_SIREN, CENTRE_BOUNCE,
                                     BOUNCE_IN_AIR, PLAY_ON};
    EXPECT_EQ(states, start);
    EXPECT_EQ(m.clock_enabled, 1) << "the bounce started the clock";
    EXPECT_EQ(m.siren_pending, 0);
    const int32_t clock_at_play = m.period_clock;
    tick();
    EXPECT_EQ(m.period_clock, clock_at_play - 1) << "the clock counts down in play";

    // A goal by a man of side 2: six points once the ball is down, then a
    // centre bounce.
    TeamRecord& attackers = team_on_side(2);
    PlayerSlot* kicker = &attackers.slots[3];
    script_kick_through(kicker, FLIGHT_GOAL);
    tick();
    EXPECT_EQ(m.match_state, GOAL);
    EXPECT_EQ(m.time_off, 1);
    EXPECT_EQ(m.scorer, kicker);
    ASSERT_TRUE(run_to(CENTRE_BOUNCE_SETUP));
    EXPECT_EQ(attackers.points, 6);
    EXPECT_EQ(attackers.goals, 1);
    EXPECT_EQ(kicker->goals_kicked, 1);
    EXPECT_EQ(ball_whole_x(), 0);
    ASSERT_TRUE(run_to(PLAY_ON)) << "stuck in " << int(m.match_state);

    // A behind through the same end: one point to the attackers, the
    // defenders kick out.
    script_kick_through(kicker, FLIGHT_BEHIND);
    tick();
    EXPECT_EQ(m.match_state, BEHIND);
    EXPECT_EQ(attackers.points, 7);
    EXPECT_EQ(attackers.behinds, 1);
    EXPECT_EQ(m.awarded_side, 1);
    ASSERT_TRUE(run_to(KICK_OUT_SETUP));
    // The defenders draw their plan once their kicker stands in the goal
    // square with the ball; its forming state leads to its kicked state.
    auto kicked_state = [&] { return m.match_state >= KICK_OUT_KICKED_PLAN_1 && m.match_state <= KICK_OUT_KICKED_PLAN_0 && !(m.match_state & 1); };
    for (int i = 0; i < 20000 && !kicked_state(); ++i) tick();
    ASSERT_TRUE(kicked_state()) << "stuck in " << int(m.match_state) << " plan "
                                << int(team_on_side(1).setup_choice);
    ASSERT_NE(m.controlled_man_a, nullptr);
    EXPECT_EQ(m.controlled_man_a->side, 1) << "the defenders' man takes the kick-out";
    give_ball_to(nullptr);
    ball_state.bounce_count = 1;
    ASSERT_TRUE(run_to(PLAY_ON)) << "stuck in " << int(m.match_state);

    // A mark: a clean catch of a long kick by a team-mate of the kicker,
    // within reach of goal (out of reach a computer kicker plays on when
    // nobody stands near his mark, see AMarkOutOfRange...). The shot is held back: a
    // computer kicker in range may shoot from where he marked, which plays
    // on (see AShotFromTheMarkPlaysOn).
    m.shot_cooldown = 30000;
    PlayerSlot* marker = &attackers.slots[5];
    marker->x = 14000;
    marker->y = 0;
    marker->target_x = marker->x, marker->target_y = marker->y;
    m.ball_holder = kicker;
    give_ball_to(nullptr);
    m.last_kicker = kicker;
    ball_state.flight_flags = FLIGHT_MOVING | FLIGHT_KICKED;
    ball_state.bounce_count = 0;
    ball_state.launch_x = static_cast<int16_t>(marker->x - 5000);
    ball_state.launch_y = marker->y;
    give_ball_to(marker);
    EXPECT_EQ(m.match_state, MARK);
    EXPECT_EQ(m.controlled_man_a, marker);
    EXPECT_EQ(marker->marks_taken, 1);
    EXPECT_EQ(marker->contested_marks + marker->uncontested_marks, 1) << "the catch counts as one or the other";
    ASSERT_TRUE(run_to(MARK_KICK_PENDING)) << "stuck in " << int(m.match_state) << " after "
                                           << testing::PrintToString(states);
    EXPECT_EQ(m.time_off, 0) << "the clock runs in a set kick";
    // He kicks: the ball leaves his hands and climbs.
    give_ball_to(nullptr);
    ball_state.z = 700 * 65536;
    ball_state.vx = ball_state.vy = 0; // straight up: nothing scores
    ball_state.vz = 10 * 65536;
    ball_state.flags = BALL_FREE;
    ASSERT_TRUE(run_to(PLAY_ON)) << "stuck in " << int(m.match_state);
    EXPECT_EQ(states[states.size() - 3], MARK_KICK_PENDING);
    EXPECT_EQ(states[states.size() - 2], SET_KICK_FLIGHT);

    // The rest of the quarter: the stoppages of the goal and the behind are
    // owed, so time on follows, and when it runs out it is full time.
    // The umpire keeps the ball from here on, so nothing else stops play.
    ASSERT_TRUE(run_to(PLAY_ON) && m.period_clock > 0);
    auto hold_play = [&] {
        if (m.match_state == PLAY_ON && m.umpire_with_ball != &official_slots[0])
            give_ball_to(&official_slots[0]);
    };
    for (int i = 0; i < 20000 && !(m.flow_flags & TIME_ON); ++i) {
        hold_play();
        tick();
        if (states.back() != m.match_state)
            states.push_back(m.match_state);
    }
    ASSERT_TRUE(m.flow_flags & TIME_ON) << "in " << int(m.match_state) << ", clock " << m.period_clock << " after " << testing::PrintToString(states);
    const int32_t owed = m.stopped_time;
    EXPECT_GT(owed, 0);
    EXPECT_EQ(m.period_clock, 0) << "time on counts up from 0";
    EXPECT_EQ(m.ticks_played, 0) << "the first quarter's time on restarts the count";
    EXPECT_EQ(m.match_state, PLAY_ON) << "time on starts without a change of state";
    tick();
    EXPECT_EQ(m.period_clock, 1);
    for (int i = 0; i < 20000 && m.match_state == PLAY_ON; ++i) {
        hold_play();
        tick();
    }
    ASSERT_EQ(m.match_state, FULL_TIME_EXIT) << "full time, and at once the wait to leave";
    EXPECT_EQ(m.period_clock, owed);
    EXPECT_FALSE(m.flow_flags & CLOCK_FROZEN) << "time on ends without the siren tail";
    EXPECT_TRUE(m.flow_flags & CLOCK_STOPPED);
    EXPECT_EQ(m.restart_countdown, 930) << "no speech: 15 seconds";
    int32_t ticks = 0;
    while (!headless_match_over() && ticks < 2000) {
        tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 930 - 92) << "the screen leaves once fewer than 93 ticks are left";
    EXPECT_EQ(m.period_clock, owed) << "the clock stands after full time";
    EXPECT_TRUE(m.flow_flags & LEAVE);
    EXPECT_EQ(m.init_mode, 0);
    EXPECT_EQ(attackers.points, 7);
    EXPECT_EQ(attackers.other_team->points, 0);
}

TEST_F(MatchChain, EscLeavesWithExitCodeThree)
{
    ASSERT_TRUE(tick_until_state(PLAY_ON));
    key_state[KEY_ESCAPE] = 0x80;
    int muted = 0;
    static int* muted_ptr;
    muted_ptr = &muted;
    match_hooks.commentary.mute_commentary = [] { ++*muted_ptr; };
    tick();
    EXPECT_EQ(match_globals.ticks_halted, 1);
    EXPECT_EQ(match_globals.init_mode, 3);
    EXPECT_TRUE(match_globals.flow_flags & LEAVE);
    EXPECT_TRUE(headless_match_over());
    EXPECT_EQ(muted, 1);
    const int32_t clock = match_globals.period_clock;
    tick();
    EXPECT_EQ(match_globals.period_clock, clock) << "halted ticks do nothing";
}

TEST_F(MatchChain, TheSameSeedPlaysTheSameMatch)
{
    auto play = [&](uint32_t seed) {
        MatchRunSettings s;
        s.seed = seed;
        s.weather = 4;
        s.time_of_day = 3;
        s.kick_off_variant = 7;
        start(s);
        std::vector<int32_t> trace;
        for (int i = 0; i < 400; ++i) {
            tick();
            trace.push_back(match_globals.match_state);
            trace.push_back(ball_state.x);
            trace.push_back(ball_state.z);
        }
        trace.push_back(match_globals.weather);
        trace.push_back(match_globals.kick_off_variant);
        trace.push_back(static_cast<int32_t>(match_globals.random_state_a));
        return trace;
    };
    EXPECT_EQ(play(99), play(99));
    EXPECT_NE(play(99), play(100));
}

TEST_F(MatchChain, AFreeKickIsTakenAndPlayGoesOn)
{
    MatchGlobals& m = match_globals;
    ASSERT_TRUE(tick_until_state(PLAY_ON));
    TeamRecord& awarded = team_on_side(1);
    PlayerSlot* kicker = &awarded.slots[7];
    award_free_kick_where_he_stands(kicker);
    ASSERT_EQ(m.match_state, FREE_KICK);
    EXPECT_EQ(m.controlled_man_a, kicker);
    ASSERT_NE(m.controlled_man_b, nullptr);
    EXPECT_EQ(m.controlled_man_b->side, 2);
    EXPECT_EQ(m.ball_holder, kicker) << "the kicker keeps the ball he holds";
    EXPECT_EQ(awarded.free_kicks, 1);
    ASSERT_TRUE(tick_until_state(MARK_KICK_PENDING, 2000));
    EXPECT_EQ(awarded.clock_mark, m.period_clock - 930) << "fifteen seconds to kick";
    give_ball_to(nullptr);
    ball_state.z = 700 * 65536;
    ball_state.vz = 10 * 65536;
    ball_state.flags = BALL_FREE;
    tick();
    EXPECT_EQ(m.match_state, SET_KICK_FLIGHT);
    tick();
    EXPECT_EQ(m.match_state, PLAY_ON) << "the kick rose above 608 with no wide mark";
}

// A set kick that never rises above 608 is in play once it bounces in the
// field; one that lands out of it is a free kick the other way.
TEST_F(MatchChain, ALowSetKickPlaysOnOnceItBouncesInTheField)
{
    MatchGlobals& m = match_globals;
    struct Case {
        int16_t y;
        uint8_t state;
    };
    for (const Case c : {Case{0, PLAY_ON}, Case{20000, FREE_KICK}}) {
        SCOPED_TRACE(c.y);
        start(MatchRunSettings{});
        ASSERT_TRUE(tick_until_state(PLAY_ON));
        PlayerSlot* kicker = &team_on_side(1).slots[7];
        award_free_kick_where_he_stands(kicker);
        ASSERT_TRUE(tick_until_state(MARK_KICK_PENDING, 2000));
        kicked_low_at(kicker, c.y);
        tick();
        ASSERT_EQ(m.match_state, SET_KICK_FLIGHT);
        ball_state.bounce_count = 1;
        for (int i = 0; i < 10 && m.match_state == SET_KICK_FLIGHT; ++i) tick();
        EXPECT_EQ(m.match_state, c.state);
    }
}

TEST_F(MatchChain, TheRunningRuleGivesAFreeKick)
{
    MatchGlobals& m = match_globals;
    ASSERT_TRUE(tick_until_state(PLAY_ON));
    runner_too_far();
    tick();
    EXPECT_EQ(m.match_state, FREE_KICK);
    EXPECT_EQ(m.free_kick_kind, FREE_KICK_RUNNING_TOO_FAR);
    EXPECT_EQ(m.awarded_side, 1);
}

// A free kick names its own offender. Left from an earlier free kick, the
// offender could be the new kick's taker, who then stood to argue with the
// umpire while still running and was carried across the ground by it.
TEST_F(MatchChain, EachFreeKickNamesItsOwnOffender)
{
    MatchGlobals& m = match_globals;
    {
        SCOPED_TRACE("running too far");
        ASSERT_TRUE(tick_until_state(PLAY_ON));
        PlayerSlot* runner = runner_too_far();
        PlayerSlot* taker = find_man_near_point(1, runner->x, runner->y);
        ASSERT_NE(taker, nullptr);
        m.offender = taker;
        tick();
        ASSERT_EQ(m.free_kick_kind, FREE_KICK_RUNNING_TOO_FAR);
        EXPECT_EQ(m.controlled_man_a, taker);
        EXPECT_EQ(m.offender, runner);
    }
    {
        SCOPED_TRACE("a set kick out on the full");
        start(MatchRunSettings{});
        ASSERT_TRUE(tick_until_state(PLAY_ON));
        PlayerSlot* kicker = &team_on_side(1).slots[7];
        award_free_kick_where_he_stands(kicker);
        ASSERT_TRUE(tick_until_state(MARK_KICK_PENDING, 2000));
        PlayerSlot* taker = m.controlled_man_b; // the man on the mark has the next one
        ASSERT_NE(taker, nullptr);
        m.offender = taker;
        kicked_low_at(kicker, 20000);
        tick();
        ASSERT_EQ(m.match_state, SET_KICK_FLIGHT);
        ball_state.bounce_count = 1;
        for (int i = 0; i < 10 && m.match_state == SET_KICK_FLIGHT; ++i) tick();
        ASSERT_EQ(m.free_kick_kind, FREE_KICK_OUT_ON_THE_FULL);
        EXPECT_EQ(m.controlled_man_a, taker);
        EXPECT_EQ(m.offender, kicker);
    }
}

// The match puts a held ball with whoever holds it every tick; a headless
// match has no display to do it, and a ball left where it was taken held
// up restarts that wait on it.
TEST_F(MatchChain, AHeldBallGoesWithItsHolderEveryTick)
{
    MatchGlobals& m = match_globals;
    ASSERT_TRUE(tick_until_state(PLAY_ON));
    PlayerSlot* player = &team_on_side(2).slots[6];
    PlayerSlot* umpire = &official_slots[FIELD_UMPIRE];
    for (PlayerSlot* holder : {player, umpire}) {
        set_match_state(PLAY_ON);
        give_ball_to(holder);
        ball_state.x = (holder->x + 4000) * 65536;
        ball_state.y = (holder->y - 3000) * 65536;
        headless_match_tick(); // a bare tick: nobody put anywhere after it
        ASSERT_TRUE(m.ball_holder == holder || m.umpire_with_ball == holder) << holder->number;
        EXPECT_LT(std::abs((ball_state.x >> 16) - holder->x), 256) << holder->number;
        EXPECT_LT(std::abs((ball_state.y >> 16) - holder->y), 256) << holder->number;
        give_ball_to(nullptr);
    }
}

// A holder by the boundary facing his own end has no way to run (each way
// of his attack leads out of the ground or lies behind him) and no kick; two
// computer opponents chase him from two metres off. They come on into him
// and tackle him within seconds. Turned aside from each other's end at his
// feet, and stopped a body's width off him, where a chase outbids a tackle,
// they circled him for a minute.
TEST_F(MatchChain, AHolderStandingByTheBoundaryIsTackled)
{
    MatchGlobals& m = match_globals;
    ASSERT_TRUE(tick_until_state(PLAY_ON));
    PlayerSlot* holder = &team_on_side(1).slots[8];
    PlayerSlot* chasers[2] = {&team_on_side(2).slots[5], &team_on_side(2).slots[8]};
    const auto stand = [](PlayerSlot* p, int16_t x, int16_t y, uint8_t facing) {
        p->x = p->target_x = x;
        p->y = p->target_y = y;
        p->z = 0;
        p->facing = facing;
        p->wanted_facing = facing;
        p->speed = 0;
        p->man_flags = 0;
        p->action = ACT_STAND;
        p->move_dx = p->move_dy = p->path_dx = p->path_dy = 0;
        p->detour_active = 0;
        p->arrived = 1;
        if (p->contest_group) contest_restart_with(p);
    };
    stand(holder, -14465, 12901, 38);
    stand(chasers[0], -14860, 12808, 55);
    stand(chasers[1], -14807, 12651, 38);
    give_ball_to(holder);
    ASSERT_EQ(m.match_state, PLAY_ON);
    int ticks = 0;
    for (; ticks < 62 * 20 && m.ball_holder == holder && !(holder->man_flags2 & MAN2_TACKLED) &&
           m.match_state == PLAY_ON;
         ++ticks)
        headless_match_tick();
    EXPECT_LT(ticks, 62 * 5) << "held " << ticks / 62 << " s with the ball, chased by two";
}

// A computer kicker may shoot from his mark in range of goal rather than
// wait for the set shot; once the kick has left him he has played on, and
// the match goes on to judge where it went.
TEST_F(MatchChain, AShotFromTheMarkPlaysOn)
{
    MatchGlobals& m = match_globals;
    ASSERT_TRUE(tick_until_state(PLAY_ON));
    PlayerSlot* kicker = &team_on_side(2).slots[8];
    kicker->x = kicker->target_x = 19000;
    kicker->y = kicker->target_y = 0;
    give_ball_to(kicker);
    award_mark();
    ASSERT_EQ(m.match_state, MARK);
    ASSERT_EQ(m.controlled_man_a, kicker);
    m.current_kicker = kicker;
    give_ball_to(nullptr);
    ball_state.x = 19300 * 65536;
    ball_state.z = 300 * 65536;
    ball_state.vx = 3 * 65536;
    ball_state.vz = 4 * 65536;
    ball_state.flags = BALL_FREE;
    ball_state.flight_flags = FLIGHT_MOVING | FLIGHT_KICKED;
    tick();
    EXPECT_EQ(m.match_state, PLAY_ON);
    EXPECT_EQ(m.played_on, 1);
}

// A computer's man who marks out of reach of goal goes back and takes his
// kick when an opponent stands near the mark; with nobody within 1280 of it
// he plays on at once.
TEST_F(MatchChain, AMarkOutOfRangeIsKickedFromTheMarkUnlessNobodyStandsIt)
{
    MatchGlobals& m = match_globals;
    struct Case {
        int16_t opponent_dy; // from the mark; 0: nobody near
        uint8_t first_state, later_state;
    };
    for (const Case c : {Case{600, MARK, MARK_KICK_PENDING}, Case{0, PLAY_ON, PLAY_ON}}) {
        SCOPED_TRACE(c.opponent_dy);
        ASSERT_TRUE(tick_until_state(PLAY_ON));
        PlayerSlot* marker = &team_on_side(2).slots[8];
        TeamRecord& opponents = team_on_side(1);
        for (int i = 0; i < GROUND_MEN; ++i) {
            PlayerSlot& o = opponents.slots[i];
            o.x = o.target_x = static_cast<int16_t>(-15000 + 400 * i);
            o.y = o.target_y = -12000;
        }
        if (c.opponent_dy) {
            PlayerSlot& near = opponents.slots[4];
            near.x = near.target_x = 0;
            near.y = near.target_y = static_cast<int16_t>(9000 + c.opponent_dy);
        }
        marker->x = marker->target_x = 0;
        marker->y = marker->target_y = 9000;
        give_ball_to(marker);
        award_mark();
        ASSERT_EQ(m.match_state, MARK);
        tick();
        EXPECT_EQ(m.match_state, c.first_state);
        std::vector<uint8_t> states{m.match_state};
        for (int i = 0; i < 2000 && m.match_state == MARK; ++i) {
            tick();
            if (states.back() != m.match_state)
                states.push_back(m.match_state);
        }
        EXPECT_EQ(states.back(), c.later_state) << testing::PrintToString(states);
        EXPECT_EQ(m.played_on, c.later_state == PLAY_ON ? 1 : 0);
        give_ball_to(nullptr);
        set_match_state(PLAY_ON);
    }
}

// A ball that rolls over the side boundary in open play is thrown in: the
// boundary umpire of its half fetches it, sets up, throws it back over his
// shoulder and play goes on. The ball is put over the line directly, so
// nothing of live play comes before it, and from there the match plays
// itself: the umpire must really pick the ball up and throw it.
TEST_F(MatchChain, ABallRolledOutIsThrownInAndPlayGoesOn)
{
    MatchGlobals& m = match_globals;
    struct Case {
        int16_t x, side;
    };
    for (const Case c : {Case{3000, 1}, Case{-9000, -1}, Case{15000, 1}}) {
        SCOPED_TRACE(c.x);
        ASSERT_TRUE(tick_until_state(PLAY_ON));
        roll_ball_out(c.x, c.side);

        std::vector<uint8_t> states{m.match_state};
        bool umpire_had_it = false;
        for (int i = 0; i < 6000 && !(states.size() > 1 && m.match_state == PLAY_ON); ++i) {
            headless_match_tick();
            umpire_had_it |= m.umpire_with_ball == &official_slots[c.side > 0 ? BOUNDARY_UMPIRE_1 : BOUNDARY_UMPIRE_2];
            if (states.back() != m.match_state)
                states.push_back(m.match_state);
        }
        const std::vector<uint8_t> chain{PLAY_ON, OUT_OF_BOUNDS, THROW_IN_SETUP, THROW_IN_READY, THROW_IN_IN_AIR,
                                         PLAY_ON};
        EXPECT_EQ(states, chain);
        EXPECT_TRUE(umpire_had_it) << "the boundary umpire picked the ball up";
        EXPECT_EQ(m.mark_y > 0, c.side > 0) << "thrown in on the side it went out";
    }
}

// The field umpire's throw-in signal can outlast its throw-in: the thrown
// ball came down over the line again while he still turned his arm. Its
// frame event that counts the throw on then counted on the out-of-bounds
// signal of the boundary umpire; the end of that signal counted on his next
// job before he had picked the ball up, he ran to the line without it, and
// the throw-in went ahead with the ball lying loose on the ground, held in
// the air for good.
TEST_F(MatchChain, TheBoundaryUmpireHasTheBallInHandBeforeTheThrowIn)
{
    MatchGlobals& m = match_globals;
    ASSERT_TRUE(tick_until_state(PLAY_ON));
    roll_ball_out(3000, 1);
    PlayerSlot& boundary = official_slots[BOUNDARY_UMPIRE_1];
    PlayerSlot& field = official_slots[FIELD_UMPIRE];
    const uint32_t out_signal = static_cast<uint32_t>(animation_row("BOUNDARY_JUDGE_SIGNALS_OUT_OF_BOUNDS"));
    for (int i = 0; i < 3000 && boundary.primary_animation != out_signal; ++i) headless_match_tick();
    ASSERT_EQ(m.match_state, OUT_OF_BOUNDS);
    ASSERT_EQ(boundary.primary_animation, out_signal) << "he signals the ball out";
    // The last throw-in's signal, a few frames short of its count.
    play_man_animation(&field, static_cast<uint32_t>(animation_row("FIELD_JUDGE_SIGNALS_THROW_IN")), 36, 1.0);
    field.man_flags |= MAN_BUSY;

    std::vector<uint8_t> states{m.match_state};
    PlayerSlot* holding_at_setup = nullptr;
    for (int i = 0; i < 6000 && m.match_state != PLAY_ON; ++i) {
        headless_match_tick();
        if (states.back() != m.match_state) {
            states.push_back(m.match_state);
            if (m.match_state == THROW_IN_SETUP)
                holding_at_setup = m.umpire_with_ball;
        }
    }
    EXPECT_EQ(holding_at_setup, &boundary) << "he has the ball in hand at the line";
    const std::vector<uint8_t> chain{OUT_OF_BOUNDS, THROW_IN_SETUP, THROW_IN_READY, THROW_IN_IN_AIR, PLAY_ON};
    EXPECT_EQ(states, chain);
}

// After a behind the defenders' computer kicker takes the ball to his goal
// square and kicks it out with whichever plan his team draws: every plan's
// kick leaves his boot well within the kick-out's twenty seconds, with no
// free kick for time wasting. The plan is put in as the team would draw it.
TEST_F(MatchChain, EveryComputerKickOutPlanIsKicked)
{
    MatchGlobals& m = match_globals;
    for (int plan = 0; plan <= 6; ++plan) {
        SCOPED_TRACE(plan);
        start(MatchRunSettings{});
        ASSERT_TRUE(tick_until_state(PLAY_ON));
        PlayerSlot* attacker = &team_on_side(2).slots[3];
        script_kick_through(attacker, FLIGHT_BEHIND);
        ASSERT_TRUE(tick_until_state(KICK_OUT_SETUP, 3000));
        TeamRecord& kicking = team_on_side(1);
        bool kicked = false, free_kick = false;
        for (int i = 0; i < 1240 && !kicked && !free_kick; ++i) {
            PlayerSlot* k = m.controlled_man_a;
            // Ready in the goal square with the ball: the team's draw.
            if (m.match_state == KICK_OUT_SETUP && !kicking.setup_chosen && k && m.ball_holder == k && k->arrived &&
                k->x > GOAL_SQUARE_FRONT_X) {
                kicking.setup_choice = static_cast<int8_t>(plan);
                kicking.setup_chosen = 1;
            }
            const bool held = k && m.ball_holder == k;
            tick();
            kicked = held && !m.ball_holder && (ball_state.flight_flags & FLIGHT_KICKED);
            free_kick = m.match_state == FREE_KICK;
        }
        EXPECT_TRUE(kicked) << "still in " << int(m.match_state);
        EXPECT_FALSE(free_kick) << "kind " << int(m.free_kick_kind);
        if (kicked) {
            // The kick goes out up the ground, not back over his own line.
            EXPECT_LT(ball_state.landing_x, 22000);
            EXPECT_GT(ball_state.landing_x, -24000);
        }
    }
}

// A kick-out's ball taken by a man, once it is kicked: a clean catch of a
// kick of over 2560 is a mark; short of it, or off the ground once it has
// bounced (a ball taken in the tick it bounced was never loose there), play
// goes on by the next look of the rules. Neither waits in the kicked state
// with a man holding the ball.
TEST_F(MatchChain, AKickOutTakenByAManIsAMarkOrInPlay)
{
    MatchGlobals& m = match_globals;
    const struct {
        const char* name;
        int32_t from;   // how far back along x the ball was kicked from
        uint8_t bounces;
        uint8_t state;
    } cases[] = {
        {"a clean catch of a long kick", 5000, 0, MARK},
        {"a clean catch of a short kick", 2000, 0, PLAY_ON},
        {"taken off the ground after a bounce", 5000, 1, PLAY_ON},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(MatchRunSettings{});
        ASSERT_TRUE(tick_until_state(PLAY_ON));
        script_kick_through(&team_on_side(2).slots[3], FLIGHT_BEHIND);
        ASSERT_TRUE(tick_until_state(KICK_OUT_SETUP, 3000));
        auto kicked_state = [&] {
            return m.match_state >= KICK_OUT_KICKED_PLAN_1 && m.match_state <= KICK_OUT_KICKED_PLAN_0 &&
                   !(m.match_state & 1);
        };
        for (int i = 0; i < 20000 && !kicked_state(); ++i) tick();
        ASSERT_TRUE(kicked_state()) << "stuck in " << int(m.match_state);
        PlayerSlot* kicker = m.controlled_man_a;
        ASSERT_NE(kicker, nullptr);
        PlayerSlot* catcher = &team_on_side(1).slots[6];
        ASSERT_NE(catcher, kicker);
        m.ball_holder = kicker;
        give_ball_to(nullptr);
        m.last_kicker = kicker;
        ball_state.flight_flags = FLIGHT_MOVING | FLIGHT_KICKED;
        ball_state.bounce_count = c.bounces;
        ball_state.launch_x = static_cast<int16_t>(catcher->x + c.from);
        ball_state.launch_y = catcher->y;
        give_ball_to(catcher);
        if (kicked_state())
            tick();
        EXPECT_EQ(m.match_state, c.state);
    }
}

// The line-up before the captains meet waits for the 36 men of the ground:
// a bench man who never finds his place in the crowd held the match in
// PRE_MATCH for good.
TEST_F(MatchChain, TheLineUpWaitsForTheGroundMenOnly)
{
    MatchRunSettings s;
    s.interchange_players = 6;
    start(s);
    MatchGlobals& m = match_globals;
    PlayerSlot* bench = &team_records[1].slots[21];
    for (int i = 0; i < 3000 && m.match_state == PRE_MATCH; ++i) {
        tick();
        bench->arrived = 0; // still looking for his place
        bench->x = bench->target_x = 3000;
        bench->y = bench->target_y = 3000;
    }
    EXPECT_EQ(m.match_state, CAPTAINS_MEET);
}

// A throw-in waits on the umpire who throws it, not on the umpire of the
// half the ball is in: a throw that comes down over the centre line would
// otherwise wait on an umpire with no job while the clock runs.
TEST_F(MatchChain, AThrowInThatCrossesTheCentreLinePlaysOn)
{
    MatchGlobals& m = match_globals;
    ASSERT_TRUE(tick_until_state(PLAY_ON));
    roll_ball_out(3000, 1);
    ASSERT_TRUE(tick_until_state(THROW_IN_IN_AIR, 6000));
    const PlayerSlot& thrower = official_slots[BOUNDARY_UMPIRE_1];
    for (int i = 0; i < 600 && (m.umpire_with_ball || thrower.job_step < 2); ++i) tick();
    ASSERT_EQ(m.match_state, THROW_IN_IN_AIR);
    ASSERT_EQ(m.umpire_with_ball, nullptr) << "the ball has left his hands";
    // It comes down in the other half and lies there.
    ball_state.y = -400 * 65536;
    ball_state.z = 0;
    ball_state.vx = ball_state.vy = ball_state.vz = 0;
    ball_state.bounce_count = 6;
    ball_state.flight_flags = 0;
    for (int i = 0; i < 60 && m.match_state == THROW_IN_IN_AIR; ++i) tick();
    EXPECT_EQ(m.match_state, PLAY_ON);
}

// A ball that leaves the kick-out taker's hands before the kick-out (a kick
// begun in play that lands after the behind) is his to fetch again: left
// in the goal square without it, he would hold the kick-out up with no end.
TEST_F(MatchChain, TheKickOutTakerGoesBackForABallThatLeftHisHands)
{
    MatchGlobals& m = match_globals;
    ASSERT_TRUE(tick_until_state(PLAY_ON));
    script_kick_through(&team_on_side(2).slots[3], FLIGHT_BEHIND);
    ASSERT_TRUE(tick_until_state(KICK_OUT_SETUP, 3000));
    PlayerSlot* k = m.controlled_man_a;
    ASSERT_NE(k, nullptr);
    for (int i = 0; i < 600 && m.ball_holder != k; ++i) tick();
    ASSERT_EQ(m.ball_holder, k);
    give_ball_to(nullptr);
    ball_state.x = 17000 * 65536;
    ball_state.y = 2000 * 65536;
    ball_state.z = 0;
    ball_state.vx = ball_state.vy = ball_state.vz = 0;
    ball_state.bounce_count = 9;
    ball_state.flags = BALL_FREE;
    ball_state.flight_flags = FLIGHT_KICKED | FLIGHT_AT_REST;
    // Its bounces on the way there had told him it was no longer coming to
    // his hands.
    k->ball_coming = 0;
    for (int i = 0; i < 900 && m.match_state == KICK_OUT_SETUP && m.ball_holder != k; ++i) headless_match_tick();
    ASSERT_EQ(m.match_state, KICK_OUT_SETUP);
    EXPECT_EQ(m.ball_holder, k) << "he stands at " << k->x << ", " << k->y << " step " << int(k->job_step);
    EXPECT_LT(std::abs(k->x - 17000) + std::abs(k->y - 2000), 512) << "at " << k->x << ", " << k->y;
    // With it in hand he goes back, his team draws its plan and the kick-out
    // goes on within the minute a restart may take. The clock stands while
    // the kick-out is set up, so no time limit would end a wait in the goal
    // square without the ball.
    for (int i = 0; i < 60 * 62 && m.match_state == KICK_OUT_SETUP; ++i) headless_match_tick();
    EXPECT_NE(m.match_state, KICK_OUT_SETUP) << "the taker at " << k->x << ", " << k->y;
    EXPECT_NE(m.match_state, FREE_KICK) << "kind " << int(m.free_kick_kind);
}

// A behind's ball that comes back off a post can roll on over the centre
// line before it stops. The kick-out is still the defenders' of the end it
// went through, and an attacker stands its mark: judged by where the ball
// lies, the kick-out would pass to the attackers while the defenders' taker
// keeps it, and he would stand his own mark.
TEST_F(MatchChain, ABehindsBallBackOverTheCentreLineLeavesTheKickOutAtItsEnd)
{
    MatchGlobals& m = match_globals;
    ASSERT_TRUE(tick_until_state(PLAY_ON));
    script_kick_through(&team_on_side(2).slots[3], FLIGHT_BEHIND);
    tick();
    ASSERT_EQ(m.match_state, BEHIND);
    PlayerSlot* taker = m.controlled_man_a;
    ASSERT_NE(taker, nullptr);
    ASSERT_EQ(taker->side, 1);
    ball_state.x = -3000 * 65536;
    ball_state.y = 500 * 65536;
    ball_state.z = 0;
    ball_state.vx = ball_state.vy = ball_state.vz = 0;
    ball_state.bounce_count = 6;
    ball_state.flags = BALL_FREE;
    ball_state.flight_flags = FLIGHT_AT_REST;
    ASSERT_TRUE(tick_until_state(KICK_OUT_SETUP, 3000));
    EXPECT_EQ(m.awarded_side, 1);
    EXPECT_GT(m.mark_x, 0) << "the mark at the end it went through";
    EXPECT_EQ(m.end_side_word, 2);
    EXPECT_EQ(m.controlled_man_a, taker);
    ASSERT_NE(m.controlled_man_b, nullptr);
    EXPECT_EQ(m.controlled_man_b->side, 2) << "an attacker stands the mark";
}

// The kick-out's ball taken before it bounces. A clean catch of the kick
// out of the goal square is a mark; anything else taken on the full is play
// on: a kick touched in flight (it turns off a leaping man and is no longer
// a kicked ball, so no mark) or caught within the mark's distance. Else the
// kick-out would wait on a bounce that never comes, its men standing, until
// its time limit gives the other side a free kick against the kicker on his
// goal line.
struct TakenOnTheFullCase {
    const char* name;
    bool touched;     // a man touched it in flight
    int taker_side;   // 0: the kicker's team, 1: the other, 2: the kicker himself
    int32_t distance; // from the kicker's boot
    uint8_t state_after;
};

class TakenOnTheFull : public HeadlessMatch, public ::testing::WithParamInterface<TakenOnTheFullCase> {};

TEST_P(TakenOnTheFull, AMarkOrPlayOn)
{
    const TakenOnTheFullCase& c = GetParam();
    MatchGlobals& m = match_globals;
    ASSERT_TRUE(tick_until_state(PLAY_ON));
    script_kick_through(&team_on_side(2).slots[3], FLIGHT_BEHIND);
    ASSERT_TRUE(tick_until_state(KICK_OUT_SETUP, 3000));
    for (int i = 0; i < 3000 && !kick_out_kicked_state(m.match_state); ++i) tick();
    ASSERT_TRUE(kick_out_kicked_state(m.match_state)) << "stuck in " << int(m.match_state);
    PlayerSlot* kicker = m.controlled_man_a;
    ASSERT_NE(kicker, nullptr);
    ASSERT_EQ(m.ball_holder, kicker) << "formed, the kick still to come";
    const uint8_t kicked_state = m.match_state;
    const int32_t up_the_ground = kicker->side == 2 ? 1 : -1;
    // His kick is on its way up the ground, high, out of every man's reach.
    give_ball_to(nullptr);
    m.last_kicker = kicker;
    ball_state.launch_x = kicker->x;
    ball_state.launch_y = kicker->y;
    ball_state.x = (kicker->x + up_the_ground * 3000) * 65536;
    ball_state.y = kicker->y * 65536;
    ball_state.z = 2000 * 65536;
    ball_state.vx = ball_state.vy = ball_state.vz = 0;
    ball_state.bounce_count = 0;
    ball_state.flags = BALL_FREE;
    ball_state.flight_flags = FLIGHT_MOVING | FLIGHT_KICKED;
    tick();
    ASSERT_EQ(m.match_state, kicked_state) << "in flight";
    if (c.touched) {
        // It turns off a leaping man's hands: no longer a kicked ball.
        ball_state.flight_flags = FLIGHT_MOVING;
        tick();
        ASSERT_EQ(m.match_state, kicked_state) << "touched, still in flight";
    }
    TeamRecord& team = c.taker_side == 1 ? *kicker->team->other_team : *kicker->team;
    PlayerSlot* taker = c.taker_side == 2 ? kicker : &team.slots[team.slots[5].number == kicker->number ? 6 : 5];
    ASSERT_EQ(taker == kicker, c.taker_side == 2);
    taker->x = static_cast<int16_t>(kicker->x + up_the_ground * c.distance);
    taker->y = kicker->y;
    give_ball_to(taker);
    if (m.match_state == kicked_state)
        tick();
    EXPECT_EQ(m.match_state, c.state_after);
    EXPECT_EQ(kicker->team->time_wasting, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Takes, TakenOnTheFull,
    ::testing::Values(TakenOnTheFullCase{"ACleanCatchIsAMark", false, 0, 6000, MARK},
                      TakenOnTheFullCase{"AnOpponentsCleanCatchIsAMark", false, 1, 6000, MARK},
                      TakenOnTheFullCase{"TouchedThenTakenByATeamMate", true, 0, 6000, PLAY_ON},
                      TakenOnTheFullCase{"TouchedThenTakenByAnOpponent", true, 1, 6000, PLAY_ON},
                      TakenOnTheFullCase{"TouchedThenTakenBackByItsKicker", true, 2, 6000, PLAY_ON},
                      TakenOnTheFullCase{"CaughtShortOfAMark", false, 0, 2000, PLAY_ON}),
    [](const auto& info) { return std::string(info.param.name); });
