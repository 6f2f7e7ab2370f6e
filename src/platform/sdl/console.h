// Where intro's messages reach the person who started it. From a terminal or
// a Command Prompt they are lines on standard error. On Windows, intro started
// with a double click gets a console window of its own, which would stand
// behind the picture and close with it unread: intro lets go of it, and says
// why it cannot start in a message box instead. One definition per system:
// console_posix.cpp, console_windows.cpp.
#pragma once

// Lets go of a console that was made for this process alone; elsewhere nothing.
void leave_own_console();

// Shows text, one or more lines each ending in a newline, as a failure.
void report_failure(const char* text);

// Standard error out of the way of what libraries print as SDL starts them, and
// back; -1 where nothing was moved. libdecor, where SDL draws a Wayland
// window's frame with it, says in two lines that it found no plugins.
int hold_library_messages();
void release_library_messages(int held);
