#include "dosbox_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <thread>

extern char** environ;

namespace {

std::vector<char*> c_strings(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// The caller's environment with the given entries put over it.
std::vector<std::string> environment_with(const std::vector<std::string>& extra)
{
    std::vector<std::string> result;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool overridden = false;
        for (const std::string& x : extra)
            overridden = overridden || x.compare(0, name.size(), name) == 0;
        if (!overridden)
            result.push_back(entry);
    }
    result.insert(result.end(), extra.begin(), extra.end());
    return result;
}

pid_t spawn(std::vector<std::string> argv, std::vector<std::string> environment,
            posix_spawn_file_actions_t* actions)
{
    std::vector<char*> args = c_strings(argv);
    std::vector<char*> env = c_strings(environment);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], actions, nullptr, args.data(), env.data()) != 0)
        return -1;
    return pid;
}

} // namespace

spawned_process& spawned_process::operator=(spawned_process&& other) noexcept
{
    if (this != &other) {
        spawned_process gone{pid};
        pid = other.pid;
        other.pid = -1;
    }
    return *this;
}

spawned_process::~spawned_process()
{
    if (pid <= 0)
        return;
    // Asked first, so that Xvfb removes its lock and socket; forced if it
    // does not end within a few seconds.
    kill(pid, SIGTERM);
    const bool ended = wait_until([&] { return waitpid(pid, nullptr, WNOHANG) == pid; }, std::chrono::seconds(5));
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

spawned_process start_process(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                            const std::filesystem::path& log)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const pid_t pid = spawn(argv, environment_with(environment), &actions);
    posix_spawn_file_actions_destroy(&actions);
    return spawned_process{pid};
}

bool has_exited(spawned_process& process)
{
    if (process.pid <= 0)
        return true;
    if (waitpid(process.pid, nullptr, WNOHANG) != process.pid)
        return false;
    process.pid = -1;
    return true;
}

std::string command_output(const std::vector<std::string>& argv)
{
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);
    const pid_t pid = spawn(argv, environment_with({}), &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_ends[1]);
    std::string output;
    char chunk[256];
    for (ssize_t n; (n = read(pipe_ends[0], chunk, sizeof chunk)) > 0;)
        output.append(chunk, static_cast<std::size_t>(n));
    close(pipe_ends[0]);
    if (pid > 0)
        waitpid(pid, nullptr, 0);
    return output;
}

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

bool start_virtual_display(virtual_display& result, const std::filesystem::path& log, std::string& error)
{
    // Xvfb picks a free display number itself and writes it to the pipe once
    // it accepts clients. Without -noreset it would reset whenever its last
    // client leaves, and refuse connections meanwhile: DOSBox's SDL opens the
    // display, closes it and opens it again at once.
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) {
        error = "pipe: " + std::string(std::strerror(errno));
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 3);
    const pid_t pid = spawn({"Xvfb", "-displayfd", "3", "-noreset", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                            environment_with({}), &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_ends[1]);
    result.server = spawned_process{pid};
    if (pid <= 0) {
        close(pipe_ends[0]);
        error = "cannot start Xvfb";
        return false;
    }

    std::string number;
    pollfd reader{pipe_ends[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        if (poll(&reader, 1, 100) <= 0)
            continue;
        char chunk[32];
        const ssize_t n = read(pipe_ends[0], chunk, sizeof chunk);
        if (n <= 0)
            break;
        number.append(chunk, static_cast<std::size_t>(n));
    }
    close(pipe_ends[0]);
    if (number.find('\n') == std::string::npos) {
        error = "Xvfb did not start; see " + log.string();
        return false;
    }
    result.display = ":" + number.substr(0, number.find('\n'));
    return true;
}

spawned_process start_dosbox(const dosbox_setup& setup, const std::string& display)
{
    const std::filesystem::path conf = setup.folder / "dosbox.conf";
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

    // HOME keeps DOSBox's own settings folder inside the test's folder.
    return start_process({"dosbox", "-conf", conf.string()},
                         {"DISPLAY=" + display, "HOME=" + setup.folder.string(), "SDL_AUDIODRIVER=dummy"},
                         setup.folder / "dosbox.log");
}

std::string find_dosbox_window(const std::string& display, std::chrono::milliseconds timeout)
{
    std::string window;
    wait_until(
        [&] {
            const std::string found = command_output({"env", "DISPLAY=" + display, "xdotool", "search", "--class", "dosbox"});
            window = found.substr(0, found.find('\n'));
            return !window.empty();
        },
        timeout);
    return window;
}

void send_key(const std::string& display, const std::string& window, const std::string& key)
{
    command_output({"env", "DISPLAY=" + display, "xdotool", "key", "--window", window, key});
}
