// The software renderer: drawing into a 320x200 frame of palette indices and
// the smear-and-decay filter. Pixel (x, y) is byte y * 320 + x.
#pragma once

#include <cstdint>

#include "core/platform.h" // frame_width, frame_height, frame_size

// Stores colour at (x, y); pixels outside the frame are dropped.
void put_pixel(std::uint8_t* buffer, std::int16_t x, std::int16_t y, std::uint8_t colour);

// One 8x8 character of rom_font(). Every set bit also stores colour into the
// frame's first byte, on screen or not.
void draw_glyph(std::uint8_t* buffer, std::uint8_t code, std::int16_t x, std::int16_t y, std::uint8_t colour);

// One character at double size: every bit becomes a 2x2 block.
void draw_glyph_double(std::uint8_t* buffer, std::uint8_t code, std::int16_t x, std::int16_t y, std::uint8_t colour);

// A zero-terminated string, one character every 10 pixels. Coordinates wrap
// modulo 65,536 into the signed 16-bit range; the colour's low 8 bits are used.
void draw_text(std::uint8_t* buffer, const char* text, std::int32_t x, std::int32_t y, std::int32_t colour);
void draw_text_double(std::uint8_t* buffer, const char* text, std::int32_t x, std::int32_t y, std::int32_t colour);

// Rewrites rows 1 to 198 in place: each byte becomes the average of its four
// neighbours minus 8, modulo 256, in raster order over the linear index.
void smear_decay(std::uint8_t* buffer);
