/*
 * Puts each decoded frame on the screen by one of three routes, chosen once per movie from the
 * display's capabilities. setupvideo stores the placement and route in g and must run before
 * showvideo. On a hardware route, showvideo expands the frame into a YUY2 surface and stretches
 * that onto the primary; if a step fails, it switches g to software and draws the same frame
 * through showvideoframe.
 */
#include "movie_engine/win/video.h"

#include "movie_engine/win/viddec.h"
#include "movie_engine/win/ddraw.h"
#include "movie_engine/win/mainwindow.h"
#include "movie_engine/win/pixels.h"
#include "movie_engine/win/wind.h"

#include <cstring>

namespace {

struct Presenter {
    int32_t mode = VIDEO_SOFTWARE;
    DDSurface* yuy2 = nullptr;
    uint32_t seencreate = 0;
    uint32_t seenchange = 0;
    bool hasseen = false;
    int32_t x = 0, y = 0, width = 0, height = 0, scale = 0;
} g;

constexpr uint32_t OVERLAY_KEY = 1;

uint8_t clamp8(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// The hardware's YUY2 conversion: a stretch of the YUY2 surface onto the
// primary, only over the key colour when overlaying.
void yuy2_stretch(DDSurface* source, int32_t dx, int32_t dy, int32_t dw, int32_t dh, bool keyed)
{
    DDSurface* p = libdisplay.primary;
    // The loop below writes two-byte 5-6-5 pixels, so at another depth nothing is drawn.
    if (!p || p->bpp != 16) return;
    for (int32_t r = 0; r < dh; ++r)
        for (int32_t c = 0; c < dw; ++c) {
            int32_t px = dx + c, py = dy + r;
            if (px < 0 || py < 0 || px >= p->width || py >= p->height) continue;
            uint8_t* to = p->pixels.data() + py * p->pitch + px * 2;
            uint16_t under;
            std::memcpy(&under, to, 2);
            if (keyed && under != OVERLAY_KEY) continue;
            // Scales the target column back to a source column, widening to 64 bits for the
            // product. With a 320 wide source stretched to 640, column 7 gives sx 3: the cell
            // starts at byte 4 and its second luma, byte 2, is used.
            int32_t sx = static_cast<int32_t>(int64_t{c} * source->width / dw);
            int32_t sy = static_cast<int32_t>(int64_t{r} * source->height / dh);
            const uint8_t* cell = source->pixels.data() + sy * source->pitch + (sx & ~1) * 2;
            int32_t luma = cell[sx & 1 ? 2 : 0] - 16, u = cell[1] - 128, v = cell[3] - 128;
            // The factors are in 256ths, so 359 is about 1.40. Luma 100 with u 0 and v 100 gives
            // red 240, green 29 and blue 100.
            int32_t red = clamp8(luma + ((359 * v) >> 8)), green = clamp8(luma - ((88 * u + 183 * v) >> 8)),
                    blue = clamp8(luma + ((454 * u) >> 8));
            auto out = static_cast<uint16_t>((red >> 3) << 11 | (green >> 2) << 5 | (blue >> 3));
            std::memcpy(to, &out, 2);
        }
}

// The YUY2 surface is the library's own memory: it is given back here, when
// the display is made anew and when the video ends, not with the display.
void release_yuy2()
{
    if (g.yuy2) releasesurface(&libdisplay, g.yuy2);
    g.yuy2 = nullptr;
}

// The hardware steps; false falls back to software for good.
bool hardware(const uint8_t* frame)
{
    int32_t s = g.scale ? 2 : 1;
    bool refresh = false;
    uint32_t create = getddrawcreatecount();
    // The surface is made on the first frame and again whenever the create count has moved.
    if (!g.hasseen || create != g.seencreate) {
        g.hasseen = true;
        g.seencreate = create;
        release_yuy2();
        uint32_t caps = DDSCAPS_VIDEOMEMORY | (g.mode == VIDEO_OVERLAY ? DDSCAPS_OVERLAY : DDSCAPS_OFFSCREENPLAIN);
        g.yuy2 = makesurface(&libdisplay, g.width, g.height, 16, 0, -1, caps, false);
        if (!g.yuy2) return false;
        g.yuy2->createcount = create;
        refresh = true;
    }
    if (!displaywindow()) {
        unlockwindow();
        return false;
    }
    if (g.mode == VIDEO_OVERLAY && displaychangecount() != g.seenchange) {
        g.seenchange = displaychangecount();
        fillrect(g.x, g.y, g.width * s, g.height * s, OVERLAY_KEY);
        refresh = true;
    }
    unlockwindow();
    if (g.yuy2->lost) {
        g.yuy2->lost = false;
        refresh = true;
    }
    for (int32_t r = 0; r < g.height; ++r)
        pixrowexpand(frame + r * (g.width / 2) * 4, g.yuy2->pixels.data() + r * g.yuy2->pitch,
                     static_cast<uint32_t>(g.width / 2), 1);
    // A blit has to repeat for each frame, while an overlay is stretched only when something asked
    // for a refresh.
    if (g.mode == VIDEO_FOURCCBLIT || refresh) {
        int32_t rect[4] = {g.x, g.y, g.x + g.width * s, g.y + g.height * s};
        clienttoscreenrect(libdisplay.primary, rect);
        yuy2_stretch(g.yuy2, rect[0], rect[1], rect[2] - rect[0], rect[3] - rect[1], g.mode == VIDEO_OVERLAY);
        presentdisplay();
    }
    return true;
}

} // namespace

void setupvideo(int32_t x, int32_t y, int32_t width, int32_t height, int32_t scale, int software)
{
    release_yuy2();
    g.hasseen = false;
    // One off the present count, so the first overlay frame sees a change and paints the key
    // colour.
    g.seenchange = displaychangecount() - 1;
    g.x = x;
    g.y = y;
    g.width = width;
    g.height = height;
    g.scale = scale;
    uint32_t caps = libdisplay.ddraw ? libdisplay.ddraw->hwcaps : 0;
    // A hardware route needs both its FOURCC and its stretch capability, and overlay is preferred
    // to blit.
    if (software) g.mode = VIDEO_SOFTWARE;
    else if ((caps & DDCAPS_OVERLAYFOURCC) && (caps & DDCAPS_OVERLAYSTRETCH)) g.mode = VIDEO_OVERLAY;
    else if ((caps & DDCAPS_BLTFOURCC) && (caps & DDCAPS_BLTSTRETCH)) g.mode = VIDEO_FOURCCBLIT;
    else g.mode = VIDEO_SOFTWARE;
}

void showvideo(const uint8_t* frame)
{
    // The mode change lets this very frame fall through to the software path.
    if (g.mode != VIDEO_SOFTWARE && !hardware(frame)) g.mode = VIDEO_SOFTWARE;
    if (g.mode != VIDEO_SOFTWARE) return;
    displaywindow();
    showvideoframe(g.x, g.y, frame, g.width, g.height, g.scale);
    unlockwindow();
}

void releasevideo() { release_yuy2(); }
int32_t getvideomode() { return g.mode; }
