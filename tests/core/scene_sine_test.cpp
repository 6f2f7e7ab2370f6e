// The line positions over every value of the scene's phase, with the host's
// sine and with the x87's fsin that the DOS build uses: the two sines differ
// at most of them, yet no position does, so that every frame is the same on
// both. Other builds check their own C library's sine with phase_positions.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <sstream>

#include "model.h"
#include "phase_positions.h"

namespace {

#if defined(__i386__) || defined(__x86_64__)
double library_sine(double x) { return std::sin(x); }

std::string describe(const line_positions& p)
{
    std::ostringstream out;
    out << "y1 " << p.y1 << ", x2 " << p.x2 << ", x3 " << p.x3 << ", y4 " << p.y4;
    return out.str();
}

TEST(SceneSine, HostAndX87SinesGiveTheSamePositionsAtEveryPhase)
{
    long differing_sines = 0, differing_positions = 0, unlike_the_model = 0;
    std::string first_difference, first_unlike_the_model;
    const long phases = for_each_phase([&](float phase) {
        const double p = phase;
        differing_sines += std::sin(p) != x87_sine(p);
        const line_positions host = positions_at(phase, library_sine);
        const line_positions x87 = positions_at(phase, x87_sine);
        if (host != x87 && differing_positions++ == 0)
            first_difference = "at phase " + std::to_string(phase) + ": " + describe(host) + " with the host's sine, " +
                               describe(x87) + " with fsin";
        const scene_positions m = model_positions(phase);
        if (host != line_positions{m.y1, m.x2, m.x3, m.y4} && unlike_the_model++ == 0)
            first_unlike_the_model = "at phase " + std::to_string(phase) + ": " + describe(host);
    });
    EXPECT_EQ(phases, phase_values) << "values of phase before a step no longer moves it";
    EXPECT_EQ(unlike_the_model, 0) << "positions_at against model_positions, first " << first_unlike_the_model;
    EXPECT_EQ(differing_positions, 0) << "phases whose positions differ, first " << first_difference;
#ifdef __MINGW32__
    // mingw-w64's sin() is the x87's fsin, rounded to double: here the digest
    // tests stand alone.
    EXPECT_EQ(differing_sines, 0) << "phases at which mingw-w64's sine is not fsin";
#else
    // Else the comparison above would show nothing.
    EXPECT_GT(differing_sines, phases / 2) << "phases at which the two sines differ";
#endif
    std::cout << "the two sines differ at " << differing_sines << " of " << phases << " phases\n";
}

TEST(SceneSine, X87PositionsGiveTheDigestThatOtherBuildsCompareWith)
{
    const positions_digest d = digest_positions(x87_sine);
    EXPECT_EQ(d.phases, phase_values);
    EXPECT_EQ(d.digest, dos_positions_digest) << std::hex << d.digest;
}
#endif

} // namespace
