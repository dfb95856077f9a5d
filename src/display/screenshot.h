// Screenshots: the screen written as an uncompressed 8-bit BMP under the
// first free numbered name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Surface;

constexpr int32_t SCREENSHOT_LAST_NUMBER = 997;
// The game's screenshots are "kob_000.BMP" to "kob_997.BMP".
constexpr const char* SCREENSHOT_PREFIX = "kob_";
constexpr uint32_t BMP_HEADER_SIZE = 1078;
// The key that asks for a screenshot in the match and on the replay screen:
// F12, which no other key of the game uses.
constexpr uint8_t SCREENSHOT_KEY = 0x58;

// The whole file for a surface (empty when it cannot be read).
std::vector<uint8_t> build_bmp(const Surface* surface);
// 1 when written whole, 0 otherwise (errno saying why), when nothing is left
// under the path.
int32_t write_bmp(const Surface* surface, const char* path);
// Writes under the first free "<prefix>NNN.BMP" of the user directory; the
// path written, or empty when all 998 exist or the shot could not be written
// (said on the standard error with the reason).
std::string next_bmp_name(const Surface* surface, const char* prefix);
// A name of the game's own screenshots (SCREENSHOT_PREFIX, a number up to
// SCREENSHOT_LAST_NUMBER in three digits, ".BMP"), matched without regard to
// case as the game's files are.
bool is_screenshot_name(const std::string& name);
// The screen under SCREENSHOT_PREFIX: on the 3D display the picture drawn
// and not yet shown, else the back surface.
void take_screenshot();
// Once a frame, with the frame drawn: the screenshot key asks for a
// screenshot (screenshot_state 1) unless one is on its way; a requested one
// becomes due (2) and is taken the next frame, so the frame saved is a whole
// one.
void screenshot_frame_pass();
