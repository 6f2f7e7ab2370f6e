/*
 * Reduces the line positions of the whole phase walk to a count and a 64-bit digest, so that two
 * sines can be compared by two numbers. digest_positions hashes what positions_at computes with
 * the sine it is handed. x87_sine is one such sine, on x86 only.
 */
#include "phase_positions.h"

#include <initializer_list>

line_positions positions_at(float phase, sine_function sine)
{
    const double p = phase;
    const double t = 100.0 * sine(p);
    return {static_cast<std::int32_t>(160.0 + t), static_cast<std::int32_t>(p * 30.0 - 200.0),
            static_cast<std::int32_t>(p * -30.0), static_cast<std::int32_t>(160.0 - t)};
}

positions_digest digest_positions(sine_function sine)
{
    std::uint64_t digest = 0xcbf29ce484222325u;
    const long phases = for_each_phase([&](float phase) {
        const line_positions p = positions_at(phase, sine);
        for (const std::int32_t value : {p.y1, p.x2, p.x3, p.y4})
            for (int shift = 0; shift < 32; shift += 8) {
                // The shift binds before the mask, so the bytes go in lowest first, whatever the
                // host's byte order.
                digest ^= static_cast<std::uint32_t>(value) >> shift & 0xffu;
                digest *= 0x100000001b3u;
            }
    });
    return {phases, digest};
}

#if defined(__i386__) || defined(__x86_64__)
double x87_sine(double x)
{
    // The DOS build's control word (dos_platform.cpp): 53-bit precision,
    // round to nearest, every exception masked.
    const std::uint16_t dos_control = 0x027f;
    std::uint16_t saved;
    double result;
    asm volatile("fnstcw %0" : "=m"(saved));
    // The caller's control word is put back straight after fsin, so other x87 code keeps its
    // precision.
    asm volatile("fldcw %1\n\tfldl %2\n\tfsin\n\tfstpl %0\n\tfldcw %3"
                 : "=m"(result)
                 : "m"(dos_control), "m"(x), "m"(saved));
    return result;
}
#endif
