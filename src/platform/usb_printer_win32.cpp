// SPDX-License-Identifier: LGPL-2.1-or-later
// USB printers on Windows, past the spooler: the device interfaces of the
// USB printer class (GUID_DEVINTERFACE_USBPRINT, the usbprint driver),
// found with the SetupAPI and opened with CreateFile for overlapped I/O.
// Each write and wait is bounded by an event wait; what the time ends is
// cancelled. One read is kept under way while there is room for what it
// brings, so a reply that comes while the host does something else is
// kept, not lost, until it is read.
//
// The system may still be writing into a read or reading from a write
// whose cancellation it has not finished: such a printer's buffers and
// OVERLAPPED structures stay allocated (the printer is given up, and its
// memory left to the system) rather than freed under the system's hands.
#include <windows.h>
// After windows.h.
#include <setupapi.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/port_list.h"
#include "platform/usb_printer.h"

namespace quilvane::platform {
namespace {

// GUID_DEVINTERFACE_USBPRINT, {28D78FAD-5A12-11D1-AE5B-0000F803A8C2}.
const GUID kUsbPrintInterface = {
    0x28d78fad, 0x5a12, 0x11d1, {0xae, 0x5b, 0x00, 0x00, 0xf8, 0x03, 0xa8, 0xc2}};

// How long a cancelled operation may take to end before the printer is
// given up.
constexpr DWORD kCancelWaitMs = 2000;

}  // namespace

struct UsbPrinter {
    HANDLE file = INVALID_HANDLE_VALUE;
    HANDLE readEvent = nullptr;
    HANDLE writeEvent = nullptr;
    OVERLAPPED readIo{};
    OVERLAPPED writeIo{};
    // A read under way into incoming.
    bool readPending = false;
    // The device answers no read (a printer without a way back, a broken
    // connection): waits cannot tell, reads give nothing.
    bool readBroken = false;
    // An operation did not end when cancelled: the printer is given up.
    bool abandoned = false;
    // What the last read brought and has not been handed out yet.
    unsigned char incoming[4096];
    DWORD arrivedStart = 0;
    DWORD arrivedCount = 0;
    // The piece being written: a copy, so that the caller's buffer is never
    // read after the call.
    unsigned char outgoing[4096];
};

namespace {

// Waits for an operation's event after it was cancelled; false when it did
// not end, and the printer is then given up.
bool endCancelled(UsbPrinter& printer, OVERLAPPED& io, HANDLE event) {
    ::CancelIoEx(printer.file, &io);
    if (::WaitForSingleObject(event, kCancelWaitMs) == WAIT_OBJECT_0) return true;
    printer.abandoned = true;
    return false;
}

// Starts a read when none is under way and all that came was handed out.
void startRead(UsbPrinter& printer) {
    if (printer.readPending || printer.readBroken || printer.abandoned || printer.arrivedCount > 0)
        return;
    printer.readIo = OVERLAPPED{};
    printer.readIo.hEvent = printer.readEvent;
    if (::ReadFile(printer.file, printer.incoming, sizeof printer.incoming, nullptr,
                   &printer.readIo) ||
        ::GetLastError() == ERROR_IO_PENDING)
        printer.readPending = true;
    else
        printer.readBroken = true;
}

// Takes the result of the read under way, if it has ended. A read that
// brought nothing is followed by the next one at once, so that a read is
// under way whenever there is room: a reply that comes during a fixed wait
// is then waiting when the wait is over.
void collectRead(UsbPrinter& printer) {
    if (!printer.readPending) return;
    DWORD got = 0;
    if (::GetOverlappedResult(printer.file, &printer.readIo, &got, FALSE)) {
        printer.readPending = false;
        printer.arrivedStart = 0;
        printer.arrivedCount = got;
        startRead(printer);
        return;
    }
    DWORD error = ::GetLastError();
    if (error == ERROR_IO_INCOMPLETE) return;
    printer.readPending = false;
    if (error != ERROR_OPERATION_ABORTED) printer.readBroken = true;
}

// What has come, with a read started and looked at once more where none
// was under way.
void lookForInput(UsbPrinter& printer) {
    collectRead(printer);
    startRead(printer);
    collectRead(printer);
}

}  // namespace

std::vector<std::string> usbPrinterDevices() {
    std::vector<std::string> paths;
    HDEVINFO set = ::SetupDiGetClassDevsA(&kUsbPrintInterface, nullptr, nullptr,
                                          DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) return paths;
    for (DWORD index = 0; index < 256; ++index) {
        SP_DEVICE_INTERFACE_DATA interfaceData{};
        interfaceData.cbSize = sizeof interfaceData;
        if (!::SetupDiEnumDeviceInterfaces(set, nullptr, &kUsbPrintInterface, index,
                                           &interfaceData))
            break;
        DWORD needed = 0;
        ::SetupDiGetDeviceInterfaceDetailA(set, &interfaceData, nullptr, 0, &needed, nullptr);
        if (needed < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A) || needed > 65536) continue;
        std::vector<DWORD> buffer((needed + sizeof(DWORD) - 1) / sizeof(DWORD));
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(buffer.data());
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
        if (::SetupDiGetDeviceInterfaceDetailA(set, &interfaceData, detail, needed, nullptr,
                                               nullptr) &&
            detail->DevicePath[0] != '\0')
            paths.emplace_back(detail->DevicePath);
    }
    ::SetupDiDestroyDeviceInfoList(set);
    return paths;
}

std::vector<std::string> usbPrinterPortNames() {
    std::vector<std::string> names;
    std::size_t count = usbPrinterDevices().size();
    for (std::size_t i = 1; i <= count; ++i) names.push_back("USB:" + std::to_string(i));
    return names;
}

UsbPrinter* usbPrinterOpen(const char* path) {
    // No sharing: the bytes of another program (the spooler's port monitor
    // among them) cannot come between a receipt's.
    HANDLE file = ::CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OVERLAPPED, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    UsbPrinter* printer = new (std::nothrow) UsbPrinter;
    if (printer) {
        printer->file = file;
        printer->readEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        printer->writeEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (printer->readEvent && printer->writeEvent) {
            // A read is under way from the start: the identification's
            // replies come during fixed waits.
            startRead(*printer);
            return printer;
        }
        if (printer->readEvent) ::CloseHandle(printer->readEvent);
        if (printer->writeEvent) ::CloseHandle(printer->writeEvent);
        delete printer;
    }
    ::CloseHandle(file);
    return nullptr;
}

DeviceWrite usbPrinterWrite(UsbPrinter* printer, const unsigned char* bytes, std::size_t count,
                            int timeoutMilliseconds) {
    DWORD timeout = timeoutMilliseconds > 0 ? static_cast<DWORD>(timeoutMilliseconds) : 1;
    while (count > 0) {
        if (printer->abandoned) return DeviceWrite::Failed;
        DWORD chunk = count > sizeof printer->outgoing
                          ? static_cast<DWORD>(sizeof printer->outgoing)
                          : static_cast<DWORD>(count);
        std::memcpy(printer->outgoing, bytes, chunk);
        printer->writeIo = OVERLAPPED{};
        printer->writeIo.hEvent = printer->writeEvent;
        if (!::WriteFile(printer->file, printer->outgoing, chunk, nullptr, &printer->writeIo) &&
            ::GetLastError() != ERROR_IO_PENDING)
            return DeviceWrite::Failed;
        if (::WaitForSingleObject(printer->writeEvent, timeout) != WAIT_OBJECT_0 &&
            !endCancelled(*printer, printer->writeIo, printer->writeEvent))
            return DeviceWrite::Failed;
        // Ended, or cancelled: what it wrote counts, and the rest of the
        // piece goes again. A piece of which nothing went in the time fails.
        DWORD written = 0;
        ::GetOverlappedResult(printer->file, &printer->writeIo, &written, FALSE);
        if (written == 0 || written > chunk) return DeviceWrite::Failed;
        bytes += written;
        count -= written;
    }
    return DeviceWrite::Written;
}

int usbPrinterRead(UsbPrinter* printer, unsigned char* buffer, int count) {
    if (count <= 0 || printer->abandoned) return 0;
    lookForInput(*printer);
    DWORD take = printer->arrivedCount < static_cast<DWORD>(count) ? printer->arrivedCount
                                                                   : static_cast<DWORD>(count);
    std::memcpy(buffer, printer->incoming + printer->arrivedStart, take);
    printer->arrivedStart += take;
    printer->arrivedCount -= take;
    // Room again: the next read is under way before the host asks.
    startRead(*printer);
    return static_cast<int>(take);
}

WaitStatus usbPrinterWaitReadable(UsbPrinter* printer, int timeoutMilliseconds) {
    DWORD timeout = timeoutMilliseconds > 0 ? static_cast<DWORD>(timeoutMilliseconds) : 0;
    DWORD start = ::GetTickCount();
    for (;;) {
        lookForInput(*printer);
        if (printer->arrivedCount > 0) return WaitStatus::Ready;
        if (printer->readBroken || printer->abandoned) return WaitStatus::Failed;
        DWORD spent = ::GetTickCount() - start;
        if (spent >= timeout) return WaitStatus::TimedOut;
        if (printer->readPending)
            ::WaitForSingleObject(printer->readEvent, timeout - spent);
        else
            ::Sleep(1);  // a read that ended with nothing: the next one shortly
    }
}

void usbPrinterClose(UsbPrinter* printer) {
    if (!printer) return;
    if (printer->readPending && !printer->abandoned &&
        endCancelled(*printer, printer->readIo, printer->readEvent))
        printer->readPending = false;
    if (printer->abandoned) {
        // The system may still use the buffers: closing the device ends what
        // it can, and the memory is left to it.
        ::CloseHandle(printer->file);
        return;
    }
    ::CloseHandle(printer->file);
    ::CloseHandle(printer->readEvent);
    ::CloseHandle(printer->writeEvent);
    delete printer;
}

}  // namespace quilvane::platform
