// What intro's command line says of other programs' windows, which differs by
// system: X11's screensavers on Linux (-root, XSCREENSAVER_WINDOW), a window
// handle on Windows, whose screen saver is intro.scr. One definition per
// system: intro_options_x11.cpp, intro_options_windows.cpp.
#pragma once

// "usage: intro ...", without a newline.
extern const char* const intro_usage_line;

// The lines of --help on drawing in another program's window, each ending in a newline.
extern const char* const intro_foreign_window_help;

// What -root gets where there is no root window to draw in.
extern const char* const intro_no_root_window;

// The end of --help where the manual is a man page: where to find it, for
// "man intro" finds the system's own introduction first. Empty elsewhere.
extern const char* const intro_manual_help;
