// The SDL platform's keyboard: which events end the intro, and that exactly one
// is taken. Runs on SDL's offscreen driver, asked for by name, so no display
// is needed; the events are put into SDL's queue as the window system would.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "core/platform.h"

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
    void TearDown() override { set_display_mode(text_mode); }
};

TEST_F(SdlPlatform, OnlyNewPressesOfCharacterKeysCount)
{
    const struct {
        const char* what;
        SDL_Event event;
        bool counts;
    } table[] = {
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
    for (const auto& row : table) {
        push(row.event);
        EXPECT_EQ(key_waiting(), row.counts) << row.what;
        if (row.counts) {
            read_key();
            EXPECT_FALSE(key_waiting()) << row.what << ": taken by read_key";
        }
    }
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
