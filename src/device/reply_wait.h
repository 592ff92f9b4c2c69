// SPDX-License-Identifier: LGPL-2.1-or-later
// Waiting for a printer's reply: a fixed sleep before one read, or, with the
// option EsperaResposta set to "curta", a wait that ends as soon as the
// reply is complete, the fixed time staying its bound.
#pragma once

#include "frame/device_interface.h"
#include "platform/platform.h"

namespace quilvane {

// What a reply looks like. The short waits take as the reply only bytes of
// its form: a printer may send a byte or two after a reply (a line end
// after its identification, a spare byte after a status), and those may
// arrive after the next request has gone out.
enum class ReplyForm {
    // A real-time status request's reply: one byte with its fixed bits,
    // bits 1 and 4 set and bits 0 and 7 clear.
    StatusByte,
    // An identification reply: "_", its text, a zero byte.
    Identification,
};

// Waits up to waitMs for the printer's reply and reads at most count bytes of
// it into buffer; returns the number stored. With the fixed waits this is a
// sleep of waitMs and one read, whatever the bytes. With the short waits the
// input is read as it arrives: bytes before the reply's first byte are
// skipped, the reply is stored from buffer[0] until it is complete (its one
// status byte, or its zero byte or count bytes), and input after it in the
// same read is dropped. A printer that does not answer takes the whole wait
// and the read after it, as with the fixed waits.
//
// With the option StatusAutomatico on, the printer's automatic status
// packets are taken out of the input wherever no reply is under way (the
// fixed waits read all that has come, the packets out, count bytes of the
// rest), so that they are never stored as a reply; so are the late paper
// sensor replies that earlier confirmations are owed (see discardReplies).
int awaitReply(DeviceInterfaceCOM& device, unsigned char* buffer, int count, int waitMs,
               ReplyForm form);

// As awaitReply, with the short waits or the fixed ones as told rather than
// as the option EsperaResposta sets them.
int awaitReplyWaiting(DeviceInterfaceCOM& device, unsigned char* buffer, int count, int waitMs,
                      ReplyForm form, bool shortWait);

// The device's discardInput; with the option StatusAutomatico on, the input
// is read away through the automatic status packets' reader instead, so
// that a packet among the stale replies is still kept; and while earlier
// confirmations are owed paper sensor replies, the ones among the stale
// input are counted off.
void discardReplies(DeviceInterfaceCOM& device);

// Whether a byte is a paper sensor status reply (GS r 1): bits 4 to 7 clear.
inline bool isPaperSensorReply(unsigned char byte) {
    return (byte & 0xF0) == 0;
}

// What a device's waitForInput answers for the outcome of a platform wait:
// true when input came, false when the time ran out; a wait the device
// could not make (Failed) becomes the plain sleep of a device that cannot
// tell.
bool inputWaited(DeviceInterfaceCOM& device, platform::WaitStatus status, int timeoutMs);

}  // namespace quilvane
