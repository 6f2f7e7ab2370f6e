// The SWAR form (smear_decay_swar_pass.h), the DOS build's.
#include "core/render/render.h"
#include "core/render/smear_decay_forms.h"
#include "core/render/smear_decay_swar_pass.h"

#if defined(DOS_HEAP_BYTES)
static_assert(frame_size + swar::scratch_bytes <= DOS_HEAP_BYTES, "the DOS heap holds the frame and the scratch space");
#endif

void smear_decay_swar(std::uint8_t* buffer)
{
#if defined(DOS_HEAP_BYTES)
    swar::pass(buffer, 0); // the heap has room for it, as checked above
#else
    if (swar::pass(buffer, 0) < 0)
        smear_decay_plain(buffer);
#endif
}
