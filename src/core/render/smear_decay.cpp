#include "core/render/render.h"
#include "core/render/smear_decay_forms.h"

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

#elif defined(INTRO_DOS)

// The DOS build's 386, where the count of instructions is the time.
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
