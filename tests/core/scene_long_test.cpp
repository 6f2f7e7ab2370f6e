// The scene script run far past the frame at which its phase stops moving,
// drawing sampled frames against the model on the way.
#include <gtest/gtest.h>

#include "core/scene/scene.h"
#include "model.h"

namespace {

constexpr long freeze_frame = 22918663; // the phase reaches 262,144 and stays
constexpr long last_frame = freeze_frame + 1000000;
constexpr long sample_every = 99991; // prime, so samples fall at every phase of the bob

TEST(SceneLongRun, MatchesTheModelThroughTheFreeze)
{
    float phase = 0.0f;
    for (long n = 0; n <= last_frame; ++n) {
        const bool near_freeze = n >= freeze_frame - 2 && n <= freeze_frame + 2;
        if (n % sample_every == 0 || near_freeze || n == last_frame) {
            frame expected = blank_frame(), actual = blank_frame();
            model_scene(expected, phase);
            scene_draw(actual.data());
            ASSERT_TRUE(frames_equal(expected, actual, "long-run-frame-" + std::to_string(n)));
        }
        if (n >= freeze_frame)
            ASSERT_EQ(phase, 262144.0f) << "frame " << n;
        else
            ASSERT_LT(phase, 262144.0f) << "frame " << n;
        scene_advance();
        phase = static_cast<float>(static_cast<double>(phase) + 0.01);
    }
    const scene_positions p = model_positions(phase);
    EXPECT_EQ(static_cast<std::int16_t>(p.x2), -200);
    EXPECT_EQ(static_cast<std::int16_t>(p.x3), 0);
    EXPECT_EQ(p.y1, 151);
    EXPECT_EQ(p.y4, 168);
}

} // namespace
