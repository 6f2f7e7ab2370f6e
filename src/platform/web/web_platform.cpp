// The five platform operations on a web page. The frame is turned into RGBA
// through the palette here and handed, through page.js, to the page's script
// (screen.js), which enlarges it onto a canvas. A page must never block, so present_frame gives
// the browser its turn by waiting for animation frames: Asyncify unwinds the
// frame loop to the browser there and rewinds it on the next animation frame,
// which leaves the core's loop as it is on every platform.
//
//   set_display_mode  tells the page whether the picture or the end text shows
//   load_palette      the levels become RGBA words (host/palette.h)
//   present_frame     the newest frame that is due goes to the page's canvas,
//                     then the browser has its turn until the next is due
//   key_waiting       whether the page has counted a key that ends it
//                     (host/key_rule.h)
//   read_key          takes one of those keys
//   rom_font          the program's font (host/rom_font.cpp)
//
// Pacing is the desktop program's (frame_clock.h): frame n is due at
// start + n / 70.086 s. Each animation frame runs the loop up to the newest
// frame that is due and shows that one; a schedule more than a quarter of a
// second behind (a hidden tab, a stall) starts again from now.
#include <emscripten.h>

#include <cstddef>
#include <cstdint>

#include "core/platform.h"
#include "host/frame_clock.h"
#include "host/letterbox.h"
#include "host/palette.h"
#include "web_page.h"

namespace {

constexpr std::uint64_t ticks_per_second = 1'000'000; // microseconds

std::uint32_t colours[256]; // RGBA bytes, red first in memory
std::uint32_t pixels[frame_size];
frame_deadline deadline;
bool pacing_started = false;
int frames_presented = 0;
alignas(8) unsigned char unwind_room[4096]; // where Asyncify keeps main's state while the browser has its turn

std::uint64_t ticks_now() { return static_cast<std::uint64_t>(emscripten_get_now() * 1000.0); }

} // namespace

void set_display_mode(std::uint8_t mode) { page_set_mode(mode == graphics_mode); }

void load_palette(const std::uint8_t* levels) { palette_to_rgba(levels, colours); }

void present_frame(const std::uint8_t* frame)
{
    const int number = frames_presented++;
    const std::uint64_t now = ticks_now();
    if (!pacing_started) {
        deadline = {now, 0};
        pacing_started = true;
    }
    // This frame was due at the deadline; from here on it is the next one's.
    advance_deadline(deadline, ticks_per_second);
    if (ticks_until_due(deadline, now, ticks_per_second) == 0)
        return; // a newer frame is due already: only the newest is shown
    frame_to_argb(frame, colours, pixels);
    page_show_frame(pixels, number);
    do
        page_wait_for_animation_frame(unwind_room, sizeof unwind_room);
    while (ticks_until_due(deadline, ticks_now(), ticks_per_second) > 0);
}

bool key_waiting() { return page_keys_waiting() != 0; }

// The loop reads only after key_waiting() said yes, so there is always a key
// here and no reason to wait.
void read_key() { page_take_key(); }

// What the program allocates, the frame buffer (core/scene/intro.cpp) and
// the list of key names (host/key_rule.cpp), each once and held to the end,
// comes from a block of its own, handed out in order: the page links no
// allocator (-sMALLOC=none), which would take 1.3 KB of it for that.
extern "C" void* malloc(std::size_t size)
{
    alignas(16) static std::uint8_t block[frame_size + 16384];
    static std::size_t used = 0;
    if (size > sizeof block - used)
        return nullptr;
    size = (size + 15) & ~std::size_t{15}; // the block's size is a multiple of 16
    if (size > sizeof block - used)
        return nullptr;
    used += size;
    return block + used - size;
}

extern "C" void free(void*) {}

// For the page's script: where the picture goes in a window of width x height
// device pixels, and the whole-number factors of the first enlargement step,
// by the desktop program's rules (letterbox.h): x, y, width, height, factor
// across, factor down.
extern "C" EMSCRIPTEN_KEEPALIVE const int* page_layout(int width, int height)
{
    static int layout[6];
    const screen_rect place = fit_picture(width, height);
    const scale_factors factors = prescale_factors(place.width, place.height);
    layout[0] = place.x;
    layout[1] = place.y;
    layout[2] = place.width;
    layout[3] = place.height;
    layout[4] = factors.x;
    layout[5] = factors.y;
    return layout;
}
