#include "host/frame_pacer.h"

uint64_t frame_interval_us(int refresh_hz, uint32_t fast_rate)
{
    const uint64_t hz = refresh_hz > 0 ? uint64_t(refresh_hz) : uint64_t(FRAME_PACER_DEFAULT_HZ);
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
    const uint64_t due = last_shown_us_ + interval_us_;
    return now_us < due ? due - now_us : 0;
}

void FramePacer::shown(uint64_t now_us, bool swapped)
{
    if (swapped && swap_waits_) {
        // A driver that takes the request but does not wait shows itself by
        // swaps that come well inside the refresh period; from then on the
        // pacer sleeps instead.
        if (swaps_in_row_ == 0) first_swap_us_ = now_us;
        if (++swaps_in_row_ > CHECKED_SWAPS) {
            const uint64_t took = now_us - first_swap_us_;
            if (took * CHECK_PART_DENOMINATOR < uint64_t(CHECKED_SWAPS) * interval_us_ * CHECK_PART_NUMERATOR)
                swap_waits_ = false;
            swaps_in_row_ = 1;
            first_swap_us_ = now_us;
        }
    } else {
        swaps_in_row_ = 0;
    }
    last_shown_us_ = now_us;
    any_shown_ = true;
}
