// SPDX-License-Identifier: LGPL-2.1-or-later
// An address where connects get no answer at all, as at a printer switched
// off behind a router, made on loopback: a listener that never accepts,
// whose accept queue is full, so that the system drops further SYNs.
#pragma once

#include <cstdint>
#include <vector>

namespace quilvane::testing {

class SilentListener {
  public:
    // Listens on address (IPv4, dotted), TCP port 9100 unless told another.
    explicit SilentListener(const char* address, int port = 9100);
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    // Whether the queue is full: the listener stands and its first
    // connection has been queued.
    bool ready() const { return ready_; }

    // The printer comes back: the connect left hanging is dropped and the
    // queued one taken and closed, so that the queue has room again.
    void makeRoom();
    // Whether a connection arrives within timeoutMs; one that does is taken
    // and closed.
    bool connectionWithin(int timeoutMs);

  private:
    bool started_ = false;  // the socket library, on Windows
    std::intptr_t listener_ = -1;
    std::vector<std::intptr_t> fillers_;
    bool ready_ = false;
};

}  // namespace quilvane::testing
