// A window that another program owns, a screensaver's, drawn into as SDL's
// foreign window. SDL takes its size once; these make it follow. One
// definition per system: foreign_window_x11.cpp (X11, or nothing where there is
// none), foreign_window_windows.cpp.
#pragma once

#include <SDL.h>

#include <cstdint>

// SDL's video driver for windows of other programs: "x11", or on Windows "windows".
const char* foreign_window_driver();

// The root window of the default screen of the X display, or 0 where there is
// none to be had (no X server, or no X11 in this build).
std::uint64_t root_window_id();

// Whether the X display (on Windows, the desktop) has a window of this id;
// true where that cannot be asked (no X11 in this build), for SDL to find out.
bool foreign_window_exists(std::uint64_t id);

// What SDL is to draw in for the foreign window id: that window, or on
// Windows a window of the intro's own inside it. Under X11 its end counts
// from here on (lost_display.h).
void* window_to_draw_in(std::uint64_t id);

// Asks the window system to tell SDL when the foreign window changes size or
// is exposed, and nothing else: its keys and buttons stay its owner's.
void follow_foreign_window(SDL_Window* window);

// False once the foreign window is gone: destroyed by its owner, or by the
// window system when the owner exits. Asked once a frame.
bool foreign_window_remains(SDL_Window* window);
