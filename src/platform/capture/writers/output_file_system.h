// What output_file.cpp asks of the operating system, each a small function
// with one definition per system, chosen when building: output_file_posix.cpp
// or output_file_windows.cpp. Errors are errno values.
#pragma once

#include <cstddef>
#include <string>

// The characters after which the file's own name starts in a path.
extern const char path_separators[];

// The standard output's descriptor, set to pass bytes through unchanged.
int standard_output();

// 0 with fd open for writing in place where path exists and is not a regular
// file (a device, a pipe); 0 with fd -1 where it does not exist or is a
// regular file; otherwise the error (EISDIR for a directory).
int open_in_place(const std::string& path, int& fd);

// Creates a new file from name, whose last six characters, XXXXXX, are made
// unique, and opens it for writing. On POSIX it gets the permission bits of
// the regular file at path, the one it is to replace, or where there is none
// those of any new file (0666 less the umask). It is removed if the process
// is interrupted before close_and_rename or close_and_remove.
int create_temporary(const std::string& path, std::string& name, int& fd);

// Writes the temporary file through to the disk, closes it and renames it to
// path, replacing any file there, and writes the rename through as well: a
// power cut leaves the old file or the whole new one under path, never an
// empty one. When the file cannot be written through, closed or renamed, the
// temporary file is removed.
int close_and_rename(int fd, const std::string& temp_path, const std::string& path);

// Closes the temporary file and removes it.
void close_and_remove(int fd, const std::string& temp_path);

// Writes up to size bytes: how many, or -1 with errno set.
long long write_some(int fd, const void* data, std::size_t size);
