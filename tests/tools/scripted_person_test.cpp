// matchrun's scripted person: his stick pushed the way on the screen the
// camera turns into the way he means, his presses as the game reads them
// (each held and let go, at a person's pace), answered by the game's own
// handlers; and the watch of what his team's kicks came to.
#include "matchrun/scripted_person.h"

#include "match/ball.h"
#include "match/ground.h"
#include "match/banners.h"
#include "match/match_flow.h"
#include "match/match_hooks.h"
#include "match/match_records.h"
#include "platform/controllers.h"
#include "players/anim_names.h"
#include "players/movement.h"
#include "players/team_ai.h"
#include "players/team_ai_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The team AI's two teams, the first a person's on pad 0, the pad a game
// pad as matchrun plugs in, in open play with no camera turning the stick.
class ScriptedPerson : public TeamAi {
protected:
    PersonRecord record;
    MatchGlobals& g = match_globals;

    void SetUp() override
    {
        TeamAi::SetUp();
        set_camera_yaw_reader(nullptr);
        ball_state = BallState{};
        g.match_state = PLAY_ON;
        pad.kind = CONTROLLER_JOYSTICK;
        controller_total = 1;
    }
    void TearDown() override
    {
        set_camera_yaw_reader(nullptr);
        clear_match_hooks();
        std::memset(controllers, 0, sizeof controllers);
        controller_total = 0;
    }
    // His kick is under way: the executor has started it (MAN_KICKING,
    // the holder kicking).
    static bool kicking(const PlayerSlot* m) { return (m->man_flags & MAN_KICKING) != 0; }
    // One frame as matchrun plays it: what he holds, read into his pad
    // with the stick turned to the camera.
    PersonPad frame()
    {
        const PersonPad p = person_decide();
        take_frame_record(pad, input_record{static_cast<uint8_t>(p.buttons), p.raw_dirs, 0});
        update_controller_edges();
        return p;
    }
    // A frame and the tick's share that reads it: the team AI, then the
    // pad's edges aged.
    PersonPad frame_and_tick()
    {
        const PersonPad p = frame();
        team_ai_tick();
        count_held_buttons();
        return p;
    }
};

// The ground's eight ways from a man; each is run by the stick he pushes,
// whichever quadrant the camera looks from.
TEST_F(ScriptedPerson, HisStickRunsHisManTheWayHeMeansWhicheverWayTheCameraLooks)
{
    static int32_t yaw;
    set_camera_yaw_reader([] { return yaw; });
    const struct {
        int32_t dx, dy;
        uint8_t ground; // the match's direction bits: 1 +y, 2 -y, 4 -x, 8 +x
    } ways[] = {{0, 900, 1}, {700, 700, 9}, {900, 0, 8}, {700, -700, 10},
                {0, -900, 2}, {-700, -700, 6}, {-900, 0, 4}, {-700, 700, 5}};
    for (const int32_t y : {0, 2047, 2048, 4096, 8192, 12288, 16383}) {
        yaw = y;
        for (const auto& w : ways)
            EXPECT_EQ(rotate_direction_bits(stick_toward(w.dx, w.dy)), w.ground)
                << "yaw " << y << " toward (" << w.dx << ", " << w.dy << ")";
    }
    EXPECT_EQ(stick_toward(0, 0), 0);
}

// In range of goal with the ball he points the stick at the goal, then
// presses Z with it held: the game's own handler shoots. He waits a
// person's moment first, and the press is held three frames and let go.
TEST_F(ScriptedPerson, InRangeHePointsAtTheGoalAndKicks)
{
    PlayerSlot* m = man(0, 5);
    m->x = -20000;
    m->y = 300;
    drive(m);
    g.ball_holder = m;
    person_start(-1, &record, true);
    std::vector<PersonPad> frames;
    for (int i = 0; i < 60 && !kicking(m); ++i) frames.push_back(frame_and_tick());
    ASSERT_TRUE(kicking(m));
    EXPECT_LT(m->target_x, m->x) << "toward the goal at -x";
    int first = -1;
    for (size_t i = 0; i < frames.size() && first < 0; ++i)
        if (frames[i].buttons) first = static_cast<int>(i);
    ASSERT_GE(first, 1);
    EXPECT_GE(first, 10) << "no press before he has seen the ball in his man's hands";
    EXPECT_EQ(frames[first].buttons, ACTION_1);
    EXPECT_EQ(rotate_direction_bits(frames[first].raw_dirs), 4);
    EXPECT_EQ(rotate_direction_bits(frames[first - 1].raw_dirs), 4) << "the stick is on the goal before the press";
    EXPECT_EQ(record.shots, 1);
}

// The man with the ball: tackled within 4 m; from further he runs at him.
TEST_F(ScriptedPerson, HeTacklesTheManWithTheBallWithinReach)
{
    const struct {
        int32_t apart;
        bool tackles;
    } cases[] = {{900, true}, {3000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.apart);
        PlayerSlot* m = man(0, 5);
        PlayerSlot* h = man(1, 5);
        m->x = 1000;
        m->y = 0;
        h->x = static_cast<int16_t>(1000 + c.apart);
        h->y = 0;
        drive(m);
        g.ball_holder = h;
        record = PersonRecord{};
        person_start(-1, &record, true);
        bool tackled = false;
        uint8_t stick = 0;
        for (int i = 0; i < 40; ++i) {
            const PersonPad p = frame();
            tackled |= (p.buttons & ACTION_2) != 0;
            stick = p.raw_dirs;
        }
        EXPECT_EQ(tackled, c.tackles);
        EXPECT_EQ(rotate_direction_bits(stick), 8) << "at him";
    }
}

// A person's pace, pressing all he may (the man with the ball stays in
// reach): each press held three frames and let go, then nine frames before
// the next.
TEST_F(ScriptedPerson, HisPressesComeAtAPersonsPace)
{
    PlayerSlot* m = man(0, 5);
    PlayerSlot* h = man(1, 5);
    m->x = 1000;
    h->x = 1500;
    drive(m);
    g.ball_holder = h;
    person_start(-1, &record, true);
    std::vector<int> starts, lengths;
    bool down = false;
    for (int i = 0; i < 300; ++i) {
        const bool now = frame().buttons != 0;
        if (now && !down) starts.push_back(i), lengths.push_back(0);
        if (now) ++lengths.back();
        down = now;
    }
    ASSERT_GE(starts.size(), 10u);
    for (size_t i = 0; i < starts.size(); ++i) {
        EXPECT_EQ(lengths[i], 3) << "press " << i;
        if (i) {
            EXPECT_GE(starts[i] - starts[i - 1], 12) << "press " << i;
        }
    }
}

// His kick-out: the row's plan framed at 0, he steps the shorter way along
// it to the plan he takes (the row wraps) and takes it with X, through the
// game's own handlers.
TEST_F(ScriptedPerson, HeStepsToHisKickOutPlanTheShorterWayAndTakesIt)
{
    const struct {
        int32_t plan;
        int lefts, rights;
    } cases[] = {{0, 0, 0}, {2, 0, 2}, {6, 2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plan);
        TeamRecord& t = team_records[0];
        t.setup_choice = 0;
        t.setup_chosen = 0;
        PlayerSlot* k = man(0, 0);
        g.match_state = KICK_OUT_SETUP;
        ready_to_kick_out(k);
        drive(k);
        record = PersonRecord{};
        person_start(-1, &record, true, 0, c.plan);
        int lefts = 0, rights = 0;
        for (int i = 0; i < 300 && !t.setup_chosen; ++i) {
            frame();
            lefts += pad.raw_dirs_pressed == 4;
            rights += pad.raw_dirs_pressed == 8;
            team_ai_tick();
            count_held_buttons();
        }
        EXPECT_EQ(t.setup_chosen, 1);
        EXPECT_EQ(t.setup_choice, c.plan);
        EXPECT_EQ(lefts, c.lefts);
        EXPECT_EQ(rights, c.rights);
    }
}

// His man held in a tackle with the ball (he sees him wrapped up, keeping
// it): X, once he has seen it, and the game's handler handballs it away
// although no team-mate stands near enough to rate one.
TEST_F(ScriptedPerson, HeldInATackleHeHandballsTheBallAway)
{
    PlayerSlot* m = man(0, 5);
    m->x = 5000; // his team-mates all at the centre, too far for a handball
    m->facing = 192;
    drive(m);
    g.ball_holder = m;
    m->primary_animation = ANIM_TACKLED_STAND_KEEP_BALL;
    m->man_flags |= MAN_BUSY;
    m->man_flags2 |= MAN2_HELD_TACKLED;
    m->action = ACT_STAND;
    person_start(-1, &record, true);
    int pressed_at = -1;
    for (int i = 0; i < 40 && m->action != ACT_HANDBALL; ++i)
        if (frame_and_tick().buttons == ACTION_2 && pressed_at < 0) pressed_at = i;
    EXPECT_EQ(m->action, ACT_HANDBALL);
    EXPECT_GE(pressed_at, 10) << "a person's moment to see it";
}

// His mark: the banner asks for Z, and his Z kicks from where he stands
// even with nobody ahead to kick to; the mark does not wait on him for good.
TEST_F(ScriptedPerson, AtHisMarkHePressesZAndTheKickGoes)
{
    PlayerSlot* m = man(0, 5);
    m->x = 1792;
    m->y = 0;
    m->facing = 192;
    m->arrived = 1;
    drive(m);
    g.match_state = MARK;
    g.mark_x = 1792;
    g.controlled_man_a = m;
    g.ball_holder = m;
    ASSERT_NE(owed_prompt(), nullptr);
    EXPECT_EQ(owed_prompt()[0], TEXT_TAKE_KICK_BUTTONS);
    person_start(-1, &record, true);
    for (int i = 0; i < 60 && !kicking(m); ++i) frame_and_tick();
    EXPECT_TRUE(kicking(m));
    EXPECT_EQ(g.match_state, ADVANTAGE);
}

// The watch, without the person: a kick of his team's is counted, as it
// leaves the kicker's foot, by its aim and by how it went.
TEST_F(ScriptedPerson, HisTeamsKicksAreCountedByAimAndEnd)
{
    enum Then { TAKEN_BY_THEM, TAKEN_BY_US, A_GOAL, OUT_OF_BOUNDS_FIRST };
    const struct Case {
        const char* what;
        bool to_a_man;
        Then then;
        PersonKickAim aim;
        PersonKickEnd end;
    } cases[] = {
        {"to a man, taken by an opponent", true, TAKEN_BY_THEM, AIM_MAN, KICK_THEIRS},
        {"to a man, taken by a team-mate", true, TAKEN_BY_US, AIM_MAN, KICK_OURS},
        {"at goal, through", false, A_GOAL, AIM_GOAL, KICK_GOAL},
        {"at goal, out of bounds", false, OUT_OF_BOUNDS_FIRST, AIM_GOAL, KICK_STOPPED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TeamRecord& us = team_records[0];
        us.goals = 0;
        g.match_state = PLAY_ON;
        PlayerSlot* k = man(0, 5);
        k->target_man = c.to_a_man ? man(0, 6) : nullptr;
        k->target_x = -GOAL_LINE_X + 1000; // near the goal he attacks
        k->target_y = 500;
        g.ball_holder = k;
        record = PersonRecord{};
        person_start(-1, &record, false);
        EXPECT_EQ(person_decide().buttons, 0u) << "he only watches";
        g.ball_holder = nullptr;
        ball_state.flight_flags = FLIGHT_MOVING | FLIGHT_KICKED;
        person_decide();
        switch (c.then) {
        case TAKEN_BY_THEM: g.ball_holder = man(1, 2); break;
        case TAKEN_BY_US: g.ball_holder = man(0, 6); break;
        case A_GOAL:
            g.match_state = GOAL;
            person_decide(); // the goal's state waits for its score
            us.goals = 1;
            break;
        case OUT_OF_BOUNDS_FIRST: g.match_state = OUT_OF_BOUNDS; break;
        }
        person_decide();
        for (int a = 0; a < PERSON_KICK_AIMS; ++a)
            for (int e = 0; e < PERSON_KICK_ENDS; ++e)
                EXPECT_EQ(record.kicks[a][e], a == c.aim && e == c.end ? 1 : 0) << "aim " << a << " end " << e;
    }
}

// His team's kick-out, counted by the plan taken: kicked, taken by a
// team-mate while the kick-out's state still stands, then open play; once.
TEST_F(ScriptedPerson, HisTeamsKickOutIsCountedOnceByItsPlan)
{
    TeamRecord& us = team_records[0];
    PlayerSlot* k = man(0, 0);
    ready_to_kick_out(k);
    us.setup_choice = 5;
    us.setup_chosen = 1;
    g.match_state = KICK_OUT_FORMING_PLAN_5;
    person_start(-1, &record, false);
    person_decide();
    g.match_state = KICK_OUT_KICKED_PLAN_5;
    g.ball_holder = nullptr;
    ball_state.flight_flags = FLIGHT_MOVING | FLIGHT_KICKED;
    person_decide();
    g.ball_holder = man(0, 7);
    for (int i = 0; i < 3; ++i) person_decide();
    g.match_state = PLAY_ON;
    for (int i = 0; i < 3; ++i) person_decide();
    for (int p = 0; p < PERSON_KICK_OUT_PLANS; ++p)
        for (int e = 0; e < PERSON_KICK_ENDS; ++e)
            EXPECT_EQ(record.kick_outs[p][e], p == 5 && e == KICK_OURS ? 1 : 0) << "plan " << p << " end " << e;
    for (const auto& aim : record.kicks)
        for (int32_t n : aim) EXPECT_EQ(n, 0) << "a kick-out is no kick in play";
}

} // namespace
