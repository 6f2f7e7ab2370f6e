// The window on Wayland. SDL's Wayland driver has no window surface of its own
// (it would make one out of an OpenGL texture, which on a processor-drawn
// OpenGL costs more than a core), so the software path enlarges the picture
// straight into shared memory that the compositor reads (wl_shm), at the
// window's size in the output's own pixels: SDL sets the surface's scale, or a
// viewport where the scale is fractional, for a window made with
// SDL_WINDOW_ALLOW_HIGHDPI. Both paths watch the compositor's frame
// callbacks, which stop while the window cannot be seen: SDL never reports a
// Wayland window as hidden.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

#include "enlarge.h"
#include "host/letterbox.h"

struct wl_buffer;
struct wl_callback;
struct wl_display;
struct wl_event_queue;
struct wl_shm;
struct wl_surface;

struct wayland_frames {
    wl_display* display;
    wl_event_queue* queue;  // ours, beside SDL's
    wl_surface* surface;    // SDL's, wrapped to send its events to our queue
    wl_callback* callback;  // the frame callback asked for and not yet answered
    std::uint64_t asked_at; // SDL_GetTicks64() when it was asked for
};

struct shared_buffer {
    wl_buffer* buffer;
    std::uint8_t* pixels;
    std::size_t bytes;
    bool busy; // the compositor reads it until it releases it
};

struct wayland_picture {
    wl_shm* shm;
    int width, height; // of the buffers, in the output's pixels
    screen_rect place;
    enlargement plan;
    shared_buffer buffers[3]; // one shown, one on its way, one to draw in
};

// Starts watching the window's frame callbacks; false where it is not a
// Wayland window (nothing then is kept).
bool watch_wayland_frames(wayland_frames& frames, SDL_Window* window);

// Whether a frame is worth drawing: false once a frame callback has gone
// unanswered for a quarter of a second, until it is answered.
bool wayland_frame_wanted(wayland_frames& frames);

// Asks for the next frame callback, if none is outstanding; it goes with the
// surface's next commit.
void ask_for_wayland_frame(wayland_frames& frames);

void stop_watching_wayland_frames(wayland_frames& frames);

// Whether the connection to the compositor has broken: it went away, or it
// ended the connection for a fault.
bool wayland_connection_broken(const wayland_frames& frames);

// The software path on the window whose frames are watched; false where the
// compositor offers no shared memory (nothing then is kept).
bool open_wayland_picture(wayland_picture& picture, wayland_frames& frames);

// Draws 320x200 pixels of 0xFFRRGGBB into the window at its size in pixels;
// false where no buffer was free or one could not be made.
bool draw_on_wayland(wayland_picture& picture, wayland_frames& frames, SDL_Window* window, const std::uint32_t* pixels);

void close_wayland_picture(wayland_picture& picture);
