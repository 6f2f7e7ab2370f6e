// The core run on a platform that writes what it is given to a file, built
// twice from the same sources: natively and to WebAssembly for node. The web
// tests run both and compare their files byte for byte; the benchmark times
// both.
//
//   core_probe frames SKIP COUNT FILE   the phase moved on SKIP steps, then
//       one run of the frame loop for COUNT frames: the palette it loads
//       (768 levels), then every frame presented (64,000 indices)
//   core_probe rgb SKIP COUNT FILE      the same frames as RGB through the
//       platforms' palette conversion (192,000 bytes each), palette left out
//   core_probe filter FILE              one filter pass over each of a set of
//       frames, and many passes in a row over one, every result
//   core_probe bench FRAMES PASSES      microseconds per frame of the loop and
//       per filter pass
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/platform.h"
#include "core/render/render.h"
#include "core/scene/intro.h"
#include "core/scene/scene.h"
#include "host/palette.h"

namespace {

std::FILE* out = nullptr;
long frames_wanted = 0;
long frames_presented = 0;
bool as_rgb = false;
std::uint8_t rgb_table[768];
std::uint8_t rgb_frame[frame_size * 3];

void write(const void* data, std::size_t size)
{
    if (out != nullptr && std::fwrite(data, 1, size, out) != size) {
        std::perror("core_probe: write");
        std::exit(1);
    }
}

void open_output(const char* path)
{
    out = std::fopen(path, "wb");
    if (out == nullptr) {
        std::perror(path);
        std::exit(1);
    }
}

void close_output()
{
    if (std::fclose(out) != 0) {
        std::perror("core_probe: close");
        std::exit(1);
    }
}

// Frames for the filter: some plain, the rest from a fixed xorshift stream.
void fill_vector(std::uint8_t* f, int which)
{
    std::uint32_t state = 0x9e3779b9u * static_cast<std::uint32_t>(which + 1);
    for (int i = 0; i < frame_size; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        switch (which) {
        case 0: f[i] = 0; break;
        case 1: f[i] = 255; break;
        case 2: f[i] = static_cast<std::uint8_t>(i); break;
        case 3: f[i] = static_cast<std::uint8_t>((i / frame_width + i) & 1 ? 255 : 0); break;
        default: f[i] = static_cast<std::uint8_t>(state >> 24); break;
        }
    }
}

void run_filter()
{
    static std::uint8_t f[frame_size];
    for (int which = 0; which < 12; ++which) {
        fill_vector(f, which);
        smear_decay(f);
        write(f, sizeof f);
    }
    fill_vector(f, 4);
    for (int pass = 0; pass < 200; ++pass) {
        smear_decay(f);
        write(f, sizeof f);
    }
}

double seconds_now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void run_bench(long frames, int passes)
{
    frames_wanted = frames;
    double start = seconds_now();
    run_intro();
    const double per_frame = (seconds_now() - start) / static_cast<double>(frames) * 1e6;
    static std::uint8_t f[frame_size];
    fill_vector(f, 4);
    start = seconds_now();
    for (int pass = 0; pass < passes; ++pass)
        smear_decay(f);
    const double per_pass = (seconds_now() - start) / passes * 1e6;
    std::printf("frame %.2f us (%.0f frames a second), filter pass %.2f us (checksum %u)\n", per_frame, 1e6 / per_frame,
                per_pass, static_cast<unsigned>(f[frame_size / 2]));
}

[[noreturn]] void usage()
{
    std::fputs("usage: core_probe frames|rgb SKIP COUNT FILE | filter FILE | bench FRAMES PASSES\n", stderr);
    std::exit(2);
}

} // namespace

void set_display_mode(std::uint8_t) {}

void load_palette(const std::uint8_t* levels)
{
    palette_to_rgb24(levels, rgb_table);
    if (!as_rgb)
        write(levels, 768);
}

void present_frame(const std::uint8_t* frame)
{
    ++frames_presented;
    if (as_rgb) {
        frame_to_rgb24(frame, rgb_table, rgb_frame);
        write(rgb_frame, sizeof rgb_frame);
    } else {
        write(frame, frame_size);
    }
}

bool key_waiting() { return frames_presented >= frames_wanted; }

void read_key() {}

int main(int argc, char** argv)
{
    if (argc < 2)
        usage();
    const char* mode = argv[1];
    if ((std::strcmp(mode, "frames") == 0 || std::strcmp(mode, "rgb") == 0) && argc == 5) {
        as_rgb = mode[0] == 'r';
        const long skip = std::atol(argv[2]);
        frames_wanted = std::atol(argv[3]);
        open_output(argv[4]);
        for (long n = 0; n < skip; ++n)
            scene_advance();
        run_intro();
        close_output();
    } else if (std::strcmp(mode, "filter") == 0 && argc == 3) {
        open_output(argv[2]);
        run_filter();
        close_output();
    } else if (std::strcmp(mode, "bench") == 0 && argc == 4) {
        run_bench(std::atol(argv[2]), std::atoi(argv[3]));
    } else {
        usage();
    }
    return 0;
}
