// A display server that goes away while the intro runs, or a window of it
// destroyed by another program, ends it in one line; the window of another
// program that it draws in may go without a word.
#pragma once

#include <cstdint>

// Where SDL's video driver is x11: a broken connection to the X server, or an
// error the server reports (a window destroyed under the intro), ends the
// process with one line on standard error and exit status 1. With any other
// driver, or where the platform is built without X11, nothing.
void end_on_lost_display(const char* video_driver);

// The window of another program that the intro draws in (foreign_window.h):
// its owner ends the run by destroying it, or by exiting, when the X server
// destroys it. From this call on, an error that the server reports while that
// window is gone ends the process at once, with status 0 and no word: the
// drawing of a frame, or the taking of the window at start, can race with
// that end.
void let_foreign_window_go(std::uint64_t window);

// Says "intro: lost the display: " and why on standard error, in one line,
// and ends the process at once with status 1.
[[noreturn]] void report_lost_display(const char* why);
