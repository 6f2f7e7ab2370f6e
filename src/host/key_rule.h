// Which keys end the intro: those that give a character, as the PC keyboard
// gives them: letters, digits, punctuation, space, Enter, Esc, Tab,
// Backspace, the function, cursor and editing keys and the keypad. Shift,
// Ctrl, Alt, the logo and menu keys, the lock keys, Print Screen and Pause
// give none. One table for every platform: keys by their USB HID usage (page
// 7), which SDL's scancodes are, and by the names browsers give them
// (KeyboardEvent.code).
#pragma once

// Whether the key at this usage gives a character.
bool usage_gives_character(int usage);

// The browsers' names of those keys, one space between them.
const char* character_key_codes();
