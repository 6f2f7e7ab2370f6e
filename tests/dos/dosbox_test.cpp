// INTRO.COM, the real DOS build, in DOSBox: it runs from a batch file, shows
// the frames that the host core computes with the same ROM font, and a key
// returns to the DOS prompt in text mode.
//
// One DOSBox session serves the DosboxIntro tests. Its batch file dumps the
// ROM font, runs the intro once with a key already waiting (its standard input
// is a file), then once at the keyboard: DOSBox's screenshot key takes the
// picture, F1 ends the intro. STATE.COM records the video mode and the waiting
// character after each run, but only where the intro ended with exit code 0.
// A second session, without an XMS driver, serves the DosboxWithoutXms tests:
// the loader's refusal for want of memory and its report of processor
// exceptions.
//
// Not tested: the refusals in virtual-8086 mode, on an 8086 or 286 and without
// a floating-point unit. DOSBox offers no memory manager that runs DOS in
// virtual-8086 mode, and its processor is always a 386 or later with an x87.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <thread>

#include "dosbox_session.h"
#include "failure_pictures.h"
#include "intro.h"
#include "platform.h"
#include "image_readers.h"
#include "ramp_palette.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int width = 320;
constexpr int height = 200;
constexpr std::size_t frame_bytes = width * height;
using frame = std::vector<std::uint8_t>;

// The copy to the display is not synchronised with the refresh, so one
// picture holds bands of the frames presented while DOSBox drew it: three or
// four here, more on a faster host.
constexpr std::size_t consecutive_frames = 16;
// Far more frames than DOSBox presents before the screenshot is taken.
constexpr long frame_search_limit = 20000;

// The loader's test modules each raise one of these exceptions at once.
constexpr int fault_vectors[] = {0, 6, 13};

// STATE.COM's four bytes.
struct dos_state {
    int mode = -1, columns = -1, waiting = -1, character = -1;
};

std::optional<std::vector<std::uint8_t>> read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::optional<dos_state> read_state(const fs::path& path)
{
    const auto bytes = read_file(path);
    if (!bytes || bytes->size() != 4)
        return std::nullopt;
    return dos_state{(*bytes)[0], (*bytes)[1], (*bytes)[2], (*bytes)[3]};
}

std::string describe(const std::optional<dos_state>& s)
{
    if (!s)
        return "no state recorded (the batch did not go on, or the intro's exit code was not 0)";
    std::ostringstream out;
    out << std::hex << "mode " << s->mode << "h, " << std::dec << s->columns << " columns, "
        << (s->waiting == 0xff ? "a character waiting: " + std::to_string(s->character) : "no character waiting");
    return out.str();
}

fs::path fresh_folder(const std::string& session_name)
{
    const fs::path folder = fs::path(DOSBOX_WORK) / session_name;
    fs::remove_all(folder);
    fs::create_directories(folder / "c");
    fs::create_directories(folder / "captures");
    for (const fs::path program : {INTRO_COM, FONTDUMP_COM, STATE_COM})
        fs::copy_file(program, folder / "c" / program.filename());
    for (const int vector : fault_vectors) {
        const std::string name = "FAULT" + std::to_string(vector) + ".COM";
        fs::copy_file(fs::path(FAULT_COMS) / name, folder / "c" / name);
    }
    std::ofstream(folder / "c" / "KEY.TXT") << 'k';
    return folder;
}

std::vector<fs::path> captures_in(const fs::path& folder)
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".png")
            found.push_back(entry.path());
    return found;
}

struct intro_session {
    std::string error;                         // empty if the session ran through
    std::vector<std::uint8_t> font;            // the ROM's 1,024 bytes
    png_contents capture;                      // the screenshot of the running intro
    fs::path capture_path;
    std::optional<dos_state> after_waiting_key, before_keyboard_run, after_keyboard_run;
    fs::path folder;
};

// Screenshots until one shows a presented frame: one can come before the
// intro has set its mode or copied its first frame. The first is taken after
// the intro has had a few seconds to run, so that the frames it shows depend
// on hundreds of steps of the scene and the filter; any frame number will do.
bool take_screenshot(const std::string& display, const std::string& window, intro_session& s)
{
    const fs::path captures = s.folder / "captures";
    std::this_thread::sleep_for(3s);
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::size_t before = captures_in(captures).size();
        send_key(display, window, "ctrl+F5");
        if (!wait_until([&] { return captures_in(captures).size() > before; }, 10s))
            continue;
        fs::path newest;
        for (const fs::path& p : captures_in(captures))
            if (newest.empty() || fs::last_write_time(p) >= fs::last_write_time(newest))
                newest = p;
        // DOSBox may still be writing it.
        png_contents shot;
        if (!wait_until([&] { return (shot = read_png(newest.string())).ok; }, 10s)) {
            s.error = newest.string() + " is no PNG file";
            return false;
        }
        if (shot.width == width && shot.height == height && !shot.pixels.empty() && shot.pixels[0] != 0) {
            s.capture = std::move(shot);
            s.capture_path = newest;
            return true;
        }
    }
    s.error = "no screenshot of the running intro within a minute";
    return false;
}

intro_session run_intro_session()
{
    intro_session s;
    s.folder = fresh_folder("intro");
    virtual_display x;
    if (!start_virtual_display(x, s.folder / "xvfb.log", s.error))
        return s;

    const dosbox_setup setup{s.folder,
                             {"@echo off",
                              "FONTDUMP FONT.BIN",
                              "INTRO < KEY.TXT",
                              "if not errorlevel 1 STATE WAITING.BIN",
                              "STATE READY.BIN",
                              "INTRO",
                              "if not errorlevel 1 STATE AFTER.BIN"},
                             true};
    spawned_process dosbox = start_dosbox(setup, x.display);
    const fs::path c = s.folder / "c";
    const fs::path log = s.folder / "dosbox.log";
    if (!wait_until([&] { return fs::exists(c / "READY.BIN") || has_exited(dosbox); }, 120s) ||
        !fs::exists(c / "READY.BIN")) {
        s.error = "the batch file did not reach the intro's run at the keyboard (display " + x.display + "); see " + log.string();
        return s;
    }
    const std::string window = find_dosbox_window(x.display, 60s);
    if (window.empty()) {
        s.error = "no DOSBox window";
        return s;
    }
    if (!take_screenshot(x.display, window, s))
        return s;

    // F1 comes as two characters, 0 and its scan code 3Bh: the intro takes the
    // first and leaves the second for STATE.COM.
    send_key(x.display, window, "F1");
    if (!wait_until([&] { return has_exited(dosbox); }, 60s)) {
        s.error = "DOSBox did not finish the batch file after the key; see " + log.string();
        return s;
    }
    s.font = read_file(c / "FONT.BIN").value_or(std::vector<std::uint8_t>{});
    s.after_waiting_key = read_state(c / "WAITING.BIN");
    s.before_keyboard_run = read_state(c / "READY.BIN");
    s.after_keyboard_run = read_state(c / "AFTER.BIN");
    return s;
}

const intro_session& session()
{
    static const intro_session s = run_intro_session();
    return s;
}

// DOSBox's DAC widens a 6-bit level v to 8 bits as (v << 2) | (v >> 4).
constexpr std::uint8_t widened(int level)
{
    return static_cast<std::uint8_t>((level << 2) | (level >> 4));
}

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

struct host_match {
    bool found = false;
    long first = 0, last = 0;  // the frames whose rows make up the capture
    int split_rows = 0;        // rows caught in the middle of the copy
    // The frame, among those of the closest window, that shares most rows
    // with the capture, for the failure pictures.
    int best_rows = -1;
    long best_number = -1;
    frame best;
};

namespace host {
std::array<std::uint8_t, 256 * 8> font{};  // codes 0 to 127 from the ROM, the rest blank
const png_contents* capture = nullptr;
std::deque<std::pair<long, frame>> recent; // the last frames presented, oldest first
long presented = 0;
host_match result;
} // namespace host

bool row_equal(const std::uint8_t* a, const std::uint8_t* b)
{
    return std::equal(a, a + width, b);
}

// Whether row is the later frame's row left of a dword boundary and the
// earlier frame's right of it: DOSBox read it while the copy was in it.
bool row_split(const std::uint8_t* row, const std::uint8_t* later, const std::uint8_t* earlier)
{
    int same_as_later = 0; // length of the common start
    while (same_as_later < width && row[same_as_later] == later[same_as_later])
        ++same_as_later;
    int same_as_earlier = width; // where the common end begins
    while (same_as_earlier > 0 && row[same_as_earlier - 1] == earlier[same_as_earlier - 1])
        --same_as_earlier;
    const int split = (same_as_later / 4) * 4;
    return split > 0 && split < width && split >= same_as_earlier;
}

// Every row of the capture is that row of one of the recent frames, or two of
// them joined as row_split says. A copy can be caught in a row at most once
// per frame, so a window with more rows left over than frames is no match.
void match_recent_frames()
{
    const auto& recent = host::recent;
    const std::uint8_t* shot = host::capture->pixels.data();
    long first = recent.back().first, last = recent.front().first;
    std::vector<int> rows_of(recent.size(), 0);
    std::vector<int> left_over;
    for (int y = 0; y < height; ++y) {
        std::vector<long> frames_of_row;
        for (std::size_t f = 0; f < recent.size(); ++f)
            if (row_equal(shot + y * width, recent[f].second.data() + y * width)) {
                ++rows_of[f];
                frames_of_row.push_back(recent[f].first);
            }
        if (frames_of_row.empty())
            left_over.push_back(y);
        // Rows that several frames share (the black band) say nothing about
        // which frames the picture holds.
        if (frames_of_row.size() == 1) {
            first = std::min(first, frames_of_row[0]);
            last = std::max(last, frames_of_row[0]);
        }
    }
    for (std::size_t f = 0; f < recent.size(); ++f)
        if (rows_of[f] > host::result.best_rows) {
            host::result.best_rows = rows_of[f];
            host::result.best_number = recent[f].first;
            host::result.best = recent[f].second;
        }
    if (left_over.size() > recent.size())
        return;

    for (int y : left_over) {
        bool matched = false;
        for (std::size_t later = 1; !matched && later < recent.size(); ++later)
            for (std::size_t earlier = 0; !matched && earlier < later; ++earlier)
                if (row_split(shot + y * width, recent[later].second.data() + y * width,
                              recent[earlier].second.data() + y * width)) {
                    matched = true;
                    first = std::min(first, recent[earlier].first);
                    last = std::max(last, recent[later].first);
                }
        if (!matched)
            return;
    }
    host::result.found = true;
    host::result.first = first;
    host::result.last = last;
    host::result.split_rows = static_cast<int>(left_over.size());
}

const host_match& match_host_frames()
{
    static const host_match m = [] {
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
void write_failure_pictures(const intro_session& s, const host_match& m)
{
    if (m.best.size() != frame_bytes)
        return;
    frame difference(frame_bytes, 0);
    for (std::size_t i = 0; i < frame_bytes; ++i)
        difference[i] = s.capture.pixels[i] != m.best[i] ? 255 : 0;
    write_failure_picture("dosbox-expected", width, height, m.best);
    write_failure_picture("dosbox-difference", width, height, difference);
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
    match_recent_frames();
}

bool key_waiting()
{
    return host::result.found || host::presented >= frame_search_limit;
}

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
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(shot.pixels[static_cast<std::size_t>(y * width + x)], 0) << "pixel (" << x << ", " << y << ")";
}

TEST(DosboxIntro, ScreenshotRowsAreRowsOfConsecutiveHostFrames)
{
    ASSERT_EQ(session().error, "") << "the DOSBox session";
    const intro_session& s = session();
    ASSERT_EQ(s.font.size(), 1024u) << "FONTDUMP.COM's copy of F000:FA6E";
    ASSERT_EQ(s.capture.pixels.size(), frame_bytes);
    const host_match& m = match_host_frames();
    if (!m.found)
        write_failure_pictures(s, m);
    ASSERT_TRUE(m.found) << "no " << consecutive_frames << " consecutive frames of the first " << frame_search_limit
                         << " explain every row of " << s.capture_path << "; the closest, frame " << m.best_number
                         << ", shares " << m.best_rows << " rows: " << (failure_folder() / "dosbox-expected.pgm") << ", "
                         << (failure_folder() / "dosbox-difference.pgm");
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

// The second session, without an XMS driver: the loader enables A20 through
// port 92h instead. Nothing here needs the keyboard: the intro runs with a
// key waiting, then the loader with modules that fault at once.
struct batch_session {
    std::string error;
    fs::path folder;
};

batch_session run_batch_session()
{
    batch_session s;
    s.folder = fresh_folder("without-xms");
    virtual_display x;
    if (!start_virtual_display(x, s.folder / "xvfb.log", s.error))
        return s;
    std::vector<std::string> batch = {"@echo off", "INTRO < KEY.TXT", "if not errorlevel 1 STATE WAITING.BIN"};
    for (const int vector : fault_vectors) {
        const std::string name = "FAULT" + std::to_string(vector);
        batch.push_back(name + " > " + name + ".TXT");
        batch.push_back("if errorlevel 2 if not errorlevel 3 STATE " + name + ".BIN");
    }
    // LOADFIX holds all but about 32 KB of conventional memory while the
    // intro runs: enough for INTRO.COM, too little for the heap block. (It
    // does not hand on the exit code.)
    batch.push_back("LOADFIX -600 INTRO < KEY.TXT > NOMEMORY.TXT");
    spawned_process dosbox = start_dosbox({s.folder, batch, false}, x.display);
    if (!wait_until([&] { return has_exited(dosbox); }, 120s))
        s.error = "DOSBox did not finish the batch file; see " + (s.folder / "dosbox.log").string();
    return s;
}

const batch_session& session_without_xms()
{
    static const batch_session s = run_batch_session();
    return s;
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

} // namespace
