// Xlib's own handler for a broken connection prints one line or two in its
// own words, which depend on how the connection broke, and then calls exit(),
// whose exit-time work may try the dead connection again. Ours says it in one
// line, as the failures at start do, and ends at once: nothing can be released
// through a connection that is gone, and the program holds nothing else that
// outlives it. Its handler for an error the server reports prints a report of
// five lines and exits; the usual one here is a window that another program
// destroyed, after which there is nothing left to draw in. Ours says that in
// one line too, with the server's name for the error. A window of another
// program that the intro draws in is the exception: its end is its owner's
// way to end the run, and an error while that window is gone, from a request
// that raced with its end, ends the process as quietly as the run's end does.
// It ends at once all the same: Xlib answers a refused request with whatever
// its reply would have held, and SDL and the OpenGL driver, going on with
// that, fail in ways of their own.
#include "lost_display.h"

#include <SDL.h> // SDL_VIDEO_DRIVER_X11, where SDL has the x11 driver

#include <cstdio>
#include <cstdlib>

void report_lost_display(const char* why)
{
    std::fprintf(stderr, "intro: lost the display: %s\n", why);
    std::fflush(stderr);
    std::_Exit(1);
}

#if defined(INTRO_WITH_X11) && defined(SDL_VIDEO_DRIVER_X11)

#include <X11/Xlib.h>

#include <cstring>
#include <string>

#include "foreign_window.h"

namespace {

std::uint64_t foreign_window = None;

int report_lost_connection(Display* display)
{
    // Xlib ends the process itself if its handler returns.
    const char* name = DisplayString(display);
    const std::string why = std::string("the connection to X server ") + (name != nullptr ? name : "") + " broke";
    report_lost_display(why.c_str());
}

int report_refused_request(Display* display, XErrorEvent* error)
{
    // Whatever the request: SDL and the OpenGL driver make things for the
    // window whose later use fails as well. Asked on a connection of its own,
    // for a handler may make no requests on this one.
    if (foreign_window != None && !foreign_window_exists(foreign_window))
        std::_Exit(0);
    char text[160] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    if (error->error_code == BadWindow || error->error_code == BadDrawable)
        std::fprintf(stderr, "intro: lost the window: another program destroyed it (%s)\n", text);
    else
        std::fprintf(stderr, "intro: the X server refused a request: %s (request %d)\n", text, error->request_code);
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

void end_on_lost_display(const char* video_driver)
{
    if (video_driver != nullptr && std::strcmp(video_driver, "x11") == 0) {
        XSetIOErrorHandler(report_lost_connection);
        // SDL sets handlers of its own around the requests it expects to fail,
        // and puts this one back after them.
        XSetErrorHandler(report_refused_request);
    }
}

void let_foreign_window_go(std::uint64_t window) { foreign_window = window; }

#else

void end_on_lost_display(const char*) {}

void let_foreign_window_go(std::uint64_t) {}

#endif
