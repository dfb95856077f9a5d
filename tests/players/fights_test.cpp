#include "men_fixture.h"

#include "match/match_setup.h"
#include "players/actions.h"
#include "players/behaviour_handlers.h"
#include "players/fights.h"
#include "players/frame_events.h"
#include "match/proposals.h"
#include "league/league_data.h"
#include "players/locomotion.h"
#include "players/man_queries.h"
#include "players/movement.h"

#include <initializer_list>

namespace {

class FightsTest : public MenTest {
protected:
    PlayerSlot* a = nullptr;
    PlayerSlot* o = nullptr;
    void SetUp() override
    {
        MenTest::SetUp();
        for (int t = 0; t < 2; ++t)
            for (int i = 0; i < 18; ++i) place(man(t, i), -20000 + 2000 * i, 9000 * (t + 1));
        a = man(0, 3);
        o = man(1, 3);
        match_globals.match_state = FIGHT;
        match_globals.fight_pair[0] = a;
        match_globals.fight_pair[1] = o;
        a->fight_opponent = o;
        o->fight_opponent = a;
        a->action = o->action = ACT_SQUARE_UP;
    }
    // Facing each other along y, `gap` apart.
    void square_up(int gap)
    {
        place(a, 0, 0, 0);
        place(o, 0, gap, 128);
        a->primary_animation = o->primary_animation = ANIM_STAND;
    }
};

TEST_F(FightsTest, NearFightersFacingEachOtherGoStraightToWaiting)
{
    for (int gap : {335, 200, 351}) {
        square_up(gap);
        a->fight_stage = FIGHT_APPROACH;
        act_fight(a);
        EXPECT_EQ(a->fight_stage, FIGHT_WAIT) << gap;
    }
    square_up(352);
    a->fight_stage = FIGHT_APPROACH;
    act_fight(a);
    EXPECT_EQ(a->fight_stage, FIGHT_STEP_IN);
    // Not facing yet: he stays and turns.
    square_up(300);
    a->facing = 20;
    a->fight_stage = FIGHT_APPROACH;
    act_fight(a);
    EXPECT_EQ(a->fight_stage, FIGHT_APPROACH);
    EXPECT_EQ(a->wanted_facing, 0);
}

TEST_F(FightsTest, SteppingInCloseStopsAndStandsTheSameTick)
{
    square_up(200);
    a->fight_stage = FIGHT_STEP_IN;
    act_fight(a);
    EXPECT_EQ(a->fight_stage, FIGHT_APPROACH);
    EXPECT_TRUE(is_standing_anim(a)) << a->primary_animation;
    EXPECT_EQ(a->arrived, 1u);
    EXPECT_EQ(a->target_y, 0) << "stops where he is";
    // From afar he heads for 320 short of O.
    square_up(1000);
    a->fight_stage = FIGHT_STEP_IN;
    act_fight(a);
    EXPECT_EQ(a->fight_stage, FIGHT_STEP_IN);
    EXPECT_EQ(a->target_y, 1000 - 320);
    EXPECT_EQ(a->arrived, 0u);
}

TEST_F(FightsTest, FromSquaringUpToABlow)
{
    square_up(100);
    a->fight_stage = FIGHT_APPROACH;
    act_fight(a); // facing, O standing: wait
    ASSERT_EQ(a->fight_stage, FIGHT_WAIT);
    act_fight(a); // the timer has run out: a blow that reaches O is chosen
    ASSERT_EQ(a->fight_stage, FIGHT_CLOSE_IN);
    const uint16_t blow = a->chosen_blow;
    EXPECT_TRUE((blow >= 296 && blow <= 304) || blow == 308 || blow == 309) << blow;
    act_fight(a); // in reach: the blow is queued
    ASSERT_EQ(a->fight_stage, FIGHT_WAIT);
    EXPECT_EQ(a->queued_blow, blow);
    act_fight(a); // thrown
    EXPECT_EQ(a->fight_stage, FIGHT_BLOW_DELIVERED);
    EXPECT_EQ(a->primary_animation, blow);
    EXPECT_NE(a->man_flags & MAN_BUSY, 0);
    EXPECT_EQ(a->queued_blow, 0);
    EXPECT_TRUE(is_hit_by_blow(o));
    // The blow over, he steps in again and, this close, squares up anew.
    a->man_flags &= static_cast<uint16_t>(~MAN_BUSY);
    act_fight(a);
    EXPECT_EQ(a->fight_stage, FIGHT_APPROACH);
    EXPECT_TRUE(is_standing_anim(a)) << a->primary_animation;
}

TEST_F(FightsTest, GroundKicksForAManDown)
{
    square_up(100);
    o->man_flags |= MAN_IN_BOTH_GRIDS;
    ASSERT_TRUE(choose_fight_blow(a, o));
    EXPECT_TRUE(a->chosen_blow == ANIM_DIRTY_GROUND_KICK || a->chosen_blow == ANIM_DIRTY_BIG_GROUND_KICK);
    // Nothing in reach: he steps in again.
    square_up(1000);
    a->fight_stage = FIGHT_WAIT;
    act_fight(a);
    EXPECT_EQ(a->fight_stage, FIGHT_STEP_IN);
}

TEST_F(FightsTest, ABlowAimedStraightIsDodged)
{
    give_row(ANIM_UPPERCUT, 40);
    give_row(ANIM_LOW_KICK, 60);
    int dodges[4] = {};
    for (int n = 0; n < 64; ++n) {
        for (int32_t blow : {ANIM_UPPERCUT, ANIM_LOW_KICK}) {
            square_up(300);
            o->primary_animation = static_cast<uint32_t>(blow);
            o->primary_position = 0;
            a->fight_stage = FIGHT_DEFEND;
            a->man_flags = 0;
            act_fight(a);
            const uint32_t r = a->primary_animation;
            EXPECT_TRUE(r == ANIM_BACKSTEP || r == ANIM_QUICKSTEP_LEFT || r == ANIM_QUICKSTEP_RIGHT) << r;
            EXPECT_NE(a->man_flags & MAN_BUSY, 0);
            if (blow == ANIM_UPPERCUT) {
                EXPECT_NE(r, static_cast<uint32_t>(ANIM_BACKSTEP)) << "never against an uppercut";
            }
            if (r == ANIM_QUICKSTEP_LEFT || r == ANIM_QUICKSTEP_RIGHT) {
                EXPECT_EQ(a->primary_position, 5 * 65536);
            }
            ++dodges[r == ANIM_BACKSTEP ? 0 : (r == ANIM_QUICKSTEP_LEFT ? 1 : 2)];
        }
    }
    EXPECT_GT(dodges[0], 0);
    EXPECT_GT(dodges[1], 0);
    EXPECT_GT(dodges[2], 0);
    // Once the blow has passed the dodge gives way to standing, then he steps in.
    o->primary_position = 59 * 65536;
    act_fight(a);
    EXPECT_TRUE(is_standing_anim(a)) << a->primary_animation;
    act_fight(a);
    EXPECT_EQ(a->fight_stage, FIGHT_STEP_IN);
}

TEST_F(FightsTest, FightNeedsAMatchedPair)
{
    square_up(100);
    o->fight_opponent = nullptr;
    a->fight_stage = FIGHT_APPROACH;
    act_fight(a);
    EXPECT_EQ(a->fight_stage, FIGHT_APPROACH);
    EXPECT_EQ(a->action, ACT_STAND) << "with the fight over he leaves it";
}

// The rack-off's shove and the blows with no reach of their own (the ground
// kicks after the first, the stamp, the low punches) land nothing: no
// grudge, no reaction, no stamina lost, however near the man.
TEST_F(FightsTest, TheShoveAndTheBlowsWithoutAReachLandNothing)
{
    static league_player strong{};
    set_player_i16(&strong, 2 * 21, 255);
    set_player_i16(&strong, 2 * 28, 255);
    static uint8_t script[40] = {};
    for (const uint32_t row :
         std::initializer_list<uint32_t>{ANIM_AGGRO_RACK_OFF_MATE_1, ANIM_AGGRO_RACK_OFF_MATE_2, 306, 307, 308, 309}) {
        SCOPED_TRACE(row);
        script[18] = 38;
        script[19] = ANIM_SCRIPT_END;
        const uint8_t* kept = animation_table[row].events;
        animation_table[row].events = script;
        place(a, 0, 0, 0);
        place(o, 0, 0, 0);
        a->person = &strong;
        a->fight_opponent = o;
        o->fight_opponent = a;
        o->fight_stamina = o->fight_stamina_max = 300;
        grudge(o, a) = 7;
        const uint32_t before = o->primary_animation;
        fire_frame_event(a, row, 18);
        EXPECT_EQ(grudge(o, a), 7);
        EXPECT_EQ(o->fight_stamina, 300);
        EXPECT_EQ(o->primary_animation, before);
        animation_table[row].events = kept;
    }
}

// A man who has racked off once starts his next rack-off at its first step:
// left at his last he would stand by his man and the stoppage wait for ever.
TEST_F(FightsTest, ASecondRackOffStartsAtItsFirstStep)
{
    a->action = ACT_STAND;
    a->stage = 4;
    a->proposal_count = 0;
    post_man_message(a, ACT_RACK_OFF, o, 0, 0, 0, 10000);
    take_proposal(a, 0);
    EXPECT_EQ(a->stage, 0);
    // Taking the same rack-off again, tick after tick, keeps his step.
    a->stage = 2;
    a->proposal_count = 0;
    post_man_message(a, ACT_RACK_OFF, o, 0, 0, 0, 10000);
    take_proposal(a, 0);
    EXPECT_EQ(a->stage, 2);
}

TEST_F(FightsTest, RackOffSteps)
{
    match_globals.fight_pair[0] = match_globals.fight_pair[1] = nullptr;
    match_globals.match_state = PLAY_ON;
    o->fight_opponent = nullptr;
    a->action = ACT_RACK_OFF;
    place(a, 0, 0, 0);
    place(o, 0, 200, 0);
    match_globals.ball_holder = o;
    act_rack_off(a);
    EXPECT_EQ(match_globals.ball_holder, nullptr) << "the ball is dropped";
    EXPECT_EQ(a->stage, 1);
    EXPECT_EQ(a->primary_animation, static_cast<uint32_t>(ANIM_BACKSTEP));
    act_rack_off(a);
    EXPECT_EQ(a->stage, 2);
    EXPECT_EQ(a->primary_animation, static_cast<uint32_t>(ANIM_AGGRO_RACK_OFF_MATE_1));
    EXPECT_EQ(a->rack_offs, 1);
    // O turns to face him first.
    act_rack_off(a);
    EXPECT_EQ(o->wanted_facing, 128);
    EXPECT_EQ(a->stage, 2);
    o->facing = 128;
    o->primary_animation = ANIM_ARGUE_HUH;
    team_records[0].pairings[3][3] = 40;
    act_rack_off(a);
    EXPECT_EQ(team_records[0].pairings[3][3], 20) << "no fight: the pair value halves";
    EXPECT_EQ(a->action, ACT_STAND) << "O's protest is at its end";
    EXPECT_EQ(a->fight_opponent, nullptr);
    // Without a partner the action ends.
    a->action = ACT_RACK_OFF;
    act_rack_off(a);
    EXPECT_EQ(a->action, ACT_STAND);
}

// A man of the fight's pair let go of (his man gone) sends the match back to
// the stoppage the fight broke into from the fight's own states; once the
// period's end has taken it to full time's exit or a break, it stays there.
// Sent back, the stoppage would find the pair squared up again, and the
// match would go between the fight and full time's exit for ever.
TEST_F(FightsTest, AManLetGoOfReturnsTheMatchFromTheFightOnly)
{
    const struct {
        uint8_t state, expected;
    } cases[] = {
        {FIGHT, BALL_UP_SETUP},
        {FIGHT_PENDING, BALL_UP_SETUP},
        {FULL_TIME_EXIT, FULL_TIME_EXIT},
        {BREAK_EXIT, BREAK_EXIT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.state));
        match_globals.fight_pair[0] = a;
        match_globals.fight_pair[1] = o;
        match_globals.return_match_state = BALL_UP_SETUP;
        match_globals.match_state = c.state;
        a->action = ACT_RACK_OFF;
        a->fight_opponent = nullptr;
        act_rack_off(a);
        EXPECT_EQ(a->action, ACT_STAND);
        EXPECT_EQ(match_globals.match_state, c.expected);
    }
}

// A man who racks off or throws a blow is busy in it, and a busy man is
// carried by his step: he comes to his man at a run, and the move stops it,
// so he stays where he stands through the move rather than sliding on into
// and past his man.
TEST_F(FightsTest, AManRackingOffOrThrowingABlowStaysWhereHeStands)
{
    for (const bool blow : {false, true}) {
        SetUp();
        place(a, 0, 0, 0);
        place(o, 0, 200, 128);
        if (blow) {
            a->fight_stage = FIGHT_WAIT;
            a->queued_blow = ANIM_JAB_NOSTEP;
        } else {
            match_globals.fight_pair[0] = match_globals.fight_pair[1] = nullptr;
            match_globals.match_state = PLAY_ON;
            o->fight_opponent = nullptr;
            a->action = ACT_RACK_OFF;
            a->stage = 1;
        }
        set_man_speed_fixed(a, 15 << 16);
        set_man_step_fixed(a, 0, 15 << 16); // his run to his man, along +y
        blow ? act_fight(a) : act_rack_off(a);
        ASSERT_TRUE(a->man_flags & MAN_BUSY) << blow;
        for (int t = 0; t < 120; ++t) update_man_speed(a);
        EXPECT_EQ(a->y, 0) << (blow ? "the blow" : "the rack-off") << ": slid on " << a->y;
    }
}

// A man who stood still when he was told to rack off (arrived, no motion)
// must still go to his man: otherwise a pending fight waits for him forever.
TEST_F(FightsTest, RackOffGoesToAManFarAway)
{
    match_globals.match_state = FIGHT_PENDING;
    place(a, 0, 0, 0);
    place(o, 0, 2000, 128);
    a->arrived = 1;
    a->action = ACT_RACK_OFF;
    act_rack_off(a);
    EXPECT_EQ(a->stage, 0);
    EXPECT_EQ(a->action, ACT_RACK_OFF);
    EXPECT_EQ(a->arrived, 0u) << "he sets off";
    EXPECT_EQ(a->target_y, 2000 - 256);
    EXPECT_GT(a->move_dy, 0) << "towards his man";
    EXPECT_EQ(a->move_dx, 0);
    // Once nearer than 288 the rack-off itself follows.
    place(a, 0, 2000 - 270, 0);
    act_rack_off(a);
    EXPECT_EQ(a->stage, 1);
}

// A man told to rack off answers by his grudge against the man who told him,
// scaled by the match's aggression: squaring up, or one "huh?" that plays out.
TEST_F(FightsTest, RackOffAnsweredByTheGrudge)
{
    struct Case {
        uint8_t grudge;
        int32_t aggression;
        bool fights;
        uint32_t answer;
    } cases[] = {
        {200, 100, true, 369},
        {29, 100, false, ANIM_ARGUE_HUH},
        {200, 10, false, ANIM_ARGUE_HUH}, // 20 after scaling
        {0, 100, false, ANIM_ARGUE_HUH},
    };
    for (const Case& c : cases) {
        o->primary_animation = ANIM_STAND;
        o->man_flags = 0;
        grudge(o, a) = c.grudge;
        match_globals.aggression_percent = c.aggression;
        EXPECT_EQ(rack_off_turns_to_fight(a, o), c.fights) << int(c.grudge) << " at " << c.aggression;
        EXPECT_EQ(o->primary_animation, c.answer);
        EXPECT_TRUE(o->man_flags & MAN_BUSY);
    }
    // Already answering: the "huh?" is not started again.
    grudge(o, a) = 255;
    match_globals.aggression_percent = 100;
    o->primary_animation = ANIM_ARGUE_HUH;
    o->primary_position = 5 * 65536;
    EXPECT_FALSE(rack_off_turns_to_fight(a, o));
    EXPECT_EQ(o->primary_position, 5 * 65536);
}

// A fighter standing when the fight began walks in to his stand-off; the
// fight leaves him to it: no proposal takes his fight action away.
TEST_F(FightsTest, AFighterWalksInAndKeepsHisFight)
{
    square_up(600);
    a->arrived = 1;
    a->melee = 1;
    a->fight_stage = FIGHT_STEP_IN;
    act_fight(a);
    EXPECT_EQ(a->arrived, 0u);
    EXPECT_EQ(a->move_dx, 0);
    EXPECT_GT(a->move_dy, 0) << "towards his man";
    EXPECT_TRUE(man_is_busy(a)) << "a fighting man takes no proposal";
    a->melee = 0;
    EXPECT_FALSE(man_is_busy(a));
}

// A pending fight whose rack-off is answered with "huh?" goes back to the
// stoppage it broke into, and lets go of every man drawn into the fight: a
// pair that squared up meanwhile takes orders again (kept busy for the rest
// of the match, it would hold a kick-out whose kicker it held for ever).
TEST_F(FightsTest, AnUnansweredRackOffGoesBackToTheStoppage)
{
    set_match_state(FREE_KICK);
    match_globals.return_match_state = FREE_KICK;
    set_match_state(FIGHT_PENDING);
    o->fight_opponent = nullptr;
    a->action = ACT_RACK_OFF;
    a->stage = 2;
    place(a, 0, 0, 0);
    place(o, 0, 200, 128);
    PlayerSlot* c = man(0, 5);
    PlayerSlot* d = man(1, 5);
    place(c, 5000, 0, 0);
    place(d, 5000, 300, 128);
    c->primary_animation = d->primary_animation = ANIM_STAND;
    ASSERT_EQ(start_animation_by_id(d, ANIM_HEADBUTT), 1);
    ASSERT_TRUE(man_is_busy(c));
    ASSERT_EQ(match_globals.match_state, FIGHT_PENDING);
    o->primary_animation = ANIM_ARGUE_HUH;
    act_rack_off(a);
    EXPECT_EQ(match_globals.match_state, FREE_KICK);
    EXPECT_EQ(match_globals.fight_pair[0], nullptr);
    EXPECT_EQ(match_globals.fight_started, 0);
    for (PlayerSlot* m : {a, o, c, d})
        EXPECT_EQ(m->melee, 0u) << m->number;
    EXPECT_EQ(a->fight_opponent, nullptr);
    EXPECT_EQ(o->fight_opponent, nullptr);
    c->action = d->action = ACT_STAND;
    EXPECT_FALSE(man_is_busy(c));
    EXPECT_FALSE(man_is_busy(d));
}

// Once a fight is over the next one may start: its end clears the men drawn
// into it and the started flag.
TEST_F(FightsTest, AfterAFightTheNextMayStart)
{
    for (int round = 0; round < 2; ++round) {
        set_match_state(PLAY_ON);
        match_globals.fight_pair[0] = match_globals.fight_pair[1] = nullptr;
        a->fight_opponent = o->fight_opponent = nullptr;
        a->action = o->action = ACT_STAND;
        square_up(300);
        ASSERT_EQ(start_animation_by_id(a, ANIM_JAB_NOSTEP), 1) << round;
        EXPECT_EQ(match_globals.match_state, FIGHT) << round;
        EXPECT_EQ(a->melee, 1u);
        clear_player_links();
        EXPECT_EQ(a->melee, 0u);
        EXPECT_EQ(o->melee, 0u);
    }
}

// In open play a blow starts no fight with a man who is out of play, down
// or gathering the ball, in the air, busy or swinging a kick; any other flag
// of his does not stop it.
TEST_F(FightsTest, OpenPlayStartsNoFightWithAManInTheAirOrBusy)
{
    const struct {
        uint16_t flags;
        bool starts;
    } cases[] = {
        {0, true},
        {MAN_IN_CONTEST, true},
        {0x0200, true},
        {MAN_KICK_FLAG, false},
        {MAN_BUSY, false},
        {MAN_AIRBORNE, false},
        {MAN_IN_BOTH_GRIDS, false},
        {MAN_OUT_OF_PLAY, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        set_match_state(PLAY_ON);
        match_globals.fight_started = 0;
        match_globals.fight_pair[0] = match_globals.fight_pair[1] = nullptr;
        a->fight_opponent = o->fight_opponent = nullptr;
        a->melee = o->melee = 0;
        a->action = o->action = ACT_STAND;
        square_up(300);
        a->man_flags = 0;
        o->man_flags = c.flags;
        EXPECT_EQ(start_animation_by_id(a, ANIM_JAB_NOSTEP), c.starts ? 1 : 0);
        EXPECT_EQ(a->fight_opponent, c.starts ? o : nullptr);
    }
}

// Two men who square up stand where they are: no motion a tick is left to
// either, neither the step that carries a busy man nor the velocity.
TEST_F(FightsTest, MenWhoSquareUpStandWithNoMotionLeft)
{
    set_match_state(PLAY_ON);
    match_globals.fight_pair[0] = match_globals.fight_pair[1] = nullptr;
    a->fight_opponent = o->fight_opponent = nullptr;
    a->action = o->action = ACT_STAND;
    square_up(300);
    for (PlayerSlot* p : {a, o}) {
        set_man_step_fixed(p, 12 << 16, 5 << 16);
        set_man_velocity_fixed(p, 12 << 16, 5 << 16);
    }
    ASSERT_EQ(start_animation_by_id(a, ANIM_JAB_NOSTEP), 1);
    for (PlayerSlot* p : {a, o}) {
        EXPECT_EQ(man_step_x_fixed(p) | man_step_y_fixed(p), 0) << p->number;
        EXPECT_EQ(p->velocity_x | p->velocity_y | p->velocity_x_frac | p->velocity_y_frac, 0) << p->number;
        EXPECT_EQ(p->arrived, 1u);
    }
}

// In a pending fight the fight starts when the pair named for it square up;
// another pair squaring up first at the same stoppage does not start it.
TEST_F(FightsTest, APendingFightStartsWithItsOwnPair)
{
    set_match_state(FREE_KICK);
    match_globals.return_match_state = FREE_KICK;
    set_match_state(FIGHT_PENDING);
    a->fight_opponent = o->fight_opponent = nullptr;
    square_up(300);
    PlayerSlot* c = man(0, 5);
    PlayerSlot* d = man(1, 5);
    place(c, 5000, 0, 0);
    place(d, 5000, 300, 128);
    ASSERT_EQ(start_animation_by_id(d, ANIM_HEADBUTT), 1);
    EXPECT_EQ(d->fight_opponent, c);
    EXPECT_EQ(match_globals.match_state, FIGHT_PENDING);
    EXPECT_EQ(match_globals.fight_started, 0);
    ASSERT_EQ(start_animation_by_id(o, ANIM_HEADBUTT), 1);
    EXPECT_EQ(match_globals.match_state, FIGHT);
    EXPECT_EQ(match_globals.fight_pair[0], a);
    EXPECT_EQ(match_globals.fight_pair[1], o);
}

TEST_F(FightsTest, BlowReachAndPairValues)
{
    place(a, 0, 0, 0);
    place(o, 300, 400, 0); // 500 away
    EXPECT_TRUE(within_blow_reach(a, o, 500));
    EXPECT_FALSE(within_blow_reach(a, o, 499));
    pair_value_by_number(a, o, 7);
    EXPECT_EQ(team_records[0].pairings[3][3], 7);
    // A man with no row (an official) changes nothing.
    PlayerSlot* umpire = &official_slots[0];
    umpire->number = 64;
    std::memset(team_records[0].pairings, 0, sizeof team_records[0].pairings);
    pair_value_by_number(a, umpire, 9);
    for (const auto& row : team_records[0].pairings)
        for (uint8_t v : row) EXPECT_EQ(v, 0);
}

} // namespace
