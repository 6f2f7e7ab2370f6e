// Running DOS programs in DOSBox on a virtual X display, as a person at the
// machine would: a batch file, DOSBox's own screenshot key, a key press; and
// the two sessions that the DOSBox tests share, each run once.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "image_readers.h"

// Polls condition every 20 ms until it holds or timeout has passed.
bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// An X server of its own for the test; display is ":N" once it answers.
struct virtual_display {
    child_process server;
    std::string display;
};
bool start_virtual_display(virtual_display& result, const std::filesystem::path& log, std::string& error);

struct dosbox_setup {
    std::filesystem::path folder;   // holds dosbox.conf, the log, c/ and captures/
    std::vector<std::string> batch; // the commands run on drive C, then DOSBox exits
    bool xms = true;                // whether DOSBox offers an XMS driver
};

// Writes folder/dosbox.conf (surface output, no scaler, no sound, cycles=max,
// the captures folder) and starts DOSBox with it. Drive C is folder/c.
child_process start_dosbox(const dosbox_setup& setup, const std::string& display);

// Starts DOSBox with conf, its settings folder and log (dosbox.log) in folder.
child_process start_dosbox_with(const std::filesystem::path& conf, const std::filesystem::path& folder,
                                const std::string& display);

// The id of DOSBox's window, or "" if none appears within timeout.
std::string find_dosbox_window(const std::string& display, std::chrono::milliseconds timeout);

// Sends a key (an xdotool key name such as "ctrl+F5" or "F1") to the window.
void send_key(const std::string& display, const std::string& window, const std::string& key);

// --- The sessions -------------------------------------------------------------

// The loader's test modules each raise one of these exceptions at once.
inline constexpr int fault_vectors[] = {0, 6, 13};

// STATE.COM's four bytes.
struct dos_state {
    int mode = -1, columns = -1, waiting = -1, character = -1;
};

std::optional<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path);
std::optional<dos_state> read_state(const std::filesystem::path& path);
std::string describe(const std::optional<dos_state>& s);

// Its batch file dumps the ROM font, runs the intro once with a key already
// waiting (its standard input is a file), then once at the keyboard: DOSBox's
// screenshot key takes the picture, F1 ends the intro. STATE.COM records the
// video mode and the waiting character after each run, but only where the
// intro ended with exit code 0.
struct intro_session {
    std::string error;              // empty if the session ran through
    std::vector<std::uint8_t> font; // the ROM's 1,024 bytes
    png_contents capture;           // the screenshot of the running intro
    std::filesystem::path capture_path;
    std::optional<dos_state> after_waiting_key, before_keyboard_run, after_keyboard_run;
    std::filesystem::path folder;
};
const intro_session& session();

// Without an XMS driver, so that the loader enables A20 through port 92h.
// Nothing here needs the keyboard: the intro runs with a key waiting, then
// the loader with modules that fault at once, then the intro with too little
// memory. What they print and STATE.COM's records stay in folder/c.
struct batch_session {
    std::string error;
    std::filesystem::path folder;
};
const batch_session& session_without_xms();

// DOSBox started by intro-dos as installed (INTRO_DOS), as make dos-run
// starts it: the window and its title once the intro shows in it, a
// screenshot of it in grey levels, one byte a pixel, and what DOSBox printed
// until a key ended the intro.
struct run_settings_session {
    std::string error;
    int width = 0, height = 0;
    std::string title;
    std::vector<std::uint8_t> shot;
    std::string printed;
};
const run_settings_session& session_with_run_settings();

// Whether row y of the session's screenshot holds a pixel that is not black.
bool row_lit(const run_settings_session& s, int y);

// Rows near the top and the bottom of the window, where bars would be if the
// picture were not stretched to 4:3.
std::array<int, 2> rows_near_the_edges(const run_settings_session& s);
