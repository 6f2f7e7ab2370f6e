// The key rule (host/key_rule.h) on SDL's key events, and the touch that
// stands for a key where there is no keyboard: a finger put down on a
// touchscreen. A touchpad's fingers move the pointer, and a click is no key.
#pragma once

#include <SDL.h>

bool key_gives_character(SDL_Scancode scancode, SDL_Keycode keycode);

// Whether a finger down on this touch device counts as a key.
bool touch_counts(SDL_TouchID device);
