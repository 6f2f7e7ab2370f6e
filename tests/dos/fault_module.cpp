// A module for the DOS loader that raises one processor exception at once, so
// that the test can see the loader report it and return to DOS. The vector is
// chosen when it is built: FAULT_VECTOR 0, 6 or 13.
#include <cstdint>

extern "C" void dos_main(void*, std::uint8_t*)
{
#if FAULT_VECTOR == 0
    asm volatile("divl %0" : : "r"(0u), "a"(1u), "d"(0u)); // divide error
#elif FAULT_VECTOR == 6
    asm volatile("ud2"); // invalid opcode
#elif FAULT_VECTOR == 13
    asm volatile("movw %w0, %%ds" : : "r"(0x1234)); // general protection: no such descriptor
#else
#error "FAULT_VECTOR must be 0, 6 or 13"
#endif
}
