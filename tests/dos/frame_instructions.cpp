// The DOS module's frame loop without the machine: the core's sources built
// with the module's flags, as a 32-bit Linux program, with the DOS platform's
// sine, band fill and copy to the display. Under callgrind its instructions a
// frame are those INTRO.COM runs in DOSBox, whose normal core counts about a
// cycle for each (scripts/dos-instructions.sh).
//
// Usage: frame_instructions [FRAMES]   (default 2000; prints a digest of the
// last frame, so that the serial and the SWAR build can be compared)
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "render.h"
#include "scene.h"

namespace {

std::uint8_t work_buffer[frame_size];
std::uint8_t display[frame_size];

constexpr int bottom_band = frame_size - 2 * frame_width;

// As runtime.cpp's memset and dos_platform.cpp's present_frame do it.
__attribute__((noinline)) void fill_bottom_band(std::uint8_t* buffer)
{
    void* band = buffer + bottom_band;
    std::uint32_t size = frame_size - bottom_band;
    asm volatile("rep stosb" : "+D"(band), "+c"(size) : "a"(0) : "memory");
}

__attribute__((noinline)) void copy_to_display(const std::uint8_t* frame)
{
    void* window = display;
    std::uint32_t dwords = frame_size / 4;
    asm volatile("rep movsl" : "+S"(frame), "+D"(window), "+c"(dwords) : : "memory");
}

// Not a part of the frame: in a function of its own, so that its
// instructions are not counted with the loop's.
__attribute__((noinline)) std::uint32_t digest(const std::uint8_t* frame)
{
    std::uint32_t sum = 0;
    for (int i = 0; i < frame_size; ++i)
        sum = sum * 31 + frame[i];
    return sum;
}

} // namespace

// The x87's sine, as the module's runtime has it.
extern "C" double sin(double x) noexcept
{
    double result;
    asm("fldl %1\n\tfsin\n\tfstpl %0" : "=m"(result) : "m"(x));
    return result;
}

int main(int argc, char** argv)
{
    const long frames = argc > 1 ? std::atol(argv[1]) : 2000;
    for (long n = 0; n < frames; ++n) {
        scene_draw(work_buffer);
        smear_decay(work_buffer);
        fill_bottom_band(work_buffer);
        copy_to_display(work_buffer);
        scene_advance();
    }
    std::printf("%08x\n", digest(display));
}
