// The frame pacer: its choice of limit, the sleep it asks for, and when it
// stops trusting a driver that says its swaps wait for the refresh.
#include "host/frame_pacer.h"

#include <gtest/gtest.h>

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

TEST(FramePacer, AFrameWaitsUntilAnIntervalAfterTheLastOneShown)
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
    // Counted from when it was shown, so a slow frame is not followed at once.
    p.shown(50000, true);
    EXPECT_EQ(p.wait_us(51000, true), 15000u);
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

} // namespace
