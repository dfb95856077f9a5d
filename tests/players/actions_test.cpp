#include "men_fixture.h"

#include "match/officials.h"
#include "players/actions.h"
#include "players/kicks.h"
#include "players/locomotion.h"
#include "players/movement.h"

namespace {

class ActionsTest : public MenTest {
protected:
    void SetUp() override
    {
        MenTest::SetUp();
        for (int t = 0; t < 2; ++t)
            for (int i = 0; i < TEAM_SLOTS; ++i) place(man(t, i), -20000 + 1000 * i, 8000 * (t + 1));
        for (PlayerSlot& u : official_slots) place(&u, 0, -15000);
        for (int i = 0; i < OFFICIAL_COUNT; ++i) official_slots[i].number = static_cast<uint8_t>(64 + i);
    }
    // One tick of the men as the match tick runs them; the men then travel
    // by their step, as their running animations would carry them.
    void tick()
    {
        update_locomotion_all();
        update_player_effort();
        update_all_men();
        for (int i = 0; i < match_globals.active_men_count; ++i) {
            PlayerSlot* m = match_globals.active_men[i];
            m->x = static_cast<int16_t>(m->x + m->path_dx);
            m->y = static_cast<int16_t>(m->y + m->path_dy);
        }
    }
};

TEST_F(ActionsTest, AManRunsToHisTargetTurnsAndStops)
{
    static league_player person{};
    set_player_i32(&person, 64, 30000);
    set_player_i16(&person, 48, 40);
    PlayerSlot* m = man(0, 2);
    m->person = &person;
    place(m, 0, 0, 128); // facing away from the target
    m->action = ACT_RUN_TO_POINT;
    m->target_x = 6000;
    m->angle_to_ball = 32;
    int ticks = 0;
    bool turned_with_animation = false;
    while (m->action == ACT_RUN_TO_POINT && ticks < 2000) {
        tick();
        turned_with_animation |= m->turning != 0;
        if (m->turning) { // the turning animation turns him at once
            m->facing = static_cast<uint8_t>(m->wanted_facing);
            m->turning = 0;
            m->man_flags &= static_cast<uint16_t>(~MAN_BUSY);
        }
        ++ticks;
    }
    EXPECT_EQ(m->action, ACT_STAND) << "arrived after " << ticks;
    EXPECT_EQ(m->arrived, 1u);
    EXPECT_NEAR(m->x, 6000, 512);
    EXPECT_TRUE(turned_with_animation);
    EXPECT_EQ(m->wanted_facing, 32) << "faces the ball";
}

TEST_F(ActionsTest, AManOnHoldIsLeftAlone)
{
    PlayerSlot* m = man(0, 2);
    m->busy_flag = 1;
    m->action = ACT_RUN_TO_POINT;
    m->target_x = 5000;
    m->move_dx = 0;
    m->velocity_x = 9;
    update_all_men();
    EXPECT_EQ(m->action, ACT_RUN_TO_POINT);
    EXPECT_EQ(m->move_dx, 0) << "no movement from the executor";
    EXPECT_EQ(m->velocity_x, 0) << "the motion limits still run";
}

TEST_F(ActionsTest, FirstToArriveIsMarked)
{
    PlayerSlot* a = man(0, 2);
    PlayerSlot* b = man(0, 3);
    PlayerSlot* c = man(1, 2);
    for (PlayerSlot* p : {a, b, c}) p->action = ACT_GO_TO_LANDING;
    place(a, 0, 0);
    place(b, 1000, 0);
    place(c, 2000, 0);
    a->target_x = 10;   // within 16
    b->target_x = 1100; // within 128, not 16
    c->target_x = 2100;
    player_act(b);
    EXPECT_EQ(b->action, ACT_GO_TO_LANDING) << "nobody arrived first yet: 16 counts";
    player_act(a);
    EXPECT_EQ(match_globals.first_arrived_man, a);
    player_act(b);
    EXPECT_EQ(b->action, ACT_STAND) << "now 128 is enough";
    EXPECT_EQ(match_globals.first_arrived_man, a);
}

TEST_F(ActionsTest, InjuredManStaysDown)
{
    PlayerSlot* m = man(1, 5);
    match_globals.injured_man = m;
    struct Case {
        uint8_t kind;
        uint32_t anim;
    } cases[] = {{0, ANIM_INJURY3}, {7, ANIM_INJURY3}, {1, ANIM_INJURY1}, {6, ANIM_INJURY1}, {2, ANIM_INJURY2}};
    for (const Case& c : cases) {
        match_globals.injury_kind = c.kind;
        m->man_flags = 0;
        m->primary_animation = 0;
        m->action = ACT_RUN_TO_POINT;
        player_act(m);
        EXPECT_EQ(m->primary_animation, c.anim) << int(c.kind);
        EXPECT_EQ(m->primary_position, 45 * 65536);
        EXPECT_EQ(m->action, ACT_STAND) << "his own action is dropped";
    }
    // Busy: left alone.
    m->primary_animation = 0;
    player_act(m);
    EXPECT_EQ(m->primary_animation, 0u);
    // To be replaced: he walks off over the side line.
    m->leaving = 1;
    m->man_flags = 0;
    place(m, 300, -17900, 0);
    player_act(m);
    EXPECT_EQ(m->arrived, 1u);
    EXPECT_EQ(match_globals.injured_man, nullptr);
    EXPECT_EQ(match_globals.injury_kind, 255);
    EXPECT_EQ(m->busy_flag, 1u);
}

TEST_F(ActionsTest, WatchingTheBallEndsOnTime)
{
    PlayerSlot* m = man(0, 2);
    m->action = ACT_WATCH_BALL;
    m->angle_to_ball = 99;
    m->wait_ticks = 0; // a draw of 0: done at once, not in 18 minutes
    player_act(m);
    EXPECT_EQ(m->action, ACT_STAND);
    m->action = ACT_WATCH_BALL;
    m->wait_ticks = 2;
    player_act(m);
    EXPECT_EQ(m->action, ACT_WATCH_BALL);
    EXPECT_EQ(m->wanted_facing, 99);
    player_act(m);
    EXPECT_EQ(m->action, ACT_STAND);
}

TEST_F(ActionsTest, RunStraightOnAndTheRunRadii)
{
    PlayerSlot* m = man(0, 2);
    place(m, 0, 0);
    m->action = ACT_RUN_STRAIGHT_ON;
    m->move_heading = 64;
    player_act(m);
    EXPECT_EQ(m->target_x, 5120);
    EXPECT_EQ(m->wanted_facing, 64);
    // Running into space goes the way the proposal chose (its argument), not
    // on the way he was going: a holder backing toward his own goal turns.
    place(m, 0, 0);
    m->action = ACT_RUN_INTO_SPACE;
    m->action_arg = 192;
    m->move_heading = 64;
    player_act(m);
    EXPECT_EQ(m->target_x, -5120);
    EXPECT_EQ(m->wanted_facing, 192);
    EXPECT_EQ(match_globals.last_disposal_kind, 11);
    struct Case {
        ManAction action;
        int radius;
    } cases[] = {{ACT_RUN_TO_SPOT, 42}, {ACT_RUN_TO_POINT, 512}, {ACT_RUN_CLOSE, 16}, {ACT_WALK_OFF, 768}, {ACT_LEAD, 42}};
    for (const Case& c : cases) {
        place(m, 0, 0);
        m->action = c.action;
        m->target_x = static_cast<int16_t>(c.radius);
        player_act(m);
        EXPECT_EQ(m->arrived, 1u) << c.action;
        place(m, 0, 0);
        m->action = c.action;
        m->target_x = static_cast<int16_t>(c.radius + 1);
        player_act(m);
        EXPECT_EQ(m->arrived, 0u) << c.action;
    }
}

TEST_F(ActionsTest, KicksOnlyForTheHolder)
{
    PlayerSlot* m = man(0, 2);
    m->action = ACT_SHOOT;
    player_act(m);
    EXPECT_EQ(m->action, ACT_SHOOT);
    EXPECT_EQ(match_globals.last_disposal_kind, 0);
    match_globals.ball_holder = m;
    m->target_x = m->x;
    m->target_y = static_cast<int16_t>(m->y + 2000);
    player_act(m);
    EXPECT_EQ(match_globals.last_disposal_kind, 17);
    EXPECT_EQ(m->action, ACT_STAND);
    EXPECT_EQ(m->primary_animation, static_cast<uint32_t>(ANIM_STATIC_KICK));
    m->action = ACT_HANDBALL;
    m->man_flags = 0;
    player_act(m);
    EXPECT_EQ(match_globals.last_disposal_kind, 22);
    EXPECT_EQ(match_globals.handballer, m);
}

TEST_F(ActionsTest, MarkContestLeaps)
{
    struct Case {
        ManAction action;
        uint32_t anim;
        uint16_t air;
        bool busy;
    } cases[] = {{ACT_CHEST_MARK_STANDING, 227, MAN2_HAND_CATCH | MAN2_IN_AIR, true},
                 {ACT_REACH_MARK_RUNNING, 223, MAN2_CHEST_CATCH | MAN2_IN_AIR, true},
                 {ACT_EMPTY_LEAP, 0, MAN2_IN_AIR, false},
                 {ACT_SPOIL_STANDING_RIGHT, 352, MAN2_JUMP_SPOIL | MAN2_IN_AIR, true},
                 {ACT_SPOIL_RUNNING_RIGHT, 340, MAN2_JUMP_SPOIL | MAN2_IN_AIR, true}};
    ContestGroup group{};
    for (const Case& c : cases) {
        PlayerSlot* m = man(0, 2);
        m->primary_animation = 0;
        m->man_flags = 0;
        m->action = c.action;
        m->action_arg = 40;
        m->angle_to_ball = 10;
        group.group_words[0] = 0x12345678u;
        group.group_words[1] = 0x9ABCDEF0u;
        group.men[0] = m;
        m->contest_group = &group;
        player_act(m);
        m->contest_group = nullptr;
        EXPECT_EQ(group.group_words[0], 0x12005600u) << "his group's bytes 2 and 0 cleared, " << c.action;
        EXPECT_EQ(group.group_words[1], 0x9ABCDEF0u);
        EXPECT_EQ(m->primary_animation, c.anim) << c.action;
        EXPECT_EQ(m->takeoff_flags, c.air) << c.action;
        EXPECT_EQ((m->man_flags & MAN_BUSY) != 0, c.busy) << c.action;
        EXPECT_EQ(m->action, ACT_STAND);
        EXPECT_EQ(m->facing, c.action == ACT_CHEST_MARK_STANDING ? 0 : 40) << c.action;
    }
}

TEST_F(ActionsTest, ReceiverMeetsThePass)
{
    PlayerSlot* r = man(0, 2);
    place(r, 0, 0, 0);
    r->action = ACT_RECEIVE_HANDBALL;
    r->path_speed = 10;
    r->top_speed = 20;
    ball_state.flight_flags = FLIGHT_HANDPASSED;
    // The ball is below his hand (at height 0 here) at once, still at the
    // passer's hands, and again at step 10.
    predicted_ball_path.position[0][1] = -65536;
    predicted_ball_path.position[10][0] = 0;
    predicted_ball_path.position[10][1] = -65536;
    predicted_ball_path.position[10][2] = 300 * 65536;
    forget_ball_prediction();
    player_act(r);
    EXPECT_EQ(r->path_speed, 30) << "300 in 10 ticks";
    EXPECT_EQ(r->target_y, 300);
    EXPECT_EQ(r->facing, 0);
    EXPECT_EQ(r->action, ACT_RECEIVE_HANDBALL);
    // The pass is over once somebody holds the ball.
    ball_state.flags = 2;
    player_act(r);
    EXPECT_EQ(r->action, ACT_STAND);
}

// A kick-out's receiver told to lead to his spot runs there at once, as the
// leads of a set kick do: while the kicker holds the ball, at least at the
// kicker's top speed, else at his own pace; with the ball loose on the grass,
// at his own pace. Once the ball is up, his meeting of it sets his pace to its
// path, and his way there with it. (Kept standing at the pace he had when
// told, a receiver who stood on his place stood until the ball was up, and
// the ball came down far from him.)
TEST_F(ActionsTest, AReceiverLeadsBeforeTheKickThenRunsToMeetTheBall)
{
    const struct {
        const char* name;
        int16_t holder_top; // the kicker holding the ball, 0 for nobody
        bool ball_up;
        int16_t pace; // his pace after a second (0: the meeting's, under his own)
    } cases[] = {
        {"the kicker faster than he", 40, false, 40},
        {"the kicker slower than he", 20, false, 30},
        {"the ball loose on the grass", 0, false, 30},
        {"the ball in the air", 0, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerSlot* r = man(0, 2);
        PlayerSlot* kicker = man(1, 0);
        place(r, 0, 0, 64);
        r->effort = 100;
        r->path_speed = 0; // his pace cleared as he arrived on his place
        r->speed = 0;
        r->speed_frac = 0;
        r->move_dx = r->move_dy = 0;
        r->arrived = 1;
        r->action = ACT_MEET_BALL;
        r->target_x = 4000;
        r->target_y = 0;
        kicker->top_speed = c.holder_top;
        match_globals.ball_holder = c.holder_top ? kicker : nullptr;
        ball_state.flight_flags = c.ball_up ? FLIGHT_KICKED_AND_MOVING : 0;
        // Kicked high from far off: down to the men's hands 3000 along, at
        // step 150, and no lower before.
        for (int k = 0; k < PREDICTED_STEPS; ++k) {
            predicted_ball_path.position[k][0] = (k < 150 ? 3000 + (150 - k) * 40 : 3000) * 65536;
            predicted_ball_path.position[k][1] = (k < 150 ? 2000 : 0) * 65536;
            predicted_ball_path.position[k][2] = 0;
        }
        forget_ball_prediction();
        for (int i = 0; i < 62; ++i) {
            tick();
            if (r->turning) {
                r->facing = static_cast<uint8_t>(r->wanted_facing);
                r->turning = 0;
                r->man_flags &= static_cast<uint16_t>(~MAN_BUSY);
            }
        }
        EXPECT_GT(r->x, 100) << "ran toward " << r->target_x;
        if (c.pace)
            EXPECT_EQ(r->path_speed, c.pace);
        else
            EXPECT_LT(r->path_speed, 30) << "the meeting's pace";
        EXPECT_EQ(r->action, ACT_MEET_BALL);
    }
    match_globals.ball_holder = nullptr;
}

// A receiver in a group takes his support from the group's button edges: a
// let-go of button 2 has the group support him, a press sends him to a mate.
TEST_F(ActionsTest, ReceiverSupportFromHisGroup)
{
    PlayerSlot* r = man(0, 2);
    place(r, 0, 0, 0);
    struct Case {
        uint32_t pressed, released;
        uint8_t support;
    } cases[] = {{0, 2, 1}, {2, 0, 0}, {2, 2, 1}, {0, 0, 0}};
    for (const Case& c : cases) {
        add_to_group_slot(r, &contest_group_record(29), 0);
        ASSERT_TRUE(r->contest_group);
        r->man_flags |= MAN_IN_CONTEST;
        r->contest_group->pressed = c.pressed;
        r->contest_group->released = c.released;
        r->support_mode = 7;
        r->action = ACT_RECEIVE_HANDBALL;
        player_act(r);
        EXPECT_EQ(r->support_mode, c.support) << c.pressed << " " << c.released;
        contest_clear(r->contest_group);
    }
}

// Action 14 lets the ball go from the holder's hands toward the goal line
// ahead of him; a man without the ball lets nothing go.
TEST_F(ActionsTest, DropBallFromHandsToTheGoalLine)
{
    PlayerSlot* a = man(0, 4);
    PlayerSlot* b = man(0, 5);
    place(a, 1000, 600, 64);
    give_ball_to(a);
    b->action = ACT_DROP_BALL_FOR_KICK;
    player_act(b);
    EXPECT_EQ(match_globals.ball_holder, a) << "not his to drop";
    a->action = ACT_DROP_BALL_FOR_KICK;
    player_act(a);
    EXPECT_EQ(match_globals.ball_holder, nullptr);
    EXPECT_TRUE(ball_state.flight_flags & FLIGHT_HANDPASSED);
    EXPECT_GT(ball_state.vx, 0) << "toward the goal line at +GOAL_LINE_X";
    EXPECT_LT(ball_state.vy, 0) << "toward y 0";
    EXPECT_GT(ball_state.vz, 0);
    EXPECT_TRUE(a->man_flags & MAN_BUSY);
}

TEST_F(ActionsTest, OfficialsRunAtTheirEfforts)
{
    struct Case {
        UmpireAction action;
        uint16_t effort;
        int radius;
    } cases[] = {{UMP_STROLL, 25, 42}, {UMP_WALK, 55, 42}, {UMP_CARRY, 100, 42}, {UMP_WALK_FAR, 100, 16}};
    PlayerSlot* u = &official_slots[0];
    for (const Case& c : cases) {
        place(u, 0, 0);
        u->effort = 90;
        u->action = c.action;
        u->target_x = static_cast<int16_t>(c.radius + 1);
        umpire_act(u);
        EXPECT_EQ(u->effort, c.effort) << c.action;
        EXPECT_EQ(u->arrived, 0u);
        u->target_x = static_cast<int16_t>(c.radius);
        umpire_act(u);
        EXPECT_EQ(u->arrived, 1u) << c.action;
    }
    // Standing: he watches the ball unless he has a job.
    u->action = UMP_IDLE;
    u->angle_to_ball = 50;
    umpire_act(u);
    EXPECT_EQ(u->wanted_facing, 50);
    u->official_job = JOB_SIGNAL_BEHIND;
    u->angle_to_ball = 70;
    umpire_act(u);
    EXPECT_EQ(u->wanted_facing, 50);
}

TEST_F(ActionsTest, StandTurnsToTheBallOrTheFight)
{
    PlayerSlot* m = man(0, 2);
    m->angle_to_ball = 77;
    m->action = ACT_STAND;
    player_act(m);
    EXPECT_EQ(m->arrived, 1u);
    EXPECT_EQ(m->wanted_facing, 77);
    // A man in a group gives the group the facing to keep.
    add_to_group_slot(m, &contest_group_record(29), 0);
    ASSERT_TRUE(m->contest_group);
    m->angle_to_ball = 90;
    player_act(m);
    EXPECT_EQ(m->contest_group->menu_scratch, 90);
    contest_clear(m->contest_group);
    match_globals.match_state = FIGHT;
    match_globals.fight_pair[0] = man(1, 9);
    match_globals.fight_pair[1] = man(0, 9);
    place(m, 0, 0);
    place(man(0, 9), 100, 0);
    player_act(m);
    EXPECT_EQ(m->wanted_facing, 64) << "the fighter of his own side";
    // A man moving is left as he is.
    m->speed = 5;
    m->wanted_facing = 3;
    player_act(m);
    EXPECT_EQ(m->wanted_facing, 3);
}

TEST_F(ActionsTest, WalkToSpotBacksIn)
{
    PlayerSlot* m = man(0, 2);
    match_globals.backing_limit = 2048;
    match_globals.ball_spot_x = 0;
    match_globals.ball_spot_y = 2000; // he stands between the spot and the ball spot
    place(m, 0, 1000, 128);            // facing the ball spot
    m->target_x = 0;
    m->target_y = 0;
    m->action = ACT_WALK_TO_SPOT;
    player_act(m);
    EXPECT_EQ(m->wanted_facing, 0) << "backs in facing away from the spot";
    EXPECT_EQ(m->primary_animation, static_cast<uint32_t>(ANIM_STANDING_TURN_180));
    // Facing the right way already: he walks backwards.
    place(m, 0, 1000, 0);
    m->target_y = 0;
    m->turning = 0;
    m->primary_animation = 0;
    player_act(m);
    EXPECT_EQ(m->primary_animation, static_cast<uint32_t>(ANIM_WALK_BACKWARDS_NB));
    EXPECT_EQ(match_globals.backing_count, 16);
    // Reaching the spot: stands facing the end he attacks.
    place(m, 0, 30, 0);
    m->target_y = 0;
    player_act(m);
    EXPECT_EQ(m->action, ACT_STAND);
    EXPECT_EQ(m->arrived, 1u);
    EXPECT_EQ(match_globals.spot_reached, 1);
    EXPECT_EQ(m->wanted_facing, 192);
    EXPECT_EQ(m->mark_spot_y, 30);
}

} // namespace

namespace {

using ActionsMoreTest = ActionsTest;

TEST_F(ActionsMoreTest, ContestMenActOnlyWhenTackled)
{
    PlayerSlot* m = man(0, 2);
    m->man_flags = MAN_IN_CONTEST;
    m->action = ACT_RUN_TO_POINT;
    m->target_x = static_cast<int16_t>(m->x + 3000);
    update_all_men();
    EXPECT_EQ(m->move_dx, 0) << "the contest step acts for him";
    m->man_flags2 = MAN2_TACKLED;
    update_all_men();
    EXPECT_EQ(m->move_dx, 3000);
}

TEST_F(ActionsMoreTest, GoForTheBall)
{
    PlayerSlot* m = man(0, 2);
    place(m, 0, 0);
    m->action = ACT_GO_FOR_BALL;
    ball_state.flight_flags = FLIGHT_KICKED_AND_MOVING;
    ball_state.landing_x = 3000;
    ball_state.landing_y = -400;
    player_act(m);
    EXPECT_EQ(m->target_x, 3000);
    EXPECT_EQ(m->target_y, -400);
    EXPECT_EQ(m->move_heading, vector_angle(3000, -400));
    // A ball on the ground: straight at it.
    ball_state.flight_flags = FLIGHT_AT_REST;
    ball_state.x = 500 << 16;
    ball_state.y = 600 << 16;
    player_act(m);
    EXPECT_EQ(m->target_x, 500);
    EXPECT_EQ(m->target_y, 600);
    // The holder does not chase it; a backstep gives way to standing.
    match_globals.ball_holder = m;
    m->primary_animation = ANIM_BACKSTEP;
    player_act(m);
    EXPECT_EQ(m->action, ACT_STAND);
    EXPECT_NE(m->primary_animation, static_cast<uint32_t>(ANIM_BACKSTEP));
}

TEST_F(ActionsMoreTest, SupportFollowEscortAndShepherd)
{
    PlayerSlot* a = man(0, 2);
    PlayerSlot* c = man(0, 3);
    place(a, 0, 0);
    place(c, 1000, 0);
    c->path_dx = 10; // running along +x
    match_globals.ball_holder = c;
    a->target_x = a->target_y = 0;
    act_support_carrier(a);
    EXPECT_EQ(a->move_dx, 1100) << "ahead of the carrier by ten of his steps";
    EXPECT_EQ(a->wanted_facing, 64);
    EXPECT_EQ(a->arrived, 0u);
    // Following the kicker from a mark: close enough, he tackles him.
    match_globals.ball_holder = nullptr;
    match_globals.mark_kicker = c;
    place(a, 1040, 30);
    act_follow_kicker(a);
    EXPECT_EQ(a->action, ACT_TACKLE);
    EXPECT_EQ(a->target_man, c);
    // The kicker named from an earlier mark is never his own follower.
    c->action = ACT_FOLLOW_KICKER;
    c->target_man = nullptr;
    act_follow_kicker(c);
    EXPECT_EQ(c->action, ACT_FOLLOW_KICKER) << "no tackle on himself";
    EXPECT_EQ(c->target_man, nullptr);
    // Escorting: the stop is 43, or 85 once arrived.
    PlayerSlot* e = man(0, 4);
    place(e, 0, 0);
    e->target_man = c;
    e->action = ACT_ESCORT;
    place(c, 60, 0);
    e->target_x = 60, e->target_y = 0; // the posted point
    act_escort_target(e);
    EXPECT_EQ(e->action, ACT_ESCORT);
    e->arrived = 1;
    act_escort_target(e);
    EXPECT_EQ(e->action, ACT_STAND);
    // A man matched at an offset keeps it: he heads for the posted point,
    // not onto the man he follows, who stands there and would stop him.
    place(e, 0, 0);
    place(c, 600, 0);
    c->arrived = 1;
    e->action = ACT_ESCORT;
    e->target_x = 344, e->target_y = 0;
    act_escort_target(e);
    EXPECT_EQ(e->move_dx, 344);
    place(e, 330, 0);
    e->arrived = 0;
    act_escort_target(e);
    EXPECT_EQ(e->action, ACT_STAND) << "within 43 of the offset point he stops";
    // A shepherd stands 341 from the escort towards the escorted man.
    PlayerSlot* s = man(0, 5);
    e->action = ACT_ESCORT;
    place(e, 0, 0);
    place(c, 0, 2000);
    place(s, 0, -50);
    s->target_man = c;
    s->action = ACT_SHEPHERD;
    player_act(s);
    EXPECT_EQ(s->target_y, 341);
    e->action = ACT_STAND;
    player_act(s);
    EXPECT_EQ(s->action, ACT_STAND) << "no escort: the action ends";
}

TEST_F(ActionsMoreTest, BackToTheLineAndTheBallToTheCentre)
{
    PlayerSlot* m = man(0, 2);
    place(m, 700, 3000);
    m->man_flags2 = MAN2_OPTION_SPOT;
    m->action = ACT_OPTION_SPOT;
    player_act(m);
    EXPECT_EQ(m->target_x, 700);
    EXPECT_EQ(m->target_y, 0);
    EXPECT_NE(m->man_flags2 & MAN2_OPTION_SPOT, 0);
    place(m, 700, 10);
    m->action = ACT_OPTION_SPOT;
    player_act(m);
    EXPECT_EQ(m->man_flags2 & MAN2_OPTION_SPOT, 0) << "arrived with no umpire holding the ball";

    place(m, 2000, 0);
    m->action = ACT_FETCH_BALL_TO_CENTRE;
    player_act(m);
    EXPECT_NE(m->man_flags2 & MAN2_AT_SPOT, 0);
    EXPECT_EQ(m->wanted_facing, 192);
    place(m, 30, -30);
    player_act(m);
    EXPECT_EQ(m->primary_animation, static_cast<uint32_t>(ANIM_STANDING_PICKUP));
    EXPECT_EQ(m->action, ACT_RUN_TO_SPOT);
    EXPECT_EQ(m->man_flags2 & MAN2_AT_SPOT, 0);
    EXPECT_EQ(ball_state.x, 0);
}

// The kicker has stopped at the end of his run-up (his mark spot is where he
// stands) and his set kick is aimed: he turns to the aim, not to the bearing
// of his own spot, and the ball goes at the aim rather than back over his
// run-up to where he stood.
TEST_F(ActionsMoreTest, SetShotTurnsToItsAimAndKicksAtIt)
{
    struct Case {
        int16_t aim_x, aim_y;
        uint8_t bearing;
    } cases[] = {
        {6000, 0, 64},    // a computer kicker's target up the ground
        {0, -9000, 128},  // a kick meter's point
        {-4000, 4000, 224},
    };
    for (const Case& c : cases) {
        PlayerSlot* m = man(0, 2);
        place(m, 0, 0, 0);
        m->man_flags = 0;
        match_globals.ball_holder = m;
        m->mark_spot_x = m->x;
        m->mark_spot_y = m->y;
        m->target_x = c.aim_x;
        m->target_y = c.aim_y;
        m->action = ACT_SET_SHOT;
        match_globals.match_state = KICK_PENDING;
        player_act(m);
        EXPECT_EQ(m->action, ACT_SET_SHOT) << "turning to the aim first, " << int(c.bearing);
        EXPECT_EQ(m->wanted_facing, c.bearing);
        EXPECT_EQ(match_globals.mark_kicker, m);
        m->facing = c.bearing;
        player_act(m);
        EXPECT_EQ(m->action, ACT_STAND);
        EXPECT_EQ(match_globals.match_state, SET_KICK_FLIGHT);
        EXPECT_EQ(m->primary_animation, static_cast<uint32_t>(ANIM_KICKSET));
        EXPECT_EQ(match_globals.disposal.target_x, c.aim_x) << int(c.bearing);
        EXPECT_EQ(match_globals.disposal.target_y, c.aim_y) << int(c.bearing);
    }
}

TEST_F(ActionsMoreTest, StretcherCarriesTheMan)
{
    PlayerSlot* lead = &official_slots[1];
    PlayerSlot* second = &official_slots[2];
    match_globals.lead_medic[0] = lead;
    match_globals.lead_medic[1] = second;
    place(lead, 0, 0);
    place(second, 0, 512);
    PlayerSlot* m = man(1, 4);
    m->action = ACT_CARRIED_OFF;
    player_act(m);
    EXPECT_EQ(m->x, 0);
    EXPECT_EQ(m->y, 256);
    EXPECT_EQ(m->arrived, 1u);
}

TEST_F(ActionsMoreTest, ComputerBumpsTheCarrierOnlyWhenTheMeetingFits)
{
    PlayerSlot* a = man(1, 2); // a computer team
    PlayerSlot* c = man(0, 3);
    place(a, 0, 0, 0);
    place(c, 0, 540, 64);
    c->speed = 0;
    set_man_speed_fixed(a, 20 * 65536);
    struct Case {
        int32_t delay;
        uint8_t state;
        int cy;
        bool bumps;
    } cases[] = {
        {0, PLAY_ON, 540, true},   // 540 in 27 ticks: 20 a tick, his own speed
        {5, PLAY_ON, 540, false},  // the delay has not run out
        {0, QUARTER_START, 540, false},  // not in open play
        {0, PLAY_ON, 200, false},  // too slow a meeting: under 14
        {0, PLAY_ON, 1500, false}, // too fast: over 40
    };
    for (const Case& k : cases) {
        match_globals.bump_delay = k.delay;
        match_globals.match_state = k.state;
        place(c, 0, k.cy, 64);
        a->facing = 0;
        a->primary_animation = 0;
        a->man_flags = 0;
        set_man_speed_fixed(a, 20 * 65536);
        // The animation is drawn; keep drawing until the one the man's
        // attribute allows from the side.
        EXPECT_EQ(try_cpu_bump(a, c), k.bumps) << k.cy << " state " << int(k.state);
        if (k.bumps) {
            EXPECT_EQ(a->target_man, c);
            EXPECT_EQ(a->man_flags & (MAN_OUT_OF_PLAY | MAN_BUSY), MAN_OUT_OF_PLAY | MAN_BUSY);
            EXPECT_EQ(match_globals.bump_delay, (100 - match_globals.difficulty) * 6);
        }
    }
    team_records[1].human_count = 1;
    match_globals.bump_delay = 0;
    match_globals.match_state = PLAY_ON;
    EXPECT_FALSE(try_cpu_bump(a, c)) << "a human team's man";
}

} // namespace

namespace {

// Two men of the two sides run to places that lie past each other, their
// ways nearly one line, while the director posts each his place again every
// tick until he is there (as the set plays do). Run into each other, each
// must go round the other: pushed back across the runner's line at every
// bump, the man in the way would meet him chest to chest again and again,
// and the two lean on each other while the match waits for them (a centre
// bounce held a minute). Going round costs the two at most a second and a
// half over the runner's run alone.
TEST_F(ActionsTest, TwoMenRunningPastEachOtherGoRoundAtOnce)
{
    static league_player person{};
    set_player_i32(&person, 64, 30000);
    set_player_i16(&person, 48, 40);
    PlayerSlot* a = man(0, 2);
    PlayerSlot* o = man(1, 2);
    a->person = o->person = &person;
    // Both near the ball: the searches for a man run into look only through
    // the first half of the list.
    std::swap(match_globals.active_men[3], match_globals.active_men[18 + 2]);
    match_globals.match_state = CENTRE_BOUNCE_SETUP;
    official_slots[0].top_speed = 15; // the men run at the umpire's pace
    struct Spot {
        int x, y;
    };
    struct Case {
        Spot a_from, a_to, o_from, o_to;
    } cases[] = {
        {{990, 490}, {2048, 0}, {1140, 420}, {1011, 554}}, // his place just behind the runner
        {{990, 490}, {2048, 0}, {1190, 450}, {1011, 554}},
        {{990, 490}, {2048, 0}, {1140, 530}, {1011, 354}},
        {{990, 490}, {2048, 0}, {1240, 430}, {1011, 454}},
        {{0, 0}, {1200, 0}, {300, 20}, {-100, 20}}, // head on, a little to one side
        {{0, 0}, {1200, 0}, {300, -20}, {-100, -20}},
    };
    // Ticks until every man given is on his place; the others stand far off.
    const auto run = [&](const Case& c, bool with_o) {
        const auto start = [](PlayerSlot* m, Spot from, Spot to) {
            place(m, from.x, from.y, static_cast<int>(vector_angle(to.x - from.x, to.y - from.y)));
        };
        const auto there = [](const PlayerSlot* m, Spot to) {
            return int_abs(m->x - to.x) <= 42 && int_abs(m->y - to.y) <= 42;
        };
        start(a, c.a_from, c.a_to);
        start(o, with_o ? c.o_from : Spot{-18000, 16000}, with_o ? c.o_to : Spot{-18000, 16000});
        int ticks = 0;
        for (; ticks < 2000 && !(there(a, c.a_to) && there(o, with_o ? c.o_to : Spot{-18000, 16000})); ++ticks) {
            for (const auto& [m, to] : {std::pair{a, c.a_to}, std::pair{o, c.o_to}}) {
                if (there(m, to) || (m == o && !with_o)) continue;
                m->action = ACT_RUN_TO_SPOT;
                m->target_x = static_cast<int16_t>(to.x);
                m->target_y = static_cast<int16_t>(to.y);
            }
            tick();
            for (PlayerSlot* m : {a, o})
                if (m->turning) { // the turning animation turns him at once
                    m->facing = static_cast<uint8_t>(m->wanted_facing);
                    m->turning = 0;
                    m->man_flags &= static_cast<uint16_t>(~MAN_BUSY);
                }
        }
        return ticks;
    };
    for (const Case& c : cases) {
        const int alone = run(c, false), met = run(c, true);
        EXPECT_LE(met, alone + 93) << "from (" << c.a_from.x << ", " << c.a_from.y << ") and (" << c.o_from.x << ", "
                                   << c.o_from.y << "): " << alone << " ticks alone, " << met << " ticks past him";
    }
}

} // namespace
