/*
 * Gathers output in a buffer and lets a regular file appear under its name only once it is
 * complete. output_open makes a temporary file beside the target, output_write fills it through
 * the buffer, and output_commit renames it into place or output_abandon removes it. Standard
 * output and existing devices or pipes are written directly, which an empty temp_path marks. The
 * first write error stays in file.error and turns later writes into nothing, so callers may check
 * it late. The signal handler shares the name and flag of the temporary file with these functions.
 */
#include "output_file.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t buffer_limit = 1 << 16;

// What the signal handler removes. Only one temporary file is open at a time.
constexpr std::size_t max_path = 4096;
char pending_temp_path[max_path + 1];
volatile std::sig_atomic_t pending_temp = 0;

// Raising the signal again under its default action lets the parent process see a death by signal,
// not an ordinary exit.
void remove_pending_and_reraise(int signal_number)
{
    if (pending_temp)
        unlink(pending_temp_path);
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

// The mask can only be read by setting it, hence the second call to put it back. With a mask of
// 022 the result is 0644.
mode_t new_file_mode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// "dir/name" gives "dir/.name.XXXXXX": hidden, in the same directory, so
// that the rename cannot cross file systems.
std::string temp_template(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t name_at = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, name_at) + "." + path.substr(name_at) + ".XXXXXX";
}

// write() may take fewer bytes than asked, so the loop goes on from where it stopped; a call
// interrupted by a signal is repeated.
int write_all(int fd, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

// The buffer is emptied even after a failure: its bytes are then dropped, and the first error is
// returned again.
int flush(output_file& file)
{
    if (file.error == 0 && !file.buffer.empty())
        file.error = write_all(file.fd, file.buffer.data(), file.buffer.size());
    file.buffer.clear();
    return file.error;
}

} // namespace

int output_open(output_file& file, const std::string& path)
{
    // Drops the former state without closing anything, so an earlier output must be committed or
    // abandoned first.
    file = output_file{};
    file.path = path;
    file.buffer.reserve(buffer_limit);
    if (path == "-") {
        file.fd = STDOUT_FILENO;
        return 0;
    }

    struct stat existing;
    if (stat(path.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode))
            return EISDIR;
        // A device or pipe is opened as it is, since a rename would put a regular file in its
        // place.
        if (!S_ISREG(existing.st_mode)) {
            file.fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
            return file.fd < 0 ? errno : 0;
        }
    }

    std::string name = temp_template(path);
    if (name.size() > max_path)
        return ENAMETOOLONG;
    // The handler may see the name from here on: at worst it removes a name
    // that was never created.
    std::memcpy(pending_temp_path, name.c_str(), name.size() + 1);
    pending_temp = 1;
    // mkostemp replaces the X's in pending_temp_path itself, so the handler and temp_path both get
    // the real name.
    file.fd = mkostemp(pending_temp_path, O_CLOEXEC);
    if (file.fd < 0) {
        const int error = errno;
        pending_temp = 0;
        return error;
    }
    file.temp_path = pending_temp_path;
    // mkostemp creates the file for its owner alone; this gives it the permissions of an ordinary
    // new file.
    if (fchmod(file.fd, new_file_mode()) != 0) {
        const int error = errno;
        output_abandon(file);
        return error;
    }
    return 0;
}

void output_write(output_file& file, const void* data, std::size_t size)
{
    if (file.error != 0)
        return;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // With 65,000 bytes held, 1,000 more would pass 65,536, so the buffer is written first. Data
    // that is itself as large as the buffer then goes out directly, behind the older bytes.
    if (file.buffer.size() + size > buffer_limit) {
        flush(file);
        if (size >= buffer_limit) {
            if (file.error == 0)
                file.error = write_all(file.fd, bytes, size);
            return;
        }
    }
    file.buffer.insert(file.buffer.end(), bytes, bytes + size);
}

int output_commit(output_file& file)
{
    int error = flush(file);
    if (file.fd == STDOUT_FILENO) {
        file.fd = -1;
        return error;
    }
    // close() can be the first to report a failed write, so its result decides whether the rename
    // happens.
    if (close(file.fd) != 0 && error == 0)
        error = errno;
    file.fd = -1;
    if (file.temp_path.empty())
        return error;
    if (error == 0 && rename(file.temp_path.c_str(), file.path.c_str()) != 0)
        error = errno;
    if (error != 0)
        unlink(file.temp_path.c_str());
    // Cleared only after the rename or unlink, so that a signal before then still removes a
    // leftover.
    pending_temp = 0;
    file.temp_path.clear();
    return error;
}

// Does nothing more when repeated or called after output_commit, as fd is then -1 and temp_path
// empty.
void output_abandon(output_file& file)
{
    file.buffer.clear();
    if (file.fd >= 0 && file.fd != STDOUT_FILENO)
        close(file.fd);
    file.fd = -1;
    if (!file.temp_path.empty()) {
        unlink(file.temp_path.c_str());
        pending_temp = 0;
        file.temp_path.clear();
    }
}

void remove_temporary_file_on_signal()
{
    constexpr int signals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction action {};
    action.sa_handler = remove_pending_and_reraise;
    sigemptyset(&action.sa_mask);
    // Blocks all three signals while the handler runs, so that a second one cannot interrupt the
    // removal.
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
