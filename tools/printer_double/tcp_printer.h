// A printer double on a TCP listener (Linux and Windows).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "printer_double.h"

namespace quilvane::testing {

// Serves a printer double on address:port over TCP, one connection at a time.
class TcpPrinter {
public:
    TcpPrinter(PrinterDouble& printer, const std::string& address, int port = 9100);
    ~TcpPrinter();
    TcpPrinter(const TcpPrinter&) = delete;
    TcpPrinter& operator=(const TcpPrinter&) = delete;

    bool listening() const { return listener_ >= 0; }
    int connections() const;
    // Waits until count connections were accepted.
    bool waitForConnections(int count, int timeoutMs) const;
    // Waits until the current connection was closed by the client.
    bool waitForDisconnect(int timeoutMs) const;
    // Stops or resumes reading from the connection (to let the socket fill).
    void setReading(bool reading);
    // Closes the current connection from the printer's side.
    void dropConnection();

private:
    void serve();
    PrinterDouble& printer_;
    std::intptr_t listener_ = -1;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    int connections_ = 0;
    bool connected_ = false;
    std::atomic<bool> reading_{true};
    std::atomic<bool> dropRequested_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace quilvane::testing
