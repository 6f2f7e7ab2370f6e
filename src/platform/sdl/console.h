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
