#include "headless_match.h"

#include "match/game_maths.h"
#include "match/ground.h"
#include "match/match_watches.h"
#include "players/anim_driver.h"
#include "players/behaviour_handlers.h"
#include "players/contest_groups.h"
#include "players/fights.h"
#include "league/league_data.h"
#include "players/team_ai.h"

#include <algorithm>
#include <utility>

namespace {

constexpr uint32_t ONGROUND_FACEUP = 313;
constexpr uint32_t ARGUE_NOT_GUILTY = 364;

class FightMatch : public HeadlessMatch {
protected:
    PlayerSlot* a = nullptr;
    PlayerSlot* o = nullptr;

    // Two computer men of the two teams squared up in open play, 300 apart.
    void square_up()
    {
        ASSERT_TRUE(tick_until_state(PLAY_ON));
        a = &team_on_side(1).slots[8];
        o = &team_on_side(2).slots[8];
        for (PlayerSlot* p : {a, o}) {
            p->z = 0;
            p->speed = 0;
            p->man_flags = 0;
            p->busy_flag = 0;
            if (p->contest_group) contest_restart_with(p);
        }
        a->x = o->x = 0;
        a->y = 6000;
        o->y = 6300;
        ASSERT_EQ(start_animation_by_id(a, ANIM_JAB_NOSTEP), 1);
        ASSERT_EQ(match_globals.match_state, FIGHT);
    }
};

// A fight between two computer men is over once one of them has taken
// enough blows to go down: the match goes back to the state it broke into
// and the clock runs on.
TEST_F(FightMatch, BlowsPutAManDownAndPlayGoesOn)
{
    square_up();
    EXPECT_EQ(a->fight_stamina, a->fight_stamina_max);
    EXPECT_GT(a->fight_stamina_max, 0);
    // Two strong men, each with one blow's stamina left: the first that
    // lands puts his man down, before the fight's time is up.
    static league_player strong{};
    set_player_i16(&strong, 2 * 21, 255);
    set_player_i16(&strong, 2 * 28, 255);
    for (PlayerSlot* p : {a, o}) {
        p->person = &strong;
        p->fight_stamina = 100;
    }
    bool floored = false;
    int ticks = 0;
    for (; ticks < 62 * 60 && match_globals.match_state == FIGHT; ++ticks) {
        headless_match_tick();
        for (PlayerSlot* p : {a, o})
            floored |= p->primary_animation == ANIM_KNOCKOUT || p->primary_animation == ONGROUND_FACEUP;
    }
    ASSERT_EQ(match_globals.match_state, PLAY_ON) << "still fighting after " << ticks << " ticks";
    EXPECT_TRUE(floored);
    EXPECT_LT(ticks, FIGHT_TICKS) << "a man down ends it, not the fight's time";
    EXPECT_TRUE(a->fight_stamina == 0 || o->fight_stamina == 0);
    EXPECT_EQ(match_globals.fight_pair[0], nullptr);
    EXPECT_EQ(a->fight_opponent, nullptr);
    EXPECT_EQ(o->melee, 0u);
    const int32_t clock = match_globals.period_clock;
    for (int i = 0; i < 62; ++i)
        headless_match_tick();
    EXPECT_NE(match_globals.period_clock, clock) << "play goes on";
}

// At the default fights level two direct opponents who keep running into
// each other in open play square up: at the next ball-up one racks the
// other off, and the man racked off answers as his own grudge bids him.
TEST_F(FightMatch, OpponentsWhoKeepRunningIntoEachOtherSquareUp)
{
    ASSERT_TRUE(tick_until_state(PLAY_ON));
    ASSERT_EQ(match_globals.aggression_percent, 25);
    a = &team_on_side(1).slots[8];
    o = &team_on_side(2).slots[8];
    // Twenty-five times each way in the half, each time from clear of him.
    for (int i = 0; i < 50; ++i) {
        PlayerSlot* runner = i % 2 ? a : o;
        PlayerSlot* into = i % 2 ? o : a;
        into->x = runner->x = 0;
        runner->y = 5000;
        runner->facing = 0;
        into->facing = 128;
        runner->speed = into->speed = 20;
        runner->primary_animation = into->primary_animation = ANIM_RUN;
        runner->man_flags = into->man_flags = 0;
        runner->busy_flag = into->busy_flag = 0;
        // The nearer half of the men look ahead: these two are at the ball.
        for (int k = 0; k < 2; ++k) {
            PlayerSlot** first = match_globals.active_men + k;
            PlayerSlot** at = std::find(first, match_globals.active_men + match_globals.active_men_count, k ? into : runner);
            ASSERT_NE(at, match_globals.active_men + match_globals.active_men_count);
            std::swap(*first, *at);
        }
        into->y = 7000; // clear of him first
        decide_bump(runner);
        into->y = 5100;
        ASSERT_TRUE(decide_bump(runner)) << i;
    }
    EXPECT_GE(grudge(a, o), 124) << "enough to rack him off";
    EXPECT_LT(grudge(o, a), 120) << "not enough to answer at this level";
    // The bumps are all the man racked off holds against him: he asks
    // "huh?" and the ball-up goes on. Held against him as much as he holds
    // against the other, he answers with his fists.
    for (const bool answers : {false, true}) {
        SCOPED_TRACE(answers ? "he answers" : "he asks");
        if (answers) {
            ASSERT_TRUE(tick_until_state(PLAY_ON));
            grudge(a, o) = 161;
            grudge(o, a) = 161;
        }
        for (PlayerSlot* p : {a, o}) {
            p->x = static_cast<int16_t>(p == a ? -300 : 300);
            p->y = 0;
        }
        award_ball_up(nullptr, 0);
        ASSERT_TRUE(tick_until_state(FIGHT_PENDING, 62 * 10));
        int ticks = 0;
        while (match_globals.match_state == FIGHT_PENDING && ticks++ < 62 * 20)
            tick();
        EXPECT_EQ(match_globals.match_state == FIGHT, answers) << static_cast<int>(match_globals.match_state);
    }
    EXPECT_TRUE(match_globals.fight_pair[0] == a || match_globals.fight_pair[0] == o);
    EXPECT_TRUE(match_globals.fight_pair[1] == a || match_globals.fight_pair[1] == o);
}

// Two men whose blows never land do not fight on while the clock runs: once
// the fight's time is up, the man with less fight left in him protests to
// the umpire, and the protest ends it.
TEST_F(FightMatch, AFightNoBlowSettlesEndsWithTheWeakerMansProtest)
{
    square_up();
    static league_player feeble{}; // strength 0: no blow of his lands
    for (PlayerSlot* p : {a, o})
        p->person = &feeble;
    a->fight_stamina = 300;
    o->fight_stamina = 120;
    bool a_protested = false, o_protested = false;
    int ticks = 0;
    for (; ticks < 62 * 90 && match_globals.match_state == FIGHT; ++ticks) {
        headless_match_tick();
        a_protested |= a->primary_animation == ARGUE_NOT_GUILTY;
        o_protested |= o->primary_animation == ARGUE_NOT_GUILTY;
        ASSERT_NE(a->primary_animation, ONGROUND_FACEUP);
        ASSERT_NE(o->primary_animation, ONGROUND_FACEUP);
    }
    ASSERT_EQ(match_globals.match_state, PLAY_ON) << "still fighting after " << ticks << " ticks";
    EXPECT_GE(ticks, FIGHT_TICKS) << "the fight had its time";
    EXPECT_TRUE(o_protested) << "the man worse off gives it up";
    EXPECT_FALSE(a_protested);
    EXPECT_EQ(match_globals.fight_pair[0], nullptr);
    EXPECT_EQ(match_globals.fight_started, 0);
}

// Men square up as the boundary umpire turns for the line with a ball he
// fetched from across the middle; the umpires stand while men square up.
// Counted at the line where he stands, he would leave the ball in the other
// half, and the throw-in, which waits on the boundary umpire of the ball's
// half, would wait for ever on the other one.
TEST_F(FightMatch, AThrowInBrokenIntoOnTheWayToTheLineGoesOn)
{
    MatchGlobals& m = match_globals;
    ASSERT_TRUE(tick_until_state(PLAY_ON));
    // Out on the positive side, the ball came to rest across the middle.
    m.mark_x = 9000;
    m.mark_y = static_cast<int16_t>(boundary_half_width(9000));
    place_ball(9000, -1600);
    out_of_bounds_throw_in();
    ASSERT_EQ(m.match_state, OUT_OF_BOUNDS);
    PlayerSlot& boundary = official_slots[BOUNDARY_UMPIRE_1];
    for (int i = 0; i < 62 * 30 && m.umpire_with_ball != &boundary; ++i)
        headless_match_tick();
    ASSERT_EQ(m.umpire_with_ball, &boundary) << "he picked the ball up";
    // A pair who never come to blows, held by long reactions.
    a = &team_on_side(1).slots[8];
    o = &team_on_side(2).slots[8];
    a->fight_opponent = o;
    o->fight_opponent = a;
    m.return_match_state = OUT_OF_BOUNDS;
    set_match_state(FIGHT_PENDING);
    for (int i = 0; i < 62 * 60 && m.match_state == FIGHT_PENDING; ++i) {
        a->man_flags |= MAN_BUSY;
        o->man_flags |= MAN_BUSY;
        headless_match_tick();
    }
    ASSERT_EQ(m.match_state, OUT_OF_BOUNDS);
    EXPECT_LT(ball_state.y, 0) << "he stood with it while they squared up";
    for (int i = 0; i < 62 * 60 && m.match_state == OUT_OF_BOUNDS; ++i)
        headless_match_tick();
    EXPECT_EQ(m.match_state, THROW_IN_SETUP);
    EXPECT_EQ(m.umpire_with_ball, &boundary);
    EXPECT_GT(ball_state.y, 0) << "thrown in from the line of the mark's half";
}

// A throw-in after a fight waits for its men in place. The first team's
// second throw-in man comes from upfield to his place, which three men who
// stopped where the ball went out stand round (one beside it, two behind
// him). Each time he comes near it the avoidance turns him back, never far
// enough to stop him: he is as near as he can come, and the throw-in goes
// on. Left waiting for him, it would wait for good.
TEST_F(FightMatch, AThrowInWhoseManStandingMenShutOutOfHisPlaceGoesOn)
{
    MatchGlobals& m = match_globals;
    ASSERT_TRUE(tick_until_state(PLAY_ON));
    m.mark_x = 13371;
    m.mark_y = -13750;
    place_ball(13371, -13760);
    out_of_bounds_throw_in();
    ASSERT_EQ(m.match_state, OUT_OF_BOUNDS);
    m.previous_match_state = FIGHT;
    m.return_match_state = OUT_OF_BOUNDS;
    PlayerSlot* runner = &team_records[0].slots[team_records[0].key_men[1]];
    runner->x = 8053;
    runner->y = -2783;
    runner->arrived = 0;
    struct Standing {
        int team, slot;
        int16_t x, y;
    };
    const Standing standing[] = {{1, 5, 12993, -10677}, {0, 11, 13196, -10399}, {1, 2, 13248, -10481}};
    for (const Standing& s : standing) {
        PlayerSlot* man = &team_records[s.team].slots[s.slot];
        const uint8_t* key = team_records[s.team].key_men;
        ASSERT_TRUE(std::find(key, key + 3, s.slot) == key + 3) << "not one of the throw-in's men";
        man->x = man->target_x = s.x;
        man->y = man->target_y = s.y;
        man->arrived = 1;
        man->speed = 0;
    }
    PlayerSlot& boundary = official_slots[BOUNDARY_UMPIRE_2];
    const auto at_the_line = [&] {
        return m.umpire_with_ball == &boundary && boundary.official_job == JOB_TAKE_BALL_TO_LINE &&
               boundary.job_step == 3 && boundary.speed == 0;
    };
    headless_match_tick();
    const int16_t place_x = runner->target_x, place_y = runner->target_y;
    for (int i = 0; i < 62 * 60 && !at_the_line(); ++i)
        headless_match_tick();
    ASSERT_TRUE(at_the_line());
    ASSERT_EQ(m.match_state, OUT_OF_BOUNDS) << "he was still on his way";
    // Well inside the two minutes after which the match itself would finish
    // the stall.
    for (int i = 0; i < 62 * 60 && m.match_state == OUT_OF_BOUNDS; ++i)
        headless_match_tick();
    EXPECT_EQ(m.match_state, THROW_IN_SETUP);
    EXPECT_LT(approx_vector_length(runner->x - place_x, runner->y - place_y), 300) << "by his place";
}

// A restart broken into by men squaring up goes on when nobody is left to
// fight: with no pair and no man naming an opponent, and with a pair that
// never comes to blows.
TEST_F(FightMatch, MenWhoDoNotComeToBlowsHoldTheRestartOnlyAWhile)
{
    ASSERT_TRUE(tick_until_state(PLAY_ON));
    award_ball_up(nullptr, 0);
    ASSERT_EQ(match_globals.match_state, BALL_UP_SETUP);
    for (const bool paired : {false, true}) {
        SCOPED_TRACE(paired ? "a pair that never squares up" : "nobody to pair");
        a = &team_on_side(1).slots[8];
        o = &team_on_side(2).slots[8];
        if (paired) {
            a->fight_opponent = o;
            o->fight_opponent = a;
        }
        match_globals.return_match_state = BALL_UP_SETUP;
        set_match_state(FIGHT_PENDING);
        int ticks = 0;
        for (; ticks < 62 * 60 && match_globals.match_state == FIGHT_PENDING; ++ticks) {
            // Both are held, as by long reactions.
            a->man_flags |= MAN_BUSY;
            o->man_flags |= MAN_BUSY;
            headless_match_tick();
        }
        EXPECT_NE(match_globals.match_state, FIGHT_PENDING);
        EXPECT_NE(match_globals.match_state, FIGHT);
        EXPECT_LE(ticks, paired ? SQUARING_UP_TICKS + 1 : 2);
        EXPECT_EQ(a->fight_opponent, nullptr);
        EXPECT_EQ(match_globals.fight_pair[0], nullptr);
    }
}

// A fighter who turns to another man ends the fight (his partner no longer
// names him back): the match goes back to the stoppage it broke into, and
// both are let go of. Kept in the fight they would take no order for the
// rest of the match: a free kick one of them is awarded later would wait on
// him with no end, its ball never fetched.
TEST_F(FightMatch, AFightWhosePairNoLongerMatchesLetsItsMenGo)
{
    square_up();
    match_globals.return_match_state = BALL_UP_SETUP;
    PlayerSlot* other = &team_on_side(2).slots[9];
    a->fight_opponent = other;
    ASSERT_EQ(a->melee, 1u);
    ASSERT_EQ(o->melee, 1u);
    check_fight_interrupt();
    EXPECT_EQ(match_globals.match_state, BALL_UP_SETUP);
    EXPECT_EQ(match_globals.fight_pair[0], nullptr);
    EXPECT_EQ(match_globals.fight_pair[1], nullptr);
    for (PlayerSlot* p : {a, o}) {
        EXPECT_EQ(p->melee, 0u) << p->number;
        EXPECT_EQ(p->fight_opponent, nullptr) << p->number;
        p->action = ACT_STAND;
        p->man_flags = 0;
        EXPECT_FALSE(man_is_busy(p)) << p->number;
    }
}

} // namespace
