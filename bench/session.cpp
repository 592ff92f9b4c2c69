// SPDX-License-Identifier: LGPL-2.1-or-later
#include "session.h"

#include "device/device_tcp_client.h"
#include "frame/library_state.h"
#include "library/library_lifetime.h"

namespace quilvane::bench {
namespace {
std::string gWorkDirectory;
}  // namespace

void loadLibrary() {
    static bool loaded = [] {
        libraryLoad();
        return true;
    }();
    (void)loaded;
}

DeviceInterfaceCOM& makeCurrent(std::unique_ptr<DeviceInterfaceCOM> device) {
    loadLibrary();
    LibraryState& state = libraryState();
    state.currentDevice->close();
    state.currentDevice = std::move(device);
    state.portClosed = 0;
    return *state.currentDevice;
}

AppendDevice& useAppendDevice() {
    return static_cast<AppendDevice&>(makeCurrent(std::make_unique<AppendDevice>()));
}

LoopbackPrinter& loopbackPrinter() {
    static LoopbackPrinter printer;
    return printer;
}

bool useLoopbackPrinter() {
    return connectLoopbackPrinter(loopbackPrinter());
}

bool connectLoopbackPrinter(LoopbackPrinter& printer) {
    if (!printer.listening()) return false;
    // The socket is the current printer's one socket: the device before is
    // closed first, then the new one connects.
    DeviceInterfaceCOM& client = makeCurrent(std::make_unique<DeviceTCPClient>());
    client.configure("9100");
    if (client.open(printer.address().c_str()) == 0) return true;
    libraryState().portClosed = 1;
    return false;
}

const std::string& workDirectory() {
    return gWorkDirectory;
}
void setWorkDirectory(const std::string& path) {
    gWorkDirectory = path;
}

}  // namespace quilvane::bench
