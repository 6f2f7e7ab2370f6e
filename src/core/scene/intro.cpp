#include "core/scene/intro.h"

#include <cstdlib>
#include <cstring>

#include "core/platform.h"
#include "core/render/render.h"
#include "core/scene/scene.h"

// Entry i: red i >> 3, green and blue i >> 2, a ramp from black to light
// cyan. Filled when needed rather than kept as a table: the DOS build would
// carry its 768 bytes.
static void fill_ramp_palette(std::uint8_t* levels)
{
    for (int i = 0; i < 256; ++i) {
        levels[3 * i + 0] = static_cast<std::uint8_t>(i >> 3);
        levels[3 * i + 1] = static_cast<std::uint8_t>(i >> 2);
        levels[3 * i + 2] = static_cast<std::uint8_t>(i >> 2);
    }
}

static constexpr int bottom_band = frame_size - 2 * frame_width; // rows 198 and 199

// The one allocation, made on the first run and held until the process ends.
static std::uint8_t* work_buffer = nullptr;

void run_intro()
{
    if (work_buffer == nullptr)
        work_buffer = static_cast<std::uint8_t*>(std::malloc(frame_size));
    if (work_buffer == nullptr)
        return; // stop before the display has been touched

    set_display_mode(graphics_mode);
    std::uint8_t ramp_palette[256 * 3];
    fill_ramp_palette(ramp_palette);
    load_palette(ramp_palette);
    std::memset(work_buffer, 0, frame_size);

    while (!key_waiting()) {
        scene_draw(work_buffer);
        smear_decay(work_buffer);
        std::memset(work_buffer + bottom_band, 0, frame_size - bottom_band);
        present_frame(work_buffer);
        scene_advance();
    }

    read_key();
    set_display_mode(text_mode);
}
