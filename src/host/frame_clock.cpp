#include "host/frame_clock.h"

void advance_deadline(frame_deadline& deadline, std::uint64_t ticks_per_second)
{
    // ticks_per_second * dots_per_frame stays far inside 64 bits for any real
    // counter (below 5 * 10^13 ticks a second).
    deadline.fraction += ticks_per_second * dots_per_frame;
    deadline.tick += deadline.fraction / dot_clock_hz;
    deadline.fraction %= dot_clock_hz;
}

std::uint64_t ticks_until_due(frame_deadline& deadline, std::uint64_t now, std::uint64_t ticks_per_second)
{
    if (now < deadline.tick)
        return deadline.tick - now;
    if (now - deadline.tick > ticks_per_second / 4)
        deadline = {now, 0};
    return 0;
}
