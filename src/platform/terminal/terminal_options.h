// The command line of intro-term, read without any input or output of its
// own so that it can be tested on its own.
#pragma once

#include "host/command_line.h"

// How the picture is drawn: chosen from what the terminal answers, or forced.
enum class picture_mode { automatic, sixel, kitty, symbols };

inline constexpr int terminal_max_scale = 16;

struct terminal_options : standard_options {
    picture_mode mode = picture_mode::automatic;
    int scale = 0; // 0: the largest whole multiple that fits
    bool stats = false;
};

using terminal_parse_result = parse_result<terminal_options>;

terminal_parse_result parse_terminal_options(int argc, const char* const* argv);

// "usage: intro-term [--mode ...] [--scale K] [--stats]", without a newline.
const char* terminal_usage();

// The usage and what every option does, ending in a newline.
const char* terminal_help();

// "intro-term 1.0", ending in a newline.
const char* terminal_version();
