// About how many bytes a capture writes, so that a very large one can say so
// before it starts.
#pragma once

#include <cstdint>

#include "capture_options.h"

std::int64_t capture_size_estimate(const capture_options& options);

// Captures larger than this say their size before they start.
inline constexpr std::int64_t capture_size_to_mention = 10'000'000'000;
