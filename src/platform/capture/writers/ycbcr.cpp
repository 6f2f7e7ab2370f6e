// The one conversion from the palette's colours to Y'CbCr: BT.709, limited
// range (Y' 16 to 235, Cb and Cr 16 to 240), for the y4m stream and the
// videos made from it.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/platform.h"
#include "repeat_pixels.h"
#include "ycbcr.h"

namespace {

// BT.709's weights of red and blue in luma; green has the rest.
constexpr double kr = 0.2126;
constexpr double kb = 0.0722;
constexpr double kg = 1 - kr - kb;

// The colour, 0 to 255 a component and not rounded, that a decoder makes of
// a Y'CbCr triple.
void ycbcr_to_rgb(const int* ycbcr, double* rgb)
{
    const double y = (ycbcr[0] - 16) * 255.0 / 219;
    const double pb = (ycbcr[1] - 128) * 255.0 / 224;
    const double pr = (ycbcr[2] - 128) * 255.0 / 224;
    rgb[0] = y + 2 * (1 - kr) * pr;
    rgb[2] = y + 2 * (1 - kb) * pb;
    rgb[1] = (y - kr * rgb[0] - kb * rgb[2]) / kg;
}

} // namespace

// Each component rounded on its own can come back two levels off (24, 49, 49
// becomes 25, 49, 51); of that triple and its neighbours one step away, the
// one nearest the colour once converted back comes within one level of every
// colour of the ramp palette.
void palette_to_ycbcr709(const std::uint8_t* table, std::uint8_t* ycbcr)
{
    for (int i = 0; i < 256; ++i) {
        const double r = table[3 * i], g = table[3 * i + 1], b = table[3 * i + 2];
        const double luma = kr * r + kg * g + kb * b;
        const int rounded[3] = {static_cast<int>(std::lround(16 + 219 * luma / 255)),
                                static_cast<int>(std::lround(128 + 224 * (b - luma) / (2 * (1 - kb) * 255))),
                                static_cast<int>(std::lround(128 + 224 * (r - luma) / (2 * (1 - kr) * 255)))};
        int best[3] = {rounded[0], rounded[1], rounded[2]};
        double best_distance = -1;
        for (int step = 0; step < 27; ++step) {
            int candidate[3];
            for (int c = 0, s = step; c < 3; ++c, s /= 3)
                candidate[c] = std::clamp(rounded[c] + s % 3 - 1, 1, 254);
            double back[3];
            ycbcr_to_rgb(candidate, back);
            const double distance =
                (back[0] - r) * (back[0] - r) + (back[1] - g) * (back[1] - g) + (back[2] - b) * (back[2] - b);
            if (best_distance < 0 || distance < best_distance) {
                best_distance = distance;
                std::memcpy(best, candidate, sizeof best);
            }
        }
        for (int c = 0; c < 3; ++c)
            ycbcr[3 * i + c] = static_cast<std::uint8_t>(best[c]);
    }
}

void frame_to_ycbcr444(const std::uint8_t* frame, const std::uint8_t* ycbcr, capture_scale scale, std::uint8_t* planes)
{
    const auto plane_size = static_cast<std::size_t>(output_width(scale) * output_height(scale));
    std::uint8_t plane[frame_size];
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < frame_size; ++i)
            plane[i] = ycbcr[3 * frame[i] + c];
        enlarge_picture(plane, frame_width, frame_height, 1, scale, planes + static_cast<std::size_t>(c) * plane_size);
    }
}
