/*
 * Computes the sound sample by sample: four sine notes and a short decaying 90 Hz burst are
 * summed, shaped by one envelope and scaled to 16 bits.
 */
#include "lib/intro_sound.h"

#include <algorithm>
#include <cmath>

std::vector<int16_t> kit_intro_sound()
{
    size_t n = KIT_INTRO_RATE * KIT_INTRO_FRAMES / KIT_INTRO_FPS;
    std::vector<int16_t> out(n);
    const double notes[] = {220.0, 277.18, 329.63, 440.0};
    for (size_t i = 0; i < n; ++i) {
        double s = static_cast<double>(i) / KIT_INTRO_RATE, swell = std::min(1.0, s / 1.5) * std::min(1.0, (3.0 - s) * 4);
        double v = 0;
        for (double f : notes) v += std::sin(2 * M_PI * f * s) * 0.12;
        double kick = s - 1.5; // the ball leaves the boot at half time
        if (kick >= 0 && kick < 0.15) v += std::sin(2 * M_PI * 90 * kick) * std::exp(-kick * 30) * 0.6;
        // The sum is bounded by 4 * 0.12 + 0.6 = 1.08, hence the clamp.
        out[i] = static_cast<int16_t>(std::lround(std::clamp(v * std::max(swell, 0.0), -1.0, 1.0) * 30000));
    }
    return out;
}
