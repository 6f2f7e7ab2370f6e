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
    const __m128i pair =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixel)), _mm_setzero_si128());
    return _mm_mullo_epi16(pair, _mm_set_epi16(w, w, w, w, keep, keep, keep, keep));
}
#endif

#if defined(ENLARGE_HAS_AVX2)
// blend() on 16 channels widened to 16-bit lanes, as a * 256 + (b - a) *
// weight: the products wrap around in the lanes, but the sum is blend()'s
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

// Eight output columns a step, from the row's pairs where a column blends,
// from its pixels otherwise; with wide chunks from sixteen entries a step.
__attribute__((target("avx2"))) void put_chunks(enlargement& plan, const std::uint32_t* source_line, std::uint32_t* out)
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

// blend_rows() eight pixels a step.
__attribute__((target("avx2"))) void blend_rows_wide(const std::uint32_t* line, const std::uint32_t* below,
                                                     std::uint16_t weight, std::uint32_t* mixed)
{
    std::uint16_t weights[32];
    std::fill(weights, weights + 32, weight);
    for (int x = 0; x < frame_width; x += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(mixed + x),
                            blend_eight(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + x)),
                                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(below + x)), weights));
}
#endif

// The columns in chunks where the plan has them; otherwise the solid
// columns, one store of eight pixels a run, then the blended columns: no
// branch that depends on the picture's size in the inner loops. The blended
// columns are a fifth of a line's pixels at most sizes but cost more than the
// runs one by one, so they are blended two at a time where the processor allows.
void enlarge_line(enlargement& plan, const std::uint32_t* source_line, std::uint32_t* out)
{
#if defined(ENLARGE_HAS_AVX2)
    if (!plan.chunk_first.empty()) {
        put_chunks(plan, source_line, out);
        return;
    }
#endif
    for (const enlarged_run& run : plan.solid_runs) {
        const std::uint32_t colour = source_line[run.sample.first] | 0xff000000u;
        put_eight(out + run.start, colour);
    }
    std::size_t i = 0;
    const std::size_t count = plan.blended_columns.size();
#if defined(__SSE2__)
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

// Where the picture goes is the window system's shared memory, in pages
// of 4 KB whose translations the wait between frames leaves cold: a store
// that misses one waits for the page tables alone, and the stores behind it
// with it. Asked for a couple of rows ahead, the translations are found while
// the rows before are written, several at once.
constexpr int rows_ahead = 2;

void prefetch_pages(const std::uint8_t* row, std::size_t bytes)
{
#if defined(__SSE2__)
    for (std::size_t at = 0; at < bytes; at += 4096)
        _mm_prefetch(reinterpret_cast<const char*>(row + at), _MM_HINT_NTA);
    _mm_prefetch(reinterpret_cast<const char*>(row + bytes - 1), _MM_HINT_NTA);
#else
    (void)row;
    (void)bytes;
#endif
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

#if defined(ENLARGE_HAS_AVX2)
// Chunks of eight output columns, each from entries within reach of its first
// (8 or 16) in rows of span entries: true where every chunk fits.
bool plan_chunks_within(enlargement& plan, const std::vector<int>& entries, int span, int reach)
{
    plan.chunk_first.clear();
    plan.chunk_picks.clear();
    const int width = static_cast<int>(entries.size());
    for (int start = 0; start < width; start += 8) {
        const int first = std::min(entries[static_cast<std::size_t>(start)], span - reach);
        for (int x = start; x < start + 8; ++x) {
            const int pick = entries[static_cast<std::size_t>(std::min(x, width - 1))] - first;
            if (pick < 0 || pick >= reach) {
                plan.chunk_first.clear();
                plan.chunk_picks.clear();
                return false;
            }
            plan.chunk_picks.push_back(static_cast<std::uint32_t>(pick));
        }
        plan.chunk_first.push_back(static_cast<std::uint16_t>(first));
    }
    plan.wide_chunks = reach > 8;
    return true;
}
#endif

// Chunks where the processor has AVX2, from the source pixels where no
// column blends and from the pairs otherwise; none where the picture is
// narrowed or the processor lacks AVX2. The last chunk reaches into the
// line's padding.
void plan_chunks(enlargement& plan)
{
    plan.chunk_first.clear();
    plan.chunk_picks.clear();
    plan.pair_weights.clear();
    plan.pairs.clear();
#if defined(ENLARGE_HAS_AVX2)
    if (!__builtin_cpu_supports("avx2"))
        return;
    const bool blends = !plan.blended_columns.empty();
    if (blends)
        plan.pair_weights.assign(4 * frame_width, 0);
    std::vector<int> entries; // each column's: its source pixel's, or in the pairs that or the blend after it
    for (const enlarged_sample& s : plan.columns) {
        if (s.weight != 0) {
            std::uint16_t* weight = plan.pair_weights.data() + 4 * s.first;
            if (weight[0] != 0 && weight[0] != s.weight)
                return; // two blends of the same two pixels
            std::fill(weight, weight + 4, s.weight);
        }
        entries.push_back(blends ? 2 * s.first + (s.weight != 0 ? 1 : 0) : s.first);
    }
    const int span = blends ? 2 * frame_width : frame_width;
    if (!plan_chunks_within(plan, entries, span, 8) && !plan_chunks_within(plan, entries, span, 16))
        return;
    if (blends)
        plan.pairs.resize(static_cast<std::size_t>(span));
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
#if defined(ENLARGE_HAS_AVX2)
                if (!plan.chunk_first.empty())
                    blend_rows_wide(line, line + frame_width, row.weight, mixed);
                else
#endif
                    blend_rows(line, line + frame_width, row.weight, mixed);
                line = mixed;
            }
            enlarge_line(plan, line, plan.line.data());
            made = row;
        }
        if (y + rows_ahead < plan.height)
            prefetch_pages(out + static_cast<std::ptrdiff_t>(y + rows_ahead) * pitch, line_bytes);
        put_row(out + static_cast<std::ptrdiff_t>(y) * pitch, plan.line.data(), line_bytes);
    }
#if defined(__SSE2__)
    _mm_sfence(); // the streamed rows reach memory before the window system is told of them
#endif
}
