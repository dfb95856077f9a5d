#include "headless_match.h"

#include "match/game_maths.h"
#include "match/stall_guard.h"
#include "players/anim_driver.h"
#include "players/movement.h"

#include <string>

namespace {

// The guard is tested on real states held where they stall: each tick,
// before the match's tick, a hold puts back what the state waits on (a man
// off his place, a taker far from the ball, an umpire short of the ball or
// in his signal), as a man whose gait never arrives or an animation that
// never ends would. Two minutes of match time with no progress are passed
// over by moving the tick on, the wait's measures as they stand.
class StallGuard : public HeadlessMatch {
protected:
    using Hold = void (*)();

    static int32_t acts() { return match_globals.stall_watch.match_acts; }

    // Ticks with the hold on; the other men are put where they were going
    // (the umpires are left to their jobs), so that only the hold stalls.
    static void held_ticks(Hold hold, int n)
    {
        for (int i = 0; i < n; ++i) {
            hold();
            headless_match_tick();
            for (int k = 0; k < match_globals.active_men_count; ++k)
                settle(match_globals.active_men[k]);
        }
    }

    // Two minutes pass with nothing changed.
    static void time_passes() { match_globals.tick_counter_a += STALL_TICKS; }
    // The same, to `short_of` ticks short of two minutes since the wait last
    // made progress.
    static void time_passes_to_short_of(int32_t short_of)
    {
        match_globals.tick_counter_a = match_globals.stall_watch.since + STALL_TICKS - short_of;
    }

    // Plain ticks (nothing held, nothing put in place) until the state is
    // `state`, at most `cap`; whether it came.
    static bool plays_to(uint8_t state, int cap)
    {
        for (int i = 0; i < cap && match_globals.match_state != state; ++i)
            headless_match_tick();
        return match_globals.match_state == state;
    }
};

// The man held `off` units short of his target, across the ground from it.
void hold_off_place(PlayerSlot* man, int32_t off)
{
    man->x = clamp16(man->target_x + (man->target_y > 0 ? off / 2 : -off / 2));
    man->y = clamp16(man->target_y + (man->target_y > 0 ? -off : off));
    man->arrived = 0;
    man->held_short = 0;
    note_man_moved(man);
}

PlayerSlot* first_ball_up_man() { return match_globals.ball_up_men[0][0]; }

// The places: a ball-up man, the man on a free kick's mark, a captain after
// the toss, a key man at the centre bounce's siren.
void hold_ball_up_man() { hold_off_place(first_ball_up_man(), 1500); }
void hold_man_on_mark() { hold_off_place(match_globals.controlled_man_b, 1500); }
void hold_captain() { hold_off_place(team_records[0].captain, 1500); }
void hold_key_man() { hold_off_place(&team_records[1].slots[team_records[1].key_men[1]], 1500); }

// The ball: a free kick's taker kept from the loose ball; a boundary
// umpire's fetch kept from it.
void hold_taker_from_ball()
{
    PlayerSlot* k = match_globals.controlled_man_a;
    k->x = clamp16(ball_whole_x() + 2000);
    k->y = ball_whole_y();
    note_man_moved(k);
}
void hold_umpire_from_ball()
{
    PlayerSlot& u = official_slots[BOUNDARY_UMPIRE_1];
    u.x = clamp16(ball_whole_x() + 2000);
    u.y = clamp16(ball_whole_y() - 1500);
    u.arrived = 0;
}
// A kick-out's taker kept out of his goal square.
void hold_kick_out_taker()
{
    PlayerSlot* k = match_globals.controlled_man_a;
    k->x = static_cast<int16_t>(k->side == 2 ? -15000 : 15000);
    k->y = 3000;
    k->arrived = 0;
    note_man_moved(k);
}
// An animation: the field umpire's end-of-quarter signal kept at its start.
void hold_umpire_signal()
{
    PlayerSlot& u = official_slots[FIELD_UMPIRE];
    play_man_animation(&u, static_cast<uint32_t>(animation_row("FIELD_JUDGE_END_QUARTER")), 0, 1.0);
    u.primary_position = 0;
    u.man_flags |= MAN_BUSY;
}

PlayerSlot* free_kick_taker() { return &team_of_side(1)->slots[7]; }

// The ball lies loose 3000 from him.
void free_kick_with_ball_away()
{
    PlayerSlot* kicker = free_kick_taker();
    give_ball_to(nullptr);
    ball_state.x = (kicker->x + 3000) * 65536;
    ball_state.y = kicker->y * 65536;
    ball_state.z = ball_state.vx = ball_state.vy = ball_state.vz = 0;
    ball_state.flags = BALL_FREE;
    ball_state.flight_flags = FLIGHT_AT_REST;
    award_free_kick_where_he_stands(kicker, false);
}

void free_kick_in_hand() { award_free_kick_where_he_stands(free_kick_taker()); }
void ball_up() { award_ball_up(nullptr, 0); }
// Out of bounds, the boundary umpire's signal given and his fetch begun.
void ball_out()
{
    roll_ball_out(3000, 1);
    for (int i = 0; i < 3000 && official_slots[BOUNDARY_UMPIRE_1].action != UMP_FETCH; ++i)
        headless_match_tick();
}
void behind() { script_kick_through(&team_of_side(2)->slots[3], FLIGHT_BEHIND); }
void quarter_ends()
{
    hold_umpire_signal();
    set_match_state(END_OF_PERIOD);
}

// A stalled state of each kind the guard handles: brought about from open
// play (or from the start), held where it stalls, and finished by the guard
// after two minutes with no progress; the state's own tick goes on from
// there, and the guard says what it found and did.
TEST_F(StallGuard, FinishesAStalledWaitOfEachKindAndPlayGoesOn)
{
    struct Case {
        const char* what;
        void (*bring_about)(); // from open play; null: from the start
        uint8_t stalls_in;
        StallGuard::Hold hold;
        const char* says;     // what the guard names as awaited
        bool (*finished)();   // what the guard's act leaves done (null: the state left in its tick)
        uint8_t goes_on_to;   // the state after (0: any other)
    } cases[] = {
        {"a ball-up man off his place", ball_up, BALL_UP_SETUP, hold_ball_up_man, "to reach his place", nullptr,
         BALL_UP_READY},
        {"a free kick's taker from the ball", free_kick_with_ball_away, FREE_KICK, hold_taker_from_ball,
         "to take the ball", [] { return match_globals.ball_holder == match_globals.controlled_man_a; },
         MARK_KICK_PENDING},
        {"the man on the mark off it", free_kick_in_hand, FREE_KICK, hold_man_on_mark, "to reach his place", nullptr,
         MARK_KICK_PENDING},
        {"the boundary umpire from the ball", ball_out, OUT_OF_BOUNDS, hold_umpire_from_ball,
         "boundary umpire 1 awaited to take the ball",
         [] { return match_globals.umpire_with_ball == &official_slots[BOUNDARY_UMPIRE_1]; }, THROW_IN_SETUP},
        {"a captain after the toss", nullptr, AFTER_TOSS, hold_captain, "to reach his place", nullptr,
         CENTRE_BOUNCE_SETUP},
        {"a key man at the siren", nullptr, BOUNCE_SIREN, hold_key_man, "to reach his place", nullptr, CENTRE_BOUNCE},
        {"the kick-out's taker out of his square", behind, KICK_OUT_SETUP, hold_kick_out_taker, "to reach his place",
         [] { return in_place(match_globals.controlled_man_a); }, 0},
        {"the field umpire's end-of-quarter signal", quarter_ends, END_OF_PERIOD, hold_umpire_signal,
         "the field umpire awaited his animation's end", nullptr, NEXT_PERIOD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(MatchRunSettings{});
        if (c.bring_about) {
            ASSERT_TRUE(tick_until_state(PLAY_ON));
            c.bring_about();
        }
        ASSERT_TRUE(plays_to(c.stalls_in, 3000)) << "in " << match_state_name(match_globals.match_state);
        // The rest of the men take their places.
        held_ticks(c.hold, 100);
        ASSERT_EQ(match_globals.stall_watch.state, c.stalls_in) << "watched";
        time_passes_to_short_of(10);
        held_ticks(c.hold, 5);
        EXPECT_EQ(acts(), 0) << "not yet two minutes";
        testing::internal::CaptureStderr();
        for (int i = 0; i < 20 && acts() == 0; ++i)
            held_ticks(c.hold, 1);
        const int32_t first_acts = acts();
        const bool finished = c.finished ? c.finished() : match_globals.match_state != c.stalls_in;
        // Its state's tick goes on from what it finished (and, where that
        // shows the next thing it waits on, from what it finishes next).
        for (int i = 0; i < 1500 && match_globals.match_state == c.stalls_in; ++i)
            headless_match_tick();
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_EQ(first_acts, 1) << "two minutes with no progress";
        EXPECT_TRUE(finished) << "what it waited on done in the guard's tick" << said;
        EXPECT_EQ(said.rfind(std::string("stall guard: ") + match_state_name(c.stalls_in), 0), 0u) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        if (c.goes_on_to)
            EXPECT_EQ(match_globals.match_state, c.goes_on_to) << match_state_name(match_globals.match_state);
        else
            EXPECT_NE(match_globals.match_state, c.stalls_in);
    }
}

// Nearer by some way, the men waited on have made progress: the two minutes
// start again from there.
TEST_F(StallGuard, ProgressStartsTheSpellAgain)
{
    ASSERT_TRUE(tick_until_state(PLAY_ON));
    ball_up();
    ASSERT_TRUE(plays_to(BALL_UP_SETUP, 100));
    held_ticks(hold_ball_up_man, 100);
    time_passes_to_short_of(10);
    const auto nearer = [] { hold_off_place(first_ball_up_man(), 500); };
    held_ticks(nearer, 20);
    EXPECT_EQ(acts(), 0) << "he came some 3 m nearer";
    time_passes_to_short_of(10);
    held_ticks(nearer, 5);
    EXPECT_EQ(acts(), 0) << "two minutes since he came nearer are not yet up";
    testing::internal::CaptureStderr();
    held_ticks(nearer, 20);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(acts(), 1);
}

// A state that stalls again after each act is finished again each second,
// past the acts it says in full (saying only that it acts on), and ends once
// an act is followed by its tick: the guard never leaves a stalled state.
TEST_F(StallGuard, ActsAgainEachSecondForAsLongAsTheStateStalls)
{
    MatchGlobals& m = match_globals;
    ASSERT_TRUE(tick_until_state(PLAY_ON));
    ball_up();
    ASSERT_TRUE(plays_to(BALL_UP_SETUP, 100));
    held_ticks(hold_ball_up_man, 100);
    // The guard alone, each time after the hold has put the man back off his
    // place: the state's tick never sees him in it.
    m.tick_counter_a = (m.stall_watch.since + STALL_TICKS + 7) & ~7;
    testing::internal::CaptureStderr();
    const int32_t rounds = 3 * STALL_SAID_ACTS;
    for (int32_t i = 1; i <= rounds; ++i) {
        hold_ball_up_man();
        guard_stalled_stoppage();
        ASSERT_EQ(acts(), i) << "a second after the last";
        EXPECT_TRUE(in_place(first_ball_up_man()));
        m.tick_counter_a += (STALL_AGAIN_TICKS + 7) & ~7;
    }
    held_ticks(hold_ball_up_man, 2 * STALL_AGAIN_TICKS);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(m.match_state, BALL_UP_READY) << match_state_name(m.match_state);
    EXPECT_GT(acts(), rounds);
    size_t lines = 0;
    for (size_t at = said.find("stall guard: "); at != std::string::npos; at = said.find("stall guard: ", at + 1))
        ++lines;
    EXPECT_EQ(lines, static_cast<size_t>(STALL_SAID_ACTS) + 1) << said;
    EXPECT_NE(said.find("still waits after"), std::string::npos) << said;
}

// A wait for a person's press is his: his mark (no time limit on it), or
// his team's option at the centre bounce with its key men stalled too.
TEST_F(StallGuard, NeverActsOnAPersonsPress)
{
    MatchGlobals& m = match_globals;
    ASSERT_TRUE(tick_until_state(PLAY_ON));
    TeamRecord& his = team_on_side(1);
    his.human_count = 1;
    PlayerSlot* marker = &his.slots[9];
    give_ball_to(marker);
    m.mark_x = marker->x;
    m.mark_y = marker->y;
    award_mark();
    ASSERT_EQ(m.match_state, MARK);
    for (int round = 0; round < 3; ++round) {
        held_ticks([] {}, 30);
        time_passes();
    }
    held_ticks([] {}, 30);
    EXPECT_EQ(m.match_state, MARK) << "his mark waits on him";
    EXPECT_EQ(acts(), 0);

    start(MatchRunSettings{});
    ASSERT_TRUE(plays_to(BOUNCE_SIREN, 3000));
    TeamRecord& home = team_records[0];
    home.human_count = 1;
    home.option_chosen = 0;
    ASSERT_NE(owed_prompt(), nullptr) << "the option is his to press";
    for (int round = 0; round < 3; ++round) {
        held_ticks(hold_key_man, 30);
        time_passes();
    }
    held_ticks(hold_key_man, 30);
    EXPECT_EQ(m.match_state, BOUNCE_SIREN);
    EXPECT_EQ(acts(), 0);
}

} // namespace
