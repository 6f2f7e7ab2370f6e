// Every value that the scene's phase takes, from 0 until a step no longer
// moves it, and the four line positions that the scene computes from each
// (scene.cpp), with a sine of the caller's choosing. The DOS build takes its
// sine from the x87's fsin, the others from their C libraries; the positions
// must come out the same with each. This file and phase_positions.cpp are
// plain C++ without the tests' libraries, so that every build (the browser's
// under node, the Windows one under Wine) can run the walk with its own sine:
// phase_positions_digest (phase_positions_main.cpp) prints the digest and
// compares it with the one here.
#pragma once

#include <cstdint>

using sine_function = double (*)(double);

struct line_positions {
    std::int32_t y1, x2, x3, y4;
    bool operator==(const line_positions&) const = default;
};

// The arithmetic of scene_draw: phase widened to double, sums and products
// in double, truncation toward zero.
line_positions positions_at(float phase, sine_function sine);

// Calls visit(phase) for every value that phase takes, in order, each once;
// returns how many there were.
template <typename Visit>
long for_each_phase(Visit visit)
{
    float phase = 0.0f;
    for (long count = 1;; ++count) {
        visit(phase);
        const float next = static_cast<float>(static_cast<double>(phase) + 0.01);
        if (next == phase)
            return count;
        phase = next;
    }
}

struct positions_digest {
    long phases = 0;
    std::uint64_t digest = 0; // FNV-1a, 64 bits, over y1, x2, x3, y4 of every phase, 4 bytes each, little-endian
};
positions_digest digest_positions(sine_function sine);

// What the walk gives with the x87's fsin, as INTRO.COM runs it.
inline constexpr long phase_values = 22918664;
inline constexpr std::uint64_t dos_positions_digest = 0x922259d6e403b5bau;

#if defined(__i386__) || defined(__x86_64__)
// The DOS build's sine (runtime.cpp): fsin at its precision control, 53 bits
// with rounding to nearest, rounded to double on the way out.
double x87_sine(double x);
#endif
