/*
 * Runs the intro against a recording platform and checks what the run leaves in the record: the
 * order of calls, the frames, the palette and the characters still queued. start_recording sets
 * how many frames pass before a key is waiting, and run_intro then returns by itself. The scene's
 * phase carries over from one run to the next, so a test that compares frames takes
 * frames_presented_so_far before its run and gives that count to the model. This keeps the tests
 * independent of their order.
 */
#include <gtest/gtest.h>

#include "core/scene/intro.h"
#include "ramp_palette.h"
#include "recording_platform.h"

namespace {

// The key is polled before each frame, so a run of n frames polls n + 1 times: for one frame the
// tail is poll, present, poll, read, mode 03.
std::vector<std::string> expected_calls(int frames)
{
    std::vector<std::string> calls = {"mode 13", "palette"};
    for (int n = 0; n < frames; ++n)
        calls.insert(calls.end(), {"poll", "present"});
    calls.insert(calls.end(), {"poll", "read", "mode 03"});
    return calls;
}

TEST(Intro, CallsThePlatformInOrder)
{
    for (int frames : {0, 1, 5}) {
        start_recording(frames);
        run_intro();
        EXPECT_EQ(current_recording().calls, expected_calls(frames)) << frames << " frames";
    }
}

TEST(Intro, KeyWaitingAtStartEndsBeforeAnyFrame)
{
    recording& r = start_recording(0);
    const long before = frames_presented_so_far();
    run_intro();
    EXPECT_TRUE(r.frames.empty());
    EXPECT_EQ(frames_presented_so_far(), before);
    EXPECT_TRUE(r.keyboard.empty()) << "the waiting key is consumed";
    EXPECT_EQ(r.calls.back(), "mode 03");
}

TEST(Intro, ReadsExactlyOneCharacterOfATwoCharacterKey)
{
    // A function key arrives as a zero and its scan code.
    recording& r = start_recording(3, {0, 0x3b});
    run_intro();
    EXPECT_EQ(r.frames.size(), 3u);
    ASSERT_EQ(r.keyboard.size(), 1u);
    EXPECT_EQ(r.keyboard.front(), 0x3b) << "the second character stays for the next reader";
}

TEST(Intro, LoadsTheRampPalette)
{
    recording& r = start_recording(0);
    run_intro();
    ASSERT_EQ(r.palette.size(), 768u);
    // Red is index / 8, green and blue index / 4, rounded down: entry 127 gives 15, 31, 31. The
    // rows sit on both sides of the steps.
    const struct {
        int index, red, green, blue;
    } table[] = {
        {0, 0, 0, 0},      {3, 0, 0, 0},      {4, 0, 1, 1},      {8, 1, 2, 2},      {127, 15, 31, 31},
        {128, 16, 32, 32}, {248, 31, 62, 62}, {252, 31, 63, 63}, {255, 31, 63, 63},
    };
    for (const auto& row : table) {
        EXPECT_EQ(r.palette[3 * row.index + 0], row.red) << "entry " << row.index;
        EXPECT_EQ(r.palette[3 * row.index + 1], row.green) << "entry " << row.index;
        EXPECT_EQ(r.palette[3 * row.index + 2], row.blue) << "entry " << row.index;
    }
    for (int i = 0; i < 768; ++i)
        ASSERT_EQ(r.palette[i], ramp_levels[i]) << "level " << i % 3 << " of entry " << i / 3;
}

TEST(Intro, EveryPresentedFrameIsTheModelsFrame)
{
    const int count = 400;
    // Must be read before run_intro, which moves the count on by the frames it presents.
    const long first = frames_presented_so_far();
    recording& r = start_recording(count);
    run_intro();
    ASSERT_EQ(r.frames.size(), static_cast<std::size_t>(count));
    const std::vector<frame> expected = model_presented_frames(first, count);
    for (int n = 0; n < count; ++n) {
        const frame& f = r.frames[n];
        ASSERT_TRUE(frames_equal(expected[n], f, "intro-frame-" + std::to_string(n)));
        EXPECT_EQ(f[0], 255) << "frame " << n << ": single-size text always lands on pixel (0, 0)";
        for (int i = 63360; i < 64000; ++i)
            ASSERT_EQ(f[i], 0) << "frame " << n << ": rows 198 and 199 are black";
    }
}

TEST(Intro, ALaterRunStartsFromAClearedBufferWhereThePhaseLeftOff)
{
    // Seven frames leave a drawn buffer and a moved phase behind; the second run may inherit only
    // the phase.
    start_recording(7);
    run_intro();
    const long first = frames_presented_so_far();
    recording& r = start_recording(30);
    run_intro();
    const std::vector<frame> expected = model_presented_frames(first, 30);
    ASSERT_EQ(r.frames.size(), 30u);
    for (int n = 0; n < 30; ++n)
        ASSERT_TRUE(frames_equal(expected[n], r.frames[n], "rerun-frame-" + std::to_string(n)));
}

} // namespace
