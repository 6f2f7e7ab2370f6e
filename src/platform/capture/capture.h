// The platform of intro-capture: the intro's five operations, carried out by
// writing the presented frames to a file instead of showing them.
//   set_display_mode(graphics_mode)  opens the output
//   load_palette                     keeps the colours for the writers
//   present_frame                    runs through --skip, then writes each frame
//   key_waiting                      true once every frame is written, or on a failure
//   read_key                         takes nothing: there is no keyboard
//   set_display_mode(text_mode)      finishes the output, or removes it after a failure
#pragma once

#include <string>

#include "capture_options.h"

// Must come before run_intro().
void capture_configure(const capture_options& options, bool show_progress);

struct capture_outcome {
    int status = 0;      // the process's exit status
    std::string message; // one line for standard error, empty on success
};

// After run_intro() has returned.
capture_outcome capture_result();
