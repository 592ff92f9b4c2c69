// SPDX-License-Identifier: LGPL-2.1-or-later
#include "device/select_port.h"

#include <cctype>
#include <memory>
#include <string>

#include "device/device_file.h"
#include "device/device_printer_queue.h"
#include "device/device_serial_port.h"
#include "device/device_tcp_client.h"
#include "device/device_usb_printer.h"
#include "frame/library_state.h"
#include "frame/report.h"
#include "platform/platform.h"

namespace quilvane {
namespace {

void replaceDevice(std::unique_ptr<DeviceInterfaceCOM> next) {
    LibraryState& state = libraryState();
    state.currentDevice->close();
    state.currentDevice = std::move(next);
}

struct PortName {
    const char* text;   // as the host gave it
    std::string upper;  // upper-cased byte by byte
    bool contains(const char* marker) const { return upper.find(marker) != std::string::npos; }
    bool queue() const { return upper.compare(0, 4, "RAW:") == 0; }
    bool usbPrinter() const { return upper.compare(0, 4, "USB:") == 0; }
};

enum class Replace {
    WhenKindDiffers,  // the serial device is kept across opens, with its settings
    Always,           // a new device at every open
    Never,            // the current device, whatever its kind
};

template <typename Device>
std::unique_ptr<DeviceInterfaceCOM> make() {
    return std::make_unique<Device>();
}

using OpenStep = int (*)(DeviceInterfaceCOM& device, const PortName& name,
                         const LibraryState& state);

int openSerial(DeviceInterfaceCOM& device, const PortName& name, const LibraryState& state) {
    device.configure(state.serialMode);
    device.setBaud(state.baudRate);
    return device.open(name.text);
}

int openNetwork(DeviceInterfaceCOM& device, const PortName& name, const LibraryState&) {
    device.configure("9100");
    return device.open(name.text);
}

int openQueue(DeviceInterfaceCOM& device, const PortName& name, const LibraryState&) {
    return device.open(name.queue() ? name.text + 4 : name.text);
}

int openByName(DeviceInterfaceCOM& device, const PortName& name, const LibraryState&) {
    return device.open(name.text);
}

int openAsItsKind(DeviceInterfaceCOM& device, const PortName& name, const LibraryState& state);

// The name forms, in the order they are tried. Each row opens the device it
// leaves current in its own way.
struct PortForm {
    bool (*matches)(const PortName& name);
    int kind;
    Replace replace;
    std::unique_ptr<DeviceInterfaceCOM> (*create)();
    OpenStep open;
};

const PortForm kPortForms[] = {
    {[](const PortName& n) { return n.usbPrinter(); }, kUsbPrinter, Replace::Always,
     make<DeviceUsbPrinter>, openByName},
    {[](const PortName& n) { return !n.queue() && (n.contains("COM") || n.contains("TTY")); },
     kSerialDevice, Replace::WhenKindDiffers, make<DeviceSerialPort>, openSerial},
    {[](const PortName& n) { return n.queue(); }, kPrinterQueue, Replace::Always,
     make<DevicePrinterQueue>, openQueue},
    {[](const PortName& n) { return platform::isDeviceFileName(n.text); }, kDeviceFile,
     Replace::Always, make<DeviceFile>, openByName},
    {[](const PortName& n) { return n.contains("USB"); }, -1, Replace::Never, nullptr,
     openAsItsKind},
    {[](const PortName&) { return true; }, kTcpDevice, Replace::Always, make<DeviceTCPClient>,
     openNetwork},
};

PortName portName(const char* name) {
    PortName port{name, name};
    for (char& c : port.upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return port;
}

// The first form that matches; the last matches every name.
const PortForm& formOf(const PortName& port) {
    for (const PortForm& form : kPortForms)
        if (form.matches(port)) return form;
    return kPortForms[sizeof kPortForms / sizeof kPortForms[0] - 1];
}

// A kept device opens as the row that makes its kind would open it; a device
// of no row's kind does not open.
int openAsItsKind(DeviceInterfaceCOM& device, const PortName& name, const LibraryState& state) {
    int kind = device.kind();
    for (const PortForm& form : kPortForms)
        if (form.create && form.kind == kind) return form.open(device, name, state);
    return 1;
}

}  // namespace

void reportUnknownPortName(const char* name) {
    report(
        "unknown port name \"%s\": use a serial port (COM1, /dev/ttyUSB0), a printer queue "
        "(RAW:<queue>), a device path (/dev/usb/lp0; LPT1 or \\\\host\\printer on Windows) "
        "or a network printer (host, host:port, a.b.c.d, a.b.c.d:port, [v6]:port)\n",
        name);
}

int portKindOf(const char* name) {
    PortName port = portName(name ? name : "");
    return formOf(port).kind;
}

int selectPort(const char* name) {
    if (!name) name = "";
    LibraryState& state = libraryState();
    PortName port = portName(name);
    const PortForm& form = formOf(port);
    if (form.replace == Replace::Always ||
        (form.replace == Replace::WhenKindDiffers && state.currentDevice->kind() != form.kind))
        replaceDevice(form.create());
    return form.open(*state.currentDevice, port, state);
}

}  // namespace quilvane
