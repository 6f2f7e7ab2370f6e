// The output file's system calls on POSIX systems. An interrupting signal
// removes the temporary file in its handler.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "output_file.h"
#include "output_file_system.h"
#include "terminal.h"

namespace {

// What the signal handler removes. Only one temporary file is open at a time.
constexpr std::size_t max_path = 4096;
char pending_temp_path[max_path + 1];
volatile std::sig_atomic_t pending_temp = 0;
volatile std::sig_atomic_t pending_child = -1; // a process id

void remove_pending_and_reraise(int signal_number)
{
    if (const pid_t child = pending_child; child > 0) {
        kill(child, SIGKILL);
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (pending_temp)
        unlink(pending_temp_path);
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

// The permission bits of the regular file at path, which the new one is to
// replace; of any new file where there is none.
mode_t new_file_mode(const std::string& path)
{
    struct stat existing;
    if (stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        return existing.st_mode & 0777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Writes through the entry of path in its folder, as a rename left it.
int sync_folder(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0; // a folder that may be written but not read: nothing more can be done
    // EINVAL: a file system that cannot write through a folder.
    const int error = fsync(fd) != 0 && errno != EINVAL ? errno : 0;
    close(fd);
    return error;
}

} // namespace

const char path_separators[] = "/";

int standard_output() { return STDOUT_FILENO; }

path_kind path_kind_of(const std::string& path)
{
    struct stat existing;
    if (stat(path.c_str(), &existing) != 0)
        return path_kind::absent;
    if (S_ISREG(existing.st_mode))
        return path_kind::regular_file;
    return S_ISDIR(existing.st_mode) ? path_kind::folder : path_kind::other;
}

int make_folder(const std::string& path) { return mkdir(path.c_str(), 0777) == 0 ? 0 : errno; }

int open_in_place(const std::string& path, int& fd)
{
    fd = -1;
    switch (path_kind_of(path)) {
    case path_kind::absent:
    case path_kind::regular_file: return 0;
    case path_kind::folder: return EISDIR;
    case path_kind::other: break;
    }
    fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    return fd < 0 ? errno : 0;
}

int create_temporary(const std::string& path, std::string& name, int& fd)
{
    if (name.size() > max_path)
        return ENAMETOOLONG;
    // The handler may see the name from here on: at worst it removes a name
    // that was never created.
    std::memcpy(pending_temp_path, name.c_str(), name.size() + 1);
    pending_temp = 1;
    fd = mkostemp(pending_temp_path, O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        pending_temp = 0;
        return error;
    }
    name = pending_temp_path;
    if (fchmod(fd, new_file_mode(path)) != 0) {
        const int error = errno;
        close_and_remove(fd, name);
        fd = -1;
        return error;
    }
    return 0;
}

int close_and_rename(int fd, const std::string& temp_path, const std::string& path)
{
    int error = fsync(fd) != 0 ? errno : 0;
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && rename(temp_path.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0)
        unlink(temp_path.c_str());
    pending_temp = 0;
    return error != 0 ? error : sync_folder(path);
}

void close_and_remove(int fd, const std::string& temp_path)
{
    if (fd >= 0)
        close(fd);
    unlink(temp_path.c_str());
    pending_temp = 0;
}

void end_process_on_signal(long long id) { pending_child = static_cast<std::sig_atomic_t>(id); }

bool is_terminal(int fd) { return isatty(fd) != 0; }

int terminal_columns(int fd)
{
    winsize size{};
    return ioctl(fd, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

long long write_some(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }

void remove_temporary_file_on_signal()
{
    constexpr int signals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction action {};
    action.sa_handler = remove_pending_and_reraise;
    sigemptyset(&action.sa_mask);
    for (int signal_number : signals)
        sigaddset(&action.sa_mask, signal_number);
    action.sa_flags = SA_RESTART;
    for (int signal_number : signals) {
        // A signal the caller chose to ignore (nohup, a background job) stays ignored.
        struct sigaction before {};
        if (sigaction(signal_number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        sigaction(signal_number, &action, nullptr);
    }
}
