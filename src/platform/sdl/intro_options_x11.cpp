/*
 * Supplies the X11 wording and the switch that lets -root and XSCREENSAVER_WINDOW through; without
 * the headers' extern declarations these constants would be private to this file.
 */
#include "intro_options.h"
#include "intro_options_system.h"

const bool intro_x11_screensavers = true;

const char* const intro_usage_line =
    "usage: intro [--window[=WxH] | --window-id ID | -root] [--display N] [--renderer auto|software|gpu]";

const char* const intro_foreign_window_help =
    "  --window-id ID   in the window ID of another program, a screensaver's, at its size;\n"
    "                   keys are not read, and it ends on SIGTERM or when that window goes.\n"
    "                   ID is decimal or 0x hexadecimal. Where XSCREENSAVER_WINDOW is set,\n"
    "                   the intro draws into that window\n"
    "  -root, --root    in the root window (or XSCREENSAVER_WINDOW's), as a screensaver\n";

// read_root returns this only where intro_x11_screensavers is false, so it goes unused on this
// system.
const char* const intro_no_root_window = ""; // there is one here

const char* const intro_manual_help = "\nThe manual: man 6x intro (plain 'man intro' shows the system's intro(1))\n";
