// SPDX-License-Identifier: LGPL-2.1-or-later
// A loopback listener whose connects succeed and are never answered (a
// server that hangs), for the tests of bounded waits. SilentListener
// (silent_listener.h) is the other kind: connects that get no answer at all.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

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
class UnansweringListener {
  public:
    UnansweringListener(const char* address, int port) {
        sockaddr_in target = loopbackAddress(address, port);
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ready_ = ::bind(listener_, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0 &&
                 ::listen(listener_, 16) == 0;
    }
    ~UnansweringListener() { ::close(listener_); }
    UnansweringListener(const UnansweringListener&) = delete;
    UnansweringListener& operator=(const UnansweringListener&) = delete;
    bool ready() const { return ready_; }

  private:
    int listener_ = -1;
    bool ready_ = false;
};

}  // namespace quilvane::testing
