#include <algorithm>
#include <vector>

#include "capture_writers.h"
#include "core/platform.h"
#include "host/palette.h"
#include "output_file.h"

namespace {

struct raw_capture {
    output_file file;
    capture_scale scale = {1, 1};
    std::vector<std::uint8_t> rgb;    // one frame at its own size
    std::vector<std::uint8_t> scaled; // one frame at the output size
};

raw_capture capture;

int raw_open(const std::string& path, std::int64_t, capture_scale scale)
{
    capture.scale = scale;
    capture.rgb.resize(frame_size * 3);
    if (scale.across != 1 || scale.down != 1)
        capture.scaled.resize(static_cast<std::size_t>(frame_width * scale.across * frame_height * scale.down * 3));
    return output_open(capture.file, path);
}

int raw_frame(const std::uint8_t* frame, std::int64_t, const std::uint8_t* table)
{
    frame_to_rgb24(frame, table, capture.rgb.data());
    if (capture.scaled.empty()) {
        output_write(capture.file, capture.rgb.data(), capture.rgb.size());
        return capture.file.error;
    }
    const auto out_row = static_cast<std::size_t>(frame_width * capture.scale.across * 3);
    const auto down = static_cast<std::size_t>(capture.scale.down);
    std::uint8_t* out = capture.scaled.data();
    for (int y = 0; y < frame_height; ++y) {
        repeat_pixels(capture.rgb.data() + y * frame_width * 3, frame_width, 3, capture.scale.across, out);
        for (std::size_t r = 1; r < down; ++r)
            std::copy(out, out + out_row, out + r * out_row);
        out += down * out_row;
    }
    output_write(capture.file, capture.scaled.data(), capture.scaled.size());
    return capture.file.error;
}

int raw_finish() { return output_commit(capture.file); }

void raw_abandon() { output_abandon(capture.file); }

const std::string& raw_file_path() { return capture.file.path; }

} // namespace

const capture_writer raw_writer = {raw_open, raw_frame, raw_finish, raw_abandon, raw_file_path};
