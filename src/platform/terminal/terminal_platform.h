// The platform of intro-term: the intro drawn in the terminal it runs in.
#pragma once

#include <string>

#include "terminal_options.h"

void configure_terminal_platform(const terminal_options& options);

// How the run went: exit status 0, or 1 with a message of one line.
struct terminal_outcome {
    int status = 0;
    std::string message;
    std::string stats; // with --stats: the frames shown and their bytes
};
terminal_outcome terminal_result();
