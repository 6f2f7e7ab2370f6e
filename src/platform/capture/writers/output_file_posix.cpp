// The output file's system calls on POSIX systems. An interrupting signal
// removes the temporary file in its handler (interrupt_posix.cpp).
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "interrupt.h"
#include "output_file.h"
#include "output_file_system.h"

namespace {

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
    char* seen_by_handler = remove_on_signal(name);
    if (seen_by_handler == nullptr)
        return ENAMETOOLONG;
    fd = mkostemp(seen_by_handler, O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        keep_on_signal();
        return error;
    }
    name = seen_by_handler;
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
    keep_on_signal();
    return error != 0 ? error : sync_folder(path);
}

void close_and_remove(int fd, const std::string& temp_path)
{
    if (fd >= 0)
        close(fd);
    unlink(temp_path.c_str());
    keep_on_signal();
}

long long write_some(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }
