/*
 * Writes a capture as bare RGB pixels, three bytes each, frame after frame with no header.
 * raw_open has to come first, as it sets the file and the scale that raw_frame uses. The frame
 * conversion stands outside the namespace because the video writer sends its lossless frames
 * through it too, with its own file and buffers.
 */
#include <vector>

#include "capture_writers.h"
#include "core/platform.h"
#include "host/palette.h"
#include "output_file.h"

namespace {

struct raw_capture {
    output_file file;
    capture_scale scale = {1, 1};
    rgb_buffers buffers;
};

raw_capture capture;

int raw_open(const capture_options& options)
{
    capture.scale = options.scale;
    return output_open(capture.file, options.path);
}

int raw_frame(const std::uint8_t* frame, std::int64_t, const std::uint8_t* table)
{
    write_rgb_frame(capture.file, frame, table, capture.scale, capture.buffers);
    // write_rgb_frame returns nothing, so a failed write shows only here.
    return capture.file.error;
}

int raw_finish() { return output_commit(capture.file); }

void raw_abandon() { output_abandon(capture.file); }

const std::string& raw_file_path() { return capture.file.path; }

} // namespace

void write_rgb_frame(output_file& file, const std::uint8_t* frame, const std::uint8_t* table, capture_scale scale,
                     rgb_buffers& buffers)
{
    buffers.rgb.resize(frame_size * 3);
    frame_to_rgb24(frame, table, buffers.rgb.data());
    if (scale.across == 1 && scale.down == 1) {
        output_write(file, buffers.rgb.data(), buffers.rgb.size());
        return;
    }
    // At 4 by 4 the 192,000 bytes of a frame grow to 3,072,000.
    buffers.scaled.resize(buffers.rgb.size() * static_cast<std::size_t>(scale.across * scale.down));
    enlarge_picture(buffers.rgb.data(), frame_width, frame_height, 3, scale, buffers.scaled.data());
    output_write(file, buffers.scaled.data(), buffers.scaled.size());
}

const capture_writer raw_writer = {raw_open, raw_frame, raw_finish, raw_abandon, raw_file_path, no_failure_message};
