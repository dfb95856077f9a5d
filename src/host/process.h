// Ending the process, and message boxes.
#pragma once

#include <string>

// Starts the host's base layer (before any window or device); false when it
// cannot. From then on a write past the process's file-size limit fails
// (EFBIG) instead of ending it, and a fault that ends the process (a
// segmentation fault, an abort, a trap), SIGQUIT, and a signal of a fault
// that another process sent are said on the standard error first. A fault
// of the program's own goes on at once to the system's ending or a
// sanitizer's report; the others end the program at once by the signal, but
// for a save under way, which is finished first.
bool host_init();

// Opens /dev/null on each of the standard input, output and error that the
// program was started without (a shell's 2>&-), before anything else opens a
// file: a file opened later would take its number and the program's messages.
void host_keep_standard_streams();

// From here on every other signal whose default action would end the
// program (SIGHUP, SIGINT, SIGTERM, the alarms, the user's signals, the
// real-time signals, a trap sent by another process...; those of them the
// program was not started ignoring, and that nothing before the game
// handles) asks the program to end, each said on the standard error as it
// comes: the pump then gives a close message (HOST_WM_CLOSE), as the
// window's close button does, and another every HOST_CLOSE_AGAIN_MS while
// the program lives on. The same asked again before the program has ended
// ends it at once by the signal, once the saves under way are finished. A
// standard output or error whose reader has gone no longer ends the program
// (SIGPIPE): the writes to it fail.
void host_end_on_signals();
constexpr int HOST_CLOSE_AGAIN_MS = 250;
int host_closing_signal();

// The save of the settings as the program leaves (the front end's Exit
// Demo), which a signal's words say what became of: a signal that asks the
// program to end while it is under way lets it finish. Once it has failed,
// an end that would give exit code 0 gives 1.
enum HostLeavingSave { HOST_NOT_LEAVING, HOST_LEAVING_SAVING, HOST_LEAVING_SAVED, HOST_LEAVING_UNSAVED };
void host_note_leaving_save(HostLeavingSave state);

// Every end of the program goes through here. Tests install a hook (which
// typically throws) to see the exit code instead of losing the process.
[[noreturn]] void host_exit(int code);
// The same end raised on a thread other than the main one, or once the
// display has gone away: the process ends at once, without exit functions or
// static destructors, which would race with (or wait for) the threads still
// running, and the display.
[[noreturn]] void host_exit_now(int code);

// A save's temporary file is being written (host/file_util.h tells, around
// each save): a signal that ends the program at once waits for the last
// save under way to be finished, so that none leaves its temporary file.
void host_save_under_way();
void host_save_over();

enum HostMessageBoxKind { HOST_MB_OK, HOST_MB_OK_CANCEL, HOST_MB_YES_NO, HOST_MB_YES_NO_CANCEL, HOST_MB_RETRY_CANCEL };
enum HostMessageBoxAnswer { HOST_ANSWER_OK = 1, HOST_ANSWER_CANCEL = 2, HOST_ANSWER_RETRY = 4, HOST_ANSWER_YES = 6, HOST_ANSWER_NO = 7 };

// Gives the pages of memory the program has freed back to the system (a
// loading spell leaves many freed blocks between those it keeps).
void host_return_free_memory();

// Keeps freed memory with the program until host_return_free_memory: a
// driver that draws on the processor takes and frees large blocks at every
// draw, and handing them back to the system each time makes every frame
// fault their pages in again.
void host_hold_freed_memory();

// Starts a program without waiting for it; false when it does not exist or
// cannot be started.
bool host_start_program(const std::string& path);

// A modal box over the main window (or none). With no display the text goes
// to stderr and the first (default) answer is taken.
int host_message_box(const char* title, const char* text, HostMessageBoxKind kind, bool error_icon);
