/*
 * Supplies the Windows wording and the switch that turns X11's screensaver handling off; the
 * headers' extern declarations are what make these constants visible to other files.
 */
#include "intro_options.h"
#include "intro_options_system.h"

// Makes read_root refuse -root and parse_intro_options ignore XSCREENSAVER_WINDOW.
const bool intro_x11_screensavers = false;

const char* const intro_usage_line =
    "usage: intro [--window[=WxH] | --window-id HWND] [--display N] [--renderer auto|software|gpu]";

const char* const intro_foreign_window_help =
    "  --window-id HWND in the window HWND of another program, at its size; keys are not\n"
    "                   read, and it ends when that window goes. HWND is decimal or 0x\n"
    "                   hexadecimal. The screen saver is intro.scr, beside intro.exe\n";

const char* const intro_no_root_window =
    "-root is for X11 screensavers, on Linux only; on Windows the screen saver is intro.scr";

const char* const intro_manual_help = ""; // intro.txt comes beside intro.exe
