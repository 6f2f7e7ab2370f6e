// The terminal as a device: its modes, taken over and put back exactly as
// they were on every way out (the end, a signal that ends the program, a
// crash, Ctrl-Z), its size, and its bytes in and out without blocking. The
// system's side is in tty_posix.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "picture_place.h"

// Whether standard input and output are both a terminal.
bool tty_present();

// Opens the terminal for output without blocking and takes over its modes:
// keys one by one without echo, the alternate screen, no cursor. False
// where the terminal cannot be set.
bool tty_take();

// What undoes the pictures, sent on every way out before the screen and
// cursor are put back.
void tty_set_leaving_text(const char* text);

// Puts the terminal back as tty_take found it; the pictures cleared, the
// cursor shown, the main screen back. Safe to call twice.
void tty_give_back();

// The size in cells and, where the terminal says, in pixels.
cell_grid tty_size();

// The signals that came since the last call: the size changed, or the
// program was stopped and resumed (the screen must be drawn afresh).
bool tty_resized();
bool tty_resumed();

// Writes what it can of the bytes without waiting: the count written, or
// -1 when the terminal is gone.
long tty_write(const char* bytes, std::size_t count);

// Waits up to the nanoseconds given, or until a key or an answer comes in or
// (when output_pending) the terminal can take more output.
void tty_wait(std::uint64_t nanoseconds, bool output_pending);

// Reads what has come in without waiting: the count, 0 for none, -1 when
// the terminal is gone.
long tty_read(char* bytes, std::size_t capacity);

// The bytes written that the terminal's device still holds, 0 where it
// cannot tell.
long tty_unsent();

// Nanoseconds of a steady clock.
std::uint64_t tty_now();
