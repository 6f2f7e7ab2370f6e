#include "palette.h"

void palette_to_argb(const std::uint8_t* levels, std::uint32_t* table)
{
    for (int i = 0; i < 256; ++i) {
        const std::uint32_t red = level_to_8bit(levels[3 * i]);
        const std::uint32_t green = level_to_8bit(levels[3 * i + 1]);
        const std::uint32_t blue = level_to_8bit(levels[3 * i + 2]);
        table[i] = 0xff000000u | red << 16 | green << 8 | blue;
    }
}

void frame_to_argb(const std::uint8_t* frame, const std::uint32_t* table, std::uint32_t* pixels)
{
    for (int i = 0; i < 320 * 200; ++i)
        pixels[i] = table[frame[i]];
}

void palette_to_rgb24(const std::uint8_t* levels, std::uint8_t* table)
{
    for (int i = 0; i < 768; ++i)
        table[i] = level_to_8bit(levels[i]);
}

void frame_to_rgb24(const std::uint8_t* frame, const std::uint8_t* table, std::uint8_t* pixels)
{
    for (int i = 0; i < 320 * 200; ++i) {
        const std::uint8_t* entry = table + 3 * frame[i];
        pixels[3 * i + 0] = entry[0];
        pixels[3 * i + 1] = entry[1];
        pixels[3 * i + 2] = entry[2];
    }
}
