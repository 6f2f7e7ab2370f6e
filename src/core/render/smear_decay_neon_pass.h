// The pass with eight chunks of each row side by side in the 16-bit lanes of
// one NEON register.
//
// The method is the AVX2 form's (smear_decay_avx2_pass.h, where it is
// explained): each lane runs the serial step on a 16-bit state whose top ten
// bits hold (L + K - 32) mod 1024, started early inside the chunk before from
// a guess, and every chunk is checked against the true byte before it and
// repaired where it is wrong. NEON changes the proportions:
//
// - One instruction is a whole step: usra adds the state shifted right by 2
//   to the addend. With one step a register, eight lanes of 40 columns take
//   12 + 40 = 52 steps a row where sixteen lanes of 20 in two registers would
//   take 2 x 32 = 64; the same warm-up is spent over twice the columns.
// - Rows go into lanes and back through structure loads and stores, which
//   part a row four ways or join it again: on AArch64 whole 64-byte ld4 and
//   st4 with table lookups between them and the lanes, on ARMv7 single-lane
//   ones (smear_decay_neon_lanes_*.h).
// - Only the top bytes of the states are kept, in the layout the structure
//   loads and stores use: they are the new bytes and all that the next step
//   takes from a state. An addend is then two widening adds of the right,
//   lower and upper bytes, the shift left by 6 and the -32 in it.
//
// The pass itself, for the two files that instantiate it: smear_decay_neon.cpp
// (the program's) and smear_decay_neon_repairs.cpp (the tests').
#pragma once

#include <arm_neon.h>

#include "core/platform.h"

#if defined(__clang__)
#define NEON_UNROLL _Pragma("unroll")
#else
#define NEON_UNROLL _Pragma("GCC unroll 64")
#endif

namespace {

constexpr int lanes = 8;
constexpr int chunk = frame_width / lanes; // 40 bytes of a row per lane
constexpr int warm_up = 12;                // steps run in the chunk before
constexpr int steps = warm_up + chunk;     // 52 steps a row
constexpr int group = 4;                   // ld4 and st4 part a row four ways
constexpr int groups = chunk / group;
static_assert(chunk * lanes == frame_width && chunk % group == 0);

// Own column j of the lanes is kept at slot (j % 4) * 10 + j / 4: the
// columns four apart side by side, as ld4 parts a row.
constexpr int lane_slot(int j) { return (j % group) * groups + j / group; }

// A row's own columns in lane order: lane k's column j at [lane_slot(j)][k].
using lane_bytes = std::uint8_t[chunk][lanes];

// Per row, in lane order: lane k, step t is column chunk * k - warm_up + t,
// and its own column j is step warm_up + j. Two of each, for this row and the
// row above, chosen by row parity b. Only the top bytes of the states are
// kept: the rest never reaches the next step's top byte.
struct lane_rows {
    alignas(16) lane_bytes below[2];                           // the old row below
    alignas(16) lane_bytes top[2];                             // the new row
    alignas(16) std::uint16_t last_addends[2][warm_up][lanes]; // of own columns 28 to 39
};

// Lane k takes lane k - 1 of v; lane 0 takes lane 7 of before.
inline uint16x8_t rotate_up_from(uint16x8_t v, uint16x8_t before) { return vextq_u16(before, v, 7); }

#if defined(__aarch64__)
#include "core/render/smear_decay_neon_lanes_aarch64.h"
#else
#include "core/render/smear_decay_neon_lanes_armv7.h"
#endif

// The addends of own columns: ((right + lower + upper - 32) << 6). The upper
// byte is the row above's new one; the right one the old byte one column on,
// the row above's "below" one step on, and past a lane's last column the
// next lane's first (for the last lane, the first byte of the row below).
inline uint16x8_t addends_of(uint8x8_t right, uint8x8_t lower, uint8x8_t upper)
{
    const uint16x8_t sum = vaddw_u8(vaddl_u8(right, lower), upper);
    return vaddq_u16(vshlq_n_u16(sum, 6), vdupq_n_u16(static_cast<std::uint16_t>(-32 << 6)));
}

inline uint8x8_t right_of(const lane_rows& rows, int b, int column)
{
    const int above = 1 - b;
    return column + 1 < chunk
               ? vld1_u8(rows.below[above][lane_slot(column + 1)])
               : vext_u8(vld1_u8(rows.below[above][lane_slot(0)]), vld1_u8(rows.below[b][lane_slot(0)]), 1);
}

inline uint16x8_t own_addends(const lane_rows& rows, int b, int column)
{
    return addends_of(right_of(rows, b, column), vld1_u8(rows.below[b][lane_slot(column)]),
                      vld1_u8(rows.top[1 - b][lane_slot(column)]));
}

// Columns j and j + 4 lie in neighbouring slots: where j / 4 is even, their
// addends are made together, from one 16-byte load of each neighbour.
struct addend_pair {
    uint16x8_t first, second;
};

constexpr bool pairs_ahead(int column) { return column / group % 2 == 0; }

inline addend_pair own_addend_pair(const lane_rows& rows, int b, int column)
{
    const uint8x16_t lower = vld1q_u8(rows.below[b][lane_slot(column)]);
    const uint8x16_t upper = vld1q_u8(rows.top[1 - b][lane_slot(column)]);
    const uint8x16_t right = column + group + 1 < chunk
                                 ? vld1q_u8(rows.below[1 - b][lane_slot(column + 1)])
                                 : vcombine_u8(right_of(rows, b, column), right_of(rows, b, column + group));
    return {addends_of(vget_low_u8(right), vget_low_u8(lower), vget_low_u8(upper)),
            addends_of(vget_high_u8(right), vget_high_u8(lower), vget_high_u8(upper))};
}

// The same for lane k alone.
std::uint16_t own_addend(const lane_rows& rows, int b, int column, int k)
{
    const int above = 1 - b;
    const unsigned right = column + 1 < chunk ? rows.below[above][lane_slot(column + 1)][k]
                           : k + 1 < lanes    ? rows.below[above][lane_slot(0)][k + 1]
                                              : rows.below[b][lane_slot(0)][0];
    const unsigned sum = right + rows.below[b][lane_slot(column)][k] + rows.top[above][lane_slot(column)][k];
    return static_cast<std::uint16_t>((sum - 32) << 6);
}

// Recomputes, in lane order, every chunk whose entry byte is not the true
// one, the byte its lane computed before its first column.
int repair(lane_rows& rows, int b, const std::uint8_t* entry, int first_lane)
{
    lane_bytes& top = rows.top[b];
    int repaired = 0;
    for (int k = first_lane; k < lanes; ++k) {
        unsigned truth = top[lane_slot(chunk - 1)][k - 1];
        if (truth == entry[k])
            continue;
        ++repaired;
        for (int column = 0; column < chunk; ++column) {
            // A state is its top byte times 256, the step's shift makes it
            // times 64.
            truth = static_cast<std::uint16_t>((truth << 6) + own_addend(rows, b, column, k)) >> 8u;
            std::uint8_t& byte = top[lane_slot(column)][k];
            if (truth == byte)
                break; // joined the lane: the rest of the chunk is right
            byte = static_cast<std::uint8_t>(truth);
        }
    }
    return repaired;
}

// One row. b is this row's half of the scratch rows, 1 - b the row above's.
// start holds the states the lanes start from; it becomes the next row's.
// Only the last 12 columns' addends are kept, for the warm-up steps that take
// them; the others are made as the steps need them.
template <bool wrong_guesses, int b>
__attribute__((always_inline)) inline int pass_row(lane_rows& rows, std::uint8_t* row, uint16x8_t& start)
{
    constexpr int above = 1 - b;
    load_lanes(rows.below[b], row + frame_width);
    // The last 12 columns: 28 to 31 alone (their pairs are made below),
    // 32 to 35 with 36 to 39.
    constexpr int kept = chunk - warm_up;
    NEON_UNROLL
    for (int column = kept; column < kept + group; ++column)
        vst1q_u16(rows.last_addends[b][column - kept], own_addends(rows, b, column));
    NEON_UNROLL
    for (int column = kept + group; column < kept + 2 * group; ++column) {
        const addend_pair pair = own_addend_pair(rows, b, column);
        vst1q_u16(rows.last_addends[b][column - kept], pair.first);
        vst1q_u16(rows.last_addends[b][column + group - kept], pair.second);
    }

    // Warm-up columns belong to the chunk before: lane k - 1's last steps,
    // and for lane 0 the last steps of the row above.
    uint16x8_t state = start;
    NEON_UNROLL
    for (int t = 0; t < warm_up; ++t)
        state = vsraq_n_u16(rotate_up_from(vld1q_u16(rows.last_addends[b][t]), vld1q_u16(rows.last_addends[above][t])),
                            state, 2);
    if (wrong_guesses) { // flip the entry byte's low bit in every lane but the exact first one
        const std::uint16_t flip[lanes] = {0, 256, 256, 256, 256, 256, 256, 256};
        state = veorq_u16(state, vld1q_u16(flip));
    }
    const uint16x8_t entry = state;

    // The top bytes of columns j and j + 4 go to their two slots together.
    uint16x8_t held[group];
    const auto keep_top = [&](int column) {
        if (pairs_ahead(column))
            held[column % group] = state;
        else
            vst1q_u8(rows.top[b][lane_slot(column - group)],
                     vuzpq_u8(vreinterpretq_u8_u16(held[column % group]), vreinterpretq_u8_u16(state)).val[1]);
    };
    uint16x8_t ahead[group];
    NEON_UNROLL
    for (int column = 0; column < kept; ++column) {
        uint16x8_t addend;
        if (!pairs_ahead(column)) {
            addend = ahead[column % group];
        } else if (column + group < kept) {
            const addend_pair pair = own_addend_pair(rows, b, column);
            addend = pair.first;
            ahead[column % group] = pair.second;
        } else {
            addend = own_addends(rows, b, column);
        }
        state = vsraq_n_u16(addend, state, 2);
        keep_top(column);
    }
    NEON_UNROLL
    for (int column = kept; column < chunk; ++column) {
        state = vsraq_n_u16(vld1q_u16(rows.last_addends[b][column - kept]), state, 2);
        keep_top(column);
    }

    // Lane k's entry byte against lane k - 1's last byte; lane 0 is exact.
    const uint8x8_t entry_bytes = vshrn_n_u16(entry, 8);
    const uint8x8_t differ = veor_u8(entry_bytes, vshrn_n_u16(rotate_up_from(state, state), 8));
    const std::uint64_t wrong = vget_lane_u64(vreinterpret_u64_u8(differ), 0) & ~std::uint64_t{0xff};
    int repaired = 0;
    if (__builtin_expect(wrong != 0, 0)) {
        std::uint8_t entries[lanes];
        vst1_u8(entries, entry_bytes);
        repaired = repair(rows, b, entries, __builtin_ctzll(wrong) / 8);
    }

    store_lanes(rows.top[b], row);
    // The next row's lanes start from this row's states: lane 0 from column
    // 307, to replay the last 12 steps exactly; lane k from column
    // chunk * k - warm_up - 1, the byte above the one before its first step,
    // as its guess.
    const uint16x8_t column_before = vshll_n_u8(vld1_u8(rows.top[b][lane_slot(chunk - warm_up - 1)]), 8);
    start = rotate_up_from(column_before, column_before);
    return repaired;
}

template <bool wrong_guesses>
int pass(std::uint8_t* buffer)
{
    lane_rows rows{};
    // Row 0 plays the row above row 1: its bytes as new ones, the old row 1
    // as its "below". Lane 0 of row 1 must enter with byte 319 of row 0, so
    // it starts there and its warm-up addends hold it: from 256 v, adding
    // 192 v after the shift gives 256 v again.
    load_lanes(rows.top[0], buffer);
    load_lanes(rows.below[0], buffer + frame_width);
    const unsigned corner = buffer[frame_width - 1];
    for (int t = 0; t < warm_up; ++t)
        rows.last_addends[0][t][lanes - 1] = static_cast<std::uint16_t>(192 * corner);
    std::uint16_t first[lanes];
    first[0] = static_cast<std::uint16_t>(corner << 8);
    for (int k = 1; k < lanes; ++k)
        first[k] = static_cast<std::uint16_t>(buffer[chunk * k - warm_up - 1] << 8);

    uint16x8_t start = vld1q_u16(first);
    int repaired = 0;
    std::uint8_t* const end = buffer + frame_size - frame_width;
    for (std::uint8_t* row = buffer + frame_width; row != end; row += 2 * frame_width) {
        repaired += pass_row<wrong_guesses, 1>(rows, row, start);
        repaired += pass_row<wrong_guesses, 0>(rows, row + frame_width, start);
    }
    return repaired;
}

} // namespace
