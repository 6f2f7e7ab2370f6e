// A sixel image of our own, in the palette's own colours: each colour is a
// register, the number of the first index that has it, defined once in the
// image as the whole percentages nearest that entry's 6-bit levels. An
// encoder that builds its own palette for each image (chafa's) puts the
// colours a few units off the ramp.
#pragma once

#include <cstdint>
#include <string>

#include "picture_place.h"

// Appends the image that shows frame (320x200 palette indices; rgb: 256
// entries of red, green and blue, from 6-bit levels) at place: place.width
// by place.height pixels, the frame enlarged to 320x240 times place.scale
// (whole pixels across, rows repeated 6 for every 5 down) from inner_x,
// inner_y, black around it. Black is left to the image's background, which
// the terminal fills.
void append_sixel_image(const std::uint8_t* frame, const std::uint8_t* rgb, const picture_place& place,
                        std::string& out);

// The percentage (0..100) nearest to a 6-bit level (0..63).
constexpr int sixel_percent(int level) { return (level * 100 + 31) / 63; }
