#include "keys.h"

bool key_gives_character(SDL_Scancode scancode, SDL_Keycode keycode)
{
    switch (scancode) {
    case SDL_SCANCODE_CAPSLOCK:
    case SDL_SCANCODE_PRINTSCREEN:
    case SDL_SCANCODE_SCROLLLOCK:
    case SDL_SCANCODE_PAUSE:
    case SDL_SCANCODE_NUMLOCKCLEAR:
        return false;
    case SDL_SCANCODE_NONUSBACKSLASH: // the extra key beside left Shift
    case SDL_SCANCODE_KP_EQUALS:
    case SDL_SCANCODE_KP_COMMA:
    case SDL_SCANCODE_INTERNATIONAL1: // the Japanese keyboard's Ro and Yen keys
    case SDL_SCANCODE_INTERNATIONAL3:
        return true;
    case SDL_SCANCODE_UNKNOWN:
        // A key SDL has no position for still counts if it types a character:
        // such key codes are the character itself.
        return keycode != SDLK_UNKNOWN && (keycode & SDLK_SCANCODE_MASK) == 0;
    default:
        break;
    }
    // Letters to the keypad's full stop, then F13 to F24, in SDL's order.
    return (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_KP_PERIOD) ||
           (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24);
}
