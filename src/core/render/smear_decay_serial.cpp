// The pass as one serial chain of two instructions per byte, in plain C++.
//
// Within a row only the left neighbour L is new to each byte; the other three
// are known before the row starts (the upper one was rewritten a row ago, the
// right and lower ones are still the last pass's). With K = right + lower +
// upper, a byte becomes ((L + K) >> 2) - 8 modulo 256, which is the same as
// ((L + K - 32) mod 1024) >> 2.
//
// Keep a 32-bit state whose top ten bits hold (L + K - 32) mod 1024 and whose
// low 22 bits hold anything. Its top byte is then the new byte. Shifted right
// by 2 it holds that byte in its top ten bits (bits 22 to 29, with bits 30 and
// 31 clear) and still only junk below bit 22, so adding (K' - 32) << 22 for
// the next byte, with the 32-bit addition wrapping, puts exactly
// (byte + K' - 32) mod 1024 back in the top ten bits: the junk never carries
// into them. Each byte costs one shift and one addition on the chain; the
// addends and the stores stay off it.
//
// The addends of the next row need this row's new bytes as their upper
// neighbours, so they are made block by block just behind the chain, where
// the processor can overlap them with it.
#include "core/render/render.h"
#include "core/render/smear_decay_forms.h"

#if defined(__clang__)
#define UNROLL_BLOCK _Pragma("unroll 16")
#elif defined(__GNUC__)
#define UNROLL_BLOCK _Pragma("GCC unroll 16")
#else
#define UNROLL_BLOCK
#endif

namespace {

constexpr int block = 16;

// (right + lower + upper - 32) << 22 for the 16 bytes at row[0..15].
inline void block_addends(const std::uint8_t* row, std::uint32_t* addend)
{
    for (int x = 0; x < block; ++x)
        addend[x] = static_cast<std::uint32_t>(row[x + 1] + row[x + frame_width] + row[x - frame_width] - 32) << 22;
}

} // namespace

void smear_decay_serial(std::uint8_t* buffer)
{
    static_assert(frame_width % block == 0);
    std::uint8_t* const end = buffer + frame_size - frame_width; // row 199 is only read
    std::uint32_t addend[frame_width];
    for (int x = 0; x < frame_width; x += block)
        block_addends(buffer + frame_width + x, addend + x);

    // Byte 319 of row 0 is the left neighbour of the first byte rewritten.
    std::uint32_t state = static_cast<std::uint32_t>(buffer[frame_width - 1]) << 24;
    for (std::uint8_t* row = buffer + frame_width; row != end; row += frame_width) {
        std::uint8_t* const next = row + frame_width;
        const bool more = next != end;
        for (int x0 = 0; x0 < frame_width; x0 += block) {
            UNROLL_BLOCK
            for (int x = x0; x < x0 + block; ++x) {
                state = (state >> 2) + addend[x];
                row[x] = static_cast<std::uint8_t>(state >> 24);
            }
            // The block before this one is used up and its upper neighbours
            // are written: make the next row's addends there.
            if (more && x0 != 0)
                block_addends(next + x0 - block, addend + x0 - block);
        }
        if (more)
            block_addends(next + frame_width - block, addend + frame_width - block);
    }
}
