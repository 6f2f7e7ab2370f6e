// The output file's system calls on Windows. Every descriptor is binary, or
// the C library would turn each byte 10 into 13 10. The temporary file is
// marked for deletion as soon as it is made and kept only when it is renamed:
// however the process ends before that (Ctrl-C, the console closed, killed),
// Windows removes the file as it closes the handle. So Ctrl-C, which Windows
// handles on another thread while this one may be writing to the file (and an
// open file cannot be deleted), only has to end the process
// (interrupt_windows.cpp).
#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <io.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "output_file.h"
#include "output_file_system.h"

namespace {

// The errno value nearest to a Windows error, for the messages.
int errno_for(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_CURRENT_DIRECTORY: return EACCES;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    default: return EIO;
    }
}

int last_errno() { return errno_for(GetLastError()); }

bool set_delete_on_close(HANDLE handle, bool remove)
{
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = remove ? TRUE : FALSE;
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// A descriptor for handle, which it then owns.
int descriptor_for(HANDLE handle, int& fd)
{
    fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd >= 0)
        return 0;
    CloseHandle(handle);
    return EMFILE;
}

} // namespace

const char path_separators[] = "\\/:";

int standard_output()
{
    _setmode(1, _O_BINARY);
    return 1;
}

path_kind path_kind_of(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return path_kind::folder;
    // Devices (NUL, CON, COM1) are told from files only once open; asking for
    // no access opens them without writing or reading.
    const HANDLE handle = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return attributes == INVALID_FILE_ATTRIBUTES ? path_kind::absent : path_kind::regular_file;
    const bool disk = GetFileType(handle) == FILE_TYPE_DISK;
    CloseHandle(handle);
    return disk ? path_kind::regular_file : path_kind::other;
}

int make_folder(const std::string& path)
{
    return CreateDirectoryA(path.c_str(), nullptr) ? 0 : errno_for(GetLastError());
}

int open_in_place(const std::string& path, int& fd)
{
    fd = -1;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return EISDIR;
    // Devices (NUL, CON, COM1) and pipes are told from files only once open.
    const HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return 0; // not there, or a file that the rename will report on
    if (GetFileType(handle) == FILE_TYPE_DISK) {
        CloseHandle(handle);
        return 0;
    }
    return descriptor_for(handle, fd);
}

// The file it replaces is not asked: a new file takes its permissions from
// its folder, as that one most likely did.
int create_temporary(const std::string&, std::string& name, int& fd)
{
    constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    constexpr std::size_t suffix = 6;
    static std::uint64_t state = 0;
    if (state == 0)
        state = GetTickCount64() * 0x9E3779B97F4A7C15u ^ GetCurrentProcessId();
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (std::size_t i = name.size() - suffix; i < name.size(); ++i) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            name[i] = letters[state % (sizeof letters - 1)];
        }
        const HANDLE handle = CreateFileA(name.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                          nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS)
                continue;
            return last_errno();
        }
        if (!set_delete_on_close(handle, true)) {
            const int error = last_errno();
            CloseHandle(handle);
            DeleteFileA(name.c_str());
            return error;
        }
        return descriptor_for(handle, fd);
    }
    return EEXIST;
}

int close_and_rename(int fd, const std::string& temp_path, const std::string& path)
{
    // Kept from here on: the rename follows at once. Either failing, the
    // file is still marked, and closing removes it.
    const HANDLE handle = handle_of(fd);
    if (!FlushFileBuffers(handle) || !set_delete_on_close(handle, false)) {
        const int error = last_errno();
        close(fd);
        return error;
    }
    int error = close(fd) != 0 ? errno : 0;
    // rename() will not replace an existing file on Windows; the move returns
    // once it is on the disk.
    if (error == 0 &&
        MoveFileExA(temp_path.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0)
        error = last_errno();
    if (error != 0)
        DeleteFileA(temp_path.c_str());
    return error;
}

void close_and_remove(int fd, const std::string& temp_path)
{
    if (fd >= 0)
        close(fd); // marked for deletion: closing removes it
    else
        DeleteFileA(temp_path.c_str());
}

long long write_some(int fd, const void* data, std::size_t size)
{
    constexpr std::size_t most = 1u << 30; // _write counts in an int
    return _write(fd, data, static_cast<unsigned>(size < most ? size : most));
}
