// The pace of the original display: 25,175,000 / (800 x 449) frames a second,
// about 70.086, kept as a running deadline in the ticks of a counter so that the
// speed never drifts, however the sleeps fall.
#pragma once

#include <cstdint>

inline constexpr std::uint64_t dot_clock_hz = 25'175'000;
inline constexpr std::uint64_t dots_per_frame = 800 * 449;

struct frame_deadline {
    std::uint64_t tick;     // when the next frame is due
    std::uint64_t fraction; // and the part of a tick beyond it, in 1/dot_clock_hz of a tick
};

// Moves the deadline on by exactly one frame period.
void advance_deadline(frame_deadline& deadline, std::uint64_t ticks_per_second);

// The ticks to sleep until the deadline, or 0 when it has passed. A schedule
// more than a quarter of a second behind (a stopped process, a stall of the
// machine) starts again from now instead of racing to catch up.
std::uint64_t ticks_until_due(frame_deadline& deadline, std::uint64_t now, std::uint64_t ticks_per_second);
