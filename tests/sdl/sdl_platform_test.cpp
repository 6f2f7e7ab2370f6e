// The SDL platform's keyboard: which events end the intro, and that exactly one
// is taken. Runs on SDL's offscreen driver, asked for by name, so no display
// is needed; the events are put into SDL's queue as the window system would,
// and game controllers are SDL's virtual ones, driven as a device would be.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/platform.h"
#include "intro_options.h"
#include "sdl_platform.h"
#include "virtual_pad_desc.h"

namespace {

SDL_Event key_event(Uint32 type, SDL_Scancode scancode, SDL_Keycode keycode, Uint8 repeat = 0)
{
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = keycode;
    return event;
}

SDL_Event press(SDL_Scancode scancode, SDL_Keycode keycode) { return key_event(SDL_KEYDOWN, scancode, keycode); }

void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

struct event_case {
    const char* what;
    SDL_Event event;
    bool counts;
};

// Each event alone: whether it ends the run, and that read_key takes it.
template <std::size_t count>
void check_each_alone(const event_case (&table)[count])
{
    for (const event_case& row : table) {
        push(row.event);
        const bool waiting = key_waiting();
        EXPECT_EQ(waiting, row.counts) << row.what;
        if (waiting) {
            read_key();
            EXPECT_FALSE(key_waiting()) << row.what << ": taken by read_key";
        }
    }
}

SDL_Event finger(Uint32 type, SDL_TouchID device)
{
    SDL_Event event{};
    event.type = type;
    event.tfinger.touchId = device;
    event.tfinger.x = event.tfinger.y = 0.5F;
    return event;
}

SDL_Event mouse_click()
{
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = SDL_PRESSED;
    event.button.clicks = 1;
    return event;
}

// A game controller of SDL's own making, with every button and axis SDL
// knows of one; SDL maps it as the controller it says it is.
struct virtual_pad {
    int index;
    SDL_Joystick* joystick;
};

virtual_pad attach_pad()
{
    const SDL_VirtualJoystickDesc desc = virtual_pad_desc();
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    EXPECT_NE(joystick, nullptr) << SDL_GetError();
    return {index, joystick};
}

void detach_pad(virtual_pad& pad)
{
    SDL_JoystickClose(pad.joystick);
    SDL_JoystickDetachVirtual(pad.index);
    pad = {};
}

// Whether the run ends after a change: the pad's new state, or an event put
// in the queue. SDL reads a pad as it gathers events, and one SDL_PollEvent()
// call returns only what it gathered when it began, so key_waiting() may first
// take events from before the change; asked twice, it has read past them.
// It is asked for 50 ms more all the same: under Wine, once in a few loaded
// runs, a button came later than that.
bool ends_after_change()
{
    for (int asked = 0; asked < 12; ++asked) {
        if (key_waiting())
            return true;
        SDL_Delay(asked == 0 ? 0 : 5);
    }
    return false;
}

bool ends_after_button(virtual_pad& pad, int button, bool down)
{
    EXPECT_EQ(SDL_JoystickSetVirtualButton(pad.joystick, button, down ? 1 : 0), 0) << SDL_GetError();
    return ends_after_change();
}

class SdlPlatform : public testing::Test {
protected:
    void SetUp() override
    {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        set_display_mode(graphics_mode);
        std::uint8_t levels[768];
        for (int i = 0; i < 768; ++i)
            levels[i] = static_cast<std::uint8_t>(i % 64);
        load_palette(levels);
        const std::vector<std::uint8_t> frame(64000, 255);
        present_frame(frame.data());
        // Whatever opening the window queued is not a key.
        while (key_waiting())
            read_key();
    }
    void TearDown() override
    {
        set_display_mode(text_mode);
        configure_sdl_platform(intro_options{}); // where a test chose others
    }
};

TEST_F(SdlPlatform, OnlyNewPressesOfCharacterKeysCount)
{
    const event_case table[] = {
        {"lone Shift", press(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT), false},
        {"lone Ctrl", press(SDL_SCANCODE_RCTRL, SDLK_RCTRL), false},
        {"lone Alt", press(SDL_SCANCODE_LALT, SDLK_LALT), false},
        {"lone Super", press(SDL_SCANCODE_LGUI, SDLK_LGUI), false},
        {"Caps Lock", press(SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK), false},
        {"auto-repeat of a letter", key_event(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, 1), false},
        {"release of a letter", key_event(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a), false},
        {"a letter", press(SDL_SCANCODE_A, SDLK_a), true},
        {"Esc", press(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), true},
        {"F10", press(SDL_SCANCODE_F10, SDLK_F10), true},
        {"cursor down", press(SDL_SCANCODE_DOWN, SDLK_DOWN), true},
    };
    check_each_alone(table);
}

TEST_F(SdlPlatform, AFingerDownOnATouchscreenCountsAndAClickDoesNot)
{
    const event_case table[] = {
        {"mouse click", mouse_click(), false},
        {"a click that SDL made into a touch", finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID), false},
        {"finger moved", finger(SDL_FINGERMOTION, 1), false},
        {"finger lifted", finger(SDL_FINGERUP, 1), false},
        {"finger down", finger(SDL_FINGERDOWN, 1), true},
    };
    check_each_alone(table);
}

TEST_F(SdlPlatform, AnyButtonOfAControllerPluggedInCountsAndSticksDoNot)
{
    virtual_pad pad = attach_pad();
    EXPECT_FALSE(ends_after_change()) << "plugging it in";
    SDL_GameController* controller = SDL_GameControllerFromInstanceID(SDL_JoystickInstanceID(pad.joystick));
    ASSERT_NE(controller, nullptr) << "not opened as a game controller";
    for (int axis = 0; axis < SDL_CONTROLLER_AXIS_MAX; ++axis)
        for (const int value : {SDL_JOYSTICK_AXIS_MAX, SDL_JOYSTICK_AXIS_MIN, 0}) {
            ASSERT_EQ(SDL_JoystickSetVirtualAxis(pad.joystick, axis, static_cast<Sint16>(value)), 0) << SDL_GetError();
            EXPECT_FALSE(ends_after_change()) << "axis " << axis << " at " << value;
        }
    // Its buttons are the controller's in SDL's order, as far as SDL maps them.
    int buttons = 0;
    for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) {
        if (SDL_GameControllerHasButton(controller, static_cast<SDL_GameControllerButton>(button)) == SDL_FALSE)
            continue;
        ++buttons;
        const bool counted = ends_after_button(pad, button, true);
        EXPECT_TRUE(counted) << "button " << button;
        if (counted)
            read_key();
        EXPECT_FALSE(key_waiting()) << "button " << button << ": taken by read_key";
        EXPECT_FALSE(ends_after_button(pad, button, false)) << "button " << button << " let go";
    }
    EXPECT_GE(buttons, SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1) << "the face buttons, shoulders, sticks and pad at least";
    detach_pad(pad);
    EXPECT_FALSE(ends_after_change()) << "unplugging it";
}

// The window opened anew with other settings, for the rest of the test.
void reopen_with(const intro_options& options)
{
    set_display_mode(text_mode);
    configure_sdl_platform(options);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen"); // SDL_Quit() forgot it
    set_display_mode(graphics_mode);
    while (key_waiting())
        read_key();
}

TEST_F(SdlPlatform, InAWindowWithoutTheFocusAButtonDoesNotCount)
{
    // No window of the offscreen driver ever has the focus: full-screen the
    // buttons count all the same (above), in a window they do not.
    intro_options window;
    window.place = intro_place::window;
    reopen_with(window);
    virtual_pad pad = attach_pad();
    EXPECT_FALSE(ends_after_change()) << "plugging it in";
    EXPECT_FALSE(ends_after_button(pad, SDL_CONTROLLER_BUTTON_A, true)) << "button A";
    detach_pad(pad);
}

TEST_F(SdlPlatform, TheScreenSaverFullScreenEndsOnAButtonAndAFinger)
{
    // As intro.scr /s.
    intro_options saver;
    saver.saver = intro_saver::full_screen;
    reopen_with(saver);
    virtual_pad pad = attach_pad();
    EXPECT_FALSE(ends_after_change()) << "plugging it in";
    ASSERT_TRUE(ends_after_button(pad, SDL_CONTROLLER_BUTTON_A, true)) << "button A";
    read_key();
    detach_pad(pad);
    push(finger(SDL_FINGERDOWN, 1));
    ASSERT_TRUE(ends_after_change()) << "a finger";
    read_key();
}

TEST_F(SdlPlatform, AButtonHeldAsTheControllerComesCountsOnlyWhenPressedAgain)
{
    // Set while nothing has the pad open: SDL finds it down as the platform
    // opens the controller, as it finds a real one's.
    virtual_pad pad = attach_pad();
    ASSERT_EQ(SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_A, 1), 0) << SDL_GetError();
    SDL_JoystickClose(pad.joystick);
    EXPECT_FALSE(ends_after_change()) << "held as it came";
    pad.joystick = SDL_JoystickOpen(pad.index);
    ASSERT_TRUE(SDL_JoystickGetButton(pad.joystick, SDL_CONTROLLER_BUTTON_A)) << "not found held";
    EXPECT_FALSE(ends_after_change()) << "still held";
    ASSERT_TRUE(ends_after_button(pad, SDL_CONTROLLER_BUTTON_B, true)) << "another button pressed";
    read_key();
    EXPECT_FALSE(ends_after_button(pad, SDL_CONTROLLER_BUTTON_A, false)) << "let go";
    ASSERT_TRUE(ends_after_button(pad, SDL_CONTROLLER_BUTTON_A, true)) << "pressed again";
    read_key();
    detach_pad(pad);
}

TEST_F(SdlPlatform, CloseRequestAndQuitEndIt)
{
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_Event quit{};
    quit.type = SDL_QUIT; // what SDL makes of SIGINT and SIGTERM
    for (const SDL_Event& event : {close, quit}) {
        push(event);
        EXPECT_TRUE(key_waiting()) << "event type " << event.type;
        EXPECT_TRUE(key_waiting()) << "still waiting until it is read";
        read_key();
        EXPECT_FALSE(key_waiting());
    }
}

TEST_F(SdlPlatform, ReadsExactlyOneKeyAndLeavesTheRest)
{
    push(press(SDL_SCANCODE_X, SDLK_x));
    push(press(SDL_SCANCODE_Y, SDLK_y));
    ASSERT_TRUE(key_waiting());
    read_key();
    EXPECT_TRUE(key_waiting()) << "the second key stays for the next reader";
    read_key();
    EXPECT_FALSE(key_waiting());
}

TEST_F(SdlPlatform, ReadKeyWaitsPastEventsThatAreNotKeys)
{
    push(press(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT));
    push(key_event(SDL_KEYUP, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT));
    push(press(SDL_SCANCODE_RETURN, SDLK_RETURN));
    read_key(); // returns once it has taken the Enter
    EXPECT_FALSE(key_waiting());
}

} // namespace
