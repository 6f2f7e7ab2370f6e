// The core's contract with the machine: what the intro needs of it. Each
// platform (src/platform/*, and the tests' own in tests/platforms) implements
// the five operations, and an executable links exactly one platform. The
// font comes with the platform too: the DOS platform reads the machine's
// own, the others link the program's copy of it (host/rom_font.cpp).
#pragma once

#include <cstdint>

inline constexpr std::uint8_t graphics_mode = 0x13; // 320x200, 256 colours
inline constexpr std::uint8_t text_mode = 0x03;     // 80x25 colour text

// The frame of palette indices in graphics_mode: pixel (x, y) is byte
// y * frame_width + x.
inline constexpr int frame_width = 320;
inline constexpr int frame_height = 200;
inline constexpr int frame_size = frame_width * frame_height;

void set_display_mode(std::uint8_t mode);      // 0x13 at start, 0x03 at the end
void load_palette(const std::uint8_t* levels); // 768 bytes: red, green, blue per entry, 6-bit levels, entry 0 first
void present_frame(const std::uint8_t* frame); // 64,000 palette indices
bool key_waiting();
void read_key();
const std::uint8_t* rom_font(); // 8 bytes per character code, codes 0 to 255
