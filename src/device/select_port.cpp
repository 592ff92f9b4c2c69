// SPDX-License-Identifier: LGPL-2.1-or-later
#include "device/select_port.h"

#include <cctype>
#include <memory>
#include <string>

#include "device/device_serial_port.h"
#include "device/device_tcp_client.h"
#include "frame/library_state.h"

namespace quilvane {
namespace {

void replaceDevice(std::unique_ptr<DeviceInterfaceCOM> next) {
    LibraryState& state = libraryState();
    state.currentDevice->close();
    state.currentDevice = std::move(next);
}

}  // namespace

int selectPort(const char* name) {
    if (!name) name = "";
    LibraryState& state = libraryState();
    std::string upper(name);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto contains = [&upper](const char* marker) { return upper.find(marker) != std::string::npos; };

    if (contains("COM") || contains("TTY")) {
        if (state.currentDevice->kind() != kSerialDevice)
            replaceDevice(std::make_unique<DeviceSerialPort>());
    } else if (!contains("USB")) {
        replaceDevice(std::make_unique<DeviceTCPClient>());
    }

    DeviceInterfaceCOM& device = *state.currentDevice;
    switch (device.kind()) {
        case kSerialDevice:
            device.configure(state.serialMode);
            if (auto* serial = dynamic_cast<DeviceSerialPort*>(&device))
                serial->setBaud(state.baudRate);
            return device.open(name);
        case kTcpDevice:
            device.configure("9100");
            return device.open(name);
        default:
            return 1;
    }
}

}  // namespace quilvane
