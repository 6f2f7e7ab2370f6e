#include "gif_delay.h"

#include <algorithm>

namespace {

// The time written frame n appears, in hundredths of a second from the first,
// rounded to the nearest: n * 100 / 70.086.
std::int64_t appears_at(std::int64_t n) { return (n * 200'000 + 70'086) / 140'172; }

} // namespace

// Browsers and common viewers show a delay under 2 hundredths as 10, so
// 70.086 frames a second cannot be shown one for one; every second frame is
// kept instead, 2.854 hundredths apart. Each kept frame lasts from the
// hundredth nearest the moment its first frame appears to the hundredth
// nearest the moment the next kept frame's does: delays of 3 with a 2 about
// every seventh frame, never more than half a hundredth from the original's
// clock however long the capture.
int gif_delay(std::int64_t kept, std::int64_t frames_total)
{
    const std::int64_t first = 2 * kept;
    const std::int64_t next = std::min(first + 2, frames_total);
    return static_cast<int>(std::max<std::int64_t>(2, appears_at(next) - appears_at(first)));
}
