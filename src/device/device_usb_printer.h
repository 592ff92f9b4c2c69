// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <string>

#include "frame/device_interface.h"
#include "platform/usb_printer.h"

namespace quilvane {

// A USB printer reached directly, not through a printer queue, named
// "USB:<n>" or "USB:<device path>" by the host: "USB:1" is the first USB
// printer of the system's list (on Windows the first device of the USB
// printer class, on Linux the first /dev/usb/lp*), "USB:\\?\usb#..." a
// device itself. The printer answers through it as on a serial port:
// status, identification and the short reply waits work. Writes are
// complete and bounded as on TCP; reads return at once with what has come.
class DeviceUsbPrinter : public DeviceInterfaceCOM {
  public:
    DeviceUsbPrinter() = default;
    ~DeviceUsbPrinter() override;
    DeviceUsbPrinter(const DeviceUsbPrinter&) = delete;
    DeviceUsbPrinter& operator=(const DeviceUsbPrinter&) = delete;

    // The port name as the host gave it; the "USB:" in front may be left
    // out.
    int open(const char* name) override;
    int writeByte(int b) override;
    int write(const unsigned char* bytes, int count) override;
    int close() override;
    int read(unsigned char* buffer, int count) override;
    bool waitForInput(int timeoutMs) override;
    int kind() override { return kUsbPrinter; }

    const std::string& name() const { return name_; }
    // The device the name stood for at the open, empty when none.
    const std::string& path() const { return path_; }

  private:
    std::string name_;
    std::string path_;
    platform::UsbPrinter* printer_ = nullptr;
};

// The device a USB printer's port name stands for: after "USB:" (which may
// be left out, in any case) a number n from 1 is the n-th printer of the
// system's list, any other text a device path itself. Empty for a number
// past the last printer, 0, or no text at all.
std::string usbPrinterPath(const char* name);

}  // namespace quilvane
