// SPDX-License-Identifier: LGPL-2.1-or-later
// USB printers on Linux: the usblp driver's /dev/usb/lp* devices, which
// are character devices that answer status requests, driven through the
// device file services (non-blocking, every wait bounded).
#include <new>

#include "platform/usb_printer.h"

namespace quilvane::platform {

struct UsbPrinter {
    DeviceFileHandle handle = kNoDeviceFile;
    bool readable = false;
};

UsbPrinter* usbPrinterOpen(const char* path) {
    bool readable = false;
    DeviceFileHandle handle = deviceFileOpen(path, readable);
    if (handle == kNoDeviceFile) return nullptr;
    UsbPrinter* printer = new (std::nothrow) UsbPrinter{handle, readable};
    if (!printer) deviceFileClose(handle);
    return printer;
}

DeviceWrite usbPrinterWrite(UsbPrinter* printer, const unsigned char* bytes, std::size_t count,
                            int timeoutMilliseconds) {
    return deviceFileWrite(printer->handle, bytes, count, timeoutMilliseconds);
}

int usbPrinterRead(UsbPrinter* printer, unsigned char* buffer, int count) {
    if (!printer->readable || count <= 0) return 0;
    return deviceFileRead(printer->handle, buffer, count);
}

WaitStatus usbPrinterWaitReadable(UsbPrinter* printer, int timeoutMilliseconds) {
    if (!printer->readable) return WaitStatus::Failed;
    return deviceFileWaitReadable(printer->handle, timeoutMilliseconds);
}

void usbPrinterClose(UsbPrinter* printer) {
    deviceFileClose(printer->handle);
    delete printer;
}

}  // namespace quilvane::platform
