// The names of the PNG frames, made from the path that -o gives.
#pragma once

#include <cstdint>
#include <string>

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
