#include "match/game_maths.h"
#include "host/host_test_hooks.h"

#include "match/two_teams.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

TEST(SineTable, IsTruncatedAndTheCosineReadsOnQuarterTurn)
{
    EXPECT_EQ(sine_table[0], 0);
    EXPECT_EQ(sine_table[2], 12); // 12.56 truncated, not rounded
    EXPECT_EQ(sine_table[64], 256);
    EXPECT_EQ(sine_table[128], 0);
    EXPECT_EQ(sine_table[192], -256);
    EXPECT_EQ(sine_table[190], -255); // -255.6 truncated toward zero
    EXPECT_EQ(sine_table[319], sine_table[63]);
}

TEST(FixedTrig, ScalesByTheTableWithAnArithmeticShift)
{
    struct Case {
        uint8_t angle;
        int32_t r, sin, cos;
    } cases[] = {
        {64, 1000, 1000, 0},
        {2, 1000, 46, 996},      // 12 * 1000 >> 8, 255 * 1000 >> 8
        {2, -1000, -47, -997},   // the shift rounds toward minus infinity
        {0, 1000, 0, 1000},
        {128, 1000, 0, -1000},
        {192, 65536, -65536, 0},
        {32, 2000000000, 1414062500, 1414062500}, // a product beyond 32 bits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fixed_sin(c.angle, c.r), c.sin) << int(c.angle) << " " << c.r;
        EXPECT_EQ(fixed_cos(c.angle, c.r), c.cos) << int(c.angle) << " " << c.r;
    }
    EXPECT_EQ(fixed_sin16(64, -340), -340);
    EXPECT_EQ(fixed_cos16(128, 340), -340);
}

// The kept sines and cosines are the library's for every heading's angle as
// the contact plans work it out (a turn of 6.283185307179586).
TEST(FixedTrig, HeadingSinesAndCosinesAreTheLibrarysForAll256)
{
    for (int h = 0; h < 256; ++h) {
        const double a = h * 6.283185307179586 / 256.0;
        EXPECT_EQ(heading_sin(static_cast<uint8_t>(h)), std::sin(a)) << h;
        EXPECT_EQ(heading_cos(static_cast<uint8_t>(h)), std::cos(a)) << h;
    }
}

TEST(VectorAngle, PointsAlongYAtZeroAndTurnsClockwiseThroughX)
{
    struct Case {
        int32_t dx, dy;
        uint16_t angle;
    } cases[] = {
        {0, 1, 0},    {1, 0, 64},     {0, -1, 128}, {-1, 0, 192}, {0, 0, 0},
        {1, 1, 32},   {-1, -1, 160},  {1, -1, 96},  {-1, 1, 224}, {-1000, 1, 192},
        {-1, -1000000, 128}, // just short of -y: 127.99 rounds to 128
        {1000, 2000, 19},    // 18.89
    };
    for (const Case& c : cases)
        EXPECT_EQ(vector_angle(c.dx, c.dy), c.angle) << c.dx << "," << c.dy;
}

// The table of tangents answers exactly as the rounded arctangent, or not at
// all: every small offset, offsets along the half steps' own lines, and the
// extremes of 32 bits.
TEST(VectorAngle, TheTangentTableAgreesWithTheArctangent)
{
    const auto arctangent = [](int32_t dx, int32_t dy) {
        const double a = std::atan2(static_cast<double>(dx), static_cast<double>(dy)) * 40.74366543152521;
        return static_cast<int32_t>(static_cast<uint32_t>(std::lrint(a)) & 255u);
    };
    int32_t unsure = 0;
    const auto check = [&](int32_t dx, int32_t dy) {
        const int32_t quick = byte_angle_quick(dx, dy);
        if (quick < 0)
            ++unsure;
        else
            ASSERT_EQ(quick, arctangent(dx, dy)) << dx << "," << dy;
        ASSERT_EQ(vector_angle(dx, dy), arctangent(dx, dy)) << dx << "," << dy;
    };
    for (int32_t dx = -300; dx <= 300; ++dx)
        for (int32_t dy = -300; dy <= 300; ++dy)
            check(dx, dy);
    EXPECT_LT(unsure, 100) << "the table answers nearly everything itself";
    // Points on and beside the line of each half step, far out.
    for (int j = 0; j < 256; ++j) {
        const double a = (j + 0.5) * 2.0 * std::numbers::pi / 256.0;
        for (const double r : {1e4, 3e6, 2e9})
            for (int d = -2; d <= 2; ++d)
                check(static_cast<int32_t>(std::lround(r * std::sin(a))) + d, static_cast<int32_t>(std::lround(r * std::cos(a))));
    }
    // Ratios across the fine slices round each half step's tangent, on and
    // beside each slice's edges, in every octant.
    for (int j = 0; j < 32; ++j) {
        const double t = std::tan((j + 0.5) * 2.0 * std::numbers::pi / 256.0);
        for (const int32_t hi : {65535, 1000003, (1 << 30) - 1}) {
            for (const int32_t slices : {64, 2048}) {
                const auto first = static_cast<int32_t>(std::floor(t * slices)) - 2;
                for (int32_t s = first; s <= first + 5; ++s)
                    for (int32_t d = -2; d <= 2; ++d) {
                        const auto lo = static_cast<int32_t>(std::ceil(static_cast<double>(s) * hi / slices)) + d;
                        for (const int32_t sx : {1, -1})
                            for (const int32_t sy : {1, -1}) {
                                check(sx * lo, sy * hi);
                                check(sx * hi, sy * lo);
                            }
                    }
            }
            for (int k = -64; k <= 64; ++k) {
                const auto lo = static_cast<int32_t>(std::lround((t + k / 32768.0) * hi));
                check(lo, hi);
                check(-hi, lo);
            }
        }
    }
    const int32_t extremes[] = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX};
    for (const int32_t dx : extremes)
        for (const int32_t dy : extremes)
            check(dx, dy);
}

// An angle said to hold is the one every rounding gives (the table, and the
// arctangent rounded either way at a half), and nearly every offset is
// settled: every small offset against every angle, offsets beside each half
// step's line far out against the angles either side, and the extremes.
TEST(VectorAngle, WithinAnAngleOnlyWhereEveryRoundingGivesIt)
{
    const auto rounded = [](int32_t dx, int32_t dy, bool half_away) {
        const double a = std::atan2(static_cast<double>(dx), static_cast<double>(dy)) * 40.74366543152521;
        const long r = half_away ? std::lround(a) : std::lrint(a);
        return static_cast<int32_t>(static_cast<uint32_t>(r) & 255u);
    };
    int32_t settled = 0, offsets = 0;
    const auto check = [&](int32_t dx, int32_t dy, int first, int last) {
        const int32_t angle = vector_angle(dx, dy);
        ++offsets;
        for (int a = first; a <= last; ++a) {
            if (!within_angle(dx, dy, static_cast<uint8_t>(a)))
                continue;
            ASSERT_EQ(a & 255, angle) << dx << "," << dy;
            ASSERT_EQ(a & 255, rounded(dx, dy, false)) << dx << "," << dy;
            ASSERT_EQ(a & 255, rounded(dx, dy, true)) << dx << "," << dy;
            ++settled;
        }
    };
    for (int32_t dx = -100; dx <= 100; ++dx)
        for (int32_t dy = -100; dy <= 100; ++dy)
            check(dx, dy, 0, 255);
    EXPECT_GE(settled, offsets - 1) << "all but (0, 0)";
    for (int j = 0; j < 256; ++j) {
        const double a = (j + 0.5) * 2.0 * std::numbers::pi / 256.0;
        for (const double r : {1e4, 3e6, 2e9})
            for (int d = -2; d <= 2; ++d)
                check(static_cast<int32_t>(std::lround(r * std::sin(a))) + d,
                      static_cast<int32_t>(std::lround(r * std::cos(a))), j, j + 1);
    }
    const int32_t extremes[] = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX};
    for (const int32_t dx : extremes)
        for (const int32_t dy : extremes)
            check(dx, dy, 0, 255);
}

// Sure means sure: an offset called clearly behind has an 8-bit angle a
// quarter turn or more from the heading, and any offset whose angle is more
// than a step beyond that is called clearly behind.
TEST(VectorAngle, ClearlyBehindOnlyWhereTheAngleIsAQuarterTurnOff)
{
    int32_t called = 0;
    const auto check = [&](int32_t dx, int32_t dy) {
        const int32_t a = vector_angle(dx, dy);
        for (int h = 0; h < 256; ++h) {
            const int32_t off = int_abs(angle_diff(a, h));
            const bool behind = clearly_behind(dx, dy, static_cast<uint8_t>(h));
            if (behind) {
                ++called;
                ASSERT_GE(off, 64) << dx << "," << dy << " heading " << h;
            } else if (dx != 0 || dy != 0) {
                ASSERT_LT(off, 66) << dx << "," << dy << " heading " << h;
            }
        }
    };
    for (int32_t dx = -120; dx <= 120; ++dx)
        for (int32_t dy = -120; dy <= 120; ++dy)
            check(dx, dy);
    // On and beside the lines a quarter turn and half a step off each heading, far out.
    for (int j = 0; j < 256; ++j) {
        const double a = (j + 0.5) * 2.0 * std::numbers::pi / 256.0;
        for (const double r : {1e3, 3e4, 1e6, 1e9})
            for (int d = -3; d <= 3; ++d)
                check(static_cast<int32_t>(std::lround(r * std::sin(a))) + d,
                      static_cast<int32_t>(std::lround(r * std::cos(a))) - d);
    }
    const int32_t extremes[] = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX};
    for (const int32_t dx : extremes)
        for (const int32_t dy : extremes)
            check(dx, dy);
    EXPECT_GT(called, 0);
}

// The bearing kept on a man's record is always the bearing of the offset
// asked now: from a cleared record, asked again, changed by one unit in
// either axis, back to an earlier offset, and on a copy of the record.
TEST(VectorAngle, AKeptTargetBearingIsTheBearingOfTheOffsetAskedNow)
{
    PlayerSlot man{};
    const struct {
        int32_t dx, dy;
    } asked[] = {{0, 0},   {0, 0},     {300, -40}, {300, -40}, {301, -40}, {301, -41}, {300, -40},
                 {0, 0},   {-1, -1},   {-1, -1},   {0, -1},    {40000, 1}, {40000, 1}, {-65535, 65535},
                 {0, 0},   {-300, 40}, {40, -300}};
    for (const auto& a : asked)
        ASSERT_EQ(target_bearing(&man, a.dx, a.dy), vector_angle(a.dx, a.dy)) << a.dx << "," << a.dy;
    PlayerSlot copy = man;
    EXPECT_EQ(target_bearing(&copy, 40, -300), vector_angle(40, -300));
    EXPECT_EQ(target_bearing(&copy, -300, 40), vector_angle(-300, 40));
}

// Sure means sure: where the angle between two offsets settles whether their
// 8-bit angles lie more than a number of steps apart, that is what working
// both out gives; and it settles nearly all of them. Every pair of small
// offsets, pairs turned by just under and over each number of steps, and
// the extremes.
TEST(VectorAngle, AnglesSureApartOnlyWhereTheAnglesSaySo)
{
    int32_t sure = 0, asked = 0;
    const auto check = [&](int32_t vx, int32_t vy, int32_t wx, int32_t wy, int32_t steps) {
        const int32_t s = angles_sure_apart(vx, vy, wx, wy, steps);
        ++asked;
        if (s < 0)
            return;
        ++sure;
        const int32_t apart = int_abs(angle_diff(vector_angle(vx, vy), vector_angle(wx, wy)));
        ASSERT_EQ(s, apart > steps ? 1 : 0) << vx << "," << vy << " and " << wx << "," << wy << " steps " << steps;
    };
    for (int32_t vx = -7; vx <= 7; ++vx)
        for (int32_t vy = -7; vy <= 7; ++vy)
            for (int32_t wx = -7; wx <= 7; ++wx)
                for (int32_t wy = -7; wy <= 7; ++wy)
                    for (int32_t steps = 0; steps < 64; ++steps)
                        check(vx, vy, wx, wy, steps);
    EXPECT_GT(sure, asked * 3 / 4);
    // Turned from (vx, vy) by steps and by steps + 1, each a hair either way.
    for (int j = 0; j < 256; j += 5)
        for (int32_t steps = 0; steps < 64; ++steps)
            for (const double r : {300.0, 2600.0, 40000.0})
                for (const int turn : {steps, steps + 1, -steps, -steps - 1})
                    for (const double hair : {-0.52, -0.5, -0.48, -0.02, 0.0, 0.02, 0.48, 0.5, 0.52}) {
                        const double a = j * 2.0 * std::numbers::pi / 256.0 + 0.3;
                        const double b = a + (turn + hair) * 2.0 * std::numbers::pi / 256.0;
                        check(static_cast<int32_t>(std::lround(r * std::sin(a))),
                              static_cast<int32_t>(std::lround(r * std::cos(a))),
                              static_cast<int32_t>(std::lround(r * 1.1 * std::sin(b))),
                              static_cast<int32_t>(std::lround(r * 1.1 * std::cos(b))), steps);
                    }
    const int32_t extremes[] = {-65535, -32768, -1, 0, 1, 32767, 65535};
    for (const int32_t vx : extremes)
        for (const int32_t vy : extremes)
            for (const int32_t wx : extremes)
                for (const int32_t wy : extremes)
                    for (const int32_t steps : {0, 1, 31, 32, 63})
                        check(vx, vy, wx, wy, steps);
}

TEST(Lengths, ExactRoundsAndTheFastOneTakesHalfTheShorterSide)
{
    EXPECT_EQ(vector_length(3, 4), 5);
    EXPECT_EQ(vector_length(1, 1), 1);
    EXPECT_EQ(vector_length(2, 3), 4); // 3.61
    EXPECT_EQ(vector_length(-30000, 40000), 50000);
    EXPECT_EQ(vector_length(46341, 46341), 65536); // squares beyond 32 bits
    EXPECT_DOUBLE_EQ(vector_length_f(3.0, 4.0), 5.0);

    EXPECT_EQ(approx_vector_length(3, 4), 6);
    EXPECT_EQ(approx_vector_length(-3, 4), 6);
    EXPECT_EQ(approx_vector_length(5, -5), 8);
    EXPECT_EQ(approx_vector_length(0, 0), 0);
}

TEST(Lengths, BelowALimitWithoutTheRootAgreesWithTheRoundedLength)
{
    // Every offset of a quarter of the box a search starts with, and the
    // offsets either side of each limit's bound far out.
    for (int32_t dx = 0; dx <= 200; ++dx)
        for (int32_t dy = -200; dy <= 200; ++dy)
            for (const int32_t limit : {1, 2, 3, 7, 100, 141, 142, 283, 284})
                ASSERT_EQ(length_below(dx, dy, limit), vector_length(dx, dy) < limit) << dx << ", " << dy << ", " << limit;
    for (int32_t limit = 1; limit <= 2561; ++limit)
        for (int32_t dx = limit - 2; dx <= limit + 1; ++dx)
            for (const int32_t dy : {0, 1, 7, limit / 3})
                ASSERT_EQ(length_below(dx, dy, limit), vector_length(dx, dy) < limit) << dx << ", " << dy << ", " << limit;
    EXPECT_TRUE(length_below(46340, 46340, 65536));
    EXPECT_FALSE(length_below(46341, 46341, 65536)); // squares beyond 32 bits
}

TEST(IntegerHelpers, SignModuloAndClamp)
{
    EXPECT_EQ(int_abs(-7), 7);
    EXPECT_EQ(int_sign(-5), -1);
    EXPECT_EQ(int_sign(0), 0);
    EXPECT_EQ(int_sign(9), 1);
    EXPECT_EQ(int_mod(-7, 3), -1); // the sign of v
    EXPECT_EQ(int_mod(7, 3), 1);
    EXPECT_EQ(clamp16(40000), 32767);
    EXPECT_EQ(clamp16(-40000), -32768);
    EXPECT_EQ(angle_diff(10, 250), 16);
    EXPECT_EQ(angle_diff(250, 10), -16);
}

TEST(RotateByOctant, QuarterAndEighthTurns)
{
    struct Case {
        int32_t a, b;
        int8_t code;
        int32_t ra, rb;
    } cases[] = {
        {3, 5, 0, 5, -3},      {3, 5, 2, 5, -3},     {3, 5, -2, -5, 3},
        {256, 256, 1, 362, 0}, {256, 256, -1, 0, 362}, {-1, 0, 1, -1, -1}, // arithmetic shifts
    };
    for (const Case& c : cases) {
        int32_t a = c.a, b = c.b;
        rotate_by_octant(&a, &b, c.code);
        EXPECT_EQ(a, c.ra) << c.a << "," << c.b << " code " << int(c.code);
        EXPECT_EQ(b, c.rb) << c.a << "," << c.b << " code " << int(c.code);
    }
}

TEST(GameRandom, EightShiftRegisterStepsADraw)
{
    struct Case {
        uint32_t state, first, second;
    } cases[] = {
        {0x00000001u, 0x00000100u, 0x00010000u}, // no top bit: plain shifts
        {0x80000000u, 0x76B55380u, 0x9F1DA882u},
        {0xFFFFFFFFu, 0xA482BB9Du, 0xEA1630FCu},
        {0x12345678u, 0x3B5A073Eu, 0x4F202A41u},
        {0xDEADBEEFu, 0xEB8395DAu, 0xD58B9E71u},
    };
    for (const Case& c : cases) {
        match_globals.random_state_a = c.state;
        match_globals.random_state_b = 0x55u;
        EXPECT_EQ(game_random(), c.first);
        EXPECT_EQ(game_random(), c.second);
        EXPECT_EQ(match_globals.random_state_a, c.second);
        EXPECT_EQ(match_globals.random_state_b, 0x55u) << "the two generators share no state";

        match_globals.random_state_b = c.state;
        EXPECT_EQ(game_random_b(), c.first);
    }
    // A zero state is stuck for good, which is why seeding avoids it.
    EXPECT_EQ(random_step(0), 0u);
}

TEST(GameRandom, SeedingNeverLeavesAZeroState)
{
    // This seed makes the C runtime's first rand() answer 0; its second is 38.
    host_srand(2708534849u);
    seed_game_random();
    EXPECT_EQ(match_globals.random_state_a, 38u);
    EXPECT_EQ(match_globals.random_state_b, 38u);
    EXPECT_NE(game_random(), 0u);

    host_srand(1);
    seed_game_random();
    EXPECT_EQ(match_globals.random_state_a, 41u); // rand() after srand(1)
}

TEST(Sorts, AscendingKeysCarryTheirValuesAndKeepTiesInOrder)
{
    int16_t keys16[] = {5, -3, 5, 0, -3, 7};
    uint32_t values16[] = {10, 11, 12, 13, 14, 15};
    sort_by_key16(values16, keys16, 6);
    EXPECT_EQ((std::vector<int16_t>(keys16, keys16 + 6)), (std::vector<int16_t>{-3, -3, 0, 5, 5, 7}));
    EXPECT_EQ((std::vector<uint32_t>(values16, values16 + 6)), (std::vector<uint32_t>{11, 14, 13, 10, 12, 15}));

    int32_t keys32[] = {100000, -100000, 0};
    uint32_t values32[] = {1, 2, 3};
    sort_by_key32(values32, keys32, 2); // only the first two take part
    EXPECT_EQ((std::vector<int32_t>(keys32, keys32 + 3)), (std::vector<int32_t>{-100000, 100000, 0}));
    EXPECT_EQ((std::vector<uint32_t>(values32, values32 + 3)), (std::vector<uint32_t>{2, 1, 3}));

    sort_by_key32(values32, keys32, 0);
    sort_by_key32(values32, keys32, 1);
    EXPECT_EQ(values32[0], 2u);
}

// The counting sort must leave exactly the insertion sort's order, ties too,
// for lists of every length it takes and for the longer ones it passes on.
TEST(Sorts, CountingPlacesGiveTheSameOrderAsInserting)
{
    uint32_t state = 12345;
    const auto next = [&state] { return (state = state * 1103515245u + 12345u) >> 16; };
    for (const int count : {0, 1, 2, 3, 17, 44, 63, 64, 65, 90})
        for (const int spread : {3, 40, 65536}) {
            std::vector<int16_t> keys(count);
            std::vector<int> values(count);
            for (int i = 0; i < count; ++i) {
                keys[i] = static_cast<int16_t>(static_cast<int32_t>(next() % spread) - spread / 2);
                values[i] = i;
            }
            std::vector<int16_t> keys_b = keys;
            std::vector<int> values_b = values;
            rank_sort_by_key(values.data(), keys.data(), count);
            bubble_sort_by_key(values_b.data(), keys_b.data(), count);
            EXPECT_EQ(keys, keys_b) << count << " keys in " << spread;
            EXPECT_EQ(values, values_b) << count << " keys in " << spread;
        }
}

TEST(ManIsBusy, AnyBusyMarkMakesHimBusy)
{
    set_up_two_teams(22);
    struct Case {
        const char* what;
        void (*mark)(PlayerSlot&);
        int32_t busy;
    } cases[] = {
        {"free", [](PlayerSlot&) {}, 0},
        {"in a contest", [](PlayerSlot& m) { m.man_flags = MAN_IN_CONTEST; }, 1},
        {"flag 0x80", [](PlayerSlot& m) { m.man_flags = MAN_BUSY; }, 1},
        {"flag 0x2000", [](PlayerSlot& m) { m.man_flags = MAN_BUSY_B; }, 1},
        {"out of play only", [](PlayerSlot& m) { m.man_flags = MAN_OUT_OF_PLAY; }, 0},
        {"action 9", [](PlayerSlot& m) { m.action = ACT_WATCH_BALL; }, 1},
        {"action 23", [](PlayerSlot& m) { m.action = ACT_RECEIVE_HANDBALL; }, 1},
        {"action 10", [](PlayerSlot& m) { m.action = ACT_RUN_TO_POINT; }, 0},
        {"on the bench", [](PlayerSlot& m) { m.busy_flag = 1; }, 1},
        {"set-play hold", [](PlayerSlot& m) { m.hold_countdown = 3; }, 1},
    };
    for (const Case& c : cases) {
        PlayerSlot man{};
        c.mark(man);
        EXPECT_EQ(man_is_busy(&man), c.busy) << c.what;
    }
}

TEST(TakeProposal, MakesItTheActionAndEndsADetour)
{
    set_up_two_teams(22);
    PlayerSlot& man = team_records[0].slots[3];
    PlayerSlot& target = team_records[1].slots[5];
    man.proposals[1] = {55, &target, 77, -1200, 3400, 1400};
    man.detour_active = 1;
    EXPECT_EQ(take_proposal(&man, 1), &man);
    EXPECT_EQ(man.action, ACT_LEAD);
    EXPECT_EQ(man.target_man, &target);
    EXPECT_EQ(man.action_arg, 77);
    EXPECT_EQ(man.target_x, -1200);
    EXPECT_EQ(man.target_y, 3400);
    EXPECT_EQ(man.action_priority, 1400);
    EXPECT_EQ(man.detour_active, 0u);
}

class OccupancyGrids : public ::testing::Test {
protected:
    void SetUp() override
    {
        set_up_two_teams(6);
        list_active_men(6);
        match_globals.grid_parity = 1;
        for (TeamRecord& team : team_records)
            for (PlayerSlot& man : team.slots)
                man.busy_flag = 1; // off the grids unless a case places him
    }
    PlayerSlot& place(int team, int slot, int16_t x, int16_t y)
    {
        PlayerSlot& man = team_records[team].slots[slot];
        man.busy_flag = 0;
        man.x = x;
        man.y = y;
        return man;
    }
};

TEST_F(OccupancyGrids, CellsFromThePositionWithTheEdgesHeld)
{
    struct Case {
        int16_t x, y;
        uint16_t col, row;
    } cases[] = {
        {0, 0, 64, 32},       {511, 511, 64, 32},   {-511, -511, 64, 32}, // toward zero
        {512, -512, 65, 31},  {32767, 0, 127, 32},  {-32768, -32768, 0, 0},
        {32256, 32767, 127, 63}, {-24576, 16384, 16, 63},
    };
    for (const Case& c : cases) {
        PlayerSlot& man = place(0, 0, c.x, c.y);
        update_occupancy_grids();
        EXPECT_EQ(man.grid_col, c.col) << c.x << "," << c.y;
        EXPECT_EQ(man.grid_row, c.row) << c.x << "," << c.y;
        EXPECT_EQ(occupancy_grid[0][c.row][c.col], 1);
        EXPECT_EQ(occupancy_men[0][c.row][c.col][0], &man);
    }
}

TEST_F(OccupancyGrids, EachSideCountsInItsOwnGridAndAFifthManIsNotStored)
{
    PlayerSlot* first[5];
    for (int i = 0; i < 5; ++i)
        first[i] = &place(0, i, static_cast<int16_t>(100 + i), 100);
    PlayerSlot& other_side = place(1, 0, 100, 100);
    PlayerSlot& both = place(1, 1, 100, 100);
    both.man_flags = MAN_IN_BOTH_GRIDS;
    PlayerSlot& out_of_contests = place(1, 2, 100, 100);
    out_of_contests.man_flags2 = MAN2_NO_CONTEST;
    update_occupancy_grids();

    EXPECT_EQ(occupancy_grid[0][32][64], 5 + 16);
    EXPECT_EQ(occupancy_grid[1][32][64], 1 + 16);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(occupancy_men[0][32][64][i], first[i]);
    EXPECT_EQ(occupancy_men[1][32][64][0], &other_side);
}

// Each count clears only the cells the last one wrote (and all after a grid
// was written by hand): the men moving tick after tick, each count must leave
// the grids as a count into empty grids does.
TEST_F(OccupancyGrids, EachCountLeavesWhatACountIntoEmptyGridsLeaves)
{
    clear_occupancy_grids();
    occupancy_grid[1][5][5] = 7; // written by hand
    PlayerSlot& a = place(0, 0, 100, 100);
    PlayerSlot& b = place(0, 1, 100, 100);
    PlayerSlot& c = place(1, 0, -3000, 900);
    c.man_flags = MAN_IN_BOTH_GRIDS;
    const int16_t moves[][3][2] = {
        {{100, 100}, {100, 100}, {-3000, 900}},    {{700, 100}, {100, 100}, {-3000, 1500}},
        {{700, -900}, {9000, 100}, {700, -900}},   {{-32768, 32767}, {100, 100}, {100, 100}},
        {{100, 100}, {100, 100}, {-3000, 900}},
    };
    for (const auto& m : moves) {
        a.x = m[0][0], a.y = m[0][1];
        b.x = m[1][0], b.y = m[1][1];
        c.x = m[2][0], c.y = m[2][1];
        update_occupancy_grids();
        uint8_t counted[sizeof occupancy_grid];
        std::memcpy(counted, occupancy_grid, sizeof counted);
        clear_occupancy_grids();
        update_occupancy_grids();
        EXPECT_EQ(std::memcmp(counted, occupancy_grid, sizeof counted), 0) << a.x << "," << b.x << "," << c.x;
    }
    EXPECT_EQ(occupancy_grid[1][5][5], 0);
}

TEST_F(OccupancyGrids, DrawsOneRandomNumberATickUntilAnOddOne)
{
    match_globals.grid_parity = 0;
    match_globals.random_state_a = 0x00000001u; // draws 0x100, 0x10000, 0x1000000, then an odd one
    const uint32_t draws[] = {0x00000100u, 0x00010000u, 0x01000000u, 0x00ED6AA7u};
    for (int tick = 0; tick < 4; ++tick) {
        EXPECT_EQ(match_globals.grid_parity, 0) << "tick " << tick;
        update_occupancy_grids();
        EXPECT_EQ(match_globals.random_state_a, draws[tick]) << "one draw on tick " << tick;
    }
    EXPECT_EQ(match_globals.grid_parity, 1);
    update_occupancy_grids();
    EXPECT_EQ(match_globals.random_state_a, 0x00ED6AA7u) << "once odd, no more draws";
}

} // namespace
