// Text as its routines are defined, for the 32-bit tests of the DOS module's
// drawing: every set bit through put_pixel, as a 2x2 block at double size,
// and at single size the frame's first byte too.
#pragma once

#include <cstdint>

#include "core/platform.h"
#include "core/render/render.h"

inline void glyph_by_pixels(std::uint8_t* f, std::uint8_t code, std::int32_t x, std::int32_t y, bool doubled,
                            std::uint8_t colour)
{
    const std::uint8_t* rows = rom_font() + code * 8;
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) {
            if (!(rows[j] & (0x80 >> i)))
                continue;
            if (!doubled) {
                f[0] = colour;
                put_pixel(f, static_cast<std::int16_t>(x + i), static_cast<std::int16_t>(y + j), colour);
                continue;
            }
            for (int k = 0; k < 4; ++k)
                put_pixel(f, static_cast<std::int16_t>(x + 2 * i + k % 2), static_cast<std::int16_t>(y + 2 * j + k / 2),
                          colour);
        }
}

inline void text_by_pixels(std::uint8_t* f, const char* text, std::int32_t x, std::int32_t y, bool doubled,
                           std::uint8_t colour = 255)
{
    for (int n = 0; text[n] != '\0'; ++n)
        glyph_by_pixels(f, static_cast<std::uint8_t>(text[n]), x + 10 * n, y, doubled, colour);
}
