// Inside the host only: the main window as the X server has it, and the end of
// the game when the server goes away.
//
// SDL takes a full-screen window to be the display's size as soon as it asks
// the window manager for it; with no manager to answer, the window stays the
// size it opened at, in the middle of the screen, and a picture drawn for the
// size SDL believes shows only its corner. These ask the server itself.
#pragma once

#include <SDL.h>

#include "host/window.h"

// Where the window lies on the screen and its size, as the X server has it
// (the drawable's size: on X no scale lies between the two). False when the
// window is not an X window (another video driver) or the server cannot say.
bool x11_window_geometry(SDL_Window* window, HostRect* geometry);

// With no window manager running on the window's display, places the window
// over `bounds` itself, as a manager would have for a full-screen window;
// true when it did. A managed window is left to its manager.
bool x11_cover_unmanaged(SDL_Window* window, const SDL_Rect& bounds);

// From the game's first window on, a connection to the X server that breaks
// (the server stopped, the session ended) ends the game through
// host_end_for_lost_display, on whichever screen, found by the game's next
// call of the display or by a thread watching the connection, whichever
// comes first. Nothing for a window of another video driver.
void x11_end_on_lost_display(SDL_Window* window);
