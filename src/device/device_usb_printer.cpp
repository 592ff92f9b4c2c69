// SPDX-License-Identifier: LGPL-2.1-or-later
#include "device/device_usb_printer.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "device/reply_wait.h"
#include "frame/library_state.h"
#include "frame/report.h"
#include "platform/port_list.h"

namespace quilvane {

std::string usbPrinterPath(const char* name) {
    if (!name) return {};
    if (std::strlen(name) >= 4 && std::toupper(static_cast<unsigned char>(name[0])) == 'U' &&
        std::toupper(static_cast<unsigned char>(name[1])) == 'S' &&
        std::toupper(static_cast<unsigned char>(name[2])) == 'B' && name[3] == ':')
        name += 4;
    std::size_t digits = std::strspn(name, "0123456789");
    if (digits == 0 || name[digits] != '\0') return name;
    // A number: the printer of that place in the list, counted from 1.
    if (digits > 9) return {};
    unsigned long number = std::strtoul(name, nullptr, 10);
    if (number == 0) return {};
    std::vector<std::string> devices = platform::usbPrinterDevices();
    if (number > devices.size()) return {};
    return devices[number - 1];
}

DeviceUsbPrinter::~DeviceUsbPrinter() {
    close();
}

int DeviceUsbPrinter::open(const char* name) {
    close();
    name_ = name ? name : "";
    path_ = usbPrinterPath(name_.c_str());
    if (!path_.empty()) printer_ = platform::usbPrinterOpen(path_.c_str());
    if (!printer_) {
        report("unable to open USB printer %s\n", name_.c_str());
        return 1;
    }
    return 0;
}

int DeviceUsbPrinter::write(const unsigned char* bytes, int count) {
    if (!printer_) {
        report("unable to write to USB printer %s: not open\n", name_.c_str());
        return 1;
    }
    std::size_t length = count > 0 ? static_cast<std::size_t>(count) : 0;
    // A printer that takes nothing for as long as a network printer may
    // fails the write, as on TCP.
    if (platform::usbPrinterWrite(printer_, bytes, length, libraryState().tcpSendTimeoutMs) !=
        platform::DeviceWrite::Written) {
        report("unable to write to USB printer %s\n", name_.c_str());
        return 1;
    }
    return 0;
}

int DeviceUsbPrinter::writeByte(int b) {
    unsigned char byte = static_cast<unsigned char>(b);
    return write(&byte, 1);
}

int DeviceUsbPrinter::close() {
    if (printer_) platform::usbPrinterClose(printer_);
    printer_ = nullptr;
    return 1;
}

int DeviceUsbPrinter::read(unsigned char* buffer, int count) {
    if (!printer_ || !buffer || count <= 0) return 0;
    return platform::usbPrinterRead(printer_, buffer, count);
}

bool DeviceUsbPrinter::waitForInput(int timeoutMs) {
    if (!printer_) return DeviceInterfaceCOM::waitForInput(timeoutMs);
    return inputWaited(*this, platform::usbPrinterWaitReadable(printer_, timeoutMs), timeoutMs);
}

}  // namespace quilvane
