// What the DOS platform hands to the module's malloc (heap.cpp).
#pragma once

#include <cstdint>

// The block that malloc hands out: the DOS_HEAP_BYTES that the loader took
// from DOS. Set by dos_main.
extern std::uint8_t* heap_block;
