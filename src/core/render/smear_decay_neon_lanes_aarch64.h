// Rows into the NEON form's lanes and back on AArch64
// (smear_decay_neon_pass.h). ld4 parts 64 bytes of a row four ways, so that
// five of them give part r, the bytes 4m + r of the row (m = 0 to 79), in
// five registers; lane k's own column 4q + r is then byte 10k + q of part r,
// and a table lookup over four of those registers, with one over the fifth
// for the bytes beyond, gathers two columns of all eight lanes at once. The
// way back is the same lookups turned round, then st4: 5 structure loads,
// 5 stores and 80 lookups a row where single-lane ones would take 160.
#pragma once

struct lane_lookups {
    std::uint8_t first[5][16]; // into four registers, 0xff beyond them
    std::uint8_t fifth[5][16]; // into the fifth, 0xff elsewhere
};

// Bytes 0 to 7 of lookup p are column 4 (2p) + r of lanes 0 to 7, bytes 8
// to 15 column 4 (2p + 1) + r: the two slots 2p and 2p + 1 of part r.
constexpr lane_lookups into_lanes = [] {
    lane_lookups l{};
    for (int p = 0; p < 5; ++p)
        for (int n = 0; n < 16; ++n) {
            const int m = groups * (n % lanes) + 2 * p + n / lanes;
            l.first[p][n] = static_cast<std::uint8_t>(m < 64 ? m : 0xff);
            l.fifth[p][n] = static_cast<std::uint8_t>(m >= 64 ? m - 64 : 0xff);
        }
    return l;
}();

// Part r of the new row again, bytes 16i to 16i + 15 in lookup i, from the
// lanes' top bytes of part r in five registers: columns 4q + r and
// 4 (q + 1) + r of the eight lanes side by side, lane k's column 4q + r at
// byte 8q + k.
constexpr lane_lookups out_of_lanes = [] {
    lane_lookups l{};
    for (int i = 0; i < 5; ++i)
        for (int n = 0; n < 16; ++n) {
            const int m = 16 * i + n, at = lanes * (m % groups) + m / groups;
            l.first[i][n] = static_cast<std::uint8_t>(at < 64 ? at : 0xff);
            l.fifth[i][n] = static_cast<std::uint8_t>(at >= 64 ? at - 64 : 0xff);
        }
    return l;
}();

inline uint8x16_t look_up(uint8x16x4_t first, uint8x16_t fifth, const lane_lookups& l, int i)
{
    return vqtbx1q_u8(vqtbl4q_u8(first, vld1q_u8(l.first[i])), fifth, vld1q_u8(l.fifth[i]));
}

// The own columns of the old row at row, lane k's from column chunk * k.
// Both ways are out of line: inlined, their lookups and the steps of the row
// would be scheduled together and spill each other's registers.
__attribute__((noinline)) void load_lanes(lane_bytes& lane, const std::uint8_t* row)
{
    uint8x16x4_t part[5];
    NEON_UNROLL
    for (int i = 0; i < 5; ++i)
        part[i] = vld4q_u8(row + 64 * i);
    NEON_UNROLL
    for (int r = 0; r < group; ++r) {
        const uint8x16x4_t first = {{part[0].val[r], part[1].val[r], part[2].val[r], part[3].val[r]}};
        NEON_UNROLL
        for (int p = 0; p < 5; ++p)
            vst1q_u8(lane[r * groups + 2 * p], look_up(first, part[4].val[r], into_lanes, p));
    }
}

// Writes the lanes' own columns back to the row at row.
__attribute__((noinline)) void store_lanes(const lane_bytes& lane, std::uint8_t* row)
{
    uint8x16x4_t first[group];
    uint8x16_t fifth[group];
    NEON_UNROLL
    for (int r = 0; r < group; ++r) {
        NEON_UNROLL
        for (int p = 0; p < 5; ++p) {
            const uint8x16_t top = vld1q_u8(lane[r * groups + 2 * p]);
            if (p < 4)
                first[r].val[p] = top;
            else
                fifth[r] = top;
        }
    }
    NEON_UNROLL
    for (int i = 0; i < 5; ++i) {
        uint8x16x4_t part;
        NEON_UNROLL
        for (int r = 0; r < group; ++r)
            part.val[r] = look_up(first[r], fifth[r], out_of_lanes, i);
        vst4q_u8(row + 64 * i, part);
    }
}
