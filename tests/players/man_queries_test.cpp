#include "men_fixture.h"

#include "match/formation.h"
#include "players/locomotion.h"
#include "players/man_queries.h"
#include "league/league_data.h"
#include "players/movement.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace {

class ManQueriesTest : public MenTest {
protected:
    // The man at the origin runs up the ground into o running down it, 100
    // ahead of him.
    static void runners_meet(PlayerSlot* a, PlayerSlot* o)
    {
        place(a, 0, 0, 0);
        place(o, 0, 100, 128);
        a->primary_animation = o->primary_animation = ANIM_RUN;
        a->speed = o->speed = 20;
        a->target_x = 0;
        a->target_y = 3000;
    }
};

TEST_F(ManQueriesTest, NearestSearchesAndTies)
{
    list_active_men(1);
    PlayerSlot* a = man(0, 0);
    match_globals.active_men_count = 1;
    EXPECT_EQ(nearest_player(a), a) << "alone: himself";
    EXPECT_EQ(nearest_opponent(a), a);
    list_active_men(3);
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 3; ++i) place(man(t, i), 5000 + 1000 * i, 5000 * t);
    place(a, 0, 0);
    place(man(0, 1), 100, 0);
    place(man(0, 2), -100, 0); // as near, later in the list
    EXPECT_EQ(nearest_player(a), man(0, 1));
    place(man(1, 2), 0, 300);
    place(man(1, 0), 300, 0);
    EXPECT_EQ(nearest_opponent(a), man(1, 0));
}

TEST_F(ManQueriesTest, AheadAndBehind)
{
    PlayerSlot* a = man(0, 0);
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 18; ++i) place(man(t, i), 10000 + 500 * i, 8000 * t);
    place(a, 0, 0, 64); // facing +x
    place(man(0, 1), 100, 20);  // ahead, a little to his left (at a smaller angle than his facing)
    place(man(1, 1), -100, 0);  // behind: the second half of the list is never searched ahead
    int32_t side = 99;
    EXPECT_EQ(nearest_player_ahead(a, &side), man(0, 1));
    EXPECT_EQ(side, -1) << "facing less the way to him 0 or more: -1, round him the way he stands";
    place(man(0, 1), 100, -20);
    nearest_player_ahead(a, &side);
    EXPECT_EQ(side, 1);
    place(man(0, 1), 170, 0);
    EXPECT_EQ(nearest_player_ahead(a, &side), nullptr) << "outside 169";
    EXPECT_EQ(nearest_player_behind(a), man(1, 1));
    // A man in the air does not meet men on the ground behind him.
    a->z = 85;
    EXPECT_EQ(nearest_player_behind(a), nullptr);
    man(1, 1)->z = 90;
    EXPECT_EQ(nearest_player_behind(a), man(1, 1));
}

// Men off the ground are not run into: seated on the bench 256 apart, each
// would put a runner back 180, and one who came round behind their row could
// never pass between them.
TEST_F(ManQueriesTest, MenOffTheGroundAreNotRunInto)
{
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 18; ++i) place(man(t, i), 10000 + 500 * i, 8000 * t);
    PlayerSlot* a = man(1, 0); // of the other team: the bench men are in the searched half
    PlayerSlot* seated[] = {man(0, 1), man(0, 2)};
    place(seated[0], -128, 0, 0);
    place(seated[1], 128, 0, 0);
    for (PlayerSlot* b : seated) {
        b->busy_flag = 1;
        b->primary_animation = 196;
    }
    struct Case {
        int16_t y;
        uint8_t facing;
        uint32_t anim;
    } cases[] = {{-100, 0, ANIM_RUN}, {100, 128, ANIM_RUN}, {100, 0, ANIM_BACKSTEP}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from y " << c.y << " facing " << int(c.facing));
        place(a, 0, c.y, c.facing);
        a->primary_animation = c.anim;
        a->speed = 20;
        a->target_x = 0;
        a->target_y = static_cast<int16_t>(-20 * c.y);
        int32_t side = 0;
        EXPECT_EQ(nearest_player_ahead(a, &side), nullptr);
        EXPECT_EQ(nearest_player_behind(a), nullptr);
        EXPECT_FALSE(decide_bump(a));
        EXPECT_EQ(a->x, 0);
        EXPECT_EQ(a->y, c.y) << "not put back";
    }
    // Back on the ground, the same man is met.
    seated[0]->busy_flag = 0;
    place(a, 0, -100, 0);
    a->primary_animation = ANIM_RUN;
    int32_t side = 0;
    EXPECT_EQ(nearest_player_ahead(a, &side), seated[0]);
}

// The kept places give every man inside a search's box, whatever moved him
// since they were kept, and name him by his place in the list.
TEST_F(ManQueriesTest, TheBandsHoldEveryManInABox)
{
    struct Kept {
        Kept() { keep_men_bands(true); }
        ~Kept() { keep_men_bands(false); }
    } kept;
    // Men on a wide grid, with some at the ends of the 16-bit ground.
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 18; ++i) place(man(t, i), -30000 + 3500 * i, -30000 + 30000 * t + 700 * i);
    place(man(0, 3), 32767, 32767);
    place(man(1, 4), -32768, -32768);
    place(man(1, 5), 1023, 0);
    place(man(1, 6), 1024, 0);
    const auto inside = [](int32_t x, int32_t y, int32_t r) {
        uint64_t in = 0;
        for (int i = 0; i < match_globals.active_men_count; ++i) {
            const PlayerSlot* o = match_globals.active_men[i];
            if (std::abs(o->x - x) <= r && std::abs(o->y - y) <= r) in |= uint64_t{1} << i;
        }
        return in;
    };
    struct Box {
        int32_t x, y, r;
    } boxes[] = {{0, 0, 169},     {1000, 0, 30},    {1030, 0, 10},   {3024, 0, 100}, {32767, 32767, 2561},
                 {-32768, -32768, 4096}, {-12500, 3500, 2561}, {6000, -26000, 1500},
                 {-5500, -25100, 300},   {1500, 6300, 300}};
    const auto check_boxes = [&](const char* when) {
        for (const Box& b : boxes) {
            const uint64_t in = inside(b.x, b.y, b.r), given = men_maybe_within(b.x, b.y, b.r);
            EXPECT_EQ(in & ~given, 0u) << "box at " << b.x << ", " << b.y << " " << when;
            EXPECT_LE(std::popcount(given), std::popcount(in) + 3) << "a few others at most";
        }
    };
    check_boxes("as made");
    // Pushed across a band's edge, a man is found where he went.
    push_man(man(1, 5), man(1, 6), 64, 2000);
    ASSERT_NEAR(man(1, 5)->x, 3024, 2);
    check_boxes("after a push");
    // Two records swapped whole, as an interchange swaps the man coming on
    // with the man going off: each place follows the man now standing in it,
    // though his record came from the other's.
    std::swap(*man(0, 7), *man(1, 9));
    note_man_moved(man(0, 7));
    note_man_moved(man(1, 9));
    ASSERT_EQ(man(0, 7)->x, 1500);
    check_boxes("after two records swapped");
    // The list turned round, the places follow it.
    std::reverse(match_globals.active_men, match_globals.active_men + match_globals.active_men_count);
    forget_men_bands();
    check_boxes("with the list turned round");
    // A box wider than the bands reach, or not on the ground, gives every man.
    const uint64_t every = (uint64_t{1} << match_globals.active_men_count) - 1;
    EXPECT_EQ(men_maybe_within(0, 0, 5000), every);
    EXPECT_EQ(men_maybe_within(40000, 0, 10), every);
}

TEST_F(ManQueriesTest, AnimationPredicates)
{
    struct Case {
        uint32_t anim;
        bool (*pred)(const PlayerSlot*);
        bool expected;
    } cases[] = {
        {0, is_standing_anim, true},        {218, is_standing_anim, true},   {219, is_standing_anim, false},
        {176, is_standing_anim, true},      {312, is_walking_backwards, true}, {147, is_walking_backwards, false},
        {143, is_kick_along_ground, true},  {241, is_picking_up, true},      {62, is_running_slap, true},
        {63, is_running_slap, false},       {373, is_sidestepping, true},    {309, is_fight_move, true},
        {310, is_fight_move, false},        {24, is_kicking, true},          {25, is_kicking, false},
    };
    PlayerSlot* m = man(0, 0);
    for (const Case& c : cases) {
        m->primary_animation = c.anim;
        EXPECT_EQ(c.pred(m), c.expected) << c.anim;
    }
    m->primary_animation = 332;
    EXPECT_FALSE(is_jumpspoil_contact(m));
    m->man_flags = MAN_AIRBORNE;
    EXPECT_TRUE(is_jumpspoil_contact(m));
}

// Every animation number and a few far beyond: standing exactly for 0, 5, 82,
// 121-123, 176 and 194-218.
TEST_F(ManQueriesTest, StandingAnimationsByNumber)
{
    PlayerSlot* m = man(0, 0);
    for (uint32_t a : {0u, 5u, 82u, 121u, 123u, 176u, 194u, 218u}) {
        m->primary_animation = a;
        EXPECT_TRUE(is_standing_anim(m)) << a;
    }
    int standing = 0;
    for (uint32_t a = 0; a < 1024; ++a) {
        m->primary_animation = a;
        standing += is_standing_anim(m);
    }
    for (uint32_t a : {256u + 5u, 512u, 0x80000000u, 0xffffffffu}) {
        m->primary_animation = a;
        standing += is_standing_anim(m);
    }
    EXPECT_EQ(standing, 1 + 1 + 1 + 3 + 1 + 25);
}

TEST_F(ManQueriesTest, BlowStillComingUntilItsStrikeFrame)
{
    PlayerSlot* a = man(0, 0);
    PlayerSlot* o = man(1, 0);
    a->fight_opponent = o;
    give_row(301, 60);
    const int32_t strike = strike_frame(301);
    uint8_t script[256];
    const int n = animation_script(301, script);
    ASSERT_GT(n, strike);
    EXPECT_EQ(script[strike], '&');
    EXPECT_NE(script[strike + 1], '&') << "the last of the first run";
    o->primary_animation = 301;
    o->primary_position = strike * 65536;
    EXPECT_TRUE(is_hit_by_blow(a));
    o->primary_position = (strike + 1) * 65536;
    EXPECT_FALSE(is_hit_by_blow(a));
    o->primary_animation = ANIM_STAND;
    o->primary_position = 0;
    EXPECT_FALSE(is_hit_by_blow(a));
}

TEST_F(ManQueriesTest, BallTouchStaysOnceMade)
{
    PlayerSlot* m = man(0, 0);
    match_globals.ball_spot_x = 1000;
    place(m, 1043, 1000);
    m->primary_animation = ANIM_STAND;
    EXPECT_FALSE(check_ball_touch(m));
    place(m, 1042, -42);
    m->primary_animation = ANIM_RUN;
    EXPECT_FALSE(check_ball_touch(m)) << "running";
    m->primary_animation = 200; // an idle
    EXPECT_TRUE(check_ball_touch(m));
    place(m, 9000, 9000);
    EXPECT_TRUE(check_ball_touch(m));
}

TEST_F(ManQueriesTest, FreeSpotOnTheCentreSquare)
{
    static FormationSpots spots{};
    spots.spot[5] = {0, 100};
    spots.spot[6] = {-3000, 7000};
    spots.spot[7] = {2000, -1000};
    team_records[0].formation_spots = &spots;
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 18; ++i) {
            place(man(t, i), 20000, 10000 + 100 * i);
            man(t, i)->proposal_count = 0;
        }
    PlayerSlot* m = man(0, 5);
    run_to_free_boundary_spot(m);
    ASSERT_EQ(m->proposal_count, 1);
    EXPECT_EQ(m->proposals[0].action, ACT_MOVE_TO_POINT);
    EXPECT_EQ(m->proposals[0].x, 0);
    EXPECT_EQ(m->proposals[0].y, 6144);
    EXPECT_EQ(m->proposals[0].priority, 255);
    // Taken: along the edge.
    man(1, 3)->target_x = 100;
    man(1, 3)->target_y = 6100;
    man(1, 4)->target_x = 384;
    man(1, 4)->target_y = 6144;
    m->proposal_count = 0;
    run_to_free_boundary_spot(m);
    EXPECT_EQ(m->proposals[0].x, 768);
    EXPECT_EQ(m->proposals[0].y, 6144);
    // Outside the square: his own spot.
    PlayerSlot* o = man(0, 6);
    run_to_free_boundary_spot(o);
    EXPECT_EQ(o->proposals[0].action, ACT_RUN_TO_SPOT);
    EXPECT_EQ(o->proposals[0].x, -3000);
    // The x edge: y snapped to 384s.
    PlayerSlot* p = man(0, 7);
    run_to_free_boundary_spot(p);
    EXPECT_EQ(p->proposals[0].x, 6144);
    EXPECT_EQ(p->proposals[0].y, -768);
}

TEST_F(ManQueriesTest, BumpsSeparateTheMen)
{
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 18; ++i) place(man(t, i), -21000 + 2000 * i, 10000 * t);
    PlayerSlot* a = man(0, 0);
    PlayerSlot* o = man(0, 1);
    // A man backing into another pushes him away.
    place(a, 0, 0, 0);
    place(o, 0, -100, 0);
    a->primary_animation = ANIM_BACKSTEP;
    EXPECT_FALSE(decide_bump(a));
    EXPECT_EQ(o->x, 0);
    EXPECT_EQ(o->y, -180);
    EXPECT_EQ(o->blocked, 1u);
    // Two runners meet: both pushed apart, true.
    runners_meet(a, o);
    EXPECT_TRUE(decide_bump(a));
    EXPECT_LT(a->y, 0) << "the man steps back";
    EXPECT_NEAR(vector_length(o->x - a->x, o->y - a->y), 180, 1) << "O 180 beyond him";
    // A runner into a standing man bounces back off him, unless the man is a
    // team-mate standing or walking: he steps aside off the runner's line,
    // so a man whose own spot lies beyond him (a tight line-up) gets there.
    struct Standing {
        bool opponent;
        uint32_t arrived;
        uint32_t animation;
        bool gives_way;
    } standing[] = {{true, 1, ANIM_STAND, false},
                    {true, 0, ANIM_STAND, false},
                    {false, 0, ANIM_STAND, true},
                    {false, 1, ANIM_STAND, true},
                    {false, 0, ANIM_WALK, true}};
    PlayerSlot* s = man(0, 2);
    const uint8_t own_side = s->side;
    for (const Standing& c : standing) {
        s->side = c.opponent ? static_cast<uint8_t>(3 - a->side) : a->side;
        place(a, 0, 0, 0);
        place(s, 0, 100, 0);
        place(o, 5000, 5000, 0);
        a->primary_animation = ANIM_RUN;
        a->speed = 20;
        a->target_x = 0;
        a->target_y = 3000;
        s->primary_animation = c.animation;
        s->speed = c.animation == ANIM_WALK ? 4 : 0;
        s->arrived = c.arrived;
        a->separation_side = 0;
        s->blocked = 0;
        EXPECT_FALSE(decide_bump(a));
        EXPECT_EQ(s->blocked, 1u);
        if (c.gives_way) {
            EXPECT_EQ(a->y, 0) << "the runner keeps his way, animation " << c.animation;
            EXPECT_NEAR(vector_length(s->x - a->x, s->y - a->y), 180, 1);
            EXPECT_GT(int_abs(s->x), 100) << "off the runner's line";
        } else {
            EXPECT_EQ(a->y, 100 - 180) << "opponent " << c.opponent << " arrived " << c.arrived;
            EXPECT_EQ(s->y, 100);
        }
    }
    s->side = own_side;
    place(s, -21000 + 2000 * 2, 0);
    // Standing men and officials take no part.
    a->primary_animation = ANIM_STAND;
    place(a, 0, 0, 0);
    EXPECT_FALSE(decide_bump(a));
    EXPECT_EQ(a->y, 0);
}

} // namespace

namespace {

// A man a little to one side of the runner's line goes off on that side. A
// team-mate steps aside: pushed across it, he would walk back over it to his
// own spot and meet the runner again, and two men whose line-up spots lie past
// each other would go round each other for good. An opponent running into him
// is pushed round him the same way: pushed back across the line at every
// bump, he met the runner chest to chest again and again, and two men bound
// for places past each other leaned on each other for a minute.
TEST_F(ManQueriesTest, AManInTheWayGoesOffOnHisOwnSideOfTheLine)
{
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 18; ++i) place(man(t, i), -21000 + 2000 * i, 10000 * t);
    PlayerSlot* a = man(0, 0);
    PlayerSlot* s = man(0, 1);
    const uint8_t own_side = s->side;
    for (const bool opponent : {false, true})
        for (const int32_t offset : {20, -20, 60, -60}) {
            place(a, 0, 0, 0);
            place(s, offset, 120, 128);
            a->primary_animation = ANIM_RUN;
            a->speed = 20;
            a->target_x = 0;
            a->target_y = 3000;
            a->separation_side = 0;
            s->side = opponent ? static_cast<uint8_t>(3 - a->side) : a->side;
            s->primary_animation = opponent ? ANIM_RUN : ANIM_WALK;
            s->speed = opponent ? 10 : 4;
            EXPECT_EQ(decide_bump(a), opponent);
            // Across the runner's way, from where the bump left the runner.
            const int32_t off = s->x - a->x;
            EXPECT_GT(off * offset, 0) << "opponent " << opponent << ", offset " << offset << ": he stays on his side, at "
                                       << off;
            EXPECT_GT(int_abs(off), opponent ? int_abs(offset) : 100)
                << "opponent " << opponent << ", offset " << offset << ": farther off the runner's way";
            if (!opponent) {
                EXPECT_EQ(a->y, 0) << "the runner keeps his way, offset " << offset;
            }
        }
    s->side = own_side;
}

// A team-mate the avoidance has stopped short of his place is giving way
// already: run into at the runner's shoulder, he keeps the point he was
// stopped at and the runner is pushed round him: stepped aside, he would be
// carried back off it past the runner, walk up again past him at his
// shoulder and knock him back in turn, and two men bound for places side by
// side would never stand at them together. Right in the runner's way, with a
// man where the push round him would put the runner, or not giving way, he
// steps aside.
TEST_F(ManQueriesTest, AManGivingWayIsPassedAtHisShoulder)
{
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 18; ++i) place(man(t, i), -21000 + 2000 * i, 10000 * t);
    PlayerSlot* a = man(0, 0);
    PlayerSlot* s = man(0, 1);
    PlayerSlot* w = man(0, 2);
    struct Case {
        const char* what;
        int16_t x, y;      // the team-mate, the runner at the origin running up the ground
        uint32_t avoiding; // stopped short by the avoidance
        bool man_beyond;   // another man standing behind the runner's other shoulder
        bool steps_aside;
    } cases[] = {
        {"giving way at his shoulder", 120, 80, 1, false, false},
        {"giving way at his other shoulder", -120, 80, 1, false, false},
        {"giving way right in his way", 20, 120, 1, false, true},
        {"giving way, no way round him", 120, 80, 1, true, true},
        {"at his shoulder, not giving way", 120, 80, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        place(a, 0, 0, 0);
        place(s, c.x, c.y, 64);
        if (c.man_beyond)
            place(w, -150, -40, 64);
        else
            place(w, -21000 + 2000 * 2, 0);
        a->primary_animation = ANIM_RUN;
        a->speed = 20;
        a->target_x = 0;
        a->target_y = 3000;
        a->separation_side = 0;
        a->held_back_nearest = 0;
        s->primary_animation = w->primary_animation = ANIM_STAND;
        s->speed = 0;
        s->arrived = 1;
        s->avoiding = c.avoiding;
        EXPECT_FALSE(decide_bump(a));
        if (c.steps_aside) {
            EXPECT_EQ(a->x, 0);
            EXPECT_EQ(a->y, 0) << "the runner keeps his way";
            EXPECT_NE(s->x, c.x) << "stepped aside";
        } else {
            EXPECT_EQ(s->x, c.x);
            EXPECT_EQ(s->y, c.y) << "kept the point he was stopped at";
            EXPECT_NEAR(vector_length(a->x - s->x, a->y - s->y), 180, 1) << "the runner pushed off him";
            EXPECT_LT(a->x * c.x, 0) << "round him, on the runner's own side";
        }
    }
    place(w, -21000 + 2000 * 2, 0);
}

TEST_F(ManQueriesTest, CrossingRunnersEaseTowardsTheCapAtEveryAngle)
{
    static league_player quick{};
    set_player_i32(&quick, 64, 65536); // acceleration 1.0 a tick
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 18; ++i) place(man(t, i), -21000 + 2000 * i, 10000 * t);
    PlayerSlot* a = man(0, 0);
    PlayerSlot* o = man(0, 1);
    a->person = o->person = &quick;
    struct Case {
        int o_facing;
        int speed, expected; // whole units a tick
    } cases[] = {
        {0, 60, 55},  // the same way: band 5 eases by 5
        {40, 60, 57}, // band 3, beyond the three-entry table: the same cap of 40
        {64, 60, 59}, // band 1
        {80, 60, 60}, // band 0: unchanged
        {96, 60, 61}, // band -1: a step away from the cap
        {128, 39, 36},// band -3, from under the cap: down
    };
    for (const Case& c : cases) {
        place(a, 0, 0, 0);
        place(o, 0, 100, c.o_facing);
        a->primary_animation = o->primary_animation = ANIM_RUN;
        set_man_speed_fixed(a, c.speed * 65536);
        set_man_speed_fixed(o, 20 * 65536);
        a->separation_side = 0;
        decide_bump(a);
        EXPECT_EQ(a->speed, c.expected) << "facing " << c.o_facing;
    }
    place(a, 0, 0, 0);
    place(o, 0, 100, 128);
    set_man_speed_fixed(a, 2 * 65536);
    decide_bump(a);
    EXPECT_EQ(a->speed, 0) << "never below 0";
}

} // namespace

namespace {

// An opponent run into in open play holds it against the runner, once each
// time they come together: not every tick they stay on each other (a pair
// leaning on each other for a second would be a feud), and not for a
// team-mate or at a stoppage.
TEST_F(ManQueriesTest, AnOpponentRunIntoHoldsItOncePerComingTogether)
{
    PlayerSlot* a = man(0, 0);
    PlayerSlot* o = man(1, 0);
    PlayerSlot* mate = man(0, 1);
    PlayerSlot* far = man(1, 1);
    match_globals.active_men[0] = o;
    match_globals.active_men[1] = mate;
    match_globals.active_men[2] = a;
    match_globals.active_men[3] = far;
    match_globals.active_men_count = 4;
    place(far, 9000, 9000);
    place(mate, -9000, -9000);
    o->confidence = 60;
    const auto run_in = [&](PlayerSlot* into, uint8_t state) {
        match_globals.match_state = state;
        runners_meet(a, into);
        a->separation_side = 0;
        return decide_bump(a);
    };
    const auto part = [&] {
        place(o, 0, 2000, 128);
        decide_bump(a);
    };
    ASSERT_TRUE(run_in(o, PLAY_ON));
    const int32_t first = grudge(o, a);
    EXPECT_GT(first, 0);
    EXPECT_EQ(first, o->confidence / 10) << "a light contact: a tenth of his confidence";
    EXPECT_EQ(grudge(a, o), 0) << "the runner holds nothing";
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(run_in(o, PLAY_ON));
    EXPECT_EQ(grudge(o, a), first) << "still on him: the same coming together";
    part();
    ASSERT_TRUE(run_in(o, PLAY_ON));
    EXPECT_GT(grudge(o, a), first) << "parted and run into again";
    const int32_t second = grudge(o, a);
    part();
    ASSERT_TRUE(run_in(o, OUT_OF_BOUNDS));
    EXPECT_EQ(grudge(o, a), second) << "jostling at a stoppage is no contact";
    place(o, 9000, -9000);
    ASSERT_TRUE(run_in(mate, PLAY_ON));
    EXPECT_EQ(grudge(mate, a), 0) << "a team-mate";
}

} // namespace

namespace {

// A runner whose target lies straight beyond a man standing in his way: each
// bump puts him back on the same spot behind the man, where a taker sent for
// a ball lying beyond the man on the mark would stand for good. Come no
// nearer his target for two seconds, he goes round the man on his target's
// side and on to it; until then he is put straight back. His gait may leave
// him out of the man's reach for a tick now and then (a step that does not
// carry him in): the pushes after it are still the one hold. A hold that
// ended long ago is not one with the next, nor is a runner held who makes
// way (the man in his way giving ground). A target within a body's spacing
// of the man he could not reach round him either, and he is not sent round.
TEST_F(ManQueriesTest, ARunnerHeldByAManStandingInHisWayGoesRoundHim)
{
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 18; ++i) place(man(t, i), -21000 + 2000 * i, 10000 * t);
    PlayerSlot* a = man(0, 0);
    // An opponent (a team-mate steps aside), in the half of the list that
    // is searched ahead.
    PlayerSlot* o = man(0, 1);
    const uint8_t own_side = o->side;
    o->side = static_cast<uint8_t>(3 - a->side);
    // What the runner's gait does each tick.
    enum Gait {
        STEADY,       // a step into the man's reach every tick
        STALLS_1_26,  // one tick in 26 his step leaves him out of reach
        STALLS_1_2,   // every other tick
        AWAY_A_WHILE, // held ticks 0 to 99, elsewhere from 100 to 355 (the tick's low byte as at 99), held again
        MAN_GIVES,    // the man in his way gives a unit of ground a tick
    };
    struct Case {
        int16_t target_x, target_y;
        int side;         // the way he goes round: 1 by +x, -1 by -x, 0 not at all
        Gait gait;
        int turns_from;   // the first tick he may be turned round the man (-1: not at all)
    } cases[] = {
        {0, 3000, 1, STEADY, 124},      {40, 3000, 1, STEADY, 124},     {-40, 3000, -1, STEADY, 124},
        {0, 200, 0, STEADY, -1},        {0, 3000, 1, STALLS_1_26, 124}, {0, 3000, 1, STALLS_1_2, 124},
        {0, 3000, 1, AWAY_A_WHILE, 356 + 124}, {0, 3000, 0, MAN_GIVES, -1},
    };
    for (const Case& c : cases) {
        static const char* const gaits[] = {"steady", "stalls one tick in 26", "stalls every other tick",
                                            "away a while", "the man gives ground"};
        SCOPED_TRACE(testing::Message() << "target " << c.target_x << "," << c.target_y << ", " << gaits[c.gait]);
        place(a, 0, 100 - 180, 0); // up against him
        place(o, 0, 100, 128);
        o->primary_animation = ANIM_STAND;
        a->primary_animation = ANIM_RUN;
        a->speed = 20;
        a->target_x = c.target_x;
        a->target_y = c.target_y;
        a->separation_side = 0;
        a->held_back_nearest = 0;
        int held = 0; // ticks put back on the spot of the tick before
        int32_t at_x = a->x, at_y = a->y;
        int32_t abreast_x = 0; // where he came level with the man
        int turned = -1;       // the tick he was first put off the straight line behind the man
        for (int tick = 0; tick < 600; ++tick) {
            ++match_globals.tick_counter_a;
            if (c.gait == AWAY_A_WHILE && tick >= 100 && tick <= 356) {
                // Off where nobody stands, then back up against him.
                a->x = static_cast<int16_t>(tick < 356 ? 9000 : 0);
                a->y = static_cast<int16_t>(tick < 356 ? -9000 : 100 - 180);
                at_x = a->x, at_y = a->y;
                if (tick < 356) continue;
            }
            if (c.gait == MAN_GIVES) o->y = static_cast<int16_t>(o->y + 1);
            // He runs a tick straight at his target, facing it, and meets
            // whoever is in his way: unless this is a tick his step stalls.
            const bool stalls = (c.gait == STALLS_1_26 && tick % 26 == 25) || (c.gait == STALLS_1_2 && tick % 2 == 1);
            const auto h = static_cast<uint8_t>(vector_angle(a->target_x - a->x, a->target_y - a->y));
            a->facing = h;
            if (!stalls) {
                a->x = static_cast<int16_t>(a->x + fixed_sin(h, 20));
                a->y = static_cast<int16_t>(a->y + fixed_cos(h, 20));
            }
            decide_bump(a);
            if (a->x == at_x && a->y == at_y) ++held;
            if (turned < 0 && c.target_x == 0 && a->y < o->y && int_abs(a->x) > 8) turned = tick;
            if (at_y < o->y && a->y >= o->y) abreast_x = a->x;
            at_x = a->x, at_y = a->y;
            if (c.gait == STEADY && tick == 120) {
                EXPECT_EQ(held, 121) << "put back on one spot behind him for the first two seconds";
                EXPECT_LT(a->y, o->y);
            }
        }
        if (c.target_x == 0 && c.turns_from < 0) {
            EXPECT_EQ(turned, -1) << "never sent round him";
        } else if (c.target_x == 0) {
            EXPECT_TRUE(turned >= c.turns_from && turned <= c.turns_from + 2) << "sent round him at tick " << turned;
        }
        if (c.side == 0) {
            if (c.gait == STEADY) {
                EXPECT_EQ(held, 600) << "still pressing on behind him";
            }
            continue;
        }
        if (c.turns_from + 200 > 600) continue; // not yet round him and on
        EXPECT_GT(a->y, o->y + 180) << "past him, at " << a->x << "," << a->y;
        EXPECT_GT(abreast_x * c.side, 100) << "round him on his target's side";
        EXPECT_LT(int_abs(a->x - c.target_x) + int_abs(a->y - c.target_y), 40) << "at his target";
        EXPECT_EQ(o->x, 0) << "the man who stands is not moved off";
        EXPECT_EQ(o->y, 100);
    }
    o->side = own_side;
}

} // namespace
