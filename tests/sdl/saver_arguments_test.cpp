// intro.scr's command line, as Windows and its settings' window give it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "saver_arguments.h"

namespace {

// Runs intro.scr's argument reader over two tables, one of accepted forms and one of mistakes. In
// both, read sets the program's name in front and passes the count and the pointers on. A good
// line gives a mode, a window and an empty error; a bad one gives the mode mistake and a message,
// which is compared whole.
saver_request read(const std::vector<const char*>& arguments)
{
    std::vector<const char*> argv = {"intro.scr"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return read_saver_arguments(static_cast<int>(argv.size()), argv.data());
}

TEST(SaverArguments, EachFormIsRead)
{
    // The letter may be of either case, after '/' or '-', and the window may follow a colon or be
    // the next argument. No argument at all means the settings, as /c does. For /c the window is
    // optional and 0 when not given. 4294967295 is the largest window accepted.
    const struct {
        std::vector<const char*> arguments;
        saver_mode mode;
        std::uint64_t window;
    } table[] = {
        {{}, saver_mode::settings, 0},
        {{"/s"}, saver_mode::full_screen, 0},
        {{"/S"}, saver_mode::full_screen, 0},
        {{"-s"}, saver_mode::full_screen, 0},
        {{"/p", "1234"}, saver_mode::preview, 1234},
        {{"/p:1234"}, saver_mode::preview, 1234},
        {{"/P", "1234"}, saver_mode::preview, 1234},
        {{"-p", "1234"}, saver_mode::preview, 1234},
        {{"-P:4294967295"}, saver_mode::preview, 4294967295},
        {{"/c"}, saver_mode::settings, 0},
        {{"/C"}, saver_mode::settings, 0},
        {{"/c:12"}, saver_mode::settings, 12},
        {{"/C:1234"}, saver_mode::settings, 1234},
        {{"-c", "12"}, saver_mode::settings, 12},
    };
    for (const auto& row : table) {
        const saver_request request = read(row.arguments);
        const std::string label = ::testing::PrintToString(row.arguments);
        EXPECT_EQ(request.error, "") << label;
        EXPECT_EQ(request.mode, row.mode) << label;
        EXPECT_EQ(request.window, row.window) << label;
    }
}

TEST(SaverArguments, EachMistakeIsOneLine)
{
    // Messages name the option as /p or /c however it was typed. '/p' and '/p:' both lack their
    // window and read alike, whereas '/c:' is wrong although '/c' alone is fine: the colon
    // promises a number. Windows are decimal only, so 0x1c fails here though intro's --window-id
    // takes such ids. The letter must stand alone: '/save' is not /s.
    const struct {
        std::vector<const char*> arguments;
        std::string message;
    } table[] = {
        {{"/x"}, "unknown argument '/x'"},
        {{"s"}, "unknown argument 's'"},
        {{"/"}, "unknown argument '/'"},
        {{"/save"}, "unknown argument '/save'"},
        {{"--window"}, "unknown argument '--window'"},
        {{"/s:1"}, "/s takes no window"},
        {{"/s", "1"}, "unexpected argument '1'"},
        {{"/p"}, "/p takes the preview's window, a number such as 1234, not ''"},
        {{"/p:"}, "/p takes the preview's window, a number such as 1234, not ''"},
        {{"/p", "0"}, "/p takes the preview's window, a number such as 1234, not '0'"},
        {{"/p", "0x1c"}, "/p takes the preview's window, a number such as 1234, not '0x1c'"},
        {{"/p", "-5"}, "/p takes the preview's window, a number such as 1234, not '-5'"},
        {{"/p", "4294967296"}, "/p takes the preview's window, a number such as 1234, not '4294967296'"},
        {{"/p:12", "13"}, "unexpected argument '13'"},
        {{"/p", "12", "13"}, "unexpected argument '13'"},
        {{"/c:"}, "/c takes a window, a number such as 1234, not ''"},
        {{"/c:twelve"}, "/c takes a window, a number such as 1234, not 'twelve'"},
        {{"/p\x1b]2;x"}, "unknown argument '/p\\x1b]2;x'"},
    };
    for (const auto& row : table) {
        const saver_request request = read(row.arguments);
        const std::string label = ::testing::PrintToString(row.arguments);
        EXPECT_EQ(request.mode, saver_mode::mistake) << label;
        EXPECT_EQ(request.error, row.message) << label;
        // The row with an escape byte shows control characters written out as \x1b, as in intro's
        // own messages.
        EXPECT_EQ(request.error.find('\n'), std::string::npos) << label;
    }
    EXPECT_EQ(std::string(saver_usage()).rfind("usage: intro.scr ", 0), 0u);
}

} // namespace
