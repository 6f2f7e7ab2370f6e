/*
 * Settles on a line width that is always positive.
 */
#include "terminal.h"

#include <cstdlib>

int terminal_width(int fd)
{
    if (const int columns = terminal_columns(fd); columns > 0)
        return columns;
    const char* variable = std::getenv("COLUMNS");
    // Text that is no number reads as 0 and so gives 80.
    const int columns = variable == nullptr ? 0 : std::atoi(variable);
    return columns > 0 ? columns : 80;
}
