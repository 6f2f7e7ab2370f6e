#include "core/render/render.h"

#include <bit>
#include <cstring>

#include "core/platform.h"

// Every coordinate the routines form is reduced to signed 16 bits before the
// bounds test, so positions wrap modulo 65,536. The conversion to int16_t is
// modular since C++20.
static std::int16_t wrap16(std::int32_t v)
{
    return static_cast<std::int16_t>(v);
}

void put_pixel(std::uint8_t* buffer, std::int16_t x, std::int16_t y, std::uint8_t colour)
{
    if (x < 0 || y < 0 || x >= frame_width || y >= frame_height)
        return;
    buffer[y * frame_width + x] = colour;
}

// Glyphs wholly inside the frame are drawn a bitmap row at a time: the row's
// bits become a mask of whole bytes, and the frame's bytes under the cell are
// merged with the colour through it, eight at a time. In the DOS build, on a
// 386 whose 32-bit registers make every step on such a mask several
// instructions, each set bit is stored by itself instead: the fewer
// instructions on glyphs as sparse as the scene's. Everything else goes pixel
// by pixel through put_pixel, which clips each pixel on its own. All set
// exactly the same pixels; only set bits write.

namespace {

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

// Eight bytes as one word. A freestanding build makes std::memcpy a call;
// the builtin becomes plain loads and stores.
inline void copy8(void* to, const void* from)
{
#if defined(__GNUC__)
    __builtin_memcpy(to, from, 8);
#else
    std::memcpy(to, from, 8);
#endif
}

// Sets the eight bytes at p to ink where mask is 0xff, leaving the others.
inline void merge8(std::uint8_t* p, std::uint64_t mask, std::uint64_t ink)
{
    std::uint64_t old;
    copy8(&old, p);
    old = (old & ~mask) | (ink & mask);
    copy8(p, &old);
}

inline std::uint64_t ink_bytes(std::uint8_t colour)
{
    return colour * 0x0101010101010101ull;
}

// Whether a cell of the given size at (x, y) misses the frame entirely. A
// coordinate of 320 or more stays outside even where x + i wraps past
// 32,767 to -32,768, and a negative one cannot wrap.
inline bool wholly_outside(std::int16_t x, std::int16_t y, int size)
{
    return x >= frame_width || x <= -size || y >= frame_height || y <= -size;
}

inline bool wholly_inside(std::int16_t x, std::int16_t y, int size)
{
    return x >= 0 && x <= frame_width - size && y >= 0 && y <= frame_height - size;
}

bool has_set_bit(const std::uint8_t* rows)
{
    std::uint64_t all;
    copy8(&all, rows);
    return all != 0;
}

void draw_glyph_clipped(std::uint8_t* buffer, const std::uint8_t* rows, std::int16_t x, std::int16_t y, std::uint8_t colour)
{
    for (int j = 0; j < 8; ++j) {
        const std::uint8_t bits = rows[j];
        for (int i = 0; i < 8; ++i) {
            if (bits & (0x80 >> i)) {
                // Kept from the original: each set bit also lands on pixel (0, 0).
                buffer[0] = colour;
                put_pixel(buffer, wrap16(x + i), wrap16(y + j), colour);
            }
        }
    }
}

void draw_glyph_double_clipped(std::uint8_t* buffer, const std::uint8_t* rows, std::int16_t x, std::int16_t y, std::uint8_t colour)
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

#if defined(INTRO_DOS)

// The rows of a glyph from the cell's top left corner, row_step bytes apart;
// every set bit stores the colour once, or doubled twice across on this row
// and the one below.
template <typename ink_type>
void draw_inside(std::uint8_t* cell, const std::uint8_t* rows, std::uint8_t colour, int row_step)
{
    const auto ink = static_cast<ink_type>(colour * (sizeof(ink_type) == 1 ? 0x01 : 0x0101));
    for (int j = 0; j < 8; ++j, cell += row_step) {
        std::uint8_t* p = cell;
        for (std::uint8_t bits = rows[j]; bits != 0; bits = static_cast<std::uint8_t>(bits << 1), p += sizeof(ink)) {
            if (bits & 0x80) {
                __builtin_memcpy(p, &ink, sizeof(ink));
                if (sizeof(ink) == 2)
                    __builtin_memcpy(p + frame_width, &ink, sizeof(ink));
            }
        }
    }
}

void draw_cell(std::uint8_t* cell, const std::uint8_t* rows, std::uint8_t colour)
{
    draw_inside<std::uint8_t>(cell, rows, colour, frame_width);
}

void draw_cell_double(std::uint8_t* cell, const std::uint8_t* rows, std::uint8_t colour)
{
    draw_inside<std::uint16_t>(cell, rows, colour, 2 * frame_width);
}

#else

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

#endif

} // namespace

void draw_glyph(std::uint8_t* buffer, std::uint8_t code, std::int16_t x, std::int16_t y, std::uint8_t colour)
{
    const std::uint8_t* rows = rom_font() + code * 8;
    if (wholly_inside(x, y, 8)) {
        draw_cell(buffer + y * frame_width + x, rows, colour);
    } else if (!wholly_outside(x, y, 8)) {
        draw_glyph_clipped(buffer, rows, x, y, colour);
        return;
    }
    // Every set bit also stores the colour into pixel (0, 0), on screen or
    // not; with one colour for all of them, once is the same.
    if (has_set_bit(rows))
        buffer[0] = colour;
}

void draw_glyph_double(std::uint8_t* buffer, std::uint8_t code, std::int16_t x, std::int16_t y, std::uint8_t colour)
{
    const std::uint8_t* rows = rom_font() + code * 8;
    if (wholly_inside(x, y, 16)) {
        draw_cell_double(buffer + y * frame_width + x, rows, colour);
    } else if (!wholly_outside(x, y, 16)) {
        draw_glyph_double_clipped(buffer, rows, x, y, colour);
    }
}

using glyph_routine = void (*)(std::uint8_t*, std::uint8_t, std::int16_t, std::int16_t, std::uint8_t);

template <glyph_routine draw>
static void draw_string(std::uint8_t* buffer, const char* text, std::int32_t x, std::int32_t y, std::int32_t colour)
{
    const std::int16_t row = wrap16(y);
    const auto ink = static_cast<std::uint8_t>(colour);
    // Only the low 16 bits of the running x matter, so an unsigned counter
    // that wraps gives the same columns as a wider one, without overflow.
    auto column = static_cast<std::uint32_t>(x);
    for (const char* p = text; *p != '\0'; ++p, column += 10)
        draw(buffer, static_cast<std::uint8_t>(*p), static_cast<std::int16_t>(column), row, ink);
}

void draw_text(std::uint8_t* buffer, const char* text, std::int32_t x, std::int32_t y, std::int32_t colour)
{
    draw_string<draw_glyph>(buffer, text, x, y, colour);
}

void draw_text_double(std::uint8_t* buffer, const char* text, std::int32_t x, std::int32_t y, std::int32_t colour)
{
    draw_string<draw_glyph_double>(buffer, text, x, y, colour);
}
