// SPDX-License-Identifier: LGPL-2.1-or-later
// Waiting for a printer's reply: a fixed sleep before one read, or, with the
// option EsperaResposta set to "curta", a wait that ends as soon as the
// reply is complete, the fixed time staying its bound.
#pragma once

#include "device/device_interface.h"
#include "platform/platform.h"

namespace quilvane {

// How a reply is known to be complete.
enum class ReplyEnd {
    FirstByte,  // a status request's reply: one byte
    ZeroByte,   // an identification reply: a text ending in a zero byte
};

// Waits up to waitMs for the printer's reply and reads at most count bytes of
// it into buffer; returns the number read. With the fixed waits this is a
// sleep of waitMs and one read. With the short waits the reply's pieces are
// read as they arrive; a printer that does not answer takes the whole wait
// and the read after it, as with the fixed waits.
int awaitReply(DeviceInterfaceCOM& device, unsigned char* buffer, int count, int waitMs,
               ReplyEnd end);

// What a device's waitForInput answers for the outcome of a platform wait:
// true when input came, false when the time ran out; a wait the device
// could not make (Failed) becomes the plain sleep of a device that cannot
// tell.
bool inputWaited(DeviceInterfaceCOM& device, platform::WaitStatus status, int timeoutMs);

}  // namespace quilvane
