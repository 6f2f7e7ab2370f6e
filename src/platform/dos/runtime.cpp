// The few C library functions that the core and the compiler call, for the
// freestanding 32-bit module. No system header is included here: its
// declarations carry the hosted library's noexcept, which these lack.
#include <cstddef>

#include "runtime.h"

std::uint8_t* heap_block;
constexpr std::size_t heap_size = 64000; // loader.asm's HEAP_PARAGRAPHS

extern "C" {

// The intro's one allocation.
void* malloc(std::size_t size)
{
    if (size > heap_size)
        return nullptr;
    void* const block = heap_block;
    heap_block = nullptr;
    return block;
}

void* memset(void* destination, int value, std::size_t size)
{
    void* d = destination;
    asm volatile("rep stosb" : "+D"(d), "+c"(size) : "a"(value) : "memory");
    return destination;
}

void* memcpy(void* destination, const void* source, std::size_t size)
{
    void* d = destination;
    asm volatile("rep movsb" : "+D"(d), "+S"(source), "+c"(size) : : "memory");
    return destination;
}

// The x87's own sine, rounded to double on the way out, as a double result
// would be.
double sin(double x)
{
    double result;
    asm("fldl %1\n\tfsin\n\tfstpl %0" : "=m"(result) : "m"(x));
    return result;
}

} // extern "C"
