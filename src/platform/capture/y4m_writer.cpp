/*
 * Writes a capture as a y4m stream: a header once, then for each frame a marker line and its Y',
 * Cb and Cr planes. write_y4m_header also sizes planes, and write_y4m_frame relies on that size,
 * so the header must come first. The video writer uses both functions with its own file and
 * buffer.
 */
#include <cstring>
#include <vector>

#include "capture_writers.h"
#include "core/platform.h"
#include "output_file.h"

namespace {

struct y4m_capture {
    output_file file;
    capture_scale scale = {1, 1};
    std::vector<std::uint8_t> planes; // one frame at the output size
};

y4m_capture capture;

// The Y'CbCr of table, made again only when the palette changes.
const std::uint8_t* ycbcr_of(const std::uint8_t* table)
{
    static std::uint8_t rgb[768];
    static std::uint8_t ycbcr[768];
    // Needed because rgb starts as zeros: an all-black first palette would compare equal, and
    // ycbcr would be returned unfilled.
    static bool made = false;
    if (!made || std::memcmp(rgb, table, sizeof rgb) != 0) {
        std::memcpy(rgb, table, sizeof rgb);
        palette_to_ycbcr709(table, ycbcr);
        made = true;
    }
    return ycbcr;
}

int y4m_open(const capture_options& options)
{
    capture.scale = options.scale;
    if (const int error = output_open(capture.file, options.path))
        return error;
    write_y4m_header(capture.file, options.scale, capture.planes);
    return capture.file.error;
}

int y4m_frame(const std::uint8_t* frame, std::int64_t, const std::uint8_t* table)
{
    write_y4m_frame(capture.file, frame, table, capture.scale, capture.planes);
    return capture.file.error;
}

int y4m_finish() { return output_commit(capture.file); }

void y4m_abandon() { output_abandon(capture.file); }

const std::string& y4m_file_path() { return capture.file.path; }

} // namespace

void write_y4m_header(output_file& file, capture_scale scale, std::vector<std::uint8_t>& planes)
{
    // Three full-size planes, as 4:4:4 keeps all the colour: 192,000 bytes at 1 by 1, 768,000 at 2
    // by 2.
    planes.resize(static_cast<std::size_t>(frame_size * scale.across * scale.down * 3));
    const std::string header = y4m_header(scale);
    output_write(file, header.data(), header.size());
}

void write_y4m_frame(output_file& file, const std::uint8_t* frame, const std::uint8_t* table, capture_scale scale,
                     std::vector<std::uint8_t>& planes)
{
    frame_to_ycbcr444(frame, ycbcr_of(table), scale, planes.data());
    static const char frame_header[] = "FRAME\n";
    // Six bytes: sizeof counts the closing NUL, which must stay out of the stream.
    output_write(file, frame_header, sizeof frame_header - 1);
    output_write(file, planes.data(), planes.size());
}

const capture_writer y4m_writer = {y4m_open, y4m_frame, y4m_finish, y4m_abandon, y4m_file_path, no_failure_message};
