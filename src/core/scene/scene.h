// The scene script: four lines of text placed by one animation parameter.
#pragma once

#include <cstdint>

// Draws the current frame's four lines into buffer; does not change the phase.
void scene_draw(std::uint8_t* buffer);

// Moves the phase on by one frame step.
void scene_advance();
