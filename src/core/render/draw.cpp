#include "core/render/render.h"

#include <bit>
#include <cstring>

#include "core/platform.h"

// Every coordinate the routines form is reduced to signed 16 bits before the
// bounds test, so positions wrap modulo 65,536. The conversion to int16_t is
// modular since C++20.
static std::int16_t wrap16(std::int32_t v) { return static_cast<std::int16_t>(v); }

void put_pixel(std::uint8_t* buffer, std::int16_t x, std::int16_t y, std::uint8_t colour)
{
    if (x < 0 || y < 0 || x >= frame_width || y >= frame_height)
        return;
    buffer[y * frame_width + x] = colour;
}

// Glyphs wholly inside the frame are drawn a bitmap row at a time: the row's
// bits become a mask of whole bytes, and the frame's bytes under the cell are
// merged with the colour through it, eight at a time. Glyphs partly outside
// go pixel by pixel through put_pixel, which clips each pixel on its own.
// In the DOS build, on a 386 whose 32-bit registers make every step on such
// a mask several instructions, each set bit is found and stored by itself
// instead, the fewer instructions on glyphs as sparse as the scene's, and a
// glyph partly outside is drawn the same way from a copy of its bits with
// those of pixels outside cleared. All set exactly the same pixels; only set
// bits write.

namespace {

// Whether the span of size pixels from first misses 0 to limit - 1: it ends
// before 0 or starts at limit or later, one unsigned compare. A coordinate
// of 320 or more stays outside even where x + i wraps past 32,767 to
// -32,768, and a negative one cannot wrap. These tests, like draw_one, are
// always inlined: at -Os GCC would make them calls for every glyph.
[[gnu::always_inline]] inline bool misses(std::int16_t first, int size, int limit)
{
    return static_cast<std::uint16_t>(first + size - 1) >= limit + size - 1;
}

[[gnu::always_inline]] inline bool wholly_outside(std::int16_t x, std::int16_t y, int size)
{
    return misses(x, size, frame_width) || misses(y, size, frame_height);
}

[[gnu::always_inline]] inline bool wholly_inside(std::int16_t x, std::int16_t y, int size)
{
    return static_cast<std::uint16_t>(x) <= frame_width - size && static_cast<std::uint16_t>(y) <= frame_height - size;
}

// Bytes as one word. A freestanding build makes std::memcpy a call; the
// builtin becomes plain loads and stores.
inline void copy_bytes(void* to, const void* from, std::size_t size)
{
#if defined(__GNUC__)
    __builtin_memcpy(to, from, size);
#else
    std::memcpy(to, from, size);
#endif
}

// Two words of four rows, not one of eight, which 32-bit code copies
// through the stack first.
inline bool has_set_bit(const std::uint8_t* rows)
{
    std::uint32_t upper, lower;
    copy_bytes(&upper, rows, 4);
    copy_bytes(&lower, rows + 4, 4);
    return (upper | lower) != 0;
}

#if defined(INTRO_DOS)

// Four bitmap rows read as one little-endian word: bit b is row b / 8 of
// them, column 7 - b % 8, at this byte offset from the top left of a
// single-size cell, and at twice it in a doubled one.
struct offset_table {
    std::int16_t at[32];
};

constexpr offset_table bit_offsets = [] {
    offset_table t{};
    for (int b = 0; b < 32; ++b)
        t.at[b] = static_cast<std::int16_t>(b / 8 * frame_width + 7 - b % 8);
    return t;
}();

// Stores ink for every set bit of the eight rows into the cell whose top
// left is at address cell: one byte a bit at single size, with two-byte ink
// at double size the bit's 2x2 block. The address is a number, not a
// pointer, since a cell cut by the frame's top or left edge begins before
// the frame; only the bits of pixels inside are set then. Written out for
// the 386, where GCC's loop takes one to three instructions a bit more: bsf
// finds the lowest set bit and tells when none is left, btr clears it, and
// the two halves take turns in one register.
#define STORE_BITS(store, half_step)                                            \
    "bsfl %[bits], %[bit]\n\t"                                                  \
    "jz 2f\n"                                                                   \
    "1:\n\t"                                                                    \
    "btrl %[bit], %[bits]\n\t"                                                  \
    "movswl (%[offsets],%[bit],2), %[bit]\n\t" store "bsfl %[bits], %[bit]\n\t" \
    "jnz 1b\n"                                                                  \
    "2:\n\t"                                                                    \
    "xchgl %[bits], %[rest]\n\t"                                                \
    "addl $" half_step ", %[cell]\n\t"                                          \
    "bsfl %[bits], %[bit]\n\t"                                                  \
    "jnz 1b"

template <typename ink_type>
[[gnu::always_inline]] inline void store_bits(std::uintptr_t cell, const std::uint8_t* rows, ink_type ink)
{
    std::uint32_t bits, rest, bit;
    copy_bytes(&bits, rows, 4);
    copy_bytes(&rest, rows + 4, 4);
    static_assert(frame_width == 320, "the steps of four rows below");
    if constexpr (sizeof(ink) == 1)
        asm volatile(STORE_BITS("movb %b[ink], (%[cell],%[bit])\n\t", "1280")
                     : [bits] "+r"(bits), [rest] "+r"(rest), [bit] "=&r"(bit), [cell] "+r"(cell)
                     : [offsets] "r"(bit_offsets.at), [ink] "q"(ink)
                     : "cc", "memory");
    else
        asm volatile(STORE_BITS("movw %w[ink], (%[cell],%[bit],2)\n\t"
                                "movw %w[ink], 320(%[cell],%[bit],2)\n\t",
                                "2560")
                     : [bits] "+r"(bits), [rest] "+r"(rest), [bit] "=&r"(bit), [cell] "+r"(cell)
                     : [offsets] "r"(bit_offsets.at), [ink] "r"(ink)
                     : "cc", "memory");
}

#undef STORE_BITS

[[gnu::always_inline]] inline void draw_cell_double(std::uint8_t* cell, const std::uint8_t* rows, std::uint8_t colour)
{
    store_bits(reinterpret_cast<std::uintptr_t>(cell), rows, static_cast<std::uint16_t>(colour * 0x0101));
}

// A single-size cell within 16 pixels of the frame, where nothing wraps: a
// glyph not wholly outside, or a quarter of a doubled one. A cell not wholly
// inside is drawn from a copy of its rows that keeps only the bits of pixels
// inside, none for a quarter wholly outside.
void draw_shown_cell(std::uint8_t* buffer, const std::uint8_t* rows, std::int16_t x, std::int16_t y,
                     std::uint8_t colour)
{
    std::uint8_t kept[8];
    if (!wholly_inside(x, y, 8)) {
        // Bit 7 - i for column i, cut from the left or from the right.
        const std::uint32_t columns =
            x < 0 ? 0xffu >> -x : (0xffu << (x > frame_width - 8 ? x - (frame_width - 8) : 0)) & 0xff;
        for (int half = 0; half < 8; half += 4) {
            std::uint32_t word;
            copy_bytes(&word, rows + half, 4);
            word &= columns * 0x01010101u;
            copy_bytes(kept + half, &word, 4);
        }
        // The rows above the frame and those below it: up to 15 for a
        // quarter wholly outside, of which the first eight clear them all.
        for (int j = 0; j < -y; ++j)
            kept[j & 7] = 0;
        for (int j = frame_height - y; j < 8; ++j)
            kept[j & 7] = 0;
        rows = kept;
    }
    store_bits(reinterpret_cast<std::uintptr_t>(buffer) + y * frame_width + x, rows, colour);
}

// Each bit of a row twice, bit i at bits 2i and 2i + 1: the doubled row,
// its left half in the high byte.
inline std::uint32_t doubled_row(std::uint32_t bits)
{
    bits = (bits | bits << 4) & 0x0f0f;
    bits = (bits | bits << 2) & 0x3333;
    bits = (bits | bits << 1) & 0x5555;
    return bits * 3;
}

// A doubled glyph partly outside: its four 8x8 quarters, each drawn as a
// single-size cell, which keeps only its pixels inside the frame.
void draw_glyph_double_clipped(std::uint8_t* buffer, const std::uint8_t* rows, std::int16_t x, std::int16_t y,
                               std::uint8_t colour)
{
    // The left and the right half, every row twice.
    std::uint8_t halves[2][16];
    for (int j = 0; j < 8; ++j) {
        const std::uint32_t doubled = doubled_row(rows[j]);
        const auto left_rows = static_cast<std::uint16_t>((doubled >> 8) * 0x0101);
        const auto right_rows = static_cast<std::uint16_t>((doubled & 0xff) * 0x0101);
        copy_bytes(&halves[0][2 * j], &left_rows, 2);
        copy_bytes(&halves[1][2 * j], &right_rows, 2);
    }
    for (int k = 0; k < 4; ++k) {
        const int right = k & 1, lower = (k & 2) * 4;
        const auto qx = static_cast<std::int16_t>(x + 8 * right), qy = static_cast<std::int16_t>(y + lower);
        draw_shown_cell(buffer, halves[right] + lower, qx, qy, colour);
    }
}

// A glyph not wholly outside the frame.
template <int size>
[[gnu::always_inline]] inline void draw_shown(std::uint8_t* buffer, const std::uint8_t* rows, std::int16_t x,
                                              std::int16_t y, std::uint8_t colour)
{
    if (size == 8)
        draw_shown_cell(buffer, rows, x, y, colour);
    else if (wholly_inside(x, y, 16))
        draw_cell_double(buffer + y * frame_width + x, rows, colour);
    else
        draw_glyph_double_clipped(buffer, rows, x, y, colour);
}

#else

// A word whose byte i, in memory order, is 0xff where the bit for pixel i is
// set. select holds that bit in byte i; bits is copied into every byte, each
// byte keeps its own bit, and adding 0x7f carries a set one into the byte's
// top bit, which then becomes a whole byte. Computed, not looked up, so that
// the tables do not weigh on the DOS build.
constexpr std::uint64_t spread_mask(std::uint64_t bits, std::uint64_t select)
{
    const std::uint64_t kept = (bits * 0x0101010101010101ull) & select;
    return (((kept + 0x7f7f7f7f7f7f7f7full) & 0x8080808080808080ull) >> 7) * 0xff;
}

constexpr bool little_endian = std::endian::native == std::endian::little;

// Pixel i of a row shows bit 7 - i.
constexpr std::uint64_t single_mask(std::uint8_t bits)
{
    return spread_mask(bits, little_endian ? 0x0102040810204080ull : 0x8040201008040201ull);
}

// Pixels 2i and 2i + 1 of a doubled half row show bit 3 - i of a nibble.
constexpr std::uint64_t double_mask(std::uint8_t nibble)
{
    return spread_mask(nibble, little_endian ? 0x0101020204040808ull : 0x0808040402020101ull);
}

static_assert(single_mask(0x81) == 0xff000000000000ffull); // the same in either byte order
static_assert(single_mask(0x40) == (little_endian ? 0x000000000000ff00ull : 0x00ff000000000000ull));
static_assert(double_mask(0x8) == (little_endian ? 0x000000000000ffffull : 0xffff000000000000ull));

// Sets the eight bytes at p to ink where mask is 0xff, leaving the others.
inline void merge8(std::uint8_t* p, std::uint64_t mask, std::uint64_t ink)
{
    std::uint64_t old;
    copy_bytes(&old, p, 8);
    old = (old & ~mask) | (ink & mask);
    copy_bytes(p, &old, 8);
}

inline std::uint64_t ink_bytes(std::uint8_t colour) { return colour * 0x0101010101010101ull; }

void draw_cell(std::uint8_t* cell, const std::uint8_t* rows, std::uint8_t colour)
{
    const std::uint64_t ink = ink_bytes(colour);
    for (int j = 0; j < 8; ++j, cell += frame_width)
        if (rows[j])
            merge8(cell, single_mask(rows[j]), ink);
}

void draw_cell_double(std::uint8_t* cell, const std::uint8_t* rows, std::uint8_t colour)
{
    const std::uint64_t ink = ink_bytes(colour);
    for (int j = 0; j < 8; ++j, cell += 2 * frame_width) {
        const std::uint8_t bits = rows[j];
        if (!bits)
            continue;
        const std::uint64_t left = double_mask(static_cast<std::uint8_t>(bits >> 4));
        const std::uint64_t right = double_mask(bits & 0x0f);
        merge8(cell, left, ink);
        merge8(cell + 8, right, ink);
        merge8(cell + frame_width, left, ink);
        merge8(cell + frame_width + 8, right, ink);
    }
}

void draw_glyph_clipped(std::uint8_t* buffer, const std::uint8_t* rows, std::int16_t x, std::int16_t y,
                        std::uint8_t colour)
{
    for (int j = 0; j < 8; ++j) {
        const std::uint8_t bits = rows[j];
        for (int i = 0; i < 8; ++i)
            if (bits & (0x80 >> i))
                put_pixel(buffer, wrap16(x + i), wrap16(y + j), colour);
    }
}

void draw_glyph_double_clipped(std::uint8_t* buffer, const std::uint8_t* rows, std::int16_t x, std::int16_t y,
                               std::uint8_t colour)
{
    for (int j = 0; j < 8; ++j) {
        const std::uint8_t bits = rows[j];
        for (int i = 0; i < 8; ++i) {
            if (bits & (0x80 >> i)) {
                const std::int32_t left = x + 2 * i;
                const std::int32_t top = y + 2 * j;
                put_pixel(buffer, wrap16(left), wrap16(top), colour);
                put_pixel(buffer, wrap16(left + 1), wrap16(top), colour);
                put_pixel(buffer, wrap16(left + 1), wrap16(top + 1), colour);
                put_pixel(buffer, wrap16(left), wrap16(top + 1), colour);
            }
        }
    }
}

// A glyph not wholly outside the frame.
template <int size>
[[gnu::always_inline]] inline void draw_shown(std::uint8_t* buffer, const std::uint8_t* rows, std::int16_t x,
                                              std::int16_t y, std::uint8_t colour)
{
    if (wholly_inside(x, y, size))
        (size == 8 ? draw_cell : draw_cell_double)(buffer + y * frame_width + x, rows, colour);
    else
        (size == 8 ? draw_glyph_clipped : draw_glyph_double_clipped)(buffer, rows, x, y, colour);
}

#endif

// One glyph of the given size, 8 or 16 pixels, from its rows in the font.
template <int size>
[[gnu::always_inline]] inline void draw_one(std::uint8_t* buffer, const std::uint8_t* rows, std::int16_t x,
                                            std::int16_t y, std::uint8_t colour)
{
    if (!wholly_outside(x, y, size))
        draw_shown<size>(buffer, rows, x, y, colour);
    // Kept from the original: every set bit of a single-size glyph also
    // stores the colour into pixel (0, 0), on screen or not; with one colour
    // for all of them, once is the same.
    if (size == 8 && has_set_bit(rows))
        buffer[0] = colour;
}

} // namespace

void draw_glyph(std::uint8_t* buffer, std::uint8_t code, std::int16_t x, std::int16_t y, std::uint8_t colour)
{
    draw_one<8>(buffer, rom_font() + code * 8, x, y, colour);
}

void draw_glyph_double(std::uint8_t* buffer, std::uint8_t code, std::int16_t x, std::int16_t y, std::uint8_t colour)
{
    draw_one<16>(buffer, rom_font() + code * 8, x, y, colour);
}

template <int size>
static void draw_string(std::uint8_t* buffer, const char* text, std::int32_t x, std::int32_t y, std::int32_t colour)
{
    const std::int16_t row = wrap16(y);
    const auto ink = static_cast<std::uint8_t>(colour);
    const std::uint8_t* font = rom_font();
    // draw_one is inlined here, so that a glyph wholly outside the frame, as
    // most of a scrolling line's are, costs no more than its bounds test.
    // Only the low 16 bits of the running x matter, so an unsigned counter
    // that wraps gives the same columns as a wider one, without overflow.
    auto column = static_cast<std::uint32_t>(x);
    for (const char* p = text; *p != '\0'; ++p, column += 10)
        draw_one<size>(buffer, font + static_cast<std::uint8_t>(*p) * 8, static_cast<std::int16_t>(column), row, ink);
}

void draw_text(std::uint8_t* buffer, const char* text, std::int32_t x, std::int32_t y, std::int32_t colour)
{
    draw_string<8>(buffer, text, x, y, colour);
}

void draw_text_double(std::uint8_t* buffer, const char* text, std::int32_t x, std::int32_t y, std::int32_t colour)
{
    draw_string<16>(buffer, text, x, y, colour);
}
