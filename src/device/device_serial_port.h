// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "frame/device_interface.h"
#include "platform/platform.h"

namespace quilvane {

struct SerialSettings {
    int baud = 9600;
    char mode[8] = "8N1";
    platform::SerialHandle handle = platform::kNoSerialHandle;
    char dcbText[128] = {};
};

// A printer on a serial port (or a USB adapter presented as one). Writes go
// out one byte per system call; reads never wait.
class DeviceSerialPort : public DeviceInterfaceCOM {
  public:
    DeviceSerialPort() = default;
    ~DeviceSerialPort() override;
    DeviceSerialPort(const DeviceSerialPort&) = delete;
    DeviceSerialPort& operator=(const DeviceSerialPort&) = delete;

    int configure(const char* settings) override;
    int open(const char* name) override;
    int writeByte(int b) override;
    int write(const unsigned char* bytes, int count) override;
    int close() override;
    int read(unsigned char* buffer, int count) override;
    int kind() override { return kSerialDevice; }
    void discardInput() override;
    bool waitForInput(int timeoutMs) override;

    void setBaud(int baud) override { settings_.baud = baud; }
    const SerialSettings& settings() const { return settings_; }

  private:
    bool buildDefinition();
    SerialSettings settings_;
};

}  // namespace quilvane
