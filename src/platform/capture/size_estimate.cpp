// About how many bytes a capture writes, so that a very large one can say so
// before it starts. Raw frames are exact; the compressed formats are what
// the scene's frames measure at, rounded up: a GIF frame 72 KB at scale 1
// and 400 KB at scale 4 (every second frame kept), a PNG frame 58 and 93 KB,
// between which the files grow with about the 0.62nd and the 0.17th power of
// the pixels.
#include <cmath>

#include "capture_writers.h"

std::int64_t capture_size_estimate(const capture_options& options)
{
    const double frames = static_cast<double>(options.frames);
    const double pixels = options.scale.across * options.scale.down;
    switch (options.format) {
    case capture_format::raw: return options.frames * 64000 * 3 * options.scale.across * options.scale.down;
    case capture_format::png: return static_cast<std::int64_t>(frames * 58'000 * std::pow(pixels, 0.17));
    case capture_format::gif: break;
    }
    return static_cast<std::int64_t>(frames / 2 * 72'000 * std::pow(pixels, 0.62));
}
