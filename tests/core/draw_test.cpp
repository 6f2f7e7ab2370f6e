/*
 * Checks the pixel, glyph and text drawing calls on frames of 320 by 200 bytes, one byte a pixel,
 * row after row. The expected frames come from written-out indices, from the font's own bits, from
 * model_text, or from a second drawing that must come out the same. The tests build their own
 * frames, so they can run in any order. The font test pins down which codes are blank, which the
 * tests drawing spaces and high codes lean on.
 */
#include <gtest/gtest.h>

#include "core/platform.h"
#include "core/render/render.h"
#include "model.h"

namespace {

// A glyph with bits in its outer rows and columns: its first byte in the
// frame can show whether the whole cell was visited.
constexpr std::uint8_t dense_code = '#';

// Bit 7 is the leftmost column: i = 0 shifts by 7 and i = 7 by 0. Both i and j must lie in 0 to 7.
std::uint8_t glyph_bit(std::uint8_t code, int i, int j) { return rom_font()[code * 8 + j] >> (7 - i) & 1; }

bool blank_glyph(std::uint8_t code)
{
    for (int j = 0; j < 8; ++j)
        if (rom_font()[code * 8 + j])
            return false;
    return true;
}

TEST(Font, EveryPrintableCodeHasAGlyphWithABlankRightColumn)
{
    for (int code = 0; code < 256; ++code) {
        // The space, code 32, counts as not printable here because its glyph is blank.
        const bool printable = code >= 33 && code <= 126;
        EXPECT_EQ(blank_glyph(static_cast<std::uint8_t>(code)), !printable) << "code " << code;
        for (int j = 0; j < 8; ++j)
            EXPECT_EQ(rom_font()[code * 8 + j] & 1, 0) << "code " << code << " row " << j;
    }
}

TEST(PutPixel, ClipsAtEveryEdge)
{
    // index is y * 320 + x, so (160, 100) gives 32160; -1 means that the whole frame must stay
    // blank.
    const struct {
        int x, y;
        long index;
    } table[] = {
        {0, 0, 0},    {319, 0, 319}, {0, 199, 63680}, {319, 199, 63999}, {160, 100, 32160}, {320, 0, -1},
        {0, 200, -1}, {-1, 0, -1},   {0, -1, -1},     {-32768, 5, -1},   {32767, 5, -1},    {5, 32767, -1},
    };
    for (const auto& row : table) {
        frame f = blank_frame();
        put_pixel(f.data(), static_cast<std::int16_t>(row.x), static_cast<std::int16_t>(row.y), 9);
        frame expected = blank_frame();
        if (row.index >= 0)
            expected[row.index] = 9;
        // Comparing whole frames also catches a clipped pixel that lands in a neighbouring row, as
        // x = 320 would at index 320.
        EXPECT_EQ(f, expected) << "(" << row.x << ", " << row.y << ")";
    }
}

TEST(DrawGlyph, MatchesTheModelAcrossEdges)
{
    // Positions that cut the cell at each edge, and ones wholly outside.
    const int positions[][2] = {
        {0, 0},   {-3, 10},  {316, 10}, {10, 196},   {10, -5},    {-7, -7},         {319, 199},
        {-8, 50}, {320, 50}, {50, 200}, {32765, 10}, {10, 32765}, {-32768, -32768},
    };
    for (const bool doubled : {false, true})
        for (const auto& p : positions) {
            // The background of 3 differs from both 0 and the colour 200, so a stray write of
            // either shows.
            frame f = blank_frame(3), expected = blank_frame(3);
            const auto x = static_cast<std::int16_t>(p[0]), y = static_cast<std::int16_t>(p[1]);
            if (doubled)
                draw_glyph_double(f.data(), dense_code, x, y, 200);
            else
                draw_glyph(f.data(), dense_code, x, y, 200);
            // The model gets the plain int coordinates, which all fit in 16 bits, so both sides
            // start from the same position.
            model_text(expected, std::string(1, static_cast<char>(dense_code)), p[0], p[1], 200, doubled);
            EXPECT_EQ(f, expected) << (doubled ? "double" : "single") << " at (" << p[0] << ", " << p[1] << ")";
        }
}

TEST(DrawGlyph, ShowsTheVisibleColumnsAndRowsOfACutCell)
{
    frame f = blank_frame();
    draw_glyph(f.data(), dense_code, -3, 20, 255);
    // With the cell at x = -3, glyph columns 3 to 7 land on frame columns 0 to 4. The x <= 4 test
    // comes first and keeps glyph_bit from being asked for column 8 or beyond.
    for (int j = 0; j < 8; ++j)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(f[(20 + j) * 320 + x] != 0, x <= 4 && glyph_bit(dense_code, x + 3, j)) << x << ", " << j;

    frame d = blank_frame();
    // At y = 199 only the upper half of glyph row 0 fits. Each bit is two pixels wide, so the cell
    // covers columns 20 to 35, and columns 20 and 21 both show bit 0.
    draw_glyph_double(d.data(), dense_code, 20, 199, 255);
    for (int x = 0; x < 320; ++x)
        EXPECT_EQ(d[199 * 320 + x] != 0, x >= 20 && x < 36 && glyph_bit(dense_code, (x - 20) / 2, 0)) << x;
    // Byte 0 is included, so this also holds double size to leaving it alone when the cell is cut.
    for (int i = 0; i < 199 * 320; ++i)
        ASSERT_EQ(d[i], 0) << "byte " << i << ": only row 199 can show";
}

TEST(DrawGlyph, FirstByteTakesTheColourOfEverySingleSizeBit)
{
    // A single-size cell wholly outside the frame still leaves a mark: its set bits put the colour
    // in byte 0. Double size leaves the background 5 there.
    const struct {
        int x, y;
        bool doubled;
        int first_byte;
    } table[] = {
        {100, 250, false, 77},                        // wholly below the frame
        {32765, 0, false, 77},                        // wholly right of it after the wrap
        {-100, -100, false, 77}, {100, 250, true, 5}, // double size never writes it
        {-100, 50, true, 5},
    };
    for (const auto& row : table) {
        frame f = blank_frame(5);
        const auto x = static_cast<std::int16_t>(row.x), y = static_cast<std::int16_t>(row.y);
        if (row.doubled)
            draw_glyph_double(f.data(), dense_code, x, y, 77);
        else
            draw_glyph(f.data(), dense_code, x, y, 77);
        frame expected = blank_frame(5);
        expected[0] = static_cast<std::uint8_t>(row.first_byte);
        EXPECT_EQ(f, expected) << "(" << row.x << ", " << row.y << ") " << (row.doubled ? "double" : "single");
    }

    // The position is the one that marks byte 0 for the dense glyph, so only the lack of set bits
    // can leave the frame unchanged.
    frame f = blank_frame(5);
    draw_glyph(f.data(), ' ', 100, 250, 77);
    draw_glyph(f.data(), 200, 100, 250, 77);
    EXPECT_EQ(f, blank_frame(5)) << "a blank glyph writes nothing, not even the first byte";
}

TEST(DrawText, CoordinatesWrapModulo65536)
{
    // Each pair differs by a multiple of 65536: 65541 - 65536 = 5, and 131072 is 2 * 65536.
    const struct {
        long wide, narrow;
    } table[] = {{65530, -6}, {65541, 5}, {-65536 + 7, 7}, {131072 + 100, 100}};
    for (const bool doubled : {false, true})
        for (const auto& row : table) {
            frame wide = blank_frame(), narrow = blank_frame();
            auto draw = doubled ? draw_text_double : draw_text;
            draw(wide.data(), "Ab#", static_cast<std::int32_t>(row.wide), 50, 255);
            draw(narrow.data(), "Ab#", static_cast<std::int32_t>(row.narrow), 50, 255);
            EXPECT_EQ(wide, narrow) << row.wide << " as " << row.narrow;
            // Keeps the comparison from passing merely because both frames stayed empty.
            EXPECT_NE(narrow, blank_frame());
            // Draws over the first strings without clearing. The frames matched before, so a new
            // difference comes from y.
            draw(wide.data(), "Ab#", 20, static_cast<std::int32_t>(row.wide), 255);
            draw(narrow.data(), "Ab#", 20, static_cast<std::int32_t>(row.narrow), 255);
            EXPECT_EQ(wide, narrow) << "y " << row.wide << " as " << row.narrow;
        }
}

TEST(DrawText, MatchesTheModel)
{
    // Negative x drops whole characters: from -200, at ten pixels each, character 20 is the first
    // to start at column 0. The spaces and the codes 0x80 and 0xff have blank glyphs and must
    // change nothing.
    const struct {
        const char* text;
        long x, y, colour;
    } table[] = {
        {"Tarvem Olisk", 10, 160, 255},
        {"Velna, te quiero aunque no te lo creas...", -200, 100, 255},
        {"V e n d i m a r  o s  p l e n k e t", -37, 10, 255},
        {"ek & dolpa", 120, 197, 255},
        {"##########", 32765, 20, 255}, // wraps from 32,767 to -32,768 inside the string
        {"##", 315, -4, 256},           // colour 256 draws in 0
        {"##", 5, 5, 511},              // colour 511 draws in 255
        {"##", 5, 5, -1},
        {"", 5, 5, 255},
        {"   ", 5, 5, 255},
        {"\x80\xff", 5, 5, 255},
    };
    for (const bool doubled : {false, true})
        for (const auto& row : table) {
            // A background of 1 makes pixels drawn in colour 0 visible; on a blank frame, colour
            // 256 would look like no drawing at all.
            frame f = blank_frame(1), expected = blank_frame(1);
            (doubled ? draw_text_double : draw_text)(f.data(), row.text, static_cast<std::int32_t>(row.x),
                                                     static_cast<std::int32_t>(row.y),
                                                     static_cast<std::int32_t>(row.colour));
            model_text(expected, row.text, row.x, row.y, row.colour, doubled);
            EXPECT_TRUE(frames_equal(expected, f, std::string("text-") + (doubled ? "double-" : "single-") + row.text));
        }
}

TEST(DrawText, AdvancesTenPixelsAtBothSizes)
{
    // A string of n characters draws exactly its characters, the last with
    // its left edge at x + 10 (n - 1), and nothing for the terminating zero.
    for (const bool doubled : {false, true}) {
        frame string = blank_frame(), glyphs = blank_frame();
        (doubled ? draw_text_double : draw_text)(string.data(), "#A#", 40, 60, 255);
        // The glyphs go down in string order at 40, 50 and 60, the same step at both sizes.
        auto glyph = doubled ? draw_glyph_double : draw_glyph;
        glyph(glyphs.data(), '#', 40, 60, 255);
        glyph(glyphs.data(), 'A', 50, 60, 255);
        glyph(glyphs.data(), '#', 60, 60, 255);
        EXPECT_EQ(string, glyphs) << (doubled ? "double" : "single");
    }
    frame cells = blank_frame();
    // Twelve characters from x = 10 put the last cell at 10 + 11 * 10 = 120, and its eight columns
    // end at 127.
    draw_text(cells.data(), "############", 10, 60, 255);
    for (int x = 0; x < 320; ++x) {
        bool lit = false;
        for (int y = 60; y < 68; ++y)
            lit = lit || cells[y * 320 + x];
        // Columns inside the range are not judged, since gaps between cells and blank glyph
        // columns are unlit there.
        if (x < 10 || x > 127) {
            EXPECT_FALSE(lit) << "column " << x << " lies outside the cells of 10 to 127";
        }
    }
}

TEST(DrawText, DoubledNeighboursOverlapBySixColumns)
{
    // Drawing only sets pixels, so the overlap is the union of both cells.
    frame both = blank_frame(), first = blank_frame(), second = blank_frame();
    // A doubled cell is 16 columns wide but the step is 10: the first covers 40 to 55 and the
    // second starts at 50.
    draw_text_double(both.data(), "##", 40, 60, 255);
    draw_glyph_double(first.data(), '#', 40, 60, 255);
    draw_glyph_double(second.data(), '#', 50, 60, 255);
    bool shared = false;
    for (int i = 0; i < 64000; ++i) {
        // Pixels are 0 or 255 here, so a bitwise or gives the union.
        EXPECT_EQ(both[i], first[i] | second[i]) << "byte " << i;
        // Without a pixel set in both glyphs, the union check would pass even for cells that never
        // met.
        shared = shared || (first[i] && second[i]);
    }
    EXPECT_TRUE(shared) << "columns 50 to 55 receive pixels from both characters";
}

} // namespace
