/*
 * Turns the command line into a terminal_options through a table that pairs each option with a
 * reader function. A reader stores its value in the options and returns an empty string, or
 * returns the error text and stores nothing. parse_terminal_options passes the table on and wraps
 * the outcome as options or as a failure.
 */
#include "terminal_options.h"

#include <string_view>
#include <utility>

namespace {

constexpr const char* usage_line = "usage: intro-term [--mode sixel|kitty|symbols] [--scale K] [--stats]";

// The upper limit 16 is written out here, while read_scale builds its message from
// terminal_max_scale, so a new limit must be changed in both places.
constexpr const char* help_body = "\n"
                                  "Shows the intro in the terminal it runs in, at 70.086 frames a second, dropping\n"
                                  "frames where the terminal or the link cannot take them in time. Any key ends it.\n"
                                  "\n"
                                  "  --mode sixel   pixels as sixel images (xterm -ti vt340, foot, mlterm, WezTerm)\n"
                                  "  --mode kitty   pixels in the kitty graphics protocol (kitty, WezTerm, Ghostty)\n"
                                  "  --mode symbols coloured block characters, in any terminal: 24-bit colour\n"
                                  "                 where COLORTERM says so, 256 colours otherwise\n"
                                  "                 Without --mode, the terminal's answers choose: kitty, else\n"
                                  "                 sixel, else symbols\n"
                                  "  --scale K      with pixels, each of the 320x240 picture's pixels K times\n"
                                  "                 across and down, K = 1 to 16 (default: the largest that fits)\n"
                                  "  --stats        at the end, on standard error: the frames shown of those made,\n"
                                  "                 frames a second and bytes a frame\n";
// Where the descriptions above start: "  --mode symbols " is 2 + 14 + 1 = 17 characters, and
// continued lines are indented by as many spaces.
constexpr std::size_t help_column = 17;

struct mode_name {
    std::string_view name;
    picture_mode mode;
};

// automatic has no name here, so it is only the default: "--mode automatic" is refused as an
// unknown mode.
constexpr mode_name modes[] = {
    {"sixel", picture_mode::sixel}, {"kitty", picture_mode::kitty}, {"symbols", picture_mode::symbols}};

std::string read_mode(terminal_options& options, std::string_view, std::string_view value)
{
    const mode_name* mode = find_named(modes, value);
    if (mode == nullptr)
        return "unknown mode " + quoted(value) + ": sixel, kitty or symbols";
    options.mode = mode->mode;
    return {};
}

std::string read_scale(terminal_options& options, std::string_view, std::string_view value)
{
    std::int64_t scale = 0;
    // The range starts at 1 because 0 in options.scale means that no scale was given; "--scale 0"
    // is thus an error.
    if (!parse_whole_number(value, 1, terminal_max_scale, scale))
        return "--scale takes a whole number from 1 to " + std::to_string(terminal_max_scale) + ", not " +
               quoted(value);
    options.scale = static_cast<int>(scale);
    return {};
}

std::string read_stats(terminal_options& options, std::string_view, std::string_view)
{
    options.stats = true;
    return {};
}

// The readers share one signature, hence their unnamed parameters. A new option needs a row here,
// a reader and its lines in the help.
constexpr option_rule<terminal_options> option_rules[] = {
    {"--stats", option_value::none, read_stats},
    {"--mode", option_value::required, read_mode},
    {"--scale", option_value::required, read_scale},
};

} // namespace

const char* terminal_usage() { return usage_line; }

const char* terminal_version()
{
    // Static, so that the pointer returned stays valid after the call.
    static const std::string version = version_text("intro-term");
    return version.c_str();
}

const char* terminal_help()
{
    static const std::string help = help_text(usage_line, help_body, help_column);
    return help.c_str();
}

terminal_parse_result parse_terminal_options(int argc, const char* const* argv)
{
    terminal_options options;
    // On an error only its text is passed on; options already read are dropped.
    if (std::string error = read_options(argc, argv, option_rules, options, options); !error.empty())
        return parse_failure<terminal_options>(std::move(error));
    terminal_parse_result result;
    result.options = options;
    return result;
}
