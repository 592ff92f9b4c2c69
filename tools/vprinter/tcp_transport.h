// SPDX-License-Identifier: LGPL-2.1-or-later
// The virtual printer on a TCP listener, as a network printer on port 9100:
// one connection after another in the order they arrived, a printer has
// one host at a time; the others wait in a deep backlog. Each connection
// starts from a clean parser, and one that sends nothing for the idle
// time-out while another host waits is closed so that host is served. Built
// for Linux and Windows. Besides serving, it can misbehave as real printers
// do, for the tests of hosts: stop reading (its buffer full) and drop the
// connection (switched off).
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "net.h"
#include "virtual_printer.h"

namespace quilvane::vprinter {

class TcpTransport {
  public:
    // Listens on address:port; listening() tells whether that worked, and
    // error() why not.
    TcpTransport(VirtualPrinter& printer, const std::string& address, int port = 9100);
    ~TcpTransport();
    TcpTransport(const TcpTransport&) = delete;
    TcpTransport& operator=(const TcpTransport&) = delete;

    // How long a connection may send nothing while another host waits
    // before the printer closes it and serves the next; printers use tens
    // of seconds.
    static constexpr int kDefaultIdleTimeoutMs = 30000;
    // Settable at any time; 0 or less never closes an idle connection.
    void setIdleTimeout(int milliseconds) { idleTimeoutMs_ = milliseconds; }

    bool listening() const { return listener_ != net::kNoSocket; }
    const std::string& error() const { return error_; }
    // Connections taken so far.
    int connections() const;
    // Each waits until the condition holds; false on time-out.
    bool waitForConnections(int count, int timeoutMs) const;
    // A connection was taken and has ended since: its host closed it, or
    // dropConnection did.
    bool waitForDisconnect(int timeoutMs) const;

    // Stops or resumes reading the connection. While it is stopped the
    // socket's buffers fill and the host's writes wait, as with a printer
    // whose input buffer is full.
    void setReading(bool reading);
    // Closes the current connection from the printer's side.
    void dropConnection();

  private:
    void serve();
    VirtualPrinter& printer_;
    net::Socket listener_ = net::kNoSocket;
    std::string error_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    int connections_ = 0;
    bool connected_ = false;
    std::atomic<int> idleTimeoutMs_{kDefaultIdleTimeoutMs};
    std::atomic<bool> reading_{true};
    std::atomic<bool> dropRequested_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// "127.0.0.1:9100" into its parts; false when it is not of that form.
bool splitAddress(const std::string& text, std::string* address, int* port);

}  // namespace quilvane::vprinter
