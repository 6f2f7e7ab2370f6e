// The command line of intro-capture, read without any input or output of its
// own so that it can be tested, and fuzzed, on its own.
#pragma once

#include <cstdint>
#include <string>

#include "host/command_line.h"

enum class capture_format { gif, png, raw };

// How often every pixel is repeated across and down.
struct capture_scale {
    int across;
    int down;
};

inline constexpr std::int64_t capture_max_frames = 10'000'000;

struct capture_options : standard_options {
    std::int64_t frames = 700; // ten seconds of the intro
    std::int64_t skip = 0;
    capture_format format = capture_format::gif;
    capture_scale scale = {1, 1};
    std::string path;          // never empty after parsing; "-" is standard output
};

using capture_parse_result = parse_result<capture_options>;

capture_parse_result parse_capture_options(int argc, const char* const* argv);

// "usage: intro-capture [--frames N] ...", without a newline.
const char* capture_usage();

// The usage and what every option does, ending in a newline.
const char* capture_help();

// "intro-capture 1.0", ending in a newline.
const char* capture_version();
