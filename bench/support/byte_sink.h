// SPDX-License-Identifier: LGPL-2.1-or-later
// The far end of a benchmark's printer connection: takes every byte as fast
// as it comes, counts it and, on request, keeps it for a later comparison.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace quilvane::bench {

class ByteCounter {
  public:
    void add(const char* bytes, std::size_t count);
    std::uint64_t count() const { return count_.load(); }
    // Waits until count() reaches total; false after timeoutMs.
    bool waitFor(std::uint64_t total, int timeoutMs);
    // Waits until no byte has come for quietMs: what an earlier transfer
    // left on the way (one that failed half done) must not count towards
    // the next. False when bytes still come after timeoutMs.
    bool waitQuiet(int quietMs, int timeoutMs);
    // While keeping, every byte is also appended to kept().
    void keep(bool on);
    std::string takeKept();

  private:
    std::atomic<std::uint64_t> count_{0};
    std::atomic<std::uint64_t> target_{UINT64_MAX};
    std::atomic<bool> keeping_{false};
    std::mutex mutex_;
    std::condition_variable reached_;
    std::string kept_;
};

// A network printer on a loopback address, TCP port 9100, that reads every
// connection to its end and answers nothing. It picks an address of
// 127.12.0.x that no other program listens on, so that benchmarks and the
// test suites of other working copies can run side by side.
class LoopbackPrinter {
  public:
    LoopbackPrinter();
    ~LoopbackPrinter();
    LoopbackPrinter(const LoopbackPrinter&) = delete;
    LoopbackPrinter& operator=(const LoopbackPrinter&) = delete;

    bool listening() const { return listener_ >= 0; }
    // The dotted address to pass to VEK_IniciaPorta.
    const std::string& address() const { return address_; }
    ByteCounter& received() { return received_; }

  private:
    void serve();
    int listener_ = -1;
    int stopPipe_[2] = {-1, -1};
    std::string address_;
    ByteCounter received_;
    std::thread thread_;
};

// A pseudo-terminal standing for a serial port: the slave is the port a
// program opens, the master end is read to its end by a thread.
class PtyDrain {
  public:
    PtyDrain();
    ~PtyDrain();
    PtyDrain(const PtyDrain&) = delete;
    PtyDrain& operator=(const PtyDrain&) = delete;

    bool open() const { return master_ >= 0; }
    const std::string& portName() const { return slavePath_; }
    ByteCounter& received() { return received_; }

  private:
    void serve();
    int master_ = -1;
    int keepOpen_ = -1;  // a slave handle, so the master sees no hang-up between opens
    int stopPipe_[2] = {-1, -1};
    std::string slavePath_;
    ByteCounter received_;
    std::thread thread_;
};

}  // namespace quilvane::bench
