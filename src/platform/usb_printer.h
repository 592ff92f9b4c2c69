// SPDX-License-Identifier: LGPL-2.1-or-later
// A USB printer opened as a device: on Windows a device interface of the USB
// printer class through CreateFile, with overlapped reads and writes that
// never wait without bound; on Linux a usblp device (/dev/usb/lp0), through
// the device file services. The printer answers through it, as on a serial
// port.
#pragma once

#include <cstddef>

#include "platform/platform.h"

namespace quilvane::platform {

// An open printer; null when none.
struct UsbPrinter;

// Opens the device at path (a device interface path \\?\usb#... on
// Windows, /dev/usb/lp0 on Linux) for reading and writing, exclusively on
// Windows; null when it cannot be opened.
UsbPrinter* usbPrinterOpen(const char* path);

// Writes every byte, waiting up to timeoutMilliseconds for each piece the
// printer takes; a printer that takes nothing for that long fails the
// write.
DeviceWrite usbPrinterWrite(UsbPrinter* printer, const unsigned char* bytes, std::size_t count,
                            int timeoutMilliseconds);

// The bytes the printer has sent and that have not been read yet, up to
// count; 0 when none or on failure. Never waits.
int usbPrinterRead(UsbPrinter* printer, unsigned char* buffer, int count);

// Waits at most timeoutMilliseconds for bytes to read; Failed where the
// device cannot tell (the caller then waits the whole time).
WaitStatus usbPrinterWaitReadable(UsbPrinter* printer, int timeoutMilliseconds);

// Closes the device. What is still under way is cancelled first.
void usbPrinterClose(UsbPrinter* printer);

}  // namespace quilvane::platform
