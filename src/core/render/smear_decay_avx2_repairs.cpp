// The AVX2 pass with its bookkeeping exposed, for the tests, the fuzz target
// and the benchmark only: the programs never link it.
#include "core/render/smear_decay_forms.h"

#if defined(SMEAR_DECAY_HAS_AVX2)

#include "smear_decay_avx2_pass.h"

int smear_decay_avx2_repairs(std::uint8_t* buffer, bool wrong_guesses)
{
    return wrong_guesses ? pass<true>(buffer) : pass<false>(buffer);
}

#endif
