/*
 * Checks the widening of 6-bit levels to 8 bits, then a 256-entry ARGB table built from such
 * levels and a frame of indices converted through it.
 */
#include <gtest/gtest.h>

#include "palette.h"

namespace {

TEST(Palette, LevelsWidenToTheNearest8BitValue)
{
    const struct { int level, wide; } table[] = {{0, 0}, {1, 4}, {31, 125}, {32, 130}, {62, 251}, {63, 255}};
    for (const auto& row : table)
        EXPECT_EQ(level_to_8bit(static_cast<std::uint8_t>(row.level)), row.wide) << "level " << row.level;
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
    // Entry 1 takes levels[3] to levels[5], which the formula sets to 21, 28 and 35; alpha fills
    // the top byte with 255.
    EXPECT_EQ(table[1], 0xff000000u | level_to_8bit(21) << 16 | level_to_8bit(28) << 8 | level_to_8bit(35));

    std::uint8_t frame[64000];
    for (int i = 0; i < 64000; ++i)
        frame[i] = static_cast<std::uint8_t>(i * 31 + i / 320);
    // Static storage keeps these 256,000 bytes off the stack.
    static std::uint32_t pixels[64000];
    frame_to_argb(frame, table, pixels);
    for (int i = 0; i < 64000; ++i)
        ASSERT_EQ(pixels[i], table[frame[i]]) << "pixel " << i;
}

} // namespace
