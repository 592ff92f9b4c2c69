// SPDX-License-Identifier: LGPL-2.1-or-later
#include "device/port_list.h"

#include <algorithm>
#include <initializer_list>

#include "device/select_port.h"
#include "frame/device_interface.h"
#include "platform/port_list.h"

namespace quilvane {
namespace {

// Adds each name that stands in a line of its own and that VEK_IniciaPorta
// opens as a port of one of the kinds it may be.
void addNames(std::string& text, const std::vector<std::string>& names,
              std::initializer_list<int> kinds, const char* prefix = "") {
    for (const std::string& found : names) {
        std::string name = prefix + found;
        if (found.empty() || name.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
            continue;
        if (std::find(kinds.begin(), kinds.end(), portKindOf(name.c_str())) == kinds.end())
            continue;
        text += name;
        text += '\n';
    }
}

}  // namespace

PortSources systemPortSources(int queueTimeoutMs) {
    PortSources sources;
    sources.usbPrinters = platform::usbPrinterPortNames();
    sources.serialPorts = platform::serialPortNames();
    sources.parallelPorts = platform::parallelPortNames();
    sources.printerQueues = platform::printerQueueNames(queueTimeoutMs);
    return sources;
}

std::string portListText(const PortSources& sources) {
    std::string text;
    // Windows names its USB printers "USB:n", Linux by their /dev/usb/lp*
    // device files: either opens the printer with its replies.
    addNames(text, sources.usbPrinters, {kUsbPrinter, kDeviceFile});
    addNames(text, sources.serialPorts, {kSerialDevice});
    addNames(text, sources.parallelPorts, {kDeviceFile});
    addNames(text, sources.printerQueues, {kPrinterQueue}, "RAW:");
    return text;
}

}  // namespace quilvane
