#include "headless_match.h"

#include "match/banners.h"
#include "match/game_maths.h"
#include "match/state_entry_common.h"
#include "match/interchange.h"
#include "match/kick_out_positions.h"
#include "match/man_behaviours.h"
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
public:
    using Hold = void (*)();
    using HeadlessMatch::tick;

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
    // Six minutes pass, two at a time, with the hold on throughout.
    static void long_wait(Hold hold)
    {
        for (int round = 0; round < 3; ++round) {
            held_ticks(hold, 30);
            time_passes();
        }
        held_ticks(hold, 30);
    }
    // The same, to `short_of` ticks short of two minutes since the wait last
    // made progress.
    static void time_passes_to_short_of(int32_t short_of)
    {
        match_globals.tick_counter_a = match_globals.stall_watch.since + STALL_TICKS - short_of;
    }

    // Held a while (the rest of the men take their places), then to just
    // short of two minutes with no progress; whether the guard watches the
    // state. What counts the ticks itself (a man held back by one in his
    // way) takes up the time passed first, and the two minutes are passed
    // again.
    static bool held_to_short_of_two_minutes(Hold hold, uint8_t state)
    {
        held_ticks(hold, 400);
        if (match_globals.stall_watch.state != state)
            return false;
        time_passes_to_short_of(10);
        held_ticks(hold, 8);
        time_passes_to_short_of(10);
        held_ticks(hold, 5);
        return true;
    }

    // Plain ticks (nothing held, nothing put in place) until `done`, at most
    // `cap`; whether it came.
    template <class Done>
    static bool plays_until(Done done, int cap)
    {
        for (int i = 0; i < cap && !done(); ++i)
            headless_match_tick();
        return done();
    }
    static bool plays_to(uint8_t state, int cap)
    {
        return plays_until([state] { return match_globals.match_state == state; }, cap);
    }
    // The rules' own ticks (the men settled, the umpires' signals ended)
    // until the state is `state`.
    static bool ticks_to(uint8_t state, int cap = 20000)
    {
        for (int i = 0; i < cap && match_globals.match_state != state; ++i)
            tick();
        return match_globals.match_state == state;
    }
};

PlayerSlot& field_umpire() { return official_slots[FIELD_UMPIRE]; }
PlayerSlot* taker() { return match_globals.controlled_man_a; }
TeamRecord& kicking_team() { return *team_of_side(match_globals.awarded_side); }

// The man held `off` units short of his target, across the ground from it.
void hold_off_place(PlayerSlot* man, int32_t off)
{
    man->x = clamp16(man->target_x + (man->target_y > 0 ? off / 2 : -off / 2));
    man->y = clamp16(man->target_y + (man->target_y > 0 ? -off : off));
    man->arrived = 0;
    man->held_short = 0;
    note_man_moved(man);
}
void hold_off(PlayerSlot* man)
{
    if (man)
        hold_off_place(man, 1500);
}
// An umpire (or a taker) kept from the ball.
void hold_from_ball(PlayerSlot* man)
{
    man->x = clamp16(ball_whole_x() + 2000);
    man->y = clamp16(ball_whole_y() - 1500);
    man->arrived = 0;
    note_man_moved(man);
}
// Turned away from the way he wants to face.
void hold_turned_away(PlayerSlot* man) { man->facing = static_cast<uint8_t>(man->wanted_facing + 64); }
// In the animation of the row `label` (or the one he is in), kept at its
// start.
void hold_in_animation(PlayerSlot* man, const char* label, uint16_t flag = MAN_BUSY)
{
    if (label)
        play_man_animation(man, static_cast<uint32_t>(animation_row(label)), 0, 1.0);
    man->primary_position = 0;
    man->man_flags |= flag;
}

PlayerSlot* first_ball_up_man() { return match_globals.ball_up_men[0][0]; }
// The `k`th man of the home team who is none of its key men, captains or
// vice-captains.
PlayerSlot* plain_man(int k = 0)
{
    TeamRecord& t = team_records[0];
    for (int i = 0; i < GROUND_MEN; ++i) {
        bool key = false;
        for (uint8_t n : t.key_men)
            key = key || n == i;
        if (!key && &t.slots[i] != t.captain && &t.slots[i] != t.vice_captain && k-- == 0)
            return &t.slots[i];
    }
    return nullptr;
}
PlayerSlot* first_stoppage_man() { return match_globals.stoppage_men[0][0]; }
// A man of the away team's bench, among the men at a centre bounce.
PlayerSlot* bench_man() { return &team_records[1].slots[FIRST_BENCH_SLOT]; }

// The holds, each of one party a state waits on.
void hold_plain_man() { hold_off(plain_man()); }
void hold_captain() { hold_off(team_records[0].captain); }
void hold_vice_captain() { hold_off(team_records[1].vice_captain); }
void hold_ball_up_man() { hold_off(first_ball_up_man()); }
void hold_key_man() { hold_off(&team_records[1].slots[team_records[1].key_men[1]]); }
void hold_stoppage_man() { hold_off(first_stoppage_man()); }
// A marking man short of his stand, too near his mark to have played on.
void hold_marking_man()
{
    if (taker())
        hold_off_place(taker(), 700);
}
void hold_man_on_mark() { hold_off(match_globals.controlled_man_b); }
void hold_taker_from_ball() { hold_from_ball(taker()); }
void hold_taker_turned_away() { hold_turned_away(taker()); }
// A kick-out's taker kept out of his goal square.
void hold_kick_out_taker()
{
    PlayerSlot* k = taker();
    k->x = static_cast<int16_t>(k->side == 2 ? -15000 : 15000);
    k->y = 3000;
    k->arrived = 0;
    note_man_moved(k);
}
// The kick-out's taker with the ball stopped short of his square by two men
// standing in his way: held short, he counts in place where he stands.
void hold_kick_out_taker_short_of_his_square()
{
    PlayerSlot* k = taker();
    if (match_globals.ball_holder != k)
        give_ball_to(k);
    k->x = static_cast<int16_t>(k->side == 2 ? -20521 : 20521);
    k->y = -4598;
    k->target_x = k->x;
    k->target_y = k->y;
    k->arrived = 1;
    hold_short(k);
    note_man_moved(k);
}
// A person's taker (one his keys steer, whom the men's readiness does not
// count) off his stand.
void hold_taker_in_contest()
{
    hold_off(taker());
    taker()->man_flags |= MAN_IN_CONTEST;
}
// His kick's release kept from coming.
void hold_taker_in_kick() { hold_in_animation(taker(), nullptr, MAN_KICKING); }
// A man going off to the bench kept in the ground.
void hold_bench_man_on_ground()
{
    PlayerSlot* b = bench_man();
    b->x = 0;
    b->y = 4000;
    b->arrived = 0;
    note_man_moved(b);
}
// One stopped short of his spot at the bench by a man in his way, off the
// ground, still turned along the line: in his place as a restart counts its
// men, but not arrived, which the interchanges ask. Held so where the
// siren's tick counts them, after the tick's moves (the camera follows them
// in between), until the guard acts.
void hold_bench_man_short_of_the_bench()
{
    if (match_globals.match_state != BOUNCE_SIREN || StallGuard::acts() != 0)
        return;
    PlayerSlot* b = bench_man();
    b->target_x = bench_spot_x(b->number, b->side);
    b->target_y = BENCH_LINE_Y;
    b->x = clamp16(b->target_x + 200);
    b->y = b->target_y;
    b->arrived = 0;
    hold_short(b);
    hold_turned_away(b);
    note_man_moved(b);
}
void bench_man_held_short_each_tick() { match_hooks.camera.update_match_camera = hold_bench_man_short_of_the_bench; }
void hold_field_umpire_from_ball() { hold_from_ball(&field_umpire()); }
void hold_field_umpire_turned_away() { hold_turned_away(&field_umpire()); }
// Short of his step back from the ball at the centre.
void hold_field_umpire_at_the_ball()
{
    PlayerSlot& u = field_umpire();
    if (u.official_job == JOB_WALK_BACK_WITH_BALL && u.job_step == 3)
        u.y = 0;
}
void hold_umpire_signal() { hold_in_animation(&field_umpire(), "FIELD_JUDGE_END_QUARTER"); }
void hold_umpire_start_signal() { hold_in_animation(&field_umpire(), "FIELD_JUDGE_START_GAME"); }
void hold_thrower_from_ball() { hold_from_ball(boundary_umpire_of_throw()); }
void hold_thrower_turned_away() { hold_turned_away(boundary_umpire_of_throw()); }
void hold_ball_returner_from_ball()
{
    for (PlayerSlot& u : official_slots)
        if (u.official_job == JOB_RETURN_BALL)
            hold_from_ball(&u);
}
void hold_kick_out_role_man() { hold_off(kick_out_role_man(&kicking_team(), 1, 0)); }

// The ways the states come about.
PlayerSlot* free_kick_taker() { return &team_of_side(1)->slots[7]; }

void to_open_play() { ASSERT_TRUE(StallGuard::ticks_to(PLAY_ON)); }
// The ball lies loose 3000 from him.
void free_kick_with_ball_away()
{
    to_open_play();
    PlayerSlot* kicker = free_kick_taker();
    give_ball_to(nullptr);
    ball_state.x = (kicker->x + 3000) * 65536;
    ball_state.y = kicker->y * 65536;
    ball_state.z = ball_state.vx = ball_state.vy = ball_state.vz = 0;
    ball_state.flags = BALL_FREE;
    ball_state.flight_flags = FLIGHT_AT_REST;
    award_free_kick_where_he_stands(kicker, false);
}
void free_kick_in_hand()
{
    to_open_play();
    award_free_kick_where_he_stands(free_kick_taker());
}
// A computer man's mark in the middle of the ground, out of his kick's
// range of goal, an opponent close by: he goes back for his kick.
void mark_in_the_middle()
{
    to_open_play();
    PlayerSlot* marker = &team_of_side(1)->slots[9];
    PlayerSlot* opponent = &team_of_side(2)->slots[9];
    marker->x = 0;
    marker->y = 3000;
    opponent->x = 0;
    opponent->y = 3800;
    note_man_moved(marker);
    note_man_moved(opponent);
    give_ball_to(marker);
    award_mark();
}
void ball_up()
{
    to_open_play();
    award_ball_up(nullptr, 0);
}
// Out of bounds, the boundary umpire's signal given and his fetch begun.
void ball_out()
{
    to_open_play();
    roll_ball_out(3000, 1);
    StallGuard::plays_until([] { return official_slots[BOUNDARY_UMPIRE_1].action == UMP_FETCH; }, 3000);
}
// A fight breaks into the throw-in while its umpire carries the ball to the
// line, and ends once he stands there: the men have still to take their
// places again.
void throw_in_broken_into_by_a_fight()
{
    MatchGlobals& m = match_globals;
    ball_out();
    PlayerSlot* a = &team_of_side(1)->slots[8];
    PlayerSlot* o = &team_of_side(2)->slots[8];
    o->x = a->x;
    o->y = static_cast<int16_t>(a->y + 300);
    a->fight_opponent = o;
    o->fight_opponent = a;
    m.fight_pair[0] = a;
    m.fight_pair[1] = o;
    m.return_match_state = OUT_OF_BOUNDS;
    set_match_state(FIGHT);
    const PlayerSlot* thrower = boundary_umpire_of_throw();
    for (int i = 0; i < 62 * 60 && !(thrower->job_step > 2 && m.umpire_with_ball == thrower); ++i) {
        a->man_flags |= MAN_BUSY;
        o->man_flags |= MAN_BUSY;
        headless_match_tick();
    }
    EXPECT_EQ(m.match_state, FIGHT);
    a->fight_opponent = nullptr;
    headless_match_tick();
    EXPECT_EQ(m.match_state, OUT_OF_BOUNDS);
    EXPECT_EQ(m.previous_match_state, FIGHT);
}
void behind()
{
    to_open_play();
    script_kick_through(&team_of_side(2)->slots[3], FLIGHT_BEHIND);
}
// The kick-out after a behind, its ball brought back by the goal umpire.
void kick_out_with_the_ball_brought_back()
{
    behind();
    EXPECT_TRUE(StallGuard::plays_to(KICK_OUT_SETUP, 3000));
    give_ball_to(nullptr);
    match_globals.ball_returned = 0;
    set_official_job(&official_slots[ball_whole_x() < 0 ? GOAL_UMPIRE_1 : GOAL_UMPIRE_2], JOB_RETURN_BALL);
}
// The kick-out's plans chosen: its first for the kicking team.
void kick_out_of_the_first_plan()
{
    behind();
    EXPECT_TRUE(StallGuard::plays_to(KICK_OUT_SETUP, 3000));
    for (TeamRecord& t : team_records) {
        t.setup_choice = static_cast<int8_t>(&t == &kicking_team() ? 1 : 0);
        t.setup_chosen = 1;
    }
}
// The same at a person's kick-out, the ball in his taker's hands.
void kick_out_of_his_first_plan()
{
    kick_out_of_the_first_plan();
    kicking_team().human_count = 1;
    give_ball_to(taker());
    EXPECT_TRUE(StallGuard::plays_to(KICK_OUT_FORMING_PLAN_1, 100));
}
// ... his receiver picked.
void his_kick_out_receiver_picked()
{
    kick_out_of_his_first_plan();
    kicking_team().option_choice = 0;
    kicking_team().option_chosen = 1;
    ASSERT_NE(owed_prompt(), nullptr);
    EXPECT_EQ(owed_prompt()[0], TEXT_KICK_OUT_FORMING) << "he is told to wait";
}
// A free kick to a person's man, the ball in his hands.
void his_free_kick()
{
    to_open_play();
    team_of_side(1)->human_count = 1;
    award_free_kick_where_he_stands(free_kick_taker());
}
// The kick-out of its first plan, its taker's kick begun.
void kick_out_kicked()
{
    kick_out_of_the_first_plan();
    give_ball_to(taker());
    EXPECT_TRUE(StallGuard::ticks_to(KICK_OUT_KICKED_PLAN_1));
    StallGuard::plays_until([] { return (taker()->man_flags & MAN_KICKING) != 0; }, 3000);
    EXPECT_TRUE(taker()->man_flags & MAN_KICKING);
}
// A set kick with no plan of a kick-out's, from the set kick's start, the
// ball in its taker's hands.
void set_kick_start()
{
    behind();
    EXPECT_TRUE(StallGuard::plays_to(KICK_OUT_SETUP, 3000));
    give_ball_to(taker());
    kicking_team().setup_choice = -1;
    kicking_team().setup_chosen = 1;
}
void quarter_ends()
{
    to_open_play();
    hold_umpire_signal();
    set_match_state(END_OF_PERIOD);
}
// The next quarter's first bounce, its siren owed (as extra time has it).
void next_quarter()
{
    quarter_ends();
    match_globals.siren_pending = 1;
    EXPECT_TRUE(StallGuard::ticks_to(CENTRE_BOUNCE_SETUP));
}
// The field umpire at the centre, stepping back from the ball.
void umpire_stepping_back()
{
    StallGuard::plays_until(
        [] { return field_umpire().official_job == JOB_WALK_BACK_WITH_BALL && field_umpire().job_step == 3; }, 3000);
}

// Each thing a stalled state waits on, as its tick checks it before it moves
// on: the state brought about (from the start, or from open play), the one
// it waits on held where it stalls, and finished by the guard after two
// minutes with no progress; the state's own tick goes on from there (at
// once, or as what the guard finished lets the rest of its steps come),
// and the guard says whom it found and what it did.
TEST_F(StallGuard, FinishesEachWaitOfEachStateAndPlayGoesOn)
{
    struct Case {
        const char* what;
        void (*bring_about)(); // after the start (null: nothing)
        uint8_t stalls_in;
        StallGuard::Hold hold;
        const char* says;   // whom the guard names as awaited, and what for
        bool (*finished)(); // what its act leaves done (null: the state left in its tick)
        uint8_t goes_on_to; // the state after (0: any other)
    } cases[] = {
        {"the line-up: a man off his place", nullptr, PRE_MATCH, hold_plain_man, "home man", nullptr, CAPTAINS_MEET},
        {"a captain short of the meeting", nullptr, CAPTAINS_MEET, hold_captain, "awaited to arrive",
         [] { return team_records[0].captain->arrived != 0; }, COIN_TOSS_WAIT},
        {"the umpire turned from the captains at the toss", nullptr, COIN_TOSS_WAIT, hold_field_umpire_turned_away,
         "the field umpire awaited", [] { return field_umpire().facing == uint8_t(field_umpire().wanted_facing); },
         COIN_TOSS},
        {"a captain after the toss", nullptr, AFTER_TOSS, hold_captain, "to reach his place", nullptr,
         CENTRE_BOUNCE_SETUP},
        {"a vice-captain after the toss", nullptr, AFTER_TOSS, hold_vice_captain, "to reach his place", nullptr,
         CENTRE_BOUNCE_SETUP},
        {"the field umpire from the ball at the centre", nullptr, CENTRE_BOUNCE_SETUP, hold_field_umpire_from_ball,
         "the field umpire awaited to hold the ball",
         [] { return match_globals.umpire_with_ball == &field_umpire() && field_umpire().arrived; }, 0},
        {"the field umpire short of his step back", umpire_stepping_back, CENTRE_BOUNCE_SETUP,
         hold_field_umpire_at_the_ball, "the field umpire awaited to reach his place",
         [] {
             int16_t x, y;
             return !stepping_back_short(&field_umpire(), &x, &y);
         },
         CENTRE_BOUNCE_READY},
        {"a man at the bounce after a quarter's siren", next_quarter, CENTRE_BOUNCE_SETUP, hold_plain_man,
         "to reach his place", nullptr, CENTRE_BOUNCE_READY},
        {"a key man at the siren", nullptr, BOUNCE_SIREN, hold_key_man, "to reach his place", nullptr, CENTRE_BOUNCE},
        {"the field umpire's start signal at the siren", nullptr, BOUNCE_SIREN, hold_umpire_start_signal,
         "the field umpire awaited his animation's end", nullptr, CENTRE_BOUNCE},
        {"a man going off to the bench at the siren", nullptr, BOUNCE_SIREN, hold_bench_man_on_ground,
         "away man 18 awaited", nullptr, CENTRE_BOUNCE},
        {"a man going off stopped short of the bench at the siren", bench_man_held_short_each_tick, BOUNCE_SIREN,
         hold_bench_man_short_of_the_bench, "away man 18 awaited to arrive", nullptr, CENTRE_BOUNCE},
        {"the field umpire's end-of-quarter signal", quarter_ends, END_OF_PERIOD, hold_umpire_signal,
         "the field umpire awaited his animation's end", nullptr, NEXT_PERIOD},
        {"a set kick's taker off his stand", set_kick_start, SET_KICK_START, hold_taker_in_contest,
         "to reach his place", nullptr, KICK_PENDING},
        {"the man on the mark at a set kick's start", set_kick_start, SET_KICK_START, hold_man_on_mark,
         "to reach his place", nullptr, KICK_PENDING},
        {"a marking man off his stand", mark_in_the_middle, MARK, hold_marking_man, "to reach his place", nullptr,
         MARK_KICK_PENDING},
        {"a free kick's taker from the ball", free_kick_with_ball_away, FREE_KICK, hold_taker_from_ball,
         "to take the ball", [] { return match_globals.ball_holder == taker(); }, MARK_KICK_PENDING},
        {"the man on the mark off it", free_kick_in_hand, FREE_KICK, hold_man_on_mark, "to reach his place", nullptr,
         MARK_KICK_PENDING},
        {"a set kick's taker turned from his aim", free_kick_in_hand, MARK_KICK_PENDING, hold_taker_turned_away,
         "to face his way", [] { return taker()->facing == uint8_t(taker()->wanted_facing); }, SET_KICK_FLIGHT},
        {"a set kick's taker turned from his aim at its start", set_kick_start, KICK_PENDING,
         hold_taker_turned_away, "to face his way",
         [] { return taker()->facing == uint8_t(taker()->wanted_facing); }, 0},
        {"a ball-up man off his place", ball_up, BALL_UP_SETUP, hold_ball_up_man, "to reach his place", nullptr,
         BALL_UP_READY},
        {"a ball-up man as the umpire stands ready", ball_up, BALL_UP_READY, hold_ball_up_man, "to reach his place",
         nullptr, BALL_UP},
        {"a ball-up man at the whistle", ball_up, BALL_UP, hold_ball_up_man, "to reach his place", nullptr,
         BALL_UP_IN_AIR},
        {"the field umpire from the ball at a ball-up", ball_up, BALL_UP_READY, hold_field_umpire_from_ball,
         "to hold the ball", [] { return match_globals.umpire_with_ball == &field_umpire(); }, 0},
        {"the boundary umpire from the ball", ball_out, OUT_OF_BOUNDS, hold_thrower_from_ball,
         "boundary umpire 1 awaited to hold the ball",
         [] { return match_globals.umpire_with_ball == &official_slots[BOUNDARY_UMPIRE_1]; }, THROW_IN_SETUP},
        {"a stoppage man off his place after a fight", throw_in_broken_into_by_a_fight, OUT_OF_BOUNDS,
         hold_stoppage_man, "to reach his place", nullptr, THROW_IN_SETUP},
        {"the boundary umpire facing the throw", ball_out, THROW_IN_SETUP, hold_thrower_turned_away,
         "boundary umpire 1 awaited", nullptr, THROW_IN_READY},
        {"the kick-out's taker out of his square", behind, KICK_OUT_SETUP, hold_kick_out_taker, "to reach his place",
         [] { return in_place(taker()); }, 0},
        {"the kick-out's taker stopped short of his square", behind, KICK_OUT_SETUP,
         hold_kick_out_taker_short_of_his_square, "to stand in his goal square",
         [] { return in_goal_square(taker()) && in_place(taker()) && match_globals.ball_holder == taker(); }, 0},
        {"the goal umpire bringing the ball back from it", kick_out_with_the_ball_brought_back, KICK_OUT_SETUP,
         hold_ball_returner_from_ball, "awaited to take the ball",
         [] { return match_globals.umpire_with_ball && match_globals.umpire_with_ball->official_job == JOB_RETURN_BALL; },
         0},
        {"a kick-out's receiver off his spot", kick_out_of_the_first_plan, KICK_OUT_FORMING_PLAN_1,
         hold_kick_out_role_man, "to reach his place",
         [] { return in_place(kick_out_role_man(&kicking_team(), 1, 0)); }, KICK_OUT_KICKED_PLAN_1},
        {"a kick-out's kick kept from its release", kick_out_kicked, KICK_OUT_KICKED_PLAN_1, hold_taker_in_kick,
         "his animation's end", [] { return match_globals.ball_holder != taker(); }, PLAY_ON},
    };
    for (const Case& c : cases) [&] {
        SCOPED_TRACE(c.what);
        start(MatchRunSettings{});
        if (c.bring_about)
            c.bring_about();
        ASSERT_TRUE(plays_to(c.stalls_in, 3000)) << "in " << match_state_name(match_globals.match_state);
        ASSERT_TRUE(held_to_short_of_two_minutes(c.hold, c.stalls_in)) << "watched";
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
    }();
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
    EXPECT_EQ(m.match_state, MARK);
    long_wait([] {});
    EXPECT_EQ(m.match_state, MARK) << "his mark waits on him";
    EXPECT_EQ(acts(), 0);

    start(MatchRunSettings{});
    ASSERT_TRUE(plays_to(BOUNCE_SIREN, 3000));
    TeamRecord& home = team_records[0];
    home.human_count = 1;
    home.option_chosen = 0;
    ASSERT_NE(owed_prompt(), nullptr) << "the option is his to press";
    long_wait(hold_key_man);
    EXPECT_EQ(m.match_state, BOUNCE_SIREN);
    EXPECT_EQ(acts(), 0);

    // His kick-out's receiver, the plan's men standing in it.
    start(MatchRunSettings{});
    kick_out_of_his_first_plan();
    ASSERT_EQ(m.match_state, KICK_OUT_FORMING_PLAN_1);
    long_wait([] {});
    ASSERT_NE(owed_prompt(), nullptr);
    EXPECT_EQ(owed_prompt()[0], state_entry_common::worded_for(kicking_team(), TEXT_PICK_RECEIVER)) << "the receiver is his to pick";
    EXPECT_EQ(m.match_state, KICK_OUT_FORMING_PLAN_1);
    EXPECT_EQ(acts(), 0);
}

// A person's restart that waits on its men, not on him, is finished as any
// other when they stall: his free kick's man on the mark, with the ball in
// his own taker's hands; his kick-out's receiver, his pick made and he told
// to wait while the men form.
TEST_F(StallGuard, FinishesTheMenAPersonsRestartWaitsOn)
{
    struct Case {
        const char* what;
        void (*bring_about)();
        uint8_t stalls_in;
        StallGuard::Hold hold;
        uint8_t goes_on_to;
    } cases[] = {
        {"his free kick's man on the mark", his_free_kick, FREE_KICK, hold_man_on_mark, MARK_KICK_PENDING},
        {"his kick-out's receiver", his_kick_out_receiver_picked, KICK_OUT_FORMING_PLAN_1, hold_kick_out_role_man,
         KICK_OUT_KICKED_PLAN_1},
    };
    for (const Case& c : cases) [&] {
        SCOPED_TRACE(c.what);
        start(MatchRunSettings{});
        c.bring_about();
        ASSERT_EQ(match_globals.match_state, c.stalls_in);
        ASSERT_TRUE(held_to_short_of_two_minutes(c.hold, c.stalls_in)) << "watched";
        testing::internal::CaptureStderr();
        for (int i = 0; i < 20 && acts() == 0; ++i)
            held_ticks(c.hold, 1);
        for (int i = 0; i < 1500 && match_globals.match_state == c.stalls_in; ++i)
            headless_match_tick();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(acts(), 1) << said;
        EXPECT_NE(said.find("to reach his place"), std::string::npos) << said;
        EXPECT_EQ(match_globals.match_state, c.goes_on_to) << match_state_name(match_globals.match_state);
    }();
}

} // namespace
