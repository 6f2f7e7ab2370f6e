// A font for the drawing tests in place of the host's: each row position
// runs through all 256 byte values over the codes, so every row but one per
// position has bits, the rightmost column and the bottom row included, and no
// mask or bound of the drawing can hide behind a blank column of a real font.
#include "core/platform.h"

namespace {

constexpr auto pattern = [] {
    struct {
        std::uint8_t rows[256 * 8];
    } font{};
    for (int code = 0; code < 256; ++code)
        for (int j = 0; j < 8; ++j)
            font.rows[code * 8 + j] = static_cast<std::uint8_t>(code ^ (j * 37 + 0xa5));
    return font;
}();

} // namespace

const std::uint8_t* rom_font() { return pattern.rows; }
