// SPDX-License-Identifier: LGPL-2.1-or-later
// The printer's real-time status (DLE EOT) as the proof of printing reads it:
// every request, each reply awaited only until it has come.
#pragma once

#include "frame/device_interface.h"

namespace quilvane {

struct RealTimeStatus {
    bool answered = false;  // all three requests answered
    bool coverOpen = false;
    bool paperEnd = false;
    bool paperNearEnd = false;  // still ready: near the end is not the end
    bool error = false;
    bool offline = false;
};

// Asks the offline cause, the paper sensors and the printer status in turn,
// each after discarding stale replies; stops at the first that goes
// unanswered (250 ms each at most).
RealTimeStatus readRealTimeStatus(DeviceInterfaceCOM& device);

// Why the printer cannot print now, as the diagnostics say it; null when it
// is ready.
const char* notReadyReason(const RealTimeStatus& status);

}  // namespace quilvane
