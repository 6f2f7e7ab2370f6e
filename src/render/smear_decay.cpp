#include "render.h"
#include "smear_decay_forms.h"

#if defined(SMEAR_DECAY_HAS_AVX2)

using pass_routine = void (*)(std::uint8_t*);

static pass_routine fastest_pass()
{
    return smear_decay_avx2_supported() ? smear_decay_avx2 : smear_decay_serial;
}

void smear_decay(std::uint8_t* buffer)
{
    static const pass_routine pass = fastest_pass();
    pass(buffer);
}

#elif defined(__i386__) && !defined(INTRO_FILTER_SERIAL)

// The DOS build's 386, where the count of instructions is the time.
// INTRO_FILTER_SERIAL keeps the serial form, to compare the two.
void smear_decay(std::uint8_t* buffer)
{
    smear_decay_swar(buffer);
}

#else

void smear_decay(std::uint8_t* buffer)
{
    smear_decay_serial(buffer);
}

#endif
