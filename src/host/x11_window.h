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

#include <string>

// Where the window lies on the screen and its size, as the X server has it
// (the drawable's size: on X no scale lies between the two). False when the
// window is not an X window (another video driver) or the server cannot say.
bool x11_window_geometry(SDL_Window* window, HostRect* geometry);

// With no window manager running on the window's display, places the window
// over `bounds` itself, as a manager would have for a full-screen window;
// true when it did. A managed window is left to its manager.
bool x11_cover_unmanaged(SDL_Window* window, const SDL_Rect& bounds);

// From the game's first call to an X display on (x11_take_lost_display
// before any, x11_watch_display before SDL's video starts), a connection to
// the X server that breaks (the server stopped, the session ended) ends the
// game through host_end_for_lost_display, on whichever screen, found by the
// game's next call of the display or by a thread watching the connection,
// whichever comes first. Xlib's handler is the game's for every connection
// of the process (SDL's, its message boxes'), and the game's own connection,
// opened before SDL's, is watched from SDL's start on: it asks nothing of
// the server and is there to be found broken, before the game's window
// shows SDL's.
void x11_take_lost_display();
void x11_watch_display();
// SDL's video has started. On the X display (in_use) a thread watches the
// game's own connection from now on; on another driver it is closed and no
// longer looked at.
void x11_display_in_use(bool in_use);
// The game's first window, its connection SDL's: watched as well, a client
// the server ends alone (a window manager's kill, say) being the display's
// loss too. Nothing for a window of another video driver.
void x11_end_on_lost_display(SDL_Window* window);

// The message's words laid out for the box SDL shows on X: in lines that the
// box's own font keeps inside the screen, and in as few of them as keep the
// whole box and its buttons on the screen too, placed where SDL places it
// (over `parent`, else on the screen). The box chooses its font set by the
// user's locale, in a process of its own; the words are measured so too, in
// a process of their own (the game's locale stays as it is). The text as it
// was when the display is not X, or its font cannot be had.
std::string x11_lay_out_box_text(const char* text, SDL_Window* parent);

// A server that stops closes its clients one after another: how long a
// look for a broken connection waits for the last of the game's.
constexpr int X11_SERVER_STOP_MS = 250;
// Ends the game as for the display's loss (host_end_for_lost_display, met
// in the game's own call) when a connection of the game's to its X server is
// found broken within wait_ms; returns when none is, or none is watched.
// Safe in a signal handler.
void x11_end_if_display_broke(int wait_ms);
