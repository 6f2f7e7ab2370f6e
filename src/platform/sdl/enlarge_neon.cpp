#include "enlarge_forms.h"

#if defined(ENLARGE_HAS_NEON)

#include <arm_neon.h>

#include <cstring>

#include "core/platform.h"

namespace {

// blend_plain() on four pixels' bytes, each blended with b's at the weight of
// its lane: as a * 256 + (b - a) * weight in 16-bit lanes, where the products
// wrap around but the sum is blend_plain()'s before its rounding shift, below
// 65536, so it comes out to the bit. The narrowing shift rounds as
// blend_plain() does, without overflow. The top bytes are blended too.
uint8x16_t blend_four(uint8x16_t a, uint8x16_t b, uint16x8_t low_weights, uint16x8_t high_weights)
{
    const uint16x8_t low =
        vmlaq_u16(vshll_n_u8(vget_low_u8(a), 8), vsubl_u8(vget_low_u8(b), vget_low_u8(a)), low_weights);
    const uint16x8_t high =
        vmlaq_u16(vshll_n_u8(vget_high_u8(a), 8), vsubl_u8(vget_high_u8(b), vget_high_u8(a)), high_weights);
    return vcombine_u8(vrshrn_n_u16(low, 8), vrshrn_n_u16(high, 8));
}

// Source pixels s to s + 3 and their blends with the next ones as the pairs'
// entries 2s to 2s + 7, stored interleaved.
void put_pairs(uint8x16_t pixels, uint8x16_t next, const std::uint16_t* weights, std::uint32_t* pairs)
{
    const uint8x16_t mixes = blend_four(pixels, next, vld1q_u16(weights), vld1q_u16(weights + 8));
    vst2q_u32(pairs, (uint32x4x2_t{{vreinterpretq_u32_u8(pixels), vreinterpretq_u32_u8(mixes)}}));
}

// A source row's pairs. Its last pixel has no next one: it is paired with itself.
void make_pairs(const std::uint32_t* source_line, const std::uint16_t* pair_weights, std::uint32_t* pairs)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(source_line);
    int s = 0;
    for (; s + 4 < frame_width; s += 4)
        put_pairs(vld1q_u8(bytes + 4 * s), vld1q_u8(bytes + 4 * s + 4), pair_weights + 4 * s, pairs + 2 * s);
    const uint8x16_t last = vld1q_u8(bytes + 4 * s);
    put_pairs(last, vextq_u8(last, vreinterpretq_u8_u32(vdupq_n_u32(source_line[s + 3])), 4), pair_weights + 4 * s,
              pairs + 2 * s);
}

#if defined(__aarch64__)
// columns output pixels from the eight (with wide, sixteen) entries at from,
// picked by the 4 * columns byte indices at bytes: lookups of four pixels
// each in a table of up to 64 bytes.
template <int columns, bool wide>
void put_chunk(const std::uint8_t* from, const std::uint8_t* bytes, uint8x16_t opaque, std::uint8_t* out)
{
    if constexpr (columns == 16) {
        static_assert(wide);
        const uint8x16x4_t table = vld1q_u8_x4(from), picks = vld1q_u8_x4(bytes);
        uint8x16x4_t colours;
        for (int i = 0; i < 4; ++i)
            colours.val[i] = vorrq_u8(vqtbl4q_u8(table, picks.val[i]), opaque);
        vst1q_u8_x4(out, colours);
        return;
    }
    const uint8x16_t low_bytes = vld1q_u8(bytes), high_bytes = vld1q_u8(bytes + 16);
    uint8x16_t low, high;
    if constexpr (wide) {
        const uint8x16x4_t table = vld1q_u8_x4(from);
        low = vqtbl4q_u8(table, low_bytes);
        high = vqtbl4q_u8(table, high_bytes);
    } else {
        const uint8x16x2_t table = vld1q_u8_x2(from);
        low = vqtbl2q_u8(table, low_bytes);
        high = vqtbl2q_u8(table, high_bytes);
    }
    vst1q_u8(out, vorrq_u8(low, opaque));
    vst1q_u8(out + 16, vorrq_u8(high, opaque));
}
#else
// 32-bit ARM looks up two pixels at a time in tables of 32 bytes, eight
// entries: the next eight, with wide, fill in the picks past them.
template <int columns, bool wide>
void put_chunk(const std::uint8_t* from, const std::uint8_t* bytes, uint8x16_t opaque, std::uint8_t* out)
{
    const uint8x16_t first = vld1q_u8(from), second = vld1q_u8(from + 16);
    const uint8x8x4_t near = {{vget_low_u8(first), vget_high_u8(first), vget_low_u8(second), vget_high_u8(second)}};
    uint8x8x4_t far = near;
    if constexpr (wide) {
        const uint8x16_t third = vld1q_u8(from + 32), fourth = vld1q_u8(from + 48);
        far = {{vget_low_u8(third), vget_high_u8(third), vget_low_u8(fourth), vget_high_u8(fourth)}};
    }
    for (int i = 0; i < 32; i += 8) {
        const uint8x8_t picks = vld1_u8(bytes + i);
        uint8x8_t colours = vtbl4_u8(near, picks);
        if constexpr (wide)
            colours = vtbx4_u8(colours, far, vsub_u8(picks, vdup_n_u8(32)));
        vst1_u8(out + i, vorr_u8(colours, vget_low_u8(opaque)));
    }
}
#endif

template <int columns, bool wide>
void put_chunks(const enlarged_chunks& chunks, const std::uint32_t* entries, std::uint32_t* out)
{
    static_assert(columns == 8 || columns == widest_chunk);
    const uint8x16_t opaque = vreinterpretq_u8_u32(vdupq_n_u32(0xff000000u));
    // Held here: the stores to out could otherwise be the chunks', to be read again each step.
    const std::uint16_t* firsts = chunks.first;
    const std::uint8_t* bytes = chunks.bytes;
    const std::size_t count = chunks.count;
    auto* out_bytes = reinterpret_cast<std::uint8_t*>(out);
    for (std::size_t k = 0; k < count; ++k)
        put_chunk<columns, wide>(reinterpret_cast<const std::uint8_t*>(entries + firsts[k]), bytes + 4 * columns * k,
                                 opaque, out_bytes + 4 * columns * k);
}

} // namespace

void enlarge_chunks_neon(const enlarged_chunks& chunks, const std::uint32_t* source_line, std::uint32_t* out)
{
    const std::uint32_t* entries = source_line;
    if (chunks.pairs != nullptr) {
        make_pairs(source_line, chunks.pair_weights, chunks.pairs);
        entries = chunks.pairs;
    }
    if (chunks.columns > 8)
        put_chunks<widest_chunk, true>(chunks, entries, out);
    else if (chunks.wide)
        put_chunks<8, true>(chunks, entries, out);
    else
        put_chunks<8, false>(chunks, entries, out);
}

namespace {

// 64 bytes in and out, which aarch64 loads and stores in one instruction each.
uint8x16x4_t load_64(const std::uint8_t* in)
{
#if defined(__aarch64__)
    return vld1q_u8_x4(in);
#else
    return {{vld1q_u8(in), vld1q_u8(in + 16), vld1q_u8(in + 32), vld1q_u8(in + 48)}};
#endif
}

void store_64(std::uint8_t* out, uint8x16x4_t block)
{
#if defined(__aarch64__)
    vst1q_u8_x4(out, block);
#else
    for (int i = 0; i < 4; ++i)
        vst1q_u8(out + 16 * i, block.val[i]);
#endif
}

// The line into rows rows at once, each 64 bytes loaded once for all of them.
template <int rows>
void put_rows_at_once(std::uint8_t* out, std::ptrdiff_t pitch, const std::uint8_t* in, std::size_t bytes)
{
    std::uint8_t* to[rows];
    for (int r = 0; r < rows; ++r)
        to[r] = out + r * pitch;
    const std::uint8_t* const end = in + bytes / 64 * 64;
    for (; in != end; in += 64) {
        const uint8x16x4_t block = load_64(in);
        for (int r = 0; r < rows; ++r) {
            store_64(to[r], block);
            to[r] += 64;
        }
    }
    if (bytes % 64 != 0)
        for (int r = 0; r < rows; ++r)
            std::memcpy(to[r], in, bytes % 64);
}

} // namespace

void put_rows_neon(std::uint8_t* out, std::ptrdiff_t pitch, const std::uint32_t* line, std::size_t bytes, int rows)
{
    const auto* in = reinterpret_cast<const std::uint8_t*>(line);
    for (; rows >= 4; rows -= 4, out += 4 * pitch)
        put_rows_at_once<4>(out, pitch, in, bytes);
    switch (rows) {
    case 3: put_rows_at_once<3>(out, pitch, in, bytes); break;
    case 2: put_rows_at_once<2>(out, pitch, in, bytes); break;
    case 1: put_rows_at_once<1>(out, pitch, in, bytes); break;
    default: break;
    }
}

void blend_rows_neon(const std::uint32_t* line, const std::uint32_t* below, std::uint16_t weight, std::uint32_t* mixed)
{
    const uint16x8_t weights = vdupq_n_u16(weight);
    static_assert(frame_width % 4 == 0);
    for (int x = 0; x < frame_width; x += 4)
        vst1q_u32(mixed + x,
                  vreinterpretq_u32_u8(blend_four(vreinterpretq_u8_u32(vld1q_u32(line + x)),
                                                  vreinterpretq_u8_u32(vld1q_u32(below + x)), weights, weights)));
}

#endif
