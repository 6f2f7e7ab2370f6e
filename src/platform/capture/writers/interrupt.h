// What an interrupt leaves behind. On POSIX systems SIGINT, SIGTERM and
// SIGHUP end the encoder, if one runs, and remove the temporary file being
// written, if any, and then end the process as the signal would have
// (interrupt_posix.cpp). On Windows Ctrl-C and Ctrl-Break end it with the
// status they give, and the temporary file goes with its handle
// (interrupt_windows.cpp, output_file_windows.cpp).
#pragma once

#include <string>

// From now on.
void remove_temporary_file_on_signal();

// POSIX only, for output_file_posix.cpp: name copied where the handler finds
// it, and that copy, for mkostemp to complete in place, so that no moment
// passes between the file's creation and the handler knowing of it; nullptr
// where the name is too long.
char* remove_on_signal(const std::string& name);

// POSIX only: the file was renamed or removed, and the handler leaves it.
void keep_on_signal();

// POSIX only, for encoder_process_posix.cpp: the child process that the
// handler kills, and waits for, before it removes the temporary file, which
// that process writes; -1 for none.
void end_process_on_signal(long long id);
