#include "capture_options.h"

#include <cstring>
#include <string_view>

namespace {

constexpr const char* usage_line =
    "usage: intro-capture [--frames N] [--skip N] [--format gif|png|raw] [--scale 1|2|3|4|aspect] [-o PATH]";

constexpr const char* help_text =
    "usage: intro-capture [--frames N] [--skip N] [--format gif|png|raw] [--scale 1|2|3|4|aspect] [-o PATH]\n"
    "\n"
    "Renders the intro off-screen, frame for frame as it presents them, and writes them out.\n"
    "\n"
    "  --frames N     frames to write, 1 to 10000000 (default 700, ten seconds)\n"
    "  --skip N       frames to run, but not write, first, 0 to 10000000 (default 0)\n"
    "  --format gif   one looping animated GIF of every second frame, timed to play at\n"
    "                 the original 70.086 frames per second (default)\n"
    "  --format png   one 8-bit indexed PNG per frame, PATH-00000.png and on\n"
    "  --format raw   packed 24-bit RGB frames, one after another, for a video encoder\n"
    "  --scale K      repeat every pixel K times across and down, K = 1 to 4 (default 1)\n"
    "  --scale aspect repeat every pixel 5 times across and 6 down: 1600x1200, 4:3\n"
    "  -o PATH        where to write; '-' is standard output (gif and raw only).\n"
    "                 Default: intro.gif, intro-00000.png and on, standard output for raw\n"
    "  -h, --help     show this and stop\n";

struct option_value {
    bool given;
    std::string_view text;
};

capture_parse_result failure(std::string message)
{
    capture_parse_result result;
    result.error = std::move(message);
    result.status = 2;
    return result;
}

// Digits only, no sign, no spaces; false when out of range.
bool parse_whole_number(std::string_view text, std::int64_t low, std::int64_t high, std::int64_t& number)
{
    if (text.empty() || text.size() > 18)
        return false;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high)
        return false;
    number = value;
    return true;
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

} // namespace

const char* capture_usage() { return usage_line; }

const char* capture_help() { return help_text; }

capture_parse_result parse_capture_options(int argc, const char* const* argv)
{
    capture_parse_result result;
    capture_options& options = result.options;
    bool path_given = false;

    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i] == nullptr ? std::string_view() : std::string_view(argv[i]);
        std::string_view name = argument;
        option_value inline_value = {false, {}};
        if (argument.starts_with("--")) {
            const std::size_t equals = argument.find('=');
            if (equals != std::string_view::npos) {
                name = argument.substr(0, equals);
                inline_value = {true, argument.substr(equals + 1)};
            }
        }

        if (name == "-h" || name == "--help") {
            if (inline_value.given)
                return failure("option " + quoted(name) + " takes no value");
            options.help = true;
            continue;
        }

        const bool takes_value =
            name == "--frames" || name == "--skip" || name == "--format" || name == "--scale" || name == "-o" || name == "--output";
        if (!takes_value) {
            if (argument.size() > 1 && argument[0] == '-')
                return failure("unknown option " + quoted(name));
            return failure("unexpected argument " + quoted(argument));
        }

        std::string_view value;
        if (inline_value.given) {
            value = inline_value.text;
        } else {
            if (i + 1 >= argc || argv[i + 1] == nullptr)
                return failure("option " + quoted(name) + " needs a value");
            value = argv[++i];
        }

        if (name == "--frames") {
            if (!parse_whole_number(value, 1, capture_max_frames, options.frames))
                return failure("--frames takes a whole number from 1 to " + std::to_string(capture_max_frames) + ", not " +
                               quoted(value));
        } else if (name == "--skip") {
            if (!parse_whole_number(value, 0, capture_max_frames, options.skip))
                return failure("--skip takes a whole number from 0 to " + std::to_string(capture_max_frames) + ", not " +
                               quoted(value));
        } else if (name == "--format") {
            if (value == "gif")
                options.format = capture_format::gif;
            else if (value == "png")
                options.format = capture_format::png;
            else if (value == "raw")
                options.format = capture_format::raw;
            else
                return failure("unknown format " + quoted(value) + ": gif, png or raw");
        } else if (name == "--scale") {
            if (value == "aspect")
                options.scale = {5, 6};
            else if (value.size() == 1 && value[0] >= '1' && value[0] <= '4')
                options.scale = {value[0] - '0', value[0] - '0'};
            else
                return failure("unknown scale " + quoted(value) + ": 1, 2, 3, 4 or aspect");
        } else {
            if (value.empty())
                return failure("option " + quoted(name) + " needs a path, not an empty one");
            options.path = std::string(value);
            path_given = true;
        }
    }

    if (!path_given) {
        switch (options.format) {
        case capture_format::gif: options.path = "intro.gif"; break;
        case capture_format::png: options.path = "intro"; break;
        case capture_format::raw: options.path = "-"; break;
        }
    } else if (options.format == capture_format::png && options.path == "-") {
        return failure("png writes one file per frame and cannot go to standard output");
    }
    return result;
}
