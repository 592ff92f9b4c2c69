// SPDX-License-Identifier: LGPL-2.1-or-later
// Loopback listeners that never answer, for the tests of bounded waits: one
// whose connects succeed and are never answered (a server that hangs), one
// whose connects get no answer at all (a machine switched off behind a
// router).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace quilvane::testing {

inline sockaddr_in loopbackAddress(const char* address, int port) {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, address, &target.sin_addr);
    return target;
}

// Listens and never accepts: the system completes the connects into its
// backlog, and what a client sends is never read.
class SilentListener {
  public:
    SilentListener(const char* address, int port) {
        sockaddr_in target = loopbackAddress(address, port);
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ready_ = ::bind(listener_, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0 &&
                 ::listen(listener_, 16) == 0;
    }
    ~SilentListener() { ::close(listener_); }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    bool ready() const { return ready_; }

  private:
    int listener_ = -1;
    bool ready_ = false;
};

// A listener that never accepts, its backlog filled: further connects get no
// answer at all.
class FullListener {
  public:
    explicit FullListener(const char* address, int port = 9100) {
        sockaddr_in target = loopbackAddress(address, port);
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0 ||
            ::listen(listener_, 0) != 0)
            return;
        // Two connects fill a backlog of 0 (one waits to be accepted, one
        // is left hanging).
        for (int i = 0; i < 2; ++i) {
            int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            ::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target);
            fillers_.push_back(fd);
        }
        ready_ = true;
    }
    ~FullListener() {
        for (int fd : fillers_) ::close(fd);
        ::close(listener_);
    }
    FullListener(const FullListener&) = delete;
    FullListener& operator=(const FullListener&) = delete;
    bool ready() const { return ready_; }

  private:
    int listener_ = -1;
    std::vector<int> fillers_;
    bool ready_ = false;
};

}  // namespace quilvane::testing
