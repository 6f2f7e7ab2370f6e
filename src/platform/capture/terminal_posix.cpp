/*
 * Asks the descriptor itself; a failed ioctl, as on a pipe, gives 0 columns.
 */
#include "terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

bool is_terminal(int fd) { return isatty(fd) != 0; }

int terminal_columns(int fd)
{
    winsize size{};
    return ioctl(fd, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}
