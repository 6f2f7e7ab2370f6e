// The desktop's enlargement alone, for counting its instructions a frame
// (make arm-bench, scripts/arm-bench.sh): run with two numbers of frames and
// take the difference. Without arguments it names the screen sizes to count,
// one a line: full screen on each, letterboxed as intro does, and 1600x1200
// a 4:3 screen. With a size and a count it enlarges that many frames for
// that screen and prints the picture's size and a digest of the screen's
// bytes, the same in every build.
//
//   enlarge_instructions [WIDTHxHEIGHT FRAMES]
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/platform.h"
#include "enlarge.h"
#include "host/letterbox.h"

int main(int argc, char** argv)
{
    if (argc == 1) {
        for (const char* size : {"1280x1024", "1920x1080", "3840x2160", "1600x1200"})
            std::printf("%s\n", size);
        return 0;
    }
    int screen_width = 0, screen_height = 0;
    long frames = -1;
    if (argc != 3 || std::sscanf(argv[1], "%dx%d", &screen_width, &screen_height) != 2 ||
        std::sscanf(argv[2], "%ld", &frames) != 1 || screen_width < 1 || screen_height < 1 || frames < 0) {
        std::fprintf(stderr, "usage: enlarge_instructions [WIDTHxHEIGHT FRAMES]\n");
        return 2;
    }
    const screen_rect place = fit_picture(screen_width, screen_height);

    // Every pixel differs from its neighbours in each channel.
    std::vector<std::uint32_t> pixels(frame_size);
    std::uint32_t state = 12345;
    for (std::uint32_t& p : pixels) {
        state = state * 1103515245u + 12345u;
        p = 0xff000000u | (state >> 8 & 0xffffffu);
    }

    enlargement plan{};
    plan_enlargement(plan, place.width, place.height);
    const int pitch = screen_width * 4;
    std::vector<std::uint8_t> screen(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(screen_height));
    std::uint8_t* corner = screen.data() + static_cast<std::ptrdiff_t>(place.y) * pitch + place.x * 4;
    for (long n = 0; n < frames; ++n)
        enlarge(plan, pixels.data(), corner, pitch);

    std::uint32_t digest = 2166136261u; // FNV-1a
    for (std::uint8_t byte : screen)
        digest = (digest ^ byte) * 16777619u;
    std::printf("%dx%d picture %dx%d digest %08x\n", screen_width, screen_height, place.width, place.height, digest);
}
