/*
 * Turns the command line of intro-capture into a capture_options value or a one-line error. The
 * shared read_options loop looks arguments up in option_rules and calls the matching reader, which
 * stores its value in a reading or returns a message. Once the arguments are read,
 * parse_capture_options settles the defaults that depend on other options: first the format,
 * perhaps from the output name, then the path and the scale, which both follow from the format.
 */
#include "capture_options.h"

#include <string_view>
#include <utility>

namespace {

constexpr const char* usage_line =
    "usage: intro-capture [--frames N] [--skip N] [--format gif|png|raw|y4m|mp4|webm|mkv]\n"
    "                     [--scale 1|2|3|4|aspect|640x480] [--ffmpeg PATH] [-o PATH]";

// What --help prints after the usage line.
constexpr const char* help_body =
    "\n"
    "Renders the intro off-screen, frame for frame as it presents them, and writes them out.\n"
    "\n"
    "  --frames N     frames to write, 1 to 10000000 (default 700, ten seconds)\n"
    "  --skip N       frames to run, but not write, first, 0 to 10000000 (default 0)\n"
    "  --format gif   one looping animated GIF of every second frame, timed to play at\n"
    "                 the original 70.086 frames per second (default); 4:3 and of\n"
    "                 moderate size with --scale 640x480\n"
    "  --format png   one 8-bit indexed PNG per frame, PATH-00000.png and on;\n"
    "                 PATH/frame-00000.png and on where PATH ends in /, the\n"
    "                 folders made as mkdir -p makes them; for NAME.png, one\n"
    "                 frame is NAME.png itself and more are NAME-00000.png and on\n"
    "  --format raw   packed 24-bit RGB frames, one after another, for a video encoder\n"
    "  --format y4m   a YUV4MPEG2 stream at the exact 125875/1796 frames per second:\n"
    "                 4:4:4 BT.709 limited range, for video encoders. Browsers play\n"
    "                 4:2:0 only (as --format mp4 makes it), so for an MP4:\n"
    "                   intro-capture --format y4m --scale aspect -o - |\n"
    "                   ffmpeg -i - -pix_fmt yuv420p out.mp4\n"
    "  --format mp4   H.264 video that browsers play, through the ffmpeg program\n"
    "  --format webm  VP9 video that browsers play, through ffmpeg\n"
    "  --format mkv   lossless FFV1 video in Matroska, through ffmpeg: every pixel\n"
    "                 comes back as written, for editing and archiving\n"
    "                 Without --format, -o NAME.gif, .png, .y4m, .mp4, .webm or\n"
    "                 .mkv chooses the format\n"
    "  --scale K      repeat every pixel K times across and down, K = 1 to 4\n"
    "                 (default 1; for mp4, webm and mkv, aspect)\n"
    "  --scale aspect repeat every pixel 5 times across and 6 down: 1600x1200, 4:3\n"
    "                 (a GIF of about 16 MB a second)\n"
    "  --scale 640x480\n"
    "                 repeat every pixel 2 times across and each row 2 or 3 times\n"
    "                 down, 12 rows for every 5: 4:3, a GIF of about 4.7 MB a second\n"
    "  --ffmpeg PATH  the ffmpeg program for video (default: ffmpeg in PATH)\n"
    "  -o PATH        where to write; '-' is standard output (all but png).\n"
    "                 Default: intro.gif, intro-00000.png and on, intro.mp4,\n"
    "                 intro.webm, intro.mkv; standard output for raw and y4m\n";
constexpr std::size_t help_column = 17; // where the descriptions above start

// Names the options type once, since parse_failure cannot deduce it from the message.
capture_parse_result failure(std::string message) { return parse_failure<capture_options>(std::move(message)); }

// The options while they are read, with what the defaults that depend on
// other options need to know.
struct reading : capture_options {
    // Set by --format alone. The format field holds a value either way, so only this tells a
    // chosen format from the default, and an explicit one wins over the extension of -o.
    bool format_given = false;
    // Keeps an explicit --scale 1 for a video at 1 by 1; without it, that choice would look like
    // the default and become 5 by 6.
    bool scale_given = false;
};

// --frames and --skip: a count of frames from low to capture_max_frames.
std::string read_count(const char* name, std::int64_t low, std::string_view value, std::int64_t& count)
{
    // Both ends of the range are allowed, and count keeps its old value when the text is refused.
    if (parse_whole_number(value, low, capture_max_frames, count))
        return {};
    return std::string(name) + " takes a whole number from " + std::to_string(low) + " to " +
           std::to_string(capture_max_frames) + ", not " + quoted(value);
}

std::string read_frames(reading& options, std::string_view, std::string_view value)
{
    return read_count("--frames", 1, value, options.frames);
}

std::string read_skip(reading& options, std::string_view, std::string_view value)
{
    return read_count("--skip", 0, value, options.skip);
}

// One row ties together what the parser needs of a format: its name, its default output and the
// noun used for it in messages.
struct format_name {
    std::string_view name; // after --format, and the extension of a file name that chooses it
    capture_format format;
    const char* default_path;
    const char* noun;
    bool by_extension; // -o NAME.name chooses it; raw has no one extension
};

// The gif row stays first, as format_entry falls back on it. A default path of "-" means standard
// output, and the one for png is a stem to which frame numbers are added.
constexpr format_name formats[] = {
    {"gif", capture_format::gif, "intro.gif", "a GIF", true},
    {"png", capture_format::png, "intro", "PNG frames", true},
    {"raw", capture_format::raw, "-", "raw video", false},
    {"y4m", capture_format::y4m, "-", "a y4m stream", true},
    {"mp4", capture_format::mp4, "intro.mp4", "MP4 video", true},
    {"webm", capture_format::webm, "intro.webm", "WebM video", true},
    {"mkv", capture_format::mkv, "intro.mkv", "Matroska video", true},
};

const format_name& format_entry(capture_format format)
{
    for (const format_name& f : formats)
        if (f.format == format)
            return f;
    // Reached only by a value without a row above; a new format needs its row, or it would be
    // taken for gif here.
    return formats[0];
}

// When --format is repeated, the last one counts, as each call overwrites the field.
std::string read_format(reading& options, std::string_view, std::string_view value)
{
    const format_name* format = find_named(formats, value);
    if (format == nullptr)
        return "unknown format " + quoted(value) + ": gif, png, raw, y4m, mp4, webm or mkv";
    options.format = format->format;
    options.format_given = true;
    return {};
}

// The extension of the file's own name, lower case: "clip.MP4" gives "mp4";
// empty where the name has none ("clip", ".hidden", "dir.d/clip").
std::string extension_of(std::string_view path)
{
    // The folders are cut off before the dot is sought, or "dir.d/clip" would give "d/clip". Both
    // kinds of slash count as separators.
    const std::size_t slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    // A dot at the very start marks a hidden file, not an extension. A trailing dot, as in
    // "clip.", also ends up as an empty result, from the substr below.
    if (dot == std::string_view::npos || dot == 0)
        return {};
    std::string extension(name.substr(dot + 1));
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

struct scale_name {
    std::string_view name;
    capture_scale scale;
};

// The first two numbers are the repeats across and down; a third divides the second. So 640x480 is
// 320 * 2 across and 200 * 12 / 5 down, and aspect gives 320 * 5 by 200 * 6, or 1600x1200.
constexpr scale_name scales[] = {{"1", {1, 1}}, {"2", {2, 2}},      {"3", {3, 3}},
                                 {"4", {4, 4}}, {"aspect", {5, 6}}, {"640x480", {2, 12, 5}}};

std::string read_scale(reading& options, std::string_view, std::string_view value)
{
    const scale_name* scale = find_named(scales, value);
    if (scale == nullptr)
        return "unknown scale " + quoted(value) + ": 1, 2, 3, 4, aspect or 640x480";
    options.scale = scale->scale;
    options.scale_given = true;
    return {};
}

std::string read_path(reading& options, std::string_view name, std::string_view value)
{
    // An empty path later stands for "none given", so accepting --output= here would silently
    // write to the default file.
    if (value.empty())
        return "option " + quoted(name) + " needs a path, not an empty one";
    options.path = std::string(value);
    return {};
}

std::string read_ffmpeg(reading& options, std::string_view name, std::string_view value)
{
    // An argument such as --ffmpeg= counts as having a value, so read_options lets it through and
    // the empty name has to be caught here.
    if (value.empty())
        return "option " + quoted(name) + " needs a program, not an empty name";
    options.ffmpeg = std::string(value);
    return {};
}

// Every option under each of its names.
constexpr option_rule<reading> option_rules[] = {
    {"--frames", option_value::required, read_frames}, {"--skip", option_value::required, read_skip},
    {"--format", option_value::required, read_format}, {"--scale", option_value::required, read_scale},
    {"-o", option_value::required, read_path},         {"--output", option_value::required, read_path},
    {"--ffmpeg", option_value::required, read_ffmpeg},
};

} // namespace

const char* capture_usage() { return usage_line; }

const char* capture_version()
{
    // Static, so that the pointer handed out stays good after the return; the text is built once,
    // on the first call.
    static const std::string version = version_text("intro-capture");
    return version.c_str();
}

const char* capture_help()
{
    static const std::string help = help_text(usage_line, help_body, help_column);
    return help.c_str();
}

const char* capture_format_noun(capture_format format) { return format_entry(format).noun; }

capture_parse_result parse_capture_options(int argc, const char* const* argv)
{
    reading options;
    // The same object goes in twice: as the target of the rules and as the standard_options that
    // -h, --help and --version fill. Those do not stop the loop, so a bad argument after --help is
    // still an error.
    if (std::string error = read_options(argc, argv, option_rules, options, options); !error.empty())
        return failure(std::move(error));

    // Without --format the name decides: "-o clip.MP4" selects mp4. A name without an extension
    // leaves the default format, as does "-".
    if (!options.format_given && !options.path.empty() && options.path != "-") {
        if (const std::string extension = extension_of(options.path); !extension.empty()) {
            const format_name* format = find_named(formats, extension);
            // An unknown extension is an error rather than a silent GIF under a misleading name.
            // "clip.raw" is refused too: its row exists, but by_extension is false.
            if (format == nullptr || !format->by_extension)
                return failure("cannot tell the format from the name " + quoted(options.path) +
                               ": give --format, or a name ending in .gif, .png, .y4m, .mp4, .webm or .mkv");
            options.format = format->format;
        }
    }
    // Only now is the format final, so the default path has to wait until here: --format webm
    // alone gives intro.webm.
    if (options.path.empty())
        options.path = format_entry(options.format).default_path;
    else if (options.format == capture_format::png && options.path == "-")
        return failure("png writes one file per frame and cannot go to standard output");
    // Video is shown 4:3 with crisp pixels: each one a whole block, 5 by 6.
    if (!options.scale_given && is_video(options.format))
        options.scale = {5, 6};

    capture_parse_result result;
    // Copies only the capture_options part; the two given flags have done their work and are
    // dropped.
    result.options = options;
    return result;
}
