// The SWAR pass, for smear_decay_swar.cpp (the program's form) and
// smear_decay_swar_repairs.cpp (the tests' form, which can hand it wrong
// guesses). Written for a 32-bit x86 without SIMD, the DOS build's 386, where
// what a byte costs is the number of instructions it takes: on the 386 most
// of them take about as long, and an emulator with a fixed number of cycles
// counts one cycle for each.
//
// A byte becomes table[L + U + R + D], entry s of the table being
// ((s >> 2) - 8) mod 256 for every sum 0 to 1,020. The rows go three at a
// time, a band, column by column: row y's byte, then row y + 1's, then row
// y + 2's, so that each row's new byte is still in a register as the upper
// neighbour U of the byte below it, and the left neighbour L of the next one
// in its own row. Each table load then takes one addition first, of the
// byte's R + D (R + D + U in a band's first row) read from a buffer of
// 16-bit lanes, one lane a byte; a byte is three instructions: that addition,
// the table load, the store.
//
// The lanes are summed from the rows below before their values change, in
// SWAR: the even columns' lanes of a row side by side in one half of its lane
// row, the odd columns' in the other, so that a 32-bit word of either half is
// two columns' lanes, and the lower row's even bytes (then its odd bytes) go
// into them in one addition. While a band computes its rows, it sums the
// lanes of the band below from rows y + 4 to y + 6, which no band has
// rewritten yet.
//
// Rows y + 1 and y + 2 begin at column 0 with the left neighbour of the row
// above's last byte, which the band computes last: they start from a guess,
// the last bytes of rows y and y + 1 as their last six columns make them from
// any start (the error of a wrong left neighbour shrinks by four a byte, so
// mostly that is right). After the band, where a guess was wrong, the row is
// computed again from its start, as far as its bytes come out different, and
// so is the row below it, over those columns at least.
//
// The last two bands would sum lanes from rows beyond the frame: they run on
// a copy of the frame's last rows, followed by rows that go into lanes no
// band reads. The first band's lanes come from the loop of a band above the
// frame, on that copy too.
//
// A pass takes 5.8 instructions a byte on the 386 (365,000 for the frame),
// against 6.2 for one row at a time with each lane's U stored byte by byte.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/platform.h"

namespace swar {

constexpr int band_rows = 3;
constexpr int bands = (frame_height - 2) / band_rows; // rows 1 to 198
static_assert(bands * band_rows == frame_height - 2);

constexpr std::uint32_t even_bytes = 0x00ff00ff;
constexpr int table_size = 1024;

// Lane row r: the lanes of even columns c at byte c, of odd columns at
// byte frame_width + c - 1. Lane rows -2 to 202: the first band's lanes are
// summed by the loop of a band at row -2 (first_lanes()), whose rows read
// lane rows -2 to 0; the last band sums lanes of rows up to 202.
constexpr int lane_row_bytes = 2 * frame_width;
constexpr int odd_lanes = frame_width;
constexpr int lanes_above = 2;
constexpr int lane_rows = lanes_above + frame_height + 3;
constexpr int unread_lanes = frame_height * lane_row_bytes; // lane row 199

// The copy that the last two bands run on: rows 193 to 203, of which rows
// 197 to 199 are copied in, rows 200 to 203 go into lanes no band reads,
// whose first bytes the last band's right neighbours reach, and rows 193 to
// 198 are copied out once computed. The band at row -2 runs on it first.
constexpr int bottom_first = 1 + band_rows * (bands - 2);
constexpr int bottom_rows = 11;
static_assert(bottom_first + bottom_rows - 1 == frame_height + 3);

// The table lies at a multiple of 65,536, so that a register can hold its
// address in the upper half and a sum of up to 1,020 in the lower.
constexpr std::size_t table_alignment = 65536;
constexpr std::size_t scratch_bytes =
    table_alignment - 1 + table_size + lane_rows * lane_row_bytes + bottom_rows * frame_width;

// The scratch space: the table, then the lanes from lane row -2 on, then the
// copy of the last rows.
constexpr int lanes_at = table_size + lanes_above * lane_row_bytes; // lane row 0
constexpr int bottom_at = lanes_at + (lane_rows - lanes_above) * lane_row_bytes;

// The steps that band() shares with the rest of the pass, always inlined:
// the fuzz build leaves band() without AddressSanitizer's checks
// (fuzz/same_every_input.txt), and a function built without them takes in
// only what is always inlined.
#define SWAR_STEP __attribute__((always_inline)) inline

SWAR_STEP std::uint32_t load32(const std::uint8_t* p)
{
    std::uint32_t v;
    __builtin_memcpy(&v, p, 4);
    return v;
}

SWAR_STEP void store32(std::uint8_t* p, std::uint32_t v) { __builtin_memcpy(p, &v, 4); }

SWAR_STEP void add32(std::uint8_t* p, std::uint32_t v) { store32(p, load32(p) + v); }

SWAR_STEP std::uint32_t load16(const std::uint8_t* p)
{
    std::uint16_t v;
    __builtin_memcpy(&v, p, 2);
    return v;
}

SWAR_STEP void store16(std::uint8_t* p, std::uint32_t v)
{
    const auto w = static_cast<std::uint16_t>(v);
    __builtin_memcpy(p, &w, 2);
}

SWAR_STEP std::uint8_t* lane(std::uint8_t* lane_row, int c) { return lane_row + (c % 2 == 0 ? c : odd_lanes + c - 1); }

// The even bytes of the four from p on: p[0] and p[2] in the lower and the
// upper half.
SWAR_STEP std::uint32_t evens(const std::uint8_t* p) { return load32(p) & even_bytes; }

// The sum whose entry in the table is 0.
constexpr std::uint32_t zero_sum = 32;

// Taken once from the heap and kept: the scratch space from its table on,
// whose lane rows above row 1 hold zero_sum. Null where there is no room.
inline std::uint8_t* scratch_space()
{
    static std::uint8_t* table;
    if (table == nullptr) {
        auto* const block = static_cast<std::uint8_t*>(std::malloc(scratch_bytes));
        if (block == nullptr)
            return nullptr;
        std::memset(block, 0, scratch_bytes);
        std::uint8_t* const t = block + (-reinterpret_cast<std::uintptr_t>(block) & (table_alignment - 1));
        for (int s = 0; s < table_size; ++s)
            t[s] = static_cast<std::uint8_t>((s >> 2) - 8);
        for (int i = table_size; i < lanes_at + lane_row_bytes; i += 2)
            store16(t + i, zero_sum);
        table = t;
    }
    return table;
}

// What a band sums of the lanes below it besides its loop, once the loop has
// run (its assembly has the same steps): the R of column 319 of lane rows
// y + 4 to y + 6, the first byte of the row below each. Lane row y + 6 has had
// nothing else yet.
SWAR_STEP void last_column_lanes(const std::uint8_t* row_y, std::uint8_t* lanes_y)
{
    for (int k = 4; k <= 6; ++k) {
        std::uint8_t* const last = lanes_y + k * lane_row_bytes + odd_lanes + frame_width - 2;
        const std::uint32_t right = row_y[(k + 1) * frame_width];
        store16(last, (k == 6 ? 0 : load16(last)) + right);
    }
}

// One band's SWAR step for columns c to c + 3, the lanes of the band below:
// rows y + 6, y + 5, y + 4 in that order, so that each lane row's first sum is
// a store and comes before the additions. R goes one column left: the odd
// columns' lanes take the even bytes of columns c and c + 2 at lanes c - 1
// and c + 1; at c = 0 that first lane is the lane row's even lane 318, which
// the loop's last step then stores anew.
SWAR_STEP void sum_lanes_below(const std::uint8_t* row_y, std::uint8_t* lanes_y, int c)
{
    for (int k = 6; k >= 4; --k) {
        const std::uint8_t* const p = row_y + k * frame_width + c;
        std::uint8_t* const d = lanes_y + (k - 1) * lane_row_bytes; // D of row y + k - 1
        std::uint8_t* const r = lanes_y + k * lane_row_bytes;       // R of row y + k
        const std::uint32_t even = evens(p);
        if (k == 4)
            add32(d + c, even);
        else
            store32(d + c, even);
        if (k == 6)
            store32(r + odd_lanes + c - 2, even);
        else
            add32(r + odd_lanes + c - 2, even);
        const std::uint32_t odd = evens(p + 1);
        if (k == 4)
            add32(d + odd_lanes + c, odd);
        else
            store32(d + odd_lanes + c, odd);
        if (k == 6)
            store32(r + c, odd);
        else
            add32(r + c, odd);
    }
}

// The band's three rows from row_y on, their lanes from lanes_y on; left is
// row y's left neighbour. Adds row y + 2's bytes to lane row y + 3 as its U,
// and ends with last_column_lanes().
//
// Rows y + 1 and y + 2 start from guesses: rows y's and y + 1's last bytes as
// their last few columns make them from any start, before the band computes
// them. The error of a wrong left neighbour shrinks by four a byte, so mostly
// they come out right; where not, the band's rows are repaired. flip is
// XORed into both (the tests' wrong guesses). Returns the guesses, row
// y + 1's in the lowest byte, row y + 2's in the next.
constexpr int guess_columns = 6;

#if defined(__i386__)
// Written out in assembly: GCC spends half as many instructions again. The
// registers: %ecx, %edx and %ebx hold the last bytes of rows y, y + 1 and
// y + 2 in their lower halves, %ecx and %ebx with the table's address in
// their upper ones, so that each table load reads at the sum of two
// registers, or of one in row y, which has its U in its lanes. %esi moves
// along row y + 6, whose first word in each step of four columns is loaded
// by a string instruction that moves it on by four; the rows are addressed
// from it, the lanes from %esi + %ebp. %eax holds the SWAR words, %edi their
// mask; the end of the row and the guesses are on the stack.
//
// Column i of the three rows; lane is where the column's lane lies in its
// lane row, the odd columns in the second half. After the step's first load
// %esi is row y + 6 at the step's column plus 4: row y is at -1924.
#define SWAR_COLUMN(i, lane)                    \
    "addw " lane "(%%ebp,%%esi), %%cx\n\t"      \
    "movzbw (%%ecx), %%cx\n\t"                  \
    "movb %%cl, " i "-1924(%%esi)\n\t"          \
    "addw 640+" lane "(%%ebp,%%esi), %%dx\n\t"  \
    "movzbw (%%ecx,%%edx), %%dx\n\t"            \
    "movb %%dl, " i "-1604(%%esi)\n\t"          \
    "addw 1280+" lane "(%%ebp,%%esi), %%bx\n\t" \
    "movzbw (%%edx,%%ebx), %%bx\n\t"            \
    "movb %%bl, " i "-1284(%%esi)\n\t"          \
    "addw %%bx, 1920+" lane "(%%ebp,%%esi)\n\t"
// Row y + k's four bytes into the lanes below, as sum_lanes_below(): its
// even bytes loaded by even_load, its odd ones from odd; D into lane row
// y + k - 1 at d, R into lane row y + k at r, with op_d and op_r, each movl
// or addl.
#define SWAR_BELOW(even_load, odd, d, r, op_d, op_r)                                                                  \
    even_load "\n\t"                                                                                                  \
              "andl %%edi, %%eax\n\t" op_d " %%eax, " d "(%%ebp,%%esi)\n\t" op_r " %%eax, " r "+318(%%ebp,%%esi)\n\t" \
              "movl " odd "(%%esi), %%eax\n\t"                                                                        \
              "andl %%edi, %%eax\n\t" op_d " %%eax, " d "+320(%%ebp,%%esi)\n\t" op_r " %%eax, " r "(%%ebp,%%esi)\n\t"

#define SWAR_REGISTERS __attribute__((regparm(3)))
SWAR_REGISTERS inline std::uint32_t band(std::uint8_t* row_y, std::uint8_t* lanes_y, const std::uint8_t* table,
                                         std::uint32_t left, std::uint32_t flip)
{
    const auto base = reinterpret_cast<std::uintptr_t>(table);
    std::uintptr_t v0 = base + left;
    std::uintptr_t v2 = base;
    std::uint8_t* step = row_y + 6 * frame_width;
    auto lanes_from_step = reinterpret_cast<std::uintptr_t>(lanes_y) - reinterpret_cast<std::uintptr_t>(step) - 4;
    asm volatile("push %%ebp\n\t"
                 "movl %%eax, %%ebp\n\t"
                 // The guesses, in %bx and %di, two columns a turn from
                 // column 314: %esi + %ebp is lane row y less 4 at first.
                 "xorl %%edi, %%edi\n\t"
                 "movl %[turns], %%eax\n\t"
                 "2:\n\t"
                 "addw 318(%%ebp,%%esi), %%bx\n\t"
                 "movzbw (%%ebx), %%bx\n\t"
                 "addw 958(%%ebp,%%esi), %%di\n\t"
                 "movzbw (%%ebx,%%edi), %%di\n\t"
                 "addw 638(%%ebp,%%esi), %%bx\n\t"
                 "movzbw (%%ebx), %%bx\n\t"
                 "addw 1278(%%ebp,%%esi), %%di\n\t"
                 "movzbw (%%ebx,%%edi), %%di\n\t"
                 "addl $2, %%esi\n\t"
                 "decl %%eax\n\t"
                 "jnz 2b\n\t"
                 "subl %[back], %%esi\n\t"
                 "xorl %%edx, %%edi\n\t"
                 "xorb %%dl, %%bl\n\t"
                 "movzbl %%bl, %%edx\n\t"
                 "movw %%di, %%bx\n\t"
                 "shll $8, %%edi\n\t"
                 "orl %%edx, %%edi\n\t"
                 "push %%edi\n\t"
                 "leal 320(%%esi), %%eax\n\t"
                 "push %%eax\n\t"
                 "movl $0x00ff00ff, %%edi\n\t"
                 "1:\n\t" SWAR_BELOW("lodsl", "-3", "3200", "3840", "movl", "movl")
                     SWAR_BELOW("movl -324(%%esi), %%eax", "-323", "2560", "3200", "movl", "addl")
                         SWAR_BELOW("movl -644(%%esi), %%eax", "-643", "1920", "2560", "addl", "addl")
                             SWAR_COLUMN("0", "0") SWAR_COLUMN("1", "320") SWAR_COLUMN("2", "2")
                                 SWAR_COLUMN("3", "322") "cmpl (%%esp), %%esi\n\t"
                                                         "jne 1b\n\t"
                                                         // last_column_lanes(): %esi is row y + 7, %esi + %ebp lane 316
                                                         "movzbl -640(%%esi), %%eax\n\t"
                                                         "addw %%ax, 2560+322(%%ebp,%%esi)\n\t"
                                                         "movzbl -320(%%esi), %%eax\n\t"
                                                         "addw %%ax, 3200+322(%%ebp,%%esi)\n\t"
                                                         "movzbl (%%esi), %%eax\n\t"
                                                         "movw %%ax, 3840+322(%%ebp,%%esi)\n\t"
                                                         "pop %%eax\n\t"
                                                         "pop %%eax\n\t"
                                                         "pop %%ebp"
                 : "+c"(v0), "+d"(flip), "+b"(v2), "+S"(step), "+a"(lanes_from_step)
                 : [turns] "i"(guess_columns / 2), [back] "i"(guess_columns)
                 : "edi", "memory", "cc");
    return static_cast<std::uint32_t>(lanes_from_step);
}
#undef SWAR_BELOW
#undef SWAR_COLUMN

#else
#define SWAR_REGISTERS
inline std::uint32_t band(std::uint8_t* row_y, std::uint8_t* lanes_y, const std::uint8_t* table, std::uint32_t left,
                          std::uint32_t flip)
{
    std::uint8_t* const lanes1 = lanes_y + lane_row_bytes;
    std::uint8_t* const lanes2 = lanes1 + lane_row_bytes;
    std::uint8_t* const lanes3 = lanes2 + lane_row_bytes;
    std::uint32_t v1 = 0;
    std::uint32_t v2 = 0;
    for (int c = frame_width - guess_columns; c < frame_width; ++c) {
        v1 = table[v1 + load16(lane(lanes_y, c))];
        v2 = table[v2 + v1 + load16(lane(lanes1, c))];
    }
    v1 ^= flip;
    v2 ^= flip;
    const std::uint32_t guesses = v1 | v2 << 8;
    std::uint32_t v0 = left;
    for (int c = 0; c < frame_width; c += 4) {
        sum_lanes_below(row_y, lanes_y, c);
        for (int x = c; x < c + 4; ++x) {
            v0 = table[v0 + load16(lane(lanes_y, x))];
            row_y[x] = static_cast<std::uint8_t>(v0);
            v1 = table[v0 + v1 + load16(lane(lanes1, x))];
            row_y[frame_width + x] = static_cast<std::uint8_t>(v1);
            v2 = table[v1 + v2 + load16(lane(lanes2, x))];
            row_y[2 * frame_width + x] = static_cast<std::uint8_t>(v2);
            store16(lane(lanes3, x), load16(lane(lanes3, x)) + v2);
        }
    }
    last_column_lanes(row_y, lanes_y);
    return guesses;
}
#endif

// Band 0's lanes, which no band before it sums: lane row 1's U and R (rows
// 0 and 1); then the loop of a band at row -2, run on the copy's rows, sums
// the rest from rows 2 to 4. Its own rows come out as 0 throughout (lane rows
// -2 to 0 hold 32, the sum that makes 0), so that the U it adds to lane row
// 1 is 0.
inline void first_lanes(std::uint8_t* buffer, std::uint8_t* table)
{
    std::uint8_t* k1 = table + lanes_at + lane_row_bytes;
    for (const std::uint8_t* p = buffer; p != buffer + frame_width; p += 4, k1 += 4) {
        store32(k1, evens(p) + evens(p + frame_width + 1));
        store32(k1 + odd_lanes, evens(p + 1) + evens(p + frame_width + 2));
    }
    std::uint8_t* const rows = table + bottom_at; // row -2
    std::memcpy(rows + 4 * frame_width, buffer + 2 * frame_width, 3 * frame_width + 4);
    band(rows, table + table_size, table, 0, 0);
}

// Row `row` computed again from column 0, from its true left neighbour (the
// last byte of the row above), where the band had a guess; the row above
// has bytes up to column changed_above that the band did not see. Stops at
// the first byte that comes out as before past that column. The lane row
// below it has its U sums mended with the bytes (for the band's second row,
// a lane row that no band reads). Returns the last column it changed, -1 for
// none.
SWAR_REGISTERS __attribute__((noinline)) inline int
repair(std::uint8_t* row, std::uint8_t* lanes, std::uint8_t* lanes_below, const std::uint8_t* table, int changed_above)
{
    const std::uint8_t* const above = row - frame_width;
    std::uint32_t left = above[frame_width - 1];
    for (int c = 0; c < frame_width; ++c) {
        const std::uint32_t v = table[left + above[c] + load16(lane(lanes, c))];
        if (v == row[c] && c > changed_above)
            return c - 1;
        std::uint8_t* const sum = lane(lanes_below, c);
        store16(sum, load16(sum) + v - row[c]);
        row[c] = static_cast<std::uint8_t>(v);
        left = v;
    }
    return frame_width - 1;
}

// The pass, with flip XORed into every guess (0 but in the tests). Returns
// the number of rows repaired, or -1 where there was no room for the scratch
// space.
__attribute__((always_inline)) inline int pass(std::uint8_t* buffer, std::uint32_t flip)
{
    std::uint8_t* const table = scratch_space();
    if (table == nullptr)
        return -1;
    first_lanes(buffer, table);
    int repaired = 0;
    std::uint32_t left = buffer[frame_width - 1];
    std::uint8_t* row_y = buffer + frame_width;
    std::uint8_t* lanes_y = table + lanes_at + lane_row_bytes;
    for (int b = 0; b < bands; ++b, row_y += band_rows * frame_width, lanes_y += band_rows * lane_row_bytes) {
        if (b == bands - 2) {
            // The rows that the last two bands read before they rewrite them.
            row_y = table + bottom_at;
            std::memcpy(row_y + 4 * frame_width, buffer + (bottom_first + 4) * frame_width, 3 * frame_width);
        }
        std::uint32_t guesses = band(row_y, lanes_y, table, left, flip);
        // Each of the band's lower rows where its guess was wrong, or the
        // row above it changed.
        int changed = -1;
        std::uint8_t* below = table + lanes_at + unread_lanes;
        std::uint8_t* row = row_y;
        std::uint8_t* lanes = lanes_y;
        for (int k = 0; k < 2; ++k, guesses >>= 8) {
            row += frame_width;
            lanes += lane_row_bytes;
            if (row[-1] != (guesses & 0xff) || changed >= 0) {
                changed = repair(row, lanes, below, table, changed);
                ++repaired;
            }
            below = lanes + 2 * lane_row_bytes;
        }
        left = row_y[3 * frame_width - 1];
    }
    std::memcpy(buffer + bottom_first * frame_width, table + bottom_at,
                (frame_height - 1 - bottom_first) * frame_width);
    return repaired;
}

#undef SWAR_REGISTERS
#undef SWAR_STEP

} // namespace swar
