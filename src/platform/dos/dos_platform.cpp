// The DOS platform of the intro's 32-bit module: the module's entry, which the
// loader calls in flat protected mode, and the five operations over the BIOS,
// the VGA and DOS. The first megabyte lies at its physical addresses.
//   set_display_mode  BIOS INT 10h, AH = 00h, with the mode in AL
//   load_palette      the VGA DAC: index 0 to port 3C8h, then the 768 levels
//                     to port 3C9h
//   present_frame     one string copy to the display window at A0000h
//                     (frame_copy.h)
//   key_waiting       DOS INT 21h, AH = 0Bh: is a character waiting?
//   read_key          DOS INT 21h, AH = 08h: one character, no echo
//   rom_font          the ROM's 8x8 table at F000:FA6E
#include <cstddef>
#include <cstdint>

#include "core/platform.h"
#include "core/render/render.h"
#include "core/scene/intro.h"
#include "frame_copy.h"
#include "heap.h"

namespace {

// The loader's way to the BIOS and DOS: it switches back to real mode, issues
// INT number with AX = ax and interrupts enabled, so that pending timer and
// keyboard interrupts run, and comes back with the AX that the call leaves.
using real_mode_interrupt = std::uint32_t (*)(std::uint32_t number, std::uint32_t ax);

constexpr std::uint32_t bios_video = 0x10;
constexpr std::uint32_t dos = 0x21;

// 53-bit precision, round to nearest, every exception masked: the scene's
// arithmetic is IEEE double.
constexpr std::uint16_t x87_control = 0x027f;

constexpr std::uint16_t dac_write_index = 0x3c8;
constexpr std::uint16_t dac_data = 0x3c9;

constexpr std::uintptr_t vga_window = 0xa0000;
constexpr std::uintptr_t rom_font_address = 0xffa6e; // F000:FA6E

real_mode_interrupt interrupt_in_real_mode;

} // namespace

extern "C" void dos_main(real_mode_interrupt interrupt, std::uint8_t* heap)
{
    asm volatile("fninit\n\tfldcw %0" : : "m"(x87_control));
    interrupt_in_real_mode = interrupt;
    heap_block = heap;
    run_intro();
}

void set_display_mode(std::uint8_t mode)
{
    interrupt_in_real_mode(bios_video, mode); // AH = 00h: set video mode
}

void load_palette(const std::uint8_t* levels)
{
    // Index 0, then red, green and blue of every entry in a row: the DAC moves
    // to the next entry after every third byte.
    std::uint32_t count = 256 * 3;
    asm volatile("outb %%al, %%dx" : : "a"(std::uint8_t{0}), "d"(dac_write_index));
    asm volatile("rep outsb" : "+S"(levels), "+c"(count) : "d"(dac_data) : "memory");
}

void present_frame(const std::uint8_t* frame) { copy_frame(reinterpret_cast<void*>(vga_window), frame); }

bool key_waiting()
{
    // AH = 0Bh: AL = FFh if a character is waiting on the standard input.
    return (interrupt_in_real_mode(dos, 0x0b00) & 0xff) == 0xff;
}

void read_key()
{
    interrupt_in_real_mode(dos, 0x0800); // AH = 08h: one character, no echo
}

const std::uint8_t* rom_font() { return reinterpret_cast<const std::uint8_t*>(rom_font_address); }
