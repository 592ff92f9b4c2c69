// SPDX-License-Identifier: LGPL-2.1-or-later
// Connecting to a network printer within the time its open may take, and to
// the first of a host name's addresses that answers.
#pragma once

#include <chrono>
#include <cstddef>
#include <vector>

#include "platform/platform.h"

namespace quilvane {

// The time an open may take ("TempoConexao"): 0 for no limit of the
// library's own.
class ConnectBudget {
  public:
    explicit ConnectBudget(int limitMs)
        : limit_(limitMs > 0 ? limitMs : 0), start_(std::chrono::steady_clock::now()) {}
    int limit() const { return limit_; }
    // Milliseconds left, at least 1 while any remain; 0 when unlimited.
    int left() const {
        if (limit_ == 0) return 0;
        long long rest = limit_ - used();
        return rest < 1 ? 1 : static_cast<int>(rest);
    }
    bool spent() const { return limit_ != 0 && used() >= limit_; }

  private:
    long long used() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start_)
            .count();
    }
    int limit_;
    std::chrono::steady_clock::time_point start_;
};

// How long an address that has not answered holds back the next one. A
// printer on the shop's network answers within milliseconds; one that is
// switched off, or an address of the name that leads nowhere, never does.
inline constexpr int kConnectStaggerMs = 250;
// Attempts that may wait for an answer at once; further addresses start as
// earlier attempts end.
inline constexpr std::size_t kMostPendingConnects = 16;

// Connects to one of the addresses, tried in their order and staggered: the
// next address starts when the attempts begun so far have gone
// kConnectStaggerMs without an answer, or at once when one is refused; the
// earlier attempts go on, and the first connection made is kept. A dead
// address thus costs the open kConnectStaggerMs rather than the whole
// budget (or the system's connect time-out when there is none). The
// connected socket is non-blocking; kNoSocket when none connected.
platform::SocketHandle connectStaggered(const std::vector<platform::SocketAddress>& addresses,
                                        const ConnectBudget& budget);

}  // namespace quilvane
