/*
 * Writes each frame as a PNG file of its own, with libpng encoding into an output_file. png_open
 * must come first: it stores the prefix and scale, sizes the row buffer and opens the first file,
 * so a bad path shows before any frame is encoded. png_frame opens the later files itself, encodes
 * the picture and then commits or abandons the file. Failures reach it two ways, as a jump out of
 * libpng or as an error kept in the output_file.
 */
#include <cerrno>
#include <csetjmp>
#include <cstdio>

#include <png.h>

#include "capture_writers.h"
#include "palette.h"
#include "platform.h"

namespace {


void write_to_file(png_structp png, png_bytep bytes, png_size_t size)
{
    output_write(*static_cast<output_file*>(png_get_io_ptr(png)), bytes, size);
}

// Nothing to do here, as output_commit writes out what is buffered.
void flush_nothing(png_structp) {}

// Kept apart from png_frame so that nothing with a destructor lives across
// the setjmp that libpng's errors return to.
bool write_png(png_structp png, png_infop info, png_capture& capture, const std::uint8_t* frame,
               const png_color* colours)
{
    // Returns 0 when first called; an error in any libpng call below jumps back here with 1.
    if (setjmp(png_jmpbuf(png)))
        return false;
    const int out_width = frame_width * capture.scale.across;
    png_set_write_fn(png, &capture.file, write_to_file, flush_nothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(out_width),
                 static_cast<png_uint_32>(frame_height * capture.scale.down), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours, 256);
    // Pixels per unit across and down: the intro's pixels are 5 wide to 6
    // tall (320x200 shown at 4:3); repeated 5 across and 6 down they are square.
    if (capture.scale.across == capture.scale.down)
        png_set_pHYs(png, info, 6, 5, PNG_RESOLUTION_UNKNOWN);
    else
        png_set_pHYs(png, info, 1, 1, PNG_RESOLUTION_UNKNOWN);
    // Filters store differences between neighbouring bytes, which mean little for palette indices.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (int y = 0; y < frame_height; ++y) {
        // The widened row is built once and written scale.down times: at 5 across, 320 indices
        // become 1,600 bytes.
        repeat_pixels(frame + y * frame_width, frame_width, 1, capture.scale.across, capture.row.data());
        for (int r = 0; r < capture.scale.down; ++r)
            png_write_row(png, capture.row.data());
    }
    png_write_end(png, info);
    return true;
}

// libpng would print its messages; the capture reports failures itself.
[[noreturn]] void stop_on_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignore_warning(png_structp, png_const_charp) {}

// failed_path is set before the attempt and cleared on success, so it names a file only after a
// failure.
int open_frame_file(png_capture& capture, std::int64_t written)
{
    capture.failed_path = png_frame_name(capture.prefix, written, capture.frames_total);
    const int error = output_open(capture.file, capture.failed_path);
    if (error == 0)
        capture.failed_path.clear();
    return error;
}

} // namespace

std::string png_frame_name(const std::string& prefix, std::int64_t written, std::int64_t frames_total)
{
    // Numbers start at 0, so 100,000 frames end at 99999 and still fit five digits; 100,001 frames
    // need six.
    int digits = 5;
    for (std::int64_t limit = 100'000; frames_total > limit; limit *= 10)
        ++digits;
    char number[32];
    std::snprintf(number, sizeof number, "-%0*lld.png", digits, static_cast<long long>(written));
    return prefix + number;
}

int png_open(png_capture& capture, const std::string& prefix, std::int64_t frames_total, capture_scale scale)
{
    capture.prefix = prefix;
    capture.frames_total = frames_total;
    capture.scale = scale;
    capture.row.resize(static_cast<std::size_t>(frame_width * scale.across));
    return open_frame_file(capture, 0);
}

int png_frame(png_capture& capture, const std::uint8_t* frame, std::int64_t written, const std::uint8_t* levels)
{
    // png_open has already opened the file of frame 0; each commit closes its file, so later
    // frames open theirs here.
    if (capture.file.fd < 0)
        if (const int error = open_frame_file(capture, written))
            return error;

    png_color colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = {level_to_8bit(levels[3 * i]), level_to_8bit(levels[3 * i + 1]), level_to_8bit(levels[3 * i + 2])};

    // If either structure cannot be created, info is null and write_png is skipped, which counts
    // as a failure below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, stop_on_error, ignore_warning);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    const bool written_out = info != nullptr && write_png(png, info, capture, frame, colours);
    png_destroy_write_struct(&png, &info);

    const std::string path = capture.file.path;
    // A write error keeps its own errno value; EIO stands in when libpng failed without one, as
    // when memory ran out.
    int error = capture.file.error;
    if (!written_out && error == 0)
        error = EIO;
    if (error == 0)
        error = output_commit(capture.file);
    else
        output_abandon(capture.file);
    if (error != 0)
        capture.failed_path = path;
    return error;
}

// After a failed png_frame the file is already abandoned, and this changes nothing; it matters for
// a file opened but not yet written.
void png_abandon(png_capture& capture) { output_abandon(capture.file); }
