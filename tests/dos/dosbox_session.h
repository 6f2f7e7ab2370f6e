// Running DOS programs in DOSBox on a virtual X display, as a person at the
// machine would: a batch file, DOSBox's own screenshot key, a key press.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// A child process, killed and reaped when it goes out of scope.
struct spawned_process {
    pid_t pid = -1;

    spawned_process() = default;
    explicit spawned_process(pid_t id) : pid(id) {}
    spawned_process(const spawned_process&) = delete;
    spawned_process& operator=(const spawned_process&) = delete;
    spawned_process(spawned_process&& other) noexcept : pid(other.pid) { other.pid = -1; }
    spawned_process& operator=(spawned_process&& other) noexcept;
    ~spawned_process();
};

// Starts argv[0] (searched in PATH) with extra environment entries
// ("NAME=value") and its output appended to log; pid -1 if it could not start.
spawned_process start_process(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                            const std::filesystem::path& log);

// True once the process has ended (it is then reaped and its pid cleared).
bool has_exited(spawned_process& process);

// Runs a command to its end and returns what it printed.
std::string command_output(const std::vector<std::string>& argv);

// Polls condition every 20 ms until it holds or timeout has passed.
bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// An X server of its own for the test; display is ":N" once it answers.
struct virtual_display {
    spawned_process server;
    std::string display;
};
bool start_virtual_display(virtual_display& result, const std::filesystem::path& log, std::string& error);

struct dosbox_setup {
    std::filesystem::path folder;            // holds dosbox.conf, the log, c/ and captures/
    std::vector<std::string> batch;          // the commands run on drive C, then DOSBox exits
    bool xms = true;                         // whether DOSBox offers an XMS driver
};

// Writes folder/dosbox.conf (surface output, no scaler, no sound, cycles=max,
// the captures folder) and starts DOSBox with it. Drive C is folder/c.
spawned_process start_dosbox(const dosbox_setup& setup, const std::string& display);

// The id of DOSBox's window, or "" if none appears within timeout.
std::string find_dosbox_window(const std::string& display, std::chrono::milliseconds timeout);

// Sends a key (an xdotool key name such as "ctrl+F5" or "F1") to the window.
void send_key(const std::string& display, const std::string& window, const std::string& key);
