// SPDX-License-Identifier: LGPL-2.1-or-later
// Serial ports through the Windows communications API, synchronous I/O.
#include <windows.h>

#include <mutex>

#include "platform/platform.h"

namespace quilvane::platform {
namespace {
HANDLE toHandle(SerialHandle handle) {
    return reinterpret_cast<HANDLE>(handle);
}

// The write time-out last put on a port, so that it is set again only when
// the port or the bound changes, not for every byte. Printers of different
// threads write to their ports at once: the pair is read and set under the
// lock.
std::mutex gTimeoutMutex;
HANDLE gTimedHandle = INVALID_HANDLE_VALUE;
int gWriteTimeout = -1;

bool setWriteTimeout(HANDLE handle, int timeoutMilliseconds) {
    std::lock_guard<std::mutex> lock(gTimeoutMutex);
    if (handle == gTimedHandle && timeoutMilliseconds == gWriteTimeout) return true;
    COMMTIMEOUTS timeouts{};
    if (!::GetCommTimeouts(handle, &timeouts)) return false;
    timeouts.WriteTotalTimeoutMultiplier = 0;
    timeouts.WriteTotalTimeoutConstant =
        timeoutMilliseconds > 0 ? static_cast<DWORD>(timeoutMilliseconds) : 1;
    if (!::SetCommTimeouts(handle, &timeouts)) return false;
    gTimedHandle = handle;
    gWriteTimeout = timeoutMilliseconds;
    return true;
}
}  // namespace

SerialHandle serialOpen(const char* name) {
    // No sharing: a port that another program holds is refused.
    HANDLE handle =
        ::CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    return handle == INVALID_HANDLE_VALUE ? kNoSerialHandle
                                          : reinterpret_cast<SerialHandle>(handle);
}

SerialSetup serialConfigure(SerialHandle handle, const char* definition) {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!::BuildCommDCBA(definition, &dcb)) return SerialSetup::DefinitionRefused;
    if (!::SetCommState(toHandle(handle), &dcb)) return SerialSetup::StateRefused;
    // Reads return at once with what has already arrived.
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    // The write bound is put in place by the first write.
    {
        std::lock_guard<std::mutex> lock(gTimeoutMutex);
        gTimedHandle = INVALID_HANDLE_VALUE;
    }
    if (!::SetCommTimeouts(toHandle(handle), &timeouts)) return SerialSetup::TimeoutsRefused;
    return SerialSetup::Ok;
}

SerialWrite serialWriteByte(SerialHandle handle, unsigned char byte, int timeoutMilliseconds) {
    // A write that times out completes with nothing written (some drivers
    // fail it with a time-out error instead).
    setWriteTimeout(toHandle(handle), timeoutMilliseconds);
    DWORD written = 0;
    if (!::WriteFile(toHandle(handle), &byte, 1, &written, nullptr)) {
        DWORD error = ::GetLastError();
        return error == ERROR_SEM_TIMEOUT || error == WAIT_TIMEOUT ? SerialWrite::TimedOut
                                                                   : SerialWrite::Failed;
    }
    return written == 1 ? SerialWrite::Written : SerialWrite::TimedOut;
}

int serialRead(SerialHandle handle, unsigned char* buffer, int count) {
    if (count <= 0) return 0;
    DWORD got = 0;
    if (!::ReadFile(toHandle(handle), buffer, static_cast<DWORD>(count), &got, nullptr)) return 0;
    return static_cast<int>(got);
}

void serialDiscardInput(SerialHandle handle) {
    // Reads return at once and report nothing: read what is waiting away,
    // bounded as a status request's drain.
    unsigned char scrap[64];
    for (int round = 0; round < 64; ++round)
        if (serialRead(handle, scrap, sizeof scrap) <= 0) return;
}

// The communications API tells how many bytes wait in the input queue; the
// port is looked at every millisecond until one has come. A port that cannot
// tell is waited on for the whole time.
WaitStatus serialWaitReadable(SerialHandle handle, int timeoutMilliseconds) {
    DWORD start = ::GetTickCount();
    for (;;) {
        DWORD errors = 0;
        COMSTAT status{};
        if (!::ClearCommError(toHandle(handle), &errors, &status)) {
            DWORD spent = ::GetTickCount() - start;
            if (spent < static_cast<DWORD>(timeoutMilliseconds))
                ::Sleep(static_cast<DWORD>(timeoutMilliseconds) - spent);
            return WaitStatus::Ready;
        }
        if (status.cbInQue > 0) return WaitStatus::Ready;
        if (::GetTickCount() - start >= static_cast<DWORD>(timeoutMilliseconds))
            return WaitStatus::TimedOut;
        ::Sleep(1);
    }
}

void serialClose(SerialHandle handle) {
    {
        std::lock_guard<std::mutex> lock(gTimeoutMutex);
        if (toHandle(handle) == gTimedHandle) gTimedHandle = INVALID_HANDLE_VALUE;
    }
    if (handle != kNoSerialHandle) ::CloseHandle(toHandle(handle));
}

}  // namespace quilvane::platform
