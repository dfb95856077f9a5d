/*
 * Spaces frames by a due time and sums up how long they took, all from microsecond times the
 * caller passes in, as no clock is read here. After start, wait_us gives the sleep left before a
 * frame, and shown moves the due time on once it is out. Swapped frames get no sleep while the
 * swap itself is believed to wait. FrameStats shares no state with the pacer.
 */
#include "host/frame_pacer.h"

#include <algorithm>
#include <cstdint>

uint64_t frame_interval_us(int refresh_hz, uint32_t fast_rate)
{
    const uint64_t hz = refresh_hz > 0 ? uint64_t(refresh_hz) : uint64_t(FRAME_PACER_DEFAULT_HZ);
    // Whole microseconds, rounded down: 60 Hz gives 16666, and a fast_rate of 4 makes that 4166.
    return 1000000 / hz / (fast_rate > 1 ? fast_rate : 1);
}

void FramePacer::start(uint64_t interval_us, bool swap_waits)
{
    *this = FramePacer{};
    interval_us_ = interval_us;
    swap_waits_ = swap_waits;
}

uint64_t FramePacer::wait_us(uint64_t now_us, bool swapping) const
{
    if (!any_shown_ || (swapping && swap_waits_)) return 0;
    return now_us < due_us_ ? due_us_ - now_us : 0;
}

void FramePacer::shown(uint64_t now_us, bool swapped)
{
    if (swapped && swap_waits_) {
        // A driver that takes the request but does not wait shows itself by
        // swaps that come well inside the refresh period; from then on the
        // pacer sleeps instead.
        if (swaps_in_row_ == 0) first_swap_us_ = now_us;
        // CHECKED_SWAPS intervals need one swap more than that to bound them.
        if (++swaps_in_row_ > CHECKED_SWAPS) {
            const uint64_t took = now_us - first_swap_us_;
            if (took * CHECK_PART_DENOMINATOR < uint64_t(CHECKED_SWAPS) * interval_us_ * CHECK_PART_NUMERATOR)
                swap_waits_ = false;
            // This swap ends one measurement and begins the next, so it already counts as one.
            swaps_in_row_ = 1;
            first_swap_us_ = now_us;
        }
    } else {
        swaps_in_row_ = 0;
    }
    if (!any_shown_) {
        due_us_ = now_us + interval_us_;
    } else {
        // Far behind: due now, no catching up. Shown early (a driver's own
        // wait paced it): never due more than an interval ahead.
        due_us_ += interval_us_;
        if (due_us_ < now_us) due_us_ = now_us;
        else if (due_us_ > now_us + interval_us_) due_us_ = now_us + interval_us_;
    }
    any_shown_ = true;
}

namespace {

uint32_t clamp_us(uint64_t us) { return static_cast<uint32_t>(us > UINT32_MAX ? UINT32_MAX : us); }

double median_ms(uint32_t* values, int count)
{
    // Reorders values, which frame allows as it then starts its count afresh; an even count gives
    // the upper middle one.
    std::nth_element(values, values + count / 2, values + count);
    return values[count / 2] / 1000.0;
}

} // namespace

bool FrameStats::frame(uint64_t now_us, uint64_t slept_us, uint64_t cpu_us, Second* out)
{
    // The first call only sets the starting points, having no earlier frame to measure from.
    if (!any_) {
        any_ = true;
        last_end_us_ = second_start_us_ = now_us;
        last_cpu_us_ = cpu_us;
        return false;
    }
    const uint64_t period = now_us - last_end_us_;
    // Frames beyond MAX_COUNTED still count towards the rate, but not the medians.
    if (count_ < MAX_COUNTED) {
        work_us_[count_] = clamp_us(period > slept_us ? period - slept_us : 0);
        cpu_us_[count_] = clamp_us(cpu_us > last_cpu_us_ ? cpu_us - last_cpu_us_ : 0);
    }
    last_end_us_ = now_us;
    last_cpu_us_ = cpu_us;
    ++count_;
    if (now_us - second_start_us_ < 1000000) return false;
    const int counted = count_ < MAX_COUNTED ? count_ : MAX_COUNTED;
    out->frames_per_second = count_ * 1e6 / double(now_us - second_start_us_);
    out->work_median_ms = median_ms(work_us_, counted);
    out->cpu_median_ms = median_ms(cpu_us_, counted);
    count_ = 0;
    second_start_us_ = now_us;
    return true;
}
