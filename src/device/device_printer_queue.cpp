// SPDX-License-Identifier: LGPL-2.1-or-later
#include "device/device_printer_queue.h"

#include "device/report.h"
#include "frame/library_state.h"
#include "platform/platform.h"

namespace quilvane {
namespace {

constexpr const char* kJobName = "quilvane";

// TempoConexao bounds the waits on a print server as it bounds a network
// open; a queue is never left to the minutes libcups waits by itself.
int serverWaitMs() {
    int limit = libraryState().connectTimeoutMs;
    return limit > 0 ? limit : DevicePrinterQueue::kDefaultServerWaitMs;
}

}  // namespace

DevicePrinterQueue::~DevicePrinterQueue() {
    close();
}

int DevicePrinterQueue::open(const char* queue) {
    close();
    closeFailed_ = false;
    queue_ = queue ? queue : "";
    if (queue_.empty()) {
        report("unable to open printer queue %s\n", queue_.c_str());
        return 1;
    }
    int waitMs = serverWaitMs();
    switch (platform::printerQueueFind(queue_.c_str(), waitMs)) {
        case platform::QueueLookup::Found:
            break;
        case platform::QueueLookup::Missing:
            report("unable to open printer queue %s\n", queue_.c_str());
            return 1;
        case platform::QueueLookup::NoServer:
            report("unable to open printer queue %s: no print server answered within %d ms\n",
                   queue_.c_str(), waitMs);
            return 1;
    }
    scanner_.reset();
    open_ = true;
    return 0;
}

int DevicePrinterQueue::write(const unsigned char* bytes, int count) {
    if (!open_) {
        report("unable to print to printer queue %s: not open\n", queue_.c_str());
        return 1;
    }
    std::size_t length = count > 0 ? static_cast<std::size_t>(count) : 0;
    if (length > kMaximumJobBytes - callBytes_) {
        report("unable to print to printer queue %s: more than %u MB in one call\n", queue_.c_str(),
               static_cast<unsigned>(kMaximumJobBytes >> 20));
        return 1;
    }
    // All or nothing: a write that cannot be held leaves no trace, so a
    // host that tries again doubles nothing.
    const std::size_t at = pending_.size();
    const std::size_t ends = jobEnds_.size();
    const ReceiptEndScanner before = scanner_;
    try {
        pending_.insert(pending_.end(), bytes, bytes + length);
        scanner_.scan(bytes, length, at, jobEnds_);
    } catch (...) {
        pending_.resize(at);
        jobEnds_.resize(ends);
        scanner_ = before;
        report("unable to print to printer queue %s: out of memory\n", queue_.c_str());
        return 1;
    }
    callBytes_ += length;
    return 0;
}

int DevicePrinterQueue::writeByte(int b) {
    unsigned char byte = static_cast<unsigned char>(b);
    return write(&byte, 1);
}

void DevicePrinterQueue::endJob() {
    std::size_t start = jobEnds_.empty() ? 0 : jobEnds_.back();
    if (pending_.size() > start) jobEnds_.push_back(pending_.size());
}

int DevicePrinterQueue::handOnEndedJobs() {
    if (jobEnds_.empty()) return 0;
    int waitMs = serverWaitMs();
    bool refused = false;
    std::size_t start = 0;
    for (std::size_t end : jobEnds_) {
        if (!platform::printerQueueSubmit(queue_.c_str(), kJobName, pending_.data() + start,
                                          end - start, waitMs)) {
            report("unable to print to printer queue %s\n", queue_.c_str());
            refused = true;
        }
        start = end;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(start));
    jobEnds_.clear();
    return refused ? 1 : 0;
}

int DevicePrinterQueue::callEnded() {
    if (!open_) {
        // The close within this call handed the last job on.
        int refused = closeFailed_ ? 1 : 0;
        closeFailed_ = false;
        return refused;
    }
    callBytes_ = 0;
    std::size_t start = jobEnds_.empty() ? 0 : jobEnds_.back();
    if (pending_.size() - start >= kMaximumJobBytes) endJob();
    return handOnEndedJobs();
}

void DevicePrinterQueue::receiptEnded() {
    if (open_) endJob();
}

int DevicePrinterQueue::close() {
    if (!open_) return 1;
    open_ = false;
    try {
        if (libraryState().unloading && !platform::printerQueueUsableWhileUnloading()) {
            if (!pending_.empty())
                report(
                    "unable to print to printer queue %s: the library unloaded before "
                    "VEK_FechaPorta, %lu bytes not printed\n",
                    queue_.c_str(), static_cast<unsigned long>(pending_.size()));
        } else {
            endJob();
            closeFailed_ = handOnEndedJobs() != 0;
        }
    } catch (...) {
        closeFailed_ = true;
    }
    pending_.clear();
    jobEnds_.clear();
    callBytes_ = 0;
    scanner_.reset();
    return 1;
}

int DevicePrinterQueue::read(unsigned char* buffer, int count) {
    (void)buffer;
    (void)count;
    return 0;
}

}  // namespace quilvane
