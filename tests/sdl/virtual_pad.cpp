// A game controller and a touchscreen for the real intro under test, where
// the machine has neither: loaded into it with LD_PRELOAD, this library
// takes the place of SDL_PollEvent, and on each call carries out the lines
// that the test has written to the FIFO named by INTRO_TEST_PAD, through
// SDL's own virtual joystick and event queue, before SDL's SDL_PollEvent runs:
//
//   attach           plug in a game controller, with every button and axis
//                    SDL knows of one
//   press N          press its button N (SDL's order: 0 is A)
//   release N        let it go
//   axis N VALUE     move its axis N (sticks 0 to 3, triggers 4 and 5)
//   touch            a finger put down on a touchscreen
//
// Each line done is written, as "done LINE" or "failed LINE: why", to the
// file named by INTRO_TEST_PAD_LOG. Where the intro has not started SDL's game
// controller subsystem, attach starts it, reading controllers whatever holds
// the focus: a pad that the intro is not to read still sends its events.
#include <SDL.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "virtual_pad_desc.h"

namespace {

int commands = -1;
std::string pending;
SDL_Joystick* pad = nullptr;

bool attach(std::string& why)
{
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) {
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
            return why = SDL_GetError(), false;
    }
    const SDL_VirtualJoystickDesc desc = virtual_pad_desc();
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0 || (pad = SDL_JoystickOpen(index)) == nullptr)
        return why = SDL_GetError(), false;
    return true;
}

bool carry_out(const std::string& line, std::string& why)
{
    int number = 0;
    int value = 0;
    if (line == "attach")
        return attach(why);
    if (line == "touch") {
        SDL_Event event{};
        event.type = SDL_FINGERDOWN;
        event.tfinger.touchId = 1;
        event.tfinger.x = event.tfinger.y = 0.5F;
        event.tfinger.pressure = 1.0F;
        return SDL_PushEvent(&event) == 1 || (why = SDL_GetError(), false);
    }
    if (pad == nullptr)
        return why = "no pad attached", false;
    int done = -1;
    if (std::sscanf(line.c_str(), "press %d", &number) == 1)
        done = SDL_JoystickSetVirtualButton(pad, number, 1);
    else if (std::sscanf(line.c_str(), "release %d", &number) == 1)
        done = SDL_JoystickSetVirtualButton(pad, number, 0);
    else if (std::sscanf(line.c_str(), "axis %d %d", &number, &value) == 2)
        done = SDL_JoystickSetVirtualAxis(pad, number, static_cast<Sint16>(value));
    else
        return why = "unknown command", false;
    return done == 0 || (why = SDL_GetError(), false);
}

void follow_commands()
{
    if (commands == -1) {
        const char* path = std::getenv("INTRO_TEST_PAD");
        commands = path != nullptr ? open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -2;
    }
    char bytes[256];
    ssize_t got = 0;
    while (commands >= 0 && (got = read(commands, bytes, sizeof bytes)) > 0)
        pending.append(bytes, static_cast<std::size_t>(got));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        std::string why;
        const bool done = carry_out(line, why);
        if (FILE* log = std::fopen(std::getenv("INTRO_TEST_PAD_LOG"), "a")) {
            std::fprintf(log, done ? "done %s\n" : "failed %s: %s\n", line.c_str(), why.c_str());
            std::fclose(log);
        }
    }
}

} // namespace

extern "C" int SDL_PollEvent(SDL_Event* event)
{
    using poll_event = int (*)(SDL_Event*);
    static const auto sdl_poll_event = reinterpret_cast<poll_event>(dlsym(RTLD_NEXT, "SDL_PollEvent"));
    follow_commands();
    return sdl_poll_event(event);
}
