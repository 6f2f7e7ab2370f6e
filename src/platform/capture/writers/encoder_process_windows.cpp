// On Windows intro-capture does not run ffmpeg itself: its temporary file is
// deleted on close and shared with no writer, so that another process could
// not write it, and this build has not been tried with ffmpeg under Windows.
// The y4m stream, with the exact rate, can be piped into ffmpeg instead.
#include <cerrno>

#include "encoder_process.h"

int encoder_start(encoder_process&, const std::string&, const std::vector<std::string>&, int) { return ENOSYS; }

int encoder_wait(encoder_process&, std::string& line)
{
    line.clear();
    return 0;
}

void encoder_stop(encoder_process&) {}
