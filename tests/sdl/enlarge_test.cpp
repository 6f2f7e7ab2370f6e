// How the desktop enlarges the 320x200 picture: as a model of the two steps
// (whole-number nearest, then linear), to the bit by the fixed-point rule in
// every form the processor runs, and crisp and even along each axis.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "enlarge.h"
#include "failure_pictures.h"
#include "host/letterbox.h"

namespace {

std::vector<std::uint32_t> test_picture()
{
    // Every pixel differs from its neighbours in each channel, so every
    // misplaced or wrongly blended output pixel shows. The top bytes vary
    // too: the output's are 0xFF whatever they are.
    std::vector<std::uint32_t> pixels(320 * 200);
    std::uint32_t state = 12345;
    for (auto& p : pixels) {
        state = state * 1103515245u + 12345u;
        p = state >> 8 | state << 24;
    }
    return pixels;
}

// The two steps done as written: enlarge by whole numbers into a large picture,
// then filter it linearly to the final size, sampling at the centres of the
// output pixels, in floating point.
std::vector<std::uint32_t> model_enlarge(const std::vector<std::uint32_t>& pixels, int width, int height)
{
    const scale_factors f = prescale_factors(width, height);
    const int big_width = 320 * f.x;
    const int big_height = 200 * f.y;
    auto big = [&](int x, int y, int shift) {
        return static_cast<double>(pixels[static_cast<std::size_t>(y / f.y * 320 + x / f.x)] >> shift & 0xff);
    };
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const double v = (y + 0.5) * big_height / height - 0.5;
        const int y0 = static_cast<int>(std::floor(v));
        const int y1 = std::min(y0 + 1, big_height - 1);
        const double ty = v - y0;
        for (int x = 0; x < width; ++x) {
            const double u = (x + 0.5) * big_width / width - 0.5;
            const int x0 = static_cast<int>(std::floor(u));
            const int x1 = std::min(x0 + 1, big_width - 1);
            const double tx = u - x0;
            std::uint32_t colour = 0xff000000u;
            for (int shift : {0, 8, 16}) {
                const double top = big(x0, y0, shift) * (1 - tx) + big(x1, y0, shift) * tx;
                const double bottom = big(x0, y1, shift) * (1 - tx) + big(x1, y1, shift) * tx;
                const double value = top * (1 - ty) + bottom * ty;
                colour |= static_cast<std::uint32_t>(std::lround(value)) << shift;
            }
            out[static_cast<std::size_t>(y * width + x)] = colour;
        }
    }
    return out;
}

// 0xAARRGGBB pixels as a colour failure picture.
void write_argb_picture(const std::string& name, const std::vector<std::uint32_t>& pixels, int width, int height)
{
    std::vector<std::uint8_t> rgb;
    for (std::uint32_t p : pixels)
        rgb.insert(rgb.end(), {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                               static_cast<std::uint8_t>(p)});
    write_failure_picture(name, width, height, rgb);
}

int channel_distance(std::uint32_t a, std::uint32_t b)
{
    int worst = 0;
    for (int shift : {0, 8, 16, 24})
        worst = std::max(worst, std::abs(static_cast<int>(a >> shift & 0xff) - static_cast<int>(b >> shift & 0xff)));
    return worst;
}

TEST(Enlarge, MatchesWholeNumberNearestThenLinear)
{
    const std::vector<std::uint32_t> pixels = test_picture();
    const struct {
        int width, height;
    } sizes[] = {
        {1280, 960}, {1440, 1080}, {1600, 1200}, {1024, 768}, {800, 600}, {267, 200}, {200, 150}, {333, 250},
    };
    for (const auto& size : sizes) {
        enlargement plan{};
        plan_enlargement(plan, size.width, size.height);
        // A pitch wider than the picture, as textures may have; the gap must stay untouched.
        const int pitch_pixels = size.width + 3;
        std::vector<std::uint32_t> texture(static_cast<std::size_t>(pitch_pixels * size.height), 0x12345678u);
        enlarge(plan, pixels.data(), reinterpret_cast<std::uint8_t*>(texture.data()), pitch_pixels * 4);

        const std::vector<std::uint32_t> expected = model_enlarge(pixels, size.width, size.height);
        std::vector<std::uint32_t> actual(expected.size());
        std::vector<std::uint32_t> difference(expected.size());
        int worst = 0;
        bool gap_kept = true;
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) {
                const std::size_t i = static_cast<std::size_t>(y * size.width + x);
                actual[i] = texture[static_cast<std::size_t>(y * pitch_pixels + x)];
                const int d = channel_distance(actual[i], expected[i]);
                worst = std::max(worst, d);
                difference[i] = d > 1 ? 0xffffffffu : 0xff000000u;
            }
            for (int x = size.width; x < pitch_pixels; ++x)
                gap_kept = gap_kept && texture[static_cast<std::size_t>(y * pitch_pixels + x)] == 0x12345678u;
        }
        const std::string name = "enlarge_" + std::to_string(size.width) + "x" + std::to_string(size.height);
        // Fixed-point weights in 1/256: at most one step off the exact blend.
        EXPECT_LE(worst, 1) << name << ": see "
                            << (failure_folder() / (name + "_{actual,expected,difference}.ppm")).string();
        EXPECT_TRUE(gap_kept) << name << ": wrote past the row into the pitch's gap";
        if (worst > 1) {
            write_argb_picture(name + "_actual", actual, size.width, size.height);
            write_argb_picture(name + "_expected", expected, size.width, size.height);
            write_argb_picture(name + "_difference", difference, size.width, size.height);
        }
    }
}

// The fixed-point rule one pixel at a time: the rows blended by 1/256 with
// rounding, then the columns. The enlargement does it several pixels at once
// where it can, and must give the same bytes: the desktop's pictures are
// compared byte for byte, and the model above allows a step of rounding.
std::uint32_t fixed_point_blend(std::uint32_t a, std::uint32_t b, int weight)
{
    std::uint32_t colour = 0xff000000u;
    for (int shift : {0, 8, 16})
        colour |= (((a >> shift & 0xff) * static_cast<std::uint32_t>(256 - weight) +
                    (b >> shift & 0xff) * static_cast<std::uint32_t>(weight) + 128) >>
                   8)
                  << shift;
    return colour;
}

TEST(Enlarge, GivesTheFixedPointRuleToTheBit)
{
    const std::vector<std::uint32_t> pixels = test_picture();
    // Odd and even numbers of blended columns, runs short and long, a
    // narrowing, and a 1:1 copy. With AVX2 or NEON the columns of 3840x2160,
    // 2880x2160, 1920x1440, 1600x1200 and 320x200 come from the source
    // pixels; those of 2732x2048, 1440x1080, 1366x1024, 1273x1000, 1024x768
    // and 800x600 from the pairs of pixel and blend; those of 641x481,
    // 480x360, 333x250 and 321x241 from sixteen of the pairs' entries; those
    // of 267x200 and 200x150 from the runs. On aarch64 the chunks of all but
    // those last six are of sixteen columns.
    const struct {
        int width, height;
    } sizes[] = {
        {3840, 2160}, {2880, 2160}, {1920, 1440}, {1600, 1200}, {320, 200}, {2732, 2048},
        {1440, 1080}, {1366, 1024}, {1273, 1000}, {1024, 768},  {800, 600}, {641, 481},
        {480, 360},   {333, 250},   {321, 241},   {267, 200},   {200, 150},
    };
    // Each size with the plan as this processor gets it, and without the
    // chunks of eight columns, as a processor without AVX2 or NEON gets it.
    for (const auto& size : sizes)
        for (const bool chunks : {true, false}) {
            enlargement plan{};
            plan_enlargement(plan, size.width, size.height);
            if (!chunks)
                plan.chunk_first.clear();
            std::vector<std::uint32_t> actual(static_cast<std::size_t>(size.width * size.height));
            enlarge(plan, pixels.data(), reinterpret_cast<std::uint8_t*>(actual.data()), size.width * 4);
            int wrong = 0;
            std::vector<std::uint32_t> expected(static_cast<std::size_t>(size.width));
            enlarged_sample made = {0xffff, 0xffff}; // the source rows expected is made from
            for (int y = 0; y < size.height; ++y) {
                const enlarged_sample row = plan.rows[static_cast<std::size_t>(y)];
                auto mixed = [&](int x) {
                    const std::size_t at = static_cast<std::size_t>(row.first * 320 + x);
                    return row.weight == 0 ? pixels[at] : fixed_point_blend(pixels[at], pixels[at + 320], row.weight);
                };
                if (row.first != made.first || row.weight != made.weight) {
                    for (int x = 0; x < size.width; ++x) {
                        const enlarged_sample column = plan.columns[static_cast<std::size_t>(x)];
                        expected[static_cast<std::size_t>(x)] =
                            column.weight == 0
                                ? mixed(column.first) | 0xff000000u
                                : fixed_point_blend(mixed(column.first), mixed(column.first + 1), column.weight);
                    }
                    made = row;
                }
                for (int x = 0; x < size.width; ++x)
                    wrong +=
                        actual[static_cast<std::size_t>(y * size.width + x)] != expected[static_cast<std::size_t>(x)];
            }
            EXPECT_EQ(wrong, 0) << size.width << "x" << size.height << (chunks ? "" : " without chunks")
                                << ": pixels off the fixed-point rule";
        }
}

// Along one axis: every source pixel has a solid core, only single output
// pixels are blended between two neighbours, and each source pixel covers its
// share of the output (counting blended pixels by their weights) to within a
// quarter of a pixel. Nearest-neighbour sampling alone would miss that share by
// half a pixel or more wherever the scale is not whole: rows visibly thicker
// than others.
void check_axis_is_crisp_and_even(const std::vector<enlarged_sample>& samples, int source, const std::string& name)
{
    std::vector<int> core(static_cast<std::size_t>(source), 0);
    std::vector<double> coverage(static_cast<std::size_t>(source), 0.0);
    int blended_in_a_row = 0;
    int previous = 0;
    for (const enlarged_sample& s : samples) {
        ASSERT_GE(s.first, previous) << name << ": goes back";
        ASSERT_LT(s.first + (s.weight != 0 ? 1 : 0), source) << name;
        previous = s.first;
        coverage[s.first] += (256 - s.weight) / 256.0;
        if (s.weight == 0) {
            ++core[s.first];
            blended_in_a_row = 0;
        } else {
            coverage[s.first + 1u] += s.weight / 256.0;
            ASSERT_EQ(++blended_in_a_row, 1) << name << ": blurred over more than one pixel";
        }
    }
    const double share = static_cast<double>(samples.size()) / source;
    for (int i = 0; i < source; ++i) {
        EXPECT_GE(core[static_cast<std::size_t>(i)], 1) << name << ": source pixel " << i << " has no solid core";
        EXPECT_NEAR(coverage[static_cast<std::size_t>(i)], share, 0.25) << name << ": source pixel " << i;
    }
}

TEST(Enlarge, PixelsStayCrispAndEven)
{
    const struct {
        int width, height;
    } sizes[] = {
        {1280, 960}, {1440, 1080}, {1200, 900}, {1024, 768}, {800, 600}, {2880, 2160}, {1273, 1000}, {641, 481},
    };
    for (const auto& size : sizes) {
        enlargement plan{};
        plan_enlargement(plan, size.width, size.height);
        const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
        check_axis_is_crisp_and_even(plan.columns, 320, name + " columns");
        check_axis_is_crisp_and_even(plan.rows, 200, name + " rows");
    }
}

TEST(Enlarge, WholeMultiplesAreCopiedWithoutBlending)
{
    enlargement plan{};
    plan_enlargement(plan, 1600, 1200);
    for (const enlarged_sample& s : plan.columns)
        ASSERT_EQ(s.weight, 0);
    for (const enlarged_sample& s : plan.rows)
        ASSERT_EQ(s.weight, 0);
}

} // namespace
