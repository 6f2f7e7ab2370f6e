/*
 * Writes captured frames as a YUV4MPEG2 stream: one text header, then for each frame a FRAME line
 * and its three full-size planes, Y', Cb and Cr. y4m_start has to run before y4m_frame, since it
 * sets the scale and sizes the buffer that the planes are written into. Both work on the one state
 * below, so only one stream can be written at a time.
 */
#include <cstring>
#include <vector>

#include "core/platform.h"
#include "frame_rate.h"
#include "frame_stream.h"
#include "output_file.h"
#include "repeat_pixels.h"
#include "ycbcr.h"

namespace {

struct y4m_state {
    capture_scale scale = {1, 1};
    std::vector<std::uint8_t> planes; // one frame at the output size
    std::uint8_t rgb[768] = {};       // the palette that ycbcr was made from
    std::uint8_t ycbcr[768] = {};
    // Without this flag, a first palette of all zeros would match the zeroed rgb and get the
    // zeroed ycbcr, not black's 16, 128, 128.
    bool made = false;
};

y4m_state state;

// The Y'CbCr of table, made again only when the palette changes.
const std::uint8_t* ycbcr_of(const std::uint8_t* table)
{
    if (!state.made || std::memcmp(state.rgb, table, sizeof state.rgb) != 0) {
        std::memcpy(state.rgb, table, sizeof state.rgb);
        palette_to_ycbcr709(table, state.ycbcr);
        state.made = true;
    }
    return state.ycbcr;
}

void y4m_start(output_file& file, capture_scale scale)
{
    state.scale = scale;
    state.planes.resize(static_cast<std::size_t>(output_width(scale) * output_height(scale) * 3));
    const std::string header = y4m_header(scale);
    output_write(file, header.data(), header.size());
}

void y4m_frame(output_file& file, const std::uint8_t* frame, const std::uint8_t* table)
{
    frame_to_ycbcr444(frame, ycbcr_of(table), state.scale, state.planes.data());
    static const char frame_header[] = "FRAME\n";
    // The size less one leaves out the string's terminating null.
    output_write(file, frame_header, sizeof frame_header - 1);
    output_write(file, state.planes.data(), state.planes.size());
}

} // namespace

std::string y4m_header(capture_scale scale)
{
    const pixel_shape shape = output_pixel_shape(scale);
    return "YUV4MPEG2 W" + std::to_string(output_width(scale)) + " H" + std::to_string(output_height(scale)) + " F" +
           std::to_string(frame_rate_numerator) + ":" + std::to_string(frame_rate_denominator) + " Ip A" +
           std::to_string(shape.wide) + ":" + std::to_string(shape.tall) + " C444 XCOLORRANGE=LIMITED\n";
}

const frame_stream y4m_stream = {y4m_start, y4m_frame};
