// SPDX-License-Identifier: LGPL-2.1-or-later
#include "device/device_printer_queue.h"

#include "device/report.h"
#include "frame/library_state.h"
#include "platform/platform.h"

namespace quilvane {
namespace {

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
    open_ = true;
    return 0;
}

int DevicePrinterQueue::write(const unsigned char* bytes, int count) {
    if (!open_) {
        report("unable to print to printer queue %s: not open\n", queue_.c_str());
        return 1;
    }
    std::size_t length = count > 0 ? static_cast<std::size_t>(count) : 0;
    if (length > kMaximumJobBytes - pending_.size()) {
        report("unable to print to printer queue %s: more than %u MB in one call\n", queue_.c_str(),
               static_cast<unsigned>(kMaximumJobBytes >> 20));
        return 1;
    }
    try {
        pending_.insert(pending_.end(), bytes, bytes + length);
    } catch (...) {
        report("unable to print to printer queue %s: out of memory\n", queue_.c_str());
        return 1;
    }
    return 0;
}

int DevicePrinterQueue::writeByte(int b) {
    unsigned char byte = static_cast<unsigned char>(b);
    return write(&byte, 1);
}

int DevicePrinterQueue::submit() {
    if (pending_.empty()) return 0;
    bool done = platform::printerQueueSubmit(queue_.c_str(), "quilvane", pending_.data(),
                                             pending_.size(), serverWaitMs());
    pending_.clear();
    if (!done) {
        report("unable to print to printer queue %s\n", queue_.c_str());
        return 1;
    }
    return 0;
}

int DevicePrinterQueue::callEnded() {
    return open_ ? submit() : 0;
}

int DevicePrinterQueue::close() {
    if (open_) submit();
    pending_.clear();
    open_ = false;
    return 1;
}

int DevicePrinterQueue::read(unsigned char* buffer, int count) {
    (void)buffer;
    (void)count;
    return 0;
}

}  // namespace quilvane
