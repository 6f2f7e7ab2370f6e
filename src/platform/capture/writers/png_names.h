// The names of the PNG frames, made from the path that -o gives:
//   out/      out/frame-00000.png and on, in the folder out, made if need be
//   shot.png  that very name for one frame; for more, shot-00000.png and on
//   shot      shot-00000.png and on
#pragma once

#include <cstdint>
#include <string>

// The file that written frame number written of frames_total goes to.
std::string png_file_name(const std::string& path, std::int64_t written, std::int64_t frames_total);

// prefix and the number of written frame number written: at least five
// digits, more when frames_total needs them.
std::string png_frame_name(const std::string& prefix, std::int64_t written, std::int64_t frames_total);

// The base name of the frames in a folder that -o names with a path ending in
// a separator: out/ gives out/frame-00000.png and on.
inline constexpr const char* png_default_name = "frame";

// The folder that a path ending in a separator names, to be made if it is
// not there; "" for any other path.
std::string png_folder(const std::string& path);

// Empty, or the one line that says why no frame names can be made from path,
// which names a prefix: it is a folder, or a device or pipe (/dev/null, NUL),
// which frame names beside it would not reach. A folder that is missing or
// cannot be written is left to the first frame's file to report.
std::string png_name_refusal(const std::string& path);
