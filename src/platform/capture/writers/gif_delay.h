// How long each image of the GIF stays on screen.
#pragma once

#include <cstdint>

// Hundredths of a second that kept frame k (written frames 2k and 2k + 1)
// stays on screen in a GIF of frames_total written frames.
int gif_delay(std::int64_t kept, std::int64_t frames_total);
