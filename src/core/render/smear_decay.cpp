#include "core/render/render.h"
#include "core/render/smear_decay_forms.h"

#if defined(SMEAR_DECAY_HAS_AVX2)

using pass_routine = void (*)(std::uint8_t*);

static pass_routine fastest_pass()
{
    if (smear_decay_avx2_supported())
        return smear_decay_avx2;
    return smear_decay_sse41_supported() ? smear_decay_sse41 : smear_decay_serial;
}

void smear_decay(std::uint8_t* buffer)
{
    static const pass_routine pass = fastest_pass();
    pass(buffer);
}

#elif defined(__aarch64__)

void smear_decay(std::uint8_t* buffer) { smear_decay_neon(buffer); }

#elif defined(SMEAR_DECAY_HAS_NEON)

// 32-bit ARM: NEON where the processor has it, otherwise the SWAR form,
// which there takes fewer instructions than the serial one.
using pass_routine = void (*)(std::uint8_t*);

void smear_decay(std::uint8_t* buffer)
{
    static const pass_routine pass = smear_decay_neon_supported() ? smear_decay_neon : smear_decay_swar;
    pass(buffer);
}

#elif defined(INTRO_DOS)

// The DOS build's 386, where the count of instructions is the time.
void smear_decay(std::uint8_t* buffer) { smear_decay_swar(buffer); }

#elif defined(__wasm__)

// The SIMD form is a module of its own (smear_decay_sse41.cpp), which the
// program's loader instantiates on the program's memory where the engine
// validates SIMD; this import runs it on the scratch rows given and returns
// the chunks it repaired plus one, or 0 where there is no such module.
extern "C" int smear_decay_simd_pass(std::uint8_t* buffer, void* scratch, int wrong_guesses);

void smear_decay(std::uint8_t* buffer)
{
    alignas(16) static std::uint8_t scratch[smear_decay_simd_scratch];
    if (smear_decay_simd_pass(buffer, scratch, 0) == 0)
        smear_decay_serial(buffer);
}

#else

void smear_decay(std::uint8_t* buffer) { smear_decay_serial(buffer); }

#endif
