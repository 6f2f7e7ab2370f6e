/*
 * Widens a row of pixels: A B with repeat 3 becomes AAABBB, so out needs width * repeat *
 * bytes_per_pixel bytes.
 */
#include <cstring>

#include "capture_writers.h"

void repeat_pixels(const std::uint8_t* row, int width, int bytes_per_pixel, int repeat, std::uint8_t* out)
{
    const auto pixel_size = static_cast<std::size_t>(bytes_per_pixel);
    for (int x = 0; x < width; ++x, row += pixel_size)
        for (int r = 0; r < repeat; ++r, out += pixel_size)
            std::memcpy(out, row, pixel_size);
}
