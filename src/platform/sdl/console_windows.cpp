#include "console.h"

#include <cstdio>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

bool console_left = false;

} // namespace

void leave_own_console()
{
    // Windows made the console for this process alone when nothing else is
    // attached to it: no Command Prompt started it. Standard error sent to a
    // file or a pipe keeps the messages.
    DWORD processes[2];
    DWORD mode = 0;
    if (GetConsoleProcessList(processes, 2) != 1 || GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) == 0)
        return;
    FreeConsole();
    console_left = true;
}

void report_failure(const char* text)
{
    // Without a console and with standard error nowhere, as intro.scr is
    // when Windows starts it, the box is the one place that is read.
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (console_left || error == nullptr || error == INVALID_HANDLE_VALUE)
        MessageBoxA(nullptr, text, "intro", MB_OK | MB_ICONERROR);
    else
        std::fputs(text, stderr);
}

int hold_library_messages() { return -1; }

void release_library_messages(int) {}
