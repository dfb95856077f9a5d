// Centred and boxed text, clip rectangles, outlines.
#include "movie_engine/font/text.h"

#include "movie_engine/cmn/lib.h"
#include "movie_engine/win/grfreq.h"
#include "movie_engine/win/pixels.h"
#include "movie_engine/win/wind.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

namespace {

// Builds centred text, text over a filled background and clip handling on top of the shared
// libtext state and fillrect. Centred calls measure the string, move the pen, draw and put the pen
// back. Boxed text measures under a temporary state, fills the background, restores the state and
// only then draws. Clip edges are stored in the window itself.
constexpr const char* SITE = "font\\textcen";

int32_t hold(int32_t v, int32_t limit) { return v < 0 ? 0 : v > limit ? limit : v; }

void centre(const char* text, int32_t y)
{
    // Centres on the display's width, not the window's: 640 with a text of 200 gives 220. Text
    // wider than the display starts at a negative x.
    const int32_t x = (displayinfo.width - textwidth(text)) / 2;
    const int32_t penx = libtext.penx, peny = libtext.peny;
    settextpen(x, y);
    fortext(text);
    settextpen(penx, peny);
}

bool refusedjis()
{
    if (libtext.reader != readchar16) return false;
    LIBFAIL(SITE, "text function - THIS FUNCTION DOES NOT SUPPORT JIS STRINGS.\n");
    return true;
}

} // namespace

void textcentre(int32_t y, const char* format, ...)
{
    if (refusedjis() || !format) return;
    char text[512];
    va_list args;
    va_start(args, format);
    // Longer output is cut to 511 characters and a terminator.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    centre(text, y);
}

void textcentrestring(const char* text, int32_t y)
{
    if (refusedjis() || !text) return;
    centre(text, y);
}

void textcentrestr(const char* text, int32_t y) { textcentrestring(text, y); }

void fortextboxed(const char* text)
{
    TextState saved;
    savetextstate(&saved);
    settextantialias(0);
    // Without this, textcolour would find the colours unchanged and return before rebuilding the
    // tables.
    libtext.coloursset = false;
    textcolour(saved.foreground, saved.background);
    int32_t x = 0, y = 0, w = 0, h = 0;
    textextent256(text, &x, &y, &w, &h);
    // The extent was measured from a pen at 0, so the real pen is added here.
    fillrect(libtext.penx + x, libtext.peny + y, w, h, libtext.background);
    restoretextstate(&saved);
    fortext(text);
}

void fortextboxedat(const char* text, int32_t x, int32_t y)
{
    settextpen(x, y);
    fortextboxed(text);
}

void clearclip(uint32_t colour)
{
    const WIND& w = currentwindow;
    fillrect(w.minx, w.miny, w.maxx - w.minx, w.maxy - w.miny, colour);
}

// Each edge is held to 0..size on its own and pairs are not swapped, so left must not exceed
// right, nor top exceed bottom.
void setwindowclip(WIND* window, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (!window) return;
    window->minx = hold(left, window->width);
    window->miny = hold(top, window->height);
    window->maxx = hold(right, window->width);
    window->maxy = hold(bottom, window->height);
}

void resetwindowclip(WIND* window) { setwindowclip(window, 0, 0, window ? window->width : 0, window ? window->height : 0); }

void setclipwindow(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    setwindowclip(&currentwindow, left, top, right, bottom);
}

void resetclip() { resetwindowclip(&currentwindow); }

void drawbox(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour)
{
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    // Both corners belong to the box: x0 of 2 and x1 of 5 make a width of 4.
    const int32_t w = x1 - x0 + 1, h = y1 - y0 + 1;
    fillrect(x0, y0, w, 1, colour);
    fillrect(x0, y1, w, 1, colour);
    fillrect(x0, y0, 1, h, colour);
    fillrect(x1, y0, 1, h, colour);
}
