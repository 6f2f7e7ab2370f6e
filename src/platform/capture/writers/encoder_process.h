// The video encoder, the ffmpeg program, run as a child process that reads
// the frames from a pipe. What this asks of the operating system is in a
// file per system: encoder_process_posix.cpp, encoder_process_windows.cpp.
// Errors are errno values.
#pragma once

#include <string>
#include <vector>

struct encoder_process {
    long long id = -1; // the process; -1 when none is running
    int input = -1;    // the pipe to its standard input, which the caller writes and closes
    int messages = -1; // a file without a name that collects its standard error
};

// Starts program, looked up in PATH when its name has no folder, with
// arguments; its standard output goes to output, or nowhere when that is -1.
// From here on an interrupting signal ends it before removing the temporary
// file (output_file.h). ENOSYS where the system cannot run it.
int encoder_start(encoder_process& process, const std::string& program, const std::vector<std::string>& arguments,
                  int output);

// Waits for it to end after its input was closed: its exit status, or the
// negated number of the signal that ended it; line holds the last line it
// wrote on standard error, if any.
int encoder_wait(encoder_process& process, std::string& line);

// Ends it at once, and waits for that.
void encoder_stop(encoder_process& process);
