// The filter's forms and the frame's work, COUNT times over, for an
// instruction counter that runs it twice (scripts/arm-bench.sh): with COUNT
// and with 2 x COUNT, so that the difference is COUNT passes or frames and
// the start-up, the same in both runs, drops out.
//
// Usage: filter_instructions           lists what it runs, one name a line
//        filter_instructions NAME COUNT
//   NAME: plain, chosen (what smear_decay() takes), a form of the table
//   whose processor support is here, or frame: the frame loop's work without
//   the display (the scene's lines, the chosen pass, the bottom band).
// Everything starts from the frame loop's buffer at frame 500, where both
// doubled lines cross the screen, as the benchmarks do.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/platform.h"
#include "core/render/render.h"
#include "core/render/smear_decay_form_table.h"
#include "core/scene/scene.h"

namespace {

constexpr long warm_frames = 500;
constexpr int bottom_band = frame_size - 2 * frame_width;

std::uint8_t buffer[frame_size];

void frame_work(std::uint8_t* f)
{
    scene_draw(f);
    smear_decay(f);
    std::memset(f + bottom_band, 0, frame_size - bottom_band);
    scene_advance();
}

using routine = void (*)(std::uint8_t*);

// The routine named, or nullptr where there is none or this processor
// cannot run it.
routine named(const char* name)
{
    if (std::strcmp(name, "plain") == 0)
        return smear_decay_plain;
    if (std::strcmp(name, "chosen") == 0)
        return smear_decay;
    if (std::strcmp(name, "frame") == 0)
        return frame_work;
    for (const smear_decay_form& form : smear_decay_forms)
        if (std::strcmp(name, form.name) == 0)
            return form.runs_here() ? form.pass : nullptr;
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 1) {
        std::printf("plain\n");
        for (const smear_decay_form& form : smear_decay_forms)
            if (form.runs_here())
                std::printf("%s\n", form.name);
        std::printf("chosen\nframe\n");
        return 0;
    }
    const routine run = argc == 3 ? named(argv[1]) : nullptr;
    if (run == nullptr) {
        std::fprintf(stderr, "usage: filter_instructions [NAME COUNT]; NAME as listed without arguments\n");
        return 2;
    }
    for (long n = 0; n < warm_frames; ++n)
        frame_work(buffer);
    const long count = std::atol(argv[2]);
    for (long n = 0; n < count; ++n)
        run(buffer);
    // The buffer's sum, so that the passes are not left out as unused.
    unsigned sum = 0;
    for (std::uint8_t byte : buffer)
        sum = sum * 31 + byte;
    std::printf("%08x\n", sum);
    return 0;
}
