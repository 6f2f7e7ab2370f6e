/*
 * Converts between PNG files and the picture struct through libpng's C interface. Reading and
 * writing take the same steps: open the file, create libpng's two structs, set the point errors
 * jump back to, transfer the rows, destroy the structs. The file handle closes itself on every
 * return, but libpng's structs must be destroyed by hand on each path.
 */
#include "png_picture.h"

#include <cstdio>
#include <memory>

#include <png.h>

namespace {

// unique_ptr skips its deleter for a null pointer, so fclose is not called after a failed fopen.
struct file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using file_handle = std::unique_ptr<std::FILE, file_closer>;

} // namespace

bool read_png(const std::string& path, picture& result, std::string& error)
{
    file_handle file{std::fopen(path.c_str(), "rb")};
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A null info covers both failures, since it stays null when png could not be created.
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "libpng: out of memory";
        return false;
    }
    // libpng reports errors by jumping back here, so this must come before the first call that
    // reads.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = path + " is not a complete PNG file";
        return false;
    }
    png_init_io(png, file.get());
    // Packing spreads 1, 2 and 4-bit pixels to a byte each, so a row holds width indices.
    png_read_png(png, info, PNG_TRANSFORM_PACKING | PNG_TRANSFORM_STRIP_16, nullptr);

    picture p;
    p.width = static_cast<int>(png_get_image_width(png, info));
    p.height = static_cast<int>(png_get_image_height(png, info));
    // Other colour types still succeed, with only the size filled in.
    const bool paletted = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
    if (paletted) {
        png_colorp entries = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &entries, &count);
        for (int i = 0; i < count; ++i)
            p.palette.push_back({entries[i].red, entries[i].green, entries[i].blue});
        png_bytepp rows = png_get_rows(png, info);
        for (int y = 0; y < p.height; ++y)
            p.indices.insert(p.indices.end(), rows[y], rows[y] + p.width);
    }
    // The rows and palette entries belong to libpng and go here, hence the copies above.
    png_destroy_read_struct(&png, &info, nullptr);
    result = std::move(p);
    return true;
}

bool write_png(const std::string& path, const picture& p)
{
    file_handle file{std::fopen(path.c_str(), "wb")};
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(p.width), static_cast<png_uint_32>(p.height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> entries;
    for (const rgb& c : p.palette)
        entries.push_back({c[0], c[1], c[2]});
    png_set_PLTE(png, info, entries.data(), static_cast<int>(entries.size()));
    png_write_info(png, info);
    // Row y starts at y * width, so row 2 of a 320-wide picture starts at index 640; indices must
    // hold width * height bytes.
    for (int y = 0; y < p.height; ++y)
        png_write_row(png, p.indices.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
