// The pass for a 32-bit x86 without SIMD (the DOS build's 386), where what a
// byte costs is the number of instructions it takes, not their latency: on
// the 386 most of them take about as long, and an emulator with a fixed
// number of cycles counts one cycle for each.
//
// A byte becomes table[L + K], K = R + D + U, where entry s of the table is
// ((s >> 2) - 8) mod 256 for every sum 0 to 1,020: the chain through the
// left neighbour L is one load per byte, from the table at L plus the byte's
// K read from a buffer of 16-bit lanes, one lane a column. The even columns'
// lanes lie side by side in one half of the buffer, the odd columns' in the
// other, so a 32-bit word of either half is two columns' lanes and the lower
// neighbours of a group of four columns are added to their lanes in two
// additions (SWAR): the lower row's even bytes, then its odd bytes.
//
// The rest of K is in the lanes before the row starts. As each byte is
// rewritten its lane takes the new byte, the upper neighbour U of the column
// in the row below; then the group's lower bytes are added again, one lane
// on, as that row's right neighbours R. So one buffer serves every row. The right
// neighbour of column 319 is the first byte of the row below, added to its
// lane when the row starts.
//
// On the 386 the row loop is written out in assembly: GCC spends half as many
// instructions again on it. The C++ loop below it is the same algorithm,
// step for step.
#include "core/render/render.h"
#include "core/render/smear_decay_forms.h"

namespace {

constexpr std::uint32_t even_bytes = 0x00ff00ff;
constexpr int table_size = 1024;

// Lane c of an even column at byte c of the buffer, of an odd column at
// byte odd_lanes + c - 1; the lane before column 1's takes a right neighbour
// no row reads.
constexpr int odd_lanes = frame_width + 2;
constexpr int lanes_size = odd_lanes + frame_width;

inline std::uint32_t load32(const std::uint8_t* p)
{
    std::uint32_t v;
    __builtin_memcpy(&v, p, 4);
    return v;
}

inline void store32(std::uint8_t* p, std::uint32_t v)
{
    __builtin_memcpy(p, &v, 4);
}

inline void add32(std::uint8_t* p, std::uint32_t v)
{
    store32(p, load32(p) + v);
}

inline std::uint8_t* lane(std::uint8_t* lanes, int c)
{
    return lanes + (c % 2 == 0 ? c : odd_lanes + c - 1);
}

inline std::uint32_t load16(const std::uint8_t* p)
{
    std::uint16_t v;
    __builtin_memcpy(&v, p, 2);
    return v;
}

inline void store16(std::uint8_t* p, std::uint32_t v)
{
    const auto w = static_cast<std::uint16_t>(v);
    __builtin_memcpy(p, &w, 2);
}

#if !defined(__i386__)
// One row; returns its last new byte.
std::uint32_t swar_row(std::uint8_t* row, std::uint8_t* lanes, const std::uint8_t* table, std::uint32_t left)
{
    std::uint8_t* const odd = lanes + odd_lanes;
    store16(lane(lanes, frame_width - 1), load16(lane(lanes, frame_width - 1)) + row[frame_width]);
    for (int x = 0; x < frame_width; x += 4) {
        const std::uint32_t below = load32(row + frame_width + x);
        const std::uint32_t even = below & even_bytes;       // D of columns x and x + 2
        const std::uint32_t shifted = (below >> 8) & even_bytes; // D of columns x + 1 and x + 3
        add32(lanes + x, even);
        add32(odd + x, shifted);
        for (int c = x; c < x + 4; ++c) {
            left = table[left + load16(lane(lanes, c))];
            row[c] = static_cast<std::uint8_t>(left);
            store16(lane(lanes, c), left); // U of the row below
        }
        add32(lanes + x, shifted); // R of the row below: columns x and x + 2
        add32(odd + x - 2, even);  // columns x - 1 and x + 1
    }
    return left;
}
#endif

} // namespace

#if defined(__i386__)
// The table is reached through the chain's register, %ecx: its upper bytes
// hold base, a multiple of 256, its lowest the left neighbour, which the
// table load writes into %cl. A lane's K, loaded into %eax, is added by the
// address. Each new byte goes into its lane as %cx, the new byte plus the low
// 16 bits of base: every lane carries that bias, and the table lies at base
// plus the bias.
//
// One group of four columns, x = g plus the loop's %ebp + 320: %esi is the
// row's end, %edi the buffer's start plus 320. The odd bytes of the row below
// are loaded from one byte on (SWAR_ODD_LOADED), except in a loop turn's last
// group (SWAR_ODD_SHIFTED), where that load would read past the end of row 199.
#define SWAR_COLUMN(lane, column)                                   \
    "movzwl " lane "(%%edi,%%ebp), %%eax\n\t"                        \
    "movb (%%ecx,%%eax), %%cl\n\t"                                   \
    "movb %%cl, " column "(%%esi,%%ebp)\n\t"                          \
    "movw %%cx, " lane "(%%edi,%%ebp)\n\t"
#define SWAR_ODD_LOADED(g)                                          \
    "movl 321+" #g "(%%esi,%%ebp), %%edx\n\t"
#define SWAR_ODD_SHIFTED(g)                                         \
    "movl %%ebx, %%edx\n\t"                                          \
    "shrl $8, %%edx\n\t"
#define SWAR_GROUP(g, odd)                                          \
    "movl 320+" #g "(%%esi,%%ebp), %%ebx\n\t"                        \
    odd(g)                                                          \
    "andl $0x00ff00ff, %%ebx\n\t"                                    \
    "andl $0x00ff00ff, %%edx\n\t"                                    \
    "addl %%ebx, " #g "(%%edi,%%ebp)\n\t"                            \
    "addl %%edx, %c[odd]+" #g "(%%edi,%%ebp)\n\t"                    \
    SWAR_COLUMN(#g, #g) SWAR_COLUMN("%c[odd]+" #g, #g "+1")          \
    SWAR_COLUMN(#g "+2", #g "+2") SWAR_COLUMN("%c[odd]+2+" #g, #g "+3") \
    "addl %%edx, " #g "(%%edi,%%ebp)\n\t"                            \
    "addl %%ebx, %c[odd]-2+" #g "(%%edi,%%ebp)\n\t"
#endif

void smear_decay_swar(std::uint8_t* buffer)
{
    // Aligned to 512 bytes for the assembly; filled four entries at a time.
    std::uint8_t table_space[table_size + 511];
    std::uint8_t* const table = reinterpret_cast<std::uint8_t*>(
        (reinterpret_cast<std::uintptr_t>(table_space) + 511) & ~static_cast<std::uintptr_t>(511));
    for (int s = 0; s < table_size; s += 4)
        store32(table + s, static_cast<std::uint8_t>((s >> 2) - 8) * 0x01010101u);

#if defined(__i386__)
    // base + bias is the table, where bias is base's low 16 bits: half the
    // table's, a multiple of 256 as base must be.
    const std::uint32_t bias = (reinterpret_cast<std::uintptr_t>(table) & 0xffff) / 2;
#else
    const std::uint32_t bias = 0;
#endif

    // Row 1's lanes before the row: U from row 0, R from row 1 but for
    // column 319's, which the row adds as it starts.
    std::uint8_t lanes[lanes_size];
    const std::uint8_t* const above = buffer;
    const std::uint8_t* const first = buffer + frame_width;
    for (int x = 0; x < frame_width; x += 4) {
        const std::uint32_t up = load32(above + x);
        const std::uint32_t right = load32(first + x + 1);
        store32(lanes + x, (up & even_bytes) + (right & even_bytes) + bias * 0x10001u);
        store32(lanes + odd_lanes + x, ((up >> 8) & even_bytes) + ((right >> 8) & even_bytes) + bias * 0x10001u);
    }
    store16(lane(lanes, frame_width - 1), bias + above[frame_width - 1]);
    store16(lanes + odd_lanes - 2, 0); // the lane no row reads, added to

    // Byte 319 of row 0 is the left neighbour of the first byte rewritten.
    std::uint32_t left = buffer[frame_width - 1];
#if defined(__i386__)
    std::uintptr_t chain = reinterpret_cast<std::uintptr_t>(table) - bias + left;
    std::uint8_t* row_end = buffer + 2 * frame_width;
    std::uint8_t* lanes_320 = lanes + frame_width;
    std::uint32_t rows_left = frame_height - 2; // rows 1 to 198 are rewritten
    asm volatile("push %%ebp\n\t"
                 "push %%eax\n\t" // the rows left, at (%esp)
                 "1:\n\t"
                 "movzbl (%%esi), %%eax\n\t" // R of column 319
                 "addw %%ax, %c[odd]-1+319-320(%%edi)\n\t"
                 "movl $-320, %%ebp\n\t"
                 "2:\n\t" SWAR_GROUP(0, SWAR_ODD_LOADED) SWAR_GROUP(4, SWAR_ODD_LOADED)
                 SWAR_GROUP(8, SWAR_ODD_LOADED) SWAR_GROUP(12, SWAR_ODD_LOADED) SWAR_GROUP(16, SWAR_ODD_SHIFTED)
                 "addl $20, %%ebp\n\t"
                 "jnz 2b\n\t"
                 "addl $320, %%esi\n\t"
                 "decl (%%esp)\n\t"
                 "jnz 1b\n\t"
                 "pop %%eax\n\t"
                 "pop %%ebp"
                 : "+a"(rows_left), "+c"(chain), "+S"(row_end), "+D"(lanes_320)
                 : [odd] "i"(odd_lanes)
                 : "ebx", "edx", "memory", "cc");
#else
    for (std::uint8_t* row = buffer + frame_width; row != buffer + frame_size - frame_width; row += frame_width)
        left = swar_row(row, lanes, table, left);
#endif
}
