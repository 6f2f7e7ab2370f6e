/*
 * Runs a program with fork and exec, leads its standard output and error to pipes, log files or a
 * pseudo-terminal, and gathers what comes back. start_child fills a child_process with the pid and
 * the test's ends of the streams; finish_child reads those ends, reaps the child and sets the pid
 * back to -1. That -1 is the shared sign that nothing is left to stop: the destructor signals and
 * reaps when it still finds a real pid. System calls that fail in the test's own process mostly
 * surface as exceptions from check.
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
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// errno is read here, so the call being tested has to be the last one made before this, best
// inside the argument itself.
void check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// Each descriptor goes straight into child, so when a later check throws, the child's destructor
// closes those already open; the pid is still -1 then and nothing is signalled.
void open_terminal(child_process& child, unsigned short columns)
{
    // O_NOCTTY keeps the terminal from becoming the test's controlling terminal, and O_CLOEXEC
    // keeps this descriptor out of the started program.
    child.terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    check(child.terminal >= 0, "posix_openpt");
    check(grantpt(child.terminal) == 0 && unlockpt(child.terminal) == 0, "grantpt");
    const char* name = ptsname(child.terminal);
    check(name != nullptr, "ptsname");
    child.terminal_slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    check(child.terminal_slave >= 0, "open terminal");
    termios mode;
    check(tcgetattr(child.terminal_slave, &mode) == 0, "tcgetattr");
    cfmakeraw(&mode); // no newline translation
    check(tcsetattr(child.terminal_slave, TCSANOW, &mode) == 0, "tcsetattr");
    winsize size{};
    // A width of 80 gives 24 rows by 80 columns; a width of 0 sets both to 0, the size that tells
    // a program nothing.
    size.ws_row = columns == 0 ? 0 : 24;
    size.ws_col = columns;
    check(ioctl(child.terminal_slave, TIOCSWINSZ, &size) == 0, "TIOCSWINSZ");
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
    // An interrupted read or an empty non-blocking descriptor means "nothing yet" and counts as
    // true; a read of 0 bytes or any other error ends the stream.
    return n < 0 && (errno == EINTR || errno == EAGAIN);
}

int open_log(const std::filesystem::path& log)
{
    // With O_APPEND each write lands at the current end of the file, so output and error opened
    // separately on the same log do not overwrite each other.
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    check(fd >= 0, "open log");
    return fd;
}

// The test's environment with the given entries put over it.
std::vector<std::string> environment_with(const std::vector<std::string>& extra)
{
    std::vector<std::string> result;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // The name keeps its "=", so "PATH=/bin" is compared as "PATH=" and an extra entry
        // "PATHS=x" does not replace it.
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

// The pointers lead into the given strings, which must outlive the result and stay unchanged; exec
// finds the end of the list by the null at its end.
std::vector<char*> c_strings(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Resetting to -1 makes a second call do nothing, where closing the same number twice could hit a
// descriptor opened since.
void close_if_open(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

} // namespace

// The source is left with -1 throughout, so its destructor neither closes the descriptors nor ends
// the child that now belongs here.
child_process::child_process(child_process&& other) noexcept
    : pid(other.pid), out(other.out), err(other.err), terminal(other.terminal), terminal_slave(other.terminal_slave)
{
    other.pid = other.out = other.err = other.terminal = other.terminal_slave = -1;
}

child_process& child_process::operator=(child_process&& other) noexcept
{
    if (this != &other) {
        // The child held so far moves into gone, whose destructor stops and reaps it at the end of
        // this block, once the new values are in place. The assignment can therefore wait for some
        // seconds.
        child_process gone(std::move(*this));
        pid = other.pid;
        out = other.out;
        err = other.err;
        terminal = other.terminal;
        terminal_slave = other.terminal_slave;
        other.pid = other.out = other.err = other.terminal = other.terminal_slave = -1;
    }
    return *this;
}

child_process::~child_process()
{
    // Closed before the wait below: a child stuck writing to a full pipe then gets SIGPIPE or an
    // error instead of blocking on.
    for (int* fd : {&out, &err, &terminal, &terminal_slave})
        close_if_open(*fd);
    // Reached with -1 after a move, after finish_child or when nothing was started; kill with -1
    // would signal every process it is allowed to.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    // child_ends_within does not reap, so the pid still belongs to this child when SIGKILL is sent
    // and when waitpid collects it.
    if (!child_ends_within(*this, std::chrono::seconds(5)))
        kill(pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

child_process start_child(const std::string& program, const std::vector<std::string>& arguments,
                          const std::filesystem::path& directory, child_io io)
{
    child_process child;
    if (io.stdout_on_terminal || io.stderr_on_terminal)
        open_terminal(child, io.terminal_columns);
    // The child's ends of its standard output and error: [1] of each pair.
    int out_pipe[2] = {-1, -1};
    int err_pipe[2] = {-1, -1};
    // A log takes precedence over the terminal. With either one the read end stays -1, so
    // finish_child has no pipe to read for that stream.
    if (!io.stdout_log.empty())
        out_pipe[1] = open_log(io.stdout_log);
    else if (!io.stdout_on_terminal)
        check(pipe2(out_pipe, O_CLOEXEC) == 0, "pipe");
    if (!io.stderr_log.empty())
        err_pipe[1] = open_log(io.stderr_log);
    else if (!io.stderr_on_terminal)
        check(pipe2(err_pipe, O_CLOEXEC) == 0, "pipe");

    // Everything that allocates memory is prepared before the fork: in the child, a lock held by
    // another thread of the test would never be released.
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = c_strings(words);
    std::vector<std::string> environment = environment_with(io.environment);
    std::vector<char*> envp = c_strings(environment);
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
        // Without a log or pipe the stream goes to the terminal. The copies dup2 makes lose the
        // close-on-exec flag, so the program keeps 0, 1 and 2 while the originals close at exec.
        const int out = out_pipe[1] >= 0 ? out_pipe[1] : child.terminal_slave;
        const int err = err_pipe[1] >= 0 ? err_pipe[1] : child.terminal_slave;
        if (null_input < 0 || dup2(null_input, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            chdir(where.c_str()) != 0)
            _exit(127);
        // The directory has already changed, so a relative program path with a slash is resolved
        // from there. The PATH searched is the test's own, not one given in io.environment.
        execvpe(program.c_str(), argv.data(), envp.data());
        // Reached when exec fails; the test sees status 127, as a shell gives for a missing
        // command. _exit skips exit handlers and leaves the buffered output copied from the test
        // unwritten.
        _exit(127);
    }
    // The test must give up its write ends, or reading the pipes would never reach an end after
    // the child is gone.
    close_if_open(out_pipe[1]);
    close_if_open(err_pipe[1]);
    child.out = out_pipe[0];
    child.err = err_pipe[0];
    // Lets finish_child empty the terminal without blocking when no more is there.
    if (child.terminal >= 0)
        check(fcntl(child.terminal, F_SETFL, O_NONBLOCK) == 0, "fcntl");
    return child;
}

// Polls with WNOWAIT, which leaves the exit status for waitpid to collect later. With WNOHANG,
// waitid also returns 0 while the child runs, so the zeroed si_pid tells the two cases apart.
bool child_ends_within(const child_process& child, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == child.pid)
            return true;
        // Tested after the look at the child, so a limit of 0 still looks once.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

child_result finish_child(child_process& child)
{
    child_result result;
    struct stream {
        int* fd;
        std::string* into;
        bool is_pipe;
    };
    const stream streams[] = {
        {&child.out, &result.out, true}, {&child.err, &result.err, true}, {&child.terminal, &result.terminal, false}};
    // The test keeps the terminal's slave side open, so the master never
    // reports an end: it is read while the pipes are open, then drained.
    while (child.out >= 0 || child.err >= 0) {
        pollfd watched[3];
        const stream* owner[3];
        nfds_t count = 0;
        for (const stream& s : streams)
            if (*s.fd >= 0) {
                // Closed streams are skipped, so positions shift: once output has ended,
                // watched[0] may be the error pipe, and owner[0] says so.
                owner[count] = &s;
                watched[count++] = {*s.fd, POLLIN, 0};
            }
        if (poll(watched, count, -1) < 0 && errno != EINTR)
            check(false, "poll");
        // Any event counts, as a pipe whose writer is gone may report only a hang-up; the read
        // then finds the end. After an interrupted poll revents is still 0 and the loop goes round
        // again.
        for (nfds_t i = 0; i < count; ++i)
            if (watched[i].revents != 0 && !read_some(*owner[i]->fd, *owner[i]->into) && owner[i]->is_pipe) {
                close(*owner[i]->fd);
                *owner[i]->fd = -1;
            }
    }
    int status = 0;
    // The pipes can end before the child does, so this may still wait.
    while (waitpid(child.pid, &status, 0) < 0)
        check(errno == EINTR, "waitpid");
    if (WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    if (child.terminal >= 0) {
        char chunk[4096];
        ssize_t n;
        // Stops when the non-blocking read has nothing left and returns -1.
        while ((n = read(child.terminal, chunk, sizeof chunk)) > 0)
            result.terminal.append(chunk, static_cast<std::size_t>(n));
        close_if_open(child.terminal);
        close_if_open(child.terminal_slave);
    }
    // Keeps the destructor from signalling a pid the system may have given to another process.
    child.pid = -1; // reaped
    return result;
}

scratch_directory::scratch_directory()
{
    // mkdtemp replaces the six X characters in place, so it needs a writable string, and path is
    // taken from it afterwards.
    std::string name = (std::filesystem::temp_directory_path() / "intro-test-XXXXXX").string();
    check(mkdtemp(name.data()) != nullptr, "mkdtemp");
    path = name;
}

scratch_directory::~scratch_directory()
{
    // The overload with an error code does not throw for file system errors, which would end the
    // test program from a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

// Directory order is unspecified, so sorting makes the list comparable; subdirectories are named
// but not entered.
std::vector<std::string> names_in(const std::filesystem::path& directory)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
