// intro.scr: the intro as a Windows screen saver. Windows runs it with /s to
// show it, with /p HWND for the small picture in its settings' window and
// with /c (or nothing) to set it up, which there is nothing to do for.
#include <SDL.h> // included for its main(): SDL wraps the program's entry

#include <cstdint>
#include <string>

#include "core/scene/intro.h"
#include "intro_options.h"
#include "saver_arguments.h"
#include "sdl_platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

constexpr const char* nothing_to_set = "The intro has nothing to set: it shows as it is, full-screen on black.";

// Only one shows at a time: Windows may start it again while it runs, as the
// settings' Preview button does when the timer has started one already.
bool another_is_showing()
{
    // Held until the process ends.
    CreateMutexW(nullptr, FALSE, L"intro screen saver");
    return GetLastError() == ERROR_ALREADY_EXISTS;
}

} // namespace

int main(int argc, char* argv[])
{
    const saver_request request = read_saver_arguments(argc, argv);
    intro_options options;
    switch (request.mode) {
    case saver_mode::mistake: {
        const std::string text = "intro.scr: " + request.error + "\n" + saver_usage();
        MessageBoxA(nullptr, text.c_str(), "intro", MB_OK | MB_ICONERROR);
        return 2;
    }
    case saver_mode::settings: {
        HWND owner = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(request.window));
        MessageBoxA(IsWindow(owner) != 0 ? owner : nullptr, nothing_to_set, "intro", MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    case saver_mode::full_screen:
        if (another_is_showing())
            return 0;
        options.saver = intro_saver::full_screen;
        break;
    case saver_mode::preview:
        options.place = intro_place::foreign_window;
        options.foreign_id = request.window;
        options.saver = intro_saver::preview;
        break;
    }
    configure_sdl_platform(options);
    run_intro();
    return 0;
}
