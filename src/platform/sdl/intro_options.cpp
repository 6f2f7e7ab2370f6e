/*
 * Turns the command line into intro_options in two stages. read_options hands the arguments to the
 * handlers in option_rules, each of which stores its value in a shared reading and returns an
 * error text, empty on success. parse_intro_options then refuses options that exclude each other
 * and settles where the picture goes, which has to wait until every argument has been read. The
 * help and version texts are put together on first use from parts that differ by system.
 */
#include "intro_options.h"

#include <string_view>
#include <utility>

#include "intro_options_system.h"

namespace {

// What --help prints after the usage line, around the system's lines on
// other programs' windows.
constexpr const char* help_start =
    "\n"
    "Shows the intro full-screen, at the desktop's own resolution, until a key, a button of a\n"
    "game controller or a touch ends it.\n"
    "\n"
    "  --window         in a resizable window instead, as large as a whole multiple of\n"
    "                   320x240 that fits comfortably on the screen\n"
    "  --window=WxH     in a window of W x H pixels\n"
    "  --display N      on screen N, counted from 0 (default 0)\n";
// Joined straight onto the system's lines, which therefore have to end in a newline.
constexpr const char* help_end =
    "  --renderer auto  the graphics card where there is one, otherwise the processor (default)\n"
    "  --renderer software\n"
    "                   always the processor: the picture enlarged into the window's pixels\n"
    "  --renderer gpu   always SDL's accelerated renderer, even on a software rasteriser\n";
// Counted from 0: two spaces, the 8 characters of "--window" and 9 more spaces make 19. Indenting
// the descriptions differently means changing this too.
constexpr std::size_t help_column = 19; // where the descriptions above start

intro_parse_result failure(std::string message) { return parse_failure<intro_options>(std::move(message)); }

// Decimal, or hexadecimal after 0x; no sign, no spaces; false when out of range.
bool parse_number(std::string_view text, std::uint64_t high, std::uint64_t& number)
{
    // Decimal text goes through a signed 64-bit number, so high must fit in one. On failure number
    // keeps its old value.
    if (!text.starts_with("0x") && !text.starts_with("0X")) {
        std::int64_t value = 0;
        if (!parse_whole_number(text, 1, static_cast<std::int64_t>(high), value))
            return false;
        number = static_cast<std::uint64_t>(value);
        return true;
    }
    text.remove_prefix(2);
    // Eight digits hold at most 0xffffffff, so the sum below cannot overflow. Leading zeros count
    // towards the eight.
    if (text.empty() || text.size() > 8)
        return false;
    std::uint64_t value = 0;
    for (const char c : text) {
        // Setting this bit turns 'A' to 'F' into 'a' to 'f'. For "1C" the value goes from 1 to 1 *
        // 16 + 12 = 28.
        const char lower = static_cast<char>(c | 0x20);
        const bool digit = c >= '0' && c <= '9';
        if (!digit && !(lower >= 'a' && lower <= 'f'))
            return false;
        value = value * 16 + static_cast<std::uint64_t>(digit ? c - '0' : lower - 'a' + 10);
    }
    if (value < 1 || value > high)
        return false;
    number = value;
    return true;
}

// X window ids are 32-bit numbers, never 0.
bool parse_window_id(std::string_view text, std::uint64_t& id) { return parse_number(text, 0xffffffffu, id); }

// The options as read so far, and which of those that exclude each other were given.
struct reading {
    intro_options options;
    // These have no initialisers, so a reading has to be made with {} for them to start false.
    bool seen_window, seen_window_id, seen_root, seen_display;
};

std::string read_window(reading& r, std::string_view, std::string_view value)
{
    // Both sides stay 0 for a plain --window, which leaves the size to be chosen later, even if an
    // earlier call had set one.
    r.seen_window = true;
    r.options.window_width = 0;
    r.options.window_height = 0;
    if (value.empty())
        return {};
    // In "1280x960" the x is at 4, so the sides are read from "1280" and "960".
    const std::size_t x = value.find('x');
    std::int64_t width = 0;
    std::int64_t height = 0;
    if (x == std::string_view::npos || !parse_whole_number(value.substr(0, x), 1, intro_max_window_side, width) ||
        !parse_whole_number(value.substr(x + 1), 1, intro_max_window_side, height))
        return "--window takes a size WxH, each side from 1 to " + std::to_string(intro_max_window_side) +
               ", such as 1280x960, not " + quoted(value);
    r.options.window_width = static_cast<int>(width);
    r.options.window_height = static_cast<int>(height);
    return {};
}

// "--window 1280x960": a size given as an argument of its own, which the
// message for it then names the right way.
std::string window_size_hint(int argc, const char* const* argv, const std::string& error)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] == nullptr || argv[i + 1] == nullptr || std::string_view(argv[i]) != "--window")
            continue;
        // A scratch reading, so trying the text as a size leaves the real options alone. The hint
        // is given only if the error is exactly the one this argument would cause and the argument
        // is a valid size.
        reading size{};
        if (error == unknown_argument(argv[i + 1], argv[i + 1]) && read_window(size, "--window", argv[i + 1]).empty())
            return std::string(": a window's size goes after '=', as in --window=") + argv[i + 1];
    }
    return {};
}

std::string read_window_id(reading& r, std::string_view, std::string_view value)
{
    if (!parse_window_id(value, r.options.foreign_id))
        return "--window-id takes a window id, such as 0x1c00007 or 29360135, not " + quoted(value);
    // Set only once the id has been read. Ids start at 1, which leaves 0 free to mean the root
    // window.
    r.seen_window_id = true;
    return {};
}

std::string read_root(reading& r, std::string_view, std::string_view)
{
    // The system's text serves as the error here; where -root is allowed, only the flag is set,
    // and parse_intro_options acts on it.
    if (!intro_x11_screensavers)
        return std::string(intro_no_root_window);
    r.seen_root = true;
    return {};
}

std::string read_display(reading& r, std::string_view, std::string_view value)
{
    std::int64_t number = 0;
    if (!parse_whole_number(value, 0, intro_max_display, number))
        return "--display takes a screen number from 0 to " + std::to_string(intro_max_display) + ", not " +
               quoted(value);
    r.options.display = static_cast<int>(number);
    // The number alone cannot tell whether the option was given, as 0 is both the default and a
    // valid screen.
    r.seen_display = true;
    return {};
}

struct renderer_name {
    std::string_view name;
    intro_renderer renderer;
};

// A name added here also belongs in the error text of read_renderer, in help_end and in each
// system's usage line.
constexpr renderer_name renderers[] = {
    {"auto", intro_renderer::automatic}, {"software", intro_renderer::software}, {"gpu", intro_renderer::gpu}};

std::string read_renderer(reading& r, std::string_view, std::string_view value)
{
    const renderer_name* named = find_named(renderers, value);
    if (named == nullptr)
        return "unknown renderer " + quoted(value) + ": auto, software or gpu";
    r.options.renderer = named->renderer;
    return {};
}

// Every option under each of its names; -root and -window-id as X
// screensavers give them.
constexpr option_rule<reading> option_rules[] = {
    {"--window", option_value::inline_only, read_window},
    {"--window-id", option_value::required, read_window_id},
    {"-window-id", option_value::required, read_window_id},
    {"-root", option_value::none, read_root},
    {"--root", option_value::none, read_root},
    {"--display", option_value::required, read_display},
    {"--renderer", option_value::required, read_renderer},
};

} // namespace

const char* intro_usage() { return intro_usage_line; }

const char* intro_help()
{
    // Static, so the pointer handed out stays valid after the return; the text is built once, on
    // the first call.
    static const std::string help =
        help_text(intro_usage_line, std::string(help_start) + intro_foreign_window_help + help_end, help_column) +
        intro_manual_help;
    return help.c_str();
}

const char* intro_version()
{
    static const std::string version = version_text("intro");
    return version.c_str();
}

intro_parse_result parse_intro_options(int argc, const char* const* argv, const char* screensaver_window)
{
    reading r{};
    // The hint is added to the error only when a size followed --window as a separate argument;
    // otherwise it is empty.
    if (std::string error = read_options(argc, argv, option_rules, r, r.options); !error.empty())
        return failure(error + window_size_hint(argc, argv, error));
    intro_parse_result result;
    // A reference into result, so what is settled below lands in what is returned; r keeps only
    // the flags of use.
    intro_options& options = result.options = r.options;

    if (r.seen_window && (r.seen_window_id || r.seen_root))
        return failure(std::string("--window and ") + (r.seen_window_id ? "--window-id" : "-root") +
                       " cannot go together");
    if (r.seen_window_id && r.seen_root)
        return failure("--window-id and -root cannot go together");
    // The order is the precedence: --window and --window-id win over the environment, and the
    // environment wins over -root. With none of them the place stays full_screen. A variable that
    // is set but empty counts as not set.
    if (r.seen_window) {
        options.place = intro_place::window;
    } else if (r.seen_window_id) {
        options.place = intro_place::foreign_window;
    } else if (intro_x11_screensavers && screensaver_window != nullptr && screensaver_window[0] != '\0') {
        // The screensaver's window, with -root as well: XScreenSaver names the
        // window it made, which covers the screen, in the environment.
        if (!parse_window_id(screensaver_window, options.foreign_id))
            return failure("XSCREENSAVER_WINDOW is no window id: " + quoted(screensaver_window));
        options.place = intro_place::foreign_window;
    } else if (r.seen_root) {
        options.place = intro_place::foreign_window;
        options.foreign_id = 0;
    }
    // Checked after the place is settled, so --display is also refused when the window came from
    // the environment. Together with --window it is allowed.
    if (options.place == intro_place::foreign_window && r.seen_display)
        return failure("--display cannot go with a window of another program");
    return result;
}
