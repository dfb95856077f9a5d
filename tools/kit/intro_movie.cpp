// The intro movie: a few seconds of our own animation (a ball arcing over a
// floodlit oval under a sweeping light) with a synthesized swell and a kick.
#include "lib/intro_sound.h"
#include "lib/kit.h"
#include "lib/mad_write.h"

#include <algorithm>
#include <cmath>

namespace {

// Paints the movie one picture at a time from formulas in the frame number, adds the synthesized
// sound and writes the encoded result through the kit. No state carries over between pictures, so
// each depends on its frame number alone; the registered step fails only if the write does.
constexpr int32_t W = 320, H = 240;
constexpr int FRAMES = KIT_INTRO_FRAMES;

// Clamp first: converting a double outside the byte range is undefined, and the added light can
// exceed 255.
uint8_t byte(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); }

KitMoviePicture frame(int n)
{
    double t = static_cast<double>(n) / FRAMES;
    std::vector<uint8_t> rgb(static_cast<size_t>(W) * H * 3);
    // The ball starts at (40, 190) and peaks at (160, 40) when t is 0.5; y grows downwards.
    double ballx = 40 + 240 * t, bally = 190 - 150 * std::sin(t * M_PI);
    double sweep = -80 + 480 * t;
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
            double r, g, b;
            double ox = (x - W / 2.0) / 150, oy = (y - 170.0) / 60;
            if (ox * ox + oy * oy < 1) { // the oval, striped by the mower
                double stripe = (static_cast<int>((x + 400) / 20) & 1) ? 1.0 : 0.85;
                r = 30 * stripe, g = 130 * stripe, b = 40 * stripe;
            } else if (y > 120) {
                r = 70, g = 60, b = 80; // the stands
            } else {
                double sky = y / 120.0;
                r = 20 + 40 * sky, g = 30 + 50 * sky, b = 90 + 80 * sky;
            }
            double light = std::exp(-std::pow((x - sweep) / 40.0, 2)) * 0.5;
            r += 255 * light, g += 240 * light, b += 200 * light;
            double dx = x - ballx, dy = (y - bally) * 1.4;
            // Radius 9 across but about 6.4 high, since dy is stretched by 1.4. Painted after the
            // light, so the sweep never tints it.
            if (dx * dx + dy * dy < 81) r = 200, g = 60, b = 30; // the ball
            uint8_t* p = &rgb[(static_cast<size_t>(y) * W + x) * 3];
            p[0] = byte(r), p[1] = byte(g), p[2] = byte(b);
        }
    return kit_movie_picture_rgb(W, H, rgb);
}

bool build_intro_movie(const KitContext& ctx, std::string& error)
{
    KitMovie movie;
    movie.fps = KIT_INTRO_FPS;
    movie.rate = KIT_INTRO_RATE;
    movie.quantiser = 6;
    for (int i = 0; i < FRAMES; ++i) movie.frames.push_back(frame(i));
    movie.sound = kit_intro_sound();
    movie.compression = 7;
    return kit_write_file(ctx, "fmv\\kob99.mad", kit_mad(movie), error);
}

} // namespace

KIT_STEP(intro_movie, 90, build_intro_movie)
