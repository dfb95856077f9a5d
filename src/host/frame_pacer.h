// Inside the host only (and its own tests): frames no faster than the
// display refreshes. The OpenGL device asks the driver to wait for the
// refresh at each swap; where the driver has no such wait (or takes the
// request and does not wait), the pacer sleeps to the refresh period itself.
// A frame that is not swapped (nothing on it changed) has no swap to wait
// in, so it is always paced by sleeping.
//
// Times are microseconds of a real clock the caller reads, so the pacer's
// rule can be followed without a clock of its own.
#pragma once

#include <cstdint>

// The refresh a display reports when it reports none.
constexpr int FRAME_PACER_DEFAULT_HZ = 60;

// The least time between two frames for a display of refresh_hz (60 Hz when
// it is unknown, 0 or less). On the fast clock of headless runs the game's
// time runs fast_rate times as fast, and so do its frames: a frame still
// comes once a refresh of the game's time.
uint64_t frame_interval_us(int refresh_hz, uint32_t fast_rate);

class FramePacer {
public:
    // A frame may follow the last one after interval_us; swap_waits: the
    // driver was asked to wait for the refresh at each swap.
    void start(uint64_t interval_us, bool swap_waits);
    // How long to sleep at now_us before showing the next frame; swapping:
    // it will be shown by a swap (which a driver that waits paces itself).
    uint64_t wait_us(uint64_t now_us, bool swapping) const;
    // The frame was shown at now_us (after the swap, when swapped).
    void shown(uint64_t now_us, bool swapped);

    uint64_t interval_us() const { return interval_us_; }
    // The driver's wait is trusted: swaps of frames drawn faster than the
    // refresh have been seen to wait for it.
    bool swap_waits() const { return swap_waits_; }

    // Swaps in a row that decide whether the driver's wait is real, and the
    // part of the interval they must average at least.
    static constexpr int CHECKED_SWAPS = 8;
    static constexpr uint64_t CHECK_PART_NUMERATOR = 3, CHECK_PART_DENOMINATOR = 4;

private:
    uint64_t interval_us_ = 0;
    bool swap_waits_ = false;
    bool any_shown_ = false;
    uint64_t last_shown_us_ = 0;
    int swaps_in_row_ = 0;
    uint64_t first_swap_us_ = 0;
};
