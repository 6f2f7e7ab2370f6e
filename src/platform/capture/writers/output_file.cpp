#include "output_file.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <unistd.h>

#include "output_file_system.h"

namespace {

constexpr std::size_t buffer_limit = 1 << 16;

// "dir/name" gives "dir/name.partial-XXXXXX": in the same folder, so that
// the rename cannot cross file systems, and in plain sight under a name that
// says what it is, for whoever finds it after the process was killed
// (SIGKILL) or the machine stopped.
std::string temp_template(const std::string& path) { return path + ".partial-XXXXXX"; }

int write_all(int fd, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const long long n = write_some(fd, data, size);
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
    file = output_file{};
    file.path = path;
    file.buffer.reserve(buffer_limit);
    if (path == "-") {
        file.fd = standard_output();
        return 0;
    }
    if (const int error = open_in_place(path, file.fd))
        return error;
    if (file.fd >= 0)
        return 0;
    std::string name = temp_template(path);
    if (const int error = create_temporary(path, name, file.fd))
        return error;
    file.temp_path = name;
    return 0;
}

void output_write(output_file& file, const void* data, std::size_t size)
{
    if (file.error != 0)
        return;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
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
    const int error = flush(file);
    const int fd = file.fd;
    file.fd = -1;
    if (fd == STDOUT_FILENO)
        return error;
    if (file.temp_path.empty())
        return close(fd) != 0 && error == 0 ? errno : error;
    const std::string temp_path = std::move(file.temp_path);
    file.temp_path.clear();
    if (error != 0) {
        close_and_remove(fd, temp_path);
        return error;
    }
    return close_and_rename(fd, temp_path, file.path);
}

void output_abandon(output_file& file)
{
    file.buffer.clear();
    const int fd = file.fd;
    file.fd = -1;
    if (!file.temp_path.empty()) {
        close_and_remove(fd, file.temp_path);
        file.temp_path.clear();
    } else if (fd >= 0 && fd != STDOUT_FILENO) {
        close(fd);
    }
}

int make_folders(const std::string& path)
{
    // Each folder above it, once, and never a drive ("C:", where ':' is a
    // separator). A folder that is there may still refuse to be made again
    // with another error than EEXIST.
    for (std::size_t end = 1; end < path.size(); ++end)
        if (path[end] != ':' && std::strchr(path_separators, path[end]) != nullptr &&
            std::strchr(path_separators, path[end - 1]) == nullptr) {
            const std::string above = path.substr(0, end);
            if (const int error = make_folder(above);
                error != 0 && error != EEXIST && path_kind_of(above) != path_kind::folder)
                return error;
        }
    const int error = make_folder(path);
    return error == EEXIST ? 0 : error;
}
