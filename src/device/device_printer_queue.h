// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <string>
#include <vector>

#include "device/device_interface.h"
#include "device/receipt_end_scanner.h"

namespace quilvane {

// A printer queue of the operating system, named "RAW:<queue>" by the host:
// the Windows spooler, CUPS on Linux. A receipt is one raw job, whatever
// number of exported calls print it, so that the receipts of several
// terminals printing to one queue never mix: the writes are gathered, and a
// job ends after each cut and drawer pulse the writes hold (see
// ReceiptEndScanner), where the cutter is off and the host cuts, and at the
// close. Jobs that ended go to the queue when the outermost call returns,
// and a refused job makes that call not done. Nothing comes back through a
// queue: reads return 0 and the printer is not asked to identify itself.
class DevicePrinterQueue : public DeviceInterfaceCOM {
  public:
    DevicePrinterQueue() = default;
    ~DevicePrinterQueue() override;
    DevicePrinterQueue(const DevicePrinterQueue&) = delete;
    DevicePrinterQueue& operator=(const DevicePrinterQueue&) = delete;

    // The queue's name, without "RAW:".
    int open(const char* queue) override;
    int writeByte(int b) override;
    int write(const unsigned char* bytes, int count) override;
    // Hands on every job gathered, the last one without its end, then
    // forgets the queue; the call that closed it reports a refusal.
    int close() override;
    int read(unsigned char* buffer, int count) override;
    int kind() override { return kPrinterQueue; }
    int callEnded() override;
    void receiptEnded() override;
    bool canReply() override { return false; }

    const std::string& queue() const { return queue_; }
    // Bytes gathered and not handed on yet.
    std::size_t pendingBytes() const { return pending_.size(); }

    // The most one call writes; a write past it fails. A job that has
    // gathered as much without an end goes out when its call returns, so
    // what is held stays bounded.
    static constexpr std::size_t kMaximumJobBytes = 64u << 20;
    // How long each wait on a CUPS server lasts when the option
    // TempoConexao is 0.
    static constexpr int kDefaultServerWaitMs = 10000;

  private:
    // Ends the job under way at what is gathered so far, if it holds any.
    void endJob();
    // Submits the jobs that ended, in order; 1 when the queue refused any.
    int handOnEndedJobs();
    std::string queue_;
    bool open_ = false;
    bool closeFailed_ = false;  // the close refused a job, for the call that closed
    std::vector<unsigned char> pending_;
    std::vector<std::size_t> jobEnds_;  // where ended jobs end in pending_, ascending
    std::size_t callBytes_ = 0;         // written in the current outermost call
    ReceiptEndScanner scanner_;
};

}  // namespace quilvane
