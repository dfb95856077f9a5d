#include "headless_match.h"

#include "players/behaviour_handlers.h"
#include "players/contest_groups.h"
#include "players/fights.h"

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

} // namespace
