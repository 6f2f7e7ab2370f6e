// Under X11 SDL draws in the foreign window itself. Its end, the owner's way
// to end the run, is seen as it comes: the DestroyNotify that the X server
// sends for it, or before that a request for it that the server refuses as
// gone (lost_display.h).
#include "foreign_window.h"

#include <SDL_syswm.h> // and SDL_VIDEO_DRIVER_X11, where SDL has the x11 driver

#include "lost_display.h"

const char* foreign_window_driver() { return "x11"; }

void* window_to_draw_in(std::uint64_t id)
{
    // From the first request on: the window may go while SDL takes it.
    let_foreign_window_go(id);
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
}

#if defined(INTRO_WITH_X11) && defined(SDL_VIDEO_DRIVER_X11)

#include <X11/Xlib.h>

std::uint64_t root_window_id()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 0;
    const std::uint64_t root = DefaultRootWindow(display);
    XCloseDisplay(display);
    return root;
}

namespace {

bool window_refused = false;
Window followed = None;
bool followed_destroyed = false;

int note_refusal(Display*, XErrorEvent*)
{
    window_refused = true;
    return 0;
}

// SDL has no use for a DestroyNotify: it hands the X events over as
// SDL_SYSWMEVENT, and this one is noted here. None of them is queued.
int note_destruction(void*, SDL_Event* event)
{
    if (event->type != SDL_SYSWMEVENT)
        return 1;
    const XEvent& x = event->syswm.msg->msg.x11.event;
    if (x.type == DestroyNotify && x.xdestroywindow.window == followed)
        followed_destroyed = true;
    return 0;
}

} // namespace

bool foreign_window_exists(std::uint64_t id)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return true; // SDL says why there is no display
    window_refused = false;
    XErrorHandler previous = XSetErrorHandler(note_refusal);
    XWindowAttributes attributes;
    const bool found = XGetWindowAttributes(display, static_cast<Window>(id), &attributes) != 0 && !window_refused;
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return found;
}

void follow_foreign_window(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return;
    // Selections are per client: this adds ours beside the owner's. SDL reads
    // the ConfigureNotify and Expose events from its connection as for its
    // own windows; the DestroyNotify comes to note_destruction. Were the
    // window gone already, the server would refuse this request.
    followed = info.info.x11.window;
    SDL_SetEventFilter(note_destruction, nullptr);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    XSelectInput(info.info.x11.display, info.info.x11.window, StructureNotifyMask | ExposureMask);
    XFlush(info.info.x11.display);
}

bool foreign_window_remains(SDL_Window*) { return !followed_destroyed; }

#else

std::uint64_t root_window_id() { return 0; }

bool foreign_window_exists(std::uint64_t) { return true; }

void follow_foreign_window(SDL_Window*) {}

bool foreign_window_remains(SDL_Window*) { return true; }

#endif
