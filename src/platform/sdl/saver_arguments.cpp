/*
 * Turns a screen saver's argument list into one saver_request, without printing or ending the
 * program. The first argument is split into its letter and a joined value, a window may be taken
 * from the next argument, and leftovers are refused before the letter picks the mode. Wrong input
 * comes back as mode mistake, with its text in error.
 */
#include "saver_arguments.h"

#include <string_view>
#include <utility>

#include "host/command_line.h"

namespace {

saver_request mistake(std::string message)
{
    saver_request request;
    request.mode = saver_mode::mistake;
    request.error = std::move(message);
    return request;
}

// Window handles are 32-bit numbers, never 0, even in 64-bit Windows.
bool read_window(std::string_view text, std::uint64_t& window)
{
    std::int64_t number = 0;
    if (!parse_whole_number(text, 1, 0xffffffff, number))
        return false;
    window = static_cast<std::uint64_t>(number);
    return true;
}

} // namespace

const char* saver_usage() { return "usage: intro.scr /s | /p HWND | /c[:HWND]"; }

saver_request read_saver_arguments(int argc, const char* const* argv)
{
    if (argc < 2)
        return {};
    const std::string_view first = argv[1] == nullptr ? std::string_view() : std::string_view(argv[1]);
    if (first.size() < 2 || (first[0] != '/' && first[0] != '-'))
        return mistake("unknown argument " + quoted(first));
    // Setting bit 0x20 makes a capital ASCII letter small: 'S', 0x53, becomes 's', 0x73.
    const char letter = static_cast<char>(first[1] | 0x20);
    std::string_view value = first.substr(2);
    const bool value_joined = value.starts_with(':');
    if (value_joined)
        value.remove_prefix(1);
    else if (!value.empty())
        return mistake("unknown argument " + quoted(first));
    // The window may also come as the next argument.
    int used = 2;
    // A value after a colon rules out a second one: /p 1234 uses three entries of argv, while
    // /p:12 34 uses two, so 34 is reported as unexpected below.
    if (!value_joined && argc > 2 && argv[2] != nullptr && (letter == 'p' || letter == 'c')) {
        value = argv[2];
        used = 3;
    }
    if (argc > used)
        return mistake("unexpected argument " + quoted(argv[used] == nullptr ? "" : argv[used]));

    saver_request request;
    switch (letter) {
    case 's':
        if (value_joined)
            return mistake("/s takes no window");
        request.mode = saver_mode::full_screen;
        return request;
    case 'p':
        request.mode = saver_mode::preview;
        if (!read_window(value, request.window))
            return mistake("/p takes the preview's window, a number such as 1234, not " + quoted(value));
        return request;
    case 'c':
        // Bare /c keeps the defaults, mode settings and window 0; a window that was given must be
        // a valid one.
        if ((value_joined || used == 3) && !read_window(value, request.window))
            return mistake("/c takes a window, a number such as 1234, not " + quoted(value));
        return request;
    default: return mistake("unknown argument " + quoted(first));
    }
}
