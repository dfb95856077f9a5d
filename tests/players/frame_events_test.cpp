// Frame-event handlers fired on synthetic rows.
#include "driver_fixture.h"

#include "league/league_data.h"
#include "match/officials.h"
#include "players/behaviour_handlers.h"
#include "players/fights.h"
#include "players/frame_events.h"
#include "players/movement.h"

namespace {

class Events : public DriverTest {
protected:
    // Row 100 carries `event` on its only frame; fire it.
    void fire(uint8_t event, uint32_t row = 100)
    {
        if (!animation_table[row].data) install(row, still_animation(4, 0), follow(-1), {event, 0, 0, 0});
        scripts[row][0] = event;
        fire_frame_event(man, row, 0);
    }
};

TEST_F(Events, FlagEvents)
{
    struct Case {
        uint8_t event;
        uint16_t flags_before, flags_after;
        uint16_t flags2_before, flags2_after;
    } cases[] = {
        {15, 0, MAN_KICK_FLAG, 0, 0},                           // kick flag
        {18, MAN_BUSY | MAN_IN_CONTEST, MAN_IN_CONTEST, 0, 0},  // clear busy
        {23, 0, 0, 0, MAN2_TACKLED_STANDING},                   // tackled while marking
        {39, 0, 0, MAN2_AT_SPOT | MAN2_IN_AIR, MAN2_IN_AIR},    // recover
        {2, MAN_AIRBORNE, MAN_IN_BOTH_GRIDS, MAN2_TACKLED, 0},  // landed, standing
    };
    for (const Case& c : cases) {
        man->man_flags = c.flags_before;
        man->man_flags2 = c.flags2_before;
        fire(c.event);
        EXPECT_EQ(man->man_flags, c.flags_after) << int(c.event);
        EXPECT_EQ(man->man_flags2, c.flags2_after) << int(c.event);
    }
    // Landing, he moves on by the step that carries him; a velocity word
    // left from before he went up is not his motion.
    man->velocity_x = 3;
    man->man_flags = MAN_AIRBORNE;
    fire(2);
    EXPECT_EQ(man->man_flags, MAN_IN_BOTH_GRIDS) << "landed standing";
    man->path_dy = -3;
    man->man_flags = MAN_AIRBORNE;
    fire(2);
    EXPECT_EQ(man->man_flags, MAN_LANDED_MOVING) << "landed moving";
}

// A script ends at its end byte: a frame at it or past it fires nothing,
// even where a byte beyond the end names an event.
TEST_F(Events, FramesAtOrPastTheScriptsEndFireNothing)
{
    install(101, still_animation(6, 0), follow(-1), {0, 15, 0});
    scripts[101][4] = 15; // past the end byte at frame 3
    for (const auto& [frame, fires] : {std::pair{1, true}, {2, false}, {3, false}, {4, false}}) {
        man->man_flags = 0;
        fire_frame_event(man, 101, frame);
        EXPECT_EQ(man->man_flags, fires ? MAN_KICK_FLAG : 0) << "frame " << frame;
    }
}

TEST_F(Events, SoundsAndCrowd)
{
    int crowd = -1;
    static int* seen = nullptr;
    seen = &crowd;
    match_hooks.sound.crowd_react = [](CrowdReaction k) { *seen = k; };
    ball_state.vz = 5 << 16;
    struct {
        uint8_t event;
        int32_t effect, volume;
    } cases[] = {{48, 25, 101}, {51, 46, 74}, {53, 33, 105}, {36, 26, 50}, {45, 45, 74}};
    for (auto c : cases) {
        heard_effects.clear();
        fire(c.event);
        ASSERT_EQ(heard_effects.size(), 1u) << int(c.event);
        EXPECT_EQ(heard_effects[0].effect, c.effect);
        EXPECT_EQ(heard_effects[0].volume, c.volume);
    }
    fire(37);
    EXPECT_EQ(crowd, 0);
}

TEST_F(Events, TurnsSetFacingSpeedAndPlayTheFollowOn)
{
    still(101, 10);
    struct {
        uint8_t event;
        int32_t turn;
        int16_t speed;
        uint32_t follow_on;
    } cases[] = {{6, -64, 0, 101}, {7, 64, 0, 101}, {9, -32, 22, 101}, {10, 32, 22, 101}, {11, -64, 22, 101}, {12, 64, 22, 101}};
    for (auto c : cases) {
        man->facing = 100;
        man->turning = 1;
        man->man_flags = MAN_BUSY;
        man->primary_animation = 100;
        man->follow_on_primary = c.follow_on;
        fire(c.event);
        EXPECT_EQ(man->facing, (100 + c.turn) & 255) << int(c.event);
        EXPECT_EQ(man->wanted_facing, man->facing);
        EXPECT_EQ(man->action_arg, man->facing);
        EXPECT_EQ(man->speed, c.speed);
        EXPECT_EQ(man->turning, 0u);
        EXPECT_EQ(man->man_flags & MAN_BUSY, 0);
        EXPECT_EQ(man->primary_animation, c.follow_on);
    }
}

TEST_F(Events, HandoverAndTackleChecks)
{
    PlayerSlot& holder = team_records[1].slots[2];
    match_globals.ball_holder = &holder;
    man->tackle_partner = &holder;
    fire(14);
    EXPECT_EQ(match_globals.pending_decision, DECISION_BALL_UP) << "ball up";
    EXPECT_EQ(match_globals.offender, &holder);
    EXPECT_EQ(man->tackle_partner, nullptr);
    holder.man_flags2 = MAN2_HELD_TACKLED;
    man->tackle_partner = &holder;
    match_globals.pending_decision = DECISION_NONE;
    fire(14);
    EXPECT_EQ(match_globals.pending_decision, DECISION_HOLDING_THE_BALL) << "holding the ball";
    // The partner still holds the ball ungathered: the tackle holds on.
    man->tackle_partner = &holder;
    holder.man_flags2 = MAN2_TACKLED;
    fire(33);
    EXPECT_EQ(man->tackle_partner, &holder);
    holder.man_flags = MAN_IN_BOTH_GRIDS;
    fire(33);
    EXPECT_EQ(man->tackle_partner, nullptr);
    EXPECT_EQ(holder.man_flags2 & MAN2_TACKLED, 0);
}

TEST_F(Events, InjuryChoosesTheManToGoOffOnlyOnce)
{
    man->number = 9;
    team_records[0].key_men[0] = 1;
    fire(21);
    EXPECT_EQ(match_globals.injured_man, man);
    EXPECT_EQ(man->action, ACT_INJURED);
    EXPECT_GE(man->follow_on_primary, 285u);
    EXPECT_LE(man->follow_on_primary, 287u);
    EXPECT_EQ(team_records[0].injury_count, 1);
    EXPECT_EQ(heard_effects.back().effect, 41);
    // A second injured man gets up at once.
    PlayerSlot* other = &team_records[0].slots[10];
    man = other;
    man->man_flags2 = MAN2_NO_CONTEST;
    fire(21);
    EXPECT_EQ(other->follow_on_primary, 150u);
    EXPECT_EQ(other->man_flags2 & MAN2_NO_CONTEST, 0);
    EXPECT_EQ(team_records[0].injury_count, 1);
}

TEST_F(Events, InjuryEndOnlyForAnExcludedMan)
{
    man->facing = 10;
    fire(49);
    EXPECT_EQ(man->facing, 10);
    man->excluded = 1;
    fire(49);
    EXPECT_EQ(man->facing, 74);
    EXPECT_EQ(man->follow_on_primary, 150u);
    EXPECT_EQ(team_records[0].interchanges_used, 1);
    EXPECT_TRUE(man->man_flags & MAN_IN_BOTH_GRIDS);
}

TEST_F(Events, DescentRateSpreadsTheLastFrameOverTheFall)
{
    man->z = 100;
    man->velocity_z = 0;
    fire(24);
    // 100 units under gravity 42824/65536 a tick: 17 ticks (half-tick rule).
    int64_t h = 100LL << 16, vz = 0;
    int n = 0;
    while (h >= 0) vz -= 42824, h += vz - 21412, ++n;
    EXPECT_EQ(man->rate_override, (4 * 65536 - 65536) / n);
    man->z = -1;
    man->rate_override = 77;
    fire(24);
    EXPECT_EQ(man->rate_override, 77) << "already below the ground";
}

TEST_F(Events, OfficialsCountTheirSteps)
{
    PlayerSlot& ump = official_slots[0];
    ump.number = 64;
    man = &ump;
    ump.man_flags = MAN_BUSY;
    fire(22);
    EXPECT_EQ(ump.job_step, 1);
    EXPECT_EQ(ump.man_flags, 0);
    ump.official_job = JOB_SIGNAL_POST_THEN_BEHIND;
    ump.action = UMP_STAND;
    fire(26);
    EXPECT_EQ(ump.official_job, 0);
    EXPECT_EQ(ump.action, UMP_IDLE);
    EXPECT_EQ(ump.arrived, 1u);
    match_globals.end_side_word = 2;
    fire(45);
    EXPECT_EQ(official_slots[4].job_step, 1);
    ball_state.y = 0;
    fire(47);
    EXPECT_EQ(official_slots[2].job_step, 1);
    fire(35);
    EXPECT_EQ(match_globals.clock_enabled, 1);
}

TEST_F(Events, CoinTossAndCaptains)
{
    still(318, 10);
    team_records[0].captain = &team_records[0].slots[1];
    team_records[1].captain = &team_records[1].slots[1];
    fire(43);
    EXPECT_EQ(team_records[1].captain->primary_animation, 318u);
    EXPECT_TRUE(team_records[0].captain->man_flags & MAN_BUSY);
    man->arrived = 1;
    fire(42);
    EXPECT_TRUE(match_globals.flow_flags & FLOW_KEEP_B);
    EXPECT_EQ(man->arrived, 0u);
    ASSERT_FALSE(heard_commentary.empty());
    EXPECT_EQ(heard_commentary.back(), 94);
    team_records[0].captain->arrived = 1;
    fire(46);
    EXPECT_EQ(match_globals.flow_flags & (FLOW_KEEP_A | FLOW_KEEP_B), FLOW_KEEP_A);
    EXPECT_EQ(team_records[0].captain->arrived, 0u);
}

TEST_F(Events, MarkSpoilEndPlaysOn)
{
    install(357, still_animation(4, 0), follow(-1), {0, 0, 0, 0});
    PlayerSlot& b = team_records[1].slots[4];
    match_globals.controlled_man_b = &b;
    b.secondary_animation = 356;
    match_globals.match_state = MARK;
    fire(52);
    EXPECT_EQ(match_globals.match_state, PLAY_ON);
    EXPECT_EQ(b.secondary_animation, 357u);
    EXPECT_EQ(b.secondary_rate, 4 * 21846);
}

TEST_F(Events, StepFacingByRow)
{
    struct {
        uint32_t row;
        uint8_t mirrored;
        uint16_t flags2;
        int32_t turn;
    } cases[] = {{269, 0, 0, -16}, {270, 0, 0, -80}, {271, 1, 0, 80}, {375, 0, 0, -64}, {268, 0, 0, 0},
                 {268, 0, 0x0800, -64}, {111, 0, 0, 0}};
    for (auto c : cases) {
        man->facing = 128;
        man->animation_flags = c.mirrored;
        man->man_flags2 = c.flags2;
        fire(31, c.row);
        EXPECT_EQ(man->facing, (128 + c.turn) & 255) << c.row;
    }
}

// A bump's run-in homes on where its man will be at the contact: the bumper
// turns to that point when it lies within 32 of his facing, and his step
// (what carries him, busy) takes the speed that reaches it then.
TEST_F(Events, ABumpHomesOnWhereItsManWillBe)
{
    install(264, still_animation(24, 0), follow(-1), std::vector<uint8_t>(24, 28));
    PlayerSlot* o = &team_records[1].slots[3];
    struct Case {
        int32_t off; // the point's bearing from his facing
        uint8_t facing_after;
    } cases[] = {{32, 96}, {-32, 32}, {33, 64}};
    for (const Case& c : cases) {
        man->x = man->y = 0;
        man->facing = 64;
        man->man_flags = MAN_BUSY | MAN_OUT_OF_PLAY;
        man->target_man = o;
        set_man_step_fixed(man, 25 << 16, 0);
        // Standing 580 off: at frame 5 the contact (18) is 27 ticks away, so
        // the step to reach him is 21 and a half a tick.
        const auto bearing = static_cast<uint8_t>(64 + c.off);
        o->x = static_cast<int16_t>(fixed_sin(bearing, 580));
        o->y = static_cast<int16_t>(fixed_cos(bearing, 580));
        ASSERT_EQ(vector_angle(o->x, o->y), bearing);
        o->speed = 0;
        o->man_flags = MAN_IN_CONTEST;
        fire_frame_event(man, 264, 5);
        EXPECT_EQ(man->facing, c.facing_after) << c.off;
        EXPECT_EQ(man->speed, 21) << c.off;
        EXPECT_EQ(man_step_x_fixed(man), fixed_sin(man->facing, man_speed_fixed(man))) << c.off;
        EXPECT_EQ(man_step_y_fixed(man), fixed_cos(man->facing, man_speed_fixed(man))) << c.off;
    }
}

// A kick or handball pressed while the holder bounces the ball waits for the
// bounce's follow frame (event 30), then goes ahead as the button chooses it.
TEST_F(Events, ADisposalPressedWhileBouncingGoesAheadAtTheFollowFrame)
{
    struct Case {
        void (*press)(PlayerSlot*);
        ManAction action;
    } cases[] = {{kick_or_pass, ACT_KICK}, {handball_to_man, ACT_HANDBALL}};
    team_records[0].disposal_mode = 1; // into space when nobody is rated
    for (const Case& c : cases) {
        man->x = man->y = 0;
        man->action = ACT_STAND;
        man->primary_animation = 193; // BOUNCE_BALL
        match_globals.ball_holder = man;
        fire(29); // the bounce locks him to his spot and clears any earlier press
        ASSERT_TRUE(man->man_flags & MAN_BUSY);
        c.press(man);
        EXPECT_EQ(man->action, ACT_STAND) << "nothing while he bounces";
        fire(30);
        EXPECT_EQ(man->action, c.action);
        EXPECT_EQ(match_globals.centre_bounce_done, 1);
        match_globals.centre_bounce_done = 0;
    }
}

// A blow that lands plays the punched man's reaction on his body (the
// primary channel), and he is busy until it ends.
TEST_F(Events, ALandedBlowPlaysTheWholeBodysReaction)
{
    PlayerSlot& opp = team_records[1].slots[3];
    install(297, still_animation(4, 0), follow(0), {0, 0, 0, 0}); // HOOK_NOSTEP
    still(290, 4, 0);
    still(291, 4, 0);
    man->fight_opponent = &opp;
    static league_player strong{};
    set_player_i16(&strong, 2 * 21, 255); // strength and temperament beat any draw
    set_player_i16(&strong, 2 * 28, 255);
    man->person = &strong;
    opp.x = man->x;
    opp.y = man->y;
    opp.fight_stamina = opp.fight_stamina_max = 400;
    fire(38, 297);
    EXPECT_TRUE(opp.primary_animation == 290u || opp.primary_animation == 291u) << opp.primary_animation;
    EXPECT_EQ(opp.secondary_data, nullptr) << "not on the secondary channel";
    EXPECT_TRUE(opp.man_flags & MAN_BUSY);
    EXPECT_EQ(opp.fight_stamina, 400 - (80 + 255 / 2)) << "the blow wears him down";
    // The blow that takes the last of his stamina knocks him out.
    still(ANIM_KNOCKOUT, 4, 0);
    opp.man_flags = 0;
    fire(38, 297);
    EXPECT_EQ(opp.fight_stamina, 0);
    EXPECT_EQ(opp.primary_animation, ANIM_KNOCKOUT);
    EXPECT_TRUE(opp.man_flags & MAN_BUSY);
}

} // namespace
