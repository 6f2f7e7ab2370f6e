// The software path: the picture enlarged straight into the window's own
// pixels (SDL's window surface, on X11 shared memory that the X server reads),
// so every pixel of the screen is written once per frame, and only the
// picture's rectangle is sent on. The black bars around it are drawn when the
// window's size changes or it is exposed, not every frame.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "enlarge.h"
#include "host/letterbox.h"

struct window_surface {
    SDL_Surface* surface; // what the plan and the bars were made for
    void* surface_pixels;
    int surface_width, surface_height;
    screen_rect place;
    enlargement plan;
    bool stale;                        // the whole window is to be drawn again, bars included
    std::vector<std::uint32_t> bridge; // the picture, where the window's pixels are not XRGB
};

// Draws 320x200 pixels of 0xFFRRGGBB into the window; false where SDL has
// no surface for it (the window is empty, or on its way out).
bool draw_on_window_surface(window_surface& picture, SDL_Window* window, const std::uint32_t* pixels);
