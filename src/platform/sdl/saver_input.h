// What ends the screen saver full-screen: the user coming back. Any key, a
// mouse button or wheel, the mouse moved more than a few pixels, or another
// program taking the focus. SDL reports a motion of its own as the window
// opens, and a mouse on a table jitters: the first motion only says where
// the mouse is, and moves are counted from there.
#pragma once

#include <SDL.h>

#include <cstdint>

// How far the mouse may move, across or down, from where it was first seen.
inline constexpr int saver_motion_allowance = 8;

struct saver_input {
    bool mouse_seen;
    std::uint32_t mouse_window; // where it was seen, SDL's window id
    int mouse_x, mouse_y;
    bool focused; // the focus was ours: only then can it be lost
};

// Reads one event: true when it ends the screen saver.
bool saver_input_ends(saver_input& input, const SDL_Event& event);
