#include "sixel_image.h"

#include <cstring>

#include "core/platform.h"

namespace {

// One six-row band of the image: for each colour in it, the sixel of each
// of the frame's columns (bit r for the band's row r), and the columns it
// spans.
struct band_colours {
    std::uint8_t sixels[256][frame_width];
    std::int16_t first[256], last[256];
    std::uint32_t seen_in[256]; // the band's number where the colour is in it
    std::uint8_t present[256];
    int count;
    std::uint32_t number;
};

void append_number(int n, std::string& out)
{
    char digits[12];
    int length = 0;
    do
        digits[length++] = static_cast<char>('0' + n % 10);
    while ((n /= 10) > 0);
    while (length > 0)
        out += digits[--length];
}

// count sixels alike, as few bytes as they take.
void append_run(char sixel, int count, std::string& out)
{
    if (count > 3) {
        out += '!';
        append_number(count, out);
        out += sixel;
    } else {
        out.append(static_cast<std::size_t>(count), sixel);
    }
}

// The 6-bit level an 8-bit component came from (its inverse:
// (level * 255 + 31) / 63).
int level_of(std::uint8_t component) { return (component * 63 + 127) / 255; }

// An entry's colour in percentages, red, green and blue a byte each.
std::uint32_t percentages(const std::uint8_t* rgb, int index)
{
    std::uint32_t colour = 0;
    for (int i = 0; i < 3; ++i)
        colour = colour << 8 | static_cast<std::uint32_t>(sixel_percent(level_of(rgb[3 * index + i])));
    return colour;
}

void append_register(int index, const std::uint8_t* rgb, std::string& out)
{
    const std::uint32_t colour = percentages(rgb, index);
    out += '#';
    append_number(index, out);
    out += ";2";
    for (int shift = 16; shift >= 0; shift -= 8) {
        out += ';';
        append_number(static_cast<int>(colour >> shift & 255), out);
    }
}

// For each index, the register that shows it: the first index of the same
// percentages (the ramp has each colour four times, entries 4k to 4k+3), so that a band
// goes through each colour once. Black is register 0, the background.
void choose_registers(const std::uint8_t* rgb, std::uint8_t* register_of)
{
    std::uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
        colours[i] = percentages(rgb, i);
        int first = 0;
        while (colours[first] != colours[i] && first < i)
            ++first;
        register_of[i] = static_cast<std::uint8_t>(colours[i] == 0 ? 0 : first);
    }
}

// The colours of the band whose six rows show the frame's rows rows[0..5]
// (-1: a row of black, or below the image).
void gather_band(const std::uint8_t* frame, const int* rows, const std::uint8_t* register_of, band_colours& band)
{
    band.count = 0;
    ++band.number;
    for (int r = 0; r < 6; ++r) {
        if (rows[r] < 0)
            continue;
        const std::uint8_t* line = frame + rows[r] * frame_width;
        const std::uint8_t bit = static_cast<std::uint8_t>(1 << r);
        for (int x = 0; x < frame_width; ++x) {
            const std::uint8_t c = register_of[line[x]];
            if (c == 0)
                continue;
            std::uint8_t* sixels = band.sixels[c];
            if (band.seen_in[c] != band.number) {
                band.seen_in[c] = band.number;
                band.present[band.count++] = c;
                std::memset(sixels, 0, frame_width);
                band.first[c] = band.last[c] = static_cast<std::int16_t>(x);
            }
            sixels[x] |= bit;
            // Rows after the first can reach further either way.
            if (x < band.first[c])
                band.first[c] = static_cast<std::int16_t>(x);
            if (x > band.last[c])
                band.last[c] = static_cast<std::int16_t>(x);
        }
    }
}

} // namespace

void append_sixel_image(const std::uint8_t* frame, const std::uint8_t* rgb, const picture_place& place,
                        std::string& out)
{
    static band_colours band;
    bool defined[256] = {};
    std::uint8_t register_of[256];
    choose_registers(rgb, register_of);
    // P2 = 0: the terminal fills the image's whole raster (Ph x Pv) with
    // its background before the bands are drawn, so black is never painted
    // and nothing of the image before shows through. That background is
    // register 0 in some terminals (xterm) and the current SGR background in
    // others (foot, where SGR 40 is its theme's black): both are made black.
    // The bands below the last colour are left out.
    out += "\x1b[48;2;0;0;0m\x1bP0;0;0q\"1;1;";
    append_number(place.width, out);
    out += ';';
    append_number(place.height, out);
    out += "#0;2;0;0;0";
    int bands_skipped = 0;
    for (int top = 0; top < place.height; top += 6) {
        int rows[6];
        for (int r = 0; r < 6; ++r)
            rows[r] = frame_row_at(place, top + r);
        gather_band(frame, rows, register_of, band);
        if (top > 0)
            ++bands_skipped;
        if (band.count == 0)
            continue;
        out.append(static_cast<std::size_t>(bands_skipped), '-');
        bands_skipped = 0;
        for (int i = 0; i < band.count; ++i) {
            const int c = band.present[i];
            if (i > 0)
                out += '$';
            if (!defined[c]) {
                defined[c] = true;
                append_register(c, rgb, out);
            }
            out += '#';
            append_number(c, out);
            const std::uint8_t* sixels = band.sixels[c];
            int x = band.first[c];
            append_run('?', place.inner_x + x * place.scale, out);
            while (x <= band.last[c]) {
                int end = x + 1;
                while (end <= band.last[c] && sixels[end] == sixels[x])
                    ++end;
                append_run(static_cast<char>('?' + sixels[x]), (end - x) * place.scale, out);
                x = end;
            }
        }
    }
    out += "\x1b\\";
}
