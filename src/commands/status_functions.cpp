// SPDX-License-Identifier: LGPL-2.1-or-later
// Printer, drawer and cutter status. The printer answers DLE EOT requests
// with one byte whose bits carry the state; each reply is awaited for a fixed
// time, or, when the option EsperaResposta is "curta", until a byte of a
// status reply's form arrives (the fixed time staying the bound).
#include "commands/printer_command.h"
#include "commands/status_reading.h"
#include "device/reply_wait.h"
#include "frame/call_frame.h"

namespace quilvane {
namespace {

constexpr int kStatusWaitMs = 250;
constexpr int kDrawerWaitMs = 500;

enum StatusCode { kNoStatus = 0, kPaperNearEnd = 5, kCoverOpen = 9, kReady = 24, kPaperEnd = 32 };

// Sends a request after discarding stale replies (a reply that came after its
// wait would otherwise be taken as the answer to this request); false when the
// write failed.
bool request(DeviceInterfaceCOM& device, const PrinterCommand& command) {
    discardReplies(device);
    return device.write(command.bytes, command.count) == 0;
}

// Awaits the reply and reads up to count bytes of it into reply (cleared
// first).
int awaitReply(DeviceInterfaceCOM& device, unsigned char* reply, int count, int waitMs) {
    for (int i = 0; i < count; ++i) reply[i] = 0;
    return awaitReply(device, reply, count, waitMs, ReplyForm::StatusByte);
}

int readPrinterStatus() {
    DeviceInterfaceCOM& device = *libraryState().currentDevice;
    // A printer queue carries no answer back: no requests, no status.
    if (!device.canReply()) return kNoStatus;
    unsigned char reply[3];

    if (!request(device, command::kOfflineStatus)) return kNoStatus;
    // No answer reads as a closed cover.
    awaitReply(device, reply, 3, kStatusWaitMs);
    if (reply[0] & 0x04) return kCoverOpen;

    if (!request(device, command::kPaperStatus)) return kNoStatus;
    if (awaitReply(device, reply, 3, kStatusWaitMs) <= 0) return kNoStatus;
    if (reply[0] & 0x60) return kPaperEnd;
    if (reply[0] & 0x0C) return kPaperNearEnd;

    // A failed write shows as a missing reply.
    request(device, command::kPrinterStatus);
    if (awaitReply(device, reply, 3, kStatusWaitMs) <= 0) return kNoStatus;
    return (reply[0] & 0x08) ? kNoStatus : kReady;
}

int readDrawerStatus() {
    DeviceInterfaceCOM& device = *libraryState().currentDevice;
    if (!device.canReply()) return 0;
    unsigned char reply[1];
    if (!request(device, command::kPrinterStatus)) return 0;
    if (awaitReply(device, reply, 1, kDrawerWaitMs) <= 0) return 0;
    bool sensorSet = (reply[0] & 0x04) != 0;
    // The connector pin decides which level means which drawer state.
    if (libraryState().drawerMode == 0) return sensorSet ? 1 : 2;
    return sensorSet ? 2 : 1;
}

}  // namespace

RealTimeStatus readRealTimeStatus(DeviceInterfaceCOM& device) {
    RealTimeStatus status;
    unsigned char reply[1];
    // DLE EOT 2, the offline cause: bit 2 the cover open, bit 5 printing
    // stopped at the paper end, bit 6 an error.
    if (!request(device, command::kOfflineStatus) ||
        awaitReplyWaiting(device, reply, 1, kStatusWaitMs, ReplyForm::StatusByte, true) <= 0)
        return status;
    status.coverOpen = (reply[0] & 0x04) != 0;
    status.paperEnd = (reply[0] & 0x20) != 0;
    status.error = (reply[0] & 0x40) != 0;
    // DLE EOT 4, the paper sensors: bits 2 and 3 near the end, 5 and 6 the end.
    if (!request(device, command::kPaperStatus) ||
        awaitReplyWaiting(device, reply, 1, kStatusWaitMs, ReplyForm::StatusByte, true) <= 0)
        return status;
    status.paperEnd = status.paperEnd || (reply[0] & 0x60) != 0;
    status.paperNearEnd = (reply[0] & 0x0C) != 0;
    // DLE EOT 1, the printer: bit 3 offline.
    if (!request(device, command::kPrinterStatus) ||
        awaitReplyWaiting(device, reply, 1, kStatusWaitMs, ReplyForm::StatusByte, true) <= 0)
        return status;
    status.offline = (reply[0] & 0x08) != 0;
    status.answered = true;
    return status;
}

const char* notReadyReason(const RealTimeStatus& status) {
    if (!status.answered) return "the printer does not answer its status";
    if (status.coverOpen) return "cover open";
    if (status.paperEnd) return "paper out";
    if (status.error) return "printer error";
    if (status.offline) return "printer offline";
    return nullptr;
}

}  // namespace quilvane

using namespace quilvane;

QUILVANE_EXPORT(Le_Status, (void), ()) {
    return callFrame(kExportName, Gate::Port, readPrinterStatus);
}

QUILVANE_EXPORT(Le_Status_Gaveta, (void), ()) {
    return callFrame(kExportName, Gate::Port, readDrawerStatus);
}

QUILVANE_EXPORT(StatusGuilhotina, (void), ()) {
    // The library's own setting: no gate, no printer traffic.
    return callFrame(kExportName, Gate::None, [] { return libraryState().cutterEnabled ? 1 : 0; });
}
