#include "enlarge.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ENLARGE_HAS_AVX2 1
#endif

#include "core/platform.h"
#include "host/letterbox.h"

namespace {

// Output pixel i of size pixels, read from a nearest-neighbour enlargement by
// factor of source pixels, with linear filtering that aligns pixel centres:
// position ((2i + 1) * enlarged - size) / (2 * size) of the enlargement.
void plan_axis(std::vector<enlarged_sample>& samples, int size, int source, int factor)
{
    const std::int64_t enlarged = static_cast<std::int64_t>(source) * factor;
    samples.resize(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) {
        const std::int64_t position = (2 * i + 1) * enlarged - size; // never negative: enlarged >= size
        const std::int64_t whole = position / (2 * size);
        const std::int64_t part = position % (2 * size);
        const std::int64_t first = whole / factor;
        const std::int64_t next = whole + 1 < enlarged ? (whole + 1) / factor : first;
        // The nearest 1/256, short of a whole next pixel.
        const std::int64_t rounded = (part * 256 + size) / (2 * size);
        const std::int64_t weight = next == first ? 0 : rounded < 255 ? rounded : 255;
        samples[static_cast<std::size_t>(i)] = {static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(weight)};
    }
}

std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t weight)
{
    // Red and blue together, then green, each with room for the product, rounded.
    const std::uint32_t keep = 256 - weight;
    const std::uint32_t red_blue = ((a & 0xff00ffu) * keep + (b & 0xff00ffu) * weight + 0x800080u) >> 8 & 0xff00ffu;
    const std::uint32_t green = ((a & 0x00ff00u) * keep + (b & 0x00ff00u) * weight + 0x008000u) >> 8 & 0x00ff00u;
    return 0xff000000u | red_blue | green;
}

// Eight copies of colour from out on. The stores of a run may reach past its
// end: into the next run, filled after it, into a blended column, written
// after all runs, or into the line's padding.
void put_eight(std::uint32_t* out, std::uint32_t colour)
{
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(static_cast<int>(colour));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), four);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), four);
#else
    for (int i = 0; i < 8; ++i)
        out[i] = colour;
#endif
}

constexpr int line_padding = 8;

#if defined(__SSE2__)
// blend()'s last step on channels widened to 16-bit lanes, each holding
// a * (256 - weight) + b * weight: at most 255 * 256 + 128 with the rounding,
// so it fits a lane and the result is blend()'s to the bit.
__m128i round_lanes(__m128i sum) { return _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(0x80)), 8); }

// blend() on two pixels' channels at once, as 16-bit lanes; keep and weight
// are the factors of each lane.
__m128i blend_lanes(__m128i a, __m128i b, __m128i keep, __m128i weight)
{
    return round_lanes(_mm_add_epi16(_mm_mullo_epi16(a, keep), _mm_mullo_epi16(b, weight)));
}

// blend() of a pixel and the next: the pair as 16-bit lanes, this one's channels
// times 256 - weight in the low four, the next one's times weight in the high four.
__m128i weighted_pair(const std::uint32_t* pixel, std::uint16_t weight)
{
    const auto w = static_cast<short>(weight), keep = static_cast<short>(256 - weight);
    const __m128i pair = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixel)), _mm_setzero_si128());
    return _mm_mullo_epi16(pair, _mm_set_epi16(w, w, w, w, keep, keep, keep, keep));
}
#endif

#if defined(ENLARGE_HAS_AVX2)
// Eight output columns a step, each chunk's from the eight source pixels at
// its first: the blended ones among them are overwritten afterwards.
__attribute__((target("avx2"))) void put_chunks(const enlargement& plan, const std::uint32_t* source_line,
                                                std::uint32_t* out)
{
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const std::size_t count = plan.chunk_first.size();
    for (std::size_t k = 0; k < count; ++k) {
        const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source_line + plan.chunk_first[k]));
        const __m256i picks = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(plan.chunk_picks.data() + 8 * k));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * k),
                            _mm256_or_si256(_mm256_permutevar8x32_epi32(pixels, picks), opaque));
    }
}
#endif

// blend() of four blended columns a step, from their factors; returns how
// many it did, a multiple of four.
__attribute__((target("avx2"))) std::size_t blend_four_columns(const enlargement& plan, const std::uint32_t* source_line,
                                                               std::uint32_t* out)
{
    const __m256i rounding = _mm256_set1_epi16(0x80);
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const std::size_t count = plan.blended_columns.size() / 4 * 4;
    for (std::size_t i = 0; i < count; i += 4) {
        const enlarged_run* c = plan.blended_columns.data() + i;
        const std::uint16_t* f = plan.blended_factors.data() + 8 * i;
        // Columns 0 and 1 in the halves of one register, 2 and 3 in the other:
        // in each half a pixel's channels times 256 - weight, then the next one's times weight.
        const __m128i pairs_01 = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(source_line + c[0].sample.first)),
                                                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source_line + c[1].sample.first)));
        const __m128i pairs_23 = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(source_line + c[2].sample.first)),
                                                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source_line + c[3].sample.first)));
        const __m256i low = _mm256_mullo_epi16(_mm256_cvtepu8_epi16(pairs_01), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f)));
        const __m256i high = _mm256_mullo_epi16(_mm256_cvtepu8_epi16(pairs_23), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f + 16)));
        const __m256i sum_low = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(low, _mm256_srli_si256(low, 8)), rounding), 8);
        const __m256i sum_high = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(high, _mm256_srli_si256(high, 8)), rounding), 8);
        const __m256i colours = _mm256_or_si256(_mm256_packus_epi16(sum_low, sum_high), opaque);
        const __m128i first = _mm256_castsi256_si128(colours), second = _mm256_extracti128_si256(colours, 1);
        out[c[0].start] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(first));
        out[c[1].start] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(second));
        out[c[2].start] = static_cast<std::uint32_t>(_mm_extract_epi32(first, 2));
        out[c[3].start] = static_cast<std::uint32_t>(_mm_extract_epi32(second, 2));
    }
    return count;
}

// The solid columns, eight a step where the plan has chunks, otherwise one
// store of eight pixels a run; then the blended columns: no branch that
// depends on the picture's size in the inner loops. The blended columns are
// a fifth of a line's pixels at most sizes but cost more than the runs one
// by one, so they are blended two at a time where the processor allows.
void enlarge_line(const enlargement& plan, const std::uint32_t* source_line, std::uint32_t* out)
{
#if defined(ENLARGE_HAS_AVX2)
    if (!plan.chunk_first.empty())
        put_chunks(plan, source_line, out);
    else
#endif
        for (const enlarged_run& run : plan.solid_runs) {
            const std::uint32_t colour = source_line[run.sample.first] | 0xff000000u;
            put_eight(out + run.start, colour);
        }
    std::size_t i = 0;
#if defined(ENLARGE_HAS_AVX2)
    if (!plan.chunk_first.empty())
        i = blend_four_columns(plan, source_line, out);
#endif
    const std::size_t count = plan.blended_columns.size();
#if defined(__SSE2__)
    for (; i + 2 <= count; i += 2) {
        const enlarged_run& left = plan.blended_columns[i];
        const enlarged_run& right = plan.blended_columns[i + 1];
        const __m128i l = weighted_pair(source_line + left.sample.first, left.sample.weight);
        const __m128i r = weighted_pair(source_line + right.sample.first, right.sample.weight);
        const __m128i both = round_lanes(_mm_add_epi16(_mm_unpacklo_epi64(l, r), _mm_unpackhi_epi64(l, r)));
        const __m128i colours = _mm_or_si128(_mm_packus_epi16(both, both), _mm_set1_epi32(static_cast<int>(0xff000000u)));
        out[left.start] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(colours));
        out[right.start] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(colours, 4)));
    }
#endif
    for (; i < count; ++i) {
        const enlarged_sample s = plan.blended_columns[i].sample;
        out[plan.blended_columns[i].start] = blend(source_line[s.first], source_line[s.first + 1], s.weight);
    }
}

// Two source rows blended into mixed, four pixels at a time where the
// processor allows. The top bytes are left as they come: enlarge_line() sets them.
void blend_rows(const std::uint32_t* line, const std::uint32_t* below, std::uint16_t weight, std::uint32_t* mixed)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i w = _mm_set1_epi16(static_cast<short>(weight));
    const __m128i keep = _mm_set1_epi16(static_cast<short>(256 - weight));
    for (; x + 4 <= frame_width; x += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + x));
        const __m128i low = blend_lanes(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), keep, w);
        const __m128i high = blend_lanes(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), keep, w);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(mixed + x), _mm_packus_epi16(low, high));
    }
#endif
    for (; x < frame_width; ++x)
        mixed[x] = blend(line[x], below[x], weight);
}

// A row of the finished picture to its place. Streaming stores skip reading
// the destination into the cache first, which a plain copy does for every
// line it writes; the picture is read by the window system, not by us.
#if defined(ENLARGE_HAS_AVX2)
// put_row() with stores of 32 bytes, half as many.
__attribute__((target("avx2"))) void put_row_wide(std::uint8_t* out, const std::uint32_t* line, std::size_t bytes)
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

void put_row(std::uint8_t* out, const std::uint32_t* line, std::size_t bytes)
{
#if defined(ENLARGE_HAS_AVX2)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide && bytes >= 128) {
        put_row_wide(out, line, bytes);
        return;
    }
#endif
#if defined(__SSE2__)
    const std::uint8_t* in = reinterpret_cast<const std::uint8_t*>(line);
    const std::size_t head = (16 - reinterpret_cast<std::uintptr_t>(out) % 16) % 16;
    if (bytes >= head + 64) {
        std::memcpy(out, in, head);
        std::size_t done = head;
        for (; done + 16 <= bytes; done += 16)
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + done),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done)));
        std::memcpy(out + done, in + done, bytes - done);
        return;
    }
#endif
    std::memcpy(out, line, bytes);
}

void plan_runs(enlargement& plan)
{
    plan.solid_runs.clear();
    plan.blended_columns.clear();
    for (std::size_t x = 0; x < plan.columns.size(); ++x) {
        const enlarged_sample s = plan.columns[x];
        const auto start = static_cast<std::uint16_t>(x);
        if (s.weight != 0) {
            plan.blended_columns.push_back({start, 1, s});
            continue;
        }
        enlarged_run* last = plan.solid_runs.empty() ? nullptr : &plan.solid_runs.back();
        // At most eight pixels a run, one put_eight() each: no loop within a
        // run, whose end the processor would mispredict where runs differ in length.
        if (last != nullptr && last->sample.first == s.first && last->start + last->count == start && last->count < 8)
            ++last->count;
        else
            plan.solid_runs.push_back({start, 1, s});
    }
}

// Chunks of eight output columns where the processor has AVX2 and each
// chunk's source pixels lie within eight; none otherwise. The last chunk
// reaches into the line's padding.
void plan_chunks(enlargement& plan)
{
    plan.chunk_first.clear();
    plan.chunk_picks.clear();
#if defined(ENLARGE_HAS_AVX2)
    if (!__builtin_cpu_supports("avx2"))
        return;
    const int width = static_cast<int>(plan.columns.size());
    for (int start = 0; start < width; start += 8) {
        const int first = std::min<int>(plan.columns[static_cast<std::size_t>(start)].first, frame_width - 8);
        for (int x = start; x < start + 8; ++x) {
            const int pick = plan.columns[static_cast<std::size_t>(std::min(x, width - 1))].first - first;
            if (pick > 7) {
                plan.chunk_first.clear();
                plan.chunk_picks.clear();
                return;
            }
            plan.chunk_picks.push_back(static_cast<std::uint32_t>(pick));
        }
        plan.chunk_first.push_back(static_cast<std::uint16_t>(first));
    }
    plan.blended_factors.clear();
    for (const enlarged_run& column : plan.blended_columns) {
        const auto weight = column.sample.weight, keep = static_cast<std::uint16_t>(256 - weight);
        plan.blended_factors.insert(plan.blended_factors.end(), {keep, keep, keep, keep, weight, weight, weight, weight});
    }
#endif
}

} // namespace

void plan_enlargement(enlargement& plan, int width, int height)
{
    const scale_factors factors = prescale_factors(width, height);
    plan.width = width;
    plan.height = height;
    plan_axis(plan.columns, width, frame_width, factors.x);
    plan_axis(plan.rows, height, frame_height, factors.y);
    plan_runs(plan);
    plan_chunks(plan);
    plan.line.resize(static_cast<std::size_t>(width + line_padding));
}

void enlarge(enlargement& plan, const std::uint32_t* pixels, std::uint8_t* out, int pitch)
{
    std::uint32_t mixed[frame_width];
    const std::size_t line_bytes = static_cast<std::size_t>(plan.width) * sizeof(std::uint32_t);
    enlarged_sample made = {0xffff, 0xffff}; // the source row(s) plan.line holds now
    for (int y = 0; y < plan.height; ++y) {
        const enlarged_sample row = plan.rows[static_cast<std::size_t>(y)];
        if (row.first != made.first || row.weight != made.weight) {
            const std::uint32_t* line = pixels + row.first * frame_width;
            if (row.weight != 0) {
                blend_rows(line, line + frame_width, row.weight, mixed);
                line = mixed;
            }
            enlarge_line(plan, line, plan.line.data());
            made = row;
        }
        put_row(out + static_cast<std::ptrdiff_t>(y) * pitch, plan.line.data(), line_bytes);
    }
#if defined(__SSE2__)
    _mm_sfence(); // the streamed rows reach memory before the window system is told of them
#endif
}
