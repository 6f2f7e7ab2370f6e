/*
 * Writes frames as bare RGB bytes, three to a pixel, with no header. rgb_start must run first, as
 * it sizes the two buffers that rgb_frame fills anew for each frame; they are shared by the whole
 * file, so one stream runs at a time.
 */
#include <vector>

#include "core/platform.h"
#include "frame_stream.h"
#include "host/palette.h"
#include "output_file.h"
#include "repeat_pixels.h"

namespace {

struct rgb_state {
    capture_scale scale = {1, 1};
    std::vector<std::uint8_t> rgb;    // one frame at its own size
    std::vector<std::uint8_t> scaled; // one frame at the output size
};

rgb_state state;

void rgb_start(output_file&, capture_scale scale)
{
    state.scale = scale;
    state.rgb.resize(frame_size * 3);
    state.scaled.resize(static_cast<std::size_t>(output_width(scale) * output_height(scale) * 3));
}

void rgb_frame(output_file& file, const std::uint8_t* frame, const std::uint8_t* table)
{
    frame_to_rgb24(frame, table, state.rgb.data());
    if (state.scaled.size() == state.rgb.size()) { // scale 1
        output_write(file, state.rgb.data(), state.rgb.size());
        return;
    }
    // Enlarging after the colours are looked up converts each frame pixel once, however often it
    // is repeated.
    enlarge_picture(state.rgb.data(), frame_width, frame_height, 3, state.scale, state.scaled.data());
    output_write(file, state.scaled.data(), state.scaled.size());
}

} // namespace

const frame_stream rgb_stream = {rgb_start, rgb_frame};
