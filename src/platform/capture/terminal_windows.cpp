/*
 * Puts its questions to the console behind a C library descriptor.
 */
#include "terminal.h"

#include <io.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

} // namespace

bool is_terminal(int fd)
{
    DWORD mode = 0;
    return GetConsoleMode(handle_of(fd), &mode) != 0;
}

int terminal_columns(int fd)
{
    CONSOLE_SCREEN_BUFFER_INFO console;
    if (GetConsoleScreenBufferInfo(handle_of(fd), &console) == 0)
        return 0;
    // Right is the window's last column, itself included, so 0 to 119 makes 120.
    return console.srWindow.Right - console.srWindow.Left + 1;
}
