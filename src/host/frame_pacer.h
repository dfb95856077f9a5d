// Inside the host only (and its own tests): frames no faster than the
// display refreshes. The OpenGL device asks the driver to wait for the
// refresh at each swap; where the driver has no such wait (or takes the
// request and does not wait), the pacer sleeps to the refresh period itself.
// A frame that is not swapped (nothing on it changed) has no swap to wait
// in, so it is always paced by sleeping.
//
// Each frame is due an interval after the one before was due, not after it
// was shown: the swap and a sleep that wakes late are then taken out of the
// next frame's wait instead of adding to every frame. A frame shown more than
// an interval after it was due puts the deadline at its showing, so that a
// slow frame is followed at once but never by a burst of catching up; and
// the deadline is never more than an interval after the last showing.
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
    uint64_t due_us_ = 0; // the next frame's deadline
    int swaps_in_row_ = 0;
    uint64_t first_swap_us_ = 0;
};

// The frames shown in each second of a real clock and the median of their
// own work: the whole time from the end of one frame to the end of the next,
// less the pacer's sleep (as long as it really slept); and the median of the
// processor time the drawing thread took for each (steadier on a shared
// machine, where the work also waits for the processor and the driver's
// threads).
class FrameStats {
public:
    struct Second {
        double frames_per_second = 0;
        double work_median_ms = 0;
        double cpu_median_ms = 0;
    };
    // A frame ended at now_us after sleeping slept_us, the thread's processor
    // clock at cpu_us; true with the second's figures once a second has gone
    // by since the first frame counted in it.
    bool frame(uint64_t now_us, uint64_t slept_us, uint64_t cpu_us, Second* out);

private:
    uint64_t last_end_us_ = 0, second_start_us_ = 0, last_cpu_us_ = 0;
    bool any_ = false;
    int count_ = 0;
    static constexpr int MAX_COUNTED = 1024;
    uint32_t work_us_[MAX_COUNTED] = {}, cpu_us_[MAX_COUNTED] = {};
};
