// SPDX-License-Identifier: LGPL-2.1-or-later
// Proof of printing. The printer is asked for its process ID response
// (GS ( H with fn 48 and m 48, 1D 28 48 06 00 30 30 d1 d2 d3 d4), which it
// answers with 37 22 d1 d2 d3 d4 00 only once it has processed, and so
// printed, all the data before it. The command references allow each d from
// 20 to 7E hex; the library uses the digits '0' to '9', a fresh id for each
// call, and takes only the reply carrying that id (a late reply to an
// earlier call carries another). A printer that does not know the command
// falls back to the paper sensor status, GS r 1, which printers also answer
// in sequence. Then the real-time status (DLE EOT) tells paper, cover and
// error.
//
// Which of the two a printer takes is learnt at the first confirmation after
// an open: both are sent, GS ( H first. A printer answers GS r 1 only after
// it has dealt with GS ( H, so once the paper sensor reply has come without
// a process ID reply before it, a short wait (kProcessIdGraceMs) settles
// that the printer ignores GS ( H; from then on only GS r 1 is sent.
#include <chrono>
#include <cstring>
#include <ctime>

#include "commands/print_confirmation.h"
#include "commands/printer_command.h"
#include "commands/status_reading.h"
#include "device/automatic_status.h"
#include "device/device_file.h"
#include "device/reply_wait.h"
#include "frame/call_frame.h"
#include "frame/options.h"
#include "frame/report.h"

namespace quilvane {
namespace {

using Clock = std::chrono::steady_clock;

// How long a process ID reply may still follow the paper sensor reply on the
// first confirmation, before the printer is taken not to know GS ( H.
constexpr int kProcessIdGraceMs = 300;
// How often the real-time status is asked while the printer has not caught
// up, so that paper out or an open cover ends the wait at once.
constexpr int kStatusPollMs = 500;

constexpr const char* kNotInTime = "no confirmation from the printer in time";

constexpr unsigned char kProcessIdHeader = 0x37;
constexpr unsigned char kProcessIdKind = 0x22;

int millisecondsLeft(Clock::time_point deadline) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

void notConfirmed(const char* reason) {
    report("Impressao nao confirmada: %s\n", reason);
}

// Whether this device can carry the printer's answers at all: a printer
// queue cannot, nor a device file opened for writing only.
bool canConfirmOn(DeviceInterfaceCOM& device) {
    if (!device.canReply()) return false;
    if (device.kind() == kDeviceFile) {
        auto* file = dynamic_cast<DeviceFile*>(&device);
        if (file && !file->readable()) return false;
    }
    return true;
}

// The next id, four digits; the first one of a process comes from the clock
// so that a late reply to another run's request is not taken for this one's.
void nextProcessId(LibraryState& state, unsigned char id[4]) {
    if (state.processId == 0)
        state.processId = static_cast<unsigned>(std::time(nullptr) % 10000) + 1;
    unsigned value = state.processId++ % 10000;
    for (int i = 3; i >= 0; --i) {
        id[i] = static_cast<unsigned char>('0' + value % 10);
        value /= 10;
    }
}

// The replies of a confirmation as they come: process ID replies (ours or
// stale), paper sensor replies, real-time status bytes, automatic status
// packets.
class ConfirmationReplies {
  public:
    ConfirmationReplies(LibraryState& state, const unsigned char id[4]) : state_(state) {
        std::memcpy(id_, id, 4);
    }

    void take(const unsigned char* bytes, int n) {
        for (int i = 0; i < n; ++i) takeByte(bytes[i]);
    }

    bool processIdConfirmed = false;  // our id came back
    bool processIdSeen = false;       // a process ID reply came, any id
    int paperReplies = 0;
    unsigned char lastPaperReply = 0;
    bool statusByteSeen = false;
    unsigned char lastStatusByte = 0;

  private:
    void takeByte(unsigned char byte) {
        if (processIdCount_ > 0) {
            processId_[processIdCount_++] = byte;
            if (processIdCount_ == 2 && byte != kProcessIdKind) processIdCount_ = 0;
            if (processIdCount_ == 7) {
                processIdCount_ = 0;
                if (byte == 0) {
                    processIdSeen = true;
                    if (std::memcmp(processId_ + 2, id_, 4) == 0) processIdConfirmed = true;
                }
            }
            return;
        }
        if (takeAutomaticStatusByte(state_, byte)) return;
        if (byte == kProcessIdHeader) {
            processId_[0] = byte;
            processIdCount_ = 1;
        } else if ((byte & 0x93) == 0x12) {
            // A real-time status byte: the answer to a poll.
            statusByteSeen = true;
            lastStatusByte = byte;
        } else if (isPaperSensorReply(byte)) {
            ++paperReplies;
            lastPaperReply = byte;
        }
    }

    LibraryState& state_;
    unsigned char id_[4];
    unsigned char processId_[7] = {};
    int processIdCount_ = 0;
};

// What a poll's DLE EOT 2 reply tells: the cover open, paper out, an error.
const char* offlineCause(unsigned char reply) {
    if (reply & 0x04) return "cover open";
    if (reply & 0x20) return "paper out";
    if (reply & 0x40) return "printer error";
    return nullptr;
}

// Reads what has come, without waiting.
void drain(DeviceInterfaceCOM& device, ConfirmationReplies& replies) {
    unsigned char piece[64];
    for (int round = 0; round < 64; ++round) {
        if (!device.waitForInput(0)) return;
        int n = device.read(piece, sizeof piece);
        if (n <= 0) return;
        replies.take(piece, n < static_cast<int>(sizeof piece) ? n : sizeof piece);
    }
}

const char* awaitReplies(DeviceInterfaceCOM& device, LibraryState& state,
                         ConfirmationReplies& replies, int timeoutMs, bool askProcessId,
                         int paperRepliesNeeded);

// Waits until the printer has processed the request of this call; the
// reason when it has not (null when it has).
const char* awaitPrinter(DeviceInterfaceCOM& device, LibraryState& state, int timeoutMs) {
    unsigned char id[4];
    nextProcessId(state, id);
    ConfirmationReplies replies(state, id);
    // What has come already is read through the same reader: a late reply of
    // an earlier call is never this call's, but tells what the printer knows
    // and settles what earlier calls are owed.
    drain(device, replies);
    int owed = state.paperRepliesOwed - replies.paperReplies;
    replies.paperReplies = 0;
    state.paperRepliesOwed = owed > 0 ? owed : 0;
    replies.statusByteSeen = false;

    unsigned char request[14] = {0x1D, 0x28,  0x48,  0x06,  0x00, 0x30,
                                 0x30, id[0], id[1], id[2], id[3]};
    int length = 11;
    bool askProcessId = state.processIdReplies != ProcessIdReplies::Ignored;
    bool askPaper = state.processIdReplies != ProcessIdReplies::Answered;
    if (!askProcessId) length = 0;
    if (askPaper) {
        std::memcpy(request + length, command::kPaperSensorQuery.bytes, 3);
        length += 3;
    }
    if (device.write(request, length) != 0) return "the request could not be sent";
    int paperRepliesNeeded = 0;
    if (askPaper) paperRepliesNeeded = ++state.paperRepliesOwed;
    const char* reason =
        awaitReplies(device, state, replies, timeoutMs, askProcessId, paperRepliesNeeded);
    int left = state.paperRepliesOwed - replies.paperReplies;
    state.paperRepliesOwed = left > 0 ? left : 0;
    // A printer that answers GS ( H is never asked GS r 1 again. One that
    // stayed silent keeps what it owes: its late reply must not confirm a
    // later call.
    if (state.processIdReplies == ProcessIdReplies::Answered) state.paperRepliesOwed = 0;
    return reason;
}

const char* awaitReplies(DeviceInterfaceCOM& device, LibraryState& state,
                         ConfirmationReplies& replies, int timeoutMs, bool askProcessId,
                         int paperRepliesNeeded) {
    bool askPaper = paperRepliesNeeded > 0;

    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    Clock::time_point graceEnd{};
    bool graceRunning = false;
    unsigned char piece[64];
    for (;;) {
        if (const char* fault = takeAutomaticStatusFault(state)) return fault;
        if (replies.processIdSeen) state.processIdReplies = ProcessIdReplies::Answered;
        if (replies.processIdConfirmed) return nullptr;
        if (askPaper && replies.paperReplies >= paperRepliesNeeded) {
            if (replies.lastPaperReply & 0x0C) return "paper out";
            if (!askProcessId) return nullptr;
            // Both were asked: a process ID reply may still be on its way.
            if (!graceRunning) {
                graceRunning = true;
                graceEnd = Clock::now() + std::chrono::milliseconds(kProcessIdGraceMs);
            } else if (millisecondsLeft(graceEnd) <= 0) {
                if (state.processIdReplies == ProcessIdReplies::Unknown) {
                    state.processIdReplies = ProcessIdReplies::Ignored;
                    report("Impressora sem resposta ao GS ( H: confirmacao pelo GS r 1\n");
                }
                return nullptr;
            }
        }
        if (replies.statusByteSeen) {
            replies.statusByteSeen = false;
            if (const char* cause = offlineCause(replies.lastStatusByte)) return cause;
        }
        int left = millisecondsLeft(graceRunning ? graceEnd : deadline);
        if (!graceRunning && left <= 0) return kNotInTime;
        int slice = left < kStatusPollMs ? left : kStatusPollMs;
        if (slice > 0 && device.waitForInput(slice)) {
            int n = device.read(piece, sizeof piece);
            if (n > static_cast<int>(sizeof piece)) n = sizeof piece;
            if (n > 0) {
                replies.take(piece, n);
            } else {
                platform::sleepMilliseconds(1);
            }
            continue;
        }
        // Nothing came within the slice: is the printer stopped?
        if (!graceRunning && millisecondsLeft(deadline) > 0 &&
            device.write(command::kOfflineStatus.bytes, command::kOfflineStatus.count) != 0)
            return "the request could not be sent";
    }
}

}  // namespace

void forgetPrinterReplies() {
    LibraryState& state = libraryState();
    state.processIdReplies = ProcessIdReplies::Unknown;
    state.paperRepliesOwed = 0;
    state.automaticStatusPackets = AutomaticStatusState();
}

bool enableAutomaticStatus() {
    LibraryState& state = libraryState();
    if (!state.automaticStatus) return true;
    return sendAutomaticStatus(*state.currentDevice, true);
}

bool readyForConfirmedReceipt() {
    LibraryState& state = libraryState();
    DeviceInterfaceCOM& device = *state.currentDevice;
    if (!canConfirmOn(device)) {
        notConfirmed("no confirmation from this kind of port");
        return false;
    }
    discardReplies(device);
    if (const char* fault = takeAutomaticStatusFault(state)) {
        notConfirmed(fault);
        return false;
    }
    if (const char* reason = notReadyReason(readRealTimeStatus(device))) {
        notConfirmed(reason);
        return false;
    }
    return true;
}

int confirmedReceipt(int sent) {
    if (sent != 1 || !libraryState().confirmReceipts) return sent;
    return confirmPrinting(kDefaultConfirmationMs);
}

int confirmPrinting(int timeoutMs) {
    LibraryState& state = libraryState();
    DeviceInterfaceCOM& device = *state.currentDevice;
    if (!canConfirmOn(device)) {
        notConfirmed("no confirmation from this kind of port");
        return 0;
    }
    if (timeoutMs <= 0) timeoutMs = kDefaultConfirmationMs;
    if (const char* reason = awaitPrinter(device, state, timeoutMs)) {
        notConfirmed(reason);
        return 0;
    }
    const char* reason = notReadyReason(readRealTimeStatus(device));
    if (!reason) reason = takeAutomaticStatusFault(state);
    if (reason) {
        notConfirmed(reason);
        return 0;
    }
    return 1;
}

}  // namespace quilvane

using namespace quilvane;

QUILVANE_EXPORT(ConfirmaImpressao, (int timeoutMs), (timeoutMs)) {
    return callFrame(
        kExportName, Gate::Port, [&] { return confirmPrinting(timeoutMs); }, "%d", timeoutMs);
}
