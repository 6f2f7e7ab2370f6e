// Running a program as a child process of a test: its standard output and
// error collected, or either one on a terminal of the test's own or appended
// to a log file. The one way the C++ tests start programs.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

struct child_io {
    bool stdout_on_terminal = false;
    bool stderr_on_terminal = false;
    unsigned short terminal_columns = 0;    // the terminal's width; 0, as a new one has, tells none
    std::filesystem::path stdout_log{};     // if set, standard output is appended to this file
    std::filesystem::path stderr_log{};     // likewise standard error; it may be the same file
    std::vector<std::string> environment{}; // "NAME=value" entries put over the test's own
};

// A child that is still running when this goes out of scope is asked to end
// (SIGTERM, so that an X server removes its lock and socket), killed if it
// does not within a few seconds, and reaped.
struct child_process {
    pid_t pid = -1;
    int out = -1;      // pipe from its standard output, unless on the terminal or in a log
    int err = -1;      // pipe from its standard error, likewise
    int terminal = -1; // the terminal's master side, if it has one
    int terminal_slave = -1;

    child_process() = default;
    child_process(child_process&& other) noexcept;
    child_process& operator=(child_process&& other) noexcept;
    ~child_process();
};

struct child_result {
    int status = -1;      // exit status, or -1 when a signal ended it
    int signal = 0;       // the signal that ended it
    std::string out;      // standard output
    std::string err;      // standard error
    std::string terminal; // what it wrote to the terminal
};

// Starts program (searched in PATH unless it holds a slash) with arguments in
// directory, standard input from /dev/null.
child_process start_child(const std::string& program, const std::vector<std::string>& arguments,
                          const std::filesystem::path& directory, child_io io = {});

// Whether the child has ended, or ends within limit; it is left to be
// finished. A limit of 0 only looks.
bool child_ends_within(const child_process& child, std::chrono::seconds limit);

// Reads everything the child writes until it ends, and waits for it.
child_result finish_child(child_process& child);

inline child_result run_child(const std::string& program, const std::vector<std::string>& arguments,
                              const std::filesystem::path& directory, child_io io = {})
{
    child_process child = start_child(program, arguments, directory, io);
    return finish_child(child);
}

// A fresh empty directory, removed with everything in it at the end of the scope.
struct scratch_directory {
    std::filesystem::path path;
    scratch_directory();
    ~scratch_directory();
    scratch_directory(const scratch_directory&) = delete;
    scratch_directory& operator=(const scratch_directory&) = delete;
};

// The names in directory, sorted.
std::vector<std::string> names_in(const std::filesystem::path& directory);
