#include "png_names.h"

#include <cstdio>
#include <cstring>

#include "output_file.h"
#include "output_file_system.h"

std::string png_frame_name(const std::string& prefix, std::int64_t written, std::int64_t frames_total)
{
    int digits = 5;
    for (std::int64_t limit = 100'000; frames_total > limit; limit *= 10)
        ++digits;
    char number[32];
    std::snprintf(number, sizeof number, "-%0*lld.png", digits, static_cast<long long>(written));
    return prefix + number;
}

std::string png_prefix(const std::string& path)
{
    const bool folder = std::strchr(path_separators, path.back()) != nullptr;
    return folder ? path + png_default_name : path;
}

std::string png_folder(const std::string& path)
{
    std::size_t end = path.size();
    // A drive ("C:") is no folder to make.
    while (end > 1 && path[end - 1] != ':' && std::strchr(path_separators, path[end - 1]) != nullptr)
        --end;
    return end < path.size() && path[end - 1] != ':' ? path.substr(0, end) : std::string();
}

std::string png_prefix_refusal(const std::string& prefix)
{
    switch (path_kind_of(prefix)) {
    case path_kind::absent:
    case path_kind::regular_file: return {};
    case path_kind::folder:
        return "cannot name PNG frames after " + prefix + ": it is a folder (" + prefix + "/ writes " + prefix + "/" +
               png_default_name + "-00000.png and on)";
    case path_kind::other: break;
    }
    return "cannot name PNG frames after " + prefix + ": it is a device or a pipe, not a regular file";
}
