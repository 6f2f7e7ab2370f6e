#include "host/letterbox.h"

#include "core/platform.h"

namespace {

int divide_rounding_up(int numerator, int denominator) { return (numerator + denominator - 1) / denominator; }

} // namespace

screen_rect fit_picture(int screen_width, int screen_height)
{
    if (screen_width <= 0 || screen_height <= 0)
        return {0, 0, 0, 0};
    // Sizes are rounded to the nearest pixel; the rounding never exceeds the
    // screen, since 4h <= 3w (or 3w < 4h) survives adding less than the divisor.
    int width = screen_width;
    int height = screen_height;
    if (3 * screen_width >= 4 * screen_height)
        width = (4 * screen_height + 1) / 3;
    else
        height = (3 * screen_width + 2) / 4;
    if (width == 0 || height == 0)
        return {0, 0, 0, 0};
    return {(screen_width - width) / 2, (screen_height - height) / 2, width, height};
}

scale_factors prescale_factors(int picture_width, int picture_height)
{
    const int x = divide_rounding_up(picture_width, frame_width);
    const int y = divide_rounding_up(picture_height, frame_height);
    return {x < 1 ? 1 : x, y < 1 ? 1 : y};
}

window_size default_window_size(int usable_width, int usable_height)
{
    const int across = usable_width * 9 / 10 / 320;
    const int down = usable_height * 9 / 10 / 240;
    const int times = across < down ? across : down;
    return times < 1 ? window_size{320, 240} : window_size{320 * times, 240 * times};
}
