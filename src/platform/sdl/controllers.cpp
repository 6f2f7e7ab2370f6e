/*
 * Starts SDL's controller subsystem and sorts its events: arrivals and removals open and close
 * controllers, and only a button press returns true.
 */
#include "controllers.h"

bool start_controllers(bool in_background)
{
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, in_background ? "1" : "0");
    return SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

bool controller_event_ends(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
        // Opened once, however often SDL reports it; SDL_Quit() closes it.
        if (SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(event.cdevice.which)) == nullptr)
            SDL_GameControllerOpen(event.cdevice.which);
        return false;
    // Here which is already an instance ID; in the added event it is a device index and must be
    // converted.
    case SDL_CONTROLLERDEVICEREMOVED:
        if (SDL_GameController* controller = SDL_GameControllerFromInstanceID(event.cdevice.which))
            SDL_GameControllerClose(controller);
        return false;
    case SDL_CONTROLLERBUTTONDOWN: return true;
    default: return false;
    }
}
