// Which key presses are characters, as the PC keyboard gives them: letters,
// digits, punctuation, space, Enter, Esc, Tab, Backspace, the function, cursor
// and editing keys and the keypad. Shift, Ctrl, Alt, the logo and menu keys,
// the lock keys, Print Screen and Pause give none.
#pragma once

#include <SDL.h>

bool key_gives_character(SDL_Scancode scancode, SDL_Keycode keycode);
