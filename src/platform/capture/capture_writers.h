// The three ways a capture is written out. Every function that can fail
// returns 0 or an errno value; a failed output is abandoned by its caller.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "capture_options.h"
#include "output_file.h"

struct GifFileType;

// Each of width pixels of bytes_per_pixel bytes, written repeat times.
void repeat_pixels(const std::uint8_t* row, int width, int bytes_per_pixel, int repeat, std::uint8_t* out);

// GIF: every second frame, timed for 70.086 frames a second.

// Hundredths of a second that kept frame k (written frames 2k and 2k + 1)
// stays on screen in a capture of frames_total written frames.
int gif_delay(std::int64_t kept, std::int64_t frames_total);

struct gif_capture {
    output_file file;
    GifFileType* gif = nullptr;
    std::int64_t frames_total = 0;
    capture_scale scale = {1, 1};
    std::vector<std::uint8_t> row;
};

int gif_open(gif_capture& capture, const std::string& path, std::int64_t frames_total, capture_scale scale);
// Written frame number written with the palette levels loaded now.
int gif_frame(gif_capture& capture, const std::uint8_t* frame, std::int64_t written, const std::uint8_t* levels);
int gif_finish(gif_capture& capture);
void gif_abandon(gif_capture& capture);

// PNG: one file per frame, prefix-00000.png and on.

// The name of written frame number written; at least five digits, more when
// frames_total needs them.
std::string png_frame_name(const std::string& prefix, std::int64_t written, std::int64_t frames_total);

struct png_capture {
    output_file file; // the frame being written
    std::string prefix;
    std::int64_t frames_total = 0;
    capture_scale scale = {1, 1};
    std::vector<std::uint8_t> row;
    std::string failed_path; // the file that could not be written
};

// Opens the first frame's file, so that a path that cannot be written is
// found before any work is done.
int png_open(png_capture& capture, const std::string& prefix, std::int64_t frames_total, capture_scale scale);
int png_frame(png_capture& capture, const std::uint8_t* frame, std::int64_t written, const std::uint8_t* levels);
void png_abandon(png_capture& capture);

// Raw: packed 24-bit RGB frames, one after another.

struct raw_capture {
    output_file file;
    capture_scale scale = {1, 1};
    std::vector<std::uint8_t> rgb;    // one frame at its own size
    std::vector<std::uint8_t> scaled; // one frame at the output size
};

int raw_open(raw_capture& capture, const std::string& path, capture_scale scale);
// Table: 768 bytes from palette_to_rgb24.
int raw_frame(raw_capture& capture, const std::uint8_t* frame, const std::uint8_t* table);
int raw_finish(raw_capture& capture);
void raw_abandon(raw_capture& capture);
