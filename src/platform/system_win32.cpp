// SPDX-License-Identifier: LGPL-2.1-or-later
// Time, environment and files on Windows.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/platform.h"

namespace quilvane::platform {

void sleepMilliseconds(int milliseconds) {
    if (milliseconds > 0) ::Sleep(static_cast<DWORD>(milliseconds));
}

void writeDiagnostic(const char* format, std::va_list args) {
    // Windows raises no signal for a pipe without a reader: the write fails,
    // and the failure is ignored.
    std::vfprintf(stdout, format, args);
    std::fflush(stdout);
}

LocalTime localTimeNow() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    // The run time's local time, kept per thread by msvcrt.
    if (const std::tm* local = std::localtime(&now)) parts = *local;
    return {parts.tm_mday, parts.tm_mon + 1, parts.tm_year + 1900,
            parts.tm_hour, parts.tm_min,     parts.tm_sec};
}

char pathSeparator() {
    return '\\';
}

std::string temporaryDirectory() {
    return environmentVariable("TEMP");
}

std::FILE* createNewFile(const char* path) {
    // DeleteFile removes a symbolic link itself. CREATE_NEW fails on any name
    // that reappeared in between, and FILE_FLAG_OPEN_REPARSE_POINT keeps a
    // link planted there from being followed to its target.
    if (!::DeleteFileA(path) && ::GetLastError() != ERROR_FILE_NOT_FOUND) return nullptr;
    HANDLE handle =
        ::CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = ::_fdopen(fd, "w+b");
    if (!file) ::_close(fd);
    return file;
}

std::FILE* createExclusiveFile(const char* path, bool userOnly) {
    // CREATE_NEW fails on any name that stands, and FILE_FLAG_OPEN_REPARSE_POINT
    // keeps a link planted there from being followed. Files made here take the
    // folder's access rights, which are this user's in the user's TEMP.
    (void)userOnly;
    HANDLE handle = ::CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        DWORD error = ::GetLastError();
        errno = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? EEXIST : EACCES;
        return nullptr;
    }
    int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = ::_fdopen(fd, "wb");
    if (!file) ::_close(fd);
    return file;
}

bool replaceableByFile(const char* path) {
    // Windows keeps no devices or pipes among the files; a folder is refused.
    DWORD attributes = ::GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool replaceFile(const char* from, const char* to) {
    // Windows refuses to replace a file that another process has open or is
    // replacing at that moment (another host writing the same receipt file,
    // a virus scanner looking at it): such a refusal is tried again for a
    // bounded while, 250 ms at most.
    for (int attempt = 0;; ++attempt) {
        if (::MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0) return true;
        DWORD error = ::GetLastError();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || attempt >= 25)
            return false;
        ::Sleep(10);
    }
}

bool isPathSeparator(char c) {
    return c == '/' || c == '\\' || c == ':';
}

std::FILE* openRegularFile(const char* path) {
    // A disk file only: a pipe, a console or a device (NUL, COM1) is refused.
    HANDLE handle = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        ::CloseHandle(handle);
        return nullptr;
    }
    int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = ::_fdopen(fd, "rb");
    if (!file) ::_close(fd);
    return file;
}

FileKind fileKind(const char* path) {
    if (!path) return FileKind::Missing;
    DWORD attributes = ::GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return FileKind::Directory;
    // No access asked for: the handle only tells the kind, so a device is not
    // taken and nothing is read. A named pipe is connected to and let go at
    // once; a pipe with no free instance cannot be opened at all.
    HANDLE handle = ::CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_PIPE_BUSY ? FileKind::Pipe : FileKind::Missing;
    DWORD type = ::GetFileType(handle);
    ::CloseHandle(handle);
    switch (type) {
        case FILE_TYPE_DISK:
            return FileKind::Regular;
        case FILE_TYPE_PIPE:
            return FileKind::Pipe;
        case FILE_TYPE_CHAR:
            return FileKind::Device;
        default:
            return FileKind::Other;
    }
}

int fileNumber(std::FILE* file) {
    return ::_fileno(file);
}

bool appendTextRecord(const char* path, const std::string& prefix, const std::string& text) {
    // Text mode: the run time writes every LF as CR LF.
    std::FILE* file = std::fopen(path, "a+");
    if (!file) return false;
    std::fwrite(prefix.data(), 1, prefix.size(), file);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    return true;
}

}  // namespace quilvane::platform
