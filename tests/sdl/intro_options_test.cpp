// intro's command line: what each option sets, the message and status for
// each bad input, and what --help and --version print.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "intro_options.h"

namespace {

// Puts tables of command lines through the parser and compares what comes back: the options, or
// one line of error with status 2. Each row goes through parse, which sets the program's name in
// front and hands over the value of XSCREENSAVER_WINDOW as a parameter, nullptr for unset, so that
// no test touches the real environment. No null pointer follows the last argument in argv; the
// count alone marks the end. What differs between systems is chosen at run time by
// intro_x11_screensavers: of the two tests for one kind of system, one runs and the other skips
// itself.
intro_parse_result parse(const std::vector<const char*>& arguments, const char* screensaver_window = nullptr)
{
    std::vector<const char*> argv = {"intro"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return parse_intro_options(static_cast<int>(argv.size()), argv.data(), screensaver_window);
}

// Rows are filled by position, so a field added in the middle shifts the values of every table. A
// width and height of 0 stand for no size given, and a foreign_id of 0 beside foreign_window is
// what -root gives when the environment names no window.
struct good_row {
    std::vector<const char*> arguments;
    const char* screensaver_window;
    intro_place place;
    int width, height, display;
    std::uint64_t foreign_id;
    intro_renderer renderer;
};

constexpr intro_renderer automatic = intro_renderer::automatic; // the tables' usual last column

// Taking the table by reference to an array lets the compiler deduce its length, so a row can be
// added without a count to keep in step.
template <std::size_t count>
void check_good(const good_row (&table)[count])
{
    for (const auto& row : table) {
        const intro_parse_result result = parse(row.arguments, row.screensaver_window);
        const std::string label = ::testing::PrintToString(row.arguments) + " XSCREENSAVER_WINDOW=" +
                                  (row.screensaver_window != nullptr ? row.screensaver_window : "(unset)");
        // With an error the options mean nothing, so this one is an ASSERT. It returns from
        // check_good only: the table's later rows go unchecked, but the calling test carries on
        // with what follows.
        ASSERT_EQ(result.error, "") << label;
        EXPECT_EQ(result.status, 0) << label;
        EXPECT_EQ(result.options.place, row.place) << label;
        EXPECT_EQ(result.options.window_width, row.width) << label;
        EXPECT_EQ(result.options.window_height, row.height) << label;
        EXPECT_EQ(result.options.display, row.display) << label;
        EXPECT_EQ(result.options.foreign_id, row.foreign_id) << label;
        EXPECT_EQ(result.options.renderer, row.renderer) << label;
        // Holds for every row, those with a window from XSCREENSAVER_WINDOW included: none of
        // these command lines sets the saver.
        EXPECT_EQ(result.options.saver, intro_saver::none) << label;
        EXPECT_FALSE(result.options.help || result.options.version) << label;
    }
}

// The message is compared whole, so a change of wording in the parser has to be made in these rows
// too.
struct bad_row {
    std::vector<const char*> arguments;
    const char* screensaver_window;
    std::string message;
};

// Only EXPECTs here, unlike check_good: one wrong message does not hide those of the rows after
// it.
template <std::size_t count>
void check_bad(const bad_row (&table)[count])
{
    for (const auto& row : table) {
        const intro_parse_result result = parse(row.arguments, row.screensaver_window);
        const std::string label = ::testing::PrintToString(row.arguments);
        EXPECT_EQ(result.error, row.message) << label;
        EXPECT_EQ(result.status, 2) << label;
        // Matters for arguments that contain a line break themselves: the parser has to write it
        // out as \x0a, or the error would spread over two lines.
        EXPECT_EQ(result.error.find('\n'), std::string::npos) << label;
    }
}

TEST(IntroOptions, EachOptionIsReadAndTheRestKeepTheirDefaults)
{
    // Besides single options, the rows fix how they combine: the later of two wins, and a bare
    // --window after --window=800x600 puts the size back to 0x0. A value may follow '=' or be the
    // next argument. Ids are read in decimal or hexadecimal, in either case of letters: 29360135
    // and 0x1C00007 are the same number. The sides 1 and 16384, the display 99 and the id
    // 0xffffffff are the last values accepted; the table of bad inputs has their neighbours.
    const good_row table[] = {
        {{}, nullptr, intro_place::full_screen, 0, 0, 0, 0, automatic},
        {{"--window"}, nullptr, intro_place::window, 0, 0, 0, 0, automatic},
        {{"--window=800x600"}, nullptr, intro_place::window, 800, 600, 0, 0, automatic},
        {{"--window=1x16384", "--display", "1"}, nullptr, intro_place::window, 1, 16384, 1, 0, automatic},
        {{"--window=800x600", "--window"}, nullptr, intro_place::window, 0, 0, 0, 0, automatic},
        {{"--display=99"}, nullptr, intro_place::full_screen, 0, 0, 99, 0, automatic},
        {{"--window-id", "29360135"}, nullptr, intro_place::foreign_window, 0, 0, 0, 29360135, automatic},
        {{"--window-id=0x1C00007"}, nullptr, intro_place::foreign_window, 0, 0, 0, 0x1c00007, automatic},
        {{"-window-id", "0xffffffff"}, nullptr, intro_place::foreign_window, 0, 0, 0, 0xffffffff, automatic},
        {{"--renderer", "software"}, nullptr, intro_place::full_screen, 0, 0, 0, 0, intro_renderer::software},
        {{"--renderer=gpu", "--window"}, nullptr, intro_place::window, 0, 0, 0, 0, intro_renderer::gpu},
        {{"--renderer=gpu", "--renderer", "auto"}, nullptr, intro_place::full_screen, 0, 0, 0, 0, automatic},
    };
    check_good(table);
}

// X11's screensavers: the root window, and XScreenSaver's window from the
// environment, with -root or without, unless told otherwise.
TEST(IntroOptions, X11ScreensaversWindowsAreRead)
{
    if (!intro_x11_screensavers)
        GTEST_SKIP() << "no X11 screensavers on this system";
    // The command line goes before the environment: --window-id 7 and --window both override
    // 0x2a00003. The environment's id may be decimal as well, 44040195 being that same number, and
    // an empty variable counts as unset, giving the full screen.
    const good_row table[] = {
        {{"-root"}, nullptr, intro_place::foreign_window, 0, 0, 0, 0, automatic},
        {{"--root"}, nullptr, intro_place::foreign_window, 0, 0, 0, 0, automatic},
        {{"-root"}, "0x2a00003", intro_place::foreign_window, 0, 0, 0, 0x2a00003, automatic},
        {{}, "44040195", intro_place::foreign_window, 0, 0, 0, 44040195, automatic},
        {{}, "", intro_place::full_screen, 0, 0, 0, 0, automatic},
        {{"--window-id", "7"}, "0x2a00003", intro_place::foreign_window, 0, 0, 0, 7, automatic},
        {{"--window"}, "0x2a00003", intro_place::window, 0, 0, 0, 0, automatic},
    };
    check_good(table);
    // With one dash '-root=1' is unknown as a whole, while '--root=1' is recognised and refused
    // for its value. Naming a display clashes with a window from the environment even when it is
    // 0, the default: what counts is that the option was given.
    const bad_row mistakes[] = {
        {{"-root=1"}, nullptr, "unknown option '-root=1'"},
        {{"--root=1"}, nullptr, "option '--root' takes no value"},
        {{"--window", "-root"}, nullptr, "--window and -root cannot go together"},
        {{"-root", "--window-id", "5"}, nullptr, "--window-id and -root cannot go together"},
        {{"--display", "0"}, "0x2a00003", "--display cannot go with a window of another program"},
        {{}, "screen", "XSCREENSAVER_WINDOW is no window id: 'screen'"},
    };
    check_bad(mistakes);
}

// On Windows a window handle, and intro.scr for a screen saver: -root and
// XSCREENSAVER_WINDOW say they are Linux's.
TEST(IntroOptions, WindowsHasNoX11Screensavers)
{
    if (intro_x11_screensavers)
        GTEST_SKIP() << "X11 screensavers on this system";
    // Here the variable is not read at all: with 44040195 in it the intro still takes the full
    // screen. --window-id works as on Linux.
    const good_row table[] = {
        {{}, "44040195", intro_place::full_screen, 0, 0, 0, 0, automatic},
        {{"--window"}, "0x2a00003", intro_place::window, 0, 0, 0, 0, automatic},
        {{"--window-id", "7"}, "0x2a00003", intro_place::foreign_window, 0, 0, 0, 7, automatic},
    };
    check_good(table);
    const std::string no_root =
        "-root is for X11 screensavers, on Linux only; on Windows the screen saver is intro.scr";
    // The last row shows the order of the checks: -root is refused for the system before its clash
    // with --window is looked at.
    const bad_row mistakes[] = {
        {{"-root"}, nullptr, no_root},
        {{"--root"}, "0x2a00003", no_root},
        {{"--window", "-root"}, nullptr, no_root},
    };
    check_bad(mistakes);
}

TEST(IntroOptions, EachBadInputGetsOneLineAndStatus2)
{
    // Of several mistakes the first is reported, as with --bogus before a stray 800x600. The hint
    // about '=' is given only for what reads as a size, so 800x600x gets the plain message. An
    // option that needs a value takes the next argument even if it begins with a dash, hence '-1'
    // is a bad screen number and not an unknown option. 4294967296 and 0x100000000 are one past
    // the largest 32-bit id.
    const bad_row table[] = {
        {{"--bogus"}, nullptr, "unknown option '--bogus'"},
        {{"-window"}, nullptr, "unknown option '-window'"},
        {{"-\x1b]2;x\n"}, nullptr, "unknown option '-\\x1b]2;x\\x0a'"},
        {{"fullscreen"}, nullptr, "unexpected argument 'fullscreen'"},
        {{"--window", "800x600"},
         nullptr,
         "unexpected argument '800x600': a window's size goes after '=', as in --window=800x600"},
        {{"--window", "800x600x"}, nullptr, "unexpected argument '800x600x'"},
        {{"--bogus", "--window", "800x600"}, nullptr, "unknown option '--bogus'"},
        {{"--window=800"},
         nullptr,
         "--window takes a size WxH, each side from 1 to 16384, such as 1280x960, not '800'"},
        {{"--window=0x600"},
         nullptr,
         "--window takes a size WxH, each side from 1 to 16384, such as 1280x960, not '0x600'"},
        {{"--window=800x16385"},
         nullptr,
         "--window takes a size WxH, each side from 1 to 16384, such as 1280x960, not '800x16385'"},
        {{"--window=800X600"},
         nullptr,
         "--window takes a size WxH, each side from 1 to 16384, such as 1280x960, not '800X600'"},
        {{"--window=-800x600"},
         nullptr,
         "--window takes a size WxH, each side from 1 to 16384, such as 1280x960, not '-800x600'"},
        {{"--display"}, nullptr, "option '--display' needs a value"},
        {{"--display", "-1"}, nullptr, "--display takes a screen number from 0 to 99, not '-1'"},
        {{"--display", "100"}, nullptr, "--display takes a screen number from 0 to 99, not '100'"},
        {{"--display", "one"}, nullptr, "--display takes a screen number from 0 to 99, not 'one'"},
        {{"--window-id", "0"}, nullptr, "--window-id takes a window id, such as 0x1c00007 or 29360135, not '0'"},
        {{"--window-id", "0x"}, nullptr, "--window-id takes a window id, such as 0x1c00007 or 29360135, not '0x'"},
        {{"--window-id", "0x100000000"},
         nullptr,
         "--window-id takes a window id, such as 0x1c00007 or 29360135, not '0x100000000'"},
        {{"--window-id", "4294967296"},
         nullptr,
         "--window-id takes a window id, such as 0x1c00007 or 29360135, not '4294967296'"},
        {{"--window-id", "0x12g"},
         nullptr,
         "--window-id takes a window id, such as 0x1c00007 or 29360135, not '0x12g'"},
        {{"--window-id"}, nullptr, "option '--window-id' needs a value"},
        {{"--renderer", "opengl"}, nullptr, "unknown renderer 'opengl': auto, software or gpu"},
        {{"--renderer"}, nullptr, "option '--renderer' needs a value"},
        {{"--help=yes"}, nullptr, "option '--help' takes no value"},
        {{"--version=2"}, nullptr, "option '--version' takes no value"},
        {{"--window", "--window-id", "5"}, nullptr, "--window and --window-id cannot go together"},
        {{"--window-id", "5", "--display", "1"}, nullptr, "--display cannot go with a window of another program"},
    };
    check_bad(table);
}

TEST(IntroOptions, HelpAndVersion)
{
    EXPECT_TRUE(parse({"--help"}).options.help);
    EXPECT_TRUE(parse({"--window", "-h"}).options.help);
    EXPECT_TRUE(parse({"--version"}).options.version);
    EXPECT_EQ(parse({"--help", "--bogus"}).status, 2) << "a mistake counts even beside --help";

    const std::string usage = intro_usage();
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the text begins with the words.
    EXPECT_EQ(usage.rfind("usage: intro ", 0), 0u);
    EXPECT_EQ(usage.find('\n'), std::string::npos);
    const std::string help = intro_help();
    EXPECT_EQ(help.substr(0, usage.size() + 1), usage + "\n");
    EXPECT_EQ(help.back(), '\n');
    // The space after the first --window matters: without it, --window=WxH would satisfy the
    // search too.
    for (const char* word : {"--window ", "--window=WxH", "--display N", "--renderer auto", "--renderer software",
                             "--renderer gpu", "--help", "--version"})
        EXPECT_NE(help.find(word), std::string::npos) << "--help tells of " << word;
    // Of other programs' windows, what this system has.
    for (const char* word : {"--window-id ID", "-root", "XSCREENSAVER_WINDOW", "SIGTERM", "man 6x intro"})
        EXPECT_EQ(help.find(word) != std::string::npos, intro_x11_screensavers) << "--help and " << word;
    // The reverse of the loop above: these words must appear where X11's screensavers are missing,
    // and must be absent where they exist.
    for (const char* word : {"--window-id HWND", "intro.scr"})
        EXPECT_EQ(help.find(word) != std::string::npos, !intro_x11_screensavers) << "--help and " << word;
    // INTRO_VERSION is joined to its neighbours as a string literal, so the build must define it
    // with its quotes.
    EXPECT_STREQ(intro_version(), "intro " INTRO_VERSION "\n");
}

} // namespace
