// The module's one allocation: malloc hands out, once, the block that the
// loader took from DOS (DOS_HEAP_BYTES, set with the loader's HEAP_BYTES by
// the build).
#include <cstddef>

#include "heap.h"

std::uint8_t* heap_block;

extern "C" void* malloc(std::size_t size)
{
    if (size > DOS_HEAP_BYTES)
        return nullptr;
    void* const block = heap_block;
    heap_block = nullptr;
    return block;
}
