// Every form of the pass but the plain one, which they are all checked
// against, with whether this processor runs it: the one list that the tests,
// the fuzz target and the benchmarks go through, natively and in the 32-bit
// build of the DOS module's forms. Who includes it links render_checks.
#pragma once

#include "core/render/smear_decay_forms.h"

struct smear_decay_form {
    const char* name;
    void (*pass)(std::uint8_t*);
    bool (*runs_here)();
};

inline bool smear_decay_runs_everywhere() { return true; }

#if defined(SMEAR_DECAY_HAS_AVX2)
// Every chunk enters its columns from a wrong byte, so every one is repaired.
inline void smear_decay_avx2_every_guess_wrong(std::uint8_t* buffer) { smear_decay_avx2_repairs(buffer, true); }

inline void smear_decay_sse41_every_guess_wrong(std::uint8_t* buffer) { smear_decay_sse41_repairs(buffer, true); }
#endif

#if defined(SMEAR_DECAY_HAS_NEON)
inline void smear_decay_neon_every_guess_wrong(std::uint8_t* buffer) { smear_decay_neon_repairs(buffer, true); }
#endif

// Every band's second and third rows start from a wrong byte, all but by
// chance, and are repaired.
inline void smear_decay_swar_every_guess_wrong(std::uint8_t* buffer) { smear_decay_swar_repairs(buffer, true); }

inline constexpr smear_decay_form smear_decay_forms[] = {
    {"serial", smear_decay_serial, smear_decay_runs_everywhere},
    {"swar", smear_decay_swar, smear_decay_runs_everywhere},
    {"swar_every_guess_wrong", smear_decay_swar_every_guess_wrong, smear_decay_runs_everywhere},
#if defined(SMEAR_DECAY_HAS_AVX2)
    {"avx2", smear_decay_avx2, smear_decay_avx2_supported},
    {"avx2_every_guess_wrong", smear_decay_avx2_every_guess_wrong, smear_decay_avx2_supported},
    {"sse41", smear_decay_sse41, smear_decay_sse41_supported},
    {"sse41_every_guess_wrong", smear_decay_sse41_every_guess_wrong, smear_decay_sse41_supported},
#endif
#if defined(SMEAR_DECAY_HAS_NEON)
    {"neon", smear_decay_neon, smear_decay_neon_supported},
    {"neon_every_guess_wrong", smear_decay_neon_every_guess_wrong, smear_decay_neon_supported},
#endif
};
