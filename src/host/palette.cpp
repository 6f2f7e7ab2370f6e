#include "host/palette.h"

#include <bit>
#include <cstring>

#include "core/platform.h"

// Opaque words with red, green and blue at the given bit positions.
static void palette_to_words(const std::uint8_t* levels, std::uint32_t* table, int red_at, int blue_at)
{
    for (int i = 0; i < 256; ++i) {
        const std::uint32_t red = level_to_8bit(levels[3 * i]);
        const std::uint32_t green = level_to_8bit(levels[3 * i + 1]);
        const std::uint32_t blue = level_to_8bit(levels[3 * i + 2]);
        table[i] = 0xff000000u | red << red_at | green << 8 | blue << blue_at;
    }
}

void palette_to_argb(const std::uint8_t* levels, std::uint32_t* table) { palette_to_words(levels, table, 16, 0); }

void palette_to_rgba(const std::uint8_t* levels, std::uint32_t* table) { palette_to_words(levels, table, 0, 16); }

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
    for (int i = 0; i < frame_size; i += 8) {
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

// Eight bytes at p, the lowest first.
static void put_little_word(std::uint8_t* p, std::uint64_t word)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &word, sizeof word);
    } else {
        for (int i = 0; i < 8; ++i)
            p[i] = static_cast<std::uint8_t>(word >> (8 * i));
    }
}

// Eight pixels are 24 bytes, three whole words: each entry is first made one
// word, red in its low byte, and the words of eight pixels are spliced from
// them, instead of storing every byte on its own.
void frame_to_rgb24(const std::uint8_t* frame, const std::uint8_t* table, std::uint8_t* pixels)
{
    std::uint64_t entry[256];
    for (int i = 0; i < 256; ++i)
        entry[i] =
            std::uint64_t{table[3 * i]} | std::uint64_t{table[3 * i + 1]} << 8 | std::uint64_t{table[3 * i + 2]} << 16;
    for (int i = 0; i < frame_size; i += 8) {
        const std::uint8_t* f = frame + i;
        const std::uint64_t e0 = entry[f[0]], e1 = entry[f[1]], e2 = entry[f[2]], e3 = entry[f[3]];
        const std::uint64_t e4 = entry[f[4]], e5 = entry[f[5]], e6 = entry[f[6]], e7 = entry[f[7]];
        std::uint8_t* out = pixels + 3 * i;
        put_little_word(out, e0 | e1 << 24 | e2 << 48);
        put_little_word(out + 8, e2 >> 16 | e3 << 8 | e4 << 32 | e5 << 56);
        put_little_word(out + 16, e5 >> 8 | e6 << 16 | e7 << 40);
    }
}
