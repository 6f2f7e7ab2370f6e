// The SDL platform's own arithmetic: where the picture goes, how it is
// enlarged, when frames are due, and which key presses are characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "enlarge.h"
#include "failure_pictures.h"
#include "host/frame_clock.h"
#include "host/letterbox.h"
#include "keys.h"
#include "saver_input.h"
#include "software_rasteriser.h"

namespace {

// ---- Letterbox --------------------------------------------------------------

TEST(Letterbox, LargestCentred4By3PictureOnEachScreen)
{
    const struct { int screen_width, screen_height; screen_rect picture; } table[] = {
        {1280, 1024, {0, 32, 1280, 960}},   // 5:4: bars above and below
        {1920, 1080, {240, 0, 1440, 1080}}, // 16:9: bars left and right
        {1366, 768, {171, 0, 1024, 768}},
        {1365, 768, {170, 0, 1024, 768}},   // odd border: the extra pixel goes right
        {1024, 768, {0, 0, 1024, 768}},     // 4:3 already
        {1600, 1200, {0, 0, 1600, 1200}},   // and a whole multiple of 320x200
        {1440, 900, {120, 0, 1200, 900}},
        {1400, 1000, {33, 0, 1333, 1000}},  // 1333.3 rounds to 1333
        {800, 1280, {0, 340, 800, 600}},    // portrait
        {320, 200, {26, 0, 267, 200}},      // 266.7 rounds to 267
        {641, 481, {0, 0, 641, 481}},       // 480.75 rounds to 481
        {1, 1, {0, 0, 1, 1}},
    };
    for (const auto& row : table) {
        const screen_rect r = fit_picture(row.screen_width, row.screen_height);
        const std::string where = std::to_string(row.screen_width) + "x" + std::to_string(row.screen_height);
        EXPECT_EQ(r.x, row.picture.x) << where;
        EXPECT_EQ(r.y, row.picture.y) << where;
        EXPECT_EQ(r.width, row.picture.width) << where;
        EXPECT_EQ(r.height, row.picture.height) << where;
    }
}

TEST(Letterbox, EveryScreenSizeGetsAFitting4By3Picture)
{
    for (int width = 1; width <= 700; width += 3) {
        for (int height = 1; height <= 700; height += 7) {
            const screen_rect r = fit_picture(width, height);
            ASSERT_TRUE(r.width > 0 && r.height > 0) << width << "x" << height;
            ASSERT_LE(r.x + r.width, width) << width << "x" << height;
            ASSERT_LE(r.y + r.height, height) << width << "x" << height;
            ASSERT_TRUE(r.width == width || r.height == height) << width << "x" << height << ": as large as fits";
            // Centred: the two borders differ by at most the one odd pixel.
            const int right = width - r.x - r.width;
            const int bottom = height - r.y - r.height;
            ASSERT_TRUE(right - r.x == 0 || right - r.x == 1) << width << "x" << height;
            ASSERT_TRUE(bottom - r.y == 0 || bottom - r.y == 1) << width << "x" << height;
            // 4:3 to within the rounding of the shorter side to whole pixels.
            ASSERT_LE(std::abs(3 * r.width - 4 * r.height), 2) << width << "x" << height;
        }
    }
}

TEST(Letterbox, EmptyScreenGetsNoPicture)
{
    for (const auto& size : {std::pair{0, 0}, std::pair{0, 768}, std::pair{1024, 0}, std::pair{-5, 100}}) {
        const screen_rect r = fit_picture(size.first, size.second);
        EXPECT_EQ(r.width, 0) << size.first << "x" << size.second;
        EXPECT_EQ(r.height, 0) << size.first << "x" << size.second;
    }
}

TEST(Letterbox, PrescaleIsTheSmallestWholeFactorThatCovers)
{
    const struct { int width, height, x, y; } table[] = {
        {1280, 960, 4, 5}, {1440, 1080, 5, 6}, {1600, 1200, 5, 6}, {1024, 768, 4, 4},
        {320, 200, 1, 1},  {321, 201, 2, 2},   {267, 200, 1, 1},   {1, 1, 1, 1},
        {2880, 2160, 9, 11},
    };
    for (const auto& row : table) {
        const scale_factors f = prescale_factors(row.width, row.height);
        EXPECT_EQ(f.x, row.x) << row.width << "x" << row.height;
        EXPECT_EQ(f.y, row.y) << row.width << "x" << row.height;
    }
}

TEST(Letterbox, DefaultWindowIsTheLargestMultipleOf320By240ThatFitsComfortably)
{
    const struct { int usable_width, usable_height, width, height; } table[] = {
        {1920, 1050, 960, 720},   // a 1080p desktop less a panel
        {2560, 1410, 1600, 1200},
        {3840, 2130, 2240, 1680},
        {1280, 1000, 960, 720},
        {1280, 800, 960, 720},    // 720 of 800 leaves a tenth
        {1067, 800, 960, 720},
        {1066, 800, 640, 480},    // 960 would leave less than a tenth across
        {300, 200, 320, 240},     // never smaller than one times
    };
    for (const auto& row : table) {
        const window_size size = default_window_size(row.usable_width, row.usable_height);
        EXPECT_EQ(size.width, row.width) << row.usable_width << "x" << row.usable_height;
        EXPECT_EQ(size.height, row.height) << row.usable_width << "x" << row.usable_height;
    }
}

// ---- Renderer ---------------------------------------------------------------

TEST(Renderer, SoftwareRasterisersAreKnownByTheirOpenGLNames)
{
    const struct { const char* gl_renderer; bool software; } table[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa X11 Software Rasterizer", true},
        {"Mesa DRI swrast", true},
        {"Google SwiftShader", true},
        {"GDI Generic", true},
        {"Apple Software Renderer", true},
        {"LLVMPIPE", true},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false}, // LLVM is not llvmpipe
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1660/PCIe/SSE2", false},
        {"virgl", false},
        {"", false},
    };
    for (const auto& row : table)
        EXPECT_EQ(is_software_rasteriser(row.gl_renderer), row.software) << row.gl_renderer;
}

// ---- Enlargement ------------------------------------------------------------

std::vector<std::uint32_t> test_picture()
{
    // Every pixel differs from its neighbours in each channel, so every
    // misplaced or wrongly blended output pixel shows.
    std::vector<std::uint32_t> pixels(320 * 200);
    std::uint32_t state = 12345;
    for (auto& p : pixels) {
        state = state * 1103515245u + 12345u;
        p = 0xff000000u | (state >> 8 & 0xffffffu);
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
    const struct { int width, height; } sizes[] = {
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
        EXPECT_LE(worst, 1) << name << ": see " << (failure_folder() / (name + "_{actual,expected,difference}.ppm")).string();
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
                    (b >> shift & 0xff) * static_cast<std::uint32_t>(weight) + 128) >> 8) << shift;
    return colour;
}

TEST(Enlarge, GivesTheFixedPointRuleToTheBit)
{
    const std::vector<std::uint32_t> pixels = test_picture();
    // Odd and even numbers of blended columns, runs short and long, and a
    // narrowing; with AVX2 the columns of 2880x2160 and 1920x1440 come from
    // the source pixels, those of 1440x1080 and 1273x1000 from the pairs of
    // pixel and blend, and those of 641x481 from sixteen of the pairs' entries.
    const struct { int width, height; } sizes[] = {{1440, 1080}, {2880, 2160}, {1920, 1440}, {641, 481}, {1273, 1000}, {200, 150}};
    // Each size with the plan as this processor gets it, and without the
    // chunks of eight columns, as a processor without AVX2 gets it.
    for (const auto& size : sizes)
    for (const bool chunks : {true, false}) {
        enlargement plan{};
        plan_enlargement(plan, size.width, size.height);
        if (!chunks)
            plan.chunk_first.clear();
        std::vector<std::uint32_t> actual(static_cast<std::size_t>(size.width * size.height));
        enlarge(plan, pixels.data(), reinterpret_cast<std::uint8_t*>(actual.data()), size.width * 4);
        int wrong = 0;
        for (int y = 0; y < size.height; ++y) {
            const enlarged_sample row = plan.rows[static_cast<std::size_t>(y)];
            auto mixed = [&](int x) {
                const std::size_t at = static_cast<std::size_t>(row.first * 320 + x);
                return row.weight == 0 ? pixels[at] : fixed_point_blend(pixels[at], pixels[at + 320], row.weight);
            };
            for (int x = 0; x < size.width; ++x) {
                const enlarged_sample column = plan.columns[static_cast<std::size_t>(x)];
                const std::uint32_t expected = column.weight == 0
                                                   ? mixed(column.first) | 0xff000000u
                                                   : fixed_point_blend(mixed(column.first), mixed(column.first + 1), column.weight);
                wrong += actual[static_cast<std::size_t>(y * size.width + x)] != expected;
            }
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
    const struct { int width, height; } sizes[] = {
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

// ---- Frame clock ------------------------------------------------------------

TEST(FrameClock, OneFrameIsTheOriginalRefreshPeriod)
{
    frame_deadline d{0, 0};
    advance_deadline(d, 1'000'000'000);
    EXPECT_EQ(d.tick, 14'268'123u) << "ns: 800 * 449 / 25,175,000 s";
}

TEST(FrameClock, RunningDeadlineNeverDrifts)
{
    // After n frames the deadline is exactly start + n periods, rounded down,
    // for counters of several speeds.
    const struct { std::uint64_t ticks_per_second, frames; } table[] = {
        {1'000'000'000, 25'000}, {10'000'000, 1'000'000}, {3'579'545, 2'000'000}, {1'000, 5'000'000},
    };
    for (const auto& row : table) {
        const std::uint64_t start = 987'654'321;
        frame_deadline d{start, 0};
        for (std::uint64_t n = 1; n <= row.frames; ++n) {
            advance_deadline(d, row.ticks_per_second);
            const std::uint64_t exact = start + n * dots_per_frame * row.ticks_per_second / dot_clock_hz;
            ASSERT_EQ(d.tick, exact) << "frame " << n << " at " << row.ticks_per_second << " ticks/s";
        }
    }
}

TEST(FrameClock, WaitsUntilDueAndRestartsWhenFarBehind)
{
    const std::uint64_t second = 1'000'000;
    const struct { std::uint64_t now, wait, tick_after; } table[] = {
        {400'000, 100'000, 500'000}, // early: sleep the rest
        {500'000, 0, 500'000},       // due now
        {600'000, 0, 500'000},       // a little late: keep the schedule and catch up
        {750'000, 0, 500'000},       // a quarter of a second late still catches up
        {750'001, 0, 750'001},       // further behind: start again from now
    };
    for (const auto& row : table) {
        frame_deadline d{500'000, 7};
        EXPECT_EQ(ticks_until_due(d, row.now, second), row.wait) << "now " << row.now;
        EXPECT_EQ(d.tick, row.tick_after) << "now " << row.now;
    }
}

// ---- Keys -------------------------------------------------------------------

TEST(Keys, CharacterKeysCountAndLoneModifiersDoNot)
{
    const struct { SDL_Scancode scancode; SDL_Keycode keycode; bool character; } table[] = {
        {SDL_SCANCODE_A, SDLK_a, true},
        {SDL_SCANCODE_Z, SDLK_z, true},
        {SDL_SCANCODE_0, SDLK_0, true},
        {SDL_SCANCODE_SPACE, SDLK_SPACE, true},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, true},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, true},
        {SDL_SCANCODE_TAB, SDLK_TAB, true},
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, true},
        {SDL_SCANCODE_SLASH, SDLK_SLASH, true},
        {SDL_SCANCODE_F1, SDLK_F1, true},
        {SDL_SCANCODE_F12, SDLK_F12, true},
        {SDL_SCANCODE_UP, SDLK_UP, true},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, true},
        {SDL_SCANCODE_HOME, SDLK_HOME, true},
        {SDL_SCANCODE_DELETE, SDLK_DELETE, true},
        {SDL_SCANCODE_KP_5, SDLK_KP_5, true},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, true},
        {SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, true},
        {SDL_SCANCODE_UNKNOWN, 0xe9, true}, // a key SDL cannot place that types a character
        {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, false},
        {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, false},
        {SDL_SCANCODE_LCTRL, SDLK_LCTRL, false},
        {SDL_SCANCODE_RCTRL, SDLK_RCTRL, false},
        {SDL_SCANCODE_LALT, SDLK_LALT, false},
        {SDL_SCANCODE_RALT, SDLK_RALT, false},
        {SDL_SCANCODE_MODE, SDLK_MODE, false}, // AltGr on some layouts
        {SDL_SCANCODE_LGUI, SDLK_LGUI, false},
        {SDL_SCANCODE_RGUI, SDLK_RGUI, false},
        {SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, false},
        {SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, false},
        {SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, false},
        {SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, false},
        {SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, false},
        {SDL_SCANCODE_PAUSE, SDLK_PAUSE, false},
        {SDL_SCANCODE_VOLUMEUP, SDLK_VOLUMEUP, false},
        {SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, false},
        {SDL_SCANCODE_UNKNOWN, SDLK_AUDIOPLAY, false},
    };
    for (const auto& row : table)
        EXPECT_EQ(key_gives_character(row.scancode, row.keycode), row.character)
            << SDL_GetScancodeName(row.scancode) << " / key code " << row.keycode;
}

} // namespace

// ---- The screen saver's end ---------------------------------------------------

SDL_Event motion(std::uint32_t window, int x, int y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = window;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

SDL_Event of_type(std::uint32_t type)
{
    SDL_Event event{};
    event.type = type;
    return event;
}

SDL_Event window_event(SDL_WindowEventID what)
{
    SDL_Event event = of_type(SDL_WINDOWEVENT);
    event.window.event = static_cast<std::uint8_t>(what);
    return event;
}

TEST(SaverInput, TheUserComingBackEndsItAndJitterDoesNot)
{
    const SDL_Event shift = [] {
        SDL_Event event = of_type(SDL_KEYDOWN);
        event.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
        return event;
    }();
    // Events in order; the last one ends it, none before it does.
    const struct {
        const char* what;
        std::vector<SDL_Event> events;
    } table[] = {
        {"a lone Shift", {shift}},
        {"a button", {of_type(SDL_MOUSEBUTTONDOWN)}},
        {"the wheel", {of_type(SDL_MOUSEWHEEL)}},
        {"9 px across after the first motion, which is far from 0,0",
         {motion(1, 640, 512), motion(1, 643, 515), motion(1, 632, 504), motion(1, 649, 512)}},
        {"9 px up", {motion(1, 640, 512), motion(1, 640, 503)}},
        {"onto another screen's window", {motion(1, 5, 5), motion(2, 5, 5)}},
        {"the focus lost once it was had",
         {window_event(SDL_WINDOWEVENT_FOCUS_LOST), of_type(SDL_KEYUP), of_type(SDL_MOUSEBUTTONUP),
          window_event(SDL_WINDOWEVENT_FOCUS_GAINED), window_event(SDL_WINDOWEVENT_SHOWN),
          window_event(SDL_WINDOWEVENT_FOCUS_LOST)}},
    };
    for (const auto& row : table) {
        saver_input input{};
        for (std::size_t i = 0; i < row.events.size(); ++i)
            EXPECT_EQ(saver_input_ends(input, row.events[i]), i + 1 == row.events.size()) << row.what << ", event " << i;
    }
}
