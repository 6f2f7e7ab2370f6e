// About how many bytes a capture writes, so that a very large one can say so
// before it starts. Raw and y4m frames are exact; the compressed formats are
// what the scene's frames measure at, rounded up, at scale 1 and at scale 4
// (GIF, PNG) or 5 by 6 (video), between which the files grow with a power of
// the pixels: a GIF frame 43 and 290 KB (every second frame kept), a PNG
// frame 58 and 93 KB; MP4 24 and 185 KB, WebM 31 and 210 KB, Matroska 93 and
// 190 KB.
#include "size_estimate.h"

#include <cmath>

#include "core/platform.h"
#include "repeat_pixels.h"

std::int64_t capture_size_estimate(const capture_options& options)
{
    const double frames = static_cast<double>(options.frames);
    const std::int64_t frame_pixels = output_width(options.scale) * output_height(options.scale);
    const double pixels = static_cast<double>(frame_pixels) / frame_size; // to a frame's own
    switch (options.format) {
    case capture_format::raw: return options.frames * frame_pixels * 3;
    case capture_format::y4m: return options.frames * (6 + frame_pixels * 3);
    case capture_format::png: return static_cast<std::int64_t>(frames * 58'000 * std::pow(pixels, 0.17));
    case capture_format::mp4: return static_cast<std::int64_t>(frames * 24'000 * std::pow(pixels, 0.6));
    case capture_format::webm: return static_cast<std::int64_t>(frames * 31'000 * std::pow(pixels, 0.56));
    case capture_format::mkv: return static_cast<std::int64_t>(frames * 93'000 * std::pow(pixels, 0.21));
    case capture_format::gif: break;
    }
    return static_cast<std::int64_t>(frames / 2 * 43'000 * std::pow(pixels, 0.69));
}
