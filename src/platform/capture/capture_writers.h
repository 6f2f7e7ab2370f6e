// The ways a capture is written out, behind one interface. A process
// writes one capture, so each writer keeps its state to itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "capture_options.h"

struct output_file;

// Every function that can fail returns 0 or an errno value; after a failure
// the caller abandons the output.
struct capture_writer {
    // Opens the output at options.path, so that a path that cannot be
    // written is found before any work is done.
    int (*open)(const capture_options& options);
    // Written frame number written, of 64,000 palette indices, in the colours
    // of table: 768 bytes from palette_to_rgb24.
    int (*write_frame)(const std::uint8_t* frame, std::int64_t written, const std::uint8_t* table);
    // Completes the output after its last frame.
    int (*finish)();
    // Closes what is open and removes what is incomplete.
    void (*abandon)();
    // The file that the last call wrote or tried to; "-" is standard output.
    const std::string& (*file_path)();
    // The line that tells why the last call failed, where the writer has one
    // of its own; empty for "cannot write FILE: " and the errno value's text.
    std::string (*failure_message)();
};

// For writers whose failures are all the file's.
inline std::string no_failure_message() { return {}; }

extern const capture_writer gif_writer;   // every second frame, timed for 70.086 frames a second
extern const capture_writer png_writer;   // one file per frame, path-00000.png and on
extern const capture_writer raw_writer;   // packed 24-bit RGB frames, one after another
extern const capture_writer y4m_writer;   // YUV4MPEG2, 4:4:4
extern const capture_writer video_writer; // MP4, WebM or Matroska through the ffmpeg program

inline const capture_writer& capture_writer_for(capture_format format)
{
    switch (format) {
    case capture_format::png: return png_writer;
    case capture_format::raw: return raw_writer;
    case capture_format::y4m: return y4m_writer;
    case capture_format::mp4:
    case capture_format::webm:
    case capture_format::mkv: return video_writer;
    case capture_format::gif: break;
    }
    return gif_writer;
}

// About how many bytes the capture will write (size_estimate.cpp).
std::int64_t capture_size_estimate(const capture_options& options);

// Captures larger than this say their size before they start.
inline constexpr std::int64_t capture_size_to_mention = 10'000'000'000;

// Each of width pixels of bytes_per_pixel bytes, written repeat times.
void repeat_pixels(const std::uint8_t* row, int width, int bytes_per_pixel, int repeat, std::uint8_t* out);

// A picture of width x height pixels of bytes_per_pixel bytes, each pixel
// repeated scale.across times across and scale.down times down into out.
void enlarge_picture(const std::uint8_t* picture, int width, int height, int bytes_per_pixel, capture_scale scale,
                     std::uint8_t* out);

// The exact frame rate: the original display's dot clock, 25.175 MHz, over
// its 800 x 449 dots a frame.
inline constexpr int frame_rate_numerator = 125875;
inline constexpr int frame_rate_denominator = 1796;

// The YUV4MPEG2 stream header of frames at scale, ending in a newline.
std::string y4m_header(capture_scale scale);

// 256 entries of Y', Cb and Cr, BT.709 limited range, from a table of
// palette_to_rgb24 (ycbcr.cpp, the one place this conversion is made).
void palette_to_ycbcr709(const std::uint8_t* table, std::uint8_t* ycbcr);

// A frame of palette indices as the three planes of 4:4:4 Y'CbCr, each
// enlarged to scale, through ycbcr: 768 bytes from palette_to_ycbcr709.
void frame_to_ycbcr444(const std::uint8_t* frame, const std::uint8_t* ycbcr, capture_scale scale, std::uint8_t* planes);

// Hundredths of a second that kept frame k (written frames 2k and 2k + 1)
// stays on screen in a GIF of frames_total written frames.
int gif_delay(std::int64_t kept, std::int64_t frames_total);

// The name of written frame number written; at least five digits, more when
// frames_total needs them.
std::string png_frame_name(const std::string& prefix, std::int64_t written, std::int64_t frames_total);

// The base name of the frames in a folder that -o names with a path ending in
// a separator: out/ gives out/frame-00000.png and on.
inline constexpr const char* png_default_name = "frame";

// The prefix of the frames' names that -o's path gives, never empty.
std::string png_prefix(const std::string& path);

// The folder that a path ending in a separator names, to be made if it is
// not there; "" for a path that names a prefix.
std::string png_folder(const std::string& path);

// Empty, or the one line that says why no frame names can be made from
// prefix: it names a folder, or a device or pipe (/dev/null, NUL), which
// frame names beside it would not reach. A folder that is missing or cannot
// be written is left to the first frame's file to report.
std::string png_prefix_refusal(const std::string& prefix);

// Frames written as raw RGB, for raw_writer and ffmpeg's lossless video.
struct rgb_buffers {
    std::vector<std::uint8_t> rgb;    // one frame at its own size
    std::vector<std::uint8_t> scaled; // one frame at the output size
};
void write_rgb_frame(output_file& file, const std::uint8_t* frame, const std::uint8_t* table, capture_scale scale,
                     rgb_buffers& buffers);

// Frames written as a y4m stream, for y4m_writer and the videos made from it:
// the header once, then each frame; planes holds one frame.
void write_y4m_header(output_file& file, capture_scale scale, std::vector<std::uint8_t>& planes);
void write_y4m_frame(output_file& file, const std::uint8_t* frame, const std::uint8_t* table, capture_scale scale,
                     std::vector<std::uint8_t>& planes);
