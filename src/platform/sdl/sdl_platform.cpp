// The five platform operations on SDL2. The frame stays 8-bit until the last
// step: the palette turns it into true colour once per frame, and that goes
// to its 4:3 place on the screen with crisp, even pixels, either enlarged by
// the processor straight into the window's pixels (window_surface.h, and on
// Wayland wayland_window.h) or by the graphics card from the 320x200 frame
// alone (gpu_picture.h). Frames are paced
// at the original display's refresh; SDL's key, game controller, touch, window
// and quit events stand in for the keyboard.
//
//   set_display_mode  0x13 opens the window, full-screen or not; 0x03 closes it
//   load_palette      the levels become ARGB words (host/palette.h)
//   present_frame     the frame drawn through them, where the window shows,
//                     then a wait for the next 1/70.086 s (host/frame_clock.h)
//   key_waiting       SDL's events read until a key that gives a character
//                     (keys.h), a game controller's button (controllers.h),
//                     a finger on a touchscreen, a close or a signal, or the
//                     Wayland compositor's end; as the screen saver,
//                     until the user comes back (saver_input.h); in a
//                     foreign window, also until it goes (foreign_window.h)
//   read_key          that one taken, waiting for it if need be
//   rom_font          the program's font (host/rom_font.cpp)
#include "sdl_platform.h"

#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console.h"
#include "controllers.h"
#include "core/platform.h"
#include "foreign_window.h"
#include "gpu_picture.h"
#include "host/frame_clock.h"
#include "host/letterbox.h"
#include "host/palette.h"
#include "keys.h"
#include "lost_display.h"
#include "saver_input.h"
#include "wayland_window.h"
#include "window_surface.h"

namespace {

// Everything the window needs between calls; released by close_window().
struct sdl_window {
    SDL_Window* window;
    gpu_picture gpu;         // its renderer is set on the GPU path
    window_surface software; // otherwise
    wayland_frames frames;   // their display is set on Wayland
    wayland_picture wayland; // its shared memory is the software path there
    std::uint64_t ticks_per_second;
    frame_deadline deadline;
    int frames_paced;
    bool run_ends;
    saver_input saver; // as intro.scr /s
};

intro_options settings;
sdl_window video{};
std::uint32_t colours[256];
std::uint32_t pixels[frame_size];
volatile std::sig_atomic_t hung_up = 0;

void close_window()
{
    close_wayland_picture(video.wayland);
    stop_watching_wayland_frames(video.frames);
    close_gpu_picture(video.gpu);
    if (video.window != nullptr)
        SDL_DestroyWindow(video.window); // a foreign window stays its owner's
    video = {};
    SDL_Quit();
}

[[noreturn]] void fail(const char* what, const char* why, int status = 1, bool usage = false)
{
    std::string text = std::string("intro: ") + what + ": " + (why[0] != '\0' ? why : "no reason given") + "\n";
    if (usage)
        text += std::string(intro_usage()) + "\n";
    report_failure(text.c_str());
    close_window();
    std::exit(status);
}

[[noreturn]] void fail_to_start(const char* what) { fail(what, SDL_GetError()); }

// Drivers that draw nowhere: a window there could never be seen or get a key.
// They count only when asked for by name.
bool draws_nowhere(const char* driver)
{
    return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
           std::strcmp(driver, "evdev") == 0;
}

bool is_set(const char* variable)
{
    const char* value = SDL_getenv(variable);
    return value != nullptr && value[0] != '\0';
}

// Unless SDL_VIDEODRIVER names drivers, SDL is given its own list without
// those that draw nowhere, and without Wayland where there is no runtime
// folder for its socket: Wayland's library would print a complaint of its own
// before SDL moves on. Where WAYLAND_DISPLAY is set, Wayland comes first: SDL
// would take X11 first, through the compositor's X server, which knows only
// the desktop's scaled size, so the picture would be enlarged once more by the
// compositor. A window of another program is X11's alone, or on Windows
// Windows' own (foreign_window.h). False where the user named the drivers.
bool choose_video_drivers()
{
    if (SDL_GetHint(SDL_HINT_VIDEODRIVER) != nullptr)
        return false;
    if (settings.place == intro_place::foreign_window) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, foreign_window_driver());
        return true;
    }
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    const bool wayland_reachable = is_set("XDG_RUNTIME_DIR") || (wayland != nullptr && wayland[0] == '/');
    const bool wayland_first = wayland_reachable && is_set("WAYLAND_DISPLAY");
    std::string drivers = wayland_first ? "wayland" : "";
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string driver = SDL_GetVideoDriver(i);
        if (draws_nowhere(driver.c_str()) || (driver == "wayland" && (!wayland_reachable || wayland_first)))
            continue;
        drivers += (drivers.empty() ? "" : ",") + driver;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    return true;
}

// Why a window of another program cannot be had: without an X server there
// is none, and Wayland has no such windows.
[[noreturn]] void fail_without_x11()
{
    const char* display = SDL_getenv("DISPLAY");
    std::string why = is_set("DISPLAY")           ? std::string("cannot reach X display ") + display
                      : is_set("WAYLAND_DISPLAY") ? "this Wayland session has none (DISPLAY is not set), and "
                                                    "Wayland lets no program draw in another's window"
                                                  : "DISPLAY is not set";
    fail("a window of another program needs an X display", why.c_str());
}

extern "C" void note_hangup(int) { hung_up = 1; }

// The desktop program's window on the chosen screen, or the foreign window;
// with_gl makes it one that OpenGL can draw in.
SDL_Window* make_window(bool with_gl)
{
    // In the output's own pixels where the desktop is scaled (Wayland's scale
    // or viewport), not enlarged again by the compositor.
    const Uint32 gl = (with_gl ? SDL_WINDOW_OPENGL : 0) | SDL_WINDOW_ALLOW_HIGHDPI;
    const int display = settings.display;
    switch (settings.place) {
    case intro_place::full_screen: {
        SDL_DisplayMode desktop;
        if (SDL_GetDesktopDisplayMode(display, &desktop) != 0)
            fail_to_start("cannot read the desktop's size");
        // Full-screen at the desktop's own mode, and at its size as well, so that the
        // window covers the screen also where no window manager makes it so.
        return SDL_CreateWindow("intro", SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                                SDL_WINDOWPOS_CENTERED_DISPLAY(display), desktop.w, desktop.h,
                                SDL_WINDOW_FULLSCREEN_DESKTOP | gl);
    }
    case intro_place::window: {
        int width = settings.window_width;
        int height = settings.window_height;
        if (width == 0) {
            SDL_Rect usable;
            if (SDL_GetDisplayUsableBounds(display, &usable) != 0)
                fail_to_start("cannot read the desktop's size");
            const window_size size = default_window_size(usable.w, usable.h);
            width = size.width;
            height = size.height;
        }
        return SDL_CreateWindow("intro", SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                                SDL_WINDOWPOS_CENTERED_DISPLAY(display), width, height, SDL_WINDOW_RESIZABLE | gl);
    }
    case intro_place::foreign_window: {
        std::uint64_t id = settings.foreign_id;
        if (id == 0 && (id = root_window_id()) == 0)
            fail("cannot draw in the root window", "there is no X display");
        if (!foreign_window_exists(id)) {
            char what[48];
            std::snprintf(what, sizeof what, "no window 0x%llx", static_cast<unsigned long long>(id));
            fail(what, "the display has no window of that id", 2, true);
        }
        SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, with_gl ? "1" : "0");
        SDL_Window* window = SDL_CreateWindowFrom(window_to_draw_in(id));
        if (window != nullptr)
            follow_foreign_window(window);
        return window;
    }
    }
    return nullptr;
}

void check_display_exists()
{
    const int count = SDL_GetNumVideoDisplays();
    if (settings.display < count)
        return;
    char why[96];
    if (count == 1)
        std::snprintf(why, sizeof why, "there is one screen, number 0");
    else
        std::snprintf(why, sizeof why, "there are %d screens, numbers 0 to %d", count, count - 1);
    char what[48];
    std::snprintf(what, sizeof what, "no screen %d", settings.display);
    fail(what, why, 2, true);
}

// The GPU path where it is wanted and there is an accelerated renderer, the
// software path otherwise. Where OpenGL is no more than a software
// rasteriser, the window that was made for it serves the software path as well.
void open_window()
{
    // On Windows, the screen's own pixels: under a scaling setting for a
    // high-DPI screen Windows would otherwise enlarge the picture, blurred.
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    const bool drivers_ours = choose_video_drivers();
    const int held = hold_library_messages();
    const int started = SDL_Init(SDL_INIT_VIDEO);
    release_library_messages(held);
    if (started != 0) {
        if (drivers_ours && settings.place == intro_place::foreign_window)
            fail_without_x11();
        if (drivers_ours)
            fail("cannot open a window", "no display found");
        fail_to_start("cannot start SDL");
    }
    // The window surface is the window's own pixels; on Wayland, which has
    // none (wayland_window.h), SDL's texture stands in where it must.
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "wayland") != 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    end_on_lost_display(SDL_GetCurrentVideoDriver());
#ifdef SIGHUP
    std::signal(SIGHUP, note_hangup); // a closed terminal ends it as SIGTERM does
#endif
    if (settings.place != intro_place::foreign_window)
        check_display_exists();

    // Where nothing is seen, OpenGL would only be loaded to no end.
    const bool try_gpu = settings.renderer == intro_renderer::gpu || (settings.renderer == intro_renderer::automatic &&
                                                                      !draws_nowhere(SDL_GetCurrentVideoDriver()));
    video.window = try_gpu ? make_window(true) : nullptr;
    if (video.window == nullptr && settings.renderer == intro_renderer::gpu)
        fail_to_start("cannot open a window for the GPU");
    if (video.window == nullptr)
        video.window = make_window(false);
    if (video.window == nullptr)
        fail_to_start("cannot open a window");

    std::string why;
    if (try_gpu && !open_gpu_picture(video.gpu, video.window, settings.renderer == intro_renderer::gpu, why) &&
        settings.renderer == intro_renderer::gpu)
        fail("cannot draw with the GPU", why.c_str());
    const bool on_wayland = watch_wayland_frames(video.frames, video.window);
    if (video.gpu.renderer == nullptr && on_wayland && !open_wayland_picture(video.wayland, video.frames))
        fail("cannot draw in the window", "the compositor offers no shared memory");
    if (video.gpu.renderer == nullptr && !on_wayland && SDL_GetWindowSurface(video.window) == nullptr)
        fail_to_start("cannot draw in the window");

    if (settings.place == intro_place::full_screen)
        SDL_ShowCursor(SDL_DISABLE);
    SDL_StopTextInput(); // key presses are all that is read; no input method
    // In another program's window its owner ends the run. Full-screen, the
    // intro is all there is to see, whatever holds the focus (on Wayland,
    // without a keyboard, nothing does); in a window, as its keys do, only
    // while it has the focus. Without controllers it runs all the same.
    if (settings.place != intro_place::foreign_window)
        start_controllers(settings.place == intro_place::full_screen);
    video.software.stale = true;

    video.ticks_per_second = SDL_GetPerformanceFrequency(); // the schedule starts with the first frames
}

// On Wayland, where SDL never hears that a window is hidden, as long as the
// compositor asks for frames.
bool window_is_showing()
{
    return (SDL_GetWindowFlags(video.window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0 &&
           (video.frames.display == nullptr || wayland_frame_wanted(video.frames));
}

void draw_frame(const std::uint8_t* frame)
{
    frame_to_argb(frame, colours, pixels);
    if (video.gpu.renderer != nullptr) {
        if (video.frames.display != nullptr)
            ask_for_wayland_frame(video.frames); // sent with the renderer's commit
        draw_on_gpu(video.gpu, pixels);
    } else if (video.wayland.shm != nullptr) {
        draw_on_wayland(video.wayland, video.frames, video.window, pixels);
    } else {
        draw_on_window_surface(video.software, video.window, pixels);
    }
}

// The first frames are slow to show (on the GPU path 77 and 44 ms, the
// renderer's first textures and shaders): the schedule starts anew after
// each of them, so that the frames after them do not run fast to catch up.
constexpr int slow_first_frames = 3;

void wait_for_refresh()
{
    if (video.frames_paced < slow_first_frames) {
        ++video.frames_paced;
        video.deadline = {SDL_GetPerformanceCounter(), 0};
    }
    advance_deadline(video.deadline, video.ticks_per_second);
    const std::uint64_t ticks = ticks_until_due(video.deadline, SDL_GetPerformanceCounter(), video.ticks_per_second);
    if (ticks == 0)
        return;
    // Whole milliseconds, rounded up: waking a little late is caught up by the
    // running deadline, waking early would need a spin.
    const std::uint64_t milliseconds = (ticks * 1000 + video.ticks_per_second - 1) / video.ticks_per_second;
    SDL_Delay(static_cast<Uint32>(milliseconds));
}

// SDL tells of a broken connection to the Wayland compositor only as a
// request to quit. Said as a lost X server is, and ended at once for the same
// reason (lost_display.h).
void end_if_compositor_lost()
{
    if (video.frames.display == nullptr || !wayland_connection_broken(video.frames))
        return;
    const char* name = SDL_getenv("WAYLAND_DISPLAY");
    const std::string why = std::string("the connection to Wayland compositor ") +
                            (name != nullptr && name[0] != '\0' ? name : "wayland-0") + " broke";
    report_lost_display(why.c_str());
}

void handle_event(const SDL_Event& event)
{
    // In another program's window that program decides when the intro ends,
    // by a signal or by the window's end: keys, controllers and touches are
    // its own.
    const bool keys_count = settings.place != intro_place::foreign_window;
    if (settings.saver == intro_saver::full_screen && saver_input_ends(video.saver, event))
        video.run_ends = true;
    if (keys_count && controller_event_ends(event))
        video.run_ends = true;
    switch (event.type) {
    case SDL_QUIT: // the last window closed, or SIGINT or SIGTERM
        end_if_compositor_lost();
        video.run_ends = true;
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            video.run_ends = true;
        else if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            video.software.stale = true;
        break;
    case SDL_KEYDOWN:
        if (keys_count && event.key.repeat == 0 && key_gives_character(event.key.keysym.scancode, event.key.keysym.sym))
            video.run_ends = true;
        break;
    case SDL_FINGERDOWN:
        if (keys_count && touch_counts(event.tfinger.touchId))
            video.run_ends = true;
        break;
    case SDL_RENDER_DEVICE_RESET: forget_gpu_textures(video.gpu); break;
    default: break;
    }
}

} // namespace

void configure_sdl_platform(const intro_options& options) { settings = options; }

void set_display_mode(std::uint8_t mode)
{
    if (mode == graphics_mode) {
        if (video.window == nullptr)
            open_window();
    } else if (video.window != nullptr) {
        close_window();
    }
}

void load_palette(const std::uint8_t* levels) { palette_to_argb(levels, colours); }

void present_frame(const std::uint8_t* frame)
{
    if (window_is_showing())
        draw_frame(frame);
    wait_for_refresh();
}

bool key_waiting()
{
    // Events after the one that ends the run stay queued.
    SDL_Event event;
    if (hung_up != 0)
        video.run_ends = true;
    while (!video.run_ends && SDL_PollEvent(&event) != 0)
        handle_event(event);
    // Its owner ends the run by destroying the foreign window, as a
    // screensaver daemon and the settings' preview do, or by exiting: the
    // normal end there, and a quiet one. Asked after the events, which tell
    // of it under X11.
    if (settings.place == intro_place::foreign_window && !foreign_window_remains(video.window))
        video.run_ends = true;
    return video.run_ends;
}

void read_key()
{
    SDL_Event event;
    while (!video.run_ends && SDL_WaitEvent(&event) != 0)
        handle_event(event);
    video.run_ends = false;
    hung_up = 0;
}
