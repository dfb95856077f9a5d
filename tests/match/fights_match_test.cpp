#include "headless_match.h"

#include "match/game_maths.h"
#include "players/anim_driver.h"
#include "players/behaviour_handlers.h"
#include "players/contest_groups.h"
#include "players/fights.h"
#include "players/team_ai.h"

#include <algorithm>
#include <utility>

namespace {

constexpr uint32_t ONGROUND_FACEUP = 313;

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
        ASSERT_EQ(start_animation_by_id(a, 300), 1);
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
    bool floored = false;
    int ticks = 0;
    for (; ticks < 62 * 60 && match_globals.match_state == FIGHT; ++ticks) {
        headless_match_tick();
        for (PlayerSlot* p : {a, o})
            floored |= p->primary_animation == ANIM_KNOCKOUT || p->primary_animation == ONGROUND_FACEUP;
    }
    ASSERT_EQ(match_globals.match_state, PLAY_ON) << "still fighting after " << ticks << " ticks";
    EXPECT_TRUE(floored);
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
// each other in open play come to blows: at the next ball-up one racks the
// other off, and the man racked off answers him with his fists.
TEST_F(FightMatch, OpponentsWhoKeepRunningIntoEachOtherFightAtTheDefaultLevel)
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
    EXPECT_GE(grudge(o, a), 70) << "with the shove, enough to answer";
    for (PlayerSlot* p : {a, o}) {
        p->x = static_cast<int16_t>(p == a ? -300 : 300);
        p->y = 0;
    }
    award_ball_up(nullptr, 0);
    ASSERT_TRUE(tick_until_state(FIGHT_PENDING, 62 * 10));
    ASSERT_TRUE(tick_until_state(FIGHT, 62 * 20));
    EXPECT_TRUE(match_globals.fight_pair[0] == a || match_globals.fight_pair[0] == o);
    EXPECT_TRUE(match_globals.fight_pair[1] == a || match_globals.fight_pair[1] == o);
}

} // namespace
