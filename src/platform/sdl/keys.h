// The key rule (host/key_rule.h) on SDL's key events.
#pragma once

#include <SDL.h>

bool key_gives_character(SDL_Scancode scancode, SDL_Keycode keycode);
