// The pass with sixteen chunks of each row side by side in AVX2 lanes.
//
// Each lane runs the serial form's step on a 16-bit state: the top ten bits
// hold (L + K - 32) mod 1024, bits below 6 hold junk, the top byte is the new
// byte and a step is state = (state >> 2) + ((K - 32) << 6), wrapping at 2^16.
// After the shift the junk is below 64 again, so it never reaches the top
// byte: where a state goes next depends on its top byte alone.
//
// A row is cut into 16 chunks of 20 bytes, one per lane. A chunk's left
// neighbour is the last byte of the chunk before it, which is being computed
// at the same time, so each lane starts 12 bytes early, inside the chunk
// before, from a guess: the new byte above the one before its start. The shift
// shrinks the weight of the starting value about fourfold a step, so after
// those 12 steps a lane has almost always joined the true bytes. Almost: no
// warm-up length guarantees it (some neighbour sums have two stable values
// side by side, and the wrap below 0 can throw a lane far off), so the result
// is checked, not trusted. The first lane starts from the exact state of the
// row above and replays that row's last 12 steps, so it is always right.
//
// Check: chunk k is right exactly when its lane's byte just before its first
// column equals the true last byte of chunk k - 1, because from equal bytes
// the steps agree. All lanes are compared at once; a chunk that fails is
// recomputed serially from the true byte, left to right, until it meets the
// lane's bytes, from where they agree. Chunks are repaired in order, so each
// check sees a corrected neighbour. Every row is checked and repaired before
// anything reads it, which makes the pass exact for every buffer; a wrong
// guess costs time, never correctness.
//
// Rows move into lanes and back through in-lane 16x16 byte transposes. The
// upper neighbours come from the last row's states, still in lane order; the
// right and lower ones from the transposed old rows below.
//
// The pass itself, for the two files that instantiate it: smear_decay_avx2.cpp
// (the program's) and smear_decay_avx2_repairs.cpp (the tests').
#pragma once

#include <immintrin.h>

#include <cstring>

#include "core/platform.h"

#define AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline
#define UNROLL _Pragma("GCC unroll 32")

namespace {

constexpr int lanes = 16;
constexpr int chunk = frame_width / lanes; // 20 bytes of a row per lane
constexpr int warm_up = 12;                // steps run in the chunk before
constexpr int steps = warm_up + chunk;     // 32 steps a row
static_assert(chunk * lanes == frame_width && steps == 32);

// Per row, in lane order: lane k, step t is column chunk * k - warm_up + t.
// Two of each, for this row and the row above, chosen by row parity.
struct lane_rows {
    // The old row below, transposed: step t of lane k at [t % 16][16 * (t / 16) + k].
    alignas(32) std::uint8_t below[2][16][32];
    alignas(32) std::uint16_t addend[2][steps][lanes];
    alignas(32) std::uint16_t state[2][steps][lanes];
};

AVX2_INLINE __m256i load(const void* p) { return _mm256_load_si256(static_cast<const __m256i*>(p)); }
AVX2_INLINE void store(void* p, __m256i v) { _mm256_store_si256(static_cast<__m256i*>(p), v); }
AVX2_INLINE __m256i widen(const std::uint8_t* p)
{
    return _mm256_cvtepu8_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(p)));
}
AVX2_INLINE const std::uint8_t* below_step(const lane_rows& rows, int b, int t)
{
    return &rows.below[b][t % 16][16 * (t / 16)];
}

// Lane k takes lane k - 1; lane 0 takes lane 15.
AVX2_INLINE __m256i rotate_up(__m256i v) { return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(v, v, 0x01), 14); }

// Lane k takes lane k - 1 of v; lane 0 takes lane 15 of before.
AVX2_INLINE __m256i rotate_up_from(__m256i v, __m256i before)
{
    return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(before, v, 0x21), 14);
}

// In each 128-bit half, 16 rows of 16 bytes become 16 columns.
AVX2_INLINE void transpose_16x16(__m256i* r)
{
    __m256i a[16], b[16], c[16];
    UNROLL
    for (int m = 0; m < 8; ++m) {
        a[2 * m] = _mm256_unpacklo_epi8(r[2 * m], r[2 * m + 1]);
        a[2 * m + 1] = _mm256_unpackhi_epi8(r[2 * m], r[2 * m + 1]);
    }
    UNROLL
    for (int g = 0; g < 4; ++g) {
        UNROLL
        for (int h = 0; h < 2; ++h) {
            b[4 * g + 2 * h] = _mm256_unpacklo_epi16(a[4 * g + h], a[4 * g + 2 + h]);
            b[4 * g + 2 * h + 1] = _mm256_unpackhi_epi16(a[4 * g + h], a[4 * g + 2 + h]);
        }
    }
    UNROLL
    for (int p = 0; p < 2; ++p) {
        UNROLL
        for (int q = 0; q < 4; ++q) {
            c[8 * p + 2 * q] = _mm256_unpacklo_epi32(b[8 * p + q], b[8 * p + 4 + q]);
            c[8 * p + 2 * q + 1] = _mm256_unpackhi_epi32(b[8 * p + q], b[8 * p + 4 + q]);
        }
    }
    UNROLL
    for (int o = 0; o < 8; ++o) {
        r[2 * o] = _mm256_unpacklo_epi64(c[o], c[8 + o]);
        r[2 * o + 1] = _mm256_unpackhi_epi64(c[o], c[8 + o]);
    }
}

// The 32 bytes from column chunk * k - warm_up of a row, for every lane k.
AVX2_INLINE void load_lanes(lane_rows& rows, int b, const std::uint8_t* row)
{
    __m256i m[16];
    UNROLL
    for (int k = 0; k < lanes; ++k)
        m[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + chunk * k - warm_up));
    transpose_16x16(m);
    UNROLL
    for (int t = 0; t < 16; ++t)
        store(rows.below[b][t], m[t]);
}

// Writes the top bytes of the states back to the row. Lanes overlap by their
// warm-up, so they are stored from the last to the first, each chunk's own
// bytes landing after the next lane's warm-up bytes; lane 0's warm-up lies in
// the row above and is not stored.
AVX2_INLINE void store_lanes(const lane_rows& rows, int b, std::uint8_t* row)
{
    __m256i m[16];
    UNROLL
    for (int t = 0; t < 16; ++t)
        m[t] = _mm256_packus_epi16(_mm256_srli_epi16(load(rows.state[b][t]), 8),
                                   _mm256_srli_epi16(load(rows.state[b][t + 16]), 8));
    transpose_16x16(m);
    // m[l] holds lanes l and l + 8, steps 0 to 15; m[l + 8] the same for steps 16 to 31.
    __m256i lane[lanes];
    UNROLL
    for (int l = 0; l < 8; ++l) {
        lane[l] = _mm256_permute2x128_si256(m[l], m[l + 8], 0x20);
        lane[l + 8] = _mm256_permute2x128_si256(m[l], m[l + 8], 0x31);
    }
    UNROLL
    for (int k = lanes - 1; k >= 1; --k)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + chunk * k - warm_up), lane[k]);
    alignas(32) std::uint8_t first[32];
    store(first, lane[0]);
    std::memcpy(row, first + warm_up, chunk);
}

// Recomputes, in lane order, every chunk whose entry byte is not the true one.
int repair(lane_rows& rows, int b, unsigned first_lane)
{
    std::uint16_t(&state)[steps][lanes] = rows.state[b];
    int repaired = 0;
    for (unsigned k = first_lane; k < lanes; ++k) {
        std::uint16_t truth = state[steps - 1][k - 1];
        if (((truth ^ state[warm_up - 1][k]) >> 8) == 0)
            continue;
        ++repaired;
        for (int t = warm_up; t < steps; ++t) {
            truth = static_cast<std::uint16_t>((truth >> 2) + rows.addend[b][t][k]);
            if (((truth ^ state[t][k]) >> 8) == 0)
                break; // joined the lane: the rest of the chunk is right
            state[t][k] = truth;
        }
    }
    return repaired;
}

// One row. b is this row's half of the scratch rows, 1 - b the row above's.
// Returns the starting states of the next row.
template <bool wrong_guesses, int b>
AVX2_INLINE __m256i pass_row(lane_rows& rows, std::uint8_t* row, __m256i start, int& repaired)
{
    constexpr int above = 1 - b;
    const __m256i minus_32 = _mm256_set1_epi16(-32);
    const __m256i top_ten = _mm256_set1_epi16(static_cast<short>(0xffc0));

    load_lanes(rows, b, row + frame_width);
    // Own columns: ((right + lower - 32) << 6) + (upper << 6). The upper byte
    // comes from the row above's state, already in lane order: shifted right
    // by 2 with its low six bits cleared, a state is its top byte times 64.
    UNROLL
    for (int t = warm_up; t < steps; ++t) {
        const __m256i lower = widen(below_step(rows, b, t));
        // The right neighbour is the old byte one column on: the row above's
        // "below", one step on; past a lane's last step, the next lane's first
        // own column (and for the last lane, the first byte of the row below).
        const __m256i right =
            t + 1 < steps ? widen(below_step(rows, above, t + 1))
                          : _mm256_cvtepu8_epi16(_mm_alignr_epi8(
                                _mm_load_si128(reinterpret_cast<const __m128i*>(below_step(rows, b, warm_up))),
                                _mm_load_si128(reinterpret_cast<const __m128i*>(below_step(rows, above, warm_up))), 1));
        const __m256i upper = _mm256_and_si256(_mm256_srli_epi16(load(rows.state[above][t]), 2), top_ten);
        const __m256i sum = _mm256_add_epi16(_mm256_add_epi16(lower, right), minus_32);
        store(rows.addend[b][t], _mm256_add_epi16(_mm256_slli_epi16(sum, 6), upper));
    }
    // Warm-up columns belong to the chunk before: lane k - 1's last steps,
    // and for lane 0 the last steps of the row above.
    UNROLL
    for (int t = 0; t < warm_up; ++t)
        store(rows.addend[b][t], rotate_up_from(load(rows.addend[b][t + chunk]), load(rows.addend[above][t + chunk])));

    __m256i state = start, entry = start;
    UNROLL
    for (int t = 0; t < steps; ++t) {
        state = _mm256_add_epi16(_mm256_srli_epi16(state, 2), load(rows.addend[b][t]));
        if (t == warm_up - 1) {
            if (wrong_guesses) // flip the entry byte's low bit in every lane but the exact first one
                state = _mm256_xor_si256(state, _mm256_set_epi16(256, 256, 256, 256, 256, 256, 256, 256, 256, 256, 256,
                                                                 256, 256, 256, 256, 0));
            entry = state;
        }
        store(rows.state[b][t], state);
    }

    // Lane k's entry byte against lane k - 1's last byte; lane 0 is exact.
    const __m256i differ =
        _mm256_and_si256(_mm256_xor_si256(entry, rotate_up(state)), _mm256_set1_epi16(static_cast<short>(0xff00)));
    const unsigned wrong =
        ~static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi16(differ, _mm256_setzero_si256()))) & ~3u;
    if (__builtin_expect(wrong != 0, 0))
        repaired += repair(rows, b, static_cast<unsigned>(__builtin_ctz(wrong)) / 2);

    store_lanes(rows, b, row);
    // The next row's lanes start from this row's states: lane 0 from column
    // 307, to replay the last 12 steps exactly; lane k from column
    // chunk * k - warm_up - 1, the byte above the one before its first step,
    // as its guess.
    return rotate_up(load(rows.state[b][19]));
}

template <bool wrong_guesses>
__attribute__((target("avx2"))) int pass(std::uint8_t* buffer)
{
    lane_rows rows{};
    int repaired = 0;

    // Row 0 plays the row above row 1: its bytes as states, the old row 1
    // as its "below". Lane 0 of row 1 must enter with byte 319 of row 0, so
    // it starts there and its warm-up addends hold it: from 256 v, adding
    // 192 v after the shift gives 256 v again.
    load_lanes(rows, 0, buffer + frame_width);
    for (int t = warm_up; t < steps; ++t)
        for (int k = 0; k < lanes; ++k)
            rows.state[0][t][k] = static_cast<std::uint16_t>(buffer[chunk * k - warm_up + t] << 8);
    const unsigned corner = buffer[frame_width - 1];
    for (int t = chunk; t < steps; ++t)
        rows.addend[0][t][lanes - 1] = static_cast<std::uint16_t>(192 * corner);
    alignas(32) std::uint16_t first[lanes];
    first[0] = static_cast<std::uint16_t>(corner << 8);
    for (int k = 1; k < lanes; ++k)
        first[k] = static_cast<std::uint16_t>(buffer[chunk * k - warm_up - 1] << 8);

    __m256i start = load(first);
    std::uint8_t* const end = buffer + frame_size - frame_width;
    for (std::uint8_t* row = buffer + frame_width; row != end; row += 2 * frame_width) {
        start = pass_row<wrong_guesses, 1>(rows, row, start, repaired);
        start = pass_row<wrong_guesses, 0>(rows, row + frame_width, start, repaired);
    }
    return repaired;
}

} // namespace
