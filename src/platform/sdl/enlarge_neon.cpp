#include "enlarge_forms.h"

#if defined(ENLARGE_HAS_NEON)

#include <arm_neon.h>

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
void put_pairs(uint32x4_t pixels, uint32x4_t next, const std::uint16_t* weights, std::uint32_t* pairs)
{
    const uint8x16_t mixes = blend_four(vreinterpretq_u8_u32(pixels), vreinterpretq_u8_u32(next), vld1q_u16(weights),
                                        vld1q_u16(weights + 8));
    vst2q_u32(pairs, (uint32x4x2_t{{pixels, vreinterpretq_u32_u8(mixes)}}));
}

// A source row's pairs. Its last pixel has no next one: it is paired with itself.
void make_pairs(const std::uint32_t* source_line, const std::uint16_t* pair_weights, std::uint32_t* pairs)
{
    int s = 0;
    for (; s + 4 < frame_width; s += 4)
        put_pairs(vld1q_u32(source_line + s), vld1q_u32(source_line + s + 1), pair_weights + 4 * s, pairs + 2 * s);
    const uint32x4_t last = vld1q_u32(source_line + s);
    put_pairs(last, vextq_u32(last, vdupq_lane_u32(vget_high_u32(last), 1), 1), pair_weights + 4 * s, pairs + 2 * s);
}

#if defined(__aarch64__)
// Eight output pixels from the eight (with wide, sixteen) entries at from,
// picked by the 32 byte indices at bytes: two lookups in tables of up to
// 64 bytes.
template <bool wide>
void put_chunk(const std::uint8_t* from, const std::uint8_t* bytes, uint8x16_t opaque, std::uint8_t* out)
{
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
template <bool wide>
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

template <bool wide>
void put_chunks(const enlarged_chunks& chunks, const std::uint32_t* entries, std::uint32_t* out)
{
    const uint8x16_t opaque = vreinterpretq_u8_u32(vdupq_n_u32(0xff000000u));
    // Held here: the stores to out could otherwise be the chunks', to be read again each step.
    const std::uint16_t* firsts = chunks.first;
    const std::uint8_t* bytes = chunks.bytes;
    const std::size_t count = chunks.count;
    auto* out_bytes = reinterpret_cast<std::uint8_t*>(out);
    for (std::size_t k = 0; k < count; ++k)
        put_chunk<wide>(reinterpret_cast<const std::uint8_t*>(entries + firsts[k]), bytes + 32 * k, opaque,
                        out_bytes + 32 * k);
}

} // namespace

void enlarge_chunks_neon(const enlarged_chunks& chunks, const std::uint32_t* source_line, std::uint32_t* out)
{
    const std::uint32_t* entries = source_line;
    if (chunks.pairs != nullptr) {
        make_pairs(source_line, chunks.pair_weights, chunks.pairs);
        entries = chunks.pairs;
    }
    if (chunks.wide)
        put_chunks<true>(chunks, entries, out);
    else
        put_chunks<false>(chunks, entries, out);
}

void blend_rows_neon(const std::uint32_t* line, const std::uint32_t* below, std::uint16_t weight, std::uint32_t* mixed)
{
    const uint16x8_t weights = vdupq_n_u16(weight);
    static_assert(frame_width % 4 == 0);
    for (int x = 0; x < frame_width; x += 4)
        vst1q_u32(mixed + x, vreinterpretq_u32_u8(blend_four(vreinterpretq_u8_u32(vld1q_u32(line + x)),
                                                             vreinterpretq_u8_u32(vld1q_u32(below + x)), weights,
                                                             weights)));
}

#endif
