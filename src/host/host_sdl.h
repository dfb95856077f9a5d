// Inside the host only (and its own tests): the SDL objects behind the host's
// opaque handles.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

struct HostWindow;

inline SDL_Window* as_sdl(HostWindow* window) { return reinterpret_cast<SDL_Window*>(window); }
inline HostWindow* as_host(SDL_Window* window) { return reinterpret_cast<HostWindow*>(window); }

// Every SDL event reaches the listeners, in the order registered, before it
// is turned into a message.
using HostEventListener = void (*)(const SDL_Event& event);
void host_add_event_listener(HostEventListener listener);
void host_remove_event_listener(HostEventListener listener);
// Turns one SDL event into messages, as the pump does (tests feed events here).
void host_translate_event(const SDL_Event& event);

// A signal has asked the program to end (host_end_on_signals) and a close
// message is due: the first time asked, then again each HOST_CLOSE_AGAIN_MS
// while the program lives on, should the screen that took a close not end
// with it. Not one at every pump: a loop that reads messages until none is
// left would never end (host/process.cpp).
bool host_close_due();

// The display has gone away (on X, the connection to the server broke: the
// server stopped, the session ended). Says so on the standard error in one
// line, naming the display and what became of the settings, and ends the
// process with exit code 1 (host_exit_now): the exit functions would wait on
// the threads that drew and played into it, and on the display itself.
// Nothing is saved. Met beside the game (a thread of its own watching the
// connection), a save under way and the save of the settings as the program
// leaves finish first, up to HOST_LOST_DISPLAY_SAVE_WAIT_MS, far more than
// any takes; met in the game's own call of the display, none is under way.
constexpr int HOST_LOST_DISPLAY_SAVE_WAIT_MS = 5000;
[[noreturn]] void host_end_for_lost_display(const char* display, bool beside);
// From now on the processes the game forks (a message box's) share the
// line of the display's loss with it: the first of them to meet the loss
// says it, and a box's process ends at once (_exit), its own end. A
// process forked while a box is being shown (host_message_box) is the box's:
// it ends with the game, and as soon as a signal asks the game to end.
void host_share_lost_display_line();
// Tests: boxes are shown by `show`, a stand-in for SDL's, with a display or
// without; nullptr gives them back to SDL.
void host_test_show_boxes_by(int (*show)(const SDL_MessageBoxData* data, int* answer));
// The box's process the game waited for has ended (its number is about to
// be given back to the system): a signal no longer ends it.
void host_box_process_ended();

// Every SDL event comes through here (acquiring a keyboard or mouse puts it
// on the event source's listeners).
void host_input_event(const SDL_Event& event);

// The fast clock (host/clock.cpp) keeps step with the frames shown: every
// present of the main window tells it.
constexpr int FAST_CLOCK_MAX_RATE = 100;
constexpr int FAST_CLOCK_FRAME_LEAD_MS = 150;
constexpr int FAST_CLOCK_CRAWL_DIVISOR = 10;
void host_clock_frame_shown();
// The fast clock's rate (1: the real rate).
uint32_t host_fast_clock_rate();

// A window was exposed, shown or resized since the last call: its picture
// must be shown again even when nothing on it changed (host/events.cpp).
bool host_take_window_repaint();
// Every picture shown on the main window; the first is reported with
// KOB99_DEBUG_OUTPUT set, at its time on the monotonic clock, so that a tool
// can time the start-up (host/window.cpp).
void host_note_frame_shown();
// The frames shown, counted for the input (host_frames_shown), which holds a
// quick tap down for its frames; host_clock_frame_shown tells it.
void host_script_frame_shown();
// The event script's game pad (its "pad" lines) is plugged in as the
// joysticks start, so the game finds it among them (host/events.cpp).
void host_attach_script_pad();

// The event script's screenshots (host/screenshot_file.cpp): a request waits
// for the next picture shown in the main window or the movie's, which is
// then written as a PNG file.
void host_request_screenshot(const std::string& path);
// Takes the request waiting, if any.
bool host_take_screenshot_request(std::string* path);
// Writes 0xAARRGGBB pixels, rows from the top, as an RGB PNG, whole or not
// at all; false (errno the reason) when the file cannot be written.
bool host_write_png(const std::string& path, const uint32_t* pixels, int width, int height);
