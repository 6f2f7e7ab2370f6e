// What the DOS platform hands to the module's C library functions
// (runtime.cpp).
#pragma once

#include <cstdint>

// The block that malloc hands out, once: the 64,000 bytes that the loader
// took from DOS. Set by dos_main.
extern std::uint8_t* heap_block;
