// The steps of enlarge() in each instruction set this build has, one file
// each: enlarge_plain.cpp, which every build has, enlarge_sse2.cpp and
// enlarge_avx2.cpp on x86-64, enlarge_neon.cpp on ARM. All of them give the
// same bytes; enlarge.cpp plans the picture and picks among them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "enlarge.h"

// Output pixels a line holds past its width: the stores of a chunk's
// columns, or of a run's eight pixels, may reach that far.
inline constexpr int enlarged_line_padding = 16;

// One output line from the solid runs, one store of eight pixels a run, then
// the blended columns one at a time.
void enlarge_line_plain(const enlargement& plan, const std::uint32_t* source_line, std::uint32_t* out);

// Two source rows blended into mixed. The top bytes are left as they come:
// the line's enlargement sets them.
void blend_rows_plain(const std::uint32_t* line, const std::uint32_t* below, std::uint16_t weight,
                      std::uint32_t* mixed);

// a blended with b by weight / 256, rounded, with the top byte 0xFF.
std::uint32_t blend_plain(std::uint32_t a, std::uint32_t b, std::uint32_t weight);

#if defined(__SSE2__)
#define ENLARGE_HAS_SSE2 1

// enlarge_line_plain() with the blended columns two at a time.
void enlarge_line_sse2(const enlargement& plan, const std::uint32_t* source_line, std::uint32_t* out);

// blend_rows_plain() four pixels a step.
void blend_rows_sse2(const std::uint32_t* line, const std::uint32_t* below, std::uint16_t weight, std::uint32_t* mixed);

// A finished line of bytes to its place past the caches, where it is long
// enough; sse2_rows_done() once all rows are out.
void put_row_sse2(std::uint8_t* out, const std::uint32_t* line, std::size_t bytes);
void sse2_rows_done();

// Asks for the pages of a row to be found before it is written.
void prefetch_pages_sse2(const std::uint8_t* row, std::size_t bytes);
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define ENLARGE_HAS_AVX2 1

// The steps where the processor has AVX2 (__builtin_cpu_supports("avx2")).
// One output line from the plan's chunks of eight columns.
void enlarge_chunks_avx2(enlargement& plan, const std::uint32_t* source_line, std::uint32_t* out);

// blend_rows_plain() eight pixels a step.
void blend_rows_avx2(const std::uint32_t* line, const std::uint32_t* below, std::uint16_t weight, std::uint32_t* mixed);

// put_row_sse2() with stores of 32 bytes, for lines of 128 bytes or more.
void put_row_avx2(std::uint8_t* out, const std::uint32_t* line, std::size_t bytes);
#endif

#if defined(__aarch64__) || (defined(__arm__) && defined(__linux__))
#define ENLARGE_HAS_NEON 1

// The plan's chunks as enlarge_neon.cpp takes them. On 32-bit ARM that file
// alone is built for NEON, and runs only where the processor has it: it is
// given plain pointers, so that it makes no copy of a template function that
// the linker could take for the other files' use.
struct enlarged_chunks {
    const std::uint16_t* first; // plan.chunk_first
    const std::uint8_t* bytes;  // plan.chunk_bytes
    std::size_t count;
    int columns;
    bool wide;
    const std::uint16_t* pair_weights; // plan.pair_weights, or null where no column blends
    std::uint32_t* pairs;              // plan.pairs, or null
};

// One output line from the chunks of eight columns, by table lookups.
void enlarge_chunks_neon(const enlarged_chunks& chunks, const std::uint32_t* source_line, std::uint32_t* out);

// A finished line of bytes into rows rows from out on, pitch bytes apart:
// the stores far outnumber the loads.
void put_rows_neon(std::uint8_t* out, std::ptrdiff_t pitch, const std::uint32_t* line, std::size_t bytes, int rows);

// blend_rows_plain() four pixels a step.
void blend_rows_neon(const std::uint32_t* line, const std::uint32_t* below, std::uint16_t weight, std::uint32_t* mixed);
#endif

#if defined(ENLARGE_HAS_AVX2) || defined(ENLARGE_HAS_NEON)
#define ENLARGE_HAS_CHUNKS 1
#endif

// The most output columns a chunk has in this build's form: on aarch64
// sixteen, from sixteen entries, four lookups in one table of 64 bytes, where
// the picture is enlarged enough for them to reach; eight elsewhere.
#if defined(ENLARGE_HAS_NEON) && defined(__aarch64__)
inline constexpr int widest_chunk = 16;
#else
inline constexpr int widest_chunk = 8;
#endif
