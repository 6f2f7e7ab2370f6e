#include "enlarge.h"

#include <cstring>

#include "letterbox.h"
#include "../platform.h"

namespace {

// Output pixel i of size pixels, read from a nearest-neighbour enlargement by
// factor of source pixels, with linear filtering that aligns pixel centres:
// position ((2i + 1) * enlarged - size) / (2 * size) of the enlargement.
void plan_axis(std::vector<enlarged_sample>& samples, int size, int source, int factor)
{
    const std::int64_t enlarged = static_cast<std::int64_t>(source) * factor;
    samples.resize(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) {
        const std::int64_t position = (2 * i + 1) * enlarged - size; // never negative: enlarged >= size
        const std::int64_t whole = position / (2 * size);
        const std::int64_t part = position % (2 * size);
        const std::int64_t first = whole / factor;
        const std::int64_t next = whole + 1 < enlarged ? (whole + 1) / factor : first;
        // The nearest 1/256, short of a whole next pixel.
        const std::int64_t rounded = (part * 256 + size) / (2 * size);
        const std::int64_t weight = next == first ? 0 : rounded < 255 ? rounded : 255;
        samples[static_cast<std::size_t>(i)] = {static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(weight)};
    }
}

std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t weight)
{
    // Red and blue together, then green, each with room for the product, rounded.
    const std::uint32_t keep = 256 - weight;
    const std::uint32_t red_blue = ((a & 0xff00ffu) * keep + (b & 0xff00ffu) * weight + 0x800080u) >> 8 & 0xff00ffu;
    const std::uint32_t green = ((a & 0x00ff00u) * keep + (b & 0x00ff00u) * weight + 0x008000u) >> 8 & 0x00ff00u;
    return 0xff000000u | red_blue | green;
}

void enlarge_line(const enlargement& plan, const std::uint32_t* source_line, std::uint32_t* out)
{
    const enlarged_sample* column = plan.columns.data();
    for (int x = 0; x < plan.width; ++x) {
        const enlarged_sample& s = column[x];
        const std::uint32_t pixel = source_line[s.first];
        out[x] = s.weight == 0 ? pixel | 0xff000000u : blend(pixel, source_line[s.first + 1], s.weight);
    }
}

} // namespace

void plan_enlargement(enlargement& plan, int width, int height)
{
    const scale_factors factors = prescale_factors(width, height);
    plan.width = width;
    plan.height = height;
    plan_axis(plan.columns, width, frame_width, factors.x);
    plan_axis(plan.rows, height, frame_height, factors.y);
    plan.line.resize(static_cast<std::size_t>(width));
}

void enlarge(enlargement& plan, const std::uint32_t* pixels, std::uint8_t* out, int pitch)
{
    std::uint32_t mixed[frame_width];
    const std::size_t line_bytes = static_cast<std::size_t>(plan.width) * sizeof(std::uint32_t);
    enlarged_sample made = {0xffff, 0xffff}; // the source row(s) plan.line holds now
    for (int y = 0; y < plan.height; ++y) {
        const enlarged_sample row = plan.rows[static_cast<std::size_t>(y)];
        if (row.first != made.first || row.weight != made.weight) {
            const std::uint32_t* line = pixels + row.first * frame_width;
            if (row.weight != 0) {
                const std::uint32_t* below = line + frame_width;
                for (int x = 0; x < frame_width; ++x)
                    mixed[x] = blend(line[x], below[x], row.weight);
                line = mixed;
            }
            enlarge_line(plan, line, plan.line.data());
            made = row;
        }
        std::memcpy(out + static_cast<std::ptrdiff_t>(y) * pitch, plan.line.data(), line_bytes);
    }
}
