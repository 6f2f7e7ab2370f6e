#include "core/render/render.h"
#include "core/render/smear_decay_forms.h"

#if defined(SMEAR_DECAY_HAS_NEON)

#include "smear_decay_neon_pass.h"

#if defined(__aarch64__)

bool smear_decay_neon_supported() { return true; } // part of the architecture

#else

#include <sys/auxv.h>

// 32-bit ARM Linux: optional on ARMv7, reported by the kernel.
bool smear_decay_neon_supported() { return (getauxval(AT_HWCAP) & HWCAP_ARM_NEON) != 0; }

#endif

void smear_decay_neon(std::uint8_t* buffer) { pass<false>(buffer); }

#endif
