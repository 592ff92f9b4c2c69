// Serial ports through the Windows communications API, synchronous I/O.
#include <windows.h>

#include "platform/platform.h"

namespace quilvane::platform {
namespace {
HANDLE toHandle(SerialHandle handle) { return reinterpret_cast<HANDLE>(handle); }
}  // namespace

SerialHandle serialOpen(const char* name) {
    // No sharing: a port that another program holds is refused.
    HANDLE handle = ::CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  0, nullptr);
    return handle == INVALID_HANDLE_VALUE ? kNoSerialHandle
                                          : reinterpret_cast<SerialHandle>(handle);
}

SerialSetup serialConfigure(SerialHandle handle, const char* definition) {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!::BuildCommDCBA(definition, &dcb)) return SerialSetup::DefinitionRefused;
    if (!::SetCommState(toHandle(handle), &dcb)) return SerialSetup::StateRefused;
    // Reads return at once with what has already arrived; writes never time out.
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    if (!::SetCommTimeouts(toHandle(handle), &timeouts)) return SerialSetup::TimeoutsRefused;
    return SerialSetup::Ok;
}

bool serialWriteByte(SerialHandle handle, unsigned char byte) {
    DWORD written = 0;
    return ::WriteFile(toHandle(handle), &byte, 1, &written, nullptr) != 0;
}

int serialRead(SerialHandle handle, unsigned char* buffer, int count) {
    if (count <= 0) return 0;
    DWORD got = 0;
    if (!::ReadFile(toHandle(handle), buffer, static_cast<DWORD>(count), &got, nullptr)) return 0;
    return static_cast<int>(got);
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
    if (handle != kNoSerialHandle) ::CloseHandle(toHandle(handle));
}

}  // namespace quilvane::platform
