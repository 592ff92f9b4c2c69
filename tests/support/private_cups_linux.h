// SPDX-License-Identifier: LGPL-2.1-or-later
// A private cupsd of a test's own: its configuration, spool and Unix socket
// in a folder of its own, reached through CUPS_SERVER, with raw queues
// whose devices are given (socket://address:9100 for a printer on a
// loopback address). The scheduler stops, and its folder goes, with the
// object.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace quilvane::testing {

class PrivateCups {
  public:
    // Queue names with their device URIs.
    using Queues = std::vector<std::pair<std::string, std::string>>;
    explicit PrivateCups(const Queues& queues);
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // Whether the scheduler came up and took every queue; CUPS_SERVER then
    // names its socket.
    bool ready() const { return ready_; }
    const std::string& socket() const { return socket_; }
    std::string errorLog() const;

    // Adds a raw queue, enabled and taking jobs, whose device is port 9100
    // of the address; false when lpadmin could not.
    static bool addQueue(const std::string& queue, const std::string& address);
    // Stops the scheduler where it stands, and lets it go on: meanwhile its
    // socket takes connections and nothing answers them.
    void pause();
    void resume();

  private:
    std::string folder_;
    std::string socket_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

}  // namespace quilvane::testing
