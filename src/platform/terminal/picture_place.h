// Where the picture goes in a terminal of any size: in cells, 4:3 as on the
// original display, centred, with black around it.
#pragma once

// The terminal's size: cells, and one cell's pixels where the terminal
// tells them (0 where it does not).
struct cell_grid {
    int columns, rows;
    int cell_width, cell_height;
};

// The cells the picture covers, from its top-left cell (0-based), and the
// image the encoder is given for them.
struct picture_place {
    int column, row;      // the top-left cell
    int columns, rows;    // cells covered; 0 when nothing fits
    int width, height;    // pixels of the image for those cells (pixel modes)
    int inner_x, inner_y; // where the picture starts in that image
    int scale;            // the picture is 320 * scale by 240 * scale pixels; 0 in symbols
};

// The frame's row that row y of a pixel image shows: rows repeated 6 for
// every 5 down, from inner_y on; -1 for the black above and below.
inline int frame_row_at(const picture_place& place, int y)
{
    y -= place.inner_y;
    return y >= 0 && y < 240 * place.scale ? y * 5 / (6 * place.scale) : -1;
}

// The smallest symbol picture that still shows the intro's lines.
inline constexpr int min_symbol_columns = 16;
inline constexpr int min_symbol_rows = 5;

// Symbols: the largest 4:3 block of whole cells, counting a cell as twice as
// tall as wide unless its pixels are known. Nothing below the minimum.
picture_place place_symbols(const cell_grid& grid);

// Pixels: 320x240 times the scale asked for (0: the largest that fits), or
// the largest that fits where that does not, in whole cells, the last row
// left free so that the image never scrolls the screen. Nothing where the
// cell's pixels are unknown or not even scale 1 fits.
picture_place place_pixels(const cell_grid& grid, int scale_wanted);
