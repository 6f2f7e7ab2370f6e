// The palette's colours as Y'CbCr, BT.709 limited range, for the y4m stream
// and the videos made from it (ycbcr.cpp, the one place this conversion is
// made).
#pragma once

#include <cstdint>

#include "capture_options.h"

// 256 entries of Y', Cb and Cr from a table of palette_to_rgb24.
void palette_to_ycbcr709(const std::uint8_t* table, std::uint8_t* ycbcr);

// A frame of palette indices as the three planes of 4:4:4 Y'CbCr, each
// enlarged to scale, through ycbcr: 768 bytes from palette_to_ycbcr709.
void frame_to_ycbcr444(const std::uint8_t* frame, const std::uint8_t* ycbcr, capture_scale scale, std::uint8_t* planes);
