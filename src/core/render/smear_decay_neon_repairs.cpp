// The NEON pass with its bookkeeping exposed, for the tests, the fuzz target
// and the benchmark only: the programs never link it.
#include "core/render/smear_decay_forms.h"

#if defined(SMEAR_DECAY_HAS_NEON)

#include "smear_decay_neon_pass.h"

int smear_decay_neon_repairs(std::uint8_t* buffer, bool wrong_guesses)
{
    return wrong_guesses ? pass<true>(buffer) : pass<false>(buffer);
}

#endif
