// SPDX-License-Identifier: LGPL-2.1-or-later
#include "frame/library_state.h"

#include <cstring>

#include "commands/barcode_builder.h"
#include "device/device_serial_port.h"
#include "frame/configuration.h"
#include "quilvane.h"

namespace quilvane {

namespace {
// Made at load and destroyed at unload, explicitly: its life must not depend
// on the order in which the run time destroys statics, and a host that
// loads and unloads the library many times must not leak it.
LibraryState* gState = nullptr;
}  // namespace

LibraryState& libraryState() {
    if (!gState) gState = new LibraryState();
    return *gState;
}

void libraryLoad() {
    createBarcodeBuilder();
    LibraryState& state = libraryState();
    state.currentDevice = std::make_unique<DeviceSerialPort>();
    state.baudRate = 19200;
    std::strcpy(state.serialMode, "8N1");
    readConfiguration();
}

void libraryUnload() {
    libraryState().unloading = true;
    // A port the host has closed is not closed (nor logged) a second time.
    if (libraryState().portOpen) VEK_FechaPorta();
    libraryState().currentDevice.reset();
    destroyBarcodeBuilder();
    delete gState;
    gState = nullptr;
}

}  // namespace quilvane
