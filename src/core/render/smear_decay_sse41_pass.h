// The AVX2 form's method (smear_decay_avx2_pass.h, where it is explained) in
// 128-bit SSE4.1 instructions: the same sixteen lanes of 16-bit states, each
// 256-bit vector of that form held as two halves, lanes 0 to 7 and 8 to 15.
// Where the AVX2 form moves all 32 steps of each lane through its
// transposes, this one moves only the 20 own columns that are read or
// written: 16 through a transpose of 16 rows of 16 bytes, 4 through a
// smaller shuffle. On x86-64 it is a form of its
// own; built to WebAssembly with emscripten's SSE headers (-msimd128
// -msse4.1), which turn these instructions into SIMD128 ones, it is the
// browser's fast form, in a module of its own beside the program (an engine
// without SIMD rejects a whole module that holds any SIMD instruction).
//
// In WebAssembly it must not touch the C stack, which belongs to the
// program whose memory it shares: its scratch rows are handed in, vectors
// pass between its functions through them, and every local array is indexed
// by constants only, so none of it lands in memory.
//
// The pass itself, for the two files that use it: smear_decay_sse41.cpp (the
// program's, and the browser's SIMD module) and smear_decay_sse41_repairs.cpp
// (the tests').
#pragma once

#include <smmintrin.h>

#include <cstring>

#include "core/platform.h"

#if defined(__x86_64__)
#define SSE41 __attribute__((target("sse4.1")))
#else
#define SSE41
#endif
#define SSE41_INLINE SSE41 __attribute__((always_inline)) inline
#define UNROLL _Pragma("GCC unroll 32")

namespace {

constexpr int lanes = 16;
constexpr int chunk = frame_width / lanes; // 20 bytes of a row per lane
constexpr int warm_up = 12;                // steps run in the chunk before
constexpr int steps = warm_up + chunk;     // 32 steps a row
static_assert(chunk * lanes == frame_width && steps == 32);

// As in the AVX2 form: per row, in lane order, lane k, step t is column
// chunk * k - warm_up + t; two of each, chosen by row parity b.
struct lane_rows {
    __m128i below[2][chunk]; // the old row below, own columns only: step t of every lane at [b][t - warm_up]
    alignas(16) std::uint16_t addend[2][steps][lanes];
    alignas(16) std::uint16_t state[2][steps][lanes];
    __m128i packed[16];                     // the new bytes on their way back to the row
    alignas(16) std::uint16_t start[lanes]; // the next row's starting states
    alignas(16) std::uint16_t flip[lanes];  // xored into the entry states: the wrong guesses
};

// Sixteen 16-bit lanes: lanes 0 to 7, lanes 8 to 15.
struct lanes16 {
    __m128i lo, hi;
};

SSE41_INLINE __m128i load(const void* p) { return _mm_load_si128(static_cast<const __m128i*>(p)); }
SSE41_INLINE void store(void* p, __m128i v) { _mm_store_si128(static_cast<__m128i*>(p), v); }
SSE41_INLINE lanes16 load16(const std::uint16_t* p) { return {load(p), load(p + 8)}; }
SSE41_INLINE void store16(std::uint16_t* p, lanes16 v)
{
    store(p, v.lo);
    store(p + 8, v.hi);
}
SSE41_INLINE lanes16 widen(__m128i bytes)
{
    return {_mm_cvtepu8_epi16(bytes), _mm_unpackhi_epi8(bytes, _mm_setzero_si128())};
}
SSE41_INLINE lanes16 add(lanes16 a, lanes16 b) { return {_mm_add_epi16(a.lo, b.lo), _mm_add_epi16(a.hi, b.hi)}; }
SSE41_INLINE __m128i below_step(const lane_rows& rows, int b, int t) { return rows.below[b][t - warm_up]; }

// Lane k takes lane k - 1 of v; lane 0 takes lane 15 of before.
SSE41_INLINE lanes16 rotate_up_from(lanes16 v, lanes16 before)
{
    return {_mm_alignr_epi8(v.lo, before.hi, 14), _mm_alignr_epi8(v.hi, v.lo, 14)};
}

// Lane k takes lane k - 1; lane 0 takes lane 15.
SSE41_INLINE lanes16 rotate_up(lanes16 v) { return rotate_up_from(v, v); }

// 16 rows of 16 bytes become 16 columns, in place. One copy, called four
// times a row: unrolled into each caller it would be most of the module.
SSE41 __attribute__((noinline)) void transpose_16x16(__m128i* r)
{
    __m128i a[16], b[16], c[16];
    UNROLL
    for (int m = 0; m < 8; ++m) {
        a[2 * m] = _mm_unpacklo_epi8(r[2 * m], r[2 * m + 1]);
        a[2 * m + 1] = _mm_unpackhi_epi8(r[2 * m], r[2 * m + 1]);
    }
    UNROLL
    for (int g = 0; g < 4; ++g) {
        UNROLL
        for (int h = 0; h < 2; ++h) {
            b[4 * g + 2 * h] = _mm_unpacklo_epi16(a[4 * g + h], a[4 * g + 2 + h]);
            b[4 * g + 2 * h + 1] = _mm_unpackhi_epi16(a[4 * g + h], a[4 * g + 2 + h]);
        }
    }
    UNROLL
    for (int p = 0; p < 2; ++p) {
        UNROLL
        for (int q = 0; q < 4; ++q) {
            c[8 * p + 2 * q] = _mm_unpacklo_epi32(b[8 * p + q], b[8 * p + 4 + q]);
            c[8 * p + 2 * q + 1] = _mm_unpackhi_epi32(b[8 * p + q], b[8 * p + 4 + q]);
        }
    }
    UNROLL
    for (int o = 0; o < 8; ++o) {
        r[2 * o] = _mm_unpacklo_epi64(c[o], c[8 + o]);
        r[2 * o + 1] = _mm_unpackhi_epi64(c[o], c[8 + o]);
    }
}

// Byte j of 16 vectors, j = 0 to 3, becomes vector j, its byte k from
// vector k: the last four columns of the lanes' chunks into lane order.
SSE41_INLINE void gather_4x16(const __m128i* v, __m128i* out)
{
    __m128i a[8], b[4];
    UNROLL
    for (int m = 0; m < 8; ++m)
        a[m] = _mm_unpacklo_epi8(v[2 * m], v[2 * m + 1]);
    UNROLL
    for (int g = 0; g < 4; ++g)
        b[g] = _mm_unpacklo_epi16(a[2 * g], a[2 * g + 1]);
    const __m128i c0 = _mm_unpacklo_epi32(b[0], b[1]), c1 = _mm_unpackhi_epi32(b[0], b[1]);
    const __m128i c2 = _mm_unpacklo_epi32(b[2], b[3]), c3 = _mm_unpackhi_epi32(b[2], b[3]);
    out[0] = _mm_unpacklo_epi64(c0, c2);
    out[1] = _mm_unpackhi_epi64(c0, c2);
    out[2] = _mm_unpacklo_epi64(c1, c3);
    out[3] = _mm_unpackhi_epi64(c1, c3);
}

// A lane's own columns are the 20 from chunk * k, steps warm_up to 31: the
// warm-up columns' lower and right neighbours are never used, since their
// addends are taken from the lane before. 16 of them go through a
// transpose, the last 4 through gather_4x16.
SSE41_INLINE void load_lanes(lane_rows& rows, int b, const std::uint8_t* row)
{
    __m128i last[lanes];
    UNROLL
    for (int k = 0; k < lanes; ++k) {
        rows.below[b][k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + chunk * k));
        int four;
        std::memcpy(&four, row + chunk * k + 16, 4);
        last[k] = _mm_cvtsi32_si128(four);
    }
    transpose_16x16(rows.below[b]);
    gather_4x16(last, &rows.below[b][16]);
}

// Writes the top bytes of the states of the lanes' own steps back to the
// row: each lane's 20 columns as 16 bytes and 4.
SSE41_INLINE void store_lanes(lane_rows& rows, int b, std::uint8_t* row)
{
    __m128i(&bytes)[16] = rows.packed;
    for (int t = 0; t < 16; ++t) {
        const lanes16 state = load16(rows.state[b][warm_up + t]);
        bytes[t] = _mm_packus_epi16(_mm_srli_epi16(state.lo, 8), _mm_srli_epi16(state.hi, 8));
    }
    transpose_16x16(bytes);
    for (int k = 0; k < lanes; ++k)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + chunk * k), bytes[k]);
    // Steps 28 to 31, four bytes a lane.
    __m128i last[4];
    UNROLL
    for (int t = 0; t < 4; ++t) {
        const lanes16 state = load16(rows.state[b][warm_up + 16 + t]);
        last[t] = _mm_packus_epi16(_mm_srli_epi16(state.lo, 8), _mm_srli_epi16(state.hi, 8));
    }
    const __m128i u0 = _mm_unpacklo_epi8(last[0], last[1]), u1 = _mm_unpackhi_epi8(last[0], last[1]);
    const __m128i u2 = _mm_unpacklo_epi8(last[2], last[3]), u3 = _mm_unpackhi_epi8(last[2], last[3]);
    const __m128i w[4] = {_mm_unpacklo_epi16(u0, u2), _mm_unpackhi_epi16(u0, u2), _mm_unpacklo_epi16(u1, u3),
                          _mm_unpackhi_epi16(u1, u3)}; // lanes 4i to 4i + 3, four bytes each
    for (int i = 0; i < 4; ++i) {
        const int four[4] = {_mm_cvtsi128_si32(w[i]), _mm_extract_epi32(w[i], 1), _mm_extract_epi32(w[i], 2),
                             _mm_extract_epi32(w[i], 3)};
        std::memcpy(row + chunk * 4 * i + 16, &four[0], 4);
        std::memcpy(row + chunk * (4 * i + 1) + 16, &four[1], 4);
        std::memcpy(row + chunk * (4 * i + 2) + 16, &four[2], 4);
        std::memcpy(row + chunk * (4 * i + 3) + 16, &four[3], 4);
    }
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

SSE41_INLINE lanes16 addend_of(lanes16 lower, lanes16 right, lanes16 upper_state)
{
    const __m128i minus_32 = _mm_set1_epi16(-32);
    const __m128i top_ten = _mm_set1_epi16(static_cast<short>(0xffc0));
    const lanes16 sum = add(add(lower, right), {minus_32, minus_32});
    return {_mm_add_epi16(_mm_slli_epi16(sum.lo, 6), _mm_and_si128(_mm_srli_epi16(upper_state.lo, 2), top_ten)),
            _mm_add_epi16(_mm_slli_epi16(sum.hi, 6), _mm_and_si128(_mm_srli_epi16(upper_state.hi, 2), top_ten))};
}

SSE41_INLINE lanes16 step(lanes16 state, const std::uint16_t* addend)
{
    const lanes16 a = load16(addend);
    return {_mm_add_epi16(_mm_srli_epi16(state.lo, 2), a.lo), _mm_add_epi16(_mm_srli_epi16(state.hi, 2), a.hi)};
}

// One row, as in the AVX2 form. b is this row's half of the scratch rows,
// 1 - b the row above's. Returns how many chunks it repaired. Its vectors
// come and go through the scratch rows: as arguments or a result they would
// pass through the C stack.
SSE41 __attribute__((noinline)) int pass_row(lane_rows& rows, int b, std::uint8_t* row)
{
    const int above = 1 - b;
    load_lanes(rows, b, row + frame_width);
    UNROLL
    for (int t = warm_up; t < steps - 1; ++t)
        store16(rows.addend[b][t], addend_of(widen(below_step(rows, b, t)), widen(below_step(rows, above, t + 1)),
                                             load16(rows.state[above][t])));
    // Past a lane's last step the right neighbour is the next lane's first
    // own column (and for the last lane, the first byte of the row below).
    store16(rows.addend[b][steps - 1],
            addend_of(widen(below_step(rows, b, steps - 1)),
                      widen(_mm_alignr_epi8(below_step(rows, b, warm_up), below_step(rows, above, warm_up), 1)),
                      load16(rows.state[above][steps - 1])));
    UNROLL
    for (int t = 0; t < warm_up; ++t)
        store16(rows.addend[b][t],
                rotate_up_from(load16(rows.addend[b][t + chunk]), load16(rows.addend[above][t + chunk])));

    lanes16 state = load16(rows.start);
    UNROLL
    for (int t = 0; t < warm_up - 1; ++t) {
        state = step(state, rows.addend[b][t]);
        store16(rows.state[b][t], state);
    }
    state = step(state, rows.addend[b][warm_up - 1]);
    const lanes16 flip = load16(rows.flip);
    state = {_mm_xor_si128(state.lo, flip.lo), _mm_xor_si128(state.hi, flip.hi)};
    store16(rows.state[b][warm_up - 1], state);
    const lanes16 entry = state;
    UNROLL
    for (int t = warm_up; t < steps; ++t) {
        state = step(state, rows.addend[b][t]);
        store16(rows.state[b][t], state);
    }

    // Lane k's entry byte against lane k - 1's last byte; lane 0 is exact.
    const lanes16 before = rotate_up(state);
    const __m128i top_byte = _mm_set1_epi16(static_cast<short>(0xff00));
    const __m128i same_lo =
        _mm_cmpeq_epi16(_mm_and_si128(_mm_xor_si128(entry.lo, before.lo), top_byte), _mm_setzero_si128());
    const __m128i same_hi =
        _mm_cmpeq_epi16(_mm_and_si128(_mm_xor_si128(entry.hi, before.hi), top_byte), _mm_setzero_si128());
    const unsigned same =
        static_cast<unsigned>(_mm_movemask_epi8(same_lo)) | static_cast<unsigned>(_mm_movemask_epi8(same_hi)) << 16;
    const unsigned wrong = ~same & ~3u;
    const int repaired =
        __builtin_expect(wrong != 0, 0) ? repair(rows, b, static_cast<unsigned>(__builtin_ctz(wrong)) / 2) : 0;

    store_lanes(rows, b, row);
    store16(rows.start, rotate_up(load16(rows.state[b][19])));
    return repaired;
}

// With wrong_guesses every chunk but lane 0's enters its columns from a
// wrong byte: the entry byte's low bit flipped.
SSE41 int checked(std::uint8_t* buffer, lane_rows& rows, bool wrong_guesses)
{
    for (int k = 0; k < lanes; ++k)
        rows.flip[k] = wrong_guesses && k != 0 ? 256 : 0;
    load_lanes(rows, 0, buffer + frame_width);
    for (int t = warm_up; t < steps; ++t)
        for (int k = 0; k < lanes; ++k)
            rows.state[0][t][k] = static_cast<std::uint16_t>(buffer[chunk * k - warm_up + t] << 8);
    const unsigned corner = buffer[frame_width - 1];
    for (int t = chunk; t < steps; ++t)
        rows.addend[0][t][lanes - 1] = static_cast<std::uint16_t>(192 * corner);
    rows.start[0] = static_cast<std::uint16_t>(corner << 8);
    for (int k = 1; k < lanes; ++k)
        rows.start[k] = static_cast<std::uint16_t>(buffer[chunk * k - warm_up - 1] << 8);

    int repaired = 0;
    std::uint8_t* const end = buffer + frame_size - frame_width;
    for (std::uint8_t* row = buffer + frame_width; row != end; row += 2 * frame_width) {
        repaired += pass_row(rows, 1, row);
        repaired += pass_row(rows, 0, row + frame_width);
    }
    return repaired;
}

} // namespace
