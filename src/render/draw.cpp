#include "render.h"

#include "../platform/platform.h"

// Every coordinate the routines form is reduced to signed 16 bits before the
// bounds test, so positions wrap modulo 65,536. The conversion to int16_t is
// modular since C++20.
static std::int16_t wrap16(std::int32_t v)
{
    return static_cast<std::int16_t>(v);
}

void put_pixel(std::uint8_t* buffer, std::int16_t x, std::int16_t y, std::uint8_t colour)
{
    if (x < 0 || y < 0 || x >= frame_width || y >= frame_height)
        return;
    buffer[y * frame_width + x] = colour;
}

void draw_glyph(std::uint8_t* buffer, std::uint8_t code, std::int16_t x, std::int16_t y, std::uint8_t colour)
{
    const std::uint8_t* rows = rom_font() + code * 8;
    for (int j = 0; j < 8; ++j) {
        const std::uint8_t bits = rows[j];
        for (int i = 0; i < 8; ++i) {
            if (bits & (0x80 >> i)) {
                // Kept from the original: each set bit also lands on pixel (0, 0).
                buffer[0] = colour;
                put_pixel(buffer, wrap16(x + i), wrap16(y + j), colour);
            }
        }
    }
}

void draw_glyph_double(std::uint8_t* buffer, std::uint8_t code, std::int16_t x, std::int16_t y, std::uint8_t colour)
{
    const std::uint8_t* rows = rom_font() + code * 8;
    for (int j = 0; j < 8; ++j) {
        const std::uint8_t bits = rows[j];
        for (int i = 0; i < 8; ++i) {
            if (bits & (0x80 >> i)) {
                const std::int32_t left = x + 2 * i;
                const std::int32_t top = y + 2 * j;
                put_pixel(buffer, wrap16(left), wrap16(top), colour);
                put_pixel(buffer, wrap16(left + 1), wrap16(top), colour);
                put_pixel(buffer, wrap16(left + 1), wrap16(top + 1), colour);
                put_pixel(buffer, wrap16(left), wrap16(top + 1), colour);
            }
        }
    }
}

using glyph_routine = void (*)(std::uint8_t*, std::uint8_t, std::int16_t, std::int16_t, std::uint8_t);

template <glyph_routine draw>
static void draw_string(std::uint8_t* buffer, const char* text, std::int32_t x, std::int32_t y, std::int32_t colour)
{
    const std::int16_t row = wrap16(y);
    const auto ink = static_cast<std::uint8_t>(colour);
    // Only the low 16 bits of the running x matter, so an unsigned counter
    // that wraps gives the same columns as a wider one, without overflow.
    auto column = static_cast<std::uint32_t>(x);
    for (const char* p = text; *p != '\0'; ++p, column += 10)
        draw(buffer, static_cast<std::uint8_t>(*p), static_cast<std::int16_t>(column), row, ink);
}

void draw_text(std::uint8_t* buffer, const char* text, std::int32_t x, std::int32_t y, std::int32_t colour)
{
    draw_string<draw_glyph>(buffer, text, x, y, colour);
}

void draw_text_double(std::uint8_t* buffer, const char* text, std::int32_t x, std::int32_t y, std::int32_t colour)
{
    draw_string<draw_glyph_double>(buffer, text, x, y, colour);
}
