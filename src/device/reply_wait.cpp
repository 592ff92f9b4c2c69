// SPDX-License-Identifier: LGPL-2.1-or-later
#include "device/reply_wait.h"

#include <chrono>

#include "device/automatic_status.h"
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

// Whether a byte has the fixed bits of a real-time status reply: bits 1 and
// 4 set, bits 0 and 7 clear.
bool isStatusByte(unsigned char byte) {
    return (byte & 0x93) == 0x12;
}

// Bytes that come outside any reply: the automatic status packets, and while
// earlier confirmations are owed paper sensor replies (a printer that had
// stopped answers them when it prints again), those replies, counted off,
// and the process ID replies among them (37 22, four bytes, 00), whose bytes
// have a paper sensor reply's form. Without either, nothing is taken.
class StrayReplies {
  public:
    explicit StrayReplies(LibraryState& state) : state_(state) {}

    // true when the byte was one of them; paper sensor replies are counted
    // only where no reply of their form can be awaited (a status byte is
    // never one, a line end after an identification is).
    bool take(unsigned char byte, bool countPaperReplies) {
        if (processIdLeft_ > 0) {
            --processIdLeft_;
            return true;
        }
        if (takeAutomaticStatusByte(state_, byte)) return true;
        if (state_.paperRepliesOwed <= 0) return false;
        if (byte == 0x37) {
            processIdLeft_ = 6;
            return true;
        }
        if (!countPaperReplies || !isPaperSensorReply(byte)) return false;
        --state_.paperRepliesOwed;
        return true;
    }

  private:
    LibraryState& state_;
    int processIdLeft_ = 0;
};

// Picks a reply of one form out of the input as it is read: what comes
// before the reply's first byte is skipped, what comes after its end is
// left out. Never stores more than count bytes.
class ReplyCollector {
  public:
    ReplyCollector(unsigned char* buffer, int count, ReplyForm form)
        : buffer_(buffer), count_(count), form_(form), stray_(libraryState()) {}

    // Takes n bytes as read; true once the reply is complete.
    bool take(const unsigned char* bytes, int n) {
        for (int i = 0; i < n && !complete_; ++i) takeByte(bytes[i]);
        return complete_;
    }
    int stored() const { return stored_; }

  private:
    void takeByte(unsigned char byte) {
        // An automatic status packet comes between replies, never inside one.
        if (stored_ == 0 && stray_.take(byte, form_ == ReplyForm::StatusByte)) return;
        if (form_ == ReplyForm::StatusByte) {
            if (!isStatusByte(byte)) return;
            buffer_[stored_++] = byte;
            complete_ = true;
            return;
        }
        if (stored_ == 0 && byte != '_') return;
        buffer_[stored_++] = byte;
        complete_ = byte == 0 || stored_ == count_;
    }

    unsigned char* buffer_;
    int count_;
    ReplyForm form_;
    StrayReplies stray_;
    int stored_ = 0;
    bool complete_ = false;
};

// The fixed wait's one read with the stray replies taken out: all that has
// come is read, and count bytes of what is left stored.
int readWithoutStrays(DeviceInterfaceCOM& device, unsigned char* buffer, int count,
                      ReplyForm form) {
    StrayReplies stray(libraryState());
    unsigned char input[256];
    int n = device.read(input, sizeof input);
    if (n > static_cast<int>(sizeof input)) n = sizeof input;
    int stored = 0;
    bool inIdentification = false;
    for (int i = 0; i < n; ++i) {
        unsigned char byte = input[i];
        if (!inIdentification && stray.take(byte, form == ReplyForm::StatusByte)) continue;
        if (form == ReplyForm::Identification) {
            if (byte == '_') inIdentification = true;
            if (byte == 0) inIdentification = false;
        }
        if (stored < count) buffer[stored++] = byte;
    }
    return stored;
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

void discardReplies(DeviceInterfaceCOM& device) {
    LibraryState& state = libraryState();
    if (!state.automaticStatus && state.paperRepliesOwed == 0) {
        device.discardInput();
        return;
    }
    // Read only what has come: an empty read is a failure to some devices.
    StrayReplies stray(state);
    unsigned char scrap[64];
    for (int round = 0; round < 64; ++round) {
        if (!device.waitForInput(0)) return;
        int n = device.read(scrap, sizeof scrap);
        if (n <= 0) return;
        if (n > static_cast<int>(sizeof scrap)) n = sizeof scrap;
        for (int i = 0; i < n; ++i) stray.take(scrap[i], true);
    }
}

int awaitReply(DeviceInterfaceCOM& device, unsigned char* buffer, int count, int waitMs,
               ReplyForm form) {
    return awaitReplyWaiting(device, buffer, count, waitMs, form, libraryState().shortReplyWaits);
}

int awaitReplyWaiting(DeviceInterfaceCOM& device, unsigned char* buffer, int count, int waitMs,
                      ReplyForm form, bool shortWait) {
    if (!shortWait) {
        platform::sleepMilliseconds(waitMs);
        const LibraryState& state = libraryState();
        if (state.automaticStatus || state.paperRepliesOwed > 0)
            return readWithoutStrays(device, buffer, count, form);
        return device.read(buffer, count);
    }
    if (count <= 0) return 0;
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs > 0 ? waitMs : 0);
    ReplyCollector reply(buffer, count, form);
    unsigned char piece[64];
    bool readAny = false;
    bool readAfterDeadline = false;
    for (;;) {
        int left = millisecondsLeft(deadline);
        if (left <= 0 || !device.waitForInput(left)) break;
        int n = device.read(piece, sizeof piece);
        if (n > 0) {
            readAny = true;
            if (n > static_cast<int>(sizeof piece)) n = sizeof piece;
            if (reply.take(piece, n)) return reply.stored();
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
    if (!readAny && !readAfterDeadline) {
        int n = device.read(piece, sizeof piece);
        if (n > 0) reply.take(piece, n < static_cast<int>(sizeof piece) ? n : sizeof piece);
    }
    return reply.stored();
}

}  // namespace quilvane
