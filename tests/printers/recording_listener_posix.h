// SPDX-License-Identifier: LGPL-2.1-or-later
// A loopback printer that only listens: it takes one connection after
// another and keeps every byte sent to it, in order, answering nothing.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "unanswering_listener_posix.h"

namespace quilvane::testing {

class RecordingListener {
  public:
    explicit RecordingListener(const char* address, int port = 9100) {
        sockaddr_in target = loopbackAddress(address, port);
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int reuse = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        ready_ = ::bind(listener_, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0 &&
                 ::listen(listener_, 4) == 0;
        if (ready_) thread_ = std::thread([this] { serve(); });
    }
    ~RecordingListener() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        ::close(listener_);
    }
    RecordingListener(const RecordingListener&) = delete;
    RecordingListener& operator=(const RecordingListener&) = delete;

    bool ready() const { return ready_; }
    // Waits until at least count bytes have come (a generous bound for a
    // loaded machine); what has come by then.
    std::string waitForBytes(std::size_t count, int timeoutMs = 60000) {
        std::unique_lock<std::mutex> lock(mutex_);
        arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                          [&] { return bytes_.size() >= count; });
        return bytes_;
    }

  private:
    void serve() {
        int connection = -1;
        char chunk[65536];
        while (!stop_) {
            pollfd watched{connection >= 0 ? connection : listener_, POLLIN, 0};
            if (::poll(&watched, 1, 50) <= 0) continue;
            if (connection < 0) {
                connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                continue;
            }
            ssize_t got = ::recv(connection, chunk, sizeof chunk, 0);
            if (got <= 0) {
                ::close(connection);
                connection = -1;
                continue;
            }
            std::lock_guard<std::mutex> lock(mutex_);
            bytes_.append(chunk, static_cast<std::size_t>(got));
            arrived_.notify_all();
        }
        if (connection >= 0) ::close(connection);
    }

    int listener_ = -1;
    bool ready_ = false;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::string bytes_;
    std::thread thread_;
};

}  // namespace quilvane::testing
