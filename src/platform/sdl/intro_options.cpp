#include "intro_options.h"

#include <string_view>

#ifndef INTRO_VERSION
#define INTRO_VERSION "unknown"
#endif

namespace {

constexpr const char* usage_line =
    "usage: intro [--window[=WxH] | --window-id ID | -root] [--display N] [--renderer auto|software|gpu]";

constexpr const char* help_text =
    "usage: intro [--window[=WxH] | --window-id ID | -root] [--display N] [--renderer auto|software|gpu]\n"
    "\n"
    "Shows the intro full-screen, at the desktop's own resolution, until a key is pressed.\n"
    "\n"
    "  --window         in a resizable window instead, as large as a whole multiple of\n"
    "                   320x240 that fits comfortably on the screen\n"
    "  --window=WxH     in a window of W x H pixels\n"
    "  --display N      on screen N, counted from 0 (default 0)\n"
    "  --window-id ID   in the window ID of another program, a screensaver's, at its size;\n"
    "                   keys are not read, SIGTERM ends it. ID is decimal or 0x hexadecimal.\n"
    "                   Where XSCREENSAVER_WINDOW is set, the intro draws into that window\n"
    "  -root, --root    in the root window (or XSCREENSAVER_WINDOW's), as a screensaver\n"
    "  --renderer auto  the graphics card where there is one, otherwise the processor (default)\n"
    "  --renderer software\n"
    "                   always the processor: the picture enlarged into the window's pixels\n"
    "  --renderer gpu   always SDL's accelerated renderer, even on a software rasteriser\n"
    "  -h, --help       show this and stop\n"
    "  --version        show the version and stop\n";

constexpr const char* version_text = "intro " INTRO_VERSION "\n";

intro_parse_result failure(std::string message)
{
    intro_parse_result result;
    result.error = std::move(message);
    result.status = 2;
    return result;
}

// Control characters are shown escaped, so that the message stays one line
// and a terminal is never sent what an argument smuggled in.
std::string quoted(std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string out = "'";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else {
            out += c;
        }
    }
    return out + "'";
}

// Decimal digits only, or 0x and hexadecimal ones where base 16 is allowed;
// no sign, no spaces; false when out of range.
bool parse_number(std::string_view text, std::uint64_t low, std::uint64_t high, bool allow_hex, std::uint64_t& number)
{
    std::uint64_t base = 10;
    if (allow_hex && (text.starts_with("0x") || text.starts_with("0X"))) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty() || text.size() > 16)
        return false;
    std::uint64_t value = 0;
    for (const char c : text) {
        std::uint64_t digit = 16;
        if (c >= '0' && c <= '9')
            digit = static_cast<std::uint64_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<std::uint64_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<std::uint64_t>(c - 'A' + 10);
        if (digit >= base)
            return false;
        value = value * base + digit;
    }
    if (value < low || value > high)
        return false;
    number = value;
    return true;
}

bool parse_side(std::string_view text, int& side)
{
    std::uint64_t value = 0;
    if (!parse_number(text, 1, intro_max_window_side, false, value))
        return false;
    side = static_cast<int>(value);
    return true;
}

// X window ids are 32-bit numbers, never 0.
bool parse_window_id(std::string_view text, std::uint64_t& id) { return parse_number(text, 1, 0xffffffffu, true, id); }

enum class option_name { window, window_id, root, display, renderer, help, version };

struct option_row {
    std::string_view name;
    option_name option;
    bool takes_value;
};

constexpr option_row options_table[] = {
    {"--window", option_name::window, false},       {"--window-id", option_name::window_id, true},
    {"-window-id", option_name::window_id, true},   {"-root", option_name::root, false},
    {"--root", option_name::root, false},           {"--display", option_name::display, true},
    {"--renderer", option_name::renderer, true},    {"-h", option_name::help, false},
    {"--help", option_name::help, false},           {"--version", option_name::version, false},
};

const option_row* find_option(std::string_view name)
{
    for (const option_row& row : options_table)
        if (row.name == name)
            return &row;
    return nullptr;
}

} // namespace

const char* intro_usage() { return usage_line; }

const char* intro_help() { return help_text; }

const char* intro_version() { return version_text; }

intro_parse_result parse_intro_options(int argc, const char* const* argv, const char* screensaver_window)
{
    intro_parse_result result;
    intro_options& options = result.options;
    bool window = false;
    bool window_id = false;
    bool root = false;
    bool display = false;

    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i] == nullptr ? std::string_view() : std::string_view(argv[i]);
        std::string_view name = argument;
        bool inline_given = false;
        std::string_view value;
        const std::size_t equals = argument.find('=');
        if (argument.starts_with("-") && equals != std::string_view::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
            inline_given = true;
        }
        const option_row* row = find_option(name);
        if (row == nullptr) {
            if (argument.size() > 1 && argument[0] == '-')
                return failure("unknown option " + quoted(name));
            return failure("unexpected argument " + quoted(argument));
        }
        if (row->takes_value && !inline_given) {
            if (i + 1 >= argc || argv[i + 1] == nullptr)
                return failure("option " + quoted(name) + " needs a value");
            value = argv[++i];
        } else if (!row->takes_value && inline_given && row->option != option_name::window) {
            return failure("option " + quoted(name) + " takes no value");
        }

        switch (row->option) {
        case option_name::window: {
            window = true;
            options.window_width = 0;
            options.window_height = 0;
            if (!inline_given)
                break;
            const std::size_t x = value.find('x');
            if (x == std::string_view::npos || !parse_side(value.substr(0, x), options.window_width) ||
                !parse_side(value.substr(x + 1), options.window_height))
                return failure("--window takes a size WxH, each side from 1 to " +
                               std::to_string(intro_max_window_side) + ", such as 1280x960, not " + quoted(value));
            break;
        }
        case option_name::window_id:
            if (!parse_window_id(value, options.foreign_id))
                return failure("--window-id takes a window id, such as 0x1c00007 or 29360135, not " + quoted(value));
            window_id = true;
            break;
        case option_name::root:
            root = true;
            break;
        case option_name::display: {
            std::uint64_t number = 0;
            if (!parse_number(value, 0, intro_max_display, false, number))
                return failure("--display takes a screen number from 0 to " + std::to_string(intro_max_display) +
                               ", not " + quoted(value));
            options.display = static_cast<int>(number);
            display = true;
            break;
        }
        case option_name::renderer:
            if (value == "auto")
                options.drawing = intro_drawing::automatic;
            else if (value == "software")
                options.drawing = intro_drawing::software;
            else if (value == "gpu")
                options.drawing = intro_drawing::gpu;
            else
                return failure("unknown renderer " + quoted(value) + ": auto, software or gpu");
            break;
        case option_name::help:
            options.help = true;
            break;
        case option_name::version:
            options.version = true;
            break;
        }
    }

    if (window && (window_id || root))
        return failure(std::string("--window and ") + (window_id ? "--window-id" : "-root") + " cannot go together");
    if (window_id && root)
        return failure("--window-id and -root cannot go together");
    if (window) {
        options.place = intro_place::window;
    } else if (window_id) {
        options.place = intro_place::foreign_window;
    } else if (screensaver_window != nullptr && screensaver_window[0] != '\0') {
        // The screensaver's window, with -root as well: XScreenSaver names the
        // window it made, which covers the screen, in the environment.
        if (!parse_window_id(screensaver_window, options.foreign_id))
            return failure("XSCREENSAVER_WINDOW is no window id: " + quoted(screensaver_window));
        options.place = intro_place::foreign_window;
    } else if (root) {
        options.place = intro_place::foreign_window;
        options.foreign_id = 0;
    }
    if (options.place == intro_place::foreign_window && display)
        return failure("--display cannot go with a window of another program");
    return result;
}
