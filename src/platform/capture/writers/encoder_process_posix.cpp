// The encoder as a POSIX child process. It shares the process group, so that
// Ctrl-C at a terminal and a shell's job control reach it too; intro-capture's
// own signal handler kills it and waits for it before removing the temporary
// file that it writes by name, so that nothing of that file outlives an
// interrupt.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "encoder_process.h"
#include "interrupt.h"

extern char** environ;

namespace {

struct sigaction pipe_action_before {};

// What it wrote, from the start of the messages' file.
std::string messages_of(int fd)
{
    std::string text;
    if (lseek(fd, 0, SEEK_SET) != 0)
        return text;
    char chunk[4096];
    for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<std::size_t>(n));
    return text;
}

// A file that goes when it is closed, in the folder for temporary files.
int nameless_file()
{
    const char* folder = std::getenv("TMPDIR");
    std::string name = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/intro-capture-XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd >= 0) {
        unlink(name.c_str());
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    return fd;
}

int start(encoder_process& process, const std::string& program, const std::vector<std::string>& arguments, int output,
          int pipe_in, posix_spawn_file_actions_t& actions, posix_spawnattr_t& attributes)
{
    if (posix_spawn_file_actions_adddup2(&actions, pipe_in, 0) != 0 ||
        (output >= 0 ? posix_spawn_file_actions_adddup2(&actions, output, 1)
                     : posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0)) != 0 ||
        posix_spawn_file_actions_adddup2(&actions, process.messages, 2) != 0)
        return ENOMEM;

    // The parent ignores SIGPIPE while the encoder runs, to learn from a
    // failed write that it has ended; the encoder keeps the usual one. It
    // starts with no signal blocked.
    sigset_t defaults, none;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigemptyset(&none);
    if (posix_spawnattr_setsigdefault(&attributes, &defaults) != 0 ||
        posix_spawnattr_setsigmask(&attributes, &none) != 0 ||
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) != 0)
        return ENOMEM;

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    // No interrupt between its start and the handler knowing of it: one then
    // would leave it writing the file that the handler removes.
    sigset_t interrupts, before;
    sigemptyset(&interrupts);
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&interrupts, signal_number);
    sigprocmask(SIG_BLOCK, &interrupts, &before);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    if (error == 0) {
        process.id = pid;
        end_process_on_signal(pid);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return error;
}

} // namespace

int encoder_start(encoder_process& process, const std::string& program, const std::vector<std::string>& arguments,
                  int output)
{
    process = encoder_process{};
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0)
        return errno;
    fcntl(pipe_fds[0], F_SETFD, FD_CLOEXEC);
    fcntl(pipe_fds[1], F_SETFD, FD_CLOEXEC);
    process.messages = nameless_file();
    if (process.messages < 0) {
        const int error = errno;
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        return error;
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    const int error = start(process, program, arguments, output, pipe_fds[0], actions, attributes);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[0]);
    if (error != 0) {
        close(pipe_fds[1]);
        close(process.messages);
        process = encoder_process{};
        return error;
    }
    process.input = pipe_fds[1];
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &pipe_action_before);
    return 0;
}

int encoder_wait(encoder_process& process, std::string& line)
{
    // Waited for without reaping it first: until it is reaped its id is not
    // another process's, so the signal handler may still kill it meanwhile.
    const auto pid = static_cast<pid_t>(process.id);
    siginfo_t ended{};
    while (waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    end_process_on_signal(-1);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    sigaction(SIGPIPE, &pipe_action_before, nullptr);
    const std::string text = messages_of(process.messages);
    close(process.messages);
    process = encoder_process{};

    line.clear();
    if (const std::size_t end = text.find_last_not_of("\r\n"); end != std::string::npos) {
        const std::size_t newline = text.find_last_of("\r\n", end);
        const std::size_t start = newline == std::string::npos ? 0 : newline + 1;
        line = text.substr(start, end + 1 - start);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

void encoder_stop(encoder_process& process)
{
    if (process.id < 0)
        return;
    kill(static_cast<pid_t>(process.id), SIGKILL);
    std::string ignored;
    encoder_wait(process, ignored);
}
