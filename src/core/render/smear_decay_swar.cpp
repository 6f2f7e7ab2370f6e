// The pass for a 32-bit x86 without SIMD (the DOS build's 386), where what a
// byte costs is the number of instructions it takes, not their latency: on
// the 386 most of them take about as long, and an emulator with a fixed
// number of cycles counts one cycle for each.
//
// A byte becomes table[L + K], K = R + D + U, where entry s of the table is
// ((s >> 2) - 8) mod 256 for every sum 0 to 1,020: the chain through the
// left neighbour L is one addition and one load per byte.
//
// Of K, the right and lower neighbours R and D are summed four bytes at a
// time in two 32-bit words of two 16-bit lanes each: the even bytes of a
// group of four in one word, the odd bytes in the other (SWAR). The lower row
// is split into those lanes once, for D, and kept: one row on, that split is
// the row's own old bytes, its odd lanes the R of the even columns and its
// even lanes, read one lane on, the R of the odd columns. The upper
// neighbour U, just rewritten, joins each byte's sum on its own.
//
// The splits are kept in a ring that each row's split starts four bytes
// lower in: the split of the row below is written one group before the row's
// own, over groups that this row has read already, so the two share one
// buffer. Column 319's R is the first byte of the row below, stored at the
// row's start as its split's 161st even lane.
//
// On the 386 the row loop is written out in assembly: GCC spends half as many
// instructions again on it. The C++ loop below it is the same algorithm,
// step for step.
#include "core/render/render.h"
#include "core/render/smear_decay_forms.h"

namespace {

constexpr int rows = frame_height - 2; // rows 1 to 198 are rewritten
constexpr std::uint32_t even_bytes = 0x00ff00ff;

// Row y's split starts 4 * (198 - y) bytes into each half of the ring, the
// even lanes in the first half and the odd lanes in the second; each split
// is a row's 320 bytes of lanes and the extra lane.
constexpr int ring_half = frame_width + 4 * rows + 4;
constexpr int ring_size = 2 * ring_half;

constexpr int table_size = 1024;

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

#if !defined(__i386__)
// One row, from the split of its own old bytes at split to the split of the
// row below at split - 4; returns the last new byte.
std::uint32_t swar_row(std::uint8_t* row, std::uint8_t* split, const std::uint8_t* table, std::uint32_t left)
{
    const std::uint8_t* above = row - frame_width;
    store32(split + frame_width, row[frame_width]);
    for (int x = 0; x < frame_width; x += 4) {
        const std::uint32_t below = load32(row + frame_width + x);
        std::uint32_t even = below & even_bytes;       // D of columns x and x + 2
        std::uint32_t odd = (below >> 8) & even_bytes; // D of columns x + 1 and x + 3
        store32(split - 4 + x, even);
        store32(split + ring_half - 4 + x, odd);
        even += load32(split + ring_half + x); // R: old bytes x + 1 and x + 3
        odd += load32(split + 2 + x);          // R: old bytes x + 2 and x + 4
        left = table[left + (even & 0xffff) + above[x]];
        row[x] = static_cast<std::uint8_t>(left);
        left = table[left + (odd & 0xffff) + above[x + 1]];
        row[x + 1] = static_cast<std::uint8_t>(left);
        left = table[left + (even >> 16) + above[x + 2]];
        row[x + 2] = static_cast<std::uint8_t>(left);
        left = table[left + (odd >> 16) + above[x + 3]];
        row[x + 3] = static_cast<std::uint8_t>(left);
    }
    return left;
}
#endif

} // namespace

#if defined(__i386__)
// One group of four columns, x = g plus the loop's %edx + 320: %esi is the
// row's end, %edi the end of its split. The first lanes of %ecx and %ebp
// serve columns x and x + 1, then their second lanes x + 2 and x + 3. %eax
// holds the table's address, which is a multiple of 256, so loading U into %al
// adds it to the address. The odd bytes of the row below are loaded from one
// byte on (SWAR_ODD_LOADED), except in a loop turn's last group
// (SWAR_ODD_SHIFTED), where that load would read past the end of row 199.
#define SWAR_STEP(lanes, column)                                    \
    "addw %%" lanes ", %%bx\n\t"                                     \
    "movb " column "-320(%%esi,%%edx), %%al\n\t"                      \
    "movzbl (%%ebx,%%eax), %%ebx\n\t"                                \
    "movb %%bl, " column "(%%esi,%%edx)\n\t"
#define SWAR_ODD_LOADED(g)                                          \
    "movl 321+" #g "(%%esi,%%edx), %%ebp\n\t"                        \
    "andl $0x00ff00ff, %%ebp\n\t"
#define SWAR_ODD_SHIFTED(g)                                         \
    "movl %%ecx, %%ebp\n\t"                                          \
    "shrl $8, %%ebp\n\t"                                             \
    "andl $0x00ff00ff, %%ebp\n\t"
#define SWAR_GROUP(g, odd)                                          \
    "movl 320+" #g "(%%esi,%%edx), %%ecx\n\t"                        \
    odd(g)                                                          \
    "andl $0x00ff00ff, %%ecx\n\t"                                    \
    "movl %%ecx, " #g "-4(%%edi,%%edx)\n\t"                          \
    "movl %%ebp, %c[half]-4+" #g "(%%edi,%%edx)\n\t"                 \
    "addl %c[half]+" #g "(%%edi,%%edx), %%ecx\n\t"                   \
    "addl " #g "+2(%%edi,%%edx), %%ebp\n\t"                          \
    SWAR_STEP("cx", #g) SWAR_STEP("bp", #g "+1")                    \
    "shrl $16, %%ecx\n\t"                                            \
    "shrl $16, %%ebp\n\t"                                            \
    SWAR_STEP("cx", #g "+2") SWAR_STEP("bp", #g "+3")
#endif

void smear_decay_swar(std::uint8_t* buffer)
{
    // Aligned to 256 bytes for the assembly; filled four entries at a time.
    std::uint8_t table_space[table_size + 255];
    std::uint8_t* const table = reinterpret_cast<std::uint8_t*>(
        (reinterpret_cast<std::uintptr_t>(table_space) + 255) & ~static_cast<std::uintptr_t>(255));
    for (int s = 0; s < table_size; s += 4)
        store32(table + s, static_cast<std::uint8_t>((s >> 2) - 8) * 0x01010101u);

    // Row 198 writes the even lanes of the row below its own, never read, one
    // group before the ring's start: four bytes of room for them.
    std::uint8_t ring_space[4 + ring_size];
    std::uint8_t* const ring = ring_space + 4;
    std::uint8_t* split = ring + 4 * (rows - 1); // row 1's
    const std::uint8_t* first = buffer + frame_width;
    for (int x = 0; x < frame_width; x += 4) {
        const std::uint32_t old = load32(first + x);
        store32(split + x, old & even_bytes);
        store32(split + ring_half + x, (old >> 8) & even_bytes);
    }

    // Byte 319 of row 0 is the left neighbour of the first byte rewritten.
    std::uint32_t left = buffer[frame_width - 1];
#if defined(__i386__)
    std::uintptr_t table_address = reinterpret_cast<std::uintptr_t>(table);
    std::uint8_t* row_end = buffer + 2 * frame_width;
    std::uint8_t* split_end = split + frame_width;
    std::uint32_t rows_left = rows;
    asm volatile("push %%ebp\n\t"
                 "push %%ecx\n\t" // the rows left, at (%esp)
                 "1:\n\t"
                 "movzbl (%%esi), %%ecx\n\t" // R of column 319
                 "movl %%ecx, (%%edi)\n\t"
                 "movl $-320, %%edx\n\t"
                 "2:\n\t" SWAR_GROUP(0, SWAR_ODD_LOADED) SWAR_GROUP(4, SWAR_ODD_LOADED)
                 SWAR_GROUP(8, SWAR_ODD_LOADED) SWAR_GROUP(12, SWAR_ODD_SHIFTED)
                 "addl $16, %%edx\n\t"
                 "jnz 2b\n\t"
                 "addl $320, %%esi\n\t"
                 "subl $4, %%edi\n\t"
                 "decl (%%esp)\n\t"
                 "jnz 1b\n\t"
                 "pop %%ecx\n\t"
                 "pop %%ebp"
                 : "+a"(table_address), "+b"(left), "+c"(rows_left), "+S"(row_end), "+D"(split_end)
                 : [half] "i"(ring_half)
                 : "edx", "memory", "cc");
#else
    for (std::uint8_t* row = buffer + frame_width; row != buffer + frame_size - frame_width; row += frame_width) {
        left = swar_row(row, split, table, left);
        split -= 4;
    }
#endif
}
