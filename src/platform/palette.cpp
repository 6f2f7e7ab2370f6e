#include "palette.h"

#include <bit>
#include <cstring>

void palette_to_argb(const std::uint8_t* levels, std::uint32_t* table)
{
    for (int i = 0; i < 256; ++i) {
        const std::uint32_t red = level_to_8bit(levels[3 * i]);
        const std::uint32_t green = level_to_8bit(levels[3 * i + 1]);
        const std::uint32_t blue = level_to_8bit(levels[3 * i + 2]);
        table[i] = 0xff000000u | red << 16 | green << 8 | blue;
    }
}

// Two pixels per 64-bit store. The table lookups are the floor: with half the
// stores the load ports are left to them. Written out four pairs a round, as
// a loop per pair costs a branch per store.
static void put_pair(std::uint32_t* pixels, std::uint32_t left, std::uint32_t right)
{
    const std::uint64_t pair = std::endian::native == std::endian::little ? (std::uint64_t{right} << 32 | left)
                                                                          : (std::uint64_t{left} << 32 | right);
    std::memcpy(pixels, &pair, sizeof pair);
}

void frame_to_argb(const std::uint8_t* frame, const std::uint32_t* table, std::uint32_t* pixels)
{
    for (int i = 0; i < 320 * 200; i += 8) {
        put_pair(pixels + i, table[frame[i]], table[frame[i + 1]]);
        put_pair(pixels + i + 2, table[frame[i + 2]], table[frame[i + 3]]);
        put_pair(pixels + i + 4, table[frame[i + 4]], table[frame[i + 5]]);
        put_pair(pixels + i + 6, table[frame[i + 6]], table[frame[i + 7]]);
    }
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
