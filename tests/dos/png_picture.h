// Paletted PNG pictures, as DOSBox captures its 256-colour modes, read and
// written with libpng.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using rgb = std::array<std::uint8_t, 3>;

struct picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices; // row-major, one palette index per pixel
    std::vector<rgb> palette;          // empty if the file was not paletted
};

// Reads path; on failure returns false and says why in error.
bool read_png(const std::string& path, picture& result, std::string& error);

// Writes a paletted PNG; returns false on failure.
bool write_png(const std::string& path, const picture& p);
