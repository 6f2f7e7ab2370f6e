#include <gtest/gtest.h>

#include "core/scene/scene.h"
#include "model.h"

namespace {

// Where the four lines stand in frame n, the frame drawn after n steps.
struct placed {
    long frame;
    std::int32_t y1, x2, x3, y4;
};

constexpr placed worked_positions[] = {
    {0, 160, -200, 0, 160},
    {1, 160, -199, 0, 159}, // 30 phase - 200 = -199.7 truncates toward zero
    {2, 161, -199, 0, 158},
    {10, 169, -197, -2, 150}, // -30 phase = -2.9999998
    {20, 179, -193, -6, 140}, // single-precision products would give -194
    {30, 189, -190, -9, 130},
    {100, 244, -170, -29, 75}, // phase 0.99999934, not 1
    {157, 259, -152, -47, 60},
    {1000, 105, 100, -300, 214}, // a phase kept in double would give 99 and -299
    {1187, 95, 156, -356, 224},  // line 3 wholly left of the screen
    {1734, 60, 320, -520, 259},  // line 2 wholly right of it
    {3580, 65, 873, -1073, 254}, // single precision: 874 and -1074
    {217210, 152, 65017, -65217, 167},
    {217556, 135, 65121, -65321, 184},
    {219457, 118, 65692, -65892, 201},
    {220003, 197, 65856, -66056, 122},
    {5030444, 260, 1575293, -1575493, 60}, // 160 + t rounds to exactly 260
    {22918662, 153, 7864119, -7864319, 166},
    {22918663, 151, 7864120, -7864320, 168}, // the phase reaches 262,144 and stays
    {22919663, 151, 7864120, -7864320, 168},
    {23500000, 151, 7864120, -7864320, 168},
};

frame drawn_at(const placed& p)
{
    frame f = blank_frame();
    model_text(f, "Tarvem Olisk", 10, p.y1, 255, false);
    model_text(f, "Velna, te quiero aunque no te lo creas...", p.x2, 100, 255, true);
    model_text(f, "V e n d i m a r  o s  p l e n k e t", p.x3, 10, 255, true);
    model_text(f, "ek & dolpa", 120, p.y4, 255, false);
    return f;
}

// The phase is the script's own state and only moves forward, so a single
// test walks the whole table in order.
TEST(Scene, DrawsTheWorkedPositionsFrameByFrame)
{
    long frames = 0;
    for (const placed& p : worked_positions) {
        for (; frames < p.frame; ++frames)
            scene_advance();
        frame f = blank_frame();
        scene_draw(f.data());
        ASSERT_TRUE(frames_equal(drawn_at(p), f, "scene-frame-" + std::to_string(p.frame)));

        frame again = blank_frame();
        scene_draw(again.data());
        ASSERT_EQ(f, again) << "drawing does not move the phase";
    }
}

TEST(Scene, ModelPositionsAgreeWithTheWorkedTable)
{
    float phase = 0.0f;
    long frames = 0;
    for (const placed& p : worked_positions) {
        for (; frames < p.frame; ++frames)
            phase = static_cast<float>(static_cast<double>(phase) + 0.01);
        const scene_positions m = model_positions(phase);
        EXPECT_EQ(m.y1, p.y1) << "frame " << p.frame;
        EXPECT_EQ(m.x2, p.x2) << "frame " << p.frame;
        EXPECT_EQ(m.x3, p.x3) << "frame " << p.frame;
        EXPECT_EQ(m.y4, p.y4) << "frame " << p.frame;
    }
    EXPECT_EQ(model_phase(1), 0.00999999977648258209228515625f);
    EXPECT_EQ(model_phase(100), 0.999999344348907470703125f);
    EXPECT_EQ(model_phase(1000), 10.000133514404296875f);
}

} // namespace
