// The exact frame rate: the original display's dot clock, 25.175 MHz, over
// its 800 x 449 dots a frame.
#pragma once

inline constexpr int frame_rate_numerator = 125875;
inline constexpr int frame_rate_denominator = 1796;
