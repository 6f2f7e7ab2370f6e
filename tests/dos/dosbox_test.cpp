// INTRO.COM, the real DOS build, in DOSBox: it runs from a batch file, shows
// the frames that the host core computes with the same ROM font, and a key
// returns to the DOS prompt in text mode.
//
// One DOSBox session (dosbox_session.h) serves the DosboxIntro tests: the
// screenshot is matched (frame_match.h) against the frames of the host core,
// run here on a platform of this test's own. A second session, without an XMS
// driver, serves the DosboxWithoutXms tests: the loader's refusal for want of
// memory and its report of processor exceptions.
//
// Not tested: the refusals in virtual-8086 mode, on an 8086 or 286 and without
// a floating-point unit. DOSBox offers no memory manager that runs DOS in
// virtual-8086 mode, and its processor is always a 386 or later with an x87.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <iostream>
#include <regex>

#include "core/platform.h"
#include "core/render/render.h"
#include "core/scene/intro.h"
#include "dosbox_session.h"
#include "failure_pictures.h"
#include "frame_match.h"
#include "ramp_palette.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t frame_bytes = frame_size;

// One picture holds bands of the frames presented while DOSBox drew it: three
// or four here, more on a faster host.
constexpr std::size_t consecutive_frames = 16;
// Far more frames than DOSBox presents before the screenshot is taken.
constexpr long frame_search_limit = 20000;

// DOSBox's DAC widens a 6-bit level v to 8 bits as (v << 2) | (v >> 4).
constexpr std::uint8_t widened(int level) { return static_cast<std::uint8_t>((level << 2) | (level >> 4)); }

// Entry i of the ramp as DOSBox shows it.
std::string ramp_colour(int i)
{
    const auto at = [&](int k) { return std::to_string(widened(ramp_levels[static_cast<std::size_t>(3 * i + k)])); };
    return at(0) + ", " + at(1) + ", " + at(2);
}

std::string colour_of(const std::vector<std::uint8_t>& palette, int i)
{
    const auto at = [&](int k) { return std::to_string(palette[static_cast<std::size_t>(3 * i + k)]); };
    return at(0) + ", " + at(1) + ", " + at(2);
}

// --- The host core with DOSBox's font ------------------------------------

namespace host {
std::array<std::uint8_t, 256 * 8> font{}; // codes 0 to 127 from the ROM, the rest blank
const png_contents* capture = nullptr;
numbered_frames recent; // the last frames presented, oldest first
long presented = 0;
frame_match result;
} // namespace host

const frame_match& match_host_frames()
{
    static const frame_match m = [] {
        const intro_session& s = session();
        std::copy(s.font.begin(), s.font.end(), host::font.begin());
        host::capture = &s.capture;
        // What mode 13h shows before the first frame: frame -1.
        host::recent.emplace_back(-1, frame(frame_bytes, 0));
        run_intro();
        return host::result;
    }();
    return m;
}

// The closest host frame and where the capture differs from it, in white.
void write_failure_pictures(const intro_session& s, const frame_match& m)
{
    if (m.best.size() != frame_bytes)
        return;
    frame difference(frame_bytes, 0);
    for (std::size_t i = 0; i < frame_bytes; ++i)
        difference[i] = s.capture.pixels[i] != m.best[i] ? 255 : 0;
    write_failure_picture("dosbox-expected", frame_width, frame_height, m.best);
    write_failure_picture("dosbox-difference", frame_width, frame_height, difference);
}

} // namespace

// The host's platform for run_intro in this test: DOSBox's font, and every
// presented frame compared with the capture.
const std::uint8_t* rom_font() { return host::font.data(); }
void set_display_mode(std::uint8_t) {}
void load_palette(const std::uint8_t*) {}
void read_key() {}

void present_frame(const std::uint8_t* f)
{
    host::recent.emplace_back(host::presented++, frame(f, f + frame_bytes));
    if (host::recent.size() > consecutive_frames)
        host::recent.pop_front();
    match_recent_frames(host::capture->pixels.data(), host::recent, host::result);
}

bool key_waiting() { return host::result.found || host::presented >= frame_search_limit; }

namespace {

TEST(DosboxIntro, ScreenshotHasTheRampPalette)
{
    ASSERT_EQ(session().error, "") << "the DOSBox session";
    const png_contents& shot = session().capture;
    ASSERT_EQ(shot.palette.size(), 256u * 3) << "DOSBox captures mode 13h as a paletted picture";
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(colour_of(shot.palette, i), ramp_colour(i)) << "palette entry " << i;
}

TEST(DosboxIntro, ScreenshotHasBlackBottomRowsAndEntry255AtTheOrigin)
{
    ASSERT_EQ(session().error, "") << "the DOSBox session";
    const png_contents& shot = session().capture;
    ASSERT_EQ(shot.pixels.size(), frame_bytes);
    EXPECT_EQ(shot.pixels[0], 255) << "pixel (0, 0)";
    for (int y : {198, 199})
        for (int x = 0; x < frame_width; ++x)
            ASSERT_EQ(shot.pixels[static_cast<std::size_t>(y * frame_width + x)], 0)
                << "pixel (" << x << ", " << y << ")";
}

TEST(DosboxIntro, ScreenshotRowsAreRowsOfConsecutiveHostFrames)
{
    ASSERT_EQ(session().error, "") << "the DOSBox session";
    const intro_session& s = session();
    ASSERT_EQ(s.font.size(), 1024u) << "FONTDUMP.COM's copy of F000:FA6E";
    ASSERT_EQ(s.capture.pixels.size(), frame_bytes);
    const frame_match& m = match_host_frames();
    if (!m.found)
        write_failure_pictures(s, m);
    ASSERT_TRUE(m.found) << "no " << consecutive_frames << " consecutive frames of the first " << frame_search_limit
                         << " explain every row of " << s.capture_path << "; the closest, frame " << m.best_number
                         << ", shares " << m.best_rows << " rows: " << (failure_folder() / "dosbox-expected.pgm")
                         << ", " << (failure_folder() / "dosbox-difference.pgm");
    std::cout << "the screenshot holds rows of frames " << m.first << " to " << m.last << " (" << m.split_rows
              << " rows caught mid-copy)\n";
}

TEST(DosboxIntro, KeyWaitingAtStartEndsTheIntroInTextMode)
{
    ASSERT_EQ(session().error, "") << "the DOSBox session";
    const auto& state = session().after_waiting_key;
    ASSERT_TRUE(state.has_value()) << describe(state);
    EXPECT_EQ(state->mode, 0x03) << describe(state);
    EXPECT_EQ(state->columns, 80) << describe(state);
    EXPECT_EQ(state->waiting, 0x00) << "nothing left on the keyboard: " << describe(state);
}

TEST(DosboxIntro, KeyReturnsToThePromptInTextModeLeavingTheSecondCharacter)
{
    ASSERT_EQ(session().error, "") << "the DOSBox session";
    const auto& before = session().before_keyboard_run;
    ASSERT_TRUE(before.has_value()) << describe(before);
    EXPECT_EQ(before->waiting, 0x00) << "nothing waits before the run: " << describe(before);

    const auto& after = session().after_keyboard_run;
    ASSERT_TRUE(after.has_value()) << describe(after);
    EXPECT_EQ(after->mode, 0x03) << describe(after);
    EXPECT_EQ(after->columns, 80) << describe(after);
    EXPECT_EQ(after->waiting, 0xff) << describe(after);
    EXPECT_EQ(after->character, 0x3b) << "F1's scan code stays for the next reader: " << describe(after);
}

TEST(DosboxWithoutXms, KeyWaitingAtStartEndsTheIntroInTextMode)
{
    ASSERT_EQ(session_without_xms().error, "") << "the DOSBox session";
    const auto state = read_state(session_without_xms().folder / "c" / "WAITING.BIN");
    ASSERT_TRUE(state.has_value()) << describe(state);
    EXPECT_EQ(state->mode, 0x03) << describe(state);
    EXPECT_EQ(state->columns, 80) << describe(state);
    EXPECT_EQ(state->waiting, 0x00) << describe(state);
}

TEST(DosboxWithoutXms, RefusesWithAMessageWhereTheHeapBlockDoesNotFit)
{
    ASSERT_EQ(session_without_xms().error, "") << "the DOSBox session";
    const auto output = read_file(session_without_xms().folder / "c" / "NOMEMORY.TXT");
    ASSERT_TRUE(output.has_value());
    const std::string text(output->begin(), output->end());
    EXPECT_NE(text.find("\r\nNot enough memory.\r\n"), std::string::npos) << text;
}

TEST(DosboxWithoutXms, ProcessorExceptionIsReportedAndEndsInDosWithExitCode2)
{
    ASSERT_EQ(session_without_xms().error, "") << "the DOSBox session";
    for (const int vector : fault_vectors) {
        const std::string name = "FAULT" + std::to_string(vector);
        SCOPED_TRACE(name + ".COM");
        const fs::path c = session_without_xms().folder / "c";
        const auto report = read_file(c / (name + ".TXT"));
        ASSERT_TRUE(report.has_value());
        const std::string expected = std::string("Processor exception ") + (vector < 10 ? "0" : "") +
                                     std::to_string(vector) + "; back to DOS.\r\n";
        EXPECT_EQ(std::string(report->begin(), report->end()), expected);
        const auto state = read_state(c / (name + ".BIN"));
        ASSERT_TRUE(state.has_value()) << "exit code 2, and the batch went on";
        EXPECT_EQ(state->mode, 0x03) << describe(state);
    }
}

// intro-dos's and make dos-run's settings: the picture fills a 4:3 window
// that fits an 800x600 screen, at a fixed number of cycles, and DOSBox opens
// no sound or MIDI device, which ALSA's messages would tell.
TEST(DosboxRunSettings, PictureFillsA640x480Window)
{
    const run_settings_session& s = session_with_run_settings();
    ASSERT_EQ(s.error, "") << "the DOSBox session";
    EXPECT_EQ(s.width, 640);
    EXPECT_EQ(s.height, 480);
    // Near the top and the bottom, where bars would be if the picture were
    // not stretched to 4:3: the rows there churn like all the others.
    for (const int y : rows_near_the_edges(s))
        EXPECT_TRUE(row_lit(s, y)) << "window row " << y;
}

TEST(DosboxRunSettings, NothingPrintedAboutSoundDevices)
{
    const run_settings_session& s = session_with_run_settings();
    ASSERT_EQ(s.error, "") << "the DOSBox session";
    EXPECT_EQ(s.printed.find("ALSA"), std::string::npos) << s.printed;
}

// DOSBox's title names the cycles: "max 100% cycles" where it sets them
// itself, as it does for a protected-mode program under cycles=auto, and the
// intro then runs as fast as the host allows.
TEST(DosboxRunSettings, FixedCyclesWhileTheIntroRuns)
{
    const run_settings_session& s = session_with_run_settings();
    ASSERT_EQ(s.error, "") << "the DOSBox session";
    EXPECT_TRUE(std::regex_search(s.title, std::regex("speed: *[0-9]+ cycles", std::regex::icase))) << s.title;
}

} // namespace
