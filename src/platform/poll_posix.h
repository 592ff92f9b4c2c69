// SPDX-License-Identifier: LGPL-2.1-or-later
// Waiting on a descriptor for the POSIX side: sockets, serial ports and
// device files wait the same way.
#pragma once

#include <poll.h>

#include <cerrno>

#include "platform/platform.h"

namespace quilvane::platform {

// Waits at most timeoutMilliseconds (-1: without end) for one of events on
// fd; a signal does not end the wait. Ready when an event came, Failed when
// the descriptor is not open or one of failures came with it.
inline WaitStatus waitForEvents(int fd, short events, short failures, int timeoutMilliseconds) {
    pollfd pfd{fd, events, 0};
    for (;;) {
        int n = ::poll(&pfd, 1, timeoutMilliseconds);
        if (n > 0)
            return (pfd.revents & (failures | POLLNVAL)) ? WaitStatus::Failed : WaitStatus::Ready;
        if (n == 0) return WaitStatus::TimedOut;
        if (errno != EINTR) return WaitStatus::Failed;
    }
}

}  // namespace quilvane::platform
