// matchrun's scripted person: his stick pushed the way on the screen the
// camera turns into the way he means, his presses as the game reads them
// (each held and let go, at a person's pace), answered by the game's own
// handlers; and the watch of what his team's kicks came to.
#include "matchrun/scripted_person.h"

#include "display/hud.h"
#include "gl3d/angle_maths.h"
#include "gl3d/camera_globals.h"
#include "lib/kit.h"
#include "lib/language_write.h"
#include "match/ball.h"
#include "match/ground.h"
#include "match/banners.h"
#include "match/headless_match.h"
#include "match/match_flow.h"
#include "match/match_hooks.h"
#include "match/match_records.h"
#include "platform/controllers.h"
#include "platform/input.h"
#include "players/anim_names.h"
#include "players/movement.h"
#include "players/team_ai.h"
#include "players/team_ai_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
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
        if (!sincos_table_built())
            build_sincos_table();
        camera_over(0, 0);
    }
    void TearDown() override
    {
        set_camera_yaw_reader(nullptr);
        clear_match_hooks();
        std::memset(controllers, 0, sizeof controllers);
        controller_total = 0;
        camera_globals = INITIAL_CAMERA_GLOBALS;
    }
    // The match view as it stands over a ball still at (x, y): 20 m up and
    // 20 m back across the ground, looking down at 45 degrees through a
    // lens of 30: it shows some 10 m either way along the ground.
    static void camera_over(int32_t x, int32_t y)
    {
        const double fov = 30.0;
        camera_globals = CameraGlobals{static_cast<int32_t>(x * 0.390625), 2000,
                                       static_cast<int32_t>(y * 0.390625) - 2000, 2048, 0, fov,
                                       240.0 / std::tan(fov / 2 * 3.14159265358979 / 180)};
    }
    // Every man of both teams far off, out of the camera's sight, standing.
    void clear_the_ground()
    {
        for (int t = 0; t < 2; ++t)
            for (int i = 0; i < GROUND_MEN; ++i) {
                PlayerSlot* m = man(t, i);
                m->x = static_cast<int16_t>(t ? 20000 : -20000);
                m->y = static_cast<int16_t>(12000 + 200 * i);
                m->man_flags = 0;
            }
    }
    // His kick is under way: the executor has started it (MAN_KICKING,
    // the holder kicking).
    static bool kicking(const PlayerSlot* m) { return (m->man_flags & MAN_KICKING) != 0; }
    static bool handballing(const PlayerSlot* m) { return (m->man_flags & MAN_HANDBALLING) != 0; }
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
// it): X, once he has seen it, when he sees a team-mate at his side, and
// the game's handler handballs it to him; with nobody in a tackled man's
// reach X would do nothing, and he presses nothing (the umpire's whistle
// for holding the ball follows).
TEST_F(ScriptedPerson, HeldInATackleHeHandballsOnlyToATeamMateInReach)
{
    const struct {
        const char* what;
        int16_t mate_dy; // the nearest team-mate, across the ground from him
        bool handballs;
    } cases[] = {
        {"a team-mate 2.5 m off", 640, true},
        {"the nearest team-mate 6 m off", 1536, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clear_the_ground();
        PlayerSlot* m = man(0, 5);
        m->x = 5000;
        m->y = 0;
        m->facing = 192;
        PlayerSlot* mate = man(0, 6);
        mate->x = 5000;
        mate->y = c.mate_dy;
        mate->facing = 0; // leading away from him, not back at him
        camera_over(5000, 0);
        drive(m);
        g.ball_holder = m;
        m->primary_animation = ANIM_TACKLED_STAND_KEEP_BALL;
        m->man_flags |= MAN_BUSY;
        m->man_flags2 |= MAN2_HELD_TACKLED | MAN2_TACKLED;
        m->action = ACT_STAND;
        record = PersonRecord{};
        person_start(-1, &record, true);
        int pressed_at = -1;
        uint32_t buttons = 0;
        for (int i = 0; i < 60 && m->action != ACT_HANDBALL; ++i) {
            const uint32_t b = frame_and_tick().buttons;
            buttons |= b;
            if (b && pressed_at < 0) pressed_at = i;
        }
        EXPECT_EQ(m->action == ACT_HANDBALL, c.handballs);
        EXPECT_EQ(buttons, c.handballs ? ACTION_2 : 0u);
        if (c.handballs) {
            EXPECT_EQ(m->target_man, mate);
            EXPECT_GE(pressed_at, 10) << "a person's moment to see it";
        }
    }
}

// His mark: the banner names Z (at goal or to a man, only while it would
// kick), X (a handball, only while a team-mate is in its reach) and the
// stick (play on). He kicks when the banner names Z and he stands in his
// range facing the goal, or sees a free team-mate ahead; else X, when the
// banner names it, to a team-mate he sees in reach; else the stick toward
// the goal. A team-mate standing 5 m off is no handball's target at a
// mark: the banner leaves X out and he plays on. Facing the goal as he
// judges it, but across the edge of the eighth of a turn Z's shot goes by,
// with nobody ahead to kick to, the banner leaves Z out and he plays on at
// once. The game's handlers answer each press. With --person-runs-on he holds the stick
// toward the goal at once, whatever the banner offers, and presses nothing;
// held up by a man in his way, he steers round him.
TEST_F(ScriptedPerson, AtHisMarkHeKicksHandballsOrPlaysOnAsHeSeesIt)
{
    enum Then { SHOOTS, KICKS_TO_HIM, HANDBALLS, PLAYS_ON };
    const struct Case {
        const char* what;
        int16_t x;                // his man, facing the goal at -x
        int16_t mate_x, mate_y;   // a team-mate of his (none when 0, 0)
        int16_t mate_speed;       // running on toward the goal, or standing
        bool runs_on;
        uint16_t banner;
        std::vector<uint32_t> presses;
        Then then;
        int16_t y = 0;
        uint8_t facing = 192;
    } cases[] = {
        {"in range, facing the goal", -18000, 0, 0, 0, false, TEXT_YOUR_MARK_NO_HANDBALL_BUTTONS, {ACTION_1}, SHOOTS},
        {"out of range, a free team-mate 20 m ahead", 1792, -3328, 300, 0, false, TEXT_YOUR_MARK_NO_HANDBALL_BUTTONS,
         {ACTION_1}, KICKS_TO_HIM},
        {"out of range, a team-mate running on 6 m ahead", 1792, 256, 0, 14, false, TEXT_YOUR_MARK_NO_KICK_BUTTONS,
         {ACTION_2}, HANDBALLS},
        {"out of range, a team-mate standing 5 m off", 1792, 1792, 1280, 0, false, TEXT_YOUR_MARK_NO_DISPOSAL, {},
         PLAYS_ON},
        {"nobody in sight", 1792, 0, 0, 0, false, TEXT_YOUR_MARK_NO_DISPOSAL, {}, PLAYS_ON},
        {"in range, the goal across the edge of Z's eighth", -18000, 0, 0, 0, false, TEXT_YOUR_MARK_NO_DISPOSAL, {},
         PLAYS_ON, -3500, 200},
        {"running on: in range, facing the goal", -18000, 0, 0, 0, true, TEXT_YOUR_MARK_NO_HANDBALL_BUTTONS, {},
         PLAYS_ON},
        {"running on: a team-mate running on 6 m ahead", 1792, 256, 0, 14, true, TEXT_YOUR_MARK_NO_KICK_BUTTONS, {},
         PLAYS_ON},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_the_ground();
        // His pad let go since the last mark: a stick held turns Z's shot.
        take_frame_record(pad, input_record{});
        update_controller_edges();
        g.match_state = MARK;
        g.play_on = 0;
        g.period_clock = 62 * 60; // a minute of the quarter left: the mark's own prompt
        PlayerSlot* m = man(0, 5);
        m->x = c.x;
        m->y = c.y;
        m->facing = c.facing;
        m->arrived = 1;
        m->action = ACT_STAND;
        m->man_flags2 = 0;
        m->primary_animation = 0;
        m->target_man = nullptr;
        PlayerSlot* mate = man(0, 6);
        if (c.mate_x || c.mate_y) {
            mate->x = c.mate_x;
            mate->y = c.mate_y;
        }
        mate->facing = 192;
        mate->speed = c.mate_speed;
        mate->target_x = static_cast<int16_t>(mate->x - 4000);
        mate->target_y = mate->y;
        camera_over(c.mate_x || c.mate_y ? (c.x + c.mate_x) / 2 : c.x, 0);
        drive(m);
        g.mark_x = c.x;
        g.mark_y = c.y;
        g.controlled_man_a = m;
        g.ball_holder = m;
        ASSERT_NE(owed_prompt(), nullptr);
        EXPECT_EQ(owed_prompt()[0], c.banner);
        record = PersonRecord{};
        person_start(-1, &record, true, 0, 0, true, c.runs_on);
        std::vector<uint32_t> presses;
        bool down = false;
        uint8_t stick = 0;
        for (int i = 0; i < 300 && g.match_state == MARK && !handballing(m); ++i) {
            const PersonPad p = frame_and_tick();
            if (p.buttons && !down) presses.push_back(p.buttons);
            down = p.buttons != 0;
            stick = p.raw_dirs;
        }
        EXPECT_EQ(presses, c.presses);
        if (c.then == HANDBALLS) {
            EXPECT_TRUE(handballing(m));
            EXPECT_EQ(m->target_man, mate);
            EXPECT_EQ(record.mark_handballs, 1);
            continue;
        }
        ASSERT_EQ(g.match_state, ADVANTAGE) << "the mark is over";
        EXPECT_EQ(kicking(m), c.then != PLAYS_ON);
        switch (c.then) {
        case SHOOTS: EXPECT_EQ(m->target_man, nullptr); EXPECT_LT(m->target_x, m->x); break;
        case KICKS_TO_HIM: EXPECT_EQ(m->target_man, mate); break;
        case HANDBALLS: break;
        case PLAYS_ON: EXPECT_EQ(g.play_on, 1); break;
        }
        if (c.runs_on) {
            EXPECT_EQ(stick, DIR_LEFT) << "toward the goal at -x";
            // Held while his man runs on (the fixture moves no man: here
            // he is moved); held up half a second, he steers round.
            for (int i = 0; i < 90; ++i) {
                m->x = static_cast<int16_t>(m->x - 40);
                const PersonPad p = frame_and_tick();
                EXPECT_EQ(p.buttons, 0u);
                EXPECT_EQ(p.raw_dirs, DIR_LEFT) << "held while he runs on";
            }
            uint8_t round = 0;
            for (int i = 0; i < 40; ++i) {
                const PersonPad p = frame_and_tick();
                EXPECT_EQ(p.buttons, 0u);
                round = p.raw_dirs;
            }
            EXPECT_EQ(round, DIR_UP | DIR_LEFT) << "an eighth of a turn round the man in his way";
            EXPECT_EQ(record.run_on_marks, 1);
            EXPECT_EQ(record.mark_kicks + record.mark_handballs + record.mark_runs, 0);
        } else {
            EXPECT_EQ(record.mark_kicks + record.mark_handballs, static_cast<int32_t>(c.presses.size()));
            EXPECT_EQ(record.mark_runs, c.then == PLAYS_ON ? 1 : 0);
        }
    }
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

// The watch counts a free kick for encroaching given against his team at
// a kick-out by when it came: within the first second of the set-up (on
// its first tick, say, before his men could move) or later; one given to
// his team is no such free kick.
TEST_F(ScriptedPerson, EncroachingAtAKickOutIsCountedByWhenItCame)
{
    const struct {
        const char* what;
        int set_up_ticks;
        bool against_his_team;
        int32_t first_second, later;
    } cases[] = {
        {"on the set-up's first tick", 1, true, 1, 0},
        {"a second in", 62, true, 1, 0},
        {"two seconds in", 124, true, 0, 1},
        {"against the other team", 1, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g.match_state = BEHIND;
        record = PersonRecord{};
        person_start(-1, &record, false);
        person_decide();
        g.match_state = KICK_OUT_SETUP;
        for (int i = 0; i < c.set_up_ticks; ++i) person_decide();
        g.match_state = FREE_KICK;
        g.free_kick_kind = FREE_KICK_ENCROACHING;
        g.offending_side = c.against_his_team ? team_records[0].side : team_records[1].side;
        person_decide();
        EXPECT_EQ(record.encroaching_kick_out_first_second, c.first_second);
        EXPECT_EQ(record.encroaching_kick_out_later, c.later);
        EXPECT_EQ(record.free_kicks_against[FREE_KICK_ENCROACHING], c.against_his_team ? 1 : 0);
    }
}

// Every prompt a person's banner can show has his answer: the game's own
// (the toss's call and its end, with their keys) and every text of ours
// from 357 on, as the kit's language file holds them; a text that asks
// for nothing (an event's banner) has none.
TEST(ScriptedPersonPrompts, EveryPromptTextHasHisAnswer)
{
    const char* sources = std::getenv("KOB99_KIT_SOURCES");
    ASSERT_NE(sources, nullptr);
    std::string text, error;
    ASSERT_TRUE(kit_read_source(KitContext{sources, ""}, "texts/english.txt", text, error)) << error;
    std::vector<std::string> texts;
    ASSERT_TRUE(kit_parse_texts(text, texts, error)) << error;
    ASSERT_GT(texts.size(), size_t{TEXT_CHOOSE_SETUP});
    std::vector<uint16_t> prompts = {TEXT_CALL_THE_TOSS, TEXT_CALL_KEYS, TEXT_YOU_WON_THE_TOSS, TEXT_END_KEYS};
    for (size_t n = TEXT_CHOOSE_SETUP; n < texts.size(); ++n)
        if (!texts[n].empty())
            prompts.push_back(static_cast<uint16_t>(n));
    for (uint16_t n : prompts)
        EXPECT_TRUE(person_answers(n)) << "text " << n << " \"" << texts[n] << "\" has no answer of his";
    for (uint16_t n : {TEXT_TOOK_TOO_LONG, TEXT_KICK_OUT_TO, TEXT_INJURY_TO, TEXT_INTERCHANGE, TEXT_WILL_KICK_TO})
        EXPECT_FALSE(person_answers(n)) << "text " << n << " asks for no press";
}

// C, as the game works it: his man leaves his group and the free
// team-mates nearest the ball are his. He presses it for a team-mate nearer
// the ball, only one he sees (the match camera over the ball shows some 10 m
// either way; one off the screen he cannot know of), who then is his; his
// man the nearest, he keeps him, an opponent racing him to the ball or not.
TEST_F(ScriptedPerson, HePressesCForATeamMateHeSeesNearer)
{
    enum Then { NO_C, THE_MATE_LEADS };
    const struct {
        const char* what;
        int16_t y;            // his man, straight below the ball
        int16_t x, my;        // a team-mate
        int16_t ox, oy;       // an opponent (none when 0, 0)
        Then then;
    } cases[] = {
        {"a team-mate beside the ball, on the screen", -9000, 1500, 500, 0, 0, THE_MATE_LEADS},
        {"a team-mate as near along the ground, off the screen", -9000, 5500, 500, 0, 0, NO_C},
        {"a team-mate nearer but behind the camera", -9000, 0, -6000, 0, 0, NO_C},
        {"his man the nearest, an opponent as near", -2560, 20000, 12000, 2000, 1500, NO_C},
        {"his man the nearest, no opponent near", -2560, 20000, 12000, 0, 0, NO_C},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clear_the_ground();
        g.match_state = PLAY_ON;
        PlayerSlot* m = man(0, 5);
        m->x = 0;
        m->y = c.y; // off the picture's foot from 10 m: his man he knows
        PlayerSlot* mate = man(0, 6);
        mate->x = c.x;
        mate->y = c.my;
        if (c.ox || c.oy) {
            man(1, 5)->x = c.ox;
            man(1, 5)->y = c.oy;
        }
        for (int t = 0; t < 2; ++t)
            for (int i = 0; i < GROUND_MEN; ++i) {
                man(t, i)->contest_group = nullptr;
                man(t, i)->man_flags2 = 0;
            }
        std::memset(controllers, 0, sizeof controllers);
        pad.present = 1;
        pad.side = -1;
        pad.kind = CONTROLLER_JOYSTICK;
        drive(m);
        g.ball_holder = nullptr;
        ball_state.x = ball_state.y = 0; // lying still under the camera
        ball_state.flight_flags = 0;
        // The active list nearest the ball first, as each tick sorts it.
        std::sort(g.active_men, g.active_men + g.active_men_count, [](const PlayerSlot* a, const PlayerSlot* b) {
            return std::hypot(a->x, a->y) < std::hypot(b->x, b->y);
        });
        record = PersonRecord{};
        person_start(-1, &record, true);
        bool c_pressed = false;
        for (int i = 0; i < 60 && !c_pressed; ++i)
            c_pressed = (frame_and_tick().buttons & ACTION_3) != 0;
        EXPECT_EQ(c_pressed, c.then != NO_C);
        EXPECT_EQ(record.take_overs, c.then == THE_MATE_LEADS ? 1 : 0);
        EXPECT_EQ(pad.men[0], c.then == THE_MATE_LEADS ? mate : m);
    }
}

// A ball in flight he follows to where it will come down, judged from its
// flight between two frames (the shadow under it shows where it is over the
// ground): not to where it is, and not to the game's own landing point,
// which nothing on the screen shows.
TEST_F(ScriptedPerson, HeRunsToWhereTheBallHeSeesWillComeDown)
{
    clear_the_ground();
    PlayerSlot* m = man(0, 5);
    m->x = 9000;
    m->y = 0;
    drive(m);
    g.ball_holder = nullptr;
    // Rising along +x at 20 m/s and 15 m/s up, from 3 m: it comes down to
    // a man's hands some 60 m on, past him.
    const int32_t vx = 84 * 65536, vz = 63 * 65536;
    ball_state.flags = BALL_FREE;
    ball_state.flight_flags = FLIGHT_MOVING;
    ball_state.x = 0;
    ball_state.z = 768 * 65536;
    ball_state.landing_x = -9000; // the game's, which he must not read
    person_start(-1, &record, true);
    uint8_t stick = 0;
    for (int i = 0; i < 8; ++i) {
        camera_over(ball_state.x >> 16, 0);
        stick = frame().raw_dirs;
        ball_state.x += vx;
        ball_state.z += vz - i * BALL_GRAVITY;
    }
    EXPECT_EQ(rotate_direction_bits(stick), DIR_RIGHT) << "on past his place, toward where it comes down";
}

// A match as matchrun plays it with the person on the home team (or the
// side `set_up` names): every frame his pad is read from what he holds,
// then the tick; the window's set-play ring grows his option's diagram,
// which his press waits for. No HUD: the countdown of a kick-out to a
// receiver shows no bars.
class ScriptedPersonInAMatch : public HeadlessMatch, public ::testing::WithParamInterface<int> {
protected:
    controller_record& pad = controllers[0];
    PersonRecord record;
    void SetUp() override { set_up(-1, MatchRunSettings{}); }
    void set_up(int8_t side, const MatchRunSettings& s)
    {
        std::memset(controllers, 0, sizeof controllers);
        controller_total = 1;
        pad.present = 1;
        pad.kind = CONTROLLER_JOYSTICK;
        clear_match_hooks();
        std::memset(key_state, 0, sizeof key_state);
        pad.side = side;
        headless_match_setup(s);
        match_hooks.overlay.update_team_overlay = [](TeamRecord* team, OverlayPhase phase, int32_t n) {
            if (phase == OVERLAY_CLOSE_UP || phase == OVERLAY_GROW_DIAGRAM)
                update_team_overlay(team, phase, n);
        };
    }
    void TearDown() override
    {
        HeadlessMatch::TearDown();
        std::memset(controllers, 0, sizeof controllers);
        controller_total = 0;
    }
    void frame()
    {
        const PersonPad p = person_decide();
        take_frame_record(pad, input_record{static_cast<uint8_t>(p.buttons), p.raw_dirs, 0});
        update_controller_edges();
        headless_match_tick();
    }
};

// Each kick-out plan of his, from the centre bounce on: his answers alone
// take the bounce's set-up and option, then, after the other team's
// behind, his plan along the row and every press its prompts ask for; the
// kick goes (the eighth plan: he runs it out and plays on), and no free
// kick comes for his being too slow.
TEST_P(ScriptedPersonInAMatch, HeAnswersEveryPromptOfHisKickOut)
{
    const int plan = GetParam();
    MatchGlobals& m = match_globals;
    TeamRecord& home = team_records[0];
    m.pre_match_skipped = 1;
    person_start(-1, &record, true, 0, plan);
    for (int i = 0; i < 6000 && m.match_state != PLAY_ON; ++i)
        frame();
    ASSERT_EQ(m.match_state, PLAY_ON) << "the bounce went up on his set-up and option";
    script_kick_through(&home.other_team->slots[3], FLIGHT_BEHIND);
    for (int i = 0; i < 3000 && m.match_state != KICK_OUT_SETUP; ++i)
        frame();
    ASSERT_EQ(m.match_state, KICK_OUT_SETUP);
    PlayerSlot* kicker = m.controlled_man_a;
    ASSERT_EQ(kicker->team, &home);
    std::vector<uint16_t> asked;
    bool kicked = false, slow = false;
    for (int i = 0; i < 62 * 40 && !kicked && !slow; ++i) {
        if (const uint16_t* ids = owed_prompt(); ids && (asked.empty() || asked.back() != ids[0]))
            asked.push_back(ids[0]);
        frame();
        kicked = plan == 7 ? m.match_state == PLAY_ON && m.ball_holder == kicker
                           : (ball_state.flight_flags & FLIGHT_KICKED) && m.last_kicker == kicker;
        slow = m.match_state == FREE_KICK;
    }
    EXPECT_TRUE(kicked) << "prompts asked " << testing::PrintToString(asked);
    EXPECT_FALSE(slow) << "a free kick against him, kind " << int(m.free_kick_kind);
    EXPECT_EQ(home.setup_choice, plan);
}

INSTANTIATE_TEST_SUITE_P(Plans, ScriptedPersonInAMatch, ::testing::Range(0, 8));

// The toss won by his side: home or away the banner asks him for the end;
// he swings it to an end (right)
// with the stick and takes it with a button, and the match goes on.
TEST_F(ScriptedPersonInAMatch, HavingWonTheTossHeChoosesTheEndOnEitherSide)
{
    for (const int8_t side : {-1, 1}) {
        SCOPED_TRACE(side < 0 ? "at home" : "away");
        MatchRunSettings s;
        s.toss_winner = side < 0 ? 0 : 1;
        set_up(side, s);
        MatchGlobals& m = match_globals;
        TeamRecord& his = team_records[side < 0 ? 0 : 1];
        record = PersonRecord{};
        person_start(side, &record, true);
        bool banner = false;
        for (int i = 0; i < 62 * 120 && m.match_state != AFTER_TOSS; ++i) {
            if (m.match_state == COIN_TOSS)
                if (const uint16_t* ids = owed_prompt())
                    banner |= ids[0] == TEXT_YOU_WON_THE_TOSS;
            frame();
        }
        ASSERT_EQ(m.match_state, AFTER_TOSS);
        EXPECT_TRUE(banner) << "the end's banner asks him";
        EXPECT_EQ(his.overlay.toss_done, 1);
        EXPECT_EQ(his.end_choice, 2) << "the end his stick swung the arrow to";
    }
}

} // namespace
