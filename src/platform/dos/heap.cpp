// The module's allocations: malloc hands out the block that the loader took
// from DOS (DOS_HEAP_BYTES, set with the loader's HEAP_BYTES by the build)
// from its start on, and nothing is freed: the frame buffer and the
// filter's scratch space, taken once each.
#include <cstddef>

#include "heap.h"

std::uint8_t* heap_block;

namespace {
std::size_t heap_used;
}

extern "C" void* malloc(std::size_t size)
{
    if (size > DOS_HEAP_BYTES - heap_used)
        return nullptr;
    void* const block = heap_block + heap_used;
    heap_used += size;
    return block;
}
