// The ways a capture is written out, behind one interface. A process
// writes one capture, so each writer keeps its state to itself.
#pragma once

#include <cstdint>
#include <string>

#include "capture_options.h"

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
extern const capture_writer raw_writer;   // packed 24-bit RGB frames, one after another (file_writer.cpp)
extern const capture_writer y4m_writer;   // YUV4MPEG2, 4:4:4 (file_writer.cpp)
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
