/*
 * Saves raw pixels as binary PGM or PPM files under an absolute path.
 */
#include "failure_pictures.h"

#include <fstream>

std::filesystem::path failure_folder() { return std::filesystem::absolute("failures"); }

std::filesystem::path write_failure_picture(const std::string& name, int width, int height,
                                            const std::vector<std::uint8_t>& pixels)
{
    // The buffer's size picks the format: at 320 x 200, 64,000 bytes are grey, and 192,000 are
    // colour.
    const bool grey = pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const std::filesystem::path path = failure_folder() / (name + (grey ? ".pgm" : ".ppm"));
    // Errors are dropped here, so the path returned does not prove a file exists.
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    std::ofstream out(path, std::ios::binary);
    out << (grey ? "P5\n" : "P6\n") << width << " " << height << "\n255\n";
    out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    return path;
}
