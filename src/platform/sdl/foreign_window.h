// A window that another program owns, a screensaver's, drawn into as SDL's
// foreign window. SDL takes its size once; these make it follow.
#pragma once

#include <SDL.h>

#include <cstdint>

// The root window of the default screen of the X display, or 0 where there is
// none to be had (no X server, or no X11 in this build).
std::uint64_t root_window_id();

// Whether the X display has a window of this id; true where that cannot be
// asked (no X11 in this build), for SDL to find out.
bool foreign_window_exists(std::uint64_t id);

// Asks the window system to tell SDL when the foreign window changes size or
// is exposed, and nothing else: its keys and buttons stay its owner's.
void follow_foreign_window(SDL_Window* window);
