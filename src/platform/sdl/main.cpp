// intro: the title screen on a desktop, full-screen, in a window or in a
// screensaver's window.
#include <SDL.h> // included for its main(): on some systems SDL wraps the program's entry

#include <cstdio>
#include <cstdlib>

#include "console.h"
#include "core/scene/intro.h"
#include "intro_options.h"
#include "sdl_platform.h"

int main(int argc, char* argv[])
{
    const intro_parse_result parsed = parse_intro_options(argc, argv, std::getenv("XSCREENSAVER_WINDOW"));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "intro: %s\n%s\n", parsed.error.c_str(), intro_usage());
        return parsed.status;
    }
    if (parsed.options.help || parsed.options.version) {
        std::fputs(parsed.options.help ? intro_help() : intro_version(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    leave_own_console();
    configure_sdl_platform(parsed.options);
    run_intro();
    return 0;
}
