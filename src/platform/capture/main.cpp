// intro-capture: the intro rendered off-screen, frame for frame, to an
// animated GIF, a PNG per frame, raw RGB, a y4m stream or video.
#include <cstdio>

#include <unistd.h>

#include "capture_options.h"
#include "capture_platform.h"
#include "core/scene/intro.h"
#include "terminal.h"
#include "writers/interrupt.h"
#include "writers/size_estimate.h"

int main(int argc, char** argv)
{
    // The order matters: a parse error ends the run first, then help and version, before the path
    // is looked at.
    const capture_parse_result parsed = parse_capture_options(argc, argv);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "intro-capture: %s\n%s\n", parsed.error.c_str(), capture_usage());
        return parsed.status;
    }
    const capture_options& options = parsed.options;
    if (options.help || options.version) {
        std::fputs(options.help ? capture_help() : capture_version(), stdout);
        // Flushing here lets a failed write of the text, to a full disk for example, show in the
        // exit status.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (options.path == "-" && is_terminal(STDOUT_FILENO)) {
        std::fprintf(stderr,
                     "intro-capture: will not write %s to a terminal; redirect standard output or give -o PATH\n%s\n",
                     capture_format_noun(options.format), capture_usage());
        return 2;
    }

    // Adding half of 10^9 before the division rounds to the nearest GB: 12,600,000,000 bytes are
    // shown as 13, 12,400,000,000 as 12.
    if (const std::int64_t size = capture_size_estimate(options); size > capture_size_to_mention)
        std::fprintf(stderr, "intro-capture: %lld frames make about %lld GB; Ctrl-C stops it\n",
                     static_cast<long long>(options.frames),
                     static_cast<long long>((size + 500'000'000) / 1'000'000'000));

    // Comes before run_intro(), during which the output is opened, so that a signal finds the
    // handler in place.
    remove_temporary_file_on_signal();
    // Progress redraws its line with carriage returns, so it is shown only when standard error is
    // a terminal.
    capture_configure(options, is_terminal(STDERR_FILENO));
    run_intro();

    const capture_outcome outcome = capture_result();
    if (!outcome.message.empty())
        std::fprintf(stderr, "intro-capture: %s\n", outcome.message.c_str());
    return outcome.status;
}
