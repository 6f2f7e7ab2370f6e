#include "keys.h"

#include "host/key_rule.h"

bool key_gives_character(SDL_Scancode scancode, SDL_Keycode keycode)
{
    // A key SDL has no position for still counts if it types a character:
    // such key codes are the character itself.
    if (scancode == SDL_SCANCODE_UNKNOWN)
        return keycode != SDLK_UNKNOWN && (keycode & SDLK_SCANCODE_MASK) == 0;
    return usage_gives_character(scancode); // SDL's scancodes are the usages
}

bool touch_counts(SDL_TouchID device)
{
    // SDL makes touches of the mouse's clicks where SDL_MOUSE_TOUCH_EVENTS
    // asks for it. A device it has not registered yet is taken for a screen.
    const SDL_TouchDeviceType type = SDL_GetTouchDeviceType(device);
    return device != SDL_MOUSE_TOUCHID && type != SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE &&
           type != SDL_TOUCH_DEVICE_INDIRECT_RELATIVE;
}
