#include "capture_options.h"

#include <string_view>
#include <utility>

namespace {

constexpr const char* usage_line =
    "usage: intro-capture [--frames N] [--skip N] [--format gif|png|raw] [--scale 1|2|3|4|aspect] [-o PATH]";

// What --help prints after the usage line.
constexpr const char* help_body =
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

// The entry of table called name, or nullptr.
template <typename Entry, std::size_t count>
const Entry* find_named(const Entry (&table)[count], std::string_view name)
{
    for (const Entry& entry : table)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

// An option, with its value if it takes one, read into the options: "" when
// it is good, else the message without the program's name.
using read_option = std::string (*)(capture_options& options, std::string_view name, std::string_view value);

std::string read_help(capture_options& options, std::string_view, std::string_view)
{
    options.help = true;
    return {};
}

// --frames and --skip: a count of frames from low to capture_max_frames.
std::string read_count(const char* name, std::int64_t low, std::string_view value, std::int64_t& count)
{
    if (parse_whole_number(value, low, capture_max_frames, count))
        return {};
    return std::string(name) + " takes a whole number from " + std::to_string(low) + " to " +
           std::to_string(capture_max_frames) + ", not " + quoted(value);
}

std::string read_frames(capture_options& options, std::string_view, std::string_view value)
{
    return read_count("--frames", 1, value, options.frames);
}

std::string read_skip(capture_options& options, std::string_view, std::string_view value)
{
    return read_count("--skip", 0, value, options.skip);
}

struct format_name {
    std::string_view name;
    capture_format format;
    const char* default_path;
};

constexpr format_name formats[] = {
    {"gif", capture_format::gif, "intro.gif"},
    {"png", capture_format::png, "intro"},
    {"raw", capture_format::raw, "-"},
};

std::string read_format(capture_options& options, std::string_view, std::string_view value)
{
    const format_name* format = find_named(formats, value);
    if (format == nullptr)
        return "unknown format " + quoted(value) + ": gif, png or raw";
    options.format = format->format;
    return {};
}

struct scale_name {
    std::string_view name;
    capture_scale scale;
};

constexpr scale_name scales[] = {{"1", {1, 1}}, {"2", {2, 2}}, {"3", {3, 3}}, {"4", {4, 4}}, {"aspect", {5, 6}}};

std::string read_scale(capture_options& options, std::string_view, std::string_view value)
{
    const scale_name* scale = find_named(scales, value);
    if (scale == nullptr)
        return "unknown scale " + quoted(value) + ": 1, 2, 3, 4 or aspect";
    options.scale = scale->scale;
    return {};
}

std::string read_path(capture_options& options, std::string_view name, std::string_view value)
{
    if (value.empty())
        return "option " + quoted(name) + " needs a path, not an empty one";
    options.path = std::string(value);
    return {};
}

// Every option under each of its names.
struct option_rule {
    std::string_view name;
    bool takes_value;
    read_option read;
};

constexpr option_rule option_rules[] = {
    {"-h", false, read_help},
    {"--help", false, read_help},
    {"--frames", true, read_frames},
    {"--skip", true, read_skip},
    {"--format", true, read_format},
    {"--scale", true, read_scale},
    {"-o", true, read_path},
    {"--output", true, read_path},
};

} // namespace

const char* capture_usage() { return usage_line; }

const char* capture_help()
{
    static const std::string help = std::string(usage_line) + "\n" + help_body;
    return help.c_str();
}

capture_parse_result parse_capture_options(int argc, const char* const* argv)
{
    capture_parse_result result;
    capture_options& options = result.options;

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

        const option_rule* rule = find_named(option_rules, name);
        if (rule == nullptr) {
            if (argument.size() > 1 && argument[0] == '-')
                return failure("unknown option " + quoted(name));
            return failure("unexpected argument " + quoted(argument));
        }

        std::string_view value = inline_value.text;
        if (!rule->takes_value) {
            if (inline_value.given)
                return failure("option " + quoted(name) + " takes no value");
        } else if (!inline_value.given) {
            if (i + 1 >= argc || argv[i + 1] == nullptr)
                return failure("option " + quoted(name) + " needs a value");
            value = argv[++i];
        }
        if (std::string error = rule->read(options, name, value); !error.empty())
            return failure(std::move(error));
    }

    if (options.path.empty()) {
        for (const format_name& f : formats)
            if (f.format == options.format)
                options.path = f.default_path;
    } else if (options.format == capture_format::png && options.path == "-") {
        return failure("png writes one file per frame and cannot go to standard output");
    }
    return result;
}
