// The three ways a capture is written out, behind one interface. A process
// writes one capture, so each writer keeps its state to itself.
#pragma once

#include <cstdint>
#include <string>

#include "capture_options.h"

// Every function that can fail returns 0 or an errno value; after a failure
// the caller abandons the output.
struct capture_writer {
    // Opens the output, so that a path that cannot be written is found before
    // any work is done.
    int (*open)(const std::string& path, std::int64_t frames_total, capture_scale scale);
    // Written frame number written, of 64,000 palette indices, in the colours
    // of table: 768 bytes from palette_to_rgb24.
    int (*write_frame)(const std::uint8_t* frame, std::int64_t written, const std::uint8_t* table);
    // Completes the output after its last frame.
    int (*finish)();
    // Closes what is open and removes what is incomplete.
    void (*abandon)();
    // The file that the last call wrote or tried to; "-" is standard output.
    const std::string& (*file_path)();
};

extern const capture_writer gif_writer; // every second frame, timed for 70.086 frames a second
extern const capture_writer png_writer; // one file per frame, path-00000.png and on
extern const capture_writer raw_writer; // packed 24-bit RGB frames, one after another

inline const capture_writer& capture_writer_for(capture_format format)
{
    switch (format) {
    case capture_format::png: return png_writer;
    case capture_format::raw: return raw_writer;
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
