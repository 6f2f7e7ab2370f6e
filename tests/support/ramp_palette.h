// The palette that the intro loads, as the tests expect it: 6-bit levels,
// red, green and blue per entry, entry i being red i >> 3, green and blue
// i >> 2, a ramp from black to light cyan.
#pragma once

#include <array>
#include <cstdint>

constexpr std::array<std::uint8_t, 256 * 3> ramp_levels = [] {
    std::array<std::uint8_t, 256 * 3> levels{};
    for (int i = 0; i < 256; ++i) {
        levels[3 * i] = static_cast<std::uint8_t>(i >> 3);
        levels[3 * i + 1] = static_cast<std::uint8_t>(i >> 2);
        levels[3 * i + 2] = static_cast<std::uint8_t>(i >> 2);
    }
    return levels;
}();
