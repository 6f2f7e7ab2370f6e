#include "dosbox_session.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "core/render/render.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// What xdotool prints, run on display.
std::string xdotool(const std::string& display, const std::vector<std::string>& arguments)
{
    child_io io;
    io.environment = {"DISPLAY=" + display};
    return run_child("xdotool", arguments, fs::current_path(), io).out;
}

} // namespace

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool start_virtual_display(virtual_display& result, const fs::path& log, std::string& error)
{
    // Xvfb picks a free display number itself and writes it to its standard
    // output once it accepts clients. Without -noreset it would reset whenever
    // its last client leaves, and refuse connections meanwhile: DOSBox's SDL
    // opens the display, closes it and opens it again at once.
    child_io io;
    io.stderr_log = log;
    try {
        result.server =
            start_child("Xvfb", {"-displayfd", "1", "-noreset", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                        fs::current_path(), io);
    } catch (const std::exception& e) {
        error = std::string("cannot start Xvfb: ") + e.what();
        return false;
    }

    std::string number;
    pollfd reader{result.server.out, POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        if (poll(&reader, 1, 100) <= 0)
            continue;
        char chunk[32];
        const ssize_t n = read(result.server.out, chunk, sizeof chunk);
        if (n <= 0)
            break;
        number.append(chunk, static_cast<std::size_t>(n));
    }
    if (number.find('\n') == std::string::npos) {
        error = "Xvfb did not start; see " + log.string();
        return false;
    }
    result.display = ":" + number.substr(0, number.find('\n'));
    return true;
}

child_process start_dosbox(const dosbox_setup& setup, const std::string& display)
{
    const fs::path conf = setup.folder / "dosbox.conf";
    std::ofstream out(conf);
    out << "[sdl]\noutput=surface\nfullscreen=false\n"
        << "[render]\nscaler=none\nframeskip=0\n"
        << "[cpu]\ncore=auto\ncycles=max\n"
        << "[dosbox]\ncaptures=" << (setup.folder / "captures").string() << "\n"
        << "[mixer]\nnosound=true\n"
        << "[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n"
        << "[sblaster]\nsbtype=none\n[gus]\ngus=false\n[midi]\nmpu401=none\n"
        << "[joystick]\njoysticktype=none\n"
        << "[dos]\nxms=" << (setup.xms ? "true" : "false") << "\nems=false\numb=" << (setup.xms ? "true" : "false")
        << "\n"
        << "[autoexec]\n"
        << "mount c \"" << (setup.folder / "c").string() << "\"\n"
        << "c:\n";
    for (const std::string& line : setup.batch)
        out << line << "\n";
    out << "exit\n";
    out.close();

    return start_dosbox_with(conf, setup.folder, display);
}

child_process start_dosbox_with(const fs::path& conf, const fs::path& folder, const std::string& display)
{
    // HOME keeps DOSBox's own settings folder inside the test's folder.
    child_io io;
    io.stdout_log = io.stderr_log = folder / "dosbox.log";
    io.environment = {"DISPLAY=" + display, "HOME=" + folder.string(), "SDL_AUDIODRIVER=dummy"};
    return start_child("dosbox", {"-conf", conf.string()}, folder, io);
}

std::string find_dosbox_window(const std::string& display, std::chrono::milliseconds timeout)
{
    std::string window;
    wait_until(
        [&] {
            const std::string found = xdotool(display, {"search", "--class", "dosbox"});
            window = found.substr(0, found.find('\n'));
            return !window.empty();
        },
        timeout);
    return window;
}

void send_key(const std::string& display, const std::string& window, const std::string& key)
{
    xdotool(display, {"key", "--window", window, key});
}

// --- The sessions -------------------------------------------------------------

std::optional<std::vector<std::uint8_t>> read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::optional<dos_state> read_state(const fs::path& path)
{
    const auto bytes = read_file(path);
    if (!bytes || bytes->size() != 4)
        return std::nullopt;
    return dos_state{(*bytes)[0], (*bytes)[1], (*bytes)[2], (*bytes)[3]};
}

std::string describe(const std::optional<dos_state>& s)
{
    if (!s)
        return "no state recorded (the batch did not go on, or the intro's exit code was not 0)";
    std::ostringstream out;
    out << std::hex << "mode " << s->mode << "h, " << std::dec << s->columns << " columns, "
        << (s->waiting == 0xff ? "a character waiting: " + std::to_string(s->character) : "no character waiting");
    return out.str();
}

namespace {

fs::path fresh_folder(const std::string& session_name)
{
    const fs::path folder = fs::path(DOSBOX_WORK) / session_name;
    fs::remove_all(folder);
    fs::create_directories(folder / "c");
    fs::create_directories(folder / "captures");
    for (const fs::path program : {INTRO_COM, FONTDUMP_COM, STATE_COM})
        fs::copy_file(program, folder / "c" / program.filename());
    for (const int vector : fault_vectors) {
        const std::string name = "FAULT" + std::to_string(vector) + ".COM";
        fs::copy_file(fs::path(FAULT_COMS) / name, folder / "c" / name);
    }
    std::ofstream(folder / "c" / "KEY.TXT") << 'k';
    return folder;
}

std::vector<fs::path> captures_in(const fs::path& folder)
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".png")
            found.push_back(entry.path());
    return found;
}

// Screenshots until one shows a presented frame: one can come before the
// intro has set its mode or copied its first frame. The first is taken after
// the intro has had a few seconds to run, so that the frames it shows depend
// on hundreds of steps of the scene and the filter; any frame number will do.
bool take_screenshot(const std::string& display, const std::string& window, intro_session& s)
{
    const fs::path captures = s.folder / "captures";
    std::this_thread::sleep_for(3s);
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::size_t before = captures_in(captures).size();
        send_key(display, window, "ctrl+F5");
        if (!wait_until([&] { return captures_in(captures).size() > before; }, 10s))
            continue;
        fs::path newest;
        for (const fs::path& p : captures_in(captures))
            if (newest.empty() || fs::last_write_time(p) >= fs::last_write_time(newest))
                newest = p;
        // DOSBox may still be writing it.
        png_contents shot;
        if (!wait_until([&] { return (shot = read_png(newest.string())).ok; }, 10s)) {
            s.error = newest.string() + " is no PNG file";
            return false;
        }
        if (shot.width == frame_width && shot.height == frame_height && !shot.pixels.empty() && shot.pixels[0] != 0) {
            s.capture = std::move(shot);
            s.capture_path = newest;
            return true;
        }
    }
    s.error = "no screenshot of the running intro within a minute";
    return false;
}

intro_session run_intro_session()
{
    intro_session s;
    s.folder = fresh_folder("intro");
    virtual_display x;
    if (!start_virtual_display(x, s.folder / "xvfb.log", s.error))
        return s;

    const dosbox_setup setup{s.folder,
                             {"@echo off", "FONTDUMP FONT.BIN", "INTRO < KEY.TXT",
                              "if not errorlevel 1 STATE WAITING.BIN", "STATE READY.BIN", "INTRO",
                              "if not errorlevel 1 STATE AFTER.BIN"},
                             true};
    child_process dosbox = start_dosbox(setup, x.display);
    const fs::path c = s.folder / "c";
    const fs::path log = s.folder / "dosbox.log";
    if (!wait_until([&] { return fs::exists(c / "READY.BIN") || child_ends_within(dosbox, 0s); }, 120s) ||
        !fs::exists(c / "READY.BIN")) {
        s.error = "the batch file did not reach the intro's run at the keyboard (display " + x.display + "); see " +
                  log.string();
        return s;
    }
    const std::string window = find_dosbox_window(x.display, 60s);
    if (window.empty()) {
        s.error = "no DOSBox window";
        return s;
    }
    if (!take_screenshot(x.display, window, s))
        return s;

    // F1 comes as two characters, 0 and its scan code 3Bh: the intro takes the
    // first and leaves the second for STATE.COM.
    send_key(x.display, window, "F1");
    if (!child_ends_within(dosbox, 60s)) {
        s.error = "DOSBox did not finish the batch file after the key; see " + log.string();
        return s;
    }
    s.font = read_file(c / "FONT.BIN").value_or(std::vector<std::uint8_t>{});
    s.after_waiting_key = read_state(c / "WAITING.BIN");
    s.before_keyboard_run = read_state(c / "READY.BIN");
    s.after_keyboard_run = read_state(c / "AFTER.BIN");
    return s;
}

batch_session run_batch_session()
{
    batch_session s;
    s.folder = fresh_folder("without-xms");
    virtual_display x;
    if (!start_virtual_display(x, s.folder / "xvfb.log", s.error))
        return s;
    std::vector<std::string> batch = {"@echo off", "INTRO < KEY.TXT", "if not errorlevel 1 STATE WAITING.BIN"};
    for (const int vector : fault_vectors) {
        const std::string name = "FAULT" + std::to_string(vector);
        batch.push_back(name + " > " + name + ".TXT");
        batch.push_back("if errorlevel 2 if not errorlevel 3 STATE " + name + ".BIN");
    }
    // LOADFIX holds all but about 32 KB of conventional memory while the
    // intro runs: enough for INTRO.COM, too little for the heap block. (It
    // does not hand on the exit code.)
    batch.push_back("LOADFIX -600 INTRO < KEY.TXT > NOMEMORY.TXT");
    child_process dosbox = start_dosbox({s.folder, batch, false}, x.display);
    if (!child_ends_within(dosbox, 120s))
        s.error = "DOSBox did not finish the batch file; see " + (s.folder / "dosbox.log").string();
    return s;
}

// The window's size from xdotool's "WIDTH=640" and "HEIGHT=480" lines.
void window_size(const std::string& display, const std::string& window, int& width, int& height)
{
    std::istringstream lines(xdotool(display, {"getwindowgeometry", "--shell", window}));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("WIDTH=", 0) == 0)
            width = std::stoi(line.substr(6));
        if (line.rfind("HEIGHT=", 0) == 0)
            height = std::stoi(line.substr(7));
    }
}

run_settings_session run_with_run_settings()
{
    run_settings_session s;
    const fs::path folder = fs::path(DOSBOX_WORK) / "run-settings";
    fs::remove_all(folder);
    fs::create_directories(folder);
    virtual_display x;
    if (!start_virtual_display(x, folder / "xvfb.log", s.error))
        return s;
    // Nothing of the sound's settings from here: intro-dos brings its own.
    child_io io;
    io.stdout_log = io.stderr_log = folder / "dosbox.log";
    io.environment = {"DISPLAY=" + x.display, "HOME=" + folder.string()};
    child_process dosbox = start_child(INTRO_DOS, {}, folder, io);
    // Until the intro runs (DOSBox's window title names the program) and the
    // window's middle row shows it, which it does whether or not the picture
    // fills the window. DOSBox makes its window anew when it sets up OpenGL,
    // so it is looked up each time; import would wait for ever on a window
    // that has gone.
    const fs::path shot = folder / "shot.gray";
    std::string window;
    const auto intro_shows = [&] {
        window = find_dosbox_window(x.display, 10s);
        if (window.empty())
            return false;
        s.title = xdotool(x.display, {"getwindowname", window});
        if (s.title.find("INTRO") == std::string::npos)
            return false;
        window_size(x.display, window, s.width, s.height);
        child_io quiet;
        quiet.environment = {"DISPLAY=" + x.display};
        run_child("timeout", {"10", "import", "-window", window, "-depth", "8", "gray:" + shot.string()}, folder,
                  quiet);
        s.shot = read_file(shot).value_or(std::vector<std::uint8_t>{});
        return s.width > 0 && s.height > 0 && s.shot.size() == static_cast<std::size_t>(s.width) * s.height &&
               row_lit(s, s.height / 2);
    };
    if (!wait_until(intro_shows, 60s)) {
        s.error = "the intro did not show in DOSBox's window; see " + (folder / "dosbox.log").string();
        return s;
    }
    // On a loaded machine a shot can catch the window half painted: its middle
    // row lit and its top one not yet. The picture gets a few seconds more
    // shots to reach both edges; whether it did is the test's to say, from the
    // last shot that showed the intro.
    const auto reaches_the_edges = [&] {
        return std::ranges::all_of(rows_near_the_edges(s), [&](int y) { return row_lit(s, y); });
    };
    wait_until(
        [&] {
            if (reaches_the_edges())
                return true;
            const run_settings_session shown = s;
            if (!intro_shows())
                s = shown;
            return false;
        },
        5s);
    send_key(x.display, window, "space");
    if (!child_ends_within(dosbox, 60s)) {
        s.error = "DOSBox did not end after the key (its window " + std::to_string(s.width) + "x" +
                  std::to_string(s.height) + ")";
        return s;
    }
    const auto printed = read_file(folder / "dosbox.log").value_or(std::vector<std::uint8_t>{});
    s.printed.assign(printed.begin(), printed.end());
    return s;
}

} // namespace

bool row_lit(const run_settings_session& s, int y)
{
    const auto row = s.shot.begin() + static_cast<std::ptrdiff_t>(y) * s.width;
    return std::any_of(row, row + s.width, [](std::uint8_t v) { return v != 0; });
}

std::array<int, 2> rows_near_the_edges(const run_settings_session& s) { return {5, s.height - 10}; }

const run_settings_session& session_with_run_settings()
{
    static const run_settings_session s = run_with_run_settings();
    return s;
}

const intro_session& session()
{
    static const intro_session s = run_intro_session();
    return s;
}

const batch_session& session_without_xms()
{
    static const batch_session s = run_batch_session();
    return s;
}
