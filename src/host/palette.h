// True colour for platforms without a DAC: the 6-bit levels of the palette
// widened to 8 bits, and a frame of indices turned into pixels through them.
#pragma once

#include <cstdint>

// Rounds to the nearest of 0 to 255: 63 gives 255, 31 gives 125.
constexpr std::uint8_t level_to_8bit(std::uint8_t level) { return static_cast<std::uint8_t>((level * 255 + 31) / 63); }

// 256 entries of 0xFFRRGGBB from 768 levels (red, green, blue per entry):
// SDL's ARGB8888.
void palette_to_argb(const std::uint8_t* levels, std::uint32_t* table);

// 256 entries of 0xFFBBGGRR: red, green, blue and alpha in memory order on
// a little-endian machine, as a canvas takes them.
void palette_to_rgba(const std::uint8_t* levels, std::uint32_t* table);

// 64,000 indices to 64,000 pixels through table (either of the above).
void frame_to_argb(const std::uint8_t* frame, const std::uint32_t* table, std::uint32_t* pixels);

// 256 entries of red, green and blue, one byte each, from 768 levels.
void palette_to_rgb24(const std::uint8_t* levels, std::uint8_t* table);

// 64,000 indices to 192,000 bytes, red, green and blue per pixel, through a
// table from palette_to_rgb24.
void frame_to_rgb24(const std::uint8_t* frame, const std::uint8_t* table, std::uint8_t* pixels);
