// The platform of intro-capture: the intro's five operations, carried out by
// writing the presented frames to a file instead of showing them
// (capture_platform.cpp says how each does it). The program sets it up,
// runs the intro and asks how it went.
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
