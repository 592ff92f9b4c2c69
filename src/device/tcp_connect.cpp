// SPDX-License-Identifier: LGPL-2.1-or-later
#include "device/tcp_connect.h"

namespace quilvane {
namespace {

using Clock = std::chrono::steady_clock;

int millisecondsUntil(Clock::time_point when) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// The shorter of two waits, -1 standing for a wait without end.
int shorterWait(int a, int b) {
    if (a < 0) return b;
    if (b < 0) return a;
    return a < b ? a : b;
}

}  // namespace

platform::SocketHandle connectStaggered(const std::vector<platform::SocketAddress>& addresses,
                                        const ConnectBudget& budget) {
    std::vector<platform::SocketHandle> pending;
    std::size_t next = 0;
    Clock::time_point nextStart = Clock::now();
    platform::SocketHandle connected = platform::kNoSocket;
    while (connected == platform::kNoSocket && !budget.spent()) {
        bool mayStart = next < addresses.size() && pending.size() < kMostPendingConnects;
        if (!pending.empty()) {
            // An attempt that has ended is taken up before another starts,
            // so an answer that came in time is kept even when the stagger
            // has passed meanwhile.
            bool due = mayStart && Clock::now() >= nextStart;
            int wait = 0;
            if (!due) {
                wait = budget.limit() > 0 ? budget.left() : -1;
                if (mayStart) wait = shorterWait(wait, millisecondsUntil(nextStart));
            }
            std::size_t ended = 0;
            bool made = false;
            platform::WaitStatus status = platform::socketWaitConnects(pending, wait, ended, made);
            if (status == platform::WaitStatus::Failed) break;
            if (status == platform::WaitStatus::Ready) {
                platform::SocketHandle socket = pending[ended];
                pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(ended));
                if (made) {
                    connected = socket;
                } else {
                    // Refused: the next address need not wait for the stagger.
                    platform::socketClose(socket);
                    nextStart = Clock::now();
                }
                continue;
            }
            if (!due) continue;
        } else if (!mayStart) {
            break;  // every address has been tried
        }

        const platform::SocketAddress& address = addresses[next++];
        platform::SocketHandle socket = platform::socketOpenStream(address.family);
        if (socket == platform::kNoSocket) continue;
        switch (platform::socketConnectStart(socket, address)) {
            case platform::ConnectStart::Connected:
                connected = socket;
                break;
            case platform::ConnectStart::Pending:
                pending.push_back(socket);
                nextStart = Clock::now() + std::chrono::milliseconds(kConnectStaggerMs);
                break;
            case platform::ConnectStart::Failed:
                platform::socketClose(socket);
                break;
        }
    }
    for (platform::SocketHandle socket : pending) platform::socketClose(socket);
    return connected;
}

}  // namespace quilvane
