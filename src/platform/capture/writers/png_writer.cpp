#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <png.h>

#include <string>
#include <vector>

#include "capture_writers.h"
#include "core/platform.h"
#include "output_file.h"
#include "png_names.h"
#include "repeat_pixels.h"

namespace {

struct png_capture {
    output_file file; // the frame being written, or the last one
    std::string path; // as -o gives it (png_names.h)
    std::int64_t frames_total = 0;
    capture_scale scale = {1, 1};
    std::vector<std::uint8_t> row; // one row of the output
    std::string refusal;           // why no frame names can be made from path
};

png_capture capture;

void write_to_file(png_structp png, png_bytep bytes, png_size_t size)
{
    output_write(*static_cast<output_file*>(png_get_io_ptr(png)), bytes, size);
}

void flush_nothing(png_structp) {}

// Kept apart from png_frame so that nothing with a destructor lives across
// the setjmp that libpng's errors return to.
bool write_png(png_structp png, png_infop info, const std::uint8_t* frame, const png_color* colours)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    const capture_scale scale = capture.scale;
    png_set_write_fn(png, &capture.file, write_to_file, flush_nothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(output_width(scale)),
                 static_cast<png_uint_32>(output_height(scale)), 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours, 256);
    // Pixels per unit across and down, the other way round from their shape.
    const pixel_shape shape = output_pixel_shape(scale);
    png_set_pHYs(png, info, static_cast<png_uint_32>(shape.tall), static_cast<png_uint_32>(shape.wide),
                 PNG_RESOLUTION_UNKNOWN);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (int y = 0; y < frame_height; ++y) {
        repeat_pixels(frame + y * frame_width, frame_width, 1, scale.across, capture.row.data());
        for (int r = output_row(scale, y); r < output_row(scale, y + 1); ++r)
            png_write_row(png, capture.row.data());
    }
    png_write_end(png, info);
    return true;
}

// libpng would print its messages; the capture reports failures itself.
[[noreturn]] void stop_on_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignore_warning(png_structp, png_const_charp) {}

int open_frame_file(std::int64_t written)
{
    return output_open(capture.file, png_file_name(capture.path, written, capture.frames_total));
}

int png_open(const capture_options& options)
{
    capture.path = options.path;
    capture.frames_total = options.frames;
    capture.scale = options.scale;
    capture.row.resize(static_cast<std::size_t>(frame_width * options.scale.across));
    capture.refusal = png_name_refusal(options.path);
    if (!capture.refusal.empty())
        return EINVAL;
    // What else stands in the way of the folder is for the first frame's
    // file to report.
    if (const std::string folder = png_folder(options.path); !folder.empty())
        if (const int error = make_folders(folder)) {
            capture.file.path = png_file_name(capture.path, 0, capture.frames_total);
            return error;
        }
    return open_frame_file(0);
}

// Each frame's file is completed before the next one is opened.
int png_frame(const std::uint8_t* frame, std::int64_t written, const std::uint8_t* table)
{
    if (capture.file.fd < 0)
        if (const int error = open_frame_file(written))
            return error;

    png_color colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = {table[3 * i], table[3 * i + 1], table[3 * i + 2]};

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, stop_on_error, ignore_warning);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    const bool written_out = info != nullptr && write_png(png, info, frame, colours);
    png_destroy_write_struct(&png, &info);

    int error = capture.file.error;
    if (!written_out && error == 0)
        error = EIO;
    if (error == 0)
        return output_commit(capture.file);
    output_abandon(capture.file);
    return error;
}

// Every frame's file was completed as it was written: nothing is left to do.
int png_finish() { return 0; }

// Removes the frame being written; the frames before it stay.
void png_abandon() { output_abandon(capture.file); }

const std::string& png_file_path() { return capture.file.path; }

std::string png_failure_message() { return capture.refusal; }

} // namespace

const capture_writer png_writer = {png_open, png_frame, png_finish, png_abandon, png_file_path, png_failure_message};
