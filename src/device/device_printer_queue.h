// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <string>
#include <vector>

#include "device/device_interface.h"

namespace quilvane {

// A printer queue of the operating system, named "RAW:<queue>" by the host:
// the Windows spooler, CUPS on Linux. The writes of one exported call are
// gathered and go to the queue as one raw job when the outermost call
// returns, so a receipt is one job and not one per write. Nothing comes back
// through a queue: reads return 0 and the printer is not asked to identify
// itself.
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
    // Hands on what is gathered, then forgets the queue.
    int close() override;
    int read(unsigned char* buffer, int count) override;
    int kind() override { return kPrinterQueue; }
    int callEnded() override;
    bool canReply() override { return false; }

    const std::string& queue() const { return queue_; }
    std::size_t pendingBytes() const { return pending_.size(); }

    // The most one job gathers; a call that writes more fails.
    static constexpr std::size_t kMaximumJobBytes = 64u << 20;
    // How long each wait on a CUPS server lasts when the option
    // TempoConexao is 0.
    static constexpr int kDefaultServerWaitMs = 10000;

  private:
    int submit();
    std::string queue_;
    bool open_ = false;
    std::vector<unsigned char> pending_;
};

}  // namespace quilvane
