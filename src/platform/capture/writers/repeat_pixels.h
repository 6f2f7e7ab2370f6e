// Pictures enlarged by repeating every pixel whole, as --scale asks.
#pragma once

#include <cstdint>

#include "capture_options.h"

// Each of width pixels of bytes_per_pixel bytes, written repeat times.
void repeat_pixels(const std::uint8_t* row, int width, int bytes_per_pixel, int repeat, std::uint8_t* out);

// A picture of width x height pixels of bytes_per_pixel bytes, each pixel
// repeated scale.across times across and scale.down times down into out.
void enlarge_picture(const std::uint8_t* picture, int width, int height, int bytes_per_pixel, capture_scale scale,
                     std::uint8_t* out);
