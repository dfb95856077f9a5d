// Contact geometry on the kit's data: the path search, flight times, leads,
// the jump-action test, the spoil and the kick-out timing.
#include "kit_fixture.h"

#include "match/game_maths.h"
#include "match/man_behaviours.h"
#include "players/actions.h"
#include "players/movement.h"

namespace {

class Contact : public KitMan {
protected:
    // Heights of the path, one a tick; the rest of the 500 stay on the ground.
    void path_heights(std::initializer_list<int32_t> h, int32_t x = 0, int32_t y = 0)
    {
        int k = 0;
        for (int32_t v : h) {
            predicted_ball_path.position[k][0] = x << 16;
            predicted_ball_path.position[k][1] = v << 16;
            predicted_ball_path.position[k][2] = y << 16;
            ++k;
        }
        for (; k < PREDICTED_STEPS; ++k) {
            predicted_ball_path.position[k][0] = x << 16;
            predicted_ball_path.position[k][1] = 0;
            predicted_ball_path.position[k][2] = y << 16;
        }
        forget_ball_prediction();
    }
    // The ticks on at which that ball meets his leap, and how many do.
    int32_t timed_fall(int32_t action, int32_t* passes)
    {
        int32_t at = -1;
        *passes = 0;
        for (int32_t s = 0; s < 260; ++s) {
            fall_ahead(s);
            if (test_ball_action(man, action, nullptr, 0)) {
                ++*passes;
                at = s;
            }
        }
        fall_ahead(at);
        return at;
    }
};

TEST_F(Contact, PathSearchFindsTheLastTickAboveAHeight)
{
    path_heights({100, 300, 500, 400, 200, 50});
    struct {
        int32_t h, a, b;
    } cases[] = {
        {500, 2, -1},  // an equal key at the top counts only for the first search
        {400, 3, 3},   // equal while falling: both take it
        {300, 1, 3},   // rising through it counts for the first search only
        {250, 3, 3},   // crossed between 400 and 200
        {600, -1, -1}, // never that high
    };
    for (auto c : cases) {
        EXPECT_EQ(find_sorted_index(c.h), c.a) << c.h;
        EXPECT_EQ(find_sorted_index_b(c.h), c.b) << c.h;
    }
}

// While the path's bounds are noted the answers are kept by height: each
// must be the search's own, asked again or for a height sharing its place,
// and a new path gives new answers.
TEST_F(Contact, PathSearchAnswersFollowANewPathWhileBoundsAreNoted)
{
    struct {
        int32_t h, a, b;
    } first[] = {{500, 2, -1}, {400, 3, 3}, {300, 1, 3}, {250, 3, 3}, {314, 3, 3}, {600, -1, -1}},
      second[] = {{500, 0, 0}, {400, 1, 1}, {300, 2, 2}, {250, 3, 3}, {314, 1, 1}, {600, 0, 0}};
    const auto check = [](const auto& cases, const char* path) {
        for (int pass = 0; pass < 2; ++pass)
            for (auto c : cases) {
                EXPECT_EQ(find_sorted_index(c.h), c.a) << path << " " << c.h << " pass " << pass;
                EXPECT_EQ(find_sorted_index_b(c.h), c.b) << path << " " << c.h << " pass " << pass;
            }
    };
    path_heights({100, 300, 500, 400, 200, 50});
    note_ball_path_bounds();
    check(first, "first");
    path_heights({700, 450, 300, 250, 100});
    note_ball_path_bounds();
    check(second, "second");
    forget_ball_path_bounds();
}

// A ball flying on as predicted moves its path up an entry a tick, and the
// answers kept from the tick before are moved with it. Each must be the
// search's own on the path as it stands: tick after tick of a kick, its
// bounces and a touch in flight, for heights in every place of the keeping.
TEST_F(Contact, PathSearchAnswersMovedWithAFlyingBallAreTheSearchedOnes)
{
    set_ball_ground_values(0);
    place_ball(0, 0);
    BallState& b = ball_state;
    b.flags = BALL_FREE;
    b.z = 5 * 65536;
    b.vx = 3 * 65536;
    b.vz = 24 * 65536;
    b.flight_flags = FLIGHT_MOVING;
    int moved = 0;
    for (int t = 0; t < 300; ++t) {
        if (t == 40) b.vx += 65536; // a touch in flight: a new path
        update_ball(&b, 1);
        note_ball_path_bounds();
        moved += ball_path_bounds.moved_from != 0;
        int32_t kept[64];
        for (int j = 0; j < 64; ++j) kept[j] = find_sorted_index(j * 23);
        forget_ball_path_bounds(); // now searched afresh
        for (int j = 0; j < 64; ++j) ASSERT_EQ(kept[j], find_sorted_index(j * 23)) << "tick " << t << " height " << j * 23;
    }
    EXPECT_GT(moved, 200);
}

TEST_F(Contact, LeadTimeGrowsWithDistanceAndElevation)
{
    EXPECT_EQ(lead_time(18, 1000), 38);
    EXPECT_GT(lead_time(18, 4000), lead_time(18, 1000));
    EXPECT_GT(lead_time(30, 1000), lead_time(18, 1000));
    EXPECT_EQ(lead_time(18, 0), 1);
}

TEST_F(Contact, KickLeadAimsShortOfAStandingManAndAheadOfARunner)
{
    PlayerSlot& mate = team_records[0].slots[7];
    mate.x = 3000, mate.y = 0, mate.facing = 0;
    int32_t dx, dy;
    kick_lead(man, &mate, &dx, &dy, 0, 0, 0);
    EXPECT_EQ(dx, 3000 - 512);
    EXPECT_EQ(dy, 0);
    mate.speed = 18;
    kick_lead(man, &mate, &dx, &dy, 0, 0, 0);
    EXPECT_EQ(dx, 3000 - 512);
    EXPECT_EQ(dy, fixed_cos(0, 18 * 3000 / 180)) << "led along his facing by speed x distance / 180";
    EXPECT_EQ(man->target_x, 3000 - 512);
    team_records[0].human_count = 1;
    kick_lead(man, &mate, &dx, &dy, 0, 0, 0);
    EXPECT_EQ(dy, 0) << "no lead for a human team";
}

TEST_F(Contact, ReceiverLeadOfAStandingReceiverIsHisCatchPoint)
{
    PlayerSlot& mate = team_records[0].slots[7];
    mate.x = 2000, mate.y = 500, mate.facing = 0;
    ball_state.x = 100 << 16, ball_state.y = 50 << 16;
    int16_t elevation = 18;
    int32_t dx, dy, p[3];
    receiver_lead(man, &mate, &elevation, &dx, &dy);
    const uint8_t to_thrower = static_cast<uint8_t>(vector_angle(man->x - mate.x, man->y - mate.y));
    get_limb_position(p, &mate, 41, animation_table[41].contact_frame, to_thrower, 0);
    EXPECT_EQ(dx, 2000 + p[0] - 100);
    EXPECT_EQ(dy, 500 + p[2] - 50);
    EXPECT_EQ(elevation, 18);
}

TEST_F(Contact, JumpActionTestAndItsPlan)
{
    man->facing = 64;
    // A ball falling straight down just ahead of him, timed to his leap.
    int32_t passes = 0;
    ASSERT_GE(timed_fall(ACT_MARK_UP, &passes), 0);
    EXPECT_EQ(test_ball_action(man, ACT_EMPTY_LEAP, nullptr, 1), 0) << "the empty leap has no row";
    EXPECT_EQ(test_ball_action(man, 40, nullptr, 1), 0) << "nor an action of no leap";
    man->man_flags = MAN_BUSY;
    EXPECT_EQ(test_ball_action(man, ACT_MARK_UP, nullptr, 1), 0) << "busy";
    man->man_flags = 0;
    ASSERT_EQ(test_ball_action(man, ACT_MARK_UP, nullptr, 0), 1);
    EXPECT_EQ(man->plan_active, 0u) << "no commit, no plan";
    ASSERT_EQ(test_ball_action(man, ACT_MARK_UP, nullptr, 1), 1);
    EXPECT_EQ(man->plan_active, 1u);
    EXPECT_EQ(man->plan_action, ACT_MARK_UP);
    EXPECT_EQ(man->plan_angle, 64);
    // The same ball far out to the side is beyond his reach.
    man->plan_active = 0;
    for (int k = 0; k < PREDICTED_STEPS; ++k) predicted_ball_path.position[k][0] = 9000 << 16;
    forget_ball_prediction();
    EXPECT_EQ(test_ball_action(man, ACT_MARK_UP, nullptr, 1), 0);
}

// A catching leap is chosen in the few ticks when the ball will come down to
// his hands as his leap tops out: chosen sooner he left the ground seconds
// early and rose without end. Going up, he takes the air word
// of his leap into his flags (the catch test looks for it) and is carried by
// his take-off motion.
TEST_F(Contact, ACatchingLeapIsTimedToTheBallAndLeavesTheGround)
{
    man->facing = 64;
    int32_t passes = 0;
    ASSERT_GE(timed_fall(ACT_MARK_UP, &passes), 0);
    EXPECT_GE(passes, 1);
    EXPECT_LE(passes, 34) << "only a leap's few ticks of hang meet the ball, not its whole fall";
    ASSERT_EQ(test_ball_action(man, ACT_MARK_UP, nullptr, 1), 1);
    EXPECT_GT(man->plan_vz, 0);
    EXPECT_LE(man->plan_vz, 24 * BALL_GRAVITY) << "a leap topping out at the ball, not a launch";
    EXPECT_GT(man->catch_offset[2], 256) << "his hands up, above his root";

    // Posted by the loose-ball contest, the leap keeps his facing (it took
    // the post's argument, which was 0: straight up the ground).
    ball_state.z = 3000 << 16;
    ball_state.landing_x = 120, ball_state.landing_y = 0;
    man->proposal_count = 0;
    loose_ball_contest(man);
    ASSERT_EQ(man->proposal_count, 1);
    EXPECT_EQ(man->proposals[0].action, ACT_MARK_UP);
    EXPECT_EQ(man->proposals[0].argument, 64);
    ASSERT_EQ(test_ball_action(man, ACT_MARK_UP, nullptr, 1), 1);
    man->action = ACT_MARK_UP;
    man->action_arg = man->facing;
    player_act(man);
    EXPECT_EQ(man->takeoff_flags, MAN2_CHEST_CATCH | MAN2_IN_AIR);
    EXPECT_EQ(man->facing, 64);
    int32_t frame = -1;
    for (int32_t f = 0; animation_table[219].events && animation_table[219].events[f] != 50; ++f)
        if (animation_table[219].events[f] == 17)
            frame = f;
    ASSERT_GE(frame, 0) << "the run-up's take-off";
    ball_state.z = 700 << 16;
    ball_state.vz = -15 << 16;
    fire_frame_event(man, 219, frame);
    EXPECT_EQ(man->man_flags2 & (MAN2_CHEST_CATCH | MAN2_IN_AIR), MAN2_CHEST_CATCH | MAN2_IN_AIR)
        << "in the air, a chest catch";
    auto fixed = [](int16_t whole, uint16_t frac) { return static_cast<int32_t>(static_cast<uint32_t>(whole) << 16 | frac); };
    EXPECT_EQ(man_step_x_fixed(man), fixed(man->velocity_x, man->velocity_x_frac));
    EXPECT_EQ(man_step_y_fixed(man), fixed(man->velocity_y, man->velocity_y_frac));
}

TEST_F(Contact, SpoilSendsTheBallToThePlanTarget)
{
    PlayerSlot& mate = team_records[0].slots[7];
    mate.x = 1000, mate.y = 1000;
    man->plan_target_man = &mate;
    ball_state.x = 0, ball_state.y = 0, ball_state.z = 600 << 16;
    ball_state.flight_flags = 0xFFFF;
    spoil_ball(man);
    EXPECT_GT(ball_state.vx, 0);
    EXPECT_EQ(ball_state.vx, ball_state.vy);
    EXPECT_EQ(ball_state.flight_flags, 0x383C | 0x0200);
    EXPECT_EQ(mate.action, ACT_RECEIVE_HANDBALL);
    EXPECT_EQ(mate.effort, 100);
    // It comes down at his height: step the flight until it passes him.
    BallState b = ball_state;
    int t = 0;
    while ((b.x >> 16) < 999 && t < 500) {
        b.x += b.vx, b.y += b.vy, b.z += b.vz - BALL_GRAVITY / 2, b.vz -= BALL_GRAVITY;
        ++t;
    }
    EXPECT_NEAR(b.z >> 16, 0, 40);
}

// The man the spoil sends the ball to runs for it from the same tick: his
// effort raised and his speed and motion set for it then, not a tick later.
TEST_F(Contact, TheSpoilsTargetManSetsOffAtOnce)
{
    match_globals.match_state = PLAY_ON;
    PlayerSlot& mate = team_records[0].slots[7];
    mate.team = &team_records[0];
    mate.side = 2;
    mate.x = 1000, mate.y = 1000;
    mate.top_speed = 30;
    mate.effort = 10;
    mate.facing = 64;
    mate.wanted_facing = 64;
    mate.move_dx = 3000, mate.move_dy = 0; // his run, along his facing
    mate.path_speed = 0;
    mate.velocity_x = mate.velocity_y = 0;
    man->plan_target_man = &mate;
    ball_state.x = 0, ball_state.y = 0, ball_state.z = 600 << 16;
    spoil_ball(man);
    EXPECT_EQ(mate.effort, 100);
    EXPECT_GT(mate.path_speed, 10) << "the speed of his new effort";
    EXPECT_GT(mate.velocity_x, 0) << "on his way";
    EXPECT_EQ(mate.velocity_y, 0);
}

TEST_F(Contact, KickOutSlackOnlyInTheKickOutStates)
{
    man->top_speed = 30;
    EXPECT_EQ(kick_out_slack(man, 5000, 0), 0);
    match_globals.match_state = KICK_OUT_FORMING_PLAN_1;
    match_globals.controlled_man_a = man;
    const int32_t slack = kick_out_slack(man, 5000, 0);
    EXPECT_NE(slack, 0);
    EXPECT_EQ(match_globals.kick_out_spot_x, 5000);
    // A side-1 man runs to the mirrored spot; a top speed of 0 still answers.
    man->side = 1;
    man->top_speed = 0;
    kick_out_slack(man, 5000, 300);
    EXPECT_EQ(match_globals.kick_out_spot_x, 5000);
    EXPECT_EQ(match_globals.kick_out_spot_y, 300);
    match_globals.match_state = KICK_OUT_FORMING_PLAN_4;
    match_globals.kick_out_spot_x = 7;
    kick_out_slack(man, 1000, 0);
    EXPECT_EQ(match_globals.kick_out_spot_x, 7) << "65 stores nothing";
}

TEST_F(Contact, LeadTargetsNeedTheMansOwnSlapsAndARow)
{
    PlayerSlot& bench = team_records[0].slots[19];
    bench.number = 19, bench.team = &team_records[0];
    EXPECT_EQ(evaluate_lead_targets(&bench), -1);
    EXPECT_EQ(evaluate_lead_targets(man), -1) << "no slap candidates";
    // Another man's slaps are not his.
    slap_candidates[candidate_index(man) + 1][0].valid = 1;
    EXPECT_EQ(evaluate_lead_targets(man), -1);
}

} // namespace

namespace {

TEST_F(Contact, LeadTargetsPickTheMateClearOfOpponents)
{
    man->x = 0, man->y = 0, man->facing = 64;
    ContactCandidate& slap = slap_candidates[candidate_index(man)][0];
    slap.valid = 1, slap.ticks = 5, slap.animation = 49; // forward
    for (int k = 0; k < PREDICTED_STEPS; ++k) {
        predicted_ball_path.position[k][0] = 100 << 16;
        predicted_ball_path.position[k][1] = 300 << 16;
        predicted_ball_path.position[k][2] = 0;
    }
    forget_ball_prediction();
    PlayerSlot& near_opp = team_records[0].slots[5];
    PlayerSlot& clear = team_records[0].slots[6];
    PlayerSlot& busy = team_records[0].slots[8];
    PlayerSlot& opponent = team_records[1].slots[3];
    for (PlayerSlot* m : {&near_opp, &clear, &busy}) m->team = &team_records[0], m->side = 2;
    opponent.side = 1;
    near_opp.x = 2000, near_opp.y = 0;
    clear.x = 3000, clear.y = 500;
    busy.x = 2500, busy.y = 0, busy.busy_flag = 1;
    opponent.x = 2100, opponent.y = 0;
    PlayerSlot* men[] = {man, &near_opp, &busy, &opponent};
    match_globals.active_men_count = 4;
    for (int i = 0; i < 4; ++i) match_globals.active_men[i] = men[i];
    EXPECT_EQ(evaluate_lead_targets(man), 0) << "one pair, and it gains ground";
    match_globals.active_men[4] = &clear;
    match_globals.active_men_count = 5;
    EXPECT_EQ(evaluate_lead_targets(man), 1) << "the second pair's mate stands clear";
    man->excluded = 1;
    EXPECT_EQ(evaluate_lead_targets(man), -1);
}

} // namespace
