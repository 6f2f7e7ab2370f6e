#include "enlarge.h"

#include <algorithm>
#include <cstring>

#include "core/platform.h"
#include "enlarge_forms.h"
#include "host/letterbox.h"

#if defined(ENLARGE_HAS_NEON) && !defined(__aarch64__)
#include <asm/hwcap.h>
#include <sys/auxv.h>
#endif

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
        // At most eight pixels a run, one store of eight each: no loop within a
        // run, whose end the processor would mispredict where runs differ in length.
        if (last != nullptr && last->sample.first == s.first && last->start + last->count == start && last->count < 8)
            ++last->count;
        else
            plan.solid_runs.push_back({start, 1, s});
    }
}

#if defined(ENLARGE_HAS_CHUNKS)
// True where the processor runs the form that takes the chunks. Every
// aarch64 processor has NEON; on 32-bit ARM the kernel says.
bool chunks_run_here()
{
#if defined(ENLARGE_HAS_AVX2)
    return __builtin_cpu_supports("avx2");
#elif defined(__aarch64__)
    return true;
#else
    return (getauxval(AT_HWCAP) & HWCAP_NEON) != 0;
#endif
}

// Chunks of columns output columns, each from entries within reach of its
// first (8 or 16) in rows of span entries: true where every chunk fits.
bool plan_chunks_within(enlargement& plan, const std::vector<int>& entries, int span, int reach, int columns)
{
    plan.chunk_first.clear();
    plan.chunk_picks.clear();
    const int width = static_cast<int>(entries.size());
    for (int start = 0; start < width; start += columns) {
        const int first = std::min(entries[static_cast<std::size_t>(start)], span - reach);
        for (int x = start; x < start + columns; ++x) {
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
    plan.chunk_columns = columns;
    return true;
}
#endif

// Chunks where the processor has AVX2 or NEON, from the source pixels where
// no column blends and from the pairs otherwise; none where the picture is
// narrowed or the processor lacks them. The last chunk reaches into the
// line's padding.
void plan_chunks(enlargement& plan)
{
    plan.chunk_first.clear();
    plan.chunk_picks.clear();
    plan.chunk_bytes.clear();
    plan.pair_weights.clear();
    plan.pairs.clear();
#if defined(ENLARGE_HAS_CHUNKS)
    if (!chunks_run_here())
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
    const bool planned = (widest_chunk > 8 && plan_chunks_within(plan, entries, span, 16, widest_chunk)) ||
                         plan_chunks_within(plan, entries, span, 8, 8) ||
                         plan_chunks_within(plan, entries, span, 16, 8);
    if (!planned)
        return;
    if (blends)
        plan.pairs.resize(static_cast<std::size_t>(span));
#if defined(ENLARGE_HAS_NEON)
    for (const std::uint32_t pick : plan.chunk_picks)
        for (std::uint32_t byte = 0; byte < 4; ++byte)
            plan.chunk_bytes.push_back(static_cast<std::uint8_t>(4 * pick + byte));
#endif
#endif
}

// Each step in the fastest form the processor runs: with AVX2 or NEON where
// the plan has chunks, else SSE2 where the build has it, else plain C++.
void enlarge_line(enlargement& plan, const std::uint32_t* source_line, std::uint32_t* out)
{
#if defined(ENLARGE_HAS_AVX2)
    if (!plan.chunk_first.empty()) {
        enlarge_chunks_avx2(plan, source_line, out);
        return;
    }
#elif defined(ENLARGE_HAS_NEON)
    if (!plan.chunk_first.empty()) {
        const enlarged_chunks chunks = {plan.chunk_first.data(),
                                        plan.chunk_bytes.data(),
                                        plan.chunk_first.size(),
                                        plan.chunk_columns,
                                        plan.wide_chunks,
                                        plan.pairs.empty() ? nullptr : plan.pair_weights.data(),
                                        plan.pairs.empty() ? nullptr : plan.pairs.data()};
        enlarge_chunks_neon(chunks, source_line, out);
        return;
    }
#endif
#if defined(ENLARGE_HAS_SSE2)
    enlarge_line_sse2(plan, source_line, out);
#else
    enlarge_line_plain(plan, source_line, out);
#endif
}

void blend_rows(const enlargement& plan, const std::uint32_t* line, const std::uint32_t* below, std::uint16_t weight,
                std::uint32_t* mixed)
{
#if defined(ENLARGE_HAS_AVX2)
    if (!plan.chunk_first.empty()) {
        blend_rows_avx2(line, below, weight, mixed);
        return;
    }
#elif defined(ENLARGE_HAS_NEON)
    if (!plan.chunk_first.empty()) {
        blend_rows_neon(line, below, weight, mixed);
        return;
    }
#endif
    (void)plan;
#if defined(ENLARGE_HAS_SSE2)
    blend_rows_sse2(line, below, weight, mixed);
#else
    blend_rows_plain(line, below, weight, mixed);
#endif
}

void put_row(std::uint8_t* out, const std::uint32_t* line, std::size_t bytes)
{
#if defined(ENLARGE_HAS_AVX2)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide && bytes >= 128) {
        put_row_avx2(out, line, bytes);
        return;
    }
#endif
#if defined(ENLARGE_HAS_SSE2)
    put_row_sse2(out, line, bytes);
#else
    std::memcpy(out, line, bytes);
#endif
}

// How many rows ahead of the one written its pages are asked for.
constexpr int rows_ahead = 2;

void prefetch_pages(const std::uint8_t* row, std::size_t bytes)
{
#if defined(ENLARGE_HAS_SSE2)
    prefetch_pages_sse2(row, bytes);
#else
    (void)row;
    (void)bytes;
#endif
}

#if defined(ENLARGE_HAS_NEON)
bool neon_runs_here()
{
    static const bool neon = chunks_run_here();
    return neon;
}
#endif

// How many rows from y on take the line just made: where the form puts them
// all at once, every one; otherwise 1.
int rows_at_once(const enlargement& plan, int y)
{
#if defined(ENLARGE_HAS_NEON)
    if (neon_runs_here()) {
        const enlarged_sample row = plan.rows[static_cast<std::size_t>(y)];
        int rows = 1;
        for (; y + rows < plan.height; ++rows) {
            const enlarged_sample next = plan.rows[static_cast<std::size_t>(y + rows)];
            if (next.first != row.first || next.weight != row.weight)
                break;
        }
        return rows;
    }
#endif
    (void)plan;
    (void)y;
    return 1;
}

// The line into rows y to y + rows - 1 of out.
void put_rows(const enlargement& plan, std::uint8_t* out, int pitch, int y, int rows, std::size_t line_bytes)
{
#if defined(ENLARGE_HAS_NEON)
    if (neon_runs_here()) {
        put_rows_neon(out + static_cast<std::ptrdiff_t>(y) * pitch, pitch, plan.line.data(), line_bytes, rows);
        return;
    }
#endif
    for (int r = y; r < y + rows; ++r) {
        if (r + rows_ahead < plan.height)
            prefetch_pages(out + static_cast<std::ptrdiff_t>(r + rows_ahead) * pitch, line_bytes);
        put_row(out + static_cast<std::ptrdiff_t>(r) * pitch, plan.line.data(), line_bytes);
    }
}

void rows_done()
{
#if defined(ENLARGE_HAS_SSE2)
    sse2_rows_done();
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
    plan.line.resize(static_cast<std::size_t>(width + enlarged_line_padding));
}

void enlarge(enlargement& plan, const std::uint32_t* pixels, std::uint8_t* out, int pitch)
{
    std::uint32_t mixed[frame_width];
    const std::size_t line_bytes = static_cast<std::size_t>(plan.width) * sizeof(std::uint32_t);
    enlarged_sample made = {0xffff, 0xffff}; // the source row(s) plan.line holds now
    for (int y = 0, rows = 1; y < plan.height; y += rows) {
        const enlarged_sample row = plan.rows[static_cast<std::size_t>(y)];
        if (row.first != made.first || row.weight != made.weight) {
            const std::uint32_t* line = pixels + row.first * frame_width;
            if (row.weight != 0) {
                blend_rows(plan, line, line + frame_width, row.weight, mixed);
                line = mixed;
            }
            enlarge_line(plan, line, plan.line.data());
            made = row;
        }
        rows = rows_at_once(plan, y);
        put_rows(plan, out, pitch, y, rows, line_bytes);
    }
    rows_done();
}
