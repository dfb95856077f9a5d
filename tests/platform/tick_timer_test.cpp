/*
 * Drives a TickTimer from a fake clock, so elapsed milliseconds are exact, and checks how they
 * turn into callback ticks. In the fixture, frame() moves the clock, runs one update and returns
 * the ticks due, while time short of a whole period stays in the remainder for the next update.
 * The callback logs into globals that SetUp has to reset. Later tests cover the wait before an
 * update, saving and restoring a record, and a separate counter of sixtieths of a second. Clock
 * and sleep hooks outlive a test, so whoever sets one puts null back.
 */
#include "platform/tick_timer.h"
#include "host/host_test_hooks.h"

#include "host/clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

uint32_t g_now = 0;
uint32_t fake_clock() { return g_now; }

std::vector<uint32_t> g_ticks;
TickTimer* g_cut_short = nullptr;
// When g_cut_short is set, the second tick lowers due in the middle of the run, so the update has
// to look at due again after each callback.
void record_tick(uint32_t n)
{
    g_ticks.push_back(n);
    if (g_cut_short && g_ticks.size() == 2) g_cut_short->due = 2;
}

class TickScheduler : public testing::Test {
protected:
    void SetUp() override
    {
        g_now = 100000;
        g_ticks.clear();
        // The pointer refers to a member of an earlier test's fixture, which is gone by now.
        g_cut_short = nullptr;
        host_set_clock(fake_clock);
        timer = TickTimer{};
        // A rate of 62 gives the 16 ms period that the numbers in these tests rest on.
        create_timer(62, 0, &timer, record_tick, 0);
        restart_timer(&timer);
        timer_update(&timer); // re-bases: the clock was 3 ms on
        g_ticks.clear();
        // Clears what the re-basing update counted, so each test starts with nothing carried.
        timer.total = 0;
        timer.remainder = 0;
    }
    void TearDown() override { host_set_clock(nullptr); }
    int32_t frame(uint32_t ms)
    {
        // Unsigned addition wraps, so a negative step cast to uint32_t moves the clock backwards.
        g_now += ms;
        timer_update(&timer);
        return timer.due;
    }
    TickTimer timer{};
};

} // namespace

TEST(TickSchedulerCreate, PeriodIsTheRoundedMillisecondsPerTick)
{
    // The period is rounded to nearest, not cut: 1000 / 46 is 21.7 and gives 22, while 1000 / 41
    // is 24.4 and gives 24.
    struct Case {
        int32_t rate, period;
    } cases[] = {{62, 16}, {41, 24}, {46, 22}, {31, 32}, {60, 17}, {1000, 1}};
    for (const Case& c : cases) {
        TickTimer t{};
        t.remainder = 7; // left as it was
        create_timer(c.rate, 0, &t, nullptr, 0);
        EXPECT_EQ(t.period, c.period) << c.rate;
        EXPECT_EQ(t.rate, c.rate);
        EXPECT_EQ(t.speed_percent, 100);
        EXPECT_EQ(t.tick_number, 0u);
        EXPECT_EQ(t.remainder, 7);
    }
}

TEST_F(TickScheduler, RunsTheDueTicksAndCarriesTheRest)
{
    EXPECT_EQ(frame(50), 3);
    EXPECT_EQ(timer.remainder, 2);
    EXPECT_EQ(frame(14), 1); // 2 carried + 14
    EXPECT_EQ(timer.remainder, 0);
    EXPECT_EQ(frame(10), 0);
    // The callback gets the number before it is advanced, so the last tick seen is 3 while
    // tick_number stands at 4.
    EXPECT_EQ(g_ticks, (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(timer.total, 4);
    EXPECT_EQ(timer.tick_number, 4u);
}

TEST_F(TickScheduler, AtMostFifteenTicksAndTheRestIsDropped)
{
    // 300 ms hold 18 whole periods; three are dropped, but the 12 ms left over are still carried.
    EXPECT_EQ(frame(300), 15);
    EXPECT_EQ(timer.remainder, 300 % 16);
    EXPECT_EQ(g_ticks.size(), 15u);
    EXPECT_EQ(frame(16), 1); // 12 carried + 16 = 1 tick, nothing of the 300 ms owed
}

TEST_F(TickScheduler, SpeedPercentScalesRealTime)
{
    timer.speed_percent = 50;
    EXPECT_EQ(frame(31), 0);
    EXPECT_EQ(timer.remainder, 15); // 31 * 50 / 100 truncated
    // The 2 ms scale to 1, which completes the 15 carried to a full period.
    EXPECT_EQ(frame(2), 1);
    timer.speed_percent = 200;
    timer.remainder = 0;
    EXPECT_EQ(frame(40), 5);
}

TEST_F(TickScheduler, AClockStepBackwardsOwesTimeToLaterUpdates)
{
    frame(40); // 2 ticks, 8 carried
    // The 8 carried and the -40 make -32, two whole periods back: total falls by two, but no
    // callback runs for them.
    EXPECT_EQ(frame(static_cast<uint32_t>(-40)), -2);
    EXPECT_EQ(timer.total, 0);
    EXPECT_EQ(timer.remainder, 0);
    EXPECT_EQ(g_ticks.size(), 2u);
    EXPECT_EQ(frame(static_cast<uint32_t>(-5)), 0);
    EXPECT_EQ(timer.remainder, -5);
    EXPECT_EQ(frame(20), 0); // pays back the 5 first
    EXPECT_EQ(timer.remainder, 15);
}

TEST_F(TickScheduler, FixedStepRunsOneTickPerUpdateWhateverTheClock)
{
    TickTimer fixed{};
    create_timer(62, 1, &fixed, record_tick, 0);
    // The jump of 0 shows that a fixed step ticks even when no time has passed.
    for (uint32_t jump : {0u, 500u, 3u}) {
        g_now += jump;
        timer_update(&fixed);
        EXPECT_EQ(fixed.due, 1);
    }
    EXPECT_EQ(fixed.tick_number, 3u);
}

TEST_F(TickScheduler, NullCallbackStillAdvancesTheTickNumber)
{
    timer.callback = nullptr;
    frame(48);
    EXPECT_EQ(timer.tick_number, 3u);
    EXPECT_TRUE(g_ticks.empty());
}

TEST_F(TickScheduler, ATickMayCutTheRunShort)
{
    g_cut_short = &timer;
    // Ten ticks were due; total counts the two that ran, not the ten.
    EXPECT_EQ(frame(160), 2);
    EXPECT_EQ(g_ticks.size(), 2u);
    EXPECT_EQ(timer.total, 2);
}

TEST_F(TickScheduler, RestartForgetsThePause)
{
    frame(16);
    timer.owner_word_a = 9;
    restart_timer(&timer);
    EXPECT_EQ(timer.owner_word_a, 0u);
    // The update after a restart measures from a fresh base instead of the last update; otherwise
    // this minute would run into the limit of 15 ticks. It also clears the restart flag.
    g_now += 60000; // a minute in the menus
    timer_update(&timer);
    EXPECT_EQ(timer.due, 0); // only about 3 ms seen
    EXPECT_EQ(timer.now - timer.prev, 3u);
    EXPECT_EQ(timer.restart, 0);
}

// The wait before a frame's input read: it sleeps just long enough for the
// next update to run a tick, at any speed, and never on a record that would
// not run one for it (paused, fixed steps, re-basing).
TEST_F(TickScheduler, WaitingForADueTickSleepsUntilTheNextUpdateRunsOne)
{
    static uint32_t slept;
    // The hook has to move the fake clock as well, because the update after the wait reads it.
    host_set_sleep([](uint32_t ms) {
        slept += ms;
        g_now += ms;
    });
    // The sleep is the time still missing, divided by the speed and rounded up. At 200 percent
    // with 1 carried and 3 ms gone, 7 of 16 are there; the missing 9 take 4.5 ms, so 5. At speed 0
    // no sleep could bring a tick, so there is none.
    struct Case {
        int32_t speed, carried, since_update, fixed_step, restart;
        uint32_t sleep; // the whole wait
    } cases[] = {
        {100, 0, 0, 0, 0, 16},  {100, 0, 4, 0, 0, 12}, {100, 10, 0, 0, 0, 6},
        {100, 0, 20, 0, 0, 0},  {50, 0, 0, 0, 0, 32},  {200, 0, 0, 0, 0, 8},
        {200, 1, 3, 0, 0, 5},   {10000, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 0},
        {100, 0, 0, 1, 0, 0},   {100, 0, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        timer.speed_percent = c.speed;
        timer.remainder = c.carried;
        timer.fixed_step = c.fixed_step;
        timer.restart = c.restart;
        // Makes the last update happen now, so that exactly since_update ms have passed when the
        // wait begins.
        timer.now = g_now;
        g_now += static_cast<uint32_t>(c.since_update);
        slept = 0;
        wait_for_due_tick(&timer);
        EXPECT_EQ(slept, c.sleep) << "speed " << c.speed << ", " << c.carried << " carried, " << c.since_update
                                  << " ms on";
        if (c.speed > 0 && !c.fixed_step && !c.restart) {
            timer_update(&timer);
            EXPECT_GE(timer.due, 1) << "speed " << c.speed;
        }
    }
    host_set_sleep(nullptr);
}

TEST_F(TickScheduler, SaveAndRestoreTheRecord)
{
    frame(50);
    timer.owner_word_b = 5;
    save_tick_timer(&timer);
    frame(50);
    restore_tick_timer(&timer);
    // The second frame had brought the number to 6; the restore takes it back to 3, while
    // owner_word_b returns as 0, not the 5 it held when saved.
    EXPECT_EQ(timer.tick_number, 3u);
    EXPECT_EQ(timer.owner_word_b, 0u);
}

TEST(SixtyHertzCounter, CountsSixtiethsWithoutDrift)
{
    static uint32_t now;
    now = 5000;
    host_set_clock([] { return now; });
    struct Case {
        std::vector<uint32_t> frames;
        int32_t ticks;
    } cases[] = {
        {std::vector<uint32_t>(100, 10), 60}, // a second in 10 ms frames
        {std::vector<uint32_t>(1000, 1), 60}, // a second in 1 ms steps
        {{17}, 1},
        {{16, 17, 17, 17, 16, 17}, 6}, // 100 ms
    };
    for (const Case& c : cases) {
        // The clock runs on from case to case, so the counter needs a new base and an empty
        // fraction each time.
        reset_tick_counter();
        int32_t total = 0;
        for (uint32_t ms : c.frames) {
            now += ms;
            // A 1 ms step is 0.06 of a tick, so the counter must keep fractions between calls or
            // the total would stay 0.
            total += get_elapsed_ticks();
        }
        EXPECT_EQ(total, c.ticks) << c.frames.size() << " frames";
    }
    // A minute of alternating 16 and 17 ms frames stays exact.
    reset_tick_counter();
    int32_t total = 0;
    uint32_t elapsed = 0;
    // Three frames take 50 ms, so the loop ends at exactly 60000 ms after 3600 frames, and 3600
    // ticks are expected.
    for (int i = 0; elapsed < 60000; ++i) {
        uint32_t ms = (i % 3 == 0) ? 16 : 17;
        now += ms;
        elapsed += ms;
        total += get_elapsed_ticks();
    }
    EXPECT_EQ(total, static_cast<int32_t>(elapsed * 60 / 1000));
    host_set_clock(nullptr);
}
