// SPDX-License-Identifier: LGPL-2.1-or-later
// Device files on Windows: the parallel ports LPT1 to LPT9 and shared
// printers \\host\printer, opened as files. They are written only: a read
// of a parallel port or a share can wait without bound, so status reads 0.
#include <windows.h>

#include <cctype>
#include <cstring>

#include "platform/platform.h"

namespace quilvane::platform {

bool isDeviceFileName(const char* name) {
    if (!name) return false;
    if (name[0] == '\\' && name[1] == '\\' && name[2] != '\0' && name[2] != '.' && name[2] != '?')
        return true;
    if (std::toupper(static_cast<unsigned char>(name[0])) == 'L' &&
        std::toupper(static_cast<unsigned char>(name[1])) == 'P' &&
        std::toupper(static_cast<unsigned char>(name[2])) == 'T' && name[3] >= '1' &&
        name[3] <= '9')
        return name[4] == '\0' || (name[4] == ':' && name[5] == '\0');
    return false;
}

DeviceFileHandle deviceFileOpen(const char* name, bool& readable) {
    readable = false;
    char path[MAX_PATH] = {};
    std::size_t length = std::strlen(name);
    if (length + 1 > sizeof path) return kNoDeviceFile;
    std::memcpy(path, name, length + 1);
    if (length == 5 && path[4] == ':') path[4] = '\0';  // "LPT1:" is "LPT1"
    HANDLE file = ::CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return kNoDeviceFile;
    return reinterpret_cast<DeviceFileHandle>(file);
}

DeviceWrite deviceFileWrite(DeviceFileHandle handle, const unsigned char* bytes, std::size_t count,
                            int timeoutMilliseconds) {
    (void)timeoutMilliseconds;  // the port driver's own time-outs apply
    HANDLE file = reinterpret_cast<HANDLE>(handle);
    while (count > 0) {
        DWORD chunk = count > 0x100000 ? 0x100000 : static_cast<DWORD>(count);
        DWORD written = 0;
        if (!::WriteFile(file, bytes, chunk, &written, nullptr) || written == 0)
            return DeviceWrite::Failed;
        bytes += written;
        count -= written;
    }
    return DeviceWrite::Written;
}

int deviceFileRead(DeviceFileHandle handle, unsigned char* buffer, int count) {
    (void)handle;
    (void)buffer;
    (void)count;
    return 0;
}

WaitStatus deviceFileWaitReadable(DeviceFileHandle, int) {
    // Device files are opened for writing only here: nothing to wait for.
    return WaitStatus::Failed;
}

void deviceFileClose(DeviceFileHandle handle) {
    ::CloseHandle(reinterpret_cast<HANDLE>(handle));
}

}  // namespace quilvane::platform
