// The two uncompressed streams of frames, written into an output file: raw
// RGB (rgb_stream.cpp) and y4m (y4m_stream.cpp). The raw and y4m writers put
// one in a file of their own (file_writer.cpp); the video writer pipes one
// into ffmpeg. A process writes one stream, so each keeps its buffers to
// itself.
#pragma once

#include <cstdint>
#include <string>

#include "capture_options.h"

struct output_file;

struct frame_stream {
    // Before the first frame: the stream's header, if it has one.
    void (*start)(output_file& file, capture_scale scale);
    // One frame of palette indices in the colours of table, enlarged to the
    // scale that start was given. A failure is kept in file.error.
    void (*write_frame)(output_file& file, const std::uint8_t* frame, const std::uint8_t* table);
};

extern const frame_stream rgb_stream; // packed 24-bit RGB, one frame after another
extern const frame_stream y4m_stream; // YUV4MPEG2, 4:4:4 BT.709 limited range

// The YUV4MPEG2 stream header of frames at scale, ending in a newline.
std::string y4m_header(capture_scale scale);
