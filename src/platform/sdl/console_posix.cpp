/*
 * Messages go to standard error, which points at /dev/null between hold and release.
 */
#include "console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

void leave_own_console() {}

void report_failure(const char* text) { std::fputs(text, stderr); }

int hold_library_messages()
{
    std::fflush(stderr);
    // The minimum of 3 keeps the copy off the standard descriptors, even if one is closed.
    const int held = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (held >= 0 && nowhere >= 0)
        dup2(nowhere, STDERR_FILENO);
    if (nowhere >= 0)
        close(nowhere);
    return held;
}

void release_library_messages(int held)
{
    if (held < 0)
        return;
    std::fflush(stderr);
    dup2(held, STDERR_FILENO);
    close(held);
}
