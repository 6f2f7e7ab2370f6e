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
