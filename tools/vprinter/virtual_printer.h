// SPDX-License-Identifier: LGPL-2.1-or-later
// A whole virtual printer: the parser feeding the printer state, the
// receipts it has printed, and what it was sent. Transports feed it bytes
// from any thread and send back what it answers.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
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

    VirtualPrinter();

    // Takes bytes sent to the printer; returns what the printer answers.
    std::string receive(const char* bytes, std::size_t count);
    std::string receive(const std::string& bytes) { return receive(bytes.data(), bytes.size()); }
    // The end of the input: a command left incomplete is reported, and what
    // was printed since the last cut becomes a receipt.
    void finish();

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

    // Called, under the printer's lock and in order, with every piece of
    // input as it arrives: for a record of the raw bytes.
    using InputSink = std::function<void(const char*, std::size_t)>;
    void setInputSink(InputSink sink);
    // The transports call this once a reply has gone out to the host.
    void noteReplySent();
    // Waits until count replies have gone out; false on time-out.
    bool waitForReplies(int count, int timeoutMs) const;

    // The receipts printed so far (up to kKeptReceipts), oldest first.
    std::vector<Receipt> receipts() const;
    // The kept receipts numbered after `number`, oldest first: what a viewer
    // that has seen up to `number` has not seen yet.
    std::vector<Receipt> receiptsAfter(int number) const;
    // A copy of the kept receipt of that number; false when there is none.
    bool receipt(int number, Receipt* out) const;
    // How many receipts were cut, the dropped ones included.
    std::size_t receiptCount() const;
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
    void deliver(std::vector<Receipt> receipts);
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    PrinterState state_;
    Parser parser_;
    std::string received_;
    std::size_t receivedCount_ = 0;  // every byte ever received
    std::deque<Receipt> receipts_;
    std::size_t receiptCount_ = 0;
    ReceiptSink sink_;
    InputSink inputSink_;
    int repliesSent_ = 0;
    std::mutex sinkMutex_;  // one receipt handed out at a time, in order
};

}  // namespace quilvane::vprinter
