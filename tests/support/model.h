// Straightforward models of what the intro computes, written for reading
// rather than speed, that the real code is checked against.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using frame = std::vector<std::uint8_t>; // 64,000 palette indices

frame blank_frame(std::uint8_t fill = 0);

// CRC-32 as in zlib and PNG.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size);
inline std::uint32_t crc32(const frame& f) { return crc32(f.data(), f.size()); }

// One filter pass, byte by byte in raster order.
void model_smear_decay(frame& f);

// One pixel, its coordinates taken modulo 65,536 into -32,768..32,767.
void model_pixel(frame& f, long x, long y, std::uint8_t colour);

// A string at single or double size; every pixel clipped on its own after the
// coordinates are taken modulo 65,536 into -32,768..32,767.
void model_text(frame& f, const std::string& text, long x, long y, long colour, bool doubled);

struct scene_positions {
    std::int32_t y1, x2, x3, y4;
};
// The phase after n frame steps from 0, and the four positions it gives.
float model_phase(long frames);
scene_positions model_positions(float phase);
void model_scene(frame& f, float phase);

// Frames 0 to count - 1 as presented, starting from frame first.
std::vector<frame> model_presented_frames(long first, int count);

// Compares two frames; on a difference writes expected, actual and a
// difference picture named after the test (failure_pictures.h), so that a
// failure can be looked at.
::testing::AssertionResult frames_equal(const frame& expected, const frame& actual, const std::string& name);
