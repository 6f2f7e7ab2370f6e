#include "enlarge_forms.h"

#if defined(ENLARGE_HAS_SSE2)

#include <emmintrin.h>

#include <cstring>

#include "core/platform.h"

namespace {

// Eight copies of colour from out on.
void put_eight(std::uint32_t* out, std::uint32_t colour)
{
    const __m128i four = _mm_set1_epi32(static_cast<int>(colour));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), four);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), four);
}

// blend_plain()'s last step on channels widened to 16-bit lanes, each holding
// a * (256 - weight) + b * weight: at most 255 * 256 + 128 with the rounding,
// so it fits a lane and the result is blend_plain()'s to the bit.
__m128i round_lanes(__m128i sum) { return _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(0x80)), 8); }

// blend_plain() on two pixels' channels at once, as 16-bit lanes; keep and
// weight are the factors of each lane.
__m128i blend_lanes(__m128i a, __m128i b, __m128i keep, __m128i weight)
{
    return round_lanes(_mm_add_epi16(_mm_mullo_epi16(a, keep), _mm_mullo_epi16(b, weight)));
}

// blend_plain() of a pixel and the next: the pair as 16-bit lanes, this one's
// channels times 256 - weight in the low four, the next one's times weight in
// the high four.
__m128i weighted_pair(const std::uint32_t* pixel, std::uint16_t weight)
{
    const auto w = static_cast<short>(weight), keep = static_cast<short>(256 - weight);
    const __m128i pair =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixel)), _mm_setzero_si128());
    return _mm_mullo_epi16(pair, _mm_set_epi16(w, w, w, w, keep, keep, keep, keep));
}

} // namespace

// The blended columns are a fifth of a line's pixels at most sizes but cost
// more than the runs one by one, hence two at a time.
void enlarge_line_sse2(const enlargement& plan, const std::uint32_t* source_line, std::uint32_t* out)
{
    for (const enlarged_run& run : plan.solid_runs) {
        const std::uint32_t colour = source_line[run.sample.first] | 0xff000000u;
        put_eight(out + run.start, colour);
    }
    std::size_t i = 0;
    const std::size_t count = plan.blended_columns.size();
    for (; i + 2 <= count; i += 2) {
        const enlarged_run& left = plan.blended_columns[i];
        const enlarged_run& right = plan.blended_columns[i + 1];
        const __m128i l = weighted_pair(source_line + left.sample.first, left.sample.weight);
        const __m128i r = weighted_pair(source_line + right.sample.first, right.sample.weight);
        const __m128i both = round_lanes(_mm_add_epi16(_mm_unpacklo_epi64(l, r), _mm_unpackhi_epi64(l, r)));
        const __m128i colours =
            _mm_or_si128(_mm_packus_epi16(both, both), _mm_set1_epi32(static_cast<int>(0xff000000u)));
        out[left.start] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(colours));
        out[right.start] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(colours, 4)));
    }
    for (; i < count; ++i) {
        const enlarged_sample s = plan.blended_columns[i].sample;
        out[plan.blended_columns[i].start] = blend_plain(source_line[s.first], source_line[s.first + 1], s.weight);
    }
}

void blend_rows_sse2(const std::uint32_t* line, const std::uint32_t* below, std::uint16_t weight, std::uint32_t* mixed)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i w = _mm_set1_epi16(static_cast<short>(weight));
    const __m128i keep = _mm_set1_epi16(static_cast<short>(256 - weight));
    static_assert(frame_width % 4 == 0);
    for (int x = 0; x < frame_width; x += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + x));
        const __m128i low = blend_lanes(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), keep, w);
        const __m128i high = blend_lanes(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), keep, w);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(mixed + x), _mm_packus_epi16(low, high));
    }
}

// Streaming stores skip reading the destination into the cache first, which a
// plain copy does for every line it writes; the picture is read by the window
// system, not by us.
void put_row_sse2(std::uint8_t* out, const std::uint32_t* line, std::size_t bytes)
{
    const std::uint8_t* in = reinterpret_cast<const std::uint8_t*>(line);
    const std::size_t head = (16 - reinterpret_cast<std::uintptr_t>(out) % 16) % 16;
    if (bytes < head + 64) {
        std::memcpy(out, line, bytes);
        return;
    }
    std::memcpy(out, in, head);
    std::size_t done = head;
    for (; done + 16 <= bytes; done += 16)
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + done),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done)));
    std::memcpy(out + done, in + done, bytes - done);
}

// The streamed rows reach memory before the window system is told of them.
void sse2_rows_done() { _mm_sfence(); }

// Where the picture goes is the window system's shared memory, in pages of
// 4 KB whose translations the wait between frames leaves cold: a store that
// misses one waits for the page tables alone, and the stores behind it with
// it. Asked for ahead of time, the translations are found while the rows
// before are written, several at once.
void prefetch_pages_sse2(const std::uint8_t* row, std::size_t bytes)
{
    for (std::size_t at = 0; at < bytes; at += 4096)
        _mm_prefetch(reinterpret_cast<const char*>(row + at), _MM_HINT_NTA);
    _mm_prefetch(reinterpret_cast<const char*>(row + bytes - 1), _MM_HINT_NTA);
}

#endif
