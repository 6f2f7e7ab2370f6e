// The page's side of the platform, in page.js.
#pragma once

#include <cstdint>

extern "C" {
void page_set_mode(int graphics);
void page_show_frame(const std::uint32_t* pixels,
                     int number); // 320x200, RGBA bytes in memory order; the loop's frame number
int page_keys_waiting();
void page_take_key();
void page_wait_for_animation_frame(
    void* room, int size); // unwinds to the browser until its next animation frame, main's state in room
void page_set_character_keys(
    const char* codes); // the KeyboardEvent.code names of the keys that end it, space-separated
}
