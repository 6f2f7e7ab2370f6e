// The buffers that every form of the filter is followed from, pass by pass:
// shared by the GoogleTest suite and the 32-bit test of the DOS build's forms.
//
// The last three are built against the AVX2 form's guesses. Where the
// neighbour sums are flat, two values one apart can both be stable, and as
// such a region sinks through 0 the wrap keeps lanes apart too: a lane started
// on the wrong side never joins the true bytes, and its chunk must be
// repaired. In their first 30 passes they send about one chunk in sixty to the
// repair, thirty times the rate of the other starts.
#pragma once

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

struct filter_start {
    std::string name;
    std::vector<std::uint8_t> start; // 64,000 bytes
};

// Its name, as a test's parameter is shown, not its 64,000 bytes.
inline void PrintTo(const filter_start& start, std::ostream* out) { *out << '"' << start.name << '"'; }

inline std::vector<filter_start> filter_starts()
{
    using buffer = std::vector<std::uint8_t>;
    std::mt19937 random(7);
    std::vector<filter_start> starts;
    starts.push_back({"zero", buffer(64000, 0)});
    buffer noise(64000);
    for (auto& byte : noise)
        byte = static_cast<std::uint8_t>(random());
    starts.push_back({"noise", noise});
    buffer low(64000);
    for (auto& byte : low)
        byte = static_cast<std::uint8_t>(120 + random() % 3);
    starts.push_back({"low-contrast", low});
    starts.push_back({"uniform", buffer(64000, 200)});

    buffer low_160(64000);
    for (auto& byte : low_160)
        byte = static_cast<std::uint8_t>(160 + random() % 3);
    starts.push_back({"low-contrast-160", low_160});
    starts.push_back({"uniform-160", buffer(64000, 160)});
    buffer stripes(64000);
    for (int i = 0; i < 64000; ++i)
        stripes[i] = i / 320 % 2 ? 40 : 64;
    starts.push_back({"stripes-40-64", stripes});
    return starts;
}
