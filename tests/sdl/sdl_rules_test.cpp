// The SDL platform's own rules: which renderers are software, which key
// presses are characters and which events end the saver. The enlargement's
// arithmetic is tested in enlarge_test.cpp.
#include <gtest/gtest.h>

#include <vector>

#include "keys.h"
#include "saver_input.h"
#include "software_rasteriser.h"

namespace {

// ---- Renderer ---------------------------------------------------------------

TEST(Renderer, SoftwareRasterisersAreKnownByTheirOpenGLNames)
{
    // The names are whole strings as a driver reports them, with versions and makers around the
    // telling word, so the match has to find that word anywhere and in either case: "LLVMPIPE"
    // counts as "llvmpipe (LLVM 15.0.6, 256 bits)" does.
    const struct {
        const char* gl_renderer;
        bool software;
    } table[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa X11 Software Rasterizer", true},
        {"Mesa DRI swrast", true},
        {"Google SwiftShader", true},
        {"GDI Generic", true},
        {"Apple Software Renderer", true},
        {"LLVMPIPE", true},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false}, // LLVM is not llvmpipe
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1660/PCIe/SSE2", false},
        {"virgl", false},
        {"", false},
    };
    for (const auto& row : table)
        EXPECT_EQ(is_software_rasteriser(row.gl_renderer), row.software) << row.gl_renderer;
}

// ---- Keys -------------------------------------------------------------------

TEST(Keys, CharacterKeysCountAndLoneModifiersDoNot)
{
    // Both codes are given because neither decides alone: SDL_SCANCODE_UNKNOWN stands in three
    // rows, true with key code 0xe9 and false with SDLK_UNKNOWN and SDLK_AUDIOPLAY.
    const struct {
        SDL_Scancode scancode;
        SDL_Keycode keycode;
        // True also for keys that type no text, such as F1, Up and Home.
        bool character;
    } table[] = {
        {SDL_SCANCODE_A, SDLK_a, true},
        {SDL_SCANCODE_Z, SDLK_z, true},
        {SDL_SCANCODE_0, SDLK_0, true},
        {SDL_SCANCODE_SPACE, SDLK_SPACE, true},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, true},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, true},
        {SDL_SCANCODE_TAB, SDLK_TAB, true},
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, true},
        {SDL_SCANCODE_SLASH, SDLK_SLASH, true},
        {SDL_SCANCODE_F1, SDLK_F1, true},
        {SDL_SCANCODE_F12, SDLK_F12, true},
        {SDL_SCANCODE_UP, SDLK_UP, true},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, true},
        {SDL_SCANCODE_HOME, SDLK_HOME, true},
        {SDL_SCANCODE_DELETE, SDLK_DELETE, true},
        {SDL_SCANCODE_KP_5, SDLK_KP_5, true},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, true},
        {SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, true},
        {SDL_SCANCODE_UNKNOWN, 0xe9, true}, // a key SDL cannot place that types a character
        {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, false},
        {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, false},
        {SDL_SCANCODE_LCTRL, SDLK_LCTRL, false},
        {SDL_SCANCODE_RCTRL, SDLK_RCTRL, false},
        {SDL_SCANCODE_LALT, SDLK_LALT, false},
        {SDL_SCANCODE_RALT, SDLK_RALT, false},
        {SDL_SCANCODE_MODE, SDLK_MODE, false}, // AltGr on some layouts
        {SDL_SCANCODE_LGUI, SDLK_LGUI, false},
        {SDL_SCANCODE_RGUI, SDLK_RGUI, false},
        {SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, false},
        {SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, false},
        {SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, false},
        {SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, false},
        {SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, false},
        {SDL_SCANCODE_PAUSE, SDLK_PAUSE, false},
        {SDL_SCANCODE_VOLUMEUP, SDLK_VOLUMEUP, false},
        {SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, false},
        {SDL_SCANCODE_UNKNOWN, SDLK_AUDIOPLAY, false},
    };
    // The key code is printed too, since SDL has no name for SDL_SCANCODE_UNKNOWN and the rows
    // that share it would look alike in a failure.
    for (const auto& row : table)
        EXPECT_EQ(key_gives_character(row.scancode, row.keycode), row.character)
            << SDL_GetScancodeName(row.scancode) << " / key code " << row.keycode;
}

} // namespace

// ---- The screen saver's end ---------------------------------------------------

SDL_Event motion(std::uint32_t window, int x, int y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    // Only the window and the absolute position are filled in, not xrel and yrel, so the distances
    // in the table have to come from x and y.
    event.motion.windowID = window;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// Enough for events judged by their type alone, such as the wheel or a key let go; a key press or
// a window event gets its further field from the caller.
SDL_Event of_type(std::uint32_t type)
{
    SDL_Event event{};
    event.type = type;
    return event;
}

SDL_Event window_event(SDL_WindowEventID what)
{
    SDL_Event event = of_type(SDL_WINDOWEVENT);
    // SDL keeps the kind of window event in an 8-bit field, hence the cast from the enumeration.
    event.window.event = static_cast<std::uint8_t>(what);
    return event;
}

TEST(SaverInput, TheUserComingBackEndsItAndJitterDoesNot)
{
    // A lone Shift is no character to key_gives_character, yet it has to end the saver: the two
    // rules differ on purpose of use and must not be merged.
    const SDL_Event shift = [] {
        SDL_Event event = of_type(SDL_KEYDOWN);
        event.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
        return event;
    }();
    // Events in order; the last one ends it, none before it does.
    const struct {
        const char* what;
        // In the first motion row, 643,515 to 632,504 is 11 px each way and must not end it, so
        // distance is measured from the first motion at 640,512, not from the previous one. From
        // there 8 px on both axes is still jitter, and 9 px on one axis is not. The two windows'
        // motions share 5,5, so only the window differs. The first loss of focus comes before any
        // gain and must pass.
        std::vector<SDL_Event> events;
    } table[] = {
        {"a lone Shift", {shift}},
        {"a button", {of_type(SDL_MOUSEBUTTONDOWN)}},
        {"the wheel", {of_type(SDL_MOUSEWHEEL)}},
        {"9 px across after the first motion, which is far from 0,0",
         {motion(1, 640, 512), motion(1, 643, 515), motion(1, 632, 504), motion(1, 649, 512)}},
        {"9 px up", {motion(1, 640, 512), motion(1, 640, 503)}},
        {"onto another screen's window", {motion(1, 5, 5), motion(2, 5, 5)}},
        {"the focus lost once it was had",
         {window_event(SDL_WINDOWEVENT_FOCUS_LOST), of_type(SDL_KEYUP), of_type(SDL_MOUSEBUTTONUP),
          window_event(SDL_WINDOWEVENT_FOCUS_GAINED), window_event(SDL_WINDOWEVENT_SHOWN),
          window_event(SDL_WINDOWEVENT_FOCUS_LOST)}},
    };
    for (const auto& row : table) {
        // Made anew for each row, as it carries what earlier events left: a start at 5,5 kept from
        // one row would put a motion at 640,512 in another 635 px away.
        saver_input input{};
        // With four events, 0 to 2 must give false and 3 true; a row without events would check
        // nothing.
        for (std::size_t i = 0; i < row.events.size(); ++i)
            EXPECT_EQ(saver_input_ends(input, row.events[i]), i + 1 == row.events.size())
                << row.what << ", event " << i;
    }
}
