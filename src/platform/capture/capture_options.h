// The command line of intro-capture, read without any input or output of its
// own so that it can be tested, and fuzzed, on its own.
#pragma once

#include <cstdint>
#include <string>

#include "host/command_line.h"

// mp4, webm and mkv are encoded by the ffmpeg program (video_writer.cpp).
enum class capture_format { gif, png, raw, y4m, mp4, webm, mkv };

constexpr bool is_video(capture_format format)
{
    return format == capture_format::mp4 || format == capture_format::webm || format == capture_format::mkv;
}

// How often every pixel is repeated across and down: down rows of the
// output for every per_rows rows of the frame, each row repeated whole, as
// evenly as that allows (640x480 makes every 5 rows 12, each 2 or 3 times).
struct capture_scale {
    int across;
    int down;
    int per_rows = 1;
};

inline constexpr std::int64_t capture_max_frames = 10'000'000;

struct capture_options : standard_options {
    std::int64_t frames = 700; // ten seconds of the intro
    std::int64_t skip = 0;
    capture_format format = capture_format::gif;
    capture_scale scale = {1, 1};
    std::string path;              // never empty after parsing; "-" is standard output
    std::string ffmpeg = "ffmpeg"; // the program that encodes video, looked up in PATH without a slash
};

using capture_parse_result = parse_result<capture_options>;

capture_parse_result parse_capture_options(int argc, const char* const* argv);

// "a GIF", "raw video" and so on: what a format writes, for messages.
const char* capture_format_noun(capture_format format);

// "usage: intro-capture [--frames N] ...", without a newline.
const char* capture_usage();

// The usage and what every option does, ending in a newline.
const char* capture_help();

// "intro-capture 1.0", ending in a newline.
const char* capture_version();
