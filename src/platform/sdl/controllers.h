// Game controllers, which end the intro as keys do. SDL's game controller
// subsystem reports each controller, those there at start and those plugged
// in later, and each is opened as it comes; a press of any of its buttons
// counts, while a stick or a trigger moved alone does not: a resting thumb,
// or analog noise. SDL takes in the state a controller is in as it opens it,
// without presses: a button already down then, such as the one that started
// the intro from a front-end and is still held, counts only once it has been
// let go and pressed again.
#pragma once

#include <SDL.h>

// Starts SDL's game controller subsystem; false where it cannot be started,
// and then there are none. With in_background, a controller is read whether
// or not the window has the focus.
bool start_controllers(bool in_background);

// Reads one event: opens a controller that comes, closes one that goes, and
// is true for the press of a button.
bool controller_event_ends(const SDL_Event& event);
