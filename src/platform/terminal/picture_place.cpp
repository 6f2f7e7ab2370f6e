/*
 * Fits a 4:3 picture into the terminal's grid, by cells for symbols and by whole scales for pixel
 * images, and centres it. Both ways return an all-zero place when nothing fits, so a caller can
 * test columns for 0.
 */
#include "picture_place.h"

namespace {

// The picture centred in the grid.
picture_place centred(const cell_grid& grid, int columns, int rows)
{
    picture_place place{};
    place.columns = columns;
    place.rows = rows;
    // An odd cell left over goes to the right, or below for the rows.
    place.column = (grid.columns - columns) / 2;
    place.row = (grid.rows - rows) / 2;
    return place;
}

} // namespace

picture_place place_symbols(const cell_grid& grid)
{
    const bool cell_known = grid.cell_width > 0 && grid.cell_height > 0;
    const long cell_width = cell_known ? grid.cell_width : 1;
    const long cell_height = cell_known ? grid.cell_height : 2;
    // columns * cell_width : rows * cell_height = 4 : 3
    long columns = grid.columns;
    if (const long widest = 4L * grid.rows * cell_height / (3 * cell_width); widest < columns)
        columns = widest;
    // With 80x24 cells of unknown size, the height allows 4 * 24 * 2 / 3 = 64 columns, and (384 +
    // 8) / 16 gives 24 rows.
    long rows = (6 * columns * cell_width + 4 * cell_height) / (8 * cell_height); // rounded
    if (rows > grid.rows)
        rows = grid.rows;
    if (columns < min_symbol_columns || rows < min_symbol_rows)
        return {};
    return centred(grid, static_cast<int>(columns), static_cast<int>(rows));
}

picture_place place_pixels(const cell_grid& grid, int scale_wanted)
{
    if (grid.cell_width <= 0 || grid.cell_height <= 0 || grid.rows < 2)
        return {};
    const long width = static_cast<long>(grid.columns) * grid.cell_width;
    const long height = static_cast<long>(grid.rows - 1) * grid.cell_height;
    long scale = width / 320 < height / 240 ? width / 320 : height / 240;
    if (scale_wanted > 0 && scale_wanted < scale)
        scale = scale_wanted;
    if (scale < 1)
        return {};
    // Rounded up to whole cells, the excess becoming a black margin: at scale 1 with cells 9
    // pixels wide, 36 columns make 324 pixels and inner_x is 2.
    const int columns = static_cast<int>((320 * scale + grid.cell_width - 1) / grid.cell_width);
    const int rows = static_cast<int>((240 * scale + grid.cell_height - 1) / grid.cell_height);
    picture_place place = centred(grid, columns, rows);
    place.width = columns * grid.cell_width;
    place.height = rows * grid.cell_height;
    place.scale = static_cast<int>(scale);
    place.inner_x = (place.width - 320 * place.scale) / 2;
    place.inner_y = (place.height - 240 * place.scale) / 2;
    return place;
}
