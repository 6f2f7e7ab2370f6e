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
    "  --format png   one 8-bit indexed PNG per frame, PATH-00000.png and on;\n"
    "                 PATH/frame-00000.png and on where PATH ends in /\n"
    "  --format raw   packed 24-bit RGB frames, one after another, for a video encoder\n"
    "  --scale K      repeat every pixel K times across and down, K = 1 to 4 (default 1)\n"
    "  --scale aspect repeat every pixel 5 times across and 6 down: 1600x1200, 4:3\n"
    "  -o PATH        where to write; '-' is standard output (gif and raw only).\n"
    "                 Default: intro.gif, intro-00000.png and on, standard output for raw\n";
constexpr std::size_t help_column = 17; // where the descriptions above start

capture_parse_result failure(std::string message) { return parse_failure<capture_options>(std::move(message)); }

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
constexpr option_rule<capture_options> option_rules[] = {
    {"--frames", option_value::required, read_frames},
    {"--skip", option_value::required, read_skip},
    {"--format", option_value::required, read_format},
    {"--scale", option_value::required, read_scale},
    {"-o", option_value::required, read_path},
    {"--output", option_value::required, read_path},
};

} // namespace

const char* capture_usage() { return usage_line; }

const char* capture_version()
{
    static const std::string version = version_text("intro-capture");
    return version.c_str();
}

const char* capture_help()
{
    static const std::string help = help_text(usage_line, help_body, help_column);
    return help.c_str();
}

capture_parse_result parse_capture_options(int argc, const char* const* argv)
{
    capture_parse_result result;
    capture_options& options = result.options;

    if (std::string error = read_options(argc, argv, option_rules, options, options); !error.empty())
        return failure(std::move(error));

    if (options.path.empty()) {
        for (const format_name& f : formats)
            if (f.format == options.format)
                options.path = f.default_path;
    } else if (options.format == capture_format::png && options.path == "-") {
        return failure("png writes one file per frame and cannot go to standard output");
    }
    return result;
}
