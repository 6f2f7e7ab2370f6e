// The DOS module's text drawing, compiled as for the module and run on the
// host as a 32-bit program with the pattern font (pattern_font.cpp), whose
// rows run through every byte value and reach the right column and the
// bottom row: every glyph, one at a time and in strings, at both sizes, set
// exactly the pixels that put_pixel sets for each set bit, wholly inside,
// cut at every offset across each edge and corner, outside and wrapped, and
// write nothing outside the frame.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/render/render.h"
#include "text_by_pixels.h"

namespace {

constexpr int guard = 4096;
constexpr std::uint8_t colour = 200;

struct place {
    int x, y;
};

// Every offset of a cell of either size across each edge, along the edge's
// middle and its ends, every corner, and cells wrapped or far outside.
std::vector<place> cut_places()
{
    std::vector<place> places;
    for (int d = -17; d <= 2; ++d)
        for (int across : {0, 1, 90, 184, 192}) {
            places.push_back({d, across});                     // the left edge
            places.push_back({frame_width - 18 - d, across});  // the right edge
            places.push_back({across, d});                     // the top edge
            places.push_back({across, frame_height - 18 - d}); // the bottom edge
        }
    for (int x : {-15, -9, -8, -7, -1, 305, 311, 312, 313, 319})
        for (int y : {-15, -9, -8, -7, -1, 185, 191, 192, 193, 199})
            places.push_back({x, y});
    for (int far : {-32768, -32767, 32760, 32767, 320, 200, -16})
        for (int across : {0, 100})
            places.push_back({far, across}), places.push_back({across, far});
    return places;
}

// Frames from the same busy start, each between guards.
struct frames {
    std::vector<std::uint8_t> start, expected, actual;

    frames() : start(guard + frame_size + guard, 0x5c), expected(start), actual(start)
    {
        for (int i = 0; i < frame_size; ++i)
            start[guard + i] = static_cast<std::uint8_t>(i * 37 + i / frame_width * 11);
    }

    void reset()
    {
        expected = start;
        actual = start;
    }
};

int failures = 0;

void expect_same(const frames& f, const std::string& what)
{
    if (f.actual == f.expected)
        return;
    const auto at = std::mismatch(f.actual.begin(), f.actual.end(), f.expected.begin());
    const long i = (at.first - f.actual.begin()) - guard;
    std::printf("%s: byte %ld is %d, not %d\n", what.c_str(), i, *at.first, *at.second);
    ++failures;
}

std::string named(const char* routine, int code, int x, int y)
{
    return std::string(routine) + " of code " + std::to_string(code) + " at (" + std::to_string(x) + ", " +
           std::to_string(y) + ")";
}

void glyph_at(frames& f, int code, int x, int y, bool doubled)
{
    f.reset();
    const auto sx = static_cast<std::int16_t>(x), sy = static_cast<std::int16_t>(y);
    glyph_by_pixels(f.expected.data() + guard, static_cast<std::uint8_t>(code), sx, sy, doubled, colour);
    (doubled ? draw_glyph_double : draw_glyph)(f.actual.data() + guard, static_cast<std::uint8_t>(code), sx, sy,
                                               colour);
    expect_same(f, named(doubled ? "draw_glyph_double" : "draw_glyph", code, x, y));
}

// The code between two others, so that the string's loop meets it after a
// glyph and before one.
void text_at(frames& f, int code, int x, int y, bool doubled)
{
    const char text[] = {'\x5a', static_cast<char>(code), '\xa5', '\0'};
    f.reset();
    text_by_pixels(f.expected.data() + guard, text, x - 10, y, doubled, colour);
    (doubled ? draw_text_double : draw_text)(f.actual.data() + guard, text, x - 10, y, colour);
    expect_same(f, named(doubled ? "draw_text_double" : "draw_text", code, x, y));
}

} // namespace

int main()
{
    frames f;
    const place inside[2][5] = {{{0, 0}, {312, 192}, {0, 192}, {312, 0}, {157, 93}},
                                {{0, 0}, {304, 184}, {0, 184}, {304, 0}, {151, 91}}};
    const int cut_codes[] = {0x00, 0x5a, 0xa5, 0x81, 0x3c, 0xc3, 0x12, 0xed};
    const std::vector<place> cuts = cut_places();
    for (bool doubled : {false, true}) {
        for (int code = 0; code < 256; ++code)
            for (const place& p : inside[doubled]) {
                glyph_at(f, code, p.x, p.y, doubled);
                if (code != 0)
                    text_at(f, code, p.x, p.y, doubled);
            }
        for (int code : cut_codes)
            for (const place& p : cuts) {
                glyph_at(f, code, p.x, p.y, doubled);
                if (code != 0)
                    text_at(f, code, p.x, p.y, doubled);
            }
    }
    if (failures == 0)
        std::puts("every glyph sets the pixels that put_pixel sets");
    return failures == 0 ? 0 : 1;
}
