// Where the 4:3 picture goes on a screen or in a window of any size.
#include <gtest/gtest.h>

#include "host/letterbox.h"

namespace {

TEST(Letterbox, LargestCentred4By3PictureOnEachScreen)
{
    const struct {
        int screen_width, screen_height;
        screen_rect picture;
    } table[] = {
        {1280, 1024, {0, 32, 1280, 960}},   // 5:4: bars above and below
        {1920, 1080, {240, 0, 1440, 1080}}, // 16:9: bars left and right
        {1366, 768, {171, 0, 1024, 768}},
        {1365, 768, {170, 0, 1024, 768}}, // odd border: the extra pixel goes right
        {1024, 768, {0, 0, 1024, 768}},   // 4:3 already
        {1600, 1200, {0, 0, 1600, 1200}}, // and a whole multiple of 320x200
        {1440, 900, {120, 0, 1200, 900}},
        {1400, 1000, {33, 0, 1333, 1000}}, // 1333.3 rounds to 1333
        {800, 1280, {0, 340, 800, 600}},   // portrait
        {320, 200, {26, 0, 267, 200}},     // 266.7 rounds to 267
        {641, 481, {0, 0, 641, 481}},      // 480.75 rounds to 481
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
    const struct {
        int width, height, x, y;
    } table[] = {
        {1280, 960, 4, 5}, {1440, 1080, 5, 6}, {1600, 1200, 5, 6}, {1024, 768, 4, 4},   {320, 200, 1, 1},
        {321, 201, 2, 2},  {267, 200, 1, 1},   {1, 1, 1, 1},       {2880, 2160, 9, 11},
    };
    for (const auto& row : table) {
        const scale_factors f = prescale_factors(row.width, row.height);
        EXPECT_EQ(f.x, row.x) << row.width << "x" << row.height;
        EXPECT_EQ(f.y, row.y) << row.width << "x" << row.height;
    }
}

TEST(Letterbox, DefaultWindowIsTheLargestMultipleOf320By240ThatFitsComfortably)
{
    const struct {
        int usable_width, usable_height, width, height;
    } table[] = {
        {1920, 1050, 960, 720}, // a 1080p desktop less a panel
        {2560, 1410, 1600, 1200}, {3840, 2130, 2240, 1680},
        {1280, 1000, 960, 720},   {1280, 800, 960, 720}, // 720 of 800 leaves a tenth
        {1067, 800, 960, 720},    {1066, 800, 640, 480}, // 960 would leave less than a tenth across
        {300, 200, 320, 240},                            // never smaller than one times
    };
    for (const auto& row : table) {
        const window_size size = default_window_size(row.usable_width, row.usable_height);
        EXPECT_EQ(size.width, row.width) << row.usable_width << "x" << row.usable_height;
        EXPECT_EQ(size.height, row.height) << row.usable_width << "x" << row.usable_height;
    }
}

} // namespace
