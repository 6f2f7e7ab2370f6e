// The SWAR pass with its bookkeeping exposed, for the tests, the fuzz target
// and the benchmark only: the programs never link it.
#include "core/render/smear_decay_forms.h"
#include "core/render/smear_decay_swar_pass.h"

int smear_decay_swar_repairs(std::uint8_t* buffer, bool wrong_guesses)
{
    // The top bit of every guess flipped: wrong wherever it was right.
    return swar::pass(buffer, wrong_guesses ? 0x80 : 0);
}
