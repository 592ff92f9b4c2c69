// SPDX-License-Identifier: LGPL-2.1-or-later
// A device that keeps, in the order they reach it, each write with the
// thread that made it and each end of an outermost call: the writes between
// two call ends are one call's. It has a lock of its own, so that it records
// faithfully even if the library let two calls in at once.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frame/device_interface.h"

namespace quilvane::testing {

struct JournalEntry {
    enum Kind { Write, CallEnd, Close } kind;
    std::thread::id thread;
    std::string bytes;
};

// Shared by the device and the test, so that it outlives the device, which
// the library destroys when the printer is freed or unloaded.
struct Journal {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<JournalEntry> entries;
    // While set, a write waits (after it is journalled) until it is cleared.
    bool holdWrites = false;
    bool writeWaiting = false;

    std::vector<JournalEntry> copy() {
        std::lock_guard<std::mutex> lock(mutex);
        return entries;
    }
    std::string bytes() {
        std::lock_guard<std::mutex> lock(mutex);
        std::string all;
        for (const JournalEntry& entry : entries)
            if (entry.kind == JournalEntry::Write) all += entry.bytes;
        return all;
    }
};

class JournalDevice : public DeviceInterfaceCOM {
  public:
    explicit JournalDevice(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}

    int open(const char*) override { return 0; }
    int writeByte(int b) override {
        unsigned char byte = static_cast<unsigned char>(b);
        return write(&byte, 1);
    }
    int write(const unsigned char* bytes, int count) override {
        std::unique_lock<std::mutex> lock(journal_->mutex);
        journal_->entries.push_back({JournalEntry::Write, std::this_thread::get_id(),
                                     std::string(reinterpret_cast<const char*>(bytes),
                                                 count > 0 ? static_cast<std::size_t>(count) : 0)});
        if (journal_->holdWrites) {
            journal_->writeWaiting = true;
            journal_->changed.notify_all();
            journal_->changed.wait(lock, [&] { return !journal_->holdWrites; });
            journal_->writeWaiting = false;
        }
        journal_->changed.notify_all();
        return 0;
    }
    int close() override {
        note(JournalEntry::Close);
        return 0;
    }
    int read(unsigned char*, int) override { return 0; }
    bool waitForInput(int) override { return false; }
    int callEnded() override {
        note(JournalEntry::CallEnd);
        return 0;
    }

  private:
    void note(JournalEntry::Kind kind) {
        std::lock_guard<std::mutex> lock(journal_->mutex);
        journal_->entries.push_back({kind, std::this_thread::get_id(), {}});
        journal_->changed.notify_all();
    }
    std::shared_ptr<Journal> journal_;
};

}  // namespace quilvane::testing
