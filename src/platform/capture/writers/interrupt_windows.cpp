// Ctrl-C on Windows, which Windows handles on another thread while this one
// may be writing to the temporary file (and an open file cannot be deleted):
// the file is marked for deletion (output_file_windows.cpp), so it only has
// to end the process.
#include "interrupt.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

BOOL WINAPI end_on_interrupt(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE; // the console closing, logging off: Windows ends the process
    // At once and with the status Ctrl-C gives; the temporary file goes with
    // its handle.
    TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    return TRUE;
}

} // namespace

void remove_temporary_file_on_signal() { SetConsoleCtrlHandler(end_on_interrupt, TRUE); }
