// The five platform operations on SDL2. The frame stays 8-bit until the last
// step: the palette turns it into true colour once per frame, and that is
// enlarged to its 4:3 place on the screen with crisp, even pixels (enlarge.h)
// into a streaming texture, which is drawn without further scaling. Frames are
// paced at the original display's refresh; SDL's key, window and quit events
// stand in for the keyboard.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "enlarge.h"
#include "frame_clock.h"
#include "keys.h"
#include "letterbox.h"
#include "lost_display.h"
#include "palette.h"
#include "platform.h"

namespace {

// Everything the window needs between calls; released by close_window().
struct sdl_window {
    SDL_Window* window;
    SDL_Renderer* renderer;
    SDL_Texture* picture; // the enlarged frame, at its size on the screen
    enlargement plan;     // for that size
    std::uint64_t ticks_per_second;
    frame_deadline deadline;
    bool character_waiting;
};

sdl_window video{};
std::uint32_t colours[256];
std::uint32_t pixels[frame_size];

void close_window()
{
    if (video.picture != nullptr)
        SDL_DestroyTexture(video.picture);
    if (video.renderer != nullptr)
        SDL_DestroyRenderer(video.renderer);
    if (video.window != nullptr)
        SDL_DestroyWindow(video.window);
    video = {};
    SDL_Quit();
}

[[noreturn]] void fail_to_start(const char* what, const char* why)
{
    std::fprintf(stderr, "intro: %s: %s\n", what, why[0] != '\0' ? why : "no reason given");
    close_window();
    std::exit(1);
}

[[noreturn]] void fail_to_start(const char* what)
{
    fail_to_start(what, SDL_GetError());
}

// Where no display server answers, SDL falls back to drivers that draw nowhere;
// a window there could never be seen or get a key. They count only when asked
// for by name.
bool driver_draws_nowhere(const char* driver)
{
    if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0 &&
        std::strcmp(driver, "evdev") != 0)
        return false;
    const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (requested == nullptr)
        return true;
    // The request may be a comma-separated list of names.
    const std::size_t length = std::strlen(driver);
    for (const char* name = requested; *name != '\0';) {
        const char* end = std::strchr(name, ',');
        const std::size_t name_length = end != nullptr ? static_cast<std::size_t>(end - name) : std::strlen(name);
        if (name_length == length && SDL_strncasecmp(name, driver, length) == 0)
            return false;
        if (end == nullptr)
            break;
        name = end + 1;
    }
    return true;
}

// A texture for the picture at its place on a screen of the renderer's
// present size, made anew when that changes, or after the renderer lost its
// textures (forget_picture). None for an empty screen or where SDL has none.
bool prepare_picture(screen_rect& place)
{
    int screen_width = 0;
    int screen_height = 0;
    if (SDL_GetRendererOutputSize(video.renderer, &screen_width, &screen_height) != 0)
        return false;
    place = fit_picture(screen_width, screen_height);
    if (place.width == 0)
        return false;
    if (video.picture != nullptr && place.width == video.plan.width && place.height == video.plan.height)
        return true;
    if (video.picture != nullptr)
        SDL_DestroyTexture(video.picture);
    // XRGB, the layout of the palette's 0xFFRRGGBB and of the usual window surface.
    video.picture = SDL_CreateTexture(video.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                      place.width, place.height);
    if (video.picture == nullptr)
        return false;
    SDL_SetTextureBlendMode(video.picture, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(video.picture, SDL_ScaleModeNearest);
    plan_enlargement(video.plan, place.width, place.height);
    return true;
}

void forget_picture()
{
    if (video.picture != nullptr)
        SDL_DestroyTexture(video.picture);
    video.picture = nullptr;
}

void open_window()
{
    // SDL's own software renderer, showing its pictures straight through the
    // window system, costs a fraction of a core where there is no graphics card;
    // OpenGL on a software rasterizer takes most of one. Set at normal priority,
    // so that SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION in the
    // environment still choose otherwise.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        fail_to_start("cannot start SDL");
    if (driver_draws_nowhere(SDL_GetCurrentVideoDriver()))
        fail_to_start("cannot open a window", "no display found");
    end_on_lost_display(SDL_GetCurrentVideoDriver());

    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0)
        fail_to_start("cannot read the desktop's size");
    // Full-screen at the desktop's own mode, and at its size as well, so that the
    // window covers the screen also where no window manager makes it so.
    video.window = SDL_CreateWindow("intro", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, desktop.w, desktop.h,
                                    SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (video.window == nullptr)
        fail_to_start("cannot open a window");
    video.renderer = SDL_CreateRenderer(video.window, -1, 0);
    if (video.renderer == nullptr)
        fail_to_start("cannot draw in the window");
    screen_rect place;
    if (!prepare_picture(place))
        fail_to_start("cannot make a texture for the picture");

    SDL_ShowCursor(SDL_DISABLE);
    SDL_StopTextInput(); // key presses are all that is read; no input method
    SDL_SetRenderDrawColor(video.renderer, 0, 0, 0, 255);
    SDL_RenderClear(video.renderer);
    SDL_RenderPresent(video.renderer);

    video.ticks_per_second = SDL_GetPerformanceFrequency();
    video.deadline = {SDL_GetPerformanceCounter(), 0};
}

bool window_is_showing()
{
    return (SDL_GetWindowFlags(video.window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
}

void fill_black(SDL_Rect rect)
{
    if (rect.w > 0 && rect.h > 0)
        SDL_RenderFillRect(video.renderer, &rect);
}

void draw_frame(const std::uint8_t* frame)
{
    screen_rect place;
    if (!prepare_picture(place))
        return;
    frame_to_argb(frame, colours, pixels);
    void* texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(video.picture, nullptr, &texels, &pitch) != 0)
        return;
    enlarge(video.plan, pixels, static_cast<std::uint8_t*>(texels), pitch);
    SDL_UnlockTexture(video.picture);

    // Black around the picture; the picture covers the rest.
    int screen_width = 0;
    int screen_height = 0;
    SDL_GetRendererOutputSize(video.renderer, &screen_width, &screen_height);
    const int right = place.x + place.width;
    const int bottom = place.y + place.height;
    SDL_SetRenderDrawColor(video.renderer, 0, 0, 0, 255);
    fill_black({0, 0, screen_width, place.y});
    fill_black({0, bottom, screen_width, screen_height - bottom});
    fill_black({0, place.y, place.x, place.height});
    fill_black({right, place.y, screen_width - right, place.height});
    const SDL_Rect rect = {place.x, place.y, place.width, place.height};
    SDL_RenderCopy(video.renderer, video.picture, nullptr, &rect);
    SDL_RenderPresent(video.renderer);
}

void wait_for_refresh()
{
    advance_deadline(video.deadline, video.ticks_per_second);
    const std::uint64_t ticks =
        ticks_until_due(video.deadline, SDL_GetPerformanceCounter(), video.ticks_per_second);
    if (ticks == 0)
        return;
    // Whole milliseconds, rounded up: waking a little late is caught up by the
    // running deadline, waking early would need a spin.
    const std::uint64_t milliseconds = (ticks * 1000 + video.ticks_per_second - 1) / video.ticks_per_second;
    SDL_Delay(static_cast<Uint32>(milliseconds));
}

void handle_event(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT: // the last window closed, or SIGINT or SIGTERM
        video.character_waiting = true;
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            video.character_waiting = true;
        break;
    case SDL_KEYDOWN:
        if (event.key.repeat == 0 && key_gives_character(event.key.keysym.scancode, event.key.keysym.sym))
            video.character_waiting = true;
        break;
    case SDL_RENDER_DEVICE_RESET:
        forget_picture();
        break;
    default:
        break;
    }
}

} // namespace

void set_display_mode(std::uint8_t mode)
{
    if (mode == graphics_mode) {
        if (video.window == nullptr)
            open_window();
    } else if (video.window != nullptr) {
        close_window();
    }
}

void load_palette(const std::uint8_t* levels)
{
    palette_to_argb(levels, colours);
}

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
    while (!video.character_waiting && SDL_PollEvent(&event) != 0)
        handle_event(event);
    return video.character_waiting;
}

void read_key()
{
    SDL_Event event;
    while (!video.character_waiting && SDL_WaitEvent(&event) != 0)
        handle_event(event);
    video.character_waiting = false;
}
