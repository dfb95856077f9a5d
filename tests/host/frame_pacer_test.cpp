// The frame pacer: its choice of limit, the sleep it asks for, and when it
// stops trusting a driver that says its swaps wait for the refresh.
#include "host/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(FramePacer, TheLimitIsTheRefreshOrSixtyHertzOnTheGamesClock)
{
    struct Case {
        int refresh_hz;
        uint32_t fast_rate;
        uint64_t interval_us;
    } cases[] = {
        {60, 1, 16666}, {0, 1, 16666},  {-1, 1, 16666}, {75, 1, 13333},
        {144, 1, 6944}, {60, 5, 3333},  {0, 0, 16666},  {50, 100, 200},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frame_interval_us(c.refresh_hz, c.fast_rate), c.interval_us)
            << c.refresh_hz << " Hz at fast rate " << c.fast_rate;
}

TEST(FramePacer, AFrameWaitsUntilAnIntervalAfterTheLastOneWasDue)
{
    FramePacer p;
    p.start(16000, false);
    EXPECT_EQ(p.wait_us(1000, true), 0u) << "the first frame waits for nothing";
    p.shown(1000, true);
    struct Case {
        uint64_t now_us;
        bool swapping;
        uint64_t wait_us;
    } cases[] = {{1000, true, 16000}, {6000, true, 11000}, {6000, false, 11000}, {17000, true, 0}, {40000, false, 0}};
    for (const Case& c : cases) EXPECT_EQ(p.wait_us(c.now_us, c.swapping), c.wait_us) << c.now_us;
    // Shown 2 ms after it was due (a late wake and the swap): the next is
    // still due an interval after 17000, not after 19000.
    p.shown(19000, true);
    EXPECT_EQ(p.wait_us(25000, true), 8000u);
}

// Frames that take work_us to build, whose sleep wakes late_us late and
// whose swap takes swap_us: the times they are shown.
std::vector<uint64_t> shown_times(FramePacer& p, const std::vector<uint64_t>& work_us, uint64_t late_us,
                                  uint64_t swap_us)
{
    std::vector<uint64_t> shown;
    uint64_t now = 0;
    for (uint64_t work : work_us) {
        now += work;
        if (const uint64_t wait = p.wait_us(now, true)) now += wait + late_us;
        now += swap_us;
        p.shown(now, true);
        shown.push_back(now);
    }
    return shown;
}

TEST(FramePacer, TheSwapAndALateWakeDoNotSlowTheFrames)
{
    FramePacer p;
    p.start(16666, false);
    // 5 ms of work, a sleep that wakes 1 ms late, a 1.5 ms swap: 60 a second.
    const std::vector<uint64_t> shown = shown_times(p, std::vector<uint64_t>(602, 5000), 1000, 1500);
    EXPECT_EQ(shown[601] - shown[1], 600u * 16666u);
}

TEST(FramePacer, AFrameFarBehindIsFollowedAtOnceButNotByABurst)
{
    FramePacer p;
    p.start(16000, false);
    std::vector<uint64_t> work(40, 3000);
    work[10] = 70000; // over four intervals
    const std::vector<uint64_t> shown = shown_times(p, work, 0, 0);
    EXPECT_EQ(shown[11] - shown[10], 3000u) << "the slow frame's follower does not wait";
    // It was due when the slow one was shown; from then on they are due an interval apart again.
    for (size_t i = 12; i < shown.size(); ++i) EXPECT_EQ(shown[i] - shown[10], (i - 11) * 16000u) << "frame " << i;
    // Slower than the interval throughout: no sleep at all.
    FramePacer slow;
    slow.start(16000, false);
    const std::vector<uint64_t> slow_shown = shown_times(slow, std::vector<uint64_t>(20, 20000), 0, 0);
    for (size_t i = 1; i < slow_shown.size(); ++i) EXPECT_EQ(slow_shown[i] - slow_shown[i - 1], 20000u) << i;
}

TEST(FramePacer, SwapsThatWaitForTheRefreshArePacedByTheDriver)
{
    FramePacer p;
    p.start(16000, true);
    uint64_t now = 0;
    for (int i = 0; i < 5 * FramePacer::CHECKED_SWAPS; ++i) {
        EXPECT_EQ(p.wait_us(now + 2000, true), 0u) << "swap " << i;
        now += 16000; // the swap returned at the next refresh
        p.shown(now, true);
    }
    EXPECT_TRUE(p.swap_waits());
    // A frame with nothing new is not swapped, so nothing waits for it but the pacer.
    EXPECT_EQ(p.wait_us(now + 2000, false), 14000u);
}

TEST(FramePacer, ADriverWhoseSwapsDoNotWaitIsPacedBySleeping)
{
    FramePacer p;
    p.start(16000, true);
    uint64_t now = 0;
    for (int i = 0; i <= FramePacer::CHECKED_SWAPS; ++i) {
        now += 2000; // the swap came straight back
        p.shown(now, true);
    }
    EXPECT_FALSE(p.swap_waits());
    EXPECT_EQ(p.wait_us(now + 1000, true), 15000u);
}

TEST(FramePacer, SlowFramesOrUnswappedOnesDoNotCondemnTheDriversWait)
{
    FramePacer slow;
    slow.start(16000, true);
    uint64_t now = 0;
    for (int i = 0; i < 3 * FramePacer::CHECKED_SWAPS; ++i) slow.shown(now += 40000, true);
    EXPECT_TRUE(slow.swap_waits());

    // Quick frames broken up by unswapped ones never make a run of swaps.
    FramePacer mixed;
    mixed.start(16000, true);
    now = 0;
    for (int i = 0; i < 3 * FramePacer::CHECKED_SWAPS; ++i) mixed.shown(now += 2000, i % 4 != 3);
    EXPECT_TRUE(mixed.swap_waits());
}

// Each second's figures: the frames shown in it, the median of the time
// each took that was not the pacer's sleep, and of the processor time each took.
TEST(FrameStats, ASecondOfFramesGivesTheirRateAndTheMediansOfTheirWork)
{
    FrameStats stats;
    FrameStats::Second second;
    uint64_t now = 500, cpu = 7000;
    EXPECT_FALSE(stats.frame(now, 0, cpu, &second)) << "the first frame only starts the count";
    // 50 frames of 20 ms, each 5 ms of work (3 ms of it on the processor)
    // and 15 ms asleep, but every tenth frame 12 ms of work: the medians are 5 and 3.
    int reported = 0;
    for (int i = 1; i <= 50; ++i) {
        const uint64_t work = i % 10 == 0 ? 12000 : 5000;
        now += 20000;
        cpu += work - 2000;
        if (stats.frame(now, 20000 - work, cpu, &second)) ++reported;
    }
    ASSERT_EQ(reported, 1);
    EXPECT_DOUBLE_EQ(second.frames_per_second, 50.0);
    EXPECT_DOUBLE_EQ(second.work_median_ms, 5.0);
    EXPECT_DOUBLE_EQ(second.cpu_median_ms, 3.0);
    // The next second starts afresh; a sleep said longer than the frame counts as no work.
    for (int i = 1; i <= 25; ++i) {
        now += 40000;
        reported += stats.frame(now, 50000, cpu, &second);
    }
    ASSERT_EQ(reported, 2);
    EXPECT_DOUBLE_EQ(second.frames_per_second, 25.0);
    EXPECT_DOUBLE_EQ(second.work_median_ms, 0.0);
    EXPECT_DOUBLE_EQ(second.cpu_median_ms, 0.0);
}

} // namespace
