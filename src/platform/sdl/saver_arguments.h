// The command line that Windows gives a screen saver (intro.scr), read
// without any input or output of its own so that it can be tested anywhere:
//
//   /s            run full-screen, until the user moves
//   /p HWND       a preview inside the window HWND (also /p:HWND)
//   /c, /c:HWND   the settings, with HWND the window to put them over
//   (nothing)     the settings as well
//
// Letters in either case, after '/' or '-'; HWND in decimal.
#pragma once

#include <cstdint>
#include <string>

enum class saver_mode { settings, full_screen, preview, mistake };

struct saver_request {
    saver_mode mode = saver_mode::settings;
    std::uint64_t window = 0; // the preview's window, or the settings' owner; 0 for none
    std::string error;        // for a mistake: what was wrong, one line
};

saver_request read_saver_arguments(int argc, const char* const* argv);

// "usage: intro.scr /s | /p HWND | /c[:HWND]", without a newline.
const char* saver_usage();
