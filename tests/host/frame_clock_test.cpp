// When frames are due: the original display's refresh, kept without drift.
#include <gtest/gtest.h>

#include <cstdint>

#include "host/frame_clock.h"

namespace {

TEST(FrameClock, OneFrameIsTheOriginalRefreshPeriod)
{
    frame_deadline d{0, 0};
    advance_deadline(d, 1'000'000'000);
    EXPECT_EQ(d.tick, 14'268'123u) << "ns: 800 * 449 / 25,175,000 s";
}

TEST(FrameClock, RunningDeadlineNeverDrifts)
{
    // After n frames the deadline is exactly start + n periods, rounded down,
    // for counters of several speeds.
    const struct {
        std::uint64_t ticks_per_second, frames;
    } table[] = {
        {1'000'000'000, 25'000},
        {10'000'000, 1'000'000},
        {3'579'545, 2'000'000},
        {1'000, 5'000'000},
    };
    for (const auto& row : table) {
        const std::uint64_t start = 987'654'321;
        frame_deadline d{start, 0};
        for (std::uint64_t n = 1; n <= row.frames; ++n) {
            advance_deadline(d, row.ticks_per_second);
            const std::uint64_t exact = start + n * dots_per_frame * row.ticks_per_second / dot_clock_hz;
            ASSERT_EQ(d.tick, exact) << "frame " << n << " at " << row.ticks_per_second << " ticks/s";
        }
    }
}

TEST(FrameClock, WaitsUntilDueAndRestartsWhenFarBehind)
{
    const std::uint64_t second = 1'000'000;
    const struct {
        std::uint64_t now, wait, tick_after;
    } table[] = {
        {400'000, 100'000, 500'000}, // early: sleep the rest
        {500'000, 0, 500'000},       // due now
        {600'000, 0, 500'000},       // a little late: keep the schedule and catch up
        {750'000, 0, 500'000},       // a quarter of a second late still catches up
        {750'001, 0, 750'001},       // further behind: start again from now
    };
    for (const auto& row : table) {
        frame_deadline d{500'000, 7};
        EXPECT_EQ(ticks_until_due(d, row.now, second), row.wait) << "now " << row.now;
        EXPECT_EQ(d.tick, row.tick_after) << "now " << row.now;
    }
}

} // namespace
