// The DOS module's frame loop without the machine: the core's sources built
// with the module's flags, run as a 32-bit Linux program on a platform that
// presents as the DOS platform does (frame_copy.h) to memory of its own, with
// the module's malloc (heap.cpp), memset, memcpy and x87 sine (runtime.cpp). Under callgrind
// its instructions a frame are those INTRO.COM runs in DOSBox, whose normal
// core counts about a cycle for each (scripts/dos-instructions.sh).
//   set_display_mode, load_palette   nothing: there is no display
//   present_frame                    the module's copy, to memory
//   key_waiting                      true once FRAMES frames are presented
//   read_key                         nothing
//   rom_font                         the program's font
//
// Usage: frame_instructions [FRAMES]   (default 2000; prints a digest of the
// last frame, so that the serial and the SWAR build can be compared)
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/platform.h"
#include "core/scene/intro.h"
#include "platform/dos/frame_copy.h"
#include "platform/dos/heap.h"

namespace {

std::uint8_t heap[DOS_HEAP_BYTES]; // what the loader takes from DOS
std::uint8_t display[frame_size];
long frames_wanted = 2000;
long frames_presented = 0;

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

void set_display_mode(std::uint8_t) {}
void load_palette(const std::uint8_t*) {}
void read_key() {}

__attribute__((noinline)) void present_frame(const std::uint8_t* frame)
{
    copy_frame(display, frame);
    ++frames_presented;
}

bool key_waiting() { return frames_presented >= frames_wanted; }

int main(int argc, char** argv)
{
    if (argc > 1)
        frames_wanted = std::atol(argv[1]);
    heap_block = heap;
    run_intro();
    std::printf("%08x\n", digest(display));
}
