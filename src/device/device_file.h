// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <string>

#include "frame/device_interface.h"
#include "platform/platform.h"

namespace quilvane {

// A printer reached through a device or file path that is not a serial
// port: Linux /dev/usb/lp0, /dev/lp0, a FIFO, a file that captures the bytes;
// Windows LPT1 and shared printers \\host\printer. Writes are complete, as on
// TCP; reads return at once with what the device has waiting, 0 when it
// cannot be read.
class DeviceFile : public DeviceInterfaceCOM {
  public:
    DeviceFile() = default;
    ~DeviceFile() override;
    DeviceFile(const DeviceFile&) = delete;
    DeviceFile& operator=(const DeviceFile&) = delete;

    int open(const char* name) override;
    int writeByte(int b) override;
    int write(const unsigned char* bytes, int count) override;
    int close() override;
    int read(unsigned char* buffer, int count) override;
    bool waitForInput(int timeoutMs) override;
    int kind() override { return kDeviceFile; }

    const std::string& path() const { return path_; }
    bool readable() const { return readable_; }

  private:
    std::string path_;
    platform::DeviceFileHandle handle_ = platform::kNoDeviceFile;
    bool readable_ = false;
};

}  // namespace quilvane
