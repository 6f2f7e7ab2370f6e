// smear_decay() with the serial form, in place of the core's choice (the SWAR
// form on the 386): INTROSER.COM and frame_instructions_serial, which the DOS
// benchmarks set against the real program.
#include "core/render/render.h"
#include "core/render/smear_decay_forms.h"

void smear_decay(std::uint8_t* buffer) { smear_decay_serial(buffer); }
