// SPDX-License-Identifier: LGPL-2.1-or-later
// The virtual printer on a TCP listener, as a network printer on port 9100:
// one connection after another in the order they arrived, a printer has
// one host at a time; the others wait in a deep backlog. Each connection
// starts from a clean parser, and one that sends nothing for the idle
// time-out while another host waits is closed so that host is served. Built
// for Linux and Windows. Besides serving, it can misbehave as real printers
// do, for the tests of hosts: stop reading (its buffer full) and drop the
// connection (switched off). No host can hold it for ever: replies that
// their host does not take time out too.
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
    // How long a reply may wait for its host to take any of it. A host that
    // sends requests and never reads the answers would otherwise hold the
    // printer for ever: it reads nothing more, from that host or the next,
    // and cannot stop. Past it the printer drops the connection, a
    // "connection" event that ended "send-timeout".
    static constexpr int kDefaultSendTimeoutMs = 10000;
    // Settable at any time; under 1 ms counts as 1 ms.
    void setSendTimeout(int milliseconds) { sendTimeoutMs_ = milliseconds < 1 ? 1 : milliseconds; }
    // The bytes of replies the system may hold for a connection taken from
    // now on (its send buffer); 0, the default, leaves it to the system,
    // which grows it to megabytes. A printer has a small one: with one, a
    // host that never reads holds the printer after kilobytes, not
    // megabytes, of requests.
    void setSendBuffer(int bytes) { sendBuffer_ = bytes < 0 ? 0 : bytes; }

    bool listening() const { return listener_ != net::kNoSocket; }
    // The port it listens on: the one asked for, or the one the system
    // chose for port 0; 0 when it does not listen.
    int port() const { return listening() ? net::localPort(listener_) : 0; }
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
    enum class Sent { Whole, Failed, TimedOut, Interrupted };
    // Sends the reply, waiting at most the send time-out at a time for the
    // host to take more; Interrupted by a stop or drop request.
    Sent sendReply(net::Socket connection, const std::string& reply);
    VirtualPrinter& printer_;
    net::Socket listener_ = net::kNoSocket;
    std::string error_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    int connections_ = 0;
    bool connected_ = false;
    std::atomic<int> idleTimeoutMs_{kDefaultIdleTimeoutMs};
    std::atomic<int> sendTimeoutMs_{kDefaultSendTimeoutMs};
    std::atomic<int> sendBuffer_{0};
    std::atomic<bool> reading_{true};
    std::atomic<bool> dropRequested_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// "127.0.0.1:9100" into its parts; false when it is not of that form.
bool splitAddress(const std::string& text, std::string* address, int* port);

}  // namespace quilvane::vprinter
