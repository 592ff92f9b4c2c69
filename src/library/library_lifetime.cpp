// SPDX-License-Identifier: LGPL-2.1-or-later
#include "library/library_lifetime.h"

#include <memory>

#include "commands/barcode_builder.h"
#include "device/device_serial_port.h"
#include "frame/configuration.h"
#include "frame/library_state.h"
#include "quilvane.h"

namespace quilvane {

void libraryLoad() {
    createBarcodeBuilder();
    libraryState().currentDevice = std::make_unique<DeviceSerialPort>();
    readConfiguration();
}

void libraryUnload() {
    libraryState().unloading = true;
    // A port the host has closed is not closed (nor logged) a second time.
    if (libraryState().portOpen) VEK_FechaPorta();
    libraryState().currentDevice.reset();
    destroyBarcodeBuilder();
    destroyLibraryState();
}

}  // namespace quilvane
