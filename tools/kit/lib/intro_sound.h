// The intro movie's sound as the kit makes it: a chord that swells and fades
// over the movie's three seconds, with the thump of the kick at half time.
// The movie carries it coded; tests hear it played back against this source.
#pragma once

#include <cstdint>
#include <vector>

constexpr uint32_t KIT_INTRO_FPS = 15, KIT_INTRO_RATE = 22050;
constexpr int KIT_INTRO_FRAMES = 45;

// Mono 16-bit samples at KIT_INTRO_RATE, the movie's length.
std::vector<int16_t> kit_intro_sound();
