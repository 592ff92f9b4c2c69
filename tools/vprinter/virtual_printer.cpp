// SPDX-License-Identifier: LGPL-2.1-or-later
#include "virtual_printer.h"

#include <algorithm>
#include <chrono>

namespace quilvane::vprinter {

VirtualPrinter::VirtualPrinter(int paperWidth)
    : paperWidth_(paperWidth),
      state_(sharedTypeface(), paperWidth),
      parser_([this](const Command& c) { take(c); }) {}

namespace {

// What a stopped printer still answers: the real-time commands, and the
// identification requests. GS r and GS ( H wait their turn behind the held
// data, since a host takes their replies as proof that it was processed.
bool answeredWhileStopped(const Command& c) {
    return c.kind == CommandKind::RealTime || (c.kind == CommandKind::Group && c.code == 'I');
}

std::string stopReason(const PaperStatus& s) {
    return s.paperEnd ? "paper-end" : s.coverOpen ? "cover-open" : "offline";
}

}  // namespace

void VirtualPrinter::take(const Command& command) {
    if (!holdingLocked() || answeredWhileStopped(command)) {
        state_.apply(command);
        return;
    }
    held_.push_back(command);
    heldBytes_ += command.bytes.size();
}

void VirtualPrinter::stateChanged(const PaperStatus& before) {
    // The automatic status packet first: the printer tells of the change,
    // then prints what it held.
    state_.statusChanged(before);
    if (hold_) {
        bool wasStopped = before.offline || before.coverOpen || before.paperEnd;
        if (stopped()) {
            if (!wasStopped)
                state_.note(Event("paper-out", {{"reason", stopReason(state_.status)}}));
        } else if (wasStopped || !held_.empty()) {
            release();
        }
    }
    lateReplies_ += state_.takeReplies();
}

void VirtualPrinter::release() {
    state_.note(Event("resumed", {{"held_bytes", std::to_string(heldBytes_)}}));
    std::deque<Command> held;
    held.swap(held_);
    heldBytes_ = 0;
    for (const Command& command : held) state_.apply(command);
}

void VirtualPrinter::setHoldWhenStopped(bool hold) {
    std::vector<Receipt> cut;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (hold_ == hold) return;
        if (hold) {
            hold_ = true;
            if (stopped()) state_.note(Event("paper-out", {{"reason", stopReason(state_.status)}}));
        } else {
            if (!held_.empty()) release();
            hold_ = false;
        }
        lateReplies_ += state_.takeReplies();
        cut = state_.takeReceipts();
    }
    deliver(std::move(cut));
}

void VirtualPrinter::setReceiveBuffer(std::size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    receiveBuffer_ = bytes > 0 ? bytes : 1;
}

std::size_t VirtualPrinter::heldBytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return heldBytes_ + (holdingLocked() ? parser_.pending() : 0);
}

bool VirtualPrinter::holding() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return holdingLocked();
}

std::string VirtualPrinter::receive(const char* bytes, std::size_t count) {
    std::string reply;
    std::vector<Receipt> cut;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (inputSink_) inputSink_(bytes, count);
        received_.append(bytes, count);
        receivedCount_ += count;
        if (received_.size() > 2 * kKeptBytes) received_.erase(0, received_.size() - kKeptBytes);
        parser_.feed(bytes, count);
        reply.swap(lateReplies_);
        reply += state_.takeReplies();
        cut = state_.takeReceipts();
    }
    deliver(std::move(cut));
    return reply;
}

void VirtualPrinter::finish() {
    std::vector<Receipt> cut;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        parser_.finish();
        // A stopped printer keeps what it holds; the receipt says so.
        if (!held_.empty())
            state_.note(Event("held", {{"bytes", std::to_string(heldBytes_)},
                                       {"reason", stopReason(state_.status)}}),
                        true);
        cut = state_.takeReceipts();
        if (state_.receiptStarted()) cut.push_back(state_.finishReceipt());
        state_.takeReplies();
    }
    deliver(std::move(cut));
}

void VirtualPrinter::connectionEnded(std::size_t bytes, const std::string& how) {
    std::vector<Receipt> cut;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        bool unfinished = parser_.reset();
        state_.note(Event("connection", {{"bytes", std::to_string(bytes)},
                                         {"ended", how},
                                         {"unfinished", unfinished ? "dropped" : "none"}}));
        ++connectionsEnded_;
        cut = state_.takeReceipts();
        state_.takeReplies();
    }
    deliver(std::move(cut));
}

std::size_t VirtualPrinter::connectionsEnded() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return connectionsEnded_;
}

std::size_t VirtualPrinter::receiveRoom() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!holdingLocked()) return static_cast<std::size_t>(-1);
    std::size_t used = heldBytes_ + parser_.pending();
    return used < receiveBuffer_ ? receiveBuffer_ - used : 0;
}

void VirtualPrinter::deliver(std::vector<Receipt> receipts) {
    if (receipts.empty()) {
        changed_.notify_all();
        return;
    }
    std::lock_guard<std::mutex> order(sinkMutex_);
    ReceiptSink sink;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        sink = sink_;
    }
    for (Receipt& receipt : receipts) {
        SharedReceipt kept = std::make_shared<const Receipt>(std::move(receipt));
        if (sink) sink(*kept);
        std::lock_guard<std::mutex> lock(mutex_);
        receipts_.push_back(std::move(kept));
        if (receipts_.size() > kKeptReceipts) receipts_.pop_front();
        ++receiptCount_;
    }
    changed_.notify_all();
}

void VirtualPrinter::setReceiptSink(ReceiptSink sink) {
    std::lock_guard<std::mutex> lock(mutex_);
    sink_ = std::move(sink);
}

PaperStatus VirtualPrinter::status() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_.status;
}

void VirtualPrinter::setStatus(const PaperStatus& status) {
    std::vector<Receipt> cut;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        PaperStatus before = state_.status;
        state_.status = status;
        stateChanged(before);
        cut = state_.takeReceipts();
    }
    deliver(std::move(cut));
}

namespace {

// A switch's value: 1 on, 0 off, -1 neither.
int switchValue(const std::string& value) {
    if (value == "on" || value == "1" || value == "yes" || value == "true") return 1;
    if (value == "off" || value == "0" || value == "no" || value == "false") return 0;
    return -1;
}

}  // namespace

bool VirtualPrinter::changeStatus(const StatusChanges& changes) {
    std::vector<Receipt> cut;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        PaperStatus before = state_.status;
        if (!changedStatus(before, changes)) return false;
        stateChanged(before);
        cut = state_.takeReceipts();
    }
    deliver(std::move(cut));
    return true;
}

bool VirtualPrinter::changedStatus(const PaperStatus& before, const StatusChanges& changes) {
    PaperStatus status = before;
    for (const auto& [name, value] : changes) {
        if (name == "drawer") {
            if (value != "high" && value != "low") return false;
            status.drawerHigh = value == "high";
            continue;
        }
        int on = switchValue(value);
        if (on < 0) return false;
        if (name == "offline")
            status.offline = on;
        else if (name == "cover-open")
            status.coverOpen = on;
        else if (name == "paper-near-end")
            status.paperNearEnd = on;
        else if (name == "paper-end")
            status.paperEnd = on;
        else
            return false;
    }
    state_.status = status;
    return true;
}

Identity VirtualPrinter::identity() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_.identity;
}

void VirtualPrinter::setIdentity(const Identity& identity) {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.identity = identity;
}

void VirtualPrinter::setReply(const std::string& request, const std::string& reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.scriptedReplies[request] = reply;
}

void VirtualPrinter::clearReply(const std::string& request) {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.scriptedReplies.erase(request);
}

std::string VirtualPrinter::takeLateReplies() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string out;
    out.swap(lateReplies_);
    return out;
}

void VirtualPrinter::setAnswersProcessId(bool answers) {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.answersProcessId = answers;
}

int VirtualPrinter::automaticStatusMask() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_.automaticStatusMask();
}

std::string VirtualPrinter::lastAutomaticStatus() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_.lastAutomaticStatus();
}

void VirtualPrinter::setInputSink(InputSink sink) {
    std::lock_guard<std::mutex> lock(mutex_);
    inputSink_ = std::move(sink);
}

void VirtualPrinter::noteReplySent() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++repliesSent_;
    }
    changed_.notify_all();
}

bool VirtualPrinter::waitForReplies(int count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return repliesSent_ >= count; });
}

std::vector<Receipt> VirtualPrinter::receipts() const {
    std::vector<SharedReceipt> kept;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        kept.assign(receipts_.begin(), receipts_.end());
    }
    std::vector<Receipt> out;
    out.reserve(kept.size());
    for (const SharedReceipt& receipt : kept) out.push_back(*receipt);
    return out;
}

std::vector<VirtualPrinter::SharedReceipt> VirtualPrinter::receiptsAfter(int number,
                                                                         std::size_t limit) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto first = std::find_if(receipts_.begin(), receipts_.end(),
                              [number](const SharedReceipt& r) { return r->number > number; });
    auto count = std::min<std::size_t>(limit, static_cast<std::size_t>(receipts_.end() - first));
    return {first, first + static_cast<std::ptrdiff_t>(count)};
}

VirtualPrinter::SharedReceipt VirtualPrinter::receipt(int number) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const SharedReceipt& r : receipts_)
        if (r->number == number) return r;
    return nullptr;
}

bool VirtualPrinter::openReceipt(Receipt* out, bool withPaper) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!state_.receiptStarted()) return false;
    *out = state_.peek(withPaper);
    return true;
}

std::size_t VirtualPrinter::receiptCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return receiptCount_;
}

int VirtualPrinter::newestReceiptNumber() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_.lastReceiptNumber();
}

void VirtualPrinter::numberReceiptsAfter(int number) {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.setLastReceiptNumber(number);
}

std::string VirtualPrinter::received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

bool VirtualPrinter::waitForBytes(std::size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return receivedCount_ >= count; });
}

bool VirtualPrinter::waitForText(const std::string& text, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return received_.find(text) != std::string::npos; });
}

bool VirtualPrinter::waitForReceipts(std::size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return receiptCount_ >= count; });
}

}  // namespace quilvane::vprinter
