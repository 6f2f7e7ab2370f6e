#include "core/render/render.h"
#include "core/render/smear_decay_forms.h"

#if defined(SMEAR_DECAY_HAS_SSE41)

#include "smear_decay_sse41_pass.h"

#if defined(__wasm__)

// The SIMD module's one export; scratch is smear_decay_simd_scratch bytes,
// aligned to 16.
extern "C" __attribute__((export_name("pass"))) int smear_decay_simd_module_pass(std::uint8_t* buffer, void* scratch,
                                                                                 int wrong_guesses)
{
    static_assert(sizeof(lane_rows) <= smear_decay_simd_scratch);
    return checked(buffer, *static_cast<lane_rows*>(scratch), wrong_guesses != 0);
}

#else

bool smear_decay_sse41_supported()
{
    __builtin_cpu_init(); // in case this runs before the constructors that would do it
    return __builtin_cpu_supports("sse4.1");
}

void smear_decay_sse41(std::uint8_t* buffer)
{
    lane_rows rows{};
    checked(buffer, rows, false);
}

#endif

#endif
