#include "core/render/render.h"
#include "core/render/smear_decay_forms.h"

#if defined(SMEAR_DECAY_HAS_AVX2)

#include "smear_decay_avx2_pass.h"

bool smear_decay_avx2_supported()
{
    __builtin_cpu_init(); // in case this runs before the constructors that would do it
    return __builtin_cpu_supports("avx2");
}

void smear_decay_avx2(std::uint8_t* buffer) { pass<false>(buffer); }

#endif
