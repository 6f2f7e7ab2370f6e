// The command line of intro, read without any input or output of its own so
// that it can be tested on its own.
#pragma once

#include <cstdint>
#include <string>

#include "host/command_line.h"

enum class intro_place {
    full_screen,    // the whole of one screen, at the desktop's own mode
    window,         // a window of its own, resizable
    foreign_window, // a window that another program owns, a screensaver's
};

enum class intro_renderer { automatic, software, gpu };

// intro.scr, the Windows screen saver, run full-screen (/s) or as the
// preview in the settings' window (/p); intro itself is neither.
enum class intro_saver { none, full_screen, preview };

inline constexpr int intro_max_display = 99;
inline constexpr int intro_max_window_side = 16384;

struct intro_options : standard_options {
    intro_place place = intro_place::full_screen;
    int window_width = 0; // 0: chosen to suit the screen
    int window_height = 0;
    int display = 0;              // SDL's index of the screen
    std::uint64_t foreign_id = 0; // the foreign window; 0 for the root window
    intro_renderer renderer = intro_renderer::automatic;
    intro_saver saver = intro_saver::none;
};

// Whether -root and XSCREENSAVER_WINDOW are read: X11's screensavers, on
// Linux. On Windows -root is refused with a word on intro.scr.
extern const bool intro_x11_screensavers;

using intro_parse_result = parse_result<intro_options>;

// screensaver_window is XSCREENSAVER_WINDOW from the environment, or null:
// where set, the intro draws into that window unless told otherwise.
intro_parse_result parse_intro_options(int argc, const char* const* argv, const char* screensaver_window);

// "usage: intro [--window[=WxH]] ...", without a newline.
const char* intro_usage();

// The usage and what every option does, ending in a newline.
const char* intro_help();

// "intro 1.0", ending in a newline.
const char* intro_version();
