// Screenshots.
#include "display/screenshot.h"

#include "display/replay_screen.h"
#include "gl3d/display_device.h"
#include "platform/app_state.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "platform/input.h"
#include "screen/screen.h"
#include "screen/screen_flip.h"
#include "screen/surface.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <filesystem>

int32_t screenshot_state;

namespace {

// Writes the low byte first whatever the machine's own byte order, as the BMP format stores its
// numbers.
void put16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v)
{
    put16(p, v);
    put16(p + 2, v >> 16);
}

// A mask's value scaled to bits wide.
uint32_t channel(uint32_t pixel, uint32_t mask, int bits)
{
    // A zero mask has no lowest set bit, and the search below would not end.
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    int width = 0;
    while ((mask >> (shift + width)) & 1) ++width;
    const uint32_t v = (pixel & mask) >> shift;
    // Narrowing drops low bits and widening adds zeros: a 5-bit 31 becomes 7 in 3 bits, while a
    // 2-bit 3 becomes 6.
    return width >= bits ? v >> (width - bits) : v << (bits - width);
}

} // namespace

// Lays out 14 bytes of file header, 40 of picture header and 256 palette entries of 4 bytes, which
// make the 1078 of BMP_HEADER_SIZE, then one byte per pixel.
std::vector<uint8_t> build_bmp(const Surface* surface)
{
    if (!surface || surface->width <= 0 || surface->height <= 0 || surface->pitch <= 0) return {};
    const uint32_t w = static_cast<uint32_t>(surface->width), h = static_cast<uint32_t>(surface->height);
    const uint32_t bytes = surface->bits / 8;
    // Accepts one to four bytes a pixel, and needs the buffer to cover pitch times height before
    // rows are read from it.
    if (bytes < 1 || bytes > 4 || surface->pixels.size() < static_cast<size_t>(surface->pitch) * h) return {};
    // BMP rows are padded to a multiple of four: a width of 638 takes 640 bytes. The padding stays
    // 0 from the vector's fill.
    const uint32_t s = (w + 3) & ~3u;
    std::vector<uint8_t> file(static_cast<size_t>(s) * h + BMP_HEADER_SIZE, 0);
    uint8_t* b = file.data();
    b[0] = 'B';
    b[1] = 'M';
    put32(b + 2, s * h + BMP_HEADER_SIZE);
    put32(b + 10, BMP_HEADER_SIZE);
    put32(b + 14, 40);
    put32(b + 18, w);
    put32(b + 22, h);
    put16(b + 26, 1);
    put16(b + 28, 8);
    put32(b + 34, s * h);
    put32(b + 38, 2834);
    put32(b + 42, 2834);
    // An 8-bit screen carries the display palette; a deeper one is
    // quantised to 3-3-2.
    for (uint32_t i = 0; i < 256; ++i) {
        uint8_t* q = b + 54 + 4 * i;
        if (bytes == 1) {
            q[0] = display_palette[i].blue, q[1] = display_palette[i].green, q[2] = display_palette[i].red;
        } else {
            // Must agree with how pixels are packed below: red in the top three bits, green in the
            // next three, blue in the last two. Index 224 has red 7 and nothing else, so its entry
            // is pure red, 255.
            q[2] = static_cast<uint8_t>(((i >> 5) & 7) * 255 / 7);
            q[1] = static_cast<uint8_t>(((i >> 2) & 7) * 255 / 7);
            q[0] = static_cast<uint8_t>((i & 3) * 255 / 3);
        }
    }
    for (uint32_t i = 0; i < h; ++i) {
        // A positive height in a BMP means the bottom row comes first, so the rows are read from
        // the last upwards.
        const uint8_t* row = surface->pixels.data() + static_cast<size_t>(h - 1 - i) * surface->pitch;
        uint8_t* out = b + BMP_HEADER_SIZE + static_cast<size_t>(i) * s;
        for (uint32_t x = 0; x < w; ++x) {
            if (bytes == 1) {
                out[x] = row[x];
                continue;
            }
            uint32_t pixel = 0;
            // Builds the pixel low byte first, so one loop serves two, three and four bytes and
            // the surface's masks apply to the result.
            for (uint32_t k = 0; k < bytes; ++k) pixel |= static_cast<uint32_t>(row[x * bytes + k]) << (8 * k);
            out[x] = static_cast<uint8_t>(channel(pixel, surface->red_mask, 3) << 5 |
                                          channel(pixel, surface->green_mask, 3) << 2 |
                                          channel(pixel, surface->blue_mask, 2));
        }
    }
    return file;
}

int32_t write_bmp(const Surface* surface, const char* path)
{
    const std::vector<uint8_t> file = build_bmp(surface);
    if (file.empty()) {
        // next_bmp_name reports errno, so this refusal needs a reason of its own.
        errno = EINVAL; // no picture to write
        return 0;
    }
    // Written beside its name and renamed onto it: a shot that cannot be
    // written whole (a full disk) leaves nothing under its number.
    HostSave* save = begin_saving(path);
    const bool written = save_piece(save, file.data(), file.size());
    return finish_saving(save, written) ? 1 : 0;
}

// Tries numbers from 0 up and stops at the first free one. If that write fails the search ends
// there instead of trying later numbers.
std::string next_bmp_name(const Surface* surface, const char* prefix)
{
    for (int32_t n = 0; n <= SCREENSHOT_LAST_NUMBER; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "%s%03d.BMP", prefix, n);
        const std::string path = user_path(name);
        std::error_code ec;
        // The error code form does not throw; if the check itself fails, the name counts as free
        // and the write attempt reports the trouble.
        if (std::filesystem::exists(path, ec)) continue;
        if (write_bmp(surface, path.c_str())) return path;
        // Kept at once, because the calls that build and print the message may change errno.
        const int error = errno;
        std::fprintf(stderr, "%s could not be written: %s; no screenshot is kept.\n", quoted_path(path).c_str(),
                     std::strerror(error));
        return {};
    }
    return {};
}

bool is_screenshot_name(const std::string& name)
{
    const size_t prefix = std::strlen(SCREENSHOT_PREFIX);
    // Seven is three digits and ".BMP". Checking the length first keeps the indexing below in
    // range. "kob_042.bmp" passes; "kob_998.bmp" fails on its number.
    if (name.size() != prefix + 7 || strncasecmp(name.c_str(), SCREENSHOT_PREFIX, prefix) != 0 ||
        strcasecmp(name.c_str() + prefix + 3, ".BMP") != 0)
        return false;
    int32_t number = 0;
    for (size_t i = prefix; i < prefix + 3; ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
        number = number * 10 + (name[i] - '0');
    }
    return number <= SCREENSHOT_LAST_NUMBER;
}

void take_screenshot()
{
    if (!use_3d_hardware) {
        next_bmp_name(back_surface, SCREENSHOT_PREFIX);
        return;
    }
    Surface picture;
    picture.width = SCREEN_WIDTH;
    picture.height = SCREEN_HEIGHT;
    picture.bits = 32;
    picture.pitch = SCREEN_WIDTH * 4;
    // These masks describe the words read from the display. Splitting each word low byte first
    // below lets build_bmp put the same word together again.
    picture.red_mask = 0xFF0000, picture.green_mask = 0xFF00, picture.blue_mask = 0xFF;
    std::vector<uint32_t> pixels(size_t(SCREEN_WIDTH) * SCREEN_HEIGHT);
    if (!read_display_picture(pixels.data())) return;
    picture.pixels.resize(pixels.size() * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        for (int k = 0; k < 4; ++k) picture.pixels[i * 4 + k] = static_cast<uint8_t>(pixels[i] >> (8 * k));
    next_bmp_name(&picture, SCREENSHOT_PREFIX);
}

void screenshot_frame_pass()
{
    if (key_state[SCREENSHOT_KEY]) {
        // Cleared so that one press makes one request, and a press during a pending shot is
        // dropped.
        key_state[SCREENSHOT_KEY] = 0;
        if (screenshot_state == 0) screenshot_state = 1;
    }
    // Testing for 2 before 1 keeps the steps a call apart: a new press goes to 1 and on to 2 in
    // this call, and the picture is taken in the next.
    if (screenshot_state == 2) {
        take_screenshot();
        screenshot_state = 0;
    } else if (screenshot_state == 1) {
        screenshot_state = 2;
    }
}
