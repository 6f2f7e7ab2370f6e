/*
 * Runs a program with its output captured, and gives tests a temporary directory and a sorted
 * listing. start_child forks, with standard input from /dev/null and each output stream joined to
 * a pipe or to a raw pseudo-terminal. child_ends_within can then watch for the end without
 * reaping, and finish_child comes last: it collects the output, reaps the process and resets the
 * record. Setup failures in the parent throw with the errno text, while a failure in the forked
 * child before the program runs shows only as exit code 127.
 */
#include "child_process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// errno is read only when this throws, so call it straight after the call it judges, with nothing
// between that could change errno.
void check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

void open_terminal(child_process& child)
{
    child.terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    check(child.terminal >= 0, "posix_openpt");
    // The slave side cannot be opened until the master has been granted and unlocked.
    check(grantpt(child.terminal) == 0 && unlockpt(child.terminal) == 0, "grantpt");
    const char* name = ptsname(child.terminal);
    check(name != nullptr, "ptsname");
    child.terminal_slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    check(child.terminal_slave >= 0, "open terminal");
    termios mode;
    check(tcgetattr(child.terminal_slave, &mode) == 0, "tcgetattr");
    cfmakeraw(&mode); // no newline translation
    check(tcsetattr(child.terminal_slave, TCSANOW, &mode) == 0, "tcsetattr");
}

// Appends what is there; false at the end of the stream.
bool read_some(int fd, std::string& into)
{
    char chunk[65536];
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n > 0) {
        into.append(chunk, static_cast<std::size_t>(n));
        return true;
    }
    // An interrupted read, or an empty non-blocking one, only means trying again later. A count of
    // zero or any other error ends the stream.
    return n < 0 && (errno == EINTR || errno == EAGAIN);
}

} // namespace

child_process start_child(const std::string& program, const std::vector<std::string>& arguments,
                          const std::filesystem::path& directory, child_io io)
{
    child_process child;
    if (io.stdout_on_terminal || io.stderr_on_terminal)
        open_terminal(child);
    // -1 marks a stream that goes to the terminal; the closes below and the loop in finish_child
    // skip it.
    int out_pipe[2] = {-1, -1};
    int err_pipe[2] = {-1, -1};
    if (!io.stdout_on_terminal)
        check(pipe2(out_pipe, O_CLOEXEC) == 0, "pipe");
    if (!io.stderr_on_terminal)
        check(pipe2(err_pipe, O_CLOEXEC) == 0, "pipe");

    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // These pointers lead into words, which must not change from here to execv. Building them
    // before the fork spares the child any allocation.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string where = directory.string();

    child.pid = fork();
    check(child.pid >= 0, "fork");
    if (child.pid == 0) {
        // Signals the test's own parent chose to ignore or block would
        // otherwise reach the program ignored or blocked as well.
        for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
            std::signal(signal_number, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        const int null_input = open("/dev/null", O_RDONLY);
        const int out = io.stdout_on_terminal ? child.terminal_slave : out_pipe[1];
        const int err = io.stderr_on_terminal ? child.terminal_slave : err_pipe[1];
        // dup2 leaves close-on-exec off on the copies, so 1 and 2 survive execv while the pipe and
        // terminal originals close. As chdir comes first, a relative program path is resolved from
        // the new directory.
        if (null_input < 0 || dup2(null_input, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(where.c_str()) != 0)
            _exit(127);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // While the parent held a write end, the pipe would never report its end and finish_child
    // would wait for ever.
    if (out_pipe[1] >= 0)
        close(out_pipe[1]);
    if (err_pipe[1] >= 0)
        close(err_pipe[1]);
    child.out = out_pipe[0];
    child.err = err_pipe[0];
    // Lets the last drain in finish_child stop at an empty terminal instead of blocking.
    if (child.terminal >= 0)
        check(fcntl(child.terminal, F_SETFL, O_NONBLOCK) == 0, "fcntl");
    return child;
}

// Reads no output, so a child stuck on a full pipe counts as still running until the limit passes.
bool child_ends_within(const child_process& child, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        siginfo_t info{};
        // WNOWAIT leaves the exit status for finish_child to collect. With WNOHANG, a child still
        // running also gives 0, but with si_pid left at 0, hence the second test.
        if (waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child.pid)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

child_result finish_child(child_process& child)
{
    child_result result;
    struct stream {
        int* fd;
        std::string* into;
        bool is_pipe;
    };
    const stream streams[] = {{&child.out, &result.out, true}, {&child.err, &result.err, true},
                              {&child.terminal, &result.terminal, false}};
    // The test keeps the terminal's slave side open, so the master never
    // reports an end: it is read while the pipes are open, then drained.
    while (child.out >= 0 || child.err >= 0) {
        pollfd watched[3];
        // owner runs parallel to watched, because closed streams are left out and the positions
        // shift.
        const stream* owner[3];
        nfds_t count = 0;
        for (const stream& s : streams)
            if (*s.fd >= 0) {
                owner[count] = &s;
                watched[count++] = {*s.fd, POLLIN, 0};
            }
        // After EINTR every revents is still the 0 set above, so the pass below reads nothing and
        // the loop polls again.
        if (poll(watched, count, -1) < 0 && errno != EINTR)
            check(false, "poll");
        for (nfds_t i = 0; i < count; ++i)
            if (watched[i].revents != 0 && !read_some(*owner[i]->fd, *owner[i]->into) && owner[i]->is_pipe) {
                close(*owner[i]->fd);
                *owner[i]->fd = -1;
            }
    }
    int status = 0;
    while (waitpid(child.pid, &status, 0) < 0)
        check(errno == EINTR, "waitpid");
    if (WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    if (child.terminal >= 0) {
        char chunk[4096];
        ssize_t n;
        // Takes what the child wrote after the pipes closed; the read fails with EAGAIN once
        // nothing is left.
        while ((n = read(child.terminal, chunk, sizeof chunk)) > 0)
            result.terminal.append(chunk, static_cast<std::size_t>(n));
        close(child.terminal);
        close(child.terminal_slave);
    }
    child = child_process{};
    return result;
}

scratch_directory::scratch_directory()
{
    // mkdtemp replaces the six X characters in place, so name holds the real path only after the
    // call.
    std::string name = (std::filesystem::temp_directory_path() / "intro-test-XXXXXX").string();
    check(mkdtemp(name.data()) != nullptr, "mkdtemp");
    path = name;
}

scratch_directory::~scratch_directory()
{
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::vector<std::string> names_in(const std::filesystem::path& directory)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no set order; sorting lets callers compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}
