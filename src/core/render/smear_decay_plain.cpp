#include "core/render/render.h"
#include "core/render/smear_decay_forms.h"

// Plain form: one pass in raster order, in place. The left and upper
// neighbours already hold this pass's values, the right and lower ones the
// last pass's; the left neighbour of column 0 is column 319 of the row above.
void smear_decay_plain(std::uint8_t* buffer)
{
    for (int i = frame_width; i < frame_size - frame_width; ++i) {
        const unsigned sum = buffer[i - 1] + buffer[i + 1] + buffer[i + frame_width] + buffer[i - frame_width];
        buffer[i] = static_cast<std::uint8_t>((sum >> 2) - 8);
    }
}
