// What comes in from a terminal, told apart: keys, and the terminal's own
// answers to the queries the platform sends (which must never end the
// intro). Bytes are fed as they arrive; an answer split across reads is
// kept until its end comes.
#pragma once

#include <cstddef>
#include <string>

struct terminal_answers {
    bool device_attributes = false;          // ESC [ ? ... c: the answer that every terminal gives last
    bool sixel = false;                      // 4 among those attributes
    bool kitty_graphics = false;             // ESC _ G ... ; OK ESC \ to the query
    int cursor_reports = 0;                  // ESC [ row ; column R, one for each frame's query
    int colour_registers = 0;                // ESC [ ? 1 ; 0 ; count S: sixel's colour registers
    int window_width = 0, window_height = 0; // ESC [ 4 ; height ; width t: the text area's pixels
    int cell_width = 0, cell_height = 0;     // ESC [ 6 ; height ; width t
};

struct terminal_input {
    std::string pending; // the start of a sequence whose end has not come
    terminal_answers answers;
    bool key = false; // a key was typed
};

// Takes in the bytes read.
void take_input(terminal_input& input, const char* bytes, std::size_t count);

// A lone ESC, or the start of a sequence that never ended, once nothing has
// followed it for a while: a key (Esc itself, or Alt with a key).
void input_settled(terminal_input& input);
