// Rows into the NEON form's lanes and back on 32-bit ARM
// (smear_decay_neon_pass.h): ld4 takes four neighbouring bytes of a row into
// one lane of four registers, four steps of that lane, and st4 puts them
// back; 80 of each a row, with no shuffles.
#pragma once

// Each lane's own columns in two halves of five groups, so that the
// registers of one half hold all its lanes.
constexpr int half = groups / 2;
static_assert(half * 2 == groups);

// Lane k of one half, from p on; p moves on to lane k + 1's half.
template <int k>
inline void load_lane(uint8x8x4_t (&v)[half], const std::uint8_t*& p)
{
    NEON_UNROLL
    for (int g = 0; g < half; ++g, p += group)
        v[g] = vld4_lane_u8(p, v[g], k);
    p += chunk - half * group;
}

template <int k>
inline void store_lane(const uint8x8x4_t (&v)[half], std::uint8_t*& p)
{
    NEON_UNROLL
    for (int g = 0; g < half; ++g, p += group)
        vst4_lane_u8(p, v[g], k);
    p += chunk - half * group;
}

// The own columns of the row at row, lane k's from column chunk * k.
inline void load_lanes(lane_bytes& lane, const std::uint8_t* row)
{
    NEON_UNROLL
    for (int first = 0; first < chunk; first += half * group) {
        const std::uint8_t* p = row + first;
        uint8x8x4_t v[half];
        NEON_UNROLL
        for (int g = 0; g < half; ++g, p += group)
            v[g] = vld4_dup_u8(p);
        p += chunk - half * group;
        load_lane<1>(v, p);
        load_lane<2>(v, p);
        load_lane<3>(v, p);
        load_lane<4>(v, p);
        load_lane<5>(v, p);
        load_lane<6>(v, p);
        load_lane<7>(v, p);
        NEON_UNROLL
        for (int g = 0; g < half; ++g) {
            NEON_UNROLL
            for (int i = 0; i < group; ++i)
                vst1_u8(lane[lane_slot(first + group * g + i)], v[g].val[i]);
        }
    }
}

// Writes the lanes' own columns back to the row at row.
inline void store_lanes(const lane_bytes& lane, std::uint8_t* row)
{
    NEON_UNROLL
    for (int first = 0; first < chunk; first += half * group) {
        uint8x8x4_t v[half];
        NEON_UNROLL
        for (int g = 0; g < half; ++g) {
            NEON_UNROLL
            for (int i = 0; i < group; ++i)
                v[g].val[i] = vld1_u8(lane[lane_slot(first + group * g + i)]);
        }
        std::uint8_t* p = row + first;
        store_lane<0>(v, p);
        store_lane<1>(v, p);
        store_lane<2>(v, p);
        store_lane<3>(v, p);
        store_lane<4>(v, p);
        store_lane<5>(v, p);
        store_lane<6>(v, p);
        store_lane<7>(v, p);
    }
}
