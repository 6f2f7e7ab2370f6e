// What the progress line and the refusals need to know of a terminal. The
// system's side is in terminal_posix.cpp and terminal_windows.cpp.
#pragma once

// Whether fd is a terminal: on Windows a console, which NUL is not, though
// the C library's isatty() says so of every character device.
bool is_terminal(int fd);

// Columns of the terminal at fd: its own width, else the COLUMNS variable's,
// else 80 (terminal.cpp).
int terminal_width(int fd);

// Columns of the terminal at fd, or 0 where it does not tell.
int terminal_columns(int fd);
