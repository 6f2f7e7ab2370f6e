// present_frame's copy: the frame to the display window in one string
// instruction, four bytes a step. Apart, so that the 32-bit host program
// whose instructions stand for the module's copies as the module does.
#pragma once

#include <cstdint>

#include "core/platform.h"

inline void copy_frame(void* window, const std::uint8_t* frame)
{
    std::uint32_t dwords = frame_size / 4;
    asm volatile("rep movsl" : "+S"(frame), "+D"(window), "+c"(dwords) : : "memory");
}
