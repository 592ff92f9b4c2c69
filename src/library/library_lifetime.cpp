// SPDX-License-Identifier: LGPL-2.1-or-later
#include "library/library_lifetime.h"

#include <memory>
#include <vector>

#include "commands/barcode_builder.h"
#include "device/device_serial_port.h"
#include "frame/configuration.h"
#include "frame/library_state.h"
#include "frame/printers.h"
#include "quilvane.h"

namespace quilvane {
namespace {

// How long the unload waits for a call still running on a printer. On
// Windows the threads of an ending process are gone before the DLL is
// detached, and one that was stopped within a call never lets its printer go.
constexpr int kUnloadWaitMs = 3000;

// Closes the printer's port as the host would, then destroys its device.
void closePrinter(int number) {
    PrinterHold hold(number, kUnloadWaitMs);
    if (!hold.held()) {
        // A call still runs on it: its port and memory are left to it.
        hold.abandon();
        return;
    }
    LibraryState& state = libraryState();
    state.unloading = true;
    // A port the host has closed is not closed (nor logged) a second time.
    if (state.portOpen) VEK_FechaPorta();
    state.currentDevice.reset();
    destroyBarcodeBuilder();
}

}  // namespace

void libraryLoad() {
    createBarcodeBuilder();
    libraryState().currentDevice = std::make_unique<DeviceSerialPort>();
    readConfiguration();
}

void libraryUnload() {
    // The printers the host made, then the default printer, last as it was
    // the only one.
    std::vector<int> numbers = otherPrinterNumbers();
    numbers.push_back(0);
    for (int number : numbers) closePrinter(number);
    destroyLibraryState();
}

}  // namespace quilvane
