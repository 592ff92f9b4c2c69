// SPDX-License-Identifier: LGPL-2.1-or-later
#include "device/reply_wait.h"

#include <chrono>
#include <cstring>

#include "frame/library_state.h"
#include "platform/platform.h"

namespace quilvane {
namespace {

using Clock = std::chrono::steady_clock;

int millisecondsLeft(Clock::time_point deadline) {
    // Rounded up, so that a wait that gets no reply lasts its whole time.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

bool DeviceInterfaceCOM::waitForInput(int timeoutMs) {
    platform::sleepMilliseconds(timeoutMs);
    return true;
}

bool inputWaited(DeviceInterfaceCOM& device, platform::WaitStatus status, int timeoutMs) {
    switch (status) {
        case platform::WaitStatus::Ready:
            return true;
        case platform::WaitStatus::TimedOut:
            return false;
        case platform::WaitStatus::Failed:
            break;
    }
    return device.DeviceInterfaceCOM::waitForInput(timeoutMs);
}

int awaitReply(DeviceInterfaceCOM& device, unsigned char* buffer, int count, int waitMs,
               ReplyEnd end) {
    if (!libraryState().shortReplyWaits) {
        platform::sleepMilliseconds(waitMs);
        return device.read(buffer, count);
    }
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs > 0 ? waitMs : 0);
    int got = 0;
    bool readAfterDeadline = false;
    while (got < count) {
        int left = millisecondsLeft(deadline);
        if (left <= 0 || !device.waitForInput(left)) break;
        int n = device.read(buffer + got, count - got);
        if (n > 0) {
            bool complete = end == ReplyEnd::FirstByte ||
                            std::memchr(buffer + got, 0, static_cast<std::size_t>(n)) != nullptr;
            got += n;
            if (complete) return got;
        } else if (millisecondsLeft(deadline) > 0) {
            // Input was signalled but none could be read (a connection that
            // closed): look again shortly rather than spin.
            platform::sleepMilliseconds(1);
        } else {
            readAfterDeadline = true;
        }
    }
    // Nothing came: the one read after the wait, as with the fixed waits, so
    // that the outcome and the device's own diagnostics are the same.
    if (got == 0 && !readAfterDeadline) return device.read(buffer, count);
    return got;
}

}  // namespace quilvane
