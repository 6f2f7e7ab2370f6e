#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "host/key_rule.h"

namespace {

// The keys by ranges of usages, as the PC keyboard's character keys lie
// there: from A to the keypad's full stop but the lock keys, Print Screen and
// Pause, and a few outside it. A name missing from a run of the table would
// shift every usage after it.
bool pc_character_key(int usage)
{
    switch (usage) {
    case 0x39: // Caps Lock
    case 0x46: // Print Screen
    case 0x47: // Scroll Lock
    case 0x48: // Pause
    case 0x53: // Num Lock
        return false;
    case 0x64: // the key beside left Shift
    case 0x67: // keypad =
    case 0x85: // keypad ,
    case 0x87: // Ro
    case 0x89: // Yen
        return true;
    default: return (usage >= 0x04 && usage <= 0x63) || (usage >= 0x68 && usage <= 0x73);
    }
}

TEST(KeyRule, UsagesThatGiveCharacters)
{
    for (int usage = 0; usage < 0x100; ++usage)
        EXPECT_EQ(usage_gives_character(usage), pc_character_key(usage)) << "usage 0x" << std::hex << usage;
}

TEST(KeyRule, BrowserNamesOfThoseKeys)
{
    std::set<std::string> names;
    std::istringstream in(character_key_codes());
    for (std::string name; in >> name;)
        names.insert(name);
    for (const char* name :
         {"KeyA",          "KeyZ",        "Digit0",      "Enter",         "Escape",  "Space",    "Backslash",
          "Slash",         "F1",          "F12",         "F24",           "ArrowUp", "PageDown", "Numpad0",
          "NumpadDecimal", "NumpadEqual", "NumpadComma", "IntlBackslash", "IntlRo",  "IntlYen"})
        EXPECT_EQ(names.count(name), 1u) << name;
    for (const char* name : {"ShiftLeft", "ControlRight", "AltLeft", "MetaLeft", "ContextMenu", "CapsLock", "NumLock",
                             "ScrollLock", "PrintScreen", "Pause", "F25", ""})
        EXPECT_EQ(names.count(name), 0u) << name;
    EXPECT_EQ(names.size(), 107u); // every key of the table, Backslash's two usages once
}

} // namespace
