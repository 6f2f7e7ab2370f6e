/*
 * Builds PNG file names from the output path, going by how the path ends. A trailing separator
 * puts the frames inside that folder, a .png ending is kept for a single frame and cut off before
 * numbering otherwise, and any other path is the prefix as it stands. The refusal check alone asks
 * the system what the path is; the rest is string work.
 */
#include "png_names.h"

#include <cstdio>
#include <cstring>

#include "output_file.h"
#include "output_file_system.h"

namespace {

// path must not be empty, since back() needs a last character.
bool names_folder(const std::string& path) { return std::strchr(path_separators, path.back()) != nullptr; }

// "shot.png" and "SHOT.PNG", but not ".png", which is a hidden file's whole name.
bool ends_in_png(const std::string& path)
{
    constexpr std::size_t length = 4;
    // A character other than a separator must come before the ending, so out/.png counts no more
    // than .png does.
    if (path.size() <= length || std::strchr(path_separators, path[path.size() - length - 1]) != nullptr)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = path[path.size() - length + i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != ".png"[i])
            return false;
    }
    return true;
}

} // namespace

std::string png_file_name(const std::string& path, std::int64_t written, std::int64_t frames_total)
{
    if (names_folder(path))
        return png_frame_name(path + png_default_name, written, frames_total);
    if (!ends_in_png(path))
        return png_frame_name(path, written, frames_total);
    if (frames_total == 1)
        return path;
    return png_frame_name(path.substr(0, path.size() - 4), written, frames_total);
}

std::string png_frame_name(const std::string& prefix, std::int64_t written, std::int64_t frames_total)
{
    int digits = 5;
    // Numbers start at 0, so 100000 frames end at 99999 and keep five digits; 100001 frames take
    // six.
    for (std::int64_t limit = 100'000; frames_total > limit; limit *= 10)
        ++digits;
    char number[32];
    std::snprintf(number, sizeof number, "-%0*lld.png", digits, static_cast<long long>(written));
    return prefix + number;
}

std::string png_folder(const std::string& path)
{
    std::size_t end = path.size();
    // A drive ("C:") is no folder to make.
    while (end > 1 && path[end - 1] != ':' && std::strchr(path_separators, path[end - 1]) != nullptr)
        --end;
    // With nothing stripped there is no folder to make: out gives "", and so does / alone, whose
    // one character the loop keeps.
    return end < path.size() && path[end - 1] != ':' ? path.substr(0, end) : std::string();
}

std::string png_name_refusal(const std::string& path)
{
    if (names_folder(path) || ends_in_png(path))
        return {};
    switch (path_kind_of(path)) {
    case path_kind::absent:
    case path_kind::regular_file: return {};
    case path_kind::folder:
        return "cannot name PNG frames after " + path + ": it is a folder (" + path + "/ writes " + path + "/" +
               png_default_name + "-00000.png and on)";
    case path_kind::other: break;
    }
    return "cannot name PNG frames after " + path + ": it is a device or a pipe, not a regular file";
}
