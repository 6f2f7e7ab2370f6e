// Xlib's own handler for a broken connection prints one line or two in its
// own words, which depend on how the connection broke, and then calls exit(),
// whose exit-time work may try the dead connection again. Ours says it in one
// line, as the failures at start do, and ends at once: nothing can be released
// through a connection that is gone, and the program holds nothing else that
// outlives it.
#include "lost_display.h"

#include <SDL.h> // SDL_VIDEO_DRIVER_X11, where SDL has the x11 driver

#if defined(INTRO_WITH_X11) && defined(SDL_VIDEO_DRIVER_X11)

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int report_lost_connection(Display* display)
{
    const char* name = DisplayString(display);
    std::fprintf(stderr, "intro: lost the display: the connection to X server %s broke\n",
                 name != nullptr ? name : "");
    std::fflush(stderr);
    std::_Exit(1); // Xlib ends the process itself if its handler returns
}

} // namespace

void end_on_lost_display(const char* video_driver)
{
    if (video_driver != nullptr && std::strcmp(video_driver, "x11") == 0)
        XSetIOErrorHandler(report_lost_connection);
}

#else

void end_on_lost_display(const char*) {}

#endif
