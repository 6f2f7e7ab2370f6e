// intro-term: the intro in the terminal it runs in, over SSH too.
#include <cstdio>

#include "core/scene/intro.h"
#include "picture_place.h"
#include "terminal_options.h"
#include "terminal_platform.h"
#include "tty.h"

// Options are dealt with first, so that help and version work with the output piped; a terminal is
// needed only from the tty check on. Every early return comes before the platform is configured.
int main(int argc, char** argv)
{
    const terminal_parse_result parsed = parse_terminal_options(argc, argv);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "intro-term: %s\n%s\n", parsed.error.c_str(), terminal_usage());
        return parsed.status;
    }
    if (parsed.options.help || parsed.options.version) {
        std::fputs(parsed.options.help ? terminal_help() : terminal_version(), stdout);
        // Flushed here so that a failed write, to a full disk for example, shows in the exit
        // status.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (!tty_present()) {
        std::fputs("intro-term: standard input and output must be a terminal; intro-capture writes files\n", stderr);
        return 1;
    }
    // The symbol placement serves as the size check whatever the options ask for; zero columns is
    // its answer when nothing fits.
    if (const cell_grid grid = tty_size(); place_symbols(grid).columns == 0) {
        std::fprintf(stderr, "intro-term: the terminal is too small: %dx%d cells, at least %dx%d wanted\n",
                     grid.columns, grid.rows, min_symbol_columns, min_symbol_rows);
        return 1;
    }
    configure_terminal_platform(parsed.options);
    run_intro();
    const terminal_outcome outcome = terminal_result();
    if (!outcome.message.empty())
        std::fprintf(stderr, "intro-term: %s\n", outcome.message.c_str());
    if (!outcome.stats.empty())
        std::fprintf(stderr, "intro-term: %s\n", outcome.stats.c_str());
    return outcome.status;
}
