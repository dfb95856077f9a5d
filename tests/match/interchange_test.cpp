/*
 * Checks how a team swaps a ground man for a bench man during play. A pair is queued with
 * find_interchange_partner, then calls of update_interchanges move it on: the man going off is
 * sent to his replacement's bench spot, and once he has arrived there and faces the right way the
 * two slots trade their men. run_interchanges is tested separately, as the check that both benches
 * are ready. The tests work on the shared team_records and match_globals, which the fixture sets
 * up again before each one.
 */
#include "match/interchange.h"
#include "match/match_flow.h"
#include "match/match_hooks.h"
#include "two_teams.h"

#include <gtest/gtest.h>

namespace {

class Interchange : public ::testing::Test {
protected:
    void SetUp() override
    {
        set_up_two_teams(22);
        list_active_men(22);
        clear_match_hooks();
        match_globals.interchange_count = 4;
        match_globals.match_state = PLAY_ON;
        reset_interchange_queues();
        for (TeamRecord& t : team_records) {
            // 255 names no slot, so nobody is held back as a key man until a test puts a slot
            // number here.
            for (int i = 0; i < 4; ++i)
                t.key_men[i] = 255;
            // On a bench slot this flag means that the man is parked there and can come on;
            // find_interchange_partner refuses him once it is cleared.
            for (int n = FIRST_BENCH_SLOT; n < TEAM_SLOTS; ++n)
                t.slots[n].busy_flag = 1;
        }
    }
    // CarriedOutAtTheBenchSpot leaves a hook that writes through a pointer to one of its locals,
    // so the hooks must go before another test runs.
    void TearDown() override { clear_match_hooks(); }
    static TeamRecord& home() { return team_records[0]; }
    static PlayerSlot& man(int n) { return home().slots[n]; }
};

TEST_F(Interchange, QueueTestsRefuseTheBenchNumbersButTwentyTwo)
{
    struct Case {
        uint8_t number;
        int32_t allowed;
    };
    // 18 to 21 and 23 are refused but 22 is let through, so the rule is not a plain cut at the
    // first bench number.
    const Case cases[] = {{0, 1}, {17, 1}, {18, 0}, {19, 0}, {20, 0}, {21, 0}, {22, 1}, {23, 0}};
    for (const Case c : cases) {
        PlayerSlot probe = man(0);
        probe.number = c.number;
        EXPECT_EQ(can_queue_interchange(&probe), c.allowed) << int(c.number);
    }
    match_globals.men_per_team = 24;
    PlayerSlot& twenty_two = man(22);
    // With the flag cleared he counts as a man on the ground, so slot 18 may replace him; slot 21
    // is still refused as the man going off.
    twenty_two.busy_flag = 0;
    EXPECT_EQ(find_interchange_partner(&twenty_two, &man(18)), 1);
    EXPECT_EQ(find_interchange_partner(&man(21), &man(19)), 0);
}

TEST_F(Interchange, PairsAreLimitedAndNeverRepeatAMan)
{
    EXPECT_EQ(find_interchange_partner(&man(1), &man(18)), 1);
    EXPECT_EQ(find_interchange_partner(&man(1), &man(19)), 0); // going off already
    EXPECT_EQ(find_interchange_partner(&man(2), &man(18)), 0); // coming on already
    EXPECT_FALSE(can_queue_interchange_off(&man(1)));
    EXPECT_FALSE(can_bench_player_come_on(&man(18)));
    EXPECT_TRUE(can_bench_player_come_on(&man(19)));
    EXPECT_EQ(find_interchange_partner(&man(2), &man(19)), 1);
    EXPECT_EQ(find_interchange_partner(&man(3), &man(20)), 1);
    EXPECT_EQ(find_interchange_partner(&man(4), &man(21)), 1);
    EXPECT_EQ(home().queued_interchange_count, 4);
    man(23).busy_flag = 1;
    EXPECT_EQ(find_interchange_partner(&man(5), &man(23)), 0); // a fifth
    EXPECT_TRUE(is_queued_for_interchange(&man(4)));
    EXPECT_TRUE(is_queued_for_interchange(&man(21)));
    EXPECT_FALSE(is_queued_for_interchange(&man(5)));
    // The other team's slot 4 has the same index but no pair: each team has its own queue.
    EXPECT_FALSE(is_queued_for_interchange(&team_records[1].slots[4]));
}

TEST_F(Interchange, BenchManMustBeOnTheBenchAndFitAndTheLimitHolds)
{
    man(18).busy_flag = 0;
    EXPECT_EQ(find_interchange_partner(&man(1), &man(18)), 0);
    man(18).busy_flag = 1;
    man(18).excluded = 1;
    EXPECT_EQ(find_interchange_partner(&man(1), &man(18)), 0);
    man(18).excluded = 0;
    // Interchanges already made count against the limit even with an empty queue: four leave none,
    // three leave room for one more.
    home().interchanges_used = 4;
    EXPECT_FALSE(interchanges_left(&man(1)));
    EXPECT_EQ(find_interchange_partner(&man(1), &man(18)), 0);
    home().interchanges_used = 3;
    EXPECT_EQ(find_interchange_partner(&man(1), &man(18)), 1);
}

TEST_F(Interchange, SelectedManTakesTheFirstFreeBenchMan)
{
    man(18).excluded = 1;
    match_globals.selected_man = &man(7);
    queue_interchange_for_selected();
    EXPECT_EQ(home().queued_interchanges[0].man_on, 19);
    EXPECT_EQ(home().queued_interchanges[0].man_off, 7);
}

// A man who is going off walks to his bench spot; there, facing the ground's
// way, the two slots change places.
TEST_F(Interchange, CarriedOutAtTheBenchSpot)
{
    PlayerSlot& going = man(5);
    going.x = 3000;
    going.y = 2000;
    going.person = reinterpret_cast<league_player*>(&going); // any identity to follow
    league_player* going_person = going.person;
    PlayerSlot& opponent = team_records[1].slots[5];
    // He starts out pointing at slot 19, so the later check that he points at slot 5 proves that
    // the swap rewrote the link.
    opponent.spot = &man(19);
    going.spot = &opponent;
    going.spot_assigned = 1;
    ASSERT_EQ(find_interchange_partner(&going, &man(19)), 1);
    ASSERT_EQ(find_interchange_partner(&man(6), &man(20)), 1);
    int banners = 0;
    // A lambda without captures cannot reach the local banners but can use a static, so the count
    // goes through this pointer.
    static int* banner_count;
    banner_count = &banners;
    match_hooks.hud.message_banner_busy = [] { return 0; };
    match_hooks.hud.open_message_banner = [](int32_t kind) {
        ++*banner_count;
        return kind == 6 ? 1 : 0;
    };

    update_interchanges();
    EXPECT_EQ(going.target_x, 512);
    EXPECT_EQ(going.target_y, BENCH_LINE_Y);
    EXPECT_EQ(going.arrived, 0u);
    EXPECT_EQ(going.interchanging, 1u);
    EXPECT_EQ(home().queued_interchange_count, 2);
    EXPECT_GT(banners, 0);

    // 40 and 43 units off the spot is near enough to count as arrived; he need not stand on it
    // exactly.
    going.x = 512 + 40;
    going.y = BENCH_LINE_Y - 43;
    going.facing = 3;
    update_interchanges();
    EXPECT_EQ(going.arrived, 1u);
    EXPECT_EQ(going.person, going_person); // not facing yet
    going.facing = 0;
    match_globals.controlled_man_a = &man(6); // the second pair must wait
    update_interchanges();
    // The person moves to the other slot while the number stays, so a pointer to a slot kept
    // across the swap refers to a different man afterwards.
    EXPECT_EQ(man(19).person, going_person);
    EXPECT_EQ(man(19).number, 19);
    EXPECT_EQ(man(5).number, 5);
    EXPECT_EQ(man(19).busy_flag, 1u);
    EXPECT_EQ(man(5).busy_flag, 0u);
    EXPECT_EQ(man(5).effort, 100);
    EXPECT_EQ(man(5).spot, &opponent); // the opponent's match-up moves with the field slot
    EXPECT_EQ(man(5).spot_assigned, 1u);
    EXPECT_EQ(man(19).spot, nullptr);
    EXPECT_EQ(opponent.spot, &man(5));
    // The finished pair is removed and the rest close up: 6 for 20 moves from entry 1 to entry 0,
    // leaving entry 1 free for the next pair.
    ASSERT_EQ(home().queued_interchange_count, 1);
    EXPECT_EQ(home().queued_interchanges[0].man_off, 6);
    EXPECT_EQ(home().queued_interchanges[0].pending, 1u);
    EXPECT_EQ(home().queued_interchanges[1].pending, 0u);
    // A new pair goes behind the waiting one.
    ASSERT_EQ(find_interchange_partner(&man(8), &man(21)), 1);
    EXPECT_EQ(home().queued_interchanges[1].man_off, 8);
}

TEST_F(Interchange, HolderControlledOrBlockedMenWait)
{
    ASSERT_EQ(find_interchange_partner(&man(5), &man(18)), 1);
    // Sets one condition, runs a single update, notes whether the man was left alone and lifts the
    // condition again. Nothing here resets interchanging between cases, so a case that lets him
    // start can make the later ones fail too.
    const auto waits = [](auto setup, auto undo) {
        setup();
        man(5).x = 100;
        update_interchanges();
        const bool waited = man(5).interchanging == 0;
        undo();
        return waited;
    };
    EXPECT_TRUE(waits([] { match_globals.ball_holder = &team_records[0].slots[5]; },
                      [] { match_globals.ball_holder = nullptr; }));
    EXPECT_TRUE(waits([] { match_globals.controlled_man_b = &team_records[0].slots[5]; },
                      [] { match_globals.controlled_man_b = nullptr; }));
    EXPECT_TRUE(waits([] { team_records[0].slots[5].block_word = 1; }, [] { team_records[0].slots[5].block_word = 0; }));
    EXPECT_TRUE(waits([] { team_records[0].slots[5].man_flags = MAN_IN_BOTH_GRIDS; },
                      [] { team_records[0].slots[5].man_flags = 0; }));
    EXPECT_TRUE(waits(
        [] {
            match_globals.match_state = BOUNCE_IN_AIR;
            team_records[0].key_men[2] = 5;
        },
        [] {
            match_globals.match_state = PLAY_ON;
            team_records[0].key_men[2] = 255;
        }));
    EXPECT_TRUE(waits([] { match_globals.match_init_restart = 1; }, [] { match_globals.match_init_restart = 0; }));
    // With the conditions lifted the same pair starts at once, so the waiting came from them and
    // not from a pair that could never go.
    update_interchanges();
    EXPECT_EQ(man(5).interchanging, 1u);
}

// With four interchange men the bench slots 22 and 23 are not in use: the
// centre bounce must not wait for them.
TEST_F(Interchange, BenchReadyWithFourInterchangeMen)
{
    for (TeamRecord& t : team_records)
        for (int n = FIRST_BENCH_SLOT; n < TEAM_SLOTS; ++n)
            t.slots[n].busy_flag = 0;
    set_all_player_flags(0);
    for (const TeamRecord& t : team_records) {
        EXPECT_EQ(t.slots[21].busy_flag, 1u);
        EXPECT_EQ(t.slots[22].busy_flag, 0u);
    }
    set_all_player_flags(1);
    EXPECT_EQ(team_records[1].slots[18].busy_flag, 0u);
    // Everyone on the bench line, arrived and facing the way he wants.
    for (TeamRecord& t : team_records)
        for (int n = FIRST_BENCH_SLOT; n < 22; ++n) {
            PlayerSlot& m = t.slots[n];
            m.x = bench_spot_x(m.number, m.side);
            m.y = BENCH_LINE_Y;
            m.arrived = 1;
        }
    list_active_men(22);
    // The flags were cleared above, so it is this call that parks the men standing ready, besides
    // proposing a move to their spots.
    EXPECT_EQ(run_interchanges(), 1);
    EXPECT_EQ(team_records[0].slots[18].busy_flag, 1u);
    EXPECT_EQ(team_records[0].slots[18].proposals[0].action, ACT_MOVE_TO_POINT);
    EXPECT_EQ(team_records[0].slots[18].proposals[0].priority, 10000);
    EXPECT_EQ(team_records[1].slots[20].proposals[0].x, -768);
    // One still on the ground holds the bounce up.
    team_records[1].slots[19].y = 0;
    for (TeamRecord& t : team_records)
        for (PlayerSlot& m : t.slots)
            m.proposal_count = 0;
    EXPECT_EQ(run_interchanges(), 0);
    EXPECT_EQ(team_records[1].slots[19].effort, 100);
}

TEST_F(Interchange, BenchManOffTheLineWaitsUnlessQueued)
{
    for (TeamRecord& t : team_records)
        for (int n = FIRST_BENCH_SLOT; n < 22; ++n) {
            PlayerSlot& m = t.slots[n];
            m.x = bench_spot_x(m.number, m.side);
            m.y = BENCH_LINE_Y;
            m.arrived = 1;
            // Place and arrived flag are right, but the turn from 40 to 0 is still to come, and
            // that alone keeps the bench from being ready.
            m.facing = 40; // not yet turned
            m.wanted_facing = 0;
        }
    EXPECT_EQ(run_interchanges(), 0);
    for (TeamRecord& t : team_records)
        for (int n = FIRST_BENCH_SLOT; n < 22; ++n)
            t.slots[n].busy_flag = n == 18 ? 0 : 1;
    team_records[1].slots[18].busy_flag = 1;
    // The one not parked is coming on: ready.
    team_records[0].queued_interchange_count = 1;
    team_records[0].queued_interchanges[0] = {18, 3, 1};
    // 30000 is far from the bench spots, so the 1 below cannot come from where the men stand: the
    // parked ones pass by their flag, and the home team's slot 18 by his place in the queue.
    for (TeamRecord& t : team_records)
        for (int n = FIRST_BENCH_SLOT; n < 22; ++n)
            t.slots[n].x = 30000;
    list_active_men(0);
    EXPECT_EQ(run_interchanges(), 1);
}

} // namespace
