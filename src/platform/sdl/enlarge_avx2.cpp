#include "enlarge_forms.h"

#if defined(ENLARGE_HAS_AVX2)

#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "core/platform.h"

namespace {

// blend_plain() on 16 channels widened to 16-bit lanes, as a * 256 + (b - a) *
// weight: the products wrap around in the lanes, but the sum is blend_plain()'s
// before the shift, below 65536, so it comes out to the bit.
__attribute__((target("avx2"))) __m256i blend_wide(__m256i a, __m256i b, __m256i weight)
{
    const __m256i sum = _mm256_add_epi16(_mm256_slli_epi16(a, 8), _mm256_mullo_epi16(_mm256_sub_epi16(b, a), weight));
    return _mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(0x80)), 8);
}

// Eight pixels blended with the eight b, as bytes again in their order;
// weights holds the factors of pixels 0 to 3, then those of 4 to 7.
[[gnu::always_inline]] inline __attribute__((target("avx2"))) __m256i blend_eight(__m256i a, __m256i b,
                                                                                  const std::uint16_t* weights)
{
    const __m256i low =
        blend_wide(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(a)), _mm256_cvtepu8_epi16(_mm256_castsi256_si128(b)),
                   _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights)));
    const __m256i high = blend_wide(_mm256_cvtepu8_epi16(_mm256_extracti128_si256(a, 1)),
                                    _mm256_cvtepu8_epi16(_mm256_extracti128_si256(b, 1)),
                                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + 16)));
    // The packing works within halves: pixels 0, 1, 4, 5, 2, 3, 6, 7 until put in order.
    return _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0xd8);
}

// Source pixels s to s + 7 and their blends with the next ones as the
// pairs' entries 2s to 2s + 15.
[[gnu::always_inline]] inline __attribute__((target("avx2"))) void put_pairs(const enlargement& plan, __m256i pixels,
                                                                             __m256i next, int s, std::uint32_t* pairs)
{
    const __m256i mixes = blend_eight(pixels, next, plan.pair_weights.data() + 4 * s);
    const __m256i low = _mm256_unpacklo_epi32(pixels, mixes), high = _mm256_unpackhi_epi32(pixels, mixes);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pairs + 2 * s), _mm256_permute2x128_si256(low, high, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pairs + 2 * s + 8), _mm256_permute2x128_si256(low, high, 0x31));
}

// A source row's pairs. Its last pixel has no next one: it is paired with itself.
__attribute__((target("avx2"))) void make_pairs(const enlargement& plan, const std::uint32_t* source_line,
                                                std::uint32_t* pairs)
{
    int s = 0;
    for (; s + 8 < frame_width; s += 8)
        put_pairs(plan, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source_line + s)),
                  _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source_line + s + 1)), s, pairs);
    const __m256i last = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source_line + s));
    put_pairs(plan, last, _mm256_permutevar8x32_epi32(last, _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 7)), s, pairs);
}

} // namespace

// Eight output columns a step, from the row's pairs where a column blends,
// from its pixels otherwise; with wide chunks from sixteen entries a step.
__attribute__((target("avx2"))) void enlarge_chunks_avx2(enlargement& plan, const std::uint32_t* source_line,
                                                         std::uint32_t* out)
{
    const std::uint32_t* entries = source_line;
    if (!plan.pairs.empty()) {
        make_pairs(plan, source_line, plan.pairs.data());
        entries = plan.pairs.data();
    }
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const __m256i seven = _mm256_set1_epi32(7);
    // Held here: the stores to out could otherwise be the plan's, to be read again each step.
    const std::uint16_t* firsts = plan.chunk_first.data();
    const std::uint32_t* all_picks = plan.chunk_picks.data();
    const std::size_t count = plan.chunk_first.size();
    const bool wide = plan.wide_chunks;
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint32_t* from = entries + firsts[k];
        const __m256i picks = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(all_picks + 8 * k));
        __m256i colours =
            _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)), picks);
        if (wide)
            colours = _mm256_blendv_epi8(
                colours,
                _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 8)), picks),
                _mm256_cmpgt_epi32(picks, seven));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * k), _mm256_or_si256(colours, opaque));
    }
}

__attribute__((target("avx2"))) void blend_rows_avx2(const std::uint32_t* line, const std::uint32_t* below,
                                                     std::uint16_t weight, std::uint32_t* mixed)
{
    std::uint16_t weights[32];
    std::fill(weights, weights + 32, weight);
    for (int x = 0; x < frame_width; x += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(mixed + x),
                            blend_eight(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + x)),
                                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(below + x)), weights));
}

__attribute__((target("avx2"))) void put_row_avx2(std::uint8_t* out, const std::uint32_t* line, std::size_t bytes)
{
    const std::uint8_t* in = reinterpret_cast<const std::uint8_t*>(line);
    const std::size_t head = (32 - reinterpret_cast<std::uintptr_t>(out) % 32) % 32;
    std::memcpy(out, in, head);
    std::size_t done = head;
    for (; done + 32 <= bytes; done += 32)
        _mm256_stream_si256(reinterpret_cast<__m256i*>(out + done),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + done)));
    std::memcpy(out + done, in + done, bytes - done);
}

#endif
