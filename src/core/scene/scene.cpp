#include "core/scene/scene.h"

#include <cmath>

#include "core/render/render.h"

// The scene's only state. Single precision on purpose: the step is added in
// double and rounded back, so it is not exactly 0.01, and from 262,144 on it
// no longer moves the phase at all.
static float phase = 0.0f;

static constexpr const char line1[] = "Tarvem Olisk";
static constexpr const char line2[] = "Velna, te quiero aunque no te lo creas...";
static constexpr const char line3[] = "V e n d i m a r  o s  p l e n k e t";
static constexpr const char line4[] = "ek & dolpa";

static constexpr std::int32_t colour = 255;

void scene_draw(std::uint8_t* buffer)
{
    // Products and sums in double; the float constants are exact in either.
    const double p = phase;
    const double t = 100.0 * std::sin(p);
    const auto y1 = static_cast<std::int32_t>(160.0 + t);
    const auto y4 = static_cast<std::int32_t>(160.0 - t);
    const auto x2 = static_cast<std::int32_t>(p * 30.0 - 200.0);
    const auto x3 = static_cast<std::int32_t>(p * -30.0);

    draw_text(buffer, line1, 10, y1, colour);
    draw_text_double(buffer, line2, x2, 100, colour);
    draw_text_double(buffer, line3, x3, 10, colour);
    draw_text(buffer, line4, 120, y4, colour);
}

void scene_advance() { phase = static_cast<float>(static_cast<double>(phase) + 0.01); }
