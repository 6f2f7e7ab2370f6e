// intro-capture: the intro rendered off-screen, frame for frame, to an
// animated GIF, a PNG per frame, raw RGB, a y4m stream or video.
#include <cstdio>

#include <unistd.h>

#include "capture.h"
#include "capture_options.h"
#include "capture_writers.h"
#include "intro.h"
#include "output_file.h"

int main(int argc, char** argv)
{
    const capture_parse_result parsed = parse_capture_options(argc, argv);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "intro-capture: %s\n%s\n", parsed.error.c_str(), capture_usage());
        return parsed.status;
    }
    const capture_options& options = parsed.options;
    if (options.help || options.version) {
        std::fputs(options.help ? capture_help() : capture_version(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (options.path == "-" && is_terminal(STDOUT_FILENO)) {
        std::fprintf(stderr, "intro-capture: will not write %s to a terminal; redirect standard output or give -o PATH\n%s\n",
                     capture_format_noun(options.format), capture_usage());
        return 2;
    }

    capture_options settings = options;
    if (settings.format == capture_format::png) {
        settings.path = png_prefix(options.path);
        if (const std::string refusal = png_prefix_refusal(settings.path); !refusal.empty()) {
            std::fprintf(stderr, "intro-capture: %s\n", refusal.c_str());
            return 1;
        }
    }

    remove_temporary_file_on_signal();
    capture_configure(settings, is_terminal(STDERR_FILENO));
    run_intro();

    const capture_outcome outcome = capture_result();
    if (!outcome.message.empty())
        std::fprintf(stderr, "intro-capture: %s\n", outcome.message.c_str());
    return outcome.status;
}
