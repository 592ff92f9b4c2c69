// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tcp_transport.h"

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

// Serves one connection until its host closes it (or a drop is asked for),
// then takes the next; later hosts wait in the listener's backlog.
void TcpTransport::serve() {
    net::Socket connection = net::kNoSocket;
    std::vector<char> buffer(64 * 1024);
    auto disconnect = [&] {
        net::closeSocket(connection);
        connection = net::kNoSocket;
        std::lock_guard<std::mutex> lock(mutex_);
        connected_ = false;
        changed_.notify_all();
    };
    while (!stop_) {
        if (connection != net::kNoSocket && dropRequested_.exchange(false)) disconnect();
        if (connection == net::kNoSocket) {
            if (!net::readable(listener_, kWakeMs)) continue;
            connection = net::acceptConnection(listener_);
            if (connection == net::kNoSocket) continue;
            std::lock_guard<std::mutex> lock(mutex_);
            ++connections_;
            connected_ = true;
            changed_.notify_all();
            continue;
        }
        if (!reading_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kWakeMs));
            continue;
        }
        if (!net::readable(connection, kWakeMs)) continue;
        long n = net::receiveSome(connection, buffer.data(), buffer.size());
        if (n <= 0) {
            disconnect();
            continue;
        }
        std::string reply = printer_.receive(buffer.data(), static_cast<std::size_t>(n));
        if (!reply.empty() && net::sendAll(connection, reply)) printer_.noteReplySent();
    }
    net::closeSocket(connection);
}

}  // namespace quilvane::vprinter
