// Drawing with the pattern font (pattern_font.cpp), whose glyphs reach every
// edge of their cells: the whole-cell paths of draw_glyph and
// draw_glyph_double against the model, pixel for pixel.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "core/platform.h"
#include "core/render/render.h"
#include "model.h"

namespace {

// A frame whose every byte differs from its neighbours, so that a glyph that
// writes a byte it should leave alone shows.
frame busy_frame()
{
    frame f = blank_frame();
    for (int i = 0; i < 64000; ++i)
        f[i] = static_cast<std::uint8_t>(i * 37 + i / 320 * 11);
    return f;
}

// Draws into a frame with guard bytes on both sides, which must stay as they were.
void expect_glyph_as_model(std::uint8_t code, int x, int y, bool doubled)
{
    constexpr int guard = 2 * 320;
    const frame inner = busy_frame();
    std::vector<std::uint8_t> guarded(guard + 64000 + guard, 0x5c);
    std::copy(inner.begin(), inner.end(), guarded.begin() + guard);
    const auto sx = static_cast<std::int16_t>(x), sy = static_cast<std::int16_t>(y);
    if (doubled)
        draw_glyph_double(guarded.data() + guard, code, sx, sy, 200);
    else
        draw_glyph(guarded.data() + guard, code, sx, sy, 200);
    for (int i = 0; i < guard; ++i) {
        ASSERT_EQ(guarded[i], 0x5c) << "before the frame, code " << int{code} << " at (" << x << ", " << y << ")";
        ASSERT_EQ(guarded[guard + 64000 + i], 0x5c)
            << "after the frame, code " << int{code} << " at (" << x << ", " << y << ")";
    }
    const frame f(guarded.begin() + guard, guarded.begin() + guard + 64000);
    frame expected = busy_frame();
    model_text(expected, std::string(1, static_cast<char>(code)), x, y, 200, doubled);
    EXPECT_TRUE(frames_equal(expected, f,
                             std::string(doubled ? "pattern-double" : "pattern-single") + "-code-" +
                                 std::to_string(code) + "-at-" + std::to_string(x) + "-" + std::to_string(y)));
}

TEST(PatternFont, ReachesTheRightColumnAndTheBottomRow)
{
    int right = 0, bottom = 0;
    for (int code = 0; code < 256; ++code) {
        right += rom_font()[code * 8] & 1;
        bottom += rom_font()[code * 8 + 7] != 0;
    }
    EXPECT_EQ(right, 128);
    EXPECT_EQ(bottom, 255);
}

// Cells wholly inside the frame are drawn a bitmap row at a time; every code,
// so every row pattern, goes through that at the corners and in the middle.
TEST(DrawGlyphPattern, EveryCodeMatchesTheModelWhollyInside)
{
    const int single[][2] = {{0, 0}, {312, 192}, {0, 192}, {312, 0}, {157, 93}};
    const int doubled[][2] = {{0, 0}, {304, 184}, {0, 184}, {304, 0}, {151, 91}};
    for (int code = 0; code < 256; ++code) {
        for (const auto& p : single)
            expect_glyph_as_model(static_cast<std::uint8_t>(code), p[0], p[1], false);
        for (const auto& p : doubled)
            expect_glyph_as_model(static_cast<std::uint8_t>(code), p[0], p[1], true);
    }
}

// Either side of where a cell stops being wholly inside and of where it
// starts being wholly outside, at both sizes, with glyphs that have bits in
// their first and last columns and rows.
TEST(DrawGlyphPattern, MatchesTheModelEitherSideOfTheCellBounds)
{
    const int xs[] = {-32768, -17, -16, -15, -9, -8, -7, -1, 0, 1, 303, 304, 305, 311, 312, 313, 319, 320, 321, 32760};
    const int ys[] = {-32768, -17, -16, -15, -9, -8, -7, -1, 0, 1, 183, 184, 185, 191, 192, 193, 199, 200, 201, 32760};
    const std::uint8_t codes[] = {0x5a, 0xa5 ^ 0xff, 0xa4};
    for (const std::uint8_t code : codes)
        for (const bool doubled : {false, true})
            for (const int x : xs)
                for (const int y : ys)
                    expect_glyph_as_model(code, x, y, doubled);
}

TEST(DrawTextPattern, StringsAcrossTheFrameMatchTheModel)
{
    const struct {
        const char* text;
        long x, y;
    } table[] = {
        {"\x01\x7f\x80\xfe\xff\x5a\xa5", -3, -3},
        {"\x01\x7f\x80\xfe\xff\x5a\xa5", 250, 190},
        {"\x10\x20\x30\x40\x50\x60\x70\x11\x21\x31\x41\x51\x61\x71\x12\x22\x32\x42\x52\x62\x72\x13\x23\x33\x43\x53\x63"
         "\x73\x14\x24\x34\x44",
         -5, 96},
    };
    for (const bool doubled : {false, true})
        for (const auto& row : table) {
            frame f = busy_frame(), expected = busy_frame();
            (doubled ? draw_text_double : draw_text)(f.data(), row.text, static_cast<std::int32_t>(row.x),
                                                     static_cast<std::int32_t>(row.y), 255);
            model_text(expected, row.text, row.x, row.y, 255, doubled);
            EXPECT_TRUE(frames_equal(
                expected, f, std::string("pattern-text-") + (doubled ? "double-" : "single-") + std::to_string(row.x)));
        }
}

} // namespace
