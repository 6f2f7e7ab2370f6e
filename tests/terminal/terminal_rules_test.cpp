// intro-term's rules without a terminal: its command line, where the picture
// goes in grids of every kind, which input is a key and which the terminal's
// answer, and its kitty and sixel images read back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <zlib.h>

#include "core/platform.h"
#include "host/palette.h"
#include "kitty_image.h"
#include "picture_place.h"
#include "sixel_image.h"
#include "terminal_input.h"
#include "terminal_options.h"

namespace {

// Puts the program's name in front, as main receives it, so {"--mode", "sixel"} reaches the parser
// as three arguments.
terminal_parse_result parse(const std::vector<const char*>& arguments)
{
    std::vector<const char*> argv = {"intro-term"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return parse_terminal_options(static_cast<int>(argv.size()), argv.data());
}

// Values are accepted both after an equals sign and as the next argument, and an option left out
// must keep its default: automatic mode, scale 0, no stats.
TEST(TerminalOptions, ReadsModesScaleAndStats)
{
    struct row {
        std::vector<const char*> arguments;
        picture_mode mode;
        int scale;
        bool stats;
    };
    const row table[] = {
        {{}, picture_mode::automatic, 0, false},
        {{"--mode", "sixel"}, picture_mode::sixel, 0, false},
        {{"--mode=kitty", "--scale", "3"}, picture_mode::kitty, 3, false},
        {{"--mode", "symbols", "--stats"}, picture_mode::symbols, 0, true},
        {{"--scale=16"}, picture_mode::automatic, 16, false},
    };
    for (const row& r : table) {
        const terminal_parse_result result = parse(r.arguments);
        const std::string label = ::testing::PrintToString(r.arguments);
        // Stops here on an error, since the options of a refused command line would only add
        // misleading failures.
        ASSERT_EQ(result.error, "") << label;
        EXPECT_EQ(result.options.mode, r.mode) << label;
        EXPECT_EQ(result.options.scale, r.scale) << label;
        EXPECT_EQ(result.options.stats, r.stats) << label;
    }
}

TEST(TerminalOptions, RefusesMistakesInOneLineWithStatus2)
{
    struct row {
        std::vector<const char*> arguments;
        std::string message;
    };
    // 0 and 17 lie just outside the accepted scales; 16, the upper end, is accepted in the test
    // above.
    const row table[] = {
        {{"--mode", "ascii"}, "unknown mode 'ascii': sixel, kitty or symbols"},
        {{"--mode"}, "option '--mode' needs a value"},
        {{"--scale", "0"}, "--scale takes a whole number from 1 to 16, not '0'"},
        {{"--scale", "17"}, "--scale takes a whole number from 1 to 16, not '17'"},
        {{"--stats=yes"}, "option '--stats' takes no value"},
    };
    for (const row& r : table) {
        const terminal_parse_result result = parse(r.arguments);
        EXPECT_EQ(result.error, r.message) << ::testing::PrintToString(r.arguments);
        EXPECT_EQ(result.status, 2);
    }
    // The usage text is a single line without its newline, while the version text brings its own.
    EXPECT_EQ(std::string(terminal_usage()).find('\n'), std::string::npos);
    EXPECT_EQ(std::string(terminal_version()), "intro-term 1.0\n");
    EXPECT_NE(std::string(terminal_help()).find("--mode sixel"), std::string::npos);
}

TEST(PicturePlace, SymbolsAreTheLargest43BlockCentred)
{
    struct row {
        cell_grid grid;
        int column, row, columns, rows;
    };
    // A cell size of 0 by 0 means that the pixels are unknown, and the cell then counts as twice
    // as tall as wide. In square cells 24 rows need 24 * 4 / 3 = 32 columns, and the 48 left over
    // put the picture at column 24.
    const row table[] = {
        {{80, 24, 0, 0}, 8, 0, 64, 24},    // cells twice as tall as wide: 64 : 48 is 4 : 3
        {{80, 40, 0, 0}, 0, 5, 80, 30},    // limited by the width
        {{100, 38, 0, 0}, 0, 0, 100, 38},  // 37.5 rows, rounded
        {{80, 24, 9, 18}, 8, 0, 64, 24},   // the same, from the cell's pixels
        {{80, 24, 10, 10}, 24, 0, 32, 24}, // square cells
        {{200, 60, 0, 0}, 20, 0, 160, 60}, {{16, 6, 0, 0}, 0, 0, 16, 6}, // the smallest that shows
        {{15, 30, 0, 0}, 0, 0, 0, 0},                                    // too narrow
        {{80, 4, 0, 0}, 0, 0, 0, 0},                                     // too low
        {{0, 0, 0, 0}, 0, 0, 0, 0},
    };
    for (const row& r : table) {
        const picture_place place = place_symbols(r.grid);
        const std::string label = std::to_string(r.grid.columns) + "x" + std::to_string(r.grid.rows) + " cells of " +
                                  std::to_string(r.grid.cell_width) + "x" + std::to_string(r.grid.cell_height);
        EXPECT_EQ(place.columns, r.columns) << label;
        EXPECT_EQ(place.rows, r.rows) << label;
        // For a grid that is too small, zero columns and rows are the whole answer; its position
        // is not checked.
        if (place.columns > 0) {
            EXPECT_EQ(place.column, r.column) << label;
            EXPECT_EQ(place.row, r.row) << label;
        }
    }
}

TEST(PicturePlace, PixelsAreAWholeMultipleInWholeCellsAboveTheLastRow)
{
    struct row {
        cell_grid grid;
        int scale_wanted;
        int scale; // 0: nothing fits
        int columns, rows;
    };
    // The largest scale is the one whose 320 by 240 multiple fits the grid's width and the rows
    // above the last. In the first row 3 would need 960 of 720 pixels across, so it is 2: 640 / 6
    // rounds up to 107 columns and 480 / 13 to 37 rows.
    const row table[] = {
        {{120, 50, 6, 13}, 0, 2, 107, 37},  // 720 x 637 pixels above the last row: 640x480
        {{120, 50, 6, 13}, 1, 1, 54, 19},   // asked for less
        {{120, 50, 6, 13}, 5, 2, 107, 37},  // asked for more than fits: the largest that does
        {{192, 54, 10, 20}, 0, 4, 128, 48}, // 1920 x 1060: 1280x960
        {{80, 24, 8, 16}, 0, 1, 40, 15},    // 640 x 368
        {{80, 24, 0, 0}, 0, 0, 0, 0},       // the cell's pixels unknown
        {{31, 24, 10, 20}, 0, 0, 0, 0},     // 310 pixels across
        {{80, 12, 8, 20}, 0, 0, 0, 0},      // 240 pixels down, but not above the last row
    };
    for (const row& r : table) {
        const picture_place place = place_pixels(r.grid, r.scale_wanted);
        const std::string label = std::to_string(r.grid.columns) + "x" + std::to_string(r.grid.rows) + " cells of " +
                                  std::to_string(r.grid.cell_width) + "x" + std::to_string(r.grid.cell_height) +
                                  ", scale " + std::to_string(r.scale_wanted);
        EXPECT_EQ(place.scale, r.scale) << label;
        EXPECT_EQ(place.columns, r.columns) << label;
        EXPECT_EQ(place.rows, r.rows) << label;
        // With nothing placed, the margins below have no meaning.
        if (place.columns == 0)
            continue;
        // The image fills its cells exactly, so it can be larger than the picture: 107 columns of
        // 6 pixels are 642, two more than the 640 shown.
        EXPECT_EQ(place.width, place.columns * r.grid.cell_width) << label;
        EXPECT_EQ(place.height, place.rows * r.grid.cell_height) << label;
        // The picture inside the image, centred, less than a cell from each edge.
        EXPECT_GE(place.inner_x, 0) << label;
        // The right margin may exceed the left by one pixel at most, which is where an odd spare
        // pixel goes.
        EXPECT_LT(place.width - 320 * place.scale - 2 * place.inner_x, 2) << label;
        EXPECT_LT(place.inner_x, r.grid.cell_width) << label;
        EXPECT_LT(place.inner_y, r.grid.cell_height) << label;
        // The grid's last row has to stay free below the image.
        EXPECT_LE(place.row + place.rows, r.grid.rows - 1) << label;
        EXPECT_LE(place.column + place.columns, r.grid.columns) << label;
        // The spare columns are split evenly to within one: 120 - 107 leaves 13, so column 6 and
        // column 7 both pass.
        EXPECT_LE(std::abs((r.grid.columns - place.columns) - 2 * place.column), 1) << label;
    }
}

// Keys and answers arrive in the same stream and both may begin with Esc, so a lone Esc or an
// unfinished sequence cannot be judged on arrival. It counts as a key only once input_settled says
// that nothing more is coming.
TEST(TerminalInput, TellsKeysFromTheTerminalsAnswers)
{
    struct row {
        std::vector<std::string> reads; // as they arrive, a sequence maybe split
        bool key;
        bool settled_key; // after input_settled
    };
    const row table[] = {
        {{"q"}, true, true},
        {{" "}, true, true},
        {{"\r"}, true, true},
        {{"\x1b[A"}, true, true},            // a cursor key
        {{"\x1bOP"}, true, true},            // F1
        {{"\x1b[15~"}, true, true},          // F5
        {{"\x1b"}, false, true},             // Esc, once nothing follows
        {{"\x1b["}, false, true},            // a sequence cut off
        {{"\x1b[?62;4;22c"}, false, false},  // the device's attributes
        {{"\x1b[?6", "2;4c"}, false, false}, // split
        {{"\x1b[12;40R"}, false, false},     // the cursor's position
        {{"\x1b[?1;0;256S"}, false, false},  // the colour registers' number
        {{"\x1b[4;480;640t\x1b[6;16;8t"}, false, false},
        {{"\x1b_Gi=31;OK\x1b\\"}, false, false}, // the kitty protocol's answer
        {{"\x1b_Gi=31;EINVAL", ":bad\x1b\\"}, false, false},
        {{"\x1bP>|xterm(379)\x1b\\"}, false, false}, // a string the terminal sends
        {{"\x1b[12;40R", "x"}, true, true},          // a key after an answer
    };
    for (const row& r : table) {
        // A fresh state for each row, because take_input carries an unfinished sequence over to
        // the next read.
        terminal_input input;
        std::string label;
        for (const std::string& read : r.reads) {
            take_input(input, read.data(), read.size());
            label += ::testing::PrintToString(read);
        }
        // Checked before settling as well as after, so that a lone Esc is seen to be held back
        // first and then taken as a key.
        EXPECT_EQ(input.key, r.key) << label;
        input_settled(input);
        EXPECT_EQ(input.key, r.settled_key) << label;
    }
}

TEST(TerminalInput, ReadsWhatTheAnswersSay)
{
    terminal_input input;
    const std::string answers =
        "\x1b[4;600;800t\x1b[6;20;10t\x1b_Gi=31;OK\x1b\\\x1b[?1;0;16S\x1b[?64;1;2;4;6;9;15;22c\x1b[3;1R\x1b[3;1R";
    // Seven answers arrive in one read, so the end of one sequence must leave the parser ready for
    // the next.
    take_input(input, answers.data(), answers.size());
    EXPECT_FALSE(input.key);
    // The reports give the height before the width: 4;600;800 is a window 800 wide, and 6;20;10 a
    // cell 10 wide.
    EXPECT_EQ(input.answers.window_width, 800);
    EXPECT_EQ(input.answers.window_height, 600);
    EXPECT_EQ(input.answers.cell_width, 10);
    EXPECT_EQ(input.answers.cell_height, 20);
    EXPECT_TRUE(input.answers.kitty_graphics);
    EXPECT_TRUE(input.answers.device_attributes);
    // This comes from the 4 among the attributes that follow the leading 64.
    EXPECT_TRUE(input.answers.sixel);
    // Reports are counted, not merged, so two identical ones make 2.
    EXPECT_EQ(input.answers.cursor_reports, 2);
    EXPECT_EQ(input.answers.colour_registers, 16);

    terminal_input plain; // a VT100's answer: no sixel, and 4 as its class is not one
    const std::string vt100 = "\x1b[?4;2c";
    take_input(plain, vt100.data(), vt100.size());
    EXPECT_TRUE(plain.answers.device_attributes);
    EXPECT_FALSE(plain.answers.sixel);
    EXPECT_FALSE(plain.answers.kitty_graphics);
}

// The commands' payloads, joined, decoded and inflated.
std::vector<std::uint8_t> read_kitty_image(const std::string& commands, std::string& first_keys, int& chunks)
{
    std::string base64;
    chunks = 0;
    // Each command runs from Esc _ G to Esc \, with its keys before the semicolon and its base64
    // after it. The search resumes behind the terminator, and the loop ends when no further
    // command is found.
    for (std::size_t start = 0; (start = commands.find("\x1b_G", start)) != std::string::npos;) {
        const std::size_t semicolon = commands.find(';', start);
        const std::size_t end = commands.find("\x1b\\", start);
        // Only the first command's keys are handed back, as they describe the whole image; the 3
        // skips the opening Esc _ G.
        if (chunks++ == 0)
            first_keys = commands.substr(start + 3, semicolon - start - 3);
        base64 += commands.substr(semicolon + 1, end - semicolon - 1);
        // The kitty protocol allows at most 4096 bytes of base64 in one command.
        EXPECT_LE(end - semicolon - 1, 4096u);
        start = end + 2;
    }
    std::vector<std::uint8_t> deflated;
    std::uint32_t group = 0;
    int bits = 0;
    for (const char c : base64) {
        const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        if (c == '=')
            break;
        // Six bits come in per digit, and a byte goes out as soon as eight are there. "TW" is 19
        // and 22, which make 1238 in 12 bits; shifted right by 4 that is 77, the letter M. Bits
        // already used are pushed up and cut off by the cast to a byte.
        group = group << 6 | static_cast<std::uint32_t>(digits.find(c));
        if ((bits += 6) >= 8) {
            bits -= 8;
            deflated.push_back(static_cast<std::uint8_t>(group >> bits));
        }
    }
    // 4 MiB is ample for the largest image tested, 640 * 480 * 3 = 921,600 bytes.
    std::vector<std::uint8_t> pixels(1 << 22);
    // uncompress takes the room available in size and leaves the length it wrote there, to which
    // pixels is then cut.
    uLongf size = pixels.size();
    EXPECT_EQ(uncompress(pixels.data(), &size, deflated.data(), deflated.size()), Z_OK);
    pixels.resize(size);
    return pixels;
}

TEST(KittyImage, CarriesEveryPixelExactlyInChunksAndReplacesTheImageBefore)
{
    // The small images are 9 and 63 bytes and fit in one command; the large one has to be split.
    for (const int width : {1, 7, 640}) {
        const int height = width == 640 ? 480 : 3;
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width * height * 3));
        std::uint32_t noise = 12345; // incompressible enough to take many chunks
        // The multiplication wraps modulo 2 to the 32nd, as unsigned arithmetic does, so the noise
        // is the same on every run and host.
        for (std::uint8_t& byte : rgb)
            byte = static_cast<std::uint8_t>((noise = noise * 1103515245 + 12345) >> 16);
        std::string out;
        ASSERT_TRUE(append_kitty_image(rgb.data(), width, height, 64, 24, out));
        std::string keys;
        int chunks = 0;
        EXPECT_EQ(read_kitty_image(out, keys, chunks), rgb) << width;
        // The whole key string is compared, order included. The same i and p in each image make
        // the terminal replace the previous one rather than pile up copies, and m tells whether
        // more chunks follow.
        EXPECT_EQ(keys, "a=T,f=24,o=z,i=1,p=1,q=2,C=1,s=" + std::to_string(width) + ",v=" + std::to_string(height) +
                            ",c=64,r=24," + (chunks > 1 ? "m=1" : "m=0"));
        EXPECT_EQ(chunks > 1, width == 640);
        // Whatever the number of chunks, one must carry m=0, or the terminal would go on waiting
        // for data.
        EXPECT_NE(out.find("m=0;"), std::string::npos);
    }
}

// A sixel image read back as a decoder of the format reads it: each
// pixel's register (0, the background, where nothing painted it), the
// registers' definitions in the order they came, and where it broke a rule
// of our own encoder's, a message.
struct sixel_read {
    int width = 0, height = 0;
    std::vector<std::uint8_t> registers;
    std::vector<std::vector<int>> definitions; // register, red, green, blue percentages
    // Empty while no rule is broken; a later fault may overwrite an earlier one.
    std::string fault;
};

// Leaves i at the first character that is not a digit. Without digits it returns 0 and does not
// move.
int read_number(const std::string& text, std::size_t& i)
{
    int n = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        n = n * 10 + (text[i++] - '0');
    return n;
}

sixel_read read_sixel_image(const std::string& text)
{
    sixel_read image;
    const std::string start = "\x1b[48;2;0;0;0m\x1bP0;0;0q\"1;1;";
    // The start is compared first, so a text too short for it never gets to text.size() - 2, which
    // would wrap around.
    if (text.compare(0, start.size(), start) != 0 || text.compare(text.size() - 2, 2, "\x1b\\") != 0) {
        image.fault = "not a sixel image on a black background";
        return image;
    }
    std::size_t i = start.size();
    image.width = read_number(text, i);
    ++i;
    image.height = read_number(text, i);
    // Register 0 everywhere stands for the background, so what the data leaves unpainted reads as
    // black.
    image.registers.assign(static_cast<std::size_t>(image.width * image.height), 0);
    int x = 0, top = 0, colour = 0;
    char previous = 0;
    // Stops before the two bytes of the terminator, which were checked above.
    while (i < text.size() - 2) {
        const char c = text[i++];
        int count = 1;
        char sixel = c;
        if (c == '#') {
            // A number alone selects a register, while "#5;2;0;49;100" also defines it and is kept
            // as {5, 0, 49, 100}. Either way the sixels that follow are painted in it.
            const int number = read_number(text, i);
            if (text[i] == ';') {
                std::vector<int> definition{number};
                ++i;
                if (read_number(text, i) != 2)
                    image.fault = "a colour not in RGB";
                for (int k = 0; k < 3; ++k, definition.push_back(read_number(text, i)))
                    ++i;
                image.definitions.push_back(definition);
            }
            colour = number;
            previous = c;
            continue;
        }
        // '$' goes back to the left edge of the same band, for another colour over it; '-' goes to
        // the band six rows further down.
        if (c == '$' || c == '-') {
            if (previous == '?')
                image.fault = "a line that ends in empty sixels";
            x = 0;
            top += c == '-' ? 6 : 0;
            previous = c;
            continue;
        }
        if (c == '!') {
            count = read_number(text, i);
            sixel = text[i++];
            // "!3~" is as long as "~~~", so a repeat saves bytes only from four on.
            if (count <= 3)
                image.fault = "a repeat of 3 or fewer";
        }
        // The 64 characters from '?' to '~' are the patterns of six dots, offset by 63.
        if (sixel < '?' || sixel > '~') {
            image.fault = std::string("an unexpected byte: ") + sixel;
            return image;
        }
        // Black is to be left to the background; painting it would only lengthen the data.
        if (colour == 0 && sixel != '?')
            image.fault = "black painted";
        // The lowest bit is the top row: 'A' is 65 - 63 = 2 and paints the second row alone. x
        // moves on over empty sixels too.
        for (int k = 0; k < count; ++k, ++x)
            for (int r = 0; r < 6; ++r)
                if ((sixel - '?') >> r & 1) {
                    // Matters in the last band when the height is not a multiple of six: at 250
                    // rows it starts at 246, and its two lowest dots must stay unset.
                    if (x >= image.width || top + r >= image.height) {
                        image.fault = "a pixel outside the raster";
                        return image;
                    }
                    image.registers[static_cast<std::size_t>((top + r) * image.width + x)] =
                        static_cast<std::uint8_t>(colour);
                }
        // For a repeat this is the repeated character, so "!9?" before a '$' is caught as empty
        // sixels too.
        previous = sixel;
    }
    if (previous == '-')
        image.fault = "a band left empty at the end";
    return image;
}

// Encodes several pictures, decodes them with the reader above and compares each pixel with the
// frame. The registers follow a numbering worked out here: entries of the same colour share the
// lowest one's number.
TEST(SixelImage, EveryPixelIsTheRegisterOfItsColourDefinedOnceAsTheNearestPercentages)
{
    // 6-bit levels to whole percentages, rounded to the nearest.
    for (const auto& [level, percent] : {std::pair{0, 0}, {1, 2}, {31, 49}, {32, 51}, {62, 98}, {63, 100}})
        EXPECT_EQ(sixel_percent(level), percent) << level;

    // Entry 0 black, the others' levels different in each component, and
    // each colour four times over (entries i and i + 64 alike), as in the
    // ramp; 64 is not black.
    const auto level_of = [](int index, int component) {
        // Adding 64 to an index changes nothing modulo 64, so entries 1 and 65 are both levels 1,
        // 8 and 15. Entry 64 comes to 0, 1 and 2, which differs from entry 0's black.
        return index == 0 ? 0 : (index * (1 + 6 * component) + component) % 64;
    };
    std::uint8_t rgb[768];
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k)
            rgb[3 * i + k] = level_to_8bit(static_cast<std::uint8_t>(level_of(i, k)));
    // 200 gives register 8, while 128 and 192 share 64 and must not fall to 0, the black one.
    const auto register_of = [](int index) { return index == 0 ? 0 : index % 64 == 0 ? 64 : index % 64; };
    struct row {
        const char* name;
        std::uint8_t (*index)(int x, int y);
        picture_place place;
    };
    const row table[] = {
        {"one colour", [](int, int) -> std::uint8_t { return 200; }, {0, 0, 54, 19, 320, 240, 0, 0, 1}},
        {"all 256, a height not a multiple of six, black around",
         [](int x, int y) { return static_cast<std::uint8_t>(x + 3 * y); },
         {0, 0, 55, 20, 330, 250, 5, 7, 1}},
        {"stripes whose runs need '!', black among them",
         [](int x, int) { return static_cast<std::uint8_t>(x / 10 % 3 == 0 ? 0 : x / 10); },
         {0, 0, 107, 37, 642, 481, 1, 0, 2}},
        {"a colour reaching further left and right in a band's later rows",
         [](int x, int y) { return static_cast<std::uint8_t>(y % 6 == 5 || (x > 100 && x < 200) ? 7 : 9); },
         {0, 0, 54, 19, 320, 240, 0, 0, 1}},
        {"rows of their own, three times",
         [](int, int y) { return static_cast<std::uint8_t>(y); },
         {0, 0, 160, 56, 960, 728, 0, 4, 3}},
    };
    for (const row& r : table) {
        static std::uint8_t frame[frame_size];
        bool shown[256] = {};
        for (int y = 0; y < frame_height; ++y)
            for (int x = 0; x < frame_width; ++x)
                shown[register_of(frame[y * frame_width + x] = r.index(x, y))] = true;
        // Fills the frame and notes the registers in use in one go, for the check of the
        // definitions at the end.
        std::string out;
        append_sixel_image(frame, rgb, r.place, out);
        const sixel_read image = read_sixel_image(out);
        ASSERT_EQ(image.fault, "") << r.name;
        // The sizes must agree before the pixels are compared, as registers is indexed below by
        // the place's own width and height.
        ASSERT_EQ(image.width, r.place.width) << r.name;
        ASSERT_EQ(image.height, r.place.height) << r.name;

        const picture_place& p = r.place;
        int wrong = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const int px = x - p.inner_x, py = y - p.inner_y;
                const bool inside = px >= 0 && px < 320 * p.scale && py >= 0 && py < 240 * p.scale;
                // 200 frame rows are stretched over 240 * scale. At scale 1 the rows 0 to 5 come
                // from 0, 0, 1, 2, 3 and 4, and row 239 from 199. The division has to be done
                // before multiplying by the frame's width.
                const int index = inside ? frame[py * 5 / (6 * p.scale) * frame_width + px / p.scale] : 0;
                // Mismatches are counted, so a broken encoder gives one message for a picture
                // instead of one per pixel.
                wrong += image.registers[static_cast<std::size_t>(y * p.width + x)] != register_of(index);
            }
        EXPECT_EQ(wrong, 0) << r.name;

        // Register 0 black, and each colour shown once, as the nearest
        // percentages of its own levels.
        bool defined[256] = {};
        for (const std::vector<int>& definition : image.definitions) {
            const int c = definition[0];
            EXPECT_FALSE(defined[c]) << r.name << ": register " << c << " defined twice";
            defined[c] = true;
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(definition[1 + k], static_cast<int>(std::lround(level_of(c, k) * 100.0 / 63)))
                    << r.name << ": register " << c;
        }
        // Register 0 must be defined even in a picture without black, and no unused register may
        // be: the picture of index 200 alone defines 0 and 8.
        for (int c = 0; c < 256; ++c)
            EXPECT_EQ(defined[c], c == 0 || shown[c]) << r.name << ": register " << c;
    }
}

} // namespace
