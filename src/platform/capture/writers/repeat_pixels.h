// Pictures enlarged by repeating every pixel whole, as --scale asks.
#pragma once

#include <cstdint>

#include "capture_options.h"
#include "core/platform.h"

// The first row of the output that shows row of a frame, and so the rows
// above it (output_row(scale, frame_height) is the height): output row y
// shows frame row y * per_rows / down, rounded down.
constexpr int output_row(capture_scale scale, int row)
{
    return (row * scale.down + scale.per_rows - 1) / scale.per_rows;
}

constexpr int output_width(capture_scale scale) { return frame_width * scale.across; }
constexpr int output_height(capture_scale scale) { return output_row(scale, frame_height); }

// The shape of a pixel of the output, width to height in lowest terms: 5 to
// 6 at scale 1 (320x200 shown at 4:3), square at 5 by 6 and at 640x480.
struct pixel_shape {
    int wide, tall;
};
pixel_shape output_pixel_shape(capture_scale scale);

// Each of width pixels of bytes_per_pixel bytes, written repeat times.
void repeat_pixels(const std::uint8_t* row, int width, int bytes_per_pixel, int repeat, std::uint8_t* out);

// A picture of width x height pixels of bytes_per_pixel bytes, each pixel
// repeated scale.across times across and its row as output_row says down,
// into out.
void enlarge_picture(const std::uint8_t* picture, int width, int height, int bytes_per_pixel, capture_scale scale,
                     std::uint8_t* out);
