#include "host/key_rule.h"

#include <string>
#include <string_view>

namespace {

// Keys at consecutive usages from first on, their names one space apart.
struct key_run {
    int first;
    std::string_view names;
};

constexpr key_run character_keys[] = {
    {0x04, "KeyA KeyB KeyC KeyD KeyE KeyF KeyG KeyH KeyI KeyJ KeyK KeyL KeyM KeyN KeyO KeyP KeyQ KeyR KeyS KeyT "
           "KeyU KeyV KeyW KeyX KeyY KeyZ"},
    {0x1e, "Digit1 Digit2 Digit3 Digit4 Digit5 Digit6 Digit7 Digit8 Digit9 Digit0"},
    // 0x32 is the key left of Enter on ISO keyboards, which browsers call
    // Backslash as well.
    {0x28, "Enter Escape Backspace Tab Space Minus Equal BracketLeft BracketRight Backslash Backslash Semicolon Quote "
           "Backquote Comma Period Slash"},
    {0x3a, "F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12"},
    {0x49, "Insert Home PageUp Delete End PageDown ArrowRight ArrowLeft ArrowDown ArrowUp"},
    // IntlBackslash is the extra key beside left Shift.
    {0x54, "NumpadDivide NumpadMultiply NumpadSubtract NumpadAdd NumpadEnter Numpad1 Numpad2 Numpad3 Numpad4 Numpad5 "
           "Numpad6 Numpad7 Numpad8 Numpad9 Numpad0 NumpadDecimal IntlBackslash"},
    {0x67, "NumpadEqual F13 F14 F15 F16 F17 F18 F19 F20 F21 F22 F23 F24"},
    {0x85, "NumpadComma"},
    {0x87, "IntlRo"}, // the Japanese keyboard's Ro and Yen keys
    {0x89, "IntlYen"},
};

constexpr int key_count(std::string_view names)
{
    int count = 1;
    for (char c : names)
        count += c == ' ';
    return count;
}

} // namespace

bool usage_gives_character(int usage)
{
    for (const key_run& run : character_keys)
        if (usage >= run.first && usage < run.first + key_count(run.names))
            return true;
    return false;
}

const char* character_key_codes()
{
    static const std::string codes = [] {
        std::string all;
        for (const key_run& run : character_keys)
            all.append(all.empty() ? "" : " ").append(run.names);
        return all;
    }();
    return codes.c_str();
}
