#include <algorithm>

#include "capture_writers.h"
#include "palette.h"
#include "platform.h"

int raw_open(raw_capture& capture, const std::string& path, capture_scale scale)
{
    capture.scale = scale;
    capture.rgb.resize(frame_size * 3);
    if (scale.across != 1 || scale.down != 1)
        capture.scaled.resize(static_cast<std::size_t>(frame_width * scale.across * frame_height * scale.down * 3));
    return output_open(capture.file, path);
}

int raw_frame(raw_capture& capture, const std::uint8_t* frame, const std::uint8_t* table)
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

int raw_finish(raw_capture& capture) { return output_commit(capture.file); }

void raw_abandon(raw_capture& capture) { output_abandon(capture.file); }
