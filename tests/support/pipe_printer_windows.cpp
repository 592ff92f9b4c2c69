// SPDX-License-Identifier: LGPL-2.1-or-later
#include "pipe_printer_windows.h"

namespace quilvane::testing {

PipePrinter::PipePrinter(::quilvane::vprinter::VirtualPrinter& printer, const std::string& name)
    : printer_(printer), path_("\\\\.\\pipe\\" + name) {
    // The instance exists before the constructor returns: a host may open
    // the pipe at once.
    pipe_ = ::CreateNamedPipeA(path_.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                               PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0,
                               nullptr);
    stop_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    event_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (pipe_ != INVALID_HANDLE_VALUE && stop_ && event_)
        thread_ = std::thread([this] { serve(); });
}

PipePrinter::~PipePrinter() {
    if (stop_) ::SetEvent(stop_);
    if (thread_.joinable()) thread_.join();
    if (pipe_ != INVALID_HANDLE_VALUE) ::CloseHandle(pipe_);
    if (stop_) ::CloseHandle(stop_);
    if (event_) ::CloseHandle(event_);
}

bool PipePrinter::finish(OVERLAPPED& io, DWORD& transferred) {
    HANDLE events[2] = {event_, stop_};
    if (::WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0) {
        // Cancelled, the operation ends at once; io may not go before it.
        ::CancelIoEx(pipe_, &io);
        ::WaitForSingleObject(event_, 10000);
        return false;
    }
    return ::GetOverlappedResult(pipe_, &io, &transferred, FALSE) != 0;
}

void PipePrinter::serve() {
    char buffer[4096];
    for (;;) {
        // The next host.
        OVERLAPPED io{};
        io.hEvent = event_;
        DWORD transferred = 0;
        if (!::ConnectNamedPipe(pipe_, &io)) {
            DWORD error = ::GetLastError();
            if (error == ERROR_IO_PENDING) {
                if (!finish(io, transferred)) return;
            } else if (error != ERROR_PIPE_CONNECTED) {
                return;
            }
        }
        std::size_t bytes = 0;
        for (;;) {
            if (!reading_) {
                // A printer that stopped: it only waits for the end.
                if (::WaitForSingleObject(stop_, INFINITE) == WAIT_OBJECT_0) return;
            }
            io = OVERLAPPED{};
            io.hEvent = event_;
            transferred = 0;
            BOOL done = ::ReadFile(pipe_, buffer, sizeof buffer, nullptr, &io);
            if (!done && ::GetLastError() != ERROR_IO_PENDING) break;  // the host closed it
            if (!finish(io, transferred)) {
                if (::WaitForSingleObject(stop_, 0) == WAIT_OBJECT_0) return;
                break;
            }
            bytes += transferred;
            std::string reply = printer_.receive(buffer, transferred);
            if (reply.empty()) continue;
            io = OVERLAPPED{};
            io.hEvent = event_;
            done = ::WriteFile(pipe_, reply.data(), static_cast<DWORD>(reply.size()), nullptr, &io);
            if (!done && ::GetLastError() != ERROR_IO_PENDING) break;
            if (!finish(io, transferred)) {
                if (::WaitForSingleObject(stop_, 0) == WAIT_OBJECT_0) return;
                break;
            }
            printer_.noteReplySent();
        }
        printer_.connectionEnded(bytes, "closed");
        ::DisconnectNamedPipe(pipe_);
    }
}

}  // namespace quilvane::testing
