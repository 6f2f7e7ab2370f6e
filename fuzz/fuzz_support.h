// What the fuzz targets share: reading the input as numbers, a frame with
// guard bytes on both sides, and a check that stops the run with a word on
// what failed.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The input, read front to back; past its end every byte reads as 0.
struct fuzz_input {
    const std::uint8_t* data;
    std::size_t size;

    std::uint8_t byte()
    {
        if (size == 0)
            return 0;
        --size;
        return *data++;
    }
    // count bytes, most significant first.
    std::uint32_t number(int count)
    {
        std::uint32_t v = 0;
        for (int i = 0; i < count; ++i)
            v = v << 8 | byte();
        return v;
    }
};

constexpr std::size_t frame_guard = 4096;
constexpr std::uint8_t guard_byte = 0xA5;

struct guarded_frame {
    std::uint8_t bytes[frame_guard + 64000 + frame_guard];
};

// Sets the guards to guard_byte; returns the frame, which the caller fills.
inline std::uint8_t* guard_frame(guarded_frame& g)
{
    std::memset(g.bytes, guard_byte, frame_guard);
    std::memset(g.bytes + frame_guard + 64000, guard_byte, frame_guard);
    return g.bytes + frame_guard;
}

// Whole-buffer memcmp calls: libFuzzer instruments neither byte by byte,
// where a loop would take a coverage counter and a compare hook on every step.
inline bool guards_intact(const guarded_frame& g)
{
    static constexpr auto intact = [] {
        std::array<std::uint8_t, frame_guard> bytes{};
        bytes.fill(guard_byte);
        return bytes;
    }();
    return std::memcmp(g.bytes, intact.data(), frame_guard) == 0 &&
           std::memcmp(g.bytes + frame_guard + 64000, intact.data(), frame_guard) == 0;
}

// Ends the run on a failed check, naming the routine and what went wrong.
inline void require(bool ok, const char* routine, const char* failure)
{
    if (ok)
        return;
    std::fprintf(stderr, "%s: %s\n", routine, failure);
    std::abort();
}
