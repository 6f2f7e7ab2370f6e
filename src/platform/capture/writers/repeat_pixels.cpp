/*
 * Enlarges pictures by copying whole pixels, whatever their size in bytes. Each picture row is
 * widened once into its first output row, and that finished row is then copied for the others.
 */
#include <cstring>
#include <numeric>

#include "repeat_pixels.h"

void repeat_pixels(const std::uint8_t* row, int width, int bytes_per_pixel, int repeat, std::uint8_t* out)
{
    const auto pixel_size = static_cast<std::size_t>(bytes_per_pixel);
    for (int x = 0; x < width; ++x, row += pixel_size)
        for (int r = 0; r < repeat; ++r, out += pixel_size)
            std::memcpy(out, row, pixel_size);
}

void enlarge_picture(const std::uint8_t* picture, int width, int height, int bytes_per_pixel, capture_scale scale,
                     std::uint8_t* out)
{
    const auto in_row = static_cast<std::size_t>(width * bytes_per_pixel);
    const auto out_row = in_row * static_cast<std::size_t>(scale.across);
    for (int y = 0; y < height; ++y, picture += in_row) {
        // Rows may repeat unevenly: with down 12 and per_rows 5, the first five give 3, 2, 3, 2
        // and 2 output rows.
        const int rows = output_row(scale, y + 1) - output_row(scale, y);
        repeat_pixels(picture, width, bytes_per_pixel, scale.across, out);
        for (int r = 1; r < rows; ++r)
            std::memcpy(out + static_cast<std::size_t>(r) * out_row, out, out_row);
        out += static_cast<std::size_t>(rows) * out_row;
    }
}

pixel_shape output_pixel_shape(capture_scale scale)
{
    // A 5 to 6 pixel divided by the scale each way: across 2, down 12 and per_rows 5 give 60 to
    // 60, so 1 to 1.
    const int wide = 5 * scale.down, tall = 6 * scale.across * scale.per_rows, common = std::gcd(wide, tall);
    return {wide / common, tall / common};
}
