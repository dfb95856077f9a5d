// The handlers no behaviour row holds, on small fixtures: the shove at the
// landing point, the fight stance of the camera-mode steering, the turn
// toward a man and the other forms of the group refill.
#include "team_ai_fixture.h"
#include "match/match_flow.h"

#include "match/ball.h"
#include "match/game_maths.h"
#include "match/proposals.h"
#include "players/behaviour_handlers.h"

#include <vector>

namespace {

class UncalledHandlers : public TeamAi {
protected:
    void SetUp() override
    {
        TeamAi::SetUp();
        std::memset(static_cast<void*>(jump_spoil_options), 0, sizeof jump_spoil_options);
        match_globals.match_state = PLAY_ON;
    }
    static void place(PlayerSlot* m, int x, int y, int facing)
    {
        m->x = static_cast<int16_t>(x);
        m->y = static_cast<int16_t>(y);
        m->facing = static_cast<uint8_t>(facing);
        m->wanted_facing = static_cast<int16_t>(facing);
    }
    std::vector<PlayerSlot*> members() const
    {
        std::vector<PlayerSlot*> v;
        for (PlayerSlot* m : pad.men)
            if (m) v.push_back(m);
        return v;
    }
};

// A man at the landing point shoves the opponent in front of him through:
// only in open play, with the ball in the air coming down within 2048 of
// him, and an opponent inside the bump's box ahead.
TEST_F(UncalledHandlers, AShoulderChargeShovesTheOpponentInFrontAtTheLandingPoint)
{
    struct Case {
        const char* what;
        int32_t state, landing_x, opponent_x;
        uint16_t flight;
        bool shoved;
    } cases[] = {
        {"under the ball, a man ahead", 1, 600, 800, FLIGHT_MOVING, true},
        {"the ball comes down 2100 away", 1, 2100, 800, FLIGHT_MOVING, false},
        {"no ball in the air", 1, 600, 800, 0, false},
        {"the opponent behind him", 1, 600, -800, FLIGHT_MOVING, false},
        {"the opponent too close to charge", 1, 600, 400, FLIGHT_MOVING, false},
        {"a stoppage", 41, 600, 800, FLIGHT_MOVING, false},
    };
    for (const Case& c : cases) {
        SetUp();
        PlayerSlot* m = man(0, 4);
        PlayerSlot* o = man(1, 7);
        place(m, 0, 0, 64); // facing +x
        place(o, c.opponent_x, 0, 64);
        for (int i = 0; i < 18; ++i)
            if (i != 7) place(man(1, i), -9000, 9000, 0);
        match_globals.match_state = c.state;
        ball_state.flight_flags = c.flight;
        ball_state.landing_x = static_cast<int16_t>(c.landing_x);
        ball_state.landing_y = 0;
        m->facing = 70; // a little off him: he turns to face him
        shoulder_charge(m);
        if (!c.shoved) {
            EXPECT_EQ(m->primary_animation, 0u) << c.what;
            EXPECT_EQ(o->primary_animation, 0u) << c.what;
            EXPECT_FALSE(m->man_flags & MAN_BUSY) << c.what;
            continue;
        }
        EXPECT_EQ(m->primary_animation, 250u) << c.what;
        EXPECT_EQ(o->primary_animation, 256u) << c.what;
        EXPECT_EQ(m->facing, 64) << c.what;
        EXPECT_EQ(m->wanted_facing, 64) << c.what;
        EXPECT_EQ(m->target_man, o) << c.what;
        EXPECT_TRUE(m->man_flags & MAN_BUSY) << c.what;
        EXPECT_TRUE(o->man_flags & MAN_BUSY) << c.what;
    }
    // A busy man charges nobody.
    SetUp();
    PlayerSlot* m = man(0, 4);
    place(m, 0, 0, 64);
    place(man(1, 7), 800, 0, 64);
    ball_state.flight_flags = FLIGHT_MOVING;
    ball_state.landing_x = 600;
    m->man_flags |= MAN_BUSY;
    shoulder_charge(m);
    EXPECT_EQ(man(1, 7)->primary_animation, 0u);
}

// Squared up in a fight, the stick (read against the man, as the camera mode
// reads it) steps him back or aside and holds him busy; ahead, or out of the
// stance, he steers as in camera mode.
TEST_F(UncalledHandlers, TheFightStanceStepsBackOrAsideOnlySquaredUpToHisOpponent)
{
    struct Case {
        const char* what;
        int32_t state, opponent_x;
        uint8_t stick;
        uint32_t animation;
        bool busy;
        uint16_t action;
    } cases[] = {
        {"back", 3, 500, 2, 312, true, ACT_STAND},
        {"left", 3, 500, 4, 372, true, ACT_STAND},
        {"right", 3, 500, 8, 373, true, ACT_STAND},
        {"back and left: aside", 3, 500, 6, 372, true, ACT_STAND},
        {"ahead: he runs at him", 3, 500, 1, 0, false, ACT_RUN_TO_SPOT},
        {"ahead and right: he runs", 3, 500, 9, 0, false, ACT_RUN_TO_SPOT},
        // Out of the stance the camera mode's back walks a standing man
        // backwards.
        {"back, 800 apart", 3, 800, 2, 257, false, ACT_RUN_TO_SPOT},
        {"back, no fight", 1, 500, 2, 257, false, ACT_RUN_TO_SPOT},
    };
    for (const Case& c : cases) {
        SetUp();
        match_globals.match_state = c.state;
        PlayerSlot* m = man(0, 4);
        PlayerSlot* o = man(1, 4);
        place(m, 0, 0, 64);
        place(o, c.opponent_x, 0, 192);
        m->fight_opponent = o;
        o->fight_opponent = m;
        drive(m);
        pad.dirs = pad.raw_dirs = c.stick;
        steer_fight_stance(m);
        EXPECT_EQ(m->primary_animation, c.animation) << c.what;
        EXPECT_EQ((m->man_flags & MAN_BUSY) != 0, c.busy) << c.what;
        EXPECT_EQ(m->action, c.action) << c.what;
        if (c.busy) {
            EXPECT_EQ(m->target_x, 0) << c.what << ": he stands his ground";
            EXPECT_EQ(m->wanted_facing, 64) << c.what << ": still facing him";
        }
    }
    // Not squared up (facing 20 away from him): the stick turns him as in
    // camera mode and nothing plays.
    SetUp();
    match_globals.match_state = FIGHT;
    PlayerSlot* m = man(0, 4);
    place(m, 0, 0, 84);
    place(man(1, 4), 500, 0, 192);
    m->fight_opponent = man(1, 4);
    drive(m);
    pad.dirs = pad.raw_dirs = 4;
    steer_fight_stance(m);
    EXPECT_EQ(m->primary_animation, 0u);
    EXPECT_FALSE(m->man_flags & MAN_BUSY);
    EXPECT_LT(m->facing, 84) << "left turns him";
}

// A standing man turns toward another: no animation for a slight turn, a
// quick step for a small one, a quarter or half turn beyond; the facing
// toward the man is what he wants either way.
TEST_F(UncalledHandlers, TurnToManPicksTheStandingTurnOrQuickStepByTheTurn)
{
    struct Case {
        int32_t bearing; // of the other man from him; he faces 0
        uint32_t animation;
        bool turning;
    } cases[] = {
        {6, 0, false},     {250, 0, false},  {24, 373, false}, {232, 372, false},
        {64, 122, true},   {192, 121, true}, {100, 122, true}, {128, 123, true},
        {120, 123, true},
    };
    for (const Case& c : cases) {
        SetUp();
        PlayerSlot* m = man(0, 4);
        PlayerSlot* o = man(1, 4);
        place(m, 0, 0, 0);
        place(o, fixed_sin(static_cast<uint8_t>(c.bearing), 4000), fixed_cos(static_cast<uint8_t>(c.bearing), 4000), 0);
        turn_to_man(m, o);
        EXPECT_EQ(m->primary_animation, c.animation) << c.bearing;
        EXPECT_EQ(m->turning != 0, c.turning) << c.bearing;
        EXPECT_EQ(m->wanted_facing, c.bearing) << c.bearing;
        EXPECT_EQ(m->facing, 0) << c.bearing << ": the turn carries him round";
    }
    // A busy man, a man already turning and a running man are left alone.
    for (int k = 0; k < 3; ++k) {
        SetUp();
        PlayerSlot* m = man(0, 4);
        place(m, 0, 0, 0);
        place(man(1, 4), 4000, 0, 0);
        if (k == 0) m->man_flags |= MAN_BUSY;
        if (k == 1) m->turning = 1;
        if (k == 2) m->primary_animation = 3; // RUN
        const uint32_t before = m->primary_animation;
        turn_to_man(m, man(1, 4));
        EXPECT_EQ(m->primary_animation, before) << k;
        EXPECT_EQ(m->wanted_facing, 0) << k;
    }
}

// The refill's forms, from the man's group and the free team-mates in the
// active list's order: button 3's, the man leaving; the man keeping the
// lead; the man following; the man leaving and his group's new leader
// planning a jump spoil. A busy or grouped team-mate is passed over.
TEST_F(UncalledHandlers, TheRegroupFormsPlaceTheManFirstOutOrLast)
{
    using Refill = void (*)(PlayerSlot*);
    struct Case {
        const char* what;
        Refill refill;
        std::vector<int> group; // slots of the first team, -1 the man himself
        bool man_in;
    } cases[] = {
        {"hand-over", switch_contest_man, {1, 3, 4}, false},
        {"keep the lead", regroup_contest_a, {-1, 1, 3}, true},
        {"fall behind", regroup_contest_c, {1, 3, -1}, true},
        {"hand-over and plan", regroup_contest_b, {1, 3, 4}, false},
    };
    for (const Case& c : cases) {
        SetUp();
        PlayerSlot* m = man(0, 0);
        drive(m);
        man(0, 2)->man_flags |= MAN_BUSY;
        controllers[9].men[0] = man(0, 5); // in a group of his own
        man(0, 5)->contest_group = &controllers[9];
        c.refill(m);
        std::vector<PlayerSlot*> want;
        for (int s : c.group) want.push_back(s < 0 ? m : man(0, s));
        EXPECT_EQ(members(), want) << c.what;
        EXPECT_EQ(m->contest_group == &pad, c.man_in) << c.what;
        for (PlayerSlot* w : want) EXPECT_TRUE(w->man_flags & MAN_IN_CONTEST) << c.what;
        EXPECT_EQ(man(0, 5)->contest_group, &controllers[9]) << c.what;
    }
}

// The group may not be re-formed (the ruck at a centre bounce): no form
// touches it. With no free team-mate every form leaves the man leading
// alone: the hand-overs would leave a person's controller with no man.
TEST_F(UncalledHandlers, TheRegroupFormsKeepARuckAndLeaveAManWithoutMatesAlone)
{
    for (auto refill : {switch_contest_man, regroup_contest_a, regroup_contest_b, regroup_contest_c}) {
        SetUp();
        match_globals.match_state = CENTRE_BOUNCE_SETUP;
        team_records[0].key_men[0] = 0;
        PlayerSlot* m = man(0, 0);
        drive(m);
        pad.men[1] = man(0, 6);
        man(0, 6)->contest_group = &pad;
        refill(m);
        EXPECT_EQ(members(), (std::vector<PlayerSlot*>{m, man(0, 6)}));

        SetUp();
        m = man(0, 0);
        drive(m);
        for (int i = 1; i < 18; ++i) man(0, i)->excluded = 1;
        refill(m);
        EXPECT_EQ(members(), std::vector<PlayerSlot*>{m});
        EXPECT_EQ(m->contest_group, &pad);
        EXPECT_TRUE(m->man_flags & MAN_IN_CONTEST);
    }
}

// The planning form runs the jump-spoil planners for the group's new leader,
// not for the man who handed over: the option table is emptied when the new
// leader stands within 2560 of the ball, and left when only the man does.
TEST_F(UncalledHandlers, ThePlanningRegroupPlansForTheNewLeader)
{
    for (int new_leader_near : {1, 0}) {
        SetUp();
        PlayerSlot* m = man(0, 0);
        place(m, 0, 0, 0);
        place(man(0, 1), new_leader_near ? 1000 : 6000, 0, 0);
        for (int i = 2; i < 18; ++i) man(0, i)->excluded = 1;
        drive(m);
        ball_state.x = ball_state.y = 0;
        for (auto& p : predicted_ball_path.position) { // behind them all: no option stands
            p[0] = 0;
            p[1] = 5000 * 65536;
            p[2] = -20000 * 65536;
        }
        JumpSpoilOption& stale = jump_spoil_options[5][3];
        stale.valid = 1;
        regroup_contest_b(m);
        EXPECT_EQ(pad.men[0], man(0, 1));
        EXPECT_EQ(stale.valid, new_leader_near ? 0u : 1u) << new_leader_near;
    }
}

} // namespace
