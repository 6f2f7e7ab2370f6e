// A frame of palette indices turned into the bytes that show it in a
// terminal. picture_encoder_chafa.cpp is the program's; the tests link
// their own, which keeps the frames it is given.
#pragma once

#include <cstdint>
#include <string>

#include "picture_place.h"

enum class picture_form { sixel, kitty, symbols_truecolor, symbols_256 };

// Made ready for pictures of this form and place (again after a resize).
void encoder_prepare(picture_form form, const picture_place& place);

// The bytes that draw frame (64,000 indices, through rgb: 256 entries of
// red, green and blue) at the place prepared, from its top-left cell on,
// appended to out. frame_number counts the frames the core presented.
void encode_picture(const std::uint8_t* frame, const std::uint8_t* rgb, std::int64_t frame_number, std::string& out);

// What undoes the pictures of the form on the way out: the text the
// terminal is sent before its screen is put back.
const char* encoder_leaving_text(picture_form form);
