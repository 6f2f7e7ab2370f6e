#include "enlarge_forms.h"

#include "core/platform.h"

std::uint32_t blend_plain(std::uint32_t a, std::uint32_t b, std::uint32_t weight)
{
    // Red and blue together, then green, each with room for the product, rounded.
    const std::uint32_t keep = 256 - weight;
    const std::uint32_t red_blue = ((a & 0xff00ffu) * keep + (b & 0xff00ffu) * weight + 0x800080u) >> 8 & 0xff00ffu;
    const std::uint32_t green = ((a & 0x00ff00u) * keep + (b & 0x00ff00u) * weight + 0x008000u) >> 8 & 0x00ff00u;
    return 0xff000000u | red_blue | green;
}

// No branch that depends on the picture's size in the inner loops: a run is
// at most eight pixels (plan_runs), and its stores may reach past its end:
// into the next run, filled after it, into a blended column, written after
// all runs, or into the line's padding.
void enlarge_line_plain(const enlargement& plan, const std::uint32_t* source_line, std::uint32_t* out)
{
    for (const enlarged_run& run : plan.solid_runs) {
        const std::uint32_t colour = source_line[run.sample.first] | 0xff000000u;
        for (int i = 0; i < 8; ++i)
            out[run.start + i] = colour;
    }
    for (const enlarged_run& column : plan.blended_columns) {
        const enlarged_sample s = column.sample;
        out[column.start] = blend_plain(source_line[s.first], source_line[s.first + 1], s.weight);
    }
}

void blend_rows_plain(const std::uint32_t* line, const std::uint32_t* below, std::uint16_t weight, std::uint32_t* mixed)
{
    for (int x = 0; x < frame_width; ++x)
        mixed[x] = blend_plain(line[x], below[x], weight);
}
