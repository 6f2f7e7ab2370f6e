// intro-capture run as a program: what it writes is read back and compared,
// frame for frame, with the frames the intro presents.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <gif_lib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "capture_options.h"
#include "child_process.h"
#include "host/palette.h"
#include "image_readers.h"
#include "model.h"
#include "ramp_palette.h"
#include "writers/gif_delay.h"
#include "writers/png_names.h"
#include "writers/ycbcr.h"

namespace fs = std::filesystem;

namespace {

// The build has to define INTRO_CAPTURE_PROGRAM as a string. Most tests hand it to run_child or
// start_child as the program itself; the help pipe test pastes it, in single quotes, into a
// command line for sh.
const std::string program = INTRO_CAPTURE_PROGRAM;
// Compared byte for byte with standard error after a message and with the start of --help, so the
// line break and the spaces that indent the second line count. It has no newline at its end: the
// tests add it. A change to the program's usage text has to be made here too.
const std::string usage = "usage: intro-capture [--frames N] [--skip N] [--format gif|png|raw|y4m|mp4|webm|mkv]\n"
                          "                     [--scale 1|2|3|4|aspect|640x480] [--ffmpeg PATH] [-o PATH]";

// Relative names after -o land in directory, the child's working folder, so a test can list that
// folder afterwards and see what the capture left there. io is given only by tests that need a
// terminal or an environment variable.
child_result capture(const std::vector<std::string>& arguments, const fs::path& directory, child_io io = {})
{
    return run_child(program, arguments, directory, io);
}

// Written frames 0 to count - 1 of a capture that skips skip: the frames the
// intro presents from skip on, in one run from its start.
std::vector<frame> reference_frames(int skip, int count)
{
    // The skipped frames are computed too and then dropped: a skip of 7 and a count of 25 asks the
    // model for 32 frames and keeps the last 25. Element n of the result is then written frame n,
    // which is how the tests index it.
    std::vector<frame> all = model_presented_frames(0, skip + count);
    return std::vector<frame>(all.begin() + skip, all.end());
}

// The ramp palette widened to 8 bits: red, green, blue per entry.
std::vector<std::uint8_t> ramp_rgb()
{
    // Entry i starts at byte 3 * i, which the comparisons below rely on. With 256 entries that is
    // 768 bytes, the size the Y'CbCr conversion's tests pass on as a table.
    std::vector<std::uint8_t> rgb;
    for (const std::uint8_t level : ramp_levels)
        rgb.push_back(level_to_8bit(level));
    return rgb;
}

// The frame's pixel that pixel (x, y) of a picture of width x height shows,
// every pixel repeated whole: the one it falls in, 320 x 200 stretched over it.
std::size_t shown_pixel(int x, int y, int width, int height)
{
    // Multiplying before dividing keeps the fraction until the last step; y / height first would
    // be 0 for every row. At 640x480, picture rows 0 to 2 give frame row 0, rows 3 and 4 give row
    // 1, rows 5 to 7 row 2, 8 and 9 row 3, 10 and 11 row 4: 12 rows for 5. The largest product,
    // 1599 * 320 = 511,680, fits an int.
    return static_cast<std::size_t>(y * 200 / height * 320 + x * 320 / width);
}

// A picture of indices of width x height that is expected with every pixel
// repeated whole.
::testing::AssertionResult scaled_picture_equals(const frame& expected, const std::vector<std::uint8_t>& pixels,
                                                 int width, int height, const std::string& name)
{
    // Checked before the loops, which index pixels by y * width + x without a test of their own.
    if (pixels.size() != static_cast<std::size_t>(width * height))
        return ::testing::AssertionFailure() << name << ": " << pixels.size() << " pixels";
    frame shrunk(64000);
    // Marks the frame pixels that already have a value. The value in shrunk cannot tell this,
    // since 0 is also a valid index.
    std::vector<bool> seen(64000);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t at = shown_pixel(x, y, width, height);
            const std::uint8_t pixel = pixels[static_cast<std::size_t>(y * width + x)];
            // The first picture pixel of a block sets the value and the others must agree with it.
            // Without this test the last one would win, and a block with one wrong pixel inside
            // could still compare equal.
            if (seen[at] && shrunk[at] != pixel)
                return ::testing::AssertionFailure()
                       << name << ": pixel (" << x << ", " << y << ") differs from the rest of its block";
            shrunk[at] = pixel;
            seen[at] = true;
        }
    // For pictures of at least 320x200 every frame pixel has been met at least once by now, so
    // shrunk is complete. A smaller picture would leave zeros where no pixel fell.
    return frames_equal(expected, shrunk, name);
}

// Raw RGB of width x height: every pixel the ramp colour of the expected index.
::testing::AssertionResult scaled_rgb_equals(const frame& expected, const std::uint8_t* rgb, int width, int height,
                                             const std::string& name)
{
    // The result is judged by colour and not by index: two indices with the same three bytes count
    // as equal. The GIF comparisons need that, because the GIF's colour table holds each colour
    // once and so numbers them differently from the frame.
    const std::vector<std::uint8_t> table = ramp_rgb();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t index = expected[shown_pixel(x, y, width, height)];
            // rgb is a bare pointer, so the caller has to make sure beforehand that 3 * width *
            // height bytes are there; the callers check the size of the output or of the decoded
            // pictures first.
            const std::uint8_t* pixel = rgb + 3 * static_cast<std::size_t>(y * width + x);
            if (std::memcmp(pixel, &table[3u * index], 3) != 0)
                return ::testing::AssertionFailure()
                       << name << ": pixel (" << x << ", " << y << ") is " << int{pixel[0]} << ", " << int{pixel[1]}
                       << ", " << int{pixel[2]} << ", not the colour of index " << int{index};
        }
    return ::testing::AssertionSuccess();
}

// Each colour of the ramp palette once, in the order of the first index that
// has it: the GIF's colour table.
std::vector<std::uint8_t> ramp_colours_once()
{
    const std::vector<std::uint8_t> all = ramp_rgb();
    std::vector<std::uint8_t> once;
    // Both loops step by 3 so that only whole colours are compared, never the green of one with
    // the red of the next. The order of the result matters, as the GIF test compares the complete
    // table: a colour keeps the place of its first appearance and later copies are passed over.
    for (std::size_t i = 0; i < all.size(); i += 3) {
        bool seen = false;
        for (std::size_t j = 0; j < once.size() && !seen; j += 3)
            seen = std::equal(&once[j], &once[j] + 3, &all[i]);
        if (!seen)
            once.insert(once.end(), &all[i], &all[i] + 3);
    }
    return once;
}

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty string,
// so a missing file shows up as a difference from the text a test expects in it.
std::string file_contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces whatever the file held. The stream is a temporary, closed at the end of the statement,
// so the text is on its way to the file before the next line starts a capture.
void write_file(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The mode that an ordinary newly created file gets under the test's own umask, which the child
// inherits: with a umask of 022 it is 0666 & ~022 = 0644.
mode_t expected_file_mode()
{
    // umask can only be read by setting it, so it is set to 0 and put back at once. It belongs to
    // the whole process: a file created between the two calls would get the wide mode.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// What ffprobe says of the first video stream, every frame counted.
std::map<std::string, std::string> probe(const fs::path& file)
{
    // -count_frames makes ffprobe decode the stream, so nb_read_frames is a count of frames really
    // read and not a number from the header. The default writer without wrappers prints bare
    // key=value lines, which the loop below takes apart.
    const child_result result =
        run_child("ffprobe",
                  {"-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                   "stream=codec_name,pix_fmt,width,height,r_frame_rate,avg_frame_rate,nb_read_frames,color_space,"
                   "color_range,color_primaries,color_transfer",
                   "-of", "default=noprint_wrappers=1", file.string()},
                  file.parent_path());
    // EXPECT and not ASSERT, since a function that returns a value cannot use ASSERT. After a
    // failure the map holds whatever was printed, and a key that is not there reads as an empty
    // string through the callers' operator[].
    EXPECT_EQ(result.status, 0) << "ffprobe " << file << ": " << result.err;
    std::map<std::string, std::string> values;
    std::size_t start = 0;
    // Takes only lines that end in a newline. A line is split at its first equals sign:
    // "width=1600" becomes the key "width" and the value "1600". Lines without one are passed
    // over.
    for (std::size_t end; (end = result.out.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = result.out.substr(start, end - start);
        if (const std::size_t equals = line.find('='); equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

// The types of an MP4's top-level boxes, one after another: "ftypmoovmdat".
std::string mp4_boxes(const std::string& bytes)
{
    std::string types;
    // A box header needs 8 bytes, a size and a type; fewer than that at the end are ignored. An
    // empty string gives an empty result.
    for (std::size_t at = 0; at + 8 <= bytes.size();) {
        // Reads relative to the current box. The cast through unsigned char keeps bytes from 0x80
        // up positive where char is signed, and the 64-bit result leaves room for the shifts here
        // and in the long size.
        const auto byte = [&](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(bytes[at + i])}; };
        // MP4 sizes are big-endian and count the header itself: 00 00 00 20 is a box of 32 bytes,
        // so the next one starts 32 bytes further on.
        std::uint64_t size = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
        // A size of 1 means that the real one follows the type as a 64-bit number, in bytes 8 to
        // 15 of the box.
        if (size == 1 && at + 16 <= bytes.size()) {
            size = 0;
            for (std::size_t i = 8; i < 16; ++i)
                size = size << 8 | byte(i);
        }
        // Added before the size is judged, so that the last box is named even when it runs to or
        // past the end of the data.
        types += bytes.substr(at + 4, 4);
        // A box that runs past the end is the last; what is left fits a
        // size_t, as 32-bit systems have it.
        if (size < 8 || size > bytes.size() - at)
            break;
        // size is at least 8 here, so the loop moves on, and at most what is left, so at never
        // passes the end and the subtraction above cannot wrap.
        at += static_cast<std::size_t>(size);
    }
    return types;
}

// "125875/1796" as a number.
double rate_of(const std::string& fraction)
{
    // Text without a slash, such as the empty value of a key that ffprobe did not print, gives 0,
    // which fails a comparison with the frame rate instead of throwing from stod.
    const std::size_t slash = fraction.find('/');
    if (slash == std::string::npos)
        return 0;
    return std::stod(fraction.substr(0, slash)) / std::stod(fraction.substr(slash + 1));
}

// The video's frames decoded to packed RGB by ffmpeg, through options.
std::string decode_rgb(const fs::path& file, const std::vector<std::string>& options)
{
    // The order matters to ffmpeg: what comes after -i and before the final "-" applies to the
    // output, so a filter in options works on the decoded frames. The output is 3 bytes per pixel
    // with nothing between rows or frames.
    std::vector<std::string> arguments = {"-v", "error", "-i", file.string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), {"-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    const child_result result = run_child("ffmpeg", arguments, file.parent_path());
    EXPECT_EQ(result.status, 0) << "ffmpeg " << file << ": " << result.err;
    return result.out;
}

// --- the command line ---------------------------------------------------------

TEST(CaptureOptions, EachOptionIsReadAndTheRestKeepTheirDefaults)
{
    // A row holds the arguments after the program's name and all that the parser should make of
    // them. Among the cases: the last of two --scale options wins, the word after -o is its value
    // even when it looks like an option, and 007 is read as decimal 7.
    const struct {
        std::vector<const char*> arguments;
        std::int64_t frames, skip;
        capture_format format;
        int across, down;
        const char* path;
    } table[] = {
        {{}, 700, 0, capture_format::gif, 1, 1, "intro.gif"},
        {{"--frames", "1"}, 1, 0, capture_format::gif, 1, 1, "intro.gif"},
        {{"--frames=10000000", "--skip=10000000"}, 10'000'000, 10'000'000, capture_format::gif, 1, 1, "intro.gif"},
        {{"--skip", "0", "--frames", "007"}, 7, 0, capture_format::gif, 1, 1, "intro.gif"},
        {{"--format", "png"}, 700, 0, capture_format::png, 1, 1, "intro"},
        {{"--format=raw"}, 700, 0, capture_format::raw, 1, 1, "-"},
        {{"--format", "raw", "-o", "clip.rgb"}, 700, 0, capture_format::raw, 1, 1, "clip.rgb"},
        {{"-o", "-"}, 700, 0, capture_format::gif, 1, 1, "-"},
        {{"--output=a b.gif", "--scale", "3"}, 700, 0, capture_format::gif, 3, 3, "a b.gif"},
        {{"--scale", "aspect", "--format", "png", "-o", "dir/shot"}, 700, 0, capture_format::png, 5, 6, "dir/shot"},
        {{"--scale", "4", "--scale", "2"}, 700, 0, capture_format::gif, 2, 2, "intro.gif"},
        {{"-o", "--frames"}, 700, 0, capture_format::gif, 1, 1, "--frames"},
        // The name's extension chooses the format, unless --format does; video
        // is 4:3 with whole pixels unless --scale says otherwise.
        {{"-o", "clip.mp4"}, 700, 0, capture_format::mp4, 5, 6, "clip.mp4"},
        {{"-o", "dir.d/Clip.WebM"}, 700, 0, capture_format::webm, 5, 6, "dir.d/Clip.WebM"},
        {{"-o", "clip.mkv", "--scale", "2"}, 700, 0, capture_format::mkv, 2, 2, "clip.mkv"},
        {{"-o", "clip.y4m"}, 700, 0, capture_format::y4m, 1, 1, "clip.y4m"},
        {{"-o", "clip.GIF"}, 700, 0, capture_format::gif, 1, 1, "clip.GIF"},
        {{"-o", "shot.png"}, 700, 0, capture_format::png, 1, 1, "shot.png"},
        {{"--frames", "1", "-o", "dir/One.PNG"}, 1, 0, capture_format::png, 1, 1, "dir/One.PNG"},
        {{"--format", "gif", "-o", "clip.mp4"}, 700, 0, capture_format::gif, 1, 1, "clip.mp4"},
        {{"--format", "raw", "-o", "clip.y4m"}, 700, 0, capture_format::raw, 1, 1, "clip.y4m"},
        {{"-o", "clip", "--frames", "5"}, 5, 0, capture_format::gif, 1, 1, "clip"},
        {{"-o", ".hidden"}, 700, 0, capture_format::gif, 1, 1, ".hidden"},
        {{"--format", "y4m"}, 700, 0, capture_format::y4m, 1, 1, "-"},
        {{"--format", "mp4"}, 700, 0, capture_format::mp4, 5, 6, "intro.mp4"},
        {{"--format", "webm", "--scale", "1"}, 700, 0, capture_format::webm, 1, 1, "intro.webm"},
        {{"--format", "mkv", "-o", "-"}, 700, 0, capture_format::mkv, 5, 6, "-"},
    };
    for (const auto& row : table) {
        // The parser is called directly here, without a child process, so the list needs the
        // program's name in place 0 as main would get it.
        std::vector<const char*> argv = {"intro-capture"};
        argv.insert(argv.end(), row.arguments.begin(), row.arguments.end());
        const capture_parse_result result = parse_capture_options(static_cast<int>(argv.size()), argv.data());
        const std::string label = ::testing::PrintToString(row.arguments);
        ASSERT_EQ(result.error, "") << label;
        EXPECT_EQ(result.status, 0) << label;
        EXPECT_FALSE(result.options.help) << label;
        EXPECT_EQ(result.options.frames, row.frames) << label;
        EXPECT_EQ(result.options.skip, row.skip) << label;
        EXPECT_EQ(result.options.format, row.format) << label;
        // 5 across and 6 down turn 320x200 into 1600x1200, which is 4:3. Rows with equal factors
        // keep the frame's own 320:200 shape.
        EXPECT_EQ(result.options.scale.across, row.across) << label;
        EXPECT_EQ(result.options.scale.down, row.down) << label;
        EXPECT_EQ(result.options.path, row.path) << label;
        EXPECT_EQ(result.options.ffmpeg, "ffmpeg") << label;
    }
    // The path holds a space and has to come back whole. The count passed below is the length of
    // this list, the program's name included.
    const char* argv[] = {"intro-capture", "--ffmpeg", "/opt/ffmpeg 7/ffmpeg", "-o", "a.mp4"};
    EXPECT_EQ(parse_capture_options(5, argv).options.ffmpeg, "/opt/ffmpeg 7/ffmpeg");
}

// The message is checked together with the usage text and with what was not done: nothing on
// standard output and no file in the folder. Status 2 marks a mistake on the command line, where
// the failure tests further down expect 1.
TEST(CaptureCommandLine, EachBadInputGetsItsMessageAndAUsageLineAndWritesNothing)
{
    // The number with twenty nines is too large for 64 bits and must be refused, not wrapped into
    // the range. The arguments with control bytes have to come back as visible \x escapes, and the
    // last row shows that --help does not hide a bad option after it.
    const struct {
        std::vector<std::string> arguments;
        std::string message;
        int status;
    } table[] = {
        {{"--bogus"}, "unknown option '--bogus'", 2},
        {{"--bogus=1"}, "unknown option '--bogus'", 2},
        {{"-x"}, "unknown option '-x'", 2},
        {{"-\x1b]2;x\n"}, "unknown option '-\\x1b]2;x\\x0a'", 2}, // one line, nothing for the terminal
        {{"clip.gif"}, "unexpected argument 'clip.gif'", 2},
        {{"-"}, "unexpected argument '-'", 2},
        {{"--frames"}, "option '--frames' needs a value", 2},
        {{"--frames", "10", "-o"}, "option '-o' needs a value", 2},
        {{"--frames", "0"}, "--frames takes a whole number from 1 to 10000000, not '0'", 2},
        {{"--frames", "10000001"}, "--frames takes a whole number from 1 to 10000000, not '10000001'", 2},
        {{"--frames", "-5"}, "--frames takes a whole number from 1 to 10000000, not '-5'", 2},
        {{"--frames", "+5"}, "--frames takes a whole number from 1 to 10000000, not '+5'", 2},
        {{"--frames", "12abc"}, "--frames takes a whole number from 1 to 10000000, not '12abc'", 2},
        {{"--frames", " 12"}, "--frames takes a whole number from 1 to 10000000, not ' 12'", 2},
        {{"--frames", "1.5"}, "--frames takes a whole number from 1 to 10000000, not '1.5'", 2},
        {{"--frames", "0x10"}, "--frames takes a whole number from 1 to 10000000, not '0x10'", 2},
        {{"--frames="}, "--frames takes a whole number from 1 to 10000000, not ''", 2},
        {{"--frames", "99999999999999999999"},
         "--frames takes a whole number from 1 to 10000000, not '99999999999999999999'",
         2},
        {{"--skip", "-1"}, "--skip takes a whole number from 0 to 10000000, not '-1'", 2},
        {{"--skip", "10000001"}, "--skip takes a whole number from 0 to 10000000, not '10000001'", 2},
        {{"--format", "jpeg"}, "unknown format 'jpeg': gif, png, raw, y4m, mp4, webm or mkv", 2},
        {{"--format", "GIF"}, "unknown format 'GIF': gif, png, raw, y4m, mp4, webm or mkv", 2},
        {{"--format="}, "unknown format '': gif, png, raw, y4m, mp4, webm or mkv", 2},
        {{"--scale", "0"}, "unknown scale '0': 1, 2, 3, 4, aspect or 640x480", 2},
        {{"--scale", "5"}, "unknown scale '5': 1, 2, 3, 4, aspect or 640x480", 2},
        {{"--scale", "2x"}, "unknown scale '2x': 1, 2, 3, 4, aspect or 640x480", 2},
        {{"--scale", "Aspect"}, "unknown scale 'Aspect': 1, 2, 3, 4, aspect or 640x480", 2},
        {{"-o", ""}, "option '-o' needs a path, not an empty one", 2},
        {{"--ffmpeg", ""}, "option '--ffmpeg' needs a program, not an empty name", 2},
        {{"-o", "clip.avi"},
         "cannot tell the format from the name 'clip.avi': give --format, or a name ending in .gif, .png, .y4m, .mp4, "
         ".webm or .mkv",
         2},
        {{"-o", "clip.rgb", "--frames", "3"},
         "cannot tell the format from the name 'clip.rgb': give --format, or a name ending in .gif, .png, .y4m, .mp4, "
         ".webm or .mkv",
         2},
        {{"-o", "a.\x1b"},
         "cannot tell the format from the name 'a.\\x1b': give --format, or a name ending in .gif, .png, .y4m, .mp4, "
         ".webm or .mkv",
         2},
        {{"--format", "png", "-o", "-"}, "png writes one file per frame and cannot go to standard output", 2},
        {{"--help=yes"}, "option '--help' takes no value", 2},
        {{"--help", "--bogus"}, "unknown option '--bogus'", 2},
    };
    for (const auto& row : table) {
        // A new folder for each row, so that a file left by one case cannot be blamed on the next.
        scratch_directory directory;
        const child_result result = capture(row.arguments, directory.path);
        const std::string label = ::testing::PrintToString(row.arguments);
        EXPECT_EQ(result.status, row.status) << label;
        // The complete text of standard error: the program's name, the message, a newline, the
        // usage and a last newline. Any extra line fails the row.
        EXPECT_EQ(result.err, "intro-capture: " + row.message + "\n" + usage + "\n") << label;
        EXPECT_EQ(result.out, "") << label;
        EXPECT_TRUE(names_in(directory.path).empty()) << label;
    }
}

// --help comes after a valid --frames 3 here and still wins: the text goes to standard output with
// status 0 and no capture is made.
TEST(CaptureCommandLine, HelpPrintsTheUsageAndEveryOption)
{
    for (const char* option : {"--help", "-h"}) {
        scratch_directory directory;
        const child_result result = capture({"--frames", "3", option}, directory.path);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        // One character more than the usage, so that the newline right after it is checked as
        // well.
        EXPECT_EQ(result.out.substr(0, usage.size() + 1), usage + "\n");
        // Only the presence of these words is tested, not their order or the text around them, so
        // the help can be reworded as long as it still names them.
        for (const char* word :
             {"--frames N", "--skip N", "--format gif", "--format png", "--format raw", "--format y4m", "--format mp4",
              "--format webm", "--format mkv", "--scale K", "--scale aspect", "--scale 640x480", "--ffmpeg PATH",
              "-o PATH", "70.086", "125875/1796", "NAME.png", "mkdir -p", "-pix_fmt yuv420p"})
            EXPECT_NE(result.out.find(word), std::string::npos) << option << " tells of " << word;
        EXPECT_TRUE(names_in(directory.path).empty());
    }
}

TEST(CaptureCommandLine, RefusesToWriteAPictureStreamToATerminal)
{
    // No row may get as far as writing. The last one names an ffmpeg that does not exist and still
    // expects the terminal's message, so the terminal has to be looked at before the encoder is
    // started.
    const struct {
        std::vector<std::string> arguments;
        const char* what;
    } table[] = {
        {{"--format", "raw"}, "raw video"},
        {{"--format", "raw", "-o", "-"}, "raw video"},
        {{"-o", "-"}, "a GIF"},
        {{"--format", "y4m"}, "a y4m stream"},
        {{"--format", "mp4", "-o", "-"}, "MP4 video"},
        {{"--format", "webm", "-o", "-"}, "WebM video"},
        {{"--format", "mkv", "-o", "-", "--ffmpeg", "/nonexistent"}, "Matroska video"},
    };
    for (const auto& row : table) {
        scratch_directory directory;
        // Only standard output is a terminal. The message is read from standard error apart from
        // it, which lets the test check below that not a single byte reached the terminal.
        const child_result result = capture(row.arguments, directory.path, {.stdout_on_terminal = true});
        const std::string label = ::testing::PrintToString(row.arguments);
        EXPECT_EQ(result.status, 2) << label;
        EXPECT_EQ(result.err, std::string("intro-capture: will not write ") + row.what +
                                  " to a terminal; redirect standard output or give -o PATH\n" + usage + "\n")
            << label;
        EXPECT_EQ(result.terminal, "") << label;
        EXPECT_TRUE(names_in(directory.path).empty()) << label;
    }
}

TEST(CaptureCommandLine, ShowsAProgressBarOnlyWhenStandardErrorIsATerminalAndNeverWiderThanIt)
{
    // The full bar is 40 marks wide at most: with the name in front and "100% 40/40 frames"
    // behind, the line has 14 + 43 + 17 = 74 characters, which fits 80 columns without the bar
    // growing.
    const std::string bar40 = "[" + std::string(40, '#') + "] ";
    // The line gives up parts as the terminal narrows: first the name, then the bar, then the word
    // "frames". At 40 columns 19 marks make 22 + 17 = 39 characters, and at 50 columns 15 marks
    // make 14 + 18 + 17 = 49: one short of the width in both.
    const struct {
        unsigned short columns; // 0: the terminal tells none
        // Counts only when the terminal tells no width: 120 here loses to a terminal of 40
        // columns, while 50 is used where the terminal tells none. An empty value or a word falls
        // back to 80.
        const char* variable;
        int width; // the width it is drawn for
        std::string last;
    } table[] = {
        {80, "COLUMNS=", 80, "intro-capture " + bar40 + "100% 40/40 frames"},
        {40, "COLUMNS=120", 40, "[" + std::string(19, '#') + "] 100% 40/40 frames"},
        {30, "COLUMNS=", 30, "100% 40/40 frames"},
        {12, "COLUMNS=", 12, "100% 40/40"},
        {0, "COLUMNS=50", 50, "intro-capture [" + std::string(15, '#') + "] 100% 40/40 frames"},
        {0, "COLUMNS=", 80, "intro-capture " + bar40 + "100% 40/40 frames"},
        {0, "COLUMNS=wide", 80, "intro-capture " + bar40 + "100% 40/40 frames"},
    };
    scratch_directory directory;
    for (const auto& row : table) {
        const std::string label = std::to_string(row.columns) + " columns, " + row.variable;
        // 10 skipped and 30 written frames make the 40 that the bar counts to, so skipped frames
        // count as progress too.
        const child_result on_terminal =
            capture({"--format", "raw", "--frames", "30", "--skip", "10", "-o", "a.rgb"}, directory.path,
                    {.stderr_on_terminal = true, .terminal_columns = row.columns, .environment = {row.variable}});
        EXPECT_EQ(on_terminal.status, 0) << label;
        const std::string& drawn = on_terminal.terminal;
        ASSERT_FALSE(drawn.empty()) << label;
        EXPECT_EQ(drawn.front(), '\r') << label;
        // The last redraw shows the full count and is the one that ends in a newline, which leaves
        // the cursor on a line of its own.
        const std::string end = "\r" + row.last + "\n";
        ASSERT_GE(drawn.size(), end.size()) << label;
        EXPECT_EQ(drawn.substr(drawn.size() - end.size()), end) << label;
        // Every redraw short of the last column, which would wrap on some terminals.
        std::size_t widest = 0;
        // Starts after the first carriage return and measures the text between one return and the
        // next. The final piece has no return after it, so it is measured up to the closing
        // newline, the last character; start then steps past the end and the loop stops.
        for (std::size_t start = 1, next; start < drawn.size(); start = next + 1) {
            next = std::min(drawn.find('\r', start), drawn.size() - 1);
            widest = std::max(widest, next - start);
        }
        EXPECT_LT(widest, static_cast<std::size_t>(row.width)) << label;
    }

    // The same capture without a terminal: standard error has to stay empty, and the file has to
    // equal the one written while the bar was drawn, so drawing it changes nothing in the picture
    // data.
    const child_result on_pipe =
        capture({"--format", "raw", "--frames", "30", "--skip", "10", "-o", "b.rgb"}, directory.path);
    EXPECT_EQ(on_pipe.status, 0);
    EXPECT_EQ(on_pipe.err, "");
    EXPECT_EQ(file_contents(directory.path / "a.rgb"), file_contents(directory.path / "b.rgb"));
}

// A capture of days: its size said first, in one line, and its count redrawn
// while the percentage stands still.
TEST(CaptureCommandLine, ALongCaptureSaysItsSizeAndKeepsItsCountMoving)
{
    // Writes to /dev/null, since the frames would otherwise fill the disk: 10,000,000 frames of
    // 320 * 200 * 3 = 192,000 bytes are the 1920 GB that the first line tells.
    scratch_directory directory;
    child_process child = start_child(program, {"--format", "raw", "--frames", "10000000", "-o", "/dev/null"},
                                      directory.path, {.stderr_on_terminal = true, .terminal_columns = 80});
    std::this_thread::sleep_for(std::chrono::seconds(3));
    kill(child.pid, SIGINT);
    const child_result result = finish_child(child);
    // The child has to die of the signal itself and not exit with a status of its own, so that a
    // shell which started it can see the interrupt.
    EXPECT_EQ(result.signal, SIGINT);
    const std::string said = "intro-capture: 10000000 frames make about 1920 GB; Ctrl-C stops it\n";
    ASSERT_TRUE(result.terminal.starts_with(said)) << result.terminal.substr(0, 200);
    // How far a fast machine gets in three seconds varies; what must hold is
    // that some percentage was drawn with more than one count.
    std::map<std::string, std::set<std::string>> counts_at;
    // A piece begins at a carriage return and runs up to the next; the search starts at start + 1
    // so that it does not find the piece's own return again. The last piece runs to the end of
    // what was drawn.
    for (std::size_t start = said.size(), next; start < result.terminal.size(); start = next) {
        next = std::min(result.terminal.find('\r', start + 1), result.terminal.size());
        const std::string line = result.terminal.substr(start, next - start);
        const std::size_t percent_sign = line.find("% ");
        ASSERT_NE(percent_sign, std::string::npos) << line;
        // Grouped by the text before "% ", bar and percentage together, with the counts behind it
        // in a set. One percent is 100,000 frames, so a count that moved only with the percentage
        // would leave one entry in each set.
        counts_at[line.substr(0, percent_sign)].insert(line.substr(percent_sign));
    }
    std::size_t most_counts = 0;
    for (const auto& [bar, counts] : counts_at)
        most_counts = std::max(most_counts, counts.size());
    EXPECT_GE(most_counts, 2u) << "no count redrawn while its percentage stood still";
}

// --- what each format holds ---------------------------------------------------

TEST(CaptureGif, KeepsEverySecondFrameExactlyInTheRampsColoursAndLoops)
{
    // An odd number of frames, so that the last kept frame, 24, stands for one original frame and
    // not for two. The odd skip makes sure that every second frame is counted from the first one
    // written, not from the start of the intro.
    const int frames = 25, skip = 7;
    scratch_directory directory;
    // The name is taken already, so the capture has to replace this file; the checks below see
    // that neither it nor a temporary file is left.
    write_file(directory.path / "clip.gif", "an earlier capture\n");
    const child_result result =
        capture({"--frames", std::to_string(frames), "--skip", std::to_string(skip), "-o", "clip.gif"}, directory.path);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(names_in(directory.path), std::vector<std::string>{"clip.gif"}) << "no temporary file is left";
    struct stat file;
    ASSERT_EQ(stat((directory.path / "clip.gif").c_str(), &file), 0);
    EXPECT_EQ(file.st_mode & 0777, expected_file_mode());

    const gif_contents gif = read_gif(directory.path / "clip.gif");
    ASSERT_TRUE(gif.ok) << gif.error;
    EXPECT_EQ(gif.version, "GIF89a");
    EXPECT_EQ(gif.width, 320);
    EXPECT_EQ(gif.height, 200);
    // The whole table is compared, so both the colours and their order have to be those of
    // ramp_colours_once.
    EXPECT_EQ(gif.palette, ramp_colours_once()) << "each of the ramp's 64 colours once, in 6 bits";
    EXPECT_TRUE(gif.loops_for_ever);
    ASSERT_EQ(gif.images.size(), 13u) << "written frames 0, 2, ..., 24";

    const std::vector<frame> expected = reference_frames(skip, frames);
    std::string error;
    // Draws the images one over another and gives the full picture after each as RGB. Only these
    // can be compared with the frames, because an image after the first may hold just the part
    // that changed.
    const std::vector<std::vector<std::uint8_t>> shown_pictures = coalesced_gif(gif, error);
    ASSERT_EQ(shown_pictures.size(), gif.images.size()) << error;
    double shown = 0;
    for (std::size_t k = 0; k < gif.images.size(); ++k) {
        const gif_contents::image& image = gif.images[k];
        if (k == 0) {
            EXPECT_EQ(image.width * image.height, 64000) << "the first image is whole";
        }
        EXPECT_FALSE(image.has_local_palette);
        EXPECT_EQ(image.disposal, DISPOSE_DO_NOT) << "each image is drawn over the ones before";
        // Image k shows written frame 2 * k. ASSERT stops at the first wrong image, as those drawn
        // over it would be likely to fail as well.
        ASSERT_TRUE(
            scaled_rgb_equals(expected[2 * k], shown_pictures[k].data(), 320, 200, "gif-image-" + std::to_string(k)));

        EXPECT_TRUE(image.delay == 2 || image.delay == 3) << "image " << k << ": delay " << image.delay;
        shown += image.delay;
        // In hundredths of a second, the GIF's unit. Two frames last 2.85, four 5.71, six 8.56 and
        // eight 11.42, so delays of 3, 3, 3 and 2 add up to 3, 6, 9 and 11, all within half a
        // hundredth. Comparing the running sum and not the single delay is what rules out a drift.
        const double original_end = static_cast<double>(std::min<std::size_t>(2 * k + 2, frames)) * 100 / 70.086;
        // The last image is left out: it stands for frame 24 alone, 1.43 hundredths, while its
        // delay is 2 at the least.
        if (k + 1 < gif.images.size()) {
            EXPECT_LE(std::abs(shown - original_end), 0.5)
                << "image " << k << " ends when the original shows frame " << 2 * k + 2;
        }
    }

    // The folder's clip.gif is still the one from the first run, so the two ways out are compared
    // byte for byte. EXPECT_TRUE on the comparison keeps a failure from printing both GIFs.
    const child_result to_stdout =
        capture({"--frames", std::to_string(frames), "--skip", std::to_string(skip), "-o", "-"}, directory.path);
    ASSERT_EQ(to_stdout.status, 0) << to_stdout.err;
    EXPECT_TRUE(to_stdout.out == file_contents(directory.path / "clip.gif")) << "the same GIF on standard output";
}

TEST(CaptureGif, WritesWhatChangedOverTheImageBeforeFarSmallerThanWholeFramesShowingTheSame)
{
    // 60 frames give 30 images, enough for the comparison of sizes at the end to rest on more than
    // the whole first image.
    const int frames = 60, skip = 350;
    scratch_directory directory;
    const child_result result =
        capture({"--frames", std::to_string(frames), "--skip", std::to_string(skip), "-o", "clip.gif"}, directory.path);
    ASSERT_EQ(result.status, 0) << result.err;
    const gif_contents gif = read_gif(directory.path / "clip.gif");
    ASSERT_TRUE(gif.ok) << gif.error;
    ASSERT_EQ(gif.images.size(), 30u);

    // The same kept frames, each one whole in the palette's own indices and
    // with the same delays, as every image was written before.
    const std::vector<frame> expected = reference_frames(skip, frames);
    std::vector<std::vector<std::uint8_t>> whole;
    for (std::size_t k = 0; k < gif.images.size(); ++k)
        whole.push_back(expected[2 * k]);
    // A copy keeps the size and the delays of the capture. The palette is replaced by the full one
    // because the frames written here use their own indices, which mean nothing in the shortened
    // table.
    gif_contents like = gif;
    like.palette = ramp_rgb();
    ASSERT_TRUE(write_whole_frame_gif(directory.path / "whole.gif", like, whole));
    const gif_contents before = read_gif(directory.path / "whole.gif");
    ASSERT_TRUE(before.ok) << before.error;

    std::string error;
    const std::vector<std::vector<std::uint8_t>> now_shown = coalesced_gif(gif, error);
    ASSERT_EQ(now_shown.size(), gif.images.size()) << error;
    const std::vector<std::vector<std::uint8_t>> before_shown = coalesced_gif(before, error);
    ASSERT_EQ(before_shown.size(), gif.images.size()) << error;
    for (std::size_t k = 0; k < gif.images.size(); ++k) {
        // Both sides are RGB by now, so the two different colour tables do not matter. The
        // pictures must be identical, not just close.
        EXPECT_TRUE(now_shown[k] == before_shown[k]) << "image " << k << " shows what the whole frame did";
        EXPECT_EQ(gif.images[k].delay, before.images[k].delay) << "image " << k;
    }
    // The rows that never change (the first, and the bottom two that the
    // intro blanks) are not written again.
    for (std::size_t k = 1; k < gif.images.size(); ++k) {
        // Row 0 is left out at the top, and an image that starts at row 1 and ends by 198 reaches
        // row 197 at most, which leaves 198 and 199 alone. Image 0 is not in this loop because it
        // has to be whole.
        EXPECT_EQ(gif.images[k].top, 1) << "image " << k;
        EXPECT_LE(gif.images[k].top + gif.images[k].height, 198) << "image " << k;
    }
    const auto size = fs::file_size(directory.path / "clip.gif");
    const auto whole_size = fs::file_size(directory.path / "whole.gif");
    // A bound on the gain and not on the format: the capture has to stay under 62 percent of the
    // GIF with whole images. Changes to how images are cropped or compressed show up here first.
    EXPECT_LT(static_cast<double>(size), 0.62 * static_cast<double>(whole_size))
        << size << " bytes against " << whole_size;
}

// Calls the delay function directly, which makes totals possible that would take long to capture.
// The small totals cover the ends, the two large ones an even and an odd length.
TEST(CaptureGif, DelaysKeepToTheOriginalClockAndNeverDropUnderTwoHundredths)
{
    for (std::int64_t total : {1, 2, 3, 100'001, 100'000}) {
        std::int64_t shown = 0;
        // Frames 0, 2, 4 and so on are kept, rounded up: totals of 1 and 2 keep one, 3 keeps two.
        const std::int64_t kept = (total + 1) / 2;
        for (std::int64_t k = 0; k < kept; ++k) {
            const int delay = gif_delay(k, total);
            ASSERT_TRUE(delay == 2 || delay == 3) << "kept frame " << k << " of " << total << ": " << delay;
            shown += delay;
            // Holds the sum to the clock only where both original frames of a pair exist. With a
            // total of 3, kept frame 1 stands for frame 2 alone and is not held to it.
            if (2 * k + 2 <= total) {
                ASSERT_LE(std::abs(static_cast<double>(shown) - static_cast<double>(2 * k + 2) * 100 / 70.086), 0.5)
                    << "kept frame " << k << " of " << total;
            }
        }
        if (total >= 100'000) {
            // The mean delay has to be 2.8536 hundredths. A sum that is off by half a hundredth
            // over 50,000 images moves the mean by 0.00001, well inside the tolerance, while a
            // constant 3 would miss it by far.
            EXPECT_NEAR(static_cast<double>(shown) / static_cast<double>(kept), 200 / 70.086, 1e-4) << total;
        }
    }
}

TEST(CapturePng, WritesOneIndexedPngPerFrameWithThePaletteAndTheFiveToSixAspect)
{
    const int frames = 5, skip = 3;
    scratch_directory directory;
    // The prefix below points into this folder, so the frames must appear in it and the capture's
    // own folder must hold nothing else.
    fs::create_directory(directory.path / "shots");
    const child_result result = capture(
        {"--format", "png", "--frames", std::to_string(frames), "--skip", std::to_string(skip), "-o", "shots/shot"},
        directory.path);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(names_in(directory.path), std::vector<std::string>{"shots"});
    const std::vector<std::string> names = {"shot-00000.png", "shot-00001.png", "shot-00002.png", "shot-00003.png",
                                            "shot-00004.png"};
    ASSERT_EQ(names_in(directory.path / "shots"), names);

    const std::vector<frame> expected = reference_frames(skip, frames);
    for (int n = 0; n < frames; ++n) {
        const png_contents png = read_png(directory.path / "shots" / names[static_cast<std::size_t>(n)]);
        ASSERT_TRUE(png.ok) << names[static_cast<std::size_t>(n)];
        EXPECT_EQ(png.width, 320u);
        EXPECT_EQ(png.height, 200u);
        EXPECT_EQ(png.bit_depth, 8);
        EXPECT_EQ(png.colour_type, 3) << "indexed colour";
        // All 256 entries, repeated colours included, unlike the GIF's table. That is why the
        // pixels can be compared with the frame as indices further down.
        EXPECT_EQ(png.palette, ramp_rgb());
        ASSERT_TRUE(png.has_phys);
        // 6 pixels per unit across and 5 down: each pixel 5 wide to 6 tall.
        EXPECT_EQ(png.phys_x, 6u);
        // The PNG counts pixels per unit, so its numbers are the other way round from a pixel's
        // shape: more pixels per unit across means narrower pixels.
        EXPECT_EQ(png.phys_y, 5u);
        EXPECT_EQ(png.phys_unit, 0) << "no unit: an aspect only";
        ASSERT_TRUE(scaled_picture_equals(expected[static_cast<std::size_t>(n)], png.pixels, 320, 200,
                                          "png-" + std::to_string(n)));
    }
}

TEST(CapturePng, FramesAreNamedAfterThePrefixOrFrameInAFolderThatEndsIt)
{
    // The lists are in alphabetical order because they are compared element by element with what
    // names_in returns. A path that ends in a slash means a folder and gets the name frame;
    // anything else is a prefix.
    const struct {
        const char* path;
        std::vector<std::string> names; // in the capture's folder, with "shots" and "shot", which are there before
        std::vector<std::string> in_shots;
    } table[] = {
        {"shots/", {"shot", "shots"}, {"frame-00000.png", "frame-00001.png"}},
        {"shots//", {"shot", "shots"}, {"frame-00000.png", "frame-00001.png"}},
        {"./", {"frame-00000.png", "frame-00001.png", "shot", "shots"}, {}},
        {"shots/take", {"shot", "shots"}, {"take-00000.png", "take-00001.png"}},
        {"shot", {"shot", "shot-00000.png", "shot-00001.png", "shots"}, {}}, // a regular file beside them
        // A folder that is not there yet is made, and the folders above it, as
        // mkdir -p makes them.
        {"new/", {"new", "shot", "shots"}, {}},
        {"new//", {"new", "shot", "shots"}, {}},
        {"new/deeper/", {"new", "shot", "shots"}, {}},
        {"new//deeper//", {"new", "shot", "shots"}, {}},
        {"shots/new/", {"shot", "shots"}, {"new"}},
    };
    for (const auto& row : table) {
        scratch_directory directory;
        fs::create_directory(directory.path / "shots");
        // A regular file called shot lies beside the frames named after it. The capture may
        // neither take it for a folder nor change it, which its contents are checked for below.
        write_file(directory.path / "shot", "an earlier file\n");
        const child_result result = capture({"--format", "png", "--frames", "2", "-o", row.path}, directory.path);
        ASSERT_EQ(result.status, 0) << row.path << ": " << result.err;
        EXPECT_EQ(result.err, "") << row.path;
        EXPECT_EQ(names_in(directory.path), row.names) << row.path;
        EXPECT_EQ(names_in(directory.path / "shots"), row.in_shots) << row.path;
        EXPECT_EQ(file_contents(directory.path / "shot"), "an earlier file\n") << row.path;
        const std::vector<std::string> frames = {"frame-00000.png", "frame-00001.png"};
        // The deeper paths are tested first: they also start with "new", so the branch after this
        // one would take them and look for the frames one folder too high.
        if (std::string_view(row.path).starts_with("new/deeper") || std::string_view(row.path).starts_with("new//d")) {
            EXPECT_EQ(names_in(directory.path / "new"), std::vector<std::string>{"deeper"}) << row.path;
            EXPECT_EQ(names_in(directory.path / "new" / "deeper"), frames) << row.path;
        } else if (std::string_view(row.path).starts_with("new")) {
            EXPECT_EQ(names_in(directory.path / "new"), frames) << row.path;
        } else if (std::string_view(row.path) == "shots/new/") {
            EXPECT_EQ(names_in(directory.path / "shots" / "new"), frames) << row.path;
        }
    }
}

// -o NAME.png chooses PNG; one frame is written to that very name, and more
// are numbered in place of the extension.
TEST(CapturePng, ANameEndingInPngTakesOneFrameAsItIsAndMoreNumbered)
{
    const int skip = 12;
    // The very name is used only when there is one frame and something stands before the
    // extension, in capitals or not. ".png" alone has nothing before it and is a plain prefix, and
    // "shot.png.d" does not end in the extension.
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> names; // with "shots", a folder there before
    } table[] = {
        {{"--frames", "1", "-o", "one.png"}, {"one.png", "shots"}},
        {{"--format", "png", "--frames", "1", "-o", "shot.png"}, {"shot.png", "shots"}},
        {{"--frames", "1", "-o", "Shot.PNG"}, {"Shot.PNG", "shots"}},
        {{"--frames", "1", "-o", "shots/one.png"}, {"shots"}},
        {{"--frames", "3", "-o", "shot.png"}, {"shot-00000.png", "shot-00001.png", "shot-00002.png", "shots"}},
        {{"--frames", "2", "-o", "shots.png"}, {"shots", "shots-00000.png", "shots-00001.png"}},
        // Other names, and a folder, are numbered however many frames there are.
        {{"--format", "png", "--frames", "1", "-o", "shot"}, {"shot-00000.png", "shots"}},
        {{"--format", "png", "--frames", "1", "-o", "shot.png.d"}, {"shot.png.d-00000.png", "shots"}},
        {{"--format", "png", "--frames", "1", "-o", ".png"}, {".png-00000.png", "shots"}},
        {{"--format", "png", "--frames", "1", "-o", "./"}, {"frame-00000.png", "shots"}},
    };
    // No row writes more than three frames, so one run of the model serves the whole table; rows
    // with fewer use its first ones.
    const std::vector<frame> expected = reference_frames(skip, 3);
    for (const auto& row : table) {
        const std::string label = ::testing::PrintToString(row.arguments);
        scratch_directory directory;
        fs::create_directory(directory.path / "shots");
        std::vector<std::string> arguments = {"--skip", std::to_string(skip)};
        arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
        const child_result result = capture(arguments, directory.path);
        ASSERT_EQ(result.status, 0) << label << ": " << result.err;
        EXPECT_EQ(result.err, "") << label;
        EXPECT_EQ(names_in(directory.path), row.names) << label;
        // The files to read back are the row's names without the folder that was there before.
        // They are in order, and the numbers have leading zeros, so written[n] is frame n.
        std::vector<fs::path> written;
        for (const std::string& name : row.names)
            if (name != "shots")
                written.push_back(directory.path / name);
        // Only the row that writes into shots leaves nothing new beside it; its one file is looked
        // for there.
        if (written.empty()) {
            EXPECT_EQ(names_in(directory.path / "shots"), std::vector<std::string>{"one.png"}) << label;
            written.push_back(directory.path / "shots" / "one.png");
        }
        for (std::size_t n = 0; n < written.size(); ++n) {
            const png_contents png = read_png(written[n]);
            ASSERT_TRUE(png.ok) << label << ": " << written[n];
            EXPECT_TRUE(scaled_picture_equals(expected[n], png.pixels, 320, 200, written[n].filename().string()))
                << label;
        }
    }
}

TEST(CapturePng, FrameNumbersHaveFiveDigitsOrAsManyAsTheLastNeeds)
{
    // The digits follow from the last frame's number, total - 1. 100,000 frames end at 99999 and
    // need five digits, 100,001 end at 100000 and need six, 10,000,000 end at 9999999 and need
    // seven. All names of a sequence are then equally long and sort in frame order.
    const struct {
        std::int64_t written, total;
        const char* name;
    } table[] = {
        {0, 1, "p-00000.png"},        {42, 700, "p-00042.png"},           {99'999, 100'000, "p-99999.png"},
        {0, 100'001, "p-000000.png"}, {100'000, 100'001, "p-100000.png"}, {0, 10'000'000, "p-0000000.png"},
    };
    for (const auto& row : table)
        EXPECT_EQ(png_frame_name("p", row.written, row.total), row.name) << row.written << " of " << row.total;
}

TEST(CaptureRaw, WritesPackedRgbFramesToStandardOutputOrAFile)
{
    const int frames = 6, skip = 2;
    const std::vector<std::string> arguments = {
        "--format", "raw", "--frames", std::to_string(frames), "--skip", std::to_string(skip)};
    scratch_directory directory;
    const child_result to_stdout = capture(arguments, directory.path);
    ASSERT_EQ(to_stdout.status, 0) << to_stdout.err;
    EXPECT_EQ(to_stdout.err, "");
    // Raw video goes to standard output when no -o is given, so nothing may appear in the folder.
    EXPECT_TRUE(names_in(directory.path).empty());
    // 320 * 200 pixels of 3 bytes are 192,000 bytes a frame. The format has no header, so the size
    // has to be an exact multiple; the loop below reads the output at these offsets without a
    // check of its own.
    ASSERT_EQ(to_stdout.out.size(), static_cast<std::size_t>(frames) * 192000);

    const std::vector<frame> expected = reference_frames(skip, frames);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(to_stdout.out.data());
    for (int n = 0; n < frames; ++n)
        ASSERT_TRUE(scaled_rgb_equals(expected[static_cast<std::size_t>(n)], bytes + n * 192000, 320, 200,
                                      "raw-" + std::to_string(n)));

    // The same options with only -o added, so any difference between the two outputs comes from
    // where they were written.
    std::vector<std::string> to_file_arguments = arguments;
    to_file_arguments.insert(to_file_arguments.end(), {"-o", "clip.rgb"});
    const child_result to_file = capture(to_file_arguments, directory.path);
    ASSERT_EQ(to_file.status, 0) << to_file.err;
    EXPECT_EQ(to_file.out, "");
    EXPECT_EQ(names_in(directory.path), std::vector<std::string>{"clip.rgb"});
    EXPECT_TRUE(file_contents(directory.path / "clip.rgb") == to_stdout.out);
}

TEST(CaptureRaw, WritesIntoAnExistingPipeInPlace)
{
    scratch_directory directory;
    const fs::path fifo = directory.path / "video";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Open for reading first, without waiting, so that the capture's open
    // finds a reader; reads see an end only before it opens and once it closes.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // Clears O_NONBLOCK again, so that reads wait for data once the capture has the pipe open
    // instead of failing while it is working on a frame.
    ASSERT_EQ(fcntl(reader, F_SETFL, 0), 0);
    child_process child = start_child(program, {"--format", "raw", "--frames", "3", "-o", "video"}, directory.path);
    std::string received;
    // 576,000 bytes. The reading loop stops at this count and does not wait for the end of the
    // stream, since a read of nothing may also mean that the capture has not opened the pipe yet.
    const std::size_t wanted = 3 * 192000;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    // The time limit covers a capture that never opens the pipe: it then reads as empty again and
    // again, and the test fails on the size instead of hanging.
    while (received.size() < wanted && std::chrono::steady_clock::now() < deadline) {
        char chunk[65536];
        const ssize_t n = read(reader, chunk, sizeof chunk);
        if (n > 0)
            received.append(chunk, static_cast<std::size_t>(n));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5)); // the capture has not opened it yet
    }
    // Closed before the child is waited for. A capture that had more to write would otherwise
    // block on a full pipe that nobody reads, and finish_child would wait with it.
    close(reader);
    const child_result result = finish_child(child);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(received.size(), wanted);
    struct stat after;
    // lstat looks at the name itself. Had the capture written a temporary file and renamed it over
    // the pipe, a regular file would be found here.
    ASSERT_EQ(lstat(fifo.c_str(), &after), 0);
    EXPECT_TRUE(S_ISFIFO(after.st_mode)) << "the pipe is written, not replaced";
    EXPECT_EQ(names_in(directory.path), std::vector<std::string>{"video"});
}

// --- y4m ------------------------------------------------------------------------

// The colour, rounded, that a decoder makes of BT.709 limited-range Y'CbCr.
std::array<int, 3> bt709_to_rgb(int y, int cb, int cr)
{
    // The weights of red and blue in BT.709 luma. Green takes the rest, 0.7152, so the three add
    // up to 1 and grey stays grey.
    const double kr = 0.2126, kb = 0.0722, kg = 1 - kr - kb;
    // Luma runs from 16 to 235, 219 steps, and chroma 112 steps to each side of 128, 224 in all.
    // White, 235, 128, 128, gives a luma of 255 and no colour difference, so all three components
    // come out as 255.
    const double luma = (y - 16) * 255.0 / 219, pb = (cb - 128) * 255.0 / 224, pr = (cr - 128) * 255.0 / 224;
    const double r = luma + 2 * (1 - kr) * pr, b = luma + 2 * (1 - kb) * pb, g = (luma - kr * r - kb * b) / kg;
    // Not held to 0 to 255: rounding in the inputs can give 256, and the callers then see that as
    // one level off, not as an exact match.
    return {static_cast<int>(std::lround(r)), static_cast<int>(std::lround(g)), static_cast<int>(std::lround(b))};
}

TEST(CaptureY4m, TheConversionIsBt709LimitedRangeAndEveryRampColourComesBackWithinOneLevel)
{
    // Known points of the matrix and the range, rounded: a wrong one moves
    // them by far more than the one step the search may take from them.
    const struct {
        std::uint8_t rgb[3];
        int y, cb, cr;
    } known[] = {
        {{0, 0, 0}, 16, 128, 128},  {{255, 255, 255}, 235, 128, 128}, {{255, 0, 0}, 63, 102, 240},
        {{0, 255, 0}, 173, 42, 26}, {{0, 0, 255}, 32, 240, 118},      {{0, 255, 255}, 188, 154, 16},
    };
    for (const auto& k : known) {
        // The colour under test is entry 0 and the other 255 are black, because the function
        // converts a full palette of 768 bytes; only the first three results are looked at.
        std::vector<std::uint8_t> table(768, 0);
        std::memcpy(table.data(), k.rgb, 3);
        std::uint8_t ycbcr[768];
        palette_to_ycbcr709(table.data(), ycbcr);
        EXPECT_LE(std::abs(ycbcr[0] - k.y), 1) << int{k.rgb[0]} << ", " << int{k.rgb[1]} << ", " << int{k.rgb[2]};
        EXPECT_LE(std::abs(ycbcr[1] - k.cb), 1) << int{k.rgb[0]} << ", " << int{k.rgb[1]} << ", " << int{k.rgb[2]};
        EXPECT_LE(std::abs(ycbcr[2] - k.cr), 1) << int{k.rgb[0]} << ", " << int{k.rgb[1]} << ", " << int{k.rgb[2]};
    }
    const std::vector<std::uint8_t> ramp = ramp_rgb();
    std::uint8_t ycbcr[768];
    palette_to_ycbcr709(ramp.data(), ycbcr);
    for (int i = 0; i < 256; ++i) {
        // Entry i's Y', Cb and Cr lie side by side from byte 3 * i on, in the same layout as the
        // palette. The way back is the test's own formula, so an error in the program's matrix
        // cannot cancel itself out.
        const std::array<int, 3> back = bt709_to_rgb(ycbcr[3 * i], ycbcr[3 * i + 1], ycbcr[3 * i + 2]);
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(back[static_cast<std::size_t>(c)] - ramp[static_cast<std::size_t>(3 * i + c)]), 1)
                << "entry " << i << ", component " << c;
    }
}

TEST(CaptureY4m, WritesTheExactRateAndFramesThatConvertBackToTheRampColours)
{
    const int frames = 3, skip = 40;
    const std::vector<frame> expected = reference_frames(skip, frames);
    const std::vector<std::uint8_t> ramp = ramp_rgb();
    // A5:6 is the shape of one pixel: the frame's 320x200 needs pixels 5 wide to 6 tall to fill
    // 4:3, and doubling both sides changes nothing in that. At 1600x1200 and 640x480 the picture
    // is 4:3 by itself, so its pixels are square, A1:1.
    const struct {
        std::vector<std::string> scale;
        int width, height;
        const char* header;
    } table[] = {
        {{}, 320, 200, "YUV4MPEG2 W320 H200 F125875:1796 Ip A5:6 C444 XCOLORRANGE=LIMITED\n"},
        {{"--scale", "2"}, 640, 400, "YUV4MPEG2 W640 H400 F125875:1796 Ip A5:6 C444 XCOLORRANGE=LIMITED\n"},
        {{"--scale", "aspect"}, 1600, 1200, "YUV4MPEG2 W1600 H1200 F125875:1796 Ip A1:1 C444 XCOLORRANGE=LIMITED\n"},
        {{"--scale", "640x480"}, 640, 480, "YUV4MPEG2 W640 H480 F125875:1796 Ip A1:1 C444 XCOLORRANGE=LIMITED\n"},
    };
    for (const auto& row : table) {
        const std::string label = ::testing::PrintToString(row.scale);
        std::vector<std::string> arguments = {"--format",          "y4m", "--frames", std::to_string(frames), "--skip",
                                              std::to_string(skip)};
        arguments.insert(arguments.end(), row.scale.begin(), row.scale.end());
        scratch_directory directory;
        const child_result result = capture(arguments, directory.path);
        ASSERT_EQ(result.status, 0) << label << ": " << result.err;
        const std::string header = row.header;
        ASSERT_EQ(result.out.substr(0, header.size()), header) << label;
        const int width = row.width, height = row.height;
        // With C444 the colour planes are as large as the luma plane, so a frame is the 6 bytes of
        // "FRAME\n" and three planes: 192,006 bytes at 320x200.
        const std::size_t plane = static_cast<std::size_t>(width * height);
        ASSERT_EQ(result.out.size(), header.size() + frames * (6 + 3 * plane)) << label;
        for (int n = 0; n < frames; ++n) {
            // Skips the header line and n complete frames. This holds only as long as the frame
            // lines carry no parameters, which the comparison with "FRAME\n" checks.
            const std::size_t start = header.size() + static_cast<std::size_t>(n) * (6 + 3 * plane);
            ASSERT_EQ(result.out.substr(start, 6), "FRAME\n") << label << ", frame " << n;
            const auto* y = reinterpret_cast<const std::uint8_t*>(result.out.data() + start + 6);
            // Keeps the worst deviation and its place, so that a wrong matrix gives one message
            // for a frame and not one for each of up to 1,920,000 pixels.
            int worst = 0, wx = 0, wy = 0;
            for (int py = 0; py < height; ++py)
                for (int px = 0; px < width; ++px) {
                    const std::size_t at = static_cast<std::size_t>(py * width + px);
                    // The planes follow one another as Y', Cb and Cr, so one pixel's three values
                    // lie at the same offset, one plane apart.
                    const std::array<int, 3> rgb = bt709_to_rgb(y[at], y[plane + at], y[2 * plane + at]);
                    const std::uint8_t index =
                        expected[static_cast<std::size_t>(n)][shown_pixel(px, py, width, height)];
                    for (int c = 0; c < 3; ++c) {
                        const int off =
                            std::abs(rgb[static_cast<std::size_t>(c)] - ramp[3u * index + static_cast<unsigned>(c)]);
                        if (off > worst) {
                            worst = off;
                            wx = px;
                            wy = py;
                        }
                    }
                }
            EXPECT_LE(worst, 1) << label << ", frame " << n << ": pixel (" << wx << ", " << wy << ") is " << worst
                                << " levels off";
        }
        // The file and ffprobe's reading of it are checked once, for the plain size; the other
        // rows differ from it in their scale alone.
        if (row.scale.empty()) {
            const child_result to_file = capture(
                {"--frames", std::to_string(frames), "--skip", std::to_string(skip), "-o", "clip.y4m"}, directory.path);
            ASSERT_EQ(to_file.status, 0) << to_file.err;
            EXPECT_TRUE(file_contents(directory.path / "clip.y4m") == result.out)
                << "-o clip.y4m writes the same stream";
            std::map<std::string, std::string> probed = probe(directory.path / "clip.y4m");
            EXPECT_EQ(probed["r_frame_rate"], "125875/1796") << "ffmpeg reads the exact rate";
            EXPECT_EQ(probed["pix_fmt"], "yuv444p");
            EXPECT_EQ(probed["color_range"], "tv");
            EXPECT_EQ(probed["nb_read_frames"], std::to_string(frames));
        }
    }
}

// --- video through ffmpeg ------------------------------------------------------

TEST(CaptureVideo, EachFormatHasItsCodecPixelFormatSizeFramesAndRate)
{
    // The name's extension is all that chooses the format in this test, and no --scale is given,
    // so the sizes expected below are the defaults for video.
    const struct {
        const char* name;
        const char* codec;
        const char* pixel_format;
        bool tagged_bt709; // made from the y4m stream, for browsers
        bool exact_rate;   // Matroska's timestamps are whole milliseconds
    } table[] = {
        {"clip.mp4", "h264", "yuv420p", true, true},
        {"clip.webm", "vp9", "yuv420p", true, false},
        {"clip.mkv", "ffv1", "bgr0", false, false},
    };
    for (const auto& row : table) {
        scratch_directory directory;
        // An earlier file under the same name, in a folder with nothing else: after the capture
        // exactly one name may be there, which also shows that the temporary file is gone.
        write_file(directory.path / row.name, "an earlier capture\n");
        const child_result result = capture({"--frames", "6", "--skip", "100", "-o", row.name}, directory.path);
        ASSERT_EQ(result.status, 0) << row.name << ": " << result.err;
        EXPECT_EQ(result.err, "") << row.name;
        EXPECT_EQ(result.out, "") << row.name;
        EXPECT_EQ(names_in(directory.path), std::vector<std::string>{row.name}) << "no temporary file is left";
        struct stat file;
        ASSERT_EQ(stat((directory.path / row.name).c_str(), &file), 0);
        EXPECT_EQ(file.st_mode & 0777, expected_file_mode()) << row.name;

        std::map<std::string, std::string> probed = probe(directory.path / row.name);
        EXPECT_EQ(probed["codec_name"], row.codec) << row.name;
        EXPECT_EQ(probed["pix_fmt"], row.pixel_format) << row.name;
        EXPECT_EQ(probed["width"], "1600") << row.name << ": 4:3 with whole pixels by default";
        EXPECT_EQ(probed["height"], "1200") << row.name;
        EXPECT_EQ(probed["nb_read_frames"], "6") << row.name;
        if (row.exact_rate) {
            EXPECT_EQ(probed["r_frame_rate"], "125875/1796") << row.name;
            EXPECT_EQ(probed["avg_frame_rate"], "125875/1796") << row.name;
        } else {
            // 125875/1796 is about 70.0863. The rate worked out from whole milliseconds may be
            // another fraction, so the number is compared and not the text.
            EXPECT_NEAR(rate_of(probed["r_frame_rate"]), 125875.0 / 1796, 0.01)
                << row.name << ": " << probed["r_frame_rate"];
        }
        if (row.codec == std::string("h264")) {
            // Two types of four letters, so the first 8 characters are the first two boxes: the
            // file type, then moov, the index, ahead of the picture data.
            EXPECT_EQ(mp4_boxes(file_contents(directory.path / row.name)).substr(0, 8), "ftypmoov")
                << "the index first, so that a browser plays it while it loads";
        }
        if (row.tagged_bt709) {
            for (const char* tag : {"color_space", "color_primaries", "color_transfer"})
                EXPECT_EQ(probed[tag], "bt709") << row.name << ": " << tag;
            EXPECT_EQ(probed["color_range"], "tv") << row.name;
        }
    }
}

TEST(CaptureVideo, TheLosslessVideoDecodesToTheRawFramesByteForByte)
{
    // Raw video is enlarged only when told to, while video has aspect as its default. The first
    // row therefore gives the scale to the raw capture alone, and both come out at 1600x1200.
    const struct {
        std::vector<std::string> raw_scale, video_scale;
    } table[] = {
        {{"--scale", "aspect"}, {}}, // the video's default
        {{"--scale", "2"}, {"--scale", "2"}},
        {{"--scale", "640x480"}, {"--scale", "640x480"}},
    };
    for (const auto& row : table) {
        const std::string label = ::testing::PrintToString(row.raw_scale);
        const std::vector<std::string> common = {"--frames", "5", "--skip", "60"};
        scratch_directory directory;
        std::vector<std::string> arguments = common;
        arguments.insert(arguments.end(), {"--format", "raw"});
        arguments.insert(arguments.end(), row.raw_scale.begin(), row.raw_scale.end());
        const child_result raw = capture(arguments, directory.path);
        ASSERT_EQ(raw.status, 0) << label << ": " << raw.err;

        arguments = common;
        arguments.insert(arguments.end(), {"-o", "clip.mkv"});
        arguments.insert(arguments.end(), row.video_scale.begin(), row.video_scale.end());
        const child_result video = capture(arguments, directory.path);
        ASSERT_EQ(video.status, 0) << label << ": " << video.err;
        // No options, so ffmpeg only turns the stored bgr0 pixels into rgb24. That moves bytes
        // without rounding, so an exact comparison with the raw capture is possible.
        const std::string decoded = decode_rgb(directory.path / "clip.mkv", {});
        EXPECT_EQ(probe(directory.path / "clip.mkv")["nb_read_frames"], "5") << label << ": frames of the right size";
        EXPECT_EQ(decoded.size(), raw.out.size()) << label;
        // EXPECT_TRUE on the comparison, as EXPECT_EQ would print both strings on a failure, up to
        // 28,800,000 bytes each.
        EXPECT_TRUE(decoded == raw.out) << label << ": the decoded frames differ from the raw ones";
    }
}

TEST(CaptureVideo, TheBrowsersFormatsComeBackCloseToTheFramesInTheRightColours)
{
    const int frames = 6, skip = 100;
    const std::vector<frame> expected = reference_frames(skip, frames);
    const std::vector<std::uint8_t> ramp = ramp_rgb();
    for (const char* name : {"clip.mp4", "clip.webm"}) {
        scratch_directory directory;
        const child_result result =
            capture({"--frames", std::to_string(frames), "--skip", std::to_string(skip), "-o", name}, directory.path);
        ASSERT_EQ(result.status, 0) << name << ": " << result.err;
        // Decoded as the tags say, carefully, to the enlarged frames' size.
        const std::string decoded =
            decode_rgb(directory.path / name,
                       {"-vf", "scale=in_color_matrix=bt709:in_range=tv:flags=accurate_rnd+full_chroma_int"});
        const std::size_t frame_bytes = 1600u * 1200u * 3u;
        // ASSERT, because the loops below index decoded by frame, pixel and component without
        // checking again.
        ASSERT_EQ(decoded.size(), frames * frame_bytes) << name;
        double squares = 0, difference[3] = {0, 0, 0};
        for (std::size_t n = 0; n < frames; ++n)
            for (std::size_t p = 0; p < 1600u * 1200u; ++p) {
                const std::size_t x = p % 1600, y = p / 1600;
                // Undoes the enlargement by 5 across and 6 down: pixel (12, 7) of the picture
                // falls into column 2 of row 1, index 322 of the frame.
                const std::uint8_t index = expected[n][y / 6 * 320 + x / 5];
                for (std::size_t c = 0; c < 3; ++c) {
                    const double d =
                        static_cast<double>(static_cast<std::uint8_t>(decoded[n * frame_bytes + 3 * p + c])) -
                        static_cast<double>(ramp[3u * index + c]);
                    // Two measures with different uses. The squares grow with any error and give
                    // the overall quality; the signed sum cancels the coder's noise and leaves a
                    // shift of a whole component, the mark of a wrong matrix or range.
                    squares += d * d;
                    difference[c] += d;
                }
            }
        // Pixels over all frames, which is the number of samples of one component. The squares
        // were added up over three components and are divided by three times as many. The limit of
        // 34.5 dB stands for a mean square of about 23, or errors of nearly 5 levels.
        const double samples = frames * 1600.0 * 1200.0;
        const double psnr = 10 * std::log10(255.0 * 255.0 / (squares / (3 * samples)));
        // Near visually lossless: about 35.4 dB (MP4) and 36.1 dB (WebM). The
        // BT.601 matrix instead gives 33.6 and 34.0, with red and green 3
        // levels off on the mean; full range instead shifts them by 7 or more.
        EXPECT_GE(psnr, 34.5) << "measured " << psnr << name;
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(difference[c] / samples), 1.5) << name << ": component " << c << " is shifted";
    }
}

// The pipe that --help shows, run as it reads, makes an MP4 that browsers
// play, as --format mp4 does.
TEST(CaptureVideo, TheHelpsY4mPipeIntoFfmpegMakesVideoThatBrowsersPlay)
{
    // The command is cut out of the help text itself, so a mistake in the printed example fails
    // here. The test depends on its layout: the pipe sign ends one line, and the ffmpeg command
    // takes up the next.
    scratch_directory directory;
    const std::string help = capture({"--help"}, directory.path).out;
    const std::string name = "intro-capture ";
    const std::size_t start = help.find(name + "--format y4m");
    ASSERT_NE(start, std::string::npos) << help;
    const std::size_t bar = help.find(" |\n", start);
    ASSERT_NE(bar, std::string::npos) << help;
    // Steps over the space, the pipe sign and the newline, 3 characters, and then over the
    // indentation of the following line.
    const std::size_t encoder = help.find_first_not_of(' ', bar + 3);
    // The arguments alone: the name in front is cut off, because the tested program is called by
    // its full path and not looked up under that name.
    const std::string writes = help.substr(start + name.size(), bar - start - name.size());
    const std::string encodes = help.substr(encoder, help.find('\n', encoder) - encoder);
    ASSERT_TRUE(encodes.starts_with("ffmpeg ")) << encodes;
    ASSERT_TRUE(encodes.ends_with(" out.mp4")) << encodes;

    // substr(6) drops the word "ffmpeg" so that "-v error" can be put behind it, and --frames 6
    // keeps the run short. sh returns the status of the last command in a pipe, so the status
    // checked below is ffmpeg's.
    const child_result result =
        run_child("sh", {"-c", "'" + program + "' " + writes + " --frames 6 | ffmpeg -v error" + encodes.substr(6)},
                  directory.path);
    ASSERT_EQ(result.status, 0) << writes << " | " << encodes << ": " << result.err;
    std::map<std::string, std::string> probed = probe(directory.path / "out.mp4");
    EXPECT_EQ(probed["codec_name"], "h264");
    EXPECT_EQ(probed["pix_fmt"], "yuv420p") << "browsers play 4:2:0 only";
    EXPECT_EQ(probed["width"], "1600");
    EXPECT_EQ(probed["height"], "1200");
    EXPECT_EQ(probed["r_frame_rate"], "125875/1796");
    EXPECT_EQ(probed["nb_read_frames"], "6");
}

// Standard output is no file that an encoder could go back in, so the container has to be written
// from front to back. A probe that counts all 4 frames shows that the result can be read.
TEST(CaptureVideo, GoesToStandardOutputAndPipesAsAStream)
{
    for (const char* format : {"mp4", "mkv"}) {
        scratch_directory directory;
        const child_result result =
            capture({"--format", format, "--frames", "4", "--scale", "1", "-o", "-"}, directory.path);
        ASSERT_EQ(result.status, 0) << format << ": " << result.err;
        EXPECT_TRUE(names_in(directory.path).empty()) << format;
        // Stored under a name without an extension, so ffprobe has to tell the format by the
        // contents.
        write_file(directory.path / "received", result.out);
        std::map<std::string, std::string> probed = probe(directory.path / "received");
        EXPECT_EQ(probed["codec_name"], std::string(format) == "mp4" ? "h264" : "ffv1") << format;
        EXPECT_EQ(probed["nb_read_frames"], "4") << format;
        EXPECT_EQ(probed["width"], "320") << format;
    }
}

TEST(CaptureScale, RepeatsEveryPixelAcrossAndDownInEveryFormat)
{
    const int skip = 40;
    // The GIF keeps frames 0 and 2 of its four; the PNG and raw captures below write two frames
    // and use the first two of these.
    const std::vector<frame> expected = reference_frames(skip, 4);
    const struct {
        const char* scale;
        int width, height;
        // With equal factors the pixels keep their 5:6 shape, written as 6 and 5 per unit. Where
        // the enlargement has made the picture 4:3 itself, the pixels are square and both numbers
        // are 1.
        unsigned phys_x, phys_y; // pixels per unit: the pixels' shape the other way round
    } scales[] = {
        {"1", 320, 200, 6, 5},        {"2", 640, 400, 6, 5},       {"3", 960, 600, 6, 5}, {"4", 1280, 800, 6, 5},
        {"aspect", 1600, 1200, 1, 1}, {"640x480", 640, 480, 1, 1}, // rows 2 or 3 times, 12 for every 5
    };
    for (const auto& s : scales) {
        const std::string label = std::string("--scale ") + s.scale;
        const std::vector<std::string> common = {"--frames", "2", "--skip", std::to_string(skip), "--scale", s.scale};
        scratch_directory directory;

        // Four frames: the second image is the part that changed, which must
        // land on the rows that the first image gave its frame rows.
        std::vector<std::string> arguments = {"--frames", "4", "--skip", std::to_string(skip), "--scale", s.scale};
        arguments.insert(arguments.end(), {"-o", "clip.gif"});
        child_result result = capture(arguments, directory.path);
        ASSERT_EQ(result.status, 0) << label << ": " << result.err;
        const gif_contents gif = read_gif(directory.path / "clip.gif");
        ASSERT_TRUE(gif.ok) << label << ": " << gif.error;
        EXPECT_EQ(gif.width, s.width) << label;
        EXPECT_EQ(gif.height, s.height) << label;
        ASSERT_EQ(gif.images.size(), 2u) << label;
        EXPECT_EQ(gif.images[0].width, s.width) << label;
        // Lower than the picture, so this image really is a cropped one; otherwise the comparison
        // below would not test where a part is placed.
        EXPECT_LT(gif.images[1].height, s.height) << label;
        std::string error;
        const std::vector<std::vector<std::uint8_t>> shown = coalesced_gif(gif, error);
        ASSERT_EQ(shown.size(), 2u) << label << ": " << error;
        for (std::size_t k = 0; k < 2; ++k)
            EXPECT_TRUE(scaled_rgb_equals(expected[2 * k], shown[k].data(), s.width, s.height,
                                          "gif-scale-" + std::string(s.scale) + "-" + std::to_string(k)));

        arguments = common;
        arguments.insert(arguments.end(), {"--format", "png", "-o", "shot"});
        result = capture(arguments, directory.path);
        ASSERT_EQ(result.status, 0) << label << ": " << result.err;
        for (int n = 0; n < 2; ++n) {
            const png_contents png = read_png(directory.path / ("shot-0000" + std::to_string(n) + ".png"));
            ASSERT_TRUE(png.ok) << label;
            EXPECT_EQ(png.width, static_cast<unsigned>(s.width)) << label;
            EXPECT_EQ(png.height, static_cast<unsigned>(s.height)) << label;
            EXPECT_EQ(png.phys_x, s.phys_x) << label;
            EXPECT_EQ(png.phys_y, s.phys_y) << label;
            EXPECT_TRUE(scaled_picture_equals(expected[static_cast<std::size_t>(n)], png.pixels, s.width, s.height,
                                              "png-scale-" + std::string(s.scale) + "-" + std::to_string(n)));
        }

        arguments = common;
        arguments.insert(arguments.end(), {"--format", "raw"});
        result = capture(arguments, directory.path);
        ASSERT_EQ(result.status, 0) << label << ": " << result.err;
        // The product is at most 3 * 1600 * 1200 = 5,760,000 and fits an int before the cast.
        const std::size_t frame_bytes = static_cast<std::size_t>(3 * s.width * s.height);
        ASSERT_EQ(result.out.size(), 2 * frame_bytes) << label;
        for (std::size_t n = 0; n < 2; ++n)
            EXPECT_TRUE(scaled_rgb_equals(expected[n],
                                          reinterpret_cast<const std::uint8_t*>(result.out.data()) + n * frame_bytes,
                                          s.width, s.height, "raw-scale-" + std::string(s.scale)));
    }
}

TEST(CaptureOutput, AFileThatIsReplacedKeepsItsPermissionBitsAndANewOneGetsTheUsual)
{
    // The mode 0444 stands for an earlier file that may not even be written; it is replaced all
    // the same and stays read-only. Rows with -1 have no earlier file, and the new one gets its
    // mode from the umask.
    const struct {
        const char* format;
        const char* path;
        const char* name; // the file written
        int mode;         // of the earlier file; -1: none
    } table[] = {
        {"gif", "clip.gif", "clip.gif", 0640}, {"gif", "clip.gif", "clip.gif", 0755},
        {"raw", "clip.rgb", "clip.rgb", 0600}, {"png", "shot", "shot-00000.png", 0444},
        {"gif", "clip.gif", "clip.gif", -1},   {"png", "shot", "shot-00000.png", -1},
        {"png", "one.png", "one.png", 0640},   {"png", "one.png", "one.png", -1},
    };
    for (const auto& row : table) {
        const std::string label = std::string(row.name) + " over mode " + std::to_string(row.mode);
        scratch_directory directory;
        const fs::path path = directory.path / row.name;
        if (row.mode >= 0) {
            write_file(path, "an earlier capture\n");
            // chmod sets exactly these bits, while the mode given by creating the file would have
            // gone through the umask.
            ASSERT_EQ(chmod(path.c_str(), static_cast<mode_t>(row.mode)), 0);
        }
        const child_result result = capture({"--format", row.format, "--frames", "1", "-o", row.path}, directory.path);
        ASSERT_EQ(result.status, 0) << label << ": " << result.err;
        // Without this a capture that left the old file alone would pass the check of its mode.
        EXPECT_NE(file_contents(path), "an earlier capture\n") << label;
        struct stat file;
        ASSERT_EQ(stat(path.c_str(), &file), 0) << label;
        // 07777 and not 0777, so that a set-user-ID, set-group-ID or sticky bit would be noticed
        // too.
        EXPECT_EQ(file.st_mode & 07777, row.mode >= 0 ? static_cast<mode_t>(row.mode) : expected_file_mode()) << label;
    }
}

// --- failures -----------------------------------------------------------------

TEST(CaptureFailure, AnOutputThatCannotBeOpenedGetsOneLineWithoutTheUsage)
{
    scratch_directory directory;
    // May be listed and entered but not written, so creating a file in it is refused to an
    // ordinary user.
    const fs::path locked_path = directory.path / "locked";
    fs::create_directory(locked_path);
    fs::permissions(locked_path, fs::perms::owner_read | fs::perms::owner_exec);
    // Root may add files to it all the same; sysfs refuses them to everyone.
    const std::string locked = access(locked_path.c_str(), W_OK) == 0 ? "/sys" : "locked";
    write_file(directory.path / "plain", "a regular file\n");
    const std::string device = "it is a device or a pipe, not a regular file";
    // Root is refused a folder in sysfs, another user one in a folder it may not write.
    const std::string denied = "Permission denied", not_permitted = "Operation not permitted";
    // In the PNG rows the message names the first frame's file and not the argument, since that
    // file is what could not be written. The last three are refused before any name is formed,
    // because names beside a device or a folder were hardly meant.
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } table[] = {
        {{"-o", "missing/clip.gif"}, "cannot write missing/clip.gif: No such file or directory"},
        {{"-o", "."}, "cannot write .: Is a directory"},
        {{"--format", "raw", "-o", "missing/clip.rgb"}, "cannot write missing/clip.rgb: No such file or directory"},
        {{"--format", "png", "-o", "missing/shot"}, "cannot write missing/shot-00000.png: No such file or directory"},
        {{"-o", locked + "/clip.gif"}, "cannot write " + locked + "/clip.gif: Permission denied"},
        {{"--format", "png", "-o", locked + "/shot"}, "cannot write " + locked + "/shot-00000.png: Permission denied"},
        {{"--format", "png", "-o", locked + "/"}, "cannot write " + locked + "/frame-00000.png: Permission denied"},
        {{"--format", "png", "-o", locked + "/new/deeper/"},
         "cannot write " + locked + "/new/deeper/frame-00000.png: " + (locked == "locked" ? denied : not_permitted)},
        {{"--format", "png", "-o", "plain/sub/"}, "cannot write plain/sub/frame-00000.png: Not a directory"},
        {{"--frames", "1", "-o", locked + "/one.png"}, "cannot write " + locked + "/one.png: Permission denied"},
        {{"--format", "png", "-o", "plain/shot"}, "cannot write plain/shot-00000.png: Not a directory"},
        {{"--format", "png", "-o", "plain/"}, "cannot write plain/frame-00000.png: Not a directory"},
        {{"--format", "png", "-o", "/dev/null/shot"}, "cannot write /dev/null/shot-00000.png: Not a directory"},
        // Names beside a device would be new files in /dev, where root may write.
        {{"--format", "png", "--frames", "2", "-o", "/dev/full"}, "cannot name PNG frames after /dev/full: " + device},
        {{"--format", "png", "--frames", "2", "-o", "/dev/null"}, "cannot name PNG frames after /dev/null: " + device},
        {{"--format", "png", "-o", "locked"},
         "cannot name PNG frames after locked: it is a folder (locked/ writes locked/frame-00000.png and on)"},
    };
    for (const auto& row : table) {
        // All rows share one folder. That works because a failed capture leaves nothing behind,
        // which is checked after each row by comparing the folder's names and the contents of
        // plain.
        const child_result result = capture(row.arguments, directory.path);
        const std::string label = ::testing::PrintToString(row.arguments);
        EXPECT_EQ(result.status, 1) << label;
        // The message stands alone, without the usage, and the status is 1 where a mistake on the
        // command line gives 2.
        EXPECT_EQ(result.err, "intro-capture: " + row.message + "\n") << label << ": a system's refusal, not a mistake";
        EXPECT_EQ(result.out, "") << label;
        EXPECT_EQ(names_in(directory.path), (std::vector<std::string>{"locked", "plain"})) << label;
        EXPECT_TRUE(names_in(locked_path).empty()) << label;
        EXPECT_EQ(file_contents(directory.path / "plain"), "a regular file\n") << label;
        // remove returns true only if the file was there, so this both finds a file written beside
        // the device and takes it away again.
        for (const char* beside_a_device :
             {"/dev/full-00000.png", "/dev/full-00001.png", "/dev/null-00000.png", "/dev/null-00001.png"})
            EXPECT_FALSE(fs::remove(beside_a_device)) << label << ": wrote " << beside_a_device;
    }
}

// /dev/full can be opened but refuses every write for lack of space, so the failure comes in the
// middle of the work and not at the start. The system's reason has to reach the message.
TEST(CaptureFailure, AWriteThatFailsEndsTheCaptureWithItsReason)
{
    for (const char* format : {"gif", "raw"}) {
        scratch_directory directory;
        const child_result result = capture({"--format", format, "--frames", "40", "-o", "/dev/full"}, directory.path);
        EXPECT_EQ(result.status, 1) << format;
        EXPECT_EQ(result.err, "intro-capture: cannot write /dev/full: No space left on device\n") << format;
        EXPECT_TRUE(names_in(directory.path).empty()) << format;
    }
}

TEST(CaptureFailure, AVideoWhoseEncoderIsMissingOrFailsGetsOneLineAndKeepsTheEarlierFile)
{
    scratch_directory directory;
    // Programs that stand in for ffmpeg, and a file that is none.
    const auto script = [&](const char* name, const std::string& text) {
        // The first line makes the text a program that sh runs. The name is used as ./name later,
        // which works because the captures run in this folder.
        write_file(directory.path / name, "#!/bin/sh\n" + text);
        fs::permissions(directory.path / name, fs::perms::owner_all);
    };
    // Two lines on standard error, of which the message must quote the last, and a status of 3
    // that it must name.
    script("failing", "echo 'a first line' >&2\necho \"Unknown encoder 'libx264'\" >&2\nexit 3\n");
    // Ends with status 0 without reading a frame. Success by its status alone is not enough: the
    // capture has to notice that its frames were not taken.
    script("quitting", "exit 0\n");
    // $$ is the shell's own process number, so the program ends by signal 9 and has no exit status
    // to report.
    script("killed", "kill -9 $$\n");
    // Written without the permission to execute, hence "Permission denied" and, unlike a program
    // that is not found, no advice to install one.
    write_file(directory.path / "not-a-program", "text\n");
    const std::vector<std::string> before = {"failing", "killed", "not-a-program", "quitting"};
    const std::string install = " (install ffmpeg, or name it with --ffmpeg PATH)";
    const struct {
        std::vector<std::string> arguments;
        // PATH=/nonexistent makes the plain name ffmpeg impossible to find, as on a machine
        // without it.
        std::vector<std::string> environment;
        std::string message;
        bool whole = true; // else the message's start: the rest is ffmpeg's own words
    } table[] = {
        {{"-o", "clip.mp4", "--ffmpeg", "./missing"}, {}, "cannot run ./missing: No such file or directory" + install},
        {{"-o", "clip.mp4"}, {"PATH=/nonexistent"}, "cannot run ffmpeg: No such file or directory" + install},
        {{"-o", "clip.mkv", "--ffmpeg", "./not-a-program"}, {}, "cannot run ./not-a-program: Permission denied"},
        {{"-o", "clip.mp4", "--ffmpeg", "./failing"}, {}, "./failing failed with status 3: Unknown encoder 'libx264'"},
        {{"-o", "clip.webm", "--ffmpeg", "./quitting", "--frames", "40"}, {}, "./quitting ended before the last frame"},
        {{"-o", "clip.mkv", "--ffmpeg", "./killed"}, {}, "./killed was ended by signal 9"},
        {{"--format", "mkv", "--scale", "1", "-o", "/dev/full"}, {}, "ffmpeg failed with status ", false},
    };
    // qemu-user runs posix_spawn's vfork as a fork, so that an exec that
    // fails shows there only as the child's status 127.
    const bool exec_errors_reported = std::getenv("INTRO_EMULATOR") == nullptr;
    for (const auto& row : table) {
        const std::string label = ::testing::PrintToString(row.arguments);
        if (!exec_errors_reported && row.message.starts_with("cannot run"))
            continue;
        // Written anew for each row, although a row names one of them at most: the other two show
        // that a failure does not touch files beside its own.
        for (const char* name : {"clip.mp4", "clip.webm", "clip.mkv"})
            write_file(directory.path / name, "an earlier capture\n");
        const child_result result = capture(row.arguments, directory.path, {.environment = row.environment});
        EXPECT_EQ(result.status, 1) << label;
        if (row.whole) {
            EXPECT_EQ(result.err, "intro-capture: " + row.message + "\n") << label;
        } else {
            EXPECT_TRUE(result.err.starts_with("intro-capture: " + row.message)) << label << ": " << result.err;
            // The first newline is also the last character, so ffmpeg's words, whatever they are,
            // were brought down to one line.
            EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << label << ": one line, " << result.err;
        }
        EXPECT_EQ(result.out, "") << label;
        // before holds the scripts only; the three clips are added and the list is sorted again,
        // to match the order of names_in.
        std::vector<std::string> expected = before;
        expected.insert(expected.end(), {"clip.mkv", "clip.mp4", "clip.webm"});
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names_in(directory.path), expected) << label << ": no temporary file is left";
        for (const char* name : {"clip.mp4", "clip.webm", "clip.mkv"})
            EXPECT_EQ(file_contents(directory.path / name), "an earlier capture\n") << label << ": " << name;
    }
}

TEST(CaptureFailure, APngThatCannotBeWrittenStopsTheSequenceThere)
{
    scratch_directory directory;
    // A folder in the place of the third frame: a file cannot replace it, so frames 0 and 1
    // succeed, frame 2 fails and frame 3 is never tried. The name shot-00002.png in the list below
    // is this folder.
    fs::create_directory(directory.path / "shot-00002.png");
    const child_result result = capture({"--format", "png", "--frames", "4", "-o", "shot"}, directory.path);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "intro-capture: cannot write shot-00002.png: Is a directory\n");
    EXPECT_EQ(names_in(directory.path),
              (std::vector<std::string>{"shot-00000.png", "shot-00001.png", "shot-00002.png"}))
        << "the frames before it complete, no temporary file, nothing after it";
    // The frame just before the failure can be read as a complete PNG, so stopping did not cut it
    // short.
    EXPECT_TRUE(read_png(directory.path / "shot-00001.png").ok);
}

TEST(CaptureFailure, AnInterruptedCaptureLeavesTheEarlierFileAndATemporaryOneOnlyWhenKilled)
{
    // Covers the formats written by the program itself and those written through ffmpeg. SIGKILL
    // appears only with the first kind, and only there may a temporary file stay behind.
    const struct {
        int signal_number;
        const char* format;
        const char* name;
    } table[] = {{SIGINT, "gif", "clip.gif"},  {SIGTERM, "gif", "clip.gif"}, {SIGTERM, "raw", "clip.rgb"},
                 {SIGINT, "raw", "clip.rgb"},  {SIGHUP, "raw", "clip.rgb"},  {SIGKILL, "raw", "clip.rgb"},
                 {SIGKILL, "gif", "clip.gif"}, {SIGINT, "mp4", "clip.mp4"},  {SIGTERM, "mkv", "clip.mkv"},
                 {SIGHUP, "webm", "clip.webm"}};
    for (const auto& row : table) {
        const std::string label = std::string(row.format) + " on signal " + std::to_string(row.signal_number);
        scratch_directory directory;
        write_file(directory.path / row.name, "an earlier capture\n");
        // Ten million frames, far more than can be finished here, so the signal is sure to arrive
        // while the capture is still writing.
        child_process child =
            start_child(program, {"--format", row.format, "--frames", "10000000", "-o", row.name}, directory.path);

        // Wait until the capture is well under way, its temporary file beside
        // the old one, named after it.
        const std::string temporary = std::string(row.name) + ".partial-";
        bool under_way = false;
        // A limit for a capture that never gets going. The signal is sent all the same and
        // under_way fails the row afterwards, so that the child is not left running.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!under_way && std::chrono::steady_clock::now() < deadline) {
            for (const auto& entry : fs::directory_iterator(directory.path)) {
                std::error_code error;
                if (entry.path().filename().string().starts_with(temporary) &&
                    fs::file_size(entry.path(), error) > 300'000)
                    under_way = true;
            }
            if (!under_way)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        kill(child.pid, row.signal_number);
        // A capture that ignores the signal is killed after a minute, as finish_child would
        // otherwise wait for ten million frames. ended remembers that it did not stop by itself.
        const bool ended = child_ends_within(child, std::chrono::seconds(60));
        if (!ended)
            kill(child.pid, SIGKILL);
        const child_result result = finish_child(child);
        // ffmpeg, which wrote the video's temporary file, went with it: nothing
        // of that file comes back.
        if (std::string(row.format) == "mp4" || std::string(row.format) == "mkv" || std::string(row.format) == "webm")
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(ended) << label << ": the signal ends the capture";
        EXPECT_TRUE(under_way) << label;
        // The child's end has to be put down to the signal itself; a handler that tidies up and
        // then exits with a status would fail here.
        EXPECT_EQ(result.signal, row.signal_number) << label << ": ended by the signal, status " << result.status;
        // Nothing but the size that so long a capture says first.
        EXPECT_TRUE(result.err.starts_with("intro-capture: 10000000 frames make about "))
            << label << ": " << result.err;
        // Exactly one newline: the line with the size is there, and no message about the
        // interruption follows it.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << label << ": " << result.err;
        EXPECT_EQ(file_contents(directory.path / row.name), "an earlier capture\n") << label;
        // Only SIGKILL cannot be caught: what it leaves says what it is.
        std::vector<std::string> names = names_in(directory.path);
        if (row.signal_number == SIGKILL) {
            ASSERT_EQ(names.size(), 2u) << label;
            EXPECT_EQ(names[0], row.name) << label;
            // Six characters follow the fixed part, so for clip.gif the name has 17 + 6 = 23. The
            // earlier file comes first in the list because its name is the beginning of the
            // temporary one's.
            EXPECT_EQ(names[1].size(), temporary.size() + 6) << label << ": " << names[1];
            EXPECT_TRUE(names[1].starts_with(temporary)) << label << ": " << names[1];
        } else {
            EXPECT_EQ(names, std::vector<std::string>{row.name}) << label;
        }
    }
}

} // namespace
