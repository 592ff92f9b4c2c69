// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tcp_transport.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace quilvane::vprinter {

namespace {

// How long the serving loop waits for a socket before it looks at the stop,
// reading and drop requests again.
constexpr int kWakeMs = 10;

}  // namespace

bool splitAddress(const std::string& text, std::string* address, int* port) {
    auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
    std::string digits = text.substr(colon + 1);
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 5)
        return false;
    int value = std::stoi(digits);
    if (value < 1 || value > 65535) return false;
    if (!net::isIPv4(text.substr(0, colon))) return false;
    *address = text.substr(0, colon);
    *port = value;
    return true;
}

TcpTransport::TcpTransport(VirtualPrinter& printer, const std::string& address, int port)
    : printer_(printer) {
    listener_ = net::listenOn(address, port, &error_);
    if (listener_ != net::kNoSocket) thread_ = std::thread([this] { serve(); });
}

TcpTransport::~TcpTransport() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    net::closeSocket(listener_);
}

int TcpTransport::connections() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
}

bool TcpTransport::waitForConnections(int count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return connections_ >= count; });
}

bool TcpTransport::waitForDisconnect(int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return connections_ > 0 && !connected_; });
}

void TcpTransport::setReading(bool reading) {
    reading_ = reading;
}

void TcpTransport::dropConnection() {
    dropRequested_ = true;
}

// Serves one connection until its host closes it (or a drop is asked for,
// or it stays idle while another host waits), then takes the next; later
// hosts wait in the listener's backlog, which hands them out in the order
// they connected.
void TcpTransport::serve() {
    using Clock = std::chrono::steady_clock;
    net::Socket connection = net::kNoSocket;
    std::vector<char> buffer(64 * 1024);
    std::size_t bytes = 0;  // received on this connection
    Clock::time_point lastActivity;
    auto disconnect = [&](const char* how) {
        net::closeSocket(connection);
        connection = net::kNoSocket;
        printer_.connectionEnded(bytes, how);
        std::lock_guard<std::mutex> lock(mutex_);
        connected_ = false;
        changed_.notify_all();
    };
    auto answer = [&](const std::string& reply) {
        switch (sendReply(connection, reply)) {
            case Sent::Whole:
                printer_.noteReplySent();
                break;
            case Sent::TimedOut:
                disconnect("send-timeout");
                break;
            // A failed connection is seen closed at the next read; a stop or
            // a drop is taken at the top of the loop.
            case Sent::Failed:
            case Sent::Interrupted:
                break;
        }
    };
    while (!stop_) {
        if (connection != net::kNoSocket && dropRequested_.exchange(false)) disconnect("dropped");
        // What the printer sends on its own (automatic status, the answers
        // to requests it held) goes to the host connected now; with none it
        // is lost, as on a network printer.
        std::string late = printer_.takeLateReplies();
        if (!late.empty() && connection != net::kNoSocket) {
            answer(late);
            continue;
        }
        if (connection == net::kNoSocket) {
            if (!net::readable(listener_, kWakeMs)) continue;
            connection = net::acceptConnection(listener_, sendBuffer_);
            if (connection == net::kNoSocket) continue;
            bytes = 0;
            lastActivity = Clock::now();
            std::lock_guard<std::mutex> lock(mutex_);
            ++connections_;
            connected_ = true;
            changed_.notify_all();
            continue;
        }
        // While the printer does not read (stopped, or its receive buffer
        // full) the host is made to wait, not idle.
        std::size_t room = reading_ ? printer_.receiveRoom() : 0;
        if (room == 0) {
            lastActivity = Clock::now();
            std::this_thread::sleep_for(std::chrono::milliseconds(kWakeMs));
            continue;
        }
        if (!net::readable(connection, kWakeMs)) {
            int idle = idleTimeoutMs_;
            if (idle > 0 && Clock::now() - lastActivity >= std::chrono::milliseconds(idle) &&
                net::readable(listener_, 0))
                disconnect("idle");
            continue;
        }
        long n = net::receiveSome(connection, buffer.data(), std::min(buffer.size(), room));
        if (n <= 0) {
            disconnect("closed");
            continue;
        }
        bytes += static_cast<std::size_t>(n);
        lastActivity = Clock::now();
        std::string reply = printer_.receive(buffer.data(), static_cast<std::size_t>(n));
        if (!reply.empty()) answer(reply);
    }
    if (connection != net::kNoSocket) disconnect("stopped");
}

TcpTransport::Sent TcpTransport::sendReply(net::Socket connection, const std::string& reply) {
    using Clock = std::chrono::steady_clock;
    std::size_t done = 0;
    Clock::time_point progress = Clock::now();
    while (done < reply.size()) {
        long n = net::sendSome(connection, reply.data() + done, reply.size() - done);
        if (n < 0) return Sent::Failed;
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            progress = Clock::now();
            continue;
        }
        if (stop_ || dropRequested_) return Sent::Interrupted;
        if (Clock::now() - progress >= std::chrono::milliseconds(sendTimeoutMs_.load()))
            return Sent::TimedOut;
        net::writable(connection, kWakeMs);
    }
    return Sent::Whole;
}

}  // namespace quilvane::vprinter
