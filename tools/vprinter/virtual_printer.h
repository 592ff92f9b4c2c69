// SPDX-License-Identifier: LGPL-2.1-or-later
// A whole virtual printer: the parser feeding the printer state, the
// receipts it has printed, and what it was sent. Transports feed it bytes
// from any thread and send back what it answers.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "parser.h"
#include "printer_state.h"

namespace quilvane::vprinter {

class VirtualPrinter {
  public:
    using ReceiptSink = std::function<void(const Receipt&)>;
    // Receipts kept in memory, the newest; older ones are dropped.
    static constexpr std::size_t kKeptReceipts = 100;

    // A printer with a roll of paperWidth printable dots: kPaper80Dots (the
    // default) or kPaper58Dots.
    explicit VirtualPrinter(int paperWidth = kPaper80Dots);
    int paperWidth() const { return paperWidth_; }

    // Takes bytes sent to the printer; returns what the printer answers.
    std::string receive(const char* bytes, std::size_t count);
    std::string receive(const std::string& bytes) { return receive(bytes.data(), bytes.size()); }
    // The end of the input: a command left incomplete is reported, and what
    // was printed since the last cut becomes a receipt.
    void finish();

    // The end of one host's connection, after `bytes` bytes, closed as `how`
    // ("closed" by the host, "idle", "send-timeout", "dropped", "stopped"): a command left
    // unfinished is dropped (a "truncated" event), so the next host starts
    // from a clean parser; the print modes stay, as on a printer. Recorded
    // as a "connection" event.
    void connectionEnded(std::size_t bytes, const std::string& how);
    // How many connections have ended.
    std::size_t connectionsEnded() const;
    // How many bytes the printer takes now: as many as come, unless it
    // holds its input (see setHoldWhenStopped) and its receive buffer is full.
    // The transports read no more than this, so a host's writes wait.
    std::size_t receiveRoom() const;

    // With paper end, the cover open or offline a real printer stops
    // printing: what arrives waits in its receive buffer, the status
    // replies say why, and printing goes on where it stopped once the
    // condition clears. On (hold true), the virtual printer does the same:
    // it holds the commands, still answers the real-time requests (DLE EOT,
    // DLE ENQ, DLE DC4) and GS I in the order they come, takes no more
    // than its receive buffer holds, and prints the held commands when the
    // condition clears, with "paper-out" and "resumed" events. The requests
    // a printer answers in sequence with its data (GS r, the GS ( H process
    // ID) are held with it and answered once the bytes before them are
    // printed: their replies go out then (takeLateReplies). Once the
    // buffer is full the transports read nothing more, so a request behind
    // the held bytes waits with them, unanswered, as on a network printer.
    // Off (the default), it prints whatever its state, as before.
    void setHoldWhenStopped(bool hold);
    // The receive buffer of a holding printer, in bytes; common printers
    // have 4 KB.
    static constexpr std::size_t kDefaultReceiveBuffer = 4096;
    void setReceiveBuffer(std::size_t bytes);
    // Bytes held, waiting for the printer to print again.
    std::size_t heldBytes() const;
    // Whether the printer holds its input now.
    bool holding() const;

    // Called, outside the printer's lock, with every receipt as it is cut.
    void setReceiptSink(ReceiptSink sink);

    PaperStatus status() const;
    void setStatus(const PaperStatus& status);
    // Changes switches of the state, by the names the program and the live
    // view use: "offline", "cover-open", "paper-near-end" or "paper-end" with
    // "on" or "off" (also "1"/"0", "yes"/"no", "true"/"false"), and "drawer"
    // with "high" or "low". All of them or, when one name or value is none of
    // these, none; the status requests see them change at once.
    using StatusChanges = std::vector<std::pair<std::string, std::string>>;
    bool changeStatus(const StatusChanges& changes);
    bool changeStatus(const std::string& name, const std::string& value) {
        return changeStatus(StatusChanges{{name, value}});
    }
    Identity identity() const;
    void setIdentity(const Identity& identity);
    // Scripted replies (PrinterState::scriptedReplies): reply goes out
    // instead of the printer's own answer to request, the bytes of a GS I,
    // DLE EOT or GS r request; an empty reply keeps the printer silent.
    void setReply(const std::string& request, const std::string& reply);
    // Back to the printer's own answer.
    void clearReply(const std::string& request);

    // Replies the printer sent on its own since the last call, not in
    // answer to bytes just received: the automatic status packets of a state
    // change and the answers to held requests once the printer prints again.
    // The transports send them as they come; receive() returns any still
    // waiting ahead of its own, so the order holds.
    std::string takeLateReplies();
    // Whether GS ( H fn 48 gets its process ID response (on by default); off
    // for a printer that does not know the command.
    void setAnswersProcessId(bool answers);
    // GS a: the status kinds enabled (0 when off) and the newest packet sent.
    int automaticStatusMask() const;
    std::string lastAutomaticStatus() const;

    // Called, under the printer's lock and in order, with every piece of
    // input as it arrives: for a record of the raw bytes.
    using InputSink = std::function<void(const char*, std::size_t)>;
    void setInputSink(InputSink sink);
    // The transports call this once a reply has gone out to the host.
    void noteReplySent();
    // Waits until count replies have gone out; false on time-out.
    bool waitForReplies(int count, int timeoutMs) const;

    // A cut receipt as the printer keeps it: never changed again, and
    // shared, so a reader holds it without a copy (its paper may be tens of
    // megabytes) for as long as it needs, even once the printer drops it.
    using SharedReceipt = std::shared_ptr<const Receipt>;
    // Copies of the receipts printed so far (up to kKeptReceipts), oldest
    // first.
    std::vector<Receipt> receipts() const;
    // The kept receipts numbered after `number`, oldest first, at most
    // limit of them: what a viewer that has seen up to `number` has not
    // seen yet.
    std::vector<SharedReceipt> receiptsAfter(int number, std::size_t limit = kKeptReceipts) const;
    // The kept receipt of that number; null when there is none.
    SharedReceipt receipt(int number) const;
    // The receipt in progress, not yet cut (with its paper when withPaper);
    // false when nothing was printed since the last cut.
    bool openReceipt(Receipt* out, bool withPaper) const;
    // How many receipts were cut, the dropped ones included.
    std::size_t receiptCount() const;
    // The number of the newest receipt ended (the one in progress and cut
    // receipts not yet kept included), 0 before the first.
    int newestReceiptNumber() const;
    // Numbers the receipts from number + 1 on: a printer started again on
    // the folder of its earlier receipts continues after them.
    void numberReceiptsAfter(int number);
    // What was received, at least its last kKeptBytes bytes: a printer that runs
    // for days must not keep everything.
    static constexpr std::size_t kKeptBytes = 16u << 20;
    std::string received() const;
    // Each waits until the condition holds; false on time-out. Counts are
    // of all bytes ever received.
    bool waitForBytes(std::size_t count, int timeoutMs) const;
    bool waitForText(const std::string& text, int timeoutMs) const;
    bool waitForReceipts(std::size_t count, int timeoutMs) const;

  private:
    void take(const Command& command);
    bool stopped() const {
        return state_.status.offline || state_.status.coverOpen || state_.status.paperEnd;
    }
    bool holdingLocked() const { return hold_ && (stopped() || !held_.empty()); }
    // Under the lock, after a change of the state: notes a stop, or prints
    // what was held once the printer may print again.
    void stateChanged(const PaperStatus& before);
    // Prints the held commands, in order.
    void release();
    // The status with the changes applied; false, changing nothing, for a
    // name or value it does not know.
    bool changedStatus(const PaperStatus& before, const StatusChanges& changes);
    void deliver(std::vector<Receipt> receipts);
    const int paperWidth_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    PrinterState state_;
    Parser parser_;
    std::string received_;
    std::size_t receivedCount_ = 0;  // every byte ever received
    std::deque<SharedReceipt> receipts_;
    std::size_t receiptCount_ = 0;
    ReceiptSink sink_;
    InputSink inputSink_;
    int repliesSent_ = 0;
    std::size_t connectionsEnded_ = 0;
    bool hold_ = false;
    std::size_t receiveBuffer_ = kDefaultReceiveBuffer;
    std::string lateReplies_;  // see takeLateReplies
    std::deque<Command> held_;
    std::size_t heldBytes_ = 0;
    std::mutex sinkMutex_;  // one receipt handed out at a time, in order
};

}  // namespace quilvane::vprinter
