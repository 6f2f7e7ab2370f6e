/*
 * Computes the intro's pictures the plain way, as reference frames for tests, and reports where
 * another frame differs. A phase gives four line positions, and model_scene draws the lines there.
 * model_presented_frames does this again and again on one work frame that the filter then smears,
 * so a frame keeps traces of those before it. Drawing, filtering and clearing must stay in that
 * order.
 */
#include "model.h"

#include <cctype>
#include <cmath>

#include "core/platform.h"
#include "failure_pictures.h"

frame blank_frame(std::uint8_t fill) { return frame(64000, fill); }

std::uint32_t crc32(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void model_smear_decay(frame& f)
{
    // The filter works in place: left and upper are already this pass's results, right and lower
    // still the old values. Leaving out the first and last rows keeps i - 320 and i + 320 inside
    // the frame.
    for (int i = 320; i <= 63679; ++i) {
        int left = f[i - 1], right = f[i + 1], lower = f[i + 320], upper = f[i - 320];
        int average = (left + right + lower + upper) / 4;
        // Averages below 8 wrap to the top of the range instead of stopping at black: 3 becomes
        // 251, and 0 becomes 248.
        f[i] = static_cast<std::uint8_t>((average - 8 + 256) % 256);
    }
}

static long wrap(long v)
{
    // The % of a negative number is negative in C++, so 65536 is added before the second one.
    // 40000 gives -25536, and -1 stays -1.
    long m = ((v % 65536) + 65536) % 65536;
    return m >= 32768 ? m - 65536 : m;
}

void model_pixel(frame& f, long x, long y, std::uint8_t colour)
{
    x = wrap(x);
    y = wrap(y);
    if (x >= 0 && x < 320 && y >= 0 && y < 200)
        f[y * 320 + x] = colour;
}

void model_text(frame& f, const std::string& text, long x, long y, long colour, bool doubled)
{
    auto ink = static_cast<std::uint8_t>(((colour % 256) + 256) % 256);
    for (std::size_t n = 0; n < text.size(); ++n) {
        const std::uint8_t* glyph = rom_font() + 8 * static_cast<std::uint8_t>(text[n]);
        // The step is 10 pixels at both sizes, so doubled glyphs, 16 wide, overlap by 6.
        long left = wrap(x + 10 * static_cast<long>(n));
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i) {
                if (!(glyph[j] >> (7 - i) & 1))
                    continue;
                if (!doubled) {
                    // At single size each set dot also puts the ink into byte 0, even when the dot
                    // itself is clipped.
                    f[0] = ink;
                    model_pixel(f, left + i, y + j, ink);
                    continue;
                }
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        model_pixel(f, left + 2 * i + dx, y + 2 * j + dy, ink);
            }
    }
}

float model_phase(long frames)
{
    float phase = 0.0f;
    // Rounding to float at each step is part of the result; frames * 0.01 would drift away from
    // it.
    for (long n = 0; n < frames; ++n)
        phase = static_cast<float>(static_cast<double>(phase) + 0.01);
    return phase;
}

scene_positions model_positions(float phase)
{
    double t = 100.0 * std::sin(static_cast<double>(phase));
    return {
        static_cast<std::int32_t>(std::trunc(160.0 + t)),
        static_cast<std::int32_t>(std::trunc(static_cast<double>(phase) * 30.0 - 200.0)),
        static_cast<std::int32_t>(std::trunc(static_cast<double>(phase) * -30.0)),
        static_cast<std::int32_t>(std::trunc(160.0 - t)),
    };
}

void model_scene(frame& f, float phase)
{
    scene_positions p = model_positions(phase);
    model_text(f, "Tarvem Olisk", 10, p.y1, 255, false);
    model_text(f, "Velna, te quiero aunque no te lo creas...", p.x2, 100, 255, true);
    model_text(f, "V e n d i m a r  o s  p l e n k e t", p.x3, 10, 255, true);
    model_text(f, "ek & dolpa", 120, p.y4, 255, false);
}

std::vector<frame> model_presented_frames(long first, int count)
{
    std::vector<frame> frames;
    frame work = blank_frame();
    float phase = model_phase(first);
    for (int n = 0; n < count; ++n) {
        model_scene(work, phase);
        model_smear_decay(work);
        // Rows 198 and 199 are blacked after the filter, and stay black in work for the next
        // frame's pass.
        for (int i = 63360; i < 64000; ++i)
            work[i] = 0;
        frames.push_back(work);
        phase = static_cast<float>(static_cast<double>(phase) + 0.01);
    }
    return frames;
}

::testing::AssertionResult frames_equal(const frame& expected, const frame& actual, const std::string& label)
{
    std::string name = label;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
            c = '_';
    if (expected == actual)
        return ::testing::AssertionSuccess();
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure() << name << ": frame of " << actual.size() << " bytes";

    frame difference = blank_frame();
    long count = 0, first = -1;
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (expected[i] != actual[i]) {
            difference[i] = 255;
            ++count;
            if (first < 0)
                first = static_cast<long>(i);
        }
    write_failure_picture(name + "-expected", 320, 200, expected);
    write_failure_picture(name + "-actual", 320, 200, actual);
    write_failure_picture(name + "-difference", 320, 200, difference);
    // The offset is turned into x and y: 643 is reported as (3, 2).
    return ::testing::AssertionFailure() << name << ": " << count << " bytes differ, the first at (" << first % 320
                                         << ", " << first / 320 << "): expected " << int{expected[first]} << ", got "
                                         << int{actual[first]} << "; pictures in "
                                         << (failure_folder() / (name + "-*.pgm")).string();
}
