// An image in the kitty graphics protocol, written here rather than by
// chafa: chafa sends each frame as a new image of 4 bytes a pixel,
// uncompressed (3.7 MB a frame at 960x720), and the terminal keeps them all.
// This one is 3 bytes a pixel, deflated, and replaces the image before it.
#pragma once

#include <cstdint>
#include <string>

// Appends the commands that show rgb (width x height pixels, red, green and
// blue a byte each) over columns x rows cells from the cursor, in place of
// the image shown before, the cursor left where it is. False where zlib
// fails, with nothing appended.
bool append_kitty_image(const std::uint8_t* rgb, int width, int height, int columns, int rows, std::string& out);
