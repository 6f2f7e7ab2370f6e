// The 320x200 picture enlarged to its place on the screen in one pass, with
// the result of two steps: whole-number enlargement by nearest-neighbour
// sampling (prescale_factors), then linear filtering down to the final size.
// Every source pixel keeps a solid core; only the one line of output pixels
// where two of them meet is blended, so no row or column looks thicker than
// the others and nothing is blurred.
#pragma once

#include <cstdint>
#include <vector>

// Where one output column (or row) takes its colour: from source pixel `first`,
// blended with the next one by weight / 256 where weight is not 0.
struct enlarged_sample {
    std::uint16_t first;
    std::uint16_t weight;
};

// Output columns start to start + count - 1 (count at most 8), which all take
// source pixel first unblended; or the single column start, blended as sample says.
struct enlarged_run {
    std::uint16_t start, count;
    enlarged_sample sample;
};

struct enlargement {
    int width, height;
    std::vector<enlarged_sample> columns, rows;
    std::vector<enlarged_run> solid_runs, blended_columns; // the columns again, grouped
    std::vector<std::uint32_t> line;                       // one output row, reused while the rows repeat
    // Where the processor has AVX2 or NEON and every chunk_columns output
    // columns (eight, or on aarch64 sixteen) take their colours from eight
    // entries in a row (sixteen with wide_chunks): with c = chunk_columns,
    // output columns ck to ck + c - 1 from the entries chunk_first[k] on,
    // chunk_picks[ck + i] each, in one step, instead of the runs. The entries are the source row's pixels where no column
    // blends, and its pairs otherwise: each source pixel, then its blend with
    // the next one at the weight of the output column between them. Empty
    // elsewhere. With NEON the picks are looked up by byte: chunk_bytes holds
    // the four bytes of each, 4 * pick to 4 * pick + 3.
    std::vector<std::uint16_t> chunk_first;
    std::vector<std::uint32_t> chunk_picks;
    std::vector<std::uint8_t> chunk_bytes;
    int chunk_columns = 8;
    bool wide_chunks = false;
    // With pairs, the weight of the blend of source pixels s and s + 1 as
    // 16-bit lanes at 4s, four times (0 where no column blends them).
    std::vector<std::uint16_t> pair_weights;
    std::vector<std::uint32_t> pairs; // one source row's pairs, 2 * 320 entries
};

// Prepares the tables for a picture of width x height (each at least 1).
void plan_enlargement(enlargement& plan, int width, int height);

// 320x200 pixels of 0xXXRRGGBB into plan.width x plan.height of them, with
// pitch bytes from one output row to the next. The top byte of the output is 0xFF.
// Each output pixel is written once, and where the processor allows, past the
// caches: the picture is meant for another process (the window system), not
// to be read back here.
void enlarge(enlargement& plan, const std::uint32_t* pixels, std::uint8_t* out, int pitch);
