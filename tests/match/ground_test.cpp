#include "match/ground.h"
#include "match/match_flow.h"

#include "match/game_maths.h"
#include "match/officials.h"
#include "platform/controllers.h"
#include "match/two_teams.h"

#include "players/movement.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <utility>

namespace {

TEST(BoundaryTables, ExtentsOfTheOvalAndBeyondItsEnds)
{
    struct Case {
        int32_t at;
        int16_t half_width;
    } widths[] = {
        {0, 16384}, {15, 16384}, {12288, 14189}, {-12288, 14189}, {20000, 9521}, {24576, 0},
        {26624, 0}, {-26624, 0}, {32767, 0}, // the fence, beyond the table's end
    };
    for (const Case& c : widths)
        EXPECT_EQ(boundary_half_width(c.at), c.half_width) << c.at;

    struct LengthCase {
        int32_t at;
        int16_t half_length;
    } lengths[] = {
        {0, 24576}, {8192, 21283}, {15000, 9913}, {16384, 0}, {17920, 0}, {-32768, 0},
    };
    for (const LengthCase& c : lengths)
        EXPECT_EQ(boundary_half_length(c.at), c.half_length) << c.at;
}

TEST(InField, TheOvalIncludesItsEdge)
{
    struct Case {
        int16_t x, y;
        int32_t in, in_margin;
    } cases[] = {
        {24576, 0, 1, 1},  {0, 16384, 1, 1},   {24577, 0, 0, 1},      {-24577, 0, 0, 1},
        {0, -16385, 0, 1}, {17378, 11585, 1, 1}, {17378, 11586, 0, 1}, {25856, 0, 0, 1},
        {25857, 0, 0, 0},  {0, 17665, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(in_field(c.x, c.y), c.in) << c.x << "," << c.y;
        EXPECT_EQ(in_field_margin(c.x, c.y), c.in_margin) << c.x << "," << c.y;
    }
}

TEST(ClampToField, MovesPointsOntoTheOval)
{
    struct Case {
        int16_t x, y, cx, cy;
    } cases[] = {
        {30000, 0, 24576, 0},
        {-30000, 0, -24576, 0},
        {0, -16384, 0, -16384}, // the edges themselves stay
        {0, 16384, 0, 16384},
        {0, -20000, 0, -16384},
        {0, 20000, 0, 16384},
        {-20000, 15000, -20000, 9521}, // off the middle line y goes first
        {24000, 5000, 23407, 5000},         // near it x goes first
        {1000, 1000, 1000, 1000},           // inside: untouched
        {-32768, -32768, -24576, 0}, // held to the box, then y onto the end
    };
    for (const Case& c : cases) {
        int16_t x = c.x, y = c.y;
        clamp_to_field(&x, &y);
        EXPECT_EQ(x, c.cx) << c.x << "," << c.y;
        EXPECT_EQ(y, c.cy) << c.x << "," << c.y;
    }
}

// Two men: a runner and the man in his way.
class Avoidance : public ::testing::Test {
protected:
    PlayerSlot& runner = team_records[0].slots[0];
    PlayerSlot& other = team_records[1].slots[0];

    void SetUp() override
    {
        set_up_two_teams(22);
        runner.x = runner.y = 0;
        runner.target_x = 3000;
        runner.target_y = 0;
        runner.wanted_facing = 64;
        runner.speed = 20;
        other.x = 1000;
        other.y = 0;
    }
};

TEST_F(Avoidance, AStandingManIsPassedOnTheShorterSide)
{
    avoid_collision_with(&runner, &other);
    ASSERT_EQ(runner.detour_active, 1u);
    EXPECT_EQ(runner.saved_target_x, 3000);
    EXPECT_EQ(runner.saved_target_y, 0);
    // Both ways are as long: the second candidate.
    EXPECT_EQ(runner.target_x, 1000);
    EXPECT_EQ(runner.target_y, -340);
    EXPECT_EQ(runner.move_dx, 1000);
    EXPECT_EQ(runner.move_dy, -340);
    EXPECT_EQ(runner.wanted_facing, 77);

    SetUp();
    runner.target_y = 100;
    avoid_collision_with(&runner, &other);
    EXPECT_EQ(runner.target_y, 340);
}

TEST_F(Avoidance, OnlyMenBetween512And2560AwayAreChecked)
{
    struct Case {
        int16_t distance;
        uint32_t detour;
    } cases[] = {{511, 0}, {512, 1}, {2560, 1}, {2561, 0}};
    for (const Case& c : cases) {
        SetUp();
        runner.target_x = 6000;
        other.x = c.distance;
        avoid_collision_with(&runner, &other);
        EXPECT_EQ(runner.detour_active, c.detour) << c.distance;
    }
    SetUp();
    runner.man_flags = MAN_BUSY;
    avoid_collision_with(&runner, &other);
    EXPECT_EQ(runner.detour_active, 0u);
    SetUp();
    runner.speed = 0;
    avoid_collision_with(&runner, &other);
    EXPECT_EQ(runner.detour_active, 0u);
}

TEST_F(Avoidance, CrossingPathsMeetByTheLawOfSines)
{
    runner.target_x = 4000;
    other.x = other.y = 1000;
    other.wanted_facing = 128; // running down across the runner's path
    other.speed = 20;
    other.target_x = 1000;
    other.target_y = -3000;
    avoid_collision_with(&runner, &other);
    // Both reach (1000, 1) after 999 units; the detour passes it by 340.
    ASSERT_EQ(runner.detour_active, 1u);
    EXPECT_EQ(runner.detour_x, 1000);
    EXPECT_EQ(runner.detour_y, -339);
    EXPECT_EQ(last_detour_candidates().y[0], 341);

    // He gets there long before the runner: no clash.
    SetUp();
    runner.target_x = 4000;
    other.x = other.y = 1000;
    other.wanted_facing = 128;
    other.speed = 40;
    avoid_collision_with(&runner, &other);
    EXPECT_EQ(runner.detour_active, 0u);

    // Running away from the runner's path: no clash.
    SetUp();
    other.x = other.y = 1000;
    other.wanted_facing = 0;
    other.speed = 20;
    avoid_collision_with(&runner, &other);
    EXPECT_EQ(runner.detour_active, 0u);
}

TEST_F(Avoidance, AFasterManBehindGoesRoundOrFallsInBehind)
{
    runner.speed = 30;
    runner.target_x = 6000;
    other.wanted_facing = 64;
    other.speed = 10;
    other.target_x = 2000;
    avoid_collision_with(&runner, &other);
    // Caught after 33 ticks, 330 on from the other man.
    ASSERT_EQ(runner.detour_active, 1u);
    EXPECT_EQ(runner.target_x, 1330);
    EXPECT_EQ(runner.target_y, -340);

    // The other runs on past the runner's own target: fall in behind him.
    SetUp();
    runner.speed = 30;
    runner.target_x = 6000;
    runner.effort = 100;
    other.wanted_facing = 64;
    other.speed = 10;
    other.target_x = 8000;
    other.effort = 55;
    other.locomotion = 7;
    avoid_collision_with(&runner, &other);
    EXPECT_EQ(runner.detour_active, 0u);
    EXPECT_EQ(runner.effort, 55);
    EXPECT_EQ(runner.locomotion, 7u);
}

// Three men of the first team and one of the second, in the per-tick pass.
class AvoidancePass : public ::testing::Test {
protected:
    PlayerSlot& a = team_records[0].slots[0];
    PlayerSlot& b = team_records[0].slots[1];
    PlayerSlot& c = team_records[0].slots[2];
    PlayerSlot& d = team_records[1].slots[0];

    void SetUp() override
    {
        set_up_two_teams(3);
        list_active_men(3);
        match_globals.match_state = CENTRE_BOUNCE_SETUP;
        run(a, 0, 0, 1000, 0);
        run(b, 2000, 0, 1100, 0);
        run(c, 0, 3000, 0, 5000);
        run(d, 5000, 5000, 700, 50);
        team_records[1].slots[1].x = team_records[1].slots[2].x = -9000;
    }
    static void run(PlayerSlot& man, int16_t x, int16_t y, int16_t tx, int16_t ty)
    {
        man.x = x;
        man.y = y;
        man.target_x = tx;
        man.target_y = ty;
        man.move_dx = static_cast<int16_t>(tx - x);
        man.move_dy = static_cast<int16_t>(ty - y);
    }
};

TEST_F(AvoidancePass, TheFirstOfTwoClashingTargetsStepsBack)
{
    update_collision_avoidance();
    EXPECT_EQ(a.heading_to_target, 64);
    EXPECT_EQ(a.avoiding, 1u);
    EXPECT_EQ(a.target_x, 720);
    EXPECT_EQ(a.target_y, 0);
    EXPECT_EQ(a.move_dx, 720);
    // B now clears A's new target; C is far from both.
    EXPECT_EQ(b.avoiding, 0u);
    EXPECT_EQ(b.target_x, 1100);
    EXPECT_EQ(c.avoiding, 0u);
    // The second team is not checked outside match state 4.
    EXPECT_EQ(d.target_x, 700);
    EXPECT_EQ(d.avoiding, 0u);
}

TEST_F(AvoidancePass, AfterAGoalEveryManIsChecked)
{
    match_globals.match_state = GOAL;
    update_collision_avoidance();
    EXPECT_EQ(a.target_x, 720);
    EXPECT_EQ(d.avoiding, 1u);
    EXPECT_NE(d.target_x, 700);
}

TEST_F(AvoidancePass, AManWhoseNewTargetIsWithinReachStopsAndFacesTheBall)
{
    a.arrive_radius = 200;
    run(a, 0, 0, 250, 0);
    run(b, 2000, 0, 260, 0);
    a.angle_to_ball = 99;
    update_collision_avoidance();
    EXPECT_EQ(a.arrived, 1u);
    EXPECT_EQ(a.target_x, 0);
    EXPECT_EQ(a.move_dx, 0);
    EXPECT_EQ(a.wanted_facing, 99);

    SetUp();
    a.arrive_radius = 200;
    run(a, 0, 0, 250, 0);
    run(b, 2000, 0, 260, 0);
    match_globals.ball_holder = &a;
    update_collision_avoidance();
    EXPECT_EQ(a.wanted_facing, 192) << "a holder of side 1 faces the goal at negative x";
}

// A man short of his place with another man behind him bound for the same
// place: the push of 238 carries his target back. Once a cut has closed the
// men in, turning back past himself would be undone by his place's next post
// and neither man would ever arrive: he stops where he is. Otherwise, or when
// the push leaves his target ahead of him, he steps back as the pass always
// has.
TEST_F(AvoidancePass, AfterACutAManThePushWouldTurnBackStops)
{
    struct Case {
        uint8_t closed_in;
        int16_t x; // where he stands, short of his place at 1000
        uint8_t arrived;
        int16_t target_x;
    };
    for (const Case& c : {Case{0, 900, 0, 762}, Case{1, 900, 1, 900}, Case{1, 500, 0, 762}}) {
        SCOPED_TRACE(testing::Message() << "closed in " << int(c.closed_in) << ", at " << c.x);
        SetUp();
        a.arrive_radius = b.arrive_radius = 42;
        run(a, c.x, 0, 1000, 0);
        run(b, 1300, 0, 1000, 0);
        match_globals.cut_closed_in = c.closed_in;
        update_collision_avoidance();
        EXPECT_EQ(a.avoiding, 1u);
        EXPECT_EQ(a.arrived, c.arrived);
        EXPECT_EQ(a.target_x, c.target_x);
        EXPECT_EQ(a.move_dx, c.target_x - c.x);
    }
    match_globals.cut_closed_in = 0;
}

// A man sent to his place with a man standing beside it (a throw-in's place
// by a man who stopped where the ball went out): 160 short of it, the pass
// turns him back past himself.
// While nothing else moves, every point of his place is nearer the ball than
// the man beside it, so he is turned back each time he comes near, and the
// turn never takes him back far enough for the pass to stop him: he counts
// in place where it sends him, and runs on as before. Not while the ball
// moves, nor when the man beside his place walks; not when his place lies
// farther from the ball than that man (there the pass leaves him be), when
// the turn's end is nearer the ball (there it stops him), or when the turn
// leaves his place ahead of him.
TEST_F(AvoidancePass, AManAStandingManShutsOutOfHisPlaceCountsInPlace)
{
    enum BallKind { HELD_STILL, HELD_WALKING, LOOSE_STILL, LOOSE_ROLLING };
    struct Case {
        const char* what;
        BallKind ball;
        int16_t ball_x, ball_y;
        int16_t beside_speed; // of the man beside his place
        int16_t from_y;       // where he stands, north of his place
        bool in_place;
    } cases[] = {
        {"shut out, the boundary umpire standing with the ball", HELD_STILL, 13669, -13765, 0, -10611, true},
        {"shut out, the ball lying loose", LOOSE_STILL, 13669, -13765, 0, -10611, true},
        {"the boundary umpire walking with the ball", HELD_WALKING, 13669, -13765, 0, -10611, false},
        {"the ball rolling", LOOSE_ROLLING, 13669, -13765, 0, -10611, false},
        {"the man beside his place walking on", HELD_STILL, 13669, -13765, 20, -10611, false},
        {"his place farther from the ball than the man beside it", HELD_STILL, 9000, -10700, 0, -10611, false},
        {"the turn's end nearer the ball than the man beside his place", HELD_STILL, 16000, -12000, 0, -10611,
         false},
        {"the turn leaving his place ahead of him", HELD_STILL, 13669, -13765, 0, -10200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        MatchGlobals& m = match_globals;
        PlayerSlot& umpire = official_slots[BOUNDARY_UMPIRE_2];
        umpire.x = c.ball_x;
        umpire.y = c.ball_y;
        umpire.speed = c.ball == HELD_WALKING ? 12 : 0;
        m.umpire_with_ball = c.ball == HELD_STILL || c.ball == HELD_WALKING ? &umpire : nullptr;
        ball_state.x = c.ball_x * 65536;
        ball_state.y = c.ball_y * 65536;
        ball_state.vx = c.ball == LOOSE_ROLLING ? 3 * 65536 : 0;
        a.arrive_radius = 42;
        run(a, 13137, c.from_y, 13174, -10764);
        b.arrive_radius = 128;
        run(b, 12993, -10677, 12993, -10677);
        b.arrived = 1;
        b.speed = c.beside_speed;
        update_collision_avoidance();
        EXPECT_EQ(a.avoiding, 1u) << "turned aside";
        EXPECT_EQ(a.arrived, 0u) << "not stopped";
        EXPECT_EQ(a.target_y > a.y, c.from_y == -10611) << "turned back past himself";
        EXPECT_EQ(in_place(&a), c.in_place);
    }
    match_globals.umpire_with_ball = nullptr;
}

// Two men running to one point. Chasing the ball's holder who stands there,
// neither is turned aside, as men going for the ball are not (turned back
// from each other tick after tick, neither came near enough to tackle him);
// bound for a place, or chasing a holder on the run, the first steps back
// from the other's end.
TEST_F(AvoidancePass, ChasersOfAStandingCarrierAreLeftOnTheirWay)
{
    struct Case {
        ManAction action;
        int16_t carrier_velocity;
        bool turned;
    } cases[] = {
        {ACT_CHASE_MAN, 0, false},
        {ACT_GO_FOR_BALL, 0, false},
        {ACT_RUN_TO_SPOT, 0, true},
        {ACT_CHASE_MAN, 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.action << ", the carrier's velocity " << c.carrier_velocity);
        SetUp();
        run(d, 1000, 0, 1000, 0);
        d.velocity_x = c.carrier_velocity;
        match_globals.ball_holder = &d;
        a.arrive_radius = b.arrive_radius = 42;
        run(a, 700, 0, 1000, 0);
        run(b, 1300, 100, 1000, 0);
        a.action = b.action = c.action;
        a.target_man = b.target_man = &d;
        update_collision_avoidance();
        EXPECT_EQ(a.avoiding, c.turned ? 1u : 0u);
        EXPECT_EQ(a.target_x == 1000, !c.turned);
        EXPECT_EQ(b.target_x, 1000);
    }
    match_globals.ball_holder = nullptr;
}

TEST_F(AvoidancePass, TheHumansManIsLeftAlone)
{
    set_controller_side(0, -1);
    set_controller_man(0, &a);
    update_collision_avoidance();
    set_controller_side(0, 0);
    clear_controller_men(0);
    EXPECT_EQ(a.target_x, 1000);
    EXPECT_EQ(a.avoiding, 0u);
}

// The pass in its plainest form, for comparison: each man walks every man
// of the first half and reads each one's flag.
void collision_avoidance_walking_every_man()
{
    MatchGlobals& m = match_globals;
    for (int i = 0; i < m.active_men_count; ++i) {
        PlayerSlot* man = m.active_men[i];
        man->heading_to_target = static_cast<int16_t>(target_bearing(man, man->target_x - man->x, man->target_y - man->y));
        const auto heading = static_cast<uint8_t>(man->heading_to_target);
        man->reach_x = int_abs(fixed_sin(heading, man->arrive_radius));
        man->reach_y = int_abs(fixed_cos(heading, man->arrive_radius));
    }
    const auto within_radius = [](const PlayerSlot* man) {
        return int_abs(man->target_x - man->x) <= man->arrive_radius &&
               int_abs(man->target_y - man->y) <= man->arrive_radius;
    };
    const int half = m.active_men_count / 2;
    const int checked = m.match_state == GOAL ? m.active_men_count : half;
    const PlayerSlot* human = nullptr;
    for (int32_t i = 0; i < CONTROLLER_RECORDS && !human; ++i)
        if (controller_side(i) != 0)
            human = controller_man(i);
    int32_t end_x[MAX_ACTIVE_MEN], end_y[MAX_ACTIVE_MEN];
    const auto note_end = [&end_x, &end_y](int j, const PlayerSlot* other) {
        end_x[j] = other->arrived ? other->x : other->target_x - other->reach_x;
        end_y[j] = other->arrived ? other->y : other->target_y - other->reach_y;
    };
    for (int j = 0; j < half; ++j)
        note_end(j, m.active_men[j]);
    for (int i = 0; i < checked; ++i) {
        PlayerSlot* man = m.active_men[i];
        man->avoiding = 0;
        if (man->action == ACT_GO_FOR_BALL || man->action == ACT_GO_TO_LANDING || man->action == ACT_RACK_OFF || (man->man_flags & MAN_BUSY) ||
            man == human || (man->move_dx == 0 && man->move_dy == 0) || within_radius(man))
            continue;
        bool clash = false;
        for (int j = 0; j < half && !clash; ++j) {
            const PlayerSlot* other = m.active_men[j];
            if (j == i || (j < i && !other->avoiding))
                continue;
            const int32_t sx = int_abs(man->target_x - end_x[j]) + man->reach_x;
            const int32_t sy = int_abs(man->target_y - end_y[j]) + man->reach_y;
            clash = sx < 241 && sy < 241 && vector_length(sx, sy) < 241;
        }
        if (!clash)
            continue;
        const auto away = static_cast<uint8_t>(((man->heading_to_target - 128) & 255) + m.detour_angle_offset);
        const int32_t step = 280 - man->arrive_radius;
        const int32_t old_x = man->target_x, old_y = man->target_y;
        man->target_x = clamp16(man->target_x + fixed_sin(away, step));
        man->target_y = clamp16(man->target_y + fixed_cos(away, step));
        man->avoiding = 1;
        const int64_t ax = man->target_x - man->x, ay = man->target_y - man->y;
        const bool turned_back = ax * (old_x - man->x) + ay * (old_y - man->y) < 0;
        if (within_radius(man) || (m.cut_closed_in && turned_back)) {
            man->target_x = man->x;
            man->target_y = man->y;
            man->arrived = 1;
            man->move_dx = man->move_dy = man->path_dx = man->path_dy = 0;
            if (man == m.ball_holder)
                man->wanted_facing = man->side == 2 ? 64 : 192;
            else if (man != m.umpire_with_ball && man->official_job == 0)
                man->wanted_facing = man->angle_to_ball;
        } else {
            man->move_dx = clamp16(man->target_x - man->x);
            man->move_dy = clamp16(man->target_y - man->y);
            set_heading_to_target(man);
        }
        if (i < half)
            note_end(i, man);
    }
}

TEST(AvoidancePassCrowd, TurnsTheSameMenAsWalkingEveryManDoes)
{
    // Twelve men a side crowded onto a few spots, so that many targets clash
    // and men turned aside early in the pass clash again with later ones;
    // arrived men, still men and busy men among them, in both states.
    std::uint32_t seed = 12345;
    const auto draw = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
    };
    int turned = 0;
    static GameStateBlock before, walked; // too large for the stack
    for (int round = 0; round < 3000; ++round) {
        set_up_two_teams(12);
        list_active_men(12);
        match_globals.match_state = round % 5 == 0 ? 4 : 10;
        match_globals.detour_angle_offset = static_cast<uint8_t>(draw(3) * 8);
        match_globals.cut_closed_in = draw(4) == 0;
        for (int i = 0; i < match_globals.active_men_count; ++i) {
            PlayerSlot& man = *match_globals.active_men[i];
            man.x = static_cast<int16_t>(draw(1200) - 600);
            man.y = static_cast<int16_t>(draw(1200) - 600);
            man.target_x = static_cast<int16_t>(draw(4) * 150 + draw(40));
            man.target_y = static_cast<int16_t>(draw(3) * 150 + draw(40));
            man.move_dx = draw(8) == 0 ? 0 : clamp16(man.target_x - man.x);
            man.move_dy = man.move_dx == 0 ? 0 : clamp16(man.target_y - man.y);
            man.arrive_radius = draw(4) == 0 ? 16 : 42;
            man.arrived = draw(6) == 0;
            man.action = draw(10) == 0 ? 4 : 0;
            man.man_flags = draw(12) == 0 ? MAN_BUSY : 0;
            man.angle_to_ball = static_cast<uint8_t>(draw(256));
        }
        // Shuffled as the nearness to the ball leaves them.
        for (int i = match_globals.active_men_count - 1; i > 0; --i)
            std::swap(match_globals.active_men[i], match_globals.active_men[draw(i + 1)]);
        before = game_state;
        collision_avoidance_walking_every_man();
        walked = game_state;
        game_state = before;
        update_collision_avoidance();
        for (int i = 0; i < match_globals.active_men_count; ++i) {
            const PlayerSlot& now = *match_globals.active_men[i];
            const auto at = reinterpret_cast<const char*>(&now) - reinterpret_cast<const char*>(&game_state);
            const PlayerSlot& was = *reinterpret_cast<const PlayerSlot*>(reinterpret_cast<const char*>(&walked) + at);
            ASSERT_EQ(std::tuple(now.target_x, now.target_y, now.avoiding, now.arrived, now.move_dx, now.move_dy,
                                 now.wanted_facing, now.heading_to_target),
                      std::tuple(was.target_x, was.target_y, was.avoiding, was.arrived, was.move_dx, was.move_dy,
                                 was.wanted_facing, was.heading_to_target))
                << "round " << round << " man " << i;
            turned += now.avoiding != 0;
        }
    }
    EXPECT_GT(turned, 1000) << "the crowd must clash often enough to show a difference";
}

TEST(CanReachPath, AManAheadAndToTheSideCanStepIn)
{
    set_up_two_teams(22);
    PlayerSlot& runner = team_records[0].slots[0];
    PlayerSlot& other = team_records[1].slots[0];
    runner.x = runner.y = 0;
    other.x = 1000;
    other.y = 200;
    EXPECT_EQ(can_reach_path(&runner, &other, 3000, 0, 64), 1);
    other.y = 3000; // far off to the side
    EXPECT_EQ(can_reach_path(&runner, &other, 3000, 0, 64), 0);
    other.x = 5000; // beyond the point
    other.y = 0;
    EXPECT_EQ(can_reach_path(&runner, &other, 3000, 0, 64), 0);
}

// Against both bearings worked out every time (the lambda below): the
// answer is the same for men all round the runner, at every heading, near
// him and far off, and at the ground's corners.
TEST(CanReachPath, GivesTheAnswerOfBothBearingsWorkedOut)
{
    const auto both_bearings = [](const PlayerSlot& runner, const PlayerSlot& other, int32_t px, int32_t py,
                                  uint8_t heading) {
        if (vector_length(other.x - runner.x, other.y - runner.y) > vector_length(px - runner.x, py - runner.y) + 340)
            return 0;
        const int32_t a = vector_angle(other.x - runner.x, other.y - runner.y);
        const int32_t r = angle_diff(a, heading);
        if (int_abs(r) >= 64)
            return 0;
        const auto side = static_cast<uint8_t>(r >= 0 ? a - 64 : a + 64);
        const int32_t qx = other.x + fixed_sin(side, 340), qy = other.y + fixed_cos(side, 340);
        const int32_t q = vector_angle(qx - runner.x, qy - runner.y);
        return int_abs(angle_diff(a, q)) > int_abs(r) ? 1 : 0;
    };
    PlayerSlot runner{}, other{};
    int32_t reached = 0;
    const struct {
        int16_t x, y;
    } runners[] = {{0, 0}, {-24000, 16000}, {24576, -16384}};
    for (const auto& at : runners) {
        runner.x = at.x;
        runner.y = at.y;
        for (int32_t dx = -2700; dx <= 2700; dx += 47)
            for (int32_t dy = -2700; dy <= 2700; dy += 43) {
                other.x = static_cast<int16_t>(at.x + dx);
                other.y = static_cast<int16_t>(at.y + dy);
                for (int h = 0; h < 256; h += 3) {
                    const int32_t want = both_bearings(runner, other, at.x + 2000, at.y - 900, static_cast<uint8_t>(h));
                    ASSERT_EQ(can_reach_path(&runner, &other, at.x + 2000, at.y - 900, static_cast<uint8_t>(h)), want)
                        << "runner " << at.x << "," << at.y << " other " << other.x << "," << other.y << " heading " << h;
                    reached += want;
                }
            }
        // Close by, unit by unit.
        for (int32_t dx = -400; dx <= 400; ++dx)
            for (int32_t dy = -400; dy <= 400; dy += 7) {
                other.x = static_cast<int16_t>(at.x + dx);
                other.y = static_cast<int16_t>(at.y + dy);
                const auto h = static_cast<uint8_t>(dx * 7 + dy);
                ASSERT_EQ(can_reach_path(&runner, &other, at.x - 300, at.y + 800, h),
                          both_bearings(runner, other, at.x - 300, at.y + 800, h))
                    << "runner " << at.x << "," << at.y << " other " << other.x << "," << other.y << " heading " << +h;
            }
    }
    EXPECT_GT(reached, 1000);
}

} // namespace
