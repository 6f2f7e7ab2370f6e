// The SSE4.1 pass with its bookkeeping exposed, for the tests, the fuzz
// target and the benchmark only: the programs never link it.
#include "core/render/smear_decay_forms.h"

#if defined(SMEAR_DECAY_HAS_SSE41) && !defined(__wasm__)

#include "smear_decay_sse41_pass.h"

int smear_decay_sse41_repairs(std::uint8_t* buffer, bool wrong_guesses)
{
    lane_rows rows{};
    return checked(buffer, rows, wrong_guesses);
}

#endif
