// The few C library functions that the core and the compiler call, for the
// freestanding 32-bit module (malloc is heap.cpp's). No system header is
// included here: its declarations carry the hosted library's noexcept, which
// these lack. The 32-bit host program whose instructions stand for the
// module's (tests/platforms/frame_instructions.cpp) links these too.
#include <cstddef>

extern "C" {

void* memset(void* destination, int value, std::size_t size)
{
    void* d = destination;
    asm volatile("rep stosb" : "+D"(d), "+c"(size) : "a"(value) : "memory");
    return destination;
}

// Four bytes a step, then the rest a byte a step: each step of a string
// instruction is an instruction's time, and the filter copies rows.
void* memcpy(void* destination, const void* source, std::size_t size)
{
    void* d = destination;
    std::size_t words = size / 4;
    asm volatile("rep movsl\n\t"
                 "movl %3, %%ecx\n\t"
                 "rep movsb"
                 : "+D"(d), "+S"(source), "+c"(words)
                 : "r"(size % 4)
                 : "memory");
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
