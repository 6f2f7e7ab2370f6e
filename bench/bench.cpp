// The frame's work, timed piece by piece and side by side: the forms of the
// filter, the two-instruction dependence chain they stand against, the text,
// the palette conversions (to 32-bit pixels for the desktop, to 24-bit RGB for
// the capture) and one whole frame without the display, each next to the
// plain way of doing it. After the usual output a table gives every
// median as time per call and against one plain filter pass.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/platform.h"
#include "core/render/render.h"
#include "core/render/smear_decay_form_table.h"
#include "core/scene/scene.h"
#include "host/palette.h"
#include "ramp_palette.h"

namespace {

using frame = std::vector<std::uint8_t>;

constexpr int bottom_band = frame_size - 2 * frame_width;
constexpr int pass_bytes = frame_size - 2 * frame_width; // 63,360 bytes rewritten

// The scene is held at this frame, where both doubled lines cross the
// screen; the frame loop would move it on, but then a long run would time
// an empty screen.
constexpr long scene_frame = 500;

// The frame loop's buffer after a few hundred frames, as it looks on screen.
const frame& warm_buffer()
{
    static const frame buffer = [] {
        frame f(frame_size, 0);
        for (long n = 0; n < scene_frame; ++n) {
            scene_draw(f.data());
            smear_decay(f.data());
            std::memset(f.data() + bottom_band, 0, frame_size - bottom_band);
            scene_advance();
        }
        return f;
    }();
    return buffer;
}

const std::uint32_t* ramp_argb()
{
    static const auto table = [] {
        const std::uint8_t* levels = ramp_levels.data();
        std::vector<std::uint32_t> argb(256);
        palette_to_argb(levels, argb.data());
        return argb;
    }();
    return table.data();
}

// The conversion as one would first write it.
void naive_frame_to_argb(const std::uint8_t* frame_indices, const std::uint32_t* table, std::uint32_t* pixels)
{
    for (int i = 0; i < frame_size; ++i)
        pixels[i] = table[frame_indices[i]];
}

const std::uint8_t* ramp_rgb24()
{
    static const auto table = [] {
        const std::uint8_t* levels = ramp_levels.data();
        std::vector<std::uint8_t> rgb(768);
        palette_to_rgb24(levels, rgb.data());
        return rgb;
    }();
    return table.data();
}

void naive_frame_to_rgb24(const std::uint8_t* frame_indices, const std::uint8_t* table, std::uint8_t* pixels)
{
    for (int i = 0; i < frame_size; ++i) {
        const std::uint8_t* entry = table + 3 * frame_indices[i];
        pixels[3 * i + 0] = entry[0];
        pixels[3 * i + 1] = entry[1];
        pixels[3 * i + 2] = entry[2];
    }
}

// The scene's four lines drawn pixel by pixel through put_pixel, every
// pixel clipped on its own: the drawing as first written.
void per_pixel_text(std::uint8_t* buffer, const char* text, std::int32_t x, std::int32_t y, bool doubled)
{
    const auto row = static_cast<std::int16_t>(y);
    for (const char* p = text; *p != '\0'; ++p, x += 10) {
        const std::uint8_t* glyph = rom_font() + static_cast<std::uint8_t>(*p) * 8;
        const auto left = static_cast<std::int16_t>(x);
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i) {
                if (!(glyph[j] & (0x80 >> i)))
                    continue;
                if (!doubled) {
                    buffer[0] = 255;
                    put_pixel(buffer, static_cast<std::int16_t>(left + i), static_cast<std::int16_t>(row + j), 255);
                    continue;
                }
                const auto bx = static_cast<std::int16_t>(left + 2 * i), by = static_cast<std::int16_t>(row + 2 * j);
                put_pixel(buffer, bx, by, 255);
                put_pixel(buffer, static_cast<std::int16_t>(bx + 1), by, 255);
                put_pixel(buffer, static_cast<std::int16_t>(bx + 1), static_cast<std::int16_t>(by + 1), 255);
                put_pixel(buffer, bx, static_cast<std::int16_t>(by + 1), 255);
            }
    }
}

void per_pixel_scene(std::uint8_t* buffer)
{
    static const double phase = [] {
        float p = 0.0f;
        for (long n = 0; n < scene_frame; ++n)
            p = static_cast<float>(static_cast<double>(p) + 0.01);
        return static_cast<double>(p);
    }();
    const double t = 100.0 * std::sin(phase);
    per_pixel_text(buffer, "Tarvem Olisk", 10, static_cast<std::int32_t>(160.0 + t), false);
    per_pixel_text(buffer, "Velna, te quiero aunque no te lo creas...", static_cast<std::int32_t>(phase * 30.0 - 200.0),
                   100, true);
    per_pixel_text(buffer, "V e n d i m a r  o s  p l e n k e t", static_cast<std::int32_t>(phase * -30.0), 10, true);
    per_pixel_text(buffer, "ek & dolpa", 120, static_cast<std::int32_t>(160.0 - t), false);
}

template <void (*pass)(std::uint8_t*)>
void filter(benchmark::State& state)
{
    frame f = warm_buffer();
    for (auto _ : state) {
        pass(f.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * pass_bytes);
}

using repairs_routine = int (*)(std::uint8_t*, bool);

// The form with its bookkeeping exposed of a pass that guesses and repairs,
// or nullptr.
repairs_routine repairs_of(void (*pass)(std::uint8_t*))
{
#if defined(SMEAR_DECAY_HAS_AVX2)
    if (pass == smear_decay_avx2)
        return smear_decay_avx2_repairs;
    if (pass == smear_decay_sse41)
        return smear_decay_sse41_repairs;
#endif
#if defined(SMEAR_DECAY_HAS_NEON)
    if (pass == smear_decay_neon)
        return smear_decay_neon_repairs;
#endif
    (void)pass;
    return nullptr;
}

// A form of the table; for the passes that guess, how many of their chunks
// a pass repairs on this buffer as well.
void table_filter(benchmark::State& state, const smear_decay_form& form)
{
    if (!form.runs_here()) {
        state.SkipWithError("this processor cannot run this form");
        return;
    }
    if (const repairs_routine checked = repairs_of(form.pass)) {
        frame f = warm_buffer();
        long repaired = 0;
        const int sample = 200;
        for (int n = 0; n < sample; ++n)
            repaired += checked(f.data(), false);
        state.counters["repaired/pass"] = static_cast<double>(repaired) / sample;
    }
    frame f = warm_buffer();
    for (auto _ : state) {
        form.pass(f.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * pass_bytes);
}

// Registered here, between the plain form and the chosen one, in the order
// of the table.
bool register_table_filters()
{
    for (const smear_decay_form& form : smear_decay_forms)
        benchmark::RegisterBenchmark(("filter/" + std::string(form.name)).c_str(), table_filter, form)
            ->Unit(benchmark::kMicrosecond);
    return true;
}

// The floor of a serial pass: 63,360 steps of one shift and one addition,
// each on the result of the one before, and nothing else.
void dependence_chain(benchmark::State& state)
{
    std::uint32_t chain = 1;
    const std::uint32_t addend = 0x9e3779b9u;
    for (auto _ : state) {
        for (int i = 0; i < pass_bytes; i += 8) {
#if defined(__x86_64__) && defined(__GNUC__)
            asm("shrl $2, %0\n\taddl %1, %0\n\t"
                "shrl $2, %0\n\taddl %1, %0\n\t"
                "shrl $2, %0\n\taddl %1, %0\n\t"
                "shrl $2, %0\n\taddl %1, %0\n\t"
                "shrl $2, %0\n\taddl %1, %0\n\t"
                "shrl $2, %0\n\taddl %1, %0\n\t"
                "shrl $2, %0\n\taddl %1, %0\n\t"
                "shrl $2, %0\n\taddl %1, %0"
                : "+r"(chain)
                : "r"(addend));
#else
            for (int k = 0; k < 8; ++k)
                chain = (chain >> 2) + addend;
#endif
        }
        benchmark::DoNotOptimize(chain);
    }
}

void text(benchmark::State& state)
{
    frame f = warm_buffer();
    for (auto _ : state) {
        scene_draw(f.data());
        benchmark::ClobberMemory();
    }
}

void text_per_pixel(benchmark::State& state)
{
    frame f = warm_buffer();
    for (auto _ : state) {
        per_pixel_scene(f.data());
        benchmark::ClobberMemory();
    }
}

template <void (*convert)(const std::uint8_t*, const std::uint32_t*, std::uint32_t*)>
void conversion(benchmark::State& state)
{
    const frame f = warm_buffer();
    std::vector<std::uint32_t> pixels(frame_size);
    for (auto _ : state) {
        convert(f.data(), ramp_argb(), pixels.data());
        benchmark::ClobberMemory();
    }
}

template <void (*convert)(const std::uint8_t*, const std::uint8_t*, std::uint8_t*)>
void rgb24_conversion(benchmark::State& state)
{
    const frame f = warm_buffer();
    std::vector<std::uint8_t> pixels(3 * frame_size);
    for (auto _ : state) {
        convert(f.data(), ramp_rgb24(), pixels.data());
        benchmark::ClobberMemory();
    }
}

// The frame loop's work for one frame, all but present_frame: the scene, the
// filter, the bottom band and the conversion a true-colour display needs.
template <void (*draw)(std::uint8_t*), void (*pass)(std::uint8_t*),
          void (*convert)(const std::uint8_t*, const std::uint32_t*, std::uint32_t*)>
void whole_frame(benchmark::State& state)
{
    frame f = warm_buffer();
    std::vector<std::uint32_t> pixels(frame_size);
    for (auto _ : state) {
        draw(f.data());
        pass(f.data());
        std::memset(f.data() + bottom_band, 0, frame_size - bottom_band);
        convert(f.data(), ramp_argb(), pixels.data());
        benchmark::ClobberMemory();
    }
}

// Collects the medians (or single runs) as they are reported.
class table_reporter : public benchmark::ConsoleReporter {
public:
    table_reporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    std::vector<std::string> order;
    std::map<std::string, double> cpu_ns;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (!single && run.aggregate_name != "median")
                continue;
            const std::string name = run.run_name.str();
            if (!cpu_ns.count(name))
                order.push_back(name);
            cpu_ns[name] = run.GetAdjustedCPUTime() * nanoseconds_per(run.time_unit);
        }
    }

    void print_table() const
    {
        const auto plain = cpu_ns.find("filter/plain");
        if (plain == cpu_ns.end())
            return;
        std::printf("\nMedians of CPU time; \"x plain\" is one plain filter pass divided by the time per call.\n");
        std::printf("%-48s %14s %10s\n", "", "time per call", "x plain");
        for (const std::string& name : order) {
            const double ns = cpu_ns.at(name);
            std::printf("%-48s %11.1f us %9.2fx\n", name.c_str(), ns / 1000.0, plain->second / ns);
        }
        const auto fast = cpu_ns.find("frame/fast"), slow = cpu_ns.find("frame/plain_filter_naive_conversion");
        if (fast != cpu_ns.end() && slow != cpu_ns.end())
            std::printf("\nframe/fast takes %.2f of frame/plain_filter_naive_conversion.\n",
                        fast->second / slow->second);
    }

private:
    static double nanoseconds_per(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kNanosecond: return 1.0;
        case benchmark::kMicrosecond: return 1e3;
        case benchmark::kMillisecond: return 1e6;
        case benchmark::kSecond: return 1e9;
        }
        return 1.0;
    }
};

} // namespace

BENCHMARK(filter<smear_decay_plain>)->Name("filter/plain")->Unit(benchmark::kMicrosecond);
[[maybe_unused]] const bool table_filters_registered = register_table_filters();
BENCHMARK(filter<smear_decay>)->Name("filter/chosen")->Unit(benchmark::kMicrosecond);
BENCHMARK(dependence_chain)->Name("chain/shift_add_63360_steps")->Unit(benchmark::kMicrosecond);
BENCHMARK(text)->Name("text/scene_lines")->Unit(benchmark::kMicrosecond);
BENCHMARK(text_per_pixel)->Name("text/scene_lines_per_pixel")->Unit(benchmark::kMicrosecond);
BENCHMARK(conversion<frame_to_argb>)->Name("palette/frame_to_argb")->Unit(benchmark::kMicrosecond);
BENCHMARK(conversion<naive_frame_to_argb>)->Name("palette/naive_loop")->Unit(benchmark::kMicrosecond);
BENCHMARK(rgb24_conversion<frame_to_rgb24>)->Name("palette/frame_to_rgb24")->Unit(benchmark::kMicrosecond);
BENCHMARK(rgb24_conversion<naive_frame_to_rgb24>)->Name("palette/rgb24_naive_loop")->Unit(benchmark::kMicrosecond);
BENCHMARK(whole_frame<scene_draw, smear_decay, frame_to_argb>)->Name("frame/fast")->Unit(benchmark::kMicrosecond);
BENCHMARK(whole_frame<scene_draw, smear_decay_plain, naive_frame_to_argb>)
    ->Name("frame/plain_filter_naive_conversion")
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    warm_buffer(); // moves the scene to its frame before anything is timed
    table_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_table();
    benchmark::Shutdown();
    return 0;
}
