/*
 * Checks how 6-bit palette levels become 8-bit colours and how frames of palette indices become
 * pixels. The widening is tested on its own against fixed numbers, and the other tests use
 * level_to_8bit for their expected values. They fill a palette by formula, build a table from it
 * and, except for the RGBA one, send a 320-wide frame through that table.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "host/palette.h"

namespace {

TEST(Palette, LevelsWidenToTheNearest8BitValue)
{
    const struct {
        int level, wide;
    } table[] = {{0, 0}, {1, 4}, {31, 125}, {32, 130}, {62, 251}, {63, 255}};
    for (const auto& row : table)
        EXPECT_EQ(level_to_8bit(static_cast<std::uint8_t>(row.level)), row.wide) << "level " << row.level;
    // 255/63 reduces to 85/21, so no level lands on an exact half and the 0.5 tolerance admits one
    // integer: level 32 gives 129.52, hence 130.
    for (int level = 0; level < 64; ++level)
        EXPECT_NEAR(level_to_8bit(static_cast<std::uint8_t>(level)), level * 255.0 / 63.0, 0.5) << "level " << level;
}

TEST(Palette, FramePixelsComeThroughTheTable)
{
    std::uint8_t levels[768];
    for (int i = 0; i < 768; ++i)
        levels[i] = static_cast<std::uint8_t>((i * 7) % 64);
    std::uint32_t table[256];
    palette_to_argb(levels, table);
    EXPECT_EQ(table[1], 0xff000000u | level_to_8bit(21) << 16 | level_to_8bit(28) << 8 | level_to_8bit(35));

    std::uint8_t frame[64000];
    // As 31 is odd, any 256 neighbouring pixels of a row hold all 256 indices, so every table
    // entry is looked up.
    for (int i = 0; i < 64000; ++i)
        frame[i] = static_cast<std::uint8_t>(i * 31 + i / 320);
    static std::uint32_t pixels[64000];
    frame_to_argb(frame, table, pixels);
    for (int i = 0; i < 64000; ++i)
        ASSERT_EQ(pixels[i], table[frame[i]]) << "pixel " << i;
}

// The canvas's order: red, green, blue, alpha in memory.
TEST(Palette, RgbaEntriesHoldRedFirstInMemory)
{
    std::uint8_t levels[768];
    for (int i = 0; i < 768; ++i)
        levels[i] = static_cast<std::uint8_t>((i * 7) % 64);
    std::uint32_t table[256];
    palette_to_rgba(levels, table);
    for (int i = 0; i < 256; ++i) {
        std::uint8_t bytes[4];
        // Copying the bytes out in memory order makes the check independent of the host's
        // endianness.
        std::memcpy(bytes, &table[i], 4);
        const std::uint8_t want[4] = {level_to_8bit(levels[3 * i]), level_to_8bit(levels[3 * i + 1]),
                                      level_to_8bit(levels[3 * i + 2]), 255};
        ASSERT_EQ(std::memcmp(bytes, want, 4), 0) << "entry " << i;
    }
}

TEST(Palette, Rgb24PixelsComeThroughTheTableInRedGreenBlueOrder)
{
    std::uint8_t levels[768];
    for (int i = 0; i < 768; ++i)
        levels[i] = static_cast<std::uint8_t>((i * 5 + i / 3) % 64);
    std::uint8_t table[768];
    palette_to_rgb24(levels, table);
    for (int i = 0; i < 768; ++i)
        ASSERT_EQ(table[i], level_to_8bit(levels[i])) << "byte " << i << " of the table";

    std::uint8_t frame[64000];
    for (int i = 0; i < 64000; ++i)
        frame[i] = static_cast<std::uint8_t>(i * 37 + i / 320);
    static std::uint8_t pixels[192000];
    frame_to_rgb24(frame, table, pixels);
    // Expected bytes come straight from the levels, not from table: pixel 1 has index 37, so its
    // red is levels[111], 16, widened to 65.
    for (int i = 0; i < 64000; ++i) {
        ASSERT_EQ(pixels[3 * i + 0], level_to_8bit(levels[3 * frame[i] + 0])) << "red of pixel " << i;
        ASSERT_EQ(pixels[3 * i + 1], level_to_8bit(levels[3 * frame[i] + 1])) << "green of pixel " << i;
        ASSERT_EQ(pixels[3 * i + 2], level_to_8bit(levels[3 * frame[i] + 2])) << "blue of pixel " << i;
    }
}

} // namespace
